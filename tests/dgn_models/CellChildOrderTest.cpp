// A cell of a model is one item of its drawing order: it goes by its own
// priority, whatever its children's are, and draws them itself, so that
// they stay under what the cell decides for them as a whole.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "models/DgDisplayArray.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "../dgn_testkit/DgModelDrawFixture.h"
#include "tables/DgTables.h"

namespace
{
using dgntest::OrderDraw;

class CellChildOrder : public dgntest::EmptyModelTest
{
protected:
  void SetUp() override
  {
    dgntest::EmptyModelTest::SetUp();
    model->setFlagBit0(false);
  }
  // A cell of the model, last in its list, with its own priority.
  template <class T> OdSmartPtr<T> cell(OdInt32 priority) { return add<T>(priority); }
  // A line of the cell, with its own priority.
  OdSmartPtr<OdDgLine2d> child(OdDgCellHeaderElement& owner, OdInt32 priority)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setDisplayHeaderValue(priority);
    owner.add(l.get());
    return l;
  }
  OdSmartPtr<OdDgShape2d> square(OdDgCellHeaderElement& owner, double x, double size)
  {
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    const double xs[5] = {0, size, size, 0, 0}, ys[5] = {0, 0, size, size, 0};
    for (int i = 0; i < 5; ++i)
      s->addVertex(OdGePoint2d(x + xs[i], x + ys[i]));
    owner.add(s.get());
    return s;
  }
  std::vector<const OdGiDrawable*> drawn()
  {
    model->setDisplayArrayDirty();
    OrderDraw draw;
    EXPECT_TRUE(model->worldDraw(&draw));
    return draw.order;
  }
};
} // namespace

TEST_F(CellChildOrder, EveryKindOfCellStaysOneItem)
{
  OdSmartPtr<OdDgCellHeader2d> plain = cell<OdDgCellHeader2d>(0);
  child(*plain, 1);
  OdSmartPtr<OdDgCellHeader2d> filled = cell<OdDgCellHeader2d>(0);
  square(*filled, 0, 4);
  ASSERT_EQ(eOk, filled->setFillColor(3));
  OdSmartPtr<OdDgAssocRegion2d> region = cell<OdDgAssocRegion2d>(0);
  square(*region, 0, 4);
  OdSmartPtr<OdDgAnnotationCellHeader2d> annotation = cell<OdDgAnnotationCellHeader2d>(0);
  child(*annotation, 1);
  OdSmartPtr<OdDgCellHeader3d> solid = cell<OdDgCellHeader3d>(0);
  OdSmartPtr<OdDgLine3d> inSolid = OdDgLine3d::createObject();
  solid->add(inSolid.get());
  const struct
  {
    const char* what;
    const OdDgElement* cell;
  } cases[] = {{"plain", plain.get()},           {"filled", filled.get()},
               {"region", region.get()},         {"annotation cell", annotation.get()},
               {"three-dimensional", solid.get()}};
  for (const auto& c : cases)
    EXPECT_FALSE(odDgCellOrdersChildren(*c.cell)) << c.what;
}

TEST_F(CellChildOrder, ACellGoesByItsOwnPriorityWithoutItsLevelsAndDrawsItsChildren)
{
  OdDgElementPtr middle = add<OdDgLine2d>(10);
  OdSmartPtr<OdDgCellHeader2d> group = cell<OdDgCellHeader2d>(20);
  OdDgElementPtr low = child(*group, -5);
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  group->add(inner.get());
  child(*inner, 15);
  OdDgLevelPriorityMap levels;
  levels[group->getLevelEntryId()] = 3;
  OdDgDisplayArray items;
  std::vector<OdDgElementId> unresolved;
  OdDgDisplayArrayItem own;
  own.elementId = group->elementId();
  own.displayValue = odDgEffectivePriority(*group, levels);
  ASSERT_EQ(own.displayValue, 3020);
  own.expandCell(items, unresolved, levels, false);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].elementId, group->elementId());
  EXPECT_EQ(items[0].displayValue, 20);
  EXPECT_TRUE(unresolved.empty());
  // Drawn as one, after the element of priority 10 although a child has -5.
  const std::vector<const OdGiDrawable*> expected = {middle.get(), group.get()};
  EXPECT_EQ(drawn(), expected);
}

TEST_F(CellChildOrder, CellsHoldingEachOtherEndAsOneItem)
{
  // Deeper than any file nests its cells: the walk stops, it does not
  // run out of stack.
  OdSmartPtr<OdDgCellHeader2d> outer = cell<OdDgCellHeader2d>(0);
  OdDgCellHeaderElement* at = outer.get();
  std::vector<OdSmartPtr<OdDgCellHeader2d>> kept;
  for (int i = 0; i < 200; ++i)
  {
    OdSmartPtr<OdDgCellHeader2d> next = OdDgCellHeader2d::createObject();
    at->add(next.get());
    kept.push_back(next);
    at = next.get();
  }
  child(*at, 1);
  const std::vector<const OdGiDrawable*> expected = {outer.get()};
  EXPECT_EQ(drawn(), expected);
}
