// Inside of PDFUsedFont: the FreeType face, the glyphs shown so far and the
// writing of the font's objects (Type0 font over a CIDFontType2 with
// Identity-H encoding, widths, descriptor, FontFile2 subset, ToUnicode map).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PDFUsedFont.h"

class PdfDocument;

struct PDFUsedFont::State
{
  FT_Face face = nullptr;
  std::string path;
  long faceIndex = 0;
  bool symbolic = false;      // only a Windows symbol cmap: codes live at U+F000..U+F0FF
  int objectId = -1;          // Type0 font object once a page uses the font
  std::string resourceName;
  std::map<unsigned long, unsigned int> glyphOfCode;   // lookups already made
  std::map<unsigned int, unsigned long> codeOfGlyph;   // glyphs shown -> first character

  ~State();
  unsigned int glyphFor(unsigned long code);
  // The glyph number of every character as four upper-case hexadecimal
  // digits, appended to out (the inside of the hex string a Tj shows),
  // recording every glyph shown so that only those are embedded and mapped
  // back to Unicode.
  void appendGlyphHex(std::string& out, const std::string& utf8);
  // The same for count codes (bytes of ASCII text, or decoded characters).
  template <typename Code>
  void appendGlyphHexOf(std::string& out, const Code* codes, size_t count);
  // Forgets which glyphs were shown: a new document embeds its own.
  void forgetShownGlyphs();

private:
  // The first characters (Latin-1), which nearly every text is made of: their
  // glyph number, and whether their glyph is recorded as shown in this
  // document, without a map lookup for every character of every text.
  static constexpr unsigned kQuickCodes = 256;
  struct QuickGlyph
  {
    std::uint16_t glyph = 0;
    bool known = false; // glyph holds the lookup's answer
    bool shown = false; // codeOfGlyph has the glyph (first shown by this code or another)
  };
  QuickGlyph quick[kQuickCodes];
};

// Opens a TrueType (glyf) font; nullptr with a reason when it cannot be used.
std::unique_ptr<PDFUsedFont::State> openTrueTypeFont(FT_Library library, const std::string& path, long faceIndex,
                                                     std::string& reason);

// Writes the objects of a font some page refers to. false when the font data
// could not be read; the font is then written without its file.
bool writeFontObjects(PdfDocument& document, PDFUsedFont::State& font, bool embed);
