#include "DgElement.h"

#include "OdError.h"

namespace
{
template <class Element, class Point> bool endsMeet(const Element& e)
{
  Point start, end;
  e.getStartPoint(start);
  e.getEndPoint(end);
  return start.isEqualTo(end);
}
} // namespace

// The modifiers have no home on a curve until the line-style modification
// linkage is read here: the defaults are what an element without the
// linkage draws with.
OdGiDgLinetypeModifiers OdDgCurveElement2d::getLineStyleModifiers() const { return OdGiDgLinetypeModifiers(); }
void OdDgCurveElement2d::setLineStyleModifiers(const OdGiDgLinetypeModifiers&) { assertWriteEnabled(); }
double OdDgCurveElement2d::getLineStyleScale() const { return OdDgElement::getLineStyleScale(); }
void OdDgCurveElement2d::setLineStyleScale(double scale)
{
  assertWriteEnabled();
  OdDgElement::setLineStyleScale(scale);
}
bool OdDgCurveElement2d::isClosed() const { return endsMeet<OdDgCurveElement2d, OdGePoint2d>(*this); }
OdResult OdDgCurveElement2d::getStartParam(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getEndParam(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getStartPoint(OdGePoint2d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getEndPoint(OdGePoint2d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getPointAtParam(double, OdGePoint2d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getParamAtPoint(const OdGePoint2d&, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getDistAtParam(double, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getParamAtDist(double, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getDistAtPoint(const OdGePoint2d& point, double& dist) const
{
  const OdResult r = getParamAtPoint(point, dist);
  return r != eOk ? r : getDistAtParam(dist, dist);
}
OdResult OdDgCurveElement2d::getPointAtDist(double dist, OdGePoint2d& point) const
{
  double param = dist;
  const OdResult r = getParamAtDist(dist, param);
  return r != eOk ? r : getPointAtParam(param, point);
}
OdResult OdDgCurveElement2d::getFirstDeriv(double, OdGeVector2d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getFirstDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const
{
  double param = 0.0;
  const OdResult r = getParamAtPoint(point, param);
  return r != eOk ? r : getFirstDeriv(param, deriv);
}
OdResult OdDgCurveElement2d::getSecondDeriv(double, OdGeVector2d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getSecondDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const
{
  double param = 0.0;
  const OdResult r = getParamAtPoint(point, param);
  return r != eOk ? r : getSecondDeriv(param, deriv);
}
OdResult OdDgCurveElement2d::getArea(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getSplitCurvesAtParams(const OdGeDoubleArray&, OdDgObjectArray&) const
{
  return eNotImplementedYet;
}
OdResult OdDgCurveElement2d::reverseCurve() { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getOdGeCurve(OdGeCurve2d*&, const OdGeTol&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::setFromOdGeCurve(const OdGeCurve2d&, const OdGeTol&) { return eNotImplementedYet; }

OdGiDgLinetypeModifiers OdDgCurveElement3d::getLineStyleModifiers() const { return OdGiDgLinetypeModifiers(); }
void OdDgCurveElement3d::setLineStyleModifiers(const OdGiDgLinetypeModifiers&) { assertWriteEnabled(); }
double OdDgCurveElement3d::getLineStyleScale() const { return OdDgElement::getLineStyleScale(); }
void OdDgCurveElement3d::setLineStyleScale(double scale)
{
  assertWriteEnabled();
  OdDgElement::setLineStyleScale(scale);
}
bool OdDgCurveElement3d::isClosed() const { return endsMeet<OdDgCurveElement3d, OdGePoint3d>(*this); }
OdResult OdDgCurveElement3d::getStartParam(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getEndParam(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getStartPoint(OdGePoint3d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getEndPoint(OdGePoint3d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getPointAtParam(double, OdGePoint3d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getParamAtPoint(const OdGePoint3d&, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getDistAtParam(double, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getParamAtDist(double, double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getDistAtPoint(const OdGePoint3d& point, double& dist) const
{
  const OdResult r = getParamAtPoint(point, dist);
  return r != eOk ? r : getDistAtParam(dist, dist);
}
OdResult OdDgCurveElement3d::getPointAtDist(double dist, OdGePoint3d& point) const
{
  double param = dist;
  const OdResult r = getParamAtDist(dist, param);
  return r != eOk ? r : getPointAtParam(param, point);
}
OdResult OdDgCurveElement3d::getFirstDeriv(double, OdGeVector3d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getFirstDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const
{
  double param = 0.0;
  const OdResult r = getParamAtPoint(point, param);
  return r != eOk ? r : getFirstDeriv(param, deriv);
}
OdResult OdDgCurveElement3d::getSecondDeriv(double, OdGeVector3d&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getSecondDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const
{
  double param = 0.0;
  const OdResult r = getParamAtPoint(point, param);
  return r != eOk ? r : getSecondDeriv(param, deriv);
}
OdResult OdDgCurveElement3d::getArea(double&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getSplitCurvesAtParams(const OdGeDoubleArray&, OdDgObjectArray&) const
{
  return eNotImplementedYet;
}
OdResult OdDgCurveElement3d::reverseCurve() { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getOdGeCurve(OdGeCurve3d*&, const OdGeTol&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::setFromOdGeCurve(const OdGeCurve3d&, const void*, const OdGeTol&)
{
  return eNotImplementedYet;
}
