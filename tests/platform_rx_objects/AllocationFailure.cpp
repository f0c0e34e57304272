// Replaces the global allocation functions of this test program: plain
// malloc and free, with a per-thread countdown to one failure.
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int t_allocationsBeforeFailure = -1;
}

void failAllocationAfter(int n)
{
  t_allocationsBeforeFailure = n;
}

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
