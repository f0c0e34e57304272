#include <clocale>

#include "ParserTestSupport.h"

TEST_F(CommonParserTest, FreshObjectHasItsDefaults)
{
  CParseCommandLine p;
  EXPECT_EQ(p.OutputFormat, 1016);
  EXPECT_EQ(p.Width, 2500);
  EXPECT_EQ(p.Height, 2500);
  EXPECT_EQ(p.Background, 255);
  EXPECT_EQ(p.Orientation, -1);
  EXPECT_EQ(p.PageNumber, -1);
  EXPECT_EQ(p.ColorQuantize, 3);
  EXPECT_EQ(p.WMColor, 7);
  EXPECT_EQ(p.MaxDashSize, -1.0);
  EXPECT_EQ(p.MaxGapSize, -1.0);
  EXPECT_DOUBLE_EQ(p.LineTypeDivisor, 0.125);
  EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.5);
  EXPECT_DOUBLE_EQ(p.ThumbnailThreshold, 0.02);
  EXPECT_TRUE(p.Blocks);
  EXPECT_TRUE(p.DefaultSize);
  EXPECT_TRUE(p.NUI);
  EXPECT_TRUE(p.Strict);
  EXPECT_EQ(utf8(p.DefaultFont), "ARIAL");
  EXPECT_EQ(utf8(p.DefaultItalicFont), "ARIALI");
  EXPECT_EQ(textLayerPostfix, "_Dupe_%DCNT");
  EXPECT_TRUE(p.GetTextScale());
  EXPECT_FALSE(p.HasBlockReplacements());
}

TEST_F(CommonParserTest, SetDefaultsResetsAllButTheKeptMembersAndProcessState)
{
  CParseCommandLine p;
  p.OutputFormat = 2001;
  p.Width = 7;
  p.LayersOff = "Walls";
  p.UserPassword = "secret";
  p.Language = 3;
  p.ImageType = 2000;
  p.BlockReplacements.AddAttribute("DOOR", "", "W", "1");
  debugMode = cleanMode = efrMode = unicodeFileNames = true;
  textLayerTag = "tag";
  textLayerPostfix = "x";
  p.SetDefaults();
  EXPECT_EQ(p.OutputFormat, 1016);
  EXPECT_EQ(p.Width, 2500);
  // Kept on purpose: the second reset in ParseArguments owns these.
  EXPECT_EQ(utf8(p.LayersOff), "Walls");
  EXPECT_EQ(p.UserPassword.str(), "secret");
  EXPECT_EQ(p.Language, 3);
  EXPECT_EQ(p.ImageType, 2000);
  EXPECT_TRUE(p.HasBlockReplacements());
  EXPECT_FALSE(debugMode || cleanMode || efrMode || unicodeFileNames);
  EXPECT_EQ(textLayerTag, "");
  EXPECT_EQ(textLayerPostfix, "_Dupe_%DCNT");
}

TEST_F(CommonParserTest, SecondSetDefaultsChangesNothing)
{
  CParseCommandLine a;
  CParseCommandLine b;
  b.SetDefaults();
  EXPECT_EQ(a.OutputFormat, b.OutputFormat);
  EXPECT_EQ(utf8(a.DefaultFont), utf8(b.DefaultFont));
  EXPECT_EQ(a.DecimalComma, b.DecimalComma);
  EXPECT_EQ(a.StampX, b.StampX);
}

TEST_F(CommonParserTest, TextScaleGetterIsTheNegation)
{
  CParseCommandLine p;
  parseArgs(p, {"-NOTS"});
  EXPECT_FALSE(p.GetTextScale());
}

TEST_F(CommonParserTest, TracedGetterPrintsOnlyWhenTracing)
{
  CParseCommandLine p;
  p.CSVFileName = "list.csv";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(utf8(p.GetCSVFileName()), "list.csv");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  traceMode = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(utf8(p.GetCSVFileName()), "list.csv");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GetCSVFileName: list.csv\n");
}

TEST_F(CommonParserTest, PasswordsAreNeverTraced)
{
  CParseCommandLine p;
  traceMode = true;
  ::testing::internal::CaptureStdout();
  parseArgs(p, {"plan.dwg", "-UP=userSecret", "-MP=ownerSecret"});
  EXPECT_EQ(p.GetUserPassword().str(), "userSecret");
  EXPECT_EQ(p.GetMasterPassword().str(), "ownerSecret");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Secret"), std::string::npos) << out;
  // Traced by name alone.
  EXPECT_NE(out.find("GetUserPassword\n"), std::string::npos) << out;
  EXPECT_NE(out.find("GetMasterPassword\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("GetUserPassword: "), std::string::npos) << out;
  EXPECT_TRUE(p.HasPdfProtectionRequest());
}

TEST_F(CommonParserTest, MaskSecretArgumentHidesPasswordValuesOnly)
{
  struct Case { const char* argument; const char* shown; };
  const Case cases[] = {
    {"-UP=abc", "-UP=***"},      {"/mp=abc", "/mp=***"},   {"\\Up=x=y", "\\Up=***"},
    {"\xE2\x80\x93up=abc", "\xE2\x80\x93up=***"},          {"-UPX=abc", "-UPX=abc"},
    {"-f=svg", "-f=svg"},        {"plan.dwg", "plan.dwg"}, {"-UP", "-UP"}};
  for (const Case& c : cases)
    EXPECT_EQ(maskSecretArgument(c.argument), c.shown) << c.argument;
}

// Values are written with "." and read as the C library reads them: "," ends
// the number in the C locale. Under a locale that reads a decimal comma, the
// conversion respells the caller's text first, so both spellings read alike.
TEST_F(CommonParserTest, NumbersAreReadWithADecimalPointAndRespelledForACommaLocale)
{
  struct Case { const char* text; double cLocale; double commaLocale; const char* respelled; };
  const Case cases[] = {
    {"2.5", 2.5, 2.5, "2,5"},        {"2,5", 2.0, 2.5, "2,5"},   {"  -0.25mm", -0.25, -0.25, "  -0,25mm"},
    {"abc", 0.0, 0.0, "abc"},        {"", 0.0, 0.0, ""},         {"1e3", 1000.0, 1000.0, "1e3"},
    {".5", 0.5, 0.5, ",5"},          {"+7", 7.0, 7.0, "+7"},     {"1,5.3", 1.0, 1.5, "1,5,3"},
    {"5.", 5.0, 5.0, "5,"},          {"1e999", 0.0, 0.0, "1e999"}};
  auto check = [&](CParseCommandLine& p, bool comma, const char* label) {
    for (const Case& c : cases) {
      const double expected = comma ? c.commaLocale : c.cLocale;
      OdAnsiString narrow(c.text);
      EXPECT_DOUBLE_EQ(p.AnsiTextToDouble(narrow), expected) << label << " " << c.text;
      EXPECT_EQ(narrow.str(), comma ? c.respelled : c.text) << label << " " << c.text;
      EXPECT_DOUBLE_EQ(p.TextToDouble(OdString(c.text)), expected) << label << " " << c.text;
    }
  };
  CParseCommandLine p;
  EXPECT_FALSE(p.DecimalComma);
  check(p, false, "C locale");
  NumberRead read = NumberRead::Ok;
  OdAnsiString huge("1e999");
  EXPECT_DOUBLE_EQ(p.AnsiTextToDouble(huge, &read), 0.0);
  EXPECT_EQ(read, NumberRead::OutOfRange);
  // The options read their values through the same conversion.
  CParseCommandLine q;
  parseArgs(q, {"plan.dwg", "-LTS=2,5", "-BRIGHTNESS=0.75"});
  EXPECT_DOUBLE_EQ(q.LineTypeScale, 2.0);
  EXPECT_DOUBLE_EQ(q.Brightness, 0.75);
  const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name)) {
      CParseCommandLine r;
      EXPECT_TRUE(r.DecimalComma);
      check(r, true, name);
      CParseCommandLine t;
      parseArgs(t, {"plan.dwg", "-LTS=2,5", "-BRIGHTNESS=0.75"});
      EXPECT_DOUBLE_EQ(t.LineTypeScale, 2.5);
      EXPECT_DOUBLE_EQ(t.Brightness, 0.75);
      std::setlocale(LC_NUMERIC, "C");
      return;
    }
  }
  // No such locale on this machine: the flag stands for it.
  CParseCommandLine r;
  r.DecimalComma = true;
  check(r, true, "DecimalComma flag");
}

TEST_F(CommonParserTest, MaskSecretArgumentsHidesSplitPasswords)
{
  const char* argv[] = {"vt2020", "plan.dwg", "-UP", "hunter2", "two", "-f=svg", "/mp", "x", "-MP=y", "-LOFF", "A"};
  const std::vector<std::string> shown = maskSecretArguments(11, argv);
  const std::vector<std::string> expected = {"plan.dwg", "-UP", "***", "***", "-f=svg", "/mp", "***", "-MP=***", "-LOFF", "A"};
  EXPECT_EQ(shown, expected);
  // A value split off after the "=" or inside the password is hidden too.
  const char* argv2[] = {"vt2020", "plan.dwg", "-UP=", "hunter2", "-MP=two", "words", "-LOFF=", "A"};
  const std::vector<std::string> expected2 = {"plan.dwg", "-UP=***", "***", "-MP=***", "***", "-LOFF=", "A"};
  EXPECT_EQ(maskSecretArguments(8, argv2), expected2);
  // And the parser itself still receives the password.
  struct Case { std::vector<std::string> args; const char* user; const char* master; };
  const Case cases[] = {
    {{"plan.dwg", "-UP", "hunter2"}, "hunter2", ""},
    {{"plan.dwg", "-UP=", "hunter2", "-MP=two", "words"}, "hunter2", "two=words"},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    parseArgs(p, c.args);
    EXPECT_EQ(p.UserPassword.str(), c.user);
    EXPECT_EQ(p.MasterPassword.str(), c.master);
  }
}
