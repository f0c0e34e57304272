// Runs the DWF import module on a file into a recording sink.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImportTestSupport.h"
#include "OdDwfImport.h"
#include "OdImportRecordingSink.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"

using DwfRun = ImportRun;

// The importer comes the way a host program gets it: the module is registered, loaded by name and
// asked to create one. Null comes back if the loaded module is not of the expected class.
inline TD_DWF_IMPORT::OdDwfImportPtr newDwfImporter()
{
  // The initialiser of the static runs once in the program, before the first load, however many
  // tests ask for an importer.
  static bool registered = [] {
    odrxDynamicLinker()->registerStaticModule(OdString(kOdDwfImportModuleName), odDwfImportCreateModule);
    return true;
  }();
  (void)registered;
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"TD_Dwf7Import"));
  TD_DWF_IMPORT::OdDwfImportModulePtr dwf = TD_DWF_IMPORT::OdDwfImportModule::cast(module.get());
  return dwf.isNull() ? TD_DWF_IMPORT::OdDwfImportPtr() : dwf->create();
}

// Without an importer the result stays kImportFail with no messages, but the sink is set, so
// callers can still look into it.
inline DwfRun runDwfImport(const std::string& path, const std::vector<std::pair<const char*, OdVariant>>& extra = {})
{
  DwfRun run;
  run.sink = OdImportRecordingSink::createObject();
  TD_DWF_IMPORT::OdDwfImportPtr importer = newDwfImporter();
  if (importer.isNull())
    return run;
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Database"), run.sink.get());
  props->putAt(OdString("DwfPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
  // These come last, so a test can also replace the sink or the path set above.
  for (const auto& kv : extra)
    props->putAt(OdString(kv.first), OdRxVariant::createObject(kv.second).get());
  run.result = importer->import();
  run.messages = importer->messages();
  return run;
}
