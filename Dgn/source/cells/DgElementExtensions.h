// Start-up of the extension bases, the annotative-object extension and the
// other class glue the cell family adds to the DGN module.
#pragma once

#include <functional>
#include <vector>

// Registers and attaches them after the element classes stand; `undo`
// receives the steps that take it all back, newest last.
void odDgRegisterCellFamilyExtensions(std::vector<std::function<void()>>& undo);
