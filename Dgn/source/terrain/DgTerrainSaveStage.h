// The X-attributes a terrain save builds, by handler, before they replace
// the element's stored ones in one step; a handler not staged reads the
// element's own.
#pragma once

#include <map>
#include <vector>

#include "terrain/DgTerrainControlElementImpl.h"
#include "extensions/DgExtensionClasses.h"

struct OdDgTerrainControlElementImpl::SaveStage
{
  explicit SaveStage(const OdDgElement& e) : owner(e) {}
  const OdDgElement& owner;
  std::map<OdUInt32, std::vector<OdDgXAttributePtr>> staged;
  std::vector<OdUInt32> order;
  std::vector<OdDgXAttributePtr> get(OdUInt32 handler) const;
  bool has(OdUInt32 handler) const;
  void set(OdUInt32 handler, std::vector<OdDgXAttributePtr> list);
  // Replaces every staged handler's X-attributes by the staged ones.
  void commit(OdDgElement& element) const;
};
