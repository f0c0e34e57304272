// What the element base asks of the level kinds (elements/DgElementHooks.h):
// a level record's values and the symbology a graphic element draws with.
#pragma once

// Fills the level kinds' entries.
void odDgRegisterLevelElementHooks();
