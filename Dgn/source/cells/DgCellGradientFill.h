// Which element's gradient fills an element, cells included: a closed cell
// is filled by the gradient of its first filled component, so the choice
// is the cell kind's.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"

class OdGiGeometry;
class OdGiSubEntityTraits;

// The element whose gradient fills `element`: the element itself when its
// fill is a gradient; for a cell header whose boundary is closed, its first
// graphic component that is no hole and has a gradient fill; else null.
OdSmartPtr<OdDgElement> odDgGradientFillSource(const OdDgElement& element, bool closedRegion);

// The fill display entry point: draws the gradient that fills `element`
// (its own, or for a closed cell its first gradient-filled component that
// is no hole) with the element as boundary. `outline` receives the
// gradient's outline flag. Nothing is drawn unless the element bounds an
// area, a cell only as a solid followed by its holes. False when nothing
// was drawn, also when drawing failed: a fill that cannot be drawn never
// stops the element's drawing.
bool odDgDrawFillGradient(OdDgElement& element, OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                          double curveDeviation, double worldToEyeScale, const OdDgGradientMeshBuilder& triangulate,
                          bool& outline);
