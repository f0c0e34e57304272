// Any bytes as a JSON parameter document, given inline (the JSON option's
// value) and as a parameter file. Parse errors, wrong value kinds, odd
// nesting and huge numbers must end in a message, never a crash or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ParseCommandLine.h"

namespace {

std::string& parameterFile()
{
  static std::string path;
  return path;
}

void removeParameterFile()
{
  if (!parameterFile().empty())
    ::unlink(parameterFile().c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  silenceStandardOutput();
  char name[] = "/tmp/fuzz_json_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd >= 0) {
    ::close(fd);
    parameterFile() = name;
    std::atexit(removeParameterFile);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Inline: the document is the option's value itself.
  {
    CParseCommandLine parameters;
    resetParameters(parameters);
    parameters.JSON = "{" + text;
    parameters.ReadJSON();
    resetParameters(parameters);
    parameters.JSON = "[" + text;
    parameters.ReadJSON();
    // Through the command line too, as "-json={...}" (a text that does not
    // open a document would name a file, which is the second half's job).
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && (text[start] == '{' || text[start] == '[')) {
      resetParameters(parameters);
      const std::string option = "-json=" + text;
      const char* arguments[] = {"vt2020", "plan.dwg", option.c_str(), nullptr};
      parameters.ParseArguments(3, arguments);
    }
  }

  // File: the same bytes through the file path (size checks, byte order mark,
  // trailing NUL, empty file).
  if (!parameterFile().empty()) {
    FILE* file = std::fopen(parameterFile().c_str(), "wb");
    if (!file)
      return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
      return 0;
    CParseCommandLine parameters;
    resetParameters(parameters);
    const std::string option = "-json=" + parameterFile();
    const char* arguments[] = {"vt2020", "plan.dwg", option.c_str(), nullptr};
    parameters.ParseArguments(3, arguments);
  }
  return 0;
}
