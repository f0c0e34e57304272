// Schema description items and their X-attribute: the item kinds by ids
// and database, the stored layouts of table and cell parameter items, and
// bytes of other kinds kept as they are.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototype.h"
#include "OdError.h"
#include "../dgn_testkit/ErrorOf.h"
#include "SchemaFixtures.h"

using namespace schematest;
using dgntest::errorOf;

namespace
{
// The 25 bytes hold the prototype id at 0, the schema id at 2, the mark at 4, header word 1 at 8
// and the null flags in the last four, from 21. Numbers are stored low byte first, so those flags
// read 0xFFFFFEF8.
const std::vector<OdUInt8> kTableHeader = {0, 0, 2, 0, 0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 5, 0, 0xF8, 0xFE, 0xFF, 0xFF};

// The 25 instance header bytes with these ids, then `item`.
OdBinaryData instance(OdUInt16 prototypeId, OdUInt16 schemaId, const std::vector<OdUInt8>& item)
{
  // Works on a copy, so the shared header keeps its ids. Each id is split low byte first:
  // prototype 7 becomes 7, 0.
  std::vector<OdUInt8> all = kTableHeader;
  all[0] = static_cast<OdUInt8>(prototypeId);
  all[1] = static_cast<OdUInt8>(prototypeId >> 8);
  all[2] = static_cast<OdUInt8>(schemaId);
  all[3] = static_cast<OdUInt8>(schemaId >> 8);
  all.insert(all.end(), item.begin(), item.end());
  return bytes(all);
}

// Reads straight into a new attribute instead of going through the registry. The database is
// optional, but it takes part in choosing the item kind, so the same bytes can give different
// kinds with and without it.
OdDgSchemaDescriptionXAttributePtr readAttribute(const OdBinaryData& data, OdDgDatabase* db = nullptr)
{
  OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
  x->readRawData(data, db);
  return x;
}

std::vector<OdUInt8> written(const OdDgSchemaDescriptionItem& item)
{
  OdBinaryData d;
  item.writeData(d);
  return vec(d);
}

} // namespace

TEST(SchemaDescription, ANewAttributeWritesOnlyOnceItHasAnItem)
{
  OdDgModuleScope module;
  OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
  EXPECT_EQ(0xEC5C0000u, x->getHandlerId());
  EXPECT_EQ(0u, x->getItemType());
  // Filled beforehand to show both behaviours: without an item the write leaves the buffer alone,
  // and with one it replaces the whole content, so the two sevens are gone from the later result.
  OdBinaryData out = bytes({7, 7});
  x->writeRawData(out);
  EXPECT_EQ(std::vector<OdUInt8>({7, 7}), vec(out));

  OdDgSchemaDescriptionItemPtr item = OdDgSchemaDescriptionItem::createByType(1);
  x->setItem(item);
  EXPECT_EQ(1u, x->getItemType());
  EXPECT_EQ(item.get(), x->getItem().get());
  x->writeRawData(out);
  std::vector<OdUInt8> expected = kTableHeader;
  // Entry kind 2 at byte 4, the 24-byte block from 8, the name's start and end at 32 and 36, then
  // a bare terminator. Offsets count from four bytes before the item: 44 means byte 40 here, and
  // 46 - 4 = 42 is the item's size.
  const std::vector<OdUInt8> itemBytes = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x54, 0, 0x79, 0, 0x70,
                                          0, 0x65, 0, 0x2E, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 46, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), itemBytes.begin(), itemBytes.end());
  EXPECT_EQ(expected, vec(out));
  // The item itself keeps its empty block.
  EXPECT_TRUE(OdDgTableSchemaDescriptionItem::cast(item.get())->getBlock().isEmpty());
}

TEST(SchemaDescription, TheKindFollowsTheIdsAndTheDatabase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // The schema made here has id 2 in each call, so the cases below vary only the index, the schema
  // name and the ids asked for.
  auto addPrototype = [&](OdUInt16 index, const wchar_t* name, const wchar_t* schemaName) {
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
    p->setIndex(index);
    p->setName(name);
    OdDgPrototypeSchema s(2, schemaName);
    p->setSchema(s);
    db->getPrototypeElementTable()->add(p.get());
  };
  addPrototype(7, L"DgnComponentSchema", L"DgnParameterValuesContainer");
  addPrototype(8, L"DgnComponentSchema", L"dgnparametervaluescontainer");
  addPrototype(4, L"DgnComponentSchema", L"DgnParameterValuesContainer");

  OdDgCellParamSchemaDescriptionItemPtr param = OdDgCellParamSchemaDescriptionItem::createObject();
  param->setName(L"N");
  OdBinaryData paramBytes;
  param->writeData(paramBytes);
  const std::vector<OdUInt8> tableItem(written(*OdDgSchemaDescriptionItem::createByType(1)));
  const struct
  {
    OdUInt16 prototypeId, schemaId;
    bool withDatabase;
    // Prototype 0 with schema 2 is the table kind even without a database. The pair 7/2 is a cell
    // parameter only when the database can be consulted; without it the same ids give kind 0, as
    // does 7/5, where only the schema id differs.
    OdUInt32 kind;
  } cases[] = {
    {0, 2, false, 1}, {0, 3, false, 0}, {7, 2, true, 2}, {7, 2, false, 0},
    {8, 2, true, 0},  {4, 2, true, 0},  {7, 5, true, 0}, {9, 2, true, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.prototypeId << "/" << c.schemaId << " db " << c.withDatabase);
    // Prototype 0 gets the table item's bytes, all others the parameter bytes. Case 0/3 thus
    // carries a well-formed table item and still reads as kind 0, which shows that the ids decide
    // and not the content.
    const std::vector<OdUInt8>& item = c.kind == 1 || c.prototypeId == 0 ? tableItem : vec(paramBytes);
    OdDgSchemaDescriptionXAttributePtr x = readAttribute(instance(c.prototypeId, c.schemaId, item),
                                                         c.withDatabase ? db.get() : nullptr);
    EXPECT_EQ(c.kind, x->getItemType());
    if (c.kind == 0)
    {
      OdDgProxySchemaDescriptionItemPtr proxy = OdDgProxySchemaDescriptionItem::cast(x->getItem().get());
      ASSERT_FALSE(proxy.isNull());
      EXPECT_EQ(c.prototypeId, proxy->getPrototypeId());
      // The proxy holds the bytes after the 25-byte header; the header's ids are reached through
      // the proxy's own getters.
      EXPECT_EQ(item, vec(proxy->getData()));
    }
    if (c.kind == 2)
      EXPECT_EQ(OdString(L"N"), OdDgCellParamSchemaDescriptionItem::cast(x->getItem().get())->getName());
    // Written back, every kind gives the bytes it was read from.
    OdBinaryData back;
    x->writeRawData(back);
    EXPECT_EQ(vec(instance(c.prototypeId, c.schemaId, item)), vec(back));
  }
}

TEST(SchemaDescription, TheHeaderIsTakenUncheckedAndShortBytesAreKept)
{
  OdDgModuleScope module;
  OdBinaryData odd = instance(0, 2, written(*OdDgSchemaDescriptionItem::createByType(1)));
  odd[4] = 0x11;  // another mark
  odd[8] = 9;     // header word 1
  odd[21] = 0;    // null flags
  OdDgSchemaDescriptionXAttributePtr x = readAttribute(odd);
  EXPECT_EQ(9u, x->getHeaderWord1());
  // Clearing byte 21 turns 0xFFFFFEF8 into 0xFFFFFE00, which confirms that this byte is the lowest
  // of the flags.
  EXPECT_EQ(0xFFFFFE00u, x->getNullFlags());
  OdBinaryData back;
  x->writeRawData(back);
  EXPECT_EQ(vec(odd), vec(back));

  // The whole attribute is 25 + 42 = 67 bytes. The cuts at 0, 10 and 24 end within the header; 30
  // and 60 leave a full header with only 5 and 35 bytes of the item.
  for (OdUInt32 cut : {0u, 10u, 24u, 30u, 60u})
  {
    SCOPED_TRACE(cut);
    OdBinaryData shortened = odd;
    shortened.resize(cut);
    OdDgSchemaDescriptionXAttributePtr damaged;
    // Truncated data must not raise an error here: the attribute reports itself unreadable and
    // holds on to the bytes. Reading an item directly is stricter and does fail past the end.
    EXPECT_EQ(eOk, errorOf([&] { damaged = readAttribute(shortened); }));
    ASSERT_FALSE(damaged.isNull());
    EXPECT_FALSE(damaged->isReadable());
    EXPECT_EQ(0u, damaged->getItemType());
    // The single byte must be replaced by the kept ones, even at a cut of 0, where the result is
    // empty. A new attribute without an item differs: it leaves the buffer as it finds it.
    OdBinaryData kept = bytes({1});
    damaged->writeRawData(kept);
    EXPECT_EQ(vec(shortened), vec(kept));
  }
}

TEST(SchemaDescription, TableItemsStoreTheirPropertyFields)
{
  OdDgModuleScope module;
  struct Case
  {
    OdUInt32 kind, valueType;
    OdUInt8 byte8;
  };
  // Byte 8 is expected to be 2 for kind 4 with value type 0, and 1 for the other two combinations.
  for (const Case& c : {Case{1, 5, 1}, Case{4, 0, 2}, Case{4, 9, 1}})
  {
    // Gives each case its own number in a failure message: 105, 400 and 409.
    SCOPED_TRACE(c.kind * 100 + c.valueType);
    OdDgTableSchemaDescriptionItemPtr item = OdDgTableSchemaDescriptionItem::createObject();
    item->setEntryKind(c.kind);
    item->setValueType(c.valueType);
    item->setValueOffset(12);
    item->setParentIndex(3);
    item->setItemFlag(true);
    // Bit 32, the lowest one that no longer fits in a 32-bit word, so the upper half of the mask
    // has to be used.
    item->setNullBit(0x100000000ull);
    item->setName(L"Width");
    const std::vector<OdUInt8> d = written(*item);
    // Forty fixed bytes, then "Width" as five two-byte characters and a terminator, 12 bytes in
    // all.
    ASSERT_EQ(40u + 12u, d.size());
    EXPECT_EQ(c.byte8, d[8]);
    EXPECT_EQ(c.valueType, static_cast<OdUInt32>(d[9] | (d[10] << 8)));
    EXPECT_EQ(4u, u32At(bytes(d), 16) & 4u);  // the upper half of the mask
    // The bit is stored relative to its half: bit 32 becomes 1 in this word, and the flag 4 in the
    // word before says that the upper half is meant.
    EXPECT_EQ(1u, u32At(bytes(d), 20));
    EXPECT_EQ(4u, u32At(bytes(d), 24));
    EXPECT_EQ(44u, u32At(bytes(d), 32));
    // The name runs from offset 44 for 12 bytes to 56, again four more than the 52 bytes written.
    EXPECT_EQ(56u, u32At(bytes(d), 36));
    OdDgTableSchemaDescriptionItemPtr back = OdDgTableSchemaDescriptionItem::createObject();
    back->readData(bytes(d));
    EXPECT_EQ(c.kind, back->getEntryKind());
    EXPECT_EQ(c.valueType, back->getValueType());
    EXPECT_EQ(12u, back->getValueOffset());
    EXPECT_EQ(3, back->getParentIndex());
    EXPECT_TRUE(back->getItemFlag());
    EXPECT_EQ(0x100000000ull, back->getNullBit());
    EXPECT_EQ(OdString(L"Width"), back->getName());
    EXPECT_FALSE(back->getIsRaw());
    EXPECT_EQ(d, written(*back));
  }
  OdDgTableSchemaDescriptionItemPtr bits = OdDgTableSchemaDescriptionItem::createObject();
  bits->setNullBit(0x100000000ull);
  EXPECT_EQ(4u, bits->getNullBitWord() & 4u);
  EXPECT_EQ(0x100000000ull, bits->getNullBit());
  // Going back to a bit of the lower half must also clear the flag 4; left set, the value would be
  // read as an upper-half bit.
  bits->setNullBit(0x80);
  EXPECT_EQ(0u, bits->getNullBitWord() & 4u);
  EXPECT_EQ(0x80u, bits->getNullBit());
}

TEST(SchemaDescription, EntriesOfOtherKindsAndOddBlocksComeBackAsTheyWere)
{
  OdDgModuleScope module;
  // Entry kind 7 is not one the item takes apart, so what follows the first eight bytes is kept as
  // raw data and written back unchanged.
  const std::vector<OdUInt8> seven = {1, 0, 0, 0, 7, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  OdDgTableSchemaDescriptionItemPtr raw = OdDgTableSchemaDescriptionItem::createObject();
  raw->readData(bytes(seven));
  EXPECT_TRUE(raw->getIsRaw());
  EXPECT_EQ(std::vector<OdUInt8>({0xAA, 0xBB, 0xCC}), vec(raw->getRawData()));
  EXPECT_EQ(seven, written(*raw));

  // A null-flags entry with a stored block of its own keeps it; the name
  // is read between the offsets it gives.
  std::vector<OdUInt8> header = {0, 0, 0, 0, 2, 0, 0, 0};
  // The values 1 to 24 make every block byte distinct and leave no marks in it, so an exact copy
  // on writing proves that a block of full size read from data is not touched up.
  for (int i = 0; i < 24; ++i)
    header.push_back(static_cast<OdUInt8>(i + 1));
  // The name's span is 44 to 50: "A", "B" and the terminator, two bytes each.
  const std::vector<OdUInt8> tail = {44, 0, 0, 0, 50, 0, 0, 0, 'A', 0, 'B', 0, 0, 0};
  header.insert(header.end(), tail.begin(), tail.end());
  OdDgTableSchemaDescriptionItemPtr flags = OdDgTableSchemaDescriptionItem::createObject();
  flags->readData(bytes(header));
  EXPECT_EQ(OdString(L"AB"), flags->getName());
  EXPECT_EQ(header, written(*flags));
  // A block of another size is brought to 24 bytes with its marks.
  OdDgTableSchemaDescriptionItemPtr shortBlock = OdDgTableSchemaDescriptionItem::createObject();
  // Three bytes are too few: they land at 8 to 10, zeros fill up from 11, and the marks go in from
  // byte 16. The item's own block stays three bytes long.
  shortBlock->setBlock(bytes({9, 9, 9}));
  const std::vector<OdUInt8> d = written(*shortBlock);
  EXPECT_EQ(9, d[8]);
  EXPECT_EQ(0, d[11]);
  EXPECT_EQ(0x54, d[16]);
  EXPECT_EQ(0x2E, d[24]);
  EXPECT_EQ(3u, shortBlock->getBlock().size());
  // A longer block is cut to 24 bytes; only the marks' own bytes change.
  std::vector<OdUInt8> longBlock(30);
  for (std::size_t i = 0; i < longBlock.size(); ++i)
    longBlock[i] = static_cast<OdUInt8>(0xA0 + i);
  OdDgTableSchemaDescriptionItemPtr cut = OdDgTableSchemaDescriptionItem::createObject();
  cut->setBlock(bytes(longBlock));
  const std::vector<OdUInt8> c = written(*cut);
  const std::vector<OdUInt8> marks = {0x54, 0x79, 0x70, 0x65, 0x2E};
  for (std::size_t i = 0; i < 24; ++i)
  {
    // The marks sit at the even block positions 8 to 16, and the bytes between them keep the
    // caller's values. Position 10 holds 0x79, while position 9 still holds 0xA9.
    const bool mark = i >= 8 && i <= 16 && i % 2 == 0;
    EXPECT_EQ(mark ? marks[(i - 8) / 2] : longBlock[i], c[8 + i]) << "block byte " << i;
  }
  // The name's start has not moved, so the 30-byte block really was cut and did not push the
  // following fields along.
  EXPECT_EQ(44u, u32At(bytes(c), 32));
  // A name end before its start reads no name rather than past the data.
  std::vector<OdUInt8> backwards = header;
  // Byte 36 is the low byte of the name's end, so the end drops from 50 to 10, below the start of
  // 44.
  backwards[36] = 10;
  OdDgTableSchemaDescriptionItemPtr none = OdDgTableSchemaDescriptionItem::createObject();
  none->readData(bytes(backwards));
  EXPECT_TRUE(none->getName().isEmpty());
  // An end past the data fails.
  std::vector<OdUInt8> overrun = header;
  // Setting the second byte of the end gives 0x1032, or 4146, in an item of 46 bytes.
  overrun[37] = 0x10;
  EXPECT_EQ(eEndOfFile, errorOf([&] { OdDgTableSchemaDescriptionItem::createObject()->readData(bytes(overrun)); }));
}

TEST(SchemaDescription, CellParametersWriteOnlyTheStringsThatMatter)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::function<void(OdDgCellParamSchemaDescriptionItem&)> fill;
    std::vector<OdUInt32> offsets;
  };
  // The six offsets are the starts of name, value, label, extended type and unit, then the end. An
  // empty string takes a two-byte terminator only if a later one has text. "X" alone therefore
  // ends at 40, while a lone unit has four bare terminators before it, at 36, 38, 40 and 42.
  const Case cases[] = {
    {"a name", [](OdDgCellParamSchemaDescriptionItem& p) { p.setName(L"X"); }, {36, 40, 40, 40, 40, 40}},
    {"only a unit", [](OdDgCellParamSchemaDescriptionItem& p) { p.setUnit(L"mm"); }, {36, 38, 40, 42, 44, 50}},
    {"everything", [](OdDgCellParamSchemaDescriptionItem& p) {
       // The spans are 8 bytes for "Len", 8 for "2.5", 4 for "L", 18 for "Distance" and 4 for "m",
       // leading from 36 to 78.
       p.setName(L"Len");
       p.setValue(L"2.5");
       p.setLabel(L"L");
       p.setExtendType(L"Distance");
       p.setUnit(L"m");
       p.setAdhocType(3);
       p.setIsReadOnly(true);
       p.setIsVisible(false);
       p.setDefinitionScope(true);
       p.setMetaHidden(true);
     }, {36, 44, 52, 56, 74, 78}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgCellParamSchemaDescriptionItemPtr item = OdDgCellParamSchemaDescriptionItem::createObject();
    c.fill(*item);
    const std::vector<OdUInt8> d = written(*item);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(c.offsets[i], u32At(bytes(d), 8 + 4 * i));
    // The stored offsets count from four bytes before the item, so the last one exceeds the size
    // by four.
    EXPECT_EQ(c.offsets[5] - 4, d.size());
    OdDgCellParamSchemaDescriptionItemPtr back = OdDgCellParamSchemaDescriptionItem::createObject();
    back->readData(bytes(d));
    EXPECT_EQ(item->getName(), back->getName());
    EXPECT_EQ(item->getValue(), back->getValue());
    EXPECT_EQ(item->getLabel(), back->getLabel());
    EXPECT_EQ(item->getExtendType(), back->getExtendType());
    EXPECT_EQ(item->getUnit(), back->getUnit());
    EXPECT_EQ(item->getAdhocType(), back->getAdhocType());
    EXPECT_EQ(item->getIsReadOnly(), back->getIsReadOnly());
    EXPECT_EQ(item->getIsVisible(), back->getIsVisible());
    EXPECT_EQ(item->getDefinitionScope(), back->getDefinitionScope());
    EXPECT_EQ(item->getMetaHidden(), back->getMetaHidden());
    EXPECT_EQ(d, written(*back));
  }
  OdDgCellParamSchemaDescriptionItemPtr fresh = OdDgCellParamSchemaDescriptionItem::createObject();
  EXPECT_EQ(1, fresh->getAdhocType());
  EXPECT_TRUE(fresh->getIsVisible());
  EXPECT_EQ(2u, fresh->getType());
  // Any non-zero byte is a set flag.
  std::vector<OdUInt8> d = written(*fresh);
  // Byte 5 holds the opposite of getIsVisible: non-zero hides the parameter. The value 0x40 shows
  // that the byte is not compared with 1.
  d[5] = 0x40;
  OdDgCellParamSchemaDescriptionItemPtr hidden = OdDgCellParamSchemaDescriptionItem::createObject();
  hidden->readData(bytes(d));
  EXPECT_FALSE(hidden->getIsVisible());
}

TEST(SchemaDescription, CellParametersSetAfterReadingWriteEveryStringFromItsCharacters)
{
  OdDgModuleScope module;
  // Name "N", an empty value and label stored as bare terminators, an
  // extended type "D" whose span runs on past its terminator, unit "u".
  std::vector<OdUInt8> d = {1, 0, 0, 0, 0, 0, 0, 0};
  // Each offset is written low byte first. The strings span 36 to 54, which matches the 18 bytes
  // that follow.
  for (OdUInt32 at : {36u, 40u, 42u, 44u, 50u, 54u})
    for (int i = 0; i < 4; ++i)
      d.push_back(static_cast<OdUInt8>(at >> (8 * i)));
  const std::vector<OdUInt8> strings = {'N', 0, 0, 0, 0, 0, 0, 0, 'D', 0, 0, 0, 'x', 0, 'u', 0, 0, 0};
  d.insert(d.end(), strings.begin(), strings.end());
  struct Case
  {
    const char* what;
    std::function<void(OdDgCellParamSchemaDescriptionItem&)> edit;
    std::vector<OdUInt32> offsets;
  };
  const Case cases[] = {
    // The empty strings before the unit still take their terminators; the
    // type loses the bytes behind its own.
    {"a unit set anew", [](OdDgCellParamSchemaDescriptionItem& p) { p.setUnit(L"mm"); }, {36, 40, 42, 44, 48, 54}},
    // With the unit gone, nothing after the type: the empty value and
    // label read count as empty, the type ends the strings.
    {"the unit emptied", [](OdDgCellParamSchemaDescriptionItem& p) { p.setUnit(OdString()); }, {36, 40, 42, 44, 48, 48}},
    {"the type emptied too", [](OdDgCellParamSchemaDescriptionItem& p) {
       // With type and unit both empty the name is the last string with text, so the value and
       // label lose their terminators as well and all later offsets fall on 40.
       p.setUnit(OdString());
       p.setExtendType(OdString());
     }, {36, 40, 40, 40, 40, 40}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgCellParamSchemaDescriptionItemPtr p = OdDgCellParamSchemaDescriptionItem::createObject();
    p->readData(bytes(d));
    EXPECT_EQ(OdString(L"D"), p->getExtendType());
    EXPECT_TRUE(p->getValue().isEmpty());
    // Before any edit the item writes the stored spans, including the bytes behind the type's
    // terminator that getExtendType does not show.
    EXPECT_EQ(d, written(*p));
    // One setter is enough to have all the strings laid out anew: in the first case only the unit
    // is set, yet the type shrinks from 6 bytes to 4.
    c.edit(*p);
    const std::vector<OdUInt8> again = written(*p);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(c.offsets[i], u32At(bytes(again), 8 + 4 * i)) << "offset " << i;
    EXPECT_EQ(c.offsets[5] - 4, again.size());
    OdDgCellParamSchemaDescriptionItemPtr back = OdDgCellParamSchemaDescriptionItem::createObject();
    back->readData(bytes(again));
    EXPECT_EQ(p->getName(), back->getName());
    EXPECT_EQ(p->getExtendType(), back->getExtendType());
    EXPECT_EQ(p->getUnit(), back->getUnit());
  }
}

TEST(SchemaDescription, CellParametersKeepBytesLeftBehindTheirStrings)
{
  OdDgModuleScope module;
  // A value "2" whose stored span runs on past its terminator, and flag
  // bytes other than 0 and 1, as drawings hold them.
  std::vector<OdUInt8> d = {3, 0, 0, 0, 0x80, 0, 0x30, 0};
  for (OdUInt32 at : {36u, 40u, 48u, 48u, 48u, 48u})
    for (int i = 0; i < 4; ++i)
      d.push_back(static_cast<OdUInt8>(at >> (8 * i)));
  // The value's span runs from 40 to 48: "2" and its terminator take four bytes, and four more are
  // left behind them.
  const std::vector<OdUInt8> strings = {'N', 0, 0, 0, '2', 0, 0, 0, '9', 0, '9', 0};
  d.insert(d.end(), strings.begin(), strings.end());
  OdDgCellParamSchemaDescriptionItemPtr p = OdDgCellParamSchemaDescriptionItem::createObject();
  p->readData(bytes(d));
  EXPECT_EQ(OdString(L"2"), p->getValue());
  EXPECT_TRUE(p->getIsReadOnly());
  EXPECT_TRUE(p->getDefinitionScope());
  EXPECT_EQ(d, written(*p));
  // A string set anew is written as it is now.
  p->setValue(L"3");
  // The flag already reads true, yet setting it replaces the stored 0x80 with a plain 1.
  p->setIsReadOnly(true);
  const std::vector<OdUInt8> again = written(*p);
  EXPECT_EQ(1, again[4]);
  // The word at 16 is the label's start. It moves from 48 to 44 because the value now takes only
  // "3" and its terminator.
  EXPECT_EQ(44u, u32At(bytes(again), 16));
  OdDgCellParamSchemaDescriptionItemPtr back = OdDgCellParamSchemaDescriptionItem::createObject();
  back->readData(bytes(again));
  EXPECT_EQ(OdString(L"3"), back->getValue());
  EXPECT_EQ(OdString(L"N"), back->getName());
}
