// The public classes of line styles, line-style definitions and multiline
// styles over their records, and the tables that find them.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "module/DgModule.h"
#include "linestyles/DgMultilineStyle.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelClasses.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgAttributeLinkage.h"
#include "linkages/DgLineStyleModLinkage.h"

namespace
{
// Runs f and turns a thrown OdError into its code. A value that the wrapped call returns is
// dropped by the lambda, so eOk here means just that nothing was thrown: a call that reports
// failure through its return value has to be compared directly. An exception of another type
// passes through and fails the test.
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

// A whole type-95 record of the kind with `own` as its own data and a name
// string linkage in its 16-bit form.
OdDgByteArray tableRecord(OdUInt32 kind, const OdDgByteArray& own)
{
  // The header starts as zeros and only the fields set below are filled in. The own data follows
  // directly behind it, and no linkage is appended, so a class that takes its name from a linkage
  // loads without one.
  OdDgByteArray r(OdDgRecord::kHeaderSize, 0);
  r[4] = 95;
  r.insert(r.end(), own.begin(), own.end());
  const std::size_t attributes = r.size();
  // Writes the value low byte first by shifting, whatever the byte order of the host: 0x0102 is
  // stored as 02 01 00 00. The four bytes must already exist in r, since the lambda assigns and
  // does not grow the array.
  auto put32 = [&r](std::size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      r[at + i] = static_cast<OdUInt8>(v >> (8 * i));
  };
  // Both counts at offsets 8 and 12 are in 16-bit words and leave out the first four bytes: a
  // record of 100 bytes stores (100 - 4) / 2 = 48. They are equal here because nothing is appended
  // after `attributes` was measured. Anything added as attribute data would have to go in before
  // the count at 8 is written.
  put32(12, static_cast<OdUInt32>((attributes - 4) / 2));
  // The kind is what the loader picks the class by: the tests pass 6 for a multiline style, 7 for
  // a line style and 8 for a line-style definition.
  put32(16, kind);
  put32(8, static_cast<OdUInt32>((r.size() - 4) / 2));
  return r;
}

// Gives each test its own module scope, services and initialized database, so that entry ids,
// erased styles and active marks of one test cannot reach another.
class LineStyleClass : public ::testing::Test
{
protected:
  // The order of these three members matters. They are constructed from top to bottom and
  // destroyed in reverse, so the module is up before the services are created and is still up
  // while the database and the services are released.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;

  void SetUp() override
  {
    // Tests that need a new database for each case repeat these two steps themselves, because
    // SetUp runs once per test and not once per case.
    db = services->createDatabase();
    db->initialize();
  }

  // Builds a style the way a file would supply it: the fields are written to bytes, wrapped in a
  // kind 7 record and loaded by the element factory. The result belongs to no database and no
  // table; a caller that needs either adds it with addElement, and then with the table's add or
  // with odDgAppendTableRecord.
  OdDgLineStyleTableRecordPtr styleFromImpl(const OdDgLineStyleTableRecordImpl& impl)
  {
    OdDgByteArray own;
    impl.writeFields(own);
    OdDgElementPtr e = odDgCreateElementFromRecord(tableRecord(7, own));
    return OdDgLineStyleTableRecord::cast(e.get());
  }
};
} // namespace

TEST_F(LineStyleClass, RecordsOfEachKindLoadAsTheirClass)
{
  // The class descriptor is held as a function and asked for inside the loop, next to the loaded
  // element it is compared with.
  struct Case
  {
    OdUInt32 kind;
    OdRxClass* (*desc)();
  };
  const Case cases[] = {{6, &OdDgMultilineStyleTableRecord::desc},
                        {7, &OdDgLineStyleTableRecord::desc},
                        {8, &OdDgLineStyleDefTableRecord::desc},
                        {9, &OdDgDictionaryTableRecord::desc},
                        {10, &OdDgRegAppTableRecord::desc}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    // A body of 256 zero bytes is enough for all five kinds to load, so the kind number is all
    // that differs between the cases.
    OdDgElementPtr e = odDgCreateElementFromRecord(tableRecord(c.kind, OdDgByteArray(256, 0)));
    ASSERT_FALSE(e.isNull());
    // isA names the exact class, while isKindOf also accepts a base. Both are asked, so a record
    // that loaded merely as the common base class would fail here.
    EXPECT_EQ(e->isA(), c.desc());
    EXPECT_TRUE(e->isKindOf(OdDgTableRecord::desc()));
  }
}

TEST_F(LineStyleClass, KindsWithoutEntryIdsAnswerAllBitsAndIgnoreASet)
{
  for (OdUInt32 kind : {6u, 8u, 9u, 10u})
  {
    SCOPED_TRACE(kind);
    // The element returned by the factory is a temporary that ends with this statement. The smart
    // pointer initialized from the cast holds a reference of its own, which keeps the record
    // alive.
    OdDgTableRecordPtr record =
        OdDgTableRecord::cast(odDgCreateElementFromRecord(tableRecord(kind, OdDgByteArray(256, 0))).get());
    ASSERT_FALSE(record.isNull());
    const OdDgByteArray before = record->recordBytes();
    EXPECT_EQ(record->getEntryId(), 0xFFFFFFFFu);
    // Setting an id on these kinds is accepted silently: it neither throws nor writes. The byte
    // comparison below shows that the number did not land elsewhere in the record.
    record->setEntryId(12);
    EXPECT_EQ(record->getEntryId(), 0xFFFFFFFFu);
    EXPECT_EQ(record->recordBytes(), before);
  }
}

TEST_F(LineStyleClass, AccessorsReadAndWriteTheStoredFields)
{
  OdDgLineStyleTableRecordImpl impl;
  impl.setName(OdString("Fence"));
  impl.setEntryId(21);
  impl.setDefinitionKind(3);
  OdDgLineStyleTableRecordPtr style = styleFromImpl(impl);
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->getName(), OdString("Fence"));
  EXPECT_EQ(style->getEntryId(), 21u);
  EXPECT_EQ(style->getDefinitionKind(), 3u);

  style->setFlagB7(true);
  // 5 is binary 101. The bit worth 4 is dropped and 1 remains, whereas a 2 set in a later test
  // comes back as 2, so the two low bits are what the field keeps.
  style->setUnitsType(5);                            // masked: 1
  style->setFlagBit0(true);
  style->setName(OdString("Hedge"));
  // A copy taken after all four setters ran. Reading them together shows that no setter disturbed
  // another's field, and that the entry id, which none of them was given, is still 21.
  const OdDgLineStyleTableRecordImpl stored = style->fields();
  EXPECT_EQ(stored.getUnitsType(), 1u);
  // setFlagB7 and option flag 7 are the same stored bit, seen once through the record class and
  // once through its fields.
  EXPECT_TRUE(stored.getOptionFlag(7));
  EXPECT_TRUE(stored.getFlagBit0());
  EXPECT_EQ(stored.getName(), OdString("Hedge"));
  EXPECT_EQ(stored.getEntryId(), 21u);
  // The own data has a fixed size. Changing the name rewrites its field in place and does not
  // lengthen the record.
  EXPECT_EQ(style->ownData().size(), OdDgLineStyleTableRecordImpl::kRecordSize);

  // A name the 64-unit field cannot hold is refused and changes nothing.
  const OdDgByteArray before = style->recordBytes();
  // 65 characters are one more than fit. The setter throws instead of cutting the name short, and
  // the unchanged bytes show that the check comes before anything is written.
  EXPECT_EQ(codeOf([&] { style->setName(OdString(std::string(65, 'x'))); }), eInvalidInput);
  EXPECT_EQ(style->recordBytes(), before);

  // The RSC file name of a style defined in the file is its own linkage.
  style->setRscFileName(OdString("/styles/fence.rsc"));
  EXPECT_EQ(style->getRscFileName(), OdString("/styles/fence.rsc"));
}

TEST_F(LineStyleClass, BuiltInEntriesCannotBeErased)
{
  // The ids lie on both sides of the limit used below: 0, 3 and 7 count as built-in, 12 does not.
  for (OdUInt32 id : {0u, 3u, 7u, 12u})
  {
    SCOPED_TRACE(id);
    OdDgLineStyleTableRecordImpl impl;
    impl.setName(OdString("S"));
    impl.setEntryId(id);
    OdDgLineStyleTableRecordPtr style = styleFromImpl(impl);
    // The style needs an element id in the database first, since both the erasing and the isErased
    // question below work on that id.
    db->addElement(style.get(), 0);
    // The refusal is returned, not thrown. The second check asks the id itself, so a style that
    // reported the refusal but was erased anyway would be caught: for 7 the id must still be live,
    // for 12 it must be erased.
    EXPECT_EQ(style->erase(true), id < 8 ? eCannotBeErasedByCaller : eOk);
    EXPECT_EQ(style->elementId().isErased(), id >= 8);
  }
}

TEST_F(LineStyleClass, AStyleOpenForReadRefusesChanges)
{
  OdDgLineStyleTableRecordImpl impl;
  impl.setName(OdString("Fixed"));
  OdDgLineStyleTableRecordPtr style = styleFromImpl(impl);
  // The mode is set on the object itself. From here its setters throw eNotOpenForWrite, while
  // reading goes on working, as the last line of the test shows.
  style->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { style->setName(OdString("Other")); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { style->setUnitsType(2); }), eNotOpenForWrite);
  EXPECT_EQ(style->getName(), OdString("Fixed"));
}

TEST_F(LineStyleClass, TheTableFindsAndAddsStyles)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  EXPECT_TRUE(table->isKindOf(OdDgLineStyleTable::desc()));
  OdDgLineStyleTableRecordImpl impl;
  impl.setName(OdString("Rail"));
  impl.setEntryId(3);                                // a standard slot: moved to a free id
  OdDgLineStyleTableRecordPtr style = styleFromImpl(impl);
  db->addElement(style.get(), 0);
  ASSERT_EQ(table->add(style.get()), eOk);
  // In a table without file styles the first number given out is 9. The 3 that the record brought
  // along is overwritten, so code that needs the entry id has to read it after add.
  EXPECT_EQ(style->getEntryId(), 9u);
  EXPECT_EQ(table->getAt(OdString("Rail")), style->elementId());
  EXPECT_EQ(table->getAt(OdUInt32(9)), style->elementId());

  // The twin has an element id of its own, so the clash is purely one of names. The line style
  // table's own add returns this as a code and does not throw.
  OdDgLineStyleTableRecordImpl twin;
  twin.setName(OdString("Rail"));
  OdDgLineStyleTableRecordPtr second = styleFromImpl(twin);
  db->addElement(second.get(), 0);
  EXPECT_EQ(table->add(second.get()), eDuplicateRecordName);
  OdDgLineStyleTableRecordPtr unnamed = OdDgLineStyleTableRecord::createObject();
  EXPECT_EQ(table->add(unnamed.get()), eEmptyRecordName);
}

TEST_F(LineStyleClass, AddingNeedsTheTableOpenForWrite)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForRead);
  ASSERT_FALSE(table.isNull());
  // With the table open for read, add throws, unlike a name problem, which it returns. That is how
  // codeOf can tell the order of the checks: had the empty name been looked at first, the returned
  // code would be dropped and eOk would come out.
  table->setOpenMode(kDgForRead);
  // Checked first: even a record without a name is refused for it.
  OdDgLineStyleTableRecordPtr unnamed = OdDgLineStyleTableRecord::createObject();
  EXPECT_EQ(codeOf([&] { table->add(unnamed.get()); }), eNotOpenForWrite);
}

TEST_F(LineStyleClass, MultilineStylesKeepTheirBodyAndName)
{
  CDGMultiLineStyle body;
  body.setName(OdString("Road"));
  OdDgMultilineProfile edge;
  edge.distance = 2.5;
  body.addProfile(edge);
  OdDgByteArray own;
  body.writeFields(own);
  OdDgMultilineStyleTableRecordPtr style =
      OdDgMultilineStyleTableRecord::cast(odDgCreateElementFromRecord(tableRecord(6, own)).get());
  ASSERT_FALSE(style.isNull());
  // The body written above does hold "Road", yet the answer is empty, because the record was built
  // without a linkage. Reading the body as a fallback would break this.
  EXPECT_EQ(style->getName(), OdString());         // the name is the name linkage's
  style->setName(OdString("Road"));
  EXPECT_EQ(style->getName(), OdString("Road"));
  EXPECT_EQ(style->fields().bodyName(), OdString("Road"));
  ASSERT_EQ(style->getProfilesCount(), 1u);
  OdDgMultilineProfile p;
  style->getProfile(0, p);
  EXPECT_EQ(p.distance, 2.5);
  // A marker value different from the stored 2.5. With one profile, index 1 is just past the end,
  // and the failing call must leave the caller's profile as it was.
  p.distance = 9.0;
  EXPECT_EQ(codeOf([&] { style->getProfile(1, p); }), eInvalidIndex);
  EXPECT_EQ(p.distance, 9.0);                        // untouched
  style->setFillColorIndex(4);
  style->setUseFillFlag(true);
  style->addProfile(edge);
  EXPECT_EQ(style->getFillColorIndex(), 4u);
  EXPECT_TRUE(style->getUseFillFlag());
  EXPECT_EQ(style->getProfilesCount(), 2u);
  // The fill settings and the added profile rewrite the body, and the name must come through those
  // rewrites.
  EXPECT_EQ(style->getName(), OdString("Road"));
}

TEST_F(LineStyleClass, TheTableAnswersItsStandardStyles)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable();
  ASSERT_FALSE(table.isNull());
  struct Row
  {
    OdUInt32 entryId;
    const char* name;
  };
  // The two large numbers are the codes for By Level and By Cell. A positive number that no style
  // has, such as 12345, falls back to "Solid" instead of giving a null id, so a non-null answer
  // does not prove that the number exists.
  const Row rows[] = {{0, "Solid"}, {2, "Dashed"}, {7, "Long Dash Short Dash"},
                      {0x7FFFFFFF, "By Level"}, {0x7FFFFFFE, "By Cell"}, {12345, "Solid"}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(table->getAt(row.entryId).openObject().get());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName(), OdString(row.name));
  }
  EXPECT_TRUE(table->getAt(OdUInt32(0x80000001)).isNull());        // negative numbers name nothing
  // The line codes carry their exact dashes.
  OdDgLineStyleTableRecordPtr dashed = OdDgLineStyleTableRecord::cast(table->getAt(OdUInt32(2)).openObject().get());
  ASSERT_TRUE(dashed->drawingDataValid());
  ASSERT_EQ(dashed->simpleDashes().size(), 2u);
  // The values are compared exactly, not within a tolerance, so computing them by another route
  // can fail on the last digit. A positive length is a dash and a negative one a gap; the pattern
  // length adds their magnitudes, 0.037077... + 0.024718... = 0.061795...
  EXPECT_EQ(dashed->simpleDashes()[0].length, 0.03707715704906973);
  EXPECT_EQ(dashed->simpleDashes()[1].length, -0.024718104699379823);
  EXPECT_EQ(dashed->simplePatternLength(), 0.06179526174844955);
  EXPECT_FALSE(dashed->drawingFlag());
  // By name: the standard styles 0 to 7, but not "By Level".
  EXPECT_EQ(table->getAt(OdString("Long Dash")), table->getAt(OdUInt32(3)));
  EXPECT_TRUE(table->getAt(OdString("By Level")).isNull());
  // The standard styles stay outside the database.
  EXPECT_TRUE(table->getAt(OdUInt32(3)).database() == nullptr);
}

TEST_F(LineStyleClass, StandardStylesAreMadeOnceAndDrawInTheTablesDatabase)
{
  // Several threads' first look-ups on a fresh table meet the same ten
  // records.
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  ASSERT_EQ(table->database(), db.get());
  const OdUInt32 entryIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x7FFFFFFF, 0x7FFFFFFE};
  constexpr int kThreads = 4;
  // The outer vector gets its full size before the threads start and is not resized afterwards.
  // Each thread appends to the inner vector of its own index, so the results need no lock and the
  // look-ups are all that the threads share.
  std::vector<std::vector<OdDgElementId>> seen(kThreads);
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it while threads already run. The
  // table, the entry ids and the result vectors are captured by reference and outlive the threads,
  // which are joined below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (OdUInt32 entryId : entryIds)
        seen[t].push_back(table->getAt(entryId));
    });
  // Joining comes before the comparison: until then the threads may still be writing their
  // vectors.
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 1; t < kThreads; ++t)
    EXPECT_EQ(seen[t], seen[0]);
  for (std::size_t i = 0; i < seen[0].size(); ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_FALSE(seen[0][i].isNull());
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(seen[0][i].openObject().get());
    ASSERT_FALSE(style.isNull());
    // The record belongs to the table's database, its id to none: it is
    // never stored.
    EXPECT_EQ(style->database(), db.get());
    EXPECT_FALSE(style->isDBRO());
    EXPECT_TRUE(seen[0][i].database() == nullptr);
  }
  // For the codes 0 to 7 the position in entryIds equals the entry id, so index 4 is the style
  // numbered 4. The look-up by name must reach the same record that the threads were given.
  EXPECT_EQ(table->getAt(OdString("Dash Dot")), seen[0][4]);
}

TEST_F(LineStyleClass, ThePlainTableRoadReachesTheLineStyleRules)
{
  // Drawing code and the free table functions hold the line style table as
  // a plain table: its look-ups and adds must still be the line style's.
  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(styles.isNull());
  // From here the calls go through the base class interface. They give line-style answers only
  // while the base look-ups and add dispatch to the derived table; an override that merely hid the
  // base method would pass the tests above and fail here.
  OdDgTable& table = *styles;
  const struct
  {
    OdUInt32 entryId;
    const char* name;
  } rows[] = {{0, "Solid"}, {3, "Long Dash"}, {4, "Dash Dot"}, {0x7FFFFFFF, "By Level"}, {12345, "Solid"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(table.getAtEntryId(row.entryId), styles->getAt(row.entryId));
    EXPECT_EQ(odDgTableGetAtEntryId(&table, row.entryId, false), styles->getAt(row.entryId));
    OdDgLineStyleTableRecordPtr style =
        OdDgLineStyleTableRecord::cast(table.getAtEntryId(row.entryId).openObject().get());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName(), OdString(row.name));
  }
  // -5 becomes 0xFFFFFFFB. It is null because no style has that number; a negative number that a
  // file style does carry is found, as the style numbered -1 below shows.
  EXPECT_TRUE(table.getAtEntryId(OdUInt32(-5)).isNull());
  EXPECT_EQ(table.getAt(OdString("Dash Dot")), styles->getAt(OdUInt32(4)));
  EXPECT_EQ(odDgTableGetAt(&table, OdString("Dash Dot"), false), styles->getAt(OdUInt32(4)));
  // Standard names are matched with their exact case too.
  EXPECT_TRUE(table.getAt(OdString("dash dot")).isNull());

  // A file's style numbered -1 is found by that number, not taken for a
  // record without one.
  OdDgLineStyleTableRecordImpl continuous;
  continuous.setName(OdString("Continuous"));
  // 0xFFFFFFFF is also what records without an entry id answer, so the value alone must not be
  // read as "no number" in this table.
  continuous.setEntryId(0xFFFFFFFFu);
  OdDgLineStyleTableRecordPtr minusOne = styleFromImpl(continuous);
  db->addElement(minusOne.get(), 0);
  // Appending lists the record with the number it carries. The table's add would have replaced -1
  // with a free number.
  odDgAppendTableRecord(styles.get(), minusOne.get());
  EXPECT_EQ(styles->getAt(OdUInt32(0xFFFFFFFFu)), minusOne->elementId());
  EXPECT_EQ(table.getAtEntryId(0xFFFFFFFFu), minusOne->elementId());
  EXPECT_EQ(table.getAt(OdString("Continuous")), minusOne->elementId());

  // Adding through the plain table numbers the style and refuses a taken
  // name, as the table's own add does, and leaves the table unchanged then.
  OdDgLineStyleTableRecordImpl impl;
  impl.setName(OdString("Border"));
  impl.setEntryId(4);
  OdDgLineStyleTableRecordPtr border = styleFromImpl(impl);
  // The style was not put into the database beforehand; add does that as well, which is why its
  // element id can be compared below. Its 4 belongs to a standard style, and the style numbered -1
  // takes up no place in the search, so it gets 9.
  table.add(border.get());
  EXPECT_EQ(border->getEntryId(), 9u);
  EXPECT_EQ(table.getAtEntryId(9), border->elementId());
  EXPECT_EQ(table.getAt(OdString("Border")), border->elementId());
  // Counted after Border joined, so that the refusals below can be measured against it.
  const OdUInt32 count = table.getRecordCount();
  const struct
  {
    // "Dashed" was never added to this table. It is refused because a standard style has the name,
    // while "Border" is refused because of the record added above.
    const char* name;
    OdResult refused;
  } refusals[] = {{"Border", eDuplicateRecordName}, {"Dashed", eDuplicateRecordName}, {"", eEmptyRecordName}};
  for (const auto& r : refusals)
  {
    SCOPED_TRACE(r.name);
    OdDgLineStyleTableRecordImpl other;
    other.setName(OdString(r.name));
    OdDgLineStyleTableRecordPtr style = styleFromImpl(other);
    // The same refusal arrives in two ways: the plain table's add throws it, the line style
    // table's add returns it. Code that changes from one type to the other has to change its error
    // handling too.
    EXPECT_EQ(codeOf([&] { table.add(style.get()); }), r.refused);
    EXPECT_EQ(styles->add(style.get()), r.refused);
    EXPECT_EQ(table.getRecordCount(), count);
  }
  // A level is no line style.
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
  level->setName(OdString("L"));
  EXPECT_EQ(codeOf([&] { table.add(level.get()); }), eNotThatKindOfClass);
}

TEST_F(LineStyleClass, AFileStyleIsFoundBeforeTheStandardOneOfItsName)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordImpl impl;
  impl.setName(OdString("Dashed"));
  impl.setEntryId(9);
  OdDgLineStyleTableRecordPtr style = styleFromImpl(impl);
  // As a file holds it: adding refuses a standard style's name.
  db->addElement(style.get(), 0);
  // Appending makes no check of the name, which is how a namesake of a standard style can be in
  // the table at all.
  odDgAppendTableRecord(table.get(), style.get());
  EXPECT_EQ(table->getAt(OdString("Dashed")), style->elementId());
  // Precedence holds for the name only. Entry id 2 still leads to the standard "Dashed", so a
  // look-up by name and one by number can end at different records.
  EXPECT_NE(table->getAt(OdUInt32(2)), style->elementId());
}

TEST_F(LineStyleClass, DefinitionRecordsKeepTheirResourceKindAndName)
{
  for (int kind : {1, 2, 3, 4})
  {
    SCOPED_TRACE(kind);
    OdDgLineStyleDefTableRecordPtr def = OdDgLineStyleDefTableRecord::createWithResourceKind(kind);
    ASSERT_FALSE(def.isNull());
    EXPECT_EQ(def->getResourceKind(), kind);
    ASSERT_FALSE(def->getResource().isNull());
    def->setName(OdString("Fence"));
    EXPECT_EQ(def->getName(), OdString("Fence"));
    EXPECT_EQ(def->getResourceKind(), kind);
    EXPECT_EQ(def->getEntryId(), 0xFFFFFFFFu);
    // The stored record reads back as the same definition.
    OdDgByteArray record;
    // A full round trip through bytes: the resource kind and the name must both be in the stored
    // record and not just in the object's memory.
    def->writeRecord(record);
    OdDgLineStyleDefTableRecordPtr back =
        OdDgLineStyleDefTableRecord::cast(odDgCreateElementFromRecord(record).get());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getName(), OdString("Fence"));
    EXPECT_EQ(back->getResourceKind(), kind);
  }
  // 9 is not a recognised kind. The call still gives a record instead of failing, so the caller
  // has to look at the kind to notice.
  OdDgLineStyleDefTableRecordPtr none = OdDgLineStyleDefTableRecord::createWithResourceKind(9);
  // No resource is stored as kind 0 without data, which reads back as a
  // resource of that unrecognised kind.
  EXPECT_EQ(none->getResourceKind(), 0);
  OdDgLineStyleDefTableRecordPtr empty = OdDgLineStyleDefTableRecord::createObject();
  // A record that was created without naming a kind answers -1 and a null resource. Kind 0 and
  // kind -1 are therefore different states.
  EXPECT_EQ(empty->getResourceKind(), -1);
  EXPECT_TRUE(empty->getResource().isNull());
}

TEST_F(LineStyleClass, MultilineCapsAnglesAndTheActiveStyle)
{
  OdDgMultilineStyleTablePtr table = db->getMultilineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  std::vector<OdDgMultilineStyleTableRecordPtr> styles;
  for (const char* name : {"Road", "Rail", "Path"})
  {
    CDGMultiLineStyle body;
    body.setName(OdString(name));
    OdDgByteArray own;
    body.writeFields(own);
    OdDgMultilineStyleTableRecordPtr style =
        OdDgMultilineStyleTableRecord::cast(odDgCreateElementFromRecord(tableRecord(6, own)).get());
    // Named before it joins the database: the name must survive the join.
    style->setName(OdString(name));
    // Passing the table's id sets the owner, but does not enter the style in the table's child
    // list. The append on the next line does that, and both are needed for the look-up by name.
    db->addElement(style.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), style.get());
    styles.push_back(style);
  }
  EXPECT_EQ(table->getAt(OdString("Rail")), styles[1]->elementId());
  EXPECT_TRUE(table->getAt(OdString("rail")).isNull());          // exact names
  EXPECT_TRUE(table->getActiveStyle().isNull());
  // Marking one style does not unmark the others, so two can be active at once. Only
  // setActiveStyle on the table clears the rest.
  styles[0]->setActive(true);
  styles[2]->setActive(true);
  EXPECT_EQ(table->getActiveStyle().get(), styles[0].get());     // the first marked one
  table->setActiveStyle(styles[2].get());
  EXPECT_FALSE(styles[0]->isActive());
  EXPECT_TRUE(styles[2]->isActive());
  EXPECT_EQ(table->getActiveStyle().get(), styles[2].get());
  // Null is no request to clear: the style that was active stays so.
  table->setActiveStyle(nullptr);
  EXPECT_TRUE(styles[2]->isActive());
  // Asked for write, the active style comes open for write.
  styles[2]->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { styles[2]->setFillColorIndex(3); }), eNotOpenForWrite);
  // The table hands back the same object, not a copy, and switches its mode. The setter that threw
  // two lines above now succeeds through this pointer.
  OdDgMultilineStyleTableRecordPtr active = table->getActiveStyle(kDgForWrite);
  ASSERT_EQ(active.get(), styles[2].get());
  EXPECT_EQ(active->setFillColorIndex(3), eOk);
  EXPECT_EQ(active->getFillColorIndex(), 3u);

  OdDgMultilineStyleTableRecordPtr road = styles[0];
  road->setOriginCapAngle(45.0);
  road->setEndCapAngle(135.0);
  EXPECT_EQ(road->getOriginCapAngle(), 45.0);
  EXPECT_EQ(road->getEndCapAngle(), 135.0);
  OdDgMultilineSymbology cap;
  cap.colorIndex = 5;
  cap.lineStyle = 2;
  // The flags are not masked on the way in or out: the whole value has to come back.
  cap.flags = 0x50000;
  road->setEndCap(cap);
  OdDgMultilineSymbology back;
  road->getEndCap(back);
  EXPECT_EQ(back.colorIndex, 5u);
  EXPECT_EQ(back.lineStyle, 2u);
  EXPECT_EQ(back.flags, 0x50000u);
  // back still holds the end cap's 5 from the call above. Reading 0 shows that the getter
  // overwrites old contents and that the two caps are stored apart.
  road->getOriginCap(back);
  EXPECT_EQ(back.colorIndex, 0u);
  road->setOpenMode(kDgForRead);
  EXPECT_THROW(road->setMiddleCap(cap), OdError);
}

TEST_F(LineStyleClass, AttributeFlagsFollowTheEntryIdAndTheDrawingData)
{
  // A bit that the style has no say in. It has to be in each result, since attributeFlags adds to
  // the flags it is given and does not start from zero.
  const OdUInt32 base = 0x1;
  struct Case
  {
    OdUInt32 entryId;
    OdUInt32 flags;
  };
  // Without drawing data: a built-in code has no dashes to draw with.
  const Case cases[] = {{0x7FFFFFFF, base | 0x40000}, {0x7FFFFFFE, base | 0x20000}, {0, base | 0x80000},
                        {3, base | 0x480000 | 0x200000}, {12, base | 0x400000 | 0x200000}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.entryId);
    OdDgLineStyleTableRecordImpl impl;
    impl.setName(OdString("S"));
    impl.setEntryId(c.entryId);
    EXPECT_EQ(styleFromImpl(impl)->attributeFlags(base), c.flags);
  }
  // The table's standard code has its dashes and its drawing flag cleared.
  OdDgLineStyleTablePtr table = db->getLineStyleTable();
  OdDgLineStyleTableRecordPtr dashed = OdDgLineStyleTableRecord::cast(table->getAt(OdUInt32(2)).openObject().get());
  // Compared with id 3 above, both 0x80000 and 0x200000 are gone once the built-in code has its
  // dashes, leaving 0x400001.
  EXPECT_EQ(dashed->attributeFlags(base), base | 0x400000);
  // A style defined in the file is not built from the RSC files.
  OdDgLineStyleTableRecordImpl own;
  own.setName(OdString("Own"));
  own.setFlagBit0(true);
  EXPECT_FALSE(styleFromImpl(own)->buildSimpleDashes());
}

TEST_F(LineStyleClass, TablesRepositionTheirRecords)
{
  OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  EXPECT_FALSE(table->hasFixedFirstRecord());
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 3; ++i)
  {
    OdDgLineStyleDefTableRecordPtr record = OdDgLineStyleDefTableRecord::createObject();
    // The records are created in the table's own child list, with the table as owner, because the
    // move calls check ownership first and the list second.
    db->addElement(record.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), record.get());
    ids.push_back(record->elementId());
  }
  const int n = static_cast<int>(table->childIds().size());
  // The table may already hold children, so positions are counted from where the three new records
  // begin. With two older children n is 5 and the new ones start at 2.
  const int first = n - 3;

  // Call the new records 0, 1 and 2. Moving 2 to the front and then to the end restores 0, 1, 2.
  // Taking 0 out leaves 1, 2, and inserting it at first + 2 gives 1, 2, 0, which the checks below
  // read back.
  EXPECT_EQ(table->moveToFront(ids[2]), eOk);
  EXPECT_EQ(table->childAt(0, false), ids[2]);
  EXPECT_EQ(table->moveToEnd(ids[2]), eOk);
  EXPECT_EQ(table->childAt(n - 1, false), ids[2]);
  // An index counts the list without the record: moving forward by two
  // lands exactly there.
  EXPECT_EQ(table->moveTo(first + 2, ids[0]), eOk);
  EXPECT_EQ(table->childIds()[first + 2], ids[0]);
  EXPECT_EQ(table->childIds()[first], ids[1]);
  const std::vector<OdDgElementId> order = table->childIds();
  // Moving a record to the place it already has is a success that changes nothing.
  EXPECT_EQ(table->moveTo(first + 2, ids[0]), eOk);
  EXPECT_EQ(table->childIds(), order);

  // Refusals change nothing.
  OdDgLineStyleDefTableRecordPtr stray = OdDgLineStyleDefTableRecord::createObject();
  db->addElement(stray.get(), 0);
  const struct
  {
    const char* what;
    std::function<OdResult()> move;
    OdResult expected;
  } refused[] = {
      {"null id", [&] { return table->moveToFront(OdDgElementId()); }, eNullObjectId},
      {"other owner", [&] { return table->moveToEnd(stray->elementId()); }, eInvalidOwnerObject},
      {"not listed", [&] {
         // This row changes the stray when it runs: it now names the table as owner, but the child
         // list does not contain it. The row before it needs the stray with another owner, so the
         // two must stay in this order.
         stray->storeOwnerId(table->elementId());
         return table->moveTo(0, stray->elementId());
       }, eInvalidInput},
      {"negative index", [&] { return table->moveTo(-1, ids[1]); }, eInvalidIndex},
  };
  for (const auto& row : refused)
  {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.move(), row.expected);
    EXPECT_EQ(table->childIds(), order);
  }

  // An erased record moves only when asked to take erased ones.
  db->eraseElement(ids[1]);
  EXPECT_EQ(table->moveToEnd(ids[1]), eWasErased);
  EXPECT_EQ(table->childIds(), order);
  EXPECT_EQ(table->moveToEnd(ids[1], false), eOk);
  EXPECT_EQ(table->childAt(n - 1, false), ids[1]);
  EXPECT_EQ(static_cast<int>(table->childIds().size()), n);
}

TEST_F(LineStyleClass, ANewMultilineStyleTableStoresItsWordAndReservedWords)
{
  OdDgMultilineStyleTablePtr table = db->getMultilineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // The table word and the five reserved words follow the child list as
  // twelve zero bytes; the linkages begin behind them.
  OdDgByteArray record;
  table->writeRecord(record);
  const OdDgRecordView view(record);
  // Skips the four bytes of the child count. With no children listed, the table's own words begin
  // right there; a table with children would need their entries skipped as well.
  const std::size_t start = view.childCountOffset() + 4;
  // An assertion that ends the test, because the slice compared next is cut with these two offsets
  // and would be meaningless if they were wrong.
  ASSERT_EQ(view.fieldsEnd(), start + OdDgMultilineStyleTable::kBodySize);
  EXPECT_EQ(OdDgByteArray(record.begin() + static_cast<std::ptrdiff_t>(start),
                          record.begin() + static_cast<std::ptrdiff_t>(view.fieldsEnd())),
            OdDgByteArray(OdDgMultilineStyleTable::kBodySize, 0));
  // The size that the record's header declares has to match the number of bytes written.
  EXPECT_EQ(view.size(), record.size());
}

TEST_F(LineStyleClass, OnlyTheDimensionStyleTableProtectsItsFirstRecord)
{
  // The multiline style table keeps its default style in front but lets
  // it go; the dimension style table keeps its default for good.
  OdDgMultilineStyleTablePtr multilines = db->getMultilineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(multilines.isNull());
  EXPECT_TRUE(multilines->hasFixedFirstRecord());
  EXPECT_FALSE(multilines->isFirstRecordProtected());
  EXPECT_TRUE(db->getDimStyleTable()->isFirstRecordProtected());
  EXPECT_FALSE(db->getLevelTable()->isFirstRecordProtected());
}

TEST_F(LineStyleClass, TheDefaultMultilineStyleKeepsThePlaceOfTheFirstRecord)
{
  OdDgMultilineStyleTablePtr table = db->getMultilineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  EXPECT_TRUE(table->hasFixedFirstRecord());
  EXPECT_TRUE(db->getDimStyleTable()->hasFixedFirstRecord());
  EXPECT_FALSE(db->getLevelTable()->hasFixedFirstRecord());
  for (const char* name : {"Default", "Road", "Rail"})
  {
    CDGMultiLineStyle body;
    body.setName(OdString(name));
    OdDgByteArray own;
    body.writeFields(own);
    OdDgMultilineStyleTableRecordPtr style =
        OdDgMultilineStyleTableRecord::cast(odDgCreateElementFromRecord(tableRecord(6, own)).get());
    db->addElement(style.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), style.get());
  }
  // The first and last ids are read from the list and not assumed, so the test holds even if the
  // table already had children before the three were added.
  const OdDgElementId head = table->childAt(0, false);
  const OdDgElementId last = table->childAt(static_cast<int>(table->childIds().size()) - 1, false);
  const std::vector<OdDgElementId> order = table->childIds();
  // The fixed place is guarded from both sides: the head cannot leave it, and no other record can
  // be put at index 0. The two refusals have different codes, one blaming the record and the other
  // the index.
  EXPECT_EQ(table->moveToEnd(head), eInvalidObjectId);
  EXPECT_EQ(table->moveTo(0, last), eInvalidIndex);
  EXPECT_EQ(table->childIds(), order);
  // For another record the front is the place behind the fixed one. This succeeds and puts the
  // record at index 1, where moveTo with index 0 has just been refused.
  EXPECT_EQ(table->moveToFront(last), eOk);
  EXPECT_EQ(table->childAt(0, false), head);
  EXPECT_EQ(table->childAt(1, false), last);
}

TEST_F(LineStyleClass, TheDefinitionTableTakesDefinitionsAndSymbolCellsOnly)
{
  OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  const std::size_t before = table->childIds().size();
  OdDgLineStyleDefTableRecordPtr record = OdDgLineStyleDefTableRecord::createWithResourceKind(3);
  record->setName(OdString("Rail"));
  // This table's add returns the new element id and throws on failure, unlike the line style
  // table's add, which returns a result code.
  const OdDgElementId id = table->add(record.get());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id, record->elementId());
  EXPECT_EQ(record->ownerId(), table->elementId());
  // A symbol cell joins through addSymbolCell; add is the table base's and
  // takes table records only.
  OdSmartPtr<OdDgCellHeader3d> loose = OdDgCellHeader3d::createObject();
  EXPECT_EQ(codeOf([&] { table->add(loose.get()); }), eNotThatKindOfClass);
  // The refusal comes before the cell is put into the database, so it leaves no unlisted element
  // behind.
  EXPECT_TRUE(loose->elementId().isNull());
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  table->addSymbolCell(cell.get());
  EXPECT_FALSE(cell->elementId().isNull());
  // One definition and one symbol cell. The refused cell is not counted.
  EXPECT_EQ(table->childIds().size(), before + 2);

  // Any other element is refused, and nothing is added.
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  EXPECT_FALSE(OdDgLineStyleDefTable::isValidChild(style.get()));
  EXPECT_TRUE(OdDgLineStyleDefTable::isValidChild(cell.get()));
  EXPECT_EQ(codeOf([&] { table->add(style.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { table->add(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(table->childIds().size(), before + 2);
  // A table in no database has nowhere to file a record.
  OdDgLineStyleDefTablePtr detached = OdDgLineStyleDefTable::createObject();
  OdDgLineStyleDefTableRecordPtr homeless = OdDgLineStyleDefTableRecord::createWithResourceKind(3);
  EXPECT_EQ(codeOf([&] { detached->add(homeless.get()); }), eNoDatabase);
  // The record stays free of an id after the failure, so it can still be added to another table.
  EXPECT_TRUE(homeless->elementId().isNull());
  table->setOpenMode(kDgForRead);
  OdDgLineStyleDefTableRecordPtr late = OdDgLineStyleDefTableRecord::createWithResourceKind(3);
  EXPECT_EQ(codeOf([&] { table->add(late.get()); }), eNotOpenForWrite);
  // Write mode has to come back before the plain table's add further down: that one must fail
  // because of the record's class, and a table open for read would refuse it for its mode.
  table->setOpenMode(kDgForWrite);

  // Names are found exactly, and an erased definition is not found even
  // when erased records are asked for.
  EXPECT_EQ(table->getAt(OdString("Rail")), id);
  EXPECT_TRUE(table->getAt(OdString("rail")).isNull());
  // Held as a plain table it keeps the same rules.
  OdDgTable& plain = *table;
  EXPECT_EQ(plain.getAt(OdString("Rail")), id);
  EXPECT_EQ(codeOf([&] { plain.add(style.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(table->childIds().size(), before + 2);
  ASSERT_EQ(record->erase(true), eOk);
  EXPECT_TRUE(table->getAt(OdString("Rail"), true).isNull());
  EXPECT_TRUE(table->getAt(OdString("Rail"), false).isNull());
  EXPECT_TRUE(plain.getAt(OdString("Rail"), true).isNull());
}

TEST_F(LineStyleClass, MultilineStyleModifiersTravelInMultilineModificationLinkages)
{
  OdDgMultilineStyleTableRecordPtr style = OdDgMultilineStyleTableRecord::createObject();
  db->addElement(style.get(), 0);
  style->setName(OdString("Rails"));
  // A modification of the record itself stays as it is.
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> own = OdDgLineStyleModificationLinkageImpl::createObject();
  own->setScale(4.0);
  own->setScaleFlag(true);
  OdDgLinkageBytes ownBytes;
  own->getData(ownBytes);
  ASSERT_EQ(style->addRawLinkage(0x79F9, ownBytes.data(), ownBytes.size()), eOk);

  // Scale and width of one cap travel together in one linkage, so this adds one and not two.
  OdDgMultilineSymbology cap;
  cap.lineStyleScale = 2.0;
  cap.scalePresent = 1;
  cap.lineStyleWidth = 0.5;
  cap.widthPresent = 1;
  style->setOriginCap(cap);
  struct Line { double scale; bool scaled; double width; bool wide; };
  const Line lines[] = {{3.0, true, 0.0, false}, {1.0, false, 0.0, false}, {3.0, true, 0.0, false},
                        {1.0, false, 1.5, true}};
  for (const Line& l : lines)
  {
    OdDgMultilineProfile p;
    p.symbology().lineStyleScale = l.scale;
    p.symbology().scalePresent = l.scaled ? 1 : 0;
    p.symbology().lineStyleWidth = l.width;
    p.symbology().widthPresent = l.wide ? 1 : 0;
    style->addProfile(p);
  }
  // The origin cap, one linkage for lines 0 and 2, one for line 3, and
  // the record's own.
  EXPECT_EQ(style->linkages().linkages(0x79F9).size(), 4u);

  OdDgMultilineSymbology back;
  style->getOriginCap(back);
  EXPECT_EQ(back.scalePresent, 1);
  EXPECT_EQ(back.lineStyleScale, 2.0);
  EXPECT_EQ(back.widthPresent, 1);
  EXPECT_EQ(back.lineStyleWidth, 0.5);
  // back still has the origin cap's marks set. The getter must clear them for a cap without
  // modifiers, or the origin cap's scale would seem to belong to the end cap.
  style->getEndCap(back);
  EXPECT_EQ(back.scalePresent, 0);
  EXPECT_EQ(back.widthPresent, 0);
  for (OdUInt32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    OdDgMultilineProfile p;
    style->getProfile(i, p);
    EXPECT_EQ(p.symbology().scalePresent != 0, lines[i].scaled);
    EXPECT_EQ(p.symbology().lineStyleScale, lines[i].scale);
    EXPECT_EQ(p.symbology().widthPresent != 0, lines[i].wide);
    EXPECT_EQ(p.symbology().lineStyleWidth, lines[i].width);
  }
  bool ownKept = false;
  for (const OdDgLinkageBytes* raw : style->linkages().linkages(0x79F9))
  {
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    OdSmartPtr<OdDgLineStyleModificationLinkageImpl> m = OdDgLineStyleModificationLinkageImpl::cast(l.get());
    ASSERT_FALSE(m.isNull());
    ownKept = ownKept || (!m->getMultilineFlag() && m->getScale() == 4.0);
  }
  EXPECT_TRUE(ownKept);

  // Clearing the marks takes the multiline linkages away; the record's
  // own stays.
  style->removeAllProfiles();
  // A default symbology has no scale or width mark, so setting it removes the cap's linkage. With
  // the two for the lines gone as well, 4 - 2 - 1 leaves one.
  style->setOriginCap(OdDgMultilineSymbology());
  EXPECT_EQ(style->linkages().linkages(0x79F9).size(), 1u);
}

namespace
{
// Named styles of the table with their entry ids; erased ones as told.
struct Held
{
  const char* name;
  OdUInt32 entryId;
  bool erased;
};
} // namespace

TEST_F(LineStyleClass, AddingGivesTheLowestFreeEntryIdAnErasedStylesNumberIncluded)
{
  // The search goes up from 9 and stops at the first number that no live style holds. With 9, 10
  // and 12 live it gives 11; with 10 erased it gives 10; with just 10 held it goes back to 9.
  // Numbers are not continued from the highest.
  const struct
  {
    std::vector<Held> held;
    OdUInt32 expected;
  } cases[] = {
      {{{"A", 9, false}, {"B", 10, false}, {"C", 12, false}}, 11},
      {{{"A", 9, false}, {"B", 10, true}, {"C", 12, false}}, 10},
      {{{"A", 10, false}}, 9},
      {{{"A", 9, true}, {"B", 9, false}}, 10},      // a live style still holds it
      {{}, 9},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.expected);
    // Replaces the fixture's database, so that styles of the previous case do not occupy numbers.
    db = services->createDatabase();
    db->initialize();
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    for (const Held& h : c.held)
    {
      OdDgLineStyleTableRecordImpl impl;
      impl.setName(OdString(h.name));
      impl.setEntryId(h.entryId);
      OdDgLineStyleTableRecordPtr r = styleFromImpl(impl);
      db->addElement(r.get(), 0);
      // Appended and not added, because add would renumber the styles and two of them could not
      // both hold 9.
      odDgAppendTableRecord(table.get(), r.get());
      // Erased after being appended, so the style remains among the table's children and the
      // search has to skip it on purpose.
      if (h.erased)
        ASSERT_EQ(r->erase(true), eOk);
    }
    OdDgLineStyleTableRecordImpl impl;
    impl.setName(OdString("Border"));
    impl.setEntryId(40);                             // asked for, but not given
    OdDgLineStyleTableRecordPtr border = styleFromImpl(impl);
    db->addElement(border.get(), 0);
    ASSERT_EQ(table->add(border.get()), eOk);
    EXPECT_EQ(border->getEntryId(), c.expected);
    EXPECT_EQ(table->getAt(OdString("Border")), border->elementId());
  }
}

TEST_F(LineStyleClass, AStandardStylesNameIsTaken)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  for (const char* name : {"Solid", "Dash Dot", "Long Dash Short Dash"})
  {
    SCOPED_TRACE(name);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    EXPECT_EQ(table->add(style.get()), eDuplicateRecordName);
    // The refused style was in no database before the call and must not have been put into one by
    // it.
    EXPECT_TRUE(style->elementId().isNull());
  }
  // "By Level" is not found by name, so a file may have a style of that
  // name; a style in no database joins the table's.
  OdDgLineStyleTableRecordPtr byLevel = OdDgLineStyleTableRecord::createObject();
  byLevel->setName(OdString("By Level"));
  EXPECT_EQ(table->add(byLevel.get()), eOk);
  EXPECT_EQ(byLevel->getEntryId(), 9u);
  EXPECT_EQ(byLevel->database(), db.get());
  // A handle other than 0 shows that the style was really stored, in contrast to the standard
  // styles, whose ids belong to no database.
  EXPECT_NE(byLevel->elementId().getHandle(), 0u);
  EXPECT_EQ(table->getAt(OdString("By Level")), byLevel->elementId());
}

TEST_F(LineStyleClass, AStyleNamedLikeAnErasedOneTakesOverItsIdAndEntryId)
{
  // Both states of the new style are tried: already in the database with an id of its own, or in
  // none. In the first case that id must go somewhere when the style takes over the old one.
  for (bool resident : {true, false})
  {
    SCOPED_TRACE(resident);
    db = services->createDatabase();
    db->initialize();
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordImpl impl;
    impl.setName(OdString("Border"));
    impl.setEntryId(14);
    OdDgLineStyleTableRecordPtr old = styleFromImpl(impl);
    db->addElement(old.get(), 0);
    odDgAppendTableRecord(table.get(), old.get());
    const OdDgElementId oldId = old->elementId();
    ASSERT_EQ(old->erase(true), eOk);
    // The count includes the erased style, because erasing does not take it off the child list.
    const std::size_t children = table->childIds().size();

    OdDgLineStyleTableRecordPtr fresh = OdDgLineStyleTableRecord::createObject();
    fresh->setName(OdString("Border"));
    // Marks the new style. The look-up at the end must answer 2, which tells the new record from
    // the old one brought back to life under the same id and name.
    fresh->setUnitsType(2);
    OdDgElementId freshId;
    // Without this step freshId stays null and the new style has no id to give up.
    if (resident)
      freshId = db->addElement(fresh.get(), 0);
    ASSERT_EQ(table->add(fresh.get()), eOk);

    // The new style gives up its own id and number for those of the erased one: 14, not the lowest
    // free number 9. References to the old id or to entry id 14 thus lead to the new style.
    EXPECT_EQ(fresh->elementId(), oldId);
    EXPECT_EQ(fresh->getEntryId(), 14u);
    EXPECT_FALSE(oldId.isErased());
    EXPECT_EQ(oldId.openObject().get(), fresh.get());
    EXPECT_EQ(fresh->ownerId(), table->elementId());
    EXPECT_EQ(table->childIds().size(), children);    // the same child, not a second one
    EXPECT_EQ(table->getAt(OdString("Border")), oldId);
    EXPECT_EQ(table->getAt(OdUInt32(14)), oldId);
    EXPECT_EQ(OdDgLineStyleTableRecord::cast(table->getAt(OdUInt32(14)).openObject().get())->getUnitsType(), 2u);
    // What becomes of the old object depends on whether the new one had an id to exchange: either
    // the two ids are swapped, or the old object ends up with none.
    if (resident)
    {
      // The old style went to the new one's former id and stays erased there.
      EXPECT_EQ(old->elementId(), freshId);
      EXPECT_TRUE(freshId.isErased());
    }
    else
      EXPECT_TRUE(old->elementId().isNull());
    // A second namesake now meets a live style.
    OdDgLineStyleTableRecordPtr third = OdDgLineStyleTableRecord::createObject();
    third->setName(OdString("Border"));
    // Takeover needs the namesake to be erased. The old id is live again, so the same name now
    // counts as a duplicate.
    EXPECT_EQ(table->add(third.get()), eDuplicateRecordName);
  }
}
