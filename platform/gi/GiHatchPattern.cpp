// Hatch pattern lines cut to their loops.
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
  const size_t start = segments.size();
  for (const auto& f : families)
  {
    double pattern = 0;
    for (double len : *f.dashes)
      pattern += std::fabs(len);
    if (!f.dashes->empty() && !(pattern > 0 && std::isfinite(pattern)))
      continue;
    for (long k = f.k0; k <= f.k1; ++k)
    {
      const OdGePoint2d origin = f.base + f.offset * double(k);
      double smin = 1e300, smax = -1e300;
      for (const auto& c : corners)
      {
        const double s = (c.x - origin.x) * f.d.x + (c.y - origin.y) * f.d.y;
        smin = std::min(smin, s);
        smax = std::max(smax, s);
      }
      const OdGePoint3d line[2] = {OdGePoint3d(origin.x + f.d.x * (smin - 1), origin.y + f.d.y * (smin - 1), 0),
                                   OdGePoint3d(origin.x + f.d.x * (smax + 1), origin.y + f.d.y * (smax + 1), 0)};
      std::vector<OdGiClipRegion::Piece> pieces;
      region.clipPolyline(line, 2, pieces);
      for (const auto& piece : pieces)
      {
        // Points are taken from the clipped piece, not from the family's
        // line origin: that origin may lie so far off that its doubles no
        // longer hold the region's detail.
        const OdGePoint3d& a = piece.front();
        const OdGePoint3d& b = piece.back();
        OdGePoint2d p0(a.x, a.y), p1(b.x, b.y);
        double length = (b.x - a.x) * f.d.x + (b.y - a.y) * f.d.y;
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
