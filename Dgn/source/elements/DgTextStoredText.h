// The four forms in which a text element stores its string, told apart by
// their first bytes:
//
//   plain 8-bit   no mark; one byte per character, in a code page (fonts
//                 above 255) or the character code itself (resource fonts)
//   mapped wide   FF FD, then 16-bit little-endian units
//   marked 8-bit  FF FE 01 00, then one byte per character in a code page
//   wide          FF FE, then 16-bit little-endian units
//
// Fonts up to 1023 take the plain form when every character has exactly one
// byte in the code page and comes back unchanged from it, and the mapped
// wide form otherwise; TrueType fonts (1024 and up) take the marked form
// while every character is below 256 and the wide form otherwise.
//
// Nothing is ever cut: characters above U+FFFF go into the 16-bit forms as
// surrogate pairs, which decoding joins again, and a text whose stored form
// would exceed the 16-bit byte count of the record is refused.
#pragma once

#include <functional>
#include <vector>

#include "OdCodePage.h"
#include "OdResult.h"
#include "OdString.h"

enum class OdDgStoredTextForm
{
  kPlain8Bit,
  kMappedWide,
  kMarked8Bit,
  kWide
};

// What the mapped wide form of a text in an SHX font with a big font is
// read and written through: the big font's code page and whether the
// text's font draws a code itself. Without a code page the codes are the
// characters themselves.
struct OdDgBigFontMapping
{
  OdCodePageId codePage = CP_UNDEFINED;
  std::function<bool(OdUInt32)> fontHas;
  bool applies() const { return codePage != CP_UNDEFINED; }
};

// The form of stored bytes (any length, none included).
OdDgStoredTextForm odDgStoredTextForm(const OdUInt8* bytes, std::size_t size);

// The string of stored bytes for a text of that font number whose code page
// is `codePage` (CP_UNDEFINED: well-formed UTF-8 as UTF-8, else Windows
// Latin). The 8-bit forms end at a zero byte; an odd last byte of a 16-bit
// form is ignored. The mapped wide form goes through `bigFont` when it
// applies. Reads nothing outside the bytes given.
OdString odDgDecodeStoredText(const OdUInt8* bytes, std::size_t size, OdUInt32 fontNumber, OdCodePageId codePage,
                              const OdDgBigFontMapping* bigFont = nullptr);

// The stored bytes of a string. eInvalidInput (and `out` untouched) when
// they would exceed 65535 bytes, the most a text record counts. A text
// that takes the mapped wide form goes through `bigFont` when it applies.
OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              std::vector<OdUInt8>& out, const OdDgBigFontMapping* bigFont = nullptr);
// The same, keeping the form the text was read in while that form holds it
// whole (the 16-bit forms always do): a record rewritten in place keeps its
// layout.
OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              OdDgStoredTextForm readForm, std::vector<OdUInt8>& out,
                              const OdDgBigFontMapping* bigFont = nullptr);

// Big fonts: texts of SHX fonts with a big font store East Asian characters
// in the mapped wide form as codes of the big font's code page (the two
// bytes of a double-byte character, the first one high). A code the font
// draws itself (`fontHas`) stays as it is; other codes are read through
// the code page, and codes it does not know stay as they are.
OdString odDgDecodeBigFontCodes(const OdUInt8* bytes, std::size_t size, const std::function<bool(OdUInt32)>& fontHas,
                                OdCodePageId bigFontCodePage);
// The inverse, for writing: characters the font draws stay, others become
// their code in the code page where it has one.
std::vector<OdUInt16> odDgEncodeBigFontCodes(const OdString& text, const std::function<bool(OdUInt32)>& fontHas,
                                             OdCodePageId bigFontCodePage);
