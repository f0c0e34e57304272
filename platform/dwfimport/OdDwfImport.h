// The DWF import module "TD_Dwf7Import": reads one sheet of a DWF file (a
// DWF 6 package, a zip of a manifest and W2D sheet streams, or an older
// single-stream DWF) into an import sink.
//
//   module = odrxDynamicLinker()->loadModule("TD_Dwf7Import");
//   importer = OdDwfImportModule::cast(module)->create();
//   props = importer->properties();
//   props->putAt("Database", sink);  props->putAt("DwfPath", path); ...
//   result = importer->import();
//
// Properties (kind, default):
//   "Database"              object   the drawing database (OdDbDatabase) that receives
//                                    the sheet, or an import sink
//   "DwfPath"               string   the file
//   "Password"              string   "" (for encrypted package entries)
//   "PaperWidth"            double   297.0  the layout's paper, millimetres
//   "PaperHeight"           double   210.0
//   "Background"            int32    16777215 (0xRRGGBB); accepted and kept, the
//                                    sheet's paper colour is not drawn either way
//   "PreserveColorIndices"  bool     false  indexed colours stay indices
//   "LayoutNumber"          int32    -1     the sheet, from 1; 0 or less: the first
//   "ImportW3d"             bool     true   3D streams are noted and skipped
#ifndef OD_DWF_IMPORT_H
#define OD_DWF_IMPORT_H

#include <string>
#include <vector>

#include "OdImportProperties.h"
#include "OdImportSink.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"

namespace TD_DWF_IMPORT
{
class OdDwfImport : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDwfImport)

public:
  virtual OdRxDictionaryPtr properties() = 0;
  // Runs the import; kImportSuccess only when the sheet was read whole.
  virtual OdImportResult import() = 0;
  // What the last run noted: skipped content and the reason of a failure.
  virtual const std::vector<std::string>& messages() const = 0;
};
typedef OdSmartPtr<OdDwfImport> OdDwfImportPtr;

class OdDwfImportModule : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDwfImportModule)

public:
  virtual OdDwfImportPtr create() = 0;
};
typedef OdSmartPtr<OdDwfImportModule> OdDwfImportModulePtr;
} // namespace TD_DWF_IMPORT

// The module's name in the static module table, and its creator.
extern const OdChar* const kOdDwfImportModuleName; // "TD_Dwf7Import"
OdRxModule* odDwfImportCreateModule(const OdString& moduleName);

// A property set with the importer's properties at their defaults, for
// odDwfImportFromMemory.
OdSmartPtr<OdImportProperties> odDwfImportDefaultProperties();

// Reads a DWF file held in memory (for the module and for fuzzing); same
// properties and results as the importer. Sheet streams and the manifest
// are inflated with at most maxEntryBytes each.
OdImportResult odDwfImportFromMemory(const OdUInt8* data, std::size_t size, const OdImportProperties& props,
                                     OdImportSink& sink, std::vector<std::string>& messages,
                                     std::size_t maxEntryBytes = 256u << 20);

#endif // OD_DWF_IMPORT_H
