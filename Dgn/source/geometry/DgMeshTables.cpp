/*
 * Reads and writes the value tables below a mesh element, where a matrix header child names a
 * table by its type word and the data children under that header hold the numbers in order. A read
 * finds the first matching header, checks its words, then walks the data children and joins their
 * values into rows, loops, colours or parameters. A write flattens its source into one list, lets
 * prepareTable supply as many data elements as the list needs, fills them, and then updates the
 * header and the mesh. That order matters, because the child counts stored in both are taken from
 * the children present at that moment. A missing table is reported by false, damaged data by an
 * OdError.
 */
#include "geometry/DgMeshTables.h"

#include <algorithm>
#include <functional>

#include "elements/DgElement.h"
#include "elements/DgMatrixDoubleData.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgMatrixElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdByteWriter.h"
#include "record/DgMeshTableFields.h"
#include "record/DgRecordBytes.h"

namespace OdDgMeshTables
{
namespace
{
constexpr int kHeaderType = OdDgMeshTableFields::kHeaderType;
constexpr int kIntegerType = OdDgMeshTableFields::kIntegerType;
constexpr int kDoubleType = OdDgMeshTableFields::kDoubleType;
constexpr std::size_t kReserved = OdDgMeshTableFields::kReservedSize;

// Where a record's own fields start: after the header, a display block and
// the child count of a complex record.
std::size_t fieldsStart(const OdDgElement& e)
{
  return OdDgMeshTableFields::fieldsAt(e.header().headSize(), e.isComplex());
}

// Where they end: the attribute area, or the end of the record.
std::size_t fieldsEnd(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  // The minimum is taken in 64 bits, so an attribute start beyond the bytes held is cut to the
  // record's size before it is narrowed to size_t.
  return static_cast<std::size_t>(std::min<OdUInt64>(r.size(), e.header().attributeStart()));
}

// A reader over the own fields of `e`, from their start to the attribute
// area; false when they would end before they begin.
bool ownFields(const OdDgElement& e, OdByteReader& r)
{
  const std::size_t begin = fieldsStart(e), end = fieldsEnd(e);
  // Equal ends pass: the reader is then empty, and the caller's size check or first read has to
  // refuse it.
  if (end < begin)
    return false;
  // The reader stops at the attribute area and not at the record's end, so a count that is too
  // large runs out of bytes instead of taking linkages for values.
  r = OdByteReader(e.recordBytes().data(), end);
  r.seek(begin);
  return true;
}

// The size is tested before the first read, so on false `h` still holds what it held before.
bool readHeaderFields(const OdDgElement& e, OdDgMatrixHeaderFields& h)
{
  OdByteReader r;
  if (!ownFields(e, r) || !r.canRead(OdDgMeshTableFields::kHeaderFieldsSize))
    return false;
  h.readFields(r);
  return true;
}

// The words are copied out only after the whole header was read, so `w` is unchanged on false.
// setHeaderWords relies on this to start from zeros when a header cannot be read.
bool readWords(const OdDgElement& e, HeaderWords& w)
{
  OdDgMatrixHeaderFields h;
  if (!readHeaderFields(e, h))
    return false;
  w.valuesPerItem = h.valuesPerItem;
  w.itemsPerRow = h.itemsPerRow;
  w.tableType = h.tableType;
  w.word4 = h.word4;
  w.word5 = h.word5;
  return true;
}

// The fields of one integer-data element; eInvalidInput for a record whose
// fields end before they begin, eEndOfFile for one too short for them.
OdDgMatrixIntegerFields readIntegerData(const OdDgElement& e)
{
  OdByteReader r;
  if (!ownFields(e, r))
    throw OdError(eInvalidInput);
  OdDgMatrixIntegerFields d;
  d.readFields(r);
  return d;
}

EMatrixDoubleData readDoubleData(const OdDgElement& e)
{
  const OdDgMatrixDoubleData* dd = dynamic_cast<const OdDgMatrixDoubleData*>(&e);
  EMatrixDoubleData d;
  // A wrong class and a record that getData refuses end in the same error, so no reader goes on
  // with half-filled data.
  if (!dd || !dd->getData(d))
    throw OdError(eInvalidInput);
  return d;
}

// Children in order, erased ones passed over (they do not open).
void forEachChild(const OdDgElement& parent, const std::function<void(const OdDgElementPtr&)>& visit)
{
  // An exception from `visit` ends the walk and passes through, which is how one bad data element
  // fails the read of a whole table.
  for (const OdDgElementId& id : parent.childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (!child.isNull())
      visit(child);
  }
}

// The first match in child order wins. A header that is too short is passed over like one of
// another table, and `words` is set only for the header that is returned.
OdDgElementPtr findHeaderElement(const OdDgElement& mesh, int tableType, bool indexTable, HeaderWords& words)
{
  for (const OdDgElementId& id : mesh.childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || child->getElementType() != kHeaderType)
      continue;
    HeaderWords w;
    if (!readWords(*child, w) || w.tableType != tableType)
      continue;
    if (indexTable && w.word5 != 0)
      continue;
    words = w;
    return child;
  }
  return OdDgElementPtr();
}

// Joins the integer children in order without any separator, so a loop may run on from one element
// into the next. Zeros are kept, and it is for the caller to give them a meaning.
std::vector<OdInt32> allIntegers(const OdDgElement& header)
{
  std::vector<OdInt32> out;
  forEachChild(header, [&](const OdDgElementPtr& c) {
    if (c->getElementType() != kIntegerType)
      return;
    const OdDgMatrixIntegerFields d = readIntegerData(*c);
    out.insert(out.end(), d.values.begin(), d.values.end());
  });
  return out;
}

// --- writing ---------------------------------------------------------------

// Replaces the whole record of `e` by `fixed` (header and own fields) and
// the linkage area it had, keeping its open state.
void replaceRecord(OdDgElement& e, OdDgByteArray fixed)
{
  const OdDgByteArray& old = e.recordBytes();
  OdDgByteArray linkages;
  // The end is the smaller of the bytes held and the size the head states, so bytes lying after
  // the stated record do not become linkages. They are copied out here because the re-read below
  // replaces the bytes `old` refers to.
  const OdUInt64 attr = e.header().attributeStart(), end = std::min<OdUInt64>(old.size(), e.header().recordSize());
  if (!old.empty() && attr < end)
    linkages.assign(old.begin() + static_cast<std::ptrdiff_t>(attr), old.begin() + static_cast<std::ptrdiff_t>(end));
  // Record sizes count 16-bit words, so the linkages have to begin at an even offset: 101 bytes of
  // fields are padded to 102.
  if (fixed.size() & 1)
    fixed.push_back(0);
  const std::size_t fixedSize = fixed.size();
  fixed.insert(fixed.end(), linkages.begin(), linkages.end());
  if (fixed.size() & 1)
    fixed.push_back(0);
  // fixedSize was taken after the padding and before the linkages were added, so it marks where
  // they begin. With 120 fixed bytes and 16 of linkages the editor gets 120 while the buffer holds
  // 136.
  OdDgRecordEditor(fixed).setSizes(fixedSize);
  OdDgRecordKey key;
  key.read(fixed.data(), fixed.size(), 0);
  // The flags are taken before the re-read and put back after it, since the new head would
  // otherwise decide them.
  const OdUInt16 flags = e.recordFlags();
  e.readRecordKeepingRange(key, fixed.data(), static_cast<OdUInt32>(fixed.size()));
  e.setRecordFlags(flags, true);
  e.setModified(true);
}

// The first 36 bytes of `e` (a fresh head for a new element), with the
// type and flags a table record carries.
OdDgByteArray headOf(const OdDgElement& e, int type, bool complex)
{
  OdDgByteArray b(OdDgRecord::kHeaderSize, 0);
  const OdDgByteArray& r = e.recordBytes();
  // An element that already has a full head of this type keeps its other head fields; one of
  // another type or with a shorter record starts from zeros.
  if (r.size() >= OdDgRecord::kHeaderSize && e.getElementType() == type)
    std::copy(r.begin(), r.begin() + OdDgRecord::kHeaderSize, b.begin());
  OdDgRecordEditor head(b);
  head.setType(static_cast<OdInt16>(type & 0xFF));
  OdUInt16 flags = head.view().flags();
  flags = static_cast<OdUInt16>((flags & ~(OdDgRecord::kGraphicFlag | OdDgRecord::kComplexFlag)) |
                                OdDgRecord::kApplicationExtraFlag | (complex ? OdDgRecord::kComplexFlag : 0));
  head.setFlags(flags);
  return b;
}

// The reserved block of an existing record of the same kind, else zeros.
OdDgMeshTableFields::Reserved reservedOf(const OdDgElement& e, int type)
{
  OdDgMeshTableFields::Reserved reserved{};
  const OdDgByteArray& r = e.recordBytes();
  OdByteReader all(r.data(), r.size());
  const std::size_t at = fieldsStart(e);
  // The start is compared first because the subtraction is unsigned: a start past the end would
  // wrap to a huge remainder and pass the size test.
  if (e.getElementType() == type && at <= all.size() && all.size() - at >= kReserved)
  {
    all.seek(at);
    reserved = OdDgMeshTableFields::readReserved(all);
  }
  return reserved;
}

// Stored records end their values with a few bytes before the linkages;
// an element rewritten with as many values keeps them, so that an
// unchanged table is written back as it was read.
template <class Fields> std::vector<OdUInt8> tailOf(const OdDgElement& e, int type, std::size_t count)
{
  OdByteReader r;
  if (e.getElementType() != type || !ownFields(e, r))
    return {};
  Fields old;
  try
  {
    old.readFields(r);
  }
  catch (const OdError&)
  {
    return {};
  }
  // The tail belongs to a certain number of values: 300 values rewritten as 300 keep it, 301 get
  // none. An old record that cannot be read also just gives up its tail and does not stop the
  // write.
  return old.values.size() == count ? old.tail : std::vector<OdUInt8>();
}

// The table header of the type (created when absent) with its first `k`
// data elements of `dataType`, further ones of that type erased.
struct TableTarget
{
  OdDgElementPtr header;
  std::vector<OdDgElementPtr> data;
};

OdRxClass* classOfType(int type)
{
  switch (type)
  {
  case kHeaderType:
    return OdDgMatrixHeader::desc();
  case kIntegerType:
    return OdDgMatrixIntegerData::desc();
  default:
    return OdDgMatrixDoubleData::desc();
  }
}

// Finds or makes the header, then brings its children of `dataType` to exactly `k`. With k = 2,
// three existing elements lose the last one, and a single one gets a new sibling behind it.
// Children of other types stay as they are.
TableTarget prepareTable(OdDgElement& mesh, int tableType, int dataType, std::size_t k)
{
  TableTarget t;
  HeaderWords w;
  for (const OdDgElementId& id : mesh.childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (!child.isNull() && child->getElementType() == kHeaderType && readWords(*child, w) && w.tableType == tableType)
    {
      t.header = child;
      break;
    }
  }
  if (t.header.isNull())
  {
    OdDgElementPtr made = mesh.addNewChild(classOfType(kHeaderType));
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    // The new header gets a child count of 0 and its table type at once, so it is a readable
    // record before any data child is added to it.
    OdDgByteArray b = headOf(*made, kHeaderType, true);
    OdDgRecordFields::putU32(b, 0);
    OdDgMatrixHeaderFields fresh;
    fresh.tableType = tableType;
    fresh.write(b);
    replaceRecord(*made, b);
    t.header = made;
  }
  // The ids are copied first, so that erasing a child in the loop cannot disturb the list being
  // walked.
  const std::vector<OdDgElementId> ids = t.header->childIds();
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || child->getElementType() != dataType)
      continue;
    if (t.data.size() < k)
      t.data.push_back(child);
    else
      child->erase(true);
  }
  while (t.data.size() < k)
  {
    OdDgElementPtr made = t.header->addNewChild(classOfType(dataType));
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    t.data.push_back(made);
  }
  return t;
}

// Starts from the stored words, so a word that `change` leaves alone survives: the point and
// normal writers do not set word 4 and so keep it. Must run after the data elements were added or
// erased, as the child count is taken here.
void setHeaderWords(OdDgElement& header, const std::function<void(HeaderWords&)>& change)
{
  HeaderWords w;
  readWords(header, w);
  change(w);
  OdDgByteArray b = headOf(header, kHeaderType, true);
  OdUInt32 children = 0;
  forEachChild(header, [&](const OdDgElementPtr&) { ++children; });
  OdDgRecordFields::putU32(b, children);
  OdDgMatrixHeaderFields h;
  // The reserved block is read from the old record, so this has to come before replaceRecord.
  h.reserved = reservedOf(header, kHeaderType);
  h.valuesPerItem = w.valuesPerItem;
  h.itemsPerRow = w.itemsPerRow;
  h.tableType = w.tableType;
  h.word4 = w.word4;
  h.word5 = w.word5;
  h.write(b);
  replaceRecord(header, b);
}

// The mesh's stored descendant count follows its tables.
void updateMeshChildCount(OdDgElement& mesh)
{
  // Counts two levels, the headers and their data elements. A points header with two data elements
  // and an index header with one give 2 + 3 = 5.
  OdUInt32 n = 0;
  forEachChild(mesh, [&](const OdDgElementPtr& c) {
    ++n;
    forEachChild(*c, [&](const OdDgElementPtr&) { ++n; });
  });
  const std::size_t at = mesh.header().headSize();
  const OdByteReader record(mesh.recordBytes().data(), mesh.recordBytes().size());
  // The count lies in the four bytes right after the head. A record too short for it is left
  // alone, and so is one that already has the right number, which avoids a needless patch.
  if (at > record.size() || record.size() - at < 4 || record.u32At(at) == n)
    return;
  OdUInt8 bytes[4];
  OdByteWriter(bytes, sizeof bytes).u32At(0, n);
  mesh.patchRecord(at, bytes, 4);
}

// Fills the data elements with `values` (doubles) in order, `capacity` each.
void fillDoubles(TableTarget& t, const std::vector<double>& values, std::size_t capacity, OdUInt32 typeBits,
                 OdUInt32 subtypeBits, bool flag8)
{
  std::size_t at = 0;
  for (const OdDgElementPtr& e : t.data)
  {
    // Each element takes a full `capacity` and the last one the rest. The callers size `t.data` by
    // rounding up, so `at` cannot pass the end of the list and the subtraction cannot wrap.
    const std::size_t m = std::min(values.size() - at, capacity);
    OdUInt32 flags = 0, further = 0;
    if (e->getElementType() == kDoubleType)
    {
      EMatrixDoubleData old;
      const OdDgMatrixDoubleData* dd = dynamic_cast<const OdDgMatrixDoubleData*>(e.get());
      if (dd && dd->getData(old))
      {
        flags = old.flagWord();
        further = old.thirdValue();
      }
    }
    OdDgMatrixDoubleFields d;
    d.reserved = reservedOf(*e, kDoubleType);
    d.valueWord = static_cast<OdUInt32>(m);
    // The low nine bits are set anew and the higher ones kept. Type 1 with subtype 3 gives 0x31
    // for points and colours, type 3 with subtype 3 and bit 8 gives 0x133 for normals, and type 1
    // with subtype 2 gives 0x21 for parameters.
    d.flags = (flags & ~0x1FFu) | (typeBits & 0xF) | ((subtypeBits & 0xF) << 4) | (flag8 ? 0x100u : 0u);
    d.further = further;
    d.values.assign(values.begin() + static_cast<std::ptrdiff_t>(at),
                    values.begin() + static_cast<std::ptrdiff_t>(at + m));
    // Tail and head, like the reserved block above, come from the old record and must be fetched
    // before replaceRecord overwrites it.
    d.tail = tailOf<OdDgMatrixDoubleFields>(*e, kDoubleType, m);
    OdDgByteArray b = headOf(*e, kDoubleType, false);
    d.write(b);
    replaceRecord(*e, b);
    at += m;
  }
}

void fillIntegers(TableTarget& t, const std::vector<OdInt32>& values)
{
  std::size_t at = 0;
  for (const OdDgElementPtr& e : t.data)
  {
    const std::size_t m = std::min(values.size() - at, kIntegerCapacity);
    OdUInt32 flags = 0, further = 0;
    if (e->getElementType() == kIntegerType && !e->recordBytes().empty())
    {
      // A new or damaged element may not hold readable fields yet; its flags then start from 0 and
      // the write goes on.
      try
      {
        flags = readIntegerData(*e).flags;
      }
      catch (const OdError&)
      {
      }
    }
    OdDgMatrixIntegerFields d;
    d.reserved = reservedOf(*e, kIntegerType);
    d.valueWord = static_cast<OdUInt32>(m);
    // Type 2, subtype 2, bits 8-11 = 1, bit 12 set.
    d.flags = (flags & ~0x1FFFu) | 0x2u | 0x20u | 0x100u | 0x1000u;
    d.further = further;
    d.values.assign(values.begin() + static_cast<std::ptrdiff_t>(at),
                    values.begin() + static_cast<std::ptrdiff_t>(at + m));
    d.tail = tailOf<OdDgMatrixIntegerFields>(*e, kIntegerType, m);
    OdDgByteArray b = headOf(*e, kIntegerType, false);
    d.write(b);
    replaceRecord(*e, b);
    at += m;
  }
}

bool canWrite(const OdDgElement& mesh) { return mesh.database() != nullptr; }

void writeDoubles(OdDgElement& mesh, int tableType, const std::vector<double>& values, std::size_t capacity,
                  OdUInt32 typeBits, OdUInt32 subtypeBits, bool flag8, const std::function<void(HeaderWords&)>& words)
{
  // Rounds up: 20001 values at 16257 each need (20001 + 16256) / 16257 = 2 elements, which take
  // 16257 and 3744. Both are multiples of 3, so no point is split between elements.
  const std::size_t k = (values.size() + capacity - 1) / capacity;
  TableTarget t = prepareTable(mesh, tableType, kDoubleType, k);
  fillDoubles(t, values, capacity, typeBits, subtypeBits, flag8);
  setHeaderWords(*t.header, words);
  updateMeshChildCount(mesh);
}

void writeIntegers(OdDgElement& mesh, int tableType, const std::vector<OdInt32>& values,
                   const std::function<void(HeaderWords&)>& words)
{
  // Rounds up in the same way: 40000 integers fill one element with 32518 and a second with the
  // remaining 7482.
  const std::size_t k = (values.size() + kIntegerCapacity - 1) / kIntegerCapacity;
  TableTarget t = prepareTable(mesh, tableType, kIntegerType, k);
  fillIntegers(t, values);
  setHeaderWords(*t.header, words);
  updateMeshChildCount(mesh);
}
// Rewrites the values of every double-data element of the points tables
// in place (same count, same bytes around them).
void changePointsValues(OdDgElement& mesh, const std::function<void(EMatrixDoubleData&)>& change)
{
  // Goes through every points header of the mesh, not just the first, unlike the readers.
  for (const OdDgElementId& id : mesh.childIds())
  {
    OdDgElementPtr header = id.openObject();
    HeaderWords w;
    if (header.isNull() || header->getElementType() != kHeaderType || !readWords(*header, w) ||
        w.tableType != OdDgMeshTable::kPoints)
      continue;
    forEachChild(*header, [&](const OdDgElementPtr& c) {
      if (!dynamic_cast<const OdDgMatrixDoubleData*>(c.get()))
        return;
      EMatrixDoubleData d = readDoubleData(*c);
      change(d);
      OdDgByteArray bytes;
      for (double v : d.values())
        OdDgRecordFields::putDouble(bytes, v);
      // Only the block of values is overwritten. The value count does not change, so sizes, flag
      // words, tail and linkages stay valid without a rewrite of the record.
      const std::size_t at = fieldsStart(*c) + OdDgMeshTableFields::kValuesAt;
      if (!bytes.empty() && c->patchRecord(at, bytes.data(), bytes.size()))
        c->setModified(true);
    });
  }
}
} // namespace

void transformPointsTable(OdDgElement& mesh, const OdGeMatrix3d& xform)
{
  changePointsValues(mesh, [&](EMatrixDoubleData& d) { d.transformBy(xform); });
}

void scalePointsTable(OdDgElement& mesh, double factor)
{
  changePointsValues(mesh, [&](EMatrixDoubleData& d) { d.scale(factor); });
}

bool findHeader(const OdDgElement& mesh, int tableType, bool indexTable, HeaderWords& words)
{
  return !findHeaderElement(mesh, tableType, indexTable, words).isNull();
}

OdInt32 pointsTableWord5(const OdDgElement& mesh)
{
  HeaderWords w;
  return findHeader(mesh, OdDgMeshTable::kPoints, false, w) ? w.word5 : 0;
}

bool readPointRows(const OdDgElement& mesh, OdDgMeshPointRows& rows, bool normals)
{
  HeaderWords w;
  OdDgElementPtr header =
      findHeaderElement(mesh, normals ? OdDgMeshTable::kNormals : OdDgMeshTable::kPoints, false, w);
  if (header.isNull())
    return false;
  // Point and normal tables both store x, y, z, and a row length of 0 would divide by zero further
  // down.
  if (w.valuesPerItem != 3 || w.itemsPerRow == 0)
    throw OdError(eInvalidInput);
  // A negative row length read as unsigned would claim billions of points.
  if (w.itemsPerRow < 0)
    throw OdError(eInvalidInput);
  const std::size_t perRow = static_cast<std::size_t>(w.itemsPerRow);
  const OdUInt32 wantType = normals ? 3 : 1;
  rows.clear();
  OdDgMeshPointRow current;
  std::size_t completed = 0;
  forEachChild(*header, [&](const OdDgElementPtr& c) {
    if (!dynamic_cast<const OdDgMatrixDoubleData*>(c.get()))
      return;
    const EMatrixDoubleData d = readDoubleData(*c);
    if (d.getTypeValue() != wantType || d.getSubTypeValue() != 3)
      throw OdError(eInvalidInput);
    const std::vector<double>& v = d.values();
    const OdUInt32 n = d.getIntValue();
    // The rows the element's values make room for; the ones its value
    // word leaves unfilled stay empty (and so fail a form that needs full
    // rows). Bounded by the values the element holds, never by the row
    // length of the header alone.
    const std::size_t room = completed + v.size() / perRow / 3 + (current.empty() ? 0 : 1);
    // With rows of 4, an element of 30 values holds 10 points and makes room for 30 / 4 / 3 = 2
    // rows, leaving 2 points in `current`. The next 30 values make room for 2 + 2 + 1 = 5 rows,
    // and the 12 points at hand fill exactly the last three.
    if (room > rows.size())
      rows.resize(room);
    // The value word sets how many points are taken, and an incomplete last triple is ignored: a
    // word of 8 gives two points. A word that asks for more than the values held throws.
    for (std::size_t k = 0; 3 * k + 2 < static_cast<std::size_t>(n); ++k)
    {
      if (3 * k + 2 >= v.size())
        throw OdError(eInvalidIndex);
      current.push_back(OdGePoint3d(v[3 * k], v[3 * k + 1], v[3 * k + 2]));
      if (current.size() == perRow)
      {
        if (completed < rows.size())
          rows[completed].swap(current);
        else
          rows.push_back(current);
        ++completed;
        current.clear();
      }
    }
  });
  return true;
}

bool readNormalsTable(const OdDgElement& mesh, std::vector<std::vector<OdGeVector3d>>& rows)
{
  OdDgMeshPointRows points;
  if (!readPointRows(mesh, points, true))
    return false;
  rows.assign(points.size(), std::vector<OdGeVector3d>());
  for (std::size_t i = 0; i < points.size(); ++i)
    for (const OdGePoint3d& p : points[i])
      rows[i].push_back(p.asVector());
  return true;
}

bool readIndexLoops(const OdDgElement& mesh, int tableType, OdDgMeshLoops& loops)
{
  HeaderWords w;
  OdDgElementPtr header = findHeaderElement(mesh, tableType, true, w);
  if (header.isNull())
    return false;
  // A row length of 1, which writeIndexLoops stores, turns the cut off, so only zeros end a loop.
  const std::size_t cut = w.itemsPerRow > 1 ? static_cast<std::size_t>(w.itemsPerRow) : 0;
  loops.clear();
  OdDgMeshLoop current;
  forEachChild(*header, [&](const OdDgElementPtr& c) {
    if (c->getElementType() != kIntegerType)
      return;
    const OdDgMatrixIntegerFields d = readIntegerData(*c);
    for (OdInt32 v : d.values)
    {
      if (v != 0)
        current.push_back(v);
      // With a cut of 4, the values 1 2 3 4 5 6 7 0 give the loops 1 2 3 4 and 5 6 7. A zero right
      // after a cut finds `current` empty and adds nothing.
      if (v == 0 || (cut && current.size() == cut))
      {
        if (!current.empty())
          loops.push_back(current);
        current.clear();
      }
    }
  });
  // The last loop counts even when no zero follows it.
  if (!current.empty())
    loops.push_back(current);
  return true;
}

bool readPerFaceIndices(const OdDgElement& mesh, int tableType, std::vector<OdInt32>& values)
{
  HeaderWords w;
  OdDgElementPtr header = findHeaderElement(mesh, tableType, true, w);
  if (header.isNull())
    return false;
  // The values are returned as stored, zeros included, so positions in the list still match the
  // table.
  values = allIntegers(*header);
  return true;
}

bool readIntegerTable(const OdDgElement& mesh, int tableType, std::vector<OdInt32>& values)
{
  HeaderWords w;
  OdDgElementPtr header = findHeaderElement(mesh, tableType, false, w);
  if (header.isNull())
    return false;
  if (w.valuesPerItem != 1 || w.itemsPerRow == 0)
    throw OdError(eInvalidInput);
  values = allIntegers(*header);
  return true;
}

bool readDoubleColorsTable(const OdDgElement& mesh, int tableType, std::vector<OdDgMeshRgb>& colors)
{
  HeaderWords w;
  OdDgElementPtr header = findHeaderElement(mesh, tableType, false, w);
  if (header.isNull())
    return false;
  if (w.valuesPerItem != 3 || w.itemsPerRow == 0)
    throw OdError(eInvalidInput);
  colors.clear();
  forEachChild(*header, [&](const OdDgElementPtr& c) {
    if (!dynamic_cast<const OdDgMatrixDoubleData*>(c.get()))
      return;
    const EMatrixDoubleData d = readDoubleData(*c);
    const std::vector<double>& v = d.values();
    // Steps by threes up to the value word and throws for an incomplete triple: a word of 4 over 4
    // values fails at k = 3, where readPointRows would ignore the rest.
    for (std::size_t k = 0; k < d.getIntValue(); k += 3)
    {
      if (k + 2 >= v.size())
        throw OdError(eInvalidIndex);
      colors.push_back({{v[k], v[k + 1], v[k + 2]}});
    }
  });
  return true;
}

bool readParametersTable(const OdDgElement& mesh, int tableType, std::vector<OdGePoint2d>& parameters)
{
  HeaderWords w;
  OdDgElementPtr header = findHeaderElement(mesh, tableType, false, w);
  if (header.isNull())
    return false;
  if (w.valuesPerItem != 2 || w.itemsPerRow == 0)
    throw OdError(eInvalidInput);
  // All values are gathered before they are paired, so a pair may be split between two elements.
  // An odd value at the very end is dropped.
  std::vector<double> all;
  forEachChild(*header, [&](const OdDgElementPtr& c) {
    if (!dynamic_cast<const OdDgMatrixDoubleData*>(c.get()))
      return;
    const EMatrixDoubleData d = readDoubleData(*c);
    all.insert(all.end(), d.values().begin(), d.values().end());
  });
  parameters.clear();
  for (std::size_t k = 0; k + 1 < all.size(); k += 2)
    parameters.push_back(OdGePoint2d(all[k], all[k + 1]));
  return true;
}

void writePointRows(OdDgElement& mesh, const OdDgMeshPointRows& rows, OdInt32 word5)
{
  if (rows.empty() || rows[0].empty() || !canWrite(mesh))
    return;
  // The first row sets the row length; a longer row is cut to it. The list is complete before the
  // mesh is touched, so a row that is too short throws without a partial write.
  const std::size_t c = rows[0].size();
  std::vector<double> values;
  values.reserve(rows.size() * c * 3);
  for (const OdDgMeshPointRow& row : rows)
  {
    if (row.size() < c)
      throw OdError(eInvalidIndex);
    for (std::size_t i = 0; i < c; ++i)
    {
      values.push_back(row[i].x);
      values.push_back(row[i].y);
      values.push_back(row[i].z);
    }
  }
  writeDoubles(mesh, OdDgMeshTable::kPoints, values, kTripleCapacity, 1, 3, false, [&](HeaderWords& w) {
    w.valuesPerItem = 3;
    w.itemsPerRow = static_cast<OdInt32>(c);
    w.tableType = OdDgMeshTable::kPoints;
    w.word5 = word5;
  });
}

// Stored with one item per row, so readNormalsTable gives each normal back as a row of its own.
void writeNormalsTable(OdDgElement& mesh, const std::vector<OdGeVector3d>& normals, OdInt32 word5)
{
  if (normals.empty() || !canWrite(mesh))
    return;
  std::vector<double> values;
  for (const OdGeVector3d& n : normals)
  {
    values.push_back(n.x);
    values.push_back(n.y);
    values.push_back(n.z);
  }
  writeDoubles(mesh, OdDgMeshTable::kNormals, values, kTripleCapacity, 3, 3, true, [&](HeaderWords& w) {
    w.valuesPerItem = 3;
    w.itemsPerRow = 1;
    w.tableType = OdDgMeshTable::kNormals;
    w.word5 = word5;
  });
}

void writeIndexLoops(OdDgElement& mesh, const OdDgMeshLoops& loops, int tableType)
{
  if (loops.empty() || !canWrite(mesh))
    return;
  std::vector<OdInt32> values;
  // Each loop is closed by a 0, so 1 2 3 and 4 5 6 become 1 2 3 0 4 5 6 0. An empty loop leaves a
  // lone 0, which the reader drops.
  for (const OdDgMeshLoop& loop : loops)
  {
    values.insert(values.end(), loop.begin(), loop.end());
    values.push_back(0);
  }
  writeIntegers(mesh, tableType, values, [&](HeaderWords& w) {
    w.valuesPerItem = 1;
    w.itemsPerRow = 1;
    w.tableType = tableType;
    w.word4 = -1;
    // readIndexLoops and readPerFaceIndices accept only headers whose word 5 is 0, so another
    // value here would hide the table from them.
    w.word5 = 0;
  });
}

void writeIntegerTable(OdDgElement& mesh, const std::vector<OdInt32>& values, int tableType, OdInt32 word5)
{
  if (values.empty() || !canWrite(mesh))
    return;
  writeIntegers(mesh, tableType, values, [&](HeaderWords& w) {
    w.valuesPerItem = 1;
    w.itemsPerRow = 1;
    w.tableType = tableType;
    w.word4 = 0;
    w.word5 = word5;
  });
}

void writeDoubleColorsTable(OdDgElement& mesh, const std::vector<OdDgMeshRgb>& colors, int tableType, OdInt32 word5)
{
  if (colors.empty() || !canWrite(mesh))
    return;
  std::vector<double> values;
  for (const OdDgMeshRgb& c : colors)
    values.insert(values.end(), c.begin(), c.end());
  writeDoubles(mesh, tableType, values, kTripleCapacity, 1, 3, false, [&](HeaderWords& w) {
    w.valuesPerItem = 3;
    w.itemsPerRow = 1;
    w.tableType = tableType;
    w.word4 = 0;
    w.word5 = word5;
  });
}

void writeParametersTable(OdDgElement& mesh, const std::vector<OdGePoint2d>& parameters, int tableType,
                          OdInt32 word5)
{
  if (parameters.empty() || !canWrite(mesh))
    return;
  std::vector<double> values;
  for (const OdGePoint2d& p : parameters)
  {
    values.push_back(p.x);
    values.push_back(p.y);
  }
  // Pairs use the even capacity, so a parameter's two values stay in one element.
  writeDoubles(mesh, tableType, values, kPairCapacity, 1, 2, false, [&](HeaderWords& w) {
    w.valuesPerItem = 2;
    w.itemsPerRow = 1;
    w.tableType = tableType;
    w.word4 = 0;
    w.word5 = word5;
  });
}
} // namespace OdDgMeshTables
