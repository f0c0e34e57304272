// The image background and the white material: what each hands to the
// drawing interface, and the environment entries behind a background.
#include "LightFixture.h"

#include <optional>

#include "elements/DgRecordOnlyElements.h"
#include "environment/DgEnvironmentMapEntry.h"
#include "environment/DgEnvironmentMapTable.h"
#include "lights/DgImageBackground.h"
#include "OdGiBackgroundTraits.h"
#include "OdGiMaterialTraits.h"

using namespace lights;

namespace
{
OdUInt32 rgbOf(const OdCmEntityColor& c)
{
  EXPECT_EQ(c.colorMethod(), OdCmEntityColor::kByColor);
  return (OdUInt32(c.red()) << 16) | (OdUInt32(c.green()) << 8) | c.blue();
}

// One traits object offering every background interface.
class BackgroundTraits : public OdGiDummyTraitsOf<OdGiImageBackgroundTraits>,
                         public OdGiDummyTraitsOf<OdGiSolidBackgroundTraits>,
                         public OdGiDummyTraitsOf<OdGiGradientBackgroundTraits>,
                         public OdGiDummyTraitsOf<OdGiGroundPlaneBackgroundTraits>
{
public:
  std::optional<OdString> file;
  std::vector<bool> switches;
  std::vector<double> numbers;
  std::optional<OdUInt32> solid;
  std::vector<OdUInt32> gradient, ground;
  std::vector<double> gradientNumbers;

  void setImageFilename(const OdString& f) override { file = f; }
  void setFitToScreen(bool on) override { switches.push_back(on); }
  void setMaintainAspectRatio(bool on) override { switches.push_back(on); }
  void setUseTiling(bool on) override { switches.push_back(on); }
  void setXOffset(double v) override { numbers.push_back(v); }
  void setYOffset(double v) override { numbers.push_back(v); }
  void setXScale(double v) override { numbers.push_back(v); }
  void setYScale(double v) override { numbers.push_back(v); }
  void setColorSolid(const OdCmEntityColor& c) override { solid = rgbOf(c); }
  void setColorTop(const OdCmEntityColor& c) override { gradient.push_back(rgbOf(c)); }
  void setColorMiddle(const OdCmEntityColor& c) override { gradient.push_back(rgbOf(c)); }
  void setColorBottom(const OdCmEntityColor& c) override { gradient.push_back(rgbOf(c)); }
  void setHorizon(double v) override { gradientNumbers.push_back(v); }
  void setHeight(double v) override { gradientNumbers.push_back(v); }
  void setRotation(double v) override { gradientNumbers.push_back(v); }
  void setColorSkyZenith(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }
  void setColorSkyHorizon(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }
  void setColorUndergroundHorizon(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }
  void setColorUndergroundAzimuth(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }
  void setColorGroundPlaneNear(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }
  void setColorGroundPlaneFar(const OdCmEntityColor& c) override { ground.push_back(rgbOf(c)); }

  OdGiDrawableTraits* asTraits() { return static_cast<OdGiImageBackgroundTraits*>(this); }
};

class SolidOnly : public OdGiDummyTraitsOf<OdGiSolidBackgroundTraits>
{
public:
  std::optional<OdUInt32> solid;
  void setColorSolid(const OdCmEntityColor& c) override { solid = rgbOf(c); }
};

class MaterialTraits : public OdGiDummyTraitsOf<OdGiMaterialTraits>
{
public:
  std::optional<OdGiMaterialColor> diffuse, ambient;
  std::optional<OdGiMaterialMap> diffuseMap, opacityMap;
  std::optional<double> opacity;
  std::optional<IlluminationModel> model;
  void setDiffuse(const OdGiMaterialColor& c, const OdGiMaterialMap& m) override
  {
    diffuse = c;
    diffuseMap = m;
  }
  void setAmbient(const OdGiMaterialColor& c) override { ambient = c; }
  void setOpacity(double p, const OdGiMaterialMap& m) override
  {
    opacity = p;
    opacityMap = m;
  }
  void setIlluminationModel(IlluminationModel m) override { model = m; }
};

// Colours of the environment entries, red in the low byte.
constexpr OdUInt32 kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x404040;

OdDgEnvironmentMapEntry gradientEntry(const wchar_t* name, OdInt32 twoColours)
{
  OdDgEnvironmentMapEntry e;
  e.setName(OdString(name));
  OdDgEnvironmentLayer layer = e.getEnvironmentLayer();
  layer.setIndex(OdDgEnvironmentLayer::kGradient);
  OdDgEnvironmentGradient g = layer.getGradient();
  g.setGrad2(twoColours);
  g.setZenithColor(kRed);
  g.setNadirColor(kBlue);
  g.setSkyColor(kGreen);
  g.setGroundColor(kGrey);
  layer.setGradient(g);
  e.setEnvironmentLayer(layer);
  return e;
}

OdDgEnvironmentMapEntry imageEntry(const wchar_t* name, const wchar_t* file)
{
  OdDgEnvironmentMapEntry e;
  e.setName(OdString(name));
  OdDgEnvironmentLayer layer = e.getEnvironmentLayer();
  layer.setIndex(OdDgEnvironmentLayer::kImage);
  OdDgEnvironmentImage image = layer.getImage();
  image.setFile(OdString(file));
  layer.setImage(image);
  e.setEnvironmentLayer(layer);
  return e;
}
} // namespace

class Background : public LightDatabase
{
protected:
  void SetUp() override
  {
    LightDatabase::SetUp();
    OdSmartPtr<OdDgEnvironmentMapTable> table = db->getEnvironmentMapTable(kDgOpenForWrite);
    ASSERT_TRUE(table.get());
    table->addEnvironmentMap(gradientEntry(L"dusk", 0));
    table->addEnvironmentMap(gradientEntry(L"two", 1));
    table->addEnvironmentMap(imageEntry(L"photo", L"sky.png"));
    background = OdDgImageBackground::cast(db->getDefaultImageBackgroundId().openObject().get());
    ASSERT_TRUE(background.get());
  }

  OdDgImageBackgroundPtr background;
};

TEST_F(Background, TheKindFollowsTheFlagAndTheEnvironmentEntry)
{
  const struct
  {
    bool useEnvironment;
    const wchar_t* environment;
    bool groundPlane;
    OdGiDrawable::DrawableType type;
  } cases[] = {
    {false, L"dusk", false, OdGiDrawable::kImageBackground},
    {true, L"", false, OdGiDrawable::kSolidBackground},
    {true, L"dusk", false, OdGiDrawable::kGradientBackground},
    {true, L"dusk", true, OdGiDrawable::kGroundPlaneBackground},
    {true, L"photo", true, OdGiDrawable::kImageBackground},
    {true, L"nowhere", false, OdGiDrawable::kImageBackground},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(narrow(OdString(c.environment)));
    background->setUseEnvironmentFlag(c.useEnvironment);
    background->setEnvironmentName(OdString(c.environment));
    background->setGroundPlaneFlag(c.groundPlane);
    EXPECT_EQ(background->drawableType(), c.type);
  }
  // Outside a database no entry is found.
  EXPECT_EQ(getEnvironmentBackgroundType(nullptr, OdString("dusk"), false), OdGiDrawable::kImageBackground);
}

TEST_F(Background, TheTraitsGetTheFileTheColourAndTheGradient)
{
  background->setImageFileName(OdString("own.jpg"));
  background->setUseEnvironmentFlag(true);
  background->setEnvironmentName(OdString("dusk"));
  background->setSolidColor(0x0000FF);
  background->setGroundColor(0x00FF00);
  BackgroundTraits t;
  EXPECT_EQ(background->setAttributes(t.asTraits()), background->OdDgElement::subSetAttributes(t.asTraits()));
  EXPECT_EQ(*t.file, OdString("own.jpg"));
  EXPECT_EQ(t.switches, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(t.numbers, (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
  // A stored red (low byte) reaches the traits as red.
  EXPECT_EQ(*t.solid, 0xFF0000u);
  // Zenith, sky, nadir, ground: the gradient's colours.
  EXPECT_EQ(t.gradient, (std::vector<OdUInt32>{0xFF0000u, 0x404040u, 0x0000FFu}));
  EXPECT_EQ(t.gradientNumbers, (std::vector<double>{0.5, 0.5, 0.0}));
  EXPECT_EQ(t.ground, (std::vector<OdUInt32>{0xFF0000u, 0x00FF00u, 0x404040u, 0x0000FFu, 0x00FF00u, 0x00FF00u}));

  // A two-colour gradient takes the mean between zenith and nadir.
  background->setEnvironmentName(OdString("two"));
  BackgroundTraits two;
  background->setAttributes(two.asTraits());
  EXPECT_EQ(two.gradient, (std::vector<OdUInt32>{0xFF0000u, 0x7F007Fu, 0x0000FFu}));
  // An image entry gives its file; the flag clear, the own file counts.
  background->setEnvironmentName(OdString("photo"));
  BackgroundTraits photo;
  background->setAttributes(photo.asTraits());
  EXPECT_EQ(*photo.file, OdString("sky.png"));
  // Without an entry: the default colours.
  background->setEnvironmentName(OdString("nowhere"));
  BackgroundTraits none;
  background->setAttributes(none.asTraits());
  EXPECT_EQ(none.gradient, (std::vector<OdUInt32>{0xC8C8C8u, 0x646464u, 0x000000u}));
  EXPECT_EQ(*none.file, OdString("own.jpg"));
  background->setUseEnvironmentFlag(false);
  BackgroundTraits own;
  background->setAttributes(own.asTraits());
  EXPECT_EQ(*own.file, OdString("own.jpg"));
  // Traits offering one interface get just that one.
  SolidOnly solid;
  background->setSolidColor(0x00FF00);
  background->setAttributes(static_cast<OdGiDrawableTraits*>(&solid));
  EXPECT_EQ(*solid.solid, 0x00FF00u);
}

TEST_F(Background, ClearingTheEnvironmentFlagForgetsWhatCameWithIt)
{
  background->setUseEnvironmentFlag(true);
  background->setEnvironmentName(OdString("dusk"));
  background->setSolidColor(0x123456);
  background->setGroundColor(0x654321);
  background->setGroundPlaneFlag(true);
  background->setImageFileName(OdString("kept.png"));
  background->setExtraFlag(true);
  background->setUseEnvironmentFlag(false);
  background->setUseEnvironmentFlag(true);
  EXPECT_TRUE(background->getEnvironmentName().isEmpty());
  EXPECT_EQ(background->getSolidColor(), 0u);
  EXPECT_EQ(background->getGroundColor(), 0u);
  EXPECT_FALSE(background->getGroundPlaneFlag());
  EXPECT_EQ(background->getImageFileName(), OdString("kept.png"));
  EXPECT_TRUE(background->getExtraFlag());
}

TEST_F(Background, TheWhiteMaterialSetsAPlainWhiteMaterial)
{
  OdDgElementPtr white = db->getDefaultWhiteMaterialId().openObject();
  ASSERT_TRUE(OdDgWhiteMaterial::cast(white.get()).get());
  MaterialTraits t;
  white->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
  ASSERT_TRUE(t.diffuse && t.ambient && t.opacity && t.model);
  EXPECT_EQ(*t.model, OdGiMaterialTraits::kMetalShader);
  EXPECT_EQ(t.diffuse->method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(t.diffuse->factor(), 1.0);
  EXPECT_EQ(rgbOf(t.diffuse->color()), 0xFFFFFFu);
  EXPECT_EQ(t.ambient->method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(t.ambient->factor(), 0.7);
  EXPECT_EQ(rgbOf(t.ambient->color()), 0xFFFFFFu);
  EXPECT_EQ(*t.opacity, 1.0);
  for (const OdGiMaterialMap& m : {*t.diffuseMap, *t.opacityMap})
  {
    EXPECT_EQ(m.source(), OdGiMaterialMap::kFile);
    EXPECT_EQ(m.blendFactor(), 1.0);
    EXPECT_EQ(m.mapper().projection(), 1);
    EXPECT_EQ(m.mapper().uTiling(), 1);
    EXPECT_EQ(m.mapper().vTiling(), 1);
    EXPECT_EQ(m.mapper().autoTransform(), 1);
    EXPECT_EQ(m.mapper().transform(), OdGeMatrix3d());
    EXPECT_FALSE(m.hasTexture());
  }
  // Traits that are no material traits take nothing but the flags.
  OdGiDummyDrawableTraits plain;
  EXPECT_EQ(white->setAttributes(static_cast<OdGiDrawableTraits*>(&plain)), white->OdDgElement::subSetAttributes(&plain));
  EXPECT_FALSE(plain.material());
}
