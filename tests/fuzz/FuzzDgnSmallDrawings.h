#pragma once
// Small drawings cut from real ones, the seeds of the targets that read a
// whole DGN file. A real drawing repeats its kinds of element hundreds of
// times and every input pays for reading all of them; libFuzzer also
// mutates one byte of a large file as slowly as the file reads. A small
// drawing is a new database holding copies of a few elements of a real
// one (with what they name), written as a file.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzDgnFile.h"
#include "FuzzSeedFolder.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "storage/DgElementIterator.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTableRecord.h"

// The drawing's bytes as a file.
inline std::string dgnFileBytes(OdDgDatabase* db)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  db->writeFile(out.get());
  std::string bytes(static_cast<std::size_t>(out->length()), '\0');
  out->rewind();
  if (!bytes.empty())
    out->getBytes(&bytes[0], bytes.size());
  return bytes;
}

// Where the copies go in the new drawing, given that drawing.
typedef std::function<OdDgElementPtr(OdDgDatabase*)> OdDgSeedOwner;

// A new drawing of `ids` copied with what they name under `ownerOf`'s
// owner, or no bytes when none could be copied.
inline std::string smallDgnDrawing(OdDgHostAppServices* services, OdDgDatabase* source,
                                   const std::vector<OdDgElementId>& ids, const OdDgSeedOwner& ownerOf)
{
  OdDgDatabasePtr small = services->createDatabase();
  small->initialize();
  std::size_t copied = 0;
  for (const OdDgElementId& id : ids)
  {
    try
    {
      OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
      const OdDgElementPtr owner = ownerOf(small.get());
      small->wblockCloneObjects(source, {id}, owner.get(), mapping.get());
      ++copied;
    }
    catch (const OdError&)
    {
      // An element that does not copy stays out.
    }
  }
  return copied ? dgnFileBytes(small.get()) : std::string();
}

inline std::vector<OdDgElementId> dgnTableMembers(const OdDgElementPtr& table)
{
  std::vector<OdDgElementId> ids;
  OdSmartPtr<OdDgTable> t = OdDgTable::cast(table.get());
  if (t.isNull())
    return ids;
  for (OdDgElementIteratorPtr it = t->createIterator(); !it->done(); it->step())
    ids.push_back(it->item());
  return ids;
}

// What the small drawings of one target hold.
struct OdDgSeedPlan
{
  // A graphic element's group, or an empty group to leave it out; each
  // group of a drawing becomes a small drawing of its own (every further
  // element of a group took the same code as the first).
  std::function<std::string(OdDgGraphicsElement&)> groupOf;
  // Elements of a group in one small drawing.
  std::size_t perSeed = 1;
  // Small drawings of one group over all the drawings: each drawing brings
  // its own variants (kinds of dimension, of cell, of text), up to this many.
  int seedsPerGroup = 8;
  // Tables whose members (all of them) go into a small drawing each, with
  // the table of the new drawing they go into.
  std::vector<std::pair<std::function<OdDgElementPtr(OdDgDatabase*)>, OdDgSeedOwner>> tables;
  void addTable(OdDgBuiltinTable which)
  {
    tables.push_back({[which](OdDgDatabase* db) { return db->getBuiltinTable(which); },
                      [which](OdDgDatabase* db) { return db->getBuiltinTable(which, kDgOpenForWrite); }});
  }
  // Elements outside the models and tables that go into a small drawing
  // each, with what they name.
  std::function<bool(OdDgElement&)> keepNonModel;
  // Of the elements outside the models, the first of each class of a
  // drawing in a small drawing of its own, as the graphic groups (the
  // records, tables and settings a whole drawing brings).
  bool outsideClasses = false;
  // A small drawing larger than this is left out: what it copied brought
  // too much with it (a raster, a long table) for a seed to read quickly.
  std::size_t largest = 32768;
  // Put in front of every seed: the target's road for a whole file.
  std::string prefix;
};

// A graphic element's class, the usual group.
inline std::string dgnClassGroup(OdDgGraphicsElement& e)
{
  return std::string(e.isA()->name().toUtf8());
}

// The small drawings of every file of the arguments, into the folder.
inline void extractSmallDgnDrawings(OdDgHostAppServices* services, const char* folder, int argc, char** argv,
                                    const OdDgSeedPlan& plan)
{
  int made = 0;
  std::map<std::string, int> seedsOfGroup;
  const auto write = [&](const std::string& bytes) {
    if (!bytes.empty() && bytes.size() <= plan.largest)
      writeFuzzSeed(folder, "seed" + std::to_string(made++), plan.prefix + bytes);
  };
  const OdDgSeedOwner intoModel = [](OdDgDatabase* db) { return OdDgElementPtr(db->modelAt(0)); };
  const OdDgSeedOwner intoNonModel = [](OdDgDatabase* db) {
    return OdDgElementPtr(db->getNonModelElementCollection(kDgOpenForWrite).get());
  };
  for (int i = 1; i < argc; ++i)
  {
    OdDgDatabasePtr source = services->createDatabase();
    try
    {
      source->readFile(OdString(argv[i]));
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s could not be read\n", argv[i]);
      services->clearWarnings();
      continue;
    }
    try
    {
      std::map<std::string, std::vector<OdDgElementId>> ofGroup, outside;
      if (plan.groupOf || plan.keepNonModel || plan.outsideClasses)
        for (const OdDgElementId& id : elementIds(source.get()))
        {
          OdDgElementPtr e;
          try
          {
            e = id.openObject();
          }
          catch (const OdError&)
          {
            continue;
          }
          if (plan.keepNonModel && plan.keepNonModel(*e))
          {
            write(smallDgnDrawing(services, source.get(), {id}, intoNonModel));
            continue;
          }
          OdSmartPtr<OdDgGraphicsElement> graphic = OdDgGraphicsElement::cast(e.get());
          if (graphic.isNull() || OdDgModel::cast(graphic->ownerId().openObject().get()).isNull())
          {
            std::vector<OdDgElementId>& ids = outside[std::string(e->isA()->name().toUtf8())];
            if (plan.outsideClasses && graphic.isNull() && ids.empty())
              ids.push_back(id);
            continue;
          }
          if (!plan.groupOf)
            continue;
          const std::string group = plan.groupOf(*graphic);
          if (group.empty())
            continue;
          std::vector<OdDgElementId>& ids = ofGroup[group];
          if (ids.size() < plan.perSeed)
            ids.push_back(id);
        }
      for (const auto& group : ofGroup)
        if (seedsOfGroup[group.first]++ < plan.seedsPerGroup)
          write(smallDgnDrawing(services, source.get(), group.second, intoModel));
      for (const auto& group : outside)
        if (!group.second.empty() && seedsOfGroup["outside " + group.first]++ < plan.seedsPerGroup)
          write(smallDgnDrawing(services, source.get(), group.second, intoNonModel));
      for (const auto& table : plan.tables)
      {
        const std::vector<OdDgElementId> members = dgnTableMembers(table.first(source.get()));
        if (!members.empty())
          write(smallDgnDrawing(services, source.get(), members, table.second));
      }
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s gave no small drawing\n", argv[i]);
    }
    services->clearWarnings();
  }
}
