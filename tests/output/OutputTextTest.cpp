#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "OutputText.h"

TEST(OutputEscaping, EscapingTable)
{
  struct Case
  {
    std::string in, xml, json, csv;
  };
  const std::vector<Case> cases = {
    {"plain", "plain", "plain", "plain"},
    {"A&B <x>", "A&amp;B &lt;x&gt;", "A&B <x>", "A&B <x>"},
    {"say \"hi\"", "say &quot;hi&quot;", "say \\\"hi\\\"", "\"say \"\"hi\"\"\""},
    {"it's", "it&apos;s", "it's", "it's"},
    {"a,b", "a,b", "a,b", "\"a,b\""},
    {"C:\\temp", "C:\\temp", "C:\\\\temp", "C:\\temp"},
    {"line\nbreak", "line\nbreak", "line\\nbreak", "\"line\nbreak\""},
    {std::string("bell\x07"), "bell", "bell\\u0007", std::string("bell\x07")},
    {" padded ", " padded ", " padded ", "\" padded \""},
    {"B\xC3\xBCro", "B\xC3\xBCro", "B\xC3\xBCro", "B\xC3\xBCro"},
    {"bad\xFF", "bad\xEF\xBF\xBD", "bad\xEF\xBF\xBD", "bad\xEF\xBF\xBD"},
    // U+FFFF and U+FFFE are valid UTF-8 but no XML characters; U+FFFD stays.
    {"a\xEF\xBF\xBF" "b\xEF\xBF\xBE" "c\xEF\xBF\xBD", "abc\xEF\xBF\xBD", "a\xEF\xBF\xBF" "b\xEF\xBF\xBE" "c\xEF\xBF\xBD",
     "a\xEF\xBF\xBF" "b\xEF\xBF\xBE" "c\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.xml, EscapeXml(c.in)) << c.in;
    EXPECT_EQ(c.json, EscapeJson(c.in)) << c.in;
    EXPECT_EQ(c.csv, EscapeCsvField(c.in)) << c.in;
    // Whatever the text, the JSON string parses back to the (valid UTF-8) text.
    rapidjson::Document d;
    const std::string doc = "[" + JsonString(c.in) + "]";
    ASSERT_FALSE(d.Parse(doc.c_str()).HasParseError()) << doc;
    EXPECT_EQ(ValidUtf8(c.in), std::string(d[0].GetString(), d[0].GetStringLength()));
  }
  EXPECT_EQ("\"\"", QuoteCsvField(""));
}

TEST(OutputEscaping, NumbersAreFiniteAndShort)
{
  EXPECT_EQ("2500", FormatNumber(2500));
  EXPECT_EQ("0.125", FormatNumber(0.125));
  EXPECT_EQ("1.23457e+06", FormatNumber(1234567));
  EXPECT_EQ("0", FormatNumber(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ("0", FormatNumber(std::numeric_limits<double>::infinity()));
  EXPECT_EQ("12.50", FormatFixed(12.5, 2));
  EXPECT_EQ("1250", FormatFixed(1250.3, 0));
  EXPECT_EQ(std::string::npos, FormatFixed(1e300, 2).find("inf"));
}

TEST(OutputEscaping, SafeFileNamesStayInTheFolder)
{
  struct Case
  {
    std::string in, out;
  };
  const std::vector<Case> cases = {
    {"Layout1", "Layout1"},
    {"../../etc/passwd", "_.._.._etc_passwd"},
    {"..", "_.."},
    {".hidden", "_.hidden"},
    {"a/b\\c", "a_b_c"},
    {"C:plan", "C_plan"},
    {std::string("tab\there"), "tab_here"},
    {"", "_"},
    {"what?*<>|\"", "what______"},
    {"Grundri\xC3\x9F", "Grundri\xC3\x9F"},
  };
  for (const Case& c : cases) {
    const std::string name = SafeFileName(c.in);
    EXPECT_EQ(c.out, name) << c.in;
    EXPECT_EQ(std::string::npos, name.find('/'));
    EXPECT_TRUE(IsInsideFolder("/out", SafeOutputPath("/out", c.in))) << c.in;
  }
  EXPECT_LE(SafeFileName(std::string(500, 'x')).size(), 200u);
  // A cut never splits a UTF-8 sequence.
  std::string umlauts;
  for (int i = 0; i < 150; ++i)
    umlauts += "\xC3\xBC";
  const std::string cut = SafeFileName(umlauts);
  EXPECT_EQ(0u, cut.size() % 2);
  EXPECT_FALSE(IsInsideFolder("/out", "/out/../etc/x"));
  EXPECT_FALSE(IsInsideFolder("/out", "/other/x"));
  EXPECT_TRUE(IsInsideFolder("/out/", "/out/a/b.svg"));
}

namespace {

std::string Printf(const char* format, int digits, double value)
{
  char text[400];
  std::snprintf(text, sizeof text, format, digits, value);
  return text;
}

std::string Fixed(double value, int decimals)
{
  char text[kNumberTextCapacity];
  return std::string(text, WriteFixedNumber(text, value, decimals));
}

// printf's fixed digits without the trailing zeros of the fraction and then a
// bare point: the coordinates of the SVG files and the PDF numbers.
std::string PrintfTrimmed(double value, int decimals)
{
  std::string text = Printf("%.*f", decimals, std::isfinite(value) ? value : 0.0);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
  }
  return text;
}

std::string Trimmed(double value, int decimals)
{
  char text[kNumberTextCapacity];
  return std::string(text, WriteTrimmedFixed(text, value, decimals));
}

std::string General(double value, int precision)
{
  char text[kNumberTextCapacity];
  return std::string(text, WriteGeneralNumber(text, value, precision));
}

} // namespace

// The number writers must give printf's digits exactly: the files are compared
// byte for byte with those written before. Ties, carries over every digit,
// negative zero, tiny and huge values, and many random values of every size.
TEST(OutputNumbers, FixedAndGeneralDigitsAreThoseOfPrintf)
{
  const double edges[] = {0.0, -0.0, 0.125, 0.375, 2.5, 1.005, 0.0049999, 0.005, -0.005, 9.995, 99.995, 999999.5,
                          0.5, 1.5, -2.5, 1e-5, 5e-7, 1e-300, 4.9e-324, 123456789.123456789, 1e14, 9.999999999e14,
                          1e15, 1e16, 1e22, 1e100, -1e100, 1.7976931348623157e308, 0.1, 0.2, 0.3, 2500.0, 1234.5678};
  for (double v : edges) {
    for (int d = 0; d <= 19; ++d)
      EXPECT_EQ(Printf("%.*f", d, v), Fixed(v, d)) << v << " " << d;
    for (int d = 0; d <= 17; ++d)
      EXPECT_EQ(PrintfTrimmed(v, d), Trimmed(v, d)) << v << " " << d;
    for (int p = 1; p <= 17; ++p)
      EXPECT_EQ(Printf("%.*g", p, v), General(v, p)) << v << " " << p;
  }
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 16);
  std::uniform_int_distribution<int> decimals(0, 10);
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 10; ++i) {
    double v = mantissa(random) * std::pow(10.0, exponent(random));
    // Values on a grid of the decimals make ties and near-ties common.
    const int d = decimals(random);
    if (i % 3 == 0)
      v = std::round(v * std::pow(10.0, d + 1)) / std::pow(10.0, d + 1);
    if (PrintfTrimmed(v, d) != Trimmed(v, d)) {
      ADD_FAILURE() << Printf("%.17g", 0, v) << " trimmed with " << d << ": " << Trimmed(v, d);
      ++mismatches;
    }
    if (Printf("%.*f", d, v) != Fixed(v, d)) {
      ADD_FAILURE() << Printf("%.17g", 0, v) << " with " << d << ": " << Printf("%.*f", d, v) << " vs " << Fixed(v, d);
      ++mismatches;
    }
  }
  // Not a number and the infinities as printf spells them.
  EXPECT_EQ("inf", Fixed(HUGE_VAL, 2));
  EXPECT_EQ("-inf", General(-HUGE_VAL, 6));
  EXPECT_EQ("nan", Fixed(std::nan(""), 2));
  EXPECT_EQ("0", Trimmed(std::nan(""), 2));
  EXPECT_EQ("0", Trimmed(-HUGE_VAL, 2));
}

// The coordinates' two decimals and the page content's four are written by
// table: every pair of decimals, every length of the whole part (and the step
// to the general way at 10 000), both signs and the ties between two
// neighbours are checked against printf.
TEST(OutputNumbers, TrimmedTwoAndFourDecimalsAreThoseOfPrintf)
{
  int mismatches = 0;
  // Both the general way and the inline one the writers use.
  auto inlineTrimmed = [](double v, int d) {
    char text[kNumberTextCapacity];
    return std::string(text, WriteTrimmedNumber(text, v, d));
  };
  auto check = [&](double v, int d) {
    const std::string expected = PrintfTrimmed(v, d);
    if (mismatches < 10 && (expected != Trimmed(v, d) || expected != inlineTrimmed(v, d))) {
      ADD_FAILURE() << Printf("%.17g", 0, v) << " trimmed with " << d << ": " << Trimmed(v, d) << " / "
                    << inlineTrimmed(v, d);
      ++mismatches;
    }
  };
  const double wholes[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 123456, 4503599627};
  for (double whole : wholes) {
    for (int k = 0; k < 10000; ++k) {
      for (int d : {2, 4}) {
        const double v = whole + k / 10000.0;
        check(v, d);
        check(-v, d);
        // Halfway between two values of d decimals, and just beside it.
        const double half = whole + (k + 0.5) / (d == 2 ? 100.0 : 10000.0);
        check(half, d);
        check(std::nextafter(half, 0.0), d);
        check(std::nextafter(half, 1e300), d);
      }
    }
  }
  std::mt19937_64 random(777);
  std::uniform_real_distribution<double> canvas(-30000.0, 30000.0);
  for (int i = 0; i < 300000; ++i) {
    const double v = canvas(random);
    check(v, 2);
    check(v, 4);
  }
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -0.0, 0.005, -0.005, 0.00005, -0.00005})
    for (int d : {2, 4})
      check(v, d);
  EXPECT_EQ("-0", inlineTrimmed(-0.001, 2)); // the sign of a value rounding to zero stays, as printf keeps it
  EXPECT_EQ(0, mismatches);
}

// "%g" digits of every precision: random values of every size (many on a
// grid of few digits, where ties lie), and the values beside each power of
// ten and beside the points where rounding carries into the next power,
// where the notation and the number of decimals change.
TEST(OutputNumbers, GeneralDigitsAreThoseOfPrintfAcrossMagnitudes)
{
  int mismatches = 0;
  auto check = [&](double v, int p) {
    const std::string expected = Printf("%.*g", p, v);
    if (mismatches < 10 && expected != General(v, p)) {
      ADD_FAILURE() << Printf("%.17g", 0, v) << " with " << p << ": " << expected << " vs " << General(v, p);
      ++mismatches;
    }
  };
  for (int k = -8; k <= 18; ++k) {
    const double power = std::pow(10.0, k);
    for (int p = 1; p <= 17; ++p) {
      // 9.99...95 with p nines: the carry point of precision p.
      const double carry = power * (10.0 - 5.0 * std::pow(10.0, 1 - p));
      for (const double base : {power, carry, 5.0 * power, 1.5 * power}) {
        double v = base;
        for (int step = 0; step < 3; ++step)
          v = std::nextafter(v, 0.0);
        for (int step = 0; step < 7; ++step) {
          check(v, p);
          check(-v, p);
          v = std::nextafter(v, 1e308);
        }
      }
    }
  }
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-7, 17);
  std::uniform_int_distribution<int> precision(1, 17);
  for (int i = 0; i < 300000; ++i) {
    const int p = precision(random);
    double v = mantissa(random) * std::pow(10.0, exponent(random));
    if (i % 2 == 0) // a few digits more than p: ties and near-ties
      v = std::round(v * 1e3) / 1e3;
    check(i % 5 == 0 ? -v : v, p);
    check(v, 6); // the streams' own precision, the one written most
  }
  for (const double v : {0.0, -0.0, 1e-4, -1e-4, 1e6, 999999.5, 999999.4999, 99999.95, 0.000099999995, 1.0 / 0.9})
    for (int p = 1; p <= 17; ++p)
      check(v, p);
  EXPECT_EQ(0, mismatches);
}

// Every whole part the inline way writes by table (below 10 000), each with
// fractions that keep, drop one or drop both decimals, both signs, against
// printf: the leading zeros of the table's four digits must go exactly, and a
// whole part of zero must keep its one digit.
TEST(OutputNumbers, EveryShortWholePartIsThatOfPrintf)
{
  int mismatches = 0;
  for (int whole = 0; whole < 10000 && mismatches < 10; ++whole) {
    for (const double fraction : {0.0, 0.5, 0.25, 0.0625, 0.996}) {
      for (const double sign : {1.0, -1.0}) {
        const double v = sign * (whole + fraction);
        for (int d : {2, 4}) {
          char text[kNumberTextCapacity];
          const std::string inlineText(text, WriteTrimmedNumber(text, v, d));
          if (inlineText != PrintfTrimmed(v, d)) {
            ADD_FAILURE() << Printf("%.17g", 0, v) << " with " << d << ": " << inlineText << " vs "
                          << PrintfTrimmed(v, d);
            ++mismatches;
          }
        }
      }
    }
  }
  EXPECT_EQ(0, mismatches);
}

// Texts said to be plain are left as they are by the escaper, for every byte;
// markup characters, controls and every byte beyond ASCII are never plain.
TEST(OutputEscaping, PlainTextsAreThoseTheEscaperLeavesAlone)
{
  int plain = 0;
  for (int b = 1; b < 256; ++b) {
    const std::string text = std::string("a") + static_cast<char>(b) + "z";
    if (IsPlainXmlText(text)) {
      ++plain;
      EXPECT_EQ(text, EscapeXml(text)) << b;
      EXPECT_TRUE(b >= 0x20 && b < 0x7F) << b;
    }
  }
  EXPECT_EQ(0x7F - 0x20 - 5, plain); // printable ASCII but & < > " '
  EXPECT_TRUE(IsPlainXmlText(""));
  EXPECT_FALSE(IsPlainXmlText("B\xC3\xBCro"));
}
