// Arc elements: fields from the record, curve queries through the geometry
// library's elliptical arc, drawing, extents, transforms and conversion
// between 2D and 3D.
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/DgArcCache.h"
#include "geometry/DgArcGeometry.h"
#include "geometry/DgArcRecords.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGiGeometry.h"
#include "geometry/DgArcElements.h"

using namespace OdDgArcGeometry;

namespace
{
// Decodes the record afresh on each call and hands back the EArc whatever the outcome; `read` is
// the one sign of a failed read, so a caller that must tell the two apart has to pass it.
EArc arcFields(const OdDgElement& e, bool* read = nullptr)
{
  EArc f(e.is3d());
  const bool ok = f.read(e);
  if (read)
    *read = ok;
  return f;
}

// Changes a copy of the fields and writes it in place; the element is left
// as it was when the record refuses.
OdResult changeArc(OdDgElement& e, const std::function<void(EArc&)>& change)
{
  e.assertWriteEnabled();
  EArc f(e.is3d());
  // Leaving here means `change` never runs on fields that were not read.
  if (!f.read(e))
    return eInvalidInput;
  change(f);
  return f.write(e);
}

// A change through the arc's own setters: the curve tells an associative
// region that uses it as a boundary and marks its graphics changed before
// the value is stored, whether or not the record takes it.
template <class Arc> OdResult setArc(Arc& arc, const std::function<void(EArc&)>& change)
{
  arc.assertWriteEnabled();
  // The notice belongs to the curve interface's own edits. scaleBy and transformRecord call
  // changeArc directly and so do not send it from here.
  arc.notifyGeometryChange(true);
  return changeArc(arc, change);
}

// The key of the curve cache: the raw field bytes, whose length depends on whether the element is
// 2D or 3D. Any differing byte makes odDgCachedArcCurve build the curve again.
OdDgByteArray arcBytes(const OdDgElement& e)
{
  OdDgByteArray b;
  fieldBytes(e, 16, EArc::fieldSize(e.is3d()), b);
  return b;
}

// Area between the arc and its chord.
double segmentArea(const OdGeEllipArc3d& a)
{
  // The circular segment formula with r squared replaced by the product of the radii. Radii 2 and
  // 1 with a sweep of pi give 0.5 * 2 * 1 * pi = pi, half the ellipse. Past half a turn the sine
  // is negative and adds the triangle instead of taking it away. The absolute value makes the
  // direction of the angles irrelevant.
  const double sweep = std::fabs(a.endAng() - a.startAng());
  return 0.5 * a.majorRadius() * a.minorRadius() * (sweep - std::sin(sweep));
}

// The parameter of the curve (from its start) at which the arc length from
// the start reaches `dist`: bisection, bounded in steps, over the curve's
// own range. eInvalidInput for a negative, non-finite or too long distance.
OdResult curveParamAtDist(const OdGeEllipArc3d& a, double dist, double& param)
{
  // A NaN has to be caught here: it compares false with everything, so it would pass the length
  // test below and the bisection would settle on the start angle.
  if (!std::isfinite(dist) || dist < 0.0)
    return eInvalidInput;
  const double s = a.startAng(), e = a.endAng();
  if (a.isCircular())
  {
    // Guards the division. On a circle without radius the start answers for distance 0 and nothing
    // answers for any other; the negated test also catches a NaN radius.
    if (!(a.majorRadius() > 0.0))
      return dist == 0.0 ? (param = s, eOk) : eInvalidInput;
    param = s + dist / a.majorRadius();
    return eOk;
  }
  const double total = ellipseLength(a, s, e);
  // The slack lets a length computed for the end of the curve come back in spite of rounding: for
  // a total of 10, about 1e-8 more is still accepted. The bisection then converges on the end and
  // cannot go past it.
  if (dist > total * (1.0 + 1.e-9) + 1.e-12)
    return eInvalidInput;
  double lo = s, hi = e;
  // Each pass halves the interval, so a range of one turn needs about 50. The cap of 200 ends the
  // loop where rounding keeps the gap from shrinking to the tolerance, as with very large angles.
  for (int i = 0; i < 200 && hi - lo > 1.e-15 * std::max(1.0, std::fabs(hi)); ++i)
  {
    const double mid = 0.5 * (lo + hi);
    if (ellipseLength(a, s, mid) < dist)
      lo = mid;
    else
      hi = mid;
  }
  param = 0.5 * (lo + hi);
  return eOk;
}

// The arc length from the curve's start angle to a parameter, whole turns
// counted at once so that any parameter answers in bounded time.
OdResult curveDistAtParam(const OdGeEllipArc3d& a, double kitParam, double& dist)
{
  if (!std::isfinite(kitParam))
    return eInvalidInput;
  if (a.isCircular())
  {
    // A parameter before the start also gives a positive length: with radius 2, half a radian
    // before the start yields 1.
    dist = std::fabs(a.majorRadius() * (kitParam - a.startAng()));
    return eOk;
  }
  dist = ellipseLength(a, a.startAng(), kitParam);
  return eOk;
}

OdResult paramAtPoint(const EArc& f, const OdGeEllipArc3d& a, const OdGePoint3d& point, double& param,
                      const std::function<OdGePoint3d(double)>& pointAt)
{
  // With an axis gone the ellipse collapses and different angles share one point (cos t equals cos
  // -t), so no single parameter could be given.
  if (std::fabs(f.primary) <= kZero || std::fabs(f.secondary) <= kZero)
    return eInvalidInput;
  // Turns the curve's own parameter into the element's angle. The same mapParameter is used for
  // the opposite direction in `pointAt`, so the code relies on it being its own inverse.
  const double p = f.mapParameter(a.paramOf(point));
  // Lower bounds for both tolerances, so that very tight global settings do not make the arc
  // reject its own points through rounding.
  const double t = std::max(OdGeGlobals::tolerance.equalVector(), 1.5e-8);
  const double t1 = std::max(OdGeGlobals::tolerance.equalPoint(), 1.5e-8);
  // The sweep is signed, so the limits have to be sorted: start 1 with sweep -0.5 gives the range
  // 0.5 to 1.
  const double lo = std::min(f.start, f.start + f.sweep), hi = std::max(f.start, f.start + f.sweep);
  if (p < lo - t || p > hi + t)
    return eInvalidInput;
  // Tolerances grow with the arc, so that an arc of any size answers for
  // its own points.
  const double scale = std::max(1.0, std::max(std::fabs(f.primary), std::fabs(f.secondary)));
  // A parameter within the range does not prove that the point lies on the arc, so it is evaluated
  // back and compared. With t1 at 1.5e-8 and an axis of 100, the points may differ by 1.5e-6; the
  // angle tolerance above is not scaled.
  if (!pointAt(p).isEqualTo(point, OdGeTol(t1 * scale, t)))
    return eInvalidInput;
  // Written after both tests, so a failed query leaves the caller's value alone.
  param = p;
  return eOk;
}

// The comparison that keeps a 3D arc starting where its start angle
// points: the arc is reversed when the point at the start angle on a circle
// of the major radius lies nearer its end.
OdGeEllipArc3d drawnArc3d(const EArc& f)
{
  OdGeEllipArc3d a = f.curve();
  OdGeVector3d x, y, z;
  f.frame(x, y, z);
  // Without a usable frame there is no direction to compare with, and a zero vector cannot be
  // normalised; the curve then stays as built.
  if (z.isZeroLength() || x.isZeroLength())
    return a;
  z.normalize();
  x.normalize();
  const OdGeVector3d dir = x.rotateBy(f.start, z);
  // A probe point for telling the two ends apart; on a true ellipse it need not lie on the curve.
  const OdGePoint3d q = f.origin + dir * a.majorRadius();
  // For a circle of radius 2 with start angle 0, q is (2, 0) in the arc's axes. A curve built from
  // (0, -2) to (2, 0) has its end there and is reversed. The strict comparison leaves a curve
  // alone when both ends are equally far, as on a full turn.
  if (q.distanceTo(a.startPoint()) > q.distanceTo(a.endPoint()))
    a.reverseParam();
  return a;
}

OdGePoint2d xy(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
OdGeVector2d xy(const OdGeVector3d& v) { return OdGeVector2d(v.x, v.y); }

bool strokeArc(const OdGeEllipArc3d& a, OdGePoint3dArray& points, double deviation)
{
  if (std::fabs(a.majorRadius()) > kZero)
    a.appendSamplePoints(a.startAng(), a.endAng(), deviation, points);
  else
  {
    // Two coincident points rather than none, so the result can still be handled as a line with a
    // start and an end.
    points.append(a.center());
    points.append(a.center());
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// 2D

OdDgArc2d::OdDgArc2d()
{
  initNewRecord(16, 0, true);
  // Stores the fields of a default EArc2D, so that a new element already has arc fields for the
  // getters and setters to read.
  giveNewRecord(*this, EArc2D().toBytes());
}

bool OdDgArc2d::hasFields() const
{
  // subWorldDraw asks this before drawing, because the curve getters give no sign of a failed
  // read.
  bool read = false;
  arcFields(*this, &read);
  return read;
}

double OdDgArc2d::getPrimaryAxis() const { return arcFields(*this).primary; }
// Like the other setters, this reads the whole field set, changes one value and writes the set
// back. Nothing has to clear m_cache: the changed bytes no longer match its key.
OdResult OdDgArc2d::setPrimaryAxis(double v) { return setArc(*this, [v](EArc& f) { f.primary = v; }); }
double OdDgArc2d::getSecondaryAxis() const { return arcFields(*this).secondary; }
OdResult OdDgArc2d::setSecondaryAxis(double v) { return setArc(*this, [v](EArc& f) { f.secondary = v; }); }
double OdDgArc2d::getRotationAngle() const { return arcFields(*this).angle; }
OdResult OdDgArc2d::setRotationAngle(double v) { return setArc(*this, [v](EArc& f) { f.angle = v; }); }
OdGePoint2d OdDgArc2d::getOrigin() const { return xy(arcFields(*this).origin); }
OdResult OdDgArc2d::setOrigin(const OdGePoint2d& o)
{
  // EArc holds a 3D origin for both kinds of arc; a 2D one is kept at Z 0.
  return setArc(*this, [&o](EArc& f) { f.origin.set(o.x, o.y, 0.0); });
}
double OdDgArc2d::getStartAngle() const { return arcFields(*this).start; }
OdResult OdDgArc2d::setStartAngle(double v) { return setArc(*this, [v](EArc& f) { f.start = v; }); }
double OdDgArc2d::getSweepAngle() const { return arcFields(*this).sweep; }
OdResult OdDgArc2d::setSweepAngle(double v) { return setArc(*this, [v](EArc& f) { f.sweep = v; }); }

OdGeEllipArc3d OdDgArc2d::getRecordEllipArc() const
{
  const OdDgByteArray bytes = arcBytes(*this);
  // The lambda runs when the cached bytes do not match, and then inside the pool lock that
  // odDgCachedArcCurve holds.
  return odDgCachedArcCurve(*this, m_cache, bytes, [this] { return arcFields(*this).curve(); });
}

OdGeEllipArc2d OdDgArc2d::getEllipArc() const
{
  // Built from the fields on every call, without the cache, and flattened by dropping Z.
  const OdGeEllipArc3d a = arcFields(*this).curve();
  OdGeEllipArc2d out;
  try
  {
    out.set(xy(a.center()), xy(a.majorAxis()), xy(a.minorAxis()), a.majorRadius(), a.minorRadius(), a.startAng(),
            a.endAng());
  }
  catch (const OdError&)
  {
    // Only values the 3D curve already refused reach here; it stands at
    // its centre then.
    out.set(xy(a.center()), OdGeVector2d::kXAxis, OdGeVector2d::kYAxis, 0.0, 0.0, 0.0, 0.0);
  }
  return out;
}

bool OdDgArc2d::getStrokePoints(OdGePoint3dArray& points, double deviation) const
{
  return strokeArc(getRecordEllipArc(), points, deviation);
}

bool OdDgArc2d::getNormal(OdGeVector3d& normal) const
{
  normal = OdGeVector3d::kZAxis;
  return true;
}

OdResult OdDgArc2d::scaleBy(double factor)
{
  return scaleOwnFields(factor, [&] { return changeArc(*this, [factor](EArc& f) { f.scaleBy(factor); }); });
}

OdResult OdDgArc2d::transformRecord(const OdGeMatrix3d& xform)
{
  return changeArc(*this, [&xform](EArc& f) { f.transformBy(xform); });
}

OdResult OdDgArc2d::getStartParam(double& param) const
{
  param = arcFields(*this).start;
  return eOk;
}
OdResult OdDgArc2d::getEndParam(double& param) const
{
  const EArc f = arcFields(*this);
  // The end lies below the start when the sweep is negative: start 1 and sweep -0.5 give 0.5.
  param = f.start + f.sweep;
  return eOk;
}
OdResult OdDgArc2d::getStartPoint(OdGePoint2d& point) const
{
  point = xy(getRecordEllipArc().startPoint());
  return eOk;
}
OdResult OdDgArc2d::getEndPoint(OdGePoint2d& point) const
{
  point = xy(getRecordEllipArc().endPoint());
  return eOk;
}
OdResult OdDgArc2d::getPointAtParam(double param, OdGePoint2d& point) const
{
  const EArc f = arcFields(*this);
  // Callers give angles of the element; the curve may number its points differently, so the
  // parameter is mapped before it is evaluated.
  point = xy(getRecordEllipArc().evalPoint(f.mapParameter(param)));
  return eOk;
}
OdResult OdDgArc2d::getParamAtPoint(const OdGePoint2d& point, double& param) const
{
  const EArc f = arcFields(*this);
  const OdGeEllipArc3d a = getRecordEllipArc();
  return paramAtPoint(f, a, OdGePoint3d(point.x, point.y, 0.0), param, [&](double p) {
    return a.evalPoint(f.mapParameter(p));
  });
}
OdResult OdDgArc2d::getDistAtParam(double param, double& dist) const
{
  return curveDistAtParam(getRecordEllipArc(), arcFields(*this).mapParameter(param), dist);
}
OdResult OdDgArc2d::getParamAtDist(double dist, double& param) const
{
  double kit = 0.0;
  const OdResult r = curveParamAtDist(getRecordEllipArc(), dist, kit);
  // Mapped back from the curve's parameter to the element's angle; on failure `param` is not
  // touched.
  if (r == eOk)
    param = arcFields(*this).mapParameter(kit);
  return r;
}
OdResult OdDgArc2d::getFirstDeriv(double param, OdGeVector2d& deriv) const
{
  OdGeVector3dArray d;
  getRecordEllipArc().evalPoint(arcFields(*this).mapParameter(param), 1, d);
  deriv = xy(d[0]);
  return eOk;
}
OdResult OdDgArc2d::getSecondDeriv(double param, OdGeVector2d& deriv) const
{
  OdGeVector3dArray d;
  getRecordEllipArc().evalPoint(arcFields(*this).mapParameter(param), 2, d);
  // evalPoint fills the array in order of derivative: index 0 is the first, index 1 the second.
  deriv = xy(d[1]);
  return eOk;
}
OdResult OdDgArc2d::getArea(double& area) const
{
  area = segmentArea(getRecordEllipArc());
  // Infinite or NaN radii or angles end here; `area` has been written even when the result is
  // eNotApplicable.
  return std::isfinite(area) ? eOk : eNotApplicable;
}
OdResult OdDgArc2d::reverseCurve()
{
  return setArc(*this, [](EArc& f) {
    // The start must move while the sweep still has its old sign. Start 1 with sweep 0.5 becomes
    // start 1.5 with sweep -0.5, which ends at 1; negating first would put the start at 0.5.
    f.start += f.sweep;
    f.sweep = -f.sweep;
  });
}

OdResult OdDgArc2d::getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol) const
{
  const EArc f = arcFields(*this);
  try
  {
    // The signed axes are compared, so 2 and -2 count as an ellipse, and the circle branch below
    // sees two axes of the same sign. The new curve belongs to the caller in either branch.
    if (std::fabs(f.primary - f.secondary) > tol.equalVector())
    {
      curve = new OdGeEllipArc2d(getEllipArc());
      return eOk;
    }
    OdGeVector2d ref(std::cos(f.angle), std::sin(f.angle));
    double r = f.primary;
    if (r < 0.0)
    {
      // Two equal negative axes are a half turn: -r (cos t X + sin t Y) is the circle of radius r
      // measured from -X. With primary -2 and angle 0, parameter 0 stays at (-2, 0).
      r = -r;
      ref = -ref;
    }
    // The circle is built with rising angles and then reversed for a negative sweep. Start 1 with
    // sweep -0.5 is built from 0.5 to 1 and reversed to run from 1 down to 0.5.
    OdGeCircArc2d* c = f.sweep >= 0.0 ? new OdGeCircArc2d(xy(f.origin), r, f.start, f.start + f.sweep, ref, false)
                                      : new OdGeCircArc2d(xy(f.origin), r, f.start + f.sweep, f.start, ref, false);
    if (f.sweep < 0.0)
      c->reverseParam();
    curve = c;
    return eOk;
  }
  catch (const OdError& e)
  {
    // What the geometry library refuses becomes a result code, and `curve` keeps the value it had.
    return e.code();
  }
}

OdResult OdDgArc2d::setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  auto angleOf = [](const OdGeVector2d& v) {
    // A zero vector has no direction and would divide by zero; it counts as the X axis, angle 0.
    const OdGeVector2d d = v.length() > kZero ? v / v.length() : OdGeVector2d::kXAxis;
    return std::atan2(d.y, d.x);
  };
  if (curve.type() == OdGe::kCircArc2d)
  {
    // The cast relies on the type test before it; any other kind of curve falls through to
    // eWrongObjectType with the record untouched and no notice sent.
    const OdGeCircArc2d& c = static_cast<const OdGeCircArc2d&>(curve);
    return setArc(*this, [&](EArc& f) {
      f.origin.set(c.center().x, c.center().y, 0.0);
      f.primary = f.secondary = c.radius();
      f.angle = angleOf(c.refVec());
      f.start = c.startAng();
      f.sweep = c.isClockWise() ? c.startAng() - c.endAng() : c.endAng() - c.startAng();
    });
  }
  if (curve.type() == OdGe::kEllipArc2d)
  {
    const OdGeEllipArc2d& c = static_cast<const OdGeEllipArc2d&>(curve);
    return setArc(*this, [&](EArc& f) {
      f.origin.set(c.center().x, c.center().y, 0.0);
      f.primary = c.majorRadius();
      f.secondary = c.minorRadius();
      f.angle = angleOf(c.majorAxis());
      f.start = c.startAng();
      f.sweep = c.isClockWise() ? c.startAng() - c.endAng() : c.endAng() - c.startAng();
    });
  }
  return eWrongObjectType;
}

bool OdDgArc2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  // True even when nothing is drawn: false would ask for a separate viewport drawing.
  if (!wd || !hasFields())
    return true;
  wd->geometry().ellipArc(getRecordEllipArc(), nullptr, kOdGiArcSimple);
  return true;
}


OdDgElementPtr OdDgArc2d::convertTo3d() const
{
  bool read = false;
  const EArc f = arcFields(*this, &read);
  // The result is a pointer, so an unreadable record is reported by an exception and not by a
  // code.
  if (!read)
    throw OdError(eInvalidInput);
  EArc3D g;
  g.start = f.start;
  g.sweep = f.sweep;
  g.primary = f.primary;
  g.secondary = f.secondary;
  // The rotation by -angle about Z: its rows are the arc's X and Y axes.
  OdGeVector3d x, y, z;
  f.frame(x, y, z);
  g.rotation = quaternionOfRows(x, y, z);
  g.origin.set(f.origin.x, f.origin.y, 0.0);
  // The size passed is that of the 2D fields being replaced, while the flag before it is for the
  // 3D result; convertTo2d passes the opposite pair.
  return convertRecord(*this, OdDgArc3d::desc(), 16, true, EArc::fieldSize(false), g.toBytes());
}

// ---------------------------------------------------------------------------
// 3D

OdDgArc3d::OdDgArc3d()
{
  initNewRecord(16, 1, true);
  giveNewRecord(*this, EArc3D().toBytes());
}

bool OdDgArc3d::hasFields() const
{
  bool read = false;
  arcFields(*this, &read);
  return read;
}

double OdDgArc3d::getPrimaryAxis() const { return arcFields(*this).primary; }
OdResult OdDgArc3d::setPrimaryAxis(double v) { return setArc(*this, [v](EArc& f) { f.primary = v; }); }
double OdDgArc3d::getSecondaryAxis() const { return arcFields(*this).secondary; }
OdResult OdDgArc3d::setSecondaryAxis(double v) { return setArc(*this, [v](EArc& f) { f.secondary = v; }); }
OdGeQuaternion OdDgArc3d::getRotation() const { return arcFields(*this).rotation; }
OdResult OdDgArc3d::setRotation(const OdGeQuaternion& q)
{
  return setArc(*this, [&q](EArc& f) { f.rotation = q; });
}
OdGePoint3d OdDgArc3d::getOrigin() const { return arcFields(*this).origin; }
OdResult OdDgArc3d::setOrigin(const OdGePoint3d& o) { return setArc(*this, [&o](EArc& f) { f.origin = o; }); }
double OdDgArc3d::getStartAngle() const { return arcFields(*this).start; }
OdResult OdDgArc3d::setStartAngle(double v) { return setArc(*this, [v](EArc& f) { f.start = v; }); }
double OdDgArc3d::getSweepAngle() const { return arcFields(*this).sweep; }
OdResult OdDgArc3d::setSweepAngle(double v) { return setArc(*this, [v](EArc& f) { f.sweep = v; }); }

OdGeVector3d OdDgArc3d::getNormal() const
{
  OdGeVector3d x, y, z;
  arcFields(*this).frame(x, y, z);
  OdGeVector3d n = x.crossProduct(y);
  // A rotation that yields no axes returns the zero vector, so the result is not guaranteed to
  // have unit length.
  return n.isZeroLength() ? n : n.normalize();
}

OdGeEllipArc3d OdDgArc3d::getEllipArc() const
{
  const OdDgByteArray bytes = arcBytes(*this);
  // What is cached is the arc after the possible reversal in drawnArc3d, not the plain f.curve().
  return odDgCachedArcCurve(*this, m_cache, bytes, [this] { return drawnArc3d(arcFields(*this)); });
}

bool OdDgArc3d::getStrokePoints(OdGePoint3dArray& points, double deviation) const
{
  return strokeArc(getEllipArc(), points, deviation);
}

OdResult OdDgArc3d::scaleBy(double factor)
{
  return scaleOwnFields(factor, [&] { return changeArc(*this, [factor](EArc& f) { f.scaleBy(factor); }); });
}

OdResult OdDgArc3d::transformRecord(const OdGeMatrix3d& xform)
{
  return changeArc(*this, [&xform](EArc& f) { f.transformBy(xform); });
}

// Parameters map onto the record's curve (before the start-point
// comparison), whose angles are the element's through mapParameter.
OdResult OdDgArc3d::getStartParam(double& param) const
{
  param = arcFields(*this).start;
  return eOk;
}
OdResult OdDgArc3d::getEndParam(double& param) const
{
  const EArc f = arcFields(*this);
  param = f.start + f.sweep;
  return eOk;
}
OdResult OdDgArc3d::getStartPoint(OdGePoint3d& point) const
{
  // Both end points come from the drawn arc, which may run against the record's curve used by the
  // parameter queries below.
  point = getEllipArc().startPoint();
  return eOk;
}
OdResult OdDgArc3d::getEndPoint(OdGePoint3d& point) const
{
  point = getEllipArc().endPoint();
  return eOk;
}
OdResult OdDgArc3d::getPointAtParam(double param, OdGePoint3d& point) const
{
  const EArc f = arcFields(*this);
  // Built afresh instead of taken from the cache, because a reversal there would change the angles
  // that mapParameter relates to.
  point = f.curve().evalPoint(f.mapParameter(param));
  return eOk;
}
OdResult OdDgArc3d::getParamAtPoint(const OdGePoint3d& point, double& param) const
{
  const EArc f = arcFields(*this);
  const OdGeEllipArc3d a = f.curve();
  return paramAtPoint(f, a, point, param, [&](double p) { return a.evalPoint(f.mapParameter(p)); });
}
OdResult OdDgArc3d::getDistAtParam(double param, double& dist) const
{
  const EArc f = arcFields(*this);
  return curveDistAtParam(f.curve(), f.mapParameter(param), dist);
}
OdResult OdDgArc3d::getParamAtDist(double dist, double& param) const
{
  const EArc f = arcFields(*this);
  double kit = 0.0;
  const OdResult r = curveParamAtDist(f.curve(), dist, kit);
  if (r == eOk)
    param = f.mapParameter(kit);
  return r;
}
OdResult OdDgArc3d::getFirstDeriv(double param, OdGeVector3d& deriv) const
{
  const EArc f = arcFields(*this);
  OdGeVector3dArray d;
  f.curve().evalPoint(f.mapParameter(param), 1, d);
  deriv = d[0];
  return eOk;
}
OdResult OdDgArc3d::getSecondDeriv(double param, OdGeVector3d& deriv) const
{
  const EArc f = arcFields(*this);
  OdGeVector3dArray d;
  f.curve().evalPoint(f.mapParameter(param), 2, d);
  deriv = d[1];
  return eOk;
}
OdResult OdDgArc3d::getArea(double& area) const
{
  // A reversed arc gives the same area, since segmentArea takes the sweep as a magnitude.
  area = segmentArea(getEllipArc());
  return std::isfinite(area) ? eOk : eNotApplicable;
}
OdResult OdDgArc3d::reverseCurve()
{
  return setArc(*this, [](EArc& f) {
    f.start += f.sweep;
    f.sweep = -f.sweep;
  });
}

OdResult OdDgArc3d::getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol) const
{
  const EArc f = arcFields(*this);
  try
  {
    if (std::fabs(f.primary - f.secondary) > tol.equalVector())
    {
      curve = new OdGeEllipArc3d(getEllipArc());
      return eOk;
    }
    OdGeVector3d x, y, z;
    f.frame(x, y, z);
    double r = f.primary;
    if (r < 0.0)
    {
      r = -r;
      // Turning X is enough: the circle takes its Y from the normal and X, so Y turns with it and
      // both negative axes are accounted for.
      x = -x;
    }
    OdGeCircArc3d* c = f.sweep >= 0.0 ? new OdGeCircArc3d(f.origin, z, x, r, f.start, f.start + f.sweep)
                                      : new OdGeCircArc3d(f.origin, z, x, r, f.start + f.sweep, f.start);
    if (f.sweep < 0.0)
      c->reverseParam();
    curve = c;
    return eOk;
  }
  catch (const OdError& e)
  {
    return e.code();
  }
}

OdResult OdDgArc3d::setFromOdGeCurve(const OdGeCurve3d& curve, const void*, const OdGeTol&)
{
  assertWriteEnabled();
  OdGePoint3d center;
  double primary = 0.0, secondary = 0.0, start = 0.0, end = 0.0;
  OdGeVector3d x, z;
  // All values are collected before setArc, so an unsupported type returns without a notice or a
  // change.
  if (curve.type() == OdGe::kCircArc3d)
  {
    const OdGeCircArc3d& c = static_cast<const OdGeCircArc3d&>(curve);
    center = c.center();
    primary = secondary = c.radius();
    x = c.refVec();
    z = c.normal();
    start = c.startAng();
    end = c.endAng();
  }
  else if (curve.type() == OdGe::kEllipArc3d)
  {
    const OdGeEllipArc3d& c = static_cast<const OdGeEllipArc3d&>(curve);
    center = c.center();
    primary = c.majorRadius();
    secondary = c.minorRadius();
    x = c.majorAxis();
    z = c.normal();
    start = c.startAng();
    end = c.endAng();
  }
  else
    return eWrongObjectType;
  // Y completes a right-handed frame: Z (0, 0, 1) and X (1, 0, 0) give (0, 1, 0). A zero normal
  // leaves Y zero, and completeFrame has to deal with the frame before its rows become a
  // quaternion.
  OdGeVector3d y = z.isZeroLength() ? OdGeVector3d() : z.normal().crossProduct(x);
  completeFrame(x, y, z);
  const OdGeQuaternion q = quaternionOfRows(x, y, z);
  return setArc(*this, [&](EArc& f) {
    f.origin = center;
    f.primary = primary;
    f.secondary = secondary;
    f.rotation = q;
    f.start = start;
    // No clockwise case as in 2D: the direction of a 3D curve is carried by its normal, which went
    // into the rotation.
    f.sweep = end - start;
  });
}

bool OdDgArc3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd || !hasFields())
    return true;
  const OdGeEllipArc3d a = getEllipArc();
  const double t = getThickness();
  if (std::fabs(t) <= kZero)
  {
    wd->geometry().ellipArc(a, nullptr, kOdGiArcSimple);
    return true;
  }
  OdGeVector3d n = a.normal();
  // The normal given to the drawing calls is made to point up; one lying flat, with Z near 0, is
  // kept as it is.
  if (n.z < -kZero)
    n = -n;
  if (a.isCircular())
  {
    // Once the normal is flipped, the same positive sweep runs the other way, so it has to begin
    // at the far end. A quarter circle about -Z from (1, 0) to (0, -1) is drawn about +Z from (0,
    // -1) to (1, 0).
    const OdGeVector3d startVec = n.angleTo(a.normal()) > OdHalfPI ? a.endPoint() - a.center()
                                                                    : a.startPoint() - a.center();
    wd->geometry().circularArc(a.center(), a.majorRadius(), n, startVec, a.endAng() - a.startAng(),
                               kOdGiArcSimple);
    return true;
  }
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  // An ellipse with thickness is drawn as a sampled polyline that carries the normal; fewer than
  // two points draw nothing.
  a.getSamplePoints(a.startAng(), a.endAng(),
                    scaledDeviation(*wd, kOdGiMaxDevForCurve, arcFields(*this).origin, wd->geometry()), pts, params);
  if (pts.size() > 1)
  {
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    // Added to the flags already set, so that earlier ones survive.
    traits.setDrawFlags(traits.drawFlags() | 0x400000);
    wd->geometry().polyline(static_cast<OdInt32>(pts.size()), pts.getPtr(), &n, nullptr, -1);
  }
  return true;
}


OdDgElementPtr OdDgArc3d::convertTo2d() const
{
  bool read = false;
  const EArc f = arcFields(*this, &read);
  if (!read)
    throw OdError(eInvalidInput);
  const OdGeEllipArc3d untouched = getEllipArc();
  // A copy: the flattening below touches neither the element nor its cached curve.
  OdGeEllipArc3d projected = untouched;
  OdGeMatrix3d flatten;
  // Takes Z out of the otherwise identity matrix, which makes it a projection onto XY.
  flatten[2][2] = 0.0;
  projected.transformBy(flatten);
  const double ra = std::fabs(projected.majorRadius()), rb = std::fabs(projected.minorRadius());
  // A circle of radius 2 tilted by 60 degrees becomes a 2 by 1 ellipse and passes; edge-on its
  // minor radius is 0 and it becomes a line. NaN radii fail the comparisons and go the same way.
  const bool ellipse = ra > 1.e-5 && rb > 1.e-5 && ra <= 1.e25 && rb <= 1.e25 &&
                       !projected.majorAxis().isParallelTo(projected.minorAxis(), OdGeTol(1.e-5));
  if (!ellipse)
  {
    OdGeExtents3d box;
    // Minimum above maximum marks an empty box, which stands when the arc has no valid extents.
    box.set(OdGePoint3d(1.e20, 1.e20, 1.e20), OdGePoint3d(-1.e20, -1.e20, -1.e20));
    const OdGeExtents3d e = untouched.getGeomExtents();
    if (e.isValidExtents())
      box = e;
    OdGePoint3d a, b;
    projectedLineEnds(projected, f.origin, box, false, a, b);
    return lineFromProjection(*this, a, b);
  }
  // The projection keeps the arc's points; its axes are principal again.
  EArc2D g;
  g.primary = projected.majorRadius();
  g.secondary = projected.minorRadius();
  OdGeVector3d major = projected.majorAxis(), minor = projected.minorAxis();
  // angleTo measures from the major axis to X about +Z, so the sign is turned to get the angle
  // from X. A major axis along +Y gives -3 pi / 2, the same direction as pi / 2.
  if (std::fabs(g.primary) > kZero)
    g.angle = -major.normal().angleTo(OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  else if (std::fabs(g.secondary) > kZero)
    g.angle = -minor.normal().angleTo(OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
  double start = projected.startAng(), sweep = projected.endAng() - projected.startAng();
  if (projected.normal().z < 0.0)
  {
    // Seen from below: the same points run the other way about +Z.
    start = -start;
    sweep = -sweep;
  }
  if (std::isfinite(start))
  {
    start = std::fmod(start, Od2PI);
    // fmod keeps the sign of its first argument, so a negative start needs one more turn to land
    // in the range from 0 to 2 pi.
    if (start < 0.0)
      start += Od2PI;
    // An arc running backwards from 0 starts at 2 pi instead, so a sweep of -1 covers 2 pi down to
    // 2 pi - 1 and no negative angles.
    if (std::fabs(start) <= kZero && sweep < 0.0)
      start += Od2PI;
  }
  g.start = start;
  g.sweep = sweep;
  g.origin.set(f.origin.x, f.origin.y, 0.0);
  return convertRecord(*this, OdDgArc2d::desc(), 16, false, EArc::fieldSize(true), g.toBytes());
}
