// The run-time members of the element classes of this family (the extended
// graphics element): its rows of DgElementClasses.def.
#include "extensions/DgExtendedGraphicsElement.h"

#define DG_CLASS_FAMILY_extensions ~, 1
#include "registry/DgClassDefinition.h"
