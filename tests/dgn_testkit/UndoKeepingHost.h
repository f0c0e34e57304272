// Host services whose undo controller keeps every finished undo record, so
// that a database can undo step after step (with the plain services only
// the newest record can be undone).
#pragma once

#include "database/DgHostAppServices.h"
#include "OdRxObjectImpl.h"

namespace dgntest
{
class UndoKeepingHost : public OdDgHostAppServices
{
public:
  OdDgUndoControllerPtr newUndoController() override
  {
    return OdDgUndoControllerPtr(new OdRxObjectImpl<OdDgUndoController>(), kOdRxAttach);
  }
};

inline OdDgHostAppServicesPtr undoKeepingHost()
{
  return OdDgHostAppServicesPtr(new OdRxObjectImpl<UndoKeepingHost>(), kOdRxAttach);
}
} // namespace dgntest
