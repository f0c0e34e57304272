// Options whose whole effect is on what a run writes: each converts the same
// drawing with and without the option and checks the difference it makes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "CliRun.h"
#include "../platform_pdfimport/PdfTextFixtures.h"

namespace fs = std::filesystem;
using namespace clitest;

namespace {

std::set<std::string> filesIn(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

bool contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

std::string joined(const std::vector<std::string>& options)
{
  std::string text;
  for (const std::string& o : options)
    text += (text.empty() ? "" : " ") + o;
  return text;
}

// The program with the drawing, the output and the options.
RunResult convert(const std::string& input, const std::string& output, std::vector<std::string> options,
                  const std::string& cwd)
{
  options.insert(options.begin(), {input, output});
  return runVt(options, cwd);
}

// Writes a drawing with Debian's python3-ezdxf from a script body that ends
// in doc.saveas(path); false when ezdxf is missing.
bool writeWithEzdxf(const std::string& file, const std::string& body)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    return false;
  const std::string script = file + ".py";
  std::ofstream(script) << "import ezdxf\npath = '" << file << "'\n" << body << "\n";
  const int rc = std::system(("/usr/bin/python3 '" + script + "'").c_str());
  std::remove(script.c_str());
  return rc == 0;
}

// One line across a square, in model space.
const char* const kSquareDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n100\n31\n0\n"
                               "0\nENDSEC\n0\nEOF\n";

// NOUNINIT / NUI: an empty paper layout is left out instead of being shown
// through a viewport made onto model space.
TEST_F(Cli, NouninitLeavesEmptyLayoutsOut)
{
  const std::string drawing = path("plan.dxf");
  ASSERT_TRUE(writeWithEzdxf(drawing, R"(
doc = ezdxf.new('R2010')
doc.modelspace().add_text('ModelText', dxfattribs={'height': 5}).set_placement((10, 10))
doc.layouts.rename('Layout1', 'Empty')
sheet = doc.layouts.new('Sheet')
sheet.add_text('SheetText', dxfattribs={'height': 5}).set_placement((10, 10))
doc.saveas(path)
)")) << "python3-ezdxf is missing; scripts/setup.sh installs it";
  struct Case
  {
    std::vector<std::string> options;
    int status;
    // The files written, and the one of them that shows model space (the
    // empty layout's new viewport); empty when none does.
    std::set<std::string> files;
    std::string showsModel;
  };
  const Case cases[] = {
    {{"-LAYOUTSONLY"}, 0, {"plan.svg", "plan_Layout_Sheet.svg"}, "plan.svg"},
    {{"-LAYOUTSONLY", "-NUI"}, 0, {"plan.svg"}, ""},
    {{"-LAYOUTSONLY", "-NOUNINIT"}, 0, {"plan.svg"}, ""},
    {{"-LAYOUTSONLY", "-nouninit"}, 0, {"plan.svg"}, ""},
    // Asked for by name, the empty layout is all there is to write.
    {{"-LAYOUT=Empty"}, 0, {"plan.svg"}, "plan.svg"},
    {{"-LAYOUT=Empty", "-NUI"}, 2, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.options));
    const std::string out = path("out");
    fs::remove_all(out);
    fs::create_directories(out);
    const RunResult r = convert(drawing, out + "/plan.svg", c.options, dir);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(filesIn(out), c.files) << r.output;
    const bool initialised = !c.showsModel.empty();
    EXPECT_EQ(contains(r.output, "Empty Layout, Creating Modelspace Viewport: Empty"), initialised) << r.output;
    for (const std::string& file : c.files) {
      const std::string svg = readFile(out + "/" + file);
      EXPECT_EQ(contains(svg, ">ModelText<"), file == c.showsModel) << file;
      EXPECT_EQ(contains(svg, ">SheetText<"), file != c.showsModel) << file;
    }
  }
}

// ANSI / DIN: the size standard decides which sheet a size code names. The
// PDF page is that sheet in points, under the points standard too.
TEST_F(Cli, TheSizeStandardDecidesTheSheetOfASizeCode)
{
  std::ofstream(path("square.dxf"), std::ios::binary) << kSquareDxf;
  ::mkdir(path("out").c_str(), 0755);
  const double mm = 72 / 25.4;
  const double letter[] = {11 * 72, 8.5 * 72}, a4[] = {297 * mm, 210 * mm}, archA[] = {12 * 72, 9 * 72},
               legal[] = {14 * 72, 8.5 * 72}, a0[] = {1189 * mm, 841 * mm};
  struct Case
  {
    std::vector<std::string> options;
    const double* sheet;  // long and short side, in points
  };
  const Case cases[] = {
    {{"-USA"}, letter},
    {{"-USA", "-DIN"}, a4},
    {{"-DIN", "-USA", "-ANSI"}, letter},
    {{"-USA", "-MM"}, a4},  // millimetres give the DIN standard
    {{"-A4"}, a4},
    {{"-A4", "-ANSI"}, a4},  // a DIN sheet stays one under ANSI
    {{"-ARCHA"}, archA},
    {{"-ARCHA", "-DIN"}, a4},
    {{"-USE", "-DRAWSZ=1"}, a0},  // E by rank is A0
    {{"-LEGAL", "-DIN"}, legal},  // no DIN sheet of its rank
    {{"-USA", "-PTS"}, letter},
    {{"-A4", "-PTS"}, a4},
  };
  const std::regex mediaBox("/MediaBox \\[(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)\\]");
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.options));
    const std::string pdf = path("out/square.pdf");
    std::vector<std::string> options = c.options;
    options.push_back("-F=PDF");
    const RunResult r = convert(path("square.dxf"), pdf, options, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string bytes = readFile(pdf);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bytes, m, mediaBox)) << bytes.substr(0, 400);
    const double w = std::stod(m[3].str()) - std::stod(m[1].str());
    const double h = std::stod(m[4].str()) - std::stod(m[2].str());
    // The page sides are whole points.
    EXPECT_NEAR(std::max(w, h), c.sheet[0], 1.0) << w << " x " << h;
    EXPECT_NEAR(std::min(w, h), c.sheet[1], 1.0) << w << " x " << h;
  }
}

// A PDF run leaves the PDF kit's log beside the PDF as "<output>.log".
TEST_F(Cli, APdfRunLeavesTheKitLogBesideThePdf)
{
  std::ofstream(path("square.dxf"), std::ios::binary) << kSquareDxf;
  fs::create_directories(path("out"));
  const RunResult r = convert(path("square.dxf"), path("out/square.pdf"), {"-F=PDF"}, dir);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(filesIn(path("out")), (std::set<std::string>{"square.pdf", "square.pdf.log"}));
  const std::string log = readFile(path("out/square.pdf.log"));
  EXPECT_NE(log.find("Start PDF file " + path("out/square.pdf")), std::string::npos) << log;
  EXPECT_NE(log.find("complete, 1 pages"), std::string::npos) << log;
}

// HLALL: the rows that tie each written element to its drawing entity go
// beside the SVG as "<base>.csv", where the viewer looks for them. When the
// layer list of CSV takes that name in the same run, the rows move aside to
// "<base>_entities.csv" and neither file replaces the other.
TEST_F(Cli, EntityRowsTakeTheOutputsCsvNameUnlessTheLayerListHasIt)
{
  std::ofstream(path("square.dxf"), std::ios::binary)
    << "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2F\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n100\n31\n0\n0\nENDSEC\n0\nEOF\n";
  struct Case
  {
    std::vector<std::string> options;
    std::set<std::string> files;
    std::string rows, layerList;  // the files that hold each, if any
  };
  const Case cases[] = {
    {{"-HLALL"}, {"plan.svg", "plan.csv"}, "plan.csv", ""},
    {{"-CSV"}, {"plan.svg", "plan.csv"}, "", "plan.csv"},
    {{"-HLALL", "-CSV"}, {"plan.svg", "plan.csv", "plan_entities.csv"}, "plan_entities.csv", "plan.csv"},
    {{"-HLALL", "-CSV=" + path("out/list.csv")}, {"plan.svg", "plan.csv", "list.csv"}, "plan.csv", "list.csv"},
    // Another spelling of the same file is still the same file.
    {{"-HLALL", "-CSV=" + path("out/./plan.csv")}, {"plan.svg", "plan.csv", "plan_entities.csv"},
     "plan_entities.csv", "plan.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.options));
    const std::string out = path("out");
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> options = c.options;
    options.push_back("-F=SVG");
    const RunResult r = convert(path("square.dxf"), out + "/plan.svg", options, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(filesIn(out), c.files) << r.output;
    if (!c.rows.empty())
      EXPECT_EQ(readFile(out + "/" + c.rows).rfind("lm_", 0), 0u) << readFile(out + "/" + c.rows);
    if (!c.layerList.empty())
      EXPECT_EQ(readFile(out + "/" + c.layerList).rfind("L,", 0), 0u) << readFile(out + "/" + c.layerList);
  }
}

// UnicodeFileName / ufn: the non-ASCII characters of the output's file name
// are written as "_u" and four hex digits; its folder is the folder given.
// The run ends as the conversion did.
TEST_F(Cli, EscapedOutputFileNamesAreWrittenAndTheRunSucceeds)
{
  std::ofstream(path("square.dxf"), std::ios::binary) << kSquareDxf;
  struct Case
  {
    std::string output;  // as given
    std::vector<std::string> options;
    std::string written;  // the one file the run leaves in the output's folder
  };
  const Case cases[] = {
    {"out/plan_\xC3\xA9.svg", {}, "plan_\xC3\xA9.svg"},
    {"out/plan_\xC3\xA9.svg", {"-ufn"}, "plan__u00E9.svg"},
    {"out/plan_\xC3\xA9.svg", {"-UnicodeFileName"}, "plan__u00E9.svg"},
    {"out/\xE5\x9B\xB3.svg", {"-UFN"}, "_u56F3.svg"},
    {"caf\xC3\xA9/plan_\xC3\xA9.svg", {"-ufn"}, "plan__u00E9.svg"},
    // A name that needs no escape is kept.
    {"out/plan.svg", {"-ufn"}, "plan.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + joined(c.options));
    const std::string folder = path(c.output.substr(0, c.output.find('/')));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const RunResult r = convert(path("square.dxf"), path(c.output), c.options, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(contains(r.output, "No output was written")) << r.output;
    EXPECT_EQ(filesIn(folder), std::set<std::string>{c.written}) << r.output;
    EXPECT_TRUE(contains(readFile(folder + "/" + c.written), "</svg>"));
  }
  // The files of single layers keep the name as given, and the run still
  // sees them as its output.
  fs::remove_all(path("out"));
  fs::create_directories(path("out"));
  const RunResult r = convert(path("square.dxf"), path("out/plan_\xC3\xA9.svg"), {"-ufn", "-BL"}, dir);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(contains(r.output, "No output was written")) << r.output;
  const std::set<std::string> written = filesIn(path("out"));
  ASSERT_FALSE(written.empty()) << r.output;
  for (const std::string& name : written)
    EXPECT_EQ(name.rfind("plan_\xC3\xA9", 0), 0u) << name;
}

// EFR: a PDF input is imported and saved as a DWG copy beside it (its name
// with ".dwg" appended); that copy is the whole job, and nothing is
// converted. The copy is a drawing that converts in turn.
TEST_F(Cli, EfrSavesTheImportedPdfAsADwgBesideItAndConvertsNothing)
{
  ::mkdir(path("in").c_str(), 0755);
  const std::string input = path("in/sheet.pdf");
  const std::string copy = input + ".dwg";
  std::ofstream(input, std::ios::binary) << pdftest::pdfClaimingPages("1");
  struct Case
  {
    std::vector<std::string> options;
    const char* output;
    std::set<std::string> written;  // in the output folder
    bool copied;
  };
  const Case cases[] = {
    {{}, "sheet.svg", {"sheet.svg"}, false},
    {{"-EFR"}, "sheet.svg", {}, true},
    {{"-efr"}, "sheet.svg", {}, true},
    // A PDF asked of a PDF is the input's bytes, before any import.
    {{"-EFR", "-F=PDF"}, "sheet.pdf", {"sheet.pdf"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + joined(c.options));
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    // An older copy is replaced whole.
    fs::remove(copy);
    if (c.copied)
      std::ofstream(copy) << "an older copy";
    const RunResult r = convert(input, path(std::string("out/") + c.output), c.options, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(filesIn(path("out")), c.written) << r.output;
    EXPECT_EQ(filesIn(path("in")), c.copied ? (std::set<std::string>{"sheet.pdf", "sheet.pdf.dwg"})
                                            : std::set<std::string>{"sheet.pdf"});
    if (c.copied) {
      EXPECT_EQ(readFile(copy).substr(0, 6), "AC1024");
      const RunResult again = convert(copy, path("out/copy.svg"), {}, dir);
      EXPECT_EQ(again.status, 0) << again.output;
      EXPECT_TRUE(contains(readFile(path("out/copy.svg")), "<path")) << again.output;
    }
  }

  // A copy's name that leads to the input is refused as any output onto
  // the input is; the input keeps every byte.
  const std::string before = readFile(input);
  fs::remove(copy);
  ASSERT_EQ(::symlink(input.c_str(), copy.c_str()), 0);
  const RunResult linked = convert(input, path("out/sheet.svg"), {"-EFR"}, dir);
  EXPECT_EQ(linked.status, 100) << linked.output;
  EXPECT_TRUE(readFile(input) == before) << "the input changed";
  EXPECT_TRUE(fs::is_symlink(copy));
}

// The same place for the DWG copy that savedwg asks of an imported DWF sheet,
// which is then converted as well; the copy of the drawing as it was
// converted stays beside the output.
TEST_F(Cli, TheDwgCopyOfAnImportedDwfGoesBesideIt)
{
  const std::string dwf = VT_TESTDATA "/dwf/tika/testDWF2010.dwf";
  if (!fs::exists(dwf))
    GTEST_SKIP() << "no test drawing at " << dwf;
  fs::create_directories(path("in"));
  fs::create_directories(path("out"));
  fs::copy_file(dwf, path("in/sheet.dwf"));
  const RunResult r = convert(path("in/sheet.dwf"), path("out/sheet.svg"), {"-savedwg"}, dir);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(filesIn(path("out")), (std::set<std::string>{"sheet.svg", "sheet.svgpostbind.dwg"}));
  EXPECT_EQ(filesIn(path("in")), (std::set<std::string>{"sheet.dwf", "sheet.dwf.dwg"}));
  EXPECT_EQ(readFile(path("in/sheet.dwf.dwg")).substr(0, 6), "AC1024");
}

} // namespace
