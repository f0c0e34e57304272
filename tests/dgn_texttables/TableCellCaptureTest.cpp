// A cell's text taken back from a text node: runs, paragraphs and tabs
// from the node's texts and white space, stacked fractions and fields, and
// the style overrides that differ from the text style.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgTextRecord.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "text/DgTextStyle.h"
#include "text/DgTextTableClasses.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "CellDocumentFixtures.h"

namespace
{
// One Style type serves the document, the paragraph and the run level. At run level it also
// carries the run's Content, reached through runContent().
typedef OdDgTableCellContentTextStyleAndOverrides Style;
typedef OdDgTableCellContentRun Content;
typedef OdDgTableCellContentParser Parser;

// Each test gets its own database, and the nodes and texts made by the helpers are tied to it.
// That matters because captureFromText takes nothing from a text outside a database, and because
// text styles are referred to by their entry id in it.
class CellCapture : public ::testing::Test
{
protected:
  OdUInt32 addStyle(const wchar_t* name, double height, double width, OdUInt16 direction = 0)
  {
    OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
    style->setName(name);
    style->setHeight(height);
    style->setWidth(width);
    // Zero leaves the new record's own direction alone rather than setting it to zero.
    if (direction)
      style->setTextDirection(direction);
    styles->add(style.get());
    // The entry id is read once the record is in the table. Nodes and texts name their style by
    // this id.
    return style->getEntryId();
  }

  // A node 1 by 1 in size, matching the texts that add() makes, so a test changes only the sizes
  // it is about. Style id 0 means no style is set on the node.
  OdSmartPtr<OdDgTextNode3d> node(OdUInt32 styleId = 0)
  {
    OdSmartPtr<OdDgTextNode3d> n = OdDgTextNode3d::createObject();
    n->setOpenMode(kDgForWrite);
    n->setDatabase(db.get());
    if (styleId)
      n->setTextStyleEntryId(styleId);
    n->setTextHeight(1.0);
    n->setTextWidth(1.0);
    return n;
  }

  // A text of the node, with its white space and paragraph-end flag.
  OdSmartPtr<OdDgText3d> add(OdDgTextNode3d& n, const wchar_t* s, const wchar_t* ws = L"", bool end = false)
  {
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setOpenMode(kDgForWrite);
    t->setDatabase(db.get());
    t->setText(s);
    t->setCharacterHeight(1.0);
    t->setCharacterWidth(1.0);
    // The parser's own helper stores the white space, so the capture reads it in the form it
    // expects. On a text it is what follows the text, on a node what comes before the first text:
    // "A" with a tab is read back as "A<".
    Parser::setWhiteSpaceFromText(t.get(), ws);
    t->setAttributeExtByte7Flag(end);
    n.add(t.get());
    // The node keeps this same object, so a caller may go on changing the text after it was added,
    // as long as it does so before the capture.
    return t;
  }

  // Flattens the captured model to strings that can be compared in one go. Each tab before a run
  // becomes '>' and each tab after it '<', a stacked fraction reads "1/2" and a field "[text]". A
  // paragraph without runs gives an empty list, which differs from one holding a single empty run,
  // {""}. A plain text "1/2" would look just like a fraction, so tests that care compare m_kind as
  // well.
  static std::vector<std::vector<std::string>> runTexts(const Parser& p)
  {
    std::vector<std::vector<std::string>> out;
    for (const OdDgTableCellContentParagraph& para : p.paragraphs())
    {
      std::vector<std::string> runs;
      for (const Style& r : para.m_runs)
      {
        const Content& c = r.runContent();
        std::string s = c.m_kind == Content::kRunStackedFraction
                            ? c.m_numerator.toUtf8() + "/" + c.m_denominator.toUtf8()
                            : c.m_kind == Content::kRunEnterDataField ? "[" + c.m_enterDataFieldText.toUtf8() + "]"
                                                                  : c.m_text.toUtf8();
        runs.push_back(std::string(c.m_tabsBefore, '>') + s + std::string(c.m_tabsAfter, '<'));
      }
      out.push_back(runs);
    }
    return out;
  }

  // A blank paragraph is one without runs or with only empty text runs.
  static std::vector<std::vector<std::string>> blanksFolded(std::vector<std::vector<std::string>> model)
  {
    // The model was passed by value, so the caller's copy keeps its empty runs. {""} becomes {},
    // while a run with only a tab reads "<" and so keeps its paragraph from counting as blank.
    for (std::vector<std::string>& para : model)
    {
      bool blank = true;
      for (const std::string& r : para)
        blank = blank && r.empty();
      if (blank)
        para.clear();
    }
    return model;
  }

  // Takes a fresh reading of the node as it is now. A parser returned earlier does not follow
  // later changes to the node, so a test that alters a text has to capture again.
  static Parser captured(const OdDgTextNode3d& n, double unitScale = 1.0, double annotationScale = 1.0)
  {
    Parser p;
    p.initFromTextNode(&n, unitScale, annotationScale);
    return p;
  }

  // The order of these members matters: they are built from top to bottom, db is made by services,
  // and they are destroyed in reverse, so the database goes first and the module scope last.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
};
} // namespace

// Breaks may come from white space or from the paragraph-end flag. A break after the last text
// opens no further paragraph: "B" with "\n" ends the model at {"A<", "B"}. Two breaks in a row
// leave one blank paragraph between texts, but two before the first text leave two.
TEST_F(CellCapture, TextsAndWhiteSpaceBecomeRunsAndParagraphs)
{
  typedef std::vector<std::vector<std::string>> Model;
  const struct
  {
    const char* what;
    const wchar_t* lead;                                   // the node's white space
    std::vector<std::pair<const wchar_t*, const wchar_t*>> texts; // text, its white space
    // One paragraph-end flag for each entry of texts, at the same index.
    std::vector<bool> ends;
    Model model;
  } cases[] = {
      {"a tab between, a break at the end", L"", {{L"A", L"\t"}, {L"B", L"\n"}}, {false, false}, {{"A<", "B"}}},
      {"two leading breaks", L"\n\n", {{L"C", L""}}, {true}, {{""}, {""}, {"C"}}},
      {"a paragraph end", L"", {{L"A", L""}, {L"B", L""}}, {true, true}, {{"A"}, {"B"}}},
      {"a blank paragraph between", L"", {{L"A", L"\n\n"}, {L"B", L""}}, {false, true}, {{"A"}, {""}, {"B"}}},
      {"tabs before the first text", L"\t\t", {{L"A", L""}}, {true}, {{">>A"}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgTextNode3d> n = node();
    Parser::setWhiteSpaceFromText(n.get(), c.lead);
    for (std::size_t i = 0; i < c.texts.size(); ++i)
      add(*n, c.texts[i].first, c.texts[i].second, c.ends[i]);
    EXPECT_EQ(c.model, runTexts(captured(*n)));
  }
}

TEST_F(CellCapture, FractionsAndFieldsBecomeTheirRuns)
{
  OdSmartPtr<OdDgTextNode3d> n = node();
  OdSmartPtr<OdDgText3d> numerator = add(*n, L"1");
  // This value marks the text as a numerator, and the one set through setAttributeExtBits5 comes
  // back as m_fractionType. The text after it, "4", becomes the denominator and yields no run of
  // its own.
  numerator->setAttributeExtBits1(1);
  numerator->setAttributeExtBits5(1);
  add(*n, L"4", L"", true);
  // Marked as a numerator but last in the node, so there is nothing to pair it with. It falls in
  // the second paragraph because "4" carries the end flag.
  OdSmartPtr<OdDgText3d> lonely = add(*n, L"3", L"", true);
  lonely->setAttributeExtBits1(1);
  Parser p = captured(*n);
  ASSERT_EQ(2u, p.paragraphs().size());
  const Content& fraction = p.paragraphs()[0].m_runs[0].runContent();
  EXPECT_EQ(static_cast<OdUInt32>(Content::kRunStackedFraction), fraction.m_kind);
  EXPECT_EQ(OdString(L"1"), fraction.m_numerator);
  EXPECT_EQ(OdString(L"4"), fraction.m_denominator);
  EXPECT_EQ(1u, fraction.m_fractionType);
  // A numerator without a denominator after it is plain text.
  const Content& plain = p.paragraphs()[1].m_runs[0].runContent();
  EXPECT_EQ(static_cast<OdUInt32>(Content::kRunText), plain.m_kind);
  EXPECT_EQ(OdString(L"3"), plain.m_text);

  // An enter-data field is padded to its length by its justification.
  const struct
  {
    // The field is 6 characters long. Centred (1), "ab" gets two blanks on each side, while "abc"
    // has three to share and gets one before and two after. Justification 0 pads behind the text
    // and 2 in front of it. A text longer than the field is not cut, and justification 3 adds no
    // padding.
    const wchar_t* text;
    OdUInt8 justification;
    const wchar_t* padded;
  } fields[] = {{L"ab", 1, L"  ab  "}, {L"ab", 0, L"ab    "}, {L"ab", 2, L"    ab"}, {L"abc", 1, L" abc  "},
                {L"abcdefg", 1, L"abcdefg"}, {L"ab", 3, L"ab"}};
  for (const auto& f : fields)
  {
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setOpenMode(kDgForWrite);
    t->setText(f.text);
    t->addEnterDataField(0, 6, f.justification);
    Style s;
    // Reading the content alone needs no database, unlike captureFromText, so the text is not tied
    // to one here.
    s.captureRunContent(t.get());
    EXPECT_EQ(static_cast<OdUInt32>(Content::kRunEnterDataField), s.runContent().m_kind);
    EXPECT_EQ(OdString(f.padded), s.runContent().m_enterDataFieldText);
    EXPECT_EQ(f.justification, s.runContent().m_enterDataFieldJustification);
  }
}

// A stacked fraction's denominator is the child right after it, whatever
// that child is: a child of another kind leaves the fraction a plain text,
// and the text after it is a run of its own.
TEST_F(CellCapture, AFractionFollowedByAnotherKindOfChildIsPlainText)
{
  typedef std::vector<std::vector<std::string>> Model;
  const struct
  {
    const char* what;
    bool lineBetween;
    Model model;
    // Compared besides the model, since the strings alone do not tell a stacked fraction from a
    // plain text that contains a slash.
    std::vector<OdUInt32> kinds;
  } cases[] = {
      {"a text next", false, {{"1/2"}}, {Content::kRunStackedFraction}},
      {"a line next", true, {{"1", "2"}}, {Content::kRunText, Content::kRunText}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgTextNode3d> n = node();
    OdSmartPtr<OdDgText3d> numerator = add(*n, L"1");
    numerator->setAttributeExtBits1(1);
    numerator->setAttributeExtBits5(1);
    // The line has to be added between the two texts, because the pairing goes by the order of the
    // node's children.
    if (c.lineBetween)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setOpenMode(kDgForWrite);
      line->setDatabase(db.get());
      line->setEndPoint(OdGePoint3d(1.0, 0.0, 0.0));
      n->add(line.get());
    }
    add(*n, L"2", L"", true);
    // With the line there are three children but still only two texts. In the list of texts "2"
    // directly follows "1", so pairing by that list would wrongly make a fraction; only the list
    // of children shows the line between them.
    ASSERT_EQ(c.lineBetween ? 3u : 2u, n->getChildren().size());
    ASSERT_EQ(2u, n->getTexts().size()) << "a line is no text";
    const Parser p = captured(*n);
    // The line adds no run and no paragraph break, so "1" and "2" stay two runs of one paragraph.
    EXPECT_EQ(c.model, runTexts(p));
    ASSERT_EQ(1u, p.paragraphs().size());
    std::vector<OdUInt32> kinds;
    for (const Style& r : p.paragraphs()[0].m_runs)
      kinds.push_back(r.runContent().m_kind);
    EXPECT_EQ(c.kinds, kinds);
  }
}

TEST_F(CellCapture, OverridesAreThoseThatDifferFromTheStyle)
{
  const OdUInt32 upside = addStyle(L"Upside", 20.0, 40.0, OdDgTextStyleData::kUpsideDown);
  OdSmartPtr<OdDgTextNode3d> n = node(upside);
  n->setUpsideDownFlag(true);
  // The node's height and width differ from the style's 20 and 40, but the ratio is 2 in both, and
  // the width factor depends on the ratio alone.
  n->setTextHeight(1.0);
  n->setTextWidth(2.0);
  OdSmartPtr<OdDgText3d> part = add(*n, L"7", L"", true);
  part->setTextStyleEntryId(upside);
  // Marked as a part of a fraction, so its height counts as 0.7 of the run's height: 14 / 0.7 = 20
  // and 7 / 0.7 = 10. This holds even though no denominator follows it.
  part->setAttributeExtBits1(1);
  part->setCharacterHeight(14.0);
  part->setCharacterWidth(14.0);
  part->setOverrideFlag(3, true);
  Parser p = captured(*n);

  // The document keeps the node's upside-down text although its style is
  // upside down too; the paragraph always keeps the justification.
  EXPECT_TRUE(p.documentStyle().isOverridden(Style::kIsUpsideDown));
  EXPECT_TRUE(p.documentStyle().getBool(Style::kIsUpsideDown));
  // The vertical flag is kept at document level too, although nothing here sets it.
  EXPECT_TRUE(p.documentStyle().isOverridden(Style::kIsVertical));
  EXPECT_TRUE(p.paragraphStyle().isOverridden(Style::kJustification));
  // Below the document the node agrees with its style: no override.
  EXPECT_FALSE(p.paragraphStyle().isOverridden(Style::kIsUpsideDown));
  // The style is twice as wide as high, and so is the node: no factor.
  EXPECT_FALSE(p.documentStyle().isOverridden(Style::kWidthFactor));
  EXPECT_EQ(upside, p.documentStyle().getTextStyleId());

  // A fraction's part 14 high stands for a run 20 high: the style's
  // height, so nothing is captured; at 7 high it is 10.
  ASSERT_EQ(1u, p.paragraphs().size());
  EXPECT_FALSE(p.paragraphs()[0].m_runs[0].isOverridden(Style::kTextHeight));
  part->setCharacterHeight(7.0);
  part->setOverrideFlag(3, true);
  // A second capture is needed to see the new height; p still holds the first reading.
  Parser half = captured(*n);
  ASSERT_TRUE(half.paragraphs()[0].m_runs[0].isOverridden(Style::kTextHeight));
  EXPECT_NEAR(10.0, half.paragraphs()[0].m_runs[0].getDouble(Style::kTextHeight), 1e-9);

  // A node as wide as high over a style twice as wide captures factor 1.
  const OdUInt32 wide = addStyle(L"Wide", 1.0, 2.0);
  // Width over height is 3 / 3 = 1 for the node and 2 / 1 = 2 for the style, so the factor differs
  // and is captured as the node's own ratio, not as a quotient of the two.
  OdSmartPtr<OdDgTextNode3d> square = node(wide);
  square->setTextHeight(3.0);
  square->setTextWidth(3.0);
  add(*square, L"x", L"", true);
  Parser sq = captured(*square);
  ASSERT_TRUE(sq.documentStyle().isOverridden(Style::kWidthFactor));
  EXPECT_NEAR(1.0, sq.documentStyle().getDouble(Style::kWidthFactor), 1e-12);
}

TEST_F(CellCapture, LengthsGoBackByTheUnitAndAnnotationScales)
{
  // The style is 1 high, so each expected height, 6 or 3, differs from it and has to show up as an
  // override.
  const OdUInt32 id = addStyle(L"Small", 1.0, 1.0);
  const struct
  {
    // The inputs are the two scales, the rest is expected. Height and wrap distance are the node's
    // 6 and 12 divided by both scales: a unit scale of 2 gives 3 and 6, and so does an annotation
    // scale of 2.
    double unitScale, annotationScale, stored, height, wrap;
  } cases[] = {{1.0, 1.0, 1.0, 6.0, 12.0}, {2.0, 1.0, 1.0, 3.0, 6.0}, {1.0, 2.0, 2.0, 3.0, 6.0},
               {1.0, 0.0, 0.0, 6.0, 12.0}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgTextNode3d> n = node(id);
    n->setTextHeight(6.0);
    n->setTextWidth(6.0);
    // The word wrap distance is taken from this length.
    n->setAuxiliaryLength(12.0);
    add(*n, L"x", L"", true);
    Parser p = captured(*n, c.unitScale, c.annotationScale);
    // A zero annotation scale is kept, and sizes are divided by 1.
    EXPECT_DOUBLE_EQ(c.stored, p.getAnnotationScale());
    EXPECT_NEAR(c.wrap, p.getWordWrapDistance(), 1e-9);
    ASSERT_TRUE(p.documentStyle().isOverridden(Style::kTextHeight));
    EXPECT_NEAR(c.height, p.documentStyle().getDouble(Style::kTextHeight), 1e-9);
  }
  Parser none;
  // A null node is accepted and leaves the parser without paragraphs.
  none.initFromTextNode(nullptr, 1.0, 1.0);
  EXPECT_TRUE(none.paragraphs().isEmpty());
}

TEST_F(CellCapture, ANodeBuiltFromADocumentGivesTheDocumentBack)
{
  OdDgTableElementPtr table = OdDgTableElement::createObject();
  // The cell at (0, 0) exists only once the table has a row and a column.
  table->insertRow(0);
  table->insertColumn(0);
  table->setDatabase(db.get());
  OdDgTableCellElementImplPtr cell = table->getCell(0, 0);
  // Three paragraphs: two runs with a tab between them, one with no runs at all, and one with a
  // single run. The tab is expected back as a tab after "First".
  const std::wstring runs =
      L"<Paragraph><Runs><Run><Content>First</Content></Run><Tab/><Run><Content>second</Content></Run></Runs>"
      L"</Paragraph><Paragraph/><Paragraph><Runs><Run><Content>third</Content></Run></Runs></Paragraph>";
  const std::wstring xml = L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><Paragraphs><StyleDelta><Set "
                           L"property=\"justification\">left,top</Set></StyleDelta>" +
                           runs + L"</Paragraphs></TextBlock>";
  cell->setTextBlock(listOf(xml));
  // Built a second time from the same XML, so the reference model is parsed from its own list and
  // not from the one given to the cell.
  OdDgProcessedXmlItemList original = listOf(xml);
  Parser fromDocument;
  fromDocument.parseTextBlock(original);

  // The cell builds this node from its text block; capturing it is the way back.
  const OdSmartPtr<OdDgTextNode3d> n = cell->getTextNode();
  ASSERT_FALSE(n.isNull());
  Parser fromNode = captured(*n);
  // The blank paragraph comes back as one empty run.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"First<", "second"}, {""}, {"third"}}), runTexts(fromNode));
  // Folding is needed on the node's side only: the empty paragraph of the document has no runs,
  // {}, while the node gives it back as {""}.
  EXPECT_EQ(runTexts(fromDocument), blanksFolded(runTexts(fromNode)));
  // Written and read again, the model stays.
  OdDgProcessedXmlItemList written;
  fromNode.writeTextBlock(written);
  EXPECT_EQ(OdString(L"TextBlock"), written.getName());
  Parser reparsed;
  reparsed.parseTextBlock(written);
  // Both sides are folded, so a blank paragraph may be written with or without an empty run and
  // still compare equal.
  EXPECT_EQ(blanksFolded(runTexts(fromNode)), blanksFolded(runTexts(reparsed)));
}

TEST_F(CellCapture, ParagraphsTakeTheIndentationsTheirElementsCarry)
{
  OdSmartPtr<OdDgTextNode3d> n = node();
  // The node's own indent is what the first paragraph gets, as its text sets none.
  n->setFirstIndent(0.5);
  add(*n, L"A", L"", true);
  OdSmartPtr<OdDgText3d> indented = add(*n, L"B", L"", true);
  indented->setFirstIndent(1.0);
  indented->setSecondIndent(0.25);
  indented->setTabStops({2.0, 4.0});
  // This text sets no indentation, so its paragraph takes over what "B" set: 1.0, 0.25 and both
  // tab stops, not the node's 0.5.
  add(*n, L"C", L"", true);
  const Parser p = captured(*n);
  ASSERT_EQ(3u, p.paragraphs().size());
  const struct
  {
    double first, hanging;
    std::size_t tabs;
  } expected[] = {{0.5, 0.0, 0}, {1.0, 0.25, 2}, {1.0, 0.25, 2}};
  for (unsigned i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgTableCellContentTextIndentations& in = p.paragraphs()[i].m_indentations;
    EXPECT_DOUBLE_EQ(expected[i].first, in.m_firstLineIndent);
    EXPECT_DOUBLE_EQ(expected[i].hanging, in.m_hangingIndent);
    EXPECT_EQ(expected[i].tabs, static_cast<std::size_t>(in.m_tabStops.size()));
  }
}

TEST_F(CellCapture, ATextGivesItsOwnValuesAsOverrides)
{
  const OdUInt32 id = addStyle(L"Plain", 1.0, 1.0);
  const struct
  {
    const char* what;
    // Makes the one change on the text that the case is about; it runs after the style is set, so
    // the change stands against that style.
    std::function<void(OdDgText3d&)> change;
    Style::Property property;
    double value; // the captured value (booleans 1, colours by number)
  } cases[] = {
      {"underlined", [](OdDgText3d& t) { t.setUnderlineFlag(true); }, Style::kIsUnderlined, 1.0},
      {"underline offset", [](OdDgText3d& t) { t.setUnderlineOffset(0.6); }, Style::kUnderlineOffset, 0.3},
      {"overline offset", [](OdDgText3d& t) { t.setOverlineOffset(0.4); }, Style::kOverlineOffset, 0.2},
      {"colour", [](OdDgText3d& t) { t.setColorIndex(5); }, Style::kColor, 5.0},
      {"bold", [](OdDgText3d& t) { t.setBoldFlag(true); }, Style::kIsBold, 1.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setOpenMode(kDgForWrite);
    t->setDatabase(db.get());
    t->setTextStyleEntryId(id);
    t->setText(L"x");
    c.change(*t);
    Style s;
    // The unit scale of 2 halves lengths, so the offset 0.6 is captured as 0.3 and 0.4 as 0.2.
    // Flags and colours are not scaled.
    s.captureFromText(t.get(), 2.0, 1.0);
    ASSERT_TRUE(s.isOverridden(c.property));
    // The kind of the property decides which getter can read it; the colour goes through the
    // default branch as an unsigned number.
    switch (Style::propertyKind(c.property))
    {
    case Style::kBoolValue: EXPECT_EQ(c.value != 0.0, s.getBool(c.property)); break;
    case Style::kDoubleValue: EXPECT_NEAR(c.value, s.getDouble(c.property), 1e-12); break;
    default: EXPECT_EQ(static_cast<OdUInt32>(c.value), s.getUInt(c.property)); break;
    }
    // A text's own colour is one it has.
    if (c.property == Style::kColor)
      EXPECT_TRUE(s.isOverridden(Style::kHasColor) && s.getBool(Style::kHasColor));
    EXPECT_EQ(static_cast<OdUInt32>(Content::kRunText), s.runContent().m_kind);
    EXPECT_EQ(id, s.getTextStyleId());
  }
  // Outside a database nothing is taken.
  OdSmartPtr<OdDgText3d> loose = OdDgText3d::createObject();
  loose->setOpenMode(kDgForWrite);
  loose->setText(L"loose");
  Style untouched;
  // The text does have content, so an empty run text afterwards shows that the capture left the
  // Style as it was.
  untouched.captureFromText(loose.get(), 1.0, 1.0);
  EXPECT_TRUE(untouched.runContent().m_text.isEmpty());
}

TEST_F(CellCapture, LengthsCompareWithTheStyleAtTheModelsRatioToTheFirstModel)
{
  db->initialize();
  OdDgModelTablePtr models = db->getModelTable(kDgOpenForWrite);
  ASSERT_FALSE(models->members().empty());
  // The first model in the table is the one the others are measured against; the new model is
  // added after it.
  OdDgModelPtr first = OdDgModel::cast(models->members().front().openObject(kDgOpenForWrite).get());
  ASSERT_FALSE(first.isNull());
  OdDgModelPtr tenfold = OdDgModel::createObject();
  models->add(tenfold.get());
  UnitDefinition master = first->getMasterUnit();
  // One master unit of this model is now ten of the first model's, which makes the ratio between
  // them 10.
  master.numerator *= 10.0;
  master.label = OdString(L"ten");
  tenfold->setMasterUnit(master);
  ASSERT_EQ(eOk, tenfold->setWorkingUnitKind(3));
  ASSERT_EQ(eOk, first->setWorkingUnitKind(3));
  const OdUInt32 id = addStyle(L"Unit", 1.0, 1.0);

  const struct
  {
    // The style is 1 high. In the first model a height of 10 differs from it and is captured. In
    // the tenfold model the style counts as 1 * 10 = 10, so a height of 10 agrees with it and is
    // not captured, while 5 is.
    OdDgModel* model;
    double height;
    bool captured;
  } cases[] = {{first.get(), 10.0, true}, {tenfold.get(), 10.0, false}, {tenfold.get(), 5.0, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.height);
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setOpenMode(kDgForWrite);
    t->setDatabase(db.get());
    // Storing the model's id is enough to link the text to it; the text is not added to the model.
    t->storeModelId(c.model->elementId());
    t->setTextStyleEntryId(id);
    t->setText(L"x");
    t->setCharacterHeight(c.height);
    // Kept equal to the height, so the text has the same proportions as the style.
    t->setCharacterWidth(c.height);
    Style s;
    s.captureFromText(t.get(), 1.0, 1.0);
    EXPECT_EQ(c.captured, s.isOverridden(Style::kTextHeight));
    // What is captured is the text's own height, 5 in the last case, and not that height divided
    // by the ratio.
    if (c.captured)
      EXPECT_NEAR(c.height, s.getDouble(Style::kTextHeight), 1e-9);
  }
  // The database's style is left at its own size.
  OdDgTextStyleTableRecordPtr style =
      OdDgTextStyleTableRecord::cast(db->getTextStyleTable()->getAtEntryId(id).openObject().get());
  ASSERT_FALSE(style.isNull());
  // The ratio must not be applied to the shared record, or each capture in the tenfold model would
  // enlarge the style for every text that uses it.
  EXPECT_DOUBLE_EQ(1.0, style->getHeight());
}
