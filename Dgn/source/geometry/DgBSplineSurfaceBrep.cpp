/*
 * Turns a trimmed B-spline surface into B-rep input: faces on one shared NURBS surface, with loops
 * of coedges that point into a list of 3D edge curves. The surface is first scaled to a unit
 * diagonal, then its boundaries are gathered in (u, v) and grouped into outlines with their holes.
 * Each loop is cut into runs, and a run becomes one edge plus a 2D parameter curve, except that an
 * upper seam run borrows the edge of the matching lower seam run. Results are built in a copy of
 * the caller's data, which is replaced only at the end, so a failure leaves it unchanged.
 */
#include "elements/DgElement.h"
#include "OdRxObjectImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/DgSurfaceTess.h"
#include "OdError.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeVector2d.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgBrepBuilderData.h"
#include "elements/DgEditorServices.h"

RX_CONS_DEFINE_MEMBERS(OdDgBSplineSurfaceBrepBuilderInitialDataPE, OdDgBrepBuilderInitialDataPE,
                       OdDgBSplineSurfaceBrepBuilderInitialDataPE)

namespace
{
// The polygon may be open or closed, since addLoop closes it. The hole flag decides the
// orientation and whether the loop starts a new face or joins the current one.
struct Loop
{
  std::vector<OdGePoint2d> points;
  bool hole = false;
};

// One run of the loop polygon: straight (two points) or a polyline.
struct Run
{
  // In (u, v). The last point of a run is also the first point of the next, so moving one end
  // means moving the neighbour's too.
  std::vector<OdGePoint2d> points;
  bool straight = false;
  // Seams: 1 upper, 2 lower; the direction 0 for u seams, 1 for v seams.
  int seam = 0;
  int seamDir = 0;
  // Index into the run list of the lower seam run whose edge this upper run reuses; -1 means the
  // run makes its own edge. Removing or reordering runs after pairing would break it.
  int partner = -1;
  // Index into the builder data's edge list, set only for runs that make their own edge.
  OdUInt32 edge = 0;
};

OdDgBrepFace nurbsFace(const std::shared_ptr<OdGeNurbSurface>& surface)
{
  OdDgBrepFace f;
  f.surface.kind = OdDgBrepSurface::kNurbs;
  f.surface.nurbs = surface;
  return f;
}

// The dead band of 1e-10 makes a nearly axis-parallel step count as having no component across, so
// rounding noise does not look like a change of direction.
int signOf(double x) { return std::fabs(x) <= 1e-10 ? 0 : (x > 0 ? 1 : -1); }

std::shared_ptr<OdGeNurbCurve2d> linear2d(const std::vector<OdGePoint2d>& pts, bool straight)
{
  OdGePoint2dArray ctrl;
  for (const OdGePoint2d& p : pts)
    ctrl.append(p);
  OdGeDoubleArray k;
  const int n = int(pts.size());
  if (straight)
    k = {0.0, 0.0, 1.0, 1.0};
  else
  {
    k.append(0.0);
    k.append(0.0);
    for (int i = 1; i < n; ++i)
      k.append(double(i) / n);
    k.append(1.0);
  }
  return std::make_shared<OdGeNurbCurve2d>(1, OdGeKnotVector(k, 1e-9), ctrl);
}

// The 2D curve lifted onto the surface as a degree-1 curve through surface
// points; each parameter step is cut until the chord stays within 1e-4 of
// the surface (at most 64 pieces per step).
std::shared_ptr<OdGeNurbCurve3d> lift(const OdGeNurbSurface& s, const std::vector<OdGePoint2d>& pts)
{
  OdGePoint3dArray ctrl;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
  {
    const OdGePoint2d& a = pts[i];
    const OdGePoint2d& b = pts[i + 1];
    // The piece count doubles from 1 to at most 64. The tolerance of 1e-4 is measured on the
    // surface already scaled to a unit diagonal, so it is a fraction of the surface's size, not a
    // length in model units.
    int pieces = 1;
    while (pieces < 64)
    {
      const OdGePoint3d pa = s.evalPoint(a), pb = s.evalPoint(OdGePoint2d(a.x + (b.x - a.x) / pieces, a.y + (b.y - a.y) / pieces));
      const OdGePoint3d mid = s.evalPoint(OdGePoint2d(a.x + (b.x - a.x) / (2 * pieces), a.y + (b.y - a.y) / (2 * pieces)));
      const OdGePoint3d chordMid((pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2);
      if (mid.distanceTo(chordMid) <= 1e-4)
        break;
      pieces *= 2;
    }
    // Each step adds only its starting points; its end is the start of the next step, and the
    // final point is added once after the loop. This avoids doubled control points at the joints.
    for (int k = 0; k < pieces; ++k)
      ctrl.append(s.evalPoint(OdGePoint2d(a.x + k * (b.x - a.x) / pieces, a.y + k * (b.y - a.y) / pieces)));
  }
  ctrl.append(s.evalPoint(pts.back()));
  // Clamped, evenly spaced knots: three control points give 0, 0, 0.5, 1, 1. The division by n - 1
  // needs at least two control points, hence at least two points in the run.
  OdGeDoubleArray k;
  const int n = int(ctrl.size());
  k.append(0.0);
  for (int i = 0; i < n; ++i)
    k.append(double(i) / (n - 1));
  k.append(1.0);
  return std::make_shared<OdGeNurbCurve3d>(1, OdGeKnotVector(k, 1e-9), ctrl);
}

// A straight run parallel to a parameter axis becomes an exact piece of an isoline. Slanted runs,
// polylines and pieces that vanish after clamping fall through to the sampled curve of lift.
std::shared_ptr<OdGeNurbCurve3d> edgeOf(const OdGeNurbSurface& s, const Run& r)
{
  if (r.straight)
  {
    const OdGePoint2d& a = r.points.front();
    const OdGePoint2d& b = r.points.back();
    const bool alongU = std::fabs(a.y - b.y) <= 1e-10, alongV = std::fabs(a.x - b.x) <= 1e-10;
    if (alongU || alongV)
    {
      auto c = std::make_shared<OdGeNurbCurve3d>();
      if (alongU)
        s.computeVIsoLine(a.y, *c);
      else
        s.computeUIsoLine(a.x, *c);
      // Trimming needs ascending limits, so the direction is remembered and restored afterwards. A
      // run from u = 0.8 to 0.2 is trimmed to 0.2..0.8 and then reversed, which keeps the edge
      // running the same way as the run.
      double lo = alongU ? a.x : a.y, hi = alongU ? b.x : b.y;
      const bool reversed = hi < lo;
      if (reversed)
        std::swap(lo, hi);
      OdGeInterval domain;
      c->getInterval(domain);
      // Boundary points may lie slightly outside the knot range, so the limits are clamped to the
      // curve's domain before trimming.
      lo = std::max(lo, domain.lowerBound());
      hi = std::min(hi, domain.upperBound());
      if (hi - lo > 1e-12)
      {
        c->hardTrimByParams(lo, hi);
        if (reversed)
          c->reverseParam();
        return c;
      }
    }
  }
  return lift(s, r.points);
}

// Splits a closed polygon into straight runs and polylines (the steps
// turning by more than 45 degrees or changing the sign of a component end
// a run).
std::vector<Run> splitRuns(const std::vector<OdGePoint2d>& poly)
{
  std::vector<Run> runs;
  if (poly.empty())
    return runs;
  Run cur;
  cur.points.push_back(poly[0]);
  OdGeVector2d prev;
  bool havePrev = false;
  for (std::size_t i = 1; i < poly.size(); ++i)
  {
    const OdGeVector2d step = poly[i] - poly[i - 1];
    // Skips repeated points, whose step has no usable direction and would be divided by its
    // near-zero length below. The negated test also skips a NaN length.
    if (!(step.length() > 1e-7))
      continue;
    if (!havePrev || cur.points.size() == 1)
    {
      cur.points.push_back(poly[i]);
      prev = step;
      havePrev = true;
      continue;
    }
    const OdGeVector2d a = prev / prev.length(), b = step / step.length();
    // The cross product of the unit steps is the sine of the angle between them. Points (0,0),
    // (0.3,0), (1,0) thus collapse to the two ends (0,0), (1,0), which lets the run still count as
    // straight.
    if (std::fabs(a.x * b.y - a.y * b.x) <= 1e-7)
    {
      // Parallel either way: the run's end moves on.
      cur.points.back() = poly[i];
      continue;
    }
    // A step (1, 0) followed by (1, 0.1) starts a new run because the sign of v goes from 0 to 1.
    // A step (1, 0.1) followed by (1, 0.5) turns by about 21 degrees with equal signs and stays in
    // the same polyline. The clamp keeps rounding from pushing the cosine outside the range of
    // acos.
    const bool turns = signOf(step.x) != signOf(prev.x) || signOf(step.y) != signOf(prev.y) ||
                       std::acos(std::max(-1.0, std::min(1.0, a.x * b.x + a.y * b.y))) > M_PI / 4;
    if (turns)
    {
      const OdGePoint2d last = cur.points.back();
      if (cur.points.size() > 1)
        runs.push_back(cur);
      cur = Run();
      cur.points = {last, poly[i]};
    }
    else
      cur.points.push_back(poly[i]);
    prev = step;
  }
  if (cur.points.size() > 1)
    runs.push_back(cur);
  // Closes the chain exactly. The last and first runs are not merged, so a polygon that starts in
  // the middle of a side gives two runs for that side.
  if (!runs.empty() && !runs.back().points.back().isEqualTo(runs.front().points.front()))
    runs.back().points.back() = runs.front().points.front();
  for (Run& r : runs)
    r.straight = r.points.size() == 2;
  return runs;
}

// Adds one loop to the face: oriented, split, seams paired, edges made.
// False when an upper seam finds no partner among existing lower seams (the
// loop is left out).
bool addLoop(const OdGeNurbSurface& s, Loop loop, OdDgBrepBuilderInitialData& data, OdDgBrepFace& face)
{
  std::vector<OdGePoint2d>& p = loop.points;
  if (p.size() < 2)
    return true;
  if (!p.back().isEqualTo(p.front()))
    p.push_back(p.front());
  // Twice the signed area, positive for counter-clockwise. The unit square in the order (0,0),
  // (0,1), (1,1), (1,0) sums to -2 and is reversed when it is an outline, but kept when it is a
  // hole.
  double sum = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    sum += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  if ((!loop.hole && sum < 0) || (loop.hole && sum > 0))
    std::reverse(p.begin(), p.end());
  const bool closedU = s.isClosedInU(), closedV = s.isClosedInV();
  OdGeInterval iu, iv;
  s.getEnvelope(iu, iv);
  std::vector<Run> runs = splitRuns(p);
  // Must happen before pairing, because partners and neighbours are found by index.
  runs.erase(std::remove_if(runs.begin(), runs.end(),
                            [](const Run& r) { return r.straight && r.points[0].isEqualTo(r.points[1]); }),
             runs.end());
  // Only a straight run with both ends on the same bound of a closed direction is a seam; a run
  // that merely touches the bound is an ordinary edge.
  for (Run& r : runs)
  {
    if (!r.straight)
      continue;
    const OdGePoint2d &a = r.points[0], &b = r.points[1];
    if (closedU && std::fabs(a.x - iu.upperBound()) <= 1e-10 && std::fabs(b.x - iu.upperBound()) <= 1e-10)
      r.seam = 1, r.seamDir = 0;
    else if (closedU && std::fabs(a.x - iu.lowerBound()) <= 1e-8 && std::fabs(b.x - iu.lowerBound()) <= 1e-8)
      r.seam = 2, r.seamDir = 0;
    else if (closedV && std::fabs(a.y - iv.upperBound()) <= 1e-10 && std::fabs(b.y - iv.upperBound()) <= 1e-10)
      r.seam = 1, r.seamDir = 1;
    else if (closedV && std::fabs(a.y - iv.lowerBound()) <= 1e-8 && std::fabs(b.y - iv.lowerBound()) <= 1e-8)
      r.seam = 2, r.seamDir = 1;
  }
  const int n = int(runs.size());
  for (int i = 0; i < n; ++i)
  {
    Run& r = runs[i];
    if (r.seam != 1)
      continue;
    bool anyLower = false;
    for (int j = 0; j < n && r.partner < 0; ++j)
    {
      const Run& q = runs[j];
      if (q.seam != 2 || q.seamDir != r.seamDir)
        continue;
      anyLower = true;
      // Along the seam: v for u seams, u for v seams.
      auto along = [&](const OdGePoint2d& x) { return r.seamDir == 0 ? x.y : x.x; };
      // In an oriented loop the two seam sides run in opposite directions, so the start of one is
      // compared with the end of the other. With u closed on a unit square, the upper side runs v
      // from 0 to 1 and the lower from 1 to 0.
      if (std::fabs(along(q.points[0]) - along(r.points[1])) <= 1e-3 &&
          std::fabs(along(q.points[1]) - along(r.points[0])) <= 1e-3)
        r.partner = j;
    }
    if (r.partner < 0)
    {
      // Nothing has been written to the data or the face yet, so leaving here drops the loop
      // without stray edges. With no lower seam in the loop at all, the upper run simply keeps an
      // edge of its own.
      if (anyLower)
        return false;
      continue;
    }
    const Run& q = runs[r.partner];
    const OdGePoint2d start = r.points[0], end = r.points[1];
    // Moves a neighbour's corner along the seam to the lower run's position while keeping its
    // coordinate across the seam. If the upper u seam starts at (1, 0) and the lower one ends at v
    // = 0.0004, the previous run's end becomes (1, 0.0004).
    auto setAlong = [&](OdGePoint2d& x, const OdGePoint2d& from, const OdGePoint2d& across) {
      if (r.seamDir == 0)
        x = OdGePoint2d(across.x, from.y);
      else
        x = OdGePoint2d(from.x, across.y);
    };
    r.points = {q.points[0], q.points[1]};
    const int before = (i + n - 1) % n, after = (i + 1) % n;
    if (before != r.partner)
      setAlong(runs[before].points.back(), q.points[1], start);
    if (after != r.partner)
      setAlong(runs[after].points.front(), q.points[0], end);
  }
  OdDgBrepLoop out;
  std::vector<OdDgBrepCoedge> coedges(n);
  // Two passes are needed: an upper seam may come before its partner in the loop, and the
  // partner's edge index exists only after the first pass. Indices continue from edges already in
  // the data, including those of earlier loops.
  for (int i = 0; i < n; ++i)
  {
    if (runs[i].partner >= 0)
      continue;
    runs[i].edge = static_cast<OdUInt32>(data.edges.size());
    data.edges.push_back(edgeOf(s, runs[i]));
    coedges[i].edge = runs[i].edge;
    coedges[i].paramCurve = linear2d(runs[i].points, runs[i].straight);
  }
  for (int i = 0; i < n; ++i)
    if (runs[i].partner >= 0)
    {
      coedges[i].edge = runs[runs[i].partner].edge;
      coedges[i].reversed = true;
      coedges[i].paramCurve = linear2d(runs[i].points, runs[i].straight);
    }
  out.coedges = coedges;
  if (!out.coedges.empty())
    face.loops.push_back(out);
  return true;
}
} // namespace

// Appends to the loops without clearing them. Without the trim-inside flag, two boundaries give
// three loops, the full rectangle first; with the flag they give two, and no boundaries give just
// the rectangle.
void NURBSTools2::collectBoundaryLoops(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs,
                                           bool& rectangleUsed, std::vector<std::vector<OdGePoint2d>>& loops)
{
  OdGeInterval iu(1e-12), iv(1e-12);
  nurbs.getEnvelope(iu, iv);
  const std::vector<OdGePoint2d> rect = {
      OdGePoint2d(iu.lowerBound(), iv.lowerBound()), OdGePoint2d(iu.lowerBound(), iv.upperBound()),
      OdGePoint2d(iu.upperBound(), iv.upperBound()), OdGePoint2d(iu.upperBound(), iv.lowerBound())};
  const std::size_t before = loops.size();
  rectangleUsed = false;
  if (!surface.getTrimInsideFlag())
  {
    loops.push_back(rect);
    rectangleUsed = true;
  }
  for (OdUInt32 i = 0; i < surface.getBoundariesCount(); ++i)
  {
    // A boundary the surface cannot give stays an empty loop.
    std::vector<OdGePoint2d> b;
    if (surface.getBoundary(i, b) != eOk)
      b.clear();
    loops.push_back(b);
  }
  // An unreadable boundary still counts as a loop here, so it does not bring the rectangle back.
  if (loops.size() == before && surface.getTrimInsideFlag())
  {
    loops.push_back(rect);
    rectangleUsed = true;
  }
}

bool odDgBSplineSurfaceBrepBuilderData(const OdRxObject* element, OdDgBrepBuilderInitialData& data, double& scale)
{
  if (!element)
    return false;
  const OdDgBSplineSurface* surface = dynamic_cast<const OdDgBSplineSurface*>(element);
  if (!surface)
    throw OdError(eNotThatKindOfClass);
  OdGeExtents3d ext;
  surface->getGeomExtents(ext);
  const OdGeVector3d d = ext.maxPoint() - ext.minPoint();
  // Written before the later checks, so the caller's scale can change even when the result is
  // false.
  scale = d.length();
  OdGeNurbSurface copy;
  try
  {
    surface->getNurbSurface(copy);
  }
  catch (const OdError&)
  {
    return false;
  }
  // Rejects zero, NaN and infinite diagonals before the poles are divided by the scale.
  if (!(scale > 0) || !std::isfinite(scale))
    return false;
  int du, dv, pu, pv, nu, nv;
  OdGePoint3dArray ctrl;
  OdGeDoubleArray weights;
  OdGeKnotVector ku, kv;
  copy.getDefinition(du, dv, pu, pv, nu, nv, ctrl, weights, ku, kv);
  // Only the poles are scaled. The knots stay as they are, so the (u, v) boundary points still fit
  // the scaled surface.
  for (OdGePoint3d& p : ctrl)
    p = OdGePoint3d(p.x / scale, p.y / scale, p.z / scale);
  copy.set(du, dv, pu, pv, nu, nv, ctrl, weights, ku, kv);
  auto shared = std::make_shared<OdGeNurbSurface>(copy);

  std::vector<std::vector<OdGePoint2d>> gathered;
  bool rectangleUsed = false;
  NURBSTools2::collectBoundaryLoops(*surface, copy, rectangleUsed, gathered);
  std::vector<Loop> loops;
  std::vector<std::vector<OdGePoint2d>> contours;
  std::vector<bool> holes;
  NURBSTools2::normaliseLoops(gathered, contours, holes);
  if (!contours.empty())
  {
    // Each outline followed by the holes that lie in it (the smallest
    // outline around a hole's first point takes it).
    auto area = [](const std::vector<OdGePoint2d>& c) {
      double a = 0;
      for (std::size_t i = 0; i < c.size(); ++i)
        a += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
      return std::fabs(a);
    };
    std::vector<std::vector<std::size_t>> holesOf(contours.size());
    for (std::size_t h = 0; h < contours.size(); ++h)
    {
      if (!holes[h] || contours[h].empty())
        continue;
      // The contour count stands for "none found", so a hole whose first point lies in no outline
      // is dropped. A hole inside nested outlines of area 100 and 4 goes to the one of area 4.
      std::size_t best = contours.size();
      for (std::size_t o = 0; o < contours.size(); ++o)
        if (!holes[o] && NURBSTools2::isPointInLoop(contours[h][0], contours[o]) &&
            (best == contours.size() || area(contours[o]) < area(contours[best])))
          best = o;
      if (best < contours.size())
        holesOf[best].push_back(h);
    }
    for (std::size_t o = 0; o < contours.size(); ++o)
      if (!holes[o])
      {
        loops.push_back(Loop{contours[o], false});
        for (std::size_t h : holesOf[o])
          loops.push_back(Loop{contours[h], true});
      }
  }
  else
    for (const auto& g : gathered)
      loops.push_back(Loop{g, false});

  // Starts from what the caller already has, so new edges and the new complex are added to the
  // existing ones.
  OdDgBrepBuilderInitialData out = data;
  OdDgBrepShell shell;
  OdDgBrepFace face;
  try
  {
    for (const Loop& l : loops)
    {
      // An outline closes the face in progress and opens the next, which is why its holes must
      // follow it directly in the list. Faces that gained no loop are not stored.
      if (!l.hole)
      {
        if (!face.loops.empty())
          shell.faces.push_back(face);
        face = nurbsFace(shared);
      }
      if (!face.surface.nurbs)
        face = nurbsFace(shared);
      addLoop(copy, l, out, face);
    }
  }
  catch (const OdError&)
  {
    return false;
  }
  if (!face.loops.empty())
    shell.faces.push_back(face);
  // The shell is added even if no face was stored, so a true result does not promise that it has
  // faces.
  out.complexes.push_back({shell});
  data = std::move(out);
  return true;
}

bool OdDgBSplineSurfaceBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement* element,
                                                                           OdRxObject* data) const
{
  // The cast also gives null for a null object, so that throws as well, whereas a null element
  // only returns false.
  OdDgBrepBuilderInitialDataObject* d = dynamic_cast<OdDgBrepBuilderInitialDataObject*>(data);
  if (!d)
    throw OdError(eInvalidInput);
  double scale = 0.0;
  return getBrepBuilderInitialData(element, d->data, scale);
}

bool OdDgBSplineSurfaceBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdRxObject* element,
                                                                           OdDgBrepBuilderInitialData& data,
                                                                           double& scale) const
{
  return odDgBSplineSurfaceBrepBuilderData(element, data, scale);
}
