// The run-time members of the element classes of this family (the named
// group header and its components): its rows of DgElementClasses.def.
#include "groups/DgNamedGroup.h"

#define DG_CLASS_FAMILY_groups ~, 1
#include "registry/DgClassDefinition.h"
