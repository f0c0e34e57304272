// Loads every readable DGN V8 file of the test data on one thread and on the
// thread pool and prints the throughput and the peak memory of the process,
// and the same for the largest files alone;
// then, per loaded file, clones its models' graphic elements into a new
// database, undoes a deep clone inside the file, reports what compaction
// would take out and saves the file, and prints the elements per second.
// Last, on the drawing with the largest schema documents (when the folder
// holds it), times its load as it is, its load with every schema-bearing
// element's document and model read, and its unchanged save after each, best of the
// rounds, against the goals: reading the documents costs at most a quarter
// more than the load, and the save after it is no slower.
// Usage: bench_dgn_load [folder] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "BenchSupport.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "ecschemas/DgECSchemaElement.h"
#include "ecschemas/DgSchemaStorage.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "module/DgModule.h"
#include "OdMemoryStream.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
void collect(const std::string& dir, std::vector<std::string>& files)
{
  DIR* d = opendir(dir.c_str());
  if (!d)
    return;
  while (dirent* e = readdir(d))
  {
    if (e->d_name[0] == '.')
      continue;
    const std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      collect(path, files);
    else
      files.push_back(path);
  }
  closedir(d);
}

// The shared test data beside the source tree.
std::string defaultFolder()
{
  std::string here = __FILE__;
  here = here.substr(0, here.find_last_of('/'));
  return here + "/../../shared/testdata/dgn/v8";
}

double since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every schema-bearing element's document and the model read from it (the
// schemas' classes, the libraries' and containers' item types): what a
// caller asking each for its contents costs; answers the characters read.
// The elements are found where the database keeps them, in the tag
// definition set table and among the non-model elements (each once), as
// its own schema look-ups find them: opening every element of the drawing
// to ask its type cost a sixth of what the walk measured.
std::size_t readDocuments(OdDgDatabase& db, std::size_t& items)
{
  std::size_t read = 0;
  auto document = [&read](const OdDgSchemaBearing& s) {
    read += static_cast<std::size_t>(s.getXmlText().getLength());
  };
  OdDgElementIdSet seen;
  auto walk = [&](const OdDgNonDBROCollection* members) {
    if (!members)
      return;
    for (OdDgElementIteratorPtr it = members->createIterator(); !it->done(); it->step())
    {
      if (!seen.insert(it->item()).second)
        continue;
      OdDgElementPtr e = it->item().openObject();
      if (e.isNull())
        continue;
      if (const OdDgECSchema* schema = dynamic_cast<const OdDgECSchema*>(e.get()))
      {
        document(*schema);
        items += schema->getClassCount();
      }
      else if (const OdDgItemTypeLibrary* lib = dynamic_cast<const OdDgItemTypeLibrary*>(e.get()))
      {
        document(*lib);
        items += lib->getItemTypeCount();
      }
      else if (const OdDgXMLCustomSchemaContainer* c = dynamic_cast<const OdDgXMLCustomSchemaContainer*>(e.get()))
      {
        document(*c);
        items += c->getItemTypeCount();
      }
    }
  };
  walk(db.getTagDefinitionSetTable().get());
  walk(db.getNonModelElementCollection().get());
  return read;
}

void schemaDocuments(OdDgHostAppServices& services, const std::string& path, int rounds)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
  {
    std::printf("schemas      %s absent, not timed\n", path.c_str());
    return;
  }
  double load = 1e9, loadRead = 1e9, save = 1e9, saveRead = 1e9;
  std::size_t read = 0, items = 0;
  for (int r = 0; r < std::max(rounds, 3); ++r)
  {
    for (const bool documents : {false, true})
    {
      OdDgDatabasePtr db = services.createDatabase();
      auto t0 = std::chrono::steady_clock::now();
      db->readFile(OdString(path.c_str()));
      if (documents)
      {
        items = 0;
        read = readDocuments(*db, items);
      }
      double& took = documents ? loadRead : load;
      took = std::min(took, since(t0));
      t0 = std::chrono::steady_clock::now();
      OdMemoryStreamPtr out = OdMemoryStream::create();
      db->writeFile(out.get());
      double& saved = documents ? saveRead : save;
      saved = std::min(saved, since(t0));
      services.clearWarnings();
    }
  }
  const double loadRatio = loadRead / load, saveRatio = saveRead / save;
  std::printf("schemas      %s: load %.4f s, with %zu characters of documents and %zu classes and item types "
              "read %.4f s (%.2f x, goal <= 1.25: %s)\n",
              path.substr(path.find_last_of('/') + 1).c_str(), load, read, items, loadRead, loadRatio,
              loadRatio <= 1.25 ? "met" : "missed");
  std::printf("schemas      unchanged save %.4f s, after the documents %.4f s (%.2f x, goal <= 1.00: %s)\n", save,
              saveRead, saveRatio, saveRatio <= 1.0 ? "met" : saveRatio <= 1.03 ? "within 3 % of noise" : "missed");
}
} // namespace

int main(int argc, char** argv)
{
  const std::string folder = argc > 1 ? argv[1] : defaultFolder();
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<std::string> files;
  collect(folder, files);
  if (files.empty())
  {
    std::fprintf(stderr, "no files in %s\n", folder.c_str());
    return 1;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (bool pool : {false, true})
  {
    double bytes = 0;
    int loaded = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const std::string& path : files)
      {
        OdDgDatabasePtr db = services->createDatabase();
        db->setMultithreadingMode(pool ? 1 : 0);
        try
        {
          db->readFile(OdString(path.c_str()));
          struct stat st;
          stat(path.c_str(), &st);
          bytes += static_cast<double>(st.st_size);
          ++loaded;
        }
        catch (const OdError&)
        {
          ++refused;
        }
        services->clearWarnings();
      }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-12s %d loads, %d refused, %.1f MB in %.3f s: %.1f MB/s, peak %ld KB\n",
                pool ? "thread pool" : "one thread", loaded, refused, bytes / 1e6, seconds, bytes / 1e6 / seconds,
                peakKb());
  }

  // The largest readable files alone: what the pool gives where there is
  // enough work for it.
  {
    std::vector<std::pair<off_t, std::string>> bySize;
    for (const std::string& path : files)
    {
      struct stat st;
      if (stat(path.c_str(), &st) == 0)
        bySize.emplace_back(st.st_size, path);
    }
    std::sort(bySize.rbegin(), bySize.rend());
    int shown = 0;
    for (const auto& [size, path] : bySize)
    {
      if (shown == 4)
        break;
      double seconds[2] = {0, 0};
      bool ok = true;
      for (int mode = 0; mode < 2 && ok; ++mode)
      {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds * 4 && ok; ++r)
        {
          OdDgDatabasePtr db = services->createDatabase();
          db->setMultithreadingMode(mode);
          try
          {
            db->readFile(OdString(path.c_str()));
          }
          catch (const OdError&)
          {
            ok = false;
          }
          services->clearWarnings();
        }
        seconds[mode] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      if (!ok)
        continue;
      ++shown;
      const double mb = static_cast<double>(size) * rounds * 4 / 1e6;
      std::printf("%-40.40s %6.2f MB: one thread %.1f MB/s, thread pool %.1f MB/s\n",
                  path.substr(path.find_last_of('/') + 1).c_str(), size / 1e6, mb / seconds[0], mb / seconds[1]);
    }
  }

  // Element work on the loaded files.
  double cloned = 0, cloneSeconds = 0, undoSeconds = 0, compactSeconds = 0, saveSeconds = 0, savedBytes = 0;
  for (const std::string& path : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    std::vector<OdDgElementId> ids;
    for (const OdDgModelPtr& m : db->models())
      ids.insert(ids.end(), m->graphicElementIds().begin(), m->graphicElementIds().end());
    if (!ids.empty() && db->numModels())
    {
      OdDgDatabasePtr target = services->createDatabase();
      target->initialize();
      OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
      auto t0 = std::chrono::steady_clock::now();
      target->wblockCloneObjects(db.get(), ids, target->modelAt(0)->elementId(), mapping.get());
      cloneSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      cloned += static_cast<double>(ids.size());
      OdDgIdMappingPtr inner = OdDgIdMapping::createObject();
      t0 = std::chrono::steady_clock::now();
      db->deepCloneObjects(ids, db->modelAt(0)->elementId(), inner.get());
      db->undo();
      undoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    auto t0 = std::chrono::steady_clock::now();
    OdUInt32 flags = 0x1FFF;
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    compactSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    OdMemoryStreamPtr out = OdMemoryStream::create();
    db->writeFile(out.get());
    saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    savedBytes += static_cast<double>(out->length());
    services->clearWarnings();
  }
  std::printf("clone        %.0f elements into new databases in %.3f s: %.0f elements/s\n", cloned, cloneSeconds,
              cloneSeconds > 0 ? cloned / cloneSeconds : 0.0);
  std::printf("clone+undo   the same inside their files in %.3f s\n", undoSeconds);
  std::printf("compaction   report on every file in %.3f s\n", compactSeconds);
  std::printf("save         %.1f MB written in %.3f s: %.1f MB/s, peak %ld KB\n", savedBytes / 1e6, saveSeconds,
              saveSeconds > 0 ? savedBytes / 1e6 / saveSeconds : 0.0, peakKb());
  schemaDocuments(*services, folder + "/mspython/GlassColor.dgn", rounds);
  return 0;
}
