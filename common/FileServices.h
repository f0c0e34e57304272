#pragma once
// File and folder services, case-insensitive directory search and the command
// runner. Paths are UTF-8 and handed to POSIX unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OdString.h"

// Existence and type.
bool fileExists(const std::string& path, bool verbose);
bool fileExists(const OdString& path);
bool odFileExists(const OdString& path);
bool fileExistsWithError(const std::string& path, int& error);
bool isDirectory(const std::string& path);
bool isDirectoryWithError(const std::string& path, int& error);
bool isFile(const std::string& path);
bool isRegularFile(const std::string& path);
// True when both names lead to one existing file (same device and inode):
// the same name, a symbolic link or a hard link of it.
bool isSameExistingFile(const std::string& a, const std::string& b);

// A file written whole under a private name in its target's folder and moved
// over the target only when complete: nobody sees half of it, and a failure
// leaves the target as it was. The private name has a fixed length, so any
// name its folder can hold can be replaced. A symbolic link at the target is
// written through (the file it leads to is replaced, the link stays), and an
// existing target keeps its permission bits, as an open of the name with
// truncation would leave them; a hard link at the target is not kept, since a
// rename gives the name a new file.
class ReplacementFile
{
public:
  explicit ReplacementFile(const std::string& target);
  ~ReplacementFile();   // removes the private file unless it was committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return !m_scratch.empty(); }
  int descriptor() const { return m_fd; }
  // For writers that take a name rather than a descriptor (closes the descriptor).
  const std::string& scratchPath();
  // The name that is replaced: the target, or the file its links lead to.
  const std::string& replacedPath() const { return m_replaced; }
  bool write(const void* data, size_t size);
  // Sets the permissions, closes, and renames over the target (syncing the
  // content first when asked). False, and nothing left behind, on any failure.
  bool commit(bool sync = false);

private:
  std::string m_replaced;
  std::string m_scratch;
  int m_fd = -1;
  bool m_failed = false;
};

// Copy and move: true only when the whole content reached the destination.
bool copyFile(const std::string& source, const std::string& destination, bool binary);
bool moveFile(const std::string& source, const std::string& destination);
bool moveFile(const OdString& source, const OdString& destination);

// Writes every byte, resuming after short writes and signals; false on error.
bool writeAll(int fd, const char* data, size_t size);

int64_t getFileSize(const std::string& path);
int64_t getFileSizeByDescriptor(int fd);
std::string permissionText(const char* path);

// Whole file into text (content plus one NUL); returns the size, 0 when unreadable.
int readFileToString(const std::string& path, std::string& text);
int readFileToString(const OdString& path, std::string& text);

// Directory search ignoring ASCII letter case.
bool findFileIgnoreCase(const std::string& path, std::string& found);
bool resolvePathCase(std::string& folder);
bool findSubfolderIgnoreCase(const std::string& folder, const std::string& name, std::string& found);

// Runs a program directly, without a shell: argv[0] is the program's absolute
// path. Returns its exit status (0-255), -1 when it could not be started, -2
// when it did not exit normally (killed by a signal, or ended because it ran
// longer than timeoutSeconds when that is above 0). Standard input is empty; standard output is collected
// into output when given, else passed through.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr, int timeoutSeconds = 0);
// runProgram's output; throws std::runtime_error("popen() failed!") when the
// program cannot be started.
std::string runCommand(const std::vector<std::string>& argv);
// The effective user's name as the system's "whoami" gives it, white space removed;
// from the password database when that program cannot be run.
std::string currentUserName();
