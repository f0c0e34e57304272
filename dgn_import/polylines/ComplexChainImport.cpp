// Complex strings and complex shapes. Both go through the chain-to-polyline
// conversion; a complex shape in region mode (and not solidly filled)
// becomes a region instead, and outside cell contents gets its fills and
// patterns as hatches. Where no conversion of their own works they give way
// to the generic conversion, having taken back what they added.
#include "polylines/DgnComplexChainImport.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "cells/DgCellHeaderElements.h"
#include "context/DgnImportContext.h"
#include "curves/DgnClosedCurves.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "fills/DgnHatchFills.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "polylines/DgnChainPolylines.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"
#include "extensions/DgContainerIterators.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Throws instead of returning null, so the importers below can use the result without a check.
template <class T> T* elementAs(OdDgElement* element)
{
  T* typed = T::cast(element);
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

// The chain to one polyline; false when it gives none.
bool chainPolyline(const OdDgComplexCurve* chain, OdDbBlockTableRecord* owner, bool closed, OdDbEntityPtr& result)
{
  OdDgElementIteratorPtr members = chain->createIterator(true, true);
  return importComplexChainAsPolyline(chain, members.get(), owner, result, closed);
}
} // namespace

// Builds a region from the element's planar loops and adds it to the owner. Failures, thrown ones
// included, come back as a null pointer, so the caller can try another way.
OdDbEntityPtr createRegionFromElement(const OdDgGraphicsElement* element, OdDbBlockTableRecord* owner)
{
  if (!element || !owner)
    return OdDbEntityPtr();
  OdDbRegionPtr region;
  ImportedEntities added;
  try
  {
    OdDgPlanarFaceData face;
    if (!element->buildPlanarFaceData(face))
      return OdDbEntityPtr();
    OdRxObjectPtrArray loops;
    for (const OdGePoint3dArray& points : face.loops)
    {
      OdDbPolylinePtr loop;
      // A loop that gives no polyline is left out; the others still form the region.
      if (createClosedPolylineFromPoints(points, loop, 0.0))
        loops.push_back(OdRxObjectPtr(loop.get()));
    }
    if (loops.isEmpty())
      return OdDbEntityPtr();
    OdRxObjectPtrArray regions;
    if (OdDbRegion::createFromCurves(loops, regions) != eOk || regions.isEmpty())
      return OdDbEntityPtr();
    // Only the first region created is used and added to the drawing.
    region = OdDbRegion::cast(regions.first().get());
    if (region.isNull())
      return OdDbEntityPtr();
    setImportedEntityDefaults(region, owner);
    added.add(appendImportedEntity(region, owner));
    applyElementSymbology(element, region);
    added.keep();
  }
  catch (...)
  {
    return OdDbEntityPtr();
  }
  return region;
}

void OdDgComplexStringImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgComplexCurve* chain = elementAs<OdDgComplexCurve>(element);
  OdDbEntityPtr polyline;
  {
    // The inner block ends before the generic conversion starts, so whatever a failed attempt
    // added is taken back first and the two results never mix.
    ImportedEntities added;
    added.watch(owner);
    if (chainPolyline(chain, owner, false, polyline))
    {
      added.keep();
      return;
    }
  }
  OdDgnImportPE::convertElement(element, owner);
}

// Outside cells, mode 2 goes straight to the generic conversion and mode 1 asks for a region
// unless the fill type is 1; the rest become polylines with their fills. Inside a cell the mode is
// ignored and the result is a polyline without fills. So mode 1 with fill type 0 gives a region on
// its own and a polyline in a cell.
void OdDgComplexShapeImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgComplexCurve* chain = elementAs<OdDgComplexCurve>(element);
  const OdUInt8 mode = chain->getHeaderFlag0800() ? get3dShapeImportMode() : get2dShapeImportMode();
  const OdUInt32 fillType = chain->getFillType();
  const bool cellContent = isImportingCellElements();
  if (mode == 2 && !cellContent)
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  {
    ImportedEntities added;
    added.watch(owner);
    OdDbEntityPtr polyline;
    if (chainPolyline(chain, owner, true, polyline))
    {
      if (mode == 1 && fillType != 1 && !cellContent)
      {
        // The outline exists before the region is tried because the second way,
        // replaceOutlineByRegion, works from it. If both ways fail, the block is left without
        // keep() and the generic conversion takes over.
        OdDbEntityPtr region = createRegionFromElement(chain, owner);
        if (region.isNull())
          region = replaceOutlineByRegion(chain, polyline, owner);
        if (!region.isNull())
        {
          // The outline may already have been erased while it was being replaced, so it is erased
          // only if it is still there.
          if (!polyline->isErased())
            polyline->erase();
          // The fills follow the entity that stays in the drawing, here the region and no longer
          // the outline.
          importElementFills(chain, region, owner);
          added.keep();
          return;
        }
      }
      else
      {
        if (!cellContent)
          importElementFills(chain, polyline, owner);
        added.keep();
        return;
      }
    }
  }
  OdDgnImportPE::convertElement(element, owner);
}

// The importer is created on the first call and lives until the program ends; each call returns
// the same object, which callers must not delete.
OdDgnImportPE* complexStringImporter()
{
  static OdDgComplexStringImportPE importer;
  return &importer;
}

OdDgnImportPE* complexShapeImporter()
{
  static OdDgComplexShapeImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
