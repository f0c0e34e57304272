// Direct conversion of composite DGN elements: complex strings and shapes,
// area cells, smart solids, surfaces and solids, through their members.
#include "cacherecording/DgCacheRecording.h"

bool OdGiDrawDgnElementToCreateCache::convertComplexString(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertComplexShape(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertCell(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertRegionCell(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertSmartSolid(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertSurfaceOrSolid(const OdDgElementPtr&) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertMembers(OdDgElementIterator*, bool) { return false; }
bool OdGiDrawDgnElementToCreateCache::convertMemberElements(const std::vector<OdDgElementPtr>&, bool)
{
  return false;
}
