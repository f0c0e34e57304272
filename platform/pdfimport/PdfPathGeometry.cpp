/*
 * Turns path data in drawing coordinates into sink calls and cuts paths to clip areas. Each
 * subpath becomes a polyline whose vertices carry the bulge of the segment that leaves them; the
 * emit functions then pick a line, arc, circle, polyline, solid or hatch from its shape. Clipping
 * takes subpaths and gives subpaths back, so it has to run before emitting. A region of one convex
 * polygon takes the cutters written here, other regions go through Clipper in scaled integers.
 * Nothing is kept between calls.
 */
#include "PdfPathGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <clipper.hpp>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Positive when b turns left from a, negative when it turns right, zero when they are parallel.
// The turning and inside tests below read this sign.
double cross(const OdGeVector2d& a, const OdGeVector2d& b)
{
  return a.x * b.y - a.y * b.x;
}

double dist(const OdGePoint2d& a, const OdGePoint2d& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

OdGePoint2d cubicAt(const OdGePoint2d& p0, const OdGePoint2d& c1, const OdGePoint2d& c2, const OdGePoint2d& p3,
                    double t)
{
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return OdGePoint2d(a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y);
}

// The allowance grows with the coordinates of a: 1e-9 near the origin, 5e-4 at x = 500000. A fixed
// one would fall below the resolution of a double far from the origin.
bool samePoint(const OdGePoint2d& a, const OdGePoint2d& b)
{
  const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y)});
  return dist(a, b) <= 1e-9 * scale;
}

} // namespace

// The bulge is the tangent of a quarter of the turned angle, positive for counterclockwise. From
// (1,0) to (0,1) with bulge 0.4142 theta is a quarter turn, the chord 1.4142, the radius 1, h
// 0.7071 and the centre (0,0). On false the outputs are left untouched.
bool pdfBulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius)
{
  const double chord = dist(a, b);
  // Either case would divide by zero below.
  if (bulge == 0 || chord <= 0)
    return false;
  // The centre lies on the chord's left normal for a counterclockwise arc
  // under half a turn; tan(theta / 2) carries both the side and the distance.
  const double theta = 4 * std::atan(bulge);
  radius = chord / (2 * std::sin(std::fabs(theta) / 2));
  // Signed on purpose: a clockwise arc under half a turn, or a counterclockwise one past it, gives
  // a negative h and puts the centre on the chord's other side. A half turn gives practically 0,
  // the chord's midpoint.
  const double h = (chord / 2) / std::tan(theta / 2);
  center = OdGePoint2d((a.x + b.x) / 2 - (b.y - a.y) / chord * h, (a.y + b.y) / 2 + (b.x - a.x) / chord * h);
  return true;
}

namespace
{
// Appends only the points strictly between the ends; callers add s.end themselves, which keeps the
// end exact. A deviation of 1 with a tolerance of 0.002 gives sqrt(375) = 19.4, so 20 steps and 19
// new vertices.
void addFlattened(std::vector<OdImportVertex>& out, const OdGePoint2d& p0, const PdfPathSegment& s, double tolerance)
{
  // Enough steps that the chord error stays within the tolerance: the
  // error of n steps is at most 3/4 of the control points' distance from
  // the chord, divided by n squared.
  const double chord = dist(p0, s.end);
  // When both ends coincide there is no chord to measure from, so the distance from p0 stands in.
  auto offLine = [&](const OdGePoint2d& q) {
    return chord > 0 ? std::fabs(cross(OdGeVector2d(s.end.x - p0.x, s.end.y - p0.y), OdGeVector2d(q.x - p0.x, q.y - p0.y))) / chord
                     : dist(p0, q);
  };
  const double deviation = std::max(offLine(s.c1), offLine(s.c2));
  // Clamped as a double: a far-off control point (or a NaN) must not
  // overflow the count.
  const double wanted = std::ceil(std::sqrt(0.75 * deviation / tolerance));
  // A NaN fails the comparison and gives a single step, which appends nothing; infinity ends at
  // 64.
  const int steps = wanted >= 1 ? static_cast<int>(std::min(wanted, 64.0)) : 1;
  for (int i = 1; i < steps; ++i)
  {
    OdImportVertex v;
    v.point = cubicAt(p0, s.c1, s.c2, s.end, static_cast<double>(i) / steps);
    out.push_back(v);
  }
}

// Three passes whose order matters: repeated points go first, since a segment without length has
// no direction for the straight test and no circle for the arc test.
void optimize(OdImportPolyline& pl, double tolerance)
{
  std::vector<OdImportVertex>& v = pl.vertices;
  // Empty segments.
  std::vector<OdImportVertex> kept;
  for (const OdImportVertex& x : v)
  {
    if (!kept.empty() && samePoint(kept.back().point, x.point))
    {
      // A bulge belongs to the segment leaving its vertex, so the kept vertex takes over the one
      // of the segment that now starts there.
      kept.back().bulge = x.bulge;
      continue;
    }
    kept.push_back(x);
  }
  // The vertex before the dropped one now starts the closing segment, with its own bulge.
  if (pl.closed && kept.size() > 1 && samePoint(kept.front().point, kept.back().point))
    kept.pop_back();
  // Straight runs: a vertex between two straight segments on one line.
  std::vector<OdImportVertex> merged;
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    // The last vertex is never dropped, as there is no following point to compare with. The
    // direction is taken from the last vertex kept, not from the previous input vertex.
    if (merged.size() >= 1 && i + 1 < kept.size() && merged.back().bulge == 0 && kept[i].bulge == 0)
    {
      const OdGePoint2d& a = merged.back().point;
      const OdGePoint2d& b = kept[i].point;
      const OdGePoint2d& c = kept[i + 1].point;
      const OdGeVector2d ab(b.x - a.x, b.y - a.y), bc(c.x - b.x, c.y - b.y);
      const double len = std::hypot(ab.x, ab.y) * std::hypot(bc.x, bc.y);
      // The cross product over both lengths is the sine of the bend. The positive dot product
      // keeps a point where the line folds back on itself, which has no bend either. With (0,0),
      // (1,0), (2,0) the middle point goes.
      if (len > 0 && std::fabs(cross(ab, bc)) <= 1e-9 * len && ab.x * bc.x + ab.y * bc.y > 0)
        continue;
    }
    merged.push_back(kept[i]);
  }
  // Arcs one after another on one circle, turning the same way: one arc,
  // as long as it stays under three quarters of a turn.
  std::vector<OdImportVertex> arcs;
  for (std::size_t i = 0; i < merged.size(); ++i)
  {
    // The closing segment of a closed polyline is left as it is.
    if (!arcs.empty() && i + 1 < merged.size() && arcs.back().bulge != 0 && merged[i].bulge != 0 &&
        (arcs.back().bulge > 0) == (merged[i].bulge > 0))
    {
      const OdImportVertex& a = arcs.back();
      const OdImportVertex& b = merged[i];
      const OdGePoint2d& next = merged[(i + 1) % merged.size()].point;
      OdGePoint2d c1, c2;
      double r1 = 0, r2 = 0;
      // Angles add up, bulges do not: two quarter arcs of bulge 0.4142 make a sweep of pi and a
      // joint bulge of tan(pi / 4) = 1.
      const double sweep = 4 * (std::atan(a.bulge) + std::atan(b.bulge));
      // arcs.back() may already stand for several arcs, so the limit applies to the whole merged
      // sweep. Its arc still ends at b, because the vertices swallowed so far all lay before b.
      if (pdfBulgeArc(a.point, b.point, a.bulge, c1, r1) && pdfBulgeArc(b.point, next, b.bulge, c2, r2) &&
          std::fabs(r1 - r2) <= std::max(1e-6 * r1, tolerance) && dist(c1, c2) <= std::max(1e-6 * r1, tolerance) &&
          std::fabs(sweep) < 1.5 * kPi)
      {
        arcs.back().bulge = std::tan(sweep / 4);
        continue;
      }
    }
    arcs.push_back(merged[i]);
  }
  v = arcs;
}
} // namespace

// Finds the circle from the end tangents, then checks the handle lengths and three points on the
// curve. For (1,0), (1,0.5523), (0.5523,1), (0,1) the normals meet at (0,0), the radius is 1,
// theta is pi / 2 and the bulge 0.4142. On false the bulge is not written.
bool pdfCubicAsArc(const OdGePoint2d& p0, const OdGePoint2d& c1, const OdGePoint2d& c2, const OdGePoint2d& p3,
                   double tolerance, double& bulge)
{
  const OdGeVector2d t0(c1.x - p0.x, c1.y - p0.y), t1(p3.x - c2.x, p3.y - c2.y);
  const double l0 = std::hypot(t0.x, t0.y), l1 = std::hypot(t1.x, t1.y);
  const double chord = dist(p0, p3);
  // A handle without length has no tangent direction, and an arc without a chord has no bulge.
  if (l0 <= 0 || l1 <= 0 || chord <= 0)
    return false;
  // Centre: where the normals at both ends meet.
  const OdGeVector2d n0(-t0.y / l0, t0.x / l0), n1(-t1.y / l1, t1.x / l1);
  const double denom = cross(n0, n1);
  // Parallel end tangents, as on a straight line or a half circle: the normals have no single
  // meeting point.
  if (std::fabs(denom) < 1e-12)
    return false;
  const OdGeVector2d d(p3.x - p0.x, p3.y - p0.y);
  // Solves p0 + n0 * s = p3 + n1 * u for s; the cross product with n1 removes u.
  const double s = cross(d, n1) / denom;
  const OdGePoint2d c(p0.x + n0.x * s, p0.y + n0.y * s);
  const double r = dist(c, p0);
  // Relative checks for large arcs, the file's own precision for small ones.
  auto within = [tolerance, r](double error, double relative) { return error <= std::max(relative * r, tolerance); };
  // Written as a negation so that a NaN radius is refused too. The centre was placed from p0, so
  // only the distance to p3 is left to test.
  if (!(r > 0) || !within(std::fabs(dist(c, p3) - r), 1e-3))
    return false;
  // Sweep, signed by the turning direction.
  const double ccw = cross(t0, d) > 0 ? 1.0 : -1.0;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  const double cosTheta = std::clamp(((p0.x - c.x) * (p3.x - c.x) + (p0.y - c.y) * (p3.y - c.y)) / (r * r), -1.0, 1.0);
  // This is the smaller angle between the radii, without direction. A curve that goes the long way
  // round has handles far too long for it and fails the next test on a circle large against the
  // tolerance.
  const double theta = std::acos(cosTheta);
  if (theta < 1e-6 || theta > kPi * 0.75)
    return false;
  // The handle length of the usual approximation of an arc: 0.5523 for a quarter turn of radius 1.
  // It is only held to 2 percent, as the sampled points below judge the shape itself.
  const double k = 4.0 / 3.0 * std::tan(theta / 4) * r;
  if (!within(std::fabs(l0 - k), 0.02) || !within(std::fabs(l1 - k), 0.02))
    return false;
  for (double t : {0.25, 0.5, 0.75})
    if (!within(std::fabs(dist(cubicAt(p0, c1, c2, p3, t), c) - r), 2e-3))
      return false;
  bulge = ccw * std::tan(theta / 4);
  return true;
}

// Starts with the vertex of subpath.start, so vertices.back() is always the start of the segment
// being handled. An empty subpath gives a single vertex.
OdImportPolyline pdfSubpathToPolyline(const PdfSubpath& subpath, const PdfPathOptions& options)
{
  OdImportPolyline pl;
  pl.closed = subpath.closed;
  OdImportVertex first;
  first.point = subpath.start;
  pl.vertices.push_back(first);
  OdGePoint2d at = subpath.start;
  for (const PdfPathSegment& s : subpath.segments)
  {
    double bulge = 0.0;
    if (s.cubic)
    {
      // The bulge goes on the vertex already there, before the segment's end is pushed; a refused
      // cubic becomes straight steps instead.
      if (options.findArcs && pdfCubicAsArc(at, s.c1, s.c2, s.end, options.tolerance, bulge))
        pl.vertices.back().bulge = bulge;
      else
        addFlattened(pl.vertices, at, s, options.tolerance);
    }
    OdImportVertex v;
    v.point = s.end;
    pl.vertices.push_back(v);
    at = s.end;
  }
  // A closed path whose last point is its first: the closing segment is the
  // last one drawn, so the repeated vertex goes.
  if (pl.closed && pl.vertices.size() > 1 && samePoint(pl.vertices.front().point, pl.vertices.back().point))
    pl.vertices.pop_back();
  if (options.optimize)
    optimize(pl, options.tolerance);
  return pl;
}

namespace
{
// Picks the primitive by vertex count and bulges; what fits no simpler one goes out as a polyline.
// Fewer than two vertices draw nothing.
void emitPolyline(OdImportSink& sink, const OdImportStyle& style, const OdImportPolyline& pl)
{
  const auto& v = pl.vertices;
  if (v.size() < 2)
    return;
  if (!pl.closed && v.size() == 2 && v[0].bulge == 0)
  {
    sink.addLine(style, v[0].point, v[1].point);
    return;
  }
  if (!pl.closed && v.size() == 2)
  {
    OdGePoint2d c;
    double r = 0;
    pdfBulgeArc(v[0].point, v[1].point, v[0].bulge, c, r);
    // Arcs run counterclockwise: a clockwise one starts at its far end.
    double a0 = std::atan2(v[0].point.y - c.y, v[0].point.x - c.x);
    double a1 = std::atan2(v[1].point.y - c.y, v[1].point.x - c.x);
    // Swapping the ends of a clockwise arc gives the same curve run counterclockwise.
    if (v[0].bulge < 0)
      std::swap(a0, a1);
    if (a0 < 0)
      a0 += 2 * kPi;
    // The end angle must lie after the start. An arc from 3 pi / 2 to angle 0 is passed as 3 pi /
    // 2 to 2 pi. This also relies on a0 having been lifted out of the negative range of atan2
    // first.
    while (a1 <= a0)
      a1 += 2 * kPi;
    sink.addArc(style, c, r, a0, a1);
    return;
  }
  if (pl.closed)
  {
    // Only arcs of one turning direction around one centre: a circle.
    bool allArcs = true;
    double sweep = 0;
    for (const OdImportVertex& x : v)
    {
      allArcs = allArcs && x.bulge != 0 && (x.bulge > 0) == (v[0].bulge > 0);
      sweep += 4 * std::atan(std::fabs(x.bulge));
    }
    // The sizes of the sweeps must add up to exactly one turn; a loop that winds twice around the
    // same centre stays a polyline.
    if (allArcs && std::fabs(sweep - 2 * kPi) < 1e-6)
    {
      double r0 = 0;
      OdGePoint2d c0;
      // The first arc sets the centre and radius that the circle gets; the others need only agree
      // to a thousandth of the radius. The index wraps so that the closing segment is tested as
      // well, which lets two half arcs form a circle.
      bool same = pdfBulgeArc(v[0].point, v[1].point, v[0].bulge, c0, r0);
      for (std::size_t i = 1; i < v.size() && same; ++i)
      {
        OdGePoint2d c;
        double r = 0;
        same = pdfBulgeArc(v[i].point, v[(i + 1) % v.size()].point, v[i].bulge, c, r) &&
               std::fabs(r - r0) <= 1e-3 * r0 && dist(c, c0) <= 1e-3 * r0;
      }
      if (same)
      {
        sink.addCircle(style, c0, r0);
        return;
      }
    }
  }
  sink.addPolyline(style, pl);
}
} // namespace

// Collects all runs before drawing, because a later subpath may still extend the last run. Only
// the end of the last run is compared with the start of the next, so the order of the subpaths
// matters.
void pdfEmitStroke(OdImportSink& sink, const OdImportStyle& style, const std::vector<PdfSubpath>& subpaths,
                   const PdfPathOptions& options)
{
  std::vector<OdImportPolyline> runs;
  for (const PdfSubpath& sp : subpaths)
  {
    // A start point with no segments draws nothing.
    if (sp.segments.empty())
      continue;
    OdImportPolyline pl = pdfSubpathToPolyline(sp, options);
    // Runs drawn one after another that touch join into one polyline.
    if (options.findArcs && !runs.empty() && !runs.back().closed && !pl.closed &&
        samePoint(runs.back().vertices.back().point, pl.vertices.front().point))
    {
      OdImportPolyline& last = runs.back();
      // The end of an open run has no leaving segment until now. It takes the bulge of the new
      // run's first segment, and that run's duplicate first point is skipped below.
      last.vertices.back().bulge = pl.vertices.front().bulge;
      last.vertices.insert(last.vertices.end(), pl.vertices.begin() + 1, pl.vertices.end());
      // The joint may have become removable: (0,0)-(1,0) followed by (1,0)-(2,0) shrinks to two
      // vertices and is drawn as one line.
      if (options.optimize)
        optimize(last, options.tolerance);
      continue;
    }
    runs.push_back(pl);
  }
  for (const OdImportPolyline& pl : runs)
    emitPolyline(sink, style, pl);
}

void pdfEmitFill(OdImportSink& sink, const OdImportStyle& style, const std::vector<PdfSubpath>& subpaths,
                 const PdfPathOptions& options, bool solidsToHatches)
{
  std::vector<OdImportPolyline> loops;
  for (const PdfSubpath& sp : subpaths)
  {
    // Filling closes every loop, drawn closed or not, so the conversion works on a closed copy.
    PdfSubpath closed = sp;
    closed.closed = true;
    OdImportPolyline pl = pdfSubpathToPolyline(closed, options);
    // Two straight vertices enclose nothing. A half disc, one arc and its chord, has two vertices
    // with the first one bulged.
    if (pl.vertices.size() >= 3 || (pl.vertices.size() == 2 && pl.vertices[0].bulge != 0))
      loops.push_back(pl);
  }
  if (loops.empty())
    return;
  // A second loop may be a hole, which a solid cannot show, so only a lone loop qualifies.
  if (!solidsToHatches && loops.size() == 1 && (loops[0].vertices.size() == 3 || loops[0].vertices.size() == 4))
  {
    bool straight = true;
    for (const OdImportVertex& v : loops[0].vertices)
      straight = straight && v.bulge == 0;
    if (straight)
    {
      std::vector<OdGePoint2d> corners;
      for (const OdImportVertex& v : loops[0].vertices)
        corners.push_back(v.point);
      sink.addSolid(style, corners);
      return;
    }
  }
  sink.addHatch(style, loops);
}

// ---------------------------------------------------------------------------
// Clipping to a convex polygon

namespace
{
// Holds the corners by reference, so they must outlive it. The corners must form a convex polygon,
// since a point counts as inside only when it is on the inner side of all edges. With no corners
// at all nothing is cut.
struct ConvexClip
{
  const std::vector<OdGePoint2d>& corners;
  double orientation = 1.0; // +1 counterclockwise corners, -1 clockwise

  explicit ConvexClip(const std::vector<OdGePoint2d>& c) : corners(c)
  {
    // Twice the signed area; its sign gives the turning direction, and multiplying by it makes
    // side() independent of that direction.
    double area = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
    {
      const OdGePoint2d& a = c[i];
      const OdGePoint2d& b = c[(i + 1) % c.size()];
      area += a.x * b.y - b.x * a.y;
    }
    orientation = area < 0 ? -1.0 : 1.0;
  }

  // Positive inside edge i, negative outside.
  double side(std::size_t i, const OdGePoint2d& p) const
  {
    // Not a distance but one scaled by the edge length; the scale cancels where two values for the
    // same edge are divided. For the edge (0,0)-(10,0) and the point (3,2) it is 20.
    const OdGePoint2d& a = corners[i];
    const OdGePoint2d& b = corners[(i + 1) % corners.size()];
    return orientation * cross(OdGeVector2d(b.x - a.x, b.y - a.y), OdGeVector2d(p.x - a.x, p.y - a.y));
  }

  // Points on an edge count as inside.
  bool inside(const OdGePoint2d& p) const
  {
    for (std::size_t i = 0; i < corners.size(); ++i)
      if (side(i, p) < 0)
        return false;
    return true;
  }

  // The part [t0, t1] of the segment a-b inside the polygon; false when none.
  bool clipSegment(const OdGePoint2d& a, const OdGePoint2d& b, double& t0, double& t1) const
  {
    // Each edge narrows the range: an edge crossed inward raises t0, one crossed outward lowers
    // t1. From (-5,5) to (15,5) in a square from 0 to 10, the left edge gives -50 / -200 = 0.25
    // and the right one 150 / 200 = 0.75. The outputs are changed even when the result is false.
    t0 = 0;
    t1 = 1;
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
      const double fa = side(i, a), fb = side(i, b);
      if (fa < 0 && fb < 0)
        return false;
      if (fa < 0)
        t0 = std::max(t0, fa / (fa - fb));
      else if (fb < 0)
        t1 = std::min(t1, fa / (fa - fb));
      // Equal values pass, so a segment that only touches a corner gives a piece without length.
      if (t0 > t1)
        return false;
    }
    return true;
  }
};

OdGePoint2d lerp(const OdGePoint2d& a, const OdGePoint2d& b, double t)
{
  return OdGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// The segments of a subpath as straight lines where a curve is not wholly
// inside, with the closing segment drawn out for a closed subpath.
std::vector<PdfPathSegment> linesForClipping(const PdfSubpath& sp, const ConvexClip& clip, double tolerance,
                                             bool& allInside)
{
  std::vector<PdfPathSegment> out;
  allInside = clip.inside(sp.start);
  OdGePoint2d at = sp.start;
  for (const PdfPathSegment& s : sp.segments)
  {
    // A curve inside its control polygon's corners lies inside the clip.
    const bool inside =
      clip.inside(at) && clip.inside(s.end) && (!s.cubic || (clip.inside(s.c1) && clip.inside(s.c2)));
    // Covers the drawn segments only. The closing one needs no test, because a line between two
    // points inside a convex polygon stays inside.
    allInside = allInside && inside;
    if (s.cubic && !inside)
    {
      std::vector<OdImportVertex> steps;
      addFlattened(steps, at, s, tolerance);
      for (const OdImportVertex& v : steps)
      {
        PdfPathSegment line;
        line.end = v.point;
        out.push_back(line);
      }
      // addFlattened leaves out the end point, so it is added here.
      PdfPathSegment last;
      last.end = s.end;
      out.push_back(last);
    }
    else
      out.push_back(s);
    at = s.end;
  }
  if (sp.closed && !samePoint(at, sp.start))
  {
    PdfPathSegment closing;
    closing.end = sp.start;
    out.push_back(closing);
  }
  return out;
}
} // namespace

// Follows each subpath and starts a new run wherever the path comes back in. The results are open
// even for a closed subpath, so one that starts inside and leaves gives a first run beginning at
// its start point and a last one ending there.
std::vector<PdfSubpath> pdfClipStroke(const std::vector<PdfSubpath>& subpaths, const std::vector<OdGePoint2d>& corners,
                                      double tolerance)
{
  const ConvexClip clip(corners);
  std::vector<PdfSubpath> out;
  for (const PdfSubpath& sp : subpaths)
  {
    bool allInside = false;
    const std::vector<PdfPathSegment> segments = linesForClipping(sp, clip, tolerance, allInside);
    if (allInside)
    {
      out.push_back(sp);
      continue;
    }
    PdfSubpath run;
    // True while the last piece reached the end of its segment inside, so that the next piece can
    // continue the same run.
    bool open = false;
    OdGePoint2d at = sp.start;
    for (const PdfPathSegment& s : segments)
    {
      if (s.cubic)
      {
        // Wholly inside (curves that cross were flattened).
        if (!open)
        {
          run = PdfSubpath();
          run.start = at;
          open = true;
        }
        run.segments.push_back(s);
        at = s.end;
        continue;
      }
      double t0 = 0, t1 = 1;
      if (!clip.clipSegment(at, s.end, t0, t1))
      {
        if (open && !run.segments.empty())
          out.push_back(run);
        open = false;
      }
      else
      {
        // A t0 above 0 means the segment entered from outside, so the run starts at the crossing
        // and not at the segment's start.
        if (!open || t0 > 0)
        {
          if (open && !run.segments.empty())
            out.push_back(run);
          run = PdfSubpath();
          run.start = lerp(at, s.end, t0);
          open = true;
        }
        PdfPathSegment line;
        line.end = lerp(at, s.end, t1);
        run.segments.push_back(line);
        // The path leaves here, which completes the run. At t1 = 1 it stays open for the next
        // segment.
        if (t1 < 1)
        {
          out.push_back(run);
          open = false;
        }
      }
      // Goes on from the full segment's end, not the clipped one, since the next segment starts
      // there.
      at = s.end;
    }
    if (open && !run.segments.empty())
      out.push_back(run);
  }
  return out;
}

// Cuts each loop by itself and returns closed loops. Loops that vanish or shrink below three
// points are dropped.
std::vector<PdfSubpath> pdfClipFill(const std::vector<PdfSubpath>& subpaths, const std::vector<OdGePoint2d>& corners,
                                    double tolerance)
{
  const ConvexClip clip(corners);
  std::vector<PdfSubpath> out;
  for (const PdfSubpath& sp : subpaths)
  {
    PdfSubpath loop = sp;
    loop.closed = true;
    bool allInside = false;
    const std::vector<PdfPathSegment> segments = linesForClipping(loop, clip, tolerance, allInside);
    if (allInside)
    {
      out.push_back(loop);
      continue;
    }
    // Sutherland and Hodgman: the polygon cut by each clip edge in turn.
    std::vector<OdGePoint2d> polygon{loop.start};
    // The last segment leads back to the start, which is already in the list.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
      polygon.push_back(segments[i].end);
    // The result of one edge is the input of the next. A concave loop that an edge splits stays
    // one polygon, its parts linked along that edge by a strip without area.
    for (std::size_t e = 0; e < corners.size() && !polygon.empty(); ++e)
    {
      std::vector<OdGePoint2d> next;
      for (std::size_t i = 0; i < polygon.size(); ++i)
      {
        const OdGePoint2d& a = polygon[i];
        const OdGePoint2d& b = polygon[(i + 1) % polygon.size()];
        const double fa = clip.side(e, a), fb = clip.side(e, b);
        if (fa >= 0)
          next.push_back(a);
        // One value is at least zero and the other below it, so the divisor cannot be zero. Values
        // of 6 and -2 put the new point at 0.75 of the way from a to b.
        if ((fa >= 0) != (fb >= 0))
          next.push_back(lerp(a, b, fa / (fa - fb)));
      }
      polygon.swap(next);
    }
    if (polygon.size() < 3)
      continue;
    PdfSubpath cut;
    cut.closed = true;
    cut.start = polygon[0];
    for (std::size_t i = 1; i < polygon.size(); ++i)
    {
      PdfPathSegment line;
      line.end = polygon[i];
      cut.segments.push_back(line);
    }
    out.push_back(cut);
  }
  return out;
}

namespace
{
// Clipper works on integers: drawing coordinates scaled so that one step
// is far below the tolerance, yet the largest coordinate stays in range.
struct IntScale
{
  // Everything given to one Clipper run, and its result, must use the same factor.
  double factor = 1.0;

  IntScale(double tolerance, double largest)
  {
    // A tolerance of 0.002 gives 500000 steps per drawing unit. With a largest coordinate of 1e10
    // that would be 5e15, so the factor drops to 1e5.
    factor = 1000.0 / std::max(tolerance, 1e-9);
    if (largest * factor > 1e15)
      factor = 1e15 / std::max(largest, 1e-300);
  }
  ClipperLib::IntPoint to(const OdGePoint2d& p) const
  {
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(p.x * factor)),
                                static_cast<ClipperLib::cInt>(std::llround(p.y * factor)));
  }
  OdGePoint2d from(const ClipperLib::IntPoint& p) const
  {
    return OdGePoint2d(static_cast<double>(p.X) / factor, static_cast<double>(p.Y) / factor);
  }
};

// A subpath's points with its curves flattened.
std::vector<OdGePoint2d> flattened(const PdfSubpath& sp, double tolerance)
{
  // Does not repeat the start point at the end; callers that need the closing line of an open run
  // add it themselves.
  std::vector<OdGePoint2d> out{sp.start};
  OdGePoint2d at = sp.start;
  for (const PdfPathSegment& s : sp.segments)
  {
    if (s.cubic)
    {
      std::vector<OdImportVertex> steps;
      addFlattened(steps, at, s, tolerance);
      for (const OdImportVertex& v : steps)
        out.push_back(v.point);
    }
    out.push_back(s.end);
    at = s.end;
  }
  return out;
}

double largestOf(const std::vector<std::vector<OdGePoint2d>>& polygons)
{
  double largest = 0.0;
  for (const auto& poly : polygons)
    for (const OdGePoint2d& p : poly)
      largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  return largest;
}

// Must be asked before scaling: rounding a NaN or an infinity to an integer has no defined result.
bool allFinite(const std::vector<std::vector<OdGePoint2d>>& polygons)
{
  for (const auto& poly : polygons)
    for (const OdGePoint2d& p : poly)
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
  return true;
}

ClipperLib::Paths toPaths(const std::vector<std::vector<OdGePoint2d>>& polygons, const IntScale& scale)
{
  ClipperLib::Paths paths;
  for (const auto& poly : polygons)
  {
    ClipperLib::Path path;
    for (const OdGePoint2d& p : poly)
      path.push_back(scale.to(p));
    paths.push_back(std::move(path));
  }
  return paths;
}

std::vector<std::vector<OdGePoint2d>> fromPaths(const ClipperLib::Paths& paths, const IntScale& scale)
{
  std::vector<std::vector<OdGePoint2d>> out;
  for (const ClipperLib::Path& path : paths)
  {
    std::vector<OdGePoint2d> poly;
    for (const ClipperLib::IntPoint& p : path)
      poly.push_back(scale.from(p));
    out.push_back(std::move(poly));
  }
  return out;
}

// One convex polygon: the convex cutters keep curves that stay inside.
bool isConvex(const std::vector<OdGePoint2d>& poly)
{
  if (poly.size() < 3)
    return false;
  // The turn at each corner must have the same sign; straight corners are passed over, and a
  // polygon with nothing else is not convex. Only turning is tested, so the outline must not cross
  // itself: a pentagram turns one way all round and would pass.
  int sign = 0;
  for (std::size_t i = 0; i < poly.size(); ++i)
  {
    const OdGePoint2d& a = poly[i];
    const OdGePoint2d& b = poly[(i + 1) % poly.size()];
    const OdGePoint2d& c = poly[(i + 2) % poly.size()];
    const double z = cross(OdGeVector2d(b.x - a.x, b.y - a.y), OdGeVector2d(c.x - b.x, c.y - b.y));
    if (z == 0.0)
      continue;
    const int s = z > 0 ? 1 : -1;
    if (sign != 0 && s != sign)
      return false;
    sign = s;
  }
  return sign != 0;
}

// Clipper's area is signed by turning direction, so holes subtract: a 10 by 10 outline with a 4 by
// 4 hole gives 84.
double netArea(const ClipperLib::Paths& paths)
{
  double a = 0.0;
  for (const ClipperLib::Path& p : paths)
    a += ClipperLib::Area(p);
  return a;
}

// Measured in Clipper's integer steps, not drawing units, and without a closing segment.
double runLength(const ClipperLib::Path& path)
{
  double len = 0.0;
  for (std::size_t i = 1; i < path.size(); ++i)
    len += std::hypot(double(path[i].X - path[i - 1].X), double(path[i].Y - path[i - 1].Y));
  return len;
}
} // namespace

PdfClipRegion pdfClipRegion(const std::vector<PdfSubpath>& path, bool evenOdd, const PdfClipRegion* parent,
                            double tolerance)
{
  PdfClipRegion region;
  // Set before any early return: exact with no polygons means that everything is hidden, while a
  // region that is not exact makes the cutters return their input unchanged.
  region.exact = true;
  std::vector<std::vector<OdGePoint2d>> polygons;
  for (const PdfSubpath& sp : path)
  {
    std::vector<OdGePoint2d> poly = flattened(sp, tolerance);
    if (poly.size() >= 3)
      polygons.push_back(std::move(poly));
  }
  // A parent known only by its bounds is left out, as is a missing one.
  const bool withParent = parent && parent->exact;
  if (!allFinite(polygons) || (withParent && !allFinite(parent->polygons)))
    return region; // nothing visible
  const IntScale scale(tolerance, std::max(largestOf(polygons), withParent ? largestOf(parent->polygons) : 0.0));
  try
  {
    ClipperLib::Clipper clipper;
    // The last argument marks the paths as closed, so the closing segments need not be spelled
    // out.
    clipper.AddPaths(toPaths(polygons, scale), ClipperLib::ptSubject, true);
    ClipperLib::Paths result;
    if (withParent)
    {
      clipper.AddPaths(toPaths(parent->polygons, scale), ClipperLib::ptClip, true);
      // The caller's rule reads the new path only. The parent's polygons are read as non-zero,
      // where a hole turning against its outline cancels it to 0 and stays open.
      clipper.Execute(ClipperLib::ctIntersection, result, evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
    }
    else
      clipper.Execute(ClipperLib::ctUnion, result, evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
    region.polygons = fromPaths(result, scale);
  }
  catch (const ClipperLib::clipperException&)
  {
    region.polygons.clear();
  }
  return region;
}

// Each subpath is cut separately, so one that Clipper rejects is dropped without affecting the
// others.
std::vector<PdfSubpath> pdfClipStrokeToRegion(const std::vector<PdfSubpath>& subpaths, const PdfClipRegion& region,
                                              double tolerance)
{
  if (!region.exact)
    return subpaths;
  if (region.polygons.size() == 1 && isConvex(region.polygons[0]))
    return pdfClipStroke(subpaths, region.polygons[0], tolerance);
  std::vector<PdfSubpath> out;
  // Exact but empty hides everything.
  if (region.polygons.empty())
    return out;
  for (const PdfSubpath& sp : subpaths)
  {
    std::vector<OdGePoint2d> line = flattened(sp, tolerance);
    // The subject is given to Clipper as an open line, so the closing segment has to be drawn out.
    if (sp.closed && !samePoint(line.back(), sp.start))
      line.push_back(sp.start);
    if (line.size() < 2 || !allFinite({line}))
      continue;
    const IntScale scale(tolerance, std::max(largestOf({line}), largestOf(region.polygons)));
    try
    {
      ClipperLib::Clipper clipper;
      ClipperLib::Path subject = toPaths({line}, scale)[0];
      clipper.AddPath(subject, ClipperLib::ptSubject, false);
      clipper.AddPaths(toPaths(region.polygons, scale), ClipperLib::ptClip, true);
      // Clipper returns open paths only through a tree, not through a plain list of paths.
      ClipperLib::PolyTree tree;
      clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      ClipperLib::Paths runs;
      ClipperLib::OpenPathsFromPolyTree(tree, runs);
      // All of it inside: the subpath stays as drawn, curves and all.
      if (runs.size() == 1 && std::fabs(runLength(runs[0]) - runLength(subject)) <= 2.0)
      {
        out.push_back(sp);
        continue;
      }
      for (const std::vector<OdGePoint2d>& run : fromPaths(runs, scale))
      {
        if (run.size() < 2)
          continue;
        PdfSubpath cut;
        cut.start = run[0];
        for (std::size_t i = 1; i < run.size(); ++i)
        {
          PdfPathSegment seg;
          seg.end = run[i];
          cut.segments.push_back(seg);
        }
        out.push_back(std::move(cut));
      }
    }
    catch (const ClipperLib::clipperException&)
    {
    }
  }
  return out;
}

std::vector<PdfSubpath> pdfClipFillToRegion(const std::vector<PdfSubpath>& subpaths, bool evenOdd,
                                            const PdfClipRegion& region, double tolerance)
{
  if (!region.exact)
    return subpaths;
  if (region.polygons.size() == 1 && isConvex(region.polygons[0]))
    return pdfClipFill(subpaths, region.polygons[0], tolerance);
  std::vector<PdfSubpath> out;
  if (region.polygons.empty())
    return out;
  // All loops are cut together, since the fill rule depends on how they overlap; cut one at a
  // time, a hole would come out as a filled area.
  std::vector<std::vector<OdGePoint2d>> loops;
  for (const PdfSubpath& sp : subpaths)
  {
    std::vector<OdGePoint2d> loop = flattened(sp, tolerance);
    if (loop.size() >= 3)
      loops.push_back(std::move(loop));
  }
  // One coordinate that is not finite drops the whole fill, not just its loop.
  if (loops.empty() || !allFinite(loops))
    return out;
  const IntScale scale(tolerance, std::max(largestOf(loops), largestOf(region.polygons)));
  const ClipperLib::PolyFillType rule = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
  try
  {
    const ClipperLib::Paths subject = toPaths(loops, scale);
    ClipperLib::Clipper whole;
    whole.AddPaths(subject, ClipperLib::ptSubject, true);
    ClipperLib::Paths filled;
    // The area before clipping must be the area really filled, so overlaps are resolved first; the
    // raw loops would count them twice.
    whole.Execute(ClipperLib::ctUnion, filled, rule, rule);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(toPaths(region.polygons, scale), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctIntersection, result, rule, ClipperLib::pftNonZero);
    // Nothing cut away: the fill stays as drawn, curves and all.
    const double before = std::fabs(netArea(filled)), after = std::fabs(netArea(result));
    // The slack is relative plus a few square steps. A 10 by 10 square at a factor of 500000 has
    // an area of 2.5e13, so about 25004 may differ, or 1e-7 square drawing units. A fill without
    // area skips this test.
    if (before > 0 && std::fabs(before - after) <= 1e-9 * before + 4.0)
      return subpaths;
    for (const std::vector<OdGePoint2d>& poly : fromPaths(result, scale))
    {
      if (poly.size() < 3)
        continue;
      PdfSubpath cut;
      cut.closed = true;
      cut.start = poly[0];
      for (std::size_t i = 1; i < poly.size(); ++i)
      {
        PdfPathSegment seg;
        seg.end = poly[i];
        cut.segments.push_back(seg);
      }
      out.push_back(std::move(cut));
    }
  }
  catch (const ClipperLib::clipperException&)
  {
  }
  return out;
}
