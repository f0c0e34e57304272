// Test helper shared by the DGN tests: another module in the thread pool's
// place for one scope, the real pool back at its end.
#pragma once

#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"
#include "OdRxThreadPoolService.h"

namespace dgntest
{
class ScopedThreadPoolModule
{
public:
  // Every load of the pool's module is given back first, so that the next
  // one asks `creator`.
  explicit ScopedThreadPoolModule(OdRxModuleCreator creator) { swapTo(creator); }
  ~ScopedThreadPoolModule() { swapTo(&odrxCreateThreadPoolModule); }
  ScopedThreadPoolModule(const ScopedThreadPoolModule&) = delete;
  ScopedThreadPoolModule& operator=(const ScopedThreadPoolModule&) = delete;

  void swapTo(OdRxModuleCreator creator)
  {
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    while (linker->numLoads(OD_THREAD_POOL_SERVICE_NAME) > 0)
      linker->unloadModule(OD_THREAD_POOL_SERVICE_NAME);
    linker->registerStaticModule(OD_THREAD_POOL_SERVICE_NAME, creator);
  }
};
} // namespace dgntest
