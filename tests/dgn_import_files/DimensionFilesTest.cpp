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
// exists, whether its nearest definition point lies with the picture of
// its block (within three times the picture's size: a dimension moved
// without its points, or the other way round, lies far off), whether a
// rotated dimension's measured length times its length factor (DIMLFAC)
// is in the unit of the decimal number its picture shows (1 yes, 0 no, 2
// not a rotated dimension or no plain decimal number in its picture), and
// its text (group 1, "-" when empty). The check allows a factor below
// ten: a location chain shows its distances from the chain's first point,
// which the drawing dimension between two neighbours does not measure,
// while a length in the wrong unit is off a thousand times or more.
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
                            "    agree = 2\n"
                            "    shown = [t.plain_text().strip() for t in (blk or []) if t.dxftype() == 'MTEXT']\n"
                            "    if d.dxftype() == 'DIMENSION' and d.dimtype & 7 == 0 and len(shown) == 1:\n"
                            "        s = shown[0]\n"
                            "        if s.replace('.', '', 1).isdigit():\n"
                            "            lfac = d.override().get('dimlfac', doc.dimstyles.get(d.dxf.dimstyle).dxf.get('dimlfac', 1.0))\n"
                            "            value, number = abs(d.get_measurement() * lfac), float(s)\n"
                            "            agree = 1 if max(value, number) < 10 * max(min(value, number), 1e-9) else 0\n"
                            "    text = d.dxf.get('text', '') or '-'\n"
                            "    print('DIMENSION', d.dimtype & 7, block, near, agree, text.replace(' ', '_'))\n";

struct Listed
{
  int dimensions = 0;
  int withBlock = 0;
  int withText = 0;
  int nearTheirBlock = 0;
  int lengthsChecked = 0;
  int lengthsAgreeing = 0;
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
  int kind = 0, block = 0, near = 0, agree = 0;
  while (lines >> key >> kind >> block >> near >> agree >> label)
  {
    if (key != "DIMENSION")
      continue;
    ++out.dimensions;
    out.withBlock += block;
    out.nearTheirBlock += near;
    if (agree != 2)
    {
      ++out.lengthsChecked;
      out.lengthsAgreeing += agree;
    }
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
  bool lengthsToCheck;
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
  // A program that measures the dimension again (an edit, a regeneration)
  // shows it in the unit of the DGN drawing's text: the drawing's
  // coordinates are the model's resolution units, and the length factor
  // takes them to its master units (the decimal drawings only: the
  // architectural texts of the others count inches).
  if (GetParam().lengthsToCheck)
  {
    EXPECT_GT(listed.lengthsChecked, 0);
    EXPECT_EQ(listed.lengthsAgreeing, listed.lengthsChecked);
  }
  if (GetParam().textExpected)
    EXPECT_GT(listed.withText, 0) << "no dimension with the text of its DGN point";
}

// 2dMetricGeneral holds 64 measuring dimensions among its 74, and 4 angle
// dimensions of kind code 10 (its angle kinds, whose values the file keeps
// as lengths, become arc dimensions);
// dim_ord_from_export two ordinates (one point without witness line) and
// a chained size dimension of two segments; dim_cust_text a dimension
// whose point carries a text of its own; the V7 drawing hundreds of
// dimensions away from its model's global origin.
INSTANTIATE_TEST_SUITE_P(RealDrawings, DimensionFiles,
                         ::testing::Values(FileCase{"v8/mspython/2dMetricGeneral.dgn", 64, false, true},
                                           FileCase{"v8/mspython/dim_ord_from_export.dgn", 5, false, false},
                                           FileCase{"v8/mspython/dim_cust_text.dgn", 1, true, false},
                                           FileCase{"v7/tika/1344468370.dgn", 300, false, false}),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           std::string name = fs::path(info.param.file).filename().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
