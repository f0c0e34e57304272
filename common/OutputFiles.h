#pragma once
// Writing output files so that a reader never sees half of one and never
// over the run's input, and private scratch folders for intermediate images.

#include <cstddef>
#include <string>

// Writes the bytes to a fresh, exclusively created file beside the target and
// renames it over the target only once everything is on disk: a failed run
// leaves neither a partial file nor a damaged older one. False on any failure.
bool writeFileReplacing(const std::string& path, const void* data, size_t size);
bool writeFileReplacing(const std::string& path, const std::string& bytes);

// The run's input file, kept by device and inode. Every writer of an output
// asks refusesInputFile before it opens a file for writing: a name given for
// an output may be a hard or symbolic link of the input, and opening it would
// truncate the drawing being converted. An empty path protects nothing.
void protectInputFile(const std::string& path);
// True when path leads to the protected input: the refusal is logged with the
// path and remembered for the run's exit status.
bool refusesInputFile(const std::string& path);
// Whether any output of the run was refused for being its input.
bool inputFileRefused();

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
