// A chain's 2D/3D twin, curve elements made from kit curves, and the
// reactor that ties members to their chain.
#include "geometry/DgComplexChainSupport.h"

#include <cmath>
#include <memory>

#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdError.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline2d.h"
#include "OdGePolyline3d.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "symbology/DgDrawUtilities.h"

using namespace OdDgChainSupport;

namespace
{
OdDgElementPtr createOf(OdRxClass* cls)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  return OdDgElement::cast(cls->create().get());
}

void copySymbologyFrom(OdDgElement& to, const OdDgElement& from)
{
  to.setColorIndex(from.getColorIndex());
  to.setLineStyleEntryId(from.getLineStyleEntryId());
  to.setLineWeight(from.getLineWeight());
  to.setElementClass(from.getElementClass());
  to.setLevelEntryId(from.getLevelEntryId());
  to.setThickness(from.getThickness());
}

// The 2D class of a kind for the 3D kit curve, set from the curve's image
// in the XY plane; null when the kind has no 2D element made this way.
OdDgElementPtr create2dFromKit(const OdGeCurve3d& curve)
{
  if (curve.type() == OdGe::kLineSeg3d)
  {
    const OdGeLineSeg3d& s = static_cast<const OdGeLineSeg3d&>(curve);
    OdDgElementPtr e = createOf(OdDgLine2d::desc());
    OdDgCurveElement2d* c = dynamic_cast<OdDgCurveElement2d*>(e.get());
    if (c && c->setFromOdGeCurve(OdGeLineSeg2d(OdGePoint2d(s.startPoint().x, s.startPoint().y),
                                               OdGePoint2d(s.endPoint().x, s.endPoint().y))) == eOk)
      return e;
    return OdDgElementPtr();
  }
  if (curve.type() == OdGe::kEllipArc3d)
  {
    const OdGeEllipArc3d& a = static_cast<const OdGeEllipArc3d&>(curve);
    OdGeVector2d major(a.majorAxis().x, a.majorAxis().y), minor(a.minorAxis().x, a.minorAxis().y);
    if (major.isZeroLength() || minor.isZeroLength())
      return OdDgElementPtr();
    try
    {
      OdGeEllipArc2d flat(OdGePoint2d(a.center().x, a.center().y), major.normal(), minor.normal(), a.majorRadius(),
                          a.minorRadius(), a.startAng(), a.endAng());
      OdDgElementPtr e = createOf(OdDgArc2d::desc());
      OdDgCurveElement2d* c = dynamic_cast<OdDgCurveElement2d*>(e.get());
      if (c && c->setFromOdGeCurve(flat) == eOk)
        return e;
    }
    catch (const OdError&)
    {
    }
    return OdDgElementPtr();
  }
  if (curve.type() == OdGe::kPolyline3d)
  {
    const OdGePolyline3d& line = static_cast<const OdGePolyline3d&>(curve);
    OdGePoint2dArray pts;
    for (int i = 0; i < line.numFitPoints(); ++i)
      pts.append(OdGePoint2d(line.fitPointAt(i).x, line.fitPointAt(i).y));
    OdDgElementPtr e = createOf(OdDgLineString2d::desc());
    OdDgCurveElement2d* c = dynamic_cast<OdDgCurveElement2d*>(e.get());
    if (c && c->setFromOdGeCurve(OdGePolyline2d(pts)) == eOk)
      return e;
    return OdDgElementPtr();
  }
  return OdDgElementPtr();
}
} // namespace

// A new curve element outside any database standing for the kit curve; the
// element kind that sets itself from the curve is asked. Null when none does.
OdDgElementPtr odDgCreateCurveElementFromKit(const OdGeCurve3d& curve, bool threeD)
{
  if (!threeD)
    return create2dFromKit(curve);
  OdRxClass* cls = nullptr;
  switch (curve.type())
  {
  case OdGe::kLineSeg3d:
    cls = OdDgLine3d::desc();
    break;
  case OdGe::kEllipArc3d:
    cls = OdDgArc3d::desc();
    break;
  case OdGe::kPolyline3d:
    cls = OdDgLineString3d::desc();
    break;
  case OdGe::kNurbCurve3d:
    cls = OdDgBSplineCurve3d::desc();
    break;
  default:
    return OdDgElementPtr();
  }
  OdDgElementPtr e = createOf(cls);
  OdDgCurveElement3d* c = dynamic_cast<OdDgCurveElement3d*>(e.get());
  if (c && c->setFromOdGeCurve(curve) == eOk)
    return e;
  return OdDgElementPtr();
}

OdDgElementPtr OdDgComplexCurve::convertTo2d() const { return convertTo(false); }
OdDgElementPtr OdDgComplexCurve::convertTo3d() const { return convertTo(true); }

OdDgElementPtr OdDgComplexCurve::convertTo(bool threeD) const
{
  if (get3dFlag() == threeD)
    return OdDgElementPtr(const_cast<OdDgComplexCurve*>(this));
  NestingGuard guard;
  if (!guard.ok())
    throw OdError(eInvalidInput);
  // The members first: a member that cannot be converted ends the
  // conversion before anything is made of the chain.
  std::vector<OdDgElementPtr> converted;
  for (const OdDgElementPtr& m : getMembers(true))
  {
    if (!dynamic_cast<const OdDgGraphicsElement*>(m.get()))
      continue;
    OdDgElementPtr twin;
    if (const OdDgComplexCurve* inner = dynamic_cast<const OdDgComplexCurve*>(m.get()))
    {
      twin = inner->convertTo(threeD);
      if (twin.get() == inner)
        twin = odDgCopyOfElement(*inner);
    }
    else
    {
      // The member's own kind converts it first: it keeps its kind and all
      // its fields, where a kit curve would lose B-splines, curve end
      // tangents and tilted arcs.
      if (OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(m.get()))
        twin = threeD ? pe->convertTo3d(m.get()) : pe->convertTo2d(m.get());
      if (twin.get())
      {
        converted.push_back(twin);
        continue;
      }
      std::unique_ptr<OdGeCurve3d> kit(MemberCurve(m.get()).kitCurve3d());
      if (!kit)
        throw OdError(eNotApplicable);
      twin = odDgCreateCurveElementFromKit(*kit, threeD);
      if (!twin.get())
        throw OdError(eNotApplicable);
      copySymbologyFrom(*twin, *m);
    }
    converted.push_back(twin);
  }
  OdDgElementPtr made = createOf(isA());
  OdDgComplexCurve* chain = dynamic_cast<OdDgComplexCurve*>(made.get());
  if (!chain)
    throw OdError(eWrongObjectType);
  if (chain->elementId().database())
    throw OdError(eAlreadyInDb);
  // The new chain belongs with the source's database without joining it,
  // so that its levels, colours and styles are still found there.
  chain->setDatabase(database());
  // The header as it is, with the other dimension's flag; the members come
  // from the conversion, never from this chain's list.
  OdDgRecordKey key;
  const OdDgByteArray& r = recordBytes();
  key.read(r.data(), r.size(), recordSubType());
  key.subtype = recordSubType();
  key.threeD = threeD;
  chain->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  chain->setXAttributeSet(xAttributeSet());
  chain->m_disp.setPropertyBit(11, threeD);
  chain->m_threeD = threeD;
  chain->syncHeaderBytes();
  chain->setOpenMode(kDgForWrite);
  for (const OdDgElementPtr& e : converted)
    chain->add(static_cast<OdDgGraphicsElement*>(e.get()));
  return made;
}

// ---------------------------------------------------------------------------
// Item reactor

void OdDgComplexCurveItemReactor::modified(const OdDgElement* member)
{
  if (!member)
    return;
  const OdDgElementId owner = member->storedOwnerId();
  if (owner.isNull())
    return;
  OdDgElementPtr chain = owner.openObject();
  OdDgComplexCurve* c = dynamic_cast<OdDgComplexCurve*>(chain.get());
  if (!c)
    return;
  OpenForWrite open(c);
  c->invalidateCaches();
  // A cell holding the chain hears only of changes to the chain itself, not
  // to its members: it is told that its graphics changed, and the shell a
  // grouped-hole cell keeps of its members is dropped.
  const OdDgElementId cellId = c->storedOwnerId();
  if (!cellId.isNull() && member->isGraphicsChanged())
  {
    OdDgElementPtr above = cellId.openObject();
    if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(above.get()))
    {
      OpenForWrite openCell(cell);
      cell->markGraphicsChanged(true);
      odDgDropGroupedHoleShell(*cell);
    }
  }
  // Graphics kept for the chain are out of date: its model draws it again
  // (the node itself stays).
  OdGsCache* node = c->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(c);
  const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
  model->onModified(c, parent.get());
}

OdDgElementReactorPtr OdDgComplexCurveItemReactor::getOrAttach(OdDgElement* member)
{
  if (!member)
    return OdDgElementReactorPtr();
  for (const OdDgElementReactorPtr& r : member->getReactors())
    if (dynamic_cast<OdDgComplexCurveItemReactor*>(r.get()))
      return r;
  // The reactor keeps nothing of its own (it finds the chain through the
  // member it hears of), so one object serves every member of every chain
  // instead of one made, counted and freed per member. It counts no
  // references and is never destroyed: elements let go of it at any time,
  // the end of the program included.
  static OdDgComplexCurveItemReactor* const shared = new OdStaticRxObject<OdDgComplexCurveItemReactor>();
  member->addReactor(shared);
  return OdDgElementReactorPtr(shared);
}

std::size_t OdDgComplexCurveItemReactor::countOn(const OdDgElement* element)
{
  std::size_t n = 0;
  if (element)
    for (const OdDgElementReactorPtr& r : element->getReactors())
      n += dynamic_cast<OdDgComplexCurveItemReactor*>(r.get()) ? 1 : 0;
  return n;
}
