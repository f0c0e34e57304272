// The area a gradient fill covers, gathered from its element as one planar
// shell, and the coloured mesh built over it.
#pragma once

#include <vector>

#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdDgElement;
class OdGiCommonDraw;
class OdDgGradientFill;
struct OdDgGradientMeshCache;

// The element's fill boundary appended to `points` and `faceList` (a
// count, then that many point indexes; a negative count a hole of the face
// before it), every point also widening [lo, hi]; curves are stroked at
// the deviation `context` gives at a point of them (the ellipse's centre,
// the chain's or curve's start, a 3D shape's first vertex, a cell's first
// loop), scaled by the model transform as every element's own drawing is
// (computeScaledDeviation; 1 without a context). By kind:
// - shape: the regions a crossing outline covers (the record's fill shell),
//   nothing for a 2D one without regions; else the plain polygon;
// - complex shape: its members stroked as one chain (false without a start
//   point);
// - ellipse: its stroked outline;
// - B-spline curve: the regions of a closed crossing curve, else the curve
//   stroked;
// - cell: each graphic member's boundary collected likewise, their loops
//   made one shell by the even-odd rule (a loop inside a loop is a hole, two
//   apart are two areas); false when no member bounds anything.
// A single loop is closed: when its last point is more than 1e-10 from its
// first, the first is repeated. A 2D shape, ellipse or curve clears
// `threeD`; a complex shape sets it to its own 3D flag. Any other kind:
// false.
bool odDgCollectGradientBoundary(const OdDgGradientFill& gradient, const OdDgElement& element,
                                 const OdGiCommonDraw* context, std::vector<OdGePoint3d>& points,
                                 std::vector<OdInt32>& faceList, OdGePoint3d& lo, OdGePoint3d& hi, bool& threeD);

// The gradient's coloured mesh over the element's fill boundary: the
// boundary collected (odDgCollectGradientBoundary, at the deviations of
// `context`, the drawing the gradient is drawn in, whatever the edge
// length) and meshed (odDgMeshGradientBoundary, elements/DgGradientMesh.h,
// whose limits and answers it keeps). False, `mesh` as it was, when the element
// bounds nothing or no mesh comes of it. An outline too large to be cut in
// bounded work draws no gradient and says so once per database.
bool odDgBuildGradientMesh(const OdDgGradientFill& gradient, const OdDgElement& element,
                           const OdGiCommonDraw* context, double maxEdgeLength, OdDgGradientMeshCache& mesh);
