/*
 * Checks the two functions that turn an environment map entry into an XML document and back. The
 * writer's output is parsed separately with tinyxml2, so attribute names, order and number formats
 * are tested without trusting the reader. The reader is fed handwritten documents, so its rules
 * for odd, missing or malformed values are tested without the writer. Round trips then join the
 * two, first with each field set on its own or in a small group, then with values that the writer
 * adjusts on purpose. Layers, fog, background and sources are copied out, changed and set back, so
 * an edit counts once its owner has been given the new value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "environment/DgEnvironmentMapXml.h"

namespace
{
// UTF-8 is what tinyxml2 parses, and it lets the tests compare output with plain string literals.
std::string narrow(const OdString& s)
{
  return s.toUtf8();
}

// The attributes of an element as name=value, in document order.
std::vector<std::string> attributesOf(const tinyxml2::XMLElement* e)
{
  // The values are those tinyxml2 gives after resolving entities and character references, so the
  // lists show what a reader gets and not the raw escaped text.
  std::vector<std::string> out;
  for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
    out.push_back(std::string(a->Name()) + "=" + a->Value());
  return out;
}

// Looks at direct child elements alone. The sources inside IndirectLayers therefore do not mix
// with those directly under the root.
std::vector<std::string> childNames(const tinyxml2::XMLElement* e)
{
  std::vector<std::string> out;
  for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    out.push_back(c->Name());
  return out;
}

// A document that fails to parse is reported together with its text, but the test goes on with the
// entry as the parser left it, so further failures after such a report may just be its
// consequences.
OdDgEnvironmentMapEntry parsed(const std::string& xml)
{
  OdDgEnvironmentMapEntry e;
  EXPECT_TRUE(parseEnvironmentMapXml(OdString(xml.c_str()), e)) << xml;
  return e;
}

// Writer and reader share one check here, so a mistake made the same way in both would pass. The
// tests that look at literal text cover that gap.
OdDgEnvironmentMapEntry roundTrip(const OdDgEnvironmentMapEntry& e)
{
  OdDgEnvironmentMapEntry back;
  EXPECT_TRUE(parseEnvironmentMapXml(writeEnvironmentMapXml(e), back));
  return back;
}
} // namespace

TEST(EnvironmentMapXml, DefaultEntryWritesEveryAttributeInOrder)
{
  const std::string text = narrow(writeEnvironmentMapXml(OdDgEnvironmentMapEntry()));
  // One line, then CR LF.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The first line feed being the last character means that there is no other one, so the whole
  // document is on one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("<Environment ", 0), 0u) << "no declaration before the element";

  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = doc.FirstChildElement("Environment");
  ASSERT_NE(root, nullptr);
  // Comparing whole lists also catches an extra attribute, such as a flag written while it is
  // false. Black appears as 0.001961 because each colour byte is written as (byte + 0.5) / 255,
  // and 0.5 / 255 rounds to that.
  const std::vector<std::string> expected = {
    "BackgroundMode=0", "Name=", "Index=0", "IndirectLayerIndex=0", "FogType=0", "IntensityExponent=1.000000",
    "IndirectIntensityExponent=1.000000", "FogDensity=1.000000", "FogStart=0.000000", "FogEnd=1.000000",
    "FogBrightness=1.000000", "BackgroundImage=", "EnvironmentLuxIntensity=10.000000",
    "IndirectLuxIntensity=10.000000", "FogColor.R=0.001961", "FogColor.G=0.001961", "FogColor.B=0.001961",
    "BackgroundColor.R=0.001961", "BackgroundColor.G=0.001961", "BackgroundColor.B=0.001961"};
  EXPECT_EQ(attributesOf(root), expected);
  // The same five sources appear twice: directly under the root for the environment layer, and
  // again inside IndirectLayers for the indirect one.
  const std::vector<std::string> sources = {"SkyLight", "LightProbe", "Image", "ImageCube", "Gradient"};
  std::vector<std::string> children = sources;
  children.push_back("IndirectLayers");
  EXPECT_EQ(childNames(root), children);
  EXPECT_EQ(childNames(root->FirstChildElement("IndirectLayers")), sources);

  // Both layers start from the same defaults, so one set of expected lists serves the two parents.
  for (const tinyxml2::XMLElement* layer : {root, root->FirstChildElement("IndirectLayers")})
  {
    EXPECT_EQ(attributesOf(layer->FirstChildElement("SkyLight")), std::vector<std::string>{"SolarSize=1.000000"});
    const std::vector<std::string> probe = {
      "Projection=8", "MirrorImage=0", "AutoCorrectGamma=0", "UseAntialiasing=-1", "TextureFilterType=0",
      "EnvironmentGamma=1.000000", "AntialiasStrength=1.000000", "File=", "Origin.X=0.000000",
      "Origin.Y=0.000000", "Origin.Z=0.000000", "Rotation.X=0.000000", "Rotation.Y=0.000000",
      "Rotation.Z=0.000000", "Scale.X=0.000000", "Scale.Y=0.000000", "Scale.Z=0.000000"};
    EXPECT_EQ(attributesOf(layer->FirstChildElement("LightProbe")), probe);
    std::vector<std::string> image = probe;
    // An image and a light probe share all their attributes, and by default they differ in the
    // projection alone: 2 for the image, 8 for the probe.
    image[0] = "Projection=2";
    EXPECT_EQ(attributesOf(layer->FirstChildElement("Image")), image);
    // The cube has its own attribute order and a single Rotation value, where the image has three
    // parts.
    const std::vector<std::string> cube = {"Rotation=0.000000", "EnvironmentGamma=1.000000",
                                           "AntialiasStrength=1.000000", "AutoCorrectGamma=0",
                                           "UseAntialiasing=-1", "TextureFilterType=0", "File0=", "File1=",
                                           "File2=", "File3=", "File4=", "File5="};
    EXPECT_EQ(attributesOf(layer->FirstChildElement("ImageCube")), cube);
    // 0x99471F: red 31, green 71, blue 153, each the middle of its 255th.
    const std::vector<std::string> gradient = {
      "GroundExponent=0.000000", "SkyExponent=0.000000", "ZenithColor.R=0.123529", "ZenithColor.G=0.280392",
      "ZenithColor.B=0.601961", "NadirColor.R=0.162745", "NadirColor.G=0.201961", "NadirColor.B=0.201961",
      "SkyColor.R=0.523529", "SkyColor.G=0.680392", "SkyColor.B=1.000000", "GroundColor.R=0.343137",
      "GroundColor.G=0.441176", "GroundColor.B=0.562745"};
    EXPECT_EQ(attributesOf(layer->FirstChildElement("Gradient")), gradient);
  }
}

TEST(EnvironmentMapXml, FlagsAreWrittenOnlyWhenSet)
{
  OdDgEnvironmentMapEntry e;
  e.setUntitled(true);
  e.setOverrideLights(true);
  // The fog flag belongs to the fog object, yet it is written on the root element, between the
  // entry's own flags.
  OdDgEnvironmentFog fog;
  fog.setUseEnvColorForFog(true);
  e.setFog(fog);
  const std::string text = narrow(writeEnvironmentMapXml(e));
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const std::vector<std::string> attrs = attributesOf(doc.FirstChildElement("Environment"));
  ASSERT_GE(attrs.size(), 4u);
  // Flags that are set go ahead of the attributes that are always written, so BackgroundMode,
  // first in the default document, moves to fourth place here.
  EXPECT_EQ(attrs[0], "Untitled=true");
  EXPECT_EQ(attrs[1], "UseEnvColorForFog=true");
  EXPECT_EQ(attrs[2], "OverrideLights=true");
  EXPECT_EQ(attrs[3], "BackgroundMode=0");
}

TEST(EnvironmentMapXml, ColourBytesWriteAsTheMiddleOfTheirFraction)
{
  struct Case
  {
    OdUInt32 color;
    const char* r;
    const char* g;
    const char* b;
  };
  // Red is the lowest byte of the packed colour. In 0x01FE80 red is 128, green 254 and blue 1,
  // which give 128.5 / 255 = 0.503922, 254.5 / 255 = 0.998039 and 1.5 / 255 = 0.005882.
  const Case cases[] = {{0x000000, "0.001961", "0.001961", "0.001961"},
                        {0x00007F, "0.500000", "0.001961", "0.001961"},
                        {0xFF0000, "0.001961", "0.001961", "1.000000"},
                        {0x01FE80, "0.503922", "0.998039", "0.005882"}};
  for (const Case& c : cases)
  {
    OdDgEnvironmentMapEntry e;
    OdDgEnvironmentFog fog;
    fog.setFogColor(c.color);
    e.setFog(fog);
    const std::string text = narrow(writeEnvironmentMapXml(e));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Environment");
    EXPECT_STREQ(root->Attribute("FogColor.R"), c.r) << std::hex << c.color;
    EXPECT_STREQ(root->Attribute("FogColor.G"), c.g) << std::hex << c.color;
    EXPECT_STREQ(root->Attribute("FogColor.B"), c.b) << std::hex << c.color;
    // The half added on writing is what makes this exact. The reader multiplies by 255 and drops
    // the fraction, so 0.500000 becomes 127.5 and then 127. Without the half, a value rounded down
    // at the sixth decimal could land on the byte below.
    EXPECT_EQ(roundTrip(e).getFog().getFogColor(), c.color);
  }
}

// Each field set to a value other than its default survives a write and a
// read (reals to six decimals).
TEST(EnvironmentMapXml, EveryFieldRoundTrips)
{
  typedef std::function<void(OdDgEnvironmentMapEntry&)> Edit;
  typedef std::function<bool(const OdDgEnvironmentMapEntry&)> Check;
  // Turns an edit of a layer into an edit of an entry. The getter's result is held in a local,
  // changed and then set back on the same layer, so each layer case can be written once and used
  // for both.
  auto layerEdit = [](bool indirect, std::function<void(OdDgEnvironmentLayer&)> f) {
    return [indirect, f](OdDgEnvironmentMapEntry& e) {
      OdDgEnvironmentLayer l = indirect ? e.getIndirectLayer() : e.getEnvironmentLayer();
      f(l);
      indirect ? e.setIndirectLayer(l) : e.setEnvironmentLayer(l);
    };
  };
  // The reading side of the same choice. The checks below capture it together with the layer flag,
  // so an edit and its check look at the same layer.
  auto layerOf = [](const OdDgEnvironmentMapEntry& e, bool indirect) {
    return indirect ? e.getIndirectLayer() : e.getEnvironmentLayer();
  };
  struct Case
  {
    const char* what;
    Edit edit;
    Check check;
  };
  // A vector and not an array, because the layer cases are appended further down, once for each
  // layer.
  std::vector<Case> cases = {
    {"Untitled", [](auto& e) { e.setUntitled(true); }, [](auto& e) { return e.getUntitled(); }},
    {"Enabled", [](auto& e) { e.setEnabled(true); }, [](auto& e) { return e.getEnabled(); }},
    {"VisCamera", [](auto& e) { e.setVisCamera(true); }, [](auto& e) { return e.getVisCamera(); }},
    {"VisIndirect", [](auto& e) { e.setVisIndirect(true); }, [](auto& e) { return e.getVisIndirect(); }},
    {"VisReflect", [](auto& e) { e.setVisReflect(true); }, [](auto& e) { return e.getVisReflect(); }},
    {"VisRefract", [](auto& e) { e.setVisRefract(true); }, [](auto& e) { return e.getVisRefract(); }},
    {"UseIndirectLayer", [](auto& e) { e.setUseIndirectLayer(true); }, [](auto& e) { return e.getUseIndirectLayer(); }},
    {"BackgroundEnabled", [](auto& e) { e.setBackgroundEnabled(true); },
     [](auto& e) { return e.getBackgroundEnabled(); }},
    {"UseFog", [](auto& e) { e.setUseFog(true); }, [](auto& e) { return e.getUseFog(); }},
    {"OverrideLights", [](auto& e) { e.setOverrideLights(true); }, [](auto& e) { return e.getOverrideLights(); }},
    {"Name", [](auto& e) { e.setName(L"Night \x4E2D <&\"'>"); },
     [](auto& e) { return e.getName() == OdString(L"Night \x4E2D <&\"'>"); }},
    {"Fog",
     [](auto& e) {
       OdDgEnvironmentFog f;
       // A negative type shows that the number is written and read with its sign.
       f.setFogType(-3);
       f.setFogColor(0x123456);
       f.setFogBrightness(0.25);
       f.setFogStart(-12.5);
       // This value needs the sixth decimal to survive, so a writer with fewer digits would fail
       // the check.
       f.setFogEnd(1234.000001);
       // The seventh decimal is lost on writing, leaving 0.123456. The check runs both before and
       // after the round trip, so its tolerance of 1e-6 has to accept both values, which differ by
       // 4e-7.
       f.setFogDensity(0.1234564);
       f.setUseEnvColorForFog(true);
       e.setFog(f);
     },
     [](auto& e) {
       const OdDgEnvironmentFog f = e.getFog();
       return f.getFogType() == -3 && f.getFogColor() == 0x123456u && f.getFogBrightness() == 0.25 &&
              f.getFogStart() == -12.5 && std::fabs(f.getFogEnd() - 1234.000001) < 1e-9 &&
              std::fabs(f.getFogDensity() - 0.123456) < 1e-6 && f.getUseEnvColorForFog();
     }},
    {"Background",
     [](auto& e) {
       OdDgEnvironmentBackground b;
       b.setBackgroundMode(3);
       b.setBackgroundColor(0xFEDCBA);
       // Backslashes must come through unchanged, because the text is a path and XML gives them no
       // special meaning.
       b.setBackgroundImage(L"C:\\maps\\sky.jpg");
       e.setBackground(b);
     },
     [](auto& e) {
       const OdDgEnvironmentBackground b = e.getBackground();
       return b.getBackgroundMode() == 3 && b.getBackgroundColor() == 0xFEDCBAu &&
              b.getBackgroundImage() == OdString(L"C:\\maps\\sky.jpg");
     }},
  };
  // Runs each layer case for the environment layer and then for the indirect one. A writer or
  // reader that mixed up the two would leave defaults in the layer being checked.
  for (bool indirect : {false, true})
  {
    cases.push_back({indirect ? "indirect scalars" : "environment scalars",
                     layerEdit(indirect,
                               [](OdDgEnvironmentLayer& l) {
                                 l.setIndex(3);
                                 l.setIntensityExponent(2.5);
                                 l.setLuxIntensity(1000.0);
                                 l.setUseLuxIntensity(true);
                               }),
                     [=](auto& e) {
                       const OdDgEnvironmentLayer l = layerOf(e, indirect);
                       return l.getIndex() == 3 && l.getIntensityExponent() == 2.5 && l.getLuxIntensity() == 1000.0 &&
                              l.getUseLuxIntensity();
                     }});
    cases.push_back({"sky light", layerEdit(indirect, [](OdDgEnvironmentLayer& l) {
                       OdDgEnvironmentSkyLight s;
                       s.setSolarSize(4.75);
                       l.setSkyLight(s);
                     }),
                     [=](auto& e) { return layerOf(e, indirect).getSkyLight().getSolarSize() == 4.75; }});
    cases.push_back({"image", layerEdit(indirect, [](OdDgEnvironmentLayer& l) {
                       OdDgEnvironmentImage i;
                       // 4 is a projection that an image keeps when written. A value of 8 would
                       // come back as 6 and fail the check.
                       i.setProjection(4);
                       i.setTextureFilterType(2);
                       i.setMirrorImage(true);
                       i.setAutoCorrectGamma(true);
                       i.setUseAntialiasing(true);
                       i.setEnvironmentGamma(2.2);
                       i.setAntialiasStrength(0.5);
                       i.setFile(L"pano.hdr");
                       i.setOrigin(OdGePoint3d(1, -2, 3));
                       i.setRotation(OdGeVector3d(10, 20, 30));
                       i.setScale(OdGeVector3d(1, 1, 2));
                       l.setImage(i);
                       // The same object is reused for the light probe, so just the projection has
                       // to change. A probe is written with 8 whatever it holds, so another value
                       // here would not survive the round trip.
                       i.setProjection(8);
                       l.setLightProbe(i);
                     }),
                     [=](auto& e) {
                       // The image and the probe were given the same values, so one loop checks
                       // both, and the projection, the one field that differs, is compared after
                       // it.
                       const OdDgEnvironmentLayer l = layerOf(e, indirect);
                       for (const OdDgEnvironmentImage& i : {l.getImage(), l.getLightProbe()})
                         if (i.getTextureFilterType() != 2 || !i.getMirrorImage() || !i.getAutoCorrectGamma() ||
                             !i.getUseAntialiasing() || i.getEnvironmentGamma() != 2.2 ||
                             i.getAntialiasStrength() != 0.5 || i.getFile() != OdString(L"pano.hdr") ||
                             i.getOrigin() != OdGePoint3d(1, -2, 3) || i.getRotation() != OdGeVector3d(10, 20, 30) ||
                             i.getScale() != OdGeVector3d(1, 1, 2))
                           return false;
                       return l.getImage().getProjection() == 4 && l.getLightProbe().getProjection() == 8;
                     }});
    cases.push_back({"image cube", layerEdit(indirect, [](OdDgEnvironmentLayer& l) {
                       OdDgEnvironmentImageCube c;
                       c.setTextureFilterType(1);
                       c.setAutoCorrectGamma(true);
                       c.setUseAntialiasing(true);
                       c.setEnvironmentGamma(1.8);
                       c.setAntialiasStrength(0.75);
                       c.setRotation(45.0);
                       // Six different names make a swapped pair of faces visible. The file
                       // numbers in the document do not follow the slot numbers, so this also
                       // shows that writer and reader use the same mapping.
                       for (OdUInt32 s = 0; s < 6; ++s)
                         c.setFaceFile(s, OdString().format(L"face%u.png", s));
                       l.setImageCube(c);
                     }),
                     [=](auto& e) {
                       const OdDgEnvironmentImageCube c = layerOf(e, indirect).getImageCube();
                       for (OdUInt32 s = 0; s < 6; ++s)
                         if (c.getFaceFile(s) != OdString().format(L"face%u.png", s))
                           return false;
                       return c.getTextureFilterType() == 1 && c.getAutoCorrectGamma() && c.getUseAntialiasing() &&
                              c.getEnvironmentGamma() == 1.8 && c.getAntialiasStrength() == 0.75 &&
                              c.getRotation() == 45.0;
                     }});
    cases.push_back({"gradient", layerEdit(indirect, [](OdDgEnvironmentLayer& l) {
                       OdDgEnvironmentGradient g;
                       g.setSkyExponent(1.5);
                       g.setGroundExponent(-0.5);
                       // 1 is the value that survives writing; others come back as 0, as a later
                       // test shows.
                       g.setGrad2(1);
                       g.setZenithColor(0x010203);
                       // White and black are the two ends of the byte range, where the cap at 1
                       // and the dropped fraction matter most.
                       g.setNadirColor(0xFFFFFF);
                       g.setSkyColor(0x000000);
                       g.setGroundColor(0x7F8081);
                       l.setGradient(g);
                     }),
                     [=](auto& e) {
                       const OdDgEnvironmentGradient g = layerOf(e, indirect).getGradient();
                       return g.getSkyExponent() == 1.5 && g.getGroundExponent() == -0.5 && g.getGrad2() == 1 &&
                              g.getZenithColor() == 0x010203u && g.getNadirColor() == 0xFFFFFFu &&
                              g.getSkyColor() == 0u && g.getGroundColor() == 0x7F8081u;
                     }});
  }
  for (const Case& c : cases)
  {
    OdDgEnvironmentMapEntry e;
    c.edit(e);
    // Checking before the write separates a setter or getter that loses the value from a fault in
    // the XML. It is an ASSERT because the round trip says nothing once this has failed.
    ASSERT_TRUE(c.check(e)) << c.what << " (before writing)";
    EXPECT_TRUE(c.check(roundTrip(e))) << c.what;
  }
  // Reals go to six decimals.
  OdDgEnvironmentMapEntry e;
  OdDgEnvironmentFog fog;
  fog.setFogDensity(0.1234564);
  // 0.0000006 comes back as 0.000001, so the sixth decimal is rounded and not cut off, which would
  // have given 0.
  fog.setFogStart(0.0000006);
  e.setFog(fog);
  EXPECT_DOUBLE_EQ(roundTrip(e).getFog().getFogDensity(), 0.123456);
  EXPECT_DOUBLE_EQ(roundTrip(e).getFog().getFogStart(), 0.000001);
}

TEST(EnvironmentMapXml, ProjectionAndGrad2FollowTheirWriteRules)
{
  struct Case
  {
    OdInt32 imageProjection;
    OdInt32 grad2;
    OdInt32 imageBack;
    OdInt32 grad2Back;
  };
  // An image with projection 8 is written as 6, while 6, 0 and 2 stay as they are. Grad2 is kept
  // when it is 1, and 2, -1 and 0 all come back as 0.
  for (const Case& c : {Case{8, 1, 6, 1}, Case{6, 2, 6, 0}, Case{0, -1, 0, 0}, Case{2, 0, 2, 0}})
  {
    OdDgEnvironmentMapEntry e;
    OdDgEnvironmentLayer l;
    OdDgEnvironmentImage image;
    image.setProjection(c.imageProjection);
    l.setImage(image);
    OdDgEnvironmentImage probe;
    probe.setProjection(c.imageProjection);
    l.setLightProbe(probe);
    OdDgEnvironmentGradient g;
    g.setGrad2(c.grad2);
    l.setGradient(g);
    e.setEnvironmentLayer(l);
    const OdDgEnvironmentLayer back = roundTrip(e).getEnvironmentLayer();
    EXPECT_EQ(back.getImage().getProjection(), c.imageBack) << c.imageProjection;
    // The probe was given the same projection as the image in each case, including 0 and 2, and
    // still reads back as 8.
    EXPECT_EQ(back.getLightProbe().getProjection(), 8);
    EXPECT_EQ(back.getGradient().getGrad2(), c.grad2Back) << c.grad2;
    // Writing leaves the entry alone.
    EXPECT_EQ(e.getEnvironmentLayer().getImage().getProjection(), c.imageProjection);
  }
}

TEST(EnvironmentMapXml, ValueFormsReadAsTheirRulesSay)
{
  struct Case
  {
    const char* attrs;
    std::function<bool(const OdDgEnvironmentMapEntry&)> check;
  };
  // Used after the table of cases, for the flags on a source element, which follow other rules
  // than the flags on Environment.
  auto probe = [](const OdDgEnvironmentMapEntry& e) { return e.getEnvironmentLayer().getLightProbe(); };
  // Flags here need the whole word true, in upper or lower case; 1 does not count. Of VisCamera
  // and BackgroundEnabled, the one that comes last is set and the other is cleared. Numbers are
  // read from their leading part, so 12abc is 12, while text without digits gives 0 and not the
  // field's default. An integer that is too large stops at 2147483647. In the colours, 0.5 gives
  // 127.5 and then 0x7F, and 0.999 gives 254.745 and then 0xFE.
  const Case cases[] = {
    {"Enabled=\"True\"", [](auto& e) { return e.getEnabled(); }},
    {"Enabled=\"TRUE\"", [](auto& e) { return e.getEnabled(); }},
    {"Enabled=\"tRuE\"", [](auto& e) { return e.getEnabled(); }},
    {"Enabled=\"yes\"", [](auto& e) { return !e.getEnabled(); }},
    {"Enabled=\"1\"", [](auto& e) { return !e.getEnabled(); }},
    {"Enabled=\"TRUEX\"", [](auto& e) { return !e.getEnabled(); }},
    {"VisCamera=\"true\" BackgroundEnabled=\"true\"",
     [](auto& e) { return e.getBackgroundEnabled() && !e.getVisCamera(); }},
    {"BackgroundEnabled=\"true\" VisCamera=\"true\"",
     [](auto& e) { return !e.getBackgroundEnabled() && e.getVisCamera(); }},
    {"Index=\"12abc\"", [](auto& e) { return e.getEnvironmentLayer().getIndex() == 12; }},
    {"Index=\"-4\"", [](auto& e) { return e.getEnvironmentLayer().getIndex() == -4; }},
    {"Index=\"abc\"", [](auto& e) { return e.getEnvironmentLayer().getIndex() == 0; }},
    {"Index=\"99999999999\"", [](auto& e) { return e.getEnvironmentLayer().getIndex() == 2147483647; }},
    {"FogDensity=\"abc\"", [](auto& e) { return e.getFog().getFogDensity() == 0.0; }},
    {"FogDensity=\"2.5x\"", [](auto& e) { return e.getFog().getFogDensity() == 2.5; }},
    // Reals that are no finite number are refused: the default stays.
    {"FogDensity=\"nan\"", [](auto& e) { return e.getFog().getFogDensity() == 1.0; }},
    {"FogEnd=\"inf\"", [](auto& e) { return e.getFog().getFogEnd() == 1.0; }},
    {"FogStart=\"-infinity\"", [](auto& e) { return e.getFog().getFogStart() == 0.0; }},
    {"FogBrightness=\"1e999\"", [](auto& e) { return e.getFog().getFogBrightness() == 1.0; }},
    // Colour parts are clamped to [0, 1]; absent or not finite count 0.
    {"FogColor.R=\"1.5\" FogColor.G=\"-0.5\" FogColor.B=\"0.5\"",
     [](auto& e) { return e.getFog().getFogColor() == (0xFFu | (0x7Fu << 16)); }},
    {"FogColor.R=\"1\" FogColor.G=\"2\" FogColor.B=\"1e300\"",
     [](auto& e) { return e.getFog().getFogColor() == 0xFFFFFFu; }},
    {"FogColor.R=\"0\" FogColor.G=\"-1e300\" FogColor.B=\"0.999\"",
     [](auto& e) { return e.getFog().getFogColor() == 0xFE0000u; }},
    {"FogColor.R=\"nan\" FogColor.G=\"1\"", [](auto& e) { return e.getFog().getFogColor() == 0xFF00u; }},
    {"BackgroundColor.G=\"1\"", [](auto& e) { return e.getBackground().getBackgroundColor() == 0xFF00u; }},
    {"Unknown=\"5\" name=\"lower\" Name=\"Kept\"", [](auto& e) { return e.getName() == OdString(L"Kept"); }},
  };
  for (const Case& c : cases)
  {
    // The attributes go on an otherwise empty root element, so whatever a case does not mention
    // keeps its default.
    const std::string xml = std::string("<Environment ") + c.attrs + "/>";
    EXPECT_TRUE(c.check(parsed(xml))) << xml;
  }
  // Flags of the sources.
  const std::pair<const char*, bool> antialias[] = {{"0", false}, {"1", true}, {"-1", false}, {"2", false}};
  for (const auto& a : antialias)
  {
    const std::string xml = std::string("<Environment><LightProbe UseAntialiasing=\"") + a.first +
                            "\" MirrorImage=\"" + a.first + "\"/></Environment>";
    const OdDgEnvironmentImage p = probe(parsed(xml));
    EXPECT_EQ(p.getUseAntialiasing(), a.second) << xml;
    EXPECT_EQ(p.getMirrorImage(), a.second) << xml;
  }
}

TEST(EnvironmentMapXml, AbsentSourcesAndPartsFollowTheirRules)
{
  // A gradient element rebuilds its colours: absent parts are 0.
  OdDgEnvironmentGradient g =
    parsed("<Environment><Gradient Grad2=\"true\"/></Environment>").getEnvironmentLayer().getGradient();
  // Grad2 is an integer in the entry but the text true in the document, so it has to come back as
  // 1.
  EXPECT_EQ(g.getGrad2(), 1);
  EXPECT_EQ(g.getZenithColor(), 0u);
  EXPECT_EQ(g.getNadirColor(), 0u);
  EXPECT_EQ(g.getSkyColor(), 0u);
  EXPECT_EQ(g.getGroundColor(), 0u);
  // Without one the defaults stay.
  g = parsed("<Environment/>").getEnvironmentLayer().getGradient();
  EXPECT_EQ(g.getZenithColor(), 0x99471Fu);
  EXPECT_EQ(g.getGroundColor(), 0x8F7057u);

  // An image element resets its 3D values; its other fields keep theirs.
  OdDgEnvironmentImage image =
    parsed("<Environment><Image Origin.Y=\"2.5\" Scale.Z=\"3\"/></Environment>").getEnvironmentLayer().getImage();
  EXPECT_EQ(image.getOrigin(), OdGePoint3d(0, 2.5, 0));
  EXPECT_EQ(image.getScale(), OdGeVector3d(0, 0, 3));
  EXPECT_EQ(image.getProjection(), 2);
  EXPECT_DOUBLE_EQ(image.getEnvironmentGamma(), 1.0);
  // "Projection" is taken as read.
  EXPECT_EQ(parsed("<Environment><Image Projection=\"8\"/></Environment>").getEnvironmentLayer().getImage().getProjection(),
            8);

  // The cube's file names go to their slots.
  const OdDgEnvironmentImageCube cube =
    parsed("<Environment><ImageCube File0=\"a\" File1=\"b\" File2=\"c\" File3=\"d\" File4=\"e\" File5=\"f\"/>"
           "</Environment>")
      .getEnvironmentLayer()
      .getImageCube();
  // The expected order is by slot. File0 and File1 go to slots 0 and 1, File2 and File3 to slots 4
  // and 5, and File4 and File5 to slots 2 and 3, so slot 2 holds e and slot 4 holds c.
  const wchar_t* slots[] = {L"a", L"b", L"e", L"f", L"c", L"d"};
  for (OdUInt32 s = 0; s < 6; ++s)
    EXPECT_EQ(cube.getFaceFile(s), OdString(slots[s])) << s;

  // Without "IndirectLayers" the indirect sources keep their defaults, while
  // its scalars on "Environment" still count; the first child of a name is
  // the one read.
  const OdDgEnvironmentMapEntry e =
    parsed("<Environment IndirectLayerIndex=\"4\" IndirectIntensityExponent=\"3\" IndirectLuxIntensity=\"7\" "
           "UseIndirectLuxIntensity=\"true\"><SkyLight SolarSize=\"9\"/><SkyLight SolarSize=\"5\"/>"
           "<Other SolarSize=\"2\"/></Environment>");
  const OdDgEnvironmentLayer indirect = e.getIndirectLayer();
  EXPECT_EQ(indirect.getIndex(), 4);
  EXPECT_DOUBLE_EQ(indirect.getIntensityExponent(), 3.0);
  EXPECT_DOUBLE_EQ(indirect.getLuxIntensity(), 7.0);
  EXPECT_TRUE(indirect.getUseLuxIntensity());
  // The SkyLight elements under the root must not leak into the indirect layer, which keeps its
  // default size of 1.
  EXPECT_DOUBLE_EQ(indirect.getSkyLight().getSolarSize(), 1.0);
  EXPECT_EQ(indirect.getGradient().getZenithColor(), 0x99471Fu);
  // Two SkyLight elements are present, and the first one, with 9, is used. Were later ones applied
  // on top, this would be 5.
  EXPECT_DOUBLE_EQ(e.getEnvironmentLayer().getSkyLight().getSolarSize(), 9.0);
  // The indirect layer's own element.
  EXPECT_DOUBLE_EQ(parsed("<Environment><IndirectLayers><SkyLight SolarSize=\"6\"/></IndirectLayers></Environment>")
                     .getIndirectLayer()
                     .getSkyLight()
                     .getSolarSize(),
                   6.0);
}

TEST(EnvironmentMapXml, TextThatIsNoEnvironmentDocumentIsRefused)
{
  // The cases fail for different reasons: no text, a tag that is never closed, plain text, an
  // attribute given twice, a well-formed document with another root, and a declaration with no
  // element after it.
  for (const char* text : {"", "<Environment", "not xml at all", "<Environment a=\"1\" a=\"2\"/>",
                           "<Other Name=\"x\"/>", "<?xml version=\"1.0\"?>"})
  {
    OdDgEnvironmentMapEntry e;
    EXPECT_FALSE(parseEnvironmentMapXml(OdString(text), e)) << text;
  }
}

TEST(EnvironmentMapXml, NonFiniteValuesWriteTheirDefault)
{
  OdDgEnvironmentMapEntry e;
  OdDgEnvironmentFog fog;
  fog.setFogDensity(std::numeric_limits<double>::quiet_NaN());
  fog.setFogEnd(std::numeric_limits<double>::infinity());
  e.setFog(fog);
  OdDgEnvironmentLayer l;
  OdDgEnvironmentImage image;
  // One bad coordinate next to a good one shows that the default replaces the single value: X
  // becomes 0 while Y stays 4.
  image.setOrigin(OdGePoint3d(std::numeric_limits<double>::infinity(), 4, 0));
  l.setImage(image);
  e.setEnvironmentLayer(l);
  const std::string text = narrow(writeEnvironmentMapXml(e));
  // The round trip below could not prove this alone, because the reader also refuses values that
  // are not finite and would give the same defaults. The text itself has to be searched.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  const OdDgEnvironmentMapEntry back = roundTrip(e);
  EXPECT_DOUBLE_EQ(back.getFog().getFogDensity(), 1.0);
  EXPECT_DOUBLE_EQ(back.getFog().getFogEnd(), 1.0);
  EXPECT_EQ(back.getEnvironmentLayer().getImage().getOrigin(), OdGePoint3d(0, 4, 0));
}

// A parser turns a raw carriage return in an attribute into a line feed, and
// the entry's X-attribute holds 16-bit units: the writer gives carriage
// returns and characters beyond U+FFFF as character references, so texts
// keep their line breaks of every kind and every character.
TEST(EnvironmentMapXml, LineBreaksInTextsReadBackAsWritten)
{
  // The list covers a lone carriage return, the pair, a line feed with a tab, a text that is
  // nothing but a return, one that ends in a line break, and characters on both sides of U+FFFF.
  const OdString texts[] = {L"a\rb", L"a\r\nb", L"a\nb\tc", L"\r", L"end\r\n", L"\U0001F600 \x4E2D \U00010000"};
  for (const OdString& text : texts)
  {
    OdDgEnvironmentMapEntry e;
    e.setName(text);
    OdDgEnvironmentBackground b;
    // The same text goes into two attributes, so the escaping is checked for the image path as
    // well as for the name.
    b.setBackgroundImage(text);
    e.setBackground(b);
    const OdString written = writeEnvironmentMapXml(e);
    // Still one line, closed by the only CR LF.
    const std::string line = narrow(written);
    // This finds the first raw carriage return. One left unescaped inside a text would come
    // earlier than the closing pair and fail the comparison.
    EXPECT_EQ(line.find('\r'), line.size() - 2) << line;
    // A UTF-8 sequence of four bytes, the form used beyond U+FFFF, starts with a byte whose top
    // five bits are 11110. The mask 0xF8 picks out those bits, and the unsigned type keeps the
    // byte from being taken as negative.
    for (unsigned char c : line)
      EXPECT_NE(c & 0xF8, 0xF0) << "a character beyond 16 bits: " << line;
    const OdDgEnvironmentMapEntry back = roundTrip(e);
    EXPECT_EQ(back.getName(), text) << line;
    EXPECT_EQ(back.getBackground().getBackgroundImage(), text) << line;
    // Writing the entry again must give the same text, so repeated saves do not escape the
    // references a second time.
    EXPECT_EQ(writeEnvironmentMapXml(back), written);
  }
}
