// A database with a model for table tests, tables placed in it, and the
// drawing written to a file and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgTableElement.h"
#include "OdBinaryData.h"

namespace tablesave
{
inline OdBinaryData binaryOf(const OdDgXAttributeBytes& b)
{
  OdBinaryData d;
  for (OdUInt8 x : b)
    d.push_back(x);
  return d;
}

class TableInDatabase : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  void SetUp() override { db->initialize(); }

  OdDgTableElementPtr placedTable(OdUInt32 rows, OdUInt32 columns)
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 i = 0; i < rows; ++i)
      t->insertRow(i);
    for (OdUInt32 i = 0; i < columns; ++i)
      t->insertColumn(i);
    db->models().front()->addElement(t.get());
    return t;
  }

  // `from` written to a file of its own and read into a new database.
  OdDgDatabasePtr reloaded(OdDgDatabase& from, const char* tag)
  {
    const std::string path = std::string("/tmp/vt_dgn_") + tag + "_" + std::to_string(getpid()) + ".dgn";
    from.writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    return back;
  }
};
} // namespace tablesave
