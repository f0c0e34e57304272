// A database with a level table, and helpers to make elements in it.
#pragma once

#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"

namespace levelfixture
{
class DatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
  }

  template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::cast(T::desc()->create().get())); }
  template <class T> OdSmartPtr<T> add()
  {
    OdSmartPtr<T> e = make<T>();
    db->addElement(e.get(), 0);
    return e;
  }
  OdDgLevelTableRecordPtr addLevel(const char* name)
  {
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    const OdDgElementId id = table->add(level.get());
    EXPECT_FALSE(id.isNull());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
};

// The code an OdError carries, or -1 when the call does not throw.
template <class F> int errorOf(F f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return -1;
}
} // namespace levelfixture
