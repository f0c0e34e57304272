// Default system services over POSIX.

#include "OdRxSystemServices.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxSystemServices, OdRxObject, nullptr)

OdStreamBufPtr OdRxSystemServices::createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 shareMode,
                                              OdUInt32 creationDisposition)
{
  return OdStreamBufPtr(OdFileStream::create(fileName, accessMode, shareMode, creationDisposition));
}

bool OdRxSystemServices::accessFile(const OdString& fileName, OdUInt32 accessMode)
{
  if (fileName.isEmpty())
    return false;
  const std::string path = odStringToFileName(fileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;
  int mode = 0;
  if (accessMode & OdFileMode::kFileRead)
    mode |= R_OK;
  if (accessMode & OdFileMode::kFileWrite)
    mode |= W_OK;
  return ::access(path.c_str(), mode ? mode : F_OK) == 0;
}

OdResult OdRxSystemServices::getEnvVar(const OdString& varName, OdString& value)
{
  if (varName.isEmpty())
    return eKeyNotFound;
  const char* pValue = std::getenv(varName.toUtf8().c_str());
  if (!pValue)
    return eKeyNotFound;
  value = OdString(std::string(pValue), CP_UTF_8);
  return eOk;
}

OdResult OdRxSystemServices::setEnvVar(const OdString& varName, const OdString& value)
{
  if (varName.isEmpty() || varName.find(L'=') >= 0)
    return eInvalidInput;
  const std::string name = varName.toUtf8();
  const int rc = value.isEmpty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.toUtf8().c_str(), 1);
  return rc == 0 ? eOk : eInvalidInput;
}

OdString OdRxSystemServices::formatMessage(unsigned int code)
{
  return OdString(odResultDescription(static_cast<OdResult>(code)));
}

OdInt64 OdRxSystemServices::currentTimeSeconds()
{
  return static_cast<OdInt64>(std::time(nullptr));
}

OdString OdRxSystemServices::createGuid()
{
  // One generator per thread, seeded once from the system's entropy.
  thread_local std::mt19937_64 generator{(OdUInt64(std::random_device{}()) << 32) ^ std::random_device{}()};
  OdUInt8 bytes[16];
  for (int i = 0; i < 16; i += 8)
  {
    const OdUInt64 v = generator();
    for (int j = 0; j < 8; ++j)
      bytes[i + j] = OdUInt8(v >> (8 * j));
  }
  // Version 4 (random) and the standard variant.
  bytes[6] = OdUInt8((bytes[6] & 0x0F) | 0x40);
  bytes[8] = OdUInt8((bytes[8] & 0x3F) | 0x80);
  static const char kDigits[] = "0123456789ABCDEF";
  char text[39];
  int pos = 0;
  text[pos++] = '{';
  for (int i = 0; i < 16; ++i)
  {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text[pos++] = '-';
    text[pos++] = kDigits[bytes[i] >> 4];
    text[pos++] = kDigits[bytes[i] & 0xF];
  }
  text[pos++] = '}';
  text[pos] = 0;
  return OdString(text);
}

namespace
{
class DefaultSystemServices : public OdRxSystemServices
{
};

std::atomic<OdRxSystemServices*> g_pInstalled{nullptr};

OdRxSystemServices* defaultServices()
{
  static OdStaticRxObject<DefaultSystemServices> s_services;
  return &s_services;
}
} // namespace

void odrxInitialize(OdRxSystemServices* pSystemServices)
{
  g_pInstalled.store(pSystemServices);
}

void odrxUninitialize()
{
  g_pInstalled.store(nullptr);
}

OdRxSystemServices* odrxSystemServices()
{
  OdRxSystemServices* p = g_pInstalled.load();
  return p ? p : defaultServices();
}
