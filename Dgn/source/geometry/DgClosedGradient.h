// The gradient fill of a closed element whose outline is one loop (shapes,
// complex shapes, ellipses and closed B-spline curves): the outline cut
// into triangles whose corners carry the gradient's colours, drawn through
// the element core's cached gradient mesh.
#pragma once

#include "elements/DgElement.h"

class OdGiCommonDraw;
class OdGiWorldDraw;
struct OdDgGradientMeshCache;

// The coloured mesh of the element's gradient at the tolerance, its outline
// followed at the deviation of `context` (odDgBuildGradientMesh); false for
// an element that is no shape, complex shape, ellipse or B-spline curve,
// has no gradient, or whose outline gives no planar area (too few points,
// more than the cap, an outline that crosses itself).
bool odDgTriangulateClosedGradient(const OdDgElement& boundary, const OdGiCommonDraw* context, double tolerance,
                                   OdDgGradientMeshCache& mesh);

// Draws the element's gradient fill when it has one and the drawing is not
// for extents; `outline` receives the gradient's outline flag. False when
// nothing was drawn.
bool odDgDrawClosedGradient(const OdDgElement& element, OdGiWorldDraw* wd, bool& outline);

// Whether a closed element (shape, ellipse, closed curve or chain) is drawn
// as a filled area: where the drawing shows fills (the view's fill switch,
// or a print style's) and the element's symbology gave the traits a fill
// colour (draw flag 0x8000); shaded and rendered drawings fill always.
bool odDgIsClosedAreaFilled(OdGiWorldDraw* wd);
