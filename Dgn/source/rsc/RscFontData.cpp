/*
 * Builds resource-font records from two sources: strokes spelled out in the code for the built-in
 * fast font, and the tables of a resource font file. Both fill the same structure, with characters
 * and glyphs as parallel arrays in which a shared position ties a code to its strokes. Reading a
 * file goes from path to bytes, then through the directory to the font list, the name table and
 * the tables of each font. Each stage relies on the one before: the list sizes the array, the
 * names give the index, and the index selects the table entries. An OdError raised on the way
 * becomes a false result.
 */
#include "rsc/RscFontData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdByteWriter.h"

// The last offset that fits is 94; one past it yields 0, which callers cannot tell from a stored
// 0.
OdUInt16 OdRscFontData::headerWord(unsigned offset) const
{
  if (offset + 2 > kHeaderSize)
    return 0;
  return OdByteReader(headerBlock, kHeaderSize).u16At(offset);
}

// A value whose offset does not fit the block is dropped silently.
void OdRscFontData::setHeaderWord(unsigned offset, OdUInt16 value)
{
  OdByteWriter header(headerBlock, kHeaderSize);
  if (header.fits(offset, 2))
    header.u16At(offset, value);
}

// The smallest of the three counts is the bound for indexing both arrays. With a header count of
// 100, 89 characters and 89 glyphs it gives 89.
std::size_t OdRscFontData::usableCharCount() const
{
  return std::min<std::size_t>({std::size_t(charCount()), chars.size(), glyphs.size()});
}

namespace
{
// Strokes of the fast font on its 85 x 126 grid: runs separated by ';', each
// a list of x y pairs. Codes 33 to 95 in order; the lower-case letters reuse
// the capitals.
const char* const kFastStrokes[] = {
  "43 0 43 22;43 43 43 126",                                   // !
  "22 126 22 94;64 126 64 94",                                 // "
  "22 0 22 126;64 0 64 126;0 43 85 43;0 85 85 85",             // #
  "85 105 64 126 22 126 0 105 0 84 85 42 85 21 64 0 22 0 0 21;43 126 43 0", // $
  "0 0 85 126;0 126 22 126 22 105 0 105 0 126;64 21 85 21 85 0 64 0 64 21",   // %
  "85 0 0 84 0 126 43 126 43 84 0 42 0 0 43 0 85 42",          // &
  "43 126 43 94",                                              // '
  "64 126 22 84 22 42 64 0",                                   // (
  "22 126 64 84 64 42 22 0",                                   // )
  "43 105 43 21;0 84 85 42;0 42 85 84",                        // *
  "43 105 43 21;0 63 85 63",                                   // +
  "43 21 43 0 22 0",                                           // ,
  "0 63 85 63",                                                // -
  "43 0 43 21",                                                // .
  "0 0 85 126",                                                // /
  "0 0 0 126 85 126 85 0 0 0;0 0 85 126",                      // 0
  "22 105 43 126 43 0;22 0 64 0",                              // 1
  "0 105 22 126 64 126 85 105 85 84 0 0 85 0",                 // 2
  "0 126 85 126 43 63 85 42 85 21 64 0 22 0 0 21",             // 3
  "64 0 64 126 0 42 85 42",                                    // 4
  "85 126 0 126 0 63 64 63 85 42 85 21 64 0 0 0",              // 5
  "85 126 22 126 0 105 0 0 85 0 85 63 0 63",                   // 6
  "0 126 85 126 22 0",                                         // 7
  "0 0 0 63 85 63 85 0 0 0;0 63 0 126 85 126 85 63",           // 8
  "85 63 0 63 0 126 85 126 85 0 0 0",                          // 9
  "43 84 43 105;43 21 43 42",                                  // :
  "43 84 43 105;43 42 43 21 22 0",                             // ;
  "85 105 0 63 85 21",                                         // <
  "0 84 85 84;0 42 85 42",                                     // =
  "0 105 85 63 0 21",                                          // >
  "0 105 22 126 64 126 85 105 43 63 43 42;43 21 43 0",         // ?
  "64 42 22 42 22 84 64 84 64 42 85 42 85 126 0 126 0 0 85 0", // @
  "0 0 0 64 43 126 85 64 85 0;85 43 0 43",                     // A
  "0 0 0 126 64 126 85 105 64 63 85 42 85 21 64 0 0 0;0 63 64 63", // B
  "85 126 0 126 0 0 85 0",                                     // C
  "0 0 0 126 43 126 85 84 85 42 43 0 0 0",                     // D
  "85 126 0 126 0 0 85 0;0 63 64 63",                          // E
  "85 126 0 126 0 0;0 63 64 63",                               // F
  "85 126 0 126 0 0 85 0 85 63 43 63",                         // G
  "0 0 0 126;85 0 85 126;0 63 85 63",                          // H
  "22 0 64 0;43 0 43 126;64 126 22 126",                       // I
  "85 126 85 0 0 0 0 42",                                      // J
  "0 0 0 126;85 126 0 63 85 0",                                // K
  "0 126 0 0 85 0",                                            // L
  "0 0 0 126 43 63 85 126 85 0",                               // M
  "0 0 0 126 85 0 85 126",                                     // N
  "0 0 0 126 85 126 85 0 0 0",                                 // O
  "0 0 0 126 85 126 85 63 0 63",                               // P
  "0 0 0 126 85 126 85 0 0 0;43 42 85 0",                      // Q
  "0 0 0 126 85 126 85 63 0 63 85 0",                          // R
  "85 126 0 126 0 63 85 63 85 0 0 0",                          // S
  "0 126 85 126;43 126 43 0",                                  // T
  "0 126 0 0 85 0 85 126",                                     // U
  "0 126 43 0 85 126",                                         // V
  "0 126 22 0 43 63 64 0 85 126",                              // W
  "0 0 85 126;0 126 85 0",                                     // X
  "0 126 43 63 85 126;43 63 43 0",                             // Y
  "0 126 85 126 0 0 85 0",                                     // Z
  "64 126 22 126 22 0 64 0",                                   // [
  "0 126 85 0",                                                // backslash
  "22 126 64 126 64 0 22 0",                                   // ]
  "0 84 43 126 85 84",                                         // ^
  "0 0 85 0",                                                  // _
};

// Turns one stroke string into stroke words: per run the marker, the number of points, then the x
// y pairs. "43 0 43 22;43 43 43 126" becomes 1 2 43 0 43 22 1 2 43 43 43 126, so 12 words, with
// minX and maxX both 43.
OdRscGlyph fastGlyph(const char* strokes, OdUInt16& minX, OdUInt16& maxX)
{
  OdRscGlyph glyph;
  // The limits start crossed over, at the far edges of the 0 to 85 grid, so the first point sets
  // both.
  int lo = 85, hi = 0;
  std::string all(strokes);
  std::stringstream runs(all);
  std::string run;
  while (std::getline(runs, run, ';'))
  {
    std::stringstream values(run);
    std::vector<int> xy;
    int v;
    while (values >> v)
      xy.push_back(v);
    glyph.words.push_back(OdRscFontData::kRunMarkerFast);
    // The count is in points, not in words: four numbers make two points.
    glyph.words.push_back(OdInt16(xy.size() / 2));
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    {
      glyph.words.push_back(OdInt16(xy[i]));
      glyph.words.push_back(OdInt16(xy[i + 1]));
      lo = std::min(lo, xy[i]);
      hi = std::max(hi, xy[i]);
    }
  }
  glyph.wordCount = OdUInt32(glyph.words.size());
  minX = OdUInt16(lo);
  maxX = OdUInt16(hi);
  return glyph;
}
} // namespace

// Replaces whatever the record held. The result has the form of a font read from a file, so users
// of the record need no special case for it.
void initFastFontData(OdRscFontData& data)
{
  data = OdRscFontData();
  data.fontNumber = 127;
  data.fontIndex = 0;
  data.name = L"CHAR_FAST_FONT";
  // Must equal the number of characters pushed below, since usableCharCount takes the smaller: 33
  // to 122 are 90 codes, less the skipped 96. The next two words are the first and last code.
  data.setHeaderWord(32, 89);
  data.setHeaderWord(34, 33);
  data.setHeaderWord(36, 122);
  data.setHeaderWord(38, 42);
  data.setHeaderWord(48, 85);
  data.setHeaderWord(50, 126);
  data.setHeaderWord(52, 127);
  data.setHeaderWord(54, 126);
  data.setHeaderWord(92, 15);
  data.setHeaderWord(94, 15);

  // Holds the 63 drawn codes until the second loop emits them in ascending order, some of them
  // twice.
  std::map<OdUInt16, std::pair<OdRscCharInfo, OdRscGlyph>> byCode;
  OdUInt32 offset = 0;
  for (OdUInt16 code = 33; code <= 95; ++code)
  {
    OdRscCharInfo info;
    info.code = code;
    info.advance = 126;
    OdRscGlyph glyph = fastGlyph(kFastStrokes[code - 33], info.minX, info.maxX);
    glyph.dataOffset = offset;
    // Offsets run as if each glyph were stored with a 12-byte head and two bytes per word, the
    // same layout the file reader assumes. The 12 words of code 33 put code 34 at offset 36.
    offset += 12 + 2 * glyph.wordCount;
    byCode[code] = {info, glyph};
  }
  for (OdUInt16 code = 33; code <= 122; ++code)
  {
    // Code 96 has no strokes of its own, and subtracting 32 would give it those of code 64.
    if (code == 96)
      continue;
    // A copy, so that changing the code leaves the capital's entry intact. Code 97 takes the
    // strokes, limits and data offset of 65, and 122 those of 90.
    auto entry = byCode[code <= 95 ? code : OdUInt16(code - 32)];
    entry.first.code = code;
    data.chars.push_back(entry.first);
    data.glyphs.push_back(entry.second);
  }
}

// An empty file counts as read and gives true with no bytes. Every false result leaves the output
// empty, also when reading fails halfway.
bool odDgReadRscFileBytes(const OdString& path, OdBinaryData& bytes, OdUInt64 limit)
{
  bytes.clear();
  if (path.isEmpty())
    return false;
  try
  {
    OdSmartPtr<OdFileStream> file = OdFileStream::create(path, OdFileMode::kFileRead);
    const OdUInt64 length = file->length();
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (length > limit)
      return false;
    bytes.resize(static_cast<unsigned>(length));
    if (length)
      file->getBytes(bytes.asArrayPtr(), length);
    return true;
  }
  catch (const OdError&)
  {
    bytes.clear();
    return false;
  }
}

namespace
{
enum : OdUInt32
{
  kTagFontList = 0x66744C42,   // ftLB
  kTagFontNames = 0x66744E4D,  // ftNM
  kTagSpecial = 0x66744652,    // ftRF
  kTagHeaders = 0x66744844,    // ftHD
  kTagChars = 0x66744348,      // ftCH
  kTagGlyphBase = 0x66745643,  // ftCV
  kTagGlyphDir = 0x6674564F    // ftOV
};

// A length-prefixed name; a zero length takes the length from the next word.
OdString readNameField(OdByteReader& in, OdUInt32 alignment)
{
  OdUInt32 length = in.readU32();
  if (length == 0)
    length = in.readU32();
  std::string text;
  std::size_t consumed = 0;
  // The stored length counts the terminating zero, so the text has at most one character less.
  // Lengths 0 and 1 both mean an empty name.
  const OdUInt32 maxChars = length > 1 ? length - 1 : 0;
  bool terminated = false;
  while (text.size() < maxChars)
  {
    const OdUInt8 c = in.readU8();
    ++consumed;
    if (c == 0)
    {
      terminated = true;
      break;
    }
    text.push_back(char(c));
  }
  // When the text fills its whole length the terminator has not been read yet; it is taken here so
  // that the padding is worked out from the full byte count.
  if (!terminated)
  {
    in.readU8();
    ++consumed;
  }
  // Padding brings text and terminator up to a multiple of four, unless the alignment is 1. A
  // length of 5 with four characters uses 5 bytes and skips 3.
  if (alignment != 1 && consumed % 4)
    in.skip(4 - consumed % 4);
  OdString name;
  // Going through unsigned char keeps bytes above 127 as 128 to 255 where plain char is signed.
  for (unsigned char c : text)
    name += OdChar(c);
  return name;
}

struct ChunkEntry
{
  OdUInt32 count = 0;
  OdUInt32 offset = 0;
};

// The third word of a chunk or per-font table entry: where its data lie.
OdUInt32 thirdWord(OdByteReader& in, std::size_t at)
{
  in.seek(at);
  in.skip(8);
  return in.readU32();
}

// Per-font tables have 32-byte entries, so index 3 lies 96 bytes past the chunk's offset. The sum
// is done in size_t to keep a large index from wrapping at 32 bits.
std::size_t perFontEntry(const ChunkEntry& chunk, OdUInt32 index)
{
  return std::size_t(chunk.offset) + 32u * std::size_t(index);
}
} // namespace

// Fills the list in place. A false result may leave it untouched, when the directory already
// fails, or partly filled, when a later table does.
bool readRscFontBytes(const OdUInt8* bytes, std::size_t size, std::vector<OdRscFontData>& fonts)
{
  try
  {
    OdByteReader in(bytes, size);
    in.seek(76);
    const OdUInt32 dirOffset = in.readU32();
    const OdUInt32 dirCount = in.readU32();
    const OdUInt32 nameAlignment = in.readU32();
    if (dirCount == 0)
      return false;
    in.seek(dirOffset);
    // A directory entry is 24 bytes: four words, of which the first is ignored, and 8 bytes
    // skipped.
    in.requireCount(dirCount, 24);
    std::map<OdUInt32, ChunkEntry> chunks;
    for (OdUInt32 i = 0; i < dirCount; ++i)
    {
      in.readU32();
      const OdUInt32 tag = in.readU32();
      ChunkEntry entry;
      entry.count = in.readU32();
      entry.offset = in.readU32();
      in.skip(8);
      // If a tag occurs twice, the later entry wins.
      chunks[tag] = entry;
    }
    auto headers = chunks.find(kTagHeaders);
    if (headers == chunks.end() || headers->second.count == 0)
      return false;
    const ChunkEntry none;
    auto chunk = [&](OdUInt32 tag) { auto it = chunks.find(tag); return it == chunks.end() ? none : it->second; };

    // Font list: the number and name of each font. Each entry takes at least
    // 12 bytes, which bounds the count before the array grows.
    in.seek(thirdWord(in, chunk(kTagFontList).offset));
    in.readU32();
    const OdUInt32 fontCount = in.readU32();
    in.requireCount(fontCount, 13);
    fonts.clear();
    fonts.resize(fontCount);
    for (OdUInt32 i = 0; i < fontCount; ++i)
    {
      in.skip(8);
      fonts[i].fontNumber = in.readU32();
      fonts[i].name = readNameField(in, nameAlignment);
    }

    // Font names: which per-font table entry belongs to which font.
    in.seek(thirdWord(in, chunk(kTagFontNames).offset));
    in.readU32();
    const OdUInt32 nameCount = in.readU32();
    in.requireCount(nameCount, 13);
    for (OdUInt32 i = 0; i < nameCount; ++i)
    {
      in.skip(8);
      const OdUInt32 index = in.readU32();
      const OdString name = readNameField(in, nameAlignment);
      // Names are matched without case and the first match takes the index; a name that matches no
      // font is ignored.
      for (OdRscFontData& font : fonts)
        if (font.name.iCompare(name) == 0)
        {
          font.fontIndex = index;
          break;
        }
    }

    // Indices that do not fit the font count become ranks.
    bool outOfRange = false;
    for (const OdRscFontData& font : fonts)
      outOfRange = outOfRange || font.fontIndex >= fontCount;
    // One index out of range is enough to renumber all fonts. Indices 5, 9 and 7 of three fonts
    // become 0, 2 and 1.
    if (outOfRange)
    {
      // Pointers are sorted rather than the records, so the fonts keep their list order.
      std::vector<OdRscFontData*> order;
      for (OdRscFontData& font : fonts)
        order.push_back(&font);
      for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
          if (order[j]->fontIndex < order[i]->fontIndex)
            std::swap(order[i], order[j]);
      for (std::size_t k = 0; k < order.size(); ++k)
        order[k]->fontIndex = OdUInt32(k);
    }

    OdUInt16 specialFirst = 0, specialLast = 0;
    if (chunks.count(kTagSpecial))
    {
      in.seek(chunks[kTagSpecial].offset);
      in.skip(8);
      const OdUInt32 dataOffset = in.readU32();
      const OdUInt32 dataSize = in.readU32();
      in.seek(dataOffset);
      in.requireCount(dataSize / 4, 4);
      for (OdUInt32 i = 0; i < dataSize / 4; ++i)
      {
        in.skip(2);
        const OdUInt16 code = in.readU16();
        // Zero codes must not count as the lowest. Codes 0, 200 and 150 give the range 150 to 200;
        // zeros alone leave 0 and 0.
        if (code && (specialFirst == 0 || code < specialFirst))
          specialFirst = code;
        specialLast = std::max(specialLast, code);
      }
      if (specialFirst == 0)
        specialLast = 0;
    }

    // Fonts may share their tables; reading them again for every font may
    // take a few times the file, not more.
    OdUInt64 budget = 8 * OdUInt64(size) + 65536;
    // Compares before subtracting, because the unsigned budget would otherwise wrap to a huge
    // value. A file of 1000 bytes may spend 73536.
    auto spend = [&budget](OdUInt64 bytes) {
      if (bytes > budget)
        throw OdError(eInvalidInput);
      budget -= bytes;
    };
    for (OdUInt32 j = 0; j < nameCount; ++j)
    {
      // More names than listed fonts fails the whole file.
      if (j >= fonts.size())
        throw OdError(eInvalidIndex);
      OdRscFontData& font = fonts[j];
      // The tables are found by the font's own index, which can differ from its place j in the
      // list.
      const OdUInt32 k = font.fontIndex;

      in.seek(thirdWord(in, perFontEntry(headers->second, k)));
      in.readBytes(font.headerBlock, OdRscFontData::kHeaderSize);
      font.specialCodeFirst = specialFirst;
      font.specialCodeLast = specialLast;

      in.seek(perFontEntry(chunk(kTagChars), k));
      in.skip(8);
      const OdUInt32 tableOffset = in.readU32();
      const OdUInt32 tableSize = in.readU32();
      const OdUInt32 charCount = tableSize / 20;
      // The character table decides the count, whatever the header said;
      // the header field is 16 bits wide.
      if (charCount > 0xFFFF)
        throw OdError(eInvalidInput);
      // Has to follow the reading of the header block, which would overwrite it. Without the check
      // above, 65537 characters would be stored as 1.
      font.setHeaderWord(32, OdUInt16(charCount));
      in.seek(tableOffset);
      in.requireCount(charCount, 20);
      // Charged before the arrays grow: 20 table bytes and 8 glyph directory bytes per character,
      // and the 96 of the header.
      spend(OdUInt64(charCount) * 28 + 96);
      font.chars.resize(charCount);
      for (OdRscCharInfo& info : font.chars)
      {
        info.code = in.readU16();
        info.advance = in.readU16();
        info.minX = in.readU16();
        info.maxX = in.readU16();
        in.readBytes(info.carried, sizeof info.carried);
      }

      in.seek(perFontEntry(chunk(kTagGlyphBase), k));
      in.skip(8);
      // Held in 64 bits so that adding a glyph's offset cannot wrap past the size check below.
      const OdUInt64 glyphBase = in.readU32();

      in.seek(thirdWord(in, perFontEntry(chunk(kTagGlyphDir), k)));
      // The glyph directory has no count of its own here; entry i belongs to character i.
      in.requireCount(charCount, 8);
      font.glyphs.resize(charCount);
      for (OdRscGlyph& glyph : font.glyphs)
      {
        glyph.dataOffset = in.readU32();
        const OdUInt32 stored = in.readU32();
        // The stored size is in bytes and includes the 12-byte head: 36 gives 12 words. Sizes
        // below 12 give 0 instead of wrapping in the subtraction.
        glyph.wordCount = stored > 11 ? (stored - 12) / 2 : 0;
      }
      for (OdRscGlyph& glyph : font.glyphs)
      {
        // Glyphs without strokes are passed over before their offset is looked at, so a stray
        // offset there does not fail the file.
        if (!glyph.wordCount)
          continue;
        const OdUInt64 at = glyphBase + glyph.dataOffset;
        if (at > size)
          throw OdError(eEndOfFile);
        in.seek(std::size_t(at));
        in.skip(12);
        in.requireCount(glyph.wordCount, 2);
        // Several glyphs may point at the same strokes, and each reading is charged again, which
        // limits the memory that repeated offsets can claim.
        spend(OdUInt64(glyph.wordCount) * 2);
        glyph.words.resize(glyph.wordCount);
        for (OdInt16& word : glyph.words)
          word = in.readI16();
      }
    }
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

// The records own copies of all they need, so the file's bytes can go when this returns. If the
// file cannot be read, the list stays as it was.
bool readRscFontFile(const OdString& path, std::vector<OdRscFontData>& fonts)
{
  OdBinaryData bytes;
  if (!odDgReadRscFileBytes(path, bytes))
    return false;
  return readRscFontBytes(bytes.asArrayPtr(), bytes.size(), fonts);
}
