// The run-time members of the element classes of this family (the bases of
// the detailing symbols, their kinds and the section clip): its rows of
// DgElementClasses.def.
#include "detailing/DgDetailingSymbol.h"
#include "detailing/DgDetailingSymbolSectionClip.h"

#define DG_CLASS_FAMILY_detailing ~, 1
#include "registry/DgClassDefinition.h"
