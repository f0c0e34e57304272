/*
 * Serialises a drawing into memory first and touches the disk only once the bytes are complete.
 * SaveDwgCopy fixes the type and version and hands over to writeDrawingFile, which refuses the
 * input file as target, logs the save notes and passes the bytes to replaceWithBytes. Failures
 * come back as negative codes, with errno carrying the file system's reason to the log.
 */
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
// The bytes go to a private file beside the target, which replaces the
// target only once it is complete and on disk. errno tells the failure.
bool replaceWithBytes(const std::string& path, const std::vector<char>& bytes)
{
  int error = 0;
  {
    ReplacementFile file(path);
    if (file.write(bytes.data(), bytes.size()) && file.commit(true))
      return true;
    // Copied before the block ends, because the destructor of file may make calls that overwrite
    // errno.
    error = errno;
  }
  errno = error;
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
  // The notes describe the last save, so this must follow writeFile; they are logged even when
  // replacing the file fails below.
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
