// Mirrored texts as a device receives them: a text drawn through the
// platform's vectorizer and stroked by its simplifier, its glyphs measured
// in the text's own frame. A negative width mirrors the characters along
// the baseline, a negative height across it, in 2D and in 3D; the
// backwards and upside-down flags do the same in 2D only. The spacing of
// a text of negative width is kept in its mirrored sense.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../platform_gi/GiTestKit.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextFonts.h"
#include "elements/DgTextRecord.h"
#include "rsc/RscFont.h"
#include "TextElementFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// A box in the text's frame: along its unmirrored direction and up.
struct FrameBox
{
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  void add(double x, double y)
  {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  bool empty() const { return x0 > x1; }
  double span() const { return x1 - x0; }
};

class TextMirroring : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odDgInitRscFontClass();
    CDGFontPtr face = CDGFont::createObject();
    face->setName(L"DejaVu Sans");
    face->setType(CDGFont::kFontTypeTrueType);
    fonts.add(face);
    trueTypeFont = face->getNumber();
  }
  void TearDown() override
  {
    odDgClearRscFonts();
    OdDgRscFontMap::releaseInstance();
    odDgUninitRscFontClass();
  }

  // "L" (its stem on the left, its foot on the baseline), 2 wide and 2
  // high, at (1, 2, 3).
  static OdDgTextRecord letter(bool threeD, OdUInt32 font, const OdString& s = L"L")
  {
    OdDgTextRecord t(threeD);
    t.setFontEntryId(font);
    t.setOrigin(OdGePoint3d(1, 2, threeD ? 3 : 0));
    t.setCharacterHeight(2.0);
    t.setCharacterWidth(2.0);
    EXPECT_EQ(eOk, t.setText(s));
    if (threeD)
      t.setOrientation(OdGeQuaternion(std::sqrt(0.5), std::sqrt(0.5), 0, 0));  // a quarter turn about x
    else
      t.setRotationAngle(0.5);
    return t;
  }
  // The text's unmirrored axes: its rotation's.
  static void axes(const OdDgTextRecord& t, OdGeVector3d& u, OdGeVector3d& v)
  {
    if (t.is3d())
    {
      // The quarter turn about x lays the text in the x-z plane, its up
      // direction down the z axis.
      u = OdGeVector3d(1, 0, 0);
      v = OdGeVector3d(0, 0, -1);
      return;
    }
    u = OdGeVector3d(std::cos(0.5), std::sin(0.5), 0);
    v = OdGeVector3d(-std::sin(0.5), std::cos(0.5), 0);
  }

  // Every point the device gets, in the text's frame; every point lies in
  // the text's plane.
  FrameBox drawn(const OdDgTextRecord& t)
  {
    gitest::Context ctx;
    gitest::LineRecorder rec;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(&ctx);
    vect.setDestGeometry(&rec);
    rec.setDrawContext(&vect);
    rec.setDeviation(1e-3);
    bool ok = false;
    auto d = gitest::makeDrawable([&](OdGiWorldDraw* wd) { ok = odDgDrawText(t, env, wd->geometry()); });
    vect.draw(d.get());
    EXPECT_TRUE(ok);
    OdGeVector3d u, v;
    axes(t, u, v);
    const OdGeVector3d n = u.crossProduct(v);
    FrameBox box;
    auto take = [&](const std::vector<OdGePoint3d>& pts) {
      for (const OdGePoint3d& p : pts)
      {
        const OdGeVector3d r = p - t.getOrigin();
        EXPECT_NEAR(0.0, r.dotProduct(n), 1e-9);
        box.add(r.dotProduct(u), r.dotProduct(v));
      }
    };
    for (const auto& l : rec.lines)
      take(l);
    for (const auto& a : rec.areas)
      take(a);
    for (const auto& s : rec.areasWithHoles)
      for (const auto& a : s)
        take(a);
    return box;
  }

  OdDgModuleScope module;
  OdDgRscFontHost host;
  CDGFontTable fonts;
  OdUInt32 trueTypeFont = 0;
  const OdUInt32 fastFont = 127;  // a resource font, stroked by the layout itself
  OdDgTextEnvironment env{&fonts, nullptr, &host, nullptr};
};

struct SignCase
{
  const char* name;
  bool threeD;
  bool negativeWidth, negativeHeight;
  bool backwardsFlag, upsideDownFlag;
  bool mirroredAlong, mirroredAcross;  // what the glyphs show
};

const SignCase kSignCases[] = {
    {"2D plain", false, false, false, false, false, false, false},
    {"2D negative width", false, true, false, false, false, true, false},
    {"2D negative height", false, false, true, false, false, false, true},
    {"2D both negative", false, true, true, false, false, true, true},
    {"2D backwards flag and negative width", false, true, false, true, false, true, false},
    {"2D upside-down flag", false, false, false, false, true, false, true},
    {"3D plain", true, false, false, false, false, false, false},
    {"3D negative width", true, true, false, false, false, true, false},
    {"3D negative height", true, false, true, false, false, false, true},
    {"3D both negative", true, true, true, false, false, true, true},
    {"3D flags alone", true, false, false, true, true, false, false},
    {"3D flags and negative height", true, false, true, true, true, false, true},
};
} // namespace

TEST_F(TextMirroring, EachSignOfTheSizesMirrorsTheGlyphsAboutTheOriginIn2dAnd3d)
{
  for (const OdUInt32 font : {trueTypeFont, fastFont})
    for (const SignCase& c : kSignCases)
    {
      SCOPED_TRACE(std::string(c.name) + (font == fastFont ? ", resource font" : ", TrueType font"));
      const FrameBox plain = drawn(letter(c.threeD, font));
      ASSERT_FALSE(plain.empty());
      // The letter stands right of and above its origin, as high as the
      // text and less than twice as wide.
      EXPECT_GT(plain.x0, -0.05);
      EXPECT_GT(plain.x1, 0.5);
      EXPECT_LT(plain.x1, 4.0);
      EXPECT_GT(plain.y0, -0.05);
      EXPECT_NEAR(2.0, plain.y1, 0.3);

      OdDgTextRecord t = letter(c.threeD, font);
      if (c.negativeWidth)
        t.setLengthMultiplier(-t.getLengthMultiplier());
      if (c.negativeHeight)
        t.setHeightMultiplier(-t.getHeightMultiplier());
      OdDgTextPropertyBlock b = t.textPropertyBlock();
      b.backwards = c.backwardsFlag;
      b.upsideDown = c.upsideDownFlag;
      t.setTextPropertyBlock(b);
      const FrameBox m = drawn(t);
      ASSERT_FALSE(m.empty());
      const double tol = 1e-6;
      EXPECT_NEAR(c.mirroredAlong ? -plain.x1 : plain.x0, m.x0, tol);
      EXPECT_NEAR(c.mirroredAlong ? -plain.x0 : plain.x1, m.x1, tol);
      EXPECT_NEAR(c.mirroredAcross ? -plain.y1 : plain.y0, m.y0, tol);
      EXPECT_NEAR(c.mirroredAcross ? -plain.y0 : plain.y1, m.y1, tol);
    }
}

TEST_F(TextMirroring, A3dTextOfNegativeWidthKeepsItsFootOnTheBaseline)
{
  // "L" mirrored along the baseline keeps its foot down and its stem at
  // the origin: the ink at the top is near the origin, the ink far from
  // it is at the bottom. Turned half round instead, the foot would be up.
  OdDgTextRecord t = letter(true, fastFont);
  t.setLengthMultiplier(-t.getLengthMultiplier());
  gitest::Context ctx;
  gitest::LineRecorder rec;
  OdGiBaseVectorizer vect;
  vect.setDrawContext(&ctx);
  vect.setDestGeometry(&rec);
  rec.setDrawContext(&vect);
  rec.setDeviation(1e-3);
  auto d = gitest::makeDrawable([&](OdGiWorldDraw* wd) { odDgDrawText(t, env, wd->geometry()); });
  vect.draw(d.get());
  OdGeVector3d u, v;
  axes(t, u, v);
  double farthest = 0.0, heightThere = 0.0, highest = -1.0, reachThere = 0.0;
  for (const auto& l : rec.lines)
    for (const OdGePoint3d& p : l)
    {
      const double x = (p - t.getOrigin()).dotProduct(u), y = (p - t.getOrigin()).dotProduct(v);
      if (x < farthest)
      {
        farthest = x;
        heightThere = y;
      }
      if (y > highest)
      {
        highest = y;
        reachThere = x;
      }
    }
  ASSERT_LT(farthest, -0.5);
  EXPECT_LT(heightThere, 0.5);
  EXPECT_GT(highest, 1.5);
  EXPECT_GT(reachThere, farthest / 2);
}

TEST_F(TextMirroring, ATextOfNegativeWidthDrawsItsSpacingNegated)
{
  struct Kind
  {
    const char* name;
    bool tracking, fixedPitch;
  } kinds[] = {{"gap", false, false}, {"fixed pitch", false, true}, {"tracking", true, false}};
  for (const OdUInt32 font : {trueTypeFont, fastFont})
    for (const Kind& k : kinds)
    {
      SCOPED_TRACE(std::string(k.name) + (font == fastFont ? ", resource font" : ", TrueType font"));
      auto spaced = [&](bool negativeWidth, double spacing) {
        OdDgTextRecord t = letter(false, font, L"LLL");
        if (negativeWidth)
          t.setLengthMultiplier(-t.getLengthMultiplier());
        OdDgTextPropertyBlock b = t.textPropertyBlock();
        b.factorSpacing = k.tracking;
        b.fixedWidthSpacing = k.fixedPitch;
        b.characterSpacing = spacing;
        t.setTextPropertyBlock(b);
        return drawn(t);
      };
      const double value = k.tracking ? 2.0 : 3.0;
      const FrameBox plain = spaced(false, value);
      ASSERT_FALSE(plain.empty());
      // A gap or a pitch of a text of negative width is drawn negated: the
      // mirrored text stored with the opposite value is the plain one's
      // mirror image; a tracking factor has no direction.
      const FrameBox mirrored = spaced(true, k.tracking ? value : -value);
      ASSERT_FALSE(mirrored.empty());
      EXPECT_NEAR(plain.span(), mirrored.span(), 1e-6);
      EXPECT_NEAR(-plain.x1, mirrored.x0, 1e-6);
      // With the same stored gap the mirrored letters stand closer than
      // the plain ones.
      if (!k.tracking && !k.fixedPitch)
        EXPECT_LT(spaced(true, value).span(), plain.span() - 1.0);
      // The spacing counts: the three letters stand apart.
      const FrameBox tight = spaced(false, k.tracking ? 1.0 : 0.0);
      EXPECT_GT(plain.span(), tight.span() + 1.0);
    }
}

TEST_F(TextMirroring, TheSizeBoxOfAMirroredTextLiesWhereItsCharactersGo)
{
  // A new text outside a drawing (no stored range, no fonts) takes its
  // box from its sizes alone: two characters 2 wide and 3 high from
  // (1, 2), on the side its mirroring sends them to.
  struct Case
  {
    const char* name;
    bool threeD;
    double width, height;
    double x0, x1, y0, y1;
  } cases[] = {
      {"2D plain", false, 2, 3, 1, 5, 2, 5},
      {"2D negative width", false, -2, 3, -3, 1, 2, 5},
      {"2D negative height", false, 2, -3, 1, 5, -1, 2},
      {"3D plain", true, 2, 3, 1, 5, 2, 5},
      {"3D negative width", true, -2, 3, -3, 1, 2, 5},
      {"3D both negative", true, -2, -3, -3, 1, -1, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgGraphicsElement> t;
    auto set = [&](auto e) {
      e->setOpenMode(kDgForWrite);
      EXPECT_EQ(eOk, e->setText(L"AB"));
      EXPECT_EQ(eOk, e->setCharacterWidth(c.width));
      EXPECT_EQ(eOk, e->setCharacterHeight(c.height));
      EXPECT_EQ(eOk, e->setOrigin(OdGePoint3d(1, 2, 0)));
      t = e;
    };
    if (c.threeD)
      set(OdDgText3d::createObject());
    else
      set(OdDgText2d::createObject());
    OdGeExtents3d box;
    ASSERT_EQ(eOk, t->getGeomExtents(box));
    EXPECT_NEAR(c.x0, box.minPoint().x, 1e-9);
    EXPECT_NEAR(c.x1, box.maxPoint().x, 1e-9);
    EXPECT_NEAR(c.y0, box.minPoint().y, 1e-9);
    EXPECT_NEAR(c.y1, box.maxPoint().y, 1e-9);
  }
}

TEST_F(TextMirroring, AStoredOffsetMovesTheOriginAlongTheUnmirroredAxesInEachMirroringCase)
{
  // The offset shifts where the text starts, along its rotation's axes;
  // the mirroring then turns the glyphs about that shifted start. So the
  // offset text is the text without offset moved by (1.5, 0.75) in the
  // unmirrored frame, whichever way it is mirrored.
  const double offX = 1.5, offY = 0.75;
  for (const OdUInt32 font : {trueTypeFont, fastFont})
    for (const SignCase& c : kSignCases)
    {
      SCOPED_TRACE(std::string(c.name) + (font == fastFont ? ", resource font" : ", TrueType font"));
      auto mirrored = [&](bool offset) {
        OdDgTextRecord t = letter(c.threeD, font);
        if (c.negativeWidth)
          t.setLengthMultiplier(-t.getLengthMultiplier());
        if (c.negativeHeight)
          t.setHeightMultiplier(-t.getHeightMultiplier());
        OdDgTextPropertyBlock b = t.textPropertyBlock();
        b.backwards = c.backwardsFlag;
        b.upsideDown = c.upsideDownFlag;
        b.textOffsetFlag = offset;
        b.textOffsetX = offX;
        b.textOffsetY = offY;
        t.setTextPropertyBlock(b);
        return t;
      };
      const OdDgTextRecord still = mirrored(false), moved = mirrored(true);
      const FrameBox plain = drawn(letter(c.threeD, font));
      const FrameBox at = drawn(moved);
      ASSERT_FALSE(plain.empty());
      ASSERT_FALSE(at.empty());
      // The glyph lands on the mirrored side of the shifted start.
      const double tol = 1e-6;
      EXPECT_NEAR(offX + (c.mirroredAlong ? -plain.x1 : plain.x0), at.x0, tol);
      EXPECT_NEAR(offX + (c.mirroredAlong ? -plain.x0 : plain.x1), at.x1, tol);
      EXPECT_NEAR(offY + (c.mirroredAcross ? -plain.y1 : plain.y0), at.y0, tol);
      EXPECT_NEAR(offY + (c.mirroredAcross ? -plain.y0 : plain.y1), at.y1, tol);

      // Box points and extents move with the characters.
      OdGeVector3d u, v;
      axes(still, u, v);
      const OdGeVector3d shift = u * offX + v * offY;
      OdGePoint3d before[4], after[4];
      odDgTextBoxPoints(still, env, before);
      odDgTextBoxPoints(moved, env, after);
      for (int i = 0; i < 4; ++i)
      {
        SCOPED_TRACE(i);
        EXPECT_LT((after[i] - before[i] - shift).length(), 1e-9);
      }
      EXPECT_GT(before[0].distanceTo(before[1]), 0.5);
      const OdGeExtents3d e0 = odDgTextExtents(still, env), e1 = odDgTextExtents(moved, env);
      EXPECT_LT((e1.minPoint() - e0.minPoint() - shift).length(), 1e-9);
      EXPECT_LT((e1.maxPoint() - e0.maxPoint() - shift).length(), 1e-9);
    }
}

TEST_F(TextMirroring, ASubscriptMovesAlongTheUpAxisAsTheCharactersLean)
{
  // A subscript sits 0.25 heights below the line and a superscript 0.75
  // above it, both along the up axis the slant leans: the two differ by
  // one height along that axis, whatever the corners are measured from.
  for (const double slant : {0.0, 0.5})
    for (const bool threeD : {false, true})
    {
      SCOPED_TRACE(std::to_string(slant) + (threeD ? " 3D" : " 2D"));
      auto script = [&](bool sub) {
        OdDgTextRecord t = letter(threeD, trueTypeFont);
        OdDgTextPropertyBlock b = t.textPropertyBlock();
        b.slant = slant != 0.0;
        b.slantAngle = slant;
        b.subscript = sub;
        b.superscript = !sub;
        t.setTextPropertyBlock(b);
        return t;
      };
      const OdDgTextRecord sub = script(true), super = script(false);
      OdGeVector3d u, v;
      axes(sub, u, v);
      const double H = std::fabs(sub.getCharacterHeight());
      const OdGeVector3d leaningUp = v * std::cos(slant) + u * std::sin(slant);
      OdGePoint3d low[4], high[4];
      odDgTextBoxPoints(sub, env, low);
      odDgTextBoxPoints(super, env, high);
      for (int i = 0; i < 4; ++i)
        EXPECT_LT((high[i] - low[i] - leaningUp * H).length(), 1e-9) << i;
    }
}
