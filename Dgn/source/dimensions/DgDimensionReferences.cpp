// The records a dimension names by number or handle in its own fields and
// options (its style, text style, fonts, line styles, colours and
// terminator cells): reported to a clone into another database, and
// carried over to what the copy is to name there.
#include "dimensions/DgDimension.h"

#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
// A symbol terminator keeps its font in its slot, a cell terminator (cell
// or scaled cell) the cell's handle.
constexpr OdUInt32 kSymbolTerminator = 1;
constexpr OdUInt32 kCellTerminator = 2;
constexpr OdUInt32 kScaledCellTerminator = 3;
// Line codes 0 to 7 are built in; by-cell and by-level name no record.
constexpr OdUInt32 kLastLineCode = 7;
constexpr OdUInt32 kStyleByCell = 0x7FFFFFFE;
constexpr OdUInt32 kStyleByLevel = 0x7FFFFFFF;

// The options that name a symbol font.
constexpr int kSymbolOptions[] = {OdDgDimOption::kPrefixSymbol, OdDgDimOption::kSuffixSymbol,
                                  OdDgDimOption::kDiameterSymbol, OdDgDimOption::kAltPrefixSeparator,
                                  OdDgDimOption::kAltSuffixSeparator};

template <class Option> OdSmartPtr<Option> optionOf(const OdDgDimension& dimension, int type)
{
  OdSmartPtr<OdDgDimOption> option = dimension.getOption(type);
  return option.get() ? Option::cast(option.get()) : OdSmartPtr<Option>();
}

// A prefix or suffix symbol made of a cell has no font that counts.
bool symbolNamesFont(const OdDgDimOptionSymbol& symbol)
{
  const OdDgDimOptionPrefixSuffixSymbol* prefix = dynamic_cast<const OdDgDimOptionPrefixSuffixSymbol*>(&symbol);
  return symbol.getSymbolFont() != 0 && (!prefix || prefix->getSymbolKind() != OdDgDimOptionPrefixSuffixSymbol::kCell);
}
} // namespace

void OdDgDimension::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  const auto byHandle = [&](OdUInt64 handle) {
    if (handle != 0)
    {
      const OdDgElementId id = db->getElementId(handle);
      if (!id.isNull() && !id.isErased())
        report(id);
    }
  };
  const auto textStyle = [&](OdUInt32 entryId) {
    OdDgTextStyleTablePtr table = OdDgTextStyleTable::cast(db->getTextStyleTableId().openObject().get());
    if (entryId != 0 && !table.isNull())
    {
      const OdDgElementId id = table->getAtEntryId(entryId);
      if (!id.isNull())
        report(id);
    }
  };
  const auto font = [&](OdUInt32 number) {
    OdDgFontTablePtr table = OdDgFontTable::cast(db->getFontTableId().openObject().get());
    if (number != 0 && !table.isNull())
      if (OdDgFontTableRecordPtr record = table->getFont(number))
        report(record->elementId());
  };
  const auto lineStyle = [&](OdUInt32 entryId) {
    OdDgLineStyleTablePtr table = OdDgLineStyleTable::cast(db->getLineStyleTableId().openObject().get());
    if (entryId > kLastLineCode && entryId != kStyleByCell && entryId != kStyleByLevel && !table.isNull())
    {
      const OdDgElementId id = table->getAt(entryId);
      if (!id.isNull())
        report(id);
    }
  };
  const EDimensionFixedPart fixed = dimensionRecord().fixedPart();
  byHandle(fixed.dimStyleHandle);
  textStyle(fixed.textStyleEntryId);
  font(fixed.textFontEntryId);
  lineStyle(fixed.lineStyle);
  if (auto symbology = optionOf<OdDgDimOptionTerminatorSymbology>(*this, OdDgDimOption::kTerminatorSymbology))
    if (symbology->getUseStyle())
      lineStyle(symbology->getStyle());
  if (auto tolerance = optionOf<OdDgDimOptionTolerance>(*this, OdDgDimOption::kTolerance))
    font(tolerance->getFontEntryId());
  if (auto terminators = optionOf<OdDgDimOptionTerminators>(*this, OdDgDimOption::kTerminators))
    for (int i = 0; i < 4; ++i)
    {
      const OdUInt32 type = terminators->getTerminatorStyle(i);
      const OdUInt64 slot = terminators->getCellHandle(i);
      if (type == kSymbolTerminator)
        font(static_cast<OdUInt32>(slot & 0xFFFFFFFFull));
      else if (type == kCellTerminator || type == kScaledCellTerminator)
        byHandle(slot);
    }
  for (int code : kSymbolOptions)
    if (auto symbol = optionOf<OdDgDimOptionSymbol>(*this, code))
      if (symbolNamesFont(*symbol))
        font(static_cast<OdUInt32>(symbol->getSymbolFont()));
}

bool OdDgDimension::translateReferences(const std::function<OdUInt64(Reference, OdUInt64)>& map)
{
  assertWriteEnabled();
  const auto map32 = [&map](Reference kind, OdUInt32 value) {
    return static_cast<OdUInt32>(map(kind, value));
  };
  bool changed = false;
  // The options are changed in place: the record written below takes
  // them, and so does any later write of the dimension.
  if (auto symbology = optionOf<OdDgDimOptionTerminatorSymbology>(*this, OdDgDimOption::kTerminatorSymbology))
  {
    bool own = false;
    if (symbology->getUseStyle())
    {
      const OdUInt32 style = map32(Reference::kLineStyle, symbology->getStyle());
      if (style != symbology->getStyle())
      {
        symbology->setStyle(style);
        own = true;
      }
    }
    if (symbology->getUseColor())
    {
      const OdUInt32 color = map32(Reference::kColor, symbology->getColor());
      if (color != symbology->getColor())
      {
        symbology->setColor(color);
        own = true;
      }
    }
    if (own)
      setOption(symbology.get());
    changed = changed || own;
  }
  if (auto tolerance = optionOf<OdDgDimOptionTolerance>(*this, OdDgDimOption::kTolerance))
    if (tolerance->getFontEntryId() != 0)
    {
      const OdUInt32 font = map32(Reference::kFont, tolerance->getFontEntryId());
      if (font != tolerance->getFontEntryId())
      {
        tolerance->setFontEntryId(font);
        setOption(tolerance.get());
        changed = true;
      }
    }
  if (auto terminators = optionOf<OdDgDimOptionTerminators>(*this, OdDgDimOption::kTerminators))
  {
    bool own = false;
    for (int i = 0; i < 4; ++i)
    {
      const OdUInt32 type = terminators->getTerminatorStyle(i);
      const OdUInt64 slot = terminators->getCellHandle(i);
      if (type == kSymbolTerminator)
      {
        const OdUInt32 font = static_cast<OdUInt32>(slot & 0xFFFFFFFFull);
        const OdUInt32 mapped = font == 0 ? font : map32(Reference::kFont, font);
        if (mapped != font)
        {
          terminators->setCellHandle(i, (slot & ~0xFFFFFFFFull) | mapped);
          own = true;
        }
      }
      else if ((type == kCellTerminator || type == kScaledCellTerminator) && slot != 0)
      {
        const OdUInt64 cell = map(Reference::kCell, slot);
        if (cell != slot)
        {
          terminators->setCellHandle(i, cell);
          own = true;
        }
      }
    }
    if (own)
      setOption(terminators.get());
    changed = changed || own;
  }
  for (int code : kSymbolOptions)
    if (auto symbol = optionOf<OdDgDimOptionSymbol>(*this, code))
      if (symbolNamesFont(*symbol))
      {
        const OdUInt32 font = static_cast<OdUInt32>(symbol->getSymbolFont());
        const OdUInt32 mapped = map32(Reference::kFont, font);
        if (mapped != font)
        {
          symbol->setSymbolFont(static_cast<OdInt32>(mapped));
          setOption(symbol.get());
          changed = true;
        }
      }

  // The fixed part. A dimension without one (made here, never written)
  // has nothing stored to name.
  if (!holdsFixedPart())
    return changed;
  const EDimension before = dimensionRecord();
  const EDimensionFixedPart& from = before.fixedPart();
  EDimensionFixedPart to = from;
  if (from.dimStyleHandle != 0)
    to.dimStyleHandle = map(Reference::kDimStyle, from.dimStyleHandle);
  if (from.textStyleEntryId != 0)
    to.textStyleEntryId = map32(Reference::kTextStyle, from.textStyleEntryId);
  if (from.textFontEntryId != 0)
    to.textFontEntryId = map32(Reference::kFont, from.textFontEntryId);
  to.lineStyle = map32(Reference::kLineStyle, from.lineStyle);
  to.color = map32(Reference::kColor, from.color);
  const bool textColorGiven = (from.textFlags & 1u) != 0;
  to.textColor = map32(Reference::kColor, textColorGiven ? from.textColor : getColorIndex());
  to.textFlags = from.textFlags | 1u;
  if (to.dimStyleHandle == from.dimStyleHandle && to.textStyleEntryId == from.textStyleEntryId &&
      to.textFontEntryId == from.textFontEntryId && to.lineStyle == from.lineStyle && to.color == from.color &&
      to.textColor == from.textColor && to.textFlags == from.textFlags && !changed)
    return false;
  changeRecord([&to](EDimension& r) {
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.dimStyleHandle = to.dimStyleHandle;
    f.textStyleEntryId = to.textStyleEntryId;
    f.textFontEntryId = to.textFontEntryId;
    f.lineStyle = to.lineStyle;
    f.color = to.color;
    f.textColor = to.textColor;
    f.textFlags = to.textFlags;
  });
  return true;
}
