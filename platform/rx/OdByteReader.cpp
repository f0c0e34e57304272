#include "OdByteReader.h"

#include <cstring>

#include "OdError.h"

OdByteReader::OdByteReader(const void* data, std::size_t size)
  : m_data(static_cast<const OdUInt8*>(data)), m_size(data ? size : 0)
{
}

OdByteReader::OdByteReader(const OdBinaryData& bytes) : OdByteReader(bytes.getPtr(), bytes.size()) {}

void OdByteReader::need(std::size_t n) const
{
  if (n > remaining())
    throw OdError(eEndOfFile);
}

void OdByteReader::seek(std::size_t position)
{
  if (position > m_size)
    throw OdError(eEndOfFile);
  m_pos = position;
}

void OdByteReader::skip(std::size_t n)
{
  need(n);
  m_pos += n;
}

void OdByteReader::requireCount(OdUInt64 count, std::size_t elementSize) const
{
  // count * elementSize > remaining, without the product overflowing.
  if (elementSize == 0)
    return;
  if (count > OdUInt64(remaining() / elementSize))
    throw OdError(eEndOfFile);
}

OdUInt8 OdByteReader::readU8()
{
  need(1);
  return m_data[m_pos++];
}

OdInt8 OdByteReader::readI8() { return OdInt8(readU8()); }

OdUInt16 OdByteReader::readU16()
{
  need(2);
  const OdUInt8* p = m_data + m_pos;
  m_pos += 2;
  return OdUInt16(p[0] | (p[1] << 8));
}

OdInt16 OdByteReader::readI16() { return OdInt16(readU16()); }

OdUInt32 OdByteReader::readU32()
{
  need(4);
  const OdUInt8* p = m_data + m_pos;
  m_pos += 4;
  return OdUInt32(p[0]) | (OdUInt32(p[1]) << 8) | (OdUInt32(p[2]) << 16) | (OdUInt32(p[3]) << 24);
}

OdInt32 OdByteReader::readI32() { return OdInt32(readU32()); }

OdUInt64 OdByteReader::readU64()
{
  need(8);
  OdUInt64 lo = readU32();
  OdUInt64 hi = readU32();
  return lo | (hi << 32);
}

OdInt64 OdByteReader::readI64() { return OdInt64(readU64()); }

float OdByteReader::readFloat()
{
  OdUInt32 bits = readU32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double OdByteReader::readDouble()
{
  OdUInt64 bits = readU64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

OdUInt32 OdByteReader::readU32WordSwapped()
{
  need(4);
  OdUInt32 high = readU16();
  OdUInt32 low = readU16();
  return (high << 16) | low;
}

OdInt32 OdByteReader::readI32WordSwapped() { return OdInt32(readU32WordSwapped()); }

OdUInt8 OdByteReader::peekU8() const
{
  need(1);
  return m_data[m_pos];
}

OdUInt16 OdByteReader::peekU16() const
{
  OdByteReader copy(*this);
  return copy.readU16();
}

OdUInt32 OdByteReader::peekU32() const
{
  OdByteReader copy(*this);
  return copy.readU32();
}

OdUInt8 OdByteReader::u8At(std::size_t position) const
{
  OdByteReader copy(*this);
  copy.seek(position);
  return copy.readU8();
}

OdUInt16 OdByteReader::u16At(std::size_t position) const
{
  OdByteReader copy(*this);
  copy.seek(position);
  return copy.readU16();
}

OdUInt32 OdByteReader::u32At(std::size_t position) const
{
  OdByteReader copy(*this);
  copy.seek(position);
  return copy.readU32();
}

OdUInt64 OdByteReader::u64At(std::size_t position) const
{
  OdByteReader copy(*this);
  copy.seek(position);
  return copy.readU64();
}

double OdByteReader::doubleAt(std::size_t position) const
{
  OdByteReader copy(*this);
  copy.seek(position);
  return copy.readDouble();
}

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
  m_pos += n + 1;
  return s;
}

std::string OdByteReader::readFixedString(std::size_t n)
{
  need(n);
  const OdUInt8* p = m_data + m_pos;
  const void* zero = n ? std::memchr(p, 0, n) : nullptr;
  std::size_t len = zero ? std::size_t(static_cast<const OdUInt8*>(zero) - p) : n;
  std::string s(reinterpret_cast<const char*>(p), len);
  m_pos += n;
  return s;
}
