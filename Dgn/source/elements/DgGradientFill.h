// The gradient fill of a closed element as a coloured mesh, triangulated
// once per tolerance and kept with the element, so that a view drawn again
// at the same zoom does not triangulate again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdSmartPtr.h"

class OdDgElement;
class OdGiGeometry;
class OdGiSubEntityTraits;

struct OdDgGradientMeshCache
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faceList;
  std::vector<OdCmEntityColor> vertexColors;
  std::vector<OdInt32> extra;
  double tolerance = 0.0;
  bool valid = false;
};
typedef std::shared_ptr<OdDgGradientMeshCache> OdDgGradientMeshCachePtr;

// The chord tolerance of the mesh: 50 curve deviations in world units
// (divided by the world-to-eye scale); when that comes to nothing, the
// boundary's diagonal / 5000, or 1e-4 without valid extents.
double odDgGradientTolerance(double curveDeviation, double worldToEyeScale, const OdGeExtents3d& boundary);

// Fills the mesh of the gradient over the boundary at the tolerance when the
// cache does not hold one for it; answers whether it produced one. The
// drawing code supplies it with the gradient.
typedef std::function<bool(const OdDgElement& boundary, double tolerance, OdDgGradientMeshCache& mesh)>
  OdDgGradientTriangulator;

// The element whose gradient fills `element`: the element itself when its
// fill is a gradient; for a cell header whose boundary is closed, its first
// graphic component that is no hole and has a gradient fill; else null.
OdSmartPtr<OdDgElement> odDgGradientFillSource(const OdDgElement& element, bool closedRegion);

// Draws the gradient over `boundary` as one shell with per-vertex colours
// through the element's cache (made on first use); the traits' draw flags
// gain 0x10 for the shell and are restored after. False when there was
// nothing to draw (no valid mesh). `closed` is the boundary's closed-region
// test, done by the caller's fill helpers.
bool odDgDrawGradientFill(OdDgElement& boundary, bool closed, OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                          double curveDeviation, double worldToEyeScale, const OdDgGradientTriangulator& triangulate);
