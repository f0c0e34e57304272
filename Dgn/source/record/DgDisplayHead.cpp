#include "record/DgDisplayHead.h"

#include <cstring>
#include <limits>

#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"

bool odDgIsRangeValid(const OdInt64 range[6], bool threeD)
{
  for (int i = 0; i < 6; ++i)
  {
    // A 2D element has no z: the drawing programs leave its z low at the
    // largest 64-bit integer (z size 1), which marks nothing as uncomputed.
    if (!threeD && (i == 2 || i == 5))
      continue;
    if (range[i] == std::numeric_limits<OdInt64>::min() || range[i] == std::numeric_limits<OdInt64>::max())
      return false;
  }
  if (threeD)
    for (int i = 3; i < 6; ++i)
      if (range[i] < 0)
        return false;
  return true;
}

void OdDgDisplayHead::createDisplayBlock()
{
  m_hasBlock = true;
  m_rangeSet = false;
  m_group = 0;
  m_priority = 0;
  m_props = 0;
  m_reserved = 0;
  m_style = 0;
  m_weight = 0;
  m_color = 0;
  for (OdInt64& v : m_range)
    v = std::numeric_limits<OdInt64>::min();
  flags = static_cast<OdUInt16>(flags | OdDgRecord::kGraphicFlag);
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
  record.range(m_range);
  m_rangeSet = true;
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
  for (OdInt64 v : m_range)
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
  for (int i = 0; i < 3; ++i)
  {
    out6[i] = static_cast<double>(m_range[i]);
    out6[i + 3] = static_cast<double>(m_range[i]) + static_cast<double>(m_range[i + 3]);
  }
  return eOk;
}

void OdDgDisplayHead::getRawRange(OdInt64 out6[6]) const
{
  for (int i = 0; i < 6; ++i)
    out6[i] = m_range[i];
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

OdResult OdDgDisplayHead::setRange(const OdInt64 lowAndSizes[6], bool validate)
{
  if (!m_hasBlock)
    return eNotImplementedYet;
  if (!lowAndSizes)
    return eInvalidInput;
  const bool valid = odDgIsRangeValid(lowAndSizes, is3d());
  if ((validate || !m_rangeSet) && !valid)
    return eInvalidInput;
  for (int i = 0; i < 6; ++i)
    m_range[i] = lowAndSizes[i];
  m_rangeSet = true;
  return eOk;
}

OdResult OdDgDisplayHead::setHeaderFlag0800(int value)
{
  flags = static_cast<OdUInt16>(value == 1 ? (flags | 0x0800) : (flags & ~0x0800));
  return eOk;
}

const OdInt64* OdDgDisplayHead::rangeData() const
{
  static const OdInt64 kNoRange[6] = {
      std::numeric_limits<OdInt64>::min(), std::numeric_limits<OdInt64>::min(),
      std::numeric_limits<OdInt64>::min(), std::numeric_limits<OdInt64>::max(),
      std::numeric_limits<OdInt64>::max(), std::numeric_limits<OdInt64>::max()};
  return m_hasBlock ? m_range : kNoRange;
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
