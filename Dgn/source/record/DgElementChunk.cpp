#include "record/DgElementChunk.h"

#include <algorithm>

#include "record/DgRecordView.h"
#include "OdError.h"
#include "OdRxClass.h"

// Made by the element storage, never through its class.
RX_NO_CONS_DEFINE_MEMBERS(OdDgElementChunk, OdDgZipChunk)

OdSmartPtr<OdDgElementChunk> OdDgElementChunk::create(const OdString& name)
{
  OdSmartPtr<OdDgElementChunk> chunk(new OdRxObjectImpl<OdDgElementChunk>(), kOdRxAttach);
  chunk->setName(name);
  chunk->setPlainPrefix(16);
  return chunk;
}

OdResult OdDgElementChunk::load(const OdDgByteArray& streamBytes)
{
  OdResult res = OdDgBaseChunk::loadRaw(streamBytes);
  return res == eOk ? parse() : res;
}

OdResult OdDgElementChunk::parse()
{
  // A second walk would index the records again, after the first.
  if (isParsed())
    return parseResult();
  OdResult res = OdDgZipChunk::parse();
  if (res != eOk)
    return res;
  if (m_data.size() < 8)
    return eOk;
  OdByteReader reader(m_data.data(), m_data.size());
  m_headerCount = reader.readU32();
  const OdUInt32 flags = reader.readU32();
  m_flagBit0 = (flags & 1) != 0;
  m_flagBit2 = (flags & 4) != 0;
  // The count comes from the header but is believed only as far as whole
  // records back it: a damaged count cannot make the table larger than the
  // records that are there, nor the walk longer than the bytes allow.
  if (m_headerCount != 0 && m_data.size() > 16)
  {
    buildRecordOffsets(16, std::min(m_headerCount, recordCapacity()));
    m_dropped = m_headerCount - getRecordCount();
  }
  return eOk;
}

void OdDgElementChunk::setInflatedData(const OdDgByteArray& data)
{
  m_data = data;
  m_offsets.clear();
  m_sizes.clear();
  m_dropped = 0;
  // With a prefix as long as the data, the zip step has nothing to inflate.
  const OdUInt32 prefix = m_prefix;
  m_prefix = static_cast<OdUInt32>(std::min<std::size_t>(data.size(), 0xFFFFFFFFu));
  m_parsed = false;
  parse();
  m_prefix = prefix;
}

OdUInt32 OdDgElementChunk::recordCapacity() const
{
  return m_data.size() > 16 ? static_cast<OdUInt32>((m_data.size() - 16) / OdDgRecord::kHeaderSize) : 0u;
}

OdUInt32 OdDgElementChunk::recordSizeAt(OdUInt32 offset) const
{
  // The table is sorted; sizes run parallel to it.
  auto it = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
  if (it == m_offsets.end() || *it != offset)
    return 0;
  return m_sizes[static_cast<std::size_t>(it - m_offsets.begin())];
}

void OdDgElementChunk::buildRecordOffsets(OdUInt32 start, OdUInt32 count)
{
  if (!m_offsets.empty())
  {
    const OdUInt64 end = static_cast<OdUInt64>(m_offsets.back()) + m_sizes.back();
    if (end != start)
      throw OdError(eInvalidInput);
  }
  const OdUInt64 dataSize = m_data.size();
  OdUInt64 offset = start;
  OdUInt32 found = 0;
  while (found < count)
  {
    if (offset + OdDgRecord::kHeaderSize > dataSize)
      break;
    const OdDgRecordView record(m_data.data() + offset, static_cast<std::size_t>(dataSize - offset));
    const OdUInt32 firstWord = record.firstWord();
    const OdUInt64 size = record.recordSize();
    // A non-zero first word marks the end of the records; a record must
    // hold its own header and end inside the chunk.
    if (firstWord != 0 || size < OdDgRecord::kHeaderSize || offset + size > dataSize)
      break;
    m_offsets.push_back(static_cast<OdUInt32>(offset));
    m_sizes.push_back(static_cast<OdUInt32>(size));
    offset += size;
    ++found;
  }
  m_dropped += count - found;
}

void OdDgElementChunk::writeNewHeader()
{
  // No records yet, flag word 2, the chunk's number (the one in its stream
  // name after the first character) and no second count.
  m_data.assign(16, 0);
  m_data[4] = 2;
  OdUInt32 number = 0;
  for (int i = 1; i < m_name.getLength(); ++i)
  {
    const OdChar ch = m_name.getAt(i);
    if (ch < L'0' || ch > L'9' || number > 0x0FFFFFFF)
      break;
    number = number * 10 + static_cast<OdUInt32>(ch - L'0');
  }
  for (int i = 0; i < 4; ++i)
    m_data[8 + i] = static_cast<OdUInt8>(number >> (8 * i));
  m_headerCount = 0;
  m_offsets.clear();
  m_sizes.clear();
}

void OdDgElementChunk::addToRecordCounts(OdUInt32 count)
{
  if (m_data.size() < 16)
    throw OdError(eInvalidInput);
  OdByteReader reader(m_data.data(), m_data.size());
  const OdUInt32 first = reader.u32At(0) + count;
  const OdUInt32 second = reader.u32At(12) + count;
  for (int i = 0; i < 4; ++i)
  {
    m_data[i] = static_cast<OdUInt8>(first >> (8 * i));
    m_data[12 + i] = static_cast<OdUInt8>(second >> (8 * i));
  }
  m_headerCount = first;
}

void OdDgElementChunk::appendRecord(const OdUInt8* record, OdUInt32 size)
{
  if (m_data.size() < 16)
    writeNewHeader();
  // Appended records are in their usable form already.
  m_parsed = true;
  const OdUInt32 start = static_cast<OdUInt32>(m_data.size());
  m_data.insert(m_data.end(), record, record + size);
  buildRecordOffsets(start, 1);
  addToRecordCounts(1);
}
