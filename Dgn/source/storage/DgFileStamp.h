// The stamp a saved DGN V8 file carries in its "Ziv~SH" stream: which
// version of this library saved it. Sixteen bytes: a fixed text, the four
// version bytes, filler; each byte chained to the one before it, the first
// to a key byte taken from the file's save time, so that a stamp copied
// into a file saved at another time no longer reads back.
#pragma once

#include "OdPlatformTypes.h"

class OdStreamBuf;

// The stamp's length and the length of its fixed text.
constexpr OdUInt32 kDgFileStampSize = 16;
constexpr OdUInt32 kDgFileStampTextSize = 9;

// The key byte for a save time in milliseconds (the design file header's
// time stamp): the byte sum of the whole seconds. 0 for a time that is no
// number or lies outside 0 to 2^64 seconds.
OdUInt8 odDgFileStampKey(double saveTimeMs);

// The version bytes written, first byte lowest: the installed hook's value
// when one is installed (process-wide; null removes it), else the
// library's own.
typedef OdUInt32 (*OdDgFileStampVersionHook)();
void odDgSetFileStampVersionHook(OdDgFileStampVersionHook hook);
OdUInt32 odDgFileStampVersion();
// This library's version bytes: release numbers 22 and 12, then two zeros.
constexpr OdUInt32 kDgLibraryStampVersion = 22u | (12u << 8);

// Writes the 16 bytes at the stream's position (OdError eNullObjectPointer
// for a null stream).
void writeFileStamp(OdStreamBuf* stream, OdUInt8 seed);
// Reads a stamp at the stream's position: the version bytes (first byte
// lowest) when the fixed text reads back, 0 when it does not or the stream
// ends first. Never reads past the end of the stream.
OdUInt32 readFileStamp(OdStreamBuf* stream, OdUInt8 seed);
