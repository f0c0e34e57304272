// OdByteReader: the bounds-checked cursor every file reader uses over bytes
// it does not trust (SHX fonts, plot style tables, compound files, DGN V7 and
// V8 records).
//
// Reads are little-endian unless the name says otherwise. A read that needs
// more bytes than remain throws OdError(eEndOfFile) and leaves the position
// where it was, so a caller can report the offset of the bad record. Counts
// read from a file are checked against what remains (requireCount) before
// anything is allocated for them.
//
// The reader does not own the bytes: they must outlive it and stay unchanged.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "OdBinaryData.h"
#include "OdLittleEndian.h"
#include "OdPlatformTypes.h"

class OdByteReader
{
public:
  OdByteReader() = default;                        // an empty span
  OdByteReader(const void* data, std::size_t size)
    : m_data(static_cast<const OdUInt8*>(data)), m_size(data ? size : 0)
  {
  }
  explicit OdByteReader(const OdBinaryData& bytes);

  // The span and the cursor.
  std::size_t size() const { return m_size; }
  std::size_t position() const { return m_pos; }
  std::size_t tell() const { return m_pos; }
  std::size_t remaining() const { return m_size - m_pos; }
  bool atEnd() const { return m_pos == m_size; }
  bool canRead(std::size_t n) const { return n <= remaining(); }
  const OdUInt8* data() const { return m_data; }
  const OdUInt8* current() const { return m_data + m_pos; }

  // Moves to an absolute position; the end of the span is a valid position.
  void seek(std::size_t position);
  void skip(std::size_t n);
  void rewind() { m_pos = 0; }

  // Throws eEndOfFile unless `count` items of `elementSize` bytes each fit in
  // what remains; the product is computed without overflow.
  void requireCount(OdUInt64 count, std::size_t elementSize) const;

  // Typed little-endian reads.
  OdUInt8 readU8();
  OdInt8 readI8();
  OdUInt16 readU16();
  OdInt16 readI16();
  OdUInt32 readU32();
  OdInt32 readI32();
  OdUInt64 readU64();
  OdInt64 readI64();
  float readFloat();                               // IEEE 754 single
  double readDouble();                             // IEEE 754 double

  // DGN V7 ("middle-endian") 32-bit values: two 16-bit words, the more
  // significant word first, each word least significant byte first.
  OdUInt32 readU32WordSwapped();
  OdInt32 readI32WordSwapped();

  // Peeks do not move the cursor.
  OdUInt8 peekU8() const;
  OdUInt16 peekU16() const;
  OdUInt32 peekU32() const;

  // Reads at an absolute position of the span, for records whose fields lie
  // at fixed offsets; the cursor does not move. eEndOfFile unless the whole
  // value lies inside the span.
  OdUInt8 u8At(std::size_t position) const;
  OdUInt16 u16At(std::size_t position) const;
  OdUInt32 u32At(std::size_t position) const;
  OdUInt64 u64At(std::size_t position) const;
  double doubleAt(std::size_t position) const;

  // Byte blocks.
  void readBytes(void* destination, std::size_t n);
  OdBinaryData readBinary(std::size_t n);          // checked before allocating
  // A reader over the next n bytes; this reader moves past them.
  OdByteReader subReader(std::size_t n);

  // A zero-terminated string; the terminator must lie inside the span and
  // is consumed. The bytes are returned as they are (no code page applied).
  std::string readCString();
  // A fixed field of n bytes holding a text followed by zero bytes: the text
  // is everything before the first zero; all n bytes are consumed.
  std::string readFixedString(std::size_t n);

private:
  // Out of line: the reads below stay small enough to be inlined, and
  // they are the inner loop of every record reader.
  [[noreturn]] static void endOfFile();
  void need(std::size_t n) const                   // throws eEndOfFile when n > remaining
  {
    if (n > m_size - m_pos)
      endOfFile();
  }
  // The value of `n` bytes at `position`, little-endian; checked.
  OdUInt64 valueAt(std::size_t position, std::size_t n) const
  {
    if (position > m_size || n > m_size - position)
      endOfFile();
    return odLoadLittleEndian(m_data + position, n);
  }

  const OdUInt8* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_pos = 0;
};

inline void OdByteReader::seek(std::size_t position)
{
  if (position > m_size)
    endOfFile();
  m_pos = position;
}

inline void OdByteReader::skip(std::size_t n)
{
  need(n);
  m_pos += n;
}

inline OdUInt8 OdByteReader::readU8()
{
  need(1);
  return m_data[m_pos++];
}

inline OdInt8 OdByteReader::readI8() { return OdInt8(readU8()); }

inline OdUInt16 OdByteReader::readU16()
{
  need(2);
  const OdUInt8* p = m_data + m_pos;
  m_pos += 2;
  return OdUInt16(p[0] | (p[1] << 8));
}

inline OdInt16 OdByteReader::readI16() { return OdInt16(readU16()); }

inline OdUInt32 OdByteReader::readU32()
{
  need(4);
  const OdUInt8* p = m_data + m_pos;
  m_pos += 4;
  return OdUInt32(p[0]) | (OdUInt32(p[1]) << 8) | (OdUInt32(p[2]) << 16) | (OdUInt32(p[3]) << 24);
}

inline OdInt32 OdByteReader::readI32() { return OdInt32(readU32()); }

inline OdUInt64 OdByteReader::readU64()
{
  need(8);
  const OdUInt64 lo = readU32();
  const OdUInt64 hi = readU32();
  return lo | (hi << 32);
}

inline OdInt64 OdByteReader::readI64() { return OdInt64(readU64()); }

inline float OdByteReader::readFloat()
{
  const OdUInt32 bits = readU32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline double OdByteReader::readDouble()
{
  const OdUInt64 bits = readU64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline OdUInt8 OdByteReader::peekU8() const { return OdUInt8(valueAt(m_pos, 1)); }
inline OdUInt16 OdByteReader::peekU16() const { return OdUInt16(valueAt(m_pos, 2)); }
inline OdUInt32 OdByteReader::peekU32() const { return OdUInt32(valueAt(m_pos, 4)); }
inline OdUInt8 OdByteReader::u8At(std::size_t position) const { return OdUInt8(valueAt(position, 1)); }
inline OdUInt16 OdByteReader::u16At(std::size_t position) const { return OdUInt16(valueAt(position, 2)); }
inline OdUInt32 OdByteReader::u32At(std::size_t position) const { return OdUInt32(valueAt(position, 4)); }
inline OdUInt64 OdByteReader::u64At(std::size_t position) const { return valueAt(position, 8); }

inline double OdByteReader::doubleAt(std::size_t position) const
{
  const OdUInt64 bits = valueAt(position, 8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
