// The site's code page map, DGN pen tables and text control codes are text
// from outside: any bytes must be read without a crash or a runaway.
#include "CodePages.h"
#include "PenTable.h"
#include "TextCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    splitCsvLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), fields);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }

  std::wstring wide;
  for (uint8_t b : text)
    wide += wchar_t(b);
  bool underline = false;
  cleanTextCodes(wide, underline);
  rewriteDashLetterMarker(wide);

  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz-codepage-XXXXXX";
    return std::string(::mkdtemp(pattern) ? pattern : "/tmp") + "/";
  }();
  const std::string map = folder + "vt_codepage_map.csv";
  if (FILE* f = std::fopen(map.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  codePageDefaultFont("ARIAL", int(size % 46), folder);
  DgnPenTableSummary summary;
  readDgnPenTable(map, summary);
  return 0;
}
