// The line types a DGN drawing context hands to the kit's line typer: the
// line style record an element's traits name, asked for its attributes
// with DGN linetype traits, its components made a plain line type.
#include <map>
#include <mutex>

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGiLinetype.h"
#include "linestyles/DgTableRecordClasses.h"

struct OdGiContextForDgDatabase::LineStyleCache
{
  std::mutex lock;
  // Null entries: styles that draw continuous.
  std::map<OdDbStub*, std::unique_ptr<OdGiLinetype>> linetypes;
};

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
  if (const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(element.get()))
  {
    made.reset(new OdGiLinetype);
    if (!odDgLineStyleLinetype(*style, *made))
      made.reset();
  }
  const OdGiLinetype* result = made.get();
  cache->linetypes[lineTypeId] = std::move(made);
  return result;
}
