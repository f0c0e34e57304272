#include "remapping/DgCloneRemap.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "storage/DgDeferredLoading.h"
// The pattern objects, beside the pattern entries of the element core.
#include "linkages/DgHatchPatternKinds.h"
#include "linkages/DgValueLinkages.h"
#include "dimensions/DgDimensionTextItem.h"
#include "linkages/DgLinkageKinds.h"
#include "elements/DgTextPropertyBlock.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelTable.h"
#include "linestyles/DgLineStyleRecord.h"
#include "extensions/DgNamedControls.h"
#include "tables/DgTables.h"
#include "record/DgXAttributes.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "tags/DgTagElements.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kByCell = 0xFFFFFFFEu;
constexpr OdInt32 kStyleByCell = 0x7FFFFFFE;
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;
// Where a font record keeps its entry id.
constexpr std::size_t kFontEntryAt = 44;
// A table the database has; asking the database for its table by kind
// would make a missing one, and a remap has no business adding tables.
template <class Table> OdSmartPtr<Table> existingTable(const OdDgElementId& id)
{
  return OdSmartPtr<Table>(Table::cast(id.openObject().get()));
}

bool crossesDatabases(const OdDgIdMapping& mapping)
{
  OdDgDatabase* from = mapping.originDatabase();
  OdDgDatabase* to = mapping.destinationDatabase();
  return from && to && from != to;
}

// The record that an earlier remap of this operation brought or found.
OdDgElementPtr mappedRecord(const OdDgIdMapping& mapping, const OdDgElementId& source)
{
  OdDgIdPair pair(source);
  if (!mapping.lookup(pair) || pair.value.isNull() || pair.value.isErased())
    return OdDgElementPtr();
  return pair.value.openObject();
}

// A copy of a record of the origin as a new element of the destination:
// same class, same record bytes, a handle of its own above every handle of
// both databases. Clones keep their originals' handles where they are free,
// so a copy must not take one that an element of the origin may still want.
OdDgElementPtr copyInto(OdDgDatabase* origin, OdDgDatabase* destination, const OdDgElement& record)
{
  OdDgElementPtr copy = OdDgElement::cast(record.isA()->create().get());
  if (copy.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDgByteArray& bytes = record.recordBytes();
  if (bytes.size() >= OdDgRecord::kHeaderSize)
  {
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), record.recordSubType());
    copy->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  }
  copy->setXAttributeSet(record.xAttributeSet());
  const OdUInt64 above = std::max(origin->getHandleSeed(), destination->getHandleSeed());
  destination->addElement(copy.get(), above + 1);
  return copy;
}

OdUInt32 rawEntry(const OdDgElement& record)
{
  const OdDgByteArray& bytes = record.recordBytes();
  return rawTableEntryNumber(record.header(), bytes.data(), bytes.size());
}

// The live record of a generic table whose stored entry id is `entryId`.
OdDgElementPtr recordByEntry(const OdDgElementPtr& table, OdUInt32 entryId)
{
  if (table.isNull())
    return OdDgElementPtr();
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr record = id.openObject();
    if (!record.isNull() && rawEntry(*record) == entryId)
      return record;
  }
  return OdDgElementPtr();
}
} // namespace

namespace
{
constexpr OdUInt16 kDimensionLinkage = 0x56DE;

// What an entry id of a text property block names in the mapping's
// destination, by the kind of record it names.
OdUInt32 mapTextReference(OdDgIdMapping& mapping, OdDgTextReferenceKind kind, OdUInt32 value)
{
  switch (kind)
  {
  case OdDgTextReferenceKind::kFont:
    return odDgRemapFontEntryId(mapping, value);
  case OdDgTextReferenceKind::kLineStyle:
    return static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(value)));
  case OdDgTextReferenceKind::kColor:
    return odDgRemapColorIndex(mapping, value);
  case OdDgTextReferenceKind::kTextStyle:
    // No text style: -1 as stored.
    return value == 0xFFFFFFFFu ? value : OdDgDatabase::remapTextStyleEntryId(value, &mapping);
  }
  return value;
}

// Dimension linkages (0x56DE) name records by number too. Each changed
// linkage is stored again in its place; the others keep their bytes.
bool translateDimensionLinkages(OdDgElement& clone, OdDgIdMapping& mapping)
{
  bool changed = false;
  const std::size_t n = clone.linkages().count(kDimensionLinkage);
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdDgLinkageBytes bytes = *clone.linkages().linkages(kDimensionLinkage)[i];
    OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::createFromRawData(bytes.data(), bytes.size());
    if (odDgTranslateDimensionLinkageIds(linkage.get(), mapping) && odDgStoreLinkage(clone, i, *linkage) == eOk)
      changed = true;
  }
  return changed;
}
} // namespace

void odDgCollectDimensionLinkageIds(const OdRxObject* linkage, OdDgDatabase* database, OdDgFiler* filer)
{
  if (OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::cast(linkage))
  {
    if (point->hasValue3())
      OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(point->getValue3()), database,
                                             filer);
    return;
  }
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(linkage);
  if (item.isNull())
    return;
  odDgCollectTextPropertyReferences(item->textProperties(), [&](OdDgTextReferenceKind kind, OdUInt32 value) {
    switch (kind)
    {
    case OdDgTextReferenceKind::kFont:
      OdDgDatabase::collectFontForClone(value, database, filer);
      break;
    case OdDgTextReferenceKind::kLineStyle:
      OdDgDatabase::collectLineStyleForClone(value, database, filer);
      break;
    case OdDgTextReferenceKind::kTextStyle:
      // -1: no text style.
      if (value != 0xFFFFFFFFu)
        OdDgDatabase::collectTextStyleForClone(value, database, filer);
      break;
    case OdDgTextReferenceKind::kColor:
      break;
    }
  });
}

bool odDgTranslateDimensionLinkageIds(OdRxObject* linkage, OdDgIdMapping& mapping)
{
  if (OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::cast(linkage))
  {
    if (!point->hasValue3())
      return false;
    const OdInt32 style = point->getValue3();
    const OdInt32 mapped = odDgRemapLineStyleEntryId(mapping, style);
    if (mapped == style)
      return false;
    point->setValue3(mapped);
    return true;
  }
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(linkage);
  if (item.isNull())
    return false;
  // The fonts, line styles, colours and text style of the item's block,
  // under the same conditions as a text's block.
  const CDGTextParams before = item->textProperties();
  CDGTextParams after = before;
  odDgTranslateTextPropertyReferences(
      after, [&](OdDgTextReferenceKind kind, OdUInt32 value) { return mapTextReference(mapping, kind, value); });
  if (after == before)
    return false;
  // Only what changed is set: the setters add the flags their fields
  // imply, and a field out of use stays out of use. A group is set whole,
  // its weight and scales as they were.
  if (after.bigFontEntryId != before.bigFontEntryId)
    item->setBlockField(39, after.bigFontEntryId);
  if (after.textStyleEntryId != before.textStyleEntryId)
    item->setBlockField(47, static_cast<OdUInt32>(after.textStyleEntryId));
  if (after.colorIndex != before.colorIndex)
    item->setBlockField(57, after.colorIndex);
  if (after.backgroundBorderLineStyle != before.backgroundBorderLineStyle ||
      after.backgroundBorderColor != before.backgroundBorderColor ||
      after.backgroundFillColor != before.backgroundFillColor)
    item->setLineGroup1(after.backgroundBorderLineStyle, after.backgroundBorderWeight, after.backgroundBorderColor,
                        after.backgroundFillColor, after.backgroundBorderPaddingX, after.backgroundBorderPaddingY);
  if (after.underlineLineStyle != before.underlineLineStyle || after.underlineColor != before.underlineColor)
    item->setLineGroup2(after.underlineColor, after.underlineLineStyle, after.underlineWeight);
  if (after.overlineLineStyle != before.overlineLineStyle || after.overlineColor != before.overlineColor)
    item->setLineGroup3(after.overlineColor, after.overlineLineStyle, after.overlineWeight);
  return true;
}

OdUInt32 odDgRemapLevelEntryId(OdDgIdMapping& mapping, OdUInt32 entryId)
{
  if (!crossesDatabases(mapping))
    return entryId;
  // A level this operation cloned or brought over already answers through
  // the database's own mapping; only a level it has not seen is looked for
  // by name or copied.
  const OdUInt32 cloned = OdDgDatabase::remapLevelEntryId(entryId, &mapping);
  if (cloned != entryId)
    return cloned;
  OdDgDatabase* from = mapping.originDatabase();
  OdDgDatabase* to = mapping.destinationDatabase();
  OdDgLevelTablePtr fromTable = existingTable<OdDgLevelTable>(from->getLevelTableId());
  const OdDgElementId sourceId = fromTable.isNull() ? OdDgElementId() : fromTable->getAt(entryId, false);
  if (sourceId.isNull())
    return entryId;
  if (OdDgLevelTableRecordPtr known = OdDgLevelTableRecord::cast(mappedRecord(mapping, sourceId).get()))
    return known->getEntryId();
  OdDgLevelTableRecordPtr source = OdDgLevelTableRecord::cast(sourceId.openObject().get());
  OdDgLevelTablePtr toTable = existingTable<OdDgLevelTable>(to->getLevelTableId());
  if (source.isNull() || toTable.isNull())
    return entryId;
  OdDgElementId target = toTable->getAt(source->getName(), false);
  // A level the destination lacks comes over whole; the table gives it a
  // free entry id when its own is taken there.
  if (target.isNull())
    target = odDgLevelTableAdd(toTable.get(), copyInto(from, to, *source).get());
  mapping.assign(OdDgIdPair(sourceId, target, true, true));
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(target.openObject().get());
  return level.isNull() ? entryId : level->getEntryId();
}

OdInt32 odDgRemapLineStyleEntryId(OdDgIdMapping& mapping, OdInt32 entryId)
{
  if (!crossesDatabases(mapping) || entryId < 8 || entryId == kStyleByCell || entryId == kStyleByLevel)
    return entryId;
  // As for levels: the database's mapping first, the search by name and
  // the copy only for a style it does not know.
  const OdUInt32 cloned = OdDgDatabase::remapLineStyleEntryId(static_cast<OdUInt32>(entryId), &mapping);
  if (cloned != static_cast<OdUInt32>(entryId))
    return static_cast<OdInt32>(cloned);
  OdDgDatabase* from = mapping.originDatabase();
  OdDgDatabase* to = mapping.destinationDatabase();
  OdDgLineStyleTablePtr fromTable = existingTable<OdDgLineStyleTable>(from->getLineStyleTableId());
  if (fromTable.isNull())
    return entryId;
  const OdDgElementId sourceId = fromTable->getAt(static_cast<OdUInt32>(entryId), false);
  OdDgLineStyleTableRecordPtr source = OdDgLineStyleTableRecord::cast(sourceId.openObject().get());
  // The table answers "Solid" for a number it does not know: that is no
  // style of this number.
  if (source.isNull() || source->getEntryId() != static_cast<OdUInt32>(entryId))
    return entryId;
  if (OdDgLineStyleTableRecordPtr known = OdDgLineStyleTableRecord::cast(mappedRecord(mapping, sourceId).get()))
    return static_cast<OdInt32>(known->getEntryId());
  OdDgLineStyleTablePtr toTable = existingTable<OdDgLineStyleTable>(to->getLineStyleTableId());
  if (toTable.isNull())
    return entryId;
  // Styles of the resource files are found by name in every database.
  OdDgElementId target = toTable->getAt(source->getName(), false);
  if (target.isNull() && sourceId.database() == from)
  {
    OdDgLineStyleTableRecordPtr copy = OdDgLineStyleTableRecord::cast(copyInto(from, to, *source).get());
    // The definition is an element of the origin: its handle means
    // something else (or nothing) in the destination, so only a definition
    // this operation cloned stays named.
    const OdUInt64 definition = source->fields().getDefinitionHandle();
    if (definition)
    {
      OdDgIdPair pair(from->getElementId(definition));
      copy->setDefinitionId(mapping.lookup(pair) ? pair.value : OdDgElementId());
    }
    if (toTable->add(copy.get()) != eOk)
      return entryId;
    target = copy->elementId();
  }
  if (target.isNull())
    return entryId;
  mapping.assign(OdDgIdPair(sourceId, target, true, true));
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(target.openObject().get());
  return style.isNull() ? entryId : static_cast<OdInt32>(style->getEntryId());
}

OdUInt32 odDgRemapFontEntryId(OdDgIdMapping& mapping, OdUInt32 entryId)
{
  if (!crossesDatabases(mapping))
    return entryId;
  const OdUInt32 cloned = OdDgDatabase::remapFontEntryId(entryId, &mapping);
  if (cloned != entryId)
    return cloned;
  OdDgDatabase* from = mapping.originDatabase();
  OdDgDatabase* to = mapping.destinationDatabase();
  OdDgElementPtr source = recordByEntry(from->getFontTableId().openObject(), entryId);
  if (source.isNull())
    return entryId;
  if (OdDgElementPtr known = mappedRecord(mapping, source->elementId()))
    return rawEntry(*known);
  OdDgElementPtr toTable = to->getFontTableId().openObject();
  if (toTable.isNull())
    return entryId;
  // A font keeps its name in its own fields, not in a name linkage.
  const OdDgFontTableRecord* sourceFont = dynamic_cast<const OdDgFontTableRecord*>(source.get());
  const OdString name = sourceFont ? sourceFont->getName() : odDgTableRecordName(source.get());
  OdDgElementPtr target;
  if (!name.isEmpty())
    for (const OdDgElementId& id : toTable->childIds())
    {
      if (id.isErased())
        continue;
      OdDgElementPtr r = id.openObject();
      const OdDgFontTableRecord* font = dynamic_cast<const OdDgFontTableRecord*>(r.get());
      if (font ? font->getName() == name : odDgTableRecordName(r.get()) == name)
      {
        target = r;
        break;
      }
    }
  if (target.isNull())
  {
    target = copyInto(from, to, *source);
    // Font numbers are unique within a table: a number the destination
    // uses already becomes the highest there plus one.
    std::set<OdUInt32> taken;
    for (const OdDgElementId& id : toTable->childIds())
      if (!id.isErased())
        if (OdDgElementPtr r = id.openObject())
          taken.insert(rawEntry(*r));
    if (taken.count(entryId))
    {
      const OdUInt32 fresh = *taken.rbegin() + 1;
      OdUInt8 bytes[4] = {};
      OdByteWriter(bytes, sizeof bytes).u32At(0, fresh);
      if (!target->patchRecord(kFontEntryAt, bytes, 4))
        return entryId;
    }
    odDgAppendTableRecord(toTable.get(), target.get());
  }
  mapping.assign(OdDgIdPair(source->elementId(), target->elementId(), true, true));
  return rawEntry(*target);
}

OdUInt32 odDgRemapColorIndex(OdDgIdMapping& mapping, OdUInt32 index)
{
  if (!crossesDatabases(mapping) || OdDgColorTable::isPaletteIndex(index) || index == kByLevel || index == kByCell)
    return index;
  OdDgCmColor color;
  if (!OdDgColorTable::getExtendedColor(mapping.originDatabase(), index, color))
    return index;
  const OdUInt32 mapped = OdDgColorTable::addExtendedColor(mapping.destinationDatabase(), color);
  return mapped ? mapped : index;
}

bool odDgRemapHatchPattern(OdDgHatchPatternEntry& pattern, OdDgIdMapping& mapping, double scale)
{
  if (pattern.type != OdDgHatchPatternEntry::kLinear && pattern.type != OdDgHatchPatternEntry::kCross &&
      pattern.type != OdDgHatchPatternEntry::kSymbol)
    return false;
  const OdDgHatchPatternValues* values = odDgPatternValues(OdDgHatchPattern::cast(pattern.pattern.get()).get());
  if (!values)
    return false;
  // The entry may share its pattern with the element it was read from: the
  // changes go to a copy.
  OdSmartPtr<OdDgHatchPattern> copy = values->clone();
  OdDgHatchPatternValues* edited = odDgPatternValues(copy.get());
  if (!edited)
    return false;
  bool changed = false;
  if (edited->hasLineStyle())
  {
    const OdInt32 style = edited->getLineStyle();
    const OdInt32 mapped = odDgRemapLineStyleEntryId(mapping, style);
    if (mapped != style)
    {
      edited->setLineStyle(mapped);
      changed = true;
    }
  }
  if (edited->hasColor())
  {
    const OdUInt32 color = static_cast<OdUInt32>(edited->getColor());
    const OdUInt32 mapped = odDgRemapColorIndex(mapping, color);
    if (mapped != color)
    {
      edited->setColor(static_cast<OdInt32>(mapped));
      changed = true;
    }
  }
  if (std::fabs(scale - 1.0) > 1e-10)
  {
    edited->scale(scale);
    changed = true;
  }
  if (changed)
    pattern.pattern = copy;
  return changed;
}

bool odDgTranslateSymbologyReferences(OdDgElement& clone, OdDgIdMapping& mapping)
{
  if (!crossesDatabases(mapping))
    return false;
  bool changed = false;
  // A dimension's text colour may be the header's: it is carried over
  // while the header still holds the source's colour.
  if (OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(&clone))
    changed = odDgTranslateDimensionReferences(*dimension, mapping);
  if (clone.displayHeader().hasDisplayBlock())
  {
    const OdUInt32 level = clone.getLevelEntryId();
    const OdUInt32 newLevel = odDgRemapLevelEntryId(mapping, level);
    if (newLevel != level)
    {
      clone.setLevelEntryId(newLevel);
      changed = true;
    }
    // The level cached from the origin is none of the destination's.
    clone.setLevelId(OdDgElementId());
    const OdInt32 style = clone.getLineStyleEntryId();
    const OdInt32 newStyle = odDgRemapLineStyleEntryId(mapping, style);
    if (newStyle != style && clone.setLineStyleEntryId(newStyle) == eOk)
      changed = true;
    const OdUInt32 color = clone.getColorIndex();
    const OdUInt32 newColor = odDgRemapColorIndex(mapping, color);
    if (newColor != color && clone.setColorIndex(newColor) == eOk)
      changed = true;
  }
  if (clone.getFillType() == 1)
  {
    const OdUInt32 fill = clone.getFillColor();
    const OdUInt32 newFill = odDgRemapColorIndex(mapping, fill);
    if (newFill != fill && clone.setFillColor(newFill) == eOk)
      changed = true;
  }
  // Patterns are rewritten only where one changed: the others keep the
  // bytes they were read from.
  if (odDgPatternLinkageCodec())
    for (std::size_t i = 0; i < clone.getHatchPatternCount(); ++i)
    {
      OdDgHatchPatternEntry pattern = *clone.getHatchPatternAt(i);
      if (odDgRemapHatchPattern(pattern, mapping, 1.0))
      {
        clone.setHatchPatternAt(i, pattern);
        changed = true;
      }
    }
  // Texts and nodes name fonts, line styles, colours and a text style in
  // their property block too, not only their own font.
  const auto mapText = [&mapping](OdDgTextReferenceKind kind, OdUInt32 value) {
    return mapTextReference(mapping, kind, value);
  };
  if (OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(&clone))
    changed = text->translateTextReferences(mapText) || changed;
  else if (OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(&clone))
    changed = node->translateTextReferences(mapText) || changed;
  // Tags name their font, big font and text style in their own fields.
  else if (OdDgTagElement* tag = dynamic_cast<OdDgTagElement*>(&clone))
    changed = tag->translateTextReferences(mapText) || changed;
  changed = translateDimensionLinkages(clone, mapping) || changed;
  if (OdDgFontTableRecord* font = dynamic_cast<OdDgFontTableRecord*>(&clone))
  {
    const OdUInt32 related = font->getRelatedFontNumber();
    font->translateReferences(mapping);
    changed = font->getRelatedFontNumber() != related || changed;
  }
  // Line styles name their definition by handle, definitions the
  // definitions and symbol cells they use, multiline styles the line
  // styles and colours of their caps and lines.
  else if (OdDgLineStyleTableRecord* style = dynamic_cast<OdDgLineStyleTableRecord*>(&clone))
    changed = style->translateReferences(mapping) || changed;
  else if (OdDgLineStyleDefTableRecord* definition = dynamic_cast<OdDgLineStyleDefTableRecord*>(&clone))
    changed = definition->translateReferences(mapping) || changed;
  else if (OdDgMultilineStyleTableRecord* multiline = dynamic_cast<OdDgMultilineStyleTableRecord*>(&clone))
    changed = multiline->translateReferences(mapping) || changed;
  else if (OdDgTextStyleTableRecord* text = dynamic_cast<OdDgTextStyleTableRecord*>(&clone))
    changed = text->translateReferences(mapping) || changed;
  return changed;
}

bool odDgTranslateTemplateReferences(OdDgElement& clone, const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin || clone.xAttributeSet().empty())
    return false;
  OdDgRawXAttributeSet set;
  if (!set.parse(clone.xAttributeSet().data(), clone.xAttributeSet().size()))
    return false;
  // Into another database a template's parent was settled when the
  // template was placed (a handle of the destination already): mapped
  // again it would be read as a handle of the origin.
  const bool parentSettled = clone.isKindOf(OdDgElementTemplate::desc()) && crossesDatabases(mapping);
  bool changed = false;
  for (std::size_t i = 0; i < set.entries().size(); ++i)
  {
    const OdDgXAttributeEntry& entry = set.entries()[i];
    if (!odDgNamesTemplate(entry.handlerId) || (parentSettled && entry.handlerId == kDgTemplateHeaderHandler))
      continue;
    const OdUInt32 id = odDgTemplateHandleOf(entry.handlerId, entry.data);
    const OdUInt64 mapped = origin->remapElementHandle(id, &mapping, false);
    if (!id || mapped == id || mapped > 0xFFFFFFFFu)
      continue;
    OdDgXAttributeBytes data = entry.data;
    OdByteWriter(data.data(), data.size()).u32At(odDgTemplateHandleAt(entry.handlerId, data), static_cast<OdUInt32>(mapped));
    set.setDataAt(i, data);
    changed = true;
  }
  if (changed)
  {
    const OdDgXAttributeBytes bytes = set.toBytes();
    clone.setXAttributeSet(OdDgByteArray(bytes.begin(), bytes.end()));
    clone.setModified(true);
  }
  return changed;
}

void odDgCollectHatchPatternReferences(const OdRxObject* pattern, OdDgDatabase* database, OdDgFiler* filer)
{
  const OdDgHatchPatternValues* values = odDgPatternValues(OdDgHatchPattern::cast(pattern).get());
  if (!values)
    return;
  const OdDgHatchPattern::PatternType type = values->getType();
  if (type != OdDgHatchPattern::kLinearPattern && type != OdDgHatchPattern::kCrossPattern &&
      type != OdDgHatchPattern::kSymbolPattern)
    return;
  if (values->hasLineStyle())
    OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(values->getLineStyle()), database, filer);
  if (type == OdDgHatchPattern::kSymbolPattern && values->getSymbolCellHandle() != 0)
    OdDgDatabase::collectElementByHandle(values->getSymbolCellHandle(), database, filer);
}

void odDgCollectPathLinkageReferences(const OdRxObject* linkage, OdDgDatabase* database, OdDgFiler* filer)
{
  OdDgReferenceAttachPathLinkagePtr path = OdDgReferenceAttachPathLinkage::cast(linkage);
  if (path.isNull())
    return;
  for (OdUInt32 i = 0; i < path->getCount(); ++i)
    OdDgDatabase::collectElementByHandle(path->getId(i), database, filer);
}

bool odDgTranslatePathLinkageReferences(OdRxObject* linkage, const OdDgIdMapping& mapping)
{
  OdDgReferenceAttachPathLinkagePtr path = OdDgReferenceAttachPathLinkage::cast(linkage);
  OdDgDatabase* origin = mapping.originDatabase();
  if (path.isNull() || !origin)
    return false;
  const bool clearUnmapped = crossesDatabases(mapping);
  bool changed = false;
  for (OdUInt32 i = 0; i < path->getCount(); ++i)
  {
    const OdUInt64 h = path->getId(i);
    const OdUInt64 mapped = origin->remapElementHandle(h, &mapping, clearUnmapped);
    if (mapped != h)
    {
      path->setId(mapped, i);
      changed = true;
    }
  }
  return changed;
}

bool odDgTranslateNoReferences()
{
  return false;
}
