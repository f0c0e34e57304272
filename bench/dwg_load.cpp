// Reads DWG files (given on the command line, or large drawings of the test
// data) a few times and prints per file the container and object reading
// times, the objects read per second, and the time to a filled database.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OdError.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"

namespace fs = std::filesystem;

// Loads each file into memory once, then runs two separate reads over the same bytes in every
// round: container plus objects, and a full database. Disk time therefore stays out of the
// figures. The shortest time of the five rounds is kept for each measure, which may come from
// different rounds.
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
  const int kRounds = 5;
  for (const std::string& path : files)
  {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses make this a variable and not a function declaration. A file that
    // cannot be opened yields no bytes, just as an empty one does.
    const std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
      std::printf("%s: cannot read\n", path.c_str());
      continue;
    }
    // Start values far above any real time, so the first round replaces them.
    double best = 1e30, bestOpen = 1e30, bestDatabase = 1e30;
    std::size_t objects = 0;
    try
    {
      for (int round = 0; round < kRounds; ++round)
      {
        const auto t0 = std::chrono::steady_clock::now();
        const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
        const auto t1 = std::chrono::steady_clock::now();
        const DwgDrawing drawing = DwgDrawing::read(file);
        const auto t2 = std::chrono::steady_clock::now();
        objects = drawing.objects().size();
        bestOpen = std::min(bestOpen, std::chrono::duration<double>(t1 - t0).count());
        // Measured from t0, so this span holds the container opening as well as the object
        // reading.
        best = std::min(best, std::chrono::duration<double>(t2 - t0).count());
        OdDbAuditInfo audit;
        const auto t3 = std::chrono::steady_clock::now();
        // Starts again from the raw bytes and uses nothing of the drawing read above. The returned
        // pointer is dropped within this statement, before t4 is taken.
        odDbReadDwg(bytes.data(), bytes.size(), &audit);
        const auto t4 = std::chrono::steady_clock::now();
        bestDatabase = std::min(bestDatabase, std::chrono::duration<double>(t4 - t3).count());
      }
    }
    catch (const OdError& error)
    {
      // An error in any round drops the file's result line, even if earlier rounds succeeded.
      std::printf("%s: %s\n", path.c_str(), error.description().toUtf8().c_str());
      continue;
    }
    // Times are held in seconds and printed in milliseconds: 10000 objects with a best of 0.05 s
    // show as 50.0 ms and 200000 objects/s.
    std::printf("%s: %zu bytes, %zu objects, container %.1f ms, objects %.1f ms (%.0f objects/s), "
                "into a database %.1f ms\n",
                fs::path(path).filename().c_str(), bytes.size(), objects, bestOpen * 1e3, best * 1e3,
                objects / best, bestDatabase * 1e3);
  }
  return 0;
}
