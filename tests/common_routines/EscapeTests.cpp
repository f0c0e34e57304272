/*
 * Checks the text escaping and decoding routines and the small JSON helpers, mostly with tables of
 * input and expected result. Characters outside ASCII are built from their codes through wide(),
 * so the cases do not depend on the encoding of this source. Messages the routines print are
 * caught with CoutCapture and compared as text.
 */
#include "CommonRoutines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

OdString wide(std::initializer_list<wchar_t> chars)
{
  return OdString(std::wstring(chars));
}

TEST(Escapes, EscapeNonAsciiCases)
{
  struct Case { OdString text; const char* prefix; const char* suffix; std::string result; };
  // Blanks at both ends are cut, those inside stay. A character that is converted gets four
  // upper-case digits, as in 00E9, while a code already spelled in the text keeps its digits as
  // typed, as in 00b0.
  const Case cases[] = {
    {wide({L'a', 0xE9, L'b'}), "&#x", ";", "a&#x00E9;b"},
    {wide({L'a', L'\t', L'b'}), "&#x", ";", "a&#x0009;b"},
    {wide({0x4E2D}), "\\u", "", "\\u4E2D"},
    {wide({0x4E2D}), "_u", "", "_u4E2D"},
    {OdString("  inner blank  "), "&#x", ";", "inner blank"},
    {OdString("   "), "&#x", ";", ""},
    // Codes the text spells out become references when the prefix is "&#x".
    {OdString("deg\\U00B0"), "&#x", ";", "deg&#x00B0;"},
    {OdString("deg\\u00b0 \\U00B0"), "&#X", ";", "deg&#X00b0; &#X00B0;"},
    {OdString("end\\U00B"), "&#x", ";", "end\\U00B"},
    {OdString("x\\U00B0"), "\\u", "", "x\\U00B0"},
    // Only four hexadecimal digits make a reference; the rest stays text.
    {OdString("bad\\UZZZZ ok\\U0041"), "&#x", ";", "bad\\UZZZZ ok&#x0041;"},
    {OdString("\\u12G4"), "&#x", ";", "\\u12G4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(escapeNonAscii(c.text, OdString(c.prefix), OdString(c.suffix), false), c.result) << c.result;
  // With the wide flag, Latin-1 letters stay (as UTF-8 bytes).
  EXPECT_EQ(escapeNonAscii(wide({0xE9, 0x100}), OdString("&#x"), OdString(";"), true), "\xC3\xA9&#x0100;");
}

TEST(Escapes, EscapeNonAsciiPrintsCodesInDebugMode)
{
  SwitchScope debug(debugMode, true);
  CoutCapture out;
  escapeNonAscii(OdString("AB"), OdString("&#x"), OdString(";"), false);
  // Each character code is printed in decimal, followed by a blank.
  EXPECT_EQ(out.text(), "65 66 \n");
}

TEST(Escapes, DecodeUnicodeEscapes)
{
  struct Case { std::string text; std::wstring result; };
  const Case cases[] = {
    {"\\u0041", L"A"},
    {"x\\u0041\\u0042y", L"xABy"},
    {"end\\u41", L"endA"},
    {"no escape", L"no escape"},
    {"\\uZZZZ", L"\\uZZZZ"},        // not hexadecimal: left as it is
    {"\\u0000x", L"\\u0000x"},      // a zero code would end the text
    {"\\u005Cu0041", L"\\u0041"},   // a decoded backslash is not decoded again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUnicodeEscapes(c.text).toStdWString(), c.result) << c.text;
    EXPECT_EQ(decodeUnicodeEscapes(OdString(c.text.c_str())).toStdWString(), c.result) << c.text;
  }
}

TEST(Escapes, UrlHexAndCodes)
{
  EXPECT_EQ(urlEncode("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(urlEncode("\xE9"), "%E9");
  EXPECT_EQ(urlEncode("A-z_0.~"), "A-z_0.~");
  EXPECT_EQ(toHexCodes("AB"), "00410042");
  EXPECT_EQ(toHexCodes("AB"), "00410042");
  EXPECT_EQ(toHexCodes("\xE9"), "00E9");
  // This routine works on UTF-8 bytes, so one letter gives two escapes, c3 and a9, whereas
  // toHexCodes above turns a single byte E9 into 00E9. The outer blanks are cut.
  EXPECT_EQ(hexEscapeBytes(wide({L' ', L'a', 0xE9, L' '}), OdAnsiString("\\x")), "a\\xc3\\xa9");
}

TEST(JsonRoutines, NonEmptyTextAndBooleans)
{
  std::string out = "old";
  CoutCapture capture;
  // The old content must be gone even when the call returns false.
  EXPECT_FALSE(getNonEmptyJson("", out));
  EXPECT_EQ(out, "");
  EXPECT_NE(capture.text().find("Empty JSON Object"), std::string::npos);
  EXPECT_TRUE(getNonEmptyJson("{}", out));
  EXPECT_EQ(out, "{}");
}
} // namespace

#include <rapidjson/document.h>

namespace {

TEST(JsonRoutines, ValueToBoolTable)
{
  struct Case { const char* json; bool value; };
  // Numbers count as true only for the integer 1, so 2 and 1.0 are false. The accepted words
  // ignore case, but "y" is not one of them.
  const Case cases[] = {
    {"true", true}, {"1", true}, {"\"TRUE\"", true}, {"\"Yes\"", true}, {"\"ON\"", true}, {"\"1\"", true},
    {"false", false}, {"0", false}, {"2", false}, {"1.0", false}, {"\"y\"", false}, {"\"off\"", false},
    {"null", false}, {"\"\"", false}, {"[1]", false}, {"{}", false},
  };
  for (const Case& c : cases) {
    rapidjson::Document d;
    d.Parse(c.json);
    ASSERT_FALSE(d.HasParseError()) << c.json;
    EXPECT_EQ(jsonValueToBool(d), c.value) << c.json;
  }
}

TEST(JsonRoutines, PaddingKeepsBlanksInsideQuotes)
{
  const std::string text = "{\n\t\"a\": \"b c\", \"d\": 1}";
  std::string out;
  // isJsonPadding sees one character at a time and still tells a blank inside quotes from one
  // outside, so it remembers the quotes between calls. Pass it each character once and in order.
  for (char c : text)
    if (!isJsonPadding(c))
      out += c;
  EXPECT_EQ(out, "{\"a\":\"b c\",\"d\":1}");
}

} // namespace
