// File streams: an OdStreamBuf over a file of the file system, opened with
// the access, share and creation modes of the system services
// (OdRxSystemServices::createFile makes them).
//
// Share modes are accepted and not enforced: POSIX has no mandatory file
// locks, and this program never opens one file twice at once.
#ifndef OD_FILE_STREAM_H
#define OD_FILE_STREAM_H

#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdString.h"

namespace OdFileMode
{
enum FileAccessMode : OdUInt32
{
  kFileRead = 0x80000000u,
  kFileWrite = 0x40000000u
};
enum FileShareMode : OdUInt32
{
  kShareDenyReadWrite = 0x10,
  kShareDenyWrite = 0x20,
  kShareDenyRead = 0x30,
  kShareDenyNo = 0x40
};
enum FileCreationDisposition : OdUInt32
{
  kCreateNew = 1,        // fails when the file exists
  kCreateAlways = 2,     // creates or empties
  kOpenExisting = 3,     // fails when the file does not exist
  kOpenAlways = 4,       // opens or creates
  kTruncateExisting = 5  // empties an existing file; fails when there is none
};
} // namespace OdFileMode

class OdFileStream : public OdStreamBuf
{
public:
  // Opens a file. accessMode is kFileRead, kFileWrite or both. Failures:
  // OdError_FileNotFound when the file must exist and does not;
  // OdError_FileException(eFileAccessErr) when it exists but cannot be
  // opened so (permissions, a folder, kCreateNew over an existing file);
  // OdError(eInvalidInput) for an empty name or no access.
  static OdSmartPtr<OdFileStream> create(const OdString& fileName, OdUInt32 accessMode,
                                            OdUInt32 shareMode = OdFileMode::kShareDenyNo,
                                            OdUInt32 creationDisposition = OdFileMode::kOpenExisting);

  // Writes buffered bytes to the file. Errors of the file system throw
  // OdError_FileException(eFileAccessErr).
  virtual void flush() = 0;
  // Flushes and closes; later calls throw OdError(eNotApplicable). The
  // destructor closes too, but cannot report a failed final write.
  virtual void close() = 0;
  virtual OdUInt32 accessMode() const = 0;
};
typedef OdSmartPtr<OdFileStream> OdFileStreamPtr;

#endif // OD_FILE_STREAM_H
