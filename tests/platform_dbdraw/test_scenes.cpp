// Scenes drawn from drawings: line types, hatches with holes and patterns,
// text with accents, dimensions, a paper-space viewport, and the drawing
// left as it was.
#include <algorithm>
#include <cmath>
#include <functional>

#include "DbDrawTestKit.h"
#include "DbLayoutSource.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTable.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"
#include "OdFontTable.h"
#include "OdShxFont.h"

using namespace dbdrawtest;

TEST(DbDrawScenes, DashedAndComplexLineTypesBreakLinesAndPlaceTheirTexts)
{
  const std::string path = makeFixture("linetypes.dxf", R"(
doc = ezdxf.new('R2018', setup=True)
doc.linetypes.add('GASLINE', pattern='A,.5,-.2,["GAS",STANDARD,S=.1,U=0.0,X=-0.1,Y=-.05],-.25',
                  description='Gas ----GAS----GAS----', length=1)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={'linetype': 'DASHED'})
msp.add_line((0, 5), (10, 5), dxfattribs={'linetype': 'GASLINE'})
msp.add_line((0, 9), (10, 9), dxfattribs={'linetype': 'CONTINUOUS'})
doc.header['$LTSCALE'] = 1.0
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 3u);

  // The entities come in the order the fixture adds them: DASHED, GASLINE, CONTINUOUS.
  Scene dashed(db);
  dashed.draw(ents[0].get());
  const auto pieces = dashed.rec.of("polyline");
  ASSERT_GT(pieces.size(), 5u);
  double drawn = 0.0;
  for (const auto& p : pieces)
  {
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_NEAR(p.points[0].y, 0.0, 1e-12);
    drawn += p.points[0].distanceTo(p.points[1]);
  }
  // As much of the line is drawn as the pattern's dashes make of it (up to
  // one pattern's length at the end).
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  const OdGiLinetype* lt = ctx->lineType(ents[0]->linetypeId().stub());
  ASSERT_NE(lt, nullptr);
  // Dashes have positive lengths and gaps negative ones, so the maximum with zero leaves the gaps
  // out. With 0.5 drawn in a pattern 0.95 long, a line of 10 would show about 10 * 0.5 / 0.95 =
  // 5.26.
  double on = 0.0;
  for (const auto& d : lt->dashes)
    on += std::max(d.length, 0.0);
  EXPECT_NEAR(drawn, 10.0 * on / lt->patternLength(), lt->patternLength());
  // The tolerance above is a whole pattern length, which for a long pattern could let an unbroken
  // line pass; this bound rules that out.
  EXPECT_LT(drawn, 9.9);

  Scene gas(db);
  gas.draw(ents[1].get());
  EXPECT_GT(gas.rec.of("polyline").size(), 5u);
  // The texts come as glyphs beside the line (outlines or filled areas,
  // as the font has them): 0.1 high, moved down by 0.05; the dashes stay
  // on the line.
  int glyphPoints = 0;
  // A point off y = 5 is taken to belong to a glyph. The text's base is at 5 - 0.05 = 4.95 and its
  // top near 5.05, so the limits 4.9 and 5.2 leave some room for the font's shapes.
  for (const auto& p : gas.rec.prims)
    for (const auto& q : p.points)
      if (std::fabs(q.y - 5.0) > 1e-9)
      {
        ++glyphPoints;
        EXPECT_GT(q.y, 4.9);
        EXPECT_LT(q.y, 5.2);
      }
  // Without this the loop would also pass if no text had been drawn at all.
  EXPECT_GT(glyphPoints, 20);

  Scene solid(db);
  solid.draw(ents[2].get());
  EXPECT_EQ(solid.rec.of("polyline").size(), 1u);
}

TEST(DbDrawScenes, HatchesKeepTheirHolesSolidOrPatterned)
{
  const std::string path = makeFixture("hatch.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
solid = msp.add_hatch(color=2)
solid.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
solid.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True, flags=16)
pat = msp.add_hatch(color=3)
pat.set_pattern_fill('ANSI31', scale=0.5)
edge = pat.paths.add_edge_path(flags=1)
edge.add_line((0, 0), (10, 0))
edge.add_line((10, 0), (10, 10))
edge.add_arc((5, 10), 5, 0, 180)
edge.add_line((0, 10), (0, 0))
pat.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True, flags=16)
ignore = msp.add_hatch(color=4)
ignore.dxf.hatch_style = 2
ignore.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
ignore.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True, flags=0)
gradient = msp.add_hatch()
gradient.set_gradient(color1=(200, 10, 20), color2=(0, 0, 255))
gradient.paths.add_polyline_path([(0, 0), (10, 0), (10, 10)], is_closed=True, flags=1)
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  // The tests below index by the order of the fixture: 0 solid, 1 pattern, 2 "ignore" style, 3
  // gradient.
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 4u);

  // A gradient fills in bands from its first colour to its second.
  Scene grad(db);
  grad.draw(ents[3].get());
  const auto bands = grad.rec.of("shell");
  ASSERT_GT(bands.size(), 10u);
  // The bands are recorded in drawing order, so the first one carries the start colour (200, 10,
  // 20) and the last one the end colour (0, 0, 255).
  const OdCmEntityColor c = bands.front().color, last = bands.back().color;
  EXPECT_TRUE(c.isByColor());
  EXPECT_NEAR(c.red(), 200, 4);
  EXPECT_NEAR(c.green(), 10, 4);
  EXPECT_NEAR(c.blue(), 20, 4);
  EXPECT_NEAR(last.red(), 0, 4);
  EXPECT_NEAR(last.blue(), 255, 4);

  // The "ignore" style fills across the inner loop.
  Scene ignored(db);
  ignored.draw(ents[2].get());
  ASSERT_EQ(ignored.rec.of("shell").size(), 1u);
  const auto faces = ignored.rec.of("shell")[0].faces;
  ASSERT_FALSE(faces.empty());
  // A face list holds a count followed by that many vertex indices. One loop of 4 corners takes 5
  // entries, so any further loop would make the list longer than the first count plus one.
  EXPECT_EQ(size_t(faces[0]) + 1, faces.size());   // one face, no hole

  Scene solid(db);
  solid.draw(ents[0].get());
  const auto shells = solid.rec.of("shell");
  ASSERT_EQ(shells.size(), 1u);
  // A negative count marks a hole, so the walk steps by the absolute count plus one. In {4, 0, 1,
  // 2, 3, -4, 4, 5, 6, 7} it stops at entries 0 and 5 and finds one hole.
  int holes = 0;
  for (size_t i = 0; i < shells[0].faces.size(); i += size_t(std::abs(shells[0].faces[i])) + 1)
    holes += shells[0].faces[i] < 0;
  EXPECT_EQ(holes, 1);

  // The same solid hatch, now drawn into a recorder that keeps areas with their loops: one area is
  // expected, with the outer loop and the hole. The context is declared before the vectorizer that
  // gets its raw pointer, so it is destroyed after it.
  gitest::LineRecorder fill;
  {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdGiBaseVectorizer v;
    v.setDrawContext(ctx.get());
    v.setDestGeometry(&fill);
    v.draw(ents[0].get());
  }
  ASSERT_EQ(fill.areasWithHoles.size(), 1u);
  EXPECT_EQ(fill.areasWithHoles[0].size(), 2u);

  Scene pattern(db);
  pattern.draw(ents[1].get());
  const auto lines = pattern.rec.of("polyline");
  ASSERT_GT(lines.size(), 10u);
  for (const auto& l : lines)
  {
    ASSERT_EQ(l.points.size(), 2u);
    // The midpoint is tested because the ends of a clipped pattern line lie on the boundary or on
    // the hole's edge, where an inside test would depend on rounding.
    const OdGePoint3d m((l.points[0].x + l.points[1].x) / 2, (l.points[0].y + l.points[1].y) / 2, 0);
    // Nothing inside the hole, nothing outside the boundary (the arc cap
    // reaches y 15).
    EXPECT_FALSE(m.x > 4.01 && m.x < 5.99 && m.y > 4.01 && m.y < 5.99) << m.x << "," << m.y;
    EXPECT_TRUE(m.x > -0.01 && m.x < 10.01 && m.y > -0.01 && m.y < 15.01) << m.x << "," << m.y;
    if (m.y > 10.01)
    {
      // Above y = 10 the box test is not enough: (9.5, 14.5) lies within it, yet is 6.36 from the
      // arc's centre and so outside the radius of 5.
      EXPECT_LE(m.distanceTo(OdGePoint3d(5, 10, 0)), 5.01);
    }
  }
}


namespace
{
// Whether a point lies inside a shell's contours (even-odd over all).
bool shellContains(const gitest::Prim& shell, const OdGePoint2d& q)
{
  // Counts the edges crossed by a ray from q towards +x. For a square from 0 to 10 with a hole
  // from 4 to 6, the point (5, 5) crosses x = 6 and x = 10, an even number, so it is outside; (2,
  // 5) crosses 4, 6 and 10 and is inside.
  bool inside = false;
  for (size_t i = 0; i < shell.faces.size();)
  {
    // The sign that marks a hole can be dropped here, since the even-odd count leaves holes out by
    // itself.
    const size_t n = size_t(std::abs(shell.faces[i]));
    for (size_t k = 0; k < n && i + 1 + k < shell.faces.size(); ++k)
    {
      const OdGePoint3d& a = shell.points.at(size_t(shell.faces[i + 1 + k]));
      // The remainder closes the loop: with n = 4 the last corner, k = 3, is joined to the first.
      const OdGePoint3d& b = shell.points.at(size_t(shell.faces[i + 1 + (k + 1) % n]));
      // A horizontal edge has both ends on the same side of q.y and fails the first test, so the
      // division never meets a zero height. A vertex exactly at q.y counts as below, which keeps a
      // ray through it from crossing both edges of a passing contour.
      if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
        inside = !inside;
    }
    // A count of zero still moves on by one entry, so the walk ends on any list.
    i += n + 1;
  }
  return inside;
}

// The colour a painter would see at a point: the last shell over it, as
// 0xRRGGBB; -1 where nothing is drawn.
long colourAt(const std::vector<gitest::Prim>& shells, double x, double y)
{
  // Searched from the back because later shells paint over earlier ones; the first hit is the
  // visible one.
  for (auto it = shells.rbegin(); it != shells.rend(); ++it)
    if (shellContains(*it, OdGePoint2d(x, y)))
      return long(it->color.red()) << 16 | long(it->color.green()) << 8 | long(it->color.blue());
  // No colour can be mistaken for this value, as packed colours run from 0 to 0xFFFFFF.
  return -1;
}
} // namespace

TEST(DbDrawScenes, GradientBandsOverlapOnlyWhereNothingShowsThrough)
{
  const std::string path = makeFixture("gradientalpha.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for t in (None, 0x02000080):
    h = msp.add_hatch()
    if t is not None:
        h.dxf.transparency = t
    h.set_gradient(color1=(0, 0, 0), color2=(255, 255, 255))
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  // The first hatch is opaque and the second has a transparency. Where two see-through bands
  // overlapped, both would blend into the result and leave a visible stripe, which is why the two
  // hatches are held to different rules.
  for (size_t i = 0; i < 2; ++i)
  {
    Scene scene(db);
    scene.draw(ents[i].get());
    const auto bands = scene.rec.of("shell");
    ASSERT_GT(bands.size(), 8u);
    // Opaque: every band reaches the far side (the next ones paint over
    // it). See-through: each band keeps to its own stretch.
    for (size_t k = 0; k + 1 < bands.size(); ++k)
    {
      // The largest x of a band tells how far it reaches. With 20 see-through bands over a width
      // of 10, band 0 must end at 0.5 and band 4 at 2.5, while the opaque ones all end at 10. The
      // loop leaves out the last band, which ends at 10 under either rule.
      double right = -1e9;
      for (const auto& q : bands[k].points)
        right = std::max(right, q.x);
      if (i == 0)
        EXPECT_NEAR(right, 10.0, 1e-9) << k;
      else
        EXPECT_NEAR(right, 10.0 * double(k + 1) / double(bands.size()), 1e-9) << k;
    }
  }
}

TEST(DbDrawScenes, GradientsOfLongBoundariesTakeFewerBands)
{
  // A circle of 100000 boundary points: each band clips all of them, so
  // the bands are cut down to keep the work bounded.
  const std::string path = makeFixture("longgradient.dxf", R"(
import math
doc = ezdxf.new('R2018')
h = doc.modelspace().add_hatch()
h.set_gradient(color1=(0, 0, 0), color2=(255, 255, 255))
n = 100000
h.paths.add_polyline_path([(math.cos(2 * math.pi * i / n), math.sin(2 * math.pi * i / n)) for i in range(n)],
                          is_closed=True, flags=1)
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  Scene scene(db);
  scene.draw(firstOf(db, "HATCH").get());
  const auto bands = scene.rec.of("shell");
  // However long the boundary is, two bands are the least that can still show a change of colour.
  EXPECT_GE(bands.size(), 2u);
  // The integer division gives 8388608 / 100000 = 83 bands at most, so bands times boundary points
  // stays within 1 << 23.
  EXPECT_LE(bands.size(), size_t((1 << 23) / 100000));
}

TEST(DbDrawScenes, GradientsFollowTheirKindAngleAndHoles)
{
  const std::string path = makeFixture("gradients.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
def square(h, hole=False):
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
    if hole:
        h.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True, flags=16)
for name, rotation, hole in (('LINEAR', 0, True), ('LINEAR', 90, False), ('CYLINDER', 0, False),
                             ('SPHERICAL', 0, False), ('INVSPHERICAL', 0, False), ('HEMISPHERICAL', 0, False)):
    h = msp.add_hatch()
    h.set_gradient(color1=(0, 0, 0), color2=(255, 255, 255), rotation=rotation, name=name)
    square(h, hole)
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 6u);
  // Grey levels (0 black = first colour, 255 white) expected at points;
  // -1: not filled.
  struct Probe
  {
    double x, y;
    int grey;
  };
  // Row i belongs to hatch i, in the order of the fixture's loop, so the two lists have to be
  // changed together. The values follow from the position: 2.5 of 10 across gives 255 * 0.25,
  // about 64, and halfway up gives about 128 whatever x is.
  const std::vector<std::vector<Probe>> expect = {
    {{0.2, 5, 0}, {9.8, 5, 255}, {5, 5, -1}, {2.5, 8, 64}},         // linear across, hole left out
    {{5, 0.2, 0}, {5, 9.8, 255}, {2, 5, 128}},                      // linear upwards
    {{0.2, 5, 0}, {9.8, 5, 0}, {5, 5, 255}},                        // cylinder: light in the middle
    {{5, 5, 255}, {0.2, 0.2, 0}, {9.8, 9.8, 0}},                    // spherical: light centre
    {{5, 5, 0}, {0.2, 0.2, 255}},                                   // inverted
    {{5, 0.2, 255}, {0.2, 9.8, 0}},                                 // hemispherical: light at the bottom
  };
  for (size_t i = 0; i < ents.size(); ++i)
  {
    Scene scene(db);
    scene.draw(ents[i].get());
    const auto shells = scene.rec.of("shell");
    ASSERT_GT(shells.size(), 8u) << "hatch " << i;
    // The bands must be clipped to the square for the round kinds as well, whose bands would
    // otherwise reach past its sides.
    for (const auto& p : shells)
      for (const auto& q : p.points)
        ASSERT_TRUE(q.x > -1e-6 && q.x < 10 + 1e-6 && q.y > -1e-6 && q.y < 10 + 1e-6) << "hatch " << i;
    for (const Probe& pr : expect[i])
    {
      const long c = colourAt(shells, pr.x, pr.y);
      // A negative grey marks a point that must stay bare, such as (5, 5) in the hole of the first
      // hatch.
      if (pr.grey < 0)
      {
        EXPECT_EQ(c, -1) << "hatch " << i << " at " << pr.x << "," << pr.y;
        continue;
      }
      // This has to stop the test before the next check: -1 & 0xFF is 255, so a bare point would
      // pass for white.
      ASSERT_GE(c, 0) << "hatch " << i << " at " << pr.x << "," << pr.y;
      // Both gradient colours are grey, so one channel stands for all three. The tolerance of 24
      // takes up the steps between neighbouring bands.
      EXPECT_NEAR(double(c & 0xFF), pr.grey, 24) << "hatch " << i << " at " << pr.x << "," << pr.y;
    }
  }
}
TEST(DbDrawScenes, TextWithAccentsDrawsInItsFont)
{
  const std::string shx = testdata("shx/ezdxf/iso3098.shx");
  // The SHX font is optional test data; without it the test runs with a TrueType font, and the
  // steps that depend on haveShx are left out.
  const bool haveShx = std::ifstream(shx).good();
  const std::string font = haveShx ? "iso3098.shx" : "DejaVuSans.ttf";
  // The raw string is closed and reopened around the font name, which puts it into the Python
  // source between the quotes.
  const std::string path = makeFixture("accents.dxf", R"(
doc = ezdxf.new('R2018')
doc.styles.add('ACCENTS', font=')" + font + R"(')
msp = doc.modelspace()
msp.add_text('Café Ünïcode ñ', dxfattribs={'height': 2, 'style': 'ACCENTS'}).set_placement((0, 0))
msp.add_mtext('Crème {\\H2x;brûlée}', dxfattribs={'char_height': 1, 'style': 'ACCENTS', 'insert': (0, 10)})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  if (haveShx)
    odgiFontTable().addLoader(odShxFontLoader);
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);

  Scene scene(db);
  // The style names the font by its bare file name, so the context needs the folder to look in.
  // The second context further down starts without it and has to be given the folder again.
  if (haveShx)
    scene.ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  scene.draw(ents[0].get());
  scene.draw(ents[1].get());
  const auto texts = scene.rec.of("text");
  // One piece for the single-line text and at least two for the multi-line text, whose height
  // changes in the middle of the line.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, OdString(std::string("Café Ünïcode ñ")));
  // The multi-line text may arrive in several pieces, so they are joined and its two words are
  // looked up separately.
  std::string all;
  for (const auto& t : texts)
    all += t.text.toUtf8();
  EXPECT_NE(all.find("Crème"), std::string::npos) << all;
  EXPECT_NE(all.find("brûlée"), std::string::npos) << all;
  // The style's font was found, nothing substituted.
  for (const auto& w : scene.ctx->warnings())
    ADD_FAILURE() << w.toUtf8();

  // Through a simplifier the glyphs become outlines about two units high.
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  if (haveShx)
    ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  gitest::LineRecorder glyphs;
  OdGiBaseVectorizer v;
  v.setDrawContext(ctx.get());
  v.setDestGeometry(&glyphs);
  v.draw(ents[0].get());
  ASSERT_GT(glyphs.pointCount(), 20u);
  const OdGeExtents3d e = glyphs.extents();
  // The height is 2, and capitals and accents decide the real top, so the limits are wide. They
  // still catch glyphs drawn at half or at double and more of the size. The 14 characters must
  // also run past x = 10.
  EXPECT_GT(e.maxPoint().y, 1.2);
  EXPECT_LT(e.maxPoint().y, 4.0);
  EXPECT_GT(e.maxPoint().x, 10.0);
}

TEST(DbDrawScenes, DimensionsDrawThroughTheirBlocks)
{
  const std::string path = makeFixture("dimension.dxf", R"(
doc = ezdxf.new('R2018', setup=True)
msp = doc.modelspace()
dim = msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0), dimstyle='EZDXF')
dim.render()
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  // The dimension's render() call in the fixture creates the block with its lines and text;
  // drawing the entity is expected to show that block's contents.
  OdDbEntityPtr dim = firstOf(db, "DIMENSION");
  ASSERT_FALSE(dim.isNull());
  Scene scene(db);
  scene.draw(dim.get());
  EXPECT_GE(scene.rec.of("polyline").size(), 3u);   // two extension lines and the dimension line
  // The measured points are 3 apart, so a digit 3 has to appear in one of the texts, however the
  // style formats the number.
  bool measured = false;
  for (const auto& t : scene.rec.of("text"))
    measured = measured || t.text.toUtf8().find('3') != std::string::npos;
  EXPECT_TRUE(measured);
}

namespace
{
// Shared by the layout tests below. The sheet's viewport is 40 units square around (50, 50) and
// shows 10 model units, a scale of 4. Layer HIDDEN is an ordinary visible layer here; a test that
// wants it frozen in the viewport has to do that itself.
const char* kPaper = R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_circle((4, 0), 3, dxfattribs={'color': 1})
doc.layers.add('HIDDEN')
msp.add_line((-1, -1), (1, 1), dxfattribs={'layer': 'HIDDEN'})
sheet = doc.layouts.new('Sheet')
sheet.add_viewport(center=(50, 50), size=(40, 40), view_center_point=(0, 0), view_height=10)
sheet.add_line((0, 0), (100, 0))
doc.saveas(path)
)";
}

TEST(DbDrawScenes, PaperViewportShowsAClippedViewOfTheModel)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("paper.dxf", kPaper));
  ASSERT_FALSE(db.isNull());
  // The viewport freezes layer HIDDEN (ezdxf does not write that list).
  {
    OdDbLayoutPtr layout = OdDbLayout::cast(db->findLayoutNamed(OdString("Sheet")).openObject().get());
    ASSERT_FALSE(layout.isNull());
    const OdDbObjectIdArray vports = layout->getViewportArray();
    ASSERT_FALSE(vports.isEmpty());
    OdDbObjectPtr vp = vports[vports.length() - 1].openObject(OdDb::kForWrite);
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
    // The frozen layer is stored as a handle in group 341 of the viewport's own data. It has to be
    // there before the views are set up, since they are built from the viewport.
    vp->dxfGroupsForWrite().setHandle(341, OdUInt64(layers->getAt(OdString("HIDDEN")).handle()), "AcDbViewport");
  }
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  const OdDbObjectId sheet = db->findLayoutNamed(OdString("Sheet"));
  ASSERT_FALSE(sheet.isNull());
  ctx->setActiveLayout(sheet);
  ASSERT_FALSE(ctx->isModelLayout());

  // OdRxObjectImpl supplies the reference counting for the device class, and kOdRxAttach takes
  // over the reference that comes with the new object instead of adding another.
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
  gitest::Recorder rec;
  device->setDestGeometry(&rec);
  // The lower left corner has the larger y, so device y runs downwards. The checks below compare
  // distances and x, which this flip leaves alone.
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 1000), OdGsDCPoint(1000, 0)));
  OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), ctx.get());
  // One view for the sheet itself and one for its viewport.
  ASSERT_EQ(helper->numViews(), 2);
  helper->update();

  // Model (0,0) sits at paper (50,50), four paper units to one model unit:
  // the circle about paper (66,50), radius 12, is cut at the viewport's
  // right edge, paper x 70.
  const OdGeMatrix3d paper = helper->viewAt(0)->worldToDeviceMatrix();
  const OdGePoint3d centre = paper * OdGePoint3d(66, 50, 0);
  // (78, 50) lies on the circle, 12 paper units from the centre, so its distance on the device is
  // the radius there.
  const double radius = (paper * OdGePoint3d(78, 50, 0)).distanceTo(centre);
  const double rightEdge = (paper * OdGePoint3d(70, 50, 0)).x;
  int arcPoints = 0, onEdge = 0;
  for (const auto& p : rec.prims)
  {
    // A circle primitive stands for the full curve, so it cannot have been cut at the edge; a
    // clipped circle has to arrive as points.
    if (p.kind == "circle")
      ADD_FAILURE() << "the circle passed the viewport's edge uncut";
    // Picks out the pieces of the circle: more than two points, all within one per cent of the
    // radius plus one device unit of the curve. Straight lines such as the one on the sheet are
    // passed over.
    bool onCircle = p.points.size() > 2;
    for (const auto& q : p.points)
      onCircle = onCircle && std::fabs(q.distanceTo(centre) - radius) < radius * 0.01 + 1.0;
    if (!onCircle)
      continue;
    for (const auto& q : p.points)
    {
      EXPECT_LE(q.x, rightEdge + 0.5);
      ++arcPoints;
      onEdge += std::fabs(q.x - rightEdge) < 0.5;
    }
  }
  EXPECT_GT(arcPoints, 10);
  // The circle meets the line x = 70 twice, at y = 50 plus and minus 11.3, so at least two points
  // must lie on the edge.
  EXPECT_GE(onEdge, 2);
  // The line on the layer the viewport freezes is not in its view: nothing
  // passes through the model origin's place on paper.
  const OdGePoint3d origin = paper * OdGePoint3d(50, 50, 0);
  for (const auto& p : rec.prims)
    for (size_t i = 1; i < p.points.size(); ++i)
    {
      const OdGePoint3d a = p.points[i - 1], b = p.points[i];
      const OdGeVector3d ab = b - a;
      // Distance to a segment, not to its endless line: for a segment from (0, 0) to (10, 0) and
      // the point (12, 3), t is 1.2, held to 1, and the distance is measured from (10, 0). A
      // segment without length takes t = 0, which avoids dividing by zero.
      const double t = ab.isZeroLength() ? 0.0 : std::clamp((origin - a).dotProduct(ab) / ab.lengthSqrd(), 0.0, 1.0);
      EXPECT_GT((a + ab * t).distanceTo(origin), 1.0) << p.kind;
    }
}

TEST(DbDrawScenes, ModelLayoutGivesOneViewOfTheActiveViewport)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("paper.dxf", kPaper));
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  ctx->setActiveLayout(db->findLayoutNamed(OdString("Model")));
  EXPECT_TRUE(ctx->isModelLayout());
  ASSERT_EQ(ctx->numViewports(), 1u);
  const OdGsViewportInfo vp = ctx->viewportAt(0);
  ASSERT_EQ(vp.drawables.size(), 1u);
  // The view draws the model space block as a whole, not its entities one by one.
  EXPECT_EQ(vp.drawables[0]->id(), db->getModelSpaceId().stub());
  EXPECT_GT(vp.fieldWidth, 0.0);
  EXPECT_GT(vp.fieldHeight, 0.0);
}

TEST(DbDrawScenes, DrawingLeavesTheDatabaseAsItWas)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("paper.dxf", kPaper));
  ASSERT_FALSE(db.isNull());
  // The full DXF text is compared, so a change to any value that is written out fails the test.
  const std::string before = odDbWriteDxf(db, false, OdDb::kDHL_CURRENT);
  {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    // Both layouts are drawn, as the sheet also goes through its viewport. Context, device and
    // helper are gone by the end of the block, so the second DXF text also shows anything their
    // release might have changed.
    for (const char* layout : {"Model", "Sheet"})
    {
      ctx->setActiveLayout(db->findLayoutNamed(OdString(layout)));
      OdGsDevicePtr device = OdGsBitmapDevice::createObject();
      device->onSize(OdGsDCRect(OdGsDCPoint(0, 300), OdGsDCPoint(400, 0)));
      OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), ctx.get());
      helper->update();
    }
  }
  EXPECT_EQ(odDbWriteDxf(db, false, OdDb::kDHL_CURRENT), before);
}

TEST(DbDrawScenes, HugeAndBrokenNumbersStayBounded)
{
  // Sizes near the ends of the double range, extreme bulges, and a pattern scaled by 1e-9 over a
  // triangle a million units wide, which drawn line by line would never finish.
  const std::string path = makeFixture("numbers.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_circle((0, 0), 1e300)
msp.add_arc((0, 0), 1e-300, 0, 359)
msp.add_ellipse((0, 0), major_axis=(1e200, 0), ratio=1e-200)
msp.add_lwpolyline([(0, 0, 0, 0, 1e300), (1, 0, 0, 0, -1e300), (1e-300, 1e300)], format='xyseb')
h = msp.add_hatch()
h.paths.add_polyline_path([(0, 0, 1e30), (1e-9, 0, 1e30), (1e-9, 1e-9, 0)], is_closed=True)
h2 = msp.add_hatch()
h2.set_pattern_fill('ANSI31', scale=1e-9)
h2.paths.add_polyline_path([(0, 0), (1e6, 0), (1e6, 1e6)], is_closed=True)
msp.add_text('x' * 2000, dxfattribs={'height': 1e300})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  for (const auto& e : modelEntities(db))
  {
    gitest::LineRecorder out;
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdGiBaseVectorizer v;
    v.setDrawContext(ctx.get());
    v.setDestGeometry(&out);
    v.draw(e.get());
    // The shapes themselves are not checked: drawing has to return, and one entity may give fewer
    // than five million points. The recorder is new for each entity, so the limit is not shared.
    EXPECT_LT(out.pointCount(), 5000000u) << e->dxfName().toUtf8();
  }
}

TEST(DbDrawScenes, ViewportsAnswerTheAbstractViewInterface)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("paper.dxf", kPaper));
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();   // registers the interface
  OdDbLayoutPtr layout = OdDbLayout::cast(db->findLayoutNamed(OdString("Sheet")).openObject().get());
  ASSERT_FALSE(layout.isNull());
  const OdDbObjectIdArray vports = layout->getViewportArray();
  ASSERT_FALSE(vports.isEmpty());
  OdDbObjectPtr vp = vports[vports.length() - 1].openObject(OdDb::kForWrite);
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
  ASSERT_FALSE(pe.isNull());
  // A layout is no viewport, so it must get null rather than an interface that would misread it.
  EXPECT_EQ(odDbViewportAbstractViewPE(layout.get()), nullptr);
  EXPECT_TRUE(pe->target(vp.get()).isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_NEAR(pe->fieldHeight(vp.get()), 10.0, 1e-9);
  // The width is not in the fixture's view settings; it follows from the height of 10 and the
  // viewport's 40 by 40 shape.
  EXPECT_NEAR(pe->fieldWidth(vp.get()), 10.0, 1e-9);

  // It shows the model: the circle about (4,0) r 3 and the line from
  // (-1,-1), in eye coordinates about the target.
  OdGeExtents3d eye;
  ASSERT_TRUE(pe->viewExtents(vp.get(), eye));
  // The circle spans x from 1 to 7 and the line x from -1 to 1, which together give -1 to 7; y
  // comes from the circle alone. The line counts because this test does not freeze layer HIDDEN.
  EXPECT_NEAR(eye.minPoint().x, -1.0, 1e-6);
  EXPECT_NEAR(eye.maxPoint().x, 7.0, 1e-6);
  EXPECT_NEAR(eye.minPoint().y, -3.0, 1e-6);
  EXPECT_NEAR(eye.maxPoint().y, 3.0, 1e-6);

  // Zooming to them moves the view and keeps the viewport's square shape,
  // whether the zoom measures them itself or is given them; a view already
  // fitted then stays where it is.
  const std::function<bool()> zooms[] = {
      [&] { return pe->zoomExtents(vp.get(), 1.0); },
      [&] { return pe->zoomToEyeExtents(vp.get(), eye, 1.0); },
  };
  for (const std::function<bool()>& zoom : zooms)
  {
    // Puts the view back to its start, so that the second kind of zoom has something to do and is
    // not measured on a view the first one fitted.
    pe->setView(vp.get(), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 10.0, 10.0, false);
    ASSERT_TRUE(zoom());
    for (int again = 0; again < 2; ++again)
    {
      // The extents are 8 wide and 6 high with their middle at (3, 0). The square viewport needs
      // the larger side both ways, hence 8 by 8. The second pass checks the same numbers after
      // zooming a view that already fits.
      EXPECT_TRUE(pe->target(vp.get()).isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-6)));
      EXPECT_NEAR(pe->fieldHeight(vp.get()), 8.0, 1e-6);
      EXPECT_NEAR(pe->fieldWidth(vp.get()), 8.0, 1e-6);
      ASSERT_TRUE(pe->zoomExtents(vp.get(), 1.0));
    }
  }
}

TEST(DbDrawScenes, BitmapsShowGradientsAndImagePixels)
{
  // A black-to-white gradient over the left half, a 2 x 1 image (red,
  // blue) over the right half; the bitmap device renders both.
  const std::string path = makeFixture("bitmapscene.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
h = msp.add_hatch()
h.set_gradient(color1=(0, 0, 0), color2=(255, 255, 255))
h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
pic = doc.add_image_def(filename='pixels.bmp', size_in_pixel=(2, 1))
msp.add_image(pic, insert=(10, 0), size_in_units=(10, 10))
doc.saveas(path)
)");
  {
    // 2 x 1, 24 bits: the row padded to 8 bytes; blue, green, red.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                 0,   0,   1,  0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0,  0, 0, 0, 255, 255, 0, 0, 0, 0};
    // The image definition names a bare file, so the pixels go into the drawing's own folder. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(path.substr(0, path.rfind('/')) + "/pixels.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
  }
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  OdGsDevicePtr device = OdGsBitmapDevice::createObject();
  device->setUserGiContext(ctx.get());
  // The background's low byte is 0, the same as black. A gradient that was not drawn would
  // therefore pass the check at the left edge, and it is the lighter columns that show the fill is
  // there.
  device->setBackgroundColor(ODRGB(0, 128, 0));
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 99), OdGsDCPoint(199, 0)));
  OdGsViewPtr view = device->createView();
  // Looks straight down on x from 0 to 20 and y from 0 to 10. On the bitmap, about 200 by 100
  // pixels, one unit takes about 10 pixels.
  view->setView(OdGePoint3d(10, 5, 1), OdGePoint3d(10, 5, 0), OdGeVector3d::kYAxis, 20, 10);
  for (const auto& e : modelEntities(db))
    view->add(e.get(), nullptr);
  device->addView(view);
  device->update();
  OdGsRasterImagePtr out = static_cast<OdGsBitmapDevice*>(device.get())->rasterImage();
  ASSERT_FALSE(out.isNull());
  // Row 50 is halfway up. Column 50 is x = 5, the middle of the gradient, so a grey near 128 is
  // expected there.
  auto grey = [&](OdUInt32 x) { return int(out->pixelAt(x, 50) & 0xFF); };
  // The gradient darkest at the left, lightest at its right edge.
  EXPECT_LT(grey(4), 30);
  EXPECT_NEAR(grey(50), 128, 30);
  EXPECT_GT(grey(95), 225);
  EXPECT_LT(grey(30), grey(70));
  // The image's two pixels.
  EXPECT_EQ(out->pixelAt(125, 50), 0xFF0000u);
  EXPECT_EQ(out->pixelAt(175, 50), 0x0000FFu);
}
