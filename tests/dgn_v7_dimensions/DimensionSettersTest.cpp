// The dimension settings a conversion builds a V8 dimension with, one value
// at a time: flags, alternate symbology, mode byte, scale, text format,
// geometry, rotation and points with their associations; the option and
// association setters under the names the conversion uses.
#include <gtest/gtest.h>

#include <cmath>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "linkages/DgAssociations.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
// Checks the setters of V8 dimensions, their points, options and associations by writing a value
// and reading it back, through the getter or straight from the stored record or flag word.
// newDimension looks a kind up by its code in kOdDgDimensionKinds, creates it through its
// descriptor and fixes its 2D or 3D form before use; an unknown code gives a null pointer. The
// tests that create objects through descriptors or the option factory hold an OdDgModuleScope
// first. Refused input shows in three ways here: a status, an OdError, or a value silently left
// alone.
OdSmartPtr<OdDgDimension> newDimension(OdUInt32 code, bool threeD = false)
{
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.code == code)
    {
      OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(row.desc()->create().get());
      d->set3dFlag(threeD);
      return d;
    }
  return OdSmartPtr<OdDgDimension>();
}
} // namespace

TEST(V7DimensionSetters, FlagFieldsLandInTheirBitsAndLeaveTheOthers)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  ASSERT_FALSE(d.isNull());
  struct Case
  {
    void (OdDgDimension::*set)(bool);
    int bit;
  };
  // The gaps in the bit numbers are partly two-bit fields: 12-13, 14-15 and 21-22 are checked
  // after the loop.
  const Case cases[] = {{&OdDgDimension::setInnerLineFlag, 0},      {&OdDgDimension::setBoxTextFlag, 1},
                        {&OdDgDimension::setCapsuleTextFlag, 2},    {&OdDgDimension::setFlagBit3, 3},
                        {&OdDgDimension::setFlagBit4, 4},           {&OdDgDimension::setDualUnitsFlag, 6},
                        {&OdDgDimension::setToleranceFlag, 7},      {&OdDgDimension::setLimitsFlag, 8},
                        {&OdDgDimension::setTextPlacementLock, 9},  {&OdDgDimension::setTextHorizontal, 10},
                        {&OdDgDimension::setFlagBit18, 18}, {&OdDgDimension::setFlagBit20, 20},
                        {&OdDgDimension::setFlagBit23, 23}, {&OdDgDimension::setFlagBit24, 24},
                        {&OdDgDimension::setFlagBit27, 27}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    // Comparing the whole word with its earlier state shows a change in any other bit too. The
    // expected values hold whether or not the bit was set at the start.
    const OdUInt32 before = d->getFlagWord();
    (d.get()->*c.set)(true);
    EXPECT_EQ(d->getFlagWord(), before | (1u << c.bit));
    (d.get()->*c.set)(false);
    EXPECT_EQ(d->getFlagWord(), before & ~(1u << c.bit));
  }
  // Three different values, so a setter that wrote into another's field would show: 2 at bit 12, 3
  // at bit 14 and 1 at bit 21.
  d->setProjectionMode(2);
  d->setArrowheadType(3);
  d->setTerminatorMode(1);
  EXPECT_EQ((d->getFlagWord() >> 12) & 3u, 2u);
  EXPECT_EQ((d->getFlagWord() >> 14) & 3u, 3u);
  EXPECT_EQ((d->getFlagWord() >> 21) & 3u, 1u);
  // A wider value keeps its low two bits and touches no neighbour.
  d->setProjectionMode(5);
  // 5 is binary 101, so 01 remains. Its third bit would fall on bit 14, the lowest bit of the
  // arrowhead field, which still reads 3.
  EXPECT_EQ((d->getFlagWord() >> 12) & 3u, 1u);
  EXPECT_EQ((d->getFlagWord() >> 14) & 3u, 3u);
}

TEST(V7DimensionSetters, RecordValuesScaleModeFormatAndGeometry)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(3);
  d->setAltColor(7);
  d->setAltLineStyle(2);
  d->setAltLineWeight(5);
  EXPECT_EQ(d->dimensionRecord().fixedPart().color, 7u);
  EXPECT_EQ(d->dimensionRecord().fixedPart().lineStyle, 2u);
  EXPECT_EQ(d->dimensionRecord().fixedPart().lineWeight, 5u);
  // The weight keeps the record's range: -2 (by layer), -1 (by cell) and 0..31; others leave it as it was.
  struct WeightCase { OdInt32 weight; bool accepted; };
  for (const WeightCase& c : {WeightCase{-2, true}, WeightCase{-1, true}, WeightCase{0, true}, WeightCase{31, true},
                              WeightCase{32, false}, WeightCase{-3, false}, WeightCase{1000, false}})
  {
    // Each case starts from 9, a valid weight that is not in the table, so a value left by the
    // case before cannot pass for the result.
    d->setAltLineWeight(9);
    if (c.accepted)
    {
      // The parameter is unsigned, so negative weights travel as their wrapped form: -2 is
      // 0xFFFFFFFE and is accepted, while -3 is 0xFFFFFFFD and is refused.
      d->setAltLineWeight(static_cast<OdUInt32>(c.weight));
      EXPECT_EQ(d->dimensionRecord().fixedPart().lineWeight, static_cast<OdUInt32>(c.weight)) << c.weight;
    }
    else
    {
      EXPECT_THROW(d->setAltLineWeight(static_cast<OdUInt32>(c.weight)), OdError) << c.weight;
      // The range check has to come before the write: after the throw the record still holds 9.
      EXPECT_EQ(d->dimensionRecord().fixedPart().lineWeight, 9u) << c.weight;
    }
  }
  d->setAltLineWeight(5);

  EXPECT_EQ(d->setModeByte(5), eOk);
  EXPECT_EQ(d->getModeByte(), 5);
  // The mode byte and the scale factor report a refusal by their return status, unlike the weight,
  // which throws. Either way the earlier value stays.
  EXPECT_EQ(d->setModeByte(8), eInvalidInput);
  EXPECT_EQ(d->getModeByte(), 5);

  EXPECT_EQ(d->setScaleFactor(2.5), eOk);
  // Zero, a negative number and infinity: a scale has to be positive and finite.
  for (double bad : {0.0, -1.0, HUGE_VAL})
    EXPECT_EQ(d->setScaleFactor(bad), eInvalidInput) << bad;
  EXPECT_DOUBLE_EQ(d->getScaleFactor(), 2.5);

  OdDgDimTextFormatData f;
  f.setFirstCode(0x82);
  f.setSecondCode(0x41);
  f.setFlagBit6(true);
  f.setFlagBit21(true);
  d->setDimTextFormat(f);
  OdDgDimTextFormatData back;
  d->getDimTextFormat(back);
  EXPECT_EQ(back.getFirstCode(), 0x82u);
  EXPECT_EQ(back.getSecondCode(), 0x41u);
  // Only bits 6 and 21 come back, 0x200040 in all, so the two codes do not leak into the flags.
  EXPECT_EQ(back.getFlags(), (1u << 6) | (1u << 21));
  EXPECT_EQ(d->dimensionRecord().fixedPart().accuracy, 0x8241) << "primary in the high byte, secondary in the low";

  OdDgDimGeometrySettings g;
  // Each index gets its own value, 10, 11, 12 and so on, so exchanged slots would show.
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    g.setDistance(i, 10.0 + i);
  d->setDimGeometry(g);
  OdDgDimGeometrySettings got;
  d->getDimGeometry(got);
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    EXPECT_DOUBLE_EQ(got.getDistance(i), 10.0 + i);
  // Index 9 lies past the last slot, and reading it throws instead of returning a value.
  EXPECT_THROW(got.getDistance(9), OdError);
}

TEST(V7DimensionSetters, RotationsAreStoredInTheFormOfTheDimension)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> flat = newDimension(1, false);
  // A quarter turn, chosen because its transpose differs: stored column by column it would read 0,
  // -1, 1, 0.
  OdGeMatrix3d m;
  m[0][0] = 0.0;
  m[0][1] = 1.0;
  m[1][0] = -1.0;
  m[1][1] = 0.0;
  flat->setRotation2d(m);
  // The stored rotation of a 2D dimension is the upper 2 x 2 block, row by
  // row.
  const auto fixed = flat->dimensionRecord().fixedPart();
  // The pointer leads into the local copy of the fixed part, so that copy has to outlive the
  // checks.
  const double* stored = fixed.storedRotation;
  EXPECT_DOUBLE_EQ(stored[0], 0.0);
  EXPECT_DOUBLE_EQ(stored[1], 1.0);
  EXPECT_DOUBLE_EQ(stored[2], -1.0);
  EXPECT_DOUBLE_EQ(stored[3], 0.0);

  OdSmartPtr<OdDgDimension> solid = newDimension(1, true);
  // A 3D dimension keeps its rotation as a quaternion. This one has unit length, as 4 x 0.25 = 1.
  solid->setRotation3d(OdGeQuaternion(0.5, 0.5, 0.5, 0.5));
  const std::array<double, 4> q = solid->dimensionRecord().rotationQuaternion();
  EXPECT_DOUBLE_EQ(q[0], 0.5);
  EXPECT_DOUBLE_EQ(q[3], 0.5);
}

TEST(V7DimensionSetters, PointsKeepTheirValuesTextsAndAssociations)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  OdDgDimPoint a;
  a.setPoint(OdGePoint3d(1, 2, 0));
  a.setOffset(3.5);
  a.setFlagBits1to2(1);
  a.setFlagBit4(true);
  a.setJustification(3);
  a.setText0(L"first");
  a.setText3(L"second");
  d->appendPoint(a);

  // The association only carries numbers here: nothing looks up element 0x42, so no such element
  // is needed.
  OdSmartPtr<OdDgLinearAssociation> link = OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
  link->setElementId(0x42);
  link->setVertexNumber(2);
  link->setNumerator(1);
  link->setDivisor(4);
  link->setNVertices(5);
  OdDgDimPoint b;
  b.setPoint(OdGePoint3d(5, 6, 0));
  b.setDimAssociation(OdDgAssocPointRootPtr(link.get()));
  d->appendPoint(b);
  ASSERT_EQ(d->getPointsCount(), 2u);

  const OdDgDimPoint p0 = d->getPoint(0);
  EXPECT_TRUE(p0.getPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_DOUBLE_EQ(p0.getOffset(), 3.5);
  EXPECT_EQ(p0.getFlagBits1to2(), 1u);
  EXPECT_TRUE(p0.getFlagBit4());
  EXPECT_EQ(p0.getJustification(), 3u);
  EXPECT_EQ(p0.getText(0), OdString(L"first"));
  EXPECT_EQ(p0.getText(3), OdString(L"second"));
  // Texts keep their slot: with 0 and 3 filled, slot 1 stays empty and the second text does not
  // move up.
  EXPECT_FALSE(p0.hasText(1));
  EXPECT_TRUE(p0.getDimAssociation().isNull());

  const OdDgDimPoint p1 = d->getPoint(1);
  ASSERT_FALSE(p1.getDimAssociation().isNull());
  // The point hands its association out as the root type; the cast proves that the linear kind
  // came back, not merely some association.
  const OdDgLinearAssociation* back = dynamic_cast<const OdDgLinearAssociation*>(p1.getDimAssociation().get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getElementId(), 0x42u);
  EXPECT_EQ(back->getVertexIndex(), 2);
  EXPECT_EQ(back->getDivisor(), 4);
  EXPECT_EQ(back->getVertexCount(), 5);

  // A point set again without its association loses it; the other stays.
  OdDgDimPoint moved = d->getPoint(1);
  // This changes a copy. The dimension sees it only after setPoint, which replaces the whole
  // point, association included.
  moved.setPoint(OdGePoint3d(9, 9, 0));
  moved.setDimAssociation(OdDgAssocPointRootPtr());
  d->setPoint(1, moved);
  EXPECT_TRUE(d->getPoint(1).getDimAssociation().isNull());
  EXPECT_TRUE(d->getPoint(1).getPoint().isEqualTo(OdGePoint3d(9, 9, 0)));
  EXPECT_EQ(d->getPoint(0).getText(0), OdString(L"first"));
  // With two points, index 2 is one past the end. Writing there throws as well and does not
  // append.
  EXPECT_THROW(d->getPoint(2), OdError);
  EXPECT_THROW(d->setPoint(2, moved), OdError);
}

TEST(V7DimensionSetters, JustificationCodes)
{
  // From a word with bit 14 set: the bits 6, 7 and 14 each code leaves
  // (bit 14 tells 3 from 2, so every other code clears it).
  struct Case
  {
    OdUInt32 code;
    OdUInt16 bits;
    OdUInt32 reads;
  };
  // Bits 6 and 7 count 0, 1, 2 for the first three codes. Code 3 shares 0x0080 with code 2 and
  // adds bit 14, while code 4 sets both low bits, 0x00C0.
  const Case cases[] = {{0, 0x0000, 0}, {1, 0x0040, 1}, {2, 0x0080, 2}, {3, 0x4080, 3}, {4, 0x00C0, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    OdDgDimPoint p;
    p.setFlags(0x4000);
    p.setJustification(c.code);
    // The mask 0x40C0 picks out just bits 6, 7 and 14.
    EXPECT_EQ(p.getFlags() & 0x40C0u, c.bits);
    EXPECT_EQ(p.getJustification(), c.reads);
  }
  OdDgDimPoint p;
  p.setJustification(1);
  // Codes past 4 have no bit pattern, so the setter leaves the justification at 1 and raises no
  // error.
  for (OdUInt32 ignored : {5u, 6u, 7u})
  {
    p.setJustification(ignored);
    EXPECT_EQ(p.getJustification(), 1u);
  }
}

TEST(V7DimensionSetters, OptionSettersUnderTheirConversionNames)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOptionTerminators::cast(OdDgDimOption::createObject(2).get());
  ASSERT_FALSE(t.isNull());
  t->setTerminatorStyle(0, 2);
  t->setTerminatorStyle(2, 1);
  t->setTerminatorSymbol(2, 3, 0x41);
  // The setter stores the 5 as given; the getter is what turns it into 0, so the raw flags below
  // still contain it.
  t->setTerminatorStyle(3, 5);
  EXPECT_EQ(t->getTerminatorStyle(0), 2u);
  EXPECT_EQ(t->getTerminatorStyle(1), 0u);
  EXPECT_EQ(t->getTerminatorStyle(2), 1u);
  EXPECT_EQ(t->getTerminatorStyle(3), 0u) << "a stored 5 reads as no style";
  // Each terminator takes three bits, so number n starts at bit 3 * n: 2 at bit 0, 1 at bit 6 and
  // 5 at bit 9 make 0xA42.
  EXPECT_EQ(t->getFlags(), (2u) | (1u << 6) | (5u << 9));
  EXPECT_EQ(t->getCellHandle(2), 3u | (0x41ull << 32)) << "font in bits 0-31, character in bits 32-47";
  // Terminators are numbered 0 to 3, and 4 throws.
  EXPECT_THROW(t->setTerminatorStyle(4, 1), OdError);

  OdSmartPtr<OdDgDimOptionTolerance> tol = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
  // The setter names count from 1 and the getters from 0: setValue6 is read by getValue(5), and
  // setByte3 by getWord(2).
  tol->setValue1(1.5);
  tol->setValue6(6.5);
  tol->setByte1(7);
  tol->setByte3(9);
  EXPECT_DOUBLE_EQ(tol->getValue(0), 1.5);
  EXPECT_DOUBLE_EQ(tol->getValue(5), 6.5);
  EXPECT_EQ(tol->getWord(0), 7);
  EXPECT_EQ(tol->getWord(2), 9);

  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOptionView::cast(OdDgDimOption::createObject(12).get());
  OdGeMatrix3d m;
  m[0][0] = 0.6;
  m[0][1] = 0.8;
  m[1][0] = -0.8;
  m[1][1] = 0.6;
  view->setRotation2d(m);
  // A 2D view rotation uses the four quaternion fields for the matrix entries, row by row: w and x
  // hold the first row, y and z the second. They must not be read as a true quaternion; their
  // squares add up to 2.
  const OdGeQuaternion q = view->getRotationQuaternion();
  EXPECT_DOUBLE_EQ(q.w, 0.6);
  EXPECT_DOUBLE_EQ(q.x, 0.8);
  EXPECT_DOUBLE_EQ(q.y, -0.8);
  EXPECT_DOUBLE_EQ(q.z, 0.6);

  OdSmartPtr<OdDgDimOptionTerminatorSymbology> sym =
    OdDgDimOptionTerminatorSymbology::cast(OdDgDimOption::createObject(11).get());
  sym->setColorFlag(true);
  sym->setStyleFlag(true);
  EXPECT_TRUE(sym->getUseColor());
  EXPECT_TRUE(sym->getUseStyle());
  // The weight flag was not set, and setting its two neighbours must not turn it on.
  EXPECT_FALSE(sym->getUseWeight());
}

TEST(V7DimensionSetters, AssociationSettersUnderTheirConversionNames)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgMultilineAssociation> ml =
    OdDgMultilineAssociation::cast(OdDgMultilineAssociation::desc()->create().get());
  // The line index keeps only the low byte, so 0x1203 reads back as 3, and the rest does not turn
  // on the first flag.
  ml->setLineNumber(0x1203);
  ml->setFlagBit9(true);
  ml->setVertexNumber(4);
  EXPECT_EQ(ml->getLineIndex(), 0x03);
  EXPECT_FALSE(ml->getFirstFlag());
  // Bit 9 is what the getter calls the second flag.
  EXPECT_TRUE(ml->getSecondFlag());
  EXPECT_EQ(ml->getVertexIndex(), 4);

  OdSmartPtr<OdDgIntersect2Association> x =
    OdDgIntersect2Association::cast(OdDgIntersect2Association::desc()->create().get());
  // Segments are cut to a byte as well: 0x0105 reads back as 5.
  x->setSegment1(0x0105);
  x->setSegment2(7);
  x->setNVertices1(3);
  // 200 is above the range of a signed byte, so reading it back intact shows that the count is
  // treated as unsigned.
  x->setNVertices2(200);
  EXPECT_EQ(x->getFirstSegment(), 5);
  EXPECT_EQ(x->getSecondSegment(), 7);
  EXPECT_EQ(x->getFirstVertexCount(), 3);
  EXPECT_EQ(x->getSecondVertexCount(), 200);

  OdSmartPtr<OdDgLinearAssociation> lin = OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
  // The divisor still reads 1 afterwards, so a fraction formed with it stays defined.
  lin->setDivisor(0);
  EXPECT_EQ(lin->getDivisor(), 1) << "a divisor of 0 is refused";
}
