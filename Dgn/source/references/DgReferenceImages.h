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
// A new raster frame for `path` at `resolution` dots per inch, with the
// database defaults of `database` but joining no database: named by the
// path's last part (its file name) and the path itself (its full file
// name), shown in views 0 to 7, one image pixel wide per pixel size, its
// image loaded through the frame (100 by 100 pixels when none loads).
// `host` (may be null) gives the master unit. The attachment keeps it as
// its cached drawable, so the image is decoded once, and lets it draw
// itself. OdError(255) when the raster frame class is not registered.
OdSmartPtr<OdDgRasterFrame> odDgCreateImageReferenceFrame(OdDgDatabase* database, const OdDgModel* host,
                                                          const OdString& path, double resolution);
// The placement of an image attachment: its scale (1 when next to 0), its
// transformation, then the move to its master origin.
OdGeMatrix3d odDgImageReferencePlacement(const OdDgReferenceAttachmentHeader& attachment);

