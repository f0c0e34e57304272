// Markers of the V8 test drawings: their settings read from the detailing
// X-attributes agree with the children the drawing stores, and an update
// of a marker that was read changes nothing about the size it stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"

namespace
{
typedef OdDgDetailingSymbolImpl Part;

struct Found
{
  std::string file;
  OdDgElementPtr cell;
};

// Every section, arrow and detail marker of the drawing's models.
std::vector<OdDgElementPtr> markersOf(OdDgDatabase* db)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgModelPtr& model : db->models())
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      Part* part = odDgDetailingSymbolOf(e.get());
      if (part && part->getDetailingSymbolKind() != Part::kTitleText)
        out.push_back(e);
    }
  return out;
}

double radiusOf(const OdDgElement* e)
{
  if (auto* a = dynamic_cast<const OdDgArc2d*>(e))
    return a->getPrimaryAxis();
  if (auto* a3 = dynamic_cast<const OdDgArc3d*>(e))
    return a3->getPrimaryAxis();
  return -1.0;
}
OdGePoint3d centreOf(const OdDgElement* e)
{
  if (auto* a = dynamic_cast<const OdDgArc2d*>(e))
    return OdGePoint3d(a->getOrigin().x, a->getOrigin().y, 0.0);
  return dynamic_cast<const OdDgArc3d*>(e)->getOrigin();
}
} // namespace

TEST(DetailingSymbolFiles, StoredMarkersAgreeWithTheirSettings)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int markers = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    for (const OdDgElementPtr& e : markersOf(db.get()))
    {
      ++markers;
      Part* part = odDgDetailingSymbolOf(e.get());
      const std::string what = path + " kind " + std::to_string(part->getDetailingSymbolKind());
      EXPECT_FALSE(part->needsUpdate()) << what;
      const std::vector<OdDgElementPtr> roles = part->collectParts(false, false);
      const auto& cell = dynamic_cast<const OdDgCellHeaderElement&>(*e);
      OdGePoint3d O = cell.getOrigin();
      if (!cell.is3d())
        O.z = 0.0;
      if (part->getDetailingSymbolKind() == Part::kDetailMarker && !roles[Part::kDetArea].isNull())
      {
        // The area circle is the stored detail radius around the origin.
        EXPECT_NEAR(part->getDetailAreaRadius(), radiusOf(roles[Part::kDetArea].get()),
                    1e-6 * std::max(1.0, part->getDetailAreaRadius()))
            << what;
        EXPECT_NEAR(0.0, centreOf(roles[Part::kDetArea].get()).distanceTo(O), 1e-6 * std::max(1.0, O.asVector().length()))
            << what;
      }
      if (part->getDetailingSymbolKind() == Part::kArrowMarker && !roles[Part::kArrCircle].isNull())
      {
        EXPECT_NEAR(0.0, centreOf(roles[Part::kArrCircle].get()).distanceTo(O), 1e-6 * std::max(1.0, O.asVector().length()))
            << what;
      }
      // Reading asks for no update: collecting without creation changes
      // nothing and the marker stays unmarked.
      EXPECT_FALSE(part->needsUpdate()) << what;
      EXPECT_EQ(Part::kNotNeeded, part->rebuild(false, false)) << what;
    }
  });
  if (markers == 0)
    GTEST_SKIP() << "no section, arrow or detail marker in the test drawings";
}
