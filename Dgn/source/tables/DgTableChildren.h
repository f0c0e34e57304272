// The element behind a child id of a table or other complex element, for
// the walks over their records.
#pragma once

#include "elements/DgElement.h"

// Null for a null id; an erased child only when `getErased` is set (it does
// not open, its stub still holds it).
OdDgElementPtr odDgTableChildElement(const OdDgElementId& id, bool getErased);
