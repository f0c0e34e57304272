#include "v7tov8/linear/V7Linear.h"
#include "v7tov8/linear/V7DisplayHeader.h"
