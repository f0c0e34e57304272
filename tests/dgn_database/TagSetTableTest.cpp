// The tag definition set table's own operations: add under the write
// check, the iterator over live sets, look-up by name, and membership that
// counts erased sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "tags/DgTagElements.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"

namespace
{
class TagSetTable : public dbtest::FreshDatabase
{
protected:
  OdDgTagDefinitionSetPtr addSet(const char* name)
  {
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
    set->setName(OdString(name));
    table()->add(set.get());
    return set;
  }
  OdDgTagDefinitionSetTablePtr table() { return db->getTagDefinitionSetTable(kDgOpenForWrite); }
  std::vector<OdDgElementId> iterated()
  {
    std::vector<OdDgElementId> ids;
    for (OdDgElementIteratorPtr it = table()->createIterator(); !it->done(); it->step())
      ids.push_back(it->item());
    return ids;
  }
};

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST_F(TagSetTable, SetsAreFoundByTheirExactNameAndOtherNamesFindNothing)
{
  const OdDgElementId doors = addSet("doors")->elementId();
  const OdDgElementId windows = addSet("windows")->elementId();
  // A second set of a name already taken is not the one found.
  addSet("doors");
  struct Case
  {
    const char* name;
    OdDgElementId id;
  };
  const Case cases[] = {{"doors", doors}, {"windows", windows}, {"Doors", OdDgElementId()},
                        {"door", OdDgElementId()}, {"walls", OdDgElementId()}, {"", OdDgElementId()}};
  OdDgTagDefinitionSetTablePtr sets = table();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sets->getAt(OdString(c.name)), c.id);
  }
  // A renamed set is found under its new name at once.
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(windows.openObject(kDgForWrite).get());
  set->setName(OdString("panes"));
  EXPECT_EQ(sets->getAt(OdString("panes")), windows);
  EXPECT_TRUE(sets->getAt(OdString("windows")).isNull());
  // The index of positions is still there beside the names.
  EXPECT_EQ(sets->getAt(sets->count() - 1), sets->members().back());
}

TEST_F(TagSetTable, AnErasedSetIsAMemberButNeitherIteratedNorFound)
{
  const OdDgElementId kept = addSet("kept")->elementId();
  OdDgTagDefinitionSetPtr gone = addSet("gone");
  const OdDgElementId goneId = gone->elementId();
  ASSERT_EQ(iterated(), (std::vector<OdDgElementId>{kept, goneId}));
  ASSERT_EQ(gone->erase(), eOk);
  EXPECT_TRUE(table()->has(goneId));
  EXPECT_TRUE(table()->has(kept));
  EXPECT_EQ(iterated(), std::vector<OdDgElementId>{kept});
  EXPECT_TRUE(table()->getAt(OdString("gone")).isNull());
  EXPECT_EQ(table()->getAt(OdString("kept")), kept);
  // Ids of other elements and the null id are no members.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  db->addElement(line.get(), 0);
  EXPECT_FALSE(table()->has(line->elementId()));
  EXPECT_FALSE(table()->has(OdDgElementId()));
}

TEST_F(TagSetTable, AddNeedsTheTableOpenForWriteAndATagSet)
{
  OdDgTagDefinitionSetTablePtr sets = table();
  const OdUInt32 before = sets->count();
  sets->setOpenMode(kDgForRead);
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(OdString("late"));
  EXPECT_EQ(codeOf([&] { sets->add(set.get()); }), eNotOpenForWrite);
  EXPECT_EQ(sets->count(), before);
  // Reading goes on while it is open for read.
  EXPECT_TRUE(sets->getAt(OdString("late")).isNull());
  EXPECT_TRUE(sets->createIterator()->done() == (before == 0));
  sets->setOpenMode(kDgForWrite);
  sets->add(set.get());
  EXPECT_EQ(sets->count(), before + 1);
  EXPECT_EQ(sets->getAt(OdString("late")), set->elementId());
  EXPECT_TRUE(sets->has(set->elementId()));
  // Only tag sets (and what derives from them) join.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  EXPECT_EQ(codeOf([&] { sets->add(line.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(sets->count(), before + 1);
}
