// Real drawings: the XData linkages their elements carry read through the
// module without failing, and a whole import run, as the converter makes
// it, never loads the module (DWG and DXF attachments stay undrawn there).
#include <algorithm>
#include <filesystem>
#include <map>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "DbDrawExtents.h"
#include "DwgModuleTestKit.h"
#include "OdDbHostAppServicesObject.h"
#include "OdVariant.h"
#include "elements/DgElementXData.h"
#include "module/OdDgnImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "tables/DgTableRecord.h"

using namespace dwgtest;

// The counters sit outside the callbacks, which capture by reference, so they add up over all the
// files. A run that reads no file, or finds no marked element, ends as skipped; once an element is
// marked, the checks on its applications have to hold.
TEST_F(ModuleTest, TheXDataLinkagesOfRealDrawingsReadAsWholeApplications)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::size_t marked = 0, chains = 0, named = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      // Returning here leaves only this element's callback, and the walk goes on with the next
      // one.
      if (!e->hasLinkage(OdDgElementXDataPE::kMarkerLinkageId))
        return;
      ++marked;
      // Read without an application's name, the element answers with one chain that can hold the
      // groups of several applications in a row.
      OdResBufPtr all = OdResBuf::cast(odDgElementXData(e.get(), OdString()).get());
      // A marked element may still give no chain. It counts in marked but not in chains, so the
      // two recorded numbers can differ.
      if (all.isNull())
        return;
      // In DXF, group 1001 carries a registered application's name and opens that application's
      // data, so the loop below finds the applications by it.
      ++chains;
      // Every chain starts with an application, and each application named
      // there answers on its own.
      EXPECT_EQ(all->restype(), 1001);
      // Every application has a name: its record's, or the one made for a
      // handle the file does not hold.
      for (const OdResBuf* rb = all.get(); rb; rb = rb->next())
        if (rb->restype() == 1001)
        {
          // EXPECT reports an empty name but does not stop the callback, so the test after it is
          // needed to keep that name out of the count and out of the read by name.
          EXPECT_FALSE(rb->getString().isEmpty());
          if (rb->getString().isEmpty())
            continue;
          ++named;
          EXPECT_FALSE(dwg()->getXData(e.get(), rb->getString()).isNull());
        }
    });
  });
  if (read == 0)
    GTEST_SKIP() << "no V8 drawings below " << VT_TESTDATA;
  // Past this point at least one element is marked, so finding no named application is a failure
  // and not a reason to skip.
  if (marked == 0)
    GTEST_SKIP() << "no element of the V8 drawings carries XData";
  RecordProperty("elements with XData linkages", int(marked));
  RecordProperty("elements with XData", int(chains));
  // The application handles, most significant byte first, name the files'
  // own RegApp records.
  EXPECT_GT(named, 0u);
  RecordProperty("named applications", int(named));
}

TEST_F(ModuleTest, EveryRegisteredApplicationOfTheRealDrawingsReadsWithItsName)
{
  // Some writers store these records with an attribute offset past their
  // end; their names are read all the same.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::size_t records = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdSmartPtr<OdDgRegAppTable> table = db->getRegAppTable();
    // A database without the table is passed over. It still counts as read, and only the total
    // over all files must be above zero.
    if (table.isNull())
      return;
    for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    {
      OdDgTableRecordPtr record = OdDgTableRecord::cast(it->item().openObject().get());
      // A fatal assertion returns from the enclosing function, here the callback. It ends the
      // check of this file's records, and the remaining files are still visited.
      ASSERT_FALSE(record.isNull());
      ++records;
      // The name is looked up again in the same table below. That comparison also demands unique
      // names: of two records sharing one, at least one would get the other's id back.
      const OdString name = record->getName();
      EXPECT_FALSE(name.isEmpty()) << std::hex << record->elementId().getHandle();
      // The table finds the record by that name.
      EXPECT_EQ(table->getAt(name), record->elementId());
    }
  });
  if (read == 0)
    GTEST_SKIP() << "no V8 drawings below " << VT_TESTDATA;
  EXPECT_GT(records, 0u);
  RecordProperty("registered applications", int(records));
}

// A plain TEST without the ModuleTest fixture, because the checks need a program in which nothing
// but the import run itself could have loaded the DWG module.
TEST(DwgModuleRealFiles, AnImportRunAsTheConverterMakesItLoadsNoDwgReferenceModule)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 drawings below " << VT_TESTDATA;
  // Declared before the smart pointers and databases of this test, so it is destroyed after them.
  OdDgModuleScope library;
  // Registration comes before loadModule, which asks for the import module by its name alone.
  odImportRegisterStaticModules();
  OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(kOdDgnImportModuleName);
  TD_DGN_IMPORT::OdDgnImportModulePtr importModule = TD_DGN_IMPORT::OdDgnImportModule::cast(loaded.get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  // Counts successful imports only, and three of them end the loop. With one failing file followed
  // by four good ones, the first four files are tried and the fifth is left alone.
  int runs = 0;
  for (const std::string& path : files)
  {
    if (runs == 3)
      break;
    SCOPED_TRACE(path);
    OdDbDatabasePtr db = dbServices.createDatabase();
    TD_DGN_IMPORT::OdDgnImportPtr run = importModule->create();
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("Database"), db.get());
    run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    // A file that cannot be imported is passed over here, but the count after the loop demands
    // that at least one succeeds.
    if (run->import() != 0)
      continue;
    ++runs;
    // Checked while the run and the import module are still alive: neither the module itself nor
    // either of the two class extensions it would attach may be there.
    EXPECT_TRUE(odrxDynamicLinker()->getModule(kOdDwgDbModuleName).isNull());
    EXPECT_TRUE(OdDgReferenceAttachmentHeader::desc()->getX(OdDgDwgReferenceAttachmentPE::desc()).isNull());
    EXPECT_TRUE(OdDgElement::desc()->getX(OdDgElementXDataPE::desc()).isNull());
  }
  EXPECT_GT(runs, 0);
  // Both pointers refer to the import module, so both are let go before it is unloaded.
  importModule.release();
  loaded.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}

// Works in two passes. The first reads the drawings and keeps the paths of those with marked
// graphics elements; the second imports just these and looks for XData on the resulting entities.
TEST_F(ModuleTest, WithTheModuleLoadedAnImportRunPutsTheElementsXDataOnTheirEntities)
{
  OdDgHostAppServicesPtr readServices = odDgCreateHostAppServices();
  std::vector<std::string> paths;
  dgntest::forEachV8Database(readServices, [&](OdDgDatabasePtr& db, const std::string& path) {
    bool carries = false;
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      // Only graphics elements count, since the second pass looks at model space entities and
      // nothing else.
      carries = carries || (e->isKindOf(OdDgGraphicsElement::desc()) &&
                            e->hasLinkage(OdDgElementXDataPE::kMarkerLinkageId));
    });
    if (carries)
      paths.push_back(path);
  });
  if (paths.empty())
    GTEST_SKIP() << "no graphics element of the V8 drawings carries XData";
  OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(kOdDgnImportModuleName);
  TD_DGN_IMPORT::OdDgnImportModulePtr importModule = TD_DGN_IMPORT::OdDgnImportModule::cast(loaded.get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  std::size_t withXData = 0;
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    OdDbDatabasePtr db = dbServices.createDatabase();
    TD_DGN_IMPORT::OdDgnImportPtr run = importModule->create();
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("Database"), db.get());
    run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    // The first pass has already read this file, so a failing import is fatal here instead of
    // being passed over.
    ASSERT_EQ(run->import(), 0);
    OdDbObjectPtr space = db->getModelSpaceId().openObject();
    for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds())
    {
      OdDbObjectPtr entity = id.openObject();
      // An entity without XData is no failure, and neither is a whole file without any. Only the
      // total over all the files must be above zero.
      const OdDbDxfGroups x = entity->xData();
      if (x.empty())
        continue;
      ++withXData;
      EXPECT_EQ(x.begin().code(), 1001);
    }
  }
  EXPECT_GT(withXData, 0u);
  RecordProperty("entities with XData", int(withXData));
  importModule.release();
  loaded.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}

namespace
{
// The DXF drawings of the test data below 2 MB, in name order.
std::vector<std::string> realDxfFiles()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dxf/libredwg", "/dxf/acadsharp"})
  {
    // With the error code given, a folder that cannot be opened yields an empty walk instead of an
    // exception, so missing test data leads to a skip.
    std::error_code ec;
    // The extension is compared exactly, so ".DXF" is not taken. The size limit is 2 << 20 =
    // 2097152 bytes, and a file of just that size is left out.
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(VT_TESTDATA) + sub, ec))
      if (e.is_regular_file() && e.path().extension() == ".dxf" && e.file_size() < (2u << 20))
        files.push_back(e.path().string());
  }
  // Directory iteration has no specified order; sorting the whole paths makes each run visit the
  // files alike.
  std::sort(files.begin(), files.end());
  return files;
}
} // namespace

TEST_F(ModuleTest, RealDxfDrawingsDrawIntoADgnTargetWithEveryPushTakenBack)
{
  const std::vector<std::string> files = realDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no DXF drawings below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = drawingHostServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->initialize();
  std::size_t drawn = 0, withEntities = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDbDatabasePtr drawing;
    try
    {
      drawing = dwg()->loadReferencedDrawing(dgn.get(), OdString(path.c_str()), 32, false);
    }
    catch (const OdError&)
    {
      continue;  // the reader's refusals are its own tests' concern
    }
    // The DGN database has drawing-side services, so a null result is an error here. A refused
    // file has already left through the exception.
    ASSERT_FALSE(drawing.isNull());
    // Something of model space that has extents must reach the target.
    OdDbObjectPtr space = drawing->getModelSpaceId().openObject();
    // Becomes true at the first visible entity whose extents can be computed and are valid; after
    // that no more extents are worked out. A drawing without such an entity may draw nothing, so
    // its output is not checked.
    bool hasEntities = false;
    for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(space.get())->entityIds())
    {
      OdDbObjectPtr e = id.openObject();
      OdGeExtents3d box;
      const OdDbEntity* entity = dynamic_cast<const OdDbEntity*>(e.get());
      hasEntities = hasEntities || (entity && entity->visibility() == OdDb::kVisible &&
                                    odDbEntityExtents(entity, box) == eOk && box.isValidExtents());
    }
    // A new target for each drawing, so that depth and clip counts left over from one cannot hide
    // or cause a failure in the next.
    RecordingTarget target;
    EXPECT_NO_THROW(dwg()->drawReferencedModelSpace(dgn.get(), drawing.get(), &target));
    EXPECT_EQ(target.depth, 0);
    EXPECT_EQ(target.pushedClips, 0);
    ++drawn;
    if (hasEntities)
    {
      ++withEntities;
      EXPECT_FALSE(target.drawn.empty());
    }
  }
  // Without this the test could pass on files that were all refused or empty.
  EXPECT_GT(withEntities, 0u);
  RecordProperty("drawings drawn", int(drawn));
}
