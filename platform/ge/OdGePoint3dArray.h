// OdGePoint3dArray: the shared, copy-on-write array of OdGePoint3d values.
#pragma once

#include "OdArray.h"
#include "OdGePoint3d.h"

typedef OdArray<OdGePoint3d, OdArrayBytewiseAllocator<OdGePoint3d>> OdGePoint3dArray;
