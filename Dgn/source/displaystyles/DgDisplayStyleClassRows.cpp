// The run-time members of the element classes of this family (the display
// style table and its records): its rows of DgElementClasses.def.
#include "displaystyles/DgDisplayStyleTable.h"

#define DG_CLASS_FAMILY_displaystyles ~, 1
#include "registry/DgClassDefinition.h"
