/*
 * Reads and writes a light's properties straight from the DXF groups of one section of the
 * entity's record. A getter looks its group up and brings its own default for when the group is
 * missing, so a light without the section can still be read. Each setter first makes sure the
 * whole section exists, filled with defaults, and then replaces its own groups; a first change
 * therefore leaves a complete record in its set order. Enum values that are out of range are
 * mapped to a usable case on reading. Angles are radians for callers and degrees in the record.
 */
#include "OdDbLight.h"

#include <algorithm>
#include <cmath>

#include "DbDxfText.h"
#include "DbEntityHelpers.h"
#include "OdGeMatrix3d.h"
#include "OdRxClass.h"

DB_DEFINE_MEMBERS(OdDbLight, OdDbEntity)
OdDbLight::OdDbLight() = default;
OdString OdDbLight::dxfName() const { return L"LIGHT"; }

namespace
{
// Every group access below names this section, because codes such as 1 or 70 tell a value apart
// only within a section.
const char* const kLight = "AcDbLight";

// The angles a light takes, in degrees as the record keeps them.
constexpr double kMaxHotspot = 159.0;
// The two upper limits lie one degree apart, and so do the two lower ones (0 and 1), which leaves
// room for a falloff zone at either end of the range.
constexpr double kMinFalloff = 1.0;
constexpr double kMaxFalloff = 160.0;

// kDegree is one degree in radians, so dividing by it gives degrees and multiplying, as the angle
// getters do, gives radians.
double toDegrees(double radians) { return radians / kDegree; }
} // namespace

// Must run before a setter touches its group: a group set into a record without the section would
// stand there alone, without the others and their order. Does nothing once the section exists, so
// values already set are kept.
void OdDbLight::ensureLayout()
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  if (g.findSection(kLight).found())
    return;
  // The record's own order: version, name, type, switches, intensity,
  // position and target, attenuation, cone, shadows; then the values the
  // record has no standard group for.
  g.setInt(90, 1, kLight);
  g.set(1, "", kLight);
  g.setInt(70, OdGiDrawable::kPointLight, kLight);
  g.setInt(290, 1, kLight);
  g.setInt(291, 1, kLight);
  g.setDouble(40, 1.0, kLight);
  g.setPoint(10, OdGePoint3d(), kLight);
  g.setPoint(11, OdGePoint3d(0, 0, -1), kLight);
  // The defaults come from a default-constructed object, here and for the shadows below, so that a
  // new record agrees with what those classes start with.
  const OdGiLightAttenuation attenuation;
  g.setInt(72, attenuation.attenuationType(), kLight);
  g.setInt(292, attenuation.useLimits() ? 1 : 0, kLight);
  g.setDouble(41, attenuation.startLimit(), kLight);
  g.setDouble(42, attenuation.endLimit(), kLight);
  g.setDouble(50, 45.0, kLight);
  g.setDouble(51, 50.0, kLight);
  const OdGiShadowParameters shadow;
  g.setInt(293, shadow.shadowsOn() ? 1 : 0, kLight);
  g.setInt(73, shadow.shadowType(), kLight);
  g.setInt(91, shadow.shadowMapSize(), kLight);
  g.setInt(280, shadow.shadowSoftness(), kLight);
  g.setInt(421, OdInt64(0xFFFFFF), kLight);
  g.setInt(76, 0, kLight);
  g.setInt(77, kGlyphDisplayAuto, kLight);
  g.setInt(74, shadow.shadowShape(), kLight);
  g.setInt(94, shadow.shadowSamples(), kLight);
  g.setInt(294, shadow.shadowVisible() ? 1 : 0, kLight);
  g.setDouble(43, shadow.shadowLength(), kLight);
  g.setDouble(44, shadow.shadowWidth(), kLight);
  g.setDouble(45, shadow.shadowRadius(), kLight);
}

// The record holds the name as encoded DXF text; it is decoded here and encoded again in setName.
OdString OdDbLight::name() const { return odDbDxfDecodeText(m_groups.getText(1, kLight)); }
void OdDbLight::setName(const OdString& name)
{
  ensureLayout();
  dxfGroupsForWrite().set(1, odDbDxfUtf8(name), kLight);
}

// A type other than distant or spot, a missing one included, reads as a point light, so callers
// never get a value outside the three.
OdGiDrawable::DrawableType OdDbLight::lightType() const
{
  const OdInt64 type = m_groups.getInt(70, kPointLight, kLight);
  return type == kDistantLight || type == kSpotLight ? DrawableType(type) : kPointLight;
}

OdResult OdDbLight::setLightType(OdGiDrawable::DrawableType type)
{
  // Refused before ensureLayout, so that a bad type leaves the record as it was.
  if (type != kPointLight && type != kDistantLight && type != kSpotLight)
    return eInvalidInput;
  ensureLayout();
  dxfGroupsForWrite().setInt(70, type, kLight);
  return eOk;
}

bool OdDbLight::isOn() const { return m_groups.getInt(290, 1, kLight) != 0; }
void OdDbLight::setOn(bool on)
{
  ensureLayout();
  dxfGroupsForWrite().setInt(290, on ? 1 : 0, kLight);
}

bool OdDbLight::isPlottable() const { return m_groups.getInt(291, 1, kLight) != 0; }
void OdDbLight::setIsPlottable(bool plot)
{
  ensureLayout();
  dxfGroupsForWrite().setInt(291, plot ? 1 : 0, kLight);
}

double OdDbLight::intensity() const { return m_groups.getDouble(40, 1.0, kLight); }
void OdDbLight::setIntensity(double intensity)
{
  ensureLayout();
  dxfGroupsForWrite().setDouble(40, intensity, kLight);
}

OdGePoint3d OdDbLight::position() const { return m_groups.getPoint(10, OdGePoint3d(), kLight); }
void OdDbLight::setPosition(const OdGePoint3d& position)
{
  ensureLayout();
  dxfGroupsForWrite().setPoint(10, position, kLight);
}

OdGePoint3d OdDbLight::targetLocation() const { return m_groups.getPoint(11, OdGePoint3d(0, 0, -1), kLight); }
void OdDbLight::setTargetLocation(const OdGePoint3d& target)
{
  ensureLayout();
  dxfGroupsForWrite().setPoint(11, target, kLight);
}

double OdDbLight::hotspotAngle() const { return m_groups.getDouble(50, 45.0, kLight) * kDegree; }
double OdDbLight::falloffAngle() const { return m_groups.getDouble(51, 50.0, kLight) * kDegree; }

// Takes radians. For finite angles the stored falloff is always larger than the hotspot: 50 and 40
// degrees become 50 and 51, while 170 and 175 become 159 and 160. The order is put right before
// the clamping, which then cannot turn it round.
void OdDbLight::setHotspotAndFalloff(double hotspot, double falloff)
{
  double h = toDegrees(hotspot);
  double f = toDegrees(falloff);
  // A cone whose outer edge is not outside its bright centre has no
  // falloff zone: it gets the narrowest one.
  if (!(f > h))
    f = h + 1.0;
  // std::clamp would pass a NaN through, so anything that is not finite takes the upper limit
  // instead.
  h = std::isfinite(h) ? std::clamp(h, 0.0, kMaxHotspot) : kMaxHotspot;
  f = std::isfinite(f) ? std::clamp(f, kMinFalloff, kMaxFalloff) : kMaxFalloff;
  ensureLayout();
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setDouble(50, h, kLight);
  g.setDouble(51, f, kLight);
}

// The colour is packed as 0xRRGGBB in one integer: red 255, green 128, blue 0 is 0xFF8000, or
// 16744448. The narrowing casts cut out one byte each. A missing group reads as white.
OdCmEntityColor OdDbLight::lightColor() const
{
  const OdUInt32 rgb = OdUInt32(m_groups.getInt(421, 0xFFFFFF, kLight));
  return OdCmEntityColor(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
}

void OdDbLight::setLightColor(const OdCmEntityColor& color)
{
  ensureLayout();
  const OdInt64 rgb = (OdInt64(color.red()) << 16) | (OdInt64(color.green()) << 8) | OdInt64(color.blue());
  dxfGroupsForWrite().setInt(421, rgb, kLight);
}

OdGiLightAttenuation OdDbLight::lightAttenuation() const
{
  OdGiLightAttenuation a;
  const OdInt64 type = m_groups.getInt(72, 0, kLight);
  // Checked before the cast, so that a number that names no attenuation type becomes kNone and not
  // an invalid enum value.
  a.setAttenuationType(type == 1 || type == 2 ? OdGiLightAttenuation::AttenuationType(type)
                                              : OdGiLightAttenuation::kNone);
  a.setUseLimits(m_groups.getInt(292, 0, kLight) != 0);
  a.setLimits(m_groups.getDouble(41, 1.0, kLight), m_groups.getDouble(42, 10.0, kLight));
  return a;
}

void OdDbLight::setLightAttenuation(const OdGiLightAttenuation& attenuation)
{
  ensureLayout();
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setInt(72, attenuation.attenuationType(), kLight);
  g.setInt(292, attenuation.useLimits() ? 1 : 0, kLight);
  g.setDouble(41, attenuation.startLimit(), kLight);
  g.setDouble(42, attenuation.endLimit(), kLight);
}

OdGiShadowParameters OdDbLight::shadowParameters() const
{
  OdGiShadowParameters s;
  s.setShadowsOn(m_groups.getInt(293, 1, kLight) != 0);
  const OdInt64 type = m_groups.getInt(73, 0, kLight);
  // Type and shape are range-checked like the attenuation type; without this a damaged record
  // would hand out enum values no switch expects.
  s.setShadowType(type >= 0 && type <= 2 ? OdGiShadowParameters::ShadowType(type)
                                         : OdGiShadowParameters::kShadowsRayTraced);
  s.setShadowMapSize(OdUInt16(m_groups.getInt(91, 256, kLight)));
  s.setShadowSoftness(OdUInt8(m_groups.getInt(280, 1, kLight)));
  const OdInt64 shape = m_groups.getInt(74, 0, kLight);
  s.setShadowShape(shape >= 0 && shape <= 4 ? OdGiShadowParameters::ExtendedLightShape(shape)
                                            : OdGiShadowParameters::kLinear);
  s.setShadowSamples(OdUInt16(m_groups.getInt(94, 16, kLight)));
  s.setShadowVisible(m_groups.getInt(294, 0, kLight) != 0);
  s.setShadowLength(m_groups.getDouble(43, 0.0, kLight));
  s.setShadowWidth(m_groups.getDouble(44, 0.0, kLight));
  s.setShadowRadius(m_groups.getDouble(45, 0.0, kLight));
  return s;
}

void OdDbLight::setShadowParameters(const OdGiShadowParameters& s)
{
  ensureLayout();
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setInt(293, s.shadowsOn() ? 1 : 0, kLight);
  g.setInt(73, s.shadowType(), kLight);
  g.setInt(91, s.shadowMapSize(), kLight);
  g.setInt(280, s.shadowSoftness(), kLight);
  g.setInt(74, s.shadowShape(), kLight);
  g.setInt(94, s.shadowSamples(), kLight);
  g.setInt(294, s.shadowVisible() ? 1 : 0, kLight);
  g.setDouble(43, s.shadowLength(), kLight);
  g.setDouble(44, s.shadowWidth(), kLight);
  g.setDouble(45, s.shadowRadius(), kLight);
}

OdDbLight::GlyphDisplayType OdDbLight::glyphDisplay() const
{
  const OdInt64 d = m_groups.getInt(77, 0, kLight);
  // Anything but an explicit on or off, a missing group included, reads as automatic.
  return d == kGlyphDisplayOn || d == kGlyphDisplayOff ? GlyphDisplayType(d) : kGlyphDisplayAuto;
}

void OdDbLight::setGlyphDisplay(GlyphDisplayType display)
{
  ensureLayout();
  dxfGroupsForWrite().setInt(77, display, kLight);
}

bool OdDbLight::hasTarget() const { return m_groups.getInt(76, 0, kLight) != 0; }
void OdDbLight::setHasTarget(bool target)
{
  ensureLayout();
  dxfGroupsForWrite().setInt(76, target ? 1 : 0, kLight);
}

// A light reports no extents of its own; the argument is left untouched.
OdResult OdDbLight::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }

// Moves the position and the target together, so the light keeps aiming at the same transformed
// spot. Cone angles, attenuation limits and shadow sizes are not scaled.
OdResult OdDbLight::transformBy(const OdGeMatrix3d& xform)
{
  const OdGePoint3d p = position();
  const OdGePoint3d t = targetLocation();
  setPosition(xform * p);
  setTargetLocation(xform * t);
  return eOk;
}
