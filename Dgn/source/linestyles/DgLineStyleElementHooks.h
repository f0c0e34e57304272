// What the element base asks of the line-style kinds (elements/DgElementHooks.h):
// a line-style record by its entry, and a record's entry id and units type.
#pragma once

// Fills the line-style kinds' entries.
void odDgRegisterLineStyleElementHooks();
