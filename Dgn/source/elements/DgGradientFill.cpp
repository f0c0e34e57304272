#include "elements/DgGradientFill.h"

#include <algorithm>
#include <cmath>

#include "elements/DgElement.h"
#include "elements/DgPoolLock.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdError.h"
#include "elements/DgGradientFill.h"

double odDgGradientTolerance(double curveDeviation, double worldToEyeScale, const OdGeExtents3d& boundary)
{
  double tolerance = 0.0;
  if (worldToEyeScale != 0.0 && std::isfinite(worldToEyeScale))
    tolerance = kOdDgGradientEdgeDeviations * curveDeviation / worldToEyeScale;
  if (std::fabs(tolerance) > 1e-10 && std::isfinite(tolerance))
    return tolerance;
  // A view that gives no deviation: the boundary's own size decides.
  if (!boundary.isValidExtents())
    return 1e-4;
  return (boundary.maxPoint() - boundary.minPoint()).length() / 5000.0;
}

bool odDgDrawGradientFill(OdDgElement& boundary, bool closed, OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                          double curveDeviation, double worldToEyeScale, const OdDgGradientMeshBuilder& triangulate)
{
  if (!closed || !triangulate)
    return false;
  // Several drawing threads may reach the same boundary: the first builds
  // the mesh, the others wait for it and draw what it stored.
  const OdDgElementPoolLock lock(boundary.elementId(), boundary.database());
  OdDgGradientMeshCachePtr cache = boundary.gradientCache();
  if (!cache)
    cache = std::make_shared<OdDgGradientMeshCache>();
  OdGeExtents3d extents;
  boundary.getGeomExtents(extents);
  const double tolerance = odDgGradientTolerance(curveDeviation, worldToEyeScale, extents);
  // The mesh is kept per tolerance: the same view draws it again as it is.
  if (!(cache->valid && cache->tolerance == tolerance))
  {
    OdDgGradientMeshCache fresh;
    if (cache->valid)
      fresh.edgeLength = cache->edgeLength;
    if (triangulate(boundary, tolerance, fresh))
    {
      fresh.valid = true;
      fresh.tolerance = tolerance;
      cache = std::make_shared<OdDgGradientMeshCache>(std::move(fresh));
      boundary.setGradientCache(cache);
    }
  }
  if (!cache->valid || cache->vertices.empty() || cache->vertexColors.size() != cache->vertices.size())
    return false;
  // The triangles' edges are drawn invisible where the mesh says so.
  std::size_t faceEdges = 0;
  for (std::size_t i = 0; i < cache->faceList.size(); i += static_cast<std::size_t>(std::max(cache->faceList[i], 0)) + 1)
    faceEdges += static_cast<std::size_t>(std::max(cache->faceList[i], 0));
  OdGiEdgeData edges;
  if (!cache->edgeVisibilities.empty() && cache->edgeVisibilities.size() == faceEdges)
    edges.setVisibility(cache->edgeVisibilities.data());
  const OdUInt32 flags = traits.drawFlags();
  const OdGiFillType fill = traits.fillType();
  traits.setDrawFlags(flags | 0x10);
  traits.setFillType(kOdGiFillAlways);
  OdGiVertexData colors;
  colors.setTrueColors(cache->vertexColors.data());
  geometry.shell(static_cast<OdInt32>(cache->vertices.size()), cache->vertices.data(),
                 static_cast<OdInt32>(cache->faceList.size()), cache->faceList.data(),
                 edges.visibility() ? &edges : nullptr, nullptr, &colors);
  traits.setDrawFlags(flags);
  traits.setFillType(fill);
  return true;
}
