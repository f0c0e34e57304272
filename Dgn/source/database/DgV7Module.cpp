#include "database/DgV7Module.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgn7IOModule, OdRxModule)

const OdChar* const kOdDgn7IOModuleName = L"DA_Voz7AR";

OdDgn7IOModule* odDgLoadV7Module()
{
  // Loaded once, then kept until the DGN library stops: every read and
  // every line style with V7 symbols uses the same module object.
  OdRxModulePtr loaded = odrxDynamicLinker()->getModule(kOdDgn7IOModuleName);
  if (loaded.isNull())
    loaded = odrxDynamicLinker()->loadModule(kOdDgn7IOModuleName, true);
  return dynamic_cast<OdDgn7IOModule*>(loaded.get());
}
