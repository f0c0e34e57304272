// The result convention of the library's setters: a setter declares its
// result, has the code stored into it here and returns it. The source file
// and line name the place that decided, for diagnostics; nothing else
// happens, so a caller sees only the code.
#pragma once

#include "OdResult.h"

inline void makeResult(OdResult& result, OdResult code, const char* file, int line)
{
  (void)file;
  (void)line;
  result = code;
}
