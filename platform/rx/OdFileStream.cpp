// File streams over stdio, opened with POSIX flags chosen from the access
// and creation modes.

#include "OdFileStream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
class PosixFileStream : public OdFileStream
{
  std::FILE* m_pFile = nullptr;
  OdString m_name;
  OdUInt32 m_access = 0;
  OdUInt64 m_pos = 0;
  OdUInt64 m_length = 0;
  // stdio needs a seek between a write and a read that follows it (and the
  // other way round); remembered here so it is done only when needed.
  enum LastOp
  {
    kNone,
    kRead,
    kWrite
  } m_lastOp = kNone;

  std::FILE* file()
  {
    if (!m_pFile)
      throw OdError(eNotApplicable);
    return m_pFile;
  }
  [[noreturn]] void fail() { throw OdError_FileException(eFileAccessErr, m_name); }
  void switchTo(LastOp op)
  {
    if (m_lastOp != kNone && m_lastOp != op)
    {
      if (fseeko(file(), static_cast<off_t>(m_pos), SEEK_SET) != 0)
        fail();
    }
    m_lastOp = op;
  }

public:
  ~PosixFileStream() override
  {
    if (m_pFile)
      std::fclose(m_pFile);
  }

  void open(const OdString& fileName, OdUInt32 accessMode, OdUInt32 creation)
  {
    const bool bRead = (accessMode & OdFileMode::kFileRead) != 0;
    const bool bWrite = (accessMode & OdFileMode::kFileWrite) != 0;
    if (fileName.isEmpty() || (!bRead && !bWrite))
      throw OdError(eInvalidInput);
    m_name = fileName;
    m_access = accessMode;

    int flags = bRead && bWrite ? O_RDWR : (bWrite ? O_WRONLY : O_RDONLY);
    switch (creation)
    {
    case OdFileMode::kCreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case OdFileMode::kCreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OdFileMode::kOpenExisting:
      break;
    case OdFileMode::kOpenAlways:
      flags |= O_CREAT;
      break;
    case OdFileMode::kTruncateExisting:
      flags |= O_TRUNC;
      break;
    default:
      throw OdError(eInvalidInput);
    }
    // Truncating or creating needs write access.
    if ((flags & (O_CREAT | O_TRUNC)) && !bWrite)
      throw OdError(eInvalidInput);

    const std::string path = odStringToFileName(fileName);
    // Opened without blocking: a named pipe given as a drawing would
    // otherwise hold the open until some other process writes to it, and an
    // unattended converter must not wait forever on its input.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
    {
      if (errno == ENOENT)
        throw OdError_FileNotFound(fileName);
      throw OdError_FileException(eFileAccessErr, fileName);
    }
    struct stat st;
    const int fdFlags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || fdFlags < 0 ||
        ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK) != 0)
    {
      ::close(fd);
      throw OdError_FileException(eFileAccessErr, fileName);
    }
    m_pFile = ::fdopen(fd, bRead && bWrite ? "r+b" : (bWrite ? "wb" : "rb"));
    if (!m_pFile)
    {
      ::close(fd);
      throw OdError_FileException(eFileAccessErr, fileName);
    }
    m_length = S_ISREG(st.st_mode) ? static_cast<OdUInt64>(st.st_size) : 0;
    m_pos = 0;
  }

  OdString fileName() override { return m_name; }
  bool isEof() override { return m_pos >= m_length; }
  OdUInt64 tell() override { return m_pos; }
  OdUInt64 length() override { return m_length; }

  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) override
  {
    const OdUInt64 target = odStreamSeekTarget(m_pos, m_length, m_length, offset, seekType);
    if (fseeko(file(), static_cast<off_t>(target), SEEK_SET) != 0)
      fail();
    m_pos = target;
    m_lastOp = kNone;
    return m_pos;
  }

  OdUInt8 getByte() override
  {
    OdUInt8 value = 0;
    getBytes(&value, 1);
    return value;
  }

  void getBytes(void* buffer, OdUInt64 numBytes) override
  {
    if (!numBytes)
      return;
    if (!(m_access & OdFileMode::kFileRead))
      throw OdError(eNotApplicable);
    file(); // a closed stream refuses before anything else
    if (numBytes > m_length - m_pos)
    {
      // Already at the end (always so for a pipe, which cannot seek):
      // nothing to move.
      if (m_pos != m_length)
        seek(0, OdDb::kSeekFromEnd);
      throw OdError(eEndOfFile);
    }
    if (!buffer)
      throw OdError(eInvalidInput);
    switchTo(kRead);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(numBytes), file());
    m_pos += got;
    if (got != numBytes)
    {
      // The file shrank under us, or the device failed.
      if (std::feof(m_pFile))
      {
        m_length = m_pos;
        throw OdError(eEndOfFile);
      }
      fail();
    }
  }

  void putByte(OdUInt8 value) override { putBytes(&value, 1); }

  void putBytes(const void* buffer, OdUInt64 numBytes) override
  {
    if (!numBytes)
      return;
    if (!(m_access & OdFileMode::kFileWrite))
      throw OdError(eNotApplicable);
    if (!buffer)
      throw OdError(eInvalidInput);
    switchTo(kWrite);
    const size_t put = std::fwrite(buffer, 1, static_cast<size_t>(numBytes), file());
    m_pos += put;
    if (m_pos > m_length)
      m_length = m_pos;
    if (put != numBytes)
      fail();
  }

  void truncate() override
  {
    if (!(m_access & OdFileMode::kFileWrite))
      throw OdError(eNotApplicable);
    if (std::fflush(file()) != 0 || ::ftruncate(::fileno(m_pFile), static_cast<off_t>(m_pos)) != 0)
      fail();
    m_length = m_pos;
  }

  void flush() override
  {
    if (std::fflush(file()) != 0)
      fail();
  }

  void close() override
  {
    std::FILE* pFile = file();
    m_pFile = nullptr;
    if (std::fclose(pFile) != 0)
      throw OdError_FileException(eFileAccessErr, m_name);
  }

  OdUInt32 accessMode() const override { return m_access; }
};
} // namespace

OdSmartPtr<OdFileStream> OdFileStream::create(const OdString& fileName, OdUInt32 accessMode, OdUInt32,
                                                 OdUInt32 creationDisposition)
{
  OdSmartPtr<OdFileStream> pStream = OdRxObjectImpl<PosixFileStream, OdFileStream>::createObject();
  static_cast<PosixFileStream*>(pStream.get())->open(fileName, accessMode, creationDisposition);
  return pStream;
}
