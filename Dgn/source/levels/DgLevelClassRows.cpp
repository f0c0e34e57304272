// The run-time members of the element classes of this family (level, level
// filter and level mask tables and records, link sets, element templates,
// level mask groups, colour books): its rows of DgElementClasses.def.
#include "levels/DgColorBookElement.h"
#include "levels/DgLinkSetElement.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"

#define DG_CLASS_FAMILY_levels ~, 1
#include "registry/DgClassDefinition.h"
