#include "geometry/DgMultiVertexRecord.h"

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "record/DgRecordBytes.h"

#include <algorithm>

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

bool OdDgMultiVertexRecord::unitScaledFields(const OdDgElement& element, bool threeD, bool orientations,
                                             double factor, std::vector<OdUInt8>& out)
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size) || !data)
    return false;
  return OdDgMultiVertexFields::unitScaledFields(OdByteReader(data, size), threeD, orientations, factor, out);
}

bool OdDgLineRecord::read(const OdDgElement& element)
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size))
    return false;
  return readFields(OdByteReader(data, size));
}

namespace
{
bool clearedSpan(const OdDgElement& element, std::size_t skip, std::size_t length, std::vector<OdUInt8>& out)
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size) || !data || skip > size)
    return false;
  // Only the span is copied to be looked at: nearly every record holds
  // nothing to clear, and is then not copied whole.
  const OdUInt8* from = data + skip;
  std::vector<OdUInt8> span(from, from + std::min(length, size - skip));
  if (!clearUnreadableDoubles(span, 0, span.size()))
    return false;
  std::vector<OdUInt8> copy = element.recordBytes();
  std::copy(span.begin(), span.end(), copy.begin() + (from - element.recordBytes().data()));
  out.swap(copy);
  return true;
}
} // namespace

bool OdDgLineRecord::clearedRecord(const OdDgElement& element, bool threeD, std::vector<OdUInt8>& out)
{
  return clearedSpan(element, 0, threeD ? 48 : 32, out);
}

bool OdDgMultiVertexRecord::clearedRecord(const OdDgElement& element, bool threeD, bool orientations,
                                          std::vector<OdUInt8>& out)
{
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
  if (!ownFieldBytes(element, data, size) || size < 8)
    return false;
  OdByteReader r(data, size);
  OdUInt32 count = r.readU32();
  r.readU32();
  const std::size_t perVertex = bytesPerVertex(threeD, orientations);
  const std::size_t fits = r.remaining() / perVertex;
  // The count as the field reader takes it: one no file holds stands for
  // what the bytes hold, a smaller one they cannot hold is a damaged
  // record, read as such.
  if (count > kImplausibleCount)
    count = static_cast<OdUInt32>(std::min<std::size_t>(fits, 0xFFFFFFFFu));
  else if (count > fits)
    return false;
  return clearedSpan(element, 8, std::size_t(count) * perVertex, out);
}
