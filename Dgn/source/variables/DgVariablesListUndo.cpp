// The variables list in element bytes and state blocks, and the image of its
// whole content that undo takes and puts back.
//
// The children (variables, item-type-based variables, variation sets) are
// elements without a place in the file and write nothing of their own, so
// the list's image stands for all of them. It never leaves the process, so
// it is free to carry every field at full width: types and scopes as 32-bit
// values, all three fields of a value, doubles as their bits (the filer's
// double read turns subnormal and non-finite values into 0), date-times as
// their tick counts, texts as UTF-16 with surrogate pairs. Undoing to an
// image must give back the state it was taken from, not an approximation.
//
// The image is one block behind its 64-bit length. Reading takes the block,
// parses all of it and resolves every child it names before the list
// changes: a damaged image fails with the list as it was, instead of half a
// list of the old state and half of the new.
#include "variables/DgVariablesList.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "elements/DgECInstanceForms.h"
#include "elements/DgItemTypes.h"
#include "record/DgRecordView.h"
#include "storage/DgFiler.h"
#include "tables/DgTables.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// Class instance records nest through struct values; a nesting deeper than
// any item type holds is damage, not data.
constexpr int kMaxInstanceDepth = 64;

// Field widths a count is checked against before anything is allocated.
constexpr std::size_t kMinTextSize = 4;
constexpr std::size_t kMinValueSize = 4 + 8 + 4 + 1;

template <class Child>
Child* childOfKind(const OdDgElementPtr& e)
{
  if (e.isNull())
    return nullptr;
  Child* child = dynamic_cast<Child*>(e.get());
  if (!child)
    throw OdError_NotThatKindOfClass(e->isA(), Child::desc());
  return child;
}

template <class T>
OdSmartPtr<T> createOfClass()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdSmartPtr<T> object(dynamic_cast<T*>(made.get()));
  if (object.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), cls);
  return object;
}

// ---------------------------------------------------------------------------
// The block's encoding

class ImageWriter
{
public:
  const OdDgByteArray& bytes() const { return m_bytes; }

  void u8(OdUInt8 v) { m_bytes.push_back(v); }
  void flag(bool v) { u8(v ? 1 : 0); }
  void i16(OdInt16 v) { put(static_cast<OdUInt16>(v), 2); }
  void i32(OdInt32 v) { put(static_cast<OdUInt32>(v), 4); }
  void i64(OdInt64 v) { put(static_cast<OdUInt64>(v), 8); }
  void count(std::size_t n)
  {
    if (n > 0x7FFFFFFFu)
      throw OdError(eOutOfMemory);
    i32(static_cast<OdInt32>(n));
  }
  void real(double v)
  {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put(bits, 8);
  }
  void point(const OdGePoint3d& p)
  {
    real(p.x);
    real(p.y);
    real(p.z);
  }
  // The byte count of the UTF-16 units, then the units.
  void text(const OdString& s)
  {
    std::vector<OdUInt16> units;
    units.reserve(static_cast<std::size_t>(s.getLength()));
    for (int i = 0; i < s.getLength(); ++i)
    {
      const OdUInt32 c = static_cast<OdUInt32>(s.c_str()[i]);
      if (c >= 0x10000u && c <= 0x10FFFFu)
      {
        units.push_back(static_cast<OdUInt16>(0xD800u + ((c - 0x10000u) >> 10)));
        units.push_back(static_cast<OdUInt16>(0xDC00u + ((c - 0x10000u) & 0x3FFu)));
      }
      else
        units.push_back(static_cast<OdUInt16>(c));
    }
    count(units.size() * 2);
    for (OdUInt16 u : units)
      put(u, 2);
  }
  void binary(const OdBinaryData& b)
  {
    count(b.size());
    for (OdUInt32 i = 0; i < b.size(); ++i)
      u8(b[i]);
  }
  void value(const OdDgVariableValueVariant& v)
  {
    i32(v.getType());
    real(v.getRealValue());
    i32(v.getIntegerValue());
    flag(v.getBooleanValue());
  }

private:
  void put(OdUInt64 v, int n)
  {
    for (int i = 0; i < n; ++i)
      m_bytes.push_back(static_cast<OdUInt8>(v >> (8 * i)));
  }
  OdDgByteArray m_bytes;
};

class ImageReader
{
public:
  explicit ImageReader(const OdDgByteArray& bytes) : m_in(bytes.data(), bytes.size()) {}

  bool atEnd() const { return m_in.atEnd(); }
  OdUInt8 u8() { return m_in.readU8(); }
  bool flag() { return m_in.readU8() != 0; }
  OdInt16 i16() { return m_in.readI16(); }
  OdInt32 i32() { return m_in.readI32(); }
  OdInt64 i64() { return m_in.readI64(); }
  // A count of items of at least `itemSize` bytes each that must fit in
  // what is left.
  OdUInt32 count(std::size_t itemSize)
  {
    const OdInt32 n = m_in.readI32();
    if (n < 0)
      throw OdError(eInvalidInput);
    m_in.requireCount(static_cast<OdUInt64>(n), itemSize);
    return static_cast<OdUInt32>(n);
  }
  double real()
  {
    const OdUInt64 bits = m_in.readU64();
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  OdGePoint3d point()
  {
    const double x = real();
    const double y = real();
    return OdGePoint3d(x, y, real());
  }
  OdString text()
  {
    const OdUInt32 bytes = count(1);
    if (bytes % 2)
      throw OdError(eInvalidInput);
    std::vector<OdChar> chars;
    chars.reserve(bytes / 2);
    for (OdUInt32 i = 0; i < bytes / 2; ++i)
    {
      const OdUInt32 u = m_in.readU16();
      if (u >= 0xD800u && u < 0xDC00u && i + 1 < bytes / 2 && (m_in.peekU16() & 0xFC00u) == 0xDC00u)
      {
        const OdUInt32 low = m_in.readU16();
        ++i;
        chars.push_back(static_cast<OdChar>(0x10000u + ((u - 0xD800u) << 10) + (low - 0xDC00u)));
      }
      else
        chars.push_back(static_cast<OdChar>(u));
    }
    // Built by length: a zero unit is a character like any other here.
    OdString s;
    for (OdChar c : chars)
      s += c;
    return s;
  }
  OdBinaryData binary()
  {
    const OdUInt32 n = count(1);
    return m_in.readBinary(n);
  }
  OdDgVariableValueVariant value()
  {
    const OdInt32 type = i32();
    const double r = real();
    const OdInt32 integer = i32();
    const bool boolean = flag();
    // Every field as it was, then the type the value had.
    OdDgVariableValueVariant v;
    v.setIntegerValue(integer);
    v.setBooleanValue(boolean);
    v.setRealValue(OdDgVariableType::kScalar, r);
    switch (type)
    {
    case OdDgVariableType::kNone:
      v.resetType();
      break;
    case OdDgVariableType::kInteger:
      v.setIntegerValue(integer);
      break;
    case OdDgVariableType::kBoolean:
      v.setBooleanValue(boolean);
      break;
    default:
      v.setRealValue(type, r);
      break;
    }
    return v;
  }

private:
  OdByteReader m_in;
};

// ---------------------------------------------------------------------------
// Class instance records

void writeInstance(ImageWriter& w, const OdDgECClassInstance* instance, int depth);

// An array of values: its count, then each value as `put` writes it.
template <class T, class Put>
void writeArray(ImageWriter& w, const OdArray<T>& a, Put put)
{
  w.count(a.size());
  for (OdUInt32 i = 0; i < a.size(); ++i)
    put(a[i]);
}

void writeProperty(ImageWriter& w, const OdDgECPropertyInstance& p, int depth)
{
  w.text(p.getName());
  w.i32(static_cast<OdInt32>(p.getType()));
  switch (p.getType())
  {
  case OdDgECPropertyInstance::kBool:
    w.flag(p.getBool());
    break;
  case OdDgECPropertyInstance::kBoolArray:
    writeArray(w, p.getBoolArray(), [&](const OdUInt8& x) { w.u8(x); });
    break;
  case OdDgECPropertyInstance::kByte:
    w.u8(p.getUnsignedByte());
    break;
  case OdDgECPropertyInstance::kByteArray:
    writeArray(w, p.getUnsignedByteArray(), [&](const OdUInt8& x) { w.u8(x); });
    break;
  case OdDgECPropertyInstance::kShort:
    w.i16(p.getShort());
    break;
  case OdDgECPropertyInstance::kShortArray:
    writeArray(w, p.getShortArray(), [&](const OdInt16& x) { w.i16(x); });
    break;
  case OdDgECPropertyInstance::kInt32:
    w.i32(p.getInt32());
    break;
  case OdDgECPropertyInstance::kInt32Array:
    writeArray(w, p.getInt32Array(), [&](const OdInt32& x) { w.i32(x); });
    break;
  case OdDgECPropertyInstance::kInt64:
    w.i64(p.getInt64());
    break;
  case OdDgECPropertyInstance::kInt64Array:
    writeArray(w, p.getInt64Array(), [&](const OdInt64& x) { w.i64(x); });
    break;
  case OdDgECPropertyInstance::kDouble:
    w.real(p.getDouble());
    break;
  case OdDgECPropertyInstance::kDoubleArray:
    writeArray(w, p.getDoubleArray(), [&](const double& x) { w.real(x); });
    break;
  case OdDgECPropertyInstance::kString:
    w.text(p.getString());
    break;
  case OdDgECPropertyInstance::kStringArray:
    writeArray(w, p.getStringArray(), [&](const OdString& x) { w.text(x); });
    break;
  case OdDgECPropertyInstance::kPoint3d:
    w.point(p.getPoint());
    break;
  case OdDgECPropertyInstance::kPoint3dArray:
    writeArray(w, p.getPointArray(), [&](const OdGePoint3d& x) { w.point(x); });
    break;
  // The ticks as held: whole seconds would lose the milliseconds, and a
  // time before 1970 would not come back at all.
  case OdDgECPropertyInstance::kDateTime:
    w.i64(static_cast<OdInt64>(p.getDateTimeTicks()));
    break;
  case OdDgECPropertyInstance::kDateTimeArray:
    writeArray(w, p.getDateTimeTicksArray(), [&](const OdUInt64& x) { w.i64(static_cast<OdInt64>(x)); });
    break;
  case OdDgECPropertyInstance::kBinary:
    w.binary(p.getBinary());
    break;
  case OdDgECPropertyInstance::kBinaryArray:
    writeArray(w, p.getBinaryArray(), [&](const OdBinaryData& x) { w.binary(x); });
    break;
  case OdDgECPropertyInstance::kClassInstance:
    writeInstance(w, p.getClassInstance().get(), depth + 1);
    break;
  case OdDgECPropertyInstance::kClassInstanceArray:
  {
    const OdUInt32 n = p.getClassInstanceCount();
    w.count(n);
    for (OdUInt32 i = 0; i < n; ++i)
      writeInstance(w, p.getClassInstanceAt(i).get(), depth + 1);
    break;
  }
  default:
    // A kind without a value: name and code alone.
    break;
  }
}

void writeInstance(ImageWriter& w, const OdDgECClassInstance* instance, int depth)
{
  if (depth > kMaxInstanceDepth)
    throw OdError(eInvalidInput);
  if (!instance)
  {
    for (int i = 0; i < 4; ++i)
      w.text(OdString());
    w.count(0);
    return;
  }
  w.text(instance->getSchemaName());
  w.text(instance->getSchemaVersion());
  w.text(instance->getSchemaPrefix());
  w.text(instance->getClassName());
  w.count(instance->getPropertyCount());
  for (OdUInt32 i = 0; i < instance->getPropertyCount(); ++i)
    writeProperty(w, instance->getPropertyValueAt(i), depth);
}

OdDgECClassInstancePtr readInstance(ImageReader& r, OdDgDatabase* db, int depth);

template <class T, class Read>
OdArray<T> readArray(ImageReader& r, std::size_t itemSize, Read read)
{
  const OdUInt32 n = r.count(itemSize);
  OdArray<T> a;
  a.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    a.push_back(read());
  return a;
}

OdDgECPropertyInstance readProperty(ImageReader& r, OdDgDatabase* db, int depth)
{
  OdDgECPropertyInstance p;
  p.setName(r.text());
  const OdInt32 code = r.i32();
  typedef OdDgECPropertyInstance P;
  switch (code)
  {
  case P::kBool:
    p.setBool(r.flag());
    break;
  case P::kBoolArray:
    p.setBoolArray(readArray<OdUInt8>(r, 1, [&] { return r.u8(); }));
    break;
  case P::kByte:
    p.setByte(r.u8());
    break;
  case P::kByteArray:
    p.setByteArray(readArray<OdUInt8>(r, 1, [&] { return r.u8(); }));
    break;
  case P::kShort:
    p.setShort(r.i16());
    break;
  case P::kShortArray:
    p.setShortArray(readArray<OdInt16>(r, 2, [&] { return r.i16(); }));
    break;
  case P::kInt32:
    p.setInt32(r.i32());
    break;
  case P::kInt32Array:
    p.setInt32Array(readArray<OdInt32>(r, 4, [&] { return r.i32(); }));
    break;
  case P::kInt64:
    p.setInt64(r.i64());
    break;
  case P::kInt64Array:
    p.setInt64Array(readArray<OdInt64>(r, 8, [&] { return r.i64(); }));
    break;
  case P::kDouble:
    p.setDouble(r.real());
    break;
  case P::kDoubleArray:
    p.setDoubleArray(readArray<double>(r, 8, [&] { return r.real(); }));
    break;
  case P::kString:
    p.setString(r.text());
    break;
  case P::kStringArray:
    p.setStringArray(readArray<OdString>(r, kMinTextSize, [&] { return r.text(); }));
    break;
  case P::kPoint3d:
    p.setPoint(r.point());
    break;
  case P::kPoint3dArray:
    p.setPointArray(readArray<OdGePoint3d>(r, 24, [&] { return r.point(); }));
    break;
  case P::kDateTime:
    p.setDateTime(static_cast<OdUInt64>(r.i64()));
    break;
  case P::kDateTimeArray:
    p.setDateTimeArray(readArray<OdUInt64>(r, 8, [&] { return static_cast<OdUInt64>(r.i64()); }));
    break;
  case P::kBinary:
    p.setBinary(r.binary());
    break;
  case P::kBinaryArray:
    p.setBinaryArray(readArray<OdBinaryData>(r, 4, [&] { return r.binary(); }));
    break;
  case P::kClassInstance:
    p.setClassInstance(readInstance(r, db, depth + 1));
    break;
  case P::kClassInstanceArray:
  {
    // Every entry is read, so that the records after it stay in step;
    // an array with an entry that reads as no instance is kept empty, as
    // such an array cannot be held.
    const OdUInt32 n = r.count(5 * kMinTextSize);
    std::vector<OdDgECClassInstancePtr> entries;
    bool complete = true;
    for (OdUInt32 i = 0; i < n; ++i)
    {
      entries.push_back(readInstance(r, db, depth + 1));
      complete = complete && entries.back();
    }
    if (!complete || !p.setClassInstanceArray(entries))
      p.setClassInstanceKind(true);
    break;
  }
  default:
    p.convertTo(static_cast<P::ValueType>(code));
    break;
  }
  return p;
}

OdDgECClassInstancePtr readInstance(ImageReader& r, OdDgDatabase* db, int depth)
{
  if (depth > kMaxInstanceDepth)
    throw OdError(eInvalidInput);
  const OdString schema = r.text();
  const OdString version = r.text();
  const OdString prefix = r.text();
  const OdString className = r.text();
  const OdUInt32 n = r.count(kMinTextSize + 4);
  // A reference without class name stands for no instance; an instance
  // that cannot be made still has its records read past.
  OdDgECClassInstancePtr instance;
  if (!className.isEmpty())
  {
    const OdDgECClassReference reference(className, schema, version, prefix);
    instance = odDgCreateECClassInstance(reference, db, false);
  }
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const OdDgECPropertyInstance p = readProperty(r, db, depth);
    if (instance)
      instance->setPropertyValue(p);
  }
  return instance;
}

// ---------------------------------------------------------------------------
// Expressions

void writeExpression(ImageWriter& w, const OdDgExpressionVariablePtr& expression)
{
  if (expression.isNull())
  {
    w.count(0);
    return;
  }
  w.binary(expression->getData());
}

// A new expression from the stored form; null for none. The stored form
// is parsed here, so that bytes that do not read fail before the list
// changes.
OdDgExpressionVariablePtr readExpression(ImageReader& r)
{
  const OdBinaryData data = r.binary();
  if (data.isEmpty())
    return OdDgExpressionVariablePtr();
  OdDgExpressionVariablePtr expression = createOfClass<OdDgExpressionVariable>();
  expression->setData(data);
  return expression;
}
} // namespace

// ---------------------------------------------------------------------------
// The parsed image

struct OdDgVariablesList::UndoImage
{
  // One child of the image: its record as the image gives it, and the
  // element it goes to (found), or the element made for it (fresh).
  template <class Element, class Record>
  struct Child
  {
    typedef Element ElementType;
    Record record;
    OdDgVariableValueVariant value;
    OdDgElementId imageId;             // the id it had when the image was taken
    OdDgElementId found;
    OdSmartPtr<Element> fresh;
  };
  std::vector<Child<OdDgVariable, OdDgLocalVariableImpl>> locals;
  std::vector<Child<OdDgItemTypeBasedVariable, OdDgItemTypeBasedVariableImpl>> bound;
  struct Entry
  {
    OdString name;
    OdDgVariableValueVariant value;
    OdDgElementId imageId;
  };
  // A set: its record without values and instance (those need the
  // variables back first), its entries and instance.
  struct Set
  {
    OdDgVariationSetImpl record;
    std::vector<Entry> entries;
    OdDgECClassInstancePtr instance;
    OdDgElementId imageId;
    OdDgElementId imageLibraryId;
    OdDgElementId found;
  };
  std::vector<Set> sets;
  UnitDefinition units;
  bool modified = true;
  OdDgElementId libraryId;
  OdString libraryName;
  OdString itemTypeName;
  OdDgECClassInstancePtr instance;
};

namespace
{
// The live variables of both kinds.
OdDgElementIdSet liveVariableIdsOf(const OdDgVariablesList& list)
{
  OdDgElementIdSet ids;
  for (const OdDgElementId& id : list.localVariableIds())
    if (!id.isErased())
      ids.insert(id);
  for (const OdDgElementId& id : list.itemTypeBasedVariableIds())
    if (!id.isErased() && dynamic_cast<const OdDgItemTypeBasedVariable*>(id.openObject().get()))
      ids.insert(id);
  return ids;
}

// A record's value whatever its type says: the record takes values of its
// own type only, so it passes through the value's type first (a value whose
// type differs from the variable's is one a retyping left behind, and the
// same retyping leaves it again).
template <class Record>
void putValue(Record& record, OdInt32 type, const OdDgVariableValueVariant& value)
{
  record.setType(value.getType());
  record.setValue(value);
  record.setType(type);
}
} // namespace

// ---------------------------------------------------------------------------
// Element bytes and state blocks

void OdDgVariablesList::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  // The record is kept and written back as read; the eight bytes behind
  // its head are the list's own, zeros where a short record ends first.
  const OdDgRecordView view(recordBytes());
  const std::size_t begin = view.headSize();
  const std::size_t end =
    static_cast<std::size_t>(std::min<OdUInt64>(recordBytes().size(), view.attributeStart()));
  m_rawElementData.assign(8, 0);
  for (std::size_t i = 0; i < 8 && begin + i < end; ++i)
    m_rawElementData[i] = recordBytes()[begin + i];
}

void OdDgVariablesList::writeRecord(OdDgByteArray& record) const
{
  OdDgElement::writeRecord(record);
  if (!recordBytes().empty() || record.size() < OdDgRecord::kHeaderSize)
    return;
  // A list made here has only its head so far: its own bytes go behind
  // the head, before any linkages, and the head counts them.
  const OdDgRecordView view(record);
  const std::size_t at = view.headSize();
  const OdUInt32 words = static_cast<OdUInt32>(m_rawElementData.size() / 2);
  const OdUInt32 toFollow = view.wordsToFollow();
  const OdUInt32 attributes = view.attributeOffset();
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(std::min(at, record.size())), m_rawElementData.begin(),
                m_rawElementData.end());
  OdDgRecordEditor grown(record);
  grown.setWordsToFollow(toFollow + words);
  grown.setAttributeOffset(attributes + words);
}

void OdDgVariablesList::preWriteFields(OdDgFiler* filer) const
{
  if (!filer)
    return;
  if (filer->filerType() == OdDgFiler::kUndoFiler)
  {
    writeUndoData(filer);
    return;
  }
  OdDgElement::preWriteFields(filer);
  if (!m_rawElementData.empty())
    filer->writeBytes(m_rawElementData.data(), static_cast<OdUInt32>(m_rawElementData.size()));
}

void OdDgVariablesList::postReadFields(OdDgFiler* filer)
{
  if (!filer)
    return;
  if (filer->filerType() == OdDgFiler::kUndoFiler)
  {
    readUndoImage(filer, true);
    return;
  }
  OdDgElement::postReadFields(filer);
  OdDgByteArray raw(8, 0);
  filer->readBytes(raw.data(), static_cast<OdUInt32>(raw.size()));
  m_rawElementData.swap(raw);
}

void OdDgVariablesList::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  const OdDgVariablesList* from = dynamic_cast<const OdDgVariablesList*>(&other);
  if (!from)
  {
    // Refined from a plain element: the eight bytes come from the record.
    if (!recordBytes().empty())
    {
      const OdDgRecordView view(recordBytes());
      const std::size_t begin = view.headSize();
      const std::size_t end =
        static_cast<std::size_t>(std::min<OdUInt64>(recordBytes().size(), view.attributeStart()));
      m_rawElementData.assign(8, 0);
      for (std::size_t i = 0; i < 8 && begin + i < end; ++i)
        m_rawElementData[i] = recordBytes()[begin + i];
    }
    return;
  }
  m_rawElementData = from->m_rawElementData;
  takeUndoStateFrom(*from);
}

void OdDgVariablesList::takeUndoStateFrom(const OdDgElement& scratch)
{
  const OdDgVariablesList* from = dynamic_cast<const OdDgVariablesList*>(&scratch);
  if (!from || from->m_pendingUndoImage.empty() || elementId().isNull())
    return;
  OdMemoryStreamPtr stream = OdMemoryStream::create(from->m_pendingUndoImage.size());
  stream->putBytes(from->m_pendingUndoImage.data(), static_cast<OdUInt32>(from->m_pendingUndoImage.size()));
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), from->m_pendingUndoDatabase);
  filer->rewind();
  // The undo puts the list back as it was: its children are changed as
  // the list's own changes are, which the redo then records.
  const OdDgOpenMode mode = openMode();
  setOpenMode(kDgForWrite);
  try
  {
    // The kept bytes are the image and its ids alone.
    readUndoImage(filer.get(), false);
  }
  catch (const OdError&)
  {
    // An image that does not read leaves the list as it is (the reading
    // changes nothing before it has read the whole image).
  }
  setOpenMode(mode);
}

// ---------------------------------------------------------------------------
// Writing the image

void OdDgVariablesList::writeUndoData(OdDgFiler* filer) const
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  ImageWriter w;
  std::size_t live = 0;
  for (const OdDgElementId& id : m_localVariables)
    live += id.isErased() ? 0 : 1;
  w.count(live);
  for (const OdDgElementId& id : m_localVariables)
  {
    if (id.isErased())
      continue;
    const OdDgVariable* v = childOfKind<OdDgVariable>(id.openObject());
    if (!v)
      throw OdError(eNullObjectId);
    const OdDgLocalVariableImpl& r = v->record();
    w.text(r.getName());
    w.text(r.getDisplayLabel());
    w.text(r.getTypeName());
    w.text(r.getValueText());
    w.text(r.getUnitsName());
    w.i32(r.getType());
    w.i32(r.getDefinitionScope());
    w.flag(r.isReadOnly());
    w.flag(r.isVisible());
    writeExpression(w, r.getExpression());
    w.value(r.getValue());
  }
  w.i32(static_cast<OdInt32>(m_units.base));
  w.i32(static_cast<OdInt32>(m_units.system));
  w.real(m_units.numerator);
  w.real(m_units.denominator);
  w.text(m_units.label);
  w.flag(m_contentModified);
  OdDgElementId library;
  OdString libraryName;
  if (!m_itemTypeLibraryId.isNull())
  {
    const OdDgElementPtr e = m_itemTypeLibraryId.openObject();
    if (const OdDgItemTypeLibrary* lib = childOfKind<OdDgItemTypeLibrary>(e))
    {
      library = m_itemTypeLibraryId;
      libraryName = lib->getName();
    }
  }
  w.text(libraryName);
  w.text(library.isNull() ? OdString() : m_itemTypeName);
  w.flag(!library.isNull());
  if (!library.isNull())
    writeInstance(w, m_itemTypeInstance.get(), 0);
  live = 0;
  for (const OdDgElementId& id : m_itemTypeBasedVariables)
    live += id.isErased() ? 0 : 1;
  w.count(live);
  for (const OdDgElementId& id : m_itemTypeBasedVariables)
  {
    if (id.isErased())
      continue;
    const OdDgItemTypeBasedVariable* v = childOfKind<OdDgItemTypeBasedVariable>(id.openObject());
    if (!v)
      throw OdError(eNullObjectId);
    const OdDgItemTypeBasedVariableImpl& r = v->record();
    w.text(r.getName());
    w.i32(r.getType());
    w.i32(r.getDefinitionScope());
    w.i32(r.getUnitsCode());
    w.flag(r.isVisible());
    writeExpression(w, r.getExpression());
    w.value(r.getValue());
  }
  live = 0;
  for (const OdDgElementId& id : m_variationSets)
    live += id.isErased() ? 0 : 1;
  w.count(live);
  std::vector<OdDgElementId> setIds;
  for (const OdDgElementId& id : m_variationSets)
  {
    if (id.isErased())
      continue;
    const OdDgVariableValuesSet* set = childOfKind<OdDgVariableValuesSet>(id.openObject());
    if (!set)
      throw OdError(eNullObjectId);
    const OdDgVariationSetImpl& r = set->record();
    w.text(set->getName());
    w.text(r.getDescription());
    w.i32(r.getSortOrder());
    w.text(r.getItemTypeName());
    std::size_t entries = 0;
    for (const auto& entry : r.values())
      entries += entry.first.isNull() || entry.first.isErased() ? 0 : 1;
    w.count(entries);
    for (const auto& entry : r.values())
    {
      if (entry.first.isNull() || entry.first.isErased())
        continue;
      w.text(getVariableNameById(entry.first));
      w.value(entry.second);
    }
    writeInstance(w, r.getItemTypeInstance().get(), 0);
    setIds.push_back(id);
  }
  // The block, then the children and the library by identity: the undo
  // filer carries an id as the stub it names, which finds a child again
  // after it was renamed, and the library after its name changed.
  const OdDgByteArray& bytes = w.bytes();
  filer->writeInt64(static_cast<OdInt64>(bytes.size()));
  if (!bytes.empty())
    filer->writeBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  for (const std::vector<OdDgElementId>* ids : {&m_localVariables, &m_itemTypeBasedVariables})
    for (const OdDgElementId& id : *ids)
      if (!id.isErased())
        filer->writeId(id);
  for (const OdDgElementId& id : setIds)
  {
    const OdDgVariableValuesSet* set = static_cast<const OdDgVariableValuesSet*>(id.openObject().get());
    filer->writeId(id);
    filer->writeId(set->record().getItemTypeLibraryId());
    for (const auto& entry : set->record().values())
      if (!entry.first.isNull() && !entry.first.isErased())
        filer->writeId(entry.first);
  }
  filer->writeId(library);
}

// ---------------------------------------------------------------------------
// Reading the image

void OdDgVariablesList::readUndoData(OdDgFiler* filer)
{
  readUndoImage(filer, false);
}

void OdDgVariablesList::readUndoImage(OdDgFiler* filer, bool inStateBlock)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  if (inStateBlock && elementId().isNull())
  {
    const OdUInt64 at = filer->tell();
    const OdUInt64 end = filer->length();
    OdDgByteArray pending(static_cast<std::size_t>(end > at ? end - at : 0));
    if (!pending.empty())
      filer->readBytes(pending.data(), static_cast<OdUInt32>(pending.size()));
    filer->seek(static_cast<OdInt64>(at), 0);
    m_pendingUndoImage.swap(pending);
    m_pendingUndoDatabase = filer->database();
    return;
  }
  const OdInt64 size = filer->readInt64();
  const OdUInt64 left = filer->length() > filer->tell() ? filer->length() - filer->tell() : 0;
  if (size < 0 || static_cast<OdUInt64>(size) > left || static_cast<OdUInt64>(size) > 0xFFFFFFFFu)
    throw OdError(eEndOfFile);
  OdDgByteArray bytes(static_cast<std::size_t>(size));
  if (!bytes.empty())
    filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  UndoImage image;
  ImageReader r(bytes);
  OdDgDatabase* db = database();
  const OdUInt32 locals = r.count(5 * kMinTextSize + 4 + 4 + 1 + 1 + 4 + kMinValueSize);
  image.locals.resize(locals);
  for (auto& l : image.locals)
  {
    l.record.setName(r.text());
    if (l.record.getName().isEmpty())
      throw OdError(eEmptyRecordName);
    l.record.setDisplayLabel(r.text());
    l.record.setTypeName(r.text());
    l.record.setValueText(r.text());
    l.record.setUnitsName(r.text());
    const OdInt32 type = r.i32();
    l.record.setDefinitionScope(r.i32());
    l.record.setReadOnly(r.flag());
    l.record.setVisible(r.flag());
    const OdDgExpressionVariablePtr expression = readExpression(r);
    l.value = r.value();
    putValue(l.record, type, l.value);
    l.record.setExpression(expression.get());
  }
  image.units.base = static_cast<OdUInt32>(r.i32());
  image.units.system = static_cast<OdUInt32>(r.i32());
  image.units.numerator = r.real();
  image.units.denominator = r.real();
  image.units.label = r.text();
  image.modified = r.flag();
  image.libraryName = r.text();
  image.itemTypeName = r.text();
  if (r.flag())
    image.instance = readInstance(r, db, 0);
  const OdUInt32 bound = r.count(kMinTextSize + 4 + 4 + 4 + 1 + 4 + kMinValueSize);
  image.bound.resize(bound);
  for (auto& b : image.bound)
  {
    b.record.setName(r.text());
    if (b.record.getName().isEmpty())
      throw OdError(eEmptyRecordName);
    const OdInt32 type = r.i32();
    b.record.setDefinitionScope(r.i32());
    b.record.setUnitsCode(r.i32());
    b.record.setVisible(r.flag());
    const OdDgExpressionVariablePtr expression = readExpression(r);
    b.value = r.value();
    putValue(b.record, type, b.value);
    b.record.setExpression(expression.get());
  }
  const OdUInt32 sets = r.count(3 * kMinTextSize + 4 + 4 + 5 * kMinTextSize);
  image.sets.resize(sets);
  for (auto& set : image.sets)
  {
    set.record.setName(r.text());
    if (set.record.getName().isEmpty())
      throw OdError(eEmptyRecordName);
    set.record.setDescription(r.text());
    set.record.setSortOrder(r.i32());
    const OdString itemTypeName = r.text();
    set.record.setItemType(OdDgElementId(), itemTypeName);
    set.entries.resize(r.count(kMinTextSize + kMinValueSize));
    for (auto& entry : set.entries)
    {
      entry.name = r.text();
      entry.value = r.value();
    }
    set.instance = readInstance(r, db, 0);
  }
  if (!r.atEnd())
    throw OdError(eInvalidInput);
  for (auto& l : image.locals)
    l.imageId = filer->readId();
  for (auto& b : image.bound)
    b.imageId = filer->readId();
  for (auto& set : image.sets)
  {
    set.imageId = filer->readId();
    set.imageLibraryId = filer->readId();
    for (auto& entry : set.entries)
      entry.imageId = filer->readId();
  }
  const OdDgElementId libraryById = filer->readId();
  if (inStateBlock)
  {
    // The block's X-attributes follow (their 64-bit size, then the bytes):
    // a block cut short there would fail after the content was put back,
    // so it is refused now.
    const OdUInt64 at = filer->tell();
    const OdUInt64 rest = filer->length() > at ? filer->length() - at : 0;
    if (rest < 8)
      throw OdError(eEndOfFile);
    const OdInt64 xattr = filer->readInt64();
    if (xattr < 0 || static_cast<OdUInt64>(xattr) > rest - 8)
      throw OdError(eEndOfFile);
    filer->seek(static_cast<OdInt64>(at), 0);
  }

  // The library: the one the image names by identity while it is still a
  // library (whatever its name now), else the one of that name in the tag
  // definition set table; none without either.
  if (db && dynamic_cast<const OdDgItemTypeLibrary*>(libraryById.openObject().get()))
    image.libraryId = libraryById;
  else if (!image.libraryName.isEmpty() && db)
  {
    const OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
    if (!table.isNull())
      image.libraryId = table->getAt(image.libraryName);
  }
  else
    image.itemTypeName = OdString();

  // Every child the image names, found or made, before anything changes.
  std::set<OdString> names;
  for (const auto& l : image.locals)
    if (!names.insert(l.record.getName()).second)
      throw OdError(eInvalidInput);
  names.clear();
  for (const auto& set : image.sets)
    if (!names.insert(set.record.getName()).second)
      throw OdError(eInvalidInput);
  resolveImageChildren(image.locals, m_localVariables, false);
  resolveImageChildren(image.bound, m_itemTypeBasedVariables, true);
  resolveImageSets(image);
  for (const OdDgElementId& id : m_localVariables)
    childOfKind<OdDgVariable>(id.openObject(true));
  assertWriteEnabled();
  applyUndoImage(image);
}

template <class Children>
void OdDgVariablesList::resolveImageChildren(Children& children, const std::vector<OdDgElementId>& ids,
                                             bool itemTypeBased)
{
  typedef typename Children::value_type::ElementType Element;
  // First by identity: the child the image was taken of, renamed or not.
  OdDgElementIdSet claimed;
  const OdDgElementIdSet own(ids.begin(), ids.end());
  for (auto& c : children)
    if (!c.imageId.isNull() && own.count(c.imageId) && !claimed.count(c.imageId))
      if (dynamic_cast<Element*>(c.imageId.openObject(true).get()))
      {
        c.found = c.imageId;
        claimed.insert(c.found);
      }
  // Then by name, a live child before an erased one; a child claimed
  // already gets a new one beside it.
  for (auto& c : children)
  {
    if (!c.found.isNull())
      continue;
    const OdString name = c.record.getName();
    OdDgElementId id = findByName(name, true, itemTypeBased);
    if (id.isNull() || claimed.count(id))
      id = findByName(name, false, itemTypeBased);
    if (!id.isNull() && !claimed.count(id))
    {
      childOfKind<Element>(id.openObject(true));
      c.found = id;
      claimed.insert(id);
    }
    else
      c.fresh = createOfClass<Element>();
  }
}

void OdDgVariablesList::resolveImageSets(UndoImage& image)
{
  OdDgElementIdSet claimed;
  const OdDgElementIdSet own(m_variationSets.begin(), m_variationSets.end());
  for (auto& set : image.sets)
    if (!set.imageId.isNull() && own.count(set.imageId) && !claimed.count(set.imageId))
      if (dynamic_cast<OdDgVariableValuesSet*>(set.imageId.openObject(true).get()))
      {
        set.found = set.imageId;
        claimed.insert(set.found);
      }
  for (auto& set : image.sets)
  {
    if (!set.found.isNull())
      continue;
    const OdString name = set.record.getName();
    OdDgElementId id = getVariationSet(name, true);
    if (id.isNull() || claimed.count(id))
      id = getVariationSet(name, false);
    if (!id.isNull() && !claimed.count(id))
    {
      set.found = id;
      claimed.insert(id);
    }
  }
  for (const OdDgElementId& id : m_variationSets)
    childOfKind<OdDgVariableValuesSet>(id.openObject(true));
  // A set is made by the list; its class must be there before the list
  // changes.
  for (const auto& set : image.sets)
    if (set.found.isNull() && !OdDgVariableValuesSet::desc())
      throw OdError(eNotInitializedYet);
}

namespace
{
// A child erased or revived by the image: the list changes its children as
// their owner does, whatever they were last opened for.
void setChildErased(OdDgElement& child, bool erased)
{
  const OdDgOpenMode mode = child.openMode();
  child.setOpenMode(kDgForWrite);
  try
  {
    child.erase(erased);
  }
  catch (...)
  {
    child.setOpenMode(mode);
    throw;
  }
  child.setOpenMode(mode);
}
} // namespace

void OdDgVariablesList::applyUndoImage(UndoImage& image)
{
  // Live children the image does not hold go first: erasing a variable
  // turns the references to it into its value, which must not touch the
  // expressions the image puts back afterwards.
  OdDgElementIdSet kept;
  for (const auto& l : image.locals)
    if (!l.found.isNull())
      kept.insert(l.found);
  for (const auto& b : image.bound)
    if (!b.found.isNull())
      kept.insert(b.found);
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_localVariables))
    if (!id.isErased() && !kept.count(id))
      if (OdDgElementPtr e = id.openObject())
        setChildErased(*e, true);
  // The item type side may hold elements that are no variables: those are
  // the binding's, not the image's.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_itemTypeBasedVariables))
    if (!id.isErased() && !kept.count(id))
    {
      const OdDgElementPtr e = id.openObject();
      if (dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
        setChildErased(*e, true);
    }

  for (const auto& set : image.sets)
    if (!set.found.isNull())
      kept.insert(set.found);
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_variationSets))
    if (!id.isErased() && !kept.count(id))
      if (OdDgElementPtr e = id.openObject())
        setChildErased(*e, true);

  // The children found take their image (names included) before new ones
  // are added, so that no name a child had before stands in an addition's
  // way.
  std::vector<OdDgElementId> withExpression;
  auto update = [&](auto& c, NameMap& names) {
    if (c.found.isNull())
      return;
    const OdDgElementPtr e = c.found.openObject(true);
    auto* v = static_cast<typename std::decay<decltype(c)>::type::ElementType*>(e.get());
    if (c.found.isErased())
      setChildErased(*v, false);
    v->record() = c.record;
    names[c.record.getName()] = c.found;
    if (c.record.hasExpression())
      withExpression.push_back(c.found);
  };
  for (auto& l : image.locals)
    update(l, m_localVariableNames);
  for (auto& b : image.bound)
    update(b, m_itemTypeBasedVariableNames);
  for (auto& l : image.locals)
    if (l.found.isNull())
    {
      l.fresh->record() = l.record;
      const OdDgElementId id = addLocalVariable(l.fresh.get());
      if (l.record.hasExpression())
        withExpression.push_back(id);
    }
  for (auto& b : image.bound)
    if (b.found.isNull())
    {
      b.fresh->record() = b.record;
      const OdDgElementId id = addItemTypeBasedVariable(b.fresh.get());
      if (b.record.hasExpression())
        withExpression.push_back(id);
    }

  m_units = image.units;
  m_itemTypeLibraryId = image.libraryId;
  m_itemTypeName = image.itemTypeName;
  m_itemTypeInstance = image.instance;

  // The sets, once every variable is back under its name: found ones are
  // renamed first, so that a new one never meets a name it takes over.
  for (auto& set : image.sets)
    if (!set.found.isNull())
    {
      const OdDgElementPtr e = set.found.openObject(true);
      if (set.found.isErased())
        setChildErased(*e, false);
      static_cast<OdDgVariableValuesSet*>(e.get())->record().setName(set.record.getName());
      m_variationSetNames[set.record.getName()] = set.found;
    }
  const OdDgElementIdSet variables = liveVariableIdsOf(*this);
  for (auto& set : image.sets)
  {
    if (set.found.isNull())
      set.found = addVariationSet(set.record.getName());
    OdDgVariableValuesSet* target = static_cast<OdDgVariableValuesSet*>(set.found.openObject(true).get());
    // The library by identity while it is one, else the list's.
    OdDgElementId library = image.libraryId;
    if (dynamic_cast<const OdDgItemTypeLibrary*>(set.imageLibraryId.openObject().get()))
      library = set.imageLibraryId;
    OdDgVariationSetImpl record;
    record.setName(set.record.getName());
    record.setDescription(set.record.getDescription());
    record.setSortOrder(set.record.getSortOrder());
    record.setItemType(library, set.record.getItemTypeName());
    for (const auto& entry : set.entries)
    {
      OdDgElementId id = variables.count(entry.imageId) ? entry.imageId : OdDgElementId();
      if (id.isNull())
        id = getVariable(entry.name, true);
      // An entry for a variable the list no longer has goes.
      if (!id.isNull())
        record.values()[id] = entry.value;
    }
    record.takeItemTypeInstance(set.instance);
    target->record() = record;
  }

  // The stored form names the variables an expression refers to: once all
  // of them are back, the references go by id again.
  for (const OdDgElementId& id : withExpression)
  {
    const OdDgElementPtr e = id.openObject(true);
    if (OdDgVariable* v = dynamic_cast<OdDgVariable*>(e.get()))
    {
      if (v->hasExpression())
        v->record().setExpression(resolveVariableNames(*v->getExpression()).get());
    }
    else if (OdDgItemTypeBasedVariable* b = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
    {
      if (b->hasExpression())
        b->record().setExpression(resolveVariableNames(*b->getExpression()).get());
    }
  }
  // Last: adding and erasing above mark the list changed.
  m_contentModified = image.modified;
}

