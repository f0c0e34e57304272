// Filling a cell from the default model of each V8 test drawing, read into
// a database of its own: every copied element lands in the cell once, or
// the fill fails and leaves the cell as it was; the drawing keeps its
// elements either way.
#include <cstdio>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "cells/DgCellFill.h"
#include "references/DgReferencedFiles.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
class DgCellFillCorpus : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgCellFillCorpus, DrawingsFillACellOrLeaveItAsItWas)
{
  int filled = 0, failed = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr src = services->createDatabase();
    src->readFile(OdString(path));
    OdDgModel* m = src->modelAt(0);
    if (!m)
      continue;
    // What is copied: the live graphic elements, raster frames and those
    // with the invisible bit left out.
    const auto copied = [](const OdDgModel& model) {
      std::size_t n = 0;
      for (const OdDgElementId& id : model.graphicElementIds())
      {
        if (id.isNull() || id.isErased())
          continue;
        OdDgElementPtr e = id.openObject();
        if (e.isNull() || e->getElementType() == 94)
          continue;
        if (e->isKindOf(OdDgGraphicsElement::desc()) && e->displayHeader().hasDisplayBlock() &&
            e->displayHeader().getPropertyBit(7))
          continue;
        ++n;
      }
      return n;
    };
    const std::vector<OdDgElementId> before = m->graphicElementIds();
    const std::size_t expected = copied(*m);
    // Each attachment whose model shows something may add one nested cell
    // after the copies (none when that model's fill fails).
    std::size_t nestedAtMost = 0;
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
      if (e.isNull() || e->getElementType() != 100)
        continue;
      OdDgModelPtr shown = odDgReferenceGetReferencedModel(*e);
      if (!shown.isNull() && copied(*shown) > 0)
        ++nestedAtMost;
    }
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdDgModel* target = db->modelAt(0);
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    db->addElement(cell.get(), 0, target->elementId());
    target->graphicElementIds().push_back(cell->elementId());
    const bool added = odDgAddModelContents(*cell, m, 1);
    std::size_t live = 0;
    for (const OdDgElementId& id : cell->childIds())
      live += !id.isNull() && !id.isErased();
    if (added)
    {
      ++filled;
      EXPECT_GE(live, expected);
      EXPECT_LE(live, expected + nestedAtMost);
      std::size_t at = 0;
      for (const OdDgElementId& id : cell->childIds())
      {
        if (id.isNull() || id.isErased() || at++ < expected)
          continue;
        OdSmartPtr<OdDgCellHeader3d> nested = OdDgCellHeader3d::cast(id.openObject().get());
        ASSERT_FALSE(nested.isNull());
        EXPECT_FALSE(nested->childIds().empty());
      }
      for (const OdDgElementId& id : cell->childIds())
        if (!id.isErased())
          EXPECT_EQ(id.database(), db.get());
    }
    else
    {
      ++failed;
      EXPECT_EQ(live, 0u);
    }
    EXPECT_EQ(m->graphicElementIds(), before);
  }
  std::printf("filled %d cells, %d fills refused\n", filled, failed);
  EXPECT_GT(filled, 0);
}
