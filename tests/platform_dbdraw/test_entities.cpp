// Every entity kind draws the primitives it stands for.
#include <cmath>

#include "DbDrawExtents.h"
#include "DbDrawTestKit.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "OdFontTable.h"
#include "OdShxFont.h"

using namespace dbdrawtest;

namespace
{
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

TEST(DbDraw, EveryEntityKindDrawsItsPrimitives)
{
  OdDbDatabasePtr db = readDrawing(makeFixture("entities.dxf", kEntities));
  ASSERT_FALSE(db.isNull());
  struct Case
  {
    const char* dxfName;
    std::vector<std::string> anyOf;   // at least one primitive of one of these kinds
  };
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
        ++seen[name];
      }
  }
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
    if (e->dxfName() != OdString("LWPOLYLINE"))
      continue;
    Scene scene(db);
    scene.draw(e.get());
    const auto* pl = static_cast<const OdDbPolyline*>(e.get());
    if (pl->hasWidth())
    {
      // Width 2 along (0,20)-(10,20): a filled band from y 19 to 21.
      const auto polys = scene.rec.of("polygon");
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
  EXPECT_EQ(lw, 2);
}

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
    if (name == "XLINE" || name == "RAY")
      continue;   // unbounded: whatever the calculator makes of them
    ASSERT_EQ(r, eOk) << name;
    EXPECT_TRUE(drawn.isValidExtents()) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // A line's own extents win.
  OdDbEntityPtr line = firstOf(db, "LINE");
  OdGeExtents3d ext;
  ASSERT_EQ(odDbEntityExtents(line.get(), ext, ctx.get()), eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
}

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
  const double half = a.x - t[1].points[0].x, whole = a.x - t[2].points[0].x;
  EXPECT_GT(half, 0.5);
  EXPECT_NEAR(whole, 2 * half, 1e-9);
  EXPECT_NEAR(t[1].points[0].y, 0.0, 1e-9);
  // Middle centre: also half the height down; top: the whole height.
  EXPECT_NEAR(t[3].points[0].x, t[1].points[0].x, 1e-9);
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
  odgiFontTable().addLoader(odShxFontLoader);
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  Scene found(db);
  found.ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  found.draw(ents[0].get());
  const auto shapes = found.rec.of("shape");
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(shapes[0].points[0].isEqualTo(OdGePoint3d(3, 4, 0)));

  Scene missing(db);
  missing.ctx->addSupportFolder(OdString(testdata("shx/ezdxf")));
  missing.draw(ents[1].get());
  EXPECT_TRUE(missing.rec.prims.empty());
  ASSERT_FALSE(missing.ctx->warnings().empty());
  EXPECT_NE(missing.ctx->warnings().back().toUtf8().find("NO_SUCH_SHAPE"), std::string::npos);
}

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
    setExtents(db);
    OdDbEntityPtr pt = firstOf(db, "POINT");
    ASSERT_FALSE(pt.isNull());
    Scene scene(db);
    scene.draw(pt.get());
    const auto lines = scene.rec.of("polyline");
    const auto circles = scene.rec.of("circle");
    EXPECT_EQ(int(lines.size()), cases[i].lines) << "case " << i;
    double reach = 0.0;
    for (const auto& l : lines)
      for (const auto& q : l.points)
        reach = std::max(reach, q.distanceTo(OdGePoint3d(5, 5, 0)));
    EXPECT_NEAR(reach, cases[i].reach, 1e-9) << "case " << i;
    ASSERT_EQ(int(circles.size()), cases[i].circles) << "case " << i;
    if (!circles.empty())
      EXPECT_NEAR(circles[0].radius, cases[i].radius, 1e-9) << "case " << i;
  }
  // Drawn by a view, a relative size follows the view's height: 10 % of
  // 40 units shown on 400 pixels is a plus 40 pixels wide.
  {
    std::string path = base;
    path.replace(path.size() - 4, 4, "_8.dxf");
    OdDbDatabasePtr db = readDrawing(path);
    ASSERT_FALSE(db.isNull());
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    gitest::Recorder rec;
    device->setUserGiContext(ctx.get());
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(400, 400)));
    OdGsViewPtr view = device->createView();
    device->addView(view);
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
  EXPECT_TRUE(scene.rec.of("polyline")[0].points[1].isEqualTo(OdGePoint3d(5, 6, 0), OdGeTol(1e-9)));
}
