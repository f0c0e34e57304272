// Text: SHX and TrueType fonts, accents, codes, big fonts and the reported
// fall-back; multi-line text formatting; hatch patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "GiTestKit.h"
#include "OdFontTable.h"
#include "OdGiHatchPattern.h"
#include "OdGiMText.h"
#include "OdShxFont.h"
#include "../resources/ShxFixtures.h"

#include <unistd.h>

using namespace gitest;

namespace
{
bool exists(const std::string& path)
{
  return std::ifstream(path).good();
}

// Strokes a text through the simplifier and answers its outline.
LineRecorder stroke(const OdString& text, const OdGiTextStyle& style, double height, bool raw = false)
{
  LineRecorder rec;
  rec.setDeviation(height * 1e-3);
  rec.textProc(OdGePoint3d(), OdGeVector3d(height, 0, 0), OdGeVector3d(0, height, 0), text.c_str(), -1, raw, &style);
  return rec;
}
} // namespace

TEST(GiText, TrueTypeTextWithAccentsIsFilledOutlines)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  style.loadStyleRec();
  ASSERT_FALSE(style.isFontSubstituted()) << style.substitutionReason().c_str();
  ASSERT_TRUE(style.isTtfFont());
  const LineRecorder plainE = stroke(OdString("E"), style, 10);
  const LineRecorder accented = stroke(OdString(L"\u00C9"), style, 10);
  // A capital stands exactly on the baseline and reaches the text height.
  const OdGeExtents3d e = plainE.extents();
  EXPECT_NEAR(e.minPoint().y, 0.0, 0.05);
  EXPECT_NEAR(e.maxPoint().y, 10.0, 0.05);
  // The acute accent reaches above the capital.
  EXPECT_GT(accented.extents().maxPoint().y, 11.0);
  // "o" has a hole: one area with two contours.
  const LineRecorder o = stroke(OdString("o"), style, 10);
  ASSERT_EQ(o.areasWithHoles.size(), 1u);
  EXPECT_EQ(o.areasWithHoles[0].size(), 2u);
  // Advances: "EE" is twice as wide as "E" plus the advance gap.
  const double w1 = stroke(OdString("E"), style, 10).extents().maxPoint().x;
  const double w2 = stroke(OdString("EE"), style, 10).extents().maxPoint().x;
  EXPECT_GT(w2, 1.8 * w1);
}

TEST(GiText, ShxTextDrawsThroughTheRegisteredLoader)
{
  const std::string path = testdata("shx/ezdxf/iso3098.shx");
  if (!exists(path))
    GTEST_SKIP() << "test data not present";
  odgiFontTable().addLoader(odShxFontLoader);
  OdGiTextStyle style;
  style.setFileName(OdString(path.c_str()));
  style.loadStyleRec();
  ASSERT_FALSE(style.isFontSubstituted()) << style.substitutionReason().c_str();
  EXPECT_FALSE(style.isTtfFont());
  const LineRecorder h = stroke(OdString("H"), style, 5);
  ASSERT_FALSE(h.lines.empty());
  const OdGeExtents3d e = h.extents();
  EXPECT_NEAR(e.maxPoint().y, 5.0, 0.3);
  EXPECT_GE(e.minPoint().y, -0.01);
  // Accented letters, where the font has them, reach higher than the base
  // letter; a letter the font lacks still takes room.
  const LineRecorder a = stroke(OdString("A"), style, 5);
  const LineRecorder aa = stroke(OdString(L"\u00C4"), style, 5);
  OdFontPtr f = style.getFont();
  if (f->hasCharacter(0xC4))
  {
    EXPECT_GT(aa.extents().maxPoint().y, a.extents().maxPoint().y);
  }
  const LineRecorder gapped = stroke(OdString(L"A\uFFFFA"), style, 5);
  EXPECT_GT(gapped.extents().maxPoint().x, 2 * a.extents().maxPoint().x);
}

TEST(GiText, PercentCodesAndDecorations)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  // %%d is the degree sign: same outline as the character itself.
  EXPECT_EQ(stroke(OdString("%%d"), style, 10).pointCount(), stroke(OdString(L"\u00B0"), style, 10).pointCount());
  EXPECT_EQ(stroke(OdString("%%176"), style, 10).pointCount(), stroke(OdString(L"\u00B0"), style, 10).pointCount());
  // Raw text keeps the codes as characters.
  EXPECT_NE(stroke(OdString("%%d"), style, 10, true).pointCount(),
            stroke(OdString(L"\u00B0"), style, 10).pointCount());
  // %%u underlines: one more line below the baseline.
  const LineRecorder u = stroke(OdString("%%uA"), style, 10);
  ASSERT_EQ(u.lines.size(), 1u);
  EXPECT_LT(u.lines[0][0].y, 0.0);
}

TEST(GiText, MissingFontsFallBackAndAreReported)
{
  Context ctx;
  OdGiTextStyle style;
  style.setFileName(OdString("no-such-font-anywhere.shx"));
  style.setTextSize(2.0);
  style.loadStyleRec(&ctx);
  EXPECT_TRUE(style.isFontSubstituted());
  ASSERT_EQ(ctx.warnings.size(), 1u);
  EXPECT_GE(ctx.warnings[0].find(OdString("no-such-font-anywhere").c_str()), 0);
  ASSERT_FALSE(style.getFont().isNull()) << "the declared fall-back font is installed";
  EXPECT_FALSE(stroke(OdString("A"), style, 2).areas.empty() && stroke(OdString("A"), style, 2).areasWithHoles.empty());
  // A typeface fontconfig does not know is a substitution too.
  OdGiTextStyle face;
  face.setFont(OdString("Nonexistent Typeface Sans"), false, false);
  face.loadStyleRec(&ctx);
  EXPECT_TRUE(face.isFontSubstituted());
  EXPECT_EQ(ctx.warnings.size(), 2u);
  EXPECT_FALSE(face.getFont().isNull());
  // A typeface with an installed metric-compatible family is drawn with it,
  // and the substitution is still reported.
  if (!odgiFindSystemFont(OdString("Liberation Sans")).isEmpty() && odgiFindSystemFont(OdString("Arial")).isEmpty())
  {
    OdGiTextStyle arial;
    arial.setFont(OdString("Arial"), false, false);
    arial.loadStyleRec(&ctx);
    EXPECT_TRUE(arial.isFontSubstituted());
    EXPECT_GE(arial.substitutionReason().find(OdString("Liberation Sans").c_str()), 0)
      << arial.substitutionReason().c_str();
    EXPECT_EQ(ctx.warnings.size(), 3u);
  }
}

TEST(GiText, VectorizerPassesTextOrStrokesItWhenClipped)
{
  Rig rig;
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  style.setTextSize(2.0);
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->geometry().text(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, L"Abc", -1, false, &style);
  });
  rig.vect.draw(d.get());
  const auto texts = rig.rec.of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].points[1].isEqualTo(OdGePoint3d(1, 3, 0))) << "u along the direction, scaled to the height";
  EXPECT_TRUE(texts[0].points[2].isEqualTo(OdGePoint3d(-1, 1, 0))) << "v is up";
  // The text runs up from (1, 1) over about 5 units, 2 units to its left.
  const OdGiClipRegion::Contour l{OdGePoint2d(-10, -10), OdGePoint2d(10, -10), OdGePoint2d(10, 20), OdGePoint2d(8, 20),
                  OdGePoint2d(8, 0), OdGePoint2d(-10, 0)};
  struct Case
  {
    const char* what;
    OdGiClipRegion clip;
    int texts;       // whole texts the device gets
    bool outlines;   // outlines cut to the region
  } cases[] = {
    {"a rectangle around it", OdGiClipRegion::rectangle(OdGePoint2d(-10, -10), OdGePoint2d(10, 10)), 1, false},
    {"a polygon around it", OdGiClipRegion::polygons({{OdGePoint2d(-30, -10), OdGePoint2d(30, -10), OdGePoint2d(0, 40)}}),
     1, false},
    {"a rectangle across it", OdGiClipRegion::rectangle(OdGePoint2d(-10, -10), OdGePoint2d(10, 3)), 0, true},
    {"a polygon across it", OdGiClipRegion::polygons({{OdGePoint2d(-30, -10), OdGePoint2d(30, -10), OdGePoint2d(0, 4)}}),
     0, true},
    {"a rectangle beside it", OdGiClipRegion::rectangle(OdGePoint2d(5, -10), OdGePoint2d(10, 10)), 0, false},
    {"a polygon whose notch holds it", OdGiClipRegion::polygons({l}), 0, false},
  };
  for (const Case& c : cases)
  {
    rig.rec.prims.clear();
    rig.vect.setViewClipRegion(c.clip);
    rig.vect.draw(d.get());
    EXPECT_EQ(rig.rec.of("text").size(), size_t(c.texts)) << c.what;
    const size_t strokes = rig.rec.of("polyline").size() + rig.rec.of("polygon").size() + rig.rec.of("shell").size();
    EXPECT_EQ(strokes > 0, c.outlines) << c.what;
    if (c.texts)
    {
      ASSERT_EQ(rig.rec.of("text").size(), 1u) << c.what;
      EXPECT_EQ(rig.rec.of("text")[0].text, OdString("Abc")) << c.what;
      EXPECT_TRUE(rig.rec.of("text")[0].points[0].isEqualTo(OdGePoint3d(1, 1, 0))) << c.what;
    }
  }
  // The outlines of the crossing text stay below the cut.
  rig.rec.prims.clear();
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(-10, -10), OdGePoint2d(10, 3)));
  rig.vect.draw(d.get());
  for (const auto& p : rig.rec.prims)
    for (const auto& pt : p.points)
      EXPECT_LE(pt.y, 3.0 + 1e-9);
  // Without a clip the text passes whole again.
  rig.vect.setViewClipRegion(OdGiClipRegion());
  rig.rec.prims.clear();
  rig.vect.draw(d.get());
  EXPECT_EQ(rig.rec.of("text").size(), 1u);
}

TEST(GiMText, FormattingCodesSplitIntoRuns)
{
  const auto runs =
    odgiParseMText(OdString("Plain{\\H2x;\\C1;Big}\\Pnext \\fArial|b1|i0;bold\\S1/2;\\Lund\\l\\\\x\\{"), 2.5);
  ASSERT_EQ(runs.size(), 8u);
  EXPECT_EQ(runs[0].text, OdString("Plain"));
  EXPECT_DOUBLE_EQ(runs[0].height, 2.5);
  EXPECT_EQ(runs[1].text, OdString("Big"));
  EXPECT_DOUBLE_EQ(runs[1].height, 5.0);
  EXPECT_TRUE(runs[1].colorSet);
  EXPECT_EQ(runs[1].color.colorIndex(), 1);
  EXPECT_TRUE(runs[2].paragraphEnd) << "\\P ends the paragraph after the group";
  EXPECT_FALSE(runs[2].colorSet) << "the group's colour ends with it";
  EXPECT_EQ(runs[3].text, OdString("next "));
  EXPECT_EQ(runs[4].font, OdString("Arial"));
  EXPECT_TRUE(runs[4].bold);
  EXPECT_TRUE(runs[5].stacked);
  EXPECT_EQ(runs[5].stackTop, OdString("1"));
  EXPECT_EQ(runs[5].stackBottom, OdString("2"));
  EXPECT_TRUE(runs[6].underline);
  EXPECT_EQ(runs[6].text, OdString("und"));
  EXPECT_EQ(runs[7].text, OdString("\\x{"));
  // Unclosed codes end the contents; deep nesting stays bounded.
  EXPECT_TRUE(odgiParseMText(OdString("abc\\H2"), 1).size() <= 1);
  OdString deep;
  for (int i = 0; i < 100000; ++i)
    deep += L'{';
  deep += OdString("x");
  const auto d = odgiParseMText(deep, 1);
  ASSERT_EQ(d.size(), 1u);
}

TEST(GiMText, LayoutBreaksLinesAndDrawsColours)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  auto runs = odgiParseMText(OdString("one\\Ptwo {\\C5;three}"), 1.0);
  const OdGePoint2d size = odgiLayoutMText(runs, style, 0.0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_DOUBLE_EQ(runs[0].position.y, -1.0);
  EXPECT_NEAR(runs[1].position.y, -1.0 - 5.0 / 3.0, 1e-12);
  EXPECT_GT(runs[2].position.x, runs[1].position.x);
  EXPECT_GT(size.x, 0);
  // With a reference width the long line wraps.
  auto narrow = odgiParseMText(OdString("word word word word"), 1.0);
  narrow.push_back(narrow[0]);
  odgiLayoutMText(narrow, style, narrow[0].width * 0.5 + 0.01);
  EXPECT_LT(narrow[1].position.y, narrow[0].position.y);

  Rig rig;
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setColor(2);
    odgiDrawMText(*wd, runs, style, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);
  });
  rig.vect.draw(d.get());
  const auto texts = rig.rec.of("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].color.colorIndex(), 2);
  EXPECT_EQ(texts[2].text, OdString("three"));
  EXPECT_EQ(texts[2].color.colorIndex(), 5);
}

TEST(GiMText, EveryLineIsAlignedOnItsOwn)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  // A long line over a short one: left keeps both at 0; centre and right
  // move the short one by half and all of the difference.
  for (int alignment = 0; alignment < 3; ++alignment)
  {
    auto runs = odgiParseMText(OdString("a long first line\\Pshort"), 1.0);
    ASSERT_EQ(runs.size(), 2u);
    const OdGePoint2d size = odgiLayoutMText(runs, style, 0.0, 1.0, nullptr, alignment);
    const double longW = runs[0].width, shortW = runs[1].width;
    ASSERT_GT(longW, shortW);
    EXPECT_NEAR(size.x, longW, 1e-9);
    EXPECT_NEAR(runs[0].position.x, 0.0, 1e-9) << alignment;
    EXPECT_NEAR(runs[1].position.x, (longW - shortW) * alignment / 2.0, 1e-9) << alignment;
  }
  // A paragraph's own alignment wins over the text's, and holds for the
  // paragraphs after it until another one is set.
  auto runs = odgiParseMText(OdString("a long first line\\P\\pxqr;short\\Pshort\\P\\pxql;short"), 1.0);
  ASSERT_EQ(runs.size(), 4u);
  odgiLayoutMText(runs, style, 0.0, 1.0, nullptr, 1);
  const double room = runs[0].width - runs[1].width;
  EXPECT_NEAR(runs[0].position.x, 0.0, 1e-9);
  EXPECT_NEAR(runs[1].position.x, room, 1e-9);
  EXPECT_NEAR(runs[2].position.x, room, 1e-9);
  EXPECT_NEAR(runs[3].position.x, 0.0, 1e-9);
}

TEST(GiMText, ColumnBreaksStartANewColumnAtTheTop)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  auto runs = odgiParseMText(OdString("one\\Ptwo\\Nthree"), 1.0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[1].columnEnd);
  auto spaced = runs;
  // A stride of 6 puts the second column at 6, level with the first line.
  OdGePoint2d size = odgiLayoutMText(spaced, style, 0.0, 1.0, nullptr, 0, 6.0);
  EXPECT_NEAR(spaced[2].position.x, 6.0, 1e-9);
  EXPECT_NEAR(spaced[2].position.y, spaced[0].position.y, 1e-9);
  EXPECT_NEAR(size.x, 6.0 + spaced[2].width, 1e-9);
  EXPECT_NEAR(size.y, 2 * 5.0 / 3.0, 1e-9);   // the taller column's two lines
  // Without a stride: after the first column's widest line and a gap of a
  // text height.
  odgiLayoutMText(runs, style, 0.0);
  EXPECT_NEAR(runs[2].position.x, std::max(runs[0].width, runs[1].width) + 1.0, 1e-9);
  // Column heights: a column holds the lines that fit (at least one);
  // the last height holds for every further column.
  auto flowing = odgiParseMText(OdString("a\\Pb\\Pc\\Pd\\Pe"), 1.0);
  ASSERT_EQ(flowing.size(), 5u);
  odgiLayoutMText(flowing, style, 0.0, 1.0, nullptr, 0, 10.0, {0.5, 3.0});
  const double columnOf[5] = {0, 1, 1, 2, 2};
  for (size_t k = 0; k < 5; ++k)
    EXPECT_NEAR(flowing[k].position.x, 10.0 * columnOf[k], 1e-9) << k;
}

TEST(GiHatch, PatternLinesStayInsideTheLoopsAndOutOfTheHole)
{
  const std::vector<std::vector<OdGePoint2d>> loops = {
    {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)},
    {OdGePoint2d(4, 4), OdGePoint2d(6, 4), OdGePoint2d(6, 6), OdGePoint2d(4, 6)}};
  OdGiHatchPatternLine horizontal;
  horizontal.offset = OdGeVector2d(0, 1);
  std::vector<OdGiHatchSegment> segs;
  ASSERT_TRUE(odgiHatchPatternSegments(loops, {horizontal}, segs));
  // Lines y = 1..9 are inside; y = 5 crosses the hole. Lines along an
  // edge (y = 0, 4, 6, 10) may or may not count; none may enter the hole.
  std::map<long, std::vector<std::pair<double, double>>> byY;
  for (const auto& s : segs)
  {
    EXPECT_NEAR(s.first.y, s.second.y, 1e-9);
    const double x0 = std::min(s.first.x, s.second.x), x1 = std::max(s.first.x, s.second.x);
    EXPECT_GE(x0, -1e-6);
    EXPECT_LE(x1, 10 + 1e-6);
    if (s.first.y > 4 + 1e-6 && s.first.y < 6 - 1e-6)
    {
      EXPECT_TRUE(x1 <= 4 + 1e-6 || x0 >= 6 - 1e-6) << "segment crosses the hole at y=" << s.first.y;
    }
    byY[std::lround(s.first.y * 1000)].emplace_back(x0, x1);
  }
  for (long y : {1, 2, 3, 7, 8, 9})
  {
    ASSERT_EQ(byY[y * 1000].size(), 1u) << y;
    EXPECT_NEAR(byY[y * 1000][0].first, 0, 1e-6);
    EXPECT_NEAR(byY[y * 1000][0].second, 10, 1e-6);
  }
  EXPECT_EQ(byY[5000].size(), 2u);

  // Dashed family at 45 degrees: every piece short and inside.
  OdGiHatchPatternLine diag;
  diag.angle = 3.14159265358979323846 / 4;
  diag.offset = OdGeVector2d(-0.5, 0.5);
  diag.dashes = {0.5, -0.25};
  segs.clear();
  ASSERT_TRUE(odgiHatchPatternSegments(loops, {diag}, segs));
  ASSERT_FALSE(segs.empty());
  for (const auto& s : segs)
    EXPECT_LE((s.second - s.first).length(), 0.5 + 1e-6);

  // Too dense: refused, nothing added.
  OdGiHatchPatternLine dense;
  dense.offset = OdGeVector2d(0, 1e-9);
  segs.clear();
  EXPECT_FALSE(odgiHatchPatternSegments(loops, {dense}, segs));
  EXPECT_TRUE(segs.empty());
}

// Lines stepping either way across a concave outline with a hole: the same
// lines, each piece inside (even-odd) from side to side, and the pieces of
// one line cover what lies inside of it.
TEST(GiHatch, LinesSteppingEitherWayCutAConcaveOutlineTheSame)
{
  const std::vector<std::vector<OdGePoint2d>> loops = {
    {OdGePoint2d(0, 0), OdGePoint2d(12, 0), OdGePoint2d(12, 9), OdGePoint2d(6, 3), OdGePoint2d(0, 9)},
    {OdGePoint2d(1, 1), OdGePoint2d(3, 1), OdGePoint2d(3, 2), OdGePoint2d(1, 2)}};
  auto inside = [&](const OdGePoint2d& p) {
    bool in = false;
    for (const auto& c : loops)
      for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
          in = !in;
    return in;
  };
  for (double angle : {0.0, 0.3, 1.2, 3.14159265358979323846 / 2})
  {
    OdGiHatchPatternLine up, down;
    up.angle = down.angle = angle;
    up.basePoint = down.basePoint = OdGePoint2d(0.05, 0.05);
    const OdGeVector2d n(-std::sin(angle), std::cos(angle));
    up.offset = n * 0.37;
    down.offset = -n * 0.37;
    std::vector<OdGiHatchSegment> a, b;
    ASSERT_TRUE(odgiHatchPatternSegments(loops, {up}, a));
    ASSERT_TRUE(odgiHatchPatternSegments(loops, {down}, b));
    ASSERT_FALSE(a.empty()) << angle;
    auto total = [](const std::vector<OdGiHatchSegment>& v) {
      double t = 0;
      for (const auto& s : v)
        t += (s.second - s.first).length();
      return t;
    };
    EXPECT_EQ(a.size(), b.size()) << angle;
    EXPECT_NEAR(total(a), total(b), 1e-9) << angle;
    for (const auto& s : a)
    {
      for (double f : {0.01, 0.5, 0.99})
        EXPECT_TRUE(inside(s.first + (s.second - s.first) * f)) << angle;
      // Each end is on the outline: just past it lies outside or a hole.
      const OdGeVector2d d = (s.second - s.first).normal() * 1e-6;
      EXPECT_FALSE(inside(s.first - d)) << angle;
      EXPECT_FALSE(inside(s.second + d)) << angle;
    }
  }
}

// A family whose lines over the loops are numbered past what a line index
// holds (its base point 1e19 spacings away) draws none of them; doubles
// cannot place its lines anyway. The families beside it still draw.
TEST(GiHatch, AFamilyNumberedPastALineIndexDrawsNothing)
{
  const std::vector<std::vector<OdGePoint2d>> loops = {
    {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}};
  OdGiHatchPatternLine near, far, farBelow;
  near.offset = far.offset = farBelow.offset = OdGeVector2d(0, 1);
  far.basePoint = OdGePoint2d(0, -1e19);
  farBelow.basePoint = OdGePoint2d(0, 1e19);
  std::vector<OdGiHatchSegment> segs;
  ASSERT_TRUE(odgiHatchPatternSegments(loops, {far, near, farBelow}, segs));
  ASSERT_FALSE(segs.empty());
  for (const auto& s : segs)
  {
    EXPECT_GE(std::min(s.first.y, s.second.y), -1e-6);
    EXPECT_LE(std::max(s.first.y, s.second.y), 10 + 1e-6);
  }
}

// A dashed family whose base point lies 1e17 along its lines from the
// loops: a dash added to that distance changes nothing, so the dashes are
// counted from the pattern's start near the loops and the walk ends.
TEST(GiHatch, ADashedFamilyFarAlongItsLinesEnds)
{
  const std::vector<std::vector<OdGePoint2d>> loops = {
    {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}};
  OdGiHatchPatternLine far;
  far.offset = OdGeVector2d(0, 1);
  far.basePoint = OdGePoint2d(1e17, 0);
  far.dashes = {0.5, -0.25};
  std::vector<OdGiHatchSegment> segs;
  ASSERT_TRUE(odgiHatchPatternSegments(loops, {far}, segs));
  for (const auto& s : segs)
    EXPECT_EQ(s.first.y, s.second.y);
}

TEST(GiHatch, DashesOfFamiliesWhoseBaseIsBeyondPrecisionEnd)
{
  // So far off that the pattern's rounds before the region cannot be
  // counted exactly in doubles: the walk along a line once started that
  // far back, and with dashes below the numbers' step it never ended.
  const std::vector<std::vector<OdGePoint2d>> loops = {
    {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}};
  for (double base : {1e17, -1e22, 1e30, 1e300})
    for (const std::vector<double>& dashes : {std::vector<double>{0.5, -0.25}, std::vector<double>{1e-3, -1e-3, 0.0}})
    {
      SCOPED_TRACE(base);
      SCOPED_TRACE(dashes.size());
      OdGiHatchPatternLine far;
      far.offset = OdGeVector2d(0, 1);
      far.basePoint = OdGePoint2d(base, 0);
      far.dashes = dashes;
      std::vector<OdGiHatchSegment> segs;
      // Lines that far off cannot be placed to the region's detail: what is
      // drawn of them stays inside it.
      odgiHatchPatternSegments(loops, {far}, segs);
      for (const auto& s : segs)
      {
        EXPECT_EQ(s.first.y, s.second.y);
        EXPECT_GE(std::min(s.first.x, s.second.x), -1e-9);
        EXPECT_LE(std::max(s.first.x, s.second.x), 10 + 1e-9);
      }
    }
}

TEST(GiHatch, SolidHatchWithAHoleReachesTheDeviceAsOneArea)
{
  Rig rig;
  auto hatch = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d v[8] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                              OdGePoint3d(0, 10, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(6, 4, 0),
                              OdGePoint3d(6, 6, 0), OdGePoint3d(4, 6, 0)};
    const OdInt32 faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->geometry().shell(8, v, 10, faces);
  });
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(5, -1), OdGePoint2d(20, 20)));
  rig.vect.draw(hatch.get());
  const auto shells = rig.rec.of("shell");
  ASSERT_EQ(shells.size(), 1u);
  // Clipped at x = 5: the outline and the hole's right half.
  int holes = 0;
  for (OdInt32 f : shells[0].faces)
    holes += f < 0 ? 1 : 0;
  EXPECT_EQ(holes, 1);
  for (const auto& p : shells[0].points)
    EXPECT_GE(p.x, 5 - 1e-6);
}

TEST(GiText, BigFontsDrawDoubleByteCharactersOfTheStylesCodePage)
{
  using namespace shx;
  odgiFontTable().addLoader(odShxFontLoader);
  // Main font: "A" is one stroke right; big font: GBK 0xD6D0 (U+4E2D) one
  // stroke up. Both eight units high.
  const Bytes mainFont = shapeFont({info("main", 8, 2, 0), Shape{65, "A", Bytes{0x80, 0}}});
  const Bytes big = bigFont({Shape{0xD6D0, "ZHONG", Bytes{0x84, 0}}}, {{0x81, 0xFE}}, Bytes{8, 0, 0, 8, 0});
  const std::string dir = std::string(VT_BINARY_DIR) + "/gi_bigfont_" + std::to_string(::getpid());
  const std::string mainPath = dir + "_main.shx", bigPath = dir + "_big.shx";
  std::ofstream(mainPath, std::ios::binary).write(reinterpret_cast<const char*>(mainFont.data()), long(mainFont.size()));
  std::ofstream(bigPath, std::ios::binary).write(reinterpret_cast<const char*>(big.data()), long(big.size()));
  OdGiTextStyle style;
  style.setFileName(OdString(mainPath.c_str()));
  style.setBigFontFileName(OdString(bigPath.c_str()));
  style.setCodePage(CP_ANSI_936);
  style.loadStyleRec();
  std::remove(mainPath.c_str());
  std::remove(bigPath.c_str());
  ASSERT_FALSE(style.isFontSubstituted()) << style.substitutionReason().c_str();
  ASSERT_FALSE(style.getBigFont().isNull());
  const LineRecorder rec = stroke(OdString(L"A\u4E2D"), style, 2.0);
  ASSERT_EQ(rec.lines.size(), 2u);
  // "A": (0,0) to (2,0); the big font's stroke starts where "A" ends.
  EXPECT_TRUE(rec.lines[0].front().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(rec.lines[0].back().isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(rec.lines[1].front().isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(rec.lines[1].back().isEqualTo(OdGePoint3d(2, 2, 0)));
}

TEST(GiText, ShapeFontsFindCharactersByTheBytesOfTheStylesCodePage)
{
  using namespace shx;
  odgiFontTable().addLoader(odShxFontLoader);
  // A font that is not Unicode: glyph 0xC6 (Cyrillic "Zhe" in Windows-1251,
  // "AE" in Windows-1252) one stroke right, glyph 0x80 (the euro sign in
  // 1252, which 1251 keeps at 0x88) one stroke up.
  const Bytes font = shapeFont({info("cyr", 8, 2, 0), Shape{0xC6, "ZHE", Bytes{0x80, 0}},
                                Shape{0x80, "EURO", Bytes{0x84, 0}}});
  const std::string path = std::string(VT_BINARY_DIR) + "/gi_cp_" + std::to_string(::getpid()) + ".shx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), long(font.size()));
  struct Case
  {
    OdCodePageId page;
    const wchar_t* text;
    size_t strokes;
  };
  const Case cases[] = {
    {CP_ANSI_1251, L"\u0416", 1},   // Zhe is byte 0xC6 in 1251
    {CP_ANSI_1252, L"\u0416", 0},   // and nothing in 1252
    {CP_ANSI_1252, L"\u00C6", 1},   // AE is 0xC6 in 1252
    {CP_ANSI_1251, L"\u20AC", 0},   // the euro sign is 0x88 in 1251
    {CP_ANSI_1252, L"\u20AC", 1},   // and 0x80 in 1252
    {CP_UNDEFINED, L"\u0416", 0},   // no page: the character's own number
  };
  for (const Case& c : cases)
  {
    OdGiTextStyle style;
    style.setFileName(OdString(path.c_str()));
    style.setCodePage(c.page);
    style.loadStyleRec();
    ASSERT_FALSE(style.isFontSubstituted()) << style.substitutionReason().c_str();
    const LineRecorder rec = stroke(OdString(c.text), style, 2.0);
    EXPECT_EQ(rec.lines.size(), c.strokes) << int(c.page) << " " << OdString(c.text).toUtf8();
  }
  std::remove(path.c_str());
}

TEST(GiText, BackwardUpsideDownAndObliqueTextMirrorAndSlant)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  const OdGeExtents3d plain = stroke(OdString("E"), style, 10).extents();
  style.setBackward(true);
  const OdGeExtents3d back = stroke(OdString("E"), style, 10).extents();
  EXPECT_NEAR(back.maxPoint().x, -plain.minPoint().x, 1e-9);
  EXPECT_NEAR(back.minPoint().x, -plain.maxPoint().x, 1e-9);
  style.setBackward(false);
  style.setUpsideDown(true);
  const OdGeExtents3d down = stroke(OdString("E"), style, 10).extents();
  EXPECT_NEAR(down.minPoint().y, -10.0, 0.05);
  // Oblique text through the vectorizer: the top of the letter leans right.
  // The clip takes a corner below the letter's right, where there is no
  // ink, off its box: the vectorizer strokes the text.
  const OdGiClipRegion notched = OdGiClipRegion::polygons(
    {{OdGePoint2d(-100, -100), OdGePoint2d(4, -100), OdGePoint2d(4, 0.5), OdGePoint2d(100, 0.5),
      OdGePoint2d(100, 100), OdGePoint2d(-100, 100)}});
  Rig rig;
  rig.vect.setViewClipRegion(notched);
  OdGiTextStyle slanted;
  slanted.setFont(OdString("DejaVu Sans"), false, false);
  slanted.setTextSize(10);
  slanted.setObliquingAngle(0.5);
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"l", -1, false, &slanted);
  });
  rig.vect.draw(d.get());
  EXPECT_TRUE(rig.rec.of("text").empty());
  double topX = -1e9, bottomX = 1e9;
  for (const auto& p : rig.rec.prims)
    for (const auto& q : p.points)
    {
      if (q.y > 9)
        topX = std::max(topX, q.x);
      if (q.y < 1)
        bottomX = std::min(bottomX, q.x);
    }
  EXPECT_GT(topX - bottomX, 10 * std::tan(0.5) * 0.8);
  // The lean keeps the text height: a capital still reaches 10.
  Rig capital;
  capital.vect.setViewClipRegion(notched);
  auto e = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"E", -1, false, &slanted);
  });
  capital.vect.draw(e.get());
  double maxY = -1e9;
  for (const auto& p : capital.rec.prims)
    for (const auto& q : p.points)
      maxY = std::max(maxY, q.y);
  EXPECT_NEAR(maxY, 10.0, 0.05);
}

TEST(GiText, InterCharacterSpacingIsAGapOrAFixedPitchInCharacterWidths)
{
  OdGiTextStyle style;
  style.setFont(OdString("DejaVu Sans"), false, false);
  style.loadStyleRec();
  ASSERT_FALSE(style.isFontSubstituted()) << style.substitutionReason().c_str();
  const double one = stroke(OdString("E"), style, 10).extents().maxPoint().x;
  const double two = stroke(OdString("EE"), style, 10).extents().maxPoint().x;
  // Switched off, a value changes nothing.
  style.setInterCharSpacing(1.0);
  EXPECT_NEAR(two, stroke(OdString("EE"), style, 10).extents().maxPoint().x, 1e-9);
  // A gap of one character width (here the height) after each character.
  style.setUseInterCharSpacing(true);
  EXPECT_NEAR(two + 10, stroke(OdString("EE"), style, 10).extents().maxPoint().x, 1e-6);
  // A fixed pitch of three widths: the second character starts at 30.
  style.setFixedInterCharSpacing(true);
  style.setInterCharSpacing(3.0);
  EXPECT_NEAR(30 + one, stroke(OdString("EE"), style, 10).extents().maxPoint().x, 1e-6);
}

TEST(GiText, ANegativeSizeTurnsTheGlyphsHalfRoundAndANonPositiveWidthFactorIsThePlainWidth)
{
  // Everything a device strokes of "L" drawn at (3, 4) along x.
  auto strokes = [](double size, double xScale) {
    gitest::Context ctx;
    LineRecorder rec;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(&ctx);
    vect.setDestGeometry(&rec);
    rec.setDrawContext(&vect);
    rec.setDeviation(1e-3);
    OdGiTextStyle style;
    style.setFont(OdString("DejaVu Sans"), false, false);
    style.setTextSize(size);
    style.setXScale(xScale);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->geometry().text(OdGePoint3d(3, 4, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"L", -1, false, &style);
    });
    vect.draw(d.get());
    std::vector<OdGePoint3d> pts;
    for (const auto& l : rec.lines)
      pts.insert(pts.end(), l.begin(), l.end());
    for (const auto& a : rec.areas)
      pts.insert(pts.end(), a.begin(), a.end());
    for (const auto& s : rec.areasWithHoles)
      for (const auto& a : s)
        pts.insert(pts.end(), a.begin(), a.end());
    return pts;
  };
  const std::vector<OdGePoint3d> plain = strokes(10, 1.0);
  ASSERT_GT(plain.size(), 3u);
  const std::vector<OdGePoint3d> turned = strokes(-10, 1.0);
  ASSERT_EQ(plain.size(), turned.size());
  for (size_t i = 0; i < plain.size(); ++i)
  {
    // Each point sits opposite its twin across the position.
    EXPECT_NEAR(6.0 - plain[i].x, turned[i].x, 1e-9);
    EXPECT_NEAR(8.0 - plain[i].y, turned[i].y, 1e-9);
  }
  OdGeExtents3d box;
  box.addPoints(turned.data(), unsigned(turned.size()));
  EXPECT_LT(box.maxPoint().x, 3.0 + 0.5);
  EXPECT_NEAR(4.0 - 10.0, box.minPoint().y, 0.05);

  for (const double factor : {0.0, -2.0})
  {
    const std::vector<OdGePoint3d> same = strokes(10, factor);
    ASSERT_EQ(plain.size(), same.size()) << factor;
    for (size_t i = 0; i < plain.size(); ++i)
      EXPECT_TRUE(plain[i].isEqualTo(same[i], OdGeTol(1e-9))) << factor;
  }
  // A size of zero draws nothing.
  EXPECT_TRUE(strokes(0.0, 1.0).empty());
}

TEST(GiText, BigFontsNameTheCodePageOfTheirCodesByFileName)
{
  struct Case
  {
    const wchar_t* name;
    OdCodePageId page;
  };
  const Case cases[] = {
      {L"gbcbig.shx", CP_ANSI_936},
      {L"/fonts/CHINESET.SHX", CP_ANSI_950},  // folder and case do not count
      {L"C:\\fonts\\bigfont", CP_ANSI_932},   // nor a missing extension
      {L"whgtxt", CP_ANSI_949},
      {L"@extfont2.shx", CP_ANSI_932},        // the vertical form
      {L"GBENOR.SHX", CP_ANSI_936},
      {L"gbeitc", CP_ANSI_936},
      {L"gbcbig.ttf", CP_UNDEFINED},          // another file
      {L"txt.shx", CP_UNDEFINED},             // no big font
      {L"", CP_UNDEFINED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.page, odBigFontCodePage(OdString(c.name))) << OdString(c.name).toUtf8();
}
