// Multi-line text contents from DGN texts: each inline code appears only
// where the text differs from the format in force, the tab stops of a node,
// and the drawing text style a multi-line text takes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TextTestKit.h"
#include "OdDbSymbolTable.h"
#include "text/DgnTextFormat.h"

using namespace TD_DGN_IMPORT;

namespace
{
class TextFormat : public texttest::TextDrawings
{
protected:
  // The state a text leaves behind: what a following text equal to it
  // compares with.
  TextFormatState stateAfter(const OdDgTextElement* t)
  {
    TextFormatState s;
    s.fontName = L"none";
    formatTextFragment(t, s);
    return s;
  }
};

struct FragmentCase
{
  const char* name;
  // Changes the text after the state was taken from it as first made.
  std::function<void(OdDgText2d&, TextFormatState&)> change;
  const wchar_t* expected;
};

TEST_F(TextFormat, EachCodeAppearsOnlyWhereTheTextDiffersFromTheState)
{
  const FragmentCase cases[] = {
      {"same format: only the characters", [](OdDgText2d&, TextFormatState&) {}, L"ab"},
      {"two line feeds", [](OdDgText2d& t, TextFormatState&) { t.setAttributeExtByte7(2); }, L"ab\\P\\P"},
      {"backslash doubled", [](OdDgText2d& t, TextFormatState&) { t.setText(L"a\\b"); }, L"a\\\\b"},
      {"taller: relative height", [](OdDgText2d& t, TextFormatState& s) { s.height = 2.0; t.setCharacterHeight(3.0); t.setCharacterWidth(6.0); s.widthFactor = 2.0; },
       L"\\H1.500000x;ab"},
      {"lower again", [](OdDgText2d& t, TextFormatState& s) { s.height = 3.0; t.setCharacterHeight(2.0); t.setCharacterWidth(4.0); },
       L"\\H0.666667x;ab"},
      {"slant in degrees", [](OdDgText2d& t, TextFormatState&) { t.setSlantAngle(0.2); }, L"\\Q11.459156;ab"},
      {"width factor", [](OdDgText2d& t, TextFormatState&) { t.setCharacterWidth(6.0); }, L"\\W3.000000;ab"},
      {"underline on", [](OdDgText2d& t, TextFormatState&) { t.setUnderlineFlag(true); }, L"\\Lab"},
      {"overline off", [](OdDgText2d&, TextFormatState& s) { s.overline = true; }, L"\\oab"},
      {"factor spacing", [](OdDgText2d& t, TextFormatState&) { t.setCharacterSpacing(OdDgTextProperties::kSpacingFactor, 2.0); },
       L"\\T2.000000;ab"},
      {"bold in the same TrueType font", [](OdDgText2d& t, TextFormatState&) { t.setBoldFlag(true); },
       L"\\fDejaVu Sans|b1|i0|c238|p0;ab"},
      {"character set of the code page", [](OdDgText2d& t, TextFormatState& s) { t.setCodePage(30); s.italic = true; },
       L"\\fDejaVu Sans|b0|i0|c002|p0;ab"},
  };
  for (const FragmentCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgText2d> t = text(L"ab", 2.0, 4.0, trueTypeFont);
    TextFormatState s = stateAfter(t.get());
    c.change(*t, s);
    EXPECT_EQ(OdString(c.expected), formatTextFragment(t.get(), s));
    // The state now is the text's: the same text again gives no code.
    OdString plain = t->getText();
    plain.replace(L"\\", L"\\\\");
    for (OdUInt8 i = 0; i < t->getAttributeExtByte7(); ++i)
      plain += L"\\P";
    EXPECT_EQ(plain, formatTextFragment(t.get(), s));
  }
}

TEST_F(TextFormat, FontCodesFollowTheFontKindAndWhetherAnImportRuns)
{
  OdSmartPtr<OdDgText2d> t = text(L"x", 2.0, 2.0, shxFont);
  TextFormatState s = stateAfter(t.get());
  s.fontName = L"other";
  // No import: an SHX font gives no code, yet the state takes the name.
  EXPECT_EQ(OdString(L"x"), formatTextFragment(t.get(), s));
  EXPECT_EQ(OdString(L"simplex"), s.fontName);
  s.fontName = L"other";
  {
    texttest::ImportScope import;
    EXPECT_EQ(OdString(L"\\Fsimplex.shx;x"), formatTextFragment(t.get(), s));
  }
  // A TrueType font change writes its whole code.
  OdSmartPtr<OdDgText2d> tt = text(L"y", 2.0, 2.0, trueTypeFont);
  EXPECT_EQ(OdString(L"\\fDejaVu Sans|b0|i0|c238|p0;y"), formatTextFragment(tt.get(), s));
}

TEST_F(TextFormat, ZeroLengthTextsTrackByOneUnlessTheSpacingIsAFactor)
{
  OdSmartPtr<OdDgText2d> t = text(L"z", 2.0, 0.0, shxFont);
  TextFormatState s = stateAfter(t.get());
  t->setCharacterSpacing(OdDgTextProperties::kSpacingAbsolute, 5.0);
  EXPECT_EQ(OdString(L"z"), formatTextFragment(t.get(), s));
  EXPECT_EQ(1.0, s.tracking);
  t->setCharacterSpacing(OdDgTextProperties::kSpacingFactor, 1.5);
  EXPECT_EQ(OdString(L"\\T1.500000;z"), formatTextFragment(t.get(), s));
}

TEST_F(TextFormat, TabStopsAreSortedTrimmedAndTakenFromTheFirstTextThatHasThem)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    std::vector<double> own, first, second;
    const wchar_t* expected;
  } cases[] = {
      {{10, 2.5, 30.25}, {}, {}, L"\\pt 2.5,10,30.25;"},
      {{}, {}, {5, 2}, L"\\pt 2,5;"},
      {{1}, {7}, {5}, L"\\pt 1;"},
      {{0, inf, 3}, {}, {}, L"\\pt 0,3;"},
      {{inf}, {}, {}, L""},
      {{}, {}, {}, L""},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgText2d> a = childText(L"a", 1.0, 1.0, shxFont);
    OdSmartPtr<OdDgText2d> b = childText(L"b", 1.0, 1.0, shxFont);
    a->setTabStops(c.first);
    b->setTabStops(c.second);
    OdSmartPtr<OdDgTextNode2d> n = node({OdDgElementPtr(a.get()), OdDgElementPtr(b.get())}, 1.0, 1.0);
    n->setTabStops(c.own);
    EXPECT_EQ(OdString(c.expected), formatTextNodeTabStops(n.get()));
  }
}

TEST_F(TextFormat, TheStyleSeedsTheStateAndIsSharedByFontAndDirection)
{
  OdSmartPtr<OdDgText2d> italic = text(L"i", 2.0, 3.0, trueTypeFont);
  italic->setSlantFlag(true);
  TextFormatState s;
  const OdDbObjectId a = getMTextStyleForText(italic.get(), db.get(), s, false, 0.0);
  EXPECT_FALSE(a.isNull());
  EXPECT_TRUE(s.italic);
  EXPECT_EQ(0.0, s.oblique);
  EXPECT_DOUBLE_EQ(2.0, s.height);
  EXPECT_DOUBLE_EQ(1.5, s.widthFactor);
  EXPECT_EQ(OdString(L"DejaVu Sans"), s.fontName);

  // A slanted vertical text keeps its slant in the state only.
  OdSmartPtr<OdDgText2d> vertical = text(L"v", 2.0, 2.0, shxFont);
  vertical->setVerticalFlag(true);
  vertical->setSlantAngle(15.0 * M_PI / 180.0);
  TextFormatState sv;
  getMTextStyleForText(vertical.get(), db.get(), sv, false, 0.0);
  EXPECT_NEAR(15.0 * M_PI / 180.0, sv.oblique, 1e-12);
  EXPECT_FALSE(sv.italic);

  // Two SHX texts that differ in height only share one style.
  OdSmartPtr<OdDgText2d> low = text(L"l", 1.0, 1.0, shxFont);
  OdSmartPtr<OdDgText2d> high = text(L"h", 5.0, 5.0, shxFont);
  TextFormatState s1, s2;
  const OdDbObjectId lowStyle = getMTextStyleForText(low.get(), db.get(), s1, false, 0.0);
  EXPECT_EQ(lowStyle, getMTextStyleForText(high.get(), db.get(), s2, false, 0.0));
  EXPECT_DOUBLE_EQ(5.0, s2.height);
  // The given size wins over the text's own height.
  TextFormatState s3;
  getMTextStyleForText(low.get(), db.get(), s3, false, 4.0);
  EXPECT_DOUBLE_EQ(4.0, s3.height);
  // Neither database: nothing, the state untouched.
  OdSmartPtr<OdDgText2d> loose = childText(L"q", 1.0, 1.0, shxFont);
  // The defaults gave it their database; it is to have none.
  loose->setDatabase(nullptr);
  TextFormatState untouched;
  untouched.height = 7.0;
  EXPECT_TRUE(getMTextStyleForText(loose.get(), nullptr, untouched, false, 0.0).isNull());
  EXPECT_EQ(7.0, untouched.height);
}
} // namespace

namespace
{
TEST_F(TextFormat, ColourCodesFollowTheKindOfTheTextsColour)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgText2d&, TextFormatState&)> change;
    const wchar_t* expected;
    bool trueColour;
  } cases[] = {
      {"a palette colour after a true colour", [](OdDgText2d& t, TextFormatState& s) {
         t.setColorIndex(3);
         s.trueColour = true;
         s.rgb = 0x00FF00;
       },
       L"\\c255;ab", true},
      {"another palette colour", [](OdDgText2d& t, TextFormatState&) { t.setColorIndex(5); }, L"\\c16711935;ab", true},
      {"an off-palette colour", [](OdDgText2d& t, TextFormatState&) { t.setColor(0x123457, false); }, L"\\c1193047;ab", true},
      {"by level after a true colour", [](OdDgText2d& t, TextFormatState&) { t.setColorIndex(0xFFFFFFFF); }, L"\\C256;ab", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgText2d> t = text(L"ab", 2.0, 4.0, trueTypeFont);
    TextFormatState s = stateAfter(t.get());
    c.change(*t, s);
    EXPECT_EQ(std::string(OdString(c.expected).toUtf8()), std::string(formatTextFragment(t.get(), s).toUtf8()));
    EXPECT_EQ(c.trueColour, s.trueColour);
    // Of index and value, the one that does not apply is kept as 0.
    EXPECT_EQ(0, c.trueColour ? s.colourIndex : s.rgb);
    EXPECT_EQ(OdString(L"ab"), formatTextFragment(t.get(), s));
  }
}
} // namespace
