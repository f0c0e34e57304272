// Drawing text styles found or made for DGN text descriptions, and
// resource fonts written out as SHX files into the run's private folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "TextTestKit.h"
#include "OdDbSymbolTable.h"
#include "OdGiTextStyle.h"
#include "OdVariant.h"
#include "registry/DgnCreatedObjects.h"
#include "rsc/RscFont.h"
#include "textstyles/DgnTextStyles.h"

using namespace TD_DGN_IMPORT;

namespace
{
// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// gone.
bool exists(const std::string& path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Builds the two kinds of description the tests need, one with a typeface and one with an SHX font
// object, on the drawings held by the base class.
class TextStyles : public texttest::TextDrawings
{
protected:
  // The typeface and its flags are fixed, so two of these descriptions differ only in size and x
  // scale.
  OdGiTextStyle trueType(double size, double xScale)
  {
    OdGiTextStyle gi;
    gi.setFont(L"DejaVu Sans", false, false, 0, 0);
    gi.setTextSize(size);
    gi.setXScale(xScale);
    return gi;
  }

  // A description whose font object is an SHX-type font (the shared
  // resource font), named by `file`.
  OdGiTextStyle shxType(const OdString& file)
  {
    OdGiTextStyle gi;
    const OdDgFontTableRecordPtr rsc = OdDgFontTable::getFontOrDefault(dgn.get(), resourceFont);
    // Non-fatal on purpose: the ASSERT macros return without a value and can't be used in a
    // function that returns a style.
    EXPECT_FALSE(rsc.isNull());
    gi.setFileName(file);
    loadDgnTextStyleFonts(gi, dgn.get(), rsc.get());
    gi.setTextSize(1.0);
    // The tests rely on the SHX branch being taken, so the kind of font is checked here, once the
    // font object has been loaded.
    EXPECT_TRUE(gi.isShxFont());
    return gi;
  }

  // Opens for reading. A null id gives a null pointer, so ids are checked first where a test
  // depends on them.
  OdDbTextStyleTableRecordPtr record(const OdDbObjectId& id)
  {
    return OdDbTextStyleTableRecord::cast(id.openObject().get());
  }
};

TEST_F(TextStyles, EqualDescriptionsShareAStyleAndNewOnesTakeTheNextFreeNumber)
{
  // The third argument says whether text sizes are compared, the fourth whether the style is one
  // of size 0.
  const OdDbObjectId a = findOrCreateTextStyle(db.get(), trueType(2.0, 1.0), true, false);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(OdString(L"Style_0"), record(a)->getName());
  EXPECT_EQ(a, findOrCreateTextStyle(db.get(), trueType(2.0, 1.0), true, false));
  // A difference of 1e-9 in the x scale is already enough for a style of its own.
  const OdDbObjectId b = findOrCreateTextStyle(db.get(), trueType(2.0, 1.0 + 1e-9), true, false);
  EXPECT_NE(a, b);
  EXPECT_EQ(OdString(L"Style_1"), record(b)->getName());

  // Sizes: not compared, compared, or a size-0 style serving every size.
  EXPECT_EQ(a, findOrCreateTextStyle(db.get(), trueType(7.0, 1.0), false, false));
  // Sizes count now, and 7.0 matches neither of the two styles of size 2.0, so this becomes the
  // third style.
  const OdDbObjectId sized = findOrCreateTextStyle(db.get(), trueType(7.0, 1.0), true, false);
  EXPECT_NE(a, sized);
  // The requested 9.0 is not stored. As the record has size 0, the request for 11.0 below finds
  // the same style.
  const OdDbObjectId zero = findOrCreateTextStyle(db.get(), trueType(9.0, 1.0), true, true);
  EXPECT_EQ(0.0, record(zero)->textSize());
  EXPECT_EQ(zero, findOrCreateTextStyle(db.get(), trueType(11.0, 1.0), true, true));

  // Taken names are passed over.
  OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  // Styles 0 to 3 exist by now: a, b, sized and zero. Taking 4 and 5 by hand leaves 6 as the next
  // free number.
  for (const wchar_t* name : {L"Style_4", L"Style_5"})
  {
    OdDbTextStyleTableRecordPtr r = OdDbTextStyleTableRecord::createObject();
    r->setName(name);
    // An x scale that no description in this test uses, so these records only block their names
    // and are never found as a match.
    r->setXScale(3.0);
    table->add(r.get());
  }
  EXPECT_EQ(OdString(L"Style_6"), record(findOrCreateTextStyle(db.get(), trueType(1.0, 2.0), true, false))->getName());
  // Without a database the result is a null id, not an exception.
  EXPECT_TRUE(findOrCreateTextStyle(nullptr, trueType(1.0, 1.0), true, false).isNull());
}

TEST_F(TextStyles, CreatingAStyleAlwaysAddsANewRecordFromTheDescription)
{
  const OdDbObjectId a = findOrCreateTextStyle(db.get(), trueType(2.0, 1.5), true, false);
  ASSERT_FALSE(a.isNull());
  // The description is the same as a's, and a lookup would return a; creating skips the lookup and
  // takes the next number.
  const OdDbObjectId b = createTextStyle(db.get(), trueType(2.0, 1.5), false);
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(a, b);
  EXPECT_EQ(OdString(L"Style_1"), record(b)->getName());
  EXPECT_DOUBLE_EQ(record(b)->textSize(), 2.0);
  EXPECT_DOUBLE_EQ(record(b)->xScale(), 1.5);
  OdString typeface;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  record(b)->font(typeface, bold, italic, charset, pitch);
  EXPECT_EQ(typeface, OdString(L"DejaVu Sans"));
  // The last argument asks for size 0, so the 4.0 of the description is dropped.
  const OdDbObjectId zero = createTextStyle(db.get(), trueType(4.0, 1.5), true);
  EXPECT_EQ(0.0, record(zero)->textSize());
  EXPECT_EQ(OdString(L"Style_2"), record(zero)->getName());
  EXPECT_TRUE(createTextStyle(nullptr, trueType(1.0, 1.0), false).isNull());
}

TEST_F(TextStyles, AStyleThatNoneMatchesIsMadeAsCreatingOneMakesIt)
{
  // Covers the flags that trueType leaves alone, so that their copying is compared as well.
  OdGiTextStyle vertical = trueType(3.0, 0.8);
  vertical.setVertical(true);
  vertical.setBackward(true);
  struct Case
  {
    const char* name;
    OdGiTextStyle description;
    bool zeroSize;
  } cases[] = {
      {"true type", trueType(2.0, 1.5), false},
      {"size 0", trueType(5.0, 1.25), true},
      {"vertical and backwards", vertical, false},
  };
  // The cases share one database. Their x scales 1.5, 1.25 and 0.8 differ, so no case can find a
  // style left by an earlier one.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The lookup must come before the creation. In the other order it would find the record just
    // made, and both ids would be equal.
    const OdDbObjectId found = findOrCreateTextStyle(db.get(), c.description, true, c.zeroSize);
    const OdDbObjectId made = createTextStyle(db.get(), c.description, c.zeroSize);
    ASSERT_FALSE(found.isNull());
    ASSERT_FALSE(made.isNull());
    ASSERT_NE(found, made);
    const OdDbTextStyleTableRecordPtr a = record(found);
    const OdDbTextStyleTableRecordPtr b = record(made);
    EXPECT_EQ(a->textSize(), b->textSize());
    EXPECT_EQ(a->textSize() == 0.0, c.zeroSize);
    EXPECT_EQ(a->xScale(), b->xScale());
    EXPECT_EQ(a->isVertical(), b->isVertical());
    EXPECT_EQ(a->isBackwards(), b->isBackwards());
    EXPECT_EQ(a->isUpsideDown(), b->isUpsideDown());
    EXPECT_EQ(a->fileName(), b->fileName());
    EXPECT_EQ(a->bigFontFileName(), b->bigFontFileName());
    OdString faceA, faceB;
    // Each pair starts with different values, so if font() left them unset the comparisons below
    // would fail instead of passing by chance.
    bool boldA = false, italicA = false, boldB = true, italicB = true;
    int charsetA = 0, pitchA = 0, charsetB = -1, pitchB = -1;
    a->font(faceA, boldA, italicA, charsetA, pitchA);
    b->font(faceB, boldB, italicB, charsetB, pitchB);
    EXPECT_EQ(faceA, OdString(L"DejaVu Sans"));
    EXPECT_EQ(faceA, faceB);
    EXPECT_EQ(boldA, boldB);
    EXPECT_EQ(italicA, italicB);
    EXPECT_EQ(charsetA, charsetB);
    EXPECT_EQ(pitchA, pitchB);
  }
}

TEST_F(TextStyles, ShxFileNamesGetTheirExtensionWhileAnImportRuns)
{
  // A bare name gains ".shx", a name that has it is not given a second one, and "ABC" shows that
  // not every bare name is extended.
  struct Case
  {
    const wchar_t* file;
    const wchar_t* expected;
  } cases[] = {{L"FONTA", L"FONTA.shx"}, {L"fonta.shx", L"fonta.shx"}, {L"ABC", L"ABC"}};
  // Has to live through the whole loop: outside an import "FONTA" gives an empty file name, as a
  // later test shows.
  texttest::ImportScope import;
  for (const Case& c : cases)
  {
    const OdDbObjectId id = findOrCreateTextStyle(db.get(), shxType(c.file), false, false);
    EXPECT_EQ(OdString(c.expected), record(id)->fileName()) << OdString(c.file).toUtf8();
  }
}

TEST_F(TextStyles, TheStyleNamedInTheDescriptionIsFoundByItsFonts)
{
  const OdDbTextStyleTableRecordPtr standard = record(db->getTextStyleStandardId());
  OdGiTextStyle gi;
  giStyleFromRecord(standard.get(), gi);
  // The lookup compares fonts, so the description needs its font objects loaded and not just the
  // fields copied from the record.
  loadRecordFonts(gi, db.get());
  EXPECT_EQ(db->getTextStyleStandardId(), findTextStyle(db.get(), gi));
  // Name and fonts still agree; the changed vertical flag alone makes the lookup return a null id.
  gi.setVertical(!gi.isVertical());
  EXPECT_TRUE(findTextStyle(db.get(), gi).isNull());
  EXPECT_TRUE(findTextStyle(nullptr, gi).isNull());

  // Two missing fonts count as the same, one missing font does not.
  EXPECT_TRUE(isSameFont(nullptr, nullptr));
  EXPECT_FALSE(isSameFont(gi.getFont().get(), nullptr));
  EXPECT_TRUE(isSameFont(gi.getFont().get(), gi.getFont().get()));
}

TEST_F(TextStyles, OnlySafeFontNamesBecomeFileNames)
{
  // Spaces, digits and parentheses are allowed within a name. Path separators, a colon, a leading
  // dot, two dots in a row and an empty name are refused.
  struct Case
  {
    const wchar_t* name;
    bool safe;
  } cases[] = {{L"FONTB", true},   {L"Font 23 (b)", true}, {L"../x", false}, {L"a/b", false}, {L"a\\b", false},
               {L".hidden", false}, {L"", false},          {L"a..b", false}, {L"x:y", false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.safe, isSafeFontBaseName(c.name)) << OdString(c.name).toUtf8();
  // Every character is allowed here; 65 of them are refused for the length alone.
  EXPECT_FALSE(isSafeFontBaseName(OdString(L'a', 65)));
}

TEST_F(TextStyles, AResourceFontIsWrittenOnceIntoThePrivateFolderAndNeverOverAFile)
{
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/dgnshx-test-XXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(pattern));
  // Ends in a slash since file names are appended directly. The folder must stay empty, as rmdir
  // at the end removes only an empty one.
  const std::string base = std::string(pattern) + "/";
  const OdDgFontTableRecordPtr rsc = OdDgFontTable::getFontOrDefault(dgn.get(), resourceFont);
  ASSERT_FALSE(rsc.isNull());
  ASSERT_EQ(5u, rsc->getType());
  const OdString name = rsc->getName();
  // A name that fails this check is never written, so the steps below need one that passes.
  ASSERT_TRUE(isSafeFontBaseName(name));
  {
    // Each inner block is an import of its own, ended by the closing brace. What is remembered as
    // done lasts for one import.
    texttest::ImportScope import;
    ensureShxFontFile(name, dgn.get(), services.get(), OdString(base.c_str()));
    const std::string folder = shxFontFolder().toUtf8();
    ASSERT_FALSE(folder.empty());
    const std::string written = folder + name.toUtf8() + ".shx";
    EXPECT_TRUE(exists(written));
    // The base folder is passed to the call, but the file goes only to the private folder.
    EXPECT_FALSE(exists(base + name.toUtf8() + ".shx"));
    // The font search now finds it.
    EXPECT_FALSE(services->findFile(name + L".shx", dgn.get(), OdDgHostAppServices::kSHXFont).isEmpty());
    // Once per import: a removed file is not written again.
    ::unlink(written.c_str());
    // The file is gone again, so only the record of the first call can keep this one from writing
    // it.
    ensureShxFontFile(name, dgn.get(), services.get(), OdString(base.c_str()));
    EXPECT_FALSE(exists(written));
    // A file of that name stays as it is in a later import.
    std::ofstream(written) << "mine";
  }
  {
    texttest::ImportScope import;
    // The private folder must be the same as in the import before, or the file left there would
    // not be met.
    const std::string written = shxFontFolder().toUtf8() + name.toUtf8() + ".shx";
    ensureShxFontFile(name, dgn.get(), services.get(), OdString(base.c_str()));
    std::ifstream in(written);
    std::string content;
    in >> content;
    // A font written over the file would give other content, and a removed file would give an
    // empty string.
    EXPECT_EQ("mine", content);
    ::unlink(written.c_str());
  }
  {
    // A name that would leave the folder is never written, anywhere.
    texttest::ImportScope import;
    // The resource font takes this name for a moment so that the request matches a real resource
    // font, and it is the name itself that stops the writing.
    OdDgRscFontMap::setFontName(resourceFont, L"../x");
    ensureShxFontFile(L"../x", dgn.get(), services.get(), OdString(base.c_str()));
    // The font map is reached through a static call and not through this fixture, so the old name
    // is put back for whatever runs next.
    OdDgRscFontMap::setFontName(resourceFont, name);
    // The three places where the name could lead: beside the private folder, in the base folder
    // and beside the base folder.
    EXPECT_FALSE(exists(shxFontFolder().toUtf8() + "../x.shx"));
    EXPECT_FALSE(exists(base + "x.shx"));
    EXPECT_FALSE(exists(base + "../x.shx"));
  }
  // Fonts that are not resource fonts are left to the font search.
  {
    texttest::ImportScope import;
    ensureShxFontFile(L"simplex", dgn.get(), services.get(), OdString(base.c_str()));
    EXPECT_FALSE(exists(shxFontFolder().toUtf8() + "simplex.shx"));
  }
  ::rmdir(pattern);
}
} // namespace

namespace
{
TEST_F(TextStyles, FileNamesWithoutAnImportAndTypefacesFromTheFileName)
{
  // Outside an import nobody makes the SHX file, so the record names none.
  struct Case
  {
    const wchar_t* file;
    const wchar_t* expected;
  } shx[] = {{L"FONTA", L""}, {L"", L""}};
  for (const Case& c : shx)
  {
    OdGiTextStyle gi = shxType(c.file);
    // Clears the typeface, so the description names its font by the file alone.
    gi.setFont(L"", false, false, 0, 0);
    // No import scope is open in this test; that is what separates "FONTA" here from the same name
    // giving "FONTA.shx" earlier.
    const OdDbObjectId id = findOrCreateTextStyle(db.get(), gi, false, false);
    EXPECT_EQ(OdString(c.expected), record(id)->fileName()) << OdString(c.file).toUtf8();
  }

  // A font that is no SHX font and has no typeface is named by its file.
  OdGiTextStyle tt;
  tt.setFileName(L"somefont.ttf");
  tt.setTextSize(1.0);
  ASSERT_FALSE(tt.isShxFont());
  const OdDbObjectId id = findOrCreateTextStyle(db.get(), tt, false, false);
  OdString typeface;
  // Start values that the record can't be expected to hold, so the checks below prove that both
  // flags were written as false.
  bool bold = true, italic = true;
  int charset = -1, pitch = -1;
  record(id)->font(typeface, bold, italic, charset, pitch);
  EXPECT_EQ(OdString(L"somefont.ttf"), typeface);
  EXPECT_FALSE(bold);
  EXPECT_FALSE(italic);
}

TEST_F(TextStyles, AReusedStyleIsKeptWhenUnusedOnesAreErased)
{
  texttest::ImportScope import;
  import.importer.properties()->putAt(OdString("EraseUnusedResources"),
                                      OdRxVariant::createObject(OdVariant(true)).get());
  const OdDbObjectId made = findOrCreateTextStyle(db.get(), trueType(2.0, 1.0), true, false);
  ASSERT_FALSE(made.isNull());
  // Registering puts a style on the importer's list of unused resources, where it stays until a
  // lookup finds it again.
  registerResource(made);
  registerResource(db->getTextStyleStandardId());
  ASSERT_EQ(2u, import.importer.unusedResources().size());

  // Found again by its description, and by the fonts of the named record.
  EXPECT_EQ(made, findOrCreateTextStyle(db.get(), trueType(2.0, 1.0), true, false));
  // The standard style goes through findTextStyle and the made one through findOrCreateTextStyle,
  // so both ways of reuse are covered.
  OdGiTextStyle standard;
  giStyleFromRecord(record(db->getTextStyleStandardId()).get(), standard);
  loadRecordFonts(standard, db.get());
  EXPECT_EQ(db->getTextStyleStandardId(), findTextStyle(db.get(), standard));
  // Empty only if each of the two lookups took its style off the list; a style still listed would
  // count as unused.
  EXPECT_TRUE(import.importer.unusedResources().empty());
}
} // namespace
