// Any bytes as a W2D stream, and as a whole DWF file: reading must finish
// with a result or a clean error, never a crash, a hang or an unbounded
// allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OdDwfImport.h"
#include "OdError.h"
#include "OdImportRecordingSink.h"
#include "OdW2dReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  OdSmartPtr<OdImportRecordingSink> sink = OdImportRecordingSink::createObject();
  // The first byte picks the road; the rest is the input.
  const uint8_t mode = data[0];
  ++data;
  --size;
  if (mode & 1)
  {
    static OdSmartPtr<OdImportProperties> props = odDwfImportDefaultProperties();
    std::vector<std::string> messages;
    odDwfImportFromMemory(data, size, *props, *sink, messages, 8u << 20);
    return 0;
  }
  std::string stream = "(W2D V06.00)";
  stream.append(reinterpret_cast<const char*>(data), size);
  OdW2dOptions options;
  options.preserveColorIndices = (mode & 2) != 0;
  options.maxInflatedBytes = 8u << 20;
  OdW2dReader reader(*sink, options);
  try
  {
    reader.read(reinterpret_cast<const OdUInt8*>(stream.data()), stream.size());
  }
  catch (const OdError&)
  {
  }
  return 0;
}
