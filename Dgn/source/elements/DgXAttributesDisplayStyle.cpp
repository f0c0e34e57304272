/*
 * Keeps a list of element kinds in step with a binary payload that names each kind's handler
 * class. When data arrive, dataChanged decodes the payload into the filter word, the mode and the
 * kind list; in the other direction, each setter that changes a field calls rewrite, which encodes
 * all the fields again and hands the bytes to the base class. Both directions go through the
 * handler name table, where a kind is simply the index of its name. The order of that table is
 * therefore part of what callers see, while the payload depends on the spelling of the names.
 */
#include "DgXAttributesDisplayStyle.h"

#include <algorithm>
#include <cstring>

#include "DgXAttributeBytes.h"
#include "OdError.h"

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleTypeFilterXAttribute, OdDgZippedXAttribute, OdDgDisplayStyleTypeFilterXAttribute)

namespace
{
// By element kind; the payload stores the names, not the kinds.
const char* const kHandlerNames[OdDgDisplayStyleTypeFilterXAttribute::kElementTypeCount] = {
    "struct Bentley::Ustn::Element::BSplineSurfaceHandler",
    "struct Bentley::Ustn::Element::BSplineCurveHandler",
    "struct Bentley::Ustn::Element::MstnCellHeaderHandler",
    "struct Bentley::Ustn::Element::SpiralCurveHandler",
    "class Bentley::Ustn::Element::AssocRegionCellHeaderHandler",
    "struct Bentley::Ustn::Element::DimensionHandler",
    "class Bentley::Ustn::Element::BrepCellHeaderHandler",
    "struct Bentley::Ustn::Element::SharedCellHandler",
    "class Bentley::Ustn::Element::NoteCellHeaderHandler",
    "struct Bentley::Ustn::Element::MultilineHandler",
    "class Bentley::Ustn::Element::GroupedHoleHandler",
    "struct Bentley::Ustn::Element::AttributeHandler",
    "struct Bentley::Ustn::Element::LineStringHandler",
    "struct Bentley::Ustn::Element::RasterHdrHandler",
    "struct Bentley::Ustn::Element::TextNodeHandler",
    "class HIERasterFrameHandler",
    "struct Bentley::Ustn::Element::ComplexStringHandler",
    "struct Bentley::Ustn::Element::MeshHeaderHandler",
    "struct Bentley::Ustn::Element::EllipseHandler",
    "struct XGraphicsDisplayHandler",
    "struct Bentley::Ustn::Element::TextElemHandler",
    "struct NamedViewDisplayHandler",
    "struct Bentley::Ustn::Element::SolidHandler",
    "struct Bentley::Ustn::Element::SectionClipElementHandler",
    "struct Bentley::Ustn::Element::ConeHandler",
    "struct Bentley::Ustn::Element::SectionCalloutHandler",
    "class FeatureNodeHandler",
    "struct Bentley::Ustn::Element::DetailCallout3DViewHandler",
    "class Bentley::Ustn::Element::DigitalSignatureCellHeaderHandler",
    "struct Bentley::Ustn::Element::ElevationCalloutHandler",
    "struct Bentley::Ustn::Element::LineHandler",
    "struct Bentley::Ustn::Element::TitleTextHandler",
    "struct Bentley::Ustn::Element::CurveHandler",
    "struct Bentley::Ustn::Element::SurfaceHandler",
    "struct Bentley::Ustn::Element::PointStringHandler",
    "struct Bentley::Markup::ContentAreaHandler",
    "struct Bentley::Ustn::Element::OleCellHeaderHandler",
    "class Bentley::Ustn::Element::AnnotationCellHeaderHandler",
    "struct Bentley::Ustn::Element::ShapeHandler",
    "struct Bentley::Ustn::Element::ComplexShapeHandler",
    "struct Bentley::Ustn::Element::DrawingTitleHandler",
    "struct Bentley::Ustn::Element::UnderlineDrawingTitleHandler",
    "struct Bentley::Ustn::Element::DrawingTitleProxyClipElementHandler",
    "struct Bentley::Ustn::Element::PlanCalloutHandler",
    "struct Bentley::Ustn::Element::OrthogonalSectionCalloutHandler",
    "struct Bentley::Ustn::Element::InteriorElevationCalloutHandler",
    "struct Bentley::Ustn::Element::DetailCalloutHandler",
    "struct Bentley::Ustn::Element::ArcHandler",
};

// Header: a reserved word, the filter word, the mode, a reserved 32 bits.
constexpr std::size_t kHeaderSize = 12;
// Entry head: its 16-bit size (the head included) and two flag bytes.
constexpr std::size_t kEntryHead = 4;
} // namespace

// A new object gets its payload at once from the field defaults: a 12-byte header with filter word
// 0x0808 and mode 0, and no entries.
OdDgDisplayStyleTypeFilterXAttribute::OdDgDisplayStyleTypeFilterXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

// The range check guards the table index. The empty string returned outside the range is what
// rewrite tests to leave out an entry.
const char* OdDgDisplayStyleTypeFilterXAttribute::handlerName(OdInt32 type)
{
  return type >= 0 && type < kElementTypeCount ? kHandlerNames[type] : "";
}

OdInt32 OdDgDisplayStyleTypeFilterXAttribute::typeOfHandlerName(const char* name, std::size_t length)
{
  // The length is compared first, so memcmp stays inside both strings and the given name needs no
  // closing zero. A mere prefix of a table name does not match.
  for (OdInt32 type = 0; type < kElementTypeCount; ++type)
    if (std::strlen(kHandlerNames[type]) == length && std::memcmp(kHandlerNames[type], name, length) == 0)
      return type;
  return -1;
}

void OdDgDisplayStyleTypeFilterXAttribute::setFilterWord(OdUInt16 word)
{
  m_filterWord = word;
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::setFilterMode(const OdInt32& mode)
{
  m_filterMode = mode;
  rewrite();
}

// Keeps the list free of duplicates: the setters and the reader ask here before they store a kind.
bool OdDgDisplayStyleTypeFilterXAttribute::holds(OdInt32 type) const
{
  return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

OdInt32 OdDgDisplayStyleTypeFilterXAttribute::getElementType(OdUInt32 index) const
{
  return index < m_types.size() ? m_types[index] : -1;
}

void OdDgDisplayStyleTypeFilterXAttribute::setElementType(OdUInt32 index, OdInt32 type)
{
  if (index >= m_types.size() || m_types[index] == type || holds(type))
    return;
  m_types[index] = type;
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::addElementType(OdInt32 type)
{
  if (holds(type))
    return;
  m_types.push_back(type);
  rewrite();
}

// The order of the remaining kinds is kept, so those after the removed one move down by one index.
void OdDgDisplayStyleTypeFilterXAttribute::removeElementType(OdUInt32 index)
{
  if (index >= m_types.size())
    return;
  m_types.erase(m_types.begin() + index);
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::dataChanged()
{
  OdDgZippedXAttribute::dataChanged();
  const std::vector<OdUInt8>& plain = getUnzippedData();
  // A payload too short for the header leaves the fields and the kind list as they were.
  if (plain.size() < kHeaderSize)
    return;
  OdByteReader r(plain.data(), plain.size());
  r.skip(2);
  m_filterWord = r.readU16();
  // Only the low two bits count on reading: a stored 5 gives mode 1.
  m_filterMode = static_cast<OdInt32>(r.readU32() & 3u);
  r.skip(4);
  // New data replace the list: the same object read twice must not merge
  // two payloads.
  m_types.clear();
  while (r.remaining() >= kEntryHead)
  {
    const std::size_t size = r.readU16();
    r.skip(2);
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // size below 4. Entries read before a bad one stay in the list.
    if (size < kEntryHead || size - kEntryHead > r.remaining())
      break;
    const std::size_t count = size - kEntryHead;
    const char* name = reinterpret_cast<const char*>(plain.data() + r.position());
    // Moving on before the lookup leaves the reader at the next entry even when this name is
    // dropped.
    r.skip(count);
    // The stored name ends with a zero byte, which is not part of it.
    const std::size_t length = std::find(name, name + count, '\0') - name;
    const OdInt32 type = typeOfHandlerName(name, length);
    if (type >= 0 && !holds(type))
      m_types.push_back(type);
  }
}

// Builds the whole payload from the fields alone, so nothing from an earlier payload is carried
// over: reserved words become 0, the flag bytes become 1 and 0, and entries whose names were not
// recognised are gone.
void OdDgDisplayStyleTypeFilterXAttribute::rewrite()
{
  std::vector<OdUInt8> plain;
  putU16(plain, 0);
  putU16(plain, m_filterWord);
  putU32(plain, static_cast<OdUInt32>(m_filterMode));
  putU32(plain, 0);
  for (OdInt32 type : m_types)
  {
    const char* name = handlerName(type);
    const std::size_t length = std::strlen(name);
    // Kinds without a name have nothing to store.
    if (!length)
      continue;
    // The 5 is the 4-byte head plus the closing zero. "class FeatureNodeHandler" has 24
    // characters, so its size is 29, and the reader takes 29 - 4 = 25 bytes as name and zero.
    putU16(plain, static_cast<OdUInt16>(length + 5));
    plain.push_back(1);
    plain.push_back(0);
    plain.insert(plain.end(), name, name + length + 1);
  }
  setUnzippedData(plain);
}
