// The conversions of the simple geometric V7 records into new V8 elements:
// line strings, shapes, curves and conics (types 4, 6, 11, 13), complex
// chain and shape headers (12, 14), arcs (16), point strings (22), cones
// (23), surfaces and solids (18, 19). Each builds the element through its
// class and fills its geometry; attaching it, its level, display header and
// linkages are the driver's. A 2D conversion keeps x and y of the record's
// points. OdError(eInvalidInput) for a null record or one without the
// interface of its kind; OdError(eNotInitializedYet) while the class is not
// registered.
#pragma once

#include "elements/DgElement.h"

class I_dgRecHeader;

// Types 4, 6, 11 and 13; null for any other type.
OdDgElementPtr odDgV7ConvertLineString2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertLineString3d(I_dgRecHeader* record);
// An empty complex string (12) or shape (14); null for any other type.
OdDgElementPtr odDgV7ConvertComplexHeader(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertArc2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertArc3d(I_dgRecHeader* record);
// One vertex per entry of the vertex list, with its orientation;
// OdError(eInvalidIndex) when the orientations run out first.
OdDgElementPtr odDgV7ConvertPointString2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertPointString3d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertCone(I_dgRecHeader* record);
// A solid (`solid` true) or surface: its type from the record's surface
// type (a solid's 8, of revolution, is the V8 solid's 1) and its elements
// per profile from the boundary element count.
OdDgElementPtr odDgV7ConvertSurfaceOrSolid(I_dgRecHeader* record, bool solid);
