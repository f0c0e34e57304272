// The converter's conversions (convertBSplineCurve2d, convertBSplineCurve3d,
// convertBSplineSurface) of V7 B-spline curves (type 27) and surfaces (type 24)
// into new V8 elements, given the database's defaults. The element is
// never null: OdError(eInvalidInput) for a null record or database or a
// record of another kind, and the V8 setters' errors for a definition they
// refuse.
#pragma once

#include "v7tov8/V7ToV8Converter.h"

#include "elements/DgElement.h"

class I_dgRecHeader;
class OdDgDatabase;

