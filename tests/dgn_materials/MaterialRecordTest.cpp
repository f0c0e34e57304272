// Material records: their definition, colours and factors, maps, names and
// the records of the test drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <unistd.h>
#include <string>
#include <cstdio>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiMaterialTraits.h"
#include "../dgn_testkit/DgnV8TestFiles.h"

namespace
{
// Catches what a material hands to the drawing traits. The optionals stay empty until their setter
// is called, so a test can tell a value of zero from a call that did not happen.
class MaterialTraits : public OdGiDummyTraitsOf<OdGiMaterialTraits>
{
public:
  std::optional<OdGiMaterialColor> diffuse, ambient;
  std::optional<double> opacity;
  void setDiffuse(const OdGiMaterialColor& c, const OdGiMaterialMap&) override { diffuse = c; }
  void setAmbient(const OdGiMaterialColor& c) override { ambient = c; }
  void setOpacity(double p, const OdGiMaterialMap&) override { opacity = p; }
  void setIlluminationModel(IlluminationModel) override {}
};

// The flag word of the element header as stored.
OdUInt16 headerFlags(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  // The word lies in bytes 6 and 7, low byte first: 0x00 followed by 0x40 gives 0x4000. A record
  // shorter than 8 bytes gives 0 and so fails the flag checks instead of being read past its end.
  return r.size() >= 8 ? static_cast<OdUInt16>(r[6] | (r[7] << 8)) : 0;
}

// The method is passed as a number to keep the tables below short: 1 is read back as kOverride, 0
// as kInherit.
OdGiMaterialColor colour(int method, double factor, OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  return OdGiMaterialColor(static_cast<OdGiMaterialColor::Method>(method), factor, OdCmEntityColor(r, g, b));
}

// The order of the members matters, as they are initialised from top to bottom: the module has to
// register its classes before the database and the record are created, and it is destroyed after
// them. The record m belongs to no table, so it shows how a free record behaves.
class MaterialRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();

  OdSmartPtr<OdDgMaterialTableRecord> addMaterial(const char* name)
  {
    OdSmartPtr<OdDgMaterialTableRecord> r = OdDgMaterialTableRecord::createObject();
    // The name is set before the record joins the table, where it is looked up by that name.
    r->setName(OdString(name));
    db->getMaterialTable(kDgOpenForWrite)->add(r.get());
    return r;
  }
};
} // namespace

TEST_F(MaterialRecord, ANewRecordHoldsItsDefaults)
{
  EXPECT_EQ(m->getElementType(), 95);
  EXPECT_EQ(m->getElementSubType(), 18);
  // 272 is 0x110. The 0x10 in it is the bit that puts the finish into effect; the gloss test shows
  // what happens without it.
  EXPECT_EQ(m->getFlags(), 272u);
  EXPECT_EQ(m->getColor(), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(m->getSpecularColor(), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(m->getAmbientFactor(), 0.0);
  EXPECT_EQ(m->getDiffuseFactor(), 1.0);
  EXPECT_EQ(m->getSpecularFactor(), 0.3);
  EXPECT_EQ(m->getGlow(), 0.5);
  EXPECT_EQ(m->getReflect(), 0.0);
  EXPECT_EQ(m->getFinish(), 1.0);
  EXPECT_EQ(m->getTransmit(), 0.0);
  EXPECT_EQ(m->getRefract(), 0.0);
  EXPECT_EQ(m->getTranslucency(), 0.0);
  EXPECT_EQ(m->getThickness(), 0.0);
  EXPECT_EQ(m->getMaterialVersion(), 1u);
  // 1 is what the getter reports while no version is held, so a new record has the value but not
  // the version. Setting 1 explicitly further down changes nothing about that.
  EXPECT_FALSE(m->hasMaterialVersion());
  EXPECT_EQ(m->getOpacity(), 1.0);
  EXPECT_TRUE(m->getCastShadows());
  EXPECT_FALSE(m->getRadiosity());
  EXPECT_EQ(m->getRawData(), OdDgByteArray(24, 0));
  // Stored as the files store their materials.
  EXPECT_EQ(m->ownData(), OdDgByteArray(24, 0));
  EXPECT_TRUE(headerFlags(*m) & 0x4000);
  EXPECT_TRUE(m->isModified());
  EXPECT_EQ(m->getMapCount(), 0u);
  EXPECT_TRUE(m->getPatternMap().isNull());
  EXPECT_FALSE(m->hasActiveMap());

  m->setMaterialVersion(1);
  EXPECT_FALSE(m->hasMaterialVersion());
  m->setMaterialVersion(7);
  EXPECT_TRUE(m->hasMaterialVersion());
  EXPECT_EQ(m->getMaterialVersion(), 7u);
  m->setCastShadows(false);
  // The bit has the opposite sense of the method: switching shadows off sets 2, and a record
  // without the bit casts them.
  EXPECT_EQ(m->getFlags(), 272u | 2u);
  m->setRadiosity(true);
  EXPECT_TRUE(m->getRadiosity());
  // Opacity is not a value of its own but one minus the transmit. 0.25 and 0.75 are exact in
  // binary, so a plain comparison will do.
  m->setOpacity(0.25);
  EXPECT_EQ(m->getTransmit(), 0.75);
}

TEST_F(MaterialRecord, TheGlossFollowsTheFinish)
{
  // The gloss is 1 - x / 2. With the finish bit 0x10, x is the bracketed term in the first case,
  // so 0.25 gives 0.875. With the lock bit 0x2000, x is the specular factor, held at 2 at most,
  // and the finish is not used although its bit is set too. Without a usable finish x is 0.01,
  // which gives 0.995.
  const struct
  {
    OdUInt32 flags;
    double finish, specular, gloss;
  } cases[] = {
      {0x110, 1.0, 0.3, 0.875},          // (ln 1 / ln 1.037 + 25) / 100 = 0.25
      {0x100, 500.0, 0.3, 0.995},        // no finish: 0.01
      {0x2110, 1.0, 3.0, 0.0},           // locked to a specular of 3, held at 2
      {0x2110, 1.0, 0.5, 0.75},          // locked to a specular of 0.5
      {0x110, 0.0, 0.3, 0.995},          // a finish of 0 has no logarithm
      {0x110, -4.0, 0.3, 0.995},
  };
  for (const auto& c : cases)
  {
    m->setFlags(c.flags);
    m->setFinish(c.finish);
    m->setSpecularFactor(c.specular);
    OdGiMaterialColor col;
    // Starts outside the valid range, so a getSpecular that leaves the gloss alone fails the
    // check.
    double gloss = -1;
    m->getSpecular(col, gloss);
    EXPECT_NEAR(gloss, c.gloss, 1e-12) << c.flags << " " << c.finish;
    EXPECT_TRUE(std::isfinite(gloss));
  }
}

TEST_F(MaterialRecord, SpecularSettingsReadBack)
{
  // setSpecular has to invert the gloss formula to find the finish. For 0.875 the term is 2 × (1 -
  // 0.875) = 0.25, which belongs to a finish of 1; for 0.1 it is 1.8, an exponent of 155 on 1.037.
  // The trip through a power and a logarithm is why the comparison has a tolerance.
  for (double g : {0.1, 0.5, 0.875, 0.99})
  {
    m->setSpecular(colour(1, 0.4, 10, 20, 30), OdDgMaterialTableRecord::kUseElement,
                   OdDgMaterialTableRecord::kOwnFinish, g);
    OdGiMaterialColor col;
    double gloss = 0;
    m->getSpecular(col, gloss);
    EXPECT_NEAR(gloss, g, 1e-9);
    EXPECT_EQ(col.method(), OdGiMaterialColor::kOverride);
    EXPECT_EQ(col.factor(), 0.4);
  }
  // The colour types as the flags hold them.
  const struct
  {
    int type;
    OdUInt32 set, clear;
  } types[] = {{0, 0x0008, 0x5000}, {1, 0x1000, 0x4000}, {3, 0x4008, 0x1000}};
  for (const auto& t : types)
  {
    // The start value has the finish bit set and none of the colour bits, so kNoFinish has to
    // clear something and the colour bits found afterwards come from the call.
    m->setFlags(0x0114);
    m->setSpecular(colour(1, 0.5, 1, 2, 3), t.type, OdDgMaterialTableRecord::kNoFinish, 0.5);
    EXPECT_EQ(m->getFlags() & t.set, t.set) << t.type;
    EXPECT_EQ(m->getFlags() & t.clear, 0u) << t.type;
    // 0x2010 is the finish bit together with the lock bit; without a finish neither may remain.
    EXPECT_EQ(m->getFlags() & 0x2010, 0u);
    EXPECT_EQ(m->getSpecularColorType(), t.type);
  }
  m->setSpecular(colour(0, 0.5, 1, 2, 3), OdDgMaterialTableRecord::kUseElement, 0, 0.5);
  EXPECT_EQ(m->getSpecularColorType(), OdDgMaterialTableRecord::kUseElement);
  // A finish choice of 0 is the locked one and sets both bits. The colour method 0 in the same
  // call does not disturb the colour type.
  EXPECT_EQ(m->getFlags() & 0x2010, 0x2010u);
}

TEST_F(MaterialRecord, AMetallicSpecularFollowsTheBaseColour)
{
  m->setDiffuse(colour(1, 0.8, 255, 0, 0));
  // For a metallic colour the blue passed here has no effect on what is read back. The colour
  // comes from the diffuse, while the factor 0.6 still belongs to the specular.
  m->setSpecular(colour(1, 0.6, 0, 0, 255), OdDgMaterialTableRecord::kMetallicColor, 2, 0.5);
  OdGiMaterialColor col;
  double gloss;
  m->getSpecular(col, gloss);
  EXPECT_EQ(col.method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(col.color().red(), 255);
  EXPECT_EQ(col.color().blue(), 0);
  EXPECT_EQ(col.factor(), 0.6);
  // Only the diffuse is changed, and the specular turns green with it, so the metallic colour must
  // be worked out on reading and not stored when it is set.
  m->setDiffuse(colour(1, 0.8, 0, 255, 0));
  m->getSpecular(col, gloss);
  EXPECT_EQ(col.color().green(), 255);
  EXPECT_EQ(m->getSpecularColor(), OdGePoint3d(0, 1, 0));
  // The specular colour alone is no longer metallic.
  m->setSpecularColorFrom(colour(1, 0.2, 0, 0, 255));
  EXPECT_FALSE(m->isFlagSet(OdDgMaterialTableRecord::kMetallic));
  EXPECT_TRUE(m->isFlagSet(OdDgMaterialTableRecord::kSpecularColorOn));
  EXPECT_EQ(m->getSpecularFactor(), 0.2);
}

TEST_F(MaterialRecord, DiffuseAndAmbientColours)
{
  m->setColor(OdGePoint3d(0.999, 0.5, 0.0));
  // The flag makes the stored colour count: with it the diffuse reads as an override, and once it
  // is cleared below the same colour reads as inherited.
  m->setFlag(OdDgMaterialTableRecord::kColorOn, true);
  OdGiMaterialColor col;
  m->getDiffuse(col);
  EXPECT_EQ(col.method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(col.color().red(), 254);   // 255 × 0.999 truncated
  // 255 × 0.5 is 127.5 and is cut to 127, where rounding would give 128.
  EXPECT_EQ(col.color().green(), 127);
  EXPECT_EQ(col.color().colorMethod(), OdCmEntityColor::kByColor);
  m->setAmbient(0.3);
  m->getAmbient(col);
  EXPECT_EQ(col.method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(col.factor(), 0.3);

  // An inherited colour clears the flag but does not overwrite the stored one: the three nines are
  // ignored and 0.999, 0.5, 0 remain. The factor is taken over all the same.
  m->setDiffuse(colour(0, 0.7, 9, 9, 9));
  EXPECT_FALSE(m->isFlagSet(OdDgMaterialTableRecord::kColorOn));
  EXPECT_EQ(m->getColor(), OdGePoint3d(0.999, 0.5, 0.0));
  EXPECT_EQ(m->getDiffuseFactor(), 0.7);
  m->getDiffuse(col);
  EXPECT_EQ(col.method(), OdGiMaterialColor::kInherit);
}

TEST_F(MaterialRecord, ReflectionLocksToTheSpecularFactor)
{
  // The first call finds the lock off and only turns it on, so the specular factor stays at 0.3.
  // The second finds it on and carries 0.6 over to the specular factor as well.
  m->setReflection(0.4, true);
  EXPECT_EQ(m->getReflect(), 0.4);
  EXPECT_EQ(m->getSpecularFactor(), 0.3);
  m->setReflection(0.6, true);
  EXPECT_EQ(m->getSpecularFactor(), 0.6);
  OdGiMaterialMap map;
  m->getReflection(map);
  EXPECT_EQ(map.blendFactor(), 0.6);
  EXPECT_EQ(map.source(), OdGiMaterialMap::kScene);
  // Releasing the lock lets the reflection go its own way again, so the map's blend factor is the
  // 0.1 given here.
  m->setReflection(0.1, false);
  m->getReflection(map);
  EXPECT_EQ(map.blendFactor(), 0.1);
}

TEST_F(MaterialRecord, OneMapOfEachType)
{
  OdDgMaterialPatternPtr pattern = OdDgMaterialPattern::createObject(1);
  // The first map of a type wins. A second one of type 1 and a null pointer are both ignored
  // without an error, which leaves a count of 1.
  m->addMap(pattern);
  m->addMap(OdDgMaterialPattern::createObject(1));
  m->addMap(OdDgMaterialPatternPtr());
  ASSERT_EQ(m->getMapCount(), 1u);
  // The record keeps the very object it was given, not a copy, so a later change to the pattern
  // shows through the record.
  EXPECT_EQ(m->getPatternMap(), pattern);
  EXPECT_EQ(m->getMapByType(1), pattern);
  EXPECT_TRUE(m->getMap(1).isNull());
  EXPECT_TRUE(m->getMapByType(2).isNull());
  EXPECT_FALSE(m->isPatternMapOn());
  m->setPatternMapOn(true);
  m->setBumpMapOn(true);   // no bump map: nothing
  EXPECT_TRUE(m->isPatternMapOn());
  EXPECT_TRUE(m->hasActiveMap());

  OdDgMaterialPatternPtr bump = OdDgMaterialPattern::createObject(2);
  m->addMap(bump);
  EXPECT_EQ(m->getBumpMap(), bump);
  // An index past the end is ignored.
  m->deleteMap(5);
  EXPECT_EQ(m->getMapCount(), 2u);
  // Removing by type also has to empty the slot behind getPatternMap. The bump map moves up to
  // index 0, yet it must still be found as the bump map until it is deleted itself.
  m->deleteMapByType(1);
  EXPECT_TRUE(m->getPatternMap().isNull());
  EXPECT_EQ(m->getMap(0), bump);
  m->deleteMap(0);
  EXPECT_TRUE(m->getBumpMap().isNull());
  EXPECT_EQ(m->getMapCount(), 0u);

  // A cached map that changed its type no longer serves its slot.
  m->addMap(pattern);
  // The type is changed on the map directly and the record is not told, so the getter has to
  // compare the type each time it uses its cached pointer.
  pattern->setType(2);
  EXPECT_TRUE(m->getPatternMap().isNull());
}

TEST_F(MaterialRecord, DrawingPlacementsAreTheMaps)
{
  // A placement is not stored beside the maps. Setting it creates or changes the pattern map, and
  // getPatternPlacement builds a placement back from that map.
  OdDgMaterialMap placement;
  placement.exists = placement.enabled = true;
  placement.mode = OdDgMaterialMap::kPlanar;
  placement.scaleU = 2.0;
  placement.angle = 0.5;
  m->setPatternMap(placement);
  ASSERT_FALSE(m->getPatternMap().isNull());
  EXPECT_EQ(m->getPatternMap()->getMapping(), OdDgMaterialMapping::kPlanar);
  EXPECT_EQ(m->getPatternMap()->getScale().x, 2.0);
  const OdDgMaterialMap back = m->getPatternPlacement();
  EXPECT_TRUE(back.isActive());
  EXPECT_EQ(back.mode, OdDgMaterialMap::kPlanar);
  EXPECT_EQ(back.angle, 0.5);
  // The conversion must be one to one over 0 to 6: two mappings sharing a drawing mode could not
  // both come back unchanged.
  for (OdInt32 mapping = 0; mapping <= 6; ++mapping)
    EXPECT_EQ(OdDgMaterialTableRecord::mappingOfDrawingMode(OdDgMaterialTableRecord::drawingModeOf(mapping)), mapping);
  // A placement that does not exist removes the map altogether instead of switching it off.
  placement.exists = false;
  m->setPatternMap(placement);
  EXPECT_EQ(m->getMapCount(), 0u);
}

TEST_F(MaterialRecord, KeptItemsNeedWriteAccess)
{
  m->addXmlItem(OdDgMaterialXmlItem(OdString("Shader"), OdString("x"), false));
  // A repeated name is ignored without an exception, as in the item list itself. Only a missing
  // write access throws.
  m->addXmlItem(OdDgMaterialXmlItem(OdString("Shader"), OdString("y"), false));
  EXPECT_EQ(m->getXmlItemCount(), 1u);
  OdSmartPtr<OdDgMaterialTableRecord> r = addMaterial("Steel");
  r->setOpenMode(kDgForRead);
  EXPECT_THROW(r->addXmlItem(OdDgMaterialXmlItem(OdString("a"), OdString("b"), false)), OdError);
  EXPECT_THROW(r->removeXmlItem(0), OdError);
  EXPECT_THROW(r->addMap(OdDgMaterialPattern::createObject(1)), OdError);
  EXPECT_THROW(r->setMaterialVersion(3), OdError);
  // The write check has to come before the change. After the refused calls the record still has no
  // items and no maps, and its version is still the default.
  EXPECT_EQ(r->getXmlItemCount(), 0u);
  EXPECT_EQ(r->getMapCount(), 0u);
  EXPECT_EQ(r->getMaterialVersion(), 1u);
}

TEST_F(MaterialRecord, NamesAndRenames)
{
  OdSmartPtr<OdDgMaterialTableRecord> oak = addMaterial("Oak");
  OdSmartPtr<OdDgMaterialTableRecord> slate = addMaterial("Slate");
  oak->setDescription(OdString("brown"));
  EXPECT_EQ(oak->getDescription(), OdString("brown"));
  // The name is also held as string linkage 1, so setName has to keep that text and the table in
  // step.
  EXPECT_EQ(oak->getStringLinkageText(1), OdString("Oak"));
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForWrite);
  // Renaming a record in a table must move its entry: the new name finds the same element and the
  // old name finds nothing.
  oak->setName(OdString("Walnut"));
  EXPECT_EQ(table->getAt(OdString("Walnut")), oak->elementId());
  EXPECT_TRUE(table->getAt(OdString("Oak")).isNull());
  // Onto another material's name: refused, both keep theirs.
  EXPECT_THROW(oak->setName(OdString("Slate")), OdError);
  EXPECT_EQ(oak->getName(), OdString("Walnut"));
  EXPECT_EQ(table->getAt(OdString("Slate")), slate->elementId());
  EXPECT_EQ(table->getAt(OdString("Walnut")), oak->elementId());
  // The name is already taken here, but by this record, so the clash test has to leave the record
  // itself out.
  oak->setName(OdString("Walnut"));   // its own name again
  EXPECT_EQ(oak->getName(), OdString("Walnut"));
  // A record in no table only takes the text.
  m->setName(OdString("Slate"));
  EXPECT_EQ(m->getName(), OdString("Slate"));
  EXPECT_EQ(table->getAt(OdString("Slate")), slate->elementId());
}

// The description is written as the material's values are, without a
// write check, and a save keeps it.
TEST_F(MaterialRecord, TheDescriptionTakesNoWriteCheckAndIsSaved)
{
  OdDgDatabasePtr d = services->createDatabase();
  d->initialize();
  OdSmartPtr<OdDgMaterialTableRecord> oak = OdDgMaterialTableRecord::createObject();
  oak->setName(OdString("Oak"));
  d->getMaterialTable(kDgOpenForWrite)->add(oak.get());
  oak->setOpenMode(kDgForRead);
  // Shows that the record really is open for reading only. Without this the accepted description
  // below would prove nothing.
  EXPECT_THROW(oak->setMaterialVersion(4), OdError);
  oak->setDescription(OdString("brown"));
  EXPECT_EQ(oak->getDescription(), OdString("brown"));
  // The description goes into linkage 3, apart from the name in linkage 1.
  EXPECT_EQ(oak->getStringLinkageText(3), OdString("brown"));
  // The process id keeps test runs going on at the same time from writing to the same file.
  const std::string path = "/tmp/vt_dgn_material_description_" + std::to_string(getpid()) + ".dgn";
  d->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  // Removed straight after reading and before the checks, so a failed assertion leaves no file
  // behind.
  std::remove(path.c_str());
  // Cuts the four characters of ".dgn" and puts ".mat" in their place, to remove a companion file
  // of the same base name. If there is none, the call just fails and its result is not looked at.
  std::remove((path.substr(0, path.size() - 4) + ".mat").c_str());
  // This pointer keeps the element alive for the rest of the test; the plain pointer taken from
  // the cast below depends on it.
  OdDgElementPtr read = back->getMaterialTable()->getAt(OdString("Oak")).openObject();
  const OdDgMaterialTableRecord* material = OdDgMaterialTableRecord::cast(read.get()).get();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->getDescription(), OdString("brown"));
}

// A material held by anything but a table is not renamed: its owner would
// find it under the old name.
TEST_F(MaterialRecord, ARecordOwnedByNoTableIsNotRenamed)
{
  OdDgDatabasePtr d = services->createDatabase();
  d->initialize();
  OdSmartPtr<OdDgMaterialTableRecord> loose = OdDgMaterialTableRecord::createObject();
  loose->setName(OdString("Loose"));
  // Makes the design file header the owner. The record is then in the database and has an owner,
  // but the owner is no material table, which is the case setName must refuse.
  ASSERT_FALSE(d->addElement(loose.get(), 0, d->getDesignFileHeaderId()).isNull());
  ASSERT_EQ(loose->ownerId(), d->getDesignFileHeaderId());
  try
  {
    loose->setName(OdString("Renamed"));
    ADD_FAILURE() << "a record of no table was renamed";
  }
  catch (const OdError& e)
  {
    // The code is checked as well, to tell this refusal from one caused by a name clash or a
    // missing write access.
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(loose->getName(), OdString("Loose"));
  // In a table the same rename goes through.
  OdSmartPtr<OdDgMaterialTableRecord> held = OdDgMaterialTableRecord::createObject();
  held->setName(OdString("Held"));
  d->getMaterialTable(kDgOpenForWrite)->add(held.get());
  held->setName(OdString("Renamed"));
  EXPECT_EQ(d->getMaterialTable()->getAt(OdString("Renamed")), held->elementId());
}

TEST_F(MaterialRecord, TakingOverARecordTakesTheDefinitionWithMapsOfItsOwn)
{
  m->setName(OdString("Brass"));
  m->setGlow(3.0);
  // An arbitrary mix of bits, to show that the flag word is copied whole and not rebuilt from
  // single settings.
  m->setFlags(0x5972);
  m->addXmlItem(OdDgMaterialXmlItem(OdString("Shader"), OdString("x"), false));
  OdDgMaterialPatternPtr pattern = OdDgMaterialPattern::createObject(1);
  pattern->setFileName(OdString("brass.jpg"));
  m->addMap(pattern);
  OdSmartPtr<OdDgMaterialTableRecord> copy = OdDgMaterialTableRecord::createObject();
  copy->copyRecordFrom(*m);
  EXPECT_EQ(copy->getName(), OdString("Brass"));
  EXPECT_EQ(copy->getGlow(), 3.0);
  EXPECT_EQ(copy->getFlags(), 0x5972u);
  EXPECT_EQ(copy->getXmlItem(0).getValue(), OdString("x"));
  ASSERT_FALSE(copy->getPatternMap().isNull());
  EXPECT_EQ(copy->getPatternMap()->getFileName(), OdString("brass.jpg"));
  // The copy has a map object of its own. Had it kept the source's pointer, the new file name set
  // below would also appear in the original record.
  EXPECT_NE(copy->getPatternMap(), pattern);
  copy->getPatternMap()->setFileName(OdString("other.jpg"));
  EXPECT_EQ(pattern->getFileName(), OdString("brass.jpg"));
}

TEST_F(MaterialRecord, DrawingTraitsCarryTheColours)
{
  m->setColor(OdGePoint3d(0, 0, 1));
  m->setFlag(OdDgMaterialTableRecord::kColorOn, true);
  m->setAmbient(0.2);
  m->setTransmit(0.4);
  MaterialTraits t;
  m->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
  // Each optional must be filled before it is read below. An ASSERT ends the test here if one of
  // the three setters was not called.
  ASSERT_TRUE(t.diffuse && t.ambient && t.opacity);
  EXPECT_EQ(t.diffuse->color().blue(), 255);
  EXPECT_EQ(t.diffuse->factor(), 1.0);
  EXPECT_EQ(t.ambient->factor(), 0.2);
  // One minus the transmit of 0.4 may differ from 0.6 in the last binary digit, hence the
  // comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(*t.opacity, 0.6);
}

TEST(MaterialRecordFiles, TheDrawingsMaterialsAreRead)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int records = 0, withXml = 0, named = 0;
  std::set<std::string> files;
  bool sawMaterial4 = false;
  // The callback runs once for each drawing, and the returned number of drawings decides below
  // whether there was anything to test.
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // The walk visits elements of all kinds, so the cast picks out the materials. For the rest
      // it gives null, and the return leaves only the inner function, so the walk goes on with the
      // next element.
      OdDgMaterialTableRecord* material = dynamic_cast<OdDgMaterialTableRecord*>(e.get());
      if (!material)
        return;
      ++records;
      // A set counts a drawing once, however many materials it has.
      files.insert(path);
      EXPECT_EQ(material->ownData().size(), 24u) << path;
      EXPECT_EQ(material->getRawData(), material->ownData());
      EXPECT_TRUE(headerFlags(*material) & 0x4000) << path;
      if (!material->getName().isEmpty())
        ++named;
      if (material->getName() == OdString("DgnLib Material 4"))
        sawMaterial4 = true;
      if (material->hasXAttribute(0x57080000))
        ++withXml;
    });
  });
  // Has to come before the totals: without drawings the counts are zero, and the test should be
  // skipped instead of failing.
  if (read == 0)
    GTEST_SKIP() << "no test drawings";
  // The totals belong to the present set of drawings, 36 materials in 14 files, and have to be
  // adjusted when drawings are added or removed. The other two counts equal this one because each
  // material has a name and the XML attribute.
  EXPECT_EQ(records, 36);
  EXPECT_EQ(files.size(), 14u);
  EXPECT_EQ(withXml, 36);
  EXPECT_EQ(named, 36);
  EXPECT_TRUE(sawMaterial4);
}
