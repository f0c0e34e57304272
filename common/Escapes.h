#pragma once
// Escaping for places that accept only printable ASCII (XML references, script
// strings, identifiers, URLs) and decoding of "\u" escapes.

#include <string>

#include "OdAnsiString.h"
#include "OdString.h"

// Characters above 127 (255 with wide) or below 32 become prefix + "%04X" +
// suffix. With the prefix "&#x", "\U"/"\u" + four hex digits already in the
// text become references too.
std::string escapeNonAscii(const OdString& text, const OdString& prefix, const OdString& suffix, bool wide);
OdString decodeUnicodeEscapes(const OdString& text);
OdString decodeUnicodeEscapes(const std::string& text);
std::string urlEncode(const std::string& text);
std::string hexEscapeBytes(const OdString& text, const OdAnsiString& prefix);
std::string toHexCodes(const std::string& text);
