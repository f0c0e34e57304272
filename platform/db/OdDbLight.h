// Lights of a drawing: an entity that lights the scene (point, distant or
// spot light) and is not drawn itself here. Its settings are kept as its
// file groups under the "AcDbLight" marker, in the order the LIGHT record
// lists them, so that a copy, a DXF file and a DWG proxy carry them alike.
// The values the record has no group of its own for (the light colour, the
// photometric glyph switches and the shape of the shadow source) follow the
// standard groups under codes the record leaves free.
#pragma once

#include "OdDbEntities.h"
#include "OdGiLightTraits.h"

class OdDbLight : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbLight)

  enum GlyphDisplayType
  {
    kGlyphDisplayAuto = 0,
    kGlyphDisplayOn = 1,
    kGlyphDisplayOff = 2
  };

  OdString name() const;
  void setName(const OdString& name);
  // kPointLight, kDistantLight or kSpotLight of OdGiDrawable.
  OdGiDrawable::DrawableType lightType() const;
  OdResult setLightType(OdGiDrawable::DrawableType type);
  bool isOn() const;
  void setOn(bool on);
  bool isPlottable() const;
  void setIsPlottable(bool plot);
  double intensity() const;
  void setIntensity(double intensity);
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  OdGePoint3d targetLocation() const;
  void setTargetLocation(const OdGePoint3d& target);
  // Radians. The hotspot is kept within 0 to 159 degrees, the falloff
  // within 1 to 160; a falloff not above the hotspot becomes the hotspot
  // plus one degree before either is limited.
  double hotspotAngle() const;
  double falloffAngle() const;
  void setHotspotAndFalloff(double hotspot, double falloff);
  OdCmEntityColor lightColor() const;
  void setLightColor(const OdCmEntityColor& color);
  OdGiLightAttenuation lightAttenuation() const;
  void setLightAttenuation(const OdGiLightAttenuation& attenuation);
  OdGiShadowParameters shadowParameters() const;
  void setShadowParameters(const OdGiShadowParameters& parameters);
  GlyphDisplayType glyphDisplay() const;
  void setGlyphDisplay(GlyphDisplayType display);
  bool hasTarget() const;
  void setHasTarget(bool target);

  // Lights light, they show no geometry of their own.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;

private:
  // The groups in record order with their defaults, once, before the
  // first setting is written.
  void ensureLayout();
};
typedef OdSmartPtr<OdDbLight> OdDbLightPtr;
