// Vectorizes a generated scene of N entities (lines, circles, arcs,
// polylines, hatches with holes, texts, nested blocks, dashed lines) into a
// counting device and into the bitmap device, for a few sizes of N, and
// prints primitives per second and peak memory. Linear growth shows as a
// steady time per entity.
//
//   bench_vectorize [entities=20000] [sizes=3]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "OdGiBaseVectorizer.h"
#include "OdGsBitmapDevice.h"
#include "OdRxObjectImpl.h"
#include "database/DgHostAppServices.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Gives the vectorizers one dashed line type for any non-null id and drops warnings. The id is
// only tested, never dereferenced, and Scene relies on that.
class Ctx : public OdGiContext
{
public:
  OdGiLinetype dashed;
  Ctx()
  {
    OdGiLinetypeDash d, g;
    d.length = 2;
    g.length = -1;
    dashed.dashes = {d, g};
  }
  const OdGiLinetype* lineType(OdDbStub* id) const override { return id ? &dashed : nullptr; }
  void reportWarning(const OdString&) const override {}
};

// Computes its entities from their index on each draw and stores none, so both devices in main get
// the same geometry. Set count before drawing; at 0 nothing is drawn.
class Scene : public OdGiDrawable
{
public:
  int count = 0;
  OdGiTextStyle style;
  Scene() { style.setFont(OdString("DejaVu Sans"), false, false), style.setTextSize(2.0); }
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    OdGiWorldGeometry& g = wd->geometry();
    OdGiSubEntityTraits& t = wd->subEntityTraits();
    // Rounded down, so the grid can have more rows than columns: 20,000 entities give 141 columns
    // and 142 rows. Entity 300 then sits in column 18, row 2, at (360, 40).
    const int side = std::max(1, int(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i)
    {
      const double x = (i % side) * 20.0, y = (i / side) * 20.0;
      t.setColor(OdUInt16(1 + i % 200));
      // Line type and fill are reset for each entity because the hatch and dashed cases change
      // them; otherwise the dashes would carry over to the entities that follow.
      t.setLineType(nullptr);
      t.setFillType(kOdGiFillNever);
      switch (i % 8)
      {
      case 0:
      {
        const OdGePoint3d l[2] = {OdGePoint3d(x, y, 0), OdGePoint3d(x + 15, y + 10, 0)};
        g.polyline(2, l);
        break;
      }
      case 1: g.circle(OdGePoint3d(x + 8, y + 8, 0), 7, OdGeVector3d::kZAxis); break;
      case 2:
        g.circularArc(OdGePoint3d(x + 8, y + 8, 0), 6, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi * 1.5);
        break;
      case 3:
      {
        OdGePoint3d p[12];
        for (int k = 0; k < 12; ++k)
          p[k] = OdGePoint3d(x + k * 1.3, y + (k % 2) * 5, 0);
        g.polyline(12, p);
        break;
      }
      case 4:
      {
        const OdGePoint3d v[8] = {OdGePoint3d(x, y, 0), OdGePoint3d(x + 16, y, 0), OdGePoint3d(x + 16, y + 16, 0),
                                  OdGePoint3d(x, y + 16, 0), OdGePoint3d(x + 5, y + 5, 0), OdGePoint3d(x + 11, y + 5, 0),
                                  OdGePoint3d(x + 11, y + 11, 0), OdGePoint3d(x + 5, y + 11, 0)};
        // Each loop is a count followed by its vertex indexes, and the negative count marks a
        // hole. Two counts and eight indexes make the 10 entries passed to shell.
        const OdInt32 faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
        t.setFillType(kOdGiFillAlways);
        g.shell(8, v, 10, faces);
        break;
      }
      case 5:
        g.text(OdGePoint3d(x, y, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"Ab1", 3, false, &style);
        break;
      case 6:
      {
        // Not a real object: any non-null value makes Ctx::lineType return the dashed type, and it
        // must not be dereferenced.
        t.setLineType(reinterpret_cast<OdDbStub*>(16));
        const OdGePoint3d l[2] = {OdGePoint3d(x, y, 0), OdGePoint3d(x + 18, y, 0)};
        g.polyline(2, l);
        break;
      }
      default:
      {
        // The rotation applies first, about the block's own origin, and then the move to the cell.
        // The pop below must match this push, or every later entity would be displaced.
        g.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(x, y, 0)) *
                             OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis));
        g.ellipArc(OdGeEllipArc3d(OdGePoint3d(8, 8, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 7, 3, 0, 2 * kPi));
        g.popModelTransform();
      }
      }
    }
    return true;
  }
};
} // namespace

// Doubles the scene at each step and draws it twice, first through a bare vectorizer into a
// counter and then through the bitmap device, timing each on its own.
int main(int argc, char** argv)
{
  // Text that is not a number reads as 0 and is raised to 1, so there is at least one entity to
  // divide by.
  const int base = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int sizes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Ctx ctx;
  std::printf("%10s %12s %14s %12s %14s %12s %10s\n", "entities", "prims", "prims/s", "us/entity", "bitmap s",
              "us/entity", "peak MB");
  for (int s = 0; s < sizes; ++s)
  {
    OdRxObjectImpl<Scene> scene;
    scene.count = base << s;
    // Must match the formula in Scene::worldDraw, or the extent would not fit the grid drawn
    // there.
    const int side = std::max(1, int(std::sqrt(double(scene.count))));
    const double extent = side * 20.0;

    Counter out;
    OdGiBaseVectorizer v;
    v.setDrawContext(&ctx);
    v.setDestGeometry(&out);
    out.setDrawContext(&v);
    // Device units: a 4000-pixel-wide drawing.
    v.setWorldToDeviceTransform(OdGeMatrix3d::scaling(4000.0 / extent));
    v.setDeviation(0.5);
    out.setDeviation(0.5);
    auto t0 = std::chrono::steady_clock::now();
    v.draw(&scene);
    const double tv = seconds(t0);

    OdGsDevicePtr device = OdGsBitmapDevice::createObject();
    device->setUserGiContext(&ctx);
    // The lower-left corner comes first, then the upper-right, with y counted downwards: 2000 x
    // 2000 pixels.
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 1999), OdGsDCPoint(1999, 0)));
    OdGsViewPtr view = device->createView();
    // Looks straight down at the middle of the grid, with a field as wide and high as the extent
    // to match the square device.
    view->setView(OdGePoint3d(extent / 2, extent / 2, 1), OdGePoint3d(extent / 2, extent / 2, 0), OdGeVector3d::kYAxis,
                  extent, extent);
    view->add(&scene, nullptr);
    device->addView(view.get());
    t0 = std::chrono::steady_clock::now();
    device->update();
    const double tb = seconds(t0);
    // The scene is a local object, so the view lets go of it before the iteration ends.
    view->eraseAll();

    // The floor of 1e-9 avoids a division by zero when the clock shows no elapsed time. As an
    // example of the per-entity figure, 0.05 s for 20,000 entities prints as 2.5 us.
    std::printf("%10d %12zu %14.0f %12.3f %14.3f %12.3f %10.1f\n", scene.count, out.primitives,
                out.primitives / std::max(tv, 1e-9), tv * 1e6 / scene.count, tb, tb * 1e6 / scene.count,
                peakKb() / 1024.0);
  }
  return 0;
}
