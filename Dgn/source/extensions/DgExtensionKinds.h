// Every class of the extension table (DgExtensionClasses.def) declared:
// for the registration and the few lists that need every kind. Anything
// else includes the header of the family it uses: DgExtensionClasses.h for
// linkages, X-attribute bases and hatch patterns, DgDimOptions.h,
// DgGeometryCacheActions.h, and the X-attribute kinds beside the formats
// they keep.
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "dimensions/DgDimOptions.h"
#include "extensions/DgGeometryCacheActions.h"
#include "elements/DgXAttributesBinXml.h"
#include "linkages/DgLinkNodeXAttribute.h"
#include "elements/DgXAttributesRaster.h"
#include "elements/DgXAttributesMaterialTable.h"
#include "elements/DgXAttributesTextStyle.h"
#include "elements/DgXAttributesTerrain.h"
#include "elements/DgXAttributesClip.h"
#include "elements/DgXAttributesDisplayStyle.h"
#include "elements/DgXAttributesTerrainSettings.h"
#include "elements/DgXAttributesRelationship.h"
#include "elements/DgXAttributesConstraints.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "linkages/DgAssociations.h"
