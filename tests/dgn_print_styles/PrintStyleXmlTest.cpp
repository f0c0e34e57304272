// The small conversions of print style documents: enumeration texts,
// three-state switches, the scale ratio and the rescale pair, numbers and
// the lists of names and numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "printstyles/DgPrintStyleXml.h"

namespace
{
typedef OdDgPrintStyleTableRecord R;

// The result holds what stands inside the root element: its attributes and child elements become
// items, while the root's own name is no item. For "<S A=\"1\"><B>0</B></S>" the tests can
// therefore ask for A and B directly.
OdDgProcessedXmlItemList parsed(const char* xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml), list, true);
  return list;
}

OdString printed(const OdDgProcessedXmlItemList& list)
{
  OdString xml;
  writeItemListToXml(xml, list);
  return xml;
}

// One enumeration's converters over its texts, value 1 first.
struct EnumCase
{
  // Shown through SCOPED_TRACE, so that a failure inside the shared loop tells which enumeration
  // it belongs to.
  const char* what;
  std::function<OdInt32(const OdString&)> toNumber;
  std::function<OdString(OdInt32)> toText;
  // The position in this list is the expected number less one: texts[0] stands for 1, texts[1] for
  // 2. The order is therefore part of the expectation.
  std::vector<const wchar_t*> texts;
};

// Pastes the enumeration's name into both converter names and into R::, so the argument must be
// spelled as it is there. The two lambdas cast to and from OdInt32, which lets converters of
// different enum types share one table. The texts come in as variadic arguments because their
// commas would otherwise split the macro call.
#define DG_ENUM_CASE(Enum, ...)                                                                   \
  EnumCase                                                                                        \
  {                                                                                               \
    #Enum, [](const OdString& t) { return static_cast<OdInt32>(odDgPrintStyleTextTo##Enum(t)); },  \
      [](OdInt32 v) { return odDgPrintStyle##Enum##ToText(static_cast<R::Enum>(v)); },            \
    {                                                                                             \
      __VA_ARGS__                                                                                 \
    }                                                                                             \
  }
} // namespace

TEST(DgPrintStyleXml, EveryEnumerationTextBothWays)
{
  // A text put in the wrong place fails in both directions. In Units, for example, "Meters" stands
  // third and must give 3, and 3 must give "Meters" back.
  const EnumCase cases[] = {
    DG_ENUM_CASE(DesignAreaMode, L"View", L"Fence", L"Sheet"),
    DG_ENUM_CASE(Orientation, L"Landscape", L"Portrait"),
    DG_ENUM_CASE(Units, L"Feet", L"Inches", L"Meters", L"Decimeters", L"Centimeters", L"Millimeters"),
    DG_ENUM_CASE(RasterRotation, L"Rot0", L"Rot90", L"Rot180", L"Rot270"),
    DG_ENUM_CASE(AutoFenceAlignMode, L"None", L"XAxis", L"YAxis"),
    DG_ENUM_CASE(ColorMode, L"Monochrome", L"Grayscale", L"TrueColor"),
    DG_ENUM_CASE(PropertyPubMethod, L"None", L"All", L"PropFilterFile"),
    DG_ENUM_CASE(PrintDefsCreationFromModelMode, L"PaperSheetModels", L"AllModels", L"AllSheetModels",
                 L"AllDesignModels", L"ListedModels"),
  };
  for (const EnumCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The index runs from 0 and the enumerators from 1, hence i + 1. This leaves 0 free as the
    // answer for a text that is not known.
    for (std::size_t i = 0; i < c.texts.size(); ++i)
    {
      const OdString t(c.texts[i]);
      EXPECT_EQ(static_cast<OdInt32>(i + 1), c.toNumber(t));
      EXPECT_EQ(t, c.toText(static_cast<OdInt32>(i + 1)));
      // Case matters, and nothing is trimmed.
      OdString lower = t;
      // The check needs a capital letter in the text, or lowering would leave it as it was and it
      // would be recognised. A new entry in the tables has to keep to that.
      EXPECT_EQ(0, c.toNumber(lower.makeLower()));
      EXPECT_EQ(0, c.toNumber(t + OdString(L" ")));
    }
    EXPECT_EQ(0, c.toNumber(OdString()));
    // Tries both edges as well as values further out: with three texts the numbers are 0, -1, 4
    // and 99. A number without a text gives an empty string and no error.
    for (OdInt32 v : {0, -1, static_cast<OdInt32>(c.texts.size() + 1), 99})
      EXPECT_TRUE(c.toText(v).isEmpty()) << v;
  }
  // The loop above compares plain numbers and would not notice two enumerators with swapped names.
  // These lines tie some names to their texts. "None" belongs to two enumerations, and each
  // converter must answer with its own enumerator.
  EXPECT_EQ(R::kSheet, odDgPrintStyleTextToDesignAreaMode(OdString(L"Sheet")));
  EXPECT_EQ(OdString(L"Fence"), odDgPrintStyleDesignAreaModeToText(R::kFence));
  EXPECT_EQ(R::kAlignNone, odDgPrintStyleTextToAutoFenceAlignMode(OdString(L"None")));
  EXPECT_EQ(R::kPropertyPubNone, odDgPrintStyleTextToPropertyPubMethod(OdString(L"None")));
}

TEST(DgPrintStyleXml, ThreeStatesAreTakenOutOfTheirList)
{
  // Covers an attribute, child elements, an empty element and a name that occurs twice. Of these
  // texts just "1" reads as on; "true" and "yes" read as 0, like the empty one.
  OdDgProcessedXmlItemList list = parsed("<S A=\"1\"><B>0</B><C></C><D>true</D><E>yes</E><F>1</F><F>0</F></S>");
  // The rows must stay in this order, because a read removes the item it finds. The first read of
  // F meets 1, the second meets 0, and the third finds nothing and answers 2, the state for a
  // missing item.
  const struct
  {
    const wchar_t* name;
    OdInt32 expected;
  } cases[] = {{L"A", 1}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"E", 0}, {L"Missing", 2}, {L"F", 1}, {L"F", 0},
               {L"F", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, odDgPrintStyleReadTriState(list, OdString(c.name))) << OdString(c.name).toUtf8();
  // Seven items went in (A to E and F twice) and seven reads found one. The reads that answered 2
  // had nothing to remove.
  EXPECT_EQ(0u, list.size());
  EXPECT_EQ(OdString(L"1"), odDgPrintStyleTriStateText(1));
  EXPECT_EQ(OdString(L"0"), odDgPrintStyleTriStateText(0));
  // A number that is none of the three states is written as off.
  EXPECT_EQ(OdString(L"0"), odDgPrintStyleTriStateText(7));
}

TEST(DgPrintStyleXml, RatiosAndPairs)
{
  const double none = kDgPrintStyleNoValue;
  // The text is split at the colon and the left number divided by the right one: "1:4" gives 0.25.
  // What follows a second colon is ignored, so "1:2:3" is 1 / 2. Text without digits counts as 0,
  // which makes "abc:1" a scale of 0 but leaves "1:abc" without a usable divisor.
  const struct
  {
    const wchar_t* text;
    double expected;
  } ratios[] = {
    {L"2:1", 2.0}, {L"1:4", 0.25}, {L"2.500000:1", 2.5}, {L"3:2", 1.5}, {L"1:2:3", 0.5}, {L" 6:3", 2.0},
    {L"5", none}, {L":4", none}, {L"4:", none}, {L"", none}, {L"abc:1", 0.0},
    // A ratio to nothing, or one past the doubles, is no scale.
    {L"3:0", none}, {L"0:0", none}, {L"1:abc", none}, {L"1e308:1e-308", none}, {L"inf:1", none}, {L"nan:1", none},
  };
  // EXPECT_DOUBLE_EQ fails when either side is NaN. The rows that expect no value thus also show
  // that the marker is an ordinary number that can be compared.
  for (const auto& r : ratios)
    EXPECT_DOUBLE_EQ(r.expected, odDgPrintStyleParseScale(OdString(r.text))) << OdString(r.text).toUtf8();

  // The pair is taken whole or not at all: if one half is absent or not finite, both come back as
  // -1, even where the other half could be read, as in "3,". A third number is ignored.
  const struct
  {
    const wchar_t* text;
    double first, second;
  } pairs[] = {
    {L"3,4", 3.0, 4.0}, {L"1,2,3", 1.0, 2.0}, {L"1.5,2.25", 1.5, 2.25}, {L"3,", -1.0, -1.0}, {L",4", -1.0, -1.0},
    {L"3", -1.0, -1.0}, {L"", -1.0, -1.0}, {L"inf,2", -1.0, -1.0}, {L"2,nan", -1.0, -1.0},
  };
  for (const auto& p : pairs)
  {
    // No row expects 9, so an output the parser left untouched would show up as a failure.
    double a = 9.0, b = 9.0;
    odDgPrintStyleParseRescale(OdString(p.text), a, b);
    EXPECT_DOUBLE_EQ(p.first, a) << OdString(p.text).toUtf8();
    EXPECT_DOUBLE_EQ(p.second, b) << OdString(p.text).toUtf8();
  }
}

TEST(DgPrintStyleXml, NumbersThatAreNotFiniteReadAsTheirDefault)
{
  // The five texts separate three outcomes: a number followed by other characters, text with no
  // number in it, and values that are not finite. 1e999 belongs to the last group because it is
  // beyond the range of a double.
  OdDgProcessedXmlItemList list = parsed("<S><A>12.5x</A><B>inf</B><C>1e999</C><D>abc</D><E>-nan</E></S>");
  // The leading number counts and the trailing x is dropped; the default of 7 is not used.
  EXPECT_DOUBLE_EQ(12.5, odDgPrintStyleReadNumber(list, OdString(L"A"), OdString(L"7")));
  EXPECT_DOUBLE_EQ(-3.35, odDgPrintStyleReadNumber(list, OdString(L"B"), OdString(L"-3.35")));
  EXPECT_DOUBLE_EQ(1e50, odDgPrintStyleReadNumber(list, OdString(L"C"), OdString(L"1e50")));
  // Text that is no number reads as 0 and not as the default of -1. The default stands in for a
  // missing item or a value that is not finite.
  EXPECT_DOUBLE_EQ(0.0, odDgPrintStyleReadNumber(list, OdString(L"D"), OdString(L"-1")));
  EXPECT_DOUBLE_EQ(-1.0, odDgPrintStyleReadNumber(list, OdString(L"E"), OdString(L"-1")));
  EXPECT_DOUBLE_EQ(-1.0, odDgPrintStyleReadNumber(list, OdString(L"Missing"), OdString(L"-1")));
  // The reads that fell back to their default took their item out too.
  EXPECT_EQ(0u, list.size());
  // Numbers are written with six decimals, whatever digits they need.
  EXPECT_EQ(OdString(L"12.500000"), odDgPrintStyleNumberText(12.5));
}

TEST(DgPrintStyleXml, StringListsKeepTheirEntriesOnly)
{
  // The first name is given as an attribute of ModelNames and the others as child elements, with a
  // foreign element between them and an empty one at the end.
  OdDgProcessedXmlItemList list =
    parsed("<Cad><ModelNames ModelName=\"Attr\"><ModelName>A</ModelName><Other>X</Other><ModelName>B</ModelName>"
           "<ModelName></ModelName></ModelNames><Rest>1</Rest></Cad>");
  const OdArray<OdString> names = odDgPrintStyleReadModelNames(list);
  // An assertion that ends the test is needed here, since the lines below index the array. The
  // four entries are Attr, A, B and the empty one; Other does not count, but an empty name does.
  ASSERT_EQ(4u, names.size());
  EXPECT_EQ(OdString(L"Attr"), names[0]);
  EXPECT_EQ(OdString(L"A"), names[1]);
  EXPECT_EQ(OdString(L"B"), names[2]);
  EXPECT_TRUE(names[3].isEmpty());
  // The read takes the whole ModelNames item out, including the Other element it skipped, and
  // leaves its neighbour Rest alone.
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(OdString(L"Rest"), list.at(0).getName());
  EXPECT_TRUE(odDgPrintStyleReadModelNames(list).isEmpty());

  // The name given here becomes the root element in the printed text.
  OdDgProcessedXmlItemList out = OdDgProcessedXmlItemList::constructNamed(OdString(L"Cad"));
  // The last argument decides what happens to an empty list: with false nothing is added, with
  // true an empty element is written, as for CellNames below.
  odDgPrintStyleWriteStringList(out, OdString(L"Levels"), OdString(L"Level"), OdArray<OdString>(), false);
  EXPECT_EQ(0u, out.size());
  odDgPrintStyleWriteStringList(out, OdString(L"CellNames"), OdString(L"CellName"), OdArray<OdString>(), true);
  odDgPrintStyleWriteStringList(out, OdString(L"Levels"), OdString(L"Level"), names, false);
  // The name that was read from an attribute comes out as an element like the rest, so the layout
  // of the source is not kept. The empty name is written as <Level/> and keeps its place in the
  // list.
  EXPECT_EQ("<Cad>\n    <CellNames/>\n    <Levels>\n        <Level>Attr</Level>\n        "
            "<Level>A</Level>\n        <Level>B</Level>\n        <Level/>\n    </Levels>\n</Cad>\n\r\n",
            printed(out).toUtf8());
}

TEST(DgPrintStyleXml, NumberListsWriteOneDecimalAndReadIntegers)
{
  OdArray<OdUInt32> colors;
  colors.push_back(3);
  colors.push_back(255);
  // The largest unsigned value would come out as -1 if the numbers went through a signed type on
  // their way.
  colors.push_back(0xFFFFFFFFu);
  OdArray<OdInt32> types;
  types.push_back(7);
  types.push_back(-1);
  OdDgProcessedXmlItemList out = OdDgProcessedXmlItemList::constructNamed(OdString(L"AutoArea"));
  odDgPrintStyleWriteUInt32List(out, OdString(L"Colors"), OdString(L"Color"), colors, false);
  odDgPrintStyleWriteInt32List(out, OdString(L"Types"), OdString(L"Type"), types, false);
  odDgPrintStyleWriteUInt32List(out, OdString(L"Weights"), OdString(L"Weight"), OdArray<OdUInt32>(), true);
  odDgPrintStyleWriteUInt32List(out, OdString(L"Styles"), OdString(L"Style"), OdArray<OdUInt32>(), false);
  const std::string xml = printed(out).toUtf8();
  EXPECT_NE(std::string::npos, xml.find("<Color>3.0</Color>"));
  EXPECT_NE(std::string::npos, xml.find("<Color>255.0</Color>"));
  EXPECT_NE(std::string::npos, xml.find("<Color>4294967295.0</Color>"));
  EXPECT_NE(std::string::npos, xml.find("<Type>7.0</Type>"));
  // The signed -1 is written by its unsigned 32-bit pattern, so the text holds no minus sign.
  // Reading has to turn it back, which is checked further down.
  EXPECT_NE(std::string::npos, xml.find("<Type>4294967295.0</Type>"));
  EXPECT_NE(std::string::npos, xml.find("<Weights/>"));
  // Styles was empty and written with false, so it leaves no trace, while the equally empty
  // Weights leaves an element.
  EXPECT_EQ(std::string::npos, xml.find("Styles"));

  // The way back starts from the printed text and not from the list that was built, so that the
  // ".0" endings and the empty element really pass through the parser.
  OdDgProcessedXmlItemList back;
  parseXmlToItemList(printed(out), back, true);
  const OdArray<OdUInt32> readColors = odDgPrintStyleReadUInt32List(back, OdString(L"Colors"), OdString(L"Color"));
  ASSERT_EQ(3u, readColors.size());
  EXPECT_EQ(3u, readColors[0]);
  EXPECT_EQ(255u, readColors[1]);
  EXPECT_EQ(0xFFFFFFFFu, readColors[2]);
  const OdArray<OdInt32> readTypes = odDgPrintStyleReadInt32List(back, OdString(L"Types"), OdString(L"Type"));
  ASSERT_EQ(2u, readTypes.size());
  EXPECT_EQ(7, readTypes[0]);
  // 4294967295.0 does not fit a signed 32-bit number as it stands; it must wrap back to -1.
  EXPECT_EQ(-1, readTypes[1]);
  EXPECT_TRUE(odDgPrintStyleReadUInt32List(back, OdString(L"Weights"), OdString(L"Weight")).isEmpty());
  // Reading an empty list also removes its element: Colors, Types and Weights were the three
  // items, and each is gone.
  EXPECT_EQ(0u, back.size());

  // An entry without a number still takes a place in the result, as 0, so the count stays at
  // three. "42abc" gives its leading digits.
  OdDgProcessedXmlItemList odd = parsed("<A><Colors><Color></Color><Color>x</Color><Color>42abc</Color></Colors></A>");
  const OdArray<OdUInt32> zeros = odDgPrintStyleReadUInt32List(odd, OdString(L"Colors"), OdString(L"Color"));
  ASSERT_EQ(3u, zeros.size());
  EXPECT_EQ(0u, zeros[0]);
  EXPECT_EQ(0u, zeros[1]);
  EXPECT_EQ(42u, zeros[2]);
}
