// Surfaces and solids of projection or revolution drawn as shells: every
// profile is sampled into polylines at the drawing's tolerance, successive
// profiles are joined by strips of quadrilaterals and a solid gets planar
// caps on its first and last profile. The element's world drawing calls it
// last and ignores the result.
#pragma once

#include "elements/DgElement.h"

class OdGiWorldDraw;

// True when the body was drawn. False for fewer than two profiles, a
// profile that cannot be sampled, or any error met while drawing (the
// strips already drawn stay drawn). `solid` is 0 for a surface (no caps)
// and 1 for a solid.
bool odDgDrawSurfaceOrSolid(const OdSmartPtr<OdDgGraphicsElement>& element, OdGiWorldDraw* worldDraw,
                            OdUInt32 solid);
