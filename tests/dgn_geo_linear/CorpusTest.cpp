// Lines, line strings, shapes, curves, conics and point strings of the V8
// test drawings, checked against what the test reads from their records
// itself: kinds and dimension from the header and display block, vertex
// counts from the fields; own fields that rewrite byte for byte; shape
// areas; drawing and explode that leave the element as it was.
#include "GeoLinearFixtures.h"

#include <cmath>
#include <cstring>
#include <map>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgMultiVertexRecord.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

namespace
{
// The raw view of a record, independent of the code under test.
struct Raw
{
  int type = 0;
  bool graphic = false;
  bool threeD = false;
  std::size_t attrStart = 0;
};

Raw rawOf(const OdDgByteArray& r)
{
  Raw raw;
  if (r.size() < 36)
    return raw;
  raw.type = static_cast<OdInt16>(r[4] | (r[5] << 8));
  raw.graphic = ((r[6] | (r[7] << 8)) & 0x1000) != 0;
  if (raw.graphic && r.size() >= 46)
    raw.threeD = ((r[44] | (r[45] << 8)) & 0x0800) != 0;
  raw.attrStart = std::min<std::size_t>(2ull * getU32(r, 12) + 4, r.size());
  return raw;
}

double readDouble(const OdDgByteArray& r, std::size_t at)
{
  double d;
  std::memcpy(&d, r.data() + at, 8);
  return d;
}

// The vertices as the record stores them.
std::vector<OdGePoint3d> rawVertices(const OdDgByteArray& r, bool threeD)
{
  std::vector<OdGePoint3d> v;
  const OdUInt32 n = getU32(r, kFieldsAt);
  const std::size_t size = threeD ? 24 : 16;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const std::size_t at = kFieldsAt + 8 + i * size;
    v.emplace_back(readDouble(r, at), readDouble(r, at + 8), threeD ? readDouble(r, at + 16) : 0.0);
  }
  return v;
}

bool isBreak(const OdGePoint3d& p) { return !(std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100 && std::fabs(p.z) <= 1e100); }

// Twice the area of a planar polygon, by the cross products of its edges
// about its first point.
double oracleArea(const std::vector<OdGePoint3d>& pts)
{
  OdGeVector3d n(0, 0, 0);
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    n += (pts[i] - pts[0]).crossProduct(pts[i + 1] - pts[0]);
  return 0.5 * n.length();
}

OdRxClass* expectedClass(int type, bool threeD)
{
  switch (type)
  {
  case 3:
    return threeD ? OdDgLine3d::desc() : OdDgLine2d::desc();
  case 4:
    return threeD ? OdDgLineString3d::desc() : OdDgLineString2d::desc();
  case 6:
    return threeD ? OdDgShape3d::desc() : OdDgShape2d::desc();
  case 11:
    return threeD ? OdDgCurve3d::desc() : OdDgCurve2d::desc();
  case 13:
    return threeD ? OdDgConic3d::desc() : OdDgConic2d::desc();
  case 22:
    return threeD ? OdDgPointString3d::desc() : OdDgPointString2d::desc();
  default:
    return nullptr;
  }
}

class DgLinearCorpus : public Fixture
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  template <class Visit> void forEachLinear(Visit visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (e.isNull())
          return;
        const Raw raw = rawOf(e->recordBytes());
        if (raw.graphic && expectedClass(raw.type, raw.threeD))
          visit(*e, raw);
      });
    }
  }
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(DgLinearCorpus, KindsDimensionsAndVertexCountsMatchTheRecords)
{
  std::map<std::pair<int, bool>, int> byRaw, byClass;
  OdUInt64 vertices = 0;
  forEachLinear([&](OdDgElement& e, const Raw& raw) {
    ++byRaw[{raw.type, raw.threeD}];
    if (e.isA() == expectedClass(raw.type, raw.threeD))
      ++byClass[{raw.type, raw.threeD}];
    EXPECT_EQ(e.is3d(), raw.threeD);
    if (raw.type == 3)
      return;
    const OdDgByteArray& r = e.recordBytes();
    ASSERT_GE(raw.attrStart, kFieldsAt + 8);
    const OdUInt32 count = getU32(r, kFieldsAt);
    const std::size_t each = (raw.threeD ? 24 : 16) + (raw.type == 22 ? 32 : 0);
    // The stored count fits the fields the header gives them.
    EXPECT_LE(kFieldsAt + 8 + count * each, raw.attrStart);
    const OdUInt32 got = raw.threeD ? OdDgMultiVertex3d::cast(&e)->getVerticesCount()
                                    : OdDgMultiVertex2d::cast(&e)->getVerticesCount();
    EXPECT_EQ(got, count) << std::hex << e.elementId().getHandle();
    vertices += got;
  });
  EXPECT_EQ(byRaw, byClass);
  EXPECT_GT(byRaw.size(), 2u);
  EXPECT_GT(vertices, 100u);
}

TEST_F(DgLinearCorpus, OwnFieldsRewriteByteForByte)
{
  int rewritten = 0;
  forEachLinear([&](OdDgElement& e, const Raw& raw) {
    const OdDgByteArray before = e.recordBytes();
    e.setOpenMode(kDgForWrite);
    // Setting the first point (vertex) to itself rebuilds the fields.
    if (raw.type == 3)
    {
      if (raw.threeD)
        OdDgLine3d::cast(&e)->setStartPoint(OdDgLine3d::cast(&e)->getStartPoint());
      else
        OdDgLine2d::cast(&e)->setStartPoint(OdDgLine2d::cast(&e)->getStartPoint());
    }
    else if (raw.threeD)
    {
      OdDgMultiVertex3d* m = OdDgMultiVertex3d::cast(&e);
      if (m->getVerticesCount() == 0)
        return;
      m->setVertexAt(0, m->getVertexAt(0));
    }
    else
    {
      OdDgMultiVertex2d* m = OdDgMultiVertex2d::cast(&e);
      if (m->getVerticesCount() == 0)
        return;
      m->setVertexAt(0, m->getVertexAt(0));
    }
    EXPECT_EQ(bytesOf(e), before) << raw.type << " " << std::hex << e.elementId().getHandle();
    ++rewritten;
  });
  EXPECT_GT(rewritten, 50);
}

TEST_F(DgLinearCorpus, ClosedPlanarShapesReportTheAreaOfTheirPoints)
{
  int shapes = 0;
  forEachLinear([&](OdDgElement& e, const Raw& raw) {
    if (raw.type != 6)
      return;
    std::vector<OdGePoint3d> v;
    for (const OdGePoint3d& p : rawVertices(e.recordBytes(), raw.threeD))
      if (!isBreak(p))
        v.push_back(p);
    std::vector<OdGePoint3d> distinct;
    for (const OdGePoint3d& p : v)
      if (distinct.empty() || !distinct.back().isEqualTo(p))
        distinct.push_back(p);
    double area = -1;
    const OdResult r = raw.threeD ? OdDgShape3d::cast(&e)->getArea(area) : OdDgShape2d::cast(&e)->getArea(area);
    if (distinct.size() < 3)
    {
      // Outlines that collapse to a point or a segment enclose nothing.
      EXPECT_EQ(r, eDegenerateGeometry);
      return;
    }
    const double expected = oracleArea(v);
    if (r == eNotApplicable)
      return; // not planar
    ASSERT_EQ(r, eOk);
    EXPECT_NEAR(area, expected, 1e-6 * std::max(1.0, expected)) << std::hex << e.elementId().getHandle();
    ++shapes;
  });
  EXPECT_GT(shapes, 5);
}

TEST_F(DgLinearCorpus, DrawingAndExplodeLeaveTheElementAlone)
{
  int drawn = 0;
  forEachLinear([&](OdDgElement& e, const Raw& raw) {
    const OdDgByteArray before = e.recordBytes();
    std::vector<OdGePoint3d> v;
    if (raw.type == 4 || raw.type == 6)
      v = rawVertices(before, raw.threeD);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e.worldDraw(&draw));
    if (raw.type == 4 || raw.type == 6)
    {
      // Every drawn point is a stored vertex.
      for (const dgntest::DrawnPrimitive& p : draw.drawn())
        for (const OdGePoint3d& q : p.points)
          EXPECT_TRUE(std::any_of(v.begin(), v.end(), [&](const OdGePoint3d& s) {
            return s.x == q.x && s.y == q.y && (!raw.threeD || s.z == q.z);
          }));
      std::size_t pairs = 0;
      for (std::size_t i = 0; i + 1 < v.size(); ++i)
        pairs += !isBreak(v[i]) && !isBreak(v[i + 1]);
      OdDgObjectArray pieces;
      e.explode(pieces);
      EXPECT_EQ(pieces.size(), pairs);
      ++drawn;
    }
    EXPECT_EQ(e.recordBytes(), before);
  });
  EXPECT_GT(drawn, 20);
}
