/*
 * Checks the wide OdString and the byte-based OdAnsiString: construction, shared copies,
 * searching, editing, comparison, printf-style formatting and conversion between them. Copies
 * share one buffer until one of them is changed, and the tests rely on the others keeping their
 * text, also across threads. Out-of-range arguments split into two kinds: extraction and editing
 * calls clamp them, while access to a single character throws OdError_InvalidIndex. The last case
 * takes file names as raw bytes to text and back without loss.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "OdAnsiString.h"
#include "OdError.h"
#include "OdString.h"

TEST(OdString, ConstructionAndNullSources)
{
  EXPECT_TRUE(OdString().isEmpty());
  // The casts choose between the wide and the narrow constructor; a null of either kind gives an
  // empty string.
  EXPECT_TRUE(OdString(static_cast<const OdChar*>(nullptr)).isEmpty());
  EXPECT_TRUE(OdString(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_STREQ(L"", OdString().c_str());
  EXPECT_EQ(OdString(L"abc"), OdString(L"abcdef", 3));
  EXPECT_EQ(OdString(L"ab"), OdString(L"ab\0cd", 5));          // stops at the zero
  EXPECT_EQ(OdString(L"xxx"), OdString(L'x', 3));
  // A negative repeat count is taken as zero.
  EXPECT_TRUE(OdString(L'x', -2).isEmpty());
  EXPECT_EQ(3, OdString("abc").getLength());
  EXPECT_TRUE(OdString::kEmpty.isEmpty());
}

TEST(OdString, CopiesShareAndDetachOnChange)
{
  OdString a(L"shared text");
  OdString b(a);
  // Both sides are pointers, so this compares addresses: the copy has not duplicated the text.
  EXPECT_EQ(a.c_str(), b.c_str());
  b.makeUpper();
  EXPECT_EQ(OdString(L"shared text"), a);
  EXPECT_EQ(OdString(L"SHARED TEXT"), b);
  OdString c(a);
  // Here c still shares the buffer of a, so appending has to detach it first.
  c += L'!';
  EXPECT_EQ(OdString(L"shared text"), a);
  c.setAt(0, L'S');
  EXPECT_EQ(OdString(L"Shared text!"), c);
  EXPECT_EQ(L's', a[0]);
}

TEST(OdString, IndexErrors)
{
  OdString s(L"ab");
  // 2 is the length, so even the position of the terminating zero is refused, for reading as well
  // as writing.
  for (int bad : {-1, 2, 100})
  {
    SCOPED_TRACE(bad);
    EXPECT_THROW(s.getAt(bad), OdError_InvalidIndex);
    EXPECT_THROW(s.setAt(bad, L'x'), OdError_InvalidIndex);
  }
  s.setAt(1, 0);                                 // a zero ends the text
  EXPECT_EQ(1, s.getLength());
}

TEST(OdString, SearchAndExtraction)
{
  const OdString s(L"one two one");
  EXPECT_EQ(4, s.find(L't'));
  EXPECT_EQ(-1, s.find(L'z'));
  // The search starts at 1 and so misses the match at 0; the result 8 still counts from the start
  // of the string.
  EXPECT_EQ(8, s.find(L"one", 1));
  EXPECT_EQ(-1, s.find(L"one", 100));
  EXPECT_EQ(3, s.find(L"", 3));
  EXPECT_EQ(10, s.reverseFind(L'e'));
  // The backward search begins at 9, which skips the last e at 10 and finds the one at 2.
  EXPECT_EQ(2, s.reverseFind(L'e', 9));
  EXPECT_EQ(1, s.findOneOf(L"xn"));

  struct Case
  {
    OdString got;
    const OdChar* expected;
  };
  // A negative start becomes 0 and keeps its count, so mid(-5, 3) is the first three characters.
  // Counts past the end stop at the end, and negative counts give an empty string.
  const Case cases[] = {
    {s.mid(4), L"two one"},   {s.mid(4, 3), L"two"},   {s.mid(-5, 3), L"one"},
    {s.mid(20), L""},         {s.mid(8, 100), L"one"}, {s.mid(2, -1), L""},
    {s.left(3), L"one"},      {s.left(-1), L""},       {s.left(99), L"one two one"},
    {s.right(3), L"one"},     {s.right(0), L""},       {s.right(99), L"one two one"},
    {s.spanIncluding(L"neo"), L"one"}, {s.spanExcluding(L" "), L"one"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OdString(c.expected), c.got);
}

TEST(OdString, EditingInPlace)
{
  OdString s(L"  \tHello World \n");
  s.trimLeft();
  EXPECT_EQ(OdString(L"Hello World \n"), s);
  s.trimRight();
  EXPECT_EQ(OdString(L"Hello World"), s);
  // The text argument is a set of characters to strip, not a suffix: yx removes the trailing xx.
  EXPECT_EQ(OdString(L"abc"), OdString(L"xxabcxx").trimLeft(L'x').trimRight(L"yx"));
  EXPECT_EQ(2, s.replace(L'o', L'0'));
  EXPECT_EQ(3, s.replace(L'l', L'L'));
  EXPECT_EQ(OdString(L"HeLL0 W0rLd"), s);
  OdString t(L"a--b--c");
  // The replacement is longer than the pattern, so the text grows from 7 to 9 characters; the
  // result counts replacements, not characters.
  EXPECT_EQ(2, t.replace(L"--", L"+++"));
  EXPECT_EQ(OdString(L"a+++b+++c"), t);
  // An empty pattern matches nothing, rather than matching at every position without end.
  EXPECT_EQ(0, t.replace(L"", L"x"));
  EXPECT_EQ(6, t.remove(L'+'));
  EXPECT_EQ(OdString(L"abc"), t);
  t.insert(1, L'_');
  // Positions are clamped: 100 appends at the end, and -3 below inserts at the front.
  t.insert(100, L"!!");
  // The source pointer lies in the buffer being changed, so the text has to be preserved before
  // that buffer is moved or overwritten.
  t.insert(-3, t.c_str());                       // inserting itself
  EXPECT_EQ(OdString(L"a_bc!!a_bc!!"), t);
  // deleteChars returns the new length. Removing _bc leaves 9 of 12 characters; the next call asks
  // for 10 from position 8 but finds only one.
  EXPECT_EQ(9, t.deleteChars(1, 3));
  EXPECT_EQ(8, t.deleteChars(8, 10));
  EXPECT_EQ(OdString(L"a!!a_bc!"), t);
  EXPECT_EQ(OdString(L"!cb_a!!a"), t.makeReverse());
  EXPECT_EQ(OdString(L"ÄÖÜ"), OdString(L"äöü").makeUpper());
  t.empty();
  EXPECT_TRUE(t.isEmpty());
}

TEST(OdString, ComparisonAndConcatenation)
{
  EXPECT_EQ(0, OdString(L"abc").compare(L"abc"));
  EXPECT_LT(OdString(L"abc").compare(L"abd"), 0);
  EXPECT_GT(OdString(L"abc").compare(L"ab"), 0);
  EXPECT_EQ(0, OdString(L"ABC").iCompare(L"abc"));
  EXPECT_EQ(0, OdString(L"Straße").iCompare(L"STRAßE"));
  EXPECT_GT(OdString(L"b").iCompare(L"A"), 0);
  // A null pointer compares like an empty string.
  EXPECT_GT(OdString(L"x").compare(static_cast<const OdChar*>(nullptr)), 0);
  // Characters above U+FFFF compare by code point, not as negative numbers.
  EXPECT_GT(OdString(L"\U0001F600").compare(L"a"), 0);
  EXPECT_TRUE(OdString(L"a") < OdString(L"b"));
  EXPECT_TRUE(OdString(L"a") == L"a");
  EXPECT_TRUE(L"b" != OdString(L"a"));
  OdString s = OdString(L"a") + L"b" + L'c';
  // Source and target are the same object, so growing the buffer must not lose the text being
  // appended.
  s += s;
  EXPECT_EQ(OdString(L"abcabc"), s);
  EXPECT_EQ(OdString(L"xabcabc"), L'x' + s);
}

TEST(OdString, FormatConversions)
{
  struct Case
  {
    // Held by value, so each result outlives the temporary string that formatted it.
    OdString got;
    const OdChar* expected;
  };
  const OdChar* nullWide = nullptr;
  // Plain %s and %c take wide arguments, while %hs, %S, %hc and %C take narrow ones. Length
  // modifiers really narrow the value: 70000 - 65536 = 4464 for %hd and 300 - 256 = 44 for %hhu.
  // 2.5 and 0.25 are exact ties and round to the even digit, giving 2 and 0.2. An unknown or
  // unfinished conversion is copied as it stands.
  const Case cases[] = {
    {OdString().format(L"%d|%5d|%-5d|%05d", 42, 42, 42, -42), L"42|   42|42   |-0042"},
    {OdString().format(L"%u %x %X %o %#x", 4000000000u, 255u, 255u, 8u, 255u), L"4000000000 ff FF 10 0xff"},
    {OdString().format(L"%04X %08X %06lx", 0xABu, 0xDEADu, 0x1234ul), L"00AB 0000DEAD 001234"},
    {OdString().format(L"%lld %llu %ld", -9000000000LL, 18000000000000000000ULL, -5L),
     L"-9000000000 18000000000000000000 -5"},
    {OdString().format(L"%hd %hhu", 70000, 300), L"4464 44"},
    {OdString().format(L"%f %1.6f %0.0f %.1f", 1.5, 2.0, 2.5, 0.25), L"1.500000 2.000000 2 0.2"},
    {OdString().format(L"%g %G %e %2.2lf%%", 0.0001, 1e20, 1.0, 12.345), L"0.0001 1E+20 1.000000e+00 12.35%"},
    {OdString().format(L"%s|%ls|%5s|%-4s|%.2s", L"wide", L"ws", L"r", L"l", L"trunc"), L"wide|ws|    r|l   |tr"},
    {OdString().format(L"%hs|%S", "narrow", "\xc3\xa9t\xc3\xa9"), L"narrow|été"},
    {OdString().format(L"%c%lc%hc%C", L'€', L'x', 'y', 'z'), L"€xyz"},
    {OdString().format(L"%s %hs", nullWide, static_cast<const char*>(nullptr)), L"(null) (null)"},
    {OdString().format(L"%*d|%-*d|%.*f", 4, 7, 3, 8, 2, 3.14159), L"   7|8  |3.14"},
    {OdString().format(L"%zu %I64d", std::size_t(12), 5LL), L"12 5"},
    {OdString().format(L"100%%"), L"100%"},
    {OdString().format(L"bad %y end"), L"bad %y end"},
    {OdString().format(L"dangling %"), L"dangling %"},
    {OdString().format(L"%ls------- Started %ls\n", L"> ", L"Loading DGN file..."), L"> ------- Started Loading DGN file...\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OdString(c.expected), c.got) << OdString(c.expected).toUtf8();
}

TEST(OdString, FormatIgnoresPercentNAndBoundsHugeWidths)
{
  int target = 1234;
  OdString s;
  // In C, %n stores a count through its pointer argument; here it prints nothing and leaves target
  // alone.
  s.format(L"ab%ncd", &target);
  EXPECT_EQ(OdString(L"abcd"), s);
  EXPECT_EQ(1234, target);
  s.format(L"%999999999999d", 1);                // width cut to 65536, no huge allocation
  EXPECT_EQ(65536, s.getLength());
  // The number is right-aligned, so its single digit sits at the last index of the 65536
  // characters.
  EXPECT_EQ(L'1', s[65535]);
  OdString big(L'x', 300);
  s.format(L"[%ls]", big.c_str());
  EXPECT_EQ(302, s.getLength());
}

TEST(OdString, CopiesCanBeReadFromManyThreads)
{
  const OdString original(L"a text that many threads copy and read");
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector has its full size before any thread
  // starts, so no lock is needed.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&original, &ok, t] {
      for (int i = 0; i < 500; ++i)
      {
        // The copy shares the buffer of original and detaches in makeUpper while other threads do
        // the same, so sharing and releasing must be thread-safe.
        OdString copy(original);
        copy.makeUpper();
        if (copy == OdString(L"A TEXT THAT MANY THREADS COPY AND READ") && original.getAt(0) == L'a')
          ++ok[std::size_t(t)];
      }
    });
  // Joining comes before the counts are read, and the expectations run on the main thread only.
  for (std::thread& th : threads)
    th.join();
  for (int v : ok)
    EXPECT_EQ(500, v);
}

TEST(OdAnsiString, BasicsAndConversion)
{
  OdAnsiString a("  Hello  ");
  // The trims return the string itself, so the chain changes a and not a copy.
  a.trimLeft().trimRight();
  EXPECT_STREQ("Hello", a.c_str());
  EXPECT_EQ(0, OdAnsiString("ABC").iCompare("abc"));
  EXPECT_EQ(OdAnsiString("ll"), a.mid(2, 2));
  EXPECT_EQ(OdAnsiString("lo"), a.right(2));
  EXPECT_EQ(OdAnsiString(""), a.mid(9));
  EXPECT_EQ(2, a.replace('l', 'L'));
  EXPECT_STREQ("HeLLo", a.c_str());
  EXPECT_THROW(a.getAt(5), OdError_InvalidIndex);
  OdAnsiString f;
  f.format("%s-%03d", "x", 7);
  EXPECT_STREQ("x-007", f.c_str());

  // Wide -> 1252 -> wide keeps the text; the code page travels with the bytes.
  OdAnsiString latin(OdString(L"Grüße €"), CP_ANSI_1252);
  EXPECT_EQ(CP_ANSI_1252, latin.codepage());
  // The e is written as \x65 because a hex escape takes in all hex digits that follow, and \xdf
  // would swallow a plain e.
  EXPECT_EQ(std::string("Gr\xfc\xdf\x65 \x80"), latin.str());
  // No page is passed here: the conversion back uses the one stored with the bytes.
  EXPECT_EQ(OdString(L"Grüße €"), OdString(latin));
  // A character the page cannot hold becomes '?'.
  EXPECT_STREQ("a?b", OdAnsiString(OdString(L"a\u4e2db"), CP_ANSI_1252).c_str());
}

TEST(OdString, FileNamesSurviveTheWayToTextAndBack)
{
  const struct
  {
    const char* what;
    std::string bytes;
    // A valid sequence counts as one character, an emoji included, which needs a wchar_t of 32
    // bits. Each byte that cannot be decoded counts by itself, so the cut-off a\xE2\x82 has length
    // 3.
    int length; // characters of the text
  } cases[] = {
    {"plain", "plan.dwg", 8},
    {"UTF-8 letters", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 8},
    {"a byte 0xFF", "pl\xFF" "an", 5},
    {"Latin-1 letter", "caf\xE9", 4},
    {"cut-off sequence at the end", "a\xE2\x82", 3},
    {"encoded surrogate", "\xED\xB2\x80", 3},
    {"overlong slash", "\xC0\xAF", 2},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
    {"lone continuation bytes", "\x80\xBF", 2},
  };
  for (const auto& c : cases)
  {
    const OdString text = odFileNameToString(c.bytes);
    EXPECT_EQ(text.getLength(), c.length) << c.what;
    // The exact bytes must return, as a replacement character would lose them and the name would
    // no longer lead to its file.
    EXPECT_EQ(odStringToFileName(text), c.bytes) << c.what;
  }
  // Well-formed UTF-8 reads as it always does; a stray byte becomes its own
  // escape character, one per byte.
  const std::string utf8 = "caf\xC3\xA9";
  EXPECT_EQ(odFileNameToString(utf8), OdString(utf8, CP_UTF_8));
  const OdString ff = odFileNameToString("a\xFF");
  // The byte's value is kept as an offset from the escape base, which is what lets
  // odStringToFileName restore it.
  EXPECT_EQ(OdUInt32(ff.getAt(1)), kFileNameByteEscape + 0xFF);
  // Escape characters that a name never gives (a lone surrogate from
  // elsewhere) still come out as UTF-8's replacement.
  EXPECT_EQ(odStringToFileName(OdString(std::wstring(1, wchar_t(0xDC10)))), "\xEF\xBF\xBD");
}
