// Test helper shared by the DGN tests: the error code an operation
// throws, eOk when it throws none.
#pragma once

#include <functional>

#include "OdError.h"

namespace dgntest
{
inline OdResult errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace dgntest
