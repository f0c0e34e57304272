// Every class of the extension table (DgExtensionClasses.def) declared:
// for the registration and the few lists that need every kind. Anything
// else includes the header of the family it uses: DgExtensionClasses.h for
// linkages, X-attribute bases and hatch patterns, DgDimOptions.h,
// DgGeometryCacheActions.h, and the X-attribute kinds beside the formats
// they keep.
#pragma once

#include "DgExtensionClasses.h"
#include "DgDimOptions.h"
#include "DgGeometryCacheActions.h"
#include "DgXAttributesBinXml.h"
#include "DgLinkNodeXAttribute.h"
#include "DgXAttributesRaster.h"
#include "DgXAttributesMaterialTable.h"
#include "DgXAttributesTextStyle.h"
#include "DgXAttributesTerrain.h"
#include "DgXAttributesClip.h"
#include "DgXAttributesDisplayStyle.h"
#include "DgXAttributesTerrainSettings.h"
#include "DgXAttributesRelationship.h"
#include "DgXAttributesConstraints.h"
#include "DgGeometryCacheXAttribute.h"
#include "DgAssociations.h"
