// A terrain control element read from its stored X-attributes: vertices,
// string, transformation, info values, the boundary chain, features
// chained from their segment records, triangles found in the half-edge
// rings and hidden by holes, voids and islands, and stored data that is
// damaged or hostile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <unistd.h>

#include "TerrainControlFixture.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "extensions/DgExtensionClasses.h"
#include "OdError.h"

using namespace terraintest;

namespace
{
// The tests share one pattern: a StoredTerrain describes the stored parts, load() or loadParts()
// puts them on a new control element of the model, and the getters are then compared with values
// worked out by hand. The static helpers turn the element's triangles into plain index lists, so
// that whole meshes can be compared at once.
class TerrainLoading : public dgntest::DefaultModelFixture
{
protected:
  TerrainLoading() : DefaultModelFixture("vt_dgn_terrainloading") {}

  void SetUp() override
  {
    DefaultModelFixture::SetUp();
    model->setOpenMode(kDgForWrite);
    // Several tests compare an exact number of warnings, so whatever was reported during set-up is
    // dropped before the test body runs.
    services->clearWarnings();
  }
  // A control element of the model carrying the stored terrain.
  OdDgTerrainControlElementPtr load(const StoredTerrain& t)
  {
    OdDgTerrainControlElementPtr c = newControl();
    model->addElement(c.get());
    t.storeOn(*c);
    return c;
  }
  // Takes the parts as raw bytes, so a test can pick their order, damage their contents or pass
  // none, which load() does not allow because it stores through the StoredTerrain itself.
  OdDgTerrainControlElementPtr loadParts(const std::vector<StoredTerrain::Part>& parts)
  {
    OdDgTerrainControlElementPtr c = newControl();
    model->addElement(c.get());
    for (const StoredTerrain::Part& p : parts)
      c->addXAttribute(p.handler, p.partIndex, OdDgByteArray(p.data.begin(), p.data.end()));
    return c;
  }
  std::size_t warnings() const { return services->warnings().size(); }

  // Keeps the order of the triangles and of their corners but drops the visible flag; hidden()
  // covers that separately.
  static std::vector<std::vector<OdUInt32>> triangles(const OdDgTerrainControlElement& c)
  {
    std::vector<std::vector<OdUInt32>> all;
    for (OdUInt32 i = 0; i < c.getTriangleCount(); ++i)
    {
      const OdDgTerrainTriangle t = c.getTriangle(i);
      all.push_back({t.vertex0, t.vertex1, t.vertex2});
    }
    return all;
  }
  // Collects the triangles in a set after turnedCorners, so two meshes compare equal whatever
  // order their triangles come in. A repeated triangle counts once here.
  static std::set<std::vector<OdUInt32>> turned(const std::vector<std::vector<OdUInt32>>& tris)
  {
    std::set<std::vector<OdUInt32>> s;
    for (const std::vector<OdUInt32>& t : tris)
      s.insert(turnedCorners(t));
    return s;
  }
  static std::size_t hidden(const OdDgTerrainControlElement& c)
  {
    std::size_t n = 0;
    for (OdUInt32 i = 0; i < c.getTriangleCount(); ++i)
      n += c.getTriangle(i).visible ? 0 : 1;
    return n;
  }
  // Builds a flat terrain straight from neighbour lists: entry i of rings holds the neighbours of
  // vertex i. The vertices lie three to a row, so vertex 5 is at (5 % 3, 5 / 3) = (2, 1). The
  // number of rings need not match the vertex count, and passing none gives a terrain without
  // triangles for tests that look at features alone.
  static StoredTerrain fromRings(std::size_t vertexCount, const std::vector<std::vector<OdInt32>>& rings)
  {
    StoredTerrain t;
    for (std::size_t i = 0; i < vertexCount; ++i)
      t.vertices.emplace_back(static_cast<double>(i % 3), static_cast<double>(i / 3), 0.0);
    t.rings = rings;
    return t;
  }
};
} // namespace

TEST_F(TerrainLoading, AControlElementWithoutXAttributesIsAnEmptyTerrain)
{
  OdDgTerrainControlElementPtr c = loadParts({});
  EXPECT_EQ(0u, c->vertices().size());
  EXPECT_EQ(0u, c->getTriangleCount());
  EXPECT_EQ(0u, c->getFeatureCount());
  // Without a stored info part the two values are 1 and 100, not zero.
  EXPECT_EQ(1, c->getInfoInteger());
  EXPECT_EQ(100.0, c->getInfoReal());
  EXPECT_TRUE(c->getBoundary().isEmpty());
}

TEST_F(TerrainLoading, AGridComesBackWithItsTrianglesBoundaryAndValues)
{
  StoredTerrain g = grid(3, [](int x, int y) { return 0.5 * x + 0.25 * y; });
  g.infoInteger = 7;
  g.infoReal = 12.5;
  OdDgTerrainControlElementPtr c = load(g);
  ASSERT_EQ(9u, c->vertices().size());
  // Grid vertices are numbered row by row, so index 5 is x = 2, y = 1 and its height is 0.5 * 2 +
  // 0.25 * 1 = 1.25.
  EXPECT_EQ(OdGePoint3d(2, 1, 1.25), c->vertices()[5]);
  std::vector<std::vector<OdUInt32>> expected;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
    {
      // The lower left corner of a cell. The cell is split along the diagonal from a to a + 4: for
      // a = 0 the halves are 0, 1, 4 and 0, 4, 3.
      const OdUInt32 a = y * 3 + x;
      expected.push_back({a, a + 1, a + 4});
      expected.push_back({a, a + 4, a + 3});
    }
  EXPECT_EQ(turned(expected), turned(triangles(*c)));
  EXPECT_EQ(0u, hidden(*c));
  // The ring is closed by repeating its first vertex, so eight outer vertices give nine entries.
  // Vertex 4 is the inner one and does not appear.
  EXPECT_EQ((std::vector<OdUInt32>{0, 1, 2, 5, 8, 7, 6, 3, 0}), list(c->getBoundary()));
  EXPECT_EQ(7, c->getInfoInteger());
  EXPECT_EQ(12.5, c->getInfoReal());
  // A sloped plane: one normal everywhere.
  OdGeVector3dArray normals;
  c->getVertexNormals(normals);
  ASSERT_EQ(9u, normals.size());
  // The plane z = 0.5x + 0.25y has the normal (-0.5, -0.25, 1) before scaling: the two slopes
  // negated, with 1 upwards.
  const OdGeVector3d up = OdGeVector3d(-0.5, -0.25, 1).normalize();
  for (const OdGeVector3d& n : normals)
    EXPECT_TRUE(n.isEqualTo(up, OdGeTol(1e-9)));
  // Nothing read is marked for saving.
  const OdDgTerrainControlElementImpl& m = c->terrainModel();
  // The boundary and the normals have been asked for by now, so this also shows that answering
  // those calls sets none of the flags.
  EXPECT_FALSE(m.m_verticesModified || m.m_trianglesModified || m.m_featuresModified || m.m_infoModified ||
               m.m_boundaryDirty || m.m_transformationModified || m.m_terrainStringModified);
  EXPECT_EQ(0u, warnings());
}

// A triangle needs two neighbours that follow each other in a ring and are joined themselves. In
// the first case vertex 0 lists 1, 2, 3: the pair 1, 2 gives 0, 2, 1 and the pair 2, 3 gives 0, 3,
// 2, while 3 back to 1 gives nothing because the ring of 3 does not hold 1.
TEST_F(TerrainLoading, RingsGiveTheirTrianglesInRingOrder)
{
  const struct
  {
    const char* what;
    std::size_t vertices;
    std::vector<std::vector<OdInt32>> rings;
    std::vector<std::vector<OdUInt32>> triangles;
    // For each vertex, the indices of the triangles that touch it. A vertex without triangles
    // keeps an empty list, as vertex 3 does in the last case, so the outer index remains the
    // vertex index.
    std::vector<std::vector<OdUInt32>> lists;
  } cases[] = {
      {"four vertices", 4, {{1, 2, 3}, {2, 0}, {3, 0, 1}, {0, 2}}, {{0, 2, 1}, {0, 3, 2}}, {{0, 1}, {0}, {0, 1}, {1}}},
      {"three vertices keep the first turn", 3, {{1, 2}, {2, 0}, {0, 1}}, {{0, 1, 2}}, {{0}, {0}, {0}}},
      {"a vertex without half-edges", 4, {{1, 2, 3}, {2, 0}, {3, 0, 1}, {}}, {{0, 2, 1}}, {{0}, {0}, {0}, {}}},
  };
  for (const auto& k : cases)
  {
    OdDgTerrainControlElementPtr c = load(fromRings(k.vertices, k.rings));
    // Compared without turned(), because the order of the triangles and their first corner are
    // part of what is expected; the lists in the next check refer to triangles by that order.
    EXPECT_EQ(k.triangles, triangles(*c)) << k.what;
    EXPECT_EQ(k.lists, c->terrainModel().vertexTriangles()) << k.what;
  }
}

// The parts are handed over out of order and with odd contents. Vertices must follow the part
// index rather than the order of arrival, and the text must come from string part 0 alone, since
// the 'z' of part 1 is absent from the expected "ab".
TEST_F(TerrainLoading, VerticesStringAndTransformationComeFromTheirParts)
{
  StoredTerrain t;
  t.vertices = {{1, 2, 3}, {4, 5, 6}};
  Bytes utf16 = {'a', 0, 'b', 0, 'c'};  // a stray byte is not a unit
  Bytes other = {'z', 0};
  Bytes matrix = {1, 0};
  // Three rows of four, written after the two leading bytes, with the translation 10, 20, 30 in
  // the last column. The entry that is not a number sits at row 1, column 1 and must be read as 0.
  // The fourth row is not stored and comes back as 0, 0, 0, 1.
  const double rows[12] = {2, 0, 0, 10, 0, std::numeric_limits<double>::quiet_NaN(), 0, 20, 0, 0, 1, 30};
  for (double d : rows)
    putDouble(matrix, d);
  OdDgTerrainControlElementPtr c = loadParts({{kCoordinates, 2, t.coordinates(1, 2)},
                                              {kCoordinates, 1, t.coordinates(0, 1)},
                                              {kString, 0, utf16},
                                              {kString, 1, other},
                                              {kTransformation, 1, matrix}});
  ASSERT_EQ(2u, c->vertices().size());
  EXPECT_EQ(OdGePoint3d(1, 2, 3), c->vertices()[0]);
  EXPECT_EQ(OdGePoint3d(4, 5, 6), c->vertices()[1]);
  EXPECT_EQ(OdString(L"ab"), c->getTerrainString());
  const OdGeMatrix3d m = c->getTransformation();
  EXPECT_EQ(2.0, m(0, 0));
  EXPECT_EQ(10.0, m(0, 3));
  EXPECT_EQ(0.0, m(1, 1));
  EXPECT_EQ(30.0, m(2, 3));
  EXPECT_EQ(0.0, m(3, 0));
  EXPECT_EQ(1.0, m(3, 3));
}

// The stored chain is 2, 3, 4 and back to 2. A start on the chain is used as it stands, so 3 gives
// 3, 4, 2, 3. A start of -1, one that has no successor (0) and one past the vertices (99) all fall
// back to 2, the first vertex that has a successor.
TEST_F(TerrainLoading, TheBoundaryChainStartsWhereTheInfoSays)
{
  const struct
  {
    OdInt32 start;
    std::vector<OdUInt32> ring;
  } cases[] = {{-1, {2, 3, 4, 2}}, {3, {3, 4, 2, 3}}, {0, {2, 3, 4, 2}}, {99, {2, 3, 4, 2}}};
  for (const auto& k : cases)
  {
    // Six empty rings mean there are no triangles, so the boundary can come from the stored chain
    // alone.
    StoredTerrain t = fromRings(6, std::vector<std::vector<OdInt32>>(6));
    t.hullNext = {-1, -1, 3, 4, 2, -1};
    t.hullStart = k.start;
    EXPECT_EQ(k.ring, list(load(t)->getBoundary())) << k.start;
  }
  // A start that cannot be used is replaced quietly; it does not count as damage.
  EXPECT_EQ(0u, warnings());
}

TEST_F(TerrainLoading, ABrokenBoundaryChainKeepsTheElementAndIsComputedAgain)
{
  StoredTerrain g = grid(3, flat);
  // The chain runs 0, 1, 2 and stops there without returning to its start, so it is no closed
  // ring. It is reported once and the boundary is worked out from the triangles instead.
  g.hullNext = {1, 2, -1, -1, -1, -1, -1, -1, -1};
  OdDgTerrainControlElementPtr c = load(g);
  EXPECT_EQ(8u, c->getTriangleCount());
  const std::vector<OdUInt32> ring = list(c->getBoundary());
  ASSERT_EQ(9u, ring.size());
  EXPECT_EQ(ring.front(), ring.back());
  // Compared as a set, so neither the starting vertex nor the direction of the computed ring is
  // fixed by this test.
  EXPECT_EQ((std::set<OdUInt32>{0, 1, 2, 3, 5, 6, 7, 8}), std::set<OdUInt32>(ring.begin(), ring.end()));
  EXPECT_EQ(1u, warnings());
}

TEST_F(TerrainLoading, StoredKindCodesBecomeFeatureKinds)
{
  StoredTerrain t = fromRings(3, {});
  const OdInt32 codes[] = {21, 2, 20, 10, 14, 1, 23, 7};
  for (OdInt32 code : codes)
  {
    StoredFeature f;
    f.code = code;
    f.first = 0;
    f.next = {1};
    t.features.push_back(f);
  }
  OdDgTerrainControlElementPtr c = load(t);
  // Entry i belongs to codes[i]. Stored codes and kinds overlap without agreeing: code 21 becomes
  // kind 2 while code 2 becomes kind 3. Code 7 becomes kind 0 and its feature is still counted.
  const OdInt32 kinds[] = {2, 3, 4, 6, 5, 1, 7, 0};
  ASSERT_EQ(8u, c->getFeatureCount());
  for (OdUInt32 i = 0; i < 8; ++i)
    EXPECT_EQ(kinds[i], c->getFeature(i).getType()) << codes[i];
}

// The vertex list is the first vertex followed by the end of each segment record. A -1 ends the
// list and is not part of it, 0 is an ordinary vertex, and a chain that returns to its start keeps
// the repeated vertex. A feature without segments has no vertices at all, even though its first
// vertex is set, but it still counts as a feature.
TEST_F(TerrainLoading, FeaturesChainTheirSegmentRecords)
{
  const struct
  {
    OdInt32 first;
    std::vector<OdInt32> next;
    std::vector<OdUInt32> vertices;
  } cases[] = {{5, {6, 7, 5}, {5, 6, 7, 5}}, {5, {6, -1}, {5, 6}}, {3, {0, 4}, {3, 0, 4}}, {3, {4, 0, 5}, {3, 4, 0, 5}},
               {2, {}, {}}};
  StoredTerrain t = fromRings(9, {});
  for (const auto& k : cases)
  {
    StoredFeature f;
    f.first = k.first;
    f.next = k.next;
    // Ids run from 100 to 104, apart from the feature indices 0 to 4, so mixing the two up would
    // show.
    f.id = static_cast<OdInt32>(t.features.size()) + 100;
    t.features.push_back(f);
  }
  OdDgTerrainControlElementPtr c = load(t);
  ASSERT_EQ(5u, c->getFeatureCount());
  for (OdUInt32 i = 0; i < 5; ++i)
  {
    EXPECT_EQ(cases[i].vertices, list(c->getFeature(i).getVertexIndices())) << i;
    EXPECT_EQ(static_cast<OdInt32>(100 + i), c->getFeature(i).getId());
    EXPECT_EQ(OdDgTerrainFeatureType::kBreakLine, c->getFeature(i).getType());
  }
}

// The segment records of skipped features must still be stepped over. If the record of the first
// feature were left in place, the second would take over its 1 instead of starting with its own 2.
TEST_F(TerrainLoading, AFeaturePastTheVerticesIsSkippedAndTheNextKeepsItsSegments)
{
  StoredTerrain t = fromRings(4, {});
  StoredFeature far, near;
  far.first = 5;  // more than the 4 vertices
  far.next = {1};
  near.first = 4;  // equal to the count passes
  near.next = {2, 3};
  t.features = {far, near};
  OdDgTerrainControlElementPtr c = load(t);
  ASSERT_EQ(1u, c->getFeatureCount());
  EXPECT_EQ((std::vector<OdUInt32>{4, 2, 3}), list(c->getFeature(0).getVertexIndices()));
}

TEST_F(TerrainLoading, ACorruptedFeatureTakesThePointsOfItsOwnPart)
{
  StoredTerrain t = fromRings(3, {});
  StoredFeature f;
  f.corrupted = true;
  // For a corrupted feature this number selects the part with its points instead of naming a
  // vertex. The two points of part 2 are expected, not the single point of part 1, and the vertex
  // list stays empty.
  f.first = 2;
  t.features = {f};
  t.corruptedPoints[1] = {{9, 9, 9}};
  t.corruptedPoints[2] = {{1, 1, 1}, {2, 2, 2}};
  OdDgTerrainControlElementPtr c = load(t);
  ASSERT_EQ(1u, c->getFeatureCount());
  const OdDgTerrainFeature got = c->getFeature(0);
  EXPECT_TRUE(got.isCorrupted());
  const OdGePoint3dArray& points = got.getPoints();
  ASSERT_EQ(2u, points.size());
  EXPECT_EQ(OdGePoint3d(2, 2, 2), points[1]);
  EXPECT_TRUE(got.getVertexIndices().isEmpty());
}

// Of the three codes, 20 has its features built by the time loading is done, while 10 and 14 wait
// until somebody asks for them.
TEST_F(TerrainLoading, OnlyRegionFeaturesAreBuiltWhileLoading)
{
  for (OdInt32 code : {10, 14, 20})
  {
    StoredTerrain t = fromRings(4, {});
    StoredFeature f;
    f.code = code;
    f.next = {1, 2};
    t.features = {f};
    OdDgTerrainControlElementPtr c = load(t);
    // This has to be looked at before getFeatureCount(), because that call builds the waiting
    // features and would make the answer true for all three codes.
    EXPECT_EQ(code == 20, c->terrainModel().featuresLoaded()) << code;
    EXPECT_EQ(1u, c->getFeatureCount());
    EXPECT_TRUE(c->terrainModel().featuresLoaded());
  }
}

// In the 4 by 4 grid a vertex has the index y * 4 + x, so the middle cell has the corners 5, 6, 9
// and 10. Its two triangles are the ones to hide out of 2 * 3 * 3 = 18.
TEST_F(TerrainLoading, AHoleHidesTheTrianglesInsideItsOutline)
{
  StoredTerrain g = grid(4, flat);
  StoredFeature hole;
  hole.code = 2;
  hole.first = 5;
  hole.next = {9, 10, 6, 5};  // round the middle cell, the other way round
  g.features = {hole};
  OdDgTerrainControlElementPtr c = load(g);
  EXPECT_EQ(18u, c->getTriangleCount());
  ASSERT_EQ(2u, hidden(*c));
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
  {
    const OdDgTerrainTriangle t = c->getTriangle(i);
    const std::set<OdUInt32> corners = {t.vertex0, t.vertex1, t.vertex2};
    const std::set<OdUInt32> middle = {5, 6, 9, 10};
    // True when all three corners belong to the middle cell, which holds for its two halves alone.
    // A neighbouring triangle shares at most two of these corners and must stay visible.
    const bool inMiddle = std::includes(middle.begin(), middle.end(), corners.begin(), corners.end());
    EXPECT_EQ(!inMiddle, t.visible) << t.vertex0 << " " << t.vertex1 << " " << t.vertex2;
  }
  // The outline is made again from the hidden triangles, from the first
  // vertex towards the second.
  EXPECT_EQ((std::vector<OdUInt32>{5, 9, 10, 6, 5}), list(c->getFeature(0).getVertexIndices()));
  // The boundary runs round the outside only.
  EXPECT_EQ(13u, c->getBoundary().size());
}

// The void's outline follows the whole outer edge and the island is the middle cell. Of the 18
// triangles the island's two stay visible and the other 16 are hidden.
TEST_F(TerrainLoading, AnIslandKeepsItsInsideAndHidesWhatTouchesItFromOutside)
{
  StoredTerrain g = grid(4, flat);
  StoredFeature island, voidAround;
  island.code = 21;
  island.first = 5;
  island.next = {6, 10, 9, 5};
  voidAround.code = 20;
  voidAround.first = 0;
  voidAround.next = {1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0};
  g.features = {voidAround, island};
  OdDgTerrainControlElementPtr c = load(g);
  ASSERT_EQ(18u, c->getTriangleCount());
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
  {
    const OdDgTerrainTriangle t = c->getTriangle(i);
    const std::set<OdUInt32> corners = {t.vertex0, t.vertex1, t.vertex2};
    // Counts the corners on the island. The triangles 2, 3, 7 and 8, 13, 12 score 0, those around
    // the island 1 or 2, and its own two triangles 3.
    std::size_t onIsland = 0;
    for (OdUInt32 v : corners)
      onIsland += (v == 5 || v == 6 || v == 9 || v == 10) ? 1 : 0;
    // Inside the island: visible; touching it from outside: hidden by
    // the island; the two corner triangles away from it lie wholly on the
    // void's outline and are hidden by the void.
    EXPECT_EQ(onIsland == 3, t.visible) << t.vertex0 << " " << t.vertex1 << " " << t.vertex2;
  }
  EXPECT_EQ(16u, hidden(*c));
}

TEST_F(TerrainLoading, ATriangularBoundaryRingHidesItsTriangle)
{
  // Four vertices: an outer triangle 0, 1, 2 split round vertex 3.
  StoredTerrain t;
  t.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}};
  // The fourth entry is the outer triangle seen from the other side. It spans the same ground as
  // the three inner ones, which is why it has to be hidden for the surface to be covered once.
  const std::vector<OdDgTerrainTriangle> tris = {{0, 1, 3, true}, {1, 2, 3, true}, {2, 0, 3, true}, {0, 2, 1, true}};
  t.rings = StoredTerrain::ringsOf(4, tris);
  t.hullNext = {1, 2, 0, -1};
  t.hullStart = 0;
  OdDgTerrainControlElementPtr c = load(t);
  // There is no feature here, so what hides the triangle is the boundary ring 0, 1, 2 itself.
  EXPECT_EQ(0u, c->getFeatureCount());
  std::size_t hiddenOuter = 0;
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
  {
    const OdDgTerrainTriangle tr = c->getTriangle(i);
    // The three inner triangles all touch vertex 3, so a highest corner of 2 singles out the outer
    // one.
    if (!tr.visible)
      hiddenOuter += std::max({tr.vertex0, tr.vertex1, tr.vertex2}) == 2 ? 1 : 0;
  }
  EXPECT_EQ(1u, hidden(*c));
  EXPECT_EQ(1u, hiddenOuter);
}

TEST_F(TerrainLoading, HostileTopologyEndsAndIsReportedOncePerKind)
{
  StoredTerrain g = grid(3, flat);
  std::vector<OdInt32> ends, links, firsts;
  // After this call firsts[v] is the index of the first half-edge of vertex v, which the offsets
  // below are built on.
  g.halfEdges(ends, links, firsts);
  // A ring that comes back on itself, and a half-edge ending far away.
  Bytes edges = g.edges();
  const std::size_t last = firsts[4] + g.rings[4].size() - 1;
  // Writes a 32-bit value with its low byte first. A half-edge takes eight bytes, the vertex it
  // ends at in the first four and the index of the next half-edge in the last four, hence the
  // offsets 8 * i and 8 * i + 4.
  auto put = [&edges](std::size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      edges[at + i] = static_cast<OdUInt8>(v >> (8 * i));
  };
  put(8 * last + 4, static_cast<OdUInt32>(firsts[4]));  // next of the last half-edge of vertex 4: its first
  put(8 * firsts[0], 1000u);                             // vertex 0's first neighbour: past the topology
  // Read as a signed 32-bit number this is -16, so both ends of the valid range are tried.
  put(8 * (firsts[0] + 1), 0xFFFFFFF0u);                 // and one at a negative vertex
  std::vector<StoredTerrain::Part> parts = g.parts();
  for (StoredTerrain::Part& p : parts)
    if (p.handler == kEdges)
      p.data = edges;
  // A hole naming a vertex past the vertices, and one with one vertex.
  StoredTerrain f = g;
  StoredFeature island;
  island.code = 21;
  island.first = 4;
  island.next = {500, 4};
  f.features = {island};
  parts.push_back({kDescription, 0, f.descriptions()});
  parts.push_back({kFeatureTopology, 0, f.featureTopology()});
  OdDgTerrainControlElementPtr c = loadParts(parts);
  EXPECT_EQ(9u, c->vertices().size());
  // Damaged rings may lose triangles but must not add any to the eight of the whole grid, so the
  // exact number is left open.
  EXPECT_LE(c->getTriangleCount(), 8u);
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
  {
    const OdDgTerrainTriangle t = c->getTriangle(i);
    EXPECT_LT(std::max({t.vertex0, t.vertex1, t.vertex2}), 9u);
  }
  // Both bad neighbours, 1000 and -16, fall under one message, so the count follows the kinds of
  // damage and not the number of damaged entries.
  const std::vector<OdString> w = services->warnings();
  // The cycle, the far ends, the island's bad index: one message each.
  EXPECT_EQ(3u, w.size());
  for (const OdString& s : w)
    EXPECT_NE(-1, s.find(L"Terrain control element"));
  // Asking again reads nothing again.
  c->getBoundary();
  c->getSourceVertices();
  EXPECT_EQ(3u, services->warnings().size());
}

// The link is stored on the terrain's side: its X-attribute holds the handle of the control
// element. The control element therefore has to search for the terrain, and an earlier search that
// found nothing must not stop a later one.
TEST_F(TerrainLoading, TheControlElementFindsTheTerrainThatNamesItAndSharesItsTransformation)
{
  OdDgTerrainControlElementPtr c = loadParts({});
  OdDgTerrainControlElementPtr other = loadParts({});
  // Nobody names it yet: null, and the next call searches again.
  EXPECT_TRUE(c->getTerrainId().isNull());
  OdDgTerrainPtr terrain = OdDgTerrain::createObject();
  terrain->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgTerrainControlReferenceXAttribute> ref = OdDgTerrainControlReferenceXAttribute::createObject();
  ref->setControlElementHandle(static_cast<OdUInt32>(c->elementId().getHandle()));
  terrain->addXAttribute(*ref);
  const OdDgElementId terrainId = model->addElement(terrain.get());
  EXPECT_EQ(terrainId, c->getTerrainId());
  EXPECT_TRUE(other->getTerrainId().isNull());

  OdGeMatrix3d m;
  m.setTranslation(OdGeVector3d(5, 6, 7));
  c->setTransformation(m);
  EXPECT_TRUE(c->getTransformation().isEqualTo(m));
  // The terrain takes it as its own value, into its X-attributes when its
  // record is written.
  EXPECT_TRUE(terrain->getTransformation().isEqualTo(m));
  OdDgByteArray terrainRecord;
  // Called for its effect on the X-attributes; the record bytes are not looked at. Exactly one
  // transformation attribute must be there afterwards.
  terrain->writeRecord(terrainRecord);
  std::vector<OdDgXAttributePtr> kept = terrain->getXAttributeObjects(kTransformation);
  ASSERT_EQ(1u, kept.size());
  const OdDgTerrainTransformationXAttribute* x = dynamic_cast<const OdDgTerrainTransformationXAttribute*>(kept[0].get());
  ASSERT_NE(nullptr, x);
  EXPECT_TRUE(x->getTransformation().isEqualTo(m));
  // A control element no terrain names keeps its matrix to itself.
  other->setTransformation(m);
  EXPECT_TRUE(other->getTransformation().isEqualTo(m));
}

TEST_F(TerrainLoading, ATopologyLongerThanTheVerticesLeavesOutTrianglesPastThem)
{
  // Four rings, three vertices: the triangle through vertex 3 is left out.
  StoredTerrain t = fromRings(4, {{1, 2, 3}, {2, 0}, {3, 0, 1}, {0, 2}});
  // The rings were made for four vertices and stay as they are; dropping the last vertex leaves
  // them naming index 3, which no longer exists. Triangle 0, 2, 1 remains, and the per-vertex
  // lists shrink to three.
  t.vertices.pop_back();
  OdDgTerrainControlElementPtr c = load(t);
  EXPECT_EQ((std::vector<std::vector<OdUInt32>>{{0, 2, 1}}), triangles(*c));
  EXPECT_EQ(3u, c->terrainModel().vertexTriangles().size());
  EXPECT_EQ(1u, warnings());
}

TEST_F(TerrainLoading, FeaturesBuiltOnFirstUseDecideTheTrianglesAgain)
{
  // Only a break line is stored, so the features wait; building them
  // later hides the triangle of the triangular boundary ring again and
  // leaves the rest visible.
  StoredTerrain t;
  t.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}};
  t.rings = StoredTerrain::ringsOf(4, {{0, 1, 3, true}, {1, 2, 3, true}, {2, 0, 3, true}, {0, 2, 1, true}});
  t.hullNext = {1, 2, 0, -1};
  t.hullStart = 0;
  StoredFeature line;
  line.first = 0;
  line.next = {3};
  t.features = {line};
  OdDgTerrainControlElementPtr c = load(t);
  EXPECT_FALSE(c->terrainModel().featuresLoaded());
  // Makes all triangles visible again, undoing what loading had hidden. If the feature build below
  // did not decide visibility anew, the outer triangle would stay visible and the hidden count
  // would be 0 instead of 1.
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
    c->terrainModel().setTriangle(i, OdDgTerrainTriangle{c->getTriangle(i).vertex0, c->getTriangle(i).vertex1,
                                                         c->getTriangle(i).vertex2, true});
  EXPECT_EQ(1u, c->getFeatureCount());
  EXPECT_EQ(1u, hidden(*c));
  EXPECT_EQ((std::vector<OdUInt32>{0, 3}), list(c->getFeature(0).getVertexIndices()));
  // A second build changes nothing.
  c->terrainModel().buildFeatures(*c, true);
  EXPECT_EQ(1u, c->getFeatureCount());
}

TEST_F(TerrainLoading, ThreadsAskingAtOnceBuildTheFeaturesOnce)
{
  StoredTerrain g = grid(6, [](int x, int y) { return static_cast<double>((x * 7 + y * 3) % 5); });
  StoredFeature spots;
  spots.code = 1;
  spots.first = 0;
  spots.next = {1, 2};
  StoredFeature line;
  line.first = 6;
  line.next = {7, 8, 9};
  g.features = {spots, line};
  OdDgTerrainControlElementPtr c = load(g);
  // The threads go through a pointer to const, so these are plain read calls, yet the first of
  // them has to build the features. Nothing is asked beforehand, so that the build happens while
  // the threads compete.
  const OdDgTerrainControlElement* shared = c.get();
  std::vector<std::thread> threads;
  // Sized before the threads start, and thread i writes to slot i alone, so the results need no
  // lock. They are read after all threads have been joined.
  std::vector<std::size_t> counts(4), sources(4), highs(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      counts[i] = shared->getFeatureCount();
      sources[i] = shared->getSourceVertices().size();
      highs[i] = shared->getHighPoints().size();
    });
  for (std::thread& t : threads)
    t.join();
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(2u, counts[i]);
    // The vertices 0, 1 and 2 of the other feature still count as source vertices; the break
    // line's four do not.
    EXPECT_EQ(32u, sources[i]);  // 36 less the break line's 6, 7, 8, 9
    EXPECT_EQ(highs[0], highs[i]);
  }
}

TEST_F(TerrainLoading, AControlElementSurvivesAFileAndIsReadAsOne)
{
  StoredTerrain g = grid(4, [](int x, int y) { return 1.0 * x * y; });
  StoredFeature hole;
  hole.code = 2;
  hole.first = 5;
  hole.next = {6, 10, 9, 5};
  g.features = {hole};
  OdDgTerrainControlElementPtr c = load(g);
  // The extended type that tells a terrain control element apart.
  c->addXAttribute(0x56EC0000, 1, OdDgByteArray{0x15, 0x00, 0xEC, 0x58});
  // A terrain element names it.
  OdDgTerrainPtr terrain = OdDgTerrain::createObject();
  terrain->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgTerrainControlReferenceXAttribute> ref = OdDgTerrainControlReferenceXAttribute::createObject();
  ref->setControlElementHandle(static_cast<OdUInt32>(c->elementId().getHandle()));
  terrain->addXAttribute(*ref);
  terrain->addXAttribute(0x56EC0000, 1, OdDgByteArray{0x0B, 0x00, 0xEC, 0x58});
  model->addElement(terrain.get());
  // The record body: one 64-bit word, 0.
  OdDgByteArray record;
  c->writeRecord(record);
  ASSERT_EQ(44u, record.size());
  // The body begins at byte 36 and fills the remaining 8 of the 44 bytes.
  EXPECT_EQ(OdDgByteArray(8, 0), OdDgByteArray(record.begin() + 36, record.end()));

  // The process id keeps test runs that happen at the same time from using the same file.
  const std::string path = "/tmp/vt_dgn_terraincontrol_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // Removed before the first ASSERT after it, since a failing ASSERT leaves the test at once and
  // the file would stay behind.
  std::remove(path.c_str());
  OdDgTerrainControlElementPtr read;
  for (const OdDgModelPtr& m : back->models())
    for (const OdDgElementId& id : m->controlElementIds())
      if (read.isNull())
        read = OdDgTerrainControlElement::cast(id.openObject().get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(16u, read->vertices().size());
  // turned() ignores the visible flag, so the hidden count is checked on its own in the next line.
  EXPECT_EQ(turned(triangles(*c)), turned(triangles(*read)));
  EXPECT_EQ(2u, hidden(*read));
  EXPECT_EQ(list(c->getBoundary()), list(read->getBoundary()));
  ASSERT_EQ(1u, read->getFeatureCount());
  EXPECT_EQ(OdDgTerrainFeatureType::kHole, read->getFeature(0).getType());
  EXPECT_EQ(list(c->getFeature(0).getVertexIndices()), list(read->getFeature(0).getVertexIndices()));
  // The terrain read with it is found, and takes the transformation set.
  const OdDgElementId readTerrain = read->getTerrainId();
  ASSERT_FALSE(readTerrain.isNull());
  OdGeMatrix3d m;
  m.setTranslation(OdGeVector3d(1, 2, 3));
  read->setTransformation(m);
  OdDgTerrainPtr readTerrainElement = OdDgTerrain::cast(readTerrain.openObject().get());
  ASSERT_FALSE(readTerrainElement.isNull());
  EXPECT_TRUE(readTerrainElement->getTransformation().isEqualTo(m));
  OdDgByteArray terrainRecord;
  readTerrainElement->writeRecord(terrainRecord);
  std::vector<OdDgXAttributePtr> kept = readTerrainElement->getXAttributeObjects(kTransformation);
  ASSERT_EQ(1u, kept.size());
  const OdDgTerrainTransformationXAttribute* x = dynamic_cast<const OdDgTerrainTransformationXAttribute*>(kept[0].get());
  ASSERT_NE(nullptr, x);
  EXPECT_TRUE(x->getTransformation().isEqualTo(m));
}

// With n = 200 there are 40000 vertices and 2 * 199 * 199 = 79202 triangles. The closed boundary
// has 4 * 199 + 1 = 797 entries, the last repeating the first.
TEST_F(TerrainLoading, ALargeGridLoadsWhole)
{
  const int n = 200;
  OdDgTerrainControlElementPtr c = load(grid(n, [](int x, int y) { return std::sin(0.1 * x) * std::cos(0.1 * y); }));
  EXPECT_EQ(static_cast<OdUInt32>(n * n), c->vertices().size());
  EXPECT_EQ(static_cast<OdUInt32>(2 * (n - 1) * (n - 1)), c->getTriangleCount());
  EXPECT_EQ(static_cast<OdUInt32>(4 * (n - 1) + 1), c->getBoundary().size());
  EXPECT_EQ(0u, hidden(*c));
}
