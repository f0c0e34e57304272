// The run-time members of the element classes of this family (print style
// records): its rows of DgElementClasses.def.
#include "printstyles/DgPrintStyleTableRecord.h"

#define DG_CLASS_FAMILY_printstyles ~, 1
#include "registry/DgClassDefinition.h"
