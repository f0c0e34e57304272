#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "OdDbHostAppServices.h"
#include "OdError.h"

namespace {

bool exists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Nothing in this program installs a DWG reader by hand: host services must
// read DWG files on their own, as the converter relies on.
TEST(DbHostServices, ReadDwgFilesWithoutFurtherSetUp)
{
  const std::string path = std::string(VT_TESTDATA) + "/dwg/libredwg/2000/Arc.dwg";
  if (!exists(path))
    GTEST_SKIP() << "no test drawing " << path;
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb;
  ASSERT_NO_THROW(pDb = services.readFile(OdString(path.c_str())));
  ASSERT_FALSE(pDb.isNull());
  EXPECT_NE(nullptr, OdDbHostAppServices::dwgReader());
}
