/*
 * Applies a dimension style table's rules on top of its plain child list, and hooks them into the
 * generic element layer so that callers holding only a table element reach them. Each hook builds
 * a short-lived CDGDimStyleTable around the table, which keeps no state but the table pointer, so
 * lookups scan the child ids afresh. An add settles name conflicts and the linked style first,
 * then either revives an erased namesake or picks an entry id and goes on to addRecord. The record
 * with an empty name ties this together: unnamed styles merge into it, and its description text
 * names the active style.
 */
#include "dimensions/DgDimStyleTable.h"

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "elements/DgElementHooks.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// The linked style entry id: the body's second word.
OdUInt32 linkedStyleEntryId(const OdDgDimStyleTableRecord& record)
{
  const OdDgByteArray body = record.getStyleData();
  return OdByteReader(body.data(), body.size()).u32At(4);
}
void addThroughTheTable(OdDgTable& table, OdDgElement* record) { CDGDimStyleTable(&table).add(record); }

OdDgElementId addWithCheck(OdDgTable& table, OdDgElement* record, bool checkLinkedStyle)
{
  return CDGDimStyleTable(&table).add(record, checkLinkedStyle);
}
OdDgElementPtr defaultRecord(const OdDgTable& table, bool forWrite)
{
  // The wrapper takes a non-const table, hence the cast; the lookup itself leaves the table's list
  // of records alone.
  return CDGDimStyleTable(const_cast<OdDgTable*>(&table)).getDefaultRecord(forWrite);
}
OdDgElementPtr activeStyle(const OdDgTable& table, bool forWrite)
{
  return CDGDimStyleTable(const_cast<OdDgTable*>(&table)).getActiveStyle(forWrite);
}
bool setActive(OdDgTable& table, const OdDgElement* record, bool copyValues)
{
  // Null and a wrong class are kept apart: null goes on and yields false, while an element of
  // another class throws.
  const OdDgDimStyleTableRecord* style = record ? OdDgDimStyleTableRecord::cast(record).get() : nullptr;
  if (record && !style)
    throw OdError(eNotThatKindOfClass);
  return CDGDimStyleTable(&table).setActiveStyle(style, copyValues);
}
void createDefault(OdDgTable& table) { CDGDimStyleTable(&table).createDefaultRecord(); }
} // namespace

void odDgRegisterDimStyleTableHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  OdDgElementHooks::TableRules rules;
  rules.tableClass = &OdDgDimStyleTable::desc;
  rules.add = &addThroughTheTable;
  // This appends while the assignments below overwrite, so a second call would leave two entries
  // for the same table class.
  hooks.tableRules.push_back(rules);
  hooks.addDimStyle = &addWithCheck;
  hooks.dimStyleDefaultRecord = &defaultRecord;
  hooks.dimStyleActiveStyle = &activeStyle;
  hooks.setActiveDimStyle = &setActive;
  hooks.createDefaultDimStyle = &createDefault;
}

// The table pointer is held without ownership, so the table must outlive this object.
CDGDimStyleTable::CDGDimStyleTable(OdDgElement* table) : m_table(table)
{
  if (!table)
    throw OdError(eNullObjectPointer);
  if (!table->isKindOf(OdDgDimStyleTable::desc()))
    throw OdError(eNotThatKindOfClass);
}

OdDgDimStyleTableRecordPtr CDGDimStyleTable::open(const OdDgElementId& id, bool forWrite) const
{
  if (id.isNull() || id.isErased())
    return OdDgDimStyleTableRecordPtr();
  OdDgElementPtr e;
  OdDgDatabase* db = m_table->database();
  if (forWrite && db)
    e = db->openForWrite(id);
  else
    e = id.openObject();
  return OdDgDimStyleTableRecord::cast(e.get());
}

OdDgElementId CDGDimStyleTable::getAt(const OdString& name, bool includeErased) const
{
  for (const OdDgElementId& id : m_table->childIds())
  {
    if (id.isNull() || (id.isErased() && !includeErased))
      continue;
    // An erased record is read straight from its stub, since open() turns erased ids away.
    OdDgElementPtr e = id.isErased() ? (id.stub() ? OdDgElement::cast(id.stub()->object.get()) : OdDgElementPtr())
                                     : id.openObject();
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::cast(e.get());
    if (!rec.isNull() && rec->getName() == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId CDGDimStyleTable::getAtEntryId(OdUInt32 entryId) const
{
  for (const OdDgElementId& id : m_table->childIds())
  {
    OdDgDimStyleTableRecordPtr rec = open(id, false);
    if (!rec.isNull() && rec->getTableEntryId() == entryId)
      return id;
  }
  return OdDgElementId();
}

OdUInt32 CDGDimStyleTable::getNextFreeEntryId(OdUInt32 start) const
{
  // A start of 0 counts as 1, because add reads a linked id of 0 as no link. With ids 1, 2 and 4
  // in use the result is 3. Each candidate costs a scan of the table.
  for (OdUInt32 entryId = start == 0 ? 1 : start; entryId < 0xFFFFFFFFu; ++entryId)
    if (getAtEntryId(entryId).isNull())
      return entryId;
  throw OdError(eInvalidInput);
}

OdDgDimStyleTableRecordPtr CDGDimStyleTable::getDefaultRecord(bool forWrite) const
{
  for (const OdDgElementId& id : m_table->childIds())
  {
    // Records are opened for reading while searching; just the match is opened again for writing.
    OdDgDimStyleTableRecordPtr rec = open(id, false);
    if (!rec.isNull() && rec->getName().isEmpty())
      return forWrite ? open(id, true) : rec;
  }
  return OdDgDimStyleTableRecordPtr();
}

OdDgDimStyleTableRecordPtr CDGDimStyleTable::getActiveStyle(bool forWrite) const
{
  OdDgDimStyleTableRecordPtr def = getDefaultRecord(false);
  if (def.isNull())
    return def;
  const OdString name = def->getStringLinkageText(CDGDimStyle::kDescriptionKey);
  if (name.isEmpty())
    return OdDgDimStyleTableRecordPtr();
  // A name that matches no live record gives a null id, which open() turns into a null record.
  return open(getAt(name), forWrite);
}

void CDGDimStyleTable::copyValues(const OdDgDimStyleTableRecord& from, OdDgDimStyleTableRecord& to)
{
  // Saved before storeInto, which may replace it, and put back at the end.
  const OdUInt32 entryId = to.getTableEntryId();
  CDGDimStyle values;
  if (values.loadFrom(from) != eOk)
    throw OdError(eInvalidInput);
  if (values.storeInto(to) != eOk)
    throw OdError(eInvalidInput);
  to.setEntryId(entryId);
}

bool CDGDimStyleTable::setActiveStyle(const OdDgDimStyleTableRecord* record, bool copy)
{
  if (!record)
    return false;
  const OdString name = record->getName();
  if (name.isEmpty())
    return false;
  OdDgDimStyleTableRecordPtr def = getDefaultRecord(true);
  if (def.isNull())
    return false;
  if (copy)
  {
    copyValues(*record, *def);
    // getDefaultRecord finds this record by its empty name, so a name left here would lose the
    // default.
    def->setName(OdString());
  }
  // Written after the copy, which brings the source's own description along and would overwrite
  // the active name.
  def->setStringLinkageText(CDGDimStyle::kDescriptionKey, name);
  def->setModified(true);
  return true;
}

OdDgElementId CDGDimStyleTable::createDefaultRecord()
{
  m_table->assertWriteEnabled();
  // Child ids of erased records count here too, so a table holding nothing else is also refused.
  if (!m_table->childIds().empty())
    throw OdError(eInvalidInput, OdString("The dimension style table has records already"));
  OdDgDimStyleTableRecordPtr def = OdDgDimStyleTableRecord::createObject();
  def->setEntryId(1);
  return addRecord(def.get());
}

OdDgElementId CDGDimStyleTable::add(OdDgElement* element, bool checkLinkedStyle)
{
  m_table->assertWriteEnabled();
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgDimStyleTableRecord* record = OdDgDimStyleTableRecord::cast(element).get();
  if (!record)
    throw OdError(eNotThatKindOfClass);
  const OdString name = record->getName();
  if (name.isEmpty())
  {
    OdDgDimStyleTableRecordPtr def = getDefaultRecord(false);
    if (!def.isNull() && def.get() != record)
      return addRecord(record);
  }
  // An unnamed style skips the lookup, as an empty name would match the default record and pass
  // for a duplicate.
  const OdDgElementId same = name.isEmpty() ? OdDgElementId() : getAt(name, true);
  if (!same.isNull() && !same.isErased())
    throw OdError(eDuplicateRecordName);
  if (checkLinkedStyle)
  {
    // Checked before anything is revived or added, so a failure here leaves the table as it was.
    const OdUInt32 linked = linkedStyleEntryId(*record);
    if (linked != 0 && getAtEntryId(linked).isNull())
      throw OdError(eInvalidInput);
  }
  if (!same.isNull())
  {
    // The new style takes the erased namesake's place: its element id (so
    // that what refers to the old style finds the new one) and its entry id.
    OdDgDimStyleTableRecordPtr old =
        OdDgDimStyleTableRecord::cast(same.stub() ? same.stub()->object.get() : nullptr);
    if (old.isNull() || old.get() == record)
      throw OdError(eInvalidInput);
    // Passing false brings the erased record back; it has to be live before its identity can move
    // to the new style.
    const OdResult r = old->erase(false);
    if (r != eOk)
      throw OdError(r);
    OdDgDatabase* db = m_table->database();
    if (db)
      old = OdDgDimStyleTableRecord::cast(db->openForWrite(same).get());
    if (old.isNull())
      throw OdError(eInvalidInput);
    // Read before the identity moves. If the erased style had entry id 3, the new one gets 3 and
    // not the next free id.
    const OdUInt32 entryId = old->getTableEntryId();
    if (record->elementId().isNull())
      old->handOverTo(record);
    else
      record->swapIdWith(same);
    record->setEntryId(entryId);
    return record->elementId();
  }
  record->setEntryId(getNextFreeEntryId(1));
  return addRecord(record);
}

OdDgElementId CDGDimStyleTable::addRecord(OdDgElement* element)
{
  if (!element)
    return OdDgElementId();
  OdDgDimStyleTableRecord* record = OdDgDimStyleTableRecord::cast(element).get();
  if (!record)
    throw OdError(eNotThatKindOfClass);
  if (record->getName().isEmpty())
  {
    OdDgDimStyleTableRecordPtr def = getDefaultRecord(true);
    // The second test keeps the default record from being copied onto itself.
    if (!def.isNull() && def.get() != record)
    {
      copyValues(*record, *def);
      def->setName(OdString());
      // The caller gets the default record's id; the element passed in stays outside the table.
      return def->elementId();
    }
  }
  if (record->elementId().isNull())
  {
    // A database is needed just for a record without an id; one that has an id goes straight to
    // the append.
    OdDgDatabase* db = m_table->database();
    if (!db)
      throw OdError(eNotInDatabase);
    db->addElement(record, 0, m_table->elementId());
  }
  odDgAppendTableRecord(m_table, record);
  return record->elementId();
}
