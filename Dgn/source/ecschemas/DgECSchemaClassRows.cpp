// The run-time members of the element classes of this family (the EC
// schema element): its rows of DgElementClasses.def.
#include "ecschemas/DgECSchemaElement.h"

#define DG_CLASS_FAMILY_ecschemas ~, 1
#include "registry/DgClassDefinition.h"
