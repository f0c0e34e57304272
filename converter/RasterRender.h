#pragma once
// The raster road's rendering: the drawing's view is drawn by the bitmap
// device (module "WinBitmap.txv"), sized from the view's extents (by DPI or
// by the raster size), and the image goes to the raster writers of
// RasterOutput.h. One image per run.

#include <functional>
#include <string>

#include "OdDbDatabase.h"
#include "OdGsLayoutHelper.h"
#include "RasterOutput.h"

class CDrawingConverter;
class OdGiContextForDbDatabase;

struct RasterRenderSettings
{
  RasterOutputSettings output;   // format, margin, background, colours, DPI, paths
  int viewMode = 0;              // 1 model space, else the layout (paper) road
  int rasterWidth = 2500;        // requested size, margin included
  int rasterHeight = 2500;
  bool dwfInput = false;
  std::string plotStyleFile;     // CTB; empty for none
};
RasterRenderSettings rasterRenderSettingsOf(const CDrawingConverter& converter);

// Sets up the views of the layout to draw on the device: 0, or a negative
// result that ends the road (-668 for a named layout that is missing). It
// may change the raster size of the run. The default takes the drawing's
// current layout (model space for view mode 1).
typedef std::function<int(OdGsDevice* pDevice, OdGiContextForDbDatabase* pContext, OdGsLayoutHelperPtr& helper,
                          RasterRenderSettings& run)>
    RasterViewSetup;

// Rendering and writing: 0 when the file is written; -1 without a bitmap
// device or writer for the format; -668 from the view setup; the SDK
// error's code or -2002 when the view setup throws; -2000 when the device
// gave no image or the file could not be written. The database is changed
// only while the image is drawn (CALS line weights, line weight display).
int ConvertToRaster(OdDbDatabase* pDb, const RasterRenderSettings& settings, const RasterViewSetup& setup = {});

// The rendered image as a 24-bit bitmap of the image library.
struct FIBITMAP;
FIBITMAP* rasterImageToBitmap(const class OdGsRasterImage* pImage);
