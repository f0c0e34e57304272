// Cells of real drawings through a whole import run: every top-level cell
// of the active model becomes one block reference in model space, its
// block named after the cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "module/OdDgnImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Opening for reading is the test, so a file that can't be read counts as missing as well.
bool exists(const std::string& path)
{
  if (FILE* f = std::fopen(path.c_str(), "rb"))
  {
    std::fclose(f);
    return true;
  }
  return false;
}

// The reference count must match exactly, while the names only have to occur. An empty name list
// leaves the count as the one check.
struct RealCase
{
  const char* file;
  unsigned references;                 // block references in model space
  std::vector<const wchar_t*> names;   // base names their blocks carry
};

// Runs the importer through its loaded module and its property dictionary, not through the element
// classes directly.
class CellsOnRealFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(module.isNull());
    // The services object is given the address of dbServices. That member is declared before
    // services and so is destroyed after it.
    services = OdDbHostAppServicesObject::create(&dbServices);
  }
  void TearDown() override
  {
    // The pointer is given up before the unload; kept, it would release an object of a module
    // already gone.
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }
  // Block name base (before "_n") -> references in model space.
  std::map<OdString, unsigned> referencesOf(const std::string& path, unsigned& total)
  {
    std::map<OdString, unsigned> out;
    total = 0;
    OdDgnImportPtr importer = module->create();
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdString(path.c_str())))).get());
    // An EXPECT, because gtest's ASSERT macros return without a value and can't stand in a
    // function that returns a map.
    EXPECT_EQ(0, importer->import());
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    // Without a database the total stays 0 and the map empty, so the caller's count check reports
    // the failure.
    if (db.isNull())
      return out;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    {
      OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->objectId().openObject().get());
      if (reference.isNull())
        continue;
      ++total;
      OdDbBlockTableRecordPtr block = reference->blockTableRecord().openObject();
      OdString name = block->getName();
      // Cuts at the last underscore, so Door_2 and Door_4 both count as Door, and a cell's own
      // name A_B counts as A. A name without an underscore (-1) or with its last one in front (0)
      // stays whole.
      const int cut = name.reverseFind(L'_');
      if (cut > 0)
        name = name.left(cut);
      ++out[name];
    }
    return out;
  }

  OdDgnImportModulePtr module;
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
};

TEST_F(CellsOnRealFiles, EveryCellIsOneNamedBlockReference)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  const std::vector<RealCase> cases = {
      {"REFERENCE.dgn", 8, {L"GRAPHIC"}},
      {"ref4.dgn", 2, {L"AnonymusCell"}},
      {"CellsCountSample.dgn", 4, {L"ARROW", L"DECID"}},
      {"problem_dims.dgn", 201, {}},
  };
  // Counts the files that are there. Missing ones are passed over, and the test is reported as
  // skipped when none was found.
  unsigned found = 0;
  for (const RealCase& c : cases)
  {
    const std::string path = dir + c.file;
    if (!exists(path))
      continue;
    ++found;
    unsigned total = 0;
    const std::map<OdString, unsigned> names = referencesOf(path, total);
    EXPECT_EQ(c.references, total) << c.file;
    for (const wchar_t* name : c.names)
      EXPECT_GT(names.count(OdString(name)), 0u) << c.file << " has no block " << name;
  }
  if (found == 0)
    GTEST_SKIP() << "no test data";
}
} // namespace
