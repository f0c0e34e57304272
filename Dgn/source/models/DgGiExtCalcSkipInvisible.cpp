#include "DgGiExtCalcSkipInvisible.h"

#include "DgDatabase.h"
#include "DgElementId.h"
#include "DgGiContextForDgDatabase.h"
#include "DgLevelClasses.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kFrozenLayer = 0x40000;
constexpr OdUInt32 kOffLayer = 0x80000;
} // namespace

bool OdDgGiExtCalcSkipInvisible::isLayerDrawn(OdDbStub* layerId) const
{
  if (!OdGiExtCalc::isLayerDrawn(layerId))
    return false;
  // Only a DGN drawing hands level stubs around as layers.
  if (!layerId || !OdGiContextForDgDatabase::fromContext(giContext()))
    return true;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(layerId));
  if (id.isErased())
    return true;
  OdDgElementPtr e;
  try
  {
    e = id.openObject();
  }
  catch (const OdError&)
  {
    // A level that cannot be read hides nothing.
    return true;
  }
  const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
  return !level || (level->layerFlags(0) & (kFrozenLayer | kOffLayer)) == 0;
}
