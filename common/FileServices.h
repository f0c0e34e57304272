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
// The effective user's name from the password database (no command is run).
std::string currentUserName();
