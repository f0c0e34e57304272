// The elements outside the models: the order a save writes them in, which
// tables it leaves out, where a read files reference level tables, and the
// design file header's material table data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgRecordOnlyElements.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "models/DgViewClasses.h"
#include "record/DgBlock.h"
#include "record/DgXAttributes.h"
#include "OdAnsiString.h"
#include "references/DgReferenceAttachment.h"
#include "tables/DgTables.h"
#include "OdMutex.h"

namespace
{
using dbtest::FreshDatabase;

constexpr OdUInt32 kMaterialTableHandler = 0x570A0000;

std::string scratch(const char* name)
{
  return "/tmp/vt_dgn_nonmodel_" + std::to_string(getpid()) + "_" + name;
}

OdDgDatabasePtr saveAndRead(OdDgHostAppServices* services, OdDgDatabase* db, const char* name)
{
  const std::string path = scratch(name);
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  // The material assignment file the save wrote beside it: left there, the
  // next drawing saved under this name would read it as its own.
  std::remove((path.substr(0, path.size() - 4) + ".mat").c_str());
  return back;
}

// Position of the first listed element of the class; -1 when none.
int positionOf(const OdDgDatabase& db, const OdRxClass* cls)
{
  const std::vector<OdDgElementId>& ids = db.nonModelElementIds();
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    OdDgElementPtr e = ids[i].openObject();
    if (e.get() && e->isKindOf(cls))
      return static_cast<int>(i);
  }
  return -1;
}

// A reference attachment among the control elements of the first model.
OdDgElementId addAttachment(OdDgDatabase& db)
{
  OdDgModel* model = db.modelAt(0);
  OdDgElementPtr attachment = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  const OdDgElementId id = db.addElement(attachment.get(), 0, model->elementId());
  model->controlElementIds().push_back(id);
  return id;
}

// The attachment's own level table, holding one level so that it is saved.
OdDgElementId referenceTableOf(OdDgDatabase& db, const OdDgElementId& attachment, const wchar_t* level)
{
  OdDgReferenceAttachmentHeader* header =
    OdDgReferenceAttachmentHeader::cast(db.openForWrite(attachment).get()).get();
  OdDgLevelTablePtr table = header->getLevelTable(kDgForWrite);
  EXPECT_FALSE(table.isNull());
  if (table.isNull())
    return OdDgElementId();
  OdDgElementPtr record = odDgCreateLevelRecord(OdString(level), 1);
  odDgLevelTableAdd(table.get(), record.get());
  return table->elementId();
}
} // namespace

class NonModelStorage : public FreshDatabase
{
};

TEST_F(NonModelStorage, ASaveWritesTheElementsInTheFixedOrderNotTheOrderTheyWereMadeIn)
{
  // Made in this order: the tables of a new database, then a view group
  // (the save makes one for the active model); the file puts view groups
  // between the line style tables and the text style table.
  db->getDictionaryTable(kDgOpenForWrite);
  const auto before = db->nonModelElementIds();
  OdDgDatabasePtr back = saveAndRead(services.get(), db.get(), "order.dgn");
  const int header = positionOf(*back, OdDgDesignFileHeader::desc());
  const int levels = positionOf(*back, OdDgLevelTable::desc());
  const int filters = positionOf(*back, OdDgLevelFilterTable::desc());
  const int group = positionOf(*back, OdDgViewGroup::desc());
  const int textStyles = positionOf(*back, odDgDatabaseKindClass(kDgTextStyleTableClass));
  const int dictionary = positionOf(*back, OdDgDictionary::desc());
  EXPECT_EQ(header, 0);
  ASSERT_GE(levels, 0);
  ASSERT_GE(group, 0);
  ASSERT_GE(textStyles, 0);
  ASSERT_GE(dictionary, 0);
  EXPECT_LT(dictionary, levels);
  EXPECT_LT(levels, filters);
  EXPECT_LT(filters, group);
  EXPECT_LT(group, textStyles);
  // In memory the text style table came before the view group.
  EXPECT_EQ(before, db->nonModelElementIds());
}

TEST_F(NonModelStorage, TheDatabaseWritesAndReadsItsOwnNonModelStorage)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString(scratch("storages.dgn").c_str()));
  db->saveNonModelElements(file.get());
  OdDgBaseBlock* nm = file->findBlock(OdString("Dgn^Nm"));
  ASSERT_NE(nm, nullptr);
  EXPECT_NE(file->findBlock(OdString("Dgn^NmA")), nullptr);
  // Every listed element is in it (components count too).
  EXPECT_GE(nm->numElements(), db->nonModelElementsForSave().size());
  EXPECT_FALSE(db->nonModelElementsForSave().empty());

  OdDgDatabasePtr other = services->createDatabase();
  // Records come in only through the controller of a load under way.
  EXPECT_EQ(dbtest::codeOf([&] { other->loadNonModelElements(file.get()); }), eNotInitializedYet);
  EXPECT_EQ(dbtest::codeOf([&] { other->loadNonModelElements(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(dbtest::codeOf([&] { db->saveNonModelElements(nullptr); }), eNullObjectPointer);
  // A file without the storage keeps its models: a warning, nothing read.
  OdDgFilePtr bare = OdDgFile::createNew(OdString(scratch("bare.dgn").c_str()));
  services->clearWarnings();
  EXPECT_NO_THROW(other->loadNonModelElements(bare.get()));
  bool warned = false;
  for (const OdString& w : services->warnings())
    warned = warned || OdAnsiString(w).find("no non-model storage") >= 0;
  EXPECT_TRUE(warned);
  EXPECT_TRUE(other->nonModelElementIds().empty());
}

TEST_F(NonModelStorage, AnEmptyTableIsWrittenOnlyWithLinkagesOrXAttributes)
{
  for (bool withXAttribute : {false, true})
  {
    SCOPED_TRACE(withXAttribute);
    OdDgDatabasePtr made = services->createDatabase();
    made->initialize();
    OdDgElementPtr fonts = made->getBuiltinTable(kDgFontTable, kDgOpenForWrite);
    ASSERT_TRUE(fonts->childIds().empty());
    EXPECT_FALSE(OdDgDatabase::isTableWritten(*fonts));
    if (withXAttribute)
    {
      fonts->addXAttribute(0x12340000, 0, OdDgByteArray{1, 2, 3, 4});
      EXPECT_TRUE(OdDgDatabase::isTableWritten(*fonts));
    }
    const OdUInt64 handle = fonts->elementId().getHandle();
    OdDgDatabasePtr back = saveAndRead(services.get(), made.get(), "empty_table.dgn");
    const OdDgElementId reread = back->getElementId(handle);
    EXPECT_EQ(!reread.isNull(), withXAttribute);
    if (withXAttribute)
    {
      OdDgElementPtr e = reread.openObject();
      ASSERT_FALSE(e.isNull());
      EXPECT_EQ(e->getXAttributes(0x12340000).size(), 1u);
      EXPECT_EQ(back->getFontTableId(), reread);
    }
  }
}

TEST_F(NonModelStorage, AReadEntersReferenceLevelTablesUnderTheirAttachmentOrListsThemAsUnplaced)
{
  const OdDgElementId kept = addAttachment(*db);
  const OdDgElementId gone = addAttachment(*db);
  const OdDgElementId keptTable = referenceTableOf(*db, kept, L"Kept");
  const OdDgElementId goneTable = referenceTableOf(*db, gone, L"Gone");
  ASSERT_FALSE(keptTable.isNull());
  ASSERT_FALSE(goneTable.isNull());
  // The attachment of the second table is not saved: its handle names
  // nothing in the file, and the table carries no names to find another.
  db->eraseElement(gone);
  OdDgDatabasePtr back = saveAndRead(services.get(), db.get(), "reference_tables.dgn");
  const OdDgElementId keptBack = back->getElementId(kept.getHandle());
  ASSERT_FALSE(keptBack.isNull());
  ASSERT_TRUE(back->getElementId(gone.getHandle()).isNull());
  // Entered by the read itself, before anything asks the attachment.
  OdDgElementPtr entered = back->getReferenceLevelTable(keptBack);
  ASSERT_FALSE(entered.isNull());
  EXPECT_EQ(entered->elementId().getHandle(), keptTable.getHandle());
  const OdDgElementId goneBack = back->getElementId(goneTable.getHandle());
  ASSERT_FALSE(goneBack.isNull());
  EXPECT_EQ(back->unplacedReferenceLevelTables(), std::vector<OdDgElementId>{goneBack});
  const std::vector<OdDgElementId>& general = back->collection(kDgOtherNonModelElements);
  EXPECT_NE(std::find(general.begin(), general.end(), goneBack), general.end());
  // Neither is taken for the file's own level table.
  EXPECT_NE(back->getLevelTableId(), goneBack);
  EXPECT_NE(back->getLevelTableId(), entered->elementId());
}

TEST_F(NonModelStorage, TheMaterialTableDataTravelsInTheHeaderAndAnEmptyOneIsNotWritten)
{
  for (bool named : {false, true})
  {
    SCOPED_TRACE(named);
    OdDgDatabasePtr made = services->createDatabase();
    made->initialize();
    OdDgMaterialTableExtXAttributePtr data = OdDgMaterialTableExtXAttribute::createObject();
    EXPECT_TRUE(data->isEmpty());
    if (named)
    {
      data->setName(OdString("Finishes"));
      data->addPalette(OdString("wood.pal"));
      EXPECT_FALSE(data->isEmpty());
    }
    made->setMaterialTableData(data);
    OdDgDatabasePtr back = saveAndRead(services.get(), made.get(), "material_data.dgn");
    // The header in memory keeps what it held: the data went to the file.
    OdDgElementPtr header = made->getDesignFileHeaderId().openObject();
    EXPECT_TRUE(header->getXAttributes(kMaterialTableHandler).empty());
    OdDgElementPtr backHeader = back->getDesignFileHeaderId().openObject();
    ASSERT_FALSE(backHeader.isNull());
    EXPECT_EQ(backHeader->getXAttributes(kMaterialTableHandler).size(), named ? 1u : 0u);
    const OdDgMaterialTableExtXAttribute* read =
      OdDgMaterialTableExtXAttribute::cast(back->materialTableData().get()).get();
    if (!named)
    {
      EXPECT_EQ(read, nullptr);
      continue;
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), OdString("Finishes"));
    ASSERT_EQ(read->getPaletteCount(), 1u);
    EXPECT_EQ(read->getPalette(0), OdString("wood.pal"));
  }
}

TEST_F(NonModelStorage, AFileWithoutADesignFileHeaderElementGetsOneAfterTheRead)
{
  db->eraseElement(db->getDesignFileHeaderId());
  ASSERT_TRUE(db->getDesignFileHeaderId().isNull());
  OdDgDatabasePtr back = saveAndRead(services.get(), db.get(), "no_header.dgn");
  const OdDgElementId header = back->getDesignFileHeaderId();
  ASSERT_FALSE(header.isNull());
  EXPECT_EQ(back->nonModelElementIds().front(), header);
  EXPECT_FALSE(header.openObject().isNull());
}

// The real drawings: every reference level table a read filed is in the
// map or on the unplaced list, and the material table data and the
// non-model elements come back from a save as they were read.
TEST_F(NonModelStorage, RealDrawingsKeepTheirReferenceTablesAndMaterialDataThroughASave)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "no V8 test data";
  int withData = 0, withReferenceTables = 0, saved = 0;
  const auto isReference = odDgDatabaseHooks().isReferenceLevelTable;
  ASSERT_NE(isReference, nullptr);
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& read, const std::string& path) {
    SCOPED_TRACE(path);
    std::vector<OdUInt64> tables;
    for (const OdDgElementId& id : read->nonModelElementIds())
    {
      OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
      if (e.get() && isReference(*e))
        tables.push_back(id.getHandle());
    }
    withReferenceTables += !tables.empty();
    const auto& hooks = odDgDatabaseHooks();
    for (OdUInt64 handle : tables)
    {
      const OdDgElementId id = read->getElementId(handle);
      const auto& unplaced = read->unplacedReferenceLevelTables();
      const bool isUnplaced = std::find(unplaced.begin(), unplaced.end(), id) != unplaced.end();
      OdDgElementPtr e = id.openObject();
      // The attachment its handle names, else the one its names name, has
      // a table entered (this one, or one read before it).
      OdDgElementId attachment = read->getElementId(hooks.referenceLevelTableOwner(*e));
      if (attachment.isNull())
        attachment = read->getElementId(hooks.referenceLevelTableAttachment(*read, *e));
      const bool entered = !attachment.isNull() && read->getReferenceLevelTable(attachment).get();
      EXPECT_NE(isUnplaced, entered) << "reference level table " << handle;
    }
    const OdDgElementPtr header = read->getDesignFileHeaderId().openObject();
    const std::vector<OdDgXAttributeEntry> stored = header->getXAttributes(kMaterialTableHandler);
    if (stored.empty())
      return;
    ++withData;
    ASSERT_FALSE(read->materialTableData().isNull());
    if (saved >= 3)
      return;
    ++saved;
    OdDgDatabasePtr back = saveAndRead(services.get(), read.get(), "real_material_data.dgn");
    const OdDgElementPtr backHeader = back->getDesignFileHeaderId().openObject();
    const std::vector<OdDgXAttributeEntry> again = backHeader->getXAttributes(kMaterialTableHandler);
    ASSERT_EQ(again.size(), stored.size());
    EXPECT_EQ(again.front().data, stored.front().data);
    // Changed data replaces the first list in its place.
    OdDgMaterialTableExtXAttributePtr data = OdDgMaterialTableExtXAttribute::cast(back->materialTableData().get());
    ASSERT_FALSE(data.isNull());
    data->setDescription(OdString("changed by the test"));
    OdDgDatabasePtr third = saveAndRead(services.get(), back.get(), "real_material_data2.dgn");
    const OdDgMaterialTableExtXAttribute* changed =
      OdDgMaterialTableExtXAttribute::cast(third->materialTableData().get()).get();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->getDescription(), OdString("changed by the test"));
    EXPECT_EQ(third->getDesignFileHeaderId().openObject()->getXAttributes(kMaterialTableHandler).size(),
              stored.size());
  });
  RecordProperty("drawings_with_material_data", withData);
  RecordProperty("drawings_with_reference_level_tables", withReferenceTables);
}

// In multi-threaded access several threads register named level tables at
// once (attachments loading side by side); every name ends with the table
// registered last under it.
TEST_F(NonModelStorage, NamedObjectsRegisteredFromSeveralThreadsAreAllKept)
{
  db->setMultithreadingMode(2);
  constexpr int kThreads = 4, kNames = 40, kRounds = 5;
  std::vector<std::vector<OdDgElementPtr>> made(kThreads);
  for (auto& list : made)
    for (int i = 0; i < kNames * kRounds; ++i)
      list.push_back(odDgCreateTable(1));
  // The kit counts the threads it runs; these stand for its workers.
  for (int t = 0; t < kThreads; ++t)
    odThreadsCounterIncrease();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kNames; ++i)
          db->registerNamedObject(OdString(("t" + std::to_string(t) + "_" + std::to_string(i)).c_str()),
                                  made[t][static_cast<std::size_t>(r * kNames + i)].get());
    });
  for (std::thread& th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t)
    odThreadsCounterDecrease();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kNames; ++i)
    {
      OdDgElementPtr found =
        db->findNamedLevelTable(OdString(("t" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
      EXPECT_EQ(found.get(), made[t][static_cast<std::size_t>((kRounds - 1) * kNames + i)].get());
    }
  // The pool holds no key once every registration is over.
  EXPECT_EQ(db->mutexPool().keysInBucketOf(db.get()), 0u);
}
