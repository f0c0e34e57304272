// Reference attachments that name no DGN file: a DWG or DXF drawing, drawn
// by the DWG reference extension when one is attached to the attachment
// class (none is, on the converter's road: such attachments show nothing),
// and a raster image or PDF file, shown through an image frame that the
// attachment keeps and reuses while the file is found at the same path.
// The world drawing of reference attachments hands an attachment whose
// referenced model it cannot find to these entries.
#pragma once

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdRxObject.h"
#include "OdString.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterImageDraw.h"
#include "references/DgReferenceClip.h"

class OdDgDatabase;
class OdDgLevelTable;
class OdDgModel;
class OdDgReferenceAttachmentHeader;
class OdGiAuxDataForDgDatabase;
class OdGiContextForDgDatabase;
class OdGiViewportDraw;
class OdGiWorldDraw;

// The frame made for an image reference: the raster frame element, which
// joins no database, with its settings, its own image cache and its
// drawing.
class OdDgImageReferenceFrame : public OdRxObject
{
public:
  OdSmartPtr<OdDgRasterFrame> frame;
  OdDgDatabase* database = nullptr;
  // The found path's bare name (slashes for backslashes, cut after the
  // last) and the path as found.
  OdString fileName, filePath;
  bool interfaceSwitch = false, flag19 = false, flag23 = false;
  // Displayed in views 0 to 7, one bit each.
  OdUInt32 viewBits = 0xFF;
  double scanResolutionX = 0, scanResolutionY = 0;
  // Orientation: the origin and one pixel along each axis; the extent.
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  OdGePoint2d extent;
  RasterImageCache cache;

  // The image, loaded through the cache on first use.
  std::shared_ptr<OdGiRasterImage> image();
  // What the frame gives its image: its names, resolution and placement.
  OdDgRasterFrameSource source() const;
  // The four corners: origin, along the first axis, both, the second.
  void corners(OdGePoint3d points[4]) const;
  // Draws the image over the extent (a PDF page: its visible part); a PDF
  // page that cannot be rendered shows its outline.
  void viewportDraw(OdGiViewportDraw* vd);
};
typedef OdSmartPtr<OdDgImageReferenceFrame> OdDgImageReferenceFramePtr;

// True when the attachment is settled (drawn by the extension, or nothing
// to do); false when it may be an image or PDF attachment (no referenced
// database) or there is no host model.
// The extents of a DWG or DXF attachment in the host model: the drawing's
// box as the extension measures it, placed as the drawing is drawn. False
// (extents untouched) when the attachment shows no such drawing, no
// extension is attached or there is no host model.
bool odDgDwgReferenceExtents(const OdDgReferenceAttachmentHeader& attachment, const OdDgModel* host,
                             OdGeExtents3d& extents);
bool odDgDrawDwgReference(const OdDgReferenceAttachmentHeader& attachment, const OdDgModel* host,
                          OdGiAuxDataForDgDatabase* aux, OdGiContextForDgDatabase* context, OdGiWorldDraw* wd);
// True when the attachment names an image or PDF file that can be shown;
// a drawing for extents gets the frame's outline.
bool odDgWorldDrawImageReference(const OdDgReferenceAttachmentHeader& attachment, const OdDgModel* host,
                                 OdGiWorldDraw* wd);
void odDgViewportDrawImageReference(const OdDgReferenceAttachmentHeader& attachment, const OdDgModel* host,
                                    OdGiViewportDraw* vd);
// The path found for the attachment's file name (else its full file name)
// and whether it is a PDF file or an image the raster services read.
bool odDgFindImageReferenceFile(const OdDgReferenceAttachmentHeader& attachment, OdString& path);
// A new frame for `path` at `resolution` dots per inch, with the database
// defaults of `database`; `host` (may be null) gives the master unit.
// OdError(255) when the raster frame class is not registered.
OdDgImageReferenceFramePtr odDgCreateImageReferenceFrame(OdDgDatabase* database, const OdDgModel* host,
                                                         const OdString& path, double resolution);
// The placement of an image attachment: its scale (1 when next to 0), its
// transformation, then the move to its master origin.
OdGeMatrix3d odDgImageReferencePlacement(const OdDgReferenceAttachmentHeader& attachment);

