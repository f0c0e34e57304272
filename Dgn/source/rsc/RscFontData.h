// Resource fonts: the plain record of one stroke font as a resource font
// file stores it, the built-in fast font, and the bounded reader of resource
// font files.
//
//   OdRscFontData     number, name, 96-byte header block, characters, strokes
//   initFastFontData  the fast font that is always there
//   readRscFontFile   every font of one file (from a path or from bytes)
#pragma once

#include <vector>

#include "OdBinaryData.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

struct OdRscCharInfo
{
  OdUInt16 code = 0;
  OdUInt16 advance = 0;
  OdUInt16 minX = 0;
  OdUInt16 maxX = 0;
  OdUInt8 carried[12] = {};
};

struct OdRscGlyph
{
  OdUInt32 dataOffset = 0;
  OdUInt32 wordCount = 0;
  std::vector<OdInt16> words;
};

struct OdRscFontData
{
  enum
  {
    kHeaderSize = 96,
    // Stroke words start a run with any nonzero word; a zero word is padding.
    kRunMarkerFast = 1
  };

  OdUInt32 fontNumber = 0;
  OdUInt32 fontIndex = 0;
  OdString name;
  OdUInt8 headerBlock[kHeaderSize] = {};
  OdUInt16 specialCodeFirst = 0;
  OdUInt16 specialCodeLast = 0;
  std::vector<OdRscCharInfo> chars;
  std::vector<OdRscGlyph> glyphs;

  // Named words of the header block (little-endian 16-bit).
  OdUInt16 headerWord(unsigned offset) const;
  void setHeaderWord(unsigned offset, OdUInt16 value);
  OdUInt16 fontFlags() const { return headerWord(18); }
  OdUInt16 charCount() const { return headerWord(32); }
  OdUInt16 substituteCode() const { return headerWord(38); }
  OdUInt16 fallbackHeight() const { return headerWord(50); }
  OdUInt16 emSize() const { return headerWord(52); }
  OdUInt16 cellHeight() const { return headerWord(54); }
  OdUInt16 defaultWidth() const { return headerWord(56); }
  OdUInt16 spaceWidth() const { return headerWord(60); }

  // Closed outlines to fill: bit 14 set while bit 15 is clear.
  bool isFilled() const { return (fontFlags() & 0xC000) == 0x4000; }
  // Characters that the header and the arrays both have: the header count
  // may claim more than were stored.
  std::size_t usableCharCount() const;
};

// The fast font under the number 127 and the name "CHAR_FAST_FONT".
void initFastFontData(OdRscFontData& data);

// Reads every font of a resource font file. False for an empty path, a file
// that cannot be read, no directory, no font headers or a file that breaks
// off or points outside itself; the records are usable only after true.
bool readRscFontFile(const OdString& path, std::vector<OdRscFontData>& fonts);
bool readRscFontBytes(const OdUInt8* bytes, std::size_t size, std::vector<OdRscFontData>& fonts);

// The whole of a resource file in memory, refused beyond `limit` bytes (a
// resource file is small; anything larger is not one).
bool odDgReadRscFileBytes(const OdString& path, OdBinaryData& bytes, OdUInt64 limit = 64u << 20);
