// A bit writer for building DWG fixtures in test code: values go in most
// significant bit first, the way the reader takes them out.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Packs values into a byte vector for fixtures. Every write ends in bit(), so a field may start at
// any bit offset without padding, and the order of calls is the layout of the data. When done,
// bytes() gives the result, with unused low bits of the last byte zero.
class TestBitWriter
{
public:
  void bit(bool b)
  {
    // A zero byte is added before each group of eight bits, so only ones need setting: the tenth
    // bit is 0x40 of byte 1.
    if (m_bits % 8 == 0)
      m_bytes.push_back(0);
    if (b)
      m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_bits % 8));
    ++m_bits;
  }
  void bits(uint64_t value, int count)
  {
    for (int i = count - 1; i >= 0; --i)
      bit((value >> i) & 1);
  }
  void rc(uint8_t v) { bits(v, 8); }
  void rs(uint16_t v) { rc(v & 0xFF); rc(v >> 8); }
  void rl(uint32_t v) { rs(v & 0xFFFF); rs(v >> 16); }
  void rd(double d)
  {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
      rc(static_cast<uint8_t>(v >> (8 * i)));
  }
  void bs(int16_t v)
  {
    // The two-bit prefix picks the form: 7 takes ten bits, -1 takes eighteen.
    if (v == 0) bits(2, 2);
    else if (v == 256) bits(3, 2);
    else if (v > 0 && v < 256) { bits(1, 2); rc(static_cast<uint8_t>(v)); }
    else { bits(0, 2); rs(static_cast<uint16_t>(v)); }
  }
  void bl(int32_t v)
  {
    if (v == 0) bits(2, 2);
    else if (v > 0 && v < 256) { bits(1, 2); rc(static_cast<uint8_t>(v)); }
    else { bits(0, 2); rl(static_cast<uint32_t>(v)); }
  }
  void bd(double d)
  {
    if (d == 1.0) bits(1, 2);
    else if (d == 0.0 && !std::signbit(d)) bits(2, 2);
    else { bits(0, 2); rd(d); }
  }
  // Modular char: seven bits a byte, sign in bit 6 of the last byte.
  void mc(int64_t v)
  {
    const bool negative = v < 0;
    uint64_t u = negative ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    // Stopping below 0x40 keeps bit 6 free for the sign: 100 becomes E4 00, -100 becomes E4 40.
    while (u >= 0x40)
    {
      rc(static_cast<uint8_t>(0x80 | (u & 0x7F)));
      u >>= 7;
    }
    rc(static_cast<uint8_t>(u | (negative ? 0x40 : 0)));
  }
  void umc(uint64_t u)
  {
    while (u >= 0x80)
    {
      rc(static_cast<uint8_t>(0x80 | (u & 0x7F)));
      u >>= 7;
    }
    rc(static_cast<uint8_t>(u));
  }
  void handle(uint8_t code, uint64_t value)
  {
    int n = 0;
    // Value 0 leaves only the code byte. Code 5 with 0x1F0 gives 52 01 F0, high byte first, unlike
    // rs().
    for (uint64_t v = value; v; v >>= 8)
      ++n;
    rc(static_cast<uint8_t>((code << 4) | n));
    for (int i = n - 1; i >= 0; --i)
      rc(static_cast<uint8_t>(value >> (8 * i)));
  }
  void tv(const std::string& s)
  {
    bs(static_cast<int16_t>(s.size()));
    for (char c : s)
      rc(static_cast<uint8_t>(c));
  }
  void tu(const std::u16string& s)
  {
    bs(static_cast<int16_t>(s.size()));
    for (char16_t c : s)
      rs(static_cast<uint16_t>(c));
  }

  std::size_t bitCount() const { return m_bits; }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
  std::vector<uint8_t> m_bytes;
  std::size_t m_bits = 0;
};
