// A dimension takes over a dimension style: the link, the text size and
// symbology, the points' justification, the text format, the geometry, the
// extension line symbology, the info values, the flag and option words, the
// option blocks and the template flags of the dimension's kind, each
// through the dimension's own setter; the ordinate, note and label line
// kinds then copy their kind settings.
//
// The style is read from a copy of its record, scaled into the units of
// the dimension's model, so the style record itself never changes, not
// even for the time of the application, and a setter that throws leaves
// no scaled style behind.
#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleApply.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimension.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr double kTolerance = 1e-10;

bool isZero(double v) { return std::fabs(v) <= kTolerance; }

OdDgModel* openModel(const OdDgElementId& id, OdDgElementPtr& holder)
{
  holder = id.isNull() ? OdDgElementPtr() : id.openObject();
  return dynamic_cast<OdDgModel*>(holder.get());
}

// The factor that brings the style's distances into the units of the
// dimension's model (its root model, else the active one) against the
// first model of the database; 1 without either model.
double unitFactor(const OdDgDimension& dim, OdDgDatabase& db)
{
  OdDgElementPtr modelHolder;
  OdDgElementId modelId = dim.getRootModelId();
  if (modelId.isNull())
    modelId = db.getActiveModelId();
  OdDgModel* model = openModel(modelId, modelHolder);
  if (!model)
    return 1.0;
  OdDgModelTablePtr models = db.getModelTable();
  if (models.isNull())
    return 1.0;
  OdDgElementPtr firstHolder;
  OdDgModel* first = nullptr;
  for (OdDgElementIteratorPtr it = models->createIterator(); !it->done(); it->step())
  {
    first = openModel(it->item(), firstHolder);
    break;
  }
  if (!first)
    return 1.0;
  return odDgDimStyleUnitFactor(first->convertUORsToWorkingUnits(1.0), model->getMasterUnit(),
                                first->getMasterUnit(), &db);
}

bool inLabelModeTable(OdUInt32 mode)
{
  switch (mode)
  {
  case 0: case 2: case 3: case 5: case 7: case 9: case 11: return true;
  default: return false;
  }
}

// The text size (the style's own, else its text style's, else the text
// style table's default, else the host's), symbology and flags.
void applyTextAttributes(OdDgDimension& dim, OdDgDatabase& db, const CDGDimStyle& style, double s)
{
  OdDgDimTextAttributes attributes;
  dim.getDimTextAttributes(attributes);

  double height = 0.0;
  double width = 0.0;
  OdUInt32 font = 0;
  OdSmartPtr<OdDgTextStyleTable> textStyles = db.getTextStyleTable();
  OdDgTextStyleTableRecordPtr textStyle;
  if (!textStyles.isNull())
  {
    const OdDgElementId id = textStyles->getAtEntryId(style.getTextStyleEntryId());
    OdDgElementPtr opened = id.isNull() ? OdDgElementPtr() : id.openObject();
    textStyle = OdDgTextStyleTableRecord::cast(opened.get());
  }
  if (!textStyle.isNull())
  {
    height = textStyle->getHeight() * s;
    width = textStyle->getWidth() * s;
    font = textStyle->getFontEntryId();
  }
  if (isZero(height))
  {
    height = 0.0;
    OdDgTextStyleTableRecordPtr fallback = textStyles.isNull() ? OdDgTextStyleTableRecordPtr()
                                                               : textStyles->getDefaultStyle();
    if (!fallback.isNull())
      height = fallback->getHeight() * s;
    if (isZero(height) && db.appServices())
      height = db.appServices()->getDefaultTextSize() * s;
  }
  if (isZero(width))
  {
    width = style.getTextHeight();
    if (isZero(width))
      width = height;
  }

  attributes.setHeight(style.getUseTextHeight() ? style.getTextHeight() : height);
  attributes.setWidth(style.getUseTextWidth() ? style.getTextWidth() : width);
  attributes.setUseColor(style.getUseTextColor());
  attributes.setColor(style.getUseTextColor() ? style.getTextColor() : 0u);
  attributes.setUseWeight(style.getUseTextWeight());
  attributes.setWeight(style.getUseTextWeight() ? style.getTextWeight() : 0u);
  attributes.setFontEntryId(style.getUseTextFont() ? style.getTextFontEntryId() : font);
  attributes.setTextFlagBit3(style.getPrimaryAltFlag15());
  attributes.setTextFlagBit5(style.getSecondaryAltFlag15());
  const OdUInt32 primaryMode = style.getPrimaryLabelDisplayMode();
  const OdUInt32 secondaryMode = style.getSecondaryLabelDisplayMode();
  attributes.setPrimaryLabelExtension(primaryMode == 9 || primaryMode == 11);
  attributes.setSecondaryLabelExtension(secondaryMode == 9 || secondaryMode == 11);
  attributes.setTextCodeA(style.getOverrideCode22());
  attributes.setTextCodeB(style.getOverrideCode24());
  dim.setDimTextAttributes(attributes);
}

// The points' justification and alternate symbology.
void applyPoints(OdDgDimension& dim, const CDGDimStyle& style)
{
  const bool alternate =
      style.getUseExtensionLineColor() || style.getUseExtensionLineWeight() || style.getUseExtensionLineStyle();
  const OdUInt32 count = dim.getPointsCount();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgDimPoint point = dim.getPoint(i);
    if (point.getJustification() != 0)
      point.setJustification(style.getTextJustification());
    point.setUseAltSymbology(alternate);
    dim.setPoint(i, point);
  }
}

void setLabelBits(OdDgDimTextFormatData& format, int firstBit, OdUInt32 mode)
{
  if (!inLabelModeTable(mode))
    return;
  bool a = false, b = false, c = false, textBit = false;
  odDgDimLabelDisplayBits(mode, a, b, c, textBit);
  OdUInt32 flags = format.getFlags() & ~(7u << firstBit);
  flags |= (a ? 1u : 0u) << firstBit;
  flags |= (b ? 1u : 0u) << (firstBit + 1);
  flags |= (c ? 1u : 0u) << (firstBit + 2);
  format.setFlags(flags);
}

void setFormatBit(OdDgDimTextFormatData& format, int bit, bool on)
{
  const OdUInt32 mask = 1u << bit;
  format.setFlags(on ? (format.getFlags() | mask) : (format.getFlags() & ~mask));
}

// The text format.
void applyTextFormat(OdDgDimension& dim, const CDGDimStyle& style)
{
  OdDgDimTextFormatData format;
  dim.getDimTextFormat(format);
  setFormatBit(format, 0, style.getGeneralFlag7());
  format.setFormatCode3(style.getUnitFormatCode());
  format.setUseDecimalComma(style.getUseDecimalComma());
  setFormatBit(format, 16, style.getOverrideFlag16());
  setFormatBit(format, 12, style.getDisplayFlag9());
  setFormatBit(format, 26, style.getExtendedFlag6());
  setFormatBit(format, 27, style.getExtendedFlag5());
  format.setPrimaryAccuracy(style.getPrimaryAccuracy());
  format.setSecondaryAccuracy(style.getSecondaryAccuracy());
  setLabelBits(format, 5, style.getPrimaryLabelDisplayMode());
  setFormatBit(format, 28, style.getExtendedFlag4());
  setFormatBit(format, 29, style.getExtendedFlag3());
  setFormatBit(format, 31, !style.getMiscFlag7());
  setFormatBit(format, 9, style.getDisplayFlag7());
  setFormatBit(format, 15, style.getOverrideFlag20());
  setFormatBit(format, 10, style.getDisplayFlag8());
  setLabelBits(format, 20, style.getSecondaryLabelDisplayMode());
  // Angles shown as fractions count their accuracy in digits of the
  // fraction accuracy.
  const OdUInt32 type = dim.getStoredTypeCode();
  const bool angular = (type >= 5 && type <= 9) || type == 50 || type == 51;
  if (format.getFlagBit0() && angular)
  {
    OdUInt32 digits;
    switch (style.getFractionAccuracy())
    {
    case 129: digits = 1; break;
    case 130: digits = 2; break;
    case 132: digits = 3; break;
    case 136: digits = 4; break;
    case 144: digits = 5; break;
    case 160: digits = 6; break;
    default: digits = 0;
    }
    format.setPrimaryAccuracy(digits);
  }
  dim.setDimTextFormat(format);
}

// The geometry, in multiples of the text height just written.
void applyGeometry(OdDgDimension& dim, const CDGDimStyle& style)
{
  OdDgDimTextAttributes attributes;
  dim.getDimTextAttributes(attributes);
  const double t = attributes.getHeight();
  OdDgDimGeometrySettings geometry;
  dim.getDimGeometry(geometry);
  geometry.setCenterMarkSize(style.getCenterMarkSize() * t);
  geometry.setMinLeader(style.getMinLeader() * t);
  geometry.setStackOffset(style.getStackOffset() * t);
  geometry.setTerminatorHeight(style.getTerminatorHeight() * t);
  geometry.setTerminatorWidth(style.getTerminatorWidth() * t);
  geometry.setTextLift(style.getTextLift() * t);
  geometry.setTextMargin(style.getTextMargin() * t);
  geometry.setUseMinLeader(style.getUseMinLeader());
  geometry.setWitnessLineExtension(style.getWitnessLineExtension() * t);
  geometry.setWitnessLineOffset(style.getWitnessLineOffset() * t);
  dim.setDimGeometry(geometry);
}

// The extension line symbology, then the values copied one to one.
void applyPlainValues(OdDgDimension& dim, const CDGDimStyle& style)
{
  dim.setExtensionLineColor(style.getUseExtensionLineColor() ? style.getExtensionLineColor() : 0u);
  dim.setExtensionLineWeight(style.getUseExtensionLineWeight() ? static_cast<OdInt32>(style.getExtensionLineWeight())
                                                               : 0);
  dim.setExtensionLineStyle(style.getUseExtensionLineStyle() ? style.getExtensionLineStyle() : 0u);

  dim.setScaleFactor(style.getScaleFactor());
  dim.setAnnotationScale(style.getAnnotationScale());
  dim.setExtendedMode(style.getExtendedMode());
  dim.setInfoDistance5(style.getInfoDistance5());
  dim.setInfoCode1(style.getInfoCode1());
  dim.setInfoFlag4(style.getInfoFlag4());
  dim.setInfoFlag6(style.getInfoFlag6());
  dim.setInfoFlag8(style.getInfoFlag8());
  dim.setInfoFlag9(style.getInfoFlag9());
  dim.setInfoFlag12(style.getInfoFlag12());
  dim.setInfoFlag13(style.getInfoFlag13());
  dim.setInfoFlag10(style.getInfoFlag10());
  dim.setInfoFlag11(style.getInfoFlag11());
  dim.setInfoFactor2(style.getInfoFactor2());
  dim.setInfoValue1(style.getInfoValue1());
  dim.setInfoValue2(style.getInfoValue2());
}

// The flag word and the option word.
void applyFlagWords(OdDgDimension& dim, const CDGDimStyle& style)
{
  dim.setInnerLineFlag(style.getInnerLineFlag());
  dim.setBoxTextFlag(style.getDisplayFlag1());
  dim.setCapsuleTextFlag(style.getDisplayFlag6());
  dim.setFlagBit3(style.getDisplayFlag3());
  dim.setFlagBit4(style.getDisplayFlag4());
  dim.setDualUnitsFlag(style.getExtendedFlag9());
  dim.setToleranceFlag(style.getStrictExtendedFlag10());
  dim.setLimitsFlag(style.getExtendedFlag11());
  dim.setTextPlacementLock(style.getExtendedMode() == 0);
  dim.setTextHorizontal(style.getTextHorizontal());
  dim.setFitOff(style.getFitOff());
  if (style.getMiscFlag4())
    dim.setFlagBit18(style.getDisplayFlag22());
  dim.setFlagBit19(style.getDisplayFlag21());
  dim.setFlagBit20(style.getOverrideFlag26());
  dim.setFlagBit23(style.getDisplayFlag30());
  dim.setFlagBit24(style.getDisplayFlag31());
  dim.setFlagBit27(style.getOverrideFlag20());
  dim.setFlagBit29(!style.getDisplayFlag28());
  dim.setFlagBit30(style.getDisplayFlag20());
  dim.setProjectionMode(style.getProjectionMode());
  dim.setArrowheadType(style.getArrowheadType());
  dim.setTerminatorMode(style.getTerminatorMode());
  dim.setOptionBit0(style.getMiscFlag0());
  dim.setOptionBit1(style.getMiscFlag1());
  dim.setOptionBit2(style.getMiscFlag2());
  dim.setOptionBit3(style.getMiscFlag3());
}

template <class Option>
OdSmartPtr<Option> newOption(int type)
{
  OdDgDimOptionPtr created = OdDgDimOption::createObject(type);
  Option* typed = dynamic_cast<Option*>(created.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<Option>(typed);
}

void applyAltFormat(OdDgDimension& dim, int type, double threshold, OdUInt32 labelMode, OdUInt32 accuracy,
                    OdUInt32 mode, bool showZeroMaster, bool flag8)
{
  OdSmartPtr<OdDgDimOptionAltFormat> alt = newOption<OdDgDimOptionAltFormat>(type);
  alt->setThreshold(threshold);
  // The label display bits sit in flag bits 8-10, the label's text bit in
  // bit 11, as the unit format reads them.
  if (inLabelModeTable(labelMode))
  {
    bool a = false, b = false, c = false, textBit = false;
    odDgDimLabelDisplayBits(labelMode, a, b, c, textBit);
    alt->setFlag8(a);
    alt->setFlag9(b);
    alt->setFlag10(c);
    alt->setFlag11(textBit);
  }
  alt->setAccuracy(static_cast<OdUInt16>(accuracy & 0xFFu));
  // The comparison: bit 12 "or equal", bit 14 set for "less".
  static const bool kOrEqual[4] = {false, false, true, true};
  static const bool kLess[4] = {true, false, true, false};
  alt->setFlag12(kOrEqual[mode & 3u]);
  alt->setFlag14(kLess[mode & 3u]);
  alt->setFlag13(showZeroMaster);
  alt->setNotFlag15(!flag8);
  dim.setOption(alt.get());
}

// A character symbol option (prefix, suffix, diameter) when the style
// gives a character or a font.
template <class Option>
void applySymbol(OdDgDimension& dim, int type, OdUInt16 character, OdUInt32 font)
{
  if (character == 0 && font == 0)
    return;
  OdSmartPtr<Option> symbol = newOption<Option>(type);
  symbol->setSymbolFont(static_cast<OdInt32>(font));
  symbol->setSymbolChar(character);
  dim.setOption(symbol.get());
}

// The option blocks: each made empty, filled, and stored only where the
// style gives something, so that the dimension keeps its own otherwise.
void applyOptions(OdDgDimension& dim, OdDgDatabase& db, const CDGDimStyle& style)
{
  {
    OdSmartPtr<OdDgDimOptionTerminatorSymbology> symbology =
        newOption<OdDgDimOptionTerminatorSymbology>(OdDgDimOption::kTerminatorSymbology);
    if (style.getUseTerminatorColor())
    {
      symbology->setUseColor(true);
      symbology->setColor(style.getTerminatorColor());
    }
    if (style.getUseTerminatorWeight())
    {
      symbology->setUseWeight(true);
      symbology->setWeight(style.getTerminatorWeight());
    }
    if (style.getUseTerminatorLineStyle())
    {
      symbology->setUseStyle(true);
      symbology->setStyle(style.getTerminatorLineStyle());
    }
    if (style.getUseTerminatorColor() || style.getUseTerminatorWeight() || style.getUseTerminatorLineStyle())
      dim.setOption(symbology.get());
  }
  {
    // Values 0-5: text width, text height, lower and upper tolerance, left
    // and separator margin; words 0-2: plus-minus, prefix and suffix
    // characters; flag bit 0 stacks equal tolerances, bit 3 shows the sign
    // of a zero tolerance.
    OdSmartPtr<OdDgDimOptionTolerance> tolerance = newOption<OdDgDimOptionTolerance>(OdDgDimOption::kTolerance);
    bool copied = false;
    if (style.getUseTextFont())
    {
      tolerance->setFontEntryId(style.getTextFontEntryId());
      copied = true;
    }
    const auto value = [&](int index, double v) {
      if (isZero(v))
        return;
      tolerance->setValue(index, v);
      copied = true;
    };
    value(4, style.getToleranceFactor2());
    value(5, style.getToleranceFactor3());
    value(3, style.getToleranceDistance1());
    value(2, style.getToleranceDistance2());
    const double factor = style.getToleranceFactor1();
    if (std::fabs(factor - 1.0) > kTolerance)
    {
      OdDgDimTextAttributes attributes;
      dim.getDimTextAttributes(attributes);
      tolerance->setValue(1, factor * attributes.getHeight());
      tolerance->setValue(0, factor * attributes.getWidth());
      copied = true;
    }
    const auto character = [&](int word, OdUInt16 code) {
      if (code == 0)
        return;
      tolerance->setWord(word, code);
      copied = true;
    };
    character(1, style.getCharacterCode3());
    character(2, style.getCharacterCode4());
    character(0, style.getSymbol7Char());
    const bool first = style.getExtendedFlag15();
    const bool second = style.getFormatFlag3();
    tolerance->setFlags(static_cast<OdUInt16>((tolerance->getFlags() & ~0x9u) | (first ? 0x1u : 0u) |
                                              (second ? 0x8u : 0u)));
    if (copied || first || second)
      dim.setOption(tolerance.get());
  }
  if (style.getExtendedFlag7())
  {
    OdSmartPtr<OdDgDimOptionUnits> units = newOption<OdDgDimOptionUnits>(OdDgDimOption::kPrimaryUnits);
    units->setMasterUnit(style.getPrimaryMasterUnit());
    units->setSubUnit(style.getPrimarySubUnit());
    dim.setOption(units.get());
  }
  if (style.getExtendedFlag9())
  {
    OdSmartPtr<OdDgDimOptionUnits> units = newOption<OdDgDimOptionUnits>(OdDgDimOption::kSecondaryUnits);
    units->setMasterUnit(style.getSecondaryMasterUnit());
    units->setSubUnit(style.getSecondarySubUnit());
    dim.setOption(units.get());
  }
  {
    OdSmartPtr<OdDgDimOptionPrefixSuffix> chars = newOption<OdDgDimOptionPrefixSuffix>(OdDgDimOption::kPrefixSuffix);
    bool copied = false;
    const auto character = [&](int number, OdUInt16 code) {
      if (code == 0)
        return;
      chars->setChar(number, code);
      copied = true;
    };
    character(1, style.getCharacterCode1());
    character(2, style.getCharacterCode2());
    character(6, style.getCharacterCode8());
    character(5, style.getCharacterCode7());
    character(4, style.getCharacterCode6());
    character(3, style.getCharacterCode5());
    if (copied)
      dim.setOption(chars.get());
  }
  if (style.getPrimaryAltFlag15())
    applyAltFormat(dim, OdDgDimOption::kPrimaryAltFormat, style.getPrimaryAltThreshold(),
                   style.getPrimaryAltLabelDisplayMode(), style.getPrimaryAltAccuracy(), style.getPrimaryAltMode(),
                   style.getPrimaryAltFlag7(), style.getPrimaryAltFlag8());
  if (style.getSecondaryAltFlag15())
    applyAltFormat(dim, OdDgDimOption::kSecondaryAltFormat, style.getSecondaryAltThreshold(),
                   style.getSecondaryAltLabelDisplayMode(), style.getSecondaryAltAccuracy(),
                   style.getSecondaryAltMode(), style.getSecondaryAltFlag7(), style.getSecondaryAltFlag8());
  {
    OdSmartPtr<OdDgDimOptionTerminators> terminators =
        newOption<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
    bool any = false;
    const OdUInt32 fonts[4] = {style.getSymbol0FontEntryId(), style.getSymbol1FontEntryId(),
                               style.getSymbol2FontEntryId(), style.getSymbol3FontEntryId()};
    const OdUInt16 chars[4] = {style.getSymbol0Char(), style.getSymbol1Char(), style.getSymbol2Char(),
                               style.getSymbol3Char()};
    OdDgSharedCellDefinitionTablePtr cells;
    for (int k = 0; k < 4; ++k)
    {
      if (!style.getSymbolSlotFlag(k))
        continue;
      // The kind is the low two bits of the symbol's slot.
      const OdUInt32 kind = style.symbol(k).getType();
      terminators->setTerminatorStyle(k, kind);
      any = true;
      if (kind == 1)
      {
        terminators->setTerminatorSymbol(k, fonts[k], chars[k]);
        continue;
      }
      const OdString name = style.getSymbolCellName(k);
      if (name.isEmpty())
        continue;
      if (cells.isNull())
        cells = db.getSharedCellDefinitionTable();
      const OdDgElementId cell = cells.isNull() ? OdDgElementId() : cells->getAt(name);
      if (!cell.isNull())
        terminators->setCellHandle(k, cell.getHandle());
    }
    if (any)
      dim.setOption(terminators.get());
  }
  applySymbol<OdDgDimOptionPrefixSuffixSymbol>(dim, OdDgDimOption::kPrefixSymbol, style.getSymbol4Char(),
                                               style.getSymbol4FontEntryId());
  applySymbol<OdDgDimOptionPrefixSuffixSymbol>(dim, OdDgDimOption::kSuffixSymbol, style.getSymbol5Char(),
                                               style.getSymbol5FontEntryId());
  applySymbol<OdDgDimOptionSymbol>(dim, OdDgDimOption::kDiameterSymbol, style.getSymbol6Char(),
                                   style.getSymbol6FontEntryId());
  if (style.getLeaderFlag11())
  {
    // Codes in bits 9-10, 4-7 and 0-3, the flags in bits 11 and 8.
    OdSmartPtr<OdDgDimOptionOffset> offset = newOption<OdDgDimOptionOffset>(OdDgDimOption::kOffset);
    offset->setBits9to10(style.getLeaderCode9());
    offset->setBits4to7(style.getLeaderCode4());
    offset->setBits0to3(style.getLeaderCode0());
    offset->setBit11(style.getLeaderFlag12());
    offset->setBit8(style.getInfoFlag5());
    dim.setOption(offset.get());
  }
}

// The template flags of the dimension's own kind.
void applyTemplate(OdDgDimension& dim, const CDGDimStyle& style)
{
  const OdUInt32 c = dim.getStoredTypeCode();
  std::unique_ptr<OdDgDimTool> tool = OdDgDimTool::allPairsOf(dim);
  tool->setFirstTerminator(style.getFirstTerminator(c));
  tool->setLeftTerminator(style.getLeftTerminator(c));
  tool->setRightTerminator(style.getRightTerminator(c));
  tool->setJointTerminator(style.getJointTerminator(c));
  tool->setPrefixSign(style.getPrefixSign(c));
  tool->setSuffixSign(style.getSuffixSign(c));
  tool->setStackedFlag(style.getStackedFlag(c));
  tool->setChordAlignFlag(style.getChordAlignFlag(c));
  tool->setCenterMarkFlag(style.getCenterMarkFlag(c));
  tool->setLeftWitnessLineFlag(style.getLeftWitnessLineFlag(c));
  tool->setRightWitnessLineFlag(style.getRightWitnessLineFlag(c));
  tool->setCenterMarkLeftFlag(style.getCenterMarkLeftFlag(c));
  tool->setCenterMarkRightFlag(style.getCenterMarkRightFlag(c));
  tool->setCenterMarkTopFlag(style.getCenterMarkTopFlag(c));
  tool->setCenterMarkBottomFlag(style.getCenterMarkBottomFlag(c));
  tool->setArcSymbolFlag(style.getArcSymbolFlag(c));
  tool->setTextLocation(style.getTextLocation(c));
}

// The kind settings of the ordinate, note and label line kinds, from the
// style as stored (their values are not distances the units scale).
void applyKindSettings(OdDgDimension& dim, const CDGDimStyle& style, const OdDgElement& styleRecord)
{
  if (OdDgDimToolOrdinate* ordinate = dynamic_cast<OdDgDimToolOrdinate*>(&dim))
  {
    ordinate->setStartValue(style.getInfoStorageDistance(&styleRecord));
    ordinate->setSignedValueFlag(style.getInfoFlag1());
    ordinate->setFreeTextLocationFlag(style.getInfoFlag2());
  }
  else if (OdDgDimToolNote* note = dynamic_cast<OdDgDimToolNote*>(&dim))
  {
    note->setNoteElbowLength(style.getNoteElbowLength());
    note->setNoteTextGap(style.getNoteTextGap());
    note->setNoteSecondGap(style.getNoteSecondGap());
    note->setNoteScaleFactor(style.getInfoFlag15() ? 1.0 : style.getNoteScaleFactor());
    note->setNoteTerminator(style.getNoteTerminator());
    note->setNoteElbowMode(style.getNoteElbowMode());
    note->setNoteCurvedLeaderFlag(style.getNoteCurvedLeaderFlag());
  }
  else if (OdDgDimToolLabelLine* labelLine = dynamic_cast<OdDgDimToolLabelLine*>(&dim))
    labelLine->setLabelLineMode(style.getInfoCode2());
}
} // namespace

double odDgDimStyleUnitFactor(double firstUorsToWorking, const UnitDefinition& model,
                              const UnitDefinition& first, const OdDgDatabase* warnings)
{
  if (isZero(model.numerator) || isZero(model.denominator) || isZero(first.numerator) || isZero(first.denominator))
  {
    if (warnings)
      warnings->warning(OdString(L"Dimension style applied unscaled: a model's master unit has a zero numerator "
                                 L"or denominator"));
    return 1.0;
  }
  const double s = firstUorsToWorking * (model.numerator / model.denominator) * (first.denominator / first.numerator);
  if (!std::isfinite(s) || !(s > 0.0))
  {
    if (warnings)
      warnings->warning(OdString(L"Dimension style applied unscaled: the models' units give no usable factor"));
    return 1.0;
  }
  return s;
}

bool OdDgDimension::applyDimStyle(OdUInt32 entryId)
{
  OdDgDatabase* db = database();
  if (!db)
    return false;
  OdSmartPtr<OdDgDimStyleTable> table = db->getDimStyleTable();
  if (table.isNull())
    return false;
  const OdDgElementId id = CDGDimStyleTable(table.get()).getAtEntryId(entryId);
  OdDgElementPtr entry = id.isNull() ? OdDgElementPtr() : id.openObject();
  if (entry.isNull())
    return false;
  OdDgDimStyleTableRecordPtr record = OdDgDimStyleTableRecord::cast(entry.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  CDGDimStyle stored;
  if (stored.loadFrom(*record) != eOk)
  {
    db->warning(OdString(L"Dimension style not applied: its record is too short to hold the style"));
    return false;
  }

  // The link first.
  setDimStyleEntryId(entryId);
  setTextStyleEntryId(stored.getTextStyleEntryId());

  // A copy of the style in the dimension's units.
  const double s = unitFactor(*this, *db);
  CDGDimStyle style(stored);
  style.scaleBy(s);

  applyTextAttributes(*this, *db, style, s);
  applyPoints(*this, style);
  applyTextFormat(*this, style);
  applyGeometry(*this, style);
  applyPlainValues(*this, style);
  applyFlagWords(*this, style);
  applyOptions(*this, *db, style);
  applyTemplate(*this, style);
  recordChanged();

  applyKindSettings(*this, stored, *record);
  return true;
}
