// What the reference tests make their drawings with: named models, fresh
// databases, a folder of the test's own, an attachment of another file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"

namespace reftest
{
// A model of that name added to the database's model table.
inline OdDgModelPtr addNamedModel(OdDgDatabase* db, const char* name)
{
  OdDgModelPtr m = OdDgModel::createObject();
  CDGModel record;
  record.setName(OdString(name));
  m->setHeaderData(record.toStreamAsIs());
  odDgModelTableAdd(db, m.get(), false);
  return m;
}

// An attachment of the named file at the origin, added to the model.
inline OdDgReferenceAttachmentHeaderPtr attachFile(OdDgModel* model, const char* file)
{
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  a->setFileName(OdString(file));
  a->setMasterOrigin(OdGePoint3d(0, 0, 0));
  model->addElement(a.get());
  return a;
}

// The module, host services and a fresh database whose first model hosts
// what the test attaches.
class HostTest : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr host;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    ASSERT_FALSE(db->models().empty());
    host = db->models().front();
  }

  OdDgModelPtr addModel(const char* name) { return addNamedModel(db.get(), name); }
};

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

  static OdDgModelPtr addModel(OdDgDatabase* db, const char* name) { return addNamedModel(db, name); }

private:
  std::string m_prefix;
};
} // namespace reftest
