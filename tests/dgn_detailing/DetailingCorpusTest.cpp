// The test drawings hold no detailing symbol: the only detailing settings
// X-attributes sit on records that are no cells, and the callouts of the
// section drawing are cells of their own kind, left as they are.
#include <gtest/gtest.h>

#include <string>

#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "detailing/DgDetailingSymbol.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/DgnV8TestFiles.h"

TEST(DetailingCorpus, NoDrawingHoldsADetailingSymbol)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int withSettings = 0, symbols = 0, cellsWithSettings = 0, sectionCells = 0;
  const int files = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    const bool sectionDrawing = path.find("AnnotationAttachment_Section_Plan_Elevantion.dgn") != std::string::npos;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      if (odDgDetailingSymbolOf(e.get()))
        ++symbols;
      if (e->hasXAttribute(0x57000000))
      {
        ++withSettings;
        if (e->getElementType() == 2)
          ++cellsWithSettings;
      }
      // The section drawing's cells, its callouts among them, stay
      // cells: plain ones, or annotation cells where their fields carry
      // the annotation mark.
      if (sectionDrawing && e->getElementType() == 2)
      {
        auto* c = dynamic_cast<OdDgCellHeaderElement*>(e.get());
        const bool annotation = dynamic_cast<OdDgAnnotationCellHeader2d*>(e.get()) ||
                                dynamic_cast<OdDgAnnotationCellHeader3d*>(e.get());
        EXPECT_TRUE(c && (c->isPlainCell() || annotation)) << path;
        EXPECT_FALSE(e->hasXAttribute(0x57000000)) << path;
        ++sectionCells;
      }
    });
  });
  if (files == 0)
    GTEST_SKIP() << "no test drawings";
  EXPECT_EQ(0, symbols);
  EXPECT_EQ(0, cellsWithSettings);
  // The settings X-attributes the drawings hold are on four records that
  // are no cells.
  EXPECT_EQ(4, withSettings);
  // Its nine callouts at least.
  EXPECT_LE(9, sectionCells);
}
