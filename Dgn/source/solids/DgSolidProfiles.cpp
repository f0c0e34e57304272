// The profile list is a plain record; its grouping lives with the accessor.
#include "solids/DgSolidProfiles.h"
