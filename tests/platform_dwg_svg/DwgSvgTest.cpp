// What DWG files hold that is drawn through the reader's own classes
// (tables through their blocks ...) reaches the SVG the program writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The SVG the program makes of a drawing; empty when it fails.
std::string svgOf(const fs::path& drawing, const std::string& name)
{
  const fs::path dir = fs::temp_directory_path() / ("vt_dwg_svg_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / (name + ".svg");
  const std::string command = std::string("\"") + VT_BINARY_DIR + "/vt2020\" \"" + drawing.string() + "\" \"" +
                              out.string() + "\" -F=SVG -QUIET > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out, std::ios::binary);
  std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? svg : std::string();
}

// Texts of the tables of the sample drawings, in 2000 to 2018 files: the
// tables' cells draw through their blocks.
TEST(DwgSvg, TablesShowTheirTexts)
{
  const fs::path root = fs::path(VT_TESTDATA) / "dwg/acadsharp";
  if (!fs::is_directory(root))
    GTEST_SKIP() << "no test data under " << root;
  for (const char* version : {"AC1015", "AC1021", "AC1024", "AC1032"})
  {
    SCOPED_TRACE(version);
    const std::string svg = svgOf(root / ("sample_" + std::string(version) + ".dwg"), version);
    ASSERT_FALSE(svg.empty());
    for (const char* text : {"Hello this is a title", "This is my content", "A2 cell", "cell text"})
      EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

} // namespace
