#include "tables/DgTables.h"

#include <atomic>

#include "database/DgDatabaseHooks.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
OdString stringLinkageName(const OdDgElement& entry)
{
  return entry.getStringLinkageText(1);
}

std::atomic<OdDgTagSetTableNameReader> g_nameReader{nullptr};
} // namespace

// Tag sets share the table with the named containers of the item types and
// schemas, asked in this order; the tag set class is the tags kind's.
bool OdDgTagDefinitionSetTable::acceptsChildClass(const OdRxClass* cls) const
{
  if (!cls)
    return false;
  const OdRxClass* tagSet = odDgDatabaseKindClass(kDgTagDefinitionSetClass);
  if (tagSet && cls->isDerivedFrom(tagSet))
    return true;
  for (OdRxClass* (*desc)() : {&OdDgXMLSchemaContainer::desc, &OdDgItemTypeLibrary::desc, &OdDgECSchema::desc,
                               &OdDgXMLCustomSchemaContainer::desc})
    if (desc() && cls->isDerivedFrom(desc()))
      return true;
  return false;
}

void odDgSetTagSetTableNameReader(OdDgTagSetTableNameReader reader)
{
  g_nameReader.store(reader);
}

OdDgElementId OdDgTagDefinitionSetTable::getAt(const OdString& name) const
{
  if (name.isEmpty())
    return OdDgElementId();
  const OdDgTagSetTableNameReader installed = g_nameReader.load();
  const OdDgTagSetTableNameReader nameOf = installed ? installed : &stringLinkageName;
  for (const OdDgElementId& id : members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr entry = id.openObject();
    if (entry.get() && nameOf(*entry) == name)
      return id;
  }
  return OdDgElementId();
}
