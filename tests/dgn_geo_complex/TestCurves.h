// Curve elements made for the chain tests: a straight piece or a circular
// arc, 2D or 3D, answering the curve interface exactly on a parameter
// running from 0 to 1. They stand in for member kinds of the library so
// that the chain can be checked against closed-form geometry.
#pragma once

#include <algorithm>
#include <cmath>

#include "elements/DgElement.h"
#include "OdError.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"

namespace geotest
{
// Holds closed-form line and arc geometry and wraps it in 2D and 3D curve elements for the tests.
// Shape does all the maths in 3D on a parameter from 0 to 1; the element classes hand it each
// query, and the 2D class drops z from the answers. A shape's arc flag and its element's record
// type describe the same kind in two places, so makeArc sets both. The helpers at the end create
// an element and fill its shape directly, with the test classes registered by TestCurveClasses.
struct Shape
{
  bool arc = false;
  OdGePoint3d a, b;                      // a line's ends
  OdGePoint3d center;                    // an arc's centre, radius, frame
  double radius = 1.0;
  // Angles are in radians, measured from x towards y(); parameter t stands for the angle start +
  // sweep * t, and a negative sweep runs clockwise seen against the normal.
  double start = 0.0, sweep = 0.0;       // signed sweep
  // Both must be unit length and perpendicular, because at() scales x and y() by the radius
  // without normalising them.
  OdGeVector3d x = OdGeVector3d::kXAxis, normal = OdGeVector3d::kZAxis;

  // Computed on each call, so the frame follows x and normal after a transform.
  OdGeVector3d y() const { return normal.crossProduct(x); }
  double length() const { return arc ? radius * std::fabs(sweep) : a.distanceTo(b); }
  OdGePoint3d at(double t) const
  {
    if (!arc)
      return a + (b - a) * t;
    const double th = start + sweep * t;
    return center + x * (radius * std::cos(th)) + y() * (radius * std::sin(th));
  }
  // The derivative is by t, not by angle, which brings in the factor radius * sweep. Its length
  // therefore equals length(): radius 2 and sweep -0.5 give a vector of length 1 pointing
  // clockwise.
  OdGeVector3d d1(double t) const
  {
    if (!arc)
      return b - a;
    const double th = start + sweep * t;
    return (x * (-std::sin(th)) + y() * std::cos(th)) * (radius * sweep);
  }
  // Differentiating twice by t squares the sweep, so the vector points to the centre whichever way
  // the arc runs.
  OdGeVector3d d2(double t) const
  {
    if (!arc)
      return OdGeVector3d();
    const double th = start + sweep * t;
    return (x * std::cos(th) + y() * std::sin(th)) * (-radius * sweep * sweep);
  }
  OdResult paramOf(const OdGePoint3d& p, double& t) const
  {
    if (!arc)
    {
      const OdGeVector3d d = b - a;
      const double l2 = d.dotProduct(d);
      if (l2 <= 0.0)
        return eDegenerateGeometry;
      // Projects p onto the line: with ends (0,0,0) and (4,0,0), p = (1,1,0) gives t = 4/16 =
      // 0.25. The check below then compares (1,0,0) with p and refuses it as off the line.
      t = (p - a).dotProduct(d) / l2;
      return at(t).isEqualTo(p) && t >= -1e-12 && t <= 1 + 1e-12 ? eOk : eInvalidInput;
    }
    const OdGeVector3d v = p - center;
    double th = std::atan2(v.dotProduct(y()), v.dotProduct(x));
    double rel = th - start;
    const double turn = 2.0 * M_PI;
    // atan2 answers within -pi to pi, so the offset from start is wrapped into one turn in the
    // direction of the sweep. With start 3 and sweep 1, a point at angle 3.5 comes back as about
    // -2.783; rel is -5.783, wraps to 0.5, and t is 0.5.
    if (sweep >= 0)
      rel = std::fmod(std::fmod(rel, turn) + turn, turn);
    else
      rel = -std::fmod(std::fmod(-rel, turn) + turn, turn);
    // A zero sweep would divide by zero; t = 0 stands for its single point.
    t = sweep != 0.0 ? rel / sweep : 0.0;
    return at(t).isEqualTo(p) ? eOk : eInvalidInput;
  }
  void transformBy(const OdGeMatrix3d& m)
  {
    a.transformBy(m);
    b.transformBy(m);
    center.transformBy(m);
    x.transformBy(m);
    normal.transformBy(m);
    // x was unit length before the transform, so its new length is the scale: radius 3 under a
    // uniform scale of 2 becomes 6. This must come before x is normalised, or the scale is lost.
    radius *= x.length();
    x.normalize();
    normal.normalize();
  }
  void reverse()
  {
    if (!arc)
      std::swap(a, b);
    else
    {
      // start has to move before sweep changes sign: start 0.5 and sweep 1 become 1.5 and -1,
      // which covers the same points backwards.
      start += sweep;
      sweep = -sweep;
    }
  }
  OdGeExtents3d box() const
  {
    OdGeExtents3d e(at(0.0), at(0.0));
    // The samples include both ends, so a line's box is exact. An arc's extreme may fall between
    // two samples; for a full turn that misses less than 3e-7 of the radius.
    for (int i = 1; i <= 4096; ++i)
      e.addPoint(at(i / 4096.0));
    return e;
  }
};

// Shared curve-interface answers for the two dimensions.
template <class Base> class TestCurveBase : public Base
{
public:
  Shape shape;
  // A stand-in answers for the line or arc whose record it holds, as the
  // class of that kind would.
  OdInt32 getElementType() const override { return this->recordType(); }
  // Agrees with the second argument the derived classes pass to initNewRecord.
  OdInt32 getElementSubType() const override { return this->is3d() ? 1 : 0; }
  void copyRecordFrom(const OdDgElement& other) override
  {
    Base::copyRecordFrom(other);
    // The shape lives outside the record, so the base copy does not carry it. A source of another
    // class or dimension fails the cast and leaves the shape as it was.
    if (const TestCurveBase* o = dynamic_cast<const TestCurveBase*>(&other))
      shape = o->shape;
  }
  OdResult getStartParam(double& t) const override { t = 0.0; return eOk; }
  OdResult getEndParam(double& t) const override { t = 1.0; return eOk; }
  // Lines and arcs both run at constant speed in t, so distance is proportional to it: length 8
  // and t = 0.25 give 2.
  OdResult getDistAtParam(double t, double& d) const override { d = t * shape.length(); return eOk; }
  OdResult getParamAtDist(double d, double& t) const override
  {
    if (shape.length() <= 0.0)
      return eDegenerateGeometry;
    t = d / shape.length();
    return eOk;
  }
  OdResult reverseCurve() override
  {
    this->assertWriteEnabled();
    shape.reverse();
    return eOk;
  }
  OdResult subGetGeomExtents(OdGeExtents3d& e) const override
  {
    e = shape.box();
    return eOk;
  }

protected:
  OdResult transformRecord(const OdGeMatrix3d& m) override
  {
    shape.transformBy(m);
    return eOk;
  }
};

class TestCurve3d : public TestCurveBase<OdDgCurveElement3d>
{
  RX_DECLARE_MEMBERS(TestCurve3d);

public:
  TestCurve3d() { initNewRecord(3, 1, true); }
  OdResult getStartPoint(OdGePoint3d& p) const override { p = shape.at(0); return eOk; }
  OdResult getEndPoint(OdGePoint3d& p) const override { p = shape.at(1); return eOk; }
  OdResult getPointAtParam(double t, OdGePoint3d& p) const override { p = shape.at(t); return eOk; }
  OdResult getParamAtPoint(const OdGePoint3d& p, double& t) const override { return shape.paramOf(p, t); }
  OdResult getFirstDeriv(double t, OdGeVector3d& v) const override { v = shape.d1(t); return eOk; }
  OdResult getSecondDeriv(double t, OdGeVector3d& v) const override { v = shape.d2(t); return eOk; }
  // The curve is allocated here and passed to the caller. For a negative sweep the y axis is
  // flipped and the angles negated, so the interval still ascends: start 1 and sweep -0.5 become
  // -1 to -0.5 over the same points in the same order.
  OdResult getOdGeCurve(OdGeCurve3d*& c, const OdGeTol& = OdGeGlobals::tolerance) const override
  {
    if (!shape.arc)
      c = new OdGeLineSeg3d(shape.a, shape.b);
    else if (shape.sweep >= 0)
      c = new OdGeEllipArc3d(shape.center, shape.x, shape.y(), shape.radius, shape.radius, shape.start,
                             shape.start + shape.sweep);
    else
      c = new OdGeEllipArc3d(shape.center, shape.x, -shape.y(), shape.radius, shape.radius, -shape.start,
                             -shape.start - shape.sweep);
    return eOk;
  }
  OdResult setFromOdGeCurve(const OdGeCurve3d& c, const void* = nullptr,
                            const OdGeTol& = OdGeGlobals::tolerance) override
  {
    // The type check guards the static_cast below, and a refused curve leaves the shape untouched.
    if (c.type() != OdGe::kLineSeg3d)
      return eNotImplementedYet;
    const OdGeLineSeg3d& s = static_cast<const OdGeLineSeg3d&>(c);
    shape = Shape();
    shape.a = s.startPoint();
    shape.b = s.endPoint();
    return eOk;
  }
  // An arc member carries the arc type, as the chain tells arcs by type.
  void makeArc()
  {
    initNewRecord(16, 1, true);
    shape.arc = true;
  }
};

class TestCurve2d : public TestCurveBase<OdDgCurveElement2d>
{
  RX_DECLARE_MEMBERS(TestCurve2d);

public:
  TestCurve2d() { initNewRecord(3, 0, true); }
  static OdGePoint2d flat(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
  OdResult getStartPoint(OdGePoint2d& p) const override { p = flat(shape.at(0)); return eOk; }
  OdResult getEndPoint(OdGePoint2d& p) const override { p = flat(shape.at(1)); return eOk; }
  OdResult getPointAtParam(double t, OdGePoint2d& p) const override { p = flat(shape.at(t)); return eOk; }
  OdResult getParamAtPoint(const OdGePoint2d& p, double& t) const override
  {
    // The point is placed at z = 0, so it matches only where the shape itself lies in that plane.
    return shape.paramOf(OdGePoint3d(p.x, p.y, 0.0), t);
  }
  OdResult getFirstDeriv(double t, OdGeVector2d& v) const override
  {
    const OdGeVector3d w = shape.d1(t);
    v = OdGeVector2d(w.x, w.y);
    return eOk;
  }
  OdResult getSecondDeriv(double t, OdGeVector2d& v) const override
  {
    const OdGeVector3d w = shape.d2(t);
    v = OdGeVector2d(w.x, w.y);
    return eOk;
  }
  OdResult getOdGeCurve(OdGeCurve2d*& c, const OdGeTol& = OdGeGlobals::tolerance) const override
  {
    if (!shape.arc)
    {
      c = new OdGeLineSeg2d(flat(shape.a), flat(shape.b));
      return eOk;
    }
    // Dropping z keeps these axes at unit length only while the arc's normal is along Z. y is
    // taken from the 3D frame, so a normal pointing down still gives the right direction.
    const OdGeVector2d x(shape.x.x, shape.x.y);
    const OdGeVector3d y3 = shape.y();
    OdGeVector2d y(y3.x, y3.y);
    if (shape.sweep >= 0)
      c = new OdGeEllipArc2d(flat(shape.center), x, y, shape.radius, shape.radius, shape.start,
                             shape.start + shape.sweep);
    else
      c = new OdGeEllipArc2d(flat(shape.center), x, -y, shape.radius, shape.radius, -shape.start,
                             -shape.start - shape.sweep);
    return eOk;
  }
  OdResult setFromOdGeCurve(const OdGeCurve2d& c, const OdGeTol& = OdGeGlobals::tolerance) override
  {
    if (c.type() != OdGe::kLineSeg2d)
      return eNotImplementedYet;
    const OdGeLineSeg2d& s = static_cast<const OdGeLineSeg2d&>(c);
    shape = Shape();
    shape.a = OdGePoint3d(s.startPoint().x, s.startPoint().y, 0.0);
    shape.b = OdGePoint3d(s.endPoint().x, s.endPoint().y, 0.0);
    return eOk;
  }
  void makeArc()
  {
    initNewRecord(16, 0, true);
    shape.arc = true;
  }
};

// Registers the test classes for the life of the object.
struct TestCurveClasses
{
  TestCurveClasses()
  {
    TestCurve3d::rxInit();
    TestCurve2d::rxInit();
  }
  ~TestCurveClasses()
  {
    // Being tied to scope, this also runs when a failed assertion returns early from a test.
    TestCurve3d::rxUninit();
    TestCurve2d::rxUninit();
  }
};

inline OdSmartPtr<TestCurve3d> line3(const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdSmartPtr<TestCurve3d> e = TestCurve3d::createObject();
  e->shape.a = a;
  e->shape.b = b;
  return e;
}

// With centre at the origin, r = 2, start 0 and sweep pi/2, the default frame gives an arc from
// (2,0,0) to (0,2,0). A caller passing its own normal and x must keep them unit and perpendicular.
inline OdSmartPtr<TestCurve3d> arc3(const OdGePoint3d& c, double r, double start, double sweep,
                                    const OdGeVector3d& normal = OdGeVector3d::kZAxis,
                                    const OdGeVector3d& x = OdGeVector3d::kXAxis)
{
  OdSmartPtr<TestCurve3d> e = TestCurve3d::createObject();
  e->makeArc();
  e->shape.center = c;
  e->shape.radius = r;
  e->shape.start = start;
  e->shape.sweep = sweep;
  e->shape.normal = normal;
  e->shape.x = x;
  return e;
}

inline OdSmartPtr<TestCurve2d> line2(double ax, double ay, double bx, double by)
{
  OdSmartPtr<TestCurve2d> e = TestCurve2d::createObject();
  e->shape.a = OdGePoint3d(ax, ay, 0);
  e->shape.b = OdGePoint3d(bx, by, 0);
  return e;
}

// The frame stays at the default X and Z axes, so arc2(1, 0, 1, 0, -pi/2) runs clockwise from
// (2,0) to (1,-1).
inline OdSmartPtr<TestCurve2d> arc2(double cx, double cy, double r, double start, double sweep)
{
  OdSmartPtr<TestCurve2d> e = TestCurve2d::createObject();
  e->makeArc();
  e->shape.center = OdGePoint3d(cx, cy, 0);
  e->shape.radius = r;
  e->shape.start = start;
  e->shape.sweep = sweep;
  return e;
}
} // namespace geotest
