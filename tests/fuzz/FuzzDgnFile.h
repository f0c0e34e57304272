#pragma once
// Shared by the fuzz targets whose input is a whole DGN file: the library
// and its host services started once for the process, the drawing read
// from the input's bytes, the ids of its elements, and the small drawings
// their seeds are cut into.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

// Started at the first input and kept for the process's life.
inline OdDgHostAppServices* services()
{
  static OdDgModuleScope module;
  static OdDgHostAppServicesPtr s = odDgCreateHostAppServices();
  return s.get();
}

// Drops the warnings an input left in services the process keeps, however
// the input ends. Kept, they pile up over the run; and every input that
// leaves more blocks allocated than it freed looks like a leak to
// libFuzzer, which then runs it again and scans the whole heap: many times
// the cost of the input itself.
class WarningsDropped
{
public:
  explicit WarningsDropped(OdDgHostAppServices* services) : m_services(services) {}
  WarningsDropped(const WarningsDropped&) = delete;
  WarningsDropped& operator=(const WarningsDropped&) = delete;
  ~WarningsDropped() { m_services->clearWarnings(); }

private:
  OdDgHostAppServices* m_services;
};

// The drawing in the bytes, or a null pointer when the reader refuses them.
inline OdDgDatabasePtr readDgnFile(const std::uint8_t* data, std::size_t size)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (size)
    stream->putBytes(data, size);
  OdDgDatabasePtr db = services()->createDatabase();
  try
  {
    db->readFile(stream.get());
  }
  catch (const OdError&)
  {
    return OdDgDatabasePtr();
  }
  return db;
}

// Every element's id in file order, gathered before any is opened.
inline std::vector<OdDgElementId> elementIds(OdDgDatabase* db)
{
  std::vector<OdDgElementId> ids;
  db->forEachStub([&ids](OdDgElementStub& s) { ids.push_back(OdDgElementId(&s)); });
  return ids;
}

// Seeds for the targets whose input is a whole drawing: each drawing named
// on the command line written again as small drawings, each with all its
// control elements and one run of `perSlice` graphic elements of its
// models (in file order). A run is written when it is the drawing's first
// or holds an element of a class no run before it held: an input's work
// grows with its elements, and the real drawings repeat their kinds many
// times over. A drawing the reader refuses is copied whole: it seeds the
// refusals.
inline void writeDrawingSlices(const char* folder, int argc, char** argv, std::size_t perSlice)
{
  std::set<OdString> seen;
  int made = 0;
  auto write = [&](const std::vector<OdUInt8>& bytes) {
    const std::string name = std::string(folder) + "/slice" + std::to_string(made++);
    if (FILE* f = std::fopen(name.c_str(), "wb"))
    {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  };
  for (int i = 1; i < argc; ++i)
  {
    auto read = [&]() {
      OdDgDatabasePtr db = services()->createDatabase();
      db->readFile(OdString(argv[i]));
      return db;
    };
    auto graphic = [](OdDgDatabase& db) {
      std::vector<OdDgElementId> ids;
      for (OdUInt32 m = 0; db.modelAt(m); ++m)
        for (const OdDgElementId& id : db.modelAt(m)->graphicElementIds())
          ids.push_back(id);
      return ids;
    };
    std::vector<OdString> classes;
    try
    {
      OdDgDatabasePtr db = read();
      for (const OdDgElementId& id : graphic(*db))
      {
        const OdDgElementPtr e = id.openObject();
        classes.push_back(e.isNull() ? OdString() : e->isA()->name());
      }
    }
    catch (const OdError&)
    {
      std::vector<OdUInt8> whole;
      if (FILE* f = std::fopen(argv[i], "rb"))
      {
        OdUInt8 buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
          whole.insert(whole.end(), buffer, buffer + n);
        std::fclose(f);
      }
      write(whole);
      continue;
    }
    for (std::size_t from = 0; from == 0 || from < classes.size(); from += perSlice)
    {
      bool fresh = from == 0;
      for (std::size_t k = from; k < std::min(from + perSlice, classes.size()); ++k)
        if (seen.insert(classes[k]).second)
          fresh = true;
      if (!fresh)
        continue;
      try
      {
        OdDgDatabasePtr slice = read();
        const std::vector<OdDgElementId> ids = graphic(*slice);
        for (std::size_t k = 0; k < ids.size(); ++k)
          if (k < from || k >= from + perSlice)
            slice->eraseElement(ids[k]);
        OdMemoryStreamPtr out = OdMemoryStream::create();
        slice->writeFile(out.get());
        std::vector<OdUInt8> bytes(static_cast<std::size_t>(out->length()));
        out->rewind();
        if (!bytes.empty())
          out->getBytes(bytes.data(), bytes.size());
        write(bytes);
      }
      catch (const OdError&)
      {
        std::fprintf(stderr, "%s: the slice from element %zu could not be written\n", argv[i], from);
      }
    }
    services()->clearWarnings();
  }
}

// What the targets of whole drawings do before their first input: when
// seeds.py starts them with VT_FUZZ_EXTRACT_SEEDS naming a folder, they
// write the slices of the drawings named as arguments there and end.
inline void writeDrawingSlicesIfAsked(int argc, char** argv)
{
  // Few enough that an input's work stays small, enough that elements
  // meet others of their drawing.
  constexpr std::size_t kElementsPerSlice = 8;
  if (const char* folder = std::getenv("VT_FUZZ_EXTRACT_SEEDS"))
  {
    writeDrawingSlices(folder, argc, argv, kElementsPerSlice);
    std::exit(0);
  }
}
