#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "OdAnsiString.h"
#include "OdCodePage.h"
#include "OdString.h"

TEST(OdCodePage, NamesAndNumbersFollowTheStoredValues)
{
  EXPECT_STREQ("CP_UNDEFINED", odCodePageName(CP_UNDEFINED));
  EXPECT_STREQ("CP_DOS437", odCodePageName(OdCodePageId(11)));
  EXPECT_STREQ("CP_ANSI_1252", odCodePageName(OdCodePageId(30)));
  EXPECT_STREQ("CP_GB2312", odCodePageName(OdCodePageId(31)));
  EXPECT_STREQ("CP_UTF_8", odCodePageName(OdCodePageId(45)));
  EXPECT_EQ(nullptr, odCodePageName(OdCodePageId(46)));
  EXPECT_EQ(nullptr, odCodePageName(OdCodePageId(-1)));
  bool found = false;
  EXPECT_EQ(CP_ANSI_1250, odCodePageFromName("cp_ansi_1250", &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(CP_UNDEFINED, odCodePageFromName("CP_NOPE", &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(CP_UNDEFINED, odCodePageFromName(nullptr));
  EXPECT_EQ(1252u, odCodePageToWindowsNumber(CP_ANSI_1252));
  EXPECT_EQ(CP_ANSI_932, odCodePageFromWindowsNumber(932));
  EXPECT_EQ(CP_UTF_8, odCodePageFromWindowsNumber(65001));
  EXPECT_EQ(CP_DOS437, odCodePageFromWindowsNumber(437));
  EXPECT_EQ(CP_UNDEFINED, odCodePageFromWindowsNumber(12345));
  EXPECT_FALSE(odIsValidCodePage(CP_UNDEFINED));
  EXPECT_TRUE(odIsMultiByteCodePage(CP_ANSI_936));
  EXPECT_FALSE(odIsMultiByteCodePage(CP_ANSI_1251));
}

TEST(OdCodePage, Utf8RoundTrips)
{
  const OdChar* texts[] = {L"", L"plain", L"Grüße", L"\u20ac \u4e2d\u6587", L"\U0001F600 emoji", L"\u07ff\u0800\uffff\U00010000\U0010FFFF"};
  for (const OdChar* t : texts)
  {
    OdString s(t);
    std::string utf8 = s.toUtf8();
    EXPECT_EQ(s, OdString(utf8.c_str(), CP_UTF_8));
  }
  EXPECT_EQ(std::string("\xe2\x82\xac"), OdString(L"\u20ac").toUtf8());
}

TEST(OdCodePage, BrokenUtf8BecomesReplacementCharactersWithoutOverreading)
{
  struct Case
  {
    std::string bytes;
    std::wstring expected;
  };
  const Case cases[] = {
    {"a\x80" "b", L"a\ufffdb"},                  // stray continuation byte
    {"a\xc3", L"a\ufffd"},                       // truncated at the end
    {"\xe2\x82", L"\ufffd"},                     // truncated three-byte form: one replacement
    {"\xf0\x9f\x98", L"\ufffd"},
    {"\xc0\xaf", L"\ufffd\ufffd"},               // overlong forms are not characters
    {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},     // encoded surrogate
    {"\xf4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"},  // beyond U+10FFFF
    {"\xff\xfe", L"\ufffd\ufffd"},
    {"\xe2(x", L"\ufffd(x"},                     // lead byte followed by a non-continuation
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bytes);
    // Exactly sized heap copies so that any read past the end is caught by ASan.
    std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
    std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.expected, odMultiByteToWide(exact.get(), c.bytes.size(), CP_UTF_8));
  }
  // A wide text holding surrogates or values beyond Unicode still gives valid UTF-8.
  const OdChar bad[] = {0xD800, L'x', OdChar(0x110000), 0};
  EXPECT_EQ(std::string("\xef\xbf\xbdx\xef\xbf\xbd"), OdString(bad).toUtf8());
}

// Texts mixing ASCII runs with characters of every UTF-8 length, and with
// codes that are no characters, encode the same wherever the runs start
// and end.
TEST(OdCodePage, AsciiRunsAndOtherCharactersEncodeToUtf8)
{
  struct Case
  {
    std::wstring text;
    std::string utf8;
  };
  const Case cases[] = {
    {L"plain ascii text", "plain ascii text"},
    {L"\u00fcber", "\xc3\xbc" "ber"},
    {L"ende\u00fc", "ende\xc3\xbc"},
    {L"a\u07ffb\u0800c\uffffd", "a\xdf\xbf" "b\xe0\xa0\x80" "c\xef\xbf\xbf" "d"},
    {L"x\U0001F600\U0010FFFFy", "x\xf0\x9f\x98\x80\xf4\x8f\xbf\xbfy"},
    {std::wstring(L"a") + OdChar(0xDFFF) + L"b" + OdChar(0x110000) + OdChar(-1) + L"c",
     "a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd" "c"},
    {std::wstring(1, OdChar(0x7F)) + OdChar(0x80), "\x7f\xc2\x80"},
  };
  for (const Case& c : cases)
    for (const OdCodePageId page : {CP_UTF_8, CP_UNDEFINED})
    {
      SCOPED_TRACE(c.utf8);
      EXPECT_EQ(c.utf8, odWideToMultiByte(c.text.data(), c.text.size(), page));
    }
  EXPECT_EQ(cases[3].utf8, OdString(cases[3].text.c_str()).toUtf8());
}

TEST(OdCodePage, DefaultConversionKeepsOldEightBitTexts)
{
  EXPECT_EQ(OdString(L"Grüße"), OdString("Gr\xc3\xbc\xc3\x9f" "e"));   // UTF-8 stays UTF-8
  EXPECT_EQ(OdString(L"Grüße"), OdString("Gr\xfc\xdf" "e"));           // else Windows-1252
  EXPECT_EQ(OdString(L"\u20ac\u0081"), OdString("\x80\x81"));          // unused 1252 bytes kept as Latin-1
  EXPECT_EQ(std::string("Gr\xc3\xbc\xc3\x9f" "e"), odWideToMultiByte(L"Grüße", 5, CP_UNDEFINED));
}

// Plain ASCII is widened byte for byte by both the UTF-8 and the default
// conversion; a text that leaves ASCII only at its last byte, or after a long
// ASCII start, is still decoded as a whole (UTF-8, else Windows-1252).
TEST(OdCodePage, AsciiTextsWidenAsTheyStandAndOthersStillDecode)
{
  std::string every;
  std::wstring everyWide;
  for (int c = 1; c < 0x80; ++c) {
    every += char(c);
    everyWide += OdChar(c);
  }
  struct Case
  {
    std::string bytes;
    std::wstring expected;
    bool utf8; // also so under CP_UTF_8 (else a replacement character there, see above)
  };
  const Case cases[] = {
    {every, everyWide, true},
    {std::string("a\0b", 3), std::wstring(L"a\0b", 3), true}, // a zero inside the given length
    {every + "\xc3\xbc", everyWide + L"\u00fc", true},        // UTF-8 after an ASCII start
    {every + "\xfc", everyWide + L"\u00fc", false},            // not UTF-8: the Western page
    {"\x80", L"\u20ac", false},
  };
  for (const Case& c : cases)
    for (const OdCodePageId page : {CP_UTF_8, CP_UNDEFINED}) {
      SCOPED_TRACE(c.bytes.size());
      if (page == CP_UTF_8 && !c.utf8)
        continue;
      std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
      std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
      EXPECT_EQ(c.expected, odMultiByteToWide(exact.get(), c.bytes.size(), page));
    }
  EXPECT_EQ(OdString(everyWide.c_str()), OdString(every.c_str()));
}

TEST(OdCodePage, SingleAndMultiByteRoundTrips)
{
  struct Case
  {
    OdCodePageId page;
    const OdChar* text;
    std::string bytes;
  };
  const Case cases[] = {
    {CP_ANSI_1252, L"caf\u00e9 \u20ac", "caf\xe9 \x80"},
    {CP_ANSI_1251, L"\u041f\u0440\u0438", "\xcf\xf0\xe8"},
    {CP_ANSI_1250, L"\u0141\u00f3d\u017a", "\xa3\xf3\x64\x9f"},
    {CP_8859_1, L"\u00e9", "\xe9"},
    {CP_DOS437, L"\u2502\u00e9", "\xb3\x82"},
    {CP_DOS850, L"\u00e9", "\x82"},
    {CP_ANSI_932, L"\u65e5\u672c", "\x93\xfa\x96\x7b"},
    {CP_ANSI_936, L"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
    {CP_GB2312, L"\u4e2d", "\xd6\xd0"},
    {CP_ANSI_949, L"\ud55c", "\xc7\xd1"},
    {CP_ANSI_950, L"\u4e2d", "\xa4\xa4"},
    {CP_BIG5, L"\u4e2d", "\xa4\xa4"},
    {CP_ASCII, L"abc", "abc"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(odCodePageName(c.page));
    std::wstring text(c.text);
    EXPECT_EQ(c.bytes, odWideToMultiByte(text.data(), text.size(), c.page));
    EXPECT_EQ(text, odMultiByteToWide(c.bytes.data(), c.bytes.size(), c.page));
    EXPECT_EQ(OdString(c.text), OdString(OdAnsiString(c.bytes, c.page)));
  }
}

TEST(OdCodePage, BytesOutsideAPageDoNotFail)
{
  // A lone DBCS lead byte at the end, an unassigned 1252 byte, a high byte in ASCII.
  std::string cut("a\x93");
  EXPECT_EQ(std::wstring(L"a\ufffd"), odMultiByteToWide(cut.data(), cut.size(), CP_ANSI_932));
  EXPECT_EQ(std::wstring(L"\ufffd"), odMultiByteToWide("\x81", 1, CP_ANSI_1252));
  EXPECT_EQ(std::wstring(L"a\ufffd"), odMultiByteToWide("a\xe9", 2, CP_ASCII));
  // Characters a page cannot hold become '?'.
  EXPECT_EQ(std::string("?x"), odWideToMultiByte(L"\u4e2dx", 2, CP_ANSI_1251));
  EXPECT_EQ(std::string("?x"), odWideToMultiByte(L"\U0001F600x", 2, CP_ANSI_932));
  // Nothing past the given length is read, even without a terminator.
  EXPECT_EQ(std::wstring(L"ab"), odMultiByteToWide("abc", 2, CP_ANSI_936));
}
