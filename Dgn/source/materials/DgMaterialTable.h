// The material table's palette side (the table class itself is with the
// other own-record elements): its rules for adding and finding materials.
// The names a palette file holds are listed with the material assignment
// file that registers palettes (database/DgMaterialAssignments.h).
#pragma once

#include "elements/DgOwnRecordElements.h"

// Enters the material table's rules for add and getAt among the table
// kinds' rules (elements/DgElementHooks.h); called while the DGN module
// starts.
void odDgRegisterMaterialTableHooks();
