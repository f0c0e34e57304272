// The white material as a drawable: a plain white material, its diffuse
// channel fully white, its ambient one at 0.7, fully opaque.
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgOwnRecordElements.h"

#include "OdCmEntityColor.h"
#include "OdGiMaterialTraits.h"

OdUInt32 OdDgWhiteMaterial::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits);
  OdGiMaterialTraits* material = dynamic_cast<OdGiMaterialTraits*>(traits);
  if (!material)
    return flags;
  const OdCmEntityColor white(255, 255, 255);
  const OdGiMaterialMap map = odDgPlainMaterialMap();
  material->setIlluminationModel(OdGiMaterialTraits::kMetalShader);
  material->setDiffuse(OdGiMaterialColor(OdGiMaterialColor::kOverride, 1.0, white), map);
  material->setAmbient(OdGiMaterialColor(OdGiMaterialColor::kOverride, 0.7, white));
  material->setOpacity(1.0, map);
  return flags;
}
