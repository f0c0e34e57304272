// The small services of the viewer SVG output: block attribute list, boxes,
// unit state, layer names, line widths, dash arrays and the safe-text rules.
#include "SvgSafeText.h"
#include "SvgTestSupport.h"

using namespace svgtest;

TEST(BlockAttributeListTest, EntryLookupIsCaseBlindForNamesAndExactForTags)
{
  // The two tags differ only in case, so the lookup of Width must pass over WIDTH with 900 and
  // return 1000.
  BlockAttributeEntry entry;
  entry.name = "DOOR";
  entry.pairs = {{OdString("WIDTH"), OdString("900")}, {OdString("Width"), OdString("1000")}};
  std::string value = "unchanged";
  EXPECT_TRUE(entry.FindValue("door", OdString("Width"), value));
  EXPECT_EQ("1000", value);
  value = "unchanged";
  // The result tells whether the block name matched, not whether the tag was found: HEIGHT is
  // missing, yet the call returns true and leaves the value as it was.
  EXPECT_TRUE(entry.FindValue("door", OdString("HEIGHT"), value));
  EXPECT_EQ("unchanged", value);
  EXPECT_FALSE(entry.FindValue("window", OdString("WIDTH"), value));
  EXPECT_EQ(2, entry.AttributeCount("Door"));
  EXPECT_EQ(0, entry.AttributeCount("Window"));
}

TEST(BlockAttributeListTest, AddTrimsSkipsEmptyValuesAndGroupsByName)
{
  BlockAttributeList list;
  // Add returns 0 when it stores a pair and 1 when it skips one. Blanks at the end go from the tag
  // as well as the value, and a lone dot counts as empty. Block names group without regard to
  // case, so TAG1 and TAG4 share the entry of 2F, which gives the count of 2, and 30 makes the
  // second entry.
  EXPECT_EQ(0, list.Add("2F", OdString("TAG1  "), OdString("A \t\r\n")));
  EXPECT_EQ(1, list.Add("2f", OdString("TAG2"), OdString(".")));
  EXPECT_EQ(1, list.Add("2f", OdString("TAG3"), OdString("   ")));
  EXPECT_EQ(1, list.Add("2f", OdString("TAG5"), OdString("\t")));
  EXPECT_EQ(0, list.Add("2F", OdString("TAG4"), OdString("B")));
  EXPECT_EQ(0, list.Add("30", OdString("TAG1"), OdString("C")));
  ASSERT_EQ(2u, list.Entries().size());
  int count = -1;
  EXPECT_TRUE(list.CountFor("2f", count));
  EXPECT_EQ(2, count);
  std::string value;
  EXPECT_TRUE(list.FindValue("2F", OdString("TAG1"), value));
  EXPECT_EQ("A", value);
  BlockAttributeEntry entry;
  EXPECT_TRUE(list.FindEntry("30", entry));
  EXPECT_EQ("C", odStringToUtf8(entry.pairs.at(0).second));
  count = 7;
  // A miss sets the count to 0, unlike the entry's FindValue above, which leaves its output alone
  // on a miss.
  EXPECT_FALSE(list.CountFor("99", count));
  EXPECT_EQ(0, count);
  EXPECT_FALSE(list.FindEntry("99", entry));
}

TEST(BlockAttributeListTest, BoxGrowsFromItsFirstPoint)
{
  DrawBox box;
  // The corners make the box valid first, so that Clear has something to undo. GetCorners on an
  // empty box returns false and must not touch its outputs, which is why they start at 42 and 43.
  box.SetCorners(-5, -5, 50, 50);
  box.Clear();
  EXPECT_FALSE(box.IsValid());
  DrawPoint minimum(42, 42), maximum(43, 43);
  EXPECT_FALSE(box.GetCorners(minimum, maximum));
  EXPECT_EQ(42, minimum.x);
  // The first point serves as both minimum and maximum and raises the count from 0 to 2; each
  // later one adds 1. After (5,7) and (1,9) the box runs from 1 to 5 in x and from 7 to 9 in y.
  box.AddPoint(5, 7);
  EXPECT_EQ(2, box.count);
  EXPECT_TRUE(box.GetCorners(minimum, maximum));
  EXPECT_EQ(5, minimum.x);
  EXPECT_EQ(7, maximum.y);
  box.AddPoint(1, 9);
  EXPECT_EQ(3, box.count);
  EXPECT_EQ(1, box.minX);
  EXPECT_EQ(7, box.minY);
  EXPECT_EQ(5, box.maxX);
  EXPECT_EQ(9, box.maxY);
}

TEST(SvgUnitStateTest, ConstructionSetsRootIdAndEmptiesGroupStack)
{
  ResetProcessState();
  // The list of open groups is shared by the whole process, so names left by an earlier device
  // would upset the next one. The constructor has to empty it.
  svgOpenGroupNames = {"left", "over"};
  programFolder = std::string(VT_BINARY_DIR) + "/test_output_svg_tmp/none/";
  for (int i = 0; i < 5; ++i)
  {
    DRAWSVG device;
    ASSERT_EQ(0u, svgRootElementId.rfind("brwSVG", 0)) << svgRootElementId;
    // The number after the six letters of the prefix is not fixed, so only its range is checked,
    // over several devices.
    const int number = std::stoi(svgRootElementId.substr(6));
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 100);
    EXPECT_EQ(std::to_string(number), svgRootElementId.substr(6)); // no leading zeros
    EXPECT_TRUE(svgOpenGroupNames.empty());
    EXPECT_TRUE(device.groupBlocks);
    EXPECT_EQ(2500, device.outputWidth);
    EXPECT_DOUBLE_EQ(0.3, device.minLineWidth);
    EXPECT_EQ(1016, device.GetFormatCode());
    EXPECT_TRUE(device.SupportsEllipses());
    EXPECT_TRUE(device.IsStrokeFont(OdString("HEBTXT")));
  }
}

TEST(SvgLayerNameTest, NamesBecomeIdSafe)
{
  // Punctuation turns into its hex code between underscores, as a space into _20_ and a hyphen
  // into _2D_. Accented letters lose their accent, the sharp s becomes SS, and characters such as
  // # become a bare underscore. An ampersand is written as an entity, but one that already is an
  // entity is not escaped again.
  const struct
  {
    const wchar_t* in;
    const char* out;
  } cases[] = {
    {L"Walls & Doors (old)", "Walls_20_&amp;_20_Doors_20__28_old_29_"},
    {L"Stra\u00DFe", "StraSSe"},
    {L"\u00C0-\u00EA.x", "A_2D_e_2E_x"},
    {L"A#B", "A_B"},
    {L"a&amp;b", "a&amp;b"},
    {L"\u00BFx", "_x"},
  };
  for (const auto& c : cases)
  {
    OdString name(c.in);
    // The name is changed in place, so each case needs its own copy.
    DRAWSVG::StandardizeLayerName(name, false);
    EXPECT_EQ(c.out, odStringToUtf8(name)) << odStringToUtf8(OdString(c.in));
  }
}

TEST(SvgSafeTextTest, ScriptLinksAreRecognisedTheWayBrowsersReadThem)
{
  // Leading blanks, letter case and a tab inside the scheme do not hide a script link. The colon
  // is what makes a scheme: the bare word javascript is an ordinary relative link. Any data link
  // counts, even one that holds an image.
  const struct
  {
    const char* link;
    bool script;
  } cases[] = {
    {"javascript:alert(1)", true}, {"  JavaScript:x", true},   {"java\tscript:x", true},
    {"vbscript:msgbox", true},     {"data:text/html,x", true}, {"DATA:image/png;base64,", true},
    {"http://example.org/a", false}, {"photo.jpg", false},     {"mailto:a@b", false},
    {"javascript", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.script, IsScriptLink(c.link)) << c.link;
}

TEST(SvgSafeTextTest, EscapesAndCommentBodies)
{
  EXPECT_EQ("a&amp;b", SvgXmlText("a&b"));
  EXPECT_EQ("a&amp;b", SvgXmlText("a&amp;b"));
  EXPECT_EQ("&lt;x y=&quot;1&quot; &apos;z&apos;&gt;", SvgXmlText("<x y=\"1\" 'z'>"));
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The control character is dropped, not replaced.
  EXPECT_EQ("ab", SvgXmlText(std::string("a\x01" "b")));
  EXPECT_EQ("Arial Black, sans", CssFamilyName("Arial Black;}\"<>, sans"));
  // A family name from a drawing may hold any bytes: what reaches the style
  // attribute is valid UTF-8 without characters XML cannot carry.
  EXPECT_EQ("Arial\xEF\xBF\xBD, sans", CssFamilyName("Arial\xFF\xEF\xBF\xBF, sans"));
  // XML forbids two hyphens in a row inside a comment, so the second of each pair becomes a
  // character reference: three hyphens give hyphen, reference, hyphen. A hyphen at the very end is
  // replaced too, since it would run into the closing mark.
  const struct
  {
    const char* in;
    const char* out;
  } comments[] = {
    {"a--b", "a-&#x002D;b"}, {"a---b", "a-&#x002D;-b"}, {"ends-", "ends&#x002D;"}, {"a-b", "a-b"}, {"", ""},
  };
  for (const auto& c : comments)
  {
    const std::string out = CommentBodyText(c.in);
    EXPECT_EQ(c.out, out) << c.in;
    EXPECT_EQ(std::string::npos, out.find("--"));
  }
  // With the flag set, both leading hyphens are replaced, not just the second as in
  // CommentBodyText; without it the text passes unchanged.
  EXPECT_EQ("&#x002D;&#x002D;brwMinLineWidth: 1;", DRAWSVG::CommentSafe("--brwMinLineWidth: 1;", true));
  EXPECT_EQ("--x", DRAWSVG::CommentSafe("--x", false));
}

// A text of printable ASCII without markup is written as it stands, its
// spaces at both ends dropped; any other text is refused and the content
// given is left as it was. Short and long texts (a long one is looked at
// twice) and a refused character at every place count alike.
TEST(SvgSafeTextTest, PlainTextContentTakesPrintableAsciiAlone)
{
  const std::wstring longPlain(300, L'x');
  const struct
  {
    std::wstring in;
    bool plain;
    std::string out;
  } cases[] = {
    {L"Room 12", true, "Room 12"},    {L"  padded  ", true, "padded"}, {L"", true, ""},
    {L"    ", true, ""},               {L"~ !", true, "~ !"},             {L"a&b", false, ""},
    {L"<", false, ""},                  {L"x>", false, ""},                {L"back\\slash", false, ""},
    {L"del\x7f", false, ""},           {L"tab\t", false, ""},             {L"caf\u00e9", false, ""},
    {L" " + longPlain + L" ", true, std::string(300, 'x')},
    {longPlain + L"&", false, ""},      {L"&" + longPlain, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(OdString(c.in.c_str()).toUtf8());
    // The start value shows both outcomes: an accepted text replaces it, even with an empty
    // result, and a refused one leaves it.
    std::string content = "before";
    EXPECT_EQ(c.plain, PlainTextContent(OdString(c.in.c_str()), content));
    EXPECT_EQ(c.plain ? c.out : std::string("before"), content);
  }
  // A refused character in every place of a short text.
  for (size_t at = 0; at < 20; ++at) {
    std::wstring text(20, L'a');
    text[at] = L'<';
    std::string content = "before";
    EXPECT_FALSE(PlainTextContent(OdString(text.c_str()), content)) << at;
    EXPECT_EQ("before", content);
  }
}

class SvgWidthTest : public SvgDeviceTest
{
};

TEST_F(SvgWidthTest, LineWidthsAndTheirClasses)
{
  device->minLineWidth = 0.3;
  lineScaleFactor = 1.0;
  EXPECT_DOUBLE_EQ(0.3, device->LineWidthFromLineweight(0, true, 0.0));
  EXPECT_DOUBLE_EQ(1.0, device->LineWidthFromLineweight(0, true, 2.0));
  // A weight is multiplied by the scale of its viewport: 10 times 0.05 gives 0.5. The scale 1.0 of
  // entry 1 counts as 0.1, so 10 gives 1.0 there.
  viewportScales = {0.05, 1.0};
  // Viewport 3 is beyond the list: entry 0 is used.
  EXPECT_DOUBLE_EQ(0.5, device->LineWidthFromLineweight(3, false, 10.0));
  // Entry 1 is capped at 0.1.
  EXPECT_DOUBLE_EQ(1.0, device->LineWidthFromLineweight(1, false, 10.0));
  // An entry in penWidths takes the place of the weight it is filed under, so weight 10 is now
  // drawn as 20 times 0.1, that is 2.0.
  device->penWidths[10] = 20.0;
  EXPECT_DOUBLE_EQ(2.0, device->LineWidthFromLineweight(1, false, 10.0));

  EXPECT_EQ("sLW_0_2", device->LineWidthClassName(0.2));
  EXPECT_EQ("sLW_0_35", device->LineWidthClassName(0.35));
  EXPECT_EQ("sLW_1_0", device->LineWidthClassName(1.0));
  // The map is emptied so that the count of three shows what this one call builds. Weights 0 and 2
  // give the widths 0.3 and 1.0, as at the start of the test; the class for 0.2 is there without
  // any line class asking for it.
  device->widthClasses.clear();
  lineClasses = {{0.0, 0, true}, {2.0, 0, true}};
  device->BuildLineWidthClasses();
  ASSERT_EQ(3u, device->widthClasses.size());
  EXPECT_EQ("sLW_0_2", device->widthClasses.at(0.2));
  EXPECT_EQ("sLW_0_3", device->widthClasses.at(0.3));
  EXPECT_EQ(device->widthClasses.at(1.0), device->LineWidthClassName(1.0));
}

TEST_F(SvgWidthTest, DashArraysFollowTheLineTypeList)
{
  // Lengths come out multiplied by 0.625 and without their sign: 0.5 gives 0.3125 and the gap of
  // -0.25 gives 0.15625. The zero entry, a dot, comes out as 2.
  linetypeDashTable = {{"DASHED", {0.5, -0.25, 0.0}}};
  device->dashScale = 1.0;
  frameRatio = 1.0;
  device->minLineWidth = 0.3;
  std::string text = "old";
  EXPECT_TRUE(device->DashArray(OdString("DASHED"), text, 1.0));
  EXPECT_EQ("0.312500 0.156250 2.000000", text);
  // The list holds the upper-cased names, a shape the drawing's spelling.
  text = "old";
  EXPECT_TRUE(device->DashArray(OdString("Dashed"), text, 1.0));
  EXPECT_EQ("0.312500 0.156250 2.000000", text);
  EXPECT_FALSE(device->DashArray(OdString("DOTTED"), text, 1.0));
  EXPECT_EQ("", text);
  // Without a drawing database the lookup fails, although the table still holds the name.
  drawingDatabase.reset();
  EXPECT_FALSE(device->DashArray(OdString("DASHED"), text, 1.0));
}
