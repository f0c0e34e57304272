/*
 * Reads and writes the item reference and two 16-bit words that dictionary tables and their
 * records keep as raw little-endian bytes. References are stored as 64-bit handles and turned into
 * ids through the element's database on each read, so without a database they read as null.
 * Setters first patch the record in place and rebuild its data only when it is too short. When
 * elements are copied, the record's handle is mapped through the origin database and then looked
 * up in the record's own.
 */
#include "tables/DgTableRecord.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "elements/DgRecordFields.h"
#include "record/DgRecordView.h"
#include "storage/DgIdMapping.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
// The table's fields after its component count.
constexpr std::size_t kWord1At = 0;
// Offsets count from `fieldsAt()`: two 16-bit words, then the 8-byte item handle at 4, 12 bytes in
// all.
constexpr std::size_t kWord2At = 2;
constexpr std::size_t kItemAt = 4;

OdDgElementId idOfHandle(const OdDgElement& element, OdUInt64 handle)
{
  OdDgDatabase* db = element.database();
  if (!db || handle == 0)
    return OdDgElementId();
  return db->getElementId(handle);
}

// Keeps the modified mark as it was.
struct ModifiedKept
{
  // The destructor restores the mark, so it is also put back when a write throws.
  OdDgElement& e;
  bool was;
  explicit ModifiedKept(OdDgElement& element) : e(element), was(element.isModified()) {}
  ~ModifiedKept() { e.setModified(was); }
};
} // namespace

OdUInt64 odDgDictionaryHandleOf(OdDgElement& element, const OdDgElementId& id)
{
  if (id.isNull())
    return 0;
  // An element without a database adopts that of the id, since the stored handle could not be
  // turned back into an id otherwise.
  if (!element.database())
  {
    // Tested before `setDatabase`, so a refused element is left unchanged.
    if (element.elementId().database() && element.elementId().getHandle())
      throw OdError(eAlreadyInDb);
    element.setDatabase(id.database());
  }
  return id.getHandle();
}

// ---------------------------------------------------------------------------

std::size_t OdDgDictionaryTable::fieldsAt() const { return displayHeader().size() + (isComplex() ? 4 : 0); }

// `value` is 0 when the field does not fit, which lets the getters ignore the result and report 0
// for short records. The test `at > end` must come first, as the unsigned subtraction after it
// would wrap. Bytes are taken from the highest down: 34 12 gives 0x12, then 0x1234.
bool OdDgDictionaryTable::readField(std::size_t offset, std::size_t size, OdUInt64& value) const
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = fieldsAt() + offset;
  const std::size_t end = std::min(OdDgRecordFields::fieldsEnd(*this), r.size());
  value = 0;
  if (at > end || end - at < size)
    return false;
  for (std::size_t i = size; i-- > 0;)
    value = (value << 8) | r[at + i];
  return true;
}

// `size` may be at most 8, the length of the local buffer.
void OdDgDictionaryTable::writeField(std::size_t offset, std::size_t size, OdUInt64 value)
{
  OdUInt8 bytes[8];
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<OdUInt8>(value >> (8 * i));
  const std::size_t at = fieldsAt() + offset;
  if (patchRecord(at, bytes, size))
    return;
  // A record too short for the field: its fields rebuilt to hold all three
  // (the component count kept in front).
  const OdDgByteArray& r = recordBytes();
  const std::size_t head = displayHeader().size();
  const std::size_t end = std::min(OdDgRecordFields::fieldsEnd(*this), r.size());
  std::vector<OdUInt8> fields(r.begin() + static_cast<std::ptrdiff_t>(std::min(head, end)),
                              r.begin() + static_cast<std::ptrdiff_t>(end));
  // Grows the fields to at least 12 bytes, or 16 with a component count in front, padding with
  // zeros; longer fields keep their tail.
  fields.resize(std::max(fields.size(), fieldsAt() - head + kItemAt + 8), 0);
  std::copy_n(bytes, size, fields.begin() + static_cast<std::ptrdiff_t>(at - head));
  if (rebuildOwnFields(head, fields) != eOk)
    throw OdError(eInvalidInput);
}

OdUInt64 OdDgDictionaryTable::getItemHandle() const
{
  OdUInt64 v = 0;
  readField(kItemAt, 8, v);
  return v;
}

OdDgElementId OdDgDictionaryTable::getItemId() const { return idOfHandle(*this, getItemHandle()); }

void OdDgDictionaryTable::setItemId(const OdDgElementId& id)
{
  // Write access is checked before the handle is computed, because that step may already set the
  // element's database.
  assertWriteEnabled();
  writeField(kItemAt, 8, odDgDictionaryHandleOf(*this, id));
}

void OdDgDictionaryTable::setItemHandle(OdUInt64 handle)
{
  assertWriteEnabled();
  writeField(kItemAt, 8, handle);
}

OdUInt16 OdDgDictionaryTable::getWord1() const
{
  OdUInt64 v = 0;
  readField(kWord1At, 2, v);
  return static_cast<OdUInt16>(v);
}

OdUInt16 OdDgDictionaryTable::getWord2() const
{
  OdUInt64 v = 0;
  readField(kWord2At, 2, v);
  return static_cast<OdUInt16>(v);
}

void OdDgDictionaryTable::setWord1(OdUInt16 value)
{
  assertWriteEnabled();
  writeField(kWord1At, 2, value);
}

void OdDgDictionaryTable::setWord2(OdUInt16 value)
{
  assertWriteEnabled();
  writeField(kWord2At, 2, value);
}

// ---------------------------------------------------------------------------

OdUInt64 OdDgDictionaryTableRecord::getItemHandle() const
{
  const OdDgByteArray data = ownData();
  return data.size() >= 8 ? OdByteReader(data.data(), data.size()).u64At(0) : 0;
}

OdDgElementId OdDgDictionaryTableRecord::getItemId() const { return idOfHandle(*this, getItemHandle()); }

void OdDgDictionaryTableRecord::setItemId(const OdDgElementId& id)
{
  // Computed first, so that an exception here leaves the record bytes untouched.
  const OdUInt64 handle = odDgDictionaryHandleOf(*this, id);
  ModifiedKept kept(*this);
  OdUInt8 bytes[8];
  OdByteWriter(bytes, 8).u64At(0, handle);
  if (patchRecord(OdDgRecord::kHeaderSize, bytes, 8))
    return;
  // The data is extended with zeros to 8 bytes if shorter; whatever follows the handle is kept.
  OdDgByteArray data = ownData();
  data.resize(std::max<std::size_t>(data.size(), 8), 0);
  std::copy_n(bytes, 8, data.begin());
  replaceOwnData(data);
}

void OdDgDictionaryTableRecord::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  const OdDgElementId id = getItemId();
  if (!id.isNull())
    report(id);
}

void OdDgDictionaryTableRecord::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  const OdUInt64 handle = getItemHandle();
  if (!origin || handle == 0)
    return;
  // An unchanged handle is not written again. A handle mapped to 0, or a record without a
  // database, ends up with a null id, which stores handle 0.
  const OdUInt64 mapped = origin->remapElementHandle(handle, &mapping, false);
  if (mapped == handle)
    return;
  OdDgDatabase* db = database();
  setItemId(db && mapped ? db->getElementId(mapped) : OdDgElementId());
}
