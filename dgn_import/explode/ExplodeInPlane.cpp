#include "explode/DgnPlaneExplode.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "explode/OdTGDrawObjectForExplode.h"
#include "models/DgViewClasses.h"
#include "protocol/OdDgnImportPE.h"

namespace TD_DGN_IMPORT
{
namespace
{
OdDbEntity* entityOf(const OdRxObjectPtr& object)
{
  OdDbEntity* entity = dynamic_cast<OdDbEntity*>(object.get());
  if (!entity)
    throw OdError(eNotThatKindOfClass);
  return entity;
}
} // namespace

OdGeMatrix3d worldToExplodePlane(const OdGeVector3d& normal, double elevation)
{
  OdGeMatrix3d importTransform;
  getCellTransform(importTransform);
  const OdGeMatrix3d plane = importTransform * OdGeMatrix3d::planeToWorld(normal) *
                             OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, elevation));
  return plane.inverse();
}

void explodeElementInPlane(OdDgElement* element, OdUInt32 selector, const OdGeVector3d& normal,
                           OdDbBlockTableRecord* block, double elevation)
{
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(element);
  if (!graphics)
    throw OdError(eNotThatKindOfClass);
  if (!block)
    throw OdError(eNullObjectPointer);
  OdStaticRxObject<OdTGDrawObjectForExplode> explode;
  OdDgDatabase* database = graphics->database();
  // The view only decides what is drawn here: neither the import switches
  // nor the view's own pattern bit change for a plane explode.
  OdDgViewPtr view = chooseImportView(database, importViewIndex());
  explode.setView(view.get());
  try
  {
    const OdGeMatrix3d toPlane = worldToExplodePlane(normal, elevation);
    OdRxObjectPtrArray entities;
    explode.explodeDimensionPart(graphics, selector, database, block->database(), entities);
    for (const OdRxObjectPtr& object : entities)
    {
      OdDbEntity* entity = entityOf(object);
      block->appendOdDbEntity(entity);
      // An entity that cannot take the move keeps world coordinates; the
      // callers place the block, so one odd piece beats a lost dimension.
      entity->transformBy(toPlane);
    }
  }
  catch (...)
  {
    // What was appended before the failure stays.
  }
}

void explodeSymbolToBlock(OdDgElement* element, OdDbBlockTableRecord* block)
{
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(element);
  if (!graphics || !block)
    return;
  OdStaticRxObject<OdTGDrawObjectForExplode> explode;
  explode.setSymbolMode(true);
  OdDgDatabase* database = graphics->database();
  OdDgViewPtr view = chooseImportView(database, importViewIndex());
  // A symbol is pattern geometry: it is drawn with patterns shown even
  // where the view hides them; switches and the view's bit come back on
  // every way out.
  DgnExplodeViewFlagsScope viewFlags(view.get(), true);
  explode.setView(view.get());
  try
  {
    OdRxObjectPtrArray entities;
    explode.explodeElement(graphics, database, block->database(), entities);
    for (const OdRxObjectPtr& object : entities)
      block->appendOdDbEntity(entityOf(object));
  }
  catch (...)
  {
    // What was appended before the failure stays.
  }
}
} // namespace TD_DGN_IMPORT
