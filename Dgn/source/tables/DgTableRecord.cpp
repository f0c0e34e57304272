#include "tables/DgTableRecord.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "record/DgRecordView.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
void putU32(OdDgByteArray& r, std::size_t at, OdUInt32 v)
{
  OdByteWriter(r.data(), r.size()).u32At(at, v);
}
} // namespace

OdDgByteArray odDgElementOwnData(const OdDgElement& element)
{
  OdDgByteArray r;
  element.writeRecord(r);
  if (r.size() < OdDgRecord::kHeaderSize)
    return OdDgByteArray();
  const std::size_t end = OdDgRecordView(r).fieldsEnd();
  if (end <= OdDgRecord::kHeaderSize)
    return OdDgByteArray();
  return OdDgByteArray(r.begin() + OdDgRecord::kHeaderSize, r.begin() + static_cast<std::ptrdiff_t>(end));
}

OdDgByteArray odDgRecordWithOwnData(const OdDgElement& element, const OdDgByteArray& data)
{
  // The record as it stands (pending linkage changes included), so the
  // linkages survive the new fields.
  OdDgByteArray r;
  element.writeRecord(r);
  if (r.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  const std::size_t attributes = std::max<std::size_t>(OdDgRecord::kHeaderSize, OdDgRecordView(r).fieldsEnd());
  OdDgByteArray out(r.begin(), r.begin() + OdDgRecord::kHeaderSize);
  out.insert(out.end(), data.begin(), data.end());
  // Records count in 16-bit words.
  if (out.size() & 1)
    out.push_back(0);
  const std::size_t newAttributes = out.size();
  out.insert(out.end(), r.begin() + static_cast<std::ptrdiff_t>(attributes), r.end());
  if (out.size() & 1)
    out.push_back(0);
  putU32(out, 12, static_cast<OdUInt32>((newAttributes - 4) / 2));
  putU32(out, 8, static_cast<OdUInt32>((out.size() - 4) / 2));
  return out;
}

// ---------------------------------------------------------------------------
// Table record base

OdString OdDgTableRecord::getName() const
{
  return getStringLinkageText(1);
}

void OdDgTableRecord::setName(const OdString& name)
{
  assertWriteEnabled();
  subSetName(name);
}

void OdDgTableRecord::subSetName(const OdString& name)
{
  setStringLinkageText(1, name);
}

OdDgByteArray OdDgTableRecord::ownData() const
{
  return odDgElementOwnData(*this);
}

bool OdDgTable::hasFixedFirstRecord() const
{
  return isKindOf(OdDgDimStyleTable::desc());
}

namespace
{
// Where a repositioned record goes besides an index of its own.
constexpr int kToFront = -1;
constexpr int kToEnd = -2;
} // namespace

OdResult OdDgTable::moveToFront(const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  return reposition(kToFront, id, refuseErased);
}

OdResult OdDgTable::moveToEnd(const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  return reposition(kToEnd, id, refuseErased);
}

OdResult OdDgTable::moveTo(int index, const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  if (index < 0)
    return eInvalidIndex;
  return reposition(index, id, refuseErased);
}

OdResult OdDgTable::reposition(int index, const OdDgElementId& id, bool refuseErased)
{
  if (id.isNull())
    return eNullObjectId;
  // An erased record cannot be opened; its owner is then the one its stub
  // was filed under.
  const bool erased = id.isErased();
  OdDgElementId owner;
  if (erased)
  {
    if (OdDgElement* loaded = dynamic_cast<OdDgElement*>(id.stub()->object.get()))
      owner = loaded->ownerId();
    else if (id.stub()->owner)
      owner = OdDgElementId(id.stub()->owner);
  }
  else
  {
    OdDgDatabase* db = id.database();
    const OdDgElementPtr record = db ? db->openForWrite(id) : id.openObject();
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
    owner = record->ownerId();
  }
  if (owner.isNull() || owner != elementId())
    return eInvalidOwnerObject;
  if (erased && refuseErased)
    return eWasErased;
  const bool fixed = hasFixedFirstRecord();
  if (fixed)
  {
    if (indexOfChild(id, false) == 0)
      return eInvalidObjectId;
    if (index == 0)
      return eInvalidIndex;
  }
  if (index >= 0)
  {
    const int at = indexOfChild(id, refuseErased);
    if (at < 0)
      return eInvalidInput;
    if (at == index)
      return eOk;
  }
  removeChildId(id);
  if (index == kToFront)
    index = fixed ? 1 : 0;
  // Past the counted records means the end.
  insertChildAt(index == kToEnd ? static_cast<int>(childIds().size()) : index, id, refuseErased);
  return eOk;
}

void OdDgTableRecord::replaceOwnData(const OdDgByteArray& data)
{
  rereadRecord(odDgRecordWithOwnData(*this, data));
}

void OdDgTableRecord::rereadRecord(const OdDgByteArray& record)
{
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), getElementSubType());
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}
