// The plane geometry the terrain model decides visibility and outlines
// with: rim loops of a face list, a point against a polygon, the crossing
// of two lines.
#pragma once

#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdPlatformTypes.h"

namespace odDgTerrainGeometry
{
// The loops of a face list given as (count, indexes...) per face: each a
// run of vertex indexes along the edges that only one face uses, in the
// direction of that face. False when the list is malformed (a count past
// its end) or no rim edge exists.
bool extractShellBoundary(const std::vector<OdUInt32>& faces, std::vector<std::vector<OdUInt32>>& loops);

// 0 outside, 1 inside, 2 on an edge (within `pointTol` of it). The polygon
// closes from its last point to its first.
int classifyPoint(const OdGePoint2d& point, const std::vector<OdGePoint2d>& polygon, double pointTol,
                  double vectorTol);

// The crossing of the lines through a and b with the given directions;
// false when they are parallel (or a direction is zero).
bool intersectLines(const OdGePoint2d& a, const OdGeVector2d& da, const OdGePoint2d& b, const OdGeVector2d& db,
                    OdGePoint2d& crossing);
} // namespace odDgTerrainGeometry
