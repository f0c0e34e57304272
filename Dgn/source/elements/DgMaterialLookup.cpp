#include "elements/DgMaterialLookup.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"

namespace
{
bool isMaterial(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->isKindOf(OdDgMaterialTableRecord::desc());
}
} // namespace

bool odDgMaterialForDrawing(const OdDgElement& element, const OdDgMaterialSources& sources,
                            const OdDgElementId& levelId, OdUInt32 levelColor, OdUInt32 color,
                            OdDgElementId& material)
{
  material = OdDgElementId();
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
  if (!graphic || !graphic->isMaterialSupported())
    return false;
  if (sources.hasDisplayStyleOverride())
  {
    const OdDgElementId id = sources.displayStyleMaterial();
    if (isMaterial(id))
      material = id;
    return true;
  }
  OdDgDatabase* db = element.database();
  if (const OdUInt64 own = element.getInternalMaterial(2))
  {
    if (db)
      material = db->getElementId(own);
    if (!material.isNull())
      return true;
  }
  if (!db)
    return true;
  // The assignment table is asked by level and colour: an index where the
  // colour is one, a true colour otherwise.
  OdUInt32 index = 0;
  bool byIndex = true;
  OdUInt32 rgb = 0;
  switch (color >> 24)
  {
  case 0xC3:
  case 0xC7:
    index = color & 0xFFFFFF;
    break;
  case 0xC0:
    index = sources.mapLevelColor(levelColor);
    break;
  case 0xC2:
    byIndex = false;
    // Assignments keep true colours with red in the low byte.
    rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    break;
  default:
    index = color & 0xFFFFFF;
    break;
  }
  if (byIndex && index > 255)
  {
    byIndex = false;
    if (!sources.trueColorOf(index, rgb))
      rgb = 0;
  }
  material = byIndex ? sources.assignedByIndex(levelId, index) : sources.assignedByTrueColor(levelId, rgb);
  return true;
}
