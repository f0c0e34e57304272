// OdMemoryStream: a growable in-memory stream kept in pages allocated on
// demand (8192 bytes each unless the creator chooses another size). Writes
// past the end extend it; reads past the end throw OdError(eEndOfFile).
#ifndef OD_MEMORY_STREAM_H
#define OD_MEMORY_STREAM_H

#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"

class OdMemoryStream : public OdStreamBuf
{
public:
  static constexpr OdUInt32 kDefaultPageSize = 8192;

  // An empty stream. OdError(eInvalidInput) for a page size of 0.
  static OdSmartPtr<OdMemoryStream> create(OdUInt32 pageDataSize = kDefaultPageSize);

  virtual OdUInt32 pageDataSize() const = 0;
  // Changes the page size of an empty stream; OdError(eNotApplicable) once it
  // holds bytes, OdError(eInvalidInput) for 0.
  virtual void setPageDataSize(OdUInt32 pageDataSize) = 0;
  // Allocates the pages for size bytes ahead of writing them.
  virtual void reserve(OdUInt64 size) = 0;
  // Pages allocated now.
  virtual OdUInt64 numPages() const = 0;
};
typedef OdSmartPtr<OdMemoryStream> OdMemoryStreamPtr;

#endif // OD_MEMORY_STREAM_H
