/*
 * Makes a runtime object that carries a pointer to the host services and keeps the description of
 * each warning as UTF-8 text, in order of arrival.
 */
#include "OdDbHostAppServicesObject.h"

#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_BUILTIN_MEMBERS(OdDbHostAppServicesObject, OdRxObject, nullptr)

OdDbHostAppServicesObjectPtr OdDbHostAppServicesObject::create(OdDbHostAppServices* pServices)
{
  OdSmartPtr<OdDbHostAppServicesObject> p = OdRxObjectImpl<OdDbHostAppServicesObject>::createObject();
  p->m_pServices = pServices;
  return p;
}

void OdDbHostAppServicesObject::warning(const OdError& error)
{
  m_warnings.push_back(error.description().toUtf8());
}
