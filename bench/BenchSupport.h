#pragma once
// Measuring helpers the benchmark programs share.
#include <sys/resource.h>

#include <chrono>
#include <cstddef>

#include "OdGiConveyorGeometry.h"

// Counts the primitives the views hand over, broken down to lines and
// areas as an output device would see them.
class Counter : public OdGiGeometrySimplifier
{
public:
  size_t primitives = 0, points = 0;
  void polylineOut(OdInt32 n, const OdGePoint3d*) override { ++primitives, points += size_t(n); }
  void polygonOut(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*) override { ++primitives, points += size_t(n); }
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d*) override
  {
    ++primitives;
    for (OdInt32 i = 0; i < nc; ++i)
      points += size_t(counts[i]);
  }
};

// Peak resident memory of the process so far, in kilobytes.
inline long peakKb()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

inline double seconds(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
