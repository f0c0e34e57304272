// A cell's text: style states laid over texts and text nodes, the text
// node a cell builds from its "TextBlock" document, and its measurement.
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgTableCellContent.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextElements.h"
#include "text/DgTextStyle.h"
#include "text/DgTextTableClasses.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;

// Each call parses anew and returns its own list, so a test can parse the same XML twice and
// compare what the cell holds against an untouched list.
OdDgProcessedXmlItemList listOf(const std::wstring& xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml.c_str()), list, false);
  return list;
}

// A document of the given paragraphs, each a list of run items; the
// paragraphs take `justification` and the document `layout`.
std::wstring document(const std::vector<std::wstring>& paragraphs, const std::wstring& justification = L"left,top",
                      const std::wstring& layout = L"")
{
  // The justification stands in a StyleDelta inside Paragraphs and ahead of the first Paragraph,
  // so one setting covers every paragraph. The layout goes before Paragraphs, directly under
  // TextBlock.
  std::wstring xml = L"<TextBlock>" + layout + L"<Paragraphs><StyleDelta><Set property=\"justification\">" +
                     justification + L"</Set></StyleDelta>";
  // An empty entry becomes a paragraph without any Runs, which is not the same input as run(L""),
  // a run whose content is empty. The paragraph tests use both forms.
  for (const std::wstring& runs : paragraphs)
    xml += runs.empty() ? L"<Paragraph/>" : L"<Paragraph><Runs>" + runs + L"</Runs></Paragraph>";
  return xml + L"</Paragraphs></TextBlock>";
}

// The text goes into the XML as it stands, so a caller must escape markup characters itself.
std::wstring run(const std::wstring& text)
{
  return L"<Run><Content>" + text + L"</Content></Run>";
}

class CellText : public ::testing::Test
{
protected:
  // Members are constructed in this order and destroyed in reverse: the module scope has to exist
  // before the services and the database, and to outlive them. Keep it first.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A style 3 wide and 1.5 high (before the unit scale), with or without a
  // colour of its own.
  OdUInt32 addStyle(const wchar_t* name, bool withColor = false, OdUInt16 direction = 0, double height = 1.5,
                    double width = 3.0)
  {
    OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
    style->setName(name);
    style->setHeight(height);
    style->setWidth(width);
    // The colour and the direction are set only on request, so that a plain style really has no
    // colour of its own. The default colour test depends on that.
    if (withColor)
      style->setColorIndex(9);
    if (direction)
      style->setTextDirection(direction);
    styles->add(style.get());
    // Read after the add, when the record is a member of the table; this is the id that
    // setTextStyle and the UseStyle tag take.
    return style->getEntryId();
  }

  // The element belongs to the database without being added to a model. That is enough for the
  // style states, which leave an element without a database unchanged.
  template <class T> OdSmartPtr<T> inDatabase()
  {
    OdSmartPtr<T> e = T::createObject();
    e->setOpenMode(kDgForWrite);
    e->setDatabase(db.get());
    return e;
  }
};

TEST_F(CellText, SizesFollowTheHeightOverrideInTheirProportion)
{
  Style s;
  // The style's proportion is 3.0 / 1.5 = 2, the number the text's expected width rests on.
  s.setTextStyle(addStyle(L"Sizes"));
  s.setDouble(Style::kTextHeight, 2.0);

  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  // Height is the override times the unit scale, 2.0 * 10 = 20, and width keeps the style's
  // proportion, 20 * 2 = 40.
  s.applyToText(text.get(), 10.0);
  EXPECT_NEAR(20.0, text->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(40.0, text->getCharacterWidth(), 1e-9);

  // A node reads its proportion after the height changed: its width stays.
  OdSmartPtr<OdDgTextNode3d> node = inDatabase<OdDgTextNode3d>();
  // The style first gives the node 15 by 30. The height then becomes 20, and the proportion read
  // after that is 30 / 20, so the width comes out as 20 * 1.5 = 30 again.
  s.applyToTextNode(node.get(), 10.0);
  EXPECT_NEAR(20.0, node->getTextHeight(), 1e-9);
  EXPECT_NEAR(30.0, node->getTextWidth(), 1e-9);

  // A width factor replaces the proportion on both.
  s.setDouble(Style::kWidthFactor, 0.5);
  // The elements already sized above are used again: 20 * 0.5 = 10 on both shows that neither the
  // earlier widths nor the style's proportion of 2 enters the result.
  s.applyToText(text.get(), 10.0);
  s.applyToTextNode(node.get(), 10.0);
  EXPECT_NEAR(10.0, text->getCharacterWidth(), 1e-9);
  EXPECT_NEAR(10.0, node->getTextWidth(), 1e-9);
}

TEST_F(CellText, CharacterSpacingTakesTheUnitScaleUnlessItIsAFactor)
{
  const OdUInt32 id = addStyle(L"Spacing");
  struct Case
  {
    OdUInt32 type;
    double unitScale;
    // The spacing value is 0.5 in every case. Type 3 stays at 0.5 whether the scale is 10 or 1,
    // while type 1 gives 0.5 * 10 = 5 and type 2 gives 0.5 * 4 = 2.
    double expected;
  } cases[] = {{3, 10.0, 0.5}, {3, 1.0, 0.5}, {1, 10.0, 5.0}, {2, 4.0, 2.0}};
  for (const Case& c : cases)
  {
    Style s;
    s.setTextStyle(id);
    s.setUInt(Style::kCharacterSpacingType, c.type);
    s.setDouble(Style::kCharacterSpacingValue, 0.5);
    // A fresh text for each case, so that no spacing is left over from the case before.
    OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
    s.applyToText(text.get(), c.unitScale);
    double value = 0.0;
    OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingNone;
    text->getCharacterSpacing(value, type);
    EXPECT_EQ(static_cast<int>(c.type), static_cast<int>(type));
    EXPECT_NEAR(c.expected, value, 1e-9);
  }
}

TEST_F(CellText, ATextWithoutAnyColourTakesTheDefaultOne)
{
  Style s;
  s.setTextStyle(addStyle(L"Plain"));
  // The default colour is the last resort: it is used only when neither the state nor its text
  // style names a colour.
  s.setDefaultColor(4);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 1.0);
  EXPECT_EQ(4u, text->getColorIndex());
  // Only the element's colour: the text still has none of its own.
  EXPECT_FALSE(text->getColorFlag());

  // A node keeps what its style gives it.
  OdSmartPtr<OdDgTextNode3d> node = inDatabase<OdDgTextNode3d>();
  // Taken before the state is applied, because the node's own starting colour is what has to
  // remain; the default colour 4 must not reach it.
  const OdUInt32 before = node->getColorIndex();
  s.applyToTextNode(node.get(), 1.0);
  EXPECT_EQ(before, node->getColorIndex());

  // A style with a colour keeps it on the text; an override wins.
  Style coloured;
  coloured.setTextStyle(addStyle(L"Coloured", true));
  coloured.setDefaultColor(4);
  OdSmartPtr<OdDgText3d> second = inDatabase<OdDgText3d>();
  coloured.applyToText(second.get(), 1.0);
  // Only the absence of the default colour is checked here. The override of 7 below must then beat
  // both the style's colour and the default.
  EXPECT_NE(4u, second->getColorIndex());
  coloured.setUInt(Style::kColor, 7);
  coloured.applyToText(second.get(), 1.0);
  EXPECT_EQ(7u, second->getColorIndex());
}

TEST_F(CellText, OffsetsAndLineStylesLeaveTheLinesSwitchedAsTheyWere)
{
  Style s;
  s.setTextStyle(addStyle(L"Lines"));
  // These values describe lines and a background that no flag has switched on. Applying them must
  // not turn anything on as a side effect.
  s.setDouble(Style::kUnderlineOffset, 0.25);
  s.setUInt(Style::kOverlineColor, 3);
  s.setUInt(Style::kBackgroundFillColor, 6);
  s.setBackgroundBorderPadding(OdGePoint2d(0.5, 1.0));
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 2.0);
  EXPECT_FALSE(text->getUnderlineFlag());
  EXPECT_FALSE(text->getOverlineFlag());
  EXPECT_FALSE(text->getBackgroundFlag());
  // With the line switched on by the state it stays on.
  // With the lines switched on by the state they stay on and keep their
  // values, lengths times the unit scale.
  s.setBool(Style::kIsUnderlined, true);
  s.setBool(Style::kIsOverlined, true);
  s.setBool(Style::kShowBackground, true);
  // With a unit scale of 2 the offset becomes 0.25 * 2 = 0.5 and the padding (0.5, 1.0) becomes
  // (1.0, 2.0). The fill colour is an index and is not scaled.
  s.applyToText(text.get(), 2.0);
  EXPECT_TRUE(text->getUnderlineFlag());
  EXPECT_TRUE(text->getOverlineFlag());
  EXPECT_TRUE(text->getBackgroundFlag());
  EXPECT_NEAR(0.5, text->getUnderlineOffset(), 1e-9);
  EXPECT_EQ(6u, text->getBackgroundFillColor());
  EXPECT_NEAR(1.0, text->getBackgroundBorderPadding().x, 1e-9);
  EXPECT_NEAR(2.0, text->getBackgroundBorderPadding().y, 1e-9);
}

TEST_F(CellText, MirroredTextsEndWithNegativeSizes)
{
  Style s;
  s.setTextStyle(addStyle(L"Mirrored"));
  s.setBool(Style::kIsBackwards, true);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  // Mirroring is held twice, in the flag and in the sign of the size: backwards turns the width
  // negative, upside down the height. Code that reads a size from such a text has to allow for the
  // sign.
  s.applyToText(text.get(), 1.0);
  EXPECT_TRUE(text->getBackwardsFlag());
  EXPECT_LT(text->getCharacterWidth(), 0.0);
  EXPECT_GT(text->getCharacterHeight(), 0.0);
  s.setBool(Style::kIsUpsideDown, true);
  s.applyToText(text.get(), 1.0);
  EXPECT_LT(text->getCharacterHeight(), 0.0);
}

TEST_F(CellText, UnknownStylesFallBackAndElementsOutsideADatabaseStayAsTheyAre)
{
  // No style of id 77: the default style's sizes are taken.
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr def = OdDgTextStyleTableRecord::createObject();
  def->setName(L"Default");
  def->setHeight(2.5);
  def->setWidth(1.25);
  // The fallback needs a default style in the table. Its 2.5 by 1.25 times the unit scale of 2
  // gives the 5.0 and 2.5 expected below.
  styles->setDefaultStyle(def.get());
  Style s;
  s.setTextStyle(77);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 2.0);
  EXPECT_NEAR(5.0, text->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(2.5, text->getCharacterWidth(), 1e-9);

  Style bold;
  bold.setBool(Style::kIsBold, true);
  bold.setDouble(Style::kTextHeight, 9.0);
  // Opened for writing but given no database, so the missing database is the one thing that can
  // hold the state back. Even bold and the height, which need no text style, are not applied.
  OdSmartPtr<OdDgText3d> loose = OdDgText3d::createObject();
  loose->setOpenMode(kDgForWrite);
  const double height = loose->getCharacterHeight();
  bold.applyToText(loose.get(), 1.0);
  EXPECT_FALSE(loose->getBoldFlag());
  EXPECT_EQ(height, loose->getCharacterHeight());
  // A null element is accepted and ignored by both calls.
  bold.applyToText(nullptr, 1.0);
  bold.applyToTextNode(nullptr, 1.0);
}

// Cells of a one-cell table whose element belongs to the fixture's
// database; their text nodes are read back as the cell hands them out.
class CellTextNode : public CellText
{
protected:
  OdDgTableElementPtr table;
  OdDgTableCellElementImplPtr cell;

  void SetUp() override
  {
    // The row and the column must exist before the cell can be fetched, and the table needs its
    // database before a cell can build a text node.
    table = OdDgTableElement::createObject();
    table->insertRow(0);
    table->insertColumn(0);
    table->setDatabase(db.get());
    cell = table->getCell(0, 0);
  }

  // Sets the document, builds, and returns the node, which is null for a document that is no text
  // block. Each call replaces the cell's previous text, so sizes read from the cell afterwards
  // belong to the last document built.
  OdSmartPtr<OdDgTextNode3d> build(const std::wstring& xml)
  {
    cell->setTextBlock(listOf(xml));
    cell->buildTextNode();
    // An EXPECT and not an ASSERT, since GoogleTest's fatal assertions return without a value and
    // cannot stand in a function that returns one.
    EXPECT_FALSE(cell->isTextNodeOutOfDate());
    return cell->getTextNode();
  }

  // A null node gives an empty list, so a test that checks the count fails there instead of
  // following a null pointer.
  static std::vector<OdSmartPtr<OdDgTextElement>> texts(const OdSmartPtr<OdDgTextNode3d>& node)
  {
    return node.isNull() ? std::vector<OdSmartPtr<OdDgTextElement>>() : node->getTexts();
  }
  // Tabs and line feeds are not part of a text's string; they are kept beside it on the element
  // and read back through the parser.
  static OdString whiteSpace(const OdDgElement* e) { return OdDgTableCellContentParser::getWhiteSpaceText(e); }
};

TEST_F(CellTextNode, ParagraphsEndWithAFlagOrWithTheirLineFeeds)
{
  // A text ends its paragraph with the flag when another text's paragraph or the end of the
  // document follows. If an empty paragraph follows, line feeds take the flag's place: A, empty, B
  // gives A two line feeds and no flag. White space ahead of the first text has no text to hold it
  // and goes to the node.
  struct Case
  {
    std::vector<std::wstring> paragraphs;
    const wchar_t* lead;                 // the node's white space
    std::vector<const wchar_t*> strings; // the texts
    std::vector<const wchar_t*> spaces;  // their white space
    std::vector<bool> ends;              // their paragraph-end flags
  } cases[] = {
      {{L"", run(L"A")}, L"\n", {L"A"}, {L""}, {true}},
      {{run(L"A"), run(L"B")}, L"", {L"A", L"B"}, {L"", L""}, {true, true}},
      {{run(L"A"), L"", run(L"B")}, L"", {L"A", L"B"}, {L"\n\n", L""}, {false, true}},
      {{run(L"A") + L"<Tab/><Tab/>" + run(L"B")}, L"", {L"A", L"B"}, {L"\t\t", L""}, {false, true}},
      {{run(L"") + run(L""), run(L"C")}, L"\n\n", {L"C"}, {L""}, {true}},
      // A last run of spaces is trimmed away: the text before it ends the
      // paragraph, and takes the tabs that followed it.
      {{run(L"A") + run(L" "), run(L"B")}, L"", {L"A", L"B"}, {L"", L""}, {true, true}},
      {{run(L"A") + run(L" "), L"", run(L"B")}, L"", {L"A", L"B"}, {L"\n\n", L""}, {false, true}},
      {{run(L"A") + run(L"  ") + L"<Tab/>" + run(L"B")}, L"", {L"A", L"B"}, {L"\t", L""}, {false, true}},
      {{run(L"A"), run(L"B") + run(L" ")}, L"", {L"A", L"B"}, {L"", L""}, {true, true}},
  };
  for (const Case& c : cases)
  {
    const OdSmartPtr<OdDgTextNode3d> node = build(document(c.paragraphs));
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(OdString(c.lead), whiteSpace(node.get()));
    const std::vector<OdSmartPtr<OdDgTextElement>> t = texts(node);
    // Must stop the test on a mismatch, because the loop below indexes the expected strings,
    // spaces and flags by the number of texts built.
    ASSERT_EQ(c.strings.size(), t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(OdString(c.strings[i]), t[i]->getText());
      EXPECT_EQ(OdString(c.spaces[i]), whiteSpace(t[i].get()));
      EXPECT_EQ(c.ends[i], t[i]->getAttributeExtByte7Flag());
    }
  }
}

TEST_F(CellTextNode, FieldsAndFractionsBecomeTheirTexts)
{
  // One paragraph with a field and a fraction gives three texts in document order: the field's
  // content, the numerator and the denominator.
  const OdSmartPtr<OdDgTextNode3d> node =
      build(document({L"<EnterDataField justification=\"center\"><Content>abcde</Content></EnterDataField>"
                      L"<StackedFraction><NumeratorContent>1</NumeratorContent><DenominatorContent>4"
                      L"</DenominatorContent></StackedFraction>"}));
  const std::vector<OdSmartPtr<OdDgTextElement>> t = texts(node);
  ASSERT_EQ(3u, t.size());
  ASSERT_EQ(1u, t[0]->getEnterDataFieldCount());
  // The field covers its whole text: it starts at 0 and runs for the five characters of "abcde".
  const OdDgTextEditField field = t[0]->getEnterDataField(0);
  EXPECT_EQ(0, field.startPosition);
  EXPECT_EQ(5, field.length);

  // The fraction's two parts are 0.7 of the field's size; a horizontal bar
  // is the denominator's overline at a sixth of its height.
  EXPECT_EQ(OdString(L"1"), t[1]->getText());
  EXPECT_EQ(OdString(L"4"), t[2]->getText());
  // The two parts are told apart by these bits, 1 for the numerator and 2 for the denominator.
  EXPECT_EQ(1, t[1]->getAttributeExtBits1());
  EXPECT_EQ(2, t[2]->getAttributeExtBits1());
  EXPECT_NEAR(0.7 * t[0]->getCharacterHeight(), t[1]->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(0.7 * t[0]->getCharacterHeight(), t[2]->getCharacterHeight(), 1e-9);
  EXPECT_FALSE(t[1]->getOverlineFlag());
  EXPECT_TRUE(t[2]->getOverlineFlag());
  // Measured on the already reduced part: for a field of height 1 the denominator is 0.7 high and
  // the bar lies at 0.7 / 6, about 0.117.
  EXPECT_NEAR(t[2]->getCharacterHeight() / 6.0, t[2]->getOverlineOffset(), 1e-9);
}

TEST_F(CellTextNode, AnAnnotationScaleScalesTheNodeAndItsTexts)
{
  // This node is still good after the second build, since the cell hands out copies. The two
  // documents differ in the annotation scale alone.
  const OdSmartPtr<OdDgTextNode3d> plain = build(document({run(L"A")}, L"left,top",
                                                          L"<LayoutProperties wordWrapDistance=\"3\"/>"));
  const OdSmartPtr<OdDgTextNode3d> scaled = build(document(
      {run(L"A")}, L"left,top", L"<LayoutProperties annotationScale=\"2\" wordWrapDistance=\"3\"/>"));
  EXPECT_NEAR(2.0 * plain->getTextHeight(), scaled->getTextHeight(), 1e-9);
  EXPECT_NEAR(2.0 * plain->getTextWidth(), scaled->getTextWidth(), 1e-9);
  // The wrap distance ends up as the node's auxiliary length and is scaled along with the sizes, 3
  // * 2 = 6.
  EXPECT_NEAR(3.0, plain->getAuxiliaryLength(), 1e-9);
  EXPECT_NEAR(6.0, scaled->getAuxiliaryLength(), 1e-9);
  EXPECT_NEAR(2.0 * texts(plain)[0]->getCharacterHeight(), texts(scaled)[0]->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(2.0 * texts(plain)[0]->getCharacterWidth(), texts(scaled)[0]->getCharacterWidth(), 1e-9);
}

TEST_F(CellTextNode, TextsAreAnchoredAtTheNodeOriginAndMeasured)
{
  const OdSmartPtr<OdDgTextNode3d> left = build(document({run(L"Wide text")}, L"left,top"));
  // Kept now, because the builds below overwrite the cell's measured size.
  const double width = cell->getTextWidthValue();
  EXPECT_GT(width, 0.0);
  EXPECT_GT(cell->getTextHeightValue(), 0.0);
  EXPECT_EQ(OdGePoint3d::kOrigin, left->getOrigin());
  const OdGePoint3d at = texts(left)[0]->getOrigin();

  // Right and centre justified texts land where the left justified one
  // does, measured the same.
  for (const wchar_t* j : {L"right,top", L"center,middle", L"left,bottom"})
  {
    SCOPED_TRACE(j);
    const OdSmartPtr<OdDgTextNode3d> node = build(document({run(L"Wide text")}, j));
    EXPECT_EQ(OdGePoint3d::kOrigin, node->getOrigin());
    EXPECT_NEAR(width, cell->getTextWidthValue(), 1e-9);
    // Only x is compared, though the justifications in the list change the vertical part as well.
    EXPECT_NEAR(at.x, texts(node)[0]->getOrigin().x, 1e-9);
  }

  // A code that is not measured gives no extents.
  for (OdUInt16 code : {15, 25})
  {
    // Built again for each code, so the cell starts out with a real size and the zeros below can
    // only come from the relayout.
    build(document({run(L"Wide text")}, L"left,top"));
    OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
    node->setJustification(code);
    // The node fetched is a copy: the changed justification reaches the cell only when the node is
    // handed back, and the size only with the relayout after that.
    cell->setTextNode(node);
    cell->relayoutText();
    EXPECT_EQ(0.0, cell->getTextWidthValue());
    EXPECT_EQ(0.0, cell->getTextHeightValue());
  }
}

TEST_F(CellTextNode, AFieldEndWithoutABeginningIsPassedOver)
{
  // The first end tag has no beginning and the last one closes nothing, yet both runs survive. The
  // content "f" of the beginning gives no text of its own.
  const std::wstring xml = document({L"<EndField/>" + run(L"kept") + L"<BeginField>f</BeginField>" + run(L"in") +
                                     L"<EndField/><EndField/>"});
  const OdSmartPtr<OdDgTextNode3d> node = build(xml);
  const std::vector<OdSmartPtr<OdDgTextElement>> t = texts(node);
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ(OdString(L"kept"), t[0]->getText());
  EXPECT_EQ(OdString(L"in"), t[1]->getText());
  // The cell's own document is left as it was.
  EXPECT_EQ(listOf(xml).size(), cell->getTextBlock().size());
  // Both lists pass through the same parser and writer, so a difference in the strings is a
  // difference in the documents and not in their formatting.
  OdString stored, given;
  writeItemListToXml(stored, cell->getTextBlock());
  writeItemListToXml(given, listOf(xml));
  EXPECT_EQ(given, stored);
}

TEST_F(CellTextNode, NothingIsBuiltOutsideADatabaseOrForAnotherDocument)
{
  OdDgTableElementPtr loose = OdDgTableElement::createObject();
  loose->insertRow(0);
  loose->insertColumn(0);
  OdDgTableCellElementImplPtr c = loose->getCell(0, 0);
  c->setTextBlock(listOf(document({run(L"A")})));
  c->buildTextNode();
  // Without a database the build gives up and leaves the cell marked, so the node is still owed.
  // Asking for the node does not change that.
  EXPECT_TRUE(c->isTextNodeOutOfDate());
  EXPECT_TRUE(c->getTextNode().isNull());

  cell->setTextBlock(listOf(L"<Other><Paragraphs/></Other>"));
  cell->buildTextNode();
  // A document with another root counts as dealt with: the mark is cleared although there is no
  // node. A null node alone therefore does not tell whether the text is still to be built.
  EXPECT_FALSE(cell->isTextNodeOutOfDate());
  EXPECT_TRUE(cell->getTextNode().isNull());
}

TEST_F(CellTextNode, TheRequiredSizeHoldsTheTextInsideTheMargins)
{
  build(document({run(L"A")}));
  cell->setMarginTop(0.05);
  cell->setMarginBottom(0.05);
  cell->setMarginLeft(0.1);
  cell->setMarginRight(0.1);
  double w = 0.0, h = 0.0;
  cell->getRequiredSize(w, h);
  // The width is the two side margins, 0.1 + 0.1, plus the text. The height is 0.05 + 0.05 plus
  // the text and the extra text height twice, once more than a plain sum of margins and text would
  // suggest.
  EXPECT_NEAR(0.2 + cell->getTextWidthValue(), w, 1e-9);
  EXPECT_NEAR(0.1 + cell->getTextHeightValue() + 2.0 * cell->getExtraTextHeight(), h, 1e-9);
  // Turning the cell exchanges the two results. They are compared exactly, as the same two numbers
  // must come back in the other order.
  cell->setOrientation(1);
  double tw = 0.0, th = 0.0;
  cell->getRequiredSize(tw, th);
  EXPECT_EQ(w, th);
  EXPECT_EQ(h, tw);
}

TEST_F(CellTextNode, AskingForTheNodeBuildsIt)
{
  cell->setTextBlock(listOf(document({run(L"asked")})));
  // Makes sure that nothing has been built yet, so that the node below can only come from the
  // request itself.
  ASSERT_TRUE(cell->isTextNodeOutOfDate());
  const OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
  EXPECT_FALSE(cell->isTextNodeOutOfDate());
  ASSERT_EQ(1u, texts(node).size());
  EXPECT_EQ(OdString(L"asked"), texts(node)[0]->getText());
}

// A table in a model gives its cells' text nodes, their texts and a node
// handed to a cell the model with its units factor, as the model's own
// elements hold it.
TEST_F(CellTextNode, TheNodeAndItsTextsTakeTheModelsUnitsFactor)
{
  db->initialize();
  OdDgModelPtr model = db->models().front();
  // The table joins the model before the unit is changed and before any text is built; the factor
  // the texts receive comes from this model.
  model->addElement(table.get());
  // Working in master units.
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  const double uors = model->convertWorkingUnitsToUORs(1.0);
  ASSERT_TRUE(std::isfinite(uors));
  // A new node starts with a factor of 1, so with a model factor of 1 the checks below would pass
  // even if nothing were ever set.
  ASSERT_GT(std::fabs(uors - 1.0), 1e-6) << "the model's units must make a factor other than 1";
  ASSERT_EQ(model->elementId(), table->getRootModelId());
  // Fetched again now that the table lies in a model, replacing the one from SetUp.
  cell = table->getCell(0, 0);
  // The cell hands out a copy of its node, which lies in no model; its
  // texts are the built ones' copies.
  const OdSmartPtr<OdDgTextNode3d> node = build(document({run(L"one"), run(L"two")}));
  ASSERT_FALSE(node.isNull());
  ASSERT_FALSE(texts(node).empty());
  for (const auto& t : texts(node))
    EXPECT_NEAR(1.0 / uors, t->getUnitsFactor(), 1e-15);

  OdSmartPtr<OdDgTextNode3d> handed = OdDgTextNode3d::createObject();
  ASSERT_EQ(1.0, handed->getUnitsFactor());
  // The node passed in is itself changed: it takes on the table's model and its factor. With 1000
  // UORs to the unit, the factor would go from 1 to 0.001.
  cell->setTextNode(handed);
  EXPECT_EQ(model->elementId(), handed->getRootModelId());
  EXPECT_NEAR(1.0 / uors, handed->getUnitsFactor(), 1e-15);
}

TEST_F(CellTextNode, AVerticalStyleMakesEveryRunVertical)
{
  const OdUInt32 id = addStyle(L"Upright", false, OdDgTextStyleData::kVertical, 1.0, 1.0);
  // The style is named by its id directly under TextBlock, ahead of the paragraphs, so both runs
  // inherit it without naming a style themselves.
  const std::wstring xml = L"<TextBlock><UseStyle id=\"" + std::to_wstring(id) +
                           L"\"/><Paragraphs><Paragraph><Runs><Run><Content>ab</Content></Run><Run><Content>c"
                           L"</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>";
  const OdSmartPtr<OdDgTextNode3d> node = build(xml);
  ASSERT_EQ(2u, texts(node).size());
  EXPECT_TRUE(node->getVerticalFlag());
  for (const OdSmartPtr<OdDgTextElement>& t : texts(node))
    EXPECT_TRUE(t->getVerticalFlag());
  // Measured as columns: the two runs stand in one column, longer than
  // wide.
  EXPECT_GT(cell->getTextHeightValue(), cell->getTextWidthValue());
}

TEST_F(CellTextNode, ATextOfNoHeightTakesItsWidthFromTheNewHeight)
{
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  // A height of 0 gives no proportion to keep, as 5 / 0 has no use. The width then equals the new
  // height, 2.0 * 1.5 = 3, and the old width of 5 is dropped.
  text->setCharacterHeight(0.0);
  text->setCharacterWidth(5.0);
  Style s;
  s.setDouble(Style::kTextHeight, 2.0);
  s.applyToText(text.get(), 1.5);
  EXPECT_NEAR(3.0, text->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(3.0, text->getCharacterWidth(), 1e-9);
}

TEST_F(CellTextNode, RelayoutGrowsTheCellItsRowAndColumnUnlessMerged)
{
  // Far smaller than the text needs, so the relayout has to grow both; a larger row or column
  // could hide a missing resize.
  table->getRow(0)->setHeight(0.01);
  table->getColumn(0)->setWidth(0.01);
  build(document({run(L"Grow")}));
  cell->relayoutText();
  double w = 0.0, h = 0.0;
  cell->getRequiredSize(w, h);
  EXPECT_NEAR(h, cell->getHeight(), 1e-9);
  EXPECT_NEAR(w, cell->getWidth(), 1e-9);
  EXPECT_NEAR(h, table->getRow(0)->getHeight(), 1e-9);
  EXPECT_NEAR(w, table->getColumn(0)->getWidth(), 1e-9);

  // A merged cell keeps its size and the table its row.
  table->insertColumn(1);
  // One row and two columns from cell (0, 0), which is why a second column was inserted first. The
  // cell is then fetched again from the merged table.
  ASSERT_TRUE(table->addMerge(OdDgTableElementMerge(0, 0, 1, 2)));
  OdDgTableCellElementImplPtr merged = table->getCell(0, 0);
  table->getRow(0)->setHeight(0.01);
  merged->setTextBlock(listOf(document({run(L"Grow more and more")})));
  merged->buildTextNode();
  // Read after the build, so a change seen below could come only from the relayout.
  const double before = table->getRow(0)->getHeight();
  merged->relayoutText();
  // Shows that the relayout did measure the text, so the unchanged row is the merge's doing and
  // not that of a call which did nothing.
  EXPECT_GT(merged->getTextHeightValue(), 0.0);
  EXPECT_EQ(before, table->getRow(0)->getHeight());
  EXPECT_EQ(before, merged->getHeight());
}
} // namespace
