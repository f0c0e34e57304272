#pragma once

#include <cstddef>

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


