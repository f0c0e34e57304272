#include "DgGraphicsElementPE.h"

#include "DgEditorServices.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDg2d3dConversionGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDisplayStyleGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgLineStyleDataElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgAnnotativeObjectPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgPropertiesOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgVisibilityOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgElementIntersectionPE, OdRxObject)

OdResult OdDgGraphicsElementPE::getRange(const OdDgElement* element, OdGeExtents3d& range) const
{
  if (!element)
    return eInvalidExtents;
  const OdResult r = element->subGetGeomExtents(range);
  return r == eOk ? eOk : eInvalidExtents;
}

bool OdDg2d3dConversionGraphicsElementPE::is3d(const OdDgElement* element) const
{
  if (!element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return true;
  return element->is3d();
}

namespace
{
// The kind's own change of dimension, or null for a kind whose record has
// no form in the other dimension. Every kind below makes a new element
// outside any database and leaves the source untouched; a record it cannot
// read raises its OdError, which passes to the caller.
OdDgElementPtr kindConversion(const OdDgElement& e, bool toThreeD)
{
  if (toThreeD)
  {
    if (const auto* k = dynamic_cast<const OdDgLine2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgMultiVertex2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgArc2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgEllipse2d*>(&e))
      return k->convertTo3d();
    if (const auto* k = dynamic_cast<const OdDgBSplineCurve2d*>(&e))
      return k->convertTo3d();
  }
  else
  {
    if (const auto* k = dynamic_cast<const OdDgLine3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgMultiVertex3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgArc3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgEllipse3d*>(&e))
      return k->convertTo2d();
    if (const auto* k = dynamic_cast<const OdDgBSplineCurve3d*>(&e))
      return k->convertTo2d();
  }
  // Chains and meshes are one class for both dimensions.
  if (const auto* k = dynamic_cast<const OdDgComplexCurve*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  if (const auto* k = dynamic_cast<const OdDgMesh*>(&e))
    return toThreeD ? k->convertTo3d() : k->convertTo2d();
  return OdDgElementPtr();
}

// A copy of an element that already has the asked dimension. A mesh's
// points may live in tables the plain record copy would share with the
// source, so the mesh makes its own detached copy.
OdDgElementPtr sameDimensionCopy(const OdDgElement& e)
{
  if (dynamic_cast<const OdDgMesh*>(&e))
  {
    OdDgElementPtr copy;
    if (e.getTransformedCopy(OdGeMatrix3d::kIdentity, copy) == eOk && copy.get() && copy.get() != &e)
      return copy;
    return OdDgElementPtr();
  }
  return odDgCopyOfElement(e);
}

OdDgElementPtr convertElement(const OdDg2d3dConversionGraphicsElementPE& pe, const OdDgElement* element, bool toThreeD)
{
  if (!element)
    return OdDgElementPtr();
  if (pe.is3d(element) == toThreeD)
    return sameDimensionCopy(*element);
  OdDgElementPtr made = kindConversion(*element, toThreeD);
  // A kind that judges its dimension by another flag than the header's
  // hands back itself; the caller still gets a copy, never the source.
  if (made.get() == element)
    return sameDimensionCopy(*element);
  return made;
}
} // namespace

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo2d(const OdDgElement* element) const
{
  return convertElement(*this, element, false);
}

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo3d(const OdDgElement* element) const
{
  return convertElement(*this, element, true);
}

OdDgElementPtr odDgCopyOfElement(const OdDgElement& element)
{
  OdDgElementPtr made = OdDgElement::cast(element.isA()->create().get());
  if (!made.get())
    return made;
  made->copyRecordFrom(element);
  made->setElementId(OdDgElementId());
  made->setOwnerId(OdDgElementId());
  made->setOpenMode(kDgForWrite);
  return made;
}

namespace
{
template <class T>
void registerClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}

template <class T>
void registerWithDefault(std::vector<std::function<void()>>& undo)
{
  registerClass<T>(undo);
  // The default object lives while it is attached: detached and freed at
  // stop, before its class goes, never by an exit handler.
  OdRxObjectPtr object = OdRxObjectImpl<T>::createObject();
  OdDgGraphicsElement::desc()->addX(T::desc(), object.get());
  undo.push_back([] {
    if (OdDgGraphicsElement::desc())
      OdDgGraphicsElement::desc()->delX(T::desc());
  });
}
} // namespace

void odDgRegisterGraphicsElementExtensions(std::vector<std::function<void()>>& undo)
{
  registerWithDefault<OdDgGraphicsElementPE>(undo);
  registerWithDefault<OdDg2d3dConversionGraphicsElementPE>(undo);
  registerWithDefault<OdDgDisplayStyleGraphicsElementPE>(undo);
  registerWithDefault<OdDgLineStyleDataElementPE>(undo);
  registerWithDefault<OdDgAnnotativeObjectPE>(undo);
  registerClass<OdDgPropertiesOverrule>(undo);
  registerClass<OdDgVisibilityOverrule>(undo);
  registerClass<OdDgElementIntersectionPE>(undo);
  odDgRegisterElementCoreServices(undo);
}
