// DGN materials as drawing materials: the name a material takes (numbered
// when taken, given when missing, repaired), its description from the
// palette, the channels copied from the DGN record with their maps, the
// table step with its element records, a material met only by an element,
// and whole runs on the real drawings that hold materials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbMaterial.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "ImportTestKit.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgMaterialAssignments.h"
#include "elements/DgOwnRecordElements.h"
#include "importer/DgnImportSteps.h"
#include "materials/DgMaterialMapperData.h"
#include "materials/DgnMaterials.h"
#include "module/DgModule.h"
#include "symbology/DgnElementSymbology.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Sets a fresh DGN database beside a fresh drawing, with an importer between them. The tests
// either convert single materials against a dictionary of their own or run the whole material step
// on the drawing's material dictionary.
class Materials : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    drawing = drawingServices.createDatabase();
  }

  // A material of the file's table.
  OdSmartPtr<OdDgMaterialTableRecord> addMaterial(const wchar_t* name)
  {
    OdSmartPtr<OdDgMaterialTable> table = dgn->getMaterialTable(kDgOpenForWrite);
    OdSmartPtr<OdDgMaterialTableRecord> material = OdDgMaterialTableRecord::createObject();
    material->setName(OdString(name));
    // The record is named first, then added to get its id, and then listed in the table, which
    // takes nothing but that id.
    const OdDgElementId id = dgn->addElement(material.get(), 0, table->elementId());
    table->appendChildId(id);
    return material;
  }

  OdDbDictionaryPtr dictionary()
  {
    // Passing true creates the dictionary when the drawing has none. A test that wants to see
    // whether the import creates it must therefore ask the drawing itself with false.
    return OdDbDictionary::cast(drawing->getMaterialDictionaryId(true).openObject(OdDb::kForWrite).get());
  }

  // A dictionary of its own in the drawing, for conversions that are not
  // added to the material dictionary.
  OdDbDictionaryPtr scratchDictionary()
  {
    OdDbDictionaryPtr root =
        OdDbDictionary::cast(drawing->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
    OdDbDictionaryPtr scratch = OdDbDictionary::createObject();
    OdString key;
    // The number of entries serves as a running number: each scratch dictionary adds one entry to
    // the root, so the next key differs from the last.
    key.format(L"SCRATCH_%u", root->numEntries());
    root->setAt(key, scratch.get());
    return scratch;
  }

  OdDbMaterialPtr materialNamed(const OdString& name)
  {
    // Gives null when the dictionary has no such entry, which the tests use to check whether a
    // material arrived.
    return OdDbMaterial::cast(dictionary()->getAt(name, OdDb::kForRead).get());
  }

  // Members are built in this order and destroyed in reverse, so the module outlives the services,
  // and the services outlive the databases made from them. Keep the order when adding members.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices drawingServices;
  OdDgDatabasePtr dgn;
  OdDbDatabasePtr drawing;
  DgnImporter importer;
};

// A drawing material the dictionary already holds under a name.
void holdMaterial(OdDbDictionary* dictionary, const wchar_t* name)
{
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  // The material's own name and its key in the dictionary are set alike, so a name counts as taken
  // whichever of the two is looked at.
  material->setName(OdString(name));
  dictionary->setAt(OdString(name), material.get());
}
} // namespace

TEST_F(Materials, NamesAreNumberedWhenTakenGivenWhenMissingAndRepaired)
{
  // Numbers are tried upwards from 1 until one is free: with Brick and Brick_1 held, the result is
  // Brick_2. A missing name is numbered from the start, so the first is DgnMaterial_1 and not
  // plain DgnMaterial. The double underscore in Glass_Blue__1 is the repaired bracket followed by
  // the one before the number.
  const struct
  {
    const wchar_t* dgnName;
    // Names already in the dictionary before the conversion.
    std::vector<const wchar_t*> held;
    const wchar_t* expected;
  } kCases[] = {
    {L"Brick", {}, L"Brick"},
    {L"Brick", {L"Brick"}, L"Brick_1"},
    {L"Brick", {L"Brick", L"Brick_1"}, L"Brick_2"},
    {L"", {}, L"DgnMaterial_1"},
    {L"", {L"DgnMaterial_1"}, L"DgnMaterial_2"},
    {L"Glass<Blue>", {}, L"Glass_Blue_"},
    // The repair meets a name already held: numbered on, never replacing
    // the one held.
    {L"Glass<Blue>", {L"Glass_Blue_"}, L"Glass_Blue__1"},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.dgnName)).c_str());
    // Each case starts with an empty dictionary, so names held for one case do not make the next
    // one count on.
    OdDbDictionaryPtr held = scratchDictionary();
    for (const wchar_t* name : c.held)
      holdMaterial(held.get(), name);
    OdSmartPtr<OdDgMaterialTableRecord> dgnMaterial = OdDgMaterialTableRecord::createObject();
    dgnMaterial->setName(OdString(c.dgnName));
    OdDbMaterialPtr material = OdDbMaterial::createObject();
    // The dictionary is passed in just to find out which names are taken.
    ASSERT_TRUE(importMaterial(dgnMaterial.get(), material.get(), held.get()));
    EXPECT_EQ(material->name(), OdString(c.expected));
    // The material is not added by the conversion.
    EXPECT_EQ(held->numEntries(), c.held.size());
  }
}

TEST_F(Materials, NothingIsTouchedWhenAPartIsMissing)
{
  OdSmartPtr<OdDgMaterialTableRecord> dgnMaterial = OdDgMaterialTableRecord::createObject();
  dgnMaterial->setName(OdString(L"Oak"));
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  OdDbDictionaryPtr held = scratchDictionary();
  EXPECT_FALSE(importMaterial(nullptr, material.get(), held.get()));
  EXPECT_FALSE(importMaterial(dgnMaterial.get(), nullptr, held.get()));
  // Here both materials are given and the dictionary alone is missing, so this is the call that
  // could most easily leave a half-filled material behind.
  EXPECT_FALSE(importMaterial(dgnMaterial.get(), material.get(), nullptr));
  // An empty list of groups shows that none of the refused calls wrote anything to the material.
  EXPECT_TRUE(material->dxfGroups().empty());
}

TEST_F(Materials, TheDescriptionNamesThePaletteTheMaterialComesFrom)
{
  // Both materials are added to the DGN database, because the list of palettes belongs to that
  // database and not to the material record.
  OdSmartPtr<OdDgMaterialTableRecord> plain = addMaterial(L"Plain");
  OdSmartPtr<OdDgMaterialTableRecord> oak = addMaterial(L"Oak");
  // The list ties a material's name to the file of its palette. The description uses the bare file
  // name, so the path ending in Wood.pal gives Wood.
  dgn->materialAssignments().paletteMaterials.push_back({OdString(L"Oak"), OdString(L"C:\\palettes\\Wood.pal")});
  OdDbDictionaryPtr held = scratchDictionary();
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  ASSERT_TRUE(importMaterial(oak.get(), material.get(), held.get()));
  EXPECT_EQ(material->description(), OdString(L"Material Palette:Wood"));
  OdDbMaterialPtr other = OdDbMaterial::createObject();
  ASSERT_TRUE(importMaterial(plain.get(), other.get(), held.get()));
  // A material that no palette entry names gets an empty description, without the prefix.
  EXPECT_EQ(other->description(), OdString());
}

TEST_F(Materials, TheChannelsAreThoseOfTheDgnMaterial)
{
  struct Values
  {
    // The flags decide which of the values below take effect, so the two cases differ in flags as
    // well as in numbers.
    OdUInt32 flags;
    OdGePoint3d color, specularColor;
    // In the first case these seven numbers all differ, so a value copied into the wrong channel
    // is noticed.
    double diffuse, specular, finish, transmit, refract, translucence, reflect;
  };
  const Values kCases[] = {
    // Own colour, custom highlight, its own finish, radiosity.
    {OdDgMaterialTableRecord::kColorOn | OdDgMaterialTableRecord::kSpecularColorOn |
         OdDgMaterialTableRecord::kFinishOn | OdDgMaterialTableRecord::kCustomSpecular |
         OdDgMaterialTableRecord::kRadiosity,
     {0.8, 0.4, 0.2}, {0.1, 0.2, 0.3}, 0.7, 0.45, 12.0, 0.25, 1.5, 0.3, 0.6},
    // The element's colour, no highlight, no finish, reflection locked.
    {OdDgMaterialTableRecord::kLockReflectToSpecular, {1, 1, 1}, {1, 1, 1}, 0.9, 0.2, 1.0, 0.0, 1.0, 0.0, 0.1},
  };
  for (const Values& v : kCases)
  {
    OdSmartPtr<OdDgMaterialTableRecord> dgnMaterial = OdDgMaterialTableRecord::createObject();
    dgnMaterial->setName(OdString(L"Sample"));
    dgnMaterial->setFlags(v.flags);
    dgnMaterial->setColor(v.color);
    dgnMaterial->setSpecularColor(v.specularColor);
    dgnMaterial->setDiffuseFactor(v.diffuse);
    dgnMaterial->setSpecularFactor(v.specular);
    dgnMaterial->setFinish(v.finish);
    dgnMaterial->setTransmit(v.transmit);
    dgnMaterial->setRefract(v.refract);
    dgnMaterial->setTranslucency(v.translucence);
    dgnMaterial->setReflect(v.reflect);
    OdDbDictionaryPtr held = scratchDictionary();
    OdDbMaterialPtr material = OdDbMaterial::createObject();
    ASSERT_TRUE(importMaterial(dgnMaterial.get(), material.get(), held.get()));

    OdGiMaterialColor want, got;
    OdGiMaterialMap map;
    // The expected method and colour come from the DGN record's own getters. The test thus checks
    // that the channel is carried over and leaves the rules behind it to the record.
    dgnMaterial->getAmbient(want);
    material->ambient(got);
    EXPECT_EQ(got.method(), want.method());
    EXPECT_DOUBLE_EQ(got.factor(), want.factor());
    EXPECT_EQ(got.color().color(), want.color().color());

    dgnMaterial->getDiffuse(want);
    material->diffuse(got, map);
    EXPECT_EQ(got.method(), want.method());
    // The factor is checked against the input and not against the getter's answer, so an error
    // shared by getter and import would still show.
    EXPECT_DOUBLE_EQ(got.factor(), v.diffuse);
    EXPECT_EQ(got.color().color(), want.color().color());

    double wantGloss = 0, gloss = 0;
    dgnMaterial->getSpecular(want, wantGloss);
    material->specular(got, map, gloss);
    EXPECT_EQ(got.method(), want.method());
    EXPECT_EQ(got.color().color(), want.color().color());
    // The factor is copied in the second case too, although its flags ask for no highlight.
    EXPECT_DOUBLE_EQ(got.factor(), v.specular);
    // The gloss expected is the one getSpecular reports, not v.finish itself.
    EXPECT_DOUBLE_EQ(gloss, wantGloss);
    // The specular channel draws on nothing but the scene.
    EXPECT_EQ(map.source(), OdGiMaterialMap::kScene);

    OdGiMaterialMap reflection;
    material->reflection(reflection);
    EXPECT_EQ(reflection.source(), OdGiMaterialMap::kScene);
    const bool locked = (v.flags & OdDgMaterialTableRecord::kLockReflectToSpecular) != 0;
    // The lock makes the reflection follow the highlight: the second case expects its specular
    // factor 0.2 and not its reflect value 0.1. The first case has no lock and expects 0.6.
    EXPECT_DOUBLE_EQ(reflection.blendFactor(), locked ? v.specular : v.reflect);
    EXPECT_DOUBLE_EQ(material->reflectanceScale(), 1.0);

    double opacity = 0, refraction = 0;
    material->opacity(opacity, map);
    // Opacity is the complement of transmission: 0.25 let through leaves 0.75, and 0 leaves the
    // material fully opaque.
    EXPECT_DOUBLE_EQ(opacity, 1.0 - v.transmit);
    material->refraction(refraction, map);
    EXPECT_DOUBLE_EQ(refraction, v.refract);
    EXPECT_DOUBLE_EQ(material->translucence(), v.translucence);
    // Global illumination is either off or both cast and received, depending on the one radiosity
    // flag.
    EXPECT_EQ(material->globalIllumination(), (v.flags & OdDgMaterialTableRecord::kRadiosity)
                                                  ? OdDbMaterial::kGlobalIlluminationCastAndReceive
                                                  : OdDbMaterial::kGlobalIlluminationNone);
    // Expected in both cases, whatever the flags say.
    EXPECT_TRUE(material->twoSided());
  }
}

TEST_F(Materials, MapsWithoutAFileComeFromTheScene)
{
  OdSmartPtr<OdDgMaterialTableRecord> dgnMaterial = OdDgMaterialTableRecord::createObject();
  dgnMaterial->setName(OdString(L"Mapped"));
  OdDgMaterialMap placement;
  // The placement is switched on but names no file, which is the situation under test.
  placement.exists = placement.enabled = true;
  placement.mode = OdDgMaterialMap::kCylindrical;
  dgnMaterial->setPatternMap(placement);
  dgnMaterial->setBumpMap(placement);
  // Makes sure that the record really counts its map as on. Otherwise the scene source below could
  // simply mean that the map had been ignored.
  ASSERT_TRUE(dgnMaterial->isPatternMapOn());
  OdDbDictionaryPtr held = scratchDictionary();
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  ASSERT_TRUE(importMaterial(dgnMaterial.get(), material.get(), held.get()));
  OdGiMaterialColor c;
  OdGiMaterialMap diffuse, bump;
  material->diffuse(c, diffuse);
  material->bump(bump);
  EXPECT_EQ(diffuse.source(), OdGiMaterialMap::kScene);
  EXPECT_EQ(bump.source(), OdGiMaterialMap::kScene);
  // The DGN side's blend of each map travels along.
  EXPECT_DOUBLE_EQ(diffuse.blendFactor(), dgnMaterial->getPatternMap()->getWeight());
  // The two blends come from different values: the pattern map gives its weight, the bump map its
  // bump scale.
  EXPECT_DOUBLE_EQ(bump.blendFactor(), dgnMaterial->getBumpMap()->getBumpScale());
}

TEST_F(Materials, FileMapsTakeTheDrawingsProjection)
{
  // 50 to 54 are the projections that get translated, two of them to 1 and two to 3. Values such
  // as 1, 2 and 4 stay as they are, and so does 60, which has no translation.
  const struct
  {
    OdInt32 dgn;
    OdInt32 drawing;
  } kCases[] = {{50, 1}, {51, 1}, {52, 3}, {53, 3}, {54, 4}, {1, 1}, {2, 2}, {4, 4}, {60, 60}};
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(c.dgn);
    OdGiMaterialMap map = odDgPlainMaterialMap();
    // The mapper is a local copy, so the changed projection has to be put back with setMapper
    // before the map has it.
    OdGiMapper mapper = map.mapper();
    mapper.setProjection(c.dgn);
    map.setMapper(mapper);
    OdGiMaterialMap scene = map;
    // The second map differs in its source alone. Its projection must come through untouched, for
    // example 50 stays 50 while the file map goes to 1.
    scene.setSource(OdGiMaterialMap::kScene);
    convertMapProjection(map);
    convertMapProjection(scene);
    EXPECT_EQ(map.mapper().projection(), c.drawing);
    EXPECT_EQ(scene.mapper().projection(), c.dgn);
  }
}

TEST_F(Materials, TheStepAddsEachMaterialUnderAFreeNameAndRecordsIt)
{
  holdMaterial(dictionary().get(), L"Brick");
  // Remembered before the step, so that the check after it can tell the old Brick from a new one
  // put under the same key.
  const OdDbObjectId heldBrick = dictionary()->getAt(L"Brick");
  OdSmartPtr<OdDgMaterialTableRecord> brick = addMaterial(L"Brick");
  OdSmartPtr<OdDgMaterialTableRecord> glass = addMaterial(L"Glass");
  DgnImportContextScope run(&importer, false);
  importMaterials(importer, dgn.get(), drawing.get());

  EXPECT_EQ(dictionary()->getAt(L"Brick"), heldBrick);
  const struct
  {
    const OdDgMaterialTableRecord* record;
    const wchar_t* name;
  } kExpected[] = {{brick.get(), L"Brick_1"}, {glass.get(), L"Glass"}};
  for (const auto& e : kExpected)
  {
    const OdDbObjectId id = dictionary()->getAt(OdString(e.name));
    ASSERT_FALSE(id.isNull()) << OdAnsiString(OdString(e.name)).c_str();
    OdDgnImportPathData path;
    // The step records each material under the id of its DGN record, and that is how later steps
    // can find it again.
    ASSERT_TRUE(importer.getImportedPath(e.record->elementId(), path));
    // One DGN material leads to exactly one drawing material, so the recorded path has a single
    // entry.
    ASSERT_EQ(path.objectIds.size(), 1u);
    EXPECT_EQ(path.objectIds[0], id);
    EXPECT_EQ(materialNamed(OdString(e.name))->name(), OdString(e.name));
  }
  // The Brick held from the start, Brick_1 and Glass.
  EXPECT_EQ(dictionary()->numEntries(), 3u);
}

TEST_F(Materials, ARecordOfAnotherKindIsPassedOverAndTheOthersStillCome)
{
  addMaterial(L"Before");
  // A level record does not belong in this table: one bad record must
  // not cost the drawing its other materials.
  OdDgElementPtr stranger = odDgCreateLevelRecord(OdString(L"Stranger"), 7);
  OdSmartPtr<OdDgMaterialTable> table = dgn->getMaterialTable(kDgOpenForWrite);
  // The stranger is listed between the two materials, so the step has to get past it to reach the
  // second one.
  table->appendChildId(dgn->addElement(stranger.get(), 0, table->elementId()));
  addMaterial(L"After");
  DgnImportContextScope run(&importer, false);
  EXPECT_NO_THROW(importMaterials(importer, dgn.get(), drawing.get()));
  OdDgnImportPathData path;
  // A record that was passed over must not leave a path behind, or a later lookup would find a
  // material that does not exist.
  EXPECT_FALSE(importer.getImportedPath(stranger->elementId(), path));
  EXPECT_FALSE(materialNamed(L"Before").isNull());
  EXPECT_FALSE(materialNamed(L"After").isNull());
  EXPECT_EQ(dictionary()->numEntries(), 2u);
}

TEST_F(Materials, WithoutMaterialsTheDictionaryIsStillMadeAndStaysEmpty)
{
  DgnImportContextScope run(&importer, false);
  // Passing false asks without creating. The check fixes the starting point, so a dictionary found
  // later must come from the step.
  ASSERT_TRUE(drawing->getMaterialDictionaryId(false).isNull());
  importMaterials(importer, dgn.get(), drawing.get());
  const OdDbObjectId id = drawing->getMaterialDictionaryId(false);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(OdDbDictionary::cast(id.openObject().get())->numEntries(), 0u);
  // Without either database the step does nothing.
  importMaterials(importer, nullptr, drawing.get());
  importMaterials(importer, dgn.get(), nullptr);
}

TEST_F(Materials, AMaterialMetOnlyByAnElementIsConvertedOnceAndRecorded)
{
  OdSmartPtr<OdDgMaterialTableRecord> late = addMaterial(L"Late");
  DgnImportContextScope run(&importer, false);
  // The material step is not run here, so the conversion has to happen inside this call, which
  // also puts the result into the drawing's dictionary.
  const OdDbObjectId first = getMaterialForDgnMaterial(late->elementId(), drawing.get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(dictionary()->getAt(L"Late"), first);
  EXPECT_EQ(importer.getImportedObjectId(late->elementId()), first);
  // The second call must find the recorded material; converting again would have to use the
  // numbered name Late_1.
  EXPECT_EQ(getMaterialForDgnMaterial(late->elementId(), drawing.get()), first);
  // One entry confirms that the repeated call added nothing.
  EXPECT_EQ(dictionary()->numEntries(), 1u);
  // What opens to no material gives none.
  EXPECT_TRUE(getMaterialForDgnMaterial(dgn->getDefaultModelId(), drawing.get()).isNull());
}

TEST(MaterialsRun, TheRealDrawingsGiveADrawingMaterialForEveryMaterialTheyHold)
{
  importtest::importEachRealDrawing(
      "materials",
      [](OdDgDatabase* dgn) {
        // This filter picks the drawings worth importing: those whose material table exists and
        // still has live records.
        OdSmartPtr<OdDgMaterialTable> table = dgn->getMaterialTable(kDgOpenForRead);
        return !table.isNull() && !liveRecords(table.get()).empty();
      },
      [](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter* importer) {
        // Asked with false, so the dictionary has to come from the import and is not created by
        // the check itself.
        OdDbDictionaryPtr materials = OdDbDictionary::cast(db->getMaterialDictionaryId(false).openObject().get());
        ASSERT_FALSE(materials.isNull());
        // Counts the records converted, as the least number of entries the dictionary must have in
        // the end.
        unsigned records = 0;
        for (const OdDgElementId& id : liveRecords(dgn->getMaterialTable(kDgOpenForRead).get()))
        {
          OdSmartPtr<OdDgMaterialTableRecord> record = OdDgMaterialTableRecord::cast(id.openObject().get());
          ASSERT_FALSE(record.isNull());
          ++records;
          const OdDbObjectId made = importer->getImportedObjectId(id);
          OdDbMaterialPtr material = OdDbMaterial::cast(made.openObject().get());
          ASSERT_FALSE(material.isNull()) << OdAnsiString(record->getName()).c_str();
          // The key in the dictionary must agree with the name the material itself carries,
          // numbered or not.
          EXPECT_EQ(materials->getAt(material->name()), made);
          // Its own name repaired, or that name numbered when taken.
          const OdString base =
              record->getName().isEmpty() ? OdString(L"DgnMaterial") : repairedSymbolName(record->getName(), db.get());
          // For a base of Brick, both Brick and Brick_1 pass, while Bricks fails because its sixth
          // character is not an underscore.
          const OdString name = material->name();
          EXPECT_TRUE(name == base || name.left(base.getLength() + 1) == base + OdString(L"_"))
              << OdAnsiString(name).c_str();
        }
        // Materials met by elements (palette ones) may come on top.
        EXPECT_GE(materials->numEntries(), records);
      });
}

TEST_F(Materials, MaterialsNoEntityUsesAreErasedWhenUnusedResourcesGo)
{
  // The property is set before the import begins. It takes a variant wrapped as an object, since
  // the dictionary holds objects.
  importer.properties()->putAt(OdString("EraseUnusedResources"), OdRxVariant::createObject(OdVariant(true)).get());
  OdSmartPtr<OdDgMaterialTableRecord> used = addMaterial(L"Used");
  OdSmartPtr<OdDgMaterialTableRecord> idle = addMaterial(L"Idle");
  DgnImportContextScope run(&importer, false);
  // Both materials are imported, which by itself does not count as use: Idle is still erased
  // below.
  importMaterials(importer, dgn.get(), drawing.get());
  const OdDbObjectId usedId = dictionary()->getAt(L"Used");
  const OdDbObjectId idleId = dictionary()->getAt(L"Idle");
  ASSERT_FALSE(usedId.isNull());
  ASSERT_FALSE(idleId.isNull());
  // An element drawn with the material marks it used.
  EXPECT_EQ(getMaterialForDgnMaterial(used->elementId(), drawing.get()), usedId);
  // The result is the number of objects erased, here Idle alone.
  EXPECT_EQ(importer.eraseUnusedResources(), 1u);
  // The ids were taken before the erasing and can still be asked about it afterwards, without
  // opening the objects.
  EXPECT_FALSE(usedId.isErased());
  EXPECT_TRUE(idleId.isErased());
}
