/*
 * Checks how the -json option fills a CParseCommandLine, from a file and from text given inline. A
 * test builds a document, passes it with "plan.dwg" through parseArgs or parseCaptured, and
 * compares the parser's members, the result code or the printed messages. Documents on disk are
 * held by a TempFile, which has to live until the parse is done. Some keys end up outside the
 * parser, in variableList, textLayerPostfix, cleanMode and t2mMode, so those are checked as shared
 * state.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ParserTestSupport.h"

namespace {

// A file written by the test in the build folder, removed at the end of the test.
class TempFile
{
public:
  // The name alone decides the path, so two live objects with the same name would write over each
  // other's file.
  TempFile(const std::string& name, const std::string& content)
    : m_path(std::string(VT_BINARY_DIR) + "/common_parser_" + name)
  {
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before a parser opens it. Binary mode keeps line breaks and the bytes of a
    // byte order mark as given.
    std::ofstream(m_path, std::ios::binary) << content;
  }
  // A copy of the object would hold the same path, and the first one destroyed would take the file
  // from the other, so the tests keep these objects as plain locals.
  ~TempFile() { std::remove(m_path.c_str()); }
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

// Turns toolkit text into a std::string, so that it compares with plain literals and prints
// readably when a check fails.
std::string s(const OdString& text)
{
  return utf8(text);
}

} // namespace

// A document takes effect at the place where its option stands, and the later setting wins. With
// -f=png in front, the file's "pdf" gives 1007; with -f=png behind, the result is 2001, and
// -WIDTH=10 replaces the 800 in the same way. The two halves also cover both ways to pass the
// path, after "=" and as the next argument.
TEST_F(CommonParserTest, JsonFileOrderAgainstOptions)
{
  TempFile file("order.json", "{\"General\": {\"Format\": \"pdf\", \"WIDTH\": 800}}");
  CParseCommandLine before;
  EXPECT_EQ(parseArgs(before, {"plan.dwg", "-f=png", "-json=" + file.path()}), kParseOk);
  EXPECT_EQ(before.OutputFormat, 1007);
  EXPECT_EQ(before.Width, 800);
  EXPECT_EQ(before.JSON, file.path());
  CParseCommandLine after;
  parseArgs(after, {"plan.dwg", "-json", file.path(), "-f=png", "-WIDTH=10"});
  EXPECT_EQ(after.OutputFormat, 2001);
  EXPECT_EQ(after.Width, 10);
}

TEST_F(CommonParserTest, InlineJsonKeepsEscapesAndWhitespace)
{
  CParseCommandLine p;
  // Backslashes written twice over (four for one), a tab escape and line
  // breaks between members.
  const std::string json =
    "{\n\t\"General\": {\n\t\t\"XrefPath\": \"C:\\\\\\\\x\\\\\\\\y\",\n\t\t\"Layout\": \"A\\tB C\"\n\t}\n}";
  EXPECT_EQ(parseArgs(p, {"plan.dwg", "-JSON=" + json}), kParseOk);
  EXPECT_EQ(s(p.XrefPath), "C:\\x\\y");
  EXPECT_EQ(s(p.LayoutName), "A\tB C");
  // Every leader of the option keeps the document as written.
  for (const char* leader : {"-", "/", "\\"}) {
    // A new parser for each leader, so that a value left by the round before cannot hide a
    // document that was not read. The "\\" in the list is a single backslash.
    CParseCommandLine q;
    EXPECT_EQ(parseArgs(q, {"plan.dwg", std::string(leader) + "JSON=" + json}), kParseOk) << leader;
    EXPECT_EQ(s(q.XrefPath), "C:\\x\\y") << leader;
    EXPECT_EQ(s(q.LayoutName), "A\tB C") << leader;
  }
}

// Each pair of backslashes in a document is one before it is parsed, in a
// file as inline: four written are one in the value, eight are two, three are
// one; two written leave a lone backslash before a letter, which is no JSON.
TEST_F(CommonParserTest, JsonBackslashPairsAreHalvedBeforeParsing)
{
  // The raw strings show the backslashes exactly as they reach the parser. Taking the server case,
  // the eight in front become four by halving, and JSON reading then makes them the two that start
  // a network path.
  const struct
  {
    const char* written;   // the value as the document holds it
    int result;
    // Compared when the parse succeeds; the failing case leaves it empty and is judged by its
    // result code alone.
    const char* value;
  } cases[] = {
    {R"(C:\\\\dwg\\\\refs)", kParseOk, R"(C:\dwg\refs)"},
    {R"(\\\\\\\\server\\\\share)", kParseOk, R"(\\server\share)"},
    {R"(a\\\b)", kParseOk, R"(a\b)"},   // three are two: one escaped backslash
    {R"(A\tB)", kParseOk, "A\tB"},      // a lone one stays an escape
    {R"(C:\\dwg)", kParseJsonError, ""},
  };
  for (const auto& c : cases) {
    const std::string document = std::string(R"({"General": {"XrefPath": ")") + c.written + R"("}})";
    // The same file name serves all the cases, as the file is removed at the end of each pass and
    // written again in the next.
    TempFile file("halved.json", document);
    // Both forms carry the same bytes, so one expected value holds for the text and for the file.
    for (const std::string& argument : {"-JSON=" + document, "-JSON=" + file.path()}) {
      CParseCommandLine p;
      EXPECT_EQ(parseArgs(p, {"plan.dwg", argument}), c.result) << argument;
      if (c.result == kParseOk) {
        EXPECT_EQ(s(p.XrefPath), c.value) << argument;
      }
    }
  }
}

// Tabs and line breaks typed into a value are padding and go; blanks stay
// inside quoted texts, escaped quotes included, and go outside them.
TEST_F(CommonParserTest, JsonPaddingGoesBeforeParsing)
{
  // The tab in "Sheet\t1 A" and the line break in "Door\nFrame" are real control characters inside
  // quoted values, which JSON itself does not allow, so they have to go before parsing. The
  // escaped quotes around "hi there" must not end the quoted state, or the blank between the words
  // would be lost. The apostrophe in "it's mine" must not start one.
  const std::string document =
    "{ \"General\" : {\t\"Layout\": \"Sheet\t1 A\",\r\n \"BLOCKNAME\": \"Door\nFrame\",\n"
    "  \"TAG\": \"say \\\"hi there\\\" now\", \"Font\": \"it's mine\"}}";
  TempFile file("padding.json", document);
  struct Case { std::string argument; };
  const Case cases[] = {{"-JSON=" + document}, {"-JSON=" + file.path()}};
  for (const Case& c : cases) {
    // Twice, so that a quote state left over from the first document would show.
    for (int round = 0; round < 2; ++round) {
      CParseCommandLine p;
      EXPECT_EQ(parseArgs(p, {"plan.dwg", c.argument}), kParseOk) << c.argument;
      EXPECT_EQ(s(p.LayoutName), "Sheet1 A");
      EXPECT_EQ(s(p.BlockName), "DoorFrame");
      EXPECT_EQ(s(p.AttributeName), "say \"hi there\" now");
      EXPECT_EQ(s(p.DefaultFont), "it's mine");
    }
  }
  // A message still points into the document as written.
  CParseCommandLine p;
  int result = 0;
  const std::string out = parseCaptured(p, {"plan.dwg", "-json={\n\t\"General\": [1,}"}, &result);
  EXPECT_EQ(result, kParseJsonError);
  EXPECT_NE(out.find("offset 17 (line 2, column 16)"), std::string::npos) << out;
}

// An output name from the document holds against the name derived from the input and against a
// second file argument that stands before it, while a later -o still replaces it. When the
// document gives just a format, the name is derived with that format: "plan.dwg" and "pdf" make
// "plan.pdf".
TEST_F(CommonParserTest, JsonOutputFileIsNotReplacedByADerivedName)
{
  TempFile named("named.json", "{\"General\": {\"OutputFile\": \"/out/x.pdf\"}}");
  TempFile format("format.json", "{\"General\": {\"Format\": \"pdf\"}}");
  struct Case { std::vector<std::string> args; const char* output; };
  const Case cases[] = {
    {{"plan.dwg", "-json=" + named.path()}, "/out/x.pdf"},
    {{"plan.dwg", "plan.svg", "-json=" + named.path()}, "/out/x.pdf"},
    {{"plan.dwg", "-json=" + named.path(), "-o=y.svg"}, "y.svg"},
    {{"plan.dwg", "-json=" + format.path()}, "plan.pdf"},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    EXPECT_EQ(parseArgs(p, c.args), kParseOk);
    EXPECT_EQ(s(p.OutputFile), c.output) << c.args.back();
    EXPECT_EQ(s(p.InputFile), "plan.dwg");
  }
}

TEST_F(CommonParserTest, JsonErrorsAreReportedWithTheirPositionAndFailTheRun)
{
  TempFile broken("broken.json", "{\n  \"General\": {\"Format\": \"pdf\",}\n}");
  TempFile empty("empty.json", "");
  TempFile scalar("scalar.json", "42");
  struct Case { std::string argument; std::string expected; };
  // /dev/zero and the build folder both exist but are not ordinary files. They must be turned down
  // before reading, because reading /dev/zero to its end would not finish. The text 42 is valid
  // JSON, yet it can hold no sections, so it fails with a message of its own.
  const Case cases[] = {
    {"-json=" + broken.path(), "offset 32 (line 2, column 31): Missing a name for object member."},
    {"-json={\"General\": [1,}", "inline JSON text: offset 15 (line 1, column 16): Invalid value."},
    {"-json=/no/such/file.json", "Error Opening JSON File: /no/such/file.json"},
    {"-json=/dev/zero", "Error Opening JSON File: /dev/zero"},
    {"-json=" + std::string(VT_BINARY_DIR), "Error Opening JSON File: " + std::string(VT_BINARY_DIR)},
    {"-json=" + empty.path(), "JSON File Is Empty"},
    {"-json=" + scalar.path(), "neither an object nor an array"},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    int result = 0;
    const std::string out = parseCaptured(p, {"plan.dwg", c.argument}, &result);
    EXPECT_EQ(result, kParseJsonError) << c.argument;
    EXPECT_TRUE(p.HasJSONError());
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.argument << "\n" << out;
  }
}

// The rules differ between the two root shapes. In a root object "general" and "GENERAL" are
// found, but "GeNeRaL" and a name with a trailing blank are not, and the format stays at 1016; in
// an array "GeNeRaL" is found. Of two "General" members in one object the first counts, so png
// gives 2001, while of two array elements the later one wins and gif gives 2002.
TEST_F(CommonParserTest, JsonSectionNamesAndShapes)
{
  struct Case { const char* json; int format; const char* layersOff; };
  // Elements of the array that are not objects are passed over. In a layer list the non-text item
  // goes too, and the rest is joined with semicolons: ["W", 2, "D"] becomes "W;D".
  const Case cases[] = {
    {R"({"general": {"Format": "svgz"}})", 1017, ""},
    {R"({"GENERAL": {"Format": "png"}})", 2001, ""},
    {R"({"General ": {"Format": "png"}})", 1016, ""},
    {R"({"GeNeRaL": {"Format": "png"}})", 1016, ""},
    {R"({"General": {"Format": "png"}, "General": {"Format": "gif"}})", 2001, ""},
    {R"([{"GeNeRaL": {"Format": "png"}}, {"Layers": {"Off": "A"}}])", 2001, "A"},
    {R"([{"General": {"Format": "png"}}, {"General": {"Format": "gif"}}])", 2002, ""},
    {R"([1, "x", {"layers": {"LayersOff": ["W", 2, "D"]}}])", 1016, "W;D"},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    parseCaptured(p, {"plan.dwg", std::string("-json=") + c.json});
    EXPECT_EQ(p.OutputFormat, c.format) << c.json;
    EXPECT_EQ(s(p.LayersOff), c.layersOff) << c.json;
  }
  // A section name that is not known inside an array element is reported by name.
  CParseCommandLine p;
  const std::string out = parseCaptured(p, {"plan.dwg", R"(-json=[{"Extra": 1}])"});
  EXPECT_NE(out.find("** Unexpected data type ** Extra\n"), std::string::npos);
}

// Covers many keys in one document, so they also have to work beside each other. Texts meant as
// switches do not follow one rule: "yes" leaves CSV off, "true" turns SaveDwg on, and "maybe"
// still turns Extents on. RasterPath gets a closing slash and FPath does not. A plain view name is
// wrapped in asterisks, so "Plan1" becomes "*Plan1*", and InputFile replaces the "plan.dwg" of the
// command line.
TEST_F(CommonParserTest, JsonGeneralFilesOutputAndSelection)
{
  const char* json = R"({"General": {
      "InputFile": "/in/a.dwg", "WKSP": "w.txt", "FPath": "/f", "RasterPath": "/r",
      "Log": "run.log", "CSV": "yes", "savedwg": "true", "EXTENTS": "maybe", "quiet": "",
      "TLPOSTFIX": "_d%DCNT", "NOTEXTSCALE": "on", "ToolTip": "x", "Clean": "",
      "View": "Plan1", "HLALL": "", "TREATAS": "dxf", "CreateBlocks": "1", "Blocks": "no",
      "language": "Korean", "CP": 1252, "Regex": "a\\\\b"}})";
  CParseCommandLine p;
  parseCaptured(p, {"plan.dwg", std::string("-json=") + json});
  EXPECT_EQ(s(p.InputFile), "/in/a.dwg");
  EXPECT_EQ(s(p.WorkspaceFile), "w.txt");
  EXPECT_EQ(s(p.FontPath), "/f");
  EXPECT_EQ(s(p.RPath), "/r/");
  EXPECT_TRUE(p.Log);
  EXPECT_EQ(s(p.LogFile), "run.log");
  EXPECT_FALSE(p.CSV);
  EXPECT_TRUE(p.SaveDwg);
  EXPECT_TRUE(p.Extents);
  EXPECT_EQ(p.Quiet, 1);
  EXPECT_EQ(textLayerPostfix, "_d%DCNT");
  EXPECT_TRUE(p.NoTextScale);
  EXPECT_TRUE(p.ToolTips && p.ToolTipsRequested);
  EXPECT_TRUE(cleanMode);
  EXPECT_EQ(s(p.ViewName), "*Plan1*");
  EXPECT_TRUE(p.HandleLayersAll);
  EXPECT_EQ(p.TreatAs, 1014);
  EXPECT_TRUE(t2mMode);
  EXPECT_FALSE(p.Blocks);
  EXPECT_EQ(p.Language, 4);
  EXPECT_EQ(p.CodePage.str(), "1252");
  // Four backslashes in the document are halved to two, which JSON reads as one.
  EXPECT_EQ(p.Regex, "a\\b");
}

TEST_F(CommonParserTest, JsonGeneralValueKindsAndRules)
{
  // The text goes between the braces of "General" as it stands, so one case may hold several
  // members, or the same one twice.
  struct Case { const char* general; std::function<void(const CParseCommandLine&)> check; };
  // The JSON kind of a value matters as much as its text. "b" takes the text "7" but not the
  // number 3, which leaves 255, while "Background" takes the number. An angle with a "d" is
  // multiplied by 0.017453, so "90d" gives 1.57077, and the plain number 90 is stored unchanged.
  // Fractions are cut toward zero: 1200.7 gives 1200 and -2.5 gives -2. "12px" counts up to the
  // first letter, and a text number beyond 32 bits gives 0.
  const std::vector<Case> cases = {
    {R"("Format": "DWG")", [](auto& p) { EXPECT_EQ(p.OutputFormat, 1016); EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.5); }},
    {R"("View": "*Plan1*")", [](auto& p) { EXPECT_EQ(s(p.ViewName), "*Plan1*"); EXPECT_EQ(p.SpaceMode, 0); }},
    {R"("View": 3)", [](auto& p) { EXPECT_EQ(s(p.ViewName), "3"); EXPECT_EQ(p.SpaceMode, 13); }},
    {R"("SpaceMode": "")", [](auto& p) { EXPECT_EQ(s(p.ViewName), "*ALL*"); EXPECT_EQ(p.SpaceMode, 3); }},
    {R"("SP": "layouts")", [](auto& p) { EXPECT_EQ(s(p.ViewName), "*MODELONLY*"); EXPECT_EQ(p.SpaceMode, 11); }},
    {R"("EXTENTS": "False")", [](auto& p) { EXPECT_FALSE(p.Extents); }},
    {R"("HB": true, "HANDLEBASED": false)", [](auto& p) { EXPECT_TRUE(p.HandleBased); }},
    {R"("language": "kr")", [](auto& p) { EXPECT_EQ(p.Language, 4); }},
    {R"("language": "Kor")", [](auto& p) { EXPECT_EQ(p.Language, 0); }},
    {R"("CreateBlocks": false)", [](auto& p) { EXPECT_FALSE(p.Blocks); EXPECT_FALSE(t2mMode); }},
    {R"("Layout": true, "Brightness": 0.5)", [](auto& p) { EXPECT_EQ(s(p.LayoutName), ""); EXPECT_FALSE(p.BrightnessSet); }},
    // Numbers are written with "."; the C library reads "0,25" as 0.
    {R"("Brightness": "0.25")", [](auto& p) { EXPECT_DOUBLE_EQ(p.Brightness, 0.25); EXPECT_TRUE(p.BrightnessSet); }},
    {R"("Brightness": "0,25")", [](auto& p) { EXPECT_DOUBLE_EQ(p.Brightness, 0.0); EXPECT_TRUE(p.BrightnessSet); }},
    {R"("background": "grey")", [](auto& p) { EXPECT_EQ(p.Background, 254); }},
    {R"("b": "7")", [](auto& p) { EXPECT_EQ(p.Background, 7); }},
    {R"("bgd": "teal")", [](auto& p) { EXPECT_EQ(p.Background, 255); }},
    {R"("b": 3)", [](auto& p) { EXPECT_EQ(p.Background, 255); }},
    {R"("Background": 3)", [](auto& p) { EXPECT_EQ(p.Background, 3); }},
    {R"("WM_Angle": "90d")", [](auto& p) { EXPECT_NEAR(p.WMAngle, 1.57077, 1e-9); }},
    {R"("WM_Angle": 90)", [](auto& p) { EXPECT_DOUBLE_EQ(p.WMAngle, 90.0); }},
    {R"("MinimumLineWidth": "0.25")", [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.25); }},
    {R"("LWMIN": 0.25)", [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.25); }},
    {R"("ML": "thin")", [](auto& p) { EXPECT_DOUBLE_EQ(p.MinLineWidth, 0.5); }},
    {R"("RSZ": 1200.7)", [](auto& p) { EXPECT_EQ(p.Width, 1200); EXPECT_EQ(p.Height, 1200); EXPECT_FALSE(p.DefaultSize); }},
    {R"("Margin": "12px", "WIDTH": "0.5")", [](auto& p) { EXPECT_EQ(p.Margin, 12); EXPECT_EQ(p.Width, 0); }},
    {R"("Margin": "99999999999")", [](auto& p) { EXPECT_EQ(p.Margin, 0); }},
    {R"("Margin": -2.5)", [](auto& p) { EXPECT_EQ(p.Margin, -2); }},
    {R"j("Deny": "Edit, Print(hi)")j", [](auto& p) { EXPECT_TRUE(p.PreventEdit && p.PreventPrint && p.PreventHiResPrint); }},
    {R"("Deny": ["Edit"])", [](auto& p) { EXPECT_FALSE(p.PreventEdit); }},
    {R"("Deny": ["ed", 3])", [](auto& p) { EXPECT_TRUE(p.PreventEdit); }},
    {R"("PreventCopy": true)", [](auto& p) { EXPECT_TRUE(p.PreventCopy); }},
    {R"("DIN": "A7")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 6); EXPECT_EQ(p.DrawingSizeMode, 1); }},
    {R"("DIN": 4)", [](auto& p) { EXPECT_EQ(p.DrawingSize, 10); }},
    {R"("ANSI": "c")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 3); EXPECT_EQ(p.DrawingSizeMode, 0); }},
    {R"("ARCH": "E")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 16); }},
    {R"("UC": "")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 3); }},
    {R"("UCA": "")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 3); }},
    {R"("A3": "x")", [](auto& p) { EXPECT_EQ(p.DrawingSize, 9); EXPECT_EQ(p.DrawingSizeMode, 1); }},
    {R"("Orientation": "sideways")", [](auto& p) { EXPECT_EQ(p.Orientation, 1); }},
    {R"("ORNT": 2)", [](auto& p) { EXPECT_EQ(p.Orientation, 1); }},
    {R"("Orientation": "portrait")", [](auto& p) { EXPECT_EQ(p.Orientation, 0); }},
    {R"("Rotation": "90")", [](auto& p) { EXPECT_EQ(p.Rotation, 90); }},
    {R"("Rot": 45)", [](auto& p) { EXPECT_EQ(p.Rotation, 0); }},
    {R"("UNIT": "metres")", [](auto& p) { EXPECT_EQ(p.Units, 0); }},
    {R"("UNIT": "METRE")", [](auto& p) { EXPECT_EQ(p.Units, 8); }},
    {R"("UNITS": 9)", [](auto& p) { EXPECT_EQ(p.Units, 9); }},
    {R"("WM_X": 1.5, "WM_Y": -3)", [](auto& p) { EXPECT_EQ(p.WMX, "1.500000"); EXPECT_EQ(p.WMY, "-3"); }},
    {R"("WM _Font": "Arial", "WM_Color": "3")", [](auto& p) { EXPECT_EQ(p.WMTextStyle, "Arial"); EXPECT_EQ(p.WMColor, 3); }},
    {R"("Author": "Me", "Author": 3)", [](auto& p) { EXPECT_EQ(p.Author.str(), "Me"); }},
    {R"("BATTR": "")", [](auto& p) { EXPECT_EQ(s(p.BlankAttributes), "**EMPTY**"); }},
    {R"("GREY": false, "BW": true)", [](auto& p) { EXPECT_EQ(p.ColorMode, 1); }},
  };
  for (const Case& c : cases) {
    // This flag belongs to the process and not to the parser, so a new parser does not clear it.
    // The "CreateBlocks": false case expects it off and must not see a value left by an earlier
    // case.
    t2mMode = false;
    CParseCommandLine p;
    parseCaptured(p, {"plan.dwg", std::string("-json={\"General\": {") + c.general + "}}"});
    // Names the document fragment in a failure, as all the cases share the lines below.
    SCOPED_TRACE(c.general);
    EXPECT_FALSE(p.HasJSONError());
    c.check(p);
  }
}

// One value of an unusable kind must not end the section. The null and the number 3000000000,
// above the signed 32-bit limit of 2147483647, are both reported by key, and the "Format" that
// follows them is still applied.
TEST_F(CommonParserTest, JsonUnexpectedKindsAreReportedAndReadingGoesOn)
{
  CParseCommandLine p;
  const std::string out =
    parseCaptured(p, {"plan.dwg", R"(-json={"General": {"Layout": null, "Big": 3000000000, "Format": "png"}})"});
  EXPECT_NE(out.find("** Unexpected data type ** Layout\n"), std::string::npos);
  EXPECT_NE(out.find("** Unexpected data type ** Big\n"), std::string::npos);
  EXPECT_EQ(p.OutputFormat, 2001);
}

// "b1" has no handle, so its record also serves the handle 1A of "b3"; both go into one record and
// WIDTH changes from 900 to 1000. Members are taken in the order they are written: "b2" lists its
// attributes before its block name, and they are dropped. An empty value stores no entry, and an
// attribute may also be an object with a tag and a value, as HEIGHT is.
TEST_F(CommonParserTest, JsonBlocksFillTheStore)
{
  const char* json = R"({"Blocks": {
      "b1": {"Blockname": "DOOR ", "Attributes": {"WIDTH": "900", "X": {"tag": "HEIGHT", "value": "2100"}}},
      "b2": {"Attributes": {"LOST": "1"}, "Blockname": "WINDOW"},
      "b3": {"Blockname": "door", "Handle": "1A", "Attributes": {"WIDTH": "1000", "EMPTY": ""}},
      "b4": "not a block"}})";
  CParseCommandLine p;
  parseCaptured(p, {"plan.dwg", std::string("-json=") + json});
  ASSERT_EQ(p.BlockReplacements.RecordCount(), 1);
  const CBlockAttributeRecord* record = p.BlockReplacements.FindRecord("Door", "1A");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->attributes.at("WIDTH"), "1000");
  EXPECT_EQ(record->attributes.at("HEIGHT"), "2100");
  EXPECT_EQ(record->attributes.count("EMPTY"), 0u);
  EXPECT_FALSE(p.BlockReplacements.HasBlockName("window"));
  EXPECT_TRUE(p.HasBlockReplacements());
}

TEST_F(CommonParserTest, JsonLayersAndVariables)
{
  const char* json = R"({"Layers": {"Off": "Walls;Doors", "On": [], "PartOn": ["A"], "RL": "Rooms",
                                    "TextLayer": ["T1", "T2"], "Hidden": "x"},
                         "Variables": {"Project": "Tower A",
                                       "Level": {"prefix": "Level", "value": "3", "scale": 2.5},
                                       "Count": {"value": 3},
                                       "Flag": true,
                                       "project": {"value": "Tower B/nNorth"}}})";
  CParseCommandLine p;
  // Set beforehand so that the empty "On" list can be seen to clear it, and not merely to leave it
  // alone.
  p.LayersOn = "x";
  parseCaptured(p, {"plan.dwg", std::string("-json=") + json});
  EXPECT_EQ(s(p.LayersOff), "Walls;Doors");
  EXPECT_EQ(s(p.LayersOn), "");
  EXPECT_EQ(s(p.PartOn), "A");
  EXPECT_EQ(s(p.RLayers), "Rooms");
  EXPECT_EQ(s(p.TLayers), "T1;T2");
  // Five definitions make four entries, because "project" replaces the value of "Project" in place
  // and the first spelling of the name stays.
  ASSERT_EQ(variableList.size(), 4u);
  EXPECT_EQ(variableList[0].name, "Project");
  EXPECT_EQ(variableList[0].value, "Tower B/nNorth");
  CVariable level;
  ASSERT_TRUE(FindVariable("LEVEL", level));
  EXPECT_EQ(level.prefix, "Level");
  EXPECT_EQ(level.value, "3");
  EXPECT_DOUBLE_EQ(level.number, 2.5);
  CVariable count;
  ASSERT_TRUE(FindVariable("count", count));
  EXPECT_EQ(count.value, "");
  // A numeric "value" goes to the number and leaves the text empty. For "Level" the text comes
  // from "value" and the number from "scale".
  EXPECT_DOUBLE_EQ(count.number, 3.0);
  CVariable flag;
  ASSERT_TRUE(FindVariable("Flag", flag));
  EXPECT_EQ(flag.value, "");
}

TEST_F(CommonParserTest, JsonFileWithByteOrderMarkIsRead)
{
  // The three bytes are the UTF-8 byte order mark. The brace right after them is no hexadecimal
  // digit, so it ends the last escape.
  TempFile file("bom.json", "\xEF\xBB\xBF{\"General\": {\"Format\": \"gif\"}}");
  CParseCommandLine p;
  EXPECT_EQ(parseArgs(p, {"plan.dwg", "-json=" + file.path()}), kParseOk);
  EXPECT_EQ(p.OutputFormat, 2002);
}

TEST_F(CommonParserTest, OversizedJsonFileIsRefusedWithoutReadingIt)
{
  TempFile file("huge.json", "{}");
  // The file still begins with the valid text "{}" and is 64 MiB long, so it is its size that has
  // to cause the refusal.
  std::filesystem::resize_file(file.path(), 64ull * 1024 * 1024);  // sparse: nothing is written
  CParseCommandLine p;
  int result = 0;
  const std::string out = parseCaptured(p, {"plan.dwg", "-json=" + file.path()}, &result);
  EXPECT_EQ(result, kParseJsonError);
  EXPECT_NE(out.find("JSON File Too Large"), std::string::npos) << out;
}

// Code that calls itself once for each level would need 500000 stack frames here, in parsing or in
// walking or freeing the result. The open brackets have to end in an ordinary error and the
// balanced ones in a normal run.
TEST_F(CommonParserTest, DeeplyNestedJsonIsAParseErrorOrIgnoredNeverACrash)
{
  const std::size_t depth = 500000;
  TempFile open("deep_open.json", std::string(depth, '['));
  TempFile closed("deep_closed.json",
                  "[{\"General\": {\"Format\": \"gif\"}}, " + std::string(depth, '[') + std::string(depth, ']') + "]");
  CParseCommandLine p;
  int result = 0;
  const std::string out = parseCaptured(p, {"plan.dwg", "-json=" + open.path()}, &result);
  EXPECT_EQ(result, kParseJsonError);
  // The text ends after the last bracket, so the error stands at an offset equal to the depth. A
  // failure prints just the first 200 characters of the output.
  EXPECT_NE(out.find("offset " + std::to_string(depth)), std::string::npos) << out.substr(0, 200);
  // Valid but deep: the sections beside it are read, the nesting is skipped.
  CParseCommandLine q;
  EXPECT_EQ(parseArgs(q, {"plan.dwg", "-json=" + closed.path()}), kParseOk);
  EXPECT_EQ(q.OutputFormat, 2002);
  // Inline text too (one argument can hold about 128 KB).
  CParseCommandLine r;
  EXPECT_EQ(parseArgs(r, {"plan.dwg", "-json=" + std::string(100000, '[')}), kParseJsonError);
}
