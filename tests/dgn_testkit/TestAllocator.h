#pragma once
// Replaces the allocation functions of a test program, so that a test can
// make large allocations fail or see how large they get. Include it in one
// source file of a program only: the replacements are program-wide.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "OdError.h"

namespace testalloc
{
// Allocations of at least this many bytes are refused while it is not 0.
inline std::atomic<std::size_t> refuseFrom{0};
// While watching, the largest allocation made.
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> largest{0};
// Allocations of the calling thread to let through before the next one is
// refused; -1 refuses none. The refused one sets it back to -1.
inline thread_local long allocationsBeforeFailure = -1;

inline bool admits(std::size_t n)
{
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
    return false;
  if (watching && n > largest)
    largest = n;
  const std::size_t limit = refuseFrom;
  return limit == 0 || n < limit;
}

// The code `run` raises when an allocation of the calling thread is
// refused, the next one or the one after `allocationsBefore` others; eOk
// when it raises nothing, -1 for anything else.
inline int errorWhenTheNextAllocationFails(const std::function<void()>& run, long allocationsBefore = 0)
{
  allocationsBeforeFailure = allocationsBefore;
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
  allocationsBeforeFailure = -1;
  return code;
}
} // namespace testalloc

void* operator new(std::size_t n)
{
  if (!testalloc::admits(n))
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
// The forms that do not throw come from the same heap, so every delete
// (which frees) meets an allocation of its own kind.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  if (!testalloc::admits(n))
    return nullptr;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
