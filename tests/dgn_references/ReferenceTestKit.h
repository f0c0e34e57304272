// What the reference tests make their files with: a folder of the test's
// own, fresh databases and named models.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"

namespace reftest
{
// The module, host services and an empty folder named after the test (so
// that parallel runs and repeated tests never share one); the folder goes
// when the test ends.
class FileTest : public ::testing::Test
{
protected:
  explicit FileTest(const char* prefix) : m_prefix(prefix) {}

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::filesystem::path dir;

  void SetUp() override
  {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    dir = std::filesystem::temp_directory_path() /
          (m_prefix + std::to_string(unit->random_seed()) + "_" + unit->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  OdDgDatabasePtr newDatabase()
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    return db;
  }

  static OdDgModelPtr addModel(OdDgDatabase* db, const char* name)
  {
    OdDgModelPtr m = OdDgModel::createObject();
    CDGModel record;
    record.setName(OdString(name));
    m->setHeaderData(record.toStreamAsIs());
    odDgModelTableAdd(db, m.get(), false);
    return m;
  }

private:
  std::string m_prefix;
};
} // namespace reftest
