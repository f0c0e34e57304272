// Options that change what vt2020 draws: one small drawing of our own is
// converted with and without each option, and the output shows the
// difference the option stands for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "CliRun.h"

namespace fs = std::filesystem;

namespace {

using clitest::readFile;
using clitest::RunResult;
using clitest::runVt;

std::string le16(unsigned value)
{
  return std::string{char(value & 0xFF), char((value >> 8) & 0xFF)};
}

// A shape font of one glyph, "I": a stroke 10 units up, then an advance of
// 4 units. Its height above the baseline is 10 units, so a text of height 5
// draws each "I" as a stroke 5 high, 2 apart.
std::string tinyShxFont()
{
  const std::string info = std::string("TINY\0", 5) + std::string{10, 2, 0, 0};
  // Pen down, 10 north, pen up, 10 south, 4 east, end.
  const std::string glyph = std::string("I\0", 2) + std::string{1, char(0xA4), 2, char(0xAC), 0x40, 0};
  return std::string("AutoCAD-86 shapes 1.0\r\n\x1A") + le16(0) + le16('I') + le16(2) + le16(0) + le16(unsigned(info.size())) +
         le16('I') + le16(unsigned(glyph.size())) + info + glyph;
}

std::string groups(const std::vector<std::pair<int, std::string>>& list)
{
  std::string text;
  for (const auto& g : list)
    text += std::to_string(g.first) + "\n" + g.second + "\n";
  return text;
}

// The drawing spans (0, 0) to (100, 50), which the SVG canvas of 2500 by
// 1250 shows at 25 units a drawing unit, y turned down: a line across it,
// points at (10, 10) and (20, 30), the text "III" in the tiny font at
// (10, 40), height 5, lineweight 0.5 mm, and a block TAG with the
// attributes VIS "shown", HID "secret" marked invisible, and GONE "gone"
// marked invisible on an entity that is itself invisible.
std::string planDxf()
{
  std::string dxf = groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
  dxf += groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {70, "1"}, {0, "STYLE"}, {2, "TINY"},
                 {70, "0"}, {40, "0"}, {41, "1"}, {50, "0"}, {71, "0"}, {42, "5"}, {3, "tiny.shx"}, {4, ""},
                 {0, "ENDTAB"}, {0, "ENDSEC"}});
  const auto attribute = [](const char* kind, const char* tag, const char* value, const char* y, const char* flags) {
    return groups({{0, kind}, {8, "0"}, {10, "0"}, {20, y}, {30, "0"}, {40, "2"}, {1, value}, {2, tag}, {70, flags}});
  };
  dxf += groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "TAG"}, {70, "2"}, {10, "0"}, {20, "0"},
                 {30, "0"}, {3, "TAG"}, {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "3"}});
  dxf += attribute("ATTDEF", "VIS", "", "5", "0") + groups({{3, "VIS"}});
  dxf += attribute("ATTDEF", "HID", "", "-5", "1") + groups({{3, "HID"}});
  dxf += groups({{0, "ENDBLK"}, {8, "0"}, {0, "ENDSEC"}});
  dxf += groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "100"},
                 {21, "50"}, {31, "0"}, {0, "POINT"}, {8, "0"}, {10, "10"}, {20, "10"}, {30, "0"}, {0, "POINT"},
                 {8, "0"}, {10, "20"}, {20, "30"}, {30, "0"}});
  dxf += groups({{0, "TEXT"}, {100, "AcDbEntity"}, {8, "0"}, {370, "50"}, {100, "AcDbText"}, {10, "10"}, {20, "40"},
                 {30, "0"}, {40, "5"}, {1, "III"}, {7, "TINY"}, {100, "AcDbText"}});
  dxf += groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "TAG"}, {10, "60"}, {20, "20"}, {30, "0"}});
  dxf += attribute("ATTRIB", "VIS", "shown", "25", "0");
  dxf += attribute("ATTRIB", "HID", "secret", "15", "1");
  // The entity's own visibility is read after its subclass marker.
  dxf += groups({{0, "ATTRIB"}, {100, "AcDbEntity"}, {8, "0"}, {60, "1"}, {100, "AcDbText"}, {10, "60"}, {20, "10"},
                 {30, "0"}, {40, "2"}, {1, "gone"}, {100, "AcDbAttribute"}, {2, "GONE"}, {70, "1"}});
  dxf += groups({{0, "SEQEND"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
  return dxf;
}

// What one conversion must show: patterns that occur and texts that do not.
struct Case
{
  std::vector<std::string> options; // the format first
  std::vector<std::string> present;  // regular expressions
  std::vector<std::string> absent;   // plain texts
};

class OptionEffects : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vt_options_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir + "/tiny.shx", std::ios::binary) << tinyShxFont();
    std::ofstream(dir + "/plan.dxf", std::ios::binary) << planDxf();
  }
  void TearDown() override
  {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  void check(const std::vector<Case>& cases)
  {
    int n = 0;
    for (const Case& c : cases) {
      std::string name;
      for (const std::string& o : c.options)
        name += o + " ";
      SCOPED_TRACE(name);
      const std::string output = dir + "/out" + std::to_string(++n) + ".svg";
      std::vector<std::string> args = {dir + "/plan.dxf", output};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const RunResult r = runVt(args, dir);
      ASSERT_EQ(r.status, 0) << r.output;
      const std::string svg = readFile(output);
      ASSERT_NE(svg.find("</svg>"), std::string::npos) << r.output;
      for (const std::string& p : c.present)
        EXPECT_TRUE(std::regex_search(svg, std::regex(p))) << p << "\n" << svg;
      for (const std::string& a : c.absent)
        EXPECT_EQ(svg.find(a), std::string::npos) << a << "\n" << svg;
    }
  }

  std::string dir;
};

// Each point of the drawing is one circle of the point class (the style
// block gives its radius) instead of a short stroke in a path of points.
TEST_F(OptionEffects, PointCirclesDrawEachPointAsACircle)
{
  const std::string strokes = "class=\"brwPoints\" d=\"M249\\.7,1000h0\\.6(00000)?M499\\.7,500h0\\.6";
  const std::vector<std::string> circles = {"<circle id=\"lm_[0-9]+\" class=\"brwPoints\" cx=\"250\" cy=\"1000\" />",
                                            "<circle id=\"lm_[0-9]+\" class=\"brwPoints\" cx=\"500\" cy=\"500\" />"};
  check({
    {{"-F=SVG"}, {strokes}, {"class=\"brwPoints\" cx="}},
    {{"-F=SVG", "-PTC"}, circles, {"class=\"brwPoints\" d="}},
    {{"-F=SVG", "-POINTCIRCLE"}, circles, {"class=\"brwPoints\" d="}},
    {{"-F=SSVG"}, {strokes}, {"class=\"brwPoints\" cx="}},
    {{"-F=SSVG", "-PTC"}, circles, {"class=\"brwPoints\" d="}},
  });
}

// Invisible attributes are exported too, as texts the viewer keeps hidden;
// the visible one is drawn as before. Without the option they stay out, and
// an attribute whose entity is invisible stays out either way.
TEST_F(OptionEffects, AllAttributesExportTheInvisibleOnesHidden)
{
  const std::string shown = "lmjs:tag='VIS' >shown</text>";
  const std::string hidden = "lmjs:tag='HID' style=\"visibility: hidden;\" >secret</text>";
  check({
    {{"-F=SVG"}, {shown}, {"secret", "gone"}},
    {{"-F=SVG", "-AA"}, {shown, hidden}, {"gone"}},
    {{"-F=SVG", "-ALL_ATTRIBUTES"}, {shown, hidden}, {"gone"}},
    {{"-F=SVG", "-IA"}, {shown, hidden}, {"gone"}},
    {{"-F=SVG", "-INVISIBLE_ATTRIBUTES"}, {shown, hidden}, {"gone"}},
    {{"-F=SSVG"}, {shown}, {"secret", "gone"}},
    {{"-F=SSVG", "-AA"}, {shown, hidden}, {"gone"}},
    // The blank-attribute text is written empty, the others stay.
    {{"-F=SVG", "-AA", "-BA=SECRET"}, {shown, "lmjs:tag='HID' style=\"visibility: hidden;\" ></text>"}, {"secret"}},
  });
}

// Stroked text reaches the output as the lines of its glyphs: the three
// strokes of "III" from y 40 to 45 at x 10, 12 and 14 of the drawing, and
// no text element at all. Their width is the text's lineweight only with
// LWTEXT; then they are written apart as stroked text.
TEST_F(OptionEffects, StrokedTextIsDrawnAsTheLinesOfItsGlyphs)
{
  const std::string glyphs = "M250,250V125M300,250V125M350,250V125\"";
  check({
    {{"-F=SVG"}, {">III</text>"}, {glyphs}},
    {{"-F=SVG", "-LWTEXT"}, {">III</text>"}, {glyphs, "STxt"}},
    {{"-F=SVG", "-ST"}, {"class=\"ZW\" d=\"[^\"]*" + glyphs}, {"<text id=\"lm_"}},
    {{"-F=SVG", "-STROKE"}, {"class=\"ZW\" d=\"[^\"]*" + glyphs}, {"<text id=\"lm_"}},
    {{"-F=SVG", "-ST", "-LWTEXT"}, {"class=\"STxt nZW sLW_0_6\" d=\"" + glyphs}, {"<text id=\"lm_"}},
    {{"-F=SSVG", "-ST", "-LWTEXT"}, {"class=\" STxt nZW sLW_0_6\" d=\"" + glyphs}, {"<text id=\"lm_"}},
  });
}

} // namespace

namespace {

// The JSON parameter file acts at its place among the options: its General
// section chooses the format and the background, its Blocks section gives
// the attribute VIS of block TAG a new text (block names ignore case, and a
// tab typed into the value is padding). An option after the file overrides
// it, one before it is overridden.
TEST_F(OptionEffects, JsonParameterFileSectionsReachTheOutput)
{
  const std::string json = dir + "/params.json";
  std::ofstream(json, std::ios::binary)
    << "{\n\t\"General\": {\"Format\": \"ssvg\", \"background\": \"black\"},\n"
       "\t\"Blocks\": {\"first\": {\"Blockname\": \" tag\", \"Attributes\": {\"VIS\": \"re\tplaced\"}}}\n}\n";
  const std::string replaced = "lmjs:tag='VIS' >replaced</text>";
  check({
    {{"-F=SVG"}, {"lmjs:tag='VIS' >shown</text>", "background-color: white;"}, {"replaced"}},
    {{"-JSON=" + json}, {replaced, "background-color: black;"}, {">shown</text>", "background-color: white;"}},
    {{"-JSON=" + json, "-WHITE"}, {replaced, "background-color: white;"}, {">shown</text>"}},
    {{"-WHITE", "-JSON=" + json}, {replaced, "background-color: black;"}, {">shown</text>"}},
  });
}

// A parameter file writes each backslash of a value as four: the attribute
// text gets one.
TEST_F(OptionEffects, JsonParameterFileBackslashesAreWrittenFourForOne)
{
  const std::string json = dir + "/paths.json";
  std::ofstream(json, std::ios::binary)
    << R"({"Blocks": {"first": {"Blockname": "TAG", "Attributes": {"VIS": "C:\\\\plans\\\\a"}}}})";
  check({
    {{"-F=SVG", "-JSON=" + json}, {R"(lmjs:tag='VIS' >C:\\plans\\a</text>)"}, {"C:\\\\plans", ">shown</text>"}},
  });
}

} // namespace
