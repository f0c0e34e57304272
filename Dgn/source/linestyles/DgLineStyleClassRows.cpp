// The run-time members of the element classes of this family (the table
// bases, the line style, font, multiline style and dictionary tables and
// records): its rows of DgElementClasses.def.
#include "linestyles/DgTableRecordClasses.h"

#define DG_CLASS_FAMILY_linestyles ~, 1
#include "registry/DgClassDefinition.h"
