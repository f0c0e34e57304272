/*
 * Tests the 256-entry colour table element and the colour lookups that depend on it. Records are
 * built byte by byte and read into a table to check the layout, the name length and the write
 * protection. The lookups take the palette from the table in the database if there is one, and
 * otherwise from one of two built-in palettes chosen by the file kind. Indexes from 256 up lead to
 * the extended colours of the database, and the file tests find their tables through an
 * environment variable that TempDir sets.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "elements/DgCmColor.h"
#include "elements/DgGradientFill.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"

namespace
{
#include "Palettes.inc"

// Gives the code of a thrown OdError, or eOk, so that a refusal and the unchanged state after it
// can be checked side by side.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// The module is declared before the services and so is destroyed after them.
class ColorTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// A record of a colour table with `nameLength` stored and `nameBytes`
// characters 'a', 'b', ... in the 64-byte field.
OdDgByteArray tableRecord(OdInt16 nameLength, int nameBytes)
{
  // The data after the 36-byte header is a 16-bit word at 36, 768 colour bytes from 38, a 16-bit
  // name length at 806 and 64 name bytes from 808. That makes 2 + 768 + 2 + 64 = 836 bytes.
  OdSmartPtr<OdDgColorTable> t = OdDgColorTable::createObject();
  OdDgByteArray r = t->recordBytes();
  r[36] = 0x34;
  r[37] = 0x12;
  for (int i = 0; i < 256 * 3; ++i)
    r[38 + i] = static_cast<OdUInt8>(i * 7);
  r[38 + 768] = static_cast<OdUInt8>(nameLength);
  // The length is stored low byte first, and the cast to unsigned keeps the bit pattern of a
  // negative one: -3 is stored as FD FF.
  r[38 + 769] = static_cast<OdUInt8>(static_cast<OdUInt16>(nameLength) >> 8);
  for (int i = 0; i < nameBytes; ++i)
    r[38 + 770 + i] = static_cast<OdUInt8>('a' + i % 26);
  return r;
}

OdSmartPtr<OdDgColorTable> readTable(const OdDgByteArray& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgColorTable> t = OdDgColorTable::createObject();
  t->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  // The setters refuse to work on a table that is not open for write, so the mode is set before
  // the table is handed out.
  t->setOpenMode(kDgForWrite);
  return t;
}

// A directory that lasts as long as the object and is named in ZIV_DG, where loadFromFile() looks
// for a bare file name. The destructor removes both, so later tests do not find these files.
struct TempDir
{
  std::string path;
  TempDir()
  {
    // mkdtemp() writes the chosen name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/vtcolorsXXXXXX";
    path = mkdtemp(tmpl);
    setenv("ZIV_DG", path.c_str(), 1);
  }
  ~TempDir()
  {
    unsetenv("ZIV_DG");
    std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string write(const std::string& name, std::size_t size)
  {
    std::ofstream f(path + "/" + name, std::ios::binary);
    // Byte i holds i modulo 251, so the expected colours can be worked out from their position in
    // the file.
    for (std::size_t i = 0; i < size; ++i)
      f.put(static_cast<char>(i % 251));
    return path + "/" + name;
  }
};
} // namespace

TEST_F(ColorTable, NewTableRecord)
{
  OdSmartPtr<OdDgColorTable> t = OdDgColorTable::createObject();
  EXPECT_EQ(t->getElementType(), 5);
  EXPECT_EQ(t->recordBytes().size(), 36u + 836u);
  EXPECT_EQ(t->recordBytes()[16], 1);
  EXPECT_EQ(t->getPalette(), std::vector<OdUInt32>(256, 0));
  EXPECT_EQ(t->getName(), "");
  EXPECT_EQ(t->getTableWord(), 0);
  // An index past the 256 entries gives 0 instead of an error.
  EXPECT_EQ(t->getColorAt(300), 0u);
}

TEST_F(ColorTable, FieldsReadAndRewriteByteIdentical)
{
  const OdDgByteArray r = tableRecord(5, 5);
  OdSmartPtr<OdDgColorTable> t = readTable(r);
  EXPECT_EQ(t->getTableWord(), 0x1234);
  EXPECT_EQ(t->getName(), "abcde");
  const std::vector<OdUInt32> p = t->getPalette();
  // The record starts with entry 255, followed by entries 0 to 254. The bytes are i * 7, so the
  // first triple 0, 7, 14 is entry 255 and the second, 21, 28, 35, is entry 0; red goes into the
  // low byte.
  EXPECT_EQ(p[255], OdUInt32(0) | (7u << 8) | (14u << 16));
  EXPECT_EQ(p[0], OdUInt32(21) | (28u << 8) | (35u << 16));
  EXPECT_EQ(t->getColorAt(0), p[0]);
  // Setting what was just read makes the setters rewrite the fields, so the comparison below also
  // proves that they put entry 255 first.
  t->setPalette(p);
  t->setName(t->getName());
  OdDgByteArray back;
  t->writeRecord(back);
  EXPECT_EQ(back, r);
}

TEST_F(ColorTable, NameLengthsOutsideTheFieldAreTakenAsTheWholeField)
{
  struct Case
  {
    OdInt16 stored;
    std::size_t read;
  };
  // A length of 0 is valid and gives an empty name although the field is full of characters; 70
  // and -3 lie outside 0 to 64 and count as 64.
  for (const Case& c : {Case{70, 64}, Case{-3, 64}, Case{64, 64}, Case{0, 0}})
  {
    SCOPED_TRACE(c.stored);
    OdSmartPtr<OdDgColorTable> t = readTable(tableRecord(c.stored, 64));
    EXPECT_EQ(t->getName().size(), c.read);
    // Writing the name back also stores the corrected length, so the 70 or -3 in the record
    // becomes 64.
    t->setName(t->getName());
    const OdDgByteArray& w = t->recordBytes();
    EXPECT_EQ(w[38 + 768] | (w[38 + 769] << 8), static_cast<int>(c.read));
  }
  OdSmartPtr<OdDgColorTable> t = OdDgColorTable::createObject();
  // A name that is too long is cut to 64 characters, and the record keeps its size.
  t->setName(std::string(100, 'x'));
  EXPECT_EQ(t->getName(), std::string(64, 'x'));
  EXPECT_EQ(t->recordBytes().size(), 36u + 836u);
}

TEST_F(ColorTable, RefusedPaletteChangesNothing)
{
  OdSmartPtr<OdDgColorTable> t = readTable(tableRecord(3, 3));
  const OdDgByteArray before = t->recordBytes();
  // Fewer than 256 values are an error even on a writable table, since some entries would have no
  // colour.
  EXPECT_EQ(codeOf([&] { t->setPalette(std::vector<OdUInt32>(255, 1)); }), eInvalidInput);
  t->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { t->setPalette(std::vector<OdUInt32>(256, 1)); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { t->setName("x"); }), eNotOpenForWrite);
  // Covers all three refusals above: none of them may have written part of its data.
  EXPECT_EQ(t->recordBytes(), before);
  // More than 256 values: the first 256 count.
  t->setOpenMode(kDgForWrite);
  std::vector<OdUInt32> big(300, 0x123456);
  t->setPalette(big);
  EXPECT_EQ(t->getPalette(), std::vector<OdUInt32>(256, 0x123456));
}

TEST_F(ColorTable, BuiltInPalettes)
{
  EXPECT_EQ(OdDgColorTable::defaultPalette(), std::vector<OdUInt32>(kFirstPalette, kFirstPalette + 256));
  EXPECT_EQ(OdDgColorTable::secondDefaultPalette(), std::vector<OdUInt32>(kSecondPalette, kSecondPalette + 256));
  // Without a table: index 3 is red on most file kinds, green on 3 and 4.
  struct Case
  {
    OdInt32 kind;
    OdUInt32 entity;
  };
  for (const Case& c : {Case{2, 0xC2FF0000u}, Case{0, 0xC2FF0000u}, Case{3, 0xC200FF00u}, Case{4, 0xC200FF00u}})
  {
    SCOPED_TRACE(c.kind);
    OdDgDatabasePtr db = services->createDatabase();
    db->setFileKind(c.kind);
    EXPECT_EQ(OdDgColorTable::lookupTrueColor(db.get(), 3).color(), c.entity);
    const std::vector<OdUInt32> pal = OdDgColorTable::currentPalette(db.get());
    // Steps of 17 reach both ends of the palette, since 15 * 17 = 255.
    for (OdUInt32 i = 0; i < 256; i += 17)
      EXPECT_EQ(OdDgColorTable::lookupRGB(db.get(), i), pal[i]);
    // White is entry 0 on both, the lowest of equal entries.
    EXPECT_EQ(OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFFFF), 0u);
  }
  // Without a database the lookup uses the palette in which entry 3 is red.
  EXPECT_EQ(OdDgColorTable::lookupTrueColor(nullptr, 3).color(), 0xC2FF0000u);
}

TEST_F(ColorTable, ATableInTheDatabaseDecides)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->setFileKind(3);
  OdSmartPtr<OdDgColorTable> t = db->getColorTable(kDgOpenForWrite);
  ASSERT_FALSE(t.isNull());
  // Made with the palette in force, then changed.
  EXPECT_EQ(t->getPalette(), OdDgColorTable::secondDefaultPalette());
  // Entry 3 differs from all the others, so the lookups below can only succeed by reading this
  // table.
  std::vector<OdUInt32> p(256, 0x000080);
  p[3] = 0x102030;
  t->setPalette(p);
  EXPECT_EQ(OdDgColorTable::lookupRGB(db.get(), 3), 0x102030u);
  // Palette values keep red in the low byte and entity colours keep it in the high payload byte.
  // So 0x102030, which is red 0x30, green 0x20 and blue 0x10, turns into 0xC2302010.
  EXPECT_EQ(OdDgColorTable::lookupTrueColor(db.get(), 3).color(), 0xC2302010u);
}

TEST_F(ColorTable, ExtendedColours)
{
  OdDgDatabasePtr db = services->createDatabase();
  OdDgCmColor a, b;
  a.setRGB(1, 2, 3);
  b.setRGB(4, 5, 6);
  // An extended colour has the index (position + 1) * 256: the first gets 256, the second 512.
  // Adding an equal colour again returns the index it already has.
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), a), 256u);
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), b), 512u);
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), a), 256u);
  ASSERT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), 2u);
  // A colour in neither list is added once.
  const OdUInt32 rgb = 0x0A0B0C;
  EXPECT_EQ(OdDgColorTable::getColorIndexByRGB(db.get(), rgb), 768u);
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), 3u);
  EXPECT_EQ(OdDgColorTable::getColorIndexByRGB(db.get(), rgb), 768u);
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), 3u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(db.get(), 768), rgb);
  OdUInt32 index = 0;
  // 0x030201 has its red in the low byte and so is the colour (1, 2, 3) added first. This lookup
  // only searches, while getColorIndexByRGB() adds a colour it does not find.
  ASSERT_TRUE(OdDgColorTable::findColorIndexByRGB(db.get(), 0x030201, index));
  EXPECT_EQ(index, 256u);
  EXPECT_FALSE(OdDgColorTable::findColorIndexByRGB(db.get(), 0x777777, index));
  EXPECT_FALSE(OdDgColorTable::findColorIndexByRGB(nullptr, 0x777777, index));
  // Correct indexes.
  EXPECT_TRUE(OdDgColorTable::isCorrectIndex(db.get(), 300));
  // Three colours are stored, so the blocks from 256, 512 and 768 are in use and 4 * 256 = 1024 is
  // past the last. Index 300 is accepted because 300 / 256 = 1 leads to the first.
  EXPECT_FALSE(OdDgColorTable::isCorrectIndex(db.get(), 4 * 256));
  EXPECT_TRUE(OdDgColorTable::isCorrectIndex(nullptr, 255));
  EXPECT_FALSE(OdDgColorTable::isCorrectIndex(nullptr, 256));
  OdDgDatabasePtr empty = services->createDatabase();
  EXPECT_FALSE(OdDgColorTable::isCorrectIndex(empty.get(), 300));
  // A missing extended colour is black.
  EXPECT_EQ(OdDgColorTable::lookupTrueColor(empty.get(), 300).color(), 0xC2000000u);
  // The position counts from 0, so 2 is the third colour at 768. A position past the end gives 0,
  // which is never the index of an extended colour.
  EXPECT_EQ(OdDgColorTable::getExtendedColorIndex(db.get(), 2), 768u);
  EXPECT_EQ(OdDgColorTable::getExtendedColorIndex(db.get(), 3), 0u);
  // Replacing: not with a value another position holds.
  EXPECT_FALSE(OdDgColorTable::setExtendedColor(db.get(), 512, a));
  OdDgCmColor c;
  c.setRGB(9, 9, 9);
  EXPECT_TRUE(OdDgColorTable::setExtendedColor(db.get(), 512, c));
  OdDgCmColor out;
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(db.get(), 512, out));
  EXPECT_EQ(out.color(), c.color());
  // Replacing works only on an existing position; 5 * 256 is past the end and does not extend the
  // list.
  EXPECT_FALSE(OdDgColorTable::setExtendedColor(db.get(), 5 * 256, c));
  EXPECT_FALSE(OdDgColorTable::getExtendedColor(nullptr, 256, out));
  EXPECT_EQ(OdDgColorTable::addExtendedColor(nullptr, c), 0u);
}

TEST_F(ColorTable, WhiteBackgroundCorrection)
{
  std::vector<OdUInt32> p = OdDgColorTable::defaultPalette();
  EXPECT_FALSE(OdDgColorTable::correctPaletteForWhiteBackground(p));
  EXPECT_EQ(p, OdDgColorTable::defaultPalette());
  // The correction depends on entry 255 being white. Entry 0, white in the default palette, then
  // becomes black, while entries 255 and 1 keep their values.
  p[255] = 0xFFFFFF;
  ASSERT_TRUE(OdDgColorTable::correctPaletteForWhiteBackground(p));
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[255], 0xFFFFFFu);
  EXPECT_EQ(p[1], OdDgColorTable::defaultPalette()[1]);
}

TEST_F(ColorTable, ColourTableFilesOfExactly768Bytes)
{
  TempDir dir;
  // One byte under and one over 256 * 3 = 768: both are refused, and so is a missing file, without
  // touching the palette.
  dir.write("short.tbl", 767);
  dir.write("long.tbl", 769);
  dir.write("good.tbl", 768);
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgColorTable> t = db->getColorTable(kDgOpenForWrite);
  const std::vector<OdUInt32> before = t->getPalette();
  EXPECT_FALSE(t->loadFromFile("short.tbl"));
  EXPECT_FALSE(t->loadFromFile("long.tbl"));
  EXPECT_FALSE(t->loadFromFile("missing.tbl"));
  EXPECT_EQ(t->getPalette(), before);
  ASSERT_TRUE(t->loadFromFile("good.tbl"));
  const std::vector<OdUInt32> p = t->getPalette();
  // The file has the same order as the record, entry 255 first, so its bytes 0, 1, 2 make up that
  // entry and 3, 4, 5 make up entry 0.
  EXPECT_EQ(p[255], OdUInt32(0) | (1u << 8) | (2u << 16));
  EXPECT_EQ(p[0], OdUInt32(3) | (4u << 8) | (5u << 16));
  // Saved and loaded again: the same palette.
  const std::string saved = dir.path + "/saved.tbl";
  // Saving is given a full path, while the load below uses the bare name and finds the file
  // through the directory in ZIV_DG.
  t->saveToFile(OdString(saved));
  // Opened at its end, so the read position is the file size.
  std::ifstream f(saved, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(f.tellg()), 768);
  // Blanks the palette first; otherwise a load that did nothing would pass the comparison.
  t->setPalette(std::vector<OdUInt32>(256, 0));
  ASSERT_TRUE(t->loadFromFile("saved.tbl"));
  EXPECT_EQ(t->getPalette(), p);
  // A table outside a database finds no file.
  OdSmartPtr<OdDgColorTable> loose = OdDgColorTable::createObject();
  EXPECT_FALSE(loose->loadFromFile("good.tbl"));
}

// An extended colour turns into an entity colour as every DGN colour does:
// its own method and payload, a true colour keeping its red, green and blue.
TEST_F(ColorTable, ExtendedColoursKeepTheirOwnMethod)
{
  OdDgDatabasePtr db = services->createDatabase();
  struct Case
  {
    const char* label;
    OdUInt32 raw;
  } cases[] = {
      {"true colour", 0xC2112233u},
      {"colour index", 0xC3000007u},
      {"dgn index", 0xC700002Au},
  };
  // Each new colour takes the next block of 256, so the three cases get 256, 512 and 768. This
  // holds only while the cases differ from one another, as an equal colour would get its old index
  // back.
  OdUInt32 index = 256;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgCmColor color;
    color.setColor(c.raw);
    // setColor() rewrites some values, so this makes sure the case went in unchanged before the
    // lookup is compared with it.
    ASSERT_EQ(color.color(), c.raw);
    ASSERT_EQ(OdDgColorTable::addExtendedColor(db.get(), color), index);
    EXPECT_EQ(OdDgColorTable::lookupTrueColor(db.get(), index).color(), odDgCmColorToEntityColor(color).color());
    // Compared with the raw value as well, since the line above would also pass if both
    // conversions changed the colour in the same way.
    EXPECT_EQ(OdDgColorTable::lookupTrueColor(db.get(), index).color(), c.raw);
    index += 256;
  }
}
