#include "v7io/bspline/IsffBSpline.h"
