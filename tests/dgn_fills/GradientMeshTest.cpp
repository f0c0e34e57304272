// The mesh a gradient fill draws: triangles split until no edge is longer
// than asked (within a thirtieth of the boundary), and corner colours from
// the gradient's kind, angle, invert flag and keys over its unit square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGradientMesh.h"
#include "geometry/DgClosedGradient.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "../dgn_testkit/ElementFixtures.h"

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
    OdSmartPtr<Shape> s = Shape::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(w, 0, 0), OdGePoint3d(w, h, 0),
                                 OdGePoint3d(0, h, 0), OdGePoint3d(0, 0, 0)})
      add(*s, p);
    EXPECT_EQ(s->setGradient(g), eOk);
    return OdDgElementPtr(s.get());
  }
  static void add(OdDgShape2d& s, const OdGePoint3d& p) { s.addVertex(OdGePoint2d(p.x, p.y)); }
  static void add(OdDgShape3d& s, const OdGePoint3d& p) { s.addVertex(p); }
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
    ASSERT_TRUE(odDgTriangulateClosedGradient(*c.boundary, 0.5, mesh));
    ASSERT_EQ(mesh.vertexColors.size(), mesh.vertices.size());
    for (const Case::At& a : c.at)
      EXPECT_EQ(redAt(mesh, a.x, a.y), a.red) << a.x << ", " << a.y;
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
    ASSERT_TRUE(odDgTriangulateClosedGradient(*square, c.asked, mesh));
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
  ASSERT_TRUE(odDgTriangulateClosedGradient(*square, 1.0, mesh));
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
    EXPECT_EQ(odDgTriangulateClosedGradient(*square, c.asked, held), c.built);
    if (!c.built)
    {
      EXPECT_EQ(held.vertices.size(), 1u) << "the held mesh is left as it was";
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
  ASSERT_TRUE(odDgDrawGradientFill(*square, true, geometry, traits, 0.01, 1.0, &odDgTriangulateClosedGradient));
  ASSERT_EQ(geometry.shells.size(), 1u);
  ASSERT_FALSE(geometry.shells[0].empty());
  EXPECT_EQ(std::count(geometry.shells[0].begin(), geometry.shells[0].end(), 0),
            static_cast<std::ptrdiff_t>(geometry.shells[0].size()));
}
