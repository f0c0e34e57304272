// Drawing lights: the limits of their cone, their settings through DXF and
// DWG files and back, copies and moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbLight.h"
#include "OdGeMatrix3d.h"

namespace
{
// The light takes and answers angles in radians, while the tests write them in degrees and
// multiply by this factor; 45 * kDeg is about 0.785.
const double kDeg = 3.14159265358979323846 / 180.0;

TEST(DbLight, TheConeIsKeptWithinItsLimits)
{
  // The expected columns follow one rule: the hotspot is held within 0 to 159 degrees first, then
  // the falloff is held at least one degree above the kept hotspot and at most 160. So 40 and 30
  // become 40 and 41, and -5 and 0.5 become 0 and 1.
  const struct
  {
    double hotspot, falloff; // asked, degrees
    double keptHotspot, keptFalloff;
  } cases[] = {
    {60, 70, 60, 70},     {180, 180, 159, 160}, {170, 190, 159, 160}, {40, 30, 40, 41},
    {0, 0, 0, 1},         {-5, 0.5, 0, 1},      {159.8, 159.8, 159, 160},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.hotspot) + " " + std::to_string(c.falloff));
    OdDbLightPtr light = OdDbLight::createObject();
    light->setHotspotAndFalloff(c.hotspot * kDeg, c.falloff * kDeg);
    EXPECT_NEAR(light->hotspotAngle(), c.keptHotspot * kDeg, 1e-12);
    EXPECT_NEAR(light->falloffAngle(), c.keptFalloff * kDeg, 1e-12);
  }
}

TEST(DbLight, OnlyLightTypesAreTaken)
{
  OdDbLightPtr light = OdDbLight::createObject();
  EXPECT_EQ(light->setLightType(OdGiDrawable::kDistantLight), eOk);
  // A type that is no light is refused with a result code, and the type set before has to stay; a
  // setter that stored first and checked afterwards would fail the last line.
  EXPECT_EQ(light->setLightType(OdGiDrawable::kSolidBackground), eInvalidInput);
  EXPECT_EQ(light->lightType(), OdGiDrawable::kDistantLight);
}

// Makes the light that the file and copy tests start from. Its cone of 30 and 45 degrees lies
// inside the limits, so the angles are kept as asked and can be compared directly.
OdDbLightPtr spotLight()
{
  OdDbLightPtr light = OdDbLight::createObject();
  // The last letter lies outside ASCII, so the name also shows whether text survives the encoding
  // used in each file format.
  light->setName(L"Lamp ä");
  light->setLightType(OdGiDrawable::kSpotLight);
  light->setOn(false);
  light->setIsPlottable(false);
  light->setIntensity(2.5);
  light->setPosition(OdGePoint3d(1, 2, 3));
  light->setTargetLocation(OdGePoint3d(1, 2, 0));
  light->setHotspotAndFalloff(30 * kDeg, 45 * kDeg);
  light->setLightColor(OdCmEntityColor(200, 100, 7));
  light->setGlyphDisplay(OdDbLight::kGlyphDisplayOff);
  light->setHasTarget(true);
  // Attenuation and shadows are filled in as values of their own and reach the light only through
  // the setter that follows them.
  OdGiLightAttenuation a;
  a.setAttenuationType(OdGiLightAttenuation::kInverseSquare);
  a.setUseLimits(true);
  a.setLimits(0.5, 33.0);
  light->setLightAttenuation(a);
  OdGiShadowParameters s;
  s.setShadowsOn(false);
  s.setShadowType(OdGiShadowParameters::kShadowMaps);
  s.setShadowMapSize(1024);
  s.setShadowSoftness(3);
  s.setShadowSamples(8);
  s.setShadowShape(OdGiShadowParameters::kRectangle);
  s.setShadowLength(4);
  s.setShadowWidth(2);
  light->setShadowParameters(s);
  return light;
}

// Compares two lights setting by setting. The checks are EXPECT ones, so one run reports each
// setting that differs; both pointers must be non-null, which callers assert beforehand. Angles
// get a tolerance of 1e-12 because they may be converted on their way through a file.
void expectSameLight(const OdDbLight* a, const OdDbLight* b)
{
  EXPECT_EQ(a->name(), b->name());
  EXPECT_EQ(a->lightType(), b->lightType());
  EXPECT_EQ(a->isOn(), b->isOn());
  EXPECT_EQ(a->isPlottable(), b->isPlottable());
  EXPECT_DOUBLE_EQ(a->intensity(), b->intensity());
  EXPECT_TRUE(a->position().isEqualTo(b->position()));
  EXPECT_TRUE(a->targetLocation().isEqualTo(b->targetLocation()));
  EXPECT_NEAR(a->hotspotAngle(), b->hotspotAngle(), 1e-12);
  EXPECT_NEAR(a->falloffAngle(), b->falloffAngle(), 1e-12);
  EXPECT_EQ(a->lightColor().color(), b->lightColor().color());
  EXPECT_EQ(a->glyphDisplay(), b->glyphDisplay());
  EXPECT_EQ(a->hasTarget(), b->hasTarget());
  const OdGiLightAttenuation aa = a->lightAttenuation(), ba = b->lightAttenuation();
  EXPECT_EQ(aa.attenuationType(), ba.attenuationType());
  EXPECT_EQ(aa.useLimits(), ba.useLimits());
  EXPECT_DOUBLE_EQ(aa.startLimit(), ba.startLimit());
  EXPECT_DOUBLE_EQ(aa.endLimit(), ba.endLimit());
  const OdGiShadowParameters as = a->shadowParameters(), bs = b->shadowParameters();
  EXPECT_EQ(as.shadowsOn(), bs.shadowsOn());
  EXPECT_EQ(as.shadowType(), bs.shadowType());
  EXPECT_EQ(as.shadowMapSize(), bs.shadowMapSize());
  EXPECT_EQ(as.shadowSoftness(), bs.shadowSoftness());
  EXPECT_EQ(as.shadowSamples(), bs.shadowSamples());
  EXPECT_EQ(as.shadowShape(), bs.shadowShape());
  EXPECT_DOUBLE_EQ(as.shadowLength(), bs.shadowLength());
  EXPECT_DOUBLE_EQ(as.shadowWidth(), bs.shadowWidth());
}

TEST(DbLight, SettingsGoThroughDxfAndDwgFiles)
{
  const struct
  {
    const char* extension;
    OdDb::SaveType type;
  } formats[] = {{".dxf", OdDb::kDxf}, {".dwg", OdDb::kDwg}};
  for (const auto& f : formats)
  {
    SCOPED_TRACE(f.extension);
    OdDbHostAppServices services;
    OdDbDatabasePtr db = services.createDatabase();
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    const OdDbLightPtr light = spotLight();
    space->appendOdDbEntity(light.get());
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's drawing.
    const std::string path = "/tmp/vt_dblight_" + std::to_string(::getpid()) + f.extension;
    db->writeFile(OdString(path.c_str()), f.type, OdDb::vAC24);
    OdDbDatabasePtr back = services.readFile(OdString(path.c_str()));
    // The file goes before the assertions, so a failing one does not leave it behind.
    std::remove(path.c_str());
    ASSERT_FALSE(back.isNull());
    OdDbLightPtr read;
    OdDbBlockTableRecordPtr backSpace = back->getModelSpaceId().safeOpenObject();
    // The cast filters the model space by kind. One light was appended, so it does not matter that
    // the last one found would win.
    for (OdDbObjectIteratorPtr it = backSpace->newIterator(); !it->done(); it->step())
      if (OdDbLightPtr l = OdDbLight::cast(it->objectId().openObject().get()))
        read = l;
    ASSERT_FALSE(read.isNull());
    expectSameLight(light.get(), read.get());
  }
}

TEST(DbLight, ACopyKeepsTheSettingsAndAMoveTakesPositionAndTarget)
{
  const OdDbLightPtr light = spotLight();
  OdDbEntityPtr copy;
  // The identity matrix moves nothing, so the copy has to match the original in position and
  // target too.
  ASSERT_EQ(light->getTransformedCopy(OdGeMatrix3d(), copy), eOk);
  ASSERT_FALSE(OdDbLight::cast(copy.get()).isNull());
  expectSameLight(light.get(), OdDbLight::cast(copy.get()).get());

  // Position and target both move by 10 along X, from 1 to 11. If the target stayed behind, the
  // light would point in another direction.
  ASSERT_EQ(light->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  EXPECT_TRUE(light->position().isEqualTo(OdGePoint3d(11, 2, 3)));
  EXPECT_TRUE(light->targetLocation().isEqualTo(OdGePoint3d(11, 2, 0)));
  OdGeExtents3d extents;
  // A light answers no extents; any result other than eOk passes.
  EXPECT_NE(light->getGeomExtents(extents), eOk);
}
} // namespace
