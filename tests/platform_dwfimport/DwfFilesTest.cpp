// The DWF files of the shared test data import through the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DwfTestSupport.h"

namespace
{
struct RealFile
{
  const char* path;
  OdInt32 layout;
  const char* counts;   // primitives by kind, as the reader gives them today
  const char* someText; // a text of the sheet, or null
};

class DwfRealFiles : public ::testing::TestWithParam<RealFile>
{
};

TEST_P(DwfRealFiles, ImportsWithStableNonZeroCounts)
{
  const std::string path = std::string(VT_TESTDATA) + "/dwf/" + GetParam().path;
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "test data not present: " << path;
  DwfRun run = runDwfImport(path, {{"LayoutNumber", OdVariant(GetParam().layout)}});
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  const auto counts = run.sink->countsByKind();
  std::string summary;
  for (const auto& kv : counts)
    summary += kv.first + "=" + std::to_string(kv.second) + " ";
  RecordProperty("counts", summary);
  EXPECT_FALSE(run.sink->records.empty()) << summary;
  EXPECT_EQ(summary, GetParam().counts);
  // Every sheet here names its first view.
  ASSERT_FALSE(run.sink->views.empty());
  EXPECT_EQ(run.sink->views[0].name, "INITIAL");
  EXPECT_LT(run.sink->views[0].lowerLeft.x, run.sink->views[0].upperRight.x);
  if (GetParam().someText)
  {
    const std::vector<std::string> texts = run.sink->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), GetParam().someText), texts.end()) << GetParam().someText;
  }
  // A second run gives the same counts: nothing depends on leftover state.
  DwfRun again = runDwfImport(path, {{"LayoutNumber", OdVariant(GetParam().layout)}});
  EXPECT_EQ(again.sink->countsByKind(), counts);
}

INSTANTIATE_TEST_SUITE_P(Files, DwfRealFiles,
                         ::testing::Values(RealFile{"ezdxf/underlay.dwf", -1, "image=1 polyline=1 ", nullptr},
                                           RealFile{"tika/testDWF2010.dwf", 1,
                                                    "arc=250 circle=172 line=2063 polyline=2190 solid=16 text=26 ",
                                                    "LAKE WASHINGTON TECHNICAL COLLEGE"},
                                           RealFile{"tika/testDWF2010.dwf", 2,
                                                    "arc=258 circle=196 ellipse=6 line=2082 polyline=2171 solid=16 text=26 ",
                                                    "FLOOR PLANS"}));
} // namespace
