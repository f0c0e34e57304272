// The image a raster frame shows while no attachment is linked to it: the
// names it is loaded from, the image once loaded, and the layers of a PDF
// source.
#pragma once

#include <memory>
#include <vector>

#include "OdGiGeometry.h"
#include "OdString.h"

class OdDgDatabase;

struct OdDgRasterFrameImageCache
{
  struct PdfLayer
  {
    OdString name;
    bool on = true;
  };

  OdString fileName;
  OdString alternateFileName;
  std::shared_ptr<OdGiRasterImage> image;
  // A load that failed is not tried again until a name changes or a reload
  // is asked for.
  bool loadFailed = false;
  bool reloadRequested = false;
  std::vector<PdfLayer> pdfLayers;

  // The image goes; the next use loads it again.
  void reset()
  {
    image.reset();
    loadFailed = false;
  }
  // The image of the file the names give, found only in the drawing's
  // folder and the configured folders; `loadFailed` when none reads.
  void load(OdDgDatabase* database);
};
