/*
 * Holds one process-wide assertion function in an atomic pointer and passes failed checks to it.
 */
#include "OdAssert.h"

#include <atomic>

namespace
{
std::atomic<OdAssertFuncPtr> g_assertFunc{nullptr};
} // namespace

OdAssertFuncPtr odSetAssertFunc(OdAssertFuncPtr assertFunc)
{
  return g_assertFunc.exchange(assertFunc);
}

void odAssert(const char* expression, const char* fileName, int lineNumber)
{
  // Loading once keeps the null test and the call on the same pointer.
  if (OdAssertFuncPtr f = g_assertFunc.load())
    f(expression ? expression : "", fileName ? fileName : "", lineNumber);
}
