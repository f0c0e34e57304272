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
  // Two bytes per character (glyph number, big-endian), recording every glyph
  // shown so that only those are embedded and mapped back to Unicode.
  std::string encode(const std::string& utf8);
};

// Opens a TrueType (glyf) font; nullptr with a reason when it cannot be used.
std::unique_ptr<PDFUsedFont::State> openTrueTypeFont(FT_Library library, const std::string& path, long faceIndex,
                                                     std::string& reason);

// Writes the objects of a font some page refers to. false when the font data
// could not be read; the font is then written without its file.
bool writeFontObjects(PdfDocument& document, PDFUsedFont::State& font, bool embed);
