// Hostile numbers through the bridge: sink primitives, the dump object's
// point reduction and circle detection, texts, solid hatches with bulged
// loops drawn by the walk, and the bitmap search in OLE documents. Every record the device keeps must hold finite
// numbers, without a crash, a hang or a runaway allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DriverState.h"
#include "EntityFacts.h"
#include "ExGsSimpleDevice.h"
#include "FuzzInput.h"
#include "OdError.h"
#include "ProcessState.h"
#include "OdGeEllipArc3d.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

namespace
{
// The base class answers false to SupportsEllipses() and MayAddColors(). Answering true here opens
// those branches to the fuzzer as well.
class Device : public TRANS_BASE2
{
public:
  int GetFormatCode() const override { return 1016; }
  bool SupportsEllipses() const override { return true; }
  bool MayAddColors() const override { return true; }
};

// Stands in for a drawing's hatch entity. worldDraw() reports success without drawing anything, so
// what reaches the device has to be built from the facts returned here: the loops, the normal and
// the elevation, which the harness fills with fuzzed numbers.
class Hatch : public OdGiDrawable, public EntityFacts
{
public:
  std::vector<HatchLoop> loops;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double elev = 0.0;
  Kind kind() const override { return kHatch; }
  std::string dxfName() const override { return "HATCH"; }
  std::string className() const override { return "AcDbHatch"; }
  std::string handle() const override { return "1F"; }
  OdString layerName() const override { return OdString(L"0"); }
  OdGeVector3d normal() const override { return n; }
  double elevation() const override { return elev; }
  bool solidFill() const override { return true; }
  std::vector<HatchLoop> hatchLoops() const override { return loops; }
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return kDrawableIsAnEntity; }
  bool worldDraw(OdGiWorldDraw*) const override { return true; }
};

// isfinite is false for NaN and for both infinities, so one test per coordinate covers all three.
bool finite(const DrawPoint& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Walks views, layers and paths down to the single records. A bad number calls abort() because
// libFuzzer counts that as a crash and saves the input; a plain return value would go unseen.
void checkRecords(const TRANS_BASE2& d)
{
  for (const DrawView& v : d.views)
    for (const DrawLayer& l : v.layers)
      for (const DrawPath& path : l.paths)
      {
        for (const auto& s : path.polylines)
          for (const auto& p : s.points)
            if (!finite(p))
              std::abort();
        for (const auto& s : path.fills)
          for (const auto& p : s.points)
            if (!finite(p))
              std::abort();
        for (const auto& s : path.lines)
          if (!finite(s.start) || !finite(s.end) || !std::isfinite(s.Lineweight()))
            std::abort();
        for (const auto& s : path.ellipses)
          if (!finite(s.centre) || !std::isfinite(s.majorRadius) || !std::isfinite(s.Lineweight()))
            std::abort();
        for (const auto& s : path.arcs)
          if (!finite(s.centre) || !std::isfinite(s.radius))
            std::abort();
      }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  // The bridge's log lines go to standard output; libFuzzer reports on
  // standard error.
  static bool once = (std::freopen("/dev/null", "w", stdout) != nullptr);
  (void)once;
  debugMode = false;
  FuzzInput in{data, size};
  Device device;
  device.minSegment = 0.001;
  // The bridge finds its device through this global, which here points at a local object. It must
  // be cleared before the function returns, or the next input would start with a dangling pointer.
  currentOutputDevice = &device;
  device.DefineView(OdString(L"ModelSpace"), 1);
  device.SetLayerName(OdString(L"0"));
  // libFuzzer runs many inputs in one process, so the shared draw state is reset to keep a result
  // from depending on the input before it.
  viewDrawState() = ViewDrawState();
  {
    OdGsDevicePtr gs = ExGsSimpleDevice::createDevice(1);
    OdGsViewPtr view = gs->createView();
    gs->addView(view.get());
    // The eye sits one unit above the target (50, 50) and the field is 100 by 100, so the view
    // covers 0 to 100 on both axes.
    view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d::kYAxis, 100, 100);
    // The sink belongs to gs and may be used only while gs lives, which is why both stay within
    // this block.
    OdGiConveyorGeometryDumper& sink = *static_cast<ExGsSimpleDevice*>(gs.get())->destGeometry();
    ViewDrawState& s = viewDrawState();
    OdGiTextStyle style;
    style.setFont(OdString(L"DejaVu Sans"), false, false);

    int steps = 0;
    // Stops when the input is used up or after 63 steps, since the counter is raised before it is
    // compared. This keeps the time for one input bounded.
    while (in.n > 0 && ++steps < 64)
    {
      // One byte steers the whole step: the low three bits pick the operation and the top two set
      // the pending-circle and fill flags. For example 0xC2 is 194, and 194 % 8 is 2, so it draws
      // an arc by centre and radius with both flags on.
      const std::uint8_t op = in.byte();
      s.lineWidth = in.number();
      s.circleRadius = in.number();
      s.circlePending = (op & 0x80) != 0;
      s.fillOn = (op & 0x40) != 0;
      // Geometry the platform refuses (a negative radius) raises an error;
      // in a conversion the view walk catches it around each drawable.
      try
      {
      switch (op % 8)
      {
      case 7:
      {
        // The rest of the input as an OLE frame's compound document.
        const std::vector<unsigned char> document(in.p, in.p + in.n);
        size_t offset = 0, length = 0;
        // A reported bitmap must lie wholly inside the document and hold at least 14 bytes. With a
        // document of 100 bytes, offset 90 and length 14 end at 104 and abort.
        if (findOleBitmap(document, offset, length) && (offset + length > document.size() || length < 14))
          std::abort();
        // This case has taken all remaining bytes, so emptying the input ends the loop.
        in.n = 0;
        break;
      }
      case 0:
      {
        // Gives 0 to 199 points; zero is kept on purpose as the empty polyline.
        const int count = in.byte() % 200;
        std::vector<OdGePoint3d> pts;
        const OdGePoint3d a = in.point();
        const OdGeVector3d step = in.vector();
        // The points run along a straight line, and the sine shifts x by at most 1. That gives
        // nearly collinear runs for the point reduction, or NaN when the argument of the sine is
        // not finite.
        for (int i = 0; i < count; ++i)
          pts.push_back(a + step * double(i) + OdGeVector3d(std::sin(i * in.number()), 0, 0));
        sink.polylineProc(count, pts.data());
        break;
      }
      case 1:
        sink.circleProc(in.point(), in.number(), in.vector());
        break;
      case 2:
        sink.circularArcProc(in.point(), in.number(), in.vector(), in.vector(), in.number());
        break;
      case 3:
        sink.circularArcProc(in.point(), in.point(), in.point());
        break;
      case 4:
      {
        // The axes stay fixed as perpendicular unit vectors, so only the centre, the radii and the
        // angles are hostile.
        OdGeEllipArc3d arc(in.point(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), in.number(), in.number(),
                           in.number(), in.number());
        sink.ellipArcProc(arc);
        break;
      }
      case 5:
      {
        const wchar_t text[] = L"  %%c1(x)\\P.";
        // The text has 12 characters and the length passed is 0 to 11, so it stays in bounds but
        // may cut a code in half: length 3 ends after a single percent sign, length 10 on the lone
        // backslash.
        sink.textProc(in.point(), in.vector(), in.vector(), text, OdInt32(in.byte() % 12), false, &style);
        break;
      }
      default:
      {
        // kOdRxAttach takes over the reference the new object is born with instead of adding one,
        // so the hatch is freed once this pointer and the view let go of it.
        OdSmartPtr<Hatch> hatch(new OdRxObjectImpl<Hatch>(), kOdRxAttach);
        hatch->n = in.vector();
        hatch->elev = in.number();
        // Up to three loops of up to 11 vertices each. Only the first is marked outer, and empty
        // loops are allowed.
        const int loops = in.byte() % 4;
        for (int l = 0; l < loops; ++l)
        {
          EntityFacts::HatchLoop loop;
          loop.outer = l == 0;
          const int count = in.byte() % 12;
          for (int k = 0; k < count; ++k)
          {
            EntityFacts::Vertex v;
            v.point = OdGePoint2d(in.number(), in.number());
            v.bulge = in.number();
            loop.vertices.push_back(v);
          }
          hatch->loops.push_back(loop);
        }
        // Removing the earlier hatch first means update() draws only the newest one, which keeps
        // the cost of each step level.
        view->eraseAll();
        view->add(hatch.get(), nullptr);
        gs->update();
        break;
      }
      }
      }
      catch (const OdError&)
      {
      }
    }
  }
  // The records are checked after the block above has released the view and its device, so
  // anything written during their teardown is covered too.
  checkRecords(device);
  currentOutputDevice = nullptr;
  return 0;
}
