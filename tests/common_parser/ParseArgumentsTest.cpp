/*
 * Runs lists of command-line arguments through the parser and compares its public fields with the
 * expected names, numbers and paths. The lists go through parseArgs, which puts a program name in
 * front, and texts are turned to UTF-8 before they are compared. A new CParseCommandLine for each
 * list keeps the fields of one case out of the next. Two tests call the option splitting and
 * folder helpers directly, without a parser.
 */
#include <cstdlib>

#include "ParserTestSupport.h"

TEST_F(CommonParserTest, PositionalNamesAndDerivedOutput)
{
  struct Case { std::vector<std::string> args; const char* input; const char* output; };
  // A bare "-i" takes the next argument whatever it looks like: "-f=svg" becomes the input name,
  // and ".svg" is appended because that name has no ending to replace. An output option without a
  // value leaves the output empty, while no output option at all derives plan.svg from plan.dwg.
  const Case cases[] = {
    {{"plan.dwg", "plan.svg", "-f=svg"}, "plan.dwg", "plan.svg"},
    {{"plan.dwg", "-f=png"}, "plan.dwg", "plan.png"},
    {{"plan.dwg"}, "plan.dwg", "plan.svg"},
    {{"/data/plan.dwg", "/out/x.pdf"}, "/data/plan.dwg", "/out/x.pdf"},
    // A plain name after an option is that option's value.
    {{"-f=svg", "plan.dwg"}, "", ""},
    {{"-i", "-f=svg"}, "-f=svg", "-f=svg.svg"},
    {{"-i", "plan.dwg"}, "plan.dwg", "plan.svg"},
    {{"-i=a.dwg", "-o=b.pdf"}, "a.dwg", "b.pdf"},
    {{"-I=a.dwg", "-O"}, "a.dwg", ""},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    parseArgs(p, c.args);
    EXPECT_EQ(utf8(p.InputFile), c.input) << c.args[0];
    EXPECT_EQ(utf8(p.OutputFile), c.output) << c.args[0];
  }
}

TEST_F(CommonParserTest, SplitValuesAreJoinedToTheirOption)
{
  CParseCommandLine p;
  parseArgs(p, {"plan.dwg", "-layers_off", "A", "B", "-f", "png"});
  EXPECT_EQ(utf8(p.LayersOff), "A=B");
  EXPECT_EQ(p.OutputFormat, 2001);
  // A value split off after its option's own "=" gets no second one.
  struct Case { std::vector<std::string> args; const char* input; const char* output; const char* layers; };
  // "-loff=A=" followed by "B" gives A=B and not A==B. Unlike the bare "-i" above, "-loff=" does
  // not swallow a following option, so the layers stay empty and "-f=png" still sets the output
  // ending.
  const Case cases[] = {
    {{"-i=", "a.dwg", "-o=", "b.pdf"}, "a.dwg", "b.pdf", ""},
    {{"plan.dwg", "-loff=", "A", "B"}, "plan.dwg", "plan.svg", "A=B"},
    {{"plan.dwg", "-loff=A=", "B"}, "plan.dwg", "plan.svg", "A=B"},
    {{"plan.dwg", "-loff=", "-f=png"}, "plan.dwg", "plan.png", ""},
    // Empty arguments after the names are no values.
    {{"plan.dwg", "out.pdf", "-f=pdf", "", "-loff=A", ""}, "plan.dwg", "out.pdf", "A"},
    {{"plan.dwg", "-loff", "", "A"}, "plan.dwg", "plan.svg", "A"},
  };
  for (const Case& c : cases) {
    CParseCommandLine q;
    parseArgs(q, c.args);
    // args[1] labels a failure, so a new row needs at least two arguments.
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(utf8(q.InputFile), c.input);
    EXPECT_EQ(utf8(q.OutputFile), c.output);
    EXPECT_EQ(utf8(q.LayersOff), c.layers);
  }
  CParseCommandLine e;
  parseArgs(e, {"plan.dwg", "out.pdf", "-f=pdf", ""});
  EXPECT_EQ(e.OutputFormat, 1007);
  EXPECT_EQ(utf8(e.FormatExt), "pdf");
}

TEST_F(CommonParserTest, ArgumentRepairs)
{
  struct Case { const char* argument; const char* layers; };
  // The dash literals are split before "b" because b is a hexadecimal digit and would otherwise be
  // read as part of the \x93 escape.
  const Case cases[] = {
    {"-loff=A%2520B", "A B"},           // %25 comes after %20: a second pass makes the blank
    {"-loff=A%41", "A%41"},             // only %20 to %29 are escapes
    {"-loff=%22x%29", "\"x)"},
    {"\xE2\x80\x93loff=dash", "dash"},  // en dash leader
    {"\xE2\x80\x94loff=a\xE2\x80\x93" "b", "a\xE2\x80\x93" "b"},  // em dash leader, later dash kept
    {"-loff=C:\\x\\y", "C:/x/y"},       // every backslash becomes a slash
    {"\\loff=back", "back"},            // a backslash leader becomes "/"
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    parseArgs(p, {"plan.dwg", c.argument});
    EXPECT_EQ(utf8(p.LayersOff), c.layers) << c.argument;
  }
}

TEST_F(CommonParserTest, SplitOptionTextTable)
{
  struct Case { const char* option; const char* name; int number; const char* text; bool inRange; };
  // The name ends at the first "=", so "a=b=c" keeps "b=c" as text. Switch words become 1 or 0 and
  // leave the text empty. Text that is no whole number, such as "12px", gives 0 and still counts
  // as in range; only a number that does not fit an int, from 2147483648 up, clears inRange.
  const Case cases[] = {
    {"f=ON", "f", 1, "", true},          {"f=true", "f", 1, "", true},
    {"f=Off", "f", 0, "", true},         {"f=FALSE", "f", 0, "", true},
    {"dpi=150", "dpi", 150, "150", true}, {"x=0.5", "x", 0, "0.5", true},
    {"m=70000", "m", 70000, "70000", true}, {"m=-12", "m", -12, "-12", true},
    {"m=99999999999", "m", 0, "99999999999", false},
    {"m=2147483647", "m", 2147483647, "2147483647", true},
    {"m=-2147483648", "m", -2147483648, "-2147483648", true},
    {"m=2147483648", "m", 0, "2147483648", false},
    {"a=b=c", "a", 0, "b=c", true},      {"=x", "", 0, "x", true},
    {"flag", "flag", 0, "", true},       {"v=12px", "v", 0, "12px", true},
  };
  for (const Case& c : cases) {
    OdString name;
    OdString text;
    int number = 0;
    bool inRange = true;
    splitOptionText(OdString(c.option), name, number, text, inRange);
    EXPECT_EQ(utf8(name), c.name) << c.option;
    EXPECT_EQ(number, c.number) << c.option;
    EXPECT_EQ(utf8(text), c.text) << c.option;
    EXPECT_EQ(inRange, c.inRange) << c.option;
  }
}

TEST_F(CommonParserTest, AddFolderSeparatorTable)
{
  struct Case { const char* in; const char* out; };
  // Trailing blanks and quotes are cut before the separator is added, and a path written with
  // backslashes gets a backslash. A blank text has to stay empty: with a separator added it would
  // name the root folder.
  const Case cases[] = {
    {"C:\\data", "C:\\data\\"}, {"/srv/dwg", "/srv/dwg/"}, {"/srv/dwg/", "/srv/dwg/"},
    {"/srv/dwg  ", "/srv/dwg/"}, {"/srv/dwg\"", "/srv/dwg/"}, {"/srv/dwg'", "/srv/dwg/"},
    {"   ", ""}, {"plan", "plan/"}, {"", ""}};
  for (const Case& c : cases) {
    OdString folder(c.in);
    addFolderSeparator(folder);
    EXPECT_EQ(utf8(folder), c.out) << c.in;
  }
}

TEST_F(CommonParserTest, SubDirectoriesSplitFoldersFromNames)
{
  CParseCommandLine p;
  parseArgs(p, {"-i=/in/a/plan.dwg", "-SUB"});
  // The output name is derived from the input with its folder, so both directories are /in/a/ and
  // the file fields hold bare names.
  EXPECT_EQ(utf8(p.InputDirectory), "/in/a/");
  EXPECT_EQ(utf8(p.InputFile), "plan.dwg");
  EXPECT_EQ(utf8(p.OutputDirectory), "/in/a/");
  EXPECT_EQ(utf8(p.OutputFile), "plan.svg");
}

TEST_F(CommonParserTest, PlotStyleTableFromEnvironmentOnlyWhenNoOptionGaveOne)
{
  // The variable belongs to the whole process and would reach later tests, so it is removed at the
  // end. The checks between are EXPECT, not ASSERT, because a failing ASSERT would return before
  // that.
  setenv("CTBFILE", "/env/mono.ctb", 1);
  CParseCommandLine a;
  parseArgs(a, {"plan.dwg"});
  EXPECT_EQ(utf8(a.CTBFileName), "/env/mono.ctb");
  CParseCommandLine b;
  parseArgs(b, {"plan.dwg", "-ctb=/opt/acad.ctb"});
  EXPECT_EQ(utf8(b.CTBFileName), "/opt/acad.ctb");
  unsetenv("CTBFILE");
}

TEST_F(CommonParserTest, ResetOptionZAndSecondDefaults)
{
  // Options act in the order given: "-Z" after "-f=png" puts the format back to 1000 and the
  // derived ending to dwf, while "-f=png" after "-Z" wins with 2001.
  CParseCommandLine a;
  parseArgs(a, {"plan.dwg", "-f=png", "-Z"});
  EXPECT_EQ(a.OutputFormat, 1000);
  EXPECT_EQ(a.Width, 1000);
  EXPECT_EQ(a.Version, 4);
  EXPECT_EQ(utf8(a.OutputFile), "plan.dwf");
  CParseCommandLine b;
  parseArgs(b, {"plan.dwg", "-Z", "-f=png"});
  EXPECT_EQ(b.OutputFormat, 2001);
  EXPECT_EQ(utf8(b.FormatExt), "png");
  CParseCommandLine c;
  parseArgs(c, {"plan.dwg"});
  // Without a format option FormatExt reads dwf, although the same argument list derives the
  // output name plan.svg in the first test. The two fields have to be checked separately.
  EXPECT_EQ(utf8(c.FormatExt), "dwf");
}

TEST_F(CommonParserTest, StampNameIsTheRawRest)
{
  CParseCommandLine p;
  parseArgs(p, {"plan.dwg", "-STAMP=logo=1.png"});
  EXPECT_EQ(utf8(p.StampName), "logo=1.png");
}

TEST_F(CommonParserTest, HelpRequestsPrintTheHelpAndAreReported)
{
  // The same help text is expected from every spelling in turn, which is why the loop uses
  // parseCaptured: it turns on debugMode, so repeated lines are printed again.
  const std::vector<std::vector<std::string>> requests = {{"?"}, {"-?"}, {"/?"}, {"--help"}, {"-HELP"}};
  for (const auto& args : requests) {
    CParseCommandLine p;
    const std::string out = parseCaptured(p, args);
    EXPECT_TRUE(p.HelpRequested()) << args[0];
    EXPECT_NE(out.find("Parameters"), std::string::npos) << args[0];
    EXPECT_NE(out.find("License Notices"), std::string::npos) << args[0];
  }
  CParseCommandLine plain;
  parseArgs(plain, {"plan.dwg"});
  EXPECT_FALSE(plain.HelpRequested());
}

TEST_F(CommonParserTest, CurrentOptionTextHoldsTheLastOption)
{
  CParseCommandLine p;
  parseArgs(p, {"plan.dwg", "-LAYOUT=On"});
  // The text is kept without its leader and in the case it was typed. The fixture does not reset
  // this global, so a test must parse first and then read it.
  EXPECT_EQ(utf8(currentOptionText), "LAYOUT=On");
}

TEST_F(CommonParserTest, SlashLeadersNameOptionsButPathsStayValues)
{
  struct Case { std::vector<std::string> args; const char* input; const char* output; int format; const char* xref; };
  // A slash word counts as an option only if the parser knows the name: "/F=PNG" sets a format,
  // but "/BACKUP" becomes the output file. A format option does not change an output name that was
  // given, and an output name ending in pdf does not change the format number, which stays 1016.
  // The dot in ".gif" is dropped, and the xref folder gets its closing slash.
  const Case cases[] = {
    {{"plan.dwg", "/F=PNG"}, "plan.dwg", "plan.png", 2001, ""},
    {{"plan.dwg", "\\f=.gif"}, "plan.dwg", "plan.gif", 2002, ""},
    {{"/data/plan.dwg", "/out/plan.svg", "/f=pdf"}, "/data/plan.dwg", "/out/plan.svg", 1007, ""},
    {{"plan.dwg", "-xp", "/srv/fonts"}, "plan.dwg", "plan.svg", 1016, "/srv/fonts/"},
    {{"plan.dwg", "-XPATH", "/data"}, "plan.dwg", "plan.svg", 1016, "/data/"},
    {{"/plan.dwg", "/BACKUP"}, "/plan.dwg", "/BACKUP", 1016, ""},
    {{"/i=/in/a.dwg", "/O=/out/b.pdf"}, "/in/a.dwg", "/out/b.pdf", 1016, ""},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    parseArgs(p, c.args);
    EXPECT_EQ(utf8(p.InputFile), c.input) << c.args[1];
    EXPECT_EQ(utf8(p.OutputFile), c.output) << c.args[1];
    EXPECT_EQ(p.OutputFormat, c.format) << c.args[1];
    EXPECT_EQ(utf8(p.XrefPath), c.xref) << c.args[1];
  }
}

TEST_F(CommonParserTest, QuestionMarkIsNeverAFileName)
{
  // The two lists put "?" where an input name and then an output name would stand.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"?"},
                                              std::vector<std::string>{"plan.dwg", "?"}}) {
    CParseCommandLine p;
    parseCaptured(p, args);
    EXPECT_TRUE(p.HelpRequested());
    EXPECT_NE(utf8(p.InputFile), "?");
    EXPECT_NE(utf8(p.OutputFile), "?");
  }
}

TEST_F(CommonParserTest, LongArgumentListsAreJoinedInLinearTime)
{
  std::vector<std::string> args{"plan.dwg", "-loff"};
  // The joined text has 128889 characters. Building it anew for each added value would copy more
  // than a billion characters in total.
  for (int i = 0; i < 20000; ++i)
    args.push_back("L" + std::to_string(i));
  CParseCommandLine p;
  parseArgs(p, args);
  const std::string layers = utf8(p.LayersOff);
  // rfind with position 0 tests only the start of the text. Together with the last seven
  // characters this shows that the order is kept and no "=" trails.
  EXPECT_EQ(layers.rfind("L0=L1=L2", 0), 0u);
  EXPECT_EQ(layers.substr(layers.size() - 7), "=L19999");
}
