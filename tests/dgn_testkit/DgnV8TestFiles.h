// The V8 drawings of the test data, shared by the DGN test programs.
#pragma once

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdString.h"

namespace dgntest
{
// The V8 drawings of the test data (interim ".i.dgn" copies left out), in
// name order; empty when the test data is not there.
inline std::vector<std::string> v8TestFiles()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name[0] != '.' && name.find(".i.dgn") == std::string::npos)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The V8 drawings of the test data that have sheet models (below dgn/v8/),
// with how many each has.
struct V8SheetFile
{
  const char* file;
  int sheets;
};
inline const std::vector<V8SheetFile>& v8SheetFiles()
{
  static const std::vector<V8SheetFile> files = {
      {"mspython/AnnotationAttachment_Section_Plan_Elevantion.dgn", 4},
      {"mspython/leader.dgn", 1},
      {"mspython/problem_dims.dgn", 1},
      {"mspython/ref4.dgn", 1},
      {"tika/testDGN8.dgn", 1},
  };
  return files;
}

// Reads each V8 drawing of the test data into a new database of `services`
// and hands it to `fn` (database pointer, path); drawings the reader
// refuses are passed over, being its own tests' concern. How many were
// handed over.
template <class Services, class Fn> int forEachV8Database(Services& services, Fn fn)
{
  int read = 0;
  for (const std::string& path : v8TestFiles())
  {
    auto db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    ++read;
    fn(db, path);
  }
  return read;
}
} // namespace dgntest
