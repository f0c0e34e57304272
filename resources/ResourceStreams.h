// Taking the bytes of a resource file out of a stream before any of them is
// parsed: sizes come from the stream itself, never from the file's fields.
#pragma once

#include <cstddef>

#include "OdBinaryData.h"
#include "OdPlatformTypes.h"

class OdStreamBuf;

// The whole stream from its start; false when it is null, longer than
// maxSize or fails while being read.
bool odResReadAll(OdStreamBuf* pStream, OdBinaryData& bytes, OdUInt64 maxSize);
// The first (at most) n bytes from the start; false for a null or failing
// stream.
bool odResReadHead(OdStreamBuf* pStream, OdBinaryData& bytes, std::size_t n);
// Exactly n bytes from the current position; false when fewer remain.
bool odResReadExact(OdStreamBuf* pStream, OdBinaryData& bytes, std::size_t n);
