// Measuring, justifying and drawing single texts: the justification codes
// against a stored width (no font work), the measured extent with the
// built-in fast font, and what drawing hands to the drawing interface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextLayout.h"
#include "elements/DgTextJustification.h"
#include "elements/DgTextRecord.h"
#include "OdGiGeometry.h"
#include "rsc/RscFont.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Collects what drawing emits.
struct Recorder : OdGiGeometry
{
  std::vector<std::vector<OdGePoint3d>> lines;
  std::vector<OdGePoint3d> textAt;
  std::vector<OdGiTextStyle> styles;
  std::vector<std::vector<OdGePoint3d>> polygons;
  OdGeExtents3d ext;
  void polygon(OdInt32 n, const OdGePoint3d* p) override { polygons.emplace_back(p, p + n); }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    lines.emplace_back(p, p + n);
    for (OdInt32 i = 0; i < n; ++i)
      ext.addPoint(p[i]);
  }
  void shell(OdInt32 n, const OdGePoint3d* p, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
    polyline(n, p, nullptr, nullptr, -1);
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    for (const OdGePoint3d& p : {a, b, c})
      ext.addPoint(p);
  }
  void circle(const OdGePoint3d& c, double r, const OdGeVector3d&, const OdGeVector3d*) override
  {
    ext.addPoint(c + OdGeVector3d(r, r, 0));
    ext.addPoint(c - OdGeVector3d(r, r, 0));
  }
  void text(const OdGePoint3d& p, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle* style) override
  {
    textAt.push_back(p);
    styles.push_back(*style);
  }
};

// A text of the fast font with a stored width, as the justification
// examples place it.
OdDgTextRecord placed(OdUInt16 justification)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setOrigin(OdGePoint3d(10, 10, 0));
  t.setTextWidth(4.0); // the stored width of the whole text
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(1.0);
  t.setJustification(justification);
  EXPECT_EQ(eOk, t.setText(L"abcd"));
  return t;
}

class TextLayout : public ::testing::Test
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

TEST_F(TextLayout, JustificationCodesNameThePointsOfTheBox)
{
  struct Case
  {
    OdUInt16 code;
    double x, y;
  };
  // Width 4 and height 2 from the origin (10, 10).
  const Case cases[] = {{0, 10, 12},  {1, 10, 11},  {2, 10, 10}, {3, 10, 12},  {5, 10, 10},   {6, 12, 12},
                        {7, 12, 11},  {8, 12, 10},  {9, 14, 12}, {10, 14, 11}, {11, 14, 10},  {12, 14, 12},
                        {13, 14, 11}, {14, 14, 10}, {16, 10, 9.4}, {20, 12, 9.4}, {24, 14, 9.4}, {15, 10, 10},
                        {17, 10, 10}, {21, 10, 10}, {25, 10, 10}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    OdDgTextRecord t = placed(c.code);
    const OdGePoint3d j = getJustificationPoint(t, env);
    EXPECT_NEAR(c.x, j.x, 1e-9);
    EXPECT_NEAR(c.y, j.y, 1e-9);
    // Setting the point back keeps the origin; setting another moves it.
    setJustificationPoint(t, j, env);
    EXPECT_NEAR(10, t.getOrigin().x, 1e-9);
    setJustificationPoint(t, OdGePoint3d(0, 0, 0), env);
    const OdGePoint3d moved = getJustificationPoint(t, env);
    EXPECT_NEAR(0, moved.x, 1e-9);
    EXPECT_NEAR(0, moved.y, 1e-9);
  }
  // Mirrored texts turn their axes.
  OdDgTextRecord back = placed(7);
  OdDgTextPropertyBlock b = back.textPropertyBlock();
  b.backwards = 1;
  back.setTextPropertyBlock(b);
  EXPECT_NEAR(8, getJustificationPoint(back, env).x, 1e-9);
  OdDgTextRecord down = placed(7);
  b = down.textPropertyBlock();
  b.upsideDown = 1;
  down.setTextPropertyBlock(b);
  EXPECT_NEAR(9, getJustificationPoint(down, env).y, 1e-9);
  OdDgTextRecord negative = placed(7);
  negative.setLengthMultiplier(-negative.getLengthMultiplier());
  EXPECT_NEAR(8, getJustificationPoint(negative, env).x, 1e-9);
  // A rotated text: the box turns with it.
  OdDgTextRecord turned = placed(14);
  turned.setRotationAngle(kPi / 2);
  const OdGePoint3d j = getJustificationPoint(turned, env);
  EXPECT_NEAR(10, j.x, 1e-9);
  EXPECT_NEAR(14, j.y, 1e-9);
  // Vertical text hangs from its origin; a zero size gives the origin.
  OdDgTextRecord vertical = placed(0);
  b = vertical.textPropertyBlock();
  b.vertical = 1;
  vertical.setTextPropertyBlock(b);
  EXPECT_NEAR(10, getJustificationPoint(vertical, env).y, 1e-9);
  OdDgTextRecord flat = placed(7);
  flat.setCharacterHeight(0.0);
  EXPECT_NEAR(10, getJustificationPoint(flat, env).x, 1e-9);
}

TEST_F(TextLayout, TheFastFontMeasuresStringsInProportion)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, t.setText(L"AB"));
  const OdDgTextMeasure two = measureText(t, env);
  ASSERT_TRUE(two.measured);
  EXPECT_GT(two.advance, 0.0);
  EXPECT_EQ(2.0, two.height);
  ASSERT_EQ(eOk, t.setText(L"ABAB"));
  const OdDgTextMeasure four = measureText(t, env);
  EXPECT_NEAR(2 * two.advance, four.advance, 1e-9);
  // Trailing blanks count; a blank's width is the difference.
  ASSERT_EQ(eOk, t.setText(L"AB  "));
  const OdDgTextMeasure blanks = measureText(t, env);
  EXPECT_GT(blanks.boxWidth, two.boxWidth);
  // Twice the width factor, twice the extent.
  ASSERT_EQ(eOk, t.setText(L"AB"));
  t.setCharacterWidth(4.0);
  EXPECT_NEAR(2 * two.advance, measureText(t, env).advance, 1e-9);
  t.setCharacterWidth(2.0);
  // A gap after every character.
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.characterSpacing = 0.5;
  t.setTextPropertyBlock(b);
  EXPECT_NEAR(two.advance + 1.0, measureText(t, env).advance, 1e-9);
  // Sub- and superscripts are measured at 0.3 of the size, the height
  // stays.
  b.characterSpacing = 0.0;
  b.superscript = 1;
  t.setTextPropertyBlock(b);
  const OdDgTextMeasure sup = measureText(t, env);
  EXPECT_NEAR(0.3 * two.advance, sup.advance, 1e-9);
  EXPECT_EQ(2.0, sup.height);
}

TEST_F(TextLayout, WithoutAFontTheEstimatesStand)
{
  // No host fast font name the map knows and no table: the fast font is
  // still made, so an unknown number measures with it.
  OdDgTextRecord t;
  t.setFontEntryId(3000);
  t.setCharacterHeight(1.0);
  t.setCharacterWidth(1.0);
  ASSERT_EQ(eOk, t.setText(L"abc"));
  EXPECT_TRUE(measureText(t, env).measured);
  // A text with a zero height keeps the estimates.
  t.setCharacterHeight(0.0);
  t.setTextWidth(0.0);
  const OdDgTextMeasure m = measureText(t, env);
  EXPECT_FALSE(m.measured);
  EXPECT_EQ(3.0, m.advance);
  EXPECT_EQ(3.0, m.boxWidth);
}

TEST_F(TextLayout, OutsideADrawingATextIsNotMeasuredAndKeepsItsOrigin)
{
  // The same text measures with the fast font in a drawing; outside any
  // drawing (no fonts, styles or host) it answers the estimates.
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setOrigin(OdGePoint3d(10, 10, 0));
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(1.5);
  t.setJustification(kCenterMiddle);
  ASSERT_EQ(eOk, t.setText(L"abc"));
  const OdDgTextEnvironment none{};
  ASSERT_TRUE(measureText(t, env).measured);
  const OdDgTextMeasure m = measureText(t, none);
  EXPECT_FALSE(m.measured);
  EXPECT_EQ(4.5, m.boxWidth);
  EXPECT_EQ(4.5, m.advance);
  EXPECT_EQ(2.0, m.height);
  EXPECT_EQ(2.0, m.cellHeight);
  EXPECT_EQ(1.0, m.scale);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.vertical = 1;
  t.setTextPropertyBlock(b);
  const OdDgTextColumnMeasure column = measureVerticalText(t, none);
  EXPECT_EQ(1.5, column.width);
  EXPECT_EQ(2.0, column.length);
  EXPECT_EQ(0.0, column.descent);
  b.vertical = 0;
  t.setTextPropertyBlock(b);
  // No justification point but the origin, and setting one moves nothing.
  EXPECT_NE(t.getOrigin(), getJustificationPoint(t, env));
  EXPECT_EQ(OdGePoint3d(10, 10, 0), getJustificationPoint(t, none));
  setJustificationPoint(t, OdGePoint3d(0, 0, 0), none);
  EXPECT_EQ(OdGePoint3d(10, 10, 0), t.getOrigin());
  setJustificationPoint(t, OdGePoint3d(0, 0, 0), env);
  EXPECT_NE(OdGePoint3d(10, 10, 0), t.getOrigin());
}

TEST_F(TextLayout, TheBoxOfATrackingFactorOfZeroTakesThePlatformsFloor)
{
  // A factor of 0: the measure takes it as 1, the justification box
  // hands the 0 on and the platform raises it to 0.75.
  OdDgTextRecord t = placed(kRightBottom);
  t.setTextWidth(0.0);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.factorSpacing = 1;
  b.characterSpacing = 0.0;
  t.setTextPropertyBlock(b);
  const double plain = measureText(t, env).boxWidth;
  ASSERT_GT(plain, 1.0);
  double w = 0.0, h = 0.0;
  odDgTextBox(t, env, w, h);
  EXPECT_NEAR(0.75 * plain, w, 1e-9);
  EXPECT_NEAR(10 + w, getJustificationPoint(t, env).x, 1e-9);
  b.characterSpacing = 0.75;
  t.setTextPropertyBlock(b);
  EXPECT_NEAR(w, measureText(t, env).boxWidth, 1e-9);
}

TEST_F(TextLayout, DrawingPlacesTheStrokesInsideTheBox)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setOrigin(OdGePoint3d(100, 50, 0));
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, t.setText(L"HELLO"));
  Recorder r;
  ASSERT_TRUE(odDgDrawText(t, env, r));
  ASSERT_FALSE(r.lines.empty());
  const OdGeExtents3d box = odDgTextExtents(t, env);
  EXPECT_GE(r.ext.minPoint().x, box.minPoint().x - 1e-9);
  EXPECT_LE(r.ext.maxPoint().x, box.maxPoint().x + 1e-9);
  EXPECT_GE(r.ext.minPoint().y, box.minPoint().y - 1e-9);
  EXPECT_LE(r.ext.maxPoint().y, box.maxPoint().y + 1e-9);
  EXPECT_GT(r.ext.maxPoint().y, 50.5); // the glyphs rise above the baseline

  // Backwards: the strokes run to the left of the origin.
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.backwards = 1;
  t.setTextPropertyBlock(b);
  Recorder back;
  ASSERT_TRUE(odDgDrawText(t, env, back));
  EXPECT_LE(back.ext.maxPoint().x, 100 + 1e-9);
  EXPECT_LT(back.ext.minPoint().x, 99);

  // Underlined: one more line, below the baseline along the whole box,
  // drawn before the characters.
  b.backwards = 0;
  b.underline = 1;
  b.underlineOffset = 0.5;
  t.setTextPropertyBlock(b);
  Recorder under;
  ASSERT_TRUE(odDgDrawText(t, env, under));
  EXPECT_EQ(r.lines.size() + 1, under.lines.size());
  const std::vector<OdGePoint3d>& u = under.lines.front();
  ASSERT_EQ(2u, u.size());
  EXPECT_NEAR(49.5, u[0].y, 1e-9);
  EXPECT_NEAR(box.maxPoint().x - box.minPoint().x, u[1].x - u[0].x, 1e-9);

  // Subscript: smaller and a quarter of the height lower.
  b.underline = 0;
  b.subscript = 1;
  t.setTextPropertyBlock(b);
  Recorder sub;
  ASSERT_TRUE(odDgDrawText(t, env, sub));
  // Its baseline at 49.5, its cell 0.3 x 2 high.
  EXPECT_LE(sub.ext.maxPoint().y, 49.5 + 0.6 + 1e-9);
  EXPECT_LT(sub.ext.minPoint().y, 50.0);
  EXPECT_LT(sub.ext.maxPoint().x - sub.ext.minPoint().x, 0.5 * (r.ext.maxPoint().x - r.ext.minPoint().x));

  // Nothing to draw for a zero height, and still a success.
  t.setCharacterHeight(0.0);
  Recorder none;
  EXPECT_TRUE(odDgDrawText(t, env, none));
  EXPECT_TRUE(none.lines.empty());
}

TEST_F(TextLayout, TrueTypeTextsGoOutAsTextWithTheirFace)
{
  CDGFontTable fonts;
  CDGFontPtr face = CDGFont::createObject();
  face->setName(L"DejaVu Sans");
  face->setType(CDGFont::kFontTypeTrueType);
  fonts.add(face);
  const OdDgTextEnvironment withFonts{&fonts, nullptr, &host, nullptr};
  OdDgTextRecord t;
  t.setFontEntryId(face->getNumber());
  t.setOrigin(OdGePoint3d(1, 2, 0));
  t.setCharacterHeight(3.0);
  t.setCharacterWidth(1.5);
  ASSERT_EQ(eOk, t.setText(L"Text"));
  Recorder r;
  ASSERT_TRUE(odDgDrawText(t, withFonts, r));
  ASSERT_EQ(1u, r.styles.size());
  EXPECT_EQ(OdString(L"DejaVu Sans"), r.styles[0].typeface());
  EXPECT_EQ(3.0, r.styles[0].textSize());
  EXPECT_EQ(0.5, r.styles[0].xScale());
  EXPECT_FALSE(r.styles[0].getFont().isNull());
  EXPECT_NEAR(1, r.textAt[0].x, 1e-12);
  EXPECT_TRUE(measureText(t, withFonts).measured);
}

#include "text/DgTextStyleGi.h"

TEST_F(TextLayout, MirroringKeepsTheJustificationPoint)
{
  // 2D, backwards: the point stays, the text runs the other way.
  OdDgTextRecord t = placed(7);
  const OdGePoint3d j = getJustificationPoint(t, env);
  setMirroredX(t, true, env);
  EXPECT_LT(t.getLengthMultiplier(), 0.0);
  EXPECT_EQ(1, t.textPropertyBlock().backwards);
  EXPECT_TRUE(odDgGetOverrideFlag(t.textPropertyBlock(), 41));
  EXPECT_EQ(1, t.textPropertyBlock().overridesFlag);
  EXPECT_NEAR(j.x, getJustificationPoint(t, env).x, 1e-9);
  EXPECT_NEAR(14.0, t.getOrigin().x, 1e-9);
  // Again: nothing moves.
  setMirroredX(t, true, env);
  EXPECT_NEAR(14.0, t.getOrigin().x, 1e-9);
  // Upside down back to normal from a negative multiplier.
  OdDgTextRecord down = placed(7);
  down.setHeightMultiplier(-down.getHeightMultiplier());
  const OdGePoint3d jd = getJustificationPoint(down, env);
  setMirroredY(down, false, env);
  EXPECT_GT(down.getHeightMultiplier(), 0.0);
  EXPECT_NEAR(jd.y, getJustificationPoint(down, env).y, 1e-9);

  // 3D: half a turn about the text's Y axis, the point kept.
  OdDgTextRecord t3(true);
  t3.setFontEntryId(127);
  t3.setTextWidth(4.0);
  t3.setCharacterHeight(2.0);
  t3.setCharacterWidth(1.0);
  t3.setJustification(7);
  t3.setOrigin(OdGePoint3d(10, 10, 0));
  ASSERT_EQ(eOk, t3.setText(L"abcd"));
  const OdGePoint3d j3 = getJustificationPoint(t3, env);
  setMirroredX(t3, true, env);
  EXPECT_NEAR(0.0, t3.getOrientation().w, 1e-12);
  EXPECT_NEAR(1.0, std::fabs(t3.getOrientation().y), 1e-12);
  const OdGePoint3d k3 = getJustificationPoint(t3, env);
  EXPECT_NEAR(j3.x, k3.x, 1e-9);
  EXPECT_NEAR(j3.y, k3.y, 1e-9);
  const OdGeQuaternion turned = t3.getOrientation();
  setMirroredX(t3, true, env);
  EXPECT_TRUE(turned == t3.getOrientation());
}

TEST_F(TextLayout, OverrideFlagsLiveInTwoWords)
{
  OdDgTextPropertyBlock b;
  b.overrideFlags1 = 0xFFFFF000u; // bits past flag 43 belong to nobody
  for (unsigned k : {0u, 15u, 31u, 32u, 43u})
  {
    odDgSetOverrideFlag(b, k, true);
    EXPECT_TRUE(odDgGetOverrideFlag(b, k)) << k;
  }
  EXPECT_EQ(0x80008001u, b.overrideFlags0);
  EXPECT_EQ(0xFFFFF801u, b.overrideFlags1);
  odDgSetOverrideFlag(b, 43, false);
  EXPECT_EQ(0xFFFFF001u, b.overrideFlags1);
  odDgSetOverrideFlag(b, 44, true); // no such flag
  EXPECT_EQ(0xFFFFF001u, b.overrideFlags1);
  EXPECT_FALSE(odDgGetOverrideFlag(b, 50));
  EXPECT_EQ(1, b.overridesFlag);
}

TEST_F(TextLayout, AStyleFillsThePlatformTextStyle)
{
  CDGFontTable fonts;
  CDGFontPtr face = CDGFont::createObject();
  face->setName(L"DejaVu Sans");
  face->setType(CDGFont::kFontTypeTrueType);
  fonts.add(face);
  CDGFontPtr big = CDGFont::createObject();
  big->setName(L"bigfont.shx");
  big->setType(CDGFont::kFontTypeShx);
  fonts.add(big);
  CDGTextStyleTable styles;
  CDGTextStyle parent;
  parent.setName(L"parent");
  parent.setFontEntryId(face->getNumber());
  parent.setHeight(2.0);
  parent.setWidth(3.0);
  parent.setSlant(0.25);
  parent.setFlags(OdDgTextStyleData::kItalics | OdDgTextStyleData::kBold | OdDgTextStyleData::kUnderline);
  parent.setTextDirection(OdDgTextStyleData::kBackwards);
  styles.add(parent);
  CDGTextStyle child;
  child.setName(L"child");
  child.setParentEntryId(1);
  child.setBigFontEntryId(big->getNumber());
  child.setOverrideFlags(1ull << 1);
  CDGTextStyle plainChild = child;
  plainChild.setName(L"plain child");
  // The switches are the child's own; the slant they govern is inherited.
  child.setFlags(OdDgTextStyleData::kItalics | OdDgTextStyleData::kBold | OdDgTextStyleData::kUnderline);
  styles.add(child);
  styles.add(plainChild);
  const OdDgTextEnvironment withStyles{&fonts, &styles, &host, nullptr};
  // Without switches of its own a child takes none of its parent's: the
  // face stays upright and plain, nothing is underlined or slanted.
  OdGiTextStyle upright;
  ASSERT_EQ(eOk, odDgGetGiTextStyle(*styles.getAt(L"plain child"), withStyles, upright));
  EXPECT_EQ(OdString(L"DejaVu Sans"), upright.typeface());
  EXPECT_FALSE(upright.isBold());
  EXPECT_FALSE(upright.isItalic());
  EXPECT_FALSE(upright.isUnderlined());
  EXPECT_EQ(0.0, upright.obliquingAngle());
  EXPECT_EQ(2.0, upright.textSize());
  EXPECT_TRUE(upright.isBackward());
  OdGiTextStyle gi;
  ASSERT_EQ(eOk, odDgGetGiTextStyle(*styles.getAt(L"child"), withStyles, gi));
  EXPECT_EQ(OdString(L"DejaVu Sans"), gi.typeface());
  EXPECT_TRUE(gi.isBold());
  EXPECT_TRUE(gi.isItalic());
  EXPECT_EQ(OdString(L"bigfont.shx"), gi.bigFontFileName());
  EXPECT_EQ(2.0, gi.textSize());
  EXPECT_EQ(1.5, gi.xScale());
  EXPECT_EQ(0.25, gi.obliquingAngle());
  EXPECT_TRUE(gi.isUnderlined());
  EXPECT_TRUE(gi.isBackward());
  EXPECT_FALSE(gi.isVertical());
  EXPECT_EQ(OdString(L"child"), gi.styleName());
  // A font number nobody has: the fast font by file name.
  CDGTextStyle lost;
  lost.setName(L"lost");
  lost.setFontEntryId(4000);
  OdGiTextStyle fallback;
  ASSERT_EQ(eOk, odDgGetGiTextStyle(lost, withStyles, fallback));
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), fallback.fileName());
}

TEST_F(TextLayout, DecorationsFollowTheBoxAndTheFields)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setOrigin(OdGePoint3d(0, 0, 0));
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, t.setText(L"ABCDEF"));
  const double L = measureText(t, env).boxWidth;
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  // A background box with margins 0.5 and 0.25.
  b.backgroundFlag = 1;
  b.backgroundBorderPaddingX = 0.5;
  b.backgroundBorderPaddingY = 0.25;
  t.setTextPropertyBlock(b);
  Recorder r;
  ASSERT_TRUE(odDgDrawText(t, env, r));
  ASSERT_EQ(1u, r.polygons.size());
  const std::vector<OdGePoint3d>& box = r.polygons[0];
  ASSERT_EQ(5u, box.size());
  EXPECT_NEAR(-0.5, box[0].x, 1e-9);
  EXPECT_NEAR(-0.25, box[0].y, 1e-9);
  EXPECT_NEAR(L + 0.5, box[2].x, 1e-9);
  EXPECT_NEAR(2.25, box[2].y, 1e-9);
  EXPECT_EQ(box[0], box[4]);

  // Upside down with an underline offset of 0: the line lies a character
  // height from the origin, on the side the glyphs hang to.
  b.backgroundFlag = 0;
  b.underline = 1;
  b.underlineOffset = 0.0;
  b.upsideDown = 1;
  t.setTextPropertyBlock(b);
  Recorder down;
  ASSERT_TRUE(odDgDrawText(t, env, down));
  EXPECT_NEAR(-2.0, down.lines.front()[0].y, 1e-9);
  EXPECT_LE(down.ext.maxPoint().y, 1e-9);

  // A diagonal fraction bar: one character cell, corner to corner.
  b.underline = 0;
  b.upsideDown = 0;
  b.attributeExtBits1 = 2;
  b.attributeExtBits5 = 2;
  t.setTextPropertyBlock(b);
  Recorder bar;
  ASSERT_TRUE(odDgDrawText(t, env, bar));
  const std::vector<OdGePoint3d>& d = bar.lines.front();
  EXPECT_NEAR(-1.0, d[0].x, 1e-9);
  EXPECT_NEAR(1.0, d[0].y, 1e-9);
  EXPECT_NEAR(1.0, d[1].x, 1e-9);
  EXPECT_NEAR(3.0, d[1].y, 1e-9);
  // Upside down the bar starts a height below and rises along the text's
  // own up direction: it is centred on the origin.
  b.upsideDown = 1;
  t.setTextPropertyBlock(b);
  Recorder downBar;
  ASSERT_TRUE(odDgDrawText(t, env, downBar));
  const std::vector<OdGePoint3d>& e = downBar.lines.front();
  EXPECT_NEAR(-1.0, e[0].x, 1e-9);
  EXPECT_NEAR(-1.0, e[0].y, 1e-9);
  EXPECT_NEAR(1.0, e[1].x, 1e-9);
  EXPECT_NEAR(1.0, e[1].y, 1e-9);
  b.upsideDown = 0;

  // An enter-data field over characters 2 to 4: three dashes, each a
  // fifteenth of a cell short at both ends, below the baseline.
  b.attributeExtBits1 = b.attributeExtBits5 = 0;
  t.setTextPropertyBlock(b);
  OdDgTextEditField field;
  field.startPosition = 2;
  field.length = 3;
  ASSERT_EQ(eOk, t.addEnterDataField(field));
  Recorder plain, fields;
  t.removeEnterDataField(0);
  ASSERT_TRUE(odDgDrawText(t, env, plain));
  t.addEnterDataField(field);
  ASSERT_TRUE(odDgDrawText(t, env, fields));
  ASSERT_EQ(plain.lines.size() + 3, fields.lines.size());
  const std::vector<OdGePoint3d>& dash = fields.lines[plain.lines.size()];
  EXPECT_NEAR(-0.2, dash[0].y, 1e-9);
  OdDgTextRecord first = t;
  first.setText(L"A");
  const double a = measureText(first, env).advance;
  OdDgTextRecord fieldText = t;
  fieldText.setText(L"BCD");
  const double cell = measureText(fieldText, env).advance / 3;
  EXPECT_NEAR(a + cell / 15, dash[0].x, 1e-9);
  EXPECT_NEAR(a + cell - cell / 15, dash[1].x, 1e-9);
  // Out of range fields draw nothing and do no harm.
  OdDgTextEditField wild;
  wild.startPosition = 200;
  wild.length = 255;
  t.addEnterDataField(wild);
  Recorder safe;
  ASSERT_TRUE(odDgDrawText(t, env, safe));
  EXPECT_EQ(fields.lines.size(), safe.lines.size());
}

TEST_F(TextLayout, TheStoredWidthNeverNarrowsTheCharacters)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, t.setText(L"WWWW"));
  t.setTextWidth(0.0);
  const double measured = measureText(t, env).boxWidth;
  ASSERT_GT(measured, 1.0);
  Recorder own;
  ASSERT_TRUE(odDgDrawText(t, env, own));
  // The characters take the width factor of the text (W / H) alone,
  // whatever width the file stored for the whole string.
  for (const double stored : {measured / 2, measured * 2})
  {
    t.setTextWidth(stored);
    Recorder r;
    ASSERT_TRUE(odDgDrawText(t, env, r));
    EXPECT_NEAR(r.ext.maxPoint().x, own.ext.maxPoint().x, 1e-9) << stored;
    EXPECT_NEAR(r.ext.minPoint().x, own.ext.minPoint().x, 1e-9) << stored;
  }
  EXPECT_GT(own.ext.maxPoint().x, measured / 2 + 1e-3);
}

// A space the font lacks advances by the character before it in the same
// string; what one string leaves behind never reaches the next.
TEST_F(TextLayout, NoStringInheritsTheLastAdvanceOfTheOneBefore)
{
  // The fast font without a space, with a "W" twice as wide as the rest.
  OdRscFontData data;
  initFastFontData(data);
  data.name = L"WIDE_W";
  data.fontNumber = 5;
  bool widened = false;
  for (std::size_t k = 0; k < data.chars.size(); ++k)
    if (data.chars[k].code == 'W')
    {
      data.chars[k].advance = OdUInt16(2 * data.chars[k].advance);
      widened = true;
    }
  ASSERT_TRUE(widened);
  ASSERT_FALSE(getRscFont(data).isNull());
  OdDgRscFontMap::addResourceFonts(&host);
  OdDgRscFontMap::setFontName(5, data.name);
  ASSERT_EQ(data.name, OdDgRscFontMap::getFontName(5));

  OdDgTextRecord spaced;
  spaced.setFontEntryId(5);
  spaced.setCharacterHeight(2.0);
  spaced.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, spaced.setText(L" A"));
  OdDgTextRecord wide = spaced;
  ASSERT_EQ(eOk, wide.setText(L"W"));
  OdDgTextRecord narrow = spaced;
  ASSERT_EQ(eOk, narrow.setText(L"I"));
  const double w = measureText(wide, env).advance, i = measureText(narrow, env).advance;
  ASSERT_GT(w, i + 1e-6);

  measureText(narrow, env);
  const double afterNarrow = measureText(spaced, env).advance;
  measureText(wide, env);
  EXPECT_NEAR(afterNarrow, measureText(spaced, env).advance, 1e-9);
  Recorder drawn;
  ASSERT_TRUE(odDgDrawText(wide, env, drawn));
  EXPECT_NEAR(afterNarrow, measureText(spaced, env).advance, 1e-9);

  // Inside one string the space still follows the character before it.
  OdDgTextRecord inside = spaced;
  ASSERT_EQ(eOk, inside.setText(L"W A"));
  OdDgTextRecord inside2 = spaced;
  ASSERT_EQ(eOk, inside2.setText(L"I A"));
  EXPECT_NEAR(measureText(inside, env).advance - measureText(inside2, env).advance, 2 * (w - i), 1e-9);
}

// A vertical text is justified by the box of its characters as the
// vertical layout places them: one cell of the font below the other, the
// spacing (which only the column of a node takes) left out; across, the
// widest character of the column.
TEST_F(TextLayout, AVerticalTextIsJustifiedByTheBoxOfItsStackedCharacters)
{
  OdDgTextRecord t = placed(2);
  ASSERT_EQ(eOk, t.setText(L"abc"));
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.vertical = 1;
  t.setTextPropertyBlock(b);
  double w = 0.0, h = 0.0;
  odDgTextBox(t, env, w, h);
  const OdDgTextColumnMeasure column = measureVerticalText(t, env);
  // The fast font has no depth: a cell is one character height.
  EXPECT_NEAR(3 * 2.0, h, 1e-12);
  EXPECT_NEAR(column.width, w, 1e-12);
  EXPECT_GT(w, 0.0);
  EXPECT_NEAR(10 - h, getJustificationPoint(t, env).y, 1e-9);
  ASSERT_EQ(eOk, t.setJustification(12)); // right end, top
  const OdGePoint3d right = getJustificationPoint(t, env);
  EXPECT_NEAR(10 + w, right.x, 1e-9);
  EXPECT_NEAR(10, right.y, 1e-9);

  // A fixed pitch lengthens the column a node stacks, not the box.
  b.fixedWidthSpacing = 1;
  b.characterSpacing = 2.5;
  t.setTextPropertyBlock(b);
  ASSERT_NEAR(7.0, measureVerticalText(t, env).length, 1e-12);
  double pw = 0.0, ph = 0.0;
  odDgTextBox(t, env, pw, ph);
  EXPECT_NEAR(h, ph, 1e-12);
  EXPECT_NEAR(w, pw, 1e-12);
}

// Trailing blanks of a vertical text carry no ink: each adds one character
// height to its box, with the sign of the height, and none widens it.
TEST_F(TextLayout, TheTrailingBlanksOfAVerticalTextAddOneSignedHeightEach)
{
  OdDgTextRecord t = placed(2);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.vertical = 1;
  t.setTextPropertyBlock(b);
  ASSERT_EQ(eOk, t.setText(L"ab"));
  double w = 0.0, h = 0.0;
  odDgTextBox(t, env, w, h);
  ASSERT_NEAR(2 * 2.0, h, 1e-12);
  ASSERT_EQ(eOk, t.setText(L"ab   "));
  double bw = 0.0, bh = 0.0;
  odDgTextBox(t, env, bw, bh);
  EXPECT_NEAR(h + 3 * 2.0, bh, 1e-12);
  EXPECT_NEAR(w, bw, 1e-12);
  // A mirrored height (negative) takes the blanks off again.
  t.setHeightMultiplier(-t.getHeightMultiplier());
  odDgTextBox(t, env, bw, bh);
  EXPECT_NEAR(h - 3 * 2.0, bh, 1e-12);
  // All blanks: no ink at all, only the blanks' heights.
  t.setHeightMultiplier(-t.getHeightMultiplier());
  ASSERT_EQ(eOk, t.setText(L"  "));
  odDgTextBox(t, env, bw, bh);
  EXPECT_NEAR(2 * 2.0, bh, 1e-12);
  EXPECT_EQ(0.0, bw);
}

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "text/DgTextBigFont.h"
#include "text/DgTextProperties.h"
#include "OdFontTable.h"
#include "OdShxFont.h"

// Big-font codes are characters of the big font's code page only for texts
// in an SHX font of the table whose style names a big font the platform
// knows; every other text keeps its codes.
TEST_F(TextLayout, BigFontCodesMapOnlyForShxTextsWhoseStyleNamesAKnownBigFont)
{
  // A shape font of its own, found by its full name: "A" only.
  const std::string shxPath = std::string(VT_BINARY_DIR) + "/bigmap_" + std::to_string(::getpid()) + ".shx";
  {
    const char bytes[] = "StrokeFont shapes 1.0\r\n\x1A"
                         "\x00\x00\x41\x00\x02\x00"
                         "\x00\x00\x08\x00\x41\x00\x04\x00"
                         "main\x00\x08\x02\x00"
                         "A\x00\x80\x00";
    std::ofstream(shxPath, std::ios::binary).write(bytes, sizeof bytes - 1);
  }
  odgiFontTable().addLoader(odShxFontLoader);
  CDGFontTable fonts;
  auto font = [&fonts](const OdString& name, OdUInt32 type) {
    CDGFontPtr f = CDGFont::createObject();
    f->setName(name);
    f->setType(type);
    fonts.add(f);
    return f->getNumber();
  };
  const OdUInt32 shx = font(OdString(shxPath.c_str()), CDGFont::kFontTypeShx);
  const OdUInt32 face = font(L"DejaVu Sans", CDGFont::kFontTypeTrueType);
  const OdUInt32 gbcbig = font(L"gbcbig", CDGFont::kFontTypeShx);
  const OdUInt32 ourbig = font(L"ourbig", CDGFont::kFontTypeShx);
  CDGTextStyleTable styles;
  auto style = [&styles, shx](const wchar_t* name, OdUInt32 big) {
    CDGTextStyle s;
    s.setName(name);
    s.setFontEntryId(shx);
    s.setBigFontEntryId(big);
    styles.add(s);
  };
  style(L"known", gbcbig);   // entry 1
  style(L"unknown", ourbig); // entry 2
  style(L"none", 0);         // entry 3
  const OdDgTextEnvironment tables{&fonts, &styles, &host, nullptr};
  const struct
  {
    OdUInt32 font;
    OdInt32 style;
    OdCodePageId page;
  } cases[] = {
      {shx, 1, CP_ANSI_936},       {shx, 2, CP_UNDEFINED}, {shx, 3, CP_UNDEFINED},
      {face, 1, CP_UNDEFINED},     {999, 1, CP_UNDEFINED},
  };
  for (const auto& c : cases)
  {
    OdDgTextRecord text = OdDgTextRecord::newRecord(false);
    text.setFontEntryId(c.font);
    CDGTextParams b;
    OdDgTextProperties::setTextStyleEntryId(b, c.style);
    text.setTextParameters(b);
    const OdDgBigFontMapping mapping = odDgBigFontMapping(text, tables);
    EXPECT_EQ(c.page, mapping.codePage) << c.font << " " << c.style;
    // Without the drawing's tables nothing maps.
    EXPECT_FALSE(odDgBigFontMapping(text, env).applies());
    if (!mapping.applies())
      continue;
    // The font draws "A" itself; the other character goes out as its code
    // of the page.
    EXPECT_TRUE(mapping.fontHas(0x41));
    EXPECT_FALSE(mapping.fontHas(0xD6D0));
    text.setBigFontMapping(mapping);
    ASSERT_EQ(eOk, text.setText(L"A\u4E2D"));
    EXPECT_EQ(OdString(L"A\u4E2D"), text.getText());
    const std::vector<OdUInt8> fields = text.toBytes();
    const std::vector<OdUInt8> stored{0xFF, 0xFD, 0x41, 0x00, 0xD0, 0xD6};
    EXPECT_NE(std::search(fields.begin(), fields.end(), stored.begin(), stored.end()), fields.end());
  }
  std::remove(shxPath.c_str());
}

TEST_F(TextLayout, ABoxMeasuredFromItsMinimumStartsWhereThePenWentBack)
{
  OdDgTextRecord t;
  t.setFontEntryId(127);
  t.setCharacterHeight(2.0);
  t.setCharacterWidth(2.0);
  ASSERT_EQ(eOk, t.setText(L"AB"));
  const OdDgTextMeasure plain = measureText(t, env);
  ASSERT_TRUE(plain.measured);
  // Forwards the two boxes are one.
  EXPECT_EQ(plain.boxWidth, measureText(t, env, true).boxWidth);
  // A gap of three characters back after each: the pen ends four
  // characters behind the origin, the box from the origin is empty.
  const double a = plain.advance / 2.0;
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.interCharSpacing = 1;
  b.characterSpacing = -3.0 * a;
  t.setTextPropertyBlock(b);
  const OdDgTextMeasure fromOrigin = measureText(t, env);
  const OdDgTextMeasure fromMinimum = measureText(t, env, true);
  EXPECT_NEAR(4.0 * a, fromOrigin.advance, 1e-9);
  EXPECT_NEAR(0.0, fromOrigin.boxWidth, 1e-9);
  EXPECT_NEAR(4.0 * a, fromMinimum.boxWidth, 1e-9);
}

TEST_F(TextLayout, A3dTextMirrorsByHalfATurnAboutItsOwnAxis)
{
  struct Case
  {
    bool alongX;
    double w, x, y, z;
  } cases[] = {{true, 0, 0, 1, 0}, {false, 0, 1, 0, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.alongX);
    OdDgTextRecord t(true);
    t.setFontEntryId(127);
    t.setTextWidth(4.0);
    t.setCharacterHeight(2.0);
    t.setCharacterWidth(1.0);
    t.setJustification(7);
    t.setOrigin(OdGePoint3d(10, 10, 0));
    ASSERT_EQ(eOk, t.setText(L"abcd"));
    const OdGePoint3d j = getJustificationPoint(t, env);
    if (c.alongX)
      setMirroredX(t, true, env);
    else
      setMirroredY(t, true, env);
    const OdGeQuaternion q = t.getOrientation();
    EXPECT_NEAR(c.w, q.w, 1e-12);
    EXPECT_NEAR(c.x, q.x, 1e-12);
    EXPECT_NEAR(c.y, q.y, 1e-12);
    EXPECT_NEAR(c.z, q.z, 1e-12);
    EXPECT_TRUE(c.alongX ? t.isMirroredX() : t.isMirroredY());
    EXPECT_FALSE(c.alongX ? t.isMirroredY() : t.isMirroredX());
    EXPECT_TRUE(odDgGetOverrideFlag(t.textPropertyBlock(), c.alongX ? 41 : 42));
    EXPECT_TRUE(getJustificationPoint(t, env).isEqualTo(j, OdGeTol(1e-9)));
    // The sizes keep their signs: a 3D text mirrors through its axes.
    EXPECT_GT(t.getLengthMultiplier(), 0.0);
    EXPECT_GT(t.getHeightMultiplier(), 0.0);
  }
}

// A shape font that lays out vertical text gives the column of a vertical
// text by its own layout, one cell of the font per character; without
// that layout the characters stand with their spacing.
TEST_F(TextLayout, AVerticalTextInAFontWithItsOwnVerticalLayoutTakesThatColumn)
{
  odgiFontTable().addLoader(odShxFontLoader);
  struct Case
  {
    char modes;
    double column; // three characters of height 2, fixed pitch 2.5
  } cases[] = {{'\x02', 3 * 2.0 * (8 + 2) / 8.0}, {'\x00', 7.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.modes));
    const std::string shxPath = std::string(VT_BINARY_DIR) + "/vertical_" + std::to_string(::getpid()) + "_" +
                                std::to_string(int(c.modes)) + ".shx";
    {
      std::string bytes("StrokeFont shapes 1.0\r\n\x1A"
                        "\x00\x00\x41\x00\x02\x00"
                        "\x00\x00\x08\x00\x41\x00\x04\x00"
                        "main\x00\x08\x02",
                        45);
      bytes += c.modes;
      bytes += std::string("A\x00\x80\x00", 4);
      std::ofstream(shxPath, std::ios::binary).write(bytes.data(), bytes.size());
    }
    CDGFontTable fonts;
    CDGFontPtr f = CDGFont::createObject();
    f->setName(OdString(shxPath.c_str()));
    f->setType(CDGFont::kFontTypeShx);
    fonts.add(f);
    const OdDgTextEnvironment tables{&fonts, nullptr, &host, nullptr};
    OdDgTextRecord t = placed(kLeftTop);
    t.setFontEntryId(f->getNumber());
    ASSERT_EQ(eOk, t.setText(L"AAA"));
    OdDgTextPropertyBlock b = t.textPropertyBlock();
    b.vertical = 1;
    b.fixedWidthSpacing = 1;
    b.characterSpacing = 2.5;
    t.setTextPropertyBlock(b);
    const OdDgTextColumnMeasure column = measureVerticalText(t, tables);
    EXPECT_NEAR(c.column, column.length, 1e-9);
    // The box of the text is the vertical layout's, one cell of the font
    // per character, with or without a layout of the font's own.
    double w = 0.0, h = 0.0;
    odDgTextBox(t, tables, w, h);
    EXPECT_NEAR(3 * 2.0 * (8 + 2) / 8.0, h, 1e-9);
    EXPECT_NEAR(column.width, w, 1e-9);
    // A superscript stands at 0.3 of the column.
    b.superscript = 1;
    t.setTextPropertyBlock(b);
    EXPECT_NEAR(0.3 * c.column, measureVerticalText(t, tables).length, 1e-9);
    std::remove(shxPath.c_str());
  }
}

// A 3D text's justification box lies along its own axes: a negative width
// or height (as a transform that does not mirror text leaves) does not
// turn them; a 2D text's box turns with the signs.
TEST_F(TextLayout, A3dTextsJustificationAxesIgnoreTheSignsOfItsSizes)
{
  for (const bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgTextRecord t(threeD);
    t.setFontEntryId(127);
    t.setTextWidth(4.0);
    t.setCharacterHeight(2.0);
    t.setCharacterWidth(1.0);
    t.setJustification(kRightTop);
    t.setOrigin(OdGePoint3d(10, 10, 0));
    ASSERT_EQ(eOk, t.setText(L"abcd"));
    EXPECT_TRUE(getJustificationPoint(t, env).isEqualTo(OdGePoint3d(14, 12, 0), OdGeTol(1e-9)));
    t.setLengthMultiplier(-t.getLengthMultiplier());
    t.setHeightMultiplier(-t.getHeightMultiplier());
    const OdGePoint3d j = getJustificationPoint(t, env);
    const OdGePoint3d expected = threeD ? OdGePoint3d(14, 12, 0) : OdGePoint3d(6, 8, 0);
    EXPECT_TRUE(j.isEqualTo(expected, OdGeTol(1e-9))) << j.x << "," << j.y;
    // Setting the point back keeps the origin.
    setJustificationPoint(t, j, env);
    EXPECT_TRUE(t.getOrigin().isEqualTo(OdGePoint3d(10, 10, 0), OdGeTol(1e-9)));
  }
}

// A shape font that is not Unicode numbers its glyphs by the bytes of the
// text's code page: the measure takes the glyph drawing takes.
TEST_F(TextLayout, AShapeFontTextIsMeasuredByTheGlyphsOfItsCodePage)
{
  odgiFontTable().addLoader(odShxFontLoader);
  const std::string shxPath = std::string(VT_BINARY_DIR) + "/codepage_" + std::to_string(::getpid()) + ".shx";
  {
    // "A" 8 units wide, shape 0xE9 (the page's "é") 4 units wide.
    const std::string bytes("StrokeFont shapes 1.0\r\n\x1A"
                            "\x00\x00\xE9\x00\x03\x00"
                            "\x00\x00\x08\x00\x41\x00\x04\x00\xE9\x00\x04\x00"
                            "main\x00\x08\x02\x00"
                            "A\x00\x80\x00"
                            "e\x00\x40\x00",
                            58);
    std::ofstream(shxPath, std::ios::binary).write(bytes.data(), bytes.size());
  }
  CDGFontTable fonts;
  CDGFontPtr f = CDGFont::createObject();
  f->setName(OdString(shxPath.c_str()));
  f->setType(CDGFont::kFontTypeShx);
  fonts.add(f);
  const OdDgTextEnvironment tables{&fonts, nullptr, &host, nullptr};
  OdDgTextRecord t = placed(kLeftBottom);
  t.setTextWidth(0.0);
  t.setFontEntryId(f->getNumber());
  ASSERT_EQ(eOk, t.setText(L"A\u00E9"));
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.codePageFlag = 1;
  b.codePage = 1252;
  t.setTextPropertyBlock(b);
  // Height 2, width 1: a unit of the font is 2/8 high and 1/8 wide.
  const OdDgTextMeasure m = measureText(t, tables);
  ASSERT_TRUE(m.measured);
  EXPECT_NEAR(1.0 + 0.5, m.advance, 1e-9);
  ASSERT_EQ(eOk, t.setText(L"\u00E9"));
  EXPECT_NEAR(0.5, measureText(t, tables).advance, 1e-9);
  std::remove(shxPath.c_str());
}

// A resource font's descent below a vertical column stands at the font's
// character scale, as its strokes do.
TEST_F(TextLayout, AResourceFontsVerticalDescentTakesItsCharacterScale)
{
  // The fast font's record, made deeper and at half scale, registered under
  // its own name before any text asks for it.
  OdRscFontData d;
  initFastFontData(d);
  d.name = host.getFastFontName();
  d.setHeaderWord(52, 200); // em size
  d.setHeaderWord(54, 100); // cell height: a character scale of 1/2
  // A run of one point 25 below the baseline gives the font its depth.
  for (OdInt16 w : {1, 1, 0, -25})
    d.glyphs[0].words.push_back(w);
  d.glyphs[0].wordCount = OdUInt32(d.glyphs[0].words.size());
  const OdRscFontPtr registered = getRscFont(d);
  ASSERT_FALSE(registered.isNull());
  ASSERT_DOUBLE_EQ(100.0, registered->getAbove());
  ASSERT_DOUBLE_EQ(25.0, registered->getBelow());
  ASSERT_DOUBLE_EQ(0.5, registered->getHeightRatio());
  ASSERT_EQ(registered.get(), odDgFindRscFont(d.name).get());
  OdDgTextRecord t = placed(kLeftTop);
  ASSERT_EQ(eOk, t.setText(L"AB"));
  // 25 of 125 below the baseline, of a height of 2, at half scale.
  EXPECT_NEAR(25.0 / 125.0 * 2.0 * 0.5, measureVerticalText(t, env).descent, 1e-12);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.subscript = 1;
  t.setTextPropertyBlock(b);
  EXPECT_NEAR(0.3 * 25.0 / 125.0 * 2.0 * 0.5, measureVerticalText(t, env).descent, 1e-12);
}

// The justification of a 3D text measures it in the text style its entry
// id names whether or not the style flag is set; a 2D text takes that
// style only with the flag. The style's big font draws the character the
// main font lacks: 4 of 8 units wide where "A" is 8.
TEST_F(TextLayout, A3dTextIsJustifiedInTheStyleItsIdNamesWithoutTheFlag)
{
  odgiFontTable().addLoader(odShxFontLoader);
  const std::string base = std::string(VT_BINARY_DIR) + "/styleid_" + std::to_string(::getpid());
  const std::string mainPath = base + "_main.shx", bigPath = base + "_big.shx";
  {
    const std::string bytes("StrokeFont shapes 1.0\r\n\x1A"
                            "\x00\x00\x41\x00\x02\x00"
                            "\x00\x00\x08\x00\x41\x00\x04\x00"
                            "main\x00\x08\x02\x00"
                            "A\x00\x80\x00",
                            50);
    std::ofstream(mainPath, std::ios::binary).write(bytes.data(), bytes.size());
    std::string big("StrokeFont bigfont 1.0\r\n\x1A");
    auto u16 = [&big](unsigned v) {
      big += char(v & 0xFF);
      big += char(v >> 8);
    };
    u16(0);
    u16(1);
    u16(1);
    u16(0x81);
    u16(0xFE);
    std::string data("big\x00\x08\x00\x00\x08\x00", 9);
    const std::uint32_t shapeAt = std::uint32_t(big.size() + 8 + data.size());
    u16(0xD6D0);
    u16(4);
    for (int i = 0; i < 4; ++i)
      big += char((shapeAt >> (8 * i)) & 0xFF);
    data += std::string("Z\x00\x40\x00", 4);
    big += data;
    std::ofstream(bigPath, std::ios::binary).write(big.data(), big.size());
  }
  CDGFontTable fonts;
  auto font = [&fonts](const std::string& path) {
    CDGFontPtr f = CDGFont::createObject();
    f->setName(OdString(path.c_str()));
    f->setType(CDGFont::kFontTypeShx);
    fonts.add(f);
    return f->getNumber();
  };
  const OdUInt32 mainFont = font(mainPath);
  const OdUInt32 bigFont = font(bigPath);
  CDGTextStyleTable styles;
  CDGTextStyle style;
  style.setName(L"withbig");
  style.setFontEntryId(mainFont);
  style.setBigFontEntryId(bigFont);
  const OdUInt32 styleId = styles.add(style);
  ASSERT_GT(styleId, 0u);
  const OdDgTextEnvironment tables{&fonts, &styles, &host, nullptr};
  for (const bool threeD : {false, true})
    for (const bool flag : {false, true})
    {
      SCOPED_TRACE(testing::Message() << threeD << flag);
      OdDgTextRecord t(threeD);
      t.setFontEntryId(mainFont);
      t.setOrigin(OdGePoint3d(10, 10, 0));
      t.setCharacterHeight(2.0);
      t.setCharacterWidth(2.0);
      t.setJustification(kRightBottom);
      ASSERT_EQ(eOk, t.setText(OdString(L"A\xD6D0")));
      OdDgTextPropertyBlock b = t.textPropertyBlock();
      b.textStyleFlag = flag;
      b.textStyleEntryId = OdInt32(styleId);
      t.setTextPropertyBlock(b);
      double w = 0.0, h = 0.0;
      odDgTextBox(t, tables, w, h);
      const bool withBig = threeD || flag;
      if (withBig)
        EXPECT_NEAR(2.0 + 1.0, w, 1e-9);
      else
        EXPECT_GT(std::fabs(w - 3.0), 1e-6);
      EXPECT_NEAR(w, getJustificationPoint(t, tables).distanceTo(t.getOrigin()), 1e-9);
    }
  std::remove(mainPath.c_str());
  std::remove(bigPath.c_str());
}
