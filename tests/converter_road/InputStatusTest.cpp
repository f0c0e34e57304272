// What the input reader answers for every kind of input, and that the input
// file itself is never written, renamed or moved.
#include <sys/stat.h>
#include <unistd.h>

#include "RoadRig.h"
#include "dwg/DwgDrawing.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
using roadtest::Road;

TEST_F(Road, EveryInputKindHasItsStatusAndMessage)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  std::ofstream(path("notadrawing.dxf"), std::ios::binary) << std::string("\x00\x01\x02 not a drawing \xff", 19);
  std::ofstream(path("notadrawing.dwg")) << "AC1015 nothing else";
  std::ofstream(path("sheet.dwf")) << "not a sheet";
  std::ofstream(path("site.dgn")) << "dgn";
  std::ofstream(path("scan.pdf")) << "%PDF-1.4\n";
  std::ofstream(path("archive")) << "x";
  std::ofstream(path("photo.tiff")) << "x";
  const struct
  {
    const char* what;
    std::string input;
    std::string output;
    int format;
    int read;
    const char* message;
  } cases[] = {
    {"drawing", plan, path("plan.svg"), 1016, 0, "Input File Name"},
    {"DXF that is no drawing", path("notadrawing.dxf"), path("x.svg"), 1016, 1, "Error reading input file"},
    {"DWG that is no drawing", path("notadrawing.dwg"), path("x.svg"), 1016, 1, "Error reading DWG file"},
    {"DWF that is no sheet", path("sheet.dwf"), path("x.svg"), 1016, 1, "*** DWF Import Failed"},
    {"DGN that is no DGN file", path("site.dgn"), path("x.svg"), 1016, -1, "Unknown error"},
    {"PDF that is no document, to SVG", path("scan.pdf"), path("x.svg"), 1016, -2, "*** PDF Import Failed"},
    {"no extension", path("archive"), path("x.svg"), 1016, kUnsupportedInputType, "cannot be converted"},
    {".tiff is not a raster extension", path("photo.tiff"), path("x.svg"), 1016, kUnsupportedInputType,
     "cannot be converted"},
    {"input named as output", plan, plan, 1016, kSameInputAndOutputName, "Input and Output Names must differ"},
    // The logger prints a line once per run: the same refusal is only counted.
    {"input named as output in other case", plan, path("PLAN.DXF"), 1016, kSameInputAndOutputName, ""},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const Outcome o = convert(k.input, k.output, k.format);
    EXPECT_EQ(o.read, k.read) << o.log;
    EXPECT_NE(o.log.find(k.message), std::string::npos) << o.log;
  }
}

// A DWF of only its version header is a sheet without content: the import
// reads it, and the run ends as every run without output does.
TEST_F(Road, AnEmptyDwfSheetEndsWithoutOutputAndFails)
{
  std::ofstream(path("empty.dwf")) << "(DWF V06.00)";
  const Outcome o = convert(path("empty.dwf"), path("empty.svg"), 1016);
  EXPECT_EQ(o.read, 0) << o.log;
  // (The logger says "No output was written" once per process.)
  EXPECT_LT(o.convert, 0) << o.log;
  EXPECT_FALSE(fs::exists(path("empty.svg")));
}

TEST_F(Road, PdfToPdfIsACopyAndASuccess)
{
  const std::string body = "%PDF-1.4\n% a page\n";
  std::ofstream(path("in.pdf")) << body;
  const Outcome o = convert(path("in.pdf"), path("out.pdf"), 1007);
  EXPECT_EQ(o.read, 0) << o.log;
  EXPECT_EQ(o.convert, 0) << o.log;
  EXPECT_EQ(roadtest::readText(path("out.pdf")), body);
}

TEST_F(Road, TheInputIsNeverWrittenRenamedOrMoved)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  std::ofstream(path("broken.dwg")) << "AC1018 broken beyond repair";
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string before = roadtest::readText(plan), brokenBefore = roadtest::readText(path("broken.dwg"));
  struct stat planStat, brokenStat;
  ASSERT_EQ(::stat(plan.c_str(), &planStat), 0);
  ASSERT_EQ(::stat(path("broken.dwg").c_str(), &brokenStat), 0);
  const bool tempBefore = fs::exists(std::string(cwd) + "/temp.dwg");

  EXPECT_EQ(convert(plan, path("plan.svg"), 1016).convert, 0);
  EXPECT_EQ(convert(path("broken.dwg"), path("broken.svg"), 1016).read, 1);

  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(cwd, after) << "the working folder changed";
  EXPECT_EQ(roadtest::readText(plan), before);
  EXPECT_EQ(roadtest::readText(path("broken.dwg")), brokenBefore);
  struct stat planAfter, brokenAfter;
  ASSERT_EQ(::stat(plan.c_str(), &planAfter), 0);
  ASSERT_EQ(::stat(path("broken.dwg").c_str(), &brokenAfter), 0);
  EXPECT_EQ(planAfter.st_ino, planStat.st_ino);
  EXPECT_EQ(brokenAfter.st_ino, brokenStat.st_ino);
  EXPECT_EQ(planAfter.st_mtime, planStat.st_mtime);
  EXPECT_EQ(fs::exists(std::string(cwd) + "/temp.dwg"), tempBefore);
  EXPECT_FALSE(fs::exists(path("temp.dwg")));
  EXPECT_FALSE(fs::exists(path("broken.svg")));
}
} // namespace

namespace
{
// The last read of an unreadable drawing happens under a plain name in the
// working directory: a copy, removed again, that leaves a file already of
// that name as it was.
TEST_F(Road, TheLastReadOfADrawingUsesACopyThatLeavesNothingBehind)
{
  const std::string broken = path("broken.dwg");
  std::ofstream(broken) << "AC1015 nothing else";
  const std::string work = path("work");
  fs::create_directories(work);
  std::ofstream(work + "/temp.dwg") << "keep";
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(work.c_str()), 0);
  const bool trace = traceMode;
  traceMode = true;
  OdDbDatabasePtr db;
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  int read = 0;
  {
    CDrawingConverter c;
    read = c.ReadDwgFile(utf8ToOdString(broken), db);
  }
  std::cout.rdbuf(saved);
  traceMode = trace;
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(read, -1012) << sink.str();
  EXPECT_TRUE(db.isNull());
  EXPECT_NE(sink.str().find("Renaming DWG file"), std::string::npos) << sink.str();
  EXPECT_EQ(roadtest::readText(work + "/temp.dwg"), "keep");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"temp.dwg"});
  EXPECT_EQ(roadtest::readText(broken), "AC1015 nothing else") << "the input stays where and as it was";
}
} // namespace

namespace
{
using roadtest::Road;
namespace fs = std::filesystem;

// A damaged drawing is read again in recover mode: the audit repairs what it
// can, and none of what it finds reaches the run's output.
TEST_F(Road, ADamagedDrawingIsRecoveredWithoutAuditMessages)
{
  const fs::path source = fs::path(VT_TESTDATA) / "dwg" / "libredwg" / "example_2000.dwg";
  if (!fs::exists(source))
    GTEST_SKIP() << "no test data at " << source;
  std::ifstream in(source, std::ios::binary);
  std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
  const DwgDrawing clean = DwgDrawing::read(file);
  ASSERT_TRUE(clean.problems().empty());
  // Objects of this version are file bytes: overwrite a few of them.
  std::size_t n = 0;
  for (const auto& entry : clean.objectMap())
    if (++n % 5 == 0 && entry.second + 10 < bytes.size())
      std::fill(bytes.begin() + entry.second + 3, bytes.begin() + entry.second + 10, 0xA5);
  const DwgDrawing damaged = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  ASSERT_FALSE(damaged.problems().empty());
  const std::string input = path("damaged.dwg");
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  const bool tracing = traceMode;
  traceMode = true;
  const Outcome o = convert(input, path("damaged.svg"), 1016);
  traceMode = tracing;
  EXPECT_EQ(o.read, 0) << o.log;
  // The failed first read names its reason; from the recover pass on,
  // nothing the audit found is printed.
  const std::size_t recovering = o.log.find("Recovering DWG file: " + input);
  ASSERT_NE(recovering, std::string::npos) << o.log;
  const std::string afterRecovering = o.log.substr(recovering);
  EXPECT_NE(afterRecovering.find("AutoCAD file succesfully recovered and open"), std::string::npos) << o.log;
  for (const std::string& problem : damaged.problems())
    EXPECT_EQ(afterRecovering.find(problem), std::string::npos) << problem;
  EXPECT_EQ(afterRecovering.find("skipped"), std::string::npos) << o.log;
  // The input is read, never changed.
  std::ifstream again(input, std::ios::binary);
  const std::vector<OdUInt8> after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, bytes);
}
} // namespace
