#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"

namespace
{
class CountingReactor : public OdDgDatabaseReactor
{
public:
  int opened = 0;
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) override { ++opened; }
  void addRef() override {}
  void release() override {}
};

class WriteGateAccess : public dbtest::FreshDatabase
{
protected:
  OdDgElementPtr newLine() { return OdDgElement::cast(OdDgLine2d::desc()->create().get()); }
};
} // namespace

TEST_F(WriteGateAccess, OnlyAnElementOpenForWriteMayChangeAndTheErrorNamesIt)
{
  OdDgElementPtr line = newLine();
  db->addElement(line.get(), 0x4000);
  {
    line->setOpenMode(kDgForRead);
    line->setModified(false);
    try
    {
      line->assertWriteEnabled();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError_WithId& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
      EXPECT_EQ(e.id(), 0x4000u);
      EXPECT_EQ(e.className(), OdString("OdDgLine2d"));
    }
    EXPECT_FALSE(line->isModified());
  }
  // Write and notify opening, and a loaded element nobody opened with a
  // mode (ids hand elements out without one), may change.
  for (OdDgOpenMode mode : {kDgForWrite, kDgForNotify, kDgNotOpen})
  {
    line->setOpenMode(mode);
    EXPECT_NO_THROW(line->assertWriteEnabled());
    EXPECT_TRUE(line->isModified());
  }
}

TEST_F(WriteGateAccess, AnElementOutsideADatabaseIsNeitherMarkedNorTold)
{
  CountingReactor reactor;
  db->addReactor(&reactor);
  OdDgElementPtr loose = newLine();
  ASSERT_EQ(loose->openMode(), kDgForWrite);             // new elements are open for write
  loose->setModified(false);
  loose->assertWriteEnabled();
  EXPECT_FALSE(loose->isModified());
  EXPECT_EQ(reactor.opened, 0);
  // Made resident, the element is announced once (opened for modify, then
  // appended), and the same change is marked and told again.
  db->addElement(loose.get(), 0);
  EXPECT_EQ(reactor.opened, 1);
  loose->setModified(false);
  loose->assertWriteEnabled();
  EXPECT_TRUE(loose->isModified());
  EXPECT_EQ(reactor.opened, 2);
  db->removeReactor(&reactor);
}
