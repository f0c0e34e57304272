// A test over the elements of the V8 test drawings, skipped without the
// test data; the DGN module runs for the test's whole life.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"

class DgnV8FilesFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  // Visits every element of the type in every drawing, each drawing read
  // into a database of its own; a visit that takes a second argument is
  // given the drawing's path too.
  template <class Visit>
  void forEachOfType(int type, Visit visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (e.isNull() || e->getElementType() != type)
          return;
        if constexpr (std::is_invocable_v<Visit&, OdDgElement&, const std::string&>)
          visit(*e, path);
        else
          visit(*e);
      });
    }
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
