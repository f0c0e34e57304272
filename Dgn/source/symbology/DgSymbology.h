// The symbology kind's share of the module's start-up: the element base's
// drawing reaches symbology resolution and pattern drawing through the
// element hooks filled here (elements/DgElementHooks.h), which the module
// empties again at its stop.
#pragma once

// Fills the symbology's entries.
void odDgRegisterSymbology();
