/*
 * Connects the element base to the geometry kinds through a table of function pointers, so the
 * base can call them without including their headers. Registration lets three other modules fill
 * their entries first, then stores the four local functions, three of which forward to the colour
 * table while the last inspects B-spline curves.
 */
#include "geometry/DgGeometryElementHooks.h"

#include "elements/DgElementHooks.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "geometry/DgKindDimensionConversion.h"
#include "geometry/DgKindPlaneNormal.h"

namespace
{
bool isColorIndexValid(const OdDgDatabase* database, OdUInt32 index)
{
  return OdDgColorTable::isCorrectIndex(database, index);
}

OdUInt32 colorIndexRgb(const OdDgDatabase* database, OdUInt32 index)
{
  return OdDgColorTable::lookupRGB(database, index);
}

OdUInt32 colorIndexOfRgb(OdDgDatabase* database, OdUInt32 rgb)
{
  return OdDgColorTable::getColorIndexByRGB(database, rgb);
}

// A B-spline curve encloses an area only while it is closed.
bool isClosedCurve(const OdDgGraphicsElement& element)
{
  // The 2D and 3D curves are tested as separate classes; an element of neither kind answers false,
  // even if its outline is closed.
  if (const OdDgBSplineCurve2d* c = dynamic_cast<const OdDgBSplineCurve2d*>(&element))
    return c->getClosedFlag();
  if (const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(&element))
    return c->getClosedFlag();
  return false;
}
} // namespace

void odDgRegisterGeometryElementHooks()
{
  odDgRegisterExplodeThroughDrawing();
  odDgRegisterKindPlaneNormal();
  odDgRegisterKindDimensionConversion();
  // The table is taken by reference, so these assignments change the shared entries and replace
  // whatever they held.
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.isColorIndexValid = &isColorIndexValid;
  hooks.colorIndexRgb = &colorIndexRgb;
  hooks.colorIndexOfRgb = &colorIndexOfRgb;
  hooks.isClosedCurve = &isClosedCurve;
}
