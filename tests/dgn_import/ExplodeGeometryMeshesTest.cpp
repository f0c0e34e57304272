// Meshes and shells through the explode vectorizer: polygon and polyface
// meshes, 3D faces, regions of flat shells, the split of shells larger
// than face records can number, and refusal of damaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "OdDbDatabase.h"
#include "OdRxObjectImpl.h"
#include "explode/ExplodePrimitives.h"
#include "explode/OdTGDrawObjectForExplode.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Runs one primitive through a fresh object; the entities it produced.
template <class Fn>
OdRxObjectPtrArray explode(Fn fn)
{
  // Made anew for each call, so the count of the result belongs to this primitive alone. The
  // entities outlive it because the returned array holds smart pointers to them.
  OdStaticRxObject<OdTGDrawObjectForExplode> x;
  fn(x);
  OdRxObjectPtrArray out;
  x.collectEntities(out);
  return out;
}

// The face records of a polyface mesh that is not in a database yet, put
// into one (so that its vertices and faces can be walked).
struct MeshInDatabase
{
  // Kept as a member so that the mesh and its vertices can still be opened by id after the
  // constructor. Being declared first, it is also released last.
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbPolyFaceMeshPtr mesh;
  // The four slots of each face record, in the order walked. A slot is a vertex number counted
  // from 1; a negative one hides the edge that starts there, and 0 means the slot is unused.
  std::vector<std::array<OdInt16, 4>> faces;
  int vertices = 0;
  explicit MeshInDatabase(OdRxObject* entity)
  {
    mesh = OdDbPolyFaceMesh::cast(entity);
    // An entity of another class leaves the mesh null and both counts at zero, so callers test
    // mesh before they trust the counts.
    if (mesh.isNull())
      return;
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
    ms->appendOdDbEntity(mesh.get());
    for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    {
      OdDbObjectPtr v = it->objectId().openObject();
      // The iterator walks vertices and face records in one sequence, and only the class tells
      // them apart.
      if (OdDbFaceRecordPtr f = OdDbFaceRecord::cast(v.get()))
        faces.push_back({f->getVertexAt(0), f->getVertexAt(1), f->getVertexAt(2), f->getVertexAt(3)});
      else
        ++vertices;
    }
  }
};

// Points row by row, so that the vertex at (r, c) has index r * columns + c. The term 0.01 * r * c
// twists the surface slightly and keeps larger grids from being flat.
std::vector<OdGePoint3d> grid(OdInt32 rows, OdInt32 columns)
{
  std::vector<OdGePoint3d> v;
  for (OdInt32 r = 0; r < rows; ++r)
    for (OdInt32 c = 0; c < columns; ++c)
      v.emplace_back(c, r, 0.01 * r * c);
  return v;
}

TEST(ExplodeGeometryMeshes, MeshWithoutFaceDataIsAPolygonMesh)
{
  const std::vector<OdGePoint3d> v = grid(2, 3);
  OdRxObjectPtrArray all = explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(2, 3, v.data()); });
  ASSERT_EQ(1u, all.size());
  OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::cast(all[0].get());
  ASSERT_FALSE(mesh.isNull());
  // Rows become the M direction and columns the N direction; unequal sizes would reveal a swap.
  EXPECT_EQ(2, mesh->mSize());
  EXPECT_EQ(3, mesh->nSize());
}

TEST(ExplodeGeometryMeshes, MeshWithFaceColoursIsAPolyfaceMeshOfItsCells)
{
  const std::vector<OdGePoint3d> v = grid(3, 3);
  // One entry per cell, not per vertex: 3 x 3 vertices enclose 2 x 2 cells, taken row by row.
  const OdUInt16 colors[4] = {1, 2, 3, 4};
  const OdUInt8 visibility[4] = {1, 2, 1, 1};
  OdGiFaceData faces;
  faces.setColors(colors);
  faces.setVisibility(visibility);
  OdRxObjectPtrArray all =
      explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(3, 3, v.data(), nullptr, &faces); });
  ASSERT_EQ(1u, all.size());
  MeshInDatabase m(all[0].get());
  ASSERT_FALSE(m.mesh.isNull());
  EXPECT_EQ(9, m.vertices);
  ASSERT_EQ(4u, m.faces.size());
  // The corners go around the cell. Cell (0, 0) has the indices 0, 1, 4, 3, which are 1, 2, 5, 4
  // when counted from 1; the last cell has 4, 5, 8, 7 and so 5, 6, 9, 8. Positive numbers mean
  // that the edges are visible.
  EXPECT_EQ((std::array<OdInt16, 4>{1, 2, 5, 4}), m.faces[0]);
  EXPECT_EQ((std::array<OdInt16, 4>{5, 6, 9, 8}), m.faces[3]);
  // The ids list the 9 vertices first, at 0 to 8, and then the faces, so index 10 is the second
  // face. It carries the second colour and the second visibility value.
  OdDbObjectIdArray ids = m.mesh->vertexIds();
  OdDbEntityPtr second = OdDbEntity::cast(ids[10].openObject().get());
  EXPECT_EQ(OdDb::kInvisible, second->visibility());  // value 2 is not visible
  EXPECT_EQ(2, second->colorIndex());
}

TEST(ExplodeGeometryMeshes, OversizedAndDamagedMeshesGiveNothing)
{
  const OdGePoint3d p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, NAN}};
  // The array holds only four points, so this size has to be refused from the counts alone, before
  // a point is read.
  EXPECT_TRUE(explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(32767, 1, p); }).isEmpty());
  // Here the counts fit the array, and the NaN in the last point is the reason for refusal.
  EXPECT_TRUE(explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(2, 2, p); }).isEmpty());
  EXPECT_TRUE(explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(0, 2, p); }).isEmpty());
}

TEST(ExplodeGeometryMeshes, LargeGridWithFaceDataGoesOutAsTiles)
{
  // 200 x 200 vertices: more than face records can number in one mesh.
  const OdInt32 n = 200;
  const std::vector<OdGePoint3d> v = grid(n, n);
  // One colour for each of the 199 x 199 = 39601 cells. Face data is what sends the grid to
  // polyface meshes rather than to a polygon mesh.
  std::vector<OdUInt16> colors(size_t((n - 1) * (n - 1)), 5);
  OdGiFaceData faces;
  faces.setColors(colors.data());
  OdRxObjectPtrArray all =
      explode([&](OdTGDrawObjectForExplode& x) { x.meshProc(n, n, v.data(), nullptr, &faces); });
  ASSERT_GE(all.size(), 2u);
  size_t cells = 0;
  for (const OdRxObjectPtr& e : all)
  {
    MeshInDatabase m(e.get());
    ASSERT_FALSE(m.mesh.isNull());
    // Face record slots are signed 16-bit numbers, so a vertex number above 32767 could not be
    // written; the 40000 vertices here do not fit in one mesh.
    EXPECT_LE(m.vertices, kMaxFaceRecordVertices);
    cells += m.faces.size();
  }
  // Neighbouring tiles repeat the vertices along their common border, so the vertices do not add
  // up to 40000. The cells must: a sum of 39601 rules out lost and doubled ones.
  EXPECT_EQ(size_t((n - 1) * (n - 1)), cells);
}

TEST(ExplodeGeometryMeshes, SmallShellsAreFaces)
{
  const OdGePoint3d tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
  // A face list holds a count followed by that many vertex indices from 0. The size passed with it
  // includes the count, hence 4 for a triangle.
  const OdInt32 list[4] = {3, 0, 1, 2};
  OdRxObjectPtrArray all = explode([&](OdTGDrawObjectForExplode& x) { x.shellProc(3, tri, 4, list); });
  ASSERT_EQ(1u, all.size());
  OdDbFacePtr face = OdDbFace::cast(all[0].get());
  ASSERT_FALSE(face.isNull());
  OdGePoint3d c2, c3;
  face->getPointAt(2, c2);
  face->getPointAt(3, c3);
  // A 3D face has four corners, so the triangle's last corner appears twice.
  EXPECT_TRUE(c2.isEqualTo(tri[2]));
  EXPECT_TRUE(c3.isEqualTo(tri[2]));

  // Edge visibility of the shell reaches the face's edges.
  const OdUInt8 visible[3] = {1, 0, 1};
  OdGiEdgeData edges;
  edges.setVisibility(visible);
  all = explode([&](OdTGDrawObjectForExplode& x) { x.shellProc(3, tri, 4, list, &edges); });
  ASSERT_EQ(1u, all.size());
  face = OdDbFace::cast(all[0].get());
  EXPECT_TRUE(face->isEdgeVisibleAt(0));
  // Edge data follows the order of the sides in the face list, so entry 1 is the side from vertex
  // 1 to vertex 2.
  EXPECT_FALSE(face->isEdgeVisibleAt(1));

  // Corners 1 and 2 together and 0 and 3 together: nothing.
  const OdGePoint3d flat[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  // Four indices over only two distinct places enclose no area.
  const OdInt32 quad[5] = {4, 0, 1, 2, 3};
  EXPECT_TRUE(explode([&](OdTGDrawObjectForExplode& x) { x.shellProc(4, flat, 5, quad); }).isEmpty());
}

// A shell, whether it comes with face colours, and what must come out. A refused shell has a null
// kind and a count of 0.
struct ShellCase
{
  const char* name;
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  bool faceColors;
  const OdRxClass* kind;
  size_t count;
};

// Whether the drawing database makes regions of a closed polyline; where
// it cannot, flat faces take the shell form instead (3D faces for four
// corners).
bool platformMakesRegions()
{
  OdDbPolylinePtr square = OdDbPolyline::createObject();
  const OdGePoint2d c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (unsigned i = 0; i < 4; ++i)
    square->addVertexAt(i, c[i]);
  square->setClosed(true);
  OdRxObjectPtrArray curves, regions;
  curves.append(OdRxObjectPtr(square.get()));
  return OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty();
}

TEST(ExplodeGeometryMeshes, ShellsByKind)
{
  // Asked once, so that the expected class for flat faces matches what this platform can build.
  const OdRxClass* flatFace = platformMakesRegions() ? OdDbRegion::desc() : OdDbFace::desc();
  const std::vector<OdGePoint3d> twoQuads = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  // Two unit squares that share the side between vertices 1 and 2.
  const std::vector<OdInt32> twoQuadFaces = {4, 0, 1, 2, 3, 4, 1, 4, 5, 2};
  // Without face data each flat face becomes an entity of its own, so two come out; with face
  // colours the whole shell stays together as one mesh. The damaged cases have an index 9 among
  // six vertices, a count of 7 with three indices left, and a NaN vertex used by both faces.
  const std::vector<ShellCase> cases = {
      {"flat, no face data", twoQuads, twoQuadFaces, false, flatFace, 2},
      {"flat, face colours", twoQuads, twoQuadFaces, true, OdDbPolyFaceMesh::desc(), 1},
      {"bad index", twoQuads, {4, 0, 1, 2, 9}, false, nullptr, 0},
      {"count past the list", twoQuads, {7, 0, 1, 2}, false, nullptr, 0},
      {"not finite", {{0, 0, 0}, {1, 0, 0}, {1, NAN, 0}, {0, 1, 0}, {2, 0, 0}}, {4, 0, 1, 2, 3, 3, 1, 4, 2},
       false, nullptr, 0},
  };
  for (const ShellCase& c : cases)
  {
    std::vector<OdUInt16> colors(8, 3);
    OdGiFaceData fd;
    fd.setColors(colors.data());
    OdRxObjectPtrArray all = explode([&](OdTGDrawObjectForExplode& x) {
      x.shellProc(OdInt32(c.vertices.size()), c.vertices.data(), OdInt32(c.faces.size()), c.faces.data(),
                  nullptr, c.faceColors ? &fd : nullptr);
    });
    ASSERT_EQ(c.count, all.size()) << c.name;
    // Empty for the refused shells, so their null kind is not passed to isKindOf().
    for (const OdRxObjectPtr& e : all)
      EXPECT_TRUE(e->isKindOf(c.kind)) << c.name;
  }
}

TEST(ExplodeGeometryMeshes, CubeIsOnePolyfaceMeshOfSixQuadrilaterals)
{
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // The corners of each side are ordered so that its normal points outwards, the bottom running 0,
  // 3, 2, 1 and the top 4, 5, 6, 7. Every edge is therefore walked once in each direction by its
  // two faces.
  const std::vector<OdInt32> f = {4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4,
                                  4, 1, 2, 6, 5, 4, 2, 3, 7, 6, 4, 3, 0, 4, 7};
  OdRxObjectPtrArray all = explode(
      [&](OdTGDrawObjectForExplode& x) { x.shellProc(8, v.data(), OdInt32(f.size()), f.data()); });
  ASSERT_EQ(1u, all.size());
  MeshInDatabase m(all[0].get());
  ASSERT_FALSE(m.mesh.isNull());
  // Faces share their vertices in the mesh; separate corners for each face would give 24.
  EXPECT_EQ(8, m.vertices);
  ASSERT_EQ(6u, m.faces.size());
  for (const auto& face : m.faces)
    for (OdInt16 slot : face)
      EXPECT_GT(slot, 0) << "every side of a cube face is an edge of the cube";
}

TEST(ExplodeGeometryMeshes, NonPlanarPentagonHidesItsInnerEdges)
{
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0.5}, {1, 3, 0}, {-1, 1, 0.2}};
  const std::vector<OdInt32> f = {5, 0, 1, 2, 3, 4};
  OdRxObjectPtrArray all = explode(
      [&](OdTGDrawObjectForExplode& x) { x.shellProc(5, v.data(), OdInt32(f.size()), f.data()); });
  ASSERT_EQ(1u, all.size());
  MeshInDatabase m(all[0].get());
  // Five corners are cut into 5 - 2 = 3 triangles.
  ASSERT_EQ(3u, m.faces.size());
  int visible = 0, hidden = 0;
  for (const auto& face : m.faces)
  {
    // A zero in the last slot marks a record as a triangle, so only three slots carry edges.
    EXPECT_EQ(0, face[3]);
    for (int k = 0; k < 3; ++k)
      (face[k] > 0 ? visible : hidden) += 1;
  }
  // Five outer sides, two diagonals each seen from both of its triangles.
  EXPECT_EQ(5, visible);
  // Three triangles have 9 sides in all: the 5 outer ones and 2 x 2 sides along the diagonals.
  EXPECT_EQ(4, hidden);
}

TEST(ExplodeGeometryMeshes, EdgeVisibilityOfAPolyfaceShellHidesItsEdges)
{
  // The pentagon's side from vertex 2 to 3 is hidden by the shell; sides
  // made inside the face are no edges of the shell and stay hidden too.
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0.5}, {1, 3, 0}, {-1, 1, 0.2}};
  const std::vector<OdInt32> f = {5, 0, 1, 2, 3, 4};
  // Entry i belongs to the side that starts at the i-th corner of the face, so the zero at 2 hides
  // the side from index 2 to index 3.
  const OdUInt8 visibility[5] = {1, 1, 0, 1, 1};
  OdGiEdgeData edges;
  edges.setVisibility(visibility);
  OdRxObjectPtrArray all = explode(
      [&](OdTGDrawObjectForExplode& x) { x.shellProc(5, v.data(), OdInt32(f.size()), f.data(), &edges); });
  ASSERT_EQ(1u, all.size());
  MeshInDatabase m(all[0].get());
  ASSERT_EQ(3u, m.faces.size());
  int visible = 0;
  bool hiddenSide = false;
  for (const auto& face : m.faces)
    for (int k = 0; k < 3; ++k)
    {
      // The edge of slot k runs to the next corner. It wraps at 3 because the fourth slot of a
      // triangle is 0 and is no corner.
      const OdInt16 a = face[k], b = face[(k + 1) % 3];
      if (a > 0)
        ++visible;
      // The side from vertex 3 to vertex 4 (1-based numbers) or back.
      if ((std::abs(a) == 3 && std::abs(b) == 4) || (std::abs(a) == 4 && std::abs(b) == 3))
      {
        EXPECT_LT(a, 0);
        hiddenSide = true;
      }
    }
  // Without this the test would also pass if no triangle contained the side, because the check
  // inside the loop would not have run.
  EXPECT_TRUE(hiddenSide);
  // One of the five outer sides is hidden by the edge data, which leaves four.
  EXPECT_EQ(4, visible);
}

TEST(ExplodeGeometryMeshes, PolyfaceShellWithoutFacesGivesItsLoopsAsClosedOutlines)
{
  // Loops of two indices give no face: each loop comes out as its outline.
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  const std::vector<OdInt32> f = {2, 0, 1, 2, 2, 3};
  OdRxObjectPtrArray all = explode(
      [&](OdTGDrawObjectForExplode& x) { x.shellProc(4, v.data(), OdInt32(f.size()), f.data()); });
  ASSERT_EQ(2u, all.size());
  for (const OdRxObjectPtr& e : all)
  {
    OdDbCurvePtr curve = OdDbCurve::cast(e.get());
    ASSERT_FALSE(curve.isNull());
    // Two points given to polyline() make an open line. A loop is an outline instead, so even with
    // two points it has to come back closed.
    EXPECT_TRUE(curve->isClosed());
    EXPECT_FALSE(e->isKindOf(OdDbPolyFaceMesh::desc()));
  }
}

TEST(ExplodeGeometryMeshes, ShellOf40000VerticesBecomesSeveralMeshes)
{
  std::vector<OdGePoint3d> v;
  std::vector<OdInt32> f;
  // A strip of 20000 columns with two vertices each: index 2c at y = 0 and 2c + 1 at y = 1. The
  // sine raises one side by varying amounts, so the strip is not flat.
  for (OdInt32 c = 0; c < 20000; ++c)
  {
    v.emplace_back(c, 0, 0);
    v.emplace_back(c, 1, std::sin(c * 0.1));
  }
  // One quadrilateral between each two neighbouring columns, walked around its border; for c = 0
  // the indices are 0, 2, 3, 1. That makes 19999 faces over 40000 vertices.
  for (OdInt32 c = 0; c + 1 < 20000; ++c)
    f.insert(f.end(), {4, 2 * c, 2 * c + 2, 2 * c + 3, 2 * c + 1});
  OdRxObjectPtrArray all = explode([&](OdTGDrawObjectForExplode& x) {
    x.shellProc(OdInt32(v.size()), v.data(), OdInt32(f.size()), f.data());
  });
  ASSERT_GE(all.size(), 2u);
  size_t faces = 0;
  for (const OdRxObjectPtr& e : all)
  {
    MeshInDatabase m(e.get());
    ASSERT_FALSE(m.mesh.isNull());
    EXPECT_LE(m.vertices, kMaxFaceRecordVertices);
    // Slots must number vertices of their own mesh, not of the whole shell. The absolute value is
    // taken because hidden edges are stored as negative numbers.
    for (const auto& face : m.faces)
      for (OdInt16 slot : face)
        EXPECT_LE(std::abs(slot), m.vertices);
    faces += m.faces.size();
  }
  EXPECT_EQ(19999u, faces);

  // With a hole anywhere the whole shell is left out.
  f.insert(f.end(), {-3, 0, 1, 2});
  // A negative count marks a loop as a hole in the face before it. The faces ahead of it are the
  // ones that were just converted, so the hole alone causes the refusal.
  EXPECT_TRUE(explode([&](OdTGDrawObjectForExplode& x) {
                x.shellProc(OdInt32(v.size()), v.data(), OdInt32(f.size()), f.data());
              }).isEmpty());
}
} // namespace

namespace
{
// Shells of damaged face lists (any count, any index, holes anywhere):
// never a crash, and every face record numbers vertices of its own mesh.
TEST(ExplodeGeometryMeshes, DamagedFaceListsAreRefusedOrConvertedSoundly)
{
  // A fixed start value, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    // Unsigned arithmetic wraps around by definition, which this generator relies on. The lowest
    // eight bits are dropped below because they repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return std::int32_t((seed >> 8) % range);
  };
  int converted = 0;
  for (int round = 0; round < 400; ++round)
  {
    const OdInt32 nv = 3 + next(12);
    std::vector<OdGePoint3d> v;
    // About two vertices in three stay at z = 0, so the rounds mix flat and uneven faces.
    for (OdInt32 i = 0; i < nv; ++i)
      v.emplace_back(next(100) / 10.0, next(100) / 10.0, next(3) == 0 ? next(100) / 10.0 : 0.0);
    std::vector<OdInt32> f;
    const OdInt32 size = 1 + next(24);
    // One entry in five is a small number from -4 to 4, which may act as a hole or a count that is
    // too small. Of the others, the first entry and about one in four are counts from 3 to 5; the
    // rest are indices from -1 to nv, so both ends lie just outside the valid range 0 to nv - 1.
    for (OdInt32 i = 0; i < size; ++i)
      f.push_back(next(5) == 0 ? next(9) - 4 : (i == 0 || next(4) == 0 ? 3 + next(3) : next(nv + 2) - 1));
    OdRxObjectPtrArray all = explode([&](OdTGDrawObjectForExplode& x) {
      x.shellProc(nv, v.data(), OdInt32(f.size()), f.data());
    });
    for (const OdRxObjectPtr& e : all)
    {
      ++converted;
      MeshInDatabase m(e.get());
      // Other kinds of entity have no face records to check, but they still count as converted.
      if (m.mesh.isNull())
        continue;
      for (const auto& face : m.faces)
        for (OdInt16 slot : face)
          EXPECT_LE(std::abs(slot), m.vertices);
    }
  }
  // Refusing every list would satisfy the checks above without testing them, so at least one
  // entity must have come out.
  EXPECT_GT(converted, 0);
}
} // namespace
