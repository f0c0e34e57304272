// A cell's stored text block kept up without the content model: its
// orientation and justification written into the document, and the ids
// the document holds mapped through a clone's mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/DgTextElements.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElementGrid.h"
#include "CellDocumentFixtures.h"
#include "../dgn_cloning/NamedRecordsAcrossFixture.h"

namespace
{
// Builds small text block documents as strings, lets a cell or the id translators change them, and
// compares the result with the expected document. Both sides pass through listOf and xmlOf, so the
// XML writer's own spelling cannot cause a difference. The CellTextBlockUpkeep tests write
// orientation and justification through updateTextBlockFormat; the CellTextBlockIds tests
// translate style, font and line style ids through an id mapping between two databases. In both
// groups a changed document must keep the order of the items that were not touched.
const std::wstring kIsVerticalFalse = L"<Set property=\"isVertical\">false</Set>";
const std::wstring kBackwards = L"<Set property=\"isBackwards\">true</Set>";
// The runs carry a style reference but no style delta, so a justification or orientation entry
// found in a result can't have come from here.
const std::wstring kRuns = L"<Runs><UseStyle id=\"4\"/><Run><Content>A</Content></Run></Runs>";

// A document: its top-level style delta (none when `topDelta` is null),
// the paragraphs' own style delta (none when null) and paragraphs.
std::wstring document(const wchar_t* topDelta, const wchar_t* paragraphsDelta, int paragraphs = 1)
{
  // The optional deltas are left out entirely for null, not written empty; the two cases differ,
  // since updateTextBlockFormat adds a missing paragraphs delta but no missing top-level one.
  std::wstring xml = L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><UseStyle id=\"4\"/>";
  if (topDelta)
    xml += std::wstring(L"<StyleDelta>") + topDelta + L"</StyleDelta>";
  xml += L"<Paragraphs><UseStyle id=\"4\"/>";
  if (paragraphsDelta)
    xml += std::wstring(L"<StyleDelta>") + paragraphsDelta + L"</StyleDelta>";
  for (int i = 0; i < paragraphs; ++i)
    xml += L"<Paragraph>" + kRuns + L"</Paragraph>";
  return xml + L"</Paragraphs></TextBlock>";
}

// Lists the direct items in order. Attributes count as items too: a TextBlock with two version
// attributes gives "majorVersion", "minorVersion" and then its child elements.
std::vector<std::string> names(const OdDgProcessedXmlItemList& list)
{
  std::vector<std::string> out;
  for (unsigned i = 0; i < list.size(); ++i)
    out.push_back(list.at(i).getName().toUtf8());
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
  std::size_t n = 0;
  // The search resumes one character after the last hit, so overlapping matches count as well:
  // "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

std::wstring justification(const wchar_t* text)
{
  return std::wstring(L"<Set property=\"justification\">") + text + L"</Set>";
}

class CellTextBlockUpkeep : public ::testing::Test
{
protected:
  OdDgTableCellElementImplPtr cell(OdUInt32 alignment, OdUInt32 orientation)
  {
    OdDgTableCellElementImplPtr c = OdDgTableCellElementImpl::createObject();
    c->setAlignment(alignment);
    c->setOrientation(orientation);
    return c;
  }

  // The document after the cell's format was written into it.
  std::string formatted(const OdDgTableCellElementImpl& c, const std::wstring& xml)
  {
    // The document is parsed anew on each call, so one case can't see what another one wrote.
    OdDgProcessedXmlItemList block = listOf(xml);
    c.updateTextBlockFormat(block);
    return xmlOf(block);
  }

  // Constructed before the test body and destroyed after it, so it spans the lifetime of the cells
  // the tests create.
  OdDgModuleScope module;
};
} // namespace

TEST_F(CellTextBlockUpkeep, OrientationReplacesTheFirstExactIsVerticalEntry)
{
  // The old entry is removed and the new one appended, so what followed it moves up:
  // isVertical=false, isBackwards=true with orientation 3 becomes isBackwards=true,
  // isVertical=true. Orientation 3 writes "true" here, 0 and 1 write "false". With two exact
  // entries the second stays, which the last case shows by keeping a "true" beside the new
  // "false".
  const struct
  {
    const char* what;
    OdUInt32 orientation;
    const wchar_t* before;
    std::wstring after;
  } cases[] = {
    {"vertical over false", 3, L"<Set property=\"isVertical\">false</Set><Set property=\"isBackwards\">true</Set>",
     kBackwards + L"<Set property=\"isVertical\">true</Set>"},
    {"none yet", 0, L"<Set property=\"isBackwards\">true</Set>",
     kBackwards + L"<Set property=\"isVertical\">false</Set>"},
    // Other spellings of "Set" and of the property name stay.
    {"other spellings", 3,
     L"<SET property=\"isVertical\">false</SET><Set property=\"IsVertical\">false</Set>",
     L"<SET property=\"isVertical\">false</SET><Set property=\"IsVertical\">false</Set>"
     L"<Set property=\"isVertical\">true</Set>"},
    {"only the first of two", 1, L"<Set property=\"isVertical\">true</Set><Set property=\"isVertical\">true</Set>",
     L"<Set property=\"isVertical\">true</Set><Set property=\"isVertical\">false</Set>"},
  };
  for (const auto& c : cases)
  {
    // Alignment 0 without a text node stands for "left,top", so the paragraphs' "left,middle"
    // changes in the same call; each case thus covers both writes.
    OdDgTableCellElementImplPtr cl = cell(0, c.orientation);
    EXPECT_EQ(xmlOf(listOf(document(c.after.c_str(), justification(L"left,top").c_str()))),
              formatted(*cl, document(c.before, justification(L"left,middle").c_str())))
      << c.what;
  }

  // Without a top-level style delta no orientation is written.
  EXPECT_EQ(xmlOf(listOf(document(nullptr, justification(L"left,top").c_str()))),
            formatted(*cell(0, 3), document(nullptr, justification(L"left,top").c_str())));
}

TEST_F(CellTextBlockUpkeep, JustificationComesFromTheNodeElseFromTheAlignment)
{
  // A text node's justification wins over the cell's alignment: alignment 5 alone gives
  // "center,baseline", but with node value 8 it gives "center,bottom". The two numberings differ,
  // as 7 is "right,middle" for the alignment and "center,middle" for the node. Alignment 9 without
  // a node still writes an entry, with an empty text.
  const struct
  {
    OdUInt32 alignment;
    int nodeJustification; // -1: no text node
    const wchar_t* text;
  } cases[] = {
    {5, -1, L"center,baseline"}, {5, 8, L"center,bottom"}, {0, -1, L"left,top"},
    {7, -1, L"right,middle"},    {0, 14, L"right,bottom"}, {9, -1, L""},
    {12, 7, L"center,middle"},
  };
  for (const auto& c : cases)
  {
    OdDgTableCellElementImplPtr cl = cell(c.alignment, 0);
    if (c.nodeJustification >= 0)
    {
      OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
      ASSERT_EQ(eOk, node->setJustification(static_cast<OdUInt16>(c.nodeJustification)));
      cl->setTextNode(node);
      // If the cell had not kept the node, the alignment would be used instead and the failure
      // below would point at the wrong cause.
      ASSERT_FALSE(cl->getTextNode().isNull());
    }
    // The old justification stands before isBackwards and the new one after it, so a value changed
    // in place would fail the comparison too.
    const std::wstring before = document(kIsVerticalFalse.c_str(), (justification(L"left,top") + kBackwards).c_str());
    const std::wstring after = document(kIsVerticalFalse.c_str(), (kBackwards + justification(c.text)).c_str());
    EXPECT_EQ(xmlOf(listOf(after)), formatted(*cl, before)) << c.alignment << " " << c.nodeJustification;
  }
}

TEST_F(CellTextBlockUpkeep, ParagraphsWithoutAStyleDeltaGetOneAfterTheirParagraphs)
{
  OdDgProcessedXmlItemList block = listOf(document(kIsVerticalFalse.c_str(), nullptr, 2));
  cell(4, 0)->updateTextBlockFormat(block);
  OdDgProcessedXmlItem paragraphs;
  ASSERT_TRUE(block.getItem(L"Paragraphs", paragraphs));
  const OdDgProcessedXmlItemList children = paragraphs.getChildren();
  // The new delta goes behind the existing children instead of next to UseStyle, where the
  // document helper puts one. The assertion also guards the access to index 3 below.
  ASSERT_EQ((std::vector<std::string>{"UseStyle", "Paragraph", "Paragraph", "StyleDelta"}), names(children));
  const OdDgProcessedXmlItemList delta = children.at(3).getChildren();
  EXPECT_EQ(xmlOf(listOf(L"<StyleDelta>" + justification(L"center,middle") + L"</StyleDelta>")),
            xmlOf(delta));
  // The order of the document's own items is kept.
  EXPECT_EQ((std::vector<std::string>{"majorVersion", "minorVersion", "UseStyle", "StyleDelta", "Paragraphs"}),
            names(block));
}

TEST_F(CellTextBlockUpkeep, WritingTwiceLeavesOneEntryOfEach)
{
  OdDgTableCellElementImplPtr cl = cell(8, 3);
  // The null case creates the paragraphs' delta in the first pass and must find it again in the
  // second; the other case replaces an existing entry. The cast gives both list elements one type,
  // without which the loop's initializer list could not be deduced.
  for (const wchar_t* paragraphsDelta : {static_cast<const wchar_t*>(nullptr), L"<Set property=\"justification\">left,top</Set>"})
  {
    OdDgProcessedXmlItemList block = listOf(document(kBackwards.c_str(), paragraphsDelta));
    cl->updateTextBlockFormat(block);
    const std::string once = xmlOf(block);
    cl->updateTextBlockFormat(block);
    EXPECT_EQ(once, xmlOf(block));
    EXPECT_EQ(1u, occurrences(once, "<Set property=\"isVertical\">true</Set>"));
    // Counting the bare property as well catches an old entry left behind with another value, such
    // as "left,top", which the count of the full entry would miss.
    EXPECT_EQ(1u, occurrences(once, "property=\"isVertical\""));
    EXPECT_EQ(1u, occurrences(once, "<Set property=\"justification\">right,baseline</Set>"));
    EXPECT_EQ(1u, occurrences(once, "property=\"justification\""));
  }
}

TEST_F(CellTextBlockUpkeep, DocumentsWithoutTheirPartsAreLeftAsTheyAre)
{
  OdDgTableCellElementImplPtr cl = cell(4, 3);
  // No document at all, even when it holds items.
  OdDgProcessedXmlItemList unnamed = listOf(document(kIsVerticalFalse.c_str(), nullptr));
  // The items stay but the list loses its root name, and that alone makes the update leave it
  // alone. With its name, the same list would get "true" for isVertical and a "center,middle"
  // justification.
  unnamed.setName(OdString());
  const std::string before = xmlOf(unnamed);
  cl->updateTextBlockFormat(unnamed);
  EXPECT_EQ(before, xmlOf(unnamed));
  OdDgProcessedXmlItemList empty;
  cl->updateTextBlockFormat(empty);
  EXPECT_EQ(0u, empty.size());

  // No paragraphs: the orientation only.
  const std::wstring head = L"<TextBlock majorVersion=\"1\"><StyleDelta>";
  // The existing top-level delta is updated from false to true, while no Paragraphs element is
  // invented to hold the justification.
  EXPECT_EQ(xmlOf(listOf(head + L"<Set property=\"isVertical\">true</Set></StyleDelta></TextBlock>")),
            formatted(*cl, head + kIsVerticalFalse + L"</StyleDelta></TextBlock>"));
}

namespace
{
// The cloning tests' two databases, whose text style, font and line style
// of one name have other numbers in each, with a mapping that pairs them.
class CellTextBlockIds : public NamedRecordsAcrossFixture
{
protected:
  void SetUp() override
  {
    // The base set-up must come first: source and target, used right below, are its databases.
    NamedRecordsAcrossFixture::SetUp();
    mapping = OdDgIdMapping::createObject(11);
    mapping->setOriginDatabase(source.get());
    mapping->setDestinationDatabase(target.get());
  }

  // The mapping pairs element ids, whereas the documents hold entry ids for text and line styles
  // and numbers for fonts. Translation therefore has to go from the stored number to the element,
  // through the mapping, and back to a number.
  void pairAll()
  {
    mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));
    mapping->assign(OdDgIdPair(simplex->elementId(), simplexThere->elementId(), true));
    mapping->assign(OdDgIdPair(rail->elementId(), railThere->elementId(), true));
  }

  // Ids are written as signed numbers, so one with its top bit set comes out negative: 4294967295
  // becomes "-1".
  static std::wstring text(OdUInt32 id) { return std::to_wstring(static_cast<OdInt32>(id)); }

  OdDgIdMappingPtr mapping;
};

// Puts the ids at each level the translation has to reach: `style` in the block, the paragraphs
// and the runs of both paragraphs, the delta with font and line style in the first three of these,
// and `otherStyle` behind a run. A translator that stops at the first UseStyle of the runs would
// miss the last one.
std::wstring idDocument(const std::wstring& style, const std::wstring& otherStyle, const std::wstring& font,
                        const std::wstring& lineStyle, const wchar_t* set = L"SET")
{
  const std::wstring use = L"<UseStyle id=\"" + style + L"\"/>";
  const std::wstring delta = L"<StyleDelta><Set property=\"font\">" + font +
                             L"</Set><Set property=\"color\">4</Set><" + set + L" property=\"underlineLineStyle\">" +
                             lineStyle + L"</" + set + L"></StyleDelta>";
  return L"<TextBlock majorVersion=\"1\">" + use + delta + L"<Paragraphs>" + use + delta + L"<Paragraph><Runs>" +
         use + delta + L"<Run><Content>A</Content></Run><UseStyle id=\"" + otherStyle +
         L"\"/></Runs></Paragraph><Paragraph><Runs>" + use + L"</Runs></Paragraph></Paragraphs></TextBlock>";
}
} // namespace

TEST_F(CellTextBlockIds, EveryIdWithAPartnerTakesItsPartnersId)
{
  pairAll();
  // Far enough from the paired style's id to name a different entry, for which the mapping holds
  // no pair.
  const std::wstring unpaired = text(notes->getEntryId() + 100);
  OdDgProcessedXmlItemList block = listOf(idDocument(text(notes->getEntryId()), unpaired,
                                                     text(simplex->getNumber()), text(rail->getEntryId())));
  EXPECT_TRUE(odDgTranslateCellTextBlockIds(block, *mapping));
  // A style without a partner keeps its id; the colour is no id; the line
  // style entry spelled "SET" is rebuilt as "Set".
  EXPECT_EQ(xmlOf(listOf(idDocument(text(notesThere->getEntryId()), unpaired, text(simplexThere->getNumber()),
                                    text(railThere->getEntryId()), L"Set"))),
            xmlOf(block));
}

TEST_F(CellTextBlockIds, IdsPairedWithThemselvesOrWithoutPartnersStay)
{
  // The style is paired with itself, while the font and line style have no pair at all; neither
  // situation counts as a change.
  mapping->assign(OdDgIdPair(notes->elementId(), notes->elementId(), true));
  const std::wstring xml = idDocument(text(notes->getEntryId()), text(notesThere->getEntryId() + 50),
                                      text(simplex->getNumber()), text(rail->getEntryId()));
  OdDgProcessedXmlItemList block = listOf(xml);
  // The second pass works on the first one's result, so it would show a change that the first pass
  // had left behind.
  for (int pass = 0; pass < 2; ++pass)
  {
    EXPECT_FALSE(odDgTranslateCellTextBlockIds(block, *mapping));
    EXPECT_EQ(xmlOf(listOf(xml)), xmlOf(block));
  }
}

TEST_F(CellTextBlockIds, EntriesAreRebuiltFromTheirPropertyAndNewId)
{
  pairAll();
  const std::wstring font = text(simplex->getNumber()), fontThere = text(simplexThere->getNumber());
  const std::wstring style = text(rail->getEntryId()), styleThere = text(railThere->getEntryId());
  // `changed` is the expected return value. A translated entry is written anew from its property
  // name and id, which is why the "extra" attribute of the first case disappears. Property names
  // match by exact case, so "Font" stays, as do entries with no property or with one that holds no
  // id.
  const struct
  {
    std::wstring entry;
    bool changed;
    std::wstring after;
  } cases[] = {
    {L"<Set property=\"font\" extra=\"x\">" + font + L"</Set>", true, L"<Set property=\"font\">" + fontThere + L"</Set>"},
    {L"<Set property=\"bigFont\">" + font + L"</Set>", true, L"<Set property=\"bigFont\">" + fontThere + L"</Set>"},
    {L"<Set property=\"overlineLineStyle\">" + style + L"</Set>", true,
     L"<Set property=\"overlineLineStyle\">" + styleThere + L"</Set>"},
    {L"<Set property=\"backgroundBorderLineStyle\">" + style + L"</Set>", true,
     L"<Set property=\"backgroundBorderLineStyle\">" + styleThere + L"</Set>"},
    {L"<Set property=\"color\">" + font + L"</Set>", false, L"<Set property=\"color\">" + font + L"</Set>"},
    {L"<Set property=\"Font\">" + font + L"</Set>", false, L"<Set property=\"Font\">" + font + L"</Set>"},
    {L"<Set>" + font + L"</Set>", false, L"<Set>" + font + L"</Set>"},
    // A text that does not convert is id 0, which has no partner.
    {L"<Set property=\"font\">none</Set>", false, L"<Set property=\"font\">none</Set>"},
  };
  for (const auto& c : cases)
  {
    // Each delta holds a single entry, so the return value speaks for that entry alone.
    OdDgProcessedXmlItemList delta = listOf(L"<StyleDelta>" + c.entry + L"</StyleDelta>");
    EXPECT_EQ(c.changed, translateStyleDeltaIds(delta, *mapping)) << xmlOf(delta);
    EXPECT_EQ(xmlOf(listOf(L"<StyleDelta>" + c.after + L"</StyleDelta>")), xmlOf(delta));
  }

  // A "UseStyle" without "id" stays.
  OdDgProcessedXmlItemList runs = listOf(L"<Runs><UseStyle/><Run><Content>A</Content></Run></Runs>");
  EXPECT_FALSE(translateRunsIds(runs, *mapping));
}

TEST_F(CellTextBlockIds, TheCellTranslatesItsOwnDocument)
{
  pairAll();
  const std::wstring font = text(simplex->getNumber()), style = text(rail->getEntryId());
  OdDgTableCellElementImplPtr c = OdDgTableCellElementImpl::createObject();
  // Both style arguments are the paired style, so no old style id may survive, and "Set" is
  // spelled alike on both sides because rebuilding would change any other spelling.
  c->setTextBlock(listOf(idDocument(text(notes->getEntryId()), text(notes->getEntryId()), font, style, L"Set")));
  c->translateTextBlockStyleIds(*mapping);
  EXPECT_EQ(xmlOf(listOf(idDocument(text(notesThere->getEntryId()), text(notesThere->getEntryId()),
                                    text(simplexThere->getNumber()), text(railThere->getEntryId()), L"Set"))),
            xmlOf(c->getTextBlock()));
}
