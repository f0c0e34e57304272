// A context push that runs out of memory: the library's out-of-memory
// error, the stack and the import lock as they were.
#include <gtest/gtest.h>

#include <thread>

#include "DgnImport.h"
#include "../dgn_testkit/TestAllocator.h"

using namespace TD_DGN_IMPORT;

TEST(ImportContextMemory, APushThatRunsOutOfMemoryRaisesTheLibrarysErrorAndLeavesTheStack)
{
  // The first push of an import, and a nested one on top of it.
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([] { pushImportContext(nullptr, false); }), eOutOfMemory);
  EXPECT_EQ(importContextDepth(), 0u);
  EXPECT_EQ(currentImportContext(), nullptr);

  pushImportContext(nullptr, false);
  setNameCounter(OdString("Kept"), 4);
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([] { pushImportContext(nullptr, true); }), eOutOfMemory);
  EXPECT_EQ(importContextDepth(), 1u);
  OdUInt32 number = 0;
  EXPECT_TRUE(getNameCounter(OdString("Kept"), number));
  EXPECT_EQ(number, 4u);
  popImportContext();
  EXPECT_EQ(importContextDepth(), 0u);

  // The failed first push gave the import lock back: another thread can
  // start an import of its own.
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([] { pushImportContext(nullptr, false); }), eOutOfMemory);
  unsigned otherDepth = 0;
  std::thread other([&] {
    pushImportContext(nullptr, false);
    otherDepth = importContextDepth();
    popImportContext();
  });
  other.join();
  EXPECT_EQ(otherDepth, 1u);
}
