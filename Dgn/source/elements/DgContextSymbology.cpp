// The drawing context's resolution of DGN colour, line style and weight
// values, and the line types it hands to the kit's line typer: the levels,
// views, colour tables and line style records they depend on are kinds,
// reached through the element hooks.
#include "elements/DgElementHooks.h"

#include <map>
#include <mutex>

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGiLinetype.h"


struct OdGiContextForDgDatabase::LineStyleCache
{
  std::mutex lock;
  // Null entries: styles that draw continuous.
  std::map<OdDbStub*, std::unique_ptr<OdGiLinetype>> linetypes;
};

bool OdGiContextForDgDatabase::resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                                            const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                                            const OdDgDatabase* database) const
{
  const auto resolve = odDgElementHooks().contextResolveColor;
  return resolve && resolve(*this, colorIndex, out, level, auxData, levelSymbology, database);
}

bool OdGiContextForDgDatabase::resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                                                const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology) const
{
  const auto resolve = odDgElementHooks().contextResolveLineStyle;
  return resolve && resolve(*this, style, entryId, level, auxData, levelSymbology);
}

bool OdGiContextForDgDatabase::resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                                 const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                                                 bool levelSymbology) const
{
  const auto resolve = odDgElementHooks().contextResolveLineWeight;
  return resolve && resolve(*this, weight, out, level, auxData, weightDisplay, levelSymbology);
}

std::shared_ptr<OdGiContextForDgDatabase::LineStyleCache> OdGiContextForDgDatabase::lineStyleCache() const
{
  // Several drawing threads may ask first at once.
  static std::mutex creation;
  std::lock_guard<std::mutex> guard(creation);
  if (!m_lineStyles)
    m_lineStyles = std::make_shared<LineStyleCache>();
  return m_lineStyles;
}

void OdGiContextForDgDatabase::clearLineStyleCache()
{
  const std::shared_ptr<LineStyleCache> cache = lineStyleCache();
  std::lock_guard<std::mutex> guard(cache->lock);
  cache->linetypes.clear();
}

const OdGiLinetype* OdGiContextForDgDatabase::lineType(OdDbStub* lineTypeId) const
{
  if (!lineTypeId)
    return nullptr;
  const std::shared_ptr<LineStyleCache> cache = lineStyleCache();
  // The whole build runs under the lock: a record keeps its drawing data
  // in itself, and two threads must not build them at once.
  std::lock_guard<std::mutex> guard(cache->lock);
  auto found = cache->linetypes.find(lineTypeId);
  if (found != cache->linetypes.end())
    return found->second.get();
  // DGN traits name line styles by the stub of their element id.
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(lineTypeId));
  std::unique_ptr<OdGiLinetype> made;
  OdDgElementPtr element = id.isErased() ? OdDgElementPtr() : id.openObject();
  const auto linetypeOf = odDgElementHooks().lineStyleLinetype;
  if (element.get() && linetypeOf)
  {
    made.reset(new OdGiLinetype);
    if (!linetypeOf(*element, *made))
      made.reset();
  }
  const OdGiLinetype* result = made.get();
  cache->linetypes[lineTypeId] = std::move(made);
  return result;
}
