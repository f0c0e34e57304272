// The run-time members of the element classes of this family (the dimension
// base, its kinds and the dimension style record): its rows of
// DgElementClasses.def.
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimStyleRecord.h"

#define DG_CLASS_FAMILY_dimensions ~, 1
#include "registry/DgClassDefinition.h"
