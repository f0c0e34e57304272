// The text operations: decorations, extents, tracking, measuring, lookups
// and the glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <thread>

#include "OdError.h"
#include "OdFontTable.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiMText.h"
#include "OdGiTextStyle.h"
#include "OdFileStream.h"
#include "ShxFixtures.h"

using namespace shx;

namespace
{
::testing::AssertionResult segmentIs(const std::vector<OdGePoint3d>& s, double x0, double y0, double x1, double y1)
{
  if (s.size() == 2 && std::fabs(s[0].x - x0) < 1e-9 && std::fabs(s[0].y - y0) < 1e-9 && std::fabs(s[1].x - x1) < 1e-9
      && std::fabs(s[1].y - y1) < 1e-9)
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  for (const OdGePoint3d& p : s)
    r << "(" << p.x << ", " << p.y << ") ";
  return r << "is not (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
}

// Above 10; a space of 10 units; "A" an L of vectors; "O" only a circle.
OdShxFontPtr textFont()
{
  OdShxFontPtr f = load(shapeFont({info("text", 10, 3, 2), Shape{32, "SPACE", {2, 8, 10, 0, 0}},
                                   Shape{65, "LETTER_A", {0x14, 0x10, 0}}, Shape{79, "O", {10, 1, 0x00, 2, 8, 2, 0, 0}},
                                   Shape{83, "S", {3, 2, 0x10, 0}}}));
  EXPECT_FALSE(f.isNull());
  return f;
}

OdShxTextParams flags(OdUInt16 f, double tracking = 1.0)
{
  OdShxTextParams p;
  p.flags = f;
  p.trackingFactor = tracking;
  return p;
}
} // namespace

TEST(ShxText, DecorationsOfASpace)
{
  OdShxFontPtr f = textFont();
  Recorder r;
  OdGePoint2d advance;
  ASSERT_EQ(f->drawCharacter(' ', advance, &r, flags(OdShxTextParams::kUnderline)), 0);
  ASSERT_EQ(r.polylines.size(), 1u);
  EXPECT_TRUE(segmentIs(r.polylines[0], -1.5, -2, 8.5, -2));
  EXPECT_EQ(advance, OdGePoint2d(10, 0));

  // Tracking stretches the advance, not the line.
  Recorder t;
  f->drawCharacter(' ', advance, &t,
                   flags(OdShxTextParams::kUnderline | OdShxTextParams::kOverline | OdShxTextParams::kStrikethrough, 1.5));
  EXPECT_EQ(advance, OdGePoint2d(15, 0));
  ASSERT_EQ(t.polylines.size(), 3u);
  EXPECT_TRUE(segmentIs(t.polylines[0], -1.5, -2, 8.5, -2));
  EXPECT_TRUE(segmentIs(t.polylines[1], -1.5, 12, 8.5, 12));
  EXPECT_TRUE(segmentIs(t.polylines[2], -1.5, 5, 8.5, 5));
  EXPECT_TRUE(t.normalsAreZ);
}

TEST(ShxText, ExtentsMode)
{
  OdShxFontPtr f = textFont();
  // A space has no box: the underline leans from its height to the
  // baseline, the overline from there to its height.
  Context ext(kOdGiForExtents);
  OdGePoint2d advance;
  ASSERT_EQ(f->drawCharacterInContext(' ', advance, &ext, flags(OdShxTextParams::kUnderline)), 0);
  ASSERT_EQ(ext.recorder.polylines.size(), 1u);
  EXPECT_TRUE(segmentIs(ext.recorder.polylines[0], -1.5, -2, 8.5, 0));

  Context both(kOdGiForExtents);
  f->drawCharacterInContext(' ', advance, &both, flags(OdShxTextParams::kUnderline | OdShxTextParams::kOverline));
  ASSERT_EQ(both.recorder.polylines.size(), 2u);
  EXPECT_TRUE(segmentIs(both.recorder.polylines[1], -1.5, -2, 8.5, 12));

  // A drawn character gives its box as one line, not its outline.
  Context box(kOdGiForExtents);
  f->drawCharacterInContext('A', advance, &box, OdShxTextParams());
  ASSERT_EQ(box.recorder.polylines.size(), 1u);
  EXPECT_TRUE(segmentIs(box.recorder.polylines[0], 0, 0, 1, 1));
  EXPECT_EQ(advance, OdGePoint2d(1, 1));

  // Normal drawing through a context draws the outline; no context gives
  // only the advance.
  Context normal(kOdGiStandardDisplay);
  f->drawCharacterInContext('A', advance, &normal, OdShxTextParams());
  ASSERT_EQ(normal.recorder.polylines.size(), 1u);
  EXPECT_EQ(normal.recorder.polylines[0].size(), 3u);
  EXPECT_EQ(f->drawCharacterInContext('A', advance, nullptr, flags(0, 2.0)), 0);
  EXPECT_EQ(advance, OdGePoint2d(2, 1));
  EXPECT_EQ(f->drawCharacterInContext(0x4E2D, advance, &normal, OdShxTextParams()), OdFont::kNoGlyph);
  EXPECT_EQ(advance, OdGePoint2d(0, 0));
}

TEST(ShxText, MeasureCharacter)
{
  OdShxFontPtr f = textFont();
  OdGePoint2d advance(7, 7);
  OdGePoint3d over[2], under[2];
  f->measureCharacter(' ', advance, over, under,
                      flags(OdShxTextParams::kUnderline | OdShxTextParams::kOverline, 1.5));
  EXPECT_EQ(advance, OdGePoint2d(15, 0));
  EXPECT_TRUE(segmentIs({under[0], under[1]}, -1.5, -2, 8.5, -2));
  EXPECT_TRUE(segmentIs({over[0], over[1]}, -1.5, 12, 8.5, 12));

  // A character the font lacks keeps the caller's advance, times tracking.
  advance.set(4, 1);
  f->measureCharacter(0x4E2D, advance, nullptr, nullptr, flags(0, 1.5));
  EXPECT_EQ(advance, OdGePoint2d(6, 1));
}

TEST(ShxText, MetricsAndLookups)
{
  OdShxFontPtr f = textFont();
  EXPECT_DOUBLE_EQ(f->getUnderlinePos(10), -2);
  EXPECT_DOUBLE_EQ(f->getOverlinePos(10), 12);
  EXPECT_DOUBLE_EQ(f->getHeight(), 13);
  EXPECT_TRUE(f->supportsVertical());

  OdCharArray codes;
  EXPECT_EQ(f->getAvailableCharacters(codes), 5u);
  ASSERT_EQ(codes.size(), 5u);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 32);
  EXPECT_EQ(codes[4], 83);
  EXPECT_TRUE(f->hasCharacter('O'));
  EXPECT_FALSE(f->hasCharacter('B'));
  EXPECT_FALSE(f->hasCharacter(0x10041));

  EXPECT_EQ(f->getShapeName(65), OdString(L"LETTER_A"));
  EXPECT_TRUE(f->getShapeName(66).isEmpty());
  EXPECT_EQ(f->findShapeByName(OdString(L"letter_a")), 65);
  EXPECT_EQ(f->findShapeByName(OdString(L"Space")), 32);
  EXPECT_EQ(f->findShapeByName(OdString(L"nothing")), 0);

  f->setFileName(OdString(L"/fonts/text.shx"));
  EXPECT_EQ(f->getFileName(), OdString(L"/fonts/text.shx"));
  OdFontDescriptor d;
  f->fillDescriptor(d);
  EXPECT_EQ(d.fileName, OdString(L"/fonts/text.shx"));
}

TEST(ShxText, GlyphCache)
{
  OdShxFontPtr f = textFont();
  const OdShxTextParams plain;
  // An unscaled outline glyph is decoded once; later calls share the copy
  // the cache kept.
  OdShxGlyphPtr a1 = f->getGlyph('A', plain, false, nullptr);
  OdShxGlyphPtr a2 = f->getGlyph('A', plain, false, nullptr);
  ASSERT_TRUE(a1);
  EXPECT_EQ(a2.get(), f->getGlyph('A', plain, false, nullptr).get());
  EXPECT_EQ(a2->outline.vertices.size(), a1->outline.vertices.size());
  EXPECT_TRUE(a1->cacheable);
  // Each variant has its own slot.
  OdShxGlyphPtr av = f->getGlyph('A', flags(OdShxTextParams::kVertical), false, nullptr);
  EXPECT_NE(av.get(), a1.get());
  // A glyph of only a circle, and one that leaves its scale halved, are
  // decoded every time.
  EXPECT_NE(f->getGlyph('O', plain, false, nullptr).get(), f->getGlyph('O', plain, false, nullptr).get());
  OdShxGlyphPtr s = f->getGlyph('S', plain, false, nullptr);
  EXPECT_FALSE(s->cacheable);
  EXPECT_NE(s.get(), f->getGlyph('S', plain, false, nullptr).get());

  // With a text state the halved scale carries into the next character.
  OdShxTextState state;
  Recorder r;
  OdGePoint2d advance;
  f->drawCharacter('S', advance, &r, plain, &state);
  EXPECT_EQ(advance, OdGePoint2d(0.5, 0));
  f->drawCharacter('A', advance, &r, plain, &state);
  EXPECT_EQ(advance, OdGePoint2d(0.5, 0.5));
  // The cached "A" is unchanged by the scaled one.
  f->drawCharacter('A', advance, nullptr, plain);
  EXPECT_EQ(advance, OdGePoint2d(1, 1));

  // Box-only glyphs: no outline, pen-up moves count.
  OdShxGlyphPtr box = f->getGlyph(' ', flags(OdShxTextParams::kBoxOnly), false, nullptr);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->outline.vertices.empty());
  EXPECT_EQ(box->boxMax, OdGePoint2d(10, 0));
}

TEST(ShxText, ManyThreadsDrawWithOneFont)
{
  OdShxFontPtr f = textFont();
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i)
      {
        Recorder r;
        OdGePoint2d advance;
        const OdChar code = (i % 3 == 0) ? 'A' : (i % 3 == 1 ? 'O' : 'S');
        if (f->drawCharacter(code, advance, &r, OdShxTextParams()) != 0)
          ++failures[t];
        if (code == 'A' && (r.polylines.size() != 1 || advance != OdGePoint2d(1, 1)))
          ++failures[t];
      }
    });
  for (std::thread& t : threads)
    t.join();
  for (int n : failures)
    EXPECT_EQ(n, 0);
}

TEST(ShxText, FontTableLoadsOnceAndReportsMissingFonts)
{
  const std::string path = std::string(VT_BINARY_DIR) + "/test_resources_table.shx";
  const Bytes bytes = shapeFont({info("t", 6, 2, 0), Shape{65, "A", {0x10, 0}}});
  {
    OdFileStreamPtr out = OdFileStream::create(OdString(path.c_str()), OdFileMode::kFileWrite, OdFileMode::kShareDenyNo,
                                                  OdFileMode::kCreateAlways);
    out->putBytes(bytes.data(), bytes.size());
    out->close();
  }
  OdFontTable table;
  OdString reason;
  EXPECT_TRUE(table.getFont(OdString(path.c_str()), &reason).isNull()) << "no loader yet";
  EXPECT_FALSE(reason.isEmpty());
  table.addLoader(odShxFontLoader);
  table.addLoader(odShxFontLoader);
  OdFontPtr f = table.getFont(OdString(path.c_str()));
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->getFileName(), OdString(path.c_str()));
  EXPECT_EQ(table.getFont(OdString(path.c_str())).get(), f.get());
  EXPECT_TRUE(table.isLoaded(OdString(path.c_str())));

  reason.empty();
  const OdString missing(L"/nonexistent/folder/missing.shx");
  EXPECT_TRUE(table.getFont(missing, &reason).isNull());
  EXPECT_NE(reason.find(L"missing.shx"), -1);
  EXPECT_FALSE(table.isLoaded(missing));
  std::remove(path.c_str());
}

namespace
{
// The polylines the text engine strokes a text into.
class Strokes : public OdGiGeometrySimplifier
{
public:
  std::vector<std::vector<OdGePoint3d>> lines;
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { lines.emplace_back(pts, pts + n); }
};

// The height of the last polyline the text engine draws for `text`, in
// font units (one text height is the font's above).
double lastStrokeHeight(const OdShxFontPtr& font, const std::wstring& text)
{
  OdGiTextStyle style;
  style.setLoadedFont(OdFontPtr(font.get()));
  Strokes out;
  out.textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), text.c_str(),
               OdInt32(text.size()), true, &style);
  if (out.lines.empty())
    return -1.0;
  double low = 1e300, high = -1e300;
  for (const OdGePoint3d& p : out.lines.back())
  {
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  return high - low;
}
} // namespace

// The text engine draws the characters of one text with one state: the
// scale "S" leaves behind shrinks the "A" after it in the same text, and a
// new text starts afresh.
TEST(ShxText, TheCharactersOfATextShareOneState)
{
  OdShxFontPtr f = textFont();
  struct Case
  {
    const wchar_t* text;
    double height;
  };
  const Case cases[] = {{L"A", 1.0}, {L"SA", 0.5}, {L"A", 1.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(c.height, lastStrokeHeight(f, c.text), 1e-9) << "case " << (&c - cases);
}

// A text is measured as wide as it is drawn: the scale "S" leaves behind
// narrows the characters after it in the measure too (widths in font
// units: the text height is the font's above).
TEST(ShxText, ATextIsMeasuredWithTheStateItIsDrawnWith)
{
  OdShxFontPtr f = textFont();
  OdGiTextStyle style;
  style.setLoadedFont(OdFontPtr(f.get()));
  struct Case
  {
    const wchar_t* text;
    double width;
  };
  const Case cases[] = {{L"A", 1.0}, {L"SA", 1.0}, {L"AS", 1.5}, {L"SAS", 1.25}, {L"A", 1.0}};
  for (const Case& c : cases)
  {
    EXPECT_NEAR(c.width, odgiMeasureText(OdString(c.text), style, 10.0, nullptr), 1e-9) << "case " << (&c - cases);
    // The drawn text ends where its measure says (every shape here ends its
    // stroke at its advance).
    Strokes out;
    out.textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), c.text,
                 OdInt32(std::wcslen(c.text)), true, &style);
    double right = 0;
    for (const auto& line : out.lines)
      for (const OdGePoint3d& p : line)
        right = std::max(right, p.x);
    EXPECT_NEAR(c.width, right, 1e-9) << "case " << (&c - cases);
  }
}
