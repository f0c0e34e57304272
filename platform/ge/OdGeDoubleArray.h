// OdGeDoubleArray: the shared, copy-on-write array of doubles (parameters,
// weights, knots).
#pragma once

#include "OdArray.h"

typedef OdArray<double, OdArrayBytewiseAllocator<double>> OdGeDoubleArray;
