// The angle and note text layouts: the angle formats, the plus-minus and
// the stacked tolerances beside an angle, where their parts lie and the
// boxes they answer, the label-line angle and the note's text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "module/DgModule.h"

namespace
{
// Absolute tolerance for coordinates that the layouts compute themselves. Positions read back from
// a recorded drawing have passed through a placement transform and are compared to 1e-6 instead.
constexpr double kTol = 1e-9;
constexpr double kPi = 3.141592653589793;

// Each character is cut down to one char, so the result is right for ASCII texts only. The strings
// compared here qualify: degree and plus-minus signs appear as the codes %%d and %%p, not as
// characters beyond ASCII.
std::string narrow(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out += static_cast<char>(s[i]);
  return out;
}

// A point made here has no text of its own, so a layout that reads it falls back to the measured
// value until a test calls setText.
CDGDimensionPoint point(double x, double y)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  return p;
}

// An angle: two points, text 1 by 1, the format flag of an angle, primary
// accuracy 2 decimals and secondary 0, no zero flags; changed by `edit`.
OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit = {})
{
  // The dimension is created through the descriptor of a concrete class and is not added to a
  // database. The record is taken as a copy, so changes made to it reach the dimension only
  // through setDimensionRecord at the end.
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  // The primary decimals sit in the bits from 8 up and the secondary ones in the low byte. 2 << 8
  // therefore means two primary decimals and none for the secondary, which is why a label line
  // shows 29 where an ordinary angle shows 28.65.
  f.accuracy = 2 << 8;
  f.dimFlags = 0;
  f.textFormatFlags = 1u;
  EXPECT_EQ(r.appendPoint(point(0, 0)), eOk);
  EXPECT_EQ(r.appendPoint(point(10, 0)), eOk);
  // The edit runs after the defaults and after both points exist, so it can override any setting
  // and may address point(1). An empty std::function tests false, which lets a table case pass {}
  // for "no change".
  if (edit)
    edit(r);
  // Checks in this helper are EXPECT and not ASSERT: a failing ASSERT returns without a value,
  // which does not compile in a function that returns something.
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  return dim;
}

// Values of a tolerance option, with defaults for which lower (0.0) and upper (0.1) differ. Under
// the tolerance flag such a pair gives the stacked layout; a test that wants the plus-minus layout
// from the factory must make the two equal.
struct Tolerance
{
  double width = 0.5, height = 0.6, lower = 0.0, upper = 0.1, left = 0.0, separator = 0.0;
  bool showSignForZero = false;
  // Character codes, with 0 for "none given". Without a plus-minus character the layout uses the
  // code %%p; without a prefix or suffix it adds nothing.
  OdInt32 plusMinus = 0, prefix = 0, suffix = 0;
  // 0 means that the option names no font, and the tolerance then takes the font of the dimension
  // text.
  OdUInt32 font = 0;
};

void setTolerance(OdDgDimension& dim, const Tolerance& t)
{
  // Builds a fresh option on each call. Setting it again on the same dimension replaces the
  // earlier one, which the tests that loop over several tolerances rely on.
  OdSmartPtr<OdDgDimOptionTolerance> o = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
  o->setValue(0, t.width);
  o->setValue(1, t.height);
  // Lower comes before upper in the option's value slots (2 and 3). Swapping them would turn
  // +0.10/-0.20 into +0.20/-0.10 in the stacked tests.
  o->setValue(2, t.lower);
  o->setValue(3, t.upper);
  o->setValue(4, t.left);
  o->setValue(5, t.separator);
  o->setFlag3(t.showSignForZero);
  o->setWord1(t.plusMinus);
  o->setWord2(t.prefix);
  o->setWord3(t.suffix);
  o->setFontEntryId(t.font);
  dim.setOption(o.get());
}

template <class Layout> Layout* layoutOf(OdDgDimTextDrawHolder& holder)
{
  // The pointer is borrowed from the holder and is valid only as long as the holder keeps that
  // layout. On a wrong layout type the failure is recorded and null is returned, so a caller that
  // goes on needs its own check.
  Layout* l = dynamic_cast<Layout*>(holder.get());
  EXPECT_TRUE(l);
  return l;
}

OdDgDimTextDrawHolder angular(const OdDgDimension& dim, double angle, OdUInt32 segment = 1, bool labelLine = false)
{
  OdDgDimTextDrawCreator creator;
  // The three flags are angular, label line and note, in that order. The segment goes both to the
  // factory and to computeTexts, because the choice of layout and the text may each depend on the
  // point.
  OdDgDimTextDrawHolder holder = creator.createTextDraw(dim, dim.kindRecord(), segment, true, labelLine, false);
  // An angle layout must report success even for a segment past the last point, where it shows the
  // measured value. A note answers false in that case.
  EXPECT_TRUE(holder->computeTexts(dim, &dim.kindRecord(), nullptr, segment, angle, 0.0));
  return holder;
}

void expectPoint(const OdGePoint3d& p, double x, double y, const char* what)
{
  EXPECT_NEAR(p.x, x, kTol) << what;
  EXPECT_NEAR(p.y, y, kTol) << what;
  // z is compared exactly: the layouts work in their own plane, and nothing should bring in even a
  // rounding error there.
  EXPECT_EQ(p.z, 0.0) << what;
}

class DimTextLayoutsAngular : public ::testing::Test
{
protected:
  // Held as a fixture member so that it is constructed before the test body and destroyed after
  // it. Dimensions, options and layouts are locals of the body and are thus released while the
  // module is still up.
  OdDgModuleScope module;
};

const auto kText = [](int which, const char* text) {
  // The returned edit writes to point 1, the one read for segment 1, which is the default segment
  // of angular(). It keeps the bare char pointer, so the text has to outlive the edit; string
  // literals do.
  return [which, text](EDimension& r) { r.point(1).setText(which, OdString(text)); };
};

// --- Angle formats ---------------------------------------------------------------------

TEST_F(DimTextLayoutsAngular, AngleFormats)
{
  // The tests pass angles in radians. This factor lets a case state its angle in degrees, such as
  // 30.5125 degrees, which is 30 degrees and 30.75 minutes and so shows 30'45".
  const double degree = kPi / 180.0;
  struct Case
  {
    const char* name;
    OdUInt32 formatFlags; // besides the angle flag
    OdUInt32 dimFlags;
    OdUInt32 accuracy;    // decimals in the primary accuracy
    double angle;
    const char* expected;
    // The accuracy code for n decimals is 128 + 2^(n-1) from one to six: 1 gives 129, 2 gives 130,
    // 5 gives 144 and 6 gives 160. No decimals give 0, and seven are read as four, 136.
    OdUInt32 angleFormat, accuracyCode;
  };
  // The cases also fix the precedence of the formats: radians win over grads, grads over degrees
  // and minutes, and bit 30 counts only together with bit 1. For 0.5 radians the values are
  // 28.6479 degrees and 31.8310 grads. Bits 3 and 4 of the dimension flags keep the leading zero
  // and the trailing zeros: 0.5 reads ".5" without them and "0.50" with both.
  const Case cases[] = {
    {"decimal degrees", 0, 0, 2, 0.5, "28.65%%d", 0, 130},
    {"radians", 1u << 25, 0, 2, 0.5, ".5r", 4, 130},
    {"radians with both zero flags", 1u << 25, 1u << 3 | 1u << 4, 2, 0.5, "0.50r", 4, 130},
    {"radians before grads", 1u << 25, 1u << 28, 2, 0.5, ".5r", 4, 130},
    {"grads", 0, 1u << 28, 2, 0.5, "31.83g", 3, 130},
    {"grads before degrees and minutes", 1u << 1 | 1u << 30, 1u << 28, 1, 0.5, "31.8g", 3, 129},
    {"degrees and minutes", 1u << 1 | 1u << 30, 0, 2, 30.5 * degree, "30%%d30'", 1, 130},
    {"degrees, minutes and seconds", 1u << 1, 0, 0, 30.5125 * degree, "30%%d30'45\"", 2, 0},
    {"no seconds alone is decimal degrees", 1u << 30, 0, 1, 30.5 * degree, "30.5%%d", 0, 129},
    {"three decimals", 0, 1u << 4, 3, kPi, "180.000%%d", 0, 132},
    {"five decimals", 0, 0, 5, 0.5, "28.64789%%d", 0, 144},
    {"six decimals", 0, 0, 6, 1.0, "57.29578%%d", 0, 160},
    {"seven decimals read four", 0, 1u << 4, 7, kPi, "180.0000%%d", 0, 136},
    {"no decimals", 0, 0, 0, kPi, "180%%d", 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      // Added with |= so that the angle flag set by makeDimension stays. The accuracy on the next
      // line is replaced as a whole, which leaves the secondary accuracy at 0.
      r.fixedPartForChange().textFormatFlags |= c.formatFlags;
      r.fixedPartForChange().accuracy = c.accuracy << 8;
      r.setDimFlags(c.dimFlags);
    });
    OdDgDimTextDrawHolder holder = angular(*dim, c.angle);
    // A failing ASSERT leaves the whole test, not just this round of the loop, so the remaining
    // cases would not run.
    ASSERT_EQ(holder->getLayoutKind(), kDgDimSimpleAngularText);
    const auto* l = layoutOf<OdDgDimSimpleAngularTextImpl>(holder);
    ASSERT_TRUE(l);
    EXPECT_EQ(narrow(l->angleBlock().text), c.expected);
    EXPECT_EQ(l->angleBlock().angleFormat, c.angleFormat);
    EXPECT_EQ(l->angleBlock().accuracy, c.accuracyCode);
  }
}

TEST_F(DimTextLayoutsAngular, OwnTextsOfThePoint)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    bool labelLine;
    const char* expected;
    double width; // of the box; its height is the text height 1
  };
  // In the widths the code %%d counts as one character. "28.65%%d" is 5 + 1 = 6 wide, and "A=*"
  // becomes "A=28.65%%d" with 2 + 6 = 8. The star is replaced by the formatted value; a text
  // without a star replaces the value altogether.
  const Case cases[] = {
    // Five characters without "*": shown as they are, one width each.
    {"own text", kText(CDGDimensionPoint::kPrimary, "abcde"), false, "abcde", 5.0},
    {"own text with the value", kText(CDGDimensionPoint::kPrimary, "A=*"), false, "A=28.65%%d", 8.0},
    {"upper text is not the angle's", kText(CDGDimensionPoint::kPrimaryUpper, "abc"), false, "28.65%%d", 6.0},
    // A label line takes the upper tolerance text and the secondary
    // accuracy (0 decimals here).
    {"label line", {}, true, "29%%d", 3.0},
    {"label line own text", kText(CDGDimensionPoint::kPrimaryUpper, "x*"), true, "x29%%d", 4.0},
    {"label line ignores the primary text", kText(CDGDimensionPoint::kPrimary, "abc"), true, "29%%d", 3.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.edit);
    OdDgDimTextDrawHolder holder = angular(*dim, 0.5, 1, c.labelLine);
    EXPECT_EQ(holder->getLayoutKind(), c.labelLine ? kDgDimLabelLineAngularText : kDgDimSimpleAngularText);
    // This cast has to succeed for the label line as well, since its layout shares the angle block
    // of the simple angle. Only the layout kind tells the two apart.
    const auto* l = layoutOf<OdDgDimSimpleAngularTextImpl>(holder);
    ASSERT_TRUE(l);
    EXPECT_EQ(narrow(l->angleBlock().text), c.expected);
    const OdGeExtents3d box = holder->getExtents();
    expectPoint(box.minPoint(), 0.0, 0.0, "box minimum");
    expectPoint(box.maxPoint(), c.width, 1.0, "box maximum");
    // A label line has no decorations (the factory turns them off).
    EXPECT_EQ(holder->decorationsEnabled(), !c.labelLine);
  }
}

TEST_F(DimTextLayoutsAngular, ThePointPastTheLastShowsTheValue)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension(kText(CDGDimensionPoint::kPrimary, "abc"));
  // The dimension has points 0 and 1, so segment 2 has no point to take a text from. The "abc" of
  // point 1 must not be used in its place.
  OdDgDimTextDrawHolder holder = angular(*dim, 0.5, 2);
  EXPECT_EQ(narrow(layoutOf<OdDgDimSimpleAngularTextImpl>(holder)->angleBlock().text), "28.65%%d");
}

TEST_F(DimTextLayoutsAngular, TheArcLengthSymbolComesFromTheTemplate)
{
  for (const bool on : {false, true})
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      // Bit 19 of the template flags is set or cleared explicitly in both rounds, so the result
      // does not hang on what a new dimension's template flags contain.
      r.setTemplateFlags(on ? r.getTemplateFlags() | 1u << 19 : r.getTemplateFlags() & ~(1u << 19));
    });
    EXPECT_EQ(angular(*dim, 0.5)->arcLengthSymbol(), on);
    OdDgDimTextDrawCreator creator;
    // Checked in both rounds, so the note must stay without the symbol even while the template
    // flag is on.
    EXPECT_FALSE(creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, true)->arcLengthSymbol())
      << "a note never shows it";
  }
}

TEST_F(DimTextLayoutsAngular, OutsideADatabaseTheLinkedTextStyleIsNotTaken)
{
  // The style is named by an entry number, 5, which can be resolved only against a database. With
  // no database the style id has to stay null, and setupTexts has to cope without one.
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.fixedPartForChange().textStyleEntryId = 5; });
  ASSERT_EQ(dim->database(), nullptr);
  OdDgDimSimpleAngularTextImpl simple;
  simple.setupTexts(*dim, dim->kindRecord());
  EXPECT_TRUE(simple.angleBlock().textStyle.isNull());
  OdDgDimNoteTextImpl note;
  note.setupTexts(*dim, dim->kindRecord());
  EXPECT_TRUE(note.noteBlock().textStyle.isNull());
}

// --- Drawing ---------------------------------------------------------------------------------

std::vector<const dgntest::DrawnPrimitive*> textsOf(const dgntest::RecordingDraw& wd)
{
  // The pointers refer to primitives held by the recording, so they are valid only while it lives
  // and nothing more is drawn into it. The order of drawing is kept, which lets a test take
  // front() as the string drawn first.
  std::vector<const dgntest::DrawnPrimitive*> out;
  for (const dgntest::DrawnPrimitive& p : wd.drawn())
    if (p.kind == "text")
      out.push_back(&p);
  return out;
}

TEST_F(DimTextLayoutsAngular, AnAngleDrawsAtTheOriginAlongItsDirection)
{
  struct Case
  {
    const char* name;
    // The direction need not have unit length: 2 and 5 are taken as they come. A length of 1e-11
    // counts as no direction at all, and draw still has to succeed.
    OdGeVector3d direction;
    OdGePoint3d origin;
  };
  const Case cases[] = {
    {"x axis", OdGeVector3d(2, 0, 0), OdGePoint3d(1, 2, 0)},
    {"no length reads the x axis", OdGeVector3d(1e-11, 0, 0), OdGePoint3d(-3, 4, 0)},
    {"y axis", OdGeVector3d(0, 5, 0), OdGePoint3d(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension();
    OdDgDimTextDrawHolder holder = angular(*dim, 0.5);
    dgntest::RecordingDraw wd;
    EXPECT_TRUE(holder->draw(*dim, &wd, c.origin, c.direction, OdGeVector3d::kZAxis));
    const auto texts = textsOf(wd);
    ASSERT_EQ(texts.size(), 1u);
    // Only the digits are looked for, so the test does not depend on how the degree code appears
    // in the drawn string.
    EXPECT_NE(texts[0]->text.find("28.65"), std::string::npos) << texts[0]->text;
  }
}

// --- Plus-minus tolerance ---------------------------------------------------------------

TEST_F(DimTextLayoutsAngular, EqualToleranceTexts)
{
  struct Case
  {
    const char* name;
    bool option;
    Tolerance tolerance;
    std::function<void(EDimension&)> edit;
    // The expected prefix is the option's own prefix character followed by its plus-minus
    // character, or by %%p where it gives none: '(' and '~' make "(~", while '[' alone makes
    // "[%%p". The single-line text is prefix, value and suffix joined.
    const char* prefix;
    const char* suffix;
    const char* text;
    double height; // of the tolerance block
  };
  Tolerance plain;
  Tolerance chars;
  chars.prefix = '(';
  chars.suffix = ')';
  chars.plusMinus = '~';
  Tolerance prefixOnly;
  prefixOnly.prefix = '[';
  // Both zero flags, so the default upper tolerance of 0.1 shows as "0.10" at two decimals.
  // Without them it shows as ".1".
  const auto zeros = [](EDimension& r) { r.setDimFlags(1u << 3 | 1u << 4); };
  const auto degreesMinutes = [](EDimension& r) {
    r.setDimFlags(1u << 3 | 1u << 4);
    // With bits 1 and 30 the angle is in degrees and minutes. The tolerance is then rounded to a
    // whole number, so 0.1 reads "0" in spite of the two decimals.
    r.fixedPartForChange().textFormatFlags |= 1u << 1 | 1u << 30;
  };
  const Case cases[] = {
    {"plus-minus code", true, plain, zeros, "%%p", "", "%%p0.10", 0.6},
    {"own characters", true, chars, zeros, "(~", ")", "(~0.10)", 0.6},
    {"prefix without plus-minus", true, prefixOnly, zeros, "[%%p", "", "[%%p0.10", 0.6},
    {"no zero flags", true, plain, {}, "%%p", "", "%%p.1", 0.6},
    // Degrees and minutes give the tolerance whole numbers.
    {"degrees and minutes", true, plain, degreesMinutes, "%%p", "", "%%p0", 0.6},
    {"own upper text", true, plain,
     [](EDimension& r) {
       // With both own texts present the upper one wins, and the lower one serves only when there
       // is no upper. The star stands for the tolerance value, not for the angle: "u*" gives
       // "u0.10".
       r.setDimFlags(1u << 3 | 1u << 4);
       r.point(1).setText(CDGDimensionPoint::kPrimaryUpper, OdString(L"u*"));
       r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString(L"l*"));
     },
     "%%p", "", "%%pu0.10", 0.6},
    {"own lower text alone", true, plain,
     [](EDimension& r) {
       r.setDimFlags(1u << 3 | 1u << 4);
       r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString(L"l*"));
     },
     "%%p", "", "%%pl0.10", 0.6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.edit);
    if (c.option)
      setTolerance(*dim, c.tolerance);
    OdDgDimAngularEqualToleranceTextImpl layout;
    // setupTexts takes sizes, fonts, prefix and suffix from the dimension and its option.
    // computeTexts then builds the strings and measures them, so it has to come second, and
    // anchors and boxes are read only after it.
    layout.setupTexts(*dim, dim->kindRecord());
    EXPECT_TRUE(layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 7.0));
    EXPECT_EQ(narrow(layout.toleranceBlock().prefix), c.prefix);
    EXPECT_EQ(narrow(layout.toleranceBlock().suffix), c.suffix);
    EXPECT_EQ(narrow(layout.toleranceBlock().getSingleLineText()), c.text);
    // The sign is already part of the prefix, so a sign shown by the value itself would make it
    // appear twice.
    EXPECT_FALSE(layout.toleranceBlock().showSign);
    EXPECT_EQ(layout.toleranceBlock().textHeight, c.height);
    EXPECT_EQ(layout.getLayoutKind(), kDgDimAngularEqualToleranceText);
  }
}

TEST_F(DimTextLayoutsAngular, WithoutAnOptionTheToleranceTakesTheTextSettings)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) {
    r.fixedPartForChange().textHeight = 2.0;
    r.fixedPartForChange().textWidth = 1.5;
  });
  OdDgDimAngularEqualToleranceTextImpl equal;
  equal.setupTexts(*dim, dim->kindRecord());
  // Even without an option the plus-minus code is present and the value is zero, so the layout
  // remains usable. Sizes come from the dimension text, 2.0 high and 1.5 wide, and the margins are
  // 0.
  EXPECT_EQ(narrow(equal.toleranceBlock().prefix), "%%p");
  EXPECT_EQ(equal.upperValue(), 0.0);
  EXPECT_EQ(equal.leftMargin(), 0.0);
  EXPECT_EQ(equal.toleranceBlock().textHeight, 2.0);
  EXPECT_EQ(equal.toleranceBlock().textWidth, 1.5);

  OdDgDimAngularStackToleranceTextImpl stacked;
  stacked.setupTexts(*dim, dim->kindRecord());
  EXPECT_TRUE(stacked.prefix().isEmpty());
  EXPECT_TRUE(stacked.suffix().isEmpty());
  EXPECT_EQ(stacked.toleranceTextHeight(), 2.0);
  EXPECT_EQ(stacked.separatorMargin(), 0.0);
  EXPECT_FALSE(stacked.upperBlock().showSign) << "no option and a zero value";
  EXPECT_FALSE(stacked.lowerBlock().showSign);
}

TEST_F(DimTextLayoutsAngular, TheToleranceFontIsTheOptionsOwnWhenItGivesOne)
{
  for (const OdUInt32 font : {0u, 7u})
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.fixedPartForChange().textFontEntryId = 3; });
    Tolerance t;
    t.font = font;
    setTolerance(*dim, t);
    OdDgDimAngularEqualToleranceTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    // Entry 7 of the option replaces the dimension's font 3 for the tolerance alone; with entry 0
    // the tolerance falls back to 3. The angle keeps 3 in both rounds.
    EXPECT_EQ(layout.toleranceBlock().fontEntryId, font != 0 ? font : 3u);
    EXPECT_EQ(layout.angleBlock().fontEntryId, 3u);
  }
}

TEST_F(DimTextLayoutsAngular, EqualToleranceAnchorsAndBoxes)
{
  struct Case
  {
    const char* name;
    double toleranceHeight, leftMargin, textHeight;
  };
  const Case cases[] = {
    {"lower tolerance", 0.6, 0.0, 1.0},
    {"with a margin", 0.6, 0.25, 1.0},
    {"taller tolerance", 1.4, 0.1, 1.0},
    {"equal heights", 1.0, 0.1, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) { r.fixedPartForChange().textHeight = c.textHeight; });
    Tolerance t;
    t.height = c.toleranceHeight;
    t.left = c.leftMargin;
    setTolerance(*dim, t);
    OdDgDimAngularEqualToleranceTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
    // Each block is measured from its own origin, so its maximum point is its width and height
    // before it is placed.
    const OdGePoint3d A = layout.angleBlock().textBox.maxPoint();
    const OdGePoint3d B = layout.toleranceBlock().getExtents().maxPoint();
    EXPECT_NEAR(A.y, c.textHeight, kTol);
    EXPECT_NEAR(B.y, c.toleranceHeight, kTol);
    // Both blocks are centred on the height of the taller one. For an angle 1 high and a tolerance
    // 1.4 high, H is 1.4: the angle is raised by (1.4 - 1) / 2 = 0.2 and the tolerance stands on
    // 0.
    const double H = std::max(A.y, B.y);
    expectPoint(layout.angleAnchor(), 0.0, (H - A.y) / 2, "angle");
    expectPoint(layout.toleranceAnchor(), A.x + c.leftMargin, (H - B.y) / 2, "tolerance");
    const OdGeExtents3d box = layout.getExtents();
    expectPoint(box.minPoint(), 0.0, 0.0, "box minimum");
    expectPoint(box.maxPoint(), A.x + c.leftMargin + B.x, H, "box maximum");
    // With true the edge and height are those of the angle alone, with false those of the whole
    // layout. The height is the top measured from the layout's origin: an angle raised by 0.2
    // answers 1.2, not 1.
    EXPECT_NEAR(layout.getRightEdge(true), A.x, kTol);
    EXPECT_NEAR(layout.getHeight(true), layout.angleAnchor().y + A.y, kTol);
    EXPECT_NEAR(layout.getRightEdge(false), A.x + c.leftMargin + B.x, kTol);
    EXPECT_NEAR(layout.getHeight(false), H, kTol);
  }
  // The worked case: an angle 1 high, a tolerance 0.6 high.
  OdSmartPtr<OdDgDimension> dim = makeDimension();
  setTolerance(*dim, Tolerance());
  OdDgDimAngularEqualToleranceTextImpl layout;
  layout.setupTexts(*dim, dim->kindRecord());
  layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
  expectPoint(layout.angleAnchor(), 0.0, 0.0, "angle");
  EXPECT_NEAR(layout.toleranceAnchor().y, 0.2, kTol);
}

TEST_F(DimTextLayoutsAngular, EqualToleranceDrawsBothBlocksAtTheirAnchors)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setDimFlags(1u << 3 | 1u << 4); });
  Tolerance t;
  t.left = 0.5;
  // Equal values are what make the factory choose the plus-minus layout once the tolerance flag is
  // on; with different ones it would choose the stacked layout.
  t.lower = t.upper;
  setTolerance(*dim, t);
  OdDgDimTextDrawCreator creator;
  OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, true, false, false);
  // The factory picks this layout only with the tolerance flag.
  EXPECT_EQ(holder->getLayoutKind(), kDgDimSimpleAngularText);
  // The lambda is called at once: it copies the record, switches on the tolerance flag (bit 7) and
  // hands the changed copy back to the dimension.
  EXPECT_EQ(dim->setDimensionRecord([&] {
    EDimension r = dim->dimensionRecord();
    r.setDimFlags(r.getDimFlags() | 1u << 7);
    return r;
  }()), eOk);
  // The option is set again after the whole record was replaced, so the next layout is sure to
  // find it.
  setTolerance(*dim, t);
  // The kind of layout is settled when the text draw is created. The earlier holder stays a simple
  // angle whatever changes on the dimension, so a new one is needed.
  holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, true, false, false);
  ASSERT_EQ(holder->getLayoutKind(), kDgDimAngularEqualToleranceText);
  holder->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
  const auto* l = layoutOf<OdDgDimAngularEqualToleranceTextImpl>(holder);
  dgntest::RecordingDraw wd;
  const OdGePoint3d O(10, 20, 0);
  EXPECT_TRUE(holder->draw(*dim, &wd, O, OdGeVector3d(0, 1, 0), OdGeVector3d::kZAxis));
  const auto texts = textsOf(wd);
  ASSERT_GE(texts.size(), 2u);
  // Along y: x in text coordinates runs up the page, y to the left.
  const OdGePoint3d a = l->angleAnchor(), b = l->toleranceAnchor();
  // A quarter turn maps a text point (x, y) to O + (-y, x). The tolerance anchor is (6 + 0.5,
  // 0.2): an angle 6 wide, the left margin, and a block 0.6 high centred on 1. It lands at (9.8,
  // 26.5). The angle is expected to be drawn first, hence front().
  EXPECT_NEAR(texts.front()->points[0].x, O.x - a.y, 1e-6);
  EXPECT_NEAR(texts.front()->points[0].y, O.y + a.x, 1e-6);
  // The tolerance may be drawn as more than one string, so it is enough that one of them starts at
  // its anchor.
  bool found = false;
  for (const auto* p : texts)
    if (std::fabs(p->points[0].x - (O.x - b.y)) < 1e-6 && std::fabs(p->points[0].y - (O.y + b.x)) < 1e-6)
      found = true;
  EXPECT_TRUE(found) << "a string at the tolerance anchor";
}

// --- Stacked tolerances ---------------------------------------------------------------------

TEST_F(DimTextLayoutsAngular, StackedToleranceAnchors)
{
  struct Case
  {
    const char* name;
    double textHeight;  // of the angle (its text "abc" is 3 wide)
    // The letters in the case comments are a, half the angle's text height, c = h + g / 2, half
    // the height of the stack, and S = 2h + g, its full height. With h = 0.5 and g = 0.2, c is 0.6
    // and S is 1.2.
    double h, g, left;  // tolerance line height, separator, left margin
    OdInt32 prefix, suffix;
    OdGePoint3d angle, prefixAt, upper, lower, suffixAt;
  };
  // Tolerance lines "abcd" and "abc" at 0.3 a character: 1.2 and 0.9.
  const Case cases[] = {
    // c = 0.6 > a = 0.5: the angle is raised, the stack stands on 0.
    {"stack taller than half the angle", 1.0, 0.5, 0.2, 0.1, 0, 0, {0, 0.1, 0}, {3.1, 0, 0}, {3.1, 0.6, 0},
     {3.1, 0, 0}, {4.3, 0, 0}},
    // c = 0.6 < a = 1.5: the stack's gap straddles the angle's half height;
    // the prefix is S wide (S = 1.2, width factor 1/3).
    {"stack centred on the angle", 3.0, 0.5, 0.2, 0.1, '(', ')', {0, 0, 0}, {3.1, 0.9, 0}, {3.5, 1.6, 0},
     {3.5, 0.9, 0}, {4.7, 0.9, 0}},
    {"a = c", 1.2, 0.5, 0.2, 0.0, 0, ')', {0, 0, 0}, {3.0, 0, 0}, {3.0, 0.7, 0}, {3.0, 0.0, 0}, {4.2, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      // The text width stays 1, so the width factor of prefix and suffix is 1 / textHeight. The
      // own texts have no star and therefore replace the values, which fixes the widths at 3, 1.2
      // and 0.9 whatever the tolerances are.
      r.fixedPartForChange().textHeight = c.textHeight;
      r.point(1).setText(CDGDimensionPoint::kPrimary, OdString(L"abc"));
      r.point(1).setText(CDGDimensionPoint::kPrimaryUpper, OdString(L"abcd"));
      r.point(1).setText(CDGDimensionPoint::kPrimaryLower, OdString(L"abc"));
    });
    Tolerance t;
    t.width = 0.3;
    t.height = c.h;
    t.separator = c.g;
    t.left = c.left;
    t.upper = 0.1;
    t.lower = 0.2;
    t.prefix = c.prefix;
    t.suffix = c.suffix;
    setTolerance(*dim, t);
    OdDgDimAngularStackToleranceTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    EXPECT_TRUE(layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0));
    expectPoint(layout.angleAnchor(), c.angle.x, c.angle.y, "angle");
    expectPoint(layout.prefixAnchor(), c.prefixAt.x, c.prefixAt.y, "prefix");
    expectPoint(layout.upperAnchor(), c.upper.x, c.upper.y, "upper");
    expectPoint(layout.lowerAnchor(), c.lower.x, c.lower.y, "lower");
    expectPoint(layout.suffixAnchor(), c.suffixAt.x, c.suffixAt.y, "suffix");
    // Prefix and suffix belong to the stack as a whole and are placed by the layout. If the two
    // line blocks carried them as well, they would be drawn again on each line.
    EXPECT_TRUE(layout.upperBlock().prefix.isEmpty());
    EXPECT_TRUE(layout.lowerBlock().suffix.isEmpty());

    // The box holds every part; the prefix and suffix stand S high and
    // S times the width factor wide.
    const double S = 2 * c.h + c.g, w = S / c.textHeight;
    // Without a suffix the layout ends where the suffix would start. The top is that of the angle
    // or of the upper line, whichever is higher: in the first case both reach 1.1.
    double maxX = c.suffixAt.x, maxY = std::max(c.angle.y + c.textHeight, c.upper.y + c.h);
    if (c.suffix != 0)
    {
      // In the centred case the suffix adds w = 1.2 / 3 = 0.4 to its start at 4.7, so the box ends
      // at x = 5.1. Its height stays 3, the angle's, because the suffix only reaches 0.9 + 1.2 =
      // 2.1.
      maxX = c.suffixAt.x + w;
      maxY = std::max(maxY, c.suffixAt.y + S);
    }
    if (c.prefix != 0)
      maxY = std::max(maxY, c.prefixAt.y + S);
    const OdGeExtents3d box = layout.getExtents();
    expectPoint(box.minPoint(), 0.0, 0.0, "box minimum");
    expectPoint(box.maxPoint(), maxX, maxY, "box maximum");
    EXPECT_NEAR(layout.getRightEdge(true), 3.0, kTol);
    EXPECT_NEAR(layout.getHeight(true), c.angle.y + c.textHeight, kTol);
    EXPECT_NEAR(layout.getRightEdge(false), maxX, kTol);
    EXPECT_NEAR(layout.getHeight(false), maxY, kTol);
  }
}

TEST_F(DimTextLayoutsAngular, StackedToleranceSigns)
{
  struct Case
  {
    const char* name;
    double upper, lower;
    bool showSignForZero;
    const char* upperText;
    const char* lowerText;
  };
  // The lower value is stored as a distance downwards and shown negated: 0.2 reads "-0.20" and
  // -0.2 reads "+0.20". Each line decides on its own sign, so a zero upper can go without one
  // beside a signed lower.
  const Case cases[] = {
    {"both given", 0.1, 0.2, false, "+0.10", "-0.20"},
    {"zero upper without the flag", 0.0, 0.2, false, "0.00", "-0.20"},
    {"zero upper with the flag", 0.0, 0.2, true, "+0.00", "-0.20"},
    {"both zero with the flag", 0.0, 0.0, true, "+0.00", "-0.00"},
    {"both zero without the flag", 0.0, 0.0, false, "0.00", "0.00"},
    {"minus upper", -0.1, 0.2, false, "-0.10", "-0.20"},
    {"plus lower", 0.1, -0.2, false, "+0.10", "+0.20"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setDimFlags(1u << 3 | 1u << 4); });
    Tolerance t;
    t.upper = c.upper;
    t.lower = c.lower;
    t.showSignForZero = c.showSignForZero;
    setTolerance(*dim, t);
    OdDgDimAngularStackToleranceTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
    EXPECT_EQ(narrow(layout.upperBlock().getSingleLineText()), c.upperText);
    EXPECT_EQ(narrow(layout.lowerBlock().getSingleLineText()), c.lowerText);
    // A zero has no sign of its own, so each block carries the one to use: plus for the upper
    // line, minus for the lower. Both are set in every case, but they show only when the option
    // asks for signs on zeros.
    EXPECT_EQ(layout.upperBlock().zeroSign, 1);
    EXPECT_EQ(layout.lowerBlock().zeroSign, -1);
  }
  // Whole numbers: a zero upper tolerance shows "+0", the lower "-0".
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.fixedPartForChange().accuracy = 0; });
  Tolerance t;
  t.upper = 0.0;
  t.lower = 0.0;
  t.showSignForZero = true;
  setTolerance(*dim, t);
  OdDgDimAngularStackToleranceTextImpl layout;
  layout.setupTexts(*dim, dim->kindRecord());
  layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
  // The zero flags are off here, yet the single digit stays. Dropping the leading zero applies to
  // a value with decimals and must not leave a bare sign.
  EXPECT_EQ(narrow(layout.upperBlock().getSingleLineText()), "+0");
  EXPECT_EQ(narrow(layout.lowerBlock().getSingleLineText()), "-0");
}

TEST_F(DimTextLayoutsAngular, StackedToleranceDrawsPrefixAndSuffixTall)
{
  // Only the tolerance flag is set, with no zero flags. Together with the unequal values 0.1 and
  // 0.2 this leads the factory to the stacked layout.
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setDimFlags(1u << 7); });
  Tolerance t;
  t.upper = 0.1;
  t.lower = 0.2;
  t.separator = 0.2;
  t.prefix = '(';
  t.suffix = ')';
  setTolerance(*dim, t);
  OdDgDimTextDrawCreator creator;
  OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, true, false, false);
  ASSERT_EQ(holder->getLayoutKind(), kDgDimAngularStackToleranceText);
  holder->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
  const auto* l = layoutOf<OdDgDimAngularStackToleranceTextImpl>(holder);
  dgntest::RecordingDraw wd;
  const OdGePoint3d O(5, 5, 0);
  EXPECT_TRUE(holder->draw(*dim, &wd, O, OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  const auto texts = textsOf(wd);
  // Looks for a string by part of its text and by its start point together. Text alone would not
  // show a part drawn in the wrong place, and a position alone could belong to another part.
  const auto at = [&](const std::string& s, const OdGePoint3d& anchor) {
    for (const auto* p : texts)
      if (p->text.find(s) != std::string::npos && p->points[0].isEqualTo(O + anchor.asVector(), OdGeTol(1e-6)))
        return true;
    return false;
  };
  EXPECT_TRUE(at("28.65", l->angleAnchor()));
  // No leading zero: ".1" and ".2".
  EXPECT_TRUE(at("+.1", l->upperAnchor()));
  EXPECT_TRUE(at("-.2", l->lowerAnchor()));
  EXPECT_TRUE(at("(", l->prefixAnchor()));
  EXPECT_TRUE(at(")", l->suffixAnchor()));
  // One string for each part: angle, prefix, upper line, lower line and suffix. A higher count
  // would mean that a part was drawn twice.
  EXPECT_EQ(texts.size(), 5u);
}

// The box frame of the decorations holds every part of a tolerance
// layout; a note has no decorations.
TEST_F(DimTextLayoutsAngular, TheBoxFramesTheWholeLayout)
{
  // Bit 1 of the dimension flags asks for the box around the text and bit 7 for the tolerance.
  // Both remain on for the note case, so the missing frame there comes from the layout and not
  // from the flags.
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setDimFlags(1u << 1 | 1u << 7); });
  Tolerance t;
  t.upper = 0.1;
  t.lower = 0.2;
  t.left = 0.3;
  t.prefix = '(';
  setTolerance(*dim, t);
  OdDgDimTextDrawCreator creator;
  struct Case
  {
    const char* name;
    bool note;
    double lower;
  };
  const Case cases[] = {{"stacked", false, 0.2}, {"equal", false, 0.1}, {"note", true, 0.1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Only the lower value changes between rounds: 0.2 against an upper of 0.1 gives the stacked
    // layout, 0.1 the plus-minus one.
    t.lower = c.lower;
    setTolerance(*dim, t);
    OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, !c.note, false, c.note);
    holder->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.5, 0.0);
    dgntest::RecordingDraw wd;
    holder->draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
    // A rectangle is recorded as a polyline of five points, the first repeated to close it. The
    // count separates the frame from other lines the drawing may contain.
    std::vector<const dgntest::DrawnPrimitive*> frames;
    for (const dgntest::DrawnPrimitive& p : wd.drawn())
      if (p.kind == "polyline" && p.points.size() == 5)
        frames.push_back(&p);
    if (c.note)
    {
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    // The frame stands half a text width (1) outside the box.
    const OdGeExtents3d box = holder->getExtents();
    // Points 0 and 2 are opposite corners, so these two comparisons fix the whole rectangle,
    // including the order in which its corners are drawn.
    expectPoint(frames[0]->points[0], box.minPoint().x - 0.5, box.minPoint().y - 0.5, "lower left");
    expectPoint(frames[0]->points[2], box.maxPoint().x + 0.5, box.maxPoint().y + 0.5, "upper right");
    // 0.3 is the left margin. The box has to reach further than the angle's right edge plus that
    // margin; a frame around the angle alone would not.
    EXPECT_GT(box.maxPoint().x, holder->getRightEdge(true) + 0.3) << "the tolerance lies past the angle";
  }
}

// --- Note ------------------------------------------------------------------------------------

TEST_F(DimTextLayoutsAngular, NoteTexts)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    OdUInt32 segment;
    // What computeTexts has to answer. It is false only for the segment without a point, where
    // text and box are left as they were.
    bool computed;
    const char* text;
    double width; // 0 for the single point
  };
  const Case cases[] = {
    {"own text", kText(CDGDimensionPoint::kPrimary, "Hello"), 1, true, "Hello", 5.0},
    {"a star stays a star", kText(CDGDimensionPoint::kPrimary, "a*"), 1, true, "a*", 2.0},
    {"no text", {}, 1, true, "", 0.0},
    {"point past the last", kText(CDGDimensionPoint::kPrimary, "Hello"), 2, false, "", -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      // The text colour counts where the text flags give it (bit 0).
      r.fixedPartForChange().textColor = 4;
      r.fixedPartForChange().textFlags |= 1u;
      r.fixedPartForChange().textWidth = 1.0;
      r.fixedPartForChange().textHeight = 2.0;
      // The case's own edit runs after the common settings, so it could override them. The cases
      // here only set a text.
      if (c.edit)
        c.edit(r);
    });
    OdDgDimTextDrawCreator creator;
    OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), c.segment, false, false, true);
    ASSERT_EQ(holder->getLayoutKind(), kDgDimNoteText);
    // Neither the 0.5 nor the 3.0 passed here turns up in an expected text: a note shows its
    // point's text and no measured value, and a star in it is an ordinary character.
    EXPECT_EQ(holder->computeTexts(*dim, &dim->kindRecord(), nullptr, c.segment, 0.5, 3.0), c.computed);
    const auto* l = layoutOf<OdDgDimNoteTextImpl>(holder);
    const OdDgDimNoteTextBlock& b = l->noteBlock();
    EXPECT_EQ(b.colorIndex, 4u);
    EXPECT_FALSE(b.bold);
    EXPECT_FALSE(b.italic);
    EXPECT_EQ(b.textHeight, 2.0);
    EXPECT_EQ(narrow(b.text), c.text);
    const OdGeExtents3d box = holder->getExtents();
    // A negative width marks the case in which nothing was measured. The box is then still the
    // invalid one of a new layout, so there are no corners to compare and nothing to draw.
    if (c.width < 0.0)
    {
      EXPECT_FALSE(box.isValidExtents()) << "kept as it was made";
      continue;
    }
    expectPoint(box.minPoint(), 0.0, 0.0, "box minimum");
    // An empty text has no height either: its box is the single point at the origin, not a line of
    // height 2.
    expectPoint(box.maxPoint(), c.width, c.width > 0.0 ? 2.0 : 0.0, "box maximum");

    dgntest::RecordingDraw wd;
    // draw answers true for an empty note too, although it then records nothing.
    EXPECT_TRUE(holder->draw(*dim, &wd, OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
    const auto texts = textsOf(wd);
    if (*c.text == 0)
      EXPECT_TRUE(wd.drawn().empty()) << "nothing visible";
    else
    {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0]->text, c.text);
      expectPoint(texts[0]->points[0], 1.0, 1.0, "text origin");
    }
  }
}

TEST_F(DimTextLayoutsAngular, ANoteIsMeasuredAgainFromAnEmptyBox)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension(kText(CDGDimensionPoint::kPrimary, "abc"));
  OdDgDimNoteTextImpl note;
  note.setupTexts(*dim, dim->kindRecord());
  // Six characters of width 1 fill the box up to x = 6. An extents object only grows as points are
  // added, so the shorter text that follows gives 3 only if the box is emptied before it is
  // measured again.
  note.setTextAndMeasure(OdString(L"abcdef"), *dim, nullptr);
  expectPoint(note.getExtents().maxPoint(), 6.0, 1.0, "first");
  EXPECT_TRUE(note.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 0.0, 0.0));
  expectPoint(note.getExtents().maxPoint(), 3.0, 1.0, "computed");
  // Segment 5 has no point. The call has to fail before it touches anything, leaving the text
  // "abc" and its box from the previous call.
  EXPECT_FALSE(note.computeTexts(*dim, &dim->kindRecord(), nullptr, 5, 0.0, 0.0));
  expectPoint(note.getExtents().maxPoint(), 3.0, 1.0, "kept");
  EXPECT_EQ(narrow(note.noteBlock().text), "abc");
}

// --- Factory ---------------------------------------------------------------------------------

TEST_F(DimTextLayoutsAngular, TheFactoryMakesEachKindsOwnLayout)
{
  // The tolerance flag is on in every case, so differences between the results come from the three
  // factory arguments and the option's values alone.
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setDimFlags(1u << 7); });
  struct Case
  {
    const char* name;
    bool angular, labelLine, note;
    // Tolerance{0.0, 0.0} sets only the text width and height to zero; lower and upper keep 0.0
    // and 0.1. The plain angle expected for it therefore shows that a tolerance without a text
    // size is passed over in spite of the flag.
    Tolerance tolerance;
    OdDgDimTextLayoutKind kind;
  };
  Tolerance equal;
  equal.upper = equal.lower = 0.1;
  Tolerance stacked;
  stacked.upper = 0.1;
  stacked.lower = 0.2;
  // The label line and the note are given the stacked tolerance and still get their own layouts,
  // so these two arguments take precedence over any tolerance.
  const Case cases[] = {
    {"angle", true, false, false, Tolerance{0.0, 0.0}, kDgDimSimpleAngularText},
    {"equal", true, false, false, equal, kDgDimAngularEqualToleranceText},
    {"stacked", true, false, false, stacked, kDgDimAngularStackToleranceText},
    {"label line", true, true, false, stacked, kDgDimLabelLineAngularText},
    {"note", false, false, true, stacked, kDgDimNoteText},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    setTolerance(*dim, c.tolerance);
    OdDgDimTextDrawCreator creator;
    OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), 1, c.angular, c.labelLine, c.note);
    EXPECT_EQ(holder->getLayoutKind(), c.kind);
    // None of these layouts may be, or derive from, the one-unit text layout.
    EXPECT_EQ(dynamic_cast<OdDgDimSimpleOneUnitTextImpl*>(holder.get()), nullptr);
  }
}

// --- The test drawings ----------------------------------------------------------------------

// Every note of the drawings gets the note layout for each of its points
// (or the multi-line one where it holds text items); what they show is
// their points' own texts.
TEST(DimTextLayoutsAngularFiles, NotesShowTheirPointsTexts)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // This test does not use the fixture, so it makes its own module scope. It is declared ahead of
  // the services and is therefore destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int notes = 0, noteLayouts = 0, multiline = 0, past = 0;
  std::map<std::string, std::vector<std::string>> shown;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    // The name after the last slash serves as the key for the texts found. Without a slash rfind
    // gives npos, and adding 1 wraps it to 0, so the whole path is used.
    const std::string name = path.substr(path.rfind('/') + 1);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimNote* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimNote*>(e.get());
      // Leaves only the callback for this element; the walk goes on with the next one. Elements
      // that did not open, are not notes or hold no fixed part are not counted.
      if (!dim || !dim->holdsFixedPart())
        return;
      ++notes;
      dgntest::RecordingDraw wd;
      OdDgDimTextDrawCreator creator;
      // The loop runs one index past the last point, so that each note also exercises the failing
      // case. The factory has to return a layout for that index too.
      for (OdUInt32 i = 0; i <= dim->getPointsCount(); ++i)
      {
        OdDgDimTextDrawHolder holder = creator.createTextDraw(*dim, dim->kindRecord(), i, false, false, true);
        const auto* note = dynamic_cast<const OdDgDimNoteTextImpl*>(holder.get());
        if (!note)
        {
          // Adds 1 when the comparison holds and 0 otherwise. Such a layout is counted but neither
          // computed nor drawn here.
          multiline += holder->getLayoutKind() == kDgDimMultilineLinearText;
          continue;
        }
        const bool computed = holder->computeTexts(*dim, &dim->kindRecord(), &wd, i, 0.0, 0.0);
        // Success has to match exactly the indices that have a point; the one after the last is
        // counted in `past` and not drawn.
        EXPECT_EQ(computed, i < dim->getPointsCount());
        if (!computed)
        {
          ++past;
          continue;
        }
        ++noteLayouts;
        const std::string text = narrow(note->noteBlock().text);
        if (!text.empty())
          shown[name].push_back(text);
        else
          EXPECT_FALSE(holder->getExtents().maxPoint().x > 0.0) << "an empty note is the single point";
        EXPECT_TRUE(holder->draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
      }
    });
  });
  std::printf("%d notes, %d note layouts, %d multi-line, %d past the points\n", notes, noteLayouts, multiline, past);
  for (const auto& kv : shown)
    for (const std::string& t : kv.second)
      std::printf("%s: [%s]\n", kv.first.c_str(), t.c_str());
  // The number belongs to the present set of test drawings. Adding or removing a drawing that
  // contains notes changes it, and this line has to follow.
  EXPECT_EQ(notes, 268);
  // No note holds text items; one index past the points for each note.
  EXPECT_EQ(multiline, 0);
  // Each note must contribute exactly one failing index. Together with the zero above, this shows
  // that every note reached the end of its loop with a note layout.
  EXPECT_EQ(past, notes);
  EXPECT_GE(noteLayouts, 2 * notes) << "a leader has two points at least";
  // Only dim_radial_note.dgn's note has a text of its own.
  const std::map<std::string, std::vector<std::string>> expected = {{"dim_radial_note.dgn", {"R 0.5101"}}};
  // The whole map is compared, so a text in another drawing, or a second one in this drawing,
  // fails the test just as a missing one does.
  EXPECT_EQ(shown, expected);
}

} // namespace
