/*
 * Pins down the text, path, list, number, colour, date and random-text routines that the program
 * shares. Tables of inputs with expected results run through one loop where a routine has several
 * edge cases; single calls cover the rest. Narrow and wide forms of a routine are tested near each
 * other because they do not agree everywhere, for example on empty lists and on character escapes
 * in paths. Wide results are turned into UTF-8 by odStringToUtf8 before comparison, so an error in
 * that conversion can fail tests of other routines too. Output variables are often preset with a
 * marker to show whether a call writes them.
 */
#include "CommonRoutines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Builds a string from exact byte values. A zero may be among them, and no hex escape can swallow
// a letter that follows it, as "\xC3A" would.
std::string bytes(std::initializer_list<int> values)
{
  std::string s;
  for (int v : values)
    s += char(v);
  return s;
}

TEST(TextConversion, OdStringToUtf8EncodesEveryRange)
{
  struct Case { std::wstring text; std::string utf8; };
  // One case for each UTF-8 length from one to four bytes. 0xE9 splits into 3 and 0x29, which
  // gives C3 A9. 0x110000 lies just past the last code point, 0x10FFFF, and becomes a question
  // mark.
  const Case cases[] = {
    {L"plan", "plan"},
    {std::wstring(1, wchar_t(0xE9)), bytes({0xC3, 0xA9})},
    {std::wstring(1, wchar_t(0x20AC)), bytes({0xE2, 0x82, 0xAC})},
    {std::wstring(1, wchar_t(0x1F600)), bytes({0xF0, 0x9F, 0x98, 0x80})},
    {std::wstring(1, wchar_t(0x110000)), "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odStringToUtf8(OdString(c.text)), c.utf8);
  // The text ends at its first zero character.
  std::wstring withZero = L"ab";
  // The zero is added as a character, because a literal with a zero inside would already end there
  // when turned into a wstring.
  withZero += L'\0';
  withZero += L"cd";
  EXPECT_EQ(odStringToUtf8(OdString(withZero)), "ab");
}

TEST(TextConversion, Utf8ToLatin1KeepsLatin1LettersAndDropsStrayBytes)
{
  struct Case { std::string in; std::string out; };
  // Latin-1 letters above 0x7F are exactly the pairs led by C2 or C3: C3 A9 gives 0xC0 + 0x29 =
  // 0xE9. A byte that forms no such pair is dropped alone, so the A after a stray C3 survives.
  const Case cases[] = {
    {"abc", "abc"},
    {bytes({0xC3, 0xA9}), bytes({0xE9})},
    {bytes({0xC2, 0xB0}), bytes({0xB0})},
    {bytes({0xE2, 0x82, 0xAC}), ""},                 // euro: three stray bytes
    {bytes({'a', 0xC3}), "a"},                         // lead byte at the end: no NUL or '@'
    {bytes({0xC2}), ""},
    {bytes({0xC3, 'A', 'b'}), "Ab"},                  // lead byte without a follower
    {bytes({0xFF, 0xFE, 'x'}), "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8ToLatin1(c.in), c.out) << c.in;
}

TEST(TextConversion, Latin1AndUtf8RoundTrip)
{
  std::string all;
  // Starts at 1 because a zero would end the text in the OdString round trip below. The counter is
  // an int, since a char could not count to 256.
  for (int c = 1; c < 256; ++c)
    all += char(c);
  const std::string utf8 = latin1ToUtf8(all);
  EXPECT_EQ(latin1ToUtf8(bytes({0xE9})), bytes({0xC3, 0xA9}));
  EXPECT_EQ(utf8ToLatin1(utf8), all);
  EXPECT_EQ(odStringToUtf8(utf8ToOdString(utf8)), utf8);
}

TEST(TextConversion, Utf8ToOdStringSurvivesInvalidInput)
{
  // Three kinds of damage: C3 followed by a byte that cannot continue it, E2 82 cut short by a
  // letter, and F0 9F cut short by the end of the text.
  const std::string bad = bytes({'a', 0xC3, 0xFF, 0xE2, 0x82, 'b', 0xF0, 0x9F});
  const OdString text = utf8ToOdString(bad);
  EXPECT_EQ(text.getAt(0), L'a');
  // Just the survival of the plain letters is fixed; what stands in for the broken bytes is left
  // open.
  EXPECT_NE(odStringToUtf8(text).find('b'), std::string::npos);
  // The zero ends the text here as well, so one character remains of three bytes.
  EXPECT_EQ(utf8ToOdString(bytes({'x', 0, 'y'})).getLength(), 1);
}

// FF never occurs in UTF-8, E9 lacks its followers and E2 82 lacks its last byte, yet a file on
// disk may bear such a name. It can be opened again only if the very same bytes come back.
TEST(TextConversion, FileNameBytesComeBackUnchanged)
{
  // A name taken in as bytes comes back as those bytes, well-formed or not;
  // well-formed text converts as before.
  for (const std::string& name : {bytes({'p', 0xFF, 'n'}), bytes({'c', 0xE9}), bytes({0xC3, 0xA9, 0xE2, 0x82}),
                                  std::string("plain/name.dwg")})
    EXPECT_EQ(odStringToUtf8(odFileNameToString(name)), name);
  EXPECT_EQ(odStringToUtf8(OdString(L"caf\u00e9")), bytes({'c', 'a', 'f', 0xC3, 0xA9}));
}

TEST(TextConversion, CaseRoutinesTouchAsciiOnly)
{
  EXPECT_TRUE(equalsIgnoreCase("Layer", "LAYER"));
  EXPECT_FALSE(equalsIgnoreCase("Layer", "Layers"));
  EXPECT_TRUE(equalsIgnoreCase("", ""));
  // These are the Latin-1 codes of one letter in small and capital form. They stay different,
  // because the routines change A to Z and nothing else; the same byte also passes through both
  // case changes below.
  EXPECT_FALSE(equalsIgnoreCase(bytes({0xE9}), bytes({0xC9})));
  std::string s = "abc" + bytes({0xE9}) + "XYZ";
  toUpperCase(s);
  EXPECT_EQ(s, "ABC" + bytes({0xE9}) + "XYZ");
  toLowerCase(s);
  EXPECT_EQ(s, "abc" + bytes({0xE9}) + "xyz");
  std::wstring w = L"AbC";
  w += wchar_t(0xC9);
  toLowerCaseWide(w);
  EXPECT_EQ(w, std::wstring(L"abc") + wchar_t(0xC9));
  EXPECT_TRUE(isLetter('a'));
  EXPECT_FALSE(isLetter('1'));
  // The letter tests also take a character code: 65 is A.
  EXPECT_TRUE(isUpperLetter(65));
  EXPECT_FALSE(isLowerLetter('A'));
  // The limit lies between 0xFF, the last Latin-1 code, and 0x100.
  EXPECT_TRUE(hasNonLatin1(OdString(std::wstring(1, wchar_t(0x100)))));
  EXPECT_FALSE(hasNonLatin1(OdString(std::wstring(1, wchar_t(0xFF)))));
}

TEST(TextConversion, AccentFolding)
{
  std::wstring cafe = L"Caf";
  // The wide text holds UTF-8 bytes, one per character: C3 A9 folds to e and C3 9F to ss, which
  // turns six... into Cafess.
  for (int b : {0xC3, 0xA9, 0xC3, 0x9F})
    cafe += wchar_t(b);
  OdString text(cafe);
  EXPECT_TRUE(foldAccentsUtf8(text));
  EXPECT_EQ(odStringToUtf8(text), "Cafess");
  OdString plain("plain");
  EXPECT_FALSE(foldAccentsUtf8(plain));
  EXPECT_EQ(odStringToUtf8(plain), "plain");
  // A lead byte with nothing after it is no letter, so nothing changes and the result is false.
  OdString trailing(std::wstring(L"a") + wchar_t(0xC3));
  EXPECT_FALSE(foldAccentsUtf8(trailing));

  // One byte may become two letters (C6 gives AE, DF gives ss), so the text grows while it is
  // walked: five bytes become eight.
  std::string latin = bytes({0xC6, 'x', 0xE9, 0xC6, 0xDF});
  EXPECT_TRUE(foldAccentsLatin1(latin));
  EXPECT_EQ(latin, "AExeAEss");
  std::string none = "abc";
  EXPECT_FALSE(foldAccentsLatin1(none));
}

TEST(TextConversion, SplittingNumbersEnvironmentAndColour)
{
  std::vector<std::string> pieces;
  EXPECT_TRUE(splitAtChar("a,,b", pieces, ','));
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));
  pieces.clear();
  // The number of pieces is the number of separators plus one, so an empty text still gives one
  // empty piece.
  EXPECT_TRUE(splitAtChar("", pieces, ','));
  EXPECT_EQ(pieces.size(), 1u);

  EXPECT_EQ(intToString(-42), "-42");
  EXPECT_EQ(intToText(7), "7");
  EXPECT_EQ(formatInteger(123), "123");
  EXPECT_EQ(doubleToString(100.0), "100");
  EXPECT_EQ(doubleToString(0.1), "0.1");
  // Six significant digits are kept, so larger numbers lose their last digits: this text is not
  // fit for reading the value back.
  EXPECT_EQ(doubleToString(123456789.0), "1.23457e+08");
  char buffer[8];
  // Writes three characters and the closing zero, so the buffer needs one place more than the
  // count.
  fillText(buffer, 3, '=');
  EXPECT_STREQ(buffer, "===");

  ::setenv("VT_TEST_EMPTY", "", 1);
  ::unsetenv("VT_TEST_UNSET");
  // The marker tells a variable that is set but empty, which overwrites it, from one that is not
  // set, which leaves it alone.
  std::string value = "keep";
  EXPECT_TRUE(getEnvString("VT_TEST_EMPTY", value));
  EXPECT_EQ(value, "");
  value = "keep";
  EXPECT_FALSE(getEnvString("VT_TEST_UNSET", value));
  EXPECT_EQ(value, "keep");
  // An unset variable gives an empty text and not a null pointer, so the result can be used
  // directly.
  EXPECT_STREQ(getEnvText("VT_TEST_UNSET"), "");

  struct Case { int r, g, b; double c, m, y, k; };
  // Red gives k = 1 - 255/255 = 0, c = 0 and m = y = 1. Black is the special case: the usual
  // division by 1 - k would be by zero, and the three inks are expected to be 0.
  const Case cases[] = {
    {0, 0, 0, 0, 0, 0, 1},
    {255, 255, 255, 0, 0, 0, 0},
    {255, 0, 0, 0, 1, 1, 0},
  };
  for (const Case& t : cases) {
    double c, m, y, k;
    EXPECT_EQ(rgbToCmyk(t.r, t.g, t.b, c, m, y, k), 1);
    EXPECT_DOUBLE_EQ(c, t.c);
    EXPECT_DOUBLE_EQ(m, t.m);
    EXPECT_DOUBLE_EQ(y, t.y);
    EXPECT_DOUBLE_EQ(k, t.k);
  }
}

TEST(PathNumberText, LastSeparatorSkipsUnicodeEscapes)
{
  struct Case { std::string path; int position; };
  // In the first path the backslash at 8 begins the escape \U+00E9 and is passed over, which
  // leaves the one at 6. Both kinds of separator count, and -1 means that there is none.
  const Case cases[] = {
    {"C:\\out\\A\\U+00E9B.dwg", 6},
    {"plan.dwg", -1},
    {"a/b\\c", 3},
    {"/x/y/", 4},
    {"\\U+0041", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastSeparatorPosition(c.path), c.position) << c.path;
    EXPECT_EQ(lastSeparatorPosition(OdString(c.path.c_str())), c.position) << c.path;
  }
  char sep = 0;
  EXPECT_TRUE(firstSeparator("ab\\c/d", sep));
  EXPECT_EQ(sep, '\\');
  EXPECT_FALSE(firstSeparator("abc", sep));
  const char* text = "a/b\\c";
  EXPECT_EQ(lastSeparator(text), text + 3);
  EXPECT_EQ(lastSeparator(""), nullptr);
}

TEST(PathNumberText, NumberTextsAndDigits)
{
  EXPECT_FALSE(isNumberText(""));
  // The test looks at the characters and not at the form: digits, dots and minus signs pass in any
  // arrangement, so a true result does not promise a number that can be parsed.
  EXPECT_TRUE(isNumberText("-"));
  EXPECT_TRUE(isNumberText("1.2.3"));
  EXPECT_FALSE(isNumberText("1e5"));
  EXPECT_FALSE(isDigitsOnly(""));
  EXPECT_TRUE(isDigitsOnly("0042"));
  struct Case { std::string text; int value; };
  // A character that is no digit, even a sign or a blank, gives 0. Values too large stop at
  // 2147483647 instead of wrapping round, and leading zeros do not count towards the size.
  const Case cases[] = {
    {"0042", 42}, {"-5", 0}, {"+5", 0}, {" 5", 0}, {"", 0},
    {"99999999999", 2147483647}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
    {"00000000000000000000007", 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(digitsToInt(c.text), c.value) << c.text;
}

TEST(PathNumberText, ReplaceAllNeverRescansInsertedText)
{
  struct Case { std::string text, from, to, result; };
  // The search goes on behind the inserted text: "aaa" with a to aa gives six letters and ends,
  // and "///" replaces the first pair and keeps the single slash left over. An empty search text
  // changes nothing.
  const Case cases[] = {
    {"aaa", "a", "aa", "aaaaaa"},
    {"abab", "ab", "b", "bb"},
    {"abc", "", "x", "abc"},
    {"///", "//", "/", "//"},
    {"", "a", "b", ""},
    {"%20a%20%2", "%20", " ", " a %2"},
    {"xx", "xx", "", ""},
  };
  // Each case is copied, because replaceAll changes its first argument and the table is const.
  for (Case c : cases)
    EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.result);
  std::wstring w = L"a.b.c";
  EXPECT_EQ(replaceAll(w, L".", L".."), L"a..b..c");
  std::wstring u = L"\\U+00E9\\U+";
  EXPECT_EQ(replaceAll(u, L"\\U+", L"UUU"), L"UUU00E9UUU");
  EXPECT_EQ(u, L"UUU00E9UUU");
}

// A command line may hold a few megabytes of percent escapes; replacing them
// must take time in proportion to the text, not to its square (which took
// minutes for the longest command line a system allows).
TEST(PathNumberText, ReplaceAllIsLinearOnLongTexts)
{
  std::string text;
  for (int i = 0; i < 1 << 20; ++i)
    text += "%20";
  // A steady clock, so that setting the system time during the run cannot spoil the measurement.
  const auto start = std::chrono::steady_clock::now();
  replaceAll(text, "%20", " ");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(text, std::string(1 << 20, ' '));
  // The limit is wide on purpose: a slow machine still passes with three megabytes of text, while
  // work that grows with the square of the length would not.
  EXPECT_LT(seconds, 5.0);
}

TEST(PathNumberText, SegmentIntersection)
{
  struct Case { double s[8]; int meets; double x, y; };
  // The eight numbers are the two ends of the first segment, then those of the second. Parallel
  // segments give 0, even when they overlap, as there is no single point to report. In the fifth
  // case the lines do cross at (5, 5), but the first segment ends at (1, 1).
  const Case cases[] = {
    {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
    {{0, 0, 10, 0, 0, 1, 10, 1}, 0, 0, 0},
    {{0, 0, 10, 0, 5, 0, 5, 5}, 1, 5, 0},
    {{0, 0, 10, 0, 2, 0, 8, 0}, 0, 0, 0},   // collinear overlap
    {{0, 0, 1, 1, 5, 5, 6, 7}, 0, 0, 0},
    // Touching at an end whose coordinate 0.2 + (0.9 - 0.2) would round below 0.9
    // (and 0.8 + (0.3 - 0.8) above 0.3): the end value itself bounds the range.
    {{0.2, 0, 0.9, 0, 0.9, -1, 0.9, 1}, 1, 0.9, 0},
    {{0.8, 0, 0.3, 0, 0.3, 1, 0.3, -1}, 1, 0.3, 0},
    {{0, 0.2, 0, 0.9, -1, 0.9, 1, 0.9}, 1, 0, 0.9},
  };
  for (const Case& c : cases) {
    double x = -1, y = -1;
    EXPECT_EQ(segmentsIntersect(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y), c.meets);
    // The point is compared for hits alone; without a hit its value is left open.
    if (c.meets) {
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
    }
  }
}

TEST(PathNames, SplitPathNarrowAndWide)
{
  struct Case { std::string path, folder, name, extension; bool hasExtension; };
  // The folder keeps its last separator and the extension loses its dot, so folder + name + "." +
  // extension gives the path back when there is an extension. The last dot cuts, which leaves
  // .hidden with an empty name.
  const Case cases[] = {
    {"C:\\dwg\\plan.rev.dwg", "C:\\dwg\\", "plan.rev", "dwg", true},
    {"readme", "", "readme", "", false},
    {"/tmp/", "/tmp/", "", "", false},
    {".hidden", "", "", "hidden", true},
    {"a/b\\c.x", "a/b\\", "c", "x", true},
  };
  for (const Case& c : cases) {
    // Presets show that each output is written, also where the right answer is empty.
    std::string folder = "x", name = "x", extension = "x";
    EXPECT_EQ(splitPath(c.path, folder, name, extension), c.hasExtension) << c.path;
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
    OdString wf, wn, we;
    EXPECT_EQ(splitPath(OdString(c.path.c_str()), wf, wn, we), c.hasExtension);
    EXPECT_EQ(odStringToUtf8(wf), c.folder);
    EXPECT_EQ(odStringToUtf8(wn), c.name);
    EXPECT_EQ(odStringToUtf8(we), c.extension);
  }
  // The wide form does not cut at the backslash of a character escape.
  struct Escaped { std::string path, folder, name; };
  const Escaped escaped[] = {
    {"C:\\out\\A\\U+00E9B.dwg", "C:\\out\\", "A\\U+00E9B"},
    {"/in/\\M+28FED.dwg", "/in/", "\\M+28FED"},
  };
  for (const Escaped& e : escaped) {
    OdString wf, wn, we;
    EXPECT_TRUE(splitPath(OdString(e.path.c_str()), wf, wn, we));
    EXPECT_EQ(odStringToUtf8(wf), e.folder);
    EXPECT_EQ(odStringToUtf8(wn), e.name);
  }
  std::string folder, name, extension;
  // The narrow form does cut at the backslash of an escape, so the same path yields a shorter name
  // than in the wide form above.
  splitPath(std::string("C:\\out\\A\\U+00E9B.dwg"), folder, name, extension);
  EXPECT_EQ(name, "U+00E9B");
}

TEST(PathNames, ExtensionsBaseNamesAndSeparators)
{
  EXPECT_EQ(getLowerExtension("Plan.DWG"), ".dwg");
  // The last dot of the whole path counts, even one in a folder name, and the dot itself is part
  // of the result. Pass a bare file name where folders may contain dots.
  EXPECT_EQ(getLowerExtension("dir.old/file"), ".old/file");
  EXPECT_EQ(getLowerExtension("file"), "");
  struct Ext { const char* path; const char* ext; };
  // A closing quote is dropped. Four letters still count as an extension, but the six of backup do
  // not and give an empty text.
  const Ext exts[] = {{"plan.dwg\"", "dwg"}, {"image.jpeg", "jpeg"}, {"archive.backup", ""}, {"abc", ""}, {"name.", ""}};
  for (const Ext& e : exts)
    EXPECT_EQ(odStringToUtf8(getExtension(OdString(e.path))), e.ext) << e.path;
  struct Base { const char* path; const char* base; };
  // A name without an accepted extension has an empty base name, so plan and plan.backup both give
  // nothing. The backslash of the escape does not cut here either.
  const Base bases[] = {{"/data/plan.dwg", "plan"}, {"/plan.dwg", "plan"}, {"plan", ""}, {"plan.backup", ""},
                        {"C:\\a\\U+00E9.dwg", "a\\U+00E9"}};
  for (const Base& b : bases)
    EXPECT_EQ(odStringToUtf8(getBaseName(OdString(b.path))), b.base) << b.path;
  wchar_t sep = 0;
  // A slash wins over a backslash when both occur. Without either the result is false, but the
  // output is still set to a slash.
  EXPECT_TRUE(detectPathSeparator(OdString("C:\\a/b"), sep));
  EXPECT_EQ(sep, L'/');
  EXPECT_TRUE(detectPathSeparator(OdString("a\\b"), sep));
  EXPECT_EQ(sep, L'\\');
  EXPECT_FALSE(detectPathSeparator(OdString("plan.dwg"), sep));
  EXPECT_EQ(sep, L'/');
  EXPECT_EQ(leftPart("abc", 0), "");
  EXPECT_EQ(leftPart("abc", 2), "ab");
  EXPECT_EQ(rightPart("abc", 2), "bc");
  // A count beyond the length gives the whole text.
  EXPECT_EQ(rightPart("abc", 9), "abc");
}

TEST(TextLists, TrimReplaceAndRemove)
{
  std::string s = " \t plan \r\n";
  EXPECT_EQ(trim(s), "plan");
  std::string blank = " \t\n";
  EXPECT_EQ(trim(blank), "");
  std::string empty;
  EXPECT_EQ(trimWhitespace(empty), "");
  std::wstring w = L"\t wide \n";
  EXPECT_EQ(trim(w), L"wide");
  EXPECT_EQ(toLowerCopy(std::string("AbC") + char(0xC9)), std::string("abc") + char(0xC9));
  std::string r = "a.b.c";
  EXPECT_EQ(replaceChar(r, '.', '/'), "a/b/c");
  std::string ws = "a \t\nb  c\r";
  EXPECT_EQ(removeWhitespace(ws), "abc");
  char buffer[] = " \t ";
  // Only blanks go and the tab stays; the return value is the length that remains, here 1, and not
  // the number removed.
  EXPECT_EQ(removeBlanks(buffer), 1);
  EXPECT_STREQ(buffer, "\t");
}

TEST(TextLists, SplitVariants)
{
  struct Case { std::string text; std::vector<std::string> pieces; };
  const Case cases[] = {
    {"a,,b", {"a", "", "b"}},
    {"", {""}},
    {"a,", {"a", ""}},
    {"a;b,c", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    // The piece already in the list shows that split appends, while the return value counts the
    // new pieces alone.
    std::vector<std::string> pieces{"kept"};
    EXPECT_EQ(split(pieces, c.text, ",;"), int(c.pieces.size()));
    pieces.erase(pieces.begin());
    EXPECT_EQ(pieces, c.pieces);
  }
  std::vector<std::string> quoted;
  // Separators between quotes do not cut, and the quotes stay in the piece.
  EXPECT_EQ(splitQuoted(quoted, "A \"B C\" D", " "), 3);
  EXPECT_EQ(quoted, (std::vector<std::string>{"A", "\"B C\"", "D"}));
  quoted.clear();
  // Unlike split, two separators in a row make no empty piece. A quote that is never closed holds
  // up to the end of the text.
  EXPECT_EQ(splitQuoted(quoted, "A  \"B C D", " "), 2);
  EXPECT_EQ(quoted, (std::vector<std::string>{"A", "\"B C D"}));
}

TEST(TextLists, Membership)
{
  const std::vector<std::string> list{"LAYER0", "layer0", "Walls"};
  // Both LAYER0 and layer0 match; the first position is returned.
  EXPECT_EQ(indexOfIgnoreCase(list, "Layer0"), 0);
  EXPECT_EQ(indexOfIgnoreCase(list, "x"), -1);
  EXPECT_TRUE(containsIgnoreCase(list, "WALLS"));
  EXPECT_TRUE(contains(list, "Walls"));
  EXPECT_FALSE(contains(list, "walls"));
  EXPECT_TRUE(contains(std::vector<int>{1, 2}, 2));
  EXPECT_FALSE(contains(std::vector<double>{1.5}, 1.0));
  std::vector<std::string>::const_iterator pos;
  EXPECT_TRUE(findInList(list, "layer0", pos));
  EXPECT_EQ(pos - list.begin(), 1);
  EXPECT_FALSE(findInList(list, "none", pos));
  // A miss moves the iterator to the end, so it must not be dereferenced without checking the
  // result.
  EXPECT_EQ(pos, list.end());
}

TEST(Dates, FormattingAndRandomTexts)
{
  EXPECT_EQ(toHexText("A\n"), "410A");
  EXPECT_EQ(toHexText(""), "");
  EXPECT_EQ(formatHex4(255), "00ff");
  // Four is the least width and not a limit: 74565 is 0x12345 and keeps its five digits. A
  // negative number shows its 32-bit pattern.
  EXPECT_EQ(formatHex4(74565), "12345");
  EXPECT_EQ(formatHex4(-1), "ffffffff");
  EXPECT_EQ(formatPadded(7, 3, '0'), "007");
  EXPECT_EQ(formatPadded(1234, 3, '0'), "1234");
  EXPECT_EQ(formatPadded(7, 0, '0'), "7");
  // The filling goes before the sign, so -5 becomes 00-5, which does not read back as a number.
  EXPECT_EQ(formatPadded(-5, 4, '0'), "00-5");
  EXPECT_EQ(randomText(0, true), "");
  const std::string letters = randomText(200, false);
  EXPECT_EQ(letters.size(), 200u);
  EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  const std::string any = randomText(200, true);
  EXPECT_EQ(any.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  const std::string stamp = currentDateTimeText();
  ASSERT_EQ(stamp.size(), 17u);
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], '-');
}

TEST(Dates, RandomTextsDoNotFollowTheClockSeededSequence)
{
  // Two runs started in the same instant used to seed the C library's
  // generator alike and so made the same ids; the texts must not follow it.
  std::srand(1);
  const std::string first = randomText(16, true);
  std::srand(1);
  const std::string second = randomText(16, true);
  EXPECT_NE(first, second);

  // Every letter and digit comes up, and only they do.
  std::string seen;
  // Up to 200 * 50 = 10000 draws for 36 characters (26 letters and 10 digits), so the chance of
  // missing one is negligible; the loop stops once all have come up.
  for (int i = 0; i < 200 && seen.size() < 36; ++i)
    for (char c : randomText(50, true))
      if (seen.find(c) == std::string::npos)
        seen += c;
  EXPECT_EQ(seen.size(), 36u);
  for (int i = 0; i < 2000; ++i) {
    const char c = randomLetter();
    ASSERT_TRUE(c >= 'a' && c <= 'z') << c;
  }

  // Threads draw their own texts at once without a shared, unguarded state.
  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  // Each thread writes its own element, and the vector already has its full size, so no lock is
  // needed. The index is captured by value because the loop goes on changing it.
  for (size_t t = 0; t < texts.size(); ++t)
    threads.emplace_back([&texts, t] { texts[t] = randomText(24, true); });
  // Joining comes before the comparison, which would otherwise read texts still being written.
  for (auto& t : threads)
    t.join();
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b)
      EXPECT_NE(texts[a], texts[b]);
}

} // namespace

namespace {

// Turns a wide list into plain strings, which the test macros can compare at once and print when
// they differ.
std::vector<std::string> utf8Pieces(const OdArray<OdString>& pieces)
{
  std::vector<std::string> out;
  for (const OdString& p : pieces)
    out.push_back(odStringToUtf8(p));
  return out;
}

TEST(TextLists, WideListsAndTrim)
{
  struct Case { const char* text; std::vector<std::string> pieces; };
  // The wide split gives no piece for an empty text, where the narrow one gives a single empty
  // piece. A lone separator still gives two.
  const Case splits[] = {{"a;b;", {"a", "b", ""}}, {"", {}}, {";", {"", ""}}, {"one", {"one"}}};
  for (const Case& c : splits) {
    OdArray<OdString> pieces;
    EXPECT_EQ(split(pieces, OdString(c.text), OdString(";")), int(c.pieces.size())) << c.text;
    EXPECT_EQ(utf8Pieces(pieces), c.pieces) << c.text;
  }
  // The pieces come out last first, and true makes them upper case. An empty piece in the middle
  // or at the end is kept, so "a;" starts with an empty one, but an empty piece at the very front
  // is left out, as in ";A".
  const Case lists[] = {{"A;B;C", {"C", "B", "A"}}, {"A;;B", {"B", "", "A"}}, {";A", {"A"}}, {"a;", {"", "A"}}, {"", {}}};
  for (const Case& c : lists) {
    OdArray<OdString> pieces;
    splitSemicolonList(OdString(c.text), pieces, true);
    EXPECT_EQ(utf8Pieces(pieces), c.pieces) << c.text;
  }
  OdArray<OdString> lower;
  splitSemicolonList(OdString("a;b"), lower, false);
  EXPECT_EQ(utf8Pieces(lower), (std::vector<std::string>{"b", "a"}));
  OdString wide(" \t layer \n");
  // The argument itself is trimmed as well as returned, which the next line confirms.
  EXPECT_EQ(odStringToUtf8(trim(wide)), "layer");
  EXPECT_EQ(odStringToUtf8(wide), "layer");
}

} // namespace
