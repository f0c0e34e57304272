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
  EXPECT_EQ(c.StartConversion(), -666);
}

TEST(DrawingConverter, SemicolonLists)
{
  CDrawingConverter c;
  c.AddLayersOff(OdString("A;B"));
  c.AddLayersOff(OdString("C"));
  EXPECT_EQ(odStringToUtf8(c.GetLayersOffText()), "A;B;C");
  EXPECT_EQ(c.GetLayersOff(), list({"A", "B", "C"}));
  c.AddPartOn(OdString("x;;y"));
  EXPECT_EQ(c.GetPartOn(), list({"x", "", "y"}));
  c.SetRLayers(OdString("R1;R2"));
  c.SetRLayers(OdString("R3"));
  EXPECT_EQ(odStringToUtf8(c.GetRLayers()), "R1;R2;R3");
  c.AddIgnoreBlocks(OdString("B1"));
  c.AddIgnoreBlocks(OdString("B2"));
  EXPECT_EQ(odStringToUtf8(c.GetIgnoreBlocks()), "B1;B2");
  c.AddSolidHatch(OdString("SOLID;ANSI31"));
  EXPECT_EQ(c.GetSolidHatchNames().size(), 2u);
  EXPECT_EQ(odStringToUtf8(c.GetSolidHatchNames()[1]), "ANSI31");
}

TEST(DrawingConverter, SettersWithRules)
{
  CDrawingConverter c;
  struct Unit { int code; double factor; };
  const Unit units[] = {{0, 1.0}, {2, 1.0 / 12}, {5, 25.4}, {6, 2.54}, {7, 0.254}, {8, 0.0254}};
  for (const Unit& u : units) {
    c.SetUnits(u.code);
    EXPECT_EQ(c.GetInputUnits(), u.code);
    EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), u.factor);
  }
  c.SetInputUnits(9);
  EXPECT_EQ(c.GetInputUnits(), 9);
  EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), 0.0254);

  EXPECT_EQ(c.SetXrefPath(OdString("/refs")), 0);
  EXPECT_EQ(c.SetXrefPath(OdString()), -1);
  EXPECT_EQ(odStringToUtf8(c.GetXrefPath()), "/refs");
  EXPECT_EQ(c.SetFontPath(OdString()), -1);
  c.SetWidth(3000);
  EXPECT_EQ(c.GetRequestedWidth(), 3000);
  c.SetTolerance(0.5);
  EXPECT_TRUE(c.IsToleranceSet());
  c.SetAllLayers();
  EXPECT_TRUE(allLayersOn);

  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  c.SetDPI(300);
  c.SetDPI(300);
  std::cout.rdbuf(saved);
  EXPECT_EQ(captured.str(), "DPI: 300\n");
  EXPECT_EQ(c.GetDpi(), 300);
}

TEST(DrawingConverter, InputIsNotConvertedInThisBuild)
{
  char pattern[] = "/tmp/vt_conv_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/plan.dxf") << "0\nEOF\n";
  CDrawingConverter c;
  c.readyToConvert = true;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  EXPECT_EQ(c.ReadInputFile(OdString((dir + "/plan.dxf").c_str())), kUnsupportedInputType);
  EXPECT_EQ(c.ReadInputFile(OdString((dir + "/none.dxf").c_str())), kUnsupportedInputType);
  EXPECT_EQ(c.StartConversion(), kNoDatabase);
  std::cout.rdbuf(saved);
  EXPECT_NE(captured.str().find("cannot be converted"), std::string::npos);
  std::remove((dir + "/plan.dxf").c_str());
  ::rmdir(dir.c_str());
}

TEST(DrawingConverter, LogRedirectionAndRestore)
{
  char pattern[] = "/tmp/vt_conv_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string logPath = dir + "/run.log";
  std::streambuf* original = std::cout.rdbuf();
  {
    CDrawingConverter c;
    EXPECT_EQ(c.OpenLogFile(OdString(logPath.c_str())), 0);
    EXPECT_TRUE(c.IsLogRedirected());
    std::cout << "into the log" << std::endl;
    std::wcout << L"wide line" << std::endl;
    EXPECT_EQ(c.ReleaseDatabase(), 0);
    EXPECT_EQ(std::cout.rdbuf(), original);
    EXPECT_EQ(c.OpenLogFile(OdString(logPath.c_str())), 0);
  }
  // The converter's end gives the standard streams back.
  EXPECT_EQ(std::cout.rdbuf(), original);
  std::ifstream in(logPath);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "into the log\nwide line\n");

  CDrawingConverter bad;
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  EXPECT_NE(bad.OpenLogFile(OdString((dir + "/no/such/folder.log").c_str())), 0);
  std::cout.rdbuf(saved);
  EXPECT_FALSE(bad.IsLogRedirected());
  std::remove(logPath.c_str());
  ::rmdir(dir.c_str());
}

TEST(ParameterHandOver, DrawingSizeModeAndLanguageFont)
{
  struct Mode { int mode, units, result; };
  const Mode modes[] = {{0, 5, 1}, {0, 6, 1}, {0, 8, 1}, {0, 7, 0}, {0, 1, 0}, {1, 1, 0}, {1, 4, 0}, {1, 7, 1}, {1, 0, 1}, {2, 5, 2}};
  for (const Mode& m : modes)
    EXPECT_EQ(adjustedDrawingSizeMode(m.mode, m.units), m.result) << m.mode << " " << m.units;

  struct Language { int code; const char* font; };
  const Language languages[] = {{0, "Tahoma"}, {1, "Arial Unicode"}, {2, "SimSun"}, {3, "Yu Gothic"},
                                {4, "HYGothic"}, {5, "david"}, {8, "Arial Unicode"}};
  for (const Language& l : languages) {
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
  p.OutputFormat = 1016;
  p.RLayers = OdString("ROOMS");
  p.TLayers = OdString("TEXT");
  p.LayersOff = OdString("A;B");
  p.ColorMode = 2;
  p.DrawingSizeMode = 0;
  p.Units = 5;
  p.CSV = false;
  p.CSVFileName = OdString("rows.csv");
  p.XrefPath = OdString(";/refs;/more");
  p.ColorQuantize = 2;
  CDrawingConverter c;
  handOverParameters(p, c);
  EXPECT_EQ(odStringToUtf8(c.GetOutputFile()), "/out/plan.svg");
  EXPECT_TRUE(c.IsExtents());
  EXPECT_TRUE(c.IsGreyscale());
  EXPECT_FALSE(c.IsMonochrome());
  EXPECT_EQ(c.GetDrawingSizeMode(), 1);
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

} // namespace
