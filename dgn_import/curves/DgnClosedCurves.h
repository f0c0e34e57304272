// What the importers of closed curves (ellipses, closed B-spline curves)
// share: the region that may replace the outline, and the element's fills
// and patterns as hatches against the entity that stands for it.
#pragma once

#include "OdDbEntity.h"
#include "fills/DgnHatchFills.h"

class OdDbBlockTableRecord;
class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
// A region made from the outline replaces it: the region is appended to
// the owner with the element's symbology and the outline erased. Null,
// and the outline left as it is, when the outline bounds no region.
OdDbEntityPtr replaceOutlineByRegion(const OdDgGraphicsElement* element, OdDbEntity* outline,
                                     OdDbBlockTableRecord* owner);
// The element's solid fill, gradient and pattern go in as hatches bounded
// by the entity through importElementFills.
} // namespace TD_DGN_IMPORT
