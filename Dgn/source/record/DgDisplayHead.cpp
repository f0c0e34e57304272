#include "record/DgDisplayHead.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"

void OdDgDisplayHead::createDisplayBlock()
{
  m_hasBlock = true;
  // The range is marked as never computed (lows at the smallest, sizes at
  // the largest value) and not yet set: extents and drawing take it as
  // unknown and measure the geometry until a computed range is stored.
  m_rangeSet = false;
  m_group = 0;
  // The second word of a new block, as the drawing programs make it (read
  // as a priority it is out of range and counts as none).
  m_priority = static_cast<OdInt32>(0x80000000u);
  m_props = 0;
  m_reserved = 0;
  m_style = 0;
  m_weight = 0;
  m_color = 0;
  m_range = noRange();
  flags = static_cast<OdUInt16>(flags | OdDgRecord::kGraphicFlag);
  levelEntryId = 64;
  // A record of head alone: both word counts cover header and block.
  wordsToFollow = attributeOffset = (kHeaderSize + kDisplayBlockSize - 4) / 2;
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
}

void OdDgDisplayHead::write(std::vector<OdUInt8>& out) const
{
  using namespace OdDgRecordFields;
  out.reserve(out.size() + size());
  putU32(out, firstWord);
  putU16(out, static_cast<OdUInt16>(type));
  putU16(out, flags);
  putU32(out, wordsToFollow);
  putU32(out, attributeOffset);
  putU32(out, levelEntryId);
  putU64(out, handle);
  putDouble(out, lastModified);
  if (!m_hasBlock)
    return;
  putU32(out, m_group);
  putU32(out, static_cast<OdUInt32>(m_priority));
  putU16(out, m_props);
  putU16(out, m_reserved);
  putU32(out, static_cast<OdUInt32>(m_style));
  putU32(out, m_weight);
  putU32(out, m_color);
  OdInt64 range[6];
  m_range.toValues(range);
  for (OdInt64 v : range)
    putU64(out, static_cast<OdUInt64>(v));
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
    return eInvalidInput;
  // Corners as stored, also when a size is negative.
  const double corners[6] = {double(m_range.lowX), double(m_range.lowY), double(m_range.lowZ),
                             double(m_range.high(0)), double(m_range.high(1)), double(m_range.high(2))};
  std::copy(corners, corners + 6, out6);
  return eOk;
}

OdResult OdDgDisplayHead::setGroupValue(OdUInt32 value)
{
  if (!m_hasBlock || value > 0xFFFF)
    return eInvalidInput;
  m_group = value;
  return eOk;
}

OdResult OdDgDisplayHead::setColor(OdUInt32 color)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_color = color;
  return eOk;
}

OdResult OdDgDisplayHead::setLineStyle(OdInt32 style)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_style = style;
  return eOk;
}

OdResult OdDgDisplayHead::setLineWeight(OdInt32 weight)
{
  if (!m_hasBlock || weight < -2 || weight > 31)
    return eInvalidInput;
  m_weight = static_cast<OdUInt32>(weight);
  return eOk;
}

OdResult OdDgDisplayHead::setElementClass(OdUInt32 cls)
{
  if (!m_hasBlock || cls > 15)
    return eInvalidInput;
  m_props = static_cast<OdUInt16>((m_props & ~OdDgDisplayProps::kClassMask) | cls);
  return eOk;
}

OdResult OdDgDisplayHead::setPropertyBit(int bit, bool value)
{
  if (!m_hasBlock || bit < 0 || bit > 15)
    return eInvalidInput;
  const OdUInt16 mask = static_cast<OdUInt16>(1u << bit);
  m_props = static_cast<OdUInt16>(value ? (m_props | mask) : (m_props & ~mask));
  return eOk;
}

OdResult OdDgDisplayHead::setRange(const IntRange& range, bool check)
{
  if (!m_hasBlock)
    return eNotImplementedYet;
  if (check && !range.isValid())
    return eInvalidInput;
  // A range read from the file stands until one that says more arrives:
  // a defined one, or one its caller takes as it is.
  if (m_rangeSet || range.isDefined(is3d()) || !check)
  {
    m_range = range;
    m_rangeSet = true;
  }
  return eOk;
}

OdResult OdDgDisplayHead::setRange(const OdInt64 lowAndSizes[6], bool check)
{
  if (!lowAndSizes)
    return m_hasBlock ? eInvalidInput : eNotImplementedYet;
  return setRange(IntRange::fromValues(lowAndSizes), check);
}

OdResult OdDgDisplayHead::setHeaderFlag0800(int value)
{
  flags = static_cast<OdUInt16>(value == 1 ? (flags | 0x0800) : (flags & ~0x0800));
  return eOk;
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
    return eInvalidInput;
  m_props = props;
  return eOk;
}

OdResult OdDgDisplayHead::setPriority(OdInt32 priority)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_priority = priority;
  return eOk;
}
