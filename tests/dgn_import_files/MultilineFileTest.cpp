// The real drawing with multilines through the whole program: its DXF copy,
// read by an outside reader (ezdxf), holds one MLINE per multiline of the
// drawing, each naming an MLINESTYLE of the copy whose lines it lays out at
// every vertex; its SVG draws them. A multiline whose style gives a line a
// colour of its own draws that line in it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";
const std::string kDrawing = std::string(VT_TESTDATA) + "/dgn/v8/mspython/FindMultiLinesByScanCriteria.dgn";

// One line per MLINE: its style's name as the copy's MLINESTYLE objects
// know it (by handle), the style's line count and whether every vertex
// lays out that many lines; then the MLINESTYLE count and the number of
// line pieces the MLINEs have between their vertices.
const char* const kSummary = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
styles = {s.dxf.handle: s for s in doc.objects.query('MLINESTYLE')}
segments = 0
for m in doc.modelspace().query('MLINE'):
    s = styles.get(m.dxf.style_handle)
    name = s.dxf.name if s is not None else '-'
    count = len(s.elements) if s is not None else -1
    laid = all(len(v.line_params) == count for v in m.vertices)
    print('MLINE', name, count, len(m.vertices), int(laid))
    segments += count * (len(m.vertices) - (0 if m.is_closed else 1))
print('STYLES', len(styles))
print('SEGMENTS', segments)
)";

class MultilineFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!fs::is_regular_file(kDrawing))
      GTEST_SKIP() << "no test drawing " << kDrawing;
    out = fs::temp_directory_path() / ("vt_dgn_multilines_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!out.empty())
      fs::remove_all(out, ec);
  }
  int convert(const fs::path& output, const char* format, std::string& log)
  {
    return runTool(shellQuoted(kProgram) + " " + shellQuoted(kDrawing) + " " + shellQuoted(output.string()) + " -F=" + format +
                   " -QUIET 2>&1",
               log);
  }
  // The summary's lines of the DXF copy, read by the outside reader.
  std::string summarise(const fs::path& dxf)
  {
    const fs::path script = out / "summary.py";
    std::ofstream(script) << kSummary;
    std::string summary;
    EXPECT_EQ(runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(dxf.string()) + " 2>&1", summary), 0)
        << summary;
    return summary;
  }
  fs::path out;
};

int valueAfter(const std::string& text, const std::string& key)
{
  const std::size_t at = text.find(key + " ");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size() + 1));
}
// The SVG picture the program draws of the DXF drawing that the ezdxf
// script `make` writes (it takes the file name as its argument), made in
// `dir`; false with `why` when a step fails.
bool svgOfScriptDrawing(const fs::path& dir, const char* make, std::string& svgText, std::string& why)
{
  const fs::path dxf = dir / "drawing.dxf", svg = dir / "drawing.svg", script = dir / "make.py";
  std::ofstream(script) << make;
  if (runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(dxf.string()) + " 2>&1", why) != 0)
    return false;
  if (runTool(shellQuoted(kProgram) + " " + shellQuoted(dxf.string()) + " " + shellQuoted(svg.string()) +
                  " -F=SVG -QUIET 2>&1",
              why) != 0)
    return false;
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  svgText = text.str();
  return true;
}
} // namespace

TEST_F(MultilineFile, TheDxfCopyHoldsAnMlinePerMultilineWithItsStyle)
{
  const fs::path dxf = out / "plan.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  const std::string summary = summarise(dxf);
  std::istringstream lines(summary);
  std::string key, name;
  int mlines = 0, styles = 0;
  while (lines >> key)
  {
    if (key == "STYLES")
    {
      lines >> styles;
      continue;
    }
    if (key == "SEGMENTS")
    {
      lines >> key;
      continue;
    }
    int count = 0, vertices = 0, laid = 0;
    lines >> name >> count >> vertices >> laid;
    ++mlines;
    EXPECT_NE(name, "-") << "an MLINE names no style of the copy";
    EXPECT_GT(count, 0);
    EXPECT_GE(vertices, 2);
    EXPECT_EQ(laid, 1) << name;
  }
  EXPECT_EQ(mlines, 2) << summary;
  EXPECT_GT(styles, 0);
}

TEST_F(MultilineFile, TheSvgDrawsEveryLineOfTheMultilines)
{
  const fs::path dxf = out / "plan.dxf";
  const fs::path svg = out / "plan.svg";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  const int segments = valueAfter(summarise(dxf), "SEGMENTS");
  ASSERT_GT(segments, 0);
  // The drawing also holds a map raster some ten thousand times its lines'
  // size, whose frame the view takes in: drawn with it the multilines
  // shrink below a pixel. They are drawn here from the copy without it.
  const fs::path lines = out / "lines.dxf";
  ASSERT_EQ(runTool("/usr/bin/python3 -c " +
                    shellQuoted("import sys, ezdxf\n"
                           "d = ezdxf.readfile(sys.argv[1])\n"
                           "ms = d.modelspace()\n"
                           "for e in list(ms.query('IMAGE')): ms.delete_entity(e)\n"
                           "d.saveas(sys.argv[2])\n") +
                    " " + shellQuoted(dxf.string()) + " " + shellQuoted(lines.string()) + " 2>&1",
                log),
            0)
      << log;
  ASSERT_EQ(runTool(shellQuoted(kProgram) + " " + shellQuoted(lines.string()) + " " + shellQuoted(svg.string()) + " -F=SVG -QUIET 2>&1",
                log),
            0)
      << log;
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  // Every straight piece the SVG draws is one line, horizontal or vertical
  // command of a path: at least one per line of each multiline segment.
  int drawn = 0;
  const std::string s = text.str();
  for (std::size_t at = s.find(" d=\""); at != std::string::npos; at = s.find(" d=\"", at + 1))
  {
    const std::size_t end = s.find('"', at + 4);
    for (std::size_t i = at + 4; i < end && end != std::string::npos; ++i)
      drawn += std::string("LHVlhv").find(s[i]) != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(drawn, segments);
}

TEST(MultilineDrawing, ALineWithAColourOfItsOwnIsDrawnInIt)
{
  const fs::path dir = fs::temp_directory_path() / ("vt_mline_colour_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // One multiline of a style whose upper line is red (colour 1) and whose
  // lower line follows the entity, which is green (3).
  const char* const make = R"(import sys, ezdxf
doc = ezdxf.new('R2010')
style = doc.mline_styles.new('RED')
style.elements.append(0.5, 1)
style.elements.append(-0.5, 256)
doc.modelspace().add_mline([(0, 0), (10, 0), (10, 10)], dxfattribs={'style_name': 'RED', 'color': 3})
doc.saveas(sys.argv[1])
)";
  std::string s, why;
  ASSERT_TRUE(svgOfScriptDrawing(dir, make, s, why)) << why;
  // Each colour is one group of the SVG holding a path.
  for (const char* stroke : {"stroke=\"#F00\"", "stroke=\"#0F0\""})
  {
    const std::size_t group = s.find(stroke);
    ASSERT_NE(group, std::string::npos) << stroke << "\n" << s;
    const std::size_t path = s.find("<path", group);
    EXPECT_NE(path, std::string::npos) << stroke;
    EXPECT_LT(path, s.find("</g>", group)) << stroke;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(MultilineDrawing, AFilledStyleWithRoundCapsDrawsItsFillAndArcs)
{
  const fs::path dir = fs::temp_directory_path() / ("vt_mline_round_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Four green lines filled in blue (colour 5), a round cap and inner arcs
  // at the start, a round cap at the end.
  const char* const make = R"(import sys, ezdxf
doc = ezdxf.new('R2010')
style = doc.mline_styles.new('ROUND')
for offset in (1.0, 0.5, -0.5, -1.0):
    style.elements.append(offset, 256)
style.dxf.flags = style.FILL | style.START_ROUND | style.END_ROUND | style.START_INNER_ARC
style.dxf.fill_color = 5
doc.modelspace().add_mline([(0, 0), (10, 0), (10, 10)], dxfattribs={'style_name': 'ROUND', 'color': 3})
doc.saveas(sys.argv[1])
)";
  std::string s, why;
  ASSERT_TRUE(svgOfScriptDrawing(dir, make, s, why)) << why;
  // The fill: a group filled in blue holding the bands.
  const std::size_t fill = s.find("fill=\"#00F\"");
  ASSERT_NE(fill, std::string::npos) << s;
  EXPECT_LT(s.find("<path", fill), s.find("</g>", fill));
  // The three cap arcs: elliptical-arc commands of the green group.
  const std::size_t green = s.find("stroke=\"#0F0\"");
  ASSERT_NE(green, std::string::npos) << s;
  const std::string lines = s.substr(green, s.find("</g>", green) - green);
  int arcs = 0;
  for (std::size_t at = lines.find('A'); at != std::string::npos; at = lines.find('A', at + 1))
    ++arcs;
  EXPECT_EQ(arcs, 3) << lines;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
