/*
 * Turns the association points stored in V7 records into V8 association objects and into plain
 * coordinates. Both start from an association id: the converter's root list gives the V7 record
 * and its association map the converted element, so the target must be converted before either is
 * asked for. Coordinates come from the V7 record for lines, arcs and intersections, and from the
 * converted element for multilines, splines and parameters on curves. Intersections with arcs and
 * ellipses are computed in a scaled space and scaled back. Geometry that gives no point answers
 * the origin, while an association whose record is missing throws.
 */
#include "v7tov8/associations/V7Associations.h"

#include <cmath>

#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "v7io/linear/IsffLinear.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
const OdGePoint3d kZero(0.0, 0.0, 0.0);

OdGePoint3d pointOf(const IsffAssocPoint& p) { return OdGePoint3d(p.x, p.y, p.z); }

// A V8 association made through its class's pseudo-constructor;
// OdError(eNotInitializedYet) while the class is not registered.
template <class T>
OdSmartPtr<T> createAssociation()
{
  // A null result of create() fails the cast as well, so it ends in the same error as an object of
  // the wrong class.
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  T* typed = dynamic_cast<T*>(made.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(typed);
}

OdDgElementPtr openElement(OdDgDgnV7ToV8Converter* converter, OdUInt32 associationId)
{
  // Null for a missing converter, for id 0 and for an id with no converted element. Callers cast
  // the result straight away, and a null fails each cast and lands in their fallback.
  if (!converter || associationId == 0)
    return OdDgElementPtr();
  const OdDgElementId id = converter->findAssociation(associationId);
  return id.isNull() ? OdDgElementPtr() : id.openObject();
}

// The linear types are read through I_dgShape and the conic ones through I_dgArc; a type added to
// either list must offer that interface.
bool isLinearType(OdUInt16 type) { return type == 3 || type == 4 || type == 6; }
bool isConicType(OdUInt16 type) { return type == 15 || type == 16; }

// Vertex h of a line, line string or shape and the vertex after it (the
// vertex itself at the end).
bool segmentOf(CRecHeader* record, OdUInt32 h, OdGePoint3d& p, OdGePoint3d& q)
{
  const I_dgShape* shape = odIsffInterface<I_dgShape>(record);
  // The count is signed, so it is tested for being positive before the cast; a negative one would
  // become a huge limit.
  if (!shape || shape->getNumPoints() <= 0 || h >= static_cast<OdUInt32>(shape->getNumPoints()))
    return false;
  p = shape->getPoint(h);
  // At the last vertex p and q coincide. A fraction along the segment then stays on the vertex,
  // and the intersection routines treat the segment as having no direction and find nothing.
  q = h + 1 < static_cast<OdUInt32>(shape->getNumPoints()) ? shape->getPoint(h + 1) : p;
  return true;
}

// Where two unbounded 3D lines meet: the midpoint of their closest points
// when these lie within the tolerance of each other; false for parallel
// or skew lines.
bool intersectLines(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0, const OdGePoint3d& b1,
                    OdGePoint3d& out)
{
  // Solves for the parameters s and t at which the two lines are closest. For (0,0)-(2,0) and
  // (1,-1)-(1,1): a = c = 4, b = 0, d = -2, e = 2, den = 16, so s = t = 0.5 and both points are
  // (1,0). Neither parameter is limited to 0..1, so the meeting point may lie beyond the ends of
  // the segments.
  const OdGeVector3d u = a1 - a0, v = b1 - b0, w = a0 - b0;
  const double a = u.dotProduct(u), b = u.dotProduct(v), c = v.dotProduct(v);
  const double d = u.dotProduct(w), e = v.dotProduct(w);
  const double den = a * c - b * b;
  // den equals a*c times the squared sine of the angle between the lines. Comparing it with a*c
  // makes the parallel test independent of the segments' lengths: lines within about a millionth
  // of a radian count as parallel.
  if (a <= 1e-20 || c <= 1e-20 || std::fabs(den) <= 1e-12 * a * c)
    return false;
  const double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
  const OdGePoint3d pa = a0 + u * s, pb = b0 + v * t;
  // The tolerance grows with the distance from the origin, since coordinates far out carry larger
  // rounding errors; within distance 1 it is the plain point tolerance.
  const double tol = OdGeGlobals::tolerance.equalPoint() * std::max(1.0, std::max(pa.asVector().length(), 1.0));
  if (pa.distanceTo(pb) > tol)
    return false;
  out = pa + (pb - pa) * 0.5;
  return true;
}

// An ellipse or arc record rebuilt in a space scaled by 1/L.
struct ScaledConic
{
  OdGePoint3d center;
  OdGeVector3d major, minor;
  double a = 0.0, b = 0.0;
  // Radians from the major axis. `end` is start plus sweep, so it is below `start` for a clockwise
  // sweep and may lie outside 0..2*pi.
  double start = 0.0, end = 0.0;
  bool circular = false;

  // Unit length only because major and minor are perpendicular unit vectors.
  OdGeVector3d normal() const { return major.crossProduct(minor); }
  // The curve's points where the unbounded line meets it.
  int meet(const OdGeLine3d& line, OdGePoint3d& p1, OdGePoint3d& p2) const
  {
    int n = 0;
    try
    {
      if (circular)
      {
        double s = start, e = end;
        if (s > e)
        {
          if (e < 0)
          {
            s += Od2PI;
            e += Od2PI;
          }
          else
            std::swap(s, e);
        }
        OdGeCircArc3d arc(center, normal(), major, a, s, e);
        arc.intersectWith(line, n, p1, p2);
      }
      else
      {
        // The bounds are put in ascending order: a start of 2 with a sweep of -1 gives end = 1 and
        // is passed as 1..2, the same stretch of curve.
        OdGeEllipArc3d arc(center, major, minor, a, b, std::min(start, end), std::max(start, end));
        arc.intersectWith(line, n, p1, p2);
      }
    }
    catch (const OdError&)
    {
      // A degenerate curve meets nothing.
      n = 0;
    }
    return n;
  }
  // The angle from the major axis to the vector from the centre to p,
  // about the normal; a zero vector counts as a full turn.
  double angleOf(const OdGePoint3d& p) const
  {
    const OdGeVector3d v = p - center;
    if (v.length() <= 1e-12)
      return Od2PI;
    // This is the direction of p as seen from the centre; on an ellipse it differs from the
    // parameter of the point. atan2 answers -pi..pi, and negative values are moved up a turn, so a
    // point straight below the major axis gets 3*pi/2.
    double angle = std::atan2(v.dotProduct(minor), v.dotProduct(major));
    if (angle < 0)
      angle += Od2PI;
    return angle;
  }
};

bool conicOf(CRecHeader* record, double L, ScaledConic& c)
{
  const I_dgArc* arc = odIsffInterface<I_dgArc>(record);
  // Refusing L <= 0 also covers records whose axes are both zero, since callers derive L from the
  // axes; the divisions below rely on it.
  if (!arc || L <= 0.0)
    return false;
  const double a = arc->getPrimaryAxis(), b = arc->getSecondaryAxis();
  const OdGePoint3d origin = arc->getOrigin();
  // The axes as the record draws itself: the directions of its points at
  // 0 and 90 degrees (the record's rotation, 2D angle or 3D quaternion).
  OdGeVector3d major = arc->getPointAtAngle(0.0) - origin, minor = arc->getPointAtAngle(OdHalfPI) - origin;
  const OdGeMatrix3d& r = arc->getRotation();
  // An axis of length zero puts the point on the centre and leaves no direction to read, so the
  // matching row of the rotation matrix is used instead.
  if (major.length() <= 1e-12)
    major = OdGeVector3d(r[0][0], r[0][1], r[0][2]);
  if (minor.length() <= 1e-12)
    minor = OdGeVector3d(r[1][0], r[1][1], r[1][2]);
  if (major.length() <= 1e-12 || minor.length() <= 1e-12)
    return false;
  c.major = major.normalize();
  c.minor = minor.normalize();
  c.center = OdGePoint3d(origin.x / L, origin.y / L, origin.z / L);
  c.a = a / L;
  c.b = b / L;
  c.start = arc->getStartAngle();
  c.end = c.start + arc->getSweepAngle();
  // Compared after scaling, so that the limit is relative to the size of the curve and not to the
  // units of the drawing.
  c.circular = std::fabs(c.a - c.b) <= 1e-10;
  return true;
}

OdGePoint3d scaled(const OdGePoint3d& p, double L) { return OdGePoint3d(p.x / L, p.y / L, p.z / L); }

// Two candidate points: by the angle rule, the smaller angle for a non-zero
// index, else the larger (the first on a tie).
OdGePoint3d choose(const ScaledConic& c, const OdGePoint3d& p1, const OdGePoint3d& p2, OdUInt32 index)
{
  // With angles 0.5 and 4.0, index 0 picks the point at 4.0 and any other index the one at 0.5.
  // Because angleOf gives the centre itself a full turn, such a point counts as the largest.
  const double a1 = c.angleOf(p1), a2 = c.angleOf(p2);
  if (index != 0)
    return a2 < a1 ? p2 : p1;
  return a2 > a1 ? p2 : p1;
}

bool onSegment(const OdGePoint3d& p, const OdGePoint3d& s0, const OdGePoint3d& s1)
{
  // A segment of no length has no direction to test against, so it is compared as a point.
  if (s0.isEqualTo(s1))
    return p.isEqualTo(s0);
  return OdGeLineSeg3d(s0, s1).isOn(p);
}

OdGePoint3d lineMeetsConic(CRecHeader* lineRecord, OdUInt32 vertex, CRecHeader* conicRecord, OdUInt32 index)
{
  OdGePoint3d s0, s1;
  if (!segmentOf(lineRecord, vertex, s0, s1))
    return kZero;
  const I_dgArc* arc = odIsffInterface<I_dgArc>(conicRecord);
  if (!arc)
    return kZero;
  // The larger axis always becomes 10 in the scaled space: axes 50 and 20 give L = 5 and scaled
  // axes 10 and 4. The fixed tolerances then mean the same for tiny and huge curves.
  const double L = std::max(arc->getPrimaryAxis(), arc->getSecondaryAxis()) / 10.0;
  ScaledConic c;
  if (!conicOf(conicRecord, L, c))
    return kZero;
  // The segment goes into the same scaled space as the conic. Dividing by L is possible only here,
  // after conicOf has refused a zero L.
  const OdGePoint3d a = scaled(s0, L), b = scaled(s1, L);
  if (a.isEqualTo(b))
    return kZero;
  OdGePoint3d p1, p2;
  const int n = c.meet(OdGeLine3d(a, b), p1, p2);
  OdGePoint3d kept[2];
  int k = 0;
  // The line passed to meet() is unbounded, so a hit counts only when it also lies between the
  // segment's two vertices. p2 is looked at only for two hits.
  if (n >= 1 && onSegment(p1, a, b))
    kept[k++] = p1;
  if (n >= 2 && onSegment(p2, a, b))
    kept[k++] = p2;
  if (k == 0)
    return kZero;
  // The index matters only while two hits remain; a single one is taken whatever the index says.
  const OdGePoint3d r = k == 1 ? kept[0] : choose(c, kept[0], kept[1], index);
  return OdGePoint3d(r.x * L, r.y * L, r.z * L);
}

OdGePoint3d conicMeetsConic(CRecHeader* first, CRecHeader* second, OdUInt32 index)
{
  const I_dgArc* a1 = odIsffInterface<I_dgArc>(first);
  const I_dgArc* a2 = odIsffInterface<I_dgArc>(second);
  if (!a1 || !a2)
    return kZero;
  // One scale for both curves, taken from the largest of the four axes, so that their points can
  // be compared directly.
  const double L = std::max(std::max(a1->getPrimaryAxis(), a1->getSecondaryAxis()),
                            std::max(a2->getPrimaryAxis(), a2->getSecondaryAxis())) /
                   10.0;
  ScaledConic c1, c2;
  if (!conicOf(first, L, c1) || !conicOf(second, L, c2))
    return kZero;
  // The second curve as chords, 45 samples per radian of its sweep (the
  // count bounded so that a corrupt angle cannot ask for unbounded work).
  const double sweep = std::fabs(c2.end - c2.start);
  // A full turn gives 282 samples, hence 281 chords. A sweep under 2/45 radian (about 2.5 degrees)
  // gives fewer than two samples and therefore no intersection.
  const int samples = static_cast<int>(std::min(sweep * 45.0, 100000.0));
  if (samples < 2)
    return kZero;
  auto sample = [&](int i) {
    // Dividing by samples - 1 puts the first sample on the start and the last on the end of the
    // sweep. The interpolation also works for a negative sweep.
    const double t = c2.start + (c2.end - c2.start) * i / (samples - 1);
    return c2.center + c2.major * (c2.a * std::cos(t)) + c2.minor * (c2.b * std::sin(t));
  };
  OdGePoint3d found[2];
  int k = 0;
  OdGePoint3d prev = sample(0);
  // The search stops at two points, the first two met along the second curve's sweep, even if the
  // curves cross more often.
  for (int i = 1; i < samples && k < 2; ++i)
  {
    const OdGePoint3d cur = sample(i);
    // Equal neighbours span no line that could be intersected.
    if (!prev.isEqualTo(cur))
    {
      OdGePoint3d p1, p2;
      const int n = c1.meet(OdGeLine3d(prev, cur), p1, p2);
      for (int j = 0; j < n && k < 2; ++j)
      {
        const OdGePoint3d& p = j == 0 ? p1 : p2;
        if (!onSegment(p, prev, cur))
          continue;
        // A crossing where two chords join is found on both of them; without this test the
        // duplicate would take the place of the real second point.
        if (k == 1 && p.distanceTo(found[0]) <= 1e-10)
          continue;
        found[k++] = p;
      }
    }
    prev = cur;
  }
  if (k == 0)
    return kZero;
  // The angles are measured on the first curve, so swapping the two records can change the point
  // chosen. The result lies on a chord of the second curve and is thus approximate for that curve.
  const OdGePoint3d r = k == 1 ? found[0] : choose(c1, found[0], found[1], index);
  return OdGePoint3d(r.x * L, r.y * L, r.z * L);
}
} // namespace

// --- lookups --------------------------------------------------------------------

CRecHeader* odDgV7FindAssociatedRecord(OdDgDgnV7ToV8Converter* converter, OdUInt32 id)
{
  // Id 0 is what a record without an association linkage answers: it
  // names nothing.
  if (!converter || id == 0 || !converter->rootList())
    return nullptr;
  return converter->rootList()->findByAssocId(id);
}

OdUInt32 odDgV7VerticesCount(const OdDgElementId& id)
{
  // 0 stands for every case without a vertex list: a null id, an element that does not open and
  // one that is not a multi-vertex element. odDgV7ConvertAssociation relies on this to choose
  // between the two intersection classes.
  if (id.isNull())
    return 0;
  OdDgElementPtr e;
  try
  {
    e = id.openObject();
  }
  catch (const OdError&)
  {
    return 0;
  }
  if (e.isNull())
    return 0;
  if (const OdDgMultiVertex2d* v = dynamic_cast<const OdDgMultiVertex2d*>(e.get()))
    return v->getVerticesCount();
  if (const OdDgMultiVertex3d* v = dynamic_cast<const OdDgMultiVertex3d*>(e.get()))
    return v->getVerticesCount();
  return 0;
}

OdSmartPtr<OdDgIntersect2Association> odDgV7CreateIntersect2Association()
{
  return createAssociation<OdDgIntersect2Association>();
}

// --- the V8 association ---------------------------------------------------------

OdDgAssocPointRootPtr odDgV7ConvertAssociation(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& p,
                                               int associative)
{
  // Mode 1 is the only associative one, as in odDgV7AssociatedPoint; the other modes give a null
  // association. The rest needs both the V7 record and its converted element, and a null here is
  // an answer, not an error.
  if (associative != 1 || !converter)
    return OdDgAssocPointRootPtr();
  if (!odDgV7FindAssociatedRecord(converter, p.associationId))
    return OdDgAssocPointRootPtr();
  const OdDgElementId e = converter->findAssociation(p.associationId);
  if (p.kind == IsffAssocPoint::kNone || p.kind > IsffAssocPoint::kIntersection2 || e.isNull())
    return OdDgAssocPointRootPtr();

  // The part common to all kinds. A reference attachment id of 0 goes with targets that were found
  // in the converter's own association map.
  auto base = [&](OdDgAssocPointRoot* a) {
    a->setRefAttachId(0);
    a->setElementId(e.getHandle());
  };
  switch (p.kind)
  {
  case IsffAssocPoint::kLinear:
  {
    OdSmartPtr<OdDgLinearAssociation> a = createAssociation<OdDgLinearAssociation>();
    base(a.get());
    a->setVertexNumber(p.linearVertex);
    a->setNumerator(p.linearNumerator);
    a->setDivisor(p.linearDenominator);
    a->setNVertices(static_cast<OdUInt16>(odDgV7VerticesCount(e)));
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kIntersection:
  case IsffAssocPoint::kIntersection2:
  {
    const OdDgElementId e2 = converter->findAssociation(p.secondAssociationId);
    if (e2.isNull() || p.secondAssociationId == 0)
      return OdDgAssocPointRootPtr();
    // If either element has vertices, the association must also say which segment is meant, and
    // only the Intersect2 class stores that. Two curves without vertices need nothing but the
    // index.
    const OdUInt32 n1 = odDgV7VerticesCount(e), n2 = odDgV7VerticesCount(e2);
    if (n1 != 0 || n2 != 0)
    {
      OdSmartPtr<OdDgIntersect2Association> a = odDgV7CreateIntersect2Association();
      base(a.get());
      a->setSecondRefAttachId(0);
      a->setSecondElementId(e2.getHandle());
      a->setSegment1(p.firstVertex);
      a->setSegment2(p.secondVertex);
      a->setIndex(p.intersectionIndex);
      // The field holds one byte. A count of 300 would be cut to 44, so counts above 255 are
      // written as 0.
      a->setNVertices1(static_cast<OdUInt8>(n1 > 255 ? 0 : n1));
      a->setNVertices2(static_cast<OdUInt8>(n2 > 255 ? 0 : n2));
      return OdDgAssocPointRootPtr(a.get());
    }
    OdSmartPtr<OdDgIntersectAssociation> a = createAssociation<OdDgIntersectAssociation>();
    base(a.get());
    a->setSecondRefAttachId(0);
    a->setSecondElementId(e2.getHandle());
    a->setIndex(p.intersectionIndex);
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kArc:
  {
    OdSmartPtr<OdDgArcAssociation> a = createAssociation<OdDgArcAssociation>();
    base(a.get());
    a->setKeyPoint(p.arcKeyPoint);
    a->setAngle(p.arcAngle);
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kMultiline:
  {
    OdSmartPtr<OdDgMultilineAssociation> a = createAssociation<OdDgMultilineAssociation>();
    base(a.get());
    const bool joint = (p.multilinePacked & 0x80u) != 0;
    // Off a joint the V7 offset counts from the middle of the segment and the V8 one from its
    // start: -0.5 becomes 0 and 0 becomes 0.5. odDgV7ResolveAssociation makes the same shift, and
    // the two must stay alike.
    a->setOffset(joint ? p.multilineOffset : p.multilineOffset + 0.5);
    a->setLineNumber(static_cast<OdUInt16>((p.multilinePacked >> 8) & 0xFu));
    a->setVertexNumber(static_cast<OdUInt16>(p.multilinePacked & 0x7Fu));
    a->setFlagBit8(joint);
    a->setFlagBit9(!joint);
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kBSpline:
  {
    OdSmartPtr<OdDgBSplineCurveAssociation> a = createAssociation<OdDgBSplineCurveAssociation>();
    base(a.get());
    a->setParameter(p.bsplineParameter);
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kProjection:
  {
    OdSmartPtr<OdDgProjectionAssociation> a = createAssociation<OdDgProjectionAssociation>();
    base(a.get());
    a->setVertexNumber(p.projectionVertex);
    a->setFraction(p.projectionFraction);
    return OdDgAssocPointRootPtr(a.get());
  }
  case IsffAssocPoint::kOrigin:
  {
    OdSmartPtr<OdDgOriginAssociation> a = createAssociation<OdDgOriginAssociation>();
    base(a.get());
    a->setOption(1);
    return OdDgAssocPointRootPtr(a.get());
  }
  default:
    return OdDgAssocPointRootPtr();
  }
}

// --- points ---------------------------------------------------------------------

OdGePoint3d odDgV7AssociatedPoint(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& p, int kind)
{
  switch (kind)
  {
  case 1:
    // Only mode 1 follows the association, and a point of no kind has none to follow; otherwise
    // the coordinates stored in the record are the answer.
    return p.kind != IsffAssocPoint::kNone ? odDgV7ResolveAssociation(converter, p) : pointOf(p);
  case 0:
  case 2:
  case 3:
    return pointOf(p);
  default:
    // The mode is a two-bit field: any other value is no mode at all.
    return OdGePoint3d::kOrigin;
  }
}

OdGePoint3d odDgV7ResolveAssociation(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& p)
{
  CRecHeader* T = odDgV7FindAssociatedRecord(converter, p.associationId);
  // The one failure reported by throwing. odDgV7ElementKeyPoint catches it, and recalcRecord turns
  // it into a warning and goes on with the next element.
  if (!T)
    throw OdError(eInvalidInput);
  // The type of the record found decides along with the association's kind, as an association may
  // name a record of a type that does not suit it.
  const OdUInt16 type = T->getType();
  switch (p.kind)
  {
  case IsffAssocPoint::kLinear:
  case IsffAssocPoint::kMultiline:
  case IsffAssocPoint::kProjection:
    if (isLinearType(type))
    {
      // Each kind keeps its vertex in a field of its own; the multiline kind has it in the low
      // seven bits of the packed word.
      const OdUInt32 h = p.kind == IsffAssocPoint::kLinear       ? p.linearVertex
                         : p.kind == IsffAssocPoint::kProjection ? p.projectionVertex
                                                                 : (p.multilinePacked & 0x7Fu);
      OdGePoint3d P, Q;
      if (!segmentOf(T, h, P, Q))
        return kZero;
      if (p.kind == IsffAssocPoint::kLinear)
      {
        // A denominator of 0 would divide by zero: the point stays on the
        // vertex.
        if (p.linearDenominator == 0)
          return P;
        // The cast keeps the division from being an integer one: 1 over 4 lands a quarter of the
        // way from P to Q instead of on P.
        return P + (Q - P) * (static_cast<double>(p.linearNumerator) / p.linearDenominator);
      }
      if (p.kind == IsffAssocPoint::kProjection)
        return P + (Q - P) * p.projectionFraction;
      return P;
    }
    if (type == 36 && p.kind == IsffAssocPoint::kMultiline)
    {
      const OdUInt32 w = p.multilinePacked;
      double f = p.multilineOffset;
      if (!(w & 0x80u))
        f += 0.5;
      // The profiles and their distances are read from the converted multiline, so this gives
      // kZero until that element exists.
      const OdDgElementPtr e = openElement(converter, p.associationId);
      if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(e.get()))
        return odDgV7MultilinePoint(m, w & 0x7Fu, (w >> 8) & 0xFu, (w & 0x80u) != 0, f);
      return kZero;
    }
    // Linear and projection associations on a multiline have no second
    // vertex of their own to run towards: they follow the multiline's path
    // vertex.
    if (type == 36)
    {
      const OdUInt32 vertex = p.kind == IsffAssocPoint::kLinear ? p.linearVertex : p.projectionVertex;
      const OdDgElementPtr e = openElement(converter, p.associationId);
      if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(e.get()))
        if (vertex < m->getPointsCount())
        {
          OdDgMultilinePoint mp;
          if (m->getPoint(vertex, mp) == eOk)
            return mp.point;
        }
    }
    return kZero;
  case IsffAssocPoint::kIntersection:
  case IsffAssocPoint::kIntersection2:
    return odDgV7IntersectionPoint(converter, p.associationId, p.secondAssociationId, p.firstVertex,
                                   p.secondVertex, p.intersectionIndex);
  case IsffAssocPoint::kArc:
  {
    const I_dgArc* arc = odIsffInterface<I_dgArc>(T);
    if (!arc)
      return kZero;
    // Key points 1, 2 and 3 are the centre, the start and the end and come from the record; 0 is
    // the point at the stored angle.
    switch (p.arcKeyPoint)
    {
    case 1:
      return arc->getOrigin();
    case 2:
      return arc->getPointAtAngle(arc->getStartAngle());
    case 3:
      return arc->getPointAtAngle(arc->getStartAngle() + arc->getSweepAngle());
    case 0:
    {
      // The converted curve answers for its own parameterisation; the
      // record's angle is the fallback.
      try
      {
        const OdDgElementPtr e = openElement(converter, p.associationId);
        OdGePoint2d p2;
        OdGePoint3d p3;
        if (const OdDgArc2d* a = dynamic_cast<const OdDgArc2d*>(e.get()))
        {
          if (a->getPointAtParam(p.arcAngle, p2) == eOk)
            return OdGePoint3d(p2.x, p2.y, 0.0);
        }
        else if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(e.get()))
        {
          if (a->getPointAtParam(p.arcAngle, p3) == eOk)
            return p3;
        }
        else if (const OdDgEllipse2d* a = dynamic_cast<const OdDgEllipse2d*>(e.get()))
        {
          if (a->getPointAtParam(p.arcAngle, p2) == eOk)
            return OdGePoint3d(p2.x, p2.y, 0.0);
        }
        else if (const OdDgEllipse3d* a = dynamic_cast<const OdDgEllipse3d*>(e.get()))
        {
          if (a->getPointAtParam(p.arcAngle, p3) == eOk)
            return p3;
        }
      }
      catch (const OdError&)
      {
      }
      // Reached when no element opens, when it is of another class, when it has no point at that
      // parameter, or when one of these steps throws.
      return arc->getPointAtAngle(p.arcAngle);
    }
    default:
      return kZero;
    }
  }
  case IsffAssocPoint::kBSpline:
  {
    // Splines have no fallback to the V7 record: without a converted curve that answers for the
    // parameter, the result is kZero.
    const OdDgElementPtr e = openElement(converter, p.associationId);
    if (const OdDgBSplineCurve2d* c = dynamic_cast<const OdDgBSplineCurve2d*>(e.get()))
    {
      OdGePoint2d q;
      if (c->getPointAtParam(p.bsplineParameter, q) == eOk)
        return OdGePoint3d(q.x, q.y, 0.0);
    }
    else if (const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(e.get()))
    {
      OdGePoint3d q;
      if (c->getPointAtParam(p.bsplineParameter, q) == eOk)
        return q;
    }
    return kZero;
  }
  case IsffAssocPoint::kOrigin:
    // May come back here: when the target is a dimension or a shared cell reference, its key point
    // can be an associated point as well.
    return odDgV7ElementKeyPoint(converter, T);
  default:
    return kZero;
  }
}

OdDgV7Extents odDgV7ComplexExtents(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* components)
{
  // Starts empty and stays so when no component adds a point. Component types not listed below do
  // not widen the box, so callers cannot take a non-empty list to mean a non-empty box.
  OdDgV7Extents box;
  if (!components)
    return box;
  for (OdUInt32 i = 0; i < components->getCount(); ++i)
  {
    CRecHeader* c = components->getAt(i);
    if (!c)
      continue;
    switch (c->getType())
    {
    case 4:
    case 6:
      if (const I_dgShape* s = odIsffInterface<I_dgShape>(c))
        for (int v = 0; v < s->getNumPoints(); ++v)
          box.add(s->getPoint(static_cast<OdUInt32>(v)));
      break;
    case 11:
      if (const I_dgShape* s = odIsffInterface<I_dgShape>(c))
        if (s->getNumPoints() > 2)
          box.add(s->getPoint(2));
      break;
    case 12:
    case 14:
    {
      I_dgRecordsList* nested = c->getRecordsList();
      // The nested box is merged as a whole; an empty one changes nothing.
      if (nested && nested->getCount() > 0)
        box.add(odDgV7ComplexExtents(converter, nested));
      break;
    }
    case 15:
    case 16:
      if (const I_dgArc* a = odIsffInterface<I_dgArc>(c))
      {
        double s = a->getSweepAngle();
        // A sweep of zero is taken as a closed curve; without this all 30 samples would fall on
        // the start point.
        if (std::fabs(s) <= 1e-10)
          s = Od2PI;
        const double start = a->getStartAngle();
        // The curve is measured by points and not exactly: for a full turn they lie 12 degrees
        // apart. The last sample is at 29/30 of the sweep, short of its end.
        for (int k = 0; k < 30; ++k)
          box.add(a->getPointAtAngle(start + k * s / 30.0));
      }
      break;
    default:
      break;
    }
  }
  return box;
}

OdGePoint3d odDgV7IntersectionPoint(OdDgDgnV7ToV8Converter* converter, OdUInt32 firstId, OdUInt32 secondId,
                                    OdUInt32 firstVertex, OdUInt32 secondVertex, OdUInt32 index)
{
  CRecHeader* a = odDgV7FindAssociatedRecord(converter, firstId);
  CRecHeader* b = odDgV7FindAssociatedRecord(converter, secondId);
  // A missing record answers kZero here instead of throwing. Through odDgV7ResolveAssociation only
  // the second one can be missing, since the first was checked there.
  if (!a || !b)
    return kZero;
  const OdUInt16 t1 = a->getType(), t2 = b->getType();
  if (isLinearType(t1) && isLinearType(t2))
  {
    OdGePoint3d a0, a1, b0, b1, out;
    if (!segmentOf(a, firstVertex, a0, a1) || !segmentOf(b, secondVertex, b0, b1))
      return kZero;
    // Two straight lines have at most one meeting point, so the index is not used.
    return intersectLines(a0, a1, b0, b1, out) ? out : kZero;
  }
  if (isLinearType(t1) && isConicType(t2))
    return lineMeetsConic(a, firstVertex, b, index);
  // Arguments are swapped so that the line always comes first, together with its own vertex; a
  // conic's vertex number is not used.
  if (isConicType(t1) && isLinearType(t2))
    return lineMeetsConic(b, secondVertex, a, index);
  if (isConicType(t1) && isConicType(t2))
    return conicMeetsConic(a, b, index);
  // Other pairings, such as one with a multiline or a spline, are not computed.
  return kZero;
}

