// The drawing of the angle and arc kinds: the fit for an arc, where an arc
// meets a text box, the segment context's layouts and the kinds' walk
// over their points, in a recording draw and on the real drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgModelUnits.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimDrawAngular.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "module/DgModule.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "text/DgTextElements.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

class ArcDraw : public OdGiWorldDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
              double width, double oblique, const OdString& msg) override
    {
      RecordingGeometry::text(position, normal, direction, height, width, oblique, msg);
      drawn.back().normal = direction;
      for (int i = 0; i < msg.getLength(); ++i)
        drawn.back().text += static_cast<char>(msg[i]);
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      drawn.back().normal = direction;
    }
  };
  ArcDraw() { geo.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  std::vector<const dgntest::DrawnPrimitive*> of(const char* kind) const
  {
    std::vector<const dgntest::DrawnPrimitive*> out;
    for (const auto& p : geo.drawn)
      if (p.kind == kind)
        out.push_back(&p);
    return out;
  }
  std::vector<std::string> texts() const
  {
    std::vector<std::string> out;
    for (const auto* p : of("text"))
      out.push_back(p->text);
    return out;
  }
  mutable Geometry geo;
  mutable OdGiDummySubEntityTraits traits;
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

CDGDimensionPoint point(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

// A point whose text is centred on its segment (justification 2).
CDGDimensionPoint centred(CDGDimensionPoint p)
{
  p.setFlags(static_cast<OdUInt16>(p.flags() | 0x80u));
  return p;
}

const dimdraw::DimensionSizes kSizes{0.25, 0.25, {{0, 0.5}, {1, 0.25}, {3, 0.1}, {4, 0.5}, {5, 0.2}, {6, 0.1}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  // Trailing zeros kept before the case's edit, which may drop them.
  return dimdraw::makeDimension<Kind>(kSizes, dimdraw::keepTrailingZeros, edit);
}

// The distance of an arc's three points from `c`, the largest difference
// from `radius`.
double radiusError(const dgntest::DrawnPrimitive& arc, const OdGePoint3d& c, double radius)
{
  double worst = 0.0;
  for (const OdGePoint3d& p : arc.points)
    worst = std::max(worst, std::fabs(p.distanceTo(c) - radius));
  return worst;
}

// The sweep of a recorded three-point arc about +z (0 to 2 pi).
double sweepOf(const dgntest::DrawnPrimitive& arc, const OdGePoint3d& c)
{
  const auto ang = [&](const OdGePoint3d& p) { return std::atan2(p.y - c.y, p.x - c.x); };
  double a0 = ang(arc.points[0]), a1 = ang(arc.points[1]), a2 = ang(arc.points[2]);
  double s1 = a1 - a0, s2 = a2 - a1;
  while (s1 < 0)
    s1 += 2 * kPi;
  while (s2 < 0)
    s2 += 2 * kPi;
  return s1 + s2;
}

class AngularDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST(AngularFit, ByFitOption)
{
  // d = 1, g = 0.25, text arc 2 (width 2): F = 2d + tA + 2g = 4.5.
  struct Case
  {
    OdUInt32 option;
    double length;
    bool terminatorsInside, textInside;
  };
  const Case cases[] = {
    {4, 4.5, true, true},  {4, 4.4, false, true},  {5, 4.5, true, true},  {5, 2.1, true, false},
    {5, 2.0, false, false}, {6, 4.5, true, true},  {6, 4.4, false, false}, {7, 4.5, true, true},
    {7, 2.5, false, true}, {7, 2.4, false, false}, {0, 3.5, true, true},  {0, 3.4, false, true},
    {3, 2.5, false, false}, {8, 0.1, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " length " << c.length);
    const dgdim::ArcFit f = dgdim::arcFitByOption(c.option, c.length, 1.0, 2.0, 0.25, 2.0, 10.0);
    EXPECT_EQ(f.terminatorsInside, c.terminatorsInside);
    EXPECT_EQ(f.textInside, c.textInside);
  }
  // Option 7 with a long minimum leader: the terminators go in from 2d on.
  EXPECT_TRUE(dgdim::arcFitByOption(7, 3.0, 1.5, 0.5, 0.1, 0.5, 10.0).terminatorsInside);
  EXPECT_FALSE(dgdim::arcFitByOption(7, 3.0, 1.5, 0.5, 0.1, 0.5, 10.0).textInside);
  EXPECT_FALSE(dgdim::arcFitByOption(7, 2.9, 1.5, 0.5, 0.1, 0.5, 10.0).terminatorsInside);
  // Above 7 the text goes in while it is no wider than the diameter.
  EXPECT_FALSE(dgdim::arcFitByOption(9, 100.0, 1.0, 2.0, 0.25, 2.5, 1.0).textInside);
}

TEST(AngularFit, OffsetTextByRecordAndByOffset)
{
  struct Case
  {
    bool byRecord;
    OdUInt32 j;
    double offset;
    bool inside;
    bool active;
    OdUInt32 jAfter;
  };
  const Case cases[] = {
    {true, 1, 0.0, true, false, 1},  {true, 1, 0.0, false, true, 0}, {true, 0, 0.0, false, false, 0},
    {true, 0, 0.5, true, true, 0},   {false, 2, 0.5, true, true, 2}, {false, 2, 1e-11, false, false, 2},
    {false, 3, -0.5, false, true, 3},
  };
  for (const Case& c : cases)
  {
    OdUInt32 j = c.j;
    EXPECT_EQ(dgdim::arcTextOffsetActive(c.byRecord, j, c.offset, c.inside), c.active);
    EXPECT_EQ(j, c.jAfter);
  }
}

TEST(AngularFit, TextArcAndChordAngle)
{
  EXPECT_NEAR(dgdim::textArcLength(2.0, 1.0), kPi, 1e-12);
  EXPECT_NEAR(dgdim::textArcLength(1.0, 1.0), 2 * std::asin(0.5), 1e-12);
  // Wider than the diameter: the width itself.
  EXPECT_DOUBLE_EQ(dgdim::textArcLength(3.0, 1.0), 3.0);
  // A chord of the radius subtends 60 degrees; of the diameter, none.
  EXPECT_NEAR(dgdim::chordAngle(1.0, 1.0), kPi / 3, 1e-12);
  EXPECT_DOUBLE_EQ(dgdim::chordAngle(2.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(dgdim::chordAngle(1.0, 0.0), 0.0);
}

TEST(AngularFit, ArcMeetsTheTextBox)
{
  // A circle of radius 10 about the origin; a box 2 by 1 centred at (0,
  // 10), looked at from below (the centre): its lower side y = 9.5 and its
  // side towards +x, x = 1, face the arc.
  dgdim::AngularArc arc;
  arc.radius = 10.0;
  arc.sweep = 2 * kPi;
  dgdim::ArcTextBox box;
  box.centre = OdGePoint3d(0, 10, 0);
  box.reference = OdGeVector3d(0.1, -1, 0);
  OdGePoint3d hit;
  ASSERT_TRUE(dgdim::findArcTextBoxIntersection(arc, hit, true, 2.0, 1.0, box));
  // The smallest angle counter-clockwise from straight up: the lower
  // side's crossing on the left, (-sqrt(100 - 90.25), 9.5).
  EXPECT_TRUE(near(hit, OdGePoint3d(-std::sqrt(100 - 90.25), 9.5, 0), 1e-9)) << hit.x << " " << hit.y;
  ASSERT_TRUE(dgdim::findArcTextBoxIntersection(arc, hit, false, 2.0, 1.0, box));
  // The largest, just short of a full turn: x = 1 on the upper half.
  EXPECT_TRUE(near(hit, OdGePoint3d(1, std::sqrt(99.0), 0), 1e-9)) << hit.x << " " << hit.y;
  // An arc that stops short of the box meets nothing.
  arc.sweep = kPi / 4;
  EXPECT_FALSE(dgdim::findArcTextBoxIntersection(arc, hit, true, 2.0, 1.0, box));
  // Nor does a circle far inside the box's sides.
  arc.sweep = 2 * kPi;
  arc.radius = 0.1;
  EXPECT_FALSE(dgdim::findArcTextBoxIntersection(arc, hit, true, 2.0, 1.0, box));
}

// Three points at right angles, k = 1, |S - C| = 2: an arc of radius 3 over
// pi / 2, witness lines from the points out to 3 + e.
TEST_F(AngularDraw, RightAngleArcWitnessLinesAndText)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0, 1.0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 2))), eOk);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  const auto arcs = wd.of("arc");
  // The text above the arc leaves it whole.
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_TRUE(near(arcs[0]->points[0], OdGePoint3d(3, 0, 0)));
  EXPECT_TRUE(near(arcs[0]->points[2], OdGePoint3d(0, 3, 0)));
  double swept = 0.0;
  for (const auto* a : arcs)
  {
    EXPECT_LE(radiusError(*a, OdGePoint3d::kOrigin, 3.0), 1e-9);
    swept += sweepOf(*a, OdGePoint3d::kOrigin);
  }
  EXPECT_NEAR(swept, kPi / 2, 1e-9);
  bool startWitness = false, endWitness = false;
  for (const auto* l : wd.of("polyline"))
  {
    if (l->points.size() != 2)
      continue;
    startWitness |= near(l->points[0], OdGePoint3d(2.5, 0, 0)) && near(l->points[1], OdGePoint3d(3.25, 0, 0));
    endWitness |= near(l->points[0], OdGePoint3d(0, 2.5, 0)) && near(l->points[1], OdGePoint3d(0, 3.25, 0));
  }
  EXPECT_TRUE(startWitness);
  EXPECT_TRUE(endWitness);
  // The one-value text shows the angle times the start point's distance
  // from the vertex (2): the length of that arc.
  EXPECT_EQ(wd.texts(), std::vector<std::string>{"3.14"});
}

// An end point 270 degrees on from the start: the arc takes the longer way
// round; with the reversed flag the text shows 2 pi - a.
TEST_F(AngularDraw, LongWayRoundAndReversed)
{
  for (bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(2, 0, 1.0)), eOk);
      ASSERT_EQ(r.appendPoint(centred(point(0, -2))), eOk);
      if (reversed)
        r.fixedPartForChange().auxShort = static_cast<OdInt16>(r.fixedPart().auxShort | (1 << 4));
    });
    ArcDraw wd;
    dim->worldDraw(&wd);
    double swept = 0.0, lowestX = 0.0;
    for (const auto* a : wd.of("arc"))
    {
      EXPECT_LE(radiusError(*a, OdGePoint3d::kOrigin, 3.0), 1e-9);
      swept += sweepOf(*a, OdGePoint3d::kOrigin);
      for (const OdGePoint3d& p : a->points)
        lowestX = std::min(lowestX, p.x);
    }
    // The angle times the start point's distance 2.
    EXPECT_EQ(wd.texts(), std::vector<std::string>{reversed ? "3.14" : "9.42"});
    if (!reversed)
    {
      // The three quarters, their middle at 135 degrees.
      EXPECT_NEAR(swept, 1.5 * kPi, 1e-9);
      ASSERT_EQ(wd.of("arc").size(), 1u);
      EXPECT_TRUE(near(wd.of("arc")[0]->points[1], OdGePoint3d(-3 / std::sqrt(2.0), 3 / std::sqrt(2.0), 0)));
      EXPECT_LT(lowestX, -2.1);
    }
    else
    {
      // From the end point's direction round to the start's.
      ASSERT_EQ(wd.of("arc").size(), 1u);
      EXPECT_TRUE(near(wd.of("arc")[0]->points[0], OdGePoint3d(0, -3, 0)));
      EXPECT_NEAR(swept, 0.5 * kPi, 1e-9);
    }
  }
}

// Four points: the location kinds measure both angles from point 1, the
// size kinds each from the previous end point.
TEST_F(AngularDraw, LocationAndSizeChains)
{
  const auto build = [](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 4)), eOk);
    ASSERT_EQ(r.appendPoint(point(-4, 0)), eOk);
  };
  ArcDraw location, size;
  makeDimension<OdDgDimAngleLocation>(build)->worldDraw(&location);
  makeDimension<OdDgDimAngleSize>(build)->worldDraw(&size);
  // The angles (pi / 2 and pi, or pi / 2 twice) times the distance 4.
  EXPECT_EQ(location.texts(), (std::vector<std::string>{"6.28", "12.57"}));
  EXPECT_EQ(size.texts(), (std::vector<std::string>{"6.28", "6.28"}));
}

// Stacked, stack offset 0, template bit 19, text height 0.25: each further
// arc 1.0 farther out, all from point 1.
TEST_F(AngularDraw, StackedArcsMoveOut)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleLocation>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 4)), eOk);
    ASSERT_EQ(r.appendPoint(point(-4, 0)), eOk);
    r.setTemplateFlags(r.getTemplateFlags() | (1u << 15) | (1u << 19));
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  std::map<long, int> radii;
  for (const auto* a : wd.of("arc"))
    ++radii[std::lround(a->points[0].distanceTo(OdGePoint3d::kOrigin) * 1000)];
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_EQ(radii.begin()->first, 4000);
  EXPECT_EQ(radii.rbegin()->first, 5000);
  // Point 1's distance 4 for both arcs, however far out they are drawn.
  EXPECT_EQ(wd.texts(), (std::vector<std::string>{"6.28", "12.57"}));
}

// The segment context on its own: a full turn draws a closed arc; text too
// long for the arc goes outside, the terminators turn out on leader arcs
// of d / R each.
TEST_F(AngularDraw, SegmentContextFullTurnAndOuterLeaders)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 2)), eOk);
    r.setInfoCode3(6);
  });
  const EDimension record = dim->dimensionRecord();
  OdDgDimTextDrawCreator creator;
  ArcDraw wd;
  OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 0, true, false, false);
  text->computeTexts(*dim, &record, &wd, 0, 2 * kPi, 0.0);
  OdDgDimAngularSegmentDrawer drawer;
  drawer.draw(dim.get(), &record, &wd, text.get(), 2, 0, 0, 1, OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0),
              OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, true);
  EXPECT_TRUE(wd.geo.drawn.empty()) << "nothing before init";
  drawer.init(dim.get(), &record, text.get());
  ASSERT_TRUE(drawer.isValid());
  EXPECT_EQ(drawer.fitOption(), 6u);
  EXPECT_DOUBLE_EQ(drawer.minLeader(), 0.5);
  EXPECT_DOUBLE_EQ(drawer.textWidth(), text->getRightEdge(false));

  // Start and end alike, the angle not 0: the whole circle.
  drawer.draw(dim.get(), &record, &wd, text.get(), 2, 0, 0, 2 * kPi, OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 0),
              OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, true);
  ASSERT_EQ(wd.of("circle").size(), 1u);
  EXPECT_NEAR(wd.of("circle")[0]->points[1].x, 2.0, 1e-12);

  // A short arc (0.2 radians of radius 2, 0.4 long) by option 6: neither
  // text nor terminators fit; two leader arcs of 0.5 / 2 radians outside
  // the ends, no arc between (no inner line).
  ArcDraw out;
  const OdGePoint3d e(2 * std::cos(0.2), 2 * std::sin(0.2), 0);
  drawer.draw(dim.get(), &record, &out, text.get(), 2, 0, 0, 0.2, OdGePoint3d(2, 0, 0), e, OdGePoint3d::kOrigin,
              OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, true);
  const auto arcs = out.of("arc");
  ASSERT_EQ(arcs.size(), 2u);
  for (const auto* a : arcs)
    EXPECT_NEAR(sweepOf(*a, OdGePoint3d::kOrigin), 0.25, 1e-9);
  EXPECT_TRUE(near(arcs[0]->points[2], OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(near(arcs[1]->points[0], e));
  EXPECT_EQ(out.texts().size(), 1u);
}

// Justification 1 on the arc: the text's arc starts max(3 h, g) along the
// arc from its start; the arc is broken there.
TEST_F(AngularDraw, LeftJustifiedTextStartsThreeTextHeightsIn)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 10)), eOk);
    // On the arc, which is broken around the text.
    r.setExtendedMode(0);
  });
  const EDimension record = dim->dimensionRecord();
  OdDgDimTextDrawCreator creator;
  ArcDraw wd;
  OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 0, true, false, false);
  text->computeTexts(*dim, &record, &wd, 0, kPi / 2, 0.0);
  OdDgDimAngularSegmentDrawer drawer;
  drawer.init(dim.get(), &record, text.get());
  drawer.draw(dim.get(), &record, &wd, text.get(), 1, 0, 0, kPi / 2, OdGePoint3d(10, 0, 0), OdGePoint3d(0, 10, 0),
              OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, true);
  const auto arcs = wd.of("arc");
  ASSERT_EQ(arcs.size(), 2u);
  // The text's arc starts 3 h = 0.75 in; the first part ends one margin
  // (0.1) before it, the second starts one margin after it.
  EXPECT_NEAR(sweepOf(*arcs[0], OdGePoint3d::kOrigin) * 10, 0.65, 1e-9);
  const double tA = dgdim::textArcLength(text->getRightEdge(false), 10.0);
  EXPECT_NEAR(sweepOf(*arcs[1], OdGePoint3d::kOrigin) * 10, 5 * kPi - 0.75 - tA - 0.1, 1e-9);
}

TEST_F(AngularDraw, ExplodeGivesElements)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimArcSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(3, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 3)), eOk);
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(dim->explode(pieces), eOk);
  int arcs = 0, lines = 0;
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(p.get());
    ASSERT_TRUE(e);
    arcs += e->getElementType() == 16;
    lines += e->getElementType() == 3 || e->getElementType() == 4;
  }
  EXPECT_GE(arcs, 1);
  EXPECT_GE(lines, 2);
  EXPECT_FALSE(dim->isBeingExploded());
}

// The angular dimensions of the real drawings draw arcs and a text each,
// near their stored range.
TEST(AngularDrawFiles, AngularKindsDrawArcsAndText)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<int, int> seen, withArc, withText;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      const int kind = dim->getKindTypeCode();
      if (!((kind >= 5 && kind <= 10) || kind == 50 || kind == 51))
        return;
      ++seen[kind];
      ArcDraw wd;
      EXPECT_NO_THROW(dim->worldDraw(&wd));
      withArc[kind] += !wd.of("arc").empty() || !wd.of("circle").empty();
      withText[kind] += !wd.of("text").empty();
      OdGeExtents3d range;
      if (dim->getGeomExtents(range) != eOk || !range.isValidExtents())
        return;
      const double size = std::max(range.maxPoint().distanceTo(range.minPoint()), 1.0);
      for (const auto& p : wd.geo.drawn)
        for (const OdGePoint3d& q : p.points)
        {
          if (p.kind == "circle" && &q != &p.points[0])
            continue;
          const OdGePoint3d lo = range.minPoint(), hi = range.maxPoint();
          EXPECT_LE(std::max({lo.x - q.x, q.x - hi.x, lo.y - q.y, q.y - hi.y, 0.0}), size) << p.kind;
        }
    });
  });
  ASSERT_EQ(seen.size(), 8u);
  for (const auto& kv : seen)
  {
    SCOPED_TRACE(kv.first);
    EXPECT_EQ(withArc[kv.first], kv.second);
    EXPECT_EQ(withText[kv.first], kv.second);
  }
}

// What init reads: the text placement locked to the line (placement 1 with
// flag bit 9) counts as on the line; without the geometry switch the
// minimum leader is twice the terminator width.
TEST_F(AngularDraw, SegmentContextSettings)
{
  struct Case
  {
    OdUInt32 placement;
    bool lock;
    bool useMinLeader;
    OdUInt32 placementRead;
    double minLeader;
  };
  const Case cases[] = {
    {1, false, true, 1, 0.5}, {1, true, true, 0, 0.5}, {2, true, true, 2, 0.5}, {0, false, false, 0, 0.4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.placement << " " << c.lock << " " << c.useMinLeader);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(0, 2)), eOk);
      r.setExtendedMode(c.placement);
      if (c.lock)
        r.setDimFlags(r.getDimFlags() | (1u << 9));
      if (!c.useMinLeader)
        r.setNumberedInfoFlag(EDimension::kUseMinLeaderFlag, false, true);
    });
    const EDimension record = dim->dimensionRecord();
    OdDgDimTextDrawCreator creator;
    ArcDraw wd;
    OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 0, true, false, false);
    text->computeTexts(*dim, &record, &wd, 0, 1.0, 0.0);
    OdDgDimAngularSegmentDrawer drawer;
    drawer.init(dim.get(), &record, nullptr);
    EXPECT_FALSE(drawer.isValid());
    drawer.init(dim.get(), &record, text.get());
    ASSERT_TRUE(drawer.isValid());
    EXPECT_EQ(drawer.textPlacement(), c.placementRead);
    EXPECT_DOUBLE_EQ(drawer.minLeader(), c.minLeader);
    EXPECT_DOUBLE_EQ(drawer.terminatorWidth(), 0.2);
    EXPECT_DOUBLE_EQ(drawer.terminatorHeight(), 0.1);
    EXPECT_DOUBLE_EQ(drawer.textMargin(), 0.1);
    EXPECT_DOUBLE_EQ(drawer.textHeight(), text->getHeight(false));
  }
}

// A short arc by fit option 6: the text goes before the start, reading
// away from the arc and upright in the view; the terminators turn out on
// leader arcs of d / R.
TEST_F(AngularDraw, TextOutsideTheArcGoesBeforeTheStart)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(2 * std::cos(0.2), 2 * std::sin(0.2)))), eOk);
    r.setInfoCode3(6);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  const auto arcs = wd.of("arc");
  ASSERT_EQ(arcs.size(), 2u);
  for (const auto* a : arcs)
    EXPECT_NEAR(sweepOf(*a, OdGePoint3d::kOrigin), 0.25, 1e-9);
  const OdGePoint3d origin = getDimTextOrigin(dim.get(), 0);
  const OdGeVector3d direction = getDimTextDirection(dim.get(), 0);
  // Before the start (below the x axis), read upwards from the far end.
  EXPECT_LT(origin.y, 0.0);
  EXPECT_GT(direction.y, 0.9);
  EXPECT_GT(direction.x, 0.0);
  // Text does not lie on the arc: the lookups say so.
  EXPECT_FALSE(getDimTextFlag(dim.get(), 0));
}

namespace
{
// An angle of a quarter arc of radius 5 whose text point carries a text
// offset of 2 under an offset option of straight leaders.
OdSmartPtr<OdDgDimension> offsetTextAngle(bool horizontal, bool textOffsetFlag)
{
  return makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
    if (horizontal)
      r.setDimFlags(r.getDimFlags() | (1u << 10));
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
    CDGDimensionPoint e = centred(point(0, 5));
    e.setSecondOffset(2.0);
    ASSERT_EQ(r.appendPoint(e), eOk);
    OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(OdDgDimOption::kOffset);
    OdDgDimOptionOffset* offset = dynamic_cast<OdDgDimOptionOffset*>(option.get());
    ASSERT_TRUE(offset);
    offset->setBits4to7(1);
    ASSERT_EQ(r.setOption(option.get()), eOk);
    r.setInfoFlagC8(textOffsetFlag);
  });
}

// Whether a leader runs to the quarter arc's middle from beyond it.
bool leaderToTheArcsMiddle(const ArcDraw& wd)
{
  const OdGePoint3d mid(5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0);
  bool leader = false;
  for (const auto* l : wd.of("polyline"))
    leader |= l->points.size() == 2 && near(l->points[1], mid) && l->points[0].distanceTo(mid) > 0.5;
  return leader;
}
} // namespace

// A text offset sets the text off the middle of the arc: the arc is drawn
// whole and a leader runs from the text to the arc's middle.
TEST_F(AngularDraw, OffsetTextHasALeaderToTheArcsMiddle)
{
  for (bool horizontal : {false, true})
  {
    SCOPED_TRACE(horizontal);
    OdSmartPtr<OdDgDimension> dim = offsetTextAngle(horizontal, false);
    ArcDraw wd;
    dim->worldDraw(&wd);
    ASSERT_EQ(wd.of("arc").size(), 1u);
    EXPECT_NEAR(sweepOf(*wd.of("arc")[0], OdGePoint3d::kOrigin), kPi / 2, 1e-9);
    EXPECT_TRUE(leaderToTheArcsMiddle(wd));
    // The text sits out beyond the arc's middle; level text reads along the
    // view's x direction.
    EXPECT_GT(getDimTextOrigin(dim.get(), 0).distanceTo(OdGePoint3d::kOrigin), 5.0);
    if (horizontal)
      EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(OdGeVector3d::kXAxis));
    EXPECT_EQ(wd.texts(), std::vector<std::string>{"7.85"}); // pi / 2 times 5
  }
}

// The record's text-offset flag (bit 8 of the info linkage's fit word)
// keeps a placed text that fits on its arc: the point's text offset then
// draws no leader.
TEST_F(AngularDraw, TheRecordsTextOffsetFlagKeepsAFittingTextOnTheArc)
{
  std::vector<double> distances;
  for (bool flag : {false, true})
  {
    SCOPED_TRACE(flag);
    OdSmartPtr<OdDgDimension> dim = offsetTextAngle(false, flag);
    ArcDraw wd;
    dim->worldDraw(&wd);
    EXPECT_EQ(leaderToTheArcsMiddle(wd), !flag);
    // Set off, the text sits farther out than on the arc.
    distances.push_back(getDimTextOrigin(dim.get(), 0).distanceTo(OdGePoint3d::kOrigin));
  }
  ASSERT_EQ(distances.size(), 2u);
  EXPECT_GT(distances[0], distances[1] + 0.25);
}

// Horizontal text: level in the view, the arc broken where it enters and
// leaves the text's box, one margin either side.
TEST_F(AngularDraw, HorizontalTextBreaksTheArcAtItsBox)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 10))), eOk);
    r.setDimFlags(r.getDimFlags() | (1u << 10));
    r.setExtendedMode(0);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  const auto arcs = wd.of("arc");
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(OdGeVector3d::kXAxis));
  // The box centred on the arc's middle, as the text's span measures it.
  dgdim::ArcFrame frame;
  double s = 0, e = 0;
  ArcDraw probe;
  OdDgDimTextDrawCreator creator;
  const EDimension record = dim->dimensionRecord();
  OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 0, true, false, false);
  text->computeTexts(*dim, &record, &probe, 0, kPi / 2, 0.0);
  ASSERT_TRUE(dgdim::getArcTextGap(s, e, 10, kPi / 4, text->getRightEdge(false), text->getHeight(false), frame));
  EXPECT_NEAR(sweepOf(*arcs[0], OdGePoint3d::kOrigin), s - 0.01, 1e-9);
  EXPECT_NEAR(sweepOf(*arcs[1], OdGePoint3d::kOrigin), kPi / 2 - e - 0.01, 1e-9);
}

// An arc-size dimension of three points with template bit 31: witness
// lines parallel to the bisector, the arc moved out along it by k.
TEST_F(AngularDraw, ParallelWitnessLinesOfAnArcSize)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimArcSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0, 1.0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 2))), eOk);
    r.setTemplateFlags(r.getTemplateFlags() | (1u << 31));
  });
  ASSERT_EQ(dim->dimensionRecord().getDimensionType(), 6u);
  ArcDraw wd;
  dim->worldDraw(&wd);
  const double h = 1 / std::sqrt(2.0);
  const OdGePoint3d centre(h, h, 0);
  ASSERT_EQ(wd.of("arc").size(), 1u);
  EXPECT_LE(radiusError(*wd.of("arc")[0], centre, 2.0), 1e-9);
  EXPECT_TRUE(near(wd.of("arc")[0]->points[0], OdGePoint3d(2 + h, h, 0)));
  // From 0.5 off the point along the bisector, for e + k - g = 0.75.
  bool start = false, end = false;
  for (const auto* l : wd.of("polyline"))
  {
    if (l->points.size() != 2)
      continue;
    start |= near(l->points[0], OdGePoint3d(2 + 0.5 * h, 0.5 * h, 0)) &&
             near(l->points[1], OdGePoint3d(2 + 1.25 * h, 1.25 * h, 0));
    end |= near(l->points[0], OdGePoint3d(0.5 * h, 2 + 0.5 * h, 0)) &&
           near(l->points[1], OdGePoint3d(1.25 * h, 2 + 1.25 * h, 0));
  }
  EXPECT_TRUE(start);
  EXPECT_TRUE(end);
}

// End points that lie on the arc, far from the origin: a move of the whole
// dimension rounds their distance from the vertex either way, and each
// witness line still comes out where it was, moved along.
TEST_F(AngularDraw, MovedArcKeepsItsWitnessLinesOnTheArc)
{
  struct Case
  {
    const char* name;
    std::function<OdSmartPtr<OdDgDimension>(const std::function<void(EDimension&)>&)> make;
    OdGePoint3d C, S, E;
  };
  const Case cases[] = {
    {"arc size, half turn", makeDimension<OdDgDimArcSize>, {400000, 400000, 0}, {500000, 400000, 0},
     {300000, 400000, 0}},
    {"angle location, quarter turn", makeDimension<OdDgDimAngleLocation>, {1e6, 800000, 0}, {1.1e6, 900000, 0},
     {900000, 700000, 0}},
  };
  const OdGeVector3d moves[] = {{724264.06871, -482842.71247, 0.0}, {1e6 / 3, 2e6 / 7, 0.0}, {0.1, -0.3, 0.0}};
  for (const Case& c : cases)
    for (const OdGeVector3d& d : moves)
    {
      SCOPED_TRACE(testing::Message() << c.name << " moved by " << d.x << ", " << d.y);
      OdSmartPtr<OdDgDimension> dim = c.make([&](EDimension& r) {
        for (const OdGePoint3d& p : {c.C, c.S, c.E})
          ASSERT_EQ(r.appendPoint(centred(point(p.x, p.y))), eOk);
        EDimensionFixedPart& f = r.fixedPartForChange();
        f.geometryDistances[0] = 5000; // witness offset
        f.geometryDistances[1] = 5000; // witness extension
      });
      ArcDraw before;
      dim->worldDraw(&before);
      ASSERT_EQ(dim->transformBy(OdGeMatrix3d::translation(d)), eOk);
      ArcDraw after;
      dim->worldDraw(&after);
      ASSERT_EQ(before.geo.drawn.size(), after.geo.drawn.size());
      for (std::size_t i = 0; i < before.geo.drawn.size(); ++i)
      {
        const auto& a = before.geo.drawn[i];
        const auto& b = after.geo.drawn[i];
        ASSERT_EQ(a.kind, b.kind);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k)
          EXPECT_TRUE(near(b.points[k], a.points[k] + d, 1e-6)) << a.kind << " " << i << "." << k;
      }
      // The end witness line starts the witness offset inside its point,
      // which lies on the arc, and does not turn outward.
      const OdGePoint3d E = c.E + d;
      const OdGeVector3d out = (c.E - c.C).normal();
      bool endWitness = false;
      for (const auto* l : after.of("polyline"))
        endWitness |= l->points.size() == 2 && near(l->points[0], E - 5000 * out, 1e-6);
      EXPECT_TRUE(endWitness);
    }
}

// An end point stored as an offset from the vertex: a turn about a point
// away from the vertex turns the whole drawing along with it.
TEST_F(AngularDraw, TurnedArcWithARelativeEndPoint)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(10, 5)), eOk);
    ASSERT_EQ(r.appendPoint(point(12, 5, 1.0)), eOk);
    CDGDimensionPoint end = centred(point(0, 2));
    end.setFlags(static_cast<OdUInt16>(end.flags() | 0x2u));
    ASSERT_EQ(r.appendPoint(end), eOk);
  });
  ArcDraw before;
  dim->worldDraw(&before);
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(kPi / 6, OdGeVector3d::kZAxis, OdGePoint3d(-3, 4, 0));
  ASSERT_EQ(dim->transformBy(turn), eOk);
  ArcDraw after;
  dim->worldDraw(&after);
  const auto arcsBefore = before.of("arc"), arcsAfter = after.of("arc");
  ASSERT_EQ(arcsBefore.size(), 1u);
  ASSERT_EQ(arcsAfter.size(), 1u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_TRUE(near(arcsAfter[0]->points[k], OdGePoint3d(arcsBefore[0]->points[k]).transformBy(turn), 1e-9)) << k;
  // The end witness line: from 0.5 inside the point to 0.25 beyond the arc
  // of radius 3, up the turned y axis from the turned vertex.
  const OdGePoint3d vertex = OdGePoint3d(10, 5, 0).transformBy(turn);
  const OdGeVector3d up = OdGeVector3d(OdGeVector3d::kYAxis).rotateBy(kPi / 6, OdGeVector3d::kZAxis);
  bool endWitness = false;
  for (const auto* l : after.of("polyline"))
    endWitness |= l->points.size() == 2 && near(l->points[0], vertex + 2.5 * up) && near(l->points[1], vertex + 3.25 * up);
  EXPECT_TRUE(endWitness);
}

// An arc of radius 0 (k = -|S - C|) collapses into the vertex: no arc, the
// text beside the vertex; a point on the vertex takes the x axis.
TEST_F(AngularDraw, CollapsedArcDrawsItsTextAtTheVertex)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0, -2.0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 2)), eOk);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  EXPECT_TRUE(wd.of("arc").empty());
  ASSERT_EQ(wd.texts().size(), 1u);
  EXPECT_LT(wd.of("text")[0]->points[0].distanceTo(OdGePoint3d::kOrigin), 3.0);

  OdSmartPtr<OdDgDimension> onVertex = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 0, 2.0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 2))), eOk);
  });
  ArcDraw v;
  EXPECT_NO_THROW(onVertex->worldDraw(&v));
  ASSERT_EQ(v.of("arc").size(), 1u);
  EXPECT_TRUE(near(v.of("arc")[0]->points[0], OdGePoint3d(2, 0, 0)));
}

// Fewer than three points draw nothing; one segment of several draws alone.
TEST_F(AngularDraw, TooFewPointsAndOneSegment)
{
  OdSmartPtr<OdDgDimension> two = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
  });
  ArcDraw none;
  two->worldDraw(&none);
  EXPECT_TRUE(none.geo.drawn.empty());

  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleLocation>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 4))), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(-4, 0))), eOk);
  });
  ArcDraw one;
  drawDimSegment(dim.get(), &one, 1);
  EXPECT_EQ(one.texts(), std::vector<std::string>{"12.57"}); // pi times 4
  ASSERT_EQ(one.of("arc").size(), 1u);
  EXPECT_NEAR(sweepOf(*one.of("arc")[0], OdGePoint3d::kOrigin), kPi, 1e-9);
}

// The leader of offset text by the offset option's chain type, with and
// without its elbow, and the short radial leader of the text-format switch.
TEST_F(AngularDraw, OffsetLeaderByChainType)
{
  struct Case
  {
    OdUInt32 chain;
    bool elbow;
    bool formatSwitch;
    const char* kind;
    std::size_t count;
  };
  const Case cases[] = {
    {1, false, false, "polyline", 1}, {1, true, false, "polyline", 2}, {2, false, false, "ellipArc", 1},
    {3, false, false, "nurbs", 1},    {3, true, false, "nurbs", 1},    {1, false, true, "polyline", 1},
    // Other chain types draw no leader at all.
    {0, false, false, "polyline", 0}, {4, false, false, "polyline", 0}, {15, true, false, "polyline", 1},
  };
  const double h = 5 / std::sqrt(2.0);
  const OdGePoint3d mid(h, h, 0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.chain << " " << c.elbow << " " << c.formatSwitch);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      CDGDimensionPoint e = centred(point(0, 5));
      e.setSecondOffset(2.0);
      e.setFlags(static_cast<OdUInt16>(e.flags() | 0x10u)); // no witness lines
      ASSERT_EQ(r.appendPoint(e), eOk);
      CDGDimensionPoint& s = *r.points()[1];
      s.setFlags(static_cast<OdUInt16>(s.flags() | 0x10u));
      OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(OdDgDimOption::kOffset);
      OdDgDimOptionOffset* offset = dynamic_cast<OdDgDimOptionOffset*>(option.get());
      ASSERT_TRUE(offset);
      offset->setBits4to7(c.chain);
      offset->setBit8(c.elbow);
      ASSERT_EQ(r.setOption(option.get()), eOk);
      if (c.formatSwitch)
        r.setTextFormatFlag0(1);
      // No terminators, so that the lines drawn are the leader's.
      r.setTemplateFlags(r.getTemplateFlags() & ~0xFFFu);
    });
    ArcDraw wd;
    dim->worldDraw(&wd);
    EXPECT_EQ(wd.of(c.kind).size(), c.count);
    ASSERT_EQ(wd.of("arc").size(), 1u);
    if (c.formatSwitch)
    {
      // From the middle out along the radial by witness extension + margin.
      ASSERT_EQ(wd.of("polyline").size(), 1u);
      const auto* l = wd.of("polyline")[0];
      EXPECT_TRUE(near(l->points[0], mid));
      EXPECT_TRUE(near(l->points[1], mid + 0.35 * OdGeVector3d(h, h, 0).normal()));
    }
    else if (c.chain == 2)
    {
      // The quarter ellipse ends at the arc's middle.
      const OdGeEllipArc3d& e = wd.of("ellipArc")[0]->ellipse;
      EXPECT_TRUE(near(e.startPoint(), mid, 1e-9) || near(e.endPoint(), mid, 1e-9));
    }
  }
}

// A text wider than the arc's diameter is not moved by the chord's sag:
// centred on the arc, it sits half its height below the arc at its middle.
TEST_F(AngularDraw, WideTextOnASmallArcHasNoSag)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0.3, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 0.3))), eOk);
    r.setExtendedMode(0);
    r.setInfoCode3(4);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  OdDgDimTextDrawCreator creator;
  const EDimension record = dim->dimensionRecord();
  ArcDraw probe;
  OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 2, true, false, false);
  text->computeTexts(*dim, &record, &probe, 2, kPi / 2, 0.3);
  const double tw = text->getRightEdge(false), th = text->getHeight(false);
  ASSERT_GT(tw, 0.6);
  const double c = 1 / std::sqrt(2.0);
  const OdGePoint3d P(0.3 * c, 0.3 * c, 0);
  // The tangent there reads backwards, so the text turns round: it reads
  // down to the right, its y direction pointing out.
  const OdGeVector3d X(c, -c, 0), Y(c, c, 0);
  const OdGePoint3d expected = P - (tw / 2) * X - (th / 2) * Y;
  EXPECT_TRUE(near(getDimTextOrigin(dim.get(), 0), expected, 1e-9));
  EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(X));
}

// Horizontal text justified left: its box set at 3 h along the arc and the
// arc's crossing of the box taken as its place.
TEST_F(AngularDraw, HorizontalLeftJustifiedTextStartsNearTheStart)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    CDGDimensionPoint e = point(0, 10);
    e.setFlags(static_cast<OdUInt16>(e.flags() | 0x40u));
    ASSERT_EQ(r.appendPoint(e), eOk);
    r.setDimFlags(r.getDimFlags() | (1u << 10));
    r.setExtendedMode(0);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  const auto arcs = wd.of("arc");
  ASSERT_EQ(arcs.size(), 2u);
  // The text lies in the first eighth of the arc, level in the view.
  const OdGePoint3d o = getDimTextOrigin(dim.get(), 0);
  EXPECT_LT(std::atan2(o.y, o.x), kPi / 8);
  EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_LT(sweepOf(*arcs[0], OdGePoint3d::kOrigin), kPi / 8);
  EXPECT_TRUE(getDimTextFlag(dim.get(), 0));
}

// Every arc ends in the left and right terminators; only the first may
// start with the first terminator, and the joint terminator is not used.
TEST_F(AngularDraw, TerminatorsOfChainedArcs)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 4))), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(-4, 0))), eOk);
    // First and joint: circles; left and right: strokes.
    r.setTemplateFlags((r.getTemplateFlags() & ~0xFFFu) | 3u | (2u << 3) | (2u << 6) | (3u << 9));
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  const auto circles = wd.of("circle");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_TRUE(near(circles[0]->points[0], OdGePoint3d(4, 0, 0), 0.2));
}

// Text that does not fit, placed freely at a point that still lies on the
// arc, with the terminators inside: the arc is never drawn shorter than
// from its start to its end.
TEST_F(AngularDraw, FreeTextOutsideKeepsTheWholeArc)
{
  const double theta = 0.6, k = 0.5;
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2 * std::cos(theta), 2 * std::sin(theta), k)), eOk);
    // By option 5 an arc longer than 2d keeps its terminators inside.
    r.setInfoCode3(5);
  });
  OdDgDimTextDrawCreator creator;
  const EDimension record = dim->dimensionRecord();
  ArcDraw probe;
  OdDgDimTextDrawHolder text = creator.createTextDraw(*dim, record, 2, true, false, false);
  text->computeTexts(*dim, &record, &probe, 2, theta, 0.0);
  const double tA = dgdim::textArcLength(text->getRightEdge(false), 2.0);
  const double psi = (k - tA / 2 + 0.1) / 2;
  ASSERT_GT(psi, 0.0);
  ASSERT_LT(psi, theta);
  ASSERT_FALSE(dgdim::arcFitByOption(5, 2 * theta, 0.5, tA, 0.1, text->getRightEdge(false), 2.0).textInside);
  ArcDraw wd;
  dim->worldDraw(&wd);
  ASSERT_EQ(wd.of("arc").size(), 1u);
  EXPECT_NEAR(sweepOf(*wd.of("arc")[0], OdGePoint3d::kOrigin), theta, 1e-9);
}

// A length text of an angular kind reads the arc's length at the start
// point's distance from the vertex; an angle text is the same at any
// distance.
TEST_F(AngularDraw, LengthTextIsTheAngleTimesTheStartDistance)
{
  const auto texts = [](double distance, bool angleText) {
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimArcSize>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(distance, 0)), eOk);
      ASSERT_EQ(r.appendPoint(centred(point(0, distance))), eOk);
      if (angleText)
        r.setTextFormatFlag0(1);
    });
    ArcDraw wd;
    dim->worldDraw(&wd);
    return wd.texts();
  };
  EXPECT_EQ(texts(3, false), std::vector<std::string>{"4.71"});
  EXPECT_EQ(texts(6, false), std::vector<std::string>{"9.42"});
  const std::vector<std::string> angle = texts(3, true);
  ASSERT_EQ(angle.size(), 1u);
  EXPECT_EQ(texts(6, true), angle);
}

// In a model of 1000 storage units to the master unit a quarter arc of
// radius 3000 storage units is 4.71 master units long: the length text
// shows master units, as the linear kinds' texts do, never storage units.
TEST_F(AngularDraw, LengthTextIsInTheModelsMasterUnits)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  dgntest::setOneUnitOf(*model, 1000.0);
  // Coordinates in storage units, as a file's model keeps them.
  ASSERT_EQ(model->setWorkingUnitKind(0), eOk);
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimArcSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(3000, 0)), eOk);
    ASSERT_EQ(r.appendPoint(centred(point(0, 3000))), eOk);
  });
  model->addElement(dim.get());
  ASSERT_NEAR(dgdim::valueUnitFactor(*dim), 0.001, 1e-12);
  ArcDraw wd;
  dim->worldDraw(&wd);
  EXPECT_EQ(wd.texts(), std::vector<std::string>{"4.71"});
}

// The quarter-ellipse leader's terminator lies along the ellipse where it
// meets the arc's middle, not along the chord from the text.
TEST_F(AngularDraw, EllipseLeaderTerminatorFollowsTheCurve)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
    CDGDimensionPoint e = centred(point(0, 5));
    e.setSecondOffset(2.0);
    e.setFlags(static_cast<OdUInt16>(e.flags() | 0x10u));
    ASSERT_EQ(r.appendPoint(e), eOk);
    CDGDimensionPoint& s = *r.points()[1];
    s.setFlags(static_cast<OdUInt16>(s.flags() | 0x10u));
    OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(OdDgDimOption::kOffset);
    OdDgDimOptionOffset* offset = dynamic_cast<OdDgDimOptionOffset*>(option.get());
    ASSERT_TRUE(offset);
    offset->setBits4to7(2);
    offset->setBits0to3(1); // an arrow at the middle
    ASSERT_EQ(r.setOption(option.get()), eOk);
    r.setTemplateFlags(r.getTemplateFlags() & ~0xFFFu);
  });
  ArcDraw wd;
  dim->worldDraw(&wd);
  ASSERT_EQ(wd.of("ellipArc").size(), 1u);
  const OdGeEllipArc3d& e = wd.of("ellipArc")[0]->ellipse;
  const double h = 5 / std::sqrt(2.0);
  const OdGePoint3d mid(h, h, 0);
  ASSERT_TRUE(near(e.startPoint(), mid, 1e-9));
  // The arrow's points other than its tip, averaged: its axis from the tip.
  OdGeVector3d axis;
  int count = 0;
  for (const auto* p : wd.of("polyline"))
    if (!p->points.empty() && (near(p->points.front(), mid, 1e-9) || near(p->points.back(), mid, 1e-9) ||
                               (p->points.size() > 2 && near(p->points[1], mid, 1e-9))))
      for (const OdGePoint3d& q : p->points)
        if (!near(q, mid, 1e-9))
        {
          axis += q - mid;
          ++count;
        }
  for (const auto* p : wd.of("polygon"))
    for (const OdGePoint3d& q : p->points)
      if (!near(q, mid, 1e-9))
      {
        axis += q - mid;
        ++count;
      }
  ASSERT_GT(count, 0);
  ASSERT_GT(axis.length(), 1e-9);
  axis.normalize();
  // The curve's direction where it leaves the middle.
  const OdGeVector3d tangent = (e.evalPoint(e.startAng() + 1e-7) - mid).normal();
  EXPECT_NEAR(std::fabs(axis.dotProduct(tangent)), 1.0, 1e-9);
  const OdGeVector3d chord = (e.endPoint() - mid).normal();
  EXPECT_LT(std::fabs(axis.dotProduct(chord)), 0.999);
}

// The angular context sizes its text by the value alone (part 1 of the
// text block): a tolerance beside the value widens neither the arc's gap
// nor the fit test.
TEST_F(AngularDraw, ContextTakesTheValuePartOfTheText)
{
  class ValueWithTolerance : public dimdraw::BoxText
  {
  public:
    ValueWithTolerance() : BoxText(3.0, 1.2) {}
    double getRightEdge(bool valueOnly) const override { return valueOnly ? 1.0 : 3.0; }
    double getHeight(bool valueOnly) const override { return valueOnly ? 0.5 : 1.2; }
  };
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 2)), eOk);
  });
  const EDimension record = dim->dimensionRecord();
  ValueWithTolerance* text = new ValueWithTolerance;
  OdDgDimTextDrawHolder holder(text);
  OdDgDimAngularSegmentDrawer drawer;
  drawer.init(dim.get(), &record, text);
  ASSERT_TRUE(drawer.isValid());
  EXPECT_DOUBLE_EQ(drawer.textWidth(), 1.0);
  EXPECT_DOUBLE_EQ(drawer.textHeight(), 0.5);
}

// An offset text's elbow takes the record's own elbow length, in working
// units (storage units / 1e10 for a dimension in no model), in place of
// the minimum leader.
TEST_F(AngularDraw, OffsetElbowTakesTheRecordsElbowLength)
{
  struct Case
  {
    bool stored;
    double elbow;
  } cases[] = {{false, 0.5}, {true, 1.75}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimAngleSize>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      CDGDimensionPoint e = centred(point(0, 5));
      e.setSecondOffset(2.0);
      e.setFlags(static_cast<OdUInt16>(e.flags() | 0x10u));
      ASSERT_EQ(r.appendPoint(e), eOk);
      CDGDimensionPoint& s = *r.points()[1];
      s.setFlags(static_cast<OdUInt16>(s.flags() | 0x10u));
      OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(OdDgDimOption::kOffset);
      OdDgDimOptionOffset* offset = dynamic_cast<OdDgDimOptionOffset*>(option.get());
      ASSERT_TRUE(offset);
      offset->setBits4to7(1);
      offset->setBit8(true);
      ASSERT_EQ(r.setOption(option.get()), eOk);
      r.setTemplateFlags(r.getTemplateFlags() & ~0xFFFu);
      if (c.stored)
        r.setStoredElbowLength(1.75e10);
    });
    ArcDraw wd;
    dim->worldDraw(&wd);
    // The leader: the elbow, then the line to the arc's middle.
    ASSERT_EQ(wd.of("polyline").size(), 2u);
    bool elbow = false;
    for (const auto* l : wd.of("polyline"))
      elbow = elbow || (l->points.size() == 2 && std::fabs(l->points[0].distanceTo(l->points[1]) - c.elbow) < 1e-9);
    EXPECT_TRUE(elbow);
  }
}
