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
  t.setCharacterHeight(2.5);
  t.setCharacterWidth(1.25);
  t.setTextWidth(9.0);
  t.setTextHeight(2.5);
  t.setOrigin(OdGePoint3d(10, 20, threeD ? 5 : 0));
  EXPECT_EQ(eOk, t.setText(L"Sample"));
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.underlineOffset = 0.5; // underline offset
  b.textOffsetX = 1.0;
  b.textOffsetY = 2.0;
  b.textOffsetFlag = 1;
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
  EXPECT_NEAR(a.getTextWidth(), b.getTextWidth(), 1e-9);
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
    EXPECT_NEAR(std::cos(angle / 2), three.getOrientation().w, 1e-12);
    EXPECT_NEAR(-std::sin(angle / 2), three.getOrientation().z, 1e-12);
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
  turned.setOrientation(OdGeQuaternion(std::cos(0.4), 0, 0, -std::sin(0.4)));
  const OdDgTextRecord again = odDgTextTo3d(odDgTextTo2d(turned));
  EXPECT_NEAR(turned.getOrientation().w, again.getOrientation().w, 1e-9);
  EXPECT_NEAR(turned.getOrientation().z, again.getOrientation().z, 1e-9);
  EXPECT_NEAR(0.0, again.getOrigin().z, 0.0); // the 2D form dropped z
}

TEST_F(TextTransform, AFlippedThreeDTextMovesByItsHeight)
{
  OdDgTextRecord t = sample(true);
  t.setOrientation(OdGeQuaternion(0, 1, 0, 0)); // half a turn about X: y down
  const OdDgTextRecord two = odDgTextTo2d(t);
  EXPECT_NEAR(10.0, two.getOrigin().x, 1e-9);
  EXPECT_NEAR(20.0 - 2.5, two.getOrigin().y, 1e-9);
}

TEST_F(TextTransform, NodesConvertWithTheirFields)
{
  OdDgTextNodeRecord n;
  n.setFontEntryId(3);
  ASSERT_EQ(eOk, n.setCharacterHeight(2.0));
  ASSERT_EQ(eOk, n.setCharacterWidth(1.0));
  ASSERT_EQ(eOk, n.setLineSpacing(0.5));
  n.setRotationAngle(1.0);
  n.setOrigin(OdGePoint3d(3, 4, 0));
  const OdDgTextNodeRecord back = odDgTextNodeTo2d(odDgTextNodeTo3d(n));
  EXPECT_NEAR(1.0, back.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.0, back.getCharacterHeight(), 1e-9);
  EXPECT_NEAR(1.0, back.getCharacterWidth(), 1e-9);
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
  transformText(moved, move, false, env);
  EXPECT_NEAR(15.0, moved.getOrigin().x, 1e-12);
  EXPECT_NEAR(15.0, moved.getOrigin().y, 1e-12);
  EXPECT_NEAR(t.getLengthMultiplier(), moved.getLengthMultiplier(), 1e-6);
  EXPECT_NEAR(0.0, moved.getRotationAngle(), 1e-12);

  // A uniform scale of 2: sizes and block lengths double, tab stops stay.
  OdGeMatrix3d twice;
  twice(0, 0) = twice(1, 1) = twice(2, 2) = 2;
  OdDgTextRecord big = t;
  transformText(big, twice, false, env);
  EXPECT_NEAR(5.0, big.getCharacterHeight(), 1e-9);
  EXPECT_NEAR(18.0, big.getTextWidth(), 1e-9);
  EXPECT_NEAR(1.0, big.textPropertyBlock().underlineOffset, 1e-12);
  EXPECT_NEAR(4.0, big.textPropertyBlock().textOffsetY, 1e-12);
  EXPECT_EQ(t.getTabStops(), big.getTabStops());
  // Scaling by a factor takes the tab stops along.
  OdDgTextRecord scaled = t;
  scaleBy(scaled, 2.0);
  EXPECT_EQ((std::vector<double>{2.0, 4.0}), scaled.getTabStops());
  EXPECT_NEAR(40.0, scaled.getOrigin().y, 1e-12);
  // A factor not above 0 leaves the block's lengths.
  OdDgTextRecord negative = t;
  scaleBy(negative, -1.0);
  EXPECT_EQ(0.5, negative.textPropertyBlock().underlineOffset);
}

TEST_F(TextTransform, MirrorsKeepTheTextReadableOrMirrorIt)
{
  OdGeMatrix3d mirrorX; // about the Y axis
  mirrorX(0, 0) = -1;
  OdDgTextRecord readable = sample();
  const OdDgTextMeasure m = measureText(readable, env);
  transformText(readable, mirrorX, false, env);
  // Readable: the text runs left to right from the far end.
  EXPECT_NEAR(-10.0 - m.boxWidth, readable.getOrigin().x, 1e-9);
  EXPECT_NEAR(0.0, std::fmod(readable.getRotationAngle(), 2 * kPi), 1e-9);
  EXPECT_GT(readable.getLengthMultiplier(), 0.0);

  OdDgTextRecord mirrored = sample();
  transformText(mirrored, mirrorX, true, env);
  EXPECT_EQ(1, mirrored.textPropertyBlock().backwards);
  EXPECT_LT(mirrored.getLengthMultiplier(), 0.0);
  EXPECT_NEAR(-10.0, mirrored.getOrigin().x, 1e-9);

  // A shear leans the text: slant angle, slant flag and both override
  // marks.
  OdGeMatrix3d shear;
  shear(0, 1) = 0.5;
  OdDgTextRecord leaning = sample();
  transformText(leaning, shear, false, env);
  const OdDgTextPropertyBlock& b = leaning.textPropertyBlock();
  EXPECT_NEAR(std::atan(0.5), b.slantAngle, 1e-9);
  EXPECT_EQ(1, b.slant);
  EXPECT_TRUE(b.overrideFlags0 & 0x8000u);
  EXPECT_TRUE(b.overrideFlags0 & 0x10u);
  EXPECT_EQ(1, b.overridesFlag);
}

TEST_F(TextTransform, ThreeDTextsTurnWithTheMatrix)
{
  OdDgTextRecord t = sample(true);
  OdGeMatrix3d turn; // a quarter turn about Z
  turn(0, 0) = 0;
  turn(0, 1) = -1;
  turn(1, 0) = 1;
  turn(1, 1) = 0;
  transformText(t, turn, false, env);
  EXPECT_NEAR(-20.0, t.getOrigin().x, 1e-9);
  EXPECT_NEAR(10.0, t.getOrigin().y, 1e-9);
  const OdDgTextRecord two = odDgTextTo2d(t);
  EXPECT_NEAR(kPi / 2, two.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.5, two.getCharacterHeight(), 1e-9);
}

TEST_F(TextTransform, NodesTransformWithTheirTexts)
{
  OdDgTextNodeRecord n;
  ASSERT_EQ(eOk, n.setCharacterHeight(1.0));
  ASSERT_EQ(eOk, n.setCharacterWidth(1.0));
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
  EXPECT_NEAR(2.0, n.getCharacterHeight(), 1e-12);
  EXPECT_NEAR(1.0, n.getLineSpacing(), 1e-12);
  EXPECT_EQ(std::vector<double>{4.0}, n.getTabStops());
  // The text went along, its tab stops scaled with the node's scale.
  EXPECT_NEAR(0.0, child.getOrigin().x, 1e-12);
  EXPECT_NEAR(2.0, child.getOrigin().y, 1e-12);
  EXPECT_NEAR(kPi / 2, child.getRotationAngle(), 1e-12);
  EXPECT_EQ((std::vector<double>{2.0, 4.0}), child.getTabStops());
  EXPECT_NEAR(5.0, child.getCharacterHeight(), 1e-9);

  // A line spacing of type 3 is a plain number: it stays.
  OdDgTextNodeRecord plain;
  ASSERT_EQ(eOk, plain.setLineSpacing(1.5));
  OdDgTextPropertyBlock b = plain.textPropertyBlock();
  b.lineSpacingType = 3;
  plain.setTextPropertyBlock(b);
  odDgTransformTextNode(plain, {}, m, env);
  EXPECT_EQ(1.5, plain.getLineSpacing());

  // 3D: the orientation turns, sizes follow the axes' scales.
  OdDgTextNodeRecord n3(true);
  ASSERT_EQ(eOk, n3.setCharacterHeight(1.0));
  ASSERT_EQ(eOk, n3.setCharacterWidth(1.0));
  odDgTransformTextNode(n3, {}, m, env);
  const OdDgTextNodeRecord flat = odDgTextNodeTo2d(n3);
  EXPECT_NEAR(kPi / 2, flat.getRotationAngle(), 1e-9);
  EXPECT_NEAR(2.0, n3.getCharacterHeight(), 1e-12);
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
    EXPECT_NEAR(flat->getCharacterWidth(), three->getCharacterWidth(), 1e-12);
    EXPECT_NEAR(flat->getCharacterHeight(), three->getCharacterHeight(), 1e-12);
    EXPECT_NEAR(5.0, three->getCharacterWidth(), 1e-12);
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

#include "record/DgLinkageStore.h"
#include "text/DgTextNodeLayout.h"
#include "text/DgTextStyleTable.h"

namespace
{
// A shear of 0.5 along X: the Y axis leans by atan(0.5).
OdGeMatrix3d shearAlongX()
{
  OdGeMatrix3d shear;
  shear(0, 1) = 0.5;
  return shear;
}

// A text that carries style overrides, leaning with `style` unless it
// overrode `ownBits` of its override word.
OdDgTextRecord styledText(bool threeD, OdUInt32 ownBits)
{
  OdDgTextRecord t = sample(threeD);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.overridesFlag = 1;
  b.overrideFlags0 = ownBits;
  t.setTextPropertyBlock(b);
  return t;
}

// The text's attribute part with an auxiliary length (a node's wrap width).
template <class Record> void giveAuxiliaryLength(Record& r, double length)
{
  CDGAttribText part;
  part.setExtFlag19(1);
  part.setDouble5(length);
  OdDgLinkageMultimap store;
  part.saveToLinkages(store);
  ASSERT_EQ(eOk, r.loadTextAttributes(store));
  r.unpackTextProperties();
}
} // namespace

// A shearing matrix leans a text from the slant its style gives it (the
// style's y axis leans first), unless the text overrode the style's italic
// and slant or carries no overrides at all.
TEST_F(TextTransform, AShearLeansFromTheStylesSlant)
{
  CDGTextStyleTable styles;
  CDGTextStyle italic;
  italic.setName(L"italic");
  ASSERT_EQ(eOk, italic.setSlant(0.3));
  italic.setFlags(OdDgTextStyleData::kItalics);
  styles.setDefaultStyle(italic);
  CDGTextStyle uprightLean;
  uprightLean.setName(L"upright");
  ASSERT_EQ(eOk, uprightLean.setSlant(0.3));
  const OdUInt32 uprightId = styles.add(uprightLean);
  const OdDgTextEnvironment withStyles{nullptr, &styles, &host, nullptr};

  const double fromStyle = std::atan(std::tan(0.3) + 0.5);
  const double plain = std::atan(0.5);
  const struct
  {
    const char* what;
    OdUInt32 ownBits;
    bool overrides;
    OdInt32 styleId;
    double lean;
  } cases[] = {
      {"italic default style", 0u, true, -1, fromStyle},
      {"own italic and slant", 0x8000u | 0x10u, true, -1, plain},
      {"no overrides", 0u, false, -1, plain},
      // Its own italic switch keeps the style's slant from leaning the text.
      {"own italic switch", 0x8000u, true, -1, plain},
      // A style that is not italic leans nothing.
      {"upright style", 0u, true, static_cast<OdInt32>(uprightId), plain},
  };
  for (bool threeD : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(threeD);
      OdDgTextRecord t = styledText(threeD, c.ownBits);
      OdDgTextPropertyBlock b = t.textPropertyBlock();
      b.overridesFlag = c.overrides ? 1 : 0;
      if (c.styleId > 0)
      {
        b.textStyleFlag = 1;
        b.textStyleEntryId = c.styleId;
      }
      t.setTextPropertyBlock(b);
      transformText(t, shearAlongX(), false, withStyles);
      const OdDgTextPropertyBlock& out = t.textPropertyBlock();
      EXPECT_NEAR(c.lean, out.slantAngle, 1e-9);
      EXPECT_EQ(1, out.slant);
      EXPECT_EQ(0x8000u | 0x10u, out.overrideFlags0 & (0x8000u | 0x10u));
      EXPECT_EQ(1, out.overridesFlag);
    }

  // Outside a drawing no style is asked.
  OdDgTextRecord loose = styledText(false, 0u);
  transformText(loose, shearAlongX(), false, env);
  EXPECT_NEAR(plain, loose.textPropertyBlock().slantAngle, 1e-9);
}

// A 3D text leans as a 2D one does; its frame stays a rotation.
TEST_F(TextTransform, AThreeDTextLeansUnderAShear)
{
  OdDgTextRecord t = sample(true);
  transformText(t, shearAlongX(), false, env);
  const OdDgTextPropertyBlock& b = t.textPropertyBlock();
  EXPECT_NEAR(std::atan(0.5), b.slantAngle, 1e-9);
  EXPECT_EQ(1, b.slant);
  EXPECT_TRUE(b.overrideFlags0 & 0x8000u);
  EXPECT_TRUE(b.overrideFlags0 & 0x10u);
  EXPECT_EQ(1, b.overridesFlag);
  const OdGeQuaternion q = t.getOrientation();
  EXPECT_NEAR(1.0, q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1e-9);
  // The height follows the length the y axis has after the shear.
  EXPECT_NEAR(2.5 * std::sqrt(1.25), t.getCharacterHeight(), 1e-9);
  EXPECT_NEAR(t.getCharacterWidth(), sample(true).getCharacterWidth(), 1e-12);

  // A plain turn leans nothing.
  OdDgTextRecord turnedText = sample(true);
  OdGeMatrix3d turn;
  turn.setToRotation(0.7, OdGeVector3d::kZAxis);
  transformText(turnedText, turn, false, env);
  EXPECT_EQ(0, turnedText.textPropertyBlock().slant);
  EXPECT_EQ(0.0, turnedText.textPropertyBlock().slantAngle);
}

// The auxiliary length of the attribute part (a node's wrap width) grows
// with the text across its baseline, as the other lengths do; a factor not
// above 0 leaves it.
TEST_F(TextTransform, TheAuxiliaryLengthScalesWithTheText)
{
  OdGeMatrix3d twice;
  twice(0, 0) = twice(1, 1) = twice(2, 2) = 2;
  OdGeMatrix3d tall; // 3 across the baseline, 1 along it
  tall(1, 1) = 3;
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgTextRecord t = sample(threeD);
    ASSERT_NO_FATAL_FAILURE(giveAuxiliaryLength(t, 7.0));
    OdDgTextRecord big = t;
    transformText(big, twice, false, env);
    EXPECT_NEAR(14.0, big.textAttributes().getDouble5(), 1e-12);
    OdDgTextRecord scaled = t;
    scaleBy(scaled, 3.0);
    EXPECT_NEAR(21.0, scaled.textAttributes().getDouble5(), 1e-12);
    OdDgTextRecord negative = t;
    scaleBy(negative, -1.0);
    EXPECT_EQ(7.0, negative.textAttributes().getDouble5());

    OdDgTextNodeRecord n(threeD);
    ASSERT_EQ(eOk, n.setCharacterHeight(1.0));
    ASSERT_EQ(eOk, n.setCharacterWidth(1.0));
    ASSERT_NO_FATAL_FAILURE(giveAuxiliaryLength(n, 7.0));
    ASSERT_EQ(7.0, odDgTextNodeWrapWidth(n));
    OdDgTextNodeRecord bigNode = n;
    odDgTransformTextNode(bigNode, {}, twice, env);
    EXPECT_NEAR(14.0, odDgTextNodeWrapWidth(bigNode), 1e-12);
    if (threeD)
    {
      // 3D: across the baseline by the Y axis's scale.
      OdDgTextNodeRecord tallNode = n;
      odDgTransformTextNode(tallNode, {}, tall, env);
      EXPECT_NEAR(21.0, odDgTextNodeWrapWidth(tallNode), 1e-12);
    }
  }
}

// A transform that flattens a 3D text across its baseline (one factor above
// 0, the other 0) gives the attribute lengths no factor they take: they
// stay as they were, in the block and in the attribute part alike, before
// any store: the part is the block packed, never a second, differently
// scaled copy.
TEST_F(TextTransform, AFlatteningTransformScalesThePartAsTheBlock)
{
  OdGeMatrix3d flat;
  flat(0, 0) = 2;
  flat(1, 1) = 0;
  OdDgTextRecord t = sample(true);
  ASSERT_NO_FATAL_FAILURE(giveAuxiliaryLength(t, 7.0));
  transformText(t, flat, false, env);
  EXPECT_EQ(7.0, t.textPropertyBlock().auxiliaryLength);
  EXPECT_EQ(7.0, t.textAttributes().getDouble5());

  OdDgTextNodeRecord n(true);
  ASSERT_EQ(eOk, n.setCharacterHeight(1.0));
  ASSERT_EQ(eOk, n.setCharacterWidth(1.0));
  ASSERT_NO_FATAL_FAILURE(giveAuxiliaryLength(n, 7.0));
  odDgTransformTextNode(n, {}, flat, env);
  EXPECT_EQ(7.0, n.textPropertyBlock().auxiliaryLength);
  EXPECT_EQ(7.0, n.textAttributes().getDouble5());
  EXPECT_EQ(7.0, odDgTextNodeWrapWidth(n));

  // Packed again, the part does not change: it already is the block.
  CDGAttribText part = t.textAttributes(), held = t.textAttributes();
  odDgPackTextProperties(t.textPropertyBlock(), part);
  EXPECT_EQ(part.writeLinkage(), held.writeLinkage());
}

// Scaled about its justification point, a text in a drawing keeps that
// point; one justified at its origin's corner keeps its origin, one
// outside a drawing keeps its origin too. Indentation stays.
TEST_F(TextTransform, ScalingAboutTheJustificationPointKeepsThatPoint)
{
  for (OdUInt16 code : {OdUInt16(7), OdUInt16(14), OdUInt16(0), OdUInt16(2)})
  {
    SCOPED_TRACE(code);
    OdDgTextRecord t = sample();
    ASSERT_EQ(eOk, t.setJustification(code));
    const OdGePoint3d j = getJustificationPoint(t, env);
    OdDgTextRecord scaled = t;
    scaleAboutJustificationPoint(scaled, 2.0, env, true);
    EXPECT_TRUE(getJustificationPoint(scaled, env).isEqualTo(j, OdGeTol(1e-9)));
    if (code == 2)
      EXPECT_TRUE(scaled.getOrigin().isEqualTo(t.getOrigin(), OdGeTol(1e-12)));
    else
      EXPECT_FALSE(scaled.getOrigin().isEqualTo(t.getOrigin(), OdGeTol(1e-6)));
    EXPECT_NEAR(2 * t.getCharacterHeight(), scaled.getCharacterHeight(), 1e-9);
    EXPECT_NEAR(2 * t.getTextWidth(), scaled.getTextWidth(), 1e-9);
    EXPECT_NEAR(2 * t.textPropertyBlock().underlineOffset, scaled.textPropertyBlock().underlineOffset, 1e-12);
    EXPECT_EQ(t.getTabStops(), scaled.getTabStops());

    OdDgTextRecord loose = t;
    scaleAboutJustificationPoint(loose, 2.0, env, false);
    EXPECT_TRUE(loose.getOrigin().isEqualTo(t.getOrigin(), OdGeTol(1e-12)));
    EXPECT_NEAR(2 * t.getCharacterHeight(), loose.getCharacterHeight(), 1e-9);
  }
}

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "text/DgTextEnvironmentCache.h"

// A text in a drawing given an annotation scale grows about its
// justification point.
TEST(TextElementConversion, AnAnnotationScaleGrowsATextAboutItsJustificationPoint)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTextRecord fields = dgtext::textFields(L"Centred");
  fields.setTextWidth(8.0);
  ASSERT_EQ(eOk, fields.setJustification(7));
  OdSmartPtr<OdDgText2d> t = dgtext::elementOf<OdDgText2d>(17, fields);
  db->addElement(t.get(), 0, db->getDefaultModelId());
  t->setOpenMode(kDgForWrite);
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(t->database());
  ASSERT_TRUE(tables != nullptr);
  const OdDgTextEnvironment env = tables->environment(nullptr);
  const OdGePoint3d j = getJustificationPoint(t->textRecord(), env);
  const OdGePoint3d origin = t->getOrigin();
  ASSERT_EQ(eOk, t->setAnnotationScale(2.0));
  EXPECT_NEAR(4.0, t->getCharacterWidth(), 1e-12);
  EXPECT_NEAR(16.0, t->textRecord().getTextWidth(), 1e-12);
  EXPECT_TRUE(getJustificationPoint(t->textRecord(), env).isEqualTo(j, OdGeTol(1e-9)));
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(origin.x - 4.0, origin.y - 1.5, 0.0), OdGeTol(1e-9)));
}

// A node element scaled by a matrix keeps the grown wrap width in its
// stored attribute linkage: read again from the element, it wraps at the
// new width.
TEST(TextElementConversion, AScaledNodeStoresItsGrownWrapWidth)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  CDGAttribText part;
  part.setExtFlag19(1);
  part.setDouble5(6.0);
  OdDgTextPropertyBlock block;
  odDgUnpackTextProperties(part, block);
  ASSERT_EQ(eOk, odDgStoreTextProperties(*n, part, block));
  OdDgTextNodeRecord before(false);
  ASSERT_TRUE(before.read(*n));
  before.readLinkages(*n);
  ASSERT_EQ(6.0, odDgTextNodeWrapWidth(before));
  OdGeMatrix3d twice;
  twice.setToScaling(2.0);
  ASSERT_EQ(eOk, n->transformBy(twice));
  OdDgTextNodeRecord after(false);
  ASSERT_TRUE(after.read(*n));
  after.readLinkages(*n);
  EXPECT_NEAR(12.0, odDgTextNodeWrapWidth(after), 1e-12);
  EXPECT_NEAR(12.0, odDgTextNodeWrapWidth(n->textNodeRecord()), 1e-12);
}
