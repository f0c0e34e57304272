// Polylines built from complex strings and shapes, from profiles of
// geometric curves and from planar loops: shared vertices, bulges of
// circular arcs, closing, breaks, planes, the records of the members and
// the element whose symbology the polyline takes.
#include "CurvesFixtures.h"

#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "protocol/OdDgnImportPE.h"
#include "polylines/DgnChainPolylines.h"
#include "storage/DgElementIterator.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

// Builds small chains in a test model, converts them and compares the resulting database polylines
// vertex by vertex with worked-out coordinates and bulges. The helpers make loose members, chain()
// joins them and puts the whole in the model, and convert() hands the importer a child iterator
// and gives back the entity made. What reached the owner is then read through entities(), so a
// table of cases that converts more than once has to call clear() first, or leftovers of the
// previous case would be counted. The tests of profiles and planar loops work on polylines outside
// any database.
typedef OdSmartPtr<OdDgGraphicsElement> GraphicsPtr;

namespace
{
GraphicsPtr line2(double x0, double y0, double x1, double y1)
{
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(x0, y0));
  l->setEndPoint(OdGePoint2d(x1, y1));
  return GraphicsPtr(l.get());
}

// Angles are in radians and a negative sweep runs clockwise. arc2(4, 2, 2, 2, -kPi / 2, kPi)
// starts at (4,0), passes (6,2) and ends at (4,4).
GraphicsPtr arc2(double cx, double cy, double primary, double secondary, double start, double sweep)
{
  OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
  a->setOrigin(OdGePoint2d(cx, cy));
  a->setPrimaryAxis(primary);
  a->setSecondaryAxis(secondary);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  return GraphicsPtr(a.get());
}

// The points go in unchecked, so a coordinate such as 1e101 reaches the importer as it stands and
// can serve as a break.
GraphicsPtr string2(const std::vector<OdGePoint2d>& points)
{
  OdSmartPtr<OdDgLineString2d> s = OdDgLineString2d::createObject();
  for (const OdGePoint2d& p : points)
    s->addVertex(p);
  return GraphicsPtr(s.get());
}

class ChainPolylines : public ImportFixture
{
protected:
  // The chain in the database with the members in order.
  OdSmartPtr<OdDgComplexCurve> chain(bool shape, const std::vector<GraphicsPtr>& members)
  {
    OdSmartPtr<OdDgComplexCurve> c;
    if (shape)
      c = OdDgComplexShape::createObject();
    else
      c = OdDgComplexString::createObject();
    // The chain is filled before it enters the model, so its members belong to it by the time
    // their element ids are read through getMembers().
    for (const GraphicsPtr& m : members)
      c->add(m.get());
    add(c);
    return c;
  }

  // The closed argument is the caller's request and is independent of the chain's type. A string
  // converted with false can still come out closed when its ends meet.
  bool convert(const OdSmartPtr<OdDgComplexCurve>& c, bool closed, OdDbEntityPtr& result)
  {
    OdDgElementIteratorPtr children = c->createIterator();
    return importComplexChainAsPolyline(c.get(), children.get(), owner, result, closed);
  }

  // An entity has to be open for writing before it can be erased; the comma keeps both calls in
  // the one loop statement.
  void clear()
  {
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
  }
};

struct ChainCase
{
  const char* name;
  bool shape;
  bool closedFlag;
  // Called when its case runs, so each chain gets freshly created members and no element is shared
  // between two chains.
  std::function<std::vector<GraphicsPtr>()> members;
  bool converted;
  std::vector<OdGePoint3d> vertices;
  // One value for each vertex, belonging to the segment that starts there: zero for a straight
  // one, positive for counterclockwise, negative for clockwise. An open polyline has no segment
  // after its last vertex, so that value is 0.
  std::vector<double> bulges;
  bool closed;
};

TEST_F(ChainPolylines, ChainsBecomeOnePolylineWhereTheyLieInAPlane)
{
  // A bulge is the tangent of a quarter of the sweep. A quarter turn gives tan(pi/8), about 0.414,
  // and the half turns below give tan(pi/4) = 1.
  const double quarter = std::tan(kPi / 8);
  const ChainCase cases[] = {
      {"a line and a half turn", false, false,
       [] { return std::vector<GraphicsPtr>{line2(0, 0, 4, 0), arc2(4, 2, 2, 2, -kPi / 2, kPi)}; }, true,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {0, 1, 0}, false},
      {"a string that returns to its start", false, false,
       [] {
         // The last line ends on the first point, so that end is not stored again: four members
         // give four vertices, not five, and the polyline is closed although the flag is false.
         return std::vector<GraphicsPtr>{line2(0, 0, 4, 0), arc2(4, 2, 2, 2, -kPi / 2, kPi),
                                                    line2(4, 4, 0, 4), line2(0, 4, 0, 0)};
       },
       true, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 0, 0}, true},
      {"the same as a shape", true, true,
       [] {
         return std::vector<GraphicsPtr>{line2(0, 0, 4, 0), arc2(4, 2, 2, 2, -kPi / 2, kPi),
                                                    line2(4, 4, 0, 4), line2(0, 4, 0, 0)};
       },
       true, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 0, 0}, true},
      {"an open shape is closed all the same", true, true,
       [] { return std::vector<GraphicsPtr>{line2(0, 0, 4, 0), line2(4, 0, 4, 3)}; }, true,
       {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, {0, 0, 0}, true},
      {"a quarter turn clockwise", false, false,
       [] { return std::vector<GraphicsPtr>{line2(-1, 1, 0, 1), arc2(0, 0, 1, 1, kPi / 2, -kPi / 2)}; },
       true, {{-1, 1, 0}, {0, 1, 0}, {1, 0, 0}}, {0, -quarter, 0}, false},
      {"a break in a line string opens a string", false, false,
       [] {
         // The point at 1e101 parts (1,0) from (1,1). An open chain cannot bridge that gap, so the
         // conversion is refused.
         return std::vector<GraphicsPtr>{string2({{0, 0}, {1, 0}, {1e101, 0}, {1, 1}}), line2(1, 1, 0, 1)};
       },
       false, {}, {}, false},
      {"a shape passes over the break", true, true,
       [] {
         // The same members with the closed flag: the break point is dropped and (1,0) runs
         // straight on to (1,1), which leaves four vertices.
         return std::vector<GraphicsPtr>{string2({{0, 0}, {1, 0}, {1e101, 0}, {1, 1}}), line2(1, 1, 0, 1)};
       },
       true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 0}, true},
      {"collinear lines have no plane", false, false,
       [] { return std::vector<GraphicsPtr>{line2(0, 0, 1, 0), line2(1, 0, 3, 0)}; }, false, {}, {}, false},
  };
  for (const ChainCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    OdSmartPtr<OdDgComplexCurve> element = chain(c.shape, c.members());
    OdDbEntityPtr result;
    const bool converted = convert(element, c.closedFlag, result);
    ASSERT_EQ(converted, c.converted);
    const auto made = entities();
    if (!converted)
    {
      // A refusal must leave the owner empty, since a caller that then draws the chain another way
      // would otherwise get it twice.
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    OdDbPolylinePtr pl = OdDbPolyline::cast(result.get());
    ASSERT_FALSE(pl.isNull());
    // The entity handed back must be the very one in the owner, not a second copy.
    EXPECT_EQ(pl->objectId(), made[0]->objectId());
    EXPECT_EQ(pl->isClosed(), c.closed);
    // This holds for the clockwise quarter turn too: its direction shows in the negative bulge,
    // not in a normal turned to -Z.
    EXPECT_EQ(pl->normal(), OdGeVector3d::kZAxis);
    // Stops the test on a wrong count, because the loop below uses the expected indices on the
    // polyline.
    ASSERT_EQ(pl->numVerts(), c.vertices.size());
    for (unsigned i = 0; i < c.vertices.size(); ++i)
    {
      OdGePoint3d p;
      pl->getPointAt(i, p);
      EXPECT_TRUE(p.isEqualTo(c.vertices[i], OdGeTol(1e-9))) << i << ": " << p.x << "," << p.y;
      EXPECT_NEAR(pl->getBulgeAt(i), c.bulges[i], 1e-12) << i;
    }
  }
}

TEST_F(ChainPolylines, MembersRecordTheirRunOfVertices)
{
  const std::vector<GraphicsPtr> members = {line2(0, 0, 4, 0), arc2(4, 2, 2, 2, -kPi / 2, kPi),
                                                       line2(4, 4, 0, 4)};
  OdSmartPtr<OdDgComplexCurve> element = chain(false, members);
  OdDbEntityPtr result;
  ASSERT_TRUE(convert(element, false, result));
  const std::vector<OdDgElementPtr> children = element->getMembers();
  ASSERT_EQ(children.size(), 3u);
  // First and last vertex index of each member, both inclusive. Three members give vertices 0 to
  // 3, and neighbours share the vertex where they meet, so the arc's run 1 to 2 starts where the
  // line's run 0 to 1 ends.
  const unsigned runs[3][2] = {{0, 1}, {1, 2}, {2, 3}};
  for (unsigned i = 0; i < 3; ++i)
  {
    OdDgnImportPathData record;
    ASSERT_TRUE(importer.getImportedPath(children[i]->elementId(), record)) << i;
    // The flag tells a run inside a shared polyline from a member that became an entity by itself.
    EXPECT_FALSE(record.wholeElement);
    ASSERT_EQ(record.objectIds.size(), 1u);
    EXPECT_EQ(record.objectIds[0], result->objectId());
    EXPECT_EQ(record.firstVertex, runs[i][0]);
    EXPECT_EQ(record.lastVertex, runs[i][1]);
    // A run inside a merged polyline is no entity of the member's own.
    EXPECT_TRUE(importer.getImportedObjectId(children[i]->elementId()).isNull());
  }
}

TEST_F(ChainPolylines, ChainsNestedInAChainGiveTheirMembers)
{
  OdSmartPtr<OdDgComplexCurve> inner = OdDgComplexString::createObject();
  inner->add(line2(4, 0, 4, 3).get());
  inner->add(line2(4, 3, 0, 3).get());
  OdSmartPtr<OdDgComplexCurve> outer = chain(false, {line2(0, 0, 4, 0), GraphicsPtr(inner.get())});
  // The outer chain still has two members, the second being a chain, so it is the conversion that
  // has to descend into it.
  ASSERT_EQ(outer->getMembers().size(), 2u);
  OdDbEntityPtr result;
  ASSERT_TRUE(convert(outer, false, result));
  OdDbPolylinePtr pl = OdDbPolyline::cast(result.get());
  ASSERT_FALSE(pl.isNull());
  // Three lines with two shared ends make four vertices: the outer line gives the first two and
  // the nested chain adds (4,3) and (0,3).
  const OdGePoint3d expected[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  ASSERT_EQ(pl->numVerts(), 4u);
  for (unsigned i = 0; i < 4; ++i)
  {
    OdGePoint3d p;
    pl->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(expected[i], OdGeTol(1e-9))) << i;
  }
}

// A chain of one member is first what that member's own importer makes
// of it: that stays when it closes, anything open goes and the chain is
// rebuilt as a polyline, or refused when it has no plane.
TEST_F(ChainPolylines, AChainOfOneMemberKeepsItsOwnConversionOnlyWhenItCloses)
{
  // The members' importers are found through their classes, as in a run.
  const bool ownsProtocolClass = !OdDgnImportPE::desc();
  // A null descriptor means that the protocol class is not registered yet. Only then does the test
  // register it, and only then may it take it away again.
  if (ownsProtocolClass)
    OdDgnImportPE::rxInit();
  struct Detach
  {
    bool ownsProtocolClass;
    // Doing this in a destructor covers the early return of a failed ASSERT as well, so the
    // registrations do not leak into later tests.
    ~Detach()
    {
      // The importers go before the protocol class they are registered under.
      unregisterElementImportPEs();
      if (ownsProtocolClass)
        OdDgnImportPE::rxUninit();
    }
  } detach{ownsProtocolClass};
  registerElementImportPEs(false);
  struct OneMemberCase
  {
    const char* name;
    std::function<GraphicsPtr()> member;
    bool converted;
    // Null for the refused case only, which leaves the loop before the name is read.
    const char* dxfName;
    bool closed;
    // Left empty for the circle, whose case ends after the checks on the curve. The closed line
    // string lists its start twice because its own importer's result is kept as it is, while a
    // chain of several members drops the repeated point.
    std::vector<OdGePoint3d> vertices;
    std::vector<double> bulges;
  };
  const OneMemberCase cases[] = {
      {"a full circle stays the circle of its importer", [] { return arc2(1, 2, 3, 3, 0, 2 * kPi); }, true,
       "CIRCLE", true, {}, {}},
      {"a line string back at its start stays, closed",
       [] { return string2({{0, 0}, {4, 0}, {4, 3}, {0, 0}}); }, true, "LWPOLYLINE", true,
       {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}}, {0, 0, 0, 0}},
      {"an open arc is rebuilt as one bulge", [] { return arc2(0, 0, 1, 1, 0, kPi / 2); }, true, "LWPOLYLINE",
       false, {{1, 0, 0}, {0, 1, 0}}, {std::tan(kPi / 8), 0}},
      {"a lone line has no plane and leaves nothing", [] { return line2(0, 0, 1, 1); }, false, nullptr, false, {},
       {}},
  };
  for (const OneMemberCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    OdSmartPtr<OdDgComplexCurve> element = chain(false, {c.member()});
    OdDbEntityPtr result;
    ASSERT_EQ(convert(element, false, result), c.converted);
    const auto made = entities();
    if (!c.converted)
    {
      // The lone line's own entity must be gone as well, not just the polyline be missing.
      EXPECT_TRUE(made.empty());
      continue;
    }
    // For the open arc this also shows that the arc made first was removed when the polyline
    // replaced it.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result->objectId(), made[0]->objectId());
    EXPECT_EQ(OdString(result->dxfName()), OdString(c.dxfName));
    OdDbCurve* curve = OdDbCurve::cast(result.get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->isClosed(), c.closed);
    if (c.vertices.empty())
      continue;
    OdDbPolylinePtr pl = OdDbPolyline::cast(result.get());
    ASSERT_FALSE(pl.isNull());
    ASSERT_EQ(pl->numVerts(), c.vertices.size());
    for (unsigned i = 0; i < c.vertices.size(); ++i)
    {
      OdGePoint3d p;
      pl->getPointAt(i, p);
      EXPECT_TRUE(p.isEqualTo(c.vertices[i], OdGeTol(1e-9))) << i << ": " << p.x << "," << p.y;
      EXPECT_NEAR(pl->getBulgeAt(i), c.bulges[i], 1e-12) << i;
    }
  }
}

TEST_F(ChainPolylines, CurvesThatAreNoCircularArcsBecomeSamplePoints)
{
  // The line runs from (-3,0) to (3,0), and the upper half of an ellipse with half axes 3 and 1.5
  // leads back to (-3,0).
  const std::vector<GraphicsPtr> members = {line2(-3, 0, 3, 0), arc2(0, 0, 3, 1.5, 0, kPi)};
  OdSmartPtr<OdDgComplexCurve> element = chain(false, members);
  OdDbEntityPtr result;
  ASSERT_TRUE(convert(element, false, result));
  OdDbPolylinePtr pl = OdDbPolyline::cast(result.get());
  ASSERT_FALSE(pl.isNull());
  EXPECT_GT(pl->numVerts(), 6u);
  // The divisors in the ellipse equation are the squared half axes, 3 * 3 = 9 and 1.5 * 1.5 =
  // 2.25. A bulge of exactly 0 shows that no arc was fitted between samples.
  for (unsigned i = 0; i < pl->numVerts(); ++i)
  {
    EXPECT_EQ(pl->getBulgeAt(i), 0.0);
    OdGePoint3d p;
    pl->getPointAt(i, p);
    // Every sample lies on the ellipse or on the line.
    if (i > 0)
      EXPECT_NEAR(p.x * p.x / 9 + p.y * p.y / 2.25, 1.0, 1e-9) << i;
  }
  // The ends meet: the polyline is closed without a repeated vertex.
  EXPECT_TRUE(pl->isClosed());
}

TEST_F(ChainPolylines, PolylinesTakeTheSymbologyTheMembersShare)
{
  struct Case
  {
    const char* name;
    OdUInt32 header;
    std::vector<OdUInt32> members;
    // When false, the chain itself is expected as the source.
    bool fromFirstMember;
  } cases[] = {
      {"members agree and differ from the header", 1, {3, 3, 3}, true},
      {"the header equals the first member", 3, {3, 3, 3}, false},
      {"the members differ", 1, {3, 4, 3}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<GraphicsPtr> members;
    for (unsigned i = 0; i < c.members.size(); ++i)
    {
      // Only the colours matter here, as these chains are never converted; the members need not
      // even meet.
      members.push_back(line2(i, 0, i + 1, 0.5 * (i % 2)));
      members.back()->setColorIndex(c.members[i]);
    }
    OdSmartPtr<OdDgComplexCurve> element = chain(false, members);
    element->setColorIndex(c.header);
    OdSmartPtr<OdDgGraphicsElement> source = getComplexSymbologySource(element);
    const std::vector<OdDgElementPtr> children = element->getMembers();
    // A member is compared by element id, which holds even if two different objects stand for it;
    // the chain is compared as the same object.
    if (c.fromFirstMember)
      EXPECT_EQ(source->elementId(), children[0]->elementId());
    else
      EXPECT_EQ(source.get(), element.get());
  }
  // Elements that are no chains are their own source.
  GraphicsPtr single = line2(0, 0, 1, 1);
  add(single);
  EXPECT_EQ(getComplexSymbologySource(single).get(), single.get());
}

TEST_F(ChainPolylines, ProfilesOfLinesAndCircularArcsBecomePolylines)
{
  OdGeCurve3dPtrArray profile;
  profile.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 2), OdGePoint3d(0, 4, 2)));
  // The reference axis points to -Y, so the arc starts at (0,4), where the line ends, and a
  // quarter turn counterclockwise takes it to (1,5).
  profile.push_back(std::make_shared<OdGeCircArc3d>(OdGePoint3d(0, 5, 2), OdGeVector3d::kZAxis, OdGeVector3d(0, -1, 0),
                                                    1.0, 0.0, kPi / 2));
  OdDbPolylinePtr pl = OdDbPolyline::createObject();
  ASSERT_TRUE(fillPolylineFromCurves(profile, pl));
  ASSERT_EQ(pl->numVerts(), 3u);
  // Both curves lie at z = 2, which becomes the elevation of the polyline.
  EXPECT_DOUBLE_EQ(pl->elevation(), 2.0);
  EXPECT_NEAR(pl->getBulgeAt(1), std::tan(kPi / 8), 1e-12);
  EXPECT_FALSE(pl->isClosed());
  OdGePoint3d end;
  pl->getPointAt(2, end);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(1, 5, 2), OdGeTol(1e-9)));

  // Each of these follows a valid line, so one unusable curve must refuse the whole profile. A
  // full circle has no finite bulge, as tan(2 * pi / 4) has no value, and a bulge cannot describe
  // an elliptical arc.
  struct Refused
  {
    const char* name;
    std::shared_ptr<OdGeCurve3d> curve;
  } refused[] = {
      {"a closed circle", std::make_shared<OdGeCircArc3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 1.0)},
      {"an elliptical arc",
       std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0,
                                        0.0, 1.0)},
      {"no curve", nullptr},
  };
  for (const Refused& r : refused)
  {
    SCOPED_TRACE(r.name);
    OdGeCurve3dPtrArray one;
    one.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)));
    one.push_back(r.curve);
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    EXPECT_FALSE(fillPolylineFromCurves(one, p));
  }
  OdDbPolylinePtr none = OdDbPolyline::createObject();
  EXPECT_FALSE(fillPolylineFromCurves(OdGeCurve3dPtrArray(), none));
}

TEST_F(ChainPolylines, PlanarLoopsBecomeClosedPolylinesInTheirPlane)
{
  struct Case
  {
    const char* name;
    // The tilted square lies in the plane z = x. In the case after it, the first three points span
    // z = 0 and the fourth is 1 above it.
    std::vector<OdGePoint3d> points;
    bool made;
  } cases[] = {
      {"a square at height 3", {{0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}}, true},
      {"a square clockwise", {{0, 0, 3}, {0, 2, 3}, {2, 2, 3}, {2, 0, 3}}, true},
      {"a tilted square", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, true},
      {"not in one plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, false},
      {"on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
      {"a vertex beyond the limit", {{0, 0, 0}, {1, 0, 0}, {1e101, 1, 0}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGePoint3dArray points;
    for (const OdGePoint3d& p : c.points)
      points.push_back(p);
    OdDbPolylinePtr pl;
    ASSERT_EQ(createClosedPolylineFromPoints(points, pl, 0.25), c.made);
    if (!c.made)
    {
      EXPECT_TRUE(pl.isNull());
      continue;
    }
    EXPECT_TRUE(pl->isClosed());
    EXPECT_DOUBLE_EQ(pl->thickness(), 0.25);
    // The polyline comes back outside any database, and adding it to one is left to the caller.
    EXPECT_TRUE(pl->objectId().isNull());
    // The closing edge is implied by the closed flag, so the start is not repeated.
    ASSERT_EQ(pl->numVerts(), c.points.size());
    for (unsigned i = 0; i < c.points.size(); ++i)
    {
      OdGePoint3d back;
      pl->getPointAt(i, back);
      // The points come back in world coordinates and in the given order, so this also checks the
      // way into the polyline's plane and back for the tilted square.
      EXPECT_TRUE(back.isEqualTo(c.points[i], OdGeTol(1e-9))) << i;
    }
    // Picks the two level squares. The clockwise one must have the normal +Z too, although its
    // winding alone would give -Z.
    if (c.points[0].z == 3)
      EXPECT_EQ(pl->normal(), OdGeVector3d::kZAxis);
  }
}
} // namespace
