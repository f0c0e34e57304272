// The mesh a gradient fill draws: the area its element bounds (crossing
// outlines by their regions, cells by the even-odd rule of their members,
// outlines of any length within bounded work), triangles split until no
// edge is longer than asked (within a thirtieth of the boundary), and
// corner colours from the gradient's kind, angle, invert flag and keys over
// its unit square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGradientMesh.h"
#include "geometry/DgClosedGradient.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgGradientBoundary.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdRxObjectImpl.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "geometry/DgArcElements.h"

namespace
{
double longestEdge(const std::vector<OdGePoint3d>& v, const std::vector<OdInt32>& f)
{
  double longest = 0;
  for (std::size_t i = 0; i + 3 < f.size(); i += 4)
    for (int k = 0; k < 3; ++k)
      longest = std::max(longest, v.at(f[i + 1 + k]).distanceTo(v.at(f[i + 1 + (k + 1) % 3])));
  return longest;
}

double meshArea(const std::vector<OdGePoint3d>& v, const std::vector<OdInt32>& f)
{
  double area = 0;
  for (std::size_t i = 0; i + 3 < f.size(); i += 4)
  {
    EXPECT_EQ(f[i], 3);
    area += (v.at(f[i + 2]) - v.at(f[i + 1])).crossProduct(v.at(f[i + 3]) - v.at(f[i + 1])).length() / 2;
  }
  return area;
}

void addCorner(OdDgShape2d& s, const OdGePoint3d& p) { s.addVertex(OdGePoint2d(p.x, p.y)); }
void addCorner(OdDgShape3d& s, const OdGePoint3d& p) { s.addVertex(p); }

std::size_t distinctPoints(const std::vector<OdGePoint3d>& v)
{
  std::set<std::vector<double>> seen;
  for (const OdGePoint3d& p : v)
    seen.insert({p.x, p.y, p.z});
  return seen.size();
}
} // namespace

TEST(GradientMesh, TheTriangulatorSplitsLongEdgesAtMidpointsItMakesOnce)
{
  const std::vector<OdGePoint3d> in = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0),
                                       OdGePoint3d(2, 2, 0)};
  const OdGePoint3d lo(0, 0, 0), hi(2, 2, 0);

  // Short enough already: one face over the input points in their order.
  {
    std::vector<OdGePoint3d> v{OdGePoint3d(9, 9, 9)};
    std::vector<OdInt32> f{7};
    OdDgGradientTriangulator t(v, f, lo, hi, 3.0);
    EXPECT_TRUE(v.empty() && f.empty());
    t.setInputVertices(in);
    const OdInt32 tri[3] = {0, 1, 2};
    t.triangleOut(tri);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], 3);
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(v.at(f[1 + k]).isEqualTo(in[k])) << k;
  }
  // Legs of 2 against an edge length of 1.5: split until every edge keeps
  // to it, the area whole, every point made once.
  {
    std::vector<OdGePoint3d> v;
    std::vector<OdInt32> f;
    OdDgGradientTriangulator t(v, f, lo, hi, 1.5);
    t.setInputVertices(in);
    const OdInt32 tri[3] = {0, 1, 2};
    t.triangleOut(tri);
    EXPECT_GT(f.size(), 4u);
    EXPECT_LE(longestEdge(v, f), 1.5);
    EXPECT_NEAR(meshArea(v, f), 2.0, 1e-12);
    EXPECT_EQ(distinctPoints(v), v.size());
  }
  // Two triangles on one edge share its points and its midpoints.
  {
    std::vector<OdGePoint3d> v;
    std::vector<OdInt32> f;
    OdDgGradientTriangulator t(v, f, lo, hi, 1.0);
    t.setInputVertices(in);
    const OdInt32 first[3] = {0, 1, 2}, second[3] = {1, 3, 2};
    t.triangleOut(first);
    t.triangleOut(second);
    EXPECT_LE(longestEdge(v, f), 1.0);
    EXPECT_NEAR(meshArea(v, f), 4.0, 1e-12);
    EXPECT_EQ(distinctPoints(v), v.size());
  }
  // No length to keep to.
  std::vector<OdGePoint3d> v;
  std::vector<OdInt32> f;
  EXPECT_THROW(OdDgGradientTriangulator(v, f, lo, hi, 1e-11), OdError);
}

namespace
{
class GradientMeshOfShapes : public ::testing::Test
{
protected:
  template <class Shape> OdDgElementPtr shape(double w, double h, const OdDgGradientFill& g)
  {
    return outline<Shape>({OdGePoint3d(0, 0, 0), OdGePoint3d(w, 0, 0), OdGePoint3d(w, h, 0), OdGePoint3d(0, h, 0)}, g);
  }
  // A shape through the corners in their order, closed back to the first.
  template <class Shape> OdDgElementPtr outline(const std::vector<OdGePoint3d>& corners, const OdDgGradientFill& g)
  {
    OdSmartPtr<Shape> s = Shape::createObject();
    for (const OdGePoint3d& p : corners)
      addCorner(*s, p);
    addCorner(*s, corners.front());
    EXPECT_EQ(s->setGradient(g), eOk);
    return OdDgElementPtr(s.get());
  }
  static OdDgGradientFill gradient(OdInt32 type, bool invert = false)
  {
    OdDgGradientFill g;
    g.setType(type);
    g.setInvertFlag(invert);
    OdDgGradientKey black, white;
    black.position = 0.0;
    black.color = 0x000000;
    white.position = 1.0;
    white.color = 0xFFFFFF;
    g.setKeys({black, white});
    return g;
  }
  // The red channel at the mesh vertex at (x, y); -1 where there is none.
  static int redAt(const OdDgGradientMeshCache& m, double x, double y)
  {
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
      if (m.vertices[i].isEqualTo(OdGePoint3d(x, y, 0)))
        return m.vertexColors.at(i).red();
    return -1;
  }

  OdDgModuleScope module;
};
} // namespace

TEST_F(GradientMeshOfShapes, ColoursFollowTheGradientsKindOverItsUnitSquare)
{
  struct Case
  {
    std::string what;
    OdDgElementPtr boundary;
    struct At
    {
      double x, y;
      int red;
    };
    std::vector<At> at;
  };
  const std::vector<Case> cases = {
    // 127.5 rounds up.
    {"linear along x", shape<OdDgShape2d>(10, 10, gradient(1)), {{0, 0, 0}, {5, 0, 128}, {10, 10, 255}}},
    {"inverted", shape<OdDgShape2d>(10, 10, gradient(1, true)), {{0, 0, 255}, {5, 0, 128}, {10, 10, 0}}},
    // The square of side 10 about the rectangle is the unit square: across
    // the short side the colour hardly changes, along the long one fully.
    {"spherical on a long rectangle", shape<OdDgShape2d>(10, 2, gradient(4)), {{5, 1, 255}, {5, 0, 245}, {0, 1, 0}}},
    {"cylindrical", shape<OdDgShape2d>(10, 10, gradient(3)), {{5, 0, 255}, {0, 5, 0}, {10, 5, 0}}},
    // A 3D area seen from above runs mirrored.
    {"a 3D shape counter-clockwise", shape<OdDgShape3d>(10, 10, gradient(1)), {{0, 0, 255}, {10, 10, 0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgTriangulateClosedGradient(*c.boundary, nullptr, 0.5, mesh));
    ASSERT_EQ(mesh.vertexColors.size(), mesh.vertices.size());
    for (const Case::At& a : c.at)
      EXPECT_EQ(redAt(mesh, a.x, a.y), a.red) << a.x << ", " << a.y;
  }
}

// Whether the gradient runs mirrored follows the winding of the whole
// outline, never its first corner: an L-shaped outline started at its
// reflex corner turns the other way there, and the same area must still
// get the same colours.
TEST_F(GradientMeshOfShapes, AConcaveOutlineRunsMirroredByItsWindingWhereverItStarts)
{
  // Counter-clockwise round the L of area 75; (5, 5) is its reflex corner.
  const std::vector<OdGePoint3d> fromConvex = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0),
                                               OdGePoint3d(5, 5, 0),  OdGePoint3d(5, 10, 0), OdGePoint3d(0, 10, 0)};
  // The same outline started so that its first turn is at (5, 5).
  const std::vector<OdGePoint3d> fromReflex = {OdGePoint3d(10, 5, 0), OdGePoint3d(5, 5, 0),  OdGePoint3d(5, 10, 0),
                                               OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
  std::vector<OdGePoint3d> clockwiseFromReflex(fromReflex.rbegin(), fromReflex.rend());
  std::rotate(clockwiseFromReflex.begin(), clockwiseFromReflex.begin() + 3, clockwiseFromReflex.end());
  ASSERT_TRUE(clockwiseFromReflex[1].isEqualTo(OdGePoint3d(5, 5, 0)));

  struct Case
  {
    std::string what;
    OdDgElementPtr boundary;
    bool mirrored;
  };
  const Case cases[] = {
    {"3D from a convex corner", outline<OdDgShape3d>(fromConvex, gradient(1)), true},
    {"3D from the reflex corner", outline<OdDgShape3d>(fromReflex, gradient(1)), true},
    {"3D clockwise from the reflex corner", outline<OdDgShape3d>(clockwiseFromReflex, gradient(1)), false},
    {"2D from a convex corner", outline<OdDgShape2d>(fromConvex, gradient(1)), false},
    {"2D from the reflex corner", outline<OdDgShape2d>(fromReflex, gradient(1)), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgTriangulateClosedGradient(*c.boundary, nullptr, 0.5, mesh));
    EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), 75.0, 1e-9);
    ASSERT_EQ(mesh.vertexColors.size(), mesh.vertices.size());
    ASSERT_FALSE(mesh.vertices.empty());
    // Linear black to white along x over the box 0..10, every vertex of
    // the mesh, rounded half up.
    std::size_t off = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
    {
      const double u = mesh.vertices[i].x / 10.0;
      if (std::fabs(mesh.vertexColors[i].red() - 255.0 * (c.mirrored ? 1.0 - u : u)) > 0.5 + 1e-9)
        ++off;
    }
    EXPECT_EQ(off, 0u) << "of " << mesh.vertices.size() << " vertices";
    EXPECT_EQ(redAt(mesh, 0, 10), c.mirrored ? 255 : 0);
    EXPECT_EQ(redAt(mesh, 10, 5), c.mirrored ? 0 : 255);
  }
}

TEST_F(GradientMeshOfShapes, EdgesKeepToTheLengthAskedWithinAThirtiethOfTheBoundary)
{
  const OdDgElementPtr square = shape<OdDgShape2d>(10, 10, gradient(1));
  struct Case
  {
    double asked, kept;
  } const cases[] = {{2.0, 2.0}, {0.5, 0.5}, {0.1, 10.0 / 30.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.asked);
    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgTriangulateClosedGradient(*square, nullptr, c.asked, mesh));
    const double longest = longestEdge(mesh.vertices, mesh.faceList);
    EXPECT_LE(longest, c.kept + 1e-9);
    EXPECT_GT(longest, c.kept / 2) << "not split further than needed";
    EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), 100.0, 1e-9);
  }
}

// A length asked for below a thirtieth of the boundary is limited to it;
// a held mesh already that fine is kept, a coarser one is built again.
// The triangles' edges are all invisible, one mark per face index.
TEST_F(GradientMeshOfShapes, ALimitedMeshStaysWhereTheHeldOneIsAsFine)
{
  // 100 units across: a length of 1 is limited to 100 / 30.
  const OdDgElementPtr square = shape<OdDgShape2d>(100, 100, gradient(1));
  OdDgGradientMeshCache mesh;
  ASSERT_TRUE(odDgTriangulateClosedGradient(*square, nullptr, 1.0, mesh));
  EXPECT_TRUE(mesh.limited);
  EXPECT_DOUBLE_EQ(mesh.edgeLength, 100.0 / 30.0);
  std::size_t indexes = 0;
  for (std::size_t i = 0; i < mesh.faceList.size(); i += static_cast<std::size_t>(mesh.faceList[i]) + 1)
    indexes += static_cast<std::size_t>(mesh.faceList[i]);
  EXPECT_EQ(mesh.edgeVisibilities.size(), indexes);
  EXPECT_EQ(std::count(mesh.edgeVisibilities.begin(), mesh.edgeVisibilities.end(), 0),
            static_cast<std::ptrdiff_t>(indexes));

  struct Case
  {
    const char* what;
    double held, asked;
    bool built, limited;
  } const cases[] = {
    {"held at 3, limited to 3.33: kept", 3.0, 1.0, false, true},
    {"held as fine as the limit: kept", 100.0 / 30.0, 0.5, false, true},
    {"held coarser than the limit: built", 5.0, 1.0, true, true},
    // 100 / 3.28 is 30.5, which rounds down to 30: not above it.
    {"a ratio of 30.5 keeps the length asked", 3.0, 100.0 / 30.5, true, false},
    {"no mesh held: built", 0.0, 1.0, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgGradientMeshCache held;
    held.vertices = {OdGePoint3d(0, 0, 0)};
    held.edgeLength = c.held;
    EXPECT_EQ(odDgTriangulateClosedGradient(*square, nullptr, c.asked, held), c.built);
    if (!c.built)
    {
      EXPECT_EQ(held.vertices.size(), 1u) << "the held mesh is left as it was";
      EXPECT_TRUE(held.limited) << "the length asked for was limited";
      continue;
    }
    EXPECT_EQ(held.limited, c.limited);
    EXPECT_NEAR(held.edgeLength, c.limited ? 100.0 / 30.0 : c.asked, 1e-12);
    EXPECT_LE(longestEdge(held.vertices, held.faceList), held.edgeLength + 1e-9);
  }
}

namespace
{
// The shells drawn and the edge visibility each came with.
class EdgeGeometry : public OdGiGeometry
{
public:
  std::vector<std::vector<OdUInt8>> shells;
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData* edges,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    std::size_t indexes = 0;
    for (OdInt32 i = 0; i < faceListSize; i += faceList[i] + 1)
      indexes += static_cast<std::size_t>(faceList[i]);
    shells.emplace_back();
    if (edges && edges->visibility())
      shells.back().assign(edges->visibility(), edges->visibility() + indexes);
  }
};
} // namespace

// The drawn shell of a gradient says its triangles' edges are invisible.
TEST_F(GradientMeshOfShapes, TheDrawnShellHasEveryEdgeInvisible)
{
  const OdDgElementPtr square = shape<OdDgShape2d>(10, 10, gradient(1));
  EdgeGeometry geometry;
  dgel::RecordingTraits traits;
  ASSERT_TRUE(odDgDrawGradientFill(*square, true, geometry, traits, 0.01, 1.0,
                                   [](const OdDgElement& b, double t, OdDgGradientMeshCache& m) {
                                     return odDgTriangulateClosedGradient(b, nullptr, t, m);
                                   }));
  ASSERT_EQ(geometry.shells.size(), 1u);
  ASSERT_FALSE(geometry.shells[0].empty());
  EXPECT_EQ(std::count(geometry.shells[0].begin(), geometry.shells[0].end(), 0),
            static_cast<std::ptrdiff_t>(geometry.shells[0].size()));
}

namespace
{
// A shape of the outline closed on its first corner, with the gradient.
template <class Shape> OdSmartPtr<Shape> closedShape(const std::vector<OdGePoint2d>& outline, const OdDgGradientFill& g)
{
  OdSmartPtr<Shape> s = Shape::createObject();
  for (const OdGePoint2d& p : outline)
    addCorner(*s, OdGePoint3d(p.x, p.y, 0.0));
  addCorner(*s, OdGePoint3d(outline.front().x, outline.front().y, 0.0));
  EXPECT_EQ(s->setGradient(g), eOk);
  return s;
}

OdSmartPtr<OdDgShape2d> shape2d(const std::vector<OdGePoint2d>& outline, const OdDgGradientFill& g)
{
  return closedShape<OdDgShape2d>(outline, g);
}

std::vector<OdGePoint2d> square(double x, double y, double side)
{
  return {OdGePoint2d(x, y), OdGePoint2d(x + side, y), OdGePoint2d(x + side, y + side), OdGePoint2d(x, y + side)};
}

// n corners on a circle of radius r about the origin.
std::vector<OdGePoint2d> roundOutline(int n, double r)
{
  std::vector<OdGePoint2d> pts;
  for (int i = 0; i < n; ++i)
    pts.emplace_back(r * std::cos(2 * OdPI * i / n), r * std::sin(2 * OdPI * i / n));
  return pts;
}

// A star of n points: every other corner drawn in to half the radius, so
// half the corners point inwards.
std::vector<OdGePoint3d> star(int n, double r)
{
  std::vector<OdGePoint3d> pts;
  for (int i = 0; i < 2 * n; ++i)
  {
    const double radius = i % 2 ? r / 2 : r;
    pts.emplace_back(radius * std::cos(OdPI * i / n), radius * std::sin(OdPI * i / n), 0.0);
  }
  return pts;
}

bool everyVertexColoured(const OdDgGradientMeshCache& mesh)
{
  return !mesh.vertices.empty() && mesh.vertexColors.size() == mesh.vertices.size();
}
} // namespace

// An outline that crosses itself fills the regions it encloses, not the
// polygon its corners would make in order.
TEST_F(GradientMeshOfShapes, ACrossingOutlineFillsTheRegionsItEncloses)
{
  const OdSmartPtr<OdDgShape2d> bowTie = shape2d(
    {OdGePoint2d(0, 0), OdGePoint2d(10, 10), OdGePoint2d(10, 0), OdGePoint2d(0, 10)}, gradient(1));
  ASSERT_TRUE(bowTie->isSelfIntersecting());
  OdDgGradientMeshCache mesh;
  ASSERT_TRUE(odDgTriangulateClosedGradient(*bowTie, nullptr, 0.5, mesh));
  EXPECT_TRUE(everyVertexColoured(mesh));
  // Two triangles of 25 meeting at (5, 5).
  EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), 50.0, 1e-6);
  for (const OdGePoint3d& p : mesh.vertices)
    EXPECT_LE(std::fabs(p.y - 5.0), std::fabs(p.x - 5.0) + 1e-6) << p.x << ", " << p.y;
}

namespace
{
// The outline of a square of side 10 gone round twice: it crosses itself
// along every side, and every point inside is enclosed twice, so by the
// even-odd rule it has no regions.
std::vector<OdGePoint2d> twiceRoundASquare()
{
  std::vector<OdGePoint2d> outline = square(0, 0, 10);
  outline.push_back(OdGePoint2d(0, 0));
  const std::vector<OdGePoint2d> again = square(0, 0, 10);
  outline.insert(outline.end(), again.begin() + 1, again.end());
  return outline;
}

// The gradient shells the element draws.
std::size_t shellsDrawn(const OdDgElement& element)
{
  dgntest::RecordingDraw draw;
  draw.setDeviation(0.01);
  element.worldDraw(&draw);
  return static_cast<std::size_t>(std::count_if(draw.drawn().begin(), draw.drawn().end(),
                                                [](const dgntest::DrawnPrimitive& p) { return p.kind == "shell"; }));
}
} // namespace

// A 2D outline that crosses itself bounds only its regions: one without
// regions bounds nothing and draws no gradient, where cutting its polygon
// in corner order would lay triangles over one another. A 3D outline whose
// regions cannot be cut in its plane, and an outline that does not cross
// itself, are bounded by their polygon.
TEST_F(GradientMeshOfShapes, OnlyA3DCrossingOutlineWithoutRegionsFallsBackToItsPolygon)
{
  const std::vector<OdGePoint2d> twice = twiceRoundASquare();
  const std::vector<OdGePoint2d> bowTie = {OdGePoint2d(0, 0), OdGePoint2d(10, 10), OdGePoint2d(10, 0),
                                           OdGePoint2d(0, 10)};
  enum Boundary
  {
    kNothing,
    kPolygon,
    kRegions
  };
  struct Case
  {
    const char* what;
    OdDgElementPtr shape;
    std::vector<OdGePoint2d> outline;
    bool crossing;
    Boundary boundary;
  };
  const std::vector<Case> cases = {
    {"2D, twice round a square", closedShape<OdDgShape2d>(twice, gradient(1)).get(), twice, true, kNothing},
    {"3D, twice round a square", closedShape<OdDgShape3d>(twice, gradient(1)).get(), twice, true, kPolygon},
    {"2D square", closedShape<OdDgShape2d>(square(0, 0, 10), gradient(1)).get(), square(0, 0, 10), false, kPolygon},
    {"3D square", closedShape<OdDgShape3d>(square(0, 0, 10), gradient(1)).get(), square(0, 0, 10), false, kPolygon},
    {"2D bow tie", closedShape<OdDgShape2d>(bowTie, gradient(1)).get(), bowTie, true, kRegions},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgShape2d* flat = dynamic_cast<const OdDgShape2d*>(c.shape.get());
    const OdDgShape3d* solid = dynamic_cast<const OdDgShape3d*>(c.shape.get());
    ASSERT_TRUE(flat || solid);
    ASSERT_EQ(flat ? flat->isSelfIntersecting() : solid->isSelfIntersecting(), c.crossing);
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faces;
    OdGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    bool threeD = true;
    EXPECT_TRUE(odDgCollectGradientBoundary(gradient(1), *c.shape, nullptr, points, faces, lo, hi, threeD));
    EXPECT_EQ(threeD, solid != nullptr);

    // The polygon: one face over the corners in order, closed on the first.
    std::vector<OdGePoint3d> corners;
    std::vector<OdInt32> polygonFace{static_cast<OdInt32>(c.outline.size() + 1)};
    for (std::size_t i = 0; i <= c.outline.size(); ++i)
    {
      const OdGePoint2d& p = c.outline[i % c.outline.size()];
      corners.emplace_back(p.x, p.y, 0.0);
      polygonFace.push_back(static_cast<OdInt32>(i));
    }
    OdDgGradientMeshCache mesh;
    const bool meshed = odDgBuildGradientMesh(gradient(1), *c.shape, nullptr, 0.5, mesh);
    switch (c.boundary)
    {
    case kNothing:
      EXPECT_TRUE(points.empty());
      EXPECT_TRUE(faces.empty());
      EXPECT_FALSE(meshed);
      EXPECT_TRUE(mesh.vertices.empty());
      EXPECT_EQ(shellsDrawn(*c.shape), 0u) << "no gradient drawn";
      break;
    case kPolygon:
      EXPECT_EQ(faces, polygonFace);
      ASSERT_EQ(points.size(), corners.size());
      for (std::size_t i = 0; i < corners.size(); ++i)
        EXPECT_TRUE(points[i].isEqualTo(corners[i])) << i;
      break;
    case kRegions:
      EXPECT_NE(faces, polygonFace);
      EXPECT_TRUE(meshed);
      EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), 50.0, 1e-6);
      break;
    }
  }
}

// The members of a cell make one area by the even-odd rule: members apart
// are two areas, a member inside another a hole; members that bound
// nothing add nothing.
TEST_F(GradientMeshOfShapes, ACellsMembersMakeOneAreaByTheEvenOddRule)
{
  struct Case
  {
    const char* what;
    std::vector<std::vector<OdGePoint2d>> members;
    bool line;
    double area;
  };
  const std::vector<Case> cases = {
    {"two squares apart", {square(0, 0, 10), square(20, 0, 10)}, false, 200.0},
    {"a square inside a square", {square(0, 0, 10), square(3, 3, 4)}, false, 100.0 - 16.0},
    {"a square and a line", {square(0, 0, 10)}, true, 100.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    for (const std::vector<OdGePoint2d>& m : c.members)
      cell->appendMember(shape2d(m, gradient(1)).get());
    if (c.line)
    {
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(-5, -5));
      line->setEndPoint(OdGePoint2d(-20, -5));
      cell->appendMember(line.get());
    }
    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgBuildGradientMesh(gradient(1), *cell, nullptr, 0.5, mesh));
    EXPECT_TRUE(everyVertexColoured(mesh));
    EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), c.area, 1e-6);
  }
  OdSmartPtr<OdDgCellHeader2d> lines = OdDgCellHeader2d::createObject();
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setEndPoint(OdGePoint2d(10, 0));
  lines->appendMember(line.get());
  OdDgGradientMeshCache none;
  EXPECT_FALSE(odDgBuildGradientMesh(gradient(1), *lines, nullptr, 0.5, none));
  EXPECT_TRUE(none.vertices.empty());
}

// A cell member that bounds several regions gives a loop for each: a
// crossing outline its two triangles, a nested cell its squares apart or
// its square and hole. One loop through all of a member's points would
// join its regions by edges that bound nothing and fill between them.
TEST_F(GradientMeshOfShapes, ACellMemberOfSeveralRegionsGivesALoopForEach)
{
  const auto cellOf = [](const std::vector<OdDgElementPtr>& members) {
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    for (const OdDgElementPtr& m : members)
      cell->appendMember(m.get());
    return OdDgElementPtr(cell.get());
  };
  const OdDgElementPtr bowTie =
    shape2d({OdGePoint2d(0, 0), OdGePoint2d(10, 10), OdGePoint2d(10, 0), OdGePoint2d(0, 10)}, gradient(1)).get();
  struct Case
  {
    const char* what;
    OdDgElementPtr member;
    std::size_t faces, holes;
    double area;
    bool (*inside)(double x, double y);
  };
  const std::vector<Case> cases = {
    {"a bow tie", bowTie, 2, 0, 50.0,
     [](double x, double y) { return std::fabs(y - 5.0) <= std::fabs(x - 5.0) + 1e-9; }},
    {"a cell of two squares apart",
     cellOf({shape2d(square(0, 0, 10), gradient(1)).get(), shape2d(square(20, 0, 10), gradient(1)).get()}), 2, 0,
     200.0, [](double x, double) { return x <= 10.0 + 1e-9 || x >= 20.0 - 1e-9; }},
    {"a cell of a square and a square inside it",
     cellOf({shape2d(square(0, 0, 10), gradient(1)).get(), shape2d(square(3, 3, 4), gradient(1)).get()}), 1, 1,
     100.0 - 16.0,
     [](double x, double y) { return !(x > 3.0 + 1e-9 && x < 7.0 - 1e-9 && y > 3.0 + 1e-9 && y < 7.0 - 1e-9); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgElementPtr cell = cellOf({c.member});
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faceList;
    OdGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    bool threeD = true;
    ASSERT_TRUE(odDgCollectGradientBoundary(gradient(1), *cell, nullptr, points, faceList, lo, hi, threeD));
    std::size_t faces = 0, holes = 0;
    for (std::size_t i = 0; i < faceList.size(); i += static_cast<std::size_t>(std::abs(faceList[i])) + 1)
      ++(faceList[i] < 0 ? holes : faces);
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(holes, c.holes);

    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgBuildGradientMesh(gradient(1), *cell, nullptr, 0.5, mesh));
    EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), c.area, 1e-6);
    for (std::size_t i = 0; i + 3 < mesh.faceList.size(); i += 4)
    {
      const OdGePoint3d& a = mesh.vertices.at(mesh.faceList[i + 1]);
      const OdGePoint3d& b = mesh.vertices.at(mesh.faceList[i + 2]);
      const OdGePoint3d& d = mesh.vertices.at(mesh.faceList[i + 3]);
      const double x = (a.x + b.x + d.x) / 3, y = (a.y + b.y + d.y) / 3;
      EXPECT_TRUE(c.inside(x, y)) << "a triangle about " << x << ", " << y << " lies outside the member's regions";
    }
  }
}

// A finely drawn outline of thousands of corners is filled like any other.
TEST_F(GradientMeshOfShapes, AnOutlineOfThousandsOfCornersIsFilled)
{
  for (const int corners : {1500, 4000})
  {
    SCOPED_TRACE(corners);
    const OdSmartPtr<OdDgShape2d> round = shape2d(roundOutline(corners, 100.0), gradient(1));
    OdDgGradientMeshCache mesh;
    ASSERT_TRUE(odDgTriangulateClosedGradient(*round, nullptr, 10.0, mesh));
    EXPECT_TRUE(everyVertexColoured(mesh));
    const double polygon = corners / 2.0 * 100.0 * 100.0 * std::sin(2 * OdPI / corners);
    EXPECT_NEAR(meshArea(mesh.vertices, mesh.faceList), polygon, 1e-6 * polygon);
    EXPECT_LE(longestEdge(mesh.vertices, mesh.faceList), 10.0 + 1e-9);
  }
}

// Cutting an outline into triangles has bounded work: an outline that
// would need more is refused and says why, a smaller one of the same form
// is cut.
TEST(GradientMesh, CuttingAnOutlineStopsWhenItsWorkIsSpent)
{
  OdDgGradientFill g;
  g.setType(1);
  for (const int points : {200, 40000})
  {
    SCOPED_TRACE(points);
    const std::vector<OdGePoint3d> outline = star(points, 100.0);
    std::vector<OdInt32> faces{static_cast<OdInt32>(outline.size())};
    for (std::size_t i = 0; i < outline.size(); ++i)
      faces.push_back(static_cast<OdInt32>(i));
    OdDgGradientMeshCache mesh;
    bool spent = true;
    const bool built = odDgMeshGradientBoundary(outline, faces, OdGePoint3d(-100, -100, 0), OdGePoint3d(100, 100, 0),
                                                false, g, mesh, 10.0, &spent);
    EXPECT_EQ(built, points == 200);
    EXPECT_EQ(spent, points != 200);
    EXPECT_EQ(mesh.vertices.empty(), points != 200);
  }
}

namespace
{
class WarningHost : public OdDgHostAppServices
{
public:
  std::vector<std::string> warnings;
  void warning(const OdString& message) override { warnings.push_back(message.toUtf8()); }
};

// A drawing holding one complex shape whose gradient outline is a star of
// 40000 corners drawn as a chain of line strings: an element of one
// outline holds no more than a few thousand.
struct GradientDrawing
{
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgComplexShape> shape;
};
GradientDrawing drawingWithAnUncuttableGradient(WarningHost& host)
{
  GradientDrawing d{host.createDatabase(), OdDgComplexShape::createObject()};
  d.db->initialize();
  OdDgGradientFill g;
  g.setType(1);
  OdDgComplexShape* big = d.shape.get();
  d.db->addElement(big, 0);
  const std::vector<OdGePoint3d> outline = star(40000, 100.0);
  for (std::size_t from = 0; from < outline.size(); from += 3999)
  {
    // One record write per piece: a vertex at a time rewrites the record
    // each time.
    std::vector<OdGePoint3d> corners;
    for (std::size_t i = from; i <= from + 3999 && i <= outline.size(); ++i)
      corners.push_back(outline[i % outline.size()]);
    OdSmartPtr<OdDgLineString3d> piece = OdDgLineString3d::createObject();
    EXPECT_EQ(piece->addVertices(corners), eOk);
    big->add(piece.get());
  }
  EXPECT_EQ(big->setGradient(g), eOk);
  return d;
}
} // namespace

// An element whose gradient cannot be cut in bounded work draws none and
// the drawing is told so once: each drawing, two open side by side and
// others opened one after another once those are gone (each where the
// memory of one before it may be reused).
TEST(GradientMesh, AnOutlineTooLargeToCutIsToldOncePerDrawing)
{
  OdDgModuleScope module;
  OdSmartPtr<WarningHost> first(new OdRxObjectImpl<WarningHost>(), kOdRxAttach);
  OdSmartPtr<WarningHost> second(new OdRxObjectImpl<WarningHost>(), kOdRxAttach);
  const auto draw = [](const OdDgComplexShape& shape) {
    OdDgGradientMeshCache mesh;
    EXPECT_FALSE(odDgTriangulateClosedGradient(shape, nullptr, 10.0, mesh));
  };
  {
    const GradientDrawing a = drawingWithAnUncuttableGradient(*first);
    const GradientDrawing b = drawingWithAnUncuttableGradient(*second);
    draw(*a.shape);
    draw(*b.shape);
    draw(*a.shape);
    ASSERT_EQ(first->warnings.size(), 1u);
    EXPECT_NE(first->warnings[0].find("gradient"), std::string::npos);
    ASSERT_EQ(second->warnings.size(), 1u);
    EXPECT_EQ(second->warnings[0], first->warnings[0]);
  }
  for (int later = 0; later < 4; ++later)
  {
    SCOPED_TRACE(later);
    OdSmartPtr<WarningHost> host(new OdRxObjectImpl<WarningHost>(), kOdRxAttach);
    const GradientDrawing c = drawingWithAnUncuttableGradient(*host);
    draw(*c.shape);
    EXPECT_EQ(host->warnings.size(), 1u);
  }
}

namespace
{
OdGeQuaternion noTurn() { return OdGeQuaternion(1, 0, 0, 0); }

// A circle of radius 10 about (5, 5) with a gradient, as the element kind
// or cell named (the cell's circle has a hole of radius 3).
OdDgElementPtr gradientCircle(const std::string& kind, const OdDgGradientFill& g)
{
  OdDgElementPtr e;
  if (kind == "3D ellipse")
  {
    OdSmartPtr<OdDgEllipse3d> c = OdDgEllipse3d::createObject();
    c->setPrimaryAxis(10);
    c->setSecondaryAxis(10);
    c->setRotation(noTurn());
    c->setOrigin(OdGePoint3d(5, 5, 0));
    e = c.get();
  }
  else
  {
    OdSmartPtr<OdDgEllipse2d> c = OdDgEllipse2d::createObject();
    c->setPrimaryAxis(10);
    c->setSecondaryAxis(10);
    c->setOrigin(OdGePoint2d(5, 5));
    e = c.get();
  }
  if (kind != "cell of a 2D ellipse")
  {
    EXPECT_EQ(static_cast<OdDgGraphicsElement*>(e.get())->setGradient(g), eOk);
    return e;
  }
  // A cell bounds an area as a solid followed by its holes.
  OdSmartPtr<OdDgEllipse2d> hole = OdDgEllipse2d::createObject();
  hole->setPrimaryAxis(3);
  hole->setSecondaryAxis(3);
  hole->setOrigin(OdGePoint2d(5, 5));
  EXPECT_EQ(hole->setPropertyBit15(true), eOk);
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  cell->appendMember(e.get());
  cell->appendMember(hole.get());
  EXPECT_EQ(cell->setGradient(g), eOk);
  return OdDgElementPtr(cell.get());
}

struct Outline
{
  std::size_t points = 0; // the shell's points on the circle
  double sagitta = 0.0;   // the deepest chord between two of them
};

// The outline a drawn gradient shell follows, in model units (the world's
// divided by `scale`): its points on the circle (the triangles' split
// points lie inside it) and the widest gap between them as the depth of its
// chord. With `push`, the drawing is under that scale as a scaled nesting
// draws its members.
Outline drawnOutline(const OdDgElement& element, double deviation, double scale, bool push = true)
{
  dgntest::RecordingDraw draw;
  draw.setDeviation(deviation);
  if (push && scale != 1.0)
    draw.geometry().pushModelTransform(OdGeMatrix3d::scaling(scale));
  element.worldDraw(&draw);
  Outline out;
  std::vector<double> angles;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
  {
    if (p.kind != "shell")
      continue;
    for (const OdGePoint3d& world : p.points)
    {
      const OdGeVector3d d = OdGePoint3d(world.x / scale, world.y / scale, world.z / scale) - OdGePoint3d(5, 5, 0);
      if (std::fabs(d.length() - 10.0) < 1e-9)
        angles.push_back(std::atan2(d.y, d.x));
    }
    break;
  }
  std::sort(angles.begin(), angles.end());
  angles.erase(std::unique(angles.begin(), angles.end(), [](double a, double b) { return b - a < 1e-12; }),
               angles.end());
  out.points = angles.size();
  if (angles.size() < 3)
    return out;
  double gap = angles.front() + 2 * OdPI - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i)
    gap = std::max(gap, angles[i] - angles[i - 1]);
  out.sagitta = 10.0 * (1.0 - std::cos(gap / 2));
  return out;
}
} // namespace

// A curved gradient outline is followed at the drawing's deviation, not at
// the mesh's edge length (fifty deviations): no chord of it lies farther
// from the curve. Under a scaled nesting the deviation is scaled as the
// element's own drawing scales it: the outline then has the points of one
// followed at the scaled deviation.
TEST_F(GradientMeshOfShapes, ACurvedOutlineIsFollowedAtTheDrawingsDeviation)
{
  for (const char* kind : {"2D ellipse", "3D ellipse", "cell of a 2D ellipse"})
  {
    SCOPED_TRACE(kind);
    const Outline plain = drawnOutline(*gradientCircle(kind, gradient(1)), 0.01, 1.0);
    ASSERT_GT(plain.points, 8u) << "a gradient shell along the circle";
    EXPECT_LE(plain.sagitta, 0.01 + 1e-12);
    EXPECT_GT(plain.sagitta, 0.01 / 4) << "not followed finer than asked";

    const Outline scaled = drawnOutline(*gradientCircle(kind, gradient(1)), 0.01, 2.0);
    const Outline atScaled = drawnOutline(*gradientCircle(kind, gradient(1)), 0.02, 1.0);
    EXPECT_EQ(scaled.points, atScaled.points);
    EXPECT_LT(scaled.points, plain.points);
    EXPECT_LE(scaled.sagitta, 0.02 + 1e-12);
  }
}

// A gradient element of a shared cell placed at twice its size: the
// reference draws its definition under its scale, and the outline follows
// the deviation scaled with it.
TEST_F(GradientMeshOfShapes, AGradientInAScaledSharedCellFollowsTheScaledDeviation)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, L"G");
  const OdDgElementPtr circle = gradientCircle("3D ellipse", gradient(1));
  def->add(circle.get());
  OdDgSharedCellReferencePtr ref = dgntest::addSharedCellReference(*db, *db->modelAt(0), L"G");
  ref->setOrigin(OdGePoint3d::kOrigin);
  ASSERT_EQ(ref->setTransformation(OdGeMatrix3d::scaling(2.0)), eOk);

  const Outline inCell = drawnOutline(*ref, 0.01, 2.0, false);
  const Outline atScaled = drawnOutline(*gradientCircle("3D ellipse", gradient(1)), 0.02, 1.0);
  ASSERT_GT(inCell.points, 8u) << "a gradient shell along the placed circle";
  EXPECT_EQ(inCell.points, atScaled.points);
  EXPECT_LE(inCell.sagitta, 0.02 + 1e-12);
  EXPECT_LT(inCell.points, drawnOutline(*gradientCircle("3D ellipse", gradient(1)), 0.01, 1.0).points);
}

namespace
{
OdSmartPtr<OdDgShape2d> plainShape2d(const std::vector<OdGePoint2d>& outline, bool hole = false)
{
  OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : outline)
    s->addVertex(p);
  s->addVertex(outline.front());
  s->setHoleFlag(hole);
  return s;
}
} // namespace

// A gradient fills only an element that bounds an area: a cell bounds one
// as a solid followed by its holes, so a cell of one shape, of a shape and
// a line, of two solids or beginning with a hole draws its members and no
// gradient; shapes, ellipses and a solid with its hole are still filled.
TEST_F(GradientMeshOfShapes, OnlyAnElementThatBoundsAnAreaDrawsItsGradient)
{
  struct Member
  {
    std::vector<OdGePoint2d> outline; // empty: a line
    bool hole;
  };
  struct Case
  {
    const char* what;
    std::vector<Member> members;
    bool filled;
  };
  const std::vector<Case> cases = {
    {"one shape", {{square(0, 0, 10), false}}, false},
    {"a shape and its hole", {{square(0, 0, 10), false}, {square(3, 3, 4), true}}, true},
    {"a shape and two holes", {{square(0, 0, 10), false}, {square(1, 1, 2), true}, {square(5, 5, 2), true}}, true},
    {"two shapes, neither a hole", {{square(0, 0, 10), false}, {square(20, 0, 10), false}}, false},
    {"a hole before its shape", {{square(3, 3, 4), true}, {square(0, 0, 10), false}}, false},
    {"a shape, its hole and a line", {{square(0, 0, 10), false}, {square(3, 3, 4), true}, {{}, false}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    for (const Member& m : c.members)
    {
      if (!m.outline.empty())
      {
        cell->appendMember(plainShape2d(m.outline, m.hole).get());
        continue;
      }
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(-5, -5));
      line->setEndPoint(OdGePoint2d(-20, -5));
      cell->appendMember(line.get());
    }
    ASSERT_EQ(cell->setGradient(gradient(1)), eOk);
    dgntest::RecordingDraw draw;
    draw.setDeviation(0.01);
    cell->worldDraw(&draw);
    EXPECT_EQ(shellsDrawn(*cell), c.filled ? 1u : 0u);
    // Without its gradient the cell is drawn as its members.
    if (!c.filled)
    {
      EXPECT_GE(draw.drawn().size(), c.members.size());
    }
  }
  // Elements of the kinds that always bound an area are still filled.
  EXPECT_EQ(shellsDrawn(*shape2d(square(0, 0, 10), gradient(1))), 1u);
  EXPECT_EQ(shellsDrawn(*gradientCircle("2D ellipse", gradient(1))), 1u);
  EXPECT_EQ(shellsDrawn(*gradientCircle("3D ellipse", gradient(4))), 1u);
}
