// The association step: drivers per dimension class, the dispatcher by
// association kind, what every handler shares, and the handlers of points
// given by a vertex and a fraction (linear, projection, B-spline curve) or
// by an origin.
#include "dimensions/DgnDimAssociations.h"

#include <cmath>

#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxClass.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Association kinds with a handler.
enum AssocKind
{
  // These numbers are compared with getType() of the association, so they follow the DGN data and
  // cannot be renumbered. A kind without an entry, such as 2 or 4, ends in the default branch of
  // setDimAssocPointRef and gives no reference.
  kLinearAssoc = 1,
  kArcAssoc = 3,
  kBSplineCurveAssoc = 5,
  kProjectionAssoc = 6,
  kOriginAssoc = 7,
  kIntersect2Assoc = 8
};

// The kind number and the class of an association must agree, and a mismatch throws instead of
// giving null. The error path calls isA() on the association, so callers test for null first.
template <class T> const T* associationAs(const OdDgAssocPointRoot* association)
{
  const T* typed = dynamic_cast<const T*>(association);
  if (!typed)
    throw OdError_NotThatKindOfClass(association->isA(), T::desc());
  return typed;
}

OdDbDimAssocPtr newDimAssoc()
{
  // The object is made through the runtime class, and the cast leaves the pointer null when no
  // OdDbDimAssoc comes back; the test below turns that into an error before the first use.
  OdDbDimAssocPtr assoc = OdDbDimAssoc::cast(OdDbDimAssoc::desc()->create().get());
  if (assoc.isNull())
    throw OdError(eNotInitializedYet);
  assoc->setRotatedDimType(0);
  return assoc;
}

// Driver steps 3 and 4: nothing happens to the dimension unless a point
// got a reference.
bool postDimAssoc(OdDbDimension* dimension, OdDbDimAssoc* assoc, bool anySet, DimAssocReactors& reactors)
{
  if (!anySet)
    return false;
  // The association must be posted before the loop, because the reactors are registered under the
  // id that post() returns. The objects in the list are already open for write from
  // addDimAssocReactors.
  const OdDbObjectId id = assoc->post(dimension->objectId(), true);
  for (const OdDbObjectPtr& object : reactors)
    object->addPersistentReactor(id);
  return true;
}

// One row of a driver's table. The slot picks the DGN association and pointIndex the place of the
// reference in the drawing's association; the two can differ, as in radialDriver, where slot 0
// feeds both index 0 and index 1.
struct Call
{
  DimAssocPointRefHandler handler;
  int slot;
  int pointIndex;
  OdGePoint3d point;
};

// The calls fill one association and share one reactor list, and posting comes last. If a handler
// throws on the second point, the first point's reference is dropped with the unposted association
// and the dimension stays as it was.
bool runCalls(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database,
              std::initializer_list<Call> calls)
{
  OdDbDimAssocPtr assoc = newDimAssoc();
  DimAssocReactors reactors;
  bool anySet = false;
  // The handler stands left of the || so that it runs even when anySet is already true; with the
  // operands swapped, the first success would skip the points after it.
  for (const Call& c : calls)
    anySet = c.handler(assoc.get(), slots[c.slot].get(), c.pointIndex, database, c.point, reactors) || anySet;
  return postDimAssoc(dimension, assoc.get(), anySet, reactors);
}

bool rotatedDriver(OdDbDimension* d, const DimAssocSlots& slots, bool diameter, OdDgDatabase* db)
{
  const OdDbRotatedDimension* rotated = dynamic_cast<const OdDbRotatedDimension*>(d);
  if (!rotated)
    return false;
  const OdGePoint3d x1 = rotated->xLine1Point();
  const OdGePoint3d x2 = rotated->xLine2Point();
  // A diameter has a single association, in slot 0, from which both chord points are taken as
  // indexes 0 and 1. Otherwise each extension line point has its own slot, 0 and 1.
  if (diameter)
    return runCalls(d, slots, db, {{&setArcChordPointRef, 0, 0, x1}, {&setArcChordPointRef, 0, 1, x2}});
  return runCalls(d, slots, db, {{&setDimAssocPointRef, 0, 0, x1}, {&setDimAssocPointRef, 1, 1, x2}});
}

// A template, since both angular classes offer the three points under the same names. The vertex
// is slot 2 and index 2 although its row comes first: the numbers in a row carry the meaning, not
// its position.
template <class Angular> bool angularCalls(OdDbDimension* d, const Angular* a, const DimAssocSlots& slots,
                                           OdDgDatabase* db)
{
  return runCalls(d, slots, db,
                  {{&setDimAssocPointRef, 2, 2, a->centerPoint()},
                   {&setDimAssocPointRef, 0, 0, a->xLine1Point()},
                   {&setDimAssocPointRef, 1, 1, a->xLine2Point()}});
}

bool angularDriver(OdDbDimension* d, const DimAssocSlots& slots, OdDgDatabase* db)
{
  if (const OdDb3PointAngularDimension* a = dynamic_cast<const OdDb3PointAngularDimension*>(d))
    return angularCalls(d, a, slots, db);
  if (const OdDbArcDimension* a = dynamic_cast<const OdDbArcDimension*>(d))
    return angularCalls(d, a, slots, db);
  return false;
}

// Both points come from slot 0, as the one association names the measured arc or circle. The
// indexes differ by class: a diameter has its chord point at 0 and the far one at 1, a radius its
// chord point at 0 and its centre at 1. The centre goes through the general dispatcher, the chord
// points through the chord handler.
bool radialDriver(OdDbDimension* d, const DimAssocSlots& slots, OdDgDatabase* db)
{
  if (const OdDbDiametricDimension* diametric = dynamic_cast<const OdDbDiametricDimension*>(d))
    return runCalls(d, slots, db,
                    {{&setArcChordPointRef, 0, 0, diametric->chordPoint()},
                     {&setArcChordPointRef, 0, 1, diametric->farChordPoint()}});
  if (const OdDbRadialDimension* radial = dynamic_cast<const OdDbRadialDimension*>(d))
    return runCalls(d, slots, db,
                    {{&setDimAssocPointRef, 0, 1, radial->center()},
                     {&setArcChordPointRef, 0, 0, radial->chordPoint()}});
  return false;
}

// Slot 0 ties the origin and slot 1 the measured point; the leader's end gets no reference, since
// it lies on no element.
bool ordinateDriver(OdDbDimension* d, const DimAssocSlots& slots, OdDgDatabase* db)
{
  const OdDbOrdinateDimension* ordinate = dynamic_cast<const OdDbOrdinateDimension*>(d);
  if (!ordinate)
    return false;
  return runCalls(d, slots, db,
                  {{&setDimAssocPointRef, 0, 0, ordinate->origin()},
                   {&setDimAssocPointRef, 1, 1, ordinate->definingPoint()}});
}

// The driver of the first class the dimension is a kind of; false for the
// classes without one.
bool transferOne(OdDbDimension* d, const PendingDimAssociation& record, OdDgDatabase* db)
{
  // The diameter flag of the record matters for rotated dimensions alone; the other drivers tell
  // their cases apart by class.
  if (d->isKindOf(OdDbRotatedDimension::desc()))
    return rotatedDriver(d, record.slots, record.diameter, db);
  if (d->isKindOf(OdDb3PointAngularDimension::desc()) || d->isKindOf(OdDbArcDimension::desc()))
    return angularDriver(d, record.slots, db);
  if (d->isKindOf(OdDbRadialDimension::desc()) || d->isKindOf(OdDbDiametricDimension::desc()))
    return radialDriver(d, record.slots, db);
  if (d->isKindOf(OdDbOrdinateDimension::desc()))
    return ordinateDriver(d, record.slots, db);
  return false;
}

// The polyline vertex of a DGN vertex number: elements merged into a
// polyline of several start at the record's first vertex.
unsigned polylineVertex(const DimAssocTarget& target, unsigned vertex)
{
  // With firstVertex 4, DGN vertex 2 of a merged element is polyline vertex 6; for an element that
  // is the whole polyline it stays 2.
  return target.record.wholeElement ? vertex : vertex + target.record.firstVertex;
}

// The point at a fraction of the polyline's segment from vertex i: along
// the chord for a straight segment, along the arc for a bulged one; the
// vertex itself when no segment follows it. A vertex past the polyline
// throws OdError_InvalidIndex.
OdGePoint3d polylinePointAt(const OdDbPolyline* polyline, unsigned i, double fraction)
{
  OdGePoint3d start;
  polyline->getPointAt(i, start);
  const unsigned n = polyline->numVerts();
  // In a closed polyline of four vertices the segment from vertex 3 runs back to vertex 0, while
  // in an open one vertex 3 has no segment. The n > 1 test keeps a lone closed vertex from being
  // joined to itself.
  const bool hasNext = i + 1 < n || (polyline->isClosed() && n > 1);
  if (!hasNext || fraction == 0.0)
    return start;
  const unsigned j = i + 1 < n ? i + 1 : 0;
  OdGePoint2d a, b;
  polyline->getPointAt(i, a);
  polyline->getPointAt(j, b);
  const double bulge = polyline->getBulgeAt(i);
  OdGePoint2d p;
  const OdGeVector2d chord = b - a;
  const double length = chord.length();
  // Both tests guard divisions in the other branch: the centre's offset divides by the bulge and
  // the left normal by the chord's length.
  if (std::fabs(bulge) <= 1e-10 || length <= 0.0)
    p = a + chord * fraction;
  else
  {
    // The arc's centre lies off the chord's midpoint by L(1 - b^2)/(4b)
    // along the chord's left normal; it sweeps 4 atan(b).
    const OdGeVector2d left(-chord.y / length, chord.x / length);
    // Example: from (0,0) to (2,0) with bulge 0.5 the offset is 2 * 0.75 / 2 = 0.75, so the centre
    // is (1, 0.75) and the radius 1.25. Half the sweep then leads to (1, -0.5), to the right of
    // the chord. A negative bulge flips both the offset and the sweep, which mirrors the arc.
    const OdGePoint2d centre = a + chord * 0.5 + left * (length * (1.0 - bulge * bulge) / (4.0 * bulge));
    const double sweep = 4.0 * std::atan(bulge);
    const OdGeVector2d radius = a - centre;
    const double angle = std::atan2(radius.y, radius.x) + sweep * fraction;
    p = centre + OdGeVector2d(std::cos(angle), std::sin(angle)) * radius.length();
  }
  // The arithmetic above is in the polyline's own plane, so the elevation and the normal have to
  // be put back. The early return needs neither, because the 3D getPointAt already answers in
  // world coordinates.
  OdGePoint3d w(p.x, p.y, polyline->elevation());
  return w.transformBy(OdGeMatrix3d::planeToWorld(polyline->normal()));
}

// Linear and projection associations: a vertex and a fraction of the
// segment that starts there.
bool setFractionPointRef(OdDbDimAssoc* assoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* db, unsigned vertex, double fraction, DimAssocReactors& reactors)
{
  DimAssocTarget target;
  if (!resolveDimAssocTarget(association->getElementId(), association->getRefAttachId(), db, target))
    return false;
  const OdDbPointRef::OsnapType mode = fractionSnapMode(fraction);
  // A line has one segment, so the vertex number is ignored. A fraction of 0.25 on a line from x =
  // 0 to x = 8 stores the Near mode, the parameter 0.25 and a point at x = 2.
  if (const OdDbLine* line = dynamic_cast<const OdDbLine*>(target.entity.get()))
  {
    // The point the fraction names, so that what the reference holds is
    // where the dimension point is (the line's start only at fraction 0).
    const OdGePoint3d point = line->startPoint() + (line->endPoint() - line->startPoint()) * fraction;
    storeDimAssocPointRef(assoc, pointIndex, target, mode, fraction, point,
                          OdDbSubentId(OdDb::kVertexSubentType, 0), reactors);
    return true;
  }
  if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(target.entity.get()))
  {
    const unsigned i = polylineVertex(target, vertex);
    const OdGePoint3d point = polylinePointAt(polyline, i, fraction);
    // Edges count from 1 and vertices from 0, so the segment that starts at vertex 6 is edge 7.
    storeDimAssocPointRef(assoc, pointIndex, target, mode, fraction, point,
                          OdDbSubentId(OdDb::kEdgeSubentType, OdInt32(i + 1)), reactors);
    return true;
  }
  return false;
}

// The parameter interval of a spline: its knots from the degree's on.
bool splinePointAt(const OdDbSpline* spline, double fraction, double& parameter, OdGePoint3d& point)
{
  int degree = 0;
  bool rational = false, closed = false, periodic = false;
  OdGePoint3dArray controlPoints;
  OdGeDoubleArray knots, weights;
  double pointTol = 0.0, knotTol = 0.0;
  spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, pointTol, knotTol);
  double s = 0.0, e = 1.0;
  const unsigned n = controlPoints.size();
  // The interval is read only when the knot count fits the degree and the control points; this
  // also keeps both indexes in range. Degree 3 with 5 control points needs 9 knots, and the curve
  // runs from knots[3] to knots[5].
  if (degree > 0 && n > unsigned(degree) && knots.size() == n + unsigned(degree) + 1)
  {
    s = knots[unsigned(degree)];
    e = knots[n];
  }
  parameter = s + (e - s) * fraction;
  if (n == 0 || degree <= 0 || knots.size() != n + unsigned(degree) + 1)
    return false;
  try
  {
    const OdGeKnotVector knotVector(knots);
    // Weights are used only when there is one for each control point; otherwise the curve is built
    // as a non-rational one.
    const OdGeNurbCurve3d curve = rational && weights.size() == n
                                      ? OdGeNurbCurve3d(degree, knotVector, controlPoints, weights, periodic)
                                      : OdGeNurbCurve3d(degree, knotVector, controlPoints, periodic);
    point = curve.evalPoint(parameter);
  }
  catch (const OdError&)
  {
    // A curve that cannot be built or evaluated costs this point its reference, but not the whole
    // dimension, as an error passed on to the caller would.
    return false;
  }
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
} // namespace

// ---- shared steps

bool resolveDimAssocTarget(OdUInt64 elementHandle, OdUInt64 attachmentHandle, OdDgDatabase* database,
                           DimAssocTarget& target)
{
  // On false the target may be half filled, so callers drop it. The element must be known to the
  // DGN database and must already have created objects in the drawing, which is why associations
  // come after the elements they point to.
  if (!database)
    return false;
  target.element = database->getElementId(elementHandle);
  if (target.element.isNull())
    return false;
  OdDgElementId attachment;
  if (attachmentHandle != 0)
  {
    // A handle of 0 means no attachment. One that is set but unknown fails, because a path without
    // its attachment would lead to the wrong place.
    attachment = database->getElementId(attachmentHandle);
    if (attachment.isNull())
      return false;
  }
  if (!findCreatedObjects(target.element, target.record))
    return false;
  target.hasAttachment = !attachment.isNull();
  if (target.hasAttachment && !findCreatedObjects(attachment, target.attachment))
    return false;
  // The last id is the entity the dimension is tied to; the ids before it are the way there and
  // stay in the path.
  if (target.record.objectIds.empty() || target.record.objectIds.last().isNull())
    return false;
  OdDbObjectPtr object = target.record.objectIds.last().openObject(OdDb::kForRead);
  if (object.isNull())
    return false;
  target.entity = OdDbEntity::cast(object.get());
  if (target.entity.isNull())
    throw OdError_NotThatKindOfClass(object->isA(), OdDbEntity::desc());
  return !target.entity->isErased();
}

OdDbPointRef::OsnapType fractionSnapMode(double r)
{
  // The middle is matched within 1e-6 and the ends within 1e-10, so 0.4999995 still counts as Mid
  // while 0.0000005 is Near. Fractions outside 0 to 1 are Near as well.
  if (std::fabs(r - 0.5) <= 1e-6)
    return OdDbPointRef::kOsModeMid;
  if (std::fabs(r) <= 1e-10)
    return OdDbPointRef::kOsModeStart;
  if (std::fabs(r - 1.0) <= 1e-10)
    return OdDbPointRef::kOsModeEnd;
  return OdDbPointRef::kOsModeNear;
}

OdGeMatrix3d dimAssocPathTransform(const OdDbObjectIdArray& ids, bool includeLast)
{
  OdGeMatrix3d m;
  // Without includeLast the target's own transform stays out, which matters when the target is
  // itself a block reference. The test for an empty list keeps size() - 1 from wrapping around.
  const unsigned n = includeLast ? ids.size() : (ids.empty() ? 0 : ids.size() - 1);
  // A reference inside a block that another reference places: the outer
  // reference's transform applies last to the inner one's points, so it
  // stands on the left.
  for (unsigned k = 0; k < n; ++k)
  {
    // For the path A, B, line the result is A * B: a point of the line goes through B first and
    // then A. Objects that are not block references leave the matrix unchanged.
    OdDbObjectPtr object = ids[k].openObject(OdDb::kForRead);
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(object.get()))
      m = m * reference->blockTransform();
  }
  return m;
}

// The attachment's objects come first, so the path runs from the outermost object to the entity,
// the order dimAssocPathTransform relies on.
OdDbObjectIdArray dimAssocMainPath(const DimAssocTarget& target)
{
  OdDbObjectIdArray path;
  if (target.hasAttachment)
    path = target.attachment.objectIds;
  for (unsigned i = 0; i < target.record.objectIds.size(); ++i)
    path.push_back(target.record.objectIds[i]);
  return path;
}

void addDimAssocReactors(const OdDbObjectIdArray& ids, DimAssocReactors& reactors)
{
  for (unsigned i = 0; i < ids.size(); ++i)
  {
    // Write access is needed because postDimAssoc later adds a persistent reactor to each object;
    // the pointer kept in the list holds the object open until then.
    OdDbObjectPtr object = ids[i].openObject(OdDb::kForWrite);
    if (object.isNull())
      continue;
    bool listed = false;
    // Two points on the same line share one entry, so the association is registered with that line
    // once.
    for (const OdDbObjectPtr& r : reactors)
      listed = listed || r.get() == object.get();
    if (!listed)
      reactors.push_back(object);
  }
}

// The meaning of the parameter depends on the caller: a fraction for lines and polylines, a knot
// value for splines and 0 for insertion points. The reference is filled completely before the
// association receives it, and each object on the path, block references included, becomes a
// reactor.
void storeDimAssocPointRef(OdDbDimAssoc* dimAssoc, int pointIndex, const DimAssocTarget& target,
                           OdDbPointRef::OsnapType mode, double parameter, const OdGePoint3d& point,
                           const OdDbSubentId& subent, DimAssocReactors& reactors)
{
  OdDbOsnapPointRefPtr ref = OdDbOsnapPointRef::cast(OdDbOsnapPointRef::desc()->create().get());
  if (ref.isNull())
    throw OdError(eNotInitializedYet);
  ref->setOsnapType(mode);
  ref->setNearPointParam(parameter);
  ref->setPoint(point);
  const OdDbObjectIdArray path = dimAssocMainPath(target);
  ref->setIdPath(OdDbFullSubentPath(path, subent));
  dimAssoc->setPointRef(pointIndex, ref.get());
  addDimAssocReactors(path, reactors);
}

// ---- dispatcher and handlers

bool setDimAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors)
{
  // A null association is the ordinary case of a dimension point tied to nothing.
  if (!association || !dimAssoc || !database)
    return false;
  DimAssocPointRefHandler handler = nullptr;
  switch (association->getType())
  {
  case kLinearAssoc:
    // Called for its check alone, here and in the cases below: the result is dropped, and a class
    // that does not fit the kind number throws before a handler runs.
    associationAs<OdDgLinearAssociation>(association);
    handler = &setLinearAssocPointRef;
    break;
  case kArcAssoc:
    associationAs<OdDgArcAssociation>(association);
    handler = &setArcAssocPointRef;
    break;
  case kBSplineCurveAssoc:
    associationAs<OdDgBSplineCurveAssociation>(association);
    handler = &setBSplineCurveAssocPointRef;
    break;
  case kProjectionAssoc:
    associationAs<OdDgProjectionAssociation>(association);
    handler = &setProjectionAssocPointRef;
    break;
  case kOriginAssoc:
    associationAs<OdDgOriginAssociation>(association);
    handler = &setOriginAssocPointRef;
    break;
  case kIntersect2Assoc:
    associationAs<OdDgIntersect2Association>(association);
    handler = &setIntersect2AssocPointRef;
    break;
  default:
    return false;
  }
  return handler(dimAssoc, association, pointIndex, database, dimPoint, reactors);
}

bool setLinearAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                            OdDgDatabase* database, const OdGePoint3d&, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  // Both numbers become double before the division, so 1 over 2 gives 0.5 and the Mid mode, not an
  // integer 0.
  const OdDgLinearAssociation* linear = associationAs<OdDgLinearAssociation>(association);
  // The divisor is never 0 (the association refuses it).
  const double r = double(linear->getNumerator()) / double(linear->getDivisor() ? linear->getDivisor() : 1);
  return setFractionPointRef(dimAssoc, association, pointIndex, database, linear->getVertexIndex(), r, reactors);
}

bool setProjectionAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                OdDgDatabase* database, const OdGePoint3d&, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  const OdDgProjectionAssociation* projection = associationAs<OdDgProjectionAssociation>(association);
  const double r = projection->getFraction();
  // A NaN would pass fractionSnapMode as Near and end up in the stored point.
  if (!std::isfinite(r))
    return false;
  return setFractionPointRef(dimAssoc, association, pointIndex, database, projection->getVertexIndex(), r,
                             reactors);
}

bool setBSplineCurveAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                  OdDgDatabase* database, const OdGePoint3d&, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  const double r = associationAs<OdDgBSplineCurveAssociation>(association)->getParameter();
  if (!std::isfinite(r))
    return false;
  DimAssocTarget target;
  if (!resolveDimAssocTarget(association->getElementId(), association->getRefAttachId(), database, target))
    return false;
  const OdDbPointRef::OsnapType mode = fractionSnapMode(r);
  // A spline stores the knot value p, not the fraction: on an interval from 0 to 8 a fraction of
  // 0.25 becomes 2. The snap mode is still judged by the fraction.
  if (const OdDbSpline* spline = dynamic_cast<const OdDbSpline*>(target.entity.get()))
  {
    double p = 0.0;
    OdGePoint3d point;
    if (!splinePointAt(spline, r, p, point))
      return false;
    storeDimAssocPointRef(dimAssoc, pointIndex, target, mode, p, point, OdDbSubentId(OdDb::kVertexSubentType, 0),
                          reactors);
    return true;
  }
  if (const OdDbPolyline* polyline = dynamic_cast<const OdDbPolyline*>(target.entity.get()))
  {
    // A curve that became a whole polyline of its own was stroked: only
    // the ends of a curve merged with others keep a vertex of their own.
    if (target.record.wholeElement)
      return false;
    // The start takes the segment that leaves its vertex, the end the one that arrives. For a
    // curve merged as vertices 3 to 9, the start is vertex 3 on edge 4 and the end vertex 9 on
    // edge 9. A fraction in between has no vertex to hold on to and gives no reference.
    unsigned vertex = 0;
    OdInt32 edge = 0;
    if (mode == OdDbPointRef::kOsModeStart)
    {
      vertex = target.record.firstVertex;
      edge = OdInt32(vertex + 1);
    }
    else if (mode == OdDbPointRef::kOsModeEnd)
    {
      vertex = target.record.lastVertex;
      edge = OdInt32(vertex);
    }
    else
      return false;
    OdGePoint3d point;
    polyline->getPointAt(vertex, point);
    storeDimAssocPointRef(dimAssoc, pointIndex, target, mode, r, point, OdDbSubentId(OdDb::kEdgeSubentType, edge),
                          reactors);
    return true;
  }
  return false;
}

bool setOriginAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                            OdDgDatabase* database, const OdGePoint3d&, DimAssocReactors& reactors)
{
  if (!association || !dimAssoc)
    return false;
  // The option is tested for texts only, where anything but 0 is refused; a block reference gives
  // its position whatever the option says.
  const OdUInt32 option = associationAs<OdDgOriginAssociation>(association)->getOption();
  DimAssocTarget target;
  if (!resolveDimAssocTarget(association->getElementId(), association->getRefAttachId(), database, target))
    return false;
  OdGePoint3d point;
  if (const OdDbText* text = dynamic_cast<const OdDbText*>(target.entity.get()))
  {
    if (option != 0)
      return false;
    point = text->position();
  }
  else if (const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(target.entity.get()))
  {
    if (option != 0)
      return false;
    // A text node has no one origin: only a single text made an MTEXT
    // whose location is the text's origin.
    OdDgElementPtr element = target.element.openObject();
    // The DGN element decides here, since the MTEXT alone does not show whether it came from a
    // single text or a text node.
    if (element.isNull() || element->getElementType() != OdDgElement::kTypeText)
      return false;
    point = mtext->location();
  }
  else if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(target.entity.get()))
    point = reference->position();
  else
    return false;
  storeDimAssocPointRef(dimAssoc, pointIndex, target, OdDbPointRef::kOsModeIns, 0.0, point,
                        OdDbSubentId(OdDb::kVertexSubentType, 0), reactors);
  return true;
}

// ---- drivers and the step

void transferRotatedDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, bool diameter,
                             OdDgDatabase* database)
{
  // The result is dropped, so the caller does not learn whether an association was posted. Errors
  // from the handlers pass through, unlike in transferDimensionAssociations, which catches them
  // per record.
  if (dimension)
    rotatedDriver(dimension, slots, diameter, database);
}

void transferAngularDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database)
{
  if (dimension)
    angularDriver(dimension, slots, database);
}

void transferRadialDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database)
{
  if (dimension)
    radialDriver(dimension, slots, database);
}

void transferOrdinateDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database)
{
  if (dimension)
    ordinateDriver(dimension, slots, database);
}

unsigned transferDimensionAssociations(DgnImporter& importer, OdDgDatabase* database)
{
  DgnImportContext* context = currentImportContext();
  if (!context)
    return 0;
  // The records leave the context first: each is used once, and a record
  // that fails takes nothing else with it.
  std::map<OdDbObjectId, PendingDimAssociation> records;
  records.swap(context->pendingDimAssociations);
  unsigned posted = 0;
  for (const auto& entry : records)
  {
    // Stands in for the class name in the error count when opening the dimension itself throws.
    OdString className = L"OdDbDimension";
    try
    {
      OdDbDimensionPtr dimension = OdDbDimension::cast(entry.first.openObject(OdDb::kForWrite).get());
      if (dimension.isNull())
        continue;
      className = dimension->isA()->name();
      // Counts dimensions, not points: one with two references adds 1, one without a reference
      // adds nothing.
      if (transferOne(dimension.get(), entry.second, database))
        ++posted;
    }
    catch (const OdError& error)
    {
      // An OdError is booked under the dimension's class and the loop goes on to the next record;
      // other exception types leave the function.
      importer.countElementError(className, error.description());
    }
  }
  return posted;
}
} // namespace TD_DGN_IMPORT
