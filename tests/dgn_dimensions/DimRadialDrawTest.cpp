// The radius and diameter kinds drawn on a leader: where the text sits at
// the leader's end by its placement and the horizontal switch, the
// shoulder, the terminators by radial mode, a relative circle point, and
// the centre mark drawn last.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "OdGeExtents3d.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"

namespace
{
constexpr double kTol = 1e-9;
using dgntest::DrawnPrimitive;

CDGDimensionPoint point(double x, double y, OdUInt16 flags = 0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setFlags(flags);
  return p;
}

constexpr OdUInt32 kPlacementLock = 1u << 9;
constexpr OdUInt32 kHorizontal = 1u << 10;

const dimdraw::DimensionSizes kSizes{
  1.0, 1.0, {{0, 0.5}, {1, 0.25}, {2, 0.3}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}, {8, 0.5}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  // Radial mode 0, an arrow at the right, no centre mark.
  const auto preset = [](EDimension& r) {
    r.setTemplateFlags((r.getTemplateFlags() & ~(0x1Fu << 26) & ~7u & ~(7u << 6)) | (1u << 6));
    r.setDimFlags(r.getDimFlags() & ~(kPlacementLock | kHorizontal | (1u << 17)));
  };
  return dimdraw::makeDimension<Kind>(kSizes, preset, edit, dimdraw::keepTrailingZeros);
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// An open arrow: its tip the middle point, its body `width` along `dir`.
int arrowsAt(const dgntest::KeepingDraw& wd, const OdGePoint3d& tip, const OdGeVector3d& dir)
{
  int n = 0;
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == "polyline" && p.points.size() == 3 && near(p.points[1], tip) &&
        (p.points[0] - tip).dotProduct(dir) > 0.5 && (p.points[2] - tip).dotProduct(dir) > 0.5)
      ++n;
  return n;
}

std::string textOf(const dgntest::KeepingDraw& wd)
{
  std::string s;
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == "text")
      s += p.text;
  return s;
}

class RadialDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The text at the end of a leader from (5, 0) to (8, 0): centred on the
// leader it starts a margin past its end; above it, it is lifted and ends
// at the leader's end; reading horizontally a shoulder of twice the
// character width comes first.
TEST_F(RadialDraw, TextAtTheLeadersEndByPlacementAndHorizontalText)
{
  struct Case
  {
    OdUInt32 flags;
    double end;       // x of the leader's last point
    bool endsThere;   // the text ends at the leader's end (placement above, not horizontal)
    bool lifted;      // by the text lift, else down by half its height
    double margin;    // the text margin as stored; a negative one draws back over the leader
  };
  const std::vector<Case> cases = {
    {kPlacementLock, 8, false, false, 0.25},
    {0, 8, true, true, 0.25},
    {kHorizontal, 10, false, true, 0.25},
    {kHorizontal | kPlacementLock, 10, false, false, 0.25},
    {kPlacementLock, 8, false, false, -0.25},
    {0, 8, true, true, -0.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.flags << " margin " << c.margin);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimRadius>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(8, 0)), eOk);
      r.setDimFlags(r.getDimFlags() | c.flags);
      r.fixedPartForChange().geometryDistances[3] = c.margin;
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    EXPECT_EQ(textOf(wd), "R 5.00");
    const double w = getDimTextLength(dim.get(), 0, 0), t = getDimTextHeight(dim.get(), 0, 0);
    ASSERT_GT(w, 0.0);
    // The leader, with its shoulder when the text reads horizontally.
    bool leader = false;
    for (const DrawnPrimitive& p : wd.drawn())
      if (p.kind == "polyline" && near(p.points.front(), OdGePoint3d(5, 0, 0)) &&
          near(p.points.back(), OdGePoint3d(c.end, 0, 0)))
        leader = true;
    EXPECT_TRUE(leader);
    const OdGePoint3d expected(c.end + c.margin - (c.endsThere ? w : 0.0), c.lifted ? 0.3 : -t / 2, 0);
    const OdGePoint3d origin = getDimTextOrigin(dim.get(), 0);
    EXPECT_TRUE(near(origin, expected)) << origin.x << " " << origin.y;
    EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(OdGeVector3d::kXAxis));
  }
}

// A leader to the lower left with horizontal text: the shoulder runs along
// -x for twice the character width and the text reads left to right,
// ending a margin before the shoulder's end.
TEST_F(RadialDraw, ShoulderToTheLowerLeftAndTextReadingBackwards)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimRadius>([&](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(-3, -4)), eOk);
    r.setDimFlags(r.getDimFlags() | kHorizontal | kPlacementLock);
  });
  dgntest::KeepingDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const std::vector<OdGePoint3d> leader = {OdGePoint3d(-1.2, -1.6, 0), OdGePoint3d(-3, -4, 0),
                                           OdGePoint3d(-5, -4, 0)};
  bool found = false;
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == "polyline" && p.points.size() == 3 && near(p.points[0], leader[0]) &&
        near(p.points[1], leader[1]) && near(p.points[2], leader[2]))
      found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(arrowsAt(wd, leader[0], OdGeVector3d(-0.6, -0.8, 0)), 1);
  const double w = getDimTextLength(dim.get(), 0, 0), t = getDimTextHeight(dim.get(), 0, 0);
  const OdGePoint3d origin = getDimTextOrigin(dim.get(), 0);
  EXPECT_TRUE(near(origin, OdGePoint3d(-5 - 0.25 - w, -4 - t / 2, 0))) << origin.x << " " << origin.y;
  EXPECT_TRUE(getDimTextDirection(dim.get(), 0).isEqualTo(OdGeVector3d::kXAxis));
}

// The terminators by radial mode for a text point outside the circle, and
// for a radius whose text point lies inside it.
TEST_F(RadialDraw, TerminatorsByRadialMode)
{
  const OdGeVector3d x = OdGeVector3d::kXAxis;
  struct Case
  {
    OdUInt32 mode;
    OdGePoint3d p1, p2;
    std::vector<std::pair<OdGePoint3d, OdGeVector3d>> arrows;
  };
  const std::vector<Case> cases = {
    {0, {5, 0, 0}, {8, 0, 0}, {{{5, 0, 0}, x}}},
    {1, {5, 0, 0}, {8, 0, 0}, {{{5, 0, 0}, x}}},
    // Both ends of the diameter through the text point's direction.
    {2, {5, 0, 0}, {8, 0, 0}, {{{5, 0, 0}, -x}, {{-5, 0, 0}, x}}},
    // Inside the circle: the leader starts on it, the arrow points back.
    {0, {0, 10, 0}, {3, 0, 0}, {{{10, 0, 0}, -x}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " p2 " << c.p2.x);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimRadius>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(c.p1.x, c.p1.y)), eOk);
      ASSERT_EQ(r.appendPoint(point(c.p2.x, c.p2.y)), eOk);
      r.setTemplateFlags(r.getTemplateFlags() | c.mode);
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    int arrows = 0;
    for (const DrawnPrimitive& p : wd.drawn())
      arrows += p.kind == "polyline" && p.points.size() == 3;
    EXPECT_EQ(arrows, static_cast<int>(c.arrows.size()));
    for (const auto& a : c.arrows)
      EXPECT_EQ(arrowsAt(wd, a.first, a.second), 1) << a.first.x;
  }
}

// A relative circle point gives the radius by its own length, wherever
// the centre lies; the diameter kinds show twice that.
TEST_F(RadialDraw, RelativeCirclePointGivesTheRadiusByItsLength)
{
  for (bool radius : {true, false})
  {
    SCOPED_TRACE(radius);
    const auto edit = [&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(40, -7)), eOk);
      ASSERT_EQ(r.appendPoint(point(3, 4, 0x2)), eOk);
      ASSERT_EQ(r.appendPoint(point(52, -7)), eOk);
    };
    OdSmartPtr<OdDgDimension> dim =
      radius ? makeDimension<OdDgDimRadius>(edit) : makeDimension<OdDgDimDiameter>(edit);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    EXPECT_NE(textOf(wd).find(radius ? "5.00" : "10.00"), std::string::npos) << textOf(wd);
  }
}

// The centre mark comes last, also for a diameter drawn through the
// centre, whose text is justified by point 0.
TEST_F(RadialDraw, CentreMarkLastAlsoThroughTheCentre)
{
  for (bool inside : {true, false})
  {
    SCOPED_TRACE(inside);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameter>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(0, 10)), eOk);
      ASSERT_EQ(r.appendPoint(point(inside ? 3 : 13, 0)), eOk);
      r.setTemplateFlags(r.getTemplateFlags() | (1u << 26));
    });
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const auto& d = wd.drawn();
    ASSERT_GE(d.size(), 2u);
    EXPECT_TRUE(near(d[d.size() - 2].points.front(), OdGePoint3d(-0.5, 0, 0)));
    EXPECT_TRUE(near(d[d.size() - 2].points.back(), OdGePoint3d(0.5, 0, 0)));
    EXPECT_TRUE(near(d[d.size() - 1].points.front(), OdGePoint3d(0, -0.5, 0)));
    EXPECT_TRUE(near(d[d.size() - 1].points.back(), OdGePoint3d(0, 0.5, 0)));
    EXPECT_NE(textOf(wd).find("20.00"), std::string::npos);
    if (inside)
    {
      // Centred between the ends of the line through the centre.
      const OdGePoint3d origin = getDimTextOrigin(dim.get(), 0);
      const double w = getDimTextLength(dim.get(), 0, 0);
      EXPECT_NEAR(origin.x + w / 2, 0.0, 1e-6) << origin.x;
    }
  }
}

// The radius and diameter kinds of 2dMetricGeneral.dgn show radius 100 and
// 141 and diameter 200 and 283 (millimetres, accuracy 0), and what they
// draw lies within a third of their stored ranges' size of them (the
// ranges of texts placed on the circle show the writer's layout through
// the centre, which these draw on a leader); the side views store a range
// around their text point only, short of their centre and far end, so
// they are not held to it.
TEST(RadialDrawFiles, MetricDrawingsRadiiAndDiameters)
{
  std::string path;
  for (const std::string& f : dgntest::v8TestFiles())
    if (f.find("2dMetricGeneral.dgn") != std::string::npos)
      path = f;
  if (path.empty())
    GTEST_SKIP() << "no 2dMetricGeneral.dgn below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<int, std::multiset<std::string>> texts;
  double worst = 0.0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& file) {
    if (file != path)
      return;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      const int kind = dim->getKindTypeCode();
      if (kind < 11 || kind > 18 || kind == 15 || kind == 16)
        return;
      dgntest::KeepingDraw wd;
      EXPECT_TRUE(dim->worldDraw(&wd));
      texts[kind].insert(textOf(wd));
      OdGeExtents3d range;
      ASSERT_EQ(dim->getGeomExtents(range), eOk);
      const OdGePoint3d lo = range.minPoint(), hi = range.maxPoint();
      const double size = std::max(std::hypot(hi.x - lo.x, hi.y - lo.y), 1.0);
      for (const DrawnPrimitive& p : wd.drawn())
      {
        if (kind == 14)
          continue;
        for (const OdGePoint3d& q : p.points)
        {
          if (p.kind == "circle" && &q != &p.points[0])
            continue;
          const double out = std::max({lo.x - q.x, q.x - hi.x, lo.y - q.y, q.y - hi.y, 0.0}) / size;
          worst = std::max(worst, out);
          EXPECT_LE(out, 0.3) << kind << " " << p.kind;
        }
      }
    });
  });
  std::printf("farthest out %.3f of the range's size\n", worst);
  const std::multiset<std::string> radii = {"R 100", "R 100", "R 141", "R 141"};
  // Blanks where the diameter symbol is drawn over them.
  const std::multiset<std::string> diameters = {"  200", "  200", "  283", "  283"};
  for (int kind : {11, 17})
    EXPECT_EQ(texts[kind], radii) << kind;
  for (int kind : {12, 13, 14, 18})
    EXPECT_EQ(texts[kind], diameters) << kind;
}
