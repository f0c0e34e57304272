#pragma once
// The error code a call throws, eOk when it returns: lets a table of calls
// state the failure each one must end in.
#include <functional>

#include "OdError.h"

inline OdResult codeOf(const std::function<void()>& f)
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
