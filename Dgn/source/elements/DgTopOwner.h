// The owner whose graphics node stands for an element in a graphics model.
#pragma once

#include "elements/DgElement.h"

// The first owner up the chain that holds a graphics node (never the
// element itself); the null id when there is none. OdError
// (eNotThatKindOfClass) for an owner that opens to no element.
OdDgElementId getTopOwnerId(const OdDgElement* element);
