// Every entity kind draws the primitives it stands for.
#include <cmath>

#include "DbDrawExtents.h"
#include "DbDrawTestKit.h"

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
