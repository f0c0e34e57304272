// Environment map entries: the surroundings of a rendered scene (what the
// camera, indirect lighting, reflections and refractions see of it, a
// background, fog) and its two lighting layers, each taking its light from
// one of five sources. Plain values: made with their defaults, copied whole
// (strings included), handed in and out of the environment map table by
// copy. The setters store what they are given; only the XML reader and
// writer (DgEnvironmentMapXml.h) look at the values.
#pragma once

#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// A stored value with its getter and setter, named after the field.
#define DG_ENVIRONMENT_FIELD(Type, Name, Default)                                                 \
public:                                                                                           \
  Type get##Name() const { return m_##Name; }                                                     \
  void set##Name(const Type& value) { m_##Name = value; }                                         \
                                                                                                  \
private:                                                                                          \
  Type m_##Name = Default;

// Colours: red in bits 0-7, green in 8-15, blue in 16-23, 24-31 zero.
typedef OdUInt32 OdDgEnvironmentColor;

class OdDgEnvironmentFog
{
  DG_ENVIRONMENT_FIELD(OdInt32, FogType, 0)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, FogColor, 0)
  DG_ENVIRONMENT_FIELD(double, FogBrightness, 1.0)
  DG_ENVIRONMENT_FIELD(double, FogStart, 0.0)
  DG_ENVIRONMENT_FIELD(double, FogEnd, 1.0)
  DG_ENVIRONMENT_FIELD(double, FogDensity, 1.0)
  DG_ENVIRONMENT_FIELD(bool, UseEnvColorForFog, false)
};

class OdDgEnvironmentBackground
{
  DG_ENVIRONMENT_FIELD(OdInt32, BackgroundMode, 0)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, BackgroundColor, 0)
  // A file name.
  DG_ENVIRONMENT_FIELD(OdString, BackgroundImage, OdString())
};

class OdDgEnvironmentSkyLight
{
  DG_ENVIRONMENT_FIELD(double, SolarSize, 1.0)
};

// The light probe and the plain image. Projection 8 is the light probe's:
// the writer stores 8 for a probe whatever the field holds and never for an
// image (which writes 6 instead).
class OdDgEnvironmentImage
{
  DG_ENVIRONMENT_FIELD(OdInt32, Projection, 2)
  DG_ENVIRONMENT_FIELD(OdInt32, TextureFilterType, 0)
  DG_ENVIRONMENT_FIELD(bool, MirrorImage, false)
  DG_ENVIRONMENT_FIELD(bool, AutoCorrectGamma, false)
  DG_ENVIRONMENT_FIELD(bool, UseAntialiasing, false)
  DG_ENVIRONMENT_FIELD(double, EnvironmentGamma, 1.0)
  DG_ENVIRONMENT_FIELD(double, AntialiasStrength, 1.0)
  DG_ENVIRONMENT_FIELD(OdString, File, OdString())
  DG_ENVIRONMENT_FIELD(OdGePoint3d, Origin, OdGePoint3d(0.0, 0.0, 0.0))
  DG_ENVIRONMENT_FIELD(OdGeVector3d, Rotation, OdGeVector3d(0.0, 0.0, 0.0))
  // Zero, not one, on a new image.
  DG_ENVIRONMENT_FIELD(OdGeVector3d, Scale, OdGeVector3d(0.0, 0.0, 0.0))
};

class OdDgEnvironmentImageCube
{
public:
  static constexpr OdUInt32 kFaceCount = 6;
  // The face file of slot 0 to 5. OdError(eInvalidIndex) for another slot
  // (the setter then changes nothing).
  OdString getFaceFile(OdUInt32 slot) const;
  void setFaceFile(OdUInt32 slot, const OdString& file);

  DG_ENVIRONMENT_FIELD(OdInt32, TextureFilterType, 0)
  DG_ENVIRONMENT_FIELD(bool, AutoCorrectGamma, false)
  DG_ENVIRONMENT_FIELD(bool, UseAntialiasing, false)
  DG_ENVIRONMENT_FIELD(double, EnvironmentGamma, 1.0)
  DG_ENVIRONMENT_FIELD(double, AntialiasStrength, 1.0)

private:
  OdString m_faces[kFaceCount];

  // One angle.
  DG_ENVIRONMENT_FIELD(double, Rotation, 0.0)
};

class OdDgEnvironmentGradient
{
  DG_ENVIRONMENT_FIELD(double, SkyExponent, 0.0)
  DG_ENVIRONMENT_FIELD(double, GroundExponent, 0.0)
  // 1: a two-colour gradient of the zenith and nadir colours only.
  DG_ENVIRONMENT_FIELD(OdInt32, Grad2, 0)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, ZenithColor, 0x99471F)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, NadirColor, 0x333329)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, SkyColor, 0xFFAD85)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentColor, GroundColor, 0x8F7057)
};

// One lighting layer (the environment layer and the indirect layer alike):
// all five sources are always there, Index picks the one in use.
class OdDgEnvironmentLayer
{
public:
  enum Source
  {
    kSkyLight = 0,
    kLightProbe = 1,
    kImage = 2,
    kImageCube = 3,
    kGradient = 4
  };

  DG_ENVIRONMENT_FIELD(double, IntensityExponent, 1.0)
  DG_ENVIRONMENT_FIELD(double, LuxIntensity, 10.0)
  DG_ENVIRONMENT_FIELD(bool, UseLuxIntensity, false)
  // Stored as given, also outside 0 to 4.
  DG_ENVIRONMENT_FIELD(OdInt32, Index, kSkyLight)
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentSkyLight, SkyLight, OdDgEnvironmentSkyLight())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentImage, LightProbe, OdDgEnvironmentImage())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentImage, Image, OdDgEnvironmentImage())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentImageCube, ImageCube, OdDgEnvironmentImageCube())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentGradient, Gradient, OdDgEnvironmentGradient())
};

class OdDgEnvironmentMapEntry
{
  DG_ENVIRONMENT_FIELD(bool, Untitled, false)
  DG_ENVIRONMENT_FIELD(bool, Enabled, false)

public:
  // Visible to the camera and showing the background exclude each other:
  // turning one on turns the other off; turning one off leaves the other.
  bool getVisCamera() const { return m_VisCamera; }
  void setVisCamera(bool on);

private:
  bool m_VisCamera = false;

  DG_ENVIRONMENT_FIELD(bool, VisIndirect, false)
  DG_ENVIRONMENT_FIELD(bool, VisReflect, false)
  DG_ENVIRONMENT_FIELD(bool, VisRefract, false)
  DG_ENVIRONMENT_FIELD(bool, UseIndirectLayer, false)

public:
  bool getBackgroundEnabled() const { return m_BackgroundEnabled; }
  void setBackgroundEnabled(bool on);

private:
  bool m_BackgroundEnabled = false;

  DG_ENVIRONMENT_FIELD(bool, UseFog, false)
  DG_ENVIRONMENT_FIELD(bool, OverrideLights, false)
  // The table's key.
  DG_ENVIRONMENT_FIELD(OdString, Name, OdString())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentFog, Fog, OdDgEnvironmentFog())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentBackground, Background, OdDgEnvironmentBackground())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentLayer, EnvironmentLayer, OdDgEnvironmentLayer())
  DG_ENVIRONMENT_FIELD(OdDgEnvironmentLayer, IndirectLayer, OdDgEnvironmentLayer())
};

#undef DG_ENVIRONMENT_FIELD
