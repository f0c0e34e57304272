// Primitives handed to the explode vectorizer and the entities they become:
// drawing-stage polylines, polygons and fills, output-stage circles and
// arcs, construction lines, rays, images, meshes and shells.
#include <gtest/gtest.h>

#include <cmath>

#include "OdDbDatabase.h"
#include "OdRxObjectImpl.h"
#include "explode/OdTGDrawObjectForExplode.h"
#include "OdGiClipRegion.h"
#include "context/DgnImportContext.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Feeds primitives to an explode vectorizer and checks the class, geometry and number of the
// entities that collectEntities() hands out. A test first sets the state the primitive depends on
// (fill type, draw flags, a pushed transform, clip boundary or import context), then calls the
// primitive and collects last. Tests with one scene share the fixture's vectorizer; tests that
// loop over a table build a fresh one per case, so that counts and indices belong to that case
// alone. 3D polylines and polyface meshes are appended to a scratch database before their vertices
// are walked. The last test leaves the vectorizer out and embeds an image in an OLE frame
// directly.
constexpr double kPi = 3.14159265358979323846;

class ExplodeGeometry : public ::testing::Test
{
protected:
  // Held by value: OdStaticRxObject gives a reference-counted class a plain lifetime. GoogleTest
  // builds a new fixture for each test, so this starts without entities every time.
  OdStaticRxObject<OdTGDrawObjectForExplode> ex;

  OdRxObjectPtrArray entities()
  {
    OdRxObjectPtrArray out;
    ex.collectEntities(out);
    return out;
  }
  // Uses EXPECT because the ASSERT macros return void and cannot stand in a function with a
  // result. A wrong count is therefore reported but does not stop the test. The result is null
  // when nothing was produced or the first entity is of another class, so callers assert on it
  // before use.
  template <class T>
  OdSmartPtr<T> only()
  {
    OdRxObjectPtrArray all = entities();
    EXPECT_EQ(1u, all.size());
    return all.isEmpty() ? OdSmartPtr<T>() : T::cast(all[0].get());
  }
  void fill(bool on) { ex.setFillType(on ? kOdGiFillAlways : kOdGiFillNever); }
};

std::vector<OdGePoint2d> verticesOf(const OdDbPolyline* pl)
{
  std::vector<OdGePoint2d> v;
  for (unsigned i = 0; i < pl->numVerts(); ++i)
  {
    OdGePoint2d p;
    pl->getPointAt(i, p);
    v.push_back(p);
  }
  return v;
}

struct PolylineCase
{
  const char* name;
  std::vector<OdGePoint3d> points;
  const OdRxClass* kind;  // null: no entity
  // Compared only for the two polyline classes; a line or a missing entity leaves it unread.
  bool closed;
  // Counts the vertices the entity keeps, not the points passed in. A last point equal to the
  // first becomes the closed flag: four points give 3 here, and the five of "closed not planar"
  // give 4.
  unsigned vertices;
};

TEST_F(ExplodeGeometry, PolylinesBecomeLinesPolylinesOr3dPolylines)
{
  // The class follows from the number of points and whether they fix one plane. Three collinear
  // points lie in many planes, so they make a 3D polyline, while "open tilted" lies wholly in the
  // plane x = z and makes a flat one. In "not planar" the first three points have z = 0 and the
  // fourth has z = 1.
  const std::vector<PolylineCase> cases = {
      {"one point", {{1, 2, 3}}, nullptr, false, 0},
      {"two points", {{0, 0, 0}, {5, 1, 2}}, OdDbLine::desc(), false, 0},
      {"three collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, OdDb3dPolyline::desc(), false, 3},
      {"closed coplanar four", {{0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {0, 0, 2}}, OdDbPolyline::desc(), true, 3},
      {"open tilted", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}}, OdDbPolyline::desc(), false, 3},
      {"not planar", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, OdDb3dPolyline::desc(), false, 4},
      {"closed not planar", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {0, 0, 0}}, OdDb3dPolyline::desc(), true, 4},
      {"not finite", {{0, 0, 0}, {INFINITY, 0, 0}, {1, 1, 0}}, nullptr, false, 0},
  };
  for (const PolylineCase& c : cases)
  {
    OdStaticRxObject<OdTGDrawObjectForExplode> x;
    x.polyline(OdInt32(c.points.size()), c.points.data());
    OdRxObjectPtrArray all;
    x.collectEntities(all);
    // Refused input must leave no entity behind, and there is nothing further to compare for it.
    if (!c.kind)
    {
      EXPECT_TRUE(all.isEmpty()) << c.name;
      continue;
    }
    // Stops the whole test at the first case with a wrong count, since all[0] is read without
    // another check below.
    ASSERT_EQ(1u, all.size()) << c.name;
    EXPECT_TRUE(all[0]->isKindOf(c.kind)) << c.name;
    // Each cast gives null for another class, so at most the block that fits the entity runs.
    if (OdDbLinePtr line = OdDbLine::cast(all[0].get()))
    {
      EXPECT_TRUE(line->startPoint().isEqualTo(c.points[0]));
      EXPECT_TRUE(line->endPoint().isEqualTo(c.points[1]));
    }
    if (OdDbPolylinePtr pl = OdDbPolyline::cast(all[0].get()))
    {
      EXPECT_EQ(c.vertices, pl->numVerts()) << c.name;
      EXPECT_EQ(c.closed, pl->isClosed()) << c.name;
      // Every vertex lies where its point was.
      for (unsigned i = 0; i < pl->numVerts(); ++i)
      {
        OdGePoint3d p;
        pl->getPointAt(i, p);
        EXPECT_TRUE(p.isEqualTo(c.points[i], OdGeTol(1e-9))) << c.name << " vertex " << i;
      }
    }
    if (OdDb3dPolylinePtr pl = OdDb3dPolyline::cast(all[0].get()))
    {
      EXPECT_EQ(c.closed, pl->isClosed()) << c.name;
      // Its vertices wait for the polyline to join a database.
      EXPECT_EQ(size_t(c.vertices), pl->numKeptVertices()) << c.name;
    }
  }
}

TEST_F(ExplodeGeometry, UnfilledPolygonIsItsClosedOutline)
{
  // Set explicitly so that the result does not lean on the vectorizer's default fill type.
  fill(false);
  const OdGePoint3d tri[3] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}};
  ex.polygon(3, tri);
  OdDbPolylinePtr pl = only<OdDbPolyline>();
  ASSERT_FALSE(pl.isNull());
  EXPECT_TRUE(pl->isClosed());
  // The closing side comes from the closed flag; a repeated first point would make this 4.
  EXPECT_EQ(3u, pl->numVerts());
}

TEST_F(ExplodeGeometry, FilledTriangleIsASolidWithItsThirdCornerTwice)
{
  fill(true);
  const OdGePoint3d tri[3] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}};
  ex.polygon(3, tri);
  OdDbSolidPtr solid = only<OdDbSolid>();
  ASSERT_FALSE(solid.isNull());
  // A solid has four corner slots, so a triangle must put something in the last one. Repeating the
  // third corner gives that side zero length and keeps the drawn area a triangle.
  OdGePoint3d c[4];
  for (int i = 0; i < 4; ++i)
    solid->getPointAt(i, c[i]);
  EXPECT_TRUE(c[0].isEqualTo(tri[0]));
  EXPECT_TRUE(c[1].isEqualTo(tri[1]));
  EXPECT_TRUE(c[2].isEqualTo(tri[2]));
  EXPECT_TRUE(c[3].isEqualTo(tri[2]));
}

// The entity takes its plane from the points: a normal given with them
// makes the same solid.
TEST_F(ExplodeGeometry, FilledTriangleWithItsNormalIsTheSameSolid)
{
  fill(true);
  const OdGePoint3d tri[3] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}};
  const OdGeVector3d up(0, 0, 1);
  ex.polygon(3, tri, &up);
  OdDbSolidPtr solid = only<OdDbSolid>();
  ASSERT_FALSE(solid.isNull());
  const OdGePoint3d want[4] = {tri[0], tri[1], tri[2], tri[2]};
  for (int i = 0; i < 4; ++i)
  {
    OdGePoint3d c;
    solid->getPointAt(i, c);
    EXPECT_TRUE(c.isEqualTo(want[i])) << i;
  }
}

TEST_F(ExplodeGeometry, FilledPentagonIsASolidHatchOfOneOutermostLoop)
{
  fill(true);
  // Five corners are more than a solid can hold, which is what leads to a hatch. The common z of 3
  // makes the polygon flat and gives the elevation a value other than zero to be checked.
  const OdGePoint3d p[5] = {{0, 0, 3}, {2, 0, 3}, {3, 1, 3}, {1, 3, 3}, {-1, 1, 3}};
  ex.polygon(5, p);
  OdDbHatchPtr hatch = only<OdDbHatch>();
  ASSERT_FALSE(hatch.isNull());
  EXPECT_EQ(OdString(L"SOLID"), hatch->patternName());
  // Hatch loops are 2D, so the height of the points survives only in the elevation.
  EXPECT_NEAR(3.0, hatch->elevation(), 1e-12);
  ASSERT_EQ(1, hatch->numLoops());
  // The loop type is a set of bits. Comparing the whole value also shows that no further bit is
  // set.
  EXPECT_EQ(OdDbHatch::kPolyline | OdDbHatch::kOutermost, hatch->loopTypeAt(0));
  OdGePoint2dArray v;
  OdGeDoubleArray b;
  hatch->getLoopAt(0, v, b);
  // Five points in, five vertices out: the loop does not repeat its first vertex at the end.
  ASSERT_EQ(5u, v.size());
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(v[i].isEqualTo(OdGePoint2d(p[i].x, p[i].y))) << i;
}

TEST_F(ExplodeGeometry, SecondaryColourFillIsAnMPolygon)
{
  fill(true);
  // The flag and the colour are state of the vectorizer and have to be in place before polygon()
  // runs. A flat filled square without them becomes a solid, as in the mode 0 case of the next
  // test.
  ex.setDrawFlags(0x8000);
  ex.setSecondaryTrueColor(OdCmEntityColor(10, 20, 30));
  const OdGePoint3d q[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  ex.polygon(4, q);
  OdDbMPolygonPtr mp = only<OdDbMPolygon>();
  ASSERT_FALSE(mp.isNull());
  EXPECT_EQ(1, mp->numMPolygonLoops());
  // The polygon's fill colour is a colour number: the nearest one.
  EXPECT_EQ(OdInt16(OdCmEntityColor::lookUpACI(10, 20, 30)), mp->patternColor().colorIndex());
}

// Filled polygons of a shape by its import mode: a solid or hatch in mode
// 0, a region in mode 1 when the points are flat, else the shell form (a
// 3D face for up to four points, a polyface mesh for more), and always the
// shell form in mode 2.
TEST_F(ExplodeGeometry, FilledPolygonsFollowTheShapeMode)
{
  // Three corners, (0,0), (2,0) and (2,2), are enough to learn whether regions can be made from a
  // closed outline at all.
  OdGePoint3dArray square;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0)})
    square.append(p);
  OdDbPolylinePtr probe = OdDbPolyline::createObject();
  for (unsigned i = 0; i < square.size(); ++i)
    probe->addVertexAt(i, OdGePoint2d(square[i].x, square[i].y));
  probe->setClosed(true);
  OdRxObjectPtrArray curves, regions;
  curves.append(OdRxObjectPtr(probe.get()));
  // Success needs both an eOk result and at least one region. The answer decides whether the
  // region case joins the table, so the test also passes on platforms that cannot make regions.
  const bool regionsMade = OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty();

  struct Case
  {
    const char* name;
    OdUInt8 mode;
    std::vector<OdGePoint3d> points;
    const OdRxClass* kind;
    // A face of n corners is cut into n - 2 triangles, so both pentagons give 3. The value is zero
    // and unread for the other classes.
    unsigned faceRecords;  // of a polyface mesh
  };
  const std::vector<OdGePoint3d> flat = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const std::vector<OdGePoint3d> bent = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}};
  const std::vector<OdGePoint3d> bent5 = {{0, 0, 0}, {2, 0, 0}, {3, 1, 1}, {1, 3, 0}, {-1, 1, 0}};
  // The bent shapes lift one corner to z = 1, so mode 1 cannot make a region of them and falls
  // back to the shell form. From there the corner count decides: four corners fit one 3D face,
  // five need a polyface mesh.
  std::vector<Case> cases = {
      {"flat square, mode 0", 0, flat, OdDbSolid::desc(), 0},
      {"bent quadrilateral, mode 1", 1, bent, OdDbFace::desc(), 0},
      {"bent pentagon, mode 1", 1, bent5, OdDbPolyFaceMesh::desc(), 3},
      {"flat square, mode 2", 2, flat, OdDbFace::desc(), 0},
      {"flat pentagon, mode 2", 2, {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}},
       OdDbPolyFaceMesh::desc(), 3},
  };
  if (regionsMade)
    cases.push_back({"flat square, mode 1", 1, flat, OdDbRegion::desc(), 0});
  // Declared ahead of the loop so that it outlives the shape elements created in it.
  OdDgModuleScope module;
  for (const Case& c : cases)
  {
    OdStaticRxObject<OdTGDrawObjectForExplode> explode;
    explode.setFillType(kOdGiFillAlways);
    pushImportContext(nullptr, false);
    DgnImportContext* context = currentImportContext();
    // The mode is written into the context just pushed, before beginElement() looks it up; the
    // check on shapeMode() below shows that the value arrived.
    context->importModesRead = true;
    context->importModes[k3dShapeImportMode] = c.mode;
    OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : c.points)
      shape->addVertex(p);
    explode.beginElement(shape.get());
    EXPECT_EQ(c.mode, explode.shapeMode()) << c.name;
    explode.polygon(OdInt32(c.points.size()), c.points.data());
    // The shell form gives the force-polyface switch its value back.
    EXPECT_EQ(c.mode == 2, explode.forcePolyface()) << c.name;
    // The element is ended and the context popped before the first ASSERT of the loop body. A
    // failed ASSERT leaves the test at once and would otherwise leave the context pushed for
    // whatever test runs next.
    explode.endElement();
    popImportContext();
    OdRxObjectPtrArray out;
    explode.collectEntities(out);
    ASSERT_EQ(1u, out.size()) << c.name;
    EXPECT_TRUE(out[0]->isKindOf(c.kind)) << c.name;
    if (c.kind == OdDbPolyFaceMesh::desc())
    {
      OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(out[0].get());
      // The vertices and faces of the mesh are counted after it has joined a database. A new
      // database for each mesh keeps the cases apart.
      OdDbDatabasePtr db = OdDbDatabase::createObject();
      OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
      ms->appendOdDbEntity(mesh.get());
      EXPECT_EQ(OdInt32(c.points.size()), mesh->numVertices()) << c.name;
      EXPECT_EQ(OdInt32(c.faceRecords), mesh->numFaces()) << c.name;
    }
  }
}

// While a clip boundary is pushed, curves come back through the pipeline
// as tessellated polylines rather than as circles and arcs.
TEST_F(ExplodeGeometry, ClippedCurvesArriveAsPolylines)
{
  // The square reaches from -100 to 100 and the curves have radius 5, so nothing is cut away. What
  // changes is only the route the curves take.
  OdGiClipBoundary boundary;
  for (const OdGePoint2d& p : {OdGePoint2d(-100, -100), OdGePoint2d(100, -100), OdGePoint2d(100, 100),
                               OdGePoint2d(-100, 100)})
    boundary.m_Points.push_back(p);
  ex.pushClipBoundary(&boundary);
  // Without this switch the next two calls would make a true circle and arc, and the checks below
  // would be about the wrong path.
  ASSERT_TRUE(ex.clipSwitchA());
  ex.circleProc(OdGePoint3d(0, 0, 0), 5.0, OdGeVector3d::kZAxis);
  ex.circularArcProc(OdGePoint3d(0, 0, 0), 5.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0);
  ex.popClipBoundary();
  // Drawn after the pop, so it must come out as a circle again. This shows that popping restores
  // the direct path, and it puts the circle last in the list.
  ex.circleProc(OdGePoint3d(0, 0, 0), 5.0, OdGeVector3d::kZAxis);
  OdRxObjectPtrArray all = entities();
  // A clipped curve may arrive in more than one piece, so only a lower bound is fixed: one piece
  // for each clipped curve plus the last circle.
  ASSERT_GE(all.size(), 3u);
  // Written as i + 1 < size because size() is unsigned; the last entity is the unclipped circle
  // and is checked on its own.
  for (unsigned i = 0; i + 1 < all.size(); ++i)
  {
    EXPECT_FALSE(all[i]->isKindOf(OdDbCircle::desc())) << i;
    EXPECT_FALSE(all[i]->isKindOf(OdDbArc::desc())) << i;
    EXPECT_TRUE(all[i]->isKindOf(OdDbPolyline::desc()) || all[i]->isKindOf(OdDbLine::desc())) << i;
  }
  EXPECT_TRUE(all[all.size() - 1]->isKindOf(OdDbCircle::desc()));
}

// One arc call and what it leaves. The outline comes first; a partial sector or chord adds a hatch
// bounded by the arc and its straight sides, two radii for a sector (3 edges) and one chord line
// for a chord (2 edges).
struct ArcCase
{
  const char* name;
  double sweep;
  OdGiArcType type;
  const OdRxClass* first;
  int hatchEdges;  // 0: no hatch
};

TEST_F(ExplodeGeometry, ArcsCirclesAndTheirFills)
{
  // A sweep of 2 * pi + 1e-11 still counts as one full turn, so rounding in the caller does not
  // yield an arc that overlaps itself. A full sector is a plain circle without a hatch. No fill
  // type is set, so the arc type alone brings the hatch.
  const std::vector<ArcCase> cases = {
      {"full turn plus a little", 2 * kPi + 1e-11, kOdGiArcSimple, OdDbCircle::desc(), 0},
      {"full sector", 2 * kPi, kOdGiArcSector, OdDbCircle::desc(), 0},
      {"quarter", kPi / 2, kOdGiArcSimple, OdDbArc::desc(), 0},
      {"sector", kPi / 2, kOdGiArcSector, OdDbArc::desc(), 3},
      {"chord", kPi / 2, kOdGiArcChord, OdDbArc::desc(), 2},
  };
  for (const ArcCase& c : cases)
  {
    OdStaticRxObject<OdTGDrawObjectForExplode> x;
    x.circularArcProc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d(0, 1, 0), c.sweep, c.type);
    OdRxObjectPtrArray all;
    x.collectEntities(all);
    ASSERT_EQ(c.hatchEdges ? 2u : 1u, all.size()) << c.name;
    EXPECT_TRUE(all[0]->isKindOf(c.first)) << c.name;
    if (!c.hatchEdges)
      continue;
    OdDbHatchPtr h = OdDbHatch::cast(all[1].get());
    ASSERT_FALSE(h.isNull()) << c.name;
    EXPECT_TRUE(h->isSolidFill());
    const std::vector<OdDbHatch::Loop> loops = h->loops();
    ASSERT_EQ(1u, loops.size());
    // Equality also shows that kPolyline is absent: this loop is a list of edges, unlike the
    // pentagon's vertex loop above.
    EXPECT_EQ(OdDbHatch::kOutermost, loops[0].type);
    ASSERT_EQ(size_t(c.hatchEdges), loops[0].edges.size()) << c.name;
    EXPECT_EQ(OdDbHatch::kCirArc, loops[0].edges[0].type);
    // The loop closes: each edge starts where the one before ended.
    OdDbArcPtr arc = OdDbArc::cast(all[0].get());
    // The start vector is +Y, the centre (1,1) and the radius 2, so the quarter runs from (1,3) to
    // (-1,1). The chord then goes straight back to (1,3), and the sector goes back by way of the
    // centre; either way the last edge must end at (1,3). With the normal along +Z, hatch
    // coordinates equal x and y.
    EXPECT_TRUE(loops[0].edges.back().end.isEqualTo(OdGePoint2d(arc->startPoint().x, arc->startPoint().y),
                                                    OdGeTol(1e-9)));
  }
}

TEST_F(ExplodeGeometry, ArcAnglesFollowTheSweep)
{
  // Arc entities run counterclockwise from start to end, so a negative sweep swaps the ends: -pi/3
  // from pi/2 gives a start of pi/6 and an end of pi/2.
  struct Case
  {
    double sweep, start, end;
  };
  // Start vector along +Y: the angle from the plane's x axis is pi / 2.
  for (const Case& c : {Case{kPi / 3, kPi / 2, kPi / 2 + kPi / 3}, Case{-kPi / 3, kPi / 2 - kPi / 3, kPi / 2}})
  {
    OdStaticRxObject<OdTGDrawObjectForExplode> x;
    // The start vector has length 3 while the radius is 1, so this also shows that only its
    // direction enters the angles.
    x.circularArcProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d(0, 3, 0), c.sweep);
    OdRxObjectPtrArray all;
    x.collectEntities(all);
    ASSERT_EQ(1u, all.size());
    OdDbArcPtr arc = OdDbArc::cast(all[0].get());
    ASSERT_FALSE(arc.isNull());
    EXPECT_NEAR(c.start, arc->startAngle(), 1e-12);
    EXPECT_NEAR(c.end, arc->endAngle(), 1e-12);
  }
}

TEST_F(ExplodeGeometry, DegenerateCurvesGiveNothing)
{
  // In turn: no radius, no normal, a centre that is not finite, no sweep, three collinear points,
  // and a line through one point twice. They can share one vectorizer because none may leave an
  // entity.
  ex.circleProc(OdGePoint3d(0, 0, 0), 0.0, OdGeVector3d::kZAxis);
  ex.circleProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d(0, 0, 0));
  ex.circleProc(OdGePoint3d(NAN, 0, 0), 1.0, OdGeVector3d::kZAxis);
  ex.circularArcProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0), 0.0);
  ex.circleProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  ex.xline(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1));
  const OdGePoint3d p[2] = {{0, 0, 0}, {1, 0, 0}};
  // With fill on, two points enclose no area, so polygon() has nothing to make either.
  fill(true);
  ex.polygon(2, p);
  EXPECT_TRUE(entities().isEmpty());
}

TEST_F(ExplodeGeometry, CircleThroughThreePoints)
{
  ex.circleProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  OdDbCirclePtr c = only<OdDbCircle>();
  ASSERT_FALSE(c.isNull());
  // The centre is computed from the three points rather than passed in, so it is compared within a
  // tolerance.
  EXPECT_TRUE(c->center().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-12)));
  EXPECT_NEAR(1.0, c->radius(), 1e-12);
}

TEST_F(ExplodeGeometry, ConstructionLinesAndRays)
{
  // The second argument is a point, not a direction: (1,5,3) minus (1,2,3) is (0,3,0), which
  // becomes the unit direction (0,1,0). The ray's direction (0,0,-2) is brought to length 1 in the
  // same way.
  ex.xline(OdGePoint3d(1, 2, 3), OdGePoint3d(1, 5, 3));
  ex.ray(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, -2));
  OdRxObjectPtrArray all = entities();
  ASSERT_EQ(2u, all.size());
  OdDbXlinePtr x = OdDbXline::cast(all[0].get());
  OdDbRayPtr r = OdDbRay::cast(all[1].get());
  ASSERT_FALSE(x.isNull());
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(x->basePoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(x->unitDir().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(r->unitDir().isEqualTo(OdGeVector3d(0, 0, -1)));
}

// An image of 2 pixels by 3 rows whose value differs at each pixel, so a swapped row or column
// shows up. Pixel (1, 2) has 160 in its lowest byte and 40 in the next.
class TwoByTwoImage : public OdGiRasterImage
{
public:
  OdUInt32 pixelWidth() const override { return 2; }
  OdUInt32 pixelHeight() const override { return 3; }
  OdUInt32 colorDepth() const override { return 24; }
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override { return (x * 40) << 8 | y * 80; }
};

TEST_F(ExplodeGeometry, RasterImagesNeedATargetDatabase)
{
  TwoByTwoImage image;
  // The image itself is complete, but this vectorizer was given no database to hold the image's
  // definition, so the call is dropped without an entity.
  ex.rasterImageProc(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), &image, nullptr, 0);
  EXPECT_TRUE(entities().isEmpty());
}
} // namespace

namespace
{
// Drawing-stage primitives take the model transform once, whichever way
// their entity takes it (by its own transform or made of world points).
TEST_F(ExplodeGeometry, ModelTransformIsAppliedOnce)
{
  // The right-hand factor acts first: points are turned about the origin and then moved. Applying
  // the matrix twice, or not at all, would shift them far beyond the tolerance.
  const OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30)) *
                         OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
  ex.pushModelTransform(m);
  const OdGePoint3d line[2] = {{1, 0, 0}, {2, 1, 0}};
  // The last point leaves the plane of the others, so this becomes a 3D polyline while the
  // two-point call becomes a line. That covers both ways of taking the transform.
  const OdGePoint3d bent[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  ex.polyline(2, line);
  ex.polyline(4, bent);
  // Popped before the entities are collected, so the transform must already be in them by then.
  ex.popModelTransform();
  OdRxObjectPtrArray all = entities();
  ASSERT_EQ(2u, all.size());
  OdDbLinePtr l = OdDbLine::cast(all[0].get());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(l->startPoint().isEqualTo(m * line[0], OdGeTol(1e-9)));
  EXPECT_TRUE(l->endPoint().isEqualTo(m * line[1], OdGeTol(1e-9)));
  OdDb3dPolylinePtr pl = OdDb3dPolyline::cast(all[1].get());
  ASSERT_FALSE(pl.isNull());
  // The polyline creates its vertex objects when it joins a database, and vertexIds() needs them.
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
  ms->appendOdDbEntity(pl.get());
  OdDbObjectIdArray ids = pl->vertexIds();
  ASSERT_EQ(4u, ids.size());
  for (unsigned i = 0; i < 4; ++i)
  {
    OdDbVertexPtr v = OdDbVertex::cast(ids[i].openObject().get());
    EXPECT_TRUE(v->position().isEqualTo(m * bent[i], OdGeTol(1e-9))) << i;
  }
}

TEST(ExplodeGeometryImage, FramesHoldTheImageAsAPicture)
{
  TwoByTwoImage image;
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
  ASSERT_TRUE(frame->embedRasterImage(image, db.get()));
  const std::vector<OdUInt8> data = frame->data();
  // 24-bit rows of 2 pixels padded to 8 bytes, 3 rows, after the headers.
  ASSERT_EQ(size_t(54 + 8 * 3), data.size());
  // A Windows bitmap file opens with these two letters. Its 14-byte file header and 40-byte info
  // header make up the 54 bytes before the pixel rows.
  EXPECT_EQ('B', data[0]);
  EXPECT_EQ('M', data[1]);
  // The first stored row is the bottom one (y = 2): pixel (1, 2).
  const OdUInt32 px = image.pixelAt(1, 2);
  // Pixel x = 1 starts 3 bytes into its row, and the lowest byte is stored first: 160, then 40.
  EXPECT_EQ(OdUInt8(px), data[54 + 3]);
  EXPECT_EQ(OdUInt8(px >> 8), data[54 + 4]);
  // Without a database the call reports failure instead of embedding.
  EXPECT_FALSE(frame->embedRasterImage(image, nullptr));
  OdDbOle2Frame::Rectangle rect;
  rect.upperLeft = OdGePoint3d(0, 3, 0);
  rect.upperRight = OdGePoint3d(2, 3, 0);
  rect.lowerLeft = OdGePoint3d(0, 0, 0);
  rect.lowerRight = OdGePoint3d(2, 0, 0);
  frame->setPosition(rect);
  frame->setOutputQuality(OdDbOle2Frame::kHighGraphics);
  EXPECT_TRUE(frame->position().upperRight.isEqualTo(rect.upperRight));
  // Set as one rectangle of four corners, then read back both as a whole and through the
  // single-corner getters.
  EXPECT_TRUE(frame->upperLeft().isEqualTo(rect.upperLeft));
  EXPECT_TRUE(frame->lowerRight().isEqualTo(rect.lowerRight));
  EXPECT_EQ(OdDbOle2Frame::kHighGraphics, frame->outputQuality());
}
} // namespace
