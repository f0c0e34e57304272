// Linear, arc, point string and complex records read from designs made in
// code.
#include "V7LinearFixtures.h"

#include <cmath>

#include "v7io/linear/IsffLinear.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffRecordWriter.h"

using namespace v7lin;

namespace
{
constexpr double kPi = 3.14159265358979323846;

TEST(V7LinearRead, LinesAndLineStringsIn2dAnd3d)
{
  for (bool threeD : {false, true})
  {
    v7test::V7FileBuilder file(threeD, false);
    const Words a = threeD ? point3(10, 20, 30) : point2(10, 20);
    const Words b = threeD ? point3(-5, 7, -9) : point2(-5, 7);
    add(file, 3, a + b);
    add(file, 4, Words{3} + a + b + a);
    add(file, 6, Words{2} + b + a);
    add(file, 11, Words{1} + b);
    const ReadResult r = readElements(file, threeD, 10.0);
    EXPECT_EQ(r.dropped, 0u);
    ASSERT_EQ(r.list->getCount(), 4u);
    const double z1 = threeD ? 3.0 : 0.0, z2 = threeD ? -0.9 : 0.0;
    CIsffLine* line = recordAt<CIsffLine>(*r.list, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->getPoint(0).isEqualTo(OdGePoint3d(1, 2, z1)));
    EXPECT_TRUE(line->getPoint(1).isEqualTo(OdGePoint3d(-0.5, 0.7, z2)));
    // A large file's records are all held at once: each keeps room for its
    // own vertices only, not for a grow step more.
    EXPECT_EQ(line->vertices().physicalLength(), 2u);
    const struct
    {
      OdUInt32 index;
      OdUInt16 type;
      int count;
    } shapes[] = {{1, 4, 3}, {2, 6, 2}, {3, 11, 1}};
    for (const auto& s : shapes)
    {
      CIsffShape* shape = recordAt<CIsffShape>(*r.list, s.index);
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->getType(), s.type);
      EXPECT_EQ(shape->getNumPoints(), s.count);
      EXPECT_EQ(shape->vertices().physicalLength(), static_cast<unsigned>(s.count));
    }
    EXPECT_TRUE(recordAt<CIsffShape>(*r.list, 1)->getPoint(2).isEqualTo(OdGePoint3d(1, 2, z1)));
    EXPECT_TRUE(recordAt<CIsffShape>(*r.list, 3)->getPoint(0).isEqualTo(OdGePoint3d(-0.5, 0.7, z2)));
  }
}

// A count of 0 reads no vertex; a negative count lists nothing and reads
// nothing more of the element.
TEST(V7LinearRead, EmptyAndNegativeVertexCounts)
{
  v7test::V7FileBuilder file(false, false);
  add(file, 4, Words{0});
  add(file, 6, Words{0x8003} + point2(1, 1));
  add(file, 22, Words{0xFFFF});
  add(file, 4, Words{1} + point2(4, 5));
  const ReadResult r = readElements(file, false);
  EXPECT_EQ(r.dropped, 0u);
  ASSERT_EQ(r.list->getCount(), 4u);
  EXPECT_EQ(recordAt<CIsffShape>(*r.list, 0)->getNumPoints(), 0);
  EXPECT_EQ(recordAt<CIsffShape>(*r.list, 1)->getNumPoints(), 0);
  CIsffPointString2d* points = recordAt<CIsffPointString2d>(*r.list, 2);
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(points->vertices().isEmpty());
  EXPECT_TRUE(points->orientations().isEmpty());
  EXPECT_TRUE(recordAt<CIsffShape>(*r.list, 3)->getPoint(0).isEqualTo(OdGePoint3d(4, 5, 0)));
}

// A count the element's words cannot hold drops that element, with a
// warning, and reading goes on behind it.
TEST(V7LinearRead, CountsBeyondTheElementDropIt)
{
  const struct
  {
    std::uint16_t type;
    Words own;
  } cases[] = {
    {4, Words{50} + point2(1, 2) + point2(3, 4)},
    {6, Words{0x7FFF}},
    {22, Words{2} + point2(1, 2) + point2(3, 4) + i32(1) + i32(2) + i32(3) + i32(4)},
    {3, point2(1, 2) + i32(3)},
    {16, i32(0) + i32(0) + df(1.0)},
  };
  for (const auto& c : cases)
  {
    v7test::V7FileBuilder file(false, false);
    add(file, c.type, c.own);
    add(file, 4, Words{1} + point2(7, 8));
    const ReadResult r = readElements(file, false);
    EXPECT_EQ(r.dropped, 1u) << c.type;
    ASSERT_EQ(r.list->getCount(), 1u) << c.type;
    CIsffShape* next = recordAt<CIsffShape>(*r.list, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->getPoint(0).isEqualTo(OdGePoint3d(7, 8, 0)));
  }
}

// Deltas come in pairs or triplets by how many values the linkage holds
// for the element's vertex count, else by the file's dimension; a set of
// another size changes nothing.
TEST(V7LinearRead, VertexDeltas)
{
  const struct
  {
    bool threeD;
    std::vector<std::int16_t> deltas;
    double dx[3], dy[3], dz[3];
  } cases[] = {
    {false, {32767, -32767, 0, 16384, 3, 3}, {1, 0, 3 / 32767.0}, {-1, 16384 / 32767.0, 3 / 32767.0}, {0, 0, 0}},
    {true, {32767, 0, -32767, 0, 0, 0, 1, 2, 3}, {1, 0, 1 / 32767.0}, {0, 0, 2 / 32767.0}, {-1, 0, 3 / 32767.0}},
    {false, {32767, 0, 0, 32767, 0, 0, 99}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    {false, {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
  {
    v7test::V7FileBuilder file(c.threeD, false);
    const Words p = c.threeD ? point3(10, 20, 30) : point2(10, 20);
    add(file, 4, Words{3} + p + p + p, vertexLinkage(c.deltas));
    const ReadResult r = readElements(file, c.threeD);
    ASSERT_EQ(r.list->getCount(), 1u);
    CIsffShape* shape = recordAt<CIsffShape>(*r.list, 0);
    ASSERT_NE(shape, nullptr);
    for (OdUInt32 i = 0; i < 3; ++i)
    {
      const OdGePoint3d q = shape->getPoint(i);
      EXPECT_NEAR(q.x, 10 + c.dx[i], 1e-12) << c.deltas.size() << " " << i;
      EXPECT_NEAR(q.y, 20 + c.dy[i], 1e-12) << c.deltas.size() << " " << i;
      EXPECT_NEAR(q.z, (c.threeD ? 30 : 0) + c.dz[i], 1e-12) << c.deltas.size() << " " << i;
    }
  }
}

TEST(V7LinearRead, EllipsesAndArcs)
{
  v7test::V7FileBuilder file(false, false);
  // Ellipse: axes, a 2D rotation of 90 degrees, origin.
  add(file, 15, df(4000.0) + df(2000.0) + i32(360000 * 90) + df(100.0) + df(-200.0));
  // Arc: start 45 degrees, sweep -90 (sign and magnitude).
  const std::int32_t sweep = static_cast<std::int32_t>(0x80000000u | (360000u * 90u));
  add(file, 16, i32(360000 * 45) + i32(sweep) + df(10.0) + df(10.0) + i32(0) + df(0.0) + df(0.0));
  const ReadResult r = readElements(file, false, 1000.0);
  ASSERT_EQ(r.list->getCount(), 2u);
  CIsffArc* ellipse = recordAt<CIsffArc>(*r.list, 0);
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->getStartAngle(), 0.0);
  EXPECT_EQ(ellipse->getSweepAngle(), 0.0);
  EXPECT_DOUBLE_EQ(ellipse->getPrimaryAxis(), 4.0);
  EXPECT_DOUBLE_EQ(ellipse->getSecondaryAxis(), 2.0);
  EXPECT_TRUE(ellipse->getOrigin().isEqualTo(OdGePoint3d(0.1, -0.2, 0)));
  const OdGeMatrix3d& m = ellipse->getRotation();
  EXPECT_NEAR(m[0][0], 0.0, 1e-12);
  EXPECT_NEAR(m[1][1], 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(m[0][1], -1.0);
  EXPECT_DOUBLE_EQ(m[1][0], 1.0);
  EXPECT_EQ(m[2][2], 1.0);
  CIsffArc* arc = recordAt<CIsffArc>(*r.list, 1);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->getStartAngle(), kPi / 4, 1e-12);
  EXPECT_NEAR(arc->getSweepAngle(), -kPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(arc->getPrimaryAxis(), 0.01);
}

// A 3D rotation is a quaternion over 2147483647 turned into a matrix; the
// origin's vertex delta moves it.
TEST(V7LinearRead, ArcIn3dWithOriginDelta)
{
  v7test::V7FileBuilder file(true, false);
  const double h = std::sqrt(0.5);
  const std::int32_t q = static_cast<std::int32_t>(h * 2147483647.0);
  add(file, 16,
      i32(0) + i32(360000 * 180) + df(3.0) + df(1.0) + i32(q) + i32(0) + i32(0) + i32(q) + df(1.0) + df(2.0) +
        df(3.0),
      vertexLinkage({32767, -32767, 32767}));
  const ReadResult r = readElements(file, true);
  ASSERT_EQ(r.list->getCount(), 1u);
  CIsffArc* arc = recordAt<CIsffArc>(*r.list, 0);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->getSweepAngle(), kPi, 1e-12);
  EXPECT_TRUE(arc->getOrigin().isEqualTo(OdGePoint3d(2, 1, 4)));
  // (w, 0, 0, z) with w = z = sqrt(1/2): a quarter turn about z.
  const OdGeMatrix3d& m = arc->getRotation();
  EXPECT_EQ(m[0][0], 0.0);
  EXPECT_EQ(m[0][1], 1.0);
  EXPECT_EQ(m[1][0], -1.0);
  EXPECT_EQ(m[2][2], 1.0);
}

TEST(V7LinearRead, PointStringOrientations)
{
  {
    v7test::V7FileBuilder file(false, false);
    add(file, 22, Words{2} + point2(1, 2) + point2(3, 4) + i32(1) + i32(2) + i32(3) + i32(4) + i32(-5) + i32(6) +
                    i32(7) + i32(8));
    const ReadResult r = readElements(file, false);
    CIsffPointString2d* p = recordAt<CIsffPointString2d>(*r.list, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertices().size(), 2u);
    EXPECT_EQ(p->vertices()[1], OdGePoint2d(3, 4));
    ASSERT_EQ(p->orientations().size(), 2u);
    const OdGeMatrix2d& m = p->orientations()[1];
    EXPECT_EQ(m[0][0], -5.0);
    EXPECT_EQ(m[0][1], 6.0);
    EXPECT_EQ(m[1][0], 7.0);
    EXPECT_EQ(m[1][1], 8.0);
    EXPECT_EQ(m[2][2], 1.0);
  }
  {
    v7test::V7FileBuilder file(true, false);
    add(file, 22, Words{1} + point3(1, 2, 3) + i32(11) + i32(12) + i32(13) + i32(14),
        vertexLinkage({32767, 32767, 32767}));
    const ReadResult r = readElements(file, true);
    CIsffPointString3d* p = recordAt<CIsffPointString3d>(*r.list, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertices().size(), 1u);
    // No vertex deltas for point strings.
    EXPECT_EQ(p->vertices()[0], OdGePoint3d(1, 2, 3));
    ASSERT_EQ(p->orientations().size(), 1u);
    const OdGeQuaternion& o = p->orientations()[0];
    EXPECT_EQ(o.w, 14.0);
    EXPECT_EQ(o.x, 13.0);
    EXPECT_EQ(o.y, 12.0);
    EXPECT_EQ(o.z, 11.0);
  }
}

// Word 19 counts the components, whatever word 18 says; each header gets
// an empty database linkage ahead of its own.
TEST(V7LinearRead, ComplexHeadersCollectTheirComponents)
{
  for (std::uint16_t type : {12, 14})
  {
    v7test::V7FileBuilder file(false, false);
    add(file, type, Words{9999, 3});
    for (int i = 0; i < 4; ++i)
      add(file, 4, Words{1} + point2(i, i), {}, 0x80);
    const ReadResult r = readElements(file, false);
    EXPECT_EQ(r.dropped, 0u);
    ASSERT_EQ(r.list->getCount(), 2u);
    CIsffComplexShape* complex = recordAt<CIsffComplexShape>(*r.list, 0);
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(complex->getType(), type);
    ASSERT_EQ(complex->getCount(), 3u);
    EXPECT_TRUE(recordAt<CIsffShape>(*complex, 2)->getPoint(0).isEqualTo(OdGePoint3d(2, 2, 0)));
    EXPECT_TRUE(recordAt<CIsffShape>(*r.list, 1)->getPoint(0).isEqualTo(OdGePoint3d(3, 3, 0)));
    ASSERT_GE(complex->getAttributes().size(), 1u);
    EXPECT_TRUE(complex->getAttributes()[0]->isDatabaseLinkage());
    EXPECT_EQ(complex->getAttributes()[0]->getId(), 0);
  }
}
// A complex header that carries a database linkage of its own keeps it
// first and gets no empty one in front; written and read again it still has
// that one alone (an empty linkage added on every read would grow by one on
// every round trip through the writer).
TEST(V7LinearRead, AnOwnDatabaseLinkageStandsInForTheEmptyOne)
{
  auto databaseLinkages = [](CDispHeader& record) {
    std::vector<const CDMRSAttrib*> found;
    for (const CBaseAttrib* a : record.getAttributes())
      if (a && a->isDatabaseLinkage())
        found.push_back(dynamic_cast<const CDMRSAttrib*>(a));
    return found;
  };
  v7test::V7FileBuilder file(false);
  add(file, 12, Words{20, 1}, Words{0x0003, 5, 6, 7});
  add(file, 3, point2(0, 0) + point2(1, 1), {}, 0x80);
  add(file, 14, Words{20, 1});
  add(file, 3, point2(2, 2) + point2(3, 3), {}, 0x80);
  std::vector<OdUInt8> bytes = file.bytes();
  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass == 0 ? "read" : "written and read again");
    CIsffInStream in(bytes.data(), bytes.size());
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(in, -1, &list, -1, nullptr, true);
    EXPECT_EQ(in.droppedElements(), 0u);
    CIsffComplexShape* own = nullptr;
    CIsffComplexShape* bare = nullptr;
    for (OdUInt32 i = 0; i < list.getCount(); ++i)
      if (CIsffComplexShape* c = recordAt<CIsffComplexShape>(list, i))
        (c->getType() == 12 ? own : bare) = c;
    ASSERT_NE(own, nullptr);
    ASSERT_NE(bare, nullptr);
    const std::vector<const CDMRSAttrib*> kept = databaseLinkages(*own);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_NE(kept[0], nullptr);
    EXPECT_EQ(own->getAttributes()[0], kept[0]);
    EXPECT_EQ(kept[0]->getWord1(), 5);
    EXPECT_EQ(kept[0]->getWord2(), 6);
    const std::vector<const CDMRSAttrib*> empty = databaseLinkages(*bare);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(bare->getAttributes()[0], empty[0]);
    EXPECT_EQ(empty[0]->getWord1(), 0);
    bytes = odIsffWriteDesign(&list);
  }
}
} // namespace
