/*
 * Swaps a closed outline for a region in the same owner block. The region is appended before the
 * outline is erased, so an early return leaves the drawing with its outline.
 */
#include "curves/DgnClosedCurves.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "curves/DgnImportedEntities.h"
#include "elements/DgElement.h"
#include "fills/DgnHatchFills.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
OdDbEntityPtr replaceOutlineByRegion(const OdDgGraphicsElement* element, OdDbEntity* outline,
                                     OdDbBlockTableRecord* owner)
{
  OdRxObjectPtrArray curves;
  curves.push_back(OdRxObjectPtr(outline));
  OdRxObjectPtrArray regions;
  if (OdDbRegion::createFromCurves(curves, regions) != eOk || regions.empty())
    return OdDbEntityPtr();
  // Only the first region is used; a null cast counts as no region at all.
  OdDbRegionPtr region = OdDbRegion::cast(regions.first().get());
  if (region.isNull())
    return OdDbEntityPtr();
  // The further regions (loops the one outline cannot have) go unused.
  appendImportedEntity(region, owner);
  outline->erase();
  applyElementSymbology(element, region);
  return region;
}
} // namespace TD_DGN_IMPORT
