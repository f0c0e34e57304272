#pragma once
// Shared by the test files of test_dgn_database: the error code a call throws
// and a fixture holding one fresh, initialized database.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include "DgDatabase.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "OdError.h"

namespace dbtest
{
// eOk when the call returns, else the code of the error it throws.
inline OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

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

class FreshDatabase : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace dbtest
