// Reference attachment level-mask groups (element type 107): complex
// elements whose children are the level masks of one reference attachment,
// named by handle through the last handle of a reference attach path.
#pragma once

#include <cstddef>
#include <vector>

#include "elements/DgElement.h"
#include "OdPlatformTypes.h"

class OdDgReferenceAttachmentLevelMaskGroupImpl
{
public:
  // One 32-bit group value, 1 on a new group, kept as read.
  // OdError(eEndOfFile) for fewer than four bytes.
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const;
  OdUInt32 getGroupValue() const { return m_value; }

  OdUInt64 getReferenceAttachHandle() const { return m_handle; }
  void setReferenceAttachHandle(OdUInt64 handle) { m_handle = handle; }

  // After the linkages were read: the handles of the first attach path, or
  // null when the group has none (the handle then stays). An empty path
  // names handle 0.
  void readPath(const std::vector<OdUInt64>* firstPath);
  // Before the linkages are written: true, with the path that must replace
  // every attach path of the group, when the stored one no longer ends in
  // the group's handle; a zero handle never removes a stored path.
  bool pathToWrite(const std::vector<OdUInt64>* firstPath, std::vector<OdUInt64>& out) const;

private:
  OdUInt32 m_value = 1;
  OdUInt64 m_handle = 0;
};
