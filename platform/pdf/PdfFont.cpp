/*
 * Turns text into hexadecimal glyph numbers for a PDF content stream and later writes the font
 * objects that give those numbers a meaning. openTrueTypeFont picks the character map,
 * appendGlyphHex looks glyphs up and records them in codeOfGlyph, and writeFontObjects derives the
 * subset, the widths and the ToUnicode map from that record. Text therefore has to be appended
 * before the objects are written, and forgetShownGlyphs restarts the record while the cached
 * lookups stay. The subset keeps the glyph numbers, so streams can be written before the full set
 * of glyphs is known.
 */
#include "PdfFont.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "OdByteReader.h"
#include "OdCharMapper.h"
#include "OdError.h"
#include "PdfDocument.h"
#include "PdfSyntax.h"

namespace
{
// Big-endian fields of the font's own tables, read through the checked byte
// reader: the tables come from whatever file the caller named.
struct TableBytes
{
  std::string data;
  bool present = false;

  // An OdError from the reader becomes false, so callers can try offsets computed from font data
  // without a bounds check of their own. After false, value must not be used.
  bool u16(size_t pos, unsigned& value) const
  {
    try
    {
      OdByteReader reader(data.data(), data.size());
      reader.seek(pos);
      // The high byte is read in a statement of its own because C++ does not fix the order in
      // which the operands of | are evaluated.
      unsigned high = reader.readU8();
      value = (high << 8) | reader.readU8();
      return true;
    }
    catch (const OdError&)
    {
      return false;
    }
  }
  bool u32(size_t pos, std::uint32_t& value) const
  {
    unsigned high, low;
    if (!u16(pos, high) || !u16(pos + 2, low))
      return false;
    value = (static_cast<std::uint32_t>(high) << 16) | low;
    return true;
  }
  bool i16(size_t pos, int& value) const
  {
    unsigned v;
    if (!u16(pos, v))
      return false;
    // Two's complement by hand: 0xFFFF gives 65535 - 65536 = -1, while 0x7FFF stays 32767.
    value = v >= 0x8000 ? static_cast<int>(v) - 0x10000 : static_cast<int>(v);
    return true;
  }
};

// Asks FreeType twice: with a null buffer for the length, then for the bytes. A missing, empty or
// unreadable table ends up the same way, with present false, so that flag is all a caller has to
// test.
TableBytes loadTable(FT_Face face, FT_ULong tag)
{
  TableBytes table;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
    return table;
  table.data.resize(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(&table.data[0]), &length) != 0)
  {
    table.data.clear();
    return table;
  }
  table.data.resize(length);
  table.present = true;
  return table;
}

void putU16(std::string& out, unsigned v)
{
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

void putU32(std::string& out, std::uint32_t v)
{
  putU16(out, v >> 16);
  putU16(out, v & 0xFFFF);
}

// Overwrites four bytes in place, high byte first. It neither grows the string nor checks pos, so
// pos + 3 must already lie inside out.
void setU32(std::string& out, size_t pos, std::uint32_t v)
{
  out[pos] = static_cast<char>(v >> 24);
  out[pos + 1] = static_cast<char>((v >> 16) & 0xFF);
  out[pos + 2] = static_cast<char>((v >> 8) & 0xFF);
  out[pos + 3] = static_cast<char>(v & 0xFF);
}

// Sum of big-endian 32-bit words, wrapping at 32 bits. A short last word is filled up with zeros:
// the bytes 00 01 00 00 80 give 0x00010000 + 0x80000000 = 0x80010000. The sum is thus the same
// with or without the zero padding buildSubset puts after a table.
std::uint32_t tableChecksum(const std::string& data)
{
  std::uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4)
  {
    std::uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0);
    sum += word;
  }
  return sum;
}

// Byte range of a glyph in glyf, from loca; empty when out of range or broken.
bool glyphRange(const TableBytes& loca, bool longOffsets, size_t glyfSize, unsigned glyph, size_t& start, size_t& end)
{
  // A glyph ends where the next one starts, so two neighbouring loca entries are read. Equal
  // entries are valid and mean a glyph without an outline, such as a space.
  if (longOffsets)
  {
    std::uint32_t a, b;
    if (!loca.u32(glyph * 4u, a) || !loca.u32(glyph * 4u + 4, b))
      return false;
    start = a;
    end = b;
  }
  else
  {
    unsigned a, b;
    if (!loca.u16(glyph * 2u, a) || !loca.u16(glyph * 2u + 2, b))
      return false;
    // Short offsets count units of two bytes: a stored 150 means byte 300.
    start = a * 2u;
    end = b * 2u;
  }
  return start <= end && end <= glyfSize;
}

// Glyphs a composite glyph is built from (ISO/IEC 14496-22 "glyf").
void addComponents(const TableBytes& glyf, size_t start, size_t end, unsigned numGlyphs, std::vector<unsigned>& pending)
{
  int contours;
  // The glyph header takes 10 bytes and begins with the contour count, which is negative for a
  // composite glyph. Simple glyphs refer to no others.
  if (end - start < 10 || !glyf.i16(start, contours) || contours >= 0)
    return;
  size_t pos = start + 10;
  for (int guard = 0; guard < 10000; ++guard)
  {
    unsigned flags, component;
    if (pos + 4 > end || !glyf.u16(pos, flags) || !glyf.u16(pos + 2, component))
      return;
    // A component number outside the font is passed over, but the records after it are still read.
    if (component < numGlyphs)
      pending.push_back(component);
    // The length of a record depends on its flags: 4 bytes of flags and glyph number, two
    // arguments as words or bytes, then a scale of 2, 4 or 8 bytes or none. Flags 0x0009 give 4 +
    // 4 + 2 = 10 bytes.
    pos += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008)
      pos += 2;
    else if (flags & 0x0040)
      pos += 4;
    else if (flags & 0x0080)
      pos += 8;
    if (!(flags & 0x0020))
      return;
  }
}

// A TrueType file holding the font's hinting and metrics tables and the
// outlines of the given glyphs only. Glyph numbers stay as they are, so the
// content streams can use them directly as CIDs (CIDToGIDMap /Identity).
bool buildSubset(FT_Face face, const std::set<unsigned>& used, std::string& fontFile)
{
  TableBytes head = loadTable(face, TTAG_head);
  TableBytes loca = loadTable(face, TTAG_loca);
  TableBytes glyf = loadTable(face, TTAG_glyf);
  TableBytes maxp = loadTable(face, TTAG_maxp);
  int locaFormat;
  unsigned numGlyphs;
  // The size check on head also covers the writes into bytes 8 to 11, 50 and 51 further down.
  // Returning here leaves fontFile as it was.
  if (!head.present || !loca.present || !glyf.present || !maxp.present || head.data.size() < 54 ||
      !head.i16(50, locaFormat) || !maxp.u16(4, numGlyphs) || numGlyphs == 0)
    return false;
  bool longOffsets = locaFormat != 0;

  std::set<unsigned> keep;
  std::vector<unsigned> pending(used.begin(), used.end());
  // Glyph 0 is the one shown for missing characters and is kept even if no text used it.
  pending.push_back(0);
  while (!pending.empty())
  {
    unsigned g = pending.back();
    pending.pop_back();
    // insert fails for a glyph already kept, so shared components are handled once and components
    // that refer to each other in a circle cannot loop forever.
    if (g >= numGlyphs || !keep.insert(g).second)
      continue;
    size_t start, end;
    if (glyphRange(loca, longOffsets, glyf.data.size(), g, start, end))
      addComponents(glyf, start, end, numGlyphs, pending);
  }

  std::string newGlyf, newLoca;
  // Every glyph gets a loca entry, kept or not, since the numbering must not shift. A dropped
  // glyph has the same offset as its successor and so reads as empty: with a 10-byte glyph 0
  // padded to 12 and glyph 1 dropped, the offsets begin 0, 12, 12.
  for (unsigned g = 0; g < numGlyphs; ++g)
  {
    putU32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    size_t start, end;
    if (keep.count(g) && glyphRange(loca, longOffsets, glyf.data.size(), g, start, end))
    {
      newGlyf.append(glyf.data, start, end - start);
      while (newGlyf.size() % 4)
        newGlyf += '\0';
    }
  }
  putU32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
  // The new loca always has long offsets.
  head.data[50] = 0;
  head.data[51] = 1;
  // The checksum adjustment in head has to be zero while the table and file checksums are taken;
  // its final value is set at the very end.
  setU32(head.data, 8, 0);

  // The map keeps the tags in ascending order, which the table directory requires.
  std::map<std::uint32_t, std::string> tables;
  tables[TTAG_head] = head.data;
  tables[TTAG_loca] = newLoca;
  tables[TTAG_glyf] = newGlyf;
  tables[TTAG_maxp] = maxp.data;
  // Those of these tables that a font lacks are left out, but without hhea and hmtx there are no
  // metrics and the subset is given up. No cmap is copied, because the PDF addresses glyphs by
  // number.
  for (FT_ULong tag : {TTAG_hhea, TTAG_hmtx, TTAG_cvt, TTAG_fpgm, TTAG_prep, TTAG_OS2, TTAG_name})
  {
    TableBytes t = loadTable(face, tag);
    if (t.present)
      tables[static_cast<std::uint32_t>(tag)] = t.data;
  }
  if (!tables.count(TTAG_hhea) || !tables.count(TTAG_hmtx))
    return false;

  unsigned count = static_cast<unsigned>(tables.size());
  // Finds the largest power of two not above count. For 11 tables entrySelector is 3, searchRange
  // 16 * 8 = 128 and the remainder 176 - 128 = 48.
  unsigned entrySelector = 0;
  while ((2u << entrySelector) <= count)
    ++entrySelector;
  unsigned searchRange = 16u << entrySelector;
  fontFile.clear();
  putU32(fontFile, 0x00010000);
  putU16(fontFile, count);
  putU16(fontFile, searchRange);
  putU16(fontFile, entrySelector);
  putU16(fontFile, count * 16 - searchRange);
  // Table offsets count from the start of the file, past the 12-byte header and 16 bytes of
  // directory per table.
  size_t dataOffset = 12 + 16 * count;
  std::string body;
  size_t headOffset = 0;
  for (const auto& t : tables)
  {
    putU32(fontFile, t.first);
    putU32(fontFile, tableChecksum(t.second));
    putU32(fontFile, static_cast<std::uint32_t>(dataOffset + body.size()));
    putU32(fontFile, static_cast<std::uint32_t>(t.second.size()));
    if (t.first == TTAG_head)
      headOffset = dataOffset + body.size();
    body += t.second;
    // Padding comes after the length was recorded, so the directory holds the true length while
    // the next table starts on a multiple of four.
    while (body.size() % 4)
      body += '\0';
  }
  fontFile += body;
  // Taken over the complete file with the field still zero, so that the finished file sums to
  // 0xB1B0AFBA.
  setU32(fontFile, headOffset + 8, 0xB1B0AFBAu - tableChecksum(fontFile));
  return true;
}

// Keeps ASCII letters, digits, hyphens and underscores, up to 100 of them. The fallback is used
// when the font has no name or nothing of it is left.
std::string cleanPostscriptName(FT_Face face, const std::string& fallback)
{
  const char* psName = FT_Get_Postscript_Name(face);
  std::string clean;
  if (psName)
    for (const char* p = psName; *p && clean.size() < 100; ++p)
      if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-' || *p == '_')
        clean += *p;
  return clean.empty() ? fallback : clean;
}

// Only the low 16 bits are written: 0x1A becomes "001A".
std::string hex4(unsigned v)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4)
    s[i] = digits[v & 15];
  return s;
}

std::string toUnicodeCMap(const std::map<unsigned, unsigned long>& codeOfGlyph)
{
  std::string cmap =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<unsigned, unsigned long>> entries(codeOfGlyph.begin(), codeOfGlyph.end());
  // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
  // and 50.
  for (size_t i = 0; i < entries.size(); i += 100)
  {
    size_t n = std::min<size_t>(100, entries.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k)
    {
      unsigned long c = entries[k].second;
      std::string utf16;
      // Characters above U+FFFF need a surrogate pair: U+1F600 leaves v = 0xF600 and gives D83D
      // DE00. Lone surrogates and values above 0x10FFFF are replaced by FFFD.
      if (c >= 0x10000 && c <= 0x10FFFF)
      {
        unsigned long v = c - 0x10000;
        utf16 = hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
      }
      else
        utf16 = hex4((c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF ? 0xFFFD : c);
      cmap += "<" + hex4(entries[k].first) + "> <" + utf16 + ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return cmap;
}
} // namespace

// The face belongs to this object and has to be released while its FT_Library still exists.
PDFUsedFont::State::~State()
{
  if (face)
    FT_Done_Face(face);
}

// Misses are cached as glyph 0 too, so an absent character is searched for only once.
unsigned int PDFUsedFont::State::glyphFor(unsigned long code)
{
  auto found = glyphOfCode.find(code);
  if (found != glyphOfCode.end())
    return found->second;
  unsigned int glyph = FT_Get_Char_Index(face, code);
  // In a symbol font the code 0x41 is found at 0xF041.
  if (glyph == 0 && symbolic && code <= 0xFF)
    glyph = FT_Get_Char_Index(face, 0xF000 | code);
  // A glyph number is written as four hexadecimal digits, so a larger one cannot be expressed and
  // counts as missing.
  if (glyph > 0xFFFF)
    glyph = 0;
  glyphOfCode[code] = glyph;
  return glyph;
}

void PDFUsedFont::State::appendGlyphHex(std::string& out, const std::string& utf8)
{
  // ASCII text, as most text is, is its own codes: it is not decoded, unless
  // a character mapping of UTF-8 is set, which decides every byte.
  bool ascii = true;
  for (const char byte : utf8)
    if (static_cast<unsigned char>(byte) >= 0x80)
    {
      ascii = false;
      break;
    }
  if (ascii && !OdCharMapper::hasMapping(CP_UTF_8))
  {
    appendGlyphHexOf(out, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
    return;
  }
  const std::wstring codes = pdfsyntax::decodeUtf8Wide(utf8);
  appendGlyphHexOf(out, codes.data(), codes.size());
}

template <typename Code>
void PDFUsedFont::State::appendGlyphHexOf(std::string& out, const Code* codes, size_t count)
{
  static const char digits[] = "0123456789ABCDEF";
  const size_t start = out.size();
  // The string grows once for the whole text and is then filled through a pointer, four digits per
  // code.
  out.resize(start + 4 * count);
  char* o = &out[start];
  for (size_t i = 0; i < count; ++i)
  {
    // The step through 32 bits keeps a negative char or wchar_t value from being sign-extended
    // into a wider unsigned long.
    const unsigned long c = static_cast<unsigned long>(static_cast<std::uint32_t>(codes[i]));
    unsigned int glyph;
    if (c < kQuickCodes)
    {
      QuickGlyph& q = quick[c];
      if (!q.known)
      {
        q.glyph = static_cast<std::uint16_t>(glyphFor(c)); // never above 0xFFFF
        q.known = true;
      }
      glyph = q.glyph;
      // Tested apart from known, because after forgetShownGlyphs the lookup still holds while the
      // glyph has to be recorded again.
      if (!q.shown)
      {
        // When several characters share a glyph, the first one shown stays its Unicode value.
        codeOfGlyph.try_emplace(glyph, c);
        q.shown = true;
      }
    }
    else
    {
      glyph = glyphFor(c);
      codeOfGlyph.try_emplace(glyph, c);
    }
    o[0] = digits[(glyph >> 12) & 15];
    o[1] = digits[(glyph >> 8) & 15];
    o[2] = digits[(glyph >> 4) & 15];
    o[3] = digits[glyph & 15];
    o += 4;
  }
}

// The flags have to be cleared together with the map: one left set would keep its glyph out of the
// next document's subset, widths and Unicode map.
void PDFUsedFont::State::forgetShownGlyphs()
{
  codeOfGlyph.clear();
  for (QuickGlyph& q : quick)
    q.shown = false;
}

// On each failure path the State is destroyed on return, and its destructor closes the face if one
// was opened.
std::unique_ptr<PDFUsedFont::State> openTrueTypeFont(FT_Library library, const std::string& path, long faceIndex,
                                                     std::string& reason)
{
  std::unique_ptr<PDFUsedFont::State> font(new PDFUsedFont::State);
  font->path = path;
  font->faceIndex = faceIndex;
  if (!library || faceIndex < 0 || FT_New_Face(library, path.c_str(), faceIndex, &font->face) != 0)
  {
    font->face = nullptr;
    reason = "cannot open the font file";
    return nullptr;
  }
  FT_Face face = font->face;
  // A size query needs *length == 0 on entry, or FreeType copies into the
  // null buffer.
  FT_ULong glyfLength = 0, locaLength = 0;
  if (!FT_IS_SFNT(face) || face->units_per_EM == 0 || face->num_glyphs < 1 ||
      FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyfLength) != 0 || glyfLength == 0 ||
      FT_Load_Sfnt_Table(face, TTAG_loca, 0, nullptr, &locaLength) != 0 || locaLength == 0)
  {
    reason = "not a TrueType font with glyph outlines";
    return nullptr;
  }
  // A Unicode map is preferred. Falling back to the symbol map sets symbolic, which turns on the
  // second lookup in glyphFor and changes the descriptor flags.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
  {
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0)
    {
      reason = "the font has no Unicode or symbol character map";
      return nullptr;
    }
    font->symbolic = true;
  }
  return font;
}

// font.objectId must be allocated beforehand, since pages refer to it; the other object numbers
// are allocated here.
bool writeFontObjects(PdfDocument& document, PDFUsedFont::State& font, bool embed)
{
  FT_Face face = font.face;
  const double unitScale = 1000.0 / face->units_per_EM;
  std::set<unsigned> used;
  for (const auto& entry : font.codeOfGlyph)
    used.insert(entry.first);

  // A subset tag derived from the glyphs, so equal subsets get equal names.
  std::uint32_t hash = 2166136261u;
  // The set is sorted, so the hash does not depend on the order in which the glyphs were shown.
  for (unsigned g : used)
    hash = (hash ^ g) * 16777619u;
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26)
    tag += static_cast<char>('A' + hash % 26);

  std::string baseName = cleanPostscriptName(face, "Font" + font.resourceName);
  std::string fontFile;
  bool haveFile = embed && buildSubset(face, used, fontFile);
  if (haveFile)
    baseName = tag + "+" + baseName;

  // Stays -1 without a font file, and the descriptor then gets no /FontFile2 entry.
  int fileId = -1;
  if (haveFile)
  {
    fileId = document.allocateObject();
    document.writeStreamObject(fileId, "/Length1 " + std::to_string(fontFile.size()), fontFile);
  }

  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // The angle is a 16.16 fixed-point number: -786432 / 65536 = -12 degrees.
  double italicAngle = post ? post->italicAngle / 65536.0 : 0.0;
  // sCapHeight exists only from version 2 of the OS/2 table on; otherwise the ascender stands in.
  double capHeight = (os2 && os2->version >= 2 && os2->sCapHeight > 0) ? os2->sCapHeight : face->ascender;
  // Bits of the descriptor's /Flags: 4 symbolic, 32 nonsymbolic, 1 fixed pitch, 64 italic. A
  // fixed-pitch italic font with a Unicode map gets 32 + 1 + 64 = 97.
  int flags = font.symbolic ? 4 : 32;
  if (FT_IS_FIXED_WIDTH(face))
    flags |= 1;
  if ((face->style_flags & FT_STYLE_FLAG_ITALIC) || italicAngle != 0)
    flags |= 64;

  int descriptorId = document.allocateObject();
  document.beginObject(descriptorId);
  // PDF font metrics are in thousandths of the em. The box is rounded outwards so that rounding
  // never makes it smaller than the font's own.
  document.write("<< /Type /FontDescriptor /FontName " + pdfsyntax::name(baseName) + " /Flags " +
                 std::to_string(flags) + " /FontBBox [" + pdfsyntax::number(std::floor(face->bbox.xMin * unitScale)) +
                 " " + pdfsyntax::number(std::floor(face->bbox.yMin * unitScale)) + " " +
                 pdfsyntax::number(std::ceil(face->bbox.xMax * unitScale)) + " " +
                 pdfsyntax::number(std::ceil(face->bbox.yMax * unitScale)) + "] /ItalicAngle " +
                 pdfsyntax::number(italicAngle) + " /Ascent " + pdfsyntax::number(std::round(face->ascender * unitScale)) +
                 " /Descent " + pdfsyntax::number(std::round(face->descender * unitScale)) + " /CapHeight " +
                 pdfsyntax::number(std::round(capHeight * unitScale)) + " /StemV 80");
  if (fileId >= 0)
    document.write(" /FontFile2 " + std::to_string(fileId) + " 0 R");
  document.write(" >>");
  document.endObject();

  // Widths of the glyphs shown, in runs of consecutive glyph numbers.
  std::string widths = "[";
  std::vector<unsigned> glyphs(used.begin(), used.end());
  // Glyphs 3, 4 and 7 give "[3 [w3 w4] 7 [w7] ]": a gap in the numbers starts a new run.
  for (size_t i = 0; i < glyphs.size();)
  {
    size_t j = i;
    widths += std::to_string(glyphs[i]) + " [";
    do
    {
      FT_Fixed advance = 0;
      // Unscaled advances are in font units: 1024 in a font of 2048 units per em becomes 500. A
      // failed query writes width 0, so the later widths keep their places.
      if (FT_Get_Advance(face, glyphs[j], FT_LOAD_NO_SCALE, &advance) != 0)
        advance = 0;
      widths += (j > i ? " " : "") + pdfsyntax::number(std::round(advance * unitScale));
      ++j;
    } while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1);
    widths += "] ";
    i = j;
  }
  widths += "]";

  int cidFontId = document.allocateObject();
  document.beginObject(cidFontId);
  document.write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + pdfsyntax::name(baseName) +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                 std::to_string(descriptorId) + " 0 R /DW 1000 /W " + widths + " /CIDToGIDMap /Identity >>");
  document.endObject();

  int toUnicodeId = document.allocateObject();
  document.writeStreamObject(toUnicodeId, "", toUnicodeCMap(font.codeOfGlyph));

  document.beginObject(font.objectId);
  document.write("<< /Type /Font /Subtype /Type0 /BaseFont " + pdfsyntax::name(baseName) +
                 " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFontId) + " 0 R] /ToUnicode " +
                 std::to_string(toUnicodeId) + " 0 R >>");
  document.endObject();
  // Leaving the file out on request is a success; only a subset that was wanted and could not be
  // built gives false.
  return haveFile || !embed;
}

PDFUsedFont::PDFUsedFont(std::unique_ptr<State> fontState) : state(std::move(fontState)) {}

PDFUsedFont::~PDFUsedFont() = default;

const std::string& PDFUsedFont::GetFontFilePath() const
{
  return state->path;
}

std::string PDFUsedFont::GetPostscriptName() const
{
  return cleanPostscriptName(state->face, "");
}

unsigned int PDFUsedFont::GetGlyphIndex(unsigned long code) const
{
  return state->glyphFor(code);
}
