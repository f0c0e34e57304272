/*
 * Gathers the outline of a filled element as faces over a shared point list and turns it into a
 * coloured mesh. A dispatcher picks the collecting routine by element class; cells call the
 * dispatcher again for each graphic member and merge the results into one shell. Every routine
 * appends to the same kind of point and face lists and widens one bounding box, which must
 * therefore start inverted. The mesh builder at the end sets up that state, runs the collection
 * and passes the result to the mesher.
 */
#include "geometry/DgGradientBoundary.h"

#include <algorithm>
#include <cmath>

#include "OdRxObjectImpl.h"
#include "OdString.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgClippedShell.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGradientMesh.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineCurveRecord.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
// Cells within cells: deeper nesting than this is passed over.
constexpr int kMaxNesting = 64;

// The outline is followed at the drawing's deviation at a point of it, in
// the element's own units: a scaled nesting scales it too.
double deviationAt(const OdGiCommonDraw* context, const OdGePoint3d& at)
{
  return computeScaledDeviation(context, kOdGiMaxDevForCurve, at);
}

OdGePoint3d asPoint3d(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }

// A curve's first control point, the origin without one.
OdGePoint3d firstControlPoint(const OdDgBSplineCurve2d& c)
{
  // The count is tested before point 0 is asked for, and a read that fails gives the origin as
  // well.
  OdGePoint2d p;
  return c.numControlPoints() > 0 && c.getControlPointAt(0, p) == eOk ? asPoint3d(p) : OdGePoint3d::kOrigin;
}
OdGePoint3d firstControlPoint(const OdDgBSplineCurve3d& c)
{
  OdGePoint3d p;
  return c.numControlPoints() > 0 && c.getControlPointAt(0, p) == eOk ? p : OdGePoint3d::kOrigin;
}

// Works from an inverted box: with lo at 1e20 and hi at -1e20, a first point (3, 4, 0) becomes
// both corners.
void widen(const OdGePoint3d& p, OdGePoint3d& lo, OdGePoint3d& hi)
{
  lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
  hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

// One loop of `loop` points: its count, its indexes and its points, then
// closed when its ends lie apart.
template <class Points>
void appendLoop(const Points& loop, bool flat, std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faceList,
                OdGePoint3d& lo, OdGePoint3d& hi)
{
  if (loop.empty())
    return;
  // Indexes count from the points already present. With 4 points there, an open loop of 3 first
  // gives the face 3, 4, 5, 6; closing it makes that 4, 4, 5, 6, 4.
  const OdInt32 base = static_cast<OdInt32>(points.size());
  // The place of the count is kept as an index, because later push_backs may move the vector's
  // storage and closing the loop still has to raise the count.
  const std::size_t countAt = faceList.size();
  faceList.push_back(static_cast<OdInt32>(loop.size()));
  for (std::size_t i = 0; i < loop.size(); ++i)
  {
    OdGePoint3d p = loop[i];
    if (flat)
      p.z = 0.0;
    faceList.push_back(base + static_cast<OdInt32>(i));
    points.push_back(p);
    widen(p, lo, hi);
  }
  // Measured on the stored points, after z is dropped, so a flat loop whose ends differ only in z
  // already counts as closed.
  if (points[static_cast<std::size_t>(base)].distanceTo(points.back()) > 1e-10)
  {
    points.push_back(points[static_cast<std::size_t>(base)]);
    faceList.push_back(base);
    faceList[countAt] += 1;
  }
}

// A shell of its own appended: its indexes raised past the points there.
template <class Points>
void appendShell(const Points& shellPoints, const std::vector<OdInt32>& shellFaces, std::vector<OdGePoint3d>& points,
                 std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi)
{
  // With 4 points already there, the faces 3, 0, 1, 2 are appended as 3, 4, 5, 6. Counts are
  // copied unchanged, and only indexes are raised.
  const OdInt32 base = static_cast<OdInt32>(points.size());
  for (const OdGePoint3d& p : shellPoints)
  {
    points.push_back(p);
    widen(p, lo, hi);
  }
  for (std::size_t i = 0; i < shellFaces.size();)
  {
    const OdInt32 count = shellFaces[i];
    faceList.push_back(count);
    // A negative count marks a hole; its sign is kept in the output and dropped only to know how
    // many indexes follow. For -3 the loop copies three indexes and then steps on by four.
    const std::size_t size = static_cast<std::size_t>(count < 0 ? -count : count);
    for (std::size_t k = 1; k <= size && i + k < shellFaces.size(); ++k)
      faceList.push_back(shellFaces[i + k] + base);
    i += size + 1;
  }
}

// Answers true on every path, even when nothing was appended, so callers have to look at the
// points to learn whether the shape bounds an area.
template <class Shape>
bool collectShape(const Shape& shape, const OdGiCommonDraw* context, bool flat, std::vector<OdGePoint3d>& points,
                  std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi)
{
  if (shape.isSelfIntersecting())
  {
    // A 2D shape's regions are cut exactly; a 3D one's at the deviation at
    // its first vertex.
    double deviation = 0.0;
    if (!flat)
    {
      // Without vertices there is no place to ask the deviation at, so a fixed 1e-6 stands in.
      const std::vector<OdGePoint3d> vertices = shape.getVertices3d();
      deviation = vertices.empty() ? 1e-6 : deviationAt(context, vertices.front());
    }
    std::vector<OdGePoint3d> shellPoints;
    std::vector<OdInt32> shellFaces;
    if (shape.getFillContours(shellPoints, shellFaces, deviation) && !shellFaces.empty() &&
        !shellPoints.empty())
    {
      if (flat)
        for (OdGePoint3d& p : shellPoints)
          p.z = 0.0;
      appendShell(shellPoints, shellFaces, points, faceList, lo, hi);
      return true;
    }
    // A 2D crossing outline bounds only its regions: cut in vertex order it
    // would give overlapping triangles, so without regions it bounds
    // nothing. A 3D one whose regions cannot be cut in its plane is still
    // filled as its polygon.
    if (flat)
      return true;
  }
  appendLoop(shape.getVertices3d(), flat, points, faceList, lo, hi);
  return true;
}

// Regions are sought only for a closed curve that crosses itself. Should they not come, the curve
// is stroked as one loop, in 2D as well, unlike a crossing 2D shape. False means that the stroke
// failed.
template <class Curve>
bool collectCurve(const Curve& curve, const OdDgElement& element, const OdGiCommonDraw* context, bool flat,
                  std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi)
{
  // The deviation is asked at the first control point, the origin without
  // one.
  const OdGePoint3d first = firstControlPoint(curve);
  const OdDgBSplineCurveImpl& impl = curve.impl();
  if (curve.getClosedFlag() && impl.isSelfIntersecting())
  {
    OdGePoint3dArray shellPoints;
    std::vector<OdInt32> shellFaces;
    if (impl.getFillShell(shellPoints, shellFaces, deviationAt(context, first)) && !shellFaces.empty() &&
        !shellPoints.isEmpty())
    {
      std::vector<OdGePoint3d> flatPoints(shellPoints.begin(), shellPoints.end());
      if (flat)
        for (OdGePoint3d& p : flatPoints)
          p.z = 0.0;
      appendShell(flatPoints, shellFaces, points, faceList, lo, hi);
      return true;
    }
  }
  // The curve itself is followed at the deviation at its start.
  OdGePoint3d start = first;
  // The answer is not tested; `start` was preset to the first control point for the case that no
  // start point is written.
  odDgGetElementStartPoint(&element, start);
  std::vector<OdGePoint3d> stroke;
  if (!odDgStrokeCurveElement(&element, deviationAt(context, start), stroke))
    return false;
  appendLoop(stroke, flat, points, faceList, lo, hi);
  return true;
}

// Declared ahead because cells and the dispatcher call each other.
bool collect(const OdDgGradientFill& gradient, const OdDgElement& element, const OdGiCommonDraw* context,
             std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi,
             bool& threeD, int depth);

bool collectCell(const OdDgGradientFill& gradient, const OdDgCellHeaderElement& cell, const OdGiCommonDraw* context,
                 std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi,
                 bool& threeD, int depth)
{
  // The outermost element has depth 0, so cells at depths 0 to 63 are opened. One at 64 answers
  // false, and its parent skips it and goes on with its other members.
  if (depth >= kMaxNesting)
    return false;
  // Each member's faces are loops of the one area.
  std::vector<std::vector<OdGePoint3d>> loops;
  for (const OdDgElementPtr& member : cell.members(true))
  {
    if (member.isNull() || !member->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    // Each member gets lists of its own, so its indexes start at 0 and can be looked up directly
    // below. The box and `threeD` are shared by all members: a value one member gives `threeD`
    // holds until a later one sets it again.
    std::vector<OdGePoint3d> memberPoints;
    std::vector<OdInt32> memberFaces;
    // A member that bounds nothing is passed over and does not fail the cell.
    if (!collect(gradient, *member, context, memberPoints, memberFaces, lo, hi, threeD, depth + 1) ||
        memberPoints.size() <= 2)
      continue;
    for (std::size_t i = 0; i < memberFaces.size();)
    {
      const OdInt32 count = memberFaces[i];
      // The hole sign is dropped here: every face becomes a plain loop, and the even-odd rule
      // applied to all loops together decides again what is a hole.
      const std::size_t size = static_cast<std::size_t>(count < 0 ? -count : count);
      std::vector<OdGePoint3d> loop;
      for (std::size_t k = 1; k <= size && i + k < memberFaces.size(); ++k)
        loop.push_back(memberPoints[static_cast<std::size_t>(memberFaces[i + k])]);
      // Fewer than three points enclose no area.
      if (loop.size() > 2)
        loops.push_back(std::move(loop));
      i += size + 1;
    }
  }
  // Must come before the deviation is asked below, which reads the first point of the first loop;
  // each loop kept has at least three.
  if (loops.empty())
    return false;
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  std::vector<OdGePoint3d> shellPoints;
  std::vector<OdInt32> shellFaces;
  if (!odDgDrawWithComplexClipBoundary(collector, loops, nullptr, true, shellPoints, shellFaces,
                                       deviationAt(context, loops.front().front())) ||
      shellPoints.empty() || shellFaces.empty())
    return false;
  appendShell(shellPoints, shellFaces, points, faceList, lo, hi);
  return true;
}

bool collect(const OdDgGradientFill& gradient, const OdDgElement& element, const OdGiCommonDraw* context,
             std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi,
             bool& threeD, int depth)
{
  // The cell comes first as it is the only kind that recurses. The 2D kinds clear `threeD`, the
  // complex shape copies its own flag, and the 3D shape, ellipse and curve leave it alone, so it
  // has to be true on entry for them.
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element))
    return collectCell(gradient, *cell, context, points, faceList, lo, hi, threeD, depth);
  if (const OdDgShape2d* s2 = dynamic_cast<const OdDgShape2d*>(&element))
  {
    threeD = false;
    return collectShape(*s2, context, true, points, faceList, lo, hi);
  }
  if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(&element))
    return collectShape(*s3, context, false, points, faceList, lo, hi);
  if (const OdDgComplexShape* chain = dynamic_cast<const OdDgComplexShape*>(&element))
  {
    threeD = chain->get3dFlag();
    OdGePoint3d start;
    // The stroke's deviation is asked at this point, so a chain without a start cannot be
    // followed.
    if (!odDgGetElementStartPoint(&element, start))
      return false;
    std::vector<OdGePoint3d> stroke;
    if (!chain->getStrokePoints(stroke, deviationAt(context, start)))
      return false;
    appendLoop(stroke, !threeD, points, faceList, lo, hi);
    return true;
  }
  // At most one of the two is expected to be set; a non-null `e2` selects the 2D calls and also
  // makes the loop flat.
  const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(&element);
  const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(&element);
  if (e2 || e3)
  {
    if (e2)
      threeD = false;
    const double deviation = deviationAt(context, e2 ? asPoint3d(e2->getOrigin()) : e3->getOrigin());
    OdGePoint3dArray stroke;
    if (!(e2 ? e2->getStrokePoints(stroke, deviation) : e3->getStrokePoints(stroke, deviation)))
      return false;
    appendLoop(stroke, e2 != nullptr, points, faceList, lo, hi);
    return true;
  }
  if (const OdDgBSplineCurve2d* c2 = dynamic_cast<const OdDgBSplineCurve2d*>(&element))
  {
    threeD = false;
    return collectCurve(*c2, element, context, true, points, faceList, lo, hi);
  }
  if (const OdDgBSplineCurve3d* c3 = dynamic_cast<const OdDgBSplineCurve3d*>(&element))
    return collectCurve(*c3, element, context, false, points, faceList, lo, hi);
  return false;
}

} // namespace

bool odDgCollectGradientBoundary(const OdDgGradientFill& gradient, const OdDgElement& element,
                                 const OdGiCommonDraw* context, std::vector<OdGePoint3d>& points,
                                 std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi, bool& threeD)
{
  return collect(gradient, element, context, points, faceList, lo, hi, threeD, 0);
}

bool odDgBuildGradientMesh(const OdDgGradientFill& gradient, const OdDgElement& element,
                           const OdGiCommonDraw* context, double maxEdgeLength, OdDgGradientMeshCache& mesh)
{
  mesh.limited = false;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faceList;
  // Starts inverted, so that the first point collected sets both corners.
  OdGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
  // True unless a 2D kind or a flat complex shape says otherwise, since the other 3D kinds never
  // set it.
  bool threeD = true;
  // The mesh's edges may be several drawing deviations long; the outline
  // itself is followed at the deviation, as the element is drawn beside it.
  if (!odDgCollectGradientBoundary(gradient, element, context, points, faceList, lo, hi, threeD) ||
      points.empty())
    return false;
  // Tells an outline that exhausted the mesher's bounded work from one that simply gives no mesh;
  // only the former is reported to the user.
  bool spent = false;
  if (odDgMeshGradientBoundary(points, faceList, lo, hi, threeD, gradient, mesh, maxEdgeLength, &spent))
    return true;
  if (spent)
  {
    // An element outside a database has nowhere to send the warning, so it fails silently.
    if (const OdDgDatabase* database = element.database())
      database->warnOnce(OdDgDatabase::kGradientTooLargeWarning,
                         OdString(L"A gradient fill's outline is too large to be filled; the gradient is not drawn"));
  }
  return false;
}
