// OdGePoint2dArray: the shared, copy-on-write array of OdGePoint2d values.
#pragma once

#include "OdArray.h"
#include "OdGePoint2d.h"

typedef OdArray<OdGePoint2d, OdArrayBytewiseAllocator<OdGePoint2d>> OdGePoint2dArray;
