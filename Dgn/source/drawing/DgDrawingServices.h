// The drawing services' share of the module's start-up: the kinds that
// draw or compile through these services reach them by the hooks filled
// here, never by including them.
#pragma once

#include <functional>
#include <vector>

// Fills the hooks; each step undoing one is appended to `undo`.
void odDgRegisterDrawingServices(std::vector<std::function<void()>>& undo);
