// What a partial read asks of the records that say how the rest of the
// file reads: the design file header (type 9) and the records of type 5
// (the colour table, auxiliary coordinate systems). Every one is read as
// the file loads.
#pragma once

#include <functional>
#include <vector>

// Given when the module starts; `undo` takes them back.
void odDgRegisterFileHeaderLoadRules(std::vector<std::function<void()>>& undo);
