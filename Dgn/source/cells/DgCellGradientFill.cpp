/*
 * Picks the element that supplies a gradient and draws it within the displayed element's boundary;
 * one closed-area test serves both the choice of source and the drawing call.
 */
#include "cells/DgCellGradientFill.h"

#include "cells/DgCellHeaderElements.h"
#include "cells/DgPolygonLoops.h"
#include "OdError.h"

OdDgElementPtr odDgGradientFillSource(const OdDgElement& element, bool closedRegion)
{
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
  // The element's own fill wins before closedRegion is looked at, so an open element with fill
  // type 2 is still returned.
  if (graphic && graphic->getFillType() == 2)
    return OdDgElementPtr(const_cast<OdDgElement*>(&element));
  const bool cell = element.isKindOf(OdDgCellHeader2d::desc()) || element.isKindOf(OdDgCellHeader3d::desc());
  if (!cell || !closedRegion)
    return OdDgElementPtr();
  for (const OdDgElementId& id : element.childIds())
  {
    OdDgElementPtr child = id.openObject();
    // A child that does not open casts to null and is skipped. With children of fill types 0, 2
    // (bit 15 set) and 2, the third is returned.
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(child.get());
    // Bit 15 of the properties word marks a hole of a grouped region.
    if (g && !g->displayHeader().getPropertyBit(15) && g->getFillType() == 2)
      return child;
  }
  return OdDgElementPtr();
}

bool odDgDrawFillGradient(OdDgElement& element, OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                          double curveDeviation, double worldToEyeScale, const OdDgGradientMeshBuilder& triangulate,
                          bool& outline)
{
  try
  {
    // Only an element that bounds an area is filled; a cell does so as a
    // solid followed by its holes.
    const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
    const bool closed = graphic && OdDgElementHelpers::isClosedAreaElement(*graphic, true, false, false);
    OdDgElementPtr source = odDgGradientFillSource(element, closed);
    if (source.isNull())
      return false;
    // Set before drawing, so the caller's flag changes even when the draw then fails; without a
    // source it keeps its old value.
    outline = source->getGradient().getOutlineFlag();
    return odDgDrawGradientFill(element, closed, geometry, traits, curveDeviation, worldToEyeScale, triangulate);
  }
  catch (const OdError&)
  {
    return false;
  }
}
