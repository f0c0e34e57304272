#pragma once
// Seeds a target takes out of real files itself, started with
// VT_FUZZ_EXTRACT_SEEDS naming the folder they go to.
#include <cstdio>
#include <cstdlib>
#include <string>

inline void writeFuzzSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// In a target's start: when VT_FUZZ_EXTRACT_SEEDS names a folder, the
// target writes its seeds there from the files of its arguments and ends.
template <class Extract>
void extractFuzzSeedsWhenAsked(int argc, char** argv, Extract extract)
{
  if (const char* folder = std::getenv("VT_FUZZ_EXTRACT_SEEDS"))
  {
    extract(folder, argc, argv);
    std::exit(0);
  }
}
