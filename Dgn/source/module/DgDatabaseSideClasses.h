// The registration of the rows of DgRegistryClasses.def: the classes that
// stand beside the element vocabulary (EC schema items, expressions, file
// blocks and chunks, line style resources, materials, plot styles, ...).
#pragma once

#include <functional>
#include <vector>

// Gives the named classes of the kinds their makers, registers the rows and
// the X-attribute set, and records the unregistrations in `undo` (run
// newest first).
void odDgRegisterDatabaseSideClasses(std::vector<std::function<void()>>& undo);
