// The run-time members of the element classes of this family (item type
// libraries and the XML schema containers): its rows of DgElementClasses.def.
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

#define DG_CLASS_FAMILY_itemtypes ~, 1
#include "registry/DgClassDefinition.h"
