// The import run: its results, what it leaves behind (no context, no
// attached importer, the recompute switch and its module as they were),
// the drawing it makes or fills, the element importers attached during a
// run, the element map stack, the resources erased at its end and the
// warning per class of failed elements. Fixture DGN files are written by
// the test; the real drawings of the test data are run when present.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "module/DgElementKinds.h"
#include "module/DgModule.h"
#include "models/DgModelOperations.h"
#include "module/OdDgnImport.h"
#include "protocol/OdDgnImportPE.h"
#include "references/DgnReferenceImport.h"
#include "tags/DgnTagImport.h"
#include "text/DgnTextImport.h"
#include "references/DgReferenceAttachment.h"
#include "tables/DgTables.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The caller must keep the returned pointer, or use it within one expression, as long as the raw
// pointer taken from it is in use.
OdRxObjectPtr box(const OdVariant& v)
{
  return OdRxObjectPtr(OdRxVariant::createObject(v));
}

// A module that only counts its starts, standing for the dimension block
// recompute module.
int g_recomputeStarts = 0;
// Each load that really starts the module runs initApp once, so the counter tells a reload from a
// module that was merely left loaded.
class RecomputeModule : public OdRxModule
{
public:
  void initApp() override { ++g_recomputeStarts; }
  void uninitApp() override {}
};
// Has the signature registerStaticModule expects, so the linker can create the counting module
// under whatever name the test registers.
OdRxModule* createRecomputeModule(const OdString& name)
{
  return OdRxStaticModule<RecomputeModule>::createModule(name);
}

// An importer whose conversion always fails.
class FailingImportPE : public OdDgnImportPE
{
public:
  // Throws before touching either argument, which is why a test may pass a null block table
  // record.
  void convertElement(OdDgElement*, OdDbBlockTableRecord*) override { throw OdError(eInvalidInput); }
};

// Every test gets its own host services and an empty folder, and starts with the import module
// loaded. The services collect warnings over the whole test, so tests with several runs compare
// counts before and after a run.
class ImportRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The module is linked in statically, so its name has to be registered before loadModule can
    // find it.
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(module.isNull());
    services = OdDbHostAppServicesObject::create(&dbServices);
    // The process id keeps test processes running at the same time apart. Tests of one process
    // share the name, which works because TearDown removes the folder each time.
    folder = "/tmp/vt_import_run_" + std::to_string(::getpid());
    // Takes away an empty folder left under the same name. A folder with something in it stays, as
    // remove deletes only empty directories.
    std::remove(folder.c_str());
    ::mkdir(folder.c_str(), 0700);
  }
  void TearDown() override
  {
    // The files go first, since rmdir refuses a folder that is not empty. Names that were handed
    // out but never written are harmless here, because the result of remove is ignored.
    for (const std::string& f : files)
      std::remove(f.c_str());
    ::rmdir(folder.c_str());
    // The fixture's own reference is dropped before the unload, so no pointer into the module
    // outlives it.
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }

  // Only reserves a name and notes it for TearDown; nothing is created on disk. A file the test
  // writes without asking here for its path would keep the folder from being removed.
  std::string file(const std::string& name)
  {
    files.push_back(folder + "/" + name);
    return files.back();
  }

  // A DGN file of one model with `lines` lines, written by the library.
  std::string writeDgn(const std::string& name, int lines)
  {
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    // A new database has no models until it is initialized, and the default model opened on the
    // next line comes from this call.
    dgnDb->initialize();
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
    for (int i = 0; i < lines; ++i)
    {
      // Line i runs from (i, 0) to (i + 1, 2), so no two lines coincide and none has zero length.
      // Each one also takes a handle of its own, which the handle test relies on.
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(i, 0));
      line->setEndPoint(OdGePoint2d(i + 1, 2));
      model->addElement(line.get());
    }
    const std::string path = file(name);
    dgnDb->writeFile(OdString(path.c_str()));
    return path;
  }

  // Sets only the path and, unless told otherwise, the services; the other properties keep their
  // defaults. An empty path is put as an empty string, which is how the case without a path is
  // made.
  OdDgnImportPtr importerFor(const std::string& path, bool withServices = true)
  {
    OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    if (withServices)
      props->putAt(OdString("Services"), services.get());
    props->putAt(OdString("DgnPath"), box(OdVariant(OdString(path.c_str()))).get());
    return importer;
  }

  // What every run leaves, whatever its result.
  void expectCleanAfterRun()
  {
    // The assertion below leaves only this helper when it fails, so a calling test goes on with
    // its next statement.
    EXPECT_EQ(currentImportContext(), nullptr);
    ASSERT_NE(OdDgnImportPE::desc(), nullptr);
    // Looks at a leaf class and at the root. Lookup falls back to base classes, so an importer
    // left on the root alone would still show up on the line class.
    EXPECT_TRUE(OdDgLine2d::desc()->getX(OdDgnImportPE::desc()).isNull());
    EXPECT_TRUE(OdDgElement::desc()->getX(OdDgnImportPE::desc()).isNull());
    // New services have this switch on. A test that turns it off has to turn it on again before
    // calling this helper.
    EXPECT_TRUE(services->getRecomputeDimBlocksRequired());
  }

  // Members are destroyed in reverse order, so services goes before dbServices, the object it was
  // created over.
  TD_DGN_IMPORT::OdDgnImportModulePtr module;
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  std::string folder;
  std::vector<std::string> files;
};
} // namespace

TEST_F(ImportRun, ResultsAreZeroOneOrThreeAndEveryRunEndsClean)
{
  const std::string dgn = writeDgn("plan.dgn", 3);
  // The name ends in .dgn although the content is plain text, so the refusal has to come from
  // reading the content.
  const std::string notDgn = file("notes.dgn");
  std::ofstream(notDgn) << "this is no design file";
  // The row without services expects no warning because the run has nowhere to send one: the
  // fixture's services are watched, but that importer was never given them.
  const struct
  {
    const char* what;
    std::string path;
    bool services;
    OdUInt8 result;
    bool warned;
  } cases[] = {
      {"no services", dgn, false, 1, false},
      // The read raises its error: a failed run whose reason reaches the
      // services.
      {"a missing file", folder + "/missing.dgn", true, 1, true},
      {"a file that is no DGN file", notDgn, true, 1, true},
      {"no path", std::string(), true, 1, true},
      {"a DGN file", dgn, true, 0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgnImportPtr importer = importerFor(c.path, c.services);
    // All rows share one services object whose warnings add up, so only growth during this run
    // counts.
    const size_t warningsBefore = services->warnings().size();
    EXPECT_EQ(importer->import(), c.result);
    EXPECT_EQ(services->warnings().size() > warningsBefore, c.warned);
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    // The Database property is filled on success only. After a failed run it must still be null,
    // so a caller cannot take a half-made drawing for a result.
    EXPECT_EQ(db.isNull(), c.result != 0);
    expectCleanAfterRun();
  }
}

TEST_F(ImportRun, AMadeDrawingTakesHandlesPastTheDgnFilesAndAGivenOneIsFilled)
{
  const std::string dgn = writeDgn("plan.dgn", 40);
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  // Read back from the file and not taken from the writer, so the seed is the one an importer
  // meets when it reads this path.
  dgnDb->readFile(OdString(dgn.c_str()));
  const OdUInt64 seed = dgnDb->getHandleSeed();
  // Forty lines with a handle each put the seed at 41 or more. A tiny seed would let the
  // comparisons below pass even if no range were reserved.
  ASSERT_GT(seed, 40u);

  // Made by the run: its default objects come after the reserved range.
  OdDgnImportPtr made = importerFor(dgn);
  ASSERT_EQ(made->import(), 0);
  OdDbDatabasePtr db = OdDbDatabase::cast(made->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(db.isNull());
  // Model space and layer zero are objects a drawing creates for itself. With a seed of 41 their
  // handles have to be 42 or higher, which leaves the lower ones for objects made from DGN
  // elements.
  EXPECT_GT(OdUInt64(db->getModelSpaceId().handle()), seed);
  EXPECT_GT(OdUInt64(db->getLayerZeroId().handle()), seed);
  EXPECT_TRUE(db->getLWDISPLAY());
  // A transaction left open by the run would keep its changes pending for whoever uses the drawing
  // next.
  EXPECT_EQ(db->numActiveTransactions(), 0);

  // Given a DGN database, the path is not read; given a drawing, it is the
  // one filled, with what it held.
  OdDbDatabasePtr given = OdDbDatabase::createObject();
  // Noted before the run, so the check afterwards can tell a drawing that was filled from one
  // whose contents were replaced.
  const OdDbObjectId modelSpace = given->getModelSpaceId();
  // No such file exists. A run that tried to read it would end with result 1, as a missing file
  // does, so the 0 below shows that the given database was used.
  OdDgnImportPtr filled = importerFor(folder + "/never-read.dgn");
  filled->properties()->putAt(OdString("DgnDatabase"), dgnDb.get());
  filled->properties()->putAt(OdString("Database"), given.get());
  filled->properties()->putAt(OdString("DgnServices"), dgnServices.get());
  ASSERT_EQ(filled->import(), 0);
  // Compares pointers: the run must hand back the caller's own drawing and not a copy of it.
  EXPECT_EQ(filled->properties()->getAt(OdString("Database")).get(), given.get());
  EXPECT_EQ(given->getModelSpaceId(), modelSpace);
  EXPECT_TRUE(given->getLWDISPLAY());
  expectCleanAfterRun();
}

// The header's seed is the handle given last, and the record given it is
// in use: the level that holds it keeps it as its layer's handle, while the
// drawing's own objects take handles past it.
TEST_F(ImportRun, TheDgnRecordGivenTheNewestHandleKeepsItAndTheDrawingGoesPastIt)
{
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  dgnDb->initialize();
  OdDgLevelTablePtr levels = dgnDb->getLevelTable(kDgOpenForWrite);
  ASSERT_FALSE(levels.isNull());
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Newest"), 0).get());
  ASSERT_FALSE(level.isNull());
  const OdUInt64 newest = levels->add(level.get(), true).getHandle();
  ASSERT_NE(newest, 0u);
  // The case depends on the level holding the highest handle of the database. If some later object
  // held it, the boundary checked below would not be tested.
  ASSERT_EQ(dgnDb->getHandleSeed(), newest);

  OdDgnImportPtr run = importerFor(folder + "/never-read.dgn");
  run->properties()->putAt(OdString("DgnDatabase"), dgnDb.get());
  run->properties()->putAt(OdString("DgnServices"), dgnServices.get());
  ASSERT_EQ(run->import(), 0);
  OdDbDatabasePtr db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(db.isNull());
  // Strictly greater on purpose. If the level had handle 30, layer 30 belongs to it and the
  // drawing's own objects may start at 31; reserving only up to 29 would make both claim 30.
  EXPECT_GT(OdUInt64(db->getModelSpaceId().handle()), newest);
  EXPECT_GT(OdUInt64(db->getLayerZeroId().handle()), newest);
  OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
  ASSERT_FALSE(layers.isNull());
  const OdDbObjectId layer = layers->getAt(OdString("Newest"));
  ASSERT_FALSE(layer.isNull());
  // The layer takes over the level's handle unchanged, which works only if no default object of
  // the drawing was given that handle first.
  EXPECT_EQ(OdUInt64(layer.handle()), newest);
  expectCleanAfterRun();
}

TEST_F(ImportRun, TheRecomputeSwitchAndItsModuleComeBackAsTheyWere)
{
  const std::string dgn = writeDgn("plan.dgn", 1);
  const OdString kModule(L"RecomputeDimBlock");
  odrxDynamicLinker()->registerStaticModule(kModule, createRecomputeModule);
  // The first row traced: the module is loaded and the switch is on, the run unloads the one and
  // turns off the other, converts, then restores both. That gives one load and one start. The
  // second row ends with no load, because the module is brought back only together with a switch
  // that was on.
  const struct
  {
    const char* what;
    bool recomputeAfterImport;
    bool switchBefore;
    bool moduleLoaded;
    bool switchAfter;
    OdUInt32 loadsAfter;
    int startsDuringRun; // the run's own reload
  } cases[] = {
      {"switched off and on again, the module reloaded", false, true, true, true, 1, 1},
      {"off before the run: the module stays unloaded", false, false, true, false, 0, 0},
      {"a module never loaded is not loaded by the run", false, true, false, true, 0, 0},
      {"recomputed after the import: nothing touched", true, false, true, false, 1, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Loads are counted, so a single unload may not be enough; the loop brings each row back to a
    // module that is not loaded at all.
    while (odrxDynamicLinker()->numLoads(kModule) > 0)
      odrxDynamicLinker()->unloadModule(kModule);
    if (c.moduleLoaded)
      odrxDynamicLinker()->loadModule(kModule);
    // Reset after the load above, which itself starts the module. Set earlier, the counter would
    // include the test's own start, and the first row would read 2 instead of 1.
    g_recomputeStarts = 0;
    // The services are shared by the rows, so the switch is set anew for each and not taken over
    // from the row before.
    services->setRecomputeDimBlocksRequired(c.switchBefore);
    OdDgnImportPtr importer = importerFor(dgn);
    importer->properties()->putAt(OdString("RecomputeDimensionsAfterImport"), box(OdVariant(c.recomputeAfterImport)).get());
    EXPECT_EQ(importer->import(), 0);
    EXPECT_EQ(services->getRecomputeDimBlocksRequired(), c.switchAfter);
    // The load count and the start count are both needed: a module that was never unloaded also
    // shows one load, but no start during the run, as in the last row.
    EXPECT_EQ(odrxDynamicLinker()->numLoads(kModule), c.loadsAfter);
    EXPECT_EQ(g_recomputeStarts, c.startsDuringRun);
  }
  while (odrxDynamicLinker()->numLoads(kModule) > 0)
    odrxDynamicLinker()->unloadModule(kModule);
  // The last row leaves the switch off, while the helper on the next line expects it on.
  services->setRecomputeDimBlocksRequired(true);
  expectCleanAfterRun();
}

TEST_F(ImportRun, DuringARunEveryClassCarriesTheImporterOfItsRowOrOfItsNearestBase)
{
  OdRxClass* protocol = OdDgnImportPE::desc();
  // Attaches the importers directly, without a run, because a run detaches them again before it
  // returns and nothing could be looked at. The argument is false for whole text nodes and true
  // for exploding them.
  registerElementImportPEs(false);
  // The second row has no importer of its own and must resolve to the one on the root class. The
  // others show that a row on a class wins over what it would inherit.
  const struct
  {
    const char* what;
    OdRxClass* dgnClass;
    OdRxObject* importer;
  } cases[] = {
      {"the generic conversion at the root", OdDgElement::desc(), baseElementImporter()},
      {"a class without a row inherits it", OdDgGraphicsElement::desc(), baseElementImporter()},
      {"point clouds are dropped", OdDgMeshPointCloud::desc(), ignoredElementImporter()},
      {"references have their own importer", OdDgReferenceAttachmentHeader::desc(), referenceAttachmentImporter()},
      {"radius dimensions become drawing dimensions", OdDgDimRadius::desc(), radiusDimensionImporter()},
      {"tags have their own importer", OdDgTagElement::desc(), tagImporter()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Compares identity, so the importer has to be the very object its accessor returns and not
    // another one of the same type.
    EXPECT_EQ(c.dgnClass->getX(protocol).get(), c.importer);
  }
  // A second attachment replaces, never stacks.
  registerElementImportPEs(true);
  EXPECT_EQ(OdDgMeshPointCloud::desc()->getX(protocol).get(), ignoredElementImporter());
  // One detach after two attachments must leave nothing behind. If attachments stacked, the first
  // set would reappear in the loop below.
  unregisterElementImportPEs();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.dgnClass->getX(protocol).isNull());
  }
  // Read after the detach, so the number does not depend on importers being attached at the
  // moment.
  EXPECT_GT(registeredImportClassCount(), 30u);
}

TEST_F(ImportRun, TheElementMapKeepsTheSameHandleOfTwoDatabasesApart)
{
  DgnImporterPtr importer = DgnImporter::createObject();
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr one = dgnServices->createDatabase(), other = dgnServices->createDatabase();
  one->initialize();
  other->initialize();
  // Ids a and b have the same handle in different databases, while a and c have different handles
  // in the same one. Together they show that the map's key needs both parts.
  const OdDgElementId a = one->getDefaultModelId(), b = other->getDefaultModelId(), c = one->getLevelTableId();
  // Two databases initialized alike give their default models the same handle. If that changed,
  // the test would no longer cover a collision, so it stops here.
  ASSERT_EQ(a.getHandle(), b.getHandle());
  const OdDbObjectId first = db->getLayerZeroId(), second = db->getTextStyleStandardId();
  OdDgnImportPathData r;
  r.objectIds.push_back(first);
  importer->setImportedPath(a, r);
  // Only a has been recorded so far. A map keyed by the handle alone would return its object for b
  // as well.
  EXPECT_TRUE(importer->getImportedObjectId(b).isNull());
  EXPECT_TRUE(importer->getImportedObjectId(c).isNull());
  // The same local record is reused for b, and the entry for a must still name the first object
  // afterwards, so entries must not depend on the caller's record.
  r.objectIds[0] = second;
  importer->setImportedPath(b, r);
  EXPECT_EQ(importer->getImportedObjectId(a), first);
  EXPECT_EQ(importer->getImportedObjectId(b), second);
  // Another id of the same element finds the one record and replaces it.
  r.objectIds[0] = db->getLinetypeContinuousId();
  // Builds a second id object from the handle. It has to find the entry made with the first one,
  // so the lookup must go by database and handle and not by the id object.
  importer->setImportedPath(one->getElementId(a.getHandle()), r);
  EXPECT_EQ(importer->getImportedObjectId(a), db->getLinetypeContinuousId());
  EXPECT_EQ(importer->getImportedObjectId(b), second);
}

TEST_F(ImportRun, TheElementMapIsSavedAndRestoredAroundANestedImport)
{
  DgnImporterPtr importer = DgnImporter::createObject();
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  dgnDb->initialize();
  const OdDgElementId a = dgnDb->getDefaultModelId(), b = dgnDb->getLevelTableId();
  // Builds a record with a single object id, where the flag says whether the record counts as
  // valid.
  auto record = [](const OdDbObjectId& id, bool valid) {
    OdDgnImportPathData r;
    r.objectIds.push_back(id);
    r.wholeElement = valid;
    return r;
  };
  const OdDbObjectId first = db->getLayerZeroId(), second = db->getTextStyleStandardId();

  importer->popElementMap(); // nothing saved: nothing changes
  importer->setImportedPath(a, record(first, true));
  EXPECT_EQ(importer->getImportedObjectId(a), first);

  // Saves the current map and goes on with an empty one, so a nested import does not find objects
  // made for the outer one, even for the same element id.
  importer->pushElementMap();
  EXPECT_TRUE(importer->getImportedObjectId(a).isNull());
  importer->setImportedPath(a, record(second, true));
  importer->setImportedPath(b, record(second, true));
  importer->pushElementMap();
  // Counts the saved maps and not the one in use: after two pushes there are three maps altogether
  // and the depth is 2.
  EXPECT_EQ(importer->elementMapDepth(), 2u);
  EXPECT_TRUE(importer->getImportedObjectId(b).isNull());
  importer->popElementMap();
  // The maps come back in reverse order: the first pop returns to the one where a and b name the
  // second object, and the next pop to the one where a names the first.
  EXPECT_EQ(importer->getImportedObjectId(a), second);
  importer->popElementMap();
  EXPECT_EQ(importer->getImportedObjectId(a), first);
  OdDgnImportPathData back;
  // The nested map held b, the outer one never did. An entry found here would mean that popping
  // merges the maps instead of replacing the current one.
  EXPECT_FALSE(importer->getImportedPath(b, back));
  // One pop more than there were pushes. With nothing saved the current map has to stay as it is
  // and not be emptied.
  importer->popElementMap();
  EXPECT_EQ(importer->getImportedObjectId(a), first);

  // A record that is not valid names nothing; a valid one without a path
  // is an inconsistency.
  importer->setImportedPath(b, record(second, false));
  EXPECT_TRUE(importer->getImportedObjectId(b).isNull());
  // A default record counts as valid but holds no object ids, so there is no element to return and
  // the lookup raises eInvalidIndex instead of giving a null id.
  importer->setImportedPath(b, OdDgnImportPathData());
  try
  {
    importer->getImportedObjectId(b);
    // Reached only if the lookup above did not throw; without it, a missing error would pass
    // unnoticed.
    ADD_FAILURE() << "no error for a valid record without a path";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
}

TEST_F(ImportRun, UnusedResourcesAreErasedAsFarAsTheyCanBe)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  auto addStyle = [&](const char* name) {
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OdString(name));
    return styles->add(style.get());
  };
  // Three styles for three outcomes: one that gets marked as used, one that may go, and one that
  // is erased already when the importer comes to it.
  const OdDbObjectId used = addStyle("Used"), unused = addStyle("Unused"), gone = addStyle("Gone");
  const OdDbObjectId standard = db->getTextStyleStandardId();
  gone.openObject(OdDb::kForWrite)->erase();

  // The pass that keeps everything runs first. The other way round, the unused style would already
  // be gone and the keeping pass would prove nothing.
  for (bool erase : {false, true})
  {
    SCOPED_TRACE(erase ? "erasing unused resources" : "keeping them");
    DgnImporterPtr importer = DgnImporter::createObject();
    importer->properties()->putAt(OdString("EraseUnusedResources"), box(OdVariant(erase)).get());
    // The standard style and a null id are offered as well, so the importer meets entries it can
    // never erase.
    for (const OdDbObjectId& id : {used, unused, gone, standard, OdDbObjectId()})
      importer->addResource(id);
    importer->markResourceUsed(used);
    importer->markResourceUsed(db->getLayerZeroId()); // never entered: stays out
    // With the switch on, three of the five offered ids remain after one is marked used. With it
    // off the list stays empty, so nothing can be erased by accident.
    EXPECT_EQ(importer->unusedResources().size(), erase ? 3u : 0u);
    // The result counts what was really erased and not what was listed. Of the three entries left
    // only the style named Unused goes: the style named Gone is erased already and the standard
    // one is kept.
    EXPECT_EQ(importer->eraseUnusedResources(), erase ? 1u : 0u);
    EXPECT_FALSE(used.isErased());
    EXPECT_EQ(unused.isErased(), erase);
    // The standard style stays whatever was asked.
    EXPECT_FALSE(standard.isErased());
  }
}

TEST_F(ImportRun, AFailingElementIsContainedAndEachClassIsWarnedOnceWithItsCount)
{
  const std::string dgn = writeDgn("plan.dgn", 1);
  OdDgnImportPtr run = importerFor(dgn);
  // The module hands out the public interface; the cast reaches the counting methods, which exist
  // on the implementation class alone.
  DgnImporter* importer = static_cast<DgnImporter*>(run.get());

  // The protocol's own containment: the failure does not reach the caller.
  // It runs under an importer of its own, whose counts are not the ones
  // checked below.
  FailingImportPE failing;
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  OdDgnImportPtr containing = importerFor(dgn);
  {
    // Failures are booked on the importer of the current context, so one is pushed by hand to
    // stand for a running import. It has to be popped again, or it would still be current when the
    // real run starts.
    pushImportContext(static_cast<DgnImporter*>(containing.get()), false);
    setImportInvisibleElements(true);
    EXPECT_NO_THROW(failing.runImport(line.get(), nullptr));
    popImportContext();
  }

  // Entered before the run and reported at its end. The file holds one good line, so every count
  // in the warnings comes from these three calls: two for the line class and one for the arc
  // class.
  importer->countElementError(OdString("OdDgLine2d"), OdString("bad points"));
  importer->countElementError(OdString("OdDgLine2d"), OdString("bad again"));
  importer->countElementError(OdString("OdDgArc2d"), OdString("no radius"));
  ASSERT_EQ(run->import(), 0);
  // The services are new in this test and nothing ran before, so the total is exactly one warning
  // per class, however many elements of it failed.
  ASSERT_EQ(services->warnings().size(), 2u);
  // Joined into one text, so the checks do not depend on the order in which the classes are
  // reported.
  std::string all = services->warnings()[0] + "\n" + services->warnings()[1];
  EXPECT_NE(all.find("2 element(s) of class OdDgLine2d"), std::string::npos) << all;
  EXPECT_NE(all.find("bad points"), std::string::npos) << all;
  // Only the first description of a class is kept. The second failure raises the count to 2 but
  // leaves no text of its own.
  EXPECT_EQ(all.find("bad again"), std::string::npos) << all;
  EXPECT_NE(all.find("1 element(s) of class OdDgArc2d"), std::string::npos) << all;

  // The next run starts counting afresh.
  ASSERT_EQ(run->import(), 0);
  // Still the two from the first run. Counts carried over would repeat both warnings and give
  // four.
  EXPECT_EQ(services->warnings().size(), 2u);

  // The contained failures were counted by the importer they ran under,
  // under the element's class, with the error's description.
  DgnImporter* counting = static_cast<DgnImporter*>(containing.get());
  ASSERT_EQ(counting->elementErrors().size(), 1u);
  EXPECT_EQ(counting->elementErrors().begin()->first, OdDgLine2d::desc()->name());
  // The single throw above gives a count of 1. The three failures booked on the other importer
  // must not appear here, which shows that counts belong to an importer and are not shared.
  EXPECT_EQ(counting->elementErrors().begin()->second, 1u);
}

TEST_F(ImportRun, EveryRealDrawingTheLibraryReadsImportsAndTheOthersGiveThree)
{
  const std::vector<std::string> paths = dgntest::v8TestFiles();
  // The drawings are optional, so a machine without them skips the test instead of failing it.
  if (paths.empty())
    GTEST_SKIP() << "no test data";
  int imported = 0;
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    // Readability is found out by a plain read with services of its own, so the expected result
    // comes from the library and not from a list that has to be kept up to date.
    bool readable = true;
    {
      OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
      try
      {
        dgnServices->createDatabase()->readFile(OdString(path.c_str()));
      }
      catch (const OdError&)
      {
        readable = false;
      }
    }
    OdDgnImportPtr importer = importerFor(path);
    const OdUInt8 result = importer->import();
    EXPECT_EQ(result, readable ? 0 : 3);
    if (result == 0)
    {
      ++imported;
      EXPECT_FALSE(importer->properties()->getAt(OdString("Database")).isNull());
    }
    expectCleanAfterRun();
  }
  // Without this the test would also pass if the library could no longer read a single one of the
  // files.
  EXPECT_GT(imported, 0);
}

TEST_F(ImportRun, TheDefaultLayoutsGoOnlyPastTwoLayoutsAndOnlyThoseThatAreThere)
{
  OdDbDatabasePtr db = dbServices.createDatabase(false);
  db->initialize();
  OdDbLayoutManager* layouts = dbServices.layoutManager();
  const int start = layouts->countLayouts(db.get());
  // The case below needs a drawing that is not past the limit; with more layouts at the start, the
  // default ones would rightly be dropped.
  ASSERT_LE(start, 2);
  // Not past two: nothing goes.
  EXPECT_FALSE(DgnImporter::dropDefaultLayouts(services.get(), db.get()));
  EXPECT_EQ(layouts->countLayouts(db.get()), start);
  layouts->createLayout(db.get(), OdString("Sheet A"));
  layouts->createLayout(db.get(), OdString("Sheet B"));
  // Looked up before the drop, because which default layouts a new drawing has is up to the
  // library, and the count at the end depends on it.
  const bool hadLayout1 = !layouts->findLayoutNamed(db.get(), OdString("Layout1")).isNull();
  const bool hadLayout2 = !layouts->findLayoutNamed(db.get(), OdString("Layout2")).isNull();
  ASSERT_GT(layouts->countLayouts(db.get()), 2);
  // One the drawing lacks is no error.
  ASSERT_FALSE(hadLayout1 && hadLayout2);
  EXPECT_TRUE(DgnImporter::dropDefaultLayouts(services.get(), db.get()));
  EXPECT_TRUE(layouts->findLayoutNamed(db.get(), OdString("Layout1")).isNull());
  EXPECT_TRUE(layouts->findLayoutNamed(db.get(), OdString("Layout2")).isNull());
  EXPECT_FALSE(layouts->findLayoutNamed(db.get(), OdString("Sheet A")).isNull());
  // Two sheets are added and the default layouts that existed are taken away. With 2 at the start
  // and only Layout1 present that is 2 + 2 - 1 - 0 = 3.
  EXPECT_EQ(layouts->countLayouts(db.get()), start + 2 - int(hadLayout1) - int(hadLayout2));
}

TEST_F(ImportRun, RunsOnTwoThreadsFollowOneAnother)
{
  const std::string dgn = writeDgn("plan.dgn", 20);
  // Both importers are set up on this thread and share the fixture's services and the same input
  // file, so only the runs themselves meet on the two threads.
  OdDgnImportPtr first = importerFor(dgn), second = importerFor(dgn);
  // Neither starts at 0, so a thread that never stored its result cannot pass for a successful
  // run. Each thread writes its own variable, and both are read only after the joins.
  OdUInt8 a = 9, b = 9;
  std::thread one([&] { a = first->import(); });
  std::thread two([&] { b = second->import(); });
  one.join();
  two.join();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  expectCleanAfterRun();
}

TEST_F(ImportRun, AStyleTheDrawingHeldBeforeTheRunIsNeverErasedAsUnused)
{
  const std::string dgn = writeDgn("plan.dgn", 2);
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(OdString("Matched"));
  const OdDbObjectId matched = styles->add(style.get());
  // An opened object stays open as long as its smart pointer holds it, so the table and the style
  // are let go before the run works on the same drawing.
  styles.release();
  style.release();

  OdDgnImportPtr run = importerFor(dgn);
  run->properties()->putAt(OdString("Database"), db.get());
  // Set before the style is entered, since the list of unused resources stays empty while this
  // switch is off.
  run->properties()->putAt(OdString("EraseUnusedResources"), box(OdVariant(true)).get());
  DgnImporter* importer = static_cast<DgnImporter*>(run.get());
  // Stands for an importer that matched a DGN style to one the drawing already had: it is entered
  // as a resource, yet it belongs to the drawing.
  importer->addResource(matched);
  // Makes sure the style really is a candidate; otherwise its survival below would prove nothing.
  ASSERT_EQ(importer->unusedResources().size(), 1u);
  ASSERT_EQ(run->import(), 0);
  EXPECT_FALSE(matched.isErased());
  // Consumed by the end of the run.
  EXPECT_TRUE(importer->unusedResources().empty());
}

TEST_F(ImportRun, TheDgnServicesArePreparedOnlyForAFileOfTheRunsOwn)
{
  const std::string dgn = writeDgn("plan.dgn", 1);
  // Both rows start from OWN_FONT and kMtDisplay. The first must end with the run's font and the
  // loading bit in place of the display bit, the second with the old font and no bits, as loading
  // on several threads is switched off there.
  const struct
  {
    const char* what;
    bool giveDatabase;
    bool multiThreaded;
    const char* fastFontAfter;
    OdUInt16 optionsAfter;
  } cases[] = {
      {"a file the run reads", false, true, "RUN_FONT", OdDgHostAppServices::kMtLoading},
      {"a database given: the services keep their settings", true, false, "OWN_FONT", 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    dgnServices->setFastFont(OdString("OWN_FONT"));
    dgnServices->setOptionFlags(OdDgHostAppServices::kMtDisplay);
    OdDgnImportPtr run = importerFor(dgn);
    OdRxDictionaryPtr props = run->properties();
    props->putAt(OdString("DgnServices"), dgnServices.get());
    props->putAt(OdString("dgnFastFont"), box(OdVariant(OdString("RUN_FONT"))).get());
    props->putAt(OdString("EnableDgnFileMTLoading"), box(OdVariant(c.multiThreaded)).get());
    OdDgDatabasePtr given;
    if (c.giveDatabase)
    {
      // Created by the same services the run is given, and read before the run, so the run has no
      // file of its own to prepare them for.
      given = dgnServices->createDatabase();
      given->readFile(OdString(dgn.c_str()));
      props->putAt(OdString("DgnDatabase"), given.get());
    }
    EXPECT_EQ(run->import(), 0);
    EXPECT_EQ(dgnServices->getFastFont(), OdString(c.fastFontAfter));
    // The loading switch is the run's either way; the other bits are
    // cleared.
    EXPECT_EQ(dgnServices->getOptionFlags(), c.optionsAfter);
  }
}

TEST_F(ImportRun, OnlyModelSpaceIsImportedWithoutPaperModelsOrWithoutSheets)
{
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr plain = dgnServices->createDatabase();
  plain->initialize();
  OdDgDatabasePtr withSheet = dgnServices->createDatabase();
  withSheet->initialize();
  OdSmartPtr<OdDgSheetModel> sheet = OdDgSheetModel::createObject();
  // Adding the sheet to the model table is what sets this database apart from the plain one; the
  // check after it confirms that the sheet received an id.
  withSheet->getModelTable(kDgOpenForWrite)->add(sheet.get());
  ASSERT_FALSE(sheet->elementId().isNull());
  // Model space stands alone if either condition holds, so each is tested by itself and the last
  // row has neither.
  const struct
  {
    const char* what;
    OdDgDatabase* db;
    bool paperModels;
    bool modelSpaceOnly;
  } cases[] = {
      {"paper models not wanted", withSheet.get(), false, true},
      {"no sheet model to import", plain.get(), true, true},
      {"a sheet model to import", withSheet.get(), true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    DgnImporterPtr importer = DgnImporter::createObject();
    importer->properties()->putAt(OdString("ImportPaperSpaceModels"), box(OdVariant(c.paperModels)).get());
    // The flag is kept in the current import context, so one has to be pushed before the flag can
    // be set or read.
    pushImportContext(importer.get(), false);
    // Starts from the opposite of the expected answer. A check that left the flag alone would then
    // fail in every row, whichever value is expected.
    setNoSheetModelsImported(!c.modelSpaceOnly);
    importer->checkSheetModels(c.db);
    EXPECT_EQ(getNoSheetModelsImported(), c.modelSpaceOnly);
    popImportContext();
  }
}

TEST_F(ImportRun, TheTextNodeBracketMakesWholeNodesOnlyWhereTheRunExplodesThem)
{
  OdRxClass* protocol = OdDgnImportPE::desc();
  const struct
  {
    bool explode;
    bool switched;
    OdRxObject* inside2d;
    OdRxObject* inside3d;
    OdRxObject* after2d;
  } cases[] = {
      // Exploding runs switch to whole nodes inside the bracket and back.
      {true, true, textNode2dImporter(), textNode3dImporter(), textNode2dExplodeImporter()},
      // Otherwise whole nodes are in force already and nothing changes.
      {false, false, textNode2dImporter(), textNode3dImporter(), textNode2dImporter()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.explode ? "exploding run" : "whole-node run");
    // The path is empty because this run is never started; the importer is needed only for its
    // properties and for the switching methods.
    OdDgnImportPtr run = importerFor(std::string());
    run->properties()->putAt(OdString("ExplodeTextNodes"), box(OdVariant(c.explode)).get());
    DgnImporter* importer = static_cast<DgnImporter*>(run.get());
    // Attached with the same choice the property holds, as the switching methods go by the
    // property and expect the matching importers to be in place.
    registerElementImportPEs(c.explode);
    const bool switched = importer->setTextNodeImportPE();
    EXPECT_EQ(switched, c.switched);
    EXPECT_EQ(OdDgTextNode2d::desc()->getX(protocol).get(), c.inside2d);
    EXPECT_EQ(OdDgTextNode3d::desc()->getX(protocol).get(), c.inside3d);
    // Switching back is tied to the returned flag. Doing it in a whole-node run would leave that
    // run exploding nodes it should keep whole.
    if (switched)
      importer->setTextNodeExplodePE();
    EXPECT_EQ(OdDgTextNode2d::desc()->getX(protocol).get(), c.after2d);
    unregisterElementImportPEs();
    EXPECT_TRUE(OdDgTextNode2d::desc()->getX(protocol).isNull());
  }
}

// A file whose first model is a sheet: without the active model, model
// space takes the first model that is not a sheet, and the sheet becomes a
// layout of its name. The file is read back, so the sheet is known as one
// by what the read makes of it.
TEST_F(ImportRun, ModelSpaceTakesTheFirstModelOfAFileThatIsNoSheet)
{
  const std::string dgn = file("sheet-first.dgn");
  {
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->initialize();
    // The default model is no sheet and would come first, so it is erased to make the sheet added
    // below the first model.
    dgnDb->eraseElement(dgnDb->getDefaultModelId());
    auto addModel = [&](OdDgModel* model, const char* name, int lines) {
      model->setName(OdString(name));
      odDgModelTableAdd(dgnDb.get(), model, false);
      for (int i = 0; i < lines; ++i)
      {
        OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
        line->setStartPoint(OdGePoint2d(i, 0));
        line->setEndPoint(OdGePoint2d(i + 1, 2));
        model->addElement(line.get());
      }
    };
    OdSmartPtr<OdDgSheetModel> sheet = OdDgSheetModel::createObject();
    // One line in the sheet and three in the design model, so the number of entities in model
    // space tells which of the two was taken.
    addModel(sheet.get(), "Sheet A", 1);
    OdDgModelPtr design = OdDgModel::createObject();
    addModel(design.get(), "Design", 3);
    dgnDb->writeFile(OdString(dgn.c_str()));
  }
  OdDgnImportPtr run = importerFor(dgn);
  // By default the active model goes to model space; turned off, the run has to choose a model by
  // itself.
  run->properties()->putAt(OdString("ImportActiveModelToModelSpace"), box(OdVariant(false)).get());
  ASSERT_EQ(run->import(), 0);
  OdDbDatabasePtr db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(db.isNull());
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  ASSERT_FALSE(space.isNull());
  int entities = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    ++entities;
  // Three is the design model's count. One would mean the sheet was taken, and four that both
  // ended up in the same space.
  EXPECT_EQ(entities, 3);
  EXPECT_FALSE(db->findLayoutNamed(OdString("Sheet A")).isNull());
}

namespace
{
// The names of the drawing's layouts besides model space.
std::set<std::wstring> paperLayoutNames(OdDbDatabase& db)
{
  std::set<std::wstring> names;
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(db.getBlockTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecordId().openObject().get());
    // Ordinary blocks are in the same table, so only blocks that belong to a layout count. Model
    // space is one of them and is left out by its id.
    if (block.isNull() || !block->isLayout() || block->objectId() == db.getModelSpaceId())
      continue;
    OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObject().get());
    if (!layout.isNull())
      names.insert(layout->getLayoutName().c_str());
  }
  return names;
}
} // namespace

// The drawings of the test data that have sheets: with paper models asked
// for, every sheet model but the active one (model space takes that) becomes
// a layout of its name; without them no sheet does.
TEST_F(ImportRun, EachSheetOfARealDrawingBecomesALayoutWhenPaperModelsAreWanted)
{
  int read = 0;
  size_t checked = 0;
  // The list names known drawings together with their sheet counts. Files that are absent are
  // passed over, and read tells at the end whether there were any.
  for (const dgntest::V8SheetFile& c : dgntest::v8SheetFiles())
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/" + c.file;
    if (access(path.c_str(), R_OK) != 0)
      continue;
    SCOPED_TRACE(c.file);
    ++read;
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->readFile(OdString(path.c_str()));
    std::set<std::wstring> sheets;
    int sheetCount = 0;
    for (const OdDgModelPtr& m : dgnDb->models())
      if (m->isKindOf(OdDgSheetModel::desc()))
      {
        ++sheetCount;
        // The active model is left out even if it is a sheet, because it goes to model space and
        // gets no layout of its own. It still counts in sheetCount, which covers all sheets of the
        // file.
        if (m->elementId() != dgnDb->getActiveModelId())
          sheets.insert(m->getName().c_str());
      }
    EXPECT_EQ(sheetCount, c.sheets);
    checked += sheets.size();
    // Each drawing is imported twice from its file with a new importer, so the second pass sees
    // nothing of the first.
    for (int paper = 0; paper < 2; ++paper)
    {
      SCOPED_TRACE(paper ? "paper models wanted" : "no paper models");
      OdDgnImportPtr importer = importerFor(path);
      importer->properties()->putAt(OdString("ImportPaperSpaceModels"), box(OdVariant(paper == 1)).get());
      ASSERT_EQ(importer->import(), 0);
      OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
      ASSERT_FALSE(db.isNull());
      const std::set<std::wstring> layouts = paperLayoutNames(*db);
      // Both sides are compared as truth values: with paper models each sheet name must be among
      // the layouts, and without them none may be.
      for (const std::wstring& sheet : sheets)
        EXPECT_EQ(paper == 1, layouts.count(sheet) == 1) << OdString(sheet.c_str()).toUtf8();
      expectCleanAfterRun();
    }
  }
  if (read == 0)
    GTEST_SKIP() << "no test drawings with sheets";
  // Drawings whose only sheet is the active model add nothing to the set. If all were like that,
  // the loops above would have compared nothing.
  EXPECT_GT(checked, 0u) << "every sheet is its drawing's active model";
}
