// The display style table: adding styles (names, indices), finding them by
// name and by index, iterating, storing them as X-attributes of the table
// element, and views naming their style through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/DgDatabaseHooks.h"
#include "database/DgHostAppServices.h"
#include "DisplayStyleFixtures.h"
#include "models/DgViewClasses.h"
#include "record/DgXAttributes.h"
#include "storage/DgElementIterator.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace dstest;

namespace
{
class DisplayStyleTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgDisplayStyleTablePtr table = db->getDisplayStyleTable(kDgOpenForWrite);

  OdDgDisplayStyleTableRecordPtr add(const char* name, OdInt32 index, bool check = true)
  {
    OdDgDisplayStyleTableRecordPtr r = newStyle(name);
    r->setIndex(index);
    table->add(r.get(), check);
    return r;
  }
  std::vector<OdInt32> indices()
  {
    std::vector<OdInt32> out;
    for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
      out.push_back(OdDgDisplayStyleTableRecord::cast(it->item().openObject().get())->getIndex());
    return out;
  }
};
} // namespace

TEST_F(DisplayStyleTable, AnEmptyTableFindsNothing)
{
  EXPECT_TRUE(table->getAt(OdString("a")).isNull());
  EXPECT_TRUE(table->getAtIndex(0).isNull());
  EXPECT_FALSE(table->has(db->getDisplayStyleTable()->elementId()));
  EXPECT_TRUE(table->createIterator()->done());
  EXPECT_EQ(table->getElementType(), 107);
}

// A display style handed to the database as an element lands in its
// table (made when the database has none yet), once; other elements are
// filed as before.
TEST_F(DisplayStyleTable, StylesAddedAsElementsGoIntoTheTable)
{
  OdDgDatabasePtr d = services->createDatabase();
  OdDgDisplayStyleTableRecordPtr r = newStyle("shaded");
  r->setIndex(2);
  const OdDgElementId id = d->addElement(r.get(), 0);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id, r->elementId());
  OdDgDisplayStyleTablePtr t = d->getDisplayStyleTable();
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t->getAt(OdString("shaded")), id);
  EXPECT_EQ(r->ownerId(), t->elementId());
  EXPECT_EQ(id.getHandle(), 0xF00000u + 2u);
  // Again: resident already, nothing changes.
  EXPECT_TRUE(d->addElement(r.get(), 0).isNull());
  std::size_t members = 0;
  for (OdDgElementIteratorPtr it = t->createIterator(); !it->done(); it->step())
    ++members;
  EXPECT_EQ(members, 1u);
  // The table's name rule holds.
  EXPECT_THROW(d->addElement(newStyle("shaded").get(), 0), OdError);
  // The low-level form files the record as an element of its own.
  OdDgDisplayStyleTableRecordPtr loose = newStyle("loose");
  EXPECT_FALSE(d->addElementAsElement(loose.get(), 0).isNull());
  EXPECT_TRUE(t->getAt(OdString("loose")).isNull());
}

TEST_F(DisplayStyleTable, IndicesAreKeptUnlessTakenAndNeverRepeated)
{
  struct Case
  {
    std::vector<OdInt32> held;
    OdInt32 wanted;
    OdInt32 got;
  } cases[] = {{{0, 1, 2, 5}, 0, 3}, {{0, 1, 2, 5}, 1, 3}, {{4, 6}, 6, 5},  {{2, 3, 7}, 0, 0},
               {{4, 1}, 4, 5},       {{4, 5, 0}, 0, 6},    {{5, 0, 6}, 0, 7}, {{}, -3, 0},
               {{3}, -1, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.wanted);
    OdDgDatabasePtr d = services->createDatabase();
    OdDgDisplayStyleTablePtr t = d->getDisplayStyleTable(kDgOpenForWrite);
    int n = 0;
    for (OdInt32 i : c.held)
    {
      OdDgDisplayStyleTableRecordPtr r = newStyle(("s" + std::to_string(n++)).c_str());
      r->setIndex(i);
      t->add(r.get(), true);
      EXPECT_EQ(r->getIndex(), i);
    }
    OdDgDisplayStyleTableRecordPtr r = newStyle("new");
    r->setIndex(c.wanted);
    t->add(r.get(), true);
    EXPECT_EQ(r->getIndex(), c.got);
    EXPECT_EQ(r->elementId().getHandle(), 0xF00000u + static_cast<OdUInt32>(c.got));
    EXPECT_EQ(t->getAtIndex(c.got), r->elementId());
    EXPECT_EQ(r->ownerId(), t->elementId());
    // The document follows the index.
    EXPECT_EQ(r->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler).front().xAttributeId,
              static_cast<OdUInt32>(c.got));
  }
}

TEST_F(DisplayStyleTable, AnErasedFirstRecordLeavesItsIndexTaken)
{
  OdDgDisplayStyleTableRecordPtr first = add("a", 0);
  add("b", 1);
  ASSERT_EQ(first->erase(), eOk);
  // Lookups pass the erased record over; a new style neither takes its
  // index nor one the live records hold.
  EXPECT_TRUE(table->getAtIndex(0).isNull());
  EXPECT_TRUE(table->getAt(OdString("a")).isNull());
  EXPECT_TRUE(table->has(first->elementId()));
  OdDgDisplayStyleTableRecordPtr again = add("a", 0);
  EXPECT_EQ(again->getIndex(), 2);
  OdDgDisplayStyleTableRecordPtr more = add("c", 1);
  EXPECT_EQ(more->getIndex(), 3);
  EXPECT_EQ(indices(), (std::vector<OdInt32>{1, 2, 3}));
}

TEST_F(DisplayStyleTable, NamesAreCheckedExactly)
{
  OdDgDisplayStyleTableRecordPtr lower = add("wireframe", 0);
  OdDgDisplayStyleTableRecordPtr upper = add("Wireframe", 0);
  EXPECT_EQ(table->getAt(OdString("Wireframe")), upper->elementId());
  EXPECT_EQ(table->getAt(OdString("wireframe")), lower->elementId());
  struct Case
  {
    const char* name;
    OdResult code;
  } refused[] = {{"", eEmptyRecordName}, {"Wireframe", eDuplicateRecordName}};
  for (const Case& c : refused)
  {
    OdDgDisplayStyleTableRecordPtr r = newStyle(c.name);
    try
    {
      table->add(r.get(), true);
      ADD_FAILURE() << c.name;
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_TRUE(r->elementId().isNull());
  }
  // Without the check both are kept and the first is found.
  OdDgDisplayStyleTableRecordPtr twin = add("wireframe", 0, false);
  EXPECT_EQ(table->getAt(OdString("wireframe")), lower->elementId());
  EXPECT_EQ(table->getAtIndex(twin->getIndex()), twin->elementId());
  EXPECT_EQ(indices(), (std::vector<OdInt32>{0, 1, 2}));
  // A table closed for write takes nothing.
  table->setOpenMode(kDgForRead);
  EXPECT_THROW(table->add(newStyle("other").get(), true), OdError);
  EXPECT_EQ(indices().size(), 3u);
}

TEST_F(DisplayStyleTable, HiddenRecordsAreNotIteratedButStillFound)
{
  OdDgDisplayStyleTableRecordPtr r = add("a", 4);
  table->setHideRecordsFlag(true);
  EXPECT_TRUE(table->createIterator().isNull());
  EXPECT_EQ(table->getAt(OdString("a")), r->elementId());
  EXPECT_EQ(table->getAtIndex(4), r->elementId());
  // By entry id too; one past the indices a table can hold names none.
  EXPECT_EQ(table->getAtEntryId(4), r->elementId());
  EXPECT_TRUE(table->getAtEntryId(5).isNull());
  EXPECT_TRUE(table->getAtEntryId(0x80000004u).isNull());
  EXPECT_TRUE(table->has(r->elementId()));
  table->setHideRecordsFlag(false);
  EXPECT_EQ(indices(), (std::vector<OdInt32>{4}));
}

TEST_F(DisplayStyleTable, AStoreWritesEachStyleUnderItsIndex)
{
  add("zero", 0);
  OdDgDisplayStyleTableRecordPtr seven = add("seven", 7);
  // A legend X-attribute of the style goes to the table under its index.
  OdDgRawXAttributeSet own;
  own.parse(seven->xAttributeSet().data(), seven->xAttributeSet().size());
  OdDgXAttributeEntry legend;
  legend.handlerId = 0x58EA1001;
  legend.xAttributeId = 99;
  legend.data = {1, 2, 3};
  own.append(legend);
  seven->setXAttributeSet(own.toBytes());
  table->storeRecordsAsXAttributes();
  table->storeRecordsAsXAttributes();
  std::vector<std::pair<OdUInt32, OdUInt32>> got;
  for (const OdDgXAttributeEntry& e : table->getAllXAttributes())
    got.emplace_back(e.handlerId, e.xAttributeId);
  EXPECT_EQ(got, (std::vector<std::pair<OdUInt32, OdUInt32>>{
                   {0x56EC0000, 1}, {0x58660000, 0}, {0x58660000, 7}, {0x58EA1001, 7}}));
  EXPECT_EQ(table->getXAttributes(0x56EC0000).front().data, (OdDgXAttributeBytes{0, 0, 0x6F, 0, 0, 0, 0, 0}));
  // Read back into a table of another database: the same styles.
  OdDgDatabasePtr other = services->createDatabase();
  OdDgDisplayStyleTablePtr copy = other->getDisplayStyleTable(kDgOpenForWrite);
  copy->setXAttributeSet(table->xAttributeSet());
  copy->loadRecordsFromXAttributes(*other);
  EXPECT_EQ(narrow(OdDgDisplayStyleTableRecord::cast(copy->getAtIndex(0).openObject().get())->getName()), "zero");
  OdDgDisplayStyleTableRecordPtr back = OdDgDisplayStyleTableRecord::cast(copy->getAtIndex(7).openObject().get());
  EXPECT_EQ(narrow(back->getName()), "seven");
  EXPECT_EQ(back->getXAttributes(0x58EA1001).size(), 1u);
  EXPECT_TRUE(copy->getXAttributes(0x58660000).empty());
}

// A table whose X-attributes do not read cannot take its styles: the store
// says so and leaves the table's bytes as they were, and a save of the
// database fails rather than leave the styles out.
TEST_F(DisplayStyleTable, AStoreOverAnUnreadableSetIsAnError)
{
  add("kept", 3);
  const OdDgByteArray unreadable = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  OdDgRawXAttributeSet probe;
  ASSERT_FALSE(probe.parse(unreadable.data(), unreadable.size()));
  table->setXAttributeSet(unreadable);
  try
  {
    table->storeRecordsAsXAttributes();
    ADD_FAILURE() << "the store answered nothing";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_EQ(table->xAttributeSet(), unreadable);
  const std::string path = std::string(::testing::TempDir()) + "/unreadable_styles.dgn";
  EXPECT_THROW(db->writeFile(OdString(path.c_str())), OdError);
  std::remove(path.c_str());
}

// A table whose styles changed writes the table data value, then the
// number of its live styles; an erased one is not counted.
TEST_F(DisplayStyleTable, AChangedTableWritesTheCountOfItsLiveStyles)
{
  EXPECT_EQ(table->getTableDataValue(), 0);
  const auto written = [&] {
    OdDgByteArray record;
    table->writeRecord(record);
    const std::size_t at = table->header().headSize();
    EXPECT_GE(record.size(), at + 8);
    return record.size() < at + 8 ? ~0u : OdByteReader(record.data(), record.size()).u32At(at + 4);
  };
  add("a", 0);
  OdDgDisplayStyleTableRecordPtr b = add("b", 12);
  add("c", 5);
  EXPECT_EQ(written(), 3u);
  ASSERT_EQ(b->erase(), eOk);
  EXPECT_EQ(written(), 2u);
}

TEST_F(DisplayStyleTable, ViewsNameTheirStyleByIndexIncludingZero)
{
  OdDgDisplayStyleTableRecordPtr zero = add("zero", 0);
  OdDgDisplayStyleTableRecordPtr three = add("three", 3);
  three->setDisplayMode(6);
  three->setDisplayShadowsFlag(true);
  OdDgViewPtr view = OdDgView::cast(OdDgView::desc()->create().get());
  db->addElement(view.get(), 0);
  view->setDisplayStyleId(zero->elementId());
  EXPECT_EQ(view->getDisplayStyleIndex(), 0);
  EXPECT_EQ(view->getDisplayStyleId(), zero->elementId());
  view->setDisplayStyleId(three->elementId());
  EXPECT_EQ(view->getDisplayStyleIndex(), 3);
  EXPECT_EQ(view->getDisplayStyleId(), three->elementId());
  // The view shows what the style says.
  EXPECT_EQ(view->getRenderMode(), 6u);
  EXPECT_TRUE(view->getViewFlagB(3));
  view->setDisplayStyleIndex(5);
  EXPECT_TRUE(view->getDisplayStyleId().isNull());
  view->setDisplayStyleId(OdDgElementId());
  EXPECT_EQ(view->getDisplayStyleIndex(), -1);
}

TEST_F(DisplayStyleTable, ASaveHidesTheRecordsWhileItWritesTheTable)
{
  add("a", 0);
  const OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  ASSERT_TRUE(hooks.storeDisplayStyleRecords && hooks.displayStyleRecordsStored);
  hooks.storeDisplayStyleRecords(*table);
  EXPECT_TRUE(table->getHideRecordsFlag());
  EXPECT_TRUE(table->createIterator().isNull());
  EXPECT_EQ(table->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler).size(), 1u);
  hooks.displayStyleRecordsStored(*table);
  EXPECT_FALSE(table->getHideRecordsFlag());
  EXPECT_EQ(indices(), (std::vector<OdInt32>{0}));
  // A table without live records is not hidden.
  OdDgDatabasePtr other = services->createDatabase();
  OdDgDisplayStyleTablePtr empty = other->getDisplayStyleTable(kDgOpenForWrite);
  hooks.storeDisplayStyleRecords(*empty);
  EXPECT_FALSE(empty->getHideRecordsFlag());
  // A whole save leaves the records visible and the table as it was.
  const std::string path = std::string(::testing::TempDir()) + "/hidden_styles.dgn";
  const OdDgByteArray before = table->xAttributeSet();
  db->writeFile(OdString(path.c_str()));
  EXPECT_FALSE(table->getHideRecordsFlag());
  EXPECT_EQ(table->xAttributeSet(), before);
  std::remove(path.c_str());
}

TEST_F(DisplayStyleTable, AStoreOfAnEmptyTableLeavesOnlyItsTypeXAttribute)
{
  // Documents a table held before: gone after a store without records.
  OdDgRawXAttributeSet set;
  OdDgXAttributeEntry stale;
  stale.handlerId = OdDgDisplayStyleTableRecord::kDocumentHandler;
  stale.xAttributeId = 3;
  stale.data = {1, 2};
  set.append(stale);
  table->setXAttributeSet(set.toBytes());
  table->storeRecordsAsXAttributes();
  std::vector<std::pair<OdUInt32, OdUInt32>> got;
  for (const OdDgXAttributeEntry& e : table->getAllXAttributes())
    got.emplace_back(e.handlerId, e.xAttributeId);
  EXPECT_EQ(got, (std::vector<std::pair<OdUInt32, OdUInt32>>{{0x56EC0000, 1}}));
}

TEST_F(DisplayStyleTable, ANewTableWritesItsDataWordsAndLoadsOnce)
{
  add("zero", 0);
  add("nine", 9);
  OdDgDisplayStyleTableRecordPtr three = add("three", 3);
  three->setDisplayMode(4);
  three->setFillColor(6);
  // The element's own data: the table data value, then the number of
  // styles.
  OdDgByteArray record;
  table->writeRecord(record);
  const std::size_t at = table->header().headSize();
  ASSERT_GE(record.size(), at + 8);
  EXPECT_EQ(OdByteReader(record.data(), record.size()).u32At(at), 0u);
  EXPECT_EQ(OdByteReader(record.data(), record.size()).u32At(at + 4), 3u);
  // Stored and loaded by the table of another database: the same styles,
  // each under the handle of its index.
  table->storeRecordsAsXAttributes();
  OdDgDatabasePtr back = services->createDatabase();
  OdDgDisplayStyleTablePtr t = back->getDisplayStyleTable(kDgOpenForWrite);
  t->setXAttributeSet(table->xAttributeSet());
  t->loadRecordsFromXAttributes(*back);
  std::vector<std::string> names;
  for (OdDgElementIteratorPtr it = t->createIterator(); !it->done(); it->step())
  {
    OdDgDisplayStyleTableRecordPtr r = OdDgDisplayStyleTableRecord::cast(it->item().openObject().get());
    names.push_back(std::to_string(r->getIndex()) + narrow(r->getName()));
    EXPECT_EQ(r->elementId().getHandle(), 0xF00000u + static_cast<OdUInt32>(r->getIndex()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"0zero", "9nine", "3three"}));
  OdDgDisplayStyleTableRecordPtr r = OdDgDisplayStyleTableRecord::cast(t->getAtIndex(3).openObject().get());
  EXPECT_EQ(r->getDisplayMode(), 4);
  EXPECT_TRUE(r->isFillColorOverridden());
  EXPECT_EQ(r->getFillColor(), 6);
  // Loading the table again, its documents stored beside its records,
  // makes no second set of records.
  t->storeRecordsAsXAttributes();
  t->loadRecordsFromXAttributes(*back);
  EXPECT_EQ(t->childIds().size(), 3u);
}

TEST_F(DisplayStyleTable, ARecordGetsItsHandleOnlyFromTheTablesDatabase)
{
  struct Case
  {
    const char* what;
    OdResult code;
  } cases[] = {{"no database", eNoDatabase}, {"another database", eWrongDatabase}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr other = services->createDatabase();
    OdDgDisplayStyleTablePtr target = c.code == eNoDatabase
                                        ? OdDgDisplayStyleTable::cast(OdDgDisplayStyleTable::desc()->create().get())
                                        : table;
    OdDgDisplayStyleTableRecordPtr r = newStyle("s");
    if (c.code == eWrongDatabase)
      other->getDisplayStyleTable(kDgOpenForWrite)->add(r.get(), true);
    const std::size_t before = target->childIds().size();
    try
    {
      target->add(r.get(), true);
      ADD_FAILURE();
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_EQ(target->childIds().size(), before);
  }
}

TEST_F(DisplayStyleTable, AStyleKeepsItsCompanionThroughSaves)
{
  // A style of number 5 with two legends of that number: it takes the
  // first, the table keeps the second.
  OdDgRawXAttributeSet set;
  OdDgDisplayStyleTableRecordPtr source = add("five", 5);
  OdDgXAttributeEntry doc = source->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler).front();
  set.append(doc);
  for (OdUInt8 first : {1, 2})
  {
    OdDgXAttributeEntry legend;
    legend.handlerId = 0x58EA1001;
    legend.xAttributeId = 5;
    legend.data = {first, 0, 0, 0};
    set.append(legend);
  }
  OdDgXAttributeBytes bytes = set.toBytes();
  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE(round);
    OdDgDatabasePtr other = services->createDatabase();
    OdDgDisplayStyleTablePtr t = other->getDisplayStyleTable(kDgOpenForWrite);
    t->setXAttributeSet(bytes);
    t->loadRecordsFromXAttributes(*other);
    OdDgDisplayStyleTableRecordPtr r = OdDgDisplayStyleTableRecord::cast(t->getAtIndex(5).openObject().get());
    ASSERT_FALSE(r.isNull());
    ASSERT_EQ(r->getXAttributes(0x58EA1001).size(), 1u);
    EXPECT_EQ(r->getXAttributes(0x58EA1001).front().data.front(), 1);
    ASSERT_EQ(t->getXAttributes(0x58EA1001).size(), 1u);
    EXPECT_EQ(t->getXAttributes(0x58EA1001).front().data.front(), 2);
    t->storeRecordsAsXAttributes();
    bytes = t->xAttributeSet();
  }
}
