// What the tests of a text node's mark share: a database, numbered nodes
// in it, and their marks drawn into a recording draw.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "text/DgTextDraw.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "TextElementFixtures.h"

namespace dgtext
{
class TextNodeMarkFixture : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A node of the database with the number, open for write.
  OdSmartPtr<OdDgTextNode2d> node(OdUInt32 number)
  {
    OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(number));
    db->addElement(n.get(), 0);
    n->setOpenMode(kDgForWrite);
    return n;
  }
  // Whether the mark of `n` was drawn into `draw` (with `traits`, its
  // number filled).
  bool mark(const OdDgTextNodeElement& n, dgntest::RecordingDraw& draw, OdGiSubEntityTraits* traits = nullptr)
  {
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    return odDgDrawTextNodeMark(n, tables->environment(nullptr), draw.geometry(), traits);
  }
};
} // namespace dgtext
