/*
 * Holds an element's extended data as blocks, an application handle plus a packed run of items,
 * and converts it between three forms: the records of the stored linkage, the packed items and
 * OdResBuf chains. OdDgXDataIterator writes and walks the packed items; OdDgXDataBuffer reads and
 * writes records and answers or takes chains. odDgReadXDataBuffer and odDgWriteXDataPayload join
 * this to the linkage bytes. Records and items differ in text encoding, level reference and Bool
 * width, so a change to a value's layout must be made in the matching reader and writer together.
 */
#include "OdDgXDataBuffer.h"

#include <algorithm>
#include <cstring>

#include "OdByteReader.h"
#include "OdCodePage.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementXData.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
constexpr int kAppCode = 1001;

OdUInt16 getU16(const std::vector<OdUInt8>& b, std::size_t at)
{
  return OdUInt16(b[at] | (b[at + 1] << 8));
}

// A little-endian value of n bytes (at most 8).
OdUInt64 getLE(const OdUInt8* p, int n)
{
  OdUInt64 v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

OdUInt64 getU64(const OdUInt8* p) { return getLE(p, 8); }

// Appends the low n bytes, lowest first, and drops the rest, which also keeps two's complement
// values right: -2 in two bytes is FE FF and reads back through OdInt16 as -2.
void putLE(std::vector<OdUInt8>& out, OdUInt64 value, int n)
{
  for (int i = 0; i < n; ++i)
    out.push_back(OdUInt8(value >> (8 * i)));
}

void putDouble(std::vector<OdUInt8>& out, double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  putLE(out, bits, 8);
}

double toDouble(OdUInt64 bits)
{
  double d = 0;
  std::memcpy(&d, &bits, 8);
  return d;
}

// The width an item of this type takes in the buffer after its code (0:
// counted, with a 16-bit byte count first).
std::size_t fixedWidth(OdDxfCode::Type type)
{
  // appendInt and getResBuf both take widths from here, so they agree. A level name has width 8
  // because the buffer stores the level's handle. An Integer16 item takes 2 + 2 = 4 bytes, a text
  // of 3 bytes 2 + 2 + 3 = 7.
  switch (type)
  {
  case OdDxfCode::Bool:
  case OdDxfCode::Integer8:
    return 1;
  case OdDxfCode::Integer16:
    return 2;
  case OdDxfCode::Integer32:
    return 4;
  case OdDxfCode::Double:
  case OdDxfCode::Angle:
  case OdDxfCode::Handle:
  case OdDxfCode::LayerName:
    return 8;
  case OdDxfCode::Point:
    return 24;
  default:
    return 0;
  }
}

bool known(OdDxfCode::Type type)
{
  return type != OdDxfCode::Unknown;
}

OdDgElementId levelNamed(OdDgDatabase* db, const OdString& name)
{
  if (!db || name.isEmpty())
    return OdDgElementId();
  OdDgElementPtr table = db->getLevelTable(kDgOpenForRead);
  return table.isNull() ? OdDgElementId() : odDgTableGetAt(table.get(), name);
}

// The way back from a stored level handle to its name. A zero handle, an unknown one or one of an
// element that is no level gives the empty string.
OdString levelNameOf(OdDgDatabase* db, OdUInt64 handle)
{
  if (!db || !handle)
    return OdString();
  const OdDgElementId id = db->getElementId(handle);
  OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
  const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(element.get());
  return level ? level->getName() : OdString();
}

// Record texts are in the default code page, while the buffer's items are UTF-8; narrow and wide
// stand at that border.
std::string narrow(const OdString& text)
{
  return odWideToMultiByte(text.c_str(), std::size_t(text.getLength()), odDefaultCodePage());
}

OdString wide(const OdUInt8* bytes, std::size_t n)
{
  // The text ends at its first zero byte (the stored terminator).
  const OdUInt8* zero = std::find(bytes, bytes + n, OdUInt8(0));
  const std::wstring text = odMultiByteToWide(reinterpret_cast<const char*>(bytes), std::size_t(zero - bytes),
                                              odDefaultCodePage());
  return OdString(text.c_str());
}
} // namespace

// ---------------------------------------------------------------------------
// Items

int OdDgXDataIterator::curRestype() const
{
  return atEnd() ? 0 : getU16(m_items, m_pos);
}

// Appending goes to the end of the vector the iterator was built on and leaves the read position
// alone. That vector belongs to the caller and must outlive the iterator.
void OdDgXDataIterator::putU16(OdUInt16 value)
{
  putLE(m_items, value, 2);
}

void OdDgXDataIterator::putBytes(const void* bytes, std::size_t size)
{
  const OdUInt8* p = static_cast<const OdUInt8*>(bytes);
  m_items.insert(m_items.end(), p, p + size);
}

void OdDgXDataIterator::appendText(int code, const OdString& text)
{
  const std::string utf8 = text.toUtf8();
  // An item longer than its count can hold could never fit one
  // application's items anyway.
  if (utf8.size() > 0xFFFF)
    throw OdError(eXdataSizeExceeded);
  putU16(OdUInt16(code));
  putU16(OdUInt16(utf8.size()));
  putBytes(utf8.data(), utf8.size());
}

void OdDgXDataIterator::appendBinary(int code, const OdUInt8* bytes, std::size_t size)
{
  if (size > 0xFFFF)
    throw OdError(eXdataSizeExceeded);
  putU16(OdUInt16(code));
  putU16(OdUInt16(size));
  putBytes(bytes, size);
}

void OdDgXDataIterator::appendHandle(int code, OdUInt64 handle)
{
  putU16(OdUInt16(code));
  putLE(m_items, handle, 8);
}

void OdDgXDataIterator::appendInt(int code, OdInt64 value)
{
  putU16(OdUInt16(code));
  putLE(m_items, OdUInt64(value), int(fixedWidth(OdDxfCode::_getType(code))));
}

void OdDgXDataIterator::appendDouble(int code, double value)
{
  putU16(OdUInt16(code));
  putDouble(m_items, value);
}

void OdDgXDataIterator::appendPoint(int code, const OdGePoint3d& point)
{
  putU16(OdUInt16(code));
  putDouble(m_items, point.x);
  putDouble(m_items, point.y);
  putDouble(m_items, point.z);
}

// Takes one item at the read position, moves past it and returns it as a new OdResBuf, or null at
// the end. The position is left at or before the end of the bytes, so the subtractions below
// cannot wrap round; when an item is cut short it jumps to the end, which stops loops that test
// atEnd.
OdResBufPtr OdDgXDataIterator::getResBuf(OdDgDatabase* db)
{
  // Items are only ever written by this class, so they are whole; a short
  // one still ends the walk instead of reading past the bytes.
  if (m_items.size() - m_pos < 2)
  {
    m_pos = m_items.size();
    return OdResBufPtr();
  }
  const int code = getU16(m_items, m_pos);
  const OdDxfCode::Type type = OdDxfCode::_getType(code);
  std::size_t at = m_pos + 2;
  // For the text AB the code is at 0, the count 2 at 2, the value at 4 and the next item at 6. An
  // Integer16 has no count: its value is at 2 and the next item at 4.
  std::size_t width = fixedWidth(type);
  std::size_t valueAt = at;
  if (!width)
  {
    if (m_items.size() - at < 2)
    {
      m_pos = m_items.size();
      return OdResBufPtr();
    }
    width = getU16(m_items, at);
    valueAt = at + 2;
  }
  if (m_items.size() - valueAt < width)
  {
    m_pos = m_items.size();
    return OdResBufPtr();
  }
  const OdUInt8* v = m_items.data() + valueAt;
  OdResBufPtr rb = OdResBuf::newRb(code);
  switch (type)
  {
  case OdDxfCode::Name:
  case OdDxfCode::String:
    rb->setValue(OdString(std::string(reinterpret_cast<const char*>(v), width), CP_UTF_8));
    break;
  case OdDxfCode::LayerName:
    rb->setValue(levelNameOf(db, getU64(v)));
    break;
  case OdDxfCode::Handle:
    rb->setHandle(getU64(v));
    break;
  case OdDxfCode::Bool:
    rb->setValue(v[0] != 0);
    break;
  case OdDxfCode::Integer8:
    // The casts through the signed type restore the sign: a stored FF gives -1, not 255.
    rb->setValue(OdInt64(OdInt8(v[0])));
    break;
  case OdDxfCode::Integer16:
    rb->setValue(OdInt64(OdInt16(v[0] | (v[1] << 8))));
    break;
  case OdDxfCode::Integer32:
    rb->setValue(OdInt64(OdInt32(OdUInt32(getLE(v, 4)))));
    break;
  case OdDxfCode::Double:
  case OdDxfCode::Angle:
    rb->setValue(toDouble(getU64(v)));
    break;
  case OdDxfCode::Point:
    rb->setValue(OdGePoint3d(toDouble(getU64(v)), toDouble(getU64(v + 8)), toDouble(getU64(v + 16))));
    break;
  case OdDxfCode::BinaryChunk:
    rb->setValue(std::vector<OdUInt8>(v, v + width));
    break;
  case OdDxfCode::Unknown:
    break;
  }
  m_pos = valueAt + width;
  return rb;
}

// Appends one chain item in packed form. A null item or an unknown type writes nothing and gives
// false, so the items stay whole.
bool OdDgXDataIterator::setFromResBuf(const OdResBuf* rb, OdDgDatabase* db)
{
  if (!rb)
    return false;
  const int code = rb->restype();
  switch (OdDxfCode::_getType(code))
  {
  case OdDxfCode::Name:
  case OdDxfCode::String:
    appendText(code, rb->getString());
    return true;
  case OdDxfCode::LayerName:
    // The item holds the level's handle, not its name; a name without a level is stored with the
    // null id's handle.
    appendHandle(code, levelNamed(db, rb->getString()).getHandle());
    return true;
  case OdDxfCode::Handle:
    appendHandle(code, rb->getHandle());
    return true;
  case OdDxfCode::Bool:
    appendInt(code, rb->getBool() ? 1 : 0);
    return true;
  case OdDxfCode::Integer8:
    appendInt(code, rb->getInt8());
    return true;
  case OdDxfCode::Integer16:
    appendInt(code, rb->getInt16());
    return true;
  case OdDxfCode::Integer32:
    appendInt(code, rb->getInt32());
    return true;
  case OdDxfCode::Double:
  case OdDxfCode::Angle:
    appendDouble(code, rb->getDouble());
    return true;
  case OdDxfCode::Point:
    appendPoint(code, rb->getPoint3d());
    return true;
  case OdDxfCode::BinaryChunk:
    appendBinary(code, rb->getBinaryChunk().data(), rb->getBinaryChunk().size());
    return true;
  case OdDxfCode::Unknown:
    break;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Records

bool OdDgXDataBuffer::readItem(OdByteReader& filer, OdDgXDataIterator& items, OdDgDatabase* db, OdUInt16 code,
                               OdUInt16 n)
{
  // Reads one record value of n bytes into the items. On false nothing has been appended and the
  // reader has not moved, and readRecords then stops.
  const OdDxfCode::Type type = OdDxfCode::_getType(code);
  if (!known(type) || type == OdDxfCode::Name || !filer.canRead(n))
    return false;
  const OdUInt8* v = filer.current();
  // Every record takes exactly its n bytes, so the next one is found
  // whatever a value's own width; a fixed-width value needs that many.
  const bool counted = type == OdDxfCode::String || type == OdDxfCode::LayerName ||
                       type == OdDxfCode::BinaryChunk || type == OdDxfCode::Handle;
  // A Bool has 4 bytes in a record but 1 in the buffer. A record may be longer than its value
  // needs: an Integer16 with n = 4 takes the first 2 bytes, and skip(n) passes all 4.
  const std::size_t width = type == OdDxfCode::Bool ? 4 : fixedWidth(type);
  if (!counted && n < width)
    return false;
  switch (type)
  {
  case OdDxfCode::String:
  {
    // A text whose buffer form outgrows an item's count ends the
    // application like any value that does not fit.
    const OdString value = wide(v, n);
    // UTF-8 can need more bytes than the code page: 40000 one-byte letters that take two bytes
    // each in UTF-8 make 80000, over the limit of 65535.
    if (value.toUtf8().size() > 0xFFFF)
      return false;
    items.appendText(code, value);
    break;
  }
  case OdDxfCode::LayerName:
    items.appendHandle(code, levelNamed(db, wide(v, n)).getHandle());
    break;
  case OdDxfCode::BinaryChunk:
    items.appendBinary(code, v, n);
    break;
  case OdDxfCode::Handle:
    // One encoding both ways: the 8-byte integer this writer stores; a
    // value of any other size names no handle.
    items.appendHandle(code, n == 8 ? getU64(v) : 0);
    break;
  case OdDxfCode::Bool:
    items.appendInt(code, (v[0] | v[1] | v[2] | v[3]) != 0 ? 1 : 0);
    break;
  case OdDxfCode::Integer8:
    items.appendInt(code, OdInt8(v[0]));
    break;
  case OdDxfCode::Integer16:
    items.appendInt(code, OdInt16(v[0] | (v[1] << 8)));
    break;
  case OdDxfCode::Integer32:
    items.appendInt(code, OdInt32(OdUInt32(v[0] | (v[1] << 8) | (v[2] << 16) | (OdUInt32(v[3]) << 24))));
    break;
  case OdDxfCode::Double:
  case OdDxfCode::Angle:
    items.appendDouble(code, toDouble(getU64(v)));
    break;
  case OdDxfCode::Point:
    items.appendPoint(code, OdGePoint3d(toDouble(getU64(v)), toDouble(getU64(v + 8)), toDouble(getU64(v + 16))));
    break;
  default:
    return false;
  }
  filer.skip(n);
  return true;
}

OdUInt64 OdDgXDataBuffer::resolveApplication(OdDgDatabase* db, OdUInt64 handle)
{
  // Without a database there is nothing to resolve the handle in.
  if (!db || !db->getElementId(handle).isNull())
    return handle;
  // A handle the file does not hold (XData carried over from a drawing
  // names the drawing's records) gets a record of its own, named after it,
  // so that the application keeps one name: the same for every element
  // that carries it and for every later read.
  OdSmartPtr<OdDgRegAppTable> table = db->getRegAppTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eRegappIdNotFound);
  OdString name;
  // The handle 0x1F gives the name _APP1F. The name depends on the handle alone, which is what
  // makes later reads find the same record.
  name.format(L"_APP%llX", static_cast<unsigned long long>(handle));
  OdDgElementId id = table->getAt(name);
  if (id.isNull())
  {
    OdRxClass* cls = OdDgRegAppTableRecord::desc();
    if (!cls)
      throw OdError(eNotInitializedYet);
    OdDgTableRecordPtr record = OdDgTableRecord::cast(cls->create().get());
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
    record->setName(name);
    table->add(record.get());
    id = record->elementId();
  }
  if (id.isNull())
    throw OdError(eRegappIdNotFound);
  return id.getHandle();
}

// Reads application groups until the data ends, a record is cut short or a value cannot be taken.
// A group is a 16-byte application record (code 2, count 2, reserved 4, handle 8) followed by item
// records of 8 + n bytes; an Integer16 item thus takes 10. What was read of a group's items before
// it broke off is kept.
void OdDgXDataBuffer::readRecords(OdByteReader& filer, OdDgDatabase* db)
{
  if (!filer.canRead(2))
    return;
  OdUInt16 code = filer.readU16();
  while (!filer.atEnd() && code == kAppCode)
  {
    // The application record: count (not used), reserved, 8 handle bytes
    // most significant first.
    if (!filer.canRead(14))
      return;
    filer.readU16();
    filer.readU32();
    OdUInt64 handle = 0;
    for (int i = 0; i < 8; ++i)
      handle = (handle << 8) | filer.readU8();
    Block block;
    block.appHandle = handle;
    OdDgXDataIterator items(block.items);
    bool nextApp = false;
    while (!filer.atEnd())
    {
      if (!filer.canRead(2))
        break;
      code = filer.readU16();
      if (code == kAppCode)
      {
        // The next group's code has been read already; it stays in code, where the outer loop
        // tests it.
        nextApp = true;
        break;
      }
      if (!filer.canRead(2))
        break;
      const OdUInt16 n = filer.readU16();
      if (code == 0 && n == 0)
        break;
      if (!filer.canRead(4))
        break;
      filer.readU32();
      if (!readItem(filer, items, db, code, n))
        break;
    }
    block.appHandle = resolveApplication(db, handle);
    if (!block.items.empty())
      m_blocks.push_back(std::move(block));
    if (!nextApp)
      return;
  }
}

// Puts the item's value in record form into value, without its code and count. True with an empty
// value is possible and makes a record of length 0; false means that the type has no record form
// here.
bool OdDgXDataBuffer::writeItem(std::vector<OdUInt8>& value, const OdResBuf& item)
{
  value.clear();
  switch (OdDxfCode::_getType(item.restype()))
  {
  case OdDxfCode::String:
  case OdDxfCode::LayerName:
  {
    // A layer name that names no level is written as nothing at all.
    if (item.restype() == 1003 && item.getString().isEmpty())
      break;
    const std::string text = narrow(item.getString());
    value.assign(text.begin(), text.end());
    // The terminator counts towards the length: AB becomes 41 42 00, n = 3, and an empty text
    // still takes one byte.
    value.push_back(0);
    break;
  }
  case OdDxfCode::BinaryChunk:
    value = item.getBinaryChunk();
    break;
  case OdDxfCode::Handle:
    putLE(value, item.getHandle(), 8);
    break;
  case OdDxfCode::Bool:
    putLE(value, item.getBool() ? 1 : 0, 4);
    break;
  case OdDxfCode::Integer8:
    putLE(value, OdUInt8(item.getInt8()), 1);
    break;
  case OdDxfCode::Integer16:
    putLE(value, OdUInt16(item.getInt16()), 2);
    break;
  case OdDxfCode::Integer32:
    putLE(value, OdUInt32(item.getInt32()), 4);
    break;
  case OdDxfCode::Double:
  case OdDxfCode::Angle:
    putDouble(value, item.getDouble());
    break;
  case OdDxfCode::Point:
    putDouble(value, item.getPoint3d().x);
    putDouble(value, item.getPoint3d().y);
    putDouble(value, item.getPoint3d().z);
    break;
  default:
    return false;
  }
  return true;
}

void OdDgXDataBuffer::writeRecords(std::vector<OdUInt8>& out, OdDgDatabase* db) const
{
  for (const Block& block : m_blocks)
  {
    // The application record: code 1001 as E9 03, the count 8 of the handle's bytes, a zero word,
    // then the handle highest byte first, unlike the item values. Handle 0x1F ends in 00 1F.
    putLE(out, kAppCode, 2);
    putLE(out, 8, 2);
    putLE(out, 0, 4);
    for (int i = 7; i >= 0; --i)
      out.push_back(OdUInt8(block.appHandle >> (8 * i)));
    // The iterator needs a vector it may write to, and this method is const, hence the copy.
    std::vector<OdUInt8> items = block.items;
    OdDgXDataIterator it(items);
    std::vector<OdUInt8> value;
    while (!it.atEnd())
    {
      // The level of a layer-name item is written by its name.
      OdResBufPtr item = it.getResBuf(db);
      // A type none of the stored kinds ends the application's items.
      if (item.isNull() || !writeItem(value, *item))
        break;
      putLE(out, OdUInt16(item->restype()), 2);
      putLE(out, OdUInt16(value.size()), 2);
      putLE(out, 0, 4);
      out.insert(out.end(), value.begin(), value.end());
    }
  }
}

// ---------------------------------------------------------------------------
// Chains

OdString OdDgXDataBuffer::blockName(const Block& block, OdDgDatabase* db)
{
  if (!db || !block.appHandle)
    return OdString();
  const OdDgElementId id = db->getElementId(block.appHandle);
  if (id.isNull())
    return OdString();
  OdDgElementPtr element = id.openObject();
  const OdDgTableRecord* record = dynamic_cast<const OdDgTableRecord*>(element.get());
  if (!record || !element->isKindOf(OdDgRegAppTableRecord::desc()))
    return OdString();
  return record->getName();
}

// Compares without regard to case and returns the first match, or m_blocks.size() when there is
// none. Blocks with no resolvable name match an empty search.
std::size_t OdDgXDataBuffer::find(OdDgDatabase* db, const OdString& name) const
{
  for (std::size_t i = 0; i < m_blocks.size(); ++i)
    if (blockName(m_blocks[i], db).iCompare(name) == 0)
      return i;
  return m_blocks.size();
}

OdResBufPtr OdDgXDataBuffer::chainOf(const Block& block, OdDgDatabase* db) const
{
  OdResBufPtr head = OdResBuf::newRb(kAppCode, blockName(block, db));
  OdResBuf* tail = head.get();
  std::vector<OdUInt8> items = block.items;
  OdDgXDataIterator it(items);
  while (!it.atEnd())
  {
    OdResBufPtr rb = it.getResBuf(db);
    if (rb.isNull())
      break;
    tail = tail->setNext(rb.get());
  }
  return head;
}

// An empty name joins the chains of all blocks into one, where a new 1001 item starts the next
// application's group. With no blocks, or no match for a given name, the result is null.
OdResBufPtr OdDgXDataBuffer::getXData(OdDgDatabase* db, const OdString& appName) const
{
  if (appName.isEmpty())
  {
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    for (const Block& block : m_blocks)
    {
      OdResBufPtr chain = chainOf(block, db);
      if (tail)
        tail->setNext(chain.get());
      else
        head = chain;
      tail = chain->last();
    }
    return head;
  }
  const std::size_t i = find(db, appName);
  return i < m_blocks.size() ? chainOf(m_blocks[i], db) : OdResBufPtr();
}

// Size 0 erases the block and returns the new block count, which is no valid index; later blocks
// move down, so indices found before are stale.
std::size_t OdDgXDataBuffer::resizeBlock(std::size_t index, std::size_t size)
{
  if (index >= m_blocks.size())
    throw OdError(eInvalidIndex);
  if (!size)
  {
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(index));
    return m_blocks.size();
  }
  m_blocks[index].items.resize(size);
  return index;
}

// A group replaces the whole block of its application, and a group that yields no items deletes
// it. The chain 1001 A, 1070 5, 1001 B leaves A with one 4-byte item and removes the block of B.
void OdDgXDataBuffer::setXData(OdDgDatabase* db, const OdResBuf* chain)
{
  if (!chain)
    return;
  if (chain->restype() != kAppCode)
    throw OdError(eInvalidResBuf);
  // Worked on a copy, so that a failure leaves the buffer as it was.
  OdDgXDataBuffer work = *this;
  const OdResBuf* rb = chain;
  while (rb)
  {
    const OdString name = rb->getString();
    const std::size_t at = work.find(db, name);
    std::vector<OdUInt8> items;
    OdDgXDataIterator it(items);
    for (rb = rb->next(); rb && rb->restype() != kAppCode; rb = rb->next())
    {
      it.setFromResBuf(rb, db);
      // The limit is for one application's packed bytes, codes and counts included, and is tested
      // after each item.
      if (items.size() > kMaxItemBytes)
        throw OdError(eXdataSizeExceeded);
    }
    if (items.empty())
    {
      // An application that has no block is left alone.
      if (at < work.m_blocks.size())
        work.resizeBlock(at, 0);
      continue;
    }
    OdDgElementPtr table;
    if (db)
      table = db->getRegAppTable(kDgOpenForRead);
    const OdDgElementId app = table.isNull() ? OdDgElementId() : odDgTableGetAt(table.get(), name);
    // Names match without regard to case, the table's look-up with it: a
    // group named like a stored application in other letters keeps that
    // application.
    if (app.isNull() && at >= work.m_blocks.size())
      throw OdError(eRegappIdNotFound);
    if (at >= work.m_blocks.size())
    {
      work.m_blocks.push_back(Block());
      work.m_blocks.back().appHandle = app.getHandle();
    }
    else if (!app.isNull())
    {
      work.m_blocks[at].appHandle = app.getHandle();
    }
    // A new application was appended at the index the search answered.
    const std::size_t index = work.resizeBlock(at, items.size());
    std::copy(items.begin(), items.end(), work.m_blocks[index].items.begin());
  }
  *this = std::move(work);
}

// ---------------------------------------------------------------------------
// The linkage

OdDgXDataBuffer odDgReadXDataBuffer(const OdDgElement* element)
{
  OdDgXDataBuffer buffer;
  if (!element)
    return buffer;
  const auto linkages = element->linkages().linkages(OdDgElementXDataPE::kMarkerLinkageId);
  if (linkages.empty())
    return buffer;
  const OdDgLinkageBytes& whole = *linkages.front();
  // The linkage header takes the first 4 bytes; the payload follows.
  if (whole.size() < 8)
    return buffer;
  const OdUInt8* payload = whole.data() + 4;
  const std::size_t size = whole.size() - 4;
  const OdUInt32 n = OdUInt32(payload[0] | (payload[1] << 8) | (payload[2] << 16) | (OdUInt32(payload[3]) << 24));
  // With size 20, 16 bytes follow the length word: n up to 16 is read as given, 17 to 19 reads
  // those 16, and 20 or more gives an empty buffer.
  if (n == 0 || n >= size)
    return buffer;
  // A length word beyond what the linkage holds reads only what is there.
  OdByteReader records(payload + 4, std::min<std::size_t>(n, size - 4));
  // Reading can change the database: resolveApplication may add an application record for a handle
  // it does not know.
  buffer.readRecords(records, element->database());
  return buffer;
}

std::vector<OdUInt8> odDgWriteXDataPayload(const OdDgXDataBuffer& buffer, OdDgDatabase* db)
{
  // Four bytes are held free for the length, which is known only after the records are written and
  // does not count itself. One application with one Integer16 item makes 16 + 10 = 26, stored as
  // 1A 00 00 00. An empty buffer gives four zero bytes, which read back as no data.
  std::vector<OdUInt8> out(4, 0);
  buffer.writeRecords(out, db);
  const OdUInt32 n = OdUInt32(out.size() - 4);
  for (int i = 0; i < 4; ++i)
    out[std::size_t(i)] = OdUInt8(n >> (8 * i));
  return out;
}
