// The drawing host services as an object that a property dictionary can
// hold: importers take their services through an object property, and the
// services themselves are no run-time object. The object also carries what
// an import asks of its services beyond file search and database creation:
// whether dimension blocks are recomputed, and where warnings go.
#ifndef OD_DB_HOST_APP_SERVICES_OBJECT_H
#define OD_DB_HOST_APP_SERVICES_OBJECT_H

#include <string>
#include <vector>

#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDbHostAppServicesObject;
typedef OdSmartPtr<OdDbHostAppServicesObject> OdDbHostAppServicesObjectPtr;

class OdDbHostAppServicesObject : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbHostAppServicesObject)

public:
  // The services are not owned: they outlive every use of the object.
  static OdDbHostAppServicesObjectPtr create(OdDbHostAppServices* pServices);

  OdDbHostAppServices* services() const { return m_pServices; }

  // Whether dimension blocks are rebuilt when a dimension changes; on by
  // default.
  bool getRecomputeDimBlocksRequired() const { return m_recomputeDimBlocks; }
  void setRecomputeDimBlocksRequired(bool on) { m_recomputeDimBlocks = on; }

  // An error the caller goes on after; kept in order (warnings()), and
  // passed on by derived services to their own log.
  virtual void warning(const OdError& error);
  const std::vector<std::string>& warnings() const { return m_warnings; }

protected:
  OdDbHostAppServicesObject() = default;
  // For derived services made through their own creation.
  void setServices(OdDbHostAppServices* pServices) { m_pServices = pServices; }

private:
  OdDbHostAppServices* m_pServices = nullptr;
  bool m_recomputeDimBlocks = true;
  std::vector<std::string> m_warnings;
};

#endif // OD_DB_HOST_APP_SERVICES_OBJECT_H
