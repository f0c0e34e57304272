/*
 * Walks the entries of a stored X-attribute set, handing each handler id and a reader over its
 * data to a callback that returns false to stop. A set cut short ends the walk without an error,
 * so callers keep what came before.
 */
#include "DgRefinement.h"

#include "OdByteReader.h"

namespace
{
template <class Visit>
void walkSet(const OdDgByteArray& set, Visit visit)
{
  if (set.size() < 28)
    return;
  OdByteReader reader(set.data(), set.size());
  reader.seek(24);
  const OdUInt32 count = reader.readU32();
  for (OdUInt32 i = 0; i < count && reader.remaining() >= 16; ++i)
  {
    const OdUInt32 handler = reader.readU32();
    reader.skip(4);
    // Only the low 24 bits are the size: 0x01000010 gives 16.
    const OdUInt32 size = reader.readU32() & 0xFFFFFFu;
    reader.skip(4);
    if (!reader.canRead(size))
      return;
    OdByteReader data = reader.subReader(size);
    if (!visit(handler, data))
      return;
  }
}
} // namespace

std::vector<OdUInt32> odDgXAttributeHandlers(const OdDgByteArray& set)
{
  std::vector<OdUInt32> handlers;
  walkSet(set, [&](OdUInt32 h, OdByteReader&) {
    handlers.push_back(h);
    return true;
  });
  return handlers;
}

bool odDgExtendedElementType(const OdDgByteArray& set, OdUInt32& typeId)
{
  bool found = false;
  walkSet(set, [&](OdUInt32 h, OdByteReader& data) {
    if (h != 0x56EC0000)
      return true;
    if (data.remaining() >= 4)
    {
      typeId = data.readU32();
      found = true;
    }
    // The first matching handler ends the search even when its data is under 4 bytes; typeId is
    // then left untouched.
    return false;
  });
  return found;
}
