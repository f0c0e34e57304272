// Shared helpers of the tests that read the real drawings of the test data.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OdPlatformTypes.h"

inline std::filesystem::path testdataDir() { return std::filesystem::path(VT_TESTDATA); }

// Every DWG file of the test data in a stable order, so that tests split
// into shards see the same files on every run. Empty without the test data.
inline std::vector<std::filesystem::path> testDwgFiles()
{
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = testdataDir() / "dwg";
  if (std::filesystem::exists(root))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.path().extension() == ".dwg")
        files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::vector<OdUInt8> readAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<OdUInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the DXF oracle (ezdxf through the system Python) says a DXF file
// holds: per handle its record name, layer and text. An empty map with
// `ok` false when the oracle could not run.
struct DxfTwin
{
  bool ok = false;
  std::string error;
  struct Record
  {
    std::string kind, layer, text;
  };
  std::map<OdUInt64, Record> records;
  OdUInt64 handseed = 0;                           // as the DXF file stores it
  std::map<std::string, std::vector<double>> header;  // a few header variables
};

inline DxfTwin readDxfTwin(const std::filesystem::path& dxf)
{
  DxfTwin twin;
  const std::string command = std::string("/usr/bin/python3 \"") + VT_SOURCE_DIR +
                              "/tests/platform_dwg/dxf_oracle.py\" \"" + dxf.string() + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
  {
    twin.error = "cannot start the DXF oracle";
    return twin;
  }
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int status = pclose(pipe);
  if (status != 0)
  {
    twin.error = "DXF oracle failed: " + out.substr(0, 400);
    return twin;
  }
  std::size_t pos = 0;
  while (pos < out.size())
  {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos)
      end = out.size();
    const std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos)
        break;
      start = tab + 1;
    }
    if (fields.size() < 4)
      continue;
    if (fields[0] == "HDR")
    {
      std::vector<double> values;
      std::size_t at = 0;
      const std::string& text = fields[3];
      while (at < text.size())
      {
        std::size_t used = 0;
        values.push_back(std::stod(text.substr(at), &used));
        at += used;
      }
      twin.header[fields[1]] = values;
      continue;
    }
    if (fields[0] == "SEED")
    {
      twin.handseed = std::stoull(fields[1], nullptr, 16);
      continue;
    }
    twin.records[std::stoull(fields[0], nullptr, 16)] = {fields[1], fields[2], fields[3]};
  }
  twin.ok = true;
  return twin;
}
