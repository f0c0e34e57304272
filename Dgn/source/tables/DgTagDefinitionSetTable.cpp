#include "tables/DgTables.h"

#include <atomic>

namespace
{
OdString stringLinkageName(const OdDgElement& entry)
{
  return entry.getStringLinkageText(1);
}

std::atomic<OdDgTagSetTableNameReader> g_nameReader{nullptr};
} // namespace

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
