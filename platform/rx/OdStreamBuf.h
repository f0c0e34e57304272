// OdStreamBuf: a reference-counted byte stream with a position. Memory
// streams (OdFlatMemStream.h, OdMemoryStream.h) and file streams
// (OdFileStream.h) implement it.
//
// Reading past the end throws OdError(eEndOfFile) and leaves the position
// at the end; a read never returns fewer bytes than asked for. Seeking before
// the start or past the end throws OdError(eInvalidInput) and leaves the
// position unchanged (streams that grow on writes allow seeking up to their
// length only; writes then extend them).
#ifndef OD_STREAM_BUF_H
#define OD_STREAM_BUF_H

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

namespace OdDb
{
// Origin of OdStreamBuf::seek.
enum FilerSeekType
{
  kSeekFromStart = 0,
  kSeekFromCurrent = 1,
  kSeekFromEnd = 2
};
} // namespace OdDb

class OdStreamBuf;
typedef OdSmartPtr<OdStreamBuf> OdStreamBufPtr;

class OdStreamBuf : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdStreamBuf)

public:
  // The file behind the stream; empty for memory streams.
  virtual OdString fileName();

  virtual bool isEof() = 0;
  virtual OdUInt64 tell() = 0;
  virtual OdUInt64 length() = 0;
  // Answers the new position.
  virtual OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) = 0;

  virtual OdUInt8 getByte() = 0;
  virtual void getBytes(void* buffer, OdUInt64 numBytes) = 0;
  virtual void putByte(OdUInt8 value) = 0;
  virtual void putBytes(const void* buffer, OdUInt64 numBytes) = 0;

  // Cuts the stream at the current position. The base refuses with
  // OdError(eNotApplicable).
  virtual void truncate();
  // Back to position 0.
  virtual void rewind();

  // Copies the bytes from the current position to the end into pDestination
  // (written at its current position); this stream ends at its end.
  virtual void copyDataTo(OdStreamBuf* pDestination);
  // Copies the bytes [sourceStart, sourceEnd) into pDestination; this
  // stream's position is restored afterwards. OdError(eInvalidInput) for a
  // range outside the stream.
  virtual void copyDataTo(OdStreamBuf* pDestination, OdUInt64 sourceStart, OdUInt64 sourceEnd);
};

// For stream implementations: the position that seek(offset, seekType) asks
// for from position current in a stream of the given length, when positions
// up to limit are allowed; OdError(eInvalidInput) outside [0, limit].
OdUInt64 odStreamSeekTarget(OdUInt64 current, OdUInt64 length, OdUInt64 limit, OdInt64 offset,
                            OdDb::FilerSeekType seekType);

#endif // OD_STREAM_BUF_H
