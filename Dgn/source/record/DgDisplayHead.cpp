#include "record/DgDisplayHead.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "record/DgResult.h"
#include "OdError.h"

namespace
{
// A setter's answer, through the library's result convention.
OdResult answer(OdResult code, int line)
{
  OdResult result;
  makeResult(result, code, __FILE__, line);
  return result;
}
} // namespace

OdResult OdDgDisplayHead::createDisplayBlock()
{
  m_hasBlock = true;
  // A zero range that any stored range replaces (set), yet no measure of
  // the element (not computed): extents and drawing measure the geometry
  // until a computed range is stored. A record rebuilt from its own bytes
  // keeps both (OdDgElement::readRecordKeepingRange).
  m_rangeSet = true;
  m_rangeComputed = false;
  m_group = 0;
  // The second word of a new block, as the drawing programs make it (read
  // as a priority it is out of range and counts as none).
  m_priority = static_cast<OdInt32>(0x80000000u);
  m_props = 0;
  m_reserved = 0;
  m_style = 0;
  m_weight = 0;
  m_color = 0;
  m_range = IntRange();
  flags = static_cast<OdUInt16>(flags | OdDgRecord::kGraphicFlag);
  levelEntryId = 64;
  // A record of head alone: both word counts cover header and block.
  wordsToFollow = attributeOffset = (kHeaderSize + kDisplayBlockSize - 4) / 2;
  return answer(eOk, __LINE__);
}

void OdDgDisplayHead::takeBlockAsRead(OdUInt32 group, OdInt32 secondWord, OdUInt16 props, OdUInt16 thirdWord,
                                      OdInt32 style, OdUInt32 weight, OdUInt32 color, const IntRange& range)
{
  m_hasBlock = true;
  m_group = group;
  m_priority = secondWord;
  m_props = props;
  m_reserved = thirdWord;
  m_style = style;
  m_weight = weight;
  m_color = color;
  m_range = range;
  m_rangeSet = false;
  // What the file says, whatever it is: readers still test it for markers.
  m_rangeComputed = true;
}

void OdDgDisplayHead::read(const OdDgRecordView& record)
{
  OdDgElementHeader head;
  head.read(record);
  *this = OdDgDisplayHead();
  firstWord = head.firstWord;
  type = head.type;
  flags = head.flags;
  wordsToFollow = head.wordsToFollow;
  attributeOffset = head.attributeOffset;
  levelEntryId = head.levelOrSubtype;
  handle = head.elementId;
  // The time is opaque here; its bits come back unchanged.
  lastModified = head.lastModified;
  m_hasBlock = record.hasDisplayBlock();
  if (!m_hasBlock)
    return;
  m_group = record.graphicGroup();
  m_priority = record.priority();
  m_props = record.properties();
  m_reserved = record.reservedWord();
  m_style = record.lineStyle();
  m_weight = record.lineWeight();
  m_color = record.color();
  OdInt64 range[6];
  record.range(range);
  m_range = IntRange::fromValues(range);
  m_rangeSet = false;
  // What the file says, whatever it is: readers still test it for markers.
  m_rangeComputed = true;
}

void OdDgDisplayHead::write(std::vector<OdUInt8>& out) const
{
  // Every change of a record writes its head again: the fields go into a
  // buffer of their own and join the record in one step, rather than
  // growing it field by field.
  std::array<OdUInt8, kHeaderSize + kDisplayBlockSize> bytes;
  std::size_t at = 0;
  const auto put = [&bytes, &at](OdUInt64 value, std::size_t n) {
    odStoreLittleEndian(bytes.data() + at, value, n);
    at += n;
  };
  OdUInt64 time = 0;
  std::memcpy(&time, &lastModified, sizeof(time));
  put(firstWord, 4);
  put(static_cast<OdUInt16>(type), 2);
  put(flags, 2);
  put(wordsToFollow, 4);
  put(attributeOffset, 4);
  put(levelEntryId, 4);
  put(handle, 8);
  put(time, 8);
  if (m_hasBlock)
  {
    put(m_group, 4);
    put(static_cast<OdUInt32>(m_priority), 4);
    put(m_props, 2);
    put(m_reserved, 2);
    put(static_cast<OdUInt32>(m_style), 4);
    put(m_weight, 4);
    put(m_color, 4);
    OdInt64 range[6];
    m_range.toValues(range);
    for (OdInt64 v : range)
      put(static_cast<OdUInt64>(v), 8);
  }
  out.insert(out.end(), bytes.data(), bytes.data() + at);
}

void OdDgDisplayHead::keepRangeStateOf(const OdDgDisplayHead& before)
{
  if (!m_hasBlock || !before.m_hasBlock)
    return;
  OdInt64 now[6], then[6];
  m_range.toValues(now);
  before.m_range.toValues(then);
  if (!std::equal(now, now + 6, then))
    return;
  m_rangeSet = before.m_rangeSet;
  m_rangeComputed = before.m_rangeComputed;
}

bool OdDgDisplayHead::getPropertyBit(int bit) const
{
  if (bit < 0 || bit > 15)
    return false;
  if (!m_hasBlock)
    return bit == 11 || bit == 14;
  return (m_props >> bit) & 1;
}

OdResult OdDgDisplayHead::getRange(double* out6) const
{
  if (!m_hasBlock || !out6)
    return answer(eInvalidInput, __LINE__);
  // Corners as stored, also when a size is negative.
  const double corners[6] = {double(m_range.lowX), double(m_range.lowY), double(m_range.lowZ),
                             double(m_range.high(0)), double(m_range.high(1)), double(m_range.high(2))};
  std::copy(corners, corners + 6, out6);
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setGroupValue(OdUInt32 value)
{
  if (!m_hasBlock || value > 0xFFFF)
    return answer(eInvalidInput, __LINE__);
  m_group = value;
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setColor(OdUInt32 color)
{
  if (!m_hasBlock)
    return answer(eInvalidInput, __LINE__);
  m_color = color;
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setLineStyle(OdInt32 style)
{
  if (!m_hasBlock)
    return answer(eInvalidInput, __LINE__);
  m_style = style;
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setLineWeight(OdInt32 weight)
{
  if (!m_hasBlock || weight < -2 || weight > 31)
    return answer(eInvalidInput, __LINE__);
  m_weight = static_cast<OdUInt32>(weight);
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setElementClass(OdUInt32 cls)
{
  if (!m_hasBlock || cls > 15)
    return answer(eInvalidInput, __LINE__);
  m_props = static_cast<OdUInt16>((m_props & ~OdDgDisplayProps::kClassMask) | cls);
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setPropertyBit(int bit, bool value)
{
  if (!m_hasBlock || bit < 0 || bit > 15)
    return answer(eInvalidInput, __LINE__);
  const OdUInt16 mask = static_cast<OdUInt16>(1u << bit);
  m_props = static_cast<OdUInt16>(value ? (m_props | mask) : (m_props & ~mask));
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setRange(const IntRange& range, bool check)
{
  if (!m_hasBlock)
    return answer(eNotImplementedYet, __LINE__);
  if (check && !range.isValid())
    return answer(eInvalidInput, __LINE__);
  // A range read from the file stands until one that says more arrives:
  // a defined one, or one its caller takes as it is.
  if (m_rangeSet || range.isDefined(is3d()) || !check)
  {
    m_range = range;
    m_rangeSet = true;
    m_rangeComputed = true;
  }
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setRange(const OdInt64 lowAndSizes[6], bool check)
{
  if (!lowAndSizes)
    return answer(m_hasBlock ? eInvalidInput : eNotImplementedYet, __LINE__);
  return setRange(IntRange::fromValues(lowAndSizes), check);
}

OdResult CDGElmHeader::setHeaderFlag0800(int value)
{
  flags = static_cast<OdUInt16>(value == 1 ? (flags | 0x0800) : (flags & ~0x0800));
  return answer(eOk, __LINE__);
}

OdResult CDGElmHeader::setUnstoredValue()
{
  return answer(eOk, __LINE__);
}

const IntRange& OdDgDisplayHead::noRange()
{
  static const IntRange kNoRange = IntRange::fromValues(
      std::array<OdInt64, 6>{std::numeric_limits<OdInt64>::min(), std::numeric_limits<OdInt64>::min(),
                             std::numeric_limits<OdInt64>::min(), std::numeric_limits<OdInt64>::max(),
                             std::numeric_limits<OdInt64>::max(), std::numeric_limits<OdInt64>::max()}
          .data());
  return kNoRange;
}

const IntRange* OdDgDisplayHead::rangeData() const
{
  return m_hasBlock ? &m_range : &noRange();
}

OdResult OdDgDisplayHead::setProperties(OdUInt16 props)
{
  if (!m_hasBlock)
    return answer(eInvalidInput, __LINE__);
  m_props = props;
  return answer(eOk, __LINE__);
}

OdResult OdDgDisplayHead::setPriority(OdInt32 priority)
{
  if (!m_hasBlock)
    return answer(eInvalidInput, __LINE__);
  m_priority = priority;
  return answer(eOk, __LINE__);
}
