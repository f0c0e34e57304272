// Any bytes as a command line: the input is cut at NUL bytes into arguments,
// which the parameter object reads after its defaults. Every option, value and
// repair path must end in a message and a clean return, never a crash or hang.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ParseCommandLine.h"
#include "ProcessState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The message log writes to standard output; libFuzzer reports on standard error.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Switches that options set stay set for the process; each input starts from
  // the same state. Debug mode prints every line instead of remembering them,
  // which keeps the memory of a long run flat.
  debugMode = true;
  traceMode = false;
  cleanMode = t2mMode = efrMode = lwTextMode = unicodeFileNames = false;
  textLayerTag.clear();
  textLayerPostfix = kDefaultTextLayerPostfix;

  std::vector<std::string> pieces(1, "vt2020");
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.push_back(current);
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  pieces.push_back(current);

  std::vector<const char*> arguments;
  for (const std::string& piece : pieces)
    arguments.push_back(piece.c_str());
  arguments.push_back(nullptr);

  CParseCommandLine parameters;
  parameters.SetDefaults();
  parameters.ParseArguments(int(pieces.size()), arguments.data());
  // The masked echo of the arguments reads the same entries.
  maskSecretArguments(int(pieces.size()), arguments.data());
  return 0;
}
