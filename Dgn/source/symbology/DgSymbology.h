// The symbology kind's share of the module's start-up: the element base's
// drawing reaches symbology resolution and pattern drawing through the
// hooks filled here (elements/DgSymbologyHooks.h).
#pragma once

#include <functional>
#include <vector>

// Fills the hooks; the step that empties them again is appended to `undo`.
void odDgRegisterSymbology(std::vector<std::function<void()>>& undo);
