// Explosion through drawing: an element whose class has no explosion of its
// own is drawn once through the explode collector (DgExplodeCollector.h),
// which turns every primitive into a simple element outside any database
// (lines, line strings, shapes, arcs, ellipses, B-spline curves) and every
// element drawn as part of it into a transformed copy. The pieces take the
// element's symbology and level, and are two-dimensional when the element
// is.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "elements/DgElement.h"

class OdGiDrawDgnElementForExplode;

// Appends the pieces `element` draws to `pieces`; how many were added.
// Images make no pieces; a drawing that fails adds none. While it
// draws, the database of the element reports that it is exploding.
std::size_t odDgExplodeThroughDrawing(const OdDgElement& element, OdDgObjectArray& pieces);

// Explodes `element` through `collector` (the database says it is
// exploding meanwhile) and appends the pieces to `pieces`; each piece not
// in a database is given the element's. The collector's answer.
OdResult odDgExplodeWithCollector(OdGiDrawDgnElementForExplode& collector, const OdDgElement& element,
                                  OdDgObjectArray& pieces);

// Lets the element base explode graphic elements through drawing
// (elements/DgElementHooks.h).
void odDgRegisterExplodeThroughDrawing();
