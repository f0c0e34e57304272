// Saves DWG files (given on the command line, or large drawings of the test
// data) as DWG of each written version a few times and prints per file and
// version the best saving time, the size written and MB/s of output, and
// the time to read the copy back.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OdError.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty())
  {
    const char* const kDefaults[] = {"libredwg/2018/Dynblocks.dwg", "libredwg/2013/gh44-error.dwg",
                                     "tika/testDWG2000.dwg", "acadsharp/sample_AC1032.dwg"};
    // The shared test data sits beside the source tree.
    const fs::path testdata = fs::path(__FILE__).parent_path() / "../../shared/testdata";
    for (const char* name : kDefaults)
      files.push_back((testdata / "dwg" / name).string());
  }
  const int kRounds = 3;
  const OdDb::DwgVersion kVersions[] = {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32};
  for (const std::string& path : files)
  {
    std::ifstream in(path, std::ios::binary);
    const std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
      std::printf("%s: cannot read\n", path.c_str());
      continue;
    }
    try
    {
      OdDbAuditInfo audit;
      OdDbDatabasePtr pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
      for (OdDb::DwgVersion version : kVersions)
      {
        double bestSave = 1e30, bestRead = 1e30;
        std::size_t size = 0;
        for (int round = 0; round < kRounds; ++round)
        {
          const auto t0 = std::chrono::steady_clock::now();
          const DwgWriteResult copy = odDbWriteDwg(pDb.get(), version);
          const auto t1 = std::chrono::steady_clock::now();
          odDbReadDwg(copy.bytes.data(), copy.bytes.size());
          const auto t2 = std::chrono::steady_clock::now();
          size = copy.bytes.size();
          bestSave = std::min(bestSave, std::chrono::duration<double>(t1 - t0).count());
          bestRead = std::min(bestRead, std::chrono::duration<double>(t2 - t1).count());
        }
        std::printf("%s as %s: %zu bytes in %.1f ms (%.1f MB/s), read back in %.1f ms\n",
                    fs::path(path).filename().c_str(), OdDb::versionName(version), size, bestSave * 1e3,
                    size / bestSave / 1e6, bestRead * 1e3);
      }
    }
    catch (const OdError& error)
    {
      std::printf("%s: %s\n", path.c_str(), error.description().toUtf8().c_str());
    }
  }
  return 0;
}
