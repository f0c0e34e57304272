// Graphics cache recording over untrusted bytes: the input is a whole DGN
// file. Each graphic element of it (the first few of each class and a few
// hundred in all, so that a large file keeps a unit short) is drawn into a new geometry cache by the cache
// creation tool; the cache is written, read back from its bytes (which
// must give as many actions, none cut short) and both the recorded and
// the read actions are converted back into elements.
//
// Seeds: small drawings, each holding the elements of a real drawing that
// the target records (the first few of each class), copied into a new
// drawing; the program writes them itself when started with
// VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings as arguments.
// Whole drawings spent most of each run reading what the target never
// records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FuzzDgnFile.h"
#include "FuzzSeedFolder.h"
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
#include "storage/DgIdMapping.h"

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

// Of each drawing, the elements of its models that the target records
// (the first few of each class), each copied with what it names into a
// new drawing, which is written whole as a seed.
void extractSeeds(const char* folder, int argc, char** argv)
{
  int made = 0;
  for (int i = 1; i < argc; ++i)
  {
    OdDgDatabasePtr source = services()->createDatabase();
    try
    {
      source->readFile(OdString(argv[i]));
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s could not be read\n", argv[i]);
      continue;
    }
    OdDgDatabasePtr small = services()->createDatabase();
    std::size_t copied = 0;
    try
    {
      small->initialize();
      const OdDgElementId into = small->modelAt(0)->elementId();
      std::map<const OdRxClass*, int> ofClass;
      for (const OdDgElementId& id : elementIds(source.get()))
      {
        if (copied >= kElementLimit)
          break;
        OdDgElementPtr e;
        try
        {
          e = id.openObject();
        }
        catch (const OdError&)
        {
          continue;
        }
        OdDgGraphicsElementPtr graphic = OdDgGraphicsElement::cast(e.get());
        if (graphic.isNull() || OdDgModel::cast(graphic->ownerId().openObject().get()).isNull() ||
            ++ofClass[graphic->isA()] > kPerClassLimit)
          continue;
        try
        {
          OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
          small->wblockCloneObjects(source.get(), {id}, into, mapping.get());
          ++copied;
        }
        catch (const OdError&)
        {
          // An element that does not copy stays out.
        }
      }
      if (!copied)
        continue;
      OdMemoryStreamPtr out = OdMemoryStream::create();
      small->writeFile(out.get());
      std::string bytes(static_cast<std::size_t>(out->length()), '\0');
      out->rewind();
      if (!bytes.empty())
        out->getBytes(&bytes[0], bytes.size());
      writeFuzzSeed(folder, "seed" + std::to_string(made++), bytes);
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s gave no small drawing\n", argv[i]);
    }
    services()->clearWarnings();
  }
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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  services();
  file(data, size);
  services()->clearWarnings();
  return 0;
}
