// OdDgRecordView: the one place that knows where the fields of a DGN V8
// element record's head lie, and whether a record carries a display block.
//
//   0  first word (u32)          36  graphic group (u32)
//   4  type (i16)                40  display priority (i32)
//   6  header flags (u16)        44  properties word (u16), reserved (u16)
//   8  words to follow (u32)     48  line style (i32)
//  12  attribute offset (u32)    52  line weight (u32)
//  16  level or subtype (u32)    56  colour (u32)
//  20  element id (u64)          60  range: low corner, sizes (6 × i64)
//  28  last modified (f64)      108  end of the display block
//
// A complex record's 32-bit child count follows the head: at 108 with a
// display block, at 36 without one. Linkages run from the attribute start
// (2 × attribute offset + 4) to the record's end (2 × words to follow + 4).
//
// Every read goes through the checked byte reader: a field the bytes do not
// hold throws OdError(eEndOfFile). The view does not own the bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"

namespace OdDgRecord
{
constexpr OdUInt16 kGraphicFlag = 0x1000;
constexpr OdUInt16 kComplexFlag = 0x2000;
// One bit, two meanings: in application data it announces an extra word of
// own fields, in a graphic record that the record is a complex component.
constexpr OdUInt16 kApplicationExtraFlag = 0x4000;
constexpr OdUInt16 kComponentFlag = 0x4000;
constexpr OdUInt16 k3dProperty = 0x0800;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kDisplayBlockSize = 72;
constexpr std::size_t kHeadWithBlockSize = kHeaderSize + kDisplayBlockSize;

// Field offsets from the start of the record.
constexpr std::size_t kTypeAt = 4;
constexpr std::size_t kFlagsAt = 6;
constexpr std::size_t kWordsToFollowAt = 8;
constexpr std::size_t kAttributeOffsetAt = 12;
constexpr std::size_t kLevelAt = 16;
constexpr std::size_t kElementIdAt = 20;
constexpr std::size_t kLastModifiedAt = 28;
constexpr std::size_t kGroupAt = 36;
constexpr std::size_t kPriorityAt = 40;
constexpr std::size_t kPropertiesAt = 44;
constexpr std::size_t kReservedAt = 46;
constexpr std::size_t kLineStyleAt = 48;
constexpr std::size_t kLineWeightAt = 52;
constexpr std::size_t kColorAt = 56;
constexpr std::size_t kRangeAt = 60;
} // namespace OdDgRecord

class OdDgRecordView
{
public:
  // `size` bytes at `data`, normally exactly one record.
  OdDgRecordView(const OdUInt8* data, std::size_t size) : m_data(data), m_size(size) {}
  explicit OdDgRecordView(const std::vector<OdUInt8>& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

  // Whether a record of this type, header flags and attribute start carries
  // the display block behind its header. The one rule of the library:
  //
  // - The graphic flag announces the block, on every type but 100, whose
  //   records keep the flag without one.
  // - A shared cell reference (type 35) carries a block also without the
  //   flag, unless its attribute start lies in 188..259: there its 152 bytes
  //   of own fields fit behind a bare header (36 + 152 = 188) but not behind
  //   header and block (108 + 152 = 260), so the record has none.
  // - The attribute start never overrules the graphic flag. Each of the 787
  //   type-35 records of the V8 test drawings is graphic, with attribute
  //   start 260 or more and its block; none lies in 188..259, so those
  //   drawings read, count and save back the same either way. What decides
  //   is the record itself: a graphic reference's codec reads its fields
  //   behind the block, and the flag is what every other kind goes by.
  static bool announcesDisplayBlock(OdInt16 type, OdUInt16 flags, OdUInt64 attributeStart);

  const OdUInt8* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool holdsHeader() const { return m_size >= OdDgRecord::kHeaderSize; }
  // A reader over the whole span, for the fields of a kind.
  OdByteReader reader() const { return OdByteReader(m_data, m_size); }

  // The element header.
  OdUInt32 firstWord() const { return u32(0); }
  OdInt16 type() const;
  OdUInt16 flags() const { return u16(OdDgRecord::kFlagsAt); }
  bool isGraphic() const { return (flags() & OdDgRecord::kGraphicFlag) != 0; }
  bool isComplex() const { return (flags() & OdDgRecord::kComplexFlag) != 0; }
  OdUInt32 wordsToFollow() const { return u32(OdDgRecord::kWordsToFollowAt); }
  OdUInt32 attributeOffset() const { return u32(OdDgRecord::kAttributeOffsetAt); }
  // In 64-bit arithmetic: a file can claim up to 8 GB for one record, which
  // callers check against what remains.
  OdUInt64 recordSize() const { return 2ull * wordsToFollow() + 4ull; }
  OdUInt64 attributeStart() const { return 2ull * attributeOffset() + 4ull; }
  OdUInt32 levelOrSubtype() const { return u32(OdDgRecord::kLevelAt); }
  OdUInt64 elementId() const;
  // The time as its bits: opaque here, and written back unchanged.
  OdUInt64 lastModifiedBits() const;

  // The header announces a block (the rule above); it may still be cut
  // short, which hasDisplayBlock tells.
  bool announcesDisplayBlock() const;
  bool hasDisplayBlock() const { return announcesDisplayBlock() && m_size >= OdDgRecord::kHeadWithBlockSize; }
  // End of the head: where the child count of a complex record, or the own
  // fields of any other, begin.
  std::size_t headSize() const
  {
    return announcesDisplayBlock() ? OdDgRecord::kHeadWithBlockSize : OdDgRecord::kHeaderSize;
  }
  std::size_t childCountOffset() const { return headSize(); }
  // The descendants of a complex record; 0 for any other.
  OdUInt32 childCount() const;

  // The display block; eEndOfFile without one.
  OdUInt32 graphicGroup() const { return blockU32(OdDgRecord::kGroupAt); }
  OdInt32 priority() const { return static_cast<OdInt32>(blockU32(OdDgRecord::kPriorityAt)); }
  OdUInt16 properties() const;
  OdUInt16 reservedWord() const;
  OdInt32 lineStyle() const { return static_cast<OdInt32>(blockU32(OdDgRecord::kLineStyleAt)); }
  OdUInt32 lineWeight() const { return blockU32(OdDgRecord::kLineWeightAt); }
  OdUInt32 color() const { return blockU32(OdDgRecord::kColorAt); }
  // Low corner and sizes as stored.
  void range(OdInt64 out6[6]) const;
  // The 3D property of the display block; false without a block.
  bool isThreeD() const;

  // The linkage area [begin, end). False when the record has none: an
  // attribute offset at or past the words to follow, a record end past the
  // bytes, or an attribute start inside the head.
  bool linkageArea(std::size_t& begin, std::size_t& end) const;
  // Some writers store registered applications with an attribute offset
  // past the record's end (it counts a display block the record does not
  // hold), so the header hides the name linkage behind the own fields. For
  // a record whose attribute offset lies beyond its words to follow: the
  // first even offset behind the head from which user-data linkages of
  // stated sizes fill the rest of the record exactly. False when there is
  // none, or when the header is not of that kind.
  bool misplacedLinkageStart(std::size_t& begin) const;
  // The end of the own fields: the attribute start, or the end of the bytes
  // when that comes first.
  std::size_t fieldsEnd() const;
  // A reader over the first `size` bytes of the own fields, which begin at
  // the end of the head; false when the record does not hold that many
  // before its attribute area.
  bool ownFields(std::size_t size, OdByteReader& out) const;
  // A reader over all of them; false when the attribute start lies inside
  // the head.
  bool ownFields(OdByteReader& out) const;

private:
  OdUInt16 u16(std::size_t at) const;
  OdUInt32 u32(std::size_t at) const;
  OdUInt32 blockU32(std::size_t at) const;
  void requireBlock() const;

  const OdUInt8* m_data;
  std::size_t m_size;
};

// Writes the head fields of a record in place. A field that does not fit in
// the bytes is left alone and the call answers false.
class OdDgRecordEditor
{
public:
  explicit OdDgRecordEditor(std::vector<OdUInt8>& bytes) : m_bytes(bytes) {}

  OdDgRecordView view() const { return OdDgRecordView(m_bytes); }
  bool setType(OdInt16 type) { return put(OdDgRecord::kTypeAt, static_cast<OdUInt16>(type), 2); }
  bool setFlags(OdUInt16 flags) { return put(OdDgRecord::kFlagsAt, flags, 2); }
  bool setWordsToFollow(OdUInt32 words) { return put(OdDgRecord::kWordsToFollowAt, words, 4); }
  bool setAttributeOffset(OdUInt32 words) { return put(OdDgRecord::kAttributeOffsetAt, words, 4); }
  // Words to follow and attribute offset from the bytes' size and the
  // attribute start, for a record whose fields or linkages changed length.
  bool setSizes(std::size_t attributeStart);
  bool setLevelOrSubtype(OdUInt32 value) { return put(OdDgRecord::kLevelAt, value, 4); }
  bool setElementId(OdUInt64 id) { return put(OdDgRecord::kElementIdAt, id, 8); }
  bool setProperties(OdUInt16 props) { return put(OdDgRecord::kPropertiesAt, props, 2); }
  bool setRange(const OdInt64 lowAndSizes[6]);
  bool setChildCount(OdUInt32 count);

private:
  bool put(std::size_t at, OdUInt64 value, std::size_t bytes);

  std::vector<OdUInt8>& m_bytes;
};
