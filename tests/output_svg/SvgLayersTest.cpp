// Layer selection, block groups and the per-file ids.
#include <cstdlib>
#include <set>

#include "SvgSafeText.h"
#include "SvgTestSupport.h"

using namespace svgtest;

TEST_F(SvgDeviceTest, LayerSelectionListsDecideWhatIsWritten)
{
  // This layer is expected in no row, not even the second, whose list names it in another letter
  // case. Drawing on it in each run shows that it stays out.
  database->layers["brwExtraLayerDoNotConvert"] = DeviceLayerState();
  database->layers["Off"].off = true;
  const struct
  {
    // Several names are separated by semicolons. The names in these lists match layers whatever
    // their letter case: "walls" drops Walls, and "text" takes Text out.
    const char* only;
    const char* skip;
    const char* on;
    const char* off;
    // The complete set of layers expected, since their number is checked as well as their names.
    // Walls needs no line in the loop below because Frame draws on it.
    std::vector<std::string> written;
  } cases[] = {
    {"", "", "", "", {"Walls", "Text"}},
    {"Text;brwEXTRAlayerDoNotConvert", "", "", "", {"Text"}},
    {"", "walls", "", "", {"Text", "Off"}}, // a skip list overrides the drawing's own state
    {"", "", "Off", "", {"Walls", "Text", "Off"}},
    {"", "", "Text", "text", {"Walls"}},
  };
  int run = 0;
  for (const auto& c : cases)
  {
    const std::string name = "sel" + std::to_string(run++) + ".svg";
    NewRun(name);
    // The driver hands over only the lists that were given.
    if (*c.only)
      device->SetLayersOnList(OdString(c.only));
    if (*c.skip)
      device->SetLayersOffList(OdString(c.skip));
    if (*c.on)
      device->SetPartialOnList(OdString(c.on));
    if (*c.off)
      device->SetPartialOffList(OdString(c.off));
    BeginView("ModelSpace", 1);
    Frame();
    double y = 10;
    for (const char* layer : {"Text", "Off", "brwExtraLayerDoNotConvert"})
    {
      Layer(layer, 1);
      Line(10, y, 20, y + 10); // distinct lines: the base drops repeats
      y += 20;
    }
    ASSERT_EQ(0, EndView("ModelSpace", true));
    const std::string file = Path(name);
    ASSERT_TRUE(WellFormed(file));
    // The total rules out extra layers, and the loop below finds each expected name exactly once.
    // Only both together prove that the two sets are equal.
    EXPECT_EQ(std::to_string(c.written.size()), XPath(file, "count(//*[starts-with(@id,'layer_')])")) << name;
    for (const std::string& layer : c.written)
    {
      EXPECT_EQ("1", XPath(file, "count(//*[@id='layer_" + layer + "'])")) << name << " " << layer;
      // The plot flag is the layer's own, whichever layer was looked up last.
      EXPECT_EQ("YES", XPath(file, "string(//*[@id='layer_" + layer + "']/@*[local-name()='plottable'])"));
    }
  }
}

// Text is made unplottable and Walls is not, though both are hidden, so the plot flag is shown to
// be independent of the off and frozen states.
TEST_F(SvgDeviceTest, OffAndFrozenLayersAreWrittenHidden)
{
  device->AddOffLayer("Walls");
  device->AddFrozenLayer("Text");
  database->layers["Text"].plottable = false;
  BeginView("ModelSpace", 1);
  Frame();
  Layer("Text", 1);
  Line(10, 10, 20, 20);
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string file = Path("plan.svg");
  // A missing attribute turns into an empty string inside concat, so the comparison fails instead
  // of raising an XPath error. The attribute is found by local-name() because its namespace prefix
  // is not registered with xmllint.
  EXPECT_EQ("OFF hidden", XPath(file, "concat(//*[@id='layer_Walls']/@*[local-name()='status'],' ',"
                                      "//*[@id='layer_Walls']/@visibility)"));
  EXPECT_EQ("FROZEN hidden", XPath(file, "concat(//*[@id='layer_Text']/@*[local-name()='status'],' ',"
                                         "//*[@id='layer_Text']/@visibility)"));
  EXPECT_EQ("NO", XPath(file, "string(//*[@id='layer_Text']/@*[local-name()='plottable'])"));
  EXPECT_EQ("YES", XPath(file, "string(//*[@id='layer_Walls']/@*[local-name()='plottable'])"));
}

TEST_F(SvgDeviceTest, TinyBlocksAreLeftOut)
{
  BeginView("ModelSpace", 1);
  Frame();
  device->SetEntityHandle(std::string("40"));
  device->BeginGroup(OdString("Speck"));
  Layer("Walls", 1);
  // Only 0.0005 units wide and high in a scene of 100, against 5 by 5 for the block Mark below.
  Line(50, 50, 50.0005, 50.0005);
  device->EndGroup(OdString("Speck"));
  device->BeginGroup(OdString("Mark"));
  Layer("Walls", 1);
  Line(50, 50, 55, 55);
  device->EndGroup(OdString("Mark"));
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string svg = ReadText(Path("plan.svg"));
  EXPECT_EQ(std::string::npos, svg.find("Speck"));
  // Mark has number 1 although Speck was opened first: a block that is left out uses up no number.
  EXPECT_NE(std::string::npos, svg.find("<g class=\"Mark\" id=\"lm_Block_Mark_1\">"));
}

TEST_F(SvgDeviceTest, UniqueIdsCarryTheRandomPrefix)
{
  device->SetUniqueIds();
  BeginView("ModelSpace", 1);
  Frame();
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string svg = ReadText(Path("plan.svg"));
  const std::string marker = "--brwPostFix: \"";
  const size_t at = svg.find(marker);
  // This has to stop the test, because npos plus the marker's length wraps round to a small offset
  // and the prefix would be cut from unrelated text.
  ASSERT_NE(std::string::npos, at);
  const std::string prefix = svg.substr(at + marker.size(), 3);
  // The closing quote right after three characters shows that the prefix is no longer than the
  // part cut out above.
  EXPECT_EQ("\";", svg.substr(at + marker.size() + 3, 2));
  EXPECT_NE(std::string::npos, svg.find("<text id=\"lumvero_multiPages_" + prefix + "\">"));
  EXPECT_NE(std::string::npos, svg.find("<g id=\"layer_" + prefix + "_Walls\" class=\"layer_" + prefix + "_Walls\""));
  EXPECT_NE(std::string::npos, svg.find("<path id=\"lm_" + prefix + "_2\""));
  EXPECT_NE(std::string::npos, svg.find("--brwbPostFix: 1;"));
}

TEST_F(SvgDeviceTest, EscapedFileNamesSpellTheirCodes)
{
  // Set before NewRun, because that is where the new device is handed its file name. The bytes C3
  // A9 are U+00E9, hence "_u00E9" in the expected name.
  unicodeFileNames = true;
  NewRun("caf\xC3\xA9.svg");
  BeginView("ModelSpace", 1);
  Frame();
  ASSERT_EQ(0, EndView("ModelSpace", true));
  EXPECT_TRUE(Exists(Path("caf_u00E9.svg")));
  // If the assertion above ends the test early, this is skipped, but ResetProcessState clears the
  // flag before the next test of this fixture.
  unicodeFileNames = false;
}

TEST_F(SvgDeviceTest, StyleBlockScalesWidthClassesFromTheSmallest)
{
  std::ostringstream out;
  device->outputStream = &out;
  device->minLineWidth = 0.3;
  lineScaleFactor = 1.0;
  frameRatio = 1.0;
  // 0.6 as a weighted width needs lineweight 0.6 * 2 / (frameRatio / 40).
  lineClasses = {{48.0, 0, true}, {0.0, 0, true}};
  device->WriteStyles(false);
  const std::string css = out.str();
  // A weight of 0 falls back to the minimum width 0.3, which gives the class its name. Weight 48
  // becomes 48 * (1 / 40) / 2 = 0.6, twice the minimum, hence the factor 2 below. The smallest
  // class comes second in the list, so the base width cannot simply be that of the first entry.
  EXPECT_NE(std::string::npos, css.find(".sLW_0_3{\n\t\t    stroke-width: var(--brwMinFixedLineWidth);")) << css;
  EXPECT_NE(std::string::npos, css.find(".sLW_0_6{\n\t\t    stroke-width: calc(var(--brwMinFixedLineWidth)*2);"))
    << css;
}

// Calls the block group methods directly and catches their output in memory, with no view begun
// and no file written.
class SvgBlockTest : public SvgDeviceTest
{
protected:
  void SetUp() override
  {
    // Must come first, as it creates the device that the next lines set up.
    SvgDeviceTest::SetUp();
    device->outputStream = &out;
    // No geometry is drawn in these tests, so the extents are given by hand.
    device->allExtents.SetCorners(0, 0, 100, 100);
  }
  // A member, so that it outlives the device, which TearDown destroys before the fixture's members
  // go.
  std::ostringstream out;
};

TEST_F(SvgBlockTest, TextNodesOpenNoGroupAndNodeGroupsMuteLinks)
{
  device->BeginBlockGroup(OdString("TEXTNODE1"), OdString(), OdString(), std::string());
  device->EndBlockGroup(OdString("TEXTNODE1"), false);
  EXPECT_EQ("", out.str());

  // While this group is open a hyperlink is ignored and the URL stays empty. The same call takes
  // effect once the group has ended.
  device->BeginBlockGroup(OdString("NODE_7"), OdString(), OdString(), std::string());
  device->SetHyperlink(OdString("http://x"), OdString(), 0);
  EXPECT_TRUE(device->hyperlinkUrl.isEmpty());
  device->EndBlockGroup(OdString("NODE_7"), false);
  device->SetHyperlink(OdString("http://x"), OdString(), 0);
  EXPECT_EQ("http://x", odStringToUtf8(device->hyperlinkUrl));
  // The one closing tag belongs to NODE_7, as the TEXTNODE1 pair wrote nothing.
  EXPECT_EQ(1u, CountOf(out.str(), "</g>"));
}

TEST_F(SvgBlockTest, SpecialBlockNameMatchesItsStandardForm)
{
  // The hyphen has the code 2D, so the standard form of "ROOM-A" is "ROOM_2D_A". The second name
  // shows that letter case does not matter.
  device->SetSpecialBlockName(OdString("ROOM-A"));
  for (const char* name : {"ROOM_2D_A", "room_2d_a"})
  {
    out.str(std::string());
    device->BeginBlockGroup(OdString(name), OdString(), OdString(), "11");
    EXPECT_TRUE(device->handlesOn) << name;
    EXPECT_NE(std::string::npos, out.str().find("lmjs_block AcDbBlockReference\" lmjs:handle='11'")) << out.str();
    device->EndBlockGroup(OdString(name), false);
  }
  device->BeginBlockGroup(OdString("ROOM_B"), OdString(), OdString(), "12");
  // Handles must not stay switched on from the matching blocks before.
  EXPECT_FALSE(device->handlesOn);
  device->EndBlockGroup(OdString("ROOM_B"), false);
}

TEST_F(SvgBlockTest, AnInnerGroupTakesTheOuterEntryOffTheStack)
{
  device->SetExportBlockAttributes(true);
  // Filed under the handle "2F", the one that the outer group is opened with below.
  blockAttributeList.Add("2F", OdString("A"), OdString("1"));
  device->BeginBlockGroup(OdString("Outer"), OdString(), OdString(), "2F");
  device->BeginBlockGroup(OdString("Inner"), OdString(), OdString(), std::string());
  device->EndBlockGroup(OdString("Inner"), false);
  const std::string text = out.str();
  const size_t attributes = text.find("<lmjs:attributes  id=\"lm_Attrib_1\" >");
  ASSERT_NE(std::string::npos, attributes) << text;
  // This also fails when the inner group is missing, because npos is larger than every position.
  EXPECT_LT(text.find("id=\"lm_Block_Inner_2\""), attributes);
  // The stack is already empty while Outer is still open, so ending Outer must not write the
  // attributes a second time.
  EXPECT_TRUE(svgOpenGroupNames.empty());
  device->EndBlockGroup(OdString("Outer"), false);
  EXPECT_EQ(1u, CountOf(out.str(), "<lmjs:attributes"));
}

// Layers that only blocks use get a "_block" group each; a block layer goes
// to the group of its own name only, not also to a layer whose name begins
// its own ("A" is a prefix of "AB").
TEST_F(SvgDeviceTest, BlockLayerGroupsMatchWholeNames)
{
  for (const char* name : {"A", "AB", "a"})
    database->layers[name] = DeviceLayerState();
  BeginView("ModelSpace", 1);
  Frame();
  const struct
  {
    const char* block;
    const char* layer;
    double y;
  } blocks[] = {{"BlkA", "A", 10}, {"BlkAB", "AB", 30}, {"BlkLowerA", "a", 50}};
  int handle = 0x40;
  for (const auto& b : blocks)
  {
    device->SetEntityHandle(std::to_string(handle++));
    device->BeginGroup(OdString(b.block));
    Layer(b.layer, 1);
    Line(10, b.y, 30, b.y + 10);
    device->EndGroup(OdString(b.block));
  }
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string file = Path("plan.svg");
  ASSERT_TRUE(WellFormed(file));
  for (const auto& b : blocks)
  {
    const std::string group = "layer_" + std::string(b.layer) + "_block";
    // The underscore closing the name keeps "BlkA" from matching the id of "BlkAB". The three
    // counts together say that the block is written once in the file, that its layer group holds a
    // single block, and that this block is the right one.
    EXPECT_EQ("1", XPath(file, "count(//*[starts-with(@id,'lm_Block_" + std::string(b.block) + "_')])")) << b.block;
    EXPECT_EQ("1", XPath(file, "count(//*[@id='" + group + "']//*[starts-with(@id,'lm_Block_')])")) << group;
    EXPECT_EQ("1", XPath(file, "count(//*[@id='" + group + "']//*[starts-with(@id,'lm_Block_" +
                                 std::string(b.block) + "_')])"))
      << group;
  }
}

// The root id's number is drawn afresh for every device, from a source of the
// devices' own: devices made in the same second differ, and the C library's
// generator, which other code may rely on, is neither used nor reseeded.
TEST_F(SvgDeviceTest, RootIdsAreRandomPerDeviceAndLeaveRandAlone)
{
  // Takes the first number after the seed, then seeds again. The rand() after the loop gives that
  // number only if nothing in between has drawn from the generator or reseeded it.
  std::srand(1234);
  const int expected = std::rand();
  std::srand(1234);
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i)
  {
    DRAWSVG other;
    ids.insert(svgRootElementId);
    // Skips the six characters of "brwSVG". If no number follows, stoi throws and the test fails.
    const int number = std::stoi(svgRootElementId.substr(6));
    EXPECT_EQ(0u, svgRootElementId.rfind("brwSVG", 0)) << svgRootElementId;
    EXPECT_TRUE(number >= 1 && number <= 100) << svgRootElementId;
  }
  EXPECT_EQ(expected, std::rand());
  // Twenty draws from 100 numbers may well repeat, so only more than one distinct id is asked for.
  EXPECT_GT(ids.size(), 1u);
}

// Layer names reach the group's display name through the escaping rule of the
// drawing texts ("\u" codes above ASCII, blanks around the name dropped);
// plain names take a short way there, which must end at the same text.
TEST_F(SvgDeviceTest, LayerDisplayNamesFollowTheEscapingRule)
{
  // Besides, the characters next to those a plain name is made of.
  const std::vector<std::string> names = {"Walls", " Pad ", "B\xC3\xBCro", "a\\b", "x&y", "A-z.0_9",
                                          "a,b",   "a/b",   "p:q",         "x<y",  "m@n", "s[t",
                                          "u`v",   "w{z",   "q'r",         "d\"e",  "t~u"};
  // In the list above "/" and ":" border the digits, "@" and "[" the capitals, "`" and "{" the
  // small letters, so a range check that is off by one would show.
  LinesOnLayers(names);
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string svg = ReadText(Path("plan.svg"));
  for (const std::string& name : names)
  {
    // The expected text goes the long way for every name: codes first, then XML escaping.
    const std::string display = SvgXmlText(escapeNonAscii(utf8ToOdString(name), OdString("\\u"), OdString(), false));
    // The quotes are part of the search, so the whole value must match. A blank left around "Pad"
    // would fail.
    EXPECT_NE(std::string::npos, svg.find("lmjs:layerName=\"" + display + "\"")) << name << "\n" << svg;
  }
}
