// Dimension templates by kind, and the tool pairs each kind offers.
#include <gtest/gtest.h>

#include "dimensions/DgDimensionTemplate.h"

namespace
{
// Checks the defaults a template receives for its kind, then how a tool built on that template
// filters access to it. The tool works on the caller's template rather than a copy, so a change on
// either side is seen by the other. A getter the kind does not offer answers zero or false,
// whatever the template's bits hold.
OdDgDimTemplate kind(OdUInt32 code)
{
  OdDgDimTemplate t;
  EXPECT_EQ(t.setDimensionType(code), eOk);
  // The kind must be set first, because the defaults depend on it: 12 gets terminators 3, 1, 1, 1,
  // while 19 gets none but has bit 26.
  t.setDefaultTemplate();
  return t;
}

void countChange(void* counter)
{
  ++*static_cast<int*>(counter);
}
} // namespace

TEST(DgDimensionTemplate, EveryKindStartsWithItsDefaults)
{
  struct Case
  {
    OdUInt32 code;
    OdUInt32 t1, t2, t3, t4;
    bool bit15, center;
    OdUInt32 bits12;
  } cases[] = {{1, 0, 1, 1, 0, false, false, 0},  {2, 0, 2, 2, 0, false, false, 0},  {3, 3, 0, 1, 0, false, false, 0},
               {4, 0, 1, 1, 0, true, false, 0},   {7, 0, 1, 1, 0, true, false, 0},   {11, 1, 1, 1, 0, false, false, 2},
               {12, 3, 1, 1, 1, false, false, 1}, {13, 1, 1, 1, 1, false, false, 1}, {17, 2, 1, 1, 0, false, false, 2},
               {19, 0, 0, 0, 0, false, true, 0},  {52, 0, 0, 0, 0, false, false, 0}, {53, 0, 0, 0, 0, false, false, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    const OdDgDimTemplate t = kind(c.code);
    EXPECT_EQ(t.getTerminator(1), c.t1);
    EXPECT_EQ(t.getTerminator(2), c.t2);
    EXPECT_EQ(t.getTerminator(3), c.t3);
    EXPECT_EQ(t.getTerminator(4), c.t4);
    EXPECT_EQ(t.getBit(15), c.bit15);
    EXPECT_EQ(t.getBit(26), c.center);
    EXPECT_TRUE(t.getBit(22) && t.getBit(23));
    EXPECT_EQ(t.getBits12to14(), c.bits12);
  }
  OdDgDimTemplate t;
  EXPECT_EQ(t.setDimensionType(20), eInvalidInput);
  EXPECT_EQ(t.setDimensionType(54), eInvalidInput);
  // A refused code leaves the type at its initial 0.
  EXPECT_EQ(t.getDimensionType(), 0u);
}

TEST(DgDimensionTemplate, ToolsOfferTheirKindsPairsAndRefuseOthersSilently)
{
  OdDgDimTemplate ordinate = kind(16);
  ordinate.setOrdinateFlag1(true);
  ordinate.setOrdinateValue(3.0);
  // The flag and the 3.0 are set before this call so that it has something to reset.
  ordinate.setDefaultTemplate();
  OdDgDimTool ord(16, ordinate);
  EXPECT_EQ(ord.getOrdinateValue(), 0.0);
  EXPECT_FALSE(ord.getOrdinateFlag1() || ord.getOrdinateFlag2());

  OdDgDimTemplate arrow = kind(1);
  int changes = 0;
  OdDgDimTool tool(1, arrow, &countChange, &changes);
  EXPECT_EQ(tool.getTerminator2(), 1u);
  tool.setTerminator1(5);
  EXPECT_EQ(tool.getTerminator1(), 0u);
  // The field is two bits wide, so 6 (binary 110) keeps its low bits and reads back as 2.
  tool.setTemplateBits24to25(6);
  EXPECT_EQ(tool.getTemplateBits24to25(), 2u);
  // Both setter calls count, even the one whose 5 reads back as 0.
  EXPECT_EQ(changes, 2);
  // A stored 5 reads as no terminator.
  arrow.setWord(arrow.word() | 5u);
  EXPECT_EQ(tool.getTerminator1(), 0u);

  OdDgDimTemplate center = kind(19);
  OdDgDimTool centerTool(19, center);
  EXPECT_TRUE(center.getBit(26));
  // Bit 26 is set in the template, but kind 19 does not offer the pair, so the getter below says
  // false.
  EXPECT_FALSE(centerTool.offers(OdDgDimTool::kCenterMark));
  EXPECT_FALSE(centerTool.getCenterMark());
  centerTool.setCenterMarkLeftExtension(true);
  EXPECT_TRUE(center.getBit(27));

  OdDgDimTemplate diameter = kind(12);
  OdDgDimTool dia(12, diameter);
  // For a diameter the low three bits hold the radial code, so the default 3 appears here and not
  // as terminator 1.
  EXPECT_EQ(dia.getRadialCode(), 3u);
  EXPECT_EQ(dia.getTerminator1(), 0u);
  dia.setRadialCode(1);
  EXPECT_EQ(dia.getRadialCode(), 1u);
  // Replaces just those three bits; 5 is no known radial code and reads as 0.
  diameter.setWord((diameter.word() & ~7u) | 5u);
  EXPECT_EQ(dia.getRadialCode(), 0u);
  OdDgDimTemplate radius = kind(11);
  EXPECT_EQ(OdDgDimTool(11, radius).getRadialCode(), 1u);

  OdDgDimTemplate note = kind(53);
  const OdUInt32 before = note.word();
  int noteChanges = 0;
  OdDgDimTool noteTool(53, note, &countChange, &noteChanges);
  // None of these four setters applies to kind 53: the word stays as it was and the callback is
  // not called.
  noteTool.setTemplateBit15(true);
  noteTool.setTerminator2(1);
  noteTool.setRadialCode(2);
  noteTool.setOrdinateValue(1.0);
  // False although the defaults set bit 22 for this kind too.
  EXPECT_FALSE(noteTool.getTemplateBit22());
  EXPECT_EQ(noteTool.getTerminator3(), 0u);
  EXPECT_EQ(noteTool.getOrdinateValue(), 0.0);
  EXPECT_EQ(note.word(), before);
  EXPECT_EQ(noteChanges, 0);
  EXPECT_EQ(OdDgDimTool::pairsOfKind(50), OdDgDimTool::pairsOfKind(51));
}
