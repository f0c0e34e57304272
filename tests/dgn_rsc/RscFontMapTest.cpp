// The resource font map, font entries and the font lookups with their
// fallback to the fast font.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "rsc/DgFontTable.h"
#include "rsc/DgRscFontMap.h"
#include "OdError.h"
#include "RscFixtures.h"
#include "rsc/RscFont.h"

using namespace rsctest;

namespace
{
// A host whose file search knows only the files a test gives it.
struct TestHost : OdDgRscFontHost
{
  // Maps the name a test sets on the host to the path of its temporary file. A name left out plays
  // the part of a missing file.
  std::map<OdString, OdString> files;
  // Mutable because warning() is const in the interface but has to record its message.
  mutable std::vector<OdString> warnings;
  OdString findFile(const OdString& name) const override
  {
    auto it = files.find(name);
    return it == files.end() ? OdString() : it->second;
  }
  void warning(const OdString& message) const override { warnings.push_back(message); }
};

// Fonts that share one file need different index values: the file builder places each font's table
// entries at 32 * index, and a repeated index would overwrite the offsets of the earlier font.
FontFixture font(std::uint32_t number, const std::string& name, std::uint32_t index = 0)
{
  FontFixture f;
  f.number = number;
  f.name = name;
  f.index = index;
  f.emSize = 10;
  f.cellHeight = 10;
  // One character, code 65 with advance 10. Its stroke words are laid out as in squareRun: a 1,
  // the number of points, then the pairs, here (0, 0) and (5, 5).
  f.chars = {{65, 10, {1, 2, 0, 0, 5, 5}}};
  return f;
}

class RscFontMapTest : public ::testing::Test
{
protected:
  // The font map is shared by the process, so it is released here as well, and each test starts
  // without one whatever ran before.
  void SetUp() override
  {
    odDgInitRscFontClass();
    OdDgRscFontMap::releaseInstance();
  }
  // The reverse of SetUp: the map, the fonts and the registered names go first, and the class they
  // may depend on goes last.
  void TearDown() override
  {
    OdDgRscFontMap::releaseInstance();
    odDgClearRscFonts();
    odDgClearRegisteredFontNames();
    odDgUninitRscFontClass();
  }
};

TEST_F(RscFontMapTest, LaterFilesReplaceFontsOfTheSameNumber)
{
  // Number 3 is in both files and number 5 only in the first, so the test can tell replacing one
  // font from dropping the whole earlier file.
  TempFile first("rsc_map_first.rsc", buildFontFile({font(3, "THREE_A"), font(5, "FIVE", 1)}));
  TempFile second("rsc_map_second.rsc", buildFontFile({font(3, "THREE_B")}));
  TestHost host;
  host.setResourceFileName(L"first.rsc");
  // "missing.rsc" has no entry in host.files, so the search for it answers with an empty path.
  host.setSymbolResourceFiles({L"second.rsc", L"missing.rsc"});
  host.files[L"first.rsc"] = first.od();
  host.files[L"second.rsc"] = second.od();
  EXPECT_TRUE(OdDgRscFontMap::needsLoading(&host));
  OdDgRscFontMap::loadResourceFonts(&host);
  EXPECT_TRUE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdString(L"THREE_B"), OdDgRscFontMap::getFontName(3));
  EXPECT_EQ(OdString(L"FIVE"), OdDgRscFontMap::getFontName(5));
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), OdDgRscFontMap::getFontName(127));
  EXPECT_FALSE(odDgFindRscFont(L"three_b").isNull());
  // A missing file is not asked for again.
  EXPECT_FALSE(OdDgRscFontMap::needsLoading(&host));
  // A number beyond 255 gives an empty name, not an error.
  EXPECT_EQ(OdString(), OdDgRscFontMap::getFontName(300));
}

TEST_F(RscFontMapTest, FastFontTakesTheFirstFreeNumberWhen127IsTaken)
{
  TempFile file("rsc_map_127.rsc", buildFontFile({font(127, "X")}));
  TestHost host;
  host.setResourceFileName(L"x.rsc");
  host.files[L"x.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);
  EXPECT_EQ(OdString(L"X"), OdDgRscFontMap::getFontName(127));
  // Only 127 is taken, so the first free number is 0.
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), OdDgRscFontMap::getFontName(0));
  ASSERT_NE(nullptr, OdDgRscFontMap::getFontData(0));
  // The map position and the number inside the data differ here: the fast font sits at 0 but its
  // data still say 127.
  EXPECT_EQ(127u, OdDgRscFontMap::getFontData(0)->fontNumber);
}

TEST_F(RscFontMapTest, WithEveryNumberTakenFont127TakesTheFastFontName)
{
  std::vector<FontFixture> fixtures;
  // The numbers 0 to 255 fill the map and leave the fast font no place of its own. Each font gets
  // its own table position n.
  for (std::uint32_t n = 0; n < 256; ++n)
    fixtures.push_back(font(n, "F" + std::to_string(n), n));
  TempFile file("rsc_map_full.rsc", buildFontFile(fixtures));
  TestHost host;
  host.setResourceFileName(L"full.rsc");
  host.files[L"full.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);
  EXPECT_EQ(OdString(L"F0"), OdDgRscFontMap::getFontName(0));
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), OdDgRscFontMap::getFontName(127));
  EXPECT_EQ(OdString(L"F255"), OdDgRscFontMap::getFontName(255));
  // The data stay those of the file's font 127.
  ASSERT_NE(nullptr, OdDgRscFontMap::getFontData(127));
  // The single character is the one font() puts into each fixture.
  EXPECT_EQ(1u, OdDgRscFontMap::getFontData(127)->chars.size());
}

TEST_F(RscFontMapTest, FontsNumberedBeyond255CountAsReadButAddNothing)
{
  TempFile file("rsc_map_big.rsc", buildFontFile({font(300, "BIG")}));
  TestHost host;
  host.setResourceFileName(L"big.rsc");
  host.files[L"big.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);
  // The file counts as read although its only font, number 300, has no place in the map; the list
  // below holds nothing but the fast font.
  EXPECT_TRUE(OdDgRscFontMap::hasFileFonts());
  std::vector<OdUInt32> numbers;
  std::vector<OdString> names;
  CDGFontTable table;
  EXPECT_TRUE(table.getRscFonts(numbers, names));
  EXPECT_EQ(std::vector<OdUInt32>{127}, numbers);
}

TEST_F(RscFontMapTest, WithoutReadableFilesOnlyTheFastFontRemains)
{
  TestHost host;
  host.setResourceFileName(L"nowhere.rsc");
  host.setFastFontName(L"MYFAST");
  // Before loading there is no map at all, so even 127 has no name. Loading creates the map with
  // the fast font, although no file could be read.
  EXPECT_TRUE(OdDgRscFontMap::isAbsent());
  EXPECT_EQ(OdString(), OdDgRscFontMap::getFontName(127));
  OdDgRscFontMap::loadResourceFonts(&host);
  EXPECT_FALSE(OdDgRscFontMap::hasFileFonts());
  // The failed search counts as done; otherwise each later check would ask for the same missing
  // file again.
  EXPECT_FALSE(OdDgRscFontMap::needsLoading(&host));
  std::vector<OdUInt32> numbers;
  std::vector<OdString> names;
  CDGFontTable table;
  ASSERT_TRUE(table.getRscFonts(numbers, names));
  EXPECT_EQ(std::vector<OdUInt32>{127}, numbers);
  EXPECT_EQ(OdString(L"MYFAST"), names[0]);
}

TEST_F(RscFontMapTest, AddResourceFileCreatesTheMap)
{
  TempFile file("rsc_map_add.rsc", buildFontFile({font(12, "TWELVE")}));
  TestHost host;
  host.files[L"add.rsc"] = file.od();
  // No loadResourceFonts() call comes before this one, so adding a file has to create the map by
  // itself.
  EXPECT_TRUE(OdDgRscFontMap::addResourceFile(L"add.rsc", &host));
  EXPECT_EQ(OdString(L"TWELVE"), OdDgRscFontMap::getFontName(12));
  OdDgRscFontMap::setFontName(12, L"RENAMED");
  EXPECT_EQ(OdString(L"RENAMED"), OdDgRscFontMap::getFontName(12));
}

// ---- Font entries ----

std::vector<OdUInt8> entryBytes(OdUInt32 number, const std::wstring& name)
{
  CDGFontPtr f = CDGFont::createObject();
  f->setNumber(number);
  f->setName(OdString(name));
  // An arbitrary related number, read back later to show that the field survives writing and
  // reading.
  f->setRelatedFontNumber(9);
  std::vector<OdUInt8> out;
  f->writeFields(out);
  return out;
}

TEST_F(RscFontMapTest, EntriesTakeTheirTypeFromTheNumber)
{
  // The rows sit at or near the limits of the ranges: up to 255 is type 5, 600 and 1023 are type
  // 1, 2000 and 65534 are type 2. The numbers 300 and 65535 fall in no range and give type 0.
  const struct
  {
    OdUInt32 number;
    OdUInt32 type;
  } cases[] = {{40, 5}, {255, 5}, {600, 1}, {1023, 1}, {2000, 2}, {65534, 2}, {65535, 0}, {300, 0}};
  for (const auto& c : cases)
  {
    const std::vector<OdUInt8> bytes = entryBytes(c.number, L"Name5");
    // 12 fixed bytes, a 2-byte length and five characters of 2 bytes each make 24. The length
    // counts bytes, hence the 10 at offset 12.
    EXPECT_EQ(12u + 2u + 10u, bytes.size());
    EXPECT_EQ(10, bytes[12]);
    OdByteReader in(bytes.data(), bytes.size());
    CDGFontPtr f = CDGFont::createObject();
    f->readFields(in);
    EXPECT_EQ(c.type, f->getType()) << c.number;
    EXPECT_EQ(OdString(L"Name5"), f->getName());
    EXPECT_EQ(9u, f->getRelatedFontNumber());
  }
  EXPECT_EQ(14u, entryBytes(700, L"").size());
  // A name longer than the record: refused.
  std::vector<OdUInt8> cut = entryBytes(700, L"Name5");
  // 21 of the 24 bytes stay. The length still promises 10 bytes of name but only 7 follow, so
  // reading must throw rather than run past the end.
  cut.resize(cut.size() - 3);
  OdByteReader in(cut.data(), cut.size());
  CDGFontPtr f = CDGFont::createObject();
  EXPECT_THROW(f->readFields(in), OdError);
}

// The number is left unset, because add() picks it from the type.
CDGFontPtr entry(const wchar_t* name, OdUInt32 type)
{
  CDGFontPtr e = CDGFont::createObject();
  e->setName(name);
  e->setType(type);
  return e;
}

TEST_F(RscFontMapTest, AddingEntriesNumbersThemAndRefusesBadOnes)
{
  CDGFontTable table;
  const CDGFontPtr shx2 = entry(L"simplex", CDGFont::kFontTypeShx2);
  table.add(shx2);
  // The first entry of a type gets the lowest number of its range: 512 here and 1024 for TrueType.
  EXPECT_EQ(512u, shx2->getNumber());
  const CDGFontPtr tt = entry(L"Arial", CDGFont::kFontTypeTrueType);
  table.add(tt);
  EXPECT_EQ(1024u, tt->getNumber());
  EXPECT_FALSE(table.isNumberFree(1024));

  EXPECT_EQ(eAlreadyInDb, codeOf([&] { table.add(entry(L"rsc", CDGFont::kFontTypeRsc)); }));
  // Type 3 has no number range to draw from.
  EXPECT_EQ(eInvalidInput, codeOf([&] { table.add(entry(L"odd", 3)); }));
  EXPECT_EQ(eEmptyRecordName, codeOf([&] { table.add(entry(L"", CDGFont::kFontTypeShx)); }));
  // Names must be unique across types: the "Arial" in the table is a TrueType entry, the new one
  // is not.
  EXPECT_EQ(eDuplicateRecordName, codeOf([&] { table.add(entry(L"Arial", CDGFont::kFontTypeShx)); }));

  // An erased entry passes on its place: same type keeps the number.
  tt->setErased(true);
  const CDGFontPtr again = entry(L"Arial", CDGFont::kFontTypeTrueType);
  table.add(again);
  EXPECT_EQ(1024u, again->getNumber());
  again->setErased(true);
  const CDGFontPtr other = entry(L"Arial", CDGFont::kFontTypeShx);
  table.add(other);
  // The erased entry had 1024, which doesn't fit the new type, so a new number is taken. 512
  // belongs to "simplex", which makes it 513.
  EXPECT_EQ(513u, other->getNumber());

  // A full range refuses; a number held only by an erased entry is free.
  CDGFontTable full;
  // These 511 entries take 512 to 1022, and the next one is refused.
  for (int i = 0; i < 511; ++i)
    full.add(entry(OdString().format(L"f%d", i).c_str(), CDGFont::kFontTypeShx));
  EXPECT_EQ(eInvalidInput, codeOf([&] { full.add(entry(L"one more", CDGFont::kFontTypeShx)); }));
  full.entries()[7]->setErased(true);
  const CDGFontPtr reused = entry(L"reused", CDGFont::kFontTypeShx);
  full.add(reused);
  // Entry 7 had number 512 + 7 = 519, the only one set free by the erasing.
  EXPECT_EQ(519u, reused->getNumber());
}

TEST_F(RscFontMapTest, LookupsSupplyResourceFontsAndFallBackWithAMessage)
{
  TempFile file("rsc_map_lookup.rsc", buildFontFile({font(7, "ENGINEERING")}));
  TestHost host;
  host.setResourceFileName(L"eng.rsc");
  host.files[L"eng.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);

  CDGFontTable table;
  std::vector<OdUInt32> notFound;
  // Collects the numbers the table reports as missing, to be compared with the lookups that
  // returned null.
  table.onFontNotFound = [&](OdUInt32 n) { notFound.push_back(n); };
  const CDGFontPtr a = table.getFont(7);
  const CDGFontPtr b = table.getFont(7);
  ASSERT_FALSE(a.isNull());
  // Each lookup makes a new entry object, so two callers don't share one.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(5u, a->getType());
  EXPECT_EQ(OdString(L"ENGINEERING"), a->getName());
  EXPECT_TRUE(table.getFont(8).isNull());
  EXPECT_TRUE(table.getFont(300).isNull());
  // Both 8 and 300 gave null, but only 8 was reported: it lies in the resource font range and 300
  // doesn't.
  EXPECT_EQ(std::vector<OdUInt32>{8}, notFound);

  // By name: resource fonts win and keep the case asked for.
  table.add(entry(L"engineering", CDGFont::kFontTypeTrueType));
  const CDGFontPtr byName = table.getFontByName(L"engineering");
  // Type 5 shows that the resource font was returned, although the table has a TrueType entry of
  // exactly this name.
  EXPECT_EQ(5u, byName->getType());
  EXPECT_EQ(OdString(L"engineering"), byName->getName());

  // A missing font: the fast font, and the host hears of it.
  const CDGFontPtr fallback = CDGFontTable::getFontOrDefault(&table, &host, 42);
  ASSERT_FALSE(fallback.isNull());
  EXPECT_EQ(127u, fallback->getNumber());
  ASSERT_EQ(1u, host.warnings.size());
  // find() gives -1 when the text is absent. The message has to name both the missing number and
  // the font used instead.
  EXPECT_NE(-1, host.warnings[0].find(L"42"));
  EXPECT_NE(-1, host.warnings[0].find(L"CHAR_FAST_FONT"));
  // Without a table there is no fallback either, even though the map is loaded.
  EXPECT_TRUE(CDGFontTable::getFontOrDefault(nullptr, &host, 42).isNull());
}

TEST_F(RscFontMapTest, TextNeverGoesWithoutAFont)
{
  // No map at all: the fast font is made for the fallback.
  TestHost host;
  CDGFontTable table;
  // SetUp released the map and nothing was loaded since, so the fallback can't rely on an existing
  // fast font.
  const CDGFontPtr font = CDGFontTable::getFontOrDefault(&table, &host, 3);
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), font->getName());
  EXPECT_EQ(1u, host.warnings.size());
}

TEST_F(RscFontMapTest, RegistryKeepsTheFirstNameOfEachByte)
{
  EXPECT_TRUE(odDgIsRscFontNumber(255));
  EXPECT_FALSE(odDgIsRscFontNumber(256));
  EXPECT_TRUE(odDgIsShxFontNumber(512));
  EXPECT_FALSE(odDgIsShxFontNumber(1024));
  // Only the low byte of the number selects the place: 300 is 256 + 44, so 300 and 44 share one
  // name.
  EXPECT_EQ(0, odDgRegisterFontName(300, L"first"));
  EXPECT_EQ(OdString(L"first"), odDgGetRegisteredFontName(44));
  // The place is taken, so the call answers with a nonzero code and the first name stays.
  EXPECT_EQ(5, odDgRegisterFontName(44, L"second"));
  EXPECT_EQ(OdString(L"first"), odDgGetRegisteredFontName(300));
  odDgClearRegisteredFontNames();
  EXPECT_EQ(OdString(), odDgGetRegisteredFontName(44));
}
} // namespace

#include "module/DgModule.h"
#include "text/DgTextFonts.h"

namespace
{
// A V7 text's font number names its font through the registry first, then
// the resource fonts; the library's stop empties the registry.
TEST_F(RscFontMapTest, V7FontNamesTakeTheRegistryFirstAndAStopEmptiesIt)
{
  TempFile file("rsc_map_v7.rsc", buildFontFile({font(3, "THREE"), font(44, "FORTY_FOUR", 1)}));
  TestHost host;
  host.setResourceFileName(L"v7.rsc");
  host.files[L"v7.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);
  ASSERT_EQ(OdString(L"FORTY_FOUR"), odDgGetV7FontName(44));
  {
    // Holds the library started for this block; leaving the block gives up that hold, which is
    // what empties the registry.
    OdDgModuleScope module;
    EXPECT_EQ(0, odDgRegisterFontName(300, L"registered"));
    EXPECT_EQ(OdString(L"registered"), odDgGetV7FontName(44));
    // Nothing is registered for 3, so the name comes from the resource font map.
    EXPECT_EQ(OdString(L"THREE"), odDgGetV7FontName(3));
  }
  // If another holder keeps the library running, the end of the block didn't stop it and the
  // registered name may still be there.
  if (odDgIsInitialized())
    GTEST_SKIP() << "the library is held started elsewhere in this process";
  EXPECT_EQ(OdString(), odDgGetRegisteredFontName(44));
}
} // namespace

#include "elements/DgTextRecord.h"
#include "text/DgTextBigFont.h"

// A text of a resource font number that no entry names takes the name
// registered for the number before the resource font map's: here a big
// font's name, which gives its code page.
TEST_F(RscFontMapTest, ATextsResourceFontNumberTakesTheRegisteredNameFirst)
{
  TempFile file("rsc_map_text.rsc", buildFontFile({font(44, "FORTY_FOUR", 1)}));
  TestHost host;
  host.setResourceFileName(L"text.rsc");
  host.files[L"text.rsc"] = file.od();
  OdDgRscFontMap::loadResourceFonts(&host);
  OdDgTextRecord text;
  text.setFontEntryId(44);
  // An empty environment: no font entry can name number 44, which leaves the registry and the map
  // as sources.
  const OdDgTextEnvironment none{};
  OdDgModuleScope module;
  ASSERT_EQ(OdString(), odDgGetRegisteredFontName(44));
  // The name now comes from the map, and "FORTY_FOUR" isn't a big font's name, so no code page
  // follows from it.
  EXPECT_EQ(CP_UNDEFINED, odDgFontNameCodePage(text, none));
  ASSERT_EQ(0, odDgRegisterFontName(44, L"gbcbig"));
  // The map still says "FORTY_FOUR", so code page 936 can only come from the registered name.
  EXPECT_EQ(CP_ANSI_936, odDgFontNameCodePage(text, none));
}
