// The dual-unit text layouts with tolerances (equal, stacked, limits): the
// layout the factory makes, the numbers each row formats, where each part
// goes, what is drawn and the boxes they answer. Every case is a fixture
// made here.
#include <gtest/gtest.h>

#include "DimensionDrawSetUp.h"

#include <algorithm>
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
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsDualTolerance.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"

namespace
{
// Used as an absolute bound on coordinates and sizes. The values compared are small sums of
// halves, quarters, tenths and text widths, so rounding stays far below it.
constexpr double kTol = 1e-9;

using dimdraw::narrow;
using dimdraw::point;
using dimdraw::StringDraw;

// A size-arrow dimension from (0, 0) to (10, 0) in two units (the second
// in millimetres), text 1 by 1, two decimals that keep their zeros, text
// gap 0.5, with tolerance flags `flags`; changed by `edit`.
OdSmartPtr<OdDgDimension> makeDimension(OdUInt32 flags, const std::function<void(EDimension&)>& edit = {})
{
  // The descriptor makes a generic object, so the result has to be cast before the dimension calls
  // can be used on it.
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  // This is a local copy of the record. Nothing done to it reaches the dimension until
  // setDimensionRecord below, so points, flags and the caller's edit all have to come before that
  // call.
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  f.textFontEntryId = 3;
  f.geometryDistances[2] = 0.5;
  f.accuracy = (130 << 8) | 129;
  // The caller's flags are OR-ed in, so they can add bits to the fixed ones but not clear them.
  // The tolerance and limits bits, 7 and 8, do not collide with bits 3, 4, 6 and 24 set here.
  f.dimFlags = 1u << 3 | 1u << 4 | 1u << 24 | 1u << 6 | flags;
  // Two points give one segment. The tests put their custom texts on point 1, so both points must
  // exist before the edit runs.
  EXPECT_EQ(r.appendPoint(point(0, 0)), eOk);
  EXPECT_EQ(r.appendPoint(point(10, 0)), eOk);
  // The default argument is an empty std::function, and calling one throws std::bad_function_call,
  // hence the test first.
  if (edit)
    edit(r);
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(10).get());
  OdDgDimUnitDefinition mm;
  mm.numerator = 1000.0;
  mm.label = L"mm";
  // Both units get the same definition.
  o->setMasterUnit(mm);
  o->setSubUnit(mm);
  dim->setOption(o.get());
  return dim;
}

constexpr OdUInt32 kToleranceFlag = 1u << 7;
// Used together with the tolerance flag, not in its place: the limits fixtures here set both bits.
constexpr OdUInt32 kLimitsFlag = 1u << 8;

// A tolerance option with text size `size`, upper and lower values.
void setTolerance(OdDgDimension& dim, double size, double upper, double lower)
{
  OdSmartPtr<OdDgDimOptionTolerance> t = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
  t->setValue(0, size);
  t->setValue(1, size);
  // Index 2 takes the lower value and index 3 the upper one, the reverse of the parameter order.
  // Swapping them would go unnoticed in the cases with equal values but would turn round the
  // stacked and limits ones.
  t->setValue(2, lower);
  t->setValue(3, upper);
  dim.setOption(t.get());
}

// Returns a record edit that replaces the two three-bit symbol fields, at bits 12 and 16, and
// leaves the other template flags alone. symbols(2, 1) writes 0x2000 and 0x10000, so 0x12000 in
// all. The arguments must stay within 0 to 7, as a larger one would spill into neighbouring bits.
// Zero clears a field.
auto symbols(OdUInt32 prefix, OdUInt32 suffix)
{
  // Captured by value, because the closure outlives this call: makeDimension runs it later.
  return [=](EDimension& r) {
    r.setTemplateFlags((r.getTemplateFlags() & ~(7u << 12 | 7u << 16)) | prefix << 12 | suffix << 16);
  };
}

// The option's settings whose stored places are not known, given here.
struct Extra
{
  // The tests fill this struct by position, as in {0, 0, '(', ')'}, so the order of the fields
  // matters: left margin, separator margin, prefix, suffix, sign for zero.
  double leftMargin = 0.0, separatorMargin = 0.0;
  OdInt32 prefix = 0, suffix = 0;
  bool showSignForZero = false;
};
// Works on its own copy of the settings. All five fields are overwritten whatever they held, so a
// default Extra resets them to zero and false, while the other settings pass through unchanged.
OdDgDimToleranceSettings withExtra(OdDgDimToleranceSettings s, const Extra& e)
{
  s.leftMargin = e.leftMargin;
  s.separatorMargin = e.separatorMargin;
  s.prefixChar = e.prefix;
  s.suffixChar = e.suffix;
  s.showSignForZero = e.showSignForZero;
  return s;
}

using Equal = ToleranceLayoutWithExtra<OdDgDimEqualToleranceDoubleUnitTextImpl, Extra>;
using Stacked = ToleranceLayoutWithExtra<OdDgDimStackToleranceDoubleUnitTextImpl, Extra>;
using Limits = ToleranceLayoutWithExtra<OdDgDimLimitToleranceDoubleUnitTextImpl, Extra>;

using dimdraw::compute;
using dimdraw::expectAnchor;
using dimdraw::H;
using dimdraw::T;
using dimdraw::W;

// The text a unit's value block shows for the number `x`.
template <class Layout>
std::string valueText(OdUInt32 flags, double x, bool secondary)
{
  // A fresh dimension is measured as x and the value block is read back, which gives expected
  // strings that follow the layout's own number formatting. Comparisons built on this show that
  // two texts agree; the literal strings in the limits test pin the actual digits.
  OdSmartPtr<OdDgDimension> dim = makeDimension(flags);
  setTolerance(*dim, 0.5, 0.1, 0.1);
  Layout layout;
  compute(layout, *dim, x);
  return T(secondary ? layout.secondaryBlock() : layout.primaryBlock());
}

class DimDualTolLayouts : public ::testing::Test
{
protected:
  // GoogleTest builds a new fixture object for each test, so the module scope opens before the
  // test body and closes after the body's local dimensions and layouts are gone.
  OdDgModuleScope module;
};

TEST_F(DimDualTolLayouts, TheFactoryMakesEachDualToleranceLayout)
{
  struct Case
  {
    const char* name;
    OdUInt32 flags;
    double upper, lower;
    OdInt32 kind;
  };
  // The first two cases share their flags, so the choice between equal and stacked rests on the
  // values alone: 0.1 with 0.1 against 0.1 with 0.2. The third has equal values too, yet expects
  // limits, so the limits flag outranks that comparison.
  const Case cases[] = {
    {"equal", kToleranceFlag, 0.1, 0.1, kDgDimEqualToleranceDoubleUnitText},
    {"stacked", kToleranceFlag, 0.1, 0.2, kDgDimStackToleranceDoubleUnitText},
    {"limits", kToleranceFlag | kLimitsFlag, 0.1, 0.1, kDgDimLimitToleranceDoubleUnitText},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.flags);
    setTolerance(*dim, 0.5, c.upper, c.lower);
    OdDgDimTextDrawCreator creator;
    // The one test that gets its layouts from the creator; the fixture tests below construct the
    // layout classes themselves.
    OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
    EXPECT_EQ(layout->getLayoutKind(), c.kind);
    EXPECT_TRUE(layout->isDualUnit());
    // Computed before the box and the separator line are read, since both depend on the measured
    // texts.
    EXPECT_TRUE(layout->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0));
    const OdGeExtents3d box = layout->getExtents();
    ASSERT_TRUE(box.isValidExtents());
    // Both rows: one above the separator, one below.
    EXPECT_GT(box.maxPoint().y, 0.0);
    EXPECT_LT(box.minPoint().y, 0.0);
    OdGePoint3d s, e;
    // Asked for with the origin and the plain X and Y axes, so the answer is in the layout's own
    // coordinates and the line must run towards positive x.
    EXPECT_TRUE(layout->getSeparatorLine(s, e, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
    EXPECT_GT(e.x, s.x);
  }
}

// --- Equal ---------------------------------------------------------------------------

TEST_F(DimDualTolLayouts, EqualTexts)
{
  // The expected strings cover just the start and the end of each tolerance text; the number
  // between them is checked by the next test.
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    Extra extra;
    bool option;
    const char* prefix;
    const char* suffix;
    const char* secondaryPrefix;
  };
  // Builds an edit that sets the non-null texts and leaves the others unset. The closure keeps
  // plain pointers, which works because the callers pass string literals, and those live as long
  // as the program.
  const auto texts = [](const char* upper, const char* lower, const char* secondaryLower) {
    return [=](EDimension& r) {
      if (upper)
        r.point(1).setText(CDGDimensionPoint::kPrimaryUpper, OdString(upper));
      if (lower)
        r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString(lower));
      if (secondaryLower)
        r.point(1).setText(CDGDimensionPoint::kSecondaryLower, OdString(secondaryLower));
    };
  };
  // %%p is the control code for the plus-minus sign. A tolerance character goes outside it, giving
  // "(%%p", and a custom text goes inside it. The star marks where the number stands, so "low *"
  // must give "%%plow " before the digits. When upper and lower texts are both set, the primary
  // row starts with the upper one, and the secondary row stays plain because its own text is
  // unset.
  const Case cases[] = {
    {"plain", {}, {}, true, "%%p", "", "%%p"},
    {"no option", {}, {}, false, "%%p", "", "%%p"},
    {"tolerance characters", {}, {0, 0, '(', ')'}, true, "(%%p", ")", "(%%p"},
    // The dimension's suffix symbol stands after both rows, not in the
    // tolerance text.
    {"dimension suffix symbol", symbols(0, 1), {}, true, "%%p", "", "%%p"},
    {"upper text before the lower", texts("up", "low", nullptr), {}, true, "%%pup", "", "%%p"},
    {"lower texts only", texts(nullptr, "low *", "sec *"), {}, true, "%%plow ", "", "%%psec "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, c.edit);
    // Skipping the call leaves the dimension with no tolerance option at all, which is different
    // from an option holding zeros.
    if (c.option)
      setTolerance(*dim, 0.5, 0.1, 0.1);
    Equal layout;
    layout.extra = c.extra;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(layout.getLayoutKind(), kDgDimEqualToleranceDoubleUnitText);
    const std::string p = T(layout.primaryToleranceBlock()), s = T(layout.secondaryToleranceBlock());
    EXPECT_EQ(p.substr(0, std::string(c.prefix).size()), c.prefix);
    // With an empty suffix this compares two empty strings, so the check has an effect in the case
    // with tolerance characters, where the text must end in ")".
    EXPECT_EQ(p.substr(p.size() - std::string(c.suffix).size()), c.suffix);
    EXPECT_EQ(s.substr(0, std::string(c.secondaryPrefix).size()), c.secondaryPrefix);
    EXPECT_EQ(s.substr(s.size() - std::string(c.suffix).size()), c.suffix);
    // %%c is the control code for the diameter sign.
    EXPECT_EQ(s.find("%%c"), std::string::npos);
    // Without an option the tolerance keeps the value's sizes.
    EXPECT_NEAR(layout.primaryToleranceBlock().textHeight, c.option ? 0.5 : 1.0, kTol);
    EXPECT_NEAR(layout.secondaryToleranceBlock().textHeight, c.option ? 0.5 : 1.0, kTol);
  }
}

// With the model's own primary units the secondary row's tolerance is the
// option's value: the secondary tolerance of 0.1 reads as the secondary
// value of 0.1 does.
TEST_F(DimDualTolLayouts, EqualSecondaryToleranceIsTheStoredValue)
{
  const double uppers[] = {0.1, 0.25, 2.0};
  for (double upper : uppers)
  {
    SCOPED_TRACE(upper);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag);
    // The same number goes in as upper and lower, which keeps this an equal tolerance.
    setTolerance(*dim, 0.5, upper, upper);
    Equal layout;
    compute(layout, *dim, 10.0);
    // The expected number comes from a second dimension whose measured value is the tolerance
    // itself, read from the secondary row. Prefixing %%p must then give the tolerance text, with
    // no further conversion between units.
    EXPECT_EQ(T(layout.secondaryToleranceBlock()),
              "%%p" + valueText<OdDgDimEqualToleranceDoubleUnitTextImpl>(kToleranceFlag, upper, true));
    EXPECT_EQ(T(layout.primaryToleranceBlock()),
              "%%p" + valueText<OdDgDimEqualToleranceDoubleUnitTextImpl>(kToleranceFlag, upper, false));
  }
}

TEST_F(DimDualTolLayouts, EqualPlacesEachRowsParts)
{
  struct Case
  {
    const char* name;
    double size, margin;
    OdUInt32 prefixSymbol;
  };
  // The sizes lie on both sides of the value's height of 1.0, so once the value and once the
  // tolerance decides how high the row is.
  const Case cases[] = {
    {"lower tolerance", 0.5, 0.0, 0}, {"higher tolerance", 2.0, 0.25, 0}, {"with a prefix symbol", 0.5, 0.5, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The suffix symbol is on in each case, so its anchor can be checked throughout; the prefix
    // symbol is on in the last case only.
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, symbols(c.prefixSymbol, 1));
    setTolerance(*dim, c.size, 0.1, 0.1);
    Equal layout;
    layout.extra.leftMargin = c.margin;
    compute(layout, *dim, 10.0);
    // h is the text height, g the text gap, m the left margin of the tolerance and u the room the
    // prefix symbol takes at the left, 1.0 when there is one.
    const double h = 1.0, g = 0.5, m = c.margin, u = c.prefixSymbol ? 1.0 : 0.0;
    const OdDgDimTextBlock &V1 = layout.primaryBlock(), &T1 = layout.primaryToleranceBlock();
    const OdDgDimTextBlock &V2 = layout.secondaryBlock(), &T2 = layout.secondaryToleranceBlock();
    EXPECT_NEAR(H(T1), c.size, kTol);
    // A row is value, margin, tolerance. M is the wider of the two rows and decides where whatever
    // follows them starts.
    const double W1 = W(V1) + m + W(T1), W2 = W(V2) + m + W(T2), M = std::max(W1, W2);
    const double H1 = std::max(H(V1), H(T1)), H2 = std::max(H(V2), H(T2));
    // The narrower row is centred under or over the wider one: it moves right by half the
    // difference, while the wider one starts at u.
    const double x1 = u + (M - W1) / 2, x2 = u + (M - W2) / 2;
    // Value and tolerance are centred on each other in height. With a tolerance size of 2.0 and a
    // value 1.0 high, the value sits at 0.5 + (2 - 1) / 2 = 1.0 and the tolerance at 0.5.
    expectAnchor(layout.primaryAnchor(), x1, g + (H1 - H(V1)) / 2, "primary");
    expectAnchor(layout.primaryToleranceAnchor(), x1 + W(V1) + m, g + (H1 - H(T1)) / 2, "primary tolerance");
    expectAnchor(layout.secondaryAnchor(), x2, -g - h - (H2 - H(V2)) / 2, "secondary");
    expectAnchor(layout.secondaryToleranceAnchor(), x2 + W(V2) + m, -g - h - (H2 - H(T2)) / 2,
                 "secondary tolerance");
    // At -h / 2 a symbol as high as the text is centred on the separator, which lies at y 0. It
    // starts after the wider row, so it clears both.
    expectAnchor(layout.suffixSymbolAnchor(), u + M, -h / 2, "suffix symbol");
    expectAnchor(layout.separatorEnd(), u + M, 0.0, "separator end");
    // The value parts only: both values and the prefix symbol.
    const double valueRight = std::max(x1 + W(V1), x2 + W(V2));
    // With true the tolerances are left out, and so is the suffix symbol.
    EXPECT_NEAR(layout.getRightEdge(true), std::max(valueRight, c.prefixSymbol ? u : 0.0), kTol);
    // For this layout the value-only height is the top of the primary value as measured from y 0.
    // The stacked layout below expects the distance from its lowest value part instead.
    EXPECT_NEAR(layout.getHeight(true), layout.primaryAnchor().y + H(V1), kTol);
    EXPECT_NEAR(layout.getRightEdge(false), layout.getExtents().maxPoint().x, kTol);
    EXPECT_GT(layout.getRightEdge(false), layout.getRightEdge(true));
  }
}

TEST_F(DimDualTolLayouts, EqualDrawsValueThenToleranceInEachRow)
{
  // Prefix symbol 2 is the one recorded as "R". The suffix field is 0, so four blocks and one
  // symbol make the five texts.
  OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, symbols(2, 0));
  setTolerance(*dim, 0.5, 0.1, 0.1);
  Equal layout;
  StringDraw wd;
  compute(layout, *dim, 10.0, &wd);
  // Drawn at the origin along X, so the recorded positions can be compared with the anchors
  // directly.
  EXPECT_TRUE(layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  // Fatal on a mismatch, as the lines below index up to 4.
  ASSERT_EQ(wd.geo.texts.size(), 5u);
  EXPECT_EQ(wd.geo.texts[0], T(layout.primaryBlock()));
  EXPECT_EQ(wd.geo.texts[1], T(layout.primaryToleranceBlock()));
  EXPECT_EQ(wd.geo.texts[2], T(layout.secondaryBlock()));
  EXPECT_EQ(wd.geo.texts[3], T(layout.secondaryToleranceBlock()));
  EXPECT_EQ(wd.geo.texts[4], "R");
  EXPECT_NEAR(wd.geo.positions[1].x, layout.primaryToleranceAnchor().x, kTol);
  EXPECT_NEAR(wd.geo.positions[3].y, layout.secondaryToleranceAnchor().y, kTol);
}

// --- Stacked ---------------------------------------------------------------------------

TEST_F(DimDualTolLayouts, StackedTextsAndSigns)
{
  struct Case
  {
    const char* name;
    double upper, lower;
    bool showSignForZero;
    bool upperSign, lowerSign;
  };
  // The sign of a zero tolerance depends on the setting; a tolerance other than zero is signed
  // either way. The lower value is 0.2 in each case, which is why its minus sign is expected
  // without a condition further down.
  const Case cases[] = {
    {"both signed", 0.1, 0.2, false, true, true},
    {"zero upper without a sign", 0.0, 0.2, false, false, true},
    {"zero upper with the sign for zero", 0.0, 0.2, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag);
    setTolerance(*dim, 0.5, c.upper, c.lower);
    Stacked layout;
    layout.extra.showSignForZero = c.showSignForZero;
    compute(layout, *dim, 10.0);
    EXPECT_EQ(layout.getLayoutKind(), kDgDimStackToleranceDoubleUnitText);
    for (const OdDgDimTextBlock* b : {&layout.primaryUpperBlock(), &layout.secondaryUpperBlock()})
    {
      EXPECT_EQ(b->showSign, c.upperSign);
      EXPECT_EQ(T(*b).substr(0, 1) == "+", c.upperSign);
      // The sign comes from showSign and must not be doubled by a prefix text.
      EXPECT_TRUE(b->prefix.isEmpty());
    }
    for (const OdDgDimTextBlock* b : {&layout.primaryLowerBlock(), &layout.secondaryLowerBlock()})
    {
      EXPECT_EQ(b->showSign, c.lowerSign);
      EXPECT_EQ(T(*b).substr(0, 1), "-");
    }
    // Each row's tolerances go through that row's value formatting.
    EXPECT_EQ(T(layout.primaryLowerBlock()),
              "-" + valueText<OdDgDimStackToleranceDoubleUnitTextImpl>(kToleranceFlag, c.lower, false));
    EXPECT_EQ(T(layout.secondaryLowerBlock()),
              "-" + valueText<OdDgDimStackToleranceDoubleUnitTextImpl>(kToleranceFlag, c.lower, true));
  }
  // Without an option no sign shows.
  OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag);
  // The dimension used here has no tolerance option, so the lines fall back to the value's text
  // height of 1.0 with no separator margin: 2 * 1.0 + 0 = 2.0.
  Stacked layout;
  compute(layout, *dim, 10.0);
  EXPECT_FALSE(layout.primaryUpperBlock().showSign);
  EXPECT_FALSE(layout.secondaryLowerBlock().showSign);
  EXPECT_NEAR(layout.stackHeight(), 2.0, kTol);
}

TEST_F(DimDualTolLayouts, StackedAnchors)
{
  struct Case
  {
    // t is the tolerance text size, s the margin between the two lines of a stack and m the margin
    // before it.
    const char* name;
    double t, s, m;
    OdInt32 prefix, suffix;
    const char* secondaryLower;
  };
  // The branch below depends on half the stack, t + s / 2, against half the value's height, 0.5.
  // The four cases give 1.25, 0.5, 0.25 and 0.5, so one takes the taller branch and three the
  // other, two of them exactly on the border.
  const Case cases[] = {
    {"stack taller", 1.0, 0.5, 0.25, '[', ']', nullptr},
    // Half the stack (0.25 + 0.25) equals half the value's height.
    {"stack as high as the value", 0.25, 0.5, 0.0, 0, 0, nullptr},
    {"stack lower", 0.2, 0.1, 0.5, '[', 0, nullptr},
    {"wide secondary lower line", 0.5, 0.0, 0.0, 0, ']', "wide lower *"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, [&](EDimension& r) {
      symbols(2, 1)(r);
      if (c.secondaryLower)
        r.point(1).setText(CDGDimensionPoint::kSecondaryLower, OdString(c.secondaryLower));
    });
    setTolerance(*dim, c.t, 0.1, 0.2);
    Stacked layout;
    // Filled by position: the left margin comes first and the separator margin second, while Case
    // lists s before m.
    layout.extra = {c.m, c.s, c.prefix, c.suffix, false};
    compute(layout, *dim, 10.0);
    const double h = 1.0, g = 0.5, a = 1.0, u = 1.0, t = c.t, s = c.s, m = c.m;
    const double S = 2 * t + s, ds = t + s / 2;
    ASSERT_NEAR(layout.stackHeight(), S, kTol);
    // A tolerance character is scaled to span the whole stack, so it takes S times the width ratio
    // a. In the first case S is 2 * 1.0 + 0.5 = 2.5, and each bracket is 2.5 wide.
    const double ps = c.prefix ? S * a : 0.0, qs = c.suffix ? S * a : 0.0;
    const OdDgDimTextBlock &P = layout.primaryBlock(), &Q = layout.secondaryBlock();
    // Both lines of a stack start at the same x, so the wider one sets the width of the stack and
    // the place of the character after it.
    const double Kp = std::max(W(layout.primaryUpperBlock()), W(layout.primaryLowerBlock()));
    const double Ks = std::max(W(layout.secondaryUpperBlock()), W(layout.secondaryLowerBlock()));
    // Confirms that the case does what its name says and the lower line really decides the width.
    if (c.secondaryLower)
      EXPECT_GT(W(layout.secondaryLowerBlock()), W(layout.secondaryUpperBlock()));
    const double W1 = W(P) + m + ps + Kp + qs, W2 = W(Q) + m + ps + Ks + qs, M = std::max(W1, W2);
    // X0 is where the primary row starts, centred against the wider row, and X2 is where its two
    // tolerance lines start, after the value, the margin and the prefix character. Y0 and Y2 are
    // the same for the secondary row.
    const double X0 = u + (M - W1) / 2, X2 = X0 + W(P) + m + ps;
    const double Y0 = u + (M - W2) / 2, Y2 = Y0 + W(Q) + m + ps;
    using L = OdDgDimStackToleranceDoubleUnitTextImpl;
    double dv = H(P) / 2;
    // The taller part rests on the text gap and the other is centred on it. In the first case the
    // stack runs from 0.5 to 3.0 and the value sits at 0.5 + 1.0 + (0.5 - 1.0) / 2 = 1.25. On the
    // border both branches agree: with t 0.25 and s 0.5 each gives 1.25 for the upper line and 0.5
    // for the lower.
    if (ds > dv)
    {
      expectAnchor(layout.primaryAnchor(), X0, g + t + (s - H(P)) / 2, "primary");
      expectAnchor(layout.anchor(L::kPrimaryUpperSlot), X2, g + t + s, "primary upper");
      expectAnchor(layout.anchor(L::kPrimaryLowerSlot), X2, g, "primary lower");
      expectAnchor(layout.anchor(L::kPrimaryToleranceSuffixSlot), X2 + Kp, g, "primary tolerance suffix");
    }
    else
    {
      expectAnchor(layout.primaryAnchor(), X0, g, "primary");
      expectAnchor(layout.anchor(L::kPrimaryUpperSlot), X2, g + dv + s / 2, "primary upper");
      expectAnchor(layout.anchor(L::kPrimaryLowerSlot), X2, g + dv - s / 2 - t, "primary lower");
      expectAnchor(layout.anchor(L::kPrimaryToleranceSuffixSlot), X2 + Kp, g + dv - ds, "primary tolerance suffix");
    }
    dv = H(Q) / 2;
    // The same choice below the separator, with the stack hanging from -g. In the first case the
    // upper line is at -1.5, the lower line and the prefix both at -3.0, and the value at -2.25.
    if (ds > dv)
    {
      expectAnchor(layout.secondaryAnchor(), Y0, -g - h - t - (s - H(Q)) / 2, "secondary");
      expectAnchor(layout.anchor(L::kSecondaryTolerancePrefixSlot), Y2 - ps, -g - S, "secondary prefix");
      expectAnchor(layout.anchor(L::kSecondaryUpperSlot), Y2, -g - t, "secondary upper");
      expectAnchor(layout.anchor(L::kSecondaryLowerSlot), Y2, -g - 2 * t - s, "secondary lower");
    }
    else
    {
      expectAnchor(layout.secondaryAnchor(), Y0, -g - h, "secondary");
      expectAnchor(layout.anchor(L::kSecondaryTolerancePrefixSlot), Y2 - ps, -g - dv - ds, "secondary prefix");
      expectAnchor(layout.anchor(L::kSecondaryUpperSlot), Y2, -g - dv + s / 2, "secondary upper");
      expectAnchor(layout.anchor(L::kSecondaryLowerSlot), Y2, -g - dv - ds, "secondary lower");
    }
    // Both characters of a row share one baseline, the bottom of the stack.
    expectAnchor(layout.anchor(L::kSecondaryToleranceSuffixSlot), Y2 + Ks,
                 layout.anchor(L::kSecondaryTolerancePrefixSlot).y, "secondary tolerance suffix");
    expectAnchor(layout.suffixSymbolAnchor(), u + M, -h / 2, "suffix symbol");
    // The value parts only: from the secondary row's bottom to the
    // primary row's top.
    const double top = std::max(layout.primaryAnchor().y + H(P), layout.secondaryAnchor().y + H(Q));
    // The -h / 2 stands for the prefix symbol, which is present in each case here. For the first
    // case the top is 1.25 + 1.0 and the bottom -2.25, a height of 4.5.
    const double bottom = std::min({layout.primaryAnchor().y, layout.secondaryAnchor().y, -h / 2});
    EXPECT_NEAR(layout.getHeight(true), top - bottom, kTol);
    // The prefix symbol needs no term of its own, because both values start at u or further right.
    EXPECT_NEAR(layout.getRightEdge(true),
                std::max(layout.primaryAnchor().x + W(P), layout.secondaryAnchor().x + W(Q)), kTol);
  }
}

TEST_F(DimDualTolLayouts, StackedDrawsTheBlocksThenEachSymbolOncePerRow)
{
  struct Case
  {
    const char* name;
    OdInt32 prefix;
    std::vector<std::string> symbolsDrawn;
  };
  // No suffix character and no suffix symbol are set, so the list is one bracket per row, then the
  // dimension's own prefix symbol last.
  const Case cases[] = {
    {"prefix character", '[', {"[", "[", "R"}},
    {"none", 0, {"R"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, symbols(2, 0));
    setTolerance(*dim, 0.5, 0.1, 0.2);
    Stacked layout;
    layout.extra.prefix = c.prefix;
    StringDraw wd;
    compute(layout, *dim, 10.0, &wd);
    EXPECT_TRUE(layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
    const std::vector<std::string> blocks = {
      T(layout.primaryBlock()),   T(layout.primaryUpperBlock()),   T(layout.primaryLowerBlock()),
      T(layout.secondaryBlock()), T(layout.secondaryUpperBlock()), T(layout.secondaryLowerBlock())};
    // Stops the test before the loops and the fixed indexes below could read past the recorded
    // texts.
    ASSERT_EQ(wd.geo.texts.size(), blocks.size() + c.symbolsDrawn.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
      EXPECT_EQ(wd.geo.texts[i], blocks[i]) << i;
    for (std::size_t i = 0; i < c.symbolsDrawn.size(); ++i)
      EXPECT_EQ(wd.geo.texts[blocks.size() + i], c.symbolsDrawn[i]) << i;
    using L = OdDgDimStackToleranceDoubleUnitTextImpl;
    if (c.prefix)
    {
      // The six blocks fill indexes 0 to 5, so 6 and 7 are the two prefix characters, primary row
      // first.
      EXPECT_NEAR(wd.geo.positions[6].y, layout.anchor(L::kPrimaryTolerancePrefixSlot).y, kTol);
      EXPECT_NEAR(wd.geo.positions[7].y, layout.anchor(L::kSecondaryTolerancePrefixSlot).y, kTol);
      // Each prefix spans its stack in the box.
      EXPECT_LE(layout.getExtents().minPoint().y, layout.anchor(L::kSecondaryTolerancePrefixSlot).y + kTol);
    }
    else
    {
      // The lines follow the value directly after the margin.
      EXPECT_NEAR(layout.anchor(L::kPrimaryUpperSlot).x, layout.primaryAnchor().x + W(layout.primaryBlock()), kTol);
    }
  }
}

// --- Limits ----------------------------------------------------------------------------

TEST_F(DimDualTolLayouts, LimitsFormatBothLimitsPerUnit)
{
  struct Case
  {
    const char* name;
    double value, upper, lower;
  };
  const Case cases[] = {{"value 10", 10.0, 0.2, 0.1}, {"value 3", 3.0, 0.5, 0.25}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag | kLimitsFlag);
    OdSmartPtr<OdDgDimOptionPrefixSuffix> o = OdDgDimOptionPrefixSuffix::cast(OdDgDimOption::createObject(8).get());
    // Four distinct letters are set on this dimension only. The expected strings come from
    // dimensions without this option, so a letter leaking into a limit would break the comparison.
    o->setChar3('a');
    o->setChar4('b');
    o->setChar5('c');
    o->setChar6('d');
    dim->setOption(o.get());
    setTolerance(*dim, 0.5, c.upper, c.lower);
    Limits layout;
    compute(layout, *dim, c.value);
    EXPECT_EQ(layout.getLayoutKind(), kDgDimLimitToleranceDoubleUnitText);
    // The limits carry none of the rows' characters; the numbers are the
    // value plus and minus the tolerances in both rows.
    using D = OdDgDimSimpleDoubleUnitTextImpl;
    // The primary block holds the upper limit and a block of its own the lower one. For value 3
    // they are 3 + 0.5 = 3.5 and 3 - 0.25 = 2.75. The expected text comes from the plain dual-unit
    // layout with no tolerance flags, which formats that sum as an ordinary value.
    EXPECT_EQ(T(layout.primaryBlock()), valueText<D>(0, c.value + c.upper, false));
    EXPECT_EQ(T(layout.primaryLowerLimitBlock()), valueText<D>(0, c.value - c.lower, false));
    EXPECT_EQ(T(layout.secondaryBlock()), valueText<D>(0, c.value + c.upper, true));
    EXPECT_EQ(T(layout.secondaryLowerLimitBlock()), valueText<D>(0, c.value - c.lower, true));
  }
  OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag | kLimitsFlag);
  setTolerance(*dim, 0.5, 0.2, 0.1);
  Limits layout;
  compute(layout, *dim, 10.0);
  // Literal digits, so a change in formatting shared by both layouts cannot pass unseen. They rest
  // on the two decimals with kept zeros that makeDimension sets.
  EXPECT_EQ(T(layout.primaryBlock()), "10.20");
  EXPECT_EQ(T(layout.primaryLowerLimitBlock()), "9.90");
}

TEST_F(DimDualTolLayouts, LimitsSitByTheTextHeight)
{
  struct Case
  {
    const char* name;
    double J;
    OdUInt32 prefixSymbol;
    const char* primaryText;
  };
  // J is the margin between the two limits of a unit. The last case uses a long primary text to
  // make that row wide.
  const Case cases[] = {{"no margin", 0.0, 0, nullptr}, {"margin and prefix", 0.25, 2, nullptr},
                        {"wide primary text", 0.5, 0, "a wide text *"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag | kLimitsFlag, [&](EDimension& r) {
      symbols(c.prefixSymbol, 1)(r);
      if (c.primaryText)
        r.point(1).setText(CDGDimensionPoint::kPrimary, OdString(c.primaryText));
    });
    setTolerance(*dim, 0.5, 0.2, 0.1);
    Limits layout;
    layout.extra.separatorMargin = c.J;
    StringDraw wd;
    compute(layout, *dim, 10.0, &wd);
    const double h = 1.0, g = 0.5, J = c.J, u = c.prefixSymbol ? 1.0 : 0.0;
    // The two limits of a unit count as one column: its width is the wider of the two, both start
    // at the same x, and the column as a whole is centred against the other unit's.
    const double A = std::max(W(layout.primaryBlock()), W(layout.primaryLowerLimitBlock()));
    const double C = std::max(W(layout.secondaryBlock()), W(layout.secondaryLowerLimitBlock()));
    const double G = std::max(A, C);
    // Lines step by the text height of 1.0, not by the tolerance size of 0.5 set above. With J
    // 0.25 the primary limits sit at 1.75 and 0.5, the secondary ones at -1.5 and -2.75.
    expectAnchor(layout.primaryAnchor(), u + (G - A) / 2, h + g + J, "upper limit");
    expectAnchor(layout.primaryLowerLimitAnchor(), u + (G - A) / 2, g, "lower limit");
    expectAnchor(layout.secondaryAnchor(), u + (G - C) / 2, -g - h, "secondary upper limit");
    expectAnchor(layout.secondaryLowerLimitAnchor(), u + (G - C) / 2, -g - 2 * h - J, "secondary lower limit");
    expectAnchor(layout.suffixSymbolAnchor(), u + G, -h / 2, "suffix symbol");
    expectAnchor(layout.separatorEnd(), u + G, 0.0, "separator end");
    const OdGeExtents3d box = layout.getExtents();
    // The secondary lower limit is the lowest part, so its baseline is the bottom of the box.
    EXPECT_NEAR(box.minPoint().y, -g - 2 * h - J, kTol);
    EXPECT_NEAR(layout.getHeight(false), box.maxPoint().y - box.minPoint().y, kTol);
    EXPECT_TRUE(layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
    // A lower bound rather than an exact count, because the case with a prefix symbol draws one
    // text more. It covers the indexes used below.
    ASSERT_GE(wd.geo.texts.size(), 5u);
    EXPECT_EQ(wd.geo.texts[0], T(layout.primaryBlock()));
    EXPECT_EQ(wd.geo.texts[1], T(layout.primaryLowerLimitBlock()));
    EXPECT_EQ(wd.geo.texts[2], T(layout.secondaryBlock()));
    EXPECT_EQ(wd.geo.texts[3], T(layout.secondaryLowerLimitBlock()));
    EXPECT_NEAR(wd.geo.positions[3].y, -g - 2 * h - J, kTol);
  }
}

// The real drawings' dimensions hold no tolerance or secondary-units
// option, so none asks for these layouts; made for each of them anyway,
// every layout sets up from the real record, computes and answers a box
// that spans both rows about the separator.
TEST(DimDualTolLayoutsFiles, RealDimensionsSetUpEachLayout)
{
  // Without the data the test is reported as skipped; otherwise the count of dimensions at the end
  // would fail it.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // This suite is a plain TEST without the fixture, so it holds its own module scope. Declared
  // before the services, it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dimensions = 0, asking = 0, computed = 0;
  dimdraw::forEachV8Dimension(services, [&](OdDgElementPtr&, const OdDgDimension* dim, const std::string& file) {
    ++dimensions;
    // The bound is inclusive: a dimension with two points is asked about segments 0, 1 and 2.
    for (OdUInt32 segment = 0; segment <= dim->getPointsCount(); ++segment)
    {
      const OdDgDimTextLayoutKind kind =
        OdDgDimTextDrawCreator::chooseLayout(*dim, dim->kindRecord(), segment, false, false, false);
      // Adds 1 when the kind lies in the range, which relies on the equal, stacked and limits
      // kinds staying next to each other in the enum, in that order.
      asking += kind >= kDgDimEqualToleranceDoubleUnitText && kind <= kDgDimLimitToleranceDoubleUnitText;
    }
    // Made anew for each dimension, so no texts or sizes carry over from the one before.
    OdDgDimEqualToleranceDoubleUnitTextImpl equal;
    OdDgDimStackToleranceDoubleUnitTextImpl stacked;
    OdDgDimLimitToleranceDoubleUnitTextImpl limits;
    // The casts give the list one element type; three different pointer types could not be deduced
    // into one initializer list.
    for (OdDgDimTextDraw* layout : {static_cast<OdDgDimTextDraw*>(&equal), static_cast<OdDgDimTextDraw*>(&stacked),
                                    static_cast<OdDgDimTextDraw*>(&limits)})
    {
      SCOPED_TRACE(file + " kind " + std::to_string(layout->getLayoutKind()));
      layout->setupTexts(*dim, dim->kindRecord());
      // A fatal failure returns from this callback only, skipping the dimension's remaining
      // layouts. The total at the end then falls short as well.
      ASSERT_TRUE(layout->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0));
      const OdGeExtents3d box = layout->getExtents();
      ASSERT_TRUE(box.isValidExtents());
      OdGePoint3d s, en;
      EXPECT_TRUE(layout->getSeparatorLine(s, en, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
      // The box may reach past the separator at either end but must not be narrower than it.
      EXPECT_LE(box.minPoint().x, s.x + kTol);
      EXPECT_GE(box.maxPoint().x, en.x - kTol);
      ++computed;
    }
  });
  // Guards against a walk that finds nothing, in which case the two checks below would hold
  // trivially.
  EXPECT_GT(dimensions, 0);
  // This describes the test data as much as the code: adding a drawing whose dimensions do ask for
  // one of these layouts makes it fail.
  EXPECT_EQ(asking, 0);
  EXPECT_EQ(computed, 3 * dimensions);
}
} // namespace
