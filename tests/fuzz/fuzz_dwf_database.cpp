// Any bytes as a W2D stream or a whole DWF file, read into a drawing
// database that is then written as DXF: the entities the import makes from
// hostile input must be ones the drawing and its writer take, without a
// crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OdDbDatabase.h"
#include "OdDwfImport.h"
#include "OdError.h"
#include "OdImportDatabaseSink.h"
#include "OdMemoryStream.h"
#include "OdW2dReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdImportDatabaseSinkPtr sink = OdImportDatabaseSink::createObject(pDb.get());
  // The first byte picks the road; the rest is the input.
  const uint8_t mode = data[0];
  ++data;
  --size;
  try
  {
    if (mode & 1)
    {
      static OdSmartPtr<OdImportProperties> props = odDwfImportDefaultProperties();
      std::vector<std::string> messages;
      odDwfImportFromMemory(data, size, *props, *sink, messages, 8u << 20);
    }
    else
    {
      std::string stream = "(W2D V06.00)";
      stream.append(reinterpret_cast<const char*>(data), size);
      OdW2dOptions options;
      options.preserveColorIndices = (mode & 2) != 0;
      options.maxInflatedBytes = 8u << 20;
      OdW2dReader reader(*sink, options);
      reader.read(reinterpret_cast<const OdUInt8*>(stream.data()), stream.size());
    }
  }
  catch (const OdError&)
  {
    // Damage ends the read; what was drawn before stays and is written.
  }
  sink->finish();
  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  pDb->writeFile(out.get(), OdDb::kDxf, (mode & 4) ? OdDb::vAC12 : OdDb::vAC32);
  odImportDiscardImageFiles();
  return 0;
}
