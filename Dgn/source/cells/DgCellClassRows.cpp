// The run-time members of the element classes of this family (cell headers,
// annotation cells, associative regions, shared cells):
// its rows of DgElementClasses.def.
#include "cells/DgCellHeaderElements.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgSharedCellElements.h"

// A shared cell definition is registered with custom flags 5.
#define DG_CLASS_CUSTOM_FLAGS(Name) (std::is_same<Name, OdDgSharedCellDefinition>::value ? 5 : 3)
#define DG_CLASS_FAMILY_cells ~, 1
#include "registry/DgClassDefinition.h"
