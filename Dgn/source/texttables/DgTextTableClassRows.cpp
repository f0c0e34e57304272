// The run-time members of the element classes of this family (the text
// table element and the table prototype): its rows of DgElementClasses.def.
#include "texttables/DgTableElement.h"
#include "texttables/DgTablePrototype.h"

#define DG_CLASS_FAMILY_texttables ~, 1
#include "registry/DgClassDefinition.h"
