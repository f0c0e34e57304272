// The body of a dimension style as the style's reader and writer see it:
// the 728-byte block, the unit definitions the block's unit blocks unpack
// into, the description, the cell names of the symbols and the unit labels
// (string linkages of the style's element), the info linkage and the text
// style override (raw linkages of the element), and the symbol and
// settings views over the block.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimStyleSettings.h"
#include "elements/DgUnitDefinition.h"
#include "linkages/DgMeasureUnit.h"
#include "OdPlatformTypes.h"
#include "record/DgDimStyleFields.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgElement;
class OdDgDatabase;
// How a style's switch setter reads its value: the low byte alone, so
// that 0x100 clears as 0 does, the way the stored form's writers pass a
// switch in a byte.
inline bool odDgDimStyleSwitchOn(OdUInt32 value) { return (value & 0xFFu) != 0; }

class CDGDimStyle;
class OdDgDimStyleTableRecord;
class OdDgTextStyleTableRecord;
class OdDgDimensionInfoLinkageImpl;
class OdDgDimensionTextStyleDataLinkageImpl;

// One symbol of a style: its kind (2 bits of its 4-bit slot in the
// symbol-kind word), its character and its font, as fields of the block.
class CDGDimSymbol
{
public:
  enum Kind
  {
    kDefault = 0,
    kCharacter = 1,
    kCell = 2
  };
  OdUInt32 getType() const;
  // Types above 2, and types that share a bit with the symbol's restriction
  // (the cell type for symbols 6 and 7), give eInvalidInput, nothing changed.
  OdResult setType(OdUInt32 type);
  OdUInt16 getChar() const;
  OdResult setChar(OdUInt16 code);
  // The font entry id: eInvalidInput for a null output (whatever the
  // symbol), eNotImplementedYet and -1 for the symbol that has no font
  // field.
  OdResult getFont(OdInt32* value) const;
  OdResult setFont(OdInt32 value);
  // The cell name; OdError(eIllegalEntityType) for a symbol without one.
  OdString getName() const;
  void setName(const OdString& name);
  OdUInt32 restriction() const { return m_restriction; }

private:
  friend class CDGDimStyle;
  CDGDimStyle* m_style = nullptr;
  int m_index = 0;
  OdUInt32 m_restriction = 0;
};

class CDGDimStyle
{
public:
  static constexpr std::size_t kBodySize = OdDgDimStyleFields::kBodySize;
  static constexpr std::size_t kGeneralFlagsAt = OdDgDimStyleFields::kGeneralFlagsAt;
  static constexpr std::size_t kTextStyleAt = OdDgDimStyleFields::kTextStyleAt;
  static constexpr std::size_t kSymbolKindsAt = OdDgDimStyleFields::kSymbolKindsAt;
  static constexpr std::size_t kUnitBlocksAt = OdDgDimStyleFields::kUnitBlocksAt;
  static constexpr std::size_t kUnitBlockSize = OdDgDimStyleFields::kUnitBlockSize;
  // String linkage keys.
  static constexpr OdUInt32 kDescriptionKey = 2;
  static constexpr OdUInt32 kUnitLabelKeys[4] = {19, 20, 22, 23};
  static constexpr OdUInt32 kSymbolCellKeys[6] = {24, 25, 27, 26, 28, 29};

  // A body of zeros; setDefaults gives it the values of a new style. The
  // held unit definitions (what the measure unit views show) start as
  // metre, millimetre, metre, millimetre until a read unpacks the blocks.
  CDGDimStyle();
  CDGDimStyle(const CDGDimStyle& other);
  CDGDimStyle& operator=(const CDGDimStyle& other);
  ~CDGDimStyle();

  // Primary ids of the two raw linkages the style keeps beside its body.
  static constexpr OdUInt16 kDimensionLinkageId = 0x56DE;
  static constexpr OdUInt16 kTextStyleDataLinkageId = 0x5801;
  static constexpr OdUInt16 kInfoLinkageSubType = 6;

  // The defaults of a new style: the block every new style has, the four
  // unit blocks with empty labels, no description, no cell names, no
  // cached text style. With an element, its unit label linkages are
  // emptied too, and its info linkage is looked up (which marks the
  // linkages scanned).
  void setDefaults(OdDgElement* element = nullptr);

  // Reads the body: eEndOfFile, nothing changed, when fewer than 728 bytes
  // are given. A flag word whose bits 5 and 6 are both clear gets bit 6
  // (justification 0 stands for 2); the unit definitions are refreshed from
  // the unit blocks (labels emptied). The first word is the entry id.
  OdResult readData(const OdUInt8* bytes, std::size_t size);
  // The info linkage and the text style data of the element, the
  // description (key 2), the cell names (keys 24 to 29) and the unit labels
  // (keys 19, 20, 22, 23) from its string linkages.
  void readLinkages(const OdDgElement& element);
  // Stores the cell names of symbols 0 to 5, the description and the four
  // unit labels as string linkages of the element (the caller checks write
  // access; an empty text leaves none), then gives the body exactly as held.
  std::vector<OdUInt8> writeData(OdDgElement* element) const;
  // The info linkage and the text style data back into the element's raw
  // linkages, then writeData; the element's linkages-added record flag is
  // kept as it was before the linkage flushes.
  std::vector<OdUInt8> writeLinkagesAndData(OdDgElement& element) const;

  // The dimension info linkage (id 0x56DE, sub-type 6), found among the
  // element's linkages the first time it is asked for (an element given
  // later does not change what was found). A copy of the one held; with
  // `create` and none held, a new empty one (not kept until handed back
  // through setInfoLinkage); else null.
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> getInfoLinkage(bool create, const OdDgElement* element = nullptr);
  // Keeps a copy of the linkage; null drops the one held.
  void setInfoLinkage(const OdDgDimensionInfoLinkageImpl* linkage);
  bool areLinkagesScanned() const { return m_infoScanned; }
  // Marks the linkages scanned and keeps the last info linkage of the
  // element (none when it has none).
  void loadInfoLinkage(const OdDgElement& element);
  // Once the linkages were scanned: the element's first info linkage is
  // replaced by the one held, or goes when none is held or the one held
  // has only default values; one is added when the element had none. A
  // stored linkage equal to the one held is left as stored.
  void flushInfoLinkage(OdDgElement& element) const;

  // The text style override (id 0x5801): the last text style data linkage
  // of the element, a copy of it, and the element's linkages rewritten
  // from the one held (none when none is held or it holds no value).
  void loadTextStyleData(const OdDgElement& element);
  void flushTextStyleData(OdDgElement& element) const;
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> getTextStyleData() const;
  void setTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* data);
  // A text style record named "DimensionTextStyle" from the override held
  // (every value, present or not; no parent, entry id 0, a zero width
  // factor read as 1), bound to `database` but not added to its table.
  // Null when no override is held.
  OdSmartPtr<OdDgTextStyleTableRecord> createTextStyle(OdDgDatabase* database) const;
  // The override from a text style's effective values. The dimension form
  // (the default): the font, width, height, width factor, parent, override
  // flags and text colour stay the dimension style's own, the underline and
  // bit 10 flags are left out, and zero values are not taken. The plain
  // form takes those too (the width factor always). A null style drops the
  // override.
  void setFromTextStyle(const OdDgTextStyleTableRecord* style, bool dimensionForm = true);

  // The units of the four stored blocks (0 primary master, 1 primary sub,
  // 2 secondary master, 3 secondary sub): codes and ratio from the block,
  // the label as read or set. OdError(eInvalidIndex) for another number.
  OdDgDimUnitDefinition getUnit(int which) const;
  // Into the block: first code 1 (any other reads 0), second code 0 to 7,
  // numerator and denominator; the block's second word stays. The label is
  // kept for the next write. The unit definitions of the last read stay.
  void setUnit(int which, const OdDgDimUnitDefinition& unit);
  const OdString& getUnitLabel(int which) const;
  void setUnitLabel(int which, const OdString& label);

  // The body and the linkage texts of a style record; its body stored back
  // into the record (write check first; eInvalidInput for a record too
  // short to hold it).
  OdResult loadFrom(const OdDgDimStyleTableRecord& style);
  OdResult storeInto(OdDgDimStyleTableRecord& style) const;

  const std::array<OdUInt8, kBodySize>& body() const { return m_body; }
  OdUInt32 entryId() const { return u32(0); }
  OdUInt32 generalFlags() const { return u32(kGeneralFlagsAt); }
  OdUInt32 getTextStyleEntryId() const { return u32(kTextStyleAt); }
  // Stores the reference and drops the cached text style; with a database
  // the referenced text style is looked up and cached (eKeyNotFound, the
  // reference kept, when the database has none of that entry id).
  OdResult setTextStyleEntryId(OdUInt32 entryId, OdDgDatabase* database = nullptr);
  bool hasCachedTextStyle() const;

  const UnitDefinition& unitDefinition(int which) const;
  const OdString& description() const { return m_description; }

  // The settings views over the body; they stay bound to this style's
  // body for its life, also across reads and copies.
  CDGDimLineImp& getDimLineSettings() { return m_lineView; }
  CDGDimTextSettings& getTextSettings() { return m_textView; }
  CDGDimExtSettings& getExtSettings() { return m_extView; }
  CDGDimTerminatorSettings& getTerminatorSettings() { return m_terminatorView; }
  CDGToleranceSettings& getToleranceSettings() { return m_toleranceView; }
  CDGUnitsSettings& getUnitsSettings() { return m_unitsView; }
  CDGDimUnitFormatSettings& getUnitFormatSettings() { return m_unitFormatView; }
  CDGDimPlacementSettings& getPlacementSettings() { return m_placementView; }
  CDGDimLeaderSettings& getLeaderSettings() { return m_leaderView; }

  // Symbols 0 to 7; OdError(eInvalidIndex) outside.
  CDGDimSymbol& symbol(int index);
  const CDGDimSymbol& symbol(int index) const;

  OdUInt32 u32(std::size_t at) const;
  void setU32(std::size_t at, OdUInt32 value);
  OdUInt16 u16(std::size_t at) const;
  void setU16(std::size_t at, OdUInt16 value);

  // --- Accessors by property (DgDimStyleAccessors.def and .cpp) ----------
  // They work on the record alone: write access is the public layer's to
  // check. Switch setters look at the low byte of their value alone (0
  // clears, anything else sets; see switchOn), codes keep their low bits
  // unless a range is stated, and a value out of range leaves the word
  // unchanged.
#define DG_STYLE_U32(Name, at) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_U16(Name, at) OdUInt16 get##Name() const; void set##Name(OdUInt16 value);
#define DG_STYLE_DOUBLE(Name, at, scaled) double get##Name() const; void set##Name(double value);
#define DG_STYLE_BIT(Name, at, bit) bool get##Name() const; void set##Name(OdUInt32 on);
#define DG_STYLE_BIT16(Name, at, bit) bool get##Name() const; void set##Name(OdUInt32 on);
#define DG_STYLE_CODE(Name, at, shift, width) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_CAPPED(Name, at, shift, width, max) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_EXCLUSIVE(Name, at, bit, otherAt, otherBit) bool get##Name() const; void set##Name(OdUInt32 on);
#define DG_STYLE_MIRRORED(Name, at, bit, otherAt, otherBit) bool get##Name() const; void set##Name(OdUInt32 on);
#define DG_STYLE_TEMPLATE_CODE(Name, shift, width)                                                                   \
  OdUInt32 get##Name(OdUInt32 typeCode) const;                                                                      \
  void set##Name(OdUInt32 typeCode, OdUInt32 value);
#define DG_STYLE_TEMPLATE_BIT(Name, bit)                                                                             \
  bool get##Name(OdUInt32 typeCode) const;                                                                          \
  void set##Name(OdUInt32 typeCode, OdUInt32 on);
#include "dimensions/DgDimStyleAccessors.def"

  // Multiplies the text height and width, the two tolerance distances, the
  // stack offset and the centre mark size by `factor`; the other distances
  // and factors stay as they are.
  void scaleBy(double factor);

  // --- Settings with a part in the info linkage (DgDimStyleInfoAccessors.cpp)
  // The justification the style gives a dimension's points, 1 to 4: bits
  // 5-6 of generalFlags (stored 1 reads 1, 3 reads 4, 0 and 2 read 2, or 3
  // while the info linkage's justification flag is set). Another value
  // changes nothing.
  OdUInt32 getTextJustification() const;
  void setTextJustification(OdUInt32 value);
  // 0 to 3: bit 12 of extendedFlags set reads 0; else 1 without an info
  // linkage, or the linkage's mode. Another value changes nothing.
  OdUInt32 getExtendedMode() const;
  void setExtendedMode(OdUInt32 mode);
  // Bits 10-11 of overrideFlags; a stored 3 stands for a larger code kept
  // in the info linkage.
  OdUInt32 getOverrideCode10() const;
  void setOverrideCode10(OdUInt32 code);
  // The settings kept in the info linkage alone (DgDimStyleInfoValues.def).
  // A getter answers the row's fallback without a linkage (and, for values
  // with a use flag, while the flag is clear); a setter makes the linkage
  // only for a value that differs from the fallback and hands the changed
  // copy back (setInfoLinkage).
#define DG_STYLE_INFO_SCALAR(Name, slot, fallback, form, lowRule) double get##Name() const; void set##Name(double value);
#define DG_STYLE_INFO_INTEGER(Name, slot) OdInt32 get##Name() const; void set##Name(OdInt32 value);
#define DG_STYLE_INFO_FLAG(Name, place, number, fallback) bool get##Name() const; void set##Name(OdUInt32 on);
#define DG_STYLE_INFO_CODE(Name, place, key, fallback) OdUInt32 get##Name() const; void set##Name(OdUInt32 code);
#include "dimensions/DgDimStyleInfoValues.def"
  // A distance kept in storage units: converted through the root model of
  // `styleElement` when it lies in one, else 1e10 storage units to the
  // working unit.
  double getInfoStorageDistance(const OdDgElement* styleElement = nullptr) const;
  void setInfoStorageDistance(double value, const OdDgElement* styleElement = nullptr);

  OdUInt32 getEntryId() const { return entryId(); }
  void setEntryId(OdUInt32 entryId) { setU32(0, entryId); }
  const OdString& getDescription() const { return m_description; }
  void setDescription(const OdString& text) { m_description = text; }
  // Always set; its setter changes nothing.
  bool getStrictFixedFlag() const { return true; }
  OdResult setStrictFixedFlag(OdUInt32) { return eOk; }
  // Bit 4 of generalFlags and bit 10 of extendedFlags: 1 sets, 0 clears,
  // any other value is eInvalidInput and changes nothing.
  bool getStrictGeneralFlag4() const { return getGeneralFlag4(); }
  OdResult setStrictGeneralFlag4(OdUInt32 value);
  bool getStrictExtendedFlag10() const { return getExtendedFlag10(); }
  OdResult setStrictExtendedFlag10(OdUInt32 value);
  // The eight 16-bit character codes in stored order, 1 to 8; another
  // number reads 0 and is refused with eInvalidIndex.
  OdUInt16 getCharacterCode(int number) const;
  OdResult setCharacterCode(int number, OdUInt32 value);
  // The format code of unitFormatWord bits 0-2 as the style reads it: the
  // stored 0, 1, 2, 3, 4 give 0, 2, 3, 4, 1, and 5-7 give 0; a value above
  // 4 changes nothing.
  OdUInt32 getUnitFormatCode() const;
  void setUnitFormatCode(OdUInt32 code);
  // Bits 8-10 of unitFormatWord as a fraction accuracy code: 0 (stored 1),
  // 0x81, 0x82, 0x84, 0x88 (stored 0 and 5), 0x90 and 0xA0; any other
  // value changes nothing.
  OdUInt32 getFractionAccuracy() const;
  void setFractionAccuracy(OdUInt32 code);
  // Fixed point with four decimals: the stored word, unsigned, / 10000.
  double getPrimaryAltThreshold() const;
  void setPrimaryAltThreshold(double value);
  double getSecondaryAltThreshold() const;
  void setSecondaryAltThreshold(double value);
  // Bit 7 of miscFlags, inverted: true while the bit is clear.
  bool getMiscFlag7() const;
  void setMiscFlag7(OdUInt32 on);
  // The 4-bit slot of symbol 0 to 7 in symbolKinds: set when any of its
  // bits is. 0 clears the slot, 1 to 3 and any negative value fill it, a
  // value above 3 changes nothing; another slot number reads false and
  // changes nothing.
  bool getSymbolSlotFlag(int slot) const;
  void setSymbolSlotFlag(int slot, OdInt32 value);
  // The units by value: master and sub units of the primary and the
  // secondary format (labels in string linkage keys 19, 20, 22, 23).
  OdDgDimUnitDefinition getPrimaryMasterUnit() const { return getUnit(0); }
  void setPrimaryMasterUnit(const OdDgDimUnitDefinition& unit) { setUnit(0, unit); }
  OdDgDimUnitDefinition getPrimarySubUnit() const { return getUnit(1); }
  void setPrimarySubUnit(const OdDgDimUnitDefinition& unit) { setUnit(1, unit); }
  OdDgDimUnitDefinition getSecondaryMasterUnit() const { return getUnit(2); }
  void setSecondaryMasterUnit(const OdDgDimUnitDefinition& unit) { setUnit(2, unit); }
  OdDgDimUnitDefinition getSecondarySubUnit() const { return getUnit(3); }
  void setSecondarySubUnit(const OdDgDimUnitDefinition& unit) { setUnit(3, unit); }
  // Checked views over the unit definitions the style holds (as the last
  // read unpacked them, labels included): eOk, or eInvalidInput for a null
  // out parameter. A change through a view stays with the held definition;
  // the block keeps its units until setUnit stores new ones.
  OdResult getPrimaryMasterMeasureUnit(CDGMeasureUnit* unit) { return measureUnit(0, unit); }
  OdResult getPrimarySubMeasureUnit(CDGMeasureUnit* unit) { return measureUnit(1, unit); }
  OdResult getSecondaryMasterMeasureUnit(CDGMeasureUnit* unit) { return measureUnit(2, unit); }
  OdResult getSecondarySubMeasureUnit(CDGMeasureUnit* unit) { return measureUnit(3, unit); }
  // The cell names of symbols 0 to 5; another number reads empty and is
  // ignored.
  OdString getSymbolCellName(int symbolIndex) const;
  void setSymbolCellName(int symbolIndex, const OdString& name);
  // The same under the numbered names of each property.
#define DG_STYLE_NUMBERED(n)                                                                                          \
  OdUInt16 getCharacterCode##n() const { return getCharacterCode(n); }                                              \
  OdResult setCharacterCode##n(OdUInt32 value) { return setCharacterCode(n, value); }
  // Slot flags and cell names count from 0, character codes from 1.
#define DG_STYLE_SLOT(n)                                                                                              \
  bool getSymbolSlotFlag##n() const { return getSymbolSlotFlag(n); }                                                \
  void setSymbolSlotFlag##n(OdInt32 value) { setSymbolSlotFlag(n, value); }
#define DG_STYLE_CELL_NAME(n)                                                                                         \
  OdString getSymbol##n##CellName() const { return getSymbolCellName(n); }                                          \
  void setSymbol##n##CellName(const OdString& name) { setSymbolCellName(n, name); }
  DG_STYLE_NUMBERED(1) DG_STYLE_NUMBERED(2) DG_STYLE_NUMBERED(3) DG_STYLE_NUMBERED(4)
  DG_STYLE_NUMBERED(5) DG_STYLE_NUMBERED(6) DG_STYLE_NUMBERED(7) DG_STYLE_NUMBERED(8)
  DG_STYLE_SLOT(0) DG_STYLE_SLOT(1) DG_STYLE_SLOT(2) DG_STYLE_SLOT(3)
  DG_STYLE_SLOT(4) DG_STYLE_SLOT(5) DG_STYLE_SLOT(6) DG_STYLE_SLOT(7)
  DG_STYLE_CELL_NAME(0) DG_STYLE_CELL_NAME(1) DG_STYLE_CELL_NAME(2)
  DG_STYLE_CELL_NAME(3) DG_STYLE_CELL_NAME(4) DG_STYLE_CELL_NAME(5)
#undef DG_STYLE_NUMBERED
#undef DG_STYLE_SLOT
#undef DG_STYLE_CELL_NAME
  // The views handed out by copy (each points into this style's block):
  // eOk, or eInvalidInput for a null out parameter.
  OdResult getDimLineSettings(CDGDimLineImp* settings) const;
  OdResult getTextSettings(CDGDimTextSettings* settings) const;
  OdResult getExtSettings(CDGDimExtSettings* settings) const;
  OdResult getTerminatorSettings(CDGDimTerminatorSettings* settings) const;
  OdResult getToleranceSettings(CDGToleranceSettings* settings) const;
  OdResult getUnitsSettings(CDGUnitsSettings* settings) const;
  OdResult getUnitFormatSettings(CDGDimUnitFormatSettings* settings) const;
  OdResult getPlacementSettings(CDGDimPlacementSettings* settings) const;
  OdResult getLeaderSettings(CDGDimLeaderSettings* settings) const;
  // No per-tool settings objects exist: null, with eNotImplementedYet for
  // tools 1 to 19 and eInvalidIndex for another index; eInvalidInput, the
  // out parameter untouched, when it is null.
  OdResult getToolSettings(int index, OdRxObjectPtr* settings) const;
  // The view of symbol `kind` (0 to 7); another kind gives null and
  // eInvalidInput, as does a null out parameter.
  OdResult getSymbol(int kind, CDGDimSymbol** symbolView);

  // The records the style names by number, for cloning it into another
  // database: the linked dimension style, the text style, the level, the
  // fonts of the symbols and the text, the line styles of the extension
  // lines, the terminators and the dimension line. collectReferences
  // reports each stored number with its kind in that order;
  // translateReferences stores what `map` gives for each, then maps the
  // dimension line colour and the text colour.
  enum class Reference
  {
    kDimStyle,
    kTextStyle,
    kLevel,
    kFont,
    kLineStyle,
    kColor
  };
  void collectReferences(const std::function<void(Reference, OdUInt32)>& report) const;
  void translateReferences(const std::function<OdUInt32(Reference, OdUInt32)>& map);

private:
  friend class CDGDimSymbol;
  void wireViews();
  const OdDgDimensionInfoLinkageImpl* info() const;
  const OdDgDimensionTextStyleDataLinkageImpl* textStyleData() const;
  void unpackUnits();
  OdResult measureUnit(int which, CDGMeasureUnit* unit);

  std::array<OdUInt8, kBodySize> m_body{};
  std::array<UnitDefinition, 4> m_units;
  OdString m_description;
  std::array<OdString, 6> m_cellNames;
  std::array<CDGDimSymbol, 8> m_symbols;
  CDGDimLineImp m_lineView;
  CDGDimTextSettings m_textView;
  CDGDimExtSettings m_extView;
  CDGDimTerminatorSettings m_terminatorView;
  CDGToleranceSettings m_toleranceView;
  CDGUnitsSettings m_unitsView;
  CDGDimUnitFormatSettings m_unitFormatView;
  CDGDimPlacementSettings m_placementView;
  CDGDimLeaderSettings m_leaderView;
  // The linkage caches, held as plain objects so that this header needs no
  // linkage classes.
  OdRxObjectPtr m_info;
  bool m_infoScanned = false;
  OdRxObjectPtr m_textStyleData;
};
