// The line typer: dashes along polylines.
#include <cmath>
#include <vector>

#include "OdGiLinetype.h"

// Cuts a polyline into the dashes and dots of a linetype and passes each piece to a callback.
// apply() measures the segments, then asks patternLength() and isContinuous() whether dashing
// makes sense; if not, the whole polyline goes out in one call. Its walk holds a segment number
// and a distance along that segment, so one dash can bend round several vertices. A length of zero
// or more is drawn and a negative one is a gap.
double OdGiLinetype::patternLength() const
{
  double sum = 0.0;
  for (const auto& d : dashes)
    sum += std::fabs(d.length);
  return sum;
}

// An empty dash list counts as continuous too, which keeps apply() from indexing into it.
bool OdGiLinetype::isContinuous() const
{
  for (const auto& d : dashes)
    if (d.length <= 0.0 || d.kind != OdGiLinetypeDash::kPlain)
      return false;
  return true;
}

bool OdGiDashStroker::apply(const OdGiLinetype& lt, double scale, OdInt32 n, const OdGePoint3d* pts,
                            const DashFn& dash, const ShapeFn& shape)
{
  if (n < 2 || !pts)
    return false;
  // Segment lengths once: dashes far shorter than a segment would measure
  // it again for every dash.
  std::vector<double> segLens(size_t(n), 0.0);
  double total = 0.0;
  for (OdInt32 i = 1; i < n; ++i)
  {
    segLens[size_t(i)] = pts[i].distanceTo(pts[i - 1]);
    total += segLens[size_t(i)];
  }
  double pattern = lt.patternLength() * std::fabs(scale);
  if (lt.isContinuous() || !std::isfinite(total) || !std::isfinite(pattern) || pattern < kMinRepeat ||
      total <= 0.0 || total / pattern * double(lt.dashes.size()) > double(kMaxDashes))
  {
    dash(n, pts);
    return false;
  }
  double k = std::fabs(scale);
  if (lt.scaleToFit)
  {
    // A total of 10 with a pattern of 3 gives 3 repeats, so k grows by 10/9 and the third repeat
    // ends at the last point.
    const double reps = std::max(1.0, std::round(total / pattern));
    k *= total / (reps * pattern);
  }
  std::vector<OdGePoint3d> piece;
  OdInt32 seg = 1;            // segment pts[seg-1] -> pts[seg]
  double segPos = 0.0;        // distance already consumed on the segment
  double travelled = 0.0;
  size_t di = 0;
  auto pointAt = [&](OdInt32 s, double along) {
    const double len = segLens[size_t(s)];
    return len > 0 ? pts[s - 1] + (pts[s] - pts[s - 1]) * (along / len) : pts[s - 1];
  };
  auto dirAt = [&](OdInt32 s) {
    OdGeVector3d v = pts[s] - pts[s - 1];
    return v.isZeroLength() ? OdGeVector3d::kXAxis : v.normalize();
  };
  while (travelled < total - 1e-12 * total)
  {
    const OdGiLinetypeDash& d = lt.dashes[di];
    di = (di + 1) % lt.dashes.size();
    const double len = std::fabs(d.length) * k;
    if (d.kind != OdGiLinetypeDash::kPlain && shape)
      shape(d, pointAt(seg, segPos), dirAt(seg), k);
    const bool drawn = d.length >= 0.0;
    if (drawn)
      piece.assign(1, pointAt(seg, segPos));
    double remaining = len;
    while (remaining > 0.0 && seg < n)
    {
      const double segLen = segLens[size_t(seg)];
      const double left = segLen - segPos;
      // The comparison is strict: a dash ending right on a vertex moves on to the next segment,
      // and zero-length segments are stepped over.
      if (remaining < left)
      {
        segPos += remaining;
        travelled += remaining;
        remaining = 0.0;
        if (drawn)
          piece.push_back(pointAt(seg, segPos));
      }
      else
      {
        remaining -= left;
        travelled += left;
        if (drawn)
          piece.push_back(pts[seg]);
        ++seg;
        segPos = 0.0;
      }
    }
    if (drawn)
    {
      if (len == 0.0)
        piece.push_back(piece.front());  // a dot
      dash(OdInt32(piece.size()), piece.data());
    }
    if (seg >= n)
      break;
  }
  return true;
}
