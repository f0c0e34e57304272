// The raster attachment's side of its link to its raster frame: a
// dependency linkage (0x56D0) of element-id roots with application id
// 10011, application value 1 and option 1, whose first root is the frame's
// handle. The frame finds its attachment from there.
#pragma once

#include "elements/DgElement.h"

// The frame the attachment names; null when it names none or a handle its
// database does not hold, and outside a database.
OdDgElementId odDgRasterAttachmentFrameId(const OdDgElement& attachment);

// Names `frame` (database-resident) as the attachment's frame: the first
// link linkage is rewritten, or one is added. Write check first;
// OdError(eInvalidInput) for a frame without a handle.
void odDgRasterAttachmentSetFrameId(OdDgElement& attachment, const OdDgElementId& frame);
