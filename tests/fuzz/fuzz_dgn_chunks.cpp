// The DGN V8 chunk parser and element restoration over untrusted bytes. The
// first byte chooses the road: even, the rest is a stored element chunk
// stream (16 plain bytes, then zlib); odd, the rest is inflated chunk data.
#include <cstddef>
#include <cstdint>

#include "DgDatabase.h"
#include "DgModule.h"
#include "Dgn8FileController.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  static OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  if (size < 1)
    return 0;
  OdDgByteArray bytes(data + 1, data + size);
  OdDgElementChunkPtr chunk = OdDgElementChunk::create(OdString("$1"));
  if (data[0] & 1)
    chunk->setInflatedData(bytes);
  else
    chunk->load(bytes);
  OdDgDatabasePtr db = services->createDatabase();
  for (OdUInt32 i = 0; i < chunk->getRecordCount(); ++i)
  {
    try
    {
      odDgLoadElementFromChunk(chunk.get(), chunk->getRecordOffset(i), db.get(), nullptr, chunk->currentTableSubtype());
    }
    catch (const OdError&)
    {
      // Rejected cleanly.
    }
  }
  services->clearWarnings();
  return 0;
}
