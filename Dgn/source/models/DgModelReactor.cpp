/*
 * Defines the reactor's runtime class and pairs its registration with a queued unregistration.
 */
#include "models/DgModelReactor.h"

#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgModelReactor, OdDgElementReactor)

void odDgRegisterModelReactorClass(std::vector<std::function<void()>>& undo)
{
  OdDgModelReactor::rxInit();
  undo.push_back([] { OdDgModelReactor::rxUninit(); });
}
