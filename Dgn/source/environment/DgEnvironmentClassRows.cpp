// The run-time members of the element classes of this family (the
// environment map table): its rows of DgElementClasses.def.
#include "environment/DgEnvironmentMapTable.h"

#define DG_CLASS_FAMILY_environment ~, 1
#include "registry/DgClassDefinition.h"
