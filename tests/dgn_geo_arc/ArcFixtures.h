// Hand-made arcs, ellipses and cones for the edge cases of the tests, and a
// viewport draw that records like the world draw of the DGN tests.
#pragma once

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdGeMatrix3d.h"
#include "geometry/DgArcElements.h"

namespace geoarc
{
constexpr double kPi = 3.14159265358979323846;

// The quaternion of the rotation by `angle` about Z: its local X axis lies
// at -angle (a 2D angle a corresponds to rotationAboutZ(-a)).
inline OdGeQuaternion rotationAboutZ(double angle)
{
  // The components go in as w, x, y, z with half the angle: 0.3 gives about (0.9888, 0, 0,
  // 0.1494).
  return OdGeQuaternion(std::cos(angle / 2), 0, 0, std::sin(angle / 2));
}
// The quaternion whose matrix has rows x, y, z (x, y, z orthonormal).
inline OdGeQuaternion frameQuaternion(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z)
{
  // Filling columns instead of rows would give the inverse rotation. The vectors must also be
  // right-handed, x cross y = z, since a mirrored frame is not a rotation and has no quaternion.
  OdGeMatrix3d m;
  const OdGeVector3d rows[3] = {x, y, z};
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      m[r][c] = rows[r][c];
  return OdGeQuaternion(m);
}

// Builds a writable arc from radians and signed axes, passed on unchanged. The setters' results
// are not looked at, so a test about a refused value has to call the setter itself.
inline OdSmartPtr<OdDgArc2d> arc2d(double primary, double secondary, double angle, const OdGePoint2d& origin,
                                   double start, double sweep)
{
  OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
  a->setPrimaryAxis(primary);
  a->setSecondaryAxis(secondary);
  a->setRotationAngle(angle);
  a->setOrigin(origin);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  return a;
}

// Works like the 2D builder, but takes its orientation as a quaternion, which may tilt the arc out
// of XY or turn it face down.
inline OdSmartPtr<OdDgArc3d> arc3d(double primary, double secondary, const OdGeQuaternion& q, const OdGePoint3d& origin,
                                   double start, double sweep)
{
  OdSmartPtr<OdDgArc3d> a = OdDgArc3d::createObject();
  a->setPrimaryAxis(primary);
  a->setSecondaryAxis(secondary);
  a->setRotation(q);
  a->setOrigin(origin);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  return a;
}

// A full ellipse takes no start or sweep, so the axes, rotation and origin describe it completely.
inline OdSmartPtr<OdDgEllipse2d> ellipse2d(double primary, double secondary, double angle, const OdGePoint2d& origin)
{
  OdSmartPtr<OdDgEllipse2d> e = OdDgEllipse2d::createObject();
  e->setPrimaryAxis(primary);
  e->setSecondaryAxis(secondary);
  e->setRotationAngle(angle);
  e->setOrigin(origin);
  return e;
}

inline OdSmartPtr<OdDgEllipse3d> ellipse3d(double primary, double secondary, const OdGeQuaternion& q,
                                           const OdGePoint3d& origin)
{
  OdSmartPtr<OdDgEllipse3d> e = OdDgEllipse3d::createObject();
  e->setPrimaryAxis(primary);
  e->setSecondaryAxis(secondary);
  e->setRotation(q);
  e->setOrigin(origin);
  return e;
}

// The rotation is passed separately and is not worked out from the line between the centres; by
// default it is the identity.
inline OdSmartPtr<OdDgCone> cone(const OdGePoint3d& c1, double r1, const OdGePoint3d& c2, double r2,
                                 const OdGeQuaternion& q = OdGeQuaternion(1, 0, 0, 0))
{
  OdSmartPtr<OdDgCone> c = OdDgCone::createObject();
  c->setCenter1(c1);
  c->setCenter2(c2);
  c->setRadius1(r1);
  c->setRadius2(r2);
  c->setRotation(q);
  return c;
}

// The tolerance is absolute and applies to each coordinate by itself, so 1e-9 suits the small
// coordinates used here. A mismatch is reported without ending the test.
inline void expectPoint(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
inline void expectPoint(const OdGePoint2d& got, const OdGePoint2d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

// Model, world and eye space coincide because all four transforms are the identity, so recorded
// coordinates can be compared directly with those of the element.
class TestViewport : public OdGiViewport
{
public:
  // Changing this moves the camera, which sits at the origin plus this vector and looks at the
  // origin. The transforms do not follow it.
  OdGeVector3d dir = OdGeVector3d::kZAxis;
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d() + dir; }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 1; }
  // Reports the same density at every point, one pixel per unit in both directions, so sizes
  // derived from pixels do not depend on position.
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
};

// Passes polylines, circular arcs and circles to the inner recorder, so viewport drawing yields
// the same kind of list as world drawing. Other primitives are not forwarded and leave no entry
// there.
class ViewportRecordingGeometry : public OdGiViewportGeometry
{
public:
  dgntest::RecordingGeometry inner;
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                OdGiSelectionMarker m) override
  {
    inner.polyline(n, v, normal, e, m);
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                   const OdGeVector3d* e) override
  {
    inner.circularArc(a, b, c, t, e);
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d* e) override
  {
    inner.circle(center, radius, normal, e);
  }
};

// Gives an element a viewport and a geometry to draw into and keeps what it drew. The plain and
// the raw geometry are one object, so calls through either land in one list in the order they were
// made.
class RecordingViewportDraw : public OdGiViewportDraw
{
public:
  explicit RecordingViewportDraw(OdGiRegenType regen = kOdGiStandardDisplay) : m_regen(regen) {}
  OdGiViewport& viewport() const override { return m_viewport; }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return m_regen; }
  // The list belongs to this object, so the reference is valid only as long as the draw context
  // lives.
  const std::vector<dgntest::DrawnPrimitive>& drawn() const { return m_geometry.inner.drawn; }
  // Mutable because the const accessor hands out a non-const reference; public so that a test can
  // set the view direction before drawing.
  mutable TestViewport m_viewport;

private:
  mutable ViewportRecordingGeometry m_geometry;
  OdGiRegenType m_regen;
};
} // namespace geoarc
