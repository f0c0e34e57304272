/*
 * Runs one import from the module lookup to a finished drawing or a logged failure, once for DWF
 * and once for PDF. Both functions register the modules, load the importer, set its properties,
 * import under a catch-all and let the judge functions turn the result code into a verdict. The
 * new drawing stays in a local pointer and reaches the caller's db only after success, so a failed
 * import leaves db as it was.
 */
#include "ImportRoads.h"

#include <iostream>

#include "ImportSettings.h"
#include "MessageLog.h"
#include "OdDbHostAppServices.h"
#include "OdDwfImport.h"
#include "OdError.h"
#include "OdPdfImport.h"
#include "OdRxDynamicLinker.h"
#include "TextConversion.h"

namespace
{
void logImportMessages(const std::vector<std::string>& messages)
{
  for (const std::string& m : messages)
    logMessageString("Import", m);
}
} // namespace

int ImportDwfDrawing(OdDbHostAppServices& services, const OdString& path, int layoutNumber, OdDbDatabasePtr& db)
{
  registerImportModules();
  TD_DWF_IMPORT::OdDwfImportPtr importer;
  {
    TD_DWF_IMPORT::OdDwfImportModulePtr module = TD_DWF_IMPORT::OdDwfImportModule::cast(
        odrxDynamicLinker()->loadModule(OdString("TD_Dwf7Import"), true).get());
    if (!module.isNull())
      importer = module->create();
  }
  if (importer.isNull())
  {
    logMessage("Could not create dwf importer");
    return kImportRoadNoImporter;
  }
  OdDbDatabasePtr made = services.createDatabase(true, OdDb::kEnglish);
  // Stays a failure unless import() returns, so an exception in an earlier step ends in the same
  // branch as a bad result code.
  int result = kImportFail;
  try
  {
    applyImportProperties(importer->properties(), dwfImportProperties(made, path, layoutNumber));
    traceMessage("Begin Importing DWF");
    result = importer->import();
    traceMessage("Finsihed Importing DWF");
  }
  catch (const OdError& error)
  {
    logMessageOdString("*** DWF Import Failed", error.description());
    result = kImportFail;
  }
  catch (...)
  {
    logMessage("*** DWF Import Failed");
    result = kImportFail;
  }
  const ImportVerdict verdict = judgeDwfImport(result);
  if (!verdict.success)
  {
    logMessageText("*** DWF Import Failed", verdict.text);
    logImportMessages(importer->messages());
    return kImportRoadFailed;
  }
  db = made;
  return kImportRoadOk;
}

int ImportPdfDrawing(OdDbHostAppServices& services, const OdString& path, int& pageNumber, int& pageCount,
                     OdDbDatabasePtr& db)
{
  registerImportModules();
  OdPdfImportPtr importer;
  {
    OdPdfImportModulePtr module =
        OdPdfImportModule::cast(odrxDynamicLinker()->loadModule(OdString("TD_PdfImport"), true).get());
    if (!module.isNull())
      importer = module->create();
  }
  if (importer.isNull())
  {
    logMessage("Could not create PDF importer");
    return kImportRoadNoImporter;
  }
  OdDbDatabasePtr made = services.createDatabase(true, OdDb::kEnglish);
  // If loading throws, pageCount is left at 0 and pageNumber as the caller gave it. A missing
  // importer returns before this line and touches neither.
  pageCount = 0;
  int result = kImportFail;
  try
  {
    OdRxDictionaryPtr properties = importer->properties();
    applyImportProperties(properties, pdfImportPathProperties(made, path));
    // The page count is read only after load(), and load() needs the path, so properties go in
    // twice: first the path, then the page. Page 9 of a 5-page file becomes page 1 here.
    importer->load();
    pageCount = importer->getPageCount();
    pageNumber = choosePdfPage(pageNumber, pageCount);
    std::cout << "PDF Importing Page #" << pageNumber << " of " << pageCount << std::endl;
    applyImportProperties(properties, pdfImportPageProperties(pageNumber));
    result = importer->import();
    traceInt("*** PDF Import Result", result);
  }
  catch (const OdError& error)
  {
    logMessageOdString("*** PDF Import Failed", error.description());
    result = kImportFail;
  }
  catch (...)
  {
    result = kImportFail;
  }
  if (!judgePdfImport(result).success)
  {
    logMessageInt("*** PDF Import Failed", result);
    logImportMessages(importer->messages());
    return kImportRoadFailed;
  }
  traceMessage("PdfImport complete");
  db = made;
  return kImportRoadOk;
}
