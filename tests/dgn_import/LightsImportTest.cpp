// DGN lights into drawing lights: each kind's type, cone, colour, shadow and
// attenuation settings, the area light's rectangle, where the light's
// symbology comes from, a light that fails on its own, and a whole run
// whose drawing goes out as DXF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ImportTestKit.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbLight.h"
#include "OdGeMatrix3d.h"
#include "context/DgnImportScopes.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImporter.h"
#include "lights/DgLightElements.h"
#include "lights/DgnLightImport.h"
#include "registry/DgnCreatedObjects.h"
#include "symbology/DgnElementSymbology.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;

class LightsImport : public importtest::DgnAndDrawing
{
protected:
  void SetUp() override
  {
    DgnAndDrawing::SetUp();
    model = dgn->getDefaultModelId().openObject();
    ASSERT_TRUE(model.get());
    owner = OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
    ASSERT_FALSE(owner.isNull());
  }

  template <class Light>
  OdSmartPtr<Light> newLight(bool symbol, const OdGePoint3d& origin = OdGePoint3d(10, 20, 30))
  {
    OdSmartPtr<Light> light = Light::createObject();
    model->addElement(light.get());
    light->setOrigin(origin);
    light->initLight(symbol, 1.0);
    return light;
  }

  // The drawing lights and other entities the owner holds, in order.
  std::vector<OdDbEntityPtr> entities() const
  {
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done(); it->step())
      out.push_back(OdDbEntity::cast(it->objectId().openObject().get()));
    return out;
  }

  OdDbLightPtr convert(OdDgnImportPE* pe, OdDgElement* light)
  {
    DgnImportContextScope scope(&importer, false);
    pe->convertElement(light, owner.get());
    const std::vector<OdDbEntityPtr> all = entities();
    if (all.empty())
      return OdDbLightPtr();
    return OdDbLight::cast(all.back().get());
  }

  OdSmartPtr<OdDgModel> model;
  OdDbBlockTableRecordPtr owner;
};

TEST_F(LightsImport, SpotConeIsTwiceTheDgnAnglesWithinTheDrawingLightsLimits)
{
  const struct
  {
    double cone, delta, hotspot, falloff;
  } cases[] = {
    {30, 5, 60, 70},
    {85, 10, 159, 160}, // 170 and 190 asked
    {10, 0, 20, 21},    // no falloff zone: one degree is made
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cone);
    OdDgLightSpotPtr spot = newLight<OdDgLightSpot>(true);
    spot->setConeAngle(c.cone * kDeg);
    spot->setDeltaAngle(c.delta * kDeg);
    OdDbLightPtr light = convert(spotLightImporter(), spot.get());
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->lightType(), OdGiDrawable::kSpotLight);
    EXPECT_NEAR(light->hotspotAngle(), c.hotspot * kDeg, 1e-9);
    EXPECT_NEAR(light->falloffAngle(), c.falloff * kDeg, 1e-9);
    EXPECT_EQ(light->glyphDisplay(), OdDbLight::kGlyphDisplayAuto);
  }
}

TEST_F(LightsImport, EachKindTakesItsTypeNameOnFlagIntensityAndTarget)
{
  const OdGeMatrix3d quarter = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis);
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis);
  const struct
  {
    const char* what;
    OdDgLightEmitter* light;
    OdDgnImportPE* importer;
    OdGiDrawable::DrawableType type;
    OdDbLight::GlyphDisplayType glyph;
    OdGeMatrix3d frame;
    OdGeVector3d toTarget; // zero: the target stays unset
    double hotspot, falloff;
  } cases[] = {
    {"point", newLight<OdDgLightPoint>(true).detach(), pointLightImporter(), OdGiDrawable::kPointLight,
     OdDbLight::kGlyphDisplayAuto, quarter, OdGeVector3d(), 159, 160},
    {"distant", newLight<OdDgLightDistant>(true).detach(), distantLightImporter(), OdGiDrawable::kDistantLight,
     OdDbLight::kGlyphDisplayAuto, quarter, OdGeVector3d(0, 1, 0), 159, 160},
    {"spot", newLight<OdDgLightSpot>(true).detach(), spotLightImporter(), OdGiDrawable::kSpotLight,
     OdDbLight::kGlyphDisplayAuto, quarter, OdGeVector3d(0, 1, 0), 60, 70},
    {"area", newLight<OdDgLightArea>(false).detach(), areaLightImporter(), OdGiDrawable::kSpotLight,
     OdDbLight::kGlyphDisplayOff, tilt, OdGeVector3d(0, -1, 0), 159, 160},
  };
  const OdDbLightPtr fresh = OdDbLight::createObject();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgLightEmitter* dgn = c.light;
    dgn->setLightTransformation(c.frame);
    dgn->setLightName(OdString(c.what) + L" lamp");
    dgn->setOnFlag(false);
    dgn->setIntensity(3.25);
    dgn->setBrightness(999.0);
    OdDbLightPtr light = convert(c.importer, dgn);
    dgn->release();
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->lightType(), c.type);
    EXPECT_EQ(light->name(), OdString(c.what) + L" lamp");
    EXPECT_FALSE(light->isOn());
    EXPECT_DOUBLE_EQ(light->intensity(), 3.25);
    EXPECT_FALSE(light->isPlottable());
    EXPECT_FALSE(light->hasTarget());
    EXPECT_EQ(light->glyphDisplay(), c.glyph);
    EXPECT_EQ(light->position(), OdGePoint3d(10, 20, 30));
    EXPECT_NEAR(light->hotspotAngle(), c.hotspot * kDeg, 1e-9);
    EXPECT_NEAR(light->falloffAngle(), c.falloff * kDeg, 1e-9);
    const OdGePoint3d target = c.toTarget.isZeroLength() ? fresh->targetLocation() : OdGePoint3d(10, 20, 30) + c.toTarget;
    EXPECT_TRUE(light->targetLocation().isEqualTo(target, OdGeTol(1e-9)));
  }
}

TEST_F(LightsImport, ColourChannelsAreScaledAndCutTowardZero)
{
  OdDgLightPointPtr point = newLight<OdDgLightPoint>(true);
  point->setRed(1.0);
  point->setGreen(0.5);
  point->setBlue(0.0);
  const OdDbLightPtr light = convert(pointLightImporter(), point.get());
  ASSERT_FALSE(light.isNull());
  const OdCmEntityColor c = light->lightColor();
  EXPECT_EQ(c.red(), 255);
  EXPECT_EQ(c.green(), 127);
  EXPECT_EQ(c.blue(), 0);
}

TEST_F(LightsImport, ShadowMapSizeIsAPowerOfTwoFrom64To4096ElseTheDefault)
{
  const struct
  {
    OdUInt32 resolution;
    OdUInt16 size;
  } cases[] = {{1024, 1024}, {1000, 256}, {0, 256}, {32, 256}, {100, 256}, {8192, 256},
               {64, 64},     {4096, 4096}, {0x10000 + 512, 512}};
  for (const auto& c : cases)
    EXPECT_EQ(lightShadowMapSize(c.resolution), c.size) << c.resolution;

  // Through the import, with the other shadow settings.
  for (const bool shadows : {true, false})
  {
    OdDgLightPointPtr point = newLight<OdDgLightPoint>(true);
    point->setResolution(1024);
    point->setShadowOnFlag(shadows);
    const OdDbLightPtr light = convert(pointLightImporter(), point.get());
    ASSERT_FALSE(light.isNull());
    const OdGiShadowParameters s = light->shadowParameters();
    EXPECT_EQ(s.shadowsOn(), shadows);
    EXPECT_EQ(s.shadowType(), OdGiShadowParameters::kShadowMaps);
    EXPECT_EQ(s.shadowMapSize(), 1024);
    EXPECT_EQ(s.shadowSoftness(), 1);
    EXPECT_EQ(s.shadowSamples(), 16);
    EXPECT_FALSE(s.shadowVisible());
    EXPECT_EQ(s.shadowShape(), OdGiShadowParameters::kSphere);
    EXPECT_EQ(s.shadowLength(), 0.0);
    EXPECT_EQ(s.shadowWidth(), 0.0);
  }
}

TEST_F(LightsImport, AttenuationIsInverseLinearUpToTheDistanceOrNone)
{
  const struct
  {
    bool attenuate;
    OdGiLightAttenuation::AttenuationType type;
    bool limits;
    double start, end;
  } cases[] = {{true, OdGiLightAttenuation::kInverseLinear, true, 0.0, 25.0},
               {false, OdGiLightAttenuation::kNone, false, 1.0, 10.0}};
  for (const auto& c : cases)
    for (OdDgnImportPE* pe : {pointLightImporter(), spotLightImporter(), areaLightImporter()})
    {
      SCOPED_TRACE(c.attenuate);
      OdDgLightAtPoint* dgn = nullptr;
      OdDgElementPtr holder;
      if (pe == pointLightImporter())
        holder = newLight<OdDgLightPoint>(true);
      else if (pe == spotLightImporter())
        holder = newLight<OdDgLightSpot>(true);
      else
        holder = newLight<OdDgLightArea>(false);
      dgn = dynamic_cast<OdDgLightAtPoint*>(holder.get());
      ASSERT_NE(dgn, nullptr);
      dgn->setAttenuateFlag(c.attenuate);
      dgn->setAttenuationDistance(25.0);
      const OdDbLightPtr light = convert(pe, dgn);
      ASSERT_FALSE(light.isNull());
      const OdGiLightAttenuation a = light->lightAttenuation();
      EXPECT_EQ(a.attenuationType(), c.type);
      EXPECT_EQ(a.useLimits(), c.limits);
      EXPECT_DOUBLE_EQ(a.startLimit(), c.start);
      EXPECT_DOUBLE_EQ(a.endLimit(), c.end);
    }
}

TEST_F(LightsImport, ADistantLightLeavesTheAttenuationAlone)
{
  // A distant light lights everything alike: whatever its DGN settings
  // say about falling off, the drawing light keeps its own default.
  OdDgLightDistantPtr distant = newLight<OdDgLightDistant>(true);
  distant->setRed(0.2);
  distant->setResolution(512);
  const OdDbLightPtr light = convert(distantLightImporter(), distant.get());
  ASSERT_FALSE(light.isNull());
  OdDbLightPtr untouched = OdDbLight::createObject();
  untouched->setName(L"default");
  const OdGiLightAttenuation a = light->lightAttenuation(), d = untouched->lightAttenuation();
  EXPECT_EQ(a.attenuationType(), d.attenuationType());
  EXPECT_EQ(a.useLimits(), d.useLimits());
  EXPECT_DOUBLE_EQ(a.startLimit(), d.startLimit());
  EXPECT_DOUBLE_EQ(a.endLimit(), d.endLimit());
  // Its shadows and colour still come from the DGN light.
  EXPECT_EQ(light->shadowParameters().shadowMapSize(), 512);
  EXPECT_EQ(light->lightColor().color(), OdCmEntityColor(51, 255, 255).color());
}

TEST_F(LightsImport, TheGlyphIsNotImportedAndTheLightIsRecordedForItsElement)
{
  OdDgLightPointPtr point = newLight<OdDgLightPoint>(true);
  const OdDbLightPtr light = convert(pointLightImporter(), point.get());
  ASSERT_FALSE(light.isNull());
  // 32 rays in the DGN symbol; only the light reaches the drawing.
  EXPECT_EQ(entities().size(), 1u);
  DgnImportContextScope scope(&importer, false);
  EXPECT_EQ(findCreatedObject(point->elementId()), light->objectId());
}

TEST_F(LightsImport, SymbologyComesFromTheFirstVisibleSymbolPartElseTheLight)
{
  // The colours a line would get from each candidate source.
  auto colourFrom = [&](const OdDgGraphicsElement* source) {
    OdDbLinePtr line = OdDbLine::createObject();
    owner->appendOdDbEntity(line.get());
    DgnImportContextScope scope(&importer, false);
    applyElementSymbology(source, line.get());
    const OdCmEntityColor c = line->entityColor();
    line->erase();
    return c.color();
  };
  for (const bool symbolHidden : {false, true})
  {
    SCOPED_TRACE(symbolHidden ? "symbol invisible" : "symbol visible");
    OdDgLightSpotPtr spot = newLight<OdDgLightSpot>(true);
    spot->setColorIndex(3, false);
    const OdDgGraphicsElement* firstPart = nullptr;
    OdDgElementPtr keep;
    for (OdDgElementIteratorPtr it = spot->createIterator(); !it->done(); it->step())
    {
      OdDgElementPtr child = it->item().openObject(kDgOpenForWrite);
      OdDgGraphicsElement* g = OdDgGraphicsElement::cast(child.get());
      if (!g || g->getInvisibleFlag())
        continue;
      g->setColorIndex(5);
      if (symbolHidden)
        g->setInvisibleFlag(true, true);
      if (!firstPart)
      {
        firstPart = g;
        keep = child;
      }
    }
    ASSERT_NE(firstPart, nullptr);
    const OdUInt32 fromLight = colourFrom(spot.get());
    const OdUInt32 fromPart = colourFrom(firstPart);
    ASSERT_NE(fromLight, fromPart);
    const OdDbLightPtr light = convert(spotLightImporter(), spot.get());
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->entityColor().color(), symbolHidden ? fromLight : fromPart);
  }
}

TEST_F(LightsImport, AnAreaLightsRectangleSizesItsShadowAndGoesInFirstEvenInvisible)
{
  // The rectangle goes through the shape's own importer: the run's
  // importers are attached for the test.
  const bool ownsProtocol = !OdDgnImportPE::desc();
  if (ownsProtocol)
    OdDgnImportPE::rxInit();
  registerElementImportPEs(false);
  struct Unregister
  {
    bool owns;
    ~Unregister()
    {
      unregisterElementImportPEs();
      if (owns)
        OdDgnImportPE::rxUninit();
    }
  } unregister{ownsProtocol};
  const struct
  {
    const char* what;
    std::vector<OdGePoint3d> rectangle; // empty: no shape child
    bool invisible;
    double length, width;
    std::size_t entities;
  } cases[] = {
    {"rectangle", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}}, false, 4, 2, 2},
    {"invisible rectangle", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}}, true, 4, 2, 2},
    {"no shape", {}, false, 1, 1, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A drawing of its own for each case; the DGN database stays, as the
    // importer's records of the earlier cases name its elements.
    drawing = drawingServices.createDatabase();
    owner = OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
    ASSERT_FALSE(owner.isNull());
    OdDgLightAreaPtr area = newLight<OdDgLightArea>(false, OdGePoint3d());
    if (!c.rectangle.empty())
    {
      OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
      for (const OdGePoint3d& p : c.rectangle)
        shape->addVertex(p);
      shape->setInvisibleFlag(c.invisible, false);
      area->add(shape.get());
    }
    const OdDbLightPtr light = convert(areaLightImporter(), area.get());
    ASSERT_FALSE(light.isNull());
    const std::vector<OdDbEntityPtr> all = entities();
    ASSERT_EQ(all.size(), c.entities);
    EXPECT_TRUE(all.back()->isKindOf(OdDbLight::desc()));
    const OdGiShadowParameters s = light->shadowParameters();
    EXPECT_EQ(s.shadowShape(), OdGiShadowParameters::kRectangle);
    EXPECT_DOUBLE_EQ(s.shadowLength(), c.length);
    EXPECT_DOUBLE_EQ(s.shadowWidth(), c.width);
    if (c.entities > 1)
    {
      OdGeExtents3d e;
      ASSERT_EQ(all.front()->getGeomExtents(e), eOk);
      EXPECT_NEAR(e.maxPoint().x - e.minPoint().x, 4.0, 1e-9);
      EXPECT_NEAR(e.maxPoint().y - e.minPoint().y, 2.0, 1e-9);
    }
  }
}

TEST_F(LightsImport, ALightThatFailsIsCountedAndTheWalkGoesOn)
{
  // An owner in no database cannot take the light: the failure stays with
  // this light.
  OdDbBlockTableRecordPtr loose = OdDbBlockTableRecord::createObject();
  OdDgLightPointPtr point = newLight<OdDgLightPoint>(true);
  {
    DgnImportContextScope scope(&importer, false);
    EXPECT_NO_THROW(pointLightImporter()->runImport(point.get(), loose.get()));
  }
  unsigned failures = 0;
  for (const auto& e : importer.elementErrors())
    failures += e.second;
  EXPECT_EQ(failures, 1u);
  OdDbObjectIteratorPtr it = loose->newIterator();
  EXPECT_TRUE(it->done());
  // The next light still comes through.
  OdDgLightPointPtr next = newLight<OdDgLightPoint>(true);
  EXPECT_FALSE(convert(pointLightImporter(), next.get()).isNull());
}

TEST_F(LightsImport, ALightGoesThroughDxfAndBack)
{
  OdDgLightSpotPtr spot = newLight<OdDgLightSpot>(true);
  spot->setLightName(L"Desk");
  spot->setConeAngle(30 * kDeg);
  spot->setDeltaAngle(5 * kDeg);
  spot->setAttenuateFlag(true);
  spot->setAttenuationDistance(12.5);
  spot->setRed(0.5);
  const OdDbLightPtr light = convert(spotLightImporter(), spot.get());
  ASSERT_FALSE(light.isNull());
  const std::string path = "/tmp/vt_lights_" + std::to_string(::getpid()) + ".dxf";
  drawing->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::vAC24);
  OdDbDatabasePtr back = drawingServices.readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  ASSERT_FALSE(back.isNull());
  OdDbLightPtr read;
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(back->getModelSpaceId().openObject().get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (OdDbLightPtr l = OdDbLight::cast(it->objectId().openObject().get()))
      read = l;
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->name(), OdString(L"Desk"));
  EXPECT_EQ(read->lightType(), OdGiDrawable::kSpotLight);
  EXPECT_NEAR(read->hotspotAngle(), 60 * kDeg, 1e-9);
  EXPECT_NEAR(read->falloffAngle(), 70 * kDeg, 1e-9);
  EXPECT_DOUBLE_EQ(read->lightAttenuation().endLimit(), 12.5);
  EXPECT_EQ(read->lightAttenuation().attenuationType(), OdGiLightAttenuation::kInverseLinear);
  EXPECT_EQ(read->lightColor().red(), 127);
  EXPECT_TRUE(read->targetLocation().isEqualTo(light->targetLocation()));
}
} // namespace
