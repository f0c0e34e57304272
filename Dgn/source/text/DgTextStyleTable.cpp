/*
 * Keeps a drawing's text styles in a list where erasing only marks an entry, and fills that list
 * from the drawing's records. Loading takes stored styles under their own ids without checking
 * parents or fonts, so a child may come before its parent, and then keeps a copy of the default
 * style. Later additions go through a path that chooses the id and can check both. Lookups walk
 * the list and pass over erased entries.
 */
#include "text/DgTextStyleTable.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "rsc/DgFontTable.h"
#include "elements/DgRecordFields.h"
#include "text/DgTextFonts.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

OdUInt32 CDGTextStyleTable::add(const CDGTextStyle& style, bool checkData)
{
  const OdString name = style.getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  Entry* namesake = nullptr;
  for (const std::unique_ptr<Entry>& e : m_entries)
    if (e->style.getName() == name)
    {
      if (!e->erased)
        throw OdError(eDuplicateRecordName);
      // The search goes on after an erased match, because a live style of the same name may follow
      // and must still be refused; of several erased ones the last is taken.
      namesake = e.get();
    }
  if (checkData)
  {
    const OdUInt32 parent = style.data().parentEntryId;
    if (parent && !getAtEntryId(parent))
      throw OdError(eInvalidInput);
    const OdUInt32 font = style.data().fontEntryId;
    if (!odDgIsRscFontNumber(font) && hasFont && !hasFont(font))
      throw OdError(eInvalidInput);
  }
  if (namesake)
  {
    // The erased namesake hands its identity to the new style.
    const OdUInt32 id = namesake->style.getEntryId();
    // The assignment also overwrites the entry's id with that of the incoming style, which is why
    // the old id was saved first and is put back next.
    namesake->style = style;
    namesake->style.setEntryId(id);
    namesake->erased = false;
    return id;
  }
  std::unique_ptr<Entry> entry(new Entry);
  entry->style = style;
  entry->style.setEntryId(findFreeEntryId());
  const OdUInt32 id = entry->style.getEntryId();
  m_entries.push_back(std::move(entry));
  return id;
}

bool CDGTextStyleTable::addStored(const CDGTextStyle& style)
{
  if (!style.getEntryId() || style.getName().isEmpty() || getAtEntryId(style.getEntryId()) || getAt(style.getName()))
    return false;
  std::unique_ptr<Entry> entry(new Entry);
  entry->style = style;
  m_entries.push_back(std::move(entry));
  return true;
}

bool CDGTextStyleTable::erase(OdUInt32 entryId)
{
  for (const std::unique_ptr<Entry>& e : m_entries)
    if (!e->erased && e->style.getEntryId() == entryId)
    {
      // The entry stays in the list, so pointers to its style remain valid and `add` can find the
      // name again.
      e->erased = true;
      return true;
    }
  return false;
}

const CDGTextStyle* CDGTextStyleTable::getAt(const OdString& name) const
{
  for (const std::unique_ptr<Entry>& e : m_entries)
    if (!e->erased && e->style.getName() == name)
      return &e->style;
  return nullptr;
}

const CDGTextStyle* CDGTextStyleTable::getAtEntryId(OdUInt32 entryId) const
{
  for (const std::unique_ptr<Entry>& e : m_entries)
    if (!e->erased && e->style.getEntryId() == entryId)
      return &e->style;
  return nullptr;
}

CDGTextStyle* CDGTextStyleTable::getAtEntryId(OdUInt32 entryId)
{
  for (const std::unique_ptr<Entry>& e : m_entries)
    if (!e->erased && e->style.getEntryId() == entryId)
      return &e->style;
  return nullptr;
}

std::size_t CDGTextStyleTable::size() const
{
  std::size_t n = 0;
  for (const std::unique_ptr<Entry>& e : m_entries)
    n += e->erased ? 0 : 1;
  return n;
}

// Candidates are tried from 1 upwards against the live styles: live ids 1, 2 and 4 give 3.
OdUInt32 CDGTextStyleTable::findFreeEntryId() const
{
  // Erased styles leave their id free for a style of another name.
  for (OdUInt32 id = 1; id != 0xFFFFFFFFu; ++id)
    if (!getAtEntryId(id))
      return id;
  throw OdError(eInvalidInput);
}

OdDgTextStyleLookup CDGTextStyleTable::lookup() const
{
  // The function holds a bare pointer to this table, so it must not be called once the table is
  // moved from or destroyed.
  return [this](OdUInt32 entryId) { return getAtEntryId(entryId); };
}

void CDGTextStyleTable::setDefaultStyle(const CDGTextStyle& style)
{
  // The previous copy is freed here, so a default style pointer obtained earlier must not be used
  // afterwards.
  m_default.reset(new CDGTextStyle(style));
}

bool odDgReadTextStyleRecord(const OdDgElement& element, CDGTextStyle& out)
{
  if (!element.isKindOf(OdDgTextStyleTableRecord::desc()))
    return false;
  const std::size_t start = OdDgRecord::kHeaderSize;
  const std::size_t end = OdDgRecordFields::fieldsEnd(element);
  if (end <= start)
    return false;
  return out.readFields(element.recordBytes().data() + start, end - start);
}

CDGTextStyleTable odDgLoadTextStyles(OdDgDatabase* db)
{
  CDGTextStyleTable table;
  if (!db)
    return table;
  // Shared ownership keeps the fonts alive inside `hasFont`, which leaves with the table when this
  // function returns.
  std::shared_ptr<CDGFontTable> fonts = std::make_shared<CDGFontTable>(odDgLoadFontTable(db));
  table.hasFont = [fonts](OdUInt32 number) { return !fonts->getFont(number).isNull(); };
  const OdDgElementId tableId = db->getTextStyleTableId();
  const OdDgElementPtr tableElement = tableId.isNull() ? OdDgElementPtr() : tableId.openObject();
  if (tableElement.isNull())
    return table;
  for (const OdDgElementId& id : tableElement->childIds())
  {
    if (id.isErased())
      continue;
    const OdDgElementPtr e = id.openObject();
    CDGTextStyle style;
    if (e.isNull() || !odDgReadTextStyleRecord(*e, style))
      continue;
    // The result is ignored: a record with id 0, no name, or an id or name already taken is
    // dropped, so the first of two duplicates wins.
    table.addStored(style);
  }
  // Texts without a style of their own take the default style the table
  // keeps; one that cannot be read is no default.
  const OdDgTextStyleTable* styles = OdDgTextStyleTable::cast(tableElement.get()).get();
  try
  {
    const OdDgTextStyleTableRecordPtr def = styles ? styles->getDefaultStyle() : OdDgTextStyleTableRecordPtr();
    CDGTextStyle style;
    if (!def.isNull() && odDgReadTextStyleRecord(*def, style))
      table.setDefaultStyle(style);
  }
  catch (const OdError&)
  {
  }
  return table;
}
