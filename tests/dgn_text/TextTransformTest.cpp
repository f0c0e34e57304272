// Texts and text nodes converted between 2D and 3D (and back to their
// fields), scaled and transformed, mirrored with and without their glyphs.
#include <gtest/gtest.h>

#include <cmath>

#include "rsc/DgRscFontMap.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextTransform.h"
#include "rsc/RscFont.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
const double kPi = 3.14159265358979323846;

OdDgTextRecord sample(bool threeD = false)
{
  OdDgTextRecord t(threeD);
  t.setFontEntryId(1030);
  t.setJustification(7);
  t.setTextHeight(2.5);
  t.setTextWidth(1.25);
  t.setThirdSizeValue(9.0);
  t.setFourthSizeValue(2.5);
  t.setOrigin(OdGePoint3d(10, 20, threeD ? 5 : 0));
  EXPECT_EQ(eOk, t.setText(L"Sample"));
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.double6 = 0.5; // underline offset
  b.pairX = 1.0;
  b.pairY = 2.0;
  b.flag8 = 1;
  t.setTextPropertyBlock(b);
  t.setTabStops({1.0, 2.0});
  return t;
}

void expectSameFields(const OdDgTextRecord& a, const OdDgTextRecord& b)
{
  EXPECT_EQ(a.getFontEntryId(), b.getFontEntryId());
  EXPECT_EQ(a.getJustification(), b.getJustification());
  EXPECT_NEAR(a.getLengthMultiplier(), b.getLengthMultiplier(), 1e-9 * std::fabs(a.getLengthMultiplier()));
  EXPECT_NEAR(a.getHeightMultiplier(), b.getHeightMultiplier(), 1e-9 * std::fabs(a.getHeightMultiplier()));
  EXPECT_NEAR(a.getThirdSizeValue(), b.getThirdSizeValue(), 1e-9);
  EXPECT_NEAR(a.getOrigin().x, b.getOrigin().x, 1e-9);
  EXPECT_NEAR(a.getOrigin().y, b.getOrigin().y, 1e-9);
  EXPECT_EQ(a.getText(), b.getText());
  EXPECT_TRUE(a.textPropertyBlock() == b.textPropertyBlock());
  EXPECT_EQ(a.getTabStops(), b.getTabStops());
}

class TextTransform : public ::testing::Test
{
protected:
  void SetUp() override { odDgInitRscFontClass(); }
  void TearDown() override
  {
    odDgClearRscFonts();
    OdDgRscFontMap::releaseInstance();
    odDgUninitRscFontClass();
  }
  OdDgRscFontHost host;
  OdDgTextEnvironment env{nullptr, nullptr, &host, nullptr};
};
} // namespace

TEST_F(TextTransform, TwoDToThreeDAndBackKeepsEveryField)
{
  for (double angle : {0.3, kPi / 2, 2.0, 4.5, 6.0})
  {
    SCOPED_TRACE(angle);
    OdDgTextRecord t = sample();
    t.setRotationAngle(angle);
    const OdDgTextRecord three = odDgTextTo3d(t);
    EXPECT_TRUE(three.is3d());
    EXPECT_NEAR(std::cos(angle / 2), three.getRotation().w, 1e-12);
    EXPECT_NEAR(-std::sin(angle / 2), three.getRotation().z, 1e-12);
    const OdDgTextRecord back = odDgTextTo2d(three);
    EXPECT_FALSE(back.is3d());
    expectSameFields(t, back);
    EXPECT_NEAR(angle, back.getRotationAngle(), 1e-9);
  }
  // An unturned text comes back at a full turn.
  OdDgTextRecord flat = sample(true);
  EXPECT_NEAR(2 * kPi, odDgTextTo2d(flat).getRotationAngle(), 1e-12);
  // And a 3D text turned about Z round-trips its orientation.
  OdDgTextRecord turned = sample(true);
  turned.setRotation(OdGeQuaternion(std::cos(0.4), 0, 0, -std::sin(0.4)));
  const OdDgTextRecord again = odDgTextTo3d(odDgTextTo2d(turned));
  EXPECT_NEAR(turned.getRotation().w, again.getRotation().w, 1e-9);
  EXPECT_NEAR(turned.getRotation().z, again.getRotation().z, 1e-9);
  EXPECT_NEAR(0.0, again.getOrigin().z, 0.0); // the 2D form dropped z
}

TEST_F(TextTransform, AFlippedThreeDTextMovesByItsHeight)
{
  OdDgTextRecord t = sample(true);
  t.setRotation(OdGeQuaternion(0, 1, 0, 0)); // half a turn about X: y down
  const OdDgTextRecord two = odDgTextTo2d(t);
  EXPECT_NEAR(10.0, two.getOrigin().x, 1e-9);
  EXPECT_NEAR(20.0 - 2.5, two.getOrigin().y, 1e-9);
}

TEST_F(TextTransform, NodesConvertWithTheirFields)
{
  OdDgTextNodeRecord n;
  n.setFontEntryId(3);
  ASSERT_EQ(eOk, n.setTextHeight(2.0));
  ASSERT_EQ(eOk, n.setTextWidth(1.0));
  ASSERT_EQ(eOk, n.setLineSpacing(0.5));
  n.setRotationAngle(1.0);
  n.setOrigin(OdGePoint3d(3, 4, 0));
  const OdDgTextNodeRecord back = odDgTextNodeTo2d(odDgTextNodeTo3d(n));
  EXPECT_NEAR(1.0, back.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.0, back.getTextHeight(), 1e-9);
  EXPECT_NEAR(1.0, back.getTextWidth(), 1e-9);
  EXPECT_EQ(0.5, back.getLineSpacing());
  EXPECT_NEAR(3.0, back.getOrigin().x, 1e-9);
  EXPECT_TRUE(odDgTextNodeTo3d(n).is3d());
}

TEST_F(TextTransform, ScaleAndTransformChangeWhatTheyShould)
{
  OdDgTextRecord t = sample();
  // A translation moves only the origin.
  OdGeMatrix3d move;
  move(0, 3) = 5;
  move(1, 3) = -5;
  OdDgTextRecord moved = t;
  odDgTransformText(moved, move, false, env);
  EXPECT_NEAR(15.0, moved.getOrigin().x, 1e-12);
  EXPECT_NEAR(15.0, moved.getOrigin().y, 1e-12);
  EXPECT_NEAR(t.getLengthMultiplier(), moved.getLengthMultiplier(), 1e-6);
  EXPECT_NEAR(0.0, moved.getRotationAngle(), 1e-12);

  // A uniform scale of 2: sizes and block lengths double, tab stops stay.
  OdGeMatrix3d twice;
  twice(0, 0) = twice(1, 1) = twice(2, 2) = 2;
  OdDgTextRecord big = t;
  odDgTransformText(big, twice, false, env);
  EXPECT_NEAR(5.0, big.getTextHeight(), 1e-9);
  EXPECT_NEAR(18.0, big.getThirdSizeValue(), 1e-9);
  EXPECT_NEAR(1.0, big.textPropertyBlock().double6, 1e-12);
  EXPECT_NEAR(4.0, big.textPropertyBlock().pairY, 1e-12);
  EXPECT_EQ(t.getTabStops(), big.getTabStops());
  // Scaling by a factor takes the tab stops along.
  OdDgTextRecord scaled = t;
  odDgScaleText(scaled, 2.0);
  EXPECT_EQ((std::vector<double>{2.0, 4.0}), scaled.getTabStops());
  EXPECT_NEAR(40.0, scaled.getOrigin().y, 1e-12);
  // A factor not above 0 leaves the block's lengths.
  OdDgTextRecord negative = t;
  odDgScaleText(negative, -1.0);
  EXPECT_EQ(0.5, negative.textPropertyBlock().double6);
}

TEST_F(TextTransform, MirrorsKeepTheTextReadableOrMirrorIt)
{
  OdGeMatrix3d mirrorX; // about the Y axis
  mirrorX(0, 0) = -1;
  OdDgTextRecord readable = sample();
  const OdDgTextMeasure m = odDgMeasureText(readable, env);
  odDgTransformText(readable, mirrorX, false, env);
  // Readable: the text runs left to right from the far end.
  EXPECT_NEAR(-10.0 - m.boxWidth, readable.getOrigin().x, 1e-9);
  EXPECT_NEAR(0.0, std::fmod(readable.getRotationAngle(), 2 * kPi), 1e-9);
  EXPECT_GT(readable.getLengthMultiplier(), 0.0);

  OdDgTextRecord mirrored = sample();
  odDgTransformText(mirrored, mirrorX, true, env);
  EXPECT_EQ(1, mirrored.textPropertyBlock().extFlag25);
  EXPECT_LT(mirrored.getLengthMultiplier(), 0.0);
  EXPECT_NEAR(-10.0, mirrored.getOrigin().x, 1e-9);

  // A shear leans the text: slant angle, slant flag and both override
  // marks.
  OdGeMatrix3d shear;
  shear(0, 1) = 0.5;
  OdDgTextRecord leaning = sample();
  odDgTransformText(leaning, shear, false, env);
  const OdDgTextPropertyBlock& b = leaning.textPropertyBlock();
  EXPECT_NEAR(std::atan(0.5), b.double2, 1e-9);
  EXPECT_EQ(1, b.flag3);
  EXPECT_TRUE(b.flagsWord & 0x8000u);
  EXPECT_TRUE(b.flagsWord & 0x10u);
  EXPECT_EQ(1, b.extFlag18);
}

TEST_F(TextTransform, ThreeDTextsTurnWithTheMatrix)
{
  OdDgTextRecord t = sample(true);
  OdGeMatrix3d turn; // a quarter turn about Z
  turn(0, 0) = 0;
  turn(0, 1) = -1;
  turn(1, 0) = 1;
  turn(1, 1) = 0;
  odDgTransformText(t, turn, false, env);
  EXPECT_NEAR(-20.0, t.getOrigin().x, 1e-9);
  EXPECT_NEAR(10.0, t.getOrigin().y, 1e-9);
  const OdDgTextRecord two = odDgTextTo2d(t);
  EXPECT_NEAR(kPi / 2, two.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.5, two.getTextHeight(), 1e-9);
}

TEST_F(TextTransform, NodesTransformWithTheirTexts)
{
  OdDgTextNodeRecord n;
  ASSERT_EQ(eOk, n.setTextHeight(1.0));
  ASSERT_EQ(eOk, n.setTextWidth(1.0));
  ASSERT_EQ(eOk, n.setLineSpacing(0.5));
  n.setOrigin(OdGePoint3d(1, 0, 0));
  n.setTabStops({2.0});
  OdDgTextRecord child = sample();
  child.setOrigin(OdGePoint3d(1, 0, 0));
  // Twice as large and a quarter turn.
  OdGeMatrix3d m;
  m(0, 0) = 0;
  m(0, 1) = -2;
  m(1, 0) = 2;
  m(1, 1) = 0;
  m(2, 2) = 2;
  odDgTransformTextNode(n, {&child}, m, env);
  EXPECT_NEAR(0.0, n.getOrigin().x, 1e-12);
  EXPECT_NEAR(2.0, n.getOrigin().y, 1e-12);
  EXPECT_NEAR(kPi / 2, n.getRotationAngle(), 1e-12);
  EXPECT_NEAR(2.0, n.getTextHeight(), 1e-12);
  EXPECT_NEAR(1.0, n.getLineSpacing(), 1e-12);
  EXPECT_EQ(std::vector<double>{4.0}, n.getTabStops());
  // The text went along, its tab stops scaled with the node's scale.
  EXPECT_NEAR(0.0, child.getOrigin().x, 1e-12);
  EXPECT_NEAR(2.0, child.getOrigin().y, 1e-12);
  EXPECT_NEAR(kPi / 2, child.getRotationAngle(), 1e-12);
  EXPECT_EQ((std::vector<double>{2.0, 4.0}), child.getTabStops());
  EXPECT_NEAR(5.0, child.getTextHeight(), 1e-9);

  // A line spacing of type 3 is a plain number: it stays.
  OdDgTextNodeRecord plain;
  ASSERT_EQ(eOk, plain.setLineSpacing(1.5));
  OdDgTextPropertyBlock b = plain.textPropertyBlock();
  b.extField23 = 3;
  plain.setTextPropertyBlock(b);
  odDgTransformTextNode(plain, {}, m, env);
  EXPECT_EQ(1.5, plain.getLineSpacing());

  // 3D: the orientation turns, sizes follow the axes' scales.
  OdDgTextNodeRecord n3(true);
  ASSERT_EQ(eOk, n3.setTextHeight(1.0));
  ASSERT_EQ(eOk, n3.setTextWidth(1.0));
  odDgTransformTextNode(n3, {}, m, env);
  const OdDgTextNodeRecord flat = odDgTextNodeTo2d(n3);
  EXPECT_NEAR(kPi / 2, flat.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.0, n3.getTextHeight(), 1e-12);
}

#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "TextElementFixtures.h"

// A text element converts into the other dimension through the graphic
// elements' conversion: a new element of the other class with the string,
// the origin, the turn, the element's symbology and its linkage values.
TEST(TextElementConversion, ATextConvertsIntoTheOtherDimensionAndBack)
{
  OdDgModuleScope module;
  for (double angle : {0.0, kPi / 2, 2.0})
  {
    SCOPED_TRACE(angle);
    OdSmartPtr<OdDgText2d> flat = dgtext::text2d(L"Turned", angle);
    flat->setColorIndex(5);
    ASSERT_EQ(eOk, flat->setAnnotationScale(2.5));
    OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(flat.get());
    ASSERT_FALSE(pe.isNull());
    OdDgElementPtr made = pe->convertTo3d(flat.get());
    OdDgText3d* three = dynamic_cast<OdDgText3d*>(made.get());
    ASSERT_NE(nullptr, three);
    EXPECT_TRUE(three->is3d());
    EXPECT_TRUE(three->elementId().isNull());
    EXPECT_EQ(OdString(L"Turned"), three->getText());
    EXPECT_TRUE(three->getOrigin().isEqualTo(OdGePoint3d(1, 2, 0), OdGeTol(1e-9)));
    EXPECT_NEAR(std::cos(angle / 2), three->getRotation().w, 1e-12);
    EXPECT_NEAR(-std::sin(angle / 2), three->getRotation().z, 1e-12);
    // The annotation scale grew the sizes; they go along as they are.
    EXPECT_NEAR(flat->getTextWidth(), three->getTextWidth(), 1e-12);
    EXPECT_NEAR(flat->getTextHeight(), three->getTextHeight(), 1e-12);
    EXPECT_NEAR(5.0, three->getTextWidth(), 1e-12);
    EXPECT_EQ(5u, three->getColorIndex());
    EXPECT_NEAR(2.5, three->getAnnotationScale(), 1e-12);
    // The source is left as it was.
    EXPECT_FALSE(flat->is3d());
    EXPECT_NEAR(angle, flat->getRotationAngle(), 1e-12);

    OdDgElementPtr back = pe->convertTo2d(three);
    OdDgText2d* again = dynamic_cast<OdDgText2d*>(back.get());
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->is3d());
    EXPECT_EQ(OdString(L"Turned"), again->getText());
    // An unturned text comes back at a full turn.
    EXPECT_NEAR(angle == 0.0 ? 2 * kPi : angle, again->getRotationAngle(), 1e-9);
    EXPECT_TRUE(again->getOrigin().isEqualTo(OdGePoint3d(1, 2, 0), OdGeTol(1e-9)));
    EXPECT_EQ(5u, again->getColorIndex());
    EXPECT_NEAR(2.5, again->getAnnotationScale(), 1e-12);
    // Stored and read back, the converted record holds what it says.
    OdDgTextRecord stored(false);
    ASSERT_TRUE(stored.read(*again));
    EXPECT_EQ(OdString(L"Turned"), stored.getText());
  }
}
