// Sends a generated stream of primitives (polylines of many points, circles,
// arcs, tessellated circles that detection turns into device circles, texts)
// through the geometry sink into the device base, for a few sizes, and prints
// primitives per second. A steady time per primitive shows linear growth.
//
//   bench_vectorize_sink [primitives=20000] [sizes=3]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "OdGiTextStyle.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"
#include "database/DgHostAppServices.h"

namespace
{
class Device : public TRANS_BASE2
{
public:
  int GetFormatCode() const override { return 1016; }
  bool SupportsEllipses() const override { return true; }
};

// Returns the seconds spent in the loop alone: device, style and point lists are built before the
// clock starts, and teardown follows the last reading, so neither adds to the time per primitive.
double run(int primitives)
{
  Device device;
  device.minSegment = 0.001;
  currentOutputDevice = &device;
  device.DefineView(OdString(L"ModelSpace"), 1);
  device.SetLayerName(OdString(L"0"));
  OdGsDevicePtr gs = ExGsSimpleDevice::createDevice(1);
  OdGiConveyorGeometryDumper& sink = *static_cast<ExGsSimpleDevice*>(gs.get())->destGeometry();
  ViewDrawState& s = viewDrawState();
  OdGiTextStyle style;
  style.setFont(OdString(L"DejaVu Sans"), false, false);
  std::vector<OdGePoint3d> wave, ring;
  for (int i = 0; i < 400; ++i)
    wave.emplace_back(i * 0.25, std::sin(i * 0.05) * 10.0, 0.0);
  // 65 points for 64 segments: the last comes back to the first, up to the rounding of the
  // constant, so the polyline closes on itself.
  for (int i = 0; i <= 64; ++i)
    ring.emplace_back(std::cos(i * 6.283185307 / 64) * 5.0, std::sin(i * 6.283185307 / 64) * 5.0, 0.0);

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < primitives; ++i)
  {
    // Since i % 5 picks the case, each case sees 20 of the 100 offsets. Case 1 gets 1, 6, ... 96,
    // hence radii from 3.01 to 3.96.
    const double dx = double(i % 100);
    switch (i % 5)
    {
    case 0:
      sink.polylineProc(OdInt32(wave.size()), wave.data());
      break;
    case 1:
      sink.circleProc(OdGePoint3d(dx, dx, 0), 3.0 + dx * 0.01, OdGeVector3d::kZAxis);
      break;
    case 2:
      sink.circularArcProc(OdGePoint3d(dx, 0, 0), 4.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0);
      break;
    case 3:
      // Set anew before each ring, with the radius its points were computed from; a change to one
      // 5.0 needs the other.
      s.circlePending = true;
      s.circleRadius = 5.0;
      sink.polylineProc(OdInt32(ring.size()), ring.data());
      break;
    default:
      sink.textProc(OdGePoint3d(dx, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), L"Room 101", 8, false,
                    &style);
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The sink's device goes first, while the output device still exists. The global pointer is then
  // cleared because it refers to a local that dies on return.
  gs = OdGsDevicePtr();
  currentOutputDevice = nullptr;
  return seconds;
}
} // namespace

int main(int argc, char** argv)
{
  // Text that is not a number reads as 0 and is raised to 1.
  const int primitives = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int sizes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (int k = 0; k < sizes; ++k)
  {
    // Doubles each round: the defaults run 20000, 40000 and 80000.
    const int n = primitives << k;
    const double seconds = run(n);
    std::printf("%8d primitives  %8.3f s  %10.0f primitives/s  %8.2f us each\n", n, seconds, n / seconds,
                seconds * 1e6 / n);
  }
  return 0;
}
