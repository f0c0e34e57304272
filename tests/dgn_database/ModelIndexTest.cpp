#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <dirent.h>
#include <set>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "storage/DgModelIndex.h"
#include "record/DgBlock.h"
#include "record/DgChunk.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "elements/DgDispHeader.h"
#include "models/DgModelOperations.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgCellHeaderElements.h"
#include "record/DgElementChunk.h"
#include "record/DgRecordView.h"
#include "storage/Dgn8FileController.h"
#include "models/DgModelRecord.h"
#include "models/DgModelTableEntry.h"

TEST(DgnModelIndex, EveryFilesIndexListsItsModelsAndIsWrittenBackAsRead)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int withIndex = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;                                      // not a readable V8 file; the load tests judge those
    }
    if (db->modelIndexData().empty())
      continue;
    std::vector<OdDgModelIndexEntry> entries;
    ASSERT_TRUE(odDgReadModelIndex(db->modelIndexData(), entries));
    std::set<OdUInt32> listed, stored;
    for (const OdDgModelIndexEntry& e : entries)
      listed.insert(e.number);
    for (const OdDgModelPtr& m : db->models())
      stored.insert(m->getEntryId());
    EXPECT_EQ(listed, stored);
    EXPECT_EQ(odDgWriteModelIndex(entries), db->modelIndexData());
    ++withIndex;
  }
  EXPECT_GT(withIndex, 0);
}

namespace
{
std::string narrowText(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// What an entry says of its model, the time stamp and the reserved word
// left out.
void expectSameEntry(const OdDgModelIndexEntry& want, const OdDgModelIndexEntry& got, OdUInt16 flagMask = 0xF)
{
  EXPECT_EQ(want.kind, got.kind);
  EXPECT_EQ(want.flags & flagMask, got.flags & flagMask);
  EXPECT_EQ(want.number, got.number);
  EXPECT_EQ(narrowText(want.name), narrowText(got.name));
  EXPECT_EQ(narrowText(want.description), narrowText(got.description));
  EXPECT_EQ(want.tag, got.tag);
  EXPECT_EQ(want.extra, got.extra);
}

std::vector<OdDgModelIndexEntry> indexOf(const OdDgDatabase& db)
{
  std::vector<OdDgModelIndexEntry> entries;
  EXPECT_TRUE(odDgReadModelIndex(db.modelIndexData(), entries));
  return entries;
}

std::string savedCopy(OdDgDatabase& db, const char* name)
{
  const std::string path = "/tmp/vt_dgn_" + std::string(name) + "_" + std::to_string(getpid()) + ".dgn";
  db.writeFile(OdString(path.c_str()));
  return path;
}
} // namespace

// The drawings of the test data that have sheets: each model is made of
// the class its index entry gives, in index order, and takes the entry's
// fields (an entry made from the loaded model says what the file's did);
// a save and a new read keep the table.
TEST(DgnModelIndex, TheFilesWithSheetsLoadTheirSheetsAsSheetModelsAndKeepTheirTable)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int read = 0;
  for (const dgntest::V8SheetFile& c : dgntest::v8SheetFiles())
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/" + c.file;
    if (access(path.c_str(), R_OK) != 0)
      continue;
    SCOPED_TRACE(c.file);
    ++read;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    const std::vector<OdDgModelIndexEntry> entries = indexOf(*db);
    ASSERT_EQ(entries.size(), db->models().size());
    int sheets = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      const OdDgModel& model = *db->models()[i];
      const bool sheet = model.isKindOf(OdDgSheetModel::desc());
      EXPECT_EQ(sheet, entries[i].kind == 1);
      EXPECT_EQ(sheet, model.getType() == 1);
      // The header, read after the entry, has the last word on the flags
      // it carries: the read-only flag (entry flag 1) of some of these
      // entries is not in their models' headers.
      const OdDgModelIndexEntry made = odDgMakeModelIndexEntry(model, 0.0);
      expectSameEntry(entries[i], made, 0xD);
      sheets += sheet ? 1 : 0;
    }
    EXPECT_EQ(sheets, c.sheets);

    const std::string saved = savedCopy(*db, "sheets");
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(saved.c_str()));
    std::remove(saved.c_str());
    const std::vector<OdDgModelIndexEntry> again = indexOf(*back);
    ASSERT_EQ(again.size(), entries.size());
    ASSERT_EQ(back->models().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      expectSameEntry(odDgMakeModelIndexEntry(*db->models()[i], 0.0), again[i]);
      expectSameEntry(entries[i], again[i], 0xD);
      EXPECT_EQ(back->models()[i]->isKindOf(OdDgSheetModel::desc()), entries[i].kind == 1);
    }
  }
  if (read == 0)
    GTEST_SKIP() << "no DGN V8 test data";
}

// A save lists each model as it is now: a renamed model under its new
// name with its description, three-dimensional flag and the table's own
// data; a sheet added to the table as a sheet; each stamped with the time
// of the save. The next read gives the models back with all of it.
TEST(DgnModelIndex, ASaveListsRenamedAndNewModelsFromTheirFields)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize(true); // a 3D design model beside the flat sheet
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_FALSE(model.isNull());
  model->setName(OdString("Plan"));
  model->setDescription(OdString("Ground floor"));
  model->setTableFlag3(true);
  const ModelTableExtraData extra{5, 6, {7, 8}};
  model->setTableExtra(extra);
  OdSmartPtr<OdDgSheetModel> sheet = OdDgSheetModel::createObject();
  sheet->setName(OdString("Sheet A"));
  odDgModelTableAdd(db.get(), sheet.get(), false);
  ASSERT_FALSE(sheet->elementId().isNull());
  sheet->setFlagBit0(false);
  sheet->setTableValue(9);

  const double before = currentTimeMilliseconds();
  const std::string path = savedCopy(*db, "renamed");
  const double after = currentTimeMilliseconds();
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());

  const std::vector<OdDgModelIndexEntry> entries = indexOf(*back);
  ASSERT_EQ(entries.size(), 2u);
  OdDgModelIndexEntry plan;
  plan.kind = 0;
  plan.flags = 1 | 8;
  plan.number = model->getEntryId();
  plan.name = OdString("Plan");
  plan.description = OdString("Ground floor");
  plan.extra = {5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 8, 0};
  expectSameEntry(plan, entries[0]);
  OdDgModelIndexEntry paper;
  paper.kind = 1;
  paper.flags = 0;
  paper.number = sheet->getEntryId();
  paper.name = OdString("Sheet A");
  paper.tag = 9;
  expectSameEntry(paper, entries[1]);
  for (const OdDgModelIndexEntry& e : entries)
  {
    EXPECT_GE(e.time, before);
    EXPECT_LE(e.time, after);
  }

  ASSERT_EQ(back->models().size(), 2u);
  const OdDgModel& plan2 = *back->models()[0];
  EXPECT_FALSE(plan2.isKindOf(OdDgSheetModel::desc()));
  EXPECT_EQ(narrowText(plan2.getName()), "Plan");
  EXPECT_EQ(narrowText(plan2.getDescription()), "Ground floor");
  EXPECT_TRUE(plan2.getTableFlag3());
  EXPECT_TRUE(plan2.getTableExtra() == extra);
  const OdDgModel& sheet2 = *back->models()[1];
  EXPECT_TRUE(sheet2.isKindOf(OdDgSheetModel::desc()));
  EXPECT_EQ(narrowText(sheet2.getName()), "Sheet A");
  EXPECT_FALSE(sheet2.getFlagBit0());
  EXPECT_EQ(sheet2.getTableValue(), 9);
}

TEST(DgnModelIndex, ANewDatabaseGetsAnIndexOfItsModel)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const std::string path = "/tmp/vt_dgn_index_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  std::vector<OdDgModelIndexEntry> entries;
  ASSERT_TRUE(odDgReadModelIndex(back->modelIndexData(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].number, 0u);
  EXPECT_EQ(std::string(OdAnsiString(entries[0].name).c_str()), "Model");
  EXPECT_EQ(entries[0].kind, 0);
}

// A new database with a second model, "Plan", added to its table.
class DgnModelIndexPlan : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db->initialize();
    plan = OdDgModel::createObject();
    odDgModelTableAdd(db.get(), plan.get(), false);
    plan->setName(OdString("Plan"));
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr plan;
};

// A loaded model's element takes the handle its header stores (unless a
// record of the file holds it), so that the file's references to the model
// still name it: numbered afresh it would come after every record's.
TEST_F(DgnModelIndexPlan, LoadedModelsTakeTheHandleTheirHeaderStores)
{
  const OdUInt64 handle = plan->elementId().getHandle();
  ASSERT_EQ(handle, plan->fields().ownHandle());
  // Records made after the model hold higher handles.
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(i + 1, 0, 0));
    plan->addElement(line.get());
    ASSERT_GT(line->elementId().getHandle(), handle);
  }
  const std::string copy = savedCopy(*db, "model_handles");
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(copy.c_str()));
  std::remove(copy.c_str());
  OdDgModelPtr read;
  for (const OdDgModelPtr& m : back->models())
    if (m->getName() == OdString("Plan"))
      read = m;
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(handle, read->elementId().getHandle());
  EXPECT_EQ(read->elementId(), back->getElementId(handle));
}

TEST(DgnModelIndex, DamagedIndexesAreRefused)
{
  OdDgModelIndexEntry e;
  e.number = 0xD1;
  e.name = OdString("Plan");
  e.description = OdString("A plan");
  e.extra.assign(16, 0x40);
  const OdDgByteArray good = odDgWriteModelIndex({e, e});
  std::vector<OdDgModelIndexEntry> entries;
  ASSERT_TRUE(odDgReadModelIndex(good, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(std::string(OdAnsiString(entries[1].description).c_str()), "A plan");
  EXPECT_EQ(entries[1].extra, e.extra);

  struct Case
  {
    const char* what;
    std::size_t at;
    std::vector<OdUInt8> bytes;
  };
  const Case cases[] = {
    {"more entries than bytes", 8, {0xFF, 0xFF, 0xFF, 0x0F}},
    {"entry larger than what remains", 16 + 16, {0xFF, 0xFF}},
    {"entry smaller than its head", 16 + 16, {8, 0}},
    {"name longer than its entry", 16 + 18, {0xF0, 0xFF}},
    {"data longer than its entry", 16 + 24, {0xFF, 0xFF}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgByteArray bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_FALSE(odDgReadModelIndex(bad, entries));
  }
  EXPECT_FALSE(odDgReadModelIndex(OdDgByteArray(good.begin(), good.begin() + 20), entries));
  // The mark and the version decide nothing: the entries do.
  OdDgByteArray otherMark = good;
  std::fill(otherMark.begin(), otherMark.begin() + 8, 0);
  ASSERT_TRUE(odDgReadModelIndex(otherMark, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].extra, e.extra);

  OdDgModelIndexEntry huge;
  huge.extra.assign(0x10000, 0);
  EXPECT_THROW(odDgWriteModelIndex({huge}), OdError);
}

namespace
{
class NoteModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* p) override { modified.emplace_back(d, p); }
};
class ModelNode : public OdGsCache
{
public:
  OdGsModel* gsModel = nullptr;
  OdGsModel* model() const override { return gsModel; }
};
// An attachment that a graphics system keeps a node for.
class DrawnAttachment : public OdDgReferenceAttachmentHeader
{
public:
  OdGsCache* node = nullptr;
  OdGsCache* gsNode() const override { return node; }
};
} // namespace

TEST(DgnReferenceLinks, OnlyDrawnAttachmentsOfTheModelHearOfItsChange)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<NoteModel> gsModel(new OdRxObjectImpl<NoteModel>(), kOdRxAttach);
  OdSmartPtr<ModelNode> node(new OdRxObjectImpl<ModelNode>(), kOdRxAttach), bare(new OdRxObjectImpl<ModelNode>(), kOdRxAttach);
  node->gsModel = gsModel.get();
  auto attach = [&](OdGsCache* n) {
    OdSmartPtr<DrawnAttachment> a(new OdRxObjectImpl<DrawnAttachment>(), kOdRxAttach);
    a->node = n;
    model->addElement(a.get());
    db->referenceLinks().addReferenceLink(model->elementId(), a->elementId());
    return a;
  };
  OdSmartPtr<DrawnAttachment> drawn = attach(node.get());
  OdSmartPtr<DrawnAttachment> undrawn = attach(nullptr);
  OdSmartPtr<DrawnAttachment> modelless = attach(bare.get());
  OdSmartPtr<DrawnAttachment> erased = attach(node.get());
  db->eraseElement(erased->elementId(), true);

  db->notifyReferenceLinks(OdDgElementId());
  db->notifyReferenceLinks(drawn->elementId());  // no links of its own
  EXPECT_TRUE(gsModel->modified.empty());
  db->notifyReferenceLinks(model->elementId());
  ASSERT_EQ(gsModel->modified.size(), 1u);
  EXPECT_EQ(gsModel->modified[0].first, drawn.get());
  EXPECT_EQ(gsModel->modified[0].second, model.get());
}

// The model index of a save: into a new root the index block with its
// chunk and one model storage per live model; into a root that has the
// index already, the same block and chunk are written again and nothing
// is added; a database without a live model writes no model storage.
TEST(DgnModelIndex, TheSaveWritesTheIndexAndTheModelStoragesUnderTheRoot)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_FALSE(db->getDefaultModelId().isNull());
  EXPECT_EQ(OdError(eNullObjectPointer).code(), [&] {
    try
    {
      db->saveModelIndex(nullptr);
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  }());

  OdDgBaseBlockPtr root = OdDgBaseBlock::createForStorage(OdString("root"));
  db->saveModelIndex(root.get());
  ASSERT_EQ(root->numBlocks(), 2u);
  OdDgBaseBlock* ix = root->findBlock(OdString("Dgn^Ix"));
  ASSERT_NE(ix, nullptr);
  OdDgBaseChunk* mix = ix->findChunk(OdString("Dgn~Mix"));
  ASSERT_NE(mix, nullptr);
  std::vector<OdDgModelIndexEntry> entries;
  ASSERT_TRUE(odDgReadModelIndex(mix->bytes(), entries));
  ASSERT_EQ(entries.size(), 1u);
  OdDgBaseBlock* md = root->findBlock(OdString("Dgn-Md"));
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->numBlocks(), 1u);

  // Saved again into the same root: the index block and chunk are reused.
  OdDgBaseBlockPtr again = OdDgBaseBlock::createForStorage(OdString("again"));
  OdDgBaseBlockPtr oldIx = OdDgBaseBlock::createForStorage(OdString("Dgn^Ix"));
  OdDgBaseChunkPtr stale = OdDgBaseChunk::createForStream(OdString("Dgn~Mix"));
  const OdDgByteArray junk(4096, 0xAB);
  stale->write(0, junk.data(), static_cast<OdUInt32>(junk.size()));
  oldIx->addChunk(stale.get());
  again->addBlock(oldIx.get());
  db->saveModelIndex(again.get());
  EXPECT_EQ(again->numBlocks(), 2u);
  EXPECT_EQ(again->findBlock(OdString("Dgn^Ix")), oldIx.get());
  EXPECT_EQ(oldIx->findChunk(OdString("Dgn~Mix")), stale.get());
  // The same index again, but for the time stamps of its entries: each
  // save stamps its own time, in whole seconds.
  auto unstamped = [](OdDgByteArray bytes) {
    std::vector<OdDgModelIndexEntry> read;
    EXPECT_TRUE(odDgReadModelIndex(bytes, read));
    for (OdDgModelIndexEntry& e : read)
      e.time = 0.0;
    return odDgWriteModelIndex(read);
  };
  EXPECT_EQ(unstamped(stale->bytes()), unstamped(mix->bytes()));

  // No live model: the index alone.
  db->eraseElement(db->getDefaultModelId());
  for (const OdDgModelPtr& m : db->models())
    ASSERT_TRUE(m->elementId().isErased());
  OdDgBaseBlockPtr empty = OdDgBaseBlock::createForStorage(OdString("empty"));
  db->saveModelIndex(empty.get());
  EXPECT_EQ(empty->numBlocks(), 1u);
  EXPECT_NE(empty->findBlock(OdString("Dgn^Ix")), nullptr);
  EXPECT_EQ(empty->findBlock(OdString("Dgn-Md")), nullptr);
}

// A save writes each model's header from its record: the number of records
// its two element storages took and the time of the save, every other
// field, the settings block and the linkages as they were.
TEST_F(DgnModelIndexPlan, ASaveWritesEachModelHeaderFromItsRecord)
{
  plan->setDescription(OdString("Ground floor"));
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(i + 1, 0, 0));
    plan->addElement(line.get());
  }
  plan->setTimeStamp(1.0);

  struct Before
  {
    OdString name;
    std::array<OdUInt8, CDGModel::kSettingsSize> settings;
  };
  std::vector<Before> before;
  for (const OdDgModelPtr& m : db->getModelTable()->savedModels())
    before.push_back({m->getName(), m->fields().settingsBlock()});
  ASSERT_EQ(before.size(), 2u);

  const double start = currentTimeMilliseconds();
  const std::string copy = savedCopy(*db, "model_headers");
  const double end = currentTimeMilliseconds() + 1000.0;
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(copy.c_str()));
  std::remove(copy.c_str());
  ASSERT_EQ(back->models().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
  {
    const OdDgModel& m = *back->models()[i];
    SCOPED_TRACE(std::string(OdAnsiString(before[i].name).c_str()));
    EXPECT_EQ(m.getName(), before[i].name);
    ASSERT_GE(m.headerData().size(), CDGModel::kFixedSize);
    const CDGModel record = m.fields();
    const std::size_t records = m.graphicElementIds().size() + m.controlElementIds().size();
    EXPECT_EQ(record.storedEntryCount(), records ? records : 1u);
    EXPECT_EQ(record.settingsBlock(), before[i].settings);
    EXPECT_EQ(record.getInfo().typeWord, 66);
    EXPECT_EQ(record.getInfo().attributeOffset, 248u);
    EXPECT_EQ(record.ownHandle(), m.elementId().getHandle());
    EXPECT_GE(m.getTimeStamp(), start);
    EXPECT_LE(m.getTimeStamp(), end);
    EXPECT_EQ(record.getInfo().lastModified, m.getTimeStamp());
  }
  const OdDgModel& planBack = *back->models()[1];
  EXPECT_EQ(planBack.graphicElementIds().size(), 3u);
  EXPECT_EQ(planBack.getDescription(), OdString("Ground floor"));
}

// A saved header carries the range of what its model holds, in design
// resolution units; a model that holds nothing keeps the range it had.
TEST_F(DgnModelIndexPlan, ASavedHeaderTakesItsRangeFromTheModelsExtents)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(-2.75, 1, 5));
  line->setEndPoint(OdGePoint3d(30.5, 4.25, -8));
  plan->addElement(line.get());
  OdDgModelPtr empty = db->models().front();
  ASSERT_TRUE(empty->graphicElementIds().empty());
  const std::array<OdInt64, 6> emptyBefore = empty->fields().getInfo().range;

  const std::string copy = savedCopy(*db, "model_range");
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(copy.c_str()));
  std::remove(copy.c_str());
  ASSERT_EQ(back->models().size(), 2u);
  EXPECT_EQ(back->models()[0]->fields().getInfo().range, emptyBefore);
  const std::array<OdInt64, 6> expected{{-2, 1, -8, 30, 4, 5}};
  EXPECT_EQ(back->models()[1]->fields().getInfo().range, expected);
}

// A chunk takes at most 999 elements, each counted with every component it
// lists: an erased component still counts, though its record is not
// written, and the cell's stored count says what was.
TEST_F(DgnModelIndexPlan, ChunksAreFilledByTheElementCountOfWhatEachElementLists)
{
  auto line = [](double x) {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(x, 0, 0));
    l->setEndPoint(OdGePoint3d(x + 1, 0, 0));
    return l;
  };
  struct Case
  {
    const char* what;
    bool eraseOne;        // erase one of the cell's two lines
    OdUInt32 firstChunk;  // records in the first chunk
    OdUInt32 secondChunk; // records in the second, 0: none
  } const cases[] = {
      // 997 lines and a cell of three elements: 1000 is past the limit.
      {"every component written", false, 997, 3},
      {"one component erased", true, 997, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgModelPtr model = OdDgModel::createObject();
    odDgModelTableAdd(db.get(), model.get(), false);
    model->setName(OdString(c.what));
    for (int i = 0; i < 997; ++i)
      model->addElement(line(i).get());
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    OdSmartPtr<OdDgLine3d> first = line(0), second = line(5);
    cell->add(first.get());
    cell->add(second.get());
    model->addElement(cell.get());
    ASSERT_EQ(OdDgElement::getElementCount(*cell), 3u);
    if (c.eraseOne)
    {
      ASSERT_EQ(second->erase(true), eOk);
      // Listed still, so counted.
      EXPECT_EQ(OdDgElement::getElementCount(*cell), 3u);
    }
    OdDgBaseBlockPtr parent = OdDgBaseBlock::createForStorage(OdString("model"));
    const OdUInt32 written =
        OdDgn8FileController::writeSection(parent.get(), "Dgn^G", "Dgn^GA", model->graphicElementIds());
    EXPECT_EQ(written, c.firstChunk + c.secondChunk);
    OdDgBaseBlock* g = parent->findBlock(OdString("Dgn^G"));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numChunks(), c.secondChunk ? 2u : 1u);
    const OdDgElementChunk* chunk0 = static_cast<OdDgElementChunk*>(g->getChunk(0));
    EXPECT_EQ(chunk0->getRecordCount(), c.firstChunk);
    const OdDgElementChunk* chunk1 = static_cast<OdDgElementChunk*>(g->getChunk(1));
    EXPECT_EQ(chunk1->getRecordCount(), c.secondChunk);
    // The cell heads the second chunk and counts the components written.
    const OdDgByteArray& bytes = chunk1->bytes();
    ASSERT_GT(bytes.size(), 16u);
    const OdDgRecordView head(bytes.data() + 16, bytes.size() - 16);
    ASSERT_TRUE(head.isComplex());
    EXPECT_EQ(head.childCount(), c.secondChunk - 1);
  }

  // Saved to a file and read back, the erased component stays gone.
  const std::string copy = savedCopy(*db, "chunk_counts");
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(copy.c_str()));
  std::remove(copy.c_str());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgModelPtr read;
    for (const OdDgModelPtr& m : back->models())
      if (m->getName() == OdString(c.what))
        read = m;
    ASSERT_FALSE(read.isNull());
    const std::vector<OdDgElementId> ids = read->graphicElementIds();
    ASSERT_EQ(ids.size(), 998u);
    OdDgElementPtr cell = ids.back().openObject();
    ASSERT_FALSE(cell.isNull());
    EXPECT_EQ(cell->childIds().size(), c.secondChunk - 1);
  }
}
