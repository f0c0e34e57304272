// The parts a text draws besides its characters, in their order and each
// with its own symbology: the grey box of a text field, the background
// box, underline, overline, fraction bar, then the characters and the
// enter-data-field underscores; and what the characters' platform text
// style takes from the text, its style and its spacing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "database/DgHostAppServices.h"
#include "OdRxObjectImpl.h"
#include "OdFont.h"
#include "text/DgTextLayout.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextPartSymbology.h"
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
// The traits' values at the moment each primitive arrives.
struct Seen
{
  std::string kind;
  OdUInt32 color = 0, secondary = 0, drawFlags = 0;
  int weight = 0;
  OdGiFillType fill = kOdGiFillNever;
  std::vector<OdGePoint3d> points;
  OdGiTextStyle style;
  OdGeVector3d normal, direction; // of a text primitive
};

class TraitsRecorder : public dgntest::RecordingGeometry
{
public:
  explicit TraitsRecorder(const OdGiSubEntityTraits& traits) : m_traits(traits) {}
  std::vector<Seen> seen;

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                OdGiSelectionMarker m) override
  {
    snap("polyline").points.assign(v, v + n);
    RecordingGeometry::polyline(n, v, normal, e, m);
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    snap("polygon").points.assign(v, v + n);
    RecordingGeometry::polygon(n, v);
  }
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 fl, const OdInt32* f, const OdGiEdgeData* ed,
             const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    snap("shell").points.assign(v, v + n);
    RecordingGeometry::shell(n, v, fl, f, ed, fd, vd);
  }
  void text(const OdGePoint3d& p, const OdGeVector3d& n, const OdGeVector3d& d, const OdChar* c, OdInt32 k,
            bool raw, const OdGiTextStyle* s) override
  {
    Seen& x = snap("text");
    x.points = {p};
    x.normal = n;
    x.direction = d;
    if (s)
      x.style = *s;
    RecordingGeometry::text(p, n, d, c, k, raw, s);
  }
  // The primitives of one kind with the index of the first.
  std::size_t count(const char* kind) const
  {
    std::size_t n = 0;
    for (const Seen& s : seen)
      n += s.kind == kind;
    return n;
  }

private:
  Seen& snap(const char* kind)
  {
    seen.emplace_back();
    Seen& s = seen.back();
    s.kind = kind;
    s.color = m_traits.trueColor().color();
    s.secondary = m_traits.secondaryTrueColor().color();
    s.drawFlags = m_traits.drawFlags();
    s.weight = m_traits.lineWeight();
    s.fill = m_traits.fillType();
    return s;
  }
  const OdGiSubEntityTraits& m_traits;
};

// A DGN drawing context whose weight display and colour answer can be set.
class DgContext : public OdGiContextForDgDatabase
{
public:
  bool weightsShown = true;
  bool byBlock = false;
  bool isLineWeightDisplayOn() const override { return weightsShown; }
  bool resolveColor(OdUInt32 index, OdCmEntityColor& out, const OdDgElement* level,
                    const OdGiAuxDataForDgDatabase* aux, bool parentCell, const OdDgDatabase* db) const override
  {
    if (byBlock)
    {
      out = OdCmEntityColor(OdCmEntityColor::kByBlock);
      return true;
    }
    return OdGiContextForDgDatabase::resolveColor(index, out, level, aux, parentCell, db);
  }
};

OdUInt32 palette(OdUInt32 index)
{
  return OdDgColorTable::lookupTrueColor(nullptr, index).color();
}

const OdUInt32 kTraitsColor = OdCmEntityColor(1, 2, 3).color();

class TextParts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odDgInitRscFontClass();
    traits.setTrueColor(OdCmEntityColor(1, 2, 3));
    traits.setLineWeight(7);
    traits.setFillType(kOdGiFillNever);
    context->setDatabase(nullptr);
  }
  void TearDown() override
  {
    odDgClearRscFonts();
    OdDgRscFontMap::releaseInstance();
    odDgUninitRscFontClass();
  }

  // "ABC" in the fast font at the origin, characters 2 wide and 2 high.
  static OdDgTextRecord fastText(const OdString& s = L"ABC")
  {
    OdDgTextRecord t;
    t.setFontEntryId(127);
    t.setOrigin(OdGePoint3d(0, 0, 0));
    t.setCharacterHeight(2.0);
    t.setCharacterWidth(2.0);
    EXPECT_EQ(eOk, t.setText(s));
    return t;
  }
  OdDgTextDrawParts parts(bool field = false)
  {
    OdDgTextDrawParts p;
    p.element = element.get();
    p.traits = &traits;
    p.context = context.get();
    p.textField = field;
    return p;
  }
  // The depth of the font below its baseline per full height.
  static double fontDepth(const OdDgTextEnvironment& e, OdUInt32 number)
  {
    OdDgTextFont font;
    EXPECT_TRUE(odDgResolveTextFont(e, number, font));
    return font.font.isNull() ? 0.0 : std::fabs(font.font->getBelow() / font.font->getHeight());
  }
  // A drawing whose font table holds one TrueType face.
  OdUInt32 addFace()
  {
    CDGFontPtr face = CDGFont::createObject();
    face->setName(L"DejaVu Sans");
    face->setType(CDGFont::kFontTypeTrueType);
    faces.add(face);
    return face->getNumber();
  }
  CDGFontTable faces;

  OdDgModuleScope module;
  OdDgRscFontHost host;
  OdDgTextEnvironment env{nullptr, nullptr, &host, nullptr};
  OdDgTextEnvironment withFace{&faces, nullptr, &host, nullptr};
  OdGiDummySubEntityTraits traits;
  OdSmartPtr<DgContext> context{new OdRxObjectImpl<DgContext>(), kOdRxAttach};
  OdSmartPtr<OdDgText2d> element = dgtext::text2d(L"ABC");
};
} // namespace

TEST_F(TextParts, ATextFieldDrawsItsGreyBoxFirstAndNoBackground)
{
  OdDgTextRecord t = fastText();
  t.setFontEntryId(addFace());
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.backgroundFlag = 1; // a background box too: the field's box stands in its place
  b.backgroundBorderPaddingX = 0.5;
  b.backgroundBorderPaddingY = 0.5;
  t.setTextPropertyBlock(b);
  const double L = measureText(t, withFace).boxWidth;
  const double r = fontDepth(withFace, t.getFontEntryId());
  ASSERT_GT(r, 0.0);

  TraitsRecorder g(traits);
  const OdDgTextDrawParts p = parts(true);
  ASSERT_TRUE(odDgDrawText(t, withFace, g, &p));
  ASSERT_EQ(2u, g.seen.size());
  ASSERT_EQ(1u, g.count("polygon"));
  const Seen& box = g.seen.front();
  ASSERT_EQ("polygon", box.kind);
  ASSERT_EQ(5u, box.points.size());
  // From the font's depth below the baseline to a tenth of it above the
  // character top, over the text's length.
  const double D = r * 2.0;
  EXPECT_NEAR(-D, box.points[0].y, 1e-9);
  EXPECT_NEAR(0.0, box.points[0].x, 1e-9);
  EXPECT_NEAR(L, box.points[1].x, 1e-9);
  EXPECT_NEAR(-D + 1.1 * D + 2.0, box.points[2].y, 1e-9);
  EXPECT_EQ(box.points[0], box.points[4]);
  // Grey inside and out, filled, with weight 0; all put back afterwards.
  EXPECT_EQ(0xC2A0A0A0u, box.color);
  EXPECT_EQ(0xC2A0A0A0u, box.secondary);
  EXPECT_EQ(0x8000u, box.drawFlags & 0x8000u);
  EXPECT_EQ(kOdGiFillAlways, box.fill);
  EXPECT_EQ(0, box.weight);
  EXPECT_EQ(7, traits.lineWeight());
  EXPECT_EQ(0u, traits.drawFlags() & 0x8000u);
  EXPECT_EQ(kOdGiFillNever, traits.fillType());

  // Without the field the background box with its margins is drawn.
  TraitsRecorder plain(traits);
  const OdDgTextDrawParts q = parts(false);
  ASSERT_TRUE(odDgDrawText(t, withFace, plain, &q));
  ASSERT_EQ("polygon", plain.seen.front().kind);
  EXPECT_NEAR(-0.5, plain.seen.front().points[0].x, 1e-9);
  EXPECT_NEAR(-0.5, plain.seen.front().points[0].y, 1e-9);
}

TEST_F(TextParts, AVerticalTextFieldBoxHangsDownTheColumn)
{
  OdDgTextRecord t = fastText();
  t.setFontEntryId(addFace());
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.vertical = 1;
  t.setTextPropertyBlock(b);
  const double r = fontDepth(withFace, t.getFontEntryId());
  ASSERT_GT(r, 0.0);
  TraitsRecorder g(traits);
  const OdDgTextDrawParts p = parts(true);
  ASSERT_TRUE(odDgDrawText(t, withFace, g, &p));
  ASSERT_EQ("polygon", g.seen.front().kind);
  const std::vector<OdGePoint3d>& box = g.seen.front().points;
  // The column of three characters one height apart: V = 6.
  const double V = 6.0, D = r * V;
  EXPECT_NEAR(D, box[0].y, 1e-9);
  EXPECT_NEAR(D - (1.1 * D + V), box[2].y, 1e-9);
  EXPECT_NEAR(box[0].x, box[3].x, 1e-9);
  EXPECT_GT(box[1].x, box[0].x);
}

TEST_F(TextParts, EachPartDrawsWithItsOwnSymbologyAndPutsBackWhatItChanged)
{
  OdDgTextRecord t = fastText();
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.backgroundFlag = 1;   // background: fill colour 3, border colour 4
  b.backgroundFillColor = 3;
  b.backgroundBorderColor = 4;
  b.underline = 1;             // underline in colour 5, weight 6
  b.underlineStyleFlag = 1;
  b.underlineColor = 5;
  b.underlineWeight = 6;
  b.overline = 1;          // overline in the text's symbology
  b.colorFlag = 1;    // the text's colour kept in its attributes
  b.colorIndex = 2;
  t.setTextPropertyBlock(b);

  TraitsRecorder g(traits);
  const OdDgTextDrawParts p = parts();
  ASSERT_TRUE(odDgDrawText(t, env, g, &p));
  ASSERT_GE(g.seen.size(), 4u);
  const Seen& box = g.seen[0];
  ASSERT_EQ("polygon", box.kind);
  EXPECT_EQ(palette(4), box.color);
  EXPECT_EQ(palette(3), box.secondary);
  EXPECT_EQ(kOdGiFillAlways, box.fill);
  const Seen& under = g.seen[1];
  EXPECT_EQ(palette(5), under.color);
  EXPECT_EQ(6, under.weight);
  EXPECT_EQ(kOdGiFillNever, under.fill);
  EXPECT_EQ(0u, under.drawFlags & 0x8000u);
  const Seen& over = g.seen[2];
  EXPECT_EQ(kTraitsColor, over.color);
  EXPECT_EQ(7, over.weight);
  // Every stroke of the characters in the text's colour, filled.
  for (std::size_t i = 3; i < g.seen.size(); ++i)
  {
    EXPECT_EQ(palette(2), g.seen[i].color) << i;
    EXPECT_EQ(7, g.seen[i].weight) << i;
    EXPECT_EQ(kOdGiFillAlways, g.seen[i].fill) << i;
  }
  EXPECT_EQ(kOdGiFillNever, traits.fillType());
  EXPECT_EQ(7, traits.lineWeight());

  // A locked colour: every part in the traits' colour.
  traits.setTrueColor(OdCmEntityColor(1, 2, 3));
  traits.setLockFlags(0x1);
  TraitsRecorder locked(traits);
  ASSERT_TRUE(odDgDrawText(t, env, locked, &p));
  for (const Seen& s : locked.seen)
    EXPECT_EQ(kTraitsColor, s.color) << s.kind;
  EXPECT_EQ(6, locked.seen[1].weight);

  // Without a DGN drawing context nothing resolves: colours and weights
  // stay as the traits had them, only the fill changes.
  traits.setLockFlags(0);
  OdDgTextDrawParts bare = p;
  bare.context = nullptr;
  TraitsRecorder none(traits);
  ASSERT_TRUE(odDgDrawText(t, env, none, &bare));
  for (const Seen& s : none.seen)
  {
    EXPECT_EQ(kTraitsColor, s.color) << s.kind;
    EXPECT_EQ(7, s.weight) << s.kind;
  }
  EXPECT_EQ(kOdGiFillAlways, none.seen[0].fill);
}

TEST_F(TextParts, TrueTypeFieldUnderscoresDrawWithWeightFour)
{
  CDGFontTable fonts;
  CDGFontPtr face = CDGFont::createObject();
  face->setName(L"DejaVu Sans");
  face->setType(CDGFont::kFontTypeTrueType);
  fonts.add(face);
  const OdDgTextEnvironment withFonts{&fonts, nullptr, &host, nullptr};
  OdDgTextRecord t = fastText(L"ABCD");
  t.setFontEntryId(face->getNumber());
  OdDgTextEditField field;
  field.startPosition = 2;
  field.length = 2;
  ASSERT_EQ(eOk, t.addEnterDataField(field));
  TraitsRecorder g(traits);
  const OdDgTextDrawParts p = parts();
  ASSERT_TRUE(odDgDrawText(t, withFonts, g, &p));
  ASSERT_EQ(1u, g.count("text"));
  ASSERT_EQ(2u, g.count("polyline"));
  for (const Seen& s : g.seen)
    EXPECT_EQ(s.kind == "polyline" ? 4 : 7, s.weight) << s.kind;
  EXPECT_EQ(7, traits.lineWeight());

  // A resource font's underscores keep the traits' weight.
  OdDgTextRecord rsc = fastText(L"ABCD");
  rsc.addEnterDataField(field);
  TraitsRecorder r(traits);
  ASSERT_TRUE(odDgDrawText(rsc, env, r, &p));
  EXPECT_EQ(7, r.seen.back().weight);

  // A 3D text with a thickness: no underscores, the fill left alone.
  OdSmartPtr<OdDgText3d> thick = dgtext::text3d(L"ABCD");
  thick->setThickness(1.5, false);
  OdDgTextRecord three = thick->textRecord();
  three.setFontEntryId(127);
  three.addEnterDataField(field);
  OdDgTextDrawParts q = p;
  q.element = thick.get();
  TraitsRecorder thickDraw(traits);
  ASSERT_TRUE(odDgDrawText(three, env, thickDraw, &q));
  ASSERT_FALSE(thickDraw.seen.empty());
  for (const Seen& s : thickDraw.seen)
    EXPECT_EQ(kOdGiFillNever, s.fill) << s.kind;
  // The same text without thickness draws its underscores, filled.
  OdSmartPtr<OdDgText3d> flat = dgtext::text3d(L"ABCD");
  OdDgTextDrawParts thin = q;
  thin.element = flat.get();
  TraitsRecorder thinDraw(traits);
  ASSERT_TRUE(odDgDrawText(three, env, thinDraw, &thin));
  EXPECT_EQ(thinDraw.count("polyline"), thickDraw.count("polyline") + 2);
  EXPECT_EQ(kOdGiFillAlways, thinDraw.seen.front().fill);
}

TEST_F(TextParts, PartColourAndWeightFollowTheContext)
{
  OdDgElementPtr level;
  TextSymbologySave save;
  // A by-block answer for a text outside any stored cell becomes colour 0.
  context->byBlock = true;
  OdDgTextPart::applyPartColor(*element, traits, context.get(), level, 9, save, false, true);
  EXPECT_EQ(OdCmEntityColor::kByDgnIndex, traits.trueColor().colorMethod());
  EXPECT_EQ(0u, traits.trueColor().color() & 0xFFFFu);
  EXPECT_TRUE(save.colorChanged);
  EXPECT_EQ(kTraitsColor, save.savedTrueColor.color());
  // As a fill it goes to the fill colour with draw flag 0x8000.
  context->byBlock = false;
  OdDgTextPart::applyPartColor(*element, traits, context.get(), level, 5, save, true, true);
  EXPECT_EQ(palette(5), traits.secondaryTrueColor().color());
  EXPECT_EQ(0x8000u, traits.drawFlags() & 0x8000u);
  odDgRestoreTextColor(traits, save);
  EXPECT_EQ(kTraitsColor, traits.trueColor().color());
  EXPECT_EQ(0u, traits.drawFlags());
  EXPECT_FALSE(save.colorChanged);
  EXPECT_TRUE(save.colorSaved);

  // Weights change only while the drawing shows them.
  context->weightsShown = false;
  OdDgTextPart::applyPartWeight(*element, traits, context.get(), level, 4, save);
  EXPECT_EQ(7, traits.lineWeight());
  EXPECT_TRUE(save.weightSaved);
  EXPECT_FALSE(save.weightChanged);
  context->weightsShown = true;
  OdDgTextPart::applyPartWeight(*element, traits, context.get(), level, 4, save);
  EXPECT_EQ(4, traits.lineWeight());
  OdDgTextPart::applyPartWeight(*element, traits, context.get(), level, 9, save);
  EXPECT_EQ(9, traits.lineWeight());
  EXPECT_EQ(7, save.savedLineWeight);   // the first value stays saved
  traits.setLockFlags(0x2);
  OdDgTextPart::applyPartWeight(*element, traits, context.get(), level, 2, save);
  EXPECT_EQ(9, traits.lineWeight());
}

TEST_F(TextParts, SlantedDecorationsLeanWithTheGlyphsAtTheirOffsets)
{
  OdDgTextRecord t = fastText();
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.slant = 1;
  b.slantAngle = 0.3;
  b.underline = 1;
  b.underlineOffset = 0.5;
  t.setTextPropertyBlock(b);
  TraitsRecorder g(traits);
  ASSERT_TRUE(odDgDrawText(t, env, g));
  const std::vector<OdGePoint3d>& u = g.seen.front().points;
  // Half a unit below the baseline, moved back along the lean.
  EXPECT_NEAR(-0.5, u[0].y, 1e-9);
  EXPECT_NEAR(-0.5 * std::tan(0.3), u[0].x, 1e-9);
  EXPECT_NEAR(u[0].y, u[1].y, 1e-9);

  // A lean of a right angle divides nothing.
  b.slantAngle = 1.5707963267948966;
  b.underline = 0;
  b.backgroundFlag = 1;
  b.backgroundBorderPaddingY = 0.25;
  t.setTextPropertyBlock(b);
  TraitsRecorder right(traits);
  ASSERT_TRUE(odDgDrawText(t, env, right));
  ASSERT_EQ("polygon", right.seen.front().kind);
  const std::vector<OdGePoint3d>& box = right.seen.front().points;
  EXPECT_NEAR(2.0 + 2 * 0.25, box[0].distanceTo(box[3]), 1e-9);
}

TEST_F(TextParts, TheCharacterStyleTakesTheTextStyleCodePageAndSpacing)
{
  CDGFontTable fonts;
  CDGFontPtr face = CDGFont::createObject();
  face->setName(L"DejaVu Sans");
  face->setType(CDGFont::kFontTypeTrueType);
  fonts.add(face);
  CDGTextStyleTable styles;
  CDGTextStyle named;
  named.setName(L"Notes");
  named.setFontEntryId(face->getNumber());
  named.setHeight(1.0);
  named.setWidth(1.0);
  named.setFlags(OdDgTextStyleData::kUnderline);
  const OdUInt32 id = styles.add(named);
  CDGTextStyle fallback;
  fallback.setName(L"Default");
  styles.setDefaultStyle(fallback);
  const OdDgTextEnvironment withStyles{&fonts, &styles, &host, nullptr};

  OdDgTextRecord t = fastText();
  t.setFontEntryId(face->getNumber());
  t.setCharacterWidth(4.0);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.textStyleFlag = 1;
  b.textStyleEntryId = static_cast<OdInt32>(id);
  b.codePageFlag = 1;
  b.codePage = 1252;
  b.fixedWidthSpacing = 1;        // fixed pitch of 6: one and a half character widths
  b.characterSpacing = 6.0;
  t.setTextPropertyBlock(b);
  TraitsRecorder g(traits);
  ASSERT_TRUE(odDgDrawText(t, withStyles, g));
  ASSERT_EQ(1u, g.count("text"));
  const OdGiTextStyle& s = g.seen.front().style;
  EXPECT_EQ(OdString(L"Notes"), s.styleName());
  EXPECT_EQ(OdString(L"DejaVu Sans"), s.typeface());
  EXPECT_EQ(odCodePageFromWindowsNumber(1252), s.getCodePage());
  EXPECT_FALSE(s.isUnderlined());   // the decorations draw it
  EXPECT_FALSE(s.isBackward() || s.isUpsideDown());
  EXPECT_TRUE(s.isUseInterCharSpacing());
  EXPECT_TRUE(s.isFixedInterCharSpacing());
  EXPECT_NEAR(1.5, s.interCharSpacing(), 1e-12);
  EXPECT_EQ(2.0, s.textSize());
  EXPECT_EQ(2.0, s.xScale());

  // A gap after each character; a tracking factor kept within 0.75 and 4.
  b.fixedWidthSpacing = 0;
  b.characterSpacing = 2.0;
  t.setTextPropertyBlock(b);
  TraitsRecorder gap(traits);
  ASSERT_TRUE(odDgDrawText(t, withStyles, gap));
  EXPECT_TRUE(gap.seen.front().style.isUseInterCharSpacing());
  EXPECT_FALSE(gap.seen.front().style.isFixedInterCharSpacing());
  EXPECT_NEAR(0.5, gap.seen.front().style.interCharSpacing(), 1e-12);
  b.factorSpacing = 1;
  b.characterSpacing = 10.0;
  t.setTextPropertyBlock(b);
  TraitsRecorder tracked(traits);
  ASSERT_TRUE(odDgDrawText(t, withStyles, tracked));
  EXPECT_FALSE(tracked.seen.front().style.isUseInterCharSpacing());
  EXPECT_EQ(4.0, tracked.seen.front().style.trackingPercent());

  // A style id the drawing lacks falls back to the default style.
  b.textStyleEntryId = 99;
  t.setTextPropertyBlock(b);
  TraitsRecorder lost(traits);
  ASSERT_TRUE(odDgDrawText(t, withStyles, lost));
  EXPECT_EQ(OdString(L"Default"), lost.seen.front().style.styleName());
}

TEST_F(TextParts, ATextsColourIsTheOneItsAttributesKeep)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  const OdUInt32 display = t->displayHeader().getColor();
  EXPECT_EQ(display, t->getColorIndex());
  // Without a style or an attribute colour only the display block changes.
  ASSERT_EQ(eOk, t->setColorIndex(12));
  EXPECT_EQ(12u, t->getColorIndex());
  EXPECT_EQ(12u, t->displayHeader().getColor());
  EXPECT_EQ(0, t->getTextProperties().colorFlag);

  // A text with a style keeps the colour in its attributes, marked as an
  // override of the style's.
  ASSERT_EQ(eOk, t->changeTextProperties([](OdDgTextPropertyBlock& b) {
    b.textStyleFlag = 1;
    b.textStyleEntryId = 3;
  }));
  ASSERT_EQ(eOk, t->setColorIndex(40));
  const OdDgTextPropertyBlock b = t->getTextProperties();
  EXPECT_EQ(1, b.colorFlag);
  EXPECT_EQ(40u, b.colorIndex);
  EXPECT_EQ(1, b.overridesFlag);
  EXPECT_EQ(0x50u, b.overrideFlags1 & 0x50u);
  EXPECT_EQ(40u, t->displayHeader().getColor());
  EXPECT_EQ(40u, t->getColorIndex());
  // The attribute colour answers even when the display block says else.
  t->OdDgGraphicsElement::setColorIndex(7, false);
  EXPECT_EQ(40u, t->getColorIndex());

  t->setOpenMode(kDgForRead);
  EXPECT_THROW(t->setColorIndex(1), OdError);
}

namespace
{
// A text in the default model of a fresh drawing.
// A tracking factor is measured as the platform draws a face's glyphs:
// kept between 0.75 and 4. A resource font's strokes are placed with the
// factor as stored, and measured so.
TEST_F(TextParts, ATrackingFactorIsMeasuredAsTheGlyphsAreDrawn)
{
  auto advanceAt = [&](OdUInt32 font, double factor, const OdDgTextEnvironment& e) {
    OdDgTextRecord t = fastText();
    t.setFontEntryId(font);
    OdDgTextPropertyBlock b = t.textPropertyBlock();
    b.factorSpacing = 1;
    b.characterSpacing = factor;
    t.setTextPropertyBlock(b);
    const OdDgTextMeasure m = measureText(t, e);
    EXPECT_TRUE(m.measured);
    return m.advance;
  };
  const OdUInt32 face = addFace();
  EXPECT_NEAR(advanceAt(face, 0.75, withFace), advanceAt(face, 0.1, withFace), 1e-12);
  EXPECT_NEAR(advanceAt(face, 4.0, withFace), advanceAt(face, 10.0, withFace), 1e-12);
  EXPECT_LT(advanceAt(face, 2.0, withFace), advanceAt(face, 4.0, withFace));
  EXPECT_NEAR(advanceAt(face, 1.0, withFace), advanceAt(face, 0.0, withFace), 1e-12);
  EXPECT_LT(advanceAt(127, 0.1, env), advanceAt(127, 0.75, env));
}

// A bold TrueType text is measured in the bold face it is drawn with.
TEST_F(TextParts, ABoldFaceIsMeasuredInItsBoldGlyphs)
{
  OdGiTextStyle regularFace, boldFace;
  regularFace.setFont(L"DejaVu Sans", false, false);
  boldFace.setFont(L"DejaVu Sans", true, false);
  regularFace.loadStyleRec(nullptr);
  boldFace.loadStyleRec(nullptr);
  // The set-up installs the DejaVu faces; without the bold one this test
  // would measure nothing.
  ASSERT_FALSE(boldFace.getFont().isNull()) << "no bold face of DejaVu Sans on this machine";
  ASSERT_NE(boldFace.getFont().get(), regularFace.getFont().get()) << "no bold face of DejaVu Sans on this machine";
  OdDgTextRecord t = fastText(L"WWWW");
  t.setFontEntryId(addFace());
  const OdDgTextMeasure regular = measureText(t, withFace);
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.bold = 1;
  t.setTextPropertyBlock(b);
  const OdDgTextMeasure bold = measureText(t, withFace);
  ASSERT_TRUE(regular.measured);
  ASSERT_TRUE(bold.measured);
  EXPECT_GT(bold.advance, regular.advance * 1.01);
  EXPECT_GT(bold.boxWidth, regular.boxWidth * 1.01);
}

class AnnotativeText : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odDgInitRscFontClass();
    db = services->createDatabase();
    db->initialize();
    text = OdDgText2d::cast(OdDgText2d::desc()->create().get());
    ASSERT_FALSE(text.isNull());
    db->addElement(text.get(), 0, db->getDefaultModelId());
    text->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, text->setFontEntryId(127));
    ASSERT_EQ(eOk, text->setText(L"HI"));
    ASSERT_EQ(eOk, text->setCharacterWidth(2.0));
    ASSERT_EQ(eOk, text->setCharacterHeight(2.0));
    ASSERT_EQ(eOk, text->setOrigin(OdGePoint3d(10, 10, 0)));
  }
  void TearDown() override
  {
    text.release();
    db.release();
    odDgClearRscFonts();
    OdDgRscFontMap::releaseInstance();
    odDgUninitRscFontClass();
  }
  // Drawn with drawing data of the annotation scale, as a vectorizer's
  // traits carry it.
  OdGeExtents3d drawn(double scale) const
  {
    struct AuxTraits : OdGiDummySubEntityTraits
    {
      OdGiAuxiliaryDataPtr aux;
      OdGiAuxiliaryData* auxData() const override { return aux.get(); }
    };
    struct AuxDraw : dgntest::RecordingDraw
    {
      mutable AuxTraits traits;
      OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
    };
    AuxDraw draw;
    OdGiAuxDataForDgDatabasePtr aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
    aux->setScale(scale);
    draw.traits.aux = aux;
    EXPECT_TRUE(text->worldDraw(&draw));
    OdGeExtents3d e;
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      for (const OdGePoint3d& q : p.points)
        e.addPoint(q);
    return e;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgText2d> text;
};
} // namespace

TEST_F(AnnotativeText, IsDrawnAtTheDrawingsScaleAboutItsOriginAndStaysAsItIs)
{
  const OdGeExtents3d plain = drawn(1.0);
  ASSERT_TRUE(plain.maxPoint().x > plain.minPoint().x);

  // Not annotative: the drawing's scale changes nothing.
  EXPECT_TRUE(drawn(3.0).isEqualTo(plain, OdGeTol(1e-9)));

  ASSERT_EQ(eOk, text->setAnnotationFlag(true));
  const OdDgByteArray annotative = text->recordBytes();
  const OdGeExtents3d big = drawn(3.0);
  // Three times the size from the same origin.
  EXPECT_NEAR(3.0 * (plain.maxPoint().x - 10.0), big.maxPoint().x - 10.0, 1e-6);
  EXPECT_NEAR(3.0 * (plain.maxPoint().y - 10.0), big.maxPoint().y - 10.0, 1e-6);
  EXPECT_NEAR(plain.minPoint().x, big.minPoint().x, 1e-6);
  // The element itself is not touched by drawing it.
  EXPECT_EQ(annotative, text->recordBytes());
  EXPECT_NEAR(1.0, text->getAnnotationScale(), 1e-12);
  // At its own scale it draws as it is.
  EXPECT_TRUE(drawn(1.0).isEqualTo(plain, OdGeTol(1e-9)));
}

TEST_F(TextParts, MirroredCharactersGoOutAlongTheTextsOwnAxesWithTheSwitchesSet)
{
  const OdUInt32 number = addFace();
  struct Case
  {
    const char* name;
    bool backwards, upsideDown, negativeWidth, negativeHeight;
    bool expectBackward, expectUpsideDown;
    double obliquing;
  } cases[] = {
      {"plain", false, false, false, false, false, false, 0.2},
      {"backwards flag", true, false, false, false, true, false, -0.2},
      {"negative width", false, false, true, false, true, false, -0.2},
      {"upside-down flag", false, true, false, false, false, true, -0.2},
      {"negative height", false, false, false, true, false, true, -0.2},
      {"both", true, true, false, false, true, true, 0.2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTextRecord t = fastText();
    t.setFontEntryId(number);
    t.setRotationAngle(0.5);
    if (c.negativeWidth)
      t.setLengthMultiplier(-t.getLengthMultiplier());
    if (c.negativeHeight)
      t.setHeightMultiplier(-t.getHeightMultiplier());
    OdDgTextPropertyBlock b = t.textPropertyBlock();
    b.backwards = c.backwards;
    b.upsideDown = c.upsideDown;
    b.slant = 1;
    b.slantAngle = 0.2;
    t.setTextPropertyBlock(b);
    TraitsRecorder g(traits);
    ASSERT_TRUE(odDgDrawText(t, withFace, g));
    ASSERT_EQ(1u, g.count("text"));
    const Seen& x = g.seen.back();
    EXPECT_EQ(c.expectBackward, x.style.isBackward());
    EXPECT_EQ(c.expectUpsideDown, x.style.isUpsideDown());
    EXPECT_NEAR(c.obliquing, x.style.obliquingAngle(), 1e-12);
    // The text's rotation, never turned by its mirroring.
    EXPECT_TRUE(x.direction.isEqualTo(OdGeVector3d(std::cos(0.5), std::sin(0.5), 0), OdGeTol(1e-12)));
    EXPECT_TRUE(x.normal.isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-12)));
    EXPECT_TRUE(x.points[0].isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-12)));
  }
}

namespace
{
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
} // namespace

TEST(TextPrintFillColour, TheFillOverrideGivesItsOwnColourOrTheGreyOfTheOneGiven)
{
  OdDgPlotStyleData none;
  EXPECT_FALSE(none.hasGrayOverride());
  OdCmEntityColor c(200, 100, 0);
  EXPECT_FALSE(none.resolveFillColor(c, nullptr));
  EXPECT_EQ(OdCmEntityColor(200, 100, 0), c);
  EXPECT_TRUE(none.isTrivial());

  OdDgPlotStyleData grey;
  grey.setGrayOverride(OdDgPlotStyleData::kFillGray);
  EXPECT_TRUE(grey.hasGrayOverride());
  EXPECT_FALSE(grey.isTrivial());
  // 30 % of 200 and 59 % of 100: 119 in every channel.
  ASSERT_TRUE(grey.resolveFillColor(c, nullptr));
  EXPECT_EQ(OdCmEntityColor(119, 119, 119), c);
  OdCmEntityColor white(255, 255, 255);
  ASSERT_TRUE(grey.resolveFillColor(white, nullptr));
  EXPECT_EQ(OdCmEntityColor(255, 255, 255), white);
  // An index of the colour table is greyed through its RGB value.
  const OdCmEntityColor entry = OdDgColorTable::lookupTrueColor(nullptr, 3);
  OdCmEntityColor indexed;
  indexed.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 3u);
  ASSERT_TRUE(grey.resolveFillColor(indexed, nullptr));
  const OdUInt8 g = OdUInt8((30u * entry.red() + 59u * entry.green() + 11u * entry.blue()) / 100u);
  EXPECT_EQ(OdCmEntityColor(g, g, g), indexed);
  // So is one that names its index the other way.
  OdCmEntityColor aci;
  aci.setColor((OdUInt32(OdCmEntityColor::kByACI) << 24) | 3u);
  ASSERT_TRUE(grey.resolveFillColor(aci, nullptr));
  EXPECT_EQ(OdCmEntityColor(g, g, g), aci);
  // By level has no value of its own to grey.
  OdCmEntityColor byLevel(OdCmEntityColor::kByLayer);
  EXPECT_FALSE(grey.resolveFillColor(byLevel, nullptr));
  EXPECT_EQ(OdCmEntityColor(OdCmEntityColor::kByLayer), byLevel);

  OdDgPlotStyleData own;
  own.setGrayOverride(OdDgPlotStyleData::kColorRgb, 0x00FF20u);  // red in the low byte
  OdCmEntityColor replaced(1, 2, 3);
  ASSERT_TRUE(own.resolveFillColor(replaced, nullptr));
  EXPECT_EQ(OdCmEntityColor(0x20, 0xFF, 0x00), replaced);
  own.setGrayOverride(OdDgPlotStyleData::kColorIndex, 6);
  ASSERT_TRUE(own.resolveFillColor(replaced, nullptr));
  EXPECT_EQ(OdDgColorTable::lookupTrueColor(nullptr, 6), replaced);
  own.setGrayOverride(7, 6);  // a kind it does not know
  EXPECT_FALSE(own.resolveFillColor(replaced, nullptr));
  own.clearGrayOverride();
  EXPECT_FALSE(own.hasGrayOverride());
}

TEST_F(TextParts, APrintStylesFillColourFillsTheTextsPartsWhilePrinting)
{
  // A background box filled in colour 3 with a border in colour 4.
  OdDgTextRecord t = fastText();
  OdDgTextPropertyBlock b = t.textPropertyBlock();
  b.backgroundFlag = 1;
  b.backgroundFillColor = 3;
  b.backgroundBorderColor = 4;
  t.setTextPropertyBlock(b);
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(nullptr);
  const OdCmEntityColor fill = OdDgColorTable::lookupTrueColor(nullptr, 3);
  const OdUInt8 g = OdUInt8((30u * fill.red() + 59u * fill.green() + 11u * fill.blue()) / 100u);
  struct Case
  {
    const char* name;
    bool printing;       // through the print-style context
    OdUInt8 kind;
    OdUInt32 value;
    OdUInt32 expectedFill;
  } cases[] = {
      {"on screen", false, OdDgPlotStyleData::kColorIndex, 6, palette(3)},
      {"an index colour", true, OdDgPlotStyleData::kColorIndex, 6, palette(6)},
      {"an RGB colour", true, OdDgPlotStyleData::kColorRgb, 0x000040u, OdCmEntityColor(0x40, 0, 0).color()},
      {"grey", true, OdDgPlotStyleData::kFillGray, 0, OdCmEntityColor(g, g, g).color()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgText2d> e = dgtext::text2d(L"ABC");
    OdDgSymbologyCacheEntry entry;
    entry.plotStyle.setGrayOverride(c.kind, c.value);
    e->pushSymbologyCache(entry);
    ASSERT_TRUE(e->isSymbologyCacheInvalid());
    OdDgTextDrawParts p = parts();
    p.element = e.get();
    if (c.printing)
      p.context = print.get();
    TraitsRecorder rec(traits);
    ASSERT_TRUE(odDgDrawText(t, env, rec, &p));
    ASSERT_FALSE(rec.seen.empty());
    const Seen& box = rec.seen.front();
    ASSERT_EQ("polygon", box.kind);
    EXPECT_EQ(c.expectedFill, box.secondary);
    // The border keeps its own colour: the override is the fill's alone.
    EXPECT_EQ(palette(4), box.color);
  }
}

// A record that announces more enter-data fields than its bytes after the
// text hold keeps its text and drops the fields; a write keeps its length.
TEST(TextRecordRead, EnterDataFieldsTheRecordCannotHoldAreDropped)
{
  OdDgModuleScope module;
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgTextRecord fields = dgtext::textFields(L"ABCD", threeD);
    OdDgTextEditField field;
    field.startPosition = 1;
    field.length = 2;
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(eOk, fields.addEnterDataField(field));
    OdDgElementPtr e = threeD ? OdDgElementPtr(dgtext::elementOf<OdDgText3d>(17, fields).get())
                              : OdDgElementPtr(dgtext::elementOf<OdDgText2d>(17, fields).get());
    OdDgTextElement& t = dynamic_cast<OdDgTextElement&>(*e.get());
    ASSERT_EQ(4u, t.getEnterDataFieldCount());
    const std::size_t size = e->recordBytes().size();
    // The count follows the fixed fields: 64 bytes in 2D, 96 in 3D.
    const std::size_t countAt = OdDgTextRecord::kFieldsAt + (threeD ? 96 : 64);
    for (OdUInt16 announced : {OdUInt16(5), OdUInt16(0xFFFF)})
    {
      const OdUInt8 b[2] = {static_cast<OdUInt8>(announced), static_cast<OdUInt8>(announced >> 8)};
      ASSERT_TRUE(e->patchRecord(countAt, b, 2));
      OdDgTextRecord r;
      ASSERT_TRUE(r.read(*e)) << announced;
      EXPECT_EQ(0u, r.getEnterDataFieldCount());
      EXPECT_EQ(0u, t.getEnterDataFieldCount());
      EXPECT_EQ(OdString(L"ABCD"), t.getText());
    }
    ASSERT_EQ(eOk, t.setJustification(2));
    EXPECT_EQ(size, e->recordBytes().size());
    EXPECT_EQ(2, t.getJustification());
    EXPECT_EQ(OdString(L"ABCD"), t.getText());
  }
}

TEST(TextRecordRead, EnterDataFieldsAreSetRemovedAndAnsweredByIndex)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"ABCDEF");
  OdDgTextEditField a, b, c;
  a.startPosition = 1;
  a.length = 2;
  b.startPosition = 3;
  b.length = 2;
  b.justification = 4;
  c.startPosition = 5;
  c.length = 1;
  ASSERT_EQ(eOk, t->addEnterDataField(a));
  ASSERT_EQ(eOk, t->addEnterDataField(b));
  ASSERT_EQ(2u, t->getEnterDataFieldCount());
  // Past the count: three zero bytes, and nothing set or removed.
  for (OdUInt32 index : {2u, 5u})
  {
    const OdDgTextEditField none = t->getEnterDataField(index);
    EXPECT_EQ(0, none.startPosition);
    EXPECT_EQ(0, none.length);
    EXPECT_EQ(0, none.justification);
    EXPECT_EQ(eInvalidInput, t->setEnterDataField(index, c));
    EXPECT_EQ(eInvalidInput, t->removeEnterDataField(index));
  }
  ASSERT_EQ(2u, t->getEnterDataFieldCount());
  ASSERT_EQ(eOk, t->setEnterDataField(1, c));
  EXPECT_EQ(c.startPosition, t->getEnterDataField(1).startPosition);
  EXPECT_EQ(c.length, t->getEnterDataField(1).length);
  ASSERT_EQ(eOk, t->removeEnterDataField(0));
  ASSERT_EQ(1u, t->getEnterDataFieldCount());
  EXPECT_EQ(c.startPosition, t->getEnterDataField(0).startPosition);
  EXPECT_EQ(c.length, t->getEnterDataField(0).length);
  EXPECT_EQ(OdString(L"ABCDEF"), t->getText());
  // Every change keeps the record on whole words and the fields readable.
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(0u, t->recordBytes().size() % 2);
    ASSERT_EQ(eOk, t->addEnterDataField(b));
  }
  EXPECT_EQ(0u, t->recordBytes().size() % 2);
  ASSERT_EQ(4u, t->getEnterDataFieldCount());
  EXPECT_EQ(b.justification, t->getEnterDataField(3).justification);
  const std::size_t withFour = t->recordBytes().size();
  ASSERT_EQ(eOk, t->removeEnterDataField(3));
  ASSERT_EQ(eOk, t->addEnterDataField(b));
  // Taking a field out and putting it back gives the record its length.
  EXPECT_EQ(withFour, t->recordBytes().size());
}

// Changes gathered between beginFieldChanges and endFieldChanges give the
// record the same bytes as the same setters one by one; each setter still
// answers for itself, and readers meanwhile see the gathered fields.
TEST(TextRecordRead, GatheredChangesWriteWhatTheSettersWriteOneByOne)
{
  OdDgModuleScope module;
  auto fill = [](OdDgText2d& t) {
    OdDgTextEditField field;
    field.startPosition = 1;
    field.length = 2;
    EXPECT_EQ(eOk, t.addEnterDataField(field));
    EXPECT_EQ(eOk, t.setText(OdString(L"LONGER TEXT")));
    EXPECT_EQ(eOk, t.setHeightMultiplier(12.5));
    EXPECT_EQ(eOk, t.setLengthMultiplier(7.25));
    EXPECT_EQ(eOk, t.setJustification(5));
    EXPECT_EQ(eOk, t.setHeight(0.075));
    EXPECT_EQ(eOk, t.setItalicsFlag(true));
    // A refused value stays refused and leaves the rest.
    EXPECT_EQ(eInvalidInput, t.setEnterDataField(9, field));
  };
  OdSmartPtr<OdDgText2d> single = dgtext::text2d(L"AB");
  fill(*single);
  OdSmartPtr<OdDgText2d> gathered = dgtext::text2d(L"AB");
  const OdDgByteArray before = gathered->recordBytes();
  gathered->beginFieldChanges();
  fill(*gathered);
  EXPECT_EQ(before, gathered->recordBytes()) << "nothing is written before the end";
  EXPECT_EQ(OdString(L"LONGER TEXT"), gathered->getText());
  EXPECT_EQ(5, gathered->getJustification());
  EXPECT_EQ(eOk, gathered->endFieldChanges());
  EXPECT_EQ(single->recordBytes(), gathered->recordBytes());
  EXPECT_EQ(OdString(L"LONGER TEXT"), gathered->getText());
  EXPECT_DOUBLE_EQ(12.5, gathered->getHeightMultiplier());
  EXPECT_EQ(1u, gathered->getEnterDataFieldCount());
  // After the end, setters write at once again.
  ASSERT_EQ(eOk, gathered->setJustification(2));
  OdDgTextRecord stored;
  ASSERT_TRUE(stored.read(*gathered));
  EXPECT_EQ(2, stored.getJustification());
  EXPECT_NE(single->recordBytes(), gathered->recordBytes());
  EXPECT_EQ(eOk, gathered->endFieldChanges());
}

namespace
{
// A font reporting the ascent and descent it is given.
class MeasuredFont : public OdFont
{
public:
  double ascent = 0.0, descent = 0.0;
  int load(OdStreamBuf*) override { return 0; }
  int drawCharacterInContext(OdChar, OdGePoint2d&, OdGiCommonDraw*, const OdShxTextParams&) override { return 0; }
  int drawCharacter(OdChar, OdGePoint2d&, OdGiGeometry*, const OdShxTextParams&) override { return 0; }
  double getAbove() const override { return ascent; }
  double getBelow() const override { return descent; }
  OdUInt32 getAvailableCharacters(OdCharArray&) const override { return 0; }
  bool hasCharacter(OdChar) const override { return false; }
  void measureCharacter(OdChar, OdGePoint2d&, OdGePoint3d*, OdGePoint3d*, const OdShxTextParams&) override {}
};
} // namespace

// A vertical text's cell is the font's full height per ascent: a font
// without an ascent (none or not a number) measures as one of ascent 1,
// so that no box height becomes infinite or not a number; a negative one
// counts by its size.
TEST(TextFontMetrics, AFontWithoutAnAscentMeasuresAsOneOfAscentOne)
{
  const struct
  {
    double ascent, descent, above, below;
  } cases[] = {
      {0.8, 0.2, 0.8, 0.2},
      {0.0, 0.25, 1.0, 0.25},
      {-0.5, -0.25, 0.5, 0.25},
      {std::nan(""), 0.5, 1.0, 0.5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.ascent);
    OdSmartPtr<MeasuredFont> measured = OdRxObjectImpl<MeasuredFont>::createObject();
    measured->ascent = c.ascent;
    measured->descent = c.descent;
    OdDgTextFont font;
    font.font = measured.get();
    EXPECT_DOUBLE_EQ(font.above(), c.above);
    EXPECT_DOUBLE_EQ(font.below(), c.below);
  }
}

// A change gathered for a later write answers as the same change written
// at once: a long text that one font stores in a narrow form and another
// only in a wide one is refused the other font either way, and the
// gathered fields keep the font they had.
TEST(TextRecordRead, GatheredChangesRefuseAFontTheTextCannotBeStoredIn)
{
  OdDgModuleScope module;
  int taken = 0, refused = 0;
  for (wchar_t c : {L'A', L'\x00E9', L'\x20AC'})
    for (OdUInt32 font : {0u, 1u, 255u, 256u, 1023u, 1024u, 2000u})
    {
      const OdString longText(std::wstring(40000, c).c_str());
      // A font above 1023 keeps accented Latin characters one byte each;
      // the lower ones store them in the wide form.
      OdSmartPtr<OdDgText2d> single = dgtext::text2d(L"AB");
      ASSERT_EQ(eOk, single->setFontEntryId(1024));
      if (single->setText(longText) != eOk)
        continue;
      OdSmartPtr<OdDgText2d> gathered = dgtext::text2d(L"AB");
      ASSERT_EQ(eOk, gathered->setFontEntryId(1024));
      gathered->beginFieldChanges();
      ASSERT_EQ(eOk, gathered->setText(longText));
      const OdUInt32 fontBefore = gathered->getFontEntryId();
      const OdResult a = single->setFontEntryId(font);
      const OdResult b = gathered->setFontEntryId(font);
      EXPECT_EQ(a, b) << "character " << int(c) << ", font " << font;
      EXPECT_EQ(b == eOk ? font : fontBefore, gathered->getFontEntryId()) << "character " << int(c) << ", font " << font;
      ++(b == eOk ? taken : refused);
      EXPECT_EQ(eOk, gathered->endFieldChanges());
      EXPECT_EQ(single->recordBytes(), gathered->recordBytes()) << "character " << int(c) << ", font " << font;
    }
  // The cases hold both answers.
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// The cheap check of a gathered change agrees with the bytes a write
// would make, for texts that fit and texts that no longer do.
TEST(TextRecordRead, StorableFieldsAgreeWithTheirBytes)
{
  int storable = 0, refused = 0;
  for (wchar_t c : {L'x', L'\x00E9', L'\x20AC'})
    for (std::size_t length : {std::size_t(2), std::size_t(30000), std::size_t(40000)})
      for (OdUInt32 font : {0u, 300u, 1024u})
      {
        OdDgTextRecord r = OdDgTextRecord::newRecord(false);
        r.setFontEntryId(1024);
        if (r.setText(OdString(std::wstring(length, c).c_str())) != eOk)
          continue;
        r.setFontEntryId(font);
        const bool bytes = !r.toBytes().empty();
        EXPECT_EQ(bytes, r.canStoreFields()) << length << " of " << int(c) << ", font " << font;
        ++(bytes ? storable : refused);
      }
  EXPECT_GT(storable, 0);
  EXPECT_GT(refused, 0);
}

// A text found storable when it was set is checked again under the code
// page its block names afterwards: an accented text of one byte a
// character in Windows Latin takes two in UTF-8, and the wide form of a
// long one outgrows the record.
TEST(TextRecordRead, StorableFieldsFollowTheCodePageTheBlockNamesAfterTheText)
{
  const OdString accented(std::wstring(40000, L'\x00E9').c_str());
  for (bool keepPage : {true, false})
  {
    OdDgTextRecord r = OdDgTextRecord::newRecord(false);
    r.setFontEntryId(1);
    CDGTextParams block = r.textPropertyBlock();
    block.codePageFlag = 1;
    block.codePage = 1252;
    ASSERT_EQ(eOk, r.setTextPropertyBlock(block));
    ASSERT_EQ(eOk, r.setText(accented));
    EXPECT_TRUE(r.canStoreFields());
    if (!keepPage)
    {
      block.codePageFlag = 0;
      ASSERT_EQ(eOk, r.setTextPropertyBlock(block));
    }
    const bool bytes = !r.toBytes().empty();
    EXPECT_EQ(keepPage, bytes);
    EXPECT_EQ(bytes, r.canStoreFields()) << "page kept: " << keepPage;
  }
}
