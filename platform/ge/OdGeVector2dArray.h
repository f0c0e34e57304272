// OdGeVector2dArray: the shared, copy-on-write array of OdGeVector2d values.
#pragma once

#include "OdArray.h"
#include "OdGeVector2d.h"

typedef OdArray<OdGeVector2d, OdArrayBytewiseAllocator<OdGeVector2d>> OdGeVector2dArray;
