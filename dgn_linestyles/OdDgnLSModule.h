// The "AcDgnLS" module: while it is loaded a drawing database knows the
// eight DGN line-style classes, its linetypes that carry a DGN line style
// draw with the DGN pattern (OdDbDgnLSPE on OdDbLinetypeTableRecord), and
// its entities keep and apply DGN line-style modifiers (OdDbDgnLSModifiersPE
// on OdDbEntity). The program lists it in its static module table; the DGN
// import loads it by name when it starts.
#pragma once

#include "OdRxModule.h"
#include "OdString.h"

extern const OdChar* const kOdDgnLSModuleName;

class OdDgnLSModule : public OdRxModule
{
public:
  // Registers the classes, parents first, then attaches the drawing and the
  // modifiers extensions (releasing what was attached there before). A
  // second start without a stop fails at the first class
  // (OdError(eExtendedError)).
  void initApp() override;
  // Detaches the modifiers, then the drawing extension, and unregisters the
  // classes, children first.
  void uninitApp() override;
};

// The creator of the module table.
OdRxModule* odDgnLSCreateModule(const OdString& moduleName);
