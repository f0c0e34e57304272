// The run-time members of the element classes of this family (the 2D and
// 3D OLE frames): its rows of DgElementClasses.def.
#include "ole/DgOle2Frame.h"

#define DG_CLASS_FAMILY_ole ~, 1
#include "registry/DgClassDefinition.h"
