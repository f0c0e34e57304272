// Compaction: the steps find what the contents no longer need and either
// report it or erase it at once.
#include "compaction/DgCompaction.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "database/DgDatabase.h"
#include "elements/DgItemTypes.h"
#include "references/DgReferencedFiles.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleTable.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "text/DgTableElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "extensions/DgItemTypeBinXmlCodec.h"
#include "references/DgReferenceAttachment.h"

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

struct OdDgCompactor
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

  // The text of a text element (type 17). A record whose fields cannot be
  // read is judged by nobody: false.
  static bool textOf(const OdDgElement& e, OdString& text)
  {
    if (e.getElementType() != 17)
      return false;
    OdDgTextRecord fields(e.is3d());
    if (!fields.read(e))
      return false;
    text = fields.getText();
    return true;
  }

  // Components first, so that erasing empties a text node in the same run:
  // in erase mode a node whose texts were all empty goes too; in report
  // mode it still has them.
  void checkEmptyText(const OdDgElementId& root)
  {
    // Post-order: an element is judged when it comes off the stack the
    // second time, after all its components.
    std::vector<std::pair<OdDgElementId, bool>> pending(1, std::make_pair(root, false));
    while (!pending.empty())
    {
      const auto top = pending.back();
      pending.pop_back();
      OdDgElementPtr e = top.first.openObject();
      if (e.isNull())
        continue;
      if (!top.second)
      {
        pending.emplace_back(top.first, true);
        if (e->isComplex())
        {
          const std::vector<OdDgElementId>& children = e->childIds();
          for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!it->isErased())
              pending.emplace_back(*it, false);
        }
        continue;
      }
      if (e->isComplex() && e->getElementType() == 7 && !hasLiveChild(e.get()))
        take(top.first, kDgRemoveEmptyTexts);
      OdString text;
      if (textOf(*e, text) && text.isEmpty())
        take(top.first, kDgRemoveEmptyTexts);
    }
  }

  // Texts of blanks only (U+0020; other white space counts as text).
  void checkSpaceOnlyText(const OdDgElementId& root)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      OdString text;
      if (textOf(*e, text) && !text.isEmpty())
      {
        bool blanks = true;
        for (int i = 0; i < text.getLength() && blanks; ++i)
          blanks = text.getAt(i) == L' ';
        if (blanks)
          take(id, kDgRemoveSpaceOnlyTexts);
      }
      if (!e->isComplex())
        continue;
      const std::vector<OdDgElementId>& children = e->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!it->isErased())
          pending.push_back(*it);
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

  // Elements name the template they were made from in an X-attribute
  // (handler 0x583B0004). Its one layout seen in files: five bytes 00 00
  // 01 01 15, then the template's handle in 32 bits. Anything else makes
  // the step give up rather than take out a template that is in use.
  static bool templateHandleOf(const OdDgByteArray& data, OdUInt64& handle)
  {
    static const OdUInt8 kLead[5] = {0x00, 0x00, 0x01, 0x01, 0x15};
    if (data.size() != 9 || !std::equal(kLead, kLead + 5, data.begin()))
      return false;
    handle = OdByteReader(data.data() + 5, 4).readU32();
    return true;
  }

  bool markTemplates(const OdDgElementId& root, std::map<OdDgElementId, bool>& used)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      for (const OdDgXAttributeEntry& x : e->getXAttributes(0x583B0004))
      {
        OdUInt64 handle = 0;
        if (!templateHandleOf(x.data, handle))
          return false;
        const OdDgElementId named = db->getElementId(handle);
        auto it = used.find(named);
        if (it != used.end())
          it->second = true;
      }
      if (e->isComplex())
        for (const OdDgElementId& c : e->childIds())
          if (!c.isErased())
            pending.push_back(c);
    }
    return true;
  }

  // Templates of the table and those nested in them: each with the one
  // that contains it (null for the table's own).
  void templateTree(std::map<OdDgElementId, OdDgElementId>& parents)
  {
    std::vector<std::pair<OdDgElementId, OdDgElementId>> pending;
    const std::vector<OdDgElementId> top = db->getElementTemplateTable()->members();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
      pending.emplace_back(*it, OdDgElementId());
    while (!pending.empty())
    {
      const auto entry = pending.back();
      pending.pop_back();
      if (entry.first.isNull() || entry.first.isErased())
        continue;
      OdDgElementPtr t = entry.first.openObject();
      if (t.isNull() || !t->isKindOf(OdDgElementTemplate::desc()))
        continue;
      // A damaged file may nest a template in itself: met once.
      if (!parents.emplace(entry.first, entry.second).second)
        continue;
      const std::vector<OdDgElementId>& children = t->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.emplace_back(*it, entry.first);
    }
  }

  // The text style a text or text node names; false when it names none.
  // `readable` turns false for a text or node whose fields cannot be read.
  static bool textStyleOf(const OdDgElement& e, OdUInt32& entryId, bool& readable)
  {
    OdInt32 style = -1;
    if (e.getElementType() == 17)
    {
      OdDgTextRecord fields(e.is3d());
      if (!(readable = fields.read(e)))
        return false;
      const OdDgTextPropertyBlock& block = fields.textPropertyBlock();
      style = block.textStyle ? block.textStyleId : -1;
    }
    else if (e.getElementType() == 7)
    {
      OdDgTextNodeRecord fields(e.is3d());
      if (!(readable = fields.read(e)))
        return false;
      const OdDgTextPropertyBlock& block = fields.textPropertyBlock();
      style = block.textStyle ? block.textStyleId : -1;
    }
    else
      return false;
    if (style == -1)
      return false;
    entryId = static_cast<OdUInt32>(style);
    return true;
  }

  // Text styles: texts and text nodes name theirs in their property block.
  // Dimensions, tags, tables, terrains and dimension styles name text
  // styles in fields the element classes do not read yet, and a text
  // whose fields cannot be read names one nobody can tell: meeting any of
  // them makes the step give up rather than take out a style in use.
  // Answers false then; `done` turns true once every candidate is used.
  bool markTextStyles(const OdDgElementId& root, std::map<OdUInt32, bool>& used, std::size_t& unmarked)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty() && unmarked)
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (e->isKindOf(OdDgDimension::desc()) || e->isKindOf(OdDgTagElement::desc()) ||
          e->isKindOf(OdDgTableElement::desc()) || e->isKindOf(OdDgTerrain::desc()) ||
          e->isKindOf(OdDgDimStyleTableRecord::desc()))
        return false;
      OdUInt32 entry = 0;
      bool readable = true;
      if (textStyleOf(*e, entry, readable))
        markEntryIdUsed(entry, used, unmarked);
      if (!readable)
        return false;
      if (e->isComplex())
        for (const OdDgElementId& c : e->childIds())
          if (!c.isErased())
            pending.push_back(c);
    }
    return true;
  }

  // Marks a candidate; ids that stand for no style (0 and the two
  // reserved values) and ids that are no candidate are passed over.
  static void markEntryIdUsed(OdUInt32 entry, std::map<OdUInt32, bool>& used, std::size_t& unmarked)
  {
    if (entry == 0 || entry == 0x7FFFFFFEu || entry == 0x7FFFFFFFu)
      return;
    auto it = used.find(entry);
    if (it == used.end() || it->second)
      return;
    it->second = true;
    --unmarked;
  }

  // Dimension or multiline styles: the elements that name them are
  // dimensions and multilines, whose style fields the element classes do
  // not read yet, so any one of them makes the step give up.
  static bool markStyles(const OdDgElementId& root, bool dimensions)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (e->isKindOf(dimensions ? OdDgDimension::desc() : OdDgMultiline::desc()))
        return false;
      if (e->isComplex())
        for (const OdDgElementId& c : e->childIds())
          if (!c.isErased())
            pending.push_back(c);
    }
    return true;
  }

  // Item type libraries: an element names the library of each of its
  // item-type instances by handle. An instance that cannot be decoded, or
  // that names no library of the database, leaves the step unable to tell
  // which library it needs: false, and the step gives up.
  bool markItemTypeLibraries(const OdDgElement& e, std::map<OdDgElementId, bool>& used)
  {
    // Instances changed in the element's cache name their libraries once
    // written back.
    e.saveItemTypeInstances();
    for (const OdDgXAttributeEntry& x : e.getXAttributes(OdDgItemTypeCache::kHandlerId))
    {
      OdDgItemTypeXAttributeData data;
      if (!odDgBinXmlItemTypeXAttributeCodec().decode(x.data, data))
        return false;
      const OdDgElementId library = db->getElementId(data.libraryHandle);
      auto it = used.find(library);
      if (it == used.end())
        return false;
      it->second = true;
    }
    return true;
  }

  // Shared cell definitions: elements name them in fields the element
  // classes do not read yet (shared cell instances by name, dimension
  // terminators and symbols, terrain markers, multiline and symbol
  // patterns, dependency linkages). Meeting any of those makes the step
  // give up; symbol hatch patterns name their cell by handle and mark it.
  bool markSharedCellUse(const OdDgElementId& root, std::set<OdDgElementId>& uses)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (e->isKindOf(OdDgSharedCellReference::desc()) || e->isKindOf(OdDgDimension::desc()) ||
          e->isKindOf(OdDgTerrain::desc()) || e->isKindOf(OdDgMultiline::desc()) || e->hasLinkage(0x56D0))
        return false;
      for (std::size_t i = 0; i < e->getHatchPatternCount(); ++i)
        if (const OdDgHatchPatternEntry* pattern = e->getHatchPatternAt(i))
          if (pattern->type == OdDgHatchPatternEntry::kSymbol)
          {
            const OdDgElementId cell = db->getElementId(pattern->symbol);
            if (!cell.isNull())
              uses.insert(cell);
          }
      if (e->isComplex())
        for (const OdDgElementId& c : e->childIds())
          if (!c.isErased())
            pending.push_back(c);
    }
    return true;
  }

  template <class F>
  void forTableRecords(OdDgElement* table, F&& visit)
  {
    if (!table)
      return;
    for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
      if (!id.isNull() && !id.isErased())
        visit(id);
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

void OdDgDatabase::compressDatabase(OdUInt32& flags, OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  if (flags & (kDgRemoveEmptyTexts | kDgRemoveSpaceOnlyTexts))
  {
    auto visit = [&](const OdDgElementId& id) {
      if (flags & kDgRemoveEmptyTexts)
        c.checkEmptyText(id);
      if (!id.isErased() && (flags & kDgRemoveSpaceOnlyTexts))
        c.checkSpaceOnlyText(id);
    };
    c.forModelElements(false, visit);
    c.forSharedCellDefinitions(visit);
  }
  if (flags & kDgRemoveEmptyCells)
  {
    c.forModelElements(true, [&](const OdDgElementId& id) { c.checkEmptyCell(id); });
    c.forSharedCellDefinitions([&](const OdDgElementId& id) { c.checkEmptyCell(id); });
  }
  if (flags & kDgRemoveUnusedSharedCellDefinitions)
    removeUnusedSharedCellDefinitions(c);
  if (flags & kDgRemoveUnusedDimensionStyles)
    removeUnusedStyles(c, true);
  if (flags & kDgRemoveUnusedMultilineStyles)
    removeUnusedStyles(c, false);
  if (flags & kDgRemoveUnusedTextStyles)
    removeUnusedTextStyles(c);
  if (flags & kDgRemoveReferenceLevelTables)
    removeReferenceLevelTables(c);
  if (flags & kDgRemoveUnusedLevels)
  {
    OdDgElementPtr levels = m_tables[kDgLevelTable];
    std::map<OdUInt32, bool> used;
    if (levels.get())
      for (const OdDgElementId& id : levels->childIds())
        if (!id.isErased())
          used.emplace(odDgTableRecordEntryId(id.openObject().get()), false);
    bool sure = true;
    auto visit = [&](const OdDgElementId& id) {
      if (sure)
        sure = c.markLevels(id, used);
    };
    c.forModelElements(true, visit);
    c.forSharedCellDefinitions(visit);
    for (OdDgBuiltinTable t : {kDgDimStyleTable, kDgLineStyleDefTable})
      if (OdDgElement* table = m_tables[t].get())
        for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
          if (!id.isErased())
            visit(id);
    if (sure && levels.get())
    {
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
  if (flags & kDgRemoveUnusedLineStyles)
    removeUnusedLineStyles(result);
  if (flags & kDgRemoveUnusedElementTemplates)
  {
    std::map<OdDgElementId, OdDgElementId> parents;
    c.templateTree(parents);
    std::map<OdDgElementId, bool> used;
    for (const auto& p : parents)
      used.emplace(p.first, false);
    bool sure = !used.empty();
    auto visit = [&](const OdDgElementId& id) {
      if (sure)
        sure = c.markTemplates(id, used);
    };
    c.forModelElements(true, visit);
    c.forSharedCellDefinitions(visit);
    if (OdDgElement* table = m_tables[kDgLineStyleDefTable].get())
      for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
        if (!id.isErased())
          visit(id);
    for (const OdDgElementId& id : std::vector<OdDgElementId>(m_collections[kDgOtherNonModelElements]))
      if (!id.isErased())
        visit(id);
    if (sure)
    {
      // A used template keeps the templates nested in it and those it is
      // nested in.
      std::map<OdDgElementId, std::vector<OdDgElementId>> children;
      for (const auto& p : parents)
        if (!p.second.isNull())
          children[p.second].push_back(p.first);
      std::vector<OdDgElementId> marked;
      for (const auto& u : used)
        if (u.second)
          marked.push_back(u.first);
      for (const OdDgElementId& id : marked)
      {
        std::vector<OdDgElementId> down(1, id);
        while (!down.empty())
        {
          const OdDgElementId d = down.back();
          down.pop_back();
          for (const OdDgElementId& k : children[d])
            if (!used[k])
            {
              used[k] = true;
              down.push_back(k);
            }
        }
        std::size_t steps = 0;
        for (OdDgElementId up = parents[id]; !up.isNull() && steps++ < parents.size(); up = parents[up])
          used[up] = true;
      }
      for (const auto& u : used)
        if (!u.second)
          c.take(u.first, kDgRemoveUnusedElementTemplates);
    }
  }
  if (flags & kDgRemoveUnusedItemTypeLibraries)
    removeUnusedItemTypeLibraries(c);
  if (flags & kDgRemoveUnresolvedReferences)
    odDgTakeUnresolvedReferences(*this, [&](const OdDgElementId& id) { c.take(id, kDgRemoveUnresolvedReferences); });
}

void OdDgDatabase::removeUnusedItemTypeLibraries(OdDgCompactor& c)
{
  std::map<OdDgElementId, bool> used;
  for (const OdDgElementId& id : getTagDefinitionSetTable()->members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->isKindOf(OdDgItemTypeLibrary::desc()) && !e->isKindOf(OdDgXMLSchemaContainer::desc()))
      used.emplace(id, false);
  }
  if (used.empty())
    return;
  // Only the elements themselves are looked at, not their components.
  bool sure = true;
  auto visit = [&](const OdDgElementId& id) {
    if (!sure)
      return;
    OdDgElementPtr e = id.openObject();
    if (e.get())
      sure = c.markItemTypeLibraries(*e, used);
  };
  c.forModelElements(false, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_collections[kDgOtherNonModelElements]))
    if (!id.isErased())
      visit(id);
  if (!sure)
    return;
  for (const auto& u : used)
    if (!u.second && !u.first.isErased())
      c.take(u.first, kDgRemoveUnusedItemTypeLibraries);
}

void OdDgDatabase::removeUnusedSharedCellDefinitions(OdDgCompactor& c)
{
  const std::vector<OdDgElementId> definitions = getSharedCellDefinitionTable()->members();
  std::map<OdDgElementId, bool> used;
  for (const OdDgElementId& id : definitions)
    if (!id.isNull() && !id.isErased())
      used.emplace(id, false);
  if (used.empty())
    return;
  // Dimension style terminators and line style symbols may name
  // definitions by fields not read here.
  if (OdDgElement* dims = m_tables[kDgDimStyleTable].get())
    for (const OdDgElementId& id : dims->childIds())
      if (!id.isErased())
        return;
  if (OdDgElement* defs = m_tables[kDgLineStyleDefTable].get())
    for (const OdDgElementId& id : defs->childIds())
      if (!id.isErased())
      {
        OdDgElementPtr e = id.openObject();
        if (e.get() && !e->isKindOf(OdDgLineStyleDefTableRecord::desc()))
          return;
      }
  // What each definition's contents use, then what the models use.
  std::map<OdDgElementId, std::set<OdDgElementId>> graph;
  for (const auto& u : used)
  {
    std::set<OdDgElementId>& uses = graph[u.first];
    OdDgElementPtr def = u.first.openObject();
    if (def.isNull())
      continue;
    for (const OdDgElementId& child : std::vector<OdDgElementId>(def->childIds()))
      if (!child.isErased() && !c.markSharedCellUse(child, uses))
        return;
  }
  std::set<OdDgElementId> direct;
  bool sure = true;
  c.forModelElements(true, [&](const OdDgElementId& id) {
    if (sure)
      sure = c.markSharedCellUse(id, direct);
  });
  if (!sure)
    return;
  // Everything reachable from a used definition is used, cycles included.
  std::vector<OdDgElementId> pending(direct.begin(), direct.end());
  while (!pending.empty())
  {
    const OdDgElementId id = pending.back();
    pending.pop_back();
    auto it = used.find(id);
    if (it == used.end() || it->second)
      continue;
    it->second = true;
    for (const OdDgElementId& next : graph[id])
      pending.push_back(next);
  }
  for (const auto& u : used)
    if (!u.second && !u.first.isErased())
      c.take(u.first, kDgRemoveUnusedSharedCellDefinitions);
}

void OdDgDatabase::removeReferenceLevelTables(OdDgCompactor& c)
{
  // Level tables beside the database's own are those of reference
  // attachments.
  OdDgElementPtr own = m_tables[kDgLevelTable];
  const std::vector<OdDgElementId> ids = m_nonModel;
  for (const OdDgElementId& id : ids)
  {
    if (id.isErased() || !id.isLoaded() || (own.get() && own->elementId() == id))
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->isKindOf(OdDgLevelTable::desc()))
      c.take(id, kDgRemoveReferenceLevelTables);
  }
}

void OdDgDatabase::removeUnusedTextStyles(OdDgCompactor& c)
{
  OdDgElement* table = m_tables[kDgTextStyleTable].get();
  std::map<OdUInt32, bool> used;
  std::vector<std::pair<OdDgElementId, CDGTextStyle>> styles;
  c.forTableRecords(table, [&](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    CDGTextStyle style;
    if (e.isNull() || !odDgReadTextStyleRecord(*e, style))
      return;
    used.emplace(style.getEntryId(), false);
    styles.emplace_back(id, style);
  });
  std::size_t unmarked = used.size();
  if (!unmarked)
    return;
  bool sure = true;
  auto visit = [&](const OdDgElementId& id) {
    if (sure && unmarked)
      sure = c.markTextStyles(id, used, unmarked);
  };
  c.forModelElements(true, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgDimStyleTable].get(), visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  if (!sure || !unmarked)
    return;
  // A used style keeps its parent; one pass in table order.
  for (const auto& entry : styles)
  {
    const OdUInt32 parent = entry.second.data().parentEntryId;
    if (parent != 0 && used[entry.second.getEntryId()])
      used[parent] = true;
  }
  for (const auto& entry : styles)
    if (!used[entry.second.getEntryId()])
      c.take(entry.first, kDgRemoveUnusedTextStyles);
}

void OdDgDatabase::removeUnusedStyles(OdDgCompactor& c, bool dimensions)
{
  OdDgElement* table = m_tables[dimensions ? kDgDimStyleTable : kDgMultilineStyleTable].get();
  std::vector<OdDgElementId> candidates;
  c.forTableRecords(table, [&](const OdDgElementId& id) { candidates.push_back(id); });
  if (candidates.empty())
    return;
  bool sure = true;
  auto visit = [&](const OdDgElementId& id) {
    if (sure)
      sure = c.markStyles(id, dimensions);
  };
  c.forModelElements(false, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  if (!sure)
    return;
  for (const OdDgElementId& id : candidates)
  {
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    // Unnamed styles and those without a key are kept whatever uses them.
    const OdUInt64 key = dimensions ? OdUInt64(odDgTableRecordEntryId(e.get())) : id.getHandle();
    if (odDgTableRecordName(e.get()).isEmpty() || key == 0)
      continue;
    c.take(id, dimensions ? kDgRemoveUnusedDimensionStyles : kDgRemoveUnusedMultilineStyles);
  }
}
