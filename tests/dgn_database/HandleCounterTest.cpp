// The handle counter: it never hands out 0 and never wraps past the top of
// the handle range.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"

using dbtest::codeOf;

namespace
{
class DgnHandleCounter : public dbtest::FreshDatabase
{
protected:
  // What adding one more line gives: its handle, or 0 when it is refused.
  OdUInt64 addLine()
  {
    OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    const OdUInt64 stubs = db->getStubCount();
    if (codeOf([&] { db->addElement(line.get(), 0); }) == eOutOfRange)
    {
      EXPECT_TRUE(line->elementId().isNull());
      EXPECT_EQ(db->getStubCount(), stubs);
      return 0;
    }
    return line->elementId().getHandle();
  }
};
} // namespace

TEST_F(DgnHandleCounter, StopsAtTheTopOfTheRangeInsteadOfWrapping)
{
  const OdUInt64 top = ~0ull;
  const OdUInt64 next = db->getNextHandle();
  struct Case
  {
    const char* what;
    OdUInt64 taken;                  // a handle taken before lines are added
    std::vector<OdUInt64> handles;   // what each added line gets, 0 when refused
  } cases[] = {
    {"two below the top: one handle is left", top - 2, {top - 1, 0, 0}},
    {"one below the top: the counter stands at 2^64-1", top - 1, {0, 0}},
    {"the top itself is kept and moves nothing", top, {next, next + 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_EQ(db->getNextHandle(), next);
    ASSERT_EQ(db->getStub(c.taken, true).getHandle(), c.taken);
    std::vector<OdUInt64> got;
    for (std::size_t i = 0; i < c.handles.size(); ++i)
      got.push_back(addLine());
    EXPECT_EQ(got, c.handles);
    EXPECT_TRUE(db->getElementId(0).isNull());
  }
}

TEST_F(DgnHandleCounter, AskingForTheNextHandleAtTheTopIsRefused)
{
  db->getStub(~0ull - 1, true);
  EXPECT_EQ(codeOf([&] { db->getNextHandle(); }), eOutOfRange);
  // A table-owned record asked for at the top finds nothing above it.
  db->getStub(~0ull, true);
  OdDgElementPtr record = OdDgElement::cast(OdDgLevelTableRecord::desc()->create().get());
  EXPECT_EQ(codeOf([&] { db->addTableOwnedRecord(record.get(), ~0ull, db->getLevelTable()->elementId()); }),
            eOutOfRange);
  EXPECT_TRUE(record->elementId().isNull());
  EXPECT_TRUE(db->getElementId(0).isNull());
}
