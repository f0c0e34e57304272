#include <gtest/gtest.h>

#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdGeMatrix3d.h"

namespace
{
class ComplexChildren : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  template <class T>
  OdSmartPtr<T> make()
  {
    return OdSmartPtr<T>(T::cast(T::desc()->create().get()));
  }
  // A line from (x, 0, 0) to (x, 1, 0).
  OdSmartPtr<OdDgLine3d> line(double x)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(OdGePoint3d(x, 0, 0));
    l->setEndPoint(OdGePoint3d(x, 1, 0));
    return l;
  }
  // outer: inner (three lines), a line, a line erased after it was given.
  struct Nest
  {
    OdDgElementPtr outer, inner;
    std::vector<OdSmartPtr<OdDgLine3d>> lines;
  };
  Nest nest(bool resident)
  {
    Nest n;
    n.outer = make<OdDgCellHeader3d>();
    if (resident)
      db->addElement(n.outer.get(), 0);
    n.inner = make<OdDgCellHeader3d>();
    for (int i = 0; i < 5; ++i)
      n.lines.push_back(line(i));
    for (int i = 0; i < 3; ++i)
      n.inner->appendChild(n.lines[i].get());
    n.outer->appendChild(n.inner.get());
    n.outer->appendChild(n.lines[3].get());
    n.outer->appendChild(n.lines[4].get());
    if (resident)
      n.lines[4]->erase(true);
    else
      n.lines[4]->setRecordFlags(OdDgRecordFlags::kErased, true);
    return n;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace

// The loader lists a component by the stub its database keeps for the
// handle; a handle with no stub, or an element outside a database, lists
// nothing.
TEST_F(ComplexChildren, AComponentIsListedByTheStubOfItsHandle)
{
  OdDgElementPtr cell = make<OdDgCellHeader3d>();
  db->addElement(cell.get(), 0);
  OdSmartPtr<OdDgLine3d> component = line(0);
  const OdDgElementId id = db->addElement(component.get(), 0);
  ASSERT_NE(id.getHandle(), 0u);

  EXPECT_EQ(cell->addChildStubByHandle(id.getHandle()), id.stub());
  EXPECT_EQ(cell->childIds(), std::vector<OdDgElementId>{id});
  EXPECT_EQ(component->storedOwnerId(), cell->elementId());
  EXPECT_EQ(id.stub()->owner, cell->elementId().stub());

  OdDgElementPtr free = make<OdDgCellHeader3d>();
  const struct
  {
    const char* what;
    OdDgElement* owner;
    OdUInt64 handle;
  } none[] = {{"handle 0", cell.get(), 0},
              {"no stub for it", cell.get(), db->getNextHandle() + 1000},
              {"owner outside a database", free.get(), id.getHandle()}};
  for (const auto& c : none)
  {
    SCOPED_TRACE(c.what);
    const std::size_t before = c.owner->childIds().size();
    EXPECT_EQ(c.owner->addChildStubByHandle(c.handle), nullptr);
    EXPECT_EQ(c.owner->childIds().size(), before);
  }
}

// Outside a database the descendants are the held ones, at every depth;
// one erased after it was held is passed over when asked.
TEST_F(ComplexChildren, AFreeElementCountsTheDescendantsItHolds)
{
  Nest n = nest(false);
  EXPECT_TRUE(n.outer->childIds().empty());
  EXPECT_EQ(n.outer->countDescendants(true), 5u);
  EXPECT_EQ(n.outer->countDescendants(false), 6u);
}

// A free copy of a resident complex element holds copies of the live
// components, at every depth, instead of the source's ids: moving the copy
// leaves the source's components where they are.
TEST_F(ComplexChildren, AFreeCopyHoldsCopiesOfTheComponents)
{
  Nest n = nest(true);
  const std::vector<OdDgElementId> sourceList = n.outer->childIds();
  OdDgElementPtr copy = odDgFreeCopyOfElement(*n.outer);
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(copy->childIds().empty());
  const std::vector<OdSmartPtr<OdDgElement>> held = copy->heldChildren();
  ASSERT_EQ(held.size(), 2u);
  for (const OdSmartPtr<OdDgElement>& h : held)
  {
    EXPECT_NE(h.get(), n.inner.get());
    EXPECT_NE(h.get(), n.lines[3].get());
    EXPECT_TRUE(h->elementId().isNull());
  }
  EXPECT_EQ(held[0]->heldChildren().size(), 3u);
  EXPECT_EQ(copy->countDescendants(true), 5u);
  EXPECT_EQ(n.outer->childIds(), sourceList);
  EXPECT_EQ(n.lines[3]->storedOwnerId(), n.outer->elementId());

  ASSERT_EQ(copy->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 7))), eOk);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(n.lines[i]->getStartPoint(), OdGePoint3d(i, 0, 0)) << i;
  const OdDgLine3d* moved = dynamic_cast<const OdDgLine3d*>(held[1].get());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->getStartPoint(), OdGePoint3d(3, 0, 7));
}

// A moved copy of a complex element takes copies of its components along;
// the element and its components stay where they are.
TEST_F(ComplexChildren, AMovedCopyLeavesTheComponentsWhereTheyAre)
{
  Nest n = nest(true);
  OdDgElementPtr moved;
  ASSERT_EQ(n.outer->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 7)), moved), eOk);
  ASSERT_FALSE(moved.isNull());
  EXPECT_NE(moved.get(), n.outer.get());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(n.lines[i]->getStartPoint(), OdGePoint3d(i, 0, 0)) << i;
  EXPECT_EQ(moved->countDescendants(true), 5u);
}
