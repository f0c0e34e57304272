// The dynamic linker: loads and unloads modules by name.
//
// The modules of this program are linked in. At start-up the program enters
// its static module table (name and creator of each module); loadModule then
// finds a name there, creates the module and starts it (initApp) on the
// first load. Loads are counted per module: each unloadModule gives one back
// and the last one stops the module (uninitApp) and deletes it.
//
// Names match without regard to case, and with or without the file
// extension of a module (".dll", ".tx", ".txv", ".drx", ".so"), so that
// "TD_DbRoot.dll" and "TD_DbRoot" name the same module.
#ifndef OD_RX_DYNAMIC_LINKER_H
#define OD_RX_DYNAMIC_LINKER_H

#include <cstddef>

#include "OdPlatformTypes.h"
#include "OdRxModule.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxDynamicLinker : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxDynamicLinker)

public:
  // Enters a module of the static module table; a later entry under the
  // same name replaces the earlier one (modules already loaded stay).
  // OdError(eInvalidInput) for an empty name or a null creator.
  virtual void registerStaticModule(const OdString& moduleName, OdRxModuleCreator pCreator) = 0;

  // The module, loaded if need be. A name that is not in the static module
  // table gives null when bSilent, else OdError_FileNotFound (eFileNotFound)
  // with the name. An error thrown by the module's initApp passes on; the
  // module is then deleted and not loaded.
  virtual OdRxModulePtr loadModule(const OdString& moduleName, bool bSilent = true) = 0;

  // Gives back one load of the module; the last one stops and deletes it.
  // False when the module is not loaded. An error thrown by uninitApp passes
  // on and leaves the module loaded.
  virtual bool unloadModule(const OdString& moduleName) = 0;

  // Adds a module that its caller created through its own creator (for a
  // module missing from the static table): started now and counted as one
  // load. When a module of that name is loaded already, that one gets the
  // load and pModule is deleted. Answers the loaded module.
  virtual OdRxModulePtr addModule(OdRxModule* pModule) = 0;

  // The loaded module of that name, or null; loads nothing.
  virtual OdRxModulePtr getModule(const OdString& moduleName) const = 0;
  virtual OdUInt32 numLoads(const OdString& moduleName) const = 0;
  virtual bool isStaticModule(const OdString& moduleName) const = 0;
};
typedef OdSmartPtr<OdRxDynamicLinker> OdRxDynamicLinkerPtr;

// The process-wide linker; also in the system registry under
// "DynamicLinker".
OdRxDynamicLinker* odrxDynamicLinker();

// One entry of the program's static module table.
struct OdRxStaticModuleEntry
{
  const OdChar* moduleName;
  OdRxModuleCreator creator;
};

// Enters every entry of a table with the linker.
void odrxRegisterStaticModules(const OdRxStaticModuleEntry* pEntries, size_t count);

// Loads a module, throwing OdError_FileNotFound when it is unknown.
inline OdRxModulePtr odrxLoadModule(const OdString& moduleName)
{
  return odrxDynamicLinker()->loadModule(moduleName, false);
}

#endif // OD_RX_DYNAMIC_LINKER_H
