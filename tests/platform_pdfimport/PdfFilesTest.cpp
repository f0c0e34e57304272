// The PDF files of the shared test data import through the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PdfTestSupport.h"

namespace
{
struct RealFile
{
  const char* path;
  const char* someText; // a text the page shows, or null for a page without text
  const char* counts;   // primitives by kind, as the importer gives them today
};

class PdfRealFiles : public ::testing::TestWithParam<RealFile>
{
};

TEST_P(PdfRealFiles, ImportsWithStableCountsAndTheirTexts)
{
  const std::string path = std::string(VT_TESTDATA) + "/pdf/" + GetParam().path;
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "test data not present: " << path;
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  const auto counts = run.sink->countsByKind();
  std::string summary;
  for (const auto& kv : counts)
    summary += kv.first + "=" + std::to_string(kv.second) + " ";
  EXPECT_EQ(summary, GetParam().counts);
  EXPECT_FALSE(run.sink->records.empty());
  EXPECT_GT(run.sink->layoutWidthMm, 0.0);
  const std::vector<std::string> texts = run.sink->texts();
  std::string all;
  for (const std::string& t : texts)
    all += t + "|";
  if (GetParam().someText)
    EXPECT_NE(all.find(GetParam().someText), std::string::npos) << all;
  else
    EXPECT_TRUE(texts.empty()) << "the page shows no text: " << all;
  PdfRun again = runPdfImport(path);
  EXPECT_EQ(again.sink->countsByKind(), counts);
}

INSTANTIATE_TEST_SUITE_P(Files, PdfRealFiles,
                         ::testing::Values(RealFile{"ezdxf/underlay.pdf", nullptr, "line=2 polyline=2 "},
                                           RealFile{"qcad/flange.pdf", "Revision note",
                                                    "arc=2 circle=2 hatch=7 line=811 polyline=229 solid=22 text=45 "}));
} // namespace
