#pragma once
// What the import tests share: one import's outcome, and a folder for the
// files the tests write.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "OdImportRecordingSink.h"
#include "OdImportProperties.h"

struct ImportRun
{
  OdImportResult result = kImportFail;
  OdSmartPtr<OdImportRecordingSink> sink;
  std::vector<std::string> messages;
  std::string allMessages() const
  {
    std::string s;
    for (const std::string& m : messages)
      s += m + "\n";
    return s;
  }
};

// Files the tests write, in one folder of this program's own (its name
// starts with prefix) that goes when the program ends.
inline std::string importTempPath(const std::string& prefix, const std::string& name)
{
  struct TempFolder
  {
    std::filesystem::path dir;
    ~TempFolder()
    {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  };
  static TempFolder folder{std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))};
  std::filesystem::create_directories(folder.dir);
  return (folder.dir / name).string();
}
