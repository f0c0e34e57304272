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
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Allocations to let through before one is refused; -1 refuses none.
thread_local long t_allocationsBeforeFailure = -1;
} // namespace

void* operator new(std::size_t size)
{
  if (t_allocationsBeforeFailure == 0)
  {
    t_allocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (t_allocationsBeforeFailure > 0)
    --t_allocationsBeforeFailure;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
// The code `run` raises when the next allocation is refused; eOk when it
// raises nothing, -1 for anything else.
int errorWhenTheNextAllocationFails(const std::function<void()>& run)
{
  t_allocationsBeforeFailure = 0;
  int code = eOk;
  try
  {
    run();
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  catch (...)
  {
    code = -1;
  }
  t_allocationsBeforeFailure = -1;
  return code;
}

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
  EXPECT_EQ(errorWhenTheNextAllocationFails([&] { target->copyFrom(source.get()); }), eOutOfMemory);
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
  EXPECT_EQ(errorWhenTheNextAllocationFails([&] { line->getReactors(copy); }), eOutOfMemory);
  line->getReactors(copy);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].get(), reactor.get());
}
