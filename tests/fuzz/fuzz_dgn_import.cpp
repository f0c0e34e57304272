// The DGN import over untrusted bytes: the input is a whole DGN file, read
// into a DGN database and imported into a new drawing database with the
// converter's settings (invisible elements and hidden levels out). A run
// answers 0, 1 or 3 and leaves no import context behind; nothing may crash
// or hang on the way.
//
// Seeds: small drawings, each a new drawing holding the first element of
// one class in a real drawing (cloned with what it names: levels, styles,
// definitions), and a drawing's dimension styles and its text styles, each
// set in a drawing of its own; the program writes them itself when started with
// VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings as arguments.
// Only the smaller drawings come whole: a large one spent each run
// importing its repeats, while what else a drawing holds (tables, views,
// models of other kinds) still needs whole drawings to reach.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzDgnSmallDrawings.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "module/OdDgnImport.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTableRecord.h"
#include "text/DgTextTableClasses.h"

namespace
{
struct Import
{
  Import()
  {
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    if (module.isNull())
      std::abort();
    services = OdDbHostAppServicesObject::create(&dbServices);
    dgnServices = odDgCreateHostAppServices();
  }
  TD_DGN_IMPORT::OdDgnImportModulePtr module;
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  OdDgHostAppServicesPtr dgnServices;
};

Import& import()
{
  static Import* state = new Import();
  return *state;
}
// Of each drawing, the graphic elements of its models, the first of each
// class in a small drawing of its own (the import's cost grows with each
// element: a dimension is drawn three times), and its dimension and text
// styles, each table in a small drawing.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.groupOf = dgnClassGroup;
  // Every small drawing, however much its element brought with it.
  plan.largest = static_cast<std::size_t>(-1);
  plan.addTable(kDgDimStyleTable);
  plan.addTable(kDgTextStyleTable);
  extractSmallDgnDrawings(import().dgnServices.get(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Import& state = import();
  const WarningsDropped dropped(state.dgnServices.get());
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (size)
    stream->putBytes(data, size);
  OdDgDatabasePtr dgn = state.dgnServices->createDatabase();
  try
  {
    dgn->readFile(stream.get());
  }
  catch (const OdError&)
  {
    return 0;
  }
  TD_DGN_IMPORT::OdDgnImportPtr importer = state.module->create();
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Services"), state.services.get());
  props->putAt(OdString("DgnDatabase"), dgn.get());
  props->putAt(OdString("DgnServices"), state.dgnServices.get());
  props->putAt(OdString("DontImportInvisibleElements"), OdRxVariant::createObject(OdVariant(true)).get());
  const OdUInt8 result = importer->import();
  if (result != 0 && result != 1 && result != 3)
    std::abort();
  if (TD_DGN_IMPORT::currentImportContext() != nullptr)
    std::abort();
  return 0;
}
