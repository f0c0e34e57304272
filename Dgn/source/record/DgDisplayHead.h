// The fixed head of every element record: the 36-byte element header and,
// for graphic elements, the 72-byte display block (group value, priority,
// properties word, symbology, range), read from the record view and written
// back field by field, so that a record written back carries the same bytes
// it was read from.
#pragma once

#include <vector>

#include "record/DgIntRange.h"
#include "record/DgRecordView.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "OdResult.h"

namespace OdDgDisplayProps
{
constexpr OdUInt16 kClassMask = 0x000F;
constexpr OdUInt16 k3d = 0x0800;            // the element is 3D
constexpr OdUInt16 kHole = 0x8000;
} // namespace OdDgDisplayProps

// The 36-byte element header every element record begins with, held by
// value in its owner; no state beyond its fields.
class CDGElmHeader
{
public:
  static constexpr OdUInt32 kHeaderSize = OdDgRecord::kHeaderSize;

  OdUInt32 firstWord = 0;
  OdInt16 type = 0;
  OdUInt16 flags = 0;
  OdUInt32 wordsToFollow = 0;
  OdUInt32 attributeOffset = 0;
  OdUInt64 handle = 0;
  double lastModified = 0.0;
  // Last, so that the display block's fields fill the space after it: an
  // element carries its head by value.
  OdUInt32 levelEntryId = 0;       // the subtype for non-graphic records

  // As OdDgRecordView reckons them, from these fields.
  OdUInt64 recordSize() const { return 2ull * wordsToFollow + 4ull; }
  OdUInt64 attributeStart() const { return 2ull * attributeOffset + 4ull; }

  bool isGraphic() const { return (flags & OdDgRecord::kGraphicFlag) != 0; }
  // A complex record: its component count follows the head.
  bool isComplexHeader() const { return (flags & OdDgRecord::kComplexFlag) != 0; }
  // Header flag bits 10 and 11; bit 11 is set by 1 and cleared by any other
  // value.
  bool getHeaderFlag0400() const { return (flags & 0x0400) != 0; }
  bool getHeaderFlag0800() const { return (flags & 0x0800) != 0; }
  OdResult setHeaderFlag0800(int value);
  // The same bits under their shorter names.
  bool getFlag0400() const { return getHeaderFlag0400(); }
  bool getFlag0800() const { return getHeaderFlag0800(); }
  OdResult setFlag0800(int value) { return setHeaderFlag0800(value); }
  // The header keeps no such value: the setter stores nothing, the getter
  // answers 0.
  OdResult setUnstoredValue();
  OdInt32 getUnstoredValue() const { return 0; }
  void setElementId(OdUInt64 id) { handle = id; }
  void setLevelEntryId(OdUInt32 level) { levelEntryId = level; }
};

class OdDgDisplayHead : public CDGElmHeader
{
public:
  static constexpr OdUInt32 kDisplayBlockSize = OdDgRecord::kDisplayBlockSize;

  bool hasDisplayBlock() const { return m_hasBlock; }
  // A zeroed block with second word 0x80000000: its zero range counts as
  // set, so the first range stored replaces it whatever it is, but not as
  // computed, so extents and drawing measure the geometry until one is
  // stored. The header gains the graphic flag, level 64 and the size of a
  // record that is head only. A block already there is reset the same
  // way. eOk: the block is held inline, nothing can fail.
  OdResult createDisplayBlock();
  // Headers hold no names: empty texts, and setters that refuse.
  OdString getExtraName1() const { return OdString(); }
  OdResult setExtraName1(const OdString&) { return eNotImplementedYet; }
  OdString getExtraName2() const { return OdString(); }
  OdResult setExtraName2(const OdString&) { return eNotImplementedYet; }
  OdUInt32 size() const { return kHeaderSize + (m_hasBlock ? kDisplayBlockSize : 0); }

  // Header, then the block when the record has one (OdDgRecordView decides,
  // as it does for the loader). eEndOfFile when under 36 bytes.
  void read(const OdDgRecordView& record);
  // Header, then the block when there is one, appended in record order.
  void write(std::vector<OdUInt8>& out) const;

  // Display block values; each has a fixed answer without a block.
  OdUInt32 getGroupValue() const { return m_hasBlock ? m_group : 0xFFFFFFFFu; }
  OdInt32 getPriority() const { return m_hasBlock ? m_priority : 0; }
  OdUInt16 getProperties() const { return m_hasBlock ? m_props : 0; }
  OdUInt32 getColor() const { return m_hasBlock ? m_color : 0xFFFFFFFFu; }
  OdInt32 getLineStyle() const { return m_hasBlock ? m_style : 0x7FFFFFFF; }
  OdInt32 getLineWeight() const { return m_hasBlock ? static_cast<OdInt32>(m_weight) : -1; }
  OdUInt32 getElementClass() const { return m_hasBlock ? (m_props & OdDgDisplayProps::kClassMask) : 0; }
  bool is3d() const { return m_hasBlock ? (m_props & OdDgDisplayProps::k3d) != 0 : true; }
  // Bit n of the properties word; without a block bits 11 and 14 read 1.
  bool getPropertyBit(int bit) const;
  // Low and high corners (high = low + size); eInvalidInput without a block
  // or without an output.
  OdResult getRange(double* out6) const;
  // Low corner and sizes as stored.
  void getRawRange(OdInt64 out6[6]) const { rangeData()->toValues(out6); }
  // The stored range; without a block the shared no-range value: lows at
  // the smallest and sizes at the largest 64-bit integer.
  const IntRange* rangeData() const;
  // True for a created block and once a range was stored; false for a
  // block as read, whose file range stays until a defined one arrives.
  bool isRangeSet() const { return m_rangeSet; }
  // Whether the stored range says where the element is: read from a file
  // or stored since. A created block's range is no measure yet, so
  // extents, culling and drawing ask for this rather than take it as real.
  bool isRangeComputed() const { return m_hasBlock && m_rangeComputed; }
  // A computed range that holds no no-value marker on the axes the
  // element's dimension uses.
  bool hasDefinedRange() const { return isRangeComputed() && m_range.isDefined(is3d()); }
  // After this head was read again from bytes written from `before` (the
  // same element's record rebuilt, or a copy's): a range that came back
  // unchanged is as set and as computed as it was, since the bytes cannot
  // tell a zero range not yet measured from a measured one.
  void keepRangeStateOf(const OdDgDisplayHead& before);

  OdResult setGroupValue(OdUInt32 value);
  OdResult setColor(OdUInt32 color);
  OdResult setLineStyle(OdInt32 style);
  OdResult setLineWeight(OdInt32 weight);          // -2 (by cell) .. 31
  OdResult setElementClass(OdUInt32 cls);          // 0 .. 15
  OdResult setPropertyBit(int bit, bool value);
  // The whole properties word; eInvalidInput without a block.
  OdResult setProperties(OdUInt16 props);
  OdResult setPriority(OdInt32 priority);
  // eNotImplementedYet without a block; with `check`, a negative size is
  // refused with eInvalidInput. A range set before is replaced by any
  // range; a block as read takes a defined range, or any one unchecked,
  // and otherwise keeps its file range (eOk).
  OdResult setRange(const IntRange& range, bool check);
  // Low corner and sizes; eInvalidInput for no values.
  OdResult setRange(const OdInt64 lowAndSizes[6], bool check);

protected:
  // A block as read from a filer, in file order: not set (its range is the
  // file's until a defined one arrives) but computed.
  void takeBlockAsRead(OdUInt32 group, OdInt32 secondWord, OdUInt16 props, OdUInt16 thirdWord, OdInt32 style,
                       OdUInt32 weight, OdUInt32 color, const IntRange& range);

  // The block as stored, for writers that put it field by field.
  OdUInt32 groupWord() const { return m_group; }
  OdUInt16 propertiesWord() const { return m_props; }
  OdUInt16 reservedWord() const { return m_reserved; }
  OdUInt32 lineWeightWord() const { return m_weight; }
  OdUInt32 colorWord() const { return m_color; }
  OdInt32 lineStyleWord() const { return m_style; }

private:
  static const IntRange& noRange();

  // In an order that leaves no gaps (every element holds a head), the
  // flags last so that a derived head's own bytes follow without padding.
  OdUInt32 m_group = 0;
  IntRange m_range;
  OdInt32 m_priority = 0;
  OdUInt16 m_props = 0;
  OdUInt16 m_reserved = 0;
  OdInt32 m_style = 0;
  OdUInt32 m_weight = 0;
  OdUInt32 m_color = 0;
  bool m_hasBlock = false;
  bool m_rangeSet = false;
  bool m_rangeComputed = false;
};
