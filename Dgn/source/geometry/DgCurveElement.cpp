#include "elements/DgElement.h"
#include "elements/DgNewObject.h"

#include <algorithm>
#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgPoolLock.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "OdError.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgCurveElement2dPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgCurveElement3dPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgBSplineCurve2dPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgBSplineCurve3dPE, OdRxObject)

namespace
{
const OdUInt16 kLineStyleModLinkage = 0x79F9;

// Two points start at zero so that a class that gives neither end counts
// as closed, as its ends then coincide.
template <class Element, class Point> bool endsMeet(const Element& e)
{
  Point start, end;
  e.getStartPoint(start);
  e.getEndPoint(end);
  return start.isEqualTo(end);
}

// The element's first line-style modification linkage as an object, or
// null when it has none (or its bytes do not read as one).
OdSmartPtr<OdDgLineStyleModificationLinkageImpl> modificationLinkage(const OdDgElement& e)
{
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(kLineStyleModLinkage);
  if (found.empty())
    return OdSmartPtr<OdDgLineStyleModificationLinkageImpl>();
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(found.front()->data(), found.front()->size());
  return OdDgLineStyleModificationLinkageImpl::cast(l.get());
}

// The extension of the element's class (or its nearest ancestor that has
// one), held for the call and released after it, also when it throws.
template <class PE> OdSmartPtr<PE> curveExtension(const OdDgElement& e)
{
  if (!PE::desc())
    return OdSmartPtr<PE>();
  OdRxObjectPtr x = e.isA()->getX(PE::desc());
  return OdSmartPtr<PE>(dynamic_cast<PE*>(x.get()));
}

// The first associative-region reactor hears that its boundary changed.
// It is found under the lock that guards the reactor list and told after
// it: every curve passes here at each change, and most have no reactor or
// only their chain's, so no copy of the list is made.
void tellRegion(const OdDgElement& e)
{
  OdDgElementReactorPtr region;
  {
    const OdDgObjectPoolLock lock(&e, e.database());
    for (const OdDgElementReactorPtr& r : e.getReactors())
      if (dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
      {
        region = r;
        break;
      }
  }
  if (!region.isNull())
    static_cast<OdDgAssocRegionItemReactor*>(region.get())->setBoundaryChanged(true);
}

OdGiDgLinetypeModifiers readModifiers(const OdDgElement& e)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(e);
  return l.isNull() ? OdGiDgLinetypeModifiers() : l->getLinetypeModifiers();
}

double readScale(const OdDgElement& e)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(e);
  if (!l.isNull() && l->getScaleFlag())
    return l->getScale();
  return e.OdDgElement::getLineStyleScale();
}

// Writes the linkage object back in place of the first linkage of its id
// (or as a new one).
void storeModificationLinkage(OdDgElement& e, const OdDgLineStyleModificationLinkageImpl& l, bool replaceFirst)
{
  OdDgLinkageBytes data;
  l.getData(data);
  if (replaceFirst)
  {
    // The element keeps one linkage per kind here: replacing the first
    // means taking it out and adding the edited one.
    const std::size_t n = e.linkages().count(kLineStyleModLinkage);
    std::vector<OdDgLinkageBytes> others;
    for (std::size_t i = 1; i < n; ++i)
      others.push_back(*e.linkages().linkages(kLineStyleModLinkage)[i]);
    e.removeLinkages(kLineStyleModLinkage);
    e.addRawLinkage(kLineStyleModLinkage, data.data(), data.size());
    for (const OdDgLinkageBytes& o : others)
      if (o.size() >= 4)
        e.addRawLinkage(kLineStyleModLinkage, o.data() + 4, o.size() - 4);
    return;
  }
  e.addRawLinkage(kLineStyleModLinkage, data.data(), data.size());
}

void writeModifiers(OdDgElement& e, const OdGiDgLinetypeModifiers& m)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(e);
  const bool had = !l.isNull();
  if (!had)
    l = OdDgLineStyleModificationLinkageImpl::createObject();
  // Groups the new modifiers leave undefined are cleared: the element takes
  // all of them.
  l->setDashScaleFlag(false);
  l->setGapScaleFlag(false);
  l->setWidthMode(OdGiDgLinetypeModifiers::kLsNoWidth);
  l->setTrueWidthFlag(false);
  l->setLinetypeModifiers(m);
  storeModificationLinkage(e, *l, had);
}

void writeScale(OdDgElement& e, double scale)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(e);
  const bool had = !l.isNull();
  if (!had)
  {
    // Without a linkage a scale of 1 is what the element draws with.
    if (std::fabs(scale - 1.0) <= 1e-10)
      return;
    l = OdDgLineStyleModificationLinkageImpl::createObject();
  }
  l->setScale(scale);
  storeModificationLinkage(e, *l, had);
}
} // namespace

// ---------------------------------------------------------------------------
// 2D

// Kept by the element beside the linkage (read again when it changes).
OdGiDgLinetypeModifiers OdDgCurveElement2d::getLineStyleModifiers() const
{
  return OdDgElement::getLineStyleModifiers();
}
void OdDgCurveElement2d::setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers)
{
  assertWriteEnabled();
  writeModifiers(*this, modifiers);
  m_lineStyleChanged = true;
}
// The common values, then the scale the modification linkage carries and
// its widths where they are measured in model units: true widths, or any
// width of a style whose units are of type 1.
static void scaleCurveProperties(OdDgElement& e, double factor)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(e);
  const bool carried = !l.isNull() && l->getScaleFlag();
  const double scale = readScale(e);
  e.OdDgElement::scaleProperties(factor);
  if (carried)
    writeScale(e, scale * factor);
  if (l.isNull())
    return;
  OdGiDgLinetypeModifiers m = readModifiers(e);
  const OdGiDgLinetypeModifiers::WidthMode mode = m.getWidthMode();
  if (mode != OdGiDgLinetypeModifiers::kLsWidthConstant && mode != OdGiDgLinetypeModifiers::kLsWidthTapered)
    return;
  if (!m.getTrueWidthFlag() && !e.lineStyleUsesUnitsType1())
    return;
  m.setStartWidth(m.getStartWidth() * factor);
  if (mode == OdGiDgLinetypeModifiers::kLsWidthTapered)
    m.setEndWidth(m.getEndWidth() * factor);
  writeModifiers(e, m);
  e.markLineStyleChanged();
}

double OdDgCurveElement2d::getLineStyleScale() const { return OdDgElement::getLineStyleScale(); }
void OdDgCurveElement2d::scaleProperties(double factor) { scaleCurveProperties(*this, factor); }
void OdDgCurveElement3d::scaleProperties(double factor) { scaleCurveProperties(*this, factor); }
void OdDgCurveElement2d::setLineStyleScale(double scale)
{
  assertWriteEnabled();
  if (std::fabs(scale - getLineStyleScale()) <= 1e-10)
    return;
  writeScale(*this, scale);
  OdDgElement::setLineStyleScale(scale);
  m_lineStyleChanged = true;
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

#define DG_CURVE_FORWARD(Cls, PE, Op, Params, Args)                                                \
  OdResult Cls::Op Params                                                                         \
  {                                                                                               \
    OdSmartPtr<PE> pe = curveExtension<PE>(*this);                                                \
    return pe.isNull() ? eNotImplementedYet : pe->Op Args;                                        \
  }

DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationA, (void* a, void* b, bool f),
                 (this, a, b, f))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationB, (void* a), (this, a))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationC, (double v), (this, v))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationD, (bool f, void* a), (this, f, a))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationE, (void* a, double v), (this, a, v))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, extensionOperationF, (void* a, void* b), (this, a, b))
DG_CURVE_FORWARD(OdDgCurveElement2d, OdDgCurveElement2dPE, getSplitCurvesAtParams,
                 (const OdGeDoubleArray& params, OdDgObjectArray& pieces) const, (this, params, pieces))

OdResult OdDgCurveElement2d::reverseCurve() { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::getOdGeCurve(OdGeCurve2d*&, const OdGeTol&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement2d::setFromOdGeCurve(const OdGeCurve2d&, const OdGeTol&) { return eNotImplementedYet; }

void OdDgCurveElement2d::notifyGeometryChange(bool changed)
{
  setGraphicsChangedFlag(changed);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, changed);
}

void OdDgCurveElement2d::setGraphicsChangedFlag(bool changed)
{
  tellRegion(*this);
  OdDgGraphicsElement::setGraphicsChangedFlag(changed);
}

OdResult OdDgCurveElement2d::takeTwinOf(const OdDgElement& source, const std::vector<OdUInt8>& fields)
{
  copyRecordFrom(source);
  m_id = OdDgElementId();
  m_ownerId = OdDgElementId();
  // The twin stays outside any database but belongs with the source's.
  setDatabase(source.database());
  m_threeD = false;
  m_disp.setPropertyBit(11, m_threeD);
  return storeOwnFields(fields);
}

OdResult OdDgCurveElement2d::storeOwnFields(const std::vector<OdUInt8>& fields)
{
  return writeOwnFields(fields);
}

OdResult OdDgCurveElement2d::createFromOdGeCurve(const OdGeCurve2d& curve, OdDgCurveElement2dPtr& result,
                                                 const OdGeTol& tol)
{
  OdDgCurveElement2dPtr made;
  switch (curve.type())
  {
  case OdGe::kCircArc2d:
    if (curve.isClosed())
      made = odDgNewObject<OdDgEllipse2d>();
    else
      made = odDgNewObject<OdDgArc2d>();
    break;
  case OdGe::kEllipArc2d:
    made = odDgNewObject<OdDgArc2d>();
    break;
  case OdGe::kLineSeg2d:
    made = odDgNewObject<OdDgLine2d>();
    break;
  case OdGe::kPolyline2d:
    made = odDgNewObject<OdDgLineString2d>();
    break;
  case OdGe::kNurbCurve2d:
    made = odDgNewObject<OdDgBSplineCurve2d>();
    break;
  default:
    // The geometry library has no 2D composite kind; every other kind
    // (rays, infinite lines) has no DGN element.
    return eNotImplementedYet;
  }
  const OdResult r = made->setFromOdGeCurve(curve, tol);
  result = made;
  return r;
}

// ---------------------------------------------------------------------------
// 3D

// Kept by the element beside the linkage (read again when it changes).
OdGiDgLinetypeModifiers OdDgCurveElement3d::getLineStyleModifiers() const
{
  return OdDgElement::getLineStyleModifiers();
}
void OdDgCurveElement3d::setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers)
{
  assertWriteEnabled();
  writeModifiers(*this, modifiers);
  m_lineStyleChanged = true;
}
double OdDgCurveElement3d::getLineStyleScale() const { return OdDgElement::getLineStyleScale(); }
void OdDgCurveElement3d::setLineStyleScale(double scale)
{
  assertWriteEnabled();
  if (std::fabs(scale - getLineStyleScale()) <= 1e-10)
    return;
  writeScale(*this, scale);
  OdDgElement::setLineStyleScale(scale);
  m_lineStyleChanged = true;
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

DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationA, (void* a, void* b, bool f),
                 (this, a, b, f))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationG,
                 (void* a, void* b, void* c, bool f), (this, a, b, c, f))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationB, (void* a), (this, a))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationC, (double v), (this, v))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationD, (bool f, void* a), (this, f, a))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationH, (void* a, void* b), (this, a, b))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationI, (void* a, void* b, void* c),
                 (this, a, b, c))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationE, (void* a, double v), (this, a, v))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationJ, (void* a, void* b, double v),
                 (this, a, b, v))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, extensionOperationF, (void* a, void* b), (this, a, b))
DG_CURVE_FORWARD(OdDgCurveElement3d, OdDgCurveElement3dPE, getSplitCurvesAtParams,
                 (const OdGeDoubleArray& params, OdDgObjectArray& pieces) const, (this, params, pieces))
#undef DG_CURVE_FORWARD

OdResult OdDgCurveElement3d::reverseCurve() { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::getOdGeCurve(OdGeCurve3d*&, const OdGeTol&) const { return eNotImplementedYet; }
OdResult OdDgCurveElement3d::setFromOdGeCurve(const OdGeCurve3d&, const void*, const OdGeTol&)
{
  return eNotImplementedYet;
}

void OdDgCurveElement3d::notifyGeometryChange(bool changed)
{
  setGraphicsChangedFlag(changed);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, changed);
}

void OdDgCurveElement3d::setGraphicsChangedFlag(bool changed)
{
  tellRegion(*this);
  OdDgGraphicsElement::setGraphicsChangedFlag(changed);
}

OdResult OdDgCurveElement3d::takeTwinOf(const OdDgElement& source, const std::vector<OdUInt8>& fields)
{
  copyRecordFrom(source);
  m_id = OdDgElementId();
  m_ownerId = OdDgElementId();
  // The twin stays outside any database but belongs with the source's.
  setDatabase(source.database());
  m_threeD = true;
  m_disp.setPropertyBit(11, m_threeD);
  return storeOwnFields(fields);
}

OdResult OdDgCurveElement3d::storeOwnFields(const std::vector<OdUInt8>& fields)
{
  return writeOwnFields(fields);
}

OdResult OdDgCurveElement3d::createFromOdGeCurve(const OdGeCurve3d& curve, OdDgCurveElement3dPtr& result,
                                                 const void* hint, const OdGeTol& tol)
{
  OdDgCurveElement3dPtr made;
  switch (curve.type())
  {
  case OdGe::kCircArc3d:
  case OdGe::kEllipArc3d:
    if (curve.isClosed())
      made = odDgNewObject<OdDgEllipse3d>();
    else
      made = odDgNewObject<OdDgArc3d>();
    break;
  case OdGe::kLineSeg3d:
    made = odDgNewObject<OdDgLine3d>();
    break;
  case OdGe::kPolyline3d:
    made = odDgNewObject<OdDgLineString3d>();
    break;
  case OdGe::kNurbCurve3d:
    made = odDgNewObject<OdDgBSplineCurve3d>();
    break;
  case OdGe::kCompositeCrv3d:
    made = odDgNewObject<OdDgComplexString>();
    break;
  default:
    return eNotImplementedYet;
  }
  const OdResult r = made->setFromOdGeCurve(curve, hint, tol);
  result = made;
  return r;
}
