#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"
