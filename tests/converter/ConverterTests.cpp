/*
 * Checks the converter's settings and the step that copies parsed command-line values into them.
 * One group of tests drives CDrawingConverter directly: defaults, list-building setters, refusal
 * of unreadable input and log redirection. The other fills a CParseCommandLine after SetDefaults,
 * sends it through handOverParameters and reads the outcome back through the converter's getters.
 * Some outcomes land in the globals allLayersOn and colorQuantizeMethod instead, so they outlive
 * the converter that set them. Where printed text matters, std::cout points at a local buffer for
 * a while and has to be put back before that buffer dies.
 */
#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "ParameterHandOver.h"
#include "ParseCommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// Lets a whole list getter be compared in one EXPECT_EQ. The range constructor turns each literal
// into a std::string, so a null pointer among the items is not allowed.
std::vector<std::string> list(std::initializer_list<const char*> items)
{
  return std::vector<std::string>(items.begin(), items.end());
}

TEST(DrawingConverter, Defaults)
{
  CDrawingConverter c;
  EXPECT_FALSE(c.readyToConvert);
  EXPECT_EQ(c.GetMargin(), 18);
  EXPECT_EQ(c.GetBackground(), 255);
  EXPECT_EQ(c.GetDefaultFont().str(), "ARIAL");
  EXPECT_EQ(c.GetDefaultItalicFont().str(), "ARIALI");
  EXPECT_TRUE(c.GetTextScale());
  EXPECT_TRUE(c.GetBlocks());
  EXPECT_TRUE(c.GetNUI());
  EXPECT_FALSE(c.GetSaveDwg());
  EXPECT_FALSE(c.GetUnified());
  EXPECT_DOUBLE_EQ(c.GetThumbnailThreshold(), 0.02);
  EXPECT_EQ(c.GetPageNumber(), -1);
  // This converter was neither marked ready nor given a drawing, and the start reports that
  // through its return value instead of throwing.
  EXPECT_EQ(c.StartConversion(), -666);
}

// The list setters add to what earlier calls left, and split their text at semicolons.
TEST(DrawingConverter, SemicolonLists)
{
  CDrawingConverter c;
  c.AddLayersOff(OdString("A;B"));
  c.AddLayersOff(OdString("C"));
  // The same layers can be read in two forms: the joined text gains a semicolon between calls,
  // while GetLayersOff gives the single names, here three from two calls.
  EXPECT_EQ(odStringToUtf8(c.GetLayersOffText()), "A;B;C");
  EXPECT_EQ(c.GetLayersOff(), list({"A", "B", "C"}));
  // Two semicolons in a row enclose an empty entry, which is kept: "x;;y" gives three entries, not
  // two.
  c.AddPartOn(OdString("x;;y"));
  EXPECT_EQ(c.GetPartOn(), list({"x", "", "y"}));
  c.SetRLayers(OdString("R1;R2"));
  // In spite of its name this setter appends: after "R1;R2" the call with "R3" leaves all three.
  c.SetRLayers(OdString("R3"));
  EXPECT_EQ(odStringToUtf8(c.GetRLayers()), "R1;R2;R3");
  c.AddIgnoreBlocks(OdString("B1"));
  c.AddIgnoreBlocks(OdString("B2"));
  EXPECT_EQ(odStringToUtf8(c.GetIgnoreBlocks()), "B1;B2");
  // One call can bring several names; the split gives SOLID at index 0 and ANSI31 at index 1.
  c.AddSolidHatch(OdString("SOLID;ANSI31"));
  EXPECT_EQ(c.GetSolidHatchNames().size(), 2u);
  EXPECT_EQ(odStringToUtf8(c.GetSolidHatchNames()[1]), "ANSI31");
}

TEST(DrawingConverter, SettersWithRules)
{
  CDrawingConverter c;
  struct Unit { int code; double factor; };
  // Each code selects its own factor. From code 5 to code 8 the factor drops to a tenth at each
  // step: 25.4, 2.54, 0.254, 0.0254.
  const Unit units[] = {{0, 1.0}, {2, 1.0 / 12}, {5, 25.4}, {6, 2.54}, {7, 0.254}, {8, 0.0254}};
  for (const Unit& u : units) {
    c.SetUnits(u.code);
    EXPECT_EQ(c.GetInputUnits(), u.code);
    EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), u.factor);
  }
  // SetInputUnits changes the code alone. The factor is still the 0.0254 that SetUnits(8) left in
  // the last round of the loop, so code and factor go together only after SetUnits.
  c.SetInputUnits(9);
  EXPECT_EQ(c.GetInputUnits(), 9);
  EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), 0.0254);

  EXPECT_EQ(c.SetXrefPath(OdString("/refs")), 0);
  // An empty path is refused with -1 and does not wipe the earlier value, which is why "/refs" is
  // still there below.
  EXPECT_EQ(c.SetXrefPath(OdString()), -1);
  EXPECT_EQ(odStringToUtf8(c.GetXrefPath()), "/refs");
  EXPECT_EQ(c.SetFontPath(OdString()), -1);
  c.SetWidth(3000);
  EXPECT_EQ(c.GetRequestedWidth(), 3000);
  c.SetTolerance(0.5);
  EXPECT_TRUE(c.IsToleranceSet());
  // The effect shows in a global, not in a getter of this converter, so it also reaches code that
  // never sees c.
  c.SetAllLayers();
  EXPECT_TRUE(allLayersOn);

  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  c.SetDPI(300);
  // Setting the value a second time must print nothing: the buffer is compared as a whole, so a
  // repeated line would fail the test.
  c.SetDPI(300);
  // Puts the real buffer back while captured is still alive; otherwise std::cout would keep a
  // pointer to a destroyed buffer.
  std::cout.rdbuf(saved);
  EXPECT_EQ(captured.str(), "DPI: 300\n");
  EXPECT_EQ(c.GetDpi(), 300);
}

TEST(DrawingConverter, InputThatIsNoDrawingIsRefused)
{
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/vt_conv_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // converter opens the file.
  std::ofstream(dir + "/plan.dxf") << "0\nEOF\n";
  CDrawingConverter c;
  // Set by hand, so that StartConversion below has only the absent drawing to complain about.
  c.readyToConvert = true;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  // Two failures with different codes: a file that exists but holds nothing except the end mark
  // gives 1, a path with no file behind it gives kUnsupportedInputType.
  EXPECT_EQ(c.ReadInputFile(OdString((dir + "/plan.dxf").c_str())), 1);
  EXPECT_EQ(c.ReadInputFile(OdString((dir + "/none.dxf").c_str())), kUnsupportedInputType);
  EXPECT_EQ(c.StartConversion(), kNoDatabase);
  std::cout.rdbuf(saved);
  EXPECT_NE(captured.str().find("Error reading input file"), std::string::npos) << captured.str();
  // rmdir removes only empty folders, so the file has to go first.
  std::remove((dir + "/plan.dxf").c_str());
  ::rmdir(dir.c_str());
}

TEST(DrawingConverter, LogRedirectionAndRestore)
{
  char pattern[] = "/tmp/vt_conv_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string logPath = dir + "/run.log";
  // Remembered as an address, so the checks below prove that the very same buffer is back, not
  // just some working one.
  std::streambuf* original = std::cout.rdbuf();
  {
    CDrawingConverter c;
    EXPECT_EQ(c.OpenLogFile(OdString(logPath.c_str())), 0);
    EXPECT_TRUE(c.IsLogRedirected());
    std::cout << "into the log" << std::endl;
    // Narrow and wide output share one log. The file is later compared as a whole, so both lines
    // must arrive, in the order they were written.
    std::wcout << L"wide line" << std::endl;
    // Releasing the database also ends the redirection, and succeeds although no drawing was ever
    // read.
    EXPECT_EQ(c.ReleaseDatabase(), 0);
    EXPECT_EQ(std::cout.rdbuf(), original);
    // Opened again and left open on purpose, so that the destructor has a redirection to undo. The
    // first two lines must survive this second opening, as the content check further down shows.
    EXPECT_EQ(c.OpenLogFile(OdString(logPath.c_str())), 0);
  }
  // The converter's end gives the standard streams back.
  EXPECT_EQ(std::cout.rdbuf(), original);
  // Read only after the converter is gone, when nothing writes to the log any more.
  std::ifstream in(logPath);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "into the log\nwide line\n");

  CDrawingConverter bad;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  // The parent folders do not exist, so the file cannot be created. The call must report this and
  // leave the converter in the state of one that never redirected.
  EXPECT_NE(bad.OpenLogFile(OdString((dir + "/no/such/folder.log").c_str())), 0);
  std::cout.rdbuf(saved);
  EXPECT_FALSE(bad.IsLogRedirected());
  std::remove(logPath.c_str());
  ::rmdir(dir.c_str());
}

TEST(ParameterHandOver, DrawingSizeModeAndLanguageFont)
{
  struct Mode { int mode, units, result; };
  // Units 5, 6 and 8 turn mode 0 into 1; units 1 and 4 turn mode 1 into 0. Units 7 changes
  // neither, so {0, 7} stays 0 and {1, 7} stays 1. Mode 2 passes through, here with units 5.
  const Mode modes[] = {{0, 5, 1}, {0, 6, 1}, {0, 8, 1}, {0, 7, 0}, {0, 1, 0}, {1, 1, 0}, {1, 4, 0}, {1, 7, 1}, {1, 0, 1}, {2, 5, 2}};
  for (const Mode& m : modes)
    EXPECT_EQ(adjustedDrawingSizeMode(m.mode, m.units), m.result) << m.mode << " " << m.units;

  struct Language { int code; const char* font; };
  // Language 0 keeps the font from the command line; the other codes listed replace it, and 1 and
  // 8 share one font.
  const Language languages[] = {{0, "Tahoma"}, {1, "Arial Unicode"}, {2, "SimSun"}, {3, "Yu Gothic"},
                                {4, "HYGothic"}, {5, "david"}, {8, "Arial Unicode"}};
  for (const Language& l : languages) {
    // Fresh objects for each language, so a font set in one round cannot satisfy the next.
    CParseCommandLine p;
    p.SetDefaults();
    p.DefaultFont = OdString("Tahoma");
    p.Language = l.code;
    CDrawingConverter c;
    handOverParameters(p, c);
    EXPECT_EQ(c.GetDefaultFont().str(), l.font) << l.code;
  }
}

TEST(ParameterHandOver, ConditionalRows)
{
  CParseCommandLine p;
  p.SetDefaults();
  p.OutputFile = OdString("/out/plan.svg");
  // Extents is not set anywhere in this test, yet IsExtents comes out true from the format and the
  // two layer lists together. The second half shows that RLayers alone does not bring it about.
  p.OutputFormat = 1016;
  p.RLayers = OdString("ROOMS");
  p.TLayers = OdString("TEXT");
  p.LayersOff = OdString("A;B");
  p.ColorMode = 2;
  p.DrawingSizeMode = 0;
  p.Units = 5;
  p.CSV = false;
  // With CSV off the name is held back, so the converter's own stays empty.
  p.CSVFileName = OdString("rows.csv");
  // The path goes over as one text, with its leading semicolon; the hand-over neither splits nor
  // trims it.
  p.XrefPath = OdString(";/refs;/more");
  p.ColorQuantize = 2;
  CDrawingConverter c;
  handOverParameters(p, c);
  EXPECT_EQ(odStringToUtf8(c.GetOutputFile()), "/out/plan.svg");
  EXPECT_TRUE(c.IsExtents());
  EXPECT_TRUE(c.IsGreyscale());
  EXPECT_FALSE(c.IsMonochrome());
  EXPECT_EQ(c.GetDrawingSizeMode(), 1);
  // The adjusted mode is also written back, so handOverParameters changes its first argument and p
  // cannot be taken as untouched afterwards.
  EXPECT_EQ(p.DrawingSizeMode, 1);
  EXPECT_EQ(c.GetLayersOff(), list({"A", "B"}));
  EXPECT_FALSE(c.IsCSV());
  EXPECT_TRUE(c.GetCSVFileName().isEmpty());
  EXPECT_EQ(odStringToUtf8(c.GetXrefPath()), ";/refs;/more");
  EXPECT_EQ(colorQuantizeMethod, 2);

  CParseCommandLine only;
  only.SetDefaults();
  only.RLayers = OdString("ROOMS");
  CDrawingConverter c2;
  handOverParameters(only, c2);
  EXPECT_FALSE(c2.IsExtents());
}

// Every row of the hand-over: a value other than the converter's own default
// must arrive in the member of the same meaning.
TEST(ParameterHandOver, EveryRowReachesTheConverter)
{
  CParseCommandLine p;
  p.SetDefaults();
  p.CTBFileName = OdString("mono.ctb");
  p.TreatAs = 3;
  p.OutputFile = OdString("/out/plan.pdf");
  p.OutputFormat = 1002;
  p.Orientation = 1;
  p.Width = 4000;
  p.Height = 3000;
  p.MinLineWidth = 0.7;
  p.LineWidthScale = 1.5;
  p.LineTypeScale = 2.5;
  p.ThumbnailThreshold = 0.3;
  p.ColorQuantize = 3;
  p.DrawingSize = 4;
  // The one value here that does not arrive as given: mode 1 with units 1 is adjusted to 0.
  p.DrawingSizeMode = 1;
  p.Units = 1;
  p.Background = 7;
  p.ColorMode = 1;
  p.LayoutName = OdString("Sheet1");
  p.ViewName = OdString("North");
  p.SpaceMode = 2;
  p.AutoTrim = true;
  // The sense is reversed on the way: true here must make GetTextScale false.
  p.NoTextScale = true;
  p.MinFontSize = 4.5;
  p.HandleBased = true;
  p.ListArea = true;
  p.Margin = 5;
  p.Compare = OdString("old.dwg");
  p.CSV = true;
  p.CSVFileName = OdString("rows.csv");
  p.Version = 2013;
  p.Precision = 1;
  p.Postfix = true;
  p.Repository = true;
  p.BreakByLayer = true;
  p.JSUnicode = true;
  p.XrefPath = OdString("/refs");
  p.FontPath = OdString("/fonts");
  p.DPI = 600;
  // DPI, Tolerance and Brightness each need their Set flag, or the value stays behind.
  p.DPISet = true;
  // Blocks and NUI start as true in the converter, so only false proves that they were passed on.
  p.Blocks = false;
  p.Extents = true;
  p.IgnoreBlocks = OdString("TITLE");
  p.LayersOn = OdString("A");
  p.PartOff = OdString("B");
  p.PartOn = OdString("C");
  p.BlockName = OdString("ROOM");
  p.AttributeName = OdString("NUMBER");
  // RLayers stays unset, so a mix-up of the two layer lists would show in the getters below.
  p.TLayers = OdString("TEXT");
  p.HandleLayers = OdString("H1");
  p.Regex = "^R[0-9]+$";
  p.BlankAttributes = OdString("NOTE");
  p.SolidHatch = OdString("ANSI31");
  p.AllAttributes = true;
  p.NUI = false;
  p.ListViews = true;
  p.Tolerance = 0.25;
  p.ToleranceSet = true;
  p.DefaultFont = OdString("Tahoma");
  p.DefaultItalicFont = OdString("TahomaI");
  p.StrokeText = true;
  p.Brightness = 60.0;
  p.BrightnessSet = true;
  p.SLMode = true;
  p.SaveDwg = true;
  p.Unified = true;
  p.PageNumber = 3;
  p.PdkMode = 2;
  p.HandleLayersAll = true;
  p.JSON = "{\"General\":{}}";
  p.ToolTips = true;
  p.PTC = 9;
  p.WMSet = true;
  // The contents open the way for the other watermark values; without them height, position and
  // colour are not passed.
  p.WMContents = OdString("DRAFT");
  p.WMHeight = 12.0;
  p.WMX = "10";
  p.WMY = "20";
  p.WMAngle = 45.0;
  p.WMTextStyle = "Bold";
  p.WMAnchor = "center";
  p.WMLayout = "Model";
  p.WMColor = 1;
  p.WMRGB = "255,0,0";

  CDrawingConverter c;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  handOverParameters(p, c);
  std::cout.rdbuf(saved);
  EXPECT_NE(captured.str().find("DPI: 600"), std::string::npos) << captured.str();

  EXPECT_EQ(odStringToUtf8(c.GetCTBFileName()), "mono.ctb");
  EXPECT_EQ(c.GetTreatAs(), 3);
  EXPECT_EQ(odStringToUtf8(c.GetOutputFile()), "/out/plan.pdf");
  EXPECT_EQ(c.GetOutputFormat(), 1002);
  EXPECT_EQ(c.GetOrientation(), 1);
  EXPECT_EQ(c.GetWidth(), 4000);
  EXPECT_EQ(c.GetHeight(), 3000);
  EXPECT_DOUBLE_EQ(c.GetMinLineWidth(), 0.7);
  EXPECT_DOUBLE_EQ(c.GetLineWidthScale(), 1.5);
  EXPECT_DOUBLE_EQ(c.GetLineTypeScale(), 2.5);
  EXPECT_DOUBLE_EQ(c.GetThumbnailThreshold(), 0.3);
  EXPECT_EQ(colorQuantizeMethod, 3);
  EXPECT_EQ(c.GetDrawingSize(), 4);
  EXPECT_EQ(c.GetDrawingSizeMode(), 0);  // DIN with inches becomes ANSI
  EXPECT_EQ(c.GetBackground(), 7);
  EXPECT_TRUE(c.IsMonochrome());
  EXPECT_FALSE(c.IsGreyscale());
  EXPECT_EQ(odStringToUtf8(c.GetLayoutName()), "Sheet1");
  EXPECT_EQ(odStringToUtf8(c.GetViewName()), "North");
  // SpaceMode has another name on the converter's side.
  EXPECT_EQ(c.GetViewMode(), 2);
  EXPECT_EQ(c.GetInputUnits(), 1);
  EXPECT_TRUE(c.GetAutoTrim());
  EXPECT_FALSE(c.GetTextScale());
  EXPECT_DOUBLE_EQ(c.GetMinFontSize(), 4.5);
  EXPECT_TRUE(c.GetHandleBased());
  EXPECT_TRUE(c.GetListArea());
  EXPECT_EQ(c.GetMargin(), 5);
  EXPECT_EQ(odStringToUtf8(c.GetCompare()), "old.dwg");
  EXPECT_TRUE(c.IsCSV());
  EXPECT_EQ(odStringToUtf8(c.GetCSVFileName()), "rows.csv");
  EXPECT_EQ(c.GetVersion(), 2013);
  EXPECT_EQ(c.GetPrecision(), 1);
  EXPECT_TRUE(c.IsPostfix());
  EXPECT_TRUE(c.IsRepository());
  EXPECT_TRUE(c.GetBreakByLayer());
  EXPECT_TRUE(c.IsJSUnicode());
  EXPECT_EQ(odStringToUtf8(c.GetXrefPath()), "/refs");
  EXPECT_EQ(odStringToUtf8(c.GetFontPath()), "/fonts");
  EXPECT_EQ(c.GetDpi(), 600);
  EXPECT_FALSE(c.GetBlocks());
  EXPECT_TRUE(c.IsExtents());
  EXPECT_EQ(odStringToUtf8(c.GetIgnoreBlocks()), "TITLE");
  EXPECT_EQ(c.GetLayersOn(), list({"A"}));
  EXPECT_EQ(c.GetPartOff(), list({"B"}));
  EXPECT_EQ(c.GetPartOn(), list({"C"}));
  EXPECT_EQ(odStringToUtf8(c.GetBlockName()), "ROOM");
  EXPECT_EQ(odStringToUtf8(c.GetAttributeName()), "NUMBER");
  EXPECT_EQ(odStringToUtf8(c.GetTLayers()), "TEXT");
  EXPECT_TRUE(c.GetRLayers().isEmpty());
  EXPECT_EQ(odStringToUtf8(c.GetHandleLayers()), "H1");
  EXPECT_EQ(c.GetRegex(), "^R[0-9]+$");
  EXPECT_EQ(odStringToUtf8(c.GetBlankAttributes()), "NOTE");
  // ASSERT and not EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(c.GetSolidHatchNames().size(), 1u);
  EXPECT_EQ(odStringToUtf8(c.GetSolidHatchNames()[0]), "ANSI31");
  EXPECT_TRUE(c.GetAllAttributes());
  EXPECT_FALSE(c.GetNUI());
  EXPECT_TRUE(c.IsListViews());
  EXPECT_TRUE(c.IsToleranceSet());
  EXPECT_DOUBLE_EQ(c.GetTolerance(), 0.25);
  EXPECT_EQ(c.GetDefaultFont().str(), "Tahoma");  // language 0 keeps it
  EXPECT_EQ(c.GetDefaultItalicFont().str(), "TahomaI");
  EXPECT_TRUE(c.IsStrokeText());
  EXPECT_DOUBLE_EQ(c.GetBrightness(), 60.0);
  EXPECT_TRUE(c.IsSLMode());
  EXPECT_TRUE(c.GetSaveDwg());
  EXPECT_TRUE(c.GetUnified());
  EXPECT_EQ(c.GetPageNumber(), 3);
  EXPECT_EQ(c.GetPdkMode(), 2);
  EXPECT_TRUE(c.IsHandleLayersAll());
  EXPECT_EQ(c.GetJSON(), "{\"General\":{}}");
  EXPECT_TRUE(c.IsToolTips());
  EXPECT_EQ(c.GetPTC(), 9);
  EXPECT_TRUE(c.GetWMSet());
  EXPECT_EQ(odStringToUtf8(c.GetWMContents()), "DRAFT");
  EXPECT_DOUBLE_EQ(c.GetWMHeight(), 12.0);
  EXPECT_EQ(c.GetWMX(), "10");
  EXPECT_EQ(c.GetWMY(), "20");
  EXPECT_DOUBLE_EQ(c.GetWMAngle(), 45.0);
  EXPECT_EQ(c.GetWMTextStyle(), "Bold");
  EXPECT_EQ(c.GetWMAnchor(), "center");
  EXPECT_EQ(c.GetWMLayout(), "Model");
  EXPECT_EQ(c.GetWMColor(), 1);
  EXPECT_EQ(c.GetWMRGB(), "255,0,0");
}

// Values whose row has a condition stay with the converter when it is not met.
TEST(ParameterHandOver, ConditionsNotMetPassNothing)
{
  CParseCommandLine p;
  p.SetDefaults();
  // These values differ from the converter's defaults, so one that slips past its condition is
  // noticed below.
  p.DPI = 600;               // DPISet off
  p.Tolerance = 0.25;        // ToleranceSet off
  p.Brightness = 60.0;       // BrightnessSet off
  p.WMHeight = 12.0;         // no watermark contents
  p.WMX = "10";
  p.WMColor = 3;
  p.SaveDwg = false;
  p.Unified = false;
  CDrawingConverter c;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  handOverParameters(p, c);
  std::cout.rdbuf(saved);
  // SetDPI prints when it takes a new value, so the missing text shows that it was not called with
  // 600.
  EXPECT_EQ(captured.str().find("DPI"), std::string::npos) << captured.str();
  EXPECT_EQ(c.GetDpi(), 0);
  EXPECT_FALSE(c.IsToleranceSet());
  EXPECT_DOUBLE_EQ(c.GetBrightness(), 0.0);
  EXPECT_DOUBLE_EQ(c.GetWMHeight(), 0.0);
  EXPECT_EQ(c.GetWMX(), "");
  EXPECT_EQ(c.GetWMColor(), 0);
  EXPECT_TRUE(c.GetCTBFileName().isEmpty());
  EXPECT_TRUE(c.GetLayoutName().isEmpty());
  // SetDefaults alone must leave the fonts as an unconfigured converter has them.
  EXPECT_EQ(c.GetDefaultFont().str(), "ARIAL");
  EXPECT_EQ(c.GetDefaultItalicFont().str(), "ARIALI");
  EXPECT_TRUE(c.GetBlocks());
  EXPECT_FALSE(c.IsExtents());
  EXPECT_FALSE(c.IsMonochrome());
  EXPECT_FALSE(c.IsGreyscale());
}

} // namespace
