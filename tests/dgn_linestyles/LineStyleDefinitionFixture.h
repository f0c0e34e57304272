// Line-style definition records made in a test database.
#pragma once

#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "linestyles/DgTableRecordClasses.h"

namespace lstest
{
// A definition record holding `impl`'s resource, appended to the database's
// definition table `definitions`.
inline OdDgElementId addDefinition(OdDgDatabase& db, OdDgElement& definitions, OdDgLineStyleDefTableRecordImpl& impl)
{
  OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(impl.getResourceKind());
  impl.packResourceHandles();
  OdDgByteArray own;
  impl.writeFields(own);
  OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
  db.addElement(e.get(), 0, definitions.elementId());
  odDgAppendTableRecord(&definitions, e.get());
  return e->elementId();
}

// A new database with its line-style definition table open for write.
class DefinitionTableTest : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgElementPtr definitions;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    definitions = db->getLineStyleDefTable(kDgOpenForWrite);
  }
};

// The same with the line-style table open for write as well.
class StyleTablesTest : public DefinitionTableTest
{
protected:
  OdDgLineStyleTablePtr styles;

  void SetUp() override
  {
    DefinitionTableTest::SetUp();
    styles = db->getLineStyleTable(kDgOpenForWrite);
  }
};
} // namespace lstest
