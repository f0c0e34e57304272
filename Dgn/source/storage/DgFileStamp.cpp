#include "storage/DgFileStamp.h"
#include "OdByteWriter.h"

#include <atomic>
#include <cmath>

#include "OdError.h"
#include "OdStreamBuf.h"

namespace
{
// The fixed text, one byte a character.
const char kStampText[kDgFileStampTextSize + 1] = "VT2020DGN";
// The chaining step: out = ((previous ^ in) + kAdd) ^ kMask.
constexpr OdUInt8 kAdd = 0x5B;
constexpr OdUInt8 kMask = 0xC3;

std::atomic<OdDgFileStampVersionHook> g_versionHook{nullptr};

OdUInt8 scramble(OdUInt8 previous, OdUInt8 in)
{
  return static_cast<OdUInt8>(static_cast<OdUInt8>((previous ^ in) + kAdd) ^ kMask);
}

OdUInt8 unscramble(OdUInt8 previous, OdUInt8 out)
{
  return static_cast<OdUInt8>(static_cast<OdUInt8>((out ^ kMask) - kAdd) ^ previous);
}
} // namespace

OdUInt8 odDgFileStampKey(double saveTimeMs)
{
  const double seconds = std::floor(saveTimeMs / 1000.0);
  if (!(seconds >= 0.0) || seconds >= 18446744073709551616.0)
    return 0;
  const OdUInt64 s = static_cast<OdUInt64>(seconds);
  return static_cast<OdUInt8>(s + (s >> 8) + (s >> 16) + (s >> 24));
}

void odDgSetFileStampVersionHook(OdDgFileStampVersionHook hook)
{
  g_versionHook.store(hook);
}

OdUInt32 odDgFileStampVersion()
{
  const OdDgFileStampVersionHook hook = g_versionHook.load();
  return hook ? hook() : kDgLibraryStampVersion;
}

void writeFileStamp(OdStreamBuf* stream, OdUInt8 seed)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  OdUInt8 plain[kDgFileStampSize] = {};
  for (OdUInt32 i = 0; i < kDgFileStampTextSize; ++i)
    plain[i] = static_cast<OdUInt8>(kStampText[i]);
  const OdUInt32 version = odDgFileStampVersion();
  OdByteWriter(plain, sizeof plain).u32At(kDgFileStampTextSize, version);
  OdUInt8 previous = seed;
  for (OdUInt8 in : plain)
  {
    previous = scramble(previous, in);
    stream->putByte(previous);
  }
}

OdUInt32 readFileStamp(OdStreamBuf* stream, OdUInt8 seed)
{
  if (!stream)
    return 0;
  OdUInt8 previous = seed;
  auto next = [&](OdUInt8& in) {
    if (stream->isEof())
      return false;
    const OdUInt8 out = stream->getByte();
    in = unscramble(previous, out);
    previous = out;
    return true;
  };
  OdUInt8 in = 0;
  for (OdUInt32 i = 0; i < kDgFileStampTextSize; ++i)
    if (!next(in) || in != static_cast<OdUInt8>(kStampText[i]))
      return 0;
  OdUInt32 version = 0;
  for (OdUInt32 i = 0; i < 4; ++i)
  {
    if (!next(in))
      return 0;
    version |= static_cast<OdUInt32>(in) << (8 * i);
  }
  return version;
}
