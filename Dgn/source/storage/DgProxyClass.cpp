#include "storage/DgProxyClass.h"

#include "elements/DgElement.h"
#include "OdError.h"

RX_DEFINE_CLASS_MEMBERS(OdDgProxyClass, OdRxClass, "OdDgProxyClass", true)
RX_DEFINE_PSEUDOCONSTRUCTOR(OdDgProxyClass, OdDgProxyClass)

void OdDgProxyClass::copyFrom(const OdRxObject* pSource)
{
  OdRxClassPtr source = OdRxClass::cast(pSource);
  if (source.isNull())
    throw OdError(eBadObjType);
  // Read everything before assigning so a source that is this object, or
  // one that throws, leaves the fields whole.
  OdString name = source->name();
  OdString secondName = source->appName();
  OdUInt32 flags = source->proxyFlags();
  m_name = name;
  m_secondName = secondName;
  m_flags = flags;
}

bool OdDgProxyClass::isDerivedFrom(const OdRxClass* pClass) const
{
  // Without the element class registered there is nothing to rank under.
  OdRxClass* pElementClass = OdDgElement::desc();
  return pElementClass ? pElementClass->isDerivedFrom(pClass) : false;
}
