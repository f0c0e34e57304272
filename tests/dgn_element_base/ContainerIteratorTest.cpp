// The one walk over whatever a container element holds: the container's
// own iterator, chosen by its class; nothing for elements that hold
// nothing.
#include <gtest/gtest.h>

#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "extensions/DgContainerIterators.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"

namespace
{
class ContainerIterator : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->openForWrite(db->getDefaultModelId()).get());
    ASSERT_FALSE(model.isNull());
  }

  static std::vector<OdDgElementId> walk(OdDgElementIterator* it, bool forward, bool skipErased)
  {
    std::vector<OdDgElementId> seen;
    for (; it && !it->done(); it->step(forward, skipErased))
      seen.push_back(it->item());
    return seen;
  }
};
} // namespace

TEST_F(ContainerIterator, ALineHoldsNothingToWalk)
{
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_TRUE(odDgCreateElementIterator(line.get(), true, true).isNull());
  model->addElement(line.get());
  EXPECT_TRUE(odDgCreateElementIterator(line.get(), false, false).isNull());
  EXPECT_TRUE(odDgCreateElementIterator(static_cast<const OdDgElement*>(nullptr)).isNull());
}

TEST_F(ContainerIterator, ACellWalksItsChildrenFromEitherEndWithOrWithoutTheErased)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  model->addElement(cell.get());
  std::vector<OdDgElementId> children;
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr child = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    cell->add(child.get());
    children.push_back(child->elementId());
  }
  ASSERT_EQ(db->openForWrite(children[2])->erase(true), eOk);
  struct Case
  {
    bool atBeginning, skipErased;
    std::vector<OdDgElementId> expected;
  };
  const Case cases[] = {
    {true, true, {children[0], children[1]}},
    {true, false, {children[0], children[1], children[2]}},
    {false, true, {children[1], children[0]}},
    {false, false, {children[2], children[1], children[0]}},
  };
  for (const Case& c : cases)
  {
    OdDgElementIteratorPtr it = odDgCreateElementIterator(cell.get(), c.atBeginning, c.skipErased);
    ASSERT_FALSE(it.isNull());
    EXPECT_EQ(walk(it.get(), c.atBeginning, c.skipErased), c.expected) << c.atBeginning << c.skipErased;
  }
}

TEST_F(ContainerIterator, ATextNodeTakesBothFlags)
{
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  model->addElement(node.get());
  std::vector<OdDgElementId> texts;
  for (int i = 0; i < 2; ++i)
  {
    OdDgElementPtr text = OdDgElement::cast(OdDgText2d::desc()->create().get());
    node->add(text.get());
    texts.push_back(text->elementId());
  }
  OdDgElementIteratorPtr it = odDgCreateElementIterator(node.get(), false, true);
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(walk(it.get(), false, true), (std::vector<OdDgElementId>{texts[1], texts[0]}));
}

TEST_F(ContainerIterator, TheModelTableIgnoresBothFlags)
{
  OdDgModelTablePtr table = db->getModelTable(kDgOpenForWrite);
  OdDgModelPtr second = OdDgModel::createObject();
  table->add(second.get());
  OdDgModelPtr third = OdDgModel::createObject();
  table->add(third.get());
  ASSERT_EQ(third->erase(true), eOk);
  const std::vector<OdDgElementId> live = {model->elementId(), second->elementId()};
  ASSERT_EQ(table->members().front(), live.front());
  for (bool atBeginning : {true, false})
    for (bool skipErased : {true, false})
    {
      OdDgElementIteratorPtr it = odDgCreateElementIterator(table.get(), atBeginning, skipErased);
      ASSERT_FALSE(it.isNull());
      // From the first model on, the erased one passed over, whatever was asked.
      EXPECT_EQ(walk(it.get(), true, true), live) << atBeginning << skipErased;
    }
}
