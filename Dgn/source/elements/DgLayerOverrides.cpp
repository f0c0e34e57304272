/*
 * Looks levels up in one map, a single step deep: a replacement's own entry is not followed.
 */
#include "elements/DgLayerOverrides.h"

#include "OdRxObjectImpl.h"

RX_CONS_DEFINE_MEMBERS(OdGiLayerOverridesForDgDatabase, OdGiLayerOverrides, OdGiLayerOverridesForDgDatabase)

OdDgElementId OdGiLayerOverridesForDgDatabase::find(const OdDgElementId& level) const
{
  auto it = m_overrides.find(level);
  return it == m_overrides.end() ? OdDgElementId() : it->second;
}

void OdGiLayerOverridesForDgDatabase::set(const OdDgElementId& level, const OdDgElementId& replacement)
{
  // A null replacement still counts in size(), though find() then answers as for no entry.
  m_overrides[level] = replacement;
}

void OdGiLayerOverridesForDgDatabase::remove(const OdDgElementId& level)
{
  // Does nothing for a level without an entry.
  m_overrides.erase(level);
}
