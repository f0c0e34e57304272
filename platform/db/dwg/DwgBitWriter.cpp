/*
 * Packs values into a growing byte vector at a bit cursor. The typed writers reduce to writeB and
 * writeBits, which append a zero byte when the cursor stands on a byte boundary and then OR their
 * bits into the last byte. The vector therefore ends at the byte the cursor is in, with its
 * unwritten low bits zero, and alignToByte and the block copies in writeBytes and appendBits
 * depend on this. patchRL alone changes bits behind the cursor, and it leaves the cursor where it
 * is.
 */
#include "dwg/DwgBitWriter.h"

#include <cstring>

void DwgBitWriter::writeB(bool value)
{
  if ((m_bit & 7) == 0)
    m_bytes.push_back(0);
  if (value)
    m_bytes.back() |= static_cast<OdUInt8>(0x80 >> (m_bit & 7));
  ++m_bit;
}

void DwgBitWriter::writeBits(OdUInt64 value, unsigned count)
{
  // As many bits at a time as the current byte has room for.
  while (count > 0)
  {
    if ((m_bit & 7) == 0)
      m_bytes.push_back(0);
    const unsigned room = 8 - static_cast<unsigned>(m_bit & 7);
    const unsigned n = count < room ? count : room;
    // The highest bits still unwritten go first. 0xB5 written at bit 3 of a byte puts its top five
    // bits (10110) in the room left, then 101 at the top of a new byte, 0xA0. As n is at least 1,
    // the shift stays below 64 even for a count of 64.
    const unsigned chunk = static_cast<unsigned>(value >> (count - n)) & ((1u << n) - 1);
    m_bytes.back() = static_cast<OdUInt8>(m_bytes.back() | (chunk << (room - n)));
    m_bit += n;
    count -= n;
  }
}

void DwgBitWriter::writeBB(unsigned value) { writeBits(value & 3, 2); }

void DwgBitWriter::writeRS(OdUInt16 value)
{
  writeRC(static_cast<OdUInt8>(value & 0xFF));
  writeRC(static_cast<OdUInt8>(value >> 8));
}

void DwgBitWriter::writeRL(OdUInt32 value)
{
  for (int i = 0; i < 4; ++i)
    writeRC(static_cast<OdUInt8>(value >> (8 * i)));
}

void DwgBitWriter::writeRD(double value)
{
  OdUInt8 bytes[8];
  std::memcpy(bytes, &value, 8);
  for (OdUInt8 b : bytes)
    writeRC(b);
}

void DwgBitWriter::writeBS(OdInt16 value)
{
  // Unsigned, so that negatives fail the one-byte test: -1 becomes 0xFFFF and takes the full form.
  const OdUInt16 v = static_cast<OdUInt16>(value);
  if (v == 0)
    writeBB(2);
  else if (v == 256)
    writeBB(3);
  else if (v < 256)
  {
    writeBB(1);
    writeRC(static_cast<OdUInt8>(v));
  }
  else
  {
    writeBB(0);
    writeRS(v);
  }
}

void DwgBitWriter::writeBL(OdInt32 value)
{
  const OdUInt32 v = static_cast<OdUInt32>(value);
  // Unlike BS, 256 has no code of its own here and is written in full.
  if (v == 0)
    writeBB(2);
  else if (v < 256)
  {
    writeBB(1);
    writeRC(static_cast<OdUInt8>(v));
  }
  else
  {
    writeBB(0);
    writeRL(v);
  }
}

void DwgBitWriter::writeBD(double value)
{
  // Bit-exact comparisons: -0.0 must keep its sign through a round trip.
  OdUInt64 bits;
  std::memcpy(&bits, &value, 8);
  if (bits == 0)
    writeBB(2);
  else if (value == 1.0)
    writeBB(1);
  else
  {
    writeBB(0);
    writeRD(value);
  }
}

void DwgBitWriter::writeDD(double value, double defaultValue)
{
  // Either the default bit for bit or all 64 bits; codes 1 and 2 are not used.
  if (std::memcmp(&value, &defaultValue, 8) == 0)
    writeBB(0);
  else
  {
    writeBB(3);
    writeRD(value);
  }
}

void DwgBitWriter::writeBT(double thickness)
{
  OdUInt64 bits;
  std::memcpy(&bits, &thickness, 8);
  writeB(bits == 0);
  if (bits != 0)
    writeBD(thickness);
}

void DwgBitWriter::writeBE(double x, double y, double z)
{
  const bool standard = x == 0.0 && y == 0.0 && z == 1.0;
  writeB(standard);
  if (!standard)
  {
    writeBD(x);
    writeBD(y);
    writeBD(z);
  }
}

void DwgBitWriter::write2RD(double x, double y)
{
  writeRD(x);
  writeRD(y);
}

void DwgBitWriter::write3BD(double x, double y, double z)
{
  writeBD(x);
  writeBD(y);
  writeBD(z);
}

void DwgBitWriter::writeMC(OdInt64 value)
{
  const bool negative = value < 0;
  // Adding 1 before negating keeps the lowest 64-bit value from overflowing; its magnitude comes
  // out as 2^63.
  OdUInt64 magnitude = negative ? static_cast<OdUInt64>(-(value + 1)) + 1 : static_cast<OdUInt64>(value);
  // Seven bits a byte; the last byte has six, and bit 6 for the sign.
  while (magnitude >= 0x40)
  {
    writeRC(static_cast<OdUInt8>(0x80 | (magnitude & 0x7F)));
    magnitude >>= 7;
  }
  writeRC(static_cast<OdUInt8>(magnitude | (negative ? 0x40 : 0)));
}

void DwgBitWriter::writeUMC(OdUInt64 value)
{
  while (value >= 0x80)
  {
    // Low groups go first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
    writeRC(static_cast<OdUInt8>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  writeRC(static_cast<OdUInt8>(value));
}

void DwgBitWriter::writeMS(OdUInt32 value)
{
  while (value >= 0x8000)
  {
    // The same scheme in 15-bit groups: 0x12345 becomes the shorts 0xA345 and 0x0002.
    writeRS(static_cast<OdUInt16>(0x8000 | (value & 0x7FFF)));
    value >>= 15;
  }
  writeRS(static_cast<OdUInt16>(value));
}

void DwgBitWriter::writeH(unsigned code, OdUInt64 handle)
{
  unsigned count = 0;
  // Counts the significant bytes, at most 8, so the count fits the low four bits beside the code.
  // Handle 0 has none and is written as the code byte alone.
  for (OdUInt64 h = handle; h != 0; h >>= 8)
    ++count;
  writeRC(static_cast<OdUInt8>((code << 4) | count));
  // Most significant byte first, unlike RS and RL: code 5 with handle 0x1F3 gives 0x52 0x01 0xF3.
  for (unsigned i = count; i-- > 0;)
    writeRC(static_cast<OdUInt8>(handle >> (8 * i)));
}

void DwgBitWriter::writeTV(const std::string& bytes)
{
  // Lengths are 16 bits; longer texts are cut rather than written with a
  // length that wraps and corrupts everything after them.
  const std::size_t length = bytes.size() > 0x7FFE ? 0x7FFE : bytes.size();
  if (length == 0)
  {
    writeBS(0);
    return;
  }
  // The stored length counts a terminating zero, as the format's own
  // writers do.
  writeBS(static_cast<OdInt16>(length + 1));
  writeBytes(bytes.data(), length);
  writeRC(0);
}

void DwgBitWriter::writeBytes(const void* data, std::size_t size)
{
  const OdUInt8* p = static_cast<const OdUInt8*>(data);
  if ((m_bit & 7) == 0)
  {
    m_bytes.insert(m_bytes.end(), p, p + size);
    m_bit += OdUInt64(size) * 8;
    return;
  }
  for (std::size_t i = 0; i < size; ++i)
    writeRC(p[i]);
}

void DwgBitWriter::alignToByte()
{
  // No byte is appended: the skipped bits already exist as zeros in the last byte.
  m_bit = (m_bit + 7) & ~OdUInt64(7);
}

void DwgBitWriter::patchRL(OdUInt64 bit, OdUInt32 value)
{
  for (int i = 0; i < 32; ++i)
  {
    const OdUInt64 at = bit + i;
    // Little-endian bytes, each most significant bit first.
    const unsigned byteIndex = i / 8;
    // Bit 0 of the field takes bit 7 of the value, and bit 8 takes bit 15.
    const unsigned bitInByte = 7 - (i % 8);
    const bool on = ((value >> (byteIndex * 8 + bitInByte)) & 1) != 0;
    OdUInt8& target = m_bytes[at >> 3];
    const OdUInt8 mask = static_cast<OdUInt8>(0x80 >> (at & 7));
    // Clears as well as sets, so the earlier content of the field does not matter.
    target = on ? (target | mask) : (target & ~mask);
  }
}

void DwgBitWriter::appendBits(const DwgBitWriter& other)
{
  const OdUInt64 bits = other.bitPosition();
  if ((m_bit & 7) == 0)
  {
    m_bytes.resize(static_cast<std::size_t>(m_bit >> 3));
    // A partly filled last byte is copied whole; its spare bits must be zero, since later writes
    // OR into it.
    m_bytes.insert(m_bytes.end(), other.bytes().begin(), other.bytes().begin() + static_cast<std::ptrdiff_t>((bits + 7) >> 3));
    m_bit += bits;
    return;
  }
  const std::size_t whole = static_cast<std::size_t>(bits >> 3);
  for (std::size_t i = 0; i < whole; ++i)
    writeBits(other.bytes()[i], 8);
  // The leftover bits sit at the top of the last byte and are shifted down for writeBits: 13 bits
  // are one whole byte and 5 bits, shifted by 3.
  const unsigned rest = static_cast<unsigned>(bits & 7);
  if (rest)
    writeBits(other.bytes()[whole] >> (8 - rest), rest);
}

void DwgBitWriter::writeTU(const OdString& text)
{
  // UTF-16 units, characters beyond the first plane as surrogate pairs.
  std::vector<OdUInt16> units;
  // The limit is tested once per character, so a pair is never split; at most 0x7FFD units result,
  // and the length with its zero still fits a signed short.
  for (int i = 0; i < text.getLength() && units.size() < 0x7FFC; ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i));
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      // U+1F600 leaves 0xF600, giving the pair 0xD83D 0xDE00.
      units.push_back(static_cast<OdUInt16>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<OdUInt16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      units.push_back(static_cast<OdUInt16>(c));
  }
  if (units.empty())
  {
    writeBS(0);
    return;
  }
  writeBS(static_cast<OdInt16>(units.size() + 1));  // with its terminating zero
  for (OdUInt16 unit : units)
    writeRS(unit);
  writeRS(0);
}

void DwgBitWriter::writeOT(OdUInt16 type)
{
  // Writes just the coded form, as the writer holds no version. Types 0x1F0 to 0x2EF fit one byte
  // as an offset: 500 is code 1 and the byte 4.
  if (type < 256)
  {
    writeBB(0);
    writeRC(static_cast<OdUInt8>(type));
  }
  else if (type >= 0x1F0 && type < 0x1F0 + 256)
  {
    writeBB(1);
    writeRC(static_cast<OdUInt8>(type - 0x1F0));
  }
  else
  {
    writeBB(2);
    writeRS(type);
  }
}
