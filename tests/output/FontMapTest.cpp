/*
 * Checks the font lists a device reads from text files and the lookup of font files by family
 * name. The constructor of TestDevice reads the lists from programFolder, and the end of its life
 * writes the unmapped fonts back if any were added. The tests therefore set the globals
 * programFolder and cleanMode before constructing a device, and use inner blocks to make it write.
 */
#include <gtest/gtest.h>

#include "FontLookup.h"
#include "TestDevice.h"
#include "TestFolder.h"

TEST(OutputFontMap, MappingLinesAndSections)
{
  TestFolder folder("font_map");
  folder.Write("vt_font_map.txt",
               "  Arial Narrow  ==>  Liberation Sans Narrow @0.9,1.1\r\n"
               "Arial==>Helvetica @0.9\n"
               "Arial==>Second wins never\n"
               "Times==>Liberation Serif @,1.2\n"
               "Courier==>Mono @\n"
               "ARIAL==>Upper key\n"
               "Broken @1.2==>Nothing\n"
               "no arrow here\n"
               "\n"
               "[Stroke] any text\n"
               "  Simplex  \n"
               "simplex\n"
               "TXT.SHX\n"
               "[map] old\n"
               "Romans==>Liberation Sans\n");
  ResetDriverState();
  programFolder = folder.Folder();
  TestDevice d;
  // at throws for a missing key, so a lost line fails the test; operator[] would add an empty
  // entry and spoil the size checked below.
  auto entry = [&](const wchar_t* key) { return d.fontMap.at(OdString(key)); };
  EXPECT_TRUE(entry(L"Arial Narrow").target == OdString(L"Liberation Sans Narrow"));
  EXPECT_DOUBLE_EQ(0.9, entry(L"Arial Narrow").widthFactor);
  EXPECT_DOUBLE_EQ(1.1, entry(L"Arial Narrow").heightFactor);
  EXPECT_TRUE(entry(L"Arial").target == OdString(L"Helvetica"));
  // One factor after the @ serves for both width and height; an empty place, as in @,1.2 or a bare
  // @, means 1.0.
  EXPECT_DOUBLE_EQ(0.9, entry(L"Arial").heightFactor);
  EXPECT_DOUBLE_EQ(1.0, entry(L"Times").widthFactor);
  EXPECT_DOUBLE_EQ(1.2, entry(L"Times").heightFactor);
  EXPECT_DOUBLE_EQ(1.0, entry(L"Courier").widthFactor);
  EXPECT_DOUBLE_EQ(1.0, entry(L"Courier").heightFactor);
  EXPECT_TRUE(entry(L"ARIAL").target == OdString(L"Upper key"));
  EXPECT_TRUE(entry(L"Romans").target == OdString(L"Liberation Sans"));
  EXPECT_EQ(0u, d.fontMap.count(OdString(L"Broken")));
  // Arial Narrow, Arial, Times, Courier, ARIAL and Romans: keys differ by case, the first line of
  // a key wins, and a factor on the left side drops the line.
  EXPECT_EQ(6u, d.fontMap.size());
  ASSERT_EQ(3u, d.strokeFonts.size());
  EXPECT_TRUE(d.strokeFonts[0] == OdString(L"simplex"));
  EXPECT_TRUE(d.strokeFonts[1] == OdString(L"simplex"));
  EXPECT_TRUE(d.IsStrokeFont(OdString(L"fonts/txt.shx")));
}

TEST(OutputFontMap, UnmappedListIsRewrittenOnlyWhenSomethingIsAdded)
{
  TestFolder folder("unmapped");
  // The repeated Foo is dropped on reading, but that alone does not count as a change, so the file
  // keeps it until a font is added.
  const std::string original = "Foo\n Foo \nBar\n";
  folder.Write("vt_unmapped_fonts.txt", original);
  ResetDriverState();
  programFolder = folder.Folder();
  {
    TestDevice d;
    ASSERT_EQ(2u, d.unmappedFonts.size());
    EXPECT_TRUE(d.unmappedFonts[0] == OdString(L"Foo"));
    EXPECT_TRUE(d.unmappedFonts[1] == OdString(L"Bar"));
    EXPECT_FALSE(d.AddUnmappedFont(OdString(L" Bar ")));
  }
  EXPECT_EQ(original, folder.Read("vt_unmapped_fonts.txt")); // nothing new: untouched
  {
    TestDevice d;
    EXPECT_TRUE(d.AddUnmappedFont(OdString(L"B\u00FCro Sans")));
  }
  EXPECT_EQ("Foo\nBar\nB\xC3\xBCro Sans\n", folder.Read("vt_unmapped_fonts.txt"));
  {
    TestDevice d; // the name written comes back the same
    ASSERT_EQ(3u, d.unmappedFonts.size());
    EXPECT_TRUE(d.unmappedFonts[2] == OdString(L"B\u00FCro Sans"));
  }
  cleanMode = true;
  {
    TestDevice d;
    EXPECT_TRUE(d.unmappedFonts.empty());
    d.AddUnmappedFont(OdString(L"New"));
  }
  // A CLEAN run did not read the list but keeps what it holds.
  EXPECT_EQ("Foo\nBar\nB\xC3\xBCro Sans\nNew\n", folder.Read("vt_unmapped_fonts.txt"));
  cleanMode = false;
}

TEST(OutputFontMap, MissingFilesLeaveEmptyListsAndFontconfigLookupIsCached)
{
  ResetDriverState();
  TestDevice d;
  EXPECT_TRUE(d.fontMap.empty());
  EXPECT_TRUE(d.strokeFonts.empty());
  EXPECT_TRUE(d.unmappedFonts.empty());

  // Style words are cut from the end one after another; a leading one, as in Bold Face, belongs to
  // the family name.
  EXPECT_EQ("DejaVu Sans", ReducedFontName("DejaVu Sans Bold Oblique"));
  EXPECT_EQ("Liberation Serif", ReducedFontName("Liberation Serif Italic"));
  EXPECT_EQ("Bold Face", ReducedFontName("Bold Face"));
  EXPECT_EQ("Arial", ReducedFontName(" Arial Regular "));

  // The value left from before shows that a failed lookup empties path, and the second call must
  // fail like the first.
  std::string path = "stale";
  EXPECT_EQ(0, lxGetFontPath("No Such Font Family Anywhere", path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(0, lxGetFontPath("No Such Font Family Anywhere", path));
  if (lxGetFontPath("dejavu sans", path) == 0)
    FAIL() << "DejaVu fonts are missing; scripts/setup.sh installs fonts-dejavu-core";
  EXPECT_NE(std::string::npos, path.find("DejaVu"));
  std::string again;
  EXPECT_EQ(1, lxGetFontPath("dejavu sans", again));
  EXPECT_EQ(path, again);
}
