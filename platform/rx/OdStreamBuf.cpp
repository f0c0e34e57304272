// Defaults of the stream interface shared by every stream.

#include "OdStreamBuf.h"

#include <algorithm>
#include <vector>

#include "OdError.h"
#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdStreamBuf, OdRxObject, nullptr)

OdString OdStreamBuf::fileName()
{
  return OdString();
}

void OdStreamBuf::truncate()
{
  throw OdError(eNotApplicable);
}

void OdStreamBuf::rewind()
{
  seek(0, OdDb::kSeekFromStart);
}

namespace
{
// Moves bytes in bounded chunks, so a huge stream never needs a huge buffer.
void copyRange(OdStreamBuf* pSource, OdStreamBuf* pDestination, OdUInt64 count)
{
  const OdUInt64 kChunk = 65536;
  std::vector<OdUInt8> buffer(static_cast<size_t>(std::min(count, kChunk)));
  while (count)
  {
    const OdUInt64 n = std::min(count, kChunk);
    pSource->getBytes(buffer.data(), n);
    pDestination->putBytes(buffer.data(), n);
    count -= n;
  }
}
} // namespace

void OdStreamBuf::copyDataTo(OdStreamBuf* pDestination)
{
  if (!pDestination || pDestination == this)
    throw OdError(eInvalidInput);
  const OdUInt64 pos = tell();
  const OdUInt64 len = length();
  if (pos < len)
    copyRange(this, pDestination, len - pos);
}

void OdStreamBuf::copyDataTo(OdStreamBuf* pDestination, OdUInt64 sourceStart, OdUInt64 sourceEnd)
{
  if (!pDestination || pDestination == this || sourceStart > sourceEnd || sourceEnd > length())
    throw OdError(eInvalidInput);
  const OdUInt64 savedPos = tell();
  seek(static_cast<OdInt64>(sourceStart), OdDb::kSeekFromStart);
  try
  {
    copyRange(this, pDestination, sourceEnd - sourceStart);
  }
  catch (...)
  {
    seek(static_cast<OdInt64>(savedPos), OdDb::kSeekFromStart);
    throw;
  }
  seek(static_cast<OdInt64>(savedPos), OdDb::kSeekFromStart);
}

// Shared by the stream implementations: the position a seek asks for, or
// OdError(eInvalidInput) when it falls outside [0, limit].
OdUInt64 odStreamSeekTarget(OdUInt64 current, OdUInt64 length, OdUInt64 limit, OdInt64 offset,
                            OdDb::FilerSeekType seekType)
{
  OdUInt64 base = 0;
  switch (seekType)
  {
  case OdDb::kSeekFromStart:
    base = 0;
    break;
  case OdDb::kSeekFromCurrent:
    base = current;
    break;
  case OdDb::kSeekFromEnd:
    base = length;
    break;
  default:
    throw OdError(eInvalidInput);
  }
  if (offset < 0)
  {
    // Negating the most negative value overflows; compare in unsigned terms.
    const OdUInt64 back = static_cast<OdUInt64>(-(offset + 1)) + 1;
    if (back > base)
      throw OdError(eInvalidInput);
    return base - back;
  }
  const OdUInt64 forward = static_cast<OdUInt64>(offset);
  if (forward > limit || base > limit - forward)
    throw OdError(eInvalidInput);
  return base + forward;
}
