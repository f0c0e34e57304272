// A dimension style (table record of element type 95, table kind 5): the
// 728-byte style data block after the element header, its name and labels
// in string linkages. A style made by its class starts from the fixed set
// of default values every new style has; one read from a file keeps the
// block it was read with, and writes it back as read until a setter
// changes a field.
#pragma once

#include "linestyles/DgTableRecordClasses.h"
#include "record/DgDimStyleFields.h"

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

  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 entryId) override;
  OdUInt32 getTextStyleEntryId() const;
  // Write check first; eInvalidInput (nothing changed) when the record is
  // too short to hold the field.
  OdResult setTextStyleEntryId(OdUInt32 entryId);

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

private:
  OdUInt32 blockU32(std::size_t at) const;
  OdResult setBlockU32(std::size_t at, OdUInt32 value);
};
typedef OdSmartPtr<OdDgDimStyleTableRecord> OdDgDimStyleTableRecordPtr;
