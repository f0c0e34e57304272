// Module loading and unloading by name, over the static module table.

#include "OdRxDynamicLinker.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "OdDbBaseHostAppServices.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxModule, OdRxObject, nullptr)
// The base of the host services every kind of drawing has.
RX_DEFINE_BUILTIN_MEMBERS(OdDbBaseHostAppServices, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxDynamicLinker, OdRxObject, nullptr)

namespace
{
// Modules whose initApp or uninitApp runs on this thread, innermost last
// (a module may load another from its initApp). Plain storage that needs
// no destructor: a module stopped from a static object's destructor at
// exit runs after the thread's own objects are gone. Loads nested deeper
// than the stack holds are still counted, only not named.
constexpr int kLoadingDepth = 64;
thread_local OdRxModule* t_loadingModules[kLoadingDepth];
thread_local int t_loadingCount = 0;

struct LoadingScope
{
  explicit LoadingScope(OdRxModule* pModule)
  {
    if (t_loadingCount < kLoadingDepth)
      t_loadingModules[t_loadingCount] = pModule;
    ++t_loadingCount;
  }
  ~LoadingScope() { --t_loadingCount; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;
};

std::wstring normalName(const OdString& name)
{
  std::wstring s(name.c_str());
  for (wchar_t& ch : s)
    ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  static const wchar_t* const kExtensions[] = {L".dll", L".txv", L".tx", L".drx", L".so"};
  for (const wchar_t* ext : kExtensions)
  {
    std::wstring e(ext);
    if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0)
    {
      s.erase(s.size() - e.size());
      break;
    }
  }
  return s;
}

// Ends a module that will not stay loaded: classes forget it, then it goes.
void discardModule(OdRxModule* pModule)
{
  odrxForgetModuleInClasses(pModule);
  pModule->deleteModule();
}

class DynamicLinker : public OdRxDynamicLinker
{
  struct Loaded
  {
    OdRxModule* module = nullptr;
    OdUInt32 loads = 0;
  };

  // Recursive: a module's initApp and uninitApp load and unload others.
  mutable std::recursive_mutex m_mutex;
  std::map<std::wstring, OdRxModuleCreator> m_table;
  std::map<std::wstring, Loaded> m_loaded;

  OdRxModulePtr startModule(const std::wstring& key, OdRxModule* pModule)
  {
    try
    {
      LoadingScope scope(pModule);
      pModule->initApp();
    }
    catch (...)
    {
      discardModule(pModule);
      throw;
    }
    Loaded& entry = m_loaded[key];
    entry.module = pModule;
    entry.loads = 1;
    return OdRxModulePtr(pModule);
  }

public:
  DynamicLinker()
  {
    // The platform's own modules need no table entry of the program.
    m_table[normalName(OdString(OD_THREAD_POOL_SERVICE_NAME))] = &odrxCreateThreadPoolModule;
  }

  void registerStaticModule(const OdString& moduleName, OdRxModuleCreator pCreator) override
  {
    if (moduleName.isEmpty() || !pCreator)
      throw OdError(eInvalidInput);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_table[normalName(moduleName)] = pCreator;
  }

  OdRxModulePtr loadModule(const OdString& moduleName, bool bSilent) override
  {
    const std::wstring key = normalName(moduleName);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto itLoaded = m_loaded.find(key);
    if (itLoaded != m_loaded.end())
    {
      ++itLoaded->second.loads;
      return OdRxModulePtr(itLoaded->second.module);
    }
    auto itTable = m_table.find(key);
    if (itTable == m_table.end() || key.empty())
    {
      if (bSilent)
        return OdRxModulePtr();
      throw OdError_FileNotFound(moduleName);
    }
    OdRxModule* pModule = itTable->second(moduleName);
    if (!pModule)
      throw OdError_FileException(eLoadFailed, moduleName);
    return startModule(key, pModule);
  }

  bool unloadModule(const OdString& moduleName) override
  {
    const std::wstring key = normalName(moduleName);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_loaded.find(key);
    if (it == m_loaded.end())
      return false;
    if (it->second.loads > 1)
    {
      --it->second.loads;
      return true;
    }
    OdRxModule* pModule = it->second.module;
    {
      LoadingScope scope(pModule);
      pModule->uninitApp();
    }
    // uninitApp may have loaded or unloaded other modules: look again.
    m_loaded.erase(key);
    discardModule(pModule);
    return true;
  }

  OdRxModulePtr addModule(OdRxModule* pModule) override
  {
    if (!pModule)
      throw OdError(eInvalidInput);
    const std::wstring key = normalName(pModule->moduleName());
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_loaded.find(key);
    if (it != m_loaded.end())
    {
      ++it->second.loads;
      if (it->second.module != pModule)
        pModule->deleteModule();
      return OdRxModulePtr(it->second.module);
    }
    return startModule(key, pModule);
  }

  OdRxModulePtr getModule(const OdString& moduleName) const override
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_loaded.find(normalName(moduleName));
    return it == m_loaded.end() ? OdRxModulePtr() : OdRxModulePtr(it->second.module);
  }

  OdUInt32 numLoads(const OdString& moduleName) const override
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_loaded.find(normalName(moduleName));
    return it == m_loaded.end() ? 0 : it->second.loads;
  }

  bool isStaticModule(const OdString& moduleName) const override
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_table.count(normalName(moduleName)) != 0;
  }
};
} // namespace

OdRxModule* odrxLoadingModule()
{
  if (t_loadingCount <= 0)
    return nullptr;
  return t_loadingCount <= kLoadingDepth ? t_loadingModules[t_loadingCount - 1] : nullptr;
}

OdRxDynamicLinker* odrxDynamicLinker()
{
  // Never destroyed: modules may still be unloaded by exit handlers.
  static OdRxDynamicLinker* const s_pLinker = [] {
    OdRxDynamicLinker* p = new OdStaticRxObject<DynamicLinker>;
    odrxSysRegistry()->putAt(OdString("DynamicLinker"), p);
    return p;
  }();
  return s_pLinker;
}

void odrxRegisterStaticModules(const OdRxStaticModuleEntry* pEntries, size_t count)
{
  if (!pEntries && count)
    throw OdError(eInvalidInput);
  for (size_t i = 0; i < count; ++i)
    odrxDynamicLinker()->registerStaticModule(OdString(pEntries[i].moduleName), pEntries[i].creator);
}
