// The whole program on real drawings nobody here wrote: every DXF and DWG of
// the test data converts to SVG and PDF without a crash, the SVG is well
// formed and renders, the PDF passes qpdf, and for a few drawings the SVG
// carries the layers, handles and texts the drawing holds. One test case per
// folder, so that ctest runs the folders side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
std::vector<std::string> drawingFolders(const std::string& kind)
{
  std::vector<std::string> out;
  const fs::path root = fs::path(kTestdata) / kind;
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    return {"(none)"};
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory())
      out.push_back(fs::relative(it->path(), kTestdata).string());
  out.push_back(kind);
  std::sort(out.begin(), out.end());
  return out;
}

// Each folder is checked in a few shards (every fourth file), so that ctest
// runs a large folder on several cores.
const int kShards = 4;

std::vector<std::string> inShards(const std::vector<std::string>& folders)
{
  std::vector<std::string> out;
  for (const std::string& folder : folders)
    for (int shard = 0; shard < kShards; ++shard)
      out.push_back(folder + "#" + std::to_string(shard));
  return out;
}

std::vector<std::string> drawingsIn(const std::string& folder, const std::string& extension)
{
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(kTestdata) / folder, ec))
  {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file() && ext == extension)
      out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class RealDrawings : public ::testing::TestWithParam<std::string>
{
protected:
  void SetUp() override
  {
    if (!fs::is_directory(kTestdata))
      GTEST_SKIP() << "no test data at " << kTestdata;
    // setup.sh installs the checking tools: a missing one fails the test.
    for (const char* t : {"/usr/bin/xmllint", "/usr/bin/rsvg-convert", "/usr/bin/qpdf"})
      ASSERT_TRUE(tool(t)) << t << " is missing; scripts/setup.sh installs it";
    std::string name = GetParam();
    std::replace(name.begin(), name.end(), '/', '_');
    out = fs::temp_directory_path().string() + "/vt_e2e_" + std::to_string(::getpid()) + "_" + name;
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!out.empty())
      fs::remove_all(out, ec);
  }

  // The drawings of this test's shard of its folder.
  std::vector<std::string> shardFiles(const std::string& extension) const
  {
    const std::string param = GetParam();
    const std::size_t mark = param.find('#');
    const int shard = std::stoi(param.substr(mark + 1));
    const std::vector<std::string> all = drawingsIn(param.substr(0, mark), extension);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (int(i % kShards) == shard)
        files.push_back(all[i]);
    return files;
  }

  // Converts every drawing of the shard to SVG and PDF and checks what was
  // written; checked counts the outputs checked.
  void convertFolder(const std::string& extension, bool mustConvert = false)
  {
    const std::vector<std::string> files = shardFiles(extension);
    int index = 0;
    for (const std::string& file : files)
    {
      ++index;
      for (const char* format : {"SVG", "PDF"})
      {
        SCOPED_TRACE(file + " " + format);
        const std::string base = out + "/d" + std::to_string(index);
        const std::string output = base + (std::string(format) == "SVG" ? ".svg" : ".pdf");
        const RunResult r = run({kProgram, file, output, std::string("-F=") + format, "-QUIET"});
        ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
        // 0: converted; 2: refused with a message (no drawing inside).
        ASSERT_TRUE(r.status == 0 || (r.status == 2 && !mustConvert)) << r.status << "\n" << r.output;
        if (r.status == 2)
        {
          EXPECT_FALSE(fs::exists(output)) << "a failed run left its output";
          continue;
        }
        ASSERT_TRUE(fs::exists(output)) << r.output;
        if (std::string(format) == "SVG")
        {
          const RunResult xml = run({"/usr/bin/xmllint", "--noout", "--nonet", output});
          EXPECT_EQ(xml.status, 0) << xml.output;
          const RunResult png = run({"/usr/bin/rsvg-convert", "-o", base + ".png", output});
          EXPECT_EQ(png.status, 0) << png.output;
          ++checked;
        }
        else
        {
          const RunResult pdf = run({"/usr/bin/qpdf", "--check", output});
          EXPECT_EQ(pdf.status, 0) << pdf.output;
          ++checked;
        }
        for (const auto& entry : fs::directory_iterator(out))
          fs::remove_all(entry.path());
      }
    }
  }

  // Every drawing of the shard also becomes a PNG that holds ink.
  void rasterFolder(const std::string& extension)
  {
    ASSERT_TRUE(tool("/usr/bin/convert")) << "ImageMagick is missing; scripts/setup.sh installs it";
    for (const std::string& file : shardFiles(extension))
    {
      SCOPED_TRACE(file);
      const std::string output = out + "/page.png";
      const RunResult r = run({kProgram, file, output, "-F=PNG", "-QUIET"});
      ASSERT_EQ(r.status, 0) << r.output;
      const RunResult stats =
        run({"/usr/bin/convert", output, "-colorspace", "gray", "-format", "%[fx:minima]", "info:"});
      ASSERT_EQ(stats.status, 0) << stats.output;
      EXPECT_LT(std::atof(stats.output.c_str()), 0.5) << "no dark pixel: " << stats.output;
      fs::remove(output);
    }
  }

  std::string out;
  int checked = 0;
};

class DxfFolders : public RealDrawings
{
};
class DwgFolders : public RealDrawings
{
};

TEST_P(DxfFolders, ConvertToSvgAndPdf)
{
  convertFolder(".dxf");
}

TEST_P(DwgFolders, ConvertToSvgAndPdf)
{
  convertFolder(".dwg");
}

// Every test PDF and DWF is a drawing the import modules read whole.
class PdfFolders : public RealDrawings
{
};
class DwfFolders : public RealDrawings
{
};

TEST_P(PdfFolders, ImportToSvgAndPdf)
{
  convertFolder(".pdf", true);
  // Two outputs of every file the folder holds itself.
  EXPECT_EQ(checked, 2 * int(shardFiles(".pdf").size()));
  rasterFolder(".pdf");
}

TEST_P(DwfFolders, ImportToSvgAndPdf)
{
  convertFolder(".dwf", true);
  // Two outputs of every file the folder holds itself.
  EXPECT_EQ(checked, 2 * int(shardFiles(".dwf").size()));
  rasterFolder(".dwf");
}

std::string folderName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum((unsigned char)c))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Testdata, DxfFolders, ::testing::ValuesIn(inShards(drawingFolders("dxf"))),
                         folderName);
INSTANTIATE_TEST_SUITE_P(Testdata, DwgFolders, ::testing::ValuesIn(inShards(drawingFolders("dwg"))),
                         folderName);
INSTANTIATE_TEST_SUITE_P(Testdata, PdfFolders, ::testing::ValuesIn(inShards(drawingFolders("pdf"))),
                         folderName);
INSTANTIATE_TEST_SUITE_P(Testdata, DwfFolders, ::testing::ValuesIn(inShards(drawingFolders("dwf"))),
                         folderName);

// A file that only carries the name of an imported format fails its import:
// the run says so, ends with status 2 and leaves no output behind.
TEST(ImportFailures, BrokenPdfAndDwfEndWithStatusTwoAndNoOutput)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_import_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case
  {
    const char* file;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
    {"text.pdf", "not a drawing at all", "*** PDF Import Failed"},
    {"cut.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R", "*** PDF Import Failed"},
    {"text.dwf", "not a drawing at all", "*** DWF Import Failed"},
    {"cut.dwf", std::string("PK\x03\x04\x14\x00\x00\x00", 8), "*** DWF Import Failed"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    const std::string input = dir + "/" + c.file;
    {
      std::ofstream f(input, std::ios::binary);
      f << c.bytes;
    }
    const std::string output = dir + "/out.svg";
    const RunResult r = run({kProgram, input, output, "-F=SVG"});
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(output));
  }
  fs::remove_all(dir);
}

// The words of a PDF page (as pdftotext reads them) are texts of the SVG the
// page converts to, so its text arrives as text and not as outlines.
TEST(ImportedPages, TheWordsOfThePageAreTextsOfTheSvg)
{
  const std::string pdf = kTestdata + "/pdf/qcad/flange.pdf";
  if (!fs::exists(pdf))
    GTEST_SKIP() << "no test data at " << pdf;
  ASSERT_TRUE(tool("/usr/bin/pdftotext")) << "pdftotext is missing; scripts/setup.sh installs poppler-utils";
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_words_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const RunResult words = run({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf, dir + "/page.txt"});
  ASSERT_EQ(words.status, 0) << words.output;
  const RunResult r = run({kProgram, pdf, dir + "/page.svg", "-F=SVG", "-QUIET"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream svgFile(dir + "/page.svg");
  const std::string svg((std::istreambuf_iterator<char>(svgFile)), std::istreambuf_iterator<char>());
  // The character data of the SVG's elements, one text after another.
  std::string texts;
  for (std::size_t at = svg.find('>'); at != std::string::npos; at = svg.find('>', at + 1))
  {
    const std::size_t end = svg.find('<', at);
    if (end == std::string::npos)
      break;
    texts.append(svg, at + 1, end - at - 1);
    texts += ' ';
  }
  std::ifstream wordFile(dir + "/page.txt");
  std::string word;
  int total = 0, found = 0;
  while (wordFile >> word)
  {
    // Words of letters only: numbers and signs are split differently by
    // the two readers.
    if (word.size() < 4 || !std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha((unsigned char)c); }))
      continue;
    ++total;
    if (texts.find(word) != std::string::npos)
      ++found;
    else
      ADD_FAILURE() << "not in the SVG: " << word;
  }
  EXPECT_GE(total, 20) << "the page has words to look for";
  fs::remove_all(dir);
}

// The layers, handles and texts of a drawing's model space (as ezdxf reads
// it) appear in the SVG of its model space.
TEST(RealDrawingContents, SvgHoldsTheLayersHandlesAndTextsOfTheDrawing)
{
  if (!fs::is_directory(kTestdata))
    GTEST_SKIP() << "no test data";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const std::string out = fs::temp_directory_path().string() + "/vt_e2e_contents_" + std::to_string(::getpid());
  fs::create_directories(out);
  const char* drawings[] = {"dxf/libredwg/sample_2000.dxf", "dxf/libredwg/2000/entities-2d.dxf",
                            "dxf/libredwg/r12/Leader.dxf"};
  int compared = 0;
  for (const char* rel : drawings)
  {
    const std::string file = kTestdata + "/" + rel;
    if (!fs::exists(file))
      continue;
    SCOPED_TRACE(rel);
    // What ezdxf sees: one line per drawn entity of a visible layer.
    const std::string script = out + "/facts.py";
    std::ofstream(script) << "import ezdxf,sys\n"
                             "d=ezdxf.readfile(sys.argv[1])\n"
                             "for e in d.modelspace():\n"
                             "  if e.dxftype() not in ('LINE','CIRCLE','ARC','LWPOLYLINE','TEXT'): continue\n"
                             "  l=d.layers.get(e.dxf.layer)\n"
                             "  if l is None or l.is_off() or l.is_frozen(): continue\n"
                             "  t=e.dxf.text if e.dxftype()=='TEXT' else ''\n"
                             "  print(e.dxf.handle+'\\t'+e.dxf.layer+'\\t'+t)\n";
    const RunResult facts = run({"/usr/bin/python3", script, file});
    ASSERT_EQ(facts.status, 0) << facts.output;
    const std::string svgFile = out + "/m.svg";
    const RunResult r = run({kProgram, file, svgFile, "-MODEL", "-HL=*ALL*", "-QUIET"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(svgFile);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    std::istringstream lines(facts.output);
    std::string line;
    while (std::getline(lines, line))
    {
      const size_t a = line.find('\t'), b = line.find('\t', a + 1);
      if (a == std::string::npos || b == std::string::npos)
        continue;
      const std::string handle = line.substr(0, a), layer = line.substr(a + 1, b - a - 1), words = line.substr(b + 1);
      EXPECT_TRUE(svg.find("lmjs:handle='" + handle + "'") != std::string::npos ||
                  svg.find("lmjs:handle=\"" + handle + "\"") != std::string::npos)
          << "handle " << handle;
      EXPECT_NE(svg.find("lmjs:layerName=\"" + layer + "\""), std::string::npos) << "layer " << layer;
      if (!words.empty() && words.find_first_of("<>&\"'%\\") == std::string::npos)
      {
        EXPECT_NE(svg.find(">" + words + "<"), std::string::npos) << "text " << words;
      }
      ++compared;
    }
  }
  fs::remove_all(out);
  EXPECT_GT(compared, 5);
}
} // namespace

namespace
{
// Our picture of a drawing and ezdxf's agree: the same places carry ink.
TEST(RealDrawingPixels, ModelSpaceLooksAsEzdxfDrawsIt)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf, matplotlib, PIL, numpy' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf with matplotlib, PIL and numpy is missing; scripts/setup.sh installs them";
  if (!tool("/usr/bin/rsvg-convert"))
    FAIL() << "rsvg-convert is missing; scripts/setup.sh installs librsvg2-bin";
  const std::string out = fs::temp_directory_path().string() + "/vt_e2e_pixels_" + std::to_string(::getpid());
  fs::create_directories(out);
  const std::string script = std::string(VT_SOURCE_DIR) + "/tests/converter_e2e/compare_render.py";
  std::vector<std::string> drawings = {std::string(VT_SOURCE_DIR) + "/examples/sample.dxf"};
  for (const char* rel : {"dxf/libredwg/sample_2000.dxf", "dxf/libredwg/r11/entities-2d.dxf"})
    if (fs::exists(kTestdata + "/" + rel))
      drawings.push_back(kTestdata + "/" + rel);
  for (const std::string& file : drawings)
  {
    SCOPED_TRACE(file);
    const RunResult r = run({kProgram, file, out + "/m.svg", "-MODEL", "-QUIET"});
    ASSERT_EQ(r.status, 0) << r.output;
    const RunResult png = run({"/usr/bin/rsvg-convert", "-w", "800", "-b", "white", "-o", out + "/m.png", out + "/m.svg"});
    ASSERT_EQ(png.status, 0) << png.output;
    const RunResult cmp = run({"/usr/bin/python3", script, file, out + "/m.png", out});
    ASSERT_EQ(cmp.status, 0) << cmp.output;
    const size_t at = cmp.output.rfind("agreement ");
    ASSERT_NE(at, std::string::npos) << cmp.output;
    const double agreement = std::atof(cmp.output.c_str() + at + 10);
    EXPECT_GE(agreement, 0.6) << cmp.output;
  }
  fs::remove_all(out);
}
} // namespace

namespace
{
// The notes and dimension texts of DGN drawings stay inside the picture: the
// SVG's view box takes in each text as a viewer draws it, a turned one too.
TEST(RealDrawingPixels, DgnNoteTextsStayInsideThePicture)
{
  const std::string folder = kTestdata + "/dgn/v8/mspython";
  if (!fs::is_directory(folder))
    GTEST_SKIP() << "no test data at " << folder;
  if (std::system("/usr/bin/python3 -c 'import PIL, numpy' >/dev/null 2>&1") != 0)
    FAIL() << "python3 with PIL and numpy is missing; scripts/setup.sh installs them";
  if (!tool("/usr/bin/rsvg-convert"))
    FAIL() << "rsvg-convert is missing; scripts/setup.sh installs librsvg2-bin";
  const std::string out = fs::temp_directory_path().string() + "/vt_e2e_notes_" + std::to_string(::getpid());
  fs::create_directories(out);
  const std::string script = std::string(VT_SOURCE_DIR) + "/tests/converter_e2e/ink_outside.py";
  for (const char* name : {"leader_only.dgn", "problem_dims.dgn", "dim_radial_note.dgn"})
  {
    SCOPED_TRACE(name);
    const RunResult r = run({kProgram, folder + "/" + name, out + "/n.svg", "-F=SVG", "-QUIET"});
    ASSERT_EQ(r.status, 0) << r.output;
    const RunResult ink = run({"/usr/bin/python3", script, out + "/n.svg", out});
    ASSERT_EQ(ink.status, 0) << ink.output;
    long total = 0, outside = -1;
    ASSERT_EQ(std::sscanf(ink.output.c_str(), "ink %ld outside %ld", &total, &outside), 2) << ink.output;
    EXPECT_GT(total, 0) << ink.output;
    EXPECT_EQ(outside, 0) << ink.output;
  }
  fs::remove_all(out);
}
} // namespace

// A 2D DGN drawing has no z range: its elements are written with the z low
// at the largest 64-bit integer. They are still drawn, so the drawing
// converts to an SVG that holds their lines instead of an empty view.
TEST(RealDgnDrawings, ATwoDimensionalDrawingConvertsToAnSvgWithItsLines)
{
  const std::string input = kTestdata + "/dgn/v8/mspython/2dMetricGeneral.dgn";
  if (!fs::exists(input))
    GTEST_SKIP() << "no " << input;
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_dgn2d_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* extents : {"", "-EXTENTS"})
  {
    SCOPED_TRACE(extents);
    const std::string output = dir + "/out.svg";
    fs::remove(output);
    std::vector<std::string> args = {kProgram, input, output, "-F=SVG"};
    if (*extents)
      args.push_back(extents);
    const RunResult r = run(args);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Empty View"), std::string::npos) << r.output;
    std::string svg;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".svg")
      {
        std::ifstream in(entry.path(), std::ios::binary);
        svg.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove(entry.path());
      }
    EXPECT_TRUE(svg.find("<path") != std::string::npos || svg.find("<line") != std::string::npos ||
                svg.find("<polyline") != std::string::npos)
        << svg.substr(0, 2000);
  }
  fs::remove_all(dir);
}
