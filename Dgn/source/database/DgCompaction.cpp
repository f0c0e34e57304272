// Compaction: the steps find what the contents no longer need and either
// report it or erase it at once.
#include "DgCompaction.h"

#include <iterator>

#include "DgDatabase.h"
#include "OdError.h"

// Reasons for the same element are merged into one entry, and only their low 16 bits are kept.
void OdDgCompressDatabaseResult::addElement(const OdDgElementId& id, OdUInt32 reasons)
{
  if (!acceptElement(id, reasons))
    return;
  m_elements[id] |= static_cast<OdUInt16>(reasons & 0xFFFFu);
}

OdUInt16 OdDgCompressDatabaseResult::getElementFlags(const OdDgElementId& id) const
{
  const auto it = m_elements.find(id);
  return it == m_elements.end() ? 0 : it->second;
}

// Positions follow the container's order and can shift once entries are removed. Outside the
// range, the output arguments stay untouched.
bool OdDgCompressDatabaseResult::getElementAt(int position, OdDgElementId& id, OdUInt16& reasons) const
{
  if (position < 0 || static_cast<std::size_t>(position) >= m_elements.size())
    return false;
  auto it = m_elements.begin();
  std::advance(it, position);
  id = it->first;
  reasons = it->second;
  return true;
}

// Drops entries that carry any bit of the mask, or with resetOnly just clears those bits: flags 6
// with mask 2 become 4. A reset entry stays listed even at 0, and a reset alone returns false.
bool OdDgCompressDatabaseResult::removeElementsByFlags(OdUInt32 mask, bool resetOnly)
{
  bool removed = false;
  for (auto it = m_elements.begin(); it != m_elements.end();)
  {
    if ((it->second & mask) == 0)
      ++it;
    else if (resetOnly)
    {
      it->second = static_cast<OdUInt16>(it->second & ~mask);
      ++it;
    }
    else
    {
      it = m_elements.erase(it);
      removed = true;
    }
  }
  return removed;
}

// Erases the listed elements inside a transaction on the first entry's database. The list is
// cleared only on success, so after an exception it still holds its entries.
void OdDgCompressDatabaseResult::eraseElements()
{
  OdDgDatabase* db = nullptr;
  if (!m_elements.empty())
  {
    const OdDgElementId first = m_elements.begin()->first;
    db = first.database();
    if (db)
      db->startTransaction();
  }
  try
  {
    for (const auto& entry : m_elements)
    {
      const OdDgElementId& id = entry.first;
      // Entries may have been erased since they were listed; those are passed over.
      if (id.isNull() || id.isErased() || !id.database())
        continue;
      id.database()->eraseElement(id, true);
    }
  }
  catch (...)
  {
    if (db)
      db->abortTransaction();
    throw;
  }
  if (db)
    db->endTransaction();
  clear();
}

// ---------------------------------------------------------------------------

namespace
{
// Carries the two ways of working through all the steps: with a result object, findings are only
// listed; with a null one, they are erased as they are found, which later checks in the same run
// then see.
struct Compactor
{
  OdDgDatabase* db;
  OdDgCompressDatabaseResult* result;

  void take(const OdDgElementId& id, OdUInt32 bit)
  {
    if (result)
      result->addElement(id, bit);
    else
      db->eraseElement(id, true);
  }

  // Null and erased ids do not count, so an element whose components have all been erased is as
  // empty as one that never had any.
  static bool hasLiveChild(const OdDgElement* e)
  {
    for (const OdDgElementId& c : e->childIds())
      if (!c.isNull() && !c.isErased())
        return true;
    return false;
  }

  // The walks below keep their own stacks: a file can nest complex
  // elements deeper than the call stack would allow.

  // A cell is judged before its components are visited.
  void checkEmptyCell(const OdDgElementId& root)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      // Since the parent is judged first, a cell holding nothing but an empty cell is kept in this
      // run: its component is still alive at that moment, and only the inner cell is taken.
      if (e->isComplex() && e->getElementType() == 2 && !hasLiveChild(e.get()))
        take(id, kDgRemoveEmptyCells);
      if (!e->isComplex())
        continue;
      const std::vector<OdDgElementId>& children = e->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!it->isErased())
          pending.push_back(*it);
    }
  }

  // Components first, so that erasing empties a text node in the same run.
  void checkEmptyTextNode(const OdDgElementId& root)
  {
    // Post-order: an element is judged when it comes off the stack the
    // second time, after all its components.
    std::vector<std::pair<OdDgElementId, bool>> pending(1, std::make_pair(root, false));
    while (!pending.empty())
    {
      const auto top = pending.back();
      pending.pop_back();
      OdDgElementPtr e = top.first.openObject();
      if (e.isNull() || !e->isComplex())
        continue;
      if (!top.second)
      {
        // Goes back beneath its components, so they all come off the stack before it does.
        pending.emplace_back(top.first, true);
        const std::vector<OdDgElementId>& children = e->childIds();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
          if (!it->isErased())
            pending.emplace_back(*it, false);
        continue;
      }
      // When erasing at once, a node that held only an empty node is empty by now and goes too.
      // When reporting, the inner node is still alive, so only that one is listed.
      if (e->getElementType() == 7 && !hasLiveChild(e.get()))
        take(top.first, kDgRemoveEmptyTexts);
    }
  }

  // Levels: graphic elements name theirs in the header word. Multilines,
  // terrains, dimension styles and reference attachments name levels in
  // fields the element classes do not read yet: meeting one makes the step
  // give up rather than take out a level that is in use.
  bool markLevels(const OdDgElementId& root, std::map<OdUInt32, bool>& used)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (e->isKindOf(OdDgMultiline::desc()) || e->isKindOf(OdDgTerrain::desc()) ||
          e->isKindOf(OdDgDimStyleTableRecord::desc()) || e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
        return false;
      // For other elements the same header word is not a level, so it must not be marked.
      if (e->header().isGraphic())
        used[e->header().levelOrSubtype] = true;
      if (e->isComplex())
        for (const OdDgElementId& c : e->childIds())
          if (!c.isErased())
            pending.push_back(c);
    }
    return true;
  }

  template <class F>
  void forModelElements(bool controlToo, F&& visit)
  {
    for (OdUInt32 i = 0; i < db->numModels(); ++i)
    {
      OdDgModel* model = db->modelAt(i);
      if (!model || model->elementId().isErased())
        continue;
      // Works on a copy of the list, because the visitor may erase elements while the loop runs.
      // The erased test is made for each id just before its visit.
      const std::vector<OdDgElementId> graphic = model->graphicElementIds();
      for (const OdDgElementId& id : graphic)
        if (!id.isErased())
          visit(id);
      if (!controlToo)
        continue;
      const std::vector<OdDgElementId> control = model->controlElementIds();
      for (const OdDgElementId& id : control)
        if (!id.isErased())
          visit(id);
    }
  }

  template <class F>
  void forSharedCellDefinitions(F&& visit)
  {
    const std::vector<OdDgElementId> defs = db->getSharedCellDefinitionTable()->members();
    for (const OdDgElementId& id : defs)
      if (!id.isErased())
        visit(id);
  }
};
} // namespace

// Runs the steps selected by the flags in a fixed order. Texts come before cells so that, when
// erasing at once, a cell left empty by the first step is found by the second.
void OdDgDatabase::compressDatabase(OdUInt32& flags, OdDgCompressDatabaseResult* result)
{
  Compactor c{this, result};
  if (flags & kDgRemoveEmptyTexts)
  {
    c.forModelElements(false, [&](const OdDgElementId& id) { c.checkEmptyTextNode(id); });
    c.forSharedCellDefinitions([&](const OdDgElementId& id) { c.checkEmptyTextNode(id); });
  }
  if (flags & kDgRemoveEmptyCells)
  {
    c.forModelElements(true, [&](const OdDgElementId& id) { c.checkEmptyCell(id); });
    c.forSharedCellDefinitions([&](const OdDgElementId& id) { c.checkEmptyCell(id); });
  }
  if (flags & kDgRemoveUnusedLevels)
  {
    OdDgElementPtr levels = m_tables[kDgLevelTable];
    std::map<OdUInt32, bool> used;
    // Starts with each level of the table as unused. Marking can add numbers the table does not
    // have; they do no harm, since removal walks the table's records and not this map.
    if (levels.get())
      for (const OdDgElementId& id : levels->childIds())
        if (!id.isErased())
          used.emplace(odDgTableRecordEntryId(id.openObject().get()), false);
    // Once false it stays false: the remaining elements are skipped and no level is taken.
    bool sure = true;
    auto visit = [&](const OdDgElementId& id) {
      if (sure)
        sure = c.markLevels(id, used);
    };
    c.forModelElements(true, visit);
    c.forSharedCellDefinitions(visit);
    // Both tables are searched for level use as well. Meeting a dimension style record here is
    // enough to end the step without removing anything.
    for (OdDgBuiltinTable t : {kDgDimStyleTable, kDgLineStyleDefTable})
      if (OdDgElement* table = m_tables[t].get())
        for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
          if (!id.isErased())
            visit(id);
    if (sure && levels.get())
    {
      // Copied because taking a level may change the table's own list during the loop.
      const std::vector<OdDgElementId> records = levels->childIds();
      for (const OdDgElementId& id : records)
      {
        if (id.isErased())
          continue;
        const OdUInt32 entry = odDgTableRecordEntryId(id.openObject().get());
        // The default level stays, used or not.
        if (entry != 64 && !used[entry])
          c.take(id, kDgRemoveUnusedLevels);
      }
    }
  }
  if (flags & kDgRemoveReferenceLevelTables)
  {
    // Level tables beside the database's own are those of reference
    // attachments.
    OdDgElementPtr own = m_tables[kDgLevelTable];
    const std::vector<OdDgElementId> ids = m_nonModel;
    for (const OdDgElementId& id : ids)
    {
      // Elements not yet loaded are left alone instead of being opened just to learn their class.
      // The database's own level table is excluded by id.
      if (id.isErased() || !id.isLoaded() || (own.get() && own->elementId() == id))
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.get() && e->isKindOf(OdDgLevelTable::desc()))
        c.take(id, kDgRemoveReferenceLevelTables);
    }
  }
}
