// What the element base asks of the linkage kinds (elements/DgElementHooks.h):
// the values texts keep in linkages, and what a transform does to the
// line-style modification and thickness linkages.
#pragma once

// Fills the linkage kinds' entries.
void odDgRegisterLinkageElementHooks();
