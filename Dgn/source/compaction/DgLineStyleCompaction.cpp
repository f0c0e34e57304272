// Compaction of line styles: the styles of the line style table that no
// element, style record or level uses, then the definition records that no
// remaining style reaches.
#include <map>
#include <set>
#include <vector>

#include "compaction/DgCompaction.h"
#include "terrain/DgTerrainElements.h"
#include "database/DgDatabase.h"
#include "linkages/DgHatchPatternKinds.h"
#include "levels/DgLevelClasses.h"
#include "rsc/DgLineStyleResources.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "text/DgTextTableClasses.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "text/DgTextExtendedProperties.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleOverrideFlags.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "extensions/DgXAttributesTerrainSettings.h"

namespace
{
struct LineStyleUsage
{
  std::map<OdUInt32, bool> used;
  // Every style is used: nothing more to look for.
  bool stop = false;
  // An element keeps line styles in fields this library does not read:
  // no style may be taken out.
  bool unsure = false;

  // Line codes 1 to 6, 0 and the by-level and by-cell codes name no style.
  void mark(OdUInt32 id) { markEntryIdUsed(id, true, used, stop); }

  void markSymbology(const OdDgMultilineSymbology& s) { mark(s.lineStyle); }

  // The decorations (background border, underline, overline) of a text,
  // a text node or a dimension's text item: a decoration that is present
  // names its line style when `own` says the element's value is its own
  // rather than its text style's.
  void markDecorations(const CDGTextParams& block, bool ownBackground, bool ownUnderline, bool ownOverline)
  {
    if (block.backgroundFlag && ownBackground)
      mark(block.backgroundBorderLineStyle);
    if (block.underlineStyleFlag && ownUnderline)
      mark(block.underlineLineStyle);
    if (block.overlineStyleFlag && ownOverline)
      mark(block.overlineLineStyle);
  }

  void markTextElement(const OdDgElement& e)
  {
    const OdDgTextExtendedProperties* text = dynamic_cast<const OdDgTextExtendedProperties*>(&e);
    const OdDgTextStyleOverrideFlags* overrides = dynamic_cast<const OdDgTextStyleOverrideFlags*>(&e);
    if (!text || !overrides)
      return;
    // Two flags each may say the underline's and the overline's line style
    // is the text's own; either keeps it.
    markDecorations(text->getTextProperties(), overrides->getBackgroundBorderLineStyleOverrideFlag(),
                    overrides->getUnderlineStyleOverrideFlag() || overrides->getUnderlineLineStyleOverrideFlag(),
                    overrides->getOverlineStyleOverrideFlag() || overrides->getOverlineLineStyleOverrideFlag());
  }

  void markDimension(const OdDgDimension& dimension)
  {
    if (dimension.holdsFixedPart())
    {
      mark(dimension.getDimensionLineStyleEntryId());
      // The witness lines' own triple.
      mark(dimension.dimensionRecord().fixedPart().lineStyle);
    }
    OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kTerminatorSymbology);
    if (!option.isNull())
    {
      const OdDgDimOptionTerminatorSymbology* symbology =
          dynamic_cast<const OdDgDimOptionTerminatorSymbology*>(option.get());
      if (!symbology)
        throw OdError(eNotThatKindOfClass);
      if (symbology->getUseStyle())
        mark(symbology->getStyle());
    }
    for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : dimension.getLinkageObjects())
    {
      if (stop)
        break;
      if (linkage.isNull() || linkage->getPrimaryId() != 0x56DE)
        continue;
      OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::cast(linkage.get());
      if (!point.isNull())
      {
        // The point's own line style: its third value, switched on by flag
        // bit 3 (the other values are its colour and weight).
        if (point->hasValue3())
          mark(static_cast<OdUInt32>(point->getValue3()));
        continue;
      }
      // A text item's decorations count where its attribute flags say the
      // line style is its own (the text override bits 21, 26 and 29).
      OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(linkage.get());
      if (!item.isNull())
        markDecorations(item->textProperties(), item->getBlockFlagA(21), item->getBlockFlagA(26),
                        item->getBlockFlagA(29));
    }
  }

  // The visitor of the walk: the styles named by one element (not its
  // components).
  void markLineStyleUse(const OdDgElement& e)
  {
    const int type = e.getElementType();
    if (const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(&e))
      markDimension(*dimension);
    else if (type == 17 || type == 7)
      markTextElement(e);
    else if (const OdDgTableElement* table = dynamic_cast<const OdDgTableElement*>(&e))
    {
      // A table read from a file keeps its body unread: what its cells name
      // is not known, and no style may be taken out.
      if (table->getRowCount() == 0 && table->getColumnCount() == 0)
      {
        unsure = true;
        stop = true;
        return;
      }
      mark(static_cast<OdUInt32>(table->getDefaultEdgeLineStyle()));
      for (OdUInt32 r = 0; r < table->getRowCount() && !stop; ++r)
        for (OdUInt32 c = 0; c < table->getColumnCount() && !stop; ++c)
        {
          OdDgTableCellElementImplPtr cell = table->getCell(r, c);
          if (cell.isNull())
            continue;
          for (const OdDgTableCellSymbology& edge : {cell->getTopEdgeSymbology(), cell->getBottomEdgeSymbology(),
                                                     cell->getLeftEdgeSymbology(), cell->getRightEdgeSymbology()})
            if (!edge.isLineStyleByDefault())
              mark(static_cast<OdUInt32>(edge.getLineStyleEntryId()));
          if (!cell->hasText())
            continue;
          OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
          if (!node.isNull())
            markTextElement(*node);
        }
    }
    else if (e.isKindOf(OdDgTerrain::desc()))
      forTerrainOptions(e, [&](OdUInt32, const OdDgTerrainGraphicsSettings& option) {
        if (!stop)
          mark(static_cast<OdUInt32>(option.getLineStyleEntryId()));
      });
    else if (const OdDgMultiline* multiline = dynamic_cast<const OdDgMultiline*>(&e))
    {
      // Every cap and profile names its style, whatever its own switches say.
      markSymbology(multiline->getOriginCapSymbology());
      markSymbology(multiline->getMiddleCapSymbology());
      markSymbology(multiline->getEndCapSymbology());
      for (OdUInt32 i = 0; i < multiline->getProfilesCount() && !stop; ++i)
      {
        OdDgMultilineProfile p;
        if (multiline->getProfile(i, p) == eOk)
          markSymbology(p.symbology());
      }
    }
    else if (const OdDgTextStyleTableRecord* textStyle = dynamic_cast<const OdDgTextStyleTableRecord*>(&e))
    {
      // The style's own switches; the values as its parents resolve them.
      const OdUInt32 flags = textStyle->fields().data().flags;
      if (flags & OdDgTextStyleData::kBackground)
        mark(textStyle->getBackgroundLineStyle());
      if (flags & OdDgTextStyleData::kUnderlineStyle)
        mark(textStyle->getUnderlineLineStyle());
      if (flags & OdDgTextStyleData::kOverlineStyle)
        mark(textStyle->getOverlineLineStyle());
    }
    else if (const OdDgDimStyleTableRecord* dimStyle = dynamic_cast<const OdDgDimStyleTableRecord*>(&e))
    {
      CDGDimStyle values;
      if (values.loadFrom(*dimStyle) != eOk)
      {
        // A body that cannot be read may name any style.
        unsure = true;
        stop = true;
        return;
      }
      mark(values.getDimLineSettings().getDimLineStyleEntryId());
      if (values.getExtSettings().getUseExtensionLineStyle())
        mark(values.getExtSettings().getExtensionLineStyle());
      if (values.getTerminatorSettings().getUseTerminatorLineStyle())
        mark(values.getTerminatorSettings().getTerminatorLineStyle());
    }
    else if (const OdDgMultilineStyleTableRecord* ml = dynamic_cast<const OdDgMultilineStyleTableRecord*>(&e))
    {
      OdDgMultilineSymbology s;
      ml->getOriginCap(s);
      markSymbology(s);
      ml->getEndCap(s);
      markSymbology(s);
      ml->getMiddleCap(s);
      markSymbology(s);
      for (OdUInt32 i = 0; i < ml->getProfilesCount() && !stop; ++i)
      {
        OdDgMultilineProfile p;
        ml->getProfile(i, p);
        markSymbology(p.symbology());
      }
    }
    else if (const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(&e))
    {
      mark(level->getElementLineStyleEntryId());
      if (level->getUseOverrideLineStyle())
        mark(level->getOverrideLineStyleEntryId());
    }
    if (stop || !e.header().isGraphic())
      return;
    mark(static_cast<OdUInt32>(e.getLineStyleEntryId()));
    for (std::size_t i = 0; i < e.getHatchPatternCount() && !stop; ++i)
    {
      const OdDgHatchPatternEntry* p = e.getHatchPatternAt(i);
      const OdDgHatchPatternValues* values = p ? dynamic_cast<const OdDgHatchPatternValues*>(p->pattern.get()) : nullptr;
      if (values && values->hasLineStyle())
        mark(static_cast<OdUInt32>(values->getLineStyle()));
    }
  }

  // The element and, depth first, its components, on a stack of our own.
  void walk(const OdDgElementId& root)
  {
    std::vector<OdDgElementId> pending(1, root);
    while (!pending.empty() && !stop)
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      markLineStyleUse(*e);
      const std::vector<OdDgElementId>& children = e->childIds();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!it->isNull() && !it->isErased())
          pending.push_back(*it);
    }
  }
};

OdDgLineStyleTableRecordPtr styleRecord(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdDgLineStyleTableRecordPtr();
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(e.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  return style;
}
} // namespace

void OdDgDatabase::removeUnusedLineStyles(OdDgCompressDatabaseResult* result)
{
  OdDgElementPtr table = m_tables[kDgLineStyleTable];
  LineStyleUsage usage;
  if (table.get())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
      if (!id.isErased())
        if (OdDgLineStyleTableRecordPtr style = styleRecord(id))
          usage.used.emplace(style->getEntryId(), false);
  // Without styles there is nothing to do, definitions included.
  if (usage.used.empty())
    return;

  for (OdUInt32 i = 0; i < numModels() && !usage.stop; ++i)
  {
    OdDgModel* model = modelAt(i);
    if (!model || model->isErased())
      continue;
    for (const auto* list : {&model->graphicElementIds(), &model->controlElementIds()})
      for (const OdDgElementId& id : std::vector<OdDgElementId>(*list))
      {
        if (usage.stop)
          break;
        if (!id.isErased())
          usage.walk(id);
      }
  }
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_collections[kDgSharedCellDefinitions]))
    if (!usage.stop && !id.isErased())
      usage.walk(id);
  for (OdDgBuiltinTable t : {kDgTextStyleTable, kDgDimStyleTable, kDgMultilineStyleTable, kDgLineStyleDefTable,
                             kDgLevelTable})
    if (OdDgElement* records = m_tables[t].get())
      for (const OdDgElementId& id : std::vector<OdDgElementId>(records->childIds()))
      {
        if (usage.stop)
          break;
        if (!id.isErased())
          usage.walk(id);
      }

  OdDgElementIdSet removed;
  if (!usage.stop)
  {
    for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
    {
      if (id.isErased())
        continue;
      OdDgLineStyleTableRecordPtr style = styleRecord(id);
      if (style.isNull())
        continue;
      auto it = usage.used.find(style->getEntryId());
      if (it == usage.used.end() || it->second)
        continue;
      if (result)
      {
        removed.insert(id);
        result->addElement(id, kRemoveUnusedLineStyles);
      }
      else
        eraseElement(id, true);
    }
  }
  removeUnusedLineStyleDefinitions(removed, result);
}

namespace
{
// The definitions one definition's resource names: by handle, or, for a
// reference kept without one, the definition its type and number find in
// the file (the record the drawing takes; a number that finds none names a
// resource file's definition, which is no element).
void definitionReferences(const OdDgLineStyleResource* resource, OdDgDatabase& db, OdDgElementIdSet& out)
{
  auto reference = [&](OdUInt64 handle, int type, OdInt32 number) {
    if (handle != 0)
    {
      const OdDgElementId id = db.getElementId(handle);
      if (!id.isNull())
        out.insert(id);
      return;
    }
    OdDgLineStyleDefTableRecordPtr found = odDgFindLineStyleDefinition(&db, static_cast<OdUInt32>(number), type);
    if (!found.isNull() && !found->elementId().isNull())
      out.insert(found->elementId());
  };
  if (auto* compound = dynamic_cast<const OdDgCompoundLineStyleResource*>(resource))
  {
    for (OdUInt32 i = 0; i < compound->getComponentsCount(); ++i)
    {
      OdDgCompoundComponentInfo c;
      if (!compound->getComponent(i, c))
        continue;
      const int type = c.getType();
      if (type == kLsTypeCompound || type == kLsTypeLinePoint || type == kLsTypeLineCode)
        reference(c.handle, type, c.getId());
    }
  }
  else if (auto* linePoint = dynamic_cast<const OdDgLinePointResource*>(resource))
  {
    reference(linePoint->getLineCodeHandle(), linePoint->getLineCodeType(), linePoint->getLineCodeId());
    for (OdUInt32 i = 0; i < linePoint->getSymbolsCount(); ++i)
    {
      OdDgLinePointSymbolInfo s;
      if (linePoint->getSymbol(i, s))
        reference(s.handle, s.getType(), s.getId());
    }
  }
  else if (auto* symbol = dynamic_cast<const OdDgPointSymbolResource*>(resource))
  {
    const OdDgElementId id = db.getElementId(symbol->getSymbolHandle());
    if (!id.isNull())
      out.insert(id);
  }
}
} // namespace

void OdDgDatabase::removeUnusedLineStyleDefinitions(const OdDgElementIdSet& removedStyles,
                                                     OdDgCompressDatabaseResult* result)
{
  OdDgElementPtr defTable = m_tables[kDgLineStyleDefTable];
  if (defTable.isNull())
    return;
  OdDgElementIdMap<OdDgElementIdSet> references;
  OdDgElementIdMap<bool> used;
  const std::vector<OdDgElementId> definitions = defTable->childIds();
  for (const OdDgElementId& id : definitions)
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    OdDgElementIdSet& refs = references[id];
    used.emplace(id, false);
    if (auto* def = dynamic_cast<OdDgLineStyleDefTableRecord*>(e.get()))
      if (OdSmartPtr<OdDgLineStyleResource> resource = def->getResource())
        definitionReferences(resource.get(), *this, refs);
  }
  // Definitions of the styles that stay.
  if (OdDgElement* styles = m_tables[kDgLineStyleTable].get())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(styles->childIds()))
    {
      if (id.isErased() || removedStyles.count(id))
        continue;
      OdDgLineStyleTableRecordPtr style = styleRecord(id);
      if (style.isNull() || !style->getFlagBit0())
        continue;
      auto it = used.find(style->getDefinitionId());
      if (it != used.end())
        it->second = true;
    }
  // What a kept definition names is kept, however deep; an id reached
  // again while marked ends its branch, so reference cycles end.
  std::vector<OdDgElementId> pending;
  for (const auto& u : used)
    if (u.second)
      pending.push_back(u.first);
  while (!pending.empty())
  {
    const OdDgElementId id = pending.back();
    pending.pop_back();
    auto refs = references.find(id);
    if (refs == references.end())
      continue;
    for (const OdDgElementId& r : refs->second)
    {
      bool& mark = used[r];
      if (!mark)
      {
        mark = true;
        pending.push_back(r);
      }
    }
  }
  for (const auto& u : used)
  {
    if (u.second || u.first.isErased())
      continue;
    if (result)
      result->addElement(u.first, kRemoveUnusedLineStyles);
    else
      eraseElement(u.first, true);
  }
}
