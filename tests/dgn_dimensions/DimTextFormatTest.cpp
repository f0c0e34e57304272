// The formatting of dimension values into text blocks: accuracies, carry,
// zeros, separators, labels, fractions, two units, signs, templates,
// last-digit marks, angles, symbol texts; and the measuring and placing of
// a block's parts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimTextBlock.h"
#include "dimensions/DgDimTextMeasurer.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "elements/DgTextRecord.h"
#include "module/DgModule.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextLayout.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
const OdChar kInch[] = L"\"";

std::string narrow(const OdString& s) { return s.toUtf8(); }

// The neutral block: one unit equal to the base unit, metric, template "*".
OdDgDimTextBlock neutralBlock()
{
  OdDgDimTextBlock b;
  b.masterUnit.base = b.subUnit.base = 2;
  b.masterUnit.label = b.subUnit.label = OdString();
  b.textTemplate = L"*";
  b.textHeight = 1.0;
  b.textWidth = 1.0;
  return b;
}

void feetAndInches(OdDgDimTextBlock& b)
{
  b.masterUnit = {1, 1, 10000.0, 3048.0, OdString(L"'")};
  b.subUnit = {1, 1, 10000.0, 254.0, OdString(kInch)};
}

struct FormatCase
{
  const char* name;
  std::function<void(OdDgDimTextBlock&)> setUp;
  double value;
  std::string text;
  std::string numerator = "";
  std::string denominator = "";
  std::string after = "";
  OdDgDimValueSettings settings = {};
};

void runCases(const std::vector<FormatCase>& cases)
{
  for (const FormatCase& c : cases)
  {
    OdDgDimTextBlock b = neutralBlock();
    c.setUp(b);
    b.formatValue(c.settings, nullptr, true, c.value);
    EXPECT_EQ(narrow(b.text), c.text) << c.name;
    EXPECT_EQ(narrow(b.numeratorText), c.numerator) << c.name;
    EXPECT_EQ(narrow(b.denominatorText), c.denominator) << c.name;
    EXPECT_EQ(narrow(b.afterFractionText), c.after) << c.name;
  }
}

auto acc(OdUInt32 code) { return [code](OdDgDimTextBlock& b) { b.accuracy = code; }; }
template <class F> auto with(OdUInt32 code, F more)
{
  return [code, more](OdDgDimTextBlock& b) {
    b.accuracy = code;
    more(b);
  };
}
} // namespace

TEST(DimTextFormat, DecimalAccuraciesZerosAndCarry)
{
  auto lz = [](OdDgDimTextBlock& b) { b.leadingZero = true; };
  auto tz = [](OdDgDimTextBlock& b) { b.trailingZeros = true; };
  runCases({
      {"12.25 at 2", acc(130), 12.25, "12.25"},
      {".5 at 2", acc(130), 0.5, ".5"},
      {"0.5 leading zero", with(130, lz), 0.5, "0.5"},
      {"2.999 carries", acc(130), 2.999, "3"},
      {"2.999 trailing zeros", with(130, tz), 2.999, "3.00"},
      {"-.5", acc(130), -0.5, "-.5"},
      {"-0.5 leading zero", with(130, lz), -0.5, "-0.5"},
      {"2.96 carries at 0.95", acc(129), 2.96, "3"},
      {"2.94 stays", acc(129), 2.94, "2.9"},
      {"12.25 at 1", acc(129), 12.25, "12.3"},
      {"12.25 whole", acc(0), 12.25, "12"},
      {"zero at 1", acc(129), 0.0, "0"},
      {"3 decimals", acc(132), 1.2345, "1.235"},
      {"8 decimals", acc(128), 0.123456789, ".12345679"},
      {"7 decimals keep zeros", with(192, tz), 1.5, "1.5000000"},
      {"-2.96 carries down", acc(129), -2.96, "-3"},
      // Just below the threshold the digits still print as a whole unit:
      // the whole part takes it.
      {"2.94999999995 at 1", acc(129), 2.94999999995, "3"},
      {"unknown code: whole part", acc(131), 7.9, "7"},
      // A negative value that rounds to nothing keeps a digit.
      {"-0.01 at 1", acc(129), -0.01, "-0"},
  });
}

TEST(DimTextFormat, ThousandsAndDecimalComma)
{
  auto sep = [](OdUInt32 s, bool comma, OdUInt32 base = 2) {
    return [=](OdDgDimTextBlock& b) {
      b.thousandsSeparator = s;
      b.decimalComma = comma;
      b.masterUnit.base = base;
    };
  };
  runCases({
      {"comma", with(130, sep(2, false)), 1234567.25, "1,234,567.25"},
      {"point groups, decimal comma", with(130, sep(2, true)), 1234567.25, "1.234.567,25"},
      {"blank", with(130, sep(1, false)), 1234567.25, "1 234 567.25"},
      {"English: no separators", with(130, sep(2, true, 1)), 1234567.25, "1234567.25"},
      {"negative", with(0, sep(2, false)), -1234, "-1,234"},
      {"negative six digits", with(0, sep(2, false)), -123456, "-123,456"},
      {"three digits", with(0, sep(2, false)), -456, "-456"},
  });
}

TEST(DimTextFormat, FractionsInlineAndStacked)
{
  auto lz = [](OdDgDimTextBlock& b) { b.leadingZero = true; };
  auto stack = [](OdDgDimTextBlock& b) { b.stackFractions = true; };
  auto keep = [](OdDgDimTextBlock& b) { b.keepFractionDenominator = true; };
  runCases({
      {"1 1/2", acc(1), 1.5, "1 1/2"},
      {"1/2", acc(1), 0.5, "1/2"},
      {"0 1/2", with(1, lz), 0.5, "0 1/2"},
      {"-1/2", acc(1), -0.5, "-1/2"},
      {"2.8 carries", acc(1), 2.8, "3"},
      // At the carry threshold itself the fraction vanishes with the carry.
      {"2.75 tie", acc(1), 2.75, "3"},
      {"stacked", with(1, stack), 1.5, "1", "1", "2"},
      {"stacked whole", with(1, stack), 2.0, "2"},
      {"eighths", acc(4), 12.25, "12 1/4"},
      {"eighths kept", with(4, keep), 12.25, "12 2/8"},
      {"one eighth", acc(4), 12.125, "12 1/8"},
      {"sixty-fourths", acc(32), 0.015625, "1/64"},
  });
}

TEST(DimTextFormat, LabelsAndScientific)
{
  auto label = [](OdDgDimTextBlock& b) {
    b.unitFormat = 2;
    b.masterUnit.label = L"m";
  };
  auto labelSpace = [label](OdDgDimTextBlock& b) {
    label(b);
    b.fractionLabelSpace = true;
  };
  auto stackLabel = [label](OdDgDimTextBlock& b) {
    label(b);
    b.stackFractions = true;
  };
  runCases({
      {"label", with(130, label), 12.25, "12.25m"},
      {"label after a fraction", with(1, labelSpace), 1.5, "1 1/2 m"},
      {"label after a carry", with(1, labelSpace), 2.8, "3m"},
      {"stacked label follows", with(1, stackLabel), 1.5, "1", "1", "2", "m"},
      {"scientific", acc(66), 1500, "1.500E+03"},
      {"scientific comma", with(66, [](OdDgDimTextBlock& b) { b.decimalComma = true; }), 1500, "1,500E+03"},
      {"scientific English keeps the point",
       with(64, [](OdDgDimTextBlock& b) {
         b.decimalComma = true;
         b.masterUnit.base = 1;
       }),
       1500, "1.5E+03"},
      {"no value for an unknown unit format", [](OdDgDimTextBlock& b) { b.unitFormat = 4; }, 12, ""},
  });
}

TEST(DimTextFormat, FeetAndInches)
{
  auto two = [](OdUInt32 format, std::function<void(OdDgDimTextBlock&)> more = nullptr) {
    return [=](OdDgDimTextBlock& b) {
      feetAndInches(b);
      b.unitFormat = format;
      if (more)
        more(b);
    };
  };
  auto zeroMaster = [](OdDgDimTextBlock& b) { b.showZeroMaster = true; };
  runCases({
      {"7: 1'-6\"", two(7), 0.4572, "1'-6\""},
      {"3: 1' 6\"", two(3), 0.4572, "1' 6\""},
      {"5: 1-6", two(5), 0.4572, "1-6"},
      {"6 in", two(7), 0.1524, "6\""},
      {"6 in with zero master", two(7, zeroMaster), 0.1524, "0'-6\""},
      {"23.7 in rounds to 2 ft", two(7), 0.60198, "2'-0\""},
      {"24 in exactly", two(7), 0.6096, "2'-0\""},
      // Whole feet that the unit conversions leave a hair off the number.
      {"12 in", two(7), 12 * 0.0254, "1'-0\""},
      {"84 in", two(7), 84 * 0.0254, "7'-0\""},
      {"96 in", two(7), 96 * 0.0254, "8'-0\""},
      {"90 in", two(7), 90 * 0.0254, "7'-6\""},
      {"11: sub value with zero master", two(11, zeroMaster), 0.1524, "0' 6\""},
      {"9: sub value alone", two(9), 0.4572, "18"},
      {"scientific falls back to one unit", two(7, [](OdDgDimTextBlock& b) { b.accuracy = 65; }), 0.4572,
       "1.50E+00'"},
      {"same units: as format 2",
       [](OdDgDimTextBlock& b) {
         b.unitFormat = 7;
         b.masterUnit.label = L"m";
         b.subUnit.label = L"cm";
         b.accuracy = 130;
       },
       12.25, "12.25m"},
  });
}

TEST(DimTextFormat, TwoUnitsWithFractions)
{
  struct Case
  {
    bool showZeroSub;
    bool stack;
    std::string text, numerator, after;
  } cases[] = {
      {true, false, "1'-0 1/2\"", "", ""},
      {false, false, "1'-1/2\"", "", ""},
      {true, true, "1'-0", "1", "\""},
      {false, true, "1'-", "1", "\""},
  };
  for (const Case& c : cases)
  {
    OdDgDimTextBlock b = neutralBlock();
    b.accuracy = 1;
    b.showZeroSub = c.showZeroSub;
    b.stackFractions = c.stack;
    b.formatTwoUnits(false, L"'", kInch, L"-", 1.0, 0.5);
    EXPECT_EQ(narrow(b.text), c.text) << c.showZeroSub << c.stack;
    EXPECT_EQ(narrow(b.numeratorText), c.numerator);
    EXPECT_EQ(narrow(b.afterFractionText), c.after);
  }
  OdDgDimTextBlock b = neutralBlock();
  b.accuracy = 130;
  b.formatTwoUnits(true, L"m", L"cm", L" ", 3.0, 25.5);
  EXPECT_EQ(narrow(b.text), "3m 25.5cm");
  b.decimalComma = true;
  b.formatTwoUnits(true, L"m", L"cm", L" ", 3.0, 25.5);
  EXPECT_EQ(narrow(b.text), "3m 25,5cm");
}

TEST(DimTextFormat, TolerancesSigns)
{
  auto sign = [](OdInt32 zero) {
    return [zero](OdDgDimTextBlock& b) {
      b.accuracy = 129;
      b.showSign = true;
      b.zeroSign = zero;
    };
  };
  runCases({
      {"+.1", sign(1), 0.1, "+.1"},
      {"+0", sign(1), 0.0, "+0"},
      {"-0", sign(-1), 0.0, "-0"},
      {"-0 from a tiny negative", sign(-1), -1e-12, "-0"},
      {"+0 from a tiny negative", sign(1), -1e-12, "+0"},
      {"-.1", sign(1), -0.1, "-.1"},
  });
}

TEST(DimTextFormat, TemplatesPrefixAndSuffix)
{
  auto tmpl = [](const OdChar* t, const OdChar* pre, const OdChar* suf) {
    return [=](OdDgDimTextBlock& b) {
      b.accuracy = 130;
      b.textTemplate = t;
      b.prefix = pre;
      b.suffix = suf;
    };
  };
  OdDgDimValueSettings symbols;
  symbols.hasPrefixChar = symbols.hasSuffixChar = true;
  runCases({
      {"prefix before the template's text", tmpl(L"R*mm", L"%%c", L""), 12.25, "%%cR12.25mm"},
      {"suffix after it", tmpl(L"dim * text", L"", L" max"), 1.3748, "dim 1.37 text max"},
      {"no star: the text as it is", tmpl(L"see note", L"<", L">"), 12.25, "<see note>"},
      {"no star with symbols: their characters go", tmpl(L"see note", L"<(", L")>"), 12.25, "<see note>", "", "",
       "", symbols},
      {"one-character prefix and suffix go whole", tmpl(L"N", L"<", L">"), 1, "N", "", "", "", symbols},
  });
}

TEST(DimTextFormat, LastDigitMarks)
{
  OdDgDimValueSettings normal;
  normal.lastDigitMarks = true;
  OdDgDimValueSettings half = normal;
  half.halfMarks = true;
  auto lz = [](OdDgDimTextBlock& b) { b.leadingZero = true; };
  runCases({
      {"2%", acc(129), 2.5, "2%", "", "", "", normal},
      {"2% without whole digits", acc(130), 0.25, "2%", "", "", "", normal},
      {"0.2%", with(130, lz), 0.25, "0.2%", "", "", "", normal},
      {"1.2 degree mark", acc(130), 1.26, "1.2\u00B0", "", "", "", normal},
      {"1.2!", acc(130), 1.21, "1.2!", "", "", "", normal},
      {"1.2(", acc(130), 1.29, "1.2(", "", "", "", normal},
      {"half 1.7", acc(129), 1.7, "1%", "", "", "", half},
      {"half 1.3", acc(129), 1.3, "1", "", "", "", half},
      // A digit taken off without a mark leaves the rest as it reads.
      {"half 1.24", acc(130), 1.24, "1.2", "", "", "", half},
      {"half .24", acc(130), 0.24, ".2", "", "", "", half},
      {"half 1.28", acc(130), 1.28, "1.2%", "", "", "", half},
      {"whole numbers take no marks", acc(0), 2.0, "2", "", "", "", normal},
  });
}

TEST(DimTextFormat, MarkLastDigitTable)
{
  const char* normal[] = {"1", "1!", "1@", "1#", "1$", "1%", "1\u00B0", "1&", "1*", "1("};
  const char* half[] = {"1", "1", "1", "1", "1", "1%", "1%", "1%", "1%", "1%"};
  for (int d = 0; d <= 9; ++d)
  {
    OdString s;
    s.format(L"1%d", d);
    OdString h = s;
    EXPECT_TRUE(markLastDigit(false, s));
    EXPECT_TRUE(markLastDigit(true, h));
    EXPECT_EQ(narrow(s), normal[d]) << d;
    EXPECT_EQ(narrow(h), half[d]) << d;
  }
  OdString none;
  EXPECT_FALSE(markLastDigit(false, none));
  OdString letter = L"1x";
  EXPECT_TRUE(markLastDigit(false, letter));
  EXPECT_EQ(narrow(letter), "1");
}

TEST(DimTextFormat, CarryAndRounding)
{
  struct Case
  {
    OdUInt32 code;
    double x, whole;
  } carries[] = {
      {129, 2.96, 3}, {129, 2.94, 2}, {1, 2.8, 3}, {1, 2.7, 2}, {0, 2.5, 3}, {0, 2.49, 2}, {32, 1.9921875, 2},
      {32, 1.99, 1},  {160, 1.9999996, 2}, {160, 1.9999994, 1}, {129, -2.96, -3}, {66, 2.99, 2}, {77, 2.99, 2}, {129, 1e17, 1e17},
  };
  for (const Case& c : carries)
    EXPECT_EQ(carryIntegerPart(c.code, c.x), c.whole) << c.code << " " << c.x;
  EXPECT_NEAR(roundToDecimals(2, 1.005), 1.01, 1e-12);
  EXPECT_NEAR(roundToDecimals(2, 1.004), 1.0, 1e-12);
  EXPECT_NEAR(roundToDecimals(0, 2.5), 3.0, 1e-12);
  EXPECT_NEAR(roundToDecimals(1, 0.25), 0.3, 1e-12);
}

TEST(DimTextFormat, AngleFormats)
{
  struct Case
  {
    OdUInt32 format, accuracy;
    bool leadingZero, trailingZeros;
    double angle;
    std::string text;
  } cases[] = {
      {0, 130, false, false, 0.5, "28.65%%d"},
      {0, 0, false, false, kPi / 4, "45%%d"},
      {0, 130, false, true, kPi / 4, "45.00%%d"},
      {4, 129, false, false, 0.3, ".3r"},
      {4, 129, true, false, 0.3, "0.3r"},
      {3, 129, false, false, kPi / 2, "100g"},
      {1, 0, false, false, 30.5 * kPi / 180, "30%%d30'"},
      {1, 0, true, false, 5.25 * kPi / 180, "05%%d15'"},
      {1, 0, false, false, 29.999 * kPi / 180, "30%%d0'"},
      {2, 0, false, false, 10.5125 * kPi / 180, "10%%d30'45\""},
      {2, 0, false, false, 10.99999 * kPi / 180, "11%%d0'0\""},
      {2, 129, false, false, 10.50025 * kPi / 180, "10%%d30'0.9\""},
      {9, 0, false, false, 1.0, ""},
  };
  for (const Case& c : cases)
  {
    OdDgDimAngleTextBlock b;
    b.angleFormat = c.format;
    b.accuracy = c.accuracy;
    b.leadingZero = c.leadingZero;
    b.trailingZeros = c.trailingZeros;
    b.textTemplate = L"<*>";
    b.textHeight = 2.0;
    b.textWidth = 1.0;
    b.formatValue(nullptr, true, c.angle);
    EXPECT_EQ(narrow(b.text), "<" + c.text + ">") << c.format << " " << c.angle;
    // Unmeasured: a "%%d" code counts as one character.
    const int chars = b.text.getLength() - (b.text.find(L"%%d") >= 0 ? 2 : 0);
    EXPECT_DOUBLE_EQ(b.textBox.maxPoint().x, chars);
    EXPECT_DOUBLE_EQ(b.textBox.maxPoint().y, 2.0);
    EXPECT_EQ(b.getText(), b.text);
  }
  OdDgDimAngleTextBlock plain;
  plain.textTemplate = L"right";
  plain.textWidth = 0.5;
  plain.textHeight = 1.0;
  plain.formatValue(nullptr, false, 1.0);
  EXPECT_EQ(narrow(plain.text), "right");
  EXPECT_DOUBLE_EQ(plain.textBox.maxPoint().x, 2.5);
}

TEST(DimTextFormat, SymbolTextsAndCharacterCounts)
{
  struct Case
  {
    OdUInt32 code;
    bool after, radius;
    std::string text;
  } cases[] = {
      {2, true, true, "R "},   {2, false, true, " R"}, {2, true, false, "R"},      {4, true, true, "SR "},
      {1, true, true, "%%c"},  {5, true, true, "S%%c"}, {3, true, true, "\u25A1"}, {6, true, true, ""},
      {0, true, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(narrow(getDimSymbolText(c.code, c.after, c.radius)), c.text) << c.code;
  EXPECT_EQ(countTextChars(L"%%c10"), 3);
  EXPECT_EQ(countTextChars(L"%%c%%p"), 2);
  EXPECT_EQ(countTextChars(L""), 0);
  EXPECT_EQ(countTextChars(L"10"), 2);
}

TEST(DimTextPlacement, StackedFractionOverItsBar)
{
  OdDgDimTextBlock b = neutralBlock();
  b.numeratorText = L"1";
  b.denominatorText = L"2";
  b.fractionForm = 1;
  b.fractionAlignment = 0;
  b.fractionScale = 0.5;
  b.placeParts(2.0, 0.5, 0.5, 0.0);
  EXPECT_EQ(b.textBox, OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)));
  EXPECT_EQ(b.denominatorBox, OdGeExtents3d(OdGePoint3d(2, 0, 0), OdGePoint3d(2.5, 0.5, 0)));
  EXPECT_NEAR(b.numeratorBox.minPoint().y, 0.66666665, 1e-12);
  EXPECT_NEAR(b.numeratorBox.maxPoint().y, 1.16666665, 1e-12);
  EXPECT_DOUBLE_EQ(b.numeratorBox.minPoint().x, 2.0);
  EXPECT_DOUBLE_EQ(b.numeratorBox.maxPoint().x, 2.5);
  EXPECT_NEAR(b.fractionBarStart.y, 0.583333325, 1e-12);
  EXPECT_EQ(b.fractionBarStart.x, 2.0);
  EXPECT_EQ(b.fractionBarEnd.x, 2.5);
  EXPECT_EQ(b.fractionBarEnd.y, b.fractionBarStart.y);
  // Nothing after the fraction: its box holds the origin only and stays
  // out of the block's box.
  EXPECT_EQ(b.afterFractionBox, OdGeExtents3d(OdGePoint3d(), OdGePoint3d()));
  EXPECT_EQ(b.getExtents(), OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2.5, 1.16666665, 0)));
}

TEST(DimTextPlacement, FractionFormsAndAlignments)
{
  struct Case
  {
    OdUInt32 form, alignment;
    // textBox, numeratorBox, denominatorBox, afterFractionBox (min y, max y
    // of each) and the bar's ends.
    double textLo, textHi, numLo, numHi, denLo, denHi, afterLo, afterHi;
    OdGePoint3d barStart, barEnd;
  } cases[] = {
      // h 1, s 0.5, F 0.5: e = (1.16666665 - 1) / 2 above the base line.
      {1, 1, 0.083333325, 1.083333325, 0.66666665, 1.16666665, 0, 0.5, 0.083333325, 1.083333325,
       OdGePoint3d(2, 0.583333325, 0), OdGePoint3d(2.5, 0.583333325, 0)},
      {1, 2, 0.16666665, 1.16666665, 0.66666665, 1.16666665, 0, 0.5, 0.16666665, 1.16666665,
       OdGePoint3d(2, 0.583333325, 0), OdGePoint3d(2.5, 0.583333325, 0)},
      // Slanted bar, q = F / 4.
      {2, 0, 0.125, 1.125, 0.475, 0.975, 0, 0.5, 0.125, 1.125, OdGePoint3d(2.25, 0.25, 0),
       OdGePoint3d(2.75, 0.75, 0)},
      // Another form: at 0.75 of the height.
      {3, 0, 0.25, 1.25, 0.75, 1.5, 0, 0.75, 0.375, 1.375, OdGePoint3d(2.125, 0, 0), OdGePoint3d(2.875, 1.5, 0)},
  };
  for (const Case& c : cases)
  {
    OdDgDimTextBlock b = neutralBlock();
    b.text = L"12";
    b.numeratorText = L"1";
    b.denominatorText = L"2";
    b.afterFractionText = L"m";
    b.fractionForm = c.form;
    b.fractionAlignment = c.alignment;
    b.fractionScale = 0.5;
    b.placeParts(2.0, 0.5, 0.5, 1.0);
    const std::string at = std::to_string(c.form) + "/" + std::to_string(c.alignment);
    EXPECT_NEAR(b.textBox.minPoint().y, c.textLo, 1e-9) << at;
    EXPECT_NEAR(b.textBox.maxPoint().y, c.textHi, 1e-9) << at;
    EXPECT_NEAR(b.numeratorBox.minPoint().y, c.numLo, 1e-9) << at;
    EXPECT_NEAR(b.numeratorBox.maxPoint().y, c.numHi, 1e-9) << at;
    EXPECT_NEAR(b.denominatorBox.minPoint().y, c.denLo, 1e-9) << at;
    EXPECT_NEAR(b.denominatorBox.maxPoint().y, c.denHi, 1e-9) << at;
    EXPECT_NEAR(b.afterFractionBox.minPoint().y, c.afterLo, 1e-9) << at;
    EXPECT_NEAR(b.afterFractionBox.maxPoint().y, c.afterHi, 1e-9) << at;
    EXPECT_NEAR(b.afterFractionBox.maxPoint().x - b.afterFractionBox.minPoint().x, 1.0, 1e-9) << at;
    EXPECT_TRUE(b.fractionBarStart.isEqualTo(c.barStart, OdGeTol(1e-9))) << at;
    EXPECT_TRUE(b.fractionBarEnd.isEqualTo(c.barEnd, OdGeTol(1e-9))) << at;
    EXPECT_EQ(narrow(b.getSingleLineText()), "12 1/2 m") << at;
    EXPECT_NEAR(b.getExtents().maxPoint().x, b.afterFractionBox.maxPoint().x, 1e-12) << at;
  }
}

TEST(DimTextPlacement, UnmeasuredWidthsComeFromCharacterCounts)
{
  OdDgDimTextBlock b = neutralBlock();
  b.accuracy = 1;
  b.stackFractions = true;
  b.fractionForm = 1;
  b.fractionScale = 0.5;
  b.textWidth = 0.8;
  b.unitFormat = 2;
  b.masterUnit.label = L"in";
  b.formatValue(OdDgDimValueSettings(), nullptr, true, 12.5);
  EXPECT_EQ(narrow(b.getSingleLineText()), "12 1/2 in");
  EXPECT_DOUBLE_EQ(b.textBox.maxPoint().x, 1.6);
  EXPECT_DOUBLE_EQ(b.denominatorBox.maxPoint().x - b.denominatorBox.minPoint().x, 0.4);
  EXPECT_DOUBLE_EQ(b.afterFractionBox.maxPoint().x - b.afterFractionBox.minPoint().x, 1.6);

  // A block without a fraction: the fraction boxes hold the origin.
  OdDgDimTextBlock plain = neutralBlock();
  plain.accuracy = 130;
  plain.formatValue(OdDgDimValueSettings(), nullptr, true, 12.25);
  EXPECT_EQ(plain.numeratorBox, OdGeExtents3d(OdGePoint3d(), OdGePoint3d()));
  EXPECT_EQ(plain.getExtents(), OdGeExtents3d(OdGePoint3d(), OdGePoint3d(5, 1, 0)));
  EXPECT_EQ(plain.fractionBarStart, OdGePoint3d());
}

TEST(DimTextPlacement, ANewBlockIsEmpty)
{
  OdDgDimTextBlock b;
  EXPECT_FALSE(b.textBox.isValidExtents());
  EXPECT_FALSE(b.afterFractionBox.isValidExtents());
  EXPECT_TRUE(b.text.isEmpty());
  EXPECT_TRUE(b.textStyle.isNull());
  OdDgDimAngleTextBlock a;
  EXPECT_FALSE(a.textBox.isValidExtents());
}

namespace
{
// A draw whose context is a plain drawing context.
class ContextDraw : public dgntest::RecordingDraw
{
public:
  OdGiContext* context() const override { return &m_context; }

private:
  mutable OdGiContext m_context;
};

class DimTextMeasuring : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The measurer measures as the drawing's texts are measured, at the height
// asked and the width factor it was set up with.
TEST_F(DimTextMeasuring, MeasuresAsTheDrawingsTexts)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  ContextDraw draw;
  OdDgDimTextMeasurer m;
  m.setUp(&draw, db.get(), nullptr, 0, 0.8);
  ASSERT_TRUE(m.isValid());
  OdGeExtents3d box;
  ASSERT_TRUE(m.measure(L"12.25", false, box, false, 2.0, 0.0));

  OdDgTextRecord record;
  record.setFontEntryId(0);
  record.setCharacterHeight(2.0);
  record.setCharacterWidth(1.6);
  ASSERT_EQ(record.setText(L"12.25"), eOk);
  const OdDgTextMeasure expected = measureText(record, odDgTextTablesOf(db.get())->environment(draw.context()));
  ASSERT_TRUE(expected.measured);
  EXPECT_NEAR(box.maxPoint().x, std::max(expected.boxWidth, expected.advance), 1e-9);
  EXPECT_NEAR(box.maxPoint().y, 2.0, 1e-9);

  // Without its end position the box ends at the last glyph.
  OdGeExtents3d tight;
  ASSERT_TRUE(m.measure(L"12.25", false, tight, true, 2.0, 0.0));
  EXPECT_NEAR(tight.maxPoint().x, expected.boxWidth, 1e-9);

  // A copy measures the same in another draw.
  OdDgDimTextMeasurer copy;
  copy.copyFrom(&draw, m);
  OdGeExtents3d again;
  ASSERT_TRUE(copy.measure(L"12.25", false, again, false, 2.0, 0.0));
  EXPECT_EQ(again, box);
}

TEST_F(DimTextMeasuring, WithoutDrawDatabaseOrContextNothingIsMeasured)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  ContextDraw draw;
  dgntest::RecordingDraw noContext;
  const OdGeExtents3d untouched(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  struct Case
  {
    const OdGiCommonDraw* draw;
    OdDgDatabase* db;
  } cases[] = {{nullptr, db.get()}, {&draw, nullptr}, {&noContext, db.get()}};
  for (const Case& c : cases)
  {
    OdDgDimTextMeasurer m;
    m.setUp(c.draw, c.db, nullptr, 0, 1.0);
    OdGeExtents3d box = untouched;
    EXPECT_FALSE(m.measure(L"12", false, box, false, 1.0, 0.0));
    EXPECT_EQ(box, untouched);
  }
  OdDgDimTextMeasurer m;
  m.copyFrom(nullptr, OdDgDimTextMeasurer());
  EXPECT_FALSE(m.isValid());
}

// A dimension's block is measured through the draw; its option and text
// format take part in the formatting.
TEST_F(DimTextMeasuring, ADimensionsBlockIsMeasuredAndTakesItsSettings)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  dim->setDatabase(db.get());
  OdDgDimTextFormatData format;
  format.setFlags(1u << 9);
  dim->setDimTextFormat(format);

  ContextDraw draw;
  OdDgDimTextBlock b = neutralBlock();
  b.accuracy = 129;
  b.textHeight = 2.0;
  b.textWidth = 2.0;
  b.formatValue(dim.get(), &draw, false, true, 2.5);
  EXPECT_EQ(narrow(b.text), "2%");
  OdDgDimTextMeasurer m;
  m.setUp(&draw, db.get(), nullptr, 0, 1.0);
  OdGeExtents3d box;
  ASSERT_TRUE(m.measure(L"2%", false, box, false, 2.0, 0.0));
  EXPECT_NEAR(b.textBox.maxPoint().x, box.maxPoint().x, 1e-12);
  EXPECT_NE(b.textBox.maxPoint().x, 4.0); // not the character estimate

  // Marks not allowed by the layout, and the dimension's prefix symbol
  // taking the prefix's last character in a text of the user's own.
  OdDgDimTextBlock noMarks = neutralBlock();
  noMarks.accuracy = 129;
  noMarks.formatValue(dim.get(), nullptr, false, false, 2.5);
  EXPECT_EQ(narrow(noMarks.text), "2.5");

  OdSmartPtr<OdDgDimOption> o = OdDgDimOption::createObject(OdDgDimOption::kPrefixSuffix);
  static_cast<OdDgDimOptionPrefixSuffix*>(o.get())->setChar1('R');
  dim->setOption(o.get());
  OdDgDimTextBlock user = neutralBlock();
  user.textTemplate = L"free";
  user.prefix = L"ab";
  user.suffix = L"cd";
  user.formatValue(dim.get(), nullptr, false, true, 2.5);
  EXPECT_EQ(narrow(user.text), "afreecd");
  EXPECT_DOUBLE_EQ(user.textBox.maxPoint().x, 7.0);
}

// A multi-line text item takes the value in place of its "*" and is
// measured at its size (0.3 of it for sub- and superscripts).
TEST_F(DimTextMeasuring, TextItemTakesTheValueAndItsMeasure)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  dim->setDatabase(db.get());
  ContextDraw draw;
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"item style");
  db->getTextStyleTable(kDgOpenForWrite)->add(style.get());
  const OdInt32 styleId = static_cast<OdInt32>(style->getEntryId());
  ASSERT_GT(styleId, 0);

  // The item's own style, no style, one the table lacks, a negative id.
  struct Case
  {
    bool script;
    OdInt32 styleId;
    double height;
  } cases[] = {{false, styleId, 2.0}, {true, 0, 0.6}, {false, 77, 2.0}, {false, -3, 2.0}};
  for (const Case& c : cases)
  {
    OdDgDimTextItemMetrics item;
    item.text = L"L = * mm";
    item.height = 2.0;
    item.width = 1.0;
    item.subscript = c.script;
    item.textStyleEntryId = c.styleId;
    odDgSubstituteAndMeasureTextItem(dim.get(), &draw, L"12.5", item);
    EXPECT_EQ(narrow(item.text), "L = 12.5 mm");

    OdDgDimTextMeasurer m;
    m.setUp(&draw, db.get(), nullptr, 0, 0.5);
    OdGeExtents3d expected;
    ASSERT_TRUE(m.measure(item.text, false, expected, false, c.height, 0.0));
    EXPECT_NEAR(item.box.maxPoint().x, expected.maxPoint().x, 1e-12) << c.script << c.styleId;
    EXPECT_NEAR(item.box.maxPoint().y, c.height, 1e-12) << c.script << c.styleId;
  }

  // Unmeasured: the characters at the item's width; only the first "*" is
  // the value.
  OdDgDimTextItemMetrics item;
  item.text = L"* x *";
  item.height = 1.0;
  item.width = 0.5;
  item.superscript = true;
  odDgSubstituteAndMeasureTextItem(dim.get(), nullptr, L"7", item);
  EXPECT_EQ(narrow(item.text), "7 x *");
  EXPECT_NEAR(item.box.maxPoint().x, 5 * 0.15, 1e-12);
  EXPECT_EQ(item.box.minPoint(), OdGePoint3d());
}

// Values no drawing should hold still give a text, without a fraction
// that a whole number cannot carry.
TEST(DimTextFormat, HugeAndUndefinedValuesGiveAText)
{
  const double values[] = {1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
  const OdUInt32 codes[] = {0, 1, 32, 129, 128, 66, 131};
  for (double v : values)
    for (OdUInt32 code : codes)
    {
      OdDgDimTextBlock b = neutralBlock();
      b.accuracy = code;
      b.thousandsSeparator = 2;
      b.formatValue(OdDgDimValueSettings(), nullptr, true, v);
      EXPECT_FALSE(b.text.isEmpty()) << code << " " << v;
      EXPECT_EQ(b.text.find(L'/'), -1) << code << " " << v;

      OdDgDimTextBlock two = neutralBlock();
      feetAndInches(two);
      two.unitFormat = 7;
      two.accuracy = code;
      two.formatValue(OdDgDimValueSettings(), nullptr, true, v);
      EXPECT_FALSE(two.text.isEmpty()) << code << " " << v;
    }
  for (OdUInt32 format : {0u, 1u, 2u, 3u, 4u})
  {
    OdDgDimAngleTextBlock a;
    a.angleFormat = format;
    a.textTemplate = L"*";
    a.formatValue(nullptr, true, 1e300);
    EXPECT_FALSE(a.text.isEmpty()) << format;
  }
  OdDgDimTextBlock big = neutralBlock();
  big.accuracy = 4;
  big.formatValue(OdDgDimValueSettings(), nullptr, true, 1e300);
  EXPECT_EQ(big.text.getLength(), 301);
}
