// The line style table: the standard styles of a new database with their
// exact dash values, lookups by number and name, and entry ids of new records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "linestyles/DgLineStyleTable.h"
#include "OdError.h"

namespace
{
// Exercises the line style table by building a fresh one in each test and comparing the raw
// pointers it hands back. Records go in by three routes: add checks the name and picks the entry
// id, addLoaded takes a record with the name and id it already has, and readRecord decodes one
// from bytes. They are then looked up by id or name, where equal pointers show whether a built-in
// or a file record answered. Refusals come as thrown OdError codes from add and readRecord, but as
// returned codes from erase.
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

// The record belongs to no table yet; passing the unique_ptr on hands over ownership, and the
// tests go on with the raw pointer that add or addLoaded returns. The entry id matters to
// addLoaded but not to add, which replaces it.
std::unique_ptr<OdDgLineStyleTableRecordImpl> named(const wchar_t* name, OdUInt32 entryId = 0)
{
  std::unique_ptr<OdDgLineStyleTableRecordImpl> r(new OdDgLineStyleTableRecordImpl());
  r->setName(OdString(name));
  r->setEntryId(entryId);
  return r;
}
}

TEST(LineStyleTable, NewTableHoldsTheStandardStylesWithTheirExactDashes)
{
  // Gap length shared by the styles from Dashed on. Dotted has a longer gap of its own, one and a
  // half times this value.
  const double g = 0.024718104699379823;
  // In dashes a positive length is drawn, a negative one is a gap and 0 is a dot.
  struct Row { OdUInt32 id; const wchar_t* name; std::vector<double> dashes; double length; };
  const std::vector<Row> rows = {
      {1, L"Dotted", {0, -0.03707715704906973}, 0.03707715704906973},
      {2, L"Dashed", {0.03707715704906973, -g}, 0.06179526174844955},
      {3, L"Long Dash", {0.06179526174844955, -g}, 0.08651336644782937},
      {4, L"Dash Dot", {0.049436209398759645, -g, 0, -g}, 0.09887241879751929},
      {5, L"Medium Dash", {0.018538578524534863, -g}, 0.04325668322391468},
      {6, L"Dash Dot Dot", {0, -g, 0.04325668322391468, -g, 0, -g}, 0.11741099732205415},
      {7, L"Long Dash Short Dash", {0.055615735573604594, -g, 0.018538578524534863, -g}, 0.1235905234968991},
  };
  OdDgLineStyleTableImpl table;
  for (const Row& row : rows)
  {
    const OdDgLineStyleTableRecordImpl* rec = table.getAtEntryId(row.id);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->getName(), OdString(row.name));
    EXPECT_EQ(rec->getEntryId(), row.id);
    EXPECT_TRUE(rec->drawingDataValid());
    EXPECT_FALSE(rec->drawingFlag());
    EXPECT_EQ(rec->simplePatternLength(), row.length) << row.id;   // the stored doubles, exactly
    ASSERT_EQ(rec->simpleDashes().size(), row.dashes.size());
    // The pattern length counts gaps as well as dashes, so the signs are dropped before adding.
    // Dashed gives 0.0370771... + 0.0247181... = 0.0617952... The sum may round differently from
    // the stored double, hence a tolerance here and exact comparison above.
    double sum = 0;
    for (std::size_t i = 0; i < row.dashes.size(); ++i)
    {
      EXPECT_EQ(rec->simpleDashes()[i].length, row.dashes[i]) << row.id << " dash " << i;
      EXPECT_EQ(rec->simpleDashes()[i].shapeScale, 0.06179526174844955);
      EXPECT_EQ(rec->simpleDashes()[i].startWidth, 0.0);
      sum += std::abs(row.dashes[i]);
    }
    EXPECT_NEAR(sum, row.length, 1e-15) << row.id;
  }
  struct Plain { int slot; OdUInt32 id; const wchar_t* name; };
  // Slot and entry id part ways for the last two: slots 8 and 9 carry ids at the top of the signed
  // 32-bit range. They are fetched by slot so that the check doesn't depend on the id lookup.
  // These three have no dashes, and both drawing flags are the reverse of the dashed styles'.
  for (const Plain& p : {Plain{0, 0, L"Solid"}, Plain{8, 0x7FFFFFFF, L"By Level"}, Plain{9, 0x7FFFFFFE, L"By Cell"}})
  {
    const OdDgLineStyleTableRecordImpl* rec = table.standardRecord(p.slot);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->getEntryId(), p.id);
    EXPECT_EQ(rec->getName(), OdString(p.name));
    EXPECT_TRUE(rec->simpleDashes().empty());
    EXPECT_FALSE(rec->drawingDataValid());
    EXPECT_TRUE(rec->drawingFlag());
  }
}

TEST(LineStyleTable, LookupByEntryId)
{
  OdDgLineStyleTableImpl table;
  EXPECT_EQ(table.getAtEntryId(12345), table.standardRecord(0));          // unknown: Solid
  // OdUInt32(-5) is 0xFFFFFFFB. With the top bit set, an unknown number gets null instead of the
  // fallback to Solid.
  EXPECT_EQ(table.getAtEntryId(OdUInt32(-5)), nullptr);                   // negative: none
  EXPECT_EQ(table.getAtEntryId(0x7FFFFFFF), table.standardRecord(8));
  EXPECT_EQ(table.getAtEntryId(0x7FFFFFFE), table.standardRecord(9));

  // File records: by cell is overridden, 0 to 7 never are.
  OdDgLineStyleTableRecordImpl* byCell = table.addLoaded(named(L"Own By Cell", 0x7FFFFFFE));
  OdDgLineStyleTableRecordImpl* three = table.addLoaded(named(L"Three", 3));
  // Negative when read as signed, yet found below: the null answer is for such numbers that no
  // record carries.
  OdDgLineStyleTableRecordImpl* big = table.addLoaded(named(L"Big", 0x80000010));
  EXPECT_EQ(table.getAtEntryId(0x7FFFFFFE), byCell);
  EXPECT_EQ(table.getAtEntryId(3), table.standardRecord(3));
  EXPECT_NE(table.getAtEntryId(3), three);
  EXPECT_EQ(table.getAtEntryId(0x80000010), big);

  // Erased records are reached only when asked for.
  ASSERT_EQ(table.erase(byCell), eOk);
  // With the overriding record erased, the built-in By Cell answers again.
  EXPECT_EQ(table.getAtEntryId(0x7FFFFFFE), table.standardRecord(9));
  EXPECT_EQ(table.getAtEntryId(0x7FFFFFFE, true), byCell);
}

TEST(LineStyleTable, LookupByNameIsExactAndSkipsByLevelAndByCell)
{
  OdDgLineStyleTableImpl table;
  EXPECT_EQ(table.getAt(OdString(L"Dash Dot")), table.standardRecord(4));
  EXPECT_EQ(table.getAt(OdString(L"Solid")), table.standardRecord(0));
  // Case counts: the same letters in lower case find nothing.
  EXPECT_EQ(table.getAt(OdString(L"dash dot")), nullptr);
  EXPECT_EQ(table.getAt(OdString(L"By Level")), nullptr);
  EXPECT_EQ(table.getAt(OdString(L"By Cell")), nullptr);
  // The two names are skipped for the built-in records alone; a file record called By Level is
  // found like any other.
  OdDgLineStyleTableRecordImpl* own = table.addLoaded(named(L"By Level", 40));
  EXPECT_EQ(table.getAt(OdString(L"By Level")), own);
}

TEST(LineStyleTable, AddGivesTheFirstFreeEntryIdFromNine)
{
  OdDgLineStyleTableImpl table;
  // Ids 0 to 8 are not given out, so an otherwise empty table starts at 9.
  EXPECT_EQ(table.add(named(L"First"))->getEntryId(), 9u);
  table.addLoaded(named(L"Ten", 10));
  table.addLoaded(named(L"Twelve", 12));
  // 9 and 10 are taken and 12 is loaded, so 11 is the first gap. The next add has to step over 12
  // and gets 13.
  EXPECT_EQ(table.add(named(L"Border"))->getEntryId(), 11u);
  EXPECT_EQ(table.add(named(L"Next"))->getEntryId(), 13u);
  // The caller's own number is not kept: numbers come from the table.
  EXPECT_EQ(table.add(named(L"Mine", 500))->getEntryId(), 14u);
  EXPECT_EQ(table.getAt(OdString(L"Border"))->getEntryId(), 11u);
  EXPECT_EQ(table.getAtEntryId(11)->getName(), OdString(L"Border"));
}

TEST(LineStyleTable, AddRefusesEmptyAndDuplicateNamesWithoutChange)
{
  OdDgLineStyleTableImpl table;
  table.add(named(L"Rail"));
  // Counted after Rail is in, so that the four refused calls below must leave the same number of
  // file records.
  const std::size_t before = table.fileRecords().size();
  EXPECT_EQ(codeOf([&] { table.add(named(L"")); }), eEmptyRecordName);
  EXPECT_EQ(codeOf([&] { table.add(named(L"Rail")); }), eDuplicateRecordName);
  EXPECT_EQ(codeOf([&] { table.add(named(L"Dashed")); }), eDuplicateRecordName);   // a standard name
  EXPECT_EQ(codeOf([&] { table.add(nullptr); }), eInvalidInput);
  EXPECT_EQ(table.fileRecords().size(), before);
}

TEST(LineStyleTable, AddReplacesAnErasedRecordOfTheSameName)
{
  OdDgLineStyleTableImpl table;
  table.add(named(L"A"));
  OdDgLineStyleTableRecordImpl* b = table.add(named(L"B"));
  table.add(named(L"C"));
  ASSERT_EQ(b->getEntryId(), 10u);
  ASSERT_EQ(table.erase(b), eOk);
  const std::size_t before = table.fileRecords().size();
  // A, B and C got 9, 10 and 11. The new B takes over the erased one's place and its number 10,
  // and the 77 it came with is dropped.
  OdDgLineStyleTableRecordImpl* again = table.add(named(L"B", 77));
  EXPECT_EQ(again->getEntryId(), 10u);
  EXPECT_FALSE(again->isErased());
  EXPECT_EQ(table.fileRecords().size(), before);            // same slot
  EXPECT_EQ(table.getAtEntryId(10), again);
  EXPECT_EQ(table.getAt(OdString(L"B")), again);
}

TEST(LineStyleTable, AddReusesTheNumberOfAnErasedRecordOfAnotherName)
{
  OdDgLineStyleTableImpl table;
  OdDgLineStyleTableRecordImpl* a = table.add(named(L"A"));
  table.add(named(L"B"));
  ASSERT_EQ(table.erase(a), eOk);
  OdDgLineStyleTableRecordImpl* z = table.add(named(L"Z"));
  // An erased record doesn't keep its number from being given out: A had 9, B holds 10, and Z gets
  // 9. The lookup must then find Z, not the erased A.
  EXPECT_EQ(z->getEntryId(), 9u);
  EXPECT_EQ(table.getAtEntryId(9), z);
}

TEST(LineStyleTable, NumbersAtTheTopOrAboveDoNotHideLowGaps)
{
  OdDgLineStyleTableImpl table;
  table.addLoaded(named(L"Low", 9));
  // One below the By Cell id. Numbering by highest plus one would give 0x7FFFFFFE here and clash
  // with By Cell; searching upwards from 9 gives 10.
  table.addLoaded(named(L"Ceiling", 0x7FFFFFFD));
  table.addLoaded(named(L"Negative", 0x90000000));
  EXPECT_EQ(table.add(named(L"Gap"))->getEntryId(), 10u);
}

TEST(LineStyleTable, ErasingBuiltInEntriesFails)
{
  OdDgLineStyleTableImpl table;
  // Refusal is a returned code, and the record must not be left marked as erased.
  EXPECT_EQ(table.erase(table.standardRecord(3)), eCannotBeErasedByCaller);
  EXPECT_FALSE(table.standardRecord(3)->isErased());
  EXPECT_EQ(table.erase(nullptr), eInvalidInput);
}

TEST(LineStyleTable, DamagedFileWithRepeatedNamesAndNumbersKeepsTheFirst)
{
  OdDgLineStyleTableImpl table;
  OdDgLineStyleTableRecordImpl* first = table.addLoaded(named(L"Twin", 20));
  // Loading accepts what add would refuse: both twins stay in the table, and lookups by name and
  // by number settle on the earlier one.
  table.addLoaded(named(L"Twin", 20));
  EXPECT_EQ(table.getAt(OdString(L"Twin")), first);
  EXPECT_EQ(table.getAtEntryId(20), first);
  EXPECT_EQ(table.fileRecords().size(), 2u);
}

TEST(LineStyleTable, RecordsAreReadFromStoredBytes)
{
  OdDgLineStyleTableRecordImpl source;
  source.setName(OdString(L"Stored"));
  source.setEntryId(33);
  source.setFlagBit0(true);
  source.setDefinitionHandle(0x1234);
  source.setDefinitionKind(2);
  std::vector<OdUInt8> bytes;
  source.writeFields(bytes);
  // Appends ten zero bytes, too few for a record. The reader is made afterwards because resize may
  // move the vector's storage.
  bytes.resize(bytes.size() + 10);                                 // a second, truncated record
  OdByteReader reader(bytes.data(), bytes.size());
  OdDgLineStyleTableImpl table;
  OdDgLineStyleTableRecordImpl* rec = table.readRecord(reader);
  EXPECT_EQ(table.getAtEntryId(33), rec);
  EXPECT_EQ(table.getAt(OdString(L"Stored")), rec);
  EXPECT_EQ(rec->getDefinitionHandle(), 0x1234u);
  EXPECT_EQ(rec->getDefinitionKind(), 2u);
  // The reader stands just past the first record, so this call meets the short remainder. The
  // failed read must leave no half-filled record, as the count below shows.
  EXPECT_EQ(codeOf([&] { table.readRecord(reader); }), eEndOfFile);
  EXPECT_EQ(table.fileRecords().size(), 1u);
}
