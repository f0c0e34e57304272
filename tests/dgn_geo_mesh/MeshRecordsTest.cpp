// The in-memory forms of meshes: point clouds, lists, grids and face loops
// with their features, palettes and drawing cache.
#include <cmath>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "MeshTestSupport.h"
#include "geometry/DgMeshRecords.h"
#include "OdCmEntityColor.h"
#include "OdGiGeometry.h"

using meshtest::MeshDb;

namespace
{
OdDgMeshVertexData vertex(OdInt32 point, bool visible = true)
{
  OdDgMeshVertexData v;
  v.pointIndex = point;
  v.edgeVisible = visible;
  return v;
}

std::vector<OdDgMeshVertexData> face(std::initializer_list<OdInt32> points)
{
  std::vector<OdDgMeshVertexData> f;
  for (OdInt32 p : points)
    f.push_back(vertex(p));
  return f;
}
} // namespace

TEST(DgMeshRecords, PointCloudListAndGridIndicesAreCheckedWithTheirOwnCodes)
{
  EMeshHeader_PointCloud cloud;
  EXPECT_EQ(cloud.addPoint(OdGePoint3d(1, 2, 3)), 0u);
  EXPECT_EQ(cloud.addPoint(OdGePoint3d(4, 5, 6)), 1u);
  EXPECT_OD_ERROR(cloud.deletePoint(2), eWrongDatabase);
  EXPECT_OD_ERROR(cloud.getPoint(2), eInvalidInput);
  EXPECT_OD_ERROR(cloud.setPoint(2, OdGePoint3d()), eInvalidInput);
  cloud.deletePoint(0);
  EXPECT_EQ(cloud.getPoint(0), OdGePoint3d(4, 5, 6));

  EMeshHeader_TriangleList list;
  EMeshHeader_TriangleList::Item t{{OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 1)}};
  EXPECT_EQ(list.addTriangle(t), 0u);
  EXPECT_EQ(list.addTriangle(t), 1u);
  EXPECT_OD_ERROR(list.deleteTriangle(2), eInvalidInput);
  EXPECT_OD_ERROR(list.getTriangle(2), eInvalidInput);
  list.setTrianglesCount(4);
  ASSERT_EQ(list.getTrianglesCount(), 4u);
  EXPECT_EQ(list.getTriangle(1)[2], OdGePoint3d(0, 0, 1));
  for (int i = 2; i < 4; ++i)
    for (const OdGePoint3d& p : list.getTriangle(static_cast<OdUInt32>(i)))
      EXPECT_EQ(p, OdGePoint3d(0, 0, 0));
  list.clearTriangles();
  EXPECT_EQ(list.getTrianglesCount(), 0u);

  // The quad list under its own names: removal moves the later quads down.
  EMeshHeader_QuadList quads;
  EMeshHeader_QuadList::Item a{{OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(1, 1, 0)}};
  EMeshHeader_QuadList::Item b = a;
  b[0] = OdGePoint3d(5, 5, 5);
  EXPECT_EQ(quads.addQuad(a), 0u);
  EXPECT_EQ(quads.addQuad(b), 1u);
  quads.deleteQuad(0);
  ASSERT_EQ(quads.getQuadsCount(), 1u);
  EXPECT_EQ(quads.getQuad(0)[0], OdGePoint3d(5, 5, 5));
  quads.setQuad(0, a);
  EXPECT_EQ(quads.getQuad(0)[1], OdGePoint3d(2, 0, 0));
  EXPECT_OD_ERROR(quads.setQuad(1, a), eInvalidInput);
  quads.setQuadsCount(3);
  EXPECT_EQ(quads.getQuad(2)[3], OdGePoint3d(0, 0, 0));
  quads.clearQuads();
  EXPECT_EQ(quads.getQuadsCount(), 0u);
  // A copy of the record is a quad list again.
  std::unique_ptr<EMeshHeader> copy(quads.clone());
  EXPECT_NE(dynamic_cast<EMeshHeader_QuadList*>(copy.get()), nullptr);
}

TEST(DgMeshRecords, GridsKeepEveryRowAtTheColumnCount)
{
  EMeshHeader_Grid grid(5);
  grid.setGridSize(3, 4);
  EXPECT_EQ(grid.getRowsCount(), 3u);
  EXPECT_EQ(grid.addColumn(), 4u);
  for (const OdDgMeshPointRow& row : grid.rows())
    EXPECT_EQ(row.size(), 5u);
  grid.deleteColumn(4);
  for (const OdDgMeshPointRow& row : grid.rows())
    EXPECT_EQ(row.size(), 4u);
  EXPECT_OD_ERROR(grid.deleteColumn(4), eInvalidInput);
  EXPECT_EQ(grid.getColumnsCount(), 4u);
  grid.setRowsCount(2);
  EXPECT_OD_ERROR(grid.getPoint(2, 0), eInvalidInput);
  EXPECT_OD_ERROR(grid.getPoint(0, 4), eInvalidInput);
  grid.setPoint(1, 3, OdGePoint3d(7, 8, 9));
  EXPECT_EQ(grid.getPoint(1, 3), OdGePoint3d(7, 8, 9));
  grid.clear();
  EXPECT_EQ(grid.getRowsCount(), 0u);
  EXPECT_EQ(grid.getColumnsCount(), 0u);
  EXPECT_EQ(grid.addRow(), 0u);
  EXPECT_TRUE(grid.rows()[0].empty());
}

TEST(DgMeshRecords, FaceLoopPointsKeepTheirParallelTablesOnlyWhileInUse)
{
  EMeshHeader_FaceLoops m;
  m.addPoint(OdGePoint3d(0, 0, 0));
  EXPECT_TRUE(m.normals().empty());
  EXPECT_TRUE(m.parameters().empty());
  m.setUseNormals(true);
  m.addPoint(OdGePoint3d(1, 0, 0));
  ASSERT_EQ(m.normals().size(), 2u);
  EXPECT_EQ(m.normals()[1], OdGeVector3d(0, 0, 1));
  EXPECT_TRUE(m.parameters().empty());

  // Three points, two normals: deleting point 0 takes normal 0 along.
  EMeshHeader_FaceLoops n;
  for (int i = 0; i < 3; ++i)
    n.addPoint(OdGePoint3d(i, 0, 0));
  n.setNormals({OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)});
  n.deletePoint(0);
  EXPECT_EQ(n.getPointsCount(), 2u);
  ASSERT_EQ(n.normals().size(), 1u);
  EXPECT_EQ(n.normals()[0], OdGeVector3d(0, 1, 0));
  EXPECT_OD_ERROR(n.getPoint(2), eInvalidInput);
  EXPECT_OD_ERROR(n.deletePoint(2), eInvalidInput);
}

TEST(DgMeshRecords, LookupsMatchWithinAnAbsoluteTolerance)
{
  EMeshHeader_FaceLoops m;
  m.setDoubleColors({{{0.50000000005, 0.5, 0.5}}});
  EXPECT_EQ(m.findDoubleColor(0.5, 0.5, 0.5), 0u);
  m.setDoubleColors({{{0.5000000002, 0.5, 0.5}}});
  EXPECT_EQ(m.findDoubleColor(0.5, 0.5, 0.5), 0xFFFFFFFFu);
  m.setColorTable({3, 9, 3});
  EXPECT_EQ(m.findColorIndex(3), 0u);
  EXPECT_EQ(m.findColorIndex(4), 0xFFFFFFFFu);
  EXPECT_TRUE(EMeshHeader_FaceLoops::isLoopStartVisible({}));
  EXPECT_FALSE(EMeshHeader_FaceLoops::isLoopStartVisible({-4, 2}));
}

TEST(DgMeshRecords, FacesStoreVisibilityAsTheSignOfTheirPointValues)
{
  EMeshHeader_FaceLoops m;
  for (int i = 0; i < 4; ++i)
    m.addPoint(OdGePoint3d(i, i * i, 0));
  std::vector<OdDgMeshVertexData> f{vertex(0, true), vertex(1, false), vertex(2, true)};
  EXPECT_EQ(m.addFace(f, 7, nullptr), 0u);
  EXPECT_EQ(m.pointLoops()[0], (OdDgMeshLoop{1, -2, 3}));
  std::vector<OdDgMeshVertexData> back;
  m.getFace(0, back);
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j)
  {
    EXPECT_EQ(back[j].pointIndex, f[j].pointIndex);
    EXPECT_EQ(back[j].edgeVisible, f[j].edgeVisible);
  }
  EXPECT_OD_ERROR(m.getFace(1, back), eInvalidInput);
  EXPECT_OD_ERROR(m.setFace(1, f, 7, nullptr), eInvalidInput);
  EXPECT_OD_ERROR(m.deleteFace(1), eInvalidInput);
  // A negative point index has no loop value (it would store the
  // terminator 0): refused, the face unchanged.
  EXPECT_OD_ERROR(m.setFace(0, face({0, -1, 2}), 7, nullptr), eInvalidIndex);
  EXPECT_EQ(m.pointLoops()[0], (OdDgMeshLoop{1, -2, 3}));
  for (int i = 0; i < 4; ++i)
    m.addFace(face({0, 1, 2}), 7, nullptr);
  EXPECT_EQ(m.addFace(face({1, 2, 3}), 7, nullptr), 5u);
}

TEST(DgMeshRecords, ColourFeaturesShareTheirPaletteEntries)
{
  EMeshHeader_FaceLoops m;
  for (int i = 0; i < 3; ++i)
    m.addPoint(OdGePoint3d(i, 1 - i, 0));
  m.addFace(face({0, 1, 2}), 7, nullptr);
  // Switching colour indices on colours every vertex with the element.
  m.setUseColorIndices(true, 7);
  EXPECT_EQ(m.colorTable(), (std::vector<OdInt32>{7}));
  EXPECT_EQ(m.colorLoops()[0], (OdDgMeshLoop{1, 1, 1}));
  std::vector<OdDgMeshVertexData> f = face({0, 1, 2});
  f[0].colorIndex = 12;
  f[1].colorIndex = 12;
  f[2].colorIndex = -1;  // the element's colour, already in the table
  m.setFace(0, f, 7, nullptr);
  EXPECT_EQ(m.colorTable(), (std::vector<OdInt32>{7, 12}));
  EXPECT_EQ(m.colorLoops()[0], (OdDgMeshLoop{2, 2, 1}));
  // An element colour not in the table is appended once.
  m.setFace(0, face({0, 1, 2}), 9, nullptr);
  m.setFace(0, face({0, 1, 2}), 9, nullptr);
  EXPECT_EQ(m.colorTable(), (std::vector<OdInt32>{7, 12, 9}));

  // Double colours: (0.5, 0.5, 0.5 + 1e-11) shares the entry of
  // (0.5, 0.5, 0.5); 1e-9 away is a new one. Without a resolved element
  // colour the "no colour" vertices take entry 1.
  EMeshHeader_FaceLoops d;
  for (int i = 0; i < 3; ++i)
    d.addPoint(OdGePoint3d(i, 1 - i, 0));
  d.addFace(face({0, 1, 2}), 7, nullptr);
  const OdDgMeshRgb grey{{0.5, 0.5, 0.5}};
  d.setUseDoubleColors(true, &grey);
  std::vector<OdDgMeshVertexData> g = face({0, 1, 2});
  g[0].color = {{0.5, 0.5, 0.5 + 1e-11}};
  g[1].color = {{0.5, 0.5, 0.5 + 1e-9}};
  d.setFace(0, g, 7, nullptr);
  EXPECT_EQ(d.doubleColors().size(), 2u);
  EXPECT_EQ(d.doubleColorLoops()[0], (OdDgMeshLoop{1, 2, 1}));
  // With a resolved element colour absent from the palette, each call adds
  // one more "no colour" entry.
  const OdDgMeshRgb red{{1, 0, 0}};
  d.setFace(0, face({0, 1, 2}), 7, &red);
  EXPECT_EQ(d.doubleColors().size(), 3u);
  EXPECT_EQ(d.doubleColors()[2], (OdDgMeshRgb{{-1, -1, -1}}));
  // Without a resolved colour, switching double colours changes nothing.
  EMeshHeader_FaceLoops none;
  none.setUseDoubleColors(true, nullptr);
  EXPECT_FALSE(none.getUseDoubleColors());
  // Colour indices over empty colour loops switch double colours off.
  d.setUseColorIndices(true, 3);
  EXPECT_FALSE(d.getUseDoubleColors());
}

TEST(DgMeshRecords, NormalsAndParametersFollowThePointsOfTheirVertices)
{
  EMeshHeader_FaceLoops m;
  for (int i = 0; i < 4; ++i)
    m.addPoint(OdGePoint3d(i, i % 2, 0));
  m.addFace({vertex(1, false), vertex(2), vertex(3)}, 7, nullptr);
  m.setUseNormals(true);
  ASSERT_EQ(m.normals().size(), 4u);
  EXPECT_EQ(m.normalLoops()[0], (OdDgMeshLoop{2, 3, 4}));
  // A later face sharing point 2 overwrites its normal.
  std::vector<OdDgMeshVertexData> f = face({0, 2, 3});
  f[1].normal = OdGeVector3d(1, 0, 0);
  m.addFace(f, 7, nullptr);
  EXPECT_EQ(m.normals()[2], OdGeVector3d(1, 0, 0));
  // A negative normal index reads the normal reversed.
  m.setLoops(OdDgMeshTable::kNormalIndices, {{2, -3, 4}, {1, 3, 4}});
  std::vector<OdDgMeshVertexData> back;
  m.getFace(0, back);
  EXPECT_EQ(back[1].normal, OdGeVector3d(-1, 0, 0));
  m.setUseNormals(false);
  m.getFace(0, back);
  EXPECT_EQ(back[1].normal, OdGeVector3d(-1, 0, 0));  // left as it was
  std::vector<OdDgMeshVertexData> fresh;
  m.getFace(0, fresh);
  EXPECT_EQ(fresh[1].normal, OdGeVector3d(0, 0, 1));
  // An empty face empties the point, normal and parameter loops only.
  m.setUseColorIndices(true, 5);
  m.setFace(0, {}, 5, nullptr);
  EXPECT_TRUE(m.pointLoops()[0].empty());
  EXPECT_TRUE(m.normalLoops()[0].empty());
  EXPECT_EQ(m.colorLoops()[0].size(), 3u);
  // A stored index outside its table is reported, not read.
  m.setUseNormals(true);
  m.setLoops(OdDgMeshTable::kNormalIndices, {{}, {9, 9, 9}});
  EXPECT_OD_ERROR(m.getFace(1, back), eInvalidIndex);
}

TEST(DgMeshRecords, PalettesCompactToTheEntriesTheLoopsUse)
{
  struct Case
  {
    std::vector<OdInt32> table;
    OdDgMeshLoops loops;
    std::vector<OdInt32> table2;
    OdDgMeshLoops loops2;
  };
  const Case cases[] = {
      {{5, 7, 9}, {{1, 3, 3}}, {5, 9}, {{1, 2, 2}}},
      {{5, 7, 9, 11}, {{4, 4}, {4}}, {11}, {{1, 1}, {1}}},
      {{5, 7}, {}, {}, {}},
  };
  for (const Case& c : cases)
  {
    EMeshHeader_FaceLoops m;
    m.setColorTable(c.table);
    m.setLoops(OdDgMeshTable::kColorIndices, c.loops);
    m.compactColorTable();
    EXPECT_EQ(m.colorTable(), c.table2);
    EXPECT_EQ(m.colorLoops(), c.loops2);
  }
  // A value outside the palette is refused before anything changes.
  EMeshHeader_FaceLoops bad;
  bad.setColorTable({5, 7});
  bad.setLoops(OdDgMeshTable::kColorIndices, {{1, 3}});
  EXPECT_OD_ERROR(bad.compactColorTable(), eInvalidIndex);
  EXPECT_EQ(bad.colorTable(), (std::vector<OdInt32>{5, 7}));
}

namespace
{
// A closed box of 8 points and 6 outward quads.
EMeshHeader_FaceLoops box()
{
  EMeshHeader_FaceLoops m;
  for (int i = 0; i < 8; ++i)
    m.addPoint(OdGePoint3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
  const OdInt32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads)
    m.addFace(face({q[0], q[1], q[2], q[3]}), 7, nullptr);
  return m;
}

std::size_t faceCount(const std::vector<OdInt32>& list)
{
  std::size_t n = 0;
  for (std::size_t i = 0; i < list.size(); i += static_cast<std::size_t>(list[i]) + 1)
    ++n;
  return n;
}
} // namespace

TEST(DgMeshDrawingCache, SharpCornersSplitVerticesAndFlatOnesShareThem)
{
  EMeshHeader_FaceLoops b = box();
  b.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  EXPECT_EQ(b.cachedVertices().size(), 24u);
  EXPECT_EQ(faceCount(b.cachedFaceList()), 6u);
  // Every vertex carries the normal of its own face.
  const std::vector<OdInt32>& list = b.cachedFaceList();
  for (std::size_t i = 0; i < list.size(); i += static_cast<std::size_t>(list[i]) + 1)
  {
    const OdGeVector3d n = b.cachedVertexNormals()[static_cast<std::size_t>(list[i + 1])];
    for (OdInt32 k = 1; k <= list[i]; ++k)
      EXPECT_EQ(b.cachedVertexNormals()[static_cast<std::size_t>(list[i + static_cast<std::size_t>(k)])], n);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
  }

  // A flat 3 x 3 grid of quads: no vertex splits.
  EMeshHeader_FaceLoops flat;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      flat.addPoint(OdGePoint3d(x, y, 0));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      flat.addFace(face({y * 4 + x, y * 4 + x + 1, y * 4 + x + 5, y * 4 + x + 4}), 7, nullptr);
  flat.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  EXPECT_EQ(flat.cachedVertices().size(), 16u);
  // One common normal, square to the plane (its sign is the plane
  // normal's orientation convention).
  const OdGeVector3d common = flat.cachedVertexNormals()[0];
  EXPECT_NEAR(std::fabs(common.z), 1.0, 1e-12);
  for (const OdGeVector3d& n : flat.cachedVertexNormals())
    EXPECT_TRUE(n.isEqualTo(common));
}

TEST(DgMeshDrawingCache, CreaseAngleIsAStrictBoundAndCollinearFacesAreLeftOut)
{
  // Two triangles around the shared edge (0,0,0)-(1,0,0), their planes
  // tilted by exactly the crease angle.
  const double a = EMeshHeader_FaceLoops::kCreaseAngle;
  EMeshHeader_FaceLoops m;
  m.addPoint(OdGePoint3d(0, 0, 0));
  m.addPoint(OdGePoint3d(1, 0, 0));
  m.addPoint(OdGePoint3d(0, 1, 0));
  m.addPoint(OdGePoint3d(0, -std::cos(a), std::sin(a)));
  m.addPoint(OdGePoint3d(2, 0, 0));
  m.addFace(face({0, 1, 2}), 7, nullptr);
  m.addFace(face({1, 0, 3}), 7, nullptr);
  m.addFace(face({0, 1, 4}), 7, nullptr);  // collinear: no plane
  m.buildDrawingCache(a - 1e-9);
  // Points 0 and 1 split (angle not below the crease angle): 5 + 2.
  EXPECT_EQ(m.cachedVertices().size(), 7u);
  EXPECT_EQ(faceCount(m.cachedFaceList()), 2u);
  std::vector<OdUInt8> visibility;
  std::vector<OdCmEntityColor> colors;
  OdGiEdgeData edges;
  OdGiFaceData faces;
  m.getEdgeAndFaceData(edges, faces, visibility, colors, nullptr, nullptr);
  EXPECT_EQ(visibility.size(), 6u);  // the collinear face has none
  EXPECT_EQ(edges.visibility(), visibility.data());
  EXPECT_TRUE(colors.empty());

  // Slightly wider crease angle: the shared points are shared.
  m.invalidateCache();
  m.buildDrawingCache(a + 1e-6);
  EXPECT_EQ(m.cachedVertices().size(), 5u);
}

TEST(DgMeshDrawingCache, NormalsComeFromParametersOrStoredNormalsAsTheFlagsSay)
{
  EMeshHeader_FaceLoops b = box();
  b.setUseParameters(true);
  b.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  EXPECT_EQ(b.cachedVertices().size(), 8u);
  EXPECT_EQ(b.cachedVertexNormals().size(), 8u);

  // Stored normals: the sign of the normal index is not used.
  EMeshHeader_FaceLoops s;
  s.addPoint(OdGePoint3d(0, 0, 0));
  s.addPoint(OdGePoint3d(1, 0, 0));
  s.addPoint(OdGePoint3d(0, 1, 0));
  s.addFace(face({0, 1, 2}), 7, nullptr);
  s.setNormals({OdGeVector3d(0, 1, 0)});
  s.setLoops(OdDgMeshTable::kNormalIndices, {{-1, -1, 1}});
  s.setUseFlags(false, false, true, false);
  s.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  for (const OdGeVector3d& n : s.cachedVertexNormals())
    EXPECT_EQ(n, OdGeVector3d(0, 1, 0));
}

TEST(DgMeshDrawingCache, FaceColoursComeFromTheTablesWhateverTheFlags)
{
  EMeshHeader_FaceLoops m;
  for (int i = 0; i < 3; ++i)
    m.addPoint(OdGePoint3d(i, i * i, 0));
  m.addFace({vertex(0), vertex(1, false), vertex(2)}, 7, nullptr);
  m.addFace(face({2, 1, 0}), 7, nullptr);
  m.setDoubleColors({{{-1, -1, -1}}, {{0.2, 0.4, 1.0}}});
  m.setLoops(OdDgMeshTable::kDoubleColorIndices, {{2, 2, 2}, {9, 1, 1}});
  m.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  std::vector<OdUInt8> visibility;
  std::vector<OdCmEntityColor> colors;
  OdGiEdgeData edges;
  OdGiFaceData faces;
  m.getEdgeAndFaceData(edges, faces, visibility, colors, nullptr, nullptr);
  EXPECT_EQ(visibility, (std::vector<OdUInt8>{1, 0, 1, 1, 1, 1}));
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(faces.trueColors(), colors.data());
  // 0.2 * 255 = 51, 0.4 * 255 = 102; index 9 is past the table: entry 0,
  // whose -255 keeps its low 8 bits, 1.
  EXPECT_EQ(colors[0], OdCmEntityColor(51, 102, 255));
  EXPECT_EQ(colors[1], OdCmEntityColor(1, 1, 1));

  // Colour-table loops need a DGN context to resolve their entries:
  // without one the double colours still colour the faces.
  m.setColorTable({4, 6});
  m.setLoops(OdDgMeshTable::kColorIndices, {{0, 1, 1}, {2, 1, 1}});
  m.getEdgeAndFaceData(edges, faces, visibility, colors, nullptr, nullptr);
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0], OdCmEntityColor(51, 102, 255));
}

TEST(DgMeshDrawingCache, ShellVertexNormalsRefuseFaceListsThatLeaveTheirPoints)
{
  const std::vector<OdGePoint3d> pts{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  const std::vector<OdGeVector3d> n = computeShellVertexNormals(pts, {3, 0, 1, 2});
  for (const OdGeVector3d& v : n)
    EXPECT_TRUE(v.isEqualTo(n[0]) && std::fabs(std::fabs(v.z) - 1.0) < 1e-12);
  // Two faces of opposite turn around one point cancel: (0, 0, 1) then.
  const std::vector<OdGeVector3d> both = computeShellVertexNormals(pts, {3, 0, 1, 2, 3, 0, 2, 1});
  EXPECT_EQ(both[0], OdGeVector3d(0, 0, 1));
  EXPECT_OD_ERROR(computeShellVertexNormals(pts, {3, 0, 1}), eInvalidIndex);
  EXPECT_OD_ERROR(computeShellVertexNormals(pts, {3, 0, 1, 3}), eInvalidIndex);
  EXPECT_OD_ERROR(computeShellVertexNormals(pts, {0x7FFFFFFF, 0}), eInvalidIndex);
  // A point no face uses gets (0, 0, 1).
  EXPECT_EQ(computeShellVertexNormals({pts[0], pts[1], pts[2], OdGePoint3d(5, 5, 5)}, {3, 0, 2, 1})[3],
            OdGeVector3d(0, 0, 1));
  // A face naming a point that was deleted since is reported when drawn.
  EMeshHeader_FaceLoops m = box();
  m.setPointsCount(4);
  EXPECT_OD_ERROR(m.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle), eInvalidIndex);
}

TEST(DgMeshRecords, TheUndoStreamCarriesTheWholeFaceLoopState)
{
  EMeshHeader_FaceLoops m = box();
  m.setUseNormals(true);
  m.setUseParameters(true);
  m.setColorTable({4, 5});
  m.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  m.writeUndoFields(*out);
  const OdUInt64 size = stream->tell();
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(size));
  stream->seek(0, OdDb::kSeekFromStart);
  stream->getBytes(bytes.data(), bytes.size());
  // The flags close the stream: cache-invalid, colour indices, double
  // colours and normals as 8 bits, parameters as 16.
  const std::vector<OdUInt8> tail(bytes.end() - 6, bytes.end());
  EXPECT_EQ(tail, (std::vector<OdUInt8>{0, 0, 0, 1, 1, 0}));

  EMeshHeader_FaceLoops back;
  OdStreamBufPtr in = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  back.readUndoFields(*reader);
  EXPECT_TRUE(back.isModified());
  EXPECT_EQ(back.pointLoops(), m.pointLoops());
  EXPECT_EQ(back.normalLoops(), m.normalLoops());
  EXPECT_EQ(back.colorTable(), m.colorTable());
  EXPECT_EQ(back.getPointsCount(), 8u);
  EXPECT_TRUE(back.getUseNormals() && back.getUseParameters());
  EXPECT_FALSE(back.getUseColorIndices());
  // The cache comes back as it was built, not to be built again.
  EXPECT_FALSE(back.isCacheInvalid());
  EXPECT_EQ(back.cachedVertices(), m.cachedVertices());
  EXPECT_EQ(back.cachedFaceList(), m.cachedFaceList());
  std::vector<OdUInt8> visibility, visibilityBack;
  std::vector<OdCmEntityColor> colors;
  OdGiEdgeData edges;
  OdGiFaceData faces;
  m.getEdgeAndFaceData(edges, faces, visibility, colors, nullptr, nullptr);
  back.getEdgeAndFaceData(edges, faces, visibilityBack, colors, nullptr, nullptr);
  EXPECT_EQ(visibilityBack.size(), 24u);
  EXPECT_EQ(visibilityBack, visibility);

  // Faces from their planes leave a collinear face out: read back, the
  // cached faces still stand for the faces they were built from.
  EMeshHeader_FaceLoops planes;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 1, 0)})
    planes.addPoint(p);
  planes.addFace(face({0, 1, 2}), 7, nullptr);  // collinear
  planes.addFace({vertex(0), vertex(1, false), vertex(3)}, 7, nullptr);
  planes.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
  OdMemoryStreamPtr planeStream = OdMemoryStream::create();
  planes.writeUndoFields(*OdDgFileFiler::createObject(planeStream.get(), nullptr));
  std::vector<OdUInt8> planeBytes(static_cast<std::size_t>(planeStream->tell()));
  planeStream->seek(0, OdDb::kSeekFromStart);
  planeStream->getBytes(planeBytes.data(), planeBytes.size());
  EMeshHeader_FaceLoops planesBack;
  OdStreamBufPtr planeIn = OdFlatMemStream::create(planeBytes.data(), planeBytes.size());
  planesBack.readUndoFields(*OdDgFileFiler::createObject(planeIn.get(), nullptr));
  EXPECT_FALSE(planesBack.isCacheInvalid());
  planesBack.getEdgeAndFaceData(edges, faces, visibilityBack, colors, nullptr, nullptr);
  EXPECT_EQ(visibilityBack, (std::vector<OdUInt8>{1, 0, 1}));

  // Cut short, or a count beyond the bytes: refused, nothing changed.
  for (std::size_t cut : {bytes.size() - 1, std::size_t(40), std::size_t(3)})
  {
    EMeshHeader_FaceLoops target;
    target.addPoint(OdGePoint3d(7, 7, 7));
    OdStreamBufPtr part = OdFlatMemStream::create(bytes.data(), cut);
    OdDgFileFilerPtr r = OdDgFileFiler::createObject(part.get(), nullptr);
    EXPECT_THROW(target.readUndoFields(*r), OdError);
    EXPECT_EQ(target.getPointsCount(), 1u);
  }
  std::vector<OdUInt8> huge = bytes;
  huge[4] = 0xFF;
  huge[5] = 0xFF;
  huge[6] = 0xFF;
  huge[7] = 0x7F;
  OdStreamBufPtr bad = OdFlatMemStream::create(huge.data(), huge.size());
  OdDgFileFilerPtr r = OdDgFileFiler::createObject(bad.get(), nullptr);
  EMeshHeader_FaceLoops target;
  EXPECT_OD_ERROR(target.readUndoFields(*r), eEndOfFile);
}
