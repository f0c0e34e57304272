// The DGN import over untrusted bytes: the input is a whole DGN file, read
// into a DGN database and imported into a new drawing database with the
// converter's settings (invisible elements and hidden levels out). A run
// answers 0, 1 or 3 and leaves no import context behind; nothing may crash
// or hang on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
#include "module/OdDgnImport.h"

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
// Warnings the DGN services keep past the input look like a leak to
// libFuzzer, which then scans the whole heap after it: dropped however the
// input ends.
struct WarningsDropped
{
  OdDgHostAppServices* services;
  ~WarningsDropped() { services->clearWarnings(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Import& state = import();
  const WarningsDropped dropped{state.dgnServices.get()};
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
