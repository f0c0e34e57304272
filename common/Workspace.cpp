// The workspace file: folders of referenced drawings, some written relative
// to the server folder through a fixed marker.

#include <fstream>
#include <string>

#include "FileServices.h"
#include "MessageLog.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"
#include "TextLists.h"

namespace {

// The long marker ends in one backslash, exactly as the workspace files write it.
const std::string kServerMarker = "MS_RFDIR > (your server path)\\";
const std::string kFolderMarker = "MS_RFDIR > ";

// A workspace file lists a handful of folders. A device or pipe named in its
// place (/dev/zero) would be read forever, and a huge file only to fill memory.
const int64_t kMaxWorkspaceFileSize = 16 * 1024 * 1024;

} // namespace

int CParseCommandLine::ReadWorkspaceFile()
{
  const OdString fileName = GetWorkspaceFile();
  if (fileName.isEmpty())
    return 0;

  std::string serverFolder = odStringToUtf8(ServerPath);
  if (!serverFolder.empty() && serverFolder.back() != '/' && serverFolder.back() != '\\')
    serverFolder += '/';

  const std::string path = odStringToUtf8(fileName);
  try {
    std::ifstream file;
    if (isRegularFile(path) && getFileSize(path) <= kMaxWorkspaceFileSize)
      file.open(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      logMessageString("Error Opening Workspace File", path);
      return 0;
    }
    std::string line;
    while (std::getline(file, line)) {
      trim(line);
      if (!line.empty() && line[0] == '#')
        continue;
      const std::size_t server = line.rfind(kServerMarker);
      if (server != std::string::npos) {
        if (serverFolder.empty()) {
          logMessage("Server Path Not Defined");
          continue;
        }
        line.replace(server, kServerMarker.size(), serverFolder);
      } else {
        const std::size_t folder = line.rfind(kFolderMarker);
        if (folder == std::string::npos)
          continue;
        line.erase(folder, kFolderMarker.size());
      }
      XrefPath += OdString(";" + line, CP_UTF_8);
      traceString("Add to XREF Path", line);
    }
    if (file.bad())
      logMessageString("Error while reading workspace file", path);
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}
