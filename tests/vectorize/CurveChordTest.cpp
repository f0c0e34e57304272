// Curves reach the output device cut to the device's resolution: chords
// close enough to print as the curve, and not thousands more.
#include <algorithm>
#include <cmath>

#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// A quadratic arch over the view: from (x0, y0) over (x0 + w / 2, y0 + 2h)
// to (x0 + w, y0); its top is at height h.
OdGeNurbCurve3d Arch(double x0, double y0, double w, double h)
{
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdGePoint3dArray ctrl;
  ctrl.append(OdGePoint3d(x0, y0, 0));
  ctrl.append(OdGePoint3d(x0 + w / 2, y0 + 2 * h, 0));
  ctrl.append(OdGePoint3d(x0 + w, y0, 0));
  return OdGeNurbCurve3d(2, knots, ctrl);
}

// How far p lies above or below the arch. Its x runs evenly with the
// parameter, so the arch point of p's x is known exactly; the vertical
// offset bounds the distance from above.
double OffsetFromArch(const OdGePoint3d& p, double x0, double y0, double w, double h)
{
  const double t = (p.x - x0) / w;
  return std::fabs(p.y - (y0 + 4 * h * t * (1 - t)));
}
} // namespace

TEST(CurveChords, SplinesAreCutToTheDeviceResolution)
{
  struct Case
  {
    double x0, y0, w, h;
  } cases[] = {{5, 5, 90, 40}, {40, 40, 10, 2}, {10, 60, 80, 1}};
  for (const Case& c : cases)
  {
    Rig rig;
    const OdGeNurbCurve3d curve = Arch(c.x0, c.y0, c.w, c.h);
    auto e = Entity(EntityFacts::kSpline, "SPLINE",
                    [&](OdGiWorldDraw* wd, const FakeEntity&) { wd->rawGeometry().nurbs(curve); });
    rig.Draw({e.get()});
    const std::vector<DrawPolyShape> lines = Polylines(*rig.out);
    ASSERT_EQ(1u, lines.size()) << c.w;
    const std::vector<DrawPoint>& pts = lines[0].points;
    ASSERT_GE(pts.size(), 3u) << c.w;
    // A millionth of a unit gave a point for every few thousandths of
    // the curve; what the device can show needs far fewer.
    EXPECT_LT(pts.size(), 1000u) << c.w;
    double worst = 0;
    for (size_t i = 0; i < pts.size(); ++i)
    {
      const OdGePoint3d at(pts[i].x, pts[i].y, 0);
      EXPECT_LT(OffsetFromArch(at, c.x0, c.y0, c.w, c.h), 1e-9) << c.w << " point " << i;
      if (i > 0)
      {
        const OdGePoint3d mid((pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2, 0);
        worst = std::max(worst, OffsetFromArch(mid, c.x0, c.y0, c.w, c.h));
      }
    }
    EXPECT_LE(worst, ExSimpleView::kCurveDeviation) << c.w;
  }
}
