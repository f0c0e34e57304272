// Association records over untrusted bytes: records are read one after the
// other until the bytes end or a record is cut short; each one read writes
// a record that reads back into an association writing the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linkages/DgAssociations.h"
#include "module/DgModule.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
void ensureModule()
{
  static OdDgModuleScope module;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ensureModule();
  OdByteReader r(data, size);
  while (!r.atEnd())
  {
    OdDgAssocPointRootPtr a;
    try
    {
      a = readAssociation(r);
    }
    catch (const OdError&)
    {
      break;
    }
    std::vector<OdUInt8> once;
    writeAssociation(once, *a);
    OdByteReader again(once.data(), once.size());
    OdDgAssocPointRootPtr b = readAssociation(again);
    std::vector<OdUInt8> twice;
    writeAssociation(twice, *b);
    if (once != twice || !again.atEnd())
      std::abort();
  }
  return 0;
}
