#include "OutputFiles.h"

#include "FileServices.h"
#include "MessageLog.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the files this process put there: the folder is private, so nothing
// else can have added to it, and subfolders are never made.
void removeFolderContents(const std::string& folder)
{
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
      continue;
    ::unlink((folder + entry->d_name).c_str());
  }
  ::closedir(dir);
}

struct ProtectedInput
{
  bool set = false;
  dev_t device = 0;
  ino_t inode = 0;
  // Held open while protected: a deleted input's inode could otherwise be
  // handed to a file written later in the same process (runs of the
  // converter in a library), which would then be refused as the input.
  int fd = -1;
  // Image writers may run beside the drawing walk.
  std::atomic<bool> refused{false};
};

ProtectedInput& protectedInput()
{
  static ProtectedInput input;
  return input;
}

} // namespace

void protectInputFile(const std::string& path)
{
  ProtectedInput& input = protectedInput();
  if (input.fd >= 0)
    ::close(input.fd);
  input.fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  input.set = input.fd >= 0 ? ::fstat(input.fd, &info) == 0 : !path.empty() && ::stat(path.c_str(), &info) == 0;
  input.device = input.set ? info.st_dev : 0;
  input.inode = input.set ? info.st_ino : 0;
  input.refused = false;
}

bool refusesInputFile(const std::string& path)
{
  ProtectedInput& input = protectedInput();
  struct stat info;
  if (!input.set || path.empty() || ::stat(path.c_str(), &info) != 0 || info.st_dev != input.device ||
      info.st_ino != input.inode)
    return false;
  logMessageString("Output File is the Input File, not written", path);
  input.refused = true;
  return true;
}

bool inputFileRefused()
{
  return protectedInput().refused;
}

bool writeFileReplacing(const std::string& path, const void* data, size_t size)
{
  if (path.empty() || path.back() == '/' || refusesInputFile(path))
    return false;
  ReplacementFile file(path);
  return file.write(data, size) && file.commit();
}

bool writeFileReplacing(const std::string& path, const std::string& bytes)
{
  return writeFileReplacing(path, bytes.data(), bytes.size());
}

PrivateTempFolder::PrivateTempFolder()
{
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base && *base) ? base : "/tmp";
  if (pattern.back() != '/')
    pattern += '/';
  pattern += "vt2020-XXXXXX";
  if (::mkdtemp(&pattern[0]))
    m_path = pattern + "/";
}

PrivateTempFolder::~PrivateTempFolder()
{
  if (m_path.empty())
    return;
  removeFolderContents(m_path);
  ::rmdir(m_path.c_str());
}
