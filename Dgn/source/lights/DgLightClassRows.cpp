// The run-time members of the element classes of this family (the five
// light kinds and the image background): its rows of DgElementClasses.def.
#include "lights/DgLightElements.h"
#include "lights/DgImageBackground.h"

#define DG_CLASS_FAMILY_lights ~, 1
#include "registry/DgClassDefinition.h"
