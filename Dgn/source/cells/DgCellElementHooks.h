// What the element base asks of the cell kinds (elements/DgElementHooks.h).
#pragma once

// Fills the cells' entries.
void odDgRegisterCellElementHooks();
