// The item ids of EC properties, classes and relationship ends. One counter
// serves every schema element and item type library of the process, so two
// documents parsed on different loading threads never hand out the same id.
#pragma once

#include "OdPlatformTypes.h"

// The next item id: starts at 1, each call hands out the value before its
// increment. Safe to call from any thread.
OdUInt32 odDgNextECItemId();
