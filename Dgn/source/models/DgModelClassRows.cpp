// The run-time members of the element classes of this family (views, view
// groups and sheet draw elements): its rows of DgElementClasses.def.
#include "models/DgModelSheetDrawElement.h"
#include "models/DgViewClasses.h"

#define DG_CLASS_FAMILY_models ~, 1
#include "registry/DgClassDefinition.h"
