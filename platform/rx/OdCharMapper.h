// Site corrections to the built-in code page tables, read from a character
// mapping file. Drawings written by old programs sometimes put characters on
// code points that the standard tables give other meanings (vendor symbols,
// a euro sign where the page has none): the file says what those bytes are,
// and every conversion between that page and wide text then follows it.
//
// File format (UTF-8 text, one item a line; "#" or ";" starts a comment):
//
//   [CP_ANSI_1252]        a section: the code page its lines belong to
//   80 20AC               code (hexadecimal) and the character it stands for
//   0x8160 0xFF5E         a two-byte code: multi-byte pages only, lead >= 80
//
// The file is taken whole or not at all: any line that does not follow the
// format refuses the file and the previous mapping stays.
#pragma once

#include <cstddef>
#include <string>

#include "OdCodePage.h"
#include "OdResult.h"
#include "OdString.h"

namespace OdCharMapper
{
// Reads the file and makes its mapping the one every conversion follows.
// eOk; eFileNotFound or eFileAccessErr when it cannot be read; eInvalidInput
// for a file that breaks the format or its limits. pError (may be null)
// receives the reason with the line number.
OdResult initialize(const OdString& path, std::string* pError = nullptr);

// Parses file contents (the same rules); the mapping is installed only on eOk.
OdResult initializeFromText(const std::string& text, std::string* pError = nullptr);

// Back to the built-in tables alone.
void clear();

// Whether the installed mapping has entries for the page.
bool hasMapping(OdCodePageId codePage);
} // namespace OdCharMapper

// Used by the code page conversions: the installed mapping's conversion of
// the page, falling back on `builtIn` for every code the mapping leaves
// alone. False (and nothing converted) when the page has no mapping.
typedef std::wstring (*OdBuiltInToWide)(const char* bytes, std::size_t length, OdCodePageId codePage);
typedef std::string (*OdBuiltInFromWide)(const OdChar* text, std::size_t length, OdCodePageId codePage);
bool odCharMapperToWide(const char* bytes, std::size_t length, OdCodePageId codePage, OdBuiltInToWide builtIn,
                        std::wstring& out);
bool odCharMapperFromWide(const OdChar* text, std::size_t length, OdCodePageId codePage,
                          OdBuiltInFromWide builtIn, std::string& out);
