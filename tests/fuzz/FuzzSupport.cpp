#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "Variables.h"

void silenceStandardOutput()
{
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
}

void resetProcessState()
{
  debugMode = true;
  traceMode = false;
  cleanMode = t2mMode = efrMode = lwTextMode = unicodeFileNames = false;
  textLayerTag.clear();
  textLayerPostfix = kDefaultTextLayerPostfix;
  variableList.clear();
}

void resetParameters(CParseCommandLine& parameters)
{
  parameters.SetDefaults();
  resetProcessState();
}

// The system's RapidJSON (1.1.0) advances its parse stack's null pointer
// before the first allocation (internal/stack.h, Stack::Reserve): every
// document parse reports it. It is in the library's header, not in our code,
// so that one report is suppressed; every other check stays on and stops
// the run. (A check built to stop the run cannot be suppressed, so the files
// that expand the parser build that one as recoverable: see CMakeLists.txt.)
extern "C" const char* __ubsan_default_options()
{
  return "print_stacktrace=1:halt_on_error=1:suppressions=" VT_FUZZ_UBSAN_SUPPRESSIONS;
}
