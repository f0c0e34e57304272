/*
 * Decides whether a layer is drawn by adding a DGN level's frozen and off bits to the base class's
 * answer, remembering the level's result per stub.
 */
#include "models/DgGiExtCalcSkipInvisible.h"

#include "database/DgDatabase.h"
#include "database/DgElementId.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kFrozenLayer = 0x40000;
constexpr OdUInt32 kOffLayer = 0x80000;
} // namespace

bool OdDgGiExtCalcSkipInvisible::isLayerDrawn(OdDbStub* layerId) const
{
  // Asked afresh on every call; only the level test below is cached.
  if (!OdGiExtCalc::isLayerDrawn(layerId))
    return false;
  // Only a DGN drawing hands level stubs around as layers.
  if (!layerId || !OdGiContextForDgDatabase::fromContext(giContext()))
    return true;
  const auto kept = m_levelShown.find(layerId);
  if (kept != m_levelShown.end())
    return kept->second;
  bool shown = true;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(layerId));
  try
  {
    OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
    // Either bit hides the level: 0x80000 alone gives false. An erased id or a non-level element
    // leaves `level` null and counts as shown.
    shown = !level || (level->layerFlags(0) & (kFrozenLayer | kOffLayer)) == 0;
  }
  catch (const OdError&)
  {
    // A level that cannot be read hides nothing.
  }
  // Stored after a failed open too, so later calls don't repeat it.
  m_levelShown[layerId] = shown;
  return shown;
}
