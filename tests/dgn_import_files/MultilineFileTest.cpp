// The real drawing with multilines through the whole program: its DXF copy,
// read by an outside reader (ezdxf), holds one MLINE per multiline of the
// drawing, each naming an MLINESTYLE of the copy whose lines it lays out at
// every vertex; its SVG draws them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
const std::string kProgram = VT_BINARY_DIR "/vt2020";
const std::string kDrawing = std::string(VT_TESTDATA) + "/dgn/v8/mspython/FindMultiLinesByScanCriteria.dgn";

int run(const std::string& cmd, std::string& output)
{
  output.clear();
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p)
    return -1;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p))
    output += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One line per MLINE: its style's name as the copy's MLINESTYLE objects
// know it (by handle), the style's line count and whether every vertex
// lays out that many lines; then the MLINESTYLE count.
const char* const kSummary = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
styles = {s.dxf.handle: s for s in doc.objects.query('MLINESTYLE')}
for m in doc.modelspace().query('MLINE'):
    s = styles.get(m.dxf.style_handle)
    name = s.dxf.name if s is not None else '-'
    count = len(s.elements) if s is not None else -1
    laid = all(len(v.line_params) == count for v in m.vertices)
    print('MLINE', name, count, len(m.vertices), int(laid))
print('STYLES', len(styles))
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
    return run(quoted(kProgram) + " " + quoted(kDrawing) + " " + quoted(output.string()) + " -F=" + format +
                   " -QUIET 2>&1",
               log);
  }
  fs::path out;
};
} // namespace

TEST_F(MultilineFile, TheDxfCopyHoldsAnMlinePerMultilineWithItsStyle)
{
  const fs::path dxf = out / "plan.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  const fs::path script = out / "summary.py";
  std::ofstream(script) << kSummary;
  std::string summary;
  ASSERT_EQ(run("/usr/bin/python3 " + quoted(script.string()) + " " + quoted(dxf.string()) + " 2>&1", summary), 0)
      << summary;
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

TEST_F(MultilineFile, TheSvgDrawsTheMultilines)
{
  const fs::path svg = out / "plan.svg";
  std::string log;
  ASSERT_EQ(convert(svg, "SVG", log), 0) << log;
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<path"), std::string::npos);
}
