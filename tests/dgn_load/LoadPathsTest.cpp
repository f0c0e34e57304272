// A file loads the same whichever way it is read: its chunks parsed when it
// is opened or left for the loader, restored on one thread or on the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "storage/DgModelIndex.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

namespace
{
// One X-attribute set of one entry of `size` bytes for the element `handle`.
std::vector<OdUInt8> xAttributeSet(OdUInt64 handle, OdUInt32 size)
{
  std::vector<OdUInt8> s(28 + 16 + size, 0x3C);
  putU32(s, 0, 0);
  putU32(s, 4, 4 + 16 + size);
  putU32(s, 8, 0);
  putU32(s, 12, 0);
  putU64(s, 16, handle);
  putU32(s, 24, 1);
  putU32(s, 28, 0x57090000);
  putU32(s, 32, 0);
  putU32(s, 36, 0x80000000u | size);
  putU32(s, 40, 0);
  return s;
}

// The stream of an X-attribute chunk holding `sets`.
std::vector<OdUInt8> xAttributeStream(const std::vector<std::vector<OdUInt8>>& sets)
{
  std::vector<OdUInt8> d(16, 0);
  putU32(d, 0, static_cast<OdUInt32>(sets.size()));
  putU32(d, 4, 2);
  for (const auto& set : sets)
  {
    d.insert(d.end(), set.begin(), set.end());
    d.insert(d.end(), {1, 0, 0, 0});
  }
  return stream(d, 16);
}

// A minimal V8 file whose one model holds `records` in chunk "$1" and, for
// them, the X-attribute chunk "$1" holding `sets`.
void writeWithXAttributes(const std::string& path, const std::vector<std::vector<OdUInt8>>& records,
                          const std::vector<std::vector<OdUInt8>>& sets)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString(path));
  addRaw(file.get(), "Dgn~H", stream(std::vector<OdUInt8>(824, 0x11), 20));
  addRaw(file.get(), "Dgn~S", std::vector<OdUInt8>(64, 1));
  addRaw(file.get(), "Dgn~Mf", stream(std::vector<OdUInt8>(32, 2), 0));
  OdDgBaseBlockPtr md = OdDgBaseBlock::createForStorage(OdString("Dgn-Md"));
  OdDgBaseBlockPtr model = OdDgBaseBlock::createForStorage(OdString("#000000"));
  OdDgBaseBlockPtr g = OdDgBaseBlock::createForStorage(OdString("Dgn^G"));
  addRaw(g.get(), "$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16));
  OdDgBaseBlockPtr ga = OdDgBaseBlock::createForStorage(OdString("Dgn^GA"));
  addRaw(ga.get(), "$1", xAttributeStream(sets));
  model->addBlock(g.get());
  model->addBlock(ga.get());
  addRaw(model.get(), "Dgn~Mh", stream(std::vector<OdUInt8>(40, 3), 0));
  md->addBlock(model.get());
  file->addBlock(md.get());
  file->saveAs(OdString(path));
}

// Lines whose reader refuses the record of handle 0x42, as a reader does
// with bytes it cannot make sense of.
class RefusingLine : public OdDgElement
{
public:
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override
  {
    if (size >= 28 && record[20] == 0x42)
      throw OdError(eInvalidInput);
    OdDgElement::readRecord(key, record, size);
  }
};

OdRxObjectPtr makeRefusingLine()
{
  return OdRxObjectPtr(new OdRxObjectImpl<RefusingLine>(), kOdRxAttach);
}

// The refusing class in the slots of lines for the life of the object.
class RefusingLines
{
public:
  RefusingLines()
    : cls(odrxCreateClass(OdString("VtRefusingLine"), OdDgElement::desc(), &makeRefusingLine, 0, 0, 0, OdString(),
                          OdString(), nullptr, 0, nullptr, nullptr)),
      swap(new ScopedLineClass(cls))
  {
  }
  ~RefusingLines()
  {
    swap.reset();
    odrxDeleteClass(cls);
  }

private:
  OdRxClass* cls;
  std::unique_ptr<ScopedLineClass> swap;
};

// The four ways a file is read: its chunks parsed at open or left to the
// loader, restored on one thread or on the pool.
struct ReadPath
{
  bool deferParse;
  int mode;
  const char* name;
};
const ReadPath kReadPaths[] = {{false, 0, "parsed at open, on one thread"},
                               {false, 1, "parsed at open, on the pool"},
                               {true, 0, "parse left to the loader, on one thread"},
                               {true, 1, "parse left to the loader, on the pool"}};

// A file opened as `how` says and a database with its loader, ready to load.
struct PathLoad
{
  OdDgFilePtr file;
  OdDgDatabasePtr db;
  OdDgn8FileControllerPtr controller;
};

PathLoad openFor(OdDgHostAppServices* services, const std::string& path, const ReadPath& how)
{
  PathLoad load;
  load.file = OdDgFile::open(OdString(path), false, how.deferParse, false);
  load.db = services->createDatabase();
  load.db->setMultithreadingMode(how.mode);
  load.controller = OdDgn8FileController::create(load.db.get());
  return load;
}

// A database read from `path` on one thread (mode 0) or on the pool (1),
// the warnings of earlier reads cleared first.
OdDgDatabasePtr readOn(OdDgHostAppServices* services, const std::string& path, int mode)
{
  services->clearWarnings();
  OdDgDatabasePtr db = services->createDatabase();
  db->setMultithreadingMode(mode);
  db->readFile(OdString(path));
  return db;
}

OdDgXAttributeChunk* xAttributeChunkOf(OdDgFile* file)
{
  OdDgBaseBlock* md = file->findBlock(OdString("Dgn-Md"));
  OdDgBaseBlock* model = md ? md->findBlock(OdString("#000000")) : nullptr;
  OdDgBaseBlock* ga = model ? model->findBlock(OdString("Dgn^GA")) : nullptr;
  OdDgBaseChunk* c = ga ? ga->findChunk(OdString("$1")) : nullptr;
  return c && c->kind() == OdDgBaseChunk::kXAttribute ? static_cast<OdDgXAttributeChunk*>(c) : nullptr;
}
} // namespace

TEST(DgLoadPaths, ChunksParsedAtOpenOrLeftToTheLoaderLoadAlikeOnBothPaths)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_paths.dgn");
  std::vector<std::vector<OdUInt8>> records;
  for (OdUInt64 h = 0x40; h < 0x45; ++h)
    records.push_back(record(3, 0x1000, 120, h));
  writeV8(path, {{"$1", stream(chunkData(records, 5), 16)}, {"$2", stream(chunkData({record(4, 0x1000, 200, 0x50)}, 1), 16)}});
  for (const ReadPath& how : kReadPaths)
  {
    SCOPED_TRACE(how.name);
    PathLoad load = openFor(services.get(), path, how);
    ASSERT_FALSE(load.file.isNull());
    try
    {
      load.controller->loadFile(load.file.get(), false);
    }
    catch (const OdError& e)
    {
      ADD_FAILURE() << "the load failed: " << str(e.description());
      continue;
    }
    EXPECT_EQ(load.controller->damagedChunks(), 0u);
    ASSERT_EQ(load.db->numModels(), 1u);
    EXPECT_EQ(load.db->modelAt(0)->graphicElementIds().size(), 6u);
  }
  std::remove(path.c_str());
}

// X-attribute chunks wait for the loader like element chunks when the read
// is asked to leave parsing to it (the pool then inflates them), and every
// path gives each element its set.
TEST(DgLoadPaths, XAttributeChunksAreLeftRawWhenParsingIsDeferred)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_paths_xattributes.dgn");
  const std::vector<OdUInt8> set41 = xAttributeSet(0x41, 12), set43 = xAttributeSet(0x43, 30);
  writeWithXAttributes(path, {record(3, 0x1000, 120, 0x41), record(3, 0x1000, 120, 0x42), record(3, 0x1000, 120, 0x43)},
                       {set41, set43});
  for (const ReadPath& how : kReadPaths)
  {
    SCOPED_TRACE(how.name);
    PathLoad load = openFor(services.get(), path, how);
    ASSERT_FALSE(load.file.isNull());
    OdDgXAttributeChunk* xattr = xAttributeChunkOf(load.file.get());
    ASSERT_NE(xattr, nullptr);
    EXPECT_EQ(xattr->isParsed(), !how.deferParse);
    // Raw or parsed, the chunk is written back as the stream it came from.
    OdDgByteArray saved;
    ASSERT_EQ(xattr->save(saved), eOk);
    OdSmartPtr<OdDgXAttributeChunk> again = OdDgXAttributeChunk::create(OdString("$1"));
    again->load(saved);
    EXPECT_EQ(again->numSets(), 2u);
    load.controller->loadFile(load.file.get(), false);
    EXPECT_TRUE(xattr->isParsed());
    EXPECT_EQ(xattr->numSets(), 2u);
    ASSERT_EQ(load.db->numModels(), 1u);
    const std::vector<OdDgElementId>& ids = load.db->modelAt(0)->graphicElementIds();
    ASSERT_EQ(ids.size(), 3u);
    const std::vector<OdUInt8> expected[] = {set41, {}, set43};
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      OdDgElementPtr e = ids[i].openObject();
      ASSERT_FALSE(e.isNull());
      EXPECT_EQ(e->xAttributeSet(), expected[i]) << i;
    }
  }
  std::remove(path.c_str());
}

// A record whose reader throws is dropped with one warning and the load goes
// on, on one thread as on the pool.
TEST(DgLoadPaths, ARecordItsReaderRefusesIsDroppedAndTheLoadGoesOn)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  RefusingLines lines;
  const std::string path = tempPath("load_paths_refused.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x41), record(3, 0x1000, 120, 0x42),
                                          record(3, 0x1000, 120, 0x43)}, 3), 16)},
                 {"$2", stream(chunkData({record(4, 0x1000, 200, 0x44)}, 1), 16)}});
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode ? "on the pool" : "on one thread");
    OdDgDatabasePtr db;
    try
    {
      db = readOn(services.get(), path, mode);
    }
    catch (const OdError& e)
    {
      ADD_FAILURE() << "the load failed: " << str(e.description());
      continue;
    }
    ASSERT_EQ(db->numModels(), 1u);
    std::vector<OdUInt64> handles;
    for (const OdDgElementId& id : db->modelAt(0)->graphicElementIds())
      handles.push_back(id.getHandle());
    EXPECT_EQ(handles, (std::vector<OdUInt64>{0x41, 0x43, 0x44}));
    EXPECT_TRUE(db->getElementId(0x42).isNull() || db->getElementId(0x42).isErased());
    int refused = 0;
    for (const OdString& w : services->warnings())
      refused += str(w) == "Dgn element <42> could not be read";
    EXPECT_EQ(refused, 1);
  }
  std::remove(path.c_str());
}

// A component whose reader refuses its record leaves its owner's list, and
// the rest of the owner stays in order, on one thread as on the pool.
TEST(DgLoadPaths, AComponentItsReaderRefusesLeavesItsOwner)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  RefusingLines lines;
  const std::string path = tempPath("load_paths_refused_component.dgn");
  auto owner = record(12, 0x3000, 120, 0x41);
  putU32(owner, 108, 3);
  writeV8(path, {{"$1", stream(chunkData({owner, record(3, 0x1000, 120, 0x40), record(3, 0x1000, 120, 0x42),
                                          record(3, 0x1000, 120, 0x43), record(3, 0x1000, 120, 0x44)}, 5), 16)}});
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode ? "on the pool" : "on one thread");
    OdDgDatabasePtr db = readOn(services.get(), path, mode);
    ASSERT_EQ(db->numModels(), 1u);
    std::vector<OdUInt64> top;
    for (const OdDgElementId& id : db->modelAt(0)->graphicElementIds())
      top.push_back(id.getHandle());
    EXPECT_EQ(top, (std::vector<OdUInt64>{0x41, 0x44}));
    OdDgElementPtr complex = db->getElementId(0x41).openObject();
    ASSERT_FALSE(complex.isNull());
    std::vector<OdUInt64> members;
    for (const OdDgElementId& id : complex->childIds())
    {
      members.push_back(id.getHandle());
      OdDgElementPtr member = id.openObject();
      ASSERT_FALSE(member.isNull());
      EXPECT_EQ(member->ownerId(), complex->elementId());
    }
    EXPECT_EQ(members, (std::vector<OdUInt64>{0x40, 0x43}));
    int refused = 0;
    for (const OdString& w : services->warnings())
      refused += str(w) == "Dgn element <42> could not be read";
    EXPECT_EQ(refused, 1);
  }
  std::remove(path.c_str());
}

// A junk record count in a chunk header is reported as a count the chunk
// cannot hold, not as billions of records lost; the records there load.
TEST(DgLoadPaths, AJunkRecordCountIsReportedAsOneTheChunkCannotHold)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_paths_junk_count.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x41)}, 0xFFFFFFF0u), 16)},
                 {"$2", stream(chunkData({record(3, 0x1000, 120, 0x42)}, 3), 16)}});
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode ? "on the pool" : "on one thread");
    OdDgDatabasePtr db = readOn(services.get(), path, mode);
    ASSERT_EQ(db->numModels(), 1u);
    EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 2u);
    std::vector<std::string> chunkWarnings;
    for (const OdString& w : services->warnings())
      if (str(w).rfind("Dgn chunk ", 0) == 0)
        chunkWarnings.push_back(str(w));
    std::sort(chunkWarnings.begin(), chunkWarnings.end());
    // Three records would fit in $2: two of them are lost.
    EXPECT_EQ(chunkWarnings,
              (std::vector<std::string>{
                "Dgn chunk $1: its header counts 4294967280 element records, more than its 120 bytes can hold; "
                "the 1 found were loaded",
                "Dgn chunk $2: 2 element records run past the chunk and were not loaded"}));
  }
  std::remove(path.c_str());
}

// An element a partial read left unloaded is saved from its stored record;
// its X-attribute set is the one stored under the id that record holds,
// and when the element's handle changed since, the set is saved stamped
// with the handle the element has now.
TEST(DgLoadPaths, UnloadedElementsKeepTheirXAttributesWhateverTheirHandleIsNow)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("unloaded_xattributes.dgn");
  const std::string saved = tempPath("unloaded_xattributes_saved.dgn");
  const std::vector<OdUInt8> set41 = xAttributeSet(0x41, 12), set42 = xAttributeSet(0x42, 20);
  writeWithXAttributes(path, {record(3, 0x1000, 120, 0x41), record(3, 0x1000, 120, 0x42)}, {set41, set42});
  const struct
  {
    OdUInt64 newHandle;  // 0: unchanged
  } cases[] = {{0}, {0x77}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.newHandle);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path), true);
    OdDgElementStub* stub = db->getElementId(0x41).stub();
    ASSERT_NE(stub, nullptr);
    ASSERT_FALSE(OdDgElementId(stub).isLoaded());
    // The model gets its view group now, unfitted: a save that makes one
    // fits its views to the model, which loads the element.
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    const OdDgElementId group = db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
    db->setActiveViewGroupId(group);
    if (c.newHandle)
      stub->handle = c.newHandle;
    db->writeFile(OdString(saved));
    EXPECT_FALSE(OdDgElementId(stub).isLoaded());
    OdDgFilePtr file = OdDgFile::open(OdString(saved), false, false, false);
    ASSERT_FALSE(file.isNull());
    OdDgXAttributeChunk* xattr = xAttributeChunkOf(file.get());

    ASSERT_NE(xattr, nullptr);
    const OdUInt64 now = c.newHandle ? c.newHandle : 0x41;
    const OdDgXAttributeChunk::Set* set = xattr->findSet(now);
    ASSERT_NE(set, nullptr);
    std::vector<OdUInt8> expected = set41;
    putU64(expected, 16, now);
    EXPECT_EQ(set->bytes, expected);
    // The other element's set is where it was.
    const OdDgXAttributeChunk::Set* other = xattr->findSet(0x42);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->bytes, set42);
    if (c.newHandle)
    {
      EXPECT_EQ(xattr->findSet(0x41), nullptr);
    }
  }
  std::remove(path.c_str());
  std::remove(saved.c_str());
}

// With a model index that reads, the file's models are those it lists that
// have a storage, in its order; without one (or one that does not read, or
// names none of the storages) every model storage is a model, in the order
// of the numbers the storage names give.
TEST(DgLoadPaths, TheModelIndexSaysWhichModelsAreReadAndInWhichOrder)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  auto indexOf = [](std::vector<OdUInt32> numbers) {
    std::vector<OdDgModelIndexEntry> entries;
    for (OdUInt32 n : numbers)
    {
      OdDgModelIndexEntry e;
      e.number = n;
      entries.push_back(e);
    }
    return odDgWriteModelIndex(entries);
  };
  const struct
  {
    const char* name;
    bool withIndex;
    OdDgByteArray index;
    std::vector<OdUInt32> models;
  } cases[] = {
    // 4 has no storage, 3 is not listed; 0x1a is listed twice.
    {"index", true, indexOf({0x1a, 4, 2, 0x1a}), {0x1a, 2}},
    {"empty index", true, indexOf({}), {2, 3, 0x1a}},
    {"index that does not read", true, OdDgByteArray(16, 7), {2, 3, 0x1a}},
    // Read whatever its mark, but without the mark it is not trusted to
    // say which storages are no models: those follow in number order.
    {"index with another mark", true, [&] {
       OdDgByteArray b = indexOf({0x1a, 4, 2, 0x1a});
       b[0] = 0;
       return b;
     }(), {0x1a, 2, 3}},
    {"index that names no storage", true, indexOf({7, 8}), {2, 3, 0x1a}},
    {"no index", false, {}, {2, 3, 0x1a}},
  };
  const std::string path = tempPath("model_index.dgn");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgFilePtr file = OdDgFile::createNew(OdString(path));
    addRaw(file.get(), "Dgn~H", stream(std::vector<OdUInt8>(824, 0x11), 20));
    addRaw(file.get(), "Dgn~S", std::vector<OdUInt8>(64, 1));
    addRaw(file.get(), "Dgn~Mf", stream(std::vector<OdUInt8>(32, 2), 0));
    if (c.withIndex)
    {
      OdDgBaseBlockPtr ix = OdDgBaseBlock::createForStorage(OdString("Dgn^Ix"));
      addRaw(ix.get(), "Dgn~Mix", stream(c.index, 0));
      file->addBlock(ix.get());
    }
    OdDgBaseBlockPtr md = OdDgBaseBlock::createForStorage(OdString("Dgn-Md"));
    // Storage names in directory order, one with upper-case digits.
    for (const char* name : {"#00001A", "#000003", "#000002"})
    {
      OdDgBaseBlockPtr model = OdDgBaseBlock::createForStorage(OdString(name));
      addRaw(model.get(), "Dgn~Mh", stream(std::vector<OdUInt8>(40, 3), 0));
      md->addBlock(model.get());
    }
    file->addBlock(md.get());
    file->saveAs(OdString(path));
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    std::vector<OdUInt32> numbers;
    for (const OdDgModelPtr& m : db->models())
      numbers.push_back(m->getEntryId());
    EXPECT_EQ(numbers, c.models);
  }
  std::remove(path.c_str());
}
