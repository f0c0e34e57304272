// Graphics cache recording over untrusted bytes: the input is a whole DGN
// file. Each graphic element of it (the first few of each class and a few
// hundred in all, so that a large file keeps a unit short) is drawn into a new geometry cache by the cache
// creation tool; the cache is written, read back from its bytes (which
// must give as many actions, none cut short) and both the recorded and
// the read actions are converted back into elements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "FuzzDgnFile.h"
#include "cacherecording/DgCacheRecording.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgGeometryCacheConvert.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// Elements recorded per input: each is drawn, written, read and converted
// twice, and a file may hold many thousands.
constexpr std::size_t kElementLimit = 300;
// Of one class: the drawings repeat their kinds hundreds of times, and the
// repeats spent most of a run on code the first few had already taken.
constexpr int kPerClassLimit = 6;

std::vector<OdDgGeometryCacheActionPtr> actionsOf(const OdDgGeometryCacheXAttribute& cache)
{
  std::vector<OdDgGeometryCacheActionPtr> out;
  for (OdUInt32 i = 0; i < cache.getActionCount(); ++i)
    out.push_back(cache.getAction(i));
  return out;
}

void convertBack(const OdDgElementPtr& source, OdUInt16 version, const std::vector<OdDgGeometryCacheActionPtr>& actions)
{
  try
  {
    OdDgConvertDgnCacheToDgElementsTool tool;
    tool.setSourceElement(source, version, actions, source->ownerId());
    (void)tool.createCell();
  }
  catch (const OdError&)
  {
    // Refused cleanly.
  }
}

void record(const OdDgGraphicsElementPtr& element)
{
  OdSmartPtr<OdDgXAttribute> made;
  try
  {
    OdDgCreateGraphicsCacheTool tool;
    made = tool.createGraphicsCache(element, 2, 0x0100);
  }
  catch (const OdError&)
  {
    // An element that cannot be recorded is refused cleanly.
    return;
  }
  if (made.isNull())
    return;
  OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(made.get());
  if (cache.isNull())
    std::abort();
  const OdDgElementPtr source(element.get());
  convertBack(source, cache->getHeaderWord(), actionsOf(*cache));

  // What the recorder wrote reads back as the same number of actions.
  std::vector<OdUInt8> raw;
  try
  {
    cache->writeData(raw);
  }
  catch (const OdError&)
  {
    // A recorded value too large for its record: refused cleanly.
    return;
  }
  OdDgGeometryCacheXAttributePtr stored = OdDgGeometryCacheXAttribute::cast(OdDgGeometryCacheXAttribute::desc()->create().get());
  if (stored.isNull())
    std::abort();
  try
  {
    stored->setData(raw);
  }
  catch (const OdError&)
  {
    // A record that refuses its own bytes is reported below as a lost one.
  }
  if (stored->isTruncated() || stored->getActionCount() != cache->getActionCount() ||
      stored->getHeaderWord() != cache->getHeaderWord())
    std::abort();
  convertBack(source, stored->getHeaderWord(), actionsOf(*stored));
}

void file(const std::uint8_t* data, std::size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  const std::vector<OdDgElementId> ids = elementIds(db.get());
  std::size_t recorded = 0;
  std::map<const OdRxClass*, int> ofClass;
  for (const OdDgElementId& id : ids)
  {
    if (recorded >= kElementLimit)
      break;
    OdDgElementPtr opened;
    try
    {
      opened = id.openObject();
    }
    catch (const OdError&)
    {
      continue;
    }
    OdDgGraphicsElementPtr graphic = OdDgGraphicsElement::cast(opened.get());
    if (graphic.isNull() || ++ofClass[graphic->isA()] > kPerClassLimit)
      continue;
    ++recorded;
    record(graphic);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  services();
  file(data, size);
  services()->clearWarnings();
  return 0;
}
