#include "DgDispHeader.h"

#include <cstring>
#include <limits>

#include "DgElementRecord.h"
#include "OdError.h"

bool odDgIsRangeValid(const OdInt64 range[6], bool threeD)
{
  for (int i = 0; i < 6; ++i)
    if (range[i] == std::numeric_limits<OdInt64>::min() || range[i] == std::numeric_limits<OdInt64>::max())
      return false;
  if (threeD)
    for (int i = 3; i < 6; ++i)
      if (range[i] < 0)
        return false;
  return true;
}

void CDGDispHeader::createDisplayBlock()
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

void CDGDispHeader::read(const OdDgRecordView& record)
{
  OdDgElementHeader head;
  head.read(record);
  *this = CDGDispHeader();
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

void CDGDispHeader::readFields(OdDgFiler* filer, OdUInt64 recordSize)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  OdUInt8 head[OdDgRecord::kHeadWithBlockSize] = {};
  filer->readBytes(head, OdDgRecord::kHeaderSize);
  std::size_t size = OdDgRecord::kHeaderSize;
  if (OdDgRecordView(head, size).announcesDisplayBlock() && recordSize >= OdDgRecord::kHeadWithBlockSize)
  {
    filer->readBytes(head + size, OdDgRecord::kDisplayBlockSize);
    size = OdDgRecord::kHeadWithBlockSize;
  }
  read(OdDgRecordView(head, size));
}

void CDGDispHeader::writeFields(OdDgFiler* filer) const
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  filer->writeInt32(static_cast<OdInt32>(firstWord));
  filer->writeInt16(type);
  filer->writeInt16(static_cast<OdInt16>(flags));
  filer->writeInt32(static_cast<OdInt32>(wordsToFollow));
  filer->writeInt32(static_cast<OdInt32>(attributeOffset));
  filer->writeInt32(static_cast<OdInt32>(levelEntryId));
  filer->writeInt64(static_cast<OdInt64>(handle));
  OdUInt64 timeBits = 0;
  std::memcpy(&timeBits, &lastModified, 8);
  filer->writeRaw64(timeBits);
  if (!m_hasBlock)
    return;
  filer->writeInt32(static_cast<OdInt32>(m_group));
  filer->writeInt32(m_priority);
  filer->writeInt16(static_cast<OdInt16>(m_props));
  filer->writeInt16(static_cast<OdInt16>(m_reserved));
  filer->writeInt32(m_style);
  filer->writeInt32(static_cast<OdInt32>(m_weight));
  filer->writeInt32(static_cast<OdInt32>(m_color));
  for (OdInt64 v : m_range)
    filer->writeInt64(v);
}

bool CDGDispHeader::getPropertyBit(int bit) const
{
  if (bit < 0 || bit > 15)
    return false;
  if (!m_hasBlock)
    return bit == 11 || bit == 14;
  return (m_props >> bit) & 1;
}

OdResult CDGDispHeader::getRange(double* out6) const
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

void CDGDispHeader::getRawRange(OdInt64 out6[6]) const
{
  for (int i = 0; i < 6; ++i)
    out6[i] = m_range[i];
}

OdResult CDGDispHeader::setGroupValue(OdUInt32 value)
{
  if (!m_hasBlock || value > 0xFFFF)
    return eInvalidInput;
  m_group = value;
  return eOk;
}

OdResult CDGDispHeader::setColor(OdUInt32 color)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_color = color;
  return eOk;
}

OdResult CDGDispHeader::setLineStyle(OdInt32 style)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_style = style;
  return eOk;
}

OdResult CDGDispHeader::setLineWeight(OdInt32 weight)
{
  if (!m_hasBlock || weight < -2 || weight > 31)
    return eInvalidInput;
  m_weight = static_cast<OdUInt32>(weight);
  return eOk;
}

OdResult CDGDispHeader::setElementClass(OdUInt32 cls)
{
  if (!m_hasBlock || cls > 15)
    return eInvalidInput;
  m_props = static_cast<OdUInt16>((m_props & ~OdDgDisplayProps::kClassMask) | cls);
  return eOk;
}

OdResult CDGDispHeader::setPropertyBit(int bit, bool value)
{
  if (!m_hasBlock || bit < 0 || bit > 15)
    return eInvalidInput;
  const OdUInt16 mask = static_cast<OdUInt16>(1u << bit);
  m_props = static_cast<OdUInt16>(value ? (m_props | mask) : (m_props & ~mask));
  return eOk;
}

OdResult CDGDispHeader::setRange(const OdInt64 lowAndSizes[6], bool validate)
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

OdResult CDGDispHeader::setPriority(OdInt32 priority)
{
  if (!m_hasBlock)
    return eInvalidInput;
  m_priority = priority;
  return eOk;
}
