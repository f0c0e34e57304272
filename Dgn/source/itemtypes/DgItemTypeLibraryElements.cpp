#include "itemtypes/DgItemTypeLibraryElements.h"

#include "database/DgDatabaseHooks.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

OdDgItemTypeLibrary::OdDgItemTypeLibrary() : OdDgItemTypeLibrary(238, OdDgSchemaElementKind::kItemTypeLibrary) {}

OdDgItemTypeLibrary::OdDgItemTypeLibrary(OdUInt8 subtype, OdDgSchemaElementKind kind) : OdDgSchemaBearing(*this, kind)
{
  initNewRecord(39, subtype, false);
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgXMLSchemaContainer::OdDgXMLSchemaContainer()
  : OdDgItemTypeLibrary(237, OdDgSchemaElementKind::kXMLSchemaContainer)
{
}

void odDgRegisterSchemaElementHooks(std::vector<std::function<void()>>& undo)
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgECSchemaClass] = &OdDgECSchema::desc;
  hooks.kindClass[kDgItemTypeLibraryClass] = &OdDgItemTypeLibrary::desc;
  hooks.kindClass[kDgXMLSchemaContainerClass] = &OdDgXMLSchemaContainer::desc;
  hooks.kindClass[kDgXMLCustomSchemaContainerClass] = &OdDgXMLCustomSchemaContainer::desc;
  odDgRegisterStandardECSchemas();
  undo.push_back([] { odDgUnregisterStandardECSchemas(); });
}
