// The DGN import over untrusted bytes: the input is a whole DGN file, read
// into a DGN database and imported into a new drawing database with the
// converter's settings (invisible elements and hidden levels out). A run
// answers 0, 1 or 3 and leaves no import context behind; nothing may crash
// or hang on the way.
//
// Seeds: small drawings, each a new drawing holding the first element of
// one class in a real drawing (cloned with what it names: levels, styles,
// definitions), and a drawing's dimension styles and its text styles, each
// set in a drawing of its own; the program writes them itself when started with
// VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings as arguments.
// Only the smaller drawings come whole: a large one spent each run
// importing its repeats, while what else a drawing holds (tables, views,
// models of other kinds) still needs whole drawings to reach.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzSeedFolder.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "module/OdDgnImport.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTableRecord.h"
#include "text/DgTextTableClasses.h"

namespace
{
struct Import
{
  Import()
  {
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    if (module.isNull())
      std::abort();
    services = OdDbHostAppServicesObject::create(&dbServices);
    dgnServices = odDgCreateHostAppServices();
  }
  TD_DGN_IMPORT::OdDgnImportModulePtr module;
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  OdDgHostAppServicesPtr dgnServices;
};

Import& import()
{
  static Import* state = new Import();
  return *state;
}
// Warnings the DGN services keep past the input look like a leak to
// libFuzzer, which then scans the whole heap after it: dropped however the
// input ends.
struct WarningsDropped
{
  OdDgHostAppServices* services;
  ~WarningsDropped() { services->clearWarnings(); }
};

// Elements of one class in a seed: the import's cost grows with each (a
// dimension is drawn three times), and further ones of the same class
// took the same code as the first.
constexpr std::size_t kPerSeed = 1;
// Seeds of one class over all the drawings: each drawing brings its own
// variants (kinds of dimension, of cell, of text), up to this many.
constexpr int kSeedsPerClass = 8;

std::string bytesOf(OdDgDatabase* db)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  db->writeFile(out.get());
  std::string bytes(static_cast<std::size_t>(out->length()), '\0');
  out->rewind();
  if (!bytes.empty())
    out->getBytes(&bytes[0], bytes.size());
  return bytes;
}

// A new drawing of `ids` cloned with what they name under `ownerOf`'s
// owner, or no bytes when none could be copied.
template <class Owner>
std::string smallDrawing(OdDgDatabase* source, const std::vector<OdDgElementId>& ids, Owner ownerOf)
{
  OdDgDatabasePtr small = import().dgnServices->createDatabase();
  small->initialize();
  std::size_t copied = 0;
  for (const OdDgElementId& id : ids)
  {
    try
    {
      OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
      small->wblockCloneObjects(source, {id}, ownerOf(small.get()), mapping.get());
      ++copied;
    }
    catch (const OdError&)
    {
      // An element that does not copy stays out.
    }
  }
  return copied ? bytesOf(small.get()) : std::string();
}

std::vector<OdDgElementId> membersOf(const OdDgElementPtr& table)
{
  std::vector<OdDgElementId> ids;
  OdSmartPtr<OdDgTable> t = OdDgTable::cast(table.get());
  if (t.isNull())
    return ids;
  for (OdDgElementIteratorPtr it = t->createIterator(); !it->done(); it->step())
    ids.push_back(it->elementId());
  return ids;
}

// Of each drawing, the graphic elements of its models grouped by class
// (the first of a class, while the class has seeds to spare), and its
// dimension and text styles, each group in a new drawing of its own.
void extractSeeds(const char* folder, int argc, char** argv)
{
  int made = 0;
  std::map<const OdRxClass*, int> seedsOfClass;
  const auto write = [&](const std::string& bytes) {
    if (!bytes.empty())
      writeFuzzSeed(folder, "seed" + std::to_string(made++), bytes);
  };
  for (int i = 1; i < argc; ++i)
  {
    OdDgHostAppServices* services = import().dgnServices.get();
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
      std::map<const OdRxClass*, std::vector<OdDgElementId>> ofClass;
      std::vector<OdDgElementId> all;
      source->forEachStub([&all](OdDgElementStub& s) { all.push_back(OdDgElementId(&s)); });
      for (const OdDgElementId& id : all)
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
        OdSmartPtr<OdDgGraphicsElement> graphic = OdDgGraphicsElement::cast(e.get());
        if (graphic.isNull() || OdDgModel::cast(graphic->ownerId().openObject().get()).isNull())
          continue;
        std::vector<OdDgElementId>& group = ofClass[graphic->isA()];
        if (group.size() < kPerSeed)
          group.push_back(id);
      }
      const auto intoModel = [](OdDgDatabase* db) { return db->modelAt(0)->elementId(); };
      for (const auto& group : ofClass)
        if (seedsOfClass[group.first]++ < kSeedsPerClass)
          write(smallDrawing(source.get(), group.second, intoModel));
      write(smallDrawing(source.get(), membersOf(source->getDimStyleTable()),
                         [](OdDgDatabase* db) { return db->getDimStyleTableId(); }));
      write(smallDrawing(source.get(), membersOf(source->getTextStyleTable()),
                         [](OdDgDatabase* db) { return db->getTextStyleTableId(); }));
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s gave no small drawing\n", argv[i]);
    }
    services->clearWarnings();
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
  Import& state = import();
  const WarningsDropped dropped{state.dgnServices.get()};
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (size)
    stream->putBytes(data, size);
  OdDgDatabasePtr dgn = state.dgnServices->createDatabase();
  try
  {
    dgn->readFile(stream.get());
  }
  catch (const OdError&)
  {
    return 0;
  }
  TD_DGN_IMPORT::OdDgnImportPtr importer = state.module->create();
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Services"), state.services.get());
  props->putAt(OdString("DgnDatabase"), dgn.get());
  props->putAt(OdString("DgnServices"), state.dgnServices.get());
  props->putAt(OdString("DontImportInvisibleElements"), OdRxVariant::createObject(OdVariant(true)).get());
  const OdUInt8 result = importer->import();
  if (result != 0 && result != 1 && result != 3)
    std::abort();
  if (TD_DGN_IMPORT::currentImportContext() != nullptr)
    std::abort();
  return 0;
}
