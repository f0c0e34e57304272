// The table data and cell schemas: their fixed records, the choice between
// the fixed layout and the prototype's named values, and the null-flags
// word that says which properties hold their null values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/DgModule.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
// Passes the schema through its bytes alone: a fresh object reads what getData wrote, so a value
// the record does not carry cannot leak across from the source. setData is given no prototype, so
// this suits only records in the fixed layout; named-value records go through readData with their
// prototype.
OdDgTableDataTableElementSchemaPtr roundTrip(const OdDgTableDataTableElementSchemaPtr& s)
{
  OdDgTableDataTableElementSchemaPtr back = OdDgTableDataTableElementSchema::createObject();
  back->setData(s->getData());
  return back;
}

// The cell counterpart of the helper above, for fixed-layout cell records. Comparing its result
// with the source object shows which values live only in memory and which reach the record.
OdDgCellTableElementSchemaPtr roundTrip(const OdDgCellTableElementSchemaPtr& s)
{
  OdDgCellTableElementSchemaPtr back = OdDgCellTableElementSchema::createObject();
  back->setData(s->getData());
  return back;
}

OdDgProcessedXmlItemList textBlock()
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(L"<TextBlock majorVersion=\"1\"><Run>Level 1</Run></TextBlock>", list, false);
  return list;
}
} // namespace

// A null prototype is accepted and leaves the schema on the fixed layout under prototype id 1. The
// offsets are packed without alignment, the row count for instance starting at byte 37, so a field
// added or resized in front of a slot moves everything after it.
TEST(TableDataSchema, NewSchemaWritesTheFixedRecord)
{
  OdDgModuleScope module;
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  EXPECT_EQ(0u, s->getType());
  EXPECT_TRUE(s->applyPrototype(nullptr));
  EXPECT_EQ(1u, s->getPrototypeId());
  const OdBinaryData d = s->getData();
  ASSERT_EQ(335u, d.size());
  EXPECT_EQ(1, d[0]);
  EXPECT_EQ(0, d[2]);
  EXPECT_EQ(2u, u32At(d, 8));
  EXPECT_EQ(5u, u32At(d, 12));
  // The last four bytes, 331 to 334, hold the text symbology key. An unset key is still written,
  // as -1, which is why the record is 335 bytes long and not 331.
  EXPECT_EQ(0xFFFFFFFFu, u32At(d, 331));
  EXPECT_EQ(1u, u32At(d, 37)); // row count
}

// The only difference between the two lengths is the trailing four-byte key: 331 + 4 = 335. The
// writer takes the length from the applied prototype, while the reader, given bytes alone, takes
// it from where the record ends.
TEST(TableDataSchema, StandardPrototypesChooseTheRecordLength)
{
  OdDgModuleScope module;
  struct Case
  {
    bool withKey;
    std::size_t size;
  } cases[] = {{false, 331}, {true, 335}};
  for (const Case& c : cases)
  {
    OdDgTablePrototypeData p = prototypeWith(4, {standardTableData(0, c.withKey)});
    OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
    ASSERT_TRUE(s->checkPrototype(schematest::prototypeElementOf(p)));
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    EXPECT_EQ(4u, s->getPrototypeId());
    EXPECT_EQ(7u, s->getHeaderWord2());
    EXPECT_EQ(c.size, s->getData().size());
  }
  // A record ending right after the last text height: no symbology key.
  OdDgTablePrototypeData p = prototypeWith(4, {standardTableData(0, true)});
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  OdBinaryData d = s->getData();
  // Cuts off exactly the key, leaving a complete record of the shorter form. Its absence is
  // remembered, so writing the object again gives 331 bytes and not 335.
  d.resize(331);
  OdDgTableDataTableElementSchemaPtr back = OdDgTableDataTableElementSchema::createObject();
  back->setData(d);
  EXPECT_EQ(-1, back->getTextSymbKey());
  EXPECT_FALSE(back->getHasTextSymbKey());
  EXPECT_EQ(331u, back->getData().size());
  // 300 bytes end inside the part both forms share, so this is no shorter variant but a broken
  // record, and the reader throws.
  d.resize(300);
  EXPECT_THROW(back->setData(d), OdError);
}

// A set bit means the property equals its null value, and the reader then supplies that value
// itself instead of trusting the slot. Some null values are constants such as 0; others are worked
// out from further properties, so the row count, row height, column width and break position must
// be right before the break length and gap can be restored.
TEST(TableDataSchema, NullFlagsRunInItemOrderAndRestoreTheirValues)
{
  OdDgModuleScope module;
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  s->setRowCount(3);
  s->setDefaultRowHeight(1.0);
  // Two row heights, 2 x 1.0. The test with four rows of height 1.5 gets 3.0, again two row
  // heights, so three rows and four rows both count as two for the default.
  s->setBreakLength(2.0); // the default for three rows
  s->setBreakType(0);
  s->setBreakPosition(2);
  s->setDefaultColumnWidth(6.0);
  s->setBreakGap(2.0); // twice the row height beside the parts
  // With odd fill switched off, the key is dropped from what a reader sees and comes back as 0.
  // The object itself keeps the 7, which the later switch back to true relies on.
  s->setOddFillSymbKey(7);
  s->setUseOddFill(false);
  // Heights are compared with zero under a tolerance: 1e-10 still counts as zero and reads back as
  // 0.0, while 2e-10 is kept exactly.
  s->setBodyTextHeight(1e-10);
  s->setTitleRowTextHeight(2e-10);
  OdDgTableDataTableElementSchemaPtr back = roundTrip(s);
  const OdUInt64 flags = back->getNullFlags64();
  EXPECT_TRUE((flags >> 15) & 1) << "break type";
  EXPECT_FALSE((flags >> 14) & 1) << "break position";
  EXPECT_TRUE((flags >> 13) & 1) << "break length";
  EXPECT_TRUE((flags >> 16) & 1) << "break gap";
  EXPECT_TRUE((flags >> 26) & 1);
  EXPECT_EQ(2.0, back->getBreakLength());
  EXPECT_EQ(2.0, back->getBreakGap());
  EXPECT_EQ(0, back->getOddFillSymbKey());
  EXPECT_FALSE(back->getUseOddFill());
  EXPECT_EQ(0.0, back->getBodyTextHeight());
  EXPECT_EQ(2e-10, back->getTitleRowTextHeight());

  s->setUseOddFill(true);
  // Changing the position changes the gap's default from twice the row height, 2 x 1.0 = 2.0, to
  // half the column width, 6.0 / 2 = 3.0. The same bit 16 therefore stands for another number, and
  // a reader that ignored the position would restore the wrong gap.
  s->setBreakPosition(1);
  EXPECT_EQ(7, roundTrip(s)->getOddFillSymbKey());
  // Below the parts the default gap is half the column width.
  s->setBreakGap(3.0);
  back = roundTrip(s);
  EXPECT_TRUE((back->getNullFlags64() >> 16) & 1);
  EXPECT_EQ(3.0, back->getBreakGap());

  // A 32-bit value replaces the whole word: the 64-bit getter returns the same number, so no
  // earlier bit survives in the upper half.
  s->setNullFlags(0x12345678u);
  EXPECT_EQ(0x12345678u, s->getNullFlags());
  EXPECT_EQ(0x12345678u, s->getNullFlags64());
}

// Neighbouring properties must not share a fate: the break length is null here (bit 13) while the
// break type is not (bit 15), and the 2 has to survive. The second half forces the opposite case
// by editing the bytes.
TEST(TableDataSchema, ABreakTypeBesideTheDefaultBreakLengthReadsBack)
{
  OdDgModuleScope module;
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  s->setRowCount(4);
  s->setDefaultRowHeight(1.5);
  s->setBreakLength(3.0); // the default for four rows
  s->setBreakType(2);
  OdDgTableDataTableElementSchemaPtr back = roundTrip(s);
  const OdUInt64 flags = back->getNullFlags64();
  EXPECT_TRUE((flags >> 13) & 1) << "break length";
  EXPECT_FALSE((flags >> 15) & 1) << "break type";
  EXPECT_EQ(2, back->getBreakType());
  EXPECT_EQ(3.0, back->getBreakLength());

  // The same record with the break type's bit set reads no break type,
  // whatever its slot holds.
  OdBinaryData d = s->getData();
  // The flags word is found by its value, not by a fixed offset. The record's size serves as "not
  // found", and the loop stops at the first match; the assertion after it keeps the edit from
  // indexing past the end.
  std::size_t at = d.size();
  for (std::size_t i = 0; i + 8 <= d.size() && at == d.size(); ++i)
  {
    OdUInt64 v = 0;
    // Builds the number from the highest byte down, so d[i] ends up lowest: the word is stored
    // little-endian.
    for (int j = 7; j >= 0; --j)
      v = (v << 8) | d[i + j];
    if (v == flags)
      at = i;
  }
  ASSERT_LT(at, d.size());
  // Byte 1 of the word holds bits 8 to 15, so 0x80 there is bit 15, the break type. The slot still
  // contains 2, yet the reader must answer 0.
  d[at + 1] |= 0x80;
  OdDgTableDataTableElementSchemaPtr absent = OdDgTableDataTableElementSchema::createObject();
  absent->setData(d);
  EXPECT_EQ(0, absent->getBreakType());
  EXPECT_EQ(3.0, absent->getBreakLength());
}

// Each number is judged alone: x and z become 0.0, and y keeps its 2.0 although it stands between
// them.
TEST(TableDataSchema, NonNumbersInTheFixedRecordReadAsZero)
{
  OdDgModuleScope module;
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  s->setOrigin(OdGePoint3d(std::numeric_limits<double>::quiet_NaN(), 2.0, std::numeric_limits<double>::infinity()));
  s->setBackupTextHeight(std::numeric_limits<double>::infinity());
  OdDgTableDataTableElementSchemaPtr back = roundTrip(s);
  EXPECT_EQ(0.0, back->getOrigin().x);
  EXPECT_EQ(2.0, back->getOrigin().y);
  EXPECT_EQ(0.0, back->getOrigin().z);
  EXPECT_EQ(0.0, back->getBackupTextHeight());
}

// checkPrototype and applyPrototype answer different questions. The first says whether the
// prototype matches the fixed layout; the second also accepts other layouts and moves the schema
// to named values, after which isFixedLayout is false. A false check is thus no failure as long as
// apply returns true.
TEST(TableDataSchema, OtherLayoutsGoThroughNamedValues)
{
  OdDgModuleScope module;
  // A changed item kind, and a layout with a property of its own inserted.
  OdDgPrototypeSchema changed = standardTableData(0, true);
  OdDgPrototypeSchema odd(0, L"TableData");
  for (OdUInt32 i = 0; i < changed.getItemCount(); ++i)
  {
    OdDgPrototypeSchemaItem item = changed.getItemAt(i);
    if (i == 42)
      item.setType(4);
    odd.addItem(item);
  }
  OdDgPrototypeSchema wider(0, L"TableData");
  for (OdUInt32 i = 0; i < changed.getItemCount(); ++i)
  {
    // The extra item goes in ahead of item 3, so every later item sits further along than in the
    // fixed layout and can only be found by name.
    if (i == 3)
      wider.addNewItem(L"Extra", 5);
    wider.addItem(changed.getItemAt(i));
  }
  {
    // Conformed values take their item's kind: the changed item is written
    // as the double its item reads, so the record reads back.
    OdDgTablePrototypeData p = prototypeWith(2, {odd});
    OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
    EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(p)));
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    EXPECT_FALSE(s->isFixedLayout());
    EXPECT_EQ(OdDgSchemaValue::kDouble, s->getPropertyAt(41).getType());
    const OdBinaryData record = s->getData();
    OdDgTableDataTableElementSchemaPtr back = OdDgTableDataTableElementSchema::createObject();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), record));
    EXPECT_EQ(vec(record), vec(back->getData()));
  }
  {
    OdDgTablePrototypeData p = prototypeWith(2, {wider});
    OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
    EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(p)));
    // These values are set before the prototype is applied, so applying it has to carry them from
    // the fixed fields into the named ones. The title row style is left alone and must read back
    // as its unset value, -1.
    s->setRowCount(11);
    s->setColumnCount(2);
    s->setHeaderRowCount(1);
    s->setHeaderRowTextStyle(5);
    OdGeMatrix3d rotation;
    // Turns the first column from (1, 0, 0) into (0, 1, 0) and leaves the others, so element (1,
    // 0) shows whether the column arrived with rows and columns in the right places.
    rotation.setToIdentity();
    rotation(0, 0) = 0.0;
    rotation(1, 0) = 1.0;
    s->setRotation(rotation);
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    EXPECT_FALSE(s->isFixedLayout());
    const OdBinaryData record = s->getData();
    OdDgTableDataTableElementSchemaPtr back = OdDgTableDataTableElementSchema::createObject();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), record));
    EXPECT_FALSE(back->isFixedLayout());
    EXPECT_EQ(11, back->getRowCount());
    EXPECT_EQ(2, back->getColumnCount());
    EXPECT_EQ(1, back->getHeaderRowCount());
    EXPECT_EQ(5, back->getHeaderRowTextStyle());
    EXPECT_EQ(-1, back->getTitleRowTextStyle());
    EXPECT_EQ(1.0, back->getRotation()(1, 0));
    EXPECT_EQ(vec(record), vec(back->getData()));
  }
  // Only the first rotation column stored: the others are the unit axes.
  OdDgTablePrototypeData p = prototypeWith(
    2, {schemaOf(0, L"TableData", {{L"RowCount", 5}, {L"RotationXColumn", 8}}, 101)});
  OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
  ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
  OdDgTableDataTableElementSchemaPtr back = OdDgTableDataTableElementSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), s->getData()));
  EXPECT_EQ(1.0, back->getRotation()(1, 1));
  EXPECT_EQ(1.0, back->getRotation()(2, 2));
  // The layout names no symbology key, so the reader reports none, although a new schema in the
  // fixed layout writes one.
  EXPECT_FALSE(back->getHasTextSymbKey());
}

// The last two words, at 77 and 81, are the start and end offsets of the text. Both are 64 in an
// empty cell, so the text has no length and the record stops at 81 + 4 = 85 bytes.
TEST(CellSchema, NewCellWritesAnEmptyTextRecord)
{
  OdDgModuleScope module;
  OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
  EXPECT_EQ(1u, s->getType());
  EXPECT_TRUE(s->applyPrototype(nullptr));
  const OdBinaryData d = s->getData();
  ASSERT_EQ(85u, d.size());
  EXPECT_EQ(1, d[0]);
  EXPECT_EQ(2u, u32At(d, 8));
  EXPECT_EQ(5u, u32At(d, 12));
  EXPECT_EQ(1, d[20]);
  EXPECT_EQ(0xFFFFFFFCu, u32At(d, 21));
  EXPECT_EQ(64u, u32At(d, 77));
  EXPECT_EQ(64u, u32At(d, 81));
}

// The setters change a value and its null bit together, and what the object holds may differ from
// what its record gives back. Setting a fill key also turns the fill on.
TEST(CellSchema, SettersKeepTheNullFlagsInStep)
{
  OdDgModuleScope module;
  OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
  s->setFillKey(3);
  OdDgCellTableElementSchemaPtr back = roundTrip(s);
  EXPECT_TRUE(back->getHasFill());
  EXPECT_EQ(3, back->getFillKey());
  s->setHasFill(false);
  back = roundTrip(s);
  EXPECT_FALSE(back->getHasFill());
  EXPECT_EQ(0, back->getFillKey());

  s->setMarginTop(false, 1.5);
  // With the first argument true the margin uses the default: the 9.0 is ignored and the object
  // keeps 1.5, but the record marks the margin null (bit 5) and a reader gets 0.0.
  s->setMarginTop(true, 9.0);
  EXPECT_EQ(1.5, s->getMarginTop());
  EXPECT_TRUE((s->getNullFlags() >> 5) & 1);
  back = roundTrip(s);
  EXPECT_EQ(0.0, back->getMarginTop());
  EXPECT_TRUE(back->getMarginTopUsesDefault());
  s->setMarginLeft(false, 1.9402778);
  EXPECT_EQ(1.9402778, roundTrip(s)->getMarginLeft());

  s->setAlign(0);
  EXPECT_TRUE((s->getNullFlags() >> 3) & 1);
  s->setAlign(2);
  EXPECT_FALSE((s->getNullFlags() >> 3) & 1);
  EXPECT_EQ(2, roundTrip(s)->getAlign());

  OdDgProcessedXmlItemList unnamed = textBlock();
  // A list without a name is not taken as a text block, so the cell reports none and bit 9 stays
  // set.
  unnamed.setName(OdString());
  s->setTextBlock(unnamed);
  EXPECT_FALSE(s->getHasTextBlock());
  EXPECT_TRUE((s->getNullFlags() >> 9) & 1);
}

TEST(CellSchema, TextBlocksTravelAsXmlAtTheRecordsEnd)
{
  OdDgModuleScope module;
  OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
  s->setTextBlock(textBlock());
  const OdString text = odDgCellTextBlockText(s->getTextBlock());
  const std::string utf8 = text.toUtf8();
  ASSERT_EQ(0u, utf8.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextBlock"));
  EXPECT_EQ('\n', utf8.back());
  EXPECT_EQ(std::string::npos, utf8.find('\r'));
  const OdBinaryData d = s->getData();
  // Offsets count from byte 21: the start, 64, is byte 85, right after the end word. For 100 bytes
  // of UTF-8 the record has 186 bytes and the end offset is 165, and 165 + 21 = 186. One byte
  // beyond the text itself is counted in both.
  EXPECT_EQ(86u + utf8.size(), d.size());
  EXPECT_EQ(65u + utf8.size(), u32At(d, 81));
  OdDgCellTableElementSchemaPtr back = roundTrip(s);
  EXPECT_TRUE(back->getHasTextBlock());
  EXPECT_EQ(text, odDgCellTextBlockText(back->getTextBlock()));

  // An end offset of 64: no text block, and the list already held stays.
  OdDgCellTableElementSchemaPtr keeps = OdDgCellTableElementSchema::createObject();
  keeps->setTextBlock(textBlock());
  // Callers must ask getHasTextBlock and not judge by the list's size, since the old list is still
  // there after reading an empty cell.
  keeps->setData(OdDgCellTableElementSchema::createObject()->getData());
  EXPECT_FALSE(keeps->getHasTextBlock());
  EXPECT_EQ(textBlock().size(), keeps->getTextBlock().size());

  // Damaged ends: before the text's start, or past the record.
  for (OdUInt32 end : {10u, 64u + 4096u})
  {
    OdBinaryData bad = d;
    for (int i = 0; i < 4; ++i)
      bad[81 + i] = static_cast<OdUInt8>(end >> (8 * i));
    EXPECT_THROW(OdDgCellTableElementSchema::createObject()->setData(bad), OdError) << end;
  }
}

TEST(CellSchema, OtherLayoutsGoThroughNamedValues)
{
  OdDgModuleScope module;
  OdDgPrototypeSchema layout = standardCellData(6);
  // An item added at the very end moves no fixed offset, yet the layout no longer matches: the
  // check wants the same items, not merely the same beginning.
  layout.addNewItem(L"Note", 9);
  OdDgTablePrototypeData p = prototypeWith(1, {layout});
  OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
  EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(p)));
  s->setRowIndex(4);
  s->setColIndex(1);
  s->setAlign(8);
  s->setFillKey(1);
  s->setMarginRight(false, 1.25);
  s->setTextBlock(textBlock());
  ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
  EXPECT_EQ(6u, s->getSchemaId());
  const OdBinaryData record = s->getData();
  OdDgCellTableElementSchemaPtr back = OdDgCellTableElementSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), record));
  EXPECT_FALSE(back->isFixedLayout());
  EXPECT_EQ(4, back->getRowIndex());
  EXPECT_EQ(1, back->getColIndex());
  EXPECT_EQ(8, back->getAlign());
  EXPECT_EQ(1, back->getFillKey());
  EXPECT_EQ(1.25, back->getMarginRight());
  EXPECT_TRUE(back->getMarginTopUsesDefault());
  EXPECT_TRUE(back->getHasTextBlock());
  EXPECT_EQ(odDgCellTextBlockText(s->getTextBlock()), odDgCellTextBlockText(back->getTextBlock()));
  EXPECT_EQ(vec(record), vec(back->getData()));

  // A text block value of another kind, or an empty one: no text block.
  OdDgPrototypeSchema intText = schemaOf(6, L"CellData", {{L"RowIndex", 5}, {L"TextBlock", 5}});
  OdDgPrototypeSchema emptyText = schemaOf(6, L"CellData", {{L"RowIndex", 5}, {L"TextBlock", 9}});
  // Neither writer sets a text. The mismatch in kind is tolerated, not reported: readData still
  // returns true and the cell simply has no text block.
  for (const OdDgPrototypeSchema& l : {intText, emptyText})
  {
    OdDgTablePrototypeData q = prototypeWith(1, {l});
    OdDgCellTableElementSchemaPtr writer = OdDgCellTableElementSchema::createObject();
    ASSERT_TRUE(writer->applyPrototype(schematest::prototypeElementOf(q)));
    OdDgCellTableElementSchemaPtr none = OdDgCellTableElementSchema::createObject();
    ASSERT_TRUE(none->readData(schematest::prototypeElementOf(q), writer->getData()));
    EXPECT_FALSE(none->getHasTextBlock());
  }
}

TEST(TableSchemas, DamagedRecordsFailCleanly)
{
  OdDgModuleScope module;
  OdDgCellTableElementSchemaPtr cell = OdDgCellTableElementSchema::createObject();
  cell->setTextBlock(textBlock());
  OdDgPrototypeSchema layout = standardCellData(6);
  layout.addNewItem(L"Note", 9);
  // One prototype carries both a cell layout and a table layout, and each schema class has to pick
  // its own from it.
  OdDgTablePrototypeData generic = prototypeWith(1, {layout, standardTableData(0, true)});
  OdDgCellTableElementSchemaPtr genericCell = OdDgCellTableElementSchema::createObject();
  genericCell->setTextBlock(textBlock());
  ASSERT_TRUE(genericCell->applyPrototype(schematest::prototypeElementOf(generic)));
  const OdBinaryData records[] = {cell->getData(), OdDgTableDataTableElementSchema::createObject()->getData(),
                                  genericCell->getData()};
  // Every shortened record, and every record with one byte changed: the
  // readers answer or throw the stream's error, never read past the end.
  for (const OdBinaryData& record : records)
    for (OdUInt32 cut = 0; cut <= record.size(); ++cut)
      for (int flip = 0; flip < 2; ++flip)
      {
        OdBinaryData d = record;
        d.resize(cut);
        // The inverted byte is the middle one of what was kept, so it moves forward as the cut
        // grows: byte 0 for a cut of 1, byte 167 for 335. An empty record has no byte to invert,
        // hence the guard.
        if (flip && cut > 0)
          d[cut / 2] = static_cast<OdUInt8>(~d[cut / 2]);
        OdDgCellTableElementSchemaPtr c = OdDgCellTableElementSchema::createObject();
        OdDgTableDataTableElementSchemaPtr t = OdDgTableDataTableElementSchema::createObject();
        try
        {
          c->readData(schematest::prototypeElementOf(generic), d);
        }
        catch (const OdError&)
        {
        }
        try
        {
          // Runs on the same object whose readData may just have thrown halfway, so a failed read
          // must leave it fit for another. Nothing but OdError is caught; an exception of another
          // type fails the test.
          c->setData(d);
        }
        catch (const OdError&)
        {
        }
        try
        {
          t->setData(d);
        }
        catch (const OdError&)
        {
        }
      }
  // A generic cell record shorter than its layout reads as false.
  OdBinaryData shortRecord = genericCell->getData();
  // Named-value records report a short input by returning false, whereas setData on a fixed record
  // cut short throws. Callers of readData have to check the result as well as catch the error.
  shortRecord.resize(40);
  EXPECT_FALSE(OdDgCellTableElementSchema::createObject()->readData(schematest::prototypeElementOf(generic), shortRecord));
}
