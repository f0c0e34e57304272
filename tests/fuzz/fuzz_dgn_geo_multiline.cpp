// Any bytes as the fields of a multiline: what reads must write back and
// read again to the same fields, whatever the counts and breaks say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DgElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::vector<OdUInt8> bytes(data, data + size);
  for (bool threeD : {false, true})
  {
    OdDgMultilineData d;
    if (!d.read(bytes.data(), bytes.size(), threeD))
      continue;
    const std::vector<OdUInt8> again = d.toBytes();
    OdDgMultilineData back;
    if (!back.read(again.data(), again.size(), threeD) || back.toBytes() != again)
      __builtin_trap();
  }
  return 0;
}
