// What the database asks of the print style kind: the class of its print
// style records, its print style table, and the print styles of the drawing.
#pragma once

#include <functional>
#include <vector>

// Registers the print style table class and fills the database's entries;
// `undo` gets what takes the class back when the module stops (the entries
// are emptied with the table of hooks).
void odDgRegisterPrintStyleDatabaseHooks(std::vector<std::function<void()>>& undo);
