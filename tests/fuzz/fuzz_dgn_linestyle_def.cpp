// Any bytes as the body of a line-style definition record. A body that
// reads is written, read again and written again: the second writing must
// equal the first. Broken input must end in an OdError, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linestyles/DgLineStyleDefRecord.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  OdDgLineStyleDefTableRecordImpl record;
  std::vector<OdUInt8> first;
  try
  {
    OdByteReader in(data, size);
    record.readFields(in);
    record.writeFields(first);
  }
  catch (const OdError&)
  {
    return 0;
  }
  OdDgLineStyleDefTableRecordImpl again;
  OdByteReader in(first.data(), first.size());
  again.readFields(in);
  std::vector<OdUInt8> second;
  again.writeFields(second);
  if (second != first)
    std::abort();
  if (OdDgLineStyleResource* r = again.resource())
    r->applyScale(2.0);
  return 0;
}
