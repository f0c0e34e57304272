// Where the lines of a multiline start and end on one segment, which
// drawing style element each DGN line became, and how breaks are written
// into a line's parameter list.
#include <cmath>
#include <new>
#include <utility>

#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeLine3d.h"
#include "geometry/DgMultilineElements.h"
#include "multilines/DgnMultilineImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kQuarterTurn = 1.5707963267948966;

bool isNumericZero(double v) { return !(v > 1e-10) && !(v < -1e-10); }

OdGePoint3d pointAt(const OdDgMultiline* multiline, OdUInt32 index)
{
  if (index >= multiline->getPointsCount())
    throw OdError(eInvalidIndex);
  OdDgMultilinePoint point;
  if (multiline->getPoint(index, point) != eOk)
    throw OdError(eInvalidInput);
  return point.getPoint();
}

OdGeVector3d unitOrZero(const OdGeVector3d& v)
{
  OdGeVector3d u = v;
  if (!u.isZeroLength())
    u.normalize();
  return u;
}

OdGeVector3d turned(const OdGeVector3d& v, double angle, const OdGeVector3d& axis)
{
  OdGeVector3d t = v;
  t.rotateBy(angle, axis);
  return t;
}

// The offset line through `a` and `b` cut with the unbounded line through
// `s0` and `e0`; `fallback` when they do not meet (parallel lines).
OdGePoint3d cut(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& s0, const OdGePoint3d& e0,
                const OdGePoint3d& fallback)
{
  if (a.isEqualTo(b) || s0.isEqualTo(e0))
    return fallback;
  OdGePoint3d at;
  if (OdGeLine3d(a, b).intersectWith(OdGeLine3d(s0, e0), at))
    return at;
  return fallback;
}

// The exchange sort of the pairing: a pair moves only past a strictly
// smaller value, so equal values keep a fixed order.
void exchangeSort(std::vector<std::pair<double, OdUInt32>>& pairs)
{
  for (std::size_t p = 0; p < pairs.size(); ++p)
    for (std::size_t q = p + 1; q < pairs.size(); ++q)
      if (pairs[p].first > pairs[q].first)
        std::swap(pairs[p], pairs[q]);
}
} // namespace

OdUInt8 convertMlineJustification(int dgnJustification)
{
  switch (dgnJustification)
  {
  case 2:
    return OdDbMline::kTop;
  case 3:
    return OdDbMline::kBottom;
  default:
    return OdDbMline::kZero;
  }
}

bool isDegenerateMultiline(const OdDgMultiline* multiline)
{
  if (!multiline || multiline->getPointsCount() == 0)
    return true;
  const OdGePoint3d first = pointAt(multiline, 0);
  for (OdUInt32 i = 1; i < multiline->getPointsCount(); ++i)
    if (!pointAt(multiline, i).isEqualTo(first))
      return false;
  return true;
}

void insertMlineParameter(std::vector<double>& list, double value)
{
  try
  {
    // After the last element below the value; with none below it the value
    // goes to the end, so the line's own start (the list's first value)
    // stays first.
    std::size_t at = list.size();
    while (at > 0 && !(list[at - 1] < value))
      --at;
    if (at == 0)
      at = list.size();
    list.insert(list.begin() + std::ptrdiff_t(at), value);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void addMlineBreak(OdUInt32 element, std::vector<std::vector<double>>& lists, double start, double length)
{
  if (element >= lists.size())
    throw OdError(eInvalidIndex);
  insertMlineParameter(lists[element], start);
  insertMlineParameter(lists[element], start + length);
}

void mapProfilesToMlineElements(const OdDbMline* mline, const OdDgMultiline* multiline,
                                std::vector<OdUInt32>& profileToElement)
{
  try
  {
    OdMLSegmentArray params;
    mline->getParametersAt(0, params);
    const OdUInt32 profiles = multiline->getProfilesCount();
    profileToElement.resize(profiles);
    std::vector<std::pair<double, OdUInt32>> elements, lines;
    for (OdUInt32 j = 0; j < params.size(); ++j)
    {
      if (params[j].m_SegParams.isEmpty())
        throw OdError(eInvalidIndex);
      elements.emplace_back(params[j].m_SegParams[0], j);
    }
    for (OdUInt32 k = 0; k < profiles; ++k)
    {
      OdDgMultilineProfile profile;
      if (multiline->getProfile(k, profile) != eOk)
        throw OdError(eInvalidInput);
      lines.emplace_back(profile.getDistance(), k);
    }
    exchangeSort(elements);
    exchangeSort(lines);
    for (std::size_t r = 0; r < lines.size(); ++r)
    {
      if (r >= elements.size())
        throw OdError(eInvalidIndex);
      profileToElement[lines[r].second] = elements[r].second;
    }
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void computeMlineSegmentParams(const OdDgMultiline* multiline, OdUInt32 i, bool closed,
                               std::vector<double>& startOffsets, std::vector<double>& lengths)
{
  const OdUInt32 n = multiline->getPointsCount();
  // A closed multiline's last segment runs back to its first point; an
  // open one has no segment after its last point.
  if (i >= n || (!closed && i + 1 >= n))
    throw OdError(eInvalidIndex);
  const OdUInt32 profiles = multiline->getProfilesCount();
  try
  {
    const OdGePoint3d p0 = pointAt(multiline, i);
    const OdGePoint3d p1 = pointAt(multiline, (i + 1) % n);
    OdGeVector3d z = multiline->getZVector();
    z.normalize();
    const OdGeVector3d d = unitOrZero(p1 - p0);

    const bool hasPrevious = i > 0 || closed;
    OdGePoint3d pp;
    OdGeVector3d dp;
    if (hasPrevious)
    {
      if (i > 0)
        pp = pointAt(multiline, i - 1);
      else
      {
        pp = pointAt(multiline, n - 1);
        if (pp.isEqualTo(p0) && n >= 2)
          pp = pointAt(multiline, n - 2);
      }
      dp = unitOrZero(p0 - pp);
    }
    const bool hasNext = i + 2 < n || closed;
    OdGePoint3d pn;
    OdGeVector3d dn;
    if (hasNext)
    {
      if (i + 2 < n)
        pn = pointAt(multiline, i + 2);
      else
      {
        // Past the end the closed path goes on from its start, skipping a
        // first point that the segment's own end repeats.
        const OdUInt32 after = (i + 2) % n;
        pn = pointAt(multiline, after);
        if (pn.isEqualTo(p1))
          pn = pointAt(multiline, (after + 1) % n);
      }
      dn = unitOrZero(pn - p1);
    }

    if (d.isZeroLength())
    {
      startOffsets.insert(startOffsets.end(), profiles, 0.0);
      lengths.insert(lengths.end(), profiles, 0.0);
      return;
    }
    const double segment = p0.distanceTo(p1);
    const OdGeVector3d u = turned(d, kQuarterTurn, z);
    for (OdUInt32 k = 0; k < profiles; ++k)
    {
      OdDgMultilineProfile profile;
      if (multiline->getProfile(k, profile) != eOk)
        throw OdError(eInvalidInput);
      const double o = profile.getDistance();
      if (isNumericZero(o))
      {
        startOffsets.push_back(0.0);
        lengths.push_back(segment);
        continue;
      }
      const OdGePoint3d s0 = p0 + u * o;
      const OdGePoint3d e0 = p1 + u * o;

      OdGePoint3d s = s0;
      if (hasPrevious)
      {
        if (!dp.isZeroLength())
        {
          const OdGeVector3d up = turned(dp, kQuarterTurn, z);
          s = cut(pp + up * o, p0 + up * o, s0, e0, s0);
        }
      }
      else
      {
        const double a = multiline->getOriginCapAngle();
        const double sine = std::sin(a);
        if (!isNumericZero(sine))
          s = p0 + turned(d, a, z) * (o / sine);
      }

      OdGePoint3d e = e0;
      if (hasNext)
      {
        if (!dn.isZeroLength())
        {
          const OdGeVector3d un = turned(dn, kQuarterTurn, z);
          e = cut(p1 + un * o, pn + un * o, s0, e0, e0);
        }
      }
      else
      {
        const double b = multiline->getEndCapAngle();
        const double sine = std::sin(b);
        if (!isNumericZero(sine))
          e = p1 + turned(d, b, z) * (o / sine);
      }

      double start = 0.0;
      if (!s.isEqualTo(s0))
      {
        const OdGeVector3d v = unitOrZero(s0 - s);
        start = v.isCodirectionalTo(d) ? s0.distanceTo(s) : -s0.distanceTo(s);
      }
      startOffsets.push_back(start);
      lengths.push_back(s.distanceTo(e));
    }
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}
} // namespace TD_DGN_IMPORT
