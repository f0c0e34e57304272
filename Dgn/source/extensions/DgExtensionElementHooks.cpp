#include "extensions/DgExtensionElementHooks.h"

#include "database/DgDatabase.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgElementHooks.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgNamedControls.h"
#include "extensions/DgPrototypeRemap.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "registry/DgModuleNames.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"

namespace
{
// An item type names its library by the schema name, which carries the
// prefix the table's names go without.
OdString libraryNameOf(const OdString& schemaName)
{
  const OdString& prefix = OdDgNames::kItemTypeSchemaPrefix;
  const int n = prefix.getLength();
  if (schemaName.getLength() > n && schemaName.left(n) == prefix)
    return schemaName.mid(n);
  return schemaName;
}

OdDgElementId libraryByName(OdDgDatabase* db, const OdString& schemaName)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  return odDgTagSetTableGetAt(table.get(), libraryNameOf(schemaName));
}
// The library name X-attribute of the library, unstripped: the schema
// name its item types carry. A member of the tag definition set table
// keeps it whether or not its record was refined to a library; only a
// library has a document to give the schema's version and prefix (read
// from it once, when first asked).
bool librarySchema(const OdDgElementId& library, OdString& schemaName, OdString& version, OdString& prefix)
{
  OdDgElementPtr e = library.openObject();
  if (e.isNull())
    return false;
  OdString name;
  for (const OdSmartPtr<OdDgXAttribute>& x : e->getXAttributeObjects(0x56D2003D))
    if (OdSmartPtr<OdDgStringXAttribute> text = OdDgStringXAttribute::cast(x.get()))
    {
      name = text->getString();
      break;
    }
  if (name.isEmpty())
    return false;
  schemaName = name;
  if (const OdDgItemTypeLibrary* own = OdDgItemTypeLibrary::cast(e.get()).get())
  {
    const OdDgECSchemaReference schema = own->getSchemaReference();
    version = schema.getVersion();
    prefix = schema.getPrefix();
  }
  return true;
}

// The name of the schema objects a copied X-attribute may name by handle.
OdString namedObjectName(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (const OdDgTagDefinitionSet* set = dynamic_cast<const OdDgTagDefinitionSet*>(e.get()))
    return set->getName();
  if (const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get()))
    return library->getName();
  if (const OdDgXMLCustomSchemaContainer* custom = dynamic_cast<const OdDgXMLCustomSchemaContainer*>(e.get()))
    return custom->getName();
  if (const OdDgECSchema* schema = dynamic_cast<const OdDgECSchema*>(e.get()))
    return schema->getName();
  return OdString();
}
} // namespace

void odDgRegisterExtensionElementHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.namedObjectName = &namedObjectName;
  hooks.itemTypeLibraryByName = &libraryByName;
  odDgSetTagSetTableNameReader(&odDgTagSetTableEntryName);
  hooks.itemTypeLibrarySchema = &librarySchema;
  hooks.readElementSchemaReference = &odDgReadElementSchemaReference;
  hooks.prototypeAtIndex = &odDgPrototypeTableGetAtIndex;
  hooks.remapElementSchemaReference = &odDgRemapElementSchemaReference;
}
