// The hook through which a host turns a DGN line style into a linetype of a
// drawing database. The library only declares and registers it; a host
// attaches an implementation to the line style table's class, and the
// element converter asks the table for it when a drawing lacks the
// linetype of an element's style.
#pragma once

#include "OdRxObject.h"
#include "OdString.h"

class OdDgDatabase;
class OdDbDatabase;
// The drawing side is the host's: only its id type is named here.
class OdDbObjectId;

class OdDgImportLineStylePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgImportLineStylePE);

public:
  // Makes or finds the linetype for the named line style in the target
  // drawing; the null id when none results.
  virtual OdDbObjectId importLineStyle(OdDgDatabase* source, OdDbDatabase* target, const OdString& name) = 0;
};
typedef OdSmartPtr<OdDgImportLineStylePE> OdDgImportLineStylePEPtr;
