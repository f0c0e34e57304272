// Compaction: the steps find what the contents no longer need and either
// report it or erase it at once.
#include "compaction/DgCompaction.h"
#include "terrain/DgTerrainElements.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "database/DgDatabase.h"
#include "elements/DgItemTypes.h"
#include "references/DgReferencedFiles.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleTable.h"
#include "text/DgTextTableClasses.h"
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
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "cells/DgSharedCellElements.h"
#include "texttables/DgTableElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "extensions/DgItemTypeBinXmlCodec.h"
#include "references/DgReferenceAttachment.h"
#include "dimensions/DgDimensionTextItem.h"
#include "tags/DgTagElements.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "texttables/DgTableElementGrid.h"
#include "text/DgTextExtendedProperties.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "linkages/DgDependencyKinds.h"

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
        take(id, kRemoveEmptyCells);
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
        take(top.first, kRemoveEmptyTexts);
      OdString text;
      if (textOf(*e, text) && text.isEmpty())
        take(top.first, kRemoveEmptyTexts);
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
          take(id, kRemoveSpaceOnlyTexts);
      }
      if (!e->isComplex())
        continue;
      const std::vector<OdDgElementId>& children = e->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!it->isErased())
          pending.push_back(*it);
    }
  }

  template <class F>
  void forModelElements(bool controlToo, F&& visit)
  {
    for (OdUInt32 i = 0; i < db->numModels(); ++i)
    {
      OdDgModel* model = db->modelAt(i);
      if (!model || model->isErased())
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
      const CDGTextParams& block = fields.textPropertyBlock();
      style = block.textStyleFlag ? block.textStyleEntryId : -1;
    }
    else if (e.getElementType() == 7)
    {
      OdDgTextNodeRecord fields(e.is3d());
      if (!(readable = fields.read(e)))
        return false;
      const CDGTextParams& block = fields.textPropertyBlock();
      style = block.textStyleFlag ? block.textStyleEntryId : -1;
    }
    else
      return false;
    if (style == -1)
      return false;
    entryId = static_cast<OdUInt32>(style);
    return true;
  }

  // Item type libraries: an element names the library of each of its
  // item-type instances by handle. An instance that cannot be decoded, or
  // that names no library of the database, leaves the step unable to tell
  // which library it needs: false, and the step gives up.
  bool markItemTypeLibraries(const OdDgElement& e, OdDgElementIdMap<bool>& used)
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

  // The live shared cell definition of a name, or the null id.
  OdDgElementId findSharedCellDefinitionByName(const OdString& name) const
  {
    if (name.isEmpty())
      return OdDgElementId();
    const OdDgElementId id = db->getSharedCellDefinitionTable()->getAt(name);
    return id.isErased() ? OdDgElementId() : id;
  }

  void insertHandle(OdUInt64 handle, OdDgElementIdSet& uses) const
  {
    if (handle == 0)
      return;
    const OdDgElementId id = db->getElementId(handle);
    if (!id.isNull())
      uses.insert(id);
  }

  // The terminator cell of one kind (1 to 4) the dimension's terminators
  // option holds, when that terminator is a cell (style 2 or 3); else null.
  OdDgElementId getDimensionTerminatorCell(OdUInt32 kind, const OdDgDimension& dimension) const
  {
    if (kind < 1 || kind > 4)
      return OdDgElementId();
    OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kTerminators);
    if (option.isNull())
      return OdDgElementId();
    const OdDgDimOptionTerminators* terminators = dynamic_cast<const OdDgDimOptionTerminators*>(option.get());
    if (!terminators)
      throw OdError(eNotThatKindOfClass);
    const int index = static_cast<int>(kind) - 1;
    const OdUInt32 style = terminators->getTerminatorStyle(index);
    const OdUInt64 handle = terminators->getCellHandle(index);
    if ((style != 2 && style != 3) || handle == 0)
      return OdDgElementId();
    return db->getElementId(handle);
  }

  // The cells of the prefix and the suffix symbol, each null unless that
  // symbol is a cell.
  void getDimensionSymbolCells(const OdDgDimension& dimension, OdDgElementId& prefix, OdDgElementId& suffix) const
  {
    OdDgElementId* cells[] = {&prefix, &suffix};
    const int types[] = {OdDgDimOption::kPrefixSymbol, OdDgDimOption::kSuffixSymbol};
    for (int i = 0; i < 2; ++i)
    {
      *cells[i] = OdDgElementId();
      OdSmartPtr<OdDgDimOption> option = dimension.getOption(types[i]);
      if (option.isNull())
        continue;
      const OdDgDimOptionPrefixSuffixSymbol* symbol = dynamic_cast<const OdDgDimOptionPrefixSuffixSymbol*>(option.get());
      if (!symbol)
        throw OdError(eNotThatKindOfClass);
      if (symbol->getSymbolKind() == OdDgDimOptionPrefixSuffixSymbol::kCell && symbol->getCellHandle() != 0)
        *cells[i] = db->getElementId(symbol->getCellHandle());
    }
  }

  // The dimension's proxy cell, or null.
  OdDgElementId getDimensionProxyCell(const OdDgDimension& dimension) const
  {
    OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kProxyCell);
    if (option.isNull())
      return OdDgElementId();
    const OdDgDimOptionProxyCell* proxy = dynamic_cast<const OdDgDimOptionProxyCell*>(option.get());
    if (!proxy)
      throw OdError(eNotThatKindOfClass);
    return proxy->getProxyCellId();
  }

  // The cells a dimension draws: its terminators (of the cell kinds), its
  // prefix and suffix symbols and its proxy cell. Every terminator cell
  // the option holds counts, the kinds the dimension does not use as well:
  // the option names them by handle, and a cell taken out would leave the
  // handle naming nothing once the dimension uses that kind.
  void dimensionCells(const OdDgDimension& dimension, OdDgElementIdSet& uses) const
  {
    std::vector<OdDgElementId> cells;
    for (OdUInt32 kind = 1; kind <= 4; ++kind)
      cells.push_back(getDimensionTerminatorCell(kind, dimension));
    OdDgElementId prefix, suffix;
    getDimensionSymbolCells(dimension, prefix, suffix);
    cells.push_back(prefix);
    cells.push_back(suffix);
    cells.push_back(getDimensionProxyCell(dimension));
    for (const OdDgElementId& id : cells)
      if (!id.isNull())
        uses.insert(id);
  }

  // The symbol cells of a terrain's vertex markers, by name. The marker
  // names of every vertex option count, shown or not.
  void terrainCells(const OdDgElement& terrain, OdDgElementIdSet& uses) const
  {
    forTerrainOptions(terrain, [&](OdUInt32, const OdDgTerrainGraphicsSettings& s) {
      const OdDgTerrainVertexFeatureSettings* vertex = dynamic_cast<const OdDgTerrainVertexFeatureSettings*>(&s);
      if (!vertex || vertex->getSymbolKind() != 2)
        return;
      for (const OdString& name : {vertex->getSymbolText(), vertex->getSecondText(), vertex->getThirdText()})
      {
        const OdDgElementId id = findSharedCellDefinitionByName(name);
        if (!id.isNull())
          uses.insert(id);
      }
    });
  }

  // The definition a dependency names by its element handle, when it is one.
  void insertDefinition(OdUInt64 handle, OdDgElementIdSet& uses) const
  {
    if (handle == 0)
      return;
    const OdDgElementId id = db->getElementId(handle);
    if (id.isNull())
      return;
    OdDgElementPtr target = id.openObject();
    if (!target.isNull() && target->isKindOf(OdDgSharedCellDefinition::desc()))
      uses.insert(id);
  }

  // The definitions an element's dependency linkages name: by element id,
  // or by the element an association point holds. A linkage whose body did
  // not decode may name anything: false, and nothing may be taken out on
  // its account.
  bool dependencyCells(const OdDgElement& e, OdDgElementIdSet& uses) const
  {
    if (!e.database() || !e.hasLinkage(0x56D0))
      return true;
    for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : e.getLinkageObjects())
    {
      if (linkage.isNull() || linkage->getPrimaryId() != 0x56D0)
        continue;
      // The typed forms first: they hold their entries themselves.
      const OdSmartPtr<OdDgDepLinkageAssocPointImpl> points = OdDgDepLinkageAssocPointImpl::cast(linkage.get());
      if (!points.isNull())
      {
        for (OdUInt32 i = 0; i < points->getCount(); ++i)
        {
          const OdDgAssocPointRootPtr point = points->getItemAt(i);
          if (!point.isNull())
            insertDefinition(point->getElementId(), uses);
        }
        continue;
      }
      const OdSmartPtr<OdDgDepLinkageAssocPointIImpl> indexed = OdDgDepLinkageAssocPointIImpl::cast(linkage.get());
      if (!indexed.isNull())
      {
        for (OdUInt32 i = 0; i < indexed->getCount(); ++i)
        {
          const OdDgDepAssocPointI point = indexed->getItemAt(i);
          if (!point.association.isNull())
            insertDefinition(point.association->getElementId(), uses);
        }
        continue;
      }
      const OdSmartPtr<OdDgDepLinkageElementIdImpl> ids = OdDgDepLinkageElementIdImpl::cast(linkage.get());
      if (!ids.isNull())
      {
        for (OdUInt32 i = 0; i < ids->getCount(); ++i)
          insertDefinition(ids->getItemAt(i), uses);
        continue;
      }
      const OdSmartPtr<OdDgDepLinkageElementIdVImpl> valued = OdDgDepLinkageElementIdVImpl::cast(linkage.get());
      if (!valued.isNull())
      {
        for (OdUInt32 i = 0; i < valued->getCount(); ++i)
          insertDefinition(valued->getItemAt(i).elementHandle, uses);
        continue;
      }
      const OdDgDependencyLinkage* dependency = dynamic_cast<const OdDgDependencyLinkage*>(linkage.get());
      if (!dependency)
        return false;
      const OdUInt32 kind = dependency->getDataType();
      if (kind == OdDgDependencyLinkage::kElementId || kind == OdDgDependencyLinkage::kElementIdV)
      {
        for (OdUInt32 i = 0; i < dependency->getItemCount(); ++i)
        {
          OdUInt64 handle = 0;
          try
          {
            handle = dependency->getElementHandleAt(i);
          }
          catch (const OdError&)
          {
            return false;  // items cut short: what they name is not known
          }
          insertDefinition(handle, uses);
        }
      }
      else if (kind == OdDgDependencyLinkage::kAssocPoint || kind == OdDgDependencyLinkage::kAssocPointI)
        return false;  // association points kept as their bytes
    }
    return true;
  }

  // The shared cell definitions an element and its components use: the
  // definition of a shared cell instance, the cells of dimensions and of
  // terrain markers, definitions named by dependency linkages and the
  // cells of symbol hatch patterns. False when an element names
  // definitions in fields not read here (the step then keeps them all).
  bool collectSharedCellUse(const OdDgElementId& root, OdDgElementIdSet& uses)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (const OdDgSharedCellReference* reference = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
      {
        OdDgSharedCellDefinitionPtr definition = reference->findDefinition();
        if (!definition.isNull() && !definition->elementId().isNull())
          uses.insert(definition->elementId());
      }
      else if (const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(e.get()))
        dimensionCells(*dimension, uses);
      else if (e->isKindOf(OdDgTerrain::desc()))
        terrainCells(*e, uses);
      if (!dependencyCells(*e, uses))
        return false;
      for (std::size_t i = 0; i < e->getHatchPatternCount(); ++i)
        if (const OdDgHatchPatternEntry* pattern = e->getHatchPatternAt(i))
          if (pattern->type == OdDgHatchPatternEntry::kSymbol)
            insertHandle(pattern->symbol, uses);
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
  // The order matters in erase mode: what an earlier step erased no longer
  // counts as a user in the later ones.
  if (flags & (kRemoveEmptyTexts | kRemoveSpaceOnlyTexts))
    removeEmptyTexts((flags & kRemoveEmptyTexts) != 0, (flags & kRemoveSpaceOnlyTexts) != 0, result);
  if (flags & kRemoveEmptyCells)
    removeEmptyCells(result);
  if (flags & kRemoveUnusedSharedCellDefinitions)
    removeUnusedSharedCellDefinitions(result);
  if (flags & kRemoveUnusedDimensionStyles)
    removeUnusedStyles(true, result);
  if (flags & kRemoveUnusedMultilineStyles)
    removeUnusedStyles(false, result);
  if (flags & kRemoveUnusedTextStyles)
    removeUnusedTextStyles(result);
  if (flags & kRemoveReferenceLevelTables)
    removeReferenceLevelTables(result);
  if (flags & kRemoveUnusedLevels)
    removeUnusedLevels(result);
  if (flags & kRemoveUnusedLineStyles)
    removeUnusedLineStyles(result);
  if (flags & kRemoveUnusedElementTemplates)
    removeUnusedElementTemplates(result);
  if (flags & kRemoveUnusedItemTypeLibraries)
    removeUnusedItemTypeLibraries(result);
  if (flags & kRemoveUnresolvedReferences)
    removeUnresolvedReferences(result);
}

void OdDgDatabase::removeEmptyTexts(bool emptyTexts, bool spaceOnlyTexts, OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  // One walk for both kinds; a text the first check erased is not judged
  // again.
  auto visit = [&](const OdDgElementId& id) {
    if (emptyTexts)
      c.checkEmptyText(id);
    if (!id.isErased() && spaceOnlyTexts)
      c.checkSpaceOnlyText(id);
  };
  c.forModelElements(false, visit);
  c.forSharedCellDefinitions(visit);
}

void OdDgDatabase::removeEmptyCells(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  c.forModelElements(true, [&](const OdDgElementId& id) { c.checkEmptyCell(id); });
  c.forSharedCellDefinitions([&](const OdDgElementId& id) { c.checkEmptyCell(id); });
}

void OdDgDatabase::removeUnresolvedReferences(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  odDgTakeUnresolvedReferences(*this, [&](const OdDgElementId& id) { c.take(id, kRemoveUnresolvedReferences); });
}

void reportUnusedElements(const OdDgElementIdMap<bool>& used, OdDgCompressDatabaseResult* result,
                          const OdUInt32& flags)
{
  for (const auto& u : used)
  {
    const OdDgElementId& id = u.first;
    if (u.second || id.isNull() || id.isErased() || !id.database())
      continue;
    if (result)
      result->addElement(id, flags);
    else
      id.database()->eraseElement(id, true);
  }
}

void OdDgDatabase::removeUnusedItemTypeLibraries(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  OdDgElementIdMap<bool> used;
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
  reportUnusedElements(used, result, kRemoveUnusedItemTypeLibraries);
}

void OdDgDatabase::removeUnusedSharedCellDefinitions(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  const std::vector<OdDgElementId> definitions = getSharedCellDefinitionTable()->members();
  OdDgElementIdMap<bool> used;
  for (const OdDgElementId& id : definitions)
    if (!id.isNull() && !id.isErased())
      used.emplace(id, false);
  if (used.empty())
    return;
  // What each definition's contents use, then what the models use.
  OdDgElementIdMap<OdDgElementIdSet> graph;
  for (const auto& u : used)
  {
    OdDgElementIdSet& uses = graph[u.first];
    OdDgElementPtr def = u.first.openObject();
    if (def.isNull())
      continue;
    for (const OdDgElementId& child : std::vector<OdDgElementId>(def->childIds()))
      if (!child.isErased() && !c.collectSharedCellUse(child, uses))
        return;
  }
  OdDgElementIdSet direct;
  bool sure = true;
  c.forModelElements(true, [&](const OdDgElementId& id) {
    if (sure)
      sure = c.collectSharedCellUse(id, direct);
  });
  // Dimension styles name the cells of their symbols (terminators,
  // prefix and suffix) by name; symbols of the cell kinds count.
  if (OdDgElement* dims = m_tables[kDgDimStyleTable].get())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(dims->childIds()))
    {
      if (!sure || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      const OdDgDimStyleTableRecord* style = dynamic_cast<const OdDgDimStyleTableRecord*>(e.get());
      if (!style)
        throw OdError(eNotThatKindOfClass);
      CDGDimStyle values;
      if (values.loadFrom(*style) != eOk)
      {
        // A body that cannot be read may name any cell.
        sure = false;
        continue;
      }
      for (int i = 0; i < 6; ++i)
      {
        const CDGDimSymbol& symbol = values.symbol(i);
        if (symbol.getType() < CDGDimSymbol::kCell)
          continue;
        const OdDgElementId cell = c.findSharedCellDefinitionByName(symbol.getName());
        if (!cell.isNull())
          direct.insert(cell);
      }
    }
  // Symbol elements kept in the line style definition table.
  if (OdDgElement* defs = m_tables[kDgLineStyleDefTable].get())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(defs->childIds()))
    {
      if (!sure || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.get() && !e->isKindOf(OdDgLineStyleDefTableRecord::desc()))
        sure = c.collectSharedCellUse(id, direct);
    }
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
      c.take(u.first, kRemoveUnusedSharedCellDefinitions);
}

void OdDgDatabase::removeReferenceLevelTables(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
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
      c.take(id, kRemoveReferenceLevelTables);
  }
}


// ---------------------------------------------------------------------------
// The steps for unused levels, text styles, dimension and multiline styles
// and element templates: candidates in a usage map, a walk that marks what
// the elements name, then the unmarked records are taken out.

void markEntryIdUsed(OdUInt32 entryId, bool lineCodes, std::map<OdUInt32, bool>& used, bool& stop)
{
  if (stop || entryId == 0 || entryId == 0x7FFFFFFEu || entryId == 0x7FFFFFFFu)
    return;
  // Line codes 1 to 6 are drawn without a table entry.
  if (lineCodes && entryId >= 1 && entryId <= 6)
    return;
  auto it = used.find(entryId);
  if (it == used.end() || it->second)
    return;
  it->second = true;
  stop = std::all_of(used.begin(), used.end(), [](const std::pair<const OdUInt32, bool>& u) { return u.second; });
}

namespace
{
constexpr OdUInt32 kNoEntry = 0xFFFFFFFFu;

// The element and, depth first, its live components; each opened once, on
// a stack of our own (files nest deeper than the call stack allows). The
// walk ends when `stop` turns true.
template <class Visit>
void walkElement(const OdDgElementId& root, Visit&& visit, const bool* stop = nullptr)
{
  std::vector<OdDgElementId> pending(1, root);
  while (!pending.empty() && !(stop && *stop))
  {
    const OdDgElementId id = pending.back();
    pending.pop_back();
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    visit(*e);
    if (!e->isComplex())
      continue;
    const std::vector<OdDgElementId>& children = e->childIds();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (!it->isNull() && !it->isErased())
        pending.push_back(*it);
  }
}

} // namespace

void forTerrainOptions(const OdDgElement& terrain,
                       const std::function<void(OdUInt32, const OdDgTerrainGraphicsSettings&)>& visit)
{
  for (const OdDgXAttributePtr& object : terrain.getXAttributeObjects(OdDgTerrainGraphicsSettingsXAttribute::kHandlerId))
  {
    const OdDgTerrainGraphicsSettingsXAttribute* option =
        dynamic_cast<const OdDgTerrainGraphicsSettingsXAttribute*>(object.get());
    if (!option)
      throw OdError(eNotThatKindOfClass);
    if (option->getXAttributeId() < 1 || option->getXAttributeId() > 14 || !option->getSettings())
      continue;
    visit(option->getXAttributeId(), *option->getSettings());
  }
}

namespace
{

// A dimension style record's level lies at byte 44 of its block; a style
// whose level is 0 names none.
OdUInt32 dimStyleLevelEntryId(const OdDgDimStyleTableRecord& style)
{
  const OdDgByteArray block = style.getStyleData();
  return OdByteReader(block.data() + 44, 4).readU32();
}

// The entry id of the dimension style a dimension links to (it stores the
// style's handle): 0 when it names none or what it names is no style.
OdUInt32 dimStyleEntryIdOf(const OdDgDimension& dimension)
{
  if (!dimension.holdsFixedPart() || !dimension.database())
    return 0;
  const OdUInt64 handle = dimension.kindRecord().fixedPart().dimStyleHandle;
  if (handle == 0)
    return 0;
  OdDgElementPtr style = dimension.database()->getElementId(handle).openObject();
  const OdDgDimStyleTableRecord* record = dynamic_cast<const OdDgDimStyleTableRecord*>(style.get());
  return record ? record->getEntryId() : 0;
}

// The text style of a text's property block, kNoEntry when it has none.
OdUInt32 blockTextStyle(const CDGTextParams& block)
{
  return block.textStyleFlag && block.textStyleEntryId != -1 ? static_cast<OdUInt32>(block.textStyleEntryId) : kNoEntry;
}
} // namespace

void markLevelUse(const OdDgElement& e, std::map<OdUInt32, bool>& used)
{
  auto mark = [&](OdUInt32 level) {
    if (level != kNoEntry)
      used[level] = true;
  };
  if (const OdDgMultiline* multiline = dynamic_cast<const OdDgMultiline*>(&e))
  {
    const OdDgMultilineData data = multiline->data();
    mark(data.originCap.levelEntryId);
    mark(data.middleCap.levelEntryId);
    mark(data.endCap.levelEntryId);
    for (const OdDgMultilineProfile& profile : data.profiles)
      mark(profile.symbology().levelEntryId);
  }
  else if (e.isKindOf(OdDgTerrain::desc()))
    forTerrainOptions(e, [&](OdUInt32, const OdDgTerrainGraphicsSettings& s) { mark(s.getLevelEntryId()); });
  else if (const OdDgDimStyleTableRecord* style = dynamic_cast<const OdDgDimStyleTableRecord*>(&e))
  {
    const OdUInt32 level = dimStyleLevelEntryId(*style);
    if (level != 0)
      mark(level);
  }
  else if (e.isKindOf(OdDgReferenceAttachmentHeader::desc()))
  {
    if (e.getLevelEntryId() != 0)
      used[e.getLevelEntryId()] = true;
  }
  if (e.header().isGraphic())
    used[e.header().levelOrSubtype] = true;
}

bool markTextStyleUse(const OdDgElement& e, std::map<OdUInt32, bool>& used, bool& stop)
{
  if (stop)
    return true;
  auto mark = [&](OdUInt32 entry) {
    if (entry != kNoEntry)
      markEntryIdUsed(entry, false, used, stop);
  };
  if (e.getElementType() == 17 || e.getElementType() == 7)
  {
    // A text or node whose fields cannot be read names a style nobody can
    // tell: the caller keeps every style then.
    OdUInt32 entry = 0;
    bool readable = true;
    if (OdDgCompactor::textStyleOf(e, entry, readable))
      mark(entry);
    else if (!readable)
      return false;
  }
  else if (const OdDgTagElement* tag = dynamic_cast<const OdDgTagElement*>(&e))
  {
    OdDgTagElement::Fields fields;
    if (tag->readFields(fields))
      mark(fields.textStyleEntryId);
  }
  else if (const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(&e))
  {
    if (dimension->holdsFixedPart())
      mark(dimension->kindRecord().fixedPart().textStyleEntryId);
    for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : e.getLinkageObjects())
    {
      if (stop)
        break;
      if (linkage.isNull() || linkage->getPrimaryId() != 0x56DE)
        continue;
      OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(linkage.get());
      if (!item.isNull())
        mark(blockTextStyle(item->textProperties()));
    }
  }
  else if (const OdDgTableElement* table = dynamic_cast<const OdDgTableElement*>(&e))
  {
    // A table read from a file keeps its body unread: what it names is not
    // known, and the caller keeps every style.
    if (table->getRowCount() == 0 && table->getColumnCount() == 0)
      return false;
    const OdDgTableElementImpl& data = table->record();
    mark(static_cast<OdUInt32>(data.textStyleId));
    for (OdInt32 further : {data.titleRowTextStyle, data.headerRowTextStyle, data.footerRowTextStyle,
                            data.headerColumnTextStyle, data.footerColumnTextStyle})
      if (further != -1)
        mark(static_cast<OdUInt32>(further));
    // A cell's text is a node the table holds itself: its block and those
    // of its texts.
    for (OdUInt32 r = 0; r < table->getRowCount() && !stop; ++r)
      for (OdUInt32 c = 0; c < table->getColumnCount() && !stop; ++c)
      {
        OdDgTableCellElementImplPtr cell = table->getCell(r, c);
        if (cell.isNull() || !cell->hasText())
          continue;
        OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
        if (node.isNull())
          continue;
        mark(blockTextStyle(node->getTextProperties()));
        for (const OdDgElementPtr& child : node->getChildren())
          if (const OdDgTextExtendedProperties* text = dynamic_cast<const OdDgTextExtendedProperties*>(child.get()))
            mark(blockTextStyle(text->getTextProperties()));
      }
  }
  else if (e.isKindOf(OdDgTerrain::desc()))
  {
    // The options whose labels carry a text style, by the index the element
    // keeps them under: triangle vertices (4), low (7) and high points (8),
    // major (3) and minor contours (2), source vertices (5), asked in this
    // order. A vertex option keeps its labels' style as its extra number,
    // a contour option as its label style.
    std::map<OdUInt32, OdUInt32> labels;
    forTerrainOptions(e, [&](OdUInt32 number, const OdDgTerrainGraphicsSettings& s) {
      if (number == 2 || number == 3)
      {
        const OdDgTerrainContourFeatureSettings* contour = dynamic_cast<const OdDgTerrainContourFeatureSettings*>(&s);
        if (!contour)
          throw OdError(eNotThatKindOfClass);
        labels[number] = static_cast<OdUInt32>(contour->getLabelTextStyleEntryId());
      }
      else if (number == 4 || number == 5 || number == 7 || number == 8)
      {
        const OdDgTerrainVertexFeatureSettings* vertex = dynamic_cast<const OdDgTerrainVertexFeatureSettings*>(&s);
        if (!vertex)
          throw OdError(eNotThatKindOfClass);
        labels[number] = static_cast<OdUInt32>(vertex->getExtraNumber());
      }
    });
    for (OdUInt32 number : {4u, 7u, 8u, 3u, 2u, 5u})
      if (labels.count(number))
        mark(labels[number]);
  }
  else if (const OdDgDimStyleTableRecord* style = dynamic_cast<const OdDgDimStyleTableRecord*>(&e))
    mark(style->getTextStyleEntryId());
  return true;
}

void markStyleUse(const OdDgElement& e, std::map<OdUInt64, bool>& used, bool dimensions)
{
  if (dimensions)
  {
    if (const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(&e))
    {
      const OdUInt32 entry = dimStyleEntryIdOf(*dimension);
      if (entry != 0)
        used[entry] = true;
    }
  }
  else if (const OdDgMultiline* multiline = dynamic_cast<const OdDgMultiline*>(&e))
  {
    const OdUInt64 handle = multiline->getMultilineStyleId();
    if (handle != 0)
      used[handle] = true;
  }
}

bool markTemplateUse(const OdDgElement& e, OdDgElementIdMap<bool>& used)
{
  OdDgDatabase* db = e.database();
  for (const OdDgXAttributePtr& object : e.getXAttributeObjects(0x583B0004))
  {
    const OdDgTemplateIdXAttribute* x = dynamic_cast<const OdDgTemplateIdXAttribute*>(object.get());
    if (!x)
      throw OdError(eNotThatKindOfClass);
    // An X-attribute too short for its id names a template nobody can
    // tell: the caller keeps every template then.
    if (x->getData().size() < 9)
      return false;
    used[db ? db->getElementId(x->getTemplateId()) : OdDgElementId()] = true;
  }
  return true;
}

void OdDgDatabase::removeUnusedLevels(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  OdDgElementPtr levels = m_tables[kDgLevelTable];
  std::map<OdUInt32, bool> used;
  c.forTableRecords(levels.get(), [&](const OdDgElementId& id) {
    OdDgElementPtr level = id.openObject();
    if (level.isNull())
      return;
    if (!level->isKindOf(OdDgLevelTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    used.emplace(odDgTableRecordEntryId(level.get()), false);
  });
  auto visit = [&](const OdDgElementId& id) { walkElement(id, [&](const OdDgElement& e) { markLevelUse(e, used); }); };
  c.forModelElements(true, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgDimStyleTable].get(), visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  c.forTableRecords(levels.get(), [&](const OdDgElementId& id) {
    OdDgElementPtr level = id.openObject();
    if (level.isNull())
      return;
    const OdUInt32 entry = odDgTableRecordEntryId(level.get());
    const auto it = used.find(entry);
    // The default level stays, used or not.
    if (entry != 64 && it != used.end() && !it->second)
      c.take(id, kRemoveUnusedLevels);
  });
}

void OdDgDatabase::removeUnusedTextStyles(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  OdDgElement* table = m_tables[kDgTextStyleTable].get();
  std::map<OdUInt32, bool> used;
  std::vector<std::pair<OdDgElementId, CDGTextStyle>> styles;
  // Set until there is a candidate: nothing to look for.
  bool stop = true;
  c.forTableRecords(table, [&](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return;
    // A record of another class in the table is a damaged database.
    if (!e->isKindOf(OdDgTextStyleTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    // A style whose fields cannot be read is no candidate: it stays.
    CDGTextStyle style;
    if (!odDgReadTextStyleRecord(*e, style))
      return;
    used.emplace(style.getEntryId(), false);
    styles.emplace_back(id, style);
    stop = false;
  });
  if (stop)
    return;
  bool sure = true;
  auto visit = [&](const OdDgElementId& id) {
    if (sure && !stop)
      walkElement(id, [&](const OdDgElement& e) { sure = sure && markTextStyleUse(e, used, stop); }, &stop);
  };
  c.forModelElements(true, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgDimStyleTable].get(), visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  if (!sure || stop)
    return;
  // A used style keeps its parent: one pass in table order, so a style
  // marked only by one after it does not pass the mark on.
  for (const auto& entry : styles)
  {
    const OdUInt32 parent = entry.second.data().parentEntryId;
    const auto it = used.find(entry.second.getEntryId());
    if (parent != 0 && it != used.end() && it->second)
      used[parent] = true;
  }
  for (const auto& entry : styles)
    if (!entry.first.isErased() && !used[entry.second.getEntryId()])
      c.take(entry.first, kRemoveUnusedTextStyles);
}

void OdDgDatabase::removeUnusedStyles(bool dimensions, OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  OdDgElement* table = m_tables[dimensions ? kDgDimStyleTable : kDgMultilineStyleTable].get();
  std::map<OdUInt64, bool> used;
  c.forTableRecords(table, [&](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return;
    if (!e->isKindOf(dimensions ? OdDgDimStyleTableRecord::desc() : OdDgMultilineStyleTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    used.emplace(dimensions ? OdUInt64(odDgTableRecordEntryId(e.get())) : id.getHandle(), false);
  });
  auto visit = [&](const OdDgElementId& id) {
    walkElement(id, [&](const OdDgElement& e) { markStyleUse(e, used, dimensions); });
  };
  c.forModelElements(false, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  c.forTableRecords(table, [&](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return;
    // Unnamed styles and those without a key are kept whatever uses them.
    const OdUInt64 key = dimensions ? OdUInt64(odDgTableRecordEntryId(e.get())) : id.getHandle();
    if (odDgTableRecordName(e.get()).isEmpty() || key == 0)
      return;
    const auto it = used.find(key);
    if (it != used.end() && !it->second)
      c.take(id, dimensions ? kRemoveUnusedDimensionStyles : kRemoveUnusedMultilineStyles);
  });
}

void OdDgDatabase::removeUnusedElementTemplates(OdDgCompressDatabaseResult* result)
{
  OdDgCompactor c{this, result};
  // The template tree: each template with the one that contains it (null
  // for the table's own) and those it contains. A node is stored after its
  // descent, so a template met twice keeps the node stored last.
  struct Node
  {
    OdDgElementId parent;
    OdDgElementIdSet children;
  };
  OdDgElementIdMap<Node> tree;
  for (const OdDgElementId& top : getElementTemplateTable()->members())
  {
    if (top.isNull() || top.isErased())
      continue;
    // Post-order on a stack of our own; `path` guards against a damaged
    // file that nests a template in itself.
    struct Frame
    {
      OdDgElementId id;
      Node node;
      std::vector<OdDgElementId> pendingChildren;
    };
    std::vector<Frame> stack;
    OdDgElementIdSet path;
    auto enter = [&](const OdDgElementId& id, const OdDgElementId& parent) {
      OdDgElementPtr t = id.openObject();
      if (t.isNull())
        return;
      if (!t->isKindOf(OdDgElementTemplate::desc()))
        throw OdError(eNotThatKindOfClass);
      Frame f;
      f.id = id;
      f.node.parent = parent;
      const std::vector<OdDgElementId>& children = t->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!it->isNull() && !it->isErased())
          f.pendingChildren.push_back(*it);
      path.insert(id);
      stack.push_back(std::move(f));
    };
    enter(top, OdDgElementId());
    while (!stack.empty())
    {
      Frame& f = stack.back();
      if (f.pendingChildren.empty())
      {
        tree[f.id] = f.node;
        path.erase(f.id);
        stack.pop_back();
        continue;
      }
      const OdDgElementId child = f.pendingChildren.back();
      f.pendingChildren.pop_back();
      if (path.count(child))
        continue;
      f.node.children.insert(child);
      const OdDgElementId parent = f.id;
      enter(child, parent);
    }
  }
  OdDgElementIdMap<bool> used;
  for (const auto& node : tree)
    used.emplace(node.first, false);
  if (used.empty())
    return;
  bool sure = true;
  auto visit = [&](const OdDgElementId& id) {
    if (sure)
      walkElement(id, [&](const OdDgElement& e) { sure = sure && markTemplateUse(e, used); });
  };
  c.forModelElements(true, visit);
  c.forSharedCellDefinitions(visit);
  c.forTableRecords(m_tables[kDgLineStyleDefTable].get(), visit);
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_collections[kDgOtherNonModelElements]))
    if (!id.isErased())
      visit(id);
  if (!sure)
    return;
  // A used template keeps every template nested in it and those it is
  // nested in; the visited set ends a damaged cyclic tree.
  std::vector<OdDgElementId> marked;
  for (const auto& u : used)
    if (u.second)
      marked.push_back(u.first);
  for (const OdDgElementId& id : marked)
  {
    std::vector<OdDgElementId> down(1, id);
    OdDgElementIdSet seen(down.begin(), down.end());
    while (!down.empty())
    {
      const OdDgElementId d = down.back();
      down.pop_back();
      const auto node = tree.find(d);
      if (node == tree.end())
        continue;
      for (auto k = node->second.children.rbegin(); k != node->second.children.rend(); ++k)
        if (seen.insert(*k).second)
        {
          used[*k] = true;
          down.push_back(*k);
        }
    }
    OdDgElementIdSet climbed;
    for (auto node = tree.find(id); node != tree.end() && !node->second.parent.isNull() &&
                                    climbed.insert(node->second.parent).second;
         node = tree.find(node->second.parent))
      used[node->second.parent] = true;
  }
  reportUnusedElements(used, result, kRemoveUnusedElementTemplates);
}
