// The run-time members of the element classes of this family (surfaces
// and solids): its rows of DgElementClasses.def.
#include "solids/DgSurfaceSolid.h"

#define DG_CLASS_FAMILY_solids ~, 1
#include "registry/DgClassDefinition.h"
