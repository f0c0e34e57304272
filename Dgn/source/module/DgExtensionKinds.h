// Every class of the extension table (DgExtensionClasses.def) declared:
// for the module's registration and id tables, which need every kind. Anything
// else includes the header of the family it uses: DgExtensionClasses.h for
// linkages, X-attribute bases and hatch patterns, DgDimOptions.h,
// DgGeometryCacheActions.h, and the X-attribute kinds beside the formats
// they keep.
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "dimensions/DgDimOptions.h"
#include "extensions/DgGeometryCacheActions.h"
#include "extensions/DgXAttributesBinXml.h"
#include "linkages/DgLinkNodeXAttribute.h"
#include "extensions/DgXAttributesRaster.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "extensions/DgXAttributesTerrain.h"
#include "extensions/DgXAttributesClip.h"
#include "extensions/DgXAttributesDisplayStyle.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "terrain/DgTerrainOptions.h"
#include "extensions/DgXAttributesRelationship.h"
#include "extensions/DgXAttributesConstraints.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "linkages/DgAssociations.h"
#include "itemtypes/DgCustomItemType.h"
#include "itemtypes/DgItemType.h"
#include "texttables/DgTableSchemas.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSetVariableXAttribute.h"
