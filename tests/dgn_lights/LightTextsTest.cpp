// A light's settings live in its invisible child texts: reading them (once,
// on first use), rewriting them as settings change, the free name/value
// properties, and all of it through a saved file.
#include "LightFixture.h"

#include <cmath>

#include "OdError.h"
#include "storage/DgIdMapping.h"

using namespace lights;


class LightTexts : public LightDatabase
{
protected:
  // A cell named like a light, holding `texts`, saved and read back: the
  // read turns it into the light of that kind.
  OdDgElementPtr lightFromFile(const std::vector<std::string>& texts, const char* cellName, const std::string& tag)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    cell->setName(OdString(cellName));
    model->addElement(cell.get());
    for (const std::string& t : texts)
      addFileText(*cell, t);
    back = saveAndRead(tag);
    return firstElement(back.get());
  }

  OdDgDatabasePtr back;
};

TEST_F(LightTexts, ARead_LightTakesItsSettingsFromItsTextsOnFirstUse)
{
  OdDgElementPtr e = lightFromFile({"Intensity: 2.5000", "Shadow: N", "Name: Lamp 7", "Resolution: 512"}, "PNTLT", "first");
  OdDgLightPoint* light = dynamic_cast<OdDgLightPoint*>(e.get());
  ASSERT_NE(light, nullptr) << (e.get() ? narrow(e->isA()->name()) : "nothing");
  EXPECT_EQ(light->getType(), 3);
  EXPECT_EQ(light->getName(), OdString("PNTLT"));
  EXPECT_EQ(light->getIntensity(), 2.5);
  EXPECT_FALSE(light->getShadowOnFlag());
  EXPECT_EQ(light->getLightName(), OdString("Lamp 7"));
  EXPECT_EQ(light->getResolution(), 512u);
  // The texts were read once: a text changed behind the light's back does
  // not reach the cache.
  OdSmartPtr<OdDgText3d> intensity = textChildOf(*light, "Intensity: ");
  ASSERT_TRUE(intensity.get());
  intensity->setText(OdString("Intensity: 9.0000"));
  EXPECT_EQ(light->getIntensity(), 2.5);
}

TEST_F(LightTexts, TranslatingACopysReferencesReadsTheTextsAgainEvenWhenNoIdChanged)
{
  OdDgElementPtr e = lightFromFile({"Intensity: 2.5000", "Name: Lamp 7"}, "PNTLT", "translated");
  OdDgLightPoint* light = dynamic_cast<OdDgLightPoint*>(e.get());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->getIntensity(), 2.5);
  OdSmartPtr<OdDgText3d> intensity = textChildOf(*light, "Intensity: ");
  ASSERT_TRUE(intensity.get());
  intensity->setText(OdString("Intensity: 9.0000"));
  ASSERT_EQ(light->getIntensity(), 2.5);
  // The light holds no dependency linkage, so no id changes: the cache is read again all the same.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(back.get());
  mapping->setDestinationDatabase(back.get());
  light->translateLightReferences(*mapping);
  EXPECT_EQ(light->getIntensity(), 9.0);
  EXPECT_EQ(light->getLightName(), OdString("Lamp 7"));
}

TEST_F(LightTexts, EachValueReadsAsItsSettingSays)
{
  struct Case
  {
    const char* text;
    bool on;
    double distance;
    const char* name;
    const char* iesFile;
  };
  // The light starts from "Name: Old" and "IES Filename: old.ies" before
  // the text of the case.
  const Case cases[] = {
    {"On: No", false, 0.0, "Old", "old.ies"},
    {"On: ", true, 0.0, "Old", "old.ies"},
    {"On: yes", true, 0.0, "Old", "old.ies"},
    {"Distance: 3:6", true, 3.5, "Old", "old.ies"},
    {"Distance: 2.5", true, 2.5, "Old", "old.ies"},
    {"Distance: 7.25abc", true, 7.25, "Old", "old.ies"},
    {"Distance: x", true, 0.0, "Old", "old.ies"},
    {"IES Filename: ", true, 0.0, "Old", "old.ies"},
    {"IES Filename: new.ies", true, 0.0, "Old", "new.ies"},
    {"Name: ", true, 0.0, "", "old.ies"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    SetUp();
    OdDgElementPtr e = lightFromFile({"On: Y", "Name: Old", "IES Filename: old.ies", c.text}, "SPOTLT",
                                     std::to_string(&c - cases));
    OdDgLightSpot* light = dynamic_cast<OdDgLightSpot*>(e.get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getOnFlag(), c.on);
    EXPECT_DOUBLE_EQ(light->getAttenuationDistance(), c.distance);
    EXPECT_EQ(narrow(light->getLightName()), c.name);
    EXPECT_EQ(narrow(light->getIesFileName()), c.iesFile);
  }
}

TEST_F(LightTexts, ADistanceReadInFeetAndInchesIsWrittenSo)
{
  struct Case
  {
    const char* stored;
    double set;
    const char* written;
  };
  const Case cases[] = {
    {"Distance: 3:6", 4.25, "Distance: 4:3.0000"},
    {"Distance: 2.5", 4.25, "Distance: 4.2500"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    SetUp();
    OdDgElementPtr e = lightFromFile({c.stored}, "AREALT", "feet" + std::to_string(&c - cases));
    OdDgLightArea* light = dynamic_cast<OdDgLightArea*>(e.get());
    ASSERT_NE(light, nullptr);
    light->setAttenuationDistance(c.set);
    EXPECT_EQ(textsOf(*light), std::vector<std::string>{c.written});
    EXPECT_DOUBLE_EQ(light->getAttenuationDistance(), c.set);
  }
}

TEST_F(LightTexts, TextsOfNoKeyAreFreePropertiesWhenTheyHoldAColon)
{
  OdDgElementPtr e =
    lightFromFile({"Color: warm white", "no colon here", "Shadow: Y", "Room: 4: north"}, "DISTLT", "props");
  OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(e.get());
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(light->getPropertyCount(), 2u);
  EXPECT_EQ(light->getProperty(0u), OdDgLightProperty(OdString("Color"), OdString("warm white")));
  EXPECT_EQ(light->getProperty(1u), OdDgLightProperty(OdString("Room"), OdString("4: north")));
  EXPECT_EQ(light->getProperty(OdString("Room")).second, OdString("4: north"));
  EXPECT_EQ(light->getProperty(2u), OdDgLightProperty());
  EXPECT_EQ(light->getProperty(OdString("color")), OdDgLightProperty());
  EXPECT_TRUE(light->getShadowOnFlag());
}

TEST_F(LightTexts, SettersRewriteTheTextTheFileHolds)
{
  OdDgElementPtr e = lightFromFile({"Shadow: Y", "Intensity: 2.0000"}, "DISTLT", "rewrite");
  OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(e.get());
  ASSERT_NE(light, nullptr);
  // No read came first: the setter refreshes the cache itself, so it finds
  // the stored text instead of making a second one.
  light->setShadowOnFlag(false);
  EXPECT_EQ(textsOf(*light), (std::vector<std::string>{"Shadow: N", "Intensity: 2.0000"}));
  // A value within 1e-10 of the cached one writes nothing.
  OdSmartPtr<OdDgText3d> intensity = textChildOf(*light, "Intensity: ");
  intensity->setText(OdString("Intensity: 2.00"));
  light->setIntensity(2.0 + 5e-11);
  EXPECT_EQ(textsOf(*light), (std::vector<std::string>{"Shadow: N", "Intensity: 2.00"}));
  light->setIntensity(2.5);
  EXPECT_EQ(textsOf(*light), (std::vector<std::string>{"Shadow: N", "Intensity: 2.5000"}));
}

TEST_F(LightTexts, ANewSettingTextIsInvisibleAtTheOriginWithItsField)
{
  OdDgLightSpotPtr light = OdDgLightSpot::createObject();
  model->addElement(light.get());
  light->setOrigin(OdGePoint3d(5, 6, 7));
  struct Case
  {
    std::function<void()> set;
    const char* text;
    OdUInt8 start, length, justification;
  };
  const std::string longName(300, 'x');
  const Case cases[] = {
    {[&] { light->setOnFlag(true); }, "On: Y", 5, 1, 1},
    {[&] { light->setShadowOnFlag(true); }, "Shadow: Y", 9, 1, 0},
    {[&] { light->setLightName(OdString("Desk")); }, "Name: Desk", 7, 4, 0},
    {[&] { light->setIntensity(1.25); }, "Intensity: 1.2500", 12, 6, 0},
    {[&] { light->setBrightness(1500); }, "Brightness: 1500.0", 13, 6, 0},
    {[&] { light->setResolution(1024); }, "Resolution: 1024", 13, 4, 0},
    {[&] { light->setRed(0.5); }, "Red: 0.500", 6, 5, 0},
    {[&] { light->setAttenuationDistance(12.5); }, "Distance: 12.5000", 11, 7, 0},
    {[&] { light->setIesRotation(45); }, "IES Rotation: 45.0", 15, 4, 0},
    {[&] { light->setIesFileName(OdString("a.ies")); }, "IES Filename: a.ies", 15, 5, 0},
    {[&] { light->setConeAngle(0.5); }, "Cone Angle: 28", 13, 2, 0},
    {[&] { light->setDeltaAngle(3.141592653589793 / 6); }, "Delta Angle: 29", 14, 2, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const std::size_t before = light->members().size();
    c.set();
    ASSERT_EQ(light->members().size(), before + 1);
    OdSmartPtr<OdDgText3d> t = OdDgText3d::cast(light->members().back().get());
    ASSERT_TRUE(t.get());
    EXPECT_EQ(narrow(t->getText()), c.text);
    EXPECT_TRUE(t->getInvisibleFlag());
    EXPECT_EQ(t->getOrigin(), OdGePoint3d(5, 6, 7));
    EXPECT_DOUBLE_EQ(t->getHeightMultiplier(), 0.01);
    EXPECT_DOUBLE_EQ(t->getLengthMultiplier(), 0.01);
    ASSERT_EQ(t->getEnterDataFieldCount(), 1u);
    const OdDgTextEditField f = t->getEnterDataField(0);
    EXPECT_EQ(f.startPosition, c.start);
    EXPECT_EQ(f.length, c.length);
    EXPECT_EQ(f.justification, c.justification);
  }
  // The cached angle keeps its fraction; the text shows whole degrees.
  EXPECT_DOUBLE_EQ(light->getConeAngle(), 0.5);
  EXPECT_DOUBLE_EQ(light->getDeltaAngle() * 180 / 3.141592653589793, 29.999999999999996);
  // A name longer than a field can count fills the field to 255 (not 44,
  // its length modulo 256); the text holds the whole name.
  light->setLightName(OdString(longName));
  OdSmartPtr<OdDgText3d> name = textChildOf(*light, "Name: ");
  EXPECT_EQ(narrow(name->getText()), "Name: " + longName);
  EXPECT_EQ(name->getEnterDataField(0).length, 255);
  EXPECT_EQ(name->getEnterDataField(0).startPosition, 7);
}

TEST_F(LightTexts, DoublesWrittenAsWholeNumbersAreClamped)
{
  OdDgLightSpotPtr light = OdDgLightSpot::createObject();
  model->addElement(light.get());
  const struct
  {
    double degrees;
    const char* text;
  } cases[] = {{-30, "Cone Angle: 0"}, {1e12, "Cone Angle: 4294967295"}, {45.9, "Cone Angle: 45"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    light->setConeAngle(c.degrees * 3.141592653589793 / 180);
    EXPECT_EQ(narrow(textChildOf(*light, "Cone Angle: ")->getText()), c.text);
  }
}

TEST_F(LightTexts, TheCellInterfaceCannotRenameALight)
{
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  model->addElement(light.get());
  light->initLight(false, 1.0);
  OdDgCellHeaderElement& cell = *light;
  cell.setName(OdString("OTHER"));
  light->setName(OdString("OTHER"));
  EXPECT_EQ(light->getName(), OdString("DISTLT"));
  EXPECT_EQ(light->getLightName(), OdString("Distant light"));
}

TEST_F(LightTexts, FreePropertiesKeepTheirNamesUniqueAndTheirTexts)
{
  OdDgLightPointPtr light = OdDgLightPoint::createObject();
  model->addElement(light.get());
  light->addProperty(OdDgLightProperty(OdString("Color"), OdString("warm")));
  light->addProperty(OdDgLightProperty(OdString("Room"), OdString("4")));
  // A name that exists adds nothing; nor does renaming onto another's name.
  light->addProperty(OdDgLightProperty(OdString("Color"), OdString("cold")));
  light->setProperty(1u, OdDgLightProperty(OdString("Color"), OdString("x")));
  light->setProperty(7u, OdDgLightProperty(OdString("New"), OdString("x")));
  EXPECT_EQ(textsOf(*light), (std::vector<std::string>{"Color: warm", "Room: 4"}));
  // By index the pair's name counts; by name only the value does.
  light->setProperty(1u, OdDgLightProperty(OdString("Floor"), OdString("2")));
  light->setProperty(OdString("Color"), OdDgLightProperty(OdString("Ignored"), OdString("amber")));
  light->setProperty(OdString("Nothing"), OdDgLightProperty(OdString("Nothing"), OdString("x")));
  EXPECT_EQ(textsOf(*light), (std::vector<std::string>{"Color: amber", "Floor: 2"}));
  // No enter-data field on a property text.
  EXPECT_EQ(textChildOf(*light, "Floor: ")->getEnterDataFieldCount(), 0u);

  // The cell's name tells the kind when the file is read.
  light->setCellName(OdString("PNTLT"));
  OdDgDatabasePtr back = saveAndRead("properties");
  OdDgLightPointPtr read = OdDgLightPoint::cast(firstElement(back.get()).get());
  ASSERT_TRUE(read.get());
  ASSERT_EQ(read->getPropertyCount(), 2u);
  EXPECT_EQ(read->getProperty(0u), OdDgLightProperty(OdString("Color"), OdString("amber")));
  read->deleteProperty(OdString("Color"));
  read->deleteProperty(5u);
  ASSERT_EQ(read->getPropertyCount(), 1u);
  EXPECT_EQ(read->getProperty(0u).first, OdString("Floor"));
  EXPECT_EQ(textChildOf(*read, "Color: ").get(), nullptr);
  read->deleteProperty(0u);
  EXPECT_EQ(read->getPropertyCount(), 0u);
  EXPECT_EQ(textChildOf(*read, "Floor: ").get(), nullptr);
}

TEST_F(LightTexts, SettingsSurviveTheFile)
{
  OdDgLightSpotPtr light = OdDgLightSpot::createObject();
  model->addElement(light.get());
  light->initLight(false, 1.0);
  light->setIntensity(3.25);
  light->setConeAngle(20 * 3.141592653589793 / 180);
  light->setIesFileName(OdString("beam.ies"));
  light->setAttenuateFlag(true);
  light->addProperty(OdDgLightProperty(OdString("Note"), OdString("stage")));
  OdDgDatabasePtr back = saveAndRead("survive");
  OdDgLightSpotPtr read = OdDgLightSpot::cast(firstElement(back.get()).get());
  ASSERT_TRUE(read.get());
  EXPECT_EQ(read->getLightName(), OdString("Spot light"));
  EXPECT_TRUE(read->getOnFlag());
  EXPECT_EQ(read->getIntensity(), 3.25);
  EXPECT_NEAR(read->getConeAngle(), 20 * 3.141592653589793 / 180, 1e-12);
  EXPECT_NEAR(read->getDeltaAngle(), 5 * 3.141592653589793 / 180, 1e-12);
  EXPECT_EQ(read->getIesFileName(), OdString("beam.ies"));
  EXPECT_TRUE(read->getAttenuateFlag());
  EXPECT_EQ(read->getResolution(), 256u);
  EXPECT_EQ(read->getProperty(OdString("Note")).second, OdString("stage"));
  EXPECT_EQ(read->getPropertyCount(), 1u);
}

TEST_F(LightTexts, ALightOutsideADatabaseKeepsItsTextsUntilItJoinsOne)
{
  OdDgLightPointPtr light = OdDgLightPoint::createObject();
  light->initLight(false, 1.0);
  light->setIntensity(4.0);
  light->addProperty(OdDgLightProperty(OdString("Kept"), OdString("yes")));
  // Every text is a member of the light, none an element of its own.
  EXPECT_EQ(light->getIntensity(), 4.0);
  const std::vector<std::string> before = textsOf(*light);
  ASSERT_EQ(before.size(), 11u);
  EXPECT_EQ(before.front(), "On: Y");
  EXPECT_EQ(before.back(), "Kept: yes");
  const std::size_t elementsBefore = db->nonModelElementIds().size();
  model->addElement(light.get());
  EXPECT_EQ(db->nonModelElementIds().size(), elementsBefore);
  for (const OdDgElementPtr& child : light->members())
    EXPECT_EQ(child->ownerId(), light->elementId());
  // Resident now: a change writes the text it has, by its id.
  light->setIntensity(5.0);
  EXPECT_EQ(textsOf(*light).size(), 11u);
  OdDgDatabasePtr back = saveAndRead("outside");
  OdDgLightPointPtr read = OdDgLightPoint::cast(firstElement(back.get()).get());
  ASSERT_TRUE(read.get());
  EXPECT_EQ(read->getIntensity(), 5.0);
  EXPECT_EQ(read->getProperty(0u).second, OdString("yes"));
}

TEST_F(LightTexts, ACopyReadsItsOwnTextsAndListsEachPropertyOnce)
{
  OdDgLightAreaPtr light = OdDgLightArea::createObject();
  model->addElement(light.get());
  light->initLight(false, 1.0);
  light->addProperty(OdDgLightProperty(OdString("A"), OdString("1")));
  EXPECT_EQ(light->getPropertyCount(), 1u);
  OdDgLightAreaPtr copy = OdDgLightArea::cast(light->clone().get());
  ASSERT_TRUE(copy.get());
  EXPECT_EQ(copy->getPropertyCount(), 1u);
  EXPECT_EQ(copy->getSamples(), 4u);
  // The copy's changes reach its own texts, not the original's.
  copy->setSamples(9);
  copy->setProperty(0u, OdDgLightProperty(OdString("A"), OdString("2")));
  EXPECT_EQ(light->getSamples(), 4u);
  EXPECT_EQ(narrow(textChildOf(*light, "Samples: ")->getText()), "Samples: 4");
  EXPECT_EQ(narrow(textChildOf(*light, "A: ")->getText()), "A: 1");
  EXPECT_EQ(narrow(textChildOf(*copy, "Samples: ")->getText()), "Samples: 9");
  // A second read after a translation starts from empty lists.
  copy->dependencyReferencesTranslated();
  EXPECT_EQ(copy->getPropertyCount(), 1u);
  EXPECT_EQ(copy->getProperty(0u).second, OdString("2"));
}

TEST_F(LightTexts, ASettingWhoseTextIsGoneWritesNothing)
{
  OdDgElementPtr e = lightFromFile({"Shadow: Y", "Intensity: 2.0000"}, "DISTLT", "gone");
  OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(e.get());
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->getShadowOnFlag());
  // The texts erased behind the light's back: no text is written or made;
  // a switch still takes its value, a number keeps the old one.
  textChildOf(*light, "Shadow: ")->erase(true);
  textChildOf(*light, "Intensity: ")->erase(true);
  light->setShadowOnFlag(false);
  light->setIntensity(7.0);
  EXPECT_FALSE(light->getShadowOnFlag());
  EXPECT_EQ(light->getIntensity(), 2.0);
  EXPECT_TRUE(textsOf(*light).empty());
}

TEST_F(LightTexts, TheDatabasesSunKeepsItsSettingsWithoutTexts)
{
  db->updateSunLight(false);
  OdDgElementPtr sun = db->getDefaultLightId().openObject();
  OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(sun.get());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->getName(), OdString("Sun"));
  EXPECT_EQ(light->getLightName(), OdString("Sun"));
  EXPECT_TRUE(light->getSunFlag());
  light->setIntensity(0.75);
  light->addProperty(OdDgLightProperty(OdString("Sky"), OdString("clear")));
  EXPECT_EQ(light->getIntensity(), 0.75);
  EXPECT_EQ(light->getProperty(0u).second, OdString("clear"));
  light->setProperty(0u, OdDgLightProperty(OdString("Sky"), OdString("cloudy")));
  EXPECT_EQ(light->getProperty(OdString("Sky")).second, OdString("cloudy"));
  // Texts there would be elements that no model owns; so would a symbol.
  light->initLight(true, 1.0);
  EXPECT_EQ(light->getLightName(), OdString("Distant light"));
  EXPECT_EQ(light->getBrightness(), 1500.0);
  EXPECT_TRUE(light->members().empty());
}

TEST_F(LightTexts, ALightOpenForReadRefusesEveryChange)
{
  OdDgLightOpenSkyPtr light = OdDgLightOpenSky::createObject();
  light->setOpenMode(kDgForRead);
  const std::function<void()> changes[] = {
    [&] { light->setOnFlag(true); },
    [&] { light->setLightName(OdString("x")); },
    [&] { light->setMinSamples(3); },
    [&] { light->initLight(true, 1.0); },
    [&] { light->addProperty(OdDgLightProperty(OdString("a"), OdString("b"))); },
    [&] { light->deleteProperty(0u); },
  };
  for (const auto& change : changes)
  {
    try
    {
      change();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
    }
  }
  EXPECT_EQ(light->getMinSamples(), 0u);
  EXPECT_TRUE(light->members().empty());
}

TEST_F(LightTexts, WholeNumbersKeepTheirLowBitsAndJunkReadsAsFarAsItIsANumber)
{
  const struct
  {
    const char* text;
    OdUInt32 samples;
    double red;
  } cases[] = {
    {"Samples: 4294967297", 1, 0.0},
    {"Samples: -1", 0xFFFFFFFFu, 0.0},
    {"Samples:  12abc", 12, 0.0},
    {"Samples: abc", 0, 0.0},
    {"Red: .25x", 0, 0.25},
    {"Red: -", 0, 0.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    SetUp();
    OdDgElementPtr e = lightFromFile({c.text}, "AREALT", "junk" + std::to_string(&c - cases));
    OdDgLightArea* light = dynamic_cast<OdDgLightArea*>(e.get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getSamples(), c.samples);
    EXPECT_EQ(light->getRed(), c.red);
  }
}
