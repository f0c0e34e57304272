#include "extensions/DgXAttributesRaster.h"
#include "extensions/DgXAttributeBytes.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <limits>
#include <string>

#include "record/DgChunk.h"
#include "elements/DgElement.h"
#include "record/DgRecordView.h"
#include "storage/Dgn8FileController.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTables.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgComplexTree.h"

RX_CONS_DEFINE_MEMBERS(OdDgRasterClipXAttribute, OdDgXAttribute, OdDgRasterClipXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgPdfLayerVisibilityDifXAttribute, OdDgXAttribute, OdDgPdfLayerVisibilityDifXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

using dgxattr::putU16;
using dgxattr::putU32;
using dgxattr::putU64;

constexpr std::size_t kHead = OdDgRecord::kHeaderSize;
constexpr std::size_t kDisplayBlock = OdDgRecord::kDisplayBlockSize;
// The most components one clip element is rebuilt with.
constexpr std::size_t kMaxClipMembers = 1024;

// The length of the record at the front of `p`: 4 bytes and twice its
// words to follow. 0 when fewer bytes than a header or than the record
// announces remain.
std::size_t recordLength(const OdUInt8* p, std::size_t n)
{
  const OdDgRecordView record(p, n);
  if (!record.holdsHeader())
    return 0;
  const OdUInt64 length = record.recordSize();
  return length <= n ? static_cast<std::size_t>(length) : 0;
}

// The records' measure (twice the words to follow of every record that is
// not of types 21, 25, 26 or 28) and how many whole records there are.
void measureRecords(const Bytes& records, OdUInt32& measure, OdUInt32& count)
{
  measure = 0;
  count = 0;
  std::size_t at = 0;
  while (at < records.size())
  {
    const std::size_t n = recordLength(records.data() + at, records.size() - at);
    if (!n)
      break;
    const int type = static_cast<OdUInt16>(OdDgRecordView(records.data() + at, n).type());
    if (type != 21 && type != 25 && type != 26 && type != 28)
      measure += static_cast<OdUInt32>(n - 4);
    ++count;
    at += n;
  }
}

// The records of `element` and of everything below it, in file order. A
// chain outside a database holds its members itself rather than as
// children, so its tree is written from the members.
void writeClipTree(const OdDgElement* element, Bytes& out, int depth)
{
  const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(element);
  if (!chain || !element->childIds().empty() || depth >= OdDgComplexTree::kMaxDepth)
  {
    Bytes tree;
    serializeElementTree(element, tree);
    out.insert(out.end(), tree.begin(), tree.end());
    return;
  }
  writeElementRecord(element, out);
  for (const OdDgElementPtr& member : chain->getMembers(false))
    writeClipTree(member.get(), out, depth + 1);
}

// Makes the components of `owner` from the records at `at`: at most `count`
// records (the descendants its header counts), while more than a header
// remains. A complex component takes the records below it the same way.
// Components join a chain as its members; an owner of another kind gets
// none (its records are kept apart and written back as they were). A
// record longer than what remains is eInvalidIndex. Answers how many
// records were taken. Each member added costs a walk over those before it,
// so a clip makes at most `budget` of them: real clips have a few, and
// stored counts and inflated streams could otherwise ask for millions.
OdUInt32 readClipComponents(OdDgElement* owner, const Bytes& records, std::size_t& at, OdUInt32 count, int depth,
                            std::size_t& budget)
{
  OdDgComplexCurve* chain = dynamic_cast<OdDgComplexCurve*>(owner);
  OdUInt32 taken = 0;
  while (taken < count && records.size() - at > kHead && budget > 0)
  {
    --budget;
    const std::size_t n = recordLength(records.data() + at, records.size() - at);
    if (!n)
      throw OdError(eInvalidIndex);
    const OdDgRecordView head(records.data() + at, n);
    OdDgElementPtr component;
    OdDgElementHeader header;
    createElementFromBytes(component, Bytes(records.begin() + static_cast<std::ptrdiff_t>(at),
                                            records.begin() + static_cast<std::ptrdiff_t>(at + n)),
                           nullptr, header, true);
    at += n;
    ++taken;
    if (head.isComplex() && depth < OdDgComplexTree::kMaxDepth)
    {
      const OdUInt32 below = head.childCount();
      taken += readClipComponents(component.get(), records, at, std::min(below, count - taken), depth + 1, budget);
    }
    if (chain && !component.isNull())
      if (OdDgGraphicsElement* member = dynamic_cast<OdDgGraphicsElement*>(component.get()))
        chain->add(member);
  }
  return taken;
}

// A closed shape of the points, in the multi-vertex record form: header,
// display block (range not computed), vertex count, a reserved word, the
// vertices.
OdSmartPtr<OdDgElement> shapeOf(const std::vector<OdGePoint3d>& points, bool threeD)
{
  const std::size_t size = kHead + kDisplayBlock + 8 + points.size() * (threeD ? 24 : 16);
  const OdUInt64 words = (size - 4) / 2;
  if (words > 0xFFFFFFFFu)
    throw OdError(eInvalidInput);
  Bytes r(size, 0);
  OdDgRecordEditor head(r);
  head.setType(6);
  head.setFlags(OdDgRecord::kGraphicFlag);
  head.setSizes(size);
  head.setProperties(threeD ? OdDgRecord::k3dProperty : 0);
  const OdInt64 unset = std::numeric_limits<OdInt64>::min();
  const OdInt64 range[6] = {unset, unset, unset, unset, unset, unset};
  head.setRange(range);
  OdByteWriter w(r.data(), r.size());
  w.u32At(kHead + kDisplayBlock, static_cast<OdUInt32>(points.size()));
  std::size_t at = kHead + kDisplayBlock + 8;
  for (const OdGePoint3d& p : points)
  {
    const double xyz[3] = {p.x, p.y, p.z};
    for (int k = 0; k < (threeD ? 3 : 2); ++k)
    {
      w.doubleAt(at, xyz[k]);
      at += 8;
    }
  }
  OdSmartPtr<OdDgElement> shape = odDgCreateNewElementFromRecord(r);
  OdRxClass* expected = threeD ? OdDgShape3d::desc() : OdDgShape2d::desc();
  if (!expected)
    throw OdError(eNotInitializedYet);
  if (shape.isNull() || !shape->isKindOf(expected))
    throw OdError(eNotThatKindOfClass);
  return shape;
}
} // namespace

// ---------------------------------------------------------------------------

OdDgRasterClipXAttribute::OdDgRasterClipXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

OdDgRasterClipEntry OdDgRasterClipXAttribute::getClip(OdUInt32 index) const
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  return m_entries[index];
}

void OdDgRasterClipXAttribute::setClip(OdUInt32 index, const OdDgRasterClipEntry& entry)
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  m_entries[index] = entry;
  rewrite();
}

void OdDgRasterClipXAttribute::append(const OdDgRasterClipEntry& entry, const Bytes& components)
{
  m_entries.push_back(entry);
  m_components.emplace_back(entry.element, components);
}

void OdDgRasterClipXAttribute::addClip(const OdDgRasterClipEntry& entry)
{
  const OdUInt32 larger = entry.id > m_nextId ? entry.id : m_nextId;
  m_nextId = larger + 1;
  append(entry, Bytes());
  rewrite();
}

void OdDgRasterClipXAttribute::addClipFromPoints3d(const std::vector<OdGePoint3d>& points, bool flag)
{
  OdDgRasterClipEntry entry;
  entry.element = shapeOf(points, true);
  entry.id = m_nextId++;
  entry.flag = flag;
  append(entry, Bytes());
  rewrite();
}

void OdDgRasterClipXAttribute::addClipFromPoints2d(const std::vector<OdGePoint2d>& points, bool flag)
{
  std::vector<OdGePoint3d> flat;
  flat.reserve(points.size());
  for (const OdGePoint2d& p : points)
    flat.emplace_back(p.x, p.y, 0.0);
  OdDgRasterClipEntry entry;
  entry.element = shapeOf(flat, false);
  entry.id = m_nextId++;
  entry.flag = flag;
  append(entry, Bytes());
  rewrite();
}

void OdDgRasterClipXAttribute::removeClip(OdUInt32 id)
{
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].id == id)
    {
      // The first entry of the array stays whatever its id.
      if (i > 0)
      {
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        m_components.erase(m_components.begin() + static_cast<std::ptrdiff_t>(i));
        rewrite();
      }
      return;
    }
}

void OdDgRasterClipXAttribute::rewrite()
{
  m_data = clipRecords();
  m_recordsOfStored = m_data;
}

void OdDgRasterClipXAttribute::writeRawData(OdBinaryData& data) const
{
  const Bytes now = clipRecords();
  const Bytes& out = now == m_recordsOfStored ? m_data : now;
  data.resize(static_cast<unsigned>(out.size()));
  if (!out.empty())
    std::copy(out.begin(), out.end(), data.asArrayPtr());
}

std::vector<OdUInt8> OdDgRasterClipXAttribute::clipRecords() const
{
  Bytes out(4, 0);
  OdUInt32 written = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
  {
    const OdDgRasterClipEntry& e = m_entries[i];
    if (e.element.isNull())
      continue;
    Bytes records;
    // Components read with the element go back behind it while the entry
    // still holds that element; an element handed in goes with its tree.
    const bool keptComponents =
        i < m_components.size() && m_components[i].first == e.element && !m_components[i].second.empty();
    if (keptComponents)
      writeElementRecord(e.element.get(), records);
    else
      writeClipTree(e.element.get(), records, 0);
    if (records.empty())
      continue;
    if (keptComponents)
      records.insert(records.end(), m_components[i].second.begin(), m_components[i].second.end());
    OdUInt32 measure = 0, count = 0;
    measureRecords(records, measure, count);
    OdDgByteArray packed;
    if (OdDgZipChunk::deflateData(records.data(), records.size(), packed) != eOk || packed.empty() ||
        packed.size() > 0xFFFFFFFFu - 16)
      continue;
    putU32(out, 1);
    putU32(out, 1);
    putU32(out, static_cast<OdUInt32>(i));
    putU32(out, 1);
    putU32(out, e.flag ? 2 : 1);
    putU32(out, 1);
    putU64(out, 0);
    putU32(out, measure);
    putU32(out, static_cast<OdUInt32>(packed.size() + 16));
    putU32(out, count);
    putU32(out, 3);
    putU64(out, 0);
    out.insert(out.end(), packed.begin(), packed.end());
    ++written;
  }
  OdByteWriter(out.data(), out.size()).u32At(0, written);
  return out;
}

void OdDgRasterClipXAttribute::dataChanged()
{
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    const OdUInt32 count = r.readU32();
    for (OdUInt32 k = 0; k < count; ++k)
    {
      r.skip(16);
      const bool flag = r.readU32() != 1;
      r.skip(16);
      const OdUInt32 length = r.readU32();
      // A length below its own 16 bytes announces no stream at all.
      if (length < 16)
        throw OdError(eInvalidInput);
      const std::size_t packedSize = length - 16;
      r.skip(16);
      r.requireCount(packedSize, 1);
      OdDgByteArray records;
      if (OdDgZipChunk::inflateData(r.current(), packedSize, records, kDgMaxInflatedChunk) != eOk)
        records.clear();
      r.skip(packedSize);

      OdDgRasterClipEntry entry;
      entry.flag = flag;
      Bytes components;
      if (!records.empty())
      {
        const std::size_t first = recordLength(records.data(), records.size());
        if (!first)
          throw OdError(eInvalidIndex);
        // The clip element lives in the X-attribute's data, outside any
        // database, until its owner hands it out.
        OdDgElementHeader header;
        createElementFromBytes(entry.element,
                                   Bytes(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(first)),
                                   nullptr, header, true);
        // A complex element's components are its following records: they
        // become its members, and their bytes go back behind it while the
        // entry keeps it.
        const OdDgRecordView head(records.data(), first);
        if (!entry.element.isNull() && head.isComplex())
        {
          std::size_t at = first;
          std::size_t budget = kMaxClipMembers;
          readClipComponents(entry.element.get(), records, at, head.childCount(), 1, budget);
          components.assign(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
        }
      }
      entry.id = m_nextId++;
      append(entry, components);
    }
  }
  catch (const OdError&)
  {
    // What was read stays; ids start again.
    m_nextId = 0;
  }
  m_recordsOfStored = clipRecords();
}

// ---------------------------------------------------------------------------

OdDgPdfLayerVisibilityDifXAttribute::OdDgPdfLayerVisibilityDifXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgPdfLayerVisibilityDifXAttribute::getLayerAt(OdUInt32 index, OdUInt32& id, bool& visible) const
{
  if (index >= m_layers.size())
    return;
  auto it = m_layers.begin();
  std::advance(it, index);
  id = it->first;
  visible = it->second;
}

void OdDgPdfLayerVisibilityDifXAttribute::setLayerVisibility(OdUInt32 id, bool visible)
{
  m_layers[id] = visible;
  rewrite();
}

void OdDgPdfLayerVisibilityDifXAttribute::removeLayer(OdUInt32 id)
{
  if (m_layers.erase(id))
    rewrite();
}

void OdDgPdfLayerVisibilityDifXAttribute::rewrite()
{
  Bytes out;
  putU32(out, static_cast<OdUInt32>(m_layers.size()));
  for (const auto& layer : m_layers)
  {
    for (char c : std::to_string(static_cast<OdInt32>(layer.first)))
      putU16(out, static_cast<OdUInt16>(c));
    putU16(out, 0);
    out.push_back(layer.second ? 1 : 0);
  }
  if (out.size() % 2)
    out.push_back(0);
  m_data.swap(out);
}

void OdDgPdfLayerVisibilityDifXAttribute::dataChanged()
{
  // Data that end early keep the layers read before the end.
  try
  {
    readLayers();
  }
  catch (const OdError&)
  {
  }
}

void OdDgPdfLayerVisibilityDifXAttribute::readLayers()
{
  OdByteReader r(m_data.data(), m_data.size());
  // A count past the data reads the entries that are there: each one takes
  // at least a zero unit and its visibility byte, so the end of the data
  // stops the loop after those.
  const OdUInt32 count = r.readU32();
  for (OdUInt32 k = 0; k < count; ++k)
  {
    std::wstring text;
    for (OdUInt16 unit = r.readU16(); unit != 0; unit = r.readU16())
      text.push_back(static_cast<wchar_t>(unit));
    // Decimal text as the C library reads a long: leading white space, a
    // sign, the leading digits (none give 0); values past the range stop
    // at its end. The id is the low 32 bits.
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
      ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
      negative = text[i++] == L'-';
    OdUInt64 magnitude = 0;
    const OdUInt64 limit = negative ? OdUInt64(1) << 63 : (OdUInt64(1) << 63) - 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
      const OdUInt64 digit = static_cast<OdUInt64>(text[i] - L'0');
      magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    const OdUInt64 value = negative ? (~magnitude + 1) : magnitude;
    m_layers[static_cast<OdUInt32>(value)] = r.readU8() != 0;
  }
}
