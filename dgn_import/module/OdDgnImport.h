// The DGN import module "TD_DgnImport": one DGN file (or a DGN database
// already read) into a drawing database.
//
//   module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule("TD_DgnImport"));
//   importer = module->create();
//   props = importer->properties();   // the 32 properties of DgnProperties.h
//   props->putAt("Services", OdDbHostAppServicesObject::create(services));
//   props->putAt("DgnPath", OdRxVariant::createObject(OdVariant(path)));
//   result = importer->import();      // 0 success, 1 failure, 3 file not read
//   db = OdDbDatabase::cast(props->getAt("Database"));
//
// Starting the module loads the DGN library's module and the line-style
// module and registers the element import protocol's class; stopping it
// gives them back.
#pragma once

#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "OdSmartPtr.h"

namespace TD_DGN_IMPORT
{
// Results of DgnImporter::import.
enum DgnImportResult
{
  kDgnImportSuccess = 0,
  kDgnImportFailure = 1,
  kDgnImportFileNotRead = 3
};

class OdDgnImport : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDgnImport)

public:
  // One run; 0, 1 or 3 (DgnImportResult), never another value.
  virtual OdUInt8 import() = 0;
  // The property dictionary; null when the importer has none.
  virtual OdRxDictionaryPtr properties() = 0;
};
typedef OdSmartPtr<OdDgnImport> OdDgnImportPtr;

class OdDgnImportModule : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDgnImportModule)

public:
  // A new importer with its properties at their defaults.
  virtual OdDgnImportPtr create() = 0;
};
typedef OdSmartPtr<OdDgnImportModule> OdDgnImportModulePtr;
} // namespace TD_DGN_IMPORT

extern const OdChar* const kOdDgnImportModuleName; // "TD_DgnImport"
// The creator of the static module table's entry.
OdRxModule* odDgnImportCreateModule(const OdString& moduleName);
