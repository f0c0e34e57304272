// Drawing and explode of line strings and shapes into a recording draw;
// neither changes the element. The shape's self-crossing test and its
// closed outline; point strings and curves.
#include "GeoLinearFixtures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeExtents3d.h"
#include "OdGeScale3d.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

namespace
{
const double kBreak = 1e300;
std::vector<OdGePoint2d> pts2(std::initializer_list<std::pair<double, double>> l)
{
  std::vector<OdGePoint2d> out;
  for (const auto& p : l)
    out.emplace_back(p.first, p.second);
  return out;
}
} // namespace

class DgLinearDrawing : public Fixture
{
};

TEST_F(DgLinearDrawing, LineStringsDrawRunByRunAndExplodeIntoLines)
{
  const struct
  {
    const char* name;
    std::vector<OdGePoint2d> v;
    std::vector<std::size_t> runs; // sizes of the polylines drawn
    std::size_t lines;
  } cases[] = {
      {"empty", {}, {}, 0},
      {"one vertex", pts2({{1, 1}}), {}, 0},
      {"A D B C", pts2({{0, 0}, {kBreak, kBreak}, {1, 0}, {2, 0}}), {2}, 1},
      {"A B D C", pts2({{0, 0}, {1, 0}, {kBreak, kBreak}, {2, 0}}), {2}, 1},
      {"break first and last", pts2({{kBreak, kBreak}, {0, 0}, {1, 0}, {2, 2}, {kBreak, kBreak}}), {3}, 2},
      {"repeat kept", pts2({{0, 0}, {1, 1}, {1, 1}}), {3}, 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto e = withVertices<OdDgLineString2d>(c.v);
    const OdDgByteArray before = bytesOf(*e);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), c.runs.size());
    for (std::size_t i = 0; i < c.runs.size(); ++i)
    {
      EXPECT_EQ(draw.drawn()[i].kind, "polyline");
      EXPECT_EQ(draw.drawn()[i].points.size(), c.runs[i]);
      EXPECT_EQ(draw.drawn()[i].normal, OdGeVector3d());
    }
    OdDgObjectArray pieces;
    const OdResult r = e->explode(pieces);
    EXPECT_EQ(r, c.lines ? eOk : eCannotExplodeEntity);
    ASSERT_EQ(pieces.size(), c.lines);
    for (const OdRxObjectPtr& p : pieces)
      EXPECT_EQ(p->isA(), OdDgLine2d::desc());
    EXPECT_EQ(bytesOf(*e), before);
  }
}

TEST_F(DgLinearDrawing, ExplodedLinesCarryTheSymbology)
{
  auto e = withVertices<OdDgLineString3d>(
      std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)});
  e->setColorIndex(3);
  e->setLineWeight(4);
  e->setLineStyleEntryId(12);
  e->setLineStyleScale(2.0);
  e->setThickness(-2.0, false);
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  OdSmartPtr<OdDgLine3d> second = OdDgLine3d::cast(pieces[1].get());
  EXPECT_EQ(second->getStartPoint(), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(second->getEndPoint(), OdGePoint3d(1, 1, 0));
  EXPECT_EQ(second->getColorIndex(), 3u);
  EXPECT_EQ(second->getLineWeight(), 4);
  EXPECT_EQ(second->getLineStyleScale(), 2.0);
  EXPECT_EQ(second->getThickness(), -2.0);
  // A standard line code keeps the pieces' own scale.
  e->setLineStyleEntryId(3);
  pieces.clear();
  e->explode(pieces);
  EXPECT_EQ(OdDgLine3d::cast(pieces[0].get())->getLineStyleScale(), 1.0);
}

TEST_F(DgLinearDrawing, ThickLineStringsDrawWithOneNormal)
{
  auto e = withVertices<OdDgLineString3d>(std::vector<OdGePoint3d>{
      OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(kBreak, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 0)});
  e->setThickness(0.5, false);
  dgntest::RecordingDraw draw;
  e->worldDraw(&draw);
  ASSERT_EQ(draw.drawn().size(), 2u);
  for (const auto& p : draw.drawn())
  {
    EXPECT_EQ(p.normal, OdGeVector3d(0, 0, 1));
  }
  e->setThickness(1e-10, false);
  dgntest::RecordingDraw thin;
  e->worldDraw(&thin);
  EXPECT_EQ(thin.drawn()[0].normal, OdGeVector3d());
}

TEST_F(DgLinearDrawing, ShapesDrawAsPolygonsOrShellsAndExplodeIntoEdges)
{
  auto square = withVertices<OdDgShape2d>(pts2({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(square->worldDraw(&draw));
  ASSERT_EQ(draw.drawn().size(), 1u);
  EXPECT_EQ(draw.drawn()[0].kind, "polygon");
  EXPECT_EQ(draw.drawn()[0].points.size(), 5u);
  EXPECT_TRUE(square->subSetAttributes(nullptr) & 0x40);
  OdDgObjectArray pieces;
  ASSERT_EQ(square->explode(pieces), eOk);
  EXPECT_EQ(pieces.size(), 4u);
  OdSmartPtr<OdDgLine2d> last = OdDgLine2d::cast(pieces[3].get());
  EXPECT_EQ(last->getEndPoint(), OdGePoint2d(0, 0));

  auto s3 = withVertices<OdDgShape3d>(std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                                             OdGePoint3d(1, 1, 0), OdGePoint3d(0, 0, 0)});
  dgntest::RecordingDraw standard;
  s3->worldDraw(&standard);
  ASSERT_EQ(standard.drawn().size(), 1u);
  EXPECT_EQ(standard.drawn()[0].kind, "polyline");
  EXPECT_EQ(standard.drawn()[0].normal, OdGeVector3d(0, 0, 1));
  dgntest::RecordingDraw hide(kOdGiHideOrShadeCommand);
  s3->worldDraw(&hide);
  ASSERT_EQ(hide.drawn().size(), 1u);
  EXPECT_EQ(hide.drawn()[0].kind, "shell");
  EXPECT_EQ(hide.drawn()[0].faces, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  // All on one line: a polyline even where an area is drawn.
  auto flat = withVertices<OdDgShape3d>(
      std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 0, 0)});
  dgntest::RecordingDraw hide2(kOdGiHideOrShadeCommand);
  flat->worldDraw(&hide2);
  EXPECT_EQ(hide2.drawn()[0].kind, "polyline");
  // Thick: an outline with its plane's normal in every regeneration.
  s3->setThickness(5.0, false);
  dgntest::RecordingDraw thick(kOdGiHideOrShadeCommand);
  s3->worldDraw(&thick);
  EXPECT_EQ(thick.drawn()[0].kind, "polyline");
  EXPECT_EQ(thick.drawn()[0].normal, OdGeVector3d(0, 0, 1));
}

TEST_F(DgLinearDrawing, SelfCrossingOutlines)
{
  const struct
  {
    const char* name;
    std::vector<OdGePoint2d> v;
    bool crossing;
  } cases[] = {
      {"square", pts2({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), false},
      {"bow tie", pts2({{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}), true},
      {"triangle", pts2({{0, 0}, {1, 0}, {0, 1}}), false},
      {"spike", pts2({{0, 0}, {2, 0}, {2, 2}, {2, 3}, {2, 2}, {0, 2}, {0, 0}}), false},
      {"same way twice", pts2({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}, {2, 0}}), true},
      {"figure eight touching", pts2({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}, {0, 0}}), true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto s = withVertices<OdDgShape2d>(c.v);
    EXPECT_EQ(s->isSelfIntersecting(), c.crossing);
    std::vector<OdGePoint3d> v3;
    for (const OdGePoint2d& p : c.v)
      v3.emplace_back(p.x, p.y, 0);
    auto s3 = withVertices<OdDgShape3d>(v3);
    // The 3D test needs 4 distinct vertices besides the closing one.
    const bool enough = c.v.size() - (c.v.front() == c.v.back() ? 1 : 0) >= 4;
    EXPECT_EQ(s3->isSelfIntersecting(), c.crossing && enough);
  }
  // Filled, a bow tie draws the two triangles it covers as a shell.
  auto tie = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
  dgntest::RecordingDraw hidden(kOdGiHideOrShadeCommand);
  tie->worldDraw(&hidden);
  ASSERT_EQ(hidden.drawn().size(), 1u);
  ASSERT_EQ(hidden.drawn()[0].kind, "shell");
  const std::vector<OdInt32>& faces = hidden.drawn()[0].faces;
  ASSERT_EQ(faces.size(), 8u);
  EXPECT_EQ(faces[0], 3);
  EXPECT_EQ(faces[4], 3);
  double covered = 0;
  for (std::size_t at = 0; at < faces.size(); at += 4)
  {
    const std::vector<OdGePoint3d>& p = hidden.drawn()[0].points;
    const OdGeVector3d a = p[faces[at + 2]] - p[faces[at + 1]], b = p[faces[at + 3]] - p[faces[at + 1]];
    covered += 0.5 * std::fabs(a.crossProduct(b).z);
  }
  EXPECT_NEAR(covered, 2.0, 1e-9);
  // Unfilled in a standard view it stays an outline polygon.
  dgntest::RecordingDraw outline;
  tie->worldDraw(&outline);
  EXPECT_EQ(outline.drawn()[0].kind, "polygon");
  // A vertex change asks again.
  auto s = withVertices<OdDgShape2d>(pts2({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_FALSE(s->isSelfIntersecting());
  s->setVertexAt(1, OdGePoint2d(1, 1));
  s->setVertexAt(2, OdGePoint2d(1, 0));
  EXPECT_TRUE(s->isSelfIntersecting());
}

TEST_F(DgLinearDrawing, ClosedOutlineAndHoleFlag)
{
  auto open = withVertices<OdDgShape2d>(pts2({{0, 0}, {0, 0}, {2, 0}, {kBreak, 0}, {2, 2}}));
  const std::vector<OdGePoint3d> closed = open->getClosedVertices();
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_EQ(closed.back(), OdGePoint3d(0, 0, 0));
  auto none = make<OdDgShape2d>();
  EXPECT_EQ(errorOf([&] { none->getClosedVertices(); }), eInvalidIndex);
  EXPECT_FALSE(open->getHoleFlag());
  open->setHoleFlag(true);
  EXPECT_TRUE(open->getHoleFlag());
  EXPECT_TRUE(open->displayHeader().getPropertyBit(15));
}

TEST_F(DgLinearDrawing, PointStringsKeepOrientationsAndDrawContinuousOrAsDots)
{
  auto ps = make<OdDgPointString2d>();
  EXPECT_TRUE(ps->isContinuous());
  OdGeMatrix2d turn;
  turn(0, 0) = 0;
  turn(0, 1) = -1;
  turn(1, 0) = 1;
  turn(1, 1) = 0;
  ASSERT_EQ(ps->addVertex(OdGePoint2d(0, 0)), eOk);
  ASSERT_EQ(ps->addVertexWithOrientation(OdGePoint2d(1, 0), turn), eOk);
  ASSERT_EQ(ps->addVertex(OdGePoint2d(2, 0)), eOk);
  EXPECT_EQ(ps->getOrientationAt(0), OdGeMatrix2d());
  EXPECT_EQ(ps->getOrientationAt(1)(0, 1), -1.0);
  EXPECT_EQ(errorOf([&] { ps->getOrientationAt(3); }), eInvalidIndex);
  // Orientations follow the vertices in the record: 16 + 32 bytes each.
  const OdDgByteArray r = bytesOf(*ps);
  EXPECT_EQ(r.size(), kFieldsAt + 8 + 3 * 48);
  OdDgElementPtr back = loadRecord(OdDgPointString2d::desc(), r);
  EXPECT_EQ(OdDgPointString2d::cast(back.get())->getOrientationAt(1)(1, 0), 1.0);
  EXPECT_EQ(bytesOf(*back), r);
  // A removed vertex takes its orientation along.
  ps->removeVertexAt(0);
  EXPECT_EQ(ps->getOrientationAt(0)(0, 1), -1.0);
  dgntest::RecordingDraw draw;
  ps->worldDraw(&draw);
  ASSERT_EQ(draw.drawn().size(), 1u);
  EXPECT_EQ(draw.drawn()[0].points.size(), 2u);
  ps->setContinuous(false);
  EXPECT_TRUE(ps->displayHeader().getPropertyBit(15));
  dgntest::RecordingDraw dots;
  ps->worldDraw(&dots);
  EXPECT_EQ(dots.count("circle"), 2u);
  EXPECT_EQ(dots.drawn()[0].normal, OdGeVector3d(1, 0, 0));

  auto ps3 = make<OdDgPointString3d>();
  ASSERT_EQ(ps3->addVertexWithOrientation(OdGePoint3d(1, 2, 3), OdGeQuaternion(0, 1, 0, 0)), eOk);
  ASSERT_EQ(ps3->addVertex(OdGePoint3d(4, 5, 6)), eOk);
  EXPECT_EQ(ps3->getOrientationAt(0).x, 1.0);
  EXPECT_EQ(ps3->getOrientationAt(1).w, 1.0);
  EXPECT_EQ(bytesOf(*ps3).size(), kFieldsAt + 8 + 2 * 56);
  // An empty continuous one still calls the polyline once; disjoint draws nothing.
  auto empty = make<OdDgPointString3d>();
  dgntest::RecordingDraw e1;
  empty->worldDraw(&e1);
  EXPECT_EQ(e1.count("polyline"), 1u);
  empty->setContinuous(false);
  dgntest::RecordingDraw e2;
  empty->worldDraw(&e2);
  EXPECT_TRUE(e2.drawn().empty());
}

TEST_F(DgLinearDrawing, CurvesInterpolateTheirInnerVertices)
{
  std::vector<OdGePoint3d> v;
  for (int i = 0; i < 8; ++i)
    v.emplace_back(i, std::sin(i * 0.7), 0);
  auto c = withVertices<OdDgCurve3d>(v);
  OdGeExtents3d ext;
  c->getGeomExtents(ext);
  OdGeExtents3d inner;
  for (int i = 2; i <= 5; ++i)
    inner.addPoint(v[i]);
  EXPECT_EQ(ext.minPoint(), inner.minPoint());
  EXPECT_EQ(ext.maxPoint(), inner.maxPoint());
  OdGePoint3d end;
  EXPECT_EQ(c->getEndPoint(end), eOk);
  EXPECT_EQ(end, v[5]);
  const OdGeNurbCurve3d* curve = c->getCurve();
  ASSERT_TRUE(curve);
  // The curve passes through every inner vertex.
  for (int i = 2; i <= 5; ++i)
    EXPECT_NEAR(curve->closestPointTo(v[i]).distanceTo(v[i]), 0.0, 1e-9);
  EXPECT_TRUE(curve->evalPoint(0.0).isEqualTo(v[2]));
  EXPECT_TRUE(curve->evalPoint(1.0).isEqualTo(v[5]));
  dgntest::RecordingDraw draw;
  c->worldDraw(&draw);
  EXPECT_EQ(draw.count("nurbs"), 1u);
  // Five vertices: a dot at the single point; four: nothing.
  v.resize(5);
  auto five = withVertices<OdDgCurve3d>(v);
  dgntest::RecordingDraw dot;
  five->worldDraw(&dot);
  ASSERT_EQ(dot.drawn().size(), 1u);
  EXPECT_EQ(dot.drawn()[0].points, (std::vector<OdGePoint3d>{v[2], v[2]}));
  v.resize(4);
  auto four = withVertices<OdDgCurve3d>(v);
  dgntest::RecordingDraw nothing;
  four->worldDraw(&nothing);
  EXPECT_TRUE(nothing.drawn().empty());
  EXPECT_EQ(four->getStartPoint(end), eDegenerateGeometry);
  four->getGeomExtents(ext);
  EXPECT_FALSE(ext.isValidExtents());
}

TEST_F(DgLinearDrawing, TwoDimensionalTwinsOfMultiVertexKinds)
{
  auto s = withVertices<OdDgShape2d>(pts2({{0, 0}, {1, 0}, {kBreak, kBreak}, {1, 1}, {0, 0}}));
  s->setColorIndex(7);
  OdDgElementPtr up = s->convertTo3d();
  ASSERT_EQ(up->isA(), OdDgShape3d::desc());
  OdSmartPtr<OdDgShape3d> s3 = OdDgShape3d::cast(up.get());
  EXPECT_EQ(s3->getVerticesCount(), 5u);
  EXPECT_EQ(s3->getVertexAt(3), OdGePoint3d(1, 1, 0));
  EXPECT_EQ(s3->getVertexAt(2).x, kBreak);
  EXPECT_EQ(s3->getColorIndex(), 7u);
  OdDgElementPtr down = s3->convertTo2d();
  EXPECT_EQ(bytesOf(*down), bytesOf(*s));
  // A point string's rotation about z crosses as a quaternion and back.
  auto ps = make<OdDgPointString2d>();
  OdGeMatrix2d quarter;
  quarter(0, 0) = 0;
  quarter(0, 1) = -1;
  quarter(1, 0) = 1;
  quarter(1, 1) = 0;
  ps->addVertexWithOrientation(OdGePoint2d(1, 1), quarter);
  OdSmartPtr<OdDgPointString3d> ps3 = OdDgPointString3d::cast(ps->convertTo3d().get());
  EXPECT_NEAR(ps3->getOrientationAt(0).z, std::sqrt(0.5), 1e-12);
  OdSmartPtr<OdDgPointString2d> back = OdDgPointString2d::cast(ps3->convertTo2d().get());
  EXPECT_NEAR(back->getOrientationAt(0)(1, 0), 1.0, 1e-12);
}

namespace
{
// The area of a shell's faces, holes counted off.
double shellArea(const std::vector<OdGePoint3d>& p, const std::vector<OdInt32>& faces, const OdGeVector3d& normal)
{
  double area = 0;
  for (std::size_t at = 0; at < faces.size();)
  {
    const OdInt32 n = std::abs(faces[at]);
    OdGeVector3d sum;
    for (OdInt32 k = 0; k < n; ++k)
      sum += p[faces[at + 1 + k]].asVector().crossProduct(p[faces[at + 1 + (k + 1) % n]].asVector());
    area += (faces[at] < 0 ? -1 : 1) * std::fabs(0.5 * sum.dotProduct(normal));
    at += 1 + n;
  }
  return area;
}

// Whether q lies inside a closed loop by the even-odd rule (q off its
// edges).
bool insideLoop(const std::vector<OdGePoint3d>& loop, const OdGePoint3d& q)
{
  bool in = false;
  for (std::size_t i = 0, n = loop.size(); i < n; ++i)
  {
    const OdGePoint3d& a = loop[i];
    const OdGePoint3d& b = loop[(i + 1) % n];
    if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
      in = !in;
  }
  return in;
}

// Whether q lies in the area of a shell: inside an odd number of its face
// loops (a hole inside its face cancels it).
bool insideShell(const std::vector<OdGePoint3d>& p, const std::vector<OdInt32>& faces, const OdGePoint3d& q)
{
  bool in = false;
  for (std::size_t at = 0; at < faces.size(); at += 1 + std::abs(faces[at]))
  {
    std::vector<OdGePoint3d> loop;
    for (OdInt32 k = 0; k < std::abs(faces[at]); ++k)
      loop.push_back(p[faces[at + 1 + k]]);
    if (insideLoop(loop, q))
      in = !in;
  }
  return in;
}

// Every point of a fine grid over the outline's box lies in the shell
// exactly when the outline encloses it an odd number of times.
void expectEvenOddArea(const std::vector<OdGePoint3d>& outline, const std::vector<OdGePoint3d>& points,
                       const std::vector<OdInt32>& faces)
{
  OdGeExtents3d box;
  box.addPoints(outline.data(), unsigned(outline.size()));
  int inside = 0;
  for (int i = 0; i < 97; ++i)
    for (int j = 0; j < 89; ++j)
    {
      const OdGePoint3d q(box.minPoint().x + (i + 0.5) / 97 * (box.maxPoint().x - box.minPoint().x),
                          box.minPoint().y + (j + 0.5) / 89 * (box.maxPoint().y - box.minPoint().y), 0.0);
      const bool want = insideLoop(outline, q);
      inside += want;
      EXPECT_EQ(want, insideShell(points, faces, q)) << q.x << " " << q.y;
    }
  EXPECT_GT(inside, 0);
}
} // namespace

TEST_F(DgLinearDrawing, CrossingShapesKeepTheirEvenOddFillShellUntilTheirVerticesChange)
{
  auto tie = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
  std::vector<OdGePoint3d> points, again;
  std::vector<OdInt32> faces, againFaces;
  ASSERT_TRUE(tie->getFillContours(points, faces));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 2.0, 1e-9);
  ASSERT_TRUE(tie->getFillContours(again, againFaces));
  EXPECT_EQ(again, points);
  EXPECT_EQ(againFaces, faces);
  // Drawing filled uses the same shell.
  dgntest::RecordingDraw hidden(kOdGiHideOrShadeCommand);
  tie->worldDraw(&hidden);
  ASSERT_EQ(hidden.drawn()[0].kind, "shell");
  EXPECT_EQ(hidden.drawn()[0].faces, faces);
  // Untangled, it has no shell of its own any more.
  tie->setVertexAt(1, OdGePoint2d(2, 0));
  tie->setVertexAt(2, OdGePoint2d(2, 2));
  EXPECT_FALSE(tie->getFillContours(points, faces));
  EXPECT_TRUE(faces.empty());

  // A star drawn in one stroke covers its points, not its centre pentagon.
  std::vector<OdGePoint2d> star;
  for (int k = 0; k <= 5; ++k)
    star.emplace_back(std::cos(k * 4 * OdPI / 5 + OdPI / 2), std::sin(k * 4 * OdPI / 5 + OdPI / 2));
  auto pentagram = withVertices<OdDgShape2d>(star);
  ASSERT_TRUE(pentagram->getFillContours(points, faces));
  std::vector<OdGePoint3d> starOutline;
  for (const OdGePoint2d& p : star)
    starOutline.emplace_back(p.x, p.y, 0.0);
  expectEvenOddArea(starOutline, points, faces);
  // The five points, each a triangle of the star's tip: the whole star
  // (ten corners on the inner radius) less its centre pentagon.
  const double inner = std::sin(OdPI / 10) / std::sin(7 * OdPI / 10);
  const double starArea = 5 * inner * std::sin(OdPI / 5);
  const double pentagonArea = 2.5 * inner * inner * std::sin(2 * OdPI / 5);
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), starArea - pentagonArea, 1e-9);

  // Points of the outline closer than the coincidence tolerance (the
  // smaller of the deviation and 1e-5) are one corner of the shell.
  auto fuzzy = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2 + 4e-6, 2}, {2, 0}, {0, 2}, {0, 0}}));
  ASSERT_TRUE(fuzzy->getFillContours(points, faces, 1e-3));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 2.0, 1e-5);
  for (std::size_t at = 0; at < faces.size(); at += 1 + std::abs(faces[at]))
    for (OdInt32 k = 0, n = std::abs(faces[at]); k < n; ++k)
      EXPECT_GT(points[faces[at + 1 + k]].distanceTo(points[faces[at + 1 + (k + 1) % n]]), 1e-5);

  // A hole pinched off the outline at a corner stays a hole.
  const std::vector<OdGePoint3d> pinchedOutline = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0),
                                                   OdGePoint3d(0, 4, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0),
                                                   OdGePoint3d(2, 1, 0), OdGePoint3d(0, 0, 0)};
  auto pinched = withVertices<OdDgShape2d>(pts2({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 2}, {2, 1}, {0, 0}}));
  ASSERT_TRUE(pinched->getFillContours(points, faces));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 16.0 - 1.5, 1e-9);
  expectEvenOddArea(pinchedOutline, points, faces);

  // In 3D the shell lies in the outline's plane, however tilted.
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(0.5, OdGeVector3d(1, 2, 0).normal(), OdGePoint3d(3, 1, 4));
  std::vector<OdGePoint3d> v3 = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0),
                                 OdGePoint3d(0, 0, 0)};
  for (OdGePoint3d& p : v3)
    p.transformBy(tilt);
  auto tie3 = withVertices<OdDgShape3d>(v3);
  ASSERT_TRUE(tie3->getFillContours(points, faces));
  const OdGeVector3d normal = OdGeVector3d(OdGeVector3d::kZAxis).transformBy(tilt);
  EXPECT_NEAR(shellArea(points, faces, normal), 2.0, 1e-9);
  for (const OdGePoint3d& p : points)
    EXPECT_NEAR((p - v3[0]).dotProduct(normal), 0.0, 1e-9);
  dgntest::RecordingDraw shaded(kOdGiHideOrShadeCommand);
  tie3->worldDraw(&shaded);
  ASSERT_EQ(shaded.drawn()[0].kind, "shell");
  EXPECT_EQ(shaded.drawn()[0].faces, faces);
}

// Joining a model makes a crossing outline's shell at once, in 2D and 3D;
// an outline that does not cross itself has none to make.
TEST_F(DgLinearDrawing, JoiningAModelMakesTheShellOfACrossingOutline)
{
  auto tie = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
  auto square = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  auto tie3 = withVertices<OdDgShape3d>(std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 1), OdGePoint3d(2, 2, 1),
                                                                  OdGePoint3d(2, 0, 1), OdGePoint3d(0, 2, 1),
                                                                  OdGePoint3d(0, 0, 1)});
  EXPECT_FALSE(tie->hasFillShell());
  EXPECT_FALSE(tie3->hasFillShell());
  tie->setLevelFromModel(true, false, nullptr);
  square->setLevelFromModel(true, false, nullptr);
  tie3->setLevelFromModel(true, false, nullptr);
  EXPECT_TRUE(tie->hasFillShell());
  EXPECT_TRUE(tie3->hasFillShell());
  EXPECT_FALSE(square->hasFillShell());
  // The made shell is the one drawing asks for.
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  ASSERT_TRUE(tie->getFillContours(points, faces));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 2.0, 1e-9);
  // An edit leaves it behind.
  tie->setVertexAt(1, OdGePoint2d(3, 3));
  EXPECT_FALSE(tie->hasFillShell());
}

TEST_F(DgLinearDrawing, TransformsCarryAMadeFillShellAlongUnlessTheyFlattenTheOutline)
{
  auto tie = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
  std::vector<OdGePoint3d> points, moved;
  std::vector<OdInt32> faces, movedFaces;
  ASSERT_TRUE(tie->getFillContours(points, faces));
  // Moved: the same faces over the moved points, in their order.
  ASSERT_EQ(tie->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 5, 0))), eOk);
  ASSERT_TRUE(tie->getFillContours(moved, movedFaces));
  EXPECT_EQ(movedFaces, faces);
  ASSERT_EQ(moved.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(moved[i], points[i] + OdGeVector3d(10, 5, 0));
  // Scaled unevenly, the shell still covers what the outline encloses.
  ASSERT_EQ(tie->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(3, 0.5, 1))), eOk);
  ASSERT_TRUE(tie->getFillContours(moved, movedFaces));
  EXPECT_NEAR(shellArea(moved, movedFaces, OdGeVector3d::kZAxis), 2.0 * 1.5, 1e-9);
  // Flattened onto a line there is nothing to fill any more.
  ASSERT_EQ(tie->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 0, 1))), eOk);
  EXPECT_FALSE(tie->getFillContours(moved, movedFaces));
  EXPECT_TRUE(movedFaces.empty());

  // In 3D a turned bow tie keeps its shell in its turned plane.
  std::vector<OdGePoint3d> v3 = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0),
                                 OdGePoint3d(0, 0, 0)};
  auto tie3 = withVertices<OdDgShape3d>(v3);
  ASSERT_TRUE(tie3->getFillContours(points, faces));
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.7, OdGeVector3d::kXAxis, OdGePoint3d(1, 1, 1));
  ASSERT_EQ(tie3->transformBy(turn), eOk);
  ASSERT_TRUE(tie3->getFillContours(moved, movedFaces));
  EXPECT_EQ(movedFaces, faces);
  const OdGeVector3d normal = OdGeVector3d(OdGeVector3d::kZAxis).transformBy(turn);
  EXPECT_NEAR(shellArea(moved, movedFaces, normal), 2.0, 1e-9);
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_LT(moved[i].distanceTo(OdGePoint3d(points[i]).transformBy(turn)), 1e-12);
}

TEST_F(DgLinearDrawing, SimpleOutlinesAreTheirOwnEvenOddFill)
{
  // A ring that neither crosses nor touches itself is filled as it is; any
  // doubt (touching, folding back, a repeated neighbour) leaves it to the
  // full cleanup, which must still split a crossing outline.
  const struct
  {
    const char* name;
    std::vector<OdGePoint2d> ring;
    bool simple;
  } cases[] = {
      {"square", pts2({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true},
      {"clockwise L", pts2({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}), true},
      {"comb", pts2({{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}),
       true},
      {"triangle", pts2({{0, 0}, {1, 0}, {0, 1}}), true},
      {"bow tie", pts2({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), false},
      {"touching at a corner", pts2({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}), false},
      {"vertex on an edge", pts2({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}), false},
      {"spike folding back", pts2({{0, 0}, {2, 0}, {2, 2}, {2, 3}, {2, 2}, {0, 2}}), false},
      {"repeated point", pts2({{0, 0}, {1, 0}, {1, 0}, {1, 1}}), false},
      {"all on one line", pts2({{0, 0}, {1, 0}, {2, 0}}), false},
      {"two points", pts2({{0, 0}, {1, 0}}), false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdGePoint3d> ring;
    for (const OdGePoint2d& p : c.ring)
      ring.emplace_back(p.x, p.y, 0);
    EXPECT_EQ(odDgOutlineIsSimple(ring), c.simple);
    if (!c.simple)
      continue;
    // The fill of a simple ring: one outer loop of its own points, turned
    // counter-clockwise, covering the ring's area.
    std::vector<OdGePoint3d> closed = ring, points;
    closed.push_back(ring.front());
    std::vector<OdInt32> faces;
    ASSERT_TRUE(odDgEvenOddFillShell(closed, false, points, faces));
    ASSERT_EQ(faces.size(), ring.size() + 1);
    EXPECT_EQ(faces[0], static_cast<OdInt32>(ring.size()));
    double twice = 0, given = 0;
    for (std::size_t k = 0; k < ring.size(); ++k)
    {
      const OdGePoint3d& a = points[faces[1 + k]];
      const OdGePoint3d& b = points[faces[1 + (k + 1) % ring.size()]];
      twice += a.x * b.y - b.x * a.y;
      given += ring[k].x * ring[(k + 1) % ring.size()].y - ring[(k + 1) % ring.size()].x * ring[k].y;
      EXPECT_NE(std::find(ring.begin(), ring.end(), a), ring.end());
    }
    EXPECT_GT(twice, 0.0);
    EXPECT_NEAR(twice, std::fabs(given), 1e-12);
  }
  // A crossing ring still goes through the cleanup: the bow tie's two
  // triangles.
  const std::vector<OdGePoint3d> tie = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}};
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  ASSERT_TRUE(odDgEvenOddFillShell(tie, false, points, faces));
  ASSERT_EQ(faces.size(), 8u);
  EXPECT_EQ(faces[0], 3);
  EXPECT_EQ(faces[4], 3);
  // Repeated points of a simple ring (a chain's members meet at shared
  // points) are dropped before the test, not taken as folds.
  const std::vector<OdGePoint3d> chained = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  ASSERT_TRUE(odDgEvenOddFillShell(chained, false, points, faces));
  EXPECT_EQ(faces, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  // A sweep over many edges stays exact: a long zigzag ring is simple, the
  // same with one tooth pushed through its neighbour is not.
  std::vector<OdGePoint3d> zig;
  for (int i = 0; i <= 2000; ++i)
    zig.emplace_back(i, (i % 2) ? 1.0 : 0.0, 0);
  zig.emplace_back(2000, -5, 0);
  zig.emplace_back(0, -5, 0);
  EXPECT_TRUE(odDgOutlineIsSimple(zig));
  zig[1001].x = 1003.5;
  EXPECT_FALSE(odDgOutlineIsSimple(zig));
}

// The crossing test of a 3D outline is skipped for long outlines: past 500
// distinct vertices a shape counts as not crossing itself, however it runs.
TEST_F(DgLinearDrawing, LongThreeDimensionalOutlinesCountAsNotCrossing)
{
  struct Case
  {
    int steps; // points along the bow tie's first edge
    bool crossing;
  } cases[] = {{1, true}, {100, true}, {497, true}, {498, false}, {700, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.steps);
    // A bow tie whose first edge is cut into `steps` pieces: steps + 3
    // distinct vertices and the closing one.
    std::vector<OdGePoint3d> v;
    for (int k = 0; k < c.steps; ++k)
      v.emplace_back(double(k) / c.steps, double(k) / c.steps, 0.0);
    for (const OdGePoint3d& p : {OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0)})
      v.push_back(p);
    ASSERT_EQ(v.size(), std::size_t(c.steps) + 4);
    auto s = withVertices<OdDgShape3d>(v);
    EXPECT_EQ(s->isSelfIntersecting(), c.crossing);
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faces;
    EXPECT_EQ(s->getFillContours(points, faces), c.crossing);
  }
}

TEST_F(DgLinearDrawing, AThreeDimensionalCrossingAnswerFollowsItsVerticesAndTolerance)
{
  auto tie = withVertices<OdDgShape3d>(std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 1), OdGePoint3d(2, 2, 1), OdGePoint3d(2, 0, 1),
                                        OdGePoint3d(0, 2, 1), OdGePoint3d(0, 0, 1)});
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  EXPECT_TRUE(tie->isSelfIntersecting());
  // A tolerance below 1e-12 decides nothing; the automatic one still
  // finds the crossing afterwards.
  EXPECT_FALSE(tie->isSelfIntersecting(-1.0));
  EXPECT_TRUE(tie->isSelfIntersecting());
  EXPECT_TRUE(tie->isSelfIntersecting(0.01));
  // Untangled: a square.
  tie->setVertexAt(1, OdGePoint3d(2, 0, 1));
  tie->setVertexAt(2, OdGePoint3d(2, 2, 1));
  EXPECT_FALSE(tie->isSelfIntersecting());
  EXPECT_FALSE(tie->isSelfIntersecting(0.01));
  EXPECT_FALSE(tie->getFillContours(points, faces));
  // Tangled again, and asked afresh after being told to forget.
  tie->setVertexAt(1, OdGePoint3d(2, 2, 1));
  tie->setVertexAt(2, OdGePoint3d(2, 0, 1));
  tie->invalidateSelfIntersection();
  tie->invalidateContours();
  EXPECT_TRUE(tie->isSelfIntersecting());
  ASSERT_TRUE(tie->getFillContours(points, faces));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 2.0, 1e-9);
  // A move keeps the answer.
  tie->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)));
  EXPECT_TRUE(tie->isSelfIntersecting());

  auto tie2 = withVertices<OdDgShape2d>(pts2({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
  EXPECT_TRUE(tie2->isSelfIntersecting());
  tie2->invalidateSelfIntersection();
  tie2->invalidateContours();
  EXPECT_TRUE(tie2->isSelfIntersecting());
  ASSERT_TRUE(tie2->getFillContours(points, faces));
  EXPECT_NEAR(shellArea(points, faces, OdGeVector3d::kZAxis), 2.0, 1e-9);
}
