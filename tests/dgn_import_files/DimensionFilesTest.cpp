// Measuring DGN dimensions of real drawings through the whole program: the
// DXF copy holds them as DIMENSION records (one per segment) that an
// outside reader (ezdxf) reads with their block, and the texts the DGN
// points replace the measurement with come along as their text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

// One line per dimension of model space (DIMENSION, and ARC_DIMENSION
// for the arc lengths): its kind (group 70, low bits), whether its block
// exists, and its text (group 1, "-" when empty).
const char* const kLister = "import sys, ezdxf\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "for d in doc.modelspace().query('DIMENSION ARC_DIMENSION'):\n"
                            "    name = d.dxf.get('geometry', '')\n"
                            "    block = 1 if name and doc.blocks.get(name) is not None else 0\n"
                            "    text = d.dxf.get('text', '') or '-'\n"
                            "    print('DIMENSION', d.dimtype & 7, block, text.replace(' ', '_'))\n";

struct Listed
{
  int dimensions = 0;
  int withBlock = 0;
  int withText = 0;
};

bool listDimensions(const fs::path& dxf, Listed& out, std::string& why)
{
  const fs::path script = dxf.string() + ".py";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f)
    {
      why = "cannot write " + script.string();
      return false;
    }
    std::fputs(kLister, f);
    std::fclose(f);
  }
  std::string text;
  if (runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(dxf.string()) + " 2>&1", text) !=
      0)
  {
    why = text;
    return false;
  }
  std::istringstream lines(text);
  std::string key, label;
  int kind = 0, block = 0;
  while (lines >> key >> kind >> block >> label)
  {
    if (key != "DIMENSION")
      continue;
    ++out.dimensions;
    out.withBlock += block;
    if (label != "-")
      ++out.withText;
  }
  return true;
}

struct FileCase
{
  const char* file;
  int leastDimensions;
  bool textExpected;
};

class DimensionFiles : public ::testing::TestWithParam<FileCase>
{
protected:
  void SetUp() override
  {
    input = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + GetParam().file;
    if (!fs::is_regular_file(input))
      GTEST_SKIP() << "no test drawing " << GetParam().file;
    out = fs::temp_directory_path() / ("vt_dgn_dimensions_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!out.empty())
      fs::remove_all(out, ec);
  }
  fs::path input, out;
};
} // namespace

TEST_P(DimensionFiles, MeasuringDimensionsReachTheDxfAsDimensionsWithTheirBlocks)
{
  const fs::path dxf = out / "dimensions.dxf";
  std::string log;
  ASSERT_EQ(runTool(shellQuoted(VT_BINARY_DIR "/vt2020") + " " + shellQuoted(input.string()) + " " +
                      shellQuoted(dxf.string()) + " -F=DXF -QUIET 2>&1",
                    log),
            0)
      << log;
  Listed listed;
  std::string why;
  ASSERT_TRUE(listDimensions(dxf, listed, why)) << why;
  EXPECT_GE(listed.dimensions, GetParam().leastDimensions);
  // Each draws the DGN graphics of its segment.
  EXPECT_EQ(listed.withBlock, listed.dimensions);
  if (GetParam().textExpected)
    EXPECT_GT(listed.withText, 0) << "no dimension with the text of its DGN point";
}

// 2dMetricGeneral holds 64 measuring dimensions among its 74 (its angle
// kinds, whose values the file keeps as lengths, become arc dimensions);
// dim_ord_from_export two ordinates (one point without witness line) and
// a chained size dimension of two segments; dim_cust_text a dimension
// whose point carries a text of its own.
INSTANTIATE_TEST_SUITE_P(RealDrawings, DimensionFiles,
                         ::testing::Values(FileCase{"2dMetricGeneral.dgn", 64, false},
                                           FileCase{"dim_ord_from_export.dgn", 5, false},
                                           FileCase{"dim_cust_text.dgn", 1, true}),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
