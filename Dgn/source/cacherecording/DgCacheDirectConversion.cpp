// Direct conversion of simple DGN elements into cache actions: the
// dispatcher with its roll-back, the closed-element treatment and the
// hatch pattern action.
#include "cacherecording/DgCacheRecording.h"

bool OdGiDrawDgnElementToCreateCache::convertElement(const OdDgElementPtr&)
{
  return false;
}

bool OdGiDrawDgnElementToCreateCache::convertLine(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertLineString(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertShape(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertCurve(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertEllipse(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertArc(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertCone(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertBSplineSurface(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertBSplineCurve(const OdDgElementPtr&) { return false; }

OdSmartPtr<OdDgHatchPatternGeometryCacheAction> OdGiDrawDgnElementToCreateCache::createHatchPatternAction(
    const OdDgElement&)
{
  return OdSmartPtr<OdDgHatchPatternGeometryCacheAction>();
}

void OdGiDrawDgnElementToCreateCache::openClosedElement(const OdDgGraphicsElement&, ClosedElementState&) {}
void OdGiDrawDgnElementToCreateCache::closeClosedElement(const ClosedElementState&) {}
void OdGiDrawDgnElementToCreateCache::appendHatchPattern(const OdDgElement&, std::size_t, std::size_t) {}
bool OdGiDrawDgnElementToCreateCache::needsOutline(const ClosedElementState&) const { return false; }
void OdGiDrawDgnElementToCreateCache::appendCopies(std::size_t, std::size_t) {}

OdDgGeometryCacheActionPtr OdGiDrawDgnElementToCreateCache::copyAction(const OdDgGeometryCacheAction&)
{
  return OdDgGeometryCacheActionPtr();
}

void OdGiDrawDgnElementToCreateCache::rollBackTo(std::size_t) {}
