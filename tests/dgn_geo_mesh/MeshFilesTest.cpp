// Meshes of the V8 test drawings. The oracles read the records' bytes: a
// raw scan finds the records of type 105, and their tables are decoded
// here from the children's bytes, not through the mesh classes.
#include <cmath>
#include <map>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "elements/DgElement.h"
#include "MeshTestSupport.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"

using namespace meshtest;

namespace
{
struct Oracle
{
  OdUInt32 style = 0;
  std::size_t points = 0;
  std::vector<std::vector<OdInt32>> loops;
  std::vector<OdGePoint3d> pointList;
  bool emptyLoops = false;
};

// Points and point loops of a face-loop mesh from the bytes of its tables.
Oracle oracleOf(const OdDgElement& mesh)
{
  Oracle o;
  o.style = u32(mesh.recordBytes(), 112);
  for (const OdDgElementPtr& h : children(mesh))
  {
    const OdDgByteArray& hb = h->recordBytes();
    if (rawType(hb) != 101)
      continue;
    const RawHeader header = rawHeader(hb);
    if (header.tableType == 2 && o.pointList.empty())
    {
      for (const OdDgElementPtr& d : children(*h))
      {
        if (rawType(d->recordBytes()) != 103)
          continue;
        const RawData data = rawData(d->recordBytes());
        for (std::size_t k = 0; k + 2 < data.valueWord && k + 2 < data.doubles.size(); k += 3)
          o.pointList.push_back(OdGePoint3d(data.doubles[k], data.doubles[k + 1], data.doubles[k + 2]));
      }
      o.points = o.pointList.size();
    }
    if (header.tableType == 1 && header.word5 == 0 && o.loops.empty())
    {
      std::vector<OdInt32> current;
      OdInt32 last = 0;
      for (const OdDgElementPtr& d : children(*h))
        for (OdInt32 v : rawData(d->recordBytes()).ints)
        {
          o.emptyLoops |= v == 0 && last == 0;
          last = v;
          if (v != 0)
            current.push_back(v);
          if (v == 0 && !current.empty())
          {
            o.loops.push_back(current);
            current.clear();
          }
        }
      if (!current.empty())
        o.loops.push_back(current);
    }
  }
  return o;
}

// Whether the face's points span a plane (three of them not on one line).
bool hasPlane(const Oracle& o, const std::vector<OdInt32>& loop)
{
  std::vector<OdGePoint3d> p;
  for (OdInt32 v : loop)
    p.push_back(o.pointList.at(static_cast<std::size_t>(std::abs(v)) - 1));
  for (std::size_t i = 1; i < p.size(); ++i)
    for (std::size_t j = i + 1; j < p.size(); ++j)
    {
      const OdGeVector3d a = p[i] - p[0], b = p[j] - p[0];
      if (a.crossProduct(b).length() > 1e-6 * std::max(1.0, a.length() * b.length()))
        return true;
    }
  return false;
}

class DgMeshFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  // Every record of type 105 in every drawing, by the bytes of the
  // records loaded, with the database that holds it.
  template <class Visit> std::size_t forEachMesh(Visit visit)
  {
    std::size_t found = 0;
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      std::vector<OdDgElementPtr> meshes;
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (!e.isNull() && e->recordBytes().size() >= 116 && rawType(e->recordBytes()) == 105)
          meshes.push_back(e);
      });
      for (const OdDgElementPtr& e : meshes)
      {
        SCOPED_TRACE(e->elementId().getHandle());
        visit(*e);
        ++found;
      }
    }
    return found;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(DgMeshFiles, EveryMeshLoadsAsItsFormWithTheCountsOfItsTables)
{
  std::map<OdUInt32, std::size_t> byStyle;
  const std::size_t found = forEachMesh([&](OdDgElement& e) {
    const Oracle o = oracleOf(e);
    ++byStyle[o.style];
    OdDgMesh* mesh = dynamic_cast<OdDgMesh*>(&e);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(static_cast<OdUInt32>(mesh->getMeshStyle()), o.style);
    EXPECT_EQ(e.getElementSubType(), static_cast<OdInt32>(o.style));
    // The own fields are written back as read.
    OdDgByteArray written;
    e.writeRecord(written);
    EXPECT_EQ(written, e.recordBytes());
    if (o.style != 1)
      return;
    OdDgMeshFaceLoops* loops = dynamic_cast<OdDgMeshFaceLoops*>(&e);
    ASSERT_TRUE(loops);
    EXPECT_EQ(loops->getPointsCount(), o.points);
    EXPECT_EQ(loops->getFacesCount(), o.loops.size());
    for (std::size_t i = 0; i < o.points; i += 7)
      EXPECT_EQ(loops->getPoint(static_cast<OdUInt32>(i)), o.pointList[i]);
  });
  if (found == 0)
    GTEST_SKIP() << "no meshes in the test drawings";
  EXPECT_GT(byStyle[1], 0u);
}

TEST_F(DgMeshFiles, MeshesDrawOneShellWithAFacePerPlanarLoop)
{
  forEachMesh([&](OdDgElement& e) {
    const Oracle o = oracleOf(e);
    if (o.style != 1)
      return;
    std::vector<OdDgByteArray> before{e.recordBytes()};
    for (const OdDgElementPtr& c : children(e))
      before.push_back(c->recordBytes());
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e.worldDraw(&draw));
    std::size_t planar = 0;
    for (const std::vector<OdInt32>& loop : o.loops)
      planar += hasPlane(o, loop);
    if (planar == 0)
    {
      EXPECT_TRUE(draw.drawn().empty());
      return;
    }
    ASSERT_EQ(draw.count("shell"), 1u);
    const std::vector<OdInt32>& faces = draw.drawn()[0].faces;
    std::size_t drawnFaces = 0, drawnCorners = 0;
    for (std::size_t i = 0; i < faces.size(); i += static_cast<std::size_t>(faces[i]) + 1)
    {
      ++drawnFaces;
      drawnCorners += static_cast<std::size_t>(faces[i]);
      for (OdInt32 k = 1; k <= faces[i]; ++k)
        EXPECT_LT(static_cast<std::size_t>(faces[i + static_cast<std::size_t>(k)]), draw.drawn()[0].points.size());
    }
    EXPECT_EQ(drawnFaces, planar);
    std::size_t corners = 0;
    for (const std::vector<OdInt32>& loop : o.loops)
      corners += hasPlane(o, loop) ? loop.size() : 0;
    EXPECT_EQ(drawnCorners, corners);
    EXPECT_GE(draw.drawn()[0].points.size(), o.points);
    // Drawing changes nothing stored.
    std::vector<OdDgByteArray> after{e.recordBytes()};
    for (const OdDgElementPtr& c : children(e))
      after.push_back(c->recordBytes());
    EXPECT_EQ(after, before);
  });
}

TEST_F(DgMeshFiles, MeshesExplodeIntoClosedShapesWithTheirSymbology)
{
  forEachMesh([&](OdDgElement& e) {
    const Oracle o = oracleOf(e);
    if (o.style != 1)
      return;
    const OdDgByteArray before = e.recordBytes();
    OdDgObjectArray pieces;
    ASSERT_EQ(e.explode(pieces), eOk);
    std::size_t expected = 0;
    for (const std::vector<OdInt32>& loop : o.loops)
      expected += loop.size() > 2;
    ASSERT_EQ(pieces.size(), expected);
    for (const OdRxObjectPtr& p : pieces)
    {
      const OdDgElement* s = dynamic_cast<const OdDgElement*>(p.get());
      ASSERT_TRUE(s && s->isKindOf(OdDgShape3d::desc()));
      EXPECT_EQ(s->getColorIndex(), e.getColorIndex());
      EXPECT_EQ(s->getLevelEntryId(), e.getLevelEntryId());
      EXPECT_EQ(s->getLineStyleEntryId(), e.getLineStyleEntryId());
      EXPECT_EQ(s->getLineWeight(), e.getLineWeight());
      EXPECT_EQ(s->getElementClass(), e.getElementClass());
      const OdDgByteArray& r = s->recordBytes();
      const OdUInt32 n = u32(r, 108);
      ASSERT_GE(n, 4u);
      const OdGePoint3d first(f64(r, 116), f64(r, 124), f64(r, 132));
      const std::size_t last = 116 + 24 * (n - 1);
      EXPECT_LE(first.distanceTo(OdGePoint3d(f64(r, last), f64(r, last + 8), f64(r, last + 16))), 1e-10);
    }
    EXPECT_EQ(e.recordBytes(), before);
  });
}

TEST_F(DgMeshFiles, UnchangedTablesWriteBackAsStored)
{
  forEachMesh([&](OdDgElement& e) {
    const Oracle o = oracleOf(e);
    OdDgMeshFaceLoops* loops = dynamic_cast<OdDgMeshFaceLoops*>(&e);
    if (o.style != 1 || !loops || o.points == 0)
      return;
    std::vector<OdDgByteArray> before;
    for (const OdDgElementPtr& h : children(e))
    {
      before.push_back(h->recordBytes());
      for (const OdDgElementPtr& d : children(*h))
        before.push_back(d->recordBytes());
    }
    // Setting a point to itself marks the tables for storing.
    loops->setPoint(0, loops->getPoint(0));
    ASSERT_EQ(loops->writeTables(), eOk);
    std::vector<OdDgByteArray> after;
    for (const OdDgElementPtr& h : children(e))
    {
      after.push_back(h->recordBytes());
      for (const OdDgElementPtr& d : children(*h))
        after.push_back(d->recordBytes());
    }
    ASSERT_EQ(after.size(), before.size());
    // Stored loop tables may hold empty loops (repeated zeros), which the
    // reader drops; the others are written back byte for byte.
    if (o.emptyLoops)
    {
      for (std::size_t i = 0; i < after.size(); ++i)
        if (rawType(after[i]) == 103)
          EXPECT_EQ(after[i], before[i]) << "point record " << i;
      return;
    }
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], before[i]) << "table record " << i;
  });
}
