#include "VersionDetection.h"

#include "FileServices.h"
#include "MessageLog.h"
#include "PathNames.h"
#include "TextConversion.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

struct Release
{
  const char* code;
  const char* name;
  int number;
};

const Release kReleases[] = {
  {"AC1003", "AutoCAD Release 2.22", 8},
  {"AC1004", "AutoCAD Release 9", 9},
  {"AC1006", "AutoCAD Release 10", 10},
  {"AC1009", "AutoCAD Release 11/12", 11},
  {"AC1012", "AutoCAD Release 13", 13},
  {"AC1014", "AutoCAD Release 14", 14},
  {"AC1015", "AutoCAD 2000/2000i/2002", 2000},
  {"AC1018", "AutoCAD 2004/2005/2006", 2004},
  {"AC1021", "AutoCAD 2007/2008/2009", 2007},
  {"AC1024", "AutoCAD 2010/2011/2012", 2010},
  {"AC1027", "AutoCAD 2013/2014/2015/2016/2017", 2013},
};

// "$ACADVER" is the first variable of a DXF header; a file that has not named
// it within this many bytes is not a DXF file we can date, and a line-less
// binary file must not be read whole into one line.
const std::streamsize kMaxDxfScanBytes = 1 << 20;
const std::streamsize kMaxDxfLineBytes = 4096;

// Reads one line of at most kMaxDxfLineBytes; false at the end or on error.
bool readLine(std::istream& in, std::string& line, std::streamsize& budget)
{
  line.clear();
  char c;
  bool any = false;
  while (budget > 0 && in.get(c)) {
    --budget;
    any = true;
    if (c == '\n')
      return true;
    if (std::streamsize(line.size()) < kMaxDxfLineBytes)
      line += c;
  }
  return any;
}

} // namespace

int getDwgVersion(const std::string& path, std::string& version)
{
  std::string kind = rightPart(path, 3);
  toLowerCase(kind);
  if (kind != "dwg" && kind != "dxf")
    return -2;

  // A folder, device or pipe under a drawing's name is no drawing; opening a
  // pipe would block until a writer comes, so such a name cannot be opened.
  if (fileExists(path, false) && !isRegularFile(path)) {
    traceMessage("Unable to open file");
    return -10;
  }
  std::ifstream in(path, std::ios::binary);
  if (in.fail())
    traceText("Error: ", std::strerror(errno));
  if (!in.is_open()) {
    traceMessage("Unable to open file");
    return -10;
  }

  if (kind == "dwg") {
    char head[6];
    in.read(head, sizeof head);
    version.assign(head, size_t(in.gcount()));
  } else {
    std::streamsize budget = kMaxDxfScanBytes;
    std::string line;
    while (readLine(in, line, budget)) {
      toUpperCase(line);
      if (line.find("$ACADVER") == std::string::npos)
        continue;
      std::string groupCode, value;
      readLine(in, groupCode, budget);
      readLine(in, value, budget);
      toUpperCase(value);
      version = value;
      break;
    }
  }
  in.close();

  for (const Release& r : kReleases) {
    if (version.find(r.code) != std::string::npos) {
      traceMessage(r.name);
      return r.number;
    }
  }
  logMessageText("Unsupported AutoCAD Version: ", version.c_str());
  return -999;
}
