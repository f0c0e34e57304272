// Ellipse elements: full ellipses whose curve queries run on the geometry
// library's elliptical arc over 0 to 2 pi, drawn as arcs, filled polygons or
// thick outlines.
#include "geometry/DgClosedGradient.h"
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/DgArcCache.h"
#include "geometry/DgArcGeometry.h"
#include "geometry/DgEllipseRecords.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGiGeometry.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "database/DgDatabase.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgOwnRecordElements.h"

using namespace OdDgArcGeometry;

namespace
{
// Reads the fields afresh from the record on each call. A failed read is reported only through the
// optional flag, so a caller that must tell a real ellipse from an unread one has to pass it.
EEllipse ellipseFields(const OdDgElement& e, bool* read = nullptr)
{
  EEllipse f(e.is3d());
  const bool ok = f.read(e);
  if (read)
    *read = ok;
  return f;
}

// Reads, changes and writes the fields as one step. A record that cannot be read is refused, so
// the starting values of the field object never overwrite it. scaleBy and transformRecord come
// here directly, without the notification that setEllipse sends.
OdResult changeEllipse(OdDgElement& e, const std::function<void(EEllipse&)>& change)
{
  e.assertWriteEnabled();
  EEllipse f(e.is3d());
  if (!f.read(e))
    return eInvalidInput;
  change(f);
  return f.write(e);
}

// A change through the ellipse's own operations: the curve marks its
// graphics changed (telling an associative region that uses it as a
// boundary) before the value is stored, whether or not the record takes it.
template <class Ellipse> OdResult setEllipse(Ellipse& ellipse, const std::function<void(EEllipse&)>& change)
{
  // The write check comes first, so an element not open for writing sends no notification.
  ellipse.assertWriteEnabled();
  ellipse.notifyGeometryChange(true);
  return changeEllipse(ellipse, change);
}

// The raw bytes of the ellipse's fields, which the curve getters hand to the arc cache together
// with the function that builds the curve.
OdDgByteArray ellipseBytes(const OdDgElement& e)
{
  OdDgByteArray b;
  fieldBytes(e, 15, EEllipse::fieldSize(e.is3d()), b);
  return b;
}

// Brings a parameter into [0, 2 pi] in one step, whatever its size; false
// for a parameter that is not a number or infinite.
bool wrap(double& param)
{
  if (!std::isfinite(param))
    return false;
  // Both ends stay as they are: 2 pi is not turned into 0, so the end parameter keeps its value.
  if (param < 0.0 || param > Od2PI)
  {
    // fmod keeps the sign of its first argument, hence the second step: -5 pi / 2 becomes -pi / 2
    // and then 3 pi / 2, while 5 pi becomes pi at once.
    param = std::fmod(param, Od2PI);
    if (param < 0.0)
      param += Od2PI;
  }
  return true;
}

// Length along the curve to a parameter, which is deliberately not wrapped: two turns give twice
// the full length. A circle of radius 2 starting at angle 0 gives 2 pi for the parameter pi,
// without any integration.
OdResult distAtParam(const OdGeEllipArc3d& c, double param, double& dist)
{
  if (!std::isfinite(param))
    return eInvalidInput;
  // Whole turns counted at once rather than one by one: a parameter far
  // from the range answers as quickly as one inside it. A negative one
  // measures backwards from parameter 0.
  if (c.isCircular())
    dist = std::fabs(c.majorRadius() * (param - c.startAng()));
  else
    dist = ellipseLength(c, 0.0, param);
  // Finite input can still overflow with a very large radius. The result is then an error,
  // although dist has already been written.
  return std::isfinite(dist) ? eOk : eInvalidInput;
}

// The inverse of distAtParam for distances of zero and more. A circle is solved directly and any
// other ellipse by halving the range, after whole lengths have been taken off the distance.
OdResult paramAtDist(const OdGeEllipArc3d& c, double dist, double& param)
{
  if (!std::isfinite(dist) || dist < 0.0)
    return eInvalidInput;
  const double full = ellipseLength(c, 0.0, Od2PI);
  // The negated comparison also catches a length that is not a number. An ellipse without a usable
  // length has an answer only for distance 0, which is parameter 0.
  if (!(full > 0.0) || !std::isfinite(full))
  {
    if (dist != 0.0)
      return eInvalidInput;
    param = 0.0;
    return eOk;
  }
  // With a full length of 10, a distance of 25 becomes 5, while 20 leaves a remainder of 0 and is
  // set back to 10. A distance of exactly 10 does not enter here and stays at the end too.
  if (dist > full)
  {
    // Whole lengths off at once; a remainder that is only rounding left of
    // a whole number of lengths stays at the end, as walking down by
    // lengths would leave it.
    dist = std::fmod(dist, full);
    if (dist <= full * 1.e-12)
      dist = full;
  }
  if (c.isCircular())
  {
    param = c.startAng() + dist / c.majorRadius();
    return eOk;
  }
  // The length from 0 grows with the parameter, so the half that holds the answer can be told from
  // the length at the middle.
  double lo = 0.0, hi = Od2PI;
  // About 53 halvings bring 2 pi below the tolerance, as 2 pi / 2^53 is near 7e-16; the count of
  // 200 ends the loop in any case.
  for (int i = 0; i < 200 && hi - lo > 1.e-15; ++i)
  {
    const double mid = 0.5 * (lo + hi);
    if (ellipseLength(c, 0.0, mid) < dist)
      lo = mid;
    else
      hi = mid;
  }
  param = 0.5 * (lo + hi);
  return eOk;
}

OdGePoint2d xy(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
OdGeVector2d xy(const OdGeVector3d& v) { return OdGeVector2d(v.x, v.y); }

// Whether the element is drawn filled, and the fill type to put back.
struct FillState
{
  bool forced = false;
  OdGiFillType saved = kOdGiFillNever;
};

// Readies the traits for a filled drawing and returns what is needed to undo it. The caller must
// put the saved fill type back after drawing when forced is set.
FillState prepareFill(const OdDgGraphicsElement& e, OdGiWorldDraw& wd)
{
  FillState s;
  OdGiSubEntityTraits& traits = wd.subEntityTraits();
  if (!odDgIsClosedAreaFilled(&wd))
    return s;
  if (traits.material())
    traits.setDrawFlags(traits.drawFlags() & ~0x8000u);
  // A thick ellipse keeps the current fill type and forced stays false, so it is drawn as an
  // outline in standard display.
  if (std::fabs(e.getThickness()) <= kZero)
  {
    // The old type has to be saved before the next line replaces it.
    s.saved = traits.fillType();
    traits.setFillType(kOdGiFillAlways);
    s.forced = true;
  }
  return s;
}

// Chords closer to the curve than this part of its radius show nothing a
// coarser stroke would not: a deviation below it (a view zoomed far in, or
// an ellipse far larger than the drawing's units) would only give up to
// the sampler's cap of a quarter of a million points for each stroke.
constexpr double kFinestRelativeDeviation = 1e-8;

// Samples the whole turn from 0 to 2 pi. Drawing, stroking and planar faces all come through here,
// so the lower limit on the deviation holds for each of them.
void strokeEllipse(const OdGeEllipArc3d& c, OdGePoint3dArray& points, double deviation)
{
  // The larger radius sets the limit: radii of 1000 and 10 give 1e-5, so a requested deviation of
  // 1e-9 is raised to 1e-5.
  const double finest = std::max(std::fabs(c.majorRadius()), std::fabs(c.minorRadius())) * kFinestRelativeDeviation;
  // A deviation of zero or less is passed on unchanged, and so is one for radii that are not
  // finite.
  if (deviation > 0.0 && std::isfinite(finest) && deviation < finest)
    deviation = finest;
  c.appendSamplePoints(0.0, Od2PI, deviation, points);
}

void drawOutlineOrArea(OdGiWorldDraw& wd, const OdGeEllipArc3d& c, const FillState& fill)
{
  const OdGiRegenType regen = wd.regenType();
  // Extents and unfilled standard display take the exact arc. A forced fill in standard display,
  // and other regeneration types, get a polygon of sample points.
  if (regen == kOdGiForExtents || (regen == kOdGiStandardDisplay && !fill.forced))
  {
    wd.geometry().ellipArc(c, nullptr, kOdGiArcSimple);
    return;
  }
  OdGePoint3dArray pts;
  // The deviation is worked out for this view at the ellipse's centre, so the polygon's fineness
  // follows the display.
  strokeEllipse(c, pts, scaledDeviation(wd, kOdGiMaxDevForCurve, c.center(), wd.geometry()));
  wd.geometry().polygon(static_cast<OdInt32>(pts.size()), pts.getPtr());
}

} // namespace

// ---------------------------------------------------------------------------
// 2D

OdDgEllipse2d::OdDgEllipse2d()
{
  initNewRecord(15, 0, true);
  // The record gets the fields of a default-made ellipse at once, rather than staying without any.
  giveNewRecord(*this, EEllipse2D().toBytes());
}

// subWorldDraw asks this first and draws nothing when the fields cannot be read.
bool OdDgEllipse2d::hasFields() const
{
  bool read = false;
  ellipseFields(*this, &read);
  return read;
}

double OdDgEllipse2d::getPrimaryAxis() const { return ellipseFields(*this).primary; }
// The sign is not checked here. Negative axes do occur, since reverseCurve stores them, so code
// that needs a radius has to take the absolute value or turn the direction.
OdResult OdDgEllipse2d::setPrimaryAxis(double v) { return setEllipse(*this, [v](EEllipse& f) { f.primary = v; }); }
double OdDgEllipse2d::getSecondaryAxis() const { return ellipseFields(*this).secondary; }
OdResult OdDgEllipse2d::setSecondaryAxis(double v)
{
  return setEllipse(*this, [v](EEllipse& f) { f.secondary = v; });
}
double OdDgEllipse2d::getRotationAngle() const { return ellipseFields(*this).angle; }
OdResult OdDgEllipse2d::setRotationAngle(double v) { return setEllipse(*this, [v](EEllipse& f) { f.angle = v; }); }
OdGePoint2d OdDgEllipse2d::getOrigin() const { return xy(ellipseFields(*this).origin); }
void OdDgEllipse2d::setOrigin(const OdGePoint2d& o)
{
  setEllipse(*this, [&o](EEllipse& f) { f.origin.set(o.x, o.y, 0.0); });
}
void OdDgEllipse2d::setPropertyBit15Flag(bool on)
{
  assertWriteEnabled();
  setPropertyBit15(on);
}

// The 2D ellipse is evaluated as a 3D arc, so that both classes share the helpers for length,
// parameter and stroking. The curve is built from the fields by the function given to the cache.
OdGeEllipArc3d OdDgEllipse2d::getRecordEllipArc() const
{
  const OdDgByteArray bytes = ellipseBytes(*this);
  return odDgCachedArcCurve(*this, m_cache, bytes, [this] { return ellipseFields(*this).curve(); });
}

OdGeEllipArc2d OdDgEllipse2d::getEllipArc() const
{
  const OdGeEllipArc3d a = getRecordEllipArc();
  OdGeEllipArc2d out;
  // The range is fixed at 0 to 2 pi, because the element stands for full ellipses only.
  out.set(xy(a.center()), xy(a.majorAxis()), xy(a.minorAxis()), a.majorRadius(), a.minorRadius(), 0.0, Od2PI);
  return out;
}

bool OdDgEllipse2d::getStrokePoints(OdGePoint3dArray& points, double deviation) const
{
  strokeEllipse(getRecordEllipArc(), points, deviation);
  return true;
}

OdResult OdDgEllipse2d::scaleBy(double factor)
{
  // The change is passed as a function, leaving it to scaleOwnFields when to run it.
  return scaleOwnFields(factor,
                        [&] { return changeEllipse(*this, [factor](EEllipse& f) { f.scaleBy(factor); }); });
}

OdResult OdDgEllipse2d::transformRecord(const OdGeMatrix3d& xform)
{
  return changeEllipse(*this, [&xform](EEllipse& f) { f.transformBy(xform); });
}

OdResult OdDgEllipse2d::getStartParam(double& param) const
{
  param = 0.0;
  return eOk;
}
OdResult OdDgEllipse2d::getEndParam(double& param) const
{
  param = Od2PI;
  return eOk;
}
OdResult OdDgEllipse2d::getStartPoint(OdGePoint2d& point) const
{
  const EEllipse f = ellipseFields(*this);
  // This is the point at parameter 0, found without building the arc: origin (1, 2), primary axis
  // 3 and angle pi / 2 give (1, 5).
  point.set(f.origin.x + f.primary * std::cos(f.angle), f.origin.y + f.primary * std::sin(f.angle));
  return eOk;
}
// A full ellipse ends where it starts.
OdResult OdDgEllipse2d::getEndPoint(OdGePoint2d& point) const { return getStartPoint(point); }
OdResult OdDgEllipse2d::getPointAtParam(double param, OdGePoint2d& point) const
{
  // The parameter is a copy, so wrapping it does not show to the caller. A parameter of 5 pi gives
  // the same point as pi.
  if (!wrap(param))
    return eInvalidInput;
  point = xy(getRecordEllipArc().evalPoint(param));
  return eOk;
}
OdResult OdDgEllipse2d::getParamAtPoint(const OdGePoint2d& point, double& param) const
{
  // The point is placed at z = 0, the plane the 2D ellipse lies in.
  param = getRecordEllipArc().paramOf(OdGePoint3d(point.x, point.y, 0.0));
  return eOk;
}
OdResult OdDgEllipse2d::getDistAtParam(double param, double& dist) const
{
  return distAtParam(getRecordEllipArc(), param, dist);
}
OdResult OdDgEllipse2d::getParamAtDist(double dist, double& param) const
{
  return paramAtDist(getRecordEllipArc(), dist, param);
}
OdResult OdDgEllipse2d::getFirstDeriv(double param, OdGeVector2d& deriv) const
{
  if (!wrap(param))
    return eInvalidInput;
  OdGeVector3dArray d;
  getRecordEllipArc().evalPoint(param, 1, d);
  // The array holds the derivatives in order, the first one at index 0.
  deriv = xy(d[0]);
  return eOk;
}
OdResult OdDgEllipse2d::getSecondDeriv(double param, OdGeVector2d& deriv) const
{
  if (!wrap(param))
    return eInvalidInput;
  OdGeVector3dArray d;
  getRecordEllipArc().evalPoint(param, 2, d);
  // Two derivatives were asked for, so the second is at index 1.
  deriv = xy(d[1]);
  return eOk;
}
OdResult OdDgEllipse2d::getArea(double& area) const
{
  const EEllipse f = ellipseFields(*this);
  // The axes enter with their stored signs: 3 and 2 give 6 pi, -3 and 2 give -6 pi.
  area = OdPI * f.primary * f.secondary;
  return eOk;
}
OdResult OdDgEllipse2d::reverseCurve()
{
  // The two changes cancel out at the start point: primary axis 3 at angle 0 becomes -3 at angle
  // pi, which is still +3 along x. The direction across the major axis is turned round, so the
  // curve runs the other way. The angle is not wrapped, so a second call restores the axis and
  // leaves the angle 2 pi larger.
  return setEllipse(*this, [](EEllipse& f) {
    f.primary = -f.primary;
    f.angle += OdPI;
  });
}

OdResult OdDgEllipse2d::getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol&) const
{
  const EEllipse f = ellipseFields(*this);
  // The signed values are compared, so axes -3 and 3, as a reversed circle has them, give an
  // elliptical arc and not a circle.
  if (std::fabs(f.primary - f.secondary) > kZero)
  {
    curve = new OdGeEllipArc2d(getEllipArc());
    return eOk;
  }
  OdGeVector2d ref(std::cos(f.angle), std::sin(f.angle));
  double r = f.primary;
  // Both axes are negative here. Turning the reference direction along with the radius keeps the
  // start point: -3 along x is the same as 3 along -x.
  if (r < 0.0)
  {
    r = -r;
    ref = -ref;
  }
  try
  {
    // The caller owns the new curve. If the constructor throws, curve is not assigned and the
    // error's code is returned.
    curve = new OdGeCircArc2d(xy(f.origin), r, 0.0, Od2PI, ref, false);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

OdResult OdDgEllipse2d::setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  auto angleOf = [](const OdGeVector2d& v) { return std::atan2(v.y, v.x); };
  // Only closed curves are taken, since the record has no start or sweep to hold a partial arc;
  // such a curve ends in eWrongObjectType with nothing changed.
  if (curve.type() == OdGe::kCircArc2d && curve.isClosed())
  {
    const OdGeCircArc2d& c = static_cast<const OdGeCircArc2d&>(curve);
    return setEllipse(*this, [&](EEllipse& f) {
      f.origin.set(c.center().x, c.center().y, 0.0);
      f.primary = f.secondary = c.radius();
      // The reference direction becomes the rotation, so the start point of the circle is kept.
      f.angle = angleOf(c.refVec());
    });
  }
  if (curve.type() == OdGe::kEllipArc2d && curve.isClosed())
  {
    const OdGeEllipArc2d& c = static_cast<const OdGeEllipArc2d&>(curve);
    return setEllipse(*this, [&](EEllipse& f) {
      f.origin.set(c.center().x, c.center().y, 0.0);
      f.primary = c.majorRadius();
      f.secondary = c.minorRadius();
      f.angle = angleOf(c.majorAxis());
    });
  }
  return eWrongObjectType;
}

OdUInt32 OdDgEllipse2d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgCurveElement2d::subSetAttributes(traits) | 0x40;
}

bool OdDgEllipse2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  // An ellipse whose fields cannot be read counts as drawn, with nothing output.
  if (!wd || !hasFields())
    return true;
  // A gradient fills the area first; in standard display its outline flag
  // asks for the ellipse's own drawing on top.
  bool gradientOutline = false, baseResult = true;
  const bool gradient = odDgDrawClosedGradient(*this, wd, gradientOutline);
  if (gradient)
  {
    baseResult = OdDgCurveElement2d::subWorldDraw(wd);
    if (wd->regenType() != kOdGiStandardDisplay || !gradientOutline)
      return baseResult;
  }
  const FillState fill = prepareFill(*this, *wd);
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  traits.setDrawFlags(traits.drawFlags() | 0x400000);
  drawOutlineOrArea(*wd, getRecordEllipArc(), fill);
  // Put back before the base class draws, so that the forced fill covers the ellipse alone.
  if (fill.forced)
    traits.setFillType(fill.saved);
  // With a gradient the base drawing has already run above, so its result is returned instead of
  // drawing twice.
  return gradient ? baseResult : OdDgCurveElement2d::subWorldDraw(wd);
}


OdDgElementPtr OdDgEllipse2d::convertTo3d() const
{
  bool read = false;
  const EEllipse f = ellipseFields(*this, &read);
  // Without this, an unreadable record would be converted into an ellipse made of starting values.
  if (!read)
    throw OdError(eInvalidInput);
  EEllipse3D g;
  g.primary = f.primary;
  g.secondary = f.secondary;
  OdGeVector3d x, y, z;
  // The 2D angle is turned into three axes, and these into the quaternion that the 3D fields hold.
  f.frame(x, y, z);
  g.rotation = quaternionOfRows(x, y, z);
  g.origin.set(f.origin.x, f.origin.y, 0.0);
  // The size passed is that of the 2D fields being replaced, while the new bytes have the 3D
  // layout.
  return convertRecord(*this, OdDgEllipse3d::desc(), 15, true, EEllipse::fieldSize(false), g.toBytes());
}

// ---------------------------------------------------------------------------
// 3D

OdDgEllipse3d::OdDgEllipse3d()
{
  initNewRecord(15, 1, true);
  giveNewRecord(*this, EEllipse3D().toBytes());
}

bool OdDgEllipse3d::hasFields() const
{
  bool read = false;
  ellipseFields(*this, &read);
  return read;
}

double OdDgEllipse3d::getPrimaryAxis() const { return ellipseFields(*this).primary; }
OdResult OdDgEllipse3d::setPrimaryAxis(double v) { return setEllipse(*this, [v](EEllipse& f) { f.primary = v; }); }
double OdDgEllipse3d::getSecondaryAxis() const { return ellipseFields(*this).secondary; }
OdResult OdDgEllipse3d::setSecondaryAxis(double v)
{
  return setEllipse(*this, [v](EEllipse& f) { f.secondary = v; });
}
OdGeQuaternion OdDgEllipse3d::getRotation() const { return ellipseFields(*this).rotation; }
void OdDgEllipse3d::setRotation(const OdGeQuaternion& q)
{
  // The quaternion is stored as given, without being normalised here.
  setEllipse(*this, [&q](EEllipse& f) { f.rotation = q; });
}
OdGePoint3d OdDgEllipse3d::getOrigin() const { return ellipseFields(*this).origin; }
OdResult OdDgEllipse3d::setOrigin(const OdGePoint3d& o)
{
  return setEllipse(*this, [&o](EEllipse& f) { f.origin = o; });
}
void OdDgEllipse3d::setPropertyBit15Flag(bool on)
{
  assertWriteEnabled();
  setPropertyBit15(on);
}

// The curve behind the 3D queries, stroking and drawing, taken through the element's cache as in
// the 2D class.
OdGeEllipArc3d OdDgEllipse3d::getEllipArc() const
{
  const OdDgByteArray bytes = ellipseBytes(*this);
  return odDgCachedArcCurve(*this, m_cache, bytes, [this] { return ellipseFields(*this).curve(); });
}

bool OdDgEllipse3d::getStrokePoints(OdGePoint3dArray& points, double deviation) const
{
  strokeEllipse(getEllipArc(), points, deviation);
  return true;
}

bool OdDgEllipse3d::getNormal(OdGeVector3d& normal) const
{
  const OdGeEllipArc3d c = getEllipArc();
  // Taken from the axis directions, so it follows the sense in which the curve runs and turns over
  // after reverseCurve. The result is false when the product has almost no length; normal has been
  // written even then.
  normal = c.majorAxis().crossProduct(c.minorAxis());
  return normal.length() > kZero;
}

OdResult OdDgEllipse3d::scaleBy(double factor)
{
  return scaleOwnFields(factor,
                        [&] { return changeEllipse(*this, [factor](EEllipse& f) { f.scaleBy(factor); }); });
}

OdResult OdDgEllipse3d::transformRecord(const OdGeMatrix3d& xform)
{
  return changeEllipse(*this, [&xform](EEllipse& f) { f.transformBy(xform); });
}

OdResult OdDgEllipse3d::getStartParam(double& param) const
{
  param = 0.0;
  return eOk;
}
OdResult OdDgEllipse3d::getEndParam(double& param) const
{
  param = Od2PI;
  return eOk;
}
OdResult OdDgEllipse3d::getStartPoint(OdGePoint3d& point) const
{
  const EEllipse f = ellipseFields(*this);
  OdGeVector3d x, y, z;
  f.frame(x, y, z);
  // The axis is brought to unit length first, because a rotation that is not normalised would
  // scale the distance. An axis of zero length cannot be normalised and gives the origin.
  point = f.origin + (x.isZeroLength() ? x : x.normal()) * f.primary;
  return eOk;
}
OdResult OdDgEllipse3d::getEndPoint(OdGePoint3d& point) const { return getStartPoint(point); }
OdResult OdDgEllipse3d::getPointAtParam(double param, OdGePoint3d& point) const
{
  if (!wrap(param))
    return eInvalidInput;
  point = getEllipArc().evalPoint(param);
  return eOk;
}
OdResult OdDgEllipse3d::getParamAtPoint(const OdGePoint3d& point, double& param) const
{
  param = getEllipArc().paramOf(point);
  return eOk;
}
OdResult OdDgEllipse3d::getDistAtParam(double param, double& dist) const
{
  return distAtParam(getEllipArc(), param, dist);
}
OdResult OdDgEllipse3d::getParamAtDist(double dist, double& param) const
{
  return paramAtDist(getEllipArc(), dist, param);
}
OdResult OdDgEllipse3d::getFirstDeriv(double param, OdGeVector3d& deriv) const
{
  if (!wrap(param))
    return eInvalidInput;
  OdGeVector3dArray d;
  getEllipArc().evalPoint(param, 1, d);
  deriv = d[0];
  return eOk;
}
OdResult OdDgEllipse3d::getSecondDeriv(double param, OdGeVector3d& deriv) const
{
  if (!wrap(param))
    return eInvalidInput;
  OdGeVector3dArray d;
  getEllipArc().evalPoint(param, 2, d);
  deriv = d[1];
  return eOk;
}
OdResult OdDgEllipse3d::getArea(double& area) const
{
  const EEllipse f = ellipseFields(*this);
  area = OdPI * f.primary * f.secondary;
  return eOk;
}
OdResult OdDgEllipse3d::reverseCurve()
{
  // A half turn about the major axis: the start point stays, the ellipse
  // runs the other way.
  return setEllipse(*this, [](EEllipse& f) {
    OdGeVector3d x, y, z;
    f.frame(x, y, z);
    // Turning two of the three axes keeps the frame right-handed. The quarter point, which lay at
    // +secondary along y, now lies at -secondary.
    f.rotation = quaternionOfRows(x, -y, -z);
  });
}

OdResult OdDgEllipse3d::getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  const EEllipse f = ellipseFields(*this);
  if (std::fabs(f.primary - f.secondary) > kZero)
  {
    curve = new OdGeEllipArc3d(getEllipArc());
    return eOk;
  }
  OdGeVector3d x, y, z;
  f.frame(x, y, z);
  double r = f.primary;
  // As in 2D, radius and reference direction turn together, which keeps the start point; the
  // normal stays as it is.
  if (r < 0.0)
  {
    r = -r;
    x = -x;
  }
  try
  {
    curve = new OdGeCircArc3d(f.origin, z, x, r, 0.0, Od2PI);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

OdResult OdDgEllipse3d::setFromOdGeCurve(const OdGeCurve3d& curve, const void*, const OdGeTol&)
{
  assertWriteEnabled();
  // The values are gathered before anything is stored, so an unsupported curve returns with no
  // notification sent and the record untouched.
  OdGePoint3d center;
  double primary = 0.0, secondary = 0.0;
  OdGeVector3d x, y, z;
  if (curve.type() == OdGe::kCircArc3d && curve.isClosed())
  {
    const OdGeCircArc3d& c = static_cast<const OdGeCircArc3d&>(curve);
    center = c.center();
    primary = secondary = c.radius();
    x = c.refVec();
    z = c.normal();
    // A circle has no minor axis to ask for, so the third direction is made from the normal and
    // the reference vector, giving a right-handed frame.
    y = z.crossProduct(x);
  }
  else if (curve.type() == OdGe::kEllipArc3d && curve.isClosed())
  {
    const OdGeEllipArc3d& c = static_cast<const OdGeEllipArc3d&>(curve);
    center = c.center();
    primary = c.majorRadius();
    secondary = c.minorRadius();
    x = c.majorAxis();
    y = c.minorAxis();
    z = c.normal();
  }
  else
    return eWrongObjectType;
  const OdGeQuaternion q = quaternionOfRows(x, y, z);
  return setEllipse(*this, [&](EEllipse& f) {
    f.origin = center;
    f.primary = primary;
    f.secondary = secondary;
    f.rotation = q;
  });
}

OdUInt32 OdDgEllipse3d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgCurveElement3d::subSetAttributes(traits) | 0x40;
}

bool OdDgEllipse3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd || !hasFields())
    return true;
  // A gradient fills the area first; in standard display its outline flag
  // asks for the ellipse's own drawing on top.
  bool gradientOutline = false, baseResult = true;
  const bool gradient = odDgDrawClosedGradient(*this, wd, gradientOutline);
  if (gradient)
  {
    baseResult = OdDgCurveElement3d::subWorldDraw(wd);
    if (wd->regenType() != kOdGiStandardDisplay || !gradientOutline)
      return baseResult;
  }
  const FillState fill = prepareFill(*this, *wd);
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const EEllipse f = ellipseFields(*this);
  const OdGeEllipArc3d c = getEllipArc();
  // A material that asks for a mapper lays its texture in the ellipse's
  // own frame, facing up, from the corner of its axes' box.
  OdDgMapperScope mapperScope(traits);
  {
    OdGeVector3d x, y, z;
    f.frame(x, y, z);
    // An ellipse seen from behind gets its normal turned: (0, 0, -1) becomes (0, 0, 1). The y axis
    // must be made again afterwards, or the frame would be left-handed.
    if (z.z < -kZero)
      z = -z;
    y = z.crossProduct(x);
    // For an unrotated ellipse at the origin with axes 3 and 2 the corner is (-3, -2, 0).
    const OdGePoint3d corner = f.origin - x * f.primary - y * f.secondary;
    odDgLendMaterialMapper(*this, *wd, odDgModelToWorldScale(wd->geometry()),
                           OdDgMaterialMapperPlacement{f.origin, corner, x, y, z}, mapperScope, nullptr, true);
  }
  // Thick ellipses are sent as a circle or as a polyline with a normal; flat ones share the 2D
  // drawing.
  if (std::fabs(getThickness()) > kZero)
  {
    OdGeVector3d x, y, z;
    f.frame(x, y, z);
    if (std::fabs(f.primary - f.secondary) <= kZero)
      wd->geometry().circle(f.origin, std::fabs(f.primary), z);
    else
    {
      traits.setDrawFlags(traits.drawFlags() | 0x400000);
      // The normal given to the polyline sets the direction of the thickness, so a downward one is
      // turned up first. The circle above keeps the ellipse's own normal.
      if (z.z < -kZero)
        z = -z;
      OdGePoint3dArray pts;
      strokeEllipse(c, pts, scaledDeviation(*wd, kOdGiMaxDevForCurve, f.origin, wd->geometry()));
      wd->geometry().polyline(static_cast<OdInt32>(pts.size()), pts.getPtr(), &z, nullptr, -1);
    }
  }
  else
  {
    traits.setDrawFlags(traits.drawFlags() | 0x400000);
    drawOutlineOrArea(*wd, c, fill);
  }
  if (fill.forced)
    traits.setFillType(fill.saved);
  return gradient ? baseResult : OdDgCurveElement3d::subWorldDraw(wd);
}


// Projects the ellipse onto the xy plane. The result is a 2D ellipse, or a line element when the
// projection collapses, so callers cannot count on the class.
OdDgElementPtr OdDgEllipse3d::convertTo2d() const
{
  bool read = false;
  const EEllipse f = ellipseFields(*this, &read);
  if (!read)
    throw OdError(eInvalidInput);
  OdGeEllipArc3d projected = getEllipArc();
  // The matrix starts as the identity; clearing this one entry drops z and leaves x and y alone.
  OdGeMatrix3d flatten;
  flatten[2][2] = 0.0;
  projected.transformBy(flatten);
  const double ra = std::fabs(projected.majorRadius()), rb = std::fabs(projected.minorRadius());
  // An ellipse standing upright on the plane projects to a segment: its axes become parallel or
  // one radius falls to zero. Radii above 1e25 are treated in the same way.
  const bool degenerate = ra <= kZero || rb <= kZero || ra > 1.e25 || rb > 1.e25 ||
                          projected.majorAxis().isParallelTo(projected.minorAxis(), OdGeTol(1.e-6));
  if (degenerate)
  {
    OdGePoint3d a, b;
    projectedLineEnds(projected, f.origin, projected.getGeomExtents(), true, a, b);
    return lineFromProjection(*this, a, b);
  }
  EEllipse2D g;
  g.primary = projected.majorRadius();
  g.secondary = projected.minorRadius();
  // angleTo measures counterclockwise from the axis to x, so the sign is turned to get the angle
  // from x to the axis. An axis along +y measures 3 pi / 2 and gives -3 pi / 2, the same direction
  // as pi / 2.
  g.angle = -projected.majorAxis().normal().angleTo(OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  g.origin.set(f.origin.x, f.origin.y, 0.0);
  // Here the 3D fields are the ones replaced, so their size is passed.
  return convertRecord(*this, OdDgEllipse2d::desc(), 15, false, EEllipse::fieldSize(true), g.toBytes());
}

bool OdDgEllipse2d::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  OdGePoint3dArray stroke;
  // Stroking returns true for any ellipse, so the result is that of adding the loop. The deviation
  // comes from the face data, not from a view.
  return getStrokePoints(stroke, planarFaceDeviation(data)) && addPlanarFaceLoop(data, stroke);
}

bool OdDgEllipse3d::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  OdGePoint3dArray stroke;
  // The points keep their 3D positions; no flattening is done here before the loop is added.
  return getStrokePoints(stroke, planarFaceDeviation(data)) && addPlanarFaceLoop(data, stroke);
}
