// Rule directions, rule rotations and the side surfaces between arcs of
// successive profiles.
#include "solids/DgRuleGeometry.h"

#include <cmath>

#include "OdError.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeLine3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "solids/DgSolidGeometry.h"

namespace
{
// The direction one rule element yields, before it is reversed.
bool ruleDirection(const OdDgGraphicsElement& rule, bool atEnd, double tol, OdGeVector3d& d)
{
  // One tolerance serves for points and vectors. A direction shorter than it counts as none, so
  // normalize is not asked to scale a zero vector.
  const OdGeTol t(tol, tol);
  if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(&rule))
  {
    d = line->getEndPoint() - line->getStartPoint();
    if (d.isZeroLength(t))
      return false;
    d.normalize(t);
    return true;
  }
  if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(&rule))
  {
    // An arc gives its tangent at the end that atEnd selects; for a line atEnd makes no
    // difference.
    double param = 0.0;
    if ((atEnd ? arc->getEndParam(param) : arc->getStartParam(param)) != eOk)
      return false;
    if (arc->getFirstDeriv(param, d) != eOk || d.isZeroLength(t))
      return false;
    d.normalize(t);
    return true;
  }
  return false;
}

// The local z axis of a stored rotation: the third row of its matrix, as
// the arc and ellipse elements take their axes from the rows.
OdGeVector3d localZ(const OdGeQuaternion& q)
{
  const double stored[4] = {q.w, q.x, q.y, q.z};
  OdGeMatrix3d m;
  odDgQuaternionToMatrix(m, stored);
  return OdGeVector3d(m[2][0], m[2][1], m[2][2]);
}
} // namespace

// The first rule element that yields a direction decides, and the result is that direction
// reversed: a line from (0,0,0) to (0,0,5) gives (0,0,-1). Null elements, and kinds other than 3D
// lines and arcs, are passed over. If none serves, the answer is false but direction still holds
// the z axis.
bool odDgGetRuleDirection(const std::vector<OdSmartPtr<OdDgGraphicsElement>>& ruleElements,
                          OdGeVector3d& direction, bool atEnd, double tol)
{
  for (const OdSmartPtr<OdDgGraphicsElement>& rule : ruleElements)
  {
    OdGeVector3d d;
    if (!rule.isNull() && ruleDirection(*rule, atEnd, tol, d))
    {
      direction = -d;
      return true;
    }
  }
  direction = OdGeVector3d::kZAxis;
  return false;
}

// Takes the axis and angle from the first ellipse or arc among the pair's rule elements. An
// ellipse stands for a full turn, an arc for its own sweep. 2D elements turn about z at height 0,
// 3D ones about their local z axis. When none is found, the three outputs are left as the caller
// set them.
bool odDgGetRuleRotation(const OdDgProfileElementPair& pair, OdGePoint3d& axisOrigin, OdGeVector3d& axisDirection,
                         double& angle)
{
  for (const OdSmartPtr<OdDgGraphicsElement>& rule : pair.ruleElements)
  {
    if (rule.isNull())
      continue;
    if (const OdDgEllipse2d* e = dynamic_cast<const OdDgEllipse2d*>(rule.get()))
    {
      const OdGePoint2d c = e->getOrigin();
      axisOrigin.set(c.x, c.y, 0.0);
      axisDirection = OdGeVector3d::kZAxis;
      angle = Od2PI;
      return true;
    }
    if (const OdDgEllipse3d* e = dynamic_cast<const OdDgEllipse3d*>(rule.get()))
    {
      axisOrigin = e->getOrigin();
      axisDirection = localZ(e->getRotation());
      angle = Od2PI;
      return true;
    }
    if (const OdDgArc2d* a = dynamic_cast<const OdDgArc2d*>(rule.get()))
    {
      const OdGePoint2d c = a->getOrigin();
      axisOrigin.set(c.x, c.y, 0.0);
      axisDirection = OdGeVector3d::kZAxis;
      angle = a->getSweepAngle();
      return true;
    }
    if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(rule.get()))
    {
      axisOrigin = a->getOrigin();
      axisDirection = localZ(a->getRotation());
      angle = a->getSweepAngle();
      return true;
    }
  }
  return false;
}

namespace
{
// Samples and tolerance of every "lies on the surface" test here.
constexpr int kOnSurfaceSamples = 30;
constexpr double kOnSurfaceTol = 1.e-6;
// Radii and lengths at most this count as zero.
constexpr double kZero = 1.e-10;

// The candidate surfaces are built from one arc or from the rule lines, so this test decides
// whether the remaining arc really fits. A miss lets the caller fall back to a NURBS surface.
bool liesOn(const OdGeSurface& surface, const OdGeEllipArc3d& arc)
{
  return odDgCurveLiesOnSurface(surface, arc, kOnSurfaceSamples, kOnSurfaceTol);
}

// A cylinder (or elliptical cylinder) with the arc as its section, through
// the arc's centre along the axis; `heights` the range of the other arc's
// side.
std::shared_ptr<OdGeSurface> cylinderOn(const OdGeEllipArc3d& arc, const OdGeVector3d& axis,
                                        const OdGeInterval& heights)
{
  if (arc.isCircular())
  {
    // The circular cylinder is unbounded along its axis, so `heights` matters for the elliptical
    // one alone.
    OdGeInterval unbounded;
    unbounded.set();
    return std::make_shared<OdGeCylinder>(arc.majorRadius(), arc.center(), axis, arc.majorAxis(), unbounded, 0.0,
                                          Od2PI);
  }
  return std::make_shared<OdGeEllipCylinder>(arc.minorRadius(), arc.majorRadius(), arc.center(), axis,
                                             arc.majorAxis(), heights, 0.0, Od2PI);
}

// Radii must agree and the axes must point the same way, for circles too: two equal circles whose
// major axes are a quarter turn apart do not match, and the surface between them then becomes a
// NURBS surface.
bool sameSection(const OdGeEllipArc3d& a, const OdGeEllipArc3d& b)
{
  const OdGeTol axisTol(1.e-6);
  return std::fabs(a.majorRadius() - b.majorRadius()) <= kZero &&
         std::fabs(a.minorRadius() - b.minorRadius()) <= kZero &&
         a.majorAxis().isCodirectionalTo(b.majorAxis(), axisTol) &&
         a.minorAxis().isCodirectionalTo(b.minorAxis(), axisTol);
}

// Expects both rule lines to be parallel to the line of centres. An arc perpendicular to that line
// serves as the section of the cylinder, arc 1 by preference; null means that no cylinder holds
// both arcs.
std::shared_ptr<OdGeSurface> cylindricalCase(const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                             const OdGeLineSeg3d& rule1, const OdGeLine3d& axisLine,
                                             const OdGeVector3d& d, double height)
{
  const bool normal1 = arc1.normal().isParallelTo(d);
  const bool normal2 = arc2.normal().isParallelTo(d);
  if (normal1)
  {
    std::shared_ptr<OdGeSurface> s = cylinderOn(arc1, d, OdGeInterval(0.0, height));
    // With both arcs perpendicular to the axis, comparing their sections is enough; a tilted
    // second arc has to be sampled against the cylinder.
    if (normal2 ? sameSection(arc1, arc2) : liesOn(*s, arc2))
      return s;
    return {};
  }
  if (normal2)
  {
    // The cylinder starts at arc 2's centre and d points away from arc 1, so arc 1 lies at -height
    // and the range runs from there to 0.
    std::shared_ptr<OdGeSurface> s = cylinderOn(arc2, d, OdGeInterval(-height, 0.0));
    return liesOn(*s, arc1) ? s : std::shared_ptr<OdGeSurface>();
  }
  // Neither arc is a perpendicular section, as with a round bar cut obliquely at both ends. The
  // radius is then the distance of a rule line from the axis, and both arcs must pass the surface
  // test.
  const double radius = axisLine.closestPointTo(rule1.startPoint()).distanceTo(rule1.startPoint());
  if (!(radius > kZero))
    return {};
  std::shared_ptr<OdGeSurface> s = std::make_shared<OdGeCylinder>(radius, arc1.center(), d);
  return liesOn(*s, arc2) && liesOn(*s, arc1) ? s : std::shared_ptr<OdGeSurface>();
}

// Builds a circular cone whose apex is the common point of the axis and the two rule lines. At
// least one arc must be a circle perpendicular to the axis; null otherwise, or when the other arc
// is not on the cone.
std::shared_ptr<OdGeSurface> conicalCase(const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                         const OdGeLineSeg3d& rule1, const OdGeLine3d& axisLine,
                                         const OdGeLine3d& r1, const OdGeLine3d& r2, const OdGeVector3d& d)
{
  const bool circular1 = arc1.isCircular(), circular2 = arc2.isCircular();
  if (!circular1 && !circular2)
    return {};
  OdGePoint3d x1, x2;
  if (!axisLine.intersectWith(r1, x1) || !axisLine.intersectWith(r2, x2) || !x1.isEqualTo(x2, OdGeTol(1.e-6)))
    return {};
  const OdGePoint3d& apex = x1;
  // If rule 1 starts at the apex itself there is no slope to measure, so the cone is refused.
  OdGeVector3d toApex = apex - rule1.startPoint();
  if (toApex.isZeroLength())
    return {};
  toApex.normalize();
  double f = d.angleTo(toApex);
  OdGeVector3d axis = -d;
  // The apex beyond arc 2 narrows the cone towards it (axis -D); the apex
  // behind arc 1 widens it, and the cone grows along +D from the apex side.
  if (f > OdPI / 2)
  {
    f = OdPI - f;
    axis = d;
  }
  // For arc 1 with radius 2 at height 0 and arc 2 with radius 1 at height 5, the apex is at height
  // 10, tan(f) is 2 / 10 and the base radius is 0.2 * 10 = 2. It is the cone's radius at arc 1's
  // centre, which also holds when arc 1 is tilted.
  const double baseRadius = std::tan(f) * apex.distanceTo(arc1.center());
  // Half-angles near zero or a right angle would make a cylinder or a flat disc. The comparisons
  // are negated so that a NaN is refused as well.
  if (!(f > kZero) || !(f < OdPI / 2 - kZero) || !std::isfinite(baseRadius))
    return {};
  const bool onArc1 = circular1 && arc1.normal().isParallelTo(d);
  const bool onArc2 = !onArc1 && circular2 && arc2.normal().isParallelTo(d);
  if (!onArc1 && !onArc2)
    return {};
  std::shared_ptr<OdGeSurface> cone =
      std::make_shared<OdGeCone>(std::cos(f), std::sin(f), arc1.center(), baseRadius, axis);
  return liesOn(*cone, onArc1 ? arc2 : arc1) ? cone : std::shared_ptr<OdGeSurface>();
}
} // namespace

// Tries a cylinder or cone first and falls back to a ruled NURBS surface. The result is both
// returned and left in `surface`, which is cleared at the start; it is null when the fallback
// gives none or an OdError is thrown in the attempt.
std::shared_ptr<OdGeSurface> odDgMakeRuledSurfaceBetweenArcs(std::shared_ptr<OdGeSurface>& surface,
                                                              const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                                              const OdGeLineSeg3d& rule1, const OdGeLineSeg3d& rule2,
                                                              bool& direction, bool closed)
{
  surface.reset();
  const OdGeVector3d between = arc2.center() - arc1.center();
  direction = arc1.normal().angleTo(between) < OdPI / 2;
  try
  {
    // Concentric arcs have no line of centres to serve as an axis, so they go straight to the
    // NURBS surface.
    if (!between.isZeroLength())
    {
      const OdGeVector3d d = between.normal();
      const OdGeLine3d axisLine(arc1.center(), d);
      const OdGeLine3d r1(rule1.startPoint(), rule1.endPoint());
      const OdGeLine3d r2(rule2.startPoint(), rule2.endPoint());
      if (axisLine.isParallelTo(r1) && axisLine.isParallelTo(r2))
        surface = cylindricalCase(arc1, arc2, rule1, axisLine, d, between.length());
      else
        surface = conicalCase(arc1, arc2, rule1, axisLine, r1, r2, d);
      if (surface)
        return surface;
    }
    // For the NURBS surface `direction` no longer tells how arc 1's normal lies to the line of
    // centres; it just repeats `closed`.
    direction = closed;
    surface = odDgMakeRuledNurbsBetweenArcs(arc1, arc2, closed);
  }
  catch (const OdError&)
  {
    surface.reset();
  }
  return surface;
}

// Rules straight lines between two curves, either of which may be null and is then replaced by its
// point. Two curves must agree in degree, rationality and the number of control points and knots;
// otherwise the answer is null, as it is when both curves are missing.
std::shared_ptr<OdGeNurbSurface> odDgMakeRuledNurbsSurface(const OdGeNurbCurve3d* a, const OdGePoint3d& aPoint,
                                                           const OdGeNurbCurve3d* b, const OdGePoint3d& bPoint,
                                                           bool closed)
{
  struct Side
  {
    int degree = 0;
    bool rational = false, periodic = false;
    OdGeKnotVector knots{1.e-9};
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
  };
  if (!a && !b)
    return {};
  Side sa, sb;
  if (a)
    a->getDefinitionData(sa.degree, sa.rational, sa.periodic, sa.knots, sa.points, sa.weights);
  if (b)
    b->getDefinitionData(sb.degree, sb.rational, sb.periodic, sb.knots, sb.points, sb.weights);
  // A point takes the layout of the other curve: itself for each control
  // point, the other's weights.
  auto asPoint = [](Side& p, const Side& other, const OdGePoint3d& at) {
    p.degree = other.degree;
    p.rational = other.rational;
    p.knots = other.knots;
    p.points.clear();
    for (std::size_t i = 0; i < other.points.size(); ++i)
      p.points.append(at);
    p.weights = other.rational ? other.weights : OdGeDoubleArray();
  };
  // The point side repeats one point for each control point of the other curve, so that edge of
  // the surface collapses to the point while the grid stays complete.
  if (!a)
    asPoint(sa, sb, aPoint);
  else if (!b)
    asPoint(sb, sa, bPoint);
  else if (sa.degree != sb.degree || sa.rational != sb.rational || sa.points.size() != sb.points.size() ||
           sa.knots.length() != sb.knots.length())
    return {};
  const int n = int(sa.points.size());
  // Weights that do not pair with the control points would give another
  // surface than the curves': refused rather than dropped.
  if (n == 0 || (sa.rational && (int(sa.weights.size()) != n || int(sb.weights.size()) != n)))
    return {};
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  // Control points alternate between the sides, as the index across the rule runs fastest: three
  // per curve give a0, b0, a1, b1, a2, b2. Weights follow the same order, or stay empty for
  // non-rational curves.
  for (int i = 0; i < n; ++i)
  {
    points.append(sa.points[i]);
    points.append(sb.points[i]);
    if (sa.rational)
    {
      weights.append(sa.weights[i]);
      weights.append(sb.weights[i]);
    }
  }
  OdGeKnotVector uKnots = sa.knots;
  // The knots of the first side serve for both and are scaled to 0..1: 0, 0, 0, 2, 2, 2 becomes 0,
  // 0, 0, 1, 1, 1.
  uKnots.setRange(0.0, 1.0);
  // Degree 1 with these knots gives straight rules, with side a at v = 0 and side b at v = 1.
  const double v[] = {0.0, 0.0, 1.0, 1.0};
  OdGeKnotVector vKnots;
  vKnots.set(4, v, 1.e-9);
  // A closed rational surface gets 8 + 2 = 10, an open non-rational one 0.
  const int propsU = (sa.rational ? 8 : 0) + (closed ? 2 : 0);
  try
  {
    return std::make_shared<OdGeNurbSurface>(sa.degree, 1, propsU, 0, n, 2, points, weights, uKnots, vKnots,
                                             OdGeGlobals::tolerance);
  }
  catch (const OdError&)
  {
    return {};
  }
}

// Converts each arc to a NURBS curve and rules between them; an arc shrunk to a point is passed as
// its centre. Two such points leave no curve, and the result is null.
std::shared_ptr<OdGeNurbSurface> odDgMakeRuledNurbsBetweenArcs(const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                                               bool closed)
{
  // An arc of no size is its centre; one of no major radius but a minor
  // one has shrunk to a line, which no ruled face between arcs holds.
  auto point = [](const OdGeEllipArc3d& arc) { return arc.majorRadius() <= kZero; };
  if ((point(arc1) && arc1.minorRadius() > kZero) || (point(arc2) && arc2.minorRadius() > kZero))
    return {};
  try
  {
    // A pointer left null tells odDgMakeRuledNurbsSurface to use the centre. The curves are needed
    // only during that call, so they are released on return.
    std::unique_ptr<OdGeNurbCurve3d> n1, n2;
    if (!point(arc1))
      n1.reset(new OdGeNurbCurve3d(arc1));
    if (!point(arc2))
      n2.reset(new OdGeNurbCurve3d(arc2));
    return odDgMakeRuledNurbsSurface(n1.get(), arc1.center(), n2.get(), arc2.center(), closed);
  }
  catch (const OdError&)
  {
    return {};
  }
}
