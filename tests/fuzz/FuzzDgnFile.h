#pragma once
// Shared by the fuzz targets whose input is a whole DGN file: the library
// and its host services started once for the process, the drawing read
// from the input's bytes, and the ids of its elements.
#include <cstddef>
#include <cstdint>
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
