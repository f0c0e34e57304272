#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The one number formatter of every writer (the SVG devices, the PDF content
// streams): the digits printf gives for "%.*g"
// and "%.*f", without a locale and without stream state, so that no setting
// left behind by one writer can change the numbers of the next. They write
// into out (at least kNumberTextCapacity bytes) and return the end of the
// text. Infinite and NaN values are spelled as printf spells them ("inf",
// "-nan"); precision is cut to 1..kMaxNumberDecimals, decimals to
// 0..kMaxNumberDecimals.
constexpr int kMaxNumberDecimals = 19;
// Fixed notation of the largest double with the most decimals, and a sign.
constexpr std::size_t kNumberTextCapacity = 336;
char* WriteGeneralNumber(char* out, double value, int precision);
char* WriteFixedNumber(char* out, double value, int decimals);
// Fixed notation with at most decimals (up to 17) decimals, trailing zeros of
// the fraction and then a bare point dropped; non-finite values as 0. With two
// decimals this is the historical ".00"/last-"0" rule of the coordinates; it
// also stays right at other precisions (0.0012 with four decimals stays 0.0012).
char* WriteTrimmedFixed(char* out, double value, int decimals);

// Tables of the formatter, for the inline ways below.
namespace numbertext
{
// "00" to "99", two characters each.
extern const char kDigitPairs[201];
// For every pair of decimals 00..99: a point and the two digits, and how many
// of those three are left once the zeros at the end and then a bare point
// are dropped (0 for 00, 2 for a pair ending in 0, else 3).
struct TrimmedPair
{
  char text[4];
  unsigned char length;
};
extern const TrimmedPair kTrimmedPairs[100];

// Whole numbers below 10 000, as coordinates of a page or canvas are: four
// digits made by table, the leading zeros shifted away. Stores four bytes.
[[gnu::always_inline]] inline char* WriteWholeBelow10000(char* o, unsigned v)
{
  const unsigned high = v / 100;
  const unsigned low = v - high * 100;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
  // Two pairs loaded whole, the first character the lowest byte. The leading
  // zeros are the low bytes that hold '0', found by the lowest bit of the
  // digits' values; the last digit always stays (a bit of the fourth byte is
  // set to make sure of it).
  std::uint16_t highPair;
  std::uint16_t lowPair;
  std::memcpy(&highPair, kDigitPairs + high * 2, 2);
  std::memcpy(&lowPair, kDigitPairs + low * 2, 2);
  std::uint32_t word = std::uint32_t(highPair) | (std::uint32_t(lowPair) << 16);
  const unsigned zeroBits = unsigned(__builtin_ctz((word ^ 0x30303030u) | 0x01000000u)) & ~7u;
  word >>= zeroBits;
  std::memcpy(o, &word, 4);
  return o + (4 - zeroBits / 8);
#else
  const unsigned length = 1u + (v >= 10) + (v >= 100) + (v >= 1000);
  const char digits[4] = {kDigitPairs[high * 2], kDigitPairs[high * 2 + 1], kDigitPairs[low * 2],
                          kDigitPairs[low * 2 + 1]};
  std::memcpy(o, digits + (4 - length), length);
  return o + length;
#endif
}

// value scaled by scale (100 or 10 000) and rounded to a whole number below
// limit, as WriteTrimmedFixed rounds it; false for what the general way must
// decide (ties, large and non-finite values).
[[gnu::always_inline]] inline bool ShortUnits(double value, double scale, double limit, unsigned& units)
{
  const double p = std::fabs(value) * scale;
  if (!(p < limit)) // also false for NaN
    return false;
  // Adding and taking away 2^52 rounds p to a whole number, ties to even.
  const double r = (p + 4503599627370496.0) - 4503599627370496.0;
  if (std::fabs(p - r) == 0.5)
    return false;
  units = static_cast<unsigned>(r);
  return true;
}
} // namespace numbertext

// WriteTrimmedFixed for the decimals every coordinate has: two (SVG) and four
// (page content) are written here, inline, when the whole part stays below
// 10 000; every other number goes the general way. Same digits either way.
// Stores a few bytes past the end of the text (out has kNumberTextCapacity).
[[gnu::always_inline]] inline char* WriteTrimmedNumber(char* out, double value, int decimals)
{
  using namespace numbertext;
  unsigned units;
  if (decimals == 2 && ShortUnits(value, 100.0, 999999.5, units))
  {
    const unsigned whole = units / 100;
    const unsigned fraction = units - whole * 100;
    *out = '-'; // kept only for a negative value (printf keeps the sign of -0.001 too)
    char* o = WriteWholeBelow10000(out + std::signbit(value), whole);
    std::memcpy(o, kTrimmedPairs[fraction].text, 4);
    return o + kTrimmedPairs[fraction].length;
  }
  if (decimals == 4 && ShortUnits(value, 10000.0, 99999999.5, units))
  {
    const unsigned whole = units / 10000;
    const unsigned fraction = units - whole * 10000;
    const unsigned high = fraction / 100;
    const unsigned low = fraction - high * 100;
    *out = '-';
    char* o = WriteWholeBelow10000(out + std::signbit(value), whole);
    if (low == 0)
    {
      std::memcpy(o, kTrimmedPairs[high].text, 4);
      return o + kTrimmedPairs[high].length;
    }
    // A point, the first pair whole, the second without a zero at its end.
    std::memcpy(o, kTrimmedPairs[high].text, 4);
    std::memcpy(o + 3, kTrimmedPairs[low].text + 1, 2);
    return o + 3 + (kTrimmedPairs[low].length - 1);
  }
  return WriteTrimmedFixed(out, value, decimals);
}


