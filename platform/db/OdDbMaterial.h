// Drawing materials: how faces drawn with a material look when rendered
// (ambient, diffuse and specular colours, reflection, opacity, refraction,
// bump and translucence). They live in the drawing's material dictionary
// (OdDbDatabase::getMaterialDictionaryId) under their names; entities name
// theirs by id (OdDbEntity::setMaterial).
//
// The values are kept as the DXF record "MATERIAL" holds them, so that a
// DXF or DWG copy reads back what was set.
#pragma once

#include "OdDbObject.h"
#include "OdGiMaterialTraits.h"

class OdDbMaterial : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbMaterial)
public:
  OdString dxfName() const override;

  // Global illumination: 0 none, 1 casts, 2 receives, 3 casts and receives.
  enum GlobalIlluminationMode
  {
    kGlobalIlluminationNone = 0,
    kGlobalIlluminationCast = 1,
    kGlobalIlluminationReceive = 2,
    kGlobalIlluminationCastAndReceive = 3
  };

  OdString name() const;
  // An empty name is refused (eInvalidInput).
  void setName(const OdString& name);
  OdString description() const;
  void setDescription(const OdString& description);

  // Each channel: a colour (method 0 takes the object's colour, 1 the
  // material's own, scaled by the factor) and a map. Maps keep their
  // source, blend factor, file name and mapper; a texture object does not
  // travel through files.
  void ambient(OdGiMaterialColor& color) const;
  void setAmbient(const OdGiMaterialColor& color);
  void diffuse(OdGiMaterialColor& color, OdGiMaterialMap& map) const;
  void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map);
  // The gloss runs from 0 (dull) to 1 (sharp highlight).
  void specular(OdGiMaterialColor& color, OdGiMaterialMap& map, double& gloss) const;
  void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double gloss);
  void setSpecularGloss(double gloss);
  void reflection(OdGiMaterialMap& map) const;
  void setReflection(const OdGiMaterialMap& map);
  // Opacity 0 (clear) to 1 (opaque).
  void opacity(double& percentage, OdGiMaterialMap& map) const;
  void setOpacity(double percentage, const OdGiMaterialMap& map);
  void bump(OdGiMaterialMap& map) const;
  void setBump(const OdGiMaterialMap& map);
  void refraction(double& index, OdGiMaterialMap& map) const;
  void setRefraction(double index, const OdGiMaterialMap& map);
  double translucence() const;
  void setTranslucence(double value);
  double reflectanceScale() const;
  void setReflectanceScale(double scale);
  GlobalIlluminationMode globalIllumination() const;
  void setGlobalIllumination(GlobalIlluminationMode mode);
  bool twoSided() const;
  void setTwoSided(bool on);

protected:
  OdDbMaterial();
};
typedef OdSmartPtr<OdDbMaterial> OdDbMaterialPtr;
