// OdFlatMemStream: a stream over bytes that someone else owns (a linkage's
// raw data, a file image in memory). Nothing is copied; the bytes must
// outlive the stream. Its length is fixed: writes replace bytes in place and
// may not go past the end (OdError(eEndOfFile)); a stream made over const
// bytes refuses writes (OdError(eNotApplicable)).
#ifndef OD_FLAT_MEM_STREAM_H
#define OD_FLAT_MEM_STREAM_H

#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"

class OdFlatMemStream : public OdStreamBuf
{
public:
  // A stream over size bytes at pMemory, positioned at curPos (at most size;
  // OdError(eInvalidInput) otherwise, and for null memory with a size).
  static OdSmartPtr<OdFlatMemStream> create(void* pMemory, OdUInt64 size, OdUInt64 curPos = 0);
  static OdSmartPtr<OdFlatMemStream> create(const void* pMemory, OdUInt64 size, OdUInt64 curPos = 0);

  // Lays the stream over other bytes.
  void init(void* pMemory, OdUInt64 size, OdUInt64 curPos = 0);
  void init(const void* pMemory, OdUInt64 size, OdUInt64 curPos = 0);
  const void* data() const { return m_pData; }
  bool isReadOnly() const { return m_bReadOnly; }

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt64 numBytes) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt64 numBytes) override;

protected:
  OdFlatMemStream() = default;

private:
  OdUInt8* m_pData = nullptr;
  OdUInt64 m_size = 0;
  OdUInt64 m_pos = 0;
  bool m_bReadOnly = false;
};
typedef OdSmartPtr<OdFlatMemStream> OdFlatMemStreamPtr;

#endif // OD_FLAT_MEM_STREAM_H
