// The import modules' entries of the program's static module table: the
// program enters them at start-up, and later code loads the modules by
// name ("TD_Dwf7Import", "TD_PdfImport", "TD_DgnImport", "AcDgnLS", which
// the DGN import loads, and "ZO_VorOz", which only code that wants DWG and
// DXF references of DGN files drawn loads) through the dynamic linker.
#ifndef OD_IMPORT_MODULES_H
#define OD_IMPORT_MODULES_H

#include <cstddef>

#include "OdRxDynamicLinker.h"

// The entries, in the order the program's table lists them.
const OdRxStaticModuleEntry* odImportStaticModules(std::size_t& count);

// Enters every entry with the dynamic linker; calling it again changes
// nothing for modules already loaded.
void odImportRegisterStaticModules();

#endif // OD_IMPORT_MODULES_H
