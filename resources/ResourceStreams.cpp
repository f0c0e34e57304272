/*
 * Fills a buffer from a stream in three ways, each taking the stream's own length before the
 * shared helper sizes the buffer and reads. An OdError on the way becomes false with an emptied
 * buffer, so no partial data remains; a refusal before reading leaves the buffer as it was.
 */
#include "ResourceStreams.h"

#include "OdError.h"
#include "OdStreamBuf.h"

namespace
{
bool readAt(OdStreamBuf* pStream, OdBinaryData& bytes, std::size_t n)
{
  bytes.clear();
  bytes.resize(OdBinaryData::size_type(n));
  if (n)
    pStream->getBytes(bytes.asArrayPtr(), n);
  return true;
}
} // namespace

bool odResReadAll(OdStreamBuf* pStream, OdBinaryData& bytes, OdUInt64 maxSize)
{
  if (!pStream)
    return false;
  try
  {
    const OdUInt64 size = pStream->length();
    if (size > maxSize)
      return false;
    pStream->seek(0, OdDb::kSeekFromStart);
    return readAt(pStream, bytes, std::size_t(size));
  }
  catch (const OdError&)
  {
    bytes.clear();
    return false;
  }
}

bool odResReadHead(OdStreamBuf* pStream, OdBinaryData& bytes, std::size_t n)
{
  if (!pStream)
    return false;
  try
  {
    const OdUInt64 size = pStream->length();
    pStream->seek(0, OdDb::kSeekFromStart);
    return readAt(pStream, bytes, std::size_t(size < n ? size : n));
  }
  catch (const OdError&)
  {
    bytes.clear();
    return false;
  }
}

bool odResReadExact(OdStreamBuf* pStream, OdBinaryData& bytes, std::size_t n)
{
  if (!pStream)
    return false;
  try
  {
    const OdUInt64 at = pStream->tell(), size = pStream->length();
    // Testing the position first keeps the unsigned subtraction from wrapping. At 48 of 60 bytes,
    // 12 can be read and 13 are refused.
    if (at > size || size - at < n)
      return false;
    return readAt(pStream, bytes, n);
  }
  catch (const OdError&)
  {
    bytes.clear();
    return false;
  }
}
