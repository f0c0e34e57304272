#include "SaveRoads.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "FileServices.h"
#include "MessageLog.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
std::string folderOf(const std::string& path)
{
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The bytes go to a private file beside the target, which replaces the
// target only once it is complete.
bool replaceWithBytes(const std::string& path, const std::vector<char>& bytes)
{
  std::string temp = folderOf(path);
  if (temp.back() != '/')
    temp += '/';
  temp += ".vt2020-save-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    return false;
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  ok = (::fsync(fd) == 0) && ok;
  ok = (::close(fd) == 0) && ok;
  // New files get the permissions an ordinary create would give them.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(name.data(), 0666 & ~mask);
  if (ok && ::rename(name.data(), path.c_str()) == 0)
    return true;
  ::unlink(name.data());
  return false;
}
} // namespace

int writeDrawingFile(OdDbDatabase* pDb, const std::string& path, OdDb::SaveType type, OdDb::DwgVersion version,
                     const std::string& inputPath)
{
  if (pDb == nullptr)
    return kSaveFailed;
  if (isSameExistingFile(path, inputPath))
  {
    logMessage("Input and Output Names must differ");
    return kSaveSameAsInput;
  }
  std::vector<char> bytes;
  try
  {
    OdMemoryStreamPtr pStream = OdMemoryStream::create();
    pDb->writeFile(pStream.get(), type, version, false, 16);
    bytes.resize(size_t(pStream->length()));
    pStream->rewind();
    if (!bytes.empty())
      pStream->getBytes(bytes.data(), bytes.size());
  }
  catch (const OdError& error)
  {
    logMessageAnsiString("Error  ", OdAnsiString(error.description()));
    return kSaveFailed;
  }
  catch (...)
  {
    logMessage("Unexpected error saving dwg file");
    return kSaveFailed;
  }
  logSaveNotes(pDb);
  if (!replaceWithBytes(path, bytes))
  {
    logMessageString("Error writing file", path + ": " + std::strerror(errno));
    return kSaveFailed;
  }
  return kSaveOk;
}

void logSaveNotes(const OdDbDatabase* pDb)
{
  for (const std::string& note : pDb->saveNotes())
    logMessageString("Copy warning", note);
}

int SaveDwgCopy(OdDbDatabase* pDb, const std::string& path, const std::string& inputPath)
{
  return writeDrawingFile(pDb, path, OdDb::kDwg, OdDb::vAC24, inputPath);
}
