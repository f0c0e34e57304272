// Saving the terrain model into the control element's X-attributes and
// reading it back: the vertices in their stored order, the half-edge
// topology, features with their links, the info counts and the marks,
// edits that survive a file, and what a save of nothing changed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <unistd.h>

#include "TerrainControlFixture.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrain.h"
#include "OdError.h"

using namespace terraintest;

namespace
{
typedef OdDgTerrainControlElementImpl Impl;

class TerrainSave : public dgntest::DefaultModelFixture
{
protected:
  TerrainSave() : DefaultModelFixture("vt_dgn_terrainsave") {}

  void SetUp() override
  {
    DefaultModelFixture::SetUp();
    model->setOpenMode(kDgForWrite);
  }
  OdDgTerrainControlElementPtr make(const std::vector<OdGePoint3d>& points,
                                    const std::vector<std::vector<OdUInt32>>& corners)
  {
    OdDgTerrainControlElementPtr c = newControl();
    model->addElement(c.get());
    setTriangulation(*c, points, corners);
    return c;
  }
  // An n x m grid of unit cells, each split into two triangles.
  OdDgTerrainControlElementPtr grid(int n, int m)
  {
    std::vector<OdGePoint3d> points;
    std::vector<std::vector<OdUInt32>> corners;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < m; ++y)
        points.emplace_back(x, y, 0.25 * x + 0.5 * y);
    auto id = [m](int x, int y) { return static_cast<OdUInt32>(x * m + y); };
    for (int x = 0; x + 1 < n; ++x)
      for (int y = 0; y + 1 < m; ++y)
      {
        corners.push_back({id(x, y), id(x + 1, y), id(x + 1, y + 1)});
        corners.push_back({id(x, y), id(x + 1, y + 1), id(x, y + 1)});
      }
    return make(points, corners);
  }
  static void save(const OdDgTerrainControlElementPtr& c)
  {
    OdDgByteArray record;
    c->writeRecord(record);
  }
  // A new element of the model holding the X-attributes of `c`, read as
  // a file would give them.
  OdDgTerrainControlElementPtr reread(const OdDgTerrainControlElementPtr& c)
  {
    OdDgTerrainControlElementPtr r = newControl();
    model->addElement(r.get());
    r->setXAttributeSet(c->xAttributeSet());
    return r;
  }
  // The database read back by throughFile: its elements live as long as it.
  OdDgDatabasePtr back;
  // The first control element of the database written to a file and read
  // back fresh.
  OdDgTerrainControlElementPtr throughFile()
  {
    back = saveAndRead("file");
    for (const OdDgModelPtr& m : back->models())
      for (const OdDgElementId& id : m->controlElementIds())
        if (OdDgTerrainControlElementPtr read = OdDgTerrainControlElement::cast(id.openObject().get()))
          return read;
    return OdDgTerrainControlElementPtr();
  }
  template <class T>
  static std::vector<const T*> parts(const OdDgElement& e, OdUInt32 handler, std::vector<OdDgXAttributePtr>& keep)
  {
    keep = e.hasXAttribute(handler) ? e.getXAttributeObjects(handler) : std::vector<OdDgXAttributePtr>();
    std::vector<const T*> out;
    for (const OdDgXAttributePtr& x : keep)
    {
      out.push_back(dynamic_cast<const T*>(x.get()));
      EXPECT_NE(nullptr, out.back());
    }
    return out;
  }
  static std::size_t count(const OdDgElement& e, OdUInt32 handler)
  {
    return e.hasXAttribute(handler) ? e.getXAttributes(handler).size() : 0;
  }
};
} // namespace

TEST_F(TerrainSave, ANewTerrainStoresEveryKindOnceAndTheTwoMarks)
{
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}, {{0, 1, 2}});
  save(c);
  struct Row
  {
    OdUInt32 handler;
    std::size_t count;
  } rows[] = {{kString, 1},      {kTransformation, 1}, {kCoordinates, 1}, {kEdges, 1},
              {kVertexTopology, 1}, {kDescription, 0},  {kFeatureTopology, 0}, {kCorrupted, 0},
              {kInfo, 1},        {0x56EC0000, 1},      {0x58EC014B, 1}};
  for (const Row& r : rows)
    EXPECT_EQ(r.count, count(*c, r.handler)) << std::hex << r.handler << " " << c->getXAttributes(r.handler).size();
  const std::vector<OdDgXAttributeEntry> mark = c->getXAttributes(0x56EC0000);
  ASSERT_EQ(1u, mark.size());
  EXPECT_EQ(1u, mark[0].xAttributeId);
  ASSERT_GE(mark[0].data.size(), 4u);
  EXPECT_EQ(OdDgByteArray({0x15, 0x00, 0xEC, 0x58}), OdDgByteArray(mark[0].data.begin(), mark[0].data.begin() + 4));
  EXPECT_EQ(OdDgByteArray({1, 0, 0, 0}), c->getXAttributes(0x58EC014B)[0].data);

  // Saving again changes nothing and adds no second mark.
  const OdDgByteArray before = c->xAttributeSet();
  save(c);
  EXPECT_EQ(before, c->xAttributeSet());
  EXPECT_EQ(1u, count(*c, 0x56EC0000));
  EXPECT_EQ(1u, count(*c, 0x58EC014B));
}

TEST_F(TerrainSave, WhatIsSavedReadsBackAsTheSameTerrain)
{
  OdDgTerrainControlElementPtr c = grid(6, 5);
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {1, 8, 15}));
  c->addFeature(feature(OdDgTerrainFeatureType::kHole, {7, 12, 13, 8, 7}));
  OdDgTerrainFeature loose;
  loose.setType(OdDgTerrainFeatureType::kSpots);
  OdGePoint3dArray pts;
  pts.push_back(OdGePoint3d(0.5, 0.5, 9));
  pts.push_back(OdGePoint3d(1.5, 0.5, 9));
  Impl::setFeatureCorrupted(loose, true, OdGePoint3dArray());
  loose.setPoints(pts);
  c->addFeature(loose);
  c->setTerrainString(L"ground");
  OdGeMatrix3d m;
  m.setTranslation(OdGeVector3d(3, 4, 5));
  c->setTransformation(m);
  c->setInfoInteger(7);
  c->setInfoReal(2.5);
  save(c);

  OdDgTerrainControlElementPtr r = reread(c);
  ASSERT_EQ(c->vertices().size(), r->vertices().size());
  for (OdUInt32 i = 0; i < c->vertices().size(); ++i)
    EXPECT_TRUE(c->vertices()[i].isEqualTo(r->vertices()[i])) << i;
  EXPECT_EQ(turned(*c), turned(*r));
  EXPECT_EQ(list(c->getBoundary()), list(r->getBoundary()));
  ASSERT_EQ(c->getFeatureCount(), r->getFeatureCount());
  for (OdUInt32 i = 0; i < c->getFeatureCount(); ++i)
  {
    const OdDgTerrainFeature a = c->getFeature(i), b = r->getFeature(i);
    EXPECT_EQ(a.getType(), b.getType()) << i;
    EXPECT_EQ(a.isCorrupted(), b.isCorrupted()) << i;
    EXPECT_EQ(list(a.getVertexIndices()), list(b.getVertexIndices())) << i;
    EXPECT_EQ(a.getPoints().size(), b.getPoints().size()) << i;
  }
  EXPECT_EQ(L"ground", r->getTerrainString());
  EXPECT_TRUE(r->getTransformation().isEqualTo(m));
  EXPECT_EQ(7, r->getInfoInteger());
  EXPECT_EQ(2.5, r->getInfoReal());
  // Read back, the hole hides the two triangles of its cell.
  std::size_t hidden = 0;
  for (OdUInt32 i = 0; i < r->getTriangleCount(); ++i)
    hidden += r->getTriangle(i).visible ? 0 : 1;
  EXPECT_EQ(2u, hidden);
}

TEST_F(TerrainSave, VerticesAreStoredByXThenYWithoutTheOnesNoTriangleUses)
{
  // Vertex 2 is used by no triangle; the rest sort by x, then y.
  OdDgTerrainControlElementPtr c =
      make({{2, 0, 1}, {0, 1, 2}, {9, 9, 9}, {0, 0, 3}, {2, 2, 4}}, {{3, 0, 4}, {3, 4, 1}});
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {1, 2, 4}));
  save(c);
  const std::vector<OdGePoint3d> expected = {{0, 0, 3}, {0, 1, 2}, {2, 0, 1}, {2, 2, 4}};
  ASSERT_EQ(expected.size(), c->vertices().size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(c->vertices()[static_cast<OdUInt32>(i)].isEqualTo(expected[i])) << i;
  // Old 3, 0, 4 and 3, 4, 1 are now 0, 2, 3 and 0, 3, 1.
  EXPECT_EQ((std::set<std::vector<OdUInt32>>{{0, 2, 3}, {0, 3, 1}}), turned(*c));
  // The break line loses the vertex that went.
  EXPECT_EQ((std::vector<OdUInt32>{1, 3}), list(c->getFeature(0).getVertexIndices()));
  std::vector<OdDgXAttributePtr> keep;
  const auto stored = parts<OdDgTerrainVertexCoordinatesXAttribute>(*c, kCoordinates, keep);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ(4u, stored[0]->getCount());
}

TEST_F(TerrainSave, VerticesAtTheSamePlaceOrNearXAreStoredInTheExchangeOrder)
{
  // z names each vertex; the stored order is read back through it.
  const struct
  {
    const char* what;
    std::vector<OdGePoint3d> points;
    std::vector<std::vector<OdUInt32>> triangles;
    std::vector<double> zs;  // expected, in stored order
  } cases[] = {
      // Two vertices at one place (differing z) stay in the order given.
      {"same xy", {{1, 0, 5}, {1, 0, 6}, {0, 0, 0}, {0, 1, 7}}, {{2, 0, 3}, {2, 1, 3}}, {0, 7, 5, 6}},
      {"same xy, given the other way", {{1, 0, 6}, {1, 0, 5}, {0, 0, 0}, {0, 1, 7}}, {{2, 0, 3}, {2, 1, 3}},
       {0, 7, 6, 5}},
      // Each pair with x within 1e-10 of each other compares by y, as the
      // exchange meets them: the first two swap, then the third (within
      // 1e-10 of the second held first) moves before both.
      {"near x",
       {{0, 3, 1}, {0.6e-10, 2, 2}, {1.2e-10, 1, 3}, {5, 0, 4}},
       {{0, 1, 3}, {1, 2, 3}},
       {3, 2, 1, 4}},
      // Two vertices at one place before a smaller one: the exchange
      // swaps the first with the smaller one, which puts it after its twin.
      {"same xy before a smaller x", {{2, 0, 1}, {2, 0, 2}, {1, 0, 0}, {3, 1, 3}}, {{2, 0, 3}, {2, 1, 3}},
       {0, 2, 1, 3}},
  };
  for (const auto& k : cases)
  {
    OdDgTerrainControlElementPtr c = make(k.points, k.triangles);
    save(c);
    ASSERT_EQ(k.zs.size(), c->vertices().size()) << k.what;
    std::vector<double> zs;
    for (const OdGePoint3d& p : c->vertices())
      zs.push_back(p.z);
    EXPECT_EQ(k.zs, zs) << k.what;
    // The triangles follow their vertices: each keeps its three places.
    std::set<std::set<double>> before, after;
    for (const std::vector<OdUInt32>& t : k.triangles)
      before.insert({k.points[t[0]].z, k.points[t[1]].z, k.points[t[2]].z});
    for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
    {
      const OdDgTerrainTriangle t = c->getTriangle(i);
      after.insert({c->vertices()[t.vertex0].z, c->vertices()[t.vertex1].z, c->vertices()[t.vertex2].z});
    }
    EXPECT_EQ(before, after) << k.what;
  }
}

TEST_F(TerrainSave, HolesAndVoidsAreStoredCounterClockwise)
{
  struct Case
  {
    OdInt32 type;
    std::vector<OdUInt32> given, stored, read;
  } cases[] = {
      {OdDgTerrainFeatureType::kHole, {0, 1, 2, 0}, {0, 2, 1, 0}, {0, 2, 1, 0}},
      {OdDgTerrainFeatureType::kVoid, {0, 1, 2, 0}, {0, 2, 1, 0}, {0, 2, 1, 0}},
      {OdDgTerrainFeatureType::kHole, {0, 2, 1, 0}, {0, 2, 1, 0}, {0, 2, 1, 0}},
      {OdDgTerrainFeatureType::kBreakLine, {0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}},
      // Not closed: left as it is (the reading closes a hole's ring).
      {OdDgTerrainFeatureType::kHole, {0, 1, 2}, {0, 1, 2}, {0, 1, 2, 0}},
  };
  for (const Case& k : cases)
  {
    OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 2, 1}});
    c->addFeature(feature(k.type, k.given));
    save(c);
    EXPECT_EQ(k.stored, list(c->getFeature(0).getVertexIndices())) << k.type;
    EXPECT_EQ(k.read, list(reread(c)->getFeature(0).getVertexIndices())) << k.type;
  }
}

TEST_F(TerrainSave, FeatureTopologyEntriesLinkFeaturesThroughSharedVertices)
{
  // Ten vertices along x, already in stored order, all used.
  std::vector<OdGePoint3d> points;
  std::vector<std::vector<OdUInt32>> corners;
  for (OdUInt32 i = 0; i < 10; ++i)
    points.emplace_back(i, i % 2, 0);
  for (OdUInt32 i = 0; i + 2 < 10; ++i)
    corners.push_back({i, i + 1, i + 2});
  OdDgTerrainControlElementPtr c = make(points, corners);
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {4, 7, 9}));
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {3, 7, 8}));
  c->addFeature(feature(OdDgTerrainFeatureType::kIsland, {1, 2, 3, 1}));
  c->addFeature(feature(OdDgTerrainFeatureType::kStoredCode23, {5, 6}));
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  const auto topo = parts<OdDgTerrainFeatureTopologyXAttribute>(*c, kFeatureTopology, keep);
  ASSERT_EQ(1u, topo.size());
  // (next vertex, feature id, next entry at the same start); break lines
  // first, then the island; kind 7 gets none.
  struct Entry
  {
    OdInt32 vertex, feature, next;
  } expected[] = {
      {7, 0, -1}, {9, 0, 4},  {-1, 0, -1},  // from 4, 7 (as entry 4 does), 9
      {7, 1, 8},  {8, 1, -1}, {-1, 1, -1},  // from 3 (as entry 8 does), 7, 8
      {2, 2, -1}, {3, 2, -1}, {1, 2, -1},   // the island from 1, 2, 3: the last feature links to none
  };
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), topo[0]->getCount());
  for (OdUInt32 i = 0; i < topo[0]->getCount(); ++i)
  {
    const OdDgTerrainFeatureTopologyRecord e = topo[0]->getAt(i);
    EXPECT_EQ(expected[i].vertex, e.vertex) << i;
    EXPECT_EQ(expected[i].feature, e.featureId) << i;
    EXPECT_EQ(expected[i].next, e.nextRecord) << i;
    EXPECT_EQ(1, e.recordFlag) << i;
  }
  // The vertex topology names the first entry starting at each vertex.
  const auto vertexTopo = parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep);
  ASSERT_EQ(1u, vertexTopo.size());
  const OdInt32 firstAt[10] = {-1, 6, 7, 3, 0, -1, -1, 1, 5, 2};
  for (OdUInt32 v = 0; v < 10; ++v)
    EXPECT_EQ(firstAt[v], vertexTopo[0]->getAt(v).firstFeatureRecord) << v;
  // Descriptions: all four, in feature order.
  const auto desc = parts<OdDgTerrainFeatureDescriptionXAttribute>(*c, kDescription, keep);
  ASSERT_EQ(1u, desc.size());
  ASSERT_EQ(4u, desc[0]->getCount());
  EXPECT_EQ(3, desc[0]->getAt(0).featureVertexCount);
  EXPECT_EQ(4, desc[0]->getAt(0).startReference);
  EXPECT_EQ(OdDgTerrainFeatureType::kStoredCode23, desc[0]->getAt(3).featureType);
}

TEST_F(TerrainSave, CorruptedFeaturesKeepTheirPointsInPartsOfTheirOwn)
{
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  auto corrupted = [](OdUInt32 count) {
    OdDgTerrainFeature f;
    f.setType(OdDgTerrainFeatureType::kBreakLine);
    Impl::setFeatureCorrupted(f, true, OdGePoint3dArray());
    OdGePoint3dArray p;
    for (OdUInt32 i = 0; i < count; ++i)
      p.push_back(OdGePoint3d(i, 2.0 * i, 1));
    f.setPoints(p);
    f.setId(40 + static_cast<OdInt32>(count));
    return f;
  };
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 1}));
  c->addFeature(corrupted(5));
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {1, 2}));
  c->addFeature(corrupted(2));
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  const auto desc = parts<OdDgTerrainFeatureDescriptionXAttribute>(*c, kDescription, keep);
  ASSERT_EQ(1u, desc.size());
  const OdDgTerrainFeatureDescriptionRecord d = desc[0]->getAt(1);
  EXPECT_EQ(OdDgTerrainFeatureType::kBreakLine, d.featureType);
  EXPECT_EQ(5, d.featureVertexCount);
  EXPECT_EQ(45, d.featureId);
  EXPECT_EQ(1, d.startReference);
  EXPECT_EQ(-1, d.spareIndex);
  EXPECT_EQ(0, d.spareValue);
  EXPECT_TRUE(d.isCorrupted);
  EXPECT_EQ(2, desc[0]->getAt(3).startReference);
  std::vector<OdDgXAttributePtr> keep2;
  const auto points = parts<OdDgTerrainCorruptedFeatureXAttribute>(*c, kCorrupted, keep2);
  ASSERT_EQ(2u, points.size());
  EXPECT_EQ(1u, points[0]->getXAttributeId());
  EXPECT_EQ(5u, points[0]->getCount());
  EXPECT_EQ(2u, points[1]->getXAttributeId());
  EXPECT_EQ(2u, points[1]->getCount());
  OdDgTerrainControlElementPtr r = reread(c);
  ASSERT_EQ(4u, r->getFeatureCount());
  EXPECT_TRUE(r->getFeature(1).isCorrupted());
  EXPECT_EQ(5u, r->getFeature(1).getPoints().size());
  EXPECT_TRUE(r->getFeature(1).getPoints()[4].isEqualTo(OdGePoint3d(4, 8, 1)));
}

TEST_F(TerrainSave, TheInfoCountsWhatIsStored)
{
  struct Case
  {
    int n, m;
    OdUInt32 large, small;
  } cases[] = {{5, 10, 1000, 100}, {50, 100, 5000, 5000}};
  for (const Case& k : cases)
  {
    OdDgTerrainControlElementPtr c = grid(k.n, k.m);
    save(c);
    std::vector<OdDgXAttributePtr> keep;
    const auto info = parts<OdDgTerrainInfoXAttribute>(*c, kInfo, keep);
    ASSERT_EQ(1u, info.size());
    const OdUInt32 vertices = static_cast<OdUInt32>(k.n * k.m);
    const OdUInt32 edges = (k.n - 1) * k.m + k.n * (k.m - 1) + (k.n - 1) * (k.m - 1);
    EXPECT_EQ(vertices, info[0]->getVertexCount());
    EXPECT_EQ(edges, info[0]->getEdgeCount());
    EXPECT_EQ(2 * edges, info[0]->getHalfEdgeCount());
    EXPECT_EQ(c->getTriangleCount(), info[0]->getTriangleCount());
    EXPECT_EQ(k.large, info[0]->getLargeVertexBound());
    EXPECT_EQ(k.small, info[0]->getSmallVertexBound());
    EXPECT_EQ(1u, info[0]->getVertexPartCount());
    EXPECT_EQ(static_cast<OdInt32>(c->getBoundary().first()), info[0]->getFirstBoundaryVertex());
    EXPECT_TRUE(info[0]->getRange().maxPoint().isEqualTo(OdGePoint3d(k.n - 1, k.m - 1, 0.25 * (k.n - 1) + 0.5 * (k.m - 1))));
  }
}

TEST_F(TerrainSave, OnlyWhatChangedIsWrittenAgain)
{
  OdDgTerrainControlElementPtr c = grid(4, 4);
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 5, 10}));
  save(c);
  auto snapshot = [&](OdUInt32 handler) { return c->getXAttributes(handler); };
  auto same = [](const std::vector<OdDgXAttributeEntry>& a, const std::vector<OdDgXAttributeEntry>& b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].data != b[i].data || a[i].xAttributeId != b[i].xAttributeId)
        return false;
    return true;
  };
  const auto coords = snapshot(kCoordinates), edges = snapshot(kEdges), desc = snapshot(kDescription),
             info = snapshot(kInfo), topo = snapshot(kFeatureTopology);
  c->setInfoInteger(12);
  save(c);
  EXPECT_TRUE(same(coords, snapshot(kCoordinates)));
  EXPECT_TRUE(same(edges, snapshot(kEdges)));
  EXPECT_TRUE(same(desc, snapshot(kDescription)));
  EXPECT_FALSE(same(info, snapshot(kInfo)));
  EXPECT_EQ(12, reread(c)->getInfoInteger());

  c->setFeature(0, feature(OdDgTerrainFeatureType::kBreakLine, {1, 6, 11, 15}));
  save(c);
  EXPECT_TRUE(same(coords, snapshot(kCoordinates)));
  EXPECT_TRUE(same(edges, snapshot(kEdges)));
  EXPECT_FALSE(same(topo, snapshot(kFeatureTopology)));
  EXPECT_EQ((std::vector<OdUInt32>{1, 6, 11, 15}), list(reread(c)->getFeature(0).getVertexIndices()));
}

TEST_F(TerrainSave, NewVerticesAloneStoreNoneOfTheOldTopology)
{
  // The triangles go with the old vertices: a save with no triangle added
  // since must not keep the edges and vertex topology stored for them.
  OdDgTerrainControlElementPtr c = grid(3, 3);
  save(c);
  ASSERT_GT(count(*c, kEdges), 0u);
  OdGePoint3dArray v;
  for (int i = 0; i < 4; ++i)
    v.push_back(OdGePoint3d(i, 0.5 * i, 1.0));
  c->setVertices(v);
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  std::size_t edges = 0, vertexEntries = 0;
  for (const OdDgTerrainEdgesXAttribute* x : parts<OdDgTerrainEdgesXAttribute>(*c, kEdges, keep))
    edges += x ? x->getCount() : 0;
  for (const OdDgTerrainVertexTopologyXAttribute* x :
       parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep))
    vertexEntries += x ? x->getCount() : 0;
  EXPECT_EQ(0u, edges);
  EXPECT_EQ(c->vertices().size(), vertexEntries);
  OdDgTerrainControlElementPtr r = reread(c);
  EXPECT_EQ(0u, r->getTriangleCount());
  EXPECT_TRUE(r->getBoundary().isEmpty());
}

TEST_F(TerrainSave, NewVerticesInAnotherOrderRenumberTheStoredFeatures)
{
  // Vertex x * 3 + y at (x, y); the break line runs along the diagonal.
  OdDgTerrainControlElementPtr c = grid(3, 3);
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 4, 8}));
  save(c);
  // The same terrain with vertex 1 moved left of vertex 0: stored first,
  // it swaps places with vertex 0. The features are not touched.
  OdGePoint3dArray v = c->vertices();
  v[1] = OdGePoint3d(-0.5, 1, v[1].z);
  std::vector<OdDgTerrainTriangle> triangles;
  for (OdUInt32 i = 0; i < c->getTriangleCount(); ++i)
    triangles.push_back(c->getTriangle(i));
  c->setVertices(v);
  for (const OdDgTerrainTriangle& t : triangles)
    c->addTriangle(t);
  save(c);
  const std::vector<OdUInt32> renumbered = {1, 4, 8};
  EXPECT_EQ(renumbered, list(c->getFeature(0).getVertexIndices()));

  OdDgTerrainControlElementPtr r = reread(c);
  ASSERT_EQ(1u, r->getFeatureCount());
  const std::vector<OdUInt32> read = list(r->getFeature(0).getVertexIndices());
  ASSERT_EQ(renumbered, read);
  for (OdUInt32 i : read)
    EXPECT_TRUE(r->vertices()[i].isEqualTo(v[i == 1 ? 0 : i])) << i;
  // The vertex topology names the feature's entries at their new vertices.
  std::vector<OdDgXAttributePtr> keep;
  const auto vertexTopo = parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep);
  ASSERT_EQ(1u, vertexTopo.size());
  const OdInt32 firstAt[9] = {-1, 0, -1, -1, 1, -1, -1, -1, 2};
  for (OdUInt32 g = 0; g < 9; ++g)
    EXPECT_EQ(firstAt[g], vertexTopo[0]->getAt(g).firstFeatureRecord) << g;
}

TEST_F(TerrainSave, EditsSurviveAFileAndAFreshRead)
{
  OdDgTerrainControlElementPtr c = grid(3, 3);
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 4, 8}));
  c->setTerrainString(L"kept");
  OdDgTerrainControlElementPtr read = throughFile();
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(9u, read->vertices().size());
  EXPECT_EQ(turned(*c), turned(*read));
  ASSERT_EQ(1u, read->getFeatureCount());
  EXPECT_EQ((std::vector<OdUInt32>{0, 4, 8}), list(read->getFeature(0).getVertexIndices()));
  EXPECT_EQ(L"kept", read->getTerrainString());

  // Edits since the last write are in the X-attributes only once the
  // record is written again; then a fresh read gives them.
  c->setTerrainString(L"edited");
  OdDgTerrainControlElementPtr r = reread(c);
  EXPECT_EQ(L"kept", r->getTerrainString());
  save(c);
  EXPECT_EQ(L"edited", reread(c)->getTerrainString());
}

TEST_F(TerrainSave, LargeArraysAreSplitIntoParts)
{
  // 3 x 10923 = 32769 vertices: two coordinate parts, the second with one
  // point; the edges in parts of 16384.
  OdDgTerrainControlElementPtr c = grid(10923, 3);
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  auto coords = parts<OdDgTerrainVertexCoordinatesXAttribute>(*c, kCoordinates, keep);
  ASSERT_EQ(2u, coords.size());
  EXPECT_EQ(32768u, coords[0]->getCount());
  EXPECT_EQ(1u, coords[1]->getCount());
  EXPECT_LT(coords[0]->getXAttributeId(), coords[1]->getXAttributeId());
  std::vector<OdDgXAttributePtr> keep2;
  auto edges = parts<OdDgTerrainEdgesXAttribute>(*c, kEdges, keep2);
  const OdUInt32 total = 10922 * 3 + 10923 * 2 + 10922 * 2;
  ASSERT_EQ((total + 16383) / 16384, edges.size());
  for (std::size_t i = 0; i + 1 < edges.size(); ++i)
    EXPECT_EQ(16384u, edges[i]->getCount());
  EXPECT_EQ(total - 16384 * (edges.size() - 1), edges.back()->getCount());
  std::vector<OdDgXAttributePtr> keep3;
  auto vertexTopo = parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep3);
  EXPECT_EQ(3u, vertexTopo.size());  // 16384, 16384, 1
  OdDgTerrainControlElementPtr r = reread(c);
  EXPECT_EQ(32769u, r->vertices().size());
  EXPECT_EQ(c->getTriangleCount(), r->getTriangleCount());

  // The stored file numbers the parts of each split array 0, 1, 2, ... in
  // the order they are held, and a fresh read puts them back together.
  OdDgTerrainControlElementPtr read = throughFile();
  ASSERT_FALSE(read.isNull());
  const struct
  {
    OdUInt32 handler;
    std::size_t parts;
  } split[] = {{kCoordinates, 2}, {kEdges, edges.size()}, {kVertexTopology, 3}};
  for (const auto& row : split)
  {
    const std::vector<OdDgXAttributeEntry> stored = read->getXAttributes(row.handler);
    ASSERT_EQ(row.parts, stored.size()) << std::hex << row.handler;
    for (std::size_t i = 0; i < stored.size(); ++i)
      EXPECT_EQ(i, stored[i].xAttributeId) << std::hex << row.handler << std::dec << " part " << i;
  }
  EXPECT_EQ(32769u, read->vertices().size());
  EXPECT_EQ(c->getTriangleCount(), read->getTriangleCount());
  EXPECT_EQ(turned(*c), turned(*read));
}

// ---------------------------------------------------------------------------
// The half-edge topology.

TEST_F(TerrainSave, OneTriangleGivesThreeEdgesAndItsFirstHalfEdges)
{
  // In stored order already (by x, then y).
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  const auto edges = parts<OdDgTerrainEdgesXAttribute>(*c, kEdges, keep);
  ASSERT_EQ(1u, edges.size());
  const OdInt32 expected[3][6] = {{0, 0, 5, 1, 1, 3}, {2, 0, -1, 3, 2, -1}, {4, 1, 2, 5, 2, -1}};
  ASSERT_EQ(3u, edges[0]->getCount());
  for (OdUInt32 k = 0; k < 3; ++k)
  {
    const OdDgTerrainEdgeRecord e = edges[0]->getAt(k);
    const OdInt32 got[6] = {e.halfEdgeA, e.vertexA, e.linkA, e.halfEdgeB, e.vertexB, e.linkB};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(expected[k][i], got[i]) << k << "/" << i;
  }
  std::vector<OdDgXAttributePtr> keep2;
  const auto topo = parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep2);
  ASSERT_EQ(1u, topo.size());
  const OdInt32 first[3] = {1, 0, 4};
  for (OdUInt32 v = 0; v < 3; ++v)
  {
    EXPECT_EQ(first[v], topo[0]->getAt(v).vertexRefA) << v;
    EXPECT_EQ(-1, topo[0]->getAt(v).vertexRefB);
    EXPECT_EQ(-1, topo[0]->getAt(v).vertexRefC);
  }
  // The boundary runs along the stored successors.
  const OdDgTerrainIndexArray ring = c->getBoundary();
  for (OdUInt32 j = 0; j + 1 < ring.size(); ++j)
    EXPECT_EQ(static_cast<OdInt32>(ring[j + 1]), topo[0]->getAt(ring[j]).hullNext);
}

TEST_F(TerrainSave, TrianglesAreGroupedUnderTheirSmallestCorner)
{
  OdDgTerrainTriangleArray t;
  t.push_back(OdDgTerrainTriangle{5, 2, 7, true});
  t.push_back(OdDgTerrainTriangle{4, 9, 1, false});
  t.push_back(OdDgTerrainTriangle{0, 3, 6, true});
  const auto groups = Impl::groupTrianglesBySmallestVertex(t, 10);
  ASSERT_EQ(1u, groups[2].size());
  EXPECT_EQ((std::vector<OdUInt32>{2, 7, 5}), (std::vector<OdUInt32>{groups[2][0].s, groups[2][0].p, groups[2][0].q}));
  ASSERT_EQ(1u, groups[1].size());
  EXPECT_EQ((std::vector<OdUInt32>{1, 4, 9}), (std::vector<OdUInt32>{groups[1][0].s, groups[1][0].p, groups[1][0].q}));
  EXPECT_FALSE(groups[1][0].visible);
  EXPECT_EQ(1u, groups[0].size());
  EXPECT_THROW(Impl::groupTrianglesBySmallestVertex(t, 9), OdError);
}

TEST_F(TerrainSave, NeighbourRingsFollowTheTrianglesAroundEachVertex)
{
  // The link records of each vertex, made as the saving makes them.
  auto ringsOf = [](OdUInt32 n, const std::vector<std::vector<OdUInt32>>& corners) {
    OdDgTerrainTriangleArray t;
    for (const auto& c : corners)
      t.push_back(OdDgTerrainTriangle{c[0], c[1], c[2], true});
    const auto groups = Impl::groupTrianglesBySmallestVertex(t, n);
    std::vector<std::vector<Impl::LinkRecord>> links(n);
    for (OdUInt32 v = 0; v < n; ++v)
      for (const auto& g : groups[v])
      {
        links[g.s].push_back({g.p, g.q, false});
        links[g.p].push_back({g.s, g.q, true});
        links[g.q].push_back({g.p, g.s, true});
      }
    return Impl::orderAllVertexNeighbours(links);
  };
  struct Case
  {
    OdUInt32 n;
    std::vector<std::vector<OdUInt32>> triangles;
    std::vector<std::vector<OdUInt32>> rings;
  } cases[] = {
      {3, {{0, 1, 2}}, {{1, 2}, {0, 2}, {1, 0}}},
      {4, {{0, 1, 2}, {0, 2, 3}}, {{1, 3, 2}, {0, 2}, {1, 0, 3}, {2, 0}}},
      {5, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}, {{}, {}, {}, {}, {3, 2, 1, 0}}},
  };
  for (const Case& k : cases)
  {
    const auto rings = ringsOf(k.n, k.triangles);
    for (OdUInt32 v = 0; v < k.n; ++v)
      if (!k.rings[v].empty())
      {
        EXPECT_EQ(k.rings[v], rings[v]) << k.n << ": vertex " << v;
      }
  }
  // The edges of two triangles are made in ring order: 0-1, 0-3, 0-2,
  // 1-2, 2-3 (the vertices are in stored order already).
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {1, 2, 0}}, {{0, 1, 2}, {0, 2, 3}});
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  const auto edges = parts<OdDgTerrainEdgesXAttribute>(*c, kEdges, keep);
  ASSERT_EQ(1u, edges.size());
  std::vector<std::pair<OdInt32, OdInt32>> made;
  for (OdUInt32 k = 0; k < edges[0]->getCount(); ++k)
    made.emplace_back(edges[0]->getAt(k).vertexA, edges[0]->getAt(k).vertexB);
  EXPECT_EQ((std::vector<std::pair<OdInt32, OdInt32>>{{0, 1}, {0, 3}, {0, 2}, {1, 2}, {2, 3}}), made);
}

TEST_F(TerrainSave, ATerrainWithoutTrianglesStoresNoEdges)
{
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {1, 0, 0}}, {});
  save(c);
  EXPECT_EQ(0u, count(*c, kEdges));
  // Vertices no triangle uses are not stored.
  EXPECT_TRUE(reread(c)->vertices().isEmpty());
  EXPECT_EQ(1u, count(*c, kCoordinates));
}

TEST_F(TerrainSave, StoredVertexTopologyOfTheRightSizeIsRewrittenInPlace)
{
  StoredTerrain g = terraintest::grid(3, [](int x, int y) { return 1.0 * x + y; });
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  c->setOpenMode(kDgForWrite);
  model->addElement(c.get());
  // Two parts, stored with part indices 2 and 1: vertices 0-3 and 4-8.
  const Bytes all = g.vertexTopology();
  const std::size_t split = 4 * 24;
  for (const StoredTerrain::Part& p : g.parts())
    if (p.handler != kVertexTopology)
      c->addXAttribute(p.handler, p.partIndex, OdDgByteArray(p.data.begin(), p.data.end()));
  c->addXAttribute(kVertexTopology, 2, OdDgByteArray(all.begin() + split, all.end()));
  c->addXAttribute(kVertexTopology, 1, OdDgByteArray(all.begin(), all.begin() + split));
  ASSERT_EQ(9u, c->vertices().size());
  // A changed triangle makes the topology be written again.
  const OdDgTerrainTriangle t = c->getTriangle(0);
  c->setTriangle(0, t);
  // The vertices did not change: nothing is renumbered.
  save(c);
  std::vector<OdDgXAttributePtr> keep;
  const auto topo = parts<OdDgTerrainVertexTopologyXAttribute>(*c, kVertexTopology, keep);
  ASSERT_EQ(2u, topo.size());
  EXPECT_EQ(4u + 5u, topo[0]->getCount() + topo[1]->getCount());
  OdDgTerrainControlElementPtr r = reread(c);
  EXPECT_EQ(turned(*c), turned(*r));
  EXPECT_EQ(list(c->getBoundary()), list(r->getBoundary()));
}

TEST_F(TerrainSave, AnElementOpenForReadIsNotChangedByWritingItsRecord)
{
  OdDgTerrainControlElementPtr c = make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const OdDgByteArray before = c->xAttributeSet();
  c->setOpenMode(kDgForRead);
  OdDgByteArray record;
  c->writeRecord(record);
  EXPECT_EQ(before, c->xAttributeSet());
  c->setOpenMode(kDgForWrite);
  save(c);
  EXPECT_NE(before, c->xAttributeSet());
}

TEST_F(TerrainSave, AHostileStoredTerrainIsReadSavedAndContouredWithinBounds)
{
  // A half-edge ring that comes back on itself and a triangle corner past
  // the vertices, then contours at an interval of 1e-9 and at 0.
  StoredTerrain g = terraintest::grid(3, [](int x, int y) { return 1.0 * x * y; });
  std::vector<OdInt32> ends, links, firsts;
  g.halfEdges(ends, links, firsts);
  Bytes edges = g.edges();
  const std::size_t last = firsts[4] + g.rings[4].size() - 1;
  for (int i = 0; i < 4; ++i)
    edges[8 * last + 4 + i] = static_cast<OdUInt8>(static_cast<OdUInt32>(firsts[4]) >> (8 * i));
  for (int i = 0; i < 4; ++i)
    edges[8 * firsts[0] + i] = static_cast<OdUInt8>(1000u >> (8 * i));
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  c->setOpenMode(kDgForWrite);
  model->addElement(c.get());
  for (StoredTerrain::Part& p : g.parts())
  {
    const Bytes& data = p.handler == kEdges ? edges : p.data;
    c->addXAttribute(p.handler, p.partIndex, OdDgByteArray(data.begin(), data.end()));
  }
  ASSERT_EQ(9u, c->vertices().size());
  OdDgTerrainFlagArray flags;
  EXPECT_TRUE(c->getMajorContours(c->vertices(), flags, 1e-9).isEmpty());
  EXPECT_TRUE(c->getMinorContours(c->vertices(), flags, 0.0, 1.0).isEmpty());
  // An edit makes the whole topology be written again, from what was read.
  c->addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 4, 8}));
  if (c->getTriangleCount() > 0)
    c->setTriangle(0, c->getTriangle(0));
  save(c);
  services->clearWarnings();
  OdDgTerrainControlElementPtr r = reread(c);
  EXPECT_EQ(turned(*c), turned(*r));
  EXPECT_EQ(list(c->getBoundary()), list(r->getBoundary()));
  // What was saved is sound: reading it warns of nothing.
  EXPECT_TRUE(services->warnings().empty());
  const OdDgTerrainPolylineArray lines = r->getMajorContours(r->vertices(), flags, 1.0);
  EXPECT_EQ(flags.size(), lines.size());
}

TEST_F(TerrainSave, ATerrainFindsAControlElementWhoseHandleIsBeyond32Bits)
{
  // Two control elements whose handles share their low 32 bits: cutting
  // the handle would name the wrong one.
  OdDgTerrainControlElementPtr far = OdDgTerrainControlElement::createObject();
  OdDgTerrainControlElementPtr near = OdDgTerrainControlElement::createObject();
  const OdDgElementId farId = db->addElement(far.get(), 0x100000777ull, model->elementId());
  const OdDgElementId nearId = db->addElement(near.get(), 0x777ull, model->elementId());
  ASSERT_EQ(0x100000777ull, farId.getHandle());
  ASSERT_EQ(0x777ull, nearId.getHandle());
  OdDgTerrainPtr terrain = OdDgTerrain::createObject();
  terrain->setOpenMode(kDgForWrite);
  model->addElement(terrain.get());
  terrain->setTerrainControlElementId(farId);
  EXPECT_EQ(farId, terrain->getTerrainControlElementId());
  far->setTerrainId(OdDgElementId());
  EXPECT_EQ(terrain->elementId(), far->getTerrainId());
  EXPECT_TRUE(near->getTerrainId().isNull());
  // The shared placement reaches the terrain that names the far one.
  far->setOpenMode(kDgForWrite);
  OdGeMatrix3d m;
  m.setTranslation(OdGeVector3d(1, 1, 1));
  far->setTransformation(m);
  EXPECT_TRUE(terrain->getTransformation().isEqualTo(m));
}
