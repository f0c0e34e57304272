// The simplified SVG device as the conversion driver drives it: hooks, file
// names per view, empty views, open failures and the run-wide element ids.
#include "SimpleSvgFixture.h"

#include <csignal>
#include <sys/resource.h>

namespace {

TEST_F(SimpleSvgTest, HooksAndDefaults)
{
  EXPECT_EQ(1018, device->GetFormatCode());
  EXPECT_TRUE(device->SupportsEllipses());
  EXPECT_TRUE(device->MayAddColors());
  EXPECT_EQ(0, device->BeginOutput());
  EXPECT_EQ(1, device->EndOutput());
  EXPECT_EQ(2500, device->GetOutputWidth());
  EXPECT_EQ(2500, device->GetOutputHeight());
  EXPECT_DOUBLE_EQ(0.3, device->GetMinLineWidth());
  EXPECT_FALSE(device->GetGroupBlocks());

  OdString name(L"out/plan.dwg");
  EXPECT_EQ(0, device->GetDefaultExtension(name));
  EXPECT_EQ("out/plan.svg", name.toUtf8());

  // Hyperlinks are never kept, so none can reach the file.
  EXPECT_EQ(0, device->SetHyperlink(OdString(L"javascript:alert(1)"), OdString(L"x"), 0));
  EXPECT_TRUE(device->hyperlinkUrl.isEmpty());
  device->hyperlinkUrl = OdString(L"left over");
  EXPECT_EQ(0, device->ClearHyperlink());
  EXPECT_TRUE(device->hyperlinkUrl.isEmpty());
}

struct WidthCase
{
  bool weighted;
  double scaleFactor;
  int viewport;
  double lineweight;
  double expected;
};

TEST_F(SimpleSvgTest, LineWidthFromLineweightTable)
{
  viewportScales = {0.05, 1.0};
  device->SetLineWidthScale(1.0);
  device->SetMinLineWidth(0.3);
  const WidthCase cases[] = {
      {true, 4.5, 0, 90.0, 5.0},   // 90 / (4 * 4.5)
      {true, 4.5, 0, 1.0, 0.3},    // below the minimum
      {true, 1.0, 0, 90.0, 4.5},   // G not above 1: the viewport branch, 0.05 * 90
      {false, 4.5, 1, 50.0, 5.0},  // entry 1 capped at 0.1
      {false, 4.5, 7, 100.0, 5.0}, // no entry 7: entry 0
      {false, 4.5, -2, 100.0, 5.0},
      {false, 4.5, 0, 2.0, 0.3},
  };
  for (const WidthCase& c : cases) {
    lineScaleFactor = c.scaleFactor;
    EXPECT_DOUBLE_EQ(c.expected, device->LineWidthFromLineweight(c.viewport, c.weighted, c.lineweight))
        << c.weighted << " " << c.viewport << " " << c.lineweight;
  }
  // A pen table width replaces the lineweight; no scale list takes the cap.
  viewportScales.clear();
  lineScaleFactor = 4.5;
  device->penWidths[2] = 60.0;
  EXPECT_DOUBLE_EQ(6.0, device->LineWidthFromLineweight(0, false, 2.9)); // key: the integer part
  EXPECT_DOUBLE_EQ(5.0, device->LineWidthFromLineweight(0, false, 50.0));
  device->SetLineWidthScale(2.0);
  EXPECT_DOUBLE_EQ(10.0, device->LineWidthFromLineweight(0, false, 50.0));
}

// One view with one line in it, converted as its own output call.
void OneLineView(SimpleSvgTest& t, DRAWSIMPLESVG& d, const wchar_t* name, int kind, bool empty = false)
{
  d.ResetViewState();
  d.DefineView(OdString(name), kind);
  if (!empty) {
    d.SetLayerName(OdString("Walls"));
    d.SetColor(1);
    d.DrawLine(DrawPoint(0, 0), DrawPoint(10, 5), OdString("CONTINUOUS"), 1.0, true, 0, 0.0);
  }
  d.SaveViewSettings(OdString());
  // The base keeps the last extents when nothing was drawn; an empty view
  // as the driver meets it has no extents at all.
  if (empty)
    d.currentView->extents = DrawBox();
  (void)t;
}

TEST_F(SimpleSvgTest, FileNamesFollowTheOrderOfWriting)
{
  SetOutput("plan.dwg");
  OneLineView(*this, *device, L"Model", 1);
  EXPECT_EQ(0, device->FitAndOutputDrawing(true));
  OneLineView(*this, *device, L"A-1", 3);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  OneLineView(*this, *device, L"Empty", 3, true); // no file, no number
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  OneLineView(*this, *device, L"B", 3);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  OneLineView(*this, *device, L"North", 4);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  // The first written of its call would keep the bare name; that file exists.
  OneLineView(*this, *device, L"Paper", 2);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  const std::vector<std::string> expected = {"plan.svg", "plan__Layout01.svg", "plan__Layout02.svg",
                                             "plan__PaperSpace.svg", "plan__View01.svg"};
  EXPECT_EQ(expected, files);
  for (const std::string& file : files)
    EXPECT_EQ("", XmlErrors(Path(file))) << file;
  // The records are cleared after every call.
  EXPECT_TRUE(device->views.empty());
}

TEST_F(SimpleSvgTest, LaterViewsNeverOverwriteAnEarlierFile)
{
  SetOutput("keep.dwg");
  OneLineView(*this, *device, L"Model", 1);
  EXPECT_EQ(0, device->FitAndOutputDrawing(true));
  OneLineView(*this, *device, L"Paper", 2); // would take the bare name again
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  OneLineView(*this, *device, L"Paper", 2);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  EXPECT_TRUE(std::filesystem::exists(Path("keep.svg")));
  EXPECT_TRUE(std::filesystem::exists(Path("keep__PaperSpace.svg")));
  EXPECT_TRUE(std::filesystem::exists(Path("keep__PaperSpace_02.svg")));
}

TEST_F(SimpleSvgTest, CounterKeepsTwoDigitsAtLeast)
{
  SetOutput("a.b.dwg");
  device->layoutCounter = 11;
  OneLineView(*this, *device, L"L", 3);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  device->layoutCounter = 99;
  OneLineView(*this, *device, L"L", 3);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  EXPECT_TRUE(std::filesystem::exists(Path("a.b__Layout12.svg")));
  EXPECT_TRUE(std::filesystem::exists(Path("a.b__Layout100.svg")));
}

TEST_F(SimpleSvgTest, NameWithoutExtensionKeepsWholeName)
{
  device->SetOutputFileName(OdString(Path("plain").c_str()));
  OneLineView(*this, *device, L"Model", 1);
  EXPECT_EQ(0, device->FitAndOutputDrawing(true));
  EXPECT_TRUE(std::filesystem::exists(Path("plain.svg")));
}

TEST_F(SimpleSvgTest, ElementIdsContinueOverFiles)
{
  SetOutput("ids.dwg");
  OneLineView(*this, *device, L"Model", 1);
  device->FitAndOutputDrawing(true);
  OneLineView(*this, *device, L"L1", 3);
  device->FitAndOutputDrawing(false);
  // One colour group and one path per file: 1, 2 in the first, 3, 4 in the second.
  const std::string first = Path("ids.svg");
  const std::string second = Path("ids__Layout01.svg");
  EXPECT_EQ("lmclr_1", XPath(first, "string(//*[local-name()='g'][starts-with(@id,'lmclr_')]/@id)"));
  EXPECT_EQ("lm_2", XPath(first, "string(//*[local-name()='path']/@id)"));
  EXPECT_EQ("lmclr_3", XPath(second, "string(//*[local-name()='g'][starts-with(@id,'lmclr_')]/@id)"));
  EXPECT_EQ("lm_4", XPath(second, "string(//*[local-name()='path']/@id)"));
}

TEST_F(SimpleSvgTest, FileThatCannotBeOpenedStopsTheCall)
{
  device->SetOutputFileName(OdString((folder + "/missing/sub/x.svg").c_str()));
  OneLineView(*this, *device, L"Model", 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, device->FitAndOutputDrawing(true));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, printed.find("Output File Open Error\nFile May Be In Use By Another Program\n"));
  // The drawing is left for the driver to clear.
  EXPECT_EQ(1u, device->views.size());
}

TEST_F(SimpleSvgTest, NoOutputNameWritesNothing)
{
  OneLineView(*this, *device, L"Model", 1);
  EXPECT_EQ(1, device->FitAndOutputDrawing(true));
  EXPECT_FALSE(std::filesystem::exists(".svg"));
}

TEST_F(SimpleSvgTest, LayerFilesSwitchStillWritesOneFile)
{
  device->SetLayerFiles(true);
  SetOutput("layers.dwg");
  OneLineView(*this, *device, L"Model", 1);
  EXPECT_EQ(0, device->FitAndOutputDrawing(true));
  EXPECT_EQ("", XmlErrors(Path("layers.svg")));
}

TEST_F(SimpleSvgTest, ResetFileRestoresColourStateOnly)
{
  device->elementCounter = 41;
  device->minSegment = 0.5;
  device->backgroundColor = 3;
  device->ResetFile();
  EXPECT_EQ(41, device->elementCounter);
  EXPECT_DOUBLE_EQ(0.001, device->minSegment);
  EXPECT_EQ(255, device->backgroundColor);
  EXPECT_EQ(-1, device->currentColor);
  EXPECT_EQ(-1, device->selectedColor);
}

TEST_F(SimpleSvgTest, LayerNamesAreStandardisedOnce)
{
  device->DefineView(OdString(L"Model"), 1);
  for (const wchar_t* name : {L"Walls & Doors (old)", L"Caf\u00e9", L"Walls & Doors (old)"}) {
    DrawLayer layer;
    layer.name = OdString(name);
    device->currentView->layers.push_back(layer);
  }
  device->StandardizeLayerNames();
  const auto& layers = device->currentView->layers;
  EXPECT_EQ("Walls_20_&amp;_20_Doors_20__28_old_29_", layers.front().displayName.toUtf8());
  EXPECT_EQ("Caf\xc3\xa9", std::next(layers.begin())->nameText);
  EXPECT_EQ(2u, device->layerNameList.size());
}

} // namespace

// A write that fails (here: a file-size limit, as a full disk would) fails the
// view and leaves no cut-off document; the next view is written whole.
TEST_F(SimpleSvgTest, FailedWriteLeavesNoPartialFile)
{
  SetOutput("full.dwg");
  device->ResetViewState();
  device->DefineView(OdString(L"Model"), 1);
  device->SetLayerName(OdString("Walls"));
  device->SetColor(1);
  for (int i = 0; i < 4000; ++i)
    device->DrawLine(DrawPoint(i % 90, i / 90), DrawPoint(5 + i % 90, 9 + i / 90), OdString("CONTINUOUS"), 1.0,
                     true, 0, 0.0);
  device->SaveViewSettings(OdString());

  rlimit saved{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16384;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  testing::internal::CaptureStdout();
  const int result = device->FitAndOutputDrawing(true);
  const std::string printed = testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);

  EXPECT_EQ(1, result);
  EXPECT_NE(std::string::npos, printed.find("Output File Write Error")) << printed;
  EXPECT_FALSE(std::filesystem::exists(Path("full.svg")));

  OneLineView(*this, *device, L"Paper", 2);
  EXPECT_EQ(0, device->FitAndOutputDrawing(false));
  EXPECT_EQ("", XmlErrors(Path("full__PaperSpace.svg")));
}

// A drawing of one horizontal line or of vertical lines only has extents of no
// height or no width; it is written all the same, centred, with finite numbers.
TEST_F(SimpleSvgTest, FlatDrawingsAreWrittenWithoutNaN)
{
  const struct
  {
    const char* file;
    DrawPoint a, b;
  } cases[] = {
    {"horizontal.dwg", DrawPoint(0, 5), DrawPoint(50, 5)},
    {"vertical.dwg", DrawPoint(3, -10), DrawPoint(3, 90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    device.reset(new DRAWSIMPLESVG);
    device->SetDefaultFont(OdAnsiString("arial"));
    SetOutput(c.file);
    device->SetOutputSize(200, 100);
    device->ResetViewState();
    device->DefineView(OdString(L"Model"), 1);
    device->SetOutputSize(200, 100);
    Layer("Walls", 1);
    device->DrawLine(c.a, c.b, OdString("CONTINUOUS"), 1.0, true, 0, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, EndView(true));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, printed.find("Empty View")) << printed;
    const std::string svg = Path(std::string(c.file).replace(std::string(c.file).size() - 3, 3, "svg"));
    ASSERT_TRUE(std::filesystem::exists(svg));
    EXPECT_EQ("", XmlErrors(svg));
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool drawn = text.find("<path") != std::string::npos || text.find("<line") != std::string::npos ||
                       text.find("<polyline") != std::string::npos;
    EXPECT_TRUE(drawn) << text;
    EXPECT_EQ(std::string::npos, text.find("nan")) << text;
    EXPECT_EQ(std::string::npos, text.find("inf")) << text;
  }
}
