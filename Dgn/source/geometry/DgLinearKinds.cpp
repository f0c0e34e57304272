// Line strings, shapes, curves, conics and point strings: what each kind
// adds to the multi-vertex elements (drawing, explode, the shape's closed
// outline and self-crossing test, the curve's interpolation, the point
// string's orientations).
#include "geometry/DgClosedGradient.h"
#include "elements/DgElement.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cells/DgClippedShell.h"
#include "database/DgDatabase.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "linkages/DgGeometryUtils.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "geometry/DgMultiVertexRecord.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGiGeometry.h"
#include "geometry/DgLinearElements.h"

// The kinds below set their own type code over this start.
OdDgMultiVertex2d::OdDgMultiVertex2d()
{
  initNewRecord(0, 0, true);
  m_disp.setPropertyBit(9, true);
}

OdDgMultiVertex3d::OdDgMultiVertex3d()
{
  initNewRecord(0, 0, true);
  m_threeD = true;
  m_disp.setPropertyBit(11, true);
}

// The base reads the record first because clearedRecord works on the element's own fields, and
// getElementType() answers for this record only after that read. When clearedRecord returns true
// it has filled `cleared` with a replacement record, and the base then reads that over the first
// result. Code 22 is the one the point string constructors below pass. Swapping the two steps
// would test the type left from before.
void OdDgMultiVertex2d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCurveElement2d::readRecord(key, record, size);
  std::vector<OdUInt8> cleared;
  if (OdDgMultiVertexRecord::clearedRecord(*this, false, getElementType() == 22, cleared))
    OdDgCurveElement2d::readRecord(key, cleared.data(), static_cast<OdUInt32>(cleared.size()));
}

// Same two-step read as the 2D class, with `true` telling clearedRecord that the vertices are 3D.
void OdDgMultiVertex3d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCurveElement3d::readRecord(key, record, size);
  std::vector<OdUInt8> cleared;
  if (OdDgMultiVertexRecord::clearedRecord(*this, true, getElementType() == 22, cleared))
    OdDgCurveElement3d::readRecord(key, cleared.data(), static_cast<OdUInt32>(cleared.size()));
}

// The first argument is the element's type code and the second is 0 for the 2D class and 1 for the
// 3D one. The base constructor has already run with code 0, so these calls must stay in the
// derived constructors.
OdDgLineString2d::OdDgLineString2d() { initNewRecord(4, 0, true); }
OdDgLineString3d::OdDgLineString3d() { initNewRecord(4, 1, true); }
OdDgShape2d::OdDgShape2d() { initNewRecord(6, 0, true); }
OdDgShape3d::OdDgShape3d() { initNewRecord(6, 1, true); }
OdDgCurve2d::OdDgCurve2d() { initNewRecord(11, 0, true); }
OdDgCurve3d::OdDgCurve3d() { initNewRecord(11, 1, true); }
OdDgConic2d::OdDgConic2d() { initNewRecord(13, 0, true); }
OdDgConic3d::OdDgConic3d() { initNewRecord(13, 1, true); }
OdDgPointString2d::OdDgPointString2d() { initNewRecord(22, 0, true); }
OdDgPointString3d::OdDgPointString3d() { initNewRecord(22, 1, true); }

namespace
{
// The symbology a piece of an explosion takes from its element (colour,
// style, weight, level, and the scale and modifiers of a line style of its
// own); with `all` also the class, graphic group and transparency.
template <class Piece, class Source> void copySymbology(const Source& src, Piece& dst, bool all)
{
  dst.setSymbologyFrom(src);
  // Shapes explode with `all` set and line strings without it, so the lines made from a line
  // string get neither its class nor its graphic group nor its transparency from here.
  if (all)
  {
    dst.setElementClass(src.getElementClass());
    dst.setGroupValue(src.getGroupValue());
    dst.setTransparency(src.getTransparency());
  }
}

// Both limits count as zero. NaN fails both comparisons and so counts as not zero, which matters
// where a thickness is tested.
bool isZero(double v) { return v >= -1e-10 && v <= 1e-10; }

// Two overloads, so that explodeLines can be one template for both line classes. The 2D one drops
// z.
void setLinePoints(OdDgLine2d& l, const OdGePoint3d& a, const OdGePoint3d& b)
{
  l.setStartPoint(OdGePoint2d(a.x, a.y));
  l.setEndPoint(OdGePoint2d(b.x, b.y));
}
void setLinePoints(OdDgLine3d& l, const OdGePoint3d& a, const OdGePoint3d& b)
{
  l.setStartPoint(a);
  l.setEndPoint(b);
}

// One line per pair of consecutive stored vertices, pairs with a break
// giving none.
template <class Line, class Source>
void explodeLines(const Source& src, const std::vector<OdGePoint3d>& v, bool threeD, bool all,
                  OdDgObjectArray& pieces)
{
  // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
  // vertex list.
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
  {
    // A break at either end rules the pair out. For A, B, break, C, D the lines are AB and CD; a
    // lone vertex between two breaks gives no line.
    if (odDgIsDisconnect(v[i], threeD) || odDgIsDisconnect(v[i + 1], threeD))
      continue;
    // The class descriptor has to exist before createObject can make a line, so a missing one is
    // reported as an error of its own.
    if (!Line::desc())
      throw OdError(eNotInitializedYet);
    OdSmartPtr<Line> line = Line::createObject();
    setLinePoints(*line, v[i], v[i + 1]);
    copySymbology(src, *line, all);
    // `threeD` is an ordinary run-time argument, so this call is compiled for both line classes:
    // the 2D line and the 2D source need these members too, though a 2D explosion does not reach
    // the call.
    if (threeD && !isZero(src.getThickness()))
      line->setThickness(src.getThickness(), false);
    pieces.push_back(OdRxObjectPtr(line.get()));
  }
}

// Runs between breaks, as drawn.
std::vector<std::vector<OdGePoint3d>> runsOf(const std::vector<OdGePoint3d>& v, bool threeD,
                                             std::vector<OdGePoint3d>* kept)
{
  // Splits the vertices at the breaks. A run needs two vertices to be drawn, but `kept` collects
  // the lone ones as well: A, B, break, C, break, D, E gives the runs AB and DE, while `kept`
  // holds all five points. The 3D line string takes its normal from `kept`, so a lone vertex still
  // has a say in it.
  std::vector<std::vector<OdGePoint3d>> runs;
  std::vector<OdGePoint3d> run;
  for (const OdGePoint3d& p : v)
  {
    if (odDgIsDisconnect(p, threeD))
    {
      if (run.size() > 1)
        runs.push_back(run);
      run.clear();
      continue;
    }
    // In 2D, z is set to 0 here, so callers can hand the runs straight to the 3D drawing calls.
    run.push_back(threeD ? p : OdGePoint3d(p.x, p.y, 0.0));
    if (kept)
      kept->push_back(run.back());
  }
  // The last run has no break after it to close it, so it is stored here.
  if (run.size() > 1)
    runs.push_back(run);
  return runs;
}

// --- Self-crossing test of a closed 2D outline -----------------------------

struct Segment
{
  OdGePoint2d a, b;
  double xmin, xmax, ymin, ymax;
  // Set on both segments of a pair that covers the same stretch in opposite directions, such as a
  // spike out and back or a bridge to an inner loop. Such segments take no further part in the
  // test.
  bool cancelled = false;
};

bool near(double u, double v) { return std::fabs(u - v) <= 1e-10; }

bool samePoint(const OdGePoint2d& p, const OdGePoint2d& q) { return p.distanceTo(q) <= 1e-10; }

// The crossing point of two segments, when they meet.
bool intersect(const Segment& s, const Segment& t, OdGePoint2d& x)
{
  // Solves s.a + r*u = t.a + q*v with cross products, where u and v run from 0 to 1 along each
  // segment. For (0,0)-(4,0) and (2,-1)-(2,3), den is 16, u is 8/16 = 0.5 and v is 4/16 = 0.25, so
  // they meet at (2,0).
  const OdGeVector2d r = s.b - s.a, q = t.b - t.a, w = t.a - s.a;
  const double den = r.x * q.y - r.y * q.x;
  const double lr = r.length(), lq = q.length();
  // The cross product is the product of both lengths and the sine of the angle between them, so
  // dividing out the lengths makes this a test on the angle alone, whatever the size of the
  // drawing.
  if (std::fabs(den) <= 1e-10 * lr * lq)
  {
    // Parallel: they meet only when collinear and overlapping.
    if (std::fabs(w.x * r.y - w.y * r.x) > 1e-10 * lr * std::max(1.0, w.length()))
      return false;
    // Projects both ends of t onto s, where s runs from 0 to 1, and intersects the ranges. With s
    // from 0 to 10 and t from 15 back to 5 on the same line, t0 = 1.5 and t1 = 0.5 are swapped, lo
    // is 0.5 and x lies at 5. Ends that merely touch count as meeting. rr cannot be zero for
    // segments from polylineSelfIntersects, which skips coincident points.
    const double rr = r.dotProduct(r);
    double t0 = w.dotProduct(r) / rr, t1 = (t.b - s.a).dotProduct(r) / rr;
    if (t0 > t1)
      std::swap(t0, t1);
    const double lo = std::max(0.0, t0), hi = std::min(1.0, t1);
    if (lo > hi + 1e-12)
      return false;
    x = s.a + r * lo;
    return true;
  }
  const double u = (w.x * q.y - w.y * q.x) / den;
  const double v = (w.x * r.y - w.y * r.x) / den;
  // Turns a tolerance of 1e-10 in drawing units into one in each segment's own 0 to 1 parameter,
  // so short and long segments are allowed the same overshoot.
  const double eu = 1e-10 / std::max(lr, 1e-300), ev = 1e-10 / std::max(lq, 1e-300);
  if (u < -eu || u > 1 + eu || v < -ev || v > 1 + ev)
    return false;
  x = s.a + r * u;
  return true;
}

// Works in two passes. The first builds the segments, settles those that coincide and notes the
// pairs whose boxes overlap; the second computes the crossings. They cannot be merged: a segment
// may be cancelled by one that comes much later, and a crossing found before that would be
// reported wrongly. The points are taken as given, with no closing segment added, so a caller that
// wants the closing edge tested must pass the first point again at the end.
bool polylineSelfIntersects(const std::vector<OdGePoint2d>& p)
{
  std::vector<Segment> segs;
  segs.reserve(p.size());
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  bool result = false;
  for (std::size_t k = 0; k + 1 < p.size(); ++k)
  {
    const OdGePoint2d a = p[k], b = p[k + 1];
    // A repeated point makes no segment. Indices into `segs` can therefore differ from indices
    // into `p`, and "adjacent" below means adjacent among the segments that were kept.
    if (samePoint(a, b))
      continue;
    Segment s;
    s.a = a;
    s.b = b;
    s.xmin = std::min(a.x, b.x);
    s.xmax = std::max(a.x, b.x);
    s.ymin = std::min(a.y, b.y);
    s.ymax = std::max(a.y, b.y);
    for (std::size_t i = 0; i < segs.size(); ++i)
    {
      Segment& t = segs[i];
      if (t.cancelled)
        continue;
      // Equal boxes mean either the same stretch or the two diagonals of one box. The same stretch
      // in the same direction counts as a crossing; in the opposite direction both segments are
      // cancelled. Diagonals, such as (0,0)-(2,1) and (0,1)-(2,0), cross in the middle. This comes
      // before the adjacency test so that a spike A, B, A, whose two segments are neighbours, is
      // cancelled too.
      if (near(t.xmax, s.xmax) && near(t.ymax, s.ymax) && near(t.xmin, s.xmin) && near(t.ymin, s.ymin))
      {
        OdGeVector2d dt = t.b - t.a, ds = b - a;
        dt.normalize();
        ds.normalize();
        if (dt.isParallelTo(ds))
        {
          if (dt.dotProduct(ds) > 0)
            result = true;
          else
            t.cancelled = s.cancelled = true;
        }
        else
          result = true;
        break;
      }
      // The latest kept segment shares its end with the new one, and that joint is not a crossing.
      if (i + 1 == segs.size())
        continue; // adjacent
      if (s.xmin > t.xmax || t.xmin > s.xmax || s.ymin > t.ymax || t.ymin > s.ymax)
        continue;
      // segs.size() is the index the new segment gets from the push_back below, so nothing may be
      // inserted into `segs` between the two.
      pairs.emplace_back(i, segs.size());
    }
    segs.push_back(s);
  }
  if (result || segs.empty())
    return result;
  const std::size_t last = segs.size() - 1;
  for (const auto& kl : pairs)
  {
    const std::size_t K = kl.first, L = kl.second;
    // In a closed outline the first and the last segment meet at the closing vertex, which is a
    // joint like any other.
    if (segs[K].cancelled || segs[L].cancelled || (K == 0 && L == last))
      continue;
    OdGePoint2d x;
    if (!intersect(segs[K], segs[L], x))
      continue;
    // A touch at the end of a segment does not count when the neighbour beyond that end is
    // cancelled: there the outline only enters or leaves a stretch that runs out and back. The
    // last clause needs no bound on K + 1, because K is less than L and L is at most `last`.
    if ((L > 0 && samePoint(x, segs[L].a) && segs[L - 1].cancelled) ||
        (L < last && samePoint(x, segs[L].b) && segs[L + 1].cancelled) ||
        (K > 0 && samePoint(x, segs[K].a) && segs[K - 1].cancelled) ||
        (samePoint(x, segs[K].b) && segs[K + 1].cancelled))
      continue;
    return true;
  }
  return false;
}

// Four distinct corners come back as five points. An outline whose ends already lie within 1e-10
// of each other is returned unchanged, as is a single point. An empty list throws, since it has no
// first point to repeat.
std::vector<OdGePoint3d> closedOutline(const std::vector<OdGePoint3d>& clean)
{
  if (clean.empty())
    throw OdError(eInvalidIndex);
  std::vector<OdGePoint3d> out = clean;
  if (out.front().distanceTo(out.back()) > 1e-10)
    out.push_back(out.front());
  return out;
}

// True when the points do not all lie on one line.
bool pointsSpanArea(const std::vector<OdGePoint3d>& pts, double tl, double ta)
{
  if (pts.size() < 2)
    return false;
  // The first point farther than `tl` from the start sets the reference direction, and any later
  // point off that line by more than the angle `ta` proves an area. Angles near 0 and near pi both
  // mean "on the line", since a point may lie on either side of the start.
  std::size_t i = 1;
  while (i < pts.size() && pts[i].distanceTo(pts[0]) <= tl)
    ++i;
  if (i == pts.size())
    return false;
  const OdGeVector3d d = pts[i] - pts[0];
  for (std::size_t j = i + 1; j < pts.size(); ++j)
  {
    const OdGeVector3d v = pts[j] - pts[0];
    // The direction to a point this close to the start is mostly rounding, so it may not decide
    // the answer.
    if (v.length() <= tl)
      continue;
    const double angle = v.angleTo(d);
    if (angle > ta && std::fabs(angle - M_PI) > ta)
      return true;
  }
  return false;
}

// Builds the face list the shell call takes: the number of corners, then their indices. Four
// points give 4, 0, 1, 2, 3.
std::vector<OdInt32> singleFace(std::size_t n)
{
  std::vector<OdInt32> f(n + 1);
  f[0] = static_cast<OdInt32>(n);
  for (std::size_t i = 0; i < n; ++i)
    f[i + 1] = static_cast<OdInt32>(i);
  return f;
}

constexpr OdUInt32 kFillColourFlag = 0x8000;

// The texture of a shape's fill: in a hide or render drawing whose traits
// name a material with a map on, the material's mapper for the frame the
// normal gives (placed at the centre of the shape's box) is lent to the
// traits through `scope`, and `coords` gets one texture coordinate per
// point where the map's mapping lies on the face (the others leave the
// placement to the lent mapper). False, with nothing lent, otherwise; the
// fill is drawn either way.
bool applyFillMaterialMapping(const OdDgGraphicsElement& shape, const std::vector<OdGePoint3d>& points,
                              const OdGeVector3d& normal, OdGiWorldDraw* wd, OdDgMapperScope& scope,
                              std::vector<OdGePoint3d>& coords)
{
  // Cleared before any return, so that after a false result drawShell finds no coordinates and
  // passes no vertex data.
  coords.clear();
  const OdGiRegenType regen = wd->regenType();
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  if ((regen != kOdGiHideOrShadeCommand && regen != kOdGiRenderCommand) || !traits.material() || points.empty())
    return false;

  OdGeExtents3d box;
  // The element's own box is preferred. One that is not in a database, or whose extents fail or
  // come back empty, is centred on the points about to be drawn.
  if (shape.elementId().isNull() || shape.getGeomExtents(box) != eOk || !box.isValidExtents())
  {
    box = OdGeExtents3d();
    for (const OdGePoint3d& p : points)
      box.addPoint(p);
  }
  const OdGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;

  if (!odDgLendMaterialMapper(shape, *wd, odDgModelToWorldScale(wd->geometry()), odDgPlacementFacing(normal, centre),
                              scope))
    return false;
  const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
  // Failing to get coordinates is not a failure of the whole: the mapper has been lent by now, so
  // the function still returns true and the shell is drawn without per-vertex coordinates.
  if (points.size() >= 2 && !odDgComputeMaterialMapper(&materialId, points, regen, traits, scope, true, true, coords))
    coords.clear();
  // The texture takes the place of the fill colour.
  traits.setDrawFlags(traits.drawFlags() & ~kFillColourFlag);
  return true;
}

// A filled area is filled always; a material on it takes the place of the
// fill colour, whether or not a texture ends up laid on it.
void fillArea(OdGiSubEntityTraits& traits)
{
  // Callers read the former fill type before calling this and set it again once they have drawn,
  // because it is changed here and not put back.
  if (traits.material())
    traits.setDrawFlags(traits.drawFlags() & ~kFillColourFlag);
  traits.setFillType(kOdGiFillAlways);
}

void drawShell(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, const std::vector<OdInt32>& faces,
               const std::vector<OdGePoint3d>& coords)
{
  // vertexData only points into `coords`, which therefore has to stay unchanged until the shell
  // call returns. Without coordinates the shell gets a null vertex data pointer and not an empty
  // structure.
  OdGiVertexData vertexData;
  vertexData.setMappingCoords(coords.empty() ? nullptr : coords.data());
  wd->geometry().shell(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(faces.size()),
                       faces.data(), nullptr, nullptr, coords.empty() ? nullptr : &vertexData);
}

// --- Curves ----------------------------------------------------------------

// Akima's slopes at the interpolated points 2 to n-3, coordinate by
// coordinate: a weighted mean of the chord slopes on either side that
// follows the straighter side. False with 5 vertices or fewer, where the
// slopes are not defined.
bool interiorTangents(const std::vector<OdGePoint3d>& P, std::vector<OdGeVector3d>& T)
{
  const std::size_t n = P.size();
  if (n <= 5)
    return false;
  // m[i] is the chord from point i to point i + 1 divided by its length. A repeated point would
  // divide by zero, so its chord gets the zero vector.
  std::vector<OdGeVector3d> m(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i)
  {
    const double h = P[i].distanceTo(P[i + 1]);
    m[i] = h == 0.0 ? OdGeVector3d() : (P[i + 1] - P[i]) / h;
  }
  T.clear();
  // T[j - 2] belongs to P[j], which makes n - 4 tangents: exactly the points computeCurve keeps as
  // fit points. They are not unit vectors, since each coordinate is weighted on its own.
  for (std::size_t j = 2; j + 2 < n; ++j)
  {
    OdGeVector3d t;
    for (int c = 0; c < 3; ++c)
    {
      // Each side is weighted by the bend on the opposite side. With the slopes 0, 0, 0.5, 1
      // around a point, w1 is 0.5 and w2 is 0, so the result is 0, the slope of the straight side
      // before the point. When both weights are 0 the quotient is undefined; m[j] and m[j + 1] are
      // then equal and their mean is that common slope.
      const double w1 = std::fabs(m[j + 1][c] - m[j][c]);
      const double w2 = std::fabs(m[j - 1][c] - m[j - 2][c]);
      t[c] = (w1 + w2 == 0.0) ? (m[j][c] + m[j + 1][c]) / 2 : (w1 * m[j - 1][c] + w2 * m[j][c]) / (w1 + w2);
    }
    T.push_back(t);
  }
  return true;
}

// The cubic through the fit points with the given tangents, one segment per
// pair of points joined with matching tangents, parameterised by chord
// length.
OdGeNurbCurve3d hermiteCurve(const std::vector<OdGePoint3d>& fit, const std::vector<OdGeVector3d>& tan)
{
  // s[i] is the chord length from the first fit point to point i and serves as that point's
  // parameter. `tan` must have one entry per fit point, and there must be at least two points for
  // a segment to exist.
  double total = 0.0;
  std::vector<double> s(fit.size(), 0.0);
  for (std::size_t i = 1; i < fit.size(); ++i)
    s[i] = total += fit[i - 1].distanceTo(fit[i]);
  OdGePoint3dArray ctrl;
  OdGeDoubleArray knots;
  for (int k = 0; k < 4; ++k)
    knots.push_back(0.0);
  for (std::size_t i = 0; i + 1 < fit.size(); ++i)
  {
    const double len = s[i + 1] - s[i];
    if (i == 0)
      ctrl.push_back(fit[0]);
    // The inner control points lie a third of the segment's parameter length along the tangents,
    // which makes the derivative at each end equal the given tangent. The two segments at a joint
    // use the same tangent there, so the curve passes it without a corner.
    ctrl.push_back(fit[i] + tan[i] * (len / 3.0));
    ctrl.push_back(fit[i + 1] - tan[i + 1] * (len / 3.0));
    ctrl.push_back(fit[i + 1]);
    // Three knots at each inner joint and four at each end, as a chain of cubic Bezier segments
    // needs. Three fit points give 2 segments, 7 control points and 4 + 3 + 4 = 11 knots, which is
    // 7 + degree + 1.
    for (int k = 0; k < (i + 2 == fit.size() ? 4 : 3); ++k)
      knots.push_back(s[i + 1]);
  }
  return OdGeNurbCurve3d(3, OdGeKnotVector(knots), ctrl);
}

// Rebuilds the cache from the vertices (z = 0 in 2D). True when the slopes
// could be computed. Fewer than 6 vertices, breaks and values that are not
// finite leave no curve: a curve kept from earlier vertices would answer
// for vertices that are gone.
bool computeCurve(OdDgCurveCache& cache, const std::vector<OdGePoint3d>& P)
{
  // The old result goes first, so every early return below leaves an empty cache. Callers look at
  // `valid`, `singlePoint` and `curve` and not at the return value, which tells only whether the
  // slopes could be computed.
  cache.singlePoint = false;
  cache.valid = false;
  cache.curve.reset();
  if (P.size() <= 4)
    return false;
  for (const OdGePoint3d& p : P)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || odDgIsDisconnect(p, true))
      return false;
  std::vector<OdGeVector3d> tan;
  if (!interiorTangents(P, tan))
    return false;
  // The two vertices at each end shape the slopes but the curve does not pass through them. Seven
  // vertices leave the fit points 2, 3 and 4.
  std::vector<OdGePoint3d> fit(P.begin() + 2, P.end() - 2);
  try
  {
    // A repeated point and its tangent go; the next point is compared with
    // the same predecessor.
    for (std::size_t i = 1; i < fit.size();)
      if (fit[i].isEqualTo(fit[i - 1], OdGeGlobals::tolerance))
      {
        // Both lists are erased at the same index to keep each tangent with its point. `i` stays
        // where it is, because the next point has moved into that place.
        fit.erase(fit.begin() + static_cast<std::ptrdiff_t>(i));
        tan.erase(tan.begin() + static_cast<std::ptrdiff_t>(i));
      }
      else
        ++i;
    // All the inner points coincide. The cache is valid but holds no curve, so readers have to
    // test singlePoint before they use `curve`.
    if (fit.size() == 1)
    {
      cache.singlePoint = true;
      cache.valid = true;
      return true;
    }
    const OdGeNurbCurve3d built = hermiteCurve(fit, tan);
    int degree = 0;
    bool rational = false, periodic = false;
    OdGeKnotVector knots(1e-9);
    OdGePoint3dArray ctrl;
    OdGeDoubleArray weights;
    built.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
    // Returns with `valid` still false, so readers see no curve.
    if (knots.length() == 0)
      return true;
    // The knots run from 0 to 1 whatever the size of the curve.
    const double k0 = knots.startParam(), span = knots.endParam() - k0;
    OdGeDoubleArray unit;
    // Knots 0, 4 and 10 become 0, 0.4 and 1. The end knot is set to exactly 1.0 and not divided,
    // so that its four copies stay equal and the upper bound is not off by rounding.
    for (int i = 0; i < knots.length(); ++i)
      unit.push_back(knots[i] == knots.endParam() ? 1.0 : (knots[i] - k0) / span);
    // A new object is made for each rebuild and the old one is not changed, so a CurveShape that
    // still holds the former curve can go on using it.
    auto curve = std::make_shared<OdGeNurbCurve3d>();
    curve->set(degree, OdGeKnotVector(unit, 1e-9), ctrl, weights, periodic);
    cache.curve = curve;
    cache.valid = true;
  }
  catch (const OdError& e)
  {
    // A modelling failure means these vertices give no curve, and that answer is kept. Other
    // errors go on to the caller; cachedShape then has not yet marked the cache as made, so the
    // next request computes it again.
    if (e.code() != eGeneralModelingFailure)
      throw;
    cache.valid = false;
    cache.curve.reset();
  }
  return true;
}

// What the vertices of a curve element make: a curve, a single point, or
// nothing (fewer than 5 vertices, or a curve that could not be built).
struct CurveShape
{
  // All the vertices, the slope vertices at both ends included. `curve` shares ownership with the
  // cache, which lets a CurveShape be used after the lock is gone. `point` is vertex 2 and is set
  // for five vertices or more, whether or not `single` is true.
  std::vector<OdGePoint3d> v;
  std::shared_ptr<const OdGeNurbCurve3d> curve;
  bool single = false;
  OdGePoint3d point;
};

// The element's curve, rebuilt first when its vertex fields are not the
// ones the cache was computed from.
CurveShape cachedShape(const OdDgElement& e, std::shared_ptr<const OdDgMultiVertexRecord> fields,
                       OdDgCurveCache& cache, bool flatten)
{
  CurveShape s;
  s.v = fields->vertices;
  if (flatten)
    for (OdGePoint3d& p : s.v)
      p.z = 0.0;
  {
    // The lock covers the comparison, the rebuild and the reading of the result, so two threads
    // asking for one element do not compute or read the cache halfway. Comparing pointers is
    // enough as long as an edit puts a new record in place of the old; and since the cache keeps
    // the old record alive, a new one cannot turn up at the same address.
    OdDgElementPoolLock lock(e.elementId(), e.database());
    if (cache.madeFor != fields)
    {
      computeCurve(cache, s.v);
      cache.madeFor = fields;
    }
    if (cache.valid && !cache.singlePoint)
      s.curve = cache.curve;
    // Exactly five vertices have one inner vertex and no slopes, so computeCurve leaves the cache
    // invalid; that case is recognised by the count. With more vertices, the cache has to say that
    // the inner ones coincide.
    s.single = s.v.size() == 5 || (s.v.size() > 5 && cache.valid && cache.singlePoint);
  }
  if (s.v.size() >= 5)
    s.point = s.v[2];
  return s;
}

// Drops the two slope vertices at each end: seven vertices give 2, 3 and 4, five give only vertex
// 2, and four or fewer give nothing.
std::vector<OdGePoint3d> interiorOf(const std::vector<OdGePoint3d>& v)
{
  if (v.size() <= 4)
    return {};
  return std::vector<OdGePoint3d>(v.begin() + 2, v.end() - 2);
}

// The stroke points of a curve, appended to `points`.
bool strokeCurve(const CurveShape& s, double tolerance, bool threeD, OdGePoint3dArray& points)
{
  if (s.v.size() < 5)
    return false;
  if (s.v.size() == 5 || s.single)
  {
    // The last inner vertex, which for five vertices is vertex 2. It is added twice, so a single
    // point comes out as a polyline of no length; drawCurve relies on getting exactly two points.
    const OdGePoint3d p = s.v[s.v.size() - 3];
    points.push_back(p);
    points.push_back(p);
    return true;
  }
  if (!s.curve)
    return false;
  const OdGeInterval iv = s.curve->interval();
  // In 3D a tolerance of zero is replaced by a millionth of the end parameter. The knots run from
  // 0 to 1, so that is 1e-6. In 2D the tolerance is passed on as it came.
  if (threeD && tolerance >= -1e-10 && tolerance <= 1e-10)
    tolerance = s.curve->knots().endParam() / 1e6;
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  s.curve->getSamplePoints(iv.lowerBound(), iv.upperBound(), tolerance, pts, params);
  // Appended and not assigned, so points the caller has already collected are kept.
  points.append(pts);
  return true;
}

bool drawCurve(const CurveShape& s, bool threeD, OdGiWorldDraw* wd)
{
  // Draws the curve, else a line of no length for a single point, else nothing. It returns true in
  // each case: vertices that make no curve are not reported as a failed drawing.
  if (s.curve)
  {
    wd->geometry().nurbs(*s.curve);
    return true;
  }
  OdGePoint3dArray dot;
  if ((s.v.size() == 5 || s.single) && strokeCurve(s, 1e-10, threeD, dot) && dot.size() == 2)
    wd->geometry().polyline(2, dot.getPtr(), nullptr, nullptr, -1);
  return true;
}

std::vector<OdGePoint3d> flat(std::vector<OdGePoint3d> v)
{
  for (OdGePoint3d& p : v)
    p.z = 0.0;
  return v;
}
} // namespace

// ---------------------------------------------------------------------------
// Line strings

bool OdDgLineString2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  for (const std::vector<OdGePoint3d>& run : runsOf(getVertices3d(), false, nullptr))
    wd->geometry().polyline(static_cast<OdInt32>(run.size()), run.data(), nullptr, nullptr, -1);
  return true;
}

void OdDgLineString2d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  explodeLines<OdDgLine2d>(*this, getVertices3d(), false, false, pieces);
}

bool OdDgLineString3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  std::vector<OdGePoint3d> kept;
  const std::vector<std::vector<OdGePoint3d>> runs = runsOf(getVertices3d(), true, &kept);
  const double t = getThickness();
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  // The normal matters only for the thickness, so a line string without one is drawn with a null
  // normal and skips the computation. It is computed once from all the kept vertices, so the
  // separate runs are extruded in the same direction.
  const bool thick = !isZero(t);
  if (thick && !runs.empty())
    normal = computePointListNormal(kept, false, 1e-5, 0.01);
  for (const std::vector<OdGePoint3d>& run : runs)
    wd->geometry().polyline(static_cast<OdInt32>(run.size()), run.data(), thick ? &normal : nullptr, nullptr, -1);
  return true;
}

void OdDgLineString3d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  explodeLines<OdDgLine3d>(*this, getVertices3d(), true, false, pieces);
}

// ---------------------------------------------------------------------------
// Shapes

std::vector<OdGePoint3d> OdDgShape2d::getClosedVertices() const { return closedOutline(getCleanVertices()); }
std::vector<OdGePoint3d> OdDgShape3d::getClosedVertices() const { return closedOutline(getCleanVertices()); }

OdResult OdDgShape2d::getArea(double& area) const
{
  // Measured on the cleaned vertices. With fewer than three of them there is no area, and `area`
  // is left untouched.
  const std::vector<OdGePoint3d> clean = getCleanVertices();
  if (clean.size() < 3)
    return eDegenerateGeometry;
  area = OdDgPolylineGeometry::area(clean);
  return eOk;
}

OdResult OdDgShape3d::getArea(double& area) const
{
  const std::vector<OdGePoint3d> clean = getCleanVertices();
  if (clean.size() < 3)
    return eDegenerateGeometry;
  // The flatness tolerance grows with the outline: a millionth of its box diagonal, but not below
  // 1e-6. A diagonal of 500 allows 5e-4, one of 0.2 still allows 1e-6. An outline that is not flat
  // gets eNotApplicable and no area.
  if (!arePointsCoplanar(clean.size(), clean.data(), 1e-6 * std::max(1.0, OdGeExtents3d().addPoints(
                                                                             clean.data(), unsigned(clean.size()))
                                                                             .diagonal()
                                                                             .length())))
    return eNotApplicable;
  area = OdDgPolylineGeometry::area(clean);
  return eOk;
}

bool OdDgShape2d::isSelfIntersecting() const
{
  // Held by shared pointer so that the vertices tested below and the record stored with the answer
  // are the same one.
  const std::shared_ptr<const OdDgMultiVertexRecord> held = vertexRecordPtr();
  const OdDgMultiVertexRecord& r = *held;
  // The answer is kept for the vertex list it was computed from; threads
  // that draw the element together compute it once.
  OdDgElementPoolLock lock(elementId(), database());
  if (m_crossingKnown && m_crossingFor == held)
    return m_crossing;
  bool crossing = false;
  // Three stored vertices or fewer cannot cross themselves. The count includes breaks; the breaks
  // are then left out, so the vertices on either side of one are joined by a segment in the test.
  if (r.vertices.size() > 3)
  {
    std::vector<OdGePoint2d> pts;
    for (const OdGePoint3d& v : r.vertices)
      if (!odDgIsDisconnect(v, false))
        pts.emplace_back(v.x, v.y);
    crossing = polylineSelfIntersects(pts);
  }
  m_crossing = crossing;
  m_crossingFor = held;
  m_crossingKnown = true;
  return crossing;
}

namespace
{
bool outline3dSelfIntersects(const std::vector<OdGePoint3d>& vertices, double tol)
{
  std::vector<OdGePoint3d> v;
  for (const OdGePoint3d& p : vertices)
    if (!odDgIsDisconnect(p, true))
      v.push_back(p);
  if (v.empty())
    return false;
  OdGeExtents3d box;
  box.addPoints(v.data(), unsigned(v.size()));
  // A tolerance of zero asks for the default, a thousandth of the box diagonal: 0.1 for a diagonal
  // of 100. If the result is still below 1e-12, the points practically coincide and there is
  // nothing to test.
  if (isZero(tol))
    tol = box.diagonal().length() / 1000.0;
  if (tol < 1e-12)
    return false;
  // `n` counts the corners without a repeated closing point and is used for the limits only; `v`
  // keeps the closing point so that the last edge is tested. A triangle cannot cross itself. The
  // pair search is quadratic, so above 500 corners the answer is false without a test.
  std::size_t n = v.size();
  if (n > 2 && v.back().distanceTo(v.front()) <= 1e-10)
    --n;
  if (n < 4 || n > 500)
    return false;
  OdGeVector3d normal;
  // The test is made in the outline's own plane. Without a normal there is no such plane, and the
  // answer is false.
  if (!tryComputePointListNormal(v, true, normal, tol, tol))
    return false;
  std::vector<OdGePoint2d> flatPts;
  // For a plane parallel to XY, leaving out z is enough. Any other plane is first turned to lie in
  // XY, as projecting it straight down would distort it, and a vertical one would collapse to a
  // line.
  if (normal.isParallelTo(OdGeVector3d::kZAxis))
    for (const OdGePoint3d& p : v)
      flatPts.emplace_back(p.x, p.y);
  else
  {
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    for (OdGePoint3d p : v)
    {
      p.transformBy(toPlane);
      flatPts.emplace_back(p.x, p.y);
    }
  }
  return polylineSelfIntersects(flatPts);
}
} // namespace

bool OdDgShape3d::isSelfIntersecting(double tol) const
{
  const std::shared_ptr<const OdDgMultiVertexRecord> held = vertexRecordPtr();
  // Drawing asks once per drawing; the normal and the crossing test run
  // once per vertex list and tolerance.
  OdDgElementPoolLock lock(elementId(), database());
  // The tolerance is part of the key and compared exactly. Asking with another one computes the
  // answer again and replaces the one remembered.
  if (m_crossingKnown && m_crossingFor == held && m_crossingTol == tol)
    return m_crossing;
  m_crossing = outline3dSelfIntersects(held->vertices, tol);
  m_crossingFor = held;
  m_crossingTol = tol;
  m_crossingKnown = true;
  return m_crossing;
}

// Clearing the flag is enough, since isSelfIntersecting looks at the stored answer only while the
// flag is set.
void OdDgShape2d::invalidateSelfIntersection() const
{
  OdDgElementPoolLock lock(elementId(), database());
  m_crossingKnown = false;
}

void OdDgShape3d::invalidateSelfIntersection() const
{
  OdDgElementPoolLock lock(elementId(), database());
  m_crossingKnown = false;
}

namespace
{
// Run after the base class has taken in the model. An outline that does not cross itself is drawn
// as its single face and needs no shell. A shell made here stays in the cache, and later drawing
// uses it as it is until the vertices change.
template <class Shape> void makeShellOnJoining(const Shape& shape)
{
  if (!shape.isSelfIntersecting())
    return;
  shape.makeFillShellOnJoining();
}
} // namespace

void OdDgShape2d::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgMultiVertex2d::setLevelFromModel(attach, children, modelId);
  makeShellOnJoining(*this);
}

void OdDgShape3d::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgMultiVertex3d::setLevelFromModel(attach, children, modelId);
  makeShellOnJoining(*this);
}

// Three things must hold: a shell was asked for, it was made from the present vertex record, and
// it has faces. An empty face list under a matching record means that the attempt gave no shell,
// so it does not count as having one.
bool OdDgShape2d::hasFillShell() const
{
  OdDgElementPoolLock lock(elementId(), database());
  return m_fill.madeFor && m_fill.madeFor == vertexRecordPtr() && !m_fill.faces.empty();
}

bool OdDgShape3d::hasFillShell() const
{
  OdDgElementPoolLock lock(elementId(), database());
  return m_fill.madeFor && m_fill.madeFor == vertexRecordPtr() && !m_fill.faces.empty();
}

// Replacing the whole cache also clears `madeFor`, so the next request for contours makes the
// shell again even when the vertices have not changed.
void OdDgShape2d::invalidateContours() const
{
  OdDgElementPoolLock lock(elementId(), database());
  m_fill = OdDgShapeFillCache();
}

void OdDgShape3d::invalidateContours() const
{
  OdDgElementPoolLock lock(elementId(), database());
  m_fill = OdDgShapeFillCache();
}

// Property bit 15 is looked at only when the header has a display block; without one the shape is
// not a hole. The point strings below read the same bit with another meaning.
bool OdDgShape2d::getHoleFlag() const { return displayHeader().hasDisplayBlock() && getPropertyBit15(); }
void OdDgShape2d::setHoleFlag(bool hole)
{
  assertWriteEnabled();
  setPropertyBit15(hole);
}
bool OdDgShape3d::getHoleFlag() const { return displayHeader().hasDisplayBlock() && getPropertyBit15(); }
void OdDgShape3d::setHoleFlag(bool hole)
{
  assertWriteEnabled();
  setPropertyBit15(hole);
}

OdUInt32 OdDgShape2d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgMultiVertex2d::subSetAttributes(traits) | 0x40;
}
OdUInt32 OdDgShape3d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgMultiVertex3d::subSetAttributes(traits) | 0x40;
}

bool OdDgShape2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  // A gradient fills the area first; in standard display its outline flag
  // asks for the shape's own drawing on top.
  bool gradientOutline = false, baseResult = true;
  const bool gradient = odDgDrawClosedGradient(*this, wd, gradientOutline);
  if (gradient)
  {
    // The base drawing runs here for a gradient and at the end of the method for everything else,
    // so it runs once either way; baseResult carries its result to the last line when the outline
    // is drawn on top.
    baseResult = OdDgMultiVertex2d::subWorldDraw(wd);
    if (wd->regenType() != kOdGiStandardDisplay || !gradientOutline)
      return baseResult;
  }
  const bool filled = odDgIsClosedAreaFilled(wd);
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  // The fill type belongs to the traits, which outlive this element's drawing. It is read before
  // fillArea changes it and put back after the last drawing call.
  const OdGiFillType was = traits.fillType();
  if (filled)
    fillArea(traits);
  const std::vector<OdGePoint3d> pts = flat(getVertices3d());
  std::vector<OdGePoint3d> shellPoints;
  std::vector<OdInt32> faces;
  std::vector<OdGePoint3d> coords;
  {
    // The scope has a block of its own, so whatever it lends lasts through the shell or polygon
    // call and ends before the fill type is put back.
    OdDgMapperScope mapperScope(traits);
    // A filled outline that crosses itself draws the area it covers as a
    // shell; an outline that cannot give one draws as a polygon, or as a
    // shell when a texture lies on it.
    if (filled && !pts.empty() &&
        getFillContours(shellPoints, faces,
                        wd->deviation(kOdGiMaxDevForCurve, OdGePoint3d(pts.front().x, pts.front().y, 0.0))))
    {
      applyFillMaterialMapping(*this, shellPoints, OdGeVector3d::kZAxis, wd, mapperScope, coords);
      drawShell(wd, shellPoints, faces, coords);
    }
    else if (applyFillMaterialMapping(*this, pts, OdGeVector3d::kZAxis, wd, mapperScope, coords))
      drawShell(wd, pts, singleFace(pts.size()), coords);
    else
      wd->geometry().polygon(static_cast<OdInt32>(pts.size()), pts.data());
  }
  if (filled)
    traits.setFillType(was);
  return gradient ? baseResult : OdDgMultiVertex2d::subWorldDraw(wd);
}

bool OdDgShape3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  // A gradient fills the area first; in standard display its outline flag
  // asks for the shape's own drawing on top.
  bool gradientOutline = false, baseResult = true;
  const bool gradient = odDgDrawClosedGradient(*this, wd, gradientOutline);
  if (gradient)
  {
    // As in the 2D shape, the base drawing has to run once only, here for a gradient or on the
    // last line otherwise.
    baseResult = OdDgMultiVertex3d::subWorldDraw(wd);
    if (wd->regenType() != kOdGiStandardDisplay || !gradientOutline)
      return baseResult;
  }
  const bool filled = odDgIsClosedAreaFilled(wd);
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdGiFillType was = traits.fillType();
  if (filled)
    fillArea(traits);
  const std::vector<OdGePoint3d> pts = getVertices3d();
  const double t = getThickness();
  // A texture makes a shape with thickness an area too, laid in the plane
  // of its vertices.
  OdDgElementPtr materialHeld;
  const bool textured = odDgMappedMaterial(traits, wd->regenType(), materialHeld) != nullptr;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  // Needed to extrude a thickness or to lay a texture. In other cases, and for a shape without
  // vertices, the Z axis stands in.
  if ((!isZero(t) || textured) && !pts.empty())
    normal = computePointListNormal(pts, false, 1e-5, 0.01);
  // An area needs a shape that is flat or textured, and a drawing that is not standard display or
  // is filled. A thickness of 2 without a texture therefore takes the polyline branch even in a
  // shaded drawing, and a flat unfilled shape takes it in standard display.
  const bool area = (isZero(t) || textured) && (wd->regenType() != kOdGiStandardDisplay || filled);
  if (area)
  {
    std::vector<OdGePoint3d> shellPoints;
    std::vector<OdInt32> faces;
    // The regions a crossing outline covers an odd number of times; else
    // the outline's single face.
    if (pts.empty() || !getFillContours(shellPoints, faces, wd->deviation(kOdGiMaxDevForCurve, pts.front())) ||
        faces.empty())
    {
      // getFillContours returns false for an outline that does not cross itself, which is the
      // usual case. The vertices then form one face in their stored order.
      shellPoints = pts;
      faces = singleFace(pts.size());
    }
    // Points that all lie on one line have no face to fill, so they are drawn as a polyline and
    // the shape does not vanish.
    if (pointsSpanArea(shellPoints, 1e-5, 0.01))
    {
      OdDgMapperScope mapperScope(traits);
      std::vector<OdGePoint3d> coords;
      applyFillMaterialMapping(*this, shellPoints, normal, wd, mapperScope, coords);
      drawShell(wd, shellPoints, faces, coords);
    }
    else
      wd->geometry().polyline(static_cast<OdInt32>(shellPoints.size()), shellPoints.data(), nullptr, nullptr, -1);
  }
  else
    wd->geometry().polyline(static_cast<OdInt32>(pts.size()), pts.data(), &normal, nullptr, -1);
  if (filled)
    traits.setFillType(was);
  return gradient ? baseResult : OdDgMultiVertex3d::subWorldDraw(wd);
}

void OdDgShape2d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  explodeLines<OdDgLine2d>(*this, getVertices3d(), false, true, pieces);
}
void OdDgShape3d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  explodeLines<OdDgLine3d>(*this, getVertices3d(), true, true, pieces);
}

// ---------------------------------------------------------------------------
// Curves

#define DG_CURVE_CACHE(Cls, ThreeD, InteriorArray, FromPt)                                       \
  bool Cls::subWorldDraw(OdGiWorldDraw* wd) const                                                 \
  {                                                                                               \
    return drawCurve(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), ThreeD, wd);        \
  }                                                                                               \
  OdResult Cls::subGetGeomExtents(OdGeExtents3d& extents) const                                   \
  {                                                                                               \
    extents = OdGeExtents3d();                                                                    \
    for (const OdGePoint3d& p : interiorOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD).v)) \
      extents.addPoint(p);                                                                        \
    return eOk;                                                                                   \
  }                                                                                               \
  const OdGeNurbCurve3d* Cls::getCurve() const                                                    \
  {                                                                                               \
    return cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD).curve.get();                   \
  }                                                                                               \
  bool Cls::isSinglePoint() const                                                                 \
  {                                                                                               \
    OdDgElementPoolLock lock(elementId(), database());                                            \
    return m_curve.singlePoint;                                                                   \
  }                                                                                               \
  InteriorArray Cls::getInteriorPoints() const                                                    \
  {                                                                                               \
    InteriorArray out;                                                                            \
    for (const OdGePoint3d& p : interiorOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD).v)) \
      out.push_back(FromPt(p));                                                                   \
    return out;                                                                                   \
  }                                                                                               \
  bool Cls::getStrokePoints(OdGePoint3dArray& points, bool, double tolerance) const               \
  {                                                                                               \
    if (getVerticesCount() < 5)                                                                   \
      return false;                                                                               \
    return strokeCurve(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), tolerance, ThreeD, points); \
  }

namespace
{
OdGePoint2d pt2(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
OdGePoint3d pt3(const OdGePoint3d& p) { return p; }
} // namespace

// The boolean says whether the class is 3D; its opposite tells cachedShape to set z to 0. The last
// argument names the converter that turns a 3D point into the class's own type, so pt2 and pt3
// must be declared above. getCurve hands out a bare pointer owned by the cache: a caller that
// keeps it across an edit may be left with a curve that a rebuild has released. The extents come
// from the inner vertices, and with four vertices or fewer they are eOk with an empty box.
DG_CURVE_CACHE(OdDgCurve2d, false, OdGePoint2dArray, pt2)
DG_CURVE_CACHE(OdDgCurve3d, true, OdGePoint3dArray, pt3)
#undef DG_CURVE_CACHE

// The start and end points are vertices 2 and n-3 themselves, not points
// evaluated on the curve.
OdResult OdDgCurve2d::getStartPoint(OdGePoint2d& point) const
{
  // Works from the vertices alone, so it answers for five vertices too, where there is no curve.
  // With four or fewer, `point` is left as it was.
  const std::vector<OdGePoint3d> in = interiorOf(getVertices3d());
  if (in.empty())
    return eDegenerateGeometry;
  point.set(in.front().x, in.front().y);
  return eOk;
}
OdResult OdDgCurve2d::getEndPoint(OdGePoint2d& point) const
{
  const std::vector<OdGePoint3d> in = interiorOf(getVertices3d());
  if (in.empty())
    return eDegenerateGeometry;
  point.set(in.back().x, in.back().y);
  return eOk;
}
OdResult OdDgCurve3d::getStartPoint(OdGePoint3d& point) const
{
  const std::vector<OdGePoint3d> in = interiorOf(getVertices3d());
  if (in.empty())
    return eDegenerateGeometry;
  point = in.front();
  return eOk;
}
OdResult OdDgCurve3d::getEndPoint(OdGePoint3d& point) const
{
  const std::vector<OdGePoint3d> in = interiorOf(getVertices3d());
  if (in.empty())
    return eDegenerateGeometry;
  point = in.back();
  return eOk;
}

// ---------------------------------------------------------------------------
// Point strings

namespace
{
template <class E> bool drawPointString(const E& e, bool continuous, const std::vector<OdGePoint3d>& pts,
                                        OdGiWorldDraw* wd)
{
  (void)e;
  // A continuous string is one polyline through its points. Otherwise each point is drawn as a
  // circle of radius 0, a dot, for which the direction of the axis makes no difference.
  if (continuous)
    wd->geometry().polyline(static_cast<OdInt32>(pts.size()), pts.empty() ? nullptr : pts.data(), nullptr, nullptr,
                            -1);
  else
    for (const OdGePoint3d& p : pts)
      wd->geometry().circle(p, 0.0, OdGeVector3d::kXAxis);
  return true;
}
} // namespace

OdResult OdDgPointString2d::addVertexWithOrientation(const OdGePoint2d& point, const OdGeMatrix2d& m)
{
  // Tested before changeVertices, so a full element is refused without being touched.
  if (getVerticesCount() >= OdDgMultiVertexRecord::kMaxVertices)
    return eTooManyVertices;
  return changeVertices([&](OdDgMultiVertexRecord& r) {
    r.vertices.emplace_back(point.x, point.y, 0.0);
    // The orientation list may be shorter than the vertex list. With three vertices and one
    // orientation, adding a fourth vertex first fills the list with identities up to three and
    // then appends the new one, so orientation i again belongs to vertex i. The resize has to
    // follow the new vertex, because it counts from the new size.
    r.orientations.resize(r.vertices.size() - 1, r.identityOrientation());
    // Stored row by row; getOrientationAt and setOrientationAt use the same order.
    r.orientations.push_back({{m(0, 0), m(0, 1), m(1, 0), m(1, 1)}});
    return eOk;
  });
}
OdGeMatrix2d OdDgPointString2d::getOrientationAt(OdUInt32 index) const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  if (index >= r.vertices.size())
    throw OdError(eInvalidIndex);
  // A vertex beyond the end of the orientation list has no orientation stored and answers with the
  // identity. An index beyond the vertices throws instead.
  const std::array<double, 4> o = index < r.orientations.size() ? r.orientations[index] : r.identityOrientation();
  OdGeMatrix2d m;
  m(0, 0) = o[0];
  m(0, 1) = o[1];
  m(1, 0) = o[2];
  m(1, 1) = o[3];
  return m;
}
OdGeMatrix2d OdDgPointString2d::getDefaultOrientation() const
{
  const std::array<double, 4> o = vertexRecord().identityOrientation();
  OdGeMatrix2d m;
  m(0, 0) = o[0];
  m(0, 1) = o[1];
  m(1, 0) = o[2];
  m(1, 1) = o[3];
  return m;
}
void OdDgPointString2d::setOrientationAt(OdUInt32 index, const OdGeMatrix2d& m)
{
  const OdResult res = changeVertices([&](OdDgMultiVertexRecord& r) {
    if (index >= r.vertices.size())
      throw OdError(eInvalidIndex);
    // Brings the list to one entry per vertex before writing, so that the index is within it and
    // the vertices in between get the identity.
    r.orientations.resize(r.vertices.size(), r.identityOrientation());
    r.orientations[index] = {{m(0, 0), m(0, 1), m(1, 0), m(1, 1)}};
    return eOk;
  });
  // The method returns nothing, so a refused change is reported by throwing its code.
  if (res != eOk)
    throw OdError(res);
}
// The bit marks a string as not continuous. A header without a display block therefore means
// continuous, and setContinuous stores the opposite of its argument.
bool OdDgPointString2d::isContinuous() const { return !(displayHeader().hasDisplayBlock() && getPropertyBit15()); }
void OdDgPointString2d::setContinuous(bool continuous)
{
  assertWriteEnabled();
  setPropertyBit15(!continuous);
}
bool OdDgPointString2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  return drawPointString(*this, isContinuous(), flat(getVertices3d()), wd);
}

OdResult OdDgPointString3d::addVertexWithOrientation(const OdGePoint3d& point, const OdGeQuaternion& q)
{
  if (getVerticesCount() >= OdDgMultiVertexRecord::kMaxVertices)
    return eTooManyVertices;
  return changeVertices([&](OdDgMultiVertexRecord& r) {
    r.vertices.push_back(point);
    r.orientations.resize(r.vertices.size() - 1, r.identityOrientation());
    // The four numbers are w, x, y, z here, where the 2D class keeps the rows of a matrix in the
    // same kind of array. The readers below rebuild the quaternion in this order.
    r.orientations.push_back({{q.w, q.x, q.y, q.z}});
    return eOk;
  });
}
OdGeQuaternion OdDgPointString3d::getOrientationAt(OdUInt32 index) const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  if (index >= r.vertices.size())
    throw OdError(eInvalidIndex);
  const std::array<double, 4> o = index < r.orientations.size() ? r.orientations[index] : r.identityOrientation();
  return OdGeQuaternion(o[0], o[1], o[2], o[3]);
}
OdGeQuaternion OdDgPointString3d::getDefaultOrientation() const
{
  const std::array<double, 4> o = vertexRecord().identityOrientation();
  return OdGeQuaternion(o[0], o[1], o[2], o[3]);
}
void OdDgPointString3d::setOrientationAt(OdUInt32 index, const OdGeQuaternion& q)
{
  const OdResult res = changeVertices([&](OdDgMultiVertexRecord& r) {
    if (index >= r.vertices.size())
      throw OdError(eInvalidIndex);
    r.orientations.resize(r.vertices.size(), r.identityOrientation());
    r.orientations[index] = {{q.w, q.x, q.y, q.z}};
    return eOk;
  });
  if (res != eOk)
    throw OdError(res);
}
bool OdDgPointString3d::isContinuous() const { return !(displayHeader().hasDisplayBlock() && getPropertyBit15()); }
void OdDgPointString3d::setContinuous(bool continuous)
{
  assertWriteEnabled();
  setPropertyBit15(!continuous);
}
bool OdDgPointString3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  return drawPointString(*this, isContinuous(), getVertices3d(), wd);
}

// ---------------------------------------------------------------------------
// Curve answers along the interpolated curve

namespace
{
bool nearZero(double v) { return v >= -1e-10 && v <= 1e-10; }

// Without a curve but with five vertices or more, the answer is 0, the one parameter that a single
// point has. endParamOf falls back on this, so both ends are then 0.
OdResult startParamOf(const CurveShape& s, double& param)
{
  if (s.curve)
  {
    param = s.curve->interval().lowerBound();
    return eOk;
  }
  if (s.v.size() < 5)
    return eDegenerateGeometry;
  param = 0.0;
  return eOk;
}

OdResult endParamOf(const CurveShape& s, double& param)
{
  if (s.curve)
  {
    param = s.curve->interval().upperBound();
    return eOk;
  }
  return startParamOf(s, param);
}

OdResult pointAtParamOf(const CurveShape& s, double p, OdGePoint3d& point)
{
  if (s.curve)
  {
    const OdGeInterval iv = s.curve->interval();
    // Written as a negated "inside" test so that NaN, for which each comparison is false, is
    // refused too.
    if (!(p >= iv.lowerBound() - 1e-10 && p <= iv.upperBound() + 1e-10))
      return eInvalidInput;
    point = s.curve->evalPoint(p);
    return eOk;
  }
  if (!s.single)
    return eDegenerateGeometry;
  // A single point exists at parameter 0 only.
  if (!nearZero(p))
    return eInvalidInput;
  point = s.point;
  return eOk;
}

OdResult paramAtPointOf(const CurveShape& s, const OdGePoint3d& q, double& param)
{
  if (s.curve)
  {
    param = s.curve->paramOf(q);
    // `param` is written even when the result is not finite, so the caller has to look at the
    // return code before using it.
    return std::isfinite(param) ? eOk : eInvalidInput;
  }
  if (!s.single)
    return eDegenerateGeometry;
  if (!s.point.isEqualTo(q))
    return eInvalidInput;
  param = 0.0;
  return eOk;
}

OdResult distAtParamOf(const CurveShape& s, double p, double& dist)
{
  if (s.curve)
  {
    if (!std::isfinite(p))
      return eInvalidInput;
    const double lo = s.curve->interval().lowerBound();
    // The length is asked for with its lower parameter first, and the sign is put on afterwards: a
    // parameter before the start gives a negative distance. There is no range test here, only the
    // one for finite input.
    dist = p >= lo ? s.curve->length(lo, p) : -s.curve->length(p, lo);
    return eOk;
  }
  if (!s.single)
    return eDegenerateGeometry;
  if (!nearZero(p))
    return eInvalidInput;
  dist = 0.0;
  return eOk;
}

// The parameter at an arc length from the start, by halving the parameter
// range: a bounded number of steps whatever the numbers.
OdResult paramAtDistOf(const CurveShape& s, double d, double& param)
{
  if (s.curve)
  {
    const OdGeInterval iv = s.curve->interval();
    const double total = s.curve->length(iv.lowerBound(), iv.upperBound());
    if (!(d >= -1e-10 && d <= total + 1e-10))
      return eInvalidInput;
    double lo = iv.lowerBound(), hi = iv.upperBound();
    // The length from the start does not decrease with the parameter, so each step keeps the half
    // that holds the answer. On the range 0 to 1 the width falls below 1e-15 after 50 halvings;
    // the limit of 100 covers ranges where rounding stops it from shrinking that far.
    for (int i = 0; i < 100 && hi - lo > 1e-15; ++i)
    {
      const double mid = 0.5 * (lo + hi);
      if (s.curve->length(iv.lowerBound(), mid) < d)
        lo = mid;
      else
        hi = mid;
    }
    param = 0.5 * (lo + hi);
    return eOk;
  }
  if (!s.single)
    return eDegenerateGeometry;
  if (!nearZero(d))
    return eInvalidInput;
  param = 0.0;
  return eOk;
}

OdResult derivOf(const CurveShape& s, double p, int order, OdGeVector3d& deriv)
{
  // A single point has no direction, so it is refused here although it has a point, a parameter
  // and a distance.
  if (!s.curve)
    return eDegenerateGeometry;
  if (!std::isfinite(p))
    return eInvalidInput;
  OdGeVector3dArray d;
  s.curve->evalPoint(p, order, d);
  if (static_cast<int>(d.size()) < order)
    throw OdError(eInvalidIndex);
  // The derivatives start at index 0 with the first one, so order 1 reads d[0] and order 2 reads
  // d[1]. The size test above makes sure the entry exists.
  deriv = d[order - 1];
  return eOk;
}

// Planar within a tolerance that grows with the curve: a ten-thousandth of
// the diagonal of its control points' box.
OdResult planeOfCurve(const CurveShape& s, OdGePlane& plane)
{
  if (!s.curve)
    return eDegenerateGeometry;
  OdGeExtents3d box;
  OdGePoint3dArray ctrl;
  s.curve->getControlPoints(ctrl);
  for (const OdGePoint3d& p : ctrl)
    box.addPoint(p);
  const double d = box.isValidExtents() ? box.diagonal().length() : 0.0;
  // A diagonal of 200 allows a deviation of 0.02. The floor of 1e-10 keeps the tolerance above
  // zero for a tiny curve.
  const double t = std::max(d * 1e-4, 1e-10);
  return s.curve->isPlanar(plane, OdGeTol(t, t)) ? eOk : eNotApplicable;
}

double paramAtVertexOf(const CurveShape& s, const std::vector<OdGePoint3d>& v, OdUInt32 index)
{
  if (!s.curve)
    return 0.0;
  // The slope vertices at each end sit before the start and past the end.
  if (index <= 2)
    return s.curve->interval().lowerBound();
  // With 8 vertices, indices 0 to 2 give the start, 5 to 7 the end, and 3 and 4 are looked up on
  // the curve. An index past the vertices also lands here, so v[index] below stays in range.
  if (index + 3 >= v.size())
    return s.curve->interval().upperBound();
  return s.curve->paramOf(v[index]);
}

// Whether the element's own curve through `fit` matches `given` at every
// fit point in parameter and first derivative.
template <class Eval> bool reproduces(const std::vector<OdGePoint3d>& fit, const OdGeNurbCurve3d& own, Eval given)
{
  // `given` fills in the parameter and first derivative of the other curve at the point. As
  // parameters are compared to 1e-10, a curve of the same shape but another parameterisation does
  // not match; the element's own knots run from 0 to 1. An empty `fit` would pass, so callers
  // first make sure that the own curve exists, which takes at least six vertices.
  for (const OdGePoint3d& f : fit)
  {
    const double p1 = own.paramOf(f);
    double p2 = 0.0;
    OdGeVector3d d2;
    if (!given(f, p2, d2))
      return false;
    // The negated form makes a NaN parameter count as a mismatch.
    if (!(std::fabs(p1 - p2) <= 1e-10))
      return false;
    OdGeVector3dArray d1;
    own.evalPoint(p1, 1, d1);
    if (d1.isEmpty())
      throw OdError(eInvalidIndex);
    if (!d1[0].isEqualTo(d2))
      return false;
  }
  return true;
}
} // namespace

#define DG_CURVE_ANSWERS(Cls, Pt, Vec, ToPt, FromPt, FromVec, ThreeD)                              \
  OdResult Cls::getStartParam(double& param) const { return startParamOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param); } \
  OdResult Cls::getEndParam(double& param) const { return endParamOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param); }     \
  OdResult Cls::getPointAtParam(double param, Pt& point) const                                    \
  {                                                                                               \
    OdGePoint3d p;                                                                                \
    const OdResult r = pointAtParamOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param, p);                            \
    if (r == eOk)                                                                                 \
      point = FromPt(p);                                                                          \
    return r;                                                                                     \
  }                                                                                               \
  OdResult Cls::getParamAtPoint(const Pt& point, double& param) const                             \
  {                                                                                               \
    return paramAtPointOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), ToPt(point), param);                              \
  }                                                                                               \
  OdResult Cls::getDistAtParam(double param, double& dist) const                                  \
  {                                                                                               \
    return distAtParamOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param, dist);                                      \
  }                                                                                               \
  OdResult Cls::getParamAtDist(double dist, double& param) const                                  \
  {                                                                                               \
    return paramAtDistOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), dist, param);                                      \
  }                                                                                               \
  OdResult Cls::getFirstDeriv(double param, Vec& deriv) const                                     \
  {                                                                                               \
    OdGeVector3d d;                                                                               \
    const OdResult r = derivOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param, 1, d);                                \
    if (r == eOk)                                                                                 \
      deriv = FromVec(d);                                                                         \
    return r;                                                                                     \
  }                                                                                               \
  OdResult Cls::getSecondDeriv(double param, Vec& deriv) const                                    \
  {                                                                                               \
    OdGeVector3d d;                                                                               \
    const OdResult r = derivOf(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), param, 2, d);                                \
    if (r == eOk)                                                                                 \
      deriv = FromVec(d);                                                                         \
    return r;                                                                                     \
  }                                                                                               \
  OdResult Cls::getPlane(OdGePlane& plane) const { return planeOfCurve(cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD), plane); } \
  double Cls::getParamAtVertex(OdUInt32 index) const                                              \
  {                                                                                               \
    const CurveShape s = cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD);                                                      \
    return paramAtVertexOf(s, s.v, index);                                                        \
  }                                                                                               \
  bool Cls::getCurveGeometry(OdGeNurbCurve3d& curve) const                                        \
  {                                                                                               \
    CurveShape s = cachedShape(*this, vertexRecordPtr(), m_curve, !ThreeD);                                                          \
    if (!s.curve)                                                                                 \
      return false;                                                                               \
    curve = *s.curve;                                                                             \
    return true;                                                                                  \
  }

namespace
{
// Overloads, so the macro below can use one name for both point types; vec2 and vec3 do the same
// job for derivatives.
OdGePoint3d to3d(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint3d to3d(const OdGePoint3d& p) { return p; }
OdGeVector2d vec2(const OdGeVector3d& v) { return OdGeVector2d(v.x, v.y); }
OdGeVector3d vec3(const OdGeVector3d& v) { return v; }
} // namespace

// Each answer asks cachedShape afresh, so it follows an edit of the vertices without a separate
// update. Points and derivatives are computed in 3D and converted only on eOk, leaving the
// caller's variable alone on failure. getCurveGeometry copies the curve, so unlike the pointer
// from getCurve its result does not depend on the cache.
DG_CURVE_ANSWERS(OdDgCurve2d, OdGePoint2d, OdGeVector2d, to3d, pt2, vec2, false)
DG_CURVE_ANSWERS(OdDgCurve3d, OdGePoint3d, OdGeVector3d, to3d, pt3, vec3, true)
#undef DG_CURVE_ANSWERS

// The curve the element's own fit points make, outside the element's
// cache: what the element would draw with `fit` as its vertices.
namespace
{
std::shared_ptr<const OdGeNurbCurve3d> curveThrough(const std::vector<OdGePoint3d>& fit)
{
  // The cache is a local one, so trying out points does not disturb the element. The returned
  // pointer shares ownership of the curve and outlives it. Points that give no curve, or only a
  // single point, return null.
  OdDgCurveCache trial;
  computeCurve(trial, fit);
  return trial.valid && !trial.singlePoint ? trial.curve : nullptr;
}
} // namespace

OdResult OdDgCurve3d::getGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  const CurveShape s = cachedShape(*this, vertexRecordPtr(), m_curve, false);
  if (s.curve)
  {
    // A new object is allocated on each call and handed over through `curve`, so the caller owns
    // it and can change it without touching the cached curve.
    curve = new OdGeNurbCurve3d(*s.curve);
    return eOk;
  }
  // A curve whose inner points all coincide is that one point: a line of
  // no length there.
  if (s.single)
  {
    curve = new OdGeLineSeg3d(s.point, s.point);
    return eOk;
  }
  return eDegenerateGeometry;
}

OdResult OdDgCurve2d::getGeCurve(OdGeCurve2d*& curve, const OdGeTol&) const
{
  const CurveShape s = cachedShape(*this, vertexRecordPtr(), m_curve, true);
  if (!s.curve)
  {
    if (!s.single)
      return eDegenerateGeometry;
    curve = new OdGeLineSeg2d(pt2(s.point), pt2(s.point));
    return eOk;
  }
  // Held by a smart pointer until the end, because the conversions below can throw; release() then
  // passes the ownership to the caller.
  std::unique_ptr<OdGeNurbCurve2d> flatCurve(new OdGeNurbCurve2d());
  OdGePoint3dArray fit;
  OdGeTol fitTol(1e-10);
  bool tangents = false;
  OdGeVector3d t0, t1;
  if (s.curve->hasFitData() && s.curve->getFitData(fit, fitTol, tangents, t0, t1))
  {
    OdGePoint2dArray fit2;
    for (const OdGePoint3d& p : fit)
      fit2.push_back(pt2(p));
    // Zero vectors are passed when the fit data has no end tangents.
    const OdGeVector2d start = tangents ? vec2(t0) : OdGeVector2d();
    const OdGeVector2d end = tangents ? vec2(t1) : OdGeVector2d();
    flatCurve->setFitData(fit2, start, end, fitTol);
  }
  else
  {
    // The whole definition goes across, weights and periodicity with the
    // control points, so that a rational or closed curve stays what it is.
    int degree = 0;
    bool rational = false, periodic = false;
    OdGeKnotVector knots(1e-9);
    OdGePoint3dArray ctrl;
    OdGeDoubleArray weights;
    s.curve->getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
    OdGePoint2dArray ctrl2;
    for (const OdGePoint3d& p : ctrl)
      ctrl2.push_back(pt2(p));
    flatCurve->set(degree, knots, ctrl2, weights, periodic);
  }
  curve = flatCurve.release();
  return eOk;
}

OdResult OdDgCurve3d::setFromGeCurve(const OdGeCurve3d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  // The type test is what makes the static_cast below valid.
  if (curve.type() != OdGe::kNurbCurve3d)
    return eWrongObjectType;
  notifyGeometryChange(true);
  const OdGeNurbCurve3d& given = static_cast<const OdGeNurbCurve3d&>(curve);
  OdGePoint3dArray fitArr;
  OdGeTol fitTol(1e-10);
  bool tangents = false;
  OdGeVector3d t0, t1;
  // The element stores points and not a curve definition, so only a curve that still has its fit
  // points can be taken over.
  if (!given.hasFitData() || !given.getFitData(fitArr, fitTol, tangents, t0, t1))
    return eWrongObjectType;
  std::vector<OdGePoint3d> fit(fitArr.begin(), fitArr.end());
  if (fit.size() > OdDgMultiVertexRecord::kMaxVertices)
    return eWrongObjectType;
  // The fit points would become the vertices, and the element draws its own interpolation through
  // them. The trial curve shows what that would be; if it departs from the given curve at an inner
  // point in parameter or first derivative, the given curve is refused and not silently changed.
  // Fewer than six fit points give no trial curve and are refused as well.
  const std::shared_ptr<const OdGeNurbCurve3d> own = curveThrough(fit);
  const std::vector<OdGePoint3d> inner = interiorOf(fit);
  if (!own || !reproduces(inner, *own, [&](const OdGePoint3d& f, double& p, OdGeVector3d& d) {
        p = given.paramOf(f);
        OdGeVector3dArray ds;
        given.evalPoint(p, 1, ds);
        if (ds.isEmpty())
          throw OdError(eInvalidIndex);
        d = ds[0];
        return true;
      }))
    return eWrongObjectType;
  // Reached only after every test has passed, so a refused curve leaves the vertices as they were.
  return changeVertices([&](OdDgMultiVertexRecord& r) {
    r.vertices = fit;
    return eOk;
  });
}

OdResult OdDgCurve2d::setFromGeCurve(const OdGeCurve2d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  if (curve.type() != OdGe::kNurbCurve2d)
    return eWrongObjectType;
  notifyGeometryChange(true);
  const OdGeNurbCurve2d& given = static_cast<const OdGeNurbCurve2d&>(curve);
  OdGePoint2dArray fitArr;
  OdGeTol fitTol(1e-10);
  bool tangents = false;
  OdGeVector2d t0, t1;
  if (!given.hasFitData() || !given.getFitData(fitArr, fitTol, tangents, t0, t1))
    return eWrongObjectType;
  std::vector<OdGePoint3d> fit;
  // Fit points are lifted to z = 0, since the trial curve and the stored vertices are 3D in both
  // classes.
  for (const OdGePoint2d& p : fitArr)
    fit.push_back(to3d(p));
  if (fit.size() > OdDgMultiVertexRecord::kMaxVertices)
    return eWrongObjectType;
  const std::shared_ptr<const OdGeNurbCurve3d> own = curveThrough(fit);
  const std::vector<OdGePoint3d> inner = interiorOf(fit);
  if (!own || !reproduces(inner, *own, [&](const OdGePoint3d& f, double& p, OdGeVector3d& d) {
        p = given.paramOf(pt2(f));
        OdGeVector2dArray ds;
        given.evalPoint(p, 1, ds);
        if (ds.isEmpty())
          throw OdError(eInvalidIndex);
        // The 2D derivative is lifted as well, so that one comparison serves both classes.
        d = OdGeVector3d(ds[0].x, ds[0].y, 0.0);
        return true;
      }))
    return eWrongObjectType;
  return changeVertices([&](OdDgMultiVertexRecord& r) {
    r.vertices = fit;
    return eOk;
  });
}

// ---------------------------------------------------------------------------
// Fill shells of self-crossing outlines

namespace
{
// The sign of the turn a -> b -> c, 0 within the tolerance: a near-touch
// counts as a touch, so an outline is called simple only when it surely is.
int turn(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, double tol)
{
  // The cross product is twice the signed area of the triangle, positive for a left turn. It has
  // the dimension of an area, so `tol` must be a squared length.
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return cross > tol ? 1 : cross < -tol ? -1 : 0;
}

// A region the clipper leaves touching itself at a vertex, split there into
// loops that each pass every vertex once: a pinched-off loop keeps its turning
// sense, so a pinched hole stays a hole. One pass with a vertex index: the
// clipper's own strict mode compares every vertex with every other.
void splitAtTouches(const ClipperLib::Path& region, ClipperLib::Paths& out)
{
  struct Hash
  {
    std::size_t operator()(const ClipperLib::IntPoint& p) const
    {
      return std::hash<ClipperLib::cInt>()(p.X) * 1000003u ^ std::hash<ClipperLib::cInt>()(p.Y);
    }
  };
  struct Same
  {
    bool operator()(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) const
    {
      return a.X == b.X && a.Y == b.Y;
    }
  };
  // Maps each vertex of `open` to its position there. The two must stay in step: a vertex removed
  // from `open` is removed here too, or a later visit would find a position that no longer exists.
  std::unordered_map<ClipperLib::IntPoint, std::size_t, Hash, Same> at;
  at.reserve(region.size());
  ClipperLib::Path open;
  open.reserve(region.size());
  for (const ClipperLib::IntPoint& p : region)
  {
    const auto seen = at.find(p);
    if (seen == at.end())
    {
      at.emplace(p, open.size());
      open.push_back(p);
      continue;
    }
    // Back at a vertex already passed: the stretch since then closes a loop.
    const std::size_t from = seen->second;
    // For A, B, C, D, B, E the second B finds itself at position 1, so B, C, D goes out as a loop
    // and A, B stays open, later to become A, B, E. A stretch of fewer than three vertices is a
    // spike without area and is dropped.
    if (open.size() - from >= 3)
      out.emplace_back(open.begin() + std::ptrdiff_t(from), open.end());
    for (std::size_t k = from + 1; k < open.size(); ++k)
      at.erase(open[k]);
    // The vertex that was met again stays, since the rest of the region also passes through it.
    open.resize(from + 1);
  }
  if (open.size() >= 3)
    out.push_back(std::move(open));
}
} // namespace

// A cautious test: true means the ring surely neither crosses nor touches itself, false means only
// that this is not known. The ring is closed implicitly from its last point to its first, so it
// must come without a repeated closing point.
bool odDgOutlineIsSimple(const std::vector<OdGePoint3d>& ring)
{
  const std::size_t n = ring.size();
  if (n < 3)
    return false;
  double xmin = ring[0].x, xmax = xmin, ymin = ring[0].y, ymax = ymin;
  for (const OdGePoint3d& p : ring)
  {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // The negated comparison also refuses NaN. The larger side is squared for the tolerance, as
  // turn() measures an area: a span of 1000 gives 1e6 * 1e-12 = 1e-6.
  const double span = std::max(xmax - xmin, ymax - ymin);
  if (!(span > 0.0) || !std::isfinite(span))
    return false;
  // Far above the rounding of a cross product over the box, far below any
  // turn a drawing means.
  const double tol = span * span * 1e-12;
  struct Edge
  {
    std::size_t i;
    double xmin, xmax, ymin, ymax;
  };
  std::vector<Edge> edges(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdGePoint3d& a = ring[i];
    const OdGePoint3d& b = ring[(i + 1) % n];
    // An edge of no length has no direction to test, so a ring with a repeated point is refused.
    // odDgEvenOddFillShell removes such points before calling.
    if (a.x == b.x && a.y == b.y)
      return false;
    edges[i] = {i, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
  }
  // Adjacent edges meet at their joint only: one folding back onto the
  // other is a crossing.
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdGePoint3d& a = ring[(i + n - 1) % n];
    const OdGePoint3d& b = ring[i];
    const OdGePoint3d& c = ring[(i + 1) % n];
    // No turn and a dot product that is not positive means the second edge runs back over the
    // first. A straight run through a corner has a positive dot product and passes.
    if (turn(a, b, c, tol) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) <= 0.0)
      return false;
  }
  // A sweep along x: only edges whose x ranges overlap are compared, and
  // the comparisons are bounded (past the bound the answer is "not known
  // simple", which leaves the outline to the full cleanup).
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.xmin < r.xmin; });
  std::vector<const Edge*> active;
  std::size_t tests = 0;
  // For 1000 points the limit is 164,000 edge tests, which keeps the time about linear for long
  // outlines.
  const std::size_t maxTests = 64 * n + 100000;
  for (const Edge& e : edges)
  {
    // Closes up the list over the edges that end before this one begins. Edges arrive in order of
    // xmin, so a dropped edge cannot meet any later one either.
    std::size_t kept = 0;
    for (const Edge* o : active)
      if (o->xmax >= e.xmin)
        active[kept++] = o;
    active.resize(kept);
    for (const Edge* o : active)
    {
      if (o->ymax < e.ymin || e.ymax < o->ymin)
        continue;
      // Sorting has changed the order of the edges, so neighbours are recognised by their ring
      // index; a difference of n - 1 is the pair at the closing point. Neighbours were dealt with
      // in the loop above.
      const std::size_t d = o->i > e.i ? o->i - e.i : e.i - o->i;
      if (d == 1 || d == n - 1)
        continue;
      if (++tests > maxTests)
        return false;
      const OdGePoint3d& a = ring[e.i];
      const OdGePoint3d& b = ring[(e.i + 1) % n];
      const OdGePoint3d& c = ring[o->i];
      const OdGePoint3d& q = ring[(o->i + 1) % n];
      const int t1 = turn(a, b, c, tol), t2 = turn(a, b, q, tol);
      const int t3 = turn(c, q, a, tol), t4 = turn(c, q, b, tol);
      // Two edges are clear of each other when both ends of one lie strictly on the same side of
      // the other's line. A turn of 0 proves nothing, so an edge that ends on another one counts
      // as touching.
      const bool apart = (t1 != 0 && t1 == t2) || (t3 != 0 && t3 == t4);
      if (!apart)
        return false;
    }
    // A pointer into `edges`, valid because that vector is neither resized nor sorted again after
    // this point.
    active.push_back(&e);
  }
  return true;
}

bool odDgEvenOddFillShell(const std::vector<OdGePoint3d>& outline, bool threeD, std::vector<OdGePoint3d>& points,
                          std::vector<OdInt32>& faces)
{
  // Both results are emptied first, and the returns of false below come before anything is added
  // to them.
  points.clear();
  faces.clear();
  std::vector<OdGePoint3d> v;
  for (const OdGePoint3d& p : outline)
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !odDgIsDisconnect(p, threeD))
      v.push_back(threeD ? p : OdGePoint3d(p.x, p.y, 0.0));
  if (v.size() < 3)
    return false;
  // An outline that crosses and touches nowhere is its own even-odd region:
  // the cleanup would hand it back as it is, so it is taken as it is
  // (without its repeated points, turned the way the cleanup turns outer
  // loops).
  if (!threeD)
  {
    std::vector<OdGePoint3d> ring;
    ring.reserve(v.size());
    // Only exactly equal neighbours are dropped, since odDgOutlineIsSimple refuses exactly equal
    // ones. The loop after this removes the repeated closing points.
    for (const OdGePoint3d& p : v)
      if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y)
        ring.push_back(p);
    while (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
      ring.pop_back();
    if (odDgOutlineIsSimple(ring))
    {
      // Twice the signed area: negative means clockwise, and the ring is then reversed so that the
      // outer loop runs counterclockwise. Its count goes into `faces` as a positive number,
      // followed by the indices.
      double area = 0.0;
      for (std::size_t i = 0, n = ring.size(); i < n; ++i)
        area += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
      if (area < 0.0)
        std::reverse(ring.begin(), ring.end());
      faces.push_back(static_cast<OdInt32>(ring.size()));
      for (std::size_t i = 0; i < ring.size(); ++i)
      {
        points.push_back(ring[i]);
        faces.push_back(static_cast<OdInt32>(i));
      }
      return true;
    }
  }
  // A 3D outline is laid into its plane, cut there and stood back up.
  OdGeMatrix3d toPlane, fromPlane;
  if (threeD)
  {
    // The plane from the first clear corner: points along one straight
    // stretch lie off their line only by rounding.
    OdGeExtents3d all;
    all.addPoints(v.data(), unsigned(v.size()));
    const double size = all.diagonal().length();
    OdGeVector3d normal;
    // Refuses an outline without extent, without a normal, or with one too short to be a unit
    // vector: none of these has a plane to cut in.
    if (!(size > 0.0) || !std::isfinite(size) || !tryComputePointListNormal(v, true, normal, size * 1e-9, 1e-3) ||
        !(normal.length() > 0.5))
      return false;
    // In a plane parallel to XY both matrices stay as constructed, and the points are used where
    // they are.
    if (!normal.isParallelTo(OdGeVector3d::kZAxis))
    {
      toPlane = OdGeMatrix3d::worldToPlane(normal);
      fromPlane = OdGeMatrix3d::planeToWorld(normal);
      for (OdGePoint3d& p : v)
        p.transformBy(toPlane);
    }
  }
  // The mean height of the points in the turned frame. The clipper works in 2D, so each result
  // point gets this one height, and an outline that is slightly uneven comes back flat.
  double level = 0.0;
  for (const OdGePoint3d& p : v)
    level += p.z / static_cast<double>(v.size());
  OdGeExtents3d box;
  box.addPoints(v.data(), unsigned(v.size()));
  const double span = std::max(box.maxPoint().x - box.minPoint().x, box.maxPoint().y - box.minPoint().y);
  if (!(span > 0.0) || !std::isfinite(span))
    return false;
  // Integer coordinates over the box, with room to spare below the
  // clipper's range.
  const double scale = 1e12 / span;
  // Measured from the corner of the box, the integers run from 0 to 1e12 wherever the drawing
  // lies. A box 500 wide gives a scale of 2e9, a grid step of 5e-10.
  const OdGePoint3d origin = box.minPoint();
  ClipperLib::Path path;
  for (const OdGePoint3d& p : v)
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround((p.x - origin.x) * scale)),
                      static_cast<ClipperLib::cInt>(std::llround((p.y - origin.y) * scale)));
  ClipperLib::Paths regions;
  try
  {
    // Not the clipper's strict mode, which is quadratic in the outline (a
    // 36,000-point border took most of a drawing's time): regions touching
    // themselves are split here.
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(false);
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    ClipperLib::Paths touching;
    // The union of a single path with itself under the even-odd rule: the clipper resolves the
    // crossings and returns the boundaries of the parts enclosed an odd number of times.
    clipper.Execute(ClipperLib::ctUnion, touching, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    for (const ClipperLib::Path& r : touching)
      splitAtTouches(r, regions);
  }
  catch (...)
  {
    // An error in the clipper counts as "no shell", with `points` and `faces` still empty.
    return false;
  }
  for (const ClipperLib::Path& r : regions)
  {
    if (r.size() < 3)
      continue;
    const OdInt32 first = static_cast<OdInt32>(points.size());
    // A positive count starts an outer loop, a negative one a hole, as told by the loop's turning
    // sense. An outer square with a triangular hole gives 4, 0, 1, 2, 3, -3, 4, 5, 6; `first`
    // shifts the indices, since all the loops share one point list.
    faces.push_back(ClipperLib::Orientation(r) ? static_cast<OdInt32>(r.size()) : -static_cast<OdInt32>(r.size()));
    for (std::size_t i = 0; i < r.size(); ++i)
    {
      // Undoes the integer scaling and the shift to the corner, then puts the point at the common
      // height before it is turned back into the outline's plane.
      OdGePoint3d q(r[i].X / scale + origin.x, r[i].Y / scale + origin.y, level);
      q.transformBy(fromPlane);
      points.push_back(q);
      faces.push_back(first + static_cast<OdInt32>(i));
    }
  }
  return !faces.empty();
}

namespace
{
// The area a crossing outline covers, through the clipped-shell collector:
// the outline, without its breaks and its coincident points, is the one
// loop of a complex clip boundary, which keeps what it encloses an odd
// number of times. Drawing gives its deviation (a 3D outline without one
// takes a thousandth of its box); joining a model uses the fixed
// tolerances, a 3D loop there having to be flat within them.
bool shapeShell(const std::vector<OdGePoint3d>& vertices, bool threeD, double deviation, bool joining,
                std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces)
{
  std::vector<OdGePoint3d> loop;
  loop.reserve(vertices.size());
  // Points that are not finite are left out along with the breaks, and 2D points are laid at z =
  // 0.
  for (const OdGePoint3d& p : vertices)
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !odDgIsDisconnect(p, threeD))
      loop.push_back(threeD ? p : OdGePoint3d(p.x, p.y, 0.0));
  points.clear();
  faces.clear();
  if (loop.empty())
    return false;
  // Joining ignores the deviation it is given. In 3D drawing a deviation of zero becomes a
  // thousandth of the box diagonal, so a diagonal of 50 gives 0.05. In 2D a zero stays zero.
  double d = joining ? 1e-6 : deviation;
  if (threeD && !joining && std::fabs(d) <= 1e-10)
  {
    OdGeExtents3d box;
    box.addPoints(loop.data(), unsigned(loop.size()));
    d = box.diagonal().length() / 1000.0;
  }
  // `d` is used twice: here as the distance under which points coincide, and below as the
  // collector's tolerance. Joining in 2D is the exception, with 1e-6 here and 1e-8 there.
  loop = removeCoincidentPoints(loop, d, 1e-5);
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  if (!threeD)
    return odDgDrawWithComplexClipBoundary(collector, {loop}, &OdGeVector3d::kZAxis, true, points, faces,
                                           joining ? 1e-8 : d) &&
           !faces.empty();
  return odDgDrawWithComplexClipBoundary(collector, {loop}, nullptr, !joining, points, faces, d) && !faces.empty();
}

// The shell of a shape's stored outline, kept for the vertex fields it was
// made from: threads drawing one shape make it once, and an edit (which
// replaces the fields) makes the next request make it afresh. A 2D shell
// the collector could not make is tried again on the next request.
template <class Shape>
bool shapeFillContours(const Shape& shape, OdDgShapeFillCache& cache, std::vector<OdGePoint3d>& points,
                       std::vector<OdInt32>& faces, bool threeD, double deviation, bool joining)
{
  // isSelfIntersecting takes the element's lock itself, so it is called before the lock is taken
  // here.
  const std::shared_ptr<const OdDgMultiVertexRecord> held = shape.vertexRecordPtr();
  const bool crossing = shape.isSelfIntersecting();
  OdDgElementPoolLock lock(shape.elementId(), shape.database());
  // The deviation is not part of the key. The first request after an edit decides how fine the
  // shell is, and later ones get the same shell whatever deviation they pass.
  if (cache.madeFor != held)
  {
    cache.points.clear();
    cache.faces.clear();
    // An outline that does not cross itself skips the collector: it has no need of a shell, and
    // callers draw it as one face.
    const bool made = crossing && shapeShell(held->vertices, threeD, deviation, joining, cache.points, cache.faces);
    if (!made)
    {
      cache.points.clear();
      cache.faces.clear();
    }
    // Marking the cache is what stops further attempts. A 3D outline that gave no shell is marked
    // with empty lists, so the collector is not run for it at each drawing.
    if (made || threeD || !crossing)
      cache.madeFor = held;
  }
  if (!crossing)
  {
    points.clear();
    faces.clear();
    return false;
  }
  // Copied out while the lock is held, so the caller can work on its own lists afterwards.
  points = cache.points;
  faces = cache.faces;
  return !faces.empty();
}
} // namespace

namespace
{
// A transform that maps the outline's plane onto a plane maps its
// even-odd regions onto those of the moved outline: the made shell moves
// with it instead of being made again. A flattening transform leaves it
// to be made afresh.
template <class Shape, class Transform>
OdResult transformWithShell(const Shape& shape, OdDgShapeFillCache& cache, const OdGeMatrix3d& xform, bool threeD,
                            Transform transform)
{
  // Copied before the transform runs, because afterwards the element has another vertex record and
  // the cached shell no longer matches it. A shell that is already out of date is not copied. The
  // lock is released before transform() is called.
  OdDgShapeFillCache kept;
  {
    OdDgElementPoolLock lock(shape.elementId(), shape.database());
    if (cache.madeFor && cache.madeFor == shape.vertexRecordPtr())
      kept = cache;
  }
  const OdResult r = transform();
  // In 2D only the XY part counts: scaling by 2 gives 4 there and 8 in 3D. A determinant near 0
  // flattens the outline, and its regions cannot be carried over. A mirror has a negative
  // determinant and is accepted; the face list goes along unchanged.
  const double det = threeD ? xform.det() : xform(0, 0) * xform(1, 1) - xform(0, 1) * xform(1, 0);
  if (r != eOk || !kept.madeFor || !std::isfinite(det) || std::fabs(det) <= 1e-20)
    return r;
  for (OdGePoint3d& p : kept.points)
  {
    p.transformBy(xform);
    if (!threeD)
      p.z = 0.0;
  }
  // Ties the moved shell to the new record. Without this, the next request would take it for a
  // shell of older vertices and make it again.
  kept.madeFor = shape.vertexRecordPtr();
  OdDgElementPoolLock lock(shape.elementId(), shape.database());
  cache = kept;
  return r;
}
} // namespace

OdResult OdDgShape2d::transformRecord(const OdGeMatrix3d& xform)
{
  return transformWithShell(*this, m_fill, xform, false,
                            [&] { return OdDgMultiVertex2d::transformRecord(xform); });
}

OdResult OdDgShape3d::transformRecord(const OdGeMatrix3d& xform)
{
  return transformWithShell(*this, m_fill, xform, true,
                            [&] { return OdDgMultiVertex3d::transformRecord(xform); });
}

OdResult OdDgShape2d::applyModelUnitScale(double factor)
{
  // A factor of 0 would collapse the shape to a point and one that is not finite would spoil its
  // vertices, so both are refused before anything changes.
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  // scaleBy changes the vertices, and the matrix of the same factor moves the shell, so both must
  // use the same number.
  return transformWithShell(*this, m_fill, OdGeMatrix3d::scaling(factor), false, [&] { return scaleBy(factor); });
}

OdResult OdDgShape3d::applyModelUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  return transformWithShell(*this, m_fill, OdGeMatrix3d::scaling(factor), true, [&] { return scaleBy(factor); });
}

bool OdDgShape2d::getFillContours(std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces,
                                  double deviation) const
{
  // The deviation has an effect only when the shell has to be made; the final `false` selects the
  // drawing tolerances.
  return shapeFillContours(*this, m_fill, points, faces, false, deviation, false);
}

bool OdDgShape3d::getFillContours(std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces,
                                  double deviation) const
{
  return shapeFillContours(*this, m_fill, points, faces, true, deviation, false);
}

void OdDgShape2d::makeFillShellOnJoining() const
{
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  // The local lists are thrown away; the call is made for what it leaves in m_fill. With joining
  // set, shapeShell uses its fixed tolerance, so the 0.0 is not used as a deviation.
  shapeFillContours(*this, m_fill, points, faces, false, 0.0, true);
}

void OdDgShape3d::makeFillShellOnJoining() const
{
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  // Joining a 3D outline that cannot give a shell also marks the cache, so later drawing falls
  // back to the single face without trying again.
  shapeFillContours(*this, m_fill, points, faces, true, 0.0, true);
}

namespace
{
OdGePoint3dArray pointArrayOf(const std::vector<OdGePoint3d>& points)
{
  OdGePoint3dArray out;
  out.reserve(static_cast<unsigned>(points.size()));
  for (const OdGePoint3d& p : points)
    out.push_back(p);
  return out;
}
} // namespace

bool OdDgShape2d::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  // The loop is built from the cleaned vertices and not from getClosedVertices, so no closing
  // point is added here.
  return addPlanarFaceLoop(data, pointArrayOf(getCleanVertices()));
}

bool OdDgShape3d::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  return addPlanarFaceLoop(data, pointArrayOf(getCleanVertices()));
}
