// The lazily built curve of an arc or ellipse element, kept with the field
// bytes it was built from: a change of the bytes by any road (setters,
// transforms, undo, a record taken over from another element) makes it
// stale without anyone having to say so. Built and read under the element's
// pool lock while a database loads on several threads.
#pragma once

#include <functional>
#include <memory>

#include "elements/DgElement.h"
#include "elements/DgPoolLock.h"
#include "OdGeEllipArc3d.h"

struct OdDgArcCurveCache
{
  OdDgByteArray source;
  OdGeEllipArc3d curve;
  bool valid = false;
};

inline OdGeEllipArc3d odDgCachedArcCurve(const OdDgElement& element, std::shared_ptr<OdDgArcCurveCache>& cache,
                                         const OdDgByteArray& fields, const std::function<OdGeEllipArc3d()>& build)
{
  OdDgElementPoolLock lock(element.elementId(), element.database());
  if (!cache)
    cache = std::make_shared<OdDgArcCurveCache>();
  if (cache->valid && cache->source == fields)
    return cache->curve;
  OdGeEllipArc3d curve = build();
  cache->source = fields;
  cache->curve = curve;
  cache->valid = true;
  return curve;
}
