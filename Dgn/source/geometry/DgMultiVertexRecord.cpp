#include "geometry/DgMultiVertexRecord.h"

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"

using namespace OdDgRecordFields;

namespace
{
std::size_t ownFieldsAt(const OdDgElement& element) { return element.displayHeader().size(); }

// The own field bytes of the element's record: from the end of the display
// block to the linkages. Empty for a new element.
bool ownFieldBytes(const OdDgElement& element, const OdUInt8*& data, std::size_t& size)
{
  const OdDgByteArray& r = element.recordBytes();
  data = nullptr;
  size = 0;
  if (r.empty())
    return true;
  const std::size_t at = ownFieldsAt(element), end = fieldsEnd(element);
  if (end < at || at > r.size())
    return false;
  // Symbology set before the first vertex writes the display block alone:
  // the element still has no fields of its own, as a new one.
  if (end == at)
    return true;
  data = r.data() + at;
  size = end - at;
  return true;
}
} // namespace

bool OdDgMultiVertexRecord::read(const OdDgElement& element)
{
  setVerticesChanged();
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size))
  {
    *this = OdDgMultiVertexRecord(is3d(), hasOrientations());
    damaged = true;
    return false;
  }
  return readFields(OdByteReader(data, size));
}

std::shared_ptr<const std::vector<OdGePoint3d>> OdDgMultiVertexRecord::getCleanVertices() const
{
  if (!m_clean.points)
    m_clean.points = std::make_shared<const std::vector<OdGePoint3d>>(cleanVertices());
  return m_clean.points;
}

bool OdDgMultiVertexRecord::isCurrent(const OdDgElement& element) const
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size))
    return false;
  return isCurrent(OdByteReader(data, size));
}

bool OdDgLineRecord::read(const OdDgElement& element)
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size))
    return false;
  return readFields(OdByteReader(data, size));
}
