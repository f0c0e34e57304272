// The cell content model: reading "TextBlock" documents into paragraphs and
// runs, writing them back, the style deltas and run items in between.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElement.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "texttables/DgTableElementGrid.h"
#include "elements/DgTextRecord.h"
#include "record/DgXAttributes.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "CellDocumentFixtures.h"

namespace
{
// Paragraphs hold their runs as objects of this type, so one entry carries a style id, property
// values, a flag per property for whether it is overridden, and the run's content.
typedef OdDgTableCellContentTextStyleAndOverrides Style;
// m_kind decides which members matter: m_text for plain text, m_field and m_fieldText for a field,
// and separate members for enter-data fields and fractions.
typedef OdDgTableCellContentRun RunContent;

// Where two item lists first differ ("" when they are equal): names,
// texts, kinds and values of every item, recursively and in order.
// Whole-number texts of the same value ("1.0000000000000000" and
// "1.000000") count as equal when `byValue`.
bool sameText(const OdString& a, const OdString& b, bool byValue)
{
  if (a == b)
    return true;
  // Empty texts are turned away here because wcstod on "" stops at once on the terminator and
  // gives 0, which would make "" equal to "0".
  if (!byValue || a.isEmpty() || b.isEmpty())
    return false;
  wchar_t* endA = nullptr;
  wchar_t* endB = nullptr;
  const double x = std::wcstod(a.c_str(), &endA);
  const double y = std::wcstod(b.c_str(), &endB);
  // Both texts must be used up to their terminators, so "0.500000, 0.250000", where the scan stops
  // at the comma, has to match character by character. The comparison of the numbers is exact:
  // "0.2" equals "0.200000", but a digit lost in writing still shows as a difference.
  return *endA == 0 && *endB == 0 && x == y;
}

// Walks both lists in step and returns the first mismatch with the path to it, for example
// "/TextBlock/Paragraphs[1]". Order counts: the same items in another sequence are a difference.
// An empty result means equality, which is why callers compare with "".
std::string difference(const OdDgProcessedXmlItemList& a, const OdDgProcessedXmlItemList& b,
                       const std::string& at = "", bool byValue = false)
{
  const std::string here = at + "/" + a.getName().toUtf8();
  if (a.getName() != b.getName())
    return here + ": name vs " + b.getName().toUtf8();
  if (!sameText(a.getSecondText(), b.getSecondText(), byValue))
    return here + ": text '" + a.getSecondText().toUtf8() + "' vs '" + b.getSecondText().toUtf8() + "'";
  // The sizes must agree before the loop, since it indexes b with the positions of a.
  if (a.size() != b.size())
    return here + ": " + std::to_string(a.size()) + " items vs " + std::to_string(b.size());
  for (unsigned i = 0; i < a.size(); ++i)
  {
    const OdDgProcessedXmlItem& x = a.at(i);
    const OdDgProcessedXmlItem& y = b.at(i);
    const std::string item = here + "[" + std::to_string(i) + "]";
    // The kind is settled before the contents are read, so the branches below ask both sides for
    // child lists or both for plain text, never one of each.
    if (x.isComplex() != y.isComplex() || x.getName() != y.getName())
      return item + ": " + x.getName().toUtf8() + " vs " + y.getName().toUtf8();
    if (x.isComplex())
    {
      // The path handed down is that of the enclosing list without the item's index, so among
      // several children of one name the message does not tell which one differed.
      const std::string d = difference(x.childList(), y.childList(), here, byValue);
      if (!d.empty())
        return d;
    }
    else if (!sameText(x.getText(), y.getText(), byValue))
      return item + " " + x.getName().toUtf8() + ": '" + x.getText().toUtf8() + "' vs '" + y.getText().toUtf8() + "'";
  }
  return "";
}

// Compares two parsed documents from the outside in: versions, layout, the two shared styles, then
// each paragraph and run. It returns the first difference in words, or "" when there is none.
// Numbers are compared exactly, so callers need values that survive being written as text.
std::string modelDifference(const OdDgTableCellContentParser& a, const OdDgTableCellContentParser& b)
{
  if (a.getMajorVersion() != b.getMajorVersion() || a.getMinorVersion() != b.getMinorVersion())
    return "versions";
  if (a.getAnnotationScale() != b.getAnnotationScale() || a.getWordWrapDistance() != b.getWordWrapDistance())
    return "layout";
  if (!a.documentStyle().isEquivalentTo(b.documentStyle()))
    return "document style";
  if (!a.paragraphStyle().isEquivalentTo(b.paragraphStyle()))
    return "paragraph style";
  // Equal counts here, and again for the runs of each paragraph, keep the indexing of b within its
  // arrays.
  if (a.paragraphs().size() != b.paragraphs().size())
    return "paragraph count";
  for (unsigned i = 0; i < a.paragraphs().size(); ++i)
  {
    const OdDgTableCellContentParagraph& p = a.paragraphs()[i];
    const OdDgTableCellContentParagraph& q = b.paragraphs()[i];
    const std::string at = "paragraph " + std::to_string(i);
    if (p.m_indentations.m_firstLineIndent != q.m_indentations.m_firstLineIndent ||
        p.m_indentations.m_hangingIndent != q.m_indentations.m_hangingIndent)
      return at + " indents";
    if (p.m_runs.size() != q.m_runs.size())
      return at + " run count";
    for (unsigned r = 0; r < p.m_runs.size(); ++r)
      if (!p.m_runs[r].isEquivalentTo(q.m_runs[r]))
        return at + " run " + std::to_string(r) + " ('" + p.m_runs[r].runContent().m_text.toUtf8() + "')";
  }
  return "";
}

void parseInto(OdDgTableCellContentParser& parser, const std::wstring& xml)
{
  // The list has to be a named variable: parsing takes a list it can change and removes the items
  // it reads from it.
  OdDgProcessedXmlItemList list = listOf(xml);
  parser.parseTextBlock(list);
}

// Wraps run markup in a document of one paragraph. The paragraphExtra text lands before "Runs",
// where a paragraph's "LayoutProperties" belong. The isVertical and justification entries are the
// two that the writer puts out even for styles that never set them, so a document built here
// already has them before its first round trip.
std::wstring document(const std::wstring& runs, const std::wstring& paragraphExtra = L"")
{
  return L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><UseStyle id=\"3\"/>"
         L"<StyleDelta><Set property=\"isVertical\">false</Set></StyleDelta>"
         L"<Paragraphs><UseStyle id=\"3\"/><StyleDelta><Set property=\"justification\">left,top</Set></StyleDelta>"
         L"<Paragraph>" +
         paragraphExtra + L"<Runs><UseStyle id=\"3\"/>" + runs + L"</Runs></Paragraph></Paragraphs></TextBlock>";
}

// The indices go straight into the arrays, so the sizes have to be established first, as the
// ASSERT_EQ on m_runs.size() does in the cases below.
const RunContent& runAt(const OdDgTableCellContentParser& p, unsigned paragraph, unsigned run)
{
  return p.paragraphs()[paragraph].m_runs[run].runContent();
}

// ---------------------------------------------------------------------------

struct ParseCase
{
  const char* name;
  std::wstring xml;
  // Inspects the parsed model. It returns void because the ASSERT macros leave by a plain return,
  // and that return ends just this one check, so the cases after it still run.
  std::function<void(const OdDgTableCellContentParser&)> check;
};

TEST(TableCellContent, DocumentsReadIntoTheirModel)
{
  const std::vector<ParseCase> cases = {
      {"plain runs with header, styles and trailing blanks of the last run",
       L"<TextBlock majorVersion=\"2\" minorVersion=\"3\"><LayoutProperties annotationScale=\"2.5\" "
       L"wordWrapDistance=\"7.25\"/><UseStyle id=\"4\"/><StyleDelta><Set property=\"isVertical\">true</Set>"
       L"</StyleDelta><Paragraphs><UseStyle id=\"5\"/><StyleDelta><Set property=\"justification\">center,middle"
       L"</Set><Set property=\"lineSpacingType\">atleast</Set></StyleDelta><Paragraph><Runs><UseStyle id=\"5\"/>"
       L"<Run><Content>A </Content></Run><Run><Content>B \t\n\u3000\u2003</Content></Run></Runs></Paragraph></Paragraphs>"
       L"</TextBlock>",
       [](const OdDgTableCellContentParser& p) {
         EXPECT_EQ(2u, p.getMajorVersion());
         EXPECT_EQ(3u, p.getMinorVersion());
         EXPECT_DOUBLE_EQ(2.5, p.getAnnotationScale());
         EXPECT_DOUBLE_EQ(7.25, p.getWordWrapDistance());
         EXPECT_EQ(4u, p.documentStyle().getTextStyleId());
         EXPECT_TRUE(p.documentStyle().isOverridden(Style::kIsVertical));
         EXPECT_TRUE(p.documentStyle().getBool(Style::kIsVertical));
         // The paragraphs' own style starts afresh: no orientation override.
         EXPECT_EQ(5u, p.paragraphStyle().getTextStyleId());
         EXPECT_FALSE(p.paragraphStyle().isOverridden(Style::kIsVertical));
         // "center,middle" has code 7, one below the 8 that "center,bottom" has in the enumeration
         // test.
         EXPECT_EQ(7u, p.paragraphStyle().getUInt(Style::kJustification));
         EXPECT_EQ(3u, p.paragraphStyle().getUInt(Style::kLineSpacingType));
         ASSERT_EQ(1u, p.paragraphs().size());
         ASSERT_EQ(2u, p.paragraphs()[0].m_runs.size());
         EXPECT_EQ(RunContent::kRunText, runAt(p, 0, 0).m_kind);
         EXPECT_EQ(OdString(L"A "), runAt(p, 0, 0).m_text) << "only the last run loses its trailing blanks";
         // The blanks cut from the end include the tab, the line feed and the wide Unicode spaces
         // U+3000 and U+2003, not just the ASCII space.
         EXPECT_EQ(OdString(L"B"), runAt(p, 0, 1).m_text);
         // A "UseStyle" inside "Runs" starts afresh: the paragraph-level
         // overrides do not reach these runs.
         EXPECT_FALSE(p.paragraphs()[0].m_runs[1].isOverridden(Style::kJustification));
       }},
      {"tabs before the first run and after later ones",
       document(L"<Tab/><Run><Content>A</Content></Run><Tab/><Tab/><Run><Content>B</Content></Run>"),
       [](const OdDgTableCellContentParser& p) {
         ASSERT_EQ(2u, p.paragraphs()[0].m_runs.size());
         // A tab has no run of its own here. Tabs ahead of the first run are counted in its
         // m_tabsBefore, and later ones go to the run they follow. The two between A and B
         // therefore belong to A, and B has none, so no tab is counted twice.
         EXPECT_EQ(1u, runAt(p, 0, 0).m_tabsBefore);
         EXPECT_EQ(2u, runAt(p, 0, 0).m_tabsAfter);
         EXPECT_EQ(0u, runAt(p, 0, 1).m_tabsBefore);
         EXPECT_EQ(0u, runAt(p, 0, 1).m_tabsAfter);
       }},
      {"only tabs give one empty run carrying them", document(L"<Tab/><Tab/>"),
       [](const OdDgTableCellContentParser& p) {
         ASSERT_EQ(1u, p.paragraphs()[0].m_runs.size());
         EXPECT_EQ(RunContent::kRunText, runAt(p, 0, 0).m_kind);
         EXPECT_TRUE(runAt(p, 0, 0).m_text.isEmpty());
         // With no later text to attach to, both tabs are still kept: one run with empty text is
         // made to hold them, counted as tabs before it.
         EXPECT_EQ(2u, runAt(p, 0, 0).m_tabsBefore);
       }},
      {"indents and tab stops of any child name",
       document(L"<Run><Content>x</Content></Run>",
                L"<LayoutProperties firstLineIndent=\"0.5\" hangingIndent=\" -1.25\"><TabStops><Stop value=\"1.5\"/>"
                L"<Other value=\"3\"/><Stop/></TabStops></LayoutProperties>"),
       [](const OdDgTableCellContentParser& p) {
         const OdDgTableCellContentTextIndentations& ind = p.paragraphs()[0].m_indentations;
         EXPECT_DOUBLE_EQ(0.5, ind.m_firstLineIndent);
         // The blank in front of "-1.25" is skipped when the number is read.
         EXPECT_DOUBLE_EQ(-1.25, ind.m_hangingIndent);
         ASSERT_EQ(3u, ind.m_tabStops.size());
         EXPECT_DOUBLE_EQ(1.5, ind.m_tabStops[0]);
         EXPECT_DOUBLE_EQ(3.0, ind.m_tabStops[1]);
         // A stop without a value still takes its place in the list, as 0, so the number of stops
         // equals the number of children.
         EXPECT_DOUBLE_EQ(0.0, ind.m_tabStops[2]);
       }},
      {"style changes between runs and across paragraphs",
       L"<TextBlock><Paragraphs><Paragraph><Runs><StyleDelta><set property=\"isBold\">TRUE</set>"
       L"<SET property=\"textHeight\">0.25</SET><Unknown property=\"isItalic\">true</Unknown></StyleDelta>"
       L"<Run><Content>a</Content></Run><StyleDelta><RemoveOverride property=\"textHeight\"/>"
       L"<Set property=\"TextHeight\">9</Set></StyleDelta><Run><Content>b</Content></Run></Runs></Paragraph>"
       L"<Paragraph><Runs><Run><Content>c</Content></Run><UseStyle><id>7</id></UseStyle>"
       L"<Run><Content>d</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>",
       [](const OdDgTableCellContentParser& p) {
         // Style state runs through the document as it is read: each run takes a copy of the
         // current style, a "StyleDelta" changes that style for the runs after it, and "UseStyle"
         // replaces it. Element names match in any letter case ("set", "SET"), but property names
         // must be spelt exactly, so "TextHeight" does nothing.
         ASSERT_EQ(2u, p.paragraphs().size());
         const Style& a = p.paragraphs()[0].m_runs[0];
         const Style& b = p.paragraphs()[0].m_runs[1];
         EXPECT_TRUE(a.isOverridden(Style::kIsBold));
         EXPECT_TRUE(a.getBool(Style::kIsBold));
         // The delta did name isItalic, but in an element that is neither "Set" nor
         // "RemoveOverride", so it is passed over.
         EXPECT_FALSE(a.isOverridden(Style::kIsItalic));
         EXPECT_DOUBLE_EQ(0.25, a.getDouble(Style::kTextHeight));
         EXPECT_FALSE(b.isOverridden(Style::kTextHeight)) << "and the misspelt name set nothing";
         EXPECT_DOUBLE_EQ(0.25, b.getDouble(Style::kTextHeight)) << "removal keeps the value";
         EXPECT_TRUE(b.isOverridden(Style::kIsBold));
         const Style& c = p.paragraphs()[1].m_runs[0];
         const Style& d = p.paragraphs()[1].m_runs[1];
         EXPECT_TRUE(c.isOverridden(Style::kIsBold)) << "overrides run on into the next paragraph";
         // The id is given as a child element here, not as an attribute; both forms are read.
         EXPECT_EQ(7u, d.getTextStyleId());
         EXPECT_FALSE(d.isOverridden(Style::kIsBold));
       }},
      {"fields, enter-data fields and fractions",
       document(L"<BeginField>outer</BeginField><Run><Content>o1</Content></Run><BeginField>inner</BeginField>"
                L"<Run><Content>i</Content></Run><EndField/><Run><Content>o2</Content></Run><EndField/>"
                L"<EnterDataField justification=\"Right\"><Content>ed</Content></EnterDataField>"
                L"<StackedFraction fractionType=\"NOBAR\" fractionAlignment=\"bottom\"><NumeratorContent>1"
                L"</NumeratorContent><DenominatorContent>4</DenominatorContent></StackedFraction>"
                L"<StackedFraction/><Run><Content>plain  </Content></Run>"),
       [](const OdDgTableCellContentParser& p) {
         // Markers that open and close fields make no runs themselves. The seven are o1, i, o2,
         // the enter-data field, the full fraction, the empty fraction and the plain text.
         ASSERT_EQ(7u, p.paragraphs()[0].m_runs.size());
         EXPECT_EQ(RunContent::kRunFieldText, runAt(p, 0, 0).m_kind);
         EXPECT_EQ(OdString(L"outer"), runAt(p, 0, 0).m_field);
         EXPECT_EQ(OdString(L"o1"), runAt(p, 0, 0).m_fieldText);
         EXPECT_EQ(OdString(L"inner"), runAt(p, 0, 1).m_field);
         // Fields nest like a stack: the first "EndField" closes "inner" and makes "outer" current
         // again for o2. The second closes "outer", which is why the last run is plain text.
         EXPECT_EQ(OdString(L"outer"), runAt(p, 0, 2).m_field);
         EXPECT_EQ(RunContent::kRunEnterDataField, runAt(p, 0, 3).m_kind);
         // "Right" matches although its case differs, as "NOBAR" does for the fraction type below.
         EXPECT_EQ(2u, runAt(p, 0, 3).m_enterDataFieldJustification);
         EXPECT_EQ(OdString(L"ed"), runAt(p, 0, 3).m_enterDataFieldText);
         EXPECT_EQ(RunContent::kRunStackedFraction, runAt(p, 0, 4).m_kind);
         EXPECT_EQ(0u, runAt(p, 0, 4).m_fractionType);
         EXPECT_EQ(2u, runAt(p, 0, 4).m_fractionAlignment);
         EXPECT_EQ(OdString(L"1"), runAt(p, 0, 4).m_numerator);
         EXPECT_EQ(OdString(L"4"), runAt(p, 0, 4).m_denominator);
         // Missing fraction attributes read as a centred horizontal bar.
         EXPECT_EQ(1u, runAt(p, 0, 5).m_fractionType);
         EXPECT_EQ(1u, runAt(p, 0, 5).m_fractionAlignment);
         EXPECT_TRUE(runAt(p, 0, 5).m_numerator.isEmpty());
         EXPECT_EQ(RunContent::kRunText, runAt(p, 0, 6).m_kind);
         EXPECT_EQ(OdString(L"plain"), runAt(p, 0, 6).m_text);
       }},
      {"a document of nothing known takes every default",
       L"<TextBlock><Foo/><Paragraphs><Bar/></Paragraphs></TextBlock>",
       [](const OdDgTableCellContentParser& p) {
         // An absent version attribute gives 1.0. That differs from one that is present but
         // unreadable, which gives 0, as the next case shows.
         EXPECT_EQ(1u, p.getMajorVersion());
         EXPECT_EQ(0u, p.getMinorVersion());
         EXPECT_EQ(0.0, p.getAnnotationScale());
         EXPECT_EQ(0u, p.documentStyle().getTextStyleId());
         for (int i = 0; i < Style::kPropertyCount; ++i)
           EXPECT_FALSE(p.documentStyle().isOverridden(static_cast<Style::Property>(i)));
         // "Bar" inside "Paragraphs" is skipped and does not turn into an empty paragraph.
         EXPECT_EQ(0u, p.paragraphs().size());
       }},
      {"missing children and text that is no number read as defaults",
       L"<TextBlock majorVersion=\"x\"><UseStyle/><StyleDelta><Set>true</Set><Set property=\"color\">blue</Set>"
       L"<Set property=\"textHeight\">nan</Set><Set property=\"widthFactor\">0x10</Set>"
       L"<Set property=\"lineSpacingType\"/><RemoveOverride/></StyleDelta><Paragraphs><Paragraph>"
       L"<LayoutProperties firstLineIndent=\"abc\"><TabStops><Stop value=\"inf\"/></TabStops></LayoutProperties>"
       L"<Runs><Run/><EnterDataField/></Runs></Paragraph><Paragraph/></Paragraphs></TextBlock>",
       [](const OdDgTableCellContentParser& p) {
         EXPECT_EQ(0u, p.getMajorVersion());
         const Style& s = p.documentStyle();
         EXPECT_EQ(0u, s.getTextStyleId());
         // A value that cannot be read still counts as set: the property is marked as overridden
         // and takes its fallback, 0 for a colour or a number.
         EXPECT_TRUE(s.isOverridden(Style::kColor));
         EXPECT_EQ(0u, s.getUInt(Style::kColor));
         EXPECT_EQ(0.0, s.getDouble(Style::kTextHeight));
         EXPECT_EQ(0.0, s.getDouble(Style::kWidthFactor)) << "only decimal numbers are read";
         // For this property the fallback for empty text is 1, not 0.
         EXPECT_EQ(1u, s.getUInt(Style::kLineSpacingType));
         ASSERT_EQ(2u, p.paragraphs().size());
         EXPECT_EQ(0.0, p.paragraphs()[0].m_indentations.m_firstLineIndent);
         ASSERT_EQ(1u, p.paragraphs()[0].m_indentations.m_tabStops.size());
         // "inf" here and "nan" above read as 0, so such texts cannot bring infinities or NaNs
         // into the model.
         EXPECT_EQ(0.0, p.paragraphs()[0].m_indentations.m_tabStops[0]);
         ASSERT_EQ(2u, p.paragraphs()[0].m_runs.size());
         EXPECT_TRUE(runAt(p, 0, 0).m_text.isEmpty());
         EXPECT_EQ(0u, runAt(p, 0, 1).m_enterDataFieldJustification);
         EXPECT_EQ(0u, p.paragraphs()[1].m_runs.size()) << "a paragraph without runs is kept";
       }},
  };
  for (const ParseCase& c : cases)
  {
    // Puts the case's name on every failure raised inside the check, which would otherwise point
    // at a lambda without saying which document was read.
    SCOPED_TRACE(c.name);
    OdDgTableCellContentParser parser;
    parseInto(parser, c.xml);
    c.check(parser);
  }
}

// Parsing empties the caller's list of everything it understands. Whoever needs the document
// afterwards must parse a copy, as the round-trip tests below do.
TEST(TableCellContent, ReadingTakesTheItemsItReads)
{
  OdDgProcessedXmlItemList list =
      listOf(L"<TextBlock majorVersion=\"1\" extra=\"kept\"><LayoutProperties/><UseStyle id=\"1\"/><StyleDelta/>"
             L"<Paragraphs/></TextBlock>");
  OdDgTableCellContentParser parser;
  parser.parseTextBlock(list);
  // Four known children and majorVersion are gone, and the unknown attribute is the one item left.
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(OdString(L"extra"), list.at(0).getName());
}

// An "EndField" with no open field raises an error part-way through the document. A paragraph
// joins the model once it has been read completely, so the first one stays, while the second is
// dropped together with the run that was read before the error.
TEST(TableCellContent, EndFieldWithoutFieldFailsKeepingEarlierParagraphs)
{
  OdDgTableCellContentParser parser;
  OdDgProcessedXmlItemList list =
      listOf(L"<TextBlock><Paragraphs><Paragraph><Runs><Run><Content>kept</Content></Run></Runs></Paragraph>"
             L"<Paragraph><Runs><Run><Content>lost</Content></Run><EndField/></Runs></Paragraph>"
             L"</Paragraphs></TextBlock>");
  EXPECT_THROW(parser.parseTextBlock(list), OdError_InvalidIndex);
  ASSERT_EQ(1u, parser.paragraphs().size());
  EXPECT_EQ(OdString(L"kept"), runAt(parser, 0, 0).m_text);
}

// ---------------------------------------------------------------------------
// Value texts.

TEST(TableCellContent, ValueTextsReadAsTheDocumentMeansThem)
{
  // Only the word "true", in any letter case, means true. "1" and "yes" do not.
  EXPECT_TRUE(tableCellContentBool(L"TRUE"));
  EXPECT_TRUE(tableCellContentBool(L"True"));
  EXPECT_FALSE(tableCellContentBool(L"1"));
  EXPECT_FALSE(tableCellContentBool(L"yes"));
  EXPECT_FALSE(tableCellContentBool(L""));
  // Negative numbers wrap into the unsigned range, which lets colours written in signed form come
  // back whole.
  EXPECT_EQ(4294967295u, tableCellContentInteger(L"-1"));
  // Leading blanks and a sign are accepted, and reading stops at the first character that is no
  // digit.
  EXPECT_EQ(42u, tableCellContentInteger(L"  +42abc"));
  EXPECT_EQ(0u, tableCellContentInteger(L"4294967296")) << "low 32 bits";
  // The text is 2^64 + 5. Its low 32 bits are 5, so the digits are neither clamped at the largest
  // value nor refused.
  EXPECT_EQ(5u, tableCellContentInteger(L"18446744073709551621")) << "low 32 bits of a huge number";
  EXPECT_EQ(0u, tableCellContentInteger(L"x1"));
  EXPECT_DOUBLE_EQ(-2.5e3, tableCellContentDouble(L" -2.5e3x"));
  // An exponent mark without digits is ignored and the number before it stands.
  EXPECT_DOUBLE_EQ(3.0, tableCellContentDouble(L"3e"));
  EXPECT_DOUBLE_EQ(0.5, tableCellContentDouble(L".5"));
  EXPECT_EQ(0.0, tableCellContentDouble(L"-inf"));
  EXPECT_EQ(0.0, tableCellContentDouble(L"."));

  struct Pad
  {
    const wchar_t* text;
    double x, y;
  };
  // Blanks and commas both separate the two numbers, and several in a row count as one separator:
  // "0.5,,0.25" gives 0.25 for y, not 0. A missing number is 0.
  for (const Pad& c : {Pad{L"0.5 0.25", 0.5, 0.25}, Pad{L"0.5,,0.25", 0.5, 0.25}, Pad{L"0.5", 0.5, 0.0},
                       Pad{L"", 0.0, 0.0}})
  {
    Style s;
    OdDgProcessedXmlItemList entry = listOf(std::wstring(L"<Set property=\"backgroundBorderPadding\">") + c.text + L"</Set>");
    applySetEntry(s, entry);
    // Even an empty text marks the padding as overridden, with the point (0, 0).
    EXPECT_TRUE(s.isOverridden(Style::kBackgroundBorderPadding));
    EXPECT_DOUBLE_EQ(c.x, s.getBackgroundBorderPadding().x) << c.text;
    EXPECT_DOUBLE_EQ(c.y, s.getBackgroundBorderPadding().y) << c.text;
  }
}

TEST(TableCellContent, EnumerationTextsMatchTheirTables)
{
  struct Case
  {
    Style::Property property;
    const wchar_t* text;
    OdUInt32 code;
  };
  // Texts are compared with their exact case: "Factor" gives 0 while "factor" gives 3. An unknown
  // text gets the fallback of its own property, which is 0 for justification and character spacing
  // and 1 for line spacing.
  const Case cases[] = {
      {Style::kJustification, L"right,baseline", 24}, {Style::kJustification, L"center,bottom", 8},
      {Style::kJustification, L"Left,Top", 0},        {Style::kJustification, L"middle", 0},
      {Style::kLineSpacingType, L"exact", 0},         {Style::kLineSpacingType, L"exactfromlinetop", 2},
      {Style::kLineSpacingType, L"atleast", 3},       {Style::kLineSpacingType, L"", 1},
      {Style::kCharacterSpacingType, L"absolute", 1}, {Style::kCharacterSpacingType, L"fixedwidth", 2},
      {Style::kCharacterSpacingType, L"factor", 3},   {Style::kCharacterSpacingType, L"Factor", 0},
  };
  for (const Case& c : cases)
  {
    Style s;
    OdDgProcessedXmlItemList entry = listOf(std::wstring(L"<Set property=\"") + Style::propertyName(c.property) +
                                            L"\">" + c.text + L"</Set>");
    applySetEntry(s, entry);
    // The override flag is set whether or not the text was recognised, so a fallback code counts
    // as a deliberate value.
    EXPECT_TRUE(s.isOverridden(c.property)) << c.text;
    EXPECT_EQ(c.code, s.getUInt(c.property)) << c.text;
  }
  // Several codes share one text, so writing and then reading need not return the same code: 3 is
  // written as "left,top", which reads as 0. In the same way line spacing 1 is written as "exact",
  // which reads as 0, and character spacing 0 is written as "absolute", which reads as 1.
  EXPECT_EQ(OdString(L"left,top"), justificationToString(3));
  EXPECT_EQ(OdString(L"right,middle"), justificationToString(13));
  EXPECT_EQ(OdString(L"exact"), lineSpacingTypeToString(1));
  // A code outside the table gives an empty text, not the text of some neighbouring code.
  EXPECT_TRUE(lineSpacingTypeToString(9).isEmpty());
  EXPECT_EQ(OdString(L"absolute"), characterSpacingTypeToString(0));
  EXPECT_EQ(OdString(L"fixedwidth"), characterSpacingTypeToString(2));
  // Cell alignments are numbered apart from justifications, so the codes must not be mixed:
  // "right,baseline" is 8 here but 24 as a justification.
  EXPECT_EQ(OdString(L"left,baseline"), cellAlignmentToString(2));
  EXPECT_EQ(OdString(L"right,baseline"), cellAlignmentToString(8));
  EXPECT_TRUE(cellAlignmentToString(9).isEmpty());
}

// ---------------------------------------------------------------------------
// Writing.

TEST(TableCellContent, ASimpleCellIsWrittenInTheDocumentForm)
{
  // Neither shared style overrides anything, yet the expected document has isVertical and
  // justification entries with their default texts. The optional "LayoutProperties" are left out,
  // as no scale, wrap distance or indent is set.
  OdDgTableCellContentParser parser;
  parser.documentStyle().setTextStyle(5);
  parser.paragraphStyle().setTextStyle(5);
  OdDgTableCellContentParagraph paragraph;
  Style run;
  run.setTextStyle(5);
  RunContent content;
  content.m_kind = RunContent::kRunText;
  content.m_text = L"A";
  run.setRunContent(content);
  paragraph.m_runs.push_back(run);
  parser.paragraphs().push_back(paragraph);

  OdDgProcessedXmlItemList written;
  parser.writeTextBlock(written);
  const OdDgProcessedXmlItemList expected = listOf(
      L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><UseStyle id=\"5\"/><StyleDelta><Set property=\"isVertical\">"
      L"false</Set></StyleDelta><Paragraphs><UseStyle id=\"5\"/><StyleDelta><Set property=\"justification\">"
      L"left,top</Set></StyleDelta><Paragraph><Runs><UseStyle id=\"5\"/><Run><Content>A</Content></Run></Runs>"
      L"</Paragraph></Paragraphs></TextBlock>");
  // The comparison is by exact text, so the form of the numbers and the order of the entries are
  // part of what is tested. The written XML is printed on failure.
  EXPECT_EQ("", difference(expected, written)) << xmlOf(written);
}

// Builds five runs, each copied from the one before and then changed, so the expected document
// shows which changes the writer puts out between neighbours and which it leaves unsaid.
TEST(TableCellContent, RunsAreWrittenWholeOrAsDifferences)
{
  OdDgTableCellContentParser parser;
  parser.setAnnotationScale(2.0);
  parser.documentStyle().setBool(Style::kIsUpsideDown, true);
  parser.paragraphStyle().setUInt(Style::kJustification, 20);
  parser.paragraphStyle().setDouble(Style::kLineSpacingValue, 1.5);
  OdDgTableCellContentParagraph paragraph;
  // One indent that is not zero brings out both attributes; hangingIndent is written as 0.000000.
  paragraph.m_indentations.m_firstLineIndent = 0.5;
  // The tab stop has no counterpart in the expected document.
  paragraph.m_indentations.m_tabStops.push_back(2.0);

  auto text = [](const wchar_t* t, OdUInt32 before = 0, OdUInt32 after = 0) {
    RunContent r;
    r.m_kind = RunContent::kRunText;
    r.m_text = t;
    r.m_tabsBefore = before;
    r.m_tabsAfter = after;
    return r;
  };
  Style first;
  first.setTextStyle(2);
  first.setBool(Style::kIsUnderlined, true);
  first.setDouble(Style::kTextHeight, 0.2);
  // All 32 bits are set, so the signed text form is -1.
  first.setUInt(Style::kColor, 4294967295u);
  first.setDouble(Style::kCharacterSpacingValue, 0.1);
  first.setUInt(Style::kCharacterSpacingType, 3);
  // setUInt marks the type as overridden and this line takes the mark away again. The type is
  // still expected in the document, as "factor", because it is written along with the overridden
  // spacing value.
  first.setOverridden(Style::kCharacterSpacingType, false);
  first.setRunContent(text(L"one", 0, 1));
  Style second = first;
  // An override that the run before had and this one lacks is written as "RemoveOverride". The
  // same holds for the colour below.
  second.setOverridden(Style::kIsUnderlined, false);
  second.setOverridden(Style::kColor, false);
  second.setBool(Style::kIsBold, true);
  // A change of 5e-11 is within the writer's tolerance, so no textHeight entry is expected between
  // the first and second runs.
  second.setDouble(Style::kTextHeight, 0.2 + 5e-11);
  // A text run with empty text puts out its tabs and no "Run" element, so the document has two
  // bare "Tab" elements at this place.
  second.setRunContent(text(L"", 2));
  Style third = second;
  third.setTextStyle(9);
  // Entries follow a fixed property order, not the order of these calls: the fill colour is set
  // last here and is written first, and the padding comes last.
  third.setBackgroundBorderPadding(OdGePoint2d(0.5, 0.25));
  third.setUInt(Style::kBackgroundBorderWeight, 2);
  third.setUInt(Style::kBackgroundFillColor, 6);
  RunContent fraction;
  fraction.m_kind = RunContent::kRunStackedFraction;
  // Type 1 and alignment 1 are what a fraction without attributes reads as, so the writer leaves
  // both attributes out. The unset denominator still appears as an empty element.
  fraction.m_fractionType = 1;
  fraction.m_fractionAlignment = 1;
  fraction.m_numerator = L"3";
  third.setRunContent(fraction);
  Style fourth = third;
  // The height now differs from the third run by about 0.8 and is written. The extra 2e-10
  // disappears in the six decimals, which leaves 1.000000.
  fourth.setDouble(Style::kTextHeight, 1.0 + 2e-10);
  RunContent field;
  field.m_kind = RunContent::kRunFieldText;
  // Unlike an empty text run, a field without text keeps its "Run" with an empty "Content", so
  // that the field markers have something between them.
  field.m_field = L"data";
  fourth.setRunContent(field);
  // No style change separates this run from the fourth, so no "StyleDelta" is expected in front of
  // the enter-data field.
  Style fifth = fourth;
  RunContent entry;
  entry.m_kind = RunContent::kRunEnterDataField;
  // 5 is no known justification and is written as 0, which is also what the last check of this
  // test reads back.
  entry.m_enterDataFieldJustification = 5;
  entry.m_enterDataFieldText = L"__";
  fifth.setRunContent(entry);
  for (const Style* s : {&first, &second, &third, &fourth, &fifth})
    paragraph.m_runs.push_back(*s);
  parser.paragraphs().push_back(paragraph);

  OdDgProcessedXmlItemList written;
  parser.writeTextBlock(written);
  const OdDgProcessedXmlItemList expected = listOf(
      L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><LayoutProperties annotationScale=\"2.000000\"/>"
      L"<UseStyle id=\"0\"/><StyleDelta><Set property=\"isUpsideDown\">true</Set>"
      L"<Set property=\"isVertical\">false</Set></StyleDelta>"
      L"<Paragraphs><UseStyle id=\"0\"/><StyleDelta><Set property=\"justification\">center,baseline</Set>"
      L"<Set property=\"lineSpacingValue\">1.500000</Set></StyleDelta>"
      L"<Paragraph><LayoutProperties firstLineIndent=\"0.500000\" hangingIndent=\"0.000000\"/><Runs>"
      L"<UseStyle id=\"2\"/><StyleDelta><Set property=\"textHeight\">0.200000</Set>"
      L"<Set property=\"characterSpacingType\">factor</Set><Set property=\"characterSpacingValue\">0.100000</Set>"
      L"<Set property=\"color\">-1</Set><Set property=\"isUnderlined\">true</Set></StyleDelta>"
      L"<Run><Content>one</Content></Run><Tab/>"
      L"<StyleDelta><RemoveOverride property=\"color\"/><Set property=\"isBold\">true</Set>"
      L"<RemoveOverride property=\"isUnderlined\"/></StyleDelta><Tab/><Tab/>"
      L"<UseStyle id=\"9\"/><StyleDelta><Set property=\"backgroundFillColor\">6</Set>"
      L"<Set property=\"backgroundBorderWeight\">2</Set><Set property=\"backgroundBorderPadding\">0.500000, 0.250000</Set>"
      L"</StyleDelta><StackedFraction><NumeratorContent>3</NumeratorContent><DenominatorContent/></StackedFraction>"
      L"<StyleDelta><Set property=\"textHeight\">1.000000</Set></StyleDelta>"
      L"<BeginField>data</BeginField><Run><Content/></Run><EndField/>"
      L"<EnterDataField justification=\"0\"><Content>__</Content></EnterDataField>"
      L"</Runs></Paragraph></Paragraphs></TextBlock>");
  EXPECT_EQ("", difference(expected, written)) << xmlOf(written);

  // The colour comes back whole from its signed form.
  OdDgTableCellContentParser back;
  OdDgProcessedXmlItemList copy(written);
  back.parseTextBlock(copy);
  ASSERT_EQ(1u, back.paragraphs().size());
  EXPECT_EQ(4294967295u, back.paragraphs()[0].m_runs[0].getUInt(Style::kColor));
  // The enter-data field was the fifth run but comes back at index 3. The second run was written
  // as two bare tabs, and on reading these are added to the tabs after the first run instead of
  // making a run.
  EXPECT_EQ(0u, back.paragraphs()[0].m_runs[3].runContent().m_enterDataFieldJustification);
}

// Documents read, written and read again give the same model, and writing
// that gives the same document.
TEST(TableCellContent, WrittenDocumentsReadBackToTheSameModel)
{
  // The last document has a paragraph holding nothing but a tab and another without runs; both
  // must survive, or the paragraph and run counts differ. The value 3000000000 lies above the
  // signed 32-bit range, so it tests that large colours return whole.
  const std::wstring documents[] = {
      document(L"<Run><Content>A</Content></Run>"),
      document(L"<Tab/><Run><Content>A</Content></Run><Tab/><Tab/><StyleDelta><Set property=\"isBold\">true</Set>"
               L"<Set property=\"underlineColor\">3000000000</Set></StyleDelta><Run><Content>B</Content></Run>"
               L"<UseStyle id=\"8\"/><StyleDelta><Set property=\"characterSpacingType\">absolute</Set>"
               L"<Set property=\"characterSpacingValue\">0.5</Set>"
               L"<Set property=\"backgroundBorderPadding\">1,2</Set></StyleDelta><Run><Content>C</Content></Run>",
               L"<LayoutProperties firstLineIndent=\"0.25\" hangingIndent=\"1\"/>"),
      document(L"<BeginField>f</BeginField><Run><Content>x</Content></Run><EndField/>"
               L"<StackedFraction fractionType=\"diagonalbar\" fractionAlignment=\"top\"><NumeratorContent>1"
               L"</NumeratorContent><DenominatorContent>2</DenominatorContent></StackedFraction>"
               L"<EnterDataField justification=\"center\"><Content>e</Content></EnterDataField><Tab/><Tab/>"),
      L"<TextBlock majorVersion=\"4\" minorVersion=\"2\"><LayoutProperties wordWrapDistance=\"12.5\"/>"
      L"<UseStyle id=\"1\"/><StyleDelta><Set property=\"isBackwards\">true</Set><Set property=\"isVertical\">true"
      L"</Set></StyleDelta><Paragraphs><UseStyle id=\"1\"/><StyleDelta><Set property=\"justification\">"
      L"right,bottom</Set><Set property=\"isFullJustification\">true</Set><Set property=\"lineSpacingType\">"
      L"exactfromlinetop</Set></StyleDelta><Paragraph><Runs><UseStyle id=\"2\"/><Tab/></Runs></Paragraph><Paragraph><Runs/>"
      L"</Paragraph></Paragraphs></TextBlock>",
  };
  for (const std::wstring& xml : documents)
  {
    OdDgTableCellContentParser first;
    parseInto(first, xml);
    OdDgProcessedXmlItemList written;
    first.writeTextBlock(written);
    OdDgTableCellContentParser second;
    OdDgProcessedXmlItemList copy(written);
    second.parseTextBlock(copy);
    // The models are compared, not the texts, because the source may spell a number differently
    // from the writer: "0.25" comes out with six decimals.
    EXPECT_EQ("", modelDifference(first, second)) << xmlOf(written);
    OdDgProcessedXmlItemList again;
    second.writeTextBlock(again);
    // Writing the re-read model must give the first output again, so repeated saving cannot make a
    // document drift.
    EXPECT_EQ("", difference(written, again));
  }
}

// ---------------------------------------------------------------------------
// White-space codes: 0 a tab, 2 a line feed.

TEST(TableCellContent, WhiteSpaceCodesAndTextConvertBothWays)
{
  // Declared first so that it is destroyed last, after every element made below.
  OdDgModuleScope module;
  std::vector<OdDgElementPtr> elements = {OdDgTextNode3d::createObject(), OdDgTextNode2d::createObject(),
                                          OdDgText3d::createObject(), OdDgText2d::createObject()};
  // Text nodes keep the codes themselves, while text elements keep them in their text record. The
  // second cast is used without a null test, so only elements of these two kinds may be passed.
  auto codesOf = [](const OdDgElement* e) {
    if (const OdDgTextNodeElement* n = dynamic_cast<const OdDgTextNodeElement*>(e))
      return n->getWhiteSpaceCodes();
    return dynamic_cast<const OdDgTextElement*>(e)->textRecord().getWhiteSpaceCodes();
  };
  for (const OdDgElementPtr& e : elements)
  {
    SCOPED_TRACE(e->isA()->name().toUtf8());
    EXPECT_EQ(eOk, OdDgTableCellContentParser::setWhiteSpaceFromText(e.get(), L"a\tb\nc\t"));
    // Letters add nothing: the text reduces to tab, line feed, tab, in that order.
    EXPECT_EQ((std::vector<OdUInt32>{0, 2, 0}), codesOf(e.get()));
    EXPECT_EQ(OdString(L"\t\n\t"), OdDgTableCellContentParser::getWhiteSpaceText(e.get()));
    // A text without tabs or line feeds leaves the codes as they were.
    EXPECT_EQ(eOk, OdDgTableCellContentParser::setWhiteSpaceFromText(e.get(), L"plain"));
    EXPECT_EQ(3u, codesOf(e.get()).size());
  }
  // Codes other than 0 and 2 say nothing as text.
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  ASSERT_EQ(eOk, node->setWhiteSpaceCodes({0, 1, 2, 7}));
  EXPECT_EQ(OdString(L"\t\n"), OdDgTableCellContentParser::getWhiteSpaceText(node.get()));
  OdDgElementPtr line = OdDgLine3d::createObject();
  // An element that is neither a text node nor a text has no codes. Reading gives an empty text,
  // and setting them reports eOk instead of an error.
  EXPECT_TRUE(OdDgTableCellContentParser::getWhiteSpaceText(line.get()).isEmpty());
  EXPECT_EQ(eOk, OdDgTableCellContentParser::setWhiteSpaceFromText(line.get(), L"\t"));
  EXPECT_TRUE(OdDgTableCellContentParser::getWhiteSpaceText(nullptr).isEmpty());
}

// ---------------------------------------------------------------------------
// The tables of the test drawings.

class TableCellContentDrawings : public ::testing::Test
{
protected:
  // Members are built in this order and destroyed in reverse, so the module is there before the
  // services and outlasts them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// The drawing's table keeps each cell's text block as XML text in the
// element's X-attributes.
TEST_F(TableCellContentDrawings, CellTextBlocksReadAndWriteBack)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  // Opening the file merely tests that it exists. Without the drawing the test is skipped, not
  // failed.
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "ReadTableDetails_Test.dgn is not in the test data";
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  int blocks = 0;
  int runs = 0;
  db->forEachStub([&](OdDgElementStub& s) {
    OdDgElementPtr e = OdDgElementId(&s).openObject();
    // Every element of the drawing is visited, and those that cannot be opened or are no table are
    // left out here.
    if (e.isNull() || !dynamic_cast<OdDgTableElement*>(e.get()))
      return;
    for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
    {
      // The attribute data are raw bytes that may hold more than XML. A std::string keeps its
      // length, so zero bytes do not cut the search for the tags short.
      const std::string data(x.data.begin(), x.data.end());
      const std::size_t from = data.find("<TextBlock");
      const std::size_t to = data.find("</TextBlock>");
      // Besides a missing tag, this excludes a closing tag that stands before the opening one,
      // where the unsigned length computed below would wrap round to a huge value.
      if (from == std::string::npos || to == std::string::npos || to < from)
        continue;
      SCOPED_TRACE("X-attribute " + std::to_string(x.xAttributeId));
      ++blocks;
      // 12 is the length of "</TextBlock>", so the closing tag is included in the piece cut out.
      const std::string xml = data.substr(from, to + 12 - from);
      OdDgProcessedXmlItemList stored;
      parseXmlToItemList(OdString(xml, CP_UTF_8), stored, false);
      // A failed ASSERT returns from the lambda and not from the test: the remaining attributes of
      // this table are skipped, but the other elements are still visited.
      ASSERT_EQ(OdString(L"TextBlock"), stored.getName());
      OdDgTableCellContentParser parser;
      // Parsing takes items out of its list, and the stored one must stay whole for the comparison
      // at the end.
      OdDgProcessedXmlItemList copy(stored);
      parser.parseTextBlock(copy);
      ASSERT_EQ(1u, parser.paragraphs().size()) << xml;
      ASSERT_FALSE(parser.paragraphs()[0].m_runs.isEmpty()) << xml;
      EXPECT_FALSE(parser.paragraphs()[0].m_runs[0].runContent().m_text.isEmpty()) << xml;
      runs += static_cast<int>(parser.paragraphs()[0].m_runs.size());
      OdDgProcessedXmlItemList written;
      parser.writeTextBlock(written);
      // Numbers are compared by value because the drawing may store more decimals than the six the
      // writer puts out.
      EXPECT_EQ("", difference(stored, written, "", true)) << xml << "\n--\n" << xmlOf(written);
    }
  });
  // Guards against an empty pass: if no block were found, none of the checks inside the lambda
  // would have run.
  EXPECT_GT(blocks, 0) << "the drawing's table holds cell texts";
  // Each block that passes the checks above adds at least one run, so there can be no fewer runs
  // than blocks.
  EXPECT_GE(runs, blocks);
}
} // namespace
