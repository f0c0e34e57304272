/*
 * Takes integers, strings and blocks from a byte range, with m_pos marking where the next read
 * starts. The reads here check the remaining length before they touch the data and advance m_pos
 * last.
 */
#include "OdByteReader.h"

#include <cstring>

#include "OdError.h"

OdByteReader::OdByteReader(const OdBinaryData& bytes) : OdByteReader(bytes.getPtr(), bytes.size()) {}

void OdByteReader::endOfFile() { throw OdError(eEndOfFile); }

void OdByteReader::requireCount(OdUInt64 count, std::size_t elementSize) const
{
  // count * elementSize > remaining, without the product overflowing.
  if (elementSize == 0)
    return;
  // Division rounds down to whole elements: with 10 bytes left and 4-byte elements, a count of 2
  // passes and 3 throws.
  if (count > OdUInt64(remaining() / elementSize))
    throw OdError(eEndOfFile);
}

// The high half comes first: 16-bit values 1 and 2 give 0x00010002.
OdUInt32 OdByteReader::readU32WordSwapped()
{
  need(4);
  OdUInt32 high = readU16();
  OdUInt32 low = readU16();
  return (high << 16) | low;
}

OdInt32 OdByteReader::readI32WordSwapped() { return OdInt32(readU32WordSwapped()); }

void OdByteReader::readBytes(void* destination, std::size_t n)
{
  need(n);
  if (n)
    std::memcpy(destination, m_data + m_pos, n);
  m_pos += n;
}

OdBinaryData OdByteReader::readBinary(std::size_t n)
{
  need(n);
  OdBinaryData bytes;
  if (n)
  {
    if (n > 0x7FFFFFFF)
      throw OdError(eOutOfMemory);   // beyond what an array can index
    bytes.resize(OdBinaryData::size_type(n));
    std::memcpy(bytes.asArrayPtr(), m_data + m_pos, n);
  }
  m_pos += n;
  return bytes;
}

OdByteReader OdByteReader::subReader(std::size_t n)
{
  need(n);
  OdByteReader sub(m_data + m_pos, n);
  m_pos += n;
  return sub;
}

std::string OdByteReader::readCString()
{
  const void* end = remaining() ? std::memchr(m_data + m_pos, 0, remaining()) : nullptr;
  if (!end)
    throw OdError(eEndOfFile);
  std::size_t n = std::size_t(static_cast<const OdUInt8*>(end) - (m_data + m_pos));
  std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
  // Skips the terminator too, which the returned string leaves out.
  m_pos += n + 1;
  return s;
}

std::string OdByteReader::readFixedString(std::size_t n)
{
  need(n);
  const OdUInt8* p = m_data + m_pos;
  const void* zero = n ? std::memchr(p, 0, n) : nullptr;
  // The text ends at the first zero, or fills the whole field when there is none; m_pos moves by n
  // either way.
  std::size_t len = zero ? std::size_t(static_cast<const OdUInt8*>(zero) - p) : n;
  std::string s(reinterpret_cast<const char*>(p), len);
  m_pos += n;
  return s;
}
