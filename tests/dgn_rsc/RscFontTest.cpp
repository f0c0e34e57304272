// Resource fonts: the fast font, reading resource font files, drawing
// (strokes, filled glyphs with holes) and the per-thread advance.
#include <gtest/gtest.h>

#include "OdMutex.h"

#include <cmath>
#include <string>
#include <thread>

#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"
#include "RscFixtures.h"
#include "rsc/RscFont.h"
#include "rsc/RscFontData.h"

using namespace rsctest;

namespace
{
struct Recorder : OdGiGeometry
{
  std::vector<std::vector<OdGePoint3d>> polylines;
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    polylines.emplace_back(v, v + n);
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType, const OdGeVector3d*) override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
};

struct Draw : OdGiCommonDraw
{
  mutable Recorder geometry;
  OdGiGeometry& rawGeometry() const override { return geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
};

class RscFontTest : public ::testing::Test
{
protected:
  void SetUp() override { odDgInitRscFontClass(); }
  void TearDown() override
  {
    odDgClearRscFonts();
    odDgUninitRscFontClass();
  }

  static OdRscFontData fastData()
  {
    OdRscFontData d;
    initFastFontData(d);
    return d;
  }
  static OdRscFontPtr fontOf(const OdRscFontData& d)
  {
    OdRscFontPtr font = OdRxObjectImpl<OdRscFont>::createObject();
    font->initFromData(d);
    return font;
  }
  static std::vector<OdRscFontData> read(const std::vector<std::uint8_t>& bytes)
  {
    std::vector<OdRscFontData> fonts;
    EXPECT_TRUE(readRscFontBytes(bytes.data(), bytes.size(), fonts));
    return fonts;
  }
};

TEST_F(RscFontTest, FastFontHasItsAlphabetAndMetrics)
{
  const OdRscFontData d = fastData();
  ASSERT_EQ(89u, d.chars.size());
  EXPECT_EQ(89, d.charCount());
  EXPECT_EQ(127u, d.fontNumber);
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), d.name);
  EXPECT_EQ(42, d.substituteCode());
  for (const OdRscCharInfo& c : d.chars)
  {
    EXPECT_NE(96, c.code);
    EXPECT_EQ(126, c.advance);
    EXPECT_LE(c.maxX, 85);
  }
  // Lower case draws as the capitals, from the same data.
  const OdRscGlyph& upper = d.glyphs[65 - 33];
  const OdRscGlyph& lower = d.glyphs[97 - 34];
  EXPECT_EQ(upper.words, lower.words);
  EXPECT_EQ(upper.dataOffset, lower.dataOffset);
  EXPECT_EQ((std::vector<OdInt16>{1, 5, 0, 0, 0, 64, 43, 126, 85, 64, 85, 0, 1, 2, 85, 43, 0, 43}), upper.words);
  EXPECT_EQ((std::vector<OdInt16>{1, 2, 0, 0, 85, 0}), d.glyphs[95 - 33].words);
  EXPECT_EQ(22, d.chars[73 - 33].minX);
  EXPECT_EQ(64, d.chars[73 - 33].maxX);
  EXPECT_EQ(0u, d.glyphs[0].dataOffset);
  EXPECT_EQ(12u + 2 * d.glyphs[0].wordCount, d.glyphs[1].dataOffset);

  const OdRscFontPtr font = fontOf(d);
  EXPECT_DOUBLE_EQ(126.0, font->getAbove());
  EXPECT_DOUBLE_EQ(0.0, font->getBelow());
  EXPECT_DOUBLE_EQ(126.0 / 127.0, font->getHeightRatio());
  EXPECT_EQ(0x200u, font->getFlags());
}

TEST_F(RscFontTest, DrawsAdvancesSpacesAndSubstitutes)
{
  const OdRscFontPtr font = fontOf(fastData());
  const double s = 126.0 / 127.0;
  OdShxTextParams params;
  params.trackingFactor = 2.0;
  Draw draw;
  OdGePoint2d advance;

  // A space first on a thread: the missing width (the em size).
  font->drawGlyph(32, advance, &draw, params);
  EXPECT_DOUBLE_EQ(127 * s * 2.0, advance.x);
  EXPECT_TRUE(draw.geometry.polylines.empty());

  // "A" then a space: the space takes the width of the A.
  font->drawGlyph(65, advance, &draw, params);
  EXPECT_DOUBLE_EQ(126 * s * 2.0, advance.x);
  ASSERT_EQ(2u, draw.geometry.polylines.size());
  ASSERT_EQ(5u, draw.geometry.polylines[0].size());
  EXPECT_DOUBLE_EQ(43 * s, draw.geometry.polylines[0][2].x);
  EXPECT_DOUBLE_EQ(126 * s, draw.geometry.polylines[0][2].y);
  font->drawGlyph(32, advance, &draw, params);
  EXPECT_DOUBLE_EQ(126 * s * 2.0, advance.x);

  // Code 96 is missing: the asterisk stands in.
  draw.geometry.polylines.clear();
  font->drawGlyph(96, advance, &draw, params);
  EXPECT_EQ(3u, draw.geometry.polylines.size());
  EXPECT_DOUBLE_EQ(126 * s * 2.0, advance.x);

  // Flag 16 leaves nothing behind for the next space.
  params.flags = OdShxTextParams::kResetStack;
  font->drawGlyph(65, advance, &draw, params);
  params.flags = 0;
  font->drawGlyph(32, advance, &draw, params);
  EXPECT_DOUBLE_EQ(127 * s * 2.0, advance.x);

  // Vertical text: every character goes down one cell, centred on the em.
  params.flags = OdShxTextParams::kVertical;
  draw.geometry.polylines.clear();
  font->drawGlyph(95, advance, &draw, params);
  EXPECT_DOUBLE_EQ(0.0, advance.x);
  EXPECT_DOUBLE_EQ(-126.0, advance.y);
  ASSERT_EQ(1u, draw.geometry.polylines.size());
  EXPECT_DOUBLE_EQ((127 - 126) * 0.5 * s, draw.geometry.polylines[0][0].x);
  EXPECT_DOUBLE_EQ(-126.0, draw.geometry.polylines[0][0].y);
}

TEST_F(RscFontTest, GlyphWordsShorterThanTheirRunsRaiseIndexErrors)
{
  OdRscFontData d = fastData();
  d.glyphs[0].words.resize(3);            // the run claims 2 points
  OdRscFontData e = fastData();
  e.glyphs[0].words.clear();              // words announced, none stored
  for (const OdRscFontData& data : {d, e})
  {
    const OdRscFontPtr font = fontOf(data);
    Draw draw;
    OdGePoint2d advance;
    try
    {
      font->drawGlyph(33, advance, &draw, OdShxTextParams());
      FAIL() << "no error";
    }
    catch (const OdError& err)
    {
      EXPECT_EQ(eInvalidIndex, err.code());
    }
  }
}

TEST_F(RscFontTest, ReadsFontFilesWithNamesIndicesAndSpecialCodes)
{
  FontFixture a;
  a.number = 3;
  a.name = "ENGINEERING";
  a.indexName = "engineering";   // matched without case
  a.index = 0;
  a.emSize = 100;
  a.cellHeight = 50;
  a.substitute = 65;
  a.chars = {{65, 90, {1, 2, 0, 0, 10, -20}}, {66, 80, {1, 1, 5, 5}, 11}};
  FontFixture b;
  b.number = 300;
  b.name = "Wide";
  b.index = 5;                   // out of range: ranks instead
  b.chars = {{33, 10, {1, 1, 1, 1}}};
  FontFixture c;
  c.number = 7;
  c.name = "third";
  c.index = 2;
  for (std::uint32_t alignment : {1u, 4u})
    for (bool zeroLength : {false, true})
    {
      const auto fonts = read(buildFontFile({a, b, c}, alignment, {0, 170, 160, 165}, zeroLength));
      ASSERT_EQ(3u, fonts.size());
      EXPECT_EQ(OdString(L"ENGINEERING"), fonts[0].name);
      EXPECT_EQ(3u, fonts[0].fontNumber);
      EXPECT_EQ(300u, fonts[1].fontNumber);
      EXPECT_EQ(0u, fonts[0].fontIndex);
      EXPECT_EQ(2u, fonts[1].fontIndex);
      EXPECT_EQ(1u, fonts[2].fontIndex);
      EXPECT_EQ(160, fonts[0].specialCodeFirst);
      EXPECT_EQ(170, fonts[0].specialCodeLast);
      EXPECT_EQ(170, fonts[2].specialCodeLast);
      ASSERT_EQ(2u, fonts[0].chars.size());
      EXPECT_EQ(90, fonts[0].chars[0].advance);
      EXPECT_EQ((std::vector<OdInt16>{1, 2, 0, 0, 10, -20}), fonts[0].glyphs[0].words);
      // A stored size of 11 or less: no strokes.
      EXPECT_EQ(0u, fonts[0].glyphs[1].wordCount);
      EXPECT_EQ(50, fonts[0].cellHeight());
    }
}

TEST_F(RscFontTest, FontsMissingFromTheNameListStayEmpty)
{
  FontFixture a;
  a.number = 1;
  a.name = "one";
  a.chars = {{65, 90, {1, 1, 0, 0}}};
  FontFixture b = a;
  b.number = 2;
  b.name = "two";
  b.index = 1;
  b.listed = false;
  const auto fonts = read(buildFontFile({a, b}));
  ASSERT_EQ(2u, fonts.size());
  EXPECT_EQ(1u, fonts[0].chars.size());
  EXPECT_TRUE(fonts[1].chars.empty());
  EXPECT_EQ(0, fonts[1].charCount());
}

TEST_F(RscFontTest, BrokenFontFilesFailCleanly)
{
  FontFixture a;
  a.number = 1;
  a.name = "one";
  a.chars = {{65, 90, squareRun(0, 0, 10)}, {66, 90, {1, 2, 0, 0, 5, 5}}};
  const auto good = buildFontFile({a});
  std::vector<OdRscFontData> fonts;
  // Every truncation fails without a crash.
  for (std::size_t n = 0; n < good.size(); ++n)
  {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
    EXPECT_FALSE(readRscFontBytes(cut.data(), cut.size(), fonts)) << n;
  }
  ASSERT_TRUE(readRscFontBytes(good.data(), good.size(), fonts));

  // Counts and offsets far beyond the file are refused before allocating.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    auto bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = std::uint8_t(v >> (8 * i));
    return bytes;
  };
  const std::size_t fontCountAt = 88 + 16;   // list offset word, then the count
  for (auto bytes : {patched(76, 0xFFFFFFF0u), patched(80, 0xFFFFFFFFu), patched(fontCountAt, 0x7FFFFFFFu)})
    EXPECT_FALSE(readRscFontBytes(bytes.data(), bytes.size(), fonts));
  // No directory entries at all.
  auto empty = patched(80, 0);
  EXPECT_FALSE(readRscFontBytes(empty.data(), empty.size(), fonts));
  EXPECT_FALSE(readRscFontFile(OdString(), fonts));
  EXPECT_FALSE(readRscFontFile(OdString(L"/nonexistent/fonts.rsc"), fonts));
}

TEST_F(RscFontTest, FontsSharingTablesCannotMultiplyTheFile)
{
  // Many fonts whose tables all lie at one place holding a large font:
  // refused by the size of the file instead of read again for each font.
  std::vector<FontFixture> fixtures(1500);
  for (std::size_t i = 0; i < fixtures.size(); ++i)
  {
    fixtures[i].number = std::uint32_t(i);
    fixtures[i].name = "f" + std::to_string(i);
  }
  for (unsigned c = 0; c < 3000; ++c)
    fixtures.back().chars.push_back({c, 10, {1, 2, 0, 0, 5, 5}});
  const auto bytes = buildFontFile(fixtures);
  std::vector<OdRscFontData> fonts;
  EXPECT_FALSE(readRscFontBytes(bytes.data(), bytes.size(), fonts));
  // The large font alone reads.
  const auto single = buildFontFile({fixtures.back()});
  ASSERT_TRUE(readRscFontBytes(single.data(), single.size(), fonts));
  EXPECT_EQ(3000u, fonts[0].chars.size());
}

TEST_F(RscFontTest, EachThreadRemembersItsOwnAdvance)
{
  OdRscFontData d = fastData();
  const OdRscFontPtr font = fontOf(d);
  const double s = 126.0 / 127.0;
  // One thread draws a character, the other only spaces: the spaces of the
  // second thread never take the first thread's advance. Both count
  // themselves among the running threads, as the thread pool's workers do.
  std::vector<double> spaces(200);
  odThreadsCounterIncrease();
  odThreadsCounterIncrease();
  std::thread drawing([&] {
    OdGePoint2d advance;
    for (int i = 0; i < 200; ++i)
      font->drawGlyph(65, advance, nullptr, OdShxTextParams());
  });
  std::thread spacing([&] {
    OdGePoint2d advance;
    for (int i = 0; i < 200; ++i)
    {
      font->drawGlyph(32, advance, nullptr, OdShxTextParams());
      spaces[std::size_t(i)] = advance.x;
    }
  });
  drawing.join();
  spacing.join();
  for (double x : spaces)
    EXPECT_DOUBLE_EQ(127 * s, x);
  EXPECT_EQ(0, font->getLastAdvance());
  font->setLastAdvance(77);
  EXPECT_EQ(77, font->getLastAdvance());
  odThreadsCounterDecrease();
  odThreadsCounterDecrease();
}

TEST_F(RscFontTest, OneThreadAloneKeepsOneAdvanceThatEveryThreadThenSees)
{
  // While one thread runs the font keeps a single advance: a thread that
  // does not count itself sees what the main thread left. Idle workers an
  // earlier test left in the thread pool count as running; they run
  // nothing here and are left out of the count meanwhile.
  struct AloneScope
  {
    OdUInt32 others = odRunningThreadCount() - 1;
    AloneScope()
    {
      for (OdUInt32 i = 0; i < others; ++i)
        odThreadsCounterDecrease();
    }
    ~AloneScope()
    {
      for (OdUInt32 i = 0; i < others; ++i)
        odThreadsCounterIncrease();
    }
  } alone;
  ASSERT_EQ(1u, odRunningThreadCount());
  OdRscFontData d = fastData();
  const OdRscFontPtr font = fontOf(d);
  font->setLastAdvance(0);
  OdGePoint2d advance;
  font->drawGlyph(65, advance, nullptr, OdShxTextParams());
  const OdUInt16 left = font->getLastAdvance();
  ASSERT_NE(0, left);
  OdUInt16 seen = 0;
  std::thread other([&] { seen = font->getLastAdvance(); });
  other.join();
  EXPECT_EQ(left, seen);
  // Counted threads each keep their own.
  odThreadsCounterIncrease();
  std::thread counted([&] { seen = font->getLastAdvance(); });
  counted.join();
  odThreadsCounterDecrease();
  EXPECT_EQ(0, seen);
}

TEST_F(RscFontTest, ReadsFromAFile)
{
  FontFixture a;
  a.number = 9;
  a.name = "filed";
  a.chars = {{65, 90, {1, 1, 0, 0}}};
  TempFile file("rsc_font_file.rsc", buildFontFile({a}));
  std::vector<OdRscFontData> fonts;
  ASSERT_TRUE(readRscFontFile(file.od(), fonts));
  ASSERT_EQ(1u, fonts.size());
  EXPECT_EQ(9u, fonts[0].fontNumber);
}

// ---- Filled glyphs ----

OdRscFontData filledFont(unsigned flags)
{
  OdRscFontData d;
  d.name = L"filled";
  d.setHeaderWord(18, OdUInt16(flags));
  d.setHeaderWord(52, 100);
  d.setHeaderWord(54, 100);
  auto add = [&](OdUInt16 code, std::vector<int> words) {
    OdRscCharInfo info;
    info.code = code;
    info.advance = 100;
    OdRscGlyph g;
    for (int w : words)
      g.words.push_back(OdInt16(w));
    g.wordCount = OdUInt32(g.words.size());
    d.chars.push_back(info);
    d.glyphs.push_back(g);
  };
  add('O', concat(squareRun(0, 0, 90), squareRun(30, 30, 30)));
  add('3', concat(concat(squareRun(0, 0, 90), squareRun(10, 10, 70)), squareRun(30, 30, 20)));
  add('U', concat(squareRun(0, 0, 90), {1, 3, 20, 20, 40, 20, 40, 60}));
  add('I', concat(squareRun(30, 30, 20), squareRun(0, 0, 90)));
  add('E', {});
  add('Z', {1, 0, 1, 5, 0, 0, 9, 0, 9, 9, 0, 9, 0, 0});
  d.setHeaderWord(32, OdUInt16(d.chars.size()));
  return d;
}

TEST_F(RscFontTest, FilledGlyphsMarkTheirHoles)
{
  const OdRscFontPtr font = fontOf(filledFont(0x4000));
  OdRscGlyphShell shell;
  ASSERT_TRUE(font->glyphShell('O', shell));
  EXPECT_FALSE(shell.open);
  EXPECT_EQ(10u, shell.vertices.size());
  ASSERT_EQ(12u, shell.faces.size());
  EXPECT_EQ(5, shell.faces[0]);
  EXPECT_EQ(-5, shell.faces[6]);
  EXPECT_EQ(5, shell.faces[7]);   // indices continue

  // Three nested loops: the innermost lies in two and is filled again.
  ASSERT_TRUE(font->glyphShell('3', shell));
  EXPECT_EQ(5, shell.faces[0]);
  EXPECT_EQ(-5, shell.faces[6]);
  EXPECT_EQ(5, shell.faces[12]);

  // A list that starts with a hole starts positive all the same.
  ASSERT_TRUE(font->glyphShell('I', shell));
  EXPECT_EQ(5, shell.faces[0]);
  EXPECT_EQ(5, shell.faces[6]);

  // An open run: nothing is filled, every run is a polyline.
  ASSERT_TRUE(font->glyphShell('U', shell));
  EXPECT_TRUE(shell.open);
  EXPECT_EQ(5, shell.faces[0]);
  EXPECT_EQ(3, shell.faces[6]);

  // No strokes: an empty shell.
  ASSERT_TRUE(font->glyphShell('E', shell));
  EXPECT_TRUE(shell.faces.empty());

  // A run of no points cannot be filled.
  EXPECT_THROW(font->glyphShell('Z', shell), OdError);
}

TEST_F(RscFontTest, FilledFlagNeedsBit14WithoutBit15)
{
  for (unsigned flags : {0u, 0x8000u, 0xC000u})
  {
    const OdRscFontPtr font = fontOf(filledFont(flags));
    OdRscGlyphShell shell;
    EXPECT_FALSE(font->glyphShell('O', shell)) << flags;
  }
}

TEST_F(RscFontTest, FilledGlyphsDrawTheirLoopsWithTheSameOffsetFromTheCache)
{
  const OdRscFontPtr font = fontOf(filledFont(0x4000));
  OdShxTextParams params;
  params.flags = OdShxTextParams::kVertical;
  Recorder first, second;
  OdGePoint2d advance;
  font->drawGlyphToGeometry('O', advance, &first, params);
  font->drawGlyphToGeometry('O', advance, &second, params);
  ASSERT_EQ(2u, first.polylines.size());
  ASSERT_EQ(first.polylines.size(), second.polylines.size());
  for (std::size_t i = 0; i < first.polylines.size(); ++i)
    for (std::size_t k = 0; k < first.polylines[i].size(); ++k)
    {
      EXPECT_DOUBLE_EQ(first.polylines[i][k].x, second.polylines[i][k].x);
      EXPECT_DOUBLE_EQ(first.polylines[i][k].y, second.polylines[i][k].y);
    }
  EXPECT_DOUBLE_EQ(-100.0, first.polylines[0][0].y);   // moved down one cell
  EXPECT_DOUBLE_EQ(-100.0, advance.y);
}

// A sink that fills: closed glyphs of a filled font arrive as one shell
// with their holes, glyphs with an open run as their polylines.
struct ShellRecorder : Recorder
{
  struct Shell
  {
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
  };
  std::vector<Shell> shells;
  void shell(OdInt32 nv, const OdGePoint3d* v, OdInt32 fls, const OdInt32* f, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    shells.push_back(Shell{std::vector<OdGePoint3d>(v, v + nv), std::vector<OdInt32>(f, f + fls)});
  }
};

TEST_F(RscFontTest, FilledGlyphsGoOutAsOneShellUnlessARunIsOpen)
{
  const OdRscFontPtr font = fontOf(filledFont(0x4000));
  OdShxTextParams params;
  OdGePoint2d advance;
  struct Case
  {
    OdUInt32 code;
    std::size_t shells, polylines;
  };
  const Case cases[] = {{'O', 1, 0}, {'3', 1, 0}, {'U', 0, 2}, {'E', 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<char>(c.code));
    ShellRecorder sink;
    font->drawGlyphToGeometry(c.code, advance, &sink, params);
    EXPECT_EQ(c.shells, sink.shells.size());
    EXPECT_EQ(c.polylines, sink.polylines.size());
    OdRscGlyphShell cached;
    ASSERT_TRUE(font->glyphShell(c.code, cached));
    if (!sink.shells.empty())
    {
      EXPECT_EQ(cached.faces, sink.shells[0].faces);
      EXPECT_EQ(cached.vertices.size(), sink.shells[0].vertices.size());
    }
  }
  // The counter of the O is the hole of its outline, and the shell drawn
  // in vertical text sits one cell lower, from the cache as when built.
  params.flags = OdShxTextParams::kVertical;
  ShellRecorder first, second;
  font->drawGlyphToGeometry('O', advance, &first, params);
  font->drawGlyphToGeometry('O', advance, &second, params);
  ASSERT_EQ(1u, first.shells.size());
  ASSERT_EQ(1u, second.shells.size());
  EXPECT_EQ(5, first.shells[0].faces[0]);
  EXPECT_EQ(-5, first.shells[0].faces[6]);
  ASSERT_EQ(first.shells[0].vertices.size(), second.shells[0].vertices.size());
  for (std::size_t k = 0; k < first.shells[0].vertices.size(); ++k)
    EXPECT_DOUBLE_EQ(first.shells[0].vertices[k].y, second.shells[0].vertices[k].y);
  EXPECT_DOUBLE_EQ(-100.0, first.shells[0].vertices[0].y);
}

TEST_F(RscFontTest, MarkHoleLoopsRefusesBrokenFaceLists)
{
  std::vector<OdGePoint3d> v(3);
  std::vector<OdInt32> zeroCount{0};
  std::vector<OdInt32> pastEnd{5, 0, 1};
  std::vector<OdInt32> badIndex{2, 0, 7};
  for (auto faces : {zeroCount, pastEnd, badIndex})
    EXPECT_THROW(markHoleLoops(v, faces), OdError);
}

TEST_F(RscFontTest, SharedFontsAreOnePerName)
{
  OdRscFontData a = fastData();
  a.name = L"Shared";
  OdRscFontData b = fastData();
  b.name = L"SHARED";
  b.setHeaderWord(54, 50);
  const OdRscFontPtr first = getRscFont(a);
  const OdRscFontPtr second = getRscFont(b);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_DOUBLE_EQ(126.0, second->getAbove());
  odDgUninitRscFontClass();
  odDgClearRscFonts();
  try
  {
    getRscFont(a);
    ADD_FAILURE() << "no error without the class";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotInitializedYet, e.code());
  }
  odDgInitRscFontClass();
}

TEST_F(RscFontTest, DescentComesFromTheDeepestStroke)
{
  OdRscFontData d = filledFont(0);
  d.glyphs[0].words = {1, 2, 0, -30, 5, 5};
  d.glyphs[0].wordCount = 6;
  d.setHeaderWord(52, 0);
  d.setHeaderWord(54, 0);
  d.setHeaderWord(50, 77);
  const OdRscFontPtr font = fontOf(d);
  EXPECT_DOUBLE_EQ(30.0, font->getBelow());
  EXPECT_DOUBLE_EQ(77.0, font->getAbove());
  EXPECT_DOUBLE_EQ(1.0, font->getHeightRatio());
}
} // namespace

TEST_F(RscFontTest, TheAdvanceLimitFollowsTheThreadPoolService)
{
  const OdRxDictionaryPtr registry = odrxSysRegistry();
  ASSERT_FALSE(registry.isNull());
  const OdString name(OD_THREAD_POOL_SERVICE_NAME);
  // Loaded by an earlier test of this run, or loaded here and dropped again.
  const bool loadedBefore = !registry->getAt(name).isNull();
  if (!loadedBefore)
    EXPECT_EQ(17u, fontOf(fastData())->advanceMapLimit());
  {
    OdRxModulePtr module = odrxDynamicLinker()->loadModule(name, true);
    ASSERT_FALSE(module.isNull());
    const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
    ASSERT_FALSE(pool.isNull());
    ASSERT_FALSE(registry->getAt(name).isNull());
    EXPECT_EQ(OdUInt32(pool->numCPUs()) + 1, fontOf(fastData())->advanceMapLimit());
  }
  odrxDynamicLinker()->unloadModule(name);
  if (loadedBefore)
    return;

  // Something else registered under the service's name is refused.
  ASSERT_TRUE(registry->getAt(name).isNull());
  OdRscFontPtr stranger = OdRxObjectImpl<OdRscFont>::createObject();
  registry->putAt(name, stranger.get());
  OdRscFontPtr font = OdRxObjectImpl<OdRscFont>::createObject();
  OdResult code = eOk;
  try
  {
    font->initFromData(fastData());
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  registry->remove(name);
  EXPECT_EQ(eNotThatKindOfClass, code);
}
