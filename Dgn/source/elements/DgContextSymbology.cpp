// The drawing context's resolution of DGN colour, line style and weight
// values: the level and colour table records it takes them from are kinds,
// reached through the symbology hooks.
#include "elements/DgSymbologyHooks.h"

#include <atomic>

#include "elements/DgGiContextForDgDatabase.h"

namespace
{
std::atomic<const OdDgSymbologyHooks*> g_symbologyHooks{nullptr};
} // namespace

const OdDgSymbologyHooks* odDgSymbologyHooks()
{
  return g_symbologyHooks;
}

void odDgSetSymbologyHooks(const OdDgSymbologyHooks* hooks)
{
  g_symbologyHooks = hooks;
}

bool OdGiContextForDgDatabase::resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                                            const OdGiAuxDataForDgDatabase*, bool parentCell,
                                            const OdDgDatabase* database) const
{
  const OdDgSymbologyHooks* hooks = odDgSymbologyHooks();
  return hooks && hooks->resolveColor &&
         hooks->resolveColor(colorIndex, out, level, parentCell, database ? database : getDatabase());
}

bool OdGiContextForDgDatabase::resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                                                const OdGiAuxDataForDgDatabase*, bool levelSwitch) const
{
  const OdDgSymbologyHooks* hooks = odDgSymbologyHooks();
  return hooks && hooks->resolveLineStyle && hooks->resolveLineStyle(style, entryId, level, levelSwitch);
}

bool OdGiContextForDgDatabase::resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                                 const OdGiAuxDataForDgDatabase*, bool displaySwitch,
                                                 bool levelSwitch) const
{
  const OdDgSymbologyHooks* hooks = odDgSymbologyHooks();
  if (!hooks || !hooks->resolveLineWeight || !hooks->resolveLineWeight(weight, out, level, levelSwitch))
    return false;
  if (displaySwitch && !isLineWeightDisplayOn())
    out = 0;
  return true;
}
