#include "v7tov8/associations/V7Associations.h"
