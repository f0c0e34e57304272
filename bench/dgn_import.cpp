// Imports DGN drawings into drawing databases and prints, per drawing and in
// all, the time to load the DGN file alone, the time of the whole import
// (which loads the file itself), the entities made per second and the ratio
// of the import to the load. The goal is a ratio of at most 10 over the
// readable V8 drawings of the test data.
// Usage: bench_dgn_import [file.dgn ...] [-rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "../tests/dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"

namespace
{
// Tells by the ending of the name alone; the file is not opened. A path that is nothing but the
// ending is not matched, since the size must be above 6.
bool isProtected(const std::string& path)
{
  return path.size() > 6 && path.compare(path.size() - 6, 6, ".i.dgn") == 0;
}

// Returns the fastest of the rounds, which is least disturbed by other work on the machine. Each
// round starts the library and makes an empty database before the clock starts, so only readFile
// is timed. An OdError from the read passes to the caller.
double loadSeconds(const std::string& path, int rounds)
{
  double best = 1e300;
  for (int r = 0; r < rounds; ++r)
  {
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    const auto t0 = std::chrono::steady_clock::now();
    db->readFile(OdString(path.c_str()));
    best = std::min(best, seconds(t0));
  }
  return best;
}

// The converter's settings that change what is imported: invisible
// elements and hidden levels stay out.
double importSeconds(const std::string& path, int rounds, std::size_t& entities)
{
  // Larger than any real time, so the first round always replaces it; rounds must be at least 1
  // for the result to mean anything.
  double best = 1e300;
  for (int r = 0; r < rounds; ++r)
  {
    // The module is loaded and unloaded in every round, outside the timed part, so that each
    // import starts from a freshly loaded module.
    TD_DGN_IMPORT::OdDgnImportModulePtr module =
        TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    if (module.isNull())
      throw OdError(eNotInitializedYet);
    // Declared ahead of the object that is given its address, so that it is destroyed after it.
    OdDbHostAppServices dbServices;
    OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
    TD_DGN_IMPORT::OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    props->putAt(OdString("Services"), services.get());
    props->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    props->putAt(OdString("DontImportInvisibleElements"), OdRxVariant::createObject(OdVariant(true)).get());
    const auto t0 = std::chrono::steady_clock::now();
    const OdUInt8 result = importer->import();
    best = std::min(best, seconds(t0));
    // A nonzero result is turned into an exception, so the time of a failed import never reaches
    // the totals.
    if (result != 0)
      throw OdError(eInvalidInput);
    OdDbDatabasePtr db = OdDbDatabase::cast(props->getAt(OdString("Database")).get());
    // Set back in each round, so the caller gets the count of one import: three rounds of 500
    // entities give 500, not 1500.
    entities = 0;
    if (!db.isNull())
    {
      OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
      // Only the entities directly in model space are counted; those inside other blocks are not.
      if (!ms.isNull())
        for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
          ++entities;
    }
    // The importer and its properties are let go before the module they came from is unloaded.
    importer.release();
    props.release();
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }
  return best;
}
} // namespace

int main(int argc, char** argv)
{
  int rounds = 3;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
  {
    // As the last argument, with no number after it, -rounds is taken for a file name. A value
    // that is not a number gives 0 from atoi and is raised to 1.
    if (!std::strcmp(argv[i], "-rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      files.push_back(argv[i]);
  }
  // The name filter applies to the default list only; a file named on the command line is always
  // tried.
  if (files.empty())
    for (const std::string& f : dgntest::v8TestFiles())
      if (!isProtected(f))
        files.push_back(f);
  if (files.empty())
  {
    std::fprintf(stderr, "no DGN drawings given and none below %s\n", VT_TESTDATA);
    return 2;
  }
  // Must come before the first importSeconds, which loads the module by this name.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  double totalLoad = 0, totalImport = 0;
  std::size_t totalEntities = 0;
  int failed = 0;
  for (const std::string& f : files)
  {
    try
    {
      const double load = loadSeconds(f, rounds);
      std::size_t entities = 0;
      const double import = importSeconds(f, rounds, entities);
      // Added only once both measurements have succeeded, so the two totals cover the same
      // drawings.
      totalLoad += load;
      totalImport += import;
      totalEntities += entities;
      // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is printed.
      std::printf("%-60s load %8.4f s  import %8.4f s  %8zu entities  %10.0f/s  ratio %6.2f\n",
                  f.substr(f.rfind('/') + 1).c_str(), load, import, entities,
                  import > 0 ? double(entities) / import : 0.0, load > 0 ? import / load : 0.0);
    }
    catch (const OdError&)
    {
      ++failed;
      std::printf("%-60s not imported\n", f.substr(f.rfind('/') + 1).c_str());
    }
  }
  // The ratio is that of the sums, so slow drawings weigh more: loads of 1.0 and 0.1 s with
  // imports of 5 and 2 s give 7 / 1.1 = 6.36, though the single ratios are 5 and 20. Missing the
  // goal does not change the exit code; a failed drawing does.
  std::printf("all: load %.3f s, import %.3f s, %zu entities, %.0f entities/s, ratio %.2f (goal <= 10)%s\n",
              totalLoad, totalImport, totalEntities, totalImport > 0 ? double(totalEntities) / totalImport : 0.0,
              totalLoad > 0 ? totalImport / totalLoad : 0.0, failed ? ", some not imported" : "");
  return failed ? 1 : 0;
}
