// Which level stands in for another while a referenced database is drawn:
// the reference code pairs each level with the level of the same name in
// the other database and hands the map to the drawing.
#pragma once

#include <map>

#include "database/DgElementId.h"
#include "OdGiDrawable.h"
#include "OdRxClass.h"

class OdGiLayerOverridesForDgDatabase : public OdGiLayerOverrides
{
  RX_DECLARE_MEMBERS(OdGiLayerOverridesForDgDatabase);

public:
  // The level standing in for `level`; null when none was set.
  virtual OdDgElementId find(const OdDgElementId& level) const;
  // One entry per level: a second set replaces the value.
  virtual void set(const OdDgElementId& level, const OdDgElementId& replacement);
  virtual void remove(const OdDgElementId& level);
  std::size_t size() const { return m_overrides.size(); }

private:
  std::map<OdDgElementId, OdDgElementId> m_overrides;
};
typedef OdSmartPtr<OdGiLayerOverridesForDgDatabase> OdGiLayerOverridesForDgDatabasePtr;
