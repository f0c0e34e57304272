// A plain cell of a two-dimensional model is opened up for drawing: its
// children take their own places among the model's elements by their own
// priorities. Cells that draw as one (fills, grouped holes, regions,
// special kinds, invisible cells) and three-dimensional cells stay one
// item with the cell's own priority.
#include <gtest/gtest.h>

#include <vector>

#include "DgDatabase.h"
#include "DgAnnotationCells.h"
#include "DgAssocRegionElements.h"
#include "DgCellHeaderElements.h"
#include "DgDisplayArray.h"
#include "DgLevelClasses.h"
#include "DgLinearElements.h"
#include "DgModelDrawFixture.h"
#include "DgTables.h"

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

TEST_F(CellChildOrder, OnlyAPlainGroupOfATwoDimensionalDrawingIsOpenedUp)
{
  OdSmartPtr<OdDgCellHeader2d> plain = cell<OdDgCellHeader2d>(0);
  child(*plain, 1);
  OdSmartPtr<OdDgCellHeader2d> invisible = cell<OdDgCellHeader2d>(0);
  child(*invisible, 1);
  ASSERT_EQ(eOk, invisible->setInvisibleFlag(true, false));
  OdSmartPtr<OdDgCellHeader2d> filled = cell<OdDgCellHeader2d>(0);
  square(*filled, 0, 4);
  ASSERT_EQ(eOk, filled->setFillColor(3));
  OdSmartPtr<OdDgCellHeader2d> holes = cell<OdDgCellHeader2d>(0);
  square(*holes, 0, 10);
  square(*holes, 2, 2);
  holes->setPropertyBit15(true);
  OdSmartPtr<OdDgAssocRegion2d> region = cell<OdDgAssocRegion2d>(0);
  square(*region, 0, 4);
  OdSmartPtr<OdDgAnnotationCellHeader2d> annotation = cell<OdDgAnnotationCellHeader2d>(0);
  child(*annotation, 1);
  OdSmartPtr<OdDgCellHeader3d> solid = cell<OdDgCellHeader3d>(0);
  OdSmartPtr<OdDgLine3d> inSolid = OdDgLine3d::createObject();
  solid->add(inSolid.get());
  OdSmartPtr<OdDgCellHeader2d> empty = cell<OdDgCellHeader2d>(0);
  OdSmartPtr<OdDgCellHeader2d> emptied = cell<OdDgCellHeader2d>(0);
  ASSERT_EQ(eOk, child(*emptied, 1)->erase(true));

  struct Case
  {
    const char* what;
    const OdDgElement* cell;
    bool opened;
  } cases[] = {
    {"plain", plain.get(), true},
    {"invisible", invisible.get(), false},
    {"filled", filled.get(), false},
    {"grouped hole", holes.get(), false},
    {"region", region.get(), false},
    {"annotation cell", annotation.get(), false},
    {"three-dimensional", solid.get(), false},
    {"empty", empty.get(), false},
    {"only erased children", emptied.get(), false},
  };
  ASSERT_TRUE(holes->isGroupedHole());
  ASSERT_TRUE(filled->hasFill());
  for (const Case& c : cases)
    EXPECT_EQ(odDgCellOrdersChildren(*c.cell), c.opened) << c.what;
  // Nothing that is no cell opens up.
  EXPECT_FALSE(odDgCellOrdersChildren(*add<OdDgLine2d>(0)));
}

TEST_F(CellChildOrder, AnOpenedCellsChildrenTakeTheirOwnPlacesByPriority)
{
  OdDgElementPtr before = add<OdDgLine2d>(10);
  OdSmartPtr<OdDgCellHeader2d> group = cell<OdDgCellHeader2d>(0);
  OdDgElementPtr high = child(*group, 20);
  OdDgElementPtr low = child(*group, -5);
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  group->add(inner.get());
  OdDgElementPtr nested = child(*inner, 15);
  OdDgElementPtr after = add<OdDgLine2d>(0);

  // The cell itself is never drawn; its children, the nested cell's
  // included, go by their priorities among the model's elements.
  const std::vector<const OdGiDrawable*> expected = {low.get(), after.get(), before.get(), nested.get(), high.get()};
  EXPECT_EQ(drawn(), expected);

  // The items say the same: the children with their own priorities.
  OdDgDisplayArray items;
  std::vector<OdDgElementId> unresolved;
  OdDgDisplayArrayItem own;
  own.elementId = group->elementId();
  own.displayValue = 0;
  odDgExpandCell(own, items, unresolved, OdDgLevelPriorityMap());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].elementId, high->elementId());
  EXPECT_EQ(items[0].displayValue, 20);
  EXPECT_EQ(items[1].elementId, low->elementId());
  EXPECT_EQ(items[2].elementId, nested->elementId());
  EXPECT_TRUE(unresolved.empty());
}

TEST_F(CellChildOrder, ACellThatDrawsAsOneKeepsItsOwnPriorityWithoutItsLevels)
{
  OdDgElementPtr middle = add<OdDgLine2d>(10);
  OdSmartPtr<OdDgCellHeader2d> group = cell<OdDgCellHeader2d>(20);
  OdDgElementPtr low = child(*group, -5);
  ASSERT_EQ(eOk, group->setInvisibleFlag(true, false));
  OdDgLevelPriorityMap levels;
  levels[group->getLevelEntryId()] = 3;
  OdDgDisplayArray items;
  std::vector<OdDgElementId> unresolved;
  OdDgDisplayArrayItem own;
  own.elementId = group->elementId();
  own.displayValue = odDgEffectivePriority(*group, levels);
  ASSERT_EQ(own.displayValue, 3020);
  odDgExpandCell(own, items, unresolved, levels);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].elementId, group->elementId());
  EXPECT_EQ(items[0].displayValue, 20);
  // Drawn as one, after the element of priority 10 although a child has -5.
  const std::vector<const OdGiDrawable*> expected = {middle.get(), group.get()};
  EXPECT_EQ(drawn(), expected);
}

TEST_F(CellChildOrder, ListOrderDrawsAnOpenedCellChildByChildAndAThreeDimensionalOneWhole)
{
  // Priorities ascending in list order: the model draws from its lists.
  OdDgElementPtr first = add<OdDgLine2d>(0);
  OdSmartPtr<OdDgCellHeader2d> group = cell<OdDgCellHeader2d>(0);
  OdDgElementPtr a = child(*group, 1);
  OdDgElementPtr b = child(*group, 2);
  OdSmartPtr<OdDgCellHeader3d> solid = cell<OdDgCellHeader3d>(3);
  OdSmartPtr<OdDgLine3d> inSolid = OdDgLine3d::createObject();
  solid->add(inSolid.get());
  OdDgElementPtr last = add<OdDgLine2d>(3);
  const std::vector<const OdGiDrawable*> expected = {first.get(), a.get(), b.get(), solid.get(), last.get()};
  EXPECT_EQ(drawn(), expected);
}
