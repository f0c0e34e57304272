// A dimension style (table record of element type 95, table kind 5): the
// 728-byte style data block after the element header, its name and labels
// in string linkages. A style made by its class starts from the fixed set
// of default values every new style has; one read from a file keeps the
// block it was read with, and writes it back as read until a setter
// changes a field.
#pragma once

#include <array>

#include "dimensions/DgDimOptions.h"
#include "elements/DgUnitDefinition.h"
#include "linestyles/DgTableRecordClasses.h"
#include "record/DgDimStyleFields.h"

class CDGDimStyle;
class OdDgFiler;

class OdDgDimStyleTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDimStyleTableRecord);

public:
  static constexpr std::size_t kStyleDataSize = OdDgDimStyleFields::kBodySize;
  // Positions in the block of the fields the class reaches by name.
  static constexpr std::size_t kEntryIdAt = OdDgDimStyleFields::kEntryIdAt;
  static constexpr std::size_t kTextStyleEntryIdAt = OdDgDimStyleFields::kTextStyleAt;
  static constexpr std::size_t kToolTemplatesAt = OdDgDimStyleFields::kToolTemplatesAt;
  static constexpr int kToolTemplateCount = OdDgDimStyleFields::kToolTemplateCount;
  static constexpr std::size_t kUnitBlocksAt = OdDgDimStyleFields::kUnitBlocksAt;
  static constexpr std::size_t kUnitBlockSize = OdDgDimStyleFields::kUnitBlockSize;

  // A new style with the default values.
  OdDgDimStyleTableRecord();

  // The block as stored; zeros past the end of a record too short to hold
  // all of it.
  OdDgByteArray getStyleData() const;
  // The block of a new style: its default values.
  static OdDgByteArray defaultStyleData();
  // The whole record of a new style: header and default block, no linkages.
  static OdDgByteArray newRecordBytes();

  // The entry id of the data block. Setting it here, as the table does
  // when it gives the style its number, sets the table's entry id too.
  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 entryId) override;
  // The entry id the table's index knows the style by: the block's entry
  // id as the record was read (or as the table gave it), which a later
  // change of the block's entry id through the style's values leaves.
  OdUInt32 getTableEntryId() const override { return m_tableEntryId; }
  // The unit definitions behind the style's measure unit views (0 primary
  // master, 1 primary sub, 2 secondary master, 3 secondary sub; labels are
  // not kept here): metre, millimetre, metre, millimetre for a new style,
  // the stored unit blocks once a record is read. Setting units changes the
  // blocks alone. OdError(eInvalidIndex) for another number.
  const UnitDefinition& heldUnit(int which) const;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  OdUInt32 getTextStyleEntryId() const;
  // Write check first; eInvalidInput (nothing changed) when the record is
  // too short to hold the data block. The text style override goes and is
  // built again from the text style of that entry id in the record's
  // database (none when there is no such style); eOk otherwise.
  OdResult setTextStyleEntryId(OdUInt32 entryId);

  // The style's values by property, each through the style's accessor of
  // the same name (CDGDimStyle, DgDimStyleAccessors.def): a getter answers
  // what the accessor answers and checks no open mode; a setter passes the
  // write check first (OdError eNotOpenForWrite, nothing changed), then
  // sets the value through the accessor and stores the style back, with
  // the accessor's rules for values it does not keep. A record too short
  // to hold the data block: OdError(eInvalidInput), nothing changed. The
  // strict flags answer true exactly when their value is 1; their setters
  // and those of the character codes answer the accessor's result code.
#define DG_STYLE_RECORD_ONLY(row)
#define DG_STYLE_U32(Name, at) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_U16(Name, at) OdUInt16 get##Name() const; void set##Name(OdUInt16 value);
#define DG_STYLE_DOUBLE(Name, at, scaled) double get##Name() const; void set##Name(double value);
#define DG_STYLE_BIT(Name, at, bit) bool get##Name() const; void set##Name(bool on);
#define DG_STYLE_BIT16(Name, at, bit) bool get##Name() const; void set##Name(bool on);
#define DG_STYLE_CODE(Name, at, shift, width) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_CAPPED(Name, at, shift, width, max) OdUInt32 get##Name() const; void set##Name(OdUInt32 value);
#define DG_STYLE_EXCLUSIVE(Name, at, bit, otherAt, otherBit) bool get##Name() const; void set##Name(bool on);
#define DG_STYLE_MIRRORED(Name, at, bit, otherAt, otherBit) bool get##Name() const; void set##Name(bool on);
#define DG_STYLE_TEMPLATE_CODE(Name, shift, width)                                                                   \
  OdUInt32 get##Name(OdUInt32 typeCode) const;                                                                      \
  void set##Name(OdUInt32 typeCode, OdUInt32 value);
#define DG_STYLE_TEMPLATE_BIT(Name, bit)                                                                             \
  bool get##Name(OdUInt32 typeCode) const;                                                                          \
  void set##Name(OdUInt32 typeCode, bool on);
#define DG_STYLE_OWN(Name, GetType, SetType) GetType get##Name() const; void set##Name(SetType value);
#define DG_STYLE_OWN_CODE(Name, GetType, SetType) GetType get##Name() const; OdResult set##Name(SetType value);
#include "dimensions/DgDimStyleAccessors.def"
  // The settings a style keeps in its info linkage alone, by the same rules
  // (DgDimStyleInfoValues.def).
#define DG_STYLE_INFO_SCALAR(Name, slot, fallback, form, lowRule) double get##Name() const; void set##Name(double value);
#define DG_STYLE_INFO_INTEGER(Name, slot) OdInt32 get##Name() const; void set##Name(OdInt32 value);
#define DG_STYLE_INFO_FLAG(Name, place, number, fallback) bool get##Name() const; void set##Name(bool on);
#define DG_STYLE_INFO_CODE(Name, place, key, fallback) OdUInt32 get##Name() const; void set##Name(OdUInt32 code);
#include "dimensions/DgDimStyleInfoValues.def"
  // The stored distance of the info linkage, in the units of the style's
  // model (through this record's database).
  double getInfoStorageDistance() const;
  void setInfoStorageDistance(double value);

  // The template word of a dimension kind, by its type code. Kinds without
  // a word of their own share the word of index 21; the two angle-axis
  // kinds (50, 51) share the word of kind 10.
  static int toolTemplateIndex(OdUInt32 typeCode);
  OdUInt32 getToolTemplate(OdUInt32 typeCode) const;
  OdResult setToolTemplate(OdUInt32 typeCode, OdUInt32 word);

  // One of the four stored unit blocks (0 primary master, 1 primary sub,
  // 2 secondary master, 3 secondary sub): the code word and the two
  // doubles in their stored order. eInvalidIndex for another number.
  void getUnitBlock(int which, OdUInt32& codes, double& first, double& second) const;

  // The style with an empty name is its table's default record, which
  // holds the active dimension settings: it is never erased
  // (eCannotBeErasedByCaller). The table's first record stays too, named
  // or not (eInvalidObjectId), as the table keeps it in front. Unerasing
  // is always let through.
  OdResult subErase(bool erasing) override;

  // For cloning into another database: the styles, level, fonts and line
  // styles the style names are handed to the clone filer (their
  // translation is odDgTranslateDimStyleReferences, DgCloneRemap.h).
  void collectReferences(OdDgFiler* filer) const;

  // A change of units by `factor` (applyUnitScale): the style's lengths
  // follow (CDGDimStyle::scaleBy); its factors do not. A record too short
  // to hold its data block has nothing to scale.
  void scaleProperties(double factor) override;

  // The style read once, for a caller that reads many of its settings
  // (each getter above reads the whole data block and its linkages again):
  // its getters answer as the record's do, and it does not follow later
  // changes of the record. OdError(eInvalidInput) for a record too short
  // to hold its data block.
  CDGDimStyle readStyle() const;

private:
  // The style as its accessors see it; OdError(eInvalidInput) for a record
  // too short to hold its data block.
  CDGDimStyle values() const;
  // Write check, the change, then the style stored back.
  template <class Change>
  void change(Change&& how);
  bool holdsDataBlock() const;
  bool isFirstOfItsTable() const;
  OdUInt32 blockU32(std::size_t at) const;
  OdResult setBlockU32(std::size_t at, OdUInt32 value);
  OdUInt32 m_tableEntryId = 0;
  std::array<UnitDefinition, 4> m_heldUnits{};
};
typedef OdSmartPtr<OdDgDimStyleTableRecord> OdDgDimStyleTableRecordPtr;
