// Point references that need the curve rather than a vertex: points of
// DGN arcs and ellipses (centre, start, end, an angle), dimension points
// lying on such a curve, and intersections of two elements.
#include "dimensions/DgnDimAssociations.h"

#include <cmath>
#include <type_traits>

#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "solids/DgSolidGeometry.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kTwoPi = 6.28318530717958647692;

enum DgnElementTypes
{
  kCurveElement = 11,
  kArcElement = 16,
  kBSplineCurveElement = 27
};

// A circular arc in the plane of its normal: centre in that plane's
// coordinates, angles from the plane's x axis (the normal's arbitrary
// axis), counter-clockwise from start to end.
struct PlaneArc
{
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  OdGePoint3d centre;
  double radius = 0.0;
  double start = 0.0;
  double end = kTwoPi;
};

// p moved by whole turns into [from, from + 2pi).
double intoTurn(double p, double from)
{
  double t = std::fmod(p - from, kTwoPi);
  if (t < 0.0)
    t += kTwoPi;
  // A point a rounding short of a whole turn is the start.
  if (kTwoPi - t <= 1e-10)
    t = 0.0;
  return from + t;
}

double planeAngle(const OdGeVector3d& normal, const OdGePoint3d& centre, const OdGePoint3d& q)
{
  OdGePoint3d local = q;
  local.transformBy(OdGeMatrix3d::worldToPlane(normal));
  return std::atan2(local.y - centre.y, local.x - centre.x);
}

struct CurveParam
{
  double s = 0.0;
  double e = kTwoPi;
  double p = 0.0;
  bool closed = false;
};

bool arcParam(const PlaneArc& arc, const OdGePoint3d& q, CurveParam& out)
{
  if (!(arc.radius > 0.0) || !std::isfinite(arc.start) || !std::isfinite(arc.end))
    return false;
  out.s = arc.start;
  out.e = intoTurn(arc.end, out.s);
  out.closed = std::fabs(out.e - out.s) <= 1e-10;
  if (out.closed)
    out.e += kTwoPi;
  // A point beyond the arc's sweep keeps its angle: it snaps as the
  // nearest point, as a chord point past a short arc's ends does.
  out.p = intoTurn(planeAngle(arc.normal, arc.centre, q), out.s);
  return true;
}

PlaneArc arcOf(const OdDbArc* arc)
{
  PlaneArc a;
  a.normal = arc->normal();
  a.centre = arc->center();
  a.centre.transformBy(OdGeMatrix3d::worldToPlane(a.normal));
  a.radius = arc->radius();
  a.start = arc->startAngle();
  a.end = arc->endAngle();
  return a;
}

bool circleParam(const OdDbCircle* circle, const OdGePoint3d& q, CurveParam& out)
{
  if (!(circle->radius() > 0.0))
    return false;
  OdGePoint3d centre = circle->center();
  centre.transformBy(OdGeMatrix3d::worldToPlane(circle->normal()));
  out.s = 0.0;
  out.e = kTwoPi;
  out.p = intoTurn(planeAngle(circle->normal(), centre, q), 0.0);
  out.closed = true;
  return true;
}

bool ellipseParam(const OdDbEllipse* ellipse, const OdGePoint3d& q, CurveParam& out)
{
  const OdGeVector3d major = ellipse->majorAxis();
  const OdGeVector3d minor = ellipse->minorAxis();
  const double mm = major.dotProduct(major), nn = minor.dotProduct(minor);
  if (!(mm > 0.0) || !(nn > 0.0))
    return false;
  const OdGeVector3d d = q - ellipse->center();
  out.s = ellipse->startAngle();
  out.e = intoTurn(ellipse->endAngle(), out.s);
  out.closed = std::fabs(out.e - out.s) <= 1e-10;
  if (out.closed)
    out.e += kTwoPi;
  out.p = intoTurn(std::atan2(d.dotProduct(minor) / nn, d.dotProduct(major) / mm), out.s);
  return true;
}

// The segment of a polyline from vertex i as an arc of its own (false for
// a straight or empty segment).
bool polylineArc(const OdDbPolyline* polyline, unsigned i, PlaneArc& arc)
{
  const unsigned n = polyline->numVerts();
  const unsigned j = i + 1 < n ? i + 1 : 0;
  if (i >= n || (j == 0 && !polyline->isClosed()))
    return false;
  const double bulge = polyline->getBulgeAt(i);
  if (std::fabs(bulge) <= 1e-10)
    return false;
  OdGePoint2d a, b;
  polyline->getPointAt(i, a);
  polyline->getPointAt(j, b);
  const OdGeVector2d chord = b - a;
  const double length = chord.length();
  if (!(length > 0.0))
    return false;
  // The centre lies off the chord's midpoint by L(1 - b^2)/(4b) along its
  // left normal; a negative bulge turns clockwise, which as an arc of its
  // own runs from the far vertex back.
  const OdGeVector2d left(-chord.y / length, chord.x / length);
  const OdGePoint2d centre = a + chord * 0.5 + left * (length * (1.0 - bulge * bulge) / (4.0 * bulge));
  arc.normal = polyline->normal();
  arc.centre.set(centre.x, centre.y, polyline->elevation());
  arc.radius = length * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  const double fromA = std::atan2(a.y - centre.y, a.x - centre.x);
  const double fromB = std::atan2(b.y - centre.y, b.x - centre.x);
  arc.start = bulge > 0.0 ? fromA : fromB;
  arc.end = bulge > 0.0 ? fromB : fromA;
  return true;
}

// The vertex of a polyline that an element's curve starts at.
unsigned recordVertex(const DimAssocTarget& target)
{
  return target.record.wholeElement ? 0u : target.record.firstVertex;
}

// Curve parameter and snap mode of a point on the target (in the entity's
// coordinates). A polyline answers for its arc segment at the element's
// first vertex.
bool curveSnap(const DimAssocTarget& target, const OdGePoint3d& q, double& parameter, OdDbPointRef::OsnapType& mode)
{
  CurveParam c;
  const OdDbEntity* entity = target.entity.get();
  bool ok = false;
  if (const OdDbCircle* circle = dynamic_cast<const OdDbCircle*>(entity))
    ok = circleParam(circle, q, c);
  else if (const OdDbEllipse* ellipse = dynamic_cast<const OdDbEllipse*>(entity))
    ok = ellipseParam(ellipse, q, c);
  else if (const OdDbArc* arc = dynamic_cast<const OdDbArc*>(entity))
    ok = arcParam(arcOf(arc), q, c);
  else if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(entity))
  {
    const unsigned i = recordVertex(target);
    PlaneArc segment;
    ok = i < polyline->numVerts() && i + 1 < polyline->numVerts() && polylineArc(polyline, i, segment) &&
         arcParam(segment, q, c);
  }
  if (!ok || !(c.e - c.s > 0.0))
    return false;
  const double t = (c.p - c.s) / (c.e - c.s);
  if (std::fabs(t) <= 1e-6)
    mode = OdDbPointRef::kOsModeStart;
  else if (std::fabs(t - 1.0) <= 1e-6)
    mode = OdDbPointRef::kOsModeEnd;
  else if (c.closed)
    mode = OdDbPointRef::kOsModeNear;
  else if (std::fabs(t - 0.5) <= 1e-6)
    mode = OdDbPointRef::kOsModeMid;
  else
    mode = OdDbPointRef::kOsModeNear;
  parameter = c.p;
  return true;
}

OdDbSubentId subentOf(const DimAssocTarget& target)
{
  if (dynamic_cast<const OdDbPolyline*>(target.entity.get()))
    return OdDbSubentId(OdDb::kEdgeSubentType, OdInt32(recordVertex(target) + 1));
  return OdDbSubentId(OdDb::kVertexSubentType, 0);
}

// A model point in the coordinates of the blocks a path of ids leads
// through: the inverse of the path's transform. A transform that cannot
// be inverted leaves the point where it is.
OdGePoint3d intoPath(const OdDbObjectIdArray& ids, bool includeLast, const OdGePoint3d& q)
{
  OdGeMatrix3d m = dimAssocPathTransform(ids, includeLast);
  OdGeMatrix3d inverse;
  if (!m.inverse(inverse, 1e-12))
    return q;
  OdGePoint3d p = q;
  return p.transformBy(inverse);
}

// The element's block path, behind its reference attachment's: the
// attachment is the outermost level.
OdGePoint3d intoTarget(const DimAssocTarget& target, const OdGePoint3d& q)
{
  OdDbObjectIdArray ids;
  if (target.hasAttachment)
    ids = target.attachment.objectIds;
  for (unsigned i = 0; i + 1 < target.record.objectIds.size(); ++i)
    ids.push_back(target.record.objectIds[i]);
  return intoPath(ids, true, q);
}

// Where an arc or an ellipse of either dimension stands and how it is
// turned: a 3D element's axes are the rows of its rotation; a 2D one lies
// in the XY plane with the X and Y axes turned by its angle.
template <class Conic> void conicFrame(const Conic* conic, OdGePoint3d& centre, OdGeVector3d& x, OdGeVector3d& y)
{
  if constexpr (std::is_base_of<OdDgCurveElement3d, Conic>::value)
  {
    centre = conic->getOrigin();
    const OdGeQuaternion q = conic->getRotation();
    const double values[4] = {q.w, q.x, q.y, q.z};
    OdGeMatrix3d m;
    odDgQuaternionToMatrix(m, values);
    x.set(m[0][0], m[0][1], m[0][2]);
    y.set(m[1][0], m[1][1], m[1][2]);
  }
  else
  {
    const OdGePoint2d o = conic->getOrigin();
    centre.set(o.x, o.y, 0.0);
    const double angle = conic->getRotationAngle();
    x.set(std::cos(angle), std::sin(angle), 0.0);
    y.set(-std::sin(angle), std::cos(angle), 0.0);
  }
}

// Centre, axes and angles of a DGN arc or ellipse; false for other
// elements.
bool dgnConic(const OdDgElement* element, OdGePoint3d& centre, OdGeVector3d& u, OdGeVector3d& v, double& start,
              double& sweep)
{
  OdGeVector3d x, y;
  double primary = 0.0, secondary = 0.0;
  start = 0.0;
  sweep = kTwoPi;
  const auto conic = [&](const auto* c) {
    conicFrame(c, centre, x, y);
    primary = c->getPrimaryAxis();
    secondary = c->getSecondaryAxis();
  };
  // An ellipse is whole: only an arc has a range of its own.
  const auto arc = [&](const auto* a) {
    conic(a);
    start = a->getStartAngle();
    sweep = a->getSweepAngle();
  };
  if (const OdDgArc3d* a3 = dynamic_cast<const OdDgArc3d*>(element))
    arc(a3);
  else if (const OdDgArc2d* a2 = dynamic_cast<const OdDgArc2d*>(element))
    arc(a2);
  else if (const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(element))
    conic(e3);
  else if (const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(element))
    conic(e2);
  else
    return false;
  u = x * primary;
  v = y * secondary;
  return true;
}

// A polyline's segment as an entity of its own, for the intersection:
// a line, or an arc for a bulged segment. The segment must exist
// (OdError_InvalidIndex otherwise, as for an edge the polyline lacks).
OdDbCurvePtr polylineSegment(const OdDbPolyline* polyline, unsigned i)
{
  const unsigned n = polyline->numVerts();
  if (i >= n || (i + 1 >= n && !(polyline->isClosed() && n > 1)))
    throw OdError_InvalidIndex();
  PlaneArc arc;
  if (polylineArc(polyline, i, arc))
  {
    OdDbArcPtr out = OdDbArc::createObject();
    out->setNormal(arc.normal);
    OdGePoint3d centre = arc.centre;
    out->setCenter(centre.transformBy(OdGeMatrix3d::planeToWorld(arc.normal)));
    out->setRadius(arc.radius);
    out->setStartAngle(arc.start);
    out->setEndAngle(arc.end);
    return OdDbCurvePtr(out.get());
  }
  OdGePoint3d a, b;
  polyline->getPointAt(i, a);
  polyline->getPointAt(i + 1 < n ? i + 1 : 0, b);
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(a);
  line->setEndPoint(b);
  return OdDbCurvePtr(line.get());
}

// The curve parameter of a point of the first intersection entity: 0 when
// it cannot be found; a fraction of the length for a line.
double intersectionParam(const OdDbEntity* entity, const OdGePoint3d& q)
{
  if (const OdDbLine* line = dynamic_cast<const OdDbLine*>(entity))
  {
    const OdGeVector3d d = line->endPoint() - line->startPoint();
    const double ll = d.dotProduct(d);
    return ll > 0.0 ? (q - line->startPoint()).dotProduct(d) / ll : 0.0;
  }
  CurveParam c;
  if (const OdDbCircle* circle = dynamic_cast<const OdDbCircle*>(entity))
    return circleParam(circle, q, c) ? c.p : 0.0;
  if (const OdDbEllipse* ellipse = dynamic_cast<const OdDbEllipse*>(entity))
    return ellipseParam(ellipse, q, c) ? c.p : 0.0;
  if (const OdDbArc* arc = dynamic_cast<const OdDbArc*>(entity))
    return arcParam(arcOf(arc), q, c) ? c.p : 0.0;
  if (const OdDbSpline* spline = dynamic_cast<const OdDbSpline*>(entity))
  {
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray points;
    OdGeDoubleArray knots, weights;
    double pointTol = 0.0, knotTol = 0.0;
    spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol);
    if (degree <= 0 || points.isEmpty() || knots.size() != points.size() + unsigned(degree) + 1)
      return 0.0;
    try
    {
      const OdGeKnotVector knotVector(knots);
      const OdGeNurbCurve3d curve = rational && weights.size() == points.size()
                                        ? OdGeNurbCurve3d(degree, knotVector, points, weights, periodic)
                                        : OdGeNurbCurve3d(degree, knotVector, points, periodic);
      const double p = curve.paramOf(q);
      return std::isfinite(p) ? p : 0.0;
    }
    catch (const OdError&)
    {
      return 0.0;
    }
  }
  return 0.0;
}

// The segment number of an intersection end on a polyline, and whether the
// end's element lets it be used: curves (11) and B-spline curves (27) were
// stroked, and an arc (16) must still be an arc at that vertex.
bool intersectionSegment(const DimAssocTarget& target, const OdDbPolyline* polyline, unsigned segment,
                         unsigned& s)
{
  s = target.record.wholeElement ? segment : segment + target.record.firstVertex;
  OdDgElementPtr element = target.element.openObject();
  const OdInt32 type = element.isNull() ? 0 : element->getElementType();
  if (type == kCurveElement || type == kBSplineCurveElement)
    return false;
  if (type == kArcElement && (s >= polyline->numVerts() || std::fabs(polyline->getBulgeAt(s)) <= 1e-10))
    return false;
  return true;
}

// The arc association's element resolved into `target`; null when it does
// not resolve. Another kind of association is the caller's mistake.
const OdDgArcAssociation* resolveArcTarget(const OdDgAssocPointRoot* association, OdDgDatabase* database,
                                           DimAssocTarget& target)
{
  const OdDgArcAssociation* arc = dynamic_cast<const OdDgArcAssociation*>(association);
  if (!arc)
    throw OdError_NotThatKindOfClass(association->isA(), OdDgArcAssociation::desc());
  if (!resolveDimAssocTarget(arc->getElementId(), arc->getRefAttachId(), database, target))
    return nullptr;
  return arc;
}
} // namespace

bool setArcAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d&, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  DimAssocTarget target;
  const OdDgArcAssociation* arc = resolveArcTarget(association, database, target);
  if (!arc)
    return false;
  OdDgElementPtr element = target.element.openObject();
  OdGePoint3d centre;
  OdGeVector3d u, v;
  double start = 0.0, sweep = 0.0;
  if (element.isNull() || !dgnConic(element.get(), centre, u, v, start, sweep))
    return false;
  const OdUInt32 key = arc->getKeyPoint();
  OdGePoint3d point = centre;
  if (key != 1)
  {
    const double theta = key == 2 ? start : key == 3 ? start + sweep : arc->getAngle();
    if (!std::isfinite(theta))
      return false;
    point = centre + u * std::cos(theta) + v * std::sin(theta);
  }
  // Into the blocks of the cells that hold the element.
  point = intoPath(target.record.objectIds, false, point);
  const OdDbEntity* entity = target.entity.get();
  const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(entity);
  OdDbPointRef::OsnapType mode = OdDbPointRef::kOsModeCen;
  double parameter = 0.0;
  if (key == 1)
  {
    // The centre of a polyline's straight segment is no centre.
    if (polyline)
    {
      const unsigned i = recordVertex(target);
      if (i < polyline->numVerts() && std::fabs(polyline->getBulgeAt(i)) <= 1e-10)
        return false;
    }
  }
  else if (!curveSnap(target, point, parameter, mode))
    return false;
  storeDimAssocPointRef(dimAssoc, pointIndex, target, mode, parameter, point, subentOf(target), reactors);
  return true;
}

bool setArcChordPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc || association->getType() != 3)
    return false;
  DimAssocTarget target;
  if (!resolveArcTarget(association, database, target))
    return false;
  const OdGePoint3d q = intoTarget(target, dimPoint);
  OdDbPointRef::OsnapType mode = OdDbPointRef::kOsModeNear;
  double parameter = 0.0;
  if (!curveSnap(target, q, parameter, mode))
    return false;
  storeDimAssocPointRef(dimAssoc, pointIndex, target, mode, parameter, q, subentOf(target), reactors);
  return true;
}

bool setIntersect2AssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  const OdDgIntersect2Association* cross = dynamic_cast<const OdDgIntersect2Association*>(association);
  if (!cross)
    throw OdError_NotThatKindOfClass(association->isA(), OdDgIntersect2Association::desc());
  DimAssocTarget first, second;
  if (!resolveDimAssocTarget(cross->getElementId(), cross->getRefAttachId(), database, first) ||
      !resolveDimAssocTarget(cross->getSecondElementId(), cross->getSecondRefAttachId(), database, second))
    return false;
  if (!first.entity->isKindOf(OdDbCurve::desc()) || !second.entity->isKindOf(OdDbCurve::desc()))
    return false;
  const OdUInt16 segment1 = cross->getFirstSegment();
  const OdUInt16 segment2 = cross->getSecondSegment();
  OdDbEntityPtr firstCurve = first.entity;
  OdDbSubentId mainSubent(OdDb::kVertexSubentType, 0);
  if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(first.entity.get()))
  {
    unsigned s1 = 0;
    if (!intersectionSegment(first, polyline, segment1, s1))
      return false;
    firstCurve = OdDbEntity::cast(polylineSegment(polyline, s1).get());
    mainSubent = OdDbSubentId(OdDb::kEdgeSubentType, OdInt32(s1 + 1));
  }
  OdDbSubentId secondSubent(OdDb::kVertexSubentType, 0);
  if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(second.entity.get()))
  {
    unsigned s2 = 0;
    if (!intersectionSegment(second, polyline, segment2, s2))
      return false;
    secondSubent = OdDbSubentId(OdDb::kEdgeSubentType, OdInt32(s2 + 1));
  }
  const double parameter = intersectionParam(firstCurve.get(), intoTarget(first, dimPoint));
  OdDbOsnapPointRefPtr ref = OdDbOsnapPointRef::cast(OdDbOsnapPointRef::desc()->create().get());
  if (ref.isNull())
    throw OdError(eNotInitializedYet);
  ref->setOsnapType(OdDbPointRef::kOsModeIntersec);
  ref->setNearPointParam(std::isfinite(parameter) ? parameter : 0.0);
  ref->setPoint(dimPoint);
  const OdDbObjectIdArray mainPath = dimAssocMainPath(first);
  const OdDbObjectIdArray secondPath = dimAssocMainPath(second);
  ref->setIdPath(OdDbFullSubentPath(mainPath, mainSubent));
  ref->setIntIdPath(OdDbFullSubentPath(secondPath, secondSubent));
  dimAssoc->setPointRef(pointIndex, ref.get());
  addDimAssocReactors(mainPath, reactors);
  addDimAssocReactors(secondPath, reactors);
  return true;
}
} // namespace TD_DGN_IMPORT
