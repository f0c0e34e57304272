// What a partial read asks of table records (type 96: each is read at once,
// the file's settings come from them) and of their entries (type 95: the
// entries the rest of the file needs are read at once, the others wait,
// found by entry number and name).
#pragma once

#include <functional>
#include <vector>

// Given when the module starts; `undo` takes them back.
void odDgRegisterTableLoadRules(std::vector<std::function<void()>>& undo);
