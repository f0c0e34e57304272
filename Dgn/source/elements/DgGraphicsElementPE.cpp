#include "DgGraphicsElementPE.h"

#include "DgEditorServices.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDg2d3dConversionGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDisplayStyleGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgLineStyleDataElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgAnnotativeObjectPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgPropertiesOverrule, OdRxOverrule)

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

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo2d(const OdDgElement* element) const
{
  if (!element)
    return OdDgElementPtr();
  // Records do not convert between dimensions yet: a 3D element has no 2D
  // form to give.
  if (is3d(element))
    return OdDgElementPtr();
  return odDgCopyOfElement(*element);
}

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo3d(const OdDgElement* element) const
{
  if (!element)
    return OdDgElementPtr();
  if (is3d(element))
    return odDgCopyOfElement(*element);
  return OdDgElementPtr();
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
  odDgRegisterElementCoreServices(undo);
}
