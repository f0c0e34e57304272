// The conversions of V7 B-spline curves (type 27) and surfaces (type 24)
// into new V8 elements, given the database's defaults. The element is
// never null: OdError(eInvalidInput) for a null record or database or a
// record of another kind, and the V8 setters' errors for a definition they
// refuse.
#pragma once

#include "elements/DgElement.h"

class I_dgRecHeader;
class OdDgDatabase;

OdDgElementPtr odDgV7ConvertBSplineCurve2d(I_dgRecHeader* record, OdDgDatabase* database);
OdDgElementPtr odDgV7ConvertBSplineCurve3d(I_dgRecHeader* record, OdDgDatabase* database);
OdDgElementPtr odDgV7ConvertBSplineSurface(I_dgRecHeader* record, OdDgDatabase* database);
