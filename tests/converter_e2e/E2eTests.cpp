// The whole program on real drawings nobody here wrote: every DXF and DWG of
// the test data converts to SVG and PDF without a crash, the SVG is well
// formed and renders, the PDF passes qpdf, and for a few drawings the SVG
// carries the layers, handles and texts the drawing holds. One test case per
// folder, so that ctest runs the folders side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kProgram = VT_BINARY_DIR "/vt2020";
const std::string kTestdata = VT_TESTDATA;

struct RunResult
{
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string output;
};

// Runs a program with its output captured; killed after the time limit.
RunResult run(const std::vector<std::string>& args, int seconds = 300)
{
  RunResult result;
  const std::string log = fs::temp_directory_path().string() + "/vt_e2e_" + std::to_string(::getpid()) + ".log";
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    FILE* f = std::freopen(log.c_str(), "w", stdout);
    (void)f;
    ::dup2(1, 2);
    ::alarm(unsigned(seconds));
    std::vector<char*> raw;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      raw.push_back(&a[0]);
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status))
  {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  }
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  std::ifstream in(log, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  std::remove(log.c_str());
  return result;
}

bool tool(const char* path)
{
  return ::access(path, X_OK) == 0;
}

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
    for (const char* t : {"/usr/bin/xmllint", "/usr/bin/rsvg-convert", "/usr/bin/qpdf"})
      if (!tool(t))
        GTEST_SKIP() << t << " is not installed";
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

  // Converts every drawing of the folder to SVG and PDF and checks what
  // was written; returns how many outputs were checked.
  void convertFolder(const std::string& extension)
  {
    const std::vector<std::string> files = drawingsIn(GetParam(), extension);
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
        ASSERT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.output;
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

std::string folderName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum((unsigned char)c))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Testdata, DxfFolders, ::testing::ValuesIn(drawingFolders("dxf")), folderName);
INSTANTIATE_TEST_SUITE_P(Testdata, DwgFolders, ::testing::ValuesIn(drawingFolders("dwg")), folderName);

// The layers, handles and texts of a drawing's model space (as ezdxf reads
// it) appear in the SVG of its model space.
TEST(RealDrawingContents, SvgHoldsTheLayersHandlesAndTextsOfTheDrawing)
{
  if (!fs::is_directory(kTestdata))
    GTEST_SKIP() << "no test data";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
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
        EXPECT_NE(svg.find(">" + words + "<"), std::string::npos) << "text " << words;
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
    GTEST_SKIP() << "python3-ezdxf with matplotlib, PIL and numpy is not installed";
  if (!tool("/usr/bin/rsvg-convert"))
    GTEST_SKIP() << "rsvg-convert is not installed";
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
