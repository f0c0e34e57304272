// Resource fonts written as SHX unifonts: the shape bytes, and the file read
// back by the SHX reader with the same strokes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "rsc/DgFontTable.h"
#include "rsc/DgRscFontMap.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdRxObjectImpl.h"
#include "OdShxFont.h"
#include "RscFixtures.h"
#include "rsc/RscFont.h"

using namespace rsctest;

namespace
{
// A written unifont taken apart by parse. count is the number the header declares, kept apart from
// shapes so that tests can compare the two.
struct Unifont
{
  std::uint32_t count = 0;
  std::string name;
  int above = -1, below = -1, modes = -1;
  std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> shapes;
};

// Walks the file from front to back with p as the only position, so the reads must stay in file
// order. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
Unifont parse(const OdBinaryData& data)
{
  const std::uint8_t* b = data.getPtr();
  const std::size_t n = data.size();
  Unifont u;
  EXPECT_GE(n, 25u);
  EXPECT_EQ(0, std::memcmp(b + 22, "\r\n\x1A", 3));
  EXPECT_EQ(std::string("unifont 1.0"), std::string(reinterpret_cast<const char*>(b) + 11, 11));
  std::size_t p = 25;
  // Reads two bytes, low byte first, and moves p past them.
  auto u16 = [&]() { unsigned v = b[p] | (b[p + 1] << 8); p += 2; return v; };
  u.count = u16();
  // The high half of the count needs its own statement, since each call of u16 moves p.
  u.count |= u16() << 16;
  const unsigned infoLength = u16();
  u.name.assign(reinterpret_cast<const char*>(b) + p);
  // The information record holds the name, its zero byte and six more bytes, hence the 7.
  EXPECT_EQ(u.name.size() + 7, infoLength);
  p += u.name.size() + 1;
  u.above = b[p];
  u.below = b[p + 1];
  u.modes = b[p + 2];
  p += 6;
  while (p + 4 <= n)
  {
    const unsigned number = u16();
    const unsigned length = u16();
    u.shapes.push_back({number, std::vector<std::uint8_t>(b + p, b + p + length)});
    p += length;
  }
  // Holds only if the shape lengths add up exactly to the end of the file.
  EXPECT_EQ(n, p);
  return u;
}

class RscShxExportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odDgInitRscFontClass();
    odShxInitFontClasses();
  }
  // Fonts and the shared map are released while their classes still exist; the classes then go in
  // the reverse order of SetUp.
  void TearDown() override
  {
    OdDgRscFontMap::releaseInstance();
    odDgClearRscFonts();
    odShxUninitFontClasses();
    odDgUninitRscFontClass();
  }
  static OdRscFontPtr fontOf(const OdRscFontData& d)
  {
    OdRscFontPtr font = OdRxObjectImpl<OdRscFont>::createObject();
    font->initFromData(d);
    return font;
  }
  // A font in SHX units: em and cell 127, so that strokes keep their values.
  static OdRscFontData plainFont(std::vector<std::pair<unsigned, std::vector<int>>> glyphs)
  {
    OdRscFontData d;
    d.name = L"plain";
    d.setHeaderWord(52, 127);
    d.setHeaderWord(54, 127);
    for (auto& g : glyphs)
    {
      OdRscCharInfo info;
      info.code = OdUInt16(g.first);
      info.advance = 100;
      OdRscGlyph glyph;
      // A glyph is a flat list of runs: one leading word, the number of points, then an x and a y
      // for each point. {1, 2, 0, 0, 300, 0} is one run from (0,0) to (300,0).
      for (int w : g.second)
        glyph.words.push_back(OdInt16(w));
      glyph.wordCount = OdUInt32(glyph.words.size());
      d.chars.push_back(info);
      d.glyphs.push_back(glyph);
    }
    // Header word 32 declares the number of characters and must agree with chars, or composeShx
    // throws.
    d.setHeaderWord(32, OdUInt16(d.chars.size()));
    return d;
  }
  // An unknown number is recorded as a failure and gives an empty list.
  static std::vector<std::uint8_t> shapeOf(const Unifont& u, unsigned number)
  {
    for (auto& s : u.shapes)
      if (s.first == number)
        return s.second;
    ADD_FAILURE() << "no shape " << number;
    return {};
  }
};

// In the bytes expected for shape 95, 2 lifts the pen, 1 lowers it and 8 takes a signed x and y
// step. The advance of 126 is 85 + 41. After 14, which limits the next step to vertical text, 0x82
// and 0x81 are -126 and -127: the step takes the advance back and goes down one cell.
TEST_F(RscShxExportTest, FastFontBecomesAUnifontWithSpaceAndLineFeed)
{
  OdRscFontData d;
  initFastFontData(d);
  const Unifont u = parse(fontOf(d)->composeShx());
  EXPECT_EQ(92u, u.count);
  EXPECT_EQ("CHAR_FAST_FONT", u.name);
  EXPECT_TRUE(u.above == 127 || u.above == 126);
  EXPECT_EQ(0, u.below);
  EXPECT_EQ(2, u.modes);
  EXPECT_EQ(91u, u.shapes.size());   // the count includes the information record
  // Counting, instead of collecting, also catches a number written twice; a number that is absent
  // reads as 0.
  std::map<unsigned, int> numbers;
  for (auto& s : u.shapes)
    ++numbers[s.first];
  EXPECT_EQ(1, numbers[176]);   // ^
  EXPECT_EQ(0, numbers[94]);
  EXPECT_EQ(1, numbers[32]);
  EXPECT_EQ(1, numbers[10]);
  // The low line: pen up, to (0,0), pen down, to (85,0), up, advance 126,
  // then the vertical-only move to (0, -cell height), in SHX units (0, -127).
  EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 2, 8, 0, 0, 1, 8, 85, 0, 2, 8, 41, 0, 14, 8, 0x82, 0x81, 0}),
            shapeOf(u, 95));
}

// A step holds one signed byte per axis, so a move of 300 becomes 127 + 127 + 46.
TEST_F(RscShxExportTest, LongMovesAreSplitIntoSteps)
{
  const OdRscFontData d = plainFont({{65, {1, 2, 0, 0, 300, 0}}, {66, {1, 3, 0, 0, 128, 0, 0, 0}}});
  const Unifont u = parse(fontOf(d)->composeShx());
  const std::vector<std::uint8_t> a = shapeOf(u, 65);
  // The six bytes skipped are the leading zero, pen down, pen up and the step to the start point;
  // the slice begins where the pen goes down for the stroke.
  const std::vector<std::uint8_t> first(a.begin() + 6, a.begin() + 16);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 8, 127, 0, 8, 127, 0, 8, 46, 0}), first);
  // +128 is one step of 127; -128 is -127 and -1.
  const std::vector<std::uint8_t> b = shapeOf(u, 66);
  // As signed bytes 0x81 is -127 and 0xFF is -1.
  const std::vector<std::uint8_t> moves(b.begin() + 6, b.begin() + 16);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 8, 127, 0, 8, 0x81, 0, 8, 0xFF, 0}), moves);
}

// Shapes keep the order of the characters, and a glyph without strokes still gets one. Codes 94,
// 200 and 248 move to 176, 177 and 8709, while 201 stays.
TEST_F(RscShxExportTest, CodesAreMappedToTheirShapeNumbers)
{
  OdRscFontData d = plainFont({{94, {}}, {200, {}}, {201, {}}, {248, {}}, {165, {}}, {32, {}}, {10, {}}, {0, {}}});
  // Codes in this range are numbered from 0xE000 by their distance from its start: 165 - 160 = 5
  // gives 0xE005.
  d.specialCodeFirst = 160;
  d.specialCodeLast = 170;
  const Unifont u = parse(fontOf(d)->composeShx());
  std::vector<unsigned> numbers;
  for (auto& s : u.shapes)
    numbers.push_back(s.first);
  EXPECT_EQ((std::vector<unsigned>{176, 177, 201, 8709, 0xE005, 32, 10, 0}), numbers);
  // This font lists code 0 itself, and its count equals its shapes.
  EXPECT_EQ(8u, u.count);
}

TEST_F(RscShxExportTest, InconsistentFontDataThrowsBeforeWriting)
{
  // The run claims four points, which needs eight coordinates, but only two follow.
  OdRscFontData d = plainFont({{65, {1, 4, 0, 0}}});
  TempFile out("rsc_export_broken.shx");
  // A file left by an earlier run would make the check for a missing file fail.
  std::remove(out.path.c_str());
  EXPECT_THROW(fontOf(d)->saveAsShx(out.od()), OdError);
  EXPECT_FALSE(std::ifstream(out.path).good());
  d = plainFont({{65, {}}});
  d.setHeaderWord(32, 5);   // claims more characters than it has
  EXPECT_THROW(fontOf(d)->composeShx(), OdError);
}

TEST_F(RscShxExportTest, WrittenFileReadsBackWithTheSameStrokes)
{
  OdRscFontData d;
  initFastFontData(d);
  const OdRscFontPtr font = fontOf(d);
  // The old content shows that saving over an existing file replaces it, as the reader would not
  // accept these three bytes.
  TempFile out("rsc_export_fast.shx", {'o', 'l', 'd'});   // replaced
  ASSERT_TRUE(font->saveAsShx(out.od()));
  OdSmartPtr<OdFileStream> stream = OdFileStream::create(out.od(), OdFileMode::kFileRead);
  OdString reason;
  OdFontPtr shx = odShxLoadFont(stream.get(), &reason);
  ASSERT_FALSE(shx.isNull()) << reason.toUtf8();
  OdShxFontPtr shxFont = OdShxFont::cast(shx.get());
  ASSERT_FALSE(shxFont.isNull());
  // The tolerance of 1 admits both 126 and 127, the values that the export may write.
  EXPECT_NEAR(127.0, shxFont->getAbove(), 1.0);

  for (OdUInt16 code : {OdUInt16('A'), OdUInt16('I'), OdUInt16('!'), OdUInt16('8')})
  {
    OdShxGlyphPtr glyph = shxFont->getGlyph(code, OdShxTextParams(), false, nullptr);
    ASSERT_TRUE(glyph) << code;
    // Our runs, in font units (ratio times SHX factor is 1 for this font).
    std::vector<std::vector<OdGePoint2d>> runs;
    // The glyphs start at code 33 and have no slot for 96, so codes above it move down by one: '!'
    // is at 0, 'A' at 32 and 'a' at 63.
    const OdRscGlyph& g = d.glyphs[code - 33 - (code > 96 ? 1 : 0)];
    for (std::size_t p = 0; p < g.words.size();)
    {
      const int n = g.words[p + 1];
      std::vector<OdGePoint2d> run;
      for (int k = 0; k < n; ++k)
        run.emplace_back(g.words[p + 2 + 2 * k], g.words[p + 3 + 2 * k]);
      runs.push_back(run);
      // Skips the leading word, the point count and two words per point to reach the next run.
      p += 2 + 2 * n;
    }
    ASSERT_EQ(runs.size(), glyph->outline.counts.size()) << code;
    // The outline keeps the vertices of all strokes in one list, so v runs on from stroke to
    // stroke and is not reset.
    std::size_t v = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
      ASSERT_EQ(OdInt32(runs[r].size()), glyph->outline.counts[r]);
      for (const OdGePoint2d& q : runs[r])
      {
        EXPECT_NEAR(q.x, glyph->outline.vertices[v].x, 1e-9) << code;
        EXPECT_NEAR(q.y, glyph->outline.vertices[v].y, 1e-9) << code;
        ++v;
      }
    }
    EXPECT_NEAR(126.0, glyph->advance.x, 1e-9);
  }
}

// Dots, slashes, backslashes, colons and control characters each become one underscore, so
// "../../" turns into six. An empty name falls back to "font".
TEST_F(RscShxExportTest, FileNamesFromFontNamesStayInTheirFolder)
{
  // The literal with control characters is split before b, since \x1f would otherwise take the b
  // as a further hex digit.
  const struct
  {
    const wchar_t* font;
    const wchar_t* file;
  } cases[] = {
    {L"ENGINEERING", L"ENGINEERING.shx"},
    {L"../../etc/passwd", L"______etc_passwd.shx"},
    {L"C:\\fonts\\x", L"C__fonts_x.shx"},
    {L"..", L"__.shx"},
    {L"a\x01\x1f" L"b", L"a__b.shx"},
    {L"", L"font.shx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OdString(c.file), odDgShxFileNameForFont(OdString(c.font))) << OdString(c.font).toUtf8();
}

TEST_F(RscShxExportTest, TheFontTableWritesResourceFontsByName)
{
  OdDgRscFontHost host;
  // Drops a map left from earlier, so that addResourceFonts starts with a new one.
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontMap::addResourceFonts(&host);
  CDGFontTable table;
  CDGFontPtr tt = CDGFont::createObject();
  tt->setName(L"Arial");
  tt->setType(CDGFont::kFontTypeTrueType);
  table.add(tt);

  const std::string folder = std::string(::testing::TempDir());
  OdString written;
  // The lookup ignores case, and the file takes the spelling of the request, not that of the font.
  ASSERT_TRUE(odDgSaveRscFontAsShxInFolder(&table, L"char_fast_font", OdString(folder, CP_UTF_8), &written));
  // Compares just the file name, the last 18 characters ("char_fast_font" and ".shx"), so the way
  // the folder is joined to it does not matter.
  EXPECT_EQ(OdString(folder + "/char_fast_font.shx", CP_UTF_8).toUtf8().substr(folder.size() + 1),
            written.toUtf8().substr(written.getLength() - 18));
  std::remove(written.toUtf8().c_str());
  // A TrueType entry or an unknown name writes nothing.
  TempFile none("rsc_none.shx");
  // Clears the path first, so that the final check sees only what the three refused calls might
  // have written.
  std::remove(none.path.c_str());
  EXPECT_FALSE(odDgSaveRscFontAsShx(&table, L"Arial", none.od()));
  EXPECT_FALSE(odDgSaveRscFontAsShx(&table, L"Nothing", none.od()));
  EXPECT_FALSE(odDgSaveRscFontAsShx(nullptr, L"CHAR_FAST_FONT", none.od()));
  EXPECT_FALSE(std::ifstream(none.path).good());
  // A folder that does not exist: false, no exception.
  EXPECT_FALSE(odDgSaveRscFontAsShxInFolder(&table, L"CHAR_FAST_FONT", L"/nonexistent/folder"));
}
} // namespace
