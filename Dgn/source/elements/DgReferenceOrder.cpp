/*
 * Keeps a list of 64-bit handles in the element's own record: a reader parses the whole list out
 * of the record bytes, and edits of the list change that copy and write it back through one store
 * function. Beside the record runs a memory-only list of file numbers, matched to the handles by
 * index. It may be shorter than the list of handles, and a number it lacks counts as 0. Inserting,
 * appending and removing touch the file numbers only after the store call, so a refused insert or
 * append leaves both lists as they were.
 */
#include "elements/DgRecordOnlyElements.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "elements/DgRecordFields.h"
#include "storage/DgIdMapping.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
// The fields: a 32-bit word the order keeps as it is, the entry count and
// the entries.
constexpr std::size_t kFixedSize = 8;
// Beyond this many entries the record's word counts overflow.
constexpr std::size_t kMaxEntries = (0xFFFF * 2 - OdDgRecord::kHeaderSize - kFixedSize) / 8;
} // namespace

OdDgReferenceOrder::OdDgReferenceOrder()
{
  // The record has to be set up before store, which reads the leading word from it and rebuilds
  // its fields. The flags are assigned last and so replace whatever the rebuild left in them.
  initNewRecord(66, 33, false);
  store(std::vector<OdUInt64>());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

std::vector<OdUInt64> OdDgReferenceOrder::values() const
{
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  if (end < OdDgRecord::kHeaderSize + kFixedSize)
    return std::vector<OdUInt64>();
  OdByteReader r(recordBytes().data() + OdDgRecord::kHeaderSize, end - OdDgRecord::kHeaderSize);
  r.readU32();
  const OdUInt32 count = r.readU32();
  // Dividing the bytes left, instead of multiplying the count, cannot overflow. With 20 bytes
  // left, 20 / 8 gives 2, so a count of 3 yields an empty list, not a partial one.
  if (count > r.remaining() / 8)
    return std::vector<OdUInt64>();
  std::vector<OdUInt64> out(count);
  for (OdUInt64& v : out)
    v = r.readU64();
  return out;
}

OdResult OdDgReferenceOrder::store(const std::vector<OdUInt64>& entries)
{
  if (entries.size() > kMaxEntries)
    return eInvalidInput;
  std::vector<OdUInt8> fields(kFixedSize + 8 * entries.size(), 0);
  OdByteWriter w(fields.data(), fields.size());
  // The leading word of a record read from a file stays.
  OdUInt32 word = 0;
  // Has to run before the fields are rebuilt below; where the record is too short for the word, it
  // stays 0.
  OdDgRecordFields::readU32(*this, OdDgRecord::kHeaderSize, word);
  w.u32At(0, word);
  w.u32At(4, static_cast<OdUInt32>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    w.u64At(kFixedSize + 8 * i, entries[i]);
  return rebuildOwnFields(OdDgRecord::kHeaderSize, fields);
}

OdResult OdDgReferenceOrder::addEntry(OdUInt8 fileNumber, OdUInt64 value)
{
  assertWriteEnabled();
  std::vector<OdUInt64> entries = values();
  entries.push_back(value);
  const OdResult r = store(entries);
  if (r != eOk)
    return r;
  // Entries that came from the record may have no number yet, so the list is first brought to the
  // old entry count with zeros. Three entries read from a record, then number 7 added, give 0, 0,
  // 0, 7.
  m_fileNumbers.resize(entries.size() - 1, 0);
  m_fileNumbers.push_back(fileNumber);
  return eOk;
}

OdUInt32 OdDgReferenceOrder::getCount() const { return static_cast<OdUInt32>(values().size()); }

OdUInt64 OdDgReferenceOrder::getAt(OdUInt32 index) const
{
  const std::vector<OdUInt64> entries = values();
  if (index >= entries.size())
    throw OdError(eInvalidIndex);
  return entries[index];
}

OdUInt8 OdDgReferenceOrder::getFileNumberAt(OdUInt32 index) const
{
  if (index >= getCount())
    throw OdError(eInvalidIndex);
  return index < m_fileNumbers.size() ? m_fileNumbers[index] : 0;
}

void OdDgReferenceOrder::setAt(OdUInt32 index, OdUInt64 value)
{
  std::vector<OdUInt64> entries = values();
  if (index >= entries.size())
    throw OdError(eInvalidIndex);
  assertWriteEnabled();
  entries[index] = value;
  // The entry count stays, so the record keeps its size.
  store(entries);
}

OdUInt32 OdDgReferenceOrder::getOrderWord() const
{
  OdUInt32 word = 0;
  OdDgRecordFields::readU32(*this, OdDgRecord::kHeaderSize, word);
  return word;
}

void OdDgReferenceOrder::setOrderWord(OdUInt32 value)
{
  assertWriteEnabled();
  if (!OdDgRecordFields::patchU32(*this, OdDgRecord::kHeaderSize, value))
  {
    // A record too short for its fields gets them whole.
    const std::vector<OdUInt64> entries = values();
    // For such a record values() is empty, so store writes the word and a count of 0, and the
    // second patch finds its place.
    if (store(entries) != eOk || !OdDgRecordFields::patchU32(*this, OdDgRecord::kHeaderSize, value))
      throw OdError(eInvalidInput);
  }
  setModified(true);
}

OdUInt64 OdDgReferenceOrder::getHandleAt(OdUInt32 index) const
{
  const std::vector<OdUInt64> entries = values();
  return index < entries.size() ? entries[index] : 0;
}

void OdDgReferenceOrder::setHandleAt(OdUInt32 index, OdUInt64 handle)
{
  assertWriteEnabled();
  std::vector<OdUInt64> entries = values();
  if (index >= entries.size())
    return;
  entries[index] = handle;
  store(entries);
}

OdResult OdDgReferenceOrder::insertHandle(OdUInt64 handle, OdUInt32 index)
{
  assertWriteEnabled();
  std::vector<OdUInt64> entries = values();
  const std::size_t at = index < entries.size() ? index : entries.size();
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), handle);
  const OdResult r = store(entries);
  if (r != eOk)
    return r;
  // The file numbers stay with their entries; an inserted one has none.
  m_fileNumbers.resize(std::max(m_fileNumbers.size(), at), 0);
  // The padding above makes the insert position valid: with the one number 5 and an insert at
  // index 2, the list grows to 5, 0 and then becomes 5, 0, 0.
  m_fileNumbers.insert(m_fileNumbers.begin() + static_cast<std::ptrdiff_t>(at), 0);
  return eOk;
}

void OdDgReferenceOrder::removeHandleAt(OdUInt32 index)
{
  assertWriteEnabled();
  std::vector<OdUInt64> entries = values();
  if (index >= entries.size())
    return;
  entries.erase(entries.begin() + index);
  store(entries);
  if (index < m_fileNumbers.size())
    m_fileNumbers.erase(m_fileNumbers.begin() + index);
}

void OdDgReferenceOrder::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return;
  std::vector<OdUInt64> entries = values();
  bool changed = false;
  for (OdUInt64& h : entries)
  {
    // A zero entry is a separator and not a handle, so it skips the mapping and stays 0.
    const OdUInt64 mapped = h ? origin->remapElementHandle(h, &mapping, false) : 0;
    changed = changed || mapped != h;
    h = mapped;
  }
  if (changed)
    store(entries);
}
