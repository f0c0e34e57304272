#include "FileServices.h"

#include "MessageLog.h"
#include "PathNames.h"
#include "TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A whole-file read is for parameter files and the like; anything larger is not one.
const long long kMaxWholeFileBytes = 512LL * 1024 * 1024;

} // namespace

bool writeAll(int fd, const char* data, size_t size)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool fileExists(const std::string& path, bool verbose)
{
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (verbose) {
    const char* ending = !exists ? " does not exist" : S_ISDIR(st.st_mode) ? " is a directory" : " is a file";
    std::cout << "FileName \"" << path << "\"" << ending << std::endl;
  }
  return exists;
}

bool fileExists(const OdString& path) { return fileExists(odStringToUtf8(path), false); }
bool odFileExists(const OdString& path) { return fileExists(odStringToUtf8(path), false); }

bool fileExistsWithError(const std::string& path, int& error)
{
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return true;
  error = errno;
  return false;
}

bool isDirectory(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isDirectoryWithError(const std::string& path, int& error)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    error = errno;
    return false;
  }
  return S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isSameExistingFile(const std::string& a, const std::string& b)
{
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

std::string folderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name an open of path would write: symbolic links followed, also to a
// file that does not exist yet. A loop of links is left as it is (the open
// would fail, and so will the rename over it).
std::string followLinks(std::string path)
{
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || size_t(n) >= buffer.size())
      return path;
    std::string link(buffer.data(), size_t(n));
    path = link.front() == '/' ? link : folderOf(path) + link;
  }
  return path;
}

// The permission bits a plain create gives a new file. The mask is read
// without changing it where the system tells it, since changing it for a
// moment would touch files that other threads create meanwhile.
mode_t newFileMode()
{
  mode_t mask = 0;
  bool found = false;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(status);
    mask = mode_t(value);
  }
  if (!found) {
    mask = ::umask(0);
    ::umask(mask);
  }
  return 0666 & ~mask;
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& target)
{
  if (target.empty() || target.back() == '/')
    return;
  m_replaced = followLinks(target);
  std::string scratch = folderOf(m_replaced) + ".vt2020-XXXXXX";
  m_fd = ::mkostemp(&scratch[0], O_CLOEXEC);
  if (m_fd >= 0)
    m_scratch = scratch;
}

ReplacementFile::~ReplacementFile()
{
  if (m_fd >= 0)
    ::close(m_fd);
  if (!m_scratch.empty())
    ::unlink(m_scratch.c_str());
}

const std::string& ReplacementFile::scratchPath()
{
  if (m_fd >= 0) {
    if (::close(m_fd) != 0)
      m_failed = true;
    m_fd = -1;
  }
  return m_scratch;
}

bool ReplacementFile::write(const void* data, size_t size)
{
  if (m_fd < 0 || !writeAll(m_fd, static_cast<const char*>(data), size))
    m_failed = true;
  return !m_failed;
}

bool ReplacementFile::commit(bool sync)
{
  if (m_scratch.empty())
    return false;
  struct stat existing;
  const mode_t mode = ::stat(m_replaced.c_str(), &existing) == 0 ? (existing.st_mode & 0777) : newFileMode();
  bool ok = !m_failed;
  if (m_fd >= 0) {
    ok = ok && ::fchmod(m_fd, mode) == 0;
    ok = ok && (!sync || ::fsync(m_fd) == 0);
    ok = (::close(m_fd) == 0) && ok;
    m_fd = -1;
  } else {
    ok = ok && ::chmod(m_scratch.c_str(), mode) == 0;
  }
  ok = ok && ::rename(m_scratch.c_str(), m_replaced.c_str()) == 0;
  if (ok)
    m_scratch.clear();   // it is the target now
  return ok;
}

bool copyFile(const std::string& source, const std::string& destination, bool /*binary: POSIX copies bytes either way*/)
{
  if (!fileExists(source, false))
    return false;
  if (isSameExistingFile(source, destination))
    return true;

  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  // Complete or not at all: a failed copy never leaves a truncated destination.
  ReplacementFile out(destination);
  bool ok = out.isOpen();
  char buffer[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    ok = out.write(buffer, size_t(n));
  }
  ::close(in);
  return ok && out.commit();
}

bool moveFile(const std::string& source, const std::string& destination)
{
  const bool same = isSameExistingFile(source, destination);
  if (!copyFile(source, destination, false))
    return false;
  if (!same)
    ::unlink(source.c_str());
  return true;
}

bool moveFile(const OdString& source, const OdString& destination)
{
  const std::string src = odStringToUtf8(source);
  const std::string dst = odStringToUtf8(destination);
  const bool same = isSameExistingFile(src, dst);
  if (!copyFile(src, dst, false))
    return false;
  if (!same) {
    traceOdString("Delete From file", source);
    ::unlink(src.c_str());
  }
  return true;
}

int64_t getFileSize(const std::string& path)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return -1;
  return int64_t(st.st_size);
}

int64_t getFileSizeByDescriptor(int fd)
{
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return -1;
  return int64_t(st.st_size);
}

std::string permissionText(const char* path)
{
  struct stat st;
  if (!path || ::stat(path, &st) != 0)
    return std::strerror(path ? errno : EINVAL);
  static const struct { mode_t bit; char letter; } bits[] = {
    {S_IRUSR, 'r'}, {S_IWUSR, 'w'}, {S_IXUSR, 'x'},
    {S_IRGRP, 'r'}, {S_IWGRP, 'w'}, {S_IXGRP, 'x'},
    {S_IROTH, 'r'}, {S_IWOTH, 'w'}, {S_IXOTH, 'x'},
  };
  std::string text;
  for (const auto& b : bits)
    text += (st.st_mode & b.bit) ? b.letter : '-';
  return text;
}

int readFileToString(const std::string& path, std::string& text)
{
  // Not blocking on the open: a FIFO or device under a parameter file's name
  // would wait for a writer forever. Only a regular file has a size to go by.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return 0;
  struct stat st;
  const int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? getFileSizeByDescriptor(fd) : -1;
  if (size < 0 || size > kMaxWholeFileBytes) {
    if (size > kMaxWholeFileBytes)
      logMessageString("File too large to read", path);
    ::close(fd);
    return 0;
  }
  std::string buffer(size_t(size) + 1, '\0');
  size_t got = 0;
  while (got < size_t(size)) {
    const ssize_t n = ::read(fd, &buffer[got], size_t(size) - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += size_t(n);
  }
  ::close(fd);
  // A short read means the file changed under us or could not be read: no partial text.
  if (got != size_t(size))
    return 0;
  text.swap(buffer);
  return int(size);
}

int readFileToString(const OdString& path, std::string& text)
{
  return readFileToString(odStringToUtf8(path), text);
}
