// Multi-vertex elements: the vertex list in the record (count, kept word,
// points), its editing with the vertex limit, the polyline curve answers
// by arc length, breaks in the chain, and what a damaged record does.
#include "GeoLinearFixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgMultiVertexRecord.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGePolyline2d.h"
#include "OdGePolyline3d.h"
#include "OdGeCircArc3d.h"
#include "geometry/DgLinearElements.h"
#include "OdRxObjectImpl.h"

using namespace geolin;

namespace
{
std::vector<OdGePoint2d> pts2(std::initializer_list<std::pair<double, double>> l)
{
  std::vector<OdGePoint2d> out;
  for (const auto& p : l)
    out.emplace_back(p.first, p.second);
  return out;
}
const double kBreak = 1e300;
} // namespace

class DgMultiVertex : public Fixture
{
};

TEST_F(DgMultiVertex, VerticesLiveInTheRecordWithTheirCountAndKeptWord)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{0, 0}, {3, 0}, {3, 4}}));
  OdDgByteArray r = bytesOf(*e);
  ASSERT_EQ(r.size(), kFieldsAt + 8 + 3 * 16);
  EXPECT_EQ(getU32(r, kFieldsAt), 3u);
  // The word after the count is kept as read.
  putU32(r, kFieldsAt + 4, 0xABCD1234);
  OdDgElementPtr back = loadRecord(OdDgLineString2d::desc(), r);
  OdSmartPtr<OdDgLineString2d> ls = OdDgLineString2d::cast(back.get());
  EXPECT_EQ(ls->getSecondWord(), 0xABCD1234u);
  EXPECT_EQ(bytesOf(*ls), r);
  ls->setVertexAt(1, OdGePoint2d(5, 5));
  const OdDgByteArray edited = bytesOf(*ls);
  EXPECT_EQ(getU32(edited, kFieldsAt + 4), 0xABCD1234u);
  EXPECT_EQ(ls->getVertexAt(1), OdGePoint2d(5, 5));
  // Linkages move behind the grown fields.
  ls->setLineStyleScale(3.0);
  ASSERT_EQ(ls->addVertex(OdGePoint2d(9, 9)), eOk);
  OdDgElementPtr again = loadRecord(OdDgLineString2d::desc(), bytesOf(*ls));
  OdSmartPtr<OdDgLineString2d> ls2 = OdDgLineString2d::cast(again.get());
  EXPECT_EQ(ls2->getVerticesCount(), 4u);
  EXPECT_EQ(ls2->getVertexAt(3), OdGePoint2d(9, 9));
  EXPECT_EQ(ls2->getLineStyleScale(), 3.0);
}

TEST_F(DgMultiVertex, CountsTheBytesCannotHoldAreNotBelieved)
{
  auto e = withVertices<OdDgLineString3d>(std::vector<OdGePoint3d>{OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)});
  const OdDgByteArray good = bytesOf(*e);
  // A count of 0xFFFF over two points: refused, nothing read, edits refused.
  OdDgByteArray lying = good;
  putU32(lying, kFieldsAt, 0xFFFF);
  OdDgElementPtr damaged = loadRecord(OdDgLineString3d::desc(), lying);
  OdSmartPtr<OdDgLineString3d> d = OdDgLineString3d::cast(damaged.get());
  EXPECT_EQ(d->getVerticesCount(), 2u); // above 10000: the bytes decide
  OdDgByteArray small = good;
  putU32(small, kFieldsAt, 50);
  OdDgElementPtr shortOne = loadRecord(OdDgLineString3d::desc(), small);
  OdSmartPtr<OdDgLineString3d> s = OdDgLineString3d::cast(shortOne.get());
  EXPECT_EQ(s->getVerticesCount(), 0u);
  EXPECT_TRUE(s->vertexRecord().damaged);
  EXPECT_EQ(s->addVertex(OdGePoint3d()), eInvalidInput);
  EXPECT_EQ(bytesOf(*s), small);
  OdGeExtents3d ext;
  EXPECT_EQ(s->getGeomExtents(ext), eOk);
  EXPECT_FALSE(ext.isValidExtents());
  // A count of 10001 with 24000 bytes after the kept word: 1500 2D points,
  // 1000 3D points.
  for (bool threeD : {false, true})
  {
    OdDgElementPtr n = OdDgElement::cast((threeD ? OdDgLineString3d::desc() : OdDgLineString2d::desc())->create().get());
    OdDgByteArray r = bytesOf(*n);
    // A new element has no fields yet: count, word and the points' bytes.
    r.resize(kFieldsAt + 8 + 24000, 0);
    putU32(r, kFieldsAt, 10001);
    putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
    putU32(r, 12, static_cast<OdUInt32>((r.size() - 4) / 2));
    OdDgElementPtr big = loadRecord(n->isA(), r);
    const OdUInt32 count = threeD ? OdDgMultiVertex3d::cast(big.get())->getVerticesCount()
                                  : OdDgMultiVertex2d::cast(big.get())->getVerticesCount();
    EXPECT_EQ(count, threeD ? 1000u : 1500u);
  }
}

TEST_F(DgMultiVertex, EditingOperationsAndTheirIndexErrors)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{1, 1}, {2, 2}, {4, 4}}));
  ASSERT_EQ(e->insertVertexAt(10, OdGePoint2d(5, 5)), eOk);
  EXPECT_EQ(e->getVerticesCount(), 4u);
  EXPECT_EQ(e->getVertexAt(3), OdGePoint2d(5, 5));
  e->removeLastVertex();
  ASSERT_EQ(e->reverseCurve(), eOk);
  EXPECT_EQ(e->getVertexAt(0), OdGePoint2d(4, 4));
  EXPECT_EQ(e->getVertexAt(2), OdGePoint2d(1, 1));
  const OdDgByteArray before = bytesOf(*e);
  EXPECT_EQ(errorOf([&] { e->getVertexAt(3); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { e->setVertexAt(3, OdGePoint2d()); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { e->removeVertexAt(3); }), eInvalidIndex);
  EXPECT_EQ(bytesOf(*e), before);
  e->removeVertexAt(1);
  EXPECT_EQ(e->getVertexAt(1), OdGePoint2d(1, 1));
  EXPECT_EQ(e->removeAllVertices(), eOk);
  EXPECT_EQ(errorOf([&] { e->removeLastVertex(); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { e->getParamAtVertex(0); }), eInvalidIndex);
  e->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { e->addVertex(OdGePoint2d()); }), eNotOpenForWrite);
}

// An edit starts from the vertices the record holds when it runs, not from
// a copy read before the record was replaced.
TEST_F(DgMultiVertex, AnEditStartsFromTheRecordAsItNowStands)
{
  struct Case
  {
    const char* name;
    std::function<OdResult(OdDgLineString2d&)> edit;
    std::vector<OdGePoint2d> expected;
  };
  const std::vector<Case> cases = {
      {"add", [](OdDgLineString2d& e) { return e.addVertex(OdGePoint2d(9, 9)); }, pts2({{7, 7}, {8, 8}, {9, 9}})},
      {"insert", [](OdDgLineString2d& e) { return e.insertVertexAt(0, OdGePoint2d(9, 9)); },
       pts2({{9, 9}, {7, 7}, {8, 8}})},
      {"reverse", [](OdDgLineString2d& e) { return e.reverseCurve(); }, pts2({{8, 8}, {7, 7}})},
      {"scale", [](OdDgLineString2d& e) { return e.scaleBy(2.0); }, pts2({{14, 14}, {16, 16}})},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto e = withVertices<OdDgLineString2d>(pts2({{1, 1}, {2, 2}, {3, 3}}));
    // Read once, so that the element holds its vertices.
    ASSERT_EQ(e->getVertexAt(2), OdGePoint2d(3, 3));
    auto other = withVertices<OdDgLineString2d>(pts2({{7, 7}, {8, 8}}));
    e->copyRecordFrom(*other);
    // A refused edit of the new record leaves it as it is.
    const OdDgByteArray before = bytesOf(*e);
    EXPECT_EQ(errorOf([&] { e->setVertexAt(2, OdGePoint2d()); }), eInvalidIndex);
    EXPECT_EQ(bytesOf(*e), before);
    ASSERT_EQ(c.edit(*e), eOk);
    ASSERT_EQ(e->getVerticesCount(), c.expected.size());
    for (OdUInt32 i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(e->getVertexAt(i), c.expected[i]) << i;
    OdDgElementPtr back = loadRecord(OdDgLineString2d::desc(), bytesOf(*e));
    EXPECT_EQ(OdDgLineString2d::cast(back.get())->getVerticesCount(), c.expected.size());
  }
}

TEST_F(DgMultiVertex, TheVertexLimitRefusesTheOneTooMany)
{
  OdSmartPtr<OdDgLineString3d> e = make<OdDgLineString3d>();
  std::vector<OdGePoint3d> many;
  for (int i = 0; i < 5455; ++i)
    many.emplace_back(i, 0, 0);
  OdGePoint3dArray arr;
  for (const OdGePoint3d& p : many)
    arr.push_back(p);
  ASSERT_EQ(e->setFromGeCurve(OdGePolyline3d(arr)), eOk);
  ASSERT_EQ(e->getVerticesCount(), 5455u);
  EXPECT_EQ(e->addVertex(OdGePoint3d(1, 1, 1)), eOk);
  EXPECT_EQ(e->addVertex(OdGePoint3d(2, 2, 2)), eTooManyVertices);
  EXPECT_EQ(e->insertVertexAt(0, OdGePoint3d(2, 2, 2)), eTooManyVertices);
  EXPECT_EQ(e->getVerticesCount(), 5456u);
}

TEST_F(DgMultiVertex, VerticesAddedAllAtOnceAppendOrRefuseWhole)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{0, 0}, {1, 0}}));
  EXPECT_EQ(e->addVertices({}), eOk);
  EXPECT_EQ(e->addVertices({OdGePoint2d(1, 1), OdGePoint2d(2, 1)}), eOk);
  ASSERT_EQ(e->getVerticesCount(), 4u);
  EXPECT_EQ(e->getVertexAt(2), OdGePoint2d(1, 1));
  EXPECT_EQ(e->getVertexAt(3), OdGePoint2d(2, 1));
  // One past the limit refuses them all; exactly up to it takes them.
  std::vector<OdGePoint2d> fill(5456 - 4, OdGePoint2d(5, 5));
  fill.push_back(OdGePoint2d(6, 6));
  EXPECT_EQ(e->addVertices(fill), eTooManyVertices);
  EXPECT_EQ(e->getVerticesCount(), 4u);
  fill.pop_back();
  EXPECT_EQ(e->addVertices(fill), eOk);
  EXPECT_EQ(e->getVerticesCount(), 5456u);
  // A point string keeps one orientation per vertex.
  OdSmartPtr<OdDgPointString3d> ps = make<OdDgPointString3d>();
  EXPECT_EQ(ps->addVertices({OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)}), eOk);
  EXPECT_EQ(ps->getVerticesCount(), 2u);
  EXPECT_EQ(ps->vertexRecord().orientations.size(), 2u);
}

TEST_F(DgMultiVertex, CurveAnswersFollowTheArcLength)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{0, 0}, {3, 0}, {3, 4}}));
  double d = 0;
  EXPECT_EQ(e->getEndParam(d), eOk);
  EXPECT_EQ(d, 7.0);
  const struct
  {
    double param;
    OdGePoint2d point;
  } at[] = {{5, OdGePoint2d(3, 2)}, {8, OdGePoint2d(3, 5)}, {-1, OdGePoint2d(-1, 0)}, {7, OdGePoint2d(3, 4)}};
  for (const auto& c : at)
  {
    OdGePoint2d p;
    EXPECT_EQ(e->getPointAtParam(c.param, p), eOk);
    EXPECT_TRUE(p.isEqualTo(c.point)) << c.param << ": " << p.x << "," << p.y;
  }
  EXPECT_EQ(e->getParamAtPoint(OdGePoint2d(3, 1), d), eOk);
  EXPECT_EQ(d, 4.0);
  EXPECT_EQ(e->getParamAtPoint(OdGePoint2d(1, 1), d), eInvalidInput);
  EXPECT_EQ(d, 0.0);
  OdGeVector2d v;
  EXPECT_EQ(e->getFirstDeriv(1, v), eOk);
  EXPECT_EQ(v, OdGeVector2d(3, 0));
  EXPECT_EQ(e->getFirstDeriv(4, v), eOk);
  EXPECT_EQ(v, OdGeVector2d(0, 4));
  const double byVertex[] = {0, 3, 7, 7};
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(e->getParamAtVertex(i), byVertex[i]);
  OdGePoint2d atDist;
  EXPECT_EQ(e->getPointAtDist(5, atDist), eOk);
  EXPECT_EQ(atDist, OdGePoint2d(3, 2));
  EXPECT_FALSE(e->isClosed());
  OdGePlane plane;
  EXPECT_EQ(e->getPlane(plane), eOk);
}

TEST_F(DgMultiVertex, ClosedShapesWrapTheirParameters)
{
  // Perimeter 10: a 3 by 2 rectangle.
  auto s = withVertices<OdDgShape2d>(pts2({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}));
  EXPECT_TRUE(s->isClosed());
  EXPECT_TRUE(s->isPeriodic());
  OdGePoint2d a, b;
  EXPECT_EQ(s->getPointAtParam(12, a), eOk);
  EXPECT_EQ(s->getPointAtParam(2, b), eOk);
  EXPECT_TRUE(a.isEqualTo(b));
  EXPECT_EQ(s->getPointAtParam(-3, a), eOk);
  EXPECT_EQ(s->getPointAtParam(7, b), eOk);
  EXPECT_TRUE(a.isEqualTo(b));
  double area = 0;
  EXPECT_EQ(s->getArea(area), eOk);
  EXPECT_DOUBLE_EQ(area, 6.0);
  // Parameters that are not numbers give no point and no hang.
  EXPECT_NE(s->getPointAtParam(std::nan(""), a), eOk);
  EXPECT_EQ(s->getPointAtParam(INFINITY, a), eOk);
}

TEST_F(DgMultiVertex, BreaksAreSkippedButKept)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{0, 0}, {3, 0}, {kBreak, kBreak}, {3, 4}}));
  EXPECT_EQ(e->getVerticesCount(), 4u);
  OdGeExtents3d ext;
  e->getGeomExtents(ext);
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(3, 4, 0));
  OdGeCurve2d* curve = nullptr;
  EXPECT_EQ(e->getGeCurve(curve), eNotSupportedInDwgApi);
  double d = 0;
  EXPECT_EQ(e->getEndParam(d), eOk);
  EXPECT_EQ(d, 7.0);
  // Measured across the break.
  EXPECT_EQ(e->getParamAtVertex(3), 7.0);
  // Clean vertices: breaks and repeats go, even repeats around a break.
  auto c = withVertices<OdDgLineString2d>(pts2({{0, 0}, {0, 0}, {kBreak, kBreak}, {0, 0}, {1, 1}}));
  EXPECT_EQ(c->getCleanVertices().size(), 2u);
  // Scale-by-transform leaves the break where it is.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(e->getVertexAt(1), OdGePoint2d(6, 0));
  EXPECT_EQ(e->getVertexAt(2), OdGePoint2d(kBreak, kBreak));
}

TEST(DgMultiVertexRecords, TheCleanVerticesAreBuiltOnceAndAgainAfterAChange)
{
  OdDgMultiVertexRecord r(false, false);
  r.vertices = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(kBreak, kBreak, 0), OdGePoint3d(2, 0, 0)};
  EXPECT_TRUE(r.verticesChanged());
  const auto first = r.getCleanVertices();
  EXPECT_FALSE(r.verticesChanged());
  ASSERT_EQ(2u, first->size());
  // Unchanged: the same list again, no new copy.
  EXPECT_EQ(first.get(), r.getCleanVertices().get());
  // A copy starts without the list, so that its changes are seen.
  OdDgMultiVertexRecord copy = r;
  EXPECT_TRUE(copy.verticesChanged());
  copy.vertices.push_back(OdGePoint3d(5, 5, 0));
  EXPECT_EQ(3u, copy.getCleanVertices()->size());
  // A change in place is told, and the list follows it.
  r.vertices.push_back(OdGePoint3d(7, 0, 0));
  r.setVerticesChanged();
  const auto second = r.getCleanVertices();
  ASSERT_EQ(3u, second->size());
  EXPECT_EQ(OdGePoint3d(7, 0, 0), second->back());
  // What was handed out before stays as it was.
  EXPECT_EQ(2u, first->size());
}

// A repeat is a point within the kit's global point tolerance of the last
// kept one, however far from the origin: large coordinates a little apart
// stay two vertices, and the tolerance the kit is given decides.
TEST(DgMultiVertexRecords, RepeatsAreEqualWithinTheGlobalPointTolerance)
{
  const double tol = OdGeGlobals::tolerance.equalPoint();
  struct Case
  {
    const char* name;
    double x, step;
    std::size_t kept;
  };
  const Case cases[] = {{"near the origin, within", 1.0, tol * 0.5, 1},
                        {"near the origin, beyond", 1.0, tol * 4, 2},
                        {"far out, beyond", 1e7, 1e-6, 2},
                        {"far out, within", 1e7, 0.0, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (bool threeD : {false, true})
    {
      OdDgMultiVertexRecord r(threeD, false);
      r.vertices = {OdGePoint3d(c.x, c.x, 0), OdGePoint3d(c.x + c.step, c.x, 0)};
      EXPECT_EQ(c.kept, r.getCleanVertices()->size());
    }
  }
  // A coarser global tolerance makes the far points one.
  const OdGeTol kept = OdGeGlobals::tolerance;
  OdGeGlobals::tolerance = OdGeTol(1e-3);
  OdDgMultiVertexRecord r(false, false);
  r.vertices = {OdGePoint3d(1e7, 0, 0), OdGePoint3d(1e7 + 1e-4, 0, 0), OdGePoint3d(1e7 + 1, 0, 0)};
  const std::size_t coarse = r.getCleanVertices()->size();
  OdGeGlobals::tolerance = kept;
  EXPECT_EQ(2u, coarse);
}

TEST_F(DgMultiVertex, AnElementSharesItsCleanVerticesUntilTheyChange)
{
  auto e = withVertices<OdDgLineString2d>(pts2({{0, 0}, {0, 0}, {3, 0}, {3, 4}}));
  // A copy held for the element's readers keeps its list.
  ASSERT_EQ(4u, e->vertexRecord().vertices.size());
  const auto first = e->cleanVerticesShared();
  ASSERT_EQ(3u, first->size());
  EXPECT_EQ(first.get(), e->cleanVerticesShared().get());
  e->setVertexAt(3, OdGePoint2d(9, 9));
  const auto changed = e->cleanVerticesShared();
  ASSERT_EQ(3u, changed->size());
  EXPECT_EQ(OdGePoint3d(9, 9, 0), changed->back());
  EXPECT_EQ(OdGePoint3d(3, 4, 0), first->back());
}

TEST_F(DgMultiVertex, SingleAndNoVertex)
{
  auto one = withVertices<OdDgLineString3d>(std::vector<OdGePoint3d>{OdGePoint3d(1, 2, 3)});
  OdGePoint3d p;
  EXPECT_EQ(one->getStartPoint(p), eOk);
  EXPECT_EQ(p, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(one->getEndPoint(p), eOk);
  double d = 5;
  EXPECT_EQ(one->getEndParam(d), eOk);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(one->getPointAtParam(0.5, p), eDegenerateGeometry);
  OdGeVector3d v;
  EXPECT_EQ(one->getFirstDeriv(0, v), eDegenerateGeometry);
  auto none = make<OdDgLineString3d>();
  EXPECT_EQ(none->getStartPoint(p), eDegenerateGeometry);
  EXPECT_EQ(errorOf([&] { none->getEndParam(d); }), eInvalidIndex);
  OdGePlane plane;
  EXPECT_EQ(none->getPlane(plane), eDegenerateGeometry);
}

TEST_F(DgMultiVertex, SetFromKitCurves)
{
  auto e = withVertices<OdDgShape3d>(std::vector<OdGePoint3d>{OdGePoint3d(9, 9, 9)});
  OdGePoint3dArray arr;
  arr.push_back(OdGePoint3d(0, 0, 0));
  arr.push_back(OdGePoint3d(1, 0, 0));
  arr.push_back(OdGePoint3d(1, 1, 0));
  ASSERT_EQ(e->setFromGeCurve(OdGePolyline3d(arr)), eOk);
  EXPECT_EQ(e->getVerticesCount(), 3u);
  EXPECT_EQ(e->getVertexAt(2), OdGePoint3d(1, 1, 0));
  // A circle is sampled; every sample lies on it.
  ASSERT_EQ(e->setFromGeCurve(OdGeCircArc3d(OdGePoint3d(), OdGeVector3d::kZAxis, 2.0), OdGeTol(1e-3)), eOk);
  EXPECT_GT(e->getVerticesCount(), 8u);
  EXPECT_LE(e->getVerticesCount(), OdUInt32(OdDgMultiVertexRecord::kMaxVertices));
  for (OdUInt32 i = 0; i < e->getVerticesCount(); ++i)
    EXPECT_NEAR(e->getVertexAt(i).asVector().length(), 2.0, 1e-9);
  // At the default tolerance a circle needs more samples than an element
  // holds: the element still spans the whole circle, end to end.
  ASSERT_EQ(e->setFromGeCurve(OdGeCircArc3d(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 0.0, 3.0)), eOk);
  EXPECT_EQ(e->getVerticesCount(), OdUInt32(OdDgMultiVertexRecord::kMaxVertices));
  const OdGePoint3d last = e->getVertexAt(e->getVerticesCount() - 1);
  EXPECT_NEAR(last.x, 2.0 * std::cos(3.0), 1e-9);
  EXPECT_NEAR(last.y, 2.0 * std::sin(3.0), 1e-9);
}

// Symbology given to a new element before its first vertex writes the
// display block alone; the vertices that follow are taken all the same,
// and the symbology stays.
TEST_F(DgMultiVertex, SymbologySetBeforeTheFirstVertexKeepsTheElementEditable)
{
  auto dress = [](OdDgGraphicsElement& e) {
    e.setColorIndex(5);
    e.setLineWeight(3);
    e.setLineStyleEntryId(2);
    e.setLevelEntryId(7);
  };
  auto check = [](const OdDgGraphicsElement& e) {
    EXPECT_EQ(e.getColorIndex(), 5u);
    EXPECT_EQ(e.getLineWeight(), 3u);
    EXPECT_EQ(e.getLineStyleEntryId(), 2);
    EXPECT_EQ(e.getLevelEntryId(), 7u);
  };
  {
    auto s = make<OdDgLineString2d>();
    dress(*s);
    ASSERT_EQ(s->addVertex(OdGePoint2d(0, 0)), eOk);
    ASSERT_EQ(s->addVertex(OdGePoint2d(3, 4)), eOk);
    EXPECT_EQ(s->getVerticesCount(), 2u);
    EXPECT_EQ(s->getVertexAt(1), OdGePoint2d(3, 4));
    check(*s);
  }
  {
    auto s = make<OdDgShape3d>();
    dress(*s);
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(0, 0, 1)})
      ASSERT_EQ(s->addVertex(p), eOk);
    EXPECT_EQ(s->getVerticesCount(), 4u);
    EXPECT_EQ(s->getVertexAt(2), OdGePoint3d(1, 1, 1));
    check(*s);
  }
  {
    auto l = make<OdDgLine3d>();
    dress(*l);
    l->setStartPoint(OdGePoint3d(1, 2, 3));
    l->setEndPoint(OdGePoint3d(4, 5, 6));
    EXPECT_EQ(l->getStartPoint(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(l->getEndPoint(), OdGePoint3d(4, 5, 6));
    check(*l);
  }
}

TEST_F(DgMultiVertex, NewTwoDimensionalKindsCarryPropertyBitNineAndThreeDimensionalOnesDoNot)
{
  const struct
  {
    const char* name;
    OdRxClass* (*desc)();
    bool bit9;
  } cases[] = {
      {"line string 2d", &OdDgLineString2d::desc, true}, {"shape 2d", &OdDgShape2d::desc, true},
      {"curve 2d", &OdDgCurve2d::desc, true},             {"conic 2d", &OdDgConic2d::desc, true},
      {"line string 3d", &OdDgLineString3d::desc, false}, {"shape 3d", &OdDgShape3d::desc, false},
      {"curve 3d", &OdDgCurve3d::desc, false},            {"conic 3d", &OdDgConic3d::desc, false},
      {"point string 2d", &OdDgPointString2d::desc, true}, {"point string 3d", &OdDgPointString3d::desc, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = OdDgElement::cast(c.desc()->create().get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->displayHeader().getPropertyBit(9), c.bit9);
    EXPECT_EQ(e->displayHeader().getPropertyBit(11), !c.bit9);
    // The bit reaches the record as it is written.
    OdDgByteArray r = bytesOf(*e);
    ASSERT_GE(r.size(), 46u);
    EXPECT_EQ((static_cast<unsigned>(r[44] | (r[45] << 8)) & 0x0200u) != 0, c.bit9);
  }
}

namespace
{
template <class Shape> struct ShapeDim;
template <> struct ShapeDim<OdDgShape2d>
{
  typedef OdGePoint2d Point;
  typedef OdGePoint2dArray Array;
  typedef OdGePolyline2d Polyline;
  static Point at(double x, double y) { return Point(x, y); }
};
template <> struct ShapeDim<OdDgShape3d>
{
  typedef OdGePoint3d Point;
  typedef OdGePoint3dArray Array;
  typedef OdGePolyline3d Polyline;
  static Point at(double x, double y) { return Point(x, y, 0); }
};

// Every vertex edit of a shape leaves its crossing answer to be asked
// again: each edit below turns a plain outline into a crossing one or
// back, after the answer was asked once.
template <class Shape> void checkCrossingAfterEdits()
{
  typedef ShapeDim<Shape> D;
  typedef typename D::Point P;
  // Stored closed, the first vertex repeated at the end.
  const std::vector<P> square = {D::at(0, 0), D::at(2, 0), D::at(2, 2), D::at(0, 2), D::at(0, 0)};
  // A fifth corner whose two sides cross the side x = 2.
  const std::vector<P> crossed = {D::at(0, 0), D::at(2, 0), D::at(2, 2), D::at(0, 2), D::at(3, 1), D::at(0, 0)};
  // A last side from the start out across the side x = 2.
  const std::vector<P> tailed = {D::at(0, 0), D::at(2, 0), D::at(2, 2), D::at(0, 2), D::at(0, 0), D::at(3, 1)};
  struct Edit
  {
    const char* what;
    std::vector<P> from;
    std::function<void(Shape&)> edit;
    bool crossing;
  } edits[] = {
      {"vertex set", square, [](Shape& s) { s.setVertexAt(2, D::at(-1, 1)); }, true},
      {"vertex added", square, [](Shape& s) { s.addVertex(D::at(3, 1)); }, true},
      {"vertex inserted", square, [](Shape& s) { s.insertVertexAt(1, D::at(1, 3)); }, true},
      {"vertex removed", crossed, [](Shape& s) { s.removeVertexAt(4); }, false},
      {"last vertex removed", tailed, [](Shape& s) { s.removeLastVertex(); }, false},
      {"all vertices removed", crossed, [](Shape& s) { s.removeAllVertices(); }, false},
      {"set from a polyline", square,
       [](Shape& s) {
         typename D::Array pts;
         for (const P& p : {D::at(0, 0), D::at(2, 2), D::at(2, 0), D::at(0, 2), D::at(0, 0)})
           pts.append(p);
         EXPECT_EQ(s.setFromGeCurve(typename D::Polyline(pts)), eOk);
         EXPECT_EQ(s.getVerticesCount(), 5u);
         EXPECT_EQ(s.getVertexAt(1), D::at(2, 2));
       },
       true},
  };
  for (const Edit& e : edits)
  {
    SCOPED_TRACE(e.what);
    auto s = withVertices<Shape>(e.from);
    ASSERT_EQ(s->isSelfIntersecting(), !e.crossing);
    e.edit(*s);
    EXPECT_EQ(s->isSelfIntersecting(), e.crossing);
  }
}
} // namespace

TEST_F(DgMultiVertex, ShapeEditsAskTheCrossingAnswerAgain)
{
  checkCrossingAfterEdits<OdDgShape2d>();
  checkCrossingAfterEdits<OdDgShape3d>();
}

TEST_F(DgMultiVertex, NewVertexListsOfNoKindHaveADisplayBlockAndNoTypeCode)
{
  OdSmartPtr<OdDgMultiVertex2d> two = OdRxObjectImpl<OdDgMultiVertex2d>::createObject();
  OdSmartPtr<OdDgMultiVertex3d> three = OdRxObjectImpl<OdDgMultiVertex3d>::createObject();
  const struct
  {
    const char* name;
    const OdDgElement* e;
    bool threeD;
  } cases[] = {{"2d", two.get(), false}, {"3d", three.get(), true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const CDGDispHeader& h = c.e->displayHeader();
    EXPECT_EQ(h.type, 0);
    EXPECT_EQ(c.e->is3d(), c.threeD);
    EXPECT_EQ(h.getPropertyBit(11), c.threeD);
    EXPECT_EQ(h.getPropertyBit(9), !c.threeD);
    // Element class primary: bits 0 to 3 clear.
    for (int bit = 0; bit < 4; ++bit)
      EXPECT_FALSE(h.getPropertyBit(bit)) << bit;
  }
  EXPECT_EQ(two->getVerticesCount(), 0u);
  EXPECT_EQ(three->getVerticesCount(), 0u);
}

// Stroke points are the stored vertices in order (repeats kept, 2D with z
// 0), the disconnects dropped only when asked; the normal of a 3D list
// turns with the order of its vertices, a 2D list faces +Z.
TEST_F(DgMultiVertex, StrokePointsAndNormalFollowTheStoredVertices)
{
  auto flat = withVertices<OdDgLineString2d>(pts2({{0, 0}, {0, 0}, {kBreak, kBreak}, {2, 0}, {2, 2}}));
  struct Case
  {
    bool skip;
    std::size_t count;
  };
  for (const Case& c : {Case{false, 5}, Case{true, 4}})
  {
    OdGePoint3dArray pts;
    pts.append(OdGePoint3d(7, 7, 7));   // emptied first
    ASSERT_TRUE(flat->getStrokePoints(pts, c.skip, 0.5));
    ASSERT_EQ(pts.size(), c.count) << c.skip;
    for (unsigned i = 0; i < pts.size(); ++i)
    {
      EXPECT_EQ(pts[i].z, 0.0);
      const OdGePoint2d v = flat->getVertexAt(c.skip && i >= 2 ? i + 1 : i);
      EXPECT_EQ(pts[i].x, v.x);
      EXPECT_EQ(pts[i].y, v.y);
    }
  }
  OdGeVector3d n(5, 5, 5);
  EXPECT_TRUE(flat->getNormal(n));
  EXPECT_EQ(n, OdGeVector3d::kZAxis);

  const std::vector<OdGePoint3d> ccw = {{0, 0, 3}, {4, 0, 3}, {1e300, 0, 3}, {4, 4, 3}, {0, 4, 3}};
  for (bool clockwise : {false, true})
  {
    std::vector<OdGePoint3d> v = ccw;
    if (clockwise)
      std::reverse(v.begin(), v.end());
    auto deep = withVertices<OdDgShape3d>(v);
    OdGePoint3dArray pts;
    ASSERT_TRUE(deep->getStrokePoints(pts, true, 0.0));
    EXPECT_EQ(pts.size(), 4u);
    ASSERT_TRUE(deep->getNormal(n));
    // The sign is the point-list normal's, (P0 - P1) x (Pi - P1): a list
    // running counter-clockwise seen from +Z faces -Z.
    EXPECT_TRUE(n.isEqualTo(clockwise ? OdGeVector3d::kZAxis : -OdGeVector3d::kZAxis))
        << clockwise << " " << n.x << " " << n.y << " " << n.z;
  }
  // No vertex: no points, and the normal of no points.
  auto empty = make<OdDgLineString3d>();
  OdGePoint3dArray none;
  EXPECT_TRUE(empty->getStrokePoints(none, true, 0.0));
  EXPECT_TRUE(none.isEmpty());
}

// A change of the model's units scales the vertex lists it holds; only a
// break in x keeps a vertex as it is, a break in y alone is scaled with
// the rest. The stored range follows.
TEST_F(DgMultiVertex, AChangeOfTheModelsUnitsScalesVerticesUnlessXIsABreak)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  auto flat = withVertices<OdDgLineString2d>(std::vector<OdGePoint2d>{
      OdGePoint2d(1, 2), OdGePoint2d(1e101, 5), OdGePoint2d(5, 1e101), OdGePoint2d(3, -3)});
  auto solid = withVertices<OdDgLineString3d>(std::vector<OdGePoint3d>{
      OdGePoint3d(1, 2, 3), OdGePoint3d(-1e101, 1, 1), OdGePoint3d(2, 2, 1e101), OdGePoint3d(0, 4, 1)});
  model->addElement(flat.get());
  model->addElement(solid.get());
  ASSERT_EQ(model->applyUnitScale(true, 2.0), eOk);

  const OdGePoint2d flatWant[] = {{2, 4}, {1e101, 5}, {10, 2e101}, {6, -6}};
  ASSERT_EQ(flat->getVerticesCount(), 4u);
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(flat->getVertexAt(i), flatWant[i]) << i;
  const OdGePoint3d solidWant[] = {{2, 4, 6}, {-1e101, 1, 1}, {4, 4, 2e101}, {0, 8, 2}};
  ASSERT_EQ(solid->getVerticesCount(), 4u);
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(solid->getVertexAt(i), solidWant[i]) << i;
  // The clean vertices (what is drawn and measured) are the scaled ones.
  EXPECT_EQ(flat->getCleanVertices().front(), OdGePoint3d(2, 4, 0));

  // No scale at all is refused with nothing changed.
  EXPECT_EQ(flat->scaleBy(0.0), eInvalidInput);
  EXPECT_EQ(flat->scaleBy(std::numeric_limits<double>::quiet_NaN()), eInvalidInput);
  EXPECT_EQ(flat->getVertexAt(0), OdGePoint2d(2, 4));
}

// The length walked to a vertex is measured along the stored vertices,
// across a break, for every kind, a curve element's included (whose curve
// parameter is another thing); no vertices: eInvalidIndex.
TEST_F(DgMultiVertex, TheLengthToAVertexWalksTheStoredVerticesAcrossBreaks)
{
  struct Case
  {
    std::vector<OdGePoint2d> points;
    OdUInt32 index;
    double length;
  };
  const Case cases[] = {
      {pts2({{0, 0}, {3, 4}, {6, 8}}), 0, 0.0},
      {pts2({{0, 0}, {3, 4}, {6, 8}}), 1, 5.0},
      {pts2({{0, 0}, {kBreak, kBreak}, {3, 4}, {9, 9}}), 2, 5.0},
      {pts2({{0, 0}, {3, 4}, {3, 4}, {3, 10}, {6, 14}}), 3, 11.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.index);
    std::vector<OdGePoint3d> p3;
    for (const OdGePoint2d& p : c.points)
      p3.emplace_back(p.x, p.y, 0.0);
    EXPECT_EQ(withVertices<OdDgLineString2d>(c.points)->getLengthToVertex(c.index), c.length);
    EXPECT_EQ(withVertices<OdDgLineString3d>(p3)->getLengthToVertex(c.index), c.length);
    EXPECT_EQ(withVertices<OdDgCurve2d>(c.points)->getLengthToVertex(c.index), c.length);
    EXPECT_EQ(withVertices<OdDgCurve3d>(p3)->getLengthToVertex(c.index), c.length);
  }
  auto empty = make<OdDgLineString3d>();
  EXPECT_EQ(errorOf([&] { empty->getLengthToVertex(0); }), eInvalidIndex);
}

TEST_F(DgMultiVertex, FieldsOfTheSameLengthChangeOnlyTheirOwnBytes)
{
  // A record read with a linkage area: edits that keep the vertex count
  // change the vertex bytes alone; one that adds a vertex moves the area
  // behind the longer fields.
  auto made = withVertices<OdDgLineString2d>(pts2({{0, 0}, {3, 0}, {3, 4}}));
  made->setLineStyleScale(3.0);
  const OdDgByteArray stored = bytesOf(*made);
  const std::size_t vertexAt = kFieldsAt + 8;
  ASSERT_GT(stored.size(), vertexAt + 3 * 16);
  struct Case
  {
    const char* what;
    std::function<void(OdDgLineString2d&)> edit;
    std::size_t grows;  // bytes the fields grow by
  };
  const Case cases[] = {
      {"a vertex moved", [](OdDgLineString2d& e) { e.setVertexAt(1, OdGePoint2d(5, 5)); }, 0},
      {"the list reversed", [](OdDgLineString2d& e) { ASSERT_EQ(e.reverseCurve(), eOk); }, 0},
      {"a change of units", [](OdDgLineString2d& e) { ASSERT_EQ(e.scaleVertices(2.0), eOk); }, 0},
      {"a vertex added", [](OdDgLineString2d& e) { ASSERT_EQ(e.addVertex(OdGePoint2d(9, 9)), eOk); }, 16},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr back = loadRecord(OdDgLineString2d::desc(), stored);
    OdSmartPtr<OdDgLineString2d> e = OdDgLineString2d::cast(back.get());
    c.edit(*e);
    const OdDgByteArray after = bytesOf(*e);
    ASSERT_EQ(after.size(), stored.size() + c.grows);
    // The head up to the vertices stays but for the word counts, and the
    // linkage area follows the fields unchanged.
    EXPECT_TRUE(std::equal(stored.begin() + 16, stored.begin() + vertexAt - 8, after.begin() + 16));
    EXPECT_TRUE(std::equal(stored.begin() + vertexAt + 3 * 16, stored.end(), after.begin() + vertexAt + 3 * 16 + c.grows));
    EXPECT_EQ(getU32(after, 8), (after.size() - 4) / 2);
    EXPECT_EQ(getU32(after, 12), (vertexAt + 3 * 16 + c.grows - 4) / 2);
    EXPECT_FALSE(std::equal(stored.begin() + vertexAt - 8, stored.begin() + vertexAt + 3 * 16, after.begin() + vertexAt - 8));
    EXPECT_DOUBLE_EQ(e->getLineStyleScale(), 3.0);
    OdDgElementPtr again = loadRecord(OdDgLineString2d::desc(), after);
    EXPECT_EQ(OdDgLineString2d::cast(again.get())->getVerticesCount(), 3u + c.grows / 16);
  }
}
