// A fresh, initialized database opened at its default model, with a round
// trip through a file and the first graphic element of a model, for the
// tests that put elements in a model and read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"

namespace dgntest
{
class DefaultModelFixture : public ::testing::Test
{
protected:
  // Files of the round trip are named after `filePrefix`, the tag and the
  // process, so parallel test programs keep apart.
  explicit DefaultModelFixture(std::string filePrefix) : m_filePrefix(std::move(filePrefix)) {}

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->getDefaultModelId().openObject();
    ASSERT_TRUE(model.get());
  }

  // The database written to a file and read into a new one.
  OdDgDatabasePtr saveAndRead(const std::string& tag)
  {
    const std::string path = "/tmp/" + m_filePrefix + "_" + tag + "_" + std::to_string(getpid()) + ".dgn";
    db->writeFile(OdString(path));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path));
    std::remove(path.c_str());
    return back;
  }

  // The first graphic element of the default model of `d` that opens.
  static OdDgElementPtr firstElement(OdDgDatabase* d)
  {
    OdSmartPtr<OdDgModel> m = d->getDefaultModelId().openObject();
    if (!m.get())
      return OdDgElementPtr();
    for (const OdDgElementId& id : m->graphicElementIds())
      if (OdDgElementPtr e = id.openObject())
        return e;
    return OdDgElementPtr();
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgModel> model;

private:
  std::string m_filePrefix;
};
} // namespace dgntest
