// What importers build through the drawing database: hatch loops, patterns
// and gradients, regions, multi-polygons, mirrored texts, meshes, face
// edges, clipped references, transactions and the records' settings,
// drawn, written to DXF, read back, and judged by ezdxf.
#include <cmath>

#include "DbDrawKit.h"
#include "DbDrawTestKit.h"
#include "OdDbDictionary.h"
#include "OdDbSpatialFilter.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGiTextStyle.h"

using namespace dbdrawtest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Appends to model space and hands back the id the entity got there. The caller's own pointer
// stays usable, so the tests go on setting loops, positions and flags on an entity after it was
// appended.
OdDbObjectId append(OdDbDatabase* pDb, OdDbEntity* pEnt)
{
  OdDbBlockTableRecordPtr ms = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  return ms->appendOdDbEntity(pEnt);
}

// The returned path is what readDrawing and ezdxfSays take, so a test can judge the same file
// twice: once read back here and once by ezdxf.
std::string saveDxf(OdDbDatabase* pDb, const std::string& name, OdDb::DwgVersion version = OdDb::vAC32)
{
  const std::string path = tempDir() + "/" + name;
  pDb->writeFile(OdString(path), OdDb::kDxf, version);
  return path;
}

// Runs a script over the written file with ezdxf (`doc` read from `path`)
// and answers what it printed. Without ezdxf the judging test fails.
std::string ezdxfSays(const std::string& path, const std::string& body)
{
  // EXPECT and not ASSERT: googletest's ASSERT macros return without a value, which does not
  // compile in a function that returns a string. The script is therefore still run after this
  // check failed.
  EXPECT_TRUE(dxftest::haveEzdxf()) << "ezdxf (/usr/bin/python3) is needed to judge the DXF output";
  const std::string script = path + ".judge.py";
  // The path is put between single quotes in the Python source, and the script's name likewise in
  // the shell command below, so neither may hold a single quote. The body finds doc and msp
  // already set.
  dxftest::writeBytes(script, "import ezdxf\npath = '" + path + "'\ndoc = ezdxf.readfile(path)\nmsp = doc.modelspace()\n" +
                                  body + "\n");
  // Standard error is joined to the output, so a Python traceback becomes part of the answer and
  // shows up in the failed comparison of the calling test.
  return run(std::string(kPython) + " '" + script + "' 2>&1");
}

OdDbHatch::Edge line(double x0, double y0, double x1, double y1)
{
  // Sets the kind and the two ends; the fields of the other kinds of edge stay as the struct's
  // defaults leave them.
  OdDbHatch::Edge e;
  e.type = OdDbHatch::kLine;
  e.start = OdGePoint2d(x0, y0);
  e.end = OdGePoint2d(x1, y1);
  return e;
}

// The points of every recorded primitive of a kind.
std::vector<OdGePoint3d> pointsOf(const Scene& s, const char* kind)
{
  // The points are run together and the borders between primitives are lost. That suits checks of
  // a plane or a range; a test that counts primitives asks the recorder with rec.of instead.
  std::vector<OdGePoint3d> pts;
  for (const auto& p : s.rec.prims)
    if (p.kind == kind)
      pts.insert(pts.end(), p.points.begin(), p.points.end());
  return pts;
}
} // namespace

// A hatch of edge loops (lines, arcs, elliptic arcs, splines) with a
// gradient keeps every edge through DXF, and ezdxf reads the same.
TEST(DbImportMembers, HatchEdgeLoopsAndGradientGoThroughDxf)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbHatchPtr h = OdDbHatch::createObject();
  h->setDatabaseDefaults(db);
  h->setNormal(OdGeVector3d::kZAxis);
  // The loops are plane points, so the height is held by the hatch alone; 2.5 is looked for again
  // in the object read back and in ezdxf's elevation.
  h->setElevation(2.5);
  append(db, h);
  // Outer: a square with one side bowed out by a half circle.
  OdDbHatch::Edge arc;
  // Centre (10, 5), radius 5, from -90 to 90 degrees: the arc starts at (10, 0), bulges out to
  // (15, 5) and ends at (10, 10). So it joins the end of the first line to the start of the next,
  // and the loop closes.
  arc.type = OdDbHatch::kCirArc;
  arc.center = OdGePoint2d(10, 5);
  arc.radius = 5;
  arc.startAngle = -kPi / 2;
  arc.endAngle = kPi / 2;
  h->appendLoop(OdDbHatch::kExternal, std::vector<OdDbHatch::Edge>{line(0, 0, 10, 0), arc, line(10, 10, 0, 10),
                                                                     line(0, 10, 0, 0)});
  // A hole of an elliptic arc closed by a spline.
  OdDbHatch::Edge ell;
  // The major axis end is a vector from the centre: at angle 0 the arc is at (5 + 3, 5) = (8, 5)
  // and at pi at (2, 5). The ratio of 0.5 gives a minor half axis of 1.5.
  ell.type = OdDbHatch::kEllArc;
  ell.center = OdGePoint2d(5, 5);
  ell.majorAxisEnd = OdGePoint2d(3, 0);
  ell.minorRatio = 0.5;
  ell.startAngle = 0;
  ell.endAngle = kPi;
  OdDbHatch::Edge spl;
  spl.type = OdDbHatch::kSpline;
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. Fourfold knots at both ends clamp
  // the curve to its first and last control point, (2, 5) and (8, 5), which are the two ends of
  // the elliptic arc.
  spl.degree = 3;
  spl.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  spl.controlPoints = {OdGePoint2d(2, 5), OdGePoint2d(3, 3), OdGePoint2d(7, 3), OdGePoint2d(8, 5)};
  h->appendLoop(OdDbHatch::kDefault, std::vector<OdDbHatch::Edge>{ell, spl});
  // One colour is given by index and the other by RGB, so both ways of holding a gradient colour
  // have to survive the file.
  OdCmEntityColor blue, yellow;
  blue.setColorIndex(5);
  yellow.setRGB(250, 240, 10);
  h->setGradient(OdDbHatch::kPreDefinedGradient, L"cylinder");
  // pi / 6 is 30 degrees, the rotation ezdxf prints at the end.
  h->setGradientAngle(kPi / 6);
  h->setGradientShift(0.25);
  h->setGradientColors({{0.0, blue}, {1.0, yellow}});

  // Bad edges are refused and change nothing.
  const struct
  {
    const char* what;
    OdDbHatch::Edge edge;
  } bad[] = {{"non-finite line", line(0, 0, std::nan(""), 1)},
             {"zero radius", [] {
                // The radius is not set here, so the case rests on the default radius of an edge.
                OdDbHatch::Edge e;
                e.type = OdDbHatch::kCirArc;
                return e;
              }()},
             {"spline knots short", [&] {
                // A copy of the good spline with its last knot dropped: 7 knots where 8 are
                // needed. The spline already in the hatch is not touched.
                OdDbHatch::Edge e = spl;
                e.knots.pop_back();
                return e;
              }()}};
  for (const auto& c : bad)
  {
    EXPECT_THROW(h->appendLoop(OdDbHatch::kDefault, std::vector<OdDbHatch::Edge>{c.edge}), OdError) << c.what;
    // The count is checked after each throw: an edge must be judged before its loop is stored, or
    // a refused loop would stay behind and be counted as a third.
    EXPECT_EQ(h->numLoops(), 2) << c.what;
  }

  const std::string path = saveDxf(db, "hatch.dxf");
  OdDbDatabasePtr back = readDrawing(path);
  ASSERT_FALSE(back.isNull());
  OdDbHatchPtr r = OdDbHatch::cast(firstOf(back, "HATCH").get());
  ASSERT_FALSE(r.isNull());
  // The sizes are asserted before indexing: an ASSERT ends the test, where an index past the end
  // of a vector would be undefined behaviour.
  const std::vector<OdDbHatch::Loop> loops = r->loops();
  ASSERT_EQ(loops.size(), 2u);
  ASSERT_EQ(loops[0].edges.size(), 4u);
  ASSERT_EQ(loops[1].edges.size(), 2u);
  EXPECT_EQ(loops[0].edges[1].type, OdDbHatch::kCirArc);
  EXPECT_NEAR(loops[0].edges[1].radius, 5, 1e-12);
  EXPECT_NEAR(loops[0].edges[1].endAngle, kPi / 2, 1e-12);
  EXPECT_EQ(loops[1].edges[0].type, OdDbHatch::kEllArc);
  EXPECT_NEAR(loops[1].edges[0].minorRatio, 0.5, 1e-12);
  EXPECT_EQ(loops[1].edges[1].type, OdDbHatch::kSpline);
  EXPECT_EQ(loops[1].edges[1].controlPoints.size(), 4u);
  EXPECT_TRUE(r->isGradient());
  // The name was set in lower case and comes back in capitals, so a comparison with the spelling
  // first given would fail.
  EXPECT_EQ(r->gradientName(), OdString(L"CYLINDER"));
  EXPECT_NEAR(r->gradientAngle(), kPi / 6, 1e-12);
  EXPECT_NEAR(r->elevation(), 2.5, 1e-12);
  const auto colors = r->gradientColors();
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0].second.colorIndex(), 5);
  EXPECT_EQ(colors[1].second.red(), 250);

  const std::string says = ezdxfSays(path, R"(
h = msp.query('HATCH')[0]
print(len(h.paths))
print(' '.join(str(int(e.type)) for p in h.paths for e in p.edges))
g = h.gradient
print(g.name, round(g.rotation, 6), g.color2)
print(round(h.dxf.elevation.z, 6))
)");
  // The second line lists edge types over both paths in loop order: 1 line, 2 circular arc, 3
  // elliptic arc, 4 spline. "1 2 1 1" is the outer loop and "3 4" the hole.
  EXPECT_EQ(says, "2\n1 2 1 1 3 4\nCYLINDER 30.0 (250, 240, 10)\n2.5\n");
}

// User-defined patterns follow angle, spacing and double; line families,
// origin and transforms move the pattern with the boundary.
TEST(DbImportMembers, HatchPatternsFollowTheirSettingsAndTransforms)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbHatchPtr h = OdDbHatch::createObject();
  h->setDatabaseDefaults(db);
  append(db, h);
  h->setPattern(OdDbHatch::kUserDefined, L"_USER");
  OdGePoint2dArray square;
  for (const auto& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
    square.append(p);
  // The empty bulge array stands for straight sides, so the loop is given by its four corners
  // alone.
  h->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, square, OdGeDoubleArray());
  ASSERT_EQ(h->patternLines().size(), 1u); // a user pattern has its line at once
  // Each setter below has to be reflected in the pattern lines, which are read again only after
  // the last of them.
  h->setPatternSpace(0.5);
  h->setPatternAngle(kPi / 4);
  h->setPatternDouble(true);
  h->setOriginPoint(OdGePoint2d(1, 1));
  std::vector<OdDbHatch::PatternLine> lines = h->patternLines();
  // Double adds a second family at a right angle to the first: 45 degrees gives 45 and 135. The
  // length of the offset is the distance between neighbouring lines, hence 0.5.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].angle, kPi / 4, 1e-12);
  EXPECT_NEAR(lines[1].angle, 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(lines[0].offset.length(), 0.5, 1e-12);
  EXPECT_TRUE(lines[0].basePoint.isEqualTo(OdGePoint2d(1, 1)));
  // A scale of zero and an angle that is not a number are refused. The scale of 1.0 and the turned
  // angle checked after the transform show that neither value was kept.
  EXPECT_THROW(h->setPatternScale(0.0), OdError);
  EXPECT_THROW(h->setPatternAngle(std::nan("")), OdError);

  // Turned a quarter and doubled: the loop and the pattern go along.
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  // The right factor acts first, so points are doubled and then turned. Corner (4, 0) goes to (8,
  // 0) and then (0, 8); origin (1, 1) goes to (2, 2) and then (-2, 2). The line angle becomes 45 +
  // 90 = 135 degrees and the spacing 0.5 * 2 = 1.
  ASSERT_EQ(h->transformBy(m), eOk);
  OdGePoint2dArray v;
  OdGeDoubleArray b;
  h->getLoopAt(0, v, b);
  ASSERT_EQ(v.length(), 4u);
  EXPECT_TRUE(v[1].isEqualTo(OdGePoint2d(0, 8), OdGeTol(1e-9))) << v[1].x << " " << v[1].y;
  lines = h->patternLines();
  EXPECT_NEAR(lines[0].angle, 3 * kPi / 4, 1e-9);
  EXPECT_NEAR(lines[0].offset.length(), 1.0, 1e-9);
  EXPECT_TRUE(h->originPoint().isEqualTo(OdGePoint2d(-2, 2), OdGeTol(1e-9)));
  // The doubling went into the lines themselves, as the offset of 1.0 shows; the scale setting
  // stays 1, or the pattern would be enlarged twice if it were applied again.
  EXPECT_NEAR(h->patternScale(), 1.0, 1e-12);

  // Drawn as the lines of both families inside the square.
  Scene scene(db);
  scene.draw(h.get());
  // The moved square covers x from -8 to 0 and y from 0 to 8. Across its diagonal of about 11.3
  // each family has 11 lines at spacing 1, so 22 lines with at least two points each give well
  // over 20.
  const std::vector<OdGePoint3d> pts = pointsOf(scene, "polyline");
  EXPECT_GT(pts.size(), 20u);
  for (const OdGePoint3d& p : pts)
    EXPECT_TRUE(p.x >= -8 - 1e-6 && p.x <= 1e-6 && p.y >= -1e-6 && p.y <= 8 + 1e-6) << p.x << " " << p.y;
  // A non-uniform scale cannot keep arcs: refused for a bulged loop.
  OdDbHatchPtr bulged = OdDbHatch::createObject();
  // A bulge of 0.5 on the first side makes it a circular arc. Stretched by 2 in y alone it would
  // be part of an ellipse, which a bulge cannot describe.
  OdGeDoubleArray bulges;
  for (int i = 0; i < 4; ++i)
    bulges.append(i == 0 ? 0.5 : 0.0);
  bulged->appendLoop(OdDbHatch::kExternal, square, bulges);
  EXPECT_EQ(bulged->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))), eCannotScaleNonUniformly);

  const std::string says = ezdxfSays(saveDxf(db, "user.dxf"), R"(
h = msp.query('HATCH')[0]
print(h.dxf.pattern_type, len(h.pattern.lines), round(h.pattern.lines[0].angle, 6))
)");
  // Pattern type 0 is the user-defined one, followed by the two families and the first one's angle
  // in degrees after the turn.
  EXPECT_EQ(says, "0 2 135.0\n");
}

// Loops from boundary entities name them: the hatch becomes a reactor of
// each, the loops read them back, and the edges are where they are.
TEST(DbImportMembers, HatchLoopsFromBoundaryEntitiesAreAssociative)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectIdArray ids;
  // The line runs from (0, 0) to (10, 0) and the arc, centred on (5, 0), from (10, 0) back to (0,
  // 0): together they close a half disc.
  OdDbLinePtr l1 = OdDbLine::createObject();
  l1->setStartPoint(OdGePoint3d(0, 0, 0));
  l1->setEndPoint(OdGePoint3d(10, 0, 0));
  ids.append(append(db, l1));
  OdDbArcPtr a = OdDbArc::createObject();
  a->setCenter(OdGePoint3d(5, 0, 0));
  a->setRadius(5);
  a->setStartAngle(0);
  a->setEndAngle(kPi);
  ids.append(append(db, a));
  OdDbHatchPtr h = OdDbHatch::createObject();
  h->setPattern(OdDbHatch::kPreDefined, L"SOLID");
  // The hatch goes into the drawing before it gets its loop, so it has the id that the boundary
  // entities are to name as their reactor.
  append(db, h);
  h->setAssociative(true);
  h->appendLoop(OdDbHatch::kExternal, ids);
  OdDbObjectIdArray got;
  h->getAssocObjIdsAt(0, got);
  ASSERT_EQ(got.length(), 2u);
  // The ids must come back in the order given, since the edges below are looked up in that same
  // order: line first, arc second.
  EXPECT_EQ(got[0], ids[0]);
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    const OdDbObjectIdArray reactors = ids[i].openObject()->getPersistentReactors();
    ASSERT_EQ(reactors.length(), 1u);
    EXPECT_EQ(reactors[0], h->objectId());
  }
  const std::vector<OdDbHatch::Loop> loops = h->loops();
  ASSERT_EQ(loops[0].edges.size(), 2u);
  EXPECT_EQ(loops[0].edges[1].type, OdDbHatch::kCirArc);
  EXPECT_NEAR(loops[0].edges[1].radius, 5, 1e-12);
  // Filled: one shell over the half disc.
  Scene scene(db);
  scene.draw(h.get());
  ASSERT_EQ(scene.rec.of("shell").size(), 1u);
  // A loop of points named after its boundary later.
  OdDbHatchPtr byPoints = OdDbHatch::createObject();
  append(db, byPoints);
  OdGePoint2dArray tri;
  for (const auto& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(0, 1)})
    tri.append(p);
  byPoints->appendLoop(OdDbHatch::kExternal, tri, OdGeDoubleArray());
  byPoints->setAssociative(true);
  OdDbObjectIdArray one;
  one.append(ids[0]);
  byPoints->setAssocObjIdsAt(0, one);
  // The array still holds two ids from the first hatch, so a length of 1 also shows that the call
  // replaces its contents instead of adding to them.
  byPoints->getAssocObjIdsAt(0, got);
  ASSERT_EQ(got.length(), 1u);
  EXPECT_EQ(got[0], ids[0]);
  // The line now bounds both hatches and carries one reactor for each; a second hatch must not
  // push out the first.
  EXPECT_EQ(ids[0].openObject()->getPersistentReactors().length(), 2u);
  // The hatch has one loop, so index 1 is just past the end.
  EXPECT_THROW(byPoints->setAssocObjIdsAt(1, one), OdError);
  const std::string says = ezdxfSays(saveDxf(db, "assoc.dxf"), R"(
h = msp.query('HATCH')[0]
print(h.dxf.associative, len(h.paths[0].source_boundary_objects))
h = msp.query('HATCH')[1]
print(h.dxf.associative, len(h.paths[0].source_boundary_objects), len(h.paths[0].vertices))
)");
  // Naming a boundary afterwards leaves the geometry alone: the second hatch has one source object
  // and still the three vertices it was made from.
  EXPECT_EQ(says, "1 2\n1 1 3\n");
}

// A region made of curves is saved as a REGION: its data reads back (here
// and, in files of the versions that keep it as text, in ezdxf) as the same
// face, and it draws as its loops.
TEST(DbImportMembers, RegionsFromCurvesAreSavedAndDrawn)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdRxObjectPtrArray curves;
  // The corners lie at z = 1, off the origin plane, so that losing the height would show in the
  // drawn points.
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 1), OdGePoint3d(6, 0, 1), OdGePoint3d(6, 4, 1),
                                 OdGePoint3d(0, 4, 1)};
  for (int i = 0; i < 4; ++i)
  {
    OdDbLinePtr l = OdDbLine::createObject();
    // Every other side runs backwards: chaining turns them round.
    l->setStartPoint(i % 2 ? corners[(i + 1) % 4] : corners[i]);
    // Side 1, for example, runs from (6, 4) to (6, 0), against the direction of side 0 that ends
    // at (6, 0).
    l->setEndPoint(i % 2 ? corners[i] : corners[(i + 1) % 4]);
    // The list holds a counted pointer of its own, so the line outlives the loop's variable; the
    // cases below share these same curves.
    curves.append(OdRxObjectPtr(l.get()));
  }
  OdDbCirclePtr hole = OdDbCircle::createObject();
  hole->setCenter(OdGePoint3d(3, 2, 1));
  hole->setRadius(1);
  // The circle goes last, so the first n curves give each case: 5 are the square with its hole, 4
  // the square alone and 3 a chain with one side open.
  curves.append(OdRxObjectPtr(hole.get()));

  const struct
  {
    const char* what;
    int curves; // the first n of the list
    OdResult result;
    int regions;
  } cases[] = {{"square with a hole", 5, eOk, 1}, {"open chain", 3, eInvalidInput, 0}, {"square", 4, eOk, 1}};
  OdDbRegionPtr withHole, plain;
  for (const auto& c : cases)
  {
    // Fresh arrays for each case, so that the number of regions counted belongs to this call
    // alone.
    OdRxObjectPtrArray in, out;
    for (int i = 0; i < c.curves; ++i)
      in.append(curves[i]);
    EXPECT_EQ(OdDbRegion::createFromCurves(in, out), c.result) << c.what;
    ASSERT_EQ(int(out.length()), c.regions) << c.what;
    if (c.regions)
      (c.curves == 5 ? withHole : plain) = OdDbRegion::cast(out[0].get());
  }
  ASSERT_FALSE(withHole.isNull());
  double area = 0;
  ASSERT_EQ(withHole->getArea(area), eOk);
  // 6 * 4 less the hole's pi is about 20.858.
  EXPECT_NEAR(area, 24 - kPi, 0.01);
  OdGeVector3d n;
  ASSERT_EQ(plain->getNormal(n), eOk);
  EXPECT_TRUE(n.isEqualTo(OdGeVector3d::kZAxis));
  withHole->setDatabaseDefaults(db);
  append(db, withHole);
  plain->setDatabaseDefaults(db);
  append(db, plain);
  // Moved after it was appended, to x from 10 to 16; what is written must be the moved body and
  // not the one first made.
  ASSERT_EQ(plain->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);

  Scene scene(db);
  scene.draw(withHole.get());
  // One polyline for the outline and one for the hole.
  ASSERT_EQ(scene.rec.of("polyline").size(), 2u);
  for (const OdGePoint3d& p : pointsOf(scene, "polyline"))
    EXPECT_NEAR(p.z, 1, 1e-12);

  for (const OdDb::DwgVersion version : {OdDb::vAC32, OdDb::vAC24})
  {
    const std::string path = saveDxf(db, version == OdDb::vAC24 ? "region2010.dxf" : "region.dxf", version);
    OdDbDatabasePtr back = readDrawing(path);
    ASSERT_FALSE(back.isNull());
    int regions = 0;
    for (const auto& e : modelEntities(back))
      if (OdDbRegion* r = OdDbRegion::cast(e.get()).get())
      {
        ++regions;
        // Areas tell the two regions apart without relying on their order: 24 for the square,
        // about 20.86 for the one with the hole. A translation does not change either.
        double a = 0;
        ASSERT_EQ(r->getArea(a), eOk);
        EXPECT_TRUE(std::fabs(a - 24) < 1e-9 || std::fabs(a - (24 - kPi)) < 0.01) << a;
      }
    EXPECT_EQ(regions, 2);
    if (version == OdDb::vAC24)
    {
      // The square moved by 10: ezdxf's modeller reader makes its face.
      const std::string says = ezdxfSays(path, R"(
from ezdxf.acis import api
r = msp.query('REGION')[1]
body = api.load(r.sat)[0]
mesh = api.mesh_from_body(body)[0]
print(len(mesh.vertices), len(mesh.faces), sorted(round(v.x, 6) for v in mesh.vertices))
)");
      // Index 1 is the square appended second: four vertices in one face, two at x = 10 and two at
      // x = 16.
      EXPECT_EQ(says, "4 1 [10.0, 10.0, 16.0, 16.0]\n");
    }
  }
}

// A multi-polygon fills like a hatch and shows its loops; it keeps them
// through DXF, where ezdxf reads its paths.
TEST(DbImportMembers, MultiPolygonsAreFilledAndOutlined)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbMPolygonPtr p = OdDbMPolygon::createObject();
  p->setDatabaseDefaults(db);
  p->setNormal(OdGeVector3d::kZAxis);
  p->setElevation(3);
  p->setPattern(OdDbHatch::kPreDefined, L"SOLID");
  OdGePoint2dArray outer, inner;
  // Outer and inner run the same way round, so the hole follows from one loop lying inside the
  // other and not from opposite directions.
  for (const auto& q : {OdGePoint2d(0, 0), OdGePoint2d(8, 0), OdGePoint2d(8, 8), OdGePoint2d(0, 8)})
    outer.append(q);
  for (const auto& q : {OdGePoint2d(2, 2), OdGePoint2d(6, 2), OdGePoint2d(6, 6), OdGePoint2d(2, 6)})
    inner.append(q);
  ASSERT_EQ(p->appendMPolygonLoop(outer, OdGeDoubleArray()), eOk);
  ASSERT_EQ(p->appendMPolygonLoop(inner, OdGeDoubleArray()), eOk);
  // Two points enclose no area. The refusal is a result code here and not an exception, and the
  // count after it must still be 2.
  OdGePoint2dArray two;
  two.append(OdGePoint2d(0, 0));
  two.append(OdGePoint2d(1, 1));
  EXPECT_EQ(p->appendMPolygonLoop(two, OdGeDoubleArray()), eInvalidInput);
  EXPECT_EQ(p->numMPolygonLoops(), 2);
  // Choosing the predefined pattern SOLID is what makes the fill solid; no call here sets a solid
  // fill by itself.
  EXPECT_TRUE(p->isSolidFill());
  append(db, p);

  Scene scene(db);
  scene.draw(p.get());
  const auto shells = scene.rec.of("shell");
  ASSERT_EQ(shells.size(), 1u);
  // Four outer and four inner corners in a single shell: the hole is part of the filled shape. Two
  // shells would paint the hole over.
  EXPECT_EQ(shells[0].points.size(), 8u);
  EXPECT_EQ(scene.rec.of("polyline").size(), 2u);
  for (const OdGePoint3d& q : pointsOf(scene, "polyline"))
    EXPECT_NEAR(q.z, 3, 1e-12);

  const std::string path = saveDxf(db, "mpolygon.dxf");
  OdDbDatabasePtr back = readDrawing(path);
  OdDbMPolygonPtr r = OdDbMPolygon::cast(firstOf(back, "MPOLYGON").get());
  ASSERT_FALSE(r.isNull());
  ASSERT_EQ(r->numMPolygonLoops(), 2);
  OdGePoint2dArray v;
  OdGeDoubleArray b;
  r->getMPolygonLoopAt(1, v, b);
  ASSERT_EQ(v.length(), 4u);
  // Loop 1 is the inner square, whose third corner is (6, 6); this checks that both the order of
  // loops and the order of points are kept.
  EXPECT_TRUE(v[2].isEqualTo(OdGePoint2d(6, 6)));
  const std::string says = ezdxfSays(path, R"(
m = msp.query('MPOLYGON')[0]
print(len(m.paths), m.dxf.solid_fill, [len(p.vertices) for p in m.paths])
)");
  EXPECT_EQ(says, "2 1 [4, 4]\n");

  // A file's polygon with a fill colour of its own fills in that colour and
  // keeps the entity's for its outline.
  OdDbDatabasePtr filled = readDrawing(makeFixture("filled.dxf", R"(
doc = ezdxf.new('R2018')
m = doc.modelspace().add_mpolygon(color=1)
m.paths.add_polyline_path([(0, 0), (8, 0), (8, 8), (0, 8)])
m.set_solid_fill(3)
doc.saveas(path)
)"));
  ASSERT_FALSE(filled.isNull());
  OdDbEntityPtr fp = firstOf(filled, "MPOLYGON");
  ASSERT_FALSE(fp.isNull());
  Scene fs(filled);
  fs.draw(fp.get());
  ASSERT_EQ(fs.rec.of("shell").size(), 1u);
  // Colour 3 was given to the fill and colour 1 to the entity, so a mix-up of the two would show
  // in either this check or the outline's.
  EXPECT_EQ(fs.rec.of("shell")[0].color.colorIndex(), 3);
  ASSERT_EQ(fs.rec.of("polyline").size(), 1u);
  EXPECT_EQ(fs.rec.of("polyline")[0].color.colorIndex(), 1);
}

namespace
{
// Keeps the style each text was drawn with.
struct TextStyles : TraitsRecorder
{
  std::vector<OdGiTextStyle> styles;
  void textProc(const OdGePoint3d& pos, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg, OdInt32 len,
                bool raw, const OdGiTextStyle* style, const OdGeVector3d* ext) override
  {
    // A copy is kept, since the pointer is the caller's. A null style is stored as a default one,
    // so there is exactly one entry for each text drawn.
    styles.push_back(style ? *style : OdGiTextStyle());
    // Handing the call on keeps the base recorder working as it would without this override.
    TraitsRecorder::textProc(pos, u, v, msg, len, raw, style, ext);
  }
};
} // namespace

// Mirrored texts draw mirrored, and justified texts placed by their
// alignment point start where they are drawn.
TEST(DbImportMembers, TextsDrawMirroredAndAlignedAsSet)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  const struct
  {
    // The four combinations show that the two flags are independent: setting one must neither set
    // nor clear the other.
    bool x, y;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases)
  {
    OdDbTextPtr t = OdDbText::createObject();
    t->setDatabaseDefaults(db);
    t->setTextString(L"Mirror");
    t->setHeight(2);
    t->setMirroredInX(c.x);
    t->setMirroredInY(c.y);
    append(db, t);
    EXPECT_EQ(t->isMirroredInX(), c.x);
    EXPECT_EQ(t->isMirroredInY(), c.y);
    // The drawing is set up by hand because the recorder has to be TextStyles. Context,
    // destination and the recorder's link back to the vectorizer are all in place before draw is
    // called.
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    OdGiBaseVectorizer vec;
    TextStyles rec;
    vec.setDrawContext(ctx.get());
    vec.setDestGeometry(&rec);
    rec.ctx = &vec;
    vec.draw(t.get());
    ASSERT_EQ(rec.styles.size(), 1u);
    // Mirrored in X reaches the style as backward and mirrored in Y as upside down.
    EXPECT_EQ(rec.styles[0].isBackward(), c.x);
    EXPECT_EQ(rec.styles[0].isUpsideDown(), c.y);
  }
  // Centred on (20, 0): the start moves left by half the drawn width, and
  // drawing starts there.
  OdDbTextPtr t = OdDbText::createObject();
  t->setDatabaseDefaults(db);
  t->setTextString(L"Centred");
  t->setHeight(1);
  t->setHorizontalMode(OdDb::kTextCenter);
  t->setAlignmentPoint(OdGePoint3d(20, 0, 0));
  append(db, t);
  // Called once the text, height, mode and alignment point are set and the text is in the drawing,
  // because the start depends on the width of the text as drawn.
  t->adjustAlignment();
  Scene scene(db);
  scene.draw(t.get());
  const auto texts = scene.rec.of("text");
  ASSERT_EQ(texts.size(), 1u);
  // The stored position and the recorded start must agree: two ways of measuring the same text
  // would pull them apart.
  EXPECT_TRUE(t->position().isEqualTo(texts[0].points[0], OdGeTol(1e-9)));
  EXPECT_LT(t->position().x, 20.0);

  const std::string says = ezdxfSays(saveDxf(db, "mirror.dxf"), R"(
print(' '.join(str(t.dxf.text_generation_flag) for t in msp.query('TEXT')))
)");
  // In DXF the generation flag is a sum of bits, 2 for backward and 4 for upside down, so both
  // give 6. The last 0 is the centred text.
  EXPECT_EQ(says, "0 2 4 6 0\n");
}

// Multi-line texts keep their plane, direction and spacing style; their
// actual width grows with their longest line.
TEST(DbImportMembers, MultiLineTextPlaneDirectionAndWidth)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbMTextPtr m = OdDbMText::createObject();
  m->setDatabaseDefaults(db);
  m->setTextHeight(1);
  // In the contents \P starts a new paragraph, so this text has two lines, "short" and "a much
  // longer line"; the second sets the width.
  m->setContents(L"short\\Pa much longer line");
  append(db, m);
  // The direction (0, 1, 0) is perpendicular to this normal and so lies in the text's plane.
  m->setNormal(OdGeVector3d(0, 0, -1));
  m->setDirection(OdGeVector3d(0, 1, 0));
  m->setLineSpacingStyle(OdDbMText::kExactly);
  // A vector along the normal has no part in the text's plane and so gives no direction. The two
  // checks after it show that plane and direction stay as they were.
  EXPECT_THROW(m->setDirection(OdGeVector3d(0, 0, 5)), OdError);
  EXPECT_TRUE(m->direction().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(m->normal().isEqualTo(OdGeVector3d(0, 0, -1)));
  const double wide = m->actualWidth();
  m->setContents(L"short");
  const double narrow = m->actualWidth();
  EXPECT_GT(narrow, 0.0);
  // The longest line falls from 18 characters to 5. A width kept from the first contents would
  // make both values equal.
  EXPECT_GT(wide, narrow * 2);
  EXPECT_GT(m->actualHeight(), 0.0);
  const std::string says = ezdxfSays(saveDxf(db, "mtext.dxf"), R"(
t = msp.query('MTEXT')[0]
print(t.dxf.line_spacing_style, tuple(round(c, 6) for c in t.dxf.text_direction), tuple(t.dxf.extrusion))
)");
  // The 2 is the exact line spacing style; direction and normal come through unchanged.
  EXPECT_EQ(says, "2 (0.0, 1.0, 0.0) (0.0, 0.0, -1.0)\n");
}

// The fonts a multi-line text is measured with are found once, yet the
// width follows a change of its style and of the fall-back font that
// stands in for a missing one.
TEST(DbImportMembers, MultiLineTextWidthFollowsItsStyleAndTheFallBackFont)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbTextStyleTableRecordPtr style = db->getTextStyleStandardId().safeOpenObject(OdDb::kForWrite);
  // A font file that is not found makes the text be measured with the fall-back font, which is
  // what lets the later change of that font show in the width.
  style->setFileName(L"no-such-font.shx");
  // The style is opened for writing just while it is changed and is held for reading while the
  // text is measured.
  style->downgradeOpen();
  OdDbMTextPtr m = OdDbMText::createObject();
  m->setDatabaseDefaults(db);
  m->setTextHeight(1);
  m->setContents(L"iiiiiiii");
  append(db, m);
  // Remembered so that it can be put back: the fall-back font is set by a free function and not on
  // this database, so it would otherwise stay changed for whatever runs afterwards.
  const OdString fallback = odgiFallbackFont();
  const double first = m->actualWidth();
  ASSERT_GT(first, 0.0);
  // Asked again with nothing changed, the width must be the same number.
  EXPECT_DOUBLE_EQ(m->actualWidth(), first);

  style->upgradeOpen();
  style->setXScale(2.0);
  style->downgradeOpen();
  // Twice the x scale gives twice the width, so anything remembered from the first measuring must
  // not hide the style's new scale.
  EXPECT_NEAR(m->actualWidth(), 2 * first, 1e-9 * first);

  odgiSetFallbackFont(L"DejaVu Sans Mono");
  const double mono = m->actualWidth();
  // Put back before the checks, so that the next measurement uses the first font again.
  odgiSetFallbackFont(fallback);
  // A monospaced face gives the narrow letter a full cell.
  EXPECT_GT(mono, 2 * first * 1.3);
  // Back to the earlier width: the measuring has to follow the font in both directions and not
  // merely the first change.
  EXPECT_NEAR(m->actualWidth(), 2 * first, 1e-9 * first);
}

// Meshes built vertex by vertex: grid sizes, polyface counts and face
// edges, the kinds files tell them apart by, and their limits.
TEST(DbImportMembers, MeshSizesPolyfaceFacesAndFaceEdges)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbPolygonMeshPtr grid = OdDbPolygonMesh::createObject();
  append(db, grid);
  // 2 rows of 3 need exactly the 6 vertices added below. The refused size of 0 leaves the 2 in
  // place, as ezdxf's m_count shows.
  grid->setMSize(2);
  grid->setNSize(3);
  grid->setNClosed(true);
  EXPECT_THROW(grid->setMSize(0), OdError);
  for (int i = 0; i < 6; ++i)
  {
    OdDbPolygonMeshVertexPtr v = OdDbPolygonMeshVertex::createObject();
    // Integer division gives the row and the remainder the column: i = 4 is row 1, column 1, at
    // (1, 1, 4). Vertices therefore go in row by row.
    v->setPosition(OdGePoint3d(i / 3, i % 3, i));
    grid->appendVertex(v);
  }
  // A grid takes vertices of its own class; one that belongs to a 3D polyline is refused.
  EXPECT_THROW(grid->appendVertex(OdDb3dPolylineVertex::createObject()), OdError);

  OdDbPolyFaceMeshPtr pf = OdDbPolyFaceMesh::createObject();
  append(db, pf);
  // The same four corners serve the polyface mesh and, further down, the single face.
  const OdGePoint3d pts[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)};
  for (const OdGePoint3d& p : pts)
  {
    OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::createObject();
    v->setPosition(p);
    pf->appendVertex(v);
  }
  const struct
  {
    // Vertex numbers count from 1 and 0 leaves a place unused. A negative number names the same
    // vertex and marks the edge that starts there as hidden, so -4 is vertex 4. The third face
    // names vertex 5 where there are 4.
    OdInt16 v[4];
    bool ok;
  } faces[] = {{{1, 2, 3, 0}, true}, {{1, 3, -4, 0}, true}, {{1, 2, 5, 0}, false}};
  for (const auto& f : faces)
  {
    OdDbFaceRecordPtr r = OdDbFaceRecord::createObject();
    for (int k = 0; k < 4; ++k)
      r->setVertexAt(k, f.v[k]);
    if (f.ok)
      pf->appendFaceRecord(r);
    else
      EXPECT_THROW(pf->appendFaceRecord(r), OdError);
  }
  // The refused face is not counted: of three offered, two are in the mesh.
  EXPECT_EQ(pf->numVertices(), 4);
  EXPECT_EQ(pf->numFaces(), 2);
  // Once faces have been appended, a further vertex is refused even though it is of the right
  // class, so the vertices have to go in first.
  EXPECT_THROW(pf->appendVertex(OdDbPolyFaceMeshVertex::createObject()), OdError);

  OdDbFacePtr face = OdDbFace::createObject();
  for (int i = 0; i < 4; ++i)
    face->setPointAt(i, pts[i]);
  append(db, face);
  const struct
  {
    // Edge 2 is hidden and then shown again, to check that one edge's flag can be set and cleared
    // alone. At the end edges 0 and 3 are hidden and edges 1 and 2 visible.
    int edge;
    bool visible;
  } edges[] = {{0, false}, {2, false}, {2, true}, {3, false}};
  for (const auto& e : edges)
  {
    if (e.visible)
      face->makeEdgeVisibleAt(e.edge);
    else
      face->makeEdgeInvisibleAt(e.edge);
    EXPECT_EQ(face->isEdgeVisibleAt(e.edge), e.visible);
  }
  // A face has edges 0 to 3, so 4 is the first index out of range.
  EXPECT_THROW(face->isEdgeVisibleAt(4), OdError);
  // Drawn: the two visible edges of the face only.
  Scene scene(db);
  scene.draw(face.get());
  EXPECT_EQ(scene.rec.of("polyline").size(), 2u);
  Scene meshScene(db);
  meshScene.draw(grid.get());
  ASSERT_EQ(meshScene.rec.of("mesh").size(), 1u);
  // Each of the 2 rows has its 3 vertices and the first once more, so 2 * 4 = 8 points.
  EXPECT_EQ(meshScene.rec.of("mesh")[0].points.size(), 8u); // closed in n: a column repeats

  const std::string says = ezdxfSays(saveDxf(db, "meshes.dxf"), R"(
m = msp.query('POLYLINE')[0]
print(m.get_mode(), m.dxf.m_count, m.dxf.n_count, m.is_n_closed)
p = msp.query('POLYLINE')[1]
print(p.get_mode(), len(list(p.faces())))
f = msp.query('3DFACE')[0]
print(f.dxf.invisible)
)");
  // The last line is the face's bit mask of hidden edges: edge 0 gives 1 and edge 3 gives 8,
  // together 9.
  EXPECT_EQ(says, "AcDbPolygonMesh 2 3 True\nAcDbPolyFaceMesh 2\n9\n");
}

// Block transforms are taken apart into position, scale, rotation and
// normal; skewed and singular ones are refused.
TEST(DbImportMembers, BlockTransformsTakeApartIntoTheirParts)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"B");
  // A base point off the origin makes the position differ from the matrix's translation. Under
  // "move", for example, the base point (1, 2, 0) lands at (6, 8, 7).
  block->setOrigin(OdGePoint3d(1, 2, 0));
  const OdDbObjectId blockId = blocks->add(block);
  OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
  ref->setBlockTableRecord(blockId);
  append(db, ref);
  // The axis lies in the XY plane, so this rotation tilts the normal, which a turn about Z would
  // leave as it is.
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 1, 0).normal());
  const struct
  {
    const char* what;
    // In "turn" the uneven scaling acts before the rotation, so the axes stay at right angles and
    // the parts can hold it. The other order could skew them.
    OdGeMatrix3d m;
  } good[] = {{"move", OdGeMatrix3d::translation(OdGeVector3d(5, 6, 7))},
              {"turn", OdGeMatrix3d::rotation(1.2, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(OdGeScale3d(2, 3, 4))},
              {"mirror", OdGeMatrix3d::scaling(OdGeScale3d(-2, 2, 2))},
              {"tilted plane", OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)) * tilt}};
  for (const auto& c : good)
  {
    ref->setBlockTransform(c.m);
    // Setting takes the matrix apart and reading builds it again from the parts, so equality shows
    // that no part was lost. The same reference is reused, so nothing may linger from the matrix
    // before.
    EXPECT_TRUE(ref->blockTransform().isEqualTo(c.m, OdGeTol(1e-9))) << c.what;
  }
  OdGeMatrix3d skew;
  // x gains half of y, which tips the y axis to (0.5, 1, 0): no longer at right angles to x, and
  // so not to be expressed by scales and a rotation.
  skew(0, 1) = 0.5;
  const OdGeMatrix3d before = ref->blockTransform();
  EXPECT_THROW(ref->setBlockTransform(skew), OdError);
  EXPECT_THROW(ref->setBlockTransform(OdGeMatrix3d::scaling(0.0)), OdError);
  // Both refusals must come before any part is stored, or the reference would be left half
  // changed.
  EXPECT_TRUE(ref->blockTransform().isEqualTo(before));

  // A transformed copy moves, the entity stays.
  OdDbLinePtr l = OdDbLine::createObject();
  l->setEndPoint(OdGePoint3d(1, 0, 0));
  OdDbEntityPtr copy;
  ASSERT_EQ(l->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0)), copy), eOk);
  EXPECT_TRUE(OdDbLine::cast(copy.get())->endPoint().isEqualTo(OdGePoint3d(1, 5, 0)));
  EXPECT_TRUE(l->endPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
  // Scaled unevenly, circles and arcs become ellipses through the same
  // points.
  const OdGeMatrix3d uneven = OdGeMatrix3d::scaling(OdGeScale3d(3, 1, 1));
  // Stretched by 3 in x, centre (1, 1) goes to (3, 1), and radius 2 becomes half axes of 6 and 2,
  // a ratio of 1/3.
  OdDbCirclePtr c = OdDbCircle::createObject();
  c->setCenter(OdGePoint3d(1, 1, 0));
  c->setRadius(2);
  OdDbArcPtr a = OdDbArc::createObject();
  a->setRadius(2);
  a->setStartAngle(0);
  a->setEndAngle(kPi / 2);
  const struct
  {
    OdDbEntity* source;
    // The circle must end where it starts, at (3 + 6, 1) = (9, 1). The arc's end (0, 2) has x = 0,
    // so the stretch leaves it in place.
    OdGePoint3d center, end;
    bool closed;
  } round[] = {{c.get(), OdGePoint3d(3, 1, 0), OdGePoint3d(9, 1, 0), true},
               {a.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0), false}};
  for (const auto& r : round)
  {
    ASSERT_EQ(r.source->getTransformedCopy(uneven, copy), eOk);
    OdDbEllipsePtr e = OdDbEllipse::cast(copy.get());
    ASSERT_FALSE(e.isNull());
    EXPECT_TRUE(e->center().isEqualTo(r.center));
    EXPECT_NEAR(e->majorAxis().length(), 6, 1e-9);
    EXPECT_NEAR(e->radiusRatio(), 1.0 / 3, 1e-9);
    EXPECT_EQ(e->isClosed(), r.closed);
    // The end angle is the ellipse's parameter and not the angle seen from the centre, so the
    // point is the centre plus major axis times cosine plus minor axis times sine.
    const OdGePoint3d end = e->center() + e->majorAxis() * std::cos(e->endAngle()) +
                            e->minorAxis() * std::sin(e->endAngle());
    EXPECT_TRUE(end.isEqualTo(r.end, OdGeTol(1e-9))) << end.x << " " << end.y;
  }
}

// A reference with a spatial filter is drawn cut to the boundary, wherever
// it has moved since; disabled, it is drawn whole.
TEST(DbImportMembers, SpatialFiltersClipTheirReference)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"LONG");
  const OdDbObjectId blockId = blocks->add(block);
  OdDbLinePtr l = OdDbLine::createObject();
  // Much longer than the clip window on both sides, so a cut shows at either end.
  l->setStartPoint(OdGePoint3d(-100, 0, 0));
  l->setEndPoint(OdGePoint3d(100, 0, 0));
  block->appendOdDbEntity(l);
  OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
  ref->setBlockTableRecord(blockId);
  append(db, ref);
  ref->setPosition(OdGePoint3d(0, 0, 0));
  OdGiClipBoundary clip;
  // Two points are opposite corners of a rectangle, here from -10 to 10 both ways.
  clip.m_Points.append(OdGePoint2d(-10, -10));
  clip.m_Points.append(OdGePoint2d(10, 10));
  // The inverse is taken while the reference stands where it was clipped. It ties the boundary to
  // the block and not to the drawing, which is what lets the clip follow a later move.
  clip.m_xInverseBlockRefXForm = ref->blockTransform().inverse();
  OdDbSpatialFilterPtr f = OdDbSpatialFilter::createFilterOf(ref);
  f->setDefinition(clip);
  EXPECT_EQ(OdDbSpatialFilter::filterOf(ref), f->objectId());
  OdGiClipBoundary bad = clip;
  // One point bounds nothing. The good definition set before must remain, since the extents below
  // are still cut to it.
  bad.m_Points.removeLast();
  EXPECT_THROW(f->setDefinition(bad), OdError);
  // Moved after clipping: the clip goes along.
  ref->setPosition(OdGePoint3d(50, 0, 0));

  auto extentX = [&](double& lo, double& hi) {
    // A new scene for each call, so points of an earlier drawing do not count. If nothing is
    // drawn, lo stays above hi at the far values and the checks fail.
    Scene scene(db);
    scene.draw(ref.get());
    lo = 1e300;
    hi = -1e300;
    for (const OdGePoint3d& p : pointsOf(scene, "polyline"))
    {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
  };
  double lo = 0, hi = 0;
  extentX(lo, hi);
  EXPECT_NEAR(lo, 40, 1e-6);
  EXPECT_NEAR(hi, 60, 1e-6);
  OdGeExtents3d box;
  // Extents are asked for separately from drawing, and both have to respect the filter.
  ASSERT_EQ(ref->getGeomExtents(box), eOk);
  EXPECT_NEAR(box.minPoint().x, 40, 1e-6);
  EXPECT_NEAR(box.maxPoint().x, 60, 1e-6);
  // Disabling leaves the definition in place: the whole line comes back here, and enabling it
  // again is enough for the saved file to carry the clip.
  f->setEnabled(false);
  ASSERT_EQ(ref->getGeomExtents(box), eOk);
  EXPECT_NEAR(box.maxPoint().x, 150, 1e-6);
  extentX(lo, hi);
  EXPECT_NEAR(lo, -50, 1e-6);
  EXPECT_NEAR(hi, 150, 1e-6);
  f->setEnabled(true);

  // The filter goes through DXF with its boundary.
  OdDbDatabasePtr back = readDrawing(saveDxf(db, "clip.dxf"));
  OdDbBlockReferencePtr r = OdDbBlockReference::cast(firstOf(back, "INSERT").get());
  ASSERT_FALSE(r.isNull());
  OdDbSpatialFilterPtr rf = OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(r).openObject().get());
  ASSERT_FALSE(rf.isNull());
  OdGiClipBoundary got;
  ASSERT_TRUE(rf->getDefinition(got));
  ASSERT_EQ(got.m_Points.length(), 2u);
  // The matrix must come back along with the points: the file holds the reference at its moved
  // place, and without the matrix the window could not be related to it.
  EXPECT_TRUE(got.m_Points[1].isEqualTo(OdGePoint2d(10, 10)));
  EXPECT_TRUE(got.m_xInverseBlockRefXForm.isEqualTo(clip.m_xInverseBlockRefXForm));
}

// Aborting a transaction gives back what the drawing was: changed objects,
// added ones, the tables and the header; ending one keeps its changes.
TEST(DbImportMembers, TransactionsAbortToTheStateBefore)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbLinePtr kept = OdDbLine::createObject();
  kept->setEndPoint(OdGePoint3d(1, 0, 0));
  const OdDbObjectId keptId = append(db, kept);
  // The test lets go of its own pointer and keeps the id, so that each later look at the line
  // opens it from the database anew.
  kept.release();
  auto count = [&] {
    int n = 0;
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
      ++n;
    return n;
  };
  // No transaction has been started yet, so there is none to end.
  EXPECT_THROW(db->endTransaction(), OdError);

  // In the nested pass the changes are made inside an inner transaction that is ended, and the
  // outer one is then aborted. Ending the inner one hands its changes to the outer, so both passes
  // must finish in the same state.
  for (const bool nested : {false, true})
  {
    db->startTransaction();
    if (nested)
      db->startTransaction();
    {
      // Opened in a scope of its own, so the changed line is released again before the transaction
      // is ended or aborted.
      OdDbLinePtr l = keptId.safeOpenObject(OdDb::kForWrite);
      l->setEndPoint(OdGePoint3d(9, 9, 9));
      l->setColorIndex(3);
    }
    OdDbLinePtr added = OdDbLine::createObject();
    const OdDbObjectId addedId = append(db, added);
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    // The same name is added in both passes, so the second one also relies on the first abort
    // having taken the layer out of the table.
    layer->setName(L"NEW");
    layers->add(layer);
    db->setHeaderDouble("$LTSCALE", 40, 7.0);
    EXPECT_EQ(count(), 2);
    if (nested)
    {
      db->endTransaction();
      EXPECT_EQ(db->numActiveTransactions(), 1);
    }
    db->abortTransaction();
    EXPECT_EQ(db->numActiveTransactions(), 0);
    OdDbLinePtr l = keptId.safeOpenObject();
    EXPECT_TRUE(l->endPoint().isEqualTo(OdGePoint3d(1, 0, 0))) << nested;
    // 256 is the colour index for ByLayer, which the line had before it was given 3.
    EXPECT_EQ(l->colorIndex(), 256) << nested;
    EXPECT_EQ(count(), 1) << nested;
    // The id outlives the abort but answers as erased, so code that still holds it can tell that
    // the object has gone.
    EXPECT_TRUE(addedId.isErased()) << nested;
    OdDbSymbolTablePtr table = db->getLayerTableId().safeOpenObject();
    EXPECT_TRUE(table->getAt(L"NEW").isNull()) << nested;
    EXPECT_EQ(db->getLTSCALE(), 1.0) << nested;
  }
  // Ended: the change stays.
  db->startTransaction();
  {
    // The counterpart to the aborted passes: without it, a transaction that threw away every
    // change would still pass.
    OdDbLinePtr l = keptId.safeOpenObject(OdDb::kForWrite);
    l->setColorIndex(4);
  }
  db->endTransaction();
  EXPECT_EQ(OdDbLine::cast(keptId.openObject().get())->colorIndex(), 4);
}

// A database made empty gets its standard contents after a reserved range
// of handles; new entities take the drawing's current properties.
TEST(DbImportMembers, InitializeAfterReservedHandlesAndDatabaseDefaults)
{
  OdDbDatabasePtr db = OdDbDatabase::createEmpty();
  const OdDbHandle reserved(0x4000);
  // Asking with true makes an id for a handle that has no object, which marks 0x4000 as taken. It
  // has to come before initialize, whose objects are to get handles above it.
  db->getOdDbObjectId(reserved, true);
  db->initialize(OdDb::kMetric);
  EXPECT_EQ(db->getMEASUREMENT(), OdDb::kMetric);
  for (const OdDbObjectId& id : db->allObjectIds())
    EXPECT_GT(OdUInt64(id.handle()), OdUInt64(reserved)) << OdUInt64(id.handle());
  EXPECT_FALSE(db->getModelSpaceId().isNull());
  // Standard contents can be made once; a database that already has them refuses a second call.
  EXPECT_THROW(db->initialize(), OdError);

  OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(L"WALLS");
  const OdDbObjectId layerId = layers->add(layer);
  db->setCLAYER(layerId);
  // Current properties are header variables set by name with their DXF group code: 62 for colour,
  // 40 for the linetype scale and 370 for the lineweight, where 35 means 0.35 mm.
  db->setHeaderInt("$CECOLOR", 62, 5);
  db->setHeaderDouble("$CELTSCALE", 40, 2.0);
  db->setHeaderInt("$CELWEIGHT", 370, 35);
  OdDbLinePtr l = OdDbLine::createObject();
  // Set before the defaults are applied, to show that they replace a colour the entity already
  // has: 5 is expected, not 1.
  l->setColorIndex(1);
  l->setDatabaseDefaults(db);
  EXPECT_EQ(l->layerId(), layerId);
  EXPECT_EQ(l->colorIndex(), 5);
  EXPECT_EQ(l->linetypeScale(), 2.0);
  EXPECT_EQ(l->lineWeight(), OdDb::kLnWt035);
  // No current linetype was set, so the new entity gets the one a fresh drawing starts with,
  // ByLayer.
  EXPECT_EQ(l->linetypeId(), db->getLinetypeByLayerId());
  EXPECT_THROW(OdDbLine::createObject()->setDatabaseDefaults(nullptr), OdError);
}

// Layer descriptions and transparency, text style fonts and flags, and
// entity materials go through DXF, where ezdxf reads them too.
TEST(DbImportMembers, LayerAndTextStyleSettingsGoThroughDxf)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(L"GLASS");
  layers->add(layer);
  layer->setDescription(L"Panes of the front");
  // The value is opacity: 102 of 255 is 0.4 opaque, which ezdxf reports the other way round as a
  // transparency of 0.6.
  layer->setTransparency(OdCmTransparency(OdUInt8(102)));
  OdDbTextStyleTablePtr styles = db->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(L"Style-Arial-BI");
  styles->add(style);
  style->setFileName(L"arial.ttf");
  style->setFont(L"Arial", true, true, 0, 34);
  style->setIsVertical(true);
  style->setIsBackwards(true);
  // The third number is a character set, and 300 does not fit in a byte. Bold and italic were
  // passed as false here, so reading them back as true shows that the refused call changed
  // nothing.
  EXPECT_THROW(style->setFont(L"Arial", false, false, 300, 0), OdError);
  OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
  OdDbDictionaryPtr materials = OdDbDictionary::createObject();
  // The id set as material is that of a dictionary: the test needs just an object in the drawing
  // whose handle can be written and found again.
  const OdDbObjectId materialsId = nod->setAt(L"MATERIALS_OF_TEST", materials);
  OdDbLinePtr l = OdDbLine::createObject();
  l->setEndPoint(OdGePoint3d(1, 1, 0));
  append(db, l);
  l->setMaterial(materialsId);
  EXPECT_EQ(l->materialId(), materialsId);

  const std::string path = saveDxf(db, "records.dxf");
  OdDbDatabasePtr back = readDrawing(path);
  OdDbSymbolTablePtr bl = back->getLayerTableId().safeOpenObject();
  OdDbLayerTableRecordPtr rl = bl->getAt(L"GLASS").safeOpenObject();
  EXPECT_EQ(rl->description(), OdString(L"Panes of the front"));
  EXPECT_EQ(rl->transparency().alpha(), 102);
  OdDbSymbolTablePtr bs = back->getTextStyleTableId().safeOpenObject();
  OdDbTextStyleTableRecordPtr rs = bs->getAt(L"Style-Arial-BI").safeOpenObject();
  OdString face;
  bool bold = false, italic = false;
  // Starting values that differ from the expected ones, so an output left unset cannot pass for a
  // right answer.
  int charset = -1, pitch = -1;
  rs->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(face, OdString(L"Arial"));
  EXPECT_TRUE(bold && italic);
  EXPECT_EQ(pitch, 34);
  EXPECT_TRUE(rs->isVertical());
  EXPECT_TRUE(rs->isBackwards());
  EXPECT_FALSE(rs->isUpsideDown());
  OdDbEntityPtr rline = firstOf(back, "LINE");
  EXPECT_FALSE(rline->materialId().isNull());

  const std::string says = ezdxfSays(path, R"(
la = doc.layers.get('GLASS')
print(la.description, round(la.transparency, 2))
s = doc.styles.get('Style-Arial-BI')
print(s.get_extended_font_data(), s.dxf.flags & 4, s.dxf.generation_flags)
print(msp.query('LINE')[0].dxf.material_handle != '')
)");
  // Flag 4 is vertical text and generation flag 2 is backward. An upside-down style would add 4 to
  // the latter, giving 6.
  EXPECT_EQ(says, "Panes of the front 0.6\n('Arial', True, True) 4 2\nTrue\n");
}

// Fit data makes the curve through the points; it reads back, and ezdxf
// finds the same points.
TEST(DbImportMembers, SplineFitDataGoesThroughDxf)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbSplinePtr s = OdDbSpline::createObject();
  OdGePoint3dArray fit;
  for (const auto& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 3, 0), OdGePoint3d(5, -1, 0), OdGePoint3d(8, 2, 0)})
    fit.append(p);
  // Degree 3, tolerance 0, a start tangent along x and a zero vector for the end, which leaves the
  // end without a given direction.
  s->setFitData(fit, 3, 0.0, OdGeVector3d(1, 0, 0), OdGeVector3d());
  append(db, s);
  EXPECT_TRUE(s->hasFitData());
  EXPECT_GE(s->numControlPoints(), 4);
  OdGePoint3dArray bad = fit;
  // The last point twice in a row gives a chord of zero length. The refused data must not replace
  // the good fit points, which are the ones saved below.
  bad.append(bad.last());
  EXPECT_THROW(s->setFitData(bad, 3, 0.0, OdGeVector3d(), OdGeVector3d()), OdError);
  // Drawn through its points.
  Scene scene(db);
  scene.draw(s.get());
  EXPECT_FALSE(scene.rec.prims.empty());

  const std::string path = saveDxf(db, "fit.dxf");
  OdDbSplinePtr r = OdDbSpline::cast(firstOf(readDrawing(path), "SPLINE").get());
  ASSERT_FALSE(r.isNull());
  OdGePoint3dArray got;
  int degree = 0;
  double tol = -1;
  bool tangents = false;
  OdGeVector3d st, et;
  ASSERT_TRUE(r->getFitData(got, degree, tol, tangents, st, et));
  ASSERT_EQ(got.length(), 4u);
  EXPECT_TRUE(got[2].isEqualTo(OdGePoint3d(5, -1, 0)));
  // One given tangent is enough for the flag to be true, although the end vector was zero.
  EXPECT_TRUE(tangents);
  EXPECT_TRUE(st.isEqualTo(OdGeVector3d(1, 0, 0)));
  const std::string says = ezdxfSays(path, R"(
s = msp.query('SPLINE')[0]
print(len(s.fit_points), [round(c, 6) for c in s.fit_points[1]], round(s.construction_tool().point(0.0).x, 6))
)");
  // At parameter 0 the curve built by ezdxf is at the first fit point, whose x is 0.
  EXPECT_EQ(says, "4 [2.0, 3.0, 0.0] 0.0\n");
}

// Regions read from files with broken data (pointers out of range, cycles,
// lengths past the end) draw what they can and never hang or throw.
TEST(DbImportMembers, BrokenRegionDataIsReadSafely)
{
  const std::string head = "'700 0 1 0', '@3 abc @3 7.0 @3 now', '1 1e-06 1e-10', ";
  const struct
  {
    const char* what;
    // Records refer to one another as $n, counted from 0, with $-1 for none, and @n gives the
    // length of the string after it. In the second case the face is record 0 and names loop $1,
    // which names $1 again as its next, so following the chain blindly would never end.
    const char* records;
    int loops; // loops read
  } cases[] = {
      {"pointer past the end", "'face $-1 -1 $-1 $-1 $99 $2 $-1 $4 forward single out #'", 0},
      {"loop naming itself next",
       "'face $-1 -1 $-1 $-1 $1 $-1 $-1 $-1 forward single out #', 'loop $-1 -1 $-1 $1 $2 $0 #', "
       "'coedge $-1 -1 $-1 $2 $2 $-1 $3 forward $1 $-1 #', "
       "'edge $-1 -1 $-1 $4 0 $4 1 $2 $5 forward @7 unknown #', 'vertex $-1 -1 $-1 $3 $6 #', "
       "'straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #', 'point $-1 -1 $-1 0 0 0 #'",
       0},
      {"string longer than the data", "'face $-1 -1 $-1 @99999999999999999999999 x #'", 0},
      {"numbers that are not", "'point $-1 -1 $-1 x y z #', 'face $-1 -1 $-1 $-1 $x $-1 $-1 $-1 #'", 0},
  };
  for (const auto& c : cases)
  {
    // The head and the case's records are already quoted and separated as Python list items, so
    // they can be spliced into the list that becomes the region's data.
    OdDbDatabasePtr db = readDrawing(makeFixture("broken.dxf", std::string(R"(
doc = ezdxf.new('R2010')
r = doc.modelspace().add_region()
r.sat = [)") + head + c.records + R"(, 'End-of-ACIS-data']
doc.saveas(path)
)"));
    ASSERT_FALSE(db.isNull()) << c.what;
    // The entity itself has to be read even though its body is of no use; a bad body must not cost
    // the drawing the region.
    OdDbRegionPtr r = OdDbRegion::cast(firstOf(db, "REGION").get());
    ASSERT_FALSE(r.isNull()) << c.what;
    EXPECT_EQ(int(r->loopPoints(0.01).size()), c.loops) << c.what;
    double area = 0;
    // An area is refused with an error rather than answered as 0, so a caller can tell broken data
    // from a small region.
    EXPECT_NE(r->getArea(area), eOk) << c.what;
    Scene scene(db);
    scene.draw(r.get());
    EXPECT_TRUE(scene.rec.of("polyline").empty()) << c.what;
  }
}

// Drawing a region asks for the deviation of its size once and gives the
// loops that loopPoints gives for it; a region without data gives none.
TEST(DbImportMembers, DrawnRegionLoopsFollowTheDeviationOfTheirSize)
{
  OdRxObjectPtrArray curves, out;
  OdDbCirclePtr outer = OdDbCircle::createObject();
  outer->setCenter(OdGePoint3d(3, 2, 0));
  outer->setRadius(5);
  curves.append(OdRxObjectPtr(outer.get()));
  ASSERT_EQ(OdDbRegion::createFromCurves(curves, out), eOk);
  ASSERT_EQ(out.length(), 1u);
  OdDbRegionPtr disc = OdDbRegion::cast(out[0].get());
  ASSERT_FALSE(disc.isNull());
  OdGeExtents3d box;
  ASSERT_EQ(disc->getGeomExtents(box), eOk);
  // The size is the diagonal of the extents: a circle of radius 5 has a box of about 10 by 10, so
  // about 14.14. A fraction of 1e-2 then allows a deviation of about 0.14.
  const double size = (box.maxPoint() - box.minPoint()).length();
  for (const double fraction : {1e-2, 1e-4})
  {
    std::vector<double> asked;
    // The callback is given the region's size and answers the deviation to use; noting each call
    // shows both how often it is asked and with what.
    const std::vector<OdGePoint3dArray> drawn = dbdraw::odDbRegionDrawnLoops(*disc, [&](double s) {
      asked.push_back(s);
      return s * fraction;
    });
    ASSERT_EQ(asked.size(), 1u) << fraction;
    EXPECT_DOUBLE_EQ(asked[0], size) << fraction;
    const std::vector<OdGePoint3dArray> expected = disc->loopPoints(size * fraction);
    ASSERT_EQ(drawn.size(), expected.size()) << fraction;
    ASSERT_FALSE(drawn.empty()) << fraction;
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
      ASSERT_EQ(drawn[i].length(), expected[i].length()) << fraction;
      // The tolerance is zero: with the same deviation both calls must give the very same points,
      // not merely close ones.
      for (unsigned k = 0; k < drawn[i].length(); ++k)
        EXPECT_TRUE(drawn[i][k].isEqualTo(expected[i][k], OdGeTol(0.0))) << fraction;
    }
  }
  OdDbRegionPtr empty = OdDbRegion::createObject();
  // With no loops there is no size to ask about, so the callback must not be called at all.
  int calls = 0;
  EXPECT_TRUE(dbdraw::odDbRegionDrawnLoops(*empty, [&](double) {
                ++calls;
                return 0.1;
              }).empty());
  EXPECT_EQ(calls, 0);
}

// What a region answers follows its body: loops kept from one question are
// walked again once the region moved, and a region of straight edges draws
// the same points whatever deviation its size asks for.
TEST(DbImportMembers, RegionLoopsFollowTheRegionWhenItMoves)
{
  OdRxObjectPtrArray curves, out;
  OdDbPolylinePtr square = OdDbPolyline::createObject();
  OdGePoint2dArray corners;
  corners.append(OdGePoint2d(0, 0));
  corners.append(OdGePoint2d(4, 0));
  corners.append(OdGePoint2d(4, 4));
  corners.append(OdGePoint2d(0, 4));
  square->addVertices(corners);
  // Closing supplies the fourth side, so the first corner is not repeated and the count stays 4.
  square->setClosed(true);
  ASSERT_EQ(square->numVerts(), 4u);
  curves.append(OdRxObjectPtr(square.get()));
  ASSERT_EQ(OdDbRegion::createFromCurves(curves, out), eOk);
  ASSERT_EQ(out.length(), 1u);
  OdDbRegionPtr region = OdDbRegion::cast(out[0].get());
  ASSERT_FALSE(region.isNull());

  OdGeExtents3d before;
  // Asked before the move on purpose: this fills whatever the region keeps, which the questions
  // after the move must not be answered from.
  ASSERT_EQ(region->getGeomExtents(before), eOk);
  EXPECT_TRUE(before.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(before.maxPoint().isEqualTo(OdGePoint3d(4, 4, 0)));
  // Straight edges need no points between their corners, so the exact 0, the coarse 0.5 and the
  // fine 1e-6 all give the four corners.
  for (const double deviation : {0.0, 0.5, 1e-6})
  {
    const std::vector<OdGePoint3dArray> drawn = dbdraw::odDbRegionDrawnLoops(*region, [&](double) { return deviation; });
    ASSERT_EQ(drawn.size(), 1u) << deviation;
    EXPECT_EQ(drawn[0].length(), 4u) << deviation;
  }

  ASSERT_EQ(region->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0))), eOk);
  OdGeExtents3d after;
  ASSERT_EQ(region->getGeomExtents(after), eOk);
  // The box moves by (10, 20): from (0, 0) to (4, 4) it goes to (10, 20) to (14, 24).
  EXPECT_TRUE(after.minPoint().isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(after.maxPoint().isEqualTo(OdGePoint3d(14, 24, 0)));
  const std::vector<OdGePoint3dArray> moved = dbdraw::odDbRegionDrawnLoops(*region, [](double) { return 0.1; });
  ASSERT_EQ(moved.size(), 1u);
  for (unsigned k = 0; k < moved[0].length(); ++k)
    EXPECT_GE(moved[0][k].x, 10.0 - 1e-9);
  double area = 0;
  ASSERT_EQ(region->getArea(area), eOk);
  // 4 * 4 = 16, unchanged by a translation.
  EXPECT_NEAR(area, 16.0, 1e-9);
}

// Vertices added together are those added one by one, bulges included.
TEST(DbImportMembers, PolylineVerticesAddedTogetherMatchOneByOne)
{
  OdGePoint2dArray points;
  OdGeDoubleArray bulges;
  for (int i = 0; i < 40; ++i)
  {
    // x grows by 1.5 while y steps through 0, 0.25 and 0.5, and every fourth vertex has a bulge.
    // The different periods of 3 and 4 make a shifted or swapped entry show.
    points.append(OdGePoint2d(i * 1.5, (i % 3) * 0.25));
    bulges.append(i % 4 == 0 ? 0.5 : 0.0);
  }
  OdDbPolylinePtr together = OdDbPolyline::createObject();
  together->setElevation(2.0);
  together->addVertices(points, bulges);
  OdDbPolylinePtr single = OdDbPolyline::createObject();
  single->setElevation(2.0);
  for (unsigned i = 0; i < points.size(); ++i)
    single->addVertexAt(i, points[i], bulges[i]);
  ASSERT_EQ(together->numVerts(), single->numVerts());
  for (unsigned i = 0; i < points.size(); ++i)
  {
    OdGePoint2d a, b;
    together->getPointAt(i, a);
    single->getPointAt(i, b);
    EXPECT_TRUE(a.isEqualTo(b)) << i;
    // Bulges are compared exactly, since they are stored numbers and nothing is to be computed
    // from them.
    EXPECT_EQ(together->getBulgeAt(i), single->getBulgeAt(i)) << i;
  }
  // Points without a bulge of their own have none; later ones append.
  OdGePoint2dArray more;
  more.append(OdGePoint2d(100, 100));
  together->addVertices(more);
  // The 40 vertices stay and the new one follows as index 40, so a second call adds to the first
  // and does not replace it. The elevation set before both calls is left alone too.
  ASSERT_EQ(together->numVerts(), 41u);
  EXPECT_EQ(together->getBulgeAt(40), 0.0);
  EXPECT_EQ(together->elevation(), 2.0);
}
