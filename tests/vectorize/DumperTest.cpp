// The dump object: point reduction, dots and lines, closing, circle
// detection and the circle fit, probes and frames.
#include <cmath>

#include "Circle.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
std::vector<OdGePoint3d> Pts(std::initializer_list<std::pair<double, double>> list)
{
  std::vector<OdGePoint3d> out;
  for (const auto& p : list)
    out.emplace_back(p.first, p.second, 0.0);
  return out;
}

std::vector<OdGePoint3d> CirclePoints(double cx, double cy, double r, int n, double sweep = 6.283185307179586)
{
  std::vector<OdGePoint3d> out;
  for (int i = 0; i < n; ++i)
  {
    const double t = sweep * i / (sweep >= 6.28 ? n - 1 : n - 1);
    out.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t), 0.0);
  }
  return out;
}

void Output(Rig& rig, const std::vector<OdGePoint3d>& pts, bool closed = false)
{
  viewDrawState().closedPath = closed;
  rig.sink().dumper()->outputPolyline(int(pts.size()), pts.data());
}
} // namespace

TEST(Dumper, PointReductionKeepsTheShapeOfThePath)
{
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> in;
    std::vector<std::pair<double, double>> kept;
  };
  const Case cases[] = {
    {"four collinear points lose the inner ones but the last", Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
     {{0, 0}, {2, 0}, {3, 0}}},
    {"three collinear points keep all three", Pts({{0, 0}, {1, 0}, {2, 0}}), {{0, 0}, {1, 0}, {2, 0}}},
    {"a path that turns back keeps its turning point", Pts({{0, 0}, {2, 0}, {1, 0}, {1, 5}}),
     {{0, 0}, {2, 0}, {1, 0}, {1, 5}}},
    {"a corner stays", Pts({{0, 0}, {5, 0}, {5, 5}, {0, 5}}), {{0, 0}, {5, 0}, {5, 5}, {0, 5}}},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    viewDrawState().widthIsOwn = 1; // keep even two points as a polyline
    Output(rig, c.in);
    const auto polys = Polylines(*rig.out);
    ASSERT_EQ(1u, polys.size()) << c.name;
    ASSERT_EQ(c.kept.size(), polys[0].points.size()) << c.name;
    for (size_t i = 0; i < c.kept.size(); ++i)
    {
      EXPECT_DOUBLE_EQ(c.kept[i].first, polys[0].points[i].x) << c.name << " point " << i;
      EXPECT_DOUBLE_EQ(c.kept[i].second, polys[0].points[i].y) << c.name << " point " << i;
    }
  }
}

TEST(Dumper, TinyStepsAreMeasuredFromTheLastKeptPoint)
{
  // A quarter circle of radius 10 in steps of 0.0008: every single step is
  // below the tolerance, but the path is long and curved. It must not
  // collapse into its two end points.
  Rig rig;
  std::vector<OdGePoint3d> pts;
  const int n = int(10 * 1.5707963 / 0.0008);
  for (int i = 0; i <= n; ++i)
  {
    const double t = 1.5707963 * i / n;
    pts.emplace_back(10 * std::cos(t), 10 * std::sin(t), 0);
  }
  Output(rig, pts);
  const auto polys = Polylines(*rig.out);
  ASSERT_EQ(1u, polys.size());
  // A chord of radius 10 keeps within 0.001 of the arc up to about 0.28
  // long: some 56 chords for the quarter.
  EXPECT_GT(polys[0].points.size(), 40u);
  // Every kept point is on the arc, every chord keeps close to it, and the
  // end is the end.
  const auto& k = polys[0].points;
  for (size_t i = 0; i < k.size(); ++i)
  {
    EXPECT_NEAR(10.0, std::hypot(k[i].x, k[i].y), 1e-6);
    if (i > 0)
      EXPECT_GT(std::hypot((k[i].x + k[i - 1].x) / 2, (k[i].y + k[i - 1].y) / 2), 10.0 - 0.0025) << i;
  }
  EXPECT_NEAR(0.0, polys[0].points.back().x, 1e-6);
  EXPECT_NEAR(10.0, polys[0].points.back().y, 1e-6);
}

TEST(Dumper, TwoPointCasesAndClosing)
{
  {
    Rig rig;
    Output(rig, Pts({{3, 4}, {3.0005, 4.0005}}));
    ASSERT_EQ(1u, Dots(*rig.out).size());
    EXPECT_TRUE(Lines(*rig.out).empty());
  }
  {
    Rig rig;
    viewDrawState().lineWidth = 0.5;
    Output(rig, Pts({{0, 0}, {10, 0}}));
    const auto lines = Lines(*rig.out);
    ASSERT_EQ(1u, lines.size());
    EXPECT_DOUBLE_EQ(0.5, lines[0].Lineweight());
  }
  {
    Rig rig;
    Output(rig, Pts({{0, 0}, {10, 0}, {10, 10}}), true);
    const auto polys = Polylines(*rig.out);
    ASSERT_EQ(1u, polys.size());
    ASSERT_EQ(4u, polys[0].points.size());
    EXPECT_DOUBLE_EQ(0.0, polys[0].points[3].x);
    EXPECT_DOUBLE_EQ(0.0, polys[0].points[3].y);
  }
  {
    // Points that are not numbers never reach the device.
    Rig rig;
    Output(rig, Pts({{0, 0}, {std::nan(""), 1}, {10, 10}}));
    EXPECT_TRUE(Polylines(*rig.out).empty());
    EXPECT_TRUE(Lines(*rig.out).empty());
  }
}

TEST(Dumper, CircleFit)
{
  const Circle right(OdGePoint2d(0, 0), OdGePoint2d(0, 1), OdGePoint2d(1, 1));
  EXPECT_NEAR(0.5, right.center().x, 1e-12);
  EXPECT_NEAR(0.5, right.center().y, 1e-12);
  EXPECT_NEAR(std::sqrt(0.5), right.radius(), 1e-12);

  const Circle general(OdGePoint2d(12, 5), OdGePoint2d(5 + 7 * std::cos(2.0), 5 + 7 * std::sin(2.0)),
                       OdGePoint2d(5 + 7 * std::cos(4.0), 5 + 7 * std::sin(4.0)));
  EXPECT_NEAR(5.0, general.center().x, 1e-9);
  EXPECT_NEAR(5.0, general.center().y, 1e-9);
  EXPECT_NEAR(7.0, general.radius(), 1e-9);

  EXPECT_EQ(-1.0, Circle(OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 2)).radius());
  EXPECT_EQ(-1.0, Circle(OdGePoint2d(1, 1), OdGePoint2d(1, 1), OdGePoint2d(1, 1)).radius());
  EXPECT_EQ(-1.0, Circle().radius());
}

TEST(Dumper, CircleDetection)
{
  struct Case
  {
    const char* name;
    int format;
    std::vector<OdGePoint3d> pts;
    double width;
    double circleRadius;
    bool circle;     // a device circle results
    bool filled;
    double radius;   // drawn radius
    double stroke;   // drawn width
  };
  std::vector<OdGePoint3d> offCircle = CirclePoints(0, 0, 10, 40);
  offCircle[5].x += 1.0; // three sampled points stay on the circle, this one not
  const Case cases[] = {
    {"21 points on a circle", 1016, CirclePoints(50, 50, 10, 21), 0.0, 10, true, false, 10, 0},
    {"20 points are never tried", 1016, CirclePoints(50, 50, 10, 20), 0.0, 10, false, false, 0, 0},
    {"an arc is not a circle", 1016, CirclePoints(50, 50, 10, 40, 3.14159), 0.0, 10, false, false, 0, 0},
    {"one point off the circle", 1016, offCircle, 0.0, 10, false, false, 0, 0},
    {"SVG: width 4 against radius 3.5 is a ring", 1016, CirclePoints(0, 0, 3.5, 30), 4.0, 3.5, true, false,
     3.5 - 1.5, 3.0},
    {"PDF: width 4 against radius 3.5 is a disc", 1007, CirclePoints(0, 0, 3.5, 30), 4.0, 3.5, true, true, 3.5, 0},
    {"PDF: wide strokes scale with the ratio", 1007, CirclePoints(0, 0, 100, 60), 60.0, 200, true, false, 70, 60},
    {"no radius from the walk gives a finite ring", 1007, CirclePoints(0, 0, 100, 60), 60.0, 0, true, false,
     40, 120},
  };
  for (const Case& c : cases)
  {
    Rig rig(c.format);
    ViewDrawState& s = viewDrawState();
    s.circlePending = true;
    s.circleRadius = c.circleRadius;
    s.lineWidth = c.width;
    Output(rig, c.pts);
    const auto circles = Ellipses(*rig.out);
    EXPECT_FALSE(s.circlePending) << c.name;
    if (!c.circle)
    {
      EXPECT_TRUE(circles.empty()) << c.name;
      EXPECT_FALSE(Polylines(*rig.out).empty()) << c.name;
      continue;
    }
    ASSERT_EQ(1u, circles.size()) << c.name;
    EXPECT_EQ(c.filled, circles[0].filled) << c.name;
    EXPECT_NEAR(c.radius, circles[0].majorRadius, 1e-6) << c.name;
    EXPECT_NEAR(c.stroke, circles[0].Lineweight(), 1e-6) << c.name;
    EXPECT_TRUE(std::isfinite(circles[0].Lineweight())) << c.name;
  }
}

TEST(Dumper, ProbesFramesAndImages)
{
  Rig rig;
  ViewDrawState& s = viewDrawState();
  s.probeArmed = true;
  Output(rig, Pts({{30, 40}, {10, 20}}));
  EXPECT_FALSE(s.probeArmed);
  EXPECT_TRUE(Lines(*rig.out).empty());
  OdGeExtents3d box;
  ASSERT_TRUE(rig.device().getProjectedExtents(box));
  EXPECT_DOUBLE_EQ(10, box.minPoint().x);
  EXPECT_DOUBLE_EQ(40, box.maxPoint().y);

  // A probe of no area cannot be fitted.
  s.probeArmed = true;
  Output(rig, Pts({{10, 20}, {30, 20}}));
  EXPECT_FALSE(rig.device().getProjectedExtents(box));

  // A frame with an image pending and the swallow switch: swallowed, the
  // image stays pending.
  const auto frame = Pts({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}});
  s.skipNextFrame = true;
  s.pendingImageFile = "picture.png";
  Output(rig, frame);
  EXPECT_EQ("picture.png", s.pendingImageFile);
  EXPECT_TRUE(Polylines(*rig.out).empty());

  // A frame of no area places no image and draws nothing.
  Output(rig, Pts({{0, 0}, {10, 0}, {10, 0}, {0, 0}, {0, 0}}));
  EXPECT_TRUE(s.pendingImageFile.empty());
  EXPECT_TRUE(Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& {
                return p.images;
              }).empty());
  EXPECT_TRUE(Polylines(*rig.out).empty());
}
