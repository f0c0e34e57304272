// Runs the PDF import module on a file into a recording sink.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../platform_dwfimport/ImportTestSupport.h"
#include "OdImportRecordingSink.h"
#include "OdPdfImport.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"

struct PdfRun : ImportRun
{
  // Stays -1 when no importer could be created, since the run then returns before loading.
  int pageCount = -1;
};

inline OdPdfImportPtr newPdfImporter()
{
  // A static local is initialized once, so the module is registered on the first call and not
  // again, however many importers a test program asks for. It has to happen before loadModule
  // looks the name up.
  static bool registered = [] {
    odrxDynamicLinker()->registerStaticModule(OdString(kOdPdfImportModuleName), odPdfImportCreateModule);
    return true;
  }();
  (void)registered;
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"TD_PdfImport"));
  OdPdfImportModulePtr pdf = OdPdfImportModule::cast(module.get());
  return pdf.isNull() ? OdPdfImportPtr() : pdf->create();
}

inline void putProperty(OdRxDictionary* props, const char* name, const OdVariant& value)
{
  props->putAt(OdString(name), OdRxVariant::createObject(value).get());
}

// Loads the document, then sets the extra properties and imports.
inline PdfRun runPdfImport(const std::string& path, const std::vector<std::pair<const char*, OdVariant>>& extra = {})
{
  PdfRun run;
  run.sink = OdImportRecordingSink::createObject();
  OdPdfImportPtr importer = newPdfImporter();
  if (importer.isNull())
    return run;
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Database"), run.sink.get());
  putProperty(props.get(), "PdfPath", OdVariant(OdString(path.c_str())));
  // The password has to be there before load() opens the file. The other properties wait until
  // loading has succeeded; if it fails, they are not set, import() is not called and the result is
  // the code from load().
  for (const auto& kv : extra)
    if (std::string(kv.first) == "Password")
      putProperty(props.get(), kv.first, kv.second);
  run.result = importer->load();
  run.pageCount = importer->getPageCount();
  if (run.result == kImportSuccess)
  {
    for (const auto& kv : extra)
      putProperty(props.get(), kv.first, kv.second);
    run.result = importer->import();
  }
  // Read last, so that messages are picked up whether the run ended in load() or in import().
  run.messages = importer->messages();
  return run;
}
