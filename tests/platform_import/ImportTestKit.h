// What the database sink tests share: walking a space's entities, saving a
// drawing as DXF and asking ezdxf what it reads from the file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"

inline std::vector<OdDbEntityPtr> entitiesOf(const OdDbObjectId& blockId)
{
  std::vector<OdDbEntityPtr> out;
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(blockId.safeOpenObject().get());
  for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    out.push_back(it->entity());
  return out;
}

inline std::map<std::string, int> countsByClass(const OdDbObjectId& blockId)
{
  std::map<std::string, int> counts;
  for (const OdDbEntityPtr& p : entitiesOf(blockId))
    ++counts[p->dxfName().toUtf8()];
  return counts;
}

inline std::string kitTempPath(const std::string& name)
{
  struct Folder
  {
    std::filesystem::path dir;
    ~Folder()
    {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  };
  static Folder folder{std::filesystem::temp_directory_path() / ("vt_import_" + std::to_string(::getpid()))};
  std::filesystem::create_directories(folder.dir);
  return (folder.dir / name).string();
}

// ezdxf's summary lines of the drawing saved as DXF 2018; a failure of the
// check (python or ezdxf missing, the file refused) fails the test.
inline std::vector<std::string> ezdxfSummary(OdDbDatabase* pDb, const std::string& name)
{
  const std::string path = kitTempPath(name);
  pDb->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::vAC32);
  const std::string command = std::string("/usr/bin/python3 '") + VT_SOURCE_DIR +
                              "/tests/platform_import/ezdxf_summary.py' '" + path + "' 2>&1";
  std::string output;
  bool ran = false;
  if (std::FILE* p = popen(command.c_str(), "r"))
  {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      output.append(buffer, n);
    ran = pclose(p) == 0;
  }
  EXPECT_TRUE(ran) << "ezdxf could not read " << path << ":\n" << output;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Runs /usr/bin/python3 -c code with one argument; its output. A failure
// of the run fails the test.
inline std::string runPython(const std::string& code, const std::string& argument)
{
  const std::string scriptPath = kitTempPath("check.py");
  if (std::FILE* f = std::fopen(scriptPath.c_str(), "wb"))
  {
    std::fwrite(code.data(), 1, code.size(), f);
    std::fclose(f);
  }
  const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + argument + "' 2>&1";
  std::string output;
  bool ran = false;
  if (std::FILE* p = popen(command.c_str(), "r"))
  {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      output.append(buffer, n);
    ran = pclose(p) == 0;
  }
  EXPECT_TRUE(ran) << command << ":\n" << output;
  return output;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
  for (const std::string& l : lines)
    if (l == line)
      return true;
  return false;
}
