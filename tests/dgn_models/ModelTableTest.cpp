/*
 * Checks the storage names of models, the index entries that list them, and the table that
 * numbers, finds and erases them. The first tests need no database: a CDGModel becomes an index
 * entry, goes through the index stream and is applied to a fresh model. The others work in an
 * initialized database, which already holds one default model with number 0. Two of them save to a
 * temporary file and read it into a second database, telling the models apart by the end x of the
 * one line each added model holds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgModelTableEntry.h"
#include "module/DgModule.h"
#include "storage/DgModelIndex.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdError.h"

// A name is '#' and the number in lowercase hex, padded to at least six digits and never cut: 300
// is 0x12c and gives #00012c, while 20000000 needs seven digits and gives #1312d00.
TEST(DgModelTable, StorageNames)
{
  const struct
  {
    OdUInt32 id;
    const char* name;
  } names[] = {{1, "#000001"}, {300, "#00012c"}, {20000000, "#1312d00"}, {0, "#000000"}};
  for (const auto& n : names)
    EXPECT_EQ(OdString(n.name), formatModelStorageName(n.id)) << n.id;

  // Parsing takes six to eight characters after the '#', in either case. Four or nine are refused,
  // as is another first character. Characters that are not hex digits do not refuse a name:
  // #zz0001 gives 1.
  const struct
  {
    const char* name;
    bool taken;
    OdUInt32 id;
  } back[] = {{"#00012c", true, 300},       {"#00012C", true, 300}, {"#zz0001", true, 1},
              {"#1312d00", true, 20000000}, {"#ffffffff", true, 0xFFFFFFFFu}, {"#0001", false, 77},
              {"x000001", false, 77},       {"#123456789", false, 77}};
  for (const auto& b : back)
  {
    // Set anew on each turn, so a refused name can be seen to leave the caller's id at 77.
    OdUInt32 id = 77;
    EXPECT_EQ(b.taken, parseModelStorageName(OdString(b.name), id)) << b.name;
    EXPECT_EQ(b.id, id) << b.name;
  }
}

TEST(DgModelTable, ExtraDataSizesAndBounds)
{
  // The two values take 4 bytes each and a word 2. With a second value alone the size is 8; once
  // the first is set, the two words count as well: 8 + 2 * 2 = 12.
  ModelTableExtraData x;
  EXPECT_EQ(0u, x.storedSize());
  x.secondValue = 9;
  x.words = {1, 2};
  EXPECT_EQ(8u, x.storedSize());  // words go only with a first value
  x.firstValue = 3;
  EXPECT_EQ(12u, x.storedSize());

  // A word count beyond the bytes: refused before anything is sized.
  const OdUInt8 bytes[10] = {1, 0, 0, 0, 2, 0, 0, 0, 5, 0};
  OdByteReader in(bytes, sizeof bytes);
  ModelTableExtraData read;
  EXPECT_THROW(readModelTableExtra(read, in, 0x7FFFFFFF), OdError);
  EXPECT_TRUE(read.words.empty());
  // A second reader starts at the first byte again, whatever the refused read has consumed. With a
  // count of 1 the read needs 8 + 2 = 10 bytes, just what there is.
  OdByteReader again(bytes, sizeof bytes);
  readModelTableExtra(read, again, 1);
  EXPECT_EQ(1u, read.firstValue);
  EXPECT_EQ(2u, read.secondValue);
  EXPECT_EQ(std::vector<OdUInt16>{5}, read.words);
}

// A model goes through its index entry, the index stream and back.
TEST(DgModelTable, EntriesRoundTripThroughTheIndex)
{
  struct Case
  {
    const char* name;
    OdUInt16 type;
    OdUInt32 flags;
    bool flag3;
    OdUInt32 first, second;
    std::vector<OdUInt16> words;
  } cases[] = {
      {"Design", 0, 0x1, false, 0, 0, {}},
      {"Sheet", 1, 0x4 | 0x8, true, 7, 8, {0x1234, 0xFFFF}},
      {"Only second", 0, 0x0, false, 0, 42, {}},
  };
  std::vector<OdDgModelIndexEntry> entries;
  OdUInt32 id = 10;
  for (const Case& c : cases)
  {
    CDGModel m;
    m.setName(OdString(c.name));
    m.setDescription(OdString("about ") + OdString(c.name));
    // Taken after the name and description are set and then handed back whole, so setInfo changes
    // only the type and the table value.
    OdDgModelInfo info = m.getInfo();
    info.type = c.type;
    info.tableValue = 0x55;
    m.setInfo(info);
    m.setFlags(c.flags | 0x20);  // bit 5 is not the table's
    m.setTableFlag3(c.flag3);
    m.setEntryId(id++);
    m.setTableExtra(ModelTableExtraData{c.first, c.second, c.words});
    // The second argument is the time stamp, which comes back as 99.5 in each model's info.
    entries.push_back(odDgMakeModelIndexEntry(m, 99.5));
  }
  std::vector<OdDgModelIndexEntry> read;
  ASSERT_TRUE(odDgReadModelIndex(odDgWriteModelIndex(entries), read));
  ASSERT_EQ(entries.size(), read.size());
  id = 10;
  // Sized once and not grown later, because the list below keeps pointers to its elements.
  std::vector<CDGModel> models(read.size());
  for (std::size_t i = 0; i < read.size(); ++i)
  {
    const Case& c = cases[i];
    CDGModel& m = models[i];
    odDgApplyModelIndexEntry(read[i], m);
    EXPECT_EQ(OdString(c.name), m.getName());
    EXPECT_EQ(OdString("about ") + OdString(c.name), m.getDescription());
    EXPECT_EQ(c.type, m.getInfo().type);
    // The mask 0xD picks bits 0, 2 and 3, the ones the cases use. For the sheet, 0xC | 0x20 = 0x2C
    // was set and 0x2C & 0xD gives 0xC again.
    EXPECT_EQ(c.flags, m.getFlags() & 0xD);
    EXPECT_EQ(c.flag3, m.getTableFlag3());
    EXPECT_EQ(id++, m.getEntryId());
    EXPECT_EQ(99.5, m.getInfo().timeStamp);
    EXPECT_EQ(0x55, m.getInfo().tableValue);
    EXPECT_EQ(c.first, m.getTableExtra().firstValue);
    EXPECT_EQ(c.second, m.getTableExtra().secondValue);  // kept with only the second value too
    EXPECT_EQ(c.first ? c.words : std::vector<OdUInt16>{}, m.getTableExtra().words);
  }

  std::vector<CDGModel*> list;
  for (CDGModel& m : models)
    list.push_back(&m);
  // Names are compared without regard to case, and an empty name finds no model.
  EXPECT_EQ(&models[1], odDgFindModelByName(list, OdString("sHEET")));
  EXPECT_EQ(nullptr, odDgFindModelByName(list, OdString()));
  EXPECT_EQ(nullptr, odDgFindModelByName(list, OdString("none")));

  // Entry ids 10..12 in use: a last assigned id that a model holds moves past the largest.
  OdUInt32 last = 10;
  // 10 is held by a model, so the answer is the largest id plus one, 12 + 1 = 13. No model holds
  // 13 or 50, so the later calls just step on to 14 and 51. The counter passed in is updated too.
  EXPECT_EQ(13u, odDgNextModelEntryId(list, last));
  EXPECT_EQ(13u, last);
  EXPECT_EQ(14u, odDgNextModelEntryId(list, last));
  last = 50;
  EXPECT_EQ(51u, odDgNextModelEntryId(list, last));
}

// Every model keeps its own storage through a save and a read, whatever its
// number: a storage name cut to six digits would let two models share one.
TEST(DgModelTable, ModelsWithLargeNumbersKeepTheirOwnStorage)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // Model number -> the x of the one line it holds.
  const std::map<OdUInt32, double> wanted = {{0x000001u, 1.0}, {0x1000001u, 2.0}, {0x7FFFFF00u, 3.0}};
  for (const auto& w : wanted)
  {
    OdDgModelPtr model = OdDgModel::createObject();
    db->getModelTable(kDgOpenForWrite)->add(model.get());
    // The number is set after the add, because the table gives a model a number of its own when it
    // is added.
    model->setEntryId(w.first);
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(w.second, 0, 0));
    model->addElement(line.get());
  }
  // The process id keeps test processes that run side by side from writing to the same file.
  const std::string path = ::testing::TempDir() + "vt_model_numbers_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString(path.c_str()));
  // Removed before the checks, so that a failing check leaves no file behind.
  std::remove(path.c_str());
  std::map<OdUInt32, std::vector<double>> found;
  for (const OdDgModelPtr& m : read->models())
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(e.get()))
        found[m->getEntryId()].push_back(line->getEndPoint().x);
    }
  // Comparing the whole list catches both a lost line and a second one that reached the model
  // through a shared storage. A number that was not read gives an empty list and fails.
  for (const auto& w : wanted)
    EXPECT_EQ(std::vector<double>{w.second}, found[w.first]) << std::hex << w.first;
}

namespace
{
// Adds the model to the table first, which numbers it, then names it and gives it one line. The x
// is the mark by which a test knows the model's line again, so it should differ between models.
OdDgModelPtr addModelWithLine(OdDgDatabase* db, const char* name, double x)
{
  OdDgModelPtr model = OdDgModel::createObject();
  db->getModelTable(kDgOpenForWrite)->add(model.get());
  model->setName(OdString(name));
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(x, 0, 0));
  model->addElement(line.get());
  return model;
}
} // namespace

// Erased models leave the count and the stream but still hear what the
// table passes on, down to their loaded elements.
TEST(DgModelTable, CountStreamAndNotificationAndErasedModels)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelTablePtr table = db->getModelTable();
  const OdUInt32 before = table->getCount();
  OdDgModelPtr kept = addModelWithLine(db.get(), "Kept", 1.0);
  OdDgModelPtr gone = addModelWithLine(db.get(), "Gone", 2.0);
  ASSERT_EQ(eOk, gone->erase(true));
  // getCount leaves erased models out, while count still includes them: two were added and one
  // erased, so the results are one apart.
  EXPECT_EQ(before + 1, table->getCount());
  EXPECT_EQ(before + 2, table->count());

  std::set<double> heard;
  bool modelHeard = false;
  table->notifyChildren([&](OdDgElement* e) {
    if (OdDgLine3d* line = dynamic_cast<OdDgLine3d*>(e))
      heard.insert(line->getEndPoint().x);
    modelHeard = modelHeard || dynamic_cast<OdDgModel*>(e) != nullptr;
  });
  // The line of the erased model, 2.0, is heard as well. The callback gets the elements inside the
  // models and not the models themselves.
  EXPECT_EQ(heard, std::set<double>({1.0, 2.0}));
  EXPECT_FALSE(modelHeard);
  // An empty function has to be accepted quietly; calling it would throw std::bad_function_call.
  table->notifyChildren(std::function<void(OdDgElement*)>());

  // The stream lists the live models in table order.
  EXPECT_EQ(eInvalidInput, table->writeToStream(nullptr));
  OdDgByteArray bytes;
  ASSERT_EQ(eOk, table->writeToStream(&bytes));
  // Filled with three entries beforehand, so that the refused read can be seen to clear the list.
  std::vector<OdDgModelIndexEntry> entries(3);
  EXPECT_EQ(eInvalidInput, OdDgModelTable::readFromStream(nullptr, entries));
  EXPECT_TRUE(entries.empty());
  const OdDgByteArray none;
  EXPECT_EQ(eInvalidInput, OdDgModelTable::readFromStream(&none, entries));
  ASSERT_EQ(eOk, OdDgModelTable::readFromStream(&bytes, entries));
  ASSERT_EQ(table->getCount(), entries.size());
  // "Gone" was added last, so "Kept" at the end shows that the erased model was left out of the
  // stream.
  EXPECT_EQ(std::string(OdAnsiString(entries.back().name).c_str()), "Kept");
  EXPECT_EQ(entries.back().number, kept->getEntryId());

  // Another mark reads the same entries; bytes that stop inside an entry
  // do not.
  OdDgByteArray marked = bytes;
  marked[0] ^= 0xFF;
  std::vector<OdDgModelIndexEntry> again;
  ASSERT_EQ(eOk, OdDgModelTable::readFromStream(&marked, again));
  EXPECT_EQ(entries.size(), again.size());
  const OdDgByteArray cut(bytes.begin(), bytes.end() - 2);
  EXPECT_EQ(eEndOfFile, OdDgModelTable::readFromStream(&cut, again));
}

// Models added through the table's own add are numbered by the table: two
// of them beside a new drawing's default model keep three storages through
// a save and a read, none of them lost to a shared number.
TEST(DgModelTable, ModelsAddedThroughTheTableKeepTheirOwnStorage)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const std::map<std::string, double> wanted = {{"First", 1.0}, {"Second", 2.0}};
  // Starts with the numbers already in use. Each insert below reports false in second if the new
  // model's number is taken, and the full set is compared with the numbers read from the file.
  std::set<OdUInt32> numbers;
  for (const OdDgModelPtr& m : db->models())
    numbers.insert(m->getEntryId());
  for (const auto& w : wanted)
  {
    OdDgModelPtr model = addModelWithLine(db.get(), w.first.c_str(), w.second);
    EXPECT_TRUE(numbers.insert(model->getEntryId()).second) << w.first << " shares number " << model->getEntryId();
    EXPECT_EQ(model->elementId().getHandle(), model->fields().ownHandle()) << w.first;
  }
  const std::string path = ::testing::TempDir() + "vt_model_added_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  std::map<std::string, std::vector<double>> found;
  std::set<OdUInt32> readNumbers;
  for (const OdDgModelPtr& m : read->models())
  {
    readNumbers.insert(m->getEntryId());
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(e.get()))
        found[std::string(OdAnsiString(m->getName()).c_str())].push_back(line->getEndPoint().x);
    }
  }
  // The default model and the two added ones.
  EXPECT_EQ(3u, read->models().size());
  EXPECT_EQ(numbers, readNumbers);
  for (const auto& w : wanted)
    EXPECT_EQ(std::vector<double>{w.second}, found[w.first]) << w.first;
}

// The table's own members number, own, find and make the models.
TEST(DgModelTable, TheTableNumbersFindsAndMakesItsModels)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelTablePtr table = db->getModelTable(kDgOpenForWrite);
  ASSERT_EQ(1u, db->models().size());
  const OdDgElementId first = db->models().front()->elementId();
  // The new drawing's model has number 0, so 0 is a valid number here and does not stand for
  // "none".
  EXPECT_EQ(first, table->getAtEntryId(0));
  EXPECT_EQ(first, table->getAt(OdString("MODEL")));
  EXPECT_TRUE(table->getAt(OdString()).isNull());
  EXPECT_EQ(0u, table->getMaxEntryId());

  OdDgModelPtr made = table->createDefaultModel(false);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(1u, made->getEntryId());
  EXPECT_FALSE(made->getFlagBit0());
  EXPECT_EQ(OdString("Default Model"), made->getDescription());
  EXPECT_EQ(1u, odDgModelViewGroupIds(*made).size());

  const struct
  {
    const char* name;
    bool sheet;
    bool viewGroup;
    OdUInt32 entryId;
  } cases[] = {{"Plain", false, false, 2}, {"Sheet", true, true, 3}};
  std::vector<OdDgModelPtr> added;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Both branches of the conditional need a common type, so the sheet model is turned into an
    // OdDgModelPtr explicitly.
    OdDgModelPtr model = c.sheet ? OdDgModelPtr(OdDgSheetModel::createObject()) : OdDgModel::createObject();
    table->add(model.get(), c.viewGroup);
    model->setName(OdString(c.name));
    EXPECT_EQ(c.entryId, model->getEntryId());
    EXPECT_EQ(table->elementId(), model->ownerId());
    EXPECT_EQ(model->elementId().getHandle(), model->fields().ownHandle());
    EXPECT_EQ(c.sheet ? 1 : 0, model->fields().getType());
    EXPECT_EQ(c.viewGroup ? 1u : 0u, odDgModelViewGroupIds(*model).size());
    EXPECT_EQ(model->elementId(), table->getAtEntryId(c.entryId));
    // The name was set after the add, so the lookup has to see the model's present name, again
    // without regard to case.
    EXPECT_EQ(model->elementId(), table->getAt(OdString(c.name).makeUpper()));
    added.push_back(model);
  }
  EXPECT_EQ(3u, table->getMaxEntryId());

  // Erased models are not found but still count for the largest number.
  ASSERT_EQ(eOk, added.back()->erase(true));
  EXPECT_TRUE(table->getAtEntryId(3).isNull());
  EXPECT_TRUE(table->getAt(OdString("Sheet")).isNull());
  EXPECT_TRUE(table->has(added.back()->elementId()));
  EXPECT_EQ(3u, table->getMaxEntryId());
  // The erased model had number 3, and the next one is 4: an erased model's number is not handed
  // out again.
  EXPECT_EQ(4u, table->getNextEntryId());

  // Anything but a model is refused and not listed.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  // Written as try and catch because the error's code is checked too, which EXPECT_THROW alone
  // does not do.
  try
  {
    table->add(line.get(), false);
    ADD_FAILURE() << "a line was taken as a model";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  // A null id shows that the refused line was not entered in the database either.
  EXPECT_TRUE(line->elementId().isNull());
}
