// Element id iteration as the collections use it: seeking the first
// occurrence, stepping, and the end.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"

TEST(DgIdIteration, SeekFindsTheFirstOccurrenceAndTheEndAnswersNothing)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  std::vector<OdDgElementId> some;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (some.size() < 3)
      some.push_back(OdDgElementId(&stub));
  });
  ASSERT_EQ(some.size(), 3u);
  const OdDgElementId a = some[0], b = some[1], c = some[2];
  const std::vector<OdDgElementId> ids = {a, b, a};
  OdDgElementIteratorPtr it = odDgCreateElementIterator(&ids, true, false);
  EXPECT_TRUE(it->seek(a));
  EXPECT_EQ(it->item(), a);
  it->step(true, false);
  EXPECT_EQ(it->item(), b);
  EXPECT_FALSE(it->seek(c));
  EXPECT_TRUE(it->done());
  EXPECT_TRUE(it->item().isNull());
  it->step(true, false);
  EXPECT_TRUE(it->done());

  const std::vector<OdDgElementId> none;
  OdDgElementIteratorPtr empty = odDgCreateElementIterator(&none, true, false);
  EXPECT_TRUE(empty->done());
  EXPECT_FALSE(empty->seek(a));
  EXPECT_TRUE(empty->item().isNull());
}

TEST(DgIdIteration, ACloneStartsWhereItsSourceStandsAndMovesOnItsOwn)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  std::vector<OdDgElementId> ids;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (ids.size() < 3)
      ids.push_back(OdDgElementId(&stub));
  });
  ASSERT_EQ(ids.size(), 3u);
  const OdDgElementId a = ids[0], b = ids[1], c = ids[2];
  b.stub()->setFlag(OdDgStubFlags::kErased);
  OdDgElementIteratorPtr it = odDgCreateElementIterator(&ids, true, false);
  // At each position, the erased one included, the clone stands there too.
  for (const OdDgElementId& at : {a, b, c})
  {
    SCOPED_TRACE(at.getHandle());
    ASSERT_TRUE(it->seek(at));
    OdRxObjectPtr copy = it->clone();
    OdDgElementIterator* clone = dynamic_cast<OdDgElementIterator*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, it.get());
    EXPECT_EQ(clone->item(), at);
    clone->step(true, true);
    EXPECT_EQ(clone->item(), at == c ? OdDgElementId() : c);
    EXPECT_EQ(it->item(), at);
  }
  // A clone of an iterator that is done is done as well.
  it->step(true, false);
  ASSERT_TRUE(it->done());
  OdRxObjectPtr copy = it->clone();
  EXPECT_TRUE(dynamic_cast<OdDgElementIterator*>(copy.get())->done());
  b.stub()->clearFlag(OdDgStubFlags::kErased);
}

// Skipping erased ids is an operation of its own, in either direction.
TEST(DgIdIteration, SkipErasedMovesPastErasedIdsInItsDirection)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  std::vector<OdDgElementId> ids;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (ids.size() < 4)
      ids.push_back(OdDgElementId(&stub));
  });
  ASSERT_EQ(ids.size(), 4u);
  ids[1].stub()->setFlag(OdDgStubFlags::kErased);
  ids[2].stub()->setFlag(OdDgStubFlags::kErased);
  OdDgElementIteratorPtr it = odDgCreateElementIterator(&ids, true, false);
  it->step(true, false);
  EXPECT_EQ(it->item(), ids[1]);
  it->skipErased(true);
  EXPECT_EQ(it->item(), ids[3]);
  it->skipErased(true);                          // a live id stays
  EXPECT_EQ(it->item(), ids[3]);
  ASSERT_TRUE(it->seek(ids[2]));
  it->skipErased(false);
  EXPECT_EQ(it->item(), ids[0]);
  // Past the end in either direction: done.
  const std::vector<OdDgElementId> erased = {ids[1], ids[2]};
  OdDgElementIteratorPtr gone = odDgCreateElementIterator(&erased, true, false);
  gone->skipErased(true);
  EXPECT_TRUE(gone->done());
  gone->start(false, false);
  gone->skipErased(false);
  EXPECT_TRUE(gone->done());
  ids[1].stub()->clearFlag(OdDgStubFlags::kErased);
  ids[2].stub()->clearFlag(OdDgStubFlags::kErased);
}
