// The processed-XML item tree: typed values, list editing and merging, and
// the XML text it is read from and printed to.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "xml/DgProcessedXml.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
typedef OdDgProcessedXmlItem Item;
typedef OdDgProcessedXmlItemList List;

std::string utf8(const OdString& s) { return s.toUtf8(); }

List parsed(const char* xml, bool condense = true)
{
  List list;
  parseXmlToItemList(OdString(std::string(xml), CP_UTF_8), list, condense);
  return list;
}
} // namespace

TEST(DgProcessedXml, WrittenTreeReadsBackWithAttributesBeforeChildren)
{
  List root = List::constructNamed(L"Root");
  root.insertAt(Item::constructText(L"a", L"1"), -1);
  List child = List::constructNamed(L"Child");
  child.setSecondText(L"x");
  root.insertAt(Item::constructComplex(child), -1);
  root.insertAt(Item::constructText(L"b", L"2"), -1);

  OdString xml;
  writeItemListToXml(xml, root);
  EXPECT_EQ(utf8(xml), "<Root a=\"1\" b=\"2\">\n    <Child>x</Child>\n</Root>\n\r\n");

  const List back = parsed(utf8(xml).c_str());
  EXPECT_EQ(utf8(back.getName()), "Root");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(utf8(back.at(0).getName()), "a");
  EXPECT_FALSE(back.at(0).isComplex());
  EXPECT_EQ(utf8(back.at(1).getName()), "b");
  EXPECT_EQ(back.at(1).getInt(), 2u);
  EXPECT_TRUE(back.at(2).isComplex());
  EXPECT_EQ(utf8(back.at(2).getName()), "Child");
  EXPECT_EQ(utf8(back.at(2).getText()), "x");
}

TEST(DgProcessedXml, EmptyElementsAndEmptyValuesSurviveAndReadAsZero)
{
  List root = List::constructNamed(L"R");
  root.insertAt(Item::constructComplex(List::constructNamed(L"Empty")), -1);
  root.insertAt(Item::constructText(L"v", L""), -1);
  OdString xml;
  writeItemListToXml(xml, root);
  EXPECT_NE(utf8(xml).find("<Empty/>"), std::string::npos);
  EXPECT_NE(utf8(xml).find("v=\"\""), std::string::npos);

  const List back = parsed(utf8(xml).c_str());
  ASSERT_EQ(back.size(), 2u);
  const Item& v = back.at(0);
  EXPECT_FALSE(v.isComplex());
  EXPECT_TRUE(v.getText().isEmpty());
  EXPECT_EQ(v.getInt(), 0u);
  EXPECT_EQ(v.getDouble(), 0.0);
  EXPECT_EQ(v.getPoint3d(), OdGePoint3d(0, 0, 0));
  EXPECT_FALSE(v.matchText(L"true", L"false", false));
  const Item& e = back.at(1);
  EXPECT_TRUE(e.isComplex());
  EXPECT_EQ(e.childList().size(), 0u);
  EXPECT_FALSE(e.childList().hasSecondText());
}

TEST(DgProcessedXml, TypedValuesFormatAndReadBack)
{
  Item d = Item::constructDouble(L"d", 6, 0.5);
  EXPECT_EQ(utf8(d.getText()), "0.500000");
  EXPECT_DOUBLE_EQ(d.getDouble(), 0.5);

  Item p = Item::constructPoint3d(L"p", OdGePoint3d(1, 2, 3));
  EXPECT_EQ(utf8(p.getText()), "1.000000, 2.000000, 3.000000");
  EXPECT_EQ(p.getPoint3d(), OdGePoint3d(1, 2, 3));
  for (const wchar_t* text : {L"1 2 3", L"1,,2 ,3"})
    EXPECT_EQ(Item::constructText(L"p", text).getPoint3d(), OdGePoint3d(1, 2, 3)) << utf8(text);
  EXPECT_EQ(Item::constructText(L"p", L"4").getPoint3d(), OdGePoint3d(4, 0, 0));
  EXPECT_EQ(Item::constructPoint2d(L"q", OdGePoint2d(-1.5, 2)).getPoint2d(), OdGePoint2d(-1.5, 2));
  EXPECT_EQ(utf8(Item::constructPoint2d(L"q", OdGePoint2d(-1.5, 2)).getText()), "-1.500000, 2.000000");

  Item u = Item::constructUInt(L"u", 4294967295u);
  EXPECT_EQ(utf8(u.getText()), "-1");
  EXPECT_EQ(u.getInt(), 4294967295u);
  EXPECT_EQ(u.getInt32(), -1);
  EXPECT_EQ(Item::constructInt(L"i", -7).getInt32(), -7);
  EXPECT_EQ(Item::constructInt64(L"l", -9000000000LL).getInt64(), -9000000000LL);
  EXPECT_EQ(Item::constructUInt64(L"l", 18446744073709551615ull).getUInt64(), 18446744073709551615ull);
  EXPECT_EQ(utf8(Item::constructUInt64(L"l", 18446744073709551615ull).getText()), "-1");
  // Text that is no number reads as its numeric prefix, or 0.
  EXPECT_EQ(Item::constructText(L"n", L"12abc").getInt(), 12u);
  EXPECT_EQ(Item::constructText(L"n", L"abc").getDouble(), 0.0);
}

TEST(DgProcessedXml, BooleansMatchTheirTextsIgnoringCaseUnlessExact)
{
  struct Case
  {
    const wchar_t* text;
    bool loose;
    bool exact;
  } cases[] = {{L"true", true, true}, {L"TRUE", true, false}, {L"True", true, false},
               {L"False", false, false}, {L"false", false, false}, {L"yes", false, false},
               {L"", false, false}, {L"tRuE", true, false}, {L"truee", false, false},
               {L"tru", false, false}, {L"FALSE", false, false}};
  for (const Case& c : cases)
  {
    const Item item = Item::constructText(L"b", c.text);
    EXPECT_EQ(item.matchText(L"true", L"false", false), c.loose) << utf8(c.text);
    EXPECT_EQ(item.matchText(L"true", L"false", true), c.exact) << utf8(c.text);
    // A text judged without an item to hold it reads the same.
    EXPECT_EQ(Item::matchText(OdString(c.text), L"true", L"false", false), c.loose) << utf8(c.text);
    EXPECT_EQ(Item::matchText(OdString(c.text), L"true", L"false", true), c.exact) << utf8(c.text);
  }
  // Other texts, and none for either.
  struct Other
  {
    const wchar_t* text;
    const wchar_t* trueText;
    const wchar_t* falseText;
    bool loose;
  } others[] = {{L"YES", L"yes", L"no", true},   {L"No", L"yes", L"no", false}, {L"1", L"1", L"0", true},
                {L"0", L"1", L"0", false},       {L"on", nullptr, L"off", false}, {L"On", L"ON", nullptr, true},
                {L"ye", L"yes", L"no", false}};
  for (const Other& o : others)
  {
    const Item item = Item::constructText(L"b", o.text);
    EXPECT_EQ(item.matchText(o.trueText ? o.trueText : L"", o.falseText ? o.falseText : L"", false), o.loose)
      << utf8(o.text);
    EXPECT_EQ(Item::matchText(OdString(o.text), o.trueText, o.falseText, false), o.loose) << utf8(o.text);
  }
  EXPECT_EQ(utf8(Item::constructTyped(L"b", true, L"true", L"false").getText()), "true");
  EXPECT_EQ(utf8(Item::constructTyped(L"b", false, L"true", L"false").getText()), "false");
}

TEST(DgProcessedXml, TimeStampsAreTicksFromTheStartOfYearOne)
{
  const OdTimeStamp first(1, 1, 1, 0, 0, 0, 0);
  Item t = Item::constructTimeStamp(L"t", first);
  EXPECT_EQ(utf8(t.getText()), "0");
  EXPECT_EQ(t.getTimeStamp(), first);

  const OdTimeStamp later(7, 14, 2021, 13, 45, 30, 250);
  Item l = Item::constructTimeStamp(L"t", later);
  EXPECT_EQ(l.getTimeStamp(), later);
  // One day after the first is 86400 s of ticks.
  EXPECT_EQ(Item::constructTimeStamp(L"t", OdTimeStamp(1, 2, 1)).getUInt64(), 864000000000ull);
  // Real ticks from 0001-01-01, worked out in Python as
  // (datetime(y, m, d, ...) - datetime(1, 1, 1)) in 100-ns ticks; 29
  // February of a leap year comes back as itself.
  const struct
  {
    OdTimeStamp stamp;
    const char* text;
  } counts[] = {
    {OdTimeStamp(3, 1, 100), "31292352000000000"},
    {OdTimeStamp(1, 1, 2000), "630822816000000000"},
    {OdTimeStamp(2, 29, 2020), "637185312000000000"},
    {later, "637618671302500000"},
  };
  for (const auto& c : counts)
  {
    Item item = Item::constructTimeStamp(L"t", c.stamp);
    EXPECT_EQ(utf8(item.getText()), c.text);
    EXPECT_EQ(item.getTimeStamp(), c.stamp) << c.text;
  }
  // A date before year 1 has no count.
  OdTimeStamp early;
  early.setJulianDate(5, 0);
  EXPECT_THROW(Item::constructTimeStamp(L"t", early), OdError);

  EXPECT_THROW(Item::constructText(L"t", L"-5").getTimeStamp(), OdError);
  // An unsigned count past the signed range is negative too.
  EXPECT_THROW(Item::constructText(L"t", L"-1").getTimeStamp(), OdError);
  // The largest count still lands in a year a time stamp holds.
  EXPECT_GT(Item::constructText(L"t", L"9223372036854775807").getTimeStamp().year(), 29000);
}

TEST(DgProcessedXml, EscapedCharactersDecode)
{
  EXPECT_EQ(Item::constructText(L"s", L"a\\U+00E9b").getDecodedText(), OdString(L"a\u00E9b"));
  EXPECT_EQ(Item::constructText(L"s", L"plain").getDecodedText(), OdString(L"plain"));
  // A cut-short escape stays as it is.
  EXPECT_EQ(Item::constructText(L"s", L"x\\U+0E").getDecodedText(), OdString(L"x\\U+0E"));
}

// The double-byte form names its code page by one digit; it is decoded
// along with \U+ escapes, and text without any \U+ stays as it is.
TEST(DgProcessedXml, MultibyteEscapesDecodeInTheirCodePage)
{
  struct Case
  {
    const wchar_t* text;
    const wchar_t* decoded;
  } cases[] = {
      {L"\\U+0041\\M+18140x", L"A\u3000x"},      // Japanese ideographic space
      {L"\\M+182A0\\U+0042", L"\u3042B"},        // Japanese hiragana a
      {L"\\U+0041\\M+98140", L"A\\M+98140"},    // no such code page
      {L"\\U+0041\\M+181", L"A\\M+181"},        // cut short
      {L"\\M+18140", L"\\M+18140"},              // no \U+: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(Item::constructText(L"s", c.text).getDecodedText(), OdString(c.decoded)) << OdAnsiString(OdString(c.text), CP_UTF_8).c_str();
}

TEST(DgProcessedXml, ListEditingByIndexAndName)
{
  List list = List::constructNamed(L"L");
  list.insertAt(Item::constructText(L"a", L"1"), -1);
  list.insertAt(Item::constructText(L"b", L"2"), 5);
  list.insertAt(Item::constructText(L"c", L"3"), 2);  // the count appends too
  list.insertAt(Item::constructText(L"z", L"0"), 0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(utf8(list.at(0).getName()), "z");
  EXPECT_EQ(utf8(list.at(3).getName()), "c");
  EXPECT_THROW(list.at(4), OdError);
  EXPECT_FALSE(list.setAt(4, Item()));
  EXPECT_FALSE(list.removeAt(4));

  // Two items of one name: only the first is replaced or found.
  list.insertAt(Item::constructText(L"a", L"second"), -1);
  list.setItem(Item::constructText(L"a", L"first"));
  EXPECT_EQ(utf8(list.at(1).getText()), "first");
  EXPECT_EQ(utf8(list.at(4).getText()), "second");
  Item out = Item::constructText(L"keep", L"k");
  EXPECT_FALSE(list.getItem(L"none", out));
  EXPECT_EQ(utf8(out.getText()), "k");
  EXPECT_TRUE(list.setValueByName(L"a", out, true));
  EXPECT_EQ(utf8(out.getText()), "first");
  EXPECT_EQ(utf8(list.at(3).getText()), "second");

  Item def;
  List::addTextItem(def, list, L"missing", L"dflt", false);
  EXPECT_EQ(utf8(def.getText()), "dflt");
  List::getItemOrDefault(def, list, L"b", L"dflt");
  EXPECT_EQ(utf8(def.getText()), "2");

  // A value equal to its default is removed instead of stored.
  list.setItemUnlessDefault(Item::constructText(L"b", L"2"), L"2");
  EXPECT_FALSE(list.hasItem(L"b"));
  list.setItemUnlessDefault(Item::constructText(L"b", L"5"), L"2");
  EXPECT_TRUE(list.hasItem(L"b"));

  list.setSecondText(L"text");
  list.reset();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_TRUE(list.getName().isEmpty());
  EXPECT_EQ(utf8(list.getSecondText()), "text");
}

TEST(DgProcessedXml, CopiesAreDeepAndSelfAssignmentIsSafe)
{
  List inner = List::constructNamed(L"In");
  inner.insertAt(Item::constructText(L"v", L"1"), -1);
  List outer = List::constructNamed(L"Out");
  outer.insertAt(Item::constructComplex(inner), -1);

  List copy = List::constructCopy(outer);
  copy.at(0).childList().at(0).setText(L"2");
  EXPECT_EQ(utf8(outer.at(0).childList().at(0).getText()), "1");

  // An item assigned from its own descendant.
  Item& top = outer.at(0);
  top = top.childList().at(0);
  EXPECT_FALSE(top.isComplex());
  EXPECT_EQ(utf8(top.getText()), "1");

  // A plain item assigned over a complex one drops the children.
  Item c = Item::constructComplex(inner);
  c.assign(Item::constructText(L"p", L"x"));
  EXPECT_EQ(c.childList().size(), 0u);
  EXPECT_EQ(c.getChildren().size(), 0u);
  EXPECT_EQ(utf8(c.getText()), "x");
  // setText keeps the children but they no longer count.
  Item d = Item::constructComplex(inner);
  d.setText(L"t");
  EXPECT_EQ(d.getChildren().size(), 0u);
  EXPECT_EQ(d.childList().size(), 1u);
}

TEST(DgProcessedXml, MergeCombinesNestedElements)
{
  List target = parsed("<R a=\"1\"><S x=\"1\"/><T>t</T></R>");
  const List source = parsed("<R a=\"2\" b=\"3\">st<S y=\"2\"/><U/></R>");
  source.mergeInto(target);
  OdString xml;
  writeItemListToXml(xml, target);
  EXPECT_EQ(utf8(target.getSecondText()), "st");
  ASSERT_EQ(target.size(), 5u);
  EXPECT_EQ(utf8(target.at(0).getText()), "2");
  EXPECT_EQ(utf8(target.at(1).getName()), "S");
  EXPECT_EQ(target.at(1).childList().size(), 2u);
  EXPECT_EQ(utf8(target.at(3).getName()), "b");
  EXPECT_EQ(utf8(target.at(4).getName()), "U");
  // Printed and read again, the merged tree prints the same.
  OdString again;
  writeItemListToXml(again, parsed(utf8(xml).c_str()));
  EXPECT_EQ(utf8(again), utf8(xml));

  List one = parsed("<R><S x=\"1\"/><S x=\"2\"/></R>");
  List add = List::constructNamed(L"S");
  add.insertAt(Item::constructText(L"y", L"9"), -1);
  one.mergeItem(Item::constructComplex(add));
  // Every element of the name takes the merge.
  EXPECT_EQ(one.at(0).childList().size(), 2u);
  EXPECT_EQ(one.at(1).childList().size(), 2u);
  one.mergeItem(Item::constructComplex(List::constructNamed(L"New")));
  EXPECT_EQ(one.size(), 3u);
}

TEST(DgProcessedXml, UnreadableTextLeavesTheListAlone)
{
  for (const char* bad : {"", "not xml", "<a><b></a>", "<!-- only a comment -->", "<a x=\"1\" x=\"2\"/>"})
  {
    List list = List::constructNamed(L"Kept");
    list.insertAt(Item::constructText(L"k", L"1"), -1);
    parseXmlToItemList(OdString(bad), list, true);
    EXPECT_EQ(utf8(list.getName()), "Kept") << bad;
    EXPECT_EQ(list.size(), 1u) << bad;
  }
  // Parsing appends to what the list holds.
  List list = List::constructNamed(L"Kept");
  list.insertAt(Item::constructText(L"k", L"1"), -1);
  parseXmlToItemList(OdString(L"<N v=\"2\"/>"), list, true);
  EXPECT_EQ(utf8(list.getName()), "N");
  EXPECT_EQ(list.size(), 2u);
}

// What the reader refuses and what it makes of the forms it accepts.
TEST(DgProcessedXml, TextFormsReadAsTheirItems)
{
  for (const char* bad : {"   ", "<a>text", "<a></b>", "<a x=1/>", "<a x=\"1/>", "<a/>trailing text",
                          "<a><?pi x?></a>", "<a><!-- open </a>", "<a><![CDATA[x</a>", "<a x=\"1\"", "<a", "<1a/>",
                          "<!-- c --><?xml version=\"1.0\"?><a/>", "<a><b></b>"})
  {
    List list = List::constructNamed(L"Kept");
    parseXmlToItemList(OdString(std::string(bad), CP_UTF_8), list, false);
    EXPECT_EQ(utf8(list.getName()), "Kept") << bad;
    EXPECT_EQ(list.size(), 0u) << bad;
  }

  struct Case
  {
    const char* xml;
    bool condense;
    const char* name;
    const char* attributes; // name=value pairs, one per line
    const char* children;   // child element names, one per line
    const char* text;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE r><r a='1' b=\"&quot;x&apos;\">t<c/><![CDATA[<raw>&amp;]]></r>",
       false, "r", "a=1\nb=\"x'\n", "c\n", "<raw>&amp;"},
      {"<r a=\"1\r\n2\" b=\"x\n\ry\">x\ry\r\n</r>", false, "r", "a=1\n2\nb=x\ny\n", "", "x\ny\n"},
      {"<r v=\"&#65;&#x42;&#0;&#x110000;&#xD800;&bogus;&#12 &amp\"/>", false, "r",
       "v=AB&#0;&#x110000;&#xD800;&bogus;&#12 &amp\n", "", ""},
      {"< r\tx = 'a\"b' / >", false, "", "", "", ""},
      {"\xef\xbb\xbf<r x='1'/>", false, "r", "x=1\n", "", ""},
      {"<r x='1'/></x>not read", false, "r", "x=1\n", "", ""},
      {"<r/><s y='2'/>", false, "r", "", "", ""},
      {"<r><a/>one<b></b >two<!-- c -->  </r>", false, "r", "", "a\nb\n", "two"},
      {"<r>\n  a\t\n b  <c/></r>", true, "r", "", "c\n", "a b"},
      {"<r>\n  a\t\n b  <c/></r>", false, "r", "", "c\n", "\n  a\t\n b  "},
      {"<r>&#32; &#32;</r>", true, "r", "", "", ""},
      {"<r></r/>", false, "", "", "", ""},
  };
  for (const Case& c : cases)
  {
    List list;
    parseXmlToItemList(OdString(std::string(c.xml), CP_UTF_8), list, c.condense);
    EXPECT_EQ(utf8(list.getName()), c.name) << c.xml;
    std::string attributes, children;
    list.forEachItem([&](const Item& item) {
      if (item.isComplex())
        children += utf8(item.getName()) + "\n";
      else
        attributes += utf8(item.getName()) + "=" + utf8(item.getText()) + "\n";
    });
    EXPECT_EQ(attributes, c.attributes) << c.xml;
    EXPECT_EQ(children, c.children) << c.xml;
    EXPECT_EQ(utf8(list.getSecondText()), c.text) << c.xml;
  }
}

// Ninety-eight open elements deep reads; one more is refused.
TEST(DgProcessedXml, NestingStopsAtTheDepthLimit)
{
  for (const int depth : {98, 99})
  {
    std::string xml;
    for (int i = 0; i < depth; ++i)
      xml += "<a>";
    xml += "<leaf/>";
    for (int i = 0; i < depth; ++i)
      xml += "</a>";
    List list;
    parseXmlToItemList(OdString(xml, CP_UTF_8), list, false);
    if (depth == 98)
    {
      int levels = 0;
      for (const List* l = &list; l->size() == 1; l = &l->at(0).childList())
        ++levels;
      EXPECT_EQ(levels, 98);
    }
    else
      EXPECT_TRUE(list.getName().isEmpty());
  }
}

TEST(DgProcessedXml, NestingAndEntitiesAreBounded)
{
  // Far deeper than any DGN document: refused, not followed down the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  List list;
  parseXmlToItemList(OdString(deep.c_str()), list, true);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_TRUE(list.getName().isEmpty());

  // An entity declared in a DTD is never expanded.
  const char* bomb = "<!DOCTYPE r [<!ENTITY e \"xxxxxxxxxx\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;\">]>"
                     "<r v=\"&f;&f;&f;&f;\"/>";
  List b;
  parseXmlToItemList(OdString(bomb), b, true);
  for (unsigned i = 0; i < b.size(); ++i)
    EXPECT_LT(b.at(i).getText().getLength(), 64);

  // Predefined and numeric references read as their characters and are
  // escaped again when printed.
  List e = parsed("<r v=\"&lt;&amp;&#x41;\">a &gt; b</r>");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(utf8(e.at(0).getText()), "<&A");
  EXPECT_EQ(utf8(e.getSecondText()), "a > b");
  OdString xml;
  writeItemListToXml(xml, e);
  EXPECT_EQ(utf8(xml), "<r v=\"&lt;&amp;A\">a &gt; b</r>\n\r\n");
}

TEST(DgProcessedXml, WhiteSpaceCondensingBelongsToEachParse)
{
  const char* text = "<r>  a   b  </r>";
  EXPECT_EQ(utf8(parsed(text, true).getSecondText()), "a b");
  EXPECT_EQ(utf8(parsed(text, false).getSecondText()), "  a   b  ");

  // Parses with both settings at once on several threads.
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i)
      {
        const bool condense = (t + i) % 2 == 0;
        const std::string got = utf8(parsed(text, condense).getSecondText());
        if (got != (condense ? "a b" : "  a   b  "))
          ++wrong[t];
      }
    });
  for (std::thread& th : threads)
    th.join();
  for (int w : wrong)
    EXPECT_EQ(w, 0);
}

TEST(DgProcessedXml, NonAsciiTextRoundTrips)
{
  List list = List::constructNamed(L"R");
  list.insertAt(Item::constructText(L"name", L"\u00C4\u4E2D\u20AC"), -1);
  OdString xml;
  writeItemListToXml(xml, list);
  const List back = parsed(utf8(xml).c_str());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.at(0).getText(), OdString(L"\u00C4\u4E2D\u20AC"));
}

// Names and short values that repeat through a document read the same in
// every place, in the parse's code page, and an edit of one item leaves the
// others of the same text alone.
TEST(DgProcessedXml, RepeatedNamesAndValuesReadAlikeAndEditApart)
{
  const std::string longValue(40, 'w');
  const std::string xml = "<R><P k=\"true\" t=\"\xc3\xa4\"/><P k=\"true\" t=\"\xc3\xa4\" l=\"" + longValue +
                          "\"/><P k=\"true\" t=\"\xc3\xa4\" l=\"" + longValue + "\">txt</P></R>";
  struct Case
  {
    OdCodePageId page;
    const OdChar* value; // what the bytes of t read as in the page
  } cases[] = {{CP_UTF_8, L"\u00e4"}, {CP_ANSI_1252, L"\u00c3\u00a4"}};
  for (const Case& c : cases)
  {
    List list;
    parseXmlToItemList(OdString(xml, CP_UTF_8), list, false, c.page);
    ASSERT_EQ(list.size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
      const List& p = list.at(i).childList();
      EXPECT_EQ(p.getName(), OdString(L"P"));
      EXPECT_EQ(p.at(0).getName(), OdString(L"k"));
      EXPECT_EQ(p.at(0).getText(), OdString(L"true"));
      EXPECT_EQ(p.at(1).getText(), OdString(c.value)) << i;
      if (i > 0)
        EXPECT_EQ(utf8(p.at(2).getText()), longValue);
    }
    EXPECT_EQ(list.at(2).childList().getSecondText(), OdString(L"txt"));
    list.at(1).childList().at(0).setText(L"false");
    list.at(1).childList().at(0).setName(L"q");
    EXPECT_EQ(list.at(0).childList().at(0).getText(), OdString(L"true"));
    EXPECT_EQ(list.at(2).childList().at(0).getName(), OdString(L"k"));
    EXPECT_EQ(list.at(1).childList().at(0).getText(), OdString(L"false"));
  }
}

// A named text is read from the first item of the name, attribute or element
// holding only text; taking it removes that item alone, finding it none.
TEST(DgProcessedXml, NamedTextsAreFoundAndTakenFromTheFirstItemOfTheName)
{
  struct Case
  {
    const char* xml;
    const wchar_t* name;
    bool found;
    const char* text;
    unsigned left; // items after the take
  } cases[] = {
    {"<E a=\"1\" b=\"2\"/>", L"b", true, "2", 1},
    {"<E a=\"1\"><a>3</a></E>", L"a", true, "1", 1},
    {"<E><b>text</b><b>more</b></E>", L"b", true, "text", 1},
    {"<E><b><c/></b></E>", L"b", true, "", 0},
    {"<E a=\"\"/>", L"a", true, "", 0},
    {"<E a=\"1\"/>", L"A", false, "unchanged", 1},
    {"<E/>", L"a", false, "unchanged", 0},
  };
  for (const Case& c : cases)
  {
    List list = parsed(c.xml);
    const unsigned before = list.size();
    OdString found(L"unchanged"), taken(L"unchanged");
    EXPECT_EQ(list.findText(c.name, found), c.found) << c.xml;
    EXPECT_EQ(utf8(found), c.text) << c.xml;
    EXPECT_EQ(list.size(), before) << c.xml;
    EXPECT_EQ(list.takeText(c.name, taken), c.found) << c.xml;
    EXPECT_EQ(utf8(taken), c.text) << c.xml;
    EXPECT_EQ(list.size(), c.left) << c.xml;
    // What addTextItem takes is the same text.
    List again = parsed(c.xml);
    Item item;
    List::addTextItem(item, again, c.name, L"unchanged", true);
    EXPECT_EQ(utf8(item.getText()), c.text) << c.xml;
    EXPECT_EQ(again.size(), c.left) << c.xml;
  }
}

// Readers take what they read out of a list in place: the rest keep their
// order, a removal of the first match stops there and a look-up stops at
// what it finds.
TEST(DgProcessedXml, ItemsTakenInPlaceLeaveTheRestInOrder)
{
  auto names = [](const List& list) {
    std::string out;
    list.forEachItem([&](const Item& item) { out += utf8(item.getName()) + (item.isComplex() ? "* " : " "); });
    return out;
  };
  const char* xml = "<E a=\"1\" b=\"2\"><b>x</b><c/><b>y</b></E>";
  struct Case
  {
    bool firstOnly;
    bool complexOnly;
    bool removed;
    const char* left;
    unsigned asked; // items the test was asked of
  } cases[] = {
    {false, false, true, "a c* ", 5},
    {false, true, true, "a b c* ", 5},
    {true, false, true, "a b* c* b* ", 2},
    {true, true, true, "a b c* b* ", 3},
  };
  for (const Case& c : cases)
  {
    List list = parsed(xml);
    unsigned asked = 0;
    auto isB = [&](Item& item) {
      ++asked;
      return item.hasName(L"b") && (!c.complexOnly || item.isComplex());
    };
    const bool removed = c.firstOnly ? list.removeFirstIf(isB) : (list.removeIf(isB), true);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(names(list), c.left) << c.firstOnly << c.complexOnly;
    EXPECT_EQ(asked, c.asked) << c.firstOnly << c.complexOnly;
  }
  // A taker may move the item out before it leaves: the text goes with it.
  List list = parsed(xml);
  OdDgProcessedXmlItemList taken;
  EXPECT_TRUE(list.removeFirstIf([&](Item& item) {
    if (!item.isComplex())
      return false;
    taken = std::move(item.childList());
    return true;
  }));
  EXPECT_EQ(utf8(taken.getSecondText()), "x");
  EXPECT_EQ(names(list), "a b c* b* ");
  EXPECT_FALSE(list.removeFirstIf([](Item& item) { return item.hasName(L"z"); }));
  EXPECT_EQ(list.size(), 4u);
  // A look-up stops at the first item it answers true for.
  unsigned asked = 0;
  EXPECT_TRUE(list.findItem([&](const Item& item) {
    ++asked;
    return item.isComplex();
  }));
  EXPECT_EQ(asked, 3u);
  EXPECT_FALSE(list.findItem([](const Item& item) { return item.hasName(L"z"); }));
}
