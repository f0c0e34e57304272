// A cell or chain built in code, before it joins a database, hands its
// level and the database's defaults to the members it holds, and leaves
// behind the members erased while it was held.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <functional>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "extensions/DgContainerIterators.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"

using namespace levelfixture;

namespace
{
using GraphicPtr = OdSmartPtr<OdDgGraphicsElement>;
}
namespace
{
class FreeComplexPassDown : public DatabaseTest
{
protected:
  // The members a free element holds, as it walks them.
  static std::vector<GraphicPtr> heldMembers(const OdDgElement& e)
  {
    std::vector<GraphicPtr> out;
    for (const OdDgElementId& id : e.getChildIdArray())
    {
      OdDgElementPtr m = id.openObject();
      if (!m.isNull())
        out.push_back(OdDgGraphicsElement::cast(m.get()));
    }
    return out;
  }
  static OdSmartPtr<OdDgLine3d> line(double x)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(x, 0, 0));
    l->setEndPoint(OdGePoint3d(x + 1, 0, 0));
    return l;
  }
  OdSmartPtr<OdDgCellHeader3d> freeCell()
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    cell->add(line(0).get());
    cell->add(line(2).get());
    return cell;
  }
  OdSmartPtr<OdDgComplexString> freeChain()
  {
    OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
    chain->add(line(0).get());
    chain->add(line(1).get());
    return chain;
  }
};
} // namespace

TEST_F(FreeComplexPassDown, AFreeCellOrChainMovesItsHeldMembersToItsLevel)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdSmartPtr<OdDgCellHeader3d> cell = freeCell();
  OdSmartPtr<OdDgComplexString> chain = freeChain();
  for (OdDgGraphicsElement* e : {static_cast<OdDgGraphicsElement*>(cell.get()),
                                 static_cast<OdDgGraphicsElement*>(chain.get())})
  {
    SCOPED_TRACE(e->isA()->name().c_str());
    // The members are held, not resident.
    ASSERT_TRUE(e->childIds().empty());
    ASSERT_EQ(heldMembers(*e).size(), 2u);
    e->setLevelId(a->elementId(), false);
    EXPECT_EQ(e->getLevelEntryId(), a->getEntryId());
    for (const GraphicPtr& m : heldMembers(*e))
    {
      EXPECT_EQ(m->getLevelEntryId(), a->getEntryId());
      EXPECT_EQ(m->getLevelId(), a->elementId());
    }
  }
}

TEST_F(FreeComplexPassDown, AFreeChainHandsTheDatabaseDefaultsToItsHeldMembers)
{
  db->setActiveColor(5);
  db->setActiveLineWeight(3);
  OdSmartPtr<OdDgComplexString> chain = freeChain();
  chain->setDatabaseDefaults(db.get(), true);
  EXPECT_EQ(chain->getColorIndex(), 5u);
  const std::vector<GraphicPtr> members = heldMembers(*chain);
  ASSERT_EQ(members.size(), 2u);
  for (const GraphicPtr& m : members)
  {
    EXPECT_EQ(m->getColorIndex(), 5u);
    EXPECT_EQ(m->getLineWeight(), 3);
  }
}

TEST_F(FreeComplexPassDown, AFreeCellKeepsTheDatabaseAndGivesOnlyItsMembersTheDefaults)
{
  OdSmartPtr<OdDgCellHeader3d> cell = freeCell();
  cell->setColorIndex(2);
  // Without members the cell still keeps the database it was given.
  cell->setDatabaseDefaults(db.get(), false);
  EXPECT_EQ(cell->database(), db.get());
  db->setActiveColor(7);
  // The kept database serves when none is given.
  EXPECT_EQ(errorOf([&] { cell->setDatabaseDefaults(nullptr, true); }), -1);
  EXPECT_EQ(cell->getColorIndex(), 2u) << "the header keeps its own colour";
  const std::vector<GraphicPtr> members = heldMembers(*cell);
  ASSERT_EQ(members.size(), 2u);
  for (const GraphicPtr& m : members)
    EXPECT_EQ(m->getColorIndex(), 7u);
  // A cell that has none is refused.
  OdSmartPtr<OdDgCellHeader3d> bare = freeCell();
  EXPECT_EQ(errorOf([&] { bare->setDatabaseDefaults(nullptr, true); }), static_cast<int>(eNoDatabase));
}

TEST_F(FreeComplexPassDown, MembersErasedWhileHeldStayBehindWhenTheOwnerJoins)
{
  struct Case
  {
    const char* what;
    std::function<OdDgElementPtr()> make;
  };
  // Each owner holds lines at x = 0 and x = 2 (a chain: 0 and 1); the first
  // held member is marked erased in its record before the owner joins.
  const Case cases[] = {
      {"cell", [this] { return OdDgElementPtr(freeCell().get()); }},
      {"chain", [this] { return OdDgElementPtr(freeChain().get()); }},
      {"cell in a cell",
       [this] {
         OdSmartPtr<OdDgCellHeader3d> outer = OdDgCellHeader3d::createObject();
         outer->add(freeCell().get());
         return OdDgElementPtr(outer.get());
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr owner = c.make();
    OdDgElementPtr holder = owner;
    // The innermost owner holds the lines.
    while (true)
    {
      const std::vector<GraphicPtr> held = heldMembers(*holder);
      ASSERT_FALSE(held.empty());
      if (!dynamic_cast<OdDgCellHeader3d*>(held.front().get()))
        break;
      holder = held.front();
    }
    const std::vector<GraphicPtr> before = heldMembers(*holder);
    ASSERT_EQ(before.size(), 2u);
    const OdGePoint3d kept = OdDgLine3d::cast(before[1].get())->getStartPoint();
    before[0]->setRecordFlags(OdDgRecordFlags::kErased, true);
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(model.isNull());
    model->addElement(owner.get());
    ASSERT_FALSE(owner->elementId().isNull());
    // Walked as a reader of the joined owner walks it.
    std::vector<OdDgElementId> resident;
    for (OdDgElementIteratorPtr it = odDgCreateElementIterator(holder.get(), true, true); !it->done(); it->step())
      resident.push_back(it->item());
    ASSERT_EQ(resident.size(), 1u);
    OdSmartPtr<OdDgLine3d> left = OdDgLine3d::cast(resident[0].openObject().get());
    ASSERT_FALSE(left.isNull());
    EXPECT_EQ(left->getStartPoint(), kept);
  }
}
