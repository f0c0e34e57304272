// The run-time members of the element classes of this family (texts, text
// nodes, font and text style tables and records): its rows of
// DgElementClasses.def.
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

#define DG_CLASS_FAMILY_text ~, 1
#include "registry/DgClassDefinition.h"
