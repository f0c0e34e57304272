// Any bytes as a command line: the input is cut at NUL bytes into arguments,
// which the parameter object reads after its defaults. Every option, value and
// repair path must end in a message and a clean return, never a crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ParseCommandLine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
  resetParameters(parameters);
  parameters.ParseArguments(int(pieces.size()), arguments.data());
  // The masked echo of the arguments reads the same entries.
  maskSecretArguments(int(pieces.size()), arguments.data());
  return 0;
}
