// Level, level table and level mask fields, and the mask's name-state
// linkage, from untrusted bytes: every read must stay inside the data, and
// what was read must write back the way it came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "levels/DgLevelMask.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  try
  {
    CDGLevel level;
    level.readFields(data, size);
    OdDgByteArray out;
    level.writeFields(out);
    OdString palette;
    OdString name;
    CDGLevel::parseMaterial(OdString(std::string(reinterpret_cast<const char*>(data), size), CP_UTF_8), palette, name);
  }
  catch (const OdError&)
  {
  }
  try
  {
    CDGLevelTable table;
    table.readFields(data, size);
    OdDgByteArray out;
    table.writeFields(out);
  }
  catch (const OdError&)
  {
  }
  OdDgLevelMaskImpl mask;
  try
  {
    mask.readFields(data, size);
    OdDgByteArray out;
    mask.writeFields(out);
  }
  catch (const OdError&)
  {
  }
  if (mask.loadNameStates(data, size) == eOk)
  {
    const OdDgLinkageBytes link = mask.storeNameStates();
    OdDgLevelMaskImpl back;
    if (back.loadNameStates(link.data() + 4, link.size() - 4) != eOk)
      std::abort();
    for (OdUInt32 i = 0; i < 40; ++i)
      if (back.getNameState(i, false) != mask.getNameState(i, false))
        std::abort();
  }
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4)
  {
    const OdUInt32 e = OdUInt32(data[i]) | OdUInt32(data[i + 1]) << 8 | OdUInt32(data[i + 2]) << 16 |
                       OdUInt32(data[i + 3]) << 24;
    mask.setLevelBit(e, (e & 1) != 0);
    mask.setNameState(e & 0xFFFF, (e & 2) != 0);
  }
  return 0;
}
