#include "references/DgRasterAttachmentLink.h"

#include "OdError.h"
#include "references/DgRasterComponentElements.h"

// The link itself is the attachment class's; these take any element so that
// callers holding a plain element need not cast.
OdDgElementId odDgRasterAttachmentFrameId(const OdDgElement& attachment)
{
  const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(&attachment);
  return raster && attachment.database() ? raster->getRasterFrameId() : OdDgElementId();
}

void odDgRasterAttachmentSetFrameId(OdDgElement& attachment, const OdDgElementId& frame)
{
  attachment.assertWriteEnabled();
  if (frame.getHandle() == 0)
    throw OdError(eInvalidInput);
  OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(&attachment);
  if (!raster)
    throw OdError(eNotThatKindOfClass);
  raster->setRasterFrameId(frame);
}
