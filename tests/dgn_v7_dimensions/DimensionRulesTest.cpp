// The plain rules of the dimension and association conversion: unit
// fractions, secondary unit numerators, the repair of a singular 2D
// rotation, terminator cell names, extents boxes and points on a multiline.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/DgMultilineElements.h"
#include "module/DgModule.h"
#include "v7tov8/associations/V7Associations.h"
#include "v7tov8/dimensions/V7Dimension.h"

TEST(V7DimensionRules, UnitFractionsByMasterUnitKind)
{
  struct Case
  {
    OdUInt32 kind;
    double n, d;
  };
  const Case cases[] = {{2, 1000, 1},       {4, 1, 10},          {5, 1, 100},      {6, 1, 1000},
                        {7, 1, 1000000},    {10, 16093440, 10000}, {11, 9144, 10000}, {12, 3048, 10000},
                        {13, 254, 10000},   {15, 12000, 39370},  {16, 254, 1e10},  {0, 1, 1},
                        {3, 1, 1},          {99, 1, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    double n = -1, d = -1;
    odDgV7DimensionUnitFraction(c.kind, n, d);
    EXPECT_DOUBLE_EQ(n, c.n);
    EXPECT_DOUBLE_EQ(d, c.d);
  }
}

TEST(V7DimensionRules, SecondaryNumeratorByFlagsAndCode)
{
  // r = 1000: millimetres as the primary unit.
  struct Case
  {
    bool d17, d13;
    OdUInt32 c;
    double g;
  };
  const Case cases[] = {
    {true, true, 3, 1000 / 0.3048},  {true, true, 0, 1000 / 0.0254},  {true, false, 7, 304.8},
    {true, false, 3, 30480},         {true, false, 1, 304800},        {false, true, 3, 1000 / 304.8},
    {false, true, 7, 1000 / 25.4},   {false, false, 7, 25.4},         {false, false, 3, 2540},
    {false, false, 0, 25400},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.d17 << c.d13 << " c=" << c.c);
    EXPECT_NEAR(odDgV7SecondaryUnitNumerator(1000.0, c.d17, c.d13, c.c), c.g, 1e-9 * c.g);
  }
}

TEST(V7DimensionRules, SingularRotationsAreRepaired)
{
  auto make = [](double m00, double m01, double m10, double m11) {
    OdGeMatrix3d m;
    m[0][0] = m00;
    m[0][1] = m01;
    m[1][0] = m10;
    m[1][1] = m11;
    m[2][2] = 7.0; // kept as stored
    return m;
  };
  struct Case
  {
    const char* what;
    OdGeMatrix3d in;
    double out[4];
  };
  const Case cases[] = {
    {"all zero", make(0, 0, 0, 0), {1, 0, 0, 1}},
    {"second row zero", make(0.6, 0.8, 0, 0), {0.6, 0.8, -0.8, 0.6}},
    {"first row zero", make(0, 0, 0, 1), {1, 0, 0, 1}},
    {"parallel, second unit", make(2, 0, 1, 0), {0, -1, 1, 0}},
    {"regular kept", make(0, 2, -3, 0), {0, 2, -3, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdGeMatrix3d r = odDgV7RepairRotation2d(c.in);
    EXPECT_DOUBLE_EQ(r[0][0], c.out[0]);
    EXPECT_DOUBLE_EQ(r[0][1], c.out[1]);
    EXPECT_DOUBLE_EQ(r[1][0], c.out[2]);
    EXPECT_DOUBLE_EQ(r[1][1], c.out[3]);
    EXPECT_DOUBLE_EQ(r[2][2], 7.0);
  }
}

TEST(V7DimensionRules, TerminatorCellNamesLoseTrailingBlanksOnly)
{
  struct Case
  {
    std::array<char, 7> chars;
    const wchar_t* name;
  };
  const Case cases[] = {
    {{{'A', 'R', ' ', 'W', ' ', ' ', 0}}, L"AR W"},
    {{{'D', 'O', 'T', ' ', ' ', ' ', 0}}, L"DOT"},
    {{{'A', 'R', 'R', 'O', 'W', 'S', 'X'}}, L"ARROWSX"},
    {{{' ', ' ', ' ', ' ', ' ', ' ', 0}}, L""},
    {{{'X', 0, 'Y', 0, 0, 0, 0}}, L"X"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odDgV7TerminatorCellName(c.chars), OdString(c.name)) << OdString(c.name).c_str();
}

TEST(V7DimensionRules, ExtentsStartEmptyAndWiden)
{
  OdDgV7Extents box;
  EXPECT_TRUE(box.isEmpty());
  EXPECT_DOUBLE_EQ(box.min.x, 1e20);
  OdDgV7Extents other;
  box.add(other);
  EXPECT_TRUE(box.isEmpty()) << "an empty box adds nothing";
  box.add(OdGePoint3d(1, 5, 0));
  EXPECT_TRUE(box.min.isEqualTo(OdGePoint3d(1, 5, 0)));
  EXPECT_TRUE(box.max.isEqualTo(OdGePoint3d(1, 5, 0)));
  other.add(OdGePoint3d(-2, 7, 3));
  box.add(other);
  EXPECT_TRUE(box.min.isEqualTo(OdGePoint3d(-2, 5, 0)));
  EXPECT_TRUE(box.max.isEqualTo(OdGePoint3d(1, 7, 3)));
}

namespace
{
OdSmartPtr<OdDgMultiline> multiline(std::initializer_list<OdGePoint3d> points, std::initializer_list<double> offsets)
{
  OdSmartPtr<OdDgMultiline> m = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
  for (double d : offsets)
  {
    OdDgMultilineProfile p;
    p.distance = d;
    m->addProfile(p);
  }
  for (const OdGePoint3d& p : points)
  {
    OdDgMultilinePoint v;
    v.point = p;
    m->addPoint(v);
  }
  m->setZVector(OdGeVector3d::kZAxis);
  return m;
}
} // namespace

TEST(V7DimensionRules, PointsOnAMultiline)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgMultiline> m = multiline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {1.0, -1.0});
  ASSERT_EQ(m->getPointsCount(), 3u);
  ASSERT_EQ(m->getProfilesCount(), 2u);
  struct Case
  {
    const char* what;
    OdUInt32 vertex, line;
    bool joint;
    double offset;
    OdGePoint3d expected;
  };
  const Case cases[] = {
    // Along the segment from the vertex, the line's offset to its left.
    {"segment middle", 0, 0, false, 0.5, {5, 1, 0}},
    {"second line", 0, 1, false, 0.25, {2.5, -1, 0}},
    // On the last vertex the segment runs back to the one before, and the
    // side to its left is the other one.
    {"last vertex", 2, 0, false, 0.5, {11, 5, 0}},
    // An inner joint: along the bisector, by the offset over the sine.
    {"inner joint", 1, 0, true, 0.0, {9, 1, 0}},
    {"line past the profiles", 0, 2, false, 0.5, {0, 0, 0}},
    {"vertex past the points", 3, 0, false, 0.5, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdGePoint3d p = odDgV7MultilinePoint(m.get(), c.vertex, c.line, c.joint, c.offset);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9);
    EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    EXPECT_NEAR(p.z, c.expected.z, 1e-9);
  }
  // A joint at the first vertex turns by the origin cap angle: 90 degrees
  // puts it square to the line.
  m->setOriginCapAngle(OdHalfPI);
  const OdGePoint3d cap = odDgV7MultilineJointPoint(m.get(), OdGeVector3d::kZAxis, 0, 1.0);
  EXPECT_NEAR(cap.x, 0.0, 1e-9);
  EXPECT_NEAR(cap.y, 1.0, 1e-9);
  // A cap angle of 0 would divide by its sine: no joint point.
  m->setOriginCapAngle(0.0);
  EXPECT_TRUE(odDgV7MultilineJointPoint(m.get(), OdGeVector3d::kZAxis, 0, 1.0).isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(odDgV7MultilineJointPoint(m.get(), OdGeVector3d::kZAxis, 1, 0.0).isEqualTo(OdGePoint3d(10, 0, 0)));
}
