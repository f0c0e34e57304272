#include "OdImportModules.h"

#include "OdDgnLSModule.h"
#include "OdDwgDbModule.h"
#include "OdDwfImport.h"
#include "OdPdfImport.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"

namespace
{
const OdRxStaticModuleEntry kImportModules[] = {
  {L"TD_Dwf7Import", odDwfImportCreateModule},
  {L"TD_PdfImport", odPdfImportCreateModule},
  {L"TD_DgnImport", odDgnImportCreateModule},
  {L"AcDgnLS", odDgnLSCreateModule},
  {L"ZO_VorOz", odDwgDbCreateModule},
  // The DGN library itself, which the DGN import and the V7 reader load by
  // name before they use any of its classes.
  {L"" OD_DGN_MODULE_NAME, odDgCreateModule},
};
} // namespace

const OdRxStaticModuleEntry* odImportStaticModules(std::size_t& count)
{
  count = sizeof kImportModules / sizeof kImportModules[0];
  return kImportModules;
}

void odImportRegisterStaticModules()
{
  std::size_t count = 0;
  const OdRxStaticModuleEntry* entries = odImportStaticModules(count);
  odrxRegisterStaticModules(entries, count);
}
