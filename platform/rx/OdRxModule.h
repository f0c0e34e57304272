// Modules: units of the program that register classes and services when
// they start (initApp) and take them down when they stop (uninitApp). The
// modules of this program are linked in; each is listed by name with its
// creator function in the static module table, from which the dynamic linker
// (OdRxDynamicLinker.h) creates and starts it on first load.
#ifndef OD_RX_MODULE_H
#define OD_RX_MODULE_H

#include <atomic>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxModule : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxModule)

public:
  // Virtual slots after the object base: sysData, deleteModule, initApp,
  // uninitApp, moduleName.

  // System data of a module loaded from a shared library; null for modules
  // linked into the program.
  virtual void* sysData() = 0;
  // Deletes the module object; only the dynamic linker calls it.
  virtual void deleteModule() = 0;
  virtual void initApp() = 0;
  virtual void uninitApp() = 0;
  virtual OdString moduleName() const = 0;
};
typedef OdSmartPtr<OdRxModule> OdRxModulePtr;

// Creator function of a static module: a new module object named name.
typedef OdRxModule* (*OdRxModuleCreator)(const OdString& name);

// The wrapper for a module linked into the program: adds the reference
// count and the module name. release never destroys the module: the
// dynamic linker deletes it when it unloads it.
template <class T, class TInterface = OdRxModule>
class OdRxStaticModule : public T
{
  std::atomic<OdInt32> m_nRefCounter{0};
  OdString m_sModuleName;

  OdRxStaticModule() = default;

public:
  // The creator function for the static module table.
  static OdRxModule* createModule(const OdString& name)
  {
    OdRxStaticModule* pModule = new OdRxStaticModule;
    pModule->m_sModuleName = name;
    return pModule;
  }

  void addRef() override { m_nRefCounter.fetch_add(1); }
  void release() override { m_nRefCounter.fetch_sub(1); }
  long numRefs() const override { return static_cast<long>(m_nRefCounter.load()); }

  void* sysData() override { return nullptr; }
  void deleteModule() override { delete this; }
  OdString moduleName() const override { return m_sModuleName; }
};

// The module whose initApp or uninitApp is running, or null. Classes
// created meanwhile record it (OdRxClass::module).
OdRxModule* odrxLoadingModule();

// Called by the dynamic linker before it deletes a module: classes that
// still name it forget it (and give back their references on it).
void odrxForgetModuleInClasses(OdRxModule* pModule);

#endif // OD_RX_MODULE_H
