// Hatch pattern lines cut to their loops.
#include <algorithm>
#include <cmath>

#include "OdDoubleToInt.h"
#include "OdGiClipRegion.h"
#include "OdGiHatchPattern.h"

bool odgiHatchPatternSegments(const std::vector<std::vector<OdGePoint2d>>& loops,
                              const std::vector<OdGiHatchPatternLine>& pattern,
                              std::vector<OdGiHatchSegment>& segments, OdUInt32 maxLines, OdUInt32 maxSegments)
{
  const OdGiClipRegion region = OdGiClipRegion::polygons(loops);
  if (region.isEmpty() || region.isUnbounded())
    return true;
  const OdGeExtents2d box = region.bounds();
  const OdGePoint2d corners[4] = {box.minPoint(), OdGePoint2d(box.maxPoint().x, box.minPoint().y), box.maxPoint(),
                                  OdGePoint2d(box.minPoint().x, box.maxPoint().y)};
  struct Family
  {
    OdGePoint2d base;
    OdGeVector2d d, offset;
    double spacing;
    long k0, k1;
    const std::vector<double>* dashes;
  };
  std::vector<Family> families;
  double lines = 0;
  for (const auto& pl : pattern)
  {
    if (!std::isfinite(pl.angle) || !std::isfinite(pl.basePoint.x) || !std::isfinite(pl.basePoint.y) ||
        !std::isfinite(pl.offset.x) || !std::isfinite(pl.offset.y))
      continue;
    const OdGeVector2d d(std::cos(pl.angle), std::sin(pl.angle));
    const OdGeVector2d n(-d.y, d.x);
    const double spacing = pl.offset.x * n.x + pl.offset.y * n.y;
    if (!(std::fabs(spacing) > 0))
      continue;
    double tmin = 1e300, tmax = -1e300;
    for (const auto& c : corners)
    {
      const double t = ((c.x - pl.basePoint.x) * n.x + (c.y - pl.basePoint.y) * n.y) / spacing;
      tmin = std::min(tmin, t);
      tmax = std::max(tmax, t);
    }
    lines += std::floor(tmax) - std::ceil(tmin) + 1;
    if (!(lines <= double(maxLines)))
      return false;
    // Lines numbered beyond what a line index holds lie so far from the
    // pattern's base point, in steps of its spacing, that the family draws
    // none of them.
    long k0 = 0, k1 = 0;
    if (!odDoubleToInt(std::ceil(tmin), k0) || !odDoubleToInt(std::floor(tmax), k1))
      continue;
    families.push_back({pl.basePoint, d, pl.offset, spacing, k0, k1, &pl.dashes});
  }
  // The loops' sides, as the region kept them (three points or more, all
  // finite): each pattern line is cut by the sides it crosses, even-odd.
  std::vector<std::pair<OdGePoint2d, OdGePoint2d>> sides;
  for (const auto& c : loops)
  {
    if (c.size() < 3)
      continue;
    bool ok = true;
    for (const auto& p : c)
      ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
    if (!ok)
      continue;
    for (size_t i = 0; i < c.size(); ++i)
      sides.emplace_back(c[i], c[(i + 1) % c.size()]);
  }
  const OdGePoint2d centre = box.center();
  struct Side
  {
    double lo, hi;   // across the lines, from the box centre
    size_t at;       // into `sides`
    double ua, ub;
  };
  std::vector<Side> across, active;
  std::vector<std::pair<double, OdGePoint2d>> hits;
  const size_t start = segments.size();
  for (const auto& f : families)
  {
    double pattern = 0;
    for (double len : *f.dashes)
      pattern += std::fabs(len);
    if (!f.dashes->empty() && !(pattern > 0 && std::isfinite(pattern)))
      continue;
    // Lines are swept in rising distance across them (the normal turned to
    // where the line numbers rise): the sides are taken in as the sweep
    // reaches them and dropped once it has passed them, so each line meets
    // only the sides it may cross.
    OdGeVector2d n(-f.d.y, f.d.x);
    double step = f.spacing;
    if (step < 0)
    {
      n = -n;
      step = -step;
    }
    across.clear();
    for (size_t i = 0; i < sides.size(); ++i)
    {
      const double ua = (sides[i].first - centre).dotProduct(n);
      const double ub = (sides[i].second - centre).dotProduct(n);
      if (ua != ub && std::isfinite(ua) && std::isfinite(ub))
        across.push_back({std::min(ua, ub), std::max(ua, ub), i, ua, ub});
    }
    std::sort(across.begin(), across.end(), [](const Side& a, const Side& b) { return a.lo < b.lo; });
    active.clear();
    size_t next = 0;
    const double h0 = (f.base - centre).dotProduct(n);
    for (long k = f.k0; k <= f.k1; ++k)
    {
      const OdGePoint2d origin = f.base + f.offset * double(k);
      const double h = h0 + double(k) * step;
      while (next < across.size() && across[next].lo <= h)
        active.push_back(across[next++]);
      size_t kept = 0;
      for (const Side& e : active)
        if (e.hi > h)
          active[kept++] = e;
      active.resize(kept);
      // A side counts where one end lies beyond the line and the other not:
      // a line through a vertex is crossed once, along a side not at all.
      hits.clear();
      for (const Side& e : active)
      {
        const OdGePoint2d& a = sides[e.at].first;
        const OdGePoint2d& b = sides[e.at].second;
        const OdGePoint2d p = a + (b - a) * ((h - e.ua) / (e.ub - e.ua));
        hits.emplace_back((p - centre).dotProduct(f.d), p);
      }
      std::sort(hits.begin(), hits.end(),
                [](const std::pair<double, OdGePoint2d>& x, const std::pair<double, OdGePoint2d>& y) {
                  return x.first < y.first;
                });
      for (size_t i = 0; i + 1 < hits.size(); i += 2)
      {
        if (!(hits[i + 1].first > hits[i].first))
          continue;
        // Points are taken from the sides, not from the family's line
        // origin: that origin may lie so far off that its doubles no longer
        // hold the region's detail.
        OdGePoint2d p0 = hits[i].second, p1 = hits[i + 1].second;
        double length = (p1.x - p0.x) * f.d.x + (p1.y - p0.y) * f.d.y;
        if (length < 0)
        {
          std::swap(p0, p1);
          length = -length;
        }
        if (!std::isfinite(length))
          continue;
        if (f.dashes->empty())
        {
          segments.emplace_back(p0, p1);
        }
        else
        {
          // The dash pattern is anchored at the family's line origin, so
          // neighbouring pieces and hatches line up.
          if (length / pattern * double(f.dashes->size()) + double(segments.size() - start) > double(maxSegments))
          {
            segments.resize(start);
            return false;
          }
          // Where the piece starts within a round of the pattern: fmod is
          // exact, so the walk starts less than one round before the piece
          // however far the origin is, and the check above bounds the
          // rounds.
          const double t0 = (p0.x - origin.x) * f.d.x + (p0.y - origin.y) * f.d.y;
          double from = std::fmod(t0, pattern);
          if (from < 0)
            from += pattern;
          if (!std::isfinite(from))
            from = 0;
          const double to = from + length;
          auto at = [&](double t) { return p0 + f.d * (t - from); };
          double t = 0;
          while (t < to)
          {
            for (double len : *f.dashes)
            {
              const double t2 = t + std::fabs(len);
              if (len >= 0)
              {
                const double s0 = std::max(t, from), s1 = std::min(t2, to);
                if (len == 0 && t >= from && t <= to)
                  segments.emplace_back(at(t), at(t));
                else if (s1 > s0)
                  segments.emplace_back(at(s0), at(s1));
              }
              t = t2;
              if (t >= to)
                break;
            }
          }
        }
        if (segments.size() - start > maxSegments)
        {
          segments.resize(start);
          return false;
        }
      }
    }
  }
  return true;
}
