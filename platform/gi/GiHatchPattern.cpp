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
        const OdGePoint3d& a = piece.front();
        const OdGePoint3d& b = piece.back();
        double ta = (a.x - origin.x) * f.d.x + (a.y - origin.y) * f.d.y;
        double tb = (b.x - origin.x) * f.d.x + (b.y - origin.y) * f.d.y;
        if (ta > tb)
          std::swap(ta, tb);
        auto at = [&](double t) { return OdGePoint2d(origin.x + f.d.x * t, origin.y + f.d.y * t); };
        if (f.dashes->empty())
        {
          segments.emplace_back(at(ta), at(tb));
        }
        else
        {
          // The dash pattern is anchored at the family's line origin, so
          // neighbouring pieces and hatches line up.
          if ((tb - ta) / pattern * double(f.dashes->size()) + double(segments.size() - start) > double(maxSegments))
          {
            segments.resize(start);
            return false;
          }
          // The dashes are counted from the pattern's start before the
          // piece rather than from the line origin: far along the line from
          // that origin (a base point far off), a dash added to the distance
          // would change nothing, and the walk would never end. From the
          // start, each round of dashes moves on by the pattern's length,
          // and the check above bounds the rounds.
          const double anchor = std::floor(ta / pattern) * pattern;
          const double from = ta - anchor, to = tb - anchor;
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
                  segments.emplace_back(at(anchor + t), at(anchor + t));
                else if (s1 > s0)
                  segments.emplace_back(at(anchor + s0), at(anchor + s1));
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
