// The entity classes' accessors over their DXF groups, with extents,
// transforms and explode where the geometry is simple enough to work here.

#include <charconv>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "DbBlockWalk.h"
#include "DbEntityHelpers.h"
#include "DbIdCursor.h"
#include "DbNameKey.h"
#include "OdDbModelerEntities.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTable.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxClass.h"

// Reads and writes entity geometry straight from the DXF groups of each object: getters decode
// groups on demand, setters replace them. Planar entities keep their points in the plane of the
// normal, so getters convert to world coordinates, setters convert back, and a new normal is
// stored before the points that depend on it. The lightweight polyline differs: it keeps a typed
// copy of its vertices and plane, tied to the body's version, and makes the vertex groups later.
// Extents and explosions of compound entities are put together from those of their parts, with
// odDbCloneEntity supplying copies.
#define DB_DEFINE_ENTITY(ClassName, ParentName, DxfName)                                               \
  DB_DEFINE_MEMBERS(ClassName, ParentName)                                                             \
  ClassName::ClassName() = default;                                                                    \
  OdString ClassName::dxfName() const                                                                  \
  {                                                                                                    \
    static const OdString name(L##DxfName);                                                            \
    return name;                                                                                       \
  }

RX_DEFINE_BUILTIN_MEMBERS(OdDbCurve, OdDbEntity, nullptr)
OdDbCurve::OdDbCurve() = default;

namespace
{
// Subclass markers that name the section a group is looked up in. One code can have different
// meanings in different sections, so the marker goes along with the read or write. An arc uses two
// of them: kCircle for its centre and radius, kArc for its angles.
const char* const kLine = "AcDbLine";
const char* const kCircle = "AcDbCircle";
const char* const kArc = "AcDbArc";
const char* const kEllipse = "AcDbEllipse";
const char* const kPoint = "AcDbPoint";
const char* const kLwpoly = "AcDbPolyline";
const char* const kSpline = "AcDbSpline";
const char* const kText = "AcDbText";
const char* const kMText = "AcDbMText";
const char* const kHatch = "AcDbHatch";
const char* const kViewport = "AcDbViewport";
const char* const kLeader = "AcDbLeader";
const char* const kDimension = "AcDbDimension";
const char* const kImage = "AcDbRasterImage";
const char* const kOle = "AcDbOle2Frame";
const char* const kXline = "AcDbXline";
const char* const kRay = "AcDbRay";
const char* const kShape = "AcDbShape";

OdGeVector3d toVector(const OdGePoint3d& p)
{
  return OdGeVector3d(p.x, p.y, p.z);
}
OdGePoint3d toPoint(const OdGeVector3d& v)
{
  return OdGePoint3d(v.x, v.y, v.z);
}

// Points held in the object coordinate system of a normal.
// The plane of the world's z axis is the world itself (the arbitrary axis
// rule gives the x and y axes): most entities lie in it, and making the
// plane's matrix for each of their points was most of a walk over them.
bool isWorldPlane(const OdGeVector3d& normal)
{
  // The comparison is exact. A normal that is off by a rounding step takes the way through the
  // matrices, which is slower but gives the right point too.
  return normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
}

OdGePoint3d ocsToWorld(const OdGePoint3d& p, const OdGeVector3d& normal)
{
  if (isWorldPlane(normal))
    return p;
  OdGePoint3d w = p;
  return w.transformBy(OdGeMatrix3d::planeToWorld(normal));
}
OdGePoint3d worldToOcs(const OdGePoint3d& p, const OdGeVector3d& normal)
{
  if (isWorldPlane(normal))
    return p;
  OdGePoint3d o = p;
  return o.transformBy(OdGeMatrix3d::worldToPlane(normal));
}

OdDbObjectId idOfHandle(const OdDbObject* pObject, OdUInt64 handle)
{
  OdDbDatabase* pDb = pObject->database();
  // Handle 0 refers to nothing in a drawing, so it gives a null id, as does an object that is in
  // no database.
  if (!pDb || handle == 0)
    return OdDbObjectId();
  return pDb->getOdDbObjectId(OdDbHandle(handle));
}

OdDbObjectId styleByName(const OdDbObject* pObject, std::string_view name)
{
  OdDbDatabase* pDb = pObject->database();
  if (!pDb)
    return OdDbObjectId();
  // A text that names no style uses the one called Standard, so an empty name is replaced before
  // the lookup.
  if (name.empty())
    name = "Standard";
  return odDbRecordByName(pDb, pDb->getTextStyleTableId(), name);
}

// The text classes store their style by name, not by id. A null id, or one that leads to no table
// record, gives an empty name, which styleByName later reads as Standard.
std::string recordNameUtf8(const OdDbObjectId& id)
{
  OdDbObject* p = dbObjectOf(id);
  if (!p || !p->isKindOf(OdDbSymbolTableRecord::desc()))
    return std::string();
  return odDbDxfUtf8(static_cast<OdDbSymbolTableRecord*>(p)->getName());
}

// Extents of a circle of a normal: the box of the circle's plane bounds.
void addCircleBox(OdGeExtents3d& e, const OdGePoint3d& c, double r, const OdGeVector3d& n)
{
  // Along each axis a circle reaches r times the sine of the angle between that axis and the
  // normal. With r 5 and normal (0,0,1) this gives 5, 5 and 0, a flat box; with normal (1,0,0) it
  // gives 0, 5 and 5. The normal must have unit length, and max keeps a component that rounding
  // has pushed past 1 from giving the root of a negative number.
  const double ex = r * std::sqrt(std::max(0.0, 1.0 - n.x * n.x));
  const double ey = r * std::sqrt(std::max(0.0, 1.0 - n.y * n.y));
  const double ez = r * std::sqrt(std::max(0.0, 1.0 - n.z * n.z));
  e.addPoint(OdGePoint3d(c.x - ex, c.y - ey, c.z - ez));
  e.addPoint(OdGePoint3d(c.x + ex, c.y + ey, c.z + ez));
}

// Points along an arc in its plane, for extents (the end points and every
// quadrant point the arc passes).
void addArcPoints(OdGeExtents3d& e, const OdGePoint3d& ocsCenter, double r, double a0, double a1,
                  const OdGeVector3d& n)
{
  const double twoPi = 2 * 3.14159265358979323846;
  // The sweep runs counterclockwise from a0 and is brought above 0 and up to a full turn, so equal
  // angles mean a whole circle. From 350 to 10 degrees the difference is -340, which becomes 20.
  double sweep = std::fmod(a1 - a0, twoPi);
  if (sweep <= 0)
    sweep += twoPi;
  auto add = [&](double a) {
    e.addPoint(ocsToWorld(OdGePoint3d(ocsCenter.x + r * std::cos(a), ocsCenter.y + r * std::sin(a), ocsCenter.z), n));
  };
  add(a0);
  add(a0 + sweep);
  // Begins at the first multiple of a quarter turn that is not before a0. For an arc from 350 to
  // 370 degrees that is 360, whose point is added; the next, 450, lies past the end and stops the
  // loop.
  const double first = std::ceil(a0 / (twoPi / 4)) * (twoPi / 4);
  for (double a = first; a < a0 + sweep; a += twoPi / 4)
    add(a);
}

// Circles and arcs keep centre, radius, thickness and normal in the same
// circle section; these serve both classes.
OdGePoint3d circleCenter(const OdDbDxfGroups& g)
{
  return ocsToWorld(g.getPoint(10, OdGePoint3d(), kCircle), normalOf(g, kCircle));
}

void setCircleCenter(OdDbDxfGroups& g, const OdGePoint3d& c)
{
  g.setPoint(10, worldToOcs(c, normalOf(g, kCircle)), kCircle);
}

void setCircleRadius(OdDbDxfGroups& g, double r)
{
  // The negated test also refuses NaN. Zero, negative and infinite radii throw before the stored
  // radius is touched, for circles and arcs alike.
  if (!(r > 0.0) || !std::isfinite(r))
    throw OdError(eInvalidInput);
  g.setDouble(40, r, kCircle);
}

// A new normal keeps the centre where it stands in the world.
void setCircleNormal(OdDbDxfGroups& g, const OdGeVector3d& n)
{
  const OdGePoint3d c = circleCenter(g);
  setNormalOf(g, n, kCircle);
  setCircleCenter(g, c);
}

// The world point at an angle of a circle's own plane.
OdGePoint3d circlePointAt(const OdDbDxfGroups& g, double r, double a)
{
  // The centre is read raw, because the angle is measured in the circle's own plane; the step to
  // world coordinates comes last.
  const OdGePoint3d c = g.getPoint(10, OdGePoint3d(), kCircle);
  return ocsToWorld(OdGePoint3d(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z), normalOf(g, kCircle));
}

double normalizedAngle(double a)
{
  const double twoPi = 2 * 3.14159265358979323846;
  // fmod keeps the sign of its first argument, so -90 degrees stays -90 and is then lifted to 270,
  // while a full turn becomes 0. Arc angles are stored through this, in the range from 0 up to but
  // not including 360 degrees.
  a = std::fmod(a, twoPi);
  return a < 0 ? a + twoPi : a;
}

// Tells whether a matrix keeps shapes similar: the images of the three axes must be equally long
// and at right angles to one another. Circles, arcs and ellipses are refused otherwise, since an
// unequal scale would turn a circle into an ellipse. Mirroring passes, so a caller for whom it
// matters asks for the determinant itself.
bool rigidScale(const OdGeMatrix3d& m, double& scale)
{
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis, z = OdGeVector3d::kZAxis;
  x.transformBy(m);
  y.transformBy(m);
  z.transformBy(m);
  const double sx = x.length(), sy = y.length(), sz = z.length();
  // Set before the test, so the caller finds a number here even when the answer is false and has
  // to go by the return value.
  scale = sx;
  // The tolerance grows with scales above 1 and stays at 1e-9 below them. A dot product carries
  // two lengths, hence the further factor sx in those tests.
  const double tol = 1e-9 * std::max(1.0, sx);
  return std::fabs(sx - sy) <= tol && std::fabs(sx - sz) <= tol && std::fabs(x.dotProduct(y)) <= tol * sx &&
         std::fabs(x.dotProduct(z)) <= tol * sx && std::fabs(y.dotProduct(z)) <= tol * sx;
}
} // namespace

void odDbPointsInSection(const OdDbDxfGroups& g, const char* marker, int code, OdGePoint3dArray& points)
{
  const OdDbDxfGroups::Section s = g.section(marker);
  if (!s.found())
    return;
  double v;
  // A group of the code itself opens a new point; code + 10 and code + 20 then fill y and z of the
  // newest one, and stay 0 when missing. An x that cannot be read still opens a point at 0, so
  // that the points after it keep their numbers. A y or z before the first point is passed over.
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    if (grp.code == code)
      points.append(OdGePoint3d(OdDbDxfGroups::parseDouble(grp.value, v) ? v : 0.0, 0, 0));
    else if (!points.isEmpty() && (grp.code == code + 10 || grp.code == code + 20) &&
             OdDbDxfGroups::parseDouble(grp.value, v))
    {
      OdGePoint3d& p = points[points.length() - 1];
      (grp.code == code + 10 ? p.y : p.z) = v;
    }
  }
}

OdGePoint2dArray odDbPlanePointsInSection(const OdDbDxfGroups& g, const char* marker, int code)
{
  OdGePoint3dArray points;
  odDbPointsInSection(g, marker, code, points);
  OdGePoint2dArray out;
  for (unsigned i = 0; i < points.length(); ++i)
    out.append(OdGePoint2d(points[i].x, points[i].y));
  return out;
}

// ---------------------------------------------------------------------------
// Line

DB_DEFINE_ENTITY(OdDbLine, OdDbCurve, "LINE")

OdGePoint3d OdDbLine::startPoint() const { return m_groups.getPoint(10, OdGePoint3d(), kLine); }
void OdDbLine::setStartPoint(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p, kLine); }
OdGePoint3d OdDbLine::endPoint() const { return m_groups.getPoint(11, OdGePoint3d(), kLine); }
void OdDbLine::setEndPoint(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(11, p, kLine); }
double OdDbLine::thickness() const { return m_groups.getDouble(39, 0.0, kLine); }
void OdDbLine::setThickness(double t) { dxfGroupsForWrite().setDouble(39, t, kLine); }
OdGeVector3d OdDbLine::normal() const { return normalOf(m_groups, kLine); }
void OdDbLine::setNormal(const OdGeVector3d& n) { setNormalOf(dxfGroupsForWrite(), n, kLine); }

OdResult OdDbLine::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d e;
  e.addPoint(startPoint());
  e.addPoint(endPoint());
  extents = e;
  return eOk;
}

OdResult OdDbLine::transformBy(const OdGeMatrix3d& xform)
{
  OdGePoint3d a = startPoint(), b = endPoint();
  setStartPoint(a.transformBy(xform));
  setEndPoint(b.transformBy(xform));
  // The normal is turned only when the line has one stored; otherwise each move would add groups
  // the line did not have. A transform that squashes the normal to nothing leaves the old one.
  if (m_groups.has(210, kLine))
  {
    OdGeVector3d n = normal();
    n.transformBy(xform);
    if (!n.isZeroLength())
      setNormal(n);
  }
  return eOk;
}

// ---------------------------------------------------------------------------
// Circle and arc (centre in object coordinates in files)

DB_DEFINE_ENTITY(OdDbCircle, OdDbCurve, "CIRCLE")

OdGePoint3d OdDbCircle::center() const { return circleCenter(m_groups); }
void OdDbCircle::setCenter(const OdGePoint3d& c) { setCircleCenter(dxfGroupsForWrite(), c); }
double OdDbCircle::radius() const { return m_groups.getDouble(40, 0.0, kCircle); }
void OdDbCircle::setRadius(double r) { setCircleRadius(dxfGroupsForWrite(), r); }
double OdDbCircle::thickness() const { return m_groups.getDouble(39, 0.0, kCircle); }
void OdDbCircle::setThickness(double t) { dxfGroupsForWrite().setDouble(39, t, kCircle); }
OdGeVector3d OdDbCircle::normal() const { return normalOf(m_groups, kCircle); }
void OdDbCircle::setNormal(const OdGeVector3d& n) { setCircleNormal(dxfGroupsForWrite(), n); }

OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d e;
  addCircleBox(e, center(), radius(), normal());
  extents = e;
  return eOk;
}

OdResult OdDbCircle::transformBy(const OdGeMatrix3d& xform)
{
  double s;
  if (!rigidScale(xform, s))
    return eCannotScaleNonUniformly;
  // Centre and normal are read before the first write. setNormal rewrites the stored centre for
  // its new plane, so the moved centre is set after it and has the last word.
  OdGePoint3d c = center();
  OdGeVector3d n = normal();
  n.transformBy(xform);
  setNormal(n.normalize());
  setCenter(c.transformBy(xform));
  setRadius(radius() * s);
  return eOk;
}

DB_DEFINE_ENTITY(OdDbArc, OdDbCurve, "ARC")

OdGePoint3d OdDbArc::center() const { return circleCenter(m_groups); }
void OdDbArc::setCenter(const OdGePoint3d& c) { setCircleCenter(dxfGroupsForWrite(), c); }
double OdDbArc::radius() const { return m_groups.getDouble(40, 0.0, kCircle); }
void OdDbArc::setRadius(double r) { setCircleRadius(dxfGroupsForWrite(), r); }
// Files hold arc angles in degrees, callers get radians. An arc without groups 50 and 51 reads as
// 0 to 360 degrees, a whole circle.
double OdDbArc::startAngle() const { return m_groups.getDouble(50, 0.0, kArc) * kDegree; }
void OdDbArc::setStartAngle(double a) { dxfGroupsForWrite().setDouble(50, normalizedAngle(a) / kDegree, kArc); }
double OdDbArc::endAngle() const { return m_groups.getDouble(51, 360.0, kArc) * kDegree; }
// normalizedAngle turns a full turn into 0, so an arc set from 0 to 2 pi is stored as 0 and 0. Its
// extents still come out right, because addArcPoints takes equal angles for a whole circle.
void OdDbArc::setEndAngle(double a) { dxfGroupsForWrite().setDouble(51, normalizedAngle(a) / kDegree, kArc); }
double OdDbArc::thickness() const { return m_groups.getDouble(39, 0.0, kCircle); }
OdGeVector3d OdDbArc::normal() const { return normalOf(m_groups, kCircle); }
void OdDbArc::setNormal(const OdGeVector3d& n) { setCircleNormal(dxfGroupsForWrite(), n); }

OdGePoint3d OdDbArc::startPoint() const { return circlePointAt(m_groups, radius(), startAngle()); }

OdGePoint3d OdDbArc::endPoint() const { return circlePointAt(m_groups, radius(), endAngle()); }

OdResult OdDbArc::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d e;
  // The raw centre goes in, since addArcPoints works in the arc's plane and converts each point
  // itself.
  addArcPoints(e, m_groups.getPoint(10, OdGePoint3d(), kCircle), radius(), startAngle(), endAngle(), normal());
  extents = e;
  return eOk;
}

OdResult OdDbArc::transformBy(const OdGeMatrix3d& xform)
{
  double s;
  if (!rigidScale(xform, s))
    return eCannotScaleNonUniformly;
  // Works with the end points rather than the angles: the plane of the new normal can have other
  // axes, so the angles are measured anew from the moved points. All three points are taken here,
  // before setNormal and the other writes change what the getters return.
  OdGePoint3d c = center(), p0 = startPoint(), p1 = endPoint();
  OdGeVector3d n = normal();
  n.transformBy(xform);
  n.normalize();
  // A mirroring turns the arc round: the ends swap.
  if (xform.det() < 0)
    std::swap(p0, p1);
  setNormal(n);
  c.transformBy(xform);
  p0.transformBy(xform);
  p1.transformBy(xform);
  setCenter(c);
  setRadius(radius() * s);
  // The moved points go into the plane of the new normal, where atan2 around the centre gives the
  // angles that the setters expect.
  const OdGePoint3d oc = worldToOcs(c, n), o0 = worldToOcs(p0, n), o1 = worldToOcs(p1, n);
  setStartAngle(std::atan2(o0.y - oc.y, o0.x - oc.x));
  setEndAngle(std::atan2(o1.y - oc.y, o1.x - oc.x));
  return eOk;
}

// ---------------------------------------------------------------------------
// Ellipse (world coordinates in files)

DB_DEFINE_ENTITY(OdDbEllipse, OdDbCurve, "ELLIPSE")

OdGePoint3d OdDbEllipse::center() const { return m_groups.getPoint(10, OdGePoint3d(), kEllipse); }
void OdDbEllipse::setCenter(const OdGePoint3d& c) { dxfGroupsForWrite().setPoint(10, c, kEllipse); }
OdGeVector3d OdDbEllipse::majorAxis() const { return toVector(m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kEllipse)); }
OdGeVector3d OdDbEllipse::normal() const { return normalOf(m_groups, kEllipse); }
double OdDbEllipse::radiusRatio() const { return m_groups.getDouble(40, 1.0, kEllipse); }
// The ellipse keeps its parameters in radians in the file, unlike the arc's degrees, so kDegree
// does not appear here.
double OdDbEllipse::startAngle() const { return m_groups.getDouble(41, 0.0, kEllipse); }
double OdDbEllipse::endAngle() const { return m_groups.getDouble(42, 2 * 3.14159265358979323846, kEllipse); }
OdGeVector3d OdDbEllipse::minorAxis() const
{
  // Not stored but derived: the major axis turned a quarter about the normal and shortened by the
  // ratio. Normal (0,0,1), major axis (4,0,0) and ratio 0.5 give (0,2,0). The normal must have
  // unit length for the ratio to hold.
  return normal().crossProduct(majorAxis()) * radiusRatio();
}

void OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
                      double radiusRatio, double startAngle, double endAngle)
{
  // The ratio may be at most 1, so the axis given has to be the longer one. The test comes before
  // the first write, and a refused call leaves the ellipse unchanged.
  if (!(radiusRatio > 0.0 && radiusRatio <= 1.0) || majorAxis.isZeroLength())
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setPoint(10, center, kEllipse);
  g.setPoint(11, toPoint(majorAxis), kEllipse);
  setNormalOf(g, unitNormal, kEllipse);
  g.setDouble(40, radiusRatio, kEllipse);
  g.setDouble(41, startAngle, kEllipse);
  g.setDouble(42, endAngle, kEllipse);
}

bool OdDbEllipse::isClosed() const
{
  // Closed when the range is one full turn, but also when both ends are equal: getGeomExtents adds
  // 2 pi when t1 is not beyond t0 and so takes that case for a full turn too.
  return std::fabs(endAngle() - startAngle() - 2 * 3.14159265358979323846) < 1e-9 ||
         std::fabs(endAngle() - startAngle()) < 1e-12;
}

OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdGePoint3d c = center();
  const OdGeVector3d a = majorAxis(), b = minorAxis();
  double t0 = startAngle(), t1 = endAngle();
  if (t1 <= t0)
    t1 += 2 * 3.14159265358979323846;
  OdGeExtents3d e;
  // Sampled finely enough for a box within a small fraction of the axes,
  // plus the exact extremes of each coordinate inside the range.
  auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
  e.addPoint(at(t0));
  e.addPoint(at(t1));
  const double comps[3][2] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}};
  for (const auto& ab : comps)
  {
    // Each coordinate has the form a cos t + b sin t, whose extremes lie at atan2(b, a) and each
    // half turn from it. As atan2 lies between -pi and pi, k from -2 to 4 covers at least the
    // stretch from -pi to 3 pi; values outside the arc are dropped.
    const double base = std::atan2(ab[1], ab[0]);
    for (int k = -2; k <= 4; ++k)
    {
      const double t = base + k * 3.14159265358979323846;
      if (t >= t0 && t <= t1)
        e.addPoint(at(t));
    }
  }
  extents = e;
  return eOk;
}

OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& xform)
{
  double s;
  if (!rigidScale(xform, s))
    return eCannotScaleNonUniformly;
  OdGePoint3d c = center();
  OdGeVector3d a = majorAxis(), n = normal();
  a.transformBy(xform);
  n.transformBy(xform);
  double t0 = startAngle(), t1 = endAngle();
  if (xform.det() < 0)
  {
    // Mirrored: keep the normal's sense by turning the parameters round.
    n = -n;
    const double twoPi = 2 * 3.14159265358979323846;
    const double n0 = twoPi - t1, n1 = twoPi - t0;
    t0 = n0;
    t1 = n1;
  }
  set(c.transformBy(xform), n.normalize(), a, radiusRatio(), t0, t1);
  return eOk;
}

// ---------------------------------------------------------------------------
// Point

DB_DEFINE_ENTITY(OdDbPoint, OdDbEntity, "POINT")

OdGePoint3d OdDbPoint::position() const { return m_groups.getPoint(10, OdGePoint3d(), kPoint); }
void OdDbPoint::setPosition(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p, kPoint); }
double OdDbPoint::thickness() const { return m_groups.getDouble(39, 0.0, kPoint); }
OdGeVector3d OdDbPoint::normal() const { return normalOf(m_groups, kPoint); }
double OdDbPoint::ecsRotation() const { return m_groups.getDouble(50, 0.0, kPoint) * kDegree; }

OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d(position(), position());
  return eOk;
}

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& xform)
{
  OdGePoint3d p = position();
  setPosition(p.transformBy(xform));
  return eOk;
}

// ---------------------------------------------------------------------------
// Lightweight polyline

DB_DEFINE_ENTITY(OdDbPolyline, OdDbCurve, "LWPOLYLINE")

namespace
{
// What the vertex groups and every reader take for none: no bulge group is
// written for a zero bulge, and a negative width (or none) draws with the
// constant width.
bool isOwnBulge(double bulge) { return bulge != 0.0; }
bool isOwnWidth(double width) { return width >= 0.0; }

// A part kept only once some vertex needs it: made with the value meaning
// none for each of the `count` vertices before, and room for one more.
template <class T> void makePart(std::vector<T>& part, std::size_t count, const T& none)
{
  // A part that exists already has an entry for each earlier vertex and is left alone.
  if (!part.empty())
    return;
  part.reserve(count + 1);
  part.assign(count, none);
}
} // namespace

// Gathers one vertex from parallel lists. The bulge and width lists are either empty, which means
// none for all vertices, or exactly as long as m_points. The methods that change the list have to
// keep it so, or an index would run past the shorter one.
OdDbPolyline::Vertex OdDbPolyline::VertexList::at(std::size_t i) const
{
  Vertex vx;
  vx.x = m_points[i].x;
  vx.y = m_points[i].y;
  vx.bulge = bulge(i);
  vx.startWidth = startWidth(i);
  vx.endWidth = endWidth(i);
  return vx;
}

void OdDbPolyline::VertexList::set(std::size_t i, const Vertex& vx)
{
  m_points[i] = OdGePoint2d(vx.x, vx.y);
  // The first real bulge makes its list for all vertices, filled with 0, before entry i is
  // written; widths go the same way with -1. Once a list is there it also takes the values meaning
  // none, so that a bulge set back to 0 is really cleared.
  if (m_bulges.empty() && isOwnBulge(vx.bulge))
    m_bulges.assign(size(), 0.0);
  if (!m_bulges.empty())
    m_bulges[i] = vx.bulge;
  if (m_widths.empty() && (isOwnWidth(vx.startWidth) || isOwnWidth(vx.endWidth)))
    m_widths.assign(size(), Widths{-1.0, -1.0});
  if (!m_widths.empty())
    m_widths[i] = Widths{vx.startWidth, vx.endWidth};
}

void OdDbPolyline::VertexList::insert(std::size_t i, const Vertex& vx)
{
  // The size from before the insertion is needed by makePart: m_points is already one longer by
  // the time the other lists are made.
  const std::size_t had = size();
  m_points.insert(m_points.begin() + std::ptrdiff_t(i), OdGePoint2d(vx.x, vx.y));
  if (!m_bulges.empty() || isOwnBulge(vx.bulge))
  {
    makePart(m_bulges, had, 0.0);
    m_bulges.insert(m_bulges.begin() + std::ptrdiff_t(i), vx.bulge);
  }
  if (!m_widths.empty() || isOwnWidth(vx.startWidth) || isOwnWidth(vx.endWidth))
  {
    makePart(m_widths, had, Widths{-1.0, -1.0});
    m_widths.insert(m_widths.begin() + std::ptrdiff_t(i), Widths{vx.startWidth, vx.endWidth});
  }
}

void OdDbPolyline::VertexList::append(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges)
{
  const std::size_t had = size(), count = had + points.size();
  m_points.reserve(count);
  m_points.insert(m_points.end(), points.begin(), points.end());
  // Surplus bulges are ignored and missing ones count as 0. With 3 vertices held and 4 points
  // added with bulges 0 and 0.5, a list that was empty is brought to 3 zeros, takes the two given
  // and is filled up to 7.
  const std::size_t given = std::min<std::size_t>(points.size(), bulges.size());
  if (!m_bulges.empty() || std::any_of(bulges.begin(), bulges.begin() + given, isOwnBulge))
  {
    m_bulges.reserve(count);
    m_bulges.resize(had, 0.0);
    m_bulges.insert(m_bulges.end(), bulges.begin(), bulges.begin() + given);
    m_bulges.resize(count, 0.0);
  }
  if (!m_widths.empty())
  {
    m_widths.reserve(count);
    m_widths.resize(count, Widths{-1.0, -1.0});
  }
}

void OdDbPolyline::VertexList::erase(std::size_t i)
{
  m_points.erase(m_points.begin() + std::ptrdiff_t(i));
  if (!m_bulges.empty())
    m_bulges.erase(m_bulges.begin() + std::ptrdiff_t(i));
  if (!m_widths.empty())
    m_widths.erase(m_widths.begin() + std::ptrdiff_t(i));
}

void OdDbPolyline::VertexList::clear() { *this = VertexList(); }

void OdDbPolyline::VertexList::shrink()
{
  m_points.shrink_to_fit();
  m_bulges.shrink_to_fit();
  m_widths.shrink_to_fit();
}

const OdDbPolyline::VertexList& OdDbPolyline::vertices() const
{
  // The version is the whole test for freshness: writing to the body changes it, and the next call
  // reads again. What comes back refers to the cache itself, so it must not be held across a
  // change to the polyline.
  if (m_cacheVersion == bodyVersion())
    return m_vertexCache;
  // The plane and the widths are read in the walk that reads the vertices:
  // a read of each alone walked past every vertex group when the group is
  // missing or comes after them (the normal does). While the version is
  // current the accessors answer from these copies.
  m_cacheVersion = bodyVersion();
  m_cachedElevation = 0.0;
  m_cachedThickness = 0.0;
  m_cachedConstantWidth = 0.0;
  m_cachedNormal = OdGeVector3d::kZAxis;
  m_cachedClosed = false;
  // Set in code: the vertices are the typed ones, their groups not yet made.
  const bool typed = bodyDeferred();
  VertexList& out = m_vertexCache;
  // Typed vertices are newer than the groups and exist nowhere else, so they must not be cleared.
  // In that state the walk below reads just the plane, the widths and the flags.
  if (!typed)
    out.clear();
  const OdDbDxfGroups::Section s = m_groups.section(kLwpoly);
  if (!s.found())
    return out;
  // The first group of each code counts, as for the groups' own reads.
  std::size_t elevationAt = OdDbDxfGroups::npos, thicknessAt = OdDbDxfGroups::npos,
              widthAt = OdDbDxfGroups::npos, normalAt = OdDbDxfGroups::npos, flagsAt = OdDbDxfGroups::npos;
  double v;
  // A vertex is complete once the next begins or the groups end.
  Vertex pending;
  bool hasPending = false;
  bool sized = false;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    const std::size_t at = pos;
    pos += OdDbDxfGroups::kHeader + g.value.size();
    switch (g.code)
    {
    case 38:
      elevationAt = std::min(elevationAt, at);
      continue;
    case 39:
      thicknessAt = std::min(thicknessAt, at);
      continue;
    case 43:
      widthAt = std::min(widthAt, at);
      continue;
    case 70:
      flagsAt = std::min(flagsAt, at);
      continue;
    case 90:
      // The stored count sizes the list once, so that it does not grow by
      // doubling and then shrink; a count the groups left cannot hold is
      // not believed.
      if (!typed && !sized)
      {
        sized = true;
        OdInt64 count;
        if (OdDbDxfGroups::parseInt(g.value, count) && count > 0)
          out.reserve(std::min<std::size_t>(std::size_t(count), (s.end - pos) / OdDbDxfGroups::kHeader));
      }
      continue;
    case 210:
      normalAt = std::min(normalAt, at);
      continue;
    default:
      break;
    }
    // While the vertices are typed, vertex groups still in the body are out of date and are passed
    // over.
    if (typed)
      continue;
    if (g.code == 10)
    {
      if (hasPending)
        out.push_back(pending);
      pending = Vertex();
      hasPending = true;
      if (OdDbDxfGroups::parseDouble(g.value, v))
        pending.x = v;
      continue;
    }
    // A number before the first group 10 belongs to no vertex, and one that cannot be read leaves
    // the default that Vertex() set.
    if (!hasPending || !OdDbDxfGroups::parseDouble(g.value, v))
      continue;
    switch (g.code)
    {
    case 20:
      pending.y = v;
      break;
    case 40:
      pending.startWidth = v;
      break;
    case 41:
      pending.endWidth = v;
      break;
    case 42:
      pending.bulge = v;
      break;
    default:
      break;
    }
  }
  if (hasPending)
    out.push_back(pending);
  if (!typed)
    out.shrink();
  // The positions noted in the walk are decoded after it. A code that was not met, or a value that
  // cannot be read, leaves the default set at the top.
  auto readDouble = [&](std::size_t at, double& value) {
    if (at != OdDbDxfGroups::npos && OdDbDxfGroups::parseDouble(m_groups.at(at).value, v))
      value = v;
  };
  readDouble(elevationAt, m_cachedElevation);
  readDouble(thicknessAt, m_cachedThickness);
  readDouble(widthAt, m_cachedConstantWidth);
  if (normalAt != OdDbDxfGroups::npos)
    m_cachedNormal = normalFrom(m_groups.pointAt(normalAt, s.end, OdGePoint3d(0, 0, 1)));
  OdInt64 flags;
  if (flagsAt != OdDbDxfGroups::npos && OdDbDxfGroups::parseInt(m_groups.at(flagsAt).value, flags))
    m_cachedClosed = (flags & 1) != 0;
  return out;
}

void OdDbPolyline::setVertices(VertexList&& vertices)
{
  // Kept typed: drawing, extents and moves read them as they are, and the
  // groups are made only when the body is asked for as groups.
  ownGroupsForWrite();
  // The next vertices() finds the version changed and reads the plane again, but leaves these
  // vertices in place because the body is marked as deferred.
  m_vertexCache = std::move(vertices);
  deferBody();
}

void OdDbPolyline::writeDeferredBody()
{
  writeVertexGroups(m_vertexCache);
}

// Rebuilds the whole body in one pass: old vertex groups are dropped, the new ones go in at one
// spot, and the other groups are copied in their order. Groups outside the section, extended data
// among them, come through unchanged.
void OdDbPolyline::writeVertexGroups(const VertexList& vertices)
{
  OdDbDxfGroups& body = m_groups;
  OdDbDxfGroups::Section s = body.section(kLwpoly);
  if (!s.found())
  {
    // Writing a count of 0 makes the section. The walk below then puts the true count in its
    // place.
    body.setInt(90, 0, kLwpoly);
    s = body.section(kLwpoly);
  }
  OdDbDxfGroups rebuilt;
  rebuilt.reserve(body.storedSize() + vertices.size() * 56);
  // The count goes before the vertices when the section has none.
  bool hasCount = body.find(90, s.begin, s.end) != OdDbDxfGroups::npos;
  auto putVertices = [&]() {
    if (!hasCount)
    {
      rebuilt.append(90, OdInt64(vertices.size()));
      hasCount = true;
    }
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
      const Vertex vx = vertices.at(i);
      rebuilt.append(10, vx.x);
      rebuilt.append(20, vx.y);
      if (vx.startWidth >= 0.0)
        rebuilt.append(40, vx.startWidth);
      if (vx.endWidth >= 0.0)
        rebuilt.append(41, vx.endWidth);
      if (vx.bulge != 0.0)
        rebuilt.append(42, vx.bulge);
    }
  };
  bool placed = false;
  for (std::size_t pos = 0; pos < body.byteSize();)
  {
    const OdDbDxfGroups::Group g = body.at(pos);
    const std::size_t next = pos + OdDbDxfGroups::kHeader + g.value.size();
    const bool inside = pos >= s.begin && pos < s.end;
    if (inside)
    {
      // Within this section these codes belong to vertices. The constant width is 43 and the
      // closed flag is in 70, so neither is lost.
      if (g.code == 10 || g.code == 20 || g.code == 40 || g.code == 41 || g.code == 42 || g.code == 91)
      {
        pos = next;
        continue;
      }
      if (g.code == 90)
      {
        rebuilt.append(90, OdInt64(vertices.size()));
        pos = next;
        continue;
      }
      // The vertices go in before the normal, or at the section's end when it has none. The call
      // after the loop serves a section that ends the body, where no group stands at s.end to set
      // it off.
      if (g.code == 210 && !placed)
      {
        putVertices();
        placed = true;
      }
    }
    if (!placed && pos == s.end)
    {
      putVertices();
      placed = true;
    }
    rebuilt.append(g.code, g.value);
    pos = next;
  }
  if (!placed)
    putVertices();
  body = std::move(rebuilt);
  // Entities are many: no room left over in each.
  body.shrink();
}

unsigned int OdDbPolyline::numVerts() const
{
  return unsigned(vertices().size());
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint2d& point) const
{
  const VertexList& v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  point = v.point(index);
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint3d& point) const
{
  OdGePoint2d p;
  // The call for the 2D point does more than fetch it: it brings the cache up to date, so the
  // cached elevation and normal used next are current.
  getPointAt(index, p);
  point = ocsToWorld(OdGePoint3d(p.x, p.y, m_cachedElevation), m_cachedNormal);
}

double OdDbPolyline::getBulgeAt(unsigned int index) const
{
  const VertexList& v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  return v.bulge(index);
}

void OdDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
  const VertexList& v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  // Each end of a segment falls back to the constant width by itself. With constant width 2 and
  // stored widths -1 and 0 the result is 2 and 0, because 0 is a width of its own.
  const double c = m_cachedConstantWidth;
  startWidth = isOwnWidth(v.startWidth(index)) ? v.startWidth(index) : c;
  endWidth = isOwnWidth(v.endWidth(index)) ? v.endWidth(index) : c;
}

OdDbPolyline::SegType OdDbPolyline::segType(unsigned int index) const
{
  const VertexList& v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  // kPoint, kLine and kArc are values of SegType here: inside the class those names hide the
  // section markers spelled the same above.
  if (v.size() == 1)
    return kPoint;
  // The last vertex starts a segment only in a closed polyline, where the modulo below leads from
  // it back to the first.
  if (index + 1 == v.size() && !isClosed())
    return kEmpty;
  const OdGePoint2d& a = v.point(index);
  const OdGePoint2d& b = v.point((index + 1) % v.size());
  if (a.x == b.x && a.y == b.y)
    return kCoincident;
  return std::fabs(v.bulge(index)) > 1e-10 ? kArc : kLine;
}

// Adds a vertex at the end without rebuilding the groups, which matters when a polyline is made
// vertex by vertex. False means that nothing was changed and addVertexAt takes the general way:
// for an empty polyline, or a section without vertex or count groups.
bool OdDbPolyline::appendVertex(const Vertex& vx)
{
  const std::size_t had = vertices().size();
  if (had == 0)
    return false;
  // The cache is the newer copy in this state, so the vertex is added there alone. The cache
  // version is set by hand because the plane read with it still holds.
  if (bodyDeferred())
  {
    ownGroupsForWrite();
    m_vertexCache.push_back(vx);
    m_cacheVersion = bodyVersion();
    return true;
  }
  // The two positions hold as long as the body has not changed since the last append. Otherwise
  // one walk finds the end of the last vertex group and the first count group again.
  if (m_appendVersion != bodyVersion())
  {
    const OdDbDxfGroups::Section s = m_groups.section(kLwpoly);
    if (!s.found())
      return false;
    std::size_t vertexEnd = OdDbDxfGroups::npos, countAt = OdDbDxfGroups::npos;
    for (std::size_t pos = s.begin; pos < s.end; pos = m_groups.next(pos))
    {
      const int code = m_groups.codeAt(pos);
      if (code == 10 || code == 20 || code == 40 || code == 41 || code == 42 || code == 91)
        vertexEnd = m_groups.next(pos);
      else if (code == 90 && countAt == OdDbDxfGroups::npos)
        countAt = pos;
    }
    if (vertexEnd == OdDbDxfGroups::npos || countAt == OdDbDxfGroups::npos)
      return false;
    m_appendAt = vertexEnd;
    m_countAt = countAt;
  }
  OdDbDxfGroups& body = dxfGroupsForWrite();
  std::size_t at = m_appendAt;
  // Inserts a group and steps past it, so that the groups land in the order of the calls.
  auto put = [&](int code, double value) {
    const std::string text = OdDbDxfGroups::formatDouble(value);
    body.insert(at, code, text);
    at = body.next(at);
  };
  put(10, vx.x);
  put(20, vx.y);
  if (vx.startWidth >= 0.0)
    put(40, vx.startWidth);
  if (vx.endWidth >= 0.0)
    put(41, vx.endWidth);
  if (vx.bulge != 0.0)
    put(42, vx.bulge);
  // The count group sits before or after the vertices: after them, the new
  // groups moved it.
  if (m_countAt >= m_appendAt)
    m_countAt += at - m_appendAt;
  const std::size_t countEnd = body.next(m_countAt);
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof(buf), OdInt64(had + 1));
  body.replaceGroup(m_countAt, 90, std::string_view(buf, std::size_t(r.ptr - buf)));
  // The count's text may have grown by a digit: what follows it moved.
  if (m_countAt < at)
    at = at + body.next(m_countAt) - countEnd;
  m_appendAt = at;
  // The vertex goes into the cache too, and both versions are renewed after the last write to the
  // body. Without this the next append would have to parse all vertices again.
  m_vertexCache.push_back(vx);
  m_cacheVersion = bodyVersion();
  m_appendVersion = bodyVersion();
  return true;
}

void OdDbPolyline::addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge, double startWidth,
                               double endWidth)
{
  Vertex vx;
  vx.x = point.x;
  vx.y = point.y;
  vx.bulge = bulge;
  vx.startWidth = startWidth;
  vx.endWidth = endWidth;
  // An index at or past the end means append, here and in the clamp below, so no exception comes
  // from it, unlike in the setters for existing vertices.
  if (index >= vertices().size() && appendVertex(vx))
    return;
  VertexList v = vertices();
  v.insert(std::min<std::size_t>(index, v.size()), vx);
  setVertices(std::move(v));
}

void OdDbPolyline::addVertices(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges)
{
  // With nothing to add the polyline is not written to, and its cache stays valid.
  if (points.isEmpty())
    return;
  VertexList v = vertices();
  v.append(points, bulges);
  setVertices(std::move(v));
}

void OdDbPolyline::setPointAt(unsigned int index, const OdGePoint2d& point)
{
  // The setters for single vertices share one pattern: copy the list, check the index, change the
  // copy, hand it to setVertices. A bad index throws before anything is stored.
  VertexList v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  v.setPoint(index, point);
  setVertices(std::move(v));
}

void OdDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
  VertexList v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  Vertex vx = v.at(index);
  vx.bulge = bulge;
  v.set(index, vx);
  setVertices(std::move(v));
}

void OdDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
  VertexList v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  Vertex vx = v.at(index);
  vx.startWidth = startWidth;
  vx.endWidth = endWidth;
  v.set(index, vx);
  setVertices(std::move(v));
}

void OdDbPolyline::removeVertexAt(unsigned int index)
{
  VertexList v = vertices();
  if (index >= v.size())
    throw OdError_InvalidIndex();
  v.erase(index);
  setVertices(std::move(v));
}

// Asked at every drawing and every extents of the polyline, like the plane
// below: while the vertices are current, from the copy read with them.
bool OdDbPolyline::isClosed() const
{
  return m_cacheVersion == bodyVersion() ? m_cachedClosed : (m_groups.getInt(70, 0, kLwpoly) & 1) != 0;
}
void OdDbPolyline::setClosed(bool closed)
{
  // The flags come from the groups, so the other bits of 70 survive. This works for typed vertices
  // as well, since only the vertex groups lag behind in that state.
  const OdInt64 f = m_groups.getInt(70, 0, kLwpoly);
  ownGroupsForWrite().setInt(70, closed ? (f | 1) : (f & ~OdInt64(1)), kLwpoly);
}
bool OdDbPolyline::hasWidth() const
{
  // The vertices first: the constant width comes with them.
  const VertexList& v = vertices();
  if (getConstantWidth() != 0.0)
    return true;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v.startWidth(i) > 0.0 || v.endWidth(i) > 0.0)
      return true;
  return false;
}
bool OdDbPolyline::hasBulges() const
{
  const VertexList& v = vertices();
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v.bulge(i) != 0.0)
      return true;
  return false;
}
bool OdDbPolyline::isOnlyLines() const { return !hasBulges(); }
// The plane, the thickness and the width are read for every drawing of the
// polyline: while the vertices read with them are current, they come from
// the same copies rather than from a walk over the groups.
double OdDbPolyline::elevation() const
{
  return m_cacheVersion == bodyVersion() ? m_cachedElevation : m_groups.getDouble(38, 0.0, kLwpoly);
}
void OdDbPolyline::setElevation(double e) { ownGroupsForWrite().setDouble(38, e, kLwpoly); }
double OdDbPolyline::getConstantWidth() const
{
  return m_cacheVersion == bodyVersion() ? m_cachedConstantWidth : m_groups.getDouble(43, 0.0, kLwpoly);
}
void OdDbPolyline::setConstantWidth(double w) { ownGroupsForWrite().setDouble(43, w, kLwpoly); }
double OdDbPolyline::thickness() const
{
  return m_cacheVersion == bodyVersion() ? m_cachedThickness : m_groups.getDouble(39, 0.0, kLwpoly);
}
OdGeVector3d OdDbPolyline::normal() const
{
  return m_cacheVersion == bodyVersion() ? m_cachedNormal : normalOf(m_groups, kLwpoly);
}
void OdDbPolyline::setNormal(const OdGeVector3d& n) { setNormalOf(ownGroupsForWrite(), n, kLwpoly); }

OdResult OdDbPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
  const VertexList& v = vertices();
  if (v.empty())
    return eInvalidExtents;
  const OdGeVector3d n = normal();
  const double z = elevation();
  OdGeExtents3d e;
  // Straight segments reach no further than their ends.
  const std::size_t segments = !v.mayHaveBulges() ? 0 : isClosed() ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < v.size(); ++i)
    e.addPoint(ocsToWorld(OdGePoint3d(v.point(i).x, v.point(i).y, z), n));
  for (std::size_t i = 0; i < segments; ++i)
  {
    const Vertex a = v.at(i);
    const Vertex b = v.at((i + 1) % v.size());
    if (std::fabs(a.bulge) <= 1e-10)
      continue;
    // The arc through a and b whose bulge is tan(sweep / 4).
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    // Two equal points give no direction to place a centre by, and the divisions by the chord
    // below would have no meaning. The points themselves are in the box already.
    if (chord == 0.0)
      continue;
    // With a (0,0), b (2,0) and bulge 0.4142 the sweep is 90 degrees, r is 1.414, h is 1 and the
    // centre lies at (1,1). h is the distance from the chord's middle to the centre, to the left
    // for a positive bulge. Past bulge 1 the sweep exceeds 180 degrees, the cosine turns negative
    // and the centre changes sides.
    const double sweep = 4 * std::atan(a.bulge);
    const double r = chord / (2 * std::fabs(std::sin(sweep / 2)));
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double h = r * std::cos(sweep / 2) * (a.bulge > 0 ? 1 : -1);
    const double cx = mx - dy / chord * h, cy = my + dx / chord * h;
    const double sa = std::atan2(a.y - cy, a.x - cx), ea = std::atan2(b.y - cy, b.x - cx);
    // addArcPoints runs counterclockwise. A negative bulge runs clockwise from a to b, which is
    // the same arc as counterclockwise from b to a.
    if (a.bulge > 0)
      addArcPoints(e, OdGePoint3d(cx, cy, z), r, sa, ea, n);
    else
      addArcPoints(e, OdGePoint3d(cx, cy, z), r, ea, sa, n);
  }
  extents = e;
  return eOk;
}

namespace
{
// A move and nothing else: the axes map to themselves exactly, so the
// determinant is 1 and the scale 1, and what depends only on them (mirroring,
// widths) cannot change.
// A negative zero among the axes can turn a zero coordinate's sign, so such
// a matrix takes the general way.
bool isPureTranslation(const OdGeMatrix3d& m)
{
  // The loops cover the first three columns in all four rows. The fourth column holds the move and
  // is left open, except for its last element, which must be 1.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (r == c ? m(r, c) != 1.0 : (m(r, c) != 0.0 || std::signbit(m(r, c))))
        return false;
  return m(3, 3) == 1.0;
}

// The world's Z axis to the bit (zeros positive): a pure move maps it to
// itself, and its plane's matrices are identities.
bool isWorldZAxis(const OdGeVector3d& n)
{
  return n.x == 0.0 && n.y == 0.0 && n.z == 1.0 && !std::signbit(n.x) && !std::signbit(n.y);
}

// Whether the section's normal groups are just those setNormalOf writes for
// the world's Z axis, so that writing it again would change no byte.
bool holdsWorldZAxis(const OdDbDxfGroups& g, const char* marker)
{
  // Formatted once and compared byte for byte. A file that spells the same numbers in another way
  // does not pass, and its normal is simply written again.
  static const std::string zero = OdDbDxfGroups::formatDouble(0.0), one = OdDbDxfGroups::formatDouble(1.0);
  const OdDbDxfGroups::Section s = g.section(marker);
  if (!s.found())
    return false;
  const std::size_t at = g.find(210, s.begin, s.end);
  if (at == OdDbDxfGroups::npos)
    return false;
  std::size_t pos = at;
  for (const auto& [code, text] : {std::pair<int, const std::string&>(210, zero), {220, zero}, {230, one}})
  {
    if (pos >= s.end)
      return false;
    const OdDbDxfGroups::Group group = g.at(pos);
    if (group.code != code || group.value != text)
      return false;
    pos = g.next(pos);
  }
  // A 210, 220 or 230 elsewhere in the section makes the answer false too: the setter's own result
  // is a single run of three.
  for (std::size_t other = s.begin; other < s.end; other = g.next(other))
  {
    const int code = g.codeAt(other);
    if ((other < at || other >= pos) && (code == 210 || code == 220 || code == 230))
      return false;
  }
  return true;
}
} // namespace

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& xform)
{
  const bool moveOnly = isPureTranslation(xform);
  // Read first: the plane comes with the vertices.
  const VertexList& current = vertices();
  const OdGeVector3d n = normal();
  const double z = elevation();
  const OdGeVector3d t(xform(0, 3), xform(1, 3), xform(2, 3));
  // A move of a polyline in the world's plane keeps its plane, and each
  // finite coordinate gets the move as the general way below computes it
  // (through two identities and the move, term by term; products with 0
  // and 1 are exact): the vertices move where they are.
  bool pointsFinite = true;
  for (std::size_t i = 0; i < current.size() && pointsFinite; ++i)
    pointsFinite = std::isfinite(current.point(i).x) && std::isfinite(current.point(i).y);
  if (moveOnly && isWorldZAxis(n) && std::isfinite(z) && std::isfinite(t.x) && std::isfinite(t.y) &&
      std::isfinite(t.z) && pointsFinite)
  {
    if (!holdsWorldZAxis(m_groups, kLwpoly))
      setNormal(n);
    // Adding 0.0 turns a negative zero into a positive one, as the sums of the matrix products
    // would. An empty polyline keeps its elevation, just as newZ stays at z in the general way
    // when there are no vertices.
    setElevation(current.empty() ? z : ((z + 0.0) + t.z) + 0.0);
    // After the writes above: a read of the vertices between them would
    // parse the groups again.
    for (std::size_t i = 0; i < m_vertexCache.size(); ++i)
    {
      const OdGePoint2d& p = m_vertexCache.point(i);
      m_vertexCache.setPoint(i, OdGePoint2d(((p.x + 0.0) + t.x) + 0.0, ((p.y + 0.0) + t.y) + 0.0));
    }
    // Marks the vertices just changed in place as newer than the groups, so that the next read
    // keeps them.
    deferBody();
    return eOk;
  }
  // Stays a planar polyline: transform the points in the plane.
  OdGeVector3d nn = n;
  nn.transformBy(xform);
  if (nn.isZeroLength())
    return eCannotScaleNonUniformly;
  nn.normalize();
  // A copy is needed: the setters at the end change the body, and a read between them could fill
  // the cache anew, which is what current refers to.
  VertexList v = current;
  const bool mirrored = !moveOnly && xform.det() < 0;
  double newZ = z;
  // The planes' matrices once, not once a vertex (the same steps as
  // ocsToWorld and worldToOcs, so the same values).
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(n);
  const OdGeMatrix3d toOcs = OdGeMatrix3d::worldToPlane(mirrored ? -nn : nn);
  for (std::size_t i = 0; i < v.size(); ++i)
  {
    Vertex vx = v.at(i);
    OdGePoint3d w(vx.x, vx.y, z);
    w.transformBy(toWorld);
    w.transformBy(xform);
    OdGePoint3d o = w;
    o.transformBy(toOcs);
    vx.x = o.x;
    vx.y = o.y;
    // The points share one plane, so apart from rounding each vertex gives the same z, and the
    // last one serves for all.
    newZ = o.z;
    if (mirrored)
      vx.bulge = -vx.bulge;
    v.set(i, vx);
  }
  if (mirrored)
    nn = -nn;
  double s;
  // Widths are lengths and grow with an even scale; under an uneven one no single factor would
  // fit, so they stay. Negative widths are left alone because they mark the use of the constant
  // width: scaled by 2, a start width of 3 becomes 6 while -1 stays -1.
  if (!moveOnly && rigidScale(xform, s) && s != 1.0)
  {
    for (std::size_t i = 0; i < v.size(); ++i)
    {
      Vertex vx = v.at(i);
      if (vx.startWidth > 0)
        vx.startWidth *= s;
      if (vx.endWidth > 0)
        vx.endWidth *= s;
      v.set(i, vx);
    }
    if (getConstantWidth() != 0.0)
      setConstantWidth(getConstantWidth() * s);
  }
  setNormal(nn);
  setElevation(newZ);
  setVertices(std::move(v));
  return eOk;
}

OdResult OdDbPolyline::explode(OdRxObjectPtrArray& entitySet) const
{
  const VertexList& v = vertices();
  // Fewer than two vertices make no segment, and for an empty list size() - 1 would wrap round to
  // a huge number below.
  if (v.size() < 2)
    return eInvalidInput;
  const OdGeVector3d n = normal();
  const double z = elevation();
  const std::size_t segments = isClosed() ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i)
  {
    const Vertex a = v.at(i);
    const Vertex b = v.at((i + 1) % v.size());
    if (std::fabs(a.bulge) <= 1e-10)
    {
      OdDbLinePtr pLine = OdDbLine::createObject();
      pLine->setStartPoint(ocsToWorld(OdGePoint3d(a.x, a.y, z), n));
      pLine->setEndPoint(ocsToWorld(OdGePoint3d(b.x, b.y, z), n));
      pLine->setPropertiesFrom(this);
      entitySet.append(OdRxObjectPtr(pLine.get()));
      continue;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (chord == 0.0)
      continue;
    const double sweep = 4 * std::atan(a.bulge);
    const double r = chord / (2 * std::fabs(std::sin(sweep / 2)));
    const double h = r * std::cos(sweep / 2) * (a.bulge > 0 ? 1 : -1);
    const double cx = (a.x + b.x) / 2 - dy / chord * h, cy = (a.y + b.y) / 2 + dx / chord * h;
    const double sa = std::atan2(a.y - cy, a.x - cx), ea = std::atan2(b.y - cy, b.x - cx);
    OdDbArcPtr pArc = OdDbArc::createObject();
    pArc->setNormal(n);
    pArc->setCenter(ocsToWorld(OdGePoint3d(cx, cy, z), n));
    pArc->setRadius(r);
    // An arc runs counterclockwise from start to end, so a clockwise segment has its ends swapped.
    // The widths of the polyline are not carried over: the pieces are bare lines and arcs.
    pArc->setStartAngle(a.bulge > 0 ? sa : ea);
    pArc->setEndAngle(a.bulge > 0 ? ea : sa);
    pArc->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pArc.get()));
  }
  return eOk;
}

// ---------------------------------------------------------------------------
// Old-style polylines and their vertices

RX_DEFINE_BUILTIN_MEMBERS(OdDbVertex, OdDbEntity, nullptr)
OdDbVertex::OdDbVertex() = default;
OdString OdDbVertex::dxfName() const
{
  static const OdString name(L"VERTEX");
  return name;
}
OdGePoint3d OdDbVertex::position() const { return m_groups.getPoint(10); }
void OdDbVertex::setPosition(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p); }
int OdDbVertex::vertexFlags() const { return int(m_groups.getInt(70, 0)); }

DB_DEFINE_MEMBERS(OdDb2dVertex, OdDbVertex)
OdDb2dVertex::OdDb2dVertex() = default;
double OdDb2dVertex::bulge() const { return m_groups.getDouble(42, 0.0); }
void OdDb2dVertex::setBulge(double b) { dxfGroupsForWrite().setDouble(42, b); }
double OdDb2dVertex::startWidth() const { return m_groups.getDouble(40, 0.0); }
double OdDb2dVertex::endWidth() const { return m_groups.getDouble(41, 0.0); }
void OdDb2dVertex::setStartWidth(double w) { dxfGroupsForWrite().setDouble(40, w); }
void OdDb2dVertex::setEndWidth(double w) { dxfGroupsForWrite().setDouble(41, w); }

DB_DEFINE_MEMBERS(OdDb3dPolylineVertex, OdDbVertex)
OdDb3dPolylineVertex::OdDb3dPolylineVertex() = default;
DB_DEFINE_MEMBERS(OdDbPolygonMeshVertex, OdDbVertex)
OdDbPolygonMeshVertex::OdDbPolygonMeshVertex() = default;
DB_DEFINE_MEMBERS(OdDbPolyFaceMeshVertex, OdDbVertex)
OdDbPolyFaceMeshVertex::OdDbPolyFaceMeshVertex() = default;
DB_DEFINE_MEMBERS(OdDbFaceRecord, OdDbVertex)
OdDbFaceRecord::OdDbFaceRecord() = default;

OdInt16 OdDbFaceRecord::getVertexAt(int faceIndex) const
{
  if (faceIndex < 0 || faceIndex > 3)
    throw OdError_InvalidIndex();
  // The four corners lie in groups 71 to 74, so corner 2 is group 73. The values are vertex
  // numbers counted from 1; explode takes them without their sign and passes over 0.
  return OdInt16(m_groups.getInt(71 + faceIndex, 0));
}

void OdDbFaceRecord::setVertexAt(int faceIndex, OdInt16 vertexIndex)
{
  if (faceIndex < 0 || faceIndex > 3)
    throw OdError_InvalidIndex();
  dxfGroupsForWrite().setInt(71 + faceIndex, vertexIndex);
}

DB_DEFINE_ENTITY(OdDbSequenceEnd, OdDbEntity, "SEQEND")

RX_DEFINE_BUILTIN_MEMBERS(OdDbPolylineBase, OdDbCurve, nullptr)
OdDbPolylineBase::OdDbPolylineBase() = default;
OdString OdDbPolylineBase::dxfName() const
{
  static const OdString name(L"POLYLINE");
  return name;
}
int OdDbPolylineBase::polylineFlags() const { return int(m_groups.getInt(70, 0)); }
bool OdDbPolylineBase::isClosed() const { return (polylineFlags() & 1) != 0; }
void OdDbPolylineBase::setClosed(bool closed)
{
  const int f = polylineFlags();
  dxfGroupsForWrite().setInt(70, closed ? (f | 1) : (f & ~1));
}

// Erased vertices are in the list too. Callers test for them, as the extents and explode below do.
OdDbObjectIdArray OdDbPolylineBase::vertexIds() const
{
  OdDbObjectIdArray ids;
  for (const OdDbObjectId& id : m_vertices)
    ids.append(id);
  return ids;
}

namespace
{
// Walks a fixed list of ids (a polyline's vertices).
class IdListIterator : public OdDbObjectIterator
{
public:
  // Holds its own copy of the list, so vertices appended to the polyline during a walk neither
  // disturb the walk nor show up in it.
  explicit IdListIterator(std::vector<OdDbObjectId> ids) : m_ids(std::move(ids)) {}
  void addRef() override { ++m_refs; }
  void release() override
  {
    if (--m_refs == 0)
      delete this;
  }
  void start(bool atBeginning, bool skipErased) override { m_cursor.start(m_ids, atBeginning, skipErased); }
  bool done() const override { return m_cursor.done(m_ids); }
  // The interface asks whether to go backwards, the cursor whether to go forwards, hence the
  // negation.
  void step(bool backwards, bool skipErased) override { m_cursor.step(m_ids, !backwards, skipErased); }
  OdDbObjectId objectId() const override { return m_cursor.current(m_ids); }
  OdDbEntityPtr entity(OdDb::OpenMode openMode, bool openErasedEntity) override
  {
    OdDbObjectPtr p = objectId().openObject(openMode, openErasedEntity);
    return OdDbEntity::cast(p.get());
  }
  bool seek(const OdDbObjectId& id) override { return m_cursor.seek(m_ids, id); }

private:
  std::vector<OdDbObjectId> m_ids;
  DbIdCursor m_cursor;
  // Begins at 1 for the maker. vertexIterator passes that reference on with kOdRxAttach; if the
  // smart pointer added one of its own, the count could not fall back to 0 and the iterator would
  // stay in memory.
  long m_refs = 1;
};
} // namespace

OdDbObjectIteratorPtr OdDbPolylineBase::vertexIterator() const
{
  IdListIterator* p = new IdListIterator(m_vertices);
  p->start(true, true);
  return OdDbObjectIteratorPtr(p, kOdRxAttach);
}

// The checks on class, numbers and limits all come before addOdDbObject, so a refused vertex is
// left outside the database and the polyline unchanged. Each kind of polyline takes its own class
// of vertex and answers others with eWrongObjectType.
OdDbObjectId OdDbPolylineBase::appendVertex(OdDbVertex* pVertex)
{
  assertWriteEnabled();
  if (!pVertex)
    throw OdError(eNullObjectPointer);
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  // Files tell the kinds apart by flags only (70 of the polyline and of
  // each vertex): both are set here, so that what is appended is written
  // as what it is.
  int polylineKind = 0, vertexKind = 0;
  OdDbPolyFaceMesh* pFaces = isKindOf(OdDbPolyFaceMesh::desc()) ? static_cast<OdDbPolyFaceMesh*>(this) : nullptr;
  if (pFaces)
  {
    polylineKind = 64;
    const OdInt64 vertices = m_groups.getInt(71, 0), faces = m_groups.getInt(72, 0);
    if (pVertex->isKindOf(OdDbFaceRecord::desc()))
    {
      vertexKind = 128;
      const auto* pFace = static_cast<const OdDbFaceRecord*>(pVertex);
      // A face may refer only to vertices already appended, which is why vertices are refused once
      // there is a face. The sign is dropped for the test: with 4 vertices, -4 passes, 5 throws,
      // and 0 passes as an unused corner.
      for (int k = 0; k < 4; ++k)
      {
        const int v = pFace->getVertexAt(k);
        if ((v < 0 ? -v : v) > vertices)
          throw OdError_InvalidIndex();
      }
      // The counts are handed out as OdInt16, whose greatest value is 32767; one more would read
      // as negative.
      if (faces >= 32767)
        throw OdError(eTooManyVertices);
    }
    else if (pVertex->isKindOf(OdDbPolyFaceMeshVertex::desc()))
    {
      vertexKind = 128 | 64;
      if (faces > 0)
        throw OdError(eVertexAfterFace);
      if (vertices >= 32767)
        throw OdError(eTooManyVertices);
    }
    else
      throw OdError(eWrongObjectType);
  }
  else if (isKindOf(OdDbPolygonMesh::desc()))
  {
    if (!pVertex->isKindOf(OdDbPolygonMeshVertex::desc()))
      throw OdError(eWrongObjectType);
    polylineKind = 16;
    vertexKind = 64;
  }
  else if (isKindOf(OdDb3dPolyline::desc()))
  {
    if (!pVertex->isKindOf(OdDb3dPolylineVertex::desc()))
      throw OdError(eWrongObjectType);
    polylineKind = 8;
    vertexKind = 32;
  }
  else if (!pVertex->isKindOf(OdDb2dVertex::desc()))
    throw OdError(eWrongObjectType);
  const OdDbObjectId id = pDb->addOdDbObject(pVertex, objectId());
  // The kind is added to the flags the vertex has, so bits set by the caller are kept.
  if (vertexKind)
    pVertex->dxfGroupsForWrite().setInt(70, pVertex->vertexFlags() | vertexKind);
  // Tested before it is written, so the polyline's kind is set with the first vertex and the flag
  // group is then left alone.
  if (polylineKind && (polylineFlags() & polylineKind) != polylineKind)
    dxfGroupsForWrite().setInt(70, polylineFlags() | polylineKind);
  if (pFaces)
  {
    // Both kinds of polyface vertex carry 128, so 64 is what tells a point from a face. The count
    // in 71 grows for points, the one in 72 for faces.
    const bool face = (vertexKind & 64) == 0;
    const int code = face ? 72 : 71;
    dxfGroupsForWrite().setInt(code, m_groups.getInt(code, 0) + 1);
  }
  m_vertices.push_back(id);
  if (m_seqEnd.isNull())
  {
    OdDbSequenceEndPtr pEnd = OdDbSequenceEnd::createObject();
    m_seqEnd = pDb->addOdDbObject(pEnd, objectId());
  }
  return id;
}

// Sets the mark on the stubs directly, without opening the vertices. The same value is passed on
// in both directions, so unerasing the polyline brings them back with it.
void OdDbPolylineBase::subErase(bool erasing)
{
  // The vertices and the sequence end go with their polyline.
  for (const OdDbObjectId& id : m_vertices)
    if (id.stub())
      id.stub()->erased = erasing;
  if (m_seqEnd.stub())
    m_seqEnd.stub()->erased = erasing;
}

OdResult OdDbPolylineBase::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d e;
  bool any = false;
  const bool faces = isKindOf(OdDbPolyFaceMesh::desc());
  const bool planar = isKindOf(OdDb2dPolyline::desc());
  const OdGeVector3d n = normalOf(m_groups, nullptr);
  for (const OdDbObjectId& id : m_vertices)
  {
    OdDbObject* p = dbObjectOf(id);
    // A face record holds vertex numbers and no place of its own; its position would read as the
    // origin and stretch the box to it.
    if (!p || id.isErased() || p->isKindOf(OdDbFaceRecord::desc()))
      continue;
    const OdDbVertex* v = static_cast<const OdDbVertex*>(p);
    if (faces && (v->vertexFlags() & 64) == 0)
      continue;
    e.addPoint(planar ? ocsToWorld(v->position(), n) : v->position());
    any = true;
  }
  if (!any)
    return eInvalidExtents;
  extents = e;
  return eOk;
}

OdResult OdDbPolylineBase::transformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  const bool planar = isKindOf(OdDb2dPolyline::desc());
  const OdGeVector3d n = normalOf(m_groups, nullptr);
  OdGeVector3d nn = n;
  nn.transformBy(xform);
  if (planar && nn.isZeroLength())
    return eCannotScaleNonUniformly;
  if (planar)
    nn.normalize();
  for (const OdDbObjectId& id : m_vertices)
  {
    // Erased vertices are opened and moved too, so that they still fit the others if they are
    // unerased later.
    OdDbObjectPtr p = id.openObject(OdDb::kForWrite, true);
    if (p.isNull() || p->isKindOf(OdDbFaceRecord::desc()) || !p->isKindOf(OdDbVertex::desc()))
      continue;
    OdDbVertex* v = static_cast<OdDbVertex*>(p.get());
    OdGePoint3d w = planar ? ocsToWorld(v->position(), n) : v->position();
    w.transformBy(xform);
    v->setPosition(planar ? worldToOcs(w, nn) : w);
  }
  if (planar)
  {
    setNormalOf(m_groups, nn, nullptr);
    OdGePoint3d origin = m_groups.getPoint(10);
    origin.z = 0.0;
    // The elevation is the z of the polyline's own group 10 point. A point at that height goes
    // through the transform and its z in the new plane becomes the new elevation; x and y of the
    // group are kept.
    OdGePoint3d w = ocsToWorld(OdGePoint3d(0, 0, m_groups.getPoint(10).z), n);
    w.transformBy(xform);
    origin.z = worldToOcs(w, nn).z;
    m_groups.setPoint(10, origin);
  }
  return eOk;
}

OdResult OdDbPolylineBase::explode(OdRxObjectPtrArray& entitySet) const
{
  // A flat copy of what the shapes below need, filled in one pass over the vertices. Points and
  // faces go into separate lists, so that the numbers in a face count points alone.
  struct V
  {
    OdGePoint3d p;
    double bulge;
    int flags;
    OdInt16 face[4];
  };
  std::vector<V> points, faces;
  for (const OdDbObjectId& id : m_vertices)
  {
    OdDbObject* p = dbObjectOf(id);
    if (!p || id.isErased() || !p->isKindOf(OdDbVertex::desc()))
      continue;
    const OdDbVertex* v = static_cast<const OdDbVertex*>(p);
    const OdDbDxfGroups& g = v->dxfGroups();
    V one{v->position(), g.getDouble(42, 0.0), v->vertexFlags(), {0, 0, 0, 0}};
    if (p->isKindOf(OdDbFaceRecord::desc()))
    {
      for (int k = 0; k < 4; ++k)
        one.face[k] = OdInt16(g.getInt(71 + k, 0));
      faces.push_back(one);
    }
    else if ((one.flags & 16) == 0) // spline frame control points are not drawn
      points.push_back(one);
  }
  auto addLine = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    pLine->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pLine.get()));
  };
  auto addFace = [&](const OdGePoint3d* c) {
    OdDbFacePtr pFace = OdDbFace::createObject();
    for (int k = 0; k < 4; ++k)
      pFace->setPointAt(k, c[k]);
    pFace->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pFace.get()));
  };
  if (const OdDbPolyFaceMesh* pMesh = OdDbPolyFaceMesh::cast(this).get())
  {
    (void)pMesh;
    for (const V& f : faces)
    {
      OdGePoint3d c[4];
      int used = 0;
      for (int k = 0; k < 4; ++k)
      {
        // A number of 0 or one beyond the points is left out, and fewer than three corners make no
        // face. The corners 1, 2, 3, 0 leave three used, and the fourth then repeats the last one:
        // 1, 2, 3, 3.
        const int index = std::abs(int(f.face[k]));
        if (index >= 1 && std::size_t(index) <= points.size())
          c[used++] = points[std::size_t(index - 1)].p;
      }
      if (used < 3)
        continue;
      for (int k = used; k < 4; ++k)
        c[k] = c[used - 1];
      addFace(c);
    }
    return eOk;
  }
  if (const OdDbPolygonMesh* pGrid = OdDbPolygonMesh::cast(this).get())
  {
    const int m = pGrid->mSize(), n = pGrid->nSize();
    // A 3 by 4 mesh needs 12 points. Checking the product against the points read keeps the index
    // in `at` below from running past the list.
    if (m < 1 || n < 1 || std::size_t(m) * std::size_t(n) > points.size())
      return eInvalidInput;
    const int mEnd = pGrid->isMClosed() ? m : m - 1, nEnd = pGrid->isNClosed() ? n : n - 1;
    for (int i = 0; i < mEnd; ++i)
      for (int j = 0; j < nEnd; ++j)
      {
        // The points of one m follow each other, n at a time. The modulo leads from the last row
        // back to the first in a closed direction: a 3 by 3 mesh gives 4 faces when open and 6
        // when closed in M.
        auto at = [&](int a, int b) { return points[std::size_t((a % m) * n + (b % n))].p; };
        const OdGePoint3d c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        addFace(c);
      }
    return eOk;
  }
  if (points.size() < 2)
    return eInvalidInput;
  const bool planar = isKindOf(OdDb2dPolyline::desc());
  const OdGeVector3d n = normalOf(m_groups, nullptr);
  const double z = m_groups.getPoint(10).z;
  const std::size_t segments = isClosed() ? points.size() : points.size() - 1;
  for (std::size_t i = 0; i < segments; ++i)
  {
    const V& a = points[i];
    const V& b = points[(i + 1) % points.size()];
    // Bulges count only in a planar polyline. A 3D polyline has no plane to bend in, so its points
    // are joined by straight lines as they stand.
    if (!planar || std::fabs(a.bulge) <= 1e-10)
    {
      addLine(planar ? ocsToWorld(OdGePoint3d(a.p.x, a.p.y, z), n) : a.p,
              planar ? ocsToWorld(OdGePoint3d(b.p.x, b.p.y, z), n) : b.p);
      continue;
    }
    const double dx = b.p.x - a.p.x, dy = b.p.y - a.p.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (chord == 0.0)
      continue;
    // The same arc geometry as for the lightweight polyline. Bulge 1 gives a sweep of 180 degrees,
    // so r is half the chord, the cosine is 0 and the centre lies on the chord's middle.
    const double sweep = 4 * std::atan(a.bulge);
    const double r = chord / (2 * std::fabs(std::sin(sweep / 2)));
    const double h = r * std::cos(sweep / 2) * (a.bulge > 0 ? 1 : -1);
    const double cx = (a.p.x + b.p.x) / 2 - dy / chord * h, cy = (a.p.y + b.p.y) / 2 + dx / chord * h;
    const double sa = std::atan2(a.p.y - cy, a.p.x - cx), ea = std::atan2(b.p.y - cy, b.p.x - cx);
    OdDbArcPtr pArc = OdDbArc::createObject();
    pArc->setNormal(n);
    pArc->setCenter(ocsToWorld(OdGePoint3d(cx, cy, z), n));
    pArc->setRadius(r);
    pArc->setStartAngle(a.bulge > 0 ? sa : ea);
    pArc->setEndAngle(a.bulge > 0 ? ea : sa);
    pArc->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pArc.get()));
  }
  return eOk;
}

DB_DEFINE_MEMBERS(OdDb2dPolyline, OdDbPolylineBase)
OdDb2dPolyline::OdDb2dPolyline() = default;
double OdDb2dPolyline::defaultStartWidth() const { return m_groups.getDouble(40, 0.0); }
double OdDb2dPolyline::defaultEndWidth() const { return m_groups.getDouble(41, 0.0); }
double OdDb2dPolyline::elevation() const { return m_groups.getPoint(10).z; }
double OdDb2dPolyline::thickness() const { return m_groups.getDouble(39, 0.0); }
OdGeVector3d OdDb2dPolyline::normal() const { return normalOf(m_groups, nullptr); }
int OdDb2dPolyline::polyType() const { return int(m_groups.getInt(75, 0)); }

DB_DEFINE_MEMBERS(OdDb3dPolyline, OdDbPolylineBase)
OdDb3dPolyline::OdDb3dPolyline() = default;

DB_DEFINE_MEMBERS(OdDbPolygonMesh, OdDbPolylineBase)
OdDbPolygonMesh::OdDbPolygonMesh() = default;
OdInt16 OdDbPolygonMesh::mSize() const { return OdInt16(m_groups.getInt(71, 0)); }
OdInt16 OdDbPolygonMesh::nSize() const { return OdInt16(m_groups.getInt(72, 0)); }
bool OdDbPolygonMesh::isMClosed() const { return (polylineFlags() & 1) != 0; }
// Bit 32 closes the N direction. Bit 1, the closed flag that the other polylines use, closes M
// here.
bool OdDbPolygonMesh::isNClosed() const { return (polylineFlags() & 32) != 0; }

DB_DEFINE_MEMBERS(OdDbPolyFaceMesh, OdDbPolylineBase)
OdDbPolyFaceMesh::OdDbPolyFaceMesh() = default;
OdInt16 OdDbPolyFaceMesh::numVertices() const { return OdInt16(m_groups.getInt(71, 0)); }
OdInt16 OdDbPolyFaceMesh::numFaces() const { return OdInt16(m_groups.getInt(72, 0)); }

// ---------------------------------------------------------------------------
// Spline

DB_DEFINE_ENTITY(OdDbSpline, OdDbCurve, "SPLINE")

int OdDbSpline::degree() const { return int(m_groups.getInt(71, 3, kSpline)); }
// Rational, closed and periodic share group 70 as bits 4, 1 and 2, the same ones that setNurbsData
// writes.
bool OdDbSpline::isRational() const { return (m_groups.getInt(70, 0, kSpline) & 4) != 0; }
bool OdDbSpline::isClosed() const { return (m_groups.getInt(70, 0, kSpline) & 1) != 0; }
bool OdDbSpline::isPeriodic() const { return (m_groups.getInt(70, 0, kSpline) & 2) != 0; }

namespace
{
// The repeated groups of a spline: points of one code, or numbers.
void splineValues(const OdDbDxfGroups& g, int code, OdGePoint3dArray* points, OdGeDoubleArray* numbers)
{
  // The caller passes one of the two arrays and null for the other. With points, a group of the
  // code opens a point and code + 10 and code + 20 complete it. With numbers, a value that cannot
  // be read is left out, so fewer may come back than the file has groups.
  const OdDbDxfGroups::Section s = g.section(kSpline);
  if (!s.found())
    return;
  double v;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    if (points)
    {
      if (grp.code == code)
        points->append(OdGePoint3d(OdDbDxfGroups::parseDouble(grp.value, v) ? v : 0.0, 0, 0));
      else if (!points->isEmpty() && (grp.code == code + 10 || grp.code == code + 20) &&
               OdDbDxfGroups::parseDouble(grp.value, v))
      {
        OdGePoint3d& p = (*points)[points->length() - 1];
        (grp.code == code + 10 ? p.y : p.z) = v;
      }
    }
    else if (grp.code == code && OdDbDxfGroups::parseDouble(grp.value, v))
      numbers->append(v);
  }
}
} // namespace

int OdDbSpline::numControlPoints() const
{
  OdGePoint3dArray p;
  // Counts the points actually there rather than trusting the count stored in group 73.
  splineValues(m_groups, 10, &p, nullptr);
  return int(p.length());
}

int OdDbSpline::numFitPoints() const
{
  OdGePoint3dArray p;
  splineValues(m_groups, 11, &p, nullptr);
  return int(p.length());
}

OdResult OdDbSpline::getControlPointAt(int index, OdGePoint3d& point) const
{
  OdGePoint3dArray p;
  splineValues(m_groups, 10, &p, nullptr);
  if (index < 0 || index >= int(p.length()))
    return eInvalidIndex;
  point = p[index];
  return eOk;
}

OdResult OdDbSpline::getFitPointAt(int index, OdGePoint3d& point) const
{
  OdGePoint3dArray p;
  splineValues(m_groups, 11, &p, nullptr);
  if (index < 0 || index >= int(p.length()))
    return eInvalidIndex;
  point = p[index];
  return eOk;
}

double OdDbSpline::weightAt(int index) const
{
  OdGeDoubleArray w;
  splineValues(m_groups, 41, nullptr, &w);
  // A missing weight counts as 1, the neutral value, so a spline that is not rational can be asked
  // as well.
  if (index < 0 || index >= int(w.length()))
    return 1.0;
  return w[index];
}

void OdDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              OdGePoint3dArray& controlPoints, OdGeDoubleArray& knots, OdGeDoubleArray& weights,
                              double& controlPtTol, double& knotTol) const
{
  degree = this->degree();
  rational = isRational();
  closed = isClosed();
  periodic = isPeriodic();
  // Emptied first, because splineValues appends. The weights stay empty for a spline that is not
  // rational, even when the file holds groups 41 for it.
  controlPoints.clear();
  knots.clear();
  weights.clear();
  splineValues(m_groups, 10, &controlPoints, nullptr);
  splineValues(m_groups, 40, nullptr, &knots);
  if (rational)
    splineValues(m_groups, 41, nullptr, &weights);
  knotTol = m_groups.getDouble(42, 1e-10, kSpline);
  controlPtTol = m_groups.getDouble(43, 1e-10, kSpline);
}

void OdDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& knots,
                              const OdGeDoubleArray& weights, double controlPtTol, double knotTol)
{
  // A rational spline needs one weight for each control point. The test comes before the body is
  // touched.
  if (degree < 1 || (rational && weights.length() != controlPoints.length()))
    throw OdError(eInvalidInput);
  OdDbDxfGroups& body = dxfGroupsForWrite();
  // The normal is read now because the old section is not copied. It goes back in only if there
  // was one, so a spline without a normal is not given one.
  const OdGeVector3d n = normalOf(body, kSpline);
  const bool hadNormal = body.has(210, kSpline);
  OdDbDxfGroups rebuilt;
  const OdDbDxfGroups::Section s = body.section(kSpline);
  // Everything before the spline's section stays; the section is written
  // anew; extended data stays.
  std::size_t pos = 0;
  const std::size_t sectionBegin = s.found() ? s.begin : body.xdataOffset();
  for (; pos < sectionBegin;)
  {
    const OdDbDxfGroups::Group g = body.at(pos);
    rebuilt.append(g.code, g.value);
    pos += OdDbDxfGroups::kHeader + g.value.size();
  }
  // Copying up to s.begin has brought the section's marker along. Without a section the marker is
  // added here, which puts it before the extended data.
  if (!s.found())
    rebuilt.append(100, std::string_view(kSpline));
  if (hadNormal)
    rebuilt.appendPoint(210, OdGePoint3d(n.x, n.y, n.z));
  int flags = (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0);
  rebuilt.append(70, flags);
  rebuilt.append(71, degree);
  rebuilt.append(72, OdInt64(knots.length()));
  rebuilt.append(73, OdInt64(controlPoints.length()));
  // The fit points and end tangents go with the old section, so the count of fit points is 0: from
  // here on the curve is given by its control points and knots.
  rebuilt.append(74, 0);
  rebuilt.append(42, knotTol);
  rebuilt.append(43, controlPtTol);
  for (unsigned i = 0; i < knots.length(); ++i)
    rebuilt.append(40, knots[i]);
  if (rational)
    for (unsigned i = 0; i < weights.length(); ++i)
      rebuilt.append(41, weights[i]);
  for (unsigned i = 0; i < controlPoints.length(); ++i)
    rebuilt.appendPoint(10, controlPoints[i]);
  const std::size_t rest = s.found() ? s.end : body.xdataOffset();
  for (pos = rest; pos < body.byteSize();)
  {
    const OdDbDxfGroups::Group g = body.at(pos);
    rebuilt.append(g.code, g.value);
    pos += OdDbDxfGroups::kHeader + g.value.size();
  }
  body = std::move(rebuilt);
}

OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& extents) const
{
  // The control polygon holds the curve (convex hull property).
  OdGePoint3dArray p;
  splineValues(m_groups, 10, &p, nullptr);
  // Without control points the fit points stand in. The curve passes through them, so their box is
  // an approximation.
  if (p.isEmpty())
    splineValues(m_groups, 11, &p, nullptr);
  if (p.isEmpty())
    return eInvalidExtents;
  OdGeExtents3d e;
  for (unsigned i = 0; i < p.length(); ++i)
    e.addPoint(p[i]);
  extents = e;
  return eOk;
}

OdResult OdDbSpline::transformBy(const OdGeMatrix3d& xform)
{
  OdDbDxfGroups& body = dxfGroupsForWrite();
  OdDbDxfGroups rebuilt;
  // Points of codes 10 to 13 (control, fit, tangents) move; tangents turn.
  for (std::size_t pos = 0; pos < body.byteSize();)
  {
    const OdDbDxfGroups::Group g = body.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    if (g.code >= 10 && g.code <= 13)
    {
      OdGePoint3d p;
      OdDbDxfGroups::parseDouble(g.value, p.x);
      // y and z are taken along only when they follow directly, each with the code that belongs to
      // this x. A group in between is left in the walk and copied as it is.
      std::size_t next = pos;
      OdDbDxfGroups::Group gy = next < body.byteSize() ? body.at(next) : OdDbDxfGroups::Group();
      if (next < body.byteSize() && gy.code == g.code + 10)
      {
        OdDbDxfGroups::parseDouble(gy.value, p.y);
        next += OdDbDxfGroups::kHeader + gy.value.size();
        OdDbDxfGroups::Group gz = next < body.byteSize() ? body.at(next) : OdDbDxfGroups::Group();
        if (next < body.byteSize() && gz.code == g.code + 20)
        {
          OdDbDxfGroups::parseDouble(gz.value, p.z);
          next += OdDbDxfGroups::kHeader + gz.value.size();
        }
      }
      pos = next;
      // Codes 10 and 11 are points and take the whole transform. Codes 12 and 13 are directions
      // and go as vectors, which leaves the move out: a shift by (5,0,0) changes the points and
      // not the tangents.
      if (g.code <= 11)
        p.transformBy(xform);
      else
      {
        OdGeVector3d v = toVector(p);
        v.transformBy(xform);
        p = toPoint(v);
      }
      rebuilt.appendPoint(g.code, p);
      continue;
    }
    rebuilt.append(g.code, g.value);
  }
  body = std::move(rebuilt);
  return eOk;
}

DB_DEFINE_ENTITY(OdDbHelix, OdDbSpline, "HELIX")

// ---------------------------------------------------------------------------
// Texts. Files hold the position in object coordinates; the second
// alignment point is only written when the justification needs it.

DB_DEFINE_ENTITY(OdDbText, OdDbEntity, "TEXT")

OdGePoint3d OdDbText::position() const { return ocsToWorld(m_groups.getPoint(10), normal()); }
void OdDbText::setPosition(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, worldToOcs(p, normal()), kText); }
OdGePoint3d OdDbText::alignmentPoint() const
{
  // Without a second point the insertion point serves, so callers get a usable answer for any
  // justification.
  if (!m_groups.has(11))
    return position();
  return ocsToWorld(m_groups.getPoint(11), normal());
}
void OdDbText::setAlignmentPoint(const OdGePoint3d& p)
{
  dxfGroupsForWrite().setPoint(11, worldToOcs(p, normal()), kText);
}
OdString OdDbText::textString() const { return odDbDxfDecodeText(m_groups.getText(1)); }
void OdDbText::setTextString(const OdString& text) { dxfGroupsForWrite().set(1, odDbDxfUtf8(text), kText); }
double OdDbText::height() const { return m_groups.getDouble(40, 0.0); }
void OdDbText::setHeight(double h)
{
  // Zero is accepted here, unlike for a circle's radius; negative, infinite and NaN heights throw.
  if (!(h >= 0.0) || !std::isfinite(h))
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setDouble(40, h, kText);
}
double OdDbText::widthFactor() const { return m_groups.getDouble(41, 1.0); }
void OdDbText::setWidthFactor(double f) { dxfGroupsForWrite().setDouble(41, f, kText); }
double OdDbText::rotation() const { return m_groups.getDouble(50, 0.0) * kDegree; }
void OdDbText::setRotation(double a) { dxfGroupsForWrite().setDouble(50, a / kDegree, kText); }
double OdDbText::oblique() const { return m_groups.getDouble(51, 0.0) * kDegree; }
void OdDbText::setOblique(double a) { dxfGroupsForWrite().setDouble(51, a / kDegree, kText); }
double OdDbText::thickness() const { return m_groups.getDouble(39, 0.0); }
OdGeVector3d OdDbText::normal() const { return normalOf(m_groups, nullptr); }
void OdDbText::setNormal(const OdGeVector3d& n)
{
  // Both points are read in world coordinates under the old normal and written back under the new
  // one. Whether there is a second point is asked of the groups, because alignmentPoint() falls
  // back to the position and would otherwise give each text a group 11.
  const OdGePoint3d p = position(), a = alignmentPoint();
  const bool hasAlign = m_groups.has(11);
  setNormalOf(dxfGroupsForWrite(), n, kText);
  setPosition(p);
  if (hasAlign)
    setAlignmentPoint(a);
}
OdDbObjectId OdDbText::textStyle() const { return styleByName(this, m_groups.getText(7)); }
void OdDbText::setTextStyle(const OdDbObjectId& styleId)
{
  dxfGroupsForWrite().set(7, recordNameUtf8(styleId), kText);
}
// A mode no text can have (a file's stray number) reads as the default
// rather than as a value outside the enumeration.
OdDb::TextHorzMode OdDbText::horizontalMode() const
{
  const int mode = m_groups.getInt(72, 0);
  return mode >= OdDb::kTextLeft && mode <= OdDb::kTextFit ? OdDb::TextHorzMode(mode) : OdDb::kTextLeft;
}
void OdDbText::setHorizontalMode(OdDb::TextHorzMode mode) { dxfGroupsForWrite().setInt(72, mode, kText); }
OdDb::TextVertMode OdDbText::verticalMode() const
{
  // Texts and attributes keep this mode in different codes, so the code is asked for through
  // verticalModeCode().
  const int mode = m_groups.getInt(verticalModeCode(), 0);
  return mode >= OdDb::kTextBase && mode <= OdDb::kTextTop ? OdDb::TextVertMode(mode) : OdDb::kTextBase;
}
void OdDbText::setVerticalMode(OdDb::TextVertMode mode)
{
  // Texts keep the vertical mode in their second subclass section; writing
  // it at the end of the body keeps it after the first.
  OdDbDxfGroups& g = dxfGroupsForWrite();
  if (g.has(verticalModeCode()))
    g.setInt(verticalModeCode(), mode);
  else
    g.insert(g.xdataOffset(), verticalModeCode(), std::to_string(int(mode)));
}
bool OdDbText::isMirroredInX() const { return (m_groups.getInt(71, 0) & 2) != 0; }
bool OdDbText::isMirroredInY() const { return (m_groups.getInt(71, 0) & 4) != 0; }

OdResult OdDbText::transformBy(const OdGeMatrix3d& xform)
{
  double s;
  // A move keeps both axes as they are.
  if (!isPureTranslation(xform))
  {
    OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
    x.transformBy(xform);
    y.transformBy(xform);
    // A transform that squashes either axis leaves no plane for the text. This is found before the
    // first write, so a refused text is unchanged.
    if (x.isZeroLength() || y.isZeroLength())
      return eCannotScaleNonUniformly;
  }
  const OdGeVector3d n0 = normal();
  // The text's own direction, through the transform.
  OdGeVector3d dir(std::cos(rotation()), std::sin(rotation()), 0.0);
  dir.transformBy(OdGeMatrix3d::planeToWorld(n0));
  OdGeVector3d up = n0.crossProduct(dir);
  OdGeVector3d dirT = dir, upT = up;
  dirT.transformBy(xform);
  upT.transformBy(xform);
  // Made from the moved axes and not by moving the old normal, so direction, up and normal stay
  // right-handed under a mirroring. A text along x mirrored in x has dirT (-1,0,0) and upT
  // (0,1,0), which gives n (0,0,-1).
  OdGeVector3d n = dirT.crossProduct(upT);
  if (n.isZeroLength())
    return eCannotScaleNonUniformly;
  n.normalize();
  // The two axes can be stretched by different amounts. An unrotated text scaled by 3 in x and 2
  // in y has hScale 2 and wScale 3: the height doubles and the width factor grows by 1.5. Under an
  // even scale the width factor stays.
  const double hScale = upT.length(), wScale = dirT.length();
  OdGePoint3d p = position(), a = alignmentPoint();
  const bool hasAlign = m_groups.has(11);
  p.transformBy(xform);
  a.transformBy(xform);
  OdDbDxfGroups& g = dxfGroupsForWrite();
  setNormalOf(g, n, kText);
  // Both points go into the plane of the normal just stored, read once.
  const OdGeVector3d stored = normal();
  g.setPoint(10, worldToOcs(p, stored), kText);
  if (hasAlign)
    g.setPoint(11, worldToOcs(a, stored), kText);
  // The rotation is counted from the x axis of the new plane, so the moved direction is taken into
  // that plane before atan2.
  OdGeVector3d dirO = dirT;
  dirO.transformBy(OdGeMatrix3d::worldToPlane(n));
  setRotation(std::atan2(dirO.y, dirO.x));
  setHeight(height() * hScale);
  if (hScale > 0)
    setWidthFactor(widthFactor() * wScale / hScale);
  (void)s;
  return eOk;
}

OdResult OdDbText::getGeomExtents(OdGeExtents3d& extents) const
{
  // Without font metrics: a box of the height and an average glyph width
  // per character, which is what callers without fonts need to place it.
  const double h = height();
  // Five characters of height 2 and width factor 1 make 2 * 0.6 * 5 = 6. An empty text counts as
  // one character, so its box still has a width.
  const double w = h * widthFactor() * 0.6 * std::max(1, textString().getLength());
  OdGeVector3d dir(std::cos(rotation()), std::sin(rotation()), 0.0);
  OdGeVector3d up(-dir.y, dir.x, 0.0);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal());
  dir.transformBy(toWorld);
  up.transformBy(toWorld);
  const OdGePoint3d p = position();
  OdGeExtents3d e;
  e.addPoint(p);
  e.addPoint(p + dir * w);
  e.addPoint(p + up * h);
  e.addPoint(p + dir * w + up * h);
  extents = e;
  return eOk;
}

namespace
{
// The attribute's own section follows the text's: made before any text
// group it would come first, and readers take an attribute whose text
// section comes second for a broken one. A body of groups without any
// marker (read from an R12 file) is left as it is.
OdDbDxfGroups& afterTextSection(OdDbDxfGroups& g)
{
  // An offset of 0 means that no group stands before the extended data, that is, a new body. A
  // body with markers but without a text section gets one as well.
  const bool empty = g.xdataOffset() == 0;
  if (empty || (g.has(100) && !g.findSection(kText).found()))
    g.insert(g.xdataOffset(), 100, kText);
  return g;
}
} // namespace

DB_DEFINE_ENTITY(OdDbAttributeDefinition, OdDbText, "ATTDEF")
OdString OdDbAttributeDefinition::tag() const { return odDbDxfDecodeText(m_groups.getText(2)); }
void OdDbAttributeDefinition::setTag(const OdString& t)
{
  afterTextSection(dxfGroupsForWrite()).set(2, odDbDxfUtf8(t), "AcDbAttributeDefinition");
}
OdString OdDbAttributeDefinition::prompt() const { return odDbDxfDecodeText(m_groups.getText(3)); }
void OdDbAttributeDefinition::setPrompt(const OdString& t)
{
  afterTextSection(dxfGroupsForWrite()).set(3, odDbDxfUtf8(t), "AcDbAttributeDefinition");
}
bool OdDbAttributeDefinition::isInvisible() const { return (m_groups.getInt(70, 0) & 1) != 0; }
bool OdDbAttributeDefinition::isConstant() const { return (m_groups.getInt(70, 0) & 2) != 0; }
bool OdDbAttributeDefinition::isVerifiable() const { return (m_groups.getInt(70, 0) & 4) != 0; }
void OdDbAttributeDefinition::setInvisible(bool invisible) { setAttributeFlag(1, invisible); }
void OdDbAttributeDefinition::setConstant(bool constant) { setAttributeFlag(2, constant); }
void OdDbAttributeDefinition::setVerifiable(bool verifiable) { setAttributeFlag(4, verifiable); }
void OdDbAttributeDefinition::setAttributeFlag(OdInt64 bit, bool on)
{
  // The one writer for the three flags in group 70, of which it changes a single bit: clearing 4
  // in 5 leaves 1.
  const OdInt64 f = m_groups.getInt(70, 0);
  afterTextSection(dxfGroupsForWrite()).setInt(70, on ? (f | bit) : (f & ~bit), "AcDbAttributeDefinition");
}

DB_DEFINE_ENTITY(OdDbAttribute, OdDbText, "ATTRIB")
OdString OdDbAttribute::tag() const { return odDbDxfDecodeText(m_groups.getText(2)); }
void OdDbAttribute::setTag(const OdString& t)
{
  afterTextSection(dxfGroupsForWrite()).set(2, odDbDxfUtf8(t), "AcDbAttribute");
}
bool OdDbAttribute::isInvisible() const { return (m_groups.getInt(70, 0) & 1) != 0; }
void OdDbAttribute::setInvisible(bool invisible)
{
  const OdInt64 f = m_groups.getInt(70, 0);
  afterTextSection(dxfGroupsForWrite()).setInt(70, invisible ? (f | 1) : (f & ~OdInt64(1)), "AcDbAttribute");
}
bool OdDbAttribute::isConstant() const { return (m_groups.getInt(70, 0) & 2) != 0; }

void odDbCopyTextBody(const OdDbText* pSource, OdDbText* pTarget)
{
  // The first text section (and, for files without sections, the text
  // codes) carries what a plain text needs.
  OdDbDxfGroups out;
  const OdDbDxfGroups& in = pSource->dxfGroups();
  const OdDbDxfGroups::Section s = in.section(kText);
  const std::size_t from = s.found() ? s.begin : 0, to = s.found() ? s.end : in.xdataOffset();
  out.append(100, std::string_view(kText));
  for (std::size_t pos = from; pos < to;)
  {
    const OdDbDxfGroups::Group g = in.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    if (g.code == 100 || g.code == 101)
      break;
    // Codes with a meaning of their own in an attribute must not reach the plain text: 2 and 3 are
    // its tag and prompt, 70 its flags, and 74 its vertical mode, which a text keeps in 73.
    if (g.code == 2 || g.code == 3 || g.code == 70 || g.code == 73 || g.code == 74 || g.code == 280)
      continue;
    out.append(g.code, g.value);
  }
  // A text has its vertical mode in a second section with the same marker, so that section is
  // added here and the attribute's 74 becomes 73. The value 0 is what a missing group reads as and
  // needs none.
  out.append(100, std::string_view(kText));
  const OdInt64 vert = in.getInt(74, 0);
  if (vert != 0)
    out.append(73, vert);
  pTarget->dxfGroupsForWrite() = out;
}

// ---------------------------------------------------------------------------
// Multi-line text

DB_DEFINE_ENTITY(OdDbMText, OdDbEntity, "MTEXT")

OdGePoint3d OdDbMText::location() const { return m_groups.getPoint(10, OdGePoint3d(), kMText); }
void OdDbMText::setLocation(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p, kMText); }

OdString OdDbMText::contents() const
{
  std::string text;
  const OdDbDxfGroups::Section s = m_groups.section(kMText);
  if (!s.found())
    return OdString();
  // The text is the groups 3 in their order and then group 1. Reading stops at the first group 1,
  // and decoding waits for the whole, so that a sequence cut between two chunks is still
  // understood.
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    if (g.code == 3)
      text.append(g.value);
    else if (g.code == 1)
    {
      text.append(g.value);
      break;
    }
  }
  return odDbDxfDecodeText(text);
}

void OdDbMText::setContents(const OdString& text)
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.remove(3, kMText);
  g.remove(1, kMText);
  // Files carry at most 250 bytes a group: the leading chunks go in
  // groups 3, the last in group 1. Chunks end on whole characters.
  const std::string utf8 = odDbDxfUtf8(text);
  std::size_t pos = 0;
  std::vector<std::string> chunks;
  // 600 plain characters give two chunks of 250 and a rest of 100. Bytes whose top bits are 10
  // continue a UTF-8 character, so the cut moves back to stand before a first byte: a two-byte
  // character at bytes 249 and 250, counted from 0, makes the chunk 249 long.
  while (utf8.size() - pos > 250)
  {
    std::size_t n = 250;
    while (n > 0 && (static_cast<unsigned char>(utf8[pos + n]) & 0xC0) == 0x80)
      --n;
    chunks.push_back(utf8.substr(pos, n));
    pos += n;
  }
  g.set(1, std::string_view(utf8).substr(pos), kMText);
  const std::size_t at = g.find(1, kMText);
  // Inserted from the last to the first at one and the same place. Each pushes the later ones
  // back, so they end up in reading order in front of group 1.
  for (std::size_t i = chunks.size(); i-- > 0;)
    g.insert(at, 3, chunks[i]);
}

double OdDbMText::textHeight() const { return m_groups.getDouble(40, 0.0, kMText); }
void OdDbMText::setTextHeight(double h) { dxfGroupsForWrite().setDouble(40, h, kMText); }
double OdDbMText::width() const { return m_groups.getDouble(41, 0.0, kMText); }
void OdDbMText::setWidth(double w) { dxfGroupsForWrite().setDouble(41, w, kMText); }
OdDbMText::AttachmentPoint OdDbMText::attachment() const
{
  // The nine points are numbered 1 to 9. A number outside them reads as 1, the top left corner,
  // which is also what a missing group gives.
  const OdInt64 a = m_groups.getInt(71, 1, kMText);
  return AttachmentPoint(a >= 1 && a <= 9 ? a : 1);
}
void OdDbMText::setAttachment(AttachmentPoint a) { dxfGroupsForWrite().setInt(71, a, kMText); }

OdGeVector3d OdDbMText::direction() const
{
  // An explicit direction (group 11) wins over the rotation (group 50).
  if (m_groups.has(11, kMText))
  {
    OdGeVector3d d = toVector(m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kMText));
    if (!d.isZeroLength())
      return d.normalize();
  }
  const double a = m_groups.getDouble(50, 0.0, kMText) * kDegree;
  OdGeVector3d d(std::cos(a), std::sin(a), 0.0);
  return d.transformBy(OdGeMatrix3d::planeToWorld(normal()));
}

double OdDbMText::rotation() const
{
  // Derived from direction(), so the angle is right whether the file stored a direction or a
  // rotation.
  OdGeVector3d d = direction();
  d.transformBy(OdGeMatrix3d::worldToPlane(normal()));
  return std::atan2(d.y, d.x);
}

void OdDbMText::setRotation(double angle)
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  // direction() prefers group 11, so with it left in place the new angle would have no effect. Its
  // y and z groups are removed along with it.
  g.remove(11, kMText);
  g.remove(21, kMText);
  g.remove(31, kMText);
  g.setDouble(50, angle / kDegree, kMText);
}

OdGeVector3d OdDbMText::normal() const { return normalOf(m_groups, kMText); }
OdDbObjectId OdDbMText::textStyle() const { return styleByName(this, m_groups.getText(7, kMText)); }
void OdDbMText::setTextStyle(const OdDbObjectId& id) { dxfGroupsForWrite().set(7, recordNameUtf8(id), kMText); }
double OdDbMText::lineSpacingFactor() const
{
  // Column settings follow a "101 Embedded Object" group and reuse 44 for the
  // column width: only the text's own groups before it hold the spacing.
  const OdDbDxfGroups::Section s = m_groups.section(kMText);
  if (!s.found())
    return 1.0;
  std::size_t end = m_groups.find(101, s.begin, s.end);
  if (end == OdDbDxfGroups::npos)
    end = s.end;
  const std::size_t at = m_groups.find(44, s.begin, end);
  double factor = 1.0;
  if (at == OdDbDxfGroups::npos || !OdDbDxfGroups::parseDouble(m_groups.at(at).value, factor))
    return 1.0;
  return factor;
}
void OdDbMText::setLineSpacingFactor(double f) { dxfGroupsForWrite().setDouble(44, f, kMText); }
int OdDbMText::flowDirection() const { return int(m_groups.getInt(72, 1, kMText)); }
OdDbObjectIdArray OdDbMText::columnIds() const
{
  OdDbObjectIdArray ids;
  for (const OdDbObjectId& id : m_columns)
    ids.append(id);
  return ids;
}

OdResult OdDbMText::transformBy(const OdGeMatrix3d& xform)
{
  OdGeVector3d d = direction(), n = normal();
  // Both vectors have unit length here, so the length of up after the transform is the factor for
  // the text height, and the width takes the same one.
  OdGeVector3d up = n.crossProduct(d);
  up.transformBy(xform);
  d.transformBy(xform);
  n = d.crossProduct(up);
  if (n.isZeroLength())
    return eCannotScaleNonUniformly;
  const double s = up.length();
  OdGePoint3d p = location();
  setLocation(p.transformBy(xform));
  OdDbDxfGroups& g = dxfGroupsForWrite();
  setNormalOf(g, n, kMText);
  // The moved direction is stored in world coordinates as group 11 and the angle is removed, so
  // that a single one of the two remains.
  g.remove(50, kMText);
  g.setPoint(11, toPoint(d.normalize()), kMText);
  setTextHeight(textHeight() * s);
  if (width() > 0)
    setWidth(width() * s);
  return eOk;
}

OdResult OdDbMText::getGeomExtents(OdGeExtents3d& extents) const
{
  // The box of the stored width and the height of the lines the contents
  // break into (without font metrics).
  const double h = textHeight();
  int lines = 1;
  const OdString c = contents();
  for (int i = 0; i + 1 < c.getLength(); ++i)
    if (c.getAt(i) == L'\\' && c.getAt(i + 1) == L'P')
      ++lines;
  // Stored sizes in groups 43 and 42 win, and the estimates serve when they are missing. Three
  // lines of height 2 at spacing 1 give 2 * (1 + 2 * 1.667) = 8.668. The box is as wide as the
  // width set for the text, and 42 is asked only when that is not above 0.
  const double boxH = m_groups.getDouble(43, h * (1 + (lines - 1) * 1.667 * lineSpacingFactor()), kMText);
  const double boxW = width() > 0 ? width() : m_groups.getDouble(42, h * 0.6 * std::max(1, c.getLength()), kMText);
  const OdGeVector3d d = direction();
  const OdGeVector3d up = normal().crossProduct(d);
  const int a = attachment();
  // The attachment points are numbered row by row from the top left. 5 gives 0.5 and 0.5, the
  // middle; 9 gives 1 and 1, the bottom right. Going back from the location by these shares of the
  // box finds its top left corner.
  const double fx = ((a - 1) % 3) * 0.5, fy = ((a - 1) / 3) * 0.5;
  const OdGePoint3d topLeft = location() - d * (boxW * fx) + up * (boxH * fy);
  OdGeExtents3d e;
  e.addPoint(topLeft);
  e.addPoint(topLeft + d * boxW);
  e.addPoint(topLeft - up * boxH);
  e.addPoint(topLeft + d * boxW - up * boxH);
  extents = e;
  return eOk;
}

// ---------------------------------------------------------------------------
// Multiple insert

DB_DEFINE_MEMBERS(OdDbMInsertBlock, OdDbBlockReference)
OdDbMInsertBlock::OdDbMInsertBlock() = default;
// A count that is missing, zero or negative reads as 1, so the block appears at least once.
OdUInt16 OdDbMInsertBlock::columns() const { return OdUInt16(std::max<OdInt64>(1, m_groups.getInt(70, 1))); }
OdUInt16 OdDbMInsertBlock::rows() const { return OdUInt16(std::max<OdInt64>(1, m_groups.getInt(71, 1))); }
double OdDbMInsertBlock::columnSpacing() const { return m_groups.getDouble(44, 0.0); }
double OdDbMInsertBlock::rowSpacing() const { return m_groups.getDouble(45, 0.0); }

namespace
{
// The offset of a grid cell, along the reference's rotated axes in its
// plane.
OdGeMatrix3d cellOffset(const OdDbMInsertBlock* p, int row, int column)
{
  // With rotation 90 degrees, column spacing 10 and row spacing 5, the cell in row 1 and column 1
  // lies at (-5, 10): columns run along the turned x axis, rows along the turned y axis.
  const double a = p->rotation();
  OdGeVector3d v(column * p->columnSpacing() * std::cos(a) - row * p->rowSpacing() * std::sin(a),
                 column * p->columnSpacing() * std::sin(a) + row * p->rowSpacing() * std::cos(a), 0.0);
  v.transformBy(OdGeMatrix3d::planeToWorld(p->normal()));
  return OdGeMatrix3d::translation(v);
}
} // namespace

OdResult OdDbMInsertBlock::explode(OdRxObjectPtrArray& entitySet) const
{
  // The block is exploded once. Each cell then gets clones of these parts, moved by its own
  // offset, instead of going through the block again.
  OdRxObjectPtrArray one;
  const OdResult r = OdDbBlockReference::explode(one);
  if (r != eOk)
    return r;
  // A file may ask for 32767 x 32767 cells: more parts than any drawing
  // holds are refused instead of being made.
  const OdUInt64 parts = OdUInt64(rows()) * OdUInt64(columns()) * OdUInt64(one.length());
  // 100 by 100 cells of 400 parts make 4000000 and pass; 500 parts would make 5000000 and are
  // refused with entitySet untouched. The product is taken in 64 bits, because three large counts
  // do not fit in 32.
  if (parts > 4000000)
    return eOutOfRange;
  for (int row = 0; row < rows(); ++row)
    for (int column = 0; column < columns(); ++column)
    {
      const OdGeMatrix3d offset = cellOffset(this, row, column);
      for (unsigned i = 0; i < one.length(); ++i)
      {
        OdDbEntityPtr pCopy = odDbCloneEntity(OdDbEntity::cast(one[i].get()).get());
        if (pCopy.isNull() || pCopy->transformBy(offset) != eOk)
          continue;
        entitySet.append(OdRxObjectPtr(pCopy.get()));
      }
    }
  return eOk;
}

OdResult OdDbMInsertBlock::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d cell;
  const OdResult r = OdDbBlockReference::getGeomExtents(cell);
  if (r != eOk)
    return r;
  OdGeExtents3d all;
  // The corner cells hold the grid.
  for (int row : {0, rows() - 1})
    for (int column : {0, columns() - 1})
    {
      // Offsets grow evenly with row and column, so every other cell lies between these. With a
      // single row both row values are 0 and the same cell is added again, which does no harm to a
      // box.
      OdGeExtents3d e = cell;
      e.transformBy(cellOffset(this, row, column));
      all.addExt(e);
    }
  extents = all;
  return eOk;
}

// ---------------------------------------------------------------------------
// Hatch. The loops are read in one pass over the hatch's section, every
// count checked against the groups that follow.

DB_DEFINE_ENTITY(OdDbHatch, OdDbEntity, "HATCH")

namespace
{
// A cursor over one section's groups.
class GroupCursor
{
public:
  // Refers to the groups without copying them, so a cursor must not outlive a change to the body.
  // The readers below take groups in the order the file has them, and an optional one that is
  // missing leaves the caller's preset value.
  GroupCursor(const OdDbDxfGroups& g, std::size_t from, std::size_t to) : m_g(g), m_pos(from), m_end(to) {}
  bool atEnd() const { return m_pos >= m_end; }
  // -1 is not the code of any group asked for here, so at the end each take fails by itself and
  // its callers need no test of their own.
  int peekCode() const { return atEnd() ? -1 : m_g.at(m_pos).code; }
  OdDbDxfGroups::Group next()
  {
    const OdDbDxfGroups::Group g = m_g.at(m_pos);
    m_pos += OdDbDxfGroups::kHeader + g.value.size();
    return g;
  }
  // The next group when it has the code; false (nothing consumed) else.
  bool take(int code, double& value)
  {
    if (peekCode() != code)
      return false;
    // A group of the right code is consumed and reported as taken even when its text is no number,
    // so one damaged value does not stop the cursor there.
    return OdDbDxfGroups::parseDouble(next().value, value) || true;
  }
  bool takeInt(int code, OdInt64& value)
  {
    if (peekCode() != code)
      return false;
    if (!OdDbDxfGroups::parseInt(next().value, value))
      value = 0;
    return true;
  }
  bool takePoint(int code, OdGePoint2d& p)
  {
    double x = 0, y = 0;
    if (!take(code, x))
      return false;
    // y and z may be missing. z is read just to step past it: left standing, it would make the
    // next take meet the wrong code.
    take(code + 10, y);
    double z;
    take(code + 20, z);
    p = OdGePoint2d(x, y);
    return true;
  }
  // Skips to the next group of the code; false when none remains.
  bool seek(int code)
  {
    while (!atEnd() && peekCode() != code)
      next();
    return !atEnd();
  }
  std::size_t remaining() const { return m_end > m_pos ? m_end - m_pos : 0; }

private:
  const OdDbDxfGroups& m_g;
  std::size_t m_pos;
  std::size_t m_end;
};

// Counts from a file are checked against the groups left: each item needs
// at least one group of kHeader bytes.
bool plausibleCount(OdInt64 count, const GroupCursor& c)
{
  // Without this a damaged count could ask for billions of items. The division says how many
  // groups would fit into the bytes left if each were empty, which is the most that can follow.
  return count >= 0 && OdUInt64(count) <= c.remaining() / OdDbDxfGroups::kHeader;
}

// The takes follow the order of the groups in a file and cannot be rearranged, since each looks
// only at the next group. False means a type that is not known or data that breaks off; the caller
// then reads no more edges, as the cursor no longer stands at the start of one.
bool readEdge(GroupCursor& c, OdDbHatch::Edge& e)
{
  OdInt64 type = 0;
  if (!c.takeInt(72, type))
    return false;
  e.type = OdDbHatch::EdgeType(type);
  OdInt64 flag = 1;
  switch (type)
  {
  case 1:
    c.takePoint(10, e.start);
    c.takePoint(11, e.end);
    return true;
  case 2:
    c.takePoint(10, e.center);
    c.take(40, e.radius);
    c.take(50, e.startAngle);
    c.take(51, e.endAngle);
    c.takeInt(73, flag);
    e.counterClockwise = flag != 0;
    // Turned from degrees to radians but otherwise kept as the file counts them. For a clockwise
    // arc the user of the edge has to negate and swap the two, as getGeomExtents does.
    e.startAngle *= kDegree;
    e.endAngle *= kDegree;
    return true;
  case 3:
    c.takePoint(10, e.center);
    c.takePoint(11, e.majorAxisEnd);
    c.take(40, e.minorRatio);
    c.take(50, e.startAngle);
    c.take(51, e.endAngle);
    c.takeInt(73, flag);
    e.counterClockwise = flag != 0;
    e.startAngle *= kDegree;
    e.endAngle *= kDegree;
    return true;
  case 4:
  {
    OdInt64 degree = 3, rational = 0, periodic = 0, nKnots = 0, nControl = 0;
    c.takeInt(94, degree);
    c.takeInt(73, rational);
    c.takeInt(74, periodic);
    c.takeInt(95, nKnots);
    c.takeInt(96, nControl);
    if (!plausibleCount(nKnots, c) || !plausibleCount(nControl, c))
      return false;
    e.degree = int(degree);
    e.rational = rational != 0;
    e.periodic = periodic != 0;
    for (OdInt64 i = 0; i < nKnots; ++i)
    {
      double k = 0;
      if (!c.take(40, k))
        return false;
      e.knots.push_back(k);
    }
    for (OdInt64 i = 0; i < nControl; ++i)
    {
      OdGePoint2d p;
      if (!c.takePoint(10, p))
        return false;
      e.controlPoints.push_back(p);
      double w = 1.0;
      // A weight is an optional group after its point. When the file gives none, the list stays
      // empty.
      if (c.take(42, w))
        e.weights.push_back(w);
    }
    OdInt64 nFit = 0;
    if (c.takeInt(97, nFit) && plausibleCount(nFit, c))
      for (OdInt64 i = 0; i < nFit; ++i)
      {
        OdGePoint2d p;
        if (!c.takePoint(11, p))
          break;
        e.fitPoints.push_back(p);
      }
    // The tangents at the ends are read past and not kept; left in place, they would stand where
    // the next edge is expected.
    OdGePoint2d tangent;
    c.takePoint(12, tangent);
    c.takePoint(13, tangent);
    return true;
  }
  default:
    return false;
  }
}
} // namespace

OdString OdDbHatch::patternName() const { return odDbDxfDecodeText(m_groups.getText(2, kHatch)); }
OdDbHatch::HatchPatternType OdDbHatch::patternType() const
{
  return HatchPatternType(m_groups.getInt(76, 1, kHatch));
}

void OdDbHatch::setPattern(HatchPatternType type, const OdString& name)
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  OdString upper = name;
  // Compared in capitals, so that "Solid" sets the flag for a solid fill too, while the name is
  // stored as given.
  upper.makeUpper();
  g.set(2, odDbDxfUtf8(name), kHatch);
  g.setInt(70, upper == L"SOLID" ? 1 : 0, kHatch);
  g.setInt(76, type, kHatch);
  // A user-defined pattern is its lines at the hatch's angle and spacing.
  if (type == kUserDefined && upper != L"SOLID")
    odDbLayUserPattern(this);
}

bool OdDbHatch::isSolidFill() const { return m_groups.getInt(70, 0, kHatch) == 1; }
bool OdDbHatch::associative() const { return m_groups.getInt(71, 0, kHatch) != 0; }
int OdDbHatch::hatchStyle() const { return int(m_groups.getInt(75, 0, kHatch)); }
double OdDbHatch::patternAngle() const { return m_groups.getDouble(52, 0.0, kHatch) * kDegree; }
double OdDbHatch::patternScale() const { return m_groups.getDouble(41, 1.0, kHatch); }
bool OdDbHatch::patternDouble() const { return m_groups.getInt(77, 0, kHatch) != 0; }
double OdDbHatch::elevation() const { return m_groups.getPoint(10, OdGePoint3d(), kHatch).z; }
OdGeVector3d OdDbHatch::normal() const { return normalOf(m_groups, kHatch); }
// Gives the number of loops that can be read, which for a damaged hatch can be less than its
// stored count. Each call parses the section again, as the other loop methods do.
int OdDbHatch::numLoops() const { return int(loops().size()); }

std::vector<OdDbHatch::Loop> OdDbHatch::loops() const
{
  std::vector<Loop> out;
  const OdDbDxfGroups::Section s = m_groups.section(kHatch);
  if (!s.found())
    return out;
  GroupCursor c(m_groups, s.begin, s.end);
  // The loop list begins at group 91. What stands before it is skipped, and from there on the
  // groups are taken strictly in order.
  if (!c.seek(91))
    return out;
  OdInt64 count = 0;
  c.takeInt(91, count);
  if (!plausibleCount(count, c))
    return out;
  for (OdInt64 i = 0; i < count; ++i)
  {
    Loop loop;
    OdInt64 type = 0;
    if (!c.takeInt(92, type))
      break;
    loop.type = int(type);
    // This bit decides which of two layouts follows: a polyline with its vertices, or a list of
    // edges.
    if (type & kPolyline)
    {
      OdInt64 hasBulge = 0, closed = 1, n = 0;
      c.takeInt(72, hasBulge);
      c.takeInt(73, closed);
      c.takeInt(93, n);
      // A count that cannot be true ends the reading. The loops completed before it are still
      // returned.
      if (!plausibleCount(n, c))
        break;
      loop.closed = closed != 0;
      for (OdInt64 k = 0; k < n; ++k)
      {
        OdGePoint2d p;
        if (!c.takePoint(10, p))
          break;
        // Each vertex gets an entry in bulges, 0 when the file has no group 42 for it, so both
        // lists stay equally long.
        double b = 0.0;
        c.take(42, b);
        loop.vertices.push_back(p);
        loop.bulges.push_back(b);
      }
    }
    else
    {
      OdInt64 n = 0;
      c.takeInt(93, n);
      if (!plausibleCount(n, c))
        break;
      for (OdInt64 k = 0; k < n; ++k)
      {
        Edge e;
        if (!readEdge(c, e))
          break;
        loop.edges.push_back(e);
      }
    }
    OdInt64 sources = 0;
    // The test for code 330 ends the inner loop early when the count is too high, so the groups of
    // the next loop are not swallowed as handles.
    if (c.takeInt(97, sources) && plausibleCount(sources, c))
      for (OdInt64 k = 0; k < sources && c.peekCode() == 330; ++k)
      {
        OdUInt64 h = 0;
        OdDbDxfGroups::parseHandle(c.next().value, h);
        loop.sourceHandles.push_back(h);
      }
    out.push_back(std::move(loop));
  }
  return out;
}

int OdDbHatch::loopTypeAt(int index) const
{
  const std::vector<Loop> l = loops();
  if (index < 0 || index >= int(l.size()))
    throw OdError_InvalidIndex();
  return l[index].type;
}

void OdDbHatch::getLoopAt(int index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const
{
  const std::vector<Loop> l = loops();
  if (index < 0 || index >= int(l.size()))
    throw OdError_InvalidIndex();
  vertices.clear();
  bulges.clear();
  for (const OdGePoint2d& p : l[index].vertices)
    vertices.append(p);
  for (double b : l[index].bulges)
    bulges.append(b);
}

void OdDbHatch::appendLoop(int loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges)
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  const int existing = numLoops();
  OdDbDxfGroups loop;
  loop.append(92, loopType | kPolyline);
  bool anyBulge = false;
  // Bulges are written for all vertices or for none, and group 72 says which. A single bulge that
  // is not 0 is enough, and vertices beyond the array given then get 0.
  for (unsigned i = 0; i < bulges.length(); ++i)
    anyBulge = anyBulge || bulges[i] != 0.0;
  loop.append(72, anyBulge ? 1 : 0);
  loop.append(73, 1);
  loop.append(93, OdInt64(vertices.length()));
  for (unsigned i = 0; i < vertices.length(); ++i)
  {
    loop.append(10, vertices[i].x);
    loop.append(20, vertices[i].y);
    if (anyBulge)
      loop.append(42, i < bulges.length() ? bulges[i] : 0.0);
  }
  loop.append(97, 0);
  // The new loop goes after the last loop: before the style group (75)
  // that follows the loop list.
  g.setInt(91, existing + 1, kHatch);
  // Looked up after the count has been written, because a longer count moves the positions behind
  // it.
  OdDbDxfGroups::Section s = g.section(kHatch);
  std::size_t at = g.find(75, s.begin, s.end);
  if (at == OdDbDxfGroups::npos)
    at = s.end;
  OdDbDxfGroups rebuilt;
  for (std::size_t pos = 0; pos < g.byteSize();)
  {
    if (pos == at)
      rebuilt.appendAll(loop);
    const OdDbDxfGroups::Group grp = g.at(pos);
    rebuilt.append(grp.code, grp.value);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
  }
  // When the place found is the end of the body there is no group at which the walk could have put
  // the loop in, so it is added here.
  if (at >= g.byteSize())
    rebuilt.appendAll(loop);
  g = std::move(rebuilt);
}

bool OdDbHatch::isGradient() const { return m_groups.getInt(450, 0, kHatch) != 0; }
OdString OdDbHatch::gradientName() const { return odDbDxfDecodeText(m_groups.getText(470, kHatch)); }
double OdDbHatch::gradientAngle() const { return m_groups.getDouble(460, 0.0, kHatch); }
double OdDbHatch::gradientShift() const { return m_groups.getDouble(461, 0.0, kHatch); }

std::vector<std::pair<double, OdCmEntityColor>> OdDbHatch::gradientColors() const
{
  std::vector<std::pair<double, OdCmEntityColor>> out;
  const OdDbDxfGroups::Section s = m_groups.section(kHatch);
  if (!s.found())
    return out;
  GroupCursor c(m_groups, s.begin, s.end);
  if (!c.seek(453))
    return out;
  OdInt64 n = 0;
  c.takeInt(453, n);
  if (!plausibleCount(n, c))
    return out;
  // Each colour starts at a group 463, and seek passes whatever stands between two of them. A
  // count higher than the colours present ends with the section.
  for (OdInt64 i = 0; i < n && c.seek(463); ++i)
  {
    double value = 0;
    c.take(463, value);
    OdCmEntityColor color;
    OdInt64 aci = 0, rgb = 0;
    if (c.takeInt(63, aci))
    {
      color.setColorMethod(OdCmEntityColor::kByACI);
      color.setColorIndex(OdInt16(aci));
    }
    // Applied after the index, so a true colour has the last word. The three bytes are red, green
    // and blue from the top: 16744448 gives 255, 128 and 0.
    if (c.takeInt(421, rgb))
      color.setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
    out.emplace_back(value, color);
  }
  return out;
}

OdResult OdDbHatch::getGeomExtents(OdGeExtents3d& extents) const
{
  const std::vector<Loop> l = loops();
  const OdGeVector3d n = normal();
  const double z = elevation();
  OdGeExtents3d e;
  bool any = false;
  auto add = [&](const OdGePoint2d& p) {
    e.addPoint(ocsToWorld(OdGePoint3d(p.x, p.y, z), n));
    any = true;
  };
  for (const Loop& loop : l)
  {
    for (const OdGePoint2d& p : loop.vertices)
      add(p);
    for (const Edge& edge : loop.edges)
    {
      switch (edge.type)
      {
      case kLine:
        add(edge.start);
        add(edge.end);
        break;
      case kCirArc:
        // A clockwise arc has its angles measured the other way round, while addArcPoints wants
        // them counterclockwise. Stored as 30 to 90 degrees, it covers the stretch from -90 to
        // -30.
        addArcPoints(e, OdGePoint3d(edge.center.x, edge.center.y, z), edge.radius,
                     edge.counterClockwise ? edge.startAngle : -edge.endAngle,
                     edge.counterClockwise ? edge.endAngle : -edge.startAngle, n);
        any = true;
        break;
      case kEllArc:
      {
        const double r = std::hypot(edge.majorAxisEnd.x, edge.majorAxisEnd.y);
        add(OdGePoint2d(edge.center.x - r, edge.center.y - r));
        add(OdGePoint2d(edge.center.x + r, edge.center.y + r));
        break;
      }
      case kSpline:
        // The curve lies within the hull of its control points, so their box holds it, as for a
        // spline entity.
        for (const OdGePoint2d& p : edge.controlPoints)
          add(p);
        break;
      }
    }
  }
  if (!any)
    return eInvalidExtents;
  extents = e;
  return eOk;
}

// ---------------------------------------------------------------------------
// Solid, trace, 3D face

#define DB_DEFINE_CORNERS(ClassName, DxfName, Marker, InPlane)                                         \
  DB_DEFINE_ENTITY(ClassName, OdDbEntity, DxfName)                                                     \
  void ClassName::getPointAt(int index, OdGePoint3d& point) const                                      \
  {                                                                                                    \
    if (index < 0 || index > 3)                                                                        \
      throw OdError_InvalidIndex();                                                                    \
    /* A missing fourth corner repeats the third. */                                                   \
    int code = 10 + index;                                                                             \
    if (index == 3 && !m_groups.has(13, Marker))                                                       \
      code = 12;                                                                                       \
    point = m_groups.getPoint(code, OdGePoint3d(), Marker);                                            \
    if (InPlane)                                                                                       \
      point = ocsToWorld(point, normal());                                                             \
  }                                                                                                    \
  void ClassName::setPointAt(int index, const OdGePoint3d& point)                                      \
  {                                                                                                    \
    if (index < 0 || index > 3)                                                                        \
      throw OdError_InvalidIndex();                                                                    \
    dxfGroupsForWrite().setPoint(10 + index, InPlane ? worldToOcs(point, normal()) : point, Marker);   \
  }                                                                                                    \
  double ClassName::thickness() const { return m_groups.getDouble(39, 0.0, Marker); }                  \
  OdGeVector3d ClassName::normal() const { return normalOf(m_groups, Marker); }                        \
  OdResult ClassName::getGeomExtents(OdGeExtents3d& extents) const                                     \
  {                                                                                                    \
    OdGeExtents3d e;                                                                                   \
    for (int i = 0; i < 4; ++i)                                                                        \
    {                                                                                                  \
      OdGePoint3d p;                                                                                   \
      getPointAt(i, p);                                                                                \
      e.addPoint(p);                                                                                   \
    }                                                                                                  \
    extents = e;                                                                                       \
    return eOk;                                                                                        \
  }                                                                                                    \
  OdResult ClassName::transformBy(const OdGeMatrix3d& xform)                                           \
  {                                                                                                    \
    OdGePoint3d p[4];                                                                                  \
    for (int i = 0; i < 4; ++i)                                                                        \
    {                                                                                                  \
      getPointAt(i, p[i]);                                                                             \
      p[i].transformBy(xform);                                                                         \
    }                                                                                                  \
    if (InPlane)                                                                                       \
    {                                                                                                  \
      OdGeVector3d n = normal();                                                                       \
      n.transformBy(xform);                                                                            \
      if (n.isZeroLength())                                                                            \
        return eCannotScaleNonUniformly;                                                               \
      setNormalOf(dxfGroupsForWrite(), n, Marker);                                                     \
    }                                                                                                  \
    for (int i = 0; i < 4; ++i)                                                                        \
      setPointAt(i, p[i]);                                                                             \
    return eOk;                                                                                        \
  }

// Solids and traces share a section marker and keep their corners in the plane of the normal; a 3D
// face keeps them in world coordinates, which is what the last argument chooses. When a planar one
// is transformed, all four corners are read first, then the normal is stored, then the corners, as
// setPointAt converts through the normal in force.
DB_DEFINE_CORNERS(OdDbSolid, "SOLID", "AcDbTrace", true)
DB_DEFINE_CORNERS(OdDbTrace, "TRACE", "AcDbTrace", true)
DB_DEFINE_CORNERS(OdDbFace, "3DFACE", "AcDbFace", false)

// ---------------------------------------------------------------------------
// Viewport

DB_DEFINE_ENTITY(OdDbViewport, OdDbEntity, "VIEWPORT")

OdGePoint3d OdDbViewport::centerPoint() const { return m_groups.getPoint(10, OdGePoint3d(), kViewport); }
double OdDbViewport::width() const { return m_groups.getDouble(40, 0.0, kViewport); }
double OdDbViewport::height() const { return m_groups.getDouble(41, 0.0, kViewport); }
OdInt16 OdDbViewport::number() const { return OdInt16(m_groups.getInt(69, 0, kViewport)); }
OdGePoint2d OdDbViewport::viewCenter() const
{
  const OdGePoint3d p = m_groups.getPoint(12, OdGePoint3d(), kViewport);
  return OdGePoint2d(p.x, p.y);
}
// A viewport without a view height of its own takes its height on paper, which makes customScale()
// 1.
double OdDbViewport::viewHeight() const { return m_groups.getDouble(45, height(), kViewport); }
OdGePoint3d OdDbViewport::viewTarget() const { return m_groups.getPoint(17, OdGePoint3d(), kViewport); }
OdGeVector3d OdDbViewport::viewDirection() const
{
  OdGeVector3d d = toVector(m_groups.getPoint(16, OdGePoint3d(0, 0, 1), kViewport));
  // A direction of length zero would give no view plane, so the view from above stands in.
  return d.isZeroLength() ? OdGeVector3d::kZAxis : d;
}
double OdDbViewport::twistAngle() const { return m_groups.getDouble(51, 0.0, kViewport) * kDegree; }
double OdDbViewport::customScale() const
{
  const double vh = viewHeight();
  // A viewport 100 high that shows 200 units of the drawing has scale 0.5. A view height of 0
  // gives 1 instead of a division by zero.
  return vh != 0.0 ? height() / vh : 1.0;
}
int OdDbViewport::standardScale() const
{
  // Paper units per drawing unit of each code from 2 on; the architectural
  // ones are inches of paper per foot of drawing.
  static const double kRatios[] = {1.0,           1.0 / 2,      1.0 / 4,      1.0 / 8,     1.0 / 10,
                                   1.0 / 16,      1.0 / 20,     1.0 / 30,     1.0 / 40,    1.0 / 50,
                                   1.0 / 100,     2.0,          4.0,          8.0,         10.0,
                                   100.0,         1.0 / 1536,   1.0 / 768,    1.0 / 384,   1.0 / 192,
                                   3.0 / 384,     1.0 / 96,     3.0 / 192,    1.0 / 48,    3.0 / 96,
                                   1.0 / 24,      3.0 / 48,     1.0 / 12,     3.0 / 12,    6.0 / 12,
                                   1.0};
  const double scale = customScale();
  if (!std::isfinite(scale) || scale <= 0.0)
    return 1;
  // The code is the index plus 2: 0.5 is at index 1 and gives 3, 1/48 is at index 23 and gives 25.
  // The first match wins, so scale 1 gives 2. The tolerance is relative, which keeps small ratios
  // apart as strictly as large ones; no match gives 1.
  for (int i = 0; i < int(sizeof(kRatios) / sizeof(kRatios[0])); ++i)
    if (std::fabs(scale - kRatios[i]) <= 1e-9 * kRatios[i])
      return i + 2;
  return 1;
}
bool OdDbViewport::isOn() const
{
  // Status (group 68): 0 off, negative off screen, positive on.
  return m_groups.getInt(68, 1, kViewport) > 0 && (m_groups.getInt(90, 0, kViewport) & 0x20000) == 0;
}
bool OdDbViewport::isPerspectiveOn() const { return (m_groups.getInt(90, 0, kViewport) & 1) != 0; }
double OdDbViewport::lensLength() const { return m_groups.getDouble(42, 50.0, kViewport); }
OdDbObjectIdArray OdDbViewport::frozenLayers() const
{
  OdDbObjectIdArray ids;
  const OdDbDxfGroups::Section s = m_groups.section(kViewport);
  // The layers are stored as handles, which need the database to become ids, so a viewport outside
  // one reports none.
  if (!s.found() || !database())
    return ids;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    OdUInt64 h;
    if (g.code == 341 && OdDbDxfGroups::parseHandle(g.value, h))
      ids.append(database()->getOdDbObjectId(OdDbHandle(h)));
  }
  return ids;
}
OdDbObjectId OdDbViewport::nonRectClipEntityId() const
{
  return idOfHandle(this, m_groups.getHandle(340, kViewport));
}
bool OdDbViewport::isNonRectClipOn() const { return (m_groups.getInt(90, 0, kViewport) & 0x10000) != 0; }

OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdGePoint3d c = centerPoint();
  const double w = width() / 2, h = height() / 2;
  extents = OdGeExtents3d(OdGePoint3d(c.x - w, c.y - h, c.z), OdGePoint3d(c.x + w, c.y + h, c.z));
  return eOk;
}

// ---------------------------------------------------------------------------
// Leaders

DB_DEFINE_ENTITY(OdDbLeader, OdDbCurve, "LEADER")

namespace
{
OdGePoint3dArray leaderVertices(const OdDbDxfGroups& g)
{
  OdGePoint3dArray p;
  odDbPointsInSection(g, kLeader, 10, p);
  return p;
}
} // namespace

int OdDbLeader::numVertices() const { return int(leaderVertices(m_groups).length()); }
OdGePoint3d OdDbLeader::vertexAt(int index) const
{
  const OdGePoint3dArray p = leaderVertices(m_groups);
  if (index < 0 || index >= int(p.length()))
    throw OdError_InvalidIndex();
  return p[index];
}
bool OdDbLeader::hasArrowHead() const { return m_groups.getInt(71, 1, kLeader) != 0; }
bool OdDbLeader::isSplined() const { return m_groups.getInt(72, 0, kLeader) != 0; }
OdDbObjectId OdDbLeader::dimensionStyle() const
{
  OdDbDatabase* pDb = database();
  return pDb ? odDbRecordByName(pDb, pDb->getDimStyleTableId(), m_groups.getText(3, kLeader)) : OdDbObjectId();
}
OdDbObjectId OdDbLeader::annotationObjId() const { return idOfHandle(this, m_groups.getHandle(340, kLeader)); }

OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdGePoint3dArray p = leaderVertices(m_groups);
  if (p.isEmpty())
    return eInvalidExtents;
  OdGeExtents3d e;
  for (unsigned i = 0; i < p.length(); ++i)
    e.addPoint(p[i]);
  extents = e;
  return eOk;
}

OdResult OdDbLeader::explode(OdRxObjectPtrArray& entitySet) const
{
  const OdGePoint3dArray p = leaderVertices(m_groups);
  // Writing i + 1 < length keeps an empty list from wrapping the unsigned length. Neighbouring
  // vertices are joined by lines, for a splined leader too, and neither arrow head nor annotation
  // is made. With fewer than two vertices nothing is added and the result is still eOk.
  for (unsigned i = 0; i + 1 < p.length(); ++i)
  {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setStartPoint(p[i]);
    pLine->setEndPoint(p[i + 1]);
    pLine->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pLine.get()));
  }
  return eOk;
}

DB_DEFINE_ENTITY(OdDbMLeader, OdDbEntity, "MULTILEADER")

std::vector<OdGePoint3dArray> OdDbMLeader::leaderLines() const
{
  // Leader lines are "304 LEADER_LINE{" blocks closed by "305 }" inside the
  // context data; their vertices are groups 10.
  std::vector<OdGePoint3dArray> lines;
  // Groups 10 also occur in other parts of the context data, and this flag keeps them out. It is
  // set together with a new entry in lines, so lines.back() exists whenever it is true.
  bool inLine = false;
  for (std::size_t pos = 0, end = m_groups.xdataOffset(); pos < end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    if (g.code == 304 && g.value == "LEADER_LINE{")
    {
      inLine = true;
      lines.emplace_back();
      continue;
    }
    if (g.code == 305)
    {
      inLine = false;
      continue;
    }
    if (inLine && g.code == 10)
    {
      OdGePoint3d p;
      OdDbDxfGroups::parseDouble(g.value, p.x);
      lines.back().append(p);
    }
    else if (inLine && (g.code == 20 || g.code == 30) && !lines.back().isEmpty())
    {
      double v;
      if (OdDbDxfGroups::parseDouble(g.value, v))
        (g.code == 20 ? lines.back()[lines.back().length() - 1].y : lines.back()[lines.back().length() - 1].z) = v;
    }
  }
  return lines;
}

OdString OdDbMLeader::textContents() const
{
  for (std::size_t pos = 0, end = m_groups.xdataOffset(); pos < end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    // Group 304 has two uses: with LEADER_LINE{ it opens a block of vertices, otherwise it holds
    // text. The first of the second kind is taken as the contents.
    if (g.code == 304 && g.value != "LEADER_LINE{")
      return odDbDxfDecodeText(g.value);
  }
  return OdString();
}

OdGePoint3d OdDbMLeader::textLocation() const { return m_groups.getPoint(12); }
double OdDbMLeader::textHeight() const { return m_groups.getDouble(41, 0.18); }
// The multileader's own block content pointer (344): the context data's
// 341 is absent without block content and the next 341 is the linetype.
OdDbObjectId OdDbMLeader::blockContentId() const { return idOfHandle(this, m_groups.getHandle(344)); }

// Drawing multileaders: DbMLeader.cpp.

// ---------------------------------------------------------------------------
// Dimensions

RX_DEFINE_BUILTIN_MEMBERS(OdDbDimension, OdDbEntity, nullptr)
OdDbDimension::OdDbDimension() = default;
OdString OdDbDimension::dxfName() const
{
  // isA() asks for the exact class. Arc and large radial dimensions have names of their own; the
  // other kinds share DIMENSION, and dimType() tells them apart.
  if (isA() == OdDbArcDimension::desc())
    return L"ARC_DIMENSION";
  if (isA() == OdDbRadialDimensionLarge::desc())
    return L"LARGE_RADIAL_DIMENSION";
  return L"DIMENSION";
}
OdDbObjectId OdDbDimension::dimBlockId() const
{
  OdDbDatabase* pDb = database();
  // A dimension is shown by a block of its own, which is named and not referred to by handle.
  // Without a database or a name the id is null, and both extents and explode then give up.
  const std::string_view name = m_groups.getText(2, kDimension);
  return pDb && !name.empty() ? odDbRecordByName(pDb, pDb->getBlockTableId(), name) : OdDbObjectId();
}
OdGePoint3d OdDbDimension::textPosition() const { return m_groups.getPoint(11, OdGePoint3d(), kDimension); }
OdString OdDbDimension::dimensionText() const { return odDbDxfDecodeText(m_groups.getText(1, kDimension)); }
// -1 stands for a measurement the file does not hold, since 0 could be a real one.
double OdDbDimension::measurement() const { return m_groups.getDouble(42, -1.0, kDimension); }
double OdDbDimension::textRotation() const { return m_groups.getDouble(53, 0.0, kDimension) * kDegree; }
OdGeVector3d OdDbDimension::normal() const { return normalOf(m_groups, kDimension); }
OdDbObjectId OdDbDimension::dimensionStyle() const
{
  OdDbDatabase* pDb = database();
  return pDb ? odDbRecordByName(pDb, pDb->getDimStyleTableId(), m_groups.getText(3, kDimension)) : OdDbObjectId();
}
int OdDbDimension::dimType() const
{
  // The low three bits are the kind and the higher ones are flags: 33 gives 1 and 160 gives 0.
  // When the group is missing, the class's own kindNumber() is used.
  return int(m_groups.getInt(70, kindNumber(), kDimension) & 7);
}

OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdDbObjectId blockId = dimBlockId();
  OdDbObject* pBlock = dbObjectOf(blockId);
  if (!pBlock || !pBlock->isKindOf(OdDbBlockTableRecord::desc()))
    return eInvalidExtents;
  // A damaged drawing may hold the dimension in its own block.
  DbBlockWalk walk(blockId);
  if (!walk.entered())
    return eInvalidExtents;
  OdGeExtents3d e;
  bool any = false;
  for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(pBlock)->entityIds())
  {
    if (!walk.visit())
      return eInvalidExtents;
    OdDbObject* p = dbObjectOf(id);
    OdGeExtents3d one;
    if (p && !id.isErased() && p->isKindOf(OdDbEntity::desc()) &&
        static_cast<OdDbEntity*>(p)->getGeomExtents(one) == eOk && one.isValidExtents())
    {
      e.addExt(one);
      any = true;
    }
  }
  // A nested reference that ran out of budget returns no extents and looks just like an empty one,
  // so the budget is asked for again at the end. A box that lacks parts is not handed out.
  if (!any || DbBlockWalk::budgetSpent())
    return eInvalidExtents;
  extents = e;
  return eOk;
}

OdResult OdDbDimension::explode(OdRxObjectPtrArray& entitySet) const
{
  OdDbObject* pBlock = dbObjectOf(dimBlockId());
  if (!pBlock)
    return eInvalidInput;
  for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(pBlock)->entityIds())
  {
    OdDbObject* p = dbObjectOf(id);
    if (!p || id.isErased() || !p->isKindOf(OdDbEntity::desc()))
      continue;
    // Copied without a transform, since the parts of a dimension's block stand in the drawing's
    // own coordinates; the extents above use their boxes as they are for the same reason.
    OdDbEntityPtr pCopy = odDbCloneEntity(static_cast<OdDbEntity*>(p));
    if (!pCopy.isNull())
      entitySet.append(OdRxObjectPtr(pCopy.get()));
  }
  return eOk;
}

DB_DEFINE_MEMBERS(OdDbRotatedDimension, OdDbDimension)
OdDbRotatedDimension::OdDbRotatedDimension() = default;
DB_DEFINE_MEMBERS(OdDbAlignedDimension, OdDbDimension)
OdDbAlignedDimension::OdDbAlignedDimension() = default;
DB_DEFINE_MEMBERS(OdDb2LineAngularDimension, OdDbDimension)
OdDb2LineAngularDimension::OdDb2LineAngularDimension() = default;
DB_DEFINE_MEMBERS(OdDb3PointAngularDimension, OdDbDimension)
OdDb3PointAngularDimension::OdDb3PointAngularDimension() = default;
DB_DEFINE_MEMBERS(OdDbDiametricDimension, OdDbDimension)
OdDbDiametricDimension::OdDbDiametricDimension() = default;
DB_DEFINE_MEMBERS(OdDbRadialDimension, OdDbDimension)
OdDbRadialDimension::OdDbRadialDimension() = default;
DB_DEFINE_MEMBERS(OdDbOrdinateDimension, OdDbDimension)
OdDbOrdinateDimension::OdDbOrdinateDimension() = default;
DB_DEFINE_MEMBERS(OdDbArcDimension, OdDbDimension)
OdDbArcDimension::OdDbArcDimension() = default;
DB_DEFINE_MEMBERS(OdDbRadialDimensionLarge, OdDbDimension)
OdDbRadialDimensionLarge::OdDbRadialDimensionLarge() = default;

// ---------------------------------------------------------------------------
// Images, wipeouts, OLE frames

DB_DEFINE_ENTITY(OdDbRasterImage, OdDbEntity, "IMAGE")

OdDbObjectId OdDbRasterImage::imageDefId() const { return idOfHandle(this, m_groups.getHandle(340, kImage)); }
OdGePoint3d OdDbRasterImage::origin() const { return m_groups.getPoint(10, OdGePoint3d(), kImage); }
OdGeVector3d OdDbRasterImage::uVector() const { return toVector(m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kImage)); }
OdGeVector3d OdDbRasterImage::vVector() const { return toVector(m_groups.getPoint(12, OdGePoint3d(0, 1, 0), kImage)); }
OdGePoint2d OdDbRasterImage::imageSize() const
{
  const OdGePoint3d p = m_groups.getPoint(13, OdGePoint3d(1, 1, 0), kImage);
  return OdGePoint2d(p.x, p.y);
}
bool OdDbRasterImage::isClipped() const { return m_groups.getInt(280, 0, kImage) != 0; }
OdGePoint2dArray OdDbRasterImage::clipBoundary() const
{
  return odDbPlanePointsInSection(m_groups, kImage, 14);
}
int OdDbRasterImage::brightness() const { return int(m_groups.getInt(281, 50, kImage)); }
int OdDbRasterImage::contrast() const { return int(m_groups.getInt(282, 50, kImage)); }
int OdDbRasterImage::fade() const { return int(m_groups.getInt(283, 0, kImage)); }

OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdGePoint3d o = origin();
  const OdGePoint2d size = imageSize();
  // The stored vectors span a single pixel, so they are multiplied by the size in pixels:
  // (0.1,0,0) with 640 pixels gives an edge of 64.
  const OdGeVector3d u = uVector() * size.x, v = vVector() * size.y;
  OdGeExtents3d e;
  e.addPoint(o);
  e.addPoint(o + u);
  e.addPoint(o + v);
  e.addPoint(o + u + v);
  extents = e;
  return eOk;
}

OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& xform)
{
  OdGePoint3d at = origin();
  OdGeVector3d u = uVector(), v = vVector();
  at.transformBy(xform);
  u.transformBy(xform);
  v.transformBy(xform);
  auto finite = [](double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); };
  // All values are tested before the first write, so a transform that overflows or flattens the
  // image leaves it as it was. The size in pixels does not change, as u and v carry the scale.
  if (!finite(at.x, at.y, at.z) || !finite(u.x, u.y, u.z) || !finite(v.x, v.y, v.z) || u.isZeroLength() ||
      v.isZeroLength())
    return eInvalidInput;
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setPoint(10, at, kImage);
  g.setPoint(11, toPoint(u), kImage);
  g.setPoint(12, toPoint(v), kImage);
  return eOk;
}

void OdDbRasterImage::setImageDefId(const OdDbObjectId& id)
{
  dxfGroupsForWrite().setHandle(340, OdUInt64(id.handle()), kImage);
}

bool OdDbRasterImage::setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v)
{
  // The definition supplies the size in pixels, so setImageDefId has to come first; without a
  // definition to open, the answer is false and nothing is written.
  OdDbObjectPtr defObj = imageDefId().openObject();
  const OdDbRasterImageDef* def = dynamic_cast<const OdDbRasterImageDef*>(defObj.get());
  if (!def)
    return false;
  const OdGePoint2d size = def->size();
  auto finite3 = [](double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); };
  // Written as a negated test so that a NaN size is refused too. It also rules out the division by
  // zero below.
  if (!(size.x >= 1.0 && size.y >= 1.0) || !finite3(origin.x, origin.y, origin.z) || !finite3(u.x, u.y, u.z) ||
      !finite3(v.x, v.y, v.z))
    return false;
  OdDbDxfGroups& g = dxfGroupsForWrite();
  if (!g.has(90, kImage))
    g.setInt(90, 0, kImage);
  g.setPoint(10, origin, kImage);
  // The caller passes the full edges of the image, while the groups hold the vector of one pixel:
  // an edge of 64 over 640 pixels is stored as 0.1.
  g.setPoint(11, toPoint(u / size.x), kImage);
  g.setPoint(12, toPoint(v / size.y), kImage);
  g.setPoint(13, OdGePoint3d(size.x, size.y, 0.0), kImage);
  return true;
}

void OdDbRasterImage::setDisplayOpt(ImageDisplayOpt option, bool on)
{
  // The default stands for a missing group and is the same as in isSetDisplayOpt, so changing one
  // option writes the others down as they were read before.
  const OdInt64 flags = m_groups.getInt(70, kShow | kShowUnAligned, kImage);
  dxfGroupsForWrite().setInt(70, on ? (flags | option) : (flags & ~OdInt64(option)), kImage);
}

bool OdDbRasterImage::isSetDisplayOpt(ImageDisplayOpt option) const
{
  return (m_groups.getInt(70, kShow | kShowUnAligned, kImage) & option) != 0;
}

OdResult OdDbRasterImage::setBrightness(OdInt8 value)
{
  // A value out of range is refused and not clamped, and the stored one stays.
  if (value < 0 || value > 100)
    return eOutOfRange;
  dxfGroupsForWrite().setInt(281, value, kImage);
  return eOk;
}

OdResult OdDbRasterImage::setContrast(OdInt8 value)
{
  if (value < 0 || value > 100)
    return eOutOfRange;
  dxfGroupsForWrite().setInt(282, value, kImage);
  return eOk;
}

OdResult OdDbRasterImage::setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points)
{
  if (points.length() < 2 || (type != kRect && type != kPoly))
    return eInvalidInput;
  for (unsigned i = 0; i < points.length(); ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
      return eInvalidInput;
  OdDbDxfGroups& g = dxfGroupsForWrite();
  // The old boundary goes first. clipBoundary() collects all groups 14 of the section, so vertices
  // left behind would run into the new ones.
  g.remove(14, kImage);
  g.remove(24, kImage);
  g.remove(71, kImage);
  g.remove(91, kImage);
  g.setInt(280, 1, kImage);
  g.setInt(71, type, kImage);
  g.setInt(91, OdInt64(points.length()), kImage);
  // The vertices follow their count at the end of the section, in order.
  for (unsigned i = 0; i < points.length(); ++i)
  {
    // The section is looked up again for each insertion because its end moves with each group. x
    // goes directly before its y, as the reader joins them by order.
    g.insert(g.section(kImage).end, 14, OdDbDxfGroups::formatDouble(points[i].x));
    g.insert(g.section(kImage).end, 24, OdDbDxfGroups::formatDouble(points[i].y));
  }
  return eOk;
}

DB_DEFINE_ENTITY(OdDbWipeout, OdDbRasterImage, "WIPEOUT")

DB_DEFINE_ENTITY(OdDbOle2Frame, OdDbEntity, "OLE2FRAME")
OdGePoint3d OdDbOle2Frame::upperLeft() const { return m_groups.getPoint(10, OdGePoint3d(), kOle); }
OdGePoint3d OdDbOle2Frame::lowerRight() const { return m_groups.getPoint(11, OdGePoint3d(), kOle); }
OdInt16 OdDbOle2Frame::oleType() const
{
  const OdInt64 type = m_groups.getInt(71, 2, kOle);
  // A type outside 1 to 3 reads as 2, the same as a missing group.
  return type >= 1 && type <= 3 ? OdInt16(type) : OdInt16(2);
}
std::vector<OdUInt8> OdDbOle2Frame::data() const
{
  std::vector<OdUInt8> bytes;
  const OdDbDxfGroups::Section s = m_groups.section(kOle);
  if (!s.found())
    return bytes;
  for (std::size_t pos = s.begin; pos < s.end; pos = m_groups.next(pos))
  {
    std::string_view kept;
    // A group may be kept as raw bytes, which are taken as they are. Otherwise its value is text
    // with two hexadecimal digits a byte, handled below: "4F" gives 4 * 16 + 15 = 79.
    if (m_groups.binaryAt(pos, kept))
    {
      if (m_groups.codeAt(pos) == 310)
        bytes.insert(bytes.end(), kept.begin(), kept.end());
      continue;
    }
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    if (g.code != 310)
      continue;
    // A single digit left over at the end is dropped. A character that is no hexadecimal digit
    // counts as 0, because std::stoi would throw on it.
    for (std::size_t i = 0; i + 1 < g.value.size(); i += 2)
    {
      const int hi = std::isxdigit(static_cast<unsigned char>(g.value[i])) ? std::stoi(std::string(1, g.value[i]), nullptr, 16) : 0;
      const int lo = std::isxdigit(static_cast<unsigned char>(g.value[i + 1])) ? std::stoi(std::string(1, g.value[i + 1]), nullptr, 16) : 0;
      bytes.push_back(OdUInt8(hi * 16 + lo));
    }
  }
  return bytes;
}
OdResult OdDbOle2Frame::getGeomExtents(OdGeExtents3d& extents) const
{
  OdGeExtents3d e;
  e.addPoint(upperLeft());
  e.addPoint(lowerRight());
  extents = e;
  return eOk;
}

// ---------------------------------------------------------------------------
// Construction lines and rays, tables, shapes, kept data, proxies

DB_DEFINE_ENTITY(OdDbXline, OdDbCurve, "XLINE")
OdGePoint3d OdDbXline::basePoint() const { return m_groups.getPoint(10, OdGePoint3d(), kXline); }
void OdDbXline::setBasePoint(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p, kXline); }
// Comes back as it was stored. setUnitDir does not bring its argument to unit length, so a caller
// has to pass a unit vector for this name to hold.
OdGeVector3d OdDbXline::unitDir() const { return toVector(m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kXline)); }
void OdDbXline::setUnitDir(const OdGeVector3d& d) { dxfGroupsForWrite().setPoint(11, toPoint(d), kXline); }

DB_DEFINE_ENTITY(OdDbRay, OdDbCurve, "RAY")
OdGePoint3d OdDbRay::basePoint() const { return m_groups.getPoint(10, OdGePoint3d(), kRay); }
void OdDbRay::setBasePoint(const OdGePoint3d& p) { dxfGroupsForWrite().setPoint(10, p, kRay); }
OdGeVector3d OdDbRay::unitDir() const { return toVector(m_groups.getPoint(11, OdGePoint3d(1, 0, 0), kRay)); }
void OdDbRay::setUnitDir(const OdGeVector3d& d) { dxfGroupsForWrite().setPoint(11, toPoint(d), kRay); }

DB_DEFINE_ENTITY(OdDbTable, OdDbBlockReference, "ACAD_TABLE")

DB_DEFINE_ENTITY(OdDbShape, OdDbEntity, "SHAPE")
OdGePoint3d OdDbShape::position() const { return m_groups.getPoint(10, OdGePoint3d(), kShape); }
double OdDbShape::size() const { return m_groups.getDouble(40, 1.0, kShape); }
OdString OdDbShape::name() const { return odDbDxfDecodeText(m_groups.getText(2, kShape)); }
double OdDbShape::rotation() const { return m_groups.getDouble(50, 0.0, kShape) * kDegree; }
OdResult OdDbShape::getGeomExtents(OdGeExtents3d& extents) const
{
  const OdGePoint3d p = position();
  // The outline of the shape is not known here, so a square reaching size() to each side of the
  // position stands in for it, whatever the rotation.
  const double s = size();
  extents = OdGeExtents3d(OdGePoint3d(p.x - s, p.y - s, p.z), OdGePoint3d(p.x + s, p.y + s, p.z));
  return eOk;
}

DB_DEFINE_ENTITY(OdDbRegion, OdDbEntity, "REGION")
DB_DEFINE_ENTITY(OdDb3dSolid, OdDbEntity, "3DSOLID")
DB_DEFINE_ENTITY(OdDbBody, OdDbEntity, "BODY")
DB_DEFINE_ENTITY(OdDbSurface, OdDbEntity, "SURFACE")
DB_DEFINE_ENTITY(OdDbRevolvedSurface, OdDbSurface, "REVOLVEDSURFACE")
DB_DEFINE_ENTITY(OdDbMline, OdDbEntity, "MLINE")
DB_DEFINE_ENTITY(OdDbMPolygon, OdDbEntity, "MPOLYGON")

DB_DEFINE_MEMBERS(OdDbProxyEntity, OdDbEntity)
OdDbProxyEntity::OdDbProxyEntity() = default;
// The general name serves until a name is set. It is a field and not a group, so odDbCloneEntity
// has to carry it over separately.
OdString OdDbProxyEntity::dxfName() const { return m_dxfName.isEmpty() ? OdString(L"ACAD_PROXY_ENTITY") : m_dxfName; }
OdString OdDbProxyEntity::originalDxfName() const { return dxfName(); }
void OdDbProxyEntity::setOriginalDxfName(const OdString& name) { m_dxfName = name; }

OdResult OdDbProxyEntity::getGeomExtents(OdGeExtents3d& extents) const
{
  // A proxy knows its geometry only through the graphics its file stored:
  // what those draw is its extents (none when it stored none).
  OdGiExtCalc calc;
  calc.setRegenType(kOdGiForExtents);
  calc.draw(this);
  OdGeExtents3d drawn;
  // Tested twice: the calculator may report no extents, or extents that hold no point. In both
  // cases the caller's box is left as it was.
  if (!calc.getExtents(drawn) || !drawn.isValidExtents())
    return eInvalidExtents;
  extents = drawn;
  return eOk;
}

DB_DEFINE_MEMBERS(OdDbBlockBegin, OdDbEntity)
OdDbBlockBegin::OdDbBlockBegin() = default;
OdString OdDbBlockBegin::dxfName() const { return L"BLOCK"; }
DB_DEFINE_MEMBERS(OdDbBlockEnd, OdDbEntity)
OdDbBlockEnd::OdDbBlockEnd() = default;
OdString OdDbBlockEnd::dxfName() const { return L"ENDBLK"; }

// ---------------------------------------------------------------------------
// Copies and lookups

OdDbEntityPtr odDbCloneEntity(const OdDbEntity* pSource)
{
  if (!pSource)
    return OdDbEntityPtr();
  OdRxObjectPtr pNew;
  // create() throws for a class of which no object can be made. The null result tells callers such
  // as explode to pass the entity over instead of breaking off.
  try
  {
    pNew = pSource->isA()->create();
  }
  catch (const OdError&)
  {
    return OdDbEntityPtr();
  }
  OdDbEntityPtr pCopy = OdDbEntity::cast(pNew.get());
  if (pCopy.isNull())
    return pCopy;
  pCopy->dxfGroupsForWrite() = pSource->dxfGroups();
  // The groups bring the geometry, this call the properties held in fields. The copy is in no
  // database yet, so setPropertiesFrom copies the source's layer, line type and plot style ids as
  // well.
  pCopy->setPropertiesFrom(pSource);
  if (pSource->isKindOf(OdDbProxyEntity::desc()))
    static_cast<OdDbProxyEntity*>(pCopy.get())->setOriginalDxfName(pSource->dxfName());
  return pCopy;
}

OdDbObjectId odDbRecordByName(OdDbDatabase* pDb, const OdDbObjectId& tableId, std::string_view name)
{
  OdDbSymbolTablePtr pTable = OdDbSymbolTable::cast(tableId.openObject().get());
  if (!pDb || pTable.isNull())
    return OdDbObjectId();
  // Names are looked up for every entity drawn or made: a plain one is its
  // own text and is matched as it stands, without making a text of it.
  if (dbIsPlainName(name))
  {
    pTable->assertReadEnabled();
    return pTable->findByName(DbNameView(name), false);
  }
  // Any other name, for example one with an escape sequence, is decoded to text first, since the
  // table holds its names decoded.
  return pTable->getAt(odDbDxfDecodeText(name));
}
