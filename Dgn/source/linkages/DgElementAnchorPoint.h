// The point of an element that something placed near it stays pinned to:
// tags keep their origin there, so that the text follows its host.
#pragma once

#include "elements/DgElement.h"
#include "OdGePoint3d.h"

// The element's characteristic point nearest to `near`, by class: the
// nearer end of a line, the nearest vertex of a line string, shape or
// point string, the centre of an arc or ellipse, the origin of a text, text
// node, cell or shared cell reference. `near` itself for a null element, a
// class without such a point, or one whose record gives none. 2D answers
// have z = 0.
OdGePoint3d odDgGetElementAnchorPoint(const OdDgElement* element, const OdGePoint3d& near);

// The point an arc or ellipse (its centre), a text, text node, cell or
// shared cell reference (its origin) is placed at, into `origin`; false for
// a null element or any other class. 2D answers have z = 0. The anchor point
// and the element origin both answer it for these classes.
bool odDgGetPlacedOrigin(const OdDgElement* element, OdGePoint3d& origin);
