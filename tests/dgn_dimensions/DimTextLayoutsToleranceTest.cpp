// The tolerance layouts of one unit (equal, stacked, limits) and the
// dual-unit layout: the texts they build, where they place each part, what
// they draw and the boxes they answer. No real drawing's dimension uses
// these settings, so every case is a fixture made here.
#include <gtest/gtest.h>

#include "DimensionDrawSetUp.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DimStringDraw.h"
#include "ToleranceLayoutWithExtra.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimSegmentDraw.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsDual.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"

namespace
{
// Absolute tolerance for the coordinates, sizes and line ends compared below. The fixtures use
// sizes near 1, so a wrong gap or half height exceeds it by far.
constexpr double kTol = 1e-9;

using dimdraw::narrow;
using dimdraw::point;
using dimdraw::StringDraw;

// A size-arrow dimension from (0, 0) to (10, 0), text 1 by 1 in font 3, two
// decimals that keep their zeros, text gap 0.5; changed by `edit`.
OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit = {})
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  // The record is edited through this local and takes effect on the element only when
  // setDimensionRecord gets it back at the end.
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  f.textFontEntryId = 3;
  f.geometryDistances[2] = 0.5;
  // With this value the primary unit prints two decimals and the secondary unit one: a length of
  // 10 reads 10.00 and, at 1000 to one, 10000.0.
  f.accuracy = (130 << 8) | 129;
  // Bit 24 shows in the secondary unit: with it the row keeps its zero, as in 10000.0. The radius
  // fixture near the end leaves it out and reads 5000.
  f.dimFlags = 1u << 3 | 1u << 4 | 1u << 24;
  EXPECT_EQ(r.appendPoint(point(0, 0)), eOk);
  EXPECT_EQ(r.appendPoint(point(10, 0)), eOk);
  // The edit runs after both points are appended, because edits such as pointText reach for point
  // 1. It also sees the default flags, so it can add bits to them. An empty function leaves the
  // defaults.
  if (edit)
    edit(r);
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  return dim;
}

// A tolerance option with text size `size`, upper and lower values.
void setTolerance(OdDgDimension& dim, double size, double upper, double lower, OdUInt32 font = 0)
{
  OdSmartPtr<OdDgDimOptionTolerance> t = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
  t->setValue(0, size);
  t->setValue(1, size);
  t->setValue(2, lower);
  t->setValue(3, upper);
  t->setFontEntryId(font);
  dim.setOption(t.get());
}

// Returns an edit that replaces two three-bit fields of the template flags, the prefix at bits 12
// to 14 and the suffix at bits 16 to 18. Both are cleared first, so a symbol already there cannot
// mix with the new one. For example symbols(2, 1) sets 0x2000 and 0x10000. Arguments must stay
// within 0 to 7 or they spill into neighbouring bits. Code 1 prints as %%c and code 2 as R.
auto symbols(OdUInt32 prefix, OdUInt32 suffix)
{
  // Captured by value, since the edit is run after this function has returned.
  return [=](EDimension& r) {
    r.setTemplateFlags((r.getTemplateFlags() & ~(7u << 12 | 7u << 16)) | prefix << 12 | suffix << 16);
  };
}

// Returns an edit that sets one text of point 1, the second of the fixture's two points. A star in
// the text gives way to the number, so "low *" reads "low 0.10"; a text without a star replaces
// the number altogether. Only the pointer is captured, so the characters must outlive the edit, as
// string literals do.
auto pointText(int which, const char* text)
{
  return [=](EDimension& r) { r.point(1).setText(which, OdString(text)); };
}

// The option's settings whose stored places are not known, given here.
struct Extra
{
  // The cases fill this struct by position, so the member order counts: {0, 0, '~', '(', 0} is two
  // margins, then the plus-minus, prefix and suffix characters. A character of 0 means none is
  // set.
  double leftMargin = 0.0, separatorMargin = 0.0;
  OdInt32 plusMinus = 0, prefix = 0, suffix = 0;
  bool showSignForZero = false;
};
// Works on its own copy of the settings and returns it. The six fields are overwritten even when
// Extra holds only defaults, while the others, such as sizes and values, pass through as they
// came.
OdDgDimToleranceSettings withExtra(OdDgDimToleranceSettings s, const Extra& e)
{
  s.leftMargin = e.leftMargin;
  s.separatorMargin = e.separatorMargin;
  s.plusMinusChar = e.plusMinus;
  s.prefixChar = e.prefix;
  s.suffixChar = e.suffix;
  s.showSignForZero = e.showSignForZero;
  return s;
}

using Equal = ToleranceLayoutWithExtra<OdDgDimEqualToleranceOneUnitTextImpl, Extra>;
using Stacked = ToleranceLayoutWithExtra<OdDgDimStackToleranceOneUnitTextImpl, Extra>;
using Limits = ToleranceLayoutWithExtra<OdDgDimLimitToleranceOneUnitTextImpl, Extra>;

using dimdraw::compute;
using dimdraw::expectAnchor;
using dimdraw::H;
using dimdraw::T;
using dimdraw::W;

// Each test gets a fresh fixture, so the module scope is set up before the test body and ends
// after the body's dimensions and layouts are gone.
class DimTolLayouts : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// --- The factory ---------------------------------------------------------------

TEST_F(DimTolLayouts, TheFactoryMakesTheLayoutOfEachKind)
{
  struct Case
  {
    const char* name;
    OdUInt32 flags;
    double upper, lower;
    bool secondary;
    OdInt32 kind;
  };
  // Flag bit 7 asks for a tolerance, and the values then choose the layout: 0.1 and 0.1 give the
  // equal one, 0.1 and 0.2 the stacked one. Adding bit 8 gives limits even though both values are
  // the same. The dual case uses bit 6 together with option 10.
  const Case cases[] = {
    {"equal", 1u << 7, 0.1, 0.1, false, kDgDimEqualToleranceOneUnitText},
    {"stacked", 1u << 7, 0.1, 0.2, false, kDgDimStackToleranceOneUnitText},
    {"limits", 1u << 7 | 1u << 8, 0.1, 0.1, false, kDgDimLimitToleranceOneUnitText},
    {"dual", 1u << 6, 0.0, 0.0, true, kDgDimSimpleDoubleUnitText},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) { r.setDimFlags(r.getDimFlags() | c.flags); });
    // An upper value of 0 marks a case without a tolerance option, here the dual one.
    if (c.upper != 0.0)
      setTolerance(*dim, 0.5, c.upper, c.lower);
    if (c.secondary)
      dim->setOption(OdDgDimOption::createObject(10).get());
    OdDgDimTextDrawCreator creator;
    OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
    EXPECT_EQ(layout->getLayoutKind(), c.kind);
    EXPECT_EQ(layout->isDualUnit(), c.secondary);
    // No drawing is passed, so texts and extents have to come out without one. The multiplier 0.0
    // stands for no multiplier, and the value keeps its size.
    EXPECT_TRUE(layout->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0));
    EXPECT_TRUE(layout->getExtents().isValidExtents());
  }
}

// --- Equal tolerance ---------------------------------------------------------------

TEST_F(DimTolLayouts, EqualToleranceTexts)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    Extra extra;
    bool option;
    const char* value;
    const char* tolerance;
  };
  // A plus-minus character of 0 falls back to the code %%p, and a suffix of 0 adds nothing, so '~'
  // with '(' gives "(~0.10". The dimension's prefix symbol goes before the value but its suffix
  // goes behind the tolerance: "R10.00" and "%%p0.10%%c". Without the option the tolerance still
  // prints, as zero.
  const Case cases[] = {
    {"plain", {}, {}, true, "10.00", "%%p0.10"},
    {"no option", {}, {}, false, "10.00", "%%p0.00"},
    {"plus-minus 0 with a prefix character", {}, {0, 0, 0, '(', ')'}, true, "10.00", "(%%p0.10)"},
    {"own plus-minus character", {}, {0, 0, '~', '(', 0}, true, "10.00", "(~0.10"},
    {"dimension symbols", symbols(2, 1), {}, true, "R10.00", "%%p0.10%%c"},
    {"lower tolerance text only", pointText(CDGDimensionPoint::kPrimaryLower, "low *"), {}, true, "10.00",
     "%%plow 0.10"},
    {"upper text before the lower", [](EDimension& r) {
       // Both texts are set and the upper one wins. It holds no star, so the number 0.10
       // disappears and the tolerance reads "%%pup".
       r.point(1).setText(CDGDimensionPoint::kPrimaryUpper, OdString("up"));
       r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString("low"));
     }, {}, true, "10.00", "%%pup"},
    {"primary text", pointText(CDGDimensionPoint::kPrimary, "<*>"), {}, true, "<10.00>", "%%p0.10"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.edit);
    if (c.option)
      setTolerance(*dim, 0.5, 0.1, 0.1);
    Equal layout;
    // Set before compute, which is where the texts are built from the settings.
    layout.extra = c.extra;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(T(layout.valueBlock()), c.value);
    EXPECT_EQ(T(layout.toleranceBlock()), c.tolerance);
  }
}

// Checks both ways round: the lower of the two blocks is centred on the higher, which stands on
// the base line. With a tolerance of height 2 beside a value of height 1, the value is raised by
// 0.5 and the tolerance stays at 0. With a tolerance of height 0.5, the tolerance is raised by
// 0.25 instead.
TEST_F(DimTolLayouts, EqualTolerancePlacesTheLowerPartOnTheMiddleOfTheHigher)
{
  struct Case
  {
    const char* name;
    double size, margin;
  };
  const Case cases[] = {{"lower tolerance", 0.5, 0.0}, {"higher tolerance", 2.0, 0.25}, {"same", 1.0, 0.5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension();
    setTolerance(*dim, c.size, 0.1, 0.1);
    Equal layout;
    layout.extra.leftMargin = c.margin;
    compute(layout, *dim, 10.0);
    const double hv = H(layout.valueBlock()), ht = H(layout.toleranceBlock());
    EXPECT_NEAR(ht, c.size, kTol);
    // The higher block sets the row's height, so one of the two offsets derived from it is 0, and
    // both are when the heights match.
    const double M = std::max(hv, ht);
    expectAnchor(layout.valueAnchor(), 0.0, (M - hv) / 2, "value");
    expectAnchor(layout.toleranceAnchor(), W(layout.valueBlock()) + c.margin, (M - ht) / 2, "tolerance");
    // Here and in getHeight, true asks about the value part alone and false about the whole text.
    // The left margin therefore counts in the second edge but not in the first.
    EXPECT_NEAR(layout.getRightEdge(true), W(layout.valueBlock()), kTol);
    EXPECT_NEAR(layout.getRightEdge(false), layout.toleranceAnchor().x + W(layout.toleranceBlock()), kTol);
    // The top of the value: with a higher tolerance, half the sum of both
    // heights.
    EXPECT_NEAR(layout.getHeight(true), hv > ht ? hv : (hv + ht) / 2, kTol);
    EXPECT_NEAR(layout.getHeight(false), M, kTol);
  }
}

// --- Stacked tolerance ------------------------------------------------------------

TEST_F(DimTolLayouts, StackedToleranceTexts)
{
  struct Case
  {
    const char* name;
    double upper, lower;
    bool showSignForZero;
    const char* upperText;
    const char* lowerText;
  };
  // The lower value is held as an amount to subtract: 0.05 prints -0.05, and -0.05 prints +0.05.
  // Zero has no sign unless showSignForZero is set; then the upper line reads +0.00 and the lower
  // -0.00, so each line keeps its own sign.
  const Case cases[] = {
    {"signs", 0.1, 0.05, false, "+0.10", "-0.05"},
    {"zero upper", 0.0, 0.05, false, "0.00", "-0.05"},
    {"zero upper with the sign", 0.0, 0.05, true, "+0.00", "-0.05"},
    {"zero lower with the sign", 0.1, 0.0, true, "+0.10", "-0.00"},
    {"negative lower is a plus", 0.1, -0.05, false, "+0.10", "+0.05"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension();
    setTolerance(*dim, 0.5, c.upper, c.lower);
    Stacked layout;
    layout.extra.showSignForZero = c.showSignForZero;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(T(layout.valueBlock()), "10.00");
    EXPECT_EQ(T(layout.upperBlock()), c.upperText);
    EXPECT_EQ(T(layout.lowerBlock()), c.lowerText);
  }
  // Texts of the point replace each line's number.
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) {
    // The star takes the number together with its sign, so "u*" becomes "u+0.10" rather than
    // "u0.10".
    r.point(1).setText(CDGDimensionPoint::kPrimaryUpper, OdString("u*"));
    r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString("l*"));
  });
  setTolerance(*dim, 0.5, 0.1, 0.05);
  Stacked layout;
  compute(layout, *dim, 10.0);
  EXPECT_EQ(T(layout.upperBlock()), "u+0.10");
  EXPECT_EQ(T(layout.lowerBlock()), "l-0.05");
}

// Recomputes every position from the sizes and compares it slot by slot. The row reads value,
// tolerance prefix, the two stacked lines, tolerance suffix, dimension suffix. Value and stack
// share one middle height, and the taller of them stands on the base line.
TEST_F(DimTolLayouts, StackedToleranceAnchors)
{
  struct Case
  {
    const char* name;
    // Here t is the tolerance text size, g the gap between the two lines and m the margin between
    // the value and the stack.
    double t, g, m;
    OdInt32 prefix, suffix;
    OdUInt32 suffixSymbol;
  };
  // The value is 1 high, so its half height is 0.5. The stacks have half heights 1.25, 0.5 and
  // 0.375, which covers a stack that is taller, equal and lower.
  const Case cases[] = {
    {"stack taller", 1.0, 0.5, 0.25, '[', ']', 1},
    {"half heights equal", 0.25, 0.5, 0.0, 0, 0, 0},
    {"value taller", 0.25, 0.25, 0.5, '[', 0, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(symbols(0, c.suffixSymbol));
    setTolerance(*dim, c.t, 0.1, 0.2);
    Stacked layout;
    layout.extra.separatorMargin = c.g;
    layout.extra.leftMargin = c.m;
    layout.extra.prefix = c.prefix;
    layout.extra.suffix = c.suffix;
    compute(layout, *dim, 10.0);
    // The total stack height S is two lines and one gap: 2 * 1 + 0.5 = 2.5 in the first case. The
    // width ratio a and the text height h are both 1 in this fixture.
    const double S = 2 * c.t + c.g, a = 1.0, h = 1.0;
    EXPECT_NEAR(layout.stackHeight(), S, kTol);
    // The tolerance's prefix and suffix characters are as high as the whole stack and widen with
    // it, so in the first case each bracket takes 2.5 units. An absent character takes no room.
    const double p = c.prefix ? S * a : 0.0, q = c.suffix ? S * a : 0.0;
    const double wv = W(layout.valueBlock()), hv = H(layout.valueBlock());
    // Both lines start at the same x, and the wider one decides where the suffix begins.
    const double ws = std::max(W(layout.upperBlock()), W(layout.lowerBlock()));
    const double x1 = wv + c.m, x2 = x1 + p, x3 = x2 + ws, x4 = x3 + q;
    // Half heights of the value and of the stack, measured from the middle they share; the larger
    // one decides which part rests at 0.
    const double dv = hv / 2, ds = c.g / 2 + c.t;
    using L = OdDgDimStackToleranceOneUnitTextImpl;
    // Equal half heights go to the second branch, where the results are the same: with t 0.25 and
    // g 0.5 the upper line lands at 0.75 and the lower at 0 by either set of formulas.
    if (ds > dv)
    {
      // The value is lifted to the stack's middle: 1.25 - 0.5 = 0.75 in the first case. The
      // dimension suffix, also 1 high, lands at the same height.
      expectAnchor(layout.anchor(L::kValueSlot), 0, ds - dv, "value");
      expectAnchor(layout.anchor(L::kTolerancePrefixSlot), x1, 0, "prefix");
      expectAnchor(layout.anchor(L::kUpperSlot), x2, c.t + c.g, "upper");
      expectAnchor(layout.anchor(L::kLowerSlot), x2, 0, "lower");
      expectAnchor(layout.anchor(L::kToleranceSuffixSlot), x3, 0, "suffix");
      expectAnchor(layout.anchor(L::kSuffixSlot), x4, ds - h / 2, "dimension suffix");
    }
    else
    {
      // Now the value rests at 0 and the stack is lifted. With t and g at 0.25 the brackets and
      // the lower line sit at 0.125 and the upper line at 0.625, leaving 0.125 free above and
      // below.
      expectAnchor(layout.anchor(L::kValueSlot), 0, 0, "value");
      expectAnchor(layout.anchor(L::kTolerancePrefixSlot), x1, dv - ds, "prefix");
      expectAnchor(layout.anchor(L::kUpperSlot), x2, c.g / 2 + h / 2, "upper");
      expectAnchor(layout.anchor(L::kLowerSlot), x2, h / 2 - c.g / 2 - c.t, "lower");
      expectAnchor(layout.anchor(L::kToleranceSuffixSlot), x3, dv - ds, "suffix");
      expectAnchor(layout.anchor(L::kSuffixSlot), x4, 0, "dimension suffix");
    }
    // The value part: the value and the dimension suffix.
    const std::string suffix = narrow(layout.dimensionSuffix());
    // The code %%c is three characters in the string but is measured as the single sign it stands
    // for, so both symbols are one text width wide.
    const double suffixWidth = c.suffixSymbol == 1 ? 1.0 : c.suffixSymbol == 2 ? 1.0 : 0.0;
    EXPECT_EQ(suffix, c.suffixSymbol == 1 ? "%%c" : c.suffixSymbol == 2 ? "R" : "");
    // The dimension suffix belongs to the value part although it stands behind the tolerance, so
    // with one present the value's right edge is the edge of the whole text. Without one it ends
    // at the value's own width.
    EXPECT_NEAR(layout.getRightEdge(true), c.suffixSymbol ? x4 + suffixWidth : wv, kTol);
    const OdGeExtents3d e = layout.getExtents();
    EXPECT_NEAR(e.maxPoint().x, c.suffixSymbol ? x4 + suffixWidth : std::max(x3 + q, x2 + ws), kTol);
    EXPECT_NEAR(layout.getRightEdge(false), e.maxPoint().x, kTol);
  }
}

TEST_F(DimTolLayouts, StackedToleranceFonts)
{
  struct Case
  {
    const char* name;
    OdUInt32 optionFont, blockFont;
  };
  const Case cases[] = {{"font 0 takes the text font", 0, 3}, {"own font", 7, 7}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension();
    setTolerance(*dim, 0.5, 0.1, 0.2, c.optionFont);
    Stacked layout;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(layout.valueBlock().fontEntryId, 3u);
    EXPECT_EQ(layout.upperBlock().fontEntryId, c.blockFont);
    EXPECT_EQ(layout.lowerBlock().fontEntryId, c.blockFont);
    EXPECT_NEAR(layout.upperBlock().textHeight, 0.5, kTol);
    // These are the lines' own number settings. The lower line holds -1 as its sign for zero even
    // though its value here is 0.2 and showSignForZero is off.
    EXPECT_FALSE(layout.upperBlock().showZeroMaster);
    EXPECT_EQ(layout.lowerBlock().zeroSign, -1);
  }
}

// Fixes the drawing order, which differs from the reading order: first the value and the two
// lines, then the tolerance's prefix and suffix, and last the dimension's suffix.
TEST_F(DimTolLayouts, StackedToleranceDrawsBlocksThenSymbols)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension(symbols(0, 2));
  setTolerance(*dim, 0.5, 0.1, 0.2);
  Stacked layout;
  layout.extra.prefix = '[';
  layout.extra.suffix = ']';
  StringDraw wd;
  // The same drawing goes to compute and to draw, so the texts are measured and drawn for one
  // target.
  compute(layout, *dim, 10.0, &wd);
  EXPECT_TRUE(layout.draw(*dim, &wd, OdGePoint3d(1, 2, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  const std::vector<std::string> expected = {"10.00", "+0.10", "-0.20", "[", "]", "R"};
  EXPECT_EQ(wd.geo.texts, expected);
  using L = OdDgDimStackToleranceOneUnitTextImpl;
  // Stops the test on a mismatch, because fixed indexes into the positions follow.
  ASSERT_EQ(wd.geo.positions.size(), expected.size());
  // With the text direction along x, a drawn position is the origin (1, 2) plus the slot's anchor.
  // Index 3 is the bracket and index 5 the dimension suffix.
  EXPECT_NEAR(wd.geo.positions[3].x, 1 + layout.anchor(L::kTolerancePrefixSlot).x, kTol);
  EXPECT_NEAR(wd.geo.positions[5].x, 1 + layout.anchor(L::kSuffixSlot).x, kTol);
  EXPECT_NEAR(wd.geo.positions[5].y, 2 + layout.anchor(L::kSuffixSlot).y, kTol);
}

// --- Limits --------------------------------------------------------------------------

TEST_F(DimTolLayouts, LimitTexts)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    const char* upper;
    const char* lower;
  };
  // The lines are 10 + 0.2 and 10 - 0.1. The texts of the point are assigned in an unexpected way:
  // the primary text frames the upper limit and the upper tolerance text the lower limit. Symbols
  // are kept out of both strings, since they have slots of their own.
  const Case cases[] = {
    {"limits", {}, "10.20", "9.90"},
    {"primary text on the upper line", pointText(CDGDimensionPoint::kPrimary, "max *"), "max 10.20", "9.90"},
    {"upper tolerance text on the lower line", pointText(CDGDimensionPoint::kPrimaryUpper, "min *"), "10.20",
     "min 9.90"},
    {"symbols stand beside the lines", symbols(1, 2), "10.20", "9.90"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.edit);
    setTolerance(*dim, 0.5, 0.2, 0.1);
    OdSmartPtr<OdDgDimOptionPrefixSuffix> o = OdDgDimOptionPrefixSuffix::cast(OdDgDimOption::createObject(8).get());
    // This character must not turn up in either line; the expected texts have none.
    o->setChar1('<');
    dim->setOption(o.get());
    Limits layout;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(T(layout.upperLimitBlock()), c.upper);
    EXPECT_EQ(T(layout.lowerLimitBlock()), c.lower);
    // The option's size of 0.5 has no effect here: limits are full values and use the dimension's
    // text height of 1.
    EXPECT_NEAR(layout.upperLimitBlock().textHeight, 1.0, kTol) << "the dimension text size";
  }
}

TEST_F(DimTolLayouts, LimitAnchors)
{
  struct Case
  {
    const char* name;
    OdUInt32 prefix, suffix;
    double g;
    double p;
  };
  // In this table g is the gap between the lines and p the room the prefix takes, in text widths
  // of 1. Prefix 4 needs two characters, so both lines start at x = 2.
  const Case cases[] = {
    {"no symbols", 0, 0, 0.0, 0.0},
    {"diameter prefix counts one character", 1, 0, 0.5, 1.0},
    {"spherical radius prefix and a suffix", 4, 1, 0.25, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(symbols(c.prefix, c.suffix));
    setTolerance(*dim, 0.5, 0.2, 0.1);
    Limits layout;
    layout.extra.separatorMargin = c.g;
    compute(layout, *dim, 10.0);
    using L = OdDgDimLimitToleranceOneUnitTextImpl;
    const double h = 1.0;
    const double w = std::max(W(layout.upperLimitBlock()), W(layout.lowerLimitBlock()));
    expectAnchor(layout.anchor(L::kUpperLimitSlot), c.p, h + c.g, "upper");
    expectAnchor(layout.anchor(L::kLowerLimitSlot), c.p, 0, "lower");
    // The symbols are centred on the pair of lines. With h 1 and g 0.5 the pair is 2.5 high with
    // its middle at 1.25, so a symbol 1 high starts at 0.75.
    expectAnchor(layout.anchor(L::kPrefixSlot), 0, h + (c.g - h) / 2, "prefix");
    expectAnchor(layout.anchor(L::kSuffixSlot), c.p + w, h + (c.g - h) / 2, "suffix");
    const OdGeExtents3d e = layout.getExtents();
    EXPECT_NEAR(e.minPoint().x, 0.0, kTol);
    EXPECT_NEAR(e.maxPoint().x, c.p + w + (c.suffix ? 1.0 : 0.0), kTol);
    EXPECT_NEAR(layout.getHeight(true), e.maxPoint().y - e.minPoint().y, kTol) << "the base measure";
  }
}

TEST_F(DimTolLayouts, LimitsDrawTheLinesThenTheSymbols)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension(symbols(2, 0));
  setTolerance(*dim, 0.5, 0.2, 0.1);
  Limits layout;
  StringDraw wd;
  compute(layout, *dim, 10.0, &wd);
  // Only the texts and their order are compared afterwards, so the origin and direction play no
  // part in the result.
  layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d(), OdGeVector3d::kZAxis);
  const std::vector<std::string> expected = {"10.20", "9.90", "R"};
  EXPECT_EQ(wd.geo.texts, expected);
}

// --- Scale and multiplier -------------------------------------------------------

// A drawing at twice the model's size.
class DoubleSizeDraw : public StringDraw
{
public:
  // Differs from the recording geometry only in its model-to-world transform, from which a layout
  // can find the factor 2.
  struct Scaled : Geometry
  {
    OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d::scaling(2.0); }
  };
  DoubleSizeDraw() { scaled.owner = this; }
  // Both accessors answer the scaled geometry, so the factor is the same whichever one a layout
  // asks.
  OdGiWorldGeometry& geometry() const override { return scaled; }
  OdGiGeometry& rawGeometry() const override { return scaled; }
  // Mutable because the const accessors above hand out a non-const reference to it.
  mutable Scaled scaled;
};

// The first text each layout shows for a value, multiplier and drawing.
std::string firstText(OdDgDimTextDraw& layout)
{
  // Finds the concrete layout by casting, as the factory returns only the base type. A layout of
  // some other kind falls through to "?", which matches no expected text and so fails the case.
  if (auto* e = dynamic_cast<OdDgDimEqualToleranceOneUnitTextImpl*>(&layout))
    return T(e->valueBlock()) + " " + T(e->toleranceBlock());
  if (auto* s = dynamic_cast<OdDgDimStackToleranceOneUnitTextImpl*>(&layout))
    return T(s->valueBlock()) + " " + T(s->upperBlock());
  if (auto* l = dynamic_cast<OdDgDimLimitToleranceOneUnitTextImpl*>(&layout))
    return T(l->upperLimitBlock()) + " " + T(l->lowerLimitBlock());
  if (auto* d = dynamic_cast<OdDgDimSimpleDoubleUnitTextImpl*>(&layout))
    return T(d->primaryBlock()) + " " + T(d->secondaryBlock());
  return "?";
}

TEST_F(DimTolLayouts, TheValueScalesButTheTolerancesDoNot)
{
  struct Case
  {
    const char* name;
    OdUInt32 flags;
    double upper, lower;
    double multiplier;
    bool doubleSize;
    const char* expected;
  };
  // Multipliers 0 and 1e-10 both count as 1. For limits the value is scaled first and the
  // tolerances are applied afterwards: 10 * 2 = 20, then 20.20 and 19.90 rather than 20.40 and
  // 19.80. In the dual case both rows scale, 20 and 20 * 1000.
  const Case cases[] = {
    {"equal", 1u << 7, 0.1, 0.1, 0.0, false, "10.00 %%p0.10"},
    {"equal, multiplier 3", 1u << 7, 0.1, 0.1, 3.0, false, "30.00 %%p0.10"},
    {"equal, drawing twice the size", 1u << 7, 0.1, 0.1, 0.0, true, "20.00 %%p0.10"},
    {"stacked, multiplier 1e-10 reads 1", 1u << 7, 0.1, 0.2, 1e-10, false, "10.00 +0.10"},
    {"stacked, drawing twice the size", 1u << 7, 0.1, 0.2, 0.0, true, "20.00 +0.10"},
    {"limits, multiplier 2", 1u << 7 | 1u << 8, 0.2, 0.1, 2.0, false, "20.20 19.90"},
    {"dual, drawing twice the size", 1u << 6 | 1u << 24, 0.0, 0.0, 0.0, true, "20.00 20000.0"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) { r.setDimFlags(r.getDimFlags() | c.flags); });
    if (c.upper != 0.0)
      setTolerance(*dim, 0.5, c.upper, c.lower);
    // The shift binds tighter than the and, so this tests bit 6, the flag for two units.
    if (c.flags & 1u << 6)
    {
      OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(10).get());
      OdDgDimUnitDefinition mm;
      mm.numerator = 1000.0;
      o->setMasterUnit(mm);
      o->setSubUnit(mm);
      dim->setOption(o.get());
    }
    OdDgDimTextDrawCreator creator;
    OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
    DoubleSizeDraw big;
    // Without a drawing there is no transform to read, and the value keeps the model's size.
    OdGiWorldDraw* wd = c.doubleSize ? &big : nullptr;
    // Computing again for the same drawing gives the same texts.
    for (int round = 0; round < 2; ++round)
    {
      // The second round guards against a factor kept from the first: if it built up, the doubled
      // value would read 40.00 instead of 20.00.
      EXPECT_TRUE(layout->computeTexts(*dim, &dim->kindRecord(), wd, 1, 10.0, c.multiplier));
      EXPECT_EQ(firstText(*layout.get()), c.expected) << "round " << round;
    }
  }
}

// --- Dual units ----------------------------------------------------------------------

OdSmartPtr<OdDgDimension> dualDimension(const std::function<void(EDimension&)>& edit = {})
{
  // Bit 6 is set before the caller's edit runs, so an edit that changes the flags must add to them
  // and not replace them, or the second unit is lost.
  OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
    r.setDimFlags(r.getDimFlags() | 1u << 6);
    if (edit)
      edit(r);
  });
  OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(10).get());
  OdDgDimUnitDefinition mm;
  // The secondary unit counts 1000 to one of the primary, so 10 reads 10000.0. The label set next
  // does not appear in the texts the tests expect.
  mm.numerator = 1000.0;
  mm.label = L"mm";
  o->setMasterUnit(mm);
  o->setSubUnit(mm);
  dim->setOption(o.get());
  return dim;
}

// Places everything about a separator at y = 0: the primary row one gap above it, the secondary
// row below it, and the symbols centred on it. The narrower row is centred over the wider one.
TEST_F(DimTolLayouts, DualUnitRowsAboutTheSeparator)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    double textWidth;
    // The width the prefix symbol takes, which shifts both rows and the separator to the right. It
    // is one text width for one symbol, so it is 0.8 when the text width is 0.8.
    double u;
    const char* prefix;
    const char* primary;
    const char* secondary;
  };
  // Builds an edit for one case. A null text leaves the point's text alone, so that row shows its
  // plain number.
  const auto texts = [](const char* p, const char* s, OdUInt32 prefix, double width) {
    return [=](EDimension& r) {
      if (p)
        r.point(1).setText(CDGDimensionPoint::kPrimary, OdString(p));
      if (s)
        r.point(1).setText(CDGDimensionPoint::kSecondary, OdString(s));
      symbols(prefix, 0)(r);
      r.fixedPartForChange().textWidth = width;
    };
  };
  const Case cases[] = {
    {"values", {}, 1.0, 0.0, "", "10.00", "10000.0"},
    {"texts 2 and 3 wide", texts("ab", "abc", 0, 1.0), 1.0, 0.0, "", "ab", "abc"},
    {"diameter prefix", texts(nullptr, nullptr, 1, 0.8), 0.8, 0.8, "%%c", "10.00", "10000.0"},
    {"radius prefix without a blank", texts(nullptr, nullptr, 2, 1.0), 1.0, 1.0, "R", "10.00", "10000.0"},
    {"secondary text only", texts(nullptr, "<*>", 0, 1.0), 1.0, 0.0, "", "10.00", "<10000.0>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = dualDimension(c.edit);
    OdDgDimSimpleDoubleUnitTextImpl layout;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(T(layout.primaryBlock()), c.primary);
    EXPECT_EQ(T(layout.secondaryBlock()), c.secondary);
    EXPECT_EQ(narrow(layout.prefixSymbol()), c.prefix);
    EXPECT_EQ(layout.hasSymbolTexts(), *c.prefix != 0);
    const double wp = W(layout.primaryBlock()), ws = W(layout.secondaryBlock());
    // M is the width of the wider row and so also the length of the separator; h is the text
    // height and g the text gap of the fixture.
    const double M = std::max(wp, ws), h = 1.0, g = 0.5;
    expectAnchor(layout.primaryAnchor(), c.u + (M - wp) / 2, g, "primary");
    // The row's bottom lies one gap and one text height below the separator, at -1.5. A symbol 1
    // high, centred on the separator, starts at -0.5.
    expectAnchor(layout.secondaryAnchor(), c.u + (M - ws) / 2, -g - h, "secondary");
    expectAnchor(layout.prefixSymbolAnchor(), 0, -h / 2, "prefix");
    expectAnchor(layout.suffixSymbolAnchor(), c.u + M, -h / 2, "suffix");
    OdGePoint3d s, e;
    // The text runs along y here to show that the line follows the text direction and not the x
    // axis. For the row widths 2 and 3 without a prefix it goes from (1, 1) to (1, 4).
    EXPECT_TRUE(layout.getSeparatorLine(s, e, OdGePoint3d(1, 1, 0), OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis));
    EXPECT_TRUE(s.isEqualTo(OdGePoint3d(1, 1 + c.u, 0)));
    EXPECT_TRUE(e.isEqualTo(OdGePoint3d(1, 1 + c.u + M, 0)));
    const OdGeExtents3d box = layout.getExtents();
    // Without a symbol the box starts at the wider row, whose anchor is 0. With one, the box
    // starts at the symbol, left of both rows.
    EXPECT_NEAR(box.minPoint().x, c.u > 0 ? 0.0 : std::min(layout.primaryAnchor().x, layout.secondaryAnchor().x),
                kTol);
    EXPECT_NEAR(box.minPoint().y, -g - h, kTol);
  }
  // The edge case in numbers: texts 2 and 3 wide, h 1, g 0.5.
  OdSmartPtr<OdDgDimension> dim = dualDimension(texts("ab", "abc", 0, 1.0));
  OdDgDimSimpleDoubleUnitTextImpl layout;
  compute(layout, *dim, 10.0);
  ASSERT_NEAR(W(layout.primaryBlock()), 2.0, kTol);
  ASSERT_NEAR(W(layout.secondaryBlock()), 3.0, kTol);
  expectAnchor(layout.primaryAnchor(), 0.5, 0.5, "primary");
  expectAnchor(layout.secondaryAnchor(), 0.0, -1.5, "secondary");
  expectAnchor(layout.separatorEnd(), 3.0, 0.0, "separator end");
}

// A dual-unit text on the dimension line: with a symbol beside its rows
// the line is broken around the text and the separator between the two
// values is drawn across the rows; without one the line runs whole under
// the text and is the separator itself.
TEST_F(DimTolLayouts, DualUnitTextOnTheLineHasItsOwnSeparatorOnlyWithSymbols)
{
  for (OdUInt32 prefix : {0u, 1u})
  {
    SCOPED_TRACE(prefix);
    OdSmartPtr<OdDgDimension> dim = dualDimension([&](EDimension& r) {
      symbols(prefix, 0)(r);
      r.setDimFlags(r.getDimFlags() | 1u << 9); // the text sits on the line
    });
    // The drawer takes the layout through the holder, while the plain pointer is kept for asking
    // the layout itself.
    OdDgDimSimpleDoubleUnitTextImpl* text = new OdDgDimSimpleDoubleUnitTextImpl;
    OdDgDimTextDrawHolder holder(text);
    compute(*text, *dim, 10.0);
    EXPECT_EQ(text->wantsSeparatorLine(), prefix != 0);
    OdDgDimSegmentGeometry geo;
    geo.start = OdGePoint3d::kOrigin;
    geo.end = OdGePoint3d(20, 0, 0);
    geo.witnessDirection = OdGeVector3d::kYAxis;
    geo.textKey = 1;
    OdDgDimSegmentDrawer ctx;
    // The drawer is given the dimension, layout, end points and direction before it draws.
    ctx.init(dim.get(), &dim->kindRecord(), text, geo.start, geo.end, OdGeVector3d::kXAxis);
    dgntest::RecordingDraw wd;
    ctx.draw(dim.get(), &dim->kindRecord(), &wd, holder, 0, 3.0, 0.0, geo);
    const double separator = text->separatorEnd().x - text->separatorStart().x;
    ASSERT_GT(separator, 0.0);
    bool whole = false, separatorDrawn = false;
    int onTheLine = 0;
    for (const auto& p : wd.drawn())
    {
      // Keeps only straight two-point lines lying on the dimension line at y = 0, which leaves out
      // witness lines, arrows and anything else drawn off it.
      if (p.kind != "polyline" || p.points.size() != 2 || std::fabs(p.points[0].y) > kTol ||
          std::fabs(p.points[1].y) > kTol)
        continue;
      ++onTheLine;
      // Ordered by x, so it does not matter in which direction a line was drawn.
      const double a = std::min(p.points[0].x, p.points[1].x), b = std::max(p.points[0].x, p.points[1].x);
      whole = whole || (std::fabs(a) < kTol && std::fabs(b - 20.0) < kTol);
      // The separator is known by its length and by not starting at 0. The start rules out the
      // left piece of a broken line and the whole line, which both begin at the origin.
      separatorDrawn = separatorDrawn || (a > kTol && std::fabs(b - a - separator) < kTol);
    }
    EXPECT_EQ(separatorDrawn, prefix != 0);
    EXPECT_EQ(whole, prefix == 0);
    EXPECT_EQ(onTheLine, prefix != 0 ? 3 : 1) << "the line on both sides of the text and the separator, or the whole line";
  }
}

TEST_F(DimTolLayouts, DualUnitSettingsPerUnit)
{
  OdSmartPtr<OdDgDimension> dim = dualDimension([](EDimension& r) {
    r.fixedPartForChange().textFormatFlags |= 1u << 27;
    symbols(0, 1)(r);
  });
  OdSmartPtr<OdDgDimOptionPrefixSuffix> o = OdDgDimOptionPrefixSuffix::cast(OdDgDimOption::createObject(8).get());
  // The first two characters must appear in neither row. The third and fourth enclose the primary
  // number and the fifth and sixth the secondary one.
  o->setChar1('!');
  o->setChar2('?');
  o->setChar3('a');
  o->setChar4('b');
  o->setChar5('c');
  o->setChar6('d');
  dim->setOption(o.get());
  OdSmartPtr<OdDgDimOptionAltFormat> alt = OdDgDimOptionAltFormat::cast(OdDgDimOption::createObject(13).get());
  alt->setAccuracy(0);
  // The value 10 passes this threshold, so the primary row changes to accuracy 0 and reads 10
  // instead of 10.00. Option 13 serves the primary row and option 15 the secondary.
  alt->setThreshold(4.0);
  alt->setFlag14(true);
  dim->setOption(alt.get());
  OdSmartPtr<OdDgDimOptionAltFormat> alt2 = OdDgDimOptionAltFormat::cast(OdDgDimOption::createObject(15).get());
  alt2->setAccuracy(0);
  alt2->setThreshold(20000.0); // 20 m in millimetres: 10 m does not pass it
  alt2->setFlag14(true);
  dim->setOption(alt2.get());
  OdDgDimSimpleDoubleUnitTextImpl layout;
  compute(layout, *dim, 10.0);
  // The primary switches to whole numbers, the secondary keeps its one
  // decimal; the rows take the third to sixth characters.
  EXPECT_EQ(T(layout.primaryBlock()), "a10b");
  EXPECT_EQ(T(layout.secondaryBlock()), "c10000.0d");
  EXPECT_EQ(narrow(layout.suffixSymbol()), "%%c");
  // The factor is the inverse of the unit's numerator, 1 / 1000; dividing 10 by it gives the 10000
  // shown.
  EXPECT_NEAR(layout.secondaryUnitFactor(), 0.001, kTol);
  EXPECT_TRUE(layout.secondaryBlock().trailingZeros);
  EXPECT_TRUE(layout.secondaryBlock().showZeroMaster);
  // A suffix alone is enough for the layout to report symbols.
  EXPECT_TRUE(layout.hasSymbolTexts());
}

TEST_F(DimTolLayouts, DualUnitDrawsBothRowsAndTheSymbols)
{
  OdSmartPtr<OdDgDimension> dim = dualDimension(symbols(2, 1));
  OdDgDimSimpleDoubleUnitTextImpl layout;
  StringDraw wd;
  compute(layout, *dim, 10.0, &wd);
  layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  // Two rows, a prefix and a suffix make at least four texts. Stopping here protects the indexes
  // used below.
  ASSERT_GE(wd.geo.texts.size(), 4u);
  EXPECT_EQ(wd.geo.texts[0], "10.00");
  EXPECT_EQ(wd.geo.texts[1], "10000.0");
  EXPECT_EQ(wd.geo.texts[2], "R");
  EXPECT_NEAR(wd.geo.positions[0].y, 0.5, kTol);
  EXPECT_NEAR(wd.geo.positions[1].y, -1.5, kTol);
  EXPECT_NEAR(wd.geo.positions[2].y, -0.5, kTol);
}

// The radius drawing splits the two rows by the layout's separator: a line
// through the text origin under the primary row, as long as the wider row.
TEST_F(DimTolLayouts, ARadiusInTwoUnitsDrawsTheSeparator)
{
  // Both rounds carry the same units option and differ only in flag bit 6, so the round with one
  // row also shows that the option alone does not bring in the second unit.
  for (bool dual : {false, true})
  {
    SCOPED_TRACE(dual);
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimRadius::desc()->create().get());
    EDimension r = dim->dimensionRecord();
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.textHeight = 1.0;
    f.textWidth = 1.0;
    f.geometryDistances[2] = 0.5;
    f.geometryDistances[3] = 0.25;
    f.accuracy = (130 << 8) | 129;
    // Flag bit 9: the text is centred on the leader (placement 0), where a
    // two-unit text asks for its separator.
    r.setDimFlags(1u << 3 | 1u << 4 | 1u << 9 | (dual ? 1u << 6 : 0u));
    // Clears the prefix and suffix symbols, so that just the values are drawn and the count of
    // texts below equals the number of rows.
    symbols(0, 0)(r);
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    // This point is 5 away from the first, which gives the 5.00 and 5000 expected below. The third
    // point, at x = 8, is where the search for separators begins.
    ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(8, 0)), eOk);
    ASSERT_EQ(dim->setDimensionRecord(r), eOk);
    OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(10).get());
    OdDgDimUnitDefinition mm;
    mm.numerator = 1000.0;
    o->setMasterUnit(mm);
    o->setSubUnit(mm);
    dim->setOption(o.get());
    StringDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_EQ(wd.geo.texts.size(), dual ? 2u : 1u);
    std::vector<const dgntest::DrawnPrimitive*> separators;
    // Looks for level two-point lines starting at x = 8 or beyond, so a line that starts further
    // left is not taken for a separator. The pointers refer into the recorded list, so nothing
    // more may be drawn while they are in use.
    for (const auto& p : wd.geo.drawn)
      if (p.kind == "polyline" && p.points.size() == 2 && std::fabs(p.points[0].y - p.points[1].y) < kTol &&
          p.points[0].x >= 8.0 - kTol)
        separators.push_back(&p);
    if (!dual)
    {
      EXPECT_TRUE(separators.empty());
      continue;
    }
    EXPECT_EQ(wd.geo.texts[0], "5.00");
    EXPECT_EQ(wd.geo.texts[1], "5000") << "no trailing zeros for the secondary unit";
    ASSERT_EQ(separators.size(), 1u);
    const OdGePoint3d s0 = separators[0]->points[0], s1 = separators[0]->points[1];
    // The wider secondary row starts where the line starts, h + g below it;
    // the primary row sits g above it.
    EXPECT_NEAR(s0.x, wd.geo.positions[1].x, kTol);
    // 1.5 is the text height of 1 plus the gap of 0.5.
    EXPECT_NEAR(s0.y, wd.geo.positions[1].y + 1.5, kTol);
    EXPECT_NEAR(s0.y, wd.geo.positions[0].y - 0.5, kTol);
    EXPECT_GT(s1.x, s0.x);
  }
}

// The real drawings' dimensions hold no tolerance or secondary-units
// option, so none of them asks for these layouts: their texts keep the
// one-value layouts, and the cases above are the layouts' only tests.
TEST(DimTolLayoutsFiles, NoRealDimensionAsksForTheseLayouts)
{
  // Without the drawings there is nothing to check, so the test is skipped rather than passed.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // This test has no fixture, so it sets up the module itself, before the host services and the
  // drawings that follow.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dimensions = 0, asking = 0;
  dimdraw::forEachV8Dimension(services, [&](OdDgElementPtr&, const OdDgDimension* dim, const std::string&) {
    ++dimensions;
    // The upper bound is included, so the layout is chosen for segment 0 and for each number up to
    // the point count itself.
    for (OdUInt32 segment = 0; segment <= dim->getPointsCount(); ++segment)
    {
      const OdDgDimTextLayoutKind kind =
        OdDgDimTextDrawCreator::chooseLayout(*dim, dim->kindRecord(), segment, false, false, false);
      // Counts a kind by its range, which relies on the tolerance kinds and the dual kind lying
      // next to each other in the enumeration. A new kind placed between them would be counted
      // too.
      asking += kind >= kDgDimEqualToleranceOneUnitText && kind <= kDgDimSimpleDoubleUnitText;
    }
  });
  // Without this, a run that found no dimension at all would satisfy the zero count below.
  EXPECT_GT(dimensions, 0);
  EXPECT_EQ(asking, 0);
}
} // namespace
