/*
 * Converts the group value to and from its bytes, and works out from the first attach path which
 * handle the group has and whether saving must replace that path.
 */
#include "levels/DgLevelMaskGroup.h"

#include "OdByteReader.h"
#include "record/DgRecordBytes.h"

void OdDgReferenceAttachmentLevelMaskGroupImpl::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  m_value = r.readU32();
}

void OdDgReferenceAttachmentLevelMaskGroupImpl::writeFields(OdDgByteArray& out) const
{
  out.clear();
  OdDgRecordFields::putU32(out, m_value);
}

void OdDgReferenceAttachmentLevelMaskGroupImpl::readPath(const std::vector<OdUInt64>* firstPath)
{
  if (firstPath)
    m_handle = firstPath->empty() ? 0 : firstPath->back();
}

bool OdDgReferenceAttachmentLevelMaskGroupImpl::pathToWrite(const std::vector<OdUInt64>* firstPath,
                                                            std::vector<OdUInt64>& out) const
{
  const OdUInt64 stored = (firstPath && !firstPath->empty()) ? firstPath->back() : 0;
  // A missing or empty path counts as 0. With handle 9, the path 4, 9 is left alone, while 4, 7 is
  // replaced by 9 alone.
  if (stored == m_handle || m_handle == 0)
    return false;
  out.assign(1, m_handle);
  return true;
}
