// The DWF files of the shared test data import through the module.
#include <gtest/gtest.h>

#include <filesystem>

#include "DwfTestSupport.h"

namespace
{
struct RealFile
{
  const char* path;
  OdInt32 layout;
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
  // A second run gives the same counts: nothing depends on leftover state.
  DwfRun again = runDwfImport(path, {{"LayoutNumber", OdVariant(GetParam().layout)}});
  EXPECT_EQ(again.sink->countsByKind(), counts);
  std::cout << GetParam().path << " sheet " << GetParam().layout << ": " << summary << "\n" << run.allMessages();
}

INSTANTIATE_TEST_SUITE_P(Files, DwfRealFiles,
                         ::testing::Values(RealFile{"ezdxf/underlay.dwf", -1}, RealFile{"tika/testDWF2010.dwf", 1},
                                           RealFile{"tika/testDWF2010.dwf", 2}));
} // namespace
