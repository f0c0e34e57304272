// Point reduction of a polyline before it reaches an output device: points
// that change nothing in the drawn path are left out.
#ifndef VT_POINT_REDUCTION_H
#define VT_POINT_REDUCTION_H

#include <vector>

#include "DrawRecords.h"
#include "OdGePoint3d.h"

// Each step is measured from the last point kept, so a run of tiny steps
// still keeps a point wherever the path has moved on; a kept point is
// dropped only when it lies between its neighbours. The last kept point is
// replaced by the next one only while every point dropped since the one
// before it stays on the new segment (within tolerance), so that deviations
// cannot add up along a gently curved run; such a run ends after maxRun
// dropped points. The first and last points are always kept.
// Its lists are kept from one polyline to the next: a drawing of many
// polylines does not allocate for each.
class PolylineReducer
{
public:
  // The points kept, valid until the next call (the caller may add to them).
  std::vector<DrawPoint>& reduce(const OdGePoint3d* points, int count, double tolerance, size_t maxRun = 256);

private:
  std::vector<DrawPoint> m_kept;
  std::vector<DrawPoint> m_dropped; // since the anchor, with the last kept point
  std::vector<DrawPoint> m_near;    // those of them near the anchor
};

// Whether b lies on the segment from a to c within the tolerance.
bool pointBetween(const DrawPoint& a, const DrawPoint& b, const DrawPoint& c, double tolerance);

#endif // VT_POINT_REDUCTION_H
