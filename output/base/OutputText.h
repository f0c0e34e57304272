#pragma once
// Text that leaves the converter: one escaping routine per format, one number
// formatter and the rule that turns names from a drawing into file names. Every
// device writes drawing texts (layer names, room labels, hyperlinks, font lists,
// page names) only through these.

#include <cstddef>
#include <string>

// Invalid UTF-8 sequences are replaced by U+FFFD in every escaper, so that the
// written file is valid UTF-8 whatever the drawing held.
std::string ValidUtf8(const std::string& text);

// XML character data and attribute values: & < > " ' become entities; control
// characters other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF (not allowed in XML 1.0) are dropped.
std::string EscapeXml(const std::string& utf8);

// The inside of a JSON string (without the surrounding quotes): " \ and every
// control character are escaped.
std::string EscapeJson(const std::string& utf8);
// The whole JSON string value, quotes included.
std::string JsonString(const std::string& utf8);

// One CSV field (RFC 4180): quoted when it holds a comma, a double quote, a line
// end or leading/trailing blanks; inner double quotes doubled.
std::string EscapeCsvField(const std::string& utf8);
// The same field, always quoted.
std::string QuoteCsvField(const std::string& utf8);

// The one number formatter of the devices: the digits printf gives for "%.*g"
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

// A number as the output streams write it by default ("%g", six significant
// digits: 2500, 0.125, 1.23457e+06). Infinite and NaN values, which no output
// format can carry, are written as 0.
std::string FormatNumber(double value);
// Fixed notation with the given decimals ("%.*f"), non-finite values as 0.
std::string FormatFixed(double value, int decimals);

// A single file-name component made from a name taken from a drawing: path
// separators, control characters and the characters < > : " | ? * become "_",
// a name made only of dots or starting with a dot gets "_" in front, and the
// result is never empty and at most 200 bytes (cut on a UTF-8 boundary).
std::string SafeFileName(const std::string& utf8Name);

// folder + separator + SafeFileName(name); the result always lies inside folder
// (an empty folder means the working folder).
std::string SafeOutputPath(const std::string& folder, const std::string& utf8Name);

// True when path names a file directly inside folder or below it, with no ".."
// component climbing out.
bool IsInsideFolder(const std::string& folder, const std::string& path);
