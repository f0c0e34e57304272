#include "v7tov8/bspline/V7BSpline.h"
