#include <gtest/gtest.h>

#include <rapidjson/document.h>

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
