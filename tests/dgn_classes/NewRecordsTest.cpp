// What tables and dimension styles made by their classes hold before a file
// or a caller fills them, and what a module stop lets go of.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>

#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "rsc/DgLineStyleRscMap.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "rsc/RscFont.h"
#include "dimensions/DgDimStyleRecord.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLinkSetElement.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "printstyles/DgPrintStyleTable.h"
#include "cells/DgSharedCellElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "OdAnsiString.h"

namespace
{
// Starts the module before each test body and stops it afterwards. The tests need this because the
// class descriptors and the type table exist only while the module runs.
class DgNewRecords : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Assembles four bytes, lowest first, so 08 00 10 60 reads as 0x60100008. Each byte is widened to
// unsigned before its shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int. There is no bounds check, so callers assert the size first.
OdUInt32 u32At(const OdDgByteArray& b, std::size_t at)
{
  return OdUInt32(b[at]) | (OdUInt32(b[at + 1]) << 8) | (OdUInt32(b[at + 2]) << 16) | (OdUInt32(b[at + 3]) << 24);
}
// The same order for two bytes: 01 00 reads as 1. The sum is formed as an int and cannot exceed
// 0xFFFF, so the cast loses nothing.
OdUInt16 u16At(const OdDgByteArray& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}
// Reads a stored double independently of the host's byte order. The eight bytes are gathered into
// an integer, whose bit pattern then becomes the double.
double doubleAt(const OdDgByteArray& b, std::size_t at)
{
  OdUInt64 bits = 0;
  // Runs from the last byte down, so the byte at offset 7 ends up most significant. Six zero bytes
  // followed by F0 3F give 0x3FF0000000000000, which is 1.0.
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | b[at + i];
  double d;
  // The bits are copied because reading the integer through a double pointer would break the
  // aliasing rules.
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Serialises the element into a fresh buffer, so that tests compare what would be stored and not
// just what the getters answer.
OdDgByteArray written(const OdDgElement& e)
{
  OdDgByteArray b;
  e.writeRecord(b);
  return b;
}

// Bytes of header before a record's own fields in the table and dimension style records tested
// here. An offset inside a style block becomes a record offset by adding it: the field at block
// offset 24 is at record byte 60.
constexpr std::size_t kHeader = 36;
} // namespace

// The object made through the descriptor and the one from odDgCreateTable are compared as written
// bytes, so a default missing from either path shows up as a difference.
TEST_F(DgNewRecords, ATableMadeByItsClassHoldsWhatTheDatabaseGivesItsNewTables)
{
  // Every table kind: through the descriptor, through the public
  // constructor's path (createObject) and as the database makes it.
  for (OdUInt32 subtype : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 18u, 19u})
  {
    SCOPED_TRACE(subtype);
    // The type table is keyed by type and subtype. Every table kind has type 96, and the subtype
    // alone tells them apart.
    OdRxClass* cls = OdDgElementTypeTable::getInstance()->lookup(96, subtype);
    ASSERT_NE(cls, nullptr);
    // The temporary returned by create() dies at the end of this statement, so the element has to
    // be held by a pointer of its own from here on.
    OdDgElementPtr made = OdDgElement::cast(cls->create().get());
    ASSERT_FALSE(made.isNull());
    // The table is a temporary too. It lives until the full expression ends, which is long enough
    // for its bytes to be copied out.
    const OdDgByteArray expected = written(*odDgCreateTable(subtype));
    EXPECT_EQ(written(*made), expected);
    EXPECT_EQ(made->getElementType(), 96);
    EXPECT_EQ(made->getElementSubType(), static_cast<OdInt32>(subtype));
    EXPECT_TRUE(made->isComplex());
    // Still a new record, not one read from a file.
    EXPECT_TRUE(made->isNewElement());
    // The component count, then the table's own bytes.
    ASSERT_GE(expected.size(), kHeader + 8);
    // The count is the first field after the header, at byte 36. Zero means that a new table has
    // no components yet.
    EXPECT_EQ(u32At(expected, kHeader), 0u);
  }
}

// Each row gives the header flag bits that must be set, those that must be clear, and the size of
// the table's own data. Flag bits in neither mask are not checked.
TEST_F(DgNewRecords, TheFourTablesWithInitialValuesHaveTheirFlagsAndBytes)
{
  const struct
  {
    OdRxClass* (*desc)();
    OdUInt16 flagsSet;
    OdUInt16 flagsClear;
    std::size_t ownBytes;      // after the component count
  } cases[] = {
    {&OdDgTextStyleTable::desc, 0x0400, 0x4000, 4},
    {&OdDgLevelFilterTable::desc, 0x4400, 0, 12},
    {&OdDgDimStyleTable::desc, 0, 0x4400, 28},
    {&OdDgMaterialTable::desc, 0, 0x4400, 28},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(c.desc()->name()).c_str());
    OdDgElementPtr table = OdDgElement::cast(c.desc()->create().get());
    ASSERT_FALSE(table.isNull());
    // Comparing with the whole mask demands every bit of it. For 0x4400 a test for non-zero would
    // already pass with only one of the two bits set.
    EXPECT_EQ(table->header().flags & c.flagsSet, c.flagsSet);
    EXPECT_EQ(table->header().flags & c.flagsClear, 0);
    const OdDgByteArray b = written(*table);
    // For the text style table this is 36 + 4 + 4 = 44 bytes, for the level filter table 36 + 4 +
    // 12 = 52. It has to be an ASSERT, since the reads below index the array on the strength of
    // it.
    ASSERT_EQ(b.size(), kHeader + 4 + c.ownBytes);
    // The row is recognised by its descriptor function. Only the level filter table starts with
    // values other than zero.
    if (c.desc == &OdDgLevelFilterTable::desc)
    {
      // 1 and a 16-bit 0, then -1 and a 32-bit 0.
      EXPECT_EQ(u16At(b, kHeader + 4), 1);
      EXPECT_EQ(u16At(b, kHeader + 6), 0);
      // A 32-bit -1 has all its bits set, hence the unsigned constant.
      EXPECT_EQ(u32At(b, kHeader + 8), 0xFFFFFFFFu);
      EXPECT_EQ(u32At(b, kHeader + 12), 0u);
    }
    else
    {
      // Starts at byte 40, just after the component count, and covers the rest of the record.
      for (std::size_t i = kHeader + 4; i < b.size(); ++i)
        ASSERT_EQ(b[i], 0) << i;
    }
  }
}

// A style made through the descriptor must equal one from createObject, first by its block and
// then by its whole record. The default values are then read from the block, so the offsets in the
// tables below count from the block's start and not from the record's.
TEST_F(DgNewRecords, ANewDimensionStyleHoldsTheDefaultBlockAndNoLinkages)
{
  OdDgDimStyleTableRecordPtr viaClass = OdDgDimStyleTableRecord::cast(OdDgDimStyleTableRecord::desc()->create().get());
  ASSERT_FALSE(viaClass.isNull());
  OdDgDimStyleTableRecordPtr viaCtor = OdDgDimStyleTableRecord::createObject();
  ASSERT_FALSE(viaCtor.isNull());
  EXPECT_EQ(viaClass->getStyleData(), viaCtor->getStyleData());
  EXPECT_EQ(written(*viaClass), written(*viaCtor));
  EXPECT_TRUE(viaClass->isNewElement());
  EXPECT_EQ(viaClass->getElementType(), 95);
  EXPECT_EQ(viaClass->getElementSubType(), 5);

  const OdDgByteArray record = written(*viaClass);
  // 36 bytes of header and 728 of block make 764, with nothing after them.
  ASSERT_EQ(record.size(), kHeader + OdDgDimStyleTableRecord::kStyleDataSize);
  // No linkages: the empty unit labels add no string linkage.
  EXPECT_EQ(viaClass->header().attributeStart(), record.size());
  EXPECT_TRUE(viaClass->getName().isEmpty());

  const OdDgByteArray b = viaClass->getStyleData();
  // Stops the test on a wrong size, because the fixed offsets read below reach up to the last byte
  // of the block.
  ASSERT_EQ(b.size(), 728u);
  // Unsigned words by offset. The word at 48 is 0xD0, binary 1101 0000: shifted right by 5 it
  // leaves 110, whose low two bits are the 2 expected further down.
  const struct
  {
    std::size_t at;
    OdUInt32 value;
  } words[] = {{0, 0},       {24, 0},     {40, 0x8888},      {48, 0xD0},  {152, 0x60100008},
               {392, 0x2000}, {428, 0x8}, {452, 0x880000},   {464, 0x880000}};
  for (const auto& w : words)
    EXPECT_EQ(u32At(b, w.at), w.value) << w.at;
  EXPECT_EQ(u16At(b, 272), 1);
  // The two-bit field at bits 5-6 of the flag word at 48 reads 2.
  EXPECT_EQ((u32At(b, 48) >> 5) & 3u, 2u);
  // The values can be compared exactly, since 0.0, 0.5, 1.0 and 3.5 all have exact binary forms.
  const struct
  {
    std::size_t at;
    double value;
  } doubles[] = {{80, 1.0},   {88, 0.0},   {96, 0.0},   {104, 0.0},  {112, 1.0},  {120, 0.5}, {128, 0.5},
                 {136, 1.0},  {144, 3.5},  {256, 0.0},  {264, 0.0},  {328, 0.5},  {336, 0.5}, {344, 0.0},
                 {352, 0.5},  {360, 0.5},  {368, 0.5},  {376, 1.0},  {384, 1.0}};
  for (const auto& d : doubles)
    EXPECT_EQ(doubleAt(b, d.at), d.value) << d.at;
  // The four unit blocks start out alike. The outputs are preset to 0, so a call that leaves one
  // of them untouched fails the checks.
  for (int unit = 0; unit < 4; ++unit)
  {
    OdUInt32 codes = 0;
    double first = 0.0, second = 0.0;
    viaClass->getUnitBlock(unit, codes, first, second);
    EXPECT_EQ(codes, 0x11u) << unit;
    EXPECT_EQ(first, 1.0) << unit;
    EXPECT_EQ(second, 1.0) << unit;
  }
  // Valid indexes are 0 to 3. The first one past them is answered with an exception, not with
  // default values.
  OdUInt32 c = 0;
  double x = 0.0, y = 0.0;
  EXPECT_THROW(viaClass->getUnitBlock(4, c, x, y), OdError);
  // Nothing else of the block is set: the reserved tail is zero.
  for (std::size_t i = 576; i < b.size(); ++i)
    ASSERT_EQ(b[i], 0) << i;
}

// A kind code is first mapped to a slot, and the slot's 32-bit word lies at block offset 156 + 4 *
// slot. The order of codes is not the order of slots: 12 uses slot 12, 13 uses slot 14 and 17 uses
// slot 11. Codes without a template, such as 0, 20 and 54, map to 21 and read 0.
TEST_F(DgNewRecords, ANewDimensionStyleGivesEachKindItsTemplateWord)
{
  OdDgDimStyleTableRecordPtr style = OdDgDimStyleTableRecord::createObject();
  const struct
  {
    OdUInt32 code;
    int index;
    OdUInt32 word;
  } kinds[] = {
    {1, 0, 0xC00048},   {2, 1, 0xC00090},   {3, 2, 0xC00043},   {4, 3, 0xC08048},   {5, 4, 0xC00048},
    {6, 5, 0xC00048},   {7, 6, 0xC08048},   {8, 7, 0xC08048},   {9, 8, 0xC08048},   {10, 9, 0xC08048},
    {11, 10, 0xC02048}, {12, 12, 0xC0124B}, {13, 14, 0xC01249}, {14, 15, 0xC01249}, {15, 16, 0xC00048},
    {16, 17, 0xC00048}, {17, 11, 0xC0204A}, {18, 13, 0xC0124B}, {19, 18, 0xC00000}, {50, 9, 0xC08048},
    {51, 9, 0xC08048},  {52, 19, 0xC00000}, {53, 20, 0xC00000}, {0, 21, 0},         {20, 21, 0},
    {54, 21, 0},
  };
  for (const auto& k : kinds)
  {
    // The mapping is checked apart from the word, because many kinds share the same word and a
    // wrong slot could otherwise go unnoticed.
    EXPECT_EQ(OdDgDimStyleTableRecord::toolTemplateIndex(k.code), k.index) << k.code;
    EXPECT_EQ(style->getToolTemplate(k.code), k.word) << k.code;
  }
  const OdDgByteArray b = style->getStyleData();
  // Slots 21 to 24 fill bytes 240 to 255, directly before the double at offset 256, and stay zero
  // in a new style.
  for (int index = 21; index < 25; ++index)
    EXPECT_EQ(u32At(b, 156 + 4 * index), 0u) << index;
  // The angle-axis kinds share the word of kind 10.
  ASSERT_EQ(style->setToolTemplate(50, 0xC00001), eOk);
  // Codes 10, 50 and 51 all map to slot 9 at offset 192, so a word set through 50 is read through
  // the other two. Code 9 has slot 8 at offset 188 and must keep its default.
  EXPECT_EQ(style->getToolTemplate(10), 0xC00001u);
  EXPECT_EQ(style->getToolTemplate(51), 0xC00001u);
  EXPECT_EQ(style->getToolTemplate(9), 0xC08048u);
}

// Fields set on a new style are followed through a write and a read into a second object, and then
// through a record too short to hold them all.
TEST_F(DgNewRecords, DimensionStyleFieldsAreWrittenInPlaceAndKeptOverARead)
{
  OdDgDimStyleTableRecordPtr style = OdDgDimStyleTableRecord::createObject();
  style->setEntryId(7);
  ASSERT_EQ(style->setTextStyleEntryId(3), eOk);
  EXPECT_EQ(style->getEntryId(), 7u);
  EXPECT_EQ(style->getTextStyleEntryId(), 3u);
  // What other helpers read as a table record's entry id is the same field.
  EXPECT_EQ(odDgTableRecordEntryId(style.get()), 7u);
  const OdDgByteArray record = written(*style);

  // The record read back by the class the type table names for 95/5 keeps
  // every byte.
  OdDgElementPtr read = OdDgElement::cast(OdDgElementTypeTable::getInstance()->lookup(95, 5)->create().get());
  // The key is filled from the raw bytes first, as readRecord takes it along with them.
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 5);
  read->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  OdDgDimStyleTableRecordPtr back = OdDgDimStyleTableRecord::cast(read.get());
  ASSERT_FALSE(back.isNull());
  // Writing the read object again must give the same bytes, which also covers fields that no
  // getter is asked for here.
  EXPECT_EQ(written(*back), record);
  EXPECT_EQ(back->getEntryId(), 7u);
  EXPECT_EQ(back->getTextStyleEntryId(), 3u);
  // This word was never set in the test, so it can only have come back through the stored
  // defaults.
  EXPECT_EQ(back->getToolTemplate(12), 0xC0124Bu);

  // A short stored record reads zeros past its end and refuses to grow.
  OdDgByteArray shortRecord(record.begin(), record.begin() + kHeader + 8);
  // Makes the header agree with the shortened record: 44 bytes give (44 - 4) / 2 = 20, stored in
  // bytes 8 and 12. The bytes after them are cleared because the full record's 380 does not fit in
  // one byte.
  shortRecord[8] = static_cast<OdUInt8>((shortRecord.size() - 4) / 2);
  shortRecord[9] = 0;
  shortRecord[12] = shortRecord[8];
  shortRecord[13] = 0;
  OdDgRecordKey shortKey;
  shortKey.read(shortRecord.data(), shortRecord.size(), 5);
  OdDgDimStyleTableRecordPtr truncated = OdDgDimStyleTableRecord::createObject();
  truncated->readRecord(shortKey, shortRecord.data(), static_cast<OdUInt32>(shortRecord.size()));
  // Write mode is set before the setter is tried, so that the refusal below is about the record's
  // length and not about the open mode.
  truncated->setOpenMode(kDgForWrite);
  // The eight bytes kept after the header include the entry id at block offset 0. The text style
  // id at offset 24 lies past the end and reads 0, while the block is still handed out at its full
  // 728 bytes.
  EXPECT_EQ(truncated->getEntryId(), 7u);
  EXPECT_EQ(truncated->getTextStyleEntryId(), 0u);
  EXPECT_EQ(truncated->getStyleData().size(), 728u);
  // A field outside the stored bytes cannot be set. The refusal comes as a result code, and the
  // record is afterwards written back exactly as it was read.
  EXPECT_EQ(truncated->setTextStyleEntryId(5), eInvalidInput);
  EXPECT_EQ(written(*truncated), shortRecord);
}

// Uses no fixture, because the checks that matter run after the module scope has ended.
TEST(DgModuleStop, TheStopLetsGoOfTheResourceFontsAndLineStyles)
{
  // The resource font class is the font code's own, registered on first use.
  odDgInitRscFontClass();
  // Declared outside the scope so that the same name can be looked up again after the stop.
  OdString fastName;
  {
    OdDgModuleScope module;
    // Locals are destroyed in reverse order, so the host is gone before the module scope stops the
    // library.
    OdDgRscFontHost host;
    OdDgRscFontMap::addResourceFonts(&host);
    // Even a file that does not exist brings the line style map into being, as the assertion below
    // confirms. No real resource file is needed.
    OdDgLineStyleDefRscMap::loadFile(OdString("no such file.rsc"));
    fastName = OdDgRscFontMap::getFontName(OdDgRscFontMap::kFastFontNumber);
    ASSERT_FALSE(fastName.isEmpty());
    ASSERT_FALSE(odDgFindRscFont(fastName).isNull());
    // These must hold before the stop. Otherwise the checks after it would pass without anything
    // having been released.
    ASSERT_FALSE(OdDgRscFontMap::isAbsent());
    ASSERT_TRUE(odDgRscLineStyleMapExists());
    {
      // An inner start and stop leave the running library as it was.
      OdDgModuleScope inner;
    }
    EXPECT_FALSE(OdDgRscFontMap::isAbsent());
    EXPECT_TRUE(odDgRscLineStyleMapExists());
  }
  EXPECT_TRUE(OdDgRscFontMap::isAbsent());
  EXPECT_FALSE(odDgRscLineStyleMapExists());
  EXPECT_TRUE(odDgFindRscFont(fastName).isNull());
  // Pairs with the init call at the top. It comes last, after the final font lookup.
  odDgUninitRscFontClass();
}

#include "../dgn_testkit/DgnV8FilesFixture.h"

// Adds nothing to its base and only gives the drawing tests a suite name of their own.
class DgDimStyleFiles : public DgnV8FilesFixture
{
};

// Takes the dimension styles of real drawings and compares getters, block and rewritten record
// with the stored bytes.
TEST_F(DgDimStyleFiles, StoredStylesReadAsStylesAndWriteBackAsStored)
{
  int styles = 0;
  forEachOfType(95, [&](OdDgElement& e) {
    // Type 95 is shared by several kinds of table record. The return leaves only this call of the
    // lambda, so the walk goes on with the next element.
    if (e.getElementSubType() != 5)
      return;
    ++styles;
    OdDgDimStyleTableRecord* style = dynamic_cast<OdDgDimStyleTableRecord*>(&e);
    // A failing ASSERT inside the lambda likewise ends the check of this one element, not the
    // whole test.
    ASSERT_NE(style, nullptr);
    // The block fills the record up to its linkages.
    EXPECT_EQ(e.header().attributeStart(), kHeader + OdDgDimStyleTableRecord::kStyleDataSize);
    const OdDgByteArray& stored = e.recordBytes();
    const OdDgByteArray block = style->getStyleData();
    ASSERT_EQ(block.size(), 728u);
    // The block handed out must be the stored bytes from record offset 36 on, with no field
    // converted on the way.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin() + kHeader));
    EXPECT_EQ(style->getEntryId(), u32At(stored, kHeader));
    EXPECT_EQ(style->getTextStyleEntryId(), u32At(stored, kHeader + 24));
    EXPECT_EQ(style->getToolTemplate(50), style->getToolTemplate(10));
    EXPECT_EQ(written(e), stored);
  });
  // Without a single style none of the checks above ran, so the test reports a skip and not a
  // success.
  if (styles == 0)
    GTEST_SKIP() << "no dimension style in the test drawings";
}

#include "database/DgHostAppServices.h"
#include "tags/DgTagElements.h"

namespace
{
// Turns the outcome of a call into a result code: the code of a thrown OdError, or eOk if nothing
// was thrown. An exception of another type is not caught and fails the test.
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
} // namespace

// Each row pairs a collection class with the kind of member it takes. The collections are made
// through their descriptors and so belong to no database.
TEST_F(DgNewRecords, ANewCollectionIsEmptyAndHoldsOnlyItsOwnKindOfMember)
{
  const struct
  {
    OdRxClass* (*collection)();
    OdRxClass* (*member)();
  } cases[] = {
    {&OdDgNonModelElementCollection::desc, &OdDgLevelTable::desc},
    {&OdDgPrintStyleTable::desc, &OdDgPrintStyleTableRecord::desc},
    {&OdDgModelTable::desc, &OdDgModel::desc},
    {&OdDgTagDefinitionSetTable::desc, &OdDgTagDefinitionSet::desc},
    {&OdDgElementTemplateTable::desc, &OdDgElementTemplate::desc},
    {&OdDgLinkSetTable::desc, &OdDgLinkSet::desc},
    {&OdDgColorBookTable::desc, &OdDgColorBook::desc},
    {&OdDgSharedCellDefinitionTable::desc, &OdDgSharedCellDefinition::desc},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(c.collection()->name()).c_str());
    OdDgNonDBROCollectionPtr made = OdDgNonDBROCollection::cast(c.collection()->create().get());
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->count(), 0u);
    // Both flags are tried in all four combinations. On an empty collection the iterator must be
    // done at once, whichever end it starts from.
    for (bool atStart : {true, false})
      for (bool skip : {true, false})
        EXPECT_TRUE(made->createIterator(atStart, skip)->done());
    EXPECT_TRUE(made->acceptsChildClass(c.member()));
    // The non-model collection is the exception that takes any element class, a line included. For
    // it the answer to a null class is left unchecked.
    const bool anything = c.collection == &OdDgNonModelElementCollection::desc;
    EXPECT_EQ(made->acceptsChildClass(OdDgLine3d::desc()), anything);
    EXPECT_FALSE(made->acceptsChildClass(nullptr) && !anything);
    // Nothing can be added where there is no database to add it to.
    OdDgElementPtr member = OdDgElement::cast(c.member()->create().get());
    // The member is of the accepted kind, so the refusal can only be about the absent database.
    EXPECT_EQ(codeOf([&] { made->add(member.get()); }), eNoDatabase);
    EXPECT_EQ(made->count(), 0u);
  }
}

// Goes through the ways an add can end: a null is ignored, a wrong class or a foreign database is
// refused, and a new element of the right class is taken in. The count is compared after each one.
TEST_F(DgNewRecords, AddingAnElementToACollectionChecksItsClassAndDatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgDatabasePtr other = services->createDatabase();
  OdDgNonDBROCollectionPtr books = db->getColorBookTable();
  ASSERT_FALSE(books.isNull());
  // Later counts are measured against this one, so the test does not depend on a new database
  // having no colour books.
  const OdUInt32 before = books->count();

  // A null element is passed over silently. An exception here would not be caught and would fail
  // the test.
  books->add(static_cast<OdDgElement*>(nullptr));
  EXPECT_EQ(books->count(), before);

  OdDgElementPtr line = OdDgLine3d::createObject();
  EXPECT_EQ(codeOf([&] { books->add(line.get()); }), eNotThatKindOfClass);
  // The class is checked before the line joins the database, so a refused element is left without
  // an id.
  EXPECT_TRUE(line->elementId().isNull());
  EXPECT_EQ(books->count(), before);

  // A book of another database stays out.
  OdDgElementPtr foreign = OdDgColorBook::createObject();
  // Puts the book into the second database first. It is of the right class, which leaves the
  // database as the only ground for refusal.
  other->addElement(foreign.get(), 0);
  EXPECT_EQ(codeOf([&] { books->add(foreign.get()); }), eWrongDatabase);
  EXPECT_EQ(books->count(), before);

  // A new book joins the database first, without an owner.
  OdDgElementPtr book = OdDgColorBook::createObject();
  books->add(book.get());
  ASSERT_FALSE(book->elementId().isNull());
  EXPECT_EQ(book->database(), db.get());
  EXPECT_TRUE(book->ownerId().isNull());
  EXPECT_EQ(books->count(), before + 1);
  EXPECT_TRUE(books->has(book->elementId()));
  // Indexes count from 0, so with n books before the add the new one is found at index n, the last
  // place.
  EXPECT_EQ(books->getAt(before), book->elementId());
}
