/*
 * Moves curves sideways by a distance about a normal, and adds a few separate helpers for
 * directions, line and sphere crossings and stroke lengths. A composite curve is handled piece by
 * piece: straight pieces go through the polyline offset, arcs change radius, and other kinds
 * become offset curves. Straight pieces are mitred by guide points borrowed from their neighbours,
 * while curved ones are trimmed to a crossing or bridged with short segments. These joins rework
 * pieces already in the output, so the pieces must be taken in order. The same polyline offset
 * also predicts where the piece after a curved one will begin.
 */
#include "linestyles/DgLineStyleOffsets.h"

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeOffsetCurve3d.h"

namespace
{
// The mitre of a corner sharper than this sine would move the vertex far
// beyond the strokes it joins: such a vertex keeps its place.
constexpr double kMinMitreSine = 0.05;
// A path that runs this close to the normal has no usable side of its own.
constexpr double kAlongNormal = 0.99;
// Measured against spans of a curve's parameter, not against distances in space.
constexpr double kIntervalTol = 1.e-12;

OdGeInterval intervalOf(const OdGeCurve3d& c)
{
  OdGeInterval i(kIntervalTol);
  c.getInterval(i);
  return i;
}

bool degenerate(const OdGeCurve3d& c)
{
  const OdGeInterval i = intervalOf(c);
  // An unbounded interval counts as degenerate too, because such a curve has no ends to join.
  return !i.isBounded() || i.length() <= kIntervalTol;
}

bool isArc(const OdGeCurve3d& c)
{
  return c.type() == OdGe::kCircArc3d || c.type() == OdGe::kEllipArc3d;
}

bool isStraight(const OdGeCurve3d& c)
{
  return c.type() == OdGe::kPolyline3d || c.type() == OdGe::kLineSeg3d;
}

OdGePoint3d startOf(const OdGeCurve3d& c) { return c.evalPoint(intervalOf(c).lowerBound()); }
OdGePoint3d endOf(const OdGeCurve3d& c) { return c.evalPoint(intervalOf(c).upperBound()); }

// The first derivative at a parameter; zero when the curve gives none.
OdGeVector3d derivativeAt(const OdGeCurve3d& c, double t)
{
  OdGeVector3dArray d;
  c.evalPoint(t, 1, d);
  return d.isEmpty() ? OdGeVector3d() : d[0];
}

// The angle of a point of the arc's full curve in its own axes.
double angleOf(const OdGeCurve3d& c, const OdGePoint3d& p)
{
  // The result lies between -pi and pi, so callers add whole turns to bring it near the arc's own
  // bounds. A point along refVec gives 0, one along normal x refVec gives pi/2.
  if (c.type() == OdGe::kCircArc3d)
  {
    const OdGeCircArc3d& a = static_cast<const OdGeCircArc3d&>(c);
    const OdGeVector3d d = p - a.center();
    return std::atan2(d.dotProduct(a.normal().crossProduct(a.refVec())), d.dotProduct(a.refVec()));
  }
  const OdGeEllipArc3d& e = static_cast<const OdGeEllipArc3d&>(c);
  const OdGeVector3d d = p - e.center();
  // Dividing by each radius gives the ellipse's parameter angle, not the angle seen from the
  // centre: with radii 4 and 2, the point (2.83, 1.41) gives 45 degrees, though it is seen at
  // about 27. A zero radius, which an offset past the centre can leave, counts as 0 instead of
  // dividing by it.
  const double x = e.majorRadius() > 0.0 ? d.dotProduct(e.majorAxis()) / e.majorRadius() : 0.0;
  const double y = e.minorRadius() > 0.0 ? d.dotProduct(e.minorAxis()) / e.minorRadius() : 0.0;
  return std::atan2(y, x);
}

void anglesOf(const OdGeCurve3d& c, double& start, double& end)
{
  // The parameter interval is read as the start and end angle, so this is meant for arcs alone.
  const OdGeInterval i = intervalOf(c);
  start = i.lowerBound();
  end = i.upperBound();
}

void setAngles(OdGeCurve3d& c, double start, double end)
{
  // Anything that is not a circular arc is cast to an elliptical one, so callers must have checked
  // the type.
  if (c.type() == OdGe::kCircArc3d)
    static_cast<OdGeCircArc3d&>(c).setAngles(start, end);
  else
    static_cast<OdGeEllipArc3d&>(c).setAngles(start, end);
}

// The point where the line meets the arc's full curve (a copy opened to
// the whole turn is asked), the one nearer to `near` of two; false without
// any.
bool meetFullCurve(const OdGeCurve3d& arc, const OdGeLine3d& line, const OdGePoint3d& near, OdGePoint3d& x)
{
  std::unique_ptr<OdGeCurve3d> full(arc.copy());
  setAngles(*full, 0.0, Od2PI);
  int n = 0;
  OdGePoint3d p1, p2;
  if (full->type() == OdGe::kCircArc3d)
    static_cast<OdGeCircArc3d&>(*full).intersectWith(line, n, p1, p2);
  else
    static_cast<OdGeEllipArc3d&>(*full).intersectWith(line, n, p1, p2);
  if (n == 0)
    return false;
  // With a single crossing p1 is the answer, and p1 also wins when both are equally near.
  x = (n == 2 && p2.distanceTo(near) < p1.distanceTo(near)) ? p2 : p1;
  return true;
}

bool meetFullCircles(const OdGeCircArc3d& a, const OdGeCircArc3d& b, const OdGePoint3d& near, OdGePoint3d& x)
{
  OdGeCircArc3d fullA(a), fullB(b);
  fullA.setAngles(0.0, Od2PI);
  fullB.setAngles(0.0, Od2PI);
  int n = 0;
  OdGePoint3d p1, p2;
  fullA.intersectWith(fullB, n, p1, p2);
  if (n == 0)
    return false;
  x = (n == 2 && p2.distanceTo(near) < p1.distanceTo(near)) ? p2 : p1;
  return true;
}

// The arc starts (or ends) at the point of its full curve: the angle is
// taken the number of turns that keeps it nearest to the old bound. False,
// the arc unchanged, when that would leave no sweep.
bool startArcAt(OdGeCurve3d& arc, const OdGePoint3d& p)
{
  double s = 0, e = 0;
  anglesOf(arc, s, e);
  double t = angleOf(arc, p);
  // Rounds to the nearest whole number of turns. With s = 6.0 and an angle of -0.2, (6.0 + 0.2) /
  // 2pi + 0.5 is about 1.49, so one turn is added and t becomes 6.08.
  t += Od2PI * std::floor((s - t) / Od2PI + 0.5);
  // Written as a negation so that a NaN angle is refused as well.
  if (!(t < e))
    return false;
  setAngles(arc, t, e);
  return true;
}

bool endArcAt(OdGeCurve3d& arc, const OdGePoint3d& p)
{
  double s = 0, e = 0;
  anglesOf(arc, s, e);
  double t = angleOf(arc, p);
  // The turns are counted from the end bound here: with e = 4.0 and an angle of -2.2, one turn is
  // added and t is 4.08.
  t += Od2PI * std::floor((e - t) / Od2PI + 0.5);
  if (!(t > s))
    return false;
  setAngles(arc, s, t);
  return true;
}

// The line through the last two points of a straight piece; false when
// they coincide.
bool lastLineOf(const OdGeCurve3d& c, OdGeLine3d& line)
{
  OdGePoint3d a, b;
  if (c.type() == OdGe::kLineSeg3d)
  {
    const OdGeLineSeg3d& s = static_cast<const OdGeLineSeg3d&>(c);
    a = s.startPoint();
    b = s.endPoint();
  }
  else
  {
    const OdGePolyline3d& p = static_cast<const OdGePolyline3d&>(c);
    if (p.numFitPoints() < 2)
      return false;
    a = p.fitPointAt(p.numFitPoints() - 2);
    b = p.fitPointAt(p.numFitPoints() - 1);
  }
  // Two equal points give no direction, and the caller then falls back to a connecting segment.
  if (a.isEqualTo(b))
    return false;
  line.set(a, b);
  return true;
}

void moveLastPoint(OdGeCurve3d& c, const OdGePoint3d& p)
{
  if (c.type() == OdGe::kLineSeg3d)
  {
    OdGeLineSeg3d& s = static_cast<OdGeLineSeg3d&>(c);
    s.set(s.startPoint(), p);
  }
  else
  {
    OdGePolyline3d& pl = static_cast<OdGePolyline3d&>(c);
    // The piece is changed in place, so a curve already in the output moves with it.
    pl.setFitPointAt(pl.numFitPoints() - 1, p);
  }
}

// The nearest piece before (step -1) or after (step +1) index i whose
// interval has a length; -1 when none.
int nearestUsable(const OdGeCurve3dPtrArray& pieces, int i, int step)
{
  // Pieces without length are stepped over, so a join is worked out with the next piece that has a
  // direction.
  for (int j = i + step; j >= 0 && j < int(pieces.size()); j += step)
    if (!degenerate(*pieces[j]))
      return j;
  return -1;
}

// The straight piece offset into `out`: its samples between guide points
// taken from its usable neighbours, so that its ends are mitred with them.
void offsetStraightPiece(const OdGeCurve3dPtrArray& pieces, int i, OdGeCurve3dPtrArray& out,
                         const OdGeVector3d& normal, double distance)
{
  const OdGeCurve3d& piece = *pieces[i];
  const OdGeInterval iv = intervalOf(piece);
  OdGePoint3dArray samples;
  OdGeDoubleArray params;
  piece.getSamplePoints(iv.lowerBound(), iv.upperBound(), 0.0, samples, params);
  if (samples.isEmpty())
    return;
  const int before = nearestUsable(pieces, i, -1);
  const int after = nearestUsable(pieces, i, +1);
  OdGePoint3dArray run;
  run.reserve(samples.size() + 2);
  // The guide point lies one derivative back from the first sample. Just its direction matters, as
  // the mitre at the first sample is built from unit vectors.
  if (before >= 0)
    run.append(samples.first() - derivativeAt(*pieces[before], intervalOf(*pieces[before]).upperBound()));
  run.append(samples);
  if (after >= 0)
    run.append(samples.last() + derivativeAt(*pieces[after], intervalOf(*pieces[after]).lowerBound()));
  OdGePoint3dArray offset;
  offsetPolyline(OdGePolyline3d(run), offset, normal, distance);
  // The index of the piece's own first point within `offset`, past the guide point if there is
  // one.
  const unsigned first = before >= 0 ? 1u : 0u;
  // The preceding arc may have been trimmed to its crossing with this line, so the piece starts
  // exactly where the arc now ends. An arc wrapped in a composite with its join segments is not of
  // arc type and does not come here.
  if (i > 0 && !out.isEmpty() && isArc(*out.last()))
    offset[first] = endOf(*out.last());
  // offsetPolyline returns as many points as it was given, so dropping the guides leaves the
  // piece's own: three samples with both guides make 5 points, of which 5 - 1 - 1 = 3 are kept.
  const unsigned kept = offset.size() - first - (after >= 0 ? 1u : 0u);
  if (kept == 1)
  {
    // One point of its own: the piece is the segment to the next offset
    // point. With none to go to, the piece adds nothing rather than fail.
    if (first + 1 < offset.size())
      out.append(std::make_shared<OdGeLineSeg3d>(offset[first], offset[first + 1]));
    return;
  }
  OdGePoint3dArray points;
  points.reserve(kept);
  for (unsigned k = 0; k < kept; ++k)
    points.append(offset[first + k]);
  out.append(std::make_shared<OdGePolyline3d>(points));
}
} // namespace

OdGeVector3d offsetPerpendicular(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& normal)
{
  // Turns the segment a quarter turn about the normal, so a positive distance goes to the left
  // when the normal points at the viewer: from (0,0,0) to (5,0,0) with normal z gives (0,1,0).
  // Coinciding points have no direction and take some perpendicular of the normal.
  const OdGeVector3d d = b - a;
  if (d.isZeroLength())
    return normal.perpVector();
  OdGeVector3d r = d;
  if (!normal.isZeroLength(OdGeGlobals::zeroTolerance))
    r.rotateBy(OdHalfPI, normal);
  r.normalize(OdGeGlobals::zeroTolerance);
  if (r.dotProduct(normal) > kAlongNormal)
    r = normal.perpVector().crossProduct(normal);
  return r;
}

OdGeVector3d offsetMitre(const OdGeVector3d& prevPerp, const OdGeVector3d& nextPerp, const OdGeVector3d& normal,
                         const OdGeVector3d& prevSegment)
{
  // Gives the displacement for a unit distance along the bisector of the two perpendiculars,
  // lengthened by 1/k so that both adjoining segments keep their full offset. For a path along x
  // that turns to y about z, the perpendiculars are (0,1) and (-1,0), k is 0.707 and the result is
  // (-1,1): a corner at (10,0) offset by 2 lands on (8,2).
  OdGeVector3d m = prevPerp + nextPerp;
  // The perpendiculars cancel where the path doubles back. With both perpendicular to the normal,
  // the replacement runs along the path, k comes out near 0 and the vertex keeps its place.
  if (m.isZeroLength())
    m = normal.crossProduct(nextPerp);
  m.normalize(OdGeGlobals::zeroTolerance);
  if (prevSegment.isZeroLength())
    return OdGeVector3d();
  const double k = prevSegment.normal(OdGeGlobals::zeroTolerance).crossProduct(m).length();
  if (k < kMinMitreSine)
    return OdGeVector3d();
  return m / k;
}

void offsetPolyline(const OdGePolyline3d& polyline, OdGePoint3dArray& out, const OdGeVector3d& normal,
                    double distance)
{
  // `out` gets one point per input vertex, repeats included; callers index into it relying on
  // that.
  const OdGePoint3dArray& v = polyline.getFitPoints();
  const unsigned n = v.size();
  out.clear();
  if (n == 0)
    return;
  out.resize(n, v[0]);
  if (n == 1)
    return;
  // Finds the first vertex that differs from vertex 0, since a repeated start has no direction of
  // its own. The skipped repeats take the same offset as vertex 0.
  unsigned i = 1;
  while (i < n && v[i].isEqualTo(v[0]))
    ++i;
  if (i == n)
    return;   // every point is vertex 0: nothing to move sideways
  out[i] = v[i];
  OdGeVector3d p = offsetPerpendicular(v[0], v[i], normal);
  out[0] += p * distance;
  for (unsigned k = 1; k < i; ++k)
    out[k] = out[0];
  if (i == n - 1)
  {
    out[i] += p * distance;
    return;
  }
  // `pred` to `cur` is the incoming segment and `p` its perpendicular; all three move on together
  // at the end of the loop. Both indices skip repeats, so neither segment has zero length.
  unsigned cur = i, pred = 0;
  while (cur < n - 1)
  {
    unsigned next = cur + 1;
    while (next < n && v[next].isEqualTo(v[cur]))
      ++next;
    if (next == n)
    {
      // Only repeats of the last distinct vertex follow.
      out[cur] = v[cur] + p * distance;
      for (unsigned k = cur + 1; k < n; ++k)
        out[k] = out[cur];
      return;
    }
    const OdGeVector3d q = offsetPerpendicular(v[cur], v[next], normal);
    const OdGeVector3d e = offsetMitre(p, q, normal, v[cur] - v[pred]);
    out[cur] = v[cur] + e * distance;
    for (unsigned k = cur + 1; k < next; ++k)
      out[k] = out[cur];
    pred = cur;
    cur = next;
    p = q;
  }
  // The last vertex has no outgoing segment, so it moves straight out from the last one, as the
  // first vertex does at its end.
  out[n - 1] = v[n - 1] + p * distance;
}

void offsetArcPiece(const OdGeCurve3d& arc, std::shared_ptr<OdGeCurve3d>& out, const OdGeVector3d& normal,
                    double distance)
{
  if (!isArc(arc))
    throw OdError(eInvalidInput);
  const OdGeInterval iv = intervalOf(arc);
  OdGeVector3dArray d;
  const OdGePoint3d s = arc.evalPoint(iv.lowerBound(), 1, d);
  if (d.isEmpty())
    throw OdError(eInvalidIndex);
  const OdGeVector3d t = d[0];
  const OdGePoint3d c = arc.type() == OdGe::kCircArc3d ? static_cast<const OdGeCircArc3d&>(arc).center()
                                                        : static_cast<const OdGeEllipArc3d&>(arc).center();
  // The sign tells whether the offset side faces away from the centre. For a counterclockwise
  // circle of radius 5 about z, starting at (5,0) with tangent (0,5), t x normal is (5,0) and c -
  // s is (-5,0); the product is negative, so a distance of 2 shrinks the radius to 3.
  const double sign = (c - s).dotProduct(t.crossProduct(normal)) < 0.0 ? -1.0 : 1.0;
  const double grow = sign * distance;
  // An offset past the centre leaves a point, not a negative radius.
  std::shared_ptr<OdGeCurve3d> copy(arc.copy());
  if (copy->type() == OdGe::kCircArc3d)
  {
    OdGeCircArc3d& a = static_cast<OdGeCircArc3d&>(*copy);
    a.setRadius(std::max(0.0, a.radius() + grow));
  }
  else
  {
    OdGeEllipArc3d& e = static_cast<OdGeEllipArc3d&>(*copy);
    // The result stays an ellipse: both radii change by the same amount, which gives the full
    // distance at the ends of the axes and an approximation between them. The angles are not
    // changed.
    e.setMajorRadius(std::max(0.0, e.majorRadius() + grow));
    e.setMinorRadius(std::max(0.0, e.minorRadius() + grow));
  }
  out = copy;
}

void offsetCompositeCurve(const OdGeCompositeCurve3d& curve, OdGeCurve3dPtrArray& out, const OdGeVector3d& normal,
                          double distance)
{
  OdGeCurve3dPtrArray pieces;
  curve.getCurveList(pieces);
  const int count = int(pieces.size());
  for (int i = 0; i < count; ++i)
  {
    const OdGeCurve3d& piece = *pieces[i];
    if (isStraight(piece))
    {
      // A straight piece is finished here, its joins made by the guide points and the previous
      // arc's end. One without length adds nothing.
      if (!degenerate(piece))
        offsetStraightPiece(pieces, i, out, normal, distance);
      continue;
    }
    if (isArc(piece))
    {
      std::shared_ptr<OdGeCurve3d> arc;
      offsetArcPiece(piece, arc, normal, distance);
      out.append(arc);
    }
    else
      out.append(std::make_shared<OdGeOffsetCurve3d>(piece, normal, distance));
    // A lone piece has no neighbours to join.
    if (count < 2)
      continue;

    // `c` shares its object with the last output entry, so trimming it changes the output
    // directly.
    std::shared_ptr<OdGeCurve3d> c = out.last();
    const bool curved = isArc(*c);
    std::shared_ptr<OdGeCurve3d> leading, trailing;
    if (i > 0 && out.size() >= 2)
    {
      // The previous output entry may be a composite of a piece and its join segments. That is
      // neither straight nor an arc, so it is not trimmed and a gap can just be bridged.
      OdGeCurve3d& b = *out[out.size() - 2];
      const OdGePoint3d e = endOf(b);
      bool trimmed = false;
      if (curved && (isStraight(b) || isArc(b)))
      {
        const OdGePoint3d cStart = startOf(*c);
        // Half the gap between the two ends limits how far a crossing may lie from the previous
        // end: with a gap of 4, one 2 or more away is refused. With no gap nothing qualifies, and
        // no trim is needed.
        const double reach = 0.5 * e.distanceTo(cStart);
        OdGePoint3d x;
        if (isStraight(b))
        {
          OdGeLine3d line;
          // startArcAt stands last because it changes the arc; the line's end is moved after it
          // has succeeded, so a refused trim leaves both pieces whole.
          if (lastLineOf(b, line) && meetFullCurve(*c, line, e, x) && x.distanceTo(e) < reach && startArcAt(*c, x))
          {
            moveLastPoint(b, x);
            trimmed = true;
          }
        }
        else if (b.type() == OdGe::kCircArc3d && c->type() == OdGe::kCircArc3d)
        {
          OdGeCircArc3d& bArc = static_cast<OdGeCircArc3d&>(b);
          OdGeCircArc3d& cArc = static_cast<OdGeCircArc3d&>(*c);
          if (meetFullCircles(bArc, cArc, e, x) && x.distanceTo(e) < reach)
          {
            // The first arc is cut before it is known whether the second can be, so its angles are
            // kept to undo that cut.
            const double bs = bArc.startAng(), be = bArc.endAng();
            if (endArcAt(bArc, x))
            {
              if (startArcAt(cArc, x))
                trimmed = true;
              else
                bArc.setAngles(bs, be);
            }
          }
        }
      }
      if (!trimmed && !startOf(*c).isEqualTo(e))
        leading = std::make_shared<OdGeLineSeg3d>(e, startOf(*c));
    }
    // The following piece is not offset yet, so its start is predicted from the original curves:
    // the tangents at the shared point form a small corner, which is offset like a polyline.
    const int later = i < count - 1 ? nearestUsable(pieces, i, +1) : -1;
    if (later >= 0)
    {
      const OdGeCurve3d& next = *pieces[later];
      const double up = intervalOf(piece).upperBound();
      const OdGePoint3d q = piece.evalPoint(up);
      const OdGeVector3d t1 = derivativeAt(piece, up);
      const OdGeVector3d t2 = derivativeAt(next, intervalOf(next).lowerBound());
      OdGePoint3dArray guide;
      guide.append(q - t1);
      guide.append(q);
      guide.append(q + t2);
      OdGePoint3dArray joint;
      offsetPolyline(OdGePolyline3d(guide), joint, normal, distance);
      // r1 is the mitred corner and r2 a point further along the next piece's offset. With q =
      // (10,0), t1 = (1,0), t2 = (0,1), normal z and distance 2, r1 is (8,2) and r2 is (8,1),
      // which gives the line x = 8.
      const OdGePoint3d r1 = joint[1], r2 = joint[2];
      bool done = false;
      if (curved && isStraight(next))
      {
        // The arc is cut where it meets the next piece's offset line, if that lies within half the
        // gap from r1; offsetStraightPiece then starts from the arc's new end. As above, the call
        // that changes the arc comes last.
        OdGePoint3d x;
        if (!r1.isEqualTo(r2) && meetFullCurve(*c, OdGeLine3d(r1, r2), r1, x) &&
            x.distanceTo(r1) < 0.5 * r1.distanceTo(endOf(*c)) && endArcAt(*c, x))
          done = true;
      }
      else if (curved && isArc(next))
        done = true;   // the next arc's own join meets this one
      if (!done && !r1.isEqualTo(endOf(*c)))
        trailing = std::make_shared<OdGeLineSeg3d>(endOf(*c), r1);
    }
    // The piece and its segments are packed into one composite in path order, so the output keeps
    // one entry for it and the next piece finds the whole as its predecessor.
    if (leading || trailing)
    {
      OdGeCurve3dPtrArray parts;
      if (leading)
        parts.append(leading);
      parts.append(c);
      if (trailing)
        parts.append(trailing);
      out.last() = std::make_shared<OdGeCompositeCurve3d>(parts);
    }
  }
}

bool directionAtVertex(const OdGePolyline3d& polyline, const OdGePoint3d& point, double param,
                       OdGeVector3d& direction)
{
  const int n = polyline.numFitPoints();
  // A parameter that is not finite must be refused before the conversion to int below, which is
  // undefined for it.
  if (n < 1 || !std::isfinite(param))
    return false;
  // The segment that ends at the vertex: an integer parameter names the
  // vertex itself, so its segment is the one before it.
  int k = int(std::ceil(param)) - 1;
  // Among five points, parameter 2 gives k = 1, so the neighbours are points 1 and 3. The clamp
  // keeps k on an existing segment for parameters outside the range.
  k = std::max(0, std::min(k, std::max(0, n - 2)));
  const OdGePoint3d a = polyline.fitPointAt(k);
  OdGePoint3d c = point;
  // At the last vertex of a closed polyline the next point wraps round: with n = 5 and k = 3 it is
  // point 1, as point 4 repeats point 0. On an open one `c` stays at `point` and the incoming
  // direction alone counts.
  if (k + 2 < n)
    c = polyline.fitPointAt(k + 2);
  else if (n >= 3 && polyline.isClosed())
    c = polyline.fitPointAt(k - n + 3);
  const OdGeVector3d d1 = point - a, d2 = c - point;
  const bool has1 = !d1.isZeroLength(), has2 = !d2.isZeroLength();
  if (!has1 && !has2)
    return false;
  if (has1 && has2)
  {
    // Unit vectors are added so that a long segment does not outweigh a short one.
    OdGeVector3d sum = d1.normal() + d2.normal();
    // Straight back: the two cancel, and the incoming direction stands.
    direction = sum.isZeroLength() ? d1.normal() : sum.normal();
  }
  else
    direction = has1 ? d1.normal() : d2.normal();
  return true;
}

bool lineSphereParameters(const OdGePoint3d& centre, double radius, const OdGePoint3d& p0, const OdGePoint3d& p1,
                          OdGeVector3d& direction, double& t1, double& t2)
{
  // Solves a*t^2 + 2*b*t + c = 0, where t is 0 at p0 and 1 at p1. For a sphere of radius 5 at the
  // origin, p0 = (-10,0,0) and p1 = (0,0,0), a = 100, b = -100 and c = 75, so t1 = 1.5 and t2 =
  // 0.5, the points x = 5 and x = -5. t1 is the larger unless both are equal.
  direction = p1 - p0;
  const double a = direction.dotProduct(direction);
  const OdGeVector3d f = p0 - centre;
  const double b = direction.dotProduct(f);
  const double c = f.dotProduct(f) - radius * radius;
  if (std::fabs(a) > 1.e-10)
  {
    const double disc = b * b - a * c;
    // A discriminant just below zero is taken as rounding at a tangent line, and both parameters
    // then coincide.
    if (disc < -1.e-10)
      return false;
    const double h = disc > 0.0 ? std::sqrt(disc) : 0.0;
    t1 = (h - b) / a;
    t2 = (-b - h) / a;
    return true;
  }
  // With almost no direction the square term drops out and 2*b*t + c = 0 remains; if b vanishes
  // too there is no answer, and t1 and t2 are left unset.
  if (std::fabs(b) <= 1.e-10)
    return false;
  t1 = t2 = -c / (2.0 * b);
  return true;
}

OdGeVector3d vectorOfLength(const OdGeVector3d& vector, double length)
{
  const double l = vector.length();
  // A vector too short to have a direction gives the zero vector, which also avoids dividing by
  // its length.
  if (l < OdGeGlobals::tolerance.equalVector())
    return OdGeVector3d();
  return vector * (length / l);
}

double scaledStrokeLength(const OdGiDgLinetypeStroke& stroke, const OdGiDgLinetypeModifierState& state)
{
  // Bit 2 marks a stretchable stroke: only those take the element's scales.
  if (!(stroke.flags & OdGiDgLinetypeStroke::kStrokeBit2))
    return stroke.length;
  // The state's own flag comes first: without it neither scale counts, even if its flag is set.
  const bool apply = (state.flags & OdGiDgLinetypeModifierState::kModifiersApply) != 0;
  double factor = 1.0;
  // Dashes and point dashes take the dash scale, other strokes the gap scale. With a dash scale of
  // 1.5 alone, a stretchable dash of 2 becomes 3 while a gap keeps its length.
  if (stroke.flags & (OdGiDgLinetypeStroke::kDash | OdGiDgLinetypeStroke::kPointDash))
  {
    if (apply && state.modifiers.getDashScaleFlag())
      factor = state.modifiers.getDashScale();
  }
  else if (apply && state.modifiers.getGapScaleFlag())
    factor = state.modifiers.getGapScale();
  return factor * stroke.length;
}
