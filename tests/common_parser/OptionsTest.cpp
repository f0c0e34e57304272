// Tables of options by family: each case parses "plan.dwg" and its options
// and checks the members it should have changed.

#include <functional>

#include "ParserTestSupport.h"

namespace {

// One row of a table: the options go to the parser in the order given, and check then looks at the
// result. Since check takes a const parser, the generic lambdas in the tables can read the members
// but not change them.
struct OptionCase
{
  std::vector<std::string> options;
  std::function<void(const CParseCommandLine&)> check;
};

// A case starts from a new parser, so members not named by its options hold their defaults and the
// order of the cases does not matter for them. Switches that belong to the process are not reset
// here, so a case that sets one can affect those after it. The result of parseArgs is not looked
// at; a case tells success by its members.
void runCases(const std::vector<OptionCase>& cases)
{
  for (const OptionCase& c : cases) {
    CParseCommandLine p;
    std::vector<std::string> args{"plan.dwg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ::testing::internal::CaptureStdout();
    // Standard output is captured during the parse and thrown away, to keep expected messages out
    // of the test log. GoogleTest allows one capture at a time, so code that captures by itself,
    // such as a check that reads messages, cannot run between the two capture lines.
    parseArgs(p, args);
    ::testing::internal::GetCapturedStdout();
    // A failure names the first two options of the case, with the size tested before the second is
    // read. The trace is set after the parse and so covers the check alone.
    SCOPED_TRACE(c.options.empty() ? std::string() : c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : ""));
    c.check(p);
  }
}

// Lets the checks compare toolkit text with plain literals.
std::string s(const OdString& text)
{
  return utf8(text);
}

} // namespace

// The three leaders and either letter case lead to the same option; "\\f" is one backslash and an
// f. A longer spelling may still match, as LANGUAGES does for the language, but LANDSCAPE must
// turn the page and leave Language at 0. Unknown names are passed over without touching the
// defaults, such as format 1016 or watermark colour 7. When an option is repeated the last value
// stays, so DPI ends at 200.
TEST_F(CommonParserTest, NameMatchingLeadersCaseAndTables)
{
  runCases({
    {{"-f=svg"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); }},
    {{"/F=SVG"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); }},
    {{"\\f=.svg"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_EQ(s(p.FormatExt), "svg"); }},
    {{"-LANDSCAPE"}, [](auto& p) { EXPECT_EQ(p.Orientation, 1); EXPECT_EQ(p.Language, 0); }},
    {{"-LANG=fr"}, [](auto& p) { EXPECT_EQ(p.Language, 7); }},
    {{"-LANGUAGES=fr"}, [](auto& p) { EXPECT_EQ(p.Language, 7); }},
    {{"-BACKGROUND=RED"}, [](auto& p) { EXPECT_EQ(p.Background, 1); }},
    {{"-BGDCOLOR=RED"}, [](auto& p) { EXPECT_EQ(p.Background, 1); }},
    {{"-WM_COLOUR=3"}, [](auto& p) { EXPECT_EQ(p.WMColor, 3); }},
    {{"-WM_OTHER=1"}, [](auto& p) { EXPECT_EQ(p.WMColor, 7); }},
    {{"-XYZ", "-QQ=1"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_EQ(p.Quiet, 0); }},
    // Two-letter names never reach the main table, and longer names never the two-letter one.
    {{"-INPUTDIR=/x"}, [](auto& p) { EXPECT_TRUE(p.InputDirectory.isEmpty()); }},
    {{"-BA"}, [](auto& p) { EXPECT_EQ(p.Background, 255); EXPECT_EQ(s(p.BlankAttributes), ""); }},
    {{"-DPI=100", "-DPI=200"}, [](auto& p) { EXPECT_EQ(p.DPI, 200); }},
    {{"-PARTIAL_ON=X"}, [](auto& p) { EXPECT_TRUE(p.PartOn.isEmpty()); }},
  });
}

// 40000 is beyond 16 bits but fits in 32, so it is taken. 99999999999 is above 2147483647: it is
// reported with the option as written, PageNumber keeps its -1, and the options after it are still
// read.
TEST_F(CommonParserTest, NumbersCoverThe32BitRange)
{
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"plan.dwg", "-MARGIN=40000", "-PG=99999999999", "-RQL=7"});
  EXPECT_EQ(p.Margin, 40000);
  EXPECT_EQ(p.PageNumber, -1);
  EXPECT_EQ(p.JPEGQuality, 7);
  EXPECT_NE(out.find("Number out of range: PG=99999999999"), std::string::npos) << out;
  CParseCommandLine q;
  // An exponent can leave the range with few digits. 1e12 is too large for a 32-bit DPI, and 1e999
  // is too large even for a double, whose limit is near 1.8e308.
  const std::string out2 = parseCaptured(q, {"plan.dwg", "-DPI=1e12", "-TOL=1e999"});
  EXPECT_FALSE(q.DPISet);
  // Passes when the tolerance is left unset and also when it is set to 0.0; what must not happen
  // is a non-zero value, such as infinity, marked as set.
  EXPECT_FALSE(q.ToleranceSet && q.Tolerance != 0.0);
  EXPECT_NE(out2.find("Number out of range: DPI=1e12"), std::string::npos) << out2;
  EXPECT_NE(out2.find("Number out of range: TOL=1e999"), std::string::npos) << out2;
  // Digits that are not meant as a number are kept as text.
  CParseCommandLine r;
  // The range is checked just where a number is wanted. A password or view name made of digits
  // must arrive unchanged, with no digit lost to a conversion.
  parseArgs(r, {"plan.dwg", "-UP=123456789012345", "-VIEW=99999999999"});
  EXPECT_EQ(r.UserPassword.str(), "123456789012345");
  EXPECT_EQ(s(r.ViewName), "99999999999");
}

// Folder options end in exactly one slash: "/data/xref" gains one, "/data/xref/" gets no second,
// and a value of blanks stays empty instead of becoming the root folder. -LOG and -CSV turn their
// feature on with or without a file name, so the flag and the name have to be checked apart. An
// unknown -TREATAS is not passed over: it sets the type back to 0, even after a valid -TA=DWG.
TEST_F(CommonParserTest, FileAndSwitchOptions)
{
  runCases({
    {{"-XPATH=/data/xref"}, [](auto& p) { EXPECT_EQ(s(p.XrefPath), "/data/xref/"); }},
    {{"-XREFPATH=/data/xref/"}, [](auto& p) { EXPECT_EQ(s(p.XrefPath), "/data/xref/"); }},
    {{"-XP=/data/xref"}, [](auto& p) { EXPECT_EQ(s(p.XrefPath), "/data/xref/"); }},
    {{"-XPATH=   "}, [](auto& p) { EXPECT_EQ(s(p.XrefPath), ""); }},
    {{"-FONTPATH=/f"}, [](auto& p) { EXPECT_EQ(s(p.FontPath), "/f/"); }},
    {{"-RP=/r"}, [](auto& p) { EXPECT_EQ(s(p.RPath), "/r/"); }},
    {{"-SERVERPATH=/srv"}, [](auto& p) { EXPECT_EQ(s(p.ServerPath), "/srv/"); }},
    {{"-ID=/in", "-OD=/out"}, [](auto& p) {
       EXPECT_EQ(s(p.InputDirectory), "/in/");
       // The output name is put together from the -OD folder, the base name of "plan.dwg" and the
       // extension of the default format.
       EXPECT_EQ(s(p.OutputFile), "/out/plan.svg");
     }},
    {{"-LOG"}, [](auto& p) { EXPECT_TRUE(p.Log); EXPECT_EQ(s(p.LogFile), ""); }},
    {{"-LOG=run.txt"}, [](auto& p) { EXPECT_TRUE(p.Log); EXPECT_EQ(s(p.LogFile), "run.txt"); }},
    {{"-csv"}, [](auto& p) { EXPECT_TRUE(p.CSV); EXPECT_EQ(s(p.CSVFileName), ""); }},
    {{"-CSV=list.csv"}, [](auto& p) { EXPECT_TRUE(p.CSV); EXPECT_EQ(s(p.CSVFileName), "list.csv"); }},
    {{"-TREATAS=dgn"}, [](auto& p) { EXPECT_EQ(p.TreatAs, 1021); }},
    {{"-TA=DWG", "-TREATAS=XYZ"}, [](auto& p) { EXPECT_EQ(p.TreatAs, 0); }},
    {{"-WKSP=w.txt", "-CTB=a.ctb", "-LT=l", "-CW=c"}, [](auto& p) {
       EXPECT_EQ(s(p.WorkspaceFile), "w.txt");
       EXPECT_EQ(s(p.CTBFileName), "a.ctb");
       EXPECT_EQ(s(p.LayerTable), "l");
       EXPECT_EQ(s(p.ColorWidthTable), "c");
     }},
    {{"-CODEPAGE=ANSI_1252", "-savedwg", "-REPO", "-NW", "-Q"}, [](auto& p) {
       EXPECT_EQ(p.CodePage.str(), "ANSI_1252");
       EXPECT_TRUE(p.SaveDwg && p.Repository && p.Network);
       // Quiet is a number and not a flag, so it is compared with 1.
       EXPECT_EQ(p.Quiet, 1);
     }},
    {{"-VER=12", "-OM=2", "-RX=^A.*"}, [](auto& p) {
       EXPECT_EQ(p.Version, 12);
       EXPECT_EQ(p.OverwriteMode, 2);
       EXPECT_EQ(p.Regex, "^A.*");
     }},
  });
}

// These options write to variables shared by the whole process, so the values are read from there
// and not from the parser. They outlive the parser object, and a later parser in the same process
// would see them still set.
TEST_F(CommonParserTest, RunSwitchesSetProcessState)
{
  CParseCommandLine p;
  parseArgs(p, {"plan.dwg", "-CLEAN", "-T2M", "-EFR", "-ufn", "-VERBOSE", "-LWTEXT", "-TLTAG=tag", "-TLPOSTFIX=_%DCNT"});
  EXPECT_TRUE(cleanMode && t2mMode && efrMode && unicodeFileNames && traceMode && lwTextMode);
  EXPECT_EQ(textLayerTag, "tag");
  // The "%DCNT" in the postfix is stored as text; the parser does not replace it.
  EXPECT_EQ(textLayerPostfix, "_%DCNT");
  CParseCommandLine q;
  parseArgs(q, {"plan.dwg", "-DEBUG"});
  EXPECT_TRUE(debugMode);
}

TEST_F(CommonParserTest, HistoryIsPrintedWithoutChangingSettings)
{
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"plan.dwg", "-HISTORY"});
  // The number of line breaks fixes the length of the whole listing, so a line added to or taken
  // from it needs a new count here.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 205);
  // rfind with position 0 matches at the very start and nowhere else, so nothing may be printed
  // before the title.
  EXPECT_EQ(out.rfind(std::string(25, ' ') + "Program History\n", 0), 0u);
  EXPECT_NE(out.find("1.08      Fixed vectorization bug introduced by undocumented\n9/7/11    change in toolkit\n"),
            std::string::npos);
  // An entry takes at least two lines, the version with its text and then the date. With no more
  // text for the second line the date is still printed, followed by two blanks, which the
  // comparison includes.
  EXPECT_NE(out.find("2.03      Various minor fixes\n3/23/05  \n"), std::string::npos);
  // The option just prints; the format is still the default and the given drawing remains to be
  // converted.
  EXPECT_EQ(p.OutputFormat, 1016);
}

// Which list survives depends on the pair. Between layers on and layers off the first one given
// wins. Between a layer list and a part list the layer list wins in the orders tried here, even
// when it comes second. The losing list has to be empty, so that later code does not find both
// filled, and a message names it.
TEST_F(CommonParserTest, LayerListsExcludeEachOther)
{
  CParseCommandLine a;
  std::string out = parseCaptured(a, {"plan.dwg", "-LON=A", "-LOFF=B"});
  EXPECT_EQ(s(a.LayersOn), "A");
  EXPECT_EQ(s(a.LayersOff), "");
  EXPECT_NE(out.find("Layers Off and Layers On are mutually exclusive, ignoring second defined: Layers Off"),
            std::string::npos);
  CParseCommandLine b;
  // -PON is accepted at first and then cleared by the later -LAYERS_OFF, so the message speaks of
  // Part On/Off although that option came first.
  out = parseCaptured(b, {"plan.dwg", "-PON=X", "-LAYERS_OFF=B"});
  EXPECT_EQ(s(b.LayersOff), "B");
  EXPECT_EQ(s(b.PartOn), "");
  EXPECT_NE(out.find("Layers Off and Part On/Off are mutually exclusive, ignoring Part On/Off"), std::string::npos);
  CParseCommandLine c;
  out = parseCaptured(c, {"plan.dwg", "-LOFF=B", "-PART_ON=X"});
  EXPECT_EQ(s(c.PartOn), "");
  EXPECT_NE(out.find("Layers Off/On and Part On are mutually exclusive, ignoring Part On"), std::string::npos);
  CParseCommandLine d;
  out = parseCaptured(d, {"plan.dwg", "-LON=A", "-POFF=X"});
  EXPECT_EQ(s(d.PartOff), "");
  EXPECT_NE(out.find("Layers Off/On and Part Off are mutually exclusive, ignoring Part Off"), std::string::npos);
  CParseCommandLine e;
  // Giving the same list twice is no conflict: the second value replaces the first and is not
  // joined to it.
  parseArgs(e, {"plan.dwg", "-LOFF=a", "-LOFF=b"});
  EXPECT_EQ(s(e.LayersOff), "b");
}

// The long and short spellings of an option differ when the value is missing. -BATTR stores
// "**EMPTY**" and -BA an empty text; a bare -BLOCKNAME keeps the earlier "Door" while a bare -BN
// clears it; a bare -SOLIDHATCH keeps "ANSI31". Treating them as plain synonyms would break these
// cases. -BLOCKS takes NO and OFF alike, and an unknown word leaves the state as it was, here off
// from -NOBLOCKS.
TEST_F(CommonParserTest, BlockAttributeAndHatchOptions)
{
  // The value "*all*" sets a flag and leaves the list of handle layers empty. A list of names
  // given after -HLALL takes the flag back, so the two do not hold together.
  runCases({
    {{"-BLOCKS=YES"}, [](auto& p) { EXPECT_TRUE(p.Blocks); }},
    {{"-BLOCKS=NO"}, [](auto& p) { EXPECT_FALSE(p.Blocks); }},
    {{"-BLOCKS=OFF"}, [](auto& p) { EXPECT_FALSE(p.Blocks); }},
    {{"-NOBLOCKS", "-BLOCKS=maybe"}, [](auto& p) { EXPECT_FALSE(p.Blocks); }},
    {{"-BATTR"}, [](auto& p) { EXPECT_EQ(s(p.BlankAttributes), "**EMPTY**"); }},
    {{"-BA"}, [](auto& p) { EXPECT_EQ(s(p.BlankAttributes), ""); }},
    {{"-hlayers=*all*"}, [](auto& p) { EXPECT_TRUE(p.HandleLayersAll); EXPECT_TRUE(p.HandleLayers.isEmpty()); }},
    {{"-HLALL", "-hlayers=Walls"}, [](auto& p) { EXPECT_FALSE(p.HandleLayersAll); EXPECT_EQ(s(p.HandleLayers), "Walls"); }},
    {{"-BLOCKNAME=Door", "-BLOCKNAME"}, [](auto& p) { EXPECT_EQ(s(p.BlockName), "Door"); }},
    {{"-BN=Door", "-BN"}, [](auto& p) { EXPECT_EQ(s(p.BlockName), ""); }},
    {{"-TAG=W", "-TG=H"}, [](auto& p) { EXPECT_EQ(s(p.AttributeName), "H"); }},
    {{"-BK=a;b"}, [](auto& p) { EXPECT_EQ(s(p.bList), "a;b"); EXPECT_TRUE(p.bListSet); }},
    {{"-HATCHSCALE=2.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.HatchScale, 2.5); }},
    {{"-HS"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.HatchScale, 1.0); }},
    {{"-SOLIDHATCH=ANSI31", "-SOLIDHATCH"}, [](auto& p) { EXPECT_EQ(s(p.SolidHatch), "ANSI31"); }},
    {{"-SH"}, [](auto& p) { EXPECT_EQ(s(p.SolidHatch), ""); EXPECT_EQ(p.Sharpen, 0); }},
    {{"-HATCH=SOLID", "-nohatch", "-IP", "-DG", "-BL", "-OL", "-AL", "-IA"}, [](auto& p) {
       EXPECT_EQ(p.DefaultHatch.str(), "SOLID");
       // Joining the flags with && keeps the case short, but a failure does not tell which of them
       // is off.
       EXPECT_TRUE(p.NoHatch && p.IgnorePoints && p.ProcessGroups && p.BreakByLayer && p.OL && p.AllLayers &&
                   p.AllAttributes);
     }},
    {{"-IGNORE_BLOCKS=X", "-handlebased", "-LISTAREA", "-redline=r.xml"}, [](auto& p) {
       EXPECT_EQ(s(p.IgnoreBlocks), "X");
       EXPECT_TRUE(p.HandleBased && p.ListArea && p.Redline);
       // One option sets two members, the Redline flag and the file name.
       EXPECT_EQ(s(p.RedlineFile), "r.xml");
     }},
  });
}

// The same format can carry different side effects depending on how it is asked for. -F=svg and
// -SVG both give 1016, but the minimum line width is 0.6 for the first and 0.5 for the second.
// -F=RPDF gives 1007 with RasterPDF set, while -RPDF gives 2017 without it and in ColorMode 1. An
// unknown format stores 0 and keeps its text as the extension.
TEST_F(CommonParserTest, FormatAndColourOptions)
{
  // Some format names stand for another extension or more settings: "jpg0" becomes "jpg" with
  // quality 2, and "ccitt" becomes "tiff" in ColorMode 1. For backgrounds, a number beyond the
  // range such as 300 gives 255, but an unknown word such as Pink leaves the earlier 0. -B=GREY
  // sets the background to 254, whereas -GREY sets the colour mode and leaves the background at
  // 255.
  runCases({
    {{"-F=svg"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.6); }},
    {{"-SVG"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.5); }},
    {{"-F=SIMPLESVG"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_EQ(s(p.FormatExt), "dwf"); }},
    {{"-SIMPLESVG"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1018); }},
    {{"-F=1018"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 1018); }},
    {{"-F=XYZ"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 0); EXPECT_EQ(s(p.FormatExt), "XYZ"); }},
    {{"-F"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 0); EXPECT_EQ(s(p.FormatExt), ""); }},
    {{"-F=Png"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2001); EXPECT_EQ(s(p.FormatExt), "Png"); }},
    {{"-F=RPDF"}, [](auto& p) {
       EXPECT_EQ(p.OutputFormat, 1007);
       EXPECT_TRUE(p.RasterPDF);
       // 2001 is what a raster PDF gets when no image type was chosen before. In the next case
       // -RFMT=jpg comes first, and its 2000 is kept.
       EXPECT_EQ(p.ImageType, 2001);
       EXPECT_EQ(p.ColorMode, 0);
     }},
    {{"-RFMT=jpg", "-F=RPDF"}, [](auto& p) { EXPECT_EQ(p.ImageType, 2000); }},
    {{"-RPDF"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2017); EXPECT_EQ(p.ColorMode, 1); EXPECT_FALSE(p.RasterPDF); }},
    {{"-F=jpg0"}, [](auto& p) { EXPECT_EQ(p.JPEGQuality, 2); EXPECT_EQ(s(p.FormatExt), "jpg"); }},
    {{"-F=ccitt"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2103); EXPECT_EQ(s(p.FormatExt), "tiff"); EXPECT_EQ(p.ColorMode, 1); }},
    {{"-F=WINFAX"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2108); EXPECT_EQ(s(p.FormatExt), "wfx"); }},
    {{"-CALS"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2101); EXPECT_EQ(p.ColorMode, 1); }},
    {{"-JSR"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2018); EXPECT_EQ(p.ImageType, 2001); }},
    {{"-G4"}, [](auto& p) { EXPECT_EQ(p.OutputFormat, 2102); EXPECT_EQ(s(p.FormatExt), "g4"); }},
    {{"-JS"}, [](auto& p) {
       EXPECT_EQ(p.OutputFormat, 1023);
       // This format brings its own size, so DefaultSize has to be off just as if the user had
       // given a width.
       EXPECT_EQ(p.Width, 3000);
       EXPECT_FALSE(p.DefaultSize);
       EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.6);
     }},
    {{"-BACKGROUND=Cyan"}, [](auto& p) { EXPECT_EQ(p.Background, 4); }},
    {{"-BACKGROUND=7"}, [](auto& p) { EXPECT_EQ(p.Background, 7); }},
    {{"-BACKGROUND=300"}, [](auto& p) { EXPECT_EQ(p.Background, 255); }},
    {{"-B=0", "-BACKGROUND=Pink"}, [](auto& p) { EXPECT_EQ(p.Background, 0); }},
    {{"-B=R"}, [](auto& p) { EXPECT_EQ(p.Background, 0); }},
    {{"-B=GREY"}, [](auto& p) { EXPECT_EQ(p.Background, 254); EXPECT_EQ(p.ColorMode, 0); }},
    {{"-GREY"}, [](auto& p) { EXPECT_EQ(p.ColorMode, 2); EXPECT_EQ(p.Background, 255); }},
    {{"-BLACK", "-MONO"}, [](auto& p) { EXPECT_EQ(p.Background, 0); EXPECT_EQ(p.ColorMode, 1); }},
    {{"-HP"}, [](auto& p) { EXPECT_EQ(p.Precision, 0); EXPECT_FALSE(p.HighRes); }},
    {{"-HP=2"}, [](auto& p) { EXPECT_EQ(p.Precision, 2); EXPECT_TRUE(p.HighRes); }},
    {{"-PREC=5"}, [](auto& p) { EXPECT_EQ(p.Precision, 2); }},
    {{"-LOW", "-PREC=hi"}, [](auto& p) { EXPECT_EQ(p.Precision, 2); }},
    {{"-PREC"}, [](auto& p) { EXPECT_EQ(p.Precision, 0); }},
    {{"-MEDIUM", "-HIRES"}, [](auto& p) { EXPECT_EQ(p.Precision, 1); EXPECT_TRUE(p.HighRes); }},
  });
}

// A question mark as the value asks for the list instead of a format. The -1 that is stored
// matches no format number used in these tests, and HelpRequested reports the run as a request for
// help, which is why no drawing has to be given.
TEST_F(CommonParserTest, FormatListIsPrintedAndStoresMinusOne)
{
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"-F=?"});
  EXPECT_EQ(p.OutputFormat, -1);
  EXPECT_TRUE(p.HelpRequested());
  // Ties the heading to the first entry, and the next check ties the last entry to the closing
  // line, so nothing may be printed between them.
  EXPECT_NE(out.find("\n<<< Output Format List >>>\npdf - Acrobat PDF\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cals - CALS Raster Type 1\n<<< End of Output Format List >>>\n\n"), std::string::npos);
}

// A missing value and the word ON are turned into digits for -VIEW, so the names become "0" and
// "1", but -LAYOUT keeps "Off" as a name. The first equals sign ends the option name, which lets a
// layout be called "A=B". A view name sets SpaceMode to 13 unless a space was chosen before: after
// -MODEL it stays at 1.
TEST_F(CommonParserTest, ViewAndSizeOptions)
{
  // A rotation of 45 is not taken and leaves 0, while 90 and 270 are. An orientation of 2 keeps
  // the earlier 1. -SIZE fills both width and height and turns DefaultSize off, and even a bare
  // -WIDTH turns it off, with a width of 0.
  runCases({
    {{"-VIEW=Plan"}, [](auto& p) { EXPECT_EQ(s(p.ViewName), "Plan"); EXPECT_EQ(p.SpaceMode, 13); }},
    {{"-VIEW"}, [](auto& p) { EXPECT_EQ(s(p.ViewName), "0"); }},
    {{"-VIEW=ON"}, [](auto& p) { EXPECT_EQ(s(p.ViewName), "1"); }},
    {{"-MODEL", "-VN=Plan"}, [](auto& p) { EXPECT_EQ(s(p.ViewName), "Plan"); EXPECT_EQ(p.SpaceMode, 1); }},
    {{"-LAYOUT=Off"}, [](auto& p) { EXPECT_EQ(s(p.LayoutName), "Off"); EXPECT_EQ(p.SpaceMode, 12); }},
    {{"-LAY=A=B"}, [](auto& p) { EXPECT_EQ(s(p.LayoutName), "A=B"); }},
    {{"-ORNT=-1"}, [](auto& p) { EXPECT_EQ(p.Orientation, -1); }},
    {{"-R=1", "-ORNT=2"}, [](auto& p) { EXPECT_EQ(p.Orientation, 1); }},
    {{"-ROT=45"}, [](auto& p) { EXPECT_EQ(p.Rotation, 0); }},
    {{"-ROT=270"}, [](auto& p) { EXPECT_EQ(p.Rotation, 270); }},
    {{"-RO=90"}, [](auto& p) { EXPECT_EQ(p.Rotation, 90); }},
    {{"-SIZE=1200"}, [](auto& p) { EXPECT_EQ(p.Width, 1200); EXPECT_EQ(p.Height, 1200); EXPECT_FALSE(p.DefaultSize); }},
    {{"-WIDTH"}, [](auto& p) { EXPECT_EQ(p.Width, 0); EXPECT_FALSE(p.DefaultSize); }},
    {{"-RHT=640"}, [](auto& p) { EXPECT_EQ(p.Height, 640); }},
    {{"-UNIFIED", "-ALL"}, [](auto& p) {
       EXPECT_TRUE(p.Unified);
       EXPECT_EQ(s(p.ViewName), "*ALL*");
       // The choice of all views is stored twice, as the name "*ALL*" and as mode 3, and both have
       // to agree.
       EXPECT_EQ(p.SpaceMode, 3);
     }},
    {{"-FIRSTSHEET"}, [](auto& p) { EXPECT_EQ(s(p.ViewName), "*FIRSTLAYOUT*"); EXPECT_EQ(p.SpaceMode, 10); }},
    {{"-ONLYVIEWS"}, [](auto& p) { EXPECT_EQ(p.SpaceMode, 7); }},
    {{"-MODELONLY"}, [](auto& p) { EXPECT_EQ(p.SpaceMode, 11); }},
    {{"-SP=M"}, [](auto& p) { EXPECT_EQ(p.SpaceMode, 1); EXPECT_EQ(p.Language, 0); }},
    {{"-SP=paper"}, [](auto& p) { EXPECT_EQ(p.SpaceMode, 2); }},
    {{"-SP=1"}, [](auto& p) { EXPECT_EQ(p.SpaceMode, 1); }},
    {{"-EXTENTS", "-LIST"}, [](auto& p) { EXPECT_TRUE(p.Extents && p.ListViews); }},
    {{"-EXT", "-NOEXTENTS"}, [](auto& p) { EXPECT_FALSE(p.Extents); }},
  });
}

TEST_F(CommonParserTest, OrientationOutOfRangeIsReported)
{
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"plan.dwg", "-ORNT=5"});
  // The message repeats the refused number. 5 lies outside the range from -1 to 1, so Orientation
  // stays at -1.
  EXPECT_NE(out.find("Invalid parameter for Originatation: 5"), std::string::npos) << out;
  EXPECT_EQ(p.Orientation, -1);
}

// DPISet tells that the option was used, not that its value made sense: "abc" and a missing value
// both give 0 with the flag on. A question mark changes nothing, so the 120 before it stays.
// Fractions are cut off, with a point or a comma, so 150.7 and "150,7" both give 150.
TEST_F(CommonParserTest, RasterOptions)
{
  // The image type is found with a leading dot or inside a MIME name, and one that is not
  // supported here, such as tiff, gives 0. The starred -*RWD and -*RHT set the size but leave
  // DefaultSize on, unlike -SIZE and -WIDTH. -RBP is not an option, so the width keeps its default
  // of 2500.
  runCases({
    {{"-DPI=300"}, [](auto& p) { EXPECT_EQ(p.DPI, 300); EXPECT_TRUE(p.DPISet); }},
    {{"-RDPI=150.7"}, [](auto& p) { EXPECT_EQ(p.DPI, 150); }},
    {{"-*RDPI=150,7"}, [](auto& p) { EXPECT_EQ(p.DPI, 150); }},
    {{"-DPI=120", "-DPI=?"}, [](auto& p) { EXPECT_EQ(p.DPI, 120); EXPECT_TRUE(p.DPISet); }},
    {{"-DPI=abc"}, [](auto& p) { EXPECT_EQ(p.DPI, 0); EXPECT_TRUE(p.DPISet); }},
    {{"-DPI"}, [](auto& p) { EXPECT_EQ(p.DPI, 0); EXPECT_TRUE(p.DPISet); }},
    {{"-RFMT=.PNG"}, [](auto& p) { EXPECT_EQ(p.ImageType, 2001); }},
    {{"-RASTERFORMAT=image/png"}, [](auto& p) { EXPECT_EQ(p.ImageType, 2001); }},
    {{"-RFORMAT=tiff"}, [](auto& p) { EXPECT_EQ(p.ImageType, 0); }},
    {{"-BRIGHTNESS=0.25"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.Brightness, 0.25); EXPECT_TRUE(p.BrightnessSet); }},
    {{"-BR"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.Brightness, 0.0); EXPECT_TRUE(p.BrightnessSet); }},
    {{"-QUANTIZE=8"}, [](auto& p) { EXPECT_EQ(p.ColorQuantize, 8); }},
    {{"-CQ=1"}, [](auto& p) { EXPECT_EQ(p.ColorQuantize, 1); }},
    {{"-AUTOTRIM", "-RCC=0", "-*RFC=0", "-ROR=600", "-RQL=90"}, [](auto& p) {
       EXPECT_TRUE(p.AutoTrim);
       // 0 is a proper value for both compression settings and has to be stored as given, not
       // taken for a missing one.
       EXPECT_EQ(p.CCITTCompression, 0);
       EXPECT_EQ(p.FaxCompression, 0);
       EXPECT_EQ(p.ROR, 600);
       EXPECT_EQ(p.JPEGQuality, 90);
     }},
    {{"-*RWD=800", "-*RHT=600"}, [](auto& p) { EXPECT_EQ(p.Width, 800); EXPECT_EQ(p.Height, 600); EXPECT_TRUE(p.DefaultSize); }},
    {{"-RBP=8"}, [](auto& p) { EXPECT_EQ(p.Width, 2500); }},
  });
}

// Metric sizes are stored as 6 plus the number: -A=4 and -A4 give 10, -DIN3 gives 9, a bare -A
// gives 6, and -A=20 gives 26 by the same sum. The joined form -A4 also sets DrawingSizeMode to 1,
// which -A=4 leaves at 0. The letters of -US run from 1 and must be capitals: B gives 2, but b and
// the digit 3 give 0.
TEST_F(CommonParserTest, PaperAndUnitOptions)
{
  // Longer names still match a known size, so LETTERSIZE gives 1 and LEDGER11X17 gives 2. When
  // sizes are repeated the last one stays. The unit options do not share one table: "dm" is 7 for
  // -UNIT but 0 for -UN. An unknown unit does not keep the earlier choice; after -FT it sets Units
  // back to 0.
  runCases({
    {{"-A=4"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 10); EXPECT_EQ(p.DrawingSizeMode, 0); }},
    {{"-A4"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 10); EXPECT_EQ(p.DrawingSizeMode, 1); }},
    {{"-A"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 6); }},
    {{"-A=20"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 26); }},
    {{"-US=B"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 2); }},
    {{"-US=b"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 0); }},
    {{"-US=3"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 0); }},
    {{"-U=E"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 5); }},
    {{"-LETTERSIZE"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 1); }},
    {{"-LEDGER11X17"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 2); }},
    {{"-LEGAL"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 18); }},
    {{"-VARNOK"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 17); }},
    {{"-ARCH_C"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 14); }},
    {{"-DIN3"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 9); }},
    {{"-USD", "-UE"}, [](auto& p) { EXPECT_EQ(p.DrawingSize, 5); }},
    {{"-DRAWSZ=2"}, [](auto& p) { EXPECT_EQ(p.DrawingSizeMode, 2); }},
    {{"-DIN", "-DRAWSZ=5"}, [](auto& p) { EXPECT_EQ(p.DrawingSizeMode, 0); }},
    {{"-PTS"}, [](auto& p) { EXPECT_EQ(p.DrawingSizeMode, 2); }},
    {{"-UNIT=mm"}, [](auto& p) { EXPECT_EQ(p.Units, 5); }},
    {{"-UNIT=dm"}, [](auto& p) { EXPECT_EQ(p.Units, 7); }},
    {{"-UN=dm"}, [](auto& p) { EXPECT_EQ(p.Units, 0); }},
    {{"-UNIT=2"}, [](auto& p) { EXPECT_EQ(p.Units, 2); }},
    {{"-FT", "-UNIT=parsec"}, [](auto& p) { EXPECT_EQ(p.Units, 0); }},
    {{"-METERS"}, [](auto& p) { EXPECT_EQ(p.Units, 8); }},
    {{"-M"}, [](auto& p) { EXPECT_EQ(p.Units, 8); }},
    {{"-IN"}, [](auto& p) { EXPECT_EQ(p.Units, 1); }},
    {{"-CM"}, [](auto& p) { EXPECT_EQ(p.Units, 6); }},
    {{"-MA=12", "-NUI"}, [](auto& p) { EXPECT_EQ(p.Margin, 12); EXPECT_FALSE(p.NUI); }},
  });
}

// A -DENY value is a list whose words may be parted by a comma or a blank, and an opening bracket
// before a word does no harm. Two letters are enough to name a right, as "Hi" and "Ac" show, but
// the single "E" is too short and asks for no protection. A second -DENY adds to the first, so
// both rights end up denied.
TEST_F(CommonParserTest, PdfOptions)
{
  // A bare -TOL stores 0.0 and still sets ToleranceSet, so later code can tell a tolerance of zero
  // from one that was not given. Stamp positions may be negative.
  runCases({
    {{"-DENY=Edit,Copy"}, [](auto& p) { EXPECT_TRUE(p.PreventEdit && p.PreventCopy); EXPECT_FALSE(p.PreventPrint); }},
    {{"-DENY=print annotate"}, [](auto& p) { EXPECT_TRUE(p.PreventPrint && p.PreventAnnotate); }},
    {{"-DENY=E"}, [](auto& p) { EXPECT_FALSE(p.HasPdfProtectionRequest()); }},
    {{"-DENY=(Fill"}, [](auto& p) { EXPECT_TRUE(p.PreventFillForms); }},
    {{"-DENY=Hi", "-DENY=Ac"}, [](auto& p) { EXPECT_TRUE(p.PreventHiResPrint && p.PreventAccessSupport); }},
    {{"-STSZ=1.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.StampSize, 1.5); }},
    {{"-STSZ"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.StampSize, 0.0); }},
    {{"-STX=-20", "-STY=30"}, [](auto& p) { EXPECT_EQ(p.StampX, -20); EXPECT_EQ(p.StampY, 30); }},
    {{"-TOL=0.001"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.Tolerance, 0.001); EXPECT_TRUE(p.ToleranceSet); }},
    {{"-TOL"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.Tolerance, 0.0); EXPECT_TRUE(p.ToleranceSet); }},
    {{"-AUTHOR", "-TITLE=T", "-SUBJECT=S", "-KEYWORDS=K"}, [](auto& p) {
       // An option without a value gives an empty text, not a word such as ON.
       EXPECT_EQ(p.Author.str(), "");
       EXPECT_EQ(p.Title.str(), "T");
       EXPECT_EQ(p.Subject.str(), "S");
       EXPECT_EQ(p.Keywords.str(), "K");
     }},
  });
}

// A language can be picked by name, by a two-letter code or through -LANGUAGE, and all ways lead
// to the same number: French is 7 and German is 6. An unknown language leaves the earlier one in
// place, so -JP followed by "italian" stays at 3.
TEST_F(CommonParserTest, FontAndLineOptions)
{
  // A pen width is a percentage, so 50 is stored as 0.5; zero and negative values are dropped and
  // the factor stays at 1.0. Of the pair "1,0.3" the second number becomes the minimum line width,
  // and ON counts as 1.0. A missing value has no common fallback: -LTS becomes 0.0 and -LTD 0.125.
  runCases({
    {{"-LANGUAGE=French"}, [](auto& p) { EXPECT_EQ(p.Language, 7); }},
    {{"-FRENCH"}, [](auto& p) { EXPECT_EQ(p.Language, 7); }},
    {{"-FR"}, [](auto& p) { EXPECT_EQ(p.Language, 7); }},
    {{"-GE"}, [](auto& p) { EXPECT_EQ(p.Language, 6); }},
    {{"-LANGUAGE=de"}, [](auto& p) { EXPECT_EQ(p.Language, 6); }},
    {{"-DEUTCH"}, [](auto& p) { EXPECT_EQ(p.Language, 6); }},
    {{"-KOREAN"}, [](auto& p) { EXPECT_EQ(p.Language, 4); }},
    {{"-LANGUAGE=english"}, [](auto& p) { EXPECT_EQ(p.Language, 1); }},
    {{"-JP", "-LANGUAGE=italian"}, [](auto& p) { EXPECT_EQ(p.Language, 3); }},
    {{"-ES"}, [](auto& p) { EXPECT_EQ(p.Language, 8); }},
    {{"-FONT=Times", "-DI=TimesI"}, [](auto& p) {
       EXPECT_EQ(s(p.DefaultFont), "Times");
       EXPECT_EQ(s(p.DefaultItalicFont), "TimesI");
     }},
    {{"-lwmin=0.25"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.25); }},
    {{"-lwmin=1,0.3"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.3); }},
    {{"-lwmin=ON"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 1.0); }},
    {{"-fsmin=2.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.MinFontSize, 2.5); }},
    {{"-PW=50"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.PenWidthScale, 0.5); }},
    {{"-PW=0", "-PW=-5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.PenWidthScale, 1.0); }},
    {{"-LTS"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.LineTypeScale, 0.0); }},
    {{"-LTD"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.LineTypeDivisor, 0.125); }},
    {{"-LTD=0.5", "-LS=1.5", "-FS=3", "-LW=2"}, [](auto& p) {
       EXPECT_DOUBLE_EQ(p.LineTypeDivisor, 0.5);
       EXPECT_DOUBLE_EQ(p.LineSpacing, 1.5);
       EXPECT_DOUBLE_EQ(p.MinFontSize, 3.0);
       EXPECT_DOUBLE_EQ(p.LineWidthScale, 2.0);
     }},
    {{"-MD=4", "-MG=0.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.MaxDashSize, 4.0); EXPECT_DOUBLE_EQ(p.MaxGapSize, 0.5); }},
    {{"-STROKE", "-NOTEXTSCALE"}, [](auto& p) { EXPECT_TRUE(p.StrokeText && p.NoTextScale); }},
  });
}

TEST_F(CommonParserTest, MissingValuesPrintTheirMessages)
{
  CParseCommandLine p;
  // -ML stands twice to show that the message comes once for each use. The check on it looks for
  // the two lines next to each other, so nothing may be printed between them.
  const std::string out = parseCaptured(p, {"plan.dwg", "-lwmin", "-ML", "-ML", "-MD", "-MG", "-fsmin", "-WM_ANGLE", "-LANGUAGE"});
  EXPECT_NE(out.find("ERROR: No Value given for LWMIN parameter\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR: No Value given for ML parameter\nERROR: No Value given for ML parameter\n"),
            std::string::npos);
  EXPECT_NE(out.find("ERROR: No Value given for MD parameter\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR: No Value given for MG parameter\n"), std::string::npos);
  // The message uses the short name FS although the option was written as -fsmin.
  EXPECT_NE(out.find("ERROR: No Value given for FS parameter\n"), std::string::npos);
  EXPECT_NE(out.find("ERROR: No Value given for WM_ANGLE parameter\n"), std::string::npos);
  EXPECT_NE(out.find("Unrecognized Default Unicode Language"), std::string::npos);
  // A use without a value must leave the setting alone, so after three of them the line width is
  // still the default 0.5.
  EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.5);
}

// An angle ending in "d" is in degrees and is multiplied by 0.017453: 45 gives 0.785385, which the
// narrow tolerance of 1e-12 tells apart from a conversion with a more exact pi. Without the "d"
// the number is stored as it is, and "d45" does not start with a number and gives 0.0. The colour
// number beats the RGB text in either order, and the RGB text ends up empty.
TEST_F(CommonParserTest, WatermarkAndViewerOptions)
{
  // A -PDK value out of range and an unknown -PENDRAKE name both set the mode back to 0, even
  // after a valid 3. -STRICTURL and -SU turn Strict off, not on. A tool tip option sets two flags,
  // one for the feature and one that records the request.
  runCases({
    {{"-WM_ANGLE=45d"}, [](auto& p) { EXPECT_NEAR(p.WMAngle, 0.785385, 1e-12); }},
    {{"-WM_ANGLE=0.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.WMAngle, 0.5); }},
    {{"-WM_ANGLE=d45"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.WMAngle, 0.0); }},
    {{"-WM_SIZE=12.5"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.WMHeight, 12.5); }},
    {{"-WM_HEIGHT=ON"}, [](auto& p) { EXPECT_DOUBLE_EQ(p.WMHeight, 1.0); }},
    {{"-WM_RGB=255,0,0"}, [](auto& p) { EXPECT_EQ(p.WMRGB, "255,0,0"); }},
    {{"-WM_RGB=255,0,0", "-WM_COLOR=1"}, [](auto& p) { EXPECT_EQ(p.WMRGB, ""); EXPECT_EQ(p.WMColor, 1); }},
    {{"-WM_COLOR=1", "-WM_RGB=0,0,255"}, [](auto& p) { EXPECT_EQ(p.WMRGB, ""); }},
    {{"-WM_CONTENTS=Draft", "-WM_X=10", "-WM_YPOS=20", "-WM_FONT=Arial", "-WM_ANCHOR=c", "-WM_LAYOUT=L1"},
     [](auto& p) {
       EXPECT_EQ(s(p.WMContents), "Draft");
       // Positions are kept as text, so they are compared with strings and not with numbers.
       EXPECT_EQ(p.WMX, "10");
       EXPECT_EQ(p.WMY, "20");
       EXPECT_EQ(p.WMTextStyle, "Arial");
       EXPECT_EQ(p.WMAnchor, "c");
       EXPECT_EQ(p.WMLayout, "L1");
     }},
    {{"-PENDRAKE=24x36color"}, [](auto& p) { EXPECT_EQ(p.PdkMode, 2); }},
    {{"-PDK=3"}, [](auto& p) { EXPECT_EQ(p.PdkMode, 3); }},
    {{"-PDK=3", "-PDK=9"}, [](auto& p) { EXPECT_EQ(p.PdkMode, 0); }},
    {{"-PDK=3", "-PENDRAKE=Other"}, [](auto& p) { EXPECT_EQ(p.PdkMode, 0); }},
    {{"-STRICTURL"}, [](auto& p) { EXPECT_FALSE(p.Strict); }},
    {{"-SU"}, [](auto& p) { EXPECT_FALSE(p.Strict); }},
    {{"-TOOLTIPS"}, [](auto& p) { EXPECT_TRUE(p.ToolTips && p.ToolTipsRequested); }},
    {{"-TT"}, [](auto& p) { EXPECT_TRUE(p.ToolTips && p.ToolTipsRequested); }},
    {{"-PAGENUMBER=3"}, [](auto& p) { EXPECT_EQ(p.PageNumber, 3); }},
    {{"-PG=4", "-PTC", "-WM=Mark"}, [](auto& p) {
       EXPECT_EQ(p.PageNumber, 4);
       // PTC is a number, and the bare option gives it 1.
       EXPECT_EQ(p.PTC, 1);
       EXPECT_EQ(s(p.Watermark), "Mark");
     }},
    {{"-TL=T", "-RL=R", "-RA=A", "-SL", "-SHORT", "-POSTFIX", "-JSUnicode", "-COMPARE=c", "-ND=n"},
     [](auto& p) {
       EXPECT_EQ(s(p.TLayers), "T");
       EXPECT_EQ(s(p.RLayers), "R");
       EXPECT_EQ(s(p.roomAtt), "A");
       EXPECT_TRUE(p.SLMode && p.Short && p.Postfix && p.JSUnicode);
       EXPECT_EQ(s(p.Compare), "c");
       EXPECT_EQ(s(p.NodeMap), "n");
     }},
  });
}

// Covers the messages for two rules of the test above, where runCases throws the output away. The
// ignored RGB value and the refused Pendrake mode are both reported in one run, so the first
// message does not stop the parser.
TEST_F(CommonParserTest, WatermarkAndPendrakeMessages)
{
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"plan.dwg", "-WM_COLOR=1", "-WM_RGB=1,2,3", "-PDK=9"});
  EXPECT_NE(out.find("wm_color and wm_rgb are mutually exclusive, wm_color is used"), std::string::npos);
  EXPECT_NE(out.find("Unrecognized Pendrake Parameter, using \"None\""), std::string::npos);
}
