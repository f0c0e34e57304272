// OdGeVector3dArray: the shared, copy-on-write array of OdGeVector3d values.
#pragma once

#include "OdArray.h"
#include "OdGeVector3d.h"

typedef OdArray<OdGeVector3d, OdArrayBytewiseAllocator<OdGeVector3d>> OdGeVector3dArray;
