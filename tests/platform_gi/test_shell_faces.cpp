// Cutting a shell's faces into faces without holes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "OdGiConveyorGeometry.h"

namespace
{
// Keeps every face handed out, with its edge indices.
class FaceSink : public OdGiGeometrySimplifier
{
public:
  struct Face
  {
    std::vector<OdInt32> points, edges;
  };
  std::vector<Face> faces;
  void shellFaceOut(OdInt32 size, const OdInt32* list, const OdInt32* edges) override
  {
    ASSERT_GE(size, 1);
    ASSERT_EQ(list[0], size - 1);
    faces.push_back(Face{std::vector<OdInt32>(list + 1, list + size), std::vector<OdInt32>(edges, edges + list[0])});
  }
  double area(const OdGePoint3d* v) const
  {
    double a = 0.0;
    for (const Face& f : faces)
      for (std::size_t i = 1; i + 1 < f.points.size(); ++i)
        a += 0.5 * (v[f.points[i]] - v[f.points[0]]).crossProduct(v[f.points[i + 1]] - v[f.points[0]]).z;
    return a;
  }
};
} // namespace

// A convex face passes as it is, with the edges numbered along the list.
TEST(ShellFaces, ConvexFacesPassWithTheirEdges)
{
  const OdGePoint3d v[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {3, 1, 0}};
  const OdInt32 list[] = {3, 0, 1, 4, 4, 0, 1, 2, 3};
  FaceSink sink;
  sink.setVertexData(5, v);
  sink.generateShellFaceLoops(9, list);
  ASSERT_EQ(sink.faces.size(), 2u);
  EXPECT_EQ(sink.faces[1].points, (std::vector<OdInt32>{0, 1, 2, 3}));
  EXPECT_EQ(sink.faces[1].edges, (std::vector<OdInt32>{3, 4, 5, 6}));
}

// A concave face and a face with a hole become triangles that cover the
// area; edges the cutting adds carry no index, the face's own do.
TEST(ShellFaces, ConcaveFacesAndHolesBecomeTrianglesOverTheArea)
{
  // An L of area 3, and a 4 x 4 square with a 2 x 2 hole (area 12).
  const OdGePoint3d v[14] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {10, 0, 0},
                             {14, 0, 0}, {14, 4, 0}, {10, 4, 0}, {11, 1, 0}, {11, 3, 0}, {13, 3, 0}, {13, 1, 0}};
  const OdInt32 list[] = {6, 0, 1, 2, 3, 4, 5, 4, 6, 7, 8, 9, -4, 10, 11, 12, 13};
  for (int face = 0; face < 2; ++face)
  {
    SCOPED_TRACE(face);
    const OdInt32* at = face == 0 ? list : list + 7;
    const OdInt32 size = face == 0 ? 7 : 10;
    // Edge i of the list joins a loop's point to the next one.
    std::vector<std::pair<OdInt32, OdInt32>> edgeEnds;
    for (OdInt32 i = 0; i < size;)
    {
      const OdInt32 count = std::abs(at[i]);
      for (OdInt32 k = 0; k < count; ++k)
        edgeEnds.emplace_back(at[i + 1 + k], at[i + 1 + (k + 1) % count]);
      i += count + 1;
    }
    FaceSink sink;
    sink.setVertexData(14, v);
    sink.generateShellFaceLoops(size, at);
    ASSERT_FALSE(sink.faces.empty());
    EXPECT_NEAR(sink.area(v), face == 0 ? 3.0 : 12.0, 1e-9);
    std::size_t own = 0;
    for (const FaceSink::Face& f : sink.faces)
    {
      ASSERT_EQ(f.points.size(), 3u);
      for (int k = 0; k < 3; ++k)
      {
        const OdInt32 a = f.points[k], b = f.points[(k + 1) % 3];
        const OdInt32 e = f.edges[k];
        if (e < 0)
          continue;
        ++own;
        ASSERT_LT(std::size_t(e), edgeEnds.size());
        const auto& ends = edgeEnds[std::size_t(e)];
        EXPECT_TRUE((a == ends.first && b == ends.second) || (a == ends.second && b == ends.first))
          << e << ": " << a << " " << b;
      }
    }
    EXPECT_EQ(own, edgeEnds.size()) << "every edge of the face's loops once";
  }
}

// Faces that name vertices outside the data, lie in no plane or run past
// the list give nothing.
TEST(ShellFaces, BadFacesGiveNothing)
{
  const OdGePoint3d v[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const OdInt32 outside[] = {3, 0, 1, 7};
  const OdInt32 line[] = {3, 0, 1, 2};
  // A loop that claims more vertices than the list holds.
  const OdInt32 cutShort[] = {5, 0, 1, 2};
  FaceSink sink;
  sink.setVertexData(3, v);
  sink.generateShellFaceLoops(4, outside);
  sink.generateShellFaceLoops(4, line);
  sink.generateShellFaceLoops(4, cutShort);
  EXPECT_TRUE(sink.faces.empty());
}
