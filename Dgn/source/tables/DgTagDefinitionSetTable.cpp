#include "tables/DgTables.h"

#include <atomic>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"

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
  for (OdDgDatabaseKindClass kind : {kDgXMLSchemaContainerClass, kDgItemTypeLibraryClass, kDgECSchemaClass,
                                     kDgXMLCustomSchemaContainerClass})
  {
    const OdRxClass* member = odDgDatabaseKindClass(kind);
    if (member && cls->isDerivedFrom(member))
      return true;
  }
  return false;
}

void OdDgTagDefinitionSetTable::add(OdDgElement* element)
{
  OdDgNonDBROCollection::add(element);
  OdDgDatabase* db = owningDatabase();
  if (element && db && !element->elementId().isNull())
    db->addNonModelElement(element->elementId());
}

void odDgSetTagSetTableNameReader(OdDgTagSetTableNameReader reader)
{
  g_nameReader.store(reader);
}

OdString OdDgTagDefinitionSetTable::nameOf(const OdDgElementId& id) const
{
  if (id.isNull() || id.isErased())
    return OdString();
  OdDgElementPtr entry = id.openObject();
  if (entry.isNull())
    return OdString();
  const OdDgTagSetTableNameReader installed = g_nameReader.load();
  return (installed ? installed : &stringLinkageName)(*entry);
}

void OdDgTagDefinitionSetTable::rebuildIndex() const
{
  // An entry still true (its member live and of that name) stays, so that
  // a rename that took a name keeps it; other names go to their first
  // member.
  std::map<std::wstring, OdDgElementId> old;
  old.swap(m_names);
  for (const OdDgElementId& id : members())
  {
    const OdString name = nameOf(id);
    if (name.isEmpty())
      continue;
    const std::wstring key(name.c_str());
    if (m_names.count(key))
      continue;
    const auto kept = old.find(key);
    const bool keep = kept != old.end() && kept->second != id && has(kept->second) && nameOf(kept->second) == name;
    m_names.emplace(key, keep ? kept->second : id);
  }
  m_stale = false;
  m_indexedGeneration = memberGeneration();
}

OdDgElementId OdDgTagDefinitionSetTable::getAt(const OdString& name) const
{
  if (name.isEmpty())
    return OdDgElementId();
  if (m_stale || m_indexedGeneration != memberGeneration())
    rebuildIndex();
  const std::wstring key(name.c_str());
  auto it = m_names.find(key);
  // A member renamed behind the table's back, or erased since: the index
  // is built again once.
  if (it == m_names.end() || nameOf(it->second) != name)
  {
    rebuildIndex();
    it = m_names.find(key);
  }
  return it == m_names.end() ? OdDgElementId() : it->second;
}

void OdDgTagDefinitionSetTable::rename(const OdString& oldName, const OdString& newName, const OdDgElementId& id)
{
  if (m_stale || m_indexedGeneration != memberGeneration())
    rebuildIndex();
  const auto it = m_names.find(std::wstring(oldName.c_str()));
  if (it == m_names.end() || it->second != id)
    return;
  m_names.erase(it);
  if (!newName.isEmpty())
    m_names[std::wstring(newName.c_str())] = id;
}
