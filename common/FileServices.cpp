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

bool copyFile(const std::string& source, const std::string& destination, bool /*binary: POSIX copies bytes either way*/)
{
  if (!fileExists(source, false))
    return false;
  if (isSameExistingFile(source, destination))
    return true;

  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  // The copy goes to a temporary file beside the destination and replaces it
  // only once complete, so a failed copy never leaves a truncated destination.
  std::string temp = destination + ".XXXXXX";
  const int out = ::mkostemp(&temp[0], O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    if (!writeAll(out, buffer, size_t(n))) {
      ok = false;
      break;
    }
  }
  // mkostemp creates the file private; give it the mode a plain create would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (ok && ::fchmod(out, 0666 & ~mask) != 0)
    ok = false;
  if (::close(out) != 0)
    ok = false;
  ::close(in);
  if (ok && ::rename(temp.c_str(), destination.c_str()) != 0)
    ok = false;
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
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
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return 0;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0)
    size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0 || size > kMaxWholeFileBytes) {
    if (size > kMaxWholeFileBytes)
      logMessageString("File too large to read", path);
    std::fclose(f);
    return 0;
  }
  std::string buffer(size_t(size) + 1, '\0');
  const size_t got = size > 0 ? std::fread(&buffer[0], 1, size_t(size), f) : 0;
  std::fclose(f);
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
