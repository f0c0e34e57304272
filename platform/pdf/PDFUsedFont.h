// A TrueType font the document uses: obtained from PDFWriter::GetFontForFile,
// owned by the writer, embedded (glyphs used only) when the document ends.
#pragma once

#include <memory>
#include <string>

class PDFUsedFont
{
public:
  ~PDFUsedFont();
  PDFUsedFont(const PDFUsedFont&) = delete;
  PDFUsedFont& operator=(const PDFUsedFont&) = delete;

  const std::string& GetFontFilePath() const;
  std::string GetPostscriptName() const;
  // Glyph of a character; 0 (the missing glyph) when the font has none.
  unsigned int GetGlyphIndex(unsigned long code) const;

  struct State;
  State& GetState() { return *state; }

private:
  friend class PdfDocument;
  explicit PDFUsedFont(std::unique_ptr<State> fontState);
  std::unique_ptr<State> state;
};
