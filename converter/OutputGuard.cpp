#include "OutputGuard.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CommonRoutines.h"

namespace
{
std::map<std::string, std::string> listing(const std::string& folder, const std::string& prefix,
                                           const std::set<std::pair<dev_t, ino_t>>& kept)
{
  std::map<std::string, std::string> out;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return out;
  while (dirent* entry = ::readdir(dir))
  {
    const std::string name = entry->d_name;
    // The output's own name with any extension, or a name the run derives
    // from it ("plan__ModelSpace.svg", "plan_Layout_A.svg").
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
        (name[prefix.size()] != '.' && name[prefix.size()] != '_'))
      continue;
    const std::string path = folder + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        kept.count(std::make_pair(info.st_dev, info.st_ino)) != 0)
      continue;
    out[path] = std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                std::to_string(info.st_mtim.tv_nsec);
  }
  ::closedir(dir);
  return out;
}
} // namespace

bool sameFileName(const OdString& a, const OdString& b)
{
  return a.iCompare(b) == 0 || isSameExistingFile(odStringToUtf8(a), odStringToUtf8(b));
}

OutputGuard::OutputGuard(const OdString& outputName, const OdString& logFile)
{
  struct stat info;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
      m_kept.insert(std::make_pair(info.st_dev, info.st_ino));
  if (!logFile.isEmpty() && ::stat(odStringToFileName(logFile).c_str(), &info) == 0)
    m_kept.insert(std::make_pair(info.st_dev, info.st_ino));
  const std::string name = odStringToUtf8(outputName);
  const size_t sep = name.find_last_of('/');
  m_folder = sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
  std::string file = sep == std::string::npos ? name : name.substr(sep + 1);
  const size_t dot = file.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    file = file.substr(0, dot);
  m_prefix = file;
  m_before = listing(m_folder, m_prefix, m_kept);
}

std::map<std::string, std::string> OutputGuard::written() const
{
  std::map<std::string, std::string> out;
  if (m_prefix.empty())
    return out;
  for (const auto& entry : listing(m_folder, m_prefix, m_kept))
  {
    const auto before = m_before.find(entry.first);
    if (before == m_before.end() || before->second != entry.second)
      out.insert(entry);
  }
  return out;
}

bool OutputGuard::anyWritten() const
{
  return !written().empty();
}

void OutputGuard::removeWritten() const
{
  for (const auto& entry : written())
  {
    traceString("Remove partial output", entry.first);
    std::remove(entry.first.c_str());
  }
}
