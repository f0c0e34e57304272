/*
 * Reads an int or a double from the start of a text and reports whether there was a number and
 * whether it fits. Both readers zero the result first, skip blanks, then take sign and digits by
 * hand and ignore what follows. The decimal reader rebuilds the number with "." for
 * std::from_chars, which keeps the result independent of the locale.
 */
#include "ParameterNumbers.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i]))
    ++i;
  return i;
}

} // namespace

NumberRead readWholeNumber(std::string_view text, int& value)
{
  value = 0;
  std::size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t digitsStart = i;
  while (i < text.size() && isDigit(text[i]))
    ++i;
  if (i == digitsStart)
    return NumberRead::NoNumber;
  long long magnitude = 0;
  // Accumulate with an early stop: any number beyond 32 bits is out of range,
  // however many digits follow.
  for (std::size_t k = digitsStart; k < i; ++k) {
    magnitude = magnitude * 10 + (text[k] - '0');
    // The limit is one above the largest int, so "-2147483648" passes here and the signed check
    // below rejects "2147483648" without a minus. Stopping at once also keeps magnitude far from
    // overflowing.
    if (magnitude > 2147483648LL)
      return NumberRead::OutOfRange;
  }
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int>::max() || signedValue < std::numeric_limits<int>::min())
    return NumberRead::OutOfRange;
  value = static_cast<int>(signedValue);
  return NumberRead::Ok;
}

NumberRead readDecimalNumber(std::string_view text, double& value, char separator)
{
  value = 0.0;
  std::size_t i = skipBlanks(text);
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-')
      number += '-';
    // A "+" is skipped but not copied, because from_chars accepts no leading plus.
    ++i;
  }
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) {
    number += text[i++];
    ++digits;
  }
  // A separator counts only when a digit follows it, as in strtod ("5." is 5).
  if (i + 1 < text.size() && text[i] == separator && isDigit(text[i + 1])) {
    number += '.';
    ++i;
    while (i < text.size() && isDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  } else if (i < text.size() && text[i] == separator) {
    // Stepping over a separator without digits lets an exponent follow it: "5.e2" is 500.
    ++i;
  }
  if (digits == 0)
    return NumberRead::NoNumber;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
      exponent += text[j++];
    // The exponent counts only with a digit in it, so "3em" reads as 3.
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j]))
        exponent += text[j++];
      number += exponent;
    }
  }
  double parsed = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // Reached by numbers such as "1e999"; value keeps the 0 set at the start.
  if (result.ec == std::errc::result_out_of_range)
    return NumberRead::OutOfRange;
  if (result.ec != std::errc())
    return NumberRead::NoNumber;
  value = parsed;
  return NumberRead::Ok;
}
