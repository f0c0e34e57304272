#include "OdEdCommandContext.h"
#include "OdEdInputTracker.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdSelectionSet.h"
#include "OdUnitsFormatter.h"

// Always registered: a database kind registers its own classes under these
// at its start, whichever module comes first.
RX_DEFINE_BUILTIN_MEMBERS(OdSelectionSet, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdSelectionSetIterator, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdEdInputTracker, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdUnitsFormatter, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdEdBaseUserIO, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdEdCommandContext, OdRxObject, nullptr)

OdCmColorBasePtr OdEdBaseUserIO::getColor(const OdString&, int, const OdCmColorBase*)
{
  throw OdError(eNotImplementedYet);
}
