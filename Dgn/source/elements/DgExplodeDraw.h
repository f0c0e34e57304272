// Explosion through drawing: an element whose class has no explosion of its
// own is drawn once through the explode collector (DgExplodeCollector.h),
// which turns every primitive into a simple element outside any database
// (lines, line strings, shapes, arcs, ellipses, B-spline curves) and every
// element drawn as part of it into a transformed copy. The pieces take the
// element's symbology and level, and are two-dimensional when the element
// is.
#pragma once

#include "elements/DgElement.h"

class OdGiDrawDgnElementForExplode;

// What a transformation tells besides the element's own record: inside a
// transaction of the element's database, and when its host asks for it,
// each tag association reactor of the element (those attached when the
// call starts) hears the matrix, whatever the record answered. Other
// reactors hear nothing here.
void odDgNotifyTagsOfTransform(const OdDgElement& element, const OdGeMatrix3d& xform);

// Appends the pieces `element` draws to `pieces`; how many were added.
// Images make no pieces; a drawing that fails adds none. While it
// draws, the database of the element reports that it is exploding.
std::size_t odDgExplodeThroughDrawing(const OdDgElement& element, OdDgObjectArray& pieces);

// Explodes `element` through `collector` (the database says it is
// exploding meanwhile) and appends the pieces to `pieces`; each piece not
// in a database is given the element's. The collector's answer.
OdResult odDgExplodeWithCollector(OdGiDrawDgnElementForExplode& collector, const OdDgElement& element,
                                  OdDgObjectArray& pieces);
