// The tables a save of a database leaves out: tables (type 96) without
// records, linkages or X-attributes. Round trips of whole drawings expect
// every other element back.
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "database/DgDatabase.h"

namespace dgntest
{
inline std::set<OdUInt64> unsavedTables(OdDgDatabase* db)
{
  const std::vector<OdDgElementId> saved = db->nonModelElementsForSave();
  std::set<OdUInt64> out;
  for (const OdDgElementId& id : db->nonModelElementIds())
  {
    if (id.isErased() || !id.isLoaded() || std::find(saved.begin(), saved.end(), id) != saved.end())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->recordType() == 96 && !OdDgDatabase::isTableWritten(*e))
      out.insert(id.getHandle());
  }
  return out;
}
} // namespace dgntest
