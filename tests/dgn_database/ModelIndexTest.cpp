#include <gtest/gtest.h>

#include <algorithm>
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
    {"wrong mark", 0, {0, 0, 0, 0}},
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
  EXPECT_EQ(stale->bytes(), mix->bytes());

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
