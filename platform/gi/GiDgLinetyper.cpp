// The run-time class of the DGN line-style node: registered by the library
// that makes the node, with its maker.
#include "OdGiDgLinetyper.h"

#include "OdError.h"
#include "OdRxClass.h"

OdRxClass* OdGiDgLinetyper::g_pDesc = nullptr;

OdRxClass* OdGiDgLinetyper::desc() { return g_pDesc; }

void OdGiDgLinetyper::rxInit(OdRxPseudoConstructorFn maker)
{
  if (g_pDesc)
    throw OdError(eExtendedError);
  if (!maker)
    throw OdError(eInvalidInput);
  g_pDesc = ::odrxCreateClass(OdString("OdGiDgLinetyper"), OdGiLinetyper::desc(), maker, 0, 0, 0, OdString(),
                              OdString(), nullptr, 0, nullptr, nullptr);
}

void OdGiDgLinetyper::rxUninit()
{
  if (!g_pDesc)
    throw OdError(eNotInitializedYet);
  ::odrxDeleteClass(g_pDesc);
  g_pDesc = nullptr;
}

RX_DEFINE_RTTI_MEMBERS(OdGiDgLinetyper, OdGiLinetyper)
