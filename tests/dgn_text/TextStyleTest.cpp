// Text style records: their stored fields, setters, scaling, parent
// resolution (loops end at the style met twice), the table's adding rules and the
// copying of a style into texts and text nodes, which never changes the
// style.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleApply.h"
#include "text/DgTextStyleTable.h"
#include "OdError.h"

namespace
{
typedef OdDgTextStyleData D;

CDGTextStyle named(const wchar_t* name, OdUInt32 font = 3)
{
  CDGTextStyle s;
  s.setName(name);
  s.setFontEntryId(font);
  return s;
}

std::vector<OdUInt8> stored(const CDGTextStyle& s, std::size_t position = 0)
{
  std::vector<OdUInt8> out;
  EXPECT_EQ(eOk, s.writeFields(out, position));
  return out;
}
} // namespace

TEST(TextStyleRecord, ANewRecordWritesItsBlockAndPadsToEightBytes)
{
  const CDGTextStyle fresh;
  const std::vector<OdUInt8> bytes = stored(fresh);
  ASSERT_EQ(208u, bytes.size()); // 4 + 4 + 192 + 2, then 6 zero bytes
  CDGTextStyle back;
  ASSERT_TRUE(back.readFields(bytes.data(), bytes.size()));
  EXPECT_EQ(1u, back.data().backgroundWeight);
  EXPECT_EQ(1u, back.data().underlineWeight);
  EXPECT_EQ(1u, back.data().overlineWeight);
  EXPECT_TRUE(back.data() == D());
  EXPECT_TRUE(back.getName().isEmpty());
  // Padding follows the position of the fields in their element.
  EXPECT_EQ(206u, stored(fresh, 2).size());
  EXPECT_EQ(0u, (36 + stored(fresh, 36).size()) % 8);
}

TEST(TextStyleRecord, FieldsRoundTripAndNamesReadInEveryForm)
{
  CDGTextStyle s = named(L"Notes", 1025);
  s.setEntryId(7);
  s.setLinkedStyleEntryId(3);
  s.setWidth(2.5);
  s.setHeight(3.5);
  s.setSlant(0.25);
  s.setTextOffset(1, 2);
  s.setBackgroundBorder(0.5, 0.75);
  s.setFlags(D::kUnderline | D::kBold | (3u << 14));
  s.setOverrideFlags(0x123456789ull);
  s.setTextColor(12);
  const std::vector<OdUInt8> bytes = stored(s);
  CDGTextStyle back;
  ASSERT_TRUE(back.readFields(bytes.data(), bytes.size()));
  EXPECT_EQ(OdString(L"Notes"), back.getName());
  EXPECT_EQ(7u, back.getEntryId());
  EXPECT_EQ(3u, back.getLinkedStyleEntryId());
  EXPECT_TRUE(back.data() == s.data());
  EXPECT_EQ(bytes, stored(back));

  // A name length past the bytes takes what is there; marked names read
  // as the 8-bit text after the mark, 16-bit ones as 16-bit text.
  struct Case
  {
    std::vector<OdUInt8> name;
    OdUInt16 length;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}, 300, L"ABCDEFGHIJ"},
      {{0xFF, 0xFE, 0x01, 0x00, 'S', 't', 'd'}, 7, L"Std"},
      {{0xFF, 0xFE, 0x16, 0x04, 0x18, 0x04}, 6, L"\u0416\u0418"},
  };
  for (const Case& c : cases)
  {
    std::vector<OdUInt8> b(bytes.begin(), bytes.begin() + 200);
    b.push_back(static_cast<OdUInt8>(c.length));
    b.push_back(static_cast<OdUInt8>(c.length >> 8));
    b.insert(b.end(), c.name.begin(), c.name.end());
    CDGTextStyle r;
    ASSERT_TRUE(r.readFields(b.data(), b.size()));
    EXPECT_EQ(OdString(c.expected), r.getName());
    // Unchanged names go back as they were stored.
    std::vector<OdUInt8> again;
    ASSERT_EQ(eOk, r.writeFields(again));
    EXPECT_TRUE(std::equal(c.name.begin(), c.name.end(), again.begin() + 202));
  }
  // A name beyond ASCII written anew keeps every character.
  CDGTextStyle wide = named(L"\u0416\u00E9");
  const std::vector<OdUInt8> w = stored(wide);
  ASSERT_TRUE(back.readFields(w.data(), w.size()));
  EXPECT_EQ(OdString(L"\u0416\u00E9"), back.getName());
  // Cut short before the name length: refused, the record unchanged.
  EXPECT_FALSE(back.readFields(bytes.data(), 201));
  EXPECT_EQ(OdString(L"\u0416\u00E9"), back.getName());
}

TEST(TextStyleRecord, SettersRefuseColoursOutsideTheTableAndMarkSymbology)
{
  CDGTextStyle s;
  ASSERT_EQ(eOk, s.setBackgroundColor(5));
  EXPECT_EQ(eInvalidInput, s.setBackgroundColor(300));
  EXPECT_EQ(5u, s.data().backgroundColor);
  EXPECT_EQ(eNotImplementedYet, s.setBackgroundFillColor(7));
  EXPECT_EQ(7u, s.data().backgroundFillColor);
  EXPECT_EQ(eInvalidInput, s.setBackgroundFillColor(256));
  EXPECT_EQ(eInvalidInput, s.setUnderlineColor(999));
  EXPECT_EQ(eInvalidInput, s.setOverlineColor(256));
  EXPECT_EQ(eNotImplementedYet, s.setTextDirection(D::kVertical));
  EXPECT_EQ(D::kVertical, s.data().textDirection);

  s.setUnderlineOffset(1.0);
  EXPECT_FALSE(s.data().hasFlag(D::kUnderlineStyle));
  s.setUnderlineWeight(3);
  EXPECT_TRUE(s.data().hasFlag(D::kUnderlineStyle));
  EXPECT_FALSE(s.data().hasFlag(D::kOverlineStyle));
  s.setOverlineOffset(2.0);
  EXPECT_TRUE(s.data().hasFlag(D::kOverlineStyle));
}

TEST(TextStyleRecord, LengthsScaleExceptPlainNumbersAndFactors)
{
  CDGTextStyle s;
  s.setWidth(1);
  s.setHeight(2);
  s.setLineSpacing(3);
  s.setCharacterSpacing(4);
  s.setUnderlineOffset(5);
  s.setTextOffset(6, 7);
  s.setSlant(0.5);
  CDGTextStyle byUnits = s;
  byUnits.applyUnitScale(2);
  EXPECT_EQ(2, byUnits.data().width);
  EXPECT_EQ(4, byUnits.data().height);
  EXPECT_EQ(6, byUnits.data().lineSpacing);
  EXPECT_EQ(8, byUnits.data().characterSpacing);
  EXPECT_EQ(10, byUnits.data().underlineOffset);
  EXPECT_EQ(14, byUnits.data().textOffsetY);
  EXPECT_EQ(0.5, byUnits.data().slant);

  CDGTextStyle plain = s;
  plain.setFlags((3u << 14) | D::kFactorSpacing);
  plain.applyUnitScale(2);
  EXPECT_EQ(3, plain.data().lineSpacing);
  EXPECT_EQ(4, plain.data().characterSpacing);

  OdGeMatrix3d m;
  m(0, 0) = 2;
  m(1, 1) = 3;
  CDGTextStyle t = s;
  t.transformBy(m);
  EXPECT_EQ(2, t.data().width);
  EXPECT_EQ(8, t.data().characterSpacing);
  EXPECT_EQ(6, t.data().height);
  EXPECT_EQ(9, t.data().lineSpacing);
  EXPECT_EQ(12, t.data().textOffsetX);
  EXPECT_EQ(21, t.data().textOffsetY);
}

TEST(TextStyleRecord, ParentsFillWhatAStyleDoesNotOverride)
{
  CDGTextStyleTable table;
  CDGTextStyle root = named(L"root", 7);
  root.setHeight(10);
  root.setWidth(9);
  root.setFlags(D::kItalics | D::kBold);
  root.setJustification(6);
  const OdUInt32 rootId = table.add(root);
  CDGTextStyle mid = named(L"mid", 8);
  mid.setParentEntryId(rootId);
  mid.setHeight(20);
  mid.setOverrideFlags(1ull << 3); // its own height
  const OdUInt32 midId = table.add(mid);
  CDGTextStyle leaf = named(L"leaf", 9);
  leaf.setParentEntryId(midId);
  leaf.setOverrideFlags(1ull << 0); // its own font
  table.add(leaf);
  const CDGTextStyle* stored = table.getAt(L"leaf");
  ASSERT_NE(nullptr, stored);
  const D before = stored->data();

  D resolved;
  ASSERT_EQ(eOk, stored->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(9u, resolved.fontEntryId);   // its own
  EXPECT_EQ(20, resolved.height);        // from mid, which overrides it
  EXPECT_EQ(9, resolved.width);          // from root through mid
  EXPECT_EQ(6u, resolved.justification); // from root
  EXPECT_TRUE(resolved.hasFlag(D::kItalics));
  EXPECT_TRUE(resolved.hasFlag(D::kBold));
  EXPECT_TRUE(stored->data() == before);

  // The temporary form: resolve, read, restore.
  CDGTextStyle work = *stored;
  work.saveData();
  ASSERT_EQ(eOk, work.resolveParent(table.lookup()));
  EXPECT_EQ(20, work.data().height);
  work.restoreData();
  EXPECT_TRUE(work.data() == before);
  work.restoreData(); // nothing kept any more: no change
  EXPECT_TRUE(work.data() == before);
}

// The underline and overline line styles are taken while the child has no
// symbology of its own for them; taking the underline style marks the
// underline symbology as the setter does, the overline style marks nothing.
TEST(TextStyleRecord, ParentLineStylesFollowTheSettersMarks)
{
  CDGTextStyleTable table;
  CDGTextStyle parent = named(L"parent");
  parent.setUnderlineLineStyle(4);
  parent.setOverlineLineStyle(5);
  parent.setFlags(0);
  const OdUInt32 parentId = table.add(parent);
  CDGTextStyle child = named(L"child");
  child.setParentEntryId(parentId);
  // Own overline offset, underline and overline weights and colours, own
  // symbology flags: only the line style rows can mark anything.
  child.setOverrideFlags((1ull << 8) | (1ull << 27) | (1ull << 28) | (1ull << 30) | (1ull << 31) | (1ull << 34) | (1ull << 35));
  child.setFlags(0);
  table.add(child);
  D resolved;
  ASSERT_EQ(eOk, table.getAt(L"child")->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(4u, resolved.underlineLineStyle);
  EXPECT_TRUE(resolved.hasFlag(D::kUnderlineStyle));
  EXPECT_EQ(5u, resolved.overlineLineStyle);
  EXPECT_FALSE(resolved.hasFlag(D::kOverlineStyle));

  // A child with its own underline symbology keeps its line style.
  CDGTextStyle own = named(L"own");
  own.setParentEntryId(parentId);
  own.setOverrideFlags(child.data().overrideFlags);
  own.setUnderlineLineStyle(9);
  table.add(own);
  ASSERT_EQ(eOk, table.getAt(L"own")->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(9u, resolved.underlineLineStyle);
}

TEST(TextStyleRecord, MissingParentsWaitAndLoopsEndAtTheStyleMetTwice)
{
  CDGTextStyleTable table;
  CDGTextStyle orphan = named(L"orphan");
  orphan.setParentEntryId(2);
  orphan.setHeight(1);
  table.add(orphan, false);
  const CDGTextStyle* o = table.getAt(L"orphan");
  D resolved;
  ASSERT_EQ(eOk, o->getResolvedData(table.lookup(), resolved));
  EXPECT_TRUE(resolved == o->data());
  CDGTextStyle parent = named(L"parent");
  parent.setHeight(5);
  ASSERT_EQ(2u, table.add(parent));
  ASSERT_EQ(eOk, o->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(5, resolved.height);

  // Two styles naming each other: the chain ends at the first style met a
  // second time, which hands on its own values. The parent keeps its own
  // height (overridden) and takes the orphan's slant and width; the orphan
  // takes them back, so only the overridden height comes through.
  CDGTextStyle* p = table.getAtEntryId(2);
  p->setParentEntryId(1);
  p->setSlant(0.2);
  p->setWidth(9);
  p->setOverrideFlags(OdUInt64(1) << 3);
  CDGTextStyle* own = table.getAtEntryId(1);
  own->setSlant(0.1);
  own->setWidth(4);
  ASSERT_EQ(eOk, o->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(5, resolved.height);
  EXPECT_EQ(0.1, resolved.slant);
  EXPECT_EQ(4, resolved.width);
  EXPECT_EQ(2u, resolved.parentEntryId);
  // From the other end the orphan's values come through where the parent
  // does not override them.
  ASSERT_EQ(eOk, p->getResolvedData(table.lookup(), resolved));
  EXPECT_EQ(5, resolved.height);
  EXPECT_EQ(0.2, resolved.slant);
  EXPECT_EQ(9, resolved.width);
  // The record-level form takes the same values in and gives them back.
  CDGTextStyle held = *o;
  held.saveData();
  ASSERT_EQ(eOk, held.resolveParent(table.lookup()));
  EXPECT_EQ(5, held.data().height);
  held.restoreData();
  EXPECT_TRUE(held.data() == o->data());

  // A style naming itself keeps its own values, as a copy of it does.
  CDGTextStyle self = named(L"self");
  self.setParentEntryId(3);
  self.setOverlineOffset(2);
  self.setFlags(self.data().flags & ~OdUInt32(OdDgTextStyleData::kOverlineStyle));
  ASSERT_EQ(3u, table.add(self, false));
  ASSERT_EQ(eOk, table.getAtEntryId(3)->getResolvedData(table.lookup(), resolved));
  EXPECT_TRUE(resolved == table.getAtEntryId(3)->data());
  CDGTextStyle work = *table.getAtEntryId(3);
  const D before = work.data();
  EXPECT_EQ(eOk, work.resolveParent(table.lookup()));
  EXPECT_TRUE(work.data() == before);
}

TEST(TextStyleTable, AddingFollowsTheNamingAndNumberingRules)
{
  CDGTextStyleTable table;
  EXPECT_THROW(table.add(CDGTextStyle()), OdError);
  EXPECT_EQ(1u, table.add(named(L"a")));
  EXPECT_EQ(2u, table.add(named(L"b")));
  try
  {
    table.add(named(L"a"));
    FAIL() << "a second live style of one name";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eDuplicateRecordName, e.code());
  }
  EXPECT_EQ(3u, table.add(named(L"c")));
  EXPECT_EQ(4u, table.add(named(L"d")));
  ASSERT_TRUE(table.erase(3));
  // The erased id is free for another name; a namesake takes it back.
  EXPECT_EQ(3u, table.findFreeEntryId());
  EXPECT_EQ(3u, table.add(named(L"c", 5)));
  EXPECT_EQ(5u, table.getAtEntryId(3)->data().fontEntryId);
  EXPECT_EQ(4u, table.size());

  // Data checks: a parent that is not there, a font the drawing lacks.
  table.hasFont = [](OdUInt32 n) { return n == 1100; };
  CDGTextStyle lost = named(L"lost");
  lost.setParentEntryId(40);
  EXPECT_THROW(table.add(lost), OdError);
  EXPECT_NO_THROW(table.add(lost, false));
  EXPECT_NO_THROW(table.add(named(L"rsc", 100)));
  EXPECT_THROW(table.add(named(L"shx", 600)), OdError);
  EXPECT_NO_THROW(table.add(named(L"shx", 600), false));
  EXPECT_NO_THROW(table.add(named(L"tt", 1100)));
  EXPECT_EQ(nullptr, table.getAt(L"missing"));
  // Styles handed out stay where they are while others are added.
  const CDGTextStyle* held = table.getAt(L"a");
  for (int i = 0; i < 100; ++i)
  {
    OdString name;
    name.format(L"more%d", i);
    table.add(named(name.c_str()), false);
  }
  EXPECT_EQ(held, table.getAt(L"a"));
  EXPECT_EQ(OdString(L"a"), held->getName());

  // The default style is a copy.
  CDGTextStyle def = named(L"default");
  def.setHeight(2500);
  table.setDefaultStyle(def);
  def.setHeight(1);
  ASSERT_NE(nullptr, table.getDefaultStyle());
  EXPECT_EQ(2500, table.getDefaultStyle()->data().height);
}

TEST(TextStyleApply, ATextTakesTheStyleAndTheStyleStaysAsItWas)
{
  CDGTextStyleTable table;
  CDGTextStyle parent = named(L"parent", 1030);
  parent.setWidth(0.5);
  parent.setHeight(0.75);
  parent.setFlags(D::kUnderline | D::kItalics | D::kBackground | D::kColor | D::kSuperscript);
  parent.setTextColor(4);
  parent.setUnderlineOffset(0.1);
  parent.setSlant(0.2);
  parent.setJustification(7);
  parent.setCharacterSpacing(0.3);
  table.add(parent);
  CDGTextStyle child = named(L"child", 1031);
  child.setParentEntryId(1);
  child.setOverrideFlags(1ull << 0);
  const OdUInt32 childId = table.add(child);
  const CDGTextStyle* style = table.getAtEntryId(childId);
  std::vector<OdUInt8> styleBefore;
  ASSERT_EQ(eOk, style->writeFields(styleBefore));

  OdDgTextRecord text;
  OdDgTextPropertyBlock b = text.textPropertyBlock();
  b.overrideFlags0 = 0xFFFFFFFFu;
  b.overrideFlags1 = 0xFFFFFFFFu;
  b.colorIndex = 9;
  text.setTextPropertyBlock(b);
  ASSERT_EQ(eOk, odDgApplyTextStyle(text, *style, table.lookup(), 2.0));

  EXPECT_EQ(1031u, text.getFontEntryId());
  EXPECT_EQ(7u, text.getJustification());
  EXPECT_NEAR(1.0, text.getCharacterWidth(), 1e-12);
  EXPECT_NEAR(1.5, text.getCharacterHeight(), 1e-12);
  const OdDgTextPropertyBlock& a = text.textPropertyBlock();
  EXPECT_EQ(1, a.textStyleFlag);
  EXPECT_EQ(static_cast<OdInt32>(childId), a.textStyleEntryId);
  EXPECT_EQ(1, a.underline);          // underline
  EXPECT_NEAR(0.2, a.underlineOffset, 1e-12); // its offset, in the text's units
  EXPECT_EQ(1, a.slant);          // italics
  EXPECT_NEAR(0.2, a.slantAngle, 1e-12); // the slant is an angle: not scaled
  EXPECT_EQ(1, a.backgroundFlag); // background
  EXPECT_EQ(1, a.colorFlag);
  EXPECT_EQ(4u, a.colorIndex);
  EXPECT_EQ(1, a.superscript);  // superscript
  EXPECT_EQ(0, a.subscript);  // subscript
  EXPECT_EQ(0, a.fixedWidthSpacing);   // no spacing type, the value kept
  EXPECT_EQ(0, a.factorSpacing);
  EXPECT_NEAR(0.6, a.characterSpacing, 1e-12);
  EXPECT_EQ(1, a.overridesFlag);
  // Copied properties follow the style again; sizes and the marked ones
  // stay overridden; the others keep their bits.
  const OdUInt64 flags = (OdUInt64(a.overrideFlags1) << 32) | a.overrideFlags0;
  for (unsigned k : {0u, 1u, 4u, 6u, 7u, 8u, 9u, 13u, 14u, 19u, 25u, 32u, 38u, 39u, 43u})
    EXPECT_FALSE((flags >> k) & 1) << "flag " << k;
  for (unsigned k : {2u, 3u, 5u, 10u, 15u, 16u, 17u, 18u, 36u, 40u, 41u, 42u})
    EXPECT_TRUE((flags >> k) & 1) << "flag " << k;

  std::vector<OdUInt8> styleAfter;
  ASSERT_EQ(eOk, style->writeFields(styleAfter));
  EXPECT_EQ(styleBefore, styleAfter);
  EXPECT_TRUE(odDgGetItalicsFlag(a, table.lookup(), nullptr));

  // A style without a colour leaves the index but drops the flag.
  CDGTextStyle plain = named(L"plain");
  table.add(plain);
  ASSERT_EQ(eOk, odDgApplyTextStyle(text, *table.getAt(L"plain"), table.lookup()));
  EXPECT_EQ(4u, text.textPropertyBlock().colorIndex);
  EXPECT_EQ(0, text.textPropertyBlock().colorFlag);

  // A looping style ends at the style met a second time: the parent,
  // overriding nothing, takes the child's own values and hands them back,
  // so the parent's justification no longer comes through; the styles stay
  // as they were.
  table.getAtEntryId(1)->setParentEntryId(childId);
  ASSERT_EQ(eOk, odDgApplyTextStyle(text, *style, table.lookup()));
  EXPECT_EQ(1031u, text.getFontEntryId());
  EXPECT_EQ(style->data().justification, text.getJustification());
  EXPECT_NE(7u, text.getJustification());
  EXPECT_EQ(static_cast<OdInt32>(childId), text.textPropertyBlock().textStyleEntryId);
  std::vector<OdUInt8> styleLooped;
  ASSERT_EQ(eOk, style->writeFields(styleLooped));
  EXPECT_EQ(styleBefore, styleLooped);
}

TEST(TextStyleApply, ANodeAlsoTakesItsLineValues)
{
  CDGTextStyle s = named(L"node", 1040);
  s.setEntryId(3);
  s.setWidth(0.2);
  s.setHeight(0.3);
  s.setLineSpacing(0.4);
  s.setShortValue3(60);
  s.setFlags(2u << 14);
  OdDgTextNodeRecord node;
  OdDgTextPropertyBlock b = node.textPropertyBlock();
  b.overrideFlags0 = (1u << 5) | (1u << 11) | (1u << 15);
  b.overrideFlags1 = 1u << 8;
  node.setTextPropertyBlock(b);
  ASSERT_EQ(eOk, odDgApplyTextStyle(node, s, OdDgTextStyleLookup()));
  EXPECT_EQ(1040u, node.getFontEntryId());
  EXPECT_NEAR(0.2, node.getCharacterWidth(), 1e-12);
  EXPECT_NEAR(0.4, node.getLineSpacing(), 1e-12);
  EXPECT_EQ(60u, node.getMaxLength());
  const OdDgTextPropertyBlock& a = node.textPropertyBlock();
  EXPECT_EQ(2, a.lineSpacingType);
  EXPECT_FALSE(a.overrideFlags0 & (1u << 5));
  EXPECT_FALSE(a.overrideFlags0 & (1u << 11));
  EXPECT_FALSE(a.overrideFlags1 & (1u << 8));
  EXPECT_TRUE(a.overrideFlags0 & (1u << 15)); // nodes keep their italics flag
}

TEST(TextStyleApply, ItalicsComeFromTheOverrideOrTheStyle)
{
  OdDgTextPropertyBlock b;
  CDGTextStyle active = named(L"active");
  active.setFlags(D::kItalics);
  EXPECT_FALSE(odDgGetItalicsFlag(b, OdDgTextStyleLookup(), nullptr));
  EXPECT_TRUE(odDgGetItalicsFlag(b, OdDgTextStyleLookup(), &active));
  b.overrideFlags0 = 1u << 15;
  EXPECT_FALSE(odDgGetItalicsFlag(b, OdDgTextStyleLookup(), &active));
  b.slant = 1;
  EXPECT_TRUE(odDgGetItalicsFlag(b, OdDgTextStyleLookup(), nullptr));
}
