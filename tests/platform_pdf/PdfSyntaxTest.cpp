#include <gtest/gtest.h>

#include <limits>

#include "PDFTextString.h"
#include "PdfSyntax.h"

TEST(PdfSyntax, NumbersAreFixedShortAndFinite)
{
  const struct
  {
    double value;
    const char* text;
  } cases[] = {{0, "0"},           {-0.0, "0"},         {1, "1"},         {-2.5, "-2.5"},
               {0.1, "0.1"},       {1e-9, "0"},         {-1e-9, "0"},     {123456.78901, "123456.789"},
               {1e20, "1000000000000"}, {1.0 / 3, "0.3333"}, {14400, "14400"}};
  for (const auto& c : cases)
    EXPECT_EQ(pdfsyntax::number(c.value), c.text) << c.value;
  // Matrix factors keep more decimals; the count is bounded.
  const struct
  {
    double value;
    int decimals;
    const char* text;
  } precise[] = {{0.0123456789, 8, "0.01234568"}, {1.0 / 3, 0, "0"}, {2.0 / 3, 20, "0.6666666667"},
                 {0.75, -3, "1"},               {-1e-9, 8, "0"},    {1e20, 10, "1000000000000"}};
  for (const auto& c : precise)
    EXPECT_EQ(pdfsyntax::number(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  EXPECT_EQ(pdfsyntax::number(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(pdfsyntax::number(-std::numeric_limits<double>::infinity()), "0");
}

// The inline writer of page content numbers gives the digits of the general
// one: zeros of either sign, what rounds to zero, ties of the fifth decimal,
// the edges of its short way and beyond, and what is not a number.
TEST(PdfSyntax, ContentNumbersAreThoseOfTheGeneralWriter)
{
  const struct
  {
    double value;
    const char* text;
  } cases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1e-300, "0"},
    {-1e-9, "0"},
    {4.9e-5, "0"},
    {-4.9e-5, "0"},
    {0.00005, "0.0001"},
    {-0.00005, "-0.0001"},
    {0.00015, "0.0001"}, // just below the tie in binary
    {0.00025, "0.0003"},
    {1, "1"},
    {-1, "-1"},
    {0.5, "0.5"},
    {-2.25, "-2.25"},
    {1234.5678, "1234.5678"},
    {1234.56785, "1234.5678"},
    {1234.56786, "1234.5679"},
    {0.1 + 0.2, "0.3"},
    {9999.99995, "9999.9999"},
    {9999.99996, "10000"},
    {9999.99994, "9999.9999"},
    {-9999.99994, "-9999.9999"},
    {99999.9999, "99999.9999"},
    {123456.78901, "123456.789"},
    {1e12, "1000000000000"},
    {-1e20, "-1000000000000"},
    {std::numeric_limits<double>::quiet_NaN(), "0"},
    {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases)
  {
    char text[pdfsyntax::kNumberWidth + 16];
    const std::string written(text, pdfsyntax::writeContentNumber(text, c.value));
    EXPECT_EQ(written, c.text) << c.value;
    EXPECT_EQ(written, pdfsyntax::number(c.value)) << c.value;
  }
}

TEST(PdfSyntax, StringsAndNamesCannotBreakTheSyntax)
{
  EXPECT_EQ(pdfsyntax::literalString("a(b)c\\d"), "(a\\(b\\)c\\\\d)");
  EXPECT_EQ(pdfsyntax::literalString(std::string("x\n\x01y\xFF", 5)), "(x\\012\\001y\\377)");
  EXPECT_EQ(pdfsyntax::literalString(") Tj /F1 99 Tf ("), "(\\) Tj /F1 99 Tf \\()");
  EXPECT_EQ(pdfsyntax::hexString(std::string("\x00\xAB", 2)), "<00AB>");
  EXPECT_EQ(pdfsyntax::name("Arial Bold/x#(1)"), "/Arial#20Bold#2Fx#23#281#29");
  EXPECT_EQ(pdfsyntax::infoString("Plan (A)"), "(Plan \\(A\\))");
  // Non-ASCII information text is UTF-16BE with a byte-order mark.
  EXPECT_EQ(pdfsyntax::infoString("B\xC3\xBC"), "<FEFF004200FC>");
}

TEST(PdfTextString, PdfDocEncodingWhenPossibleElseUtf16)
{
  const struct
  {
    const char* utf8;
    std::string bytes;
  } cases[] = {
    {"Plan", "Plan"},
    {"B\xC3\xBCro", "B\xFCro"},                             // Latin-1 letters keep their code
    {"\xE2\x82\xAC 5", std::string("\xA0 5")},              // the euro sign has its own code
    {"\xE2\x80\xA2", "\x80"},                               // bullet
    {"\xCE\xA9", std::string("\xFE\xFF\x03\xA9", 4)},       // omega: no single-byte code
    {"\xF0\x9F\x98\x80", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)}, // surrogate pair
  };
  for (const auto& c : cases)
  {
    PDFTextString s;
    s.FromUTF8(c.utf8);
    EXPECT_EQ(s.ToString(), c.bytes) << c.utf8;
    EXPECT_EQ(s.ToUTF8String(), c.utf8);
  }
}

TEST(PdfTextString, MalformedInputBecomesReplacementCharacters)
{
  PDFTextString s;
  s.FromUTF8(std::string("a\xC3", 2));
  EXPECT_EQ(s.ToUTF8String(), "a\xEF\xBF\xBD");
  // A lone surrogate and an undefined PDFDocEncoding byte do not pass through.
  EXPECT_EQ(PDFTextString(std::string("\xFE\xFF\xD8\x00", 4)).ToUTF8String(), "\xEF\xBF\xBD");
  EXPECT_EQ(PDFTextString("\xAD").ToUTF8String(), "\xEF\xBF\xBD");
  EXPECT_EQ(PDFTextString("(x)").ToLiteral(), "(\\(x\\))");
}

TEST(UnicodeString, CodePointsRoundTrip)
{
  UnicodeString u;
  u.FromUTF8("A\xC3\xBC\xCE\xA9\xF0\x9F\x98\x80");
  std::vector<unsigned long> codes(u.GetUnicodeList().begin(), u.GetUnicodeList().end());
  EXPECT_EQ(codes, (std::vector<unsigned long>{0x41, 0xFC, 0x3A9, 0x1F600}));
  EXPECT_EQ(u.ToUTF8(), "A\xC3\xBC\xCE\xA9\xF0\x9F\x98\x80");
  u.GetUnicodeList().push_back(0x110000);
  EXPECT_EQ(u.ToUTF8().substr(9), "\xEF\xBF\xBD");
}
