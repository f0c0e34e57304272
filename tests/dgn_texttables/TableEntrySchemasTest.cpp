// The small schemas of a text table (rows, columns, merges, fills,
// symbologies, edge runs): their fixed records, the choice between those
// and the prototype's named values, and their null-flags words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "module/DgModule.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
// Pairs of an item's name and its type code. In these tests code 5 carries a 32-bit integer, 4 a
// double and 2 a boolean.
typedef std::vector<std::pair<const wchar_t*, OdInt32>> Items;

// Names, types and order together make the standard shape. Changing one of them, as later tests
// do, sends a schema from its fixed record to the named values.
const Items kRowItems = {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}};
const Items kColumnItems = {{L"Index", 5}, {L"WidthLock", 2}, {L"Width", 4}};
const Items kMergeItems = {{L"RowIndex", 5}, {L"ColIndex", 5}, {L"RowCount", 5}, {L"ColCount", 5}};

// The 21-byte head of a fixed record.
std::vector<OdUInt8> head(OdUInt16 prototypeId, OdUInt16 schemaId, OdUInt32 word1, OdUInt32 word2)
{
  // Built byte by byte, low byte first, so the expected bytes do not depend on the schema code
  // under test. The sizes add up as 2 + 2 + 2 + 2 + 4 + 4 + 5 = 21.
  std::vector<OdUInt8> b;
  // Takes a 32-bit value but stores just its low 16 bits, so a long word is written with two
  // calls: the word itself, then the word shifted down by 16.
  auto u16 = [&](OdUInt32 v) {
    b.push_back(static_cast<OdUInt8>(v));
    b.push_back(static_cast<OdUInt8>(v >> 8));
  };
  u16(prototypeId);
  u16(schemaId);
  // The mark takes bytes 4 and 5, stored as DA EC, and the version bytes 6 and 7.
  // MarkAndVersionAreNotCompared overwrites them at these offsets.
  u16(0xECDA);
  u16(1);
  u16(word1);
  u16(word1 >> 16);
  u16(word2);
  u16(word2 >> 16);
  for (OdUInt8 c : {0, 0, 0, 5, 0})
    b.push_back(c);
  return b;
}

void putU32(std::vector<OdUInt8>& b, OdUInt32 v)
{
  // Lowest byte first: 0xFFFFFFF8 becomes F8 FF FF FF.
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

void putDouble(std::vector<OdUInt8>& b, double d)
{
  OdUInt64 bits;
  // Copying the bits keeps NaN, infinite and subnormal values exactly as given, which the
  // checked-doubles test relies on.
  std::memcpy(&bits, &d, 8);
  putU32(b, static_cast<OdUInt32>(bits));
  putU32(b, static_cast<OdUInt32>(bits >> 32));
}

// A fixed row or column record: index, lock byte, size.
OdBinaryData sizeRecord(OdUInt16 schemaId, OdUInt32 flags, OdInt32 index, OdUInt8 lock, double size)
{
  // Prototype id 1 and head words 2 and 5 are what a new schema holds, so the result compares
  // directly with an untouched schema's data. The lock is a raw byte so that tests can also store
  // values other than 0 and 1.
  std::vector<OdUInt8> b = head(1, schemaId, 2, 5);
  putU32(b, flags);
  putU32(b, static_cast<OdUInt32>(index));
  b.push_back(lock);
  putDouble(b, size);
  return bytes(b);
}
} // namespace

TEST(TableEntrySchemas, ClassesCreateWorkingSchemasOfTheirKinds)
{
  OdDgModuleScope module;
  const struct
  {
    OdRxClass* cls;
    // Serves as both type and schema id: until a prototype with a matching layout is applied, a
    // schema's id is simply its kind.
    OdUInt32 kind;
    OdUInt32 recordSize;
    // The word as held and the word as written differ for rows and columns. They hold 0 and form
    // the written word from the lock: a new row, which is locked, writes 0xFFFFFFF8.
    OdUInt32 nullFlags;
    OdUInt32 writtenFlags;
  } cases[] = {
    {OdDgRowTableElementSchema::desc(), 6, 38, 0, 0xFFFFFFF8u},
    {OdDgColumnTableElementSchema::desc(), 2, 38, 0, 0xFFFFFFFAu},
    {OdDgMergeDataTableElementSchema::desc(), 5, 41, 0xFFFFFFF0u, 0xFFFFFFF0u},
    {OdDgFillTableElementSchema::desc(), 4, 33, 0xFFFFFFFCu, 0xFFFFFFFCu},
    {OdDgSymbologyTableElementSchema::desc(), 7, 42, 0xFFFFFFE0u, 0xFFFFFFE0u},
    {OdDgEdgeRunTableElementSchema::desc(), 3, 45, 0xFFFFFFE0u, 0xFFFFFFE0u},
  };
  for (const auto& c : cases)
  {
    OdDgPrototypeBasedElementSchemaPtr s = OdDgPrototypeBasedElementSchema::cast(c.cls->create());
    ASSERT_FALSE(s.isNull());
    EXPECT_TRUE(s->isKindOf(c.cls));
    EXPECT_EQ(c.kind, s->getType());
    EXPECT_EQ(c.kind, s->getSchemaId());
    EXPECT_EQ(1, s->getPrototypeId());
    EXPECT_EQ(2u, s->getHeaderWord1());
    EXPECT_EQ(5u, s->getHeaderWord2());
    EXPECT_EQ(c.nullFlags, s->getNullFlags());
    const OdBinaryData d = s->getData();
    EXPECT_EQ(c.recordSize, d.size());
    EXPECT_EQ(head(1, static_cast<OdUInt16>(c.kind), 2, 5), std::vector<OdUInt8>(d.getPtr(), d.getPtr() + 21));
    // The null-flags word follows straight after the 21-byte head.
    EXPECT_EQ(c.writtenFlags, u32At(d, 21));
  }
}

TEST(RowColumnMergeSchemas, NewMergeDataHoldsOneCell)
{
  OdDgMergeDataTableElementSchemaPtr m = OdDgMergeDataTableElementSchema::createObject();
  EXPECT_EQ(0, m->getRowIndex());
  EXPECT_EQ(0, m->getColIndex());
  EXPECT_EQ(1, m->getRowCount());
  EXPECT_EQ(1, m->getColCount());
  EXPECT_EQ(0xFFFFFFF0u, m->getNullFlags());
  m->setRowIndex(3);
  // A negative index must survive as a signed value: -2 is stored as 0xFFFFFFFE and read back as
  // -2.
  m->setColIndex(-2);
  m->setRowCount(4);
  m->setColCount(7);
  const OdBinaryData d = m->getData();
  ASSERT_EQ(41u, d.size());
  // The head plus five words, the first being the null flags: 21 + 5 * 4 = 41 bytes.
  std::vector<OdUInt8> expected = head(1, 5, 2, 5);
  for (OdUInt32 v : {0xFFFFFFF0u, 3u, static_cast<OdUInt32>(-2), 4u, 7u})
    putU32(expected, v);
  EXPECT_EQ(expected, vec(d));
  OdDgMergeDataTableElementSchemaPtr back = OdDgMergeDataTableElementSchema::createObject();
  back->setData(d);
  EXPECT_EQ(3, back->getRowIndex());
  EXPECT_EQ(-2, back->getColIndex());
  EXPECT_EQ(4, back->getRowCount());
  EXPECT_EQ(7, back->getColCount());
}

TEST(RowColumnMergeSchemas, WithoutStandardSchemaTheFixedRecordKeepsIdsAndWords)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // This prototype has a layout, but none for rows, and its index 9 differs from the schema's
  // prototype id 1. Had the id been taken over regardless, the check for 1 below would fail.
  OdDgTablePrototypeData noRows = prototypeWith(9, {standardCellData(6)});
  // Both entries are cast to one pointer type because a braced list in a range-for needs elements
  // of a single type; a bare nullptr would not match.
  for (const OdDgTablePrototypeData* data : {static_cast<const OdDgTablePrototypeData*>(nullptr),
                                             static_cast<const OdDgTablePrototypeData*>(&noRows)})
  {
    const OdDgPrototypeElementPtr p = schematest::prototypeElementOf(data);
    OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
    r->setIndex(4);
    r->setHeight(2.5);
    // Finding no row layout at all counts as a match for the fixed record, just like finding the
    // standard one.
    EXPECT_TRUE(r->checkPrototype(p));
    EXPECT_TRUE(r->applyPrototype(p));
    EXPECT_TRUE(r->isFixedLayout());
    EXPECT_EQ(1, r->getPrototypeId());
    EXPECT_EQ(6, r->getSchemaId());
    // The lock byte is 1 because a new row is locked and the test never changes that; the word
    // 0xFFFFFFF8 follows from the same lock.
    EXPECT_EQ(vec(sizeRecord(6, 0xFFFFFFF8u, 4, 1, 2.5)), vec(r->getData()));
    // The base holds nothing on this road.
    EXPECT_EQ(0u, r->getPropertyCount());
  }
}

TEST(RowColumnMergeSchemas, StandardSchemaGivesItsIdsAndWords)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // The layout's id 3 replaces the row's starting id 6, and the second head word goes from 5 to 7.
  // The record itself stays in its fixed form of 38 bytes.
  const OdDgTablePrototypeData p = prototypeWith(1, {schemaOf(3, L"RowData", kRowItems)});
  OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
  EXPECT_TRUE(r->applyPrototype(schematest::prototypeElementOf(p)));
  EXPECT_EQ(3, r->getSchemaId());
  EXPECT_EQ(7u, r->getHeaderWord2());
  EXPECT_EQ(vec(sizeRecord(3, 0xFFFFFFF8u, 0, 1, 1.0)).size(), r->getData().size());
  const std::vector<OdUInt8> d = vec(r->getData());
  EXPECT_EQ(head(1, 3, 2, 7), std::vector<OdUInt8>(d.begin(), d.begin() + 21));

  // A schema id read as negative gives nothing: ids and words stay.
  const OdDgTablePrototypeData negative = prototypeWith(4, {schemaOf(0x8001, L"RowData", kRowItems)});
  OdDgRowTableElementSchemaPtr n = OdDgRowTableElementSchema::createObject();
  EXPECT_TRUE(n->applyPrototype(schematest::prototypeElementOf(negative)));
  EXPECT_TRUE(n->isFixedLayout());
  EXPECT_EQ(1, n->getPrototypeId());
  EXPECT_EQ(6, n->getSchemaId());
  EXPECT_EQ(5u, n->getHeaderWord2());
}

TEST(RowColumnMergeSchemas, OtherShapesTakeTheGenericRoad)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // Each case departs from the standard shape in one way: a changed type, an item too many or an
  // item missing. One such difference is enough to make checkPrototype() fail.
  const struct
  {
    const char* what;
    OdDgPrototypeSchema schema;
    std::function<OdDgPrototypeBasedElementSchemaPtr()> make;
  } cases[] = {
    {"row lock of type 5", schemaOf(3, L"RowData", {{L"Index", 5}, {L"HeightLock", 5}, {L"Height", 4}}),
     [] { return OdDgRowTableElementSchema::createObject(); }},
    {"row with an extra item", schemaOf(3, L"RowData", {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}, {L"X", 4}}),
     [] { return OdDgRowTableElementSchema::createObject(); }},
    {"column without its width", schemaOf(4, L"ColumnData", {{L"Index", 5}, {L"WidthLock", 2}}),
     [] { return OdDgColumnTableElementSchema::createObject(); }},
    {"merge of six items", schemaOf(7, L"MergeData", {{L"RowIndex", 5}, {L"ColIndex", 5}, {L"RowCount", 5},
                                                      {L"ColCount", 5}, {L"Extra", 5}}),
     [] { return OdDgMergeDataTableElementSchema::createObject(); }},
  };
  for (const auto& c : cases)
  {
    const OdDgTablePrototypeData p = prototypeWith(1, {c.schema});
    OdDgPrototypeBasedElementSchemaPtr s = c.make();
    EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(p))) << c.what;
    EXPECT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p))) << c.what;
    // applyPrototype() succeeds although checkPrototype() failed: a failed check chooses the form
    // of the record and is not an error.
    EXPECT_EQ(c.schema.getId(), s->getSchemaId()) << c.what;
    // The base's serialised form: its values follow the prototype's items.
    ASSERT_EQ(c.schema.getItemCount() - 1, s->getPropertyCount()) << c.what;
    // Starts at 1 because item 0 is not among the named values. That is also why the merge case
    // with five listed names speaks of six items.
    for (OdUInt32 i = 1; i < c.schema.getItemCount(); ++i)
      EXPECT_EQ(c.schema.getItemAt(i).getName(), s->getPropertyAt(i - 1).getName()) << c.what;
    // The word handed over as held (rows and columns hold 0, which the
    // fixed record never carries).
    EXPECT_EQ(s->getNullFlags(), u32At(s->getData(), 21)) << c.what;
    // A fresh schema that was never given a prototype writes its fixed record, so equal data would
    // mean that the named values had not been used.
    EXPECT_FALSE(s->getData() == OdDgPrototypeBasedElementSchemaPtr(c.make())->getData()) << c.what;
  }
}

TEST(RowColumnMergeSchemas, GenericRoadCarriesTheValuesBothWays)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // The row differs by an additional item, the merge just by the order of its four items. Either
  // is enough to leave the fixed record.
  const OdDgTablePrototypeData p = prototypeWith(
    1, {schemaOf(3, L"RowData", {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}, {L"FixedMinimumHeight", 4}}),
        schemaOf(7, L"MergeData", {{L"ColCount", 5}, {L"RowCount", 5}, {L"ColIndex", 5}, {L"RowIndex", 5}})});
  OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
  r->setIndex(9);
  r->setHeightLock(false);
  r->setHeight(52.5);
  // Must come after setHeightLock(), which resets the word to 0. Being nonzero, it is then written
  // as it stands instead of being formed from the lock.
  r->setNullFlags(0xFFFFFFF2u);
  // The fields are set first and the prototype applied after, so the record read below has to
  // carry 9, false and 52.5 through the named values.
  ASSERT_TRUE(r->applyPrototype(schematest::prototypeElementOf(p)));
  EXPECT_FALSE(r->isFixedLayout());
  OdDgRowTableElementSchemaPtr back = OdDgRowTableElementSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), r->getData()));
  EXPECT_EQ(9, back->getIndex());
  EXPECT_FALSE(back->getHeightLock());
  EXPECT_EQ(52.5, back->getHeight());
  EXPECT_EQ(0xFFFFFFF2u, back->getNullFlags());
  EXPECT_EQ(3, back->getSchemaId());
  // Read through the named values, written back the same way: the record
  // it was read from.
  EXPECT_FALSE(back->isFixedLayout());
  EXPECT_EQ(vec(r->getData()), vec(back->getData()));

  OdDgMergeDataTableElementSchemaPtr m = OdDgMergeDataTableElementSchema::createObject();
  // Four different values, so a mix-up shows. The layout lists ColCount first; reading by position
  // instead of by name would put 4 into the row index.
  m->setRowIndex(1);
  m->setColIndex(2);
  m->setRowCount(3);
  m->setColCount(4);
  ASSERT_TRUE(m->applyPrototype(schematest::prototypeElementOf(p)));
  OdDgMergeDataTableElementSchemaPtr mb = OdDgMergeDataTableElementSchema::createObject();
  ASSERT_TRUE(mb->readData(schematest::prototypeElementOf(p), m->getData()));
  EXPECT_EQ(1, mb->getRowIndex());
  EXPECT_EQ(2, mb->getColIndex());
  EXPECT_EQ(3, mb->getRowCount());
  EXPECT_EQ(4, mb->getColCount());
  EXPECT_EQ(0xFFFFFFF0u, mb->getNullFlags());
}

TEST(RowColumnMergeSchemas, GenericValuesOfAnotherKindOrMissingKeepTheField)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // "Height" stored as an integer, no "Index" at all.
  const OdDgTablePrototypeData p =
    prototypeWith(1, {schemaOf(3, L"RowData", {{L"HeightLock", 2}, {L"Height", 5}, {L"Other", 5}})});
  // A plain base schema writes the record, since the values are set by name and Height has to hold
  // an integer, which the row's own setter would not give.
  OdDgPrototypeBasedElementSchemaPtr writer = OdDgPrototypeBasedElementSchema::createObject();
  writer->setSchemaId(3);
  writer->setPrototypeId(1);
  ASSERT_TRUE(writer->applyPrototype(schematest::prototypeElementOf(p)));
  writer->setProperty(OdDgSchemaValue(L"Height", OdInt32(77)));
  writer->setProperty(OdDgSchemaValue(L"HeightLock", false));
  OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
  r->setIndex(5);
  r->setHeight(3.25);
  // The read succeeds even though the integer 77 does not fit Height and Index is missing. Those
  // two fields keep 3.25 and 5, while the lock, whose kind matches, changes from its initial true
  // to false.
  ASSERT_TRUE(r->readData(schematest::prototypeElementOf(p), writer->getData()));
  EXPECT_EQ(5, r->getIndex());
  EXPECT_EQ(3.25, r->getHeight());
  EXPECT_FALSE(r->getHeightLock());

  // A record of another prototype: the base refuses, the fields stay.
  const OdDgTablePrototypeData other = prototypeWith(2, {schemaOf(3, L"RowData", {{L"HeightLock", 2}, {L"Height", 5}})});
  OdDgRowTableElementSchemaPtr refused = OdDgRowTableElementSchema::createObject();
  refused->setIndex(8);
  EXPECT_FALSE(refused->readData(schematest::prototypeElementOf(other), writer->getData()));
  EXPECT_EQ(8, refused->getIndex());
  EXPECT_TRUE(refused->getHeightLock());
}

TEST(RowColumnMergeSchemas, NullFlagsOfTheRecordFollowTheLockWhileTheWordIsZero)
{
  // Bit 1 has opposite senses: it is set for an unlocked row and for a locked column, which gives
  // 0xFFFFFFFA, and clear otherwise, which gives 0xFFFFFFF8. A held word other than 0 is written
  // unchanged, even one like 7.
  const struct
  {
    bool column;
    bool lock;
    OdUInt32 held;
    OdUInt32 written;
  } cases[] = {
    {false, true, 0, 0xFFFFFFF8u}, {false, false, 0, 0xFFFFFFFAu},
    {true, true, 0, 0xFFFFFFFAu},  {true, false, 0, 0xFFFFFFF8u},
    {false, true, 0xFFFFFFF0u, 0xFFFFFFF0u}, {true, false, 7u, 7u},
  };
  for (const auto& c : cases)
  {
    OdDgPrototypeBasedElementSchemaPtr s;
    if (c.column)
    {
      OdDgColumnTableElementSchemaPtr col = OdDgColumnTableElementSchema::createObject();
      col->setWidthLock(c.lock);
      s = col;
    }
    else
    {
      OdDgRowTableElementSchemaPtr row = OdDgRowTableElementSchema::createObject();
      row->setHeightLock(c.lock);
      s = row;
    }
    // Has to follow the lock setters above, which would otherwise clear the held word again.
    if (c.held != 0)
      s->setNullFlags(c.held);
    EXPECT_EQ(c.written, u32At(s->getData(), 21)) << c.column << c.lock << c.held;
  }

  // Setting the lock resets the word; reading a record keeps it.
  OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
  r->setNullFlags(7);
  // A new row is already locked, so the reset does not depend on the lock changing its value.
  r->setHeightLock(true);
  EXPECT_EQ(0u, r->getNullFlags());
  r->setNullFlags(0xFFFFFF00u);
  // The record's own word 0xFFFFFFFA is not taken over, so 0xFFFFFF00 stays held. The lock is read
  // from its byte, not from the flags.
  r->setData(sizeRecord(6, 0xFFFFFFFAu, 2, 0, 4.0));
  EXPECT_EQ(0xFFFFFF00u, r->getNullFlags());
  EXPECT_FALSE(r->getHeightLock());
  OdDgColumnTableElementSchemaPtr c = OdDgColumnTableElementSchema::createObject();
  c->setNullFlags(3);
  c->setWidthLock(false);
  EXPECT_EQ(0u, c->getNullFlags());
}

TEST(RowColumnMergeSchemas, FixedRecordReadsItsValuesWithCheckedDoubles)
{
  const double subnormal = std::numeric_limits<double>::denorm_min();
  // NaN, both infinities and subnormal numbers are read as 0.0; an ordinary value comes back
  // exactly, which is why the comparison needs no tolerance.
  const struct
  {
    double stored;
    double read;
  } cases[] = {
    {std::numeric_limits<double>::quiet_NaN(), 0.0},
    {std::numeric_limits<double>::infinity(), 0.0},
    {-std::numeric_limits<double>::infinity(), 0.0},
    {subnormal, 0.0},
    {52.9166667, 52.9166667},
  };
  for (const auto& c : cases)
  {
    OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
    r->setData(sizeRecord(6, 0xFFFFFFF8u, 3, 2, c.stored));
    EXPECT_EQ(c.read, r->getHeight()) << c.stored;
    EXPECT_EQ(3, r->getIndex());
    // Any byte other than 0 is a set lock.
    EXPECT_TRUE(r->getHeightLock());
  }
}

TEST(RowColumnMergeSchemas, MarkAndVersionAreNotCompared)
{
  OdBinaryData record = sizeRecord(4, 0xFFFFFFF8u, 1, 0, 359.8333333);
  OdDgColumnTableElementSchemaPtr a = OdDgColumnTableElementSchema::createObject();
  a->setData(record);
  // Bytes 4 and 5 are the mark and byte 6 is the low byte of the version, turning 1 into 9. The
  // schema id in bytes 2 and 3 is left alone and must still be read as 4.
  record[4] = 0x12;
  record[5] = 0x34;
  record[6] = 9;
  OdDgColumnTableElementSchemaPtr b = OdDgColumnTableElementSchema::createObject();
  b->setData(record);
  EXPECT_EQ(a->getIndex(), b->getIndex());
  EXPECT_EQ(a->getWidth(), b->getWidth());
  EXPECT_EQ(4, b->getSchemaId());
  EXPECT_EQ(359.8333333, b->getWidth());
  EXPECT_FALSE(b->getWidthLock());
}

TEST(RowColumnMergeSchemas, ShortRecordsRaiseEndOfFile)
{
  const OdBinaryData full = sizeRecord(6, 0xFFFFFFF8u, 3, 1, 9.0);
  // Lengths 0, 4 and 20 end inside the head, 21 before the null flags, 25 before the index, 29
  // before the lock, and 37 one byte short of the full height.
  for (OdUInt32 n : {0u, 4u, 20u, 21u, 25u, 29u, 37u})
  {
    OdBinaryData cut;
    for (OdUInt32 i = 0; i < n; ++i)
      cut.push_back(full[i]);
    OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
    try
    {
      // With no prototype the record is read in its fixed form, so a missing byte shows up as an
      // exception and not as a return value of false.
      r->readData(nullptr, cut);
      ADD_FAILURE() << n << " bytes read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eEndOfFile, e.code()) << n;
    }
  }
  // The fields read before the end keep their new values.
  OdBinaryData cut;
  // Thirty bytes hold the head, the flags, the index and the lock, 21 + 4 + 4 + 1, and stop right
  // before the height, which therefore keeps its initial 1.0.
  for (OdUInt32 i = 0; i < 30; ++i)
    cut.push_back(full[i]);
  OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
  EXPECT_THROW(r->setData(cut), OdError);
  EXPECT_EQ(3, r->getIndex());
  EXPECT_TRUE(r->getHeightLock());
  EXPECT_EQ(1.0, r->getHeight());
}

namespace
{
const Items kFillItems = {{L"Key", 5}, {L"Color", 5}};
// Visible is the one item here stored as a single byte, so a symbology record cannot be built from
// 32-bit words alone.
const Items kSymbologyItems = {{L"Key", 5}, {L"Visible", 2}, {L"Color", 5}, {L"LineStyle", 5}, {L"Weight", 5}};
const Items kEdgeRunItems = {{L"HostType", 5}, {L"Host", 5}, {L"Start", 5}, {L"Span", 5}, {L"SymbKey", 5}};

// A fixed record of 32-bit words after the head.
OdBinaryData wordRecord(OdUInt16 schemaId, const std::vector<OdUInt32>& words)
{
  // The first word passed in is the null flags, followed by the fields in record order. Three
  // words give the 33 bytes of a fill.
  std::vector<OdUInt8> b = head(1, schemaId, 2, 5);
  for (OdUInt32 w : words)
    putU32(b, w);
  return bytes(b);
}

// The host type comes in as a plain integer so that tests can also use numbers outside the range 0
// to 3 found in the drawing.
OdDgEdgeRunTableElementSchemaPtr edgeRun(OdInt32 hostType, OdInt32 row, OdInt32 column)
{
  OdDgEdgeRunTableElementSchemaPtr e = OdDgEdgeRunTableElementSchema::createObject();
  e->setHostType(static_cast<OdDgEdgeRunTableElementSchema::HostType>(hostType));
  e->setRowIndex(row);
  e->setColIndex(column);
  return e;
}
} // namespace

TEST(FillSymbologyEdgeRunSchemas, NewFillWritesKeyOneAndColourZero)
{
  OdDgFillTableElementSchemaPtr f = OdDgFillTableElementSchema::createObject();
  EXPECT_EQ(1, f->getKey());
  EXPECT_EQ(0, f->getColor());
  // The words are the null flags 0xFFFFFFFC, key 1 and colour 0. The two low bits of the flags are
  // clear, one for each of the two values.
  EXPECT_EQ(vec(wordRecord(4, {0xFFFFFFFCu, 1, 0})), vec(f->getData()));
  f->setKey(3);
  f->setColor(256);
  OdDgFillTableElementSchemaPtr back = OdDgFillTableElementSchema::createObject();
  back->setData(f->getData());
  EXPECT_EQ(3, back->getKey());
  EXPECT_EQ(256, back->getColor());
}

TEST(FillSymbologyEdgeRunSchemas, SymbologyAbsentFlagsTravelInTheirBits)
{
  // Colour is bit 2, line style bit 3 and weight bit 4. In the first case 0xFFFFFFE0 gains 4 and 8
  // and becomes 0xFFFFFFEC. In the third, 0xFFFFFFFC loses all three bits. The last shows that the
  // other bits come from the held word.
  const struct
  {
    bool color, lineStyle, weight;
    OdUInt32 held;
    OdUInt32 written;
  } cases[] = {
    {true, true, false, 0xFFFFFFE0u, 0xFFFFFFECu},
    {false, false, true, 0xFFFFFFE0u, 0xFFFFFFF0u},
    {false, false, false, 0xFFFFFFFCu, 0xFFFFFFE0u},
    {true, false, false, 0xFFFFFF00u, 0xFFFFFF04u},
  };
  for (const auto& c : cases)
  {
    OdDgSymbologyTableElementSchemaPtr s = OdDgSymbologyTableElementSchema::createObject();
    s->setNullFlags(c.held);
    s->setColorAbsent(c.color);
    s->setLineStyleAbsent(c.lineStyle);
    s->setWeightAbsent(c.weight);
    s->setKey(2);
    s->setVisible(false);
    s->setColor(1008);
    s->setLineStyle(0x7FFFFFFF);
    s->setWeight(-1);
    const OdBinaryData d = s->getData();
    ASSERT_EQ(42u, d.size());
    EXPECT_EQ(c.written, u32At(d, 21));
    // Setting the word leaves the flags; the record's word sets them.
    EXPECT_EQ(c.held, s->getNullFlags());
    OdDgSymbologyTableElementSchemaPtr back = OdDgSymbologyTableElementSchema::createObject();
    back->setData(d);
    EXPECT_EQ(c.color, back->getColorAbsent());
    EXPECT_EQ(c.lineStyle, back->getLineStyleAbsent());
    EXPECT_EQ(c.weight, back->getWeightAbsent());
    // Unlike a row, a symbology takes over the word of the record it reads.
    EXPECT_EQ(c.written, back->getNullFlags());
    EXPECT_EQ(2, back->getKey());
    EXPECT_FALSE(back->getVisible());
    EXPECT_EQ(1008, back->getColor());
    EXPECT_EQ(0x7FFFFFFF, back->getLineStyle());
    EXPECT_EQ(-1, back->getWeight());
  }

  OdDgSymbologyTableElementSchemaPtr s = OdDgSymbologyTableElementSchema::createObject();
  // Bit 2 is set in this word, yet the colour flag stays false: only reading a record turns the
  // bits into flags.
  s->setNullFlags(0xFFFFFFE4u);
  EXPECT_FALSE(s->getColorAbsent());
  std::vector<OdUInt8> b = head(1, 7, 2, 5);
  putU32(b, 0xFFFFFFE4u);
  putU32(b, 0);
  b.push_back(7); // any byte other than 0 is visible
  for (int i = 0; i < 3; ++i)
    putU32(b, 0);
  // Set to false first, so that the true found below must come from the byte 7 in the record.
  s->setVisible(false);
  s->setData(bytes(b));
  EXPECT_TRUE(s->getColorAbsent());
  EXPECT_FALSE(s->getLineStyleAbsent());
  EXPECT_TRUE(s->getVisible());
}

TEST(FillSymbologyEdgeRunSchemas, EdgeRunHostAndStartFollowTheHostType)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // With row 4 and column 2, host types 1 and 3 store the column as host and the row as start; the
  // rest store the row as host. The odd values 5, 7 and -1 show that the choice compares with 1
  // and 3 and does not test the lowest bit.
  const struct
  {
    OdInt32 hostType;
    OdUInt32 host, start;
  } cases[] = {{3, 2, 4}, {1, 2, 4}, {2, 4, 2}, {0, 4, 2}, {7, 4, 2}, {5, 4, 2}, {-1, 4, 2}};
  for (const auto& c : cases)
  {
    OdDgEdgeRunTableElementSchemaPtr e = edgeRun(c.hostType, 4, 2);
    e->setSpan(3);
    e->setSymbKey(6);
    const OdBinaryData d = e->getData();
    EXPECT_EQ(vec(wordRecord(3, {0xFFFFFFE0u, static_cast<OdUInt32>(c.hostType), c.host, c.start, 3, 6})), vec(d))
      << c.hostType;
    OdDgEdgeRunTableElementSchemaPtr back = OdDgEdgeRunTableElementSchema::createObject();
    back->setData(d);
    EXPECT_EQ(c.hostType, back->getHostType());
    // Reading has to undo the swap: the host type is needed first to tell which of the two stored
    // numbers is the row.
    EXPECT_EQ(4, back->getRowIndex());
    EXPECT_EQ(2, back->getColIndex());
    EXPECT_EQ(3, back->getSpan());
    EXPECT_EQ(6, back->getSymbKey());

    // The named values carry the same order.
    const OdDgTablePrototypeData p =
      prototypeWith(1, {schemaOf(1, L"EdgeRun", {{L"HostType", 5}, {L"Host", 5}, {L"Start", 5}, {L"Span", 5}})});
    ASSERT_TRUE(e->applyPrototype(schematest::prototypeElementOf(p)));
    OdDgSchemaValue host, start;
    ASSERT_TRUE(e->getProperty(L"Host", host));
    ASSERT_TRUE(e->getProperty(L"Start", start));
    EXPECT_EQ(static_cast<OdInt32>(c.host), host.getInt32());
    EXPECT_EQ(static_cast<OdInt32>(c.start), start.getInt32());
    OdDgEdgeRunTableElementSchemaPtr named = OdDgEdgeRunTableElementSchema::createObject();
    ASSERT_TRUE(named->readData(schematest::prototypeElementOf(p), e->getData()));
    EXPECT_EQ(c.hostType, named->getHostType());
    EXPECT_EQ(4, named->getRowIndex());
    EXPECT_EQ(2, named->getColIndex());
    EXPECT_EQ(3, named->getSpan());
    // Not in this layout: keeps its fresh value.
    EXPECT_EQ(0, named->getSymbKey());
  }
}

TEST(FillSymbologyEdgeRunSchemas, EdgeRunNullFlagsAreItsTwoAbsentFlags)
{
  // Bit 1 stands for the absent host and bit 4 for the absent symbology key. Other bits are not
  // kept: 0xFFFFFFE4 and even 0 both come back as 0xFFFFFFE0, since the word is formed anew from
  // the two flags.
  const struct
  {
    OdUInt32 word;
    bool host, symbKey;
    OdUInt32 formed;
  } cases[] = {
    {0xFFFFFFF2u, true, true, 0xFFFFFFF2u},   {0xFFFFFFF0u, false, true, 0xFFFFFFF0u},
    {0xFFFFFFE2u, true, false, 0xFFFFFFE2u},  {0xFFFFFFE0u, false, false, 0xFFFFFFE0u},
    {0xFFFFFFE4u, false, false, 0xFFFFFFE0u}, {0u, false, false, 0xFFFFFFE0u},
  };
  for (const auto& c : cases)
  {
    OdDgEdgeRunTableElementSchemaPtr e = OdDgEdgeRunTableElementSchema::createObject();
    // Both flags start out set, so a false found afterwards shows that setNullFlags() clears flags
    // as well as setting them.
    e->setHostAbsent(true);
    e->setSymbKeyAbsent(true);
    e->setNullFlags(c.word);
    EXPECT_EQ(c.host, e->getHostAbsent()) << std::hex << c.word;
    EXPECT_EQ(c.symbKey, e->getSymbKeyAbsent()) << std::hex << c.word;
    EXPECT_EQ(c.formed, e->getNullFlags());
    OdDgEdgeRunTableElementSchemaPtr r = OdDgEdgeRunTableElementSchema::createObject();
    r->setData(wordRecord(3, {c.word, 2, 1, 0, 1, 1}));
    EXPECT_EQ(c.host, r->getHostAbsent());
    EXPECT_EQ(c.symbKey, r->getSymbKeyAbsent());
    EXPECT_EQ(c.formed, u32At(r->getData(), 21));
  }
}

TEST(FillSymbologyEdgeRunSchemas, CutEdgeRunRecordsGiveAFreshRunButCutFillsRaise)
{
  const OdBinaryData full = wordRecord(3, {0xFFFFFFF2u, 3, 5, 6, 9, 2});
  // The head is complete at each of these lengths and the data ends somewhere behind it: 21 has no
  // null flags at all, and 44 lacks one byte of the last word.
  for (OdUInt32 n : {21u, 24u, 25u, 33u, 44u})
  {
    OdBinaryData cut;
    for (OdUInt32 i = 0; i < n; ++i)
      cut.push_back(full[i]);
    // Filled with values unlike those of a new run, so the checks below prove a full reset.
    // Neither the old fields nor the part of the record that could be read may remain, and the
    // read still reports success.
    OdDgEdgeRunTableElementSchemaPtr e = edgeRun(2, 7, 8);
    e->setSpan(4);
    e->setHostAbsent(true);
    EXPECT_TRUE(e->readData(nullptr, cut)) << n;
    EXPECT_EQ(0, e->getHostType());
    EXPECT_EQ(0, e->getRowIndex());
    EXPECT_EQ(0, e->getColIndex());
    EXPECT_EQ(1, e->getSpan());
    EXPECT_EQ(0, e->getSymbKey());
    EXPECT_FALSE(e->getHostAbsent());
    EXPECT_FALSE(e->getSymbKeyAbsent());
  }
  // A head cut short is the caller's error.
  OdBinaryData shortHead;
  for (OdUInt32 i = 0; i < 20; ++i)
    shortHead.push_back(full[i]);
  EXPECT_THROW(OdDgEdgeRunTableElementSchema::createObject()->setData(shortHead), OdError);

  const OdBinaryData fill = wordRecord(4, {0xFFFFFFFCu, 1, 256});
  // A whole fill is 33 bytes, so 32 is one short. Unlike an edge run, a fill does not fall back to
  // fresh values but raises the end-of-file error.
  for (OdUInt32 n : {21u, 25u, 29u, 32u})
  {
    OdBinaryData cut;
    for (OdUInt32 i = 0; i < n; ++i)
      cut.push_back(fill[i]);
    try
    {
      OdDgFillTableElementSchema::createObject()->setData(cut);
      ADD_FAILURE() << n << " bytes read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eEndOfFile, e.code()) << n;
    }
    // The same bytes are too short for a symbology as well, which needs 42.
    EXPECT_THROW(OdDgSymbologyTableElementSchema::createObject()->setData(cut), OdError) << n;
  }
}

TEST(FillSymbologyEdgeRunSchemas, OtherShapesTakeTheGenericRoad)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  const struct
  {
    const char* what;
    OdDgPrototypeSchema schema;
    std::function<OdDgPrototypeBasedElementSchemaPtr()> make;
    // Whether the layout matches the fixed record. The test expects checkPrototype() to return
    // this, and the number of named values depends on it.
    bool standard;
  } cases[] = {
    {"standard fill", schemaOf(2, L"Fill", kFillItems), [] { return OdDgFillTableElementSchema::createObject(); },
     true},
    {"standard symbology", schemaOf(5, L"Symbology", kSymbologyItems),
     [] { return OdDgSymbologyTableElementSchema::createObject(); }, true},
    {"standard edge run", schemaOf(1, L"EdgeRun", kEdgeRunItems),
     [] { return OdDgEdgeRunTableElementSchema::createObject(); }, true},
    {"symbology visible of type 5",
     schemaOf(5, L"Symbology", {{L"Key", 5}, {L"Visible", 5}, {L"Color", 5}, {L"LineStyle", 5}, {L"Weight", 5}}),
     [] { return OdDgSymbologyTableElementSchema::createObject(); }, false},
    {"fill with a third item", schemaOf(2, L"Fill", {{L"Key", 5}, {L"Color", 5}, {L"Alpha", 5}}),
     [] { return OdDgFillTableElementSchema::createObject(); }, false},
    {"edge run of four items", schemaOf(1, L"EdgeRun", {{L"HostType", 5}, {L"Host", 5}, {L"Start", 5}}),
     [] { return OdDgEdgeRunTableElementSchema::createObject(); }, false},
  };
  for (const auto& c : cases)
  {
    const OdDgTablePrototypeData p = prototypeWith(1, {c.schema});
    OdDgPrototypeBasedElementSchemaPtr s = c.make();
    EXPECT_EQ(c.standard, s->checkPrototype(schematest::prototypeElementOf(p))) << c.what;
    EXPECT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p))) << c.what;
    EXPECT_EQ(c.schema.getId(), s->getSchemaId()) << c.what;
    // On the fixed road the base holds no named values. Otherwise there is one for each item after
    // item 0, so the fill with a third item has 4 - 1 = 3.
    EXPECT_EQ(c.standard ? 0u : c.schema.getItemCount() - 1, s->getPropertyCount()) << c.what;
    // Either road writes the word it forms from its flags.
    EXPECT_EQ(s->getNullFlags(), u32At(s->getData(), 21)) << c.what;
  }
}

TEST(FillSymbologyEdgeRunSchemas, GenericRoadCarriesSymbologyAndFillValues)
{
  // The prototype elements the schemas follow are made while the module runs.
  OdDgModuleScope module;
  // The file's order of items is not required on this road: values go by name.
  const OdDgTablePrototypeData p = prototypeWith(
    1, {schemaOf(5, L"Symbology", {{L"Weight", 5}, {L"Color", 5}, {L"Key", 5}, {L"Visible", 2}, {L"LineStyle", 5}}),
        schemaOf(2, L"Fill", {{L"Color", 5}, {L"Key", 5}})});
  OdDgSymbologyTableElementSchemaPtr s = OdDgSymbologyTableElementSchema::createObject();
  s->setKey(1);
  s->setVisible(false);
  s->setColor(1008);
  s->setWeight(3);
  s->setLineStyle(2);
  // The flag marks the weight as absent but does not drop its value: the 3 set above is still
  // written and read back.
  s->setWeightAbsent(true);
  ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
  EXPECT_FALSE(s->isFixedLayout());
  // Bit 4 set for the weight.
  EXPECT_EQ(0xFFFFFFF0u, u32At(s->getData(), 21));
  OdDgSymbologyTableElementSchemaPtr back = OdDgSymbologyTableElementSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), s->getData()));
  EXPECT_EQ(1, back->getKey());
  EXPECT_FALSE(back->getVisible());
  EXPECT_EQ(1008, back->getColor());
  EXPECT_EQ(3, back->getWeight());
  EXPECT_EQ(2, back->getLineStyle());
  EXPECT_TRUE(back->getWeightAbsent());
  EXPECT_FALSE(back->getColorAbsent());
  EXPECT_FALSE(back->getLineStyleAbsent());

  // The fill layout has its two items swapped, so 5 and 42 would change places if they were read
  // by position.
  OdDgFillTableElementSchemaPtr f = OdDgFillTableElementSchema::createObject();
  f->setKey(5);
  f->setColor(42);
  ASSERT_TRUE(f->applyPrototype(schematest::prototypeElementOf(p)));
  OdDgFillTableElementSchemaPtr fb = OdDgFillTableElementSchema::createObject();
  ASSERT_TRUE(fb->readData(schematest::prototypeElementOf(p), f->getData()));
  EXPECT_EQ(5, fb->getKey());
  EXPECT_EQ(42, fb->getColor());
  EXPECT_EQ(0xFFFFFFFCu, fb->getNullFlags());
}
