// Vectorizes a generated scene of N entities (lines, polylines, circles,
// texts) through clip regions of each kind: none, a rectangle, the same
// rectangle given as a polygon, an octagon, and clip boundaries pushed per
// group of entities as block references push theirs. Prints the time per
// entity and what the device received (texts whole, texts as outlines).
//
//   bench_vectorize_clip [entities=40000] [runs=5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

class Ctx : public OdGiContext
{
public:
  void reportWarning(const OdString&) const override {}
};

// Texts are counted, not stroked, as a device that writes text would.
class TextCounter : public Counter
{
public:
  size_t texts = 0;
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override
  {
    ++texts;
  }
};

class Scene : public OdGiDrawable
{
public:
  int count = 0;
  int blockGroup = 0;  // entities under one pushed clip boundary (0: none)
  double extent = 0;
  OdGiTextStyle style;
  Scene() { style.setFont(OdString("DejaVu Sans"), false, false), style.setTextSize(2.0); }
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    OdGiWorldGeometry& g = wd->geometry();
    const int side = std::max(1, int(std::sqrt(double(count))));
    OdGiClipBoundary boundary;
    bool pushed = false;
    for (int i = 0; i < count; ++i)
    {
      const double x = (i % side) * 20.0, y = (i / side) * 20.0;
      if (blockGroup > 0 && i % blockGroup == 0)
      {
        if (pushed)
          g.popClipBoundary();
        // A block's clip: a pentagon around the group's first cell and
        // reaching into the next ones.
        boundary.m_Points.clear();
        for (int k = 0; k < 5; ++k)
          boundary.m_Points.push_back(OdGePoint2d(x + 10 + 60 * std::cos(2 * kPi * k / 5),
                                                  y + 10 + 60 * std::sin(2 * kPi * k / 5)));
        g.pushClipBoundary(&boundary);
        pushed = true;
      }
      switch (i % 4)
      {
      case 0:
      {
        const OdGePoint3d l[2] = {OdGePoint3d(x, y, 0), OdGePoint3d(x + 15, y + 10, 0)};
        g.polyline(2, l);
        break;
      }
      case 1:
      {
        OdGePoint3d p[12];
        for (int k = 0; k < 12; ++k)
          p[k] = OdGePoint3d(x + k * 1.3, y + (k % 2) * 5, 0);
        g.polyline(12, p);
        break;
      }
      case 2: g.circle(OdGePoint3d(x + 8, y + 8, 0), 7, OdGeVector3d::kZAxis); break;
      default:
        g.text(OdGePoint3d(x, y, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"Ab1", 3, false, &style);
      }
    }
    if (pushed)
      g.popClipBoundary();
    return true;
  }
};
} // namespace

int main(int argc, char** argv)
{
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  Ctx ctx;
  OdRxObjectImpl<Scene> scene;
  scene.count = count;
  const int side = std::max(1, int(std::sqrt(double(count))));
  const double extent = side * 20.0;
  const double scale = 4000.0 / extent;
  // In device units: the middle 60% of the drawing.
  const double lo = 0.2 * 4000, hi = 0.8 * 4000;
  std::vector<OdGePoint2d> octagon;
  for (int k = 0; k < 8; ++k)
    octagon.push_back(OdGePoint2d(2000 + 1500 * std::cos(2 * kPi * k / 8), 2000 + 1500 * std::sin(2 * kPi * k / 8)));
  struct Case
  {
    const char* name;
    OdGiClipRegion region;
    int blockGroup;
  } cases[] = {
    {"no clip", OdGiClipRegion(), 0},
    {"rectangle", OdGiClipRegion::rectangle(OdGePoint2d(lo, lo), OdGePoint2d(hi, hi)), 0},
    {"rectangle as polygon",
     OdGiClipRegion::polygons({{OdGePoint2d(lo, lo), OdGePoint2d(hi, lo), OdGePoint2d(hi, hi), OdGePoint2d(lo, hi)}}),
     0},
    {"octagon", OdGiClipRegion::polygons({octagon}), 0},
    {"block clips (16 each)", OdGiClipRegion::rectangle(OdGePoint2d(-10, -10), OdGePoint2d(4100, 4100)), 16},
  };
  std::printf("%-24s %10s %12s %10s %10s %12s\n", "clip", "median s", "us/entity", "prims", "texts", "peak MB");
  for (const Case& c : cases)
  {
    std::vector<double> times;
    TextCounter last;
    for (int r = 0; r < runs; ++r)
    {
      TextCounter out;
      OdGiBaseVectorizer v;
      v.setDrawContext(&ctx);
      v.setDestGeometry(&out);
      out.setDrawContext(&v);
      v.setWorldToDeviceTransform(OdGeMatrix3d::scaling(scale));
      v.setDeviation(0.5);
      out.setDeviation(0.5);
      v.setViewClipRegion(c.region);
      scene.blockGroup = c.blockGroup;
      auto t0 = std::chrono::steady_clock::now();
      v.draw(&scene);
      times.push_back(seconds(t0));
      last.primitives = out.primitives;
      last.texts = out.texts;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-24s %10.4f %12.3f %10zu %10zu %12.1f\n", c.name, median, median * 1e6 / count, last.primitives,
                last.texts, peakKb() / 1024.0);
  }
  (void)extent;
  return 0;
}
