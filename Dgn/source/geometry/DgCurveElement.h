// The one parametric interface of every DGN curve element (lines, arcs,
// ellipses, line strings, curves, B-spline curves, complex chains): start
// and end, parameters, arc length, derivatives, area, reversal and the
// conversion to and from geometry-library curves. Each curve class
// overrides what it can compute; the rest answers eNotImplementedYet, and
// the composed operations (distance at a point and the like) work for any
// class that has the primitive ones.
#pragma once

#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGeDoubleArray.h"
#include "OdGePoint2d.h"
#include "OdGeTol.h"
#include "OdGeVector2d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "elements/DgElementReactor.h"
#include "elements/DgElement.h"

class OdGeCurve2d;
class OdGeCurve3d;
class OdDgCurveElement2d;
class OdDgCurveElement3d;
typedef OdSmartPtr<OdDgCurveElement2d> OdDgCurveElement2dPtr;
typedef OdSmartPtr<OdDgCurveElement3d> OdDgCurveElement3dPtr;

// The reactor an associative region puts on each of its boundary elements:
// a boundary curve whose graphics change tells it, so that the region
// computes itself again.
class OdDgAssocRegionItemReactor : public OdDgElementReactor
{
public:
  bool isBoundaryChanged() const { return m_boundaryChanged; }
  void setBoundaryChanged(bool changed) { m_boundaryChanged = changed; }
  // Armed, a graphics change of the carrying element recalculates the
  // region; erasing or unerasing it edits the region's boundary list
  // (cells/DgAssocRegionReactors.cpp).
  void setArmed(bool armed) { m_boundaryChanged = armed; }
  OdDgElementId getRegionId() const { return m_regionId; }
  void setRegionId(const OdDgElementId& id) { m_regionId = id; }
  void erased(const OdDgElement* element, bool erasing) override;
  void modifiedGraphics(const OdDgElement* element) override;

private:
  bool m_boundaryChanged = false;
  OdDgElementId m_regionId;
};

class OdDgCurveElement2d : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCurveElement2d);

public:
  // The line-style overrides and scale curves share; both live in the
  // element's line-style modification linkage.
  virtual OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  virtual void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  virtual double getLineStyleScale() const;
  virtual void setLineStyleScale(double scale);
  // The scale in the modification linkage follows the units as well.
  void scaleProperties(double factor) override;

  // Start and end points equal within the default tolerance.
  virtual bool isClosed() const;
  virtual bool isPeriodic() const { return false; }
  virtual OdResult getStartParam(double& param) const;
  virtual OdResult getEndParam(double& param) const;
  virtual OdResult getStartPoint(OdGePoint2d& point) const;
  virtual OdResult getEndPoint(OdGePoint2d& point) const;
  virtual OdResult getPointAtParam(double param, OdGePoint2d& point) const;
  virtual OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const;
  virtual OdResult getDistAtParam(double param, double& dist) const;
  virtual OdResult getParamAtDist(double dist, double& param) const;
  virtual OdResult getDistAtPoint(const OdGePoint2d& point, double& dist) const;
  virtual OdResult getPointAtDist(double dist, OdGePoint2d& point) const;
  virtual OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const;
  virtual OdResult getFirstDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const;
  virtual OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const;
  virtual OdResult getSecondDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const;
  // Operations a host supplies through an attached OdDgCurveElement2dPE;
  // without one they answer eNotImplementedYet.
  virtual OdResult extensionOperationA(void* first, void* second, bool flag);
  virtual OdResult extensionOperationB(void* first);
  virtual OdResult extensionOperationC(double value);
  virtual OdResult extensionOperationD(bool flag, void* first);
  virtual OdResult getArea(double& area) const;
  virtual OdResult extensionOperationE(void* first, double value);
  // New elements, one per piece, appended to `pieces`.
  virtual OdResult getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const;
  virtual OdResult extensionOperationF(void* first, void* second);
  virtual OdResult reverseCurve();
  // A new geometry-library curve that the caller owns.
  virtual OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);

  // A change of the curve's geometry (or its undoing): the element's
  // graphics-changed flag through setGraphicsChangedFlag, then the
  // record's, which the close reports as a graphics change to the
  // element's reactors (a region's among them).
  void notifyGeometryChange(bool changed);
  // Arms the first associative region reactor the curve carries, so that
  // the region computes itself again on the next graphics change, then
  // sets the element's flag. Reached also through the element base, by the
  // notice at every close.
  void setGraphicsChangedFlag(bool changed) override;

  // The DGN element matching the kind of a geometry-library curve, set from
  // it. eNotImplementedYet, `result` untouched, for a kind without one; the
  // element is handed out whatever its setting answered.
  static OdResult createFromOdGeCurve(const OdGeCurve2d& curve, OdDgCurveElement2dPtr& result,
                                      const OdGeTol& tol = OdGeGlobals::tolerance);

  // Becomes the twin of `source` in this element's dimension: the source's
  // header, symbology, linkages and X-attributes, with `fields` as its own
  // fields. The element stays outside any database.
  OdResult takeTwinOf(const OdDgElement& source, const std::vector<OdUInt8>& fields);

protected:
  // Replaces the element's own fields (between the display block and the
  // linkages) by `fields`; the linkages move behind them. eInvalidInput,
  // nothing changed, when the record would outgrow its header's count.
  OdResult storeOwnFields(const std::vector<OdUInt8>& fields);
};

class OdDgCurveElement3d : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCurveElement3d);

public:
  virtual OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  virtual void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  virtual double getLineStyleScale() const;
  virtual void setLineStyleScale(double scale);
  // The scale in the modification linkage follows the units as well.
  void scaleProperties(double factor) override;

  virtual bool isClosed() const;
  virtual bool isPeriodic() const { return false; }
  virtual OdResult getStartParam(double& param) const;
  virtual OdResult getEndParam(double& param) const;
  virtual OdResult getStartPoint(OdGePoint3d& point) const;
  virtual OdResult getEndPoint(OdGePoint3d& point) const;
  virtual OdResult getPointAtParam(double param, OdGePoint3d& point) const;
  virtual OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const;
  virtual OdResult getDistAtParam(double param, double& dist) const;
  virtual OdResult getParamAtDist(double dist, double& param) const;
  virtual OdResult getDistAtPoint(const OdGePoint3d& point, double& dist) const;
  virtual OdResult getPointAtDist(double dist, OdGePoint3d& point) const;
  virtual OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const;
  virtual OdResult getFirstDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const;
  virtual OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const;
  virtual OdResult getSecondDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const;
  virtual OdResult extensionOperationA(void* first, void* second, bool flag);
  virtual OdResult extensionOperationG(void* first, void* second, void* third, bool flag);
  virtual OdResult extensionOperationB(void* first);
  virtual OdResult extensionOperationC(double value);
  virtual OdResult extensionOperationD(bool flag, void* first);
  virtual OdResult getArea(double& area) const;
  virtual OdResult extensionOperationH(void* first, void* second);
  virtual OdResult extensionOperationI(void* first, void* second, void* third);
  virtual OdResult extensionOperationE(void* first, double value);
  virtual OdResult extensionOperationJ(void* first, void* second, double value);
  virtual OdResult getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const;
  virtual OdResult extensionOperationF(void* first, void* second);
  virtual OdResult reverseCurve();
  virtual OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // `hint` is passed on by composite curves and read by no class.
  virtual OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                                    const OdGeTol& tol = OdGeGlobals::tolerance);

  // As the 2D curve's.
  void notifyGeometryChange(bool changed);
  void setGraphicsChangedFlag(bool changed) override;

  static OdResult createFromOdGeCurve(const OdGeCurve3d& curve, OdDgCurveElement3dPtr& result,
                                      const void* hint = nullptr, const OdGeTol& tol = OdGeGlobals::tolerance);

  OdResult takeTwinOf(const OdDgElement& source, const std::vector<OdUInt8>& fields);

protected:
  OdResult storeOwnFields(const std::vector<OdUInt8>& fields);
};

// Protocol extensions through which a host adds the extension operations
// to curve classes. Each operation takes the element first, then the
// arguments of the element's operation.
class OdDgCurveElement2dPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgCurveElement2dPE);

public:
  virtual OdResult extensionOperationE(OdDgCurveElement2d* element, void* first, double value) = 0;
  virtual OdResult getSplitCurvesAtParams(const OdDgCurveElement2d* element, const OdGeDoubleArray& params,
                                          OdDgObjectArray& pieces) = 0;
  virtual OdResult extensionOperationF(OdDgCurveElement2d* element, void* first, void* second) = 0;
  virtual OdResult extensionOperationC(OdDgCurveElement2d* element, double value) = 0;
  virtual OdResult extensionOperationD(OdDgCurveElement2d* element, bool flag, void* first) = 0;
  virtual OdResult extensionOperationB(OdDgCurveElement2d* element, void* first) = 0;
  virtual OdResult extensionOperationA(OdDgCurveElement2d* element, void* first, void* second, bool flag) = 0;
};
typedef OdSmartPtr<OdDgCurveElement2dPE> OdDgCurveElement2dPEPtr;

class OdDgCurveElement3dPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgCurveElement3dPE);

public:
  virtual OdResult extensionOperationH(OdDgCurveElement3d* element, void* first, void* second) = 0;
  virtual OdResult extensionOperationI(OdDgCurveElement3d* element, void* first, void* second, void* third) = 0;
  virtual OdResult extensionOperationE(OdDgCurveElement3d* element, void* first, double value) = 0;
  virtual OdResult extensionOperationJ(OdDgCurveElement3d* element, void* first, void* second, double value) = 0;
  virtual OdResult getSplitCurvesAtParams(const OdDgCurveElement3d* element, const OdGeDoubleArray& params,
                                          OdDgObjectArray& pieces) = 0;
  virtual OdResult extensionOperationF(OdDgCurveElement3d* element, void* first, void* second) = 0;
  virtual OdResult extensionOperationC(OdDgCurveElement3d* element, double value) = 0;
  virtual OdResult extensionOperationD(OdDgCurveElement3d* element, bool flag, void* first) = 0;
  virtual OdResult extensionOperationB(OdDgCurveElement3d* element, void* first) = 0;
  virtual OdResult extensionOperationA(OdDgCurveElement3d* element, void* first, void* second, bool flag) = 0;
  virtual OdResult extensionOperationG(OdDgCurveElement3d* element, void* first, void* second, void* third,
                                       bool flag) = 0;
};
typedef OdSmartPtr<OdDgCurveElement3dPE> OdDgCurveElement3dPEPtr;

// What B-spline curve classes ask before computing from their own record.
class OdDgBSplineCurve2dPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgBSplineCurve2dPE);

public:
  virtual OdResult getParamAtPoint(const OdDgCurveElement2d* element, const OdGePoint2d& point, double& param) = 0;
  virtual OdResult getArea(const OdDgCurveElement2d* element, double& area) = 0;
};
typedef OdSmartPtr<OdDgBSplineCurve2dPE> OdDgBSplineCurve2dPEPtr;

class OdDgBSplineCurve3dPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgBSplineCurve3dPE);

public:
  virtual OdResult getParamAtPoint(const OdDgCurveElement3d* element, const OdGePoint3d& point, double& param) = 0;
  virtual OdResult getArea(const OdDgCurveElement3d* element, double& area) = 0;
};
typedef OdSmartPtr<OdDgBSplineCurve3dPE> OdDgBSplineCurve3dPEPtr;

// Registers the curve extension classes and the 2D/3D conversions of the
// linear elements; `undo` receives what reverses it at module stop.
void odDgRegisterCurveElementExtensions(std::vector<std::function<void()>>& undo);
