// The side faces of a projection body: between two successive profiles,
// the rule edges that join corresponding curve ends and one face per curve
// pair, planar or bilinear between lines, ruled between arcs and between
// NURBS curves. NURBS faces take their surface's own boundary curves as
// edge curves, so edges and surface agree exactly.
#include "solids/DgSolidBrepSides.h"

#include <cmath>

#include "linkages/DgGeometryUtils.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"
#include "OdGePlane.h"
#include "solids/DgRuleGeometry.h"
#include "solids/DgSolidGeometry.h"

namespace
{
// Length at or below which a curve counts as collapsed to a point, both when a coedge is left out
// of a loop and when a point stands in for a curve.
constexpr double kZero = 1e-10;
// Serves two tests: whether a profile loop closes, and how far the fourth corner of a line face
// may lie off the plane of the other three.
constexpr double kLoopTol = 1e-6;

// Throws eInvalidIndex for an index past the end or an edge without a curve. The reference belongs
// to the edge: once the edge's curve is replaced it may dangle, so don't hold it across
// addNurbsFace or edgeToNurbs.
const OdGeCurve3d& edgeCurve(const OdDgBrepBuilderInitialData& data, OdUInt32 edge)
{
  if (edge >= data.edges.size() || !data.edges[edge].curve)
    throw OdError(eInvalidIndex);
  return *data.edges[edge].curve;
}

// The four corners of a side face: the A edge's ends and the B edge's
// points that correspond to them (the B edge runs backwards in the last
// pair).
struct Corners
{
  OdGePoint3d a0, a1, b0, b1;
};

// Corners are matched by position, not by edge direction: a0 faces b0 and a1 faces b1. In the last
// pair the B edge runs from b1 to b0, so its end point is read as b0.
Corners cornersOf(const OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, bool lastPair)
{
  const OdGeCurve3d& a = edgeCurve(data, aEdge);
  const OdGeCurve3d& b = edgeCurve(data, bEdge);
  Corners c;
  c.a0 = odDgCurveStartPoint(a);
  c.a1 = odDgCurveEndPoint(a);
  c.b0 = lastPair ? odDgCurveEndPoint(b) : odDgCurveStartPoint(b);
  c.b1 = lastPair ? odDgCurveStartPoint(b) : odDgCurveEndPoint(b);
  return c;
}

// Returns the new edge's index. Coedges refer to edges by such indices, so an edge may be removed
// later only from the end of the list.
OdUInt32 addEdge(OdDgBrepBuilderInitialData& data, std::shared_ptr<OdGeCurve3d> curve)
{
  data.edges.push_back(std::move(curve));
  return static_cast<OdUInt32>(data.edges.size() - 1);
}

// Analytic faces leave the parameter curve null; NURBS faces give one for each coedge.
OdDgBrepCoedge coedge(OdUInt32 edge, bool reversed, std::shared_ptr<OdGeNurbCurve2d> param = nullptr)
{
  OdDgBrepCoedge c;
  c.edge = edge;
  c.reversed = reversed;
  c.paramCurve = std::move(param);
  return c;
}

// A straight parameter curve from (u0, v0) to (u1, v1). Callers give it in the edge's own
// direction, not the coedge's, so a reversed coedge still takes the side as its edge runs.
std::shared_ptr<OdGeNurbCurve2d> side(double u0, double v0, double u1, double v1)
{
  auto c = std::make_shared<OdGeNurbCurve2d>();
  makeLinearNurbCurve(*c, OdGeLineSeg2d(OdGePoint2d(u0, v0), OdGePoint2d(u1, v1)), OdGeInterval());
  return c;
}

// Backwards along A, up the start rule, along B, down the end rule.
OdDgBrepLoop analyticLoop(OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule, OdUInt32 endRule, bool lastPair)
{
  // With the flags applied the corners follow a1, a0, b0, b1 and back to a1. In the last pair the
  // B edge itself runs from b1 to b0, so it must be reversed to lead from b0 to b1.
  OdDgBrepLoop l;
  l.coedges = {coedge(aEdge, true), coedge(startRule, false), coedge(bEdge, lastPair), coedge(endRule, true)};
  return l;
}

// The same with the sides of the unit parameter square. A's coedge is
// left out where A has collapsed to a point; a closed single curve closes
// on its start rule, whose duplicate end rule goes.
OdDgBrepLoop nurbsLoop(OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule,
                       OdUInt32 endRule, bool lastPair, bool closedSingle)
{
  OdDgBrepLoop l;
  // Here v = 0 is A, v = 1 is B, u = 0 the start rule and u = 1 the end rule. The length is taken
  // from the edge's present curve, which addNurbsFace has already replaced.
  if (edgeCurve(data, aEdge).length() > kZero)
    l.coedges.push_back(coedge(aEdge, true, side(0, 0, 1, 0)));
  l.coedges.push_back(coedge(startRule, false, side(0, 0, 0, 1)));
  // The last pair's B edge runs against u, so its side goes from (1, 1) to (0, 1) to keep step
  // with the edge.
  l.coedges.push_back(coedge(bEdge, lastPair, lastPair ? side(1, 1, 0, 1) : side(0, 1, 1, 1)));
  if (closedSingle)
  {
    // The start rule is the seam: one edge used twice, forwards at u = 0 and reversed at u = 1,
    // told apart by their parameter curves alone.
    l.coedges.push_back(coedge(startRule, true, side(1, 0, 1, 1)));
    // The duplicate is dropped only when it is the last edge; removing one further in would shift
    // the indices that existing coedges hold.
    if (endRule + 1 == data.edges.size())
      data.edges.pop_back();
  }
  else
    l.coedges.push_back(coedge(endRule, true, side(1, 0, 1, 1)));
  return l;
}

// Takes `reversed` but stores its opposite: true gives a face that runs against its surface's
// normal.
OdDgBrepFace faceOf(const OdDgBrepSurface& surface, bool reversed, std::vector<OdDgBrepLoop> loops)
{
  OdDgBrepFace f;
  f.surface = surface;
  f.forward = !reversed;
  f.loops = std::move(loops);
  return f;
}

// The normal is taken by value because normalize() changes it in place. It must not be zero;
// odDgAddRuledLineFace rejects parallel and zero vectors before it gets here.
OdDgBrepSurface planeSurface(const OdGePoint3d& origin, OdGeVector3d normal)
{
  OdDgBrepSurface s;
  s.kind = OdDgBrepSurface::kPlane;
  s.origin = origin;
  s.axis = normal.normalize();
  return s;
}

OdDgBrepSurface nurbsSurface(const OdGeNurbSurface& surface)
{
  OdDgBrepSurface s;
  s.kind = OdDgBrepSurface::kNurbs;
  // The face gets its own copy, so the caller's surface may be a local.
  s.nurbs = std::make_shared<OdGeNurbSurface>(surface);
  return s;
}

// Lines and arcs of an edge become NURBS curves over 0 to 1.
void edgeToNurbs(OdDgBrepBuilderInitialData& data, OdUInt32 edge)
{
  // Called only for its check: it throws before the unchecked indexing below.
  edgeCurve(data, edge);
  odDgEdgeCurveToNurbs(data.edges[edge]);
}

// An arc as an elliptical arc whose major radius is the larger; the points
// stay at their parameters.
OdGeEllipArc3d asEllipse(const OdGeCurve3d& curve)
{
  OdGeEllipArc3d e = curve.type() == OdGe::kCircArc3d
                       ? OdGeEllipArc3d(static_cast<const OdGeCircArc3d&>(curve))
                       : static_cast<const OdGeEllipArc3d&>(curve);
  // The axes turn by a quarter: the old minor axis becomes the major one, the negated major axis
  // the minor one, and the angles drop by 90 degrees. With radii 1 and 2, the point at 90 degrees
  // was 2 along the minor axis; now it is at 0 degrees, 2 along the new major axis. The plane
  // normal stays the same.
  if (e.minorRadius() > e.majorRadius())
    e = OdGeEllipArc3d(e.center(), e.minorAxis(), -e.majorAxis(), e.minorRadius(), e.majorRadius(),
                       e.startAng() - OdHalfPI, e.endAng() - OdHalfPI);
  return e;
}

// The builder input's form of an analytic surface.
OdDgBrepSurface analyticSurface(const OdGeEntity3d& surface)
{
  OdDgBrepSurface s;
  if (surface.type() == OdGe::kCylinder)
  {
    const OdGeCylinder& c = static_cast<const OdGeCylinder&>(surface);
    s.kind = OdDgBrepSurface::kCylinder;
    s.origin = c.origin();
    s.axis = c.axisOfSymmetry();
    s.refAxis = c.refAxis();
    s.radius = c.radius();
    return s;
  }
  if (surface.type() == OdGe::kEllipCylinder)
  {
    const OdGeEllipCylinder& c = static_cast<const OdGeEllipCylinder&>(surface);
    s.kind = OdDgBrepSurface::kEllipCylinder;
    s.origin = c.origin();
    s.axis = c.axisOfSymmetry();
    s.refAxis = c.majorAxis();
    // For this kind radius holds the major radius and refAxis the major axis; minorRadius is set
    // for no other kind.
    s.radius = c.majorRadius();
    s.minorRadius = c.minorRadius();
    return s;
  }
  const OdGeCone& c = static_cast<const OdGeCone&>(surface);
  s.kind = OdDgBrepSurface::kCone;
  s.origin = c.baseCenter();
  s.axis = c.axisOfSymmetry();
  s.refAxis = c.refAxis();
  s.radius = c.baseRadius();
  c.getHalfAngle(s.cosHalfAngle, s.sinHalfAngle);
  return s;
}

// A NURBS side face: the surface's four boundary curves replace the curves
// of the A edge, the B edge and the two rules.
void addNurbsFace(OdDgBrepBuilderInitialData& data, const OdGeNurbSurface& surface, OdUInt32 aEdge, OdUInt32 bEdge,
                  OdUInt32 startRule, OdUInt32 endRule, bool lastPair, bool closedSingle)
{
  OdGeNurbCurve3d alongA, alongB, start, end;
  surface.computeVIsoLine(0.0, alongA);
  surface.computeVIsoLine(1.0, alongB);
  surface.computeUIsoLine(0.0, start);
  surface.computeUIsoLine(1.0, end);
  // The line at v = 1 runs from b0 to b1, but the last pair's B edge runs from b1 to b0; turning
  // it keeps the edge's direction, on which the coedge flag relies.
  if (lastPair)
    alongB.reverseParam();
  data.edges[aEdge].curve = std::make_shared<OdGeNurbCurve3d>(alongA);
  data.edges[bEdge].curve = std::make_shared<OdGeNurbCurve3d>(alongB);
  data.edges[startRule].curve = std::make_shared<OdGeNurbCurve3d>(start);
  data.edges[endRule].curve = std::make_shared<OdGeNurbCurve3d>(end);
  // Must follow the replacement of the curves: nurbsLoop measures A's new curve and may remove the
  // end rule's edge.
  OdDgBrepLoop loop = nurbsLoop(data, aEdge, bEdge, startRule, endRule, lastPair, closedSingle);
  // The loop visits (1, 0), (0, 0), (0, 1), (1, 1), which is clockwise in the parameter square, so
  // the face is marked as reversed against the surface.
  odDgAppendBrepFace(data, faceOf(nurbsSurface(surface), true, {std::move(loop)}));
}
} // namespace

void odDgAppendBrepFace(OdDgBrepBuilderInitialData& data, OdDgBrepFace face)
{
  if (data.complexes.empty())
    data.complexes.emplace_back();
  if (data.complexes.back().empty())
    data.complexes.back().emplace_back();
  data.complexes.back().back().faces.push_back(std::move(face));
}

// Walks A's loops and gives each curve its B partner, two rules and a face by curve kind. The
// edges of both profiles must already be in data, loop after loop: A's from firstEdge, B's
// edgeCount further on. Rules are appended behind them, so dropping trailing rules leaves the
// profile indices valid.
bool odDgAddProjectionSideFaces(const OdDgProfile& a, const OdDgProfile& b, OdUInt32 firstEdge, OdUInt32 edgeCount,
                                bool lastPair, OdDgBrepBuilderInitialData& data)
{
  (void)b; // its curves are the edges E on from A's, in the same layout
  OdUInt32 s = firstEdge;
  for (const OdDgProfileLoop& loop : a)
  {
    const OdUInt32 count = static_cast<OdUInt32>(loop.curves.size());
    if (count == 0)
      continue;
    const bool closed = loop.isClosed(kLoopTol);
    OdUInt32 firstRule = 0, startRule = 0, endRule = 0;
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdUInt32 aEdge = s + i;
      // In the last pair the order turns round within each loop, not over the whole profile. With
      // loops of 4 and 3 curves, firstEdge 0 and edgeCount 7, the second loop has s = 4: its first
      // curve pairs with edge 4 + 7 + 2 = 13, otherwise with 11.
      const OdUInt32 bEdge = lastPair ? s + edgeCount + (count - 1 - i) : s + i + edgeCount;
      const Corners c = cornersOf(data, aEdge, bEdge, lastPair);
      if (i == 0)
      {
        // The first curve makes both its rules, and firstRule is kept so that a closed loop can
        // return to it. A closed single curve also gets two, coincident ones; its face code drops
        // what it doesn't need.
        firstRule = startRule = addEdge(data, std::make_shared<OdGeLineSeg3d>(c.a0, c.b0));
        endRule = addEdge(data, std::make_shared<OdGeLineSeg3d>(c.a1, c.b1));
      }
      else if (i + 1 < count || !closed)
      {
        // Neighbouring faces share the rule between them, so each further curve adds one edge.
        // Four curves make five rules in an open loop and four in a closed one.
        startRule = endRule;
        endRule = addEdge(data, std::make_shared<OdGeLineSeg3d>(c.a1, c.b1));
      }
      else
      {
        startRule = endRule;
        endRule = firstRule;
      }
      // The kind comes from the profile, not from the edge, whose curve may already have become
      // NURBS through a face of the preceding pair.
      const OdGeCurve3d& curve = *loop.curves[i];
      const bool closedSingle = closed && count == 1;
      bool made = true;
      switch (curve.type())
      {
      case OdGe::kLineSeg3d:
        made = odDgAddRuledLineFace(data, aEdge, bEdge, startRule, endRule, lastPair);
        break;
      case OdGe::kCircArc3d:
      case OdGe::kEllipArc3d:
        made = odDgAddRuledArcFace(curve, data, aEdge, bEdge, startRule, endRule, lastPair, closedSingle);
        break;
      case OdGe::kNurbCurve3d:
        made = odDgAddRuledNurbsFace(data, aEdge, bEdge, startRule, endRule, lastPair, closedSingle);
        break;
      default:
        break;
      }
      // One failed face ends the call; edges and faces added before it stay in data.
      if (!made)
        return false;
    }
    // Steps to the next loop's edges; bEdge follows, being computed from s.
    s += count;
  }
  return true;
}

bool odDgAddRuledLineFace(OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule,
                          OdUInt32 endRule, bool lastPair)
{
  const Corners c = cornersOf(data, aEdge, bEdge, lastPair);
  OdGeVector3d normal;
  bool planar = true;
  // A has collapsed to a point, so the face is a triangle and its normal comes from the start rule
  // and B.
  if (c.a0.isEqualTo(c.a1))
  {
    const OdGeVector3d d = c.b0 - c.a1, e = c.b1 - c.b0;
    if (d.isZeroLength() || e.isZeroLength() || e.isParallelTo(d))
      return false;
    normal = d.crossProduct(e);
  }
  else
  {
    const OdGeVector3d d = c.a0 - c.a1, r = c.b0 - c.a0;
    if (r.isZeroLength() || r.isParallelTo(d))
    {
      const OdGeVector3d e = c.b0 - c.b1;
      if (e.isZeroLength() || e.isParallelTo(d))
        return false;
      normal = d.crossProduct(e);
    }
    else
    {
      // The normal follows the loop's turn. For a0 (0,0,0), a1 (1,0,0) and b0 (0,0,1), d is
      // (-1,0,0), r is (0,0,1) and the normal (0,1,0), so the plane face is not reversed.
      normal = d.crossProduct(r);
      const OdGePlane plane(c.a1, normal.normal());
      // Only here can the corners miss a common plane; in the other branches three of them lie on
      // one line or two coincide. With the corners above, b1 at (1,0.01,1) is 0.01 off and gives a
      // bilinear face.
      planar = std::fabs(plane.signedDistanceTo(c.b1)) <= kLoopTol;
    }
  }
  if (planar)
  {
    odDgAppendBrepFace(data, faceOf(planeSurface(c.a1, normal), false,
                                    {analyticLoop(aEdge, bEdge, startRule, endRule, lastPair)}));
    return true;
  }
  // The poles run through v first, then u: a0 and b0 at u = 0, a1 and b1 at u = 1. This order must
  // match the sides given to the coedges below.
  OdGePoint3dArray poles;
  poles.push_back(c.a0);
  poles.push_back(c.b0);
  poles.push_back(c.a1);
  poles.push_back(c.b1);
  const double k[4] = {0.0, 0.0, 1.0, 1.0};
  const OdGeKnotVector knots(4, k, 1e-9);
  const OdGeNurbSurface surface(1, 1, 0, 0, 2, 2, poles, OdGeDoubleArray(), knots, knots);
  // The edges take the range 0 to 1, the same as the surface's sides. Edges that are already NURBS
  // stay as they are.
  for (OdUInt32 edge : {aEdge, bEdge, startRule, endRule})
    edgeToNurbs(data, edge);
  OdDgBrepLoop loop;
  loop.coedges = {coedge(aEdge, true, side(0, 0, 1, 0)), coedge(startRule, false, side(0, 0, 0, 1)),
                  coedge(bEdge, lastPair, lastPair ? side(1, 1, 0, 1) : side(0, 1, 1, 1)),
                  coedge(endRule, true, side(1, 0, 1, 1))};
  odDgAppendBrepFace(data, faceOf(nurbsSurface(surface), true, {std::move(loop)}));
  return true;
}

bool odDgAddRuledArcFace(const OdGeCurve3d& aCurve, OdDgBrepBuilderInitialData& data, OdUInt32 aEdge,
                         OdUInt32 bEdge, OdUInt32 startRule, OdUInt32 endRule, bool lastPair, bool closedSingle)
{
  const OdGeCurve3d& bCurve = edgeCurve(data, bEdge);
  if ((aCurve.type() != OdGe::kCircArc3d && aCurve.type() != OdGe::kEllipArc3d) ||
      (bCurve.type() != OdGe::kCircArc3d && bCurve.type() != OdGe::kEllipArc3d))
    return false;
  const OdGeEllipArc3d arc1 = asEllipse(aCurve);
  OdGeEllipArc3d arc2 = asEllipse(bCurve);
  // arc2 is a copy, so the edge keeps its direction; only the surface is built with both arcs
  // running the same way.
  if (lastPair)
    arc2.reverseParam();
  const OdGeLineSeg3d rule1(odDgCurveStartPoint(edgeCurve(data, startRule)), odDgCurveEndPoint(edgeCurve(data, startRule)));
  const OdGeLineSeg3d rule2(odDgCurveStartPoint(edgeCurve(data, endRule)), odDgCurveEndPoint(edgeCurve(data, endRule)));
  bool direction = false;
  std::shared_ptr<OdGeSurface> surface;
  odDgMakeRuledSurfaceBetweenArcs(surface, arc1, arc2, rule1, rule2, direction, closedSingle);
  if (!surface)
    return false;
  if (surface->type() == OdGe::kCylinder || surface->type() == OdGe::kCone ||
      surface->type() == OdGe::kEllipCylinder)
  {
    std::vector<OdDgBrepLoop> loops;
    if (closedSingle)
    {
      // The two circles bound the face alone; the loop's rules go again.
      OdDgBrepLoop a, b;
      // Each circle is a loop of its own, so no seam edge is needed on the closed surface.
      a.coedges = {coedge(aEdge, true)};
      b.coedges = {coedge(bEdge, lastPair)};
      loops = {a, b};
      // Both rules go only if they are the last two edges, such as 8 and 9 of 10, so no other
      // index moves.
      if (endRule + 1 == data.edges.size() && startRule + 2 == data.edges.size())
        data.edges.resize(data.edges.size() - 2);
    }
    else
      loops = {analyticLoop(aEdge, bEdge, startRule, endRule, lastPair)};
    // Here `direction` decides whether the face is reversed; the NURBS branch ignores it, since
    // addNurbsFace fixes the sense by its parameter layout.
    odDgAppendBrepFace(data, faceOf(analyticSurface(*surface), direction, std::move(loops)));
    return true;
  }
  if (surface->type() != OdGe::kNurbSurface)
    return false;
  addNurbsFace(data, static_cast<const OdGeNurbSurface&>(*surface), aEdge, bEdge, startRule, endRule, lastPair,
               closedSingle);
  return true;
}

bool odDgAddRuledNurbsFace(OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule,
                           OdUInt32 endRule, bool lastPair, bool closedSingle)
{
  // These calls only check that all four edges exist and have curves, so that a bad index throws
  // before anything is changed.
  edgeCurve(data, startRule);
  edgeCurve(data, endRule);
  edgeCurve(data, aEdge);
  edgeCurve(data, bEdge);
  OdGeNurbCurve3d a = odDgCurveToNurbs(data.edges[aEdge].curve), b = odDgCurveToNurbs(data.edges[bEdge].curve);
  // No control points means that the curve has no NURBS form, such as an arc without sweep.
  if (a.numControlPoints() == 0 || b.numControlPoints() == 0)
    return false;
  // Turns the local copy so that equal parameters on A and B correspond; addNurbsFace turns the
  // boundary back for the edge.
  if (lastPair)
    b.reverseParam();
  // A curve of no length stands in as the point where it starts.
  const bool aPoint = a.length() <= kZero, bPoint = b.length() <= kZero;
  // A null curve tells the call to use the point beside it, as at the apex of a body that tapers
  // to a point.
  const std::shared_ptr<OdGeNurbSurface> surface =
      odDgMakeRuledNurbsSurface(aPoint ? nullptr : &a, a.evalPoint(a.knots().startParam()), bPoint ? nullptr : &b,
                                b.evalPoint(b.knots().startParam()), closedSingle);
  if (!surface)
    return false;
  addNurbsFace(data, *surface, aEdge, bEdge, startRule, endRule, lastPair, closedSingle);
  return true;
}
