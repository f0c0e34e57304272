// The V7 design files of the test data read, written and read again: the
// second read gives the records of the first, field by field and to any
// depth. Skips without the test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "../dgn_testkit/V7TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "V7RecordDump.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
// The first line where two dumps differ, with its number.
std::string firstDifference(const std::string& a, const std::string& b)
{
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line)
  {
    const bool ha = static_cast<bool>(std::getline(sa, la));
    const bool hb = static_cast<bool>(std::getline(sb, lb));
    if (!ha && !hb)
      return std::string();
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(line) + ":\n  read:    " + la.substr(0, 600) + "\n  written: " + lb.substr(0, 600);
  }
}

struct Freed
{
  void operator()(CIsffRecordsList* list) const { odIsffLibrary().freeRecords(list); }
};
} // namespace

TEST(V7RealFilesWrite, EveryFileReadWrittenAndReadAgainGivesTheSameRecords)
{
  const std::vector<std::string> files = v7files::all();
  if (files.empty())
    GTEST_SKIP() << "no V7 test data under " << VT_TESTDATA;
  EXPECT_EQ(files.size(), 19u);
  int dimensions = 0;
  for (const std::string& path : files)
  {
    std::unique_ptr<CIsffRecordsList, Freed> first(odIsffLibrary().readFile(OdString(path.c_str())));
    ASSERT_TRUE(first) << path;
    CIsffSettings* settings = dynamic_cast<CIsffSettings*>(first->getDesignHeader());
    ASSERT_NE(settings, nullptr) << path;
    const bool threeD = settings->is3d();
    // Through the library's file entry, as a user writes a design.
    const std::string written = v7test::tempPath("realfile.dgn");
    try
    {
      odIsffLibrary().writeFile(OdString(written.c_str()), first.get());
    }
    catch (const OdError& e)
    {
      ADD_FAILURE() << path << ": " << OdAnsiString(e.description()).c_str();
      continue;
    }
    std::unique_ptr<CIsffRecordsList, Freed> second(odIsffLibrary().readFile(OdString(written.c_str())));
    std::remove(written.c_str());
    ASSERT_TRUE(second) << path;
    // Written again, the design is the same bytes.
    EXPECT_TRUE(odIsffWriteDesign(second.get()) == odIsffWriteDesign(first.get())) << path;
    const std::string a = v7dump::list(first.get(), true, threeD);
    const std::string b = v7dump::list(second.get(), true, threeD);
    EXPECT_GT(a.size(), 0u) << path;
    EXPECT_TRUE(a == b) << path << " differs at " << firstDifference(a, b);
    // Dimensions are among what is compared, at every depth.
    for (std::size_t at = a.find(" dim r36 "); at != std::string::npos; at = a.find(" dim r36 ", at + 1))
      ++dimensions;
  }
  // The dimensions of the five files that have them (212, 56, 58, 272, 2).
  EXPECT_EQ(dimensions, 600);
}
