// The run-time members of the element classes of this family (the terrain
// element and its control element): its rows of DgElementClasses.def.
#include "terrain/DgTerrainElements.h"

#define DG_CLASS_FAMILY_terrain ~, 1
#include "registry/DgClassDefinition.h"
