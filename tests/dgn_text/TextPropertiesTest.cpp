// The property setters of the attribute block mark the override flags of
// what they change, and a text element writes them into its linkage.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextProperties.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleGi.h"
#include "levels/DgLevelClasses.h"

using namespace OdDgTextProperties;

// Each table case runs one setter on a new block, so every flag found afterwards comes from that
// setter alone. The checks after the loop work the other way round: they reuse a block, and what
// one call leaves behind is the input of the next.
TEST(TextProperties, SettersMarkTheirOverrideFlags)
{
  struct Case
  {
    const char* what;
    void (*set)(OdDgTextPropertyBlock&);
    // The complete list of flags the setter may mark. Flags left out are checked to be clear, so a
    // setter that starts marking one more flag fails its case until the flag is added here.
    std::vector<unsigned> marked;
  };
  // Numbers from 32 up lie in the second flag word, at bit number minus 32: the colour's 36 and 38
  // are bits 4 and 6 there. A slant other than zero also marks 15, the italics flag, while a zero
  // slant marks only 4.
  const Case cases[] = {
      {"underline", [](OdDgTextPropertyBlock& b) { setUnderline(b, true); }, {13}},
      {"overline", [](OdDgTextPropertyBlock& b) { setOverline(b, true); }, {14}},
      {"bold", [](OdDgTextPropertyBlock& b) { setBold(b, true); }, {16}},
      {"italics", [](OdDgTextPropertyBlock& b) { setItalics(b, true); }, {15}},
      {"slant", [](OdDgTextPropertyBlock& b) { setSlantAngle(b, 0.2); }, {4, 15}},
      {"zero slant", [](OdDgTextPropertyBlock& b) { setSlantAngle(b, 0.0); }, {4}},
      {"superscript", [](OdDgTextPropertyBlock& b) { setSuperscript(b, true); }, {17}},
      {"subscript", [](OdDgTextPropertyBlock& b) { setSubscript(b, true); }, {18}},
      {"underline offset", [](OdDgTextPropertyBlock& b) { setUnderlineOffset(b, 0.1); }, {7, 13}},
      {"overline offset", [](OdDgTextPropertyBlock& b) { setOverlineOffset(b, 0.1); }, {8, 14}},
      {"big font", [](OdDgTextPropertyBlock& b) { setBigFontEntryId(b, 600); }, {1}},
      {"text offset", [](OdDgTextPropertyBlock& b) { setTextOffset(b, 1, 2); }, {32}},
      {"colour", [](OdDgTextPropertyBlock& b) { setColorIndex(b, 5); }, {36, 38}},
      {"full justification", [](OdDgTextPropertyBlock& b) { setFullJustification(b, true); }, {39}},
      {"line spacing type", [](OdDgTextPropertyBlock& b) { setLineSpacingType(b, 2); }, {40}},
      {"background", [](OdDgTextPropertyBlock& b) { setBackground(b, 1, 2, 3, 4, 0.5, 0.5); },
       {20, 21, 22, 23, 24, 25}},
      {"underline style", [](OdDgTextPropertyBlock& b) { setUnderlineStyle(b, 1, 2, 3); }, {26, 27, 28}},
      {"overline style", [](OdDgTextPropertyBlock& b) { setOverlineStyle(b, 1, 2, 3); }, {29, 30, 31}},
      {"vertical", [](OdDgTextPropertyBlock& b) { setVertical(b, true); }, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTextPropertyBlock b;
    c.set(b);
    // The flags run from 0 to 43: 32 in the first word and 12 in the second. Going through all of
    // them catches a surplus mark as well as a missing one.
    for (unsigned k = 0; k < 44; ++k)
    {
      const bool expected = std::find(c.marked.begin(), c.marked.end(), k) != c.marked.end();
      EXPECT_EQ(expected, odDgGetOverrideFlag(b, k)) << "flag " << k;
    }
    // The block's summary flag follows the single flags. The vertical case marks none of them, so
    // there it must still be 0.
    EXPECT_EQ(c.marked.empty() ? 0 : 1, b.overridesFlag);
  }
  // Values and presence flags move together.
  OdDgTextPropertyBlock b;
  // Giving an offset switches the underline on as well, with no call to setUnderline.
  setUnderlineOffset(b, 0.25);
  EXPECT_EQ(1, b.underline);
  EXPECT_EQ(0.25, b.underlineOffset);
  setSlantAngle(b, 0.3);
  EXPECT_EQ(1, b.slant);
  // An index of 300 is refused with false and leaves the block as it was. No colour was set on
  // this block before, so the index still reads 0.
  EXPECT_FALSE(setColorIndex(b, 300));
  EXPECT_EQ(0u, b.colorIndex);
  setBigFontEntryId(b, 600);
  // An entry id of zero takes the big font away again: the presence flag and override flag 1, both
  // due to the call with 600, must go together.
  setBigFontEntryId(b, 0);
  EXPECT_EQ(0, b.bigFontFlag);
  EXPECT_FALSE(odDgGetOverrideFlag(b, 1));
  // Spacing: a type gives the spacing back to the element.
  OdDgTextPropertyBlock s;
  // Flags 6, 19 and 43 are set by hand, the last as bit 11 of the second word. Setting a spacing
  // type must clear all three and mark nothing in their place.
  s.overrideFlags0 = (1u << 6) | (1u << 19);
  s.overrideFlags1 = 1u << 11;
  setCharacterSpacing(s, kSpacingFixedWidth, 0.7);
  EXPECT_EQ(kSpacingFixedWidth, getCharacterSpacingType(s));
  EXPECT_EQ(0.7, s.characterSpacing);
  EXPECT_EQ(0u, s.overrideFlags0);
  EXPECT_EQ(0u, s.overrideFlags1);
  // No type: the flags go, the value is kept in memory, nothing else moves.
  s.overridesFlag = 0;
  setCharacterSpacing(s, kSpacingNone, 5.0);
  EXPECT_EQ(kSpacingNone, getCharacterSpacingType(s));
  EXPECT_EQ(5.0, s.characterSpacing);
  EXPECT_EQ(0, s.overridesFlag);
  // Flags set one by one can leave several types: absolute, then fixed
  // width, then factor is the one reported.
  OdDgTextPropertyBlock several;
  several.interCharSpacing = several.fixedWidthSpacing = several.factorSpacing = 1;
  EXPECT_EQ(kSpacingAbsolute, getCharacterSpacingType(several));
  several.interCharSpacing = 0;
  EXPECT_EQ(kSpacingFixedWidth, getCharacterSpacingType(several));
  // A negative id means no style: the presence flag is off and the stored id becomes -1, not the
  // -5 passed in.
  setTextStyleEntryId(s, -5);
  EXPECT_EQ(0, s.textStyleFlag);
  EXPECT_EQ(-1, s.textStyleEntryId);
}

class DgTextElementProperties : public DgnV8FilesFixture
{
};

// The edit is made on a block handed to the callback, but the result is judged from a second
// record read from the element. The new values therefore have to have been written to the element,
// not just left in the block.
TEST_F(DgTextElementProperties, ChangedPropertiesReachTheLinkage)
{
  int changed = 0;
  forEachOfType(17, [&](OdDgElement& e) {
    // Returning ends only the visit to this element, and the walk goes on to the next. The limit
    // is therefore tested at the start of every visit. The ASSERT macros inside the callback
    // likewise leave the callback, not the test.
    if (changed >= 20)
      return;
    OdDgTextElement* t = dynamic_cast<OdDgTextElement*>(&e);
    ASSERT_NE(nullptr, t);
    OdDgTextRecord before(e.is3d());
    ASSERT_TRUE(before.read(e));
    e.setOpenMode(kDgForWrite);
    const OdResult res = t->changeTextProperties([](OdDgTextPropertyBlock& b) {
      setUnderlineOffset(b, 0.125);
      setBold(b, true);
    });
    if (res != eOk)
    {
      // Refused: nothing changed.
      OdDgTextRecord same(e.is3d());
      ASSERT_TRUE(same.read(e));
      EXPECT_TRUE(same.textPropertyBlock() == before.textPropertyBlock());
      return;
    }
    OdDgTextRecord after(e.is3d());
    ASSERT_TRUE(after.read(e));
    const OdDgTextPropertyBlock& b = after.textPropertyBlock();
    EXPECT_EQ(1, b.underline);
    EXPECT_EQ(0.125, b.underlineOffset);
    EXPECT_EQ(1, b.bold);
    EXPECT_TRUE(odDgGetOverrideFlag(b, 7));
    EXPECT_TRUE(odDgGetOverrideFlag(b, 16));
    // Writing the properties back must not disturb the rest of the record, so the text and its
    // origin are compared with what was read before the change.
    EXPECT_EQ(before.getText(), after.getText());
    EXPECT_EQ(before.getOrigin(), after.getOrigin());
    ++changed;
  });
  EXPECT_GE(changed, 20);
}

#include "text/DgTextStyleApply.h"
#include "text/DgTextStyleTable.h"

// One style is applied to up to ten texts and ten text nodes, types 17 and 7. Elements that refuse
// it are passed over and not counted, so the final counts show that enough elements really took
// the style.
TEST_F(DgTextElementProperties, StylesApplyToTextsAndNodesOfTheDrawings)
{
  CDGTextStyleTable table;
  CDGTextStyle style;
  style.setName(L"notes");
  style.setFontEntryId(3);
  style.setJustification(7);
  style.setWidth(0.5);
  style.setHeight(0.75);
  style.setFlags(OdDgTextStyleData::kBold);
  const OdUInt32 id = table.add(style);
  const CDGTextStyle* stored = table.getAtEntryId(id);
  // The style's fields are written out before and after the whole walk. Equal bytes show that
  // applying a style only reads it.
  std::vector<OdUInt8> before;
  ASSERT_EQ(eOk, stored->writeFields(before));
  int texts = 0, nodes = 0;
  for (int type : {17, 7})
    forEachOfType(type, [&](OdDgElement& e) {
      if ((type == 17 ? texts : nodes) >= 10)
        return;
      e.setOpenMode(kDgForWrite);
      if (type == 17)
      {
        OdDgTextElement& t = dynamic_cast<OdDgTextElement&>(e);
        // The last argument scales the style's lengths: a height of 0.75 times 2.0 gives the 1.5
        // expected below. The node's overload takes no scale, so its height stays 0.75.
        if (t.applyTextStyle(*stored, table.lookup(), 2.0) != eOk)
          return;
        OdDgTextRecord back(e.is3d());
        ASSERT_TRUE(back.read(e));
        EXPECT_EQ(3u, back.getFontEntryId());
        EXPECT_EQ(7u, back.getJustification());
        EXPECT_NEAR(1.5, back.getCharacterHeight(), 1e-9);
        EXPECT_EQ(1, back.textPropertyBlock().bold);
        EXPECT_EQ(static_cast<OdInt32>(id), back.textPropertyBlock().textStyleEntryId);
        ++texts;
      }
      else
      {
        OdDgTextNodeElement& n = dynamic_cast<OdDgTextNodeElement&>(e);
        if (n.applyTextStyle(*stored, table.lookup()) != eOk)
          return;
        EXPECT_EQ(3u, n.getFontEntryId());
        EXPECT_NEAR(0.75, n.getTextHeight(), 1e-9);
        ++nodes;
      }
    });
  EXPECT_GE(texts, 10);
  EXPECT_GE(nodes, 10);
  std::vector<OdUInt8> after;
  ASSERT_EQ(eOk, stored->writeFields(after));
  EXPECT_EQ(before, after);
}

TEST_F(DgTextElementProperties, AStylesColourBecomesTheElementsColourToo)
{
  CDGTextStyleTable table;
  CDGTextStyle coloured;
  coloured.setName(L"red notes");
  coloured.setFlags(OdDgTextStyleData::kColor);
  CDGTextStyle plain;
  plain.setName(L"plain notes");
  const CDGTextStyle* none = table.getAtEntryId(table.add(plain));
  int texts = 0, nodes = 0;
  for (int type : {17, 7})
    forEachOfType(type, [&](OdDgElement& e) {
      if ((type == 17 ? texts : nodes) >= 10)
        return;
      e.setOpenMode(kDgForWrite);
      OdDgGraphicsElement& g = dynamic_cast<OdDgGraphicsElement&>(e);
      // A style without a colour leaves the element's own.
      const OdUInt32 own = e.OdDgElement::getColorIndex();
      // The new colour must differ from the present one, or a style that changed nothing would
      // pass: an element of colour 6 gets 7, any other gets 6.
      const OdUInt32 other = own == 6 ? 7 : 6;
      OdResult res = eOk;
      if (type == 17)
        res = dynamic_cast<OdDgTextElement&>(e).applyTextStyle(*none, table.lookup(), 1.0);
      else
        res = dynamic_cast<OdDgTextNodeElement&>(e).applyTextStyle(*none, table.lookup());
      if (res != eOk)
        return;
      EXPECT_EQ(own, e.OdDgElement::getColorIndex());
      coloured.setTextColor(other);
      // The colour changes from element to element, so each gets a new table that holds no earlier
      // style of the same name. The table has to outlive the pointer taken from it.
      CDGTextStyleTable one;
      const CDGTextStyle* styled = one.getAtEntryId(one.add(coloured));
      if (type == 17)
        res = dynamic_cast<OdDgTextElement&>(e).applyTextStyle(*styled, one.lookup(), 1.0);
      else
        res = dynamic_cast<OdDgTextNodeElement&>(e).applyTextStyle(*styled, one.lookup());
      // This element has already taken the plain style, so a refusal now is a failure and no
      // reason to skip it.
      ASSERT_EQ(eOk, res);
      EXPECT_EQ(other, g.getColorIndex());
      EXPECT_EQ(other, e.OdDgElement::getColorIndex());
      ++(type == 17 ? texts : nodes);
    });
  EXPECT_GE(texts, 10);
  EXPECT_GE(nodes, 10);
}

TEST_F(DgTextElementProperties, OverrideFlagsChangeOneBitOfTheirWordAndMarkOverrides)
{
  // The same operations on texts and on text nodes, through the interface
  // both share.
  int seen[2] = {0, 0};
  for (int type : {17, 7})
  {
    forEachOfType(type, [&](OdDgElement& e) {
      // The comparison serves as the index: texts count in seen[0], nodes in seen[1].
      int& count = seen[type == 7];
      if (count >= 10)
        return;
      OdDgTextStyleOverrideFlags* flags = dynamic_cast<OdDgTextStyleOverrideFlags*>(&e);
      ASSERT_NE(nullptr, flags);
      // The lambda returns the block by value. Each call is thus a snapshot that later changes to
      // the element leave alone, which the comparisons below depend on.
      auto block = [&] {
        if (type == 17)
          return dynamic_cast<OdDgTextElement&>(e).textRecord().textPropertyBlock();
        return dynamic_cast<OdDgTextNodeElement&>(e).textNodeRecord().textPropertyBlock();
      };
      const OdDgTextPropertyBlock before = block();
      // With the element open for reading the setter must throw. The snapshot was taken before
      // this attempt, so a change slipping through here would upset the comparisons that follow.
      e.setOpenMode(kDgForRead);
      EXPECT_THROW(flags->setUnderlineOverrideFlag(true), OdError);
      e.setOpenMode(kDgForWrite);
      // Inverting the present value guarantees a change whatever the drawing holds. If the block
      // is still equal afterwards, the record cannot be changed.
      flags->setUnderlineOverrideFlag(!flags->getUnderlineOverrideFlag());
      const OdDgTextPropertyBlock flipped = block();
      if (flipped == before)
        return; // a record that takes no change
      // The exclusive or expects bit 13 inverted and the other 31 bits untouched, whether the flag
      // was set or cleared.
      EXPECT_EQ(before.overrideFlags0 ^ (1u << 13), flipped.overrideFlags0);
      EXPECT_EQ(before.overrideFlags1, flipped.overrideFlags1);
      EXPECT_EQ(1, flipped.overridesFlag);
      // Flag 43 is bit 11 of the second word; its other high bits stay.
      flags->setFactorSpacingOverrideFlag(true);
      EXPECT_TRUE(flags->getOverrideFlag(43));
      EXPECT_EQ(before.overrideFlags1 | (1u << 11), block().overrideFlags1);
      flags->setFactorSpacingOverrideFlag(false);
      EXPECT_EQ(before.overrideFlags1 & ~(1u << 11), block().overrideFlags1);
      EXPECT_FALSE(flags->getFactorSpacingOverrideFlag());
      // The property itself is not touched by its flag.
      EXPECT_EQ(before.underline, block().underline);
      // Past the last flag nothing changes.
      const OdDgTextPropertyBlock now = block();
      flags->setOverrideFlag(44, true);
      EXPECT_TRUE(now == block());
      EXPECT_FALSE(flags->getOverrideFlag(44));
      ++count;
    });
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

#include "text/DgTextFonts.h"

TEST_F(DgTextElementProperties, StylesNamedByIdApplyInTheUnitsOfTheirModel)
{
  int applied = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGTextStyleTable table = odDgLoadTextStyles(db.get());
    // The file's first style, by its element id.
    OdDgElementId styleId;
    CDGTextStyle style;
    OdDgElementPtr tableElement = db->getTextStyleTableId().openObject();
    if (tableElement.isNull())
      continue;
    for (const OdDgElementId& id : tableElement->childIds())
    {
      OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
      // A successful read also fills the style, so leaving the loop at once keeps the style and
      // its id a matching pair. The expected values below are taken from that style.
      if (!e.isNull() && odDgReadTextStyleRecord(*e, style))
      {
        styleId = id;
        break;
      }
    }
    if (styleId.isNull())
      continue;
    // The id of another kind of record is refused before anything changes.
    const OdDgElementId levelTable = db->getLevelTable()->elementId();
    OdDgElementPtr firstModel;
    for (const OdDgElementId& id : db->getModelTable()->members())
      if (!id.isErased())
      {
        firstModel = id.openObject();
        break;
      }
    int here = 0;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // The null test has to come before the calls on the element. The limit of five holds for
      // each file, so one large drawing does not supply all the texts.
      if (here >= 5 || e.isNull() || e->getElementType() != 17 || firstModel.isNull() ||
          e->getRootModelId() != firstModel->elementId())
        return;
      OdDgTextElement& t = dynamic_cast<OdDgTextElement&>(*e);
      // In the drawing's first model the style's lengths go over as they are.
      OdDgTextStyleData d;
      ASSERT_EQ(eOk, style.getResolvedData(table.lookup(), d));
      e->setOpenMode(kDgForWrite);
      // This must be a copy, since the record is compared after the refused call and the element
      // is then changed.
      const OdDgTextRecord before = t.textRecord();
      EXPECT_THROW(t.applyTextStyle(levelTable), OdError);
      EXPECT_TRUE(t.textRecord().textPropertyBlock() == before.textPropertyBlock());
      // This overload reports success as true, where the one given a style and a lookup returns
      // eOk.
      EXPECT_TRUE(t.applyTextStyle(styleId));
      const OdDgTextRecord& after = t.textRecord();
      const OdDgTextPropertyBlock& b = after.textPropertyBlock();
      EXPECT_EQ(d.justification, after.getJustification());
      EXPECT_NEAR(d.height, after.getCharacterHeight(), 1e-9);
      EXPECT_NEAR(d.width, after.getCharacterWidth(), 1e-9);
      // The offset is stored only with an underline.
      EXPECT_EQ(d.hasFlag(OdDgTextStyleData::kUnderline), b.underline != 0);
      if (b.underline)
      {
        EXPECT_EQ(d.underlineOffset, b.underlineOffset);
      }
      EXPECT_EQ(static_cast<OdInt32>(style.getEntryId()), b.textStyleEntryId);
      // Height and width end up marked as overrides although they came from the style, while
      // justification and underline offset do not.
      EXPECT_TRUE(t.getCharacterHeightOverrideFlag());
      EXPECT_TRUE(t.getCharacterWidthOverrideFlag());
      EXPECT_FALSE(t.getJustificationOverrideFlag());
      EXPECT_FALSE(t.getUnderlineOffsetOverrideFlag());
      // Italics now come from the text itself, as copied from the style.
      EXPECT_EQ(b.slant != 0, t.getItalicsFlag());
      EXPECT_EQ(d.hasFlag(OdDgTextStyleData::kItalics), b.slant != 0);
      ++here;
    });
    applied += here;
  }
  EXPECT_GT(applied, 0);

  // Without a database there is no default style to take.
  OdSmartPtr<OdDgText2d> loose = OdDgText2d::createObject();
  EXPECT_FALSE(loose->applyTextStyle(OdDgElementId()));
}

TEST_F(DgTextElementProperties, ANodesOwnColourAndItalicsWinOverItsElementAndStyle)
{
  int nodes = 0;
  forEachOfType(7, [&](OdDgElement& e) {
    if (nodes >= 10)
      return;
    OdDgTextNodeElement& node = dynamic_cast<OdDgTextNodeElement&>(e);
    e.setOpenMode(kDgForRead);
    EXPECT_THROW(node.setColorIndex(5, false), OdError);
    EXPECT_THROW(node.setItalicsFlag(true), OdError);
    e.setOpenMode(kDgForWrite);
    // A node that refuses the colour is skipped. Once one is accepted, the later calls on that
    // node must succeed too.
    if (node.setColorIndex(5, false) != eOk)
      return;
    EXPECT_EQ(5u, node.getColorIndex());
    EXPECT_EQ(5u, e.getColorIndex());
    EXPECT_TRUE(node.getColorOverrideFlag());
    EXPECT_EQ(1, node.textNodeRecord().textPropertyBlock().colorFlag);
    // Another element colour: the node still answers its own.
    ASSERT_EQ(eOk, e.setColorIndex(OdUInt32(9)));
    // Both lines ask the same object: through the element reference it answers the new 9, through
    // the node class the 5 given earlier.
    EXPECT_EQ(9u, e.getColorIndex());
    EXPECT_EQ(5u, node.getColorIndex());

    ASSERT_EQ(eOk, node.setItalicsFlag(true));
    EXPECT_TRUE(node.getItalicsOverrideFlag());
    EXPECT_TRUE(node.getItalicsFlag());
    // Italics are switched off on a node that just had them on, so the false answer comes from
    // this call and not from how the drawing was stored.
    ASSERT_EQ(eOk, node.setItalicsFlag(false));
    EXPECT_FALSE(node.getItalicsFlag());
    ++nodes;
  });
  EXPECT_GT(nodes, 0);
}
