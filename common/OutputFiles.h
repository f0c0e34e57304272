#pragma once
// Writing output files so that a reader never sees half of one, and private
// scratch folders for intermediate images.

#include <cstddef>
#include <string>

// Writes the bytes to a fresh, exclusively created file beside the target and
// renames it over the target only once everything is on disk: a failed run
// leaves neither a partial file nor a damaged older one. False on any failure.
bool writeFileReplacing(const std::string& path, const void* data, size_t size);
bool writeFileReplacing(const std::string& path, const std::string& bytes);

// True when both names lead to the same existing file (links included).
bool isSameExistingFile(const std::string& a, const std::string& b);

// A folder only this process may use (mode 0700, unique name under TMPDIR or
// /tmp), removed with everything in it when the object dies.
class PrivateTempFolder
{
public:
  PrivateTempFolder();
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  bool isReady() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }   // with its closing '/'

private:
  std::string m_path;
};
