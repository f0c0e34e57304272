/*
 * Checks the code page table, the choice of a default font from it or from a site's
 * vt_codepage_map.csv, and the rewriting of text codes. Most tests run a list of cases through one
 * function, while the font tests read real map files in temporary folders. A matching map row
 * comes before the table's font, and both apply only while the current font is Arial. Two tests
 * change the process-wide programFolder, one of them the working folder too, and set back the
 * saved values for the tests that follow.
 */
#include "CodePages.h"
#include "DrawingConverter.h"
#include "TextCodes.h"

#include "ProcessState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns a temporary folder, removed with its contents at the end of the scope. The path ends in a
// slash, so file names are appended directly; it stays empty when the folder could not be made.
class MapFolder
{
public:
  MapFolder()
  {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/vt-codepage-test-XXXXXX";
    if (::mkdtemp(pattern))
      m_path = std::string(pattern) + "/";
  }
  ~MapFolder()
  {
    // With an empty path there is nothing to remove. A failed removal does not fail the test.
    if (!m_path.empty() && std::system(("rm -rf '" + m_path + "'").c_str()) != 0) {
    }
  }
  const std::string& path() const { return m_path; }
  void write(const std::string& text) const
  {
    // Truncation lets each call replace the previous map, and binary mode keeps CR and byte order
    // mark bytes as given. The temporary stream closes at the end of the statement, so the text is
    // written before the map is read.
    std::ofstream(m_path + "vt_codepage_map.csv", std::ios::binary | std::ios::trunc) << text;
  }

private:
  std::string m_path;
};

TEST(CodePageTable, NamesAndFontsByNumber)
{
  struct Case { int number; const char* name; const char* font; };
  // Number 0 is a valid entry whose font is an empty string, not null; 45 is the last entry.
  const Case cases[] = {{0, "CP_UNDEFINED", ""},          {1, "CP_ASCII", "arial"},
                        {14, "CP_DOS855", "arial unicode"}, {19, "CP_DOS864", "simplified arabic"},
                        {22, "CP_DOS932", "ms gothic"},    {25, "CP_KSC5601", "nanum gothic"},
                        {29, "CP_ANSI_1251", "arial unicode"}, {34, "CP_ANSI_1255", "david"},
                        {37, "CP_ANSI_874", "norasi"},     {39, "CP_ANSI_936", "simsun"},
                        {44, "CP_ANSI_1258", "calibri"},   {45, "CP_UTF_8", "arial"}};
  for (const Case& c : cases) {
    ASSERT_NE(codePageName(c.number), nullptr);
    EXPECT_STREQ(codePageName(c.number), c.name);
    EXPECT_STREQ(codePageFont(c.number), c.font);
  }
  // Numbers just outside 0 to 45 give null for both name and font.
  for (int n : {-1, 46, 1000}) {
    EXPECT_EQ(codePageName(n), nullptr) << n;
    EXPECT_EQ(codePageFont(n), nullptr) << n;
  }
}

TEST(CodePageCsv, FieldsQuotedAndTrimmed)
{
  struct Case { const char* line; bool ok; std::vector<std::string> fields; };
  // Blanks around a field go, but a comma inside quotes stays. A doubled quote stands for one
  // quote, and quotes in mid-field join up: b"c"d gives bcd. A trailing comma adds an empty field,
  // so "a,," has three, and an empty line has one.
  const Case cases[] = {
    {"codepage,font", true, {"codepage", "font"}},
    {" cp_ansi_1251 ,\t\"Liberation Sans\" ", true, {"cp_ansi_1251", "Liberation Sans"}},
    {"a,\"Sans, Bold\",c", true, {"a", "Sans, Bold", "c"}},
    {"a,\"say \"\"hi\"\"\"", true, {"a", "say \"hi\""}},
    {"a,b\"c\"d", true, {"a", "bcd"}},
    {"a,,", true, {"a", "", ""}},
    {"", true, {""}},
    {"a,\"open", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    EXPECT_EQ(splitCsvLine(c.line, fields), c.ok) << c.line;
    // After a failed split the contents of fields are not checked.
    if (c.ok) {
      EXPECT_EQ(fields, c.fields) << c.line;
    }
  }
}

TEST(CodePageFont, ChoiceByDefaultFontNumberAndMap)
{
  MapFolder none;   // no map file in it
  struct Case { const char* current; int codePage; const char* expected; };
  // The current font must be the whole word Arial in any case: ARIALI is kept. Number 0 has an
  // empty table font, and 46 and -3 have no entry, so the current name comes back as spelled.
  const Case cases[] = {{"ARIAL", 29, "arial unicode"}, {"arial", 22, "ms gothic"}, {"Arial", 45, "arial"},
                        {"ARIAL", 0, "ARIAL"},          {"ARIAL", 46, "ARIAL"},     {"ARIAL", -3, "ARIAL"},
                        {"Verdana", 29, "Verdana"},     {"ARIALI", 29, "ARIALI"}};
  for (const Case& c : cases)
    EXPECT_EQ(codePageDefaultFont(c.current, c.codePage, none.path()), c.expected) << c.current << " " << c.codePage;
}

TEST(CodePageFont, MapFileRowsHeadersAndFallbacks)
{
  MapFolder folder;
  struct Case { const char* name; std::string map; const char* expected; };
  // Number 29 is CP_ANSI_1251 with the table font "arial unicode", so that result means the map
  // gave nothing. A row with a wrong field count ends the search even if a good row follows. The
  // byte order mark is a literal of its own because the c of "codepage" would otherwise be read as
  // part of the hex escape.
  const Case cases[] = {
    {"lower-case name, quoted font", "codepage,font\ncp_ansi_1251,\"PT Sans\"\n", "PT Sans"},
    {"columns in another order", "font,codepage,comment\nDejaVu Sans,CP_ANSI_1251,cyrillic\n", "DejaVu Sans"},
    {"first row wins", "codepage,font\nCP_ANSI_1251,First\nCP_ANSI_1251,Second\n", "First"},
    {"no matching row", "codepage,font\nCP_ANSI_1252,Other\n", "arial unicode"},
    {"comma inside a quoted font", "codepage,font\nCP_ANSI_1251,\"Sans, Book\"\n", "Sans, Book"},
    {"CRLF lines and a byte order mark", "\xEF\xBB\xBF" "codepage,font\r\nCP_ANSI_1251,Crlf Sans\r\n", "Crlf Sans"},
    {"blank lines skipped", "codepage,font\n\n  \nCP_ANSI_1251,After Blank\n", "After Blank"},
    {"header without font column", "codepage,typeface\nCP_ANSI_1251,X\n", "arial unicode"},
    {"column names are case-sensitive", "CodePage,Font\nCP_ANSI_1251,X\n", "arial unicode"},
    {"too few fields before the match", "codepage,font\nCP_ANSI_1252\nCP_ANSI_1251,X\n", "arial unicode"},
    {"too many fields", "codepage,font\nCP_ANSI_1251,X,Y\n", "arial unicode"},
    {"unterminated quote", "codepage,font\nCP_ANSI_1251,\"X\n", "arial unicode"},
    {"empty file", "", "arial unicode"},
  };
  for (const Case& c : cases) {
    folder.write(c.map);
    EXPECT_EQ(codePageDefaultFont("ARIAL", 29, folder.path()), c.expected) << c.name;
  }
}

TEST(CodePageFont, AFolderNamedLikeTheMapKeepsTheTableFont)
{
  MapFolder folder;
  ASSERT_EQ(::mkdir((folder.path() + "vt_codepage_map.csv").c_str(), 0700), 0);
  // The unreadable map is no error here: 37 falls back to its table font. The lookup called
  // directly below reports the failure by its result and a message.
  EXPECT_EQ(codePageDefaultFont("ARIAL", 37, folder.path()), "norasi");
  std::string font, error;
  EXPECT_FALSE(findCodePageFontInMap(folder.path() + "vt_codepage_map.csv", "CP_ANSI_874", font, error));
  EXPECT_FALSE(error.empty());
}

TEST(CodePageFont, ConverterReadsTheMapFromTheWorkingFolderThenTheProgramFolder)
{
  // Each map names a different font, so the font chosen tells which folder was read.
  MapFolder programDir, workDir, emptyDir;
  programDir.write("codepage,font\nCP_ANSI_1251,Program Sans\n");
  workDir.write("codepage,font\nCP_ANSI_1251,Working Sans\n");
  const std::string savedProgramFolder = programFolder;
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir(workDir.path().c_str()), 0);
  programFolder = programDir.path();

  CDrawingConverter c;
  EXPECT_EQ(ApplyCodePageDefaultFont(c, 29), 0);
  EXPECT_STREQ(c.GetDefaultFont().c_str(), "Working Sans");
  EXPECT_EQ(ApplyCodePageDefaultFont(c, 22), 0);   // no longer Arial: kept
  EXPECT_STREQ(c.GetDefaultFont().c_str(), "Working Sans");

  // A working folder without a map: the program's own.
  ASSERT_EQ(::chdir(emptyDir.path().c_str()), 0);
  // A new converter is needed, since c no longer has Arial and would keep its font.
  CDrawingConverter e;
  EXPECT_EQ(ApplyCodePageDefaultFont(e, 29), 0);
  EXPECT_STREQ(e.GetDefaultFont().c_str(), "Program Sans");

  // Number 0 leaves the initial font in place and still returns 0.
  CDrawingConverter d;
  EXPECT_EQ(ApplyCodePageDefaultFont(d, 0), 0);
  EXPECT_STREQ(d.GetDefaultFont().c_str(), "ARIAL");

  // Both are set back before the MapFolder destructors run, so the process is not left standing in
  // a deleted folder.
  programFolder = savedProgramFolder;
  ASSERT_EQ(::chdir(saved), 0);
}

TEST(CodePageFont, ProgramFolderWithoutArgumentFolder)
{
  const std::string saved = programFolder;
  programFolder.clear();
  const std::string folder = programFolderPath();
  // Restored before the first assertion, which would leave the test early on failure.
  programFolder = saved;
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The folder must hold this test program under its built name, which shows it is the running
  // program's own.
  EXPECT_EQ(::access((folder + "test_converter_codepages").c_str(), X_OK), 0) << folder;
}

TEST(TextCodes, Cp1252CodesBecomeUnicode)
{
  struct Case { unsigned code; wchar_t unicode; };
  // Codes 128 to 159 differ between code page 1252 and Unicode, as 150 becomes 0x2013. The
  // unassigned 129, codes equal in both sets and values above 255 pass unchanged.
  const Case cases[] = {{150, 0x2013}, {151, 0x2014}, {128, 0x20AC}, {153, 0x2122}, {159, 0x0178},
                        {129, 129},    {65, 65},      {176, 176},    {216, 216},    {255, 255}, {300, 300}};
  for (const Case& c : cases)
    EXPECT_EQ(cp1252ToUnicode(c.code), c.unicode) << c.code;
}

TEST(TextCodes, DashLetterMarkerKeepsTheRest)
{
  struct Case { const wchar_t* in; bool rewritten; const wchar_t* out; };
  // The marker is a hyphen, one capital letter and a hyphen at the very start of the text. Both
  // hyphens become en dashes and a space follows the letter.
  const Case cases[] = {{L"-B-xyz", true, L"\u2013B \u2013xyz"}, {L"-Z-", true, L"\u2013Z \u2013"},
                        {L"-b-xyz", false, L"-b-xyz"},           {L"-B", false, L"-B"},
                        {L"-BB-", false, L"-BB-"},               {L"x-B-", false, L"x-B-"}};
  for (const Case& c : cases) {
    std::wstring t = c.in;
    EXPECT_EQ(rewriteDashLetterMarker(t), c.rewritten);
    EXPECT_EQ(t, c.out);
  }
}

TEST(TextCodes, ControlCodesRewritten)
{
  struct Case { const wchar_t* in; const wchar_t* out; bool underline; };
  // Three digits after "%%" are a decimal character code, so "%%150b" gives an en dash and then b.
  // In the ",12;Room%%1" case the early end also leaves the leading ",12;" in place.
  const Case cases[] = {
    {L"%%c25", L"\u00D825", false},
    {L"%%176", L"\u00B0", false},
    {L"a%%150b", L"a\u2013b", false},        // code page 1252: en dash, not a control code
    {L"%%128 and %%128", L"\u20AC and \u20AC", false},
    {L"%%p0.5", L"\u00B10.5", false},
    {L"%%d", L"\u00B0", false},
    {L"%%uTitle%%U", L"Title", true},
    {L"%%%", L"%", false},
    {L"%%o", L"", false},
    {L"(A)", L"\\(A\\)", false},
    {L"\\U+2205 5", L"\u00D8 5", false},
    {L"|a|e", L"|>|>", false},
    {L",12;,7;Room", L"Room", false},
    {L",12a;Room", L",12a;Room", false},
    {L",12;Room%%1", L",12;Room%%1", false},  // "%%" with under three characters ends the clean-up
    {L"%%000x", L"%%000x", false},
    {L"", L"", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check fails unless the function sets
    // it.
    bool underline = !c.underline;
    EXPECT_EQ(cleanTextCodes(c.in, underline), c.out);
    EXPECT_EQ(underline, c.underline);
  }
}

TEST(TextCodes, BigFontCodePageFollowsTheFont)
{
  struct Case { int kind; int codePage; const char* name; };
  // The kinds do not follow the order of the code page numbers: 1 gives 38 but 5 gives 39. Kinds
  // outside 1 to 5 give 0.
  const Case cases[] = {{1, 38, "CP_ANSI_932"}, {2, 41, "CP_ANSI_950"}, {3, 40, "CP_ANSI_949"},
                        {4, 42, "CP_ANSI_1361"}, {5, 39, "CP_ANSI_936"}, {0, 0, "CP_UNDEFINED"},
                        {6, 0, "CP_UNDEFINED"}, {-1, 0, "CP_UNDEFINED"}};
  for (const Case& c : cases) {
    EXPECT_EQ(codePageOfBigFontKind(c.kind), c.codePage) << c.kind;
    EXPECT_STREQ(codePageName(codePageOfBigFontKind(c.kind)), c.name);
  }
}

} // namespace
