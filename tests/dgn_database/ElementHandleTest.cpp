// Handles and stubs: the stub factory and the handle assignment that make
// elements and waiting records resident, the handle they hand back when
// the one asked for is taken, and a complex element whose members join
// the database with it.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using dbtest::codeOf;

namespace
{
class DgnElementHandles : public dbtest::FreshModel
{
protected:
  static OdDgElementPtr newLine()
  {
    return OdDgElementPtr(OdDgLine3d::createObject().get());
  }
};
} // namespace

TEST_F(DgnElementHandles, StubFactoryHandsBackTheHandleItUsed)
{
  OdUInt64 handle = 0;
  EXPECT_EQ(codeOf([&] { odDgCreateStub(nullptr, nullptr, handle); }), eNoDatabase);

  const OdUInt64 next = db->getNextHandle();
  const OdUInt64 stubs = db->getStubCount();
  OdDgElementStub* fresh = odDgCreateStub(db.get(), nullptr, handle);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(handle, next);
  EXPECT_EQ(fresh->handle, next);
  EXPECT_TRUE(fresh->hasFlag(OdDgStubFlags::kRestorePending));
  EXPECT_TRUE(fresh->hasFlag(OdDgStubFlags::kLoaded));
  EXPECT_EQ(db->getStubCount(), stubs + 1);

  // A handle a stub holds already is replaced by the next free one.
  OdUInt64 taken = fresh->handle;
  OdDgElementStub* second = odDgCreateStub(db.get(), nullptr, taken);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(taken, fresh->handle);
  EXPECT_EQ(second->handle, taken);
  EXPECT_EQ(db->getElementId(taken).stub(), second);
  EXPECT_EQ(db->getElementId(fresh->handle).stub(), fresh);
}

TEST_F(DgnElementHandles, StubFactoryKeepsTheHandleItChoseInTheHeader)
{
  // A handle the factory chooses (none asked, or the one asked taken) is
  // the header's handle seed afterwards; a free handle asked for is used
  // as it is and leaves the seed alone.
  struct Case
  {
    const char* what;
    bool askTaken;
    OdUInt64 askAbove; // above the next handle; 0 asks for none
    bool seedFollows;
  };
  const Case cases[] = {
      {"none asked", false, 0, true},
      {"taken", true, 0, true},
      {"free", false, 50, false},
  };
  for (const Case& c : cases)
  {
    const OdUInt64 before = db->getHandleSeed();
    const OdUInt64 next = db->getNextHandle();
    OdUInt64 handle = c.askTaken ? next - 1 : c.askAbove ? next + c.askAbove : 0;
    OdDgElementStub* stub = odDgCreateStub(db.get(), nullptr, handle);
    ASSERT_NE(stub, nullptr) << c.what;
    EXPECT_EQ(stub->handle, handle) << c.what;
    EXPECT_EQ(db->getHandleSeed(), c.seedFollows ? handle : before) << c.what;
    EXPECT_GT(db->getNextHandle(), handle) << c.what;
  }
}

TEST_F(DgnElementHandles, AssignmentRefusesWhatItCannotPlace)
{
  OdDgElementPtr line = newLine();
  OdUInt64 handle = 0;
  EXPECT_EQ(codeOf([&] { odDgAssignElementHandle(nullptr, line.get(), handle); }), eNoDatabase);
  EXPECT_EQ(codeOf([&] { odDgAssignElementHandle(db.get(), nullptr, handle); }), eNullObjectPointer);
  EXPECT_TRUE(line->elementId().isNull());

  // A taken handle gives the next free one, told to the caller; the
  // header's seed follows.
  OdDgElementPtr first = newLine();
  OdUInt64 wanted = 0x100;
  ASSERT_EQ(db->addElement(first.get(), wanted).getHandle(), wanted);
  OdUInt64 asked = wanted;
  OdDgElementStub* stub = odDgAssignElementHandle(db.get(), line.get(), asked);
  ASSERT_NE(stub, nullptr);
  EXPECT_NE(asked, wanted);
  EXPECT_EQ(line->elementId().getHandle(), asked);
  EXPECT_EQ(line->elementId().stub(), stub);
  EXPECT_EQ(db->getHandleSeed(), asked);

  // Resident already, here or anywhere.
  OdUInt64 again = 0;
  EXPECT_EQ(codeOf([&] { odDgAssignElementHandle(db.get(), line.get(), again); }), eAlreadyInDb);
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  EXPECT_EQ(codeOf([&] { odDgAssignElementHandle(other.get(), line.get(), again); }), eAlreadyInDb);
}

TEST_F(DgnElementHandles, ComplexElementBringsItsMembersInOneCall)
{
  struct Case
  {
    const char* what;
    bool nested;   // the third member is a cell holding two lines of its own
  } cases[] = {{"three lines", false}, {"two lines and a cell of two lines", true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetUp();
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    std::vector<OdDgElementPtr> members = {newLine(), newLine()};
    std::vector<OdDgElementPtr> inner;
    if (c.nested)
    {
      OdSmartPtr<OdDgCellHeader3d> innerCell = OdDgCellHeader3d::createObject();
      inner = {newLine(), newLine()};
      for (const OdDgElementPtr& e : inner)
        innerCell->add(e.get());
      members.push_back(OdDgElementPtr(innerCell.get()));
    }
    else
      members.push_back(newLine());
    for (const OdDgElementPtr& e : members)
      cell->add(e.get());

    const OdUInt64 h = db->getNextHandle();
    model->addElement(cell.get());
    // Nothing of the cell is asked for before the handles are looked at.
    ASSERT_EQ(cell->elementId().getHandle(), h);
    std::vector<OdUInt64> got, expected;
    for (const OdDgElementPtr& e : members)
      got.push_back(e->elementId().getHandle());
    for (const OdDgElementPtr& e : inner)
      got.push_back(e->elementId().getHandle());
    for (OdUInt64 k = 1; k <= got.size(); ++k)
      expected.push_back(h + k);
    EXPECT_EQ(got, expected);
    for (const OdDgElementPtr& e : members)
      EXPECT_EQ(e->ownerId(), cell->elementId());
    EXPECT_EQ(cell->childIds().size(), 3u);
    // A later element comes after the whole subtree.
    OdDgElementPtr after = newLine();
    EXPECT_EQ(model->addElement(after.get()).getHandle(), h + got.size() + 1);
  }
}

TEST_F(DgnElementHandles, StubLookupCreatesOnlyWhenAsked)
{
  EXPECT_TRUE(db->getStub(0, true).isNull());
  const OdUInt64 free = db->getNextHandle() + 10;
  const OdUInt64 stubs = db->getStubCount();
  EXPECT_TRUE(db->getStub(free, false).isNull());
  EXPECT_EQ(db->getStubCount(), stubs);
  const OdDgElementId made = db->getStub(free, true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made.getHandle(), free);
  EXPECT_EQ(made.stub()->flags.load(), 0u);
  EXPECT_EQ(db->getStubCount(), stubs + 1);
  EXPECT_EQ(db->getStub(free, true), made);
  EXPECT_EQ(db->getStubCount(), stubs + 1);
}
