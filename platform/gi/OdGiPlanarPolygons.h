// Planar polygon routines of the drawing kit: cutting a polygon by a plane,
// and turning a self-intersecting outline into simple loops.
//
// Both work on closed polygons given as their vertices (the closing edge
// from the last vertex back to the first is implied).
#pragma once

#include "OdArray.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"

typedef OdArray<OdGePoint3dArray> OdGePoint3dArrayArray;

// What of the polygon lies on the side of the plane (through `planePoint`,
// normal `planeNormal`) that the normal points to; vertices within 1e-10
// of the plane are kept. Where an edge crosses the plane the crossing point
// is added, so a convex polygon gives one convex polygon; a polygon that
// the plane cuts into several regions gives them joined along the plane.
// `out` gets fewer than three points when nothing (or only a sliver on the
// plane) remains, and a copy of the polygon for a zero or non-finite normal.
void odGiCutPolygonByPlane(OdInt32 numPoints, const OdGePoint3d* points, const OdGePoint3d& planePoint,
                           const OdGeVector3d& planeNormal, OdGePoint3dArray& out);

// The area a self-intersecting outline encloses (non-zero winding), in the
// plane of `normal` (the Z axis when it is zero), as simple loops running
// counter-clockwise about the normal. A hole of the area is joined into the
// loop around it by a bridge (there and back along one edge), so that each
// loop fills exactly its own share of the area. Points are
// put back at the distance from the plane that the outline's first point
// has. False, `loops` empty, when the outline cannot be cleaned (fewer than
// three points, coordinates that are not finite or out of reach of the
// integer grid the clean-up runs on); the caller then keeps the outline.
bool odGiCleanPlanarPolygon(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d& normal,
                            OdGePoint3dArrayArray& loops);
