// Arcs (element type 16), ellipses (type 15) and cones (type 23): elements
// that read their own fields afresh from their record bytes (DgArcRecords.h,
// DgEllipseRecords.h, DgConeRecord.h), answer the curve interface through
// the geometry library's elliptical arc, draw, explode, transform, scale and
// convert between 2D and 3D. Setters work on a copy of the fields and write
// it in place; unedited elements write back the bytes they were read from.
#pragma once

#include <memory>

#include "geometry/DgCurveElement.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeQuaternion.h"
#include "elements/DgElement.h"

class EArc;
class EEllipse;
class ECone;
struct OdDgArcCurveCache;

// ---------------------------------------------------------------------------
// Arcs. The start angle and the signed sweep give the range; the point at
// angle t is origin + primary cos t X + secondary sin t Y.

class OdDgArc2d : public OdDgCurveElement2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgArc2d);

public:
  OdDgArc2d();

  double getPrimaryAxis() const;
  OdResult setPrimaryAxis(double value);
  double getSecondaryAxis() const;
  OdResult setSecondaryAxis(double value);
  double getRotationAngle() const;
  OdResult setRotationAngle(double value);
  OdGePoint2d getOrigin() const;
  void getOrigin(OdGePoint2d& origin) const { origin = getOrigin(); }
  OdResult setOrigin(const OdGePoint2d& origin);
  double getStartAngle() const;
  OdResult setStartAngle(double value);
  double getSweepAngle() const;
  OdResult setSweepAngle(double value);
  // The arc in the plane (radii as magnitudes along the turned axes).
  OdGeEllipArc2d getEllipArc() const;
  // The record's curve in the XY plane, cached until the fields change;
  // built under the element's pool lock.
  OdGeEllipArc3d getRecordEllipArc() const;

  // False for an element whose record holds no arc fields.
  bool hasFields() const;
  // Points along the arc appended to `points` (the centre twice for a
  // vanishing primary axis); always true.
  bool getStrokePoints(OdGePoint3dArray& points, double deviation) const;
  bool getNormal(OdGeVector3d& normal) const;
  // A change of units: origin and axes times the factor, then the sizes
  // kept beside them by the same factor (scaleProperties); the stored
  // range follows.
  // eInvalidInput, nothing changed, for 0, a factor that is not finite or
  // a record without the fields. The same for every conic kind and the cone.
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }
  // The 3D arc of the same geometry in the XY plane (outside any database).
  OdDgElementPtr convertTo3d() const;

  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint2d& point) const override;
  OdResult getEndPoint(OdGePoint2d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint2d& point) const override;
  OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override;

  // Extents are the graphics element's: what drawing for extents draws is
  // the arc's curve.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::shared_ptr<OdDgArcCurveCache> m_cache;
};

class OdDgArc3d : public OdDgCurveElement3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgArc3d);

public:
  OdDgArc3d();

  double getPrimaryAxis() const;
  OdResult setPrimaryAxis(double value);
  double getSecondaryAxis() const;
  OdResult setSecondaryAxis(double value);
  OdGeQuaternion getRotation() const;
  OdResult setRotation(const OdGeQuaternion& rotation);
  OdGePoint3d getOrigin() const;
  void getOrigin(OdGePoint3d& origin) const { origin = getOrigin(); }
  OdResult setOrigin(const OdGePoint3d& origin);
  double getStartAngle() const;
  OdResult setStartAngle(double value);
  double getSweepAngle() const;
  OdResult setSweepAngle(double value);
  // X x Y of the rotation, normalised.
  OdGeVector3d getNormal() const;
  // The arc as drawn and measured, cached until the fields change: a
  // negative axis runs along the turned direction, a negative sweep is built
  // the other way round, and an arc that would then start at its far end is
  // reversed.
  OdGeEllipArc3d getEllipArc() const;

  bool hasFields() const;
  bool getStrokePoints(OdGePoint3dArray& points, double deviation) const;
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }
  // The 2D arc of the arc's projection onto XY, or a 2D line where the
  // projection is no ellipse (edge-on, tiny or huge). The element itself is
  // left as it was.
  OdDgElementPtr convertTo2d() const;

  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override;

  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::shared_ptr<OdDgArcCurveCache> m_cache;
};

// ---------------------------------------------------------------------------
// Ellipses: full, closed ellipses; the parameter runs from 0 to 2 pi.

class OdDgEllipse2d : public OdDgCurveElement2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgEllipse2d);

public:
  OdDgEllipse2d();

  double getPrimaryAxis() const;
  OdResult setPrimaryAxis(double value);
  double getSecondaryAxis() const;
  OdResult setSecondaryAxis(double value);
  double getRotationAngle() const;
  OdResult setRotationAngle(double value);
  OdGePoint2d getOrigin() const;
  void setOrigin(const OdGePoint2d& origin);
  OdGeEllipArc2d getEllipArc() const;
  // The record's curve in the XY plane, cached under the pool lock.
  OdGeEllipArc3d getRecordEllipArc() const;
  bool getPropertyBit15Flag() const { return getPropertyBit15(); }
  void setPropertyBit15Flag(bool on);

  bool hasFields() const;
  bool getStrokePoints(OdGePoint3dArray& points, double deviation) const;
  // The closed outline as one loop, stroked at the deviation asked for.
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  // +Z, always.
  bool getNormal(OdGeVector3d& normal) const
  {
    normal = OdGeVector3d::kZAxis;
    return true;
  }
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }
  OdDgElementPtr convertTo3d() const;

  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint2d& point) const override;
  OdResult getEndPoint(OdGePoint2d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint2d& point) const override;
  OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::shared_ptr<OdDgArcCurveCache> m_cache;
};

class OdDgEllipse3d : public OdDgCurveElement3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgEllipse3d);

public:
  OdDgEllipse3d();

  double getPrimaryAxis() const;
  OdResult setPrimaryAxis(double value);
  double getSecondaryAxis() const;
  OdResult setSecondaryAxis(double value);
  OdGeQuaternion getRotation() const;
  void setRotation(const OdGeQuaternion& rotation);
  OdGePoint3d getOrigin() const;
  void getOrigin(OdGePoint3d& origin) const { origin = getOrigin(); }
  OdResult setOrigin(const OdGePoint3d& origin);
  OdGeEllipArc3d getEllipArc() const;
  bool getPropertyBit15Flag() const { return getPropertyBit15(); }
  void setPropertyBit15Flag(bool on);

  bool hasFields() const;
  bool getStrokePoints(OdGePoint3dArray& points, double deviation) const;
  // The closed outline as one loop, stroked at the deviation asked for.
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  // The cross product of the curve's axes; false when it vanishes.
  bool getNormal(OdGeVector3d& normal) const;
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }
  // The 2D ellipse of the projection onto XY, or a 2D line where the
  // projection collapses; the element itself is left as it was.
  OdDgElementPtr convertTo2d() const;

  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::shared_ptr<OdDgArcCurveCache> m_cache;
};

// ---------------------------------------------------------------------------
// Cones: two end circles (centre and radius each) in planes fixed by the
// rotation, whose row 2 is their normal; capped unless bit 15 of the cone
// flags is set.

class OdDgCone : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCone);

public:
  OdDgCone();

  OdGePoint3d getCenter1() const;
  OdGePoint3d getCenter2() const;
  void setCenter1(const OdGePoint3d& center);
  void setCenter2(const OdGePoint3d& center);
  double getRadius1() const;
  double getRadius2() const;
  OdResult setRadius1(double radius);
  OdResult setRadius2(double radius);
  OdGeQuaternion getRotation() const;
  void setRotation(const OdGeQuaternion& rotation);
  bool isCapped() const;
  void setCapped(bool capped);
  // A solid cone is a capped one: true clears bit 15 of the cone flags.
  void setSolid(bool solid) { setCapped(solid); }
  // Bits 0 to 2 of the cone flags, stored and returned only.
  OdUInt16 getConeType() const;
  void setConeType(OdUInt16 type);
  // Bit 15 of the display properties: no cap faces in solid form.
  bool getSurfaceFlag() const { return getPropertyBit15(); }
  void setSurfaceFlag(bool on);
  // The three words after the flags, kept as read.
  void getFurtherWords(OdUInt16 words[3]) const;

  bool hasFields() const;
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  // Adds 0x100 (regenerate on every draw) while the host of the cone's
  // database asks for both view-dependent cones and their regeneration.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // False, asking for the viewport drawing, in standard display while the
  // host asks for view-dependent cones.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // The two end circles as 3D arcs, then four rule lines.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
};
