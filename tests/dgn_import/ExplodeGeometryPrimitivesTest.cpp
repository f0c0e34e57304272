// The geometry the explode conversions rest on: plane normals, face list
// checks, the split of shells too large for face records and the faces a
// shell gives a polyface mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "explode/ExplodePrimitives.h"
#include "explode/OdTGDrawObjectForExplode.h"

using namespace TD_DGN_IMPORT;

namespace
{
// One row feeds two functions: planeNormalOf has to answer planar and, where that is true, return
// normal, while arePointsCoplanar has to give the same yes or no. Rows that are not planar leave
// normal empty because it is not compared for them.
struct PlaneCase
{
  const char* name;
  std::vector<OdGePoint3d> points;
  bool planar;
  OdGeVector3d normal;  // expected when planar
};

TEST(ExplodeGeometryPrimitives, PlaneNormalsOfPointLists)
{
  // The tilted triangle has the edges (1,0,0) and (0,1,1). Their cross product is (0,-1,1) with
  // length sqrt(2), so the unit normal is (0,-s,s).
  const double s = std::sqrt(0.5);
  // The winding decides the sign of the normal, which is why the same square appears in both
  // directions. In the last row 2e100 is a finite number and still has to be refused, unlike the
  // NAN above it.
  const std::vector<PlaneCase> cases = {
      {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, {0, 0, 1}},
      {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true, {0, 0, -1}},
      {"tilted triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, true, {0, -s, s}},
      {"far from the origin", {{1e7, 1e7, 5}, {1e7 + 1, 1e7, 5}, {1e7, 1e7 + 1, 5}}, true, {0, 0, 1}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false, {}},
      {"coincident", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, false, {}},
      {"off the plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, false, {}},
      {"two points", {{0, 0, 0}, {1, 0, 0}}, false, {}},
      {"not finite", {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}}, false, {}},
      {"beyond 1e100", {{0, 0, 0}, {1, 0, 0}, {2e100, 1, 0}}, false, {}},
  };
  for (const PlaneCase& c : cases)
  {
    OdGeVector3d n;
    const bool got = planeNormalOf(OdInt64(c.points.size()), c.points.data(), n);
    EXPECT_EQ(c.planar, got) << c.name;
    // The normal is compared only when a plane was both expected and found, so a wrong verdict
    // does not also report a normal that was never set.
    if (got && c.planar)
      EXPECT_TRUE(n.isEqualTo(c.normal, OdGeTol(1e-9))) << c.name << " " << n.x << " " << n.y << " " << n.z;
    EXPECT_EQ(c.planar, arePointsCoplanar(OdInt32(c.points.size()), c.points.data())) << c.name;
  }
  // The array is null here, so the answer has to come from the count alone.
  EXPECT_FALSE(arePointsCoplanar(0, nullptr));
}

TEST(ExplodeGeometryPrimitives, FaceListsWithAndWithoutHoles)
{
  struct Case
  {
    std::vector<OdInt32> list;
    bool holes;
  };
  // A list is a run of loops, each a count followed by that many indices, and a negative count
  // marks a hole. In the third row the walk steps from position 0 over four indices to position 5
  // and finds -3 there. Indices are not looked at, and a hole with no face before it still counts
  // as one.
  const std::vector<Case> cases = {
      {{}, false},
      {{3, 0, 1, 2}, false},
      {{4, 0, 1, 2, 3, -3, 4, 5, 6}, true},
      {{3, 0, 1, 2, 3, 2, 3, 4}, false},
      {{-3, 0, 1, 2}, true},
      // A count running past the end stops the walk before anything
      // after it is read as a loop.
      {{9, 0, 1, -3}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.holes, faceListHasHoles(OdInt32(c.list.size()), c.list.data()));
}

TEST(ExplodeGeometryPrimitives, FaceListsAreCheckedBeforeUse)
{
  struct Case
  {
    const char* name;
    std::vector<OdInt32> list;
    bool ok;
    size_t loops;
  };
  // The lists are checked against four vertices, so 3 is the highest valid index and 4 the first
  // one refused.
  const std::vector<Case> cases = {
      {"two faces", {3, 0, 1, 2, 3, 1, 2, 3}, true, 2},
      {"face and hole", {4, 0, 1, 2, 3, -3, 0, 1, 2}, true, 2},
      {"index past the vertices", {3, 0, 1, 4}, false, 0},
      {"negative index", {3, 0, -1, 2}, false, 0},
      {"count past the list", {5, 0, 1, 2}, false, 0},
      {"hole before any face", {-3, 0, 1, 2}, false, 0},
      {"entries after a zero count", {3, 0, 1, 2, 0, 7}, false, 0},
  };
  for (const Case& c : cases)
  {
    std::vector<ShellLoop> loops;
    EXPECT_EQ(c.ok, readShellLoops(4, OdInt32(c.list.size()), c.list.data(), loops)) << c.name;
    // A refused list must leave no loops behind, even those read before the fault: in the zero
    // count row the first face is sound and is dropped all the same.
    EXPECT_EQ(c.loops, loops.size()) << c.name;
  }
  std::vector<ShellLoop> loops;
  // Three loops start at positions 0, 5 and 9: an outline of four corners, its hole of three and a
  // second face of three. Their first edges are therefore 0, 4 and 4 + 3 = 7.
  const std::vector<OdInt32> list = {4, 0, 1, 2, 3, -3, 0, 1, 2, 3, 1, 2, 3};
  ASSERT_TRUE(readShellLoops(4, OdInt32(list.size()), list.data(), loops));
  // Edges are numbered over all loops in list order, one per index.
  EXPECT_EQ(0, loops[0].firstEdge);
  EXPECT_EQ(4, loops[1].firstEdge);
  EXPECT_EQ(7, loops[2].firstEdge);
  // A hole carries the number of the face it cuts, so the third loop is face 1 and not 2.
  EXPECT_EQ(0, loops[1].face);
  EXPECT_EQ(1, loops[2].face);
  EXPECT_TRUE(loops[1].hole);
}

// A strip of quadrilaterals over a row of 2 x n vertices.
void quadStrip(OdInt32 columns, std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces)
{
  // Column c adds vertex 2c at y = 0 and vertex 2c + 1 at y = 1, and the faces below rely on this
  // numbering.
  for (OdInt32 c = 0; c < columns; ++c)
  {
    vertices.emplace_back(c, 0, 0);
    vertices.emplace_back(c, 1, std::sin(c * 0.1));
  }
  // Each face takes five list entries, the count and four corners, and n columns give n - 1 faces.
  // The split test computes source positions from these fixed sizes.
  for (OdInt32 c = 0; c + 1 < columns; ++c)
    faces.insert(faces.end(), {4, 2 * c, 2 * c + 2, 2 * c + 3, 2 * c + 1});
}

TEST(ExplodeGeometryPrimitives, LargeShellSplitsIntoNumberableChunks)
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  quadStrip(20000, vertices, faces);  // 40000 vertices
  std::vector<ShellChunk> chunks;
  ASSERT_TRUE(splitShell(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data(), chunks));
  // With a single chunk the renumbering checks below would say nothing about a shell that was
  // really divided.
  ASSERT_GE(chunks.size(), 2u);
  // The set and the edge sum work together: 19999 different faces show that none was lost, and a
  // sum of 79996 edges shows that none was put into two chunks.
  std::set<OdUInt32> facesSeen;
  OdUInt32 edges = 0;
  for (const ShellChunk& chunk : chunks)
  {
    EXPECT_LE(chunk.vertices.size(), size_t(kMaxFaceRecordVertices));
    EXPECT_EQ(chunk.vertices.size(), chunk.sourceVertices.size());
    std::vector<ShellLoop> loops;
    // Reading the list against the chunk's own vertex count proves that its indices are local to
    // the chunk.
    ASSERT_TRUE(readShellLoops(OdInt32(chunk.vertices.size()), OdInt32(chunk.faceList.size()),
                               chunk.faceList.data(), loops));
    // The strip has no holes, so loops and source faces match one to one and f can index both.
    ASSERT_EQ(loops.size(), chunk.sourceFaces.size());
    for (size_t f = 0; f < loops.size(); ++f)
    {
      facesSeen.insert(chunk.sourceFaces[f]);
      // Each renumbered corner is the source corner it stands for.
      const OdUInt32 src = chunk.sourceFaces[f];
      for (OdInt32 k = 0; k < loops[f].count; ++k)
      {
        const OdInt32 local = chunk.faceList[loops[f].start + k];
        // Source face src begins at entry src * 5, and the 1 skips its count. For face 2 and
        // corner 1 this is entry 12, which holds vertex 6.
        EXPECT_EQ(faces[src * 5 + 1 + k], OdInt32(chunk.sourceVertices[local]));
        // Source edges run four to a face, so side 1 of face 2 is edge 9.
        EXPECT_EQ(src * 4 + k, chunk.sourceEdges[loops[f].firstEdge + k]);
      }
    }
    edges += OdUInt32(chunk.sourceEdges.size());
  }
  EXPECT_EQ(19999u, facesSeen.size());
  EXPECT_EQ(19999u * 4, edges);

  // One hole is enough for the whole shell to be refused, although the faces before it are the
  // ones just split.
  faces.insert(faces.end(), {-3, 0, 1, 2});
  EXPECT_FALSE(splitShell(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data(), chunks));
}

// The three lists run in parallel, one entry per generated face. A negative number in edges marks
// a side that triangulation added and that lies on no source edge.
struct GeneratedFaces
{
  std::vector<std::vector<OdInt32>> faces;
  std::vector<std::vector<OdInt32>> edges;
  std::vector<OdInt32> faceNumbers;
};

// Runs the same two steps for each test: readShellLoops checks the list and finds the loops, then
// generateShellFaces hands each face to the callback, which copies it out. The limit of 4 lets a
// quadrilateral without holes through whole.
GeneratedFaces generate(const std::vector<OdGePoint3d>& vertices, const std::vector<OdInt32>& list)
{
  std::vector<ShellLoop> loops;
  EXPECT_TRUE(readShellLoops(OdInt32(vertices.size()), OdInt32(list.size()), list.data(), loops));
  GeneratedFaces out;
  generateShellFaces(vertices.data(), list.data(), loops, 4,
                     [&](OdInt32 face, const OdInt32* f, const OdInt32* e) {
                       // The corner array begins with its count, the edge array does not, so both
                       // copies take their length from f[0].
                       out.faces.emplace_back(f + 1, f + 1 + f[0]);
                       out.edges.emplace_back(e, e + f[0]);
                       out.faceNumbers.push_back(face);
                     });
  return out;
}

double triangleArea(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
  return (b - a).crossProduct(c - a).length() / 2.0;
}

TEST(ExplodeGeometryPrimitives, SmallFacesComeWholeLargerOnesAsTriangles)
{
  // A quadrilateral and a concave pentagon (a notch at the top).
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {3, 1, 0}, {2, 2, 0}};
  // Edges 0 to 3 belong to the quadrilateral and 4 to 8 to the pentagon.
  const std::vector<OdInt32> list = {4, 0, 1, 2, 3, 5, 4, 5, 6, 7, 8};
  const GeneratedFaces g = generate(v, list);
  // One whole quadrilateral and 5 - 2 = 3 triangles for the pentagon.
  ASSERT_EQ(4u, g.faces.size());
  EXPECT_EQ((std::vector<OdInt32>{0, 1, 2, 3}), g.faces[0]);
  EXPECT_EQ((std::vector<OdInt32>{0, 1, 2, 3}), g.edges[0]);
  double area = 0.0;
  std::map<OdInt32, int> sourceEdges;
  for (size_t t = 1; t < g.faces.size(); ++t)
  {
    EXPECT_EQ(1, g.faceNumbers[t]);
    ASSERT_EQ(3u, g.faces[t].size());
    // The areas carry no sign, so triangles that overlap or cover the notch would push the sum
    // above 3.
    area += triangleArea(v[g.faces[t][0]], v[g.faces[t][1]], v[g.faces[t][2]]);
    // Three triangles have nine sides: five lie on the pentagon, and the two diagonals are met
    // twice each, with negative numbers that are left out of the count.
    for (OdInt32 e : g.edges[t])
      if (e >= 0)
        ++sourceEdges[e];
  }
  // The pentagon's area (2 x 2 square less the notch) and each of its five
  // sides reported once, by the triangle on it.
  EXPECT_NEAR(3.0, area, 1e-12);
  EXPECT_EQ((std::map<OdInt32, int>{{4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}), sourceEdges);
}

TEST(ExplodeGeometryPrimitives, HolesAreBridgedIntoTheirFace)
{
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                      {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
  // The hole runs the same way as the outline: it is turned round.
  const std::vector<OdInt32> list = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  const GeneratedFaces g = generate(v, list);
  double area = 0.0;
  std::set<OdInt32> sourceEdges;
  for (size_t t = 0; t < g.faces.size(); ++t)
  {
    // The outline has only four corners, but a face with a hole comes as triangles whatever its
    // size.
    ASSERT_EQ(3u, g.faces[t].size());
    area += triangleArea(v[g.faces[t][0]], v[g.faces[t][1]], v[g.faces[t][2]]);
    for (size_t k = 0; k < 3; ++k)
      if (g.edges[t][k] >= 0)
      {
        EXPECT_TRUE(sourceEdges.insert(g.edges[t][k]).second) << "edge reported twice";
        // The side lies on the source edge it names.
        const OdInt32 e = g.edges[t][k];
        const OdInt32 a = g.faces[t][k], b = g.faces[t][(k + 1) % 3];
        // Outline indices start at list entry 1 and hole indices at entry 6, after the -4. Edge 6
        // is thus side 2 of the hole, from entry 8 to entry 9, which are vertices 6 and 7.
        const OdInt32 loopStart = e < 4 ? 1 : 6, count = 4, local = e < 4 ? e : e - 4;
        const OdInt32 p = list[loopStart + local], q = list[loopStart + (local + 1) % count];
        // Both directions are accepted because the hole is walked against its order in the list.
        EXPECT_TRUE((a == p && b == q) || (a == q && b == p)) << e;
      }
  }
  EXPECT_NEAR(15.0, area, 1e-12);
  // Together with the check for repeats this means that each of the four outline and four hole
  // edges is reported exactly once.
  EXPECT_EQ(8u, sourceEdges.size());
}
} // namespace
