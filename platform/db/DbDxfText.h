// Texts of DXF groups: UTF-8 bytes with the escapes older files use for
// characters outside their code page (\U+XXXX for a Unicode character,
// \M+nXXXX for a double-byte character of an East Asian code page).
#pragma once

#include <string>
#include <string_view>

#include "OdCodePage.h"
#include "OdString.h"

// Decodes the escapes; other bytes are UTF-8.
OdString odDbDxfDecodeText(std::string_view utf8);
// The text as UTF-8 (no escapes: writers add them where a version needs).
std::string odDbDxfUtf8(const OdString& text);
// Converts bytes in a code page to UTF-8; ASCII passes unchanged.
std::string odDbDxfToUtf8(std::string_view bytes, OdCodePageId codePage);
// ASCII files write control characters of texts as a caret and the
// character 64 above ("^J" for a line feed) and a caret as "^ ".
bool odDbDxfHasCaret(std::string_view text);
std::string odDbDxfDecodeCaret(std::string_view text);
bool odDbDxfNeedsCaret(std::string_view text);
std::string odDbDxfEncodeCaret(std::string_view text);
// Replaces every character outside ASCII by \U+XXXX (for files older than
// 2007, whose texts are in a code page).
std::string odDbDxfEscapeNonAscii(std::string_view utf8);
// Group values as readers compare them: spaces, tabs and a carriage return
// around them do not count, nor does the case of ASCII letters.
std::string_view odDbDxfTrimmed(std::string_view text);
bool odDbDxfEqualsNoCase(std::string_view a, std::string_view b);
