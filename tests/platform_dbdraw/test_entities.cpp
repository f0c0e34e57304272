// Every entity kind draws the primitives it stands for.
#include <cmath>

#include "DbDrawExtents.h"
#include "DbDrawTestKit.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "OdFontTable.h"
#include "OdGiRasterImageFile.h"
#include "OdShxFont.h"

using namespace dbdrawtest;

namespace
{
// Python source that makeFixture runs, with ezdxf and path already defined for it. Three tests
// share it and depend on its make-up: two LWPOLYLINEs, one bulged and one with a constant width of
// 2, and four entities named POLYLINE. Adding or removing one of these changes the counts they
// expect.
const char* kEntities = R"(
doc = ezdxf.new('R2018', setup=True)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
msp.add_circle((5, 5), 2)
msp.add_arc((0, 0), 3, 0, 90)
msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5)
msp.add_point((1, 2))
msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0), (10, 10)], format='xyseb')
msp.add_lwpolyline([(0, 20), (10, 20)], dxfattribs={'const_width': 2})
msp.add_polyline2d([(0, 30), (5, 35), (10, 30)])
msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 3)])
mesh = msp.add_polymesh((3, 3))
for m in range(3):
    for n in range(3):
        mesh.set_mesh_vertex((m, n), (m, n, m * n))
pf = msp.add_polyface()
pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
msp.add_spline([(0, 0), (2, 3), (4, -1), (6, 2)])
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
msp.add_xline((0, 0), (1, 1))
msp.add_ray((0, 0), (1, 0))
msp.add_text('Hello', dxfattribs={'height': 2.5}).set_placement((1, 1))
msp.add_mtext('One\\PTwo', dxfattribs={'char_height': 1, 'insert': (0, 50)})
msp.add_leader([(0, 0), (5, 5), (8, 5)])
msp.add_mline([(0, 0), (10, 0), (10, 10)])
doc.saveas(path)
)";
} // namespace

// Draws one entity at a time and looks its DXF name up in a table of accepted primitive kinds. The
// check runs both ways: an entity must draw an accepted kind, and a table row must have met at
// least one entity.
TEST(DbDraw, EveryEntityKindDrawsItsPrimitives)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("entities.dxf", kEntities));
  ASSERT_FALSE(db.isNull());
  struct Case
  {
    const char* dxfName;
    std::vector<std::string> anyOf;   // at least one primitive of one of these kinds
  };
  // Some rows allow several kinds because one DXF name covers several forms. A bulged LWPOLYLINE
  // gives a pline and a wide one a polygon, while POLYLINE stands for 2D, 3D, mesh and polyface.
  // The fixture's multiline has no row, so it is drawn without its primitives being checked.
  const Case cases[] = {
      {"LINE", {"polyline"}},        {"CIRCLE", {"circle"}},     {"ARC", {"arc"}},
      {"ELLIPSE", {"ellipse"}},      {"POINT", {"polyline"}},    {"LWPOLYLINE", {"pline", "polygon"}},
      {"POLYLINE", {"polyline", "mesh", "shell"}},               {"SPLINE", {"nurbs"}},
      {"SOLID", {"polygon"}},        {"TRACE", {"polygon"}},     {"3DFACE", {"polyline"}},
      {"XLINE", {"xline"}},          {"RAY", {"ray"}},           {"TEXT", {"text"}},
      {"MTEXT", {"text"}},           {"LEADER", {"polyline"}},
  };
  std::map<std::string, int> seen;
  for (const auto& e : modelEntities(db))
  {
    const std::string name = e->dxfName().toUtf8();
    // A fresh scene for each entity keeps the recorded primitives apart; with a shared one, an
    // entity that draws nothing could pass on what an earlier one drew.
    Scene scene(db);
    scene.draw(e.get());
    for (const Case& c : cases)
      if (name == c.dxfName)
      {
        bool found = false;
        for (const auto& k : scene.kinds())
          for (const auto& want : c.anyOf)
            found = found || k == want;
        EXPECT_TRUE(found) << name << " drew " << scene.rec.prims.size() << " primitives of other kinds";
        // Counted even when the kind check above failed, so a wrong primitive is not reported a
        // second time as an entity missing from the fixture.
        ++seen[name];
      }
  }
  // Looking up a name that never came up inserts it with 0, so a row without an entity fails here
  // by name instead of passing unnoticed.
  for (const Case& c : cases)
    EXPECT_GT(seen[c.dxfName], 0) << c.dxfName << " missing from the fixture";
  EXPECT_EQ(seen["POLYLINE"], 4);   // 2D, 3D, mesh and polyface
}

TEST(DbDraw, PolylinesKeepBulgesAndWidths)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("entities.dxf", kEntities));
  ASSERT_FALSE(db.isNull());
  int lw = 0;
  for (const auto& e : modelEntities(db))
  {
    // Besides picking the entities, this filter is what makes the static_cast to OdDbPolyline
    // below valid.
    if (e->dxfName() != OdString("LWPOLYLINE"))
      continue;
    Scene scene(db);
    scene.draw(e.get());
    const auto* pl = static_cast<const OdDbPolyline*>(e.get());
    // The first polyline gives start and end widths of 0 and a bulge of 1, a half circle, so it
    // takes the else branch. The second has const_width 2 and takes this one.
    if (pl->hasWidth())
    {
      // Width 2 along (0,20)-(10,20): a filled band from y 19 to 21.
      const auto polys = scene.rec.of("polygon");
      // Has to stop the test on failure, because polys[0] is read next.
      ASSERT_EQ(polys.size(), 1u);
      double minY = 1e9, maxY = -1e9;
      for (const auto& p : polys[0].points)
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      EXPECT_NEAR(minY, 19.0, 1e-9);
      EXPECT_NEAR(maxY, 21.0, 1e-9);
    }
    else
      EXPECT_EQ(scene.rec.of("pline").size(), 1u);   // the bulge stays an arc for the device
    ++lw;
  }
  // Guards the loop itself: had no LWPOLYLINE been read, the checks above would not have run and
  // the test would pass empty.
  EXPECT_EQ(lw, 2);
}

// Takes the entities whose getGeomExtents fails and asks odDbEntityExtents for their box through a
// drawing context. The end of the test covers the other path, where the entity's own answer is
// used.
TEST(DbDraw, ExtentsComeFromDrawingWhereTheEntityHasNone)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("entities.dxf", kEntities));
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  // A multiline's extents are only known by drawing it.
  int checked = 0;
  for (const auto& e : modelEntities(db))
  {
    OdGeExtents3d own;
    if (e->getGeomExtents(own) == eOk)
      continue;
    OdGeExtents3d drawn;
    const OdResult r = odDbEntityExtents(e.get(), drawn, ctx.get());
    const std::string name = e->dxfName().toUtf8();
    // The call above is still made for these two, so it has to return, but neither its result code
    // nor its box is checked.
    if (name == "XLINE" || name == "RAY")
      continue;   // unbounded: whatever the calculator makes of them
    ASSERT_EQ(r, eOk) << name;
    EXPECT_TRUE(drawn.isValidExtents()) << name;
    ++checked;
  }
  // Without this the loop could skip each entity and prove nothing, for instance if getGeomExtents
  // began to succeed for the multiline.
  EXPECT_GT(checked, 0);
  // A line's own extents win.
  OdDbEntityPtr line = firstOf(db, "LINE");
  OdGeExtents3d ext;
  ASSERT_EQ(odDbEntityExtents(line.get(), ext, ctx.get()), eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
}

// Each text is drawn alone and its single primitive kept in script order, so t[0] to t[5] are the
// six alignments as listed, t[6] the aligned text and t[7] the rotated one. Reordering the script
// means renumbering the checks.
TEST(DbDraw, SingleLineTextsSitWhereTheirAlignmentSays)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("align.dxf", R"(
from ezdxf.enums import TextEntityAlignment as A
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for align in (A.LEFT, A.CENTER, A.RIGHT, A.MIDDLE_CENTER, A.TOP_LEFT, A.MIDDLE_LEFT):
    msp.add_text('ABCD', dxfattribs={'height': 1}).set_placement((10, 0), align=align)
msp.add_text('ABCD', dxfattribs={'height': 1}).set_placement((0, 0), (0, 8), align=A.ALIGNED)
msp.add_text('ABCD', dxfattribs={'height': 1, 'rotation': 90}).set_placement((0, 0))
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  std::vector<gitest::Prim> t;
  for (const auto& e : modelEntities(db))
  {
    Scene scene(db);
    scene.draw(e.get());
    ASSERT_EQ(scene.rec.of("text").size(), 1u);
    t.push_back(scene.rec.of("text")[0]);
  }
  ASSERT_EQ(t.size(), 8u);
  const OdGePoint3d a(10, 0, 0);
  // Left: at the point; centre and right: half and all of the width to
  // the left of it.
  EXPECT_TRUE(t[0].points[0].isEqualTo(a, OdGeTol(1e-9)));
  // The width of ABCD depends on the font, so only proportions are compared. If the text were 3
  // wide, centring would start it at x 8.5 and right alignment at x 7, giving half 1.5 and whole
  // 3.
  const double half = a.x - t[1].points[0].x, whole = a.x - t[2].points[0].x;
  EXPECT_GT(half, 0.5);
  EXPECT_NEAR(whole, 2 * half, 1e-9);
  EXPECT_NEAR(t[1].points[0].y, 0.0, 1e-9);
  // Middle centre: also half the height down; top: the whole height.
  EXPECT_NEAR(t[3].points[0].x, t[1].points[0].x, 1e-9);
  // The text height is 1 and the alignment point lies at y 0, so middle puts the baseline at -0.5
  // and top puts it at -1.
  EXPECT_NEAR(t[3].points[0].y, -0.5, 1e-9);
  EXPECT_NEAR(t[4].points[0].y, -1.0, 1e-9);
  EXPECT_NEAR(t[4].points[0].x, 10.0, 1e-9);
  EXPECT_NEAR(t[5].points[0].y, -0.5, 1e-9);
  // Aligned between (0,0) and (0,8): runs up the y axis, scaled to fit.
  const OdGeVector3d u = t[6].points[1] - t[6].points[0];
  EXPECT_NEAR(u.x, 0.0, 1e-9);
  EXPECT_GT(u.y, 0.0);
  // Rotated a quarter turn: the baseline runs up.
  const OdGeVector3d r = t[7].points[1] - t[7].points[0];
  EXPECT_NEAR(r.x, 0.0, 1e-9);
  EXPECT_NEAR(r.y, 1.0, 1e-9);
}

TEST(DbDraw, ShapesComeFromTheDrawingsShapeFiles)
{
  const std::string shx = testdata("shx/ezdxf/ltypeshp.shx");
  // The shape file belongs to the test data, which may not be installed; the test is then skipped
  // rather than failed.
  if (!std::ifstream(shx).good())
    GTEST_SKIP() << "no test data at " << shx;
  OdDbDatabasePtr db = readDrawing(makeFixture("shape.dxf", R"(
doc = ezdxf.new('R2018')
s = doc.styles.add('', font='ltypeshp.shx')
s.dxf.flags = 1
doc.modelspace().add_shape('box', (3, 4), size=2)
doc.modelspace().add_shape('NO_SUCH_SHAPE', (0, 0), size=2)
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  // The loader has to be in the font table before the first draw, since that is when the style's
  // .shx file is needed.
  odgiFontTable().addLoader(odShxFontLoader);
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  Scene found(db);
  // The style names the bare file ltypeshp.shx, so the context has to be told which folder to look
  // in. Each scene has its own context and needs this again.
  found.ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  found.draw(ents[0].get());
  const auto shapes = found.rec.of("shape");
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(shapes[0].points[0].isEqualTo(OdGePoint3d(3, 4, 0)));

  // A second scene keeps the two results apart: an unknown shape name must leave no primitive at
  // all, and the warning read below must come from this draw.
  Scene missing(db);
  missing.ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  missing.draw(ents[1].get());
  EXPECT_TRUE(missing.rec.prims.empty());
  // Stops the test when there is no warning, because back() on an empty list is undefined.
  ASSERT_FALSE(missing.ctx->warnings().empty());
  EXPECT_NE(missing.ctx->warnings().back().toUtf8().find("NO_SUCH_SHAPE"), std::string::npos);
}

// Draws the same two-line text at attachment points 1, 2, 3 and 7, which are top left, top centre,
// top right and bottom left, and compares where the first line starts in each.
TEST(DbDraw, MultiLineTextsSitOnTheirAttachmentPoint)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("mtext.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for attachment in (1, 2, 3, 7):
    msp.add_mtext('ABCD\\PEF', dxfattribs={'char_height': 1, 'insert': (10, 10), 'attachment_point': attachment})
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  std::vector<gitest::Prim> first;
  for (const auto& e : modelEntities(db))
  {
    Scene scene(db);
    scene.draw(e.get());
    const auto texts = scene.rec.of("text");
    ASSERT_EQ(texts.size(), 2u);   // one run a line
    EXPECT_LT(texts[1].points[0].y, texts[0].points[0].y);
    // Only the upper line is kept, so first[i] belongs to the i-th attachment point in the
    // script's tuple (1, 2, 3, 7).
    first.push_back(texts[0]);
  }
  ASSERT_EQ(first.size(), 4u);
  // Top left starts at the point; top centre and top right are moved left
  // by half and all of the text's width.
  EXPECT_NEAR(first[0].points[0].x, 10.0, 1e-9);
  const double half = 10.0 - first[1].points[0].x, whole = 10.0 - first[2].points[0].x;
  EXPECT_GT(half, 0.5);
  EXPECT_NEAR(whole, 2 * half, 1e-9);
  EXPECT_NEAR(first[1].points[0].y, first[0].points[0].y, 1e-9);
  // Bottom left: the two lines stand above the point.
  EXPECT_NEAR(first[3].points[0].x, 10.0, 1e-9);
  EXPECT_GT(first[3].points[0].y - first[0].points[0].y, 1.5);
  EXPECT_GT(first[3].points[0].y, 10.0);
}

TEST(DbDraw, MultiLineTextColumnsStandTheirWidthAndGutterApart)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("mtextcolumns.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_mtext_static_columns(['first\\Pcol', 'second'], width=5, gutter_width=1, height=10,
                             dxfattribs={'char_height': 1, 'insert': (0, 0)})
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  OdDbEntityPtr mt = firstOf(db, "MTEXT");
  ASSERT_FALSE(mt.isNull());
  // The column width (5, group 44 of the column settings) is not the spacing.
  EXPECT_DOUBLE_EQ(OdDbMText::cast(mt.get())->lineSpacingFactor(), 1.0);
  Scene scene(db);
  scene.draw(mt.get());
  const auto texts = scene.rec.of("text");
  // Two lines from the first column, then one from the second: texts[0] is first, texts[1] is col
  // and texts[2] is second. The checks below rely on that order.
  ASSERT_EQ(texts.size(), 3u);
  // The second column starts at the column width and gutter, on the first
  // line; the column settings' numbers do not stretch the lines apart.
  EXPECT_NEAR(texts[2].points[0].x - texts[0].points[0].x, 6.0, 1e-9);
  EXPECT_NEAR(texts[2].points[0].y, texts[0].points[0].y, 1e-9);
  // At a character height of 1 and a spacing factor of 1, baselines lie 5/3 apart. With 5 taken as
  // the factor the gap would be about 8.33.
  EXPECT_NEAR(texts[0].points[0].y - texts[1].points[0].y, 5.0 / 3.0, 1e-9);
}

// A column type other than static or dynamic, however large, lays the text
// out in one column (a value past the integers was once converted as it was).
TEST(DbDraw, AColumnTypeOfNoKindIsNoColumns)
{
  // The script saves a normal two-column text and then edits the file as plain lines. It finds the
  // Embedded Object marker, moves on to the next line reading 71 and replaces the value below it,
  // the column type, with 2e15, which does not fit a 32-bit integer.
  OdDbDatabasePtr db = readDrawing(makeFixture("mtextnocolumns.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_mtext_static_columns(['first\\Pcol', 'second'], width=5, gutter_width=1, height=10,
                             dxfattribs={'char_height': 1, 'insert': (0, 0)})
doc.saveas(path)
lines = open(path).read().split('\n')
at = lines.index('Embedded Object')
while lines[at].strip() != '71':
    at += 1
lines[at + 1] = '2e15'
open(path, 'w').write('\n'.join(lines))
)"));
  ASSERT_FALSE(db.isNull());
  OdDbEntityPtr mt = firstOf(db, "MTEXT");
  ASSERT_FALSE(mt.isNull());
  Scene scene(db);
  scene.draw(mt.get());
  const auto texts = scene.rec.of("text");
  // A lower bound is enough, since this test is about where the runs start and not about how the
  // single column breaks its text.
  ASSERT_GE(texts.size(), 2u);
  // Static columns would start the second one at the width and gutter (6).
  for (const auto& t : texts)
    EXPECT_GT(std::fabs(t.points[0].x - texts[0].points[0].x - 6.0), 1e-6) << "no second column";
}

// The same four lines flow through columns with one shared height and through columns with a
// height each. The test finds where the text breaks by the jump in x from 0 to 6, the width 5 plus
// the gutter 1.
TEST(DbDraw, DynamicColumnsFlowAtTheirHeight)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("mtextflow.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
text = 'one\\Ptwo\\Pthree\\Pfour'
a = {'char_height': 1, 'insert': (0, 0)}
msp.add_mtext_dynamic_auto_height_columns(text, width=5, gutter_width=1, height=4, count=2, dxfattribs=a)
msp.add_mtext_dynamic_manual_height_columns(text, width=5, gutter_width=1, heights=[2, 6], dxfattribs=a)
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  // Lines are 5/3 apart and 1 high: a height of 4 holds two, 2 holds one.
  const int firstColumnLines[2] = {2, 1};
  for (size_t i = 0; i < 2; ++i)
  {
    Scene scene(db);
    scene.draw(ents[i].get());
    const auto texts = scene.rec.of("text");
    ASSERT_EQ(texts.size(), 4u);
    for (int k = 0; k < 4; ++k)
    {
      const bool second = k >= firstColumnLines[i];
      EXPECT_NEAR(texts[size_t(k)].points[0].x, second ? 6.0 : 0.0, 1e-9) << i << " " << k;
    }
    // The second column starts at the top again.
    EXPECT_NEAR(texts[size_t(firstColumnLines[i])].points[0].y, texts[0].points[0].y, 1e-9) << i;
  }
}

// The upper line is made much wider than the lower, so that the lower one shows how lines are
// aligned within the block and not just how the block is placed.
TEST(DbDraw, MultiLineTextLinesFollowTheAttachmentColumn)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("mtextlines.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for attachment in (1, 2, 3):
    msp.add_mtext('WWWWWWWW\\Pii', dxfattribs={'char_height': 1, 'insert': (0, 0), 'attachment_point': attachment})
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 3u);
  double shortLineOffset[3] = {0, 0, 0};
  for (int col = 0; col < 3; ++col)
  {
    Scene scene(db);
    scene.draw(ents[col].get());
    const auto texts = scene.rec.of("text");
    ASSERT_EQ(texts.size(), 2u);
    // If the lines were 8 and 1 wide, this would be 0 for left, 3.5 for centre and 7 for right.
    // The real widths come from the font, so only the ratio is checked below.
    shortLineOffset[col] = texts[1].points[0].x - texts[0].points[0].x;
  }
  // Left: both lines start together; centre: the short line starts half as
  // far in as right does.
  EXPECT_NEAR(shortLineOffset[0], 0.0, 1e-9);
  EXPECT_GT(shortLineOffset[2], 1.0);
  EXPECT_NEAR(shortLineOffset[1], shortLineOffset[2] / 2, 1e-9);
}

TEST(DbDraw, PointsTakeTheDrawingsPointStyle)
{
  // One drawing per style: a point at (5, 5) in a drawing 20 high.
  const std::string base = makeFixture("points.dxf", R"(
cases = [(0, 0), (1, 2), (2, 2), (3, 2), (4, 2), (34, 2), (66, 2), (99, 2), (2, -10), (2, 0), (2, float('nan'))]
for i, (mode, size) in enumerate(cases):
    doc = ezdxf.new('R2018')
    doc.header['$PDMODE'] = mode
    doc.header['$PDSIZE'] = size
    doc.modelspace().add_point((5, 5))
    doc.saveas(path.replace('.dxf', '_%d.dxf' % i))
)");
  // ezdxf writes empty extents; the drawing's are set here.
  auto setExtents = [](OdDbDatabase* pDb) {
    pDb->setEXTMIN(OdGePoint3d(0, 0, 0));
    pDb->setEXTMAX(OdGePoint3d(20, 20, 0));
  };
  struct Case
  {
    int lines;      // straight primitives
    double reach;   // farthest point of them from the point
    int circles;    // with radius size / 2
    double radius;
  };
  // The size is the full width of the mark, so a size of 2 reaches 1 along an axis and sqrt(2) to
  // a corner. Modes add up: 32 brings the circle and 64 the square, so 99 is cross 3 + 32 + 64.
  // The square counts as one polyline, which gives three with the two strokes. With the extents 20
  // high, size -10 gives 2 and size 0 gives 1.
  const Case cases[] = {
    {1, 0.0, 0, 0},                 // 0: a dot
    {0, 0.0, 0, 0},                 // 1: nothing
    {2, 1.0, 0, 0},                 // 2: plus, size 2
    {2, std::sqrt(2.0), 0, 0},      // 3: cross
    {1, 1.0, 0, 0},                 // 4: tick upwards
    {2, 1.0, 1, 1.0},               // 34: plus and circle
    {3, std::sqrt(2.0), 0, 0},      // 66: plus and square
    {3, std::sqrt(2.0), 1, 1.0},    // 99: cross, circle and square
    {2, 1.0, 0, 0},                 // size -10: 10 % of 20
    {2, 0.5, 0, 0},                 // size 0: 5 % of 20
    {2, 0.5, 0, 0},                 // size not a number: as 0
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    std::string path = base;
    path.replace(path.size() - 4, 4, "_" + std::to_string(i) + ".dxf");
    OdDbDatabasePtr db = readDrawing(path);
    ASSERT_FALSE(db.isNull()) << i;
    // Must come before the draw, as zero and negative sizes are taken as a share of the drawing's
    // height.
    setExtents(db);
    OdDbEntityPtr pt = firstOf(db, "POINT");
    ASSERT_FALSE(pt.isNull());
    Scene scene(db);
    scene.draw(pt.get());
    const auto lines = scene.rec.of("polyline");
    const auto circles = scene.rec.of("circle");
    EXPECT_EQ(int(lines.size()), cases[i].lines) << "case " << i;
    // Stays 0 when nothing was drawn, which is the reach the table gives for mode 1.
    double reach = 0.0;
    for (const auto& l : lines)
      for (const auto& q : l.points)
        reach = std::max(reach, q.distanceTo(OdGePoint3d(5, 5, 0)));
    EXPECT_NEAR(reach, cases[i].reach, 1e-9) << "case " << i;
    ASSERT_EQ(int(circles.size()), cases[i].circles) << "case " << i;
    if (!circles.empty())
    {
      EXPECT_NEAR(circles[0].radius, cases[i].radius, 1e-9) << "case " << i;
    }
  }
  // Drawn by a view, a relative size follows the view's height: 10 % of
  // 40 units shown on 400 pixels is a plus 40 pixels wide.
  {
    // File 8 holds mode 2 with size -10. Its extents are not set this time, since the expected
    // length follows from the view alone.
    std::string path = base;
    path.replace(path.size() - 4, 4, "_8.dxf");
    OdDbDatabasePtr db = readDrawing(path);
    ASSERT_FALSE(db.isNull());
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    // The object starts with one reference, and kOdRxAttach hands that one to the smart pointer
    // without adding another, so the device is released when the pointer goes.
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    gitest::Recorder rec;
    device->setUserGiContext(ctx.get());
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)));
    OdGsViewPtr view = device->createView();
    device->addView(view);
    // A field of 40 by 40 units on 400 by 400 pixels gives 10 pixels a unit. Ten per cent of 40 is
    // 4 units, so each stroke of the plus is 40 long in the device coordinates that the recorder
    // receives.
    view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 40, 40);
    OdDbEntityPtr pt = firstOf(db, "POINT");
    view->add(pt.get(), nullptr);
    device->update();
    const auto lines = rec.of("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].points[0].distanceTo(lines[0].points[1]), 40.0, 1e-6);
  }
  // The tick stands up from the point.
  std::string tick = base;
  tick.replace(tick.size() - 4, 4, "_4.dxf");
  OdDbDatabasePtr db = readDrawing(tick);
  Scene scene(db);
  scene.draw(firstOf(db, "POINT").get());
  ASSERT_EQ(scene.rec.of("polyline").size(), 1u);
  // Mode 4 with size 2 draws half the size, from (5, 5) up to (5, 6). The check also fixes the
  // order of the points: the upper end comes second.
  EXPECT_TRUE(scene.rec.of("polyline")[0].points[1].isEqualTo(OdGePoint3d(5, 6, 0), OdGeTol(1e-9)));
}

namespace
{
// A 24-bit Windows bitmap of w x h pixels, rows from the top given as
// 0xRRGGBB.
void writeBmp(const std::string& path, int w, int h, const std::vector<OdUInt32>& rgb)
{
  // Bitmap rows are padded to a multiple of four bytes. For w = 3 the 9 bytes of colour become (9
  // + 3) / 4 * 4 = 12.
  const int row = (w * 3 + 3) / 4 * 4;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. The 3 x 2 image used
  // below comes to 54 + 24 = 78 bytes.
  const OdUInt32 size = 54 + OdUInt32(row * h);
  // Starting from zeros also settles what is not written below: the row padding and the header
  // fields left at 0, among them the compression, where 0 means plain pixels.
  std::vector<OdUInt8> b(size, 0);
  auto put32 = [&](size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = OdUInt8(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, OdUInt32(w));
  // A positive height declares the rows as stored from the bottom up, which is why the loop below
  // turns them over.
  put32(22, OdUInt32(h));
  b[26] = 1, b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      // Stored from the bottom row up, blue first.
      const OdUInt32 c = rgb[size_t(y * w + x)];
      // With h = 2 and rows of 12 bytes, the top left pixel lands at 54 + 12 = 66 and the bottom
      // left one at 54. The caller must pass at least w * h colours.
      OdUInt8* p = &b[54 + size_t((h - 1 - y) * row + x * 3)];
      p[0] = OdUInt8(c), p[1] = OdUInt8(c >> 8), p[2] = OdUInt8(c >> 16);
    }
  // Binary mode keeps a byte of value 10 from being widened to two on Windows. The temporary
  // stream closes at the end of this statement, so the file is complete when the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Keeps what an image brings while it is drawn.
struct ImageRecorder : gitest::Recorder
{
  // Values copied during the callback, because the image and the boundary arrive as bare pointers
  // and the test looks at them only after drawing.
  struct Seen
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    OdString source;
    bool pixels = false;
    OdUInt32 w = 0, h = 0, topLeft = 0, bottomRight = 0;
    // -1 marks an image that was not an OdGiRasterImageFile, so a missing setting cannot be
    // mistaken for a real value.
    int brightness = -1, contrast = -1, fade = -1;
    std::vector<OdGePoint2d> boundary;
  };
  std::vector<Seen> images;
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* boundary, OdUInt32 n, bool, double, double, double) override
  {
    Seen s;
    s.origin = o, s.u = u, s.v = v;
    s.source = img->sourceFileName();
    s.pixels = img->hasPixels();
    s.w = img->pixelWidth(), s.h = img->pixelHeight();
    // Asked without looking at hasPixels first, so an image whose file was not found must answer
    // as well.
    s.topLeft = img->pixelAt(0, 0);
    s.bottomRight = img->pixelAt(s.w - 1, s.h - 1);
    // A null boundary means no clipping and leaves the vector empty, which the test checks for the
    // unclipped image.
    if (boundary)
      s.boundary.assign(boundary, boundary + n);
    if (const auto* file = dynamic_cast<const OdGiRasterImageFile*>(img))
      s.brightness = file->brightness(), s.contrast = file->contrast(), s.fade = file->fade();
    images.push_back(s);
  }
};
} // namespace

TEST(DbDraw, RasterImagesBringThePixelsOfTheirFile)
{
  const std::string path = makeFixture("image.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
found = doc.add_image_def(filename='C:\\elsewhere\\pic.bmp', size_in_pixel=(3, 2))
missing = doc.add_image_def(filename='nowhere.png', size_in_pixel=(5, 5))
msp.add_image(found, insert=(10, 10), size_in_units=(6, 4), dxfattribs={'brightness': 70, 'contrast': 40, 'fade': 10})
clipped = msp.add_image(found, insert=(0, 0), size_in_units=(3, 2))
clipped.set_boundary_path([(0, 0), (1, 2)])
msp.add_image(missing, insert=(0, 0), size_in_units=(5, 5))
msp.add_image(found, insert=(0, 0), size_in_units=(3, 2), dxfattribs={'flags': 0})   # not shown
doc.saveas(path)
)");
  // The file lies beside the drawing: only its name counts.
  writeBmp(path.substr(0, path.rfind('/')) + "/pic.bmp", 3, 2,
           {0xFF0000, 0x00FF00, 0x0000FF, 0x101010, 0x202020, 0x303030});
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  std::vector<ImageRecorder::Seen> seen;
  // Holds an entry for each entity, while seen leaves out the hidden image. That one comes last in
  // the script, so seen[i] and frames[i] still speak of the same image for i below 3.
  std::vector<size_t> frames;
  std::vector<OdString> warnings;
  for (const auto& e : modelEntities(db))
  {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    // Warnings are still collected in the context with this set; the missing file is looked for
    // among them at the end.
    ctx->setQuietWarnings(true);
    // Draws straight through a vectorizer with no device or view, so the recorded vectors stay in
    // drawing units.
    OdGiBaseVectorizer vec;
    ImageRecorder rec;
    vec.setDrawContext(ctx.get());
    vec.setDestGeometry(&rec);
    rec.ctx = &vec;
    vec.draw(e.get());
    frames.push_back(rec.of("polyline").size());
    if (frames.size() == 4)
    {
      // Its display flags hide the image: the frame stays.
      EXPECT_TRUE(rec.images.empty());
      EXPECT_EQ(frames.back(), 1u);
      continue;
    }
    ASSERT_EQ(rec.images.size(), 1u);
    seen.push_back(rec.images[0]);
    for (const auto& w : ctx->warnings())
      warnings.push_back(w);
  }
  ASSERT_EQ(seen.size(), 3u);
  // Placed by its vectors: 2 units a pixel from (10, 10), pixels from the
  // file.
  EXPECT_TRUE(seen[0].origin.isEqualTo(OdGePoint3d(10, 10, 0)));
  // The image is 6 x 4 units for 3 x 2 pixels, so one pixel measures 2 units along both u and v.
  EXPECT_TRUE(seen[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(seen[0].v.isEqualTo(OdGeVector3d(0, 2, 0)));
  EXPECT_EQ(seen[0].source, OdString("C:\\elsewhere\\pic.bmp"));
  EXPECT_TRUE(seen[0].pixels);
  EXPECT_EQ(seen[0].w, 3u);
  EXPECT_EQ(seen[0].h, 2u);
  // The first and last colours passed to writeBmp. A reader that forgot to turn the rows over
  // would swap top and bottom, and one that mixed up the colour order would give 0x0000FF here.
  EXPECT_EQ(seen[0].topLeft, 0xFF0000u);
  EXPECT_EQ(seen[0].bottomRight, 0x303030u);
  EXPECT_TRUE(seen[0].boundary.empty());
  EXPECT_EQ(seen[0].brightness, 70);
  EXPECT_EQ(seen[0].contrast, 40);
  EXPECT_EQ(seen[0].fade, 10);
  // The script sets no brightness for the second image, so this is the default.
  EXPECT_EQ(seen[1].brightness, 50);
  EXPECT_EQ(frames[0], 1u);
  // The clip rectangle, stored as two pixel centres, arrives as four
  // corners in pixel units.
  ASSERT_EQ(seen[1].boundary.size(), 4u);
  // Corners 0 and 2 are opposite ones. The stored (0, 0) and (1, 2) are pixel centres, so half a
  // pixel is added to each: (0.5, 0.5) and (1.5, 2.5).
  EXPECT_TRUE(seen[1].boundary[0].isEqualTo(OdGePoint2d(0.5, 0.5)));
  EXPECT_TRUE(seen[1].boundary[2].isEqualTo(OdGePoint2d(1.5, 2.5)));
  // A missing file: the announced size, no pixels, the frame and a warning.
  EXPECT_FALSE(seen[2].pixels);
  // With no file to measure, the size comes from size_in_pixel in the image definition.
  EXPECT_EQ(seen[2].w, 5u);
  EXPECT_EQ(frames[2], 1u);
  bool told = false;
  for (const auto& w : warnings)
    told = told || w.toUtf8().find("nowhere.png") != std::string::npos;
  EXPECT_TRUE(told);
}

// Compares the number of primitives of a thin entity and its thick twin from two directions.
// Straight from above the extrusion must add nothing; from an oblique eye it must add exactly the
// copies and joins listed in the table.
TEST(DbDraw, ThicknessExtrudesAlongTheNormalWhereTheViewSeesIt)
{
  // Each entity twice: without and with a thickness of 5.
  const std::string path = makeFixture("thickness.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for t in (0, 5):
    a = {'thickness': t}
    msp.add_line((0, 0), (10, 0), dxfattribs=a)
    msp.add_circle((5, 5), 2, dxfattribs=a)
    msp.add_arc((0, 0), 3, 0, 90, dxfattribs=a)
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)], dxfattribs=a)
    msp.add_point((1, 2), dxfattribs=a)
    msp.add_polyline2d([(0, 30), (5, 35), (10, 30)], dxfattribs=a)
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs=a)
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  // The script adds the same seven entities for each thickness, so ents[i + kinds] is the thick
  // twin of ents[i]. A new kind needs this number and a row in extra changed with it.
  constexpr int kinds = 7;
  ASSERT_EQ(ents.size(), size_t(2 * kinds));
  // What the thick form adds: its moved copy (none for a point) and the
  // lines joining the two.
  struct Extra
  {
    int copies, joins;
  };
  // Joins stand at the two ends of a line or arc, two for a circle, one for each vertex of the
  // three-point polylines, one for a point and four for the corners of a solid.
  const Extra extra[kinds] = {{1, 2}, {1, 2}, {1, 2}, {1, 3}, {0, 1}, {1, 3}, {1, 4}};
  // Builds a new context, device and view for each call, so nothing recorded or cached for one
  // entity or eye reaches the next. Returns the number of primitives and, if asked, hands out a
  // copy of them.
  auto count = [&](const OdDbEntity* e, const OdGePoint3d& eye, std::vector<gitest::Prim>* prims = nullptr) {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    gitest::Recorder rec;
    device->setUserGiContext(ctx.get());
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)));
    OdGsViewPtr view = device->createView();
    device->addView(view);
    // The up vector must not be parallel to the line of sight. For the plan view the eye lies on
    // the z axis, the cross product is zero and y is taken; otherwise z points up.
    view->setView(eye, OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis.crossProduct(eye.asVector()).isZeroLength()
                                                ? OdGeVector3d::kYAxis
                                                : OdGeVector3d::kZAxis,
                  60, 60);
    view->add(const_cast<OdDbEntity*>(e), nullptr);
    device->update();
    if (prims)
      *prims = rec.prims;
    return int(rec.prims.size());
  };
  const OdGePoint3d plan(0, 0, 10), oblique(10, -10, 10);
  for (int i = 0; i < kinds; ++i)
  {
    const int thinPlan = count(ents[i].get(), plan), thickPlan = count(ents[i + kinds].get(), plan);
    EXPECT_EQ(thickPlan, thinPlan) << "entity " << i << ": nothing to see from above";
    const int thin = count(ents[i].get(), oblique), thick = count(ents[i + kinds].get(), oblique);
    // For the line this is 1 * (1 + 1) + 2 = 4, and for the point, which has no copy, 1 * (1 + 0)
    // + 1 = 2. The thin count is multiplied because the copy repeats whatever the entity draws.
    EXPECT_EQ(thick, thin * (1 + extra[i].copies) + extra[i].joins) << "entity " << i;
  }
  // The line's joins stand 5 units tall: in the view's own units (6.67
  // pixels a unit) they are as long as 5 units seen at this angle.
  std::vector<gitest::Prim> thinPrims, thickPrims;
  count(ents[0].get(), oblique, &thinPrims);
  count(ents[kinds].get(), oblique, &thickPrims);
  // The checks below read these by position: the line itself, its moved copy, then the two joins.
  ASSERT_EQ(thickPrims.size(), 4u);
  const double base = thinPrims[0].points[0].distanceTo(thinPrims[0].points[1]);
  const double copy = thickPrims[1].points[0].distanceTo(thickPrims[1].points[1]);
  // The copy is only shifted along the normal, so it must look exactly as long as the original
  // from this eye.
  EXPECT_NEAR(copy, base, 1e-6);
  // Seen along (10, -10, 10), a height of 5 appears as 5 * sqrt(2/3), about 4.08 units or 27
  // pixels. The loose bound only rules out a join that has collapsed to a point.
  EXPECT_GT(thickPrims[2].points[0].distanceTo(thickPrims[2].points[1]), 1.0);
}

TEST(DbDraw, TextWithThicknessIsExtrudedLikeOtherCurves)
{
  const std::string path = makeFixture("text_thickness.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
for t in (0, 5):
    msp.add_text('HI', dxfattribs={'height': 2, 'thickness': t}).set_placement((0, 0))
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  // Returns the primitives by value, because the recorder ends with the call.
  auto draw = [&](const OdDbEntity* e, const OdGePoint3d& eye) {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    gitest::Recorder rec;
    device->setUserGiContext(ctx.get());
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)));
    OdGsViewPtr view = device->createView();
    device->addView(view);
    view->setView(eye, OdGePoint3d(0, 0, 0), eye.x == 0 && eye.y == 0 ? OdGeVector3d::kYAxis : OdGeVector3d::kZAxis,
                  60, 60);
    view->add(const_cast<OdDbEntity*>(e), nullptr);
    device->update();
    return rec.prims;
  };
  const OdGePoint3d plan(0, 0, 10), oblique(10, -10, 10);
  // From above the extrusion hides behind the text itself.
  EXPECT_EQ(draw(ents[1].get(), plan).size(), draw(ents[0].get(), plan).size());
  const auto thin = draw(ents[0].get(), oblique), thick = draw(ents[1].get(), oblique);
  int thinText = 0, thickText = 0, joins = 0;
  for (const auto& p : thin)
    thinText += p.kind == "text";
  for (const auto& p : thick)
  {
    thickText += p.kind == "text";
    // The joins are the only two-point lines as long as the extrusion looks.
    if (p.kind == "polyline" && p.points.size() == 2 && p.points[0].distanceTo(p.points[1]) > 1.0)
      ++joins;
  }
  ASSERT_EQ(thinText, 1);
  EXPECT_EQ(thickText, 2) << "the text and its moved copy";
  EXPECT_GT(joins, 4) << "each stroke vertex joins its copy";
  // An upper bound as well, so that finely divided strokes do not produce joins without limit.
  EXPECT_LE(joins, 4096);
}

TEST(DbDraw, ShapeWithThicknessIsExtrudedLikeText)
{
  const std::string shx = testdata("shx/ezdxf/ltypeshp.shx");
  if (!std::ifstream(shx).good())
    GTEST_SKIP() << "no test data at " << shx;
  OdDbDatabasePtr db = readDrawing(makeFixture("shape_thickness.dxf", R"(
doc = ezdxf.new('R2018')
s = doc.styles.add('', font='ltypeshp.shx')
s.dxf.flags = 1
for t in (0, 5):
    doc.modelspace().add_shape('box', (0, 0), size=2, dxfattribs={'thickness': t})
doc.saveas(path)
)"));
  ASSERT_FALSE(db.isNull());
  // Registered here too, so that the test also works when run on its own.
  odgiFontTable().addLoader(odShxFontLoader);
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  auto draw = [&](const OdDbEntity* e) {
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    // The context is new on each call, so the folder holding the shape file has to be added each
    // time.
    ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    gitest::Recorder rec;
    device->setUserGiContext(ctx.get());
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)));
    OdGsViewPtr view = device->createView();
    device->addView(view);
    // Only the oblique eye is used: from above, the copy and the joins would hide behind the shape
    // and there would be nothing to count.
    view->setView(OdGePoint3d(10, -10, 10), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 60, 60);
    view->add(const_cast<OdDbEntity*>(e), nullptr);
    device->update();
    return rec.prims;
  };
  const auto thin = draw(ents[0].get()), thick = draw(ents[1].get());
  int thinShapes = 0, thickShapes = 0, joins = 0;
  for (const auto& p : thin)
    thinShapes += p.kind == "shape";
  for (const auto& p : thick)
  {
    thickShapes += p.kind == "shape";
    // No length test is needed, unlike for text: the last check shows that the thin shape draws a
    // single primitive and no lines of its own.
    if (p.kind == "polyline" && p.points.size() == 2)
      ++joins;
  }
  ASSERT_EQ(thinShapes, 1);
  EXPECT_EQ(thickShapes, 2) << "the shape and its moved copy";
  EXPECT_GE(joins, 4) << "each corner of the box joins its copy";
  EXPECT_EQ(thin.size(), 1u);
}
