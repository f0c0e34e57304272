// What a light hands to the drawing interface: its drawable type and its
// light traits, from the settings and the cell's placement.
#include "lights/DgLightElements.h"

#include <cmath>

#include "OdError.h"
#include "OdGiLightTraits.h"

namespace
{
// A colour channel from 0 to 1 as a byte. Values outside that range (or
// not numbers) are clamped: a channel of 1.5 is full, not 126.
OdUInt8 channel(double v)
{
  if (!(v > 0.0))
    return 0;
  const double scaled = v * 255.0;
  return scaled >= 255.0 ? 255 : static_cast<OdUInt8>(scaled);
}

// Shadow maps come in the powers of two from 64 to 4096; anything else
// takes 256.
OdUInt16 shadowMapSize(OdUInt32 resolution)
{
  const OdUInt16 low = static_cast<OdUInt16>(resolution & 0xFFFFu);
  for (OdUInt16 size = 64; size <= 4096; size = OdUInt16(size * 2))
    if (low == size)
      return size;
  return 256;
}

OdGiLightAttenuation attenuationOf(bool attenuate, double distance)
{
  OdGiLightAttenuation a;
  if (attenuate)
  {
    a.setAttenuationType(OdGiLightAttenuation::kInverseLinear);
    a.setUseLimits(true);
    a.setLimits(0.0, distance);
  }
  else
  {
    a.setAttenuationType(OdGiLightAttenuation::kNone);
    a.setUseLimits(false);
    a.setLimits(1.0, 10.0);
  }
  return a;
}

OdGeVector3d axisOf(const OdGeMatrix3d& m, const OdGeVector3d& axis)
{
  OdGeVector3d v = m * axis;
  v.normalize();
  return v;
}
} // namespace

OdGiDrawable::DrawableType OdDgLightCell::drawableType() const
{
  switch (m_kind)
  {
  case 2:
    return kPointLight;
  case 3:
  case 4:
    return kSpotLight;
  default:
    return kDistantLight;
  }
}

OdUInt32 OdDgLightCell::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgCellHeader3d::subSetAttributes(traits);
  // The sky opening hands over no light values.
  if (traits && m_kind != 5)
    writeLightTraits(traits);
  return flags;
}

void OdDgLightCell::writeLightTraits(OdGiSubEntityTraits* traits) const
{
  // The distant and point lights ask for their own interface first; the
  // spot and area lights for the standard one, then for the spot one.
  OdGiStandardLightTraits* standard = nullptr;
  if (m_kind == 1)
    standard = dynamic_cast<OdGiDistantLightTraits*>(traits);
  else if (m_kind == 2)
    standard = dynamic_cast<OdGiPointLightTraits*>(traits);
  else
    standard = dynamic_cast<OdGiStandardLightTraits*>(traits);
  if (!standard)
    return;
  const OdDgLightImpl& s = settings();
  using S = OdDgLightImpl;
  standard->setOn(s.values[S::kOn].flag);
  standard->setLightColor(
    OdCmEntityColor(channel(s.values[S::kRed].number), channel(s.values[S::kGreen].number), channel(s.values[S::kBlue].number)));
  standard->setIntensity(s.values[S::kIntensity].number);
  OdGiShadowParameters shadow;
  shadow.setShadowsOn(s.values[S::kShadow].flag);
  shadow.setShadowSoftness(1);
  shadow.setShadowVisible(false);
  shadow.setShadowType(OdGiShadowParameters::kShadowMaps);
  shadow.setShadowMapSize(shadowMapSize(s.values[S::kResolution].count));
  shadow.setShadowSamples(16);
  shadow.setShadowShape(OdGiShadowParameters::kSphere);
  shadow.setShadowLength(0.0);
  shadow.setShadowWidth(0.0);
  shadow.setShadowRadius(0.0);
  standard->setShadowParameters(shadow);

  const OdGeMatrix3d m = getTransformation();
  const OdGePoint3d origin = getOrigin();
  const bool attenuate = s.values[S::kAttenuate].flag;
  const double distance = s.values[S::kDistance].number;
  switch (m_kind)
  {
  case 1:
  {
    OdGiDistantLightTraits* distant = static_cast<OdGiDistantLightTraits*>(standard);
    distant->setLightDirection(axisOf(m, OdGeVector3d::kXAxis));
    distant->setSunlight(s.sun);
    break;
  }
  case 2:
  {
    OdGiPointLightTraits* point = dynamic_cast<OdGiPointLightTraits*>(traits);
    if (!point)
      throw OdError_NotThatKindOfClass(nullptr, nullptr);
    point->setPosition(origin);
    point->setAttenuation(attenuationOf(attenuate, distance));
    break;
  }
  case 3:
  case 4:
  {
    OdGiSpotLightTraits* spot = dynamic_cast<OdGiSpotLightTraits*>(traits);
    if (!spot)
      throw OdError_NotThatKindOfClass(nullptr, nullptr);
    spot->setPosition(origin);
    if (m_kind == 3)
    {
      spot->setTargetLocation(origin + axisOf(m, OdGeVector3d::kXAxis));
      spot->setAttenuation(attenuationOf(attenuate, distance));
      const double cone = s.values[S::kConeAngle].number * 3.141592653589793 / 180.0;
      const double delta = s.values[S::kDeltaAngle].number * 3.141592653589793 / 180.0;
      spot->setHotspotAndFalloff(2.0 * cone, 2.0 * (cone + delta));
    }
    else
    {
      spot->setTargetLocation(origin + axisOf(m, OdGeVector3d::kZAxis));
      // An area light limits its reach without ever falling off linearly.
      OdGiLightAttenuation a = attenuationOf(false, 0.0);
      if (attenuate && std::fabs(distance) > 1e-10)
      {
        a.setUseLimits(true);
        a.setLimits(0.0, distance);
      }
      spot->setAttenuation(a);
      spot->setHotspotAndFalloff(2.7894274393694056, 2.7894274393694056);
    }
    break;
  }
  default:
    break;
  }
}
