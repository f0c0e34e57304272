// Copies the drawing data and the element's reactor list make report a
// failed allocation as the library's out-of-memory error. The allocator of
// this test program can be told to refuse one allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "elements/DgElementReactor.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "../dgn_testkit/TestAllocator.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"


namespace
{
class QuietReactor : public OdDgElementReactor
{
};
} // namespace

TEST(AllocationFailure, CopyingDrawingDataReportsOutOfMemory)
{
  OdDgModuleScope module;
  OdGiAuxDataForDgDatabasePtr source = OdGiAuxDataForDgDatabase::createObject();
  source->setColorAdjustment(0.25, 0.5, 0.75);
  OdGiAuxDataForDgDatabasePtr target = OdGiAuxDataForDgDatabase::createObject();
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { target->copyFrom(source.get()); }), eOutOfMemory);
  // With memory the copy is whole.
  target->copyFrom(source.get());
  ASSERT_NE(target->getColorAdjustment(), nullptr);
  EXPECT_DOUBLE_EQ(target->getColorAdjustment()[2], 0.75);
}

TEST(AllocationFailure, CopyingAnElementsReactorsReportsOutOfMemory)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<QuietReactor> reactor = OdRxObjectImpl<QuietReactor>::createObject();
  line->addReactor(reactor.get());
  std::vector<OdDgElementReactorPtr> copy;
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { line->getReactors(copy); }), eOutOfMemory);
  line->getReactors(copy);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].get(), reactor.get());
}
