// DGN raster references as drawing images. A raster reference is two
// elements: the attachment names the image file and holds the placement,
// the pixel geometry and the clip boundaries; the frame is the graphic
// element with the level, the symbology, the per-view display switches and
// the brightness and contrast. The attachment becomes one raster image
// with its image definition (in the "ACAD_IMAGE_DICT" dictionary), placed
// on the frame's layer with the frame's symbology; the frame itself adds
// nothing.
#pragma once

#include <functional>
#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector3d.h"
#include "OdString.h"
#include "protocol/OdDgnImportPE.h"

namespace TD_DGN_IMPORT
{
// The image file an attachment names: its path, else its name when the
// path is empty; a leading "FILE://" (exactly so, with more after it) is
// dropped.
OdString rasterSourcePath(const OdString& filePath, const OdString& fileName);
// The file part of a path (either slash), without a three-letter
// extension: "C:\maps\site.tif" gives "site", "ortho.jpeg" stays whole.
OdString rasterBaseName(const OdString& path);
// The first key of the form base, base_0, base_1, ... that `taken` does
// not report as used.
OdString rasterImageKey(const OdString& baseName, const std::function<bool(const OdString&)>& taken);
// The pixel size an image of `extent` drawing units spans with the pixel
// vectors u and v (a vector within 1e-10 of zero counts as one unit):
// rounded, halves away from zero. OdError(eArithmeticOverflow) for a size
// that is not a finite number or that no 32-bit pixel count holds.
void rasterPixelSize(const OdGePoint2d& extent, const OdGeVector3d& u, const OdGeVector3d& v, OdUInt32& width,
                     OdUInt32& height);
// A brightness or contrast of -1 to 1 as the image's 0 to 100.
OdInt8 rasterImageLevel(double level);
// The image's clip boundary for the attachment's boundaries (pixel units
// from the lower-left corner): what all of them and the w x h image share,
// in pixel coordinates from the top-left corner, closed. Empty, the image
// unclipped, when that leaves three points or fewer.
std::vector<OdGePoint2d> rasterClipPolygon(OdUInt32 width, OdUInt32 height,
                                           const std::vector<std::vector<OdGePoint2d>>& boundaries);

class OdDgnRasterAttachmentImportPE : public OdDgnImportPE
{
public:
  // Decided by the frame: its level and view switches, or with an import
  // view its switch for that view alone. Passes without a frame.
  bool canImportElement(OdDgElement* element) override;
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The frame's picture comes through its attachment.
class OdDgRasterFrameImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgRasterHeader2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgRasterHeader3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importers the registration attaches to the raster classes.
OdDgnImportPE* rasterAttachmentImporter();
OdDgnImportPE* rasterFrameImporter();
OdDgnImportPE* rasterHeader2dImporter();
OdDgnImportPE* rasterHeader3dImporter();
} // namespace TD_DGN_IMPORT
