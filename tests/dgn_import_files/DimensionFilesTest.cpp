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
// One line per dimension of model space (DIMENSION, and ARC_DIMENSION
// for the arc lengths): its kind (group 70, low bits), whether its block
// exists, whether its nearest definition point lies with the picture of
// its block (within three times the picture's size: a dimension moved
// without its points, or the other way round, lies far off), and its text
// (group 1, "-" when empty).
// The measuring of texts for the extents looks fonts up and warns about
// the ones it lacks: the warnings are not wanted among the lines.
const char* const kLister = "import logging, sys, ezdxf\n"
                            "logging.disable(logging.WARNING)\n"
                            "from ezdxf import bbox\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "for d in doc.modelspace().query('DIMENSION ARC_DIMENSION'):\n"
                            "    name = d.dxf.get('geometry', '')\n"
                            "    blk = doc.blocks.get(name) if name else None\n"
                            "    block = 1 if blk is not None else 0\n"
                            "    near = 0\n"
                            "    ext = bbox.extents(blk) if blk is not None else None\n"
                            "    if ext is not None and ext.has_data:\n"
                            "        size = max(ext.size.x, ext.size.y, 1e-6)\n"
                            "        pts = [d.dxf.get(a) for a in ('defpoint', 'defpoint2', 'defpoint3') if d.dxf.hasattr(a)]\n"
                            "        gap = min(((p[0] - min(max(p[0], ext.extmin.x), ext.extmax.x)) ** 2 +\n"
                            "                   (p[1] - min(max(p[1], ext.extmin.y), ext.extmax.y)) ** 2) ** 0.5 for p in pts)\n"
                            "        near = 1 if gap <= 3 * size else 0\n"
                            "    elif blk is not None:\n"
                            "        near = 1\n"
                            "    text = d.dxf.get('text', '') or '-'\n"
                            "    print('DIMENSION', d.dimtype & 7, block, near, text.replace(' ', '_'))\n";

struct Listed
{
  int dimensions = 0;
  int withBlock = 0;
  int withText = 0;
  int nearTheirBlock = 0;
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
  int kind = 0, block = 0, near = 0;
  while (lines >> key >> kind >> block >> near >> label)
  {
    if (key != "DIMENSION")
      continue;
    ++out.dimensions;
    out.withBlock += block;
    out.nearTheirBlock += near;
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
    input = std::string(VT_TESTDATA) + "/dgn/" + GetParam().file;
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
  // Moves of the import (the model's global origin, cells) carry the
  // points with the picture.
  EXPECT_EQ(listed.nearTheirBlock, listed.withBlock);
  if (GetParam().textExpected)
    EXPECT_GT(listed.withText, 0) << "no dimension with the text of its DGN point";
}

// 2dMetricGeneral holds 64 measuring dimensions among its 74 (its angle
// kinds, whose values the file keeps as lengths, become arc dimensions);
// dim_ord_from_export two ordinates (one point without witness line) and
// a chained size dimension of two segments; dim_cust_text a dimension
// whose point carries a text of its own; the V7 drawing hundreds of
// dimensions away from its model's global origin.
INSTANTIATE_TEST_SUITE_P(RealDrawings, DimensionFiles,
                         ::testing::Values(FileCase{"v8/mspython/2dMetricGeneral.dgn", 64, false},
                                           FileCase{"v8/mspython/dim_ord_from_export.dgn", 5, false},
                                           FileCase{"v8/mspython/dim_cust_text.dgn", 1, true},
                                           FileCase{"v7/tika/1344468370.dgn", 300, false}),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           std::string name = fs::path(info.param.file).filename().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
