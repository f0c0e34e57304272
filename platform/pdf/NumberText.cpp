// The one number formatter of the writers (see NumberText.h).
#include "NumberText.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdint>


namespace
{
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
const std::uint64_t kIntegerPowersOfTen[] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};

// value times 10^decimals, exactly rounded to a whole number (ties to even,
// as printf rounds), when it stays below 2^52; false otherwise. The product
// is p + e exactly (fma gives the part the multiplication rounded away), so
// the rounding of p is corrected where that part decides it.
[[gnu::always_inline]] inline bool ScaledUnits(double value, int decimals, std::uint64_t& units)
{
  const double scale = kPowersOfTen[decimals];
  const double p = std::fabs(value) * scale;
  if (!(p < 4503599627370496.0)) // 2^52, and false for NaN
    return false;
  // Adding and taking away 2^52 rounds p to a whole number, ties to even.
  double r = (p + 4503599627370496.0) - 4503599627370496.0;
  const double rest = p - r; // exact: r is the whole number nearest p
  if (rest == 0.5 || rest == -0.5)
  {
    const double e = std::fma(std::fabs(value), scale, -p);
    if (rest == 0.5 && e > 0.0)
      r += 1.0;
    else if (rest == -0.5 && e < 0.0)
      r -= 1.0;
  }
  units = static_cast<std::uint64_t>(r);
  return true;
}
} // namespace

namespace
{
// units / 10^decimals; division by a constant is a multiplication, and the
// usual decimals get one.
[[gnu::always_inline]] inline std::uint64_t WholeUnits(std::uint64_t units, int decimals)
{
  switch (decimals)
  {
    case 0: return units;
    case 1: return units / 10;
    case 2: return units / 100;
    case 3: return units / 1000;
    case 4: return units / 10000;
    case 6: return units / 1000000;
    default: return units / kIntegerPowersOfTen[decimals];
  }
}

// The decimal digits of a whole number, as to_chars writes them; written here
// so that the two common ways below keep it inline.
} // namespace

const char numbertext::kDigitPairs[201] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                           "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                           "8081828384858687888990919293949596979899";

namespace
{
using numbertext::kDigitPairs;
[[gnu::always_inline]] inline char* WriteWhole(char* o, std::uint64_t value)
{
  int length;
  if (value < 100)
    length = value < 10 ? 1 : 2;
  else if (value < 10000)
    length = value < 1000 ? 3 : 4;
  else
  {
    length = 5;
    for (std::uint64_t rest = value / 100000; rest != 0; rest /= 10)
      ++length;
  }
  char* const end = o + length;
  char* p = end;
  while (value >= 100)
  {
    const unsigned pair = static_cast<unsigned>(value % 100) * 2;
    value /= 100;
    p -= 2;
    p[0] = kDigitPairs[pair];
    p[1] = kDigitPairs[pair + 1];
  }
  if (value >= 10)
  {
    p[-2] = kDigitPairs[value * 2];
    p[-1] = kDigitPairs[value * 2 + 1];
  }
  else
  {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

using numbertext::TrimmedPair;
const TrimmedPair* const kTrimmedPairs = numbertext::kTrimmedPairs;

// ".dd" of a first pair of decimals (0..99), its trailing zeros and then a
// bare point dropped: nothing for 00.
[[gnu::always_inline]] inline char* AppendFirstPair(char* o, unsigned pair)
{
  const TrimmedPair& p = kTrimmedPairs[pair];
  std::memcpy(o, p.text, 4);
  return o + p.length;
}

// "dd" of a last pair of decimals (1..99) after others, a trailing zero dropped.
[[gnu::always_inline]] inline char* AppendLastPair(char* o, unsigned pair)
{
  const TrimmedPair& p = kTrimmedPairs[pair];
  std::memcpy(o, p.text + 1, 2);
  return o + (p.length - 1);
}

// The whole part, by table below 10 000 (see NumberText.h).
[[gnu::always_inline]] inline char* WriteWholeShort(char* o, std::uint64_t value)
{
  if (value >= 10000)
    return WriteWhole(o, value);
  return numbertext::WriteWholeBelow10000(o, static_cast<unsigned>(value));
}

// The sign, the whole part and, after a point, count decimals of fraction
// (count > 0).
[[gnu::always_inline]] inline char* WriteUnits(char* o, bool negative, std::uint64_t whole, std::uint64_t fraction, int count)
{
  if (negative)
    *o++ = '-'; // printf keeps the sign of a negative value that rounds to zero
  o = std::to_chars(o, o + 24, whole).ptr;
  if (count == 0)
    return o;
  *o++ = '.';
  // The decimals from the last, two at a time.
  char* q = o + count;
  while (q - o >= 2)
  {
    const unsigned pair = static_cast<unsigned>(fraction % 100);
    fraction /= 100;
    q -= 2;
    q[0] = static_cast<char>('0' + pair / 10);
    q[1] = static_cast<char>('0' + pair % 10);
  }
  if (q != o)
    *o = static_cast<char>('0' + fraction % 10);
  return o + count;
}
} // namespace

char* WriteFixedNumber(char* out, double value, int decimals)
{
  decimals = std::clamp(decimals, 0, kMaxNumberDecimals);
  // The exact digits of any double are costly to compute; a value of a few
  // significant digits, as every coordinate is, is rounded in whole numbers.
  std::uint64_t units = 0;
  if (!ScaledUnits(value, decimals, units))
    return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::fixed, decimals).ptr;
  const std::uint64_t whole = WholeUnits(units, decimals);
  return WriteUnits(out, std::signbit(value), whole, units - whole * kIntegerPowersOfTen[decimals], decimals);
}

const numbertext::TrimmedPair numbertext::kTrimmedPairs[100] = {
#define VT_PAIR(i) {{'.', char('0' + (i) / 10), char('0' + (i) % 10), 0}, (i) == 0 ? 0 : (i) % 10 == 0 ? 2 : 3}
#define VT_TEN(t) VT_PAIR(t), VT_PAIR(t + 1), VT_PAIR(t + 2), VT_PAIR(t + 3), VT_PAIR(t + 4), VT_PAIR(t + 5), \
  VT_PAIR(t + 6), VT_PAIR(t + 7), VT_PAIR(t + 8), VT_PAIR(t + 9)
  VT_TEN(0), VT_TEN(10), VT_TEN(20), VT_TEN(30), VT_TEN(40), VT_TEN(50), VT_TEN(60), VT_TEN(70), VT_TEN(80), VT_TEN(90)
#undef VT_TEN
#undef VT_PAIR
};

char* WriteTrimmedFixed(char* out, double value, int decimals)
{
  if (!std::isfinite(value))
    value = 0.0;
  decimals = std::clamp(decimals, 0, 17);
  std::uint64_t units = 0;
  if (ScaledUnits(value, decimals, units))
  {
    // The trailing zeros of the fraction are never written. Two decimals, the
    // coordinates' own, and four, the page content's own, are looked up two
    // digits at a time; the out buffer has room for the whole bytes stored
    // past the end of the text.
    if (decimals == 2)
    {
      const std::uint64_t whole = units / 100;
      const unsigned fraction = static_cast<unsigned>(units - whole * 100);
      char* o = out;
      *o = '-';
      o += std::signbit(value) ? 1 : 0;
      o = WriteWholeShort(o, whole);
      return AppendFirstPair(o, fraction);
    }
    if (decimals == 4)
    {
      const std::uint64_t whole = units / 10000;
      const unsigned fraction = static_cast<unsigned>(units - whole * 10000);
      char* o = out;
      *o = '-';
      o += std::signbit(value) ? 1 : 0;
      o = WriteWholeShort(o, whole);
      const unsigned high = fraction / 100;
      const unsigned low = fraction - high * 100;
      if (low == 0)
        return AppendFirstPair(o, high);
      o[0] = '.';
      o[1] = kDigitPairs[high * 2];
      o[2] = kDigitPairs[high * 2 + 1];
      return AppendLastPair(o + 3, low);
    }
    // Every decimal is written and the zeros at the end are then taken back:
    // cheaper than dividing them away one by one first.
    const std::uint64_t whole = WholeUnits(units, decimals);
    const std::uint64_t fraction = units - whole * kIntegerPowersOfTen[decimals];
    if (fraction == 0)
      return WriteUnits(out, std::signbit(value), whole, 0, 0);
    char* end = WriteUnits(out, std::signbit(value), whole, fraction, decimals);
    while (end[-1] == '0') // stops at a digit: the fraction is not zero
      --end;
    return end;
  }
  char* end = WriteFixedNumber(out, value, decimals);
  if (std::find(out, end, '.') != end)
  {
    while (end != out && end[-1] == '0')
      --end;
    if (end != out && end[-1] == '.')
      --end;
  }
  return end;
}

namespace
{
// The largest precision whose digits stay below 2^52 (ScaledUnits).
constexpr int kShortGeneralPrecision = 15;
} // namespace

char* WriteGeneralNumber(char* out, double value, int precision)
{
  precision = std::clamp(precision, 1, kMaxNumberDecimals);
  // "%g" writes a value whose exponent X (after rounding to precision digits)
  // lies in [-4, precision) as "%f" with precision - 1 - X decimals, trailing
  // zeros and a bare point dropped: that is the trimmed fixed way, exactly
  // rounded in whole numbers, once X is known. X is guessed from the value
  // and taken only when the rounded digits prove it (precision of them, or
  // one more for a carry to the next power of ten below the limit); every
  // other value, zero among them, goes the general way.
  const double magnitude = std::fabs(value);
  if (precision <= kShortGeneralPrecision && magnitude >= 1e-4 && magnitude < kPowersOfTen[precision])
  {
    // The first power of ten above the magnitude: 10^(X + 1), X from -4 on.
    static const double kBounds[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,  1e3,  1e4,  1e5,
                                     1e6,  1e7,  1e8,  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int exponent =
      static_cast<int>(std::upper_bound(std::begin(kBounds), std::end(kBounds), magnitude) - std::begin(kBounds)) - 4;
    const int decimals = precision - 1 - exponent;
    std::uint64_t units = 0;
    if (decimals >= 0 && decimals <= 17 && ScaledUnits(value, decimals, units))
    {
      const std::uint64_t low = kIntegerPowersOfTen[precision - 1];
      const std::uint64_t high = kIntegerPowersOfTen[precision];
      if (units >= low && (units < high || (units == high && exponent + 1 < precision)))
        return WriteTrimmedFixed(out, value, decimals);
    }
  }
  return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::general, precision).ptr;
}
