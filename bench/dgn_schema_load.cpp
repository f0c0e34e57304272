// Times one drawing's load, its load with every schema-bearing element's
// document assembled and read (the item type libraries into their item
// types) and its unchanged save, best of the rounds.
// Usage: bench_dgn_schema_load [file] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/DgDatabase.h"
#include "ecschemas/DgSchemaStorage.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "module/DgModule.h"
#include "OdMemoryStream.h"

namespace
{
double seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every schema-bearing element's document, and the libraries' item types.
std::size_t readDocuments(OdDgDatabase& db)
{
  std::size_t units = 0;
  db.forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (const OdDgSchemaBearing* s = dynamic_cast<const OdDgSchemaBearing*>(e.get()))
      units += s->getXmlText().getLength();
    if (const OdDgItemTypeLibrary* lib = dynamic_cast<const OdDgItemTypeLibrary*>(e.get()))
      units += lib->getItemTypeCount();
  });
  return units;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string path =
    argc > 1 ? argv[1] : std::string(VT_TESTDATA) + "/dgn/v8/mspython/GlassColor.dgn";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  double load = 1e9, loadRead = 1e9, save = 1e9, saveRaw = 1e9;
  std::size_t units = 0;
  for (int r = 0; r < rounds; ++r)
  {
    auto t0 = std::chrono::steady_clock::now();
    {
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path.c_str()));
      load = std::min(load, seconds(t0));
      // Saved with no document read: the records as they came.
      t0 = std::chrono::steady_clock::now();
      OdMemoryStreamPtr out = OdMemoryStream::create();
      db->writeFile(out.get());
      saveRaw = std::min(saveRaw, seconds(t0));
    }
    t0 = std::chrono::steady_clock::now();
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    units = readDocuments(*db);
    loadRead = std::min(loadRead, seconds(t0));
    t0 = std::chrono::steady_clock::now();
    OdMemoryStreamPtr out = OdMemoryStream::create();
    db->writeFile(out.get());
    save = std::min(save, seconds(t0));
  }
  std::printf("load               %.4f s\n", load);
  std::printf("load + documents   %.4f s (%.2f x), %zu units read\n", loadRead, load > 0 ? loadRead / load : 0.0,
              units);
  std::printf("save, none read    %.4f s\n", saveRaw);
  std::printf("save, all read     %.4f s (%.2f x)\n", save, saveRaw > 0 ? save / saveRaw : 0.0);
  return 0;
}
