// Lights as drawables describe them: a light's setAttributes asks the
// traits it is given for the interface of its kind (a plain dynamic cast;
// traits that do not offer it take no light values) and hands over on/off,
// colour, intensity, shadows, then what its kind adds. The devices here draw
// no lights; what keeps these values is whoever renders or stores them.
#pragma once

#include "OdCmEntityColor.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiDrawable.h"

// How a light casts shadows.
class OdGiShadowParameters
{
public:
  enum ShadowType
  {
    kShadowsRayTraced = 0,
    kShadowMaps = 1,
    kAreaSampled = 2
  };
  // The shape of the light's source, for soft shadows.
  enum ExtendedLightShape
  {
    kLinear = 0,
    kRectangle = 1,
    kDisk = 2,
    kCylinder = 3,
    kSphere = 4
  };

  bool shadowsOn() const { return m_castsShadows; }
  void setShadowsOn(bool on) { m_castsShadows = on; }
  OdUInt8 shadowSoftness() const { return m_softness; }
  void setShadowSoftness(OdUInt8 softness) { m_softness = softness; }
  bool shadowVisible() const { return m_visible; }
  void setShadowVisible(bool visible) { m_visible = visible; }
  ShadowType shadowType() const { return m_type; }
  void setShadowType(ShadowType type) { m_type = type; }
  OdUInt16 shadowMapSize() const { return m_mapSize; }
  void setShadowMapSize(OdUInt16 size) { m_mapSize = size; }
  OdUInt16 shadowSamples() const { return m_samples; }
  void setShadowSamples(OdUInt16 samples) { m_samples = samples; }
  ExtendedLightShape shadowShape() const { return m_shape; }
  void setShadowShape(ExtendedLightShape shape) { m_shape = shape; }
  double shadowLength() const { return m_length; }
  void setShadowLength(double length) { m_length = length; }
  double shadowWidth() const { return m_width; }
  void setShadowWidth(double width) { m_width = width; }
  double shadowRadius() const { return m_radius; }
  void setShadowRadius(double radius) { m_radius = radius; }

private:
  bool m_castsShadows = true;
  OdUInt8 m_softness = 1;
  bool m_visible = false;
  ShadowType m_type = kShadowsRayTraced;
  OdUInt16 m_mapSize = 256;
  OdUInt16 m_samples = 16;
  ExtendedLightShape m_shape = kLinear;
  double m_length = 0.0;
  double m_width = 0.0;
  double m_radius = 0.0;
};

// How a light's intensity falls off with distance, and where it starts and
// ends when it is limited.
class OdGiLightAttenuation
{
public:
  enum AttenuationType
  {
    kNone = 0,
    kInverseLinear = 1,
    kInverseSquare = 2
  };

  AttenuationType attenuationType() const { return m_type; }
  void setAttenuationType(AttenuationType type) { m_type = type; }
  bool useLimits() const { return m_useLimits; }
  void setUseLimits(bool on) { m_useLimits = on; }
  double startLimit() const { return m_start; }
  double endLimit() const { return m_end; }
  void setLimits(double startLimit, double endLimit)
  {
    m_start = startLimit;
    m_end = endLimit;
  }

private:
  AttenuationType m_type = kNone;
  bool m_useLimits = false;
  double m_start = 1.0;
  double m_end = 10.0;
};

class OdGiLightTraits : public OdGiDrawableTraits
{
};

// What every light kind hands over first.
class OdGiStandardLightTraits : public OdGiLightTraits
{
public:
  virtual void setOn(bool on) = 0;
  virtual bool isOn() const = 0;
  virtual void setIntensity(double intensity) = 0;
  virtual double intensity() const = 0;
  virtual void setLightColor(const OdCmEntityColor& color) = 0;
  virtual OdCmEntityColor lightColor() const = 0;
  virtual void setShadowParameters(const OdGiShadowParameters& params) = 0;
  virtual OdGiShadowParameters shadowParameters() const = 0;
};

// A light from infinitely far away (the sun among them).
class OdGiDistantLightTraits : public OdGiStandardLightTraits
{
public:
  virtual void setLightDirection(const OdGeVector3d& direction) = 0;
  virtual OdGeVector3d lightDirection() const = 0;
  virtual void setSunlight(bool isSunlight) = 0;
  virtual bool isSunlight() const = 0;
};

// A light shining every way from a point.
class OdGiPointLightTraits : public OdGiStandardLightTraits
{
public:
  virtual void setPosition(const OdGePoint3d& position) = 0;
  virtual OdGePoint3d position() const = 0;
  virtual void setAttenuation(const OdGiLightAttenuation& attenuation) = 0;
  virtual OdGiLightAttenuation attenuation() const = 0;
};

// A light shining from a point toward a target within a cone: full
// strength inside the hotspot angle, none beyond the falloff angle
// (radians, whole cone angles).
class OdGiSpotLightTraits : public OdGiStandardLightTraits
{
public:
  virtual void setPosition(const OdGePoint3d& position) = 0;
  virtual OdGePoint3d position() const = 0;
  virtual void setTargetLocation(const OdGePoint3d& target) = 0;
  virtual OdGePoint3d targetLocation() const = 0;
  virtual void setHotspotAndFalloff(double hotspot, double falloff) = 0;
  virtual double hotspot() const = 0;
  virtual double falloff() const = 0;
  virtual void setAttenuation(const OdGiLightAttenuation& attenuation) = 0;
  virtual OdGiLightAttenuation attenuation() const = 0;
};
