/*
 * Creates the shared module environment once and registers it with GoogleTest during static
 * initialisation.
 */
#include "LsDrawKit.h"

namespace lsdraw
{
StartedModule* startedModule()
{
  static StartedModule* const s_module =
    static_cast<StartedModule*>(::testing::AddGlobalTestEnvironment(new StartedModule));
  return s_module;
}

namespace
{
StartedModule* const g_registered = startedModule();
} // namespace
} // namespace lsdraw
