/*
 * Returns the extents an entity reports itself, or, when those are missing or invalid, what
 * drawing it covers; the caller's extents are written on success alone.
 */
#include "DbDrawExtents.h"

#include "OdGiBaseVectorizer.h"

OdResult odDbEntityExtents(const OdDbEntity* pEntity, OdGeExtents3d& extents, OdGiContext* pContext)
{
  if (!pEntity)
    return eInvalidInput;
  OdGeExtents3d own;
  if (pEntity->getGeomExtents(own) == eOk && own.isValidExtents())
  {
    extents = own;
    return eOk;
  }
  OdGiExtCalc calc;
  calc.setDrawContext(pContext);
  calc.setRegenType(kOdGiForExtents);
  calc.draw(pEntity);
  OdGeExtents3d drawn;
  if (!calc.getExtents(drawn))
    return eInvalidExtents;
  extents = drawn;
  return eOk;
}
