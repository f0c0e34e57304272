#pragma once
// Text that leaves the converter: one escaping routine per format, one number
// formatter and the rule that turns names from a drawing into file names. Every
// device writes drawing texts (layer names, room labels, hyperlinks, font lists,
// page names) only through these.

#include <cstddef>
#include <string>

#include "NumberText.h"

// Invalid UTF-8 sequences are replaced by U+FFFD in every escaper, so that the
// written file is valid UTF-8 whatever the drawing held.
std::string ValidUtf8(const std::string& text);

// XML character data and attribute values: & < > " ' become entities; control
// characters other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF (not allowed in XML 1.0) are dropped.
std::string EscapeXml(const std::string& utf8);
// True when EscapeXml leaves the text as it is for certain: printable ASCII
// without & < > " '.
bool IsPlainXmlText(const std::string& utf8);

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

// The number writers (WriteFixedNumber and the rest) are in NumberText.h.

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
