// The diameter kinds drawn like linear dimensions: across the circle along
// the axis the projection mode chooses, and seen from the side; the frame
// they share (too few points, suppression, the centre mark).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"
#include "OdGeMatrix2d.h"

namespace
{
constexpr double kTol = 1e-9;
constexpr double kPi = 3.14159265358979323846;

using dgntest::DrawnPrimitive;

CDGDimensionPoint point(double x, double y, double z = 0.0, OdUInt16 flags = 0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, z));
  p.setFlags(flags);
  return p;
}

constexpr OdUInt16 kRelative = 0x2;
constexpr OdUInt16 kNoWitness = 0x10;

// A small text, so that it fits between the terminators.
const dimdraw::DimensionSizes kSizes{
  0.2, 0.2, {{0, 0.25}, {1, 0.25}, {3, 0.1}, {4, 0.5}, {5, 0.2}, {6, 0.1}, {8, 0.25}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  // No centre mark unless a case asks for it.
  return dimdraw::makeDimension<Kind>(
    kSizes, [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() & ~(0x1Fu << 26)); }, edit,
    dimdraw::keepTrailingZeros);
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

std::vector<const DrawnPrimitive*> ofKind(const dgntest::KeepingDraw& wd, const char* kind)
{
  std::vector<const DrawnPrimitive*> out;
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == kind)
      out.push_back(&p);
  return out;
}

bool isLine(const DrawnPrimitive* p, const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
{
  return p->kind == "polyline" && p->points.size() == 2 && near(p->points[0], a, tol) && near(p->points[1], b, tol);
}

// The two-point spans lying on the line from q1 to q2: one leaves q1, one
// leaves q2 (the line is cut around its text from either end), and none
// reaches beyond the two ends.
void expectDimensionLine(const dgntest::KeepingDraw& wd, std::size_t from, const OdGePoint3d& q1, const OdGePoint3d& q2)
{
  const OdGeVector3d u = (q2 - q1).normal();
  const double L = q1.distanceTo(q2);
  std::vector<const DrawnPrimitive*> spans;
  for (std::size_t i = from; i < wd.drawn().size(); ++i)
  {
    const DrawnPrimitive& p = wd.drawn()[i];
    if (p.kind != "polyline" || p.points.size() != 2)
      continue;
    const OdGeVector3d a = p.points[0] - q1, b = p.points[1] - q1;
    if (a.crossProduct(u).length() < 1e-9 && b.crossProduct(u).length() < 1e-9)
      spans.push_back(&p);
  }
  ASSERT_GE(spans.size(), 1u);
  bool atQ1 = false, atQ2 = false;
  for (const DrawnPrimitive* p : spans)
  {
    atQ1 = atQ1 || near(p->points[0], q1);
    atQ2 = atQ2 || near(p->points[0], q2);
    for (const OdGePoint3d& q : p->points)
    {
      EXPECT_GE((q - q1).dotProduct(u), -1e-9);
      EXPECT_LE((q - q1).dotProduct(u), L + 1e-9);
    }
  }
  EXPECT_TRUE(atQ1) << q1.x << " " << q1.y;
  EXPECT_TRUE(atQ2) << q2.x << " " << q2.y;
}

std::string textOf(const dgntest::KeepingDraw& wd)
{
  std::string s;
  for (const DrawnPrimitive* t : ofKind(wd, "text"))
    s += t->text;
  return s;
}

class DiameterDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The projection modes choose the dimension line's axis: the world's axes
// (mode 1), the normal to the direction of the text point (mode 2).
TEST_F(DiameterDraw, ParallelAxesWitnessLinesAndDimensionLine)
{
  struct Case
  {
    OdUInt32 mode;
    OdGePoint3d p2;
    OdGePoint3d e1, e2;   // witness line feet
    OdGeVector3d side;    // towards the dimension line
    double distance;      // of the dimension line from the diameter
    OdGePoint3d q1, q2;   // the dimension line as drawn
    double view = 0.0;    // the view option's rotation
  };
  const double s = 1.0 / 5.0;
  const double c30 = std::cos(kPi / 6);
  const OdGeVector3d vx(c30, -0.5, 0), vy(0.5, c30, 0);
  const double L30 = OdGeVector3d(2, 8, 0).dotProduct(vy);
  const std::vector<Case> cases = {
    // Nearer the y axis: the line runs along x above the circle.
    {1, {2, 8, 0}, {-5, 0, 0}, {5, 0, 0}, {0, 1, 0}, 8, {-5, 8, 0}, {5, 8, 0}},
    // Nearer the x axis: the ends are swapped to keep the side on the left.
    {1, {8, 2, 0}, {0, -5, 0}, {0, 5, 0}, {1, 0, 0}, 8, {8, 5, 0}, {8, -5, 0}},
    {1, {-8, 2, 0}, {0, -5, 0}, {0, 5, 0}, {-1, 0, 0}, 8, {-8, -5, 0}, {-8, 5, 0}},
    // Mode 0 with no view option takes the same axes.
    {0, {2, 8, 0}, {-5, 0, 0}, {5, 0, 0}, {0, 1, 0}, 8, {-5, 8, 0}, {5, 8, 0}},
    // A view turned by 30 degrees (the option holds the rotation into
    // the view, so its x axis reads (cos, -sin) in the world): the line
    // runs along the view's x axis, at the text point's distance from it.
    {0, OdGePoint3d(2, 8, 0), OdGePoint3d::kOrigin - 5 * vx, OdGePoint3d::kOrigin + 5 * vx, vy, L30,
     OdGePoint3d::kOrigin - 5 * vx + L30 * vy, OdGePoint3d::kOrigin + 5 * vx + L30 * vy, kPi / 6},
    // Mode 1 keeps the world's axes whatever the view.
    {1, {2, 8, 0}, {-5, 0, 0}, {5, 0, 0}, {0, 1, 0}, 8, {-5, 8, 0}, {5, 8, 0}, kPi / 2},
    // Perpendicular to (3, 4) through the text point, its ends ordered
    // against the view's x axis.
    {2,
     {3, 4, 0},
     {-4, 3, 0},
     {4, -3, 0},
     {3 * s, 4 * s, 0},
     5,
     {-1, 7, 0},
     {7, 1, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " p2 " << c.p2.x << "," << c.p2.y << " view " << c.view);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterParallel>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(c.p2.x, c.p2.y)), eOk);
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (c.mode << 12));
      if (c.view != 0.0)
      {
        OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
        OdGeMatrix2d m;
        m.setToRotation(c.view);
        view->setRotation(m);
        ASSERT_EQ(r.setOption(view.get()), eOk);
      }
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_GE(wd.drawn().size(), 3u);
    // Each witness line ends half a text height beyond the dimension line.
    const OdGeVector3d w = (0.1 + c.distance) * c.side;
    EXPECT_TRUE(isLine(&wd.drawn()[0], c.e1, c.e1 + w));
    EXPECT_TRUE(isLine(&wd.drawn()[1], c.e2, c.e2 + w));
    expectDimensionLine(wd, 2, c.q1, c.q2);
    EXPECT_NE(textOf(wd).find("10.00"), std::string::npos) << textOf(wd);
  }
}

// The witness lines answer to the flags of points 0 and 1; a relative
// circle point gives the radius by its own length.
TEST_F(DiameterDraw, ParallelWitnessFlagsAndRelativePoints)
{
  struct Case
  {
    OdUInt16 flags0, flags1;
    CDGDimensionPoint p1;
    int witnessLines;
    const char* value;
  };
  const std::vector<Case> cases = {
    {0, 0, point(5, 0), 2, "10.00"},
    {kNoWitness, 0, point(5, 0), 1, "10.00"},
    {0, kNoWitness, point(5, 0), 1, "10.00"},
    {kNoWitness, kNoWitness, point(5, 0), 0, "10.00"},
    // Relative to a centre at (7, 7): radius 3 wherever the centre is.
    {0, 0, point(0, 3, 0, kRelative), 2, "6.00"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterParallel>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(7, 7, 0, c.flags0)), eOk);
      CDGDimensionPoint p1 = c.p1;
      p1.setFlags(static_cast<OdUInt16>(p1.flags() | c.flags1));
      if (!dgdim::isRelative(p1))
        p1.setPoint(OdGePoint3d(12, 7, 0));
      ASSERT_EQ(r.appendPoint(p1), eOk);
      ASSERT_EQ(r.appendPoint(point(9, 15)), eOk);
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (1u << 12));
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const double R = dgdim::isRelative(c.p1) ? 3.0 : 5.0;
    const OdGePoint3d e1(7 - R, 7, 0), e2(7 + R, 7, 0);
    const OdGeVector3d w(0, 8.1, 0);
    int seen = 0;
    bool atE1 = false, atE2 = false;
    for (const DrawnPrimitive* p : ofKind(wd, "polyline"))
    {
      atE1 = atE1 || isLine(p, e1, e1 + w);
      atE2 = atE2 || isLine(p, e2, e2 + w);
    }
    seen = int(atE1) + int(atE2);
    EXPECT_EQ(seen, c.witnessLines);
    EXPECT_EQ(atE1, (c.flags0 & kNoWitness) == 0);
    EXPECT_EQ(atE2, (c.flags1 & kNoWitness) == 0);
    expectDimensionLine(wd, 0, e1 + OdGeVector3d(0, 8, 0), e2 + OdGeVector3d(0, 8, 0));
    EXPECT_NE(textOf(wd).find(c.value), std::string::npos) << textOf(wd);
  }
}

// A text point on the centre gives modes 2 and 3 no direction: the
// dimension's x axis stands in and the diameter itself is dimensioned;
// modes 0 and 1 fall back to their axes as well. Nothing throws.
TEST_F(DiameterDraw, ParallelTextPointOnTheCentreDrawsTheDiameter)
{
  for (OdUInt32 mode : {0u, 1u, 2u, 3u})
  {
    SCOPED_TRACE(mode);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterParallel>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (mode << 12));
    });
    dgntest::KeepingDraw wd;
    bool drawn = false;
    EXPECT_NO_THROW(drawn = dim->worldDraw(&wd));
    EXPECT_TRUE(drawn);
    ASSERT_GE(wd.drawn().size(), 3u);
    // Witness lines of half a text height at the diameter's ends.
    for (int i = 0; i < 2; ++i)
    {
      const DrawnPrimitive& l = wd.drawn()[i];
      ASSERT_EQ(l.points.size(), 2u);
      EXPECT_NEAR(l.points[0].distanceTo(l.points[1]), 0.1, kTol);
      EXPECT_NEAR(l.points[0].distanceTo(OdGePoint3d()), 5.0, kTol);
    }
    EXPECT_NE(textOf(wd).find("10.00"), std::string::npos);
  }
}

// The centre mark crosses the centre along the dimension line's axes,
// after everything else.
TEST_F(DiameterDraw, ParallelCentreMark)
{
  for (bool mark : {false, true})
  {
    SCOPED_TRACE(mark);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterParallel>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(1, 1)), eOk);
      ASSERT_EQ(r.appendPoint(point(6, 1)), eOk);
      ASSERT_EQ(r.appendPoint(point(3, 9)), eOk);
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (1u << 12));
      if (mark)
        r.setTemplateFlags(r.getTemplateFlags() | (1u << 26));
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const auto& d = wd.drawn();
    ASSERT_GE(d.size(), 2u);
    const bool last = isLine(&d[d.size() - 2], OdGePoint3d(1.25, 1, 0), OdGePoint3d(0.75, 1, 0)) &&
                      isLine(&d[d.size() - 1], OdGePoint3d(1, 1.25, 0), OdGePoint3d(1, 0.75, 0));
    EXPECT_EQ(last, mark);
  }
}

// Seen from the side: the diameter in the direction of the text point,
// witness lines along the normal from beyond the dimension line to short
// of the plane, on the text point's side.
TEST_F(DiameterDraw, PerpendicularWitnessLinesAndDimensionLine)
{
  struct Case
  {
    OdGePoint3d p2;
    OdUInt16 flags1, flags2;
    bool witnessE1, witnessE2;
    double from, to, h; // witness line heights along z, dimension line height
  };
  const std::vector<Case> cases = {
    {{0, 3, 6}, 0, 0, true, true, 6.25, 0.25, 6},
    {{0, 3, -6}, 0, 0, true, true, -6.25, -0.25, -6},
    // In the plane: from k to g above each end; the line is the diameter.
    {{0, 3, 0}, 0, 0, true, true, 0.25, 0.25, 0},
    // Points 1 and 2 switch the two witness lines, not point 0.
    {{0, 3, 6}, kNoWitness, 0, false, true, 6.25, 0.25, 6},
    {{0, 3, 6}, 0, kNoWitness, true, false, 6.25, 0.25, 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.p2.z << " flags " << c.flags1 << "/" << c.flags2);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterPerpendicular>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0, 0, kNoWitness)), eOk);
      ASSERT_EQ(r.appendPoint(point(4, 0, 0, c.flags1)), eOk);
      ASSERT_EQ(r.appendPoint(point(c.p2.x, c.p2.y, c.p2.z, c.flags2)), eOk);
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const OdGePoint3d e1(0, 4, 0), e2(0, -4, 0);
    const OdGeVector3d z = OdGeVector3d::kZAxis;
    std::size_t i = 0;
    if (c.witnessE1)
    {
      ASSERT_GT(wd.drawn().size(), i);
      EXPECT_TRUE(isLine(&wd.drawn()[i++], e1 + c.from * z, e1 + c.to * z));
    }
    if (c.witnessE2)
    {
      ASSERT_GT(wd.drawn().size(), i);
      EXPECT_TRUE(isLine(&wd.drawn()[i++], e2 + c.from * z, e2 + c.to * z));
    }
    expectDimensionLine(wd, i, e1 + c.h * z, e2 + c.h * z);
    EXPECT_NE(textOf(wd).find("8.00"), std::string::npos) << textOf(wd);
  }
}

// A relative circle point is read as a location; a text point on the
// normal through the centre lays the diameter along the normal.
TEST_F(DiameterDraw, PerpendicularReadsPointsAsStored)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterPerpendicular>([&](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(10, 0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 3, 0, kRelative)), eOk); // 10.44 from the centre as a location
    ASSERT_EQ(r.appendPoint(point(10, 0, 6)), eOk);
  });
  dgntest::KeepingDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const double R = std::sqrt(109.0);
  EXPECT_NE(textOf(wd).find("20.88"), std::string::npos) << textOf(wd);
  // E1 = P0 + R * N: the witness line at E1 runs along the normal.
  ASSERT_GE(wd.drawn().size(), 1u);
  EXPECT_TRUE(isLine(&wd.drawn()[0], OdGePoint3d(10, 0, R + 6.25), OdGePoint3d(10, 0, R + 0.25), 1e-9));
}

// The side view's centre mark follows the dimension's own axes, also when
// the view turns the text directions.
TEST_F(DiameterDraw, PerpendicularCentreMarkKeepsTheDimensionsAxes)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterPerpendicular>([&](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 3, 6)), eOk);
    r.setTemplateFlags(r.getTemplateFlags() | (1u << 26));
    OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
    OdGeMatrix2d m;
    m.setToRotation(kPi / 6);
    view->setRotation(m);
    ASSERT_EQ(r.setOption(view.get()), eOk);
  });
  dgntest::KeepingDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto& d = wd.drawn();
  ASSERT_GE(d.size(), 2u);
  EXPECT_TRUE(isLine(&d[d.size() - 2], OdGePoint3d(0.25, 0, 0), OdGePoint3d(-0.25, 0, 0)));
  EXPECT_TRUE(isLine(&d[d.size() - 1], OdGePoint3d(0, 0.25, 0), OdGePoint3d(0, -0.25, 0)));
}

// The frame: fewer than three points, or a suppressed drawing, draw
// nothing and count as drawn.
TEST_F(DiameterDraw, TooFewPointsOrSuppressionDrawNothing)
{
  struct Case
  {
    int points;
    OdUInt32 suppressed;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}})
    for (int kind = 0; kind < 2; ++kind)
    {
      SCOPED_TRACE(testing::Message() << c.points << " points, kind " << kind);
      const auto edit = [&](EDimension& r) {
        for (int i = 0; i < c.points; ++i)
          ASSERT_EQ(r.appendPoint(point(i, 2 * i, i)), eOk);
        r.fixedPartForChange().suppressed = c.suppressed;
        r.setTemplateFlags(r.getTemplateFlags() | (1u << 26));
      };
      OdSmartPtr<OdDgDimension> dim = kind == 0 ? makeDimension<OdDgDimDiameterParallel>(edit)
                                                : makeDimension<OdDgDimDiameterPerpendicular>(edit);
      dgntest::KeepingDraw wd;
      EXPECT_TRUE(dim->worldDraw(&wd));
      EXPECT_TRUE(wd.drawn().empty());
    }
}

// The text of point 0 is built once and kept: drawn again from a record
// whose circle point moved it shows the value it was built for; once the
// record is stored (which drops the cache) it shows the new one.
TEST_F(DiameterDraw, CachedTextKeepsItsValueUntilTheRecordChanges)
{
  for (int kind = 0; kind < 2; ++kind)
  {
    SCOPED_TRACE(kind);
    const auto edit = [&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(2, 8, 3)), eOk);
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (1u << 12));
    };
    OdSmartPtr<OdDgDimension> dim = kind == 0 ? makeDimension<OdDgDimDiameterParallel>(edit)
                                              : makeDimension<OdDgDimDiameterPerpendicular>(edit);
    const auto draw = [&](const EDimension& r) {
      dgntest::KeepingDraw wd;
      if (kind == 0)
        EXPECT_TRUE(dim->drawDiameterParallel(r, &wd));
      else
        EXPECT_TRUE(dim->drawDiameterPerpendicular(r, &wd));
      return textOf(wd);
    };
    EDimension moved = dim->dimensionRecord();
    EXPECT_NE(draw(moved).find("10.00"), std::string::npos);
    moved.point(1).setPoint(OdGePoint3d(7, 0, 0));
    EXPECT_NE(draw(moved).find("10.00"), std::string::npos) << draw(moved);
    ASSERT_EQ(dim->setDimensionRecord(moved), eOk);
    dim->recordChanged();
    EXPECT_NE(draw(dim->dimensionRecord()).find("14.00"), std::string::npos) << draw(dim->dimensionRecord());
  }
}

// An annotative dimension draws under its element lock what the plain one
// draws, and its record keeps its sizes.
TEST_F(DiameterDraw, AnnotativeDimensionsDrawTheSameAndKeepTheirSizes)
{
  std::vector<std::vector<OdGePoint3d>> drawn[2];
  for (int annotative = 0; annotative < 2; ++annotative)
  {
    SCOPED_TRACE(annotative);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameterParallel>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(2, 8)), eOk);
      r.setTemplateFlags(r.getTemplateFlags() | (1u << 26));
    });
    if (annotative)
      dim->setAnnotative(true);
    EXPECT_EQ(dim->getUseAnnotationScale(), annotative != 0);
    const EDimension before = dim->dimensionRecord();
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    for (const DrawnPrimitive& p : wd.drawn())
      drawn[annotative].push_back(p.points);
    const EDimension after = dim->dimensionRecord();
    EXPECT_EQ(after.fixedPart().textHeight, before.fixedPart().textHeight);
    EXPECT_EQ(after.fixedPart().textWidth, before.fixedPart().textWidth);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(after.fixedPart().geometryDistances[i], before.fixedPart().geometryDistances[i]) << i;
  }
  ASSERT_FALSE(drawn[0].empty());
  EXPECT_EQ(drawn[0], drawn[1]);
}
