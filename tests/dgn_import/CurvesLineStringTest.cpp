// Line strings made by the line string importers: lightweight polylines
// in the plane of the vertices, 3D polylines, lines for one or two
// vertices, and the generic conversion for vertices the drawing cannot
// hold.
#include "CurvesFixtures.h"

#include "curves/DgnCurveImporters.h"
#include "geometry/DgLinearElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Adds a way to empty the owner, so one test can run several cases without counting entities left
// by the case before.
class LineStringImport : public ImportFixture
{
protected:
  // An entity must be open for write before it can be erased, so upgradeOpen comes first. The
  // comma keeps both calls in the single loop statement.
  void clear()
  {
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
  }
};

TEST_F(LineStringImport, TwoDimensionalLineStringsBecomePolylinesVertexForVertex)
{
  OdSmartPtr<OdDgLineString2d> ls = add(OdDgLineString2d::createObject());
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5)})
    ASSERT_EQ(ls->addVertex(p), eOk);
  lineString2dImporter()->convertElement(ls, owner);
  const auto polylines = entitiesOf<OdDbPolyline>();
  ASSERT_EQ(polylines.size(), 1u);
  ASSERT_EQ(polylines[0]->numVerts(), 3u);
  // Points must match exactly here, with no tolerance, and a bulge of zero means the segment after
  // the vertex is straight.
  for (unsigned i = 0; i < 3; ++i)
  {
    OdGePoint2d p;
    polylines[0]->getPointAt(i, p);
    EXPECT_EQ(p, ls->getVertexAt(i));
    EXPECT_EQ(polylines[0]->getBulgeAt(i), 0.0);
    double w0 = 0, w1 = 0;
    polylines[0]->getWidthsAt(i, w0, w1);
    // Widths of -1 read back as the polyline's constant width.
    EXPECT_EQ(w0, polylines[0]->getConstantWidth());
    EXPECT_EQ(w1, polylines[0]->getConstantWidth());
  }
  EXPECT_FALSE(polylines[0]->isClosed());
  EXPECT_EQ(recordedFor(ls), polylines[0]->objectId());
}

// A vertex the drawing cannot take makes the whole element go to the
// generic conversion: no polyline of the importer holds any of it.
TEST_F(LineStringImport, UnusableVerticesLeaveTheElementToTheGenericConversion)
{
  // Two finite values of huge magnitude, one of each sign, then NaN and negative infinity, so both
  // range and finiteness are tried.
  const double bad[] = {1e101, -1e101, std::nan(""), -HUGE_VAL};
  for (const double v : bad)
  {
    SCOPED_TRACE(v);
    clear();
    OdSmartPtr<OdDgLineString2d> ls2 = add(OdDgLineString2d::createObject());
    OdSmartPtr<OdDgLineString3d> ls3 = add(OdDgLineString3d::createObject());
    // The third point only holds a place and is overwritten below. That leaves two usable vertices
    // on each side of it, enough for a run before and a run after the break.
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0),
                                 OdGePoint3d(2, 1, 0), OdGePoint3d(3, 1, 1)})
    {
      ASSERT_EQ(ls2->addVertex(OdGePoint2d(p.x, p.y)), eOk);
      ASSERT_EQ(ls3->addVertex(p), eOk);
    }
    // The bad value goes into x for the 2D string and into z for the 3D string, so the third
    // coordinate is tried too.
    ls2->setVertexAt(2, OdGePoint2d(v, 0));
    ls3->setVertexAt(2, OdGePoint3d(0, 0, v));
    // NaN compares unequal to itself, so it needs the isnan test. Without this check the loop
    // could pass on an element that never held the bad vertex.
    if (!(ls2->getVertexAt(2).x == v || std::isnan(ls2->getVertexAt(2).x)))
      GTEST_FAIL() << "the element did not take the vertex";
    lineString2dImporter()->convertElement(ls2, owner);
    lineString3dImporter()->convertElement(ls3, owner);
    for (const OdDbEntityPtr& e : entities())
    {
      // The usable points span from (0,0,0) to (3,1,1), a diagonal of about 3.3, so 10 leaves
      // ample room while a vertex at 1e101 exceeds it. A NaN distance also fails, because the
      // comparison is then false. Entities that report no extents are passed over.
      OdGeExtents3d box;
      if (e->getGeomExtents(box) == eOk)
        EXPECT_TRUE(box.maxPoint().distanceTo(box.minPoint()) < 10) << e->isA()->name().c_str();
    }
    // The generic conversion draws the runs on either side of the break.
    EXPECT_FALSE(entities().empty());
    // Five is the full vertex count, so a polyline with five would have carried the bad vertex
    // along.
    for (const auto& p : entitiesOf<OdDbPolyline>())
      EXPECT_LT(p->numVerts(), 5u);
  }
}

// One 3D line string whose vertices share a plane, with the plane its polyline is expected to
// take.
struct PlanarCase
{
  const char* name;
  std::vector<OdGePoint3d> points;
  // The plane the polyline is to lie in: its normal up to sign, and one
  // point of it.
  OdGeVector3d normal;
  OdGePoint3d onPlane;
};

TEST_F(LineStringImport, PlanarThreeDimensionalLineStringsLieInTheirPlane)
{
  // Points on one line or all at one place fix no plane of their own; those two cases expect the
  // vertical normal. In the tilted case (1,0,1) and (0,1,0) are both perpendicular to (-1,0,1), so
  // that is the normal of the plane through the origin.
  const PlanarCase cases[] = {
      {"horizontal at height 5", {{0, 0, 5}, {10, 0, 5}, {10, 5, 5}}, {0, 0, 1}, {0, 0, 5}},
      {"on a horizontal line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1}, {0, 0, 0}},
      {"all equal", {{3, 4, 5}, {3, 4, 5}, {3, 4, 5}}, {0, 0, 1}, {3, 4, 5}},
      {"tilted", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, OdGeVector3d(-1, 0, 1).normal(), {0, 0, 0}},
  };
  for (const PlanarCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    OdSmartPtr<OdDgLineString3d> ls = add(OdDgLineString3d::createObject());
    for (const OdGePoint3d& p : c.points)
      ASSERT_EQ(ls->addVertex(p), eOk);
    lineString3dImporter()->convertElement(ls, owner);
    const auto polylines = entitiesOf<OdDbPolyline>();
    ASSERT_EQ(polylines.size(), 1u);
    const OdDbPolylinePtr& pl = polylines[0];
    // Parallel also accepts the opposite direction, so the test does not depend on the sign the
    // importer picks.
    EXPECT_TRUE(pl->normal().isParallelTo(c.normal)) << pl->normal().x << " " << pl->normal().y << " " << pl->normal().z;
    // Elevation times normal is the foot of the plane from the origin.
    const OdGePoint3d foot = OdGePoint3d::kOrigin + pl->normal() * pl->elevation();
    // The offset from the foot to a known point must have no part along the normal. At height 5,
    // normal (0,0,1) with elevation 5 gives the foot (0,0,5), and normal (0,0,-1) with elevation
    // -5 gives the same, so either sign passes.
    EXPECT_NEAR((c.onPlane - foot).dotProduct(pl->normal()), 0.0, 1e-9);
    ASSERT_EQ(pl->numVerts(), c.points.size());
    for (unsigned i = 0; i < c.points.size(); ++i)
    {
      // The polyline stores 2D vertices in its own plane, so a point read back in 3D has been
      // through a change of coordinates and is compared with a tolerance.
      OdGePoint3d back;
      pl->getPointAt(i, back);
      EXPECT_TRUE(back.isEqualTo(c.points[i], OdGeTol(1e-9))) << i;
    }
    EXPECT_EQ(recordedFor(ls), pl->objectId());
  }
}

TEST_F(LineStringImport, VerticalLinesAndSpatialStringsKeepTheirShape)
{
  // The three points share x and y, so a polyline in a horizontal plane would collapse them into
  // one point.
  OdSmartPtr<OdDgLineString3d> vertical = add(OdDgLineString3d::createObject());
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 2)})
    vertical->addVertex(p);
  lineString3dImporter()->convertElement(vertical, owner);
  auto polylines = entitiesOf<OdDbPolyline>();
  ASSERT_EQ(polylines.size(), 1u);
  // The plane spanned by the line and its perpendicular: its normal is
  // horizontal.
  EXPECT_NEAR(polylines[0]->normal().z, 0.0, 1e-12);
  // The last vertex shows that the height survived, not just the orientation of the plane.
  OdGePoint3d top;
  polylines[0]->getPointAt(2, top);
  EXPECT_TRUE(top.isEqualTo(OdGePoint3d(0, 0, 2), OdGeTol(1e-9)));

  clear();
  // The origin and one point on each axis do not fit in any single plane, so a lightweight
  // polyline cannot hold them and a 3D polyline is expected.
  const std::vector<OdGePoint3d> corner = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  OdSmartPtr<OdDgLineString3d> spatial = add(OdDgLineString3d::createObject());
  for (const OdGePoint3d& p : corner)
    spatial->addVertex(p);
  lineString3dImporter()->convertElement(spatial, owner);
  const auto spatials = entitiesOf<OdDb3dPolyline>();
  ASSERT_EQ(spatials.size(), 1u);
  EXPECT_FALSE(spatials[0]->isClosed());
  // The vertices of a 3D polyline are database objects of their own, so each is opened through its
  // id. The ids must come in the order of the source points.
  const OdDbObjectIdArray vertices = spatials[0]->vertexIds();
  ASSERT_EQ(vertices.size(), corner.size());
  for (unsigned i = 0; i < corner.size(); ++i)
  {
    OdDbVertexPtr v = vertices[i].safeOpenObject();
    EXPECT_EQ(v->position(), corner[i]);
  }
  EXPECT_EQ(recordedFor(spatial), spatials[0]->objectId());
}

TEST_F(LineStringImport, OneOrTwoVerticesMakeALineAndNoneMakesNothing)
{
  // The cases are one vertex, two equal vertices, two distinct ones and none.
  struct Case
  {
    std::vector<OdGePoint3d> points;
  } cases[] = {{{{1, 2, 3}}}, {{{1, 2, 3}, {1, 2, 3}}}, {{{1, 2, 3}, {4, 5, 6}}}, {{}}};
  for (const Case& c : cases)
  {
    clear();
    OdSmartPtr<OdDgLineString3d> ls = add(OdDgLineString3d::createObject());
    for (const OdGePoint3d& p : c.points)
      ls->addVertex(p);
    // Confirms that the element holds as many vertices as the case lists, equal neighbours
    // included, before the importer sees it.
    ASSERT_EQ(ls->getVerticesCount(), c.points.size());
    lineString3dImporter()->convertElement(ls, owner);
    const auto made = entities();
    // The empty case has to leave the loop here, since front() and back() below are undefined on
    // an empty vector.
    if (c.points.empty())
    {
      EXPECT_TRUE(made.empty());
      EXPECT_TRUE(recordedFor(ls).isNull());
      continue;
    }
    const auto lines = entitiesOf<OdDbLine>();
    // Both counts are checked, so the line must also be the only entity made.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    // With a single vertex front() and back() are the same point, so the expected line has zero
    // length and is still kept.
    EXPECT_EQ(lines[0]->startPoint(), c.points.front());
    EXPECT_EQ(lines[0]->endPoint(), c.points.back());
  }
}
} // namespace
