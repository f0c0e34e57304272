// Any bytes as a character mapping file: it is refused with a reason or taken
// whole, and texts of the mapped pages then convert both ways without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OdCharMapper.h"
#include "OdString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (OdCharMapper::initializeFromText(text, &error) == eOk)
  {
    for (OdCodePageId page : {CP_ANSI_1252, CP_ANSI_932, CP_BIG5, CP_DOS437})
    {
      const std::wstring wide = odMultiByteToWide(text.data(), text.size(), page);
      (void)odWideToMultiByte(wide.data(), wide.size(), page);
    }
  }
  OdCharMapper::clear();
  return 0;
}
