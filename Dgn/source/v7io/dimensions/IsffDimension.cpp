#include "v7io/dimensions/IsffDimension.h"
