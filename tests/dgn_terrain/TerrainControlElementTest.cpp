// The terrain control element's model edited through its interface: the
// triangle and feature operations with their checks, the boundary ring,
// the vertex normals and the low, high and source point sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TerrainControlFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "extensions/DgExtensionClasses.h"
#include "OdError.h"
#include "record/DgElementRecord.h"

using namespace terraintest;

namespace
{
// The tests edit an element through its public interface and then look at both its answers and the
// flags and caches of terrainModel(), which returns the live model and not a copy. Clearing a flag
// there before a call is how a test shows whether that call changed anything.
class TerrainControl : public ::testing::Test
{
protected:
  // Declared ahead of services, so it is constructed first and destroyed last; the host services
  // live entirely within the module's scope.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// The ring as a cycle of distinct vertices, starting at its smallest and
// running in its own direction.
std::vector<OdUInt32> cycleOf(const std::vector<OdUInt32>& ring)
{
  // Drops the closing entry that repeats the first, so the ring must not be empty: end() - 1 would
  // be undefined. The callers assert a size before they come here.
  std::vector<OdUInt32> c(ring.begin(), ring.end() - 1);
  // Example: {2, 0, 1, 2} loses its last entry and turns to {0, 1, 2}. The direction survives, so
  // a ring running the other way gives {0, 2, 1} and compares unequal.
  std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
  return c;
}
} // namespace

TEST_F(TerrainControl, ANewControlElementIsAnEmptyModelWithItsDefaults)
{
  OdDgTerrainControlElementPtr c = newControl();
  EXPECT_EQ(107, c->getElementType());
  EXPECT_EQ(4, c->getElementSubType());
  EXPECT_TRUE(c->getHeaderFlag0800());
  EXPECT_EQ(0u, c->vertices().size());
  EXPECT_EQ(0u, c->getTriangleCount());
  EXPECT_EQ(0u, c->getFeatureCount());
  EXPECT_TRUE(c->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_EQ(1, c->getInfoInteger());
  EXPECT_EQ(100.0, c->getInfoReal());
  EXPECT_TRUE(c->getTerrainString().isEmpty());
  EXPECT_TRUE(c->getBoundary().isEmpty());
  EXPECT_TRUE(c->getTerrainId().isNull());
  // Nothing stored to load: the model keeps the state of its making, with
  // everything still to be saved.
  const OdDgTerrainControlElementPtr fresh = newControl();
  // Taken from a second element on which no getter has run, since the reads on c above may build
  // cached state and alter the flags.
  const OdDgTerrainControlElementImpl& m = fresh->terrainModel();
  // The last entry is no save flag: featuresLoaded() has to be true at once because a new element
  // has no stored features to fetch. A failure prints the position in this list.
  const bool toBeSaved[] = {m.m_terrainStringModified, m.m_transformationModified, m.m_featuresModified,
                            m.m_verticesModified,      m.m_trianglesModified,      m.m_boundaryDirty,
                            m.m_infoModified,          m.featuresLoaded()};
  for (std::size_t i = 0; i < sizeof(toBeSaved) / sizeof(toBeSaved[0]); ++i)
    EXPECT_TRUE(toBeSaved[i]) << i;
}

TEST_F(TerrainControl, TriangleEditsCheckTheirIndexesAndKeepTheVertexLists)
{
  OdDgTerrainControlElementPtr c =
      withTriangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  OdDgTerrainControlElementImpl& m = c->terrainModel();
  // A new model starts with this flag set, so it is cleared here to make the refused edits below
  // distinguishable from accepted ones.
  m.m_trianglesModified = false;
  // A corner at the vertex count is refused and nothing changes.
  EXPECT_THROW(c->addTriangle(OdDgTerrainTriangle{0, 1, 4, true}), OdError);
  // Index 4 equals the vertex count. It stands in the last corner in the call above and in the
  // first one here, and both must be refused before anything is stored.
  EXPECT_THROW(c->setTriangle(0, OdDgTerrainTriangle{4, 1, 2, true}), OdError);
  EXPECT_EQ(2u, c->getTriangleCount());
  EXPECT_FALSE(m.m_trianglesModified);
  try
  {
    // Reading at the count throws, while deleteTriangle at the same index returns quietly; callers
    // cannot rely on one behaviour for both.
    c->getTriangle(2);
    ADD_FAILURE() << "index at the count answered";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eInvalidIndex, e.code());
  }
  // Deleting at the count does nothing, not even mark the triangles.
  c->deleteTriangle(2);
  EXPECT_EQ(2u, c->getTriangleCount());
  EXPECT_FALSE(m.m_trianglesModified);
  // A triangle naming a vertex twice is listed twice for it.
  c->addTriangle(OdDgTerrainTriangle{3, 3, 1, false});
  EXPECT_TRUE(m.m_trianglesModified);
  // Triangles are now 0 {0, 1, 2}, 1 {0, 2, 3} and 2 {3, 3, 1}. Vertex 3 therefore lists triangle
  // 1 once and triangle 2 once per corner.
  EXPECT_EQ((std::vector<OdUInt32>{1, 2, 2}), m.vertexTriangles()[3]);
  EXPECT_EQ((std::vector<OdUInt32>{0, 2}), m.vertexTriangles()[1]);
  // Later triangles move down by one.
  c->deleteTriangle(0);
  // Removing triangle 0 takes it out of the lists and lowers each larger index: {1, 2, 2} becomes
  // {0, 1, 1}, and vertex 1 goes from {0, 2} to {1}.
  EXPECT_EQ((std::vector<OdUInt32>{0, 1, 1}), m.vertexTriangles()[3]);
  EXPECT_EQ((std::vector<OdUInt32>{1}), m.vertexTriangles()[1]);
  // The invisible triangle was added as index 2 and has moved to 1 with its flag intact.
  EXPECT_FALSE(c->getTriangle(1).visible);
}

TEST_F(TerrainControl, NewVerticesDropEveryTriangle)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  // Corners 0, 1 and 2 would still be in range among five vertices. The triangle goes because the
  // vertices were replaced, not because its indexes stopped fitting.
  OdGePoint3dArray more;
  for (int i = 0; i < 5; ++i)
    more.push_back(OdGePoint3d(i, 2.0 * i, 0));
  // Set by hand to a non-zero value so that the reset shows. The interval belongs to contours of
  // the old vertices and must not survive them.
  c->terrainModel().m_majorContourInterval = 5.0;
  c->setVertices(more);
  EXPECT_EQ(0u, c->getTriangleCount());
  EXPECT_EQ(5u, c->vertices().size());
  EXPECT_EQ(0.0, c->terrainModel().m_majorContourInterval);
}

TEST_F(TerrainControl, WritesNeedTheElementOpenForWriteAndChangeNothingOtherwise)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  c->setOpenMode(kDgForRead);
  // An empty array makes a late check visible: if the write happened before the open mode was
  // tested, the vertex count below would be 0 and not 3.
  OdGePoint3dArray none;
  EXPECT_THROW(c->setVertices(none), OdError);
  EXPECT_THROW(c->addFeature(OdDgTerrainFeature()), OdError);
  EXPECT_THROW(c->setInfoReal(3.0), OdError);
  EXPECT_EQ(3u, c->vertices().size());
  EXPECT_EQ(1u, c->getTriangleCount());
  EXPECT_EQ(100.0, c->getInfoReal());
  // Reading builds what it needs without write access.
  EXPECT_EQ(0u, c->getFeatureCount());
}

TEST_F(TerrainControl, FeaturesAreValuesAndOutOfRangeIndexesChangeNothing)
{
  OdDgTerrainControlElementPtr c = newControl();
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 1}));
  // getFeature hands out a value, so the new id stays in got until setFeature writes it back
  // further down.
  OdDgTerrainFeature got = c->getFeature(0);
  got.setId(9);
  EXPECT_EQ(0, c->getFeature(0).getId());
  // Index 1 is the feature count. Unlike getTriangle, getFeature does not throw there but answers
  // with an empty feature of type 0.
  const OdDgTerrainFeature past = c->getFeature(1);
  EXPECT_EQ(0, past.getType());
  EXPECT_FALSE(past.isCorrupted());
  EXPECT_TRUE(past.getVertexIndices().isEmpty() && past.getPoints().isEmpty());
  OdDgTerrainControlElementImpl& m = c->terrainModel();
  m.m_featuresModified = m.m_sourceVerticesDirty = false;
  // An index past the end stores nothing and leaves m_featuresModified alone, yet the source
  // vertices are still marked dirty. The two flags are therefore not interchangeable as a sign
  // that a feature changed.
  c->setFeature(5, got);
  EXPECT_FALSE(m.m_featuresModified);
  EXPECT_TRUE(m.m_sourceVerticesDirty);
  c->deleteFeature(1);
  EXPECT_FALSE(m.m_featuresModified);
  c->setFeature(0, got);
  EXPECT_EQ(9, c->getFeature(0).getId());
  c->deleteFeature(0);
  EXPECT_EQ(0u, c->getFeatureCount());
}

TEST_F(TerrainControl, TheBoundaryFollowsTheVisibleTriangles)
{
  // No triangles: no boundary.
  EXPECT_TRUE(newControl()->getBoundary().isEmpty());
  // One triangle: its three corners and the first again.
  OdDgTerrainControlElementPtr one = withTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const std::vector<OdUInt32> ring = list(one->getBoundary());
  ASSERT_EQ(4u, ring.size());
  EXPECT_EQ(ring.front(), ring.back());
  // The starting vertex is left open and cycleOf evens it out, but the direction must be that of
  // the triangle's own corners.
  EXPECT_EQ((std::vector<OdUInt32>{0, 1, 2}), cycleOf(ring));
  // All invisible: the first triangle's ring as it stands.
  OdDgTerrainControlElementPtr hidden = withTriangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
  // The two hidden triangles share edge 1-3, so an outline around both would visit all four
  // vertices. The expected ring holds only the first triangle, compared without cycleOf because
  // its start counts too.
  hidden->addTriangle(OdDgTerrainTriangle{1, 2, 3, false});
  hidden->addTriangle(OdDgTerrainTriangle{0, 1, 3, false});
  EXPECT_EQ((std::vector<OdUInt32>{1, 2, 3, 1}), list(hidden->getBoundary()));
}

TEST_F(TerrainControl, ASurfaceWithAHoleKeepsItsOuterRingWhateverTheLoopOrder)
{
  // A 4 x 4 grid whose middle cell is hidden: two rim loops.
  const terraintest::StoredTerrain g = terraintest::grid(4, terraintest::flat);
  for (bool innerFirst : {false, true})
  {
    OdDgTerrainControlElementPtr c = newControl();
    OdGePoint3dArray v;
    for (const OdGePoint3d& p : g.vertices)
      v.push_back(p);
    c->setVertices(v);
    std::vector<OdDgTerrainTriangle> triangles;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
      {
        // The cell's corners in row order: a lower left, b to its right, d above a, e opposite a.
        // The middle cell has a = 5, b = 6, d = 9, e = 10.
        const OdUInt32 a = y * 4 + x, b = a + 1, d = a + 4, e = a + 5;
        // The middle cell's triangles are added but marked invisible, so the hole exists only if
        // the boundary search looks at visibility and not at the mere presence of triangles.
        const bool middle = x == 1 && y == 1;
        triangles.push_back(OdDgTerrainTriangle{a, b, e, !middle});
        triangles.push_back(OdDgTerrainTriangle{a, e, d, !middle});
      }
    // The triangles around the hole first give the inner loop first.
    if (innerFirst)
      std::stable_partition(triangles.begin(), triangles.end(), [](const OdDgTerrainTriangle& t) {
        return t.vertex0 == 1 || t.vertex0 == 4 || t.vertex0 == 6;
      });
    for (const OdDgTerrainTriangle& t : triangles)
      c->addTriangle(t);
    const std::vector<OdUInt32> ring = list(c->getBoundary());
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring.front(), ring.back());
    // The twelve rim vertices of the grid, for both orders. Picking the loop found first would
    // give the hole's four vertices 5, 6, 10 and 9 in one of the runs.
    EXPECT_EQ((std::vector<OdUInt32>{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4}), cycleOf(ring))
        << "inner loop first: " << innerFirst;
  }
}

TEST_F(TerrainControl, VertexNormalsAverageTheProperTrianglesAroundEachVertex)
{
  const std::vector<OdGePoint3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 0}};
  // A vertex without a proper triangle gets (0, 0, 1), which is also the counter-clockwise answer;
  // the clockwise case is the one that shows the corner order deciding the sign.
  const struct
  {
    const char* what;
    std::vector<std::vector<OdUInt32>> triangles;
    OdGeVector3d normal0;
  } cases[] = {{"counter-clockwise", {{0, 1, 2}, {0, 2, 3}}, OdGeVector3d(0, 0, 1)},
               {"clockwise", {{0, 2, 1}, {0, 3, 2}}, OdGeVector3d(0, 0, -1)},
               {"two equal corners only", {{0, 0, 2}}, OdGeVector3d(0, 0, 1)},
               {"collinear corners only", {{0, 1, 4}}, OdGeVector3d(0, 0, 1)}};
  for (const auto& k : cases)
  {
    std::vector<OdGePoint3d> pts = square;
    // At (5, 5, 0) vertex 4 would form a proper triangle with 0 and 1. Moved to (2, 0, 0) it lies
    // on their line, and the triangle has no normal to contribute.
    if (std::string(k.what) == "collinear corners only")
      pts[4] = OdGePoint3d(2, 0, 0);
    OdDgTerrainControlElementPtr c = withTriangles(pts, k.triangles);
    OdGeVector3dArray normals;
    c->getVertexNormals(normals);
    ASSERT_EQ(5u, normals.size()) << k.what;
    EXPECT_TRUE(normals[0].isEqualTo(k.normal0)) << k.what;
    // Vertex 4 is in no proper triangle: it points up.
    EXPECT_TRUE(normals[4].isEqualTo(OdGeVector3d(0, 0, 1))) << k.what;
  }
  // A tilted roof: the shared vertex takes the normalised sum.
  OdDgTerrainControlElementPtr roof =
      withTriangles({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
  OdGeVector3dArray n1, n2;
  roof->getVertexNormals(n1);
  // The edges are taken from vertex 0 in corner order. This gives (-1, 0, 1) and the next line (1,
  // 0, 1), both normalised; in the sum the x parts cancel and (0, 0, 1) remains.
  OdGeVector3d a = OdGeVector3d(1, 0, 1).crossProduct(OdGeVector3d(0, 1, 0)).normalize();
  OdGeVector3d b = OdGeVector3d(0, 1, 0).crossProduct(OdGeVector3d(-1, 0, 1)).normalize();
  // Read through a const reference because writable access to an array that shares its block can
  // make it take a new one, which would upset the pointer comparison below.
  const OdGeVector3dArray& shared = n1;
  EXPECT_TRUE(shared[0].isEqualTo((a + b).normalize()));
  // Cached until an edit.
  roof->getVertexNormals(n2);
  auto block = [](const OdGeVector3dArray& a) { return a.asArrayPtr(); };
  EXPECT_EQ(block(n1), block(n2));
  // n1 still holds the old block during the rebuild, so its address cannot be reused and different
  // pointers do mean a new result.
  roof->addTriangle(OdDgTerrainTriangle{0, 3, 1, true});
  roof->getVertexNormals(n2);
  EXPECT_NE(block(n1), block(n2));
}

TEST_F(TerrainControl, LowAndHighPointsLookAtTheNeighboursInTheirTriangles)
{
  // A centre vertex at height h between four corners at height 0.
  auto fan = [](double h) {
    return withTriangles({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, h}, {9, 9, -50}},
                         {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
  };
  EXPECT_TRUE(newControl()->getHighPoints().isEmpty());
  EXPECT_TRUE(newControl()->getLowPoints(0).isEmpty());
  // The unused vertex at -50 is never a low point.
  OdGePoint3dArray low = fan(-0.5)->getLowPoints(0.0);
  ASSERT_EQ(1u, low.size());
  EXPECT_EQ(OdGePoint3d(1, 1, -0.5), low[0]);
  // A vertex is low only if it lies deeper than the depth asked, not exactly at it: 0.5 below its
  // neighbours fails for depth 0.5, while 0.50001 passes.
  const struct
  {
    double h, depth;
    std::size_t lows;
  } depths[] = {{-0.5, 0.5, 0}, {-0.50001, 0.5, 1}, {0.0, 0.0, 0}};
  for (const auto& d : depths)
    EXPECT_EQ(d.lows, fan(d.h)->getLowPoints(d.depth).size()) << d.h << " " << d.depth;
  OdGePoint3dArray high = fan(3.0)->getHighPoints();
  ASSERT_EQ(1u, high.size());
  EXPECT_EQ(OdGePoint3d(1, 1, 3), high[0]);
  // Equal neighbours: neither is high.
  EXPECT_TRUE(fan(0.0)->getHighPoints().isEmpty());
  // The depth asked decides whether the cache answers.
  OdDgTerrainControlElementPtr c = fan(-0.5);
  // The centre is 0.5 below its neighbours, enough for 0.1 but not for 0.6. A cache that ignored
  // the depth would repeat the single point in the second call.
  EXPECT_EQ(1u, c->getLowPoints(0.1).size());
  EXPECT_EQ(0u, c->getLowPoints(0.6).size());
}

TEST_F(TerrainControl, SourceVerticesLeaveOutLineFeaturesButKeepSpots)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
  // Index 40 lies past the four vertices and must be skipped without spoiling the rest; 0 and 2
  // are left out for being on the line.
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 1, 2, 40}));
  c->addFeature(feature(OdDgTerrainFeatureType::kSpots, {1}));
  OdDgTerrainFeature corrupted = feature(OdDgTerrainFeatureType::kBreakLine, {});
  c->addFeature(corrupted);
  const OdGePoint3dArray source = c->getSourceVertices();
  ASSERT_EQ(2u, source.size());
  EXPECT_EQ(OdGePoint3d(1, 0, 0), source[0]);  // spot and break line
  EXPECT_EQ(OdGePoint3d(0, 1, 0), source[1]);  // in no feature
  // Without the spot, vertex 1 is only on the break line and drops out, leaving vertex 3. The edit
  // must also discard the set computed above.
  c->deleteFeature(1);
  EXPECT_EQ(1u, c->getSourceVertices().size());
}

TEST_F(TerrainControl, PartsAreReadInPartIndexOrder)
{
  std::vector<OdDgXAttributePtr> parts;
  for (OdUInt32 id : {3u, 1u, 0u, 2u})
  {
    OdDgXAttributePtr x = OdDgTerrainTransformationXAttribute::createObject();
    x->setXAttributeId(id);
    parts.push_back(x);
  }
  OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(parts);
  for (OdUInt32 i = 0; i < parts.size(); ++i)
    EXPECT_EQ(i, parts[i]->getXAttributeId());
  // A null entry is reported as an OdError and not sorted to either end.
  parts.push_back(OdDgXAttributePtr());
  EXPECT_THROW(OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(parts), OdError);
}

// Parts sharing an index are read in the order the pairwise exchange
// leaves them: each position swaps with every later one of a smaller index.
TEST_F(TerrainControl, PartsOfOneIndexAreReadInTheExchangeOrder)
{
  // Trace of {1, 1, 0}: position 0 keeps its 1 against the equal second entry, then swaps with the
  // 0, giving the given positions 2, 1, 0. A stable sort would give 2, 0, 1, so it cannot stand in
  // for the exchange.
  const struct
  {
    std::vector<OdUInt32> ids;
    std::vector<std::size_t> order;  // the given positions, as read
  } cases[] = {
      {{1, 1, 0}, {2, 1, 0}},
      {{2, 0, 2, 1}, {1, 3, 2, 0}},
      {{0, 0, 1}, {0, 1, 2}},
  };
  for (const auto& k : cases)
  {
    std::vector<OdDgXAttributePtr> given, parts;
    for (OdUInt32 id : k.ids)
    {
      OdDgXAttributePtr x = OdDgTerrainTransformationXAttribute::createObject();
      x->setXAttributeId(id);
      given.push_back(x);
    }
    // The copy holds the same objects, so comparing pointers with given tells apart parts whose
    // ids are equal.
    parts = given;
    OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(parts);
    ASSERT_EQ(k.order.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
      EXPECT_EQ(given[k.order[i]].get(), parts[i].get()) << "ids " << k.ids.size() << " at " << i;
  }
}

TEST_F(TerrainControl, DrawsNothingAndLeavesTheExtentsAsGiven)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {10, 0, 5}, {0, 10, 0}}, {{0, 1, 2}});
  // The drawing argument is null, so worldDraw has to answer true without using it.
  EXPECT_TRUE(c->worldDraw(nullptr));
  // A box that does not contain the triangle's vertices: merging in the element's own extents
  // would move its corners, and replacing it would too.
  OdGeExtents3d given(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(eOk, c->getGeomExtents(given));
  EXPECT_EQ(OdGePoint3d(1, 2, 3), given.minPoint());
  EXPECT_EQ(OdGePoint3d(4, 5, 6), given.maxPoint());
}

TEST_F(TerrainControl, ACopyTakesTheEditedModelAlong)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {10, 0, 5}, {0, 10, 0}}, {{0, 1, 2}});
  c->setInfoInteger(7);
  OdDgTerrainControlElementPtr copy = newControl();
  // Nothing in this test saves c first, so edits still pending in its model have to reach the
  // copy. The later change to 8 shows that the two do not share one model.
  copy->copyRecordFrom(*c);
  EXPECT_EQ(1u, copy->getTriangleCount());
  EXPECT_EQ(7, copy->getInfoInteger());
  c->setInfoInteger(8);
  EXPECT_EQ(7, copy->getInfoInteger());
}

TEST_F(TerrainControl, AFeatureSwitchesBetweenIndexesAndPoints)
{
  OdGePoint3dArray v;
  for (int i = 0; i < 4; ++i)
    v.push_back(OdGePoint3d(i, 0, 0));
  v.push_back(OdGePoint3d(1, 0, 0));  // a second vertex at the place of 1
  OdDgTerrainFeature f = feature(OdDgTerrainFeatureType::kBreakLine, {3, 1});
  // Switching on turns each index into the vertex's coordinates and empties the index list: {3, 1}
  // becomes (3, 0, 0), (1, 0, 0).
  OdDgTerrainControlElementImpl::setFeatureCorrupted(f, true, v);
  EXPECT_TRUE(f.isCorrupted());
  EXPECT_TRUE(f.getVertexIndices().isEmpty());
  ASSERT_EQ(2u, f.getPoints().size());
  EXPECT_EQ(OdGePoint3d(3, 0, 0), f.getPoints().first());
  // Back: the first vertex at each point.
  OdDgTerrainControlElementImpl::setFeatureCorrupted(f, false, v);
  EXPECT_FALSE(f.isCorrupted());
  EXPECT_EQ((std::vector<OdUInt32>{3, 1}), list(f.getVertexIndices()));
  EXPECT_TRUE(f.getPoints().isEmpty());
  // An index past the vertices, or a point on none, stops the switch.
  OdDgTerrainFeature bad = feature(OdDgTerrainFeatureType::kBreakLine, {0, 9});
  // Index 9 is past the five vertices, so the flag stays off and both indexes are kept.
  OdDgTerrainControlElementImpl::setFeatureCorrupted(bad, true, v);
  EXPECT_FALSE(bad.isCorrupted());
  EXPECT_EQ(2u, bad.getVertexIndices().size());
  OdDgTerrainControlElementImpl::setFeatureCorrupted(f, true, v);
  OdGePoint3dArray elsewhere;
  elsewhere.push_back(OdGePoint3d(3, 0, 0));
  elsewhere.push_back(OdGePoint3d(7, 7, 7));
  f.setPoints(elsewhere);
  // The first point is found as vertex 3 and the second on no vertex, so the switch stops halfway:
  // flag and points stay, and the index list already holds 3. While the feature is marked
  // corrupted, its points are what counts, not that partial list.
  OdDgTerrainControlElementImpl::setFeatureCorrupted(f, false, v);
  EXPECT_TRUE(f.isCorrupted());
  EXPECT_EQ(2u, f.getPoints().size());
  EXPECT_EQ((std::vector<OdUInt32>{3}), list(f.getVertexIndices()));
  OdDgTerrainControlElementImpl::setFeatureCorrupted(f, false, OdGePoint3dArray());
  EXPECT_TRUE(f.isCorrupted());
}

TEST_F(TerrainControl, TheBodyWordIsWrittenAsZeroWhateverWasRead)
{
  OdDgByteArray made;
  newControl()->writeRecord(made);
  const std::size_t at = OdDgRecord::kHeaderSize;
  // An assertion that ends the test, because the ranges below reach eight bytes past the header
  // and would run off a shorter record.
  ASSERT_GE(made.size(), at + 8);
  EXPECT_TRUE(std::all_of(made.begin() + at, made.begin() + at + 8, [](OdUInt8 b) { return b == 0; }));
  OdDgByteArray stored = made;
  // A non-zero pattern, so that a word carried over from reading would show up in the second
  // write.
  std::fill(stored.begin() + at, stored.begin() + at + 8, OdUInt8(0x5A));
  OdDgRecordKey key;
  key.read(stored.data(), stored.size(), 0);
  // The key is given the subtype a terrain control element reports, 4, before the record is read
  // with it.
  key.subtype = 4;
  OdDgTerrainControlElementPtr read = OdDgTerrainControlElement::createObject();
  read->readRecord(key, stored.data(), OdUInt32(stored.size()));
  OdDgByteArray again;
  read->writeRecord(again);
  ASSERT_EQ(made.size(), again.size());
  EXPECT_TRUE(std::all_of(again.begin() + at, again.begin() + at + 8, [](OdUInt8 b) { return b == 0; }));
}
