// What the import tests share: drawing and DGN ids with chosen handles,
// made from stubs that the kit owns (no database needed for what only
// compares and stores ids), and a fixture holding a fresh DGN database, an
// empty drawing and an importer.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "DgnImport.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbObjectId.h"
#include "OdDbStub.h"
#include "database/DgDatabase.h"
#include "database/DgElementId.h"
#include "database/DgHostAppServices.h"
#include "importer/DgnImporter.h"
#include "module/OdDgnImport.h"
#include "module/DgModule.h"

namespace importtest
{
class IdKit
{
public:
  OdDbObjectId dbId(OdUInt64 handle)
  {
    m_dbStubs.emplace_back(nullptr, OdDbHandle(handle));
    return OdDbObjectId(&m_dbStubs.back());
  }
  OdDgElementId dgId(OdUInt64 handle)
  {
    m_dgStubs.emplace_back();
    m_dgStubs.back().handle = handle;
    return OdDgElementId(&m_dgStubs.back());
  }

private:
  std::deque<OdDbStub> m_dbStubs;
  std::deque<OdDgElementStub> m_dgStubs;
};

// The drawing's line-style classes for the life of the scope, unless
// something registered them before.
class LineStyleClassesScope
{
public:
  LineStyleClassesScope() : m_registered(!OdDbLSDefinition::desc())
  {
    if (m_registered)
      odDbLSRegisterClasses();
  }
  ~LineStyleClassesScope()
  {
    if (m_registered)
      odDbLSUnregisterClasses();
  }
  LineStyleClassesScope(const LineStyleClassesScope&) = delete;
  LineStyleClassesScope& operator=(const LineStyleClassesScope&) = delete;
  // Whether the scope registered them (and may take them away for a
  // while).
  bool owns() const { return m_registered; }

private:
  bool m_registered;
};

// A DGN database made from its seed and an empty drawing of the drawing
// services, with the DGN module and the drawing's line-style classes up
// for the whole test. Import contexts a
// test leaves open are closed at its end, so that the next test starts
// outside any run.
class DgnAndDrawing : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    drawing = drawingServices.createDatabase();
  }
  void TearDown() override
  {
    while (TD_DGN_IMPORT::importContextDepth() > 0)
      TD_DGN_IMPORT::popImportContext();
  }

  OdDgModuleScope module;
  LineStyleClassesScope lineStyleClasses;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices drawingServices;
  OdDgDatabasePtr dgn;
  OdDbDatabasePtr drawing;
  TD_DGN_IMPORT::DgnImporter importer;
};

// Each real V8 drawing that `holds` takes, imported by a whole run of the
// import module into a drawing of its own and handed to `check` with the
// run's importer. The test skips when no drawing qualifies (the folder of
// real drawings is absent, or none holds what the test is about).
template <class Holds, class Check> void importEachRealDrawing(const char* what, Holds holds, Check check)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr readServices = odDgCreateHostAppServices();
  std::vector<std::string> paths;
  dgntest::forEachV8Database(readServices, [&](OdDgDatabasePtr& dgn, const std::string& path) {
    if (holds(dgn.get()))
      paths.push_back(path);
  });
  if (paths.empty())
    GTEST_SKIP() << "no test drawing with " << what;
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  TD_DGN_IMPORT::OdDgnImportModulePtr importModule =
      TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr dgn = readServices->createDatabase();
    dgn->readFile(OdString(path.c_str()));
    OdDbDatabasePtr db = dbServices.createDatabase();
    TD_DGN_IMPORT::OdDgnImportPtr run = importModule->create();
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("DgnDatabase"), dgn.get());
    run->properties()->putAt(OdString("Database"), db.get());
    run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    ASSERT_EQ(run->import(), 0);
    check(dgn, db, static_cast<TD_DGN_IMPORT::DgnImporter*>(run.get()));
  }
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}
} // namespace importtest
