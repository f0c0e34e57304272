// The run-time members of the element classes of this family (tag sets and
// tag elements): its rows of DgElementClasses.def.
#include "tags/DgTagElements.h"

#define DG_CLASS_FAMILY_tags ~, 1
#include "registry/DgClassDefinition.h"
