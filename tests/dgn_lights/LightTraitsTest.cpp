// What each light kind hands to the drawing interface: its drawable type
// and its light traits.
#include "LightFixture.h"

#include <cmath>
#include <optional>

#include "OdError.h"
#include "OdGiLightTraits.h"

using namespace lights;

namespace
{
constexpr double kPi = 3.141592653589793;

// What a light handed over.
struct Handed
{
  // Each field stays empty until its setter runs, so a test can tell a value that was never handed
  // over from one handed over as zero or false. A repeated call overwrites the earlier value.
  std::optional<bool> on;
  std::optional<OdCmEntityColor> color;
  std::optional<double> intensity;
  std::optional<OdGiShadowParameters> shadow;
  std::optional<OdGeVector3d> direction;
  std::optional<bool> sunlight;
  std::optional<OdGePoint3d> position, target;
  std::optional<OdGiLightAttenuation> attenuation;
  std::optional<double> hotspot, falloff;
};

// Base is the light interface that a drawable will look for, so the choice of Base decides which
// kinds of light can hand values to the recorder. The setters store into `h`, and the getters fall
// back to a default when nothing was stored.
template <class Base> class Recording : public OdGiDummyTraitsOf<Base>
{
public:
  // Public so that tests can ask has_value() directly; the getters would hide a missing value
  // behind their default.
  Handed h;
  void setOn(bool on) override { h.on = on; }
  bool isOn() const override { return h.on.value_or(false); }
  void setIntensity(double v) override { h.intensity = v; }
  double intensity() const override { return h.intensity.value_or(0); }
  void setLightColor(const OdCmEntityColor& c) override { h.color = c; }
  OdCmEntityColor lightColor() const override { return h.color.value_or(OdCmEntityColor()); }
  void setShadowParameters(const OdGiShadowParameters& p) override { h.shadow = p; }
  OdGiShadowParameters shadowParameters() const override { return h.shadow.value_or(OdGiShadowParameters()); }
};

class DistantTraits : public Recording<OdGiDistantLightTraits>
{
public:
  void setLightDirection(const OdGeVector3d& d) override { h.direction = d; }
  OdGeVector3d lightDirection() const override { return h.direction.value_or(OdGeVector3d()); }
  void setSunlight(bool on) override { h.sunlight = on; }
  bool isSunlight() const override { return h.sunlight.value_or(false); }
};

// What the lights that stand at a point hand over besides colour and
// shadows.
template <class Base> class AtPointRecording : public Recording<Base>
{
public:
  using Recording<Base>::h;
  void setPosition(const OdGePoint3d& p) override { h.position = p; }
  OdGePoint3d position() const override { return h.position.value_or(OdGePoint3d()); }
  void setAttenuation(const OdGiLightAttenuation& a) override { h.attenuation = a; }
  OdGiLightAttenuation attenuation() const override { return h.attenuation.value_or(OdGiLightAttenuation()); }
};

using PointTraits = AtPointRecording<OdGiPointLightTraits>;

// Serves both the spot and the area light, since both report themselves as kSpotLight.
class SpotTraits : public AtPointRecording<OdGiSpotLightTraits>
{
public:
  void setTargetLocation(const OdGePoint3d& p) override { h.target = p; }
  OdGePoint3d targetLocation() const override { return h.target.value_or(OdGePoint3d()); }
  // Both angles arrive in one call, so `hotspot` and `falloff` are either both set or both empty.
  void setHotspotAndFalloff(double hot, double fall) override
  {
    h.hotspot = hot;
    h.falloff = fall;
  }
  double hotspot() const override { return h.hotspot.value_or(0); }
  double falloff() const override { return h.falloff.value_or(0); }
};

// The tolerance absorbs the rounding of rotations by kPi / 2, whose cosine comes out near 6e-17
// instead of exactly zero.
void expectVector(const OdGeVector3d& v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}

// The start and end limits are compared even when `limits` is false, so callers must give the
// values an unlimited light still reports, 1.0 and 10.0 in these tests.
void expectAttenuation(const OdGiLightAttenuation& a, OdGiLightAttenuation::AttenuationType type, bool limits,
                       double start, double end)
{
  EXPECT_EQ(a.attenuationType(), type);
  EXPECT_EQ(a.useLimits(), limits);
  EXPECT_DOUBLE_EQ(a.startLimit(), start);
  EXPECT_DOUBLE_EQ(a.endLimit(), end);
}
} // namespace

class LightTraits : public LightDatabase
{
};

// The mapping is not one to one: an area light is drawn as a spot light and a sky opening as a
// distant light. The lights are asked straight after creation, without being added to a model.
TEST_F(LightTraits, EachKindNamesItsDrawableType)
{
  const struct
  {
    OdDgElementPtr light;
    OdGiDrawable::DrawableType type;
  } cases[] = {
    {OdDgLightDistant::createObject(), OdGiDrawable::kDistantLight},
    {OdDgLightPoint::createObject(), OdGiDrawable::kPointLight},
    {OdDgLightSpot::createObject(), OdGiDrawable::kSpotLight},
    {OdDgLightArea::createObject(), OdGiDrawable::kSpotLight},
    {OdDgLightOpenSky::createObject(), OdGiDrawable::kDistantLight},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(narrow(c.light->isA()->name()));
    EXPECT_EQ(c.light->drawableType(), c.type);
  }
}

TEST_F(LightTraits, ADistantLightHandsItsColourShadowsAndDirection)
{
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  model->addElement(light.get());
  // Initialised before the setters, so nothing it writes can replace the values asserted below.
  light->initLight(false, 1.0);
  light->setRed(1.0);
  light->setGreen(0.5);
  light->setBlue(0.0);
  light->setIntensity(2.5);
  light->setResolution(512);
  light->setSunFlag(true);
  DistantTraits t;
  // A separate object collects the cell's share of the flags, so `t` is still empty when the light
  // itself is asked. The qualified call to the cell's subSetAttributes bypasses the light's own
  // override.
  OdGiDummyDrawableTraits plain;
  // As a drawable the light also reports what its class was registered
  // with (the low four bits of its custom flags).
  const OdUInt32 cellFlags =
      light->OdDgCellHeader3d::subSetAttributes(&plain) | (light->isA()->customFlags() & 0x0Fu);
  // The light receives only the base pointer and has to find the light interfaces behind it by
  // itself.
  EXPECT_EQ(light->setAttributes(static_cast<OdGiDrawableTraits*>(&t)), cellFlags);
  ASSERT_TRUE(t.h.color.has_value());
  EXPECT_EQ(t.h.color->colorMethod(), OdCmEntityColor::kByColor);
  EXPECT_EQ(t.h.color->red(), 255);
  // Channels are cut off, not rounded: 0.5 * 255 is 127.5 and gives 127.
  EXPECT_EQ(t.h.color->green(), 127);
  EXPECT_EQ(t.h.color->blue(), 0);
  EXPECT_EQ(t.h.on, true);
  EXPECT_EQ(t.h.intensity, 2.5);
  ASSERT_TRUE(t.h.shadow.has_value());
  const OdGiShadowParameters& s = *t.h.shadow;
  EXPECT_TRUE(s.shadowsOn());
  EXPECT_EQ(s.shadowSoftness(), 1);
  EXPECT_FALSE(s.shadowVisible());
  EXPECT_EQ(s.shadowType(), OdGiShadowParameters::kShadowMaps);
  // The resolution set above comes back as the shadow map size.
  EXPECT_EQ(s.shadowMapSize(), 512);
  EXPECT_EQ(s.shadowSamples(), 16);
  EXPECT_EQ(s.shadowShape(), OdGiShadowParameters::kSphere);
  EXPECT_EQ(s.shadowLength() + s.shadowWidth() + s.shadowRadius(), 0.0);
  // Without a light transformation a distant light points along the x axis.
  expectVector(*t.h.direction, 1, 0, 0);
  EXPECT_EQ(t.h.sunlight, true);

  // The x axis is scaled to (3, 0, 0) and turned to (0, 3, 0), yet (0, 1, 0) is expected: the
  // direction is handed over at unit length, whatever the scale of the transformation.
  light->setLightTransformation(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(3.0));
  // A fresh recorder, so the direction cannot be left over from the first pass.
  DistantTraits turned;
  light->setAttributes(static_cast<OdGiDrawableTraits*>(&turned));
  expectVector(*turned.h.direction, 0, 1, 0);
}

TEST_F(LightTraits, ColourChannelsAreClampedAndShadowMapsArePowersOfTwo)
{
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  model->addElement(light.get());
  const struct
  {
    // Values outside 0 to 1 go to the nearer end, so 1.5 gives 255 and -0.25 gives 0. NaN fails
    // every ordered comparison, so a clamp has to be written with it in mind; here it must give 0.
    double channel;
    OdUInt8 expected;
  } channels[] = {{1.0, 255}, {0.5, 127}, {1.5, 255}, {-0.25, 0}, {0.0, 0}, {std::nan(""), 0}};
  for (const auto& c : channels)
  {
    SCOPED_TRACE(c.channel);
    light->setRed(c.channel);
    DistantTraits t;
    light->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
    EXPECT_EQ(t.h.color->red(), c.expected);
  }
  const struct
  {
    // Powers of two from 64 to 4096 pass unchanged. Others fall back to 256: 500 is no power of
    // two, while 32 and 8192 are but lie outside the range. The last row shows that the value is
    // narrowed to 16 bits before it is checked: 65536 + 128 becomes 128, which is accepted.
    OdUInt32 resolution;
    OdUInt16 size;
  } sizes[] = {{64, 64}, {512, 512}, {4096, 4096}, {500, 256}, {32, 256}, {8192, 256}, {0, 256}, {65536 + 128, 128}};
  for (const auto& c : sizes)
  {
    SCOPED_TRACE(c.resolution);
    light->setResolution(c.resolution);
    DistantTraits t;
    light->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
    EXPECT_EQ(t.h.shadow->shadowMapSize(), c.size);
  }
}

TEST_F(LightTraits, PointAndSpotLightsHandTheirPlaceAndFallOff)
{
  OdDgLightPointPtr point = OdDgLightPoint::createObject();
  model->addElement(point.get());
  point->setOrigin(OdGePoint3d(1, 2, 3));
  // Called after setOrigin here, and the position below is still (1, 2, 3), so initialising a
  // light must leave its origin alone.
  point->initLight(false, 1.0);
  PointTraits off;
  point->setAttributes(static_cast<OdGiDrawableTraits*>(&off));
  EXPECT_EQ(*off.h.position, OdGePoint3d(1, 2, 3));
  expectAttenuation(*off.h.attenuation, OdGiLightAttenuation::kNone, false, 1.0, 10.0);
  point->setAttenuateFlag(true);
  point->setAttenuationDistance(5.0);
  PointTraits on;
  point->setAttributes(static_cast<OdGiDrawableTraits*>(&on));
  // With the flag on and a distance of 5.0, the light falls off linearly and its limits run from 0
  // to that distance.
  expectAttenuation(*on.h.attenuation, OdGiLightAttenuation::kInverseLinear, true, 0.0, 5.0);

  OdDgLightSpotPtr spot = OdDgLightSpot::createObject();
  model->addElement(spot.get());
  spot->setOrigin(OdGePoint3d(10, 0, 0));
  // A quarter turn about y takes the x axis to -z. The target lies one unit from the position
  // along that direction, so it is expected at x = 10, z = -1. The transformation is set before
  // initLight and has to survive it.
  spot->setLightTransformation(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kYAxis));
  spot->initLight(false, 1.0);
  SpotTraits s;
  spot->setAttributes(static_cast<OdGiDrawableTraits*>(&s));
  EXPECT_EQ(*s.h.position, OdGePoint3d(10, 0, 0));
  EXPECT_NEAR(s.h.target->x, 10, 1e-12);
  EXPECT_NEAR(s.h.target->z, -1, 1e-12);
  // The angles are handed over in radians: 60 degrees is about 1.047 and 70 degrees about 1.222.
  EXPECT_NEAR(*s.h.hotspot, 60 * kPi / 180, 1e-12);
  EXPECT_NEAR(*s.h.falloff, 70 * kPi / 180, 1e-12);
  expectAttenuation(*s.h.attenuation, OdGiLightAttenuation::kNone, false, 1.0, 10.0);
}

TEST_F(LightTraits, AnAreaLightLimitsItsReachButNeverFallsOffLinearly)
{
  OdDgLightAreaPtr area = OdDgLightArea::createObject();
  model->addElement(area.get());
  area->initLight(false, 1.0);
  const struct
  {
    // Limits need both the flag and a distance above zero; the second row has the flag but a
    // distance of 0.0 and keeps 1.0 to 10.0. The type stays kNone in all three rows, where a point
    // light would change to kInverseLinear.
    bool attenuate;
    double distance;
    bool limits;
    double start, end;
  } cases[] = {{false, 5.0, false, 1.0, 10.0}, {true, 0.0, false, 1.0, 10.0}, {true, 5.0, true, 0.0, 5.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.distance);
    area->setAttenuateFlag(c.attenuate);
    area->setAttenuationDistance(c.distance);
    SpotTraits t;
    area->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
    expectAttenuation(*t.h.attenuation, OdGiLightAttenuation::kNone, c.limits, c.start, c.end);
    // Hotspot and falloff are the same angle, so unlike the spot light there is no softer outer
    // ring.
    EXPECT_DOUBLE_EQ(*t.h.hotspot, 2.7894274393694056);
    EXPECT_DOUBLE_EQ(*t.h.falloff, 2.7894274393694056);
    // The light was left at the origin, so the target minus the origin is its direction: z by
    // default, where the distant light has x.
    expectVector(*t.h.target - OdGePoint3d::kOrigin, 0, 0, 1);
  }
}

TEST_F(LightTraits, TraitsWithoutTheKindsInterfaceTakeNoLightValues)
{
  OdDgLightSpotPtr spot = OdDgLightSpot::createObject();
  model->addElement(spot.get());
  spot->initLight(false, 1.0);
  // The spot light asks for the standard interface first, then for its
  // own: distant traits have the first only.
  DistantTraits distant;
  // For a spot light the missing interface surfaces as an exception, while the point light below
  // returns normally.
  EXPECT_THROW(spot->setAttributes(static_cast<OdGiDrawableTraits*>(&distant)), OdError);
  // A point light given spot traits finds no point interface and stops.
  OdDgLightPointPtr point = OdDgLightPoint::createObject();
  model->addElement(point.get());
  point->initLight(false, 1.0);
  SpotTraits spotTraits;
  point->setAttributes(static_cast<OdGiDrawableTraits*>(&spotTraits));
  // Spot traits do have setOn, so an empty `on` shows that the point light stopped before handing
  // over even the values common to all lights.
  EXPECT_FALSE(spotTraits.h.on.has_value());
  // Plain traits take the cell's attributes only; the sky opening hands no
  // light values even to light traits.
  OdGiDummyDrawableTraits plain;
  EXPECT_EQ(point->setAttributes(static_cast<OdGiDrawableTraits*>(&plain)),
            point->OdDgCellHeader3d::subSetAttributes(&plain) | (point->isA()->customFlags() & 0x0Fu));
  OdDgLightOpenSkyPtr sky = OdDgLightOpenSky::createObject();
  model->addElement(sky.get());
  sky->initLight(false, 1.0);
  DistantTraits skyTraits;
  sky->setAttributes(static_cast<OdGiDrawableTraits*>(&skyTraits));
  // The sky opening reports kDistantLight as its drawable type, so that type alone does not
  // promise any light values.
  EXPECT_FALSE(skyTraits.h.on.has_value());
  EXPECT_FALSE(skyTraits.h.direction.has_value());
}
