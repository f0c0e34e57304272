// System services: the process's access to files, the environment and
// message texts. The program may install its own (derived) services with
// odrxInitialize; until then, and after odrxUninitialize, a default
// instance with the same POSIX behaviour answers.
#ifndef OD_RX_SYSTEM_SERVICES_H
#define OD_RX_SYSTEM_SERVICES_H

#include "OdFileStream.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdRxSystemServices : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxSystemServices)

public:
  // Opens or creates a file as a stream (see OdFileStream::create for the
  // modes and the errors).
  virtual OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode = OdFileMode::kFileRead,
                                    OdUInt32 shareMode = OdFileMode::kShareDenyNo,
                                    OdUInt32 creationDisposition = OdFileMode::kOpenExisting);

  // Whether the file can be opened with accessMode (OdFileMode::kFileRead and/or
  // OdFileMode::kFileWrite): it exists, is not a folder, and the file system grants
  // that access. An empty name gives false.
  virtual bool accessFile(const OdString& fileName, OdUInt32 accessMode);

  // eOk and the value when the variable is set; eKeyNotFound when it is not.
  virtual OdResult getEnvVar(const OdString& varName, OdString& value);
  // Sets (or, with an empty value, removes) a variable of this process.
  // eInvalidInput for a name that is empty or holds "=".
  virtual OdResult setEnvVar(const OdString& varName, const OdString& value);

  // The text of a result code: its description, "Unknown error" for a
  // number that is not a code.
  virtual OdString formatMessage(unsigned int code);

  // Seconds since 1 January 1970, UTC.
  virtual OdInt64 currentTimeSeconds();

  // A new random GUID as text: a brace, 8, 4, 4, 4 and 12 upper-case
  // hexadecimal digits separated by hyphens, and a closing brace.
  virtual OdString createGuid();
};
typedef OdSmartPtr<OdRxSystemServices> OdRxSystemServicesPtr;

// Installs the process's system services (a null pointer restores the
// default). The caller keeps the object alive until odrxUninitialize.
void odrxInitialize(OdRxSystemServices* pSystemServices);
void odrxUninitialize();
// The installed services, or the default; never null.
OdRxSystemServices* odrxSystemServices();

#endif // OD_RX_SYSTEM_SERVICES_H
