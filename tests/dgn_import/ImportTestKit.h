// What the import tests share: drawing and DGN ids with chosen handles,
// made from stubs that the kit owns (no database needed for what only
// compares and stores ids), and a fixture holding a fresh DGN database, an
// empty drawing and an importer.
#pragma once

#include <gtest/gtest.h>

#include <deque>

#include "DgnImport.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbHostAppServices.h"
#include "OdDbObjectId.h"
#include "OdDbStub.h"
#include "database/DgDatabase.h"
#include "database/DgElementId.h"
#include "database/DgHostAppServices.h"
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
} // namespace importtest
