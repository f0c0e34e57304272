#include "elements/DgElementHooks.h"

OdDgElementHooks& odDgElementHooks()
{
  static OdDgElementHooks hooks;
  return hooks;
}

void odDgResetElementHooksOnStop(std::vector<std::function<void()>>& undo)
{
  undo.push_back([] { odDgElementHooks() = OdDgElementHooks(); });
}
