/*
 * Turns the boundary elements of a projected or revolved surface into polylines and prepares what
 * is needed to draw them as shells. The first profile is sampled by tolerance, and its curves are
 * cut into loops. Later profiles are sampled at the parameters and cumulative point counts kept in
 * the first one, so that point k of one profile answers to point k of the next. Successive
 * profiles are then described by pair records, which must be built in drawing order because the
 * running v value passes from one to the next, and are merged afterwards. The remaining functions
 * draw planar caps and settle face and vertex normals.
 */
#include "solids/DgSolidTess.h"

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "elements/DgMaterialLookup.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgGeometryUtils.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "solids/DgRuleGeometry.h"
#include "solids/DgSolidGeometry.h"

namespace
{
constexpr double kZero = 1e-10;
constexpr double kAxisTol = 1e-6;
constexpr double kSmoothAngle = OdPI / 10.0;

// A coordinate that is not a number fails these comparisons and is refused along with the
// oversized ones.
bool withinLimit(const OdGePoint3d& p)
{
  return std::fabs(p.x) <= kOdDgTessVertexLimit && std::fabs(p.y) <= kOdDgTessVertexLimit &&
         std::fabs(p.z) <= kOdDgTessVertexLimit;
}

// Keeps at most kOdDgMaxSamplesPerCurve of the samples, evenly spread and
// both ends kept, so that a tiny tolerance cannot ask for unbounded work.
void capSamples(OdGePoint3dArray& points, OdGeDoubleArray& params)
{
  // Both arrays are read at the same index, so `params` must hold at least as many entries as
  // `points`.
  const std::size_t n = points.size();
  if (n <= kOdDgMaxSamplesPerCurve)
    return;
  OdGePoint3dArray p;
  OdGeDoubleArray t;
  const std::size_t keep = kOdDgMaxSamplesPerCurve;
  for (std::size_t i = 0; i < keep; ++i)
  {
    // With n = 10000 and 4096 kept, i = 1 takes sample 9999 / 4095 = 2 and i = 4095 takes sample
    // 9999. Since n exceeds the number kept, the step is greater than one and no sample is taken
    // twice.
    const std::size_t k = (i == keep - 1) ? n - 1 : (i * (n - 1)) / (keep - 1);
    p.push_back(points[k]);
    t.push_back(params[k]);
  }
  points = p;
  params = t;
}

// Replaces the content of both arrays. When a bound or the tolerance is not finite they stay
// empty, which callers see as a curve without points, not as an error. A negative tolerance is
// treated as zero, and the cap then bounds the result.
void sampleGeCurve(const OdGeCurve3d& curve, double from, double to, double tolerance, OdGePoint3dArray& points,
                   OdGeDoubleArray& params)
{
  points.clear();
  params.clear();
  // A stored angle or knot that is not a number gives nothing to sample.
  if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(tolerance))
    return;
  curve.getSamplePoints(from, to, std::max(tolerance, 0.0), points, params);
  capSamples(points, params);
}

// Decides whether the first profile may sample the element. Subtype 1 is enough for whatever type;
// otherwise only type 14, type 35 with subtype 0, and a type 12 whose two ends meet within the
// tolerance are accepted. An open type 12 of another subtype is therefore refused before its
// components are looked at.
bool isSampledAt3d(const OdDgGraphicsElement& e, double tolerance)
{
  const OdInt32 type = e.getElementType();
  const OdInt32 sub = e.getElementSubType();
  if (sub == 1 || type == 14 || (sub == 0 && type == 35))
    return true;
  if (type == 12)
  {
    // A closed complex string is sampled as a complex shape.
    const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(&e);
    OdGePoint3d s, f;
    if (c && c->getStartPoint(s) == eOk && c->getEndPoint(f) == eOk)
      return s.isEqualTo(f, OdGeTol(tolerance, tolerance));
  }
  return false;
}

bool nurbsOf(const OdDgGraphicsElement& e, OdGeNurbCurve3d& curve)
{
  if (const OdDgCurve3d* c = dynamic_cast<const OdDgCurve3d*>(&e))
    return c->getCurveGeometry(curve);
  if (const OdDgBSplineCurve3d* b = dynamic_cast<const OdDgBSplineCurve3d*>(&e))
  {
    OdGeNurbCurve3d empty;
    // The curve is emptied first so that the control point count tested below speaks of this
    // element and not of what the caller's curve held before.
    curve = empty;
    b->getNurbCurve(curve);
    return curve.numControlPoints() > 0;
  }
  return false;
}

bool ellipArcOf(const OdDgGraphicsElement& e, OdGeEllipArc3d& arc)
{
  if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(&e))
  {
    arc = a->getEllipArc();
    return true;
  }
  if (const OdDgEllipse3d* el = dynamic_cast<const OdDgEllipse3d*>(&e))
  {
    arc = el->getEllipArc();
    return true;
  }
  return false;
}

// Members that are not graphics elements are left out, and an element that is not a complex curve
// gives an empty list.
std::vector<OdDgTessElementPtr> componentsOf(const OdDgGraphicsElement& e)
{
  std::vector<OdDgTessElementPtr> out;
  if (const OdDgComplexCurve* c = dynamic_cast<const OdDgComplexCurve*>(&e))
    for (const OdDgElementPtr& m : c->getMembers(true))
      if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(m.get()))
        out.emplace_back(g);
  return out;
}

// The kinds made of straight segments. Their inner vertices count as corners, and so does a joint
// between two of them, even when the segments run in one line.
bool lineLike(OdInt32 type) { return type == 3 || type == 4 || type == 6; }

// Normal of a strip face given by four vertex indices. A negative index becomes a huge one in the
// cast, so the checked read raises eInvalidIndex for it as well.
OdGeVector3d facePointsNormal(const std::vector<OdGePoint3d>& points, const OdInt32 idx[4])
{
  std::vector<OdGePoint3d> quad;
  for (int k = 0; k < 4; ++k)
    quad.push_back(odDgTessAt(points, static_cast<std::size_t>(idx[k])));
  return computePointListNormal(quad, true, 1e-8, 0.01);
}
} // namespace

// ---------------------------------------------------------------- profile

double OdDgTessellatedProfile::length() const
{
  // Only stored segments are summed: a loop whose last point does not repeat its first is measured
  // without the closing segment.
  double sum = 0.0;
  for (const OdDgTessellatedLoop& loop : loops)
    for (std::size_t i = 1; i < loop.points.size(); ++i)
      sum += loop.points[i - 1].distanceTo(loop.points[i]);
  return sum;
}

// Appends to `out` without clearing it. A loop through (0,0), (3,0), (3,4) gives the parameters 0,
// 3, 7 and the divisor 7. The divisor is 0 for a loop that is empty or whose points all coincide,
// so it cannot be divided by unchecked.
void OdDgTessellatedProfile::computeTextureParameters(std::vector<OdDgLoopTextureParameters>& out) const
{
  for (const OdDgTessellatedLoop& loop : loops)
  {
    OdDgLoopTextureParameters t;
    double d = 0.0;
    for (std::size_t i = 0; i < loop.points.size(); ++i)
    {
      if (i > 0)
        d += loop.points[i - 1].distanceTo(loop.points[i]);
      t.parameters.push_back(d);
    }
    t.divisor = d;
    out.push_back(t);
  }
}

// ---------------------------------------------------------------- sampling

bool odDgSampleElementCurves(const OdDgTessElementPtr& element, std::vector<OdDgSampledCurve>& curves,
                             double tolerance)
{
  // What is stored as a parameter depends on the kind of curve, and odDgSampleElementAtParameters
  // must read it back the same way. A change to the meaning of a parameter in one of the two
  // switches has to be made in the other.
  if (element.isNull() || !isSampledAt3d(*element, tolerance))
    return false;
  const OdDgGraphicsElement& e = *element;
  const OdInt32 type = e.getElementType();
  OdDgSampledCurve c;
  c.elementType = type;
  switch (type)
  {
  case 3:
  {
    const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(&e);
    if (!l)
      return false;
    c.points = {l->getStartPoint(), l->getEndPoint()};
    c.parameters = {0.0, 1.0};
    break;
  }
  case 4:
  {
    const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(&e);
    if (!m)
      return false;
    const OdUInt32 n = m->getVerticesCount();
    for (OdUInt32 i = 0; i < n; ++i)
    {
      const OdGePoint3d p = m->getVertexAt(i);
      // The parameter is the vertex's index in the element, not its place among the points kept.
      // If vertex 1 of three is beyond the limit, the parameters are 0 and 2, and the next profile
      // is asked for its vertices 0 and 2.
      if (!withinLimit(p))
        continue;
      c.points.push_back(p);
      c.parameters.push_back(static_cast<double>(i));
    }
    break;
  }
  case 6:
  {
    const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(&e);
    if (!m)
      return false;
    const OdUInt32 n = m->getVerticesCount();
    for (OdUInt32 i = 0; i < n; ++i)
      c.points.push_back(m->getVertexAt(i));
    if (!c.points.empty() && !c.points.front().isEqualTo(c.points.back()))
      c.points.push_back(c.points.front());
    // The zeros only keep one parameter per point. Sampling a later profile does not read them for
    // this kind but takes all vertices of its own element.
    c.parameters.assign(c.points.size(), 0.0);
    c.isClosed = true;
    break;
  }
  case 11:
  case 27:
  {
    OdGeNurbCurve3d nurbs;
    if (!nurbsOf(e, nurbs))
      return false;  // no geometry to be had: no curve
    const OdGeInterval iv = nurbs.interval();
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    // The curve's own parameter values are stored, and a later profile evaluates its curve at the
    // same values. The two curves correspond point by point only as far as their parameter ranges
    // agree.
    sampleGeCurve(nurbs, iv.lowerBound(), iv.upperBound(), tolerance, pts, params);
    c.points.assign(pts.begin(), pts.end());
    c.parameters.assign(params.begin(), params.end());
    c.isClosed = nurbs.isClosed(OdGeTol(tolerance, tolerance));
    break;
  }
  case 15:
  case 16:
  {
    OdGeEllipArc3d arc;
    if (!ellipArcOf(e, arc))
      return false;
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    sampleGeCurve(arc, arc.startAng(), arc.endAng(), tolerance, pts, params);
    // Parameters are stored as fractions of the sweep, so arcs of different angles can be matched.
    // Samples at 0, pi/2 and pi of a half turn become 0, 0.5 and 1, which on a quarter turn
    // starting at 0 gives 0, pi/4 and pi/2. A zero span would divide by zero and yields 0 instead.
    const double span = arc.endAng() - arc.startAng();
    const double divisor = std::isfinite(span) ? span : -1.0;
    c.points.assign(pts.begin(), pts.end());
    for (std::size_t i = 0; i < params.size(); ++i)
      c.parameters.push_back(divisor != 0.0 ? (params[i] - params[0]) / divisor : 0.0);
    c.isClosed = std::fabs(span - Od2PI) <= kZero;
    break;
  }
  case 12:
  case 14:
  {
    // Components append their curves straight to the shared list, so `before` marks where this
    // element's part begins and only that part is flagged. The curves carry the types of the
    // components, not 12 or 14. A component that is refused adds nothing, and the element fails
    // only if no component gave a curve.
    const std::size_t before = curves.size();
    for (const OdDgTessElementPtr& m : componentsOf(e))
      odDgSampleElementCurves(m, curves, tolerance);
    for (std::size_t i = before; i < curves.size(); ++i)
      curves[i].inComplexChain = true;
    return curves.size() > before;
  }
  // Accepted, but adds no curve: a true result does not promise that the list has grown.
  case 35:
    return true;
  default:
    return false;
  }
  curves.push_back(c);
  return true;
}

bool odDgSampleElementAtParameters(const OdDgTessElementPtr& element, std::vector<OdGePoint3d>& points,
                                   const std::vector<double>& refParams, const std::vector<OdInt32>& refCounts,
                                   OdInt32& counter, double tolerance)
{
  if (element.isNull())
    return false;
  const OdDgGraphicsElement& e = *element;
  const OdInt32 type = e.getElementType();
  // The parameters of reference curve `counter`: a counter past the
  // reference curves, or counts that leave the reference parameters, is an
  // index error, not a kind this element lacks.
  auto params = [&](std::vector<double>& out) -> bool {
    if (counter < 0)
      throw OdError(eInvalidIndex);
    const std::size_t c = static_cast<std::size_t>(counter);
    // The counts are cumulative. With counts 2 and 5, curve 0 owns parameters 0 and 1, and curve 1
    // owns parameters 2 to 4.
    const OdInt32 from = c == 0 ? 0 : odDgTessAt(refCounts, c - 1);
    const OdInt32 to = odDgTessAt(refCounts, c);
    if (from < 0 || to < from || static_cast<std::size_t>(to) > refParams.size())
      throw OdError(eInvalidIndex);
    out.assign(refParams.begin() + from, refParams.begin() + to);
    return true;
  };
  std::vector<double> at;
  switch (type)
  {
  case 3:
  {
    const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(&e);
    if (!l || !params(at))
      return false;
    // Sampling stored exactly 0 and 1 for a line, so the exact comparison is enough to tell its
    // start from its end.
    for (double t : at)
      points.push_back(t == 0.0 ? l->getStartPoint() : l->getEndPoint());
    ++counter;
    return true;
  }
  case 4:
  {
    const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(&e);
    if (!m || !params(at))
      return false;
    const OdUInt32 n = m->getVerticesCount();
    // Vertices are gathered aside so that a refusal halfway leaves `points` as it was. A vertex
    // dropped for its size makes this loop shorter than the reference, which the count comparison
    // in odDgTessellateNextProfile then detects.
    std::vector<OdGePoint3d> got;
    for (double t : at)
    {
      // A line string shorter than the reference one cannot give the
      // vertex asked for: refused rather than read past its end.
      if (!std::isfinite(t) || t < 0.0 || std::trunc(t) >= static_cast<double>(n))
        return false;
      const OdGePoint3d p = m->getVertexAt(static_cast<OdUInt32>(std::trunc(t)));
      if (withinLimit(p))
        got.push_back(p);
    }
    points.insert(points.end(), got.begin(), got.end());
    ++counter;
    return true;
  }
  case 6:
  {
    const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(&e);
    if (!m)
      return false;
    const OdUInt32 n = m->getVerticesCount();
    if (n == 0)
      return true;
    const OdGePoint3d first = m->getVertexAt(0);
    for (OdUInt32 i = 0; i < n; ++i)
    {
      points.push_back(m->getVertexAt(i));
      ++counter;
    }
    if (points.back().distanceTo(first) > kZero)
    {
      points.push_back(first);
      ++counter;
    }
    return true;
  }
  case 11:
  case 27:
  {
    if (!params(at))
      return false;
    OdGeNurbCurve3d nurbs;
    // An element that gives no curve adds no points but still uses up its reference curve. The
    // missing points show up later as a count that differs from the reference loop.
    if (nurbsOf(e, nurbs))
      for (double t : at)
        points.push_back(nurbs.evalPoint(t));
    ++counter;
    return true;
  }
  case 15:
  case 16:
  {
    OdGeEllipArc3d arc;
    if (!ellipArcOf(e, arc) || !params(at))
      return false;
    const double s = arc.startAng(), span = arc.endAng() - arc.startAng();
    for (double t : at)
      points.push_back(arc.evalPoint(s + t * span));
    ++counter;
    return true;
  }
  case 12:
  case 14:
  {
    // `points` may already hold earlier elements of the loop, so the chain's own first point is at
    // `before`. The components share `counter`, each taking up the reference curves where the one
    // before it stopped. If one is refused, the points already added stay in the list.
    const std::size_t before = points.size();
    for (const OdDgTessElementPtr& m : componentsOf(e))
      if (!odDgSampleElementAtParameters(m, points, refParams, refCounts, counter, tolerance))
        return false;
    if (points.size() > before && points[before].distanceTo(points.back()) > tolerance)
      points.push_back(points[before]);
    return true;
  }
  case 35:
    return true;
  default:
    return false;
  }
}

void odDgGroupSampledCurves(const std::vector<OdDgSampledCurve>& curves,
                            std::vector<std::vector<OdDgSampledCurve>>& loops)
{
  // Each curve joins the open group first, and only then is it decided whether the group ends with
  // it. A closed curve therefore ends the group it falls into.
  std::vector<OdDgSampledCurve> group;
  for (std::size_t k = 0; k < curves.size(); ++k)
  {
    const OdDgSampledCurve& c = curves[k];
    group.push_back(c);
    bool close = false;
    if (c.isClosed)
      close = true;
    else if (group.front().inComplexChain && !c.inComplexChain)
      close = true;
    else if (k + 1 < curves.size() && !group.front().points.empty() && !c.points.empty() &&
             !curves[k + 1].points.empty())
    {
      // The group ends when the current curve's end lies nearer to the group's start than to the
      // next curve's start. If the group starts at (0,0), an end at (0,0) followed by a curve from
      // (50,0) gives 0 < 50 and closes it; an end at (10,0) followed by a curve from (10,0) gives
      // 10 against 0 and goes on. A tie goes on too.
      const double g = group.front().points.front().distanceTo(c.points.back());
      const double h = curves[k + 1].points.front().distanceTo(c.points.back());
      close = g < h;
    }
    if (close)
    {
      loops.push_back(group);
      group.clear();
    }
  }
  // The last curve has no successor to compare with, so a group still open here is kept as a loop.
  if (!group.empty())
    loops.push_back(group);
}

bool odDgCheckLoopOrientation(const std::vector<OdGePoint3d>& points, const OdGeVector3d& normal, bool wantPositive)
{
  // Projects the points on a plane across the normal and takes the sign of twice the enclosed
  // area. The unit square (0,0), (1,0), (1,1), (0,1) about +Z gives 2, a counter-clockwise turn. A
  // loop without area gives false for either value of `wantPositive`, so false does not prove the
  // opposite turn.
  if (points.size() < 2)
    return false;
  OdGeVector3d z = normal;
  if (z.isZeroLength())
    z = OdGeVector3d::kZAxis;
  z.normalize();
  const OdGeVector3d x = z.perpVector().normal();
  const OdGeVector3d y = z.crossProduct(x);
  auto px = [&](const OdGePoint3d& p) { return p.asVector().dotProduct(x); };
  auto py = [&](const OdGePoint3d& p) { return p.asVector().dotProduct(y); };
  double a = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    a += px(points[i]) * py(points[i + 1]) - px(points[i + 1]) * py(points[i]);
  // The sum is independent of where the loop lies only when the loop is closed, so the closing
  // segment is added if the points do not repeat the first one.
  if (!points.back().isEqualTo(points.front()))
    a += px(points.back()) * py(points.front()) - px(points.front()) * py(points.back());
  return wantPositive ? a > 0.0 : a < 0.0;
}

void OdDgSampledCurve::appendSmoothFlags(const OdDgSampledCurve& previous, const OdDgSampledCurve& next,
                                         std::vector<OdUInt8>& flags, bool startSwitch, bool endSwitch,
                                         double tolerance) const
{
  const std::size_t n = points.size();
  // These curves are marked smooth at their end points too, without a look at their neighbours.
  if ((isClosed && (elementType == 11 || elementType == 16 || elementType == 27)) || elementType == 15)
  {
    flags.insert(flags.end(), n, 1);
    return;
  }
  // Whether the tangent `t` of this curve continues `p`, the neighbour's
  // tangent, across the joint from `from` to `to`.
  auto joint = [&](OdGeVector3d t, OdGeVector3d p, const OdGePoint3d& from, const OdGePoint3d& to,
                   bool cornerAtGap) -> OdUInt8 {
    // Setting the neighbour's tangent to -t makes the angle pi and so forces a corner. A tangent
    // of zero length has no angle to compare and is a corner as well. For t = (1,0), a neighbour
    // of (1,0.1) is about 5.7 degrees away and smooth, while (1,0.5) is about 26.6 degrees away
    // and a corner.
    if (from.distanceTo(to) > tolerance)
      p = cornerAtGap ? -t : (to - from);
    if (t.isZeroLength(OdGeTol(0.0)) || p.isZeroLength(OdGeTol(0.0)))
      return 0;
    return t.angleTo(p) < kSmoothAngle ? 1 : 0;
  };
  for (std::size_t i = 0; i < n; ++i)
  {
    // A curve of one point is handled wholly in this branch by the n < 2 test, so the branch for
    // the last point can rely on having two points to form its tangent.
    if (i == 0)
    {
      if ((lineLike(elementType) && lineLike(previous.elementType)) || n < 2 || previous.points.size() < 2)
        flags.push_back(0);
      else
      {
        const std::size_t pn = previous.points.size();
        flags.push_back(joint(points[1] - points[0], previous.points[pn - 1] - previous.points[pn - 2],
                              previous.points[pn - 1], points[0], startSwitch));
      }
    }
    else if (i == n - 1)
    {
      if ((lineLike(elementType) && lineLike(next.elementType)) || next.points.size() < 2)
        flags.push_back(0);
      else
        flags.push_back(joint(points[n - 1] - points[n - 2], next.points[1] - next.points[0], points[n - 1],
                              next.points[0], endSwitch));
    }
    else
      flags.push_back(lineLike(elementType) ? 0 : 1);
  }
}

bool odDgTessellateNextProfile(const OdDgTessElementArray& elements, const OdDgTessellatedProfile& first,
                               OdDgTessellatedProfile& next, const OdGeVector3d& hint, double tolerance)
{
  // `next` is appended to, and its loops receive only points and the orientation flag. Parameters
  // and curve point counts stay empty, so a profile made here cannot itself serve as `first`.
  if (first.loops.empty())
    return true;
  std::size_t e = 0;
  for (std::size_t a = 0; a < first.loops.size(); ++a)
  {
    const OdDgTessellatedLoop& ref = first.loops[a];
    OdDgTessellatedLoop loop;
    OdInt32 counter = 0;
    // One element may use up several reference curves, as a complex chain does, so the loop is
    // governed by the counter and not by the number of elements. `e` is not reset between loops:
    // the elements must come in the order of the reference loops.
    while (static_cast<std::size_t>(counter) < ref.curvePointCounts.size())
    {
      if (e >= elements.size())
        return false;
      if (!odDgSampleElementAtParameters(elements[e++], loop.points, ref.parameters, ref.curvePointCounts, counter,
                                         tolerance))
        throw OdError(eNotImplementedYet);
    }
    // The first loop alone gives the profile its normal; the orientation flags are copied from the
    // reference and not worked out anew.
    if (a == 0)
      next.normal = odDgOrientedLoopNormal(loop.points, hint);
    loop.oriented = ref.oriented;
    // Points of the two profiles are paired by index, so a differing count makes the profile
    // unusable. The loop is stored before the refusal.
    const bool matched = loop.points.size() == ref.points.size();
    next.loops.push_back(loop);
    if (!matched)
      return false;
  }
  return true;
}

// ---------------------------------------------------------------- pairs

void odDgGetDrawingHintNormal(const OdDgProfileElementPairArray& pairs, OdGeVector3d& normal, double tolerance)
{
  for (const OdDgProfileElementPair& pair : pairs)
  {
    if (pair.ruleElements.empty())
      continue;
    OdGeVector3d d;
    if (odDgTessRuleDirection(pair.ruleElements, d, false, tolerance))
    {
      normal = d;
      return;
    }
  }
  normal = OdGeVector3d(0, 0, -1);
}

OdDgTessellatedPairRecord& odDgBuildPairRecord(OdDgTessellatedPairRecord& record, const OdDgTessElementArray& rules,
                                               const OdDgTessellatedProfile& a, const OdDgTessellatedProfile& b,
                                               double& runningV, bool& textureSwitch)
{
  // A single arc or ellipse among the rules makes the pair a revolution, whatever lines are there
  // too. `runningV` and `textureSwitch` belong to the caller and carry over to the next pair; once
  // a pair switches texture off, the pairs built after it with the same flag get no v values
  // either.
  record.textureParameters.clear();
  bool haveAxis = false, revolution = false, radiusMet = false;
  double lineLength = 0.0, sweep = 0.0;
  OdGeEllipArc3d pairArc;
  for (const OdDgTessElementPtr& rule : rules)
  {
    if (rule.isNull())
      continue;
    if (const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(rule.get()))
    {
      lineLength = std::max(lineLength, l->getStartPoint().distanceTo(l->getEndPoint()));
      continue;
    }
    // An ellipse rule is an arc of a full turn.
    const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(rule.get());
    const OdDgEllipse3d* ellipse = dynamic_cast<const OdDgEllipse3d*>(rule.get());
    if (!arc && !ellipse)
      continue;
    revolution = true;
    // Once an arc with a radius has given a sweep other than zero, further arcs can add nothing.
    if (std::fabs(sweep) > kZero && radiusMet)
      continue;
    const double primary = arc ? arc->getPrimaryAxis() : ellipse->getPrimaryAxis();
    const double secondary = arc ? arc->getSecondaryAxis() : ellipse->getSecondaryAxis();
    const double arcSweep = arc ? arc->getSweepAngle() : Od2PI;
    if (!haveAxis && std::fabs(primary) > kZero && std::fabs(secondary) > kZero)
    {
      const OdGePoint3d centre = arc ? arc->getOrigin() : ellipse->getOrigin();
      OdGeVector3d n = arc ? arc->getNormal() : ellipse->getEllipArc().normal();
      record.axis.set(centre, n);
      haveAxis = true;
    }
    // An arc of zero radius, as a boundary point on the axis traces it, gives only a provisional
    // sweep, which the next arc with a radius replaces. With rules of radius 0 and then 5, the
    // second one supplies the axis, the sweep and the arc whose length is measured for v.
    if (std::fabs(primary) > kZero)
    {
      sweep = arcSweep;
      radiusMet = true;
    }
    else if (sweep == 0.0)
      sweep = arcSweep;
    pairArc = arc ? arc->getEllipArc() : ellipse->getEllipArc();
  }
  if (revolution)
  {
    record.isRevolution = true;
    record.skip = false;
    // No arc with both radii gives no axis: a line without direction,
    // about which nothing turns.
    if (!haveAxis)
      record.axis.set(OdGePoint3d::kOrigin, OdGeVector3d(0, 0, 0));
    record.sweepAngle = sweep;
    // Ordering the bounds by min and max makes v grow for a negative sweep too: a circle of radius
    // 2 swept by -pi/2 is measured from -pi/2 to 0 and adds pi to v.
    if (textureSwitch && !a.loops.empty())
    {
      record.textureParameters.push_back(runningV);
      // The v advance is the arc's length from its parameter 0 to the
      // sweep, wherever the rule arc itself starts, so that every pair
      // about ellipses of one shape advances v alike.
      runningV += std::fabs(sweep) > kZero ? pairArc.length(std::min(0.0, sweep), std::max(0.0, sweep)) : 0.0;
      record.textureParameters.push_back(runningV);
    }
    else
      textureSwitch = false;
    return record;
  }
  record.isRevolution = false;
  record.skip = false;
  record.sweepAngle = 0.0;
  if (textureSwitch)
  {
    // When no rule line has a length, the distance between the first two corresponding points that
    // differ stands in for it. If all of them coincide the length stays 0 and both v values are
    // equal.
    if (a.loops.empty() && b.loops.empty())
      textureSwitch = false;
    else if (std::fabs(lineLength) <= kZero && !a.loops.empty() && !b.loops.empty())
    {
      const std::vector<OdGePoint3d>& pa = a.loops[0].points;
      const std::vector<OdGePoint3d>& pb = b.loops[0].points;
      for (std::size_t k = 0; k < pb.size() && k < pa.size(); ++k)
      {
        const double d = pa[k].distanceTo(pb[k]);
        if (d > kZero)
        {
          lineLength = d;
          break;
        }
      }
    }
  }
  record.ruleLength = lineLength;
  if (textureSwitch)
  {
    record.textureParameters.push_back(runningV);
    runningV += lineLength;
    record.textureParameters.push_back(runningV);
  }
  return record;
}

void odDgMergeRevolutionPairs(const std::vector<OdDgTessellatedProfile>& profiles,
                              std::vector<OdDgTessellatedPairRecord>& records, double tolerance)
{
  // Record i lies between profiles i and i + 1, and `n` is the record that heads the current run.
  // Three mergeable quarter turns leave record 0 with 270 degrees and records 1 and 2 marked to be
  // skipped; the records are not erased, so their indices remain valid.
  auto len = [&](std::size_t k) { return k < profiles.size() ? profiles[k].length() : -1.0; };
  std::size_t n = 0;
  for (std::size_t i = 1; i < records.size(); ++i)
  {
    OdDgTessellatedPairRecord& rn = records[n];
    OdDgTessellatedPairRecord& ri = records[i];
    bool merge = rn.isRevolution && ri.isRevolution && i + 1 < profiles.size();
    if (merge)
    {
      const double ln = len(n), li = len(i), li1 = len(i + 1);
      merge = std::fabs(ln - li) <= tolerance && std::fabs(ln - li1) <= tolerance;
    }
    // Revolutions about no axis turn nothing and so join nothing.
    if (merge)
      merge = !rn.axis.direction().isZeroLength() && !ri.axis.direction().isZeroLength();
    if (merge)
    {
      const OdGeVector3d dn = rn.axis.direction().normal(), di = ri.axis.direction().normal();
      // The directions must point the same way, not merely be parallel, because the signed sweeps
      // are added up. The points given on the axes may differ as long as the step between them
      // runs along the axis.
      merge = dn.isCodirectionalTo(di, OdGeTol(kAxisTol, kAxisTol));
      if (merge)
      {
        const OdGeVector3d between = ri.axis.pointOnLine() - rn.axis.pointOnLine();
        merge = between.length() <= tolerance || between.isParallelTo(dn, OdGeTol(kAxisTol, kAxisTol));
      }
    }
    if (!merge)
    {
      n = i;
      continue;
    }
    // The head takes over the far end of the merged record, its partner and its end v, and keeps
    // its own start v.
    rn.sweepAngle += ri.sweepAngle;
    rn.partnerIndex = ri.partnerIndex;
    ri.skip = true;
    if (rn.textureParameters.size() == 2 && ri.textureParameters.size() == 2)
      rn.textureParameters[1] = ri.textureParameters[1];
  }
}

// ---------------------------------------------------------------- caps and normals

void odDgDrawCap(OdGiWorldDraw* draw, const OdDgTessellatedProfile& profile, bool firstCap,
                 const OdGeVector3d& normal)
{
  // The first loop is the outer boundary; if it has too few points for a face, no cap is drawn,
  // whatever the other loops hold.
  if (!draw || profile.loops.empty() || profile.loops[0].points.size() <= 2)
    return;
  const OdGiRegenType regen = draw->regenType();
  const bool withNormals = regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand;
  OdGeVector3d capNormal = profile.normal;
  bool sameSide = true;
  if (capNormal.angleTo(normal) > OdHalfPI)
  {
    capNormal = -capNormal;
    sameSide = false;
  }
  // Which cap it is leaves the winding alone: the side the normal is
  // turned to decides it.
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  bool firstLoop = true;
  for (const OdDgTessellatedLoop& loop : profile.loops)
  {
    if (loop.points.size() <= 2)
      continue;
    const OdInt32 count = static_cast<OdInt32>(loop.points.size());
    // In a shell's face list a negative count marks a hole in the face before it. An outer loop of
    // 5 points and a hole of 4 give 5 with indices 0 to 4, then -4 with indices 5 to 8, each run
    // forward or reversed.
    faces.push_back(firstLoop ? count : -count);
    firstLoop = false;
    // `oriented` tells the loop's turn about the profile's normal (the
    // first loop clockwise, holes counter-clockwise). The face is wound
    // counter-clockwise about the cap normal, holes the other way, so that
    // its winding and the normal it carries name the same outside.
    const bool reversed = loop.oriented == sameSide;
    const OdInt32 base = static_cast<OdInt32>(vertices.size());
    for (OdInt32 k = 0; k < count; ++k)
      faces.push_back(base + (reversed ? count - 1 - k : k));
    vertices.insert(vertices.end(), loop.points.begin(), loop.points.end());
  }
  if (vertices.size() <= 3)
    return;
  std::vector<OdGePoint3d> coords;
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
  // The material places the cap by its map's mapping; the mapper it fits
  // to a cap is the first cap's only and lasts for that cap.
  OdDgMapperScope lend(traits);
  bool mapped = odDgComputeMaterialMapper(&materialId, vertices, regen, traits, lend, firstCap, true, coords);
  mapped = mapped && coords.size() == vertices.size();
  // The vertex data holds pointers into `normals` and `coords`, so both arrays must live unchanged
  // until the shell call is done.
  std::vector<OdGeVector3d> normals;
  OdGiVertexData vd;
  if (withNormals)
  {
    normals.assign(vertices.size(), capNormal);
    vd.setNormals(normals.data());
  }
  if (mapped)
    vd.setMappingCoords(coords.data());
  draw->rawGeometry().shell(static_cast<OdInt32>(vertices.size()), vertices.data(), static_cast<OdInt32>(faces.size()),
                            faces.data(), nullptr, nullptr, (withNormals || mapped) ? &vd : nullptr);
}

OdGeVector3d odDgFirstFaceNormal(const std::vector<OdGePoint3d>& points, const OdInt32 idx[4], bool directionSwitch,
                                 const OdGeVector3d& reference, bool& flipped)
{
  // A normal parallel to the reference in either sense is replaced by the reference, which settles
  // its sign. `flipped` is only ever set to true here, so the caller has to initialise it.
  const OdGeVector3d n = facePointsNormal(points, idx);
  if (n.isParallelTo(reference))
    return reference;
  const OdGePoint3d& p0 = odDgTessAt(points, static_cast<std::size_t>(idx[0]));
  const OdGePoint3d& p1 = odDgTessAt(points, static_cast<std::size_t>(idx[1]));
  // The first edge, turned a quarter about the reference, points to the side the normal should
  // face. With reference +Z and an edge (1,0,0) that side is (0,1,0); a face normal of (0,-1,0) is
  // then reversed and reported as flipped. With a zero reference the edge is compared as it is.
  OdGeVector3d e = directionSwitch ? p1 - p0 : p0 - p1;
  OdGeVector3d axis = reference;
  if (!axis.isZeroLength())
    e.rotateBy(OdHalfPI, axis.normal());
  if (e.angleTo(n) > OdHalfPI)
  {
    flipped = true;
    return -n;
  }
  return n;
}

OdGeVector3d odDgNextFaceNormal(const std::vector<OdGePoint3d>& points, const OdInt32 idx[4],
                                const OdGeVector3d& reference, bool negate, bool noShortcut)
{
  // Unlike the first face, no side is tested here: the caller's `negate` decides the sign, except
  // where the shortcut returns the reference itself.
  const OdGeVector3d n = facePointsNormal(points, idx);
  if (!noShortcut && n.isParallelTo(reference))
    return reference;
  return negate ? -n : n;
}

std::vector<OdGePoint3d> odDgRevolvePoint(const OdGePoint3d& point, const OdGeLine3d& axis,
                                          const std::vector<double>& angles, bool& onAxis, double tolerance)
{
  OdGeVector3d dir = axis.direction();
  if (dir.isZeroLength())
    dir = OdGeVector3d::kZAxis;
  dir.normalize();
  // The point is split into its foot on the axis and a radius. For (2,0,5) about the Z axis the
  // foot is (0,0,5), r is 2, u is (1,0,0) and v is (0,1,0), so an angle of pi/2 gives (0,2,5).
  // Positive angles follow the right-hand rule about the axis direction.
  const OdGePoint3d foot = axis.pointOnLine() + dir * (point - axis.pointOnLine()).dotProduct(dir);
  const double r = foot.distanceTo(point);
  std::vector<OdGePoint3d> out;
  out.reserve(angles.size());
  // A point on the axis still yields one entry per angle, so the rings keep equal sizes and
  // indices. It is moved onto the axis exactly.
  if (r <= tolerance)
  {
    onAxis = true;
    out.assign(angles.size(), foot);
    return out;
  }
  onAxis = false;
  const OdGeVector3d u = (point - foot) / r;
  const OdGeVector3d v = dir.crossProduct(u);
  // Angle 0 returns the given point itself, so the starting ring matches the profile without
  // rounding error.
  for (double a : angles)
    out.push_back(a == 0.0 ? point : foot + u * (r * std::cos(a)) + v * (r * std::sin(a)));
  return out;
}

void odDgAddVertexNormal(std::vector<OdGeVector3d>& normals, std::vector<bool>& hasNormal, OdInt32 vertex,
                         const OdGeVector3d& faceNormal)
{
  const std::size_t k = static_cast<std::size_t>(vertex);
  if (vertex < 0 || k >= normals.size() || k >= hasNormal.size())
    throw OdError(eInvalidIndex);
  if (!hasNormal[k])
  {
    normals[k] = faceNormal;
    hasNormal[k] = true;
    return;
  }
  // A face normal on the opposite side is subtracted, so faces of mixed winding do not cancel out:
  // (0,0,1) followed by (0,0,-1) stays (0,0,1). The sum is made a unit vector after each face, so
  // the result depends on the order in which faces are added.
  OdGeVector3d sum = normals[k].angleTo(faceNormal) < OdHalfPI ? normals[k] + faceNormal : normals[k] - faceNormal;
  if (!sum.isZeroLength(OdGeTol(0.0)))
    sum.normalize(OdGeTol(0.0));
  normals[k] = sum;
}

void odDgSetAxisVertexNormals(std::vector<OdGeVector3d>& normals, const std::vector<bool>& hasNormal,
                              const std::vector<std::vector<OdInt32>>& lists, const OdGeLine3d& axis)
{
  // Run this after the face normals have been gathered, since it overwrites them. About an axis
  // without direction they are left as they are.
  OdGeVector3d dir = axis.direction();
  if (dir.isZeroLength())
    return;
  dir.normalize();
  for (const std::vector<OdInt32>& list : lists)
  {
    // The first vertex in the list that has a normal picks the sense for the whole list, so that
    // it shares one direction. With the axis along +Z and a first normal of (0.1,0,-0.9), each
    // vertex of the list that has a normal gets -Z.
    bool decided = false, negated = false;
    for (OdInt32 v : list)
    {
      const std::size_t k = static_cast<std::size_t>(v);
      if (v >= 0 && k < hasNormal.size() && hasNormal[k])
      {
        negated = normals[k].angleTo(dir) > OdHalfPI;
        decided = true;
        break;
      }
    }
    if (!decided)
      continue;
    for (OdInt32 v : list)
    {
      const std::size_t k = static_cast<std::size_t>(v);
      if (v >= 0 && k < hasNormal.size() && k < normals.size() && hasNormal[k])
        normals[k] = negated ? -dir : dir;
    }
  }
}

// ---------------------------------------------------------------- shared geometry

bool odDgTessRuleDirection(const OdDgTessElementArray& rules, OdGeVector3d& direction, bool endSwitch,
                           double tolerance)
{
  const OdGeTol tol(tolerance, tolerance);
  for (const OdDgTessElementPtr& rule : rules)
  {
    const OdDgEllipse3d* ellipse = dynamic_cast<const OdDgEllipse3d*>(rule.get());
    // Rules are passed on one at a time so that their order decides: an ellipse standing before a
    // line is used before it. An ellipse without a usable tangent is passed over and the search
    // goes on.
    if (!ellipse)
    {
      // Lines and arcs give the direction the rule geometry gives them.
      if (odDgGetRuleDirection({rule}, direction, endSwitch, tolerance))
        return true;
      continue;
    }
    // The shared rule direction passes over ellipses; here an ellipse rule
    // is an arc of a full turn, which begins and ends at its start point.
    double param = 0.0;
    OdGeVector3d d;
    if (ellipse->getStartParam(param) != eOk || ellipse->getFirstDeriv(param, d) != eOk || d.isZeroLength(tol))
      continue;
    d.normalize(tol);
    direction = -d;
    return true;
  }
  direction = OdGeVector3d::kZAxis;
  return false;
}
