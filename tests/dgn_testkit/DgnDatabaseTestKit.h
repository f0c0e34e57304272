#pragma once
// Shared by the database, raster, reference and storage tests: the error code
// a call throws, a fixture holding one fresh, initialized database, and one
// that also holds the database's first model.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include "DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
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

using dgntest::v8TestFiles;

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

class FreshModel : public FreshDatabase
{
protected:
  void SetUp() override
  {
    FreshDatabase::SetUp();
    model = db->modelAt(0);
    ASSERT_NE(model, nullptr);
  }
  OdDgModel* model = nullptr;
};
} // namespace dbtest
