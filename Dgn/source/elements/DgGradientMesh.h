// The coloured triangles of a gradient fill over planar loops: the first
// loop the outside, the others holes. Shapes, ellipses and cells share it;
// each gathers its own loops.
#pragma once

#include <vector>

#include "OdGePoint3d.h"

class OdDgGradientFill;
struct OdDgGradientMeshCache;

// Fills `mesh` with the triangles and their corners' colours; false when
// the loops give no usable planar area (no loop, a point that is not
// finite, a degenerate plane, an outline the clipper cannot cut).
bool odDgGradientMeshOfLoops(const std::vector<std::vector<OdGePoint3d>>& runs, const OdDgGradientFill& gradient,
                             OdDgGradientMeshCache& mesh);
