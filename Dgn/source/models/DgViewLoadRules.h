// What a partial read asks of view groups (type 97: read at once, the
// views hang from them) and views (type 98: found by view number and name
// while they wait).
#pragma once

#include <functional>
#include <vector>

// Given when the module starts; `undo` takes them back.
void odDgRegisterViewLoadRules(std::vector<std::function<void()>>& undo);
