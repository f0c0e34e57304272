// The road from a drawing to each output: statuses of the dispatch, the
// files written (and nothing left behind by a failure), and a drawing that
// is the same after its views were drawn.
#include "OdDbHostAppServices.h"
#include "OutputGuard.h"
#include "RoadRig.h"

namespace
{
using roadtest::Road;

TEST_F(Road, EveryVectorFormatWritesItsFile)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // written is the name expected on disk, which for 1017 differs from the one asked for: b.svg
  // becomes b.svgz. A null written skips the file check, and a null content skips the text search,
  // which could not match compressed data.
  const struct
  {
    int format;
    const char* output;
    const char* written;
    const char* content;
  } cases[] = {
    {1016, "a.svg", "a.svg", "lmjs:layerName=\"A\""},
    {1017, "b.svg", "b.svgz", nullptr},
    {1018, "c.svg", "c.svg", "<svg"},
    {1007, "d.pdf", "d.pdf", "%PDF-"},
    {1019, "e.txt", nullptr, nullptr},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.format);
    const Outcome o = convert(plan, path(k.output), k.format);
    ASSERT_EQ(o.read, 0) << o.log;
    EXPECT_EQ(o.convert, 0) << o.log;
    if (k.written)
    {
      const std::string text = roadtest::readText(path(k.written));
      EXPECT_FALSE(text.empty()) << k.written;
      if (k.content)
      {
        EXPECT_NE(text.find(k.content), std::string::npos) << text.substr(0, 400);
      }
      if (k.format == 1017)
      {
        ASSERT_GE(text.size(), 2u);
        // A gzip stream opens with the bytes 1f 8b. The cast is needed where char is signed,
        // because 0x8b would then be negative and never equal the constant.
        EXPECT_EQ((unsigned char)text[0], 0x1f);
        EXPECT_EQ((unsigned char)text[1], 0x8b);
        EXPECT_FALSE(fs::exists(path("b.svg"))) << "the uncompressed file stays behind";
      }
    }
  }
  // The extents description lands beside the output name.
  bool extents = false;
  // rfind with position 0 tests whether the name starts with "e.", so the description may have
  // whatever extension the converter gives it. The other outputs of this test start with a, b, c
  // or d.
  for (const auto& entry : fs::directory_iterator(folder))
    extents = extents || entry.path().filename().string().rfind("e.", 0) == 0;
  EXPECT_TRUE(extents);
}

TEST_F(Road, TheSvgCarriesTheDrawingsLayersAndTexts)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  ASSERT_EQ(convert(plan, path("plan.svg"), 1016, [](CDrawingConverter& c) { c.SetModelSpaceMode(); }).convert, 0);
  const std::string svg = roadtest::readText(path("plan.svg"));
  EXPECT_NE(svg.find("lmjs:layerName=\"A\""), std::string::npos);
  EXPECT_NE(svg.find("lmjs:layerName=\"C\""), std::string::npos);
  EXPECT_NE(svg.find("Hello road"), std::string::npos);
  // Layer B is off: its circle is not drawn as visible geometry.
  EXPECT_EQ(svg.find("<circle"), std::string::npos) << svg;
}

TEST_F(Road, DispatchStatusesByFormat)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // Both refusals come after a successful read, so the status belongs to the dispatch, and no file
  // may appear under the output name.
  const struct
  {
    const char* what;
    int format;
    const char* output;
    int status;
  } cases[] = {
    {"unknown format", 1005, "x.svg", kUnsupportedOutputFormat},
    {"DXF copy of a DXF", 1014, "copy.dxf", kSameFormats},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const Outcome o = convert(plan, path(k.output), k.format);
    ASSERT_EQ(o.read, 0);
    EXPECT_EQ(o.convert, k.status) << o.log;
    EXPECT_FALSE(fs::exists(path(k.output)));
  }
  CDrawingConverter c;
  // No drawing has been read into this converter. Getting kNotReady first and kNoDatabase once the
  // flag is set shows that readiness is tested before the database.
  c.readyToConvert = false;
  EXPECT_EQ(c.StartConversion(), kNotReady);
  c.readyToConvert = true;
  EXPECT_EQ(c.StartConversion(), kNoDatabase);
}

TEST_F(Road, ADxfCopyAskedForIsWrittenAndASuccess)
{
  const std::string plan = fixture("plan.dwg.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // A DWG input may be saved as DXF: pretend the drawing came from a DWG.
  CDrawingConverter c;
  c.SetOutputFile(utf8ToOdString(path("copy.dxf")));
  c.readyToConvert = true;
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
  // Set after the read so that nothing the read stores can replace it. With 1013 as the input
  // format the copy is not a DXF of a DXF, the case that ends in kSameFormats.
  c.SetInputFormat(1013);
  const int saveResult = c.SaveDrawing(1, 0);
  std::cout.rdbuf(saved);
  EXPECT_EQ(saveResult, 0) << sink.str();
  ASSERT_TRUE(fs::exists(path("copy.dxf")));
  // Looks for working files named after the target with something appended. The finished copy.dxf
  // has no dot after its extension and so does not match.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("copy.dxf."), std::string::npos) << entry.path();
  OdDbHostAppServices services;
  // Reading the copy back and finding its layout shows that the file is a usable drawing, not
  // merely present.
  OdDbDatabasePtr copy = services.readFile(utf8ToOdString(path("copy.dxf")));
  ASSERT_FALSE(copy.isNull());
  EXPECT_FALSE(copy->findLayoutNamed(OdString("Sheet")).isNull());
}

TEST_F(Road, DrawingEveryViewLeavesTheDrawingAsItWas)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  CDrawingConverter c;
  c.SetOutputFile(utf8ToOdString(path("plan.svg")));
  c.SetViewMode(3);   // last saved view, model, paper, views and layouts
  c.readyToConvert = true;
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
  // This smart pointer holds its own reference, so the drawing can still be written out after the
  // conversion, whatever the converter does with its own.
  OdDbDatabasePtr kept = drawingDb;
  // The drawing's full DXF text serves as the snapshot; comparing two of them catches a change in
  // any object or header value that is written.
  const std::string before = odDbWriteDxf(kept, false, OdDb::kDHL_CURRENT);
  const int result = c.StartConversion();
  std::cout.rdbuf(saved);
  EXPECT_EQ(result, 0) << sink.str();
  // The empty layout was drawn through a viewport made for it and taken out
  // again: only the handle it used stays used.
  const auto withoutHandleSeed = [](std::string dxf) {
    const size_t at = dxf.find("$HANDSEED\n  5\n");
    // The marker is 14 characters long, so the handle starts at at + 14. Searching from at + 15
    // finds the newline that ends it even when the handle has one digit. The erase stops before
    // that newline, and both texts are cut alike.
    if (at != std::string::npos)
      dxf.erase(at, dxf.find('\n', at + 15) - at);
    return dxf;
  };
  EXPECT_EQ(withoutHandleSeed(odDbWriteDxf(kept, false, OdDb::kDHL_CURRENT)), withoutHandleSeed(before));
  EXPECT_NE(sink.str().find("Empty Layout, Creating Modelspace Viewport"), std::string::npos) << sink.str();
  EXPECT_TRUE(fs::exists(path("plan_Layout_Layout1.svg"))) << sink.str();
  EXPECT_TRUE(fs::exists(path("plan.svg")));
  EXPECT_TRUE(fs::exists(path("plan_Layout_Sheet.svg")) || fs::exists(path("plan__ModelSpace.svg"))) << sink.str();
}

TEST_F(Road, AFailedRoadRemovesWhatItWrote)
{
  // Written before the guard exists, so these two files form the state it compares with. That is
  // why anyWritten is still false right after construction, although plan.svg is there.
  std::ofstream(path("plan.svg")) << "old output of an earlier run";
  std::ofstream(path("other.svg")) << "not ours";
  const OutputGuard guard(utf8ToOdString(path("plan.svg")));
  EXPECT_FALSE(guard.anyWritten());
  std::ofstream(path("plan_Layout_A.svg")) << "partial";
  // Appending makes the file longer, so the change does not rest on its time stamp alone. An
  // output that existed before but was changed during the run counts as written and is removed.
  std::ofstream(path("plan.svg"), std::ios::app) << " and more";
  std::ofstream(path("other2.svg")) << "someone else's";
  // The name starts with "plan" but goes on with a letter, unlike plan_Layout_A.svg, so it must
  // not be taken for an output of this drawing.
  std::ofstream(path("plans.svg")) << "another drawing's";
  EXPECT_TRUE(guard.anyWritten());
  guard.removeWritten();
  EXPECT_FALSE(fs::exists(path("plan_Layout_A.svg")));
  EXPECT_FALSE(fs::exists(path("plan.svg")));
  EXPECT_TRUE(fs::exists(path("other.svg")));
  EXPECT_TRUE(fs::exists(path("other2.svg")));
  EXPECT_TRUE(fs::exists(path("plans.svg")));
}

// The run's log, named like its output, is neither output nor partial
// output: writing it never makes a run that wrote nothing a success, and a
// failed run keeps it.
TEST_F(Road, TheRunsOwnLogIsNoOutputOfTheRoad)
{
  {
    std::ofstream(path("plan.log")) << "";
    // The second argument names the log to leave out. Without it plan.log would share the output's
    // stem, and the line appended below could pass for output.
    const OutputGuard guard(utf8ToOdString(path("plan.svg")), utf8ToOdString(path("plan.log")));
    std::ofstream(path("plan.log"), std::ios::app) << "a line of the log";
    EXPECT_FALSE(guard.anyWritten());
    std::ofstream(path("plan_Layout_A.svg")) << "partial";
    EXPECT_TRUE(guard.anyWritten());
    guard.removeWritten();
    EXPECT_TRUE(fs::exists(path("plan.log")));
    EXPECT_FALSE(fs::exists(path("plan_Layout_A.svg")));
  }
  // A whole run: layouts only, every one empty and left so: nothing drawn.
  const std::string file = fixture("layouts.dxf", R"(
doc = ezdxf.new('R2010')
doc.modelspace().add_line((0, 0), (10, 10))
doc.layouts.new('Sheet')
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // traceMode is shared with the other tests, so its value is kept and put back after the run.
  const bool before = traceMode;
  traceMode = true;
  const Outcome o = convert(file, path("layouts.svg"), 1016, [&](CDrawingConverter& c) {
    c.SetViewMode(6);
    c.SetNUI(false);
    ASSERT_EQ(c.OpenLogFile(utf8ToOdString(path("layouts.log"))), 0);
  });
  traceMode = before;
  // The log has been written by now, yet the status is negative: a run that draws nothing fails,
  // whatever its log contains.
  EXPECT_LT(o.convert, 0) << o.log;
  EXPECT_NE(o.log.find("No output was written"), std::string::npos) << o.log;
  ASSERT_TRUE(fs::exists(path("layouts.log")));
  EXPECT_NE(roadtest::readText(path("layouts.log")).find("Empty Layout: Sheet"), std::string::npos);
}

TEST_F(Road, AnEmptyDrawingIsAFailureWithoutOutput)
{
  const std::string empty = fixture("empty.dxf", "doc = ezdxf.new('R2010')\ndoc.saveas(path)\n");
  if (empty.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const Outcome o = convert(empty, path("empty.svg"), 1016);
  // The read succeeds, which places the failure in the conversion: a valid drawing without
  // entities gives a negative status and no file.
  ASSERT_EQ(o.read, 0) << o.log;
  EXPECT_LT(o.convert, 0) << o.log;
  EXPECT_FALSE(fs::exists(path("empty.svg")));
}
} // namespace
