#pragma once
// Seeds a target takes out of real files itself, started with
// VT_FUZZ_EXTRACT_SEEDS naming the folder they go to.
#include <cstdio>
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
