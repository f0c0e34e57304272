// The one number formatter of the writers (see NumberText.h).
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

char* WriteGeneralNumber(char* out, double value, int precision)
{
  precision = std::clamp(precision, 1, kMaxNumberDecimals);
  return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::general, precision).ptr;
}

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
bool ScaledUnits(double value, int decimals, std::uint64_t& units)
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

char* WriteFixedNumber(char* out, double value, int decimals)
{
  decimals = std::clamp(decimals, 0, kMaxNumberDecimals);
  // The exact digits of any double are costly to compute; a value of a few
  // significant digits, as every coordinate is, is rounded in whole numbers.
  std::uint64_t units = 0;
  if (!ScaledUnits(value, decimals, units))
    return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::fixed, decimals).ptr;
  char* o = out;
  if (std::signbit(value))
    *o++ = '-'; // printf keeps the sign of a negative value that rounds to zero
  const std::uint64_t unit = kIntegerPowersOfTen[decimals];
  std::uint64_t whole;
  // Division by a constant is a multiplication; the usual decimals get one.
  switch (decimals)
  {
    case 0: whole = units; break;
    case 1: whole = units / 10; break;
    case 2: whole = units / 100; break;
    case 3: whole = units / 1000; break;
    case 4: whole = units / 10000; break;
    case 6: whole = units / 1000000; break;
    default: whole = units / unit; break;
  }
  o = std::to_chars(o, out + kNumberTextCapacity, whole).ptr;
  if (decimals > 0)
  {
    *o++ = '.';
    // The decimals from the last, two at a time.
    std::uint64_t fraction = units - whole * unit;
    char* q = o + decimals;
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
    o += decimals;
  }
  return o;
}

char* WriteTrimmedFixed(char* out, double value, int decimals)
{
  if (!std::isfinite(value))
    value = 0.0;
  char* end = WriteFixedNumber(out, value, std::min(decimals, 17));
  if (std::find(out, end, '.') != end)
  {
    while (end != out && end[-1] == '0')
      --end;
    if (end != out && end[-1] == '.')
      --end;
  }
  return end;
}

