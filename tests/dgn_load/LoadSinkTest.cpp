// What the loader hands the database it fills: the file's streams, the
// models and the top-level records in file order, then the end, through
// the sink alone; and what kinds registered in the type table is asked of
// their records on reading and on writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "registry/DgElementTypeTable.h"
#include "storage/DgLoadSink.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

namespace
{
// Writes down each call and passes it on to the database's own sink.
class RecordingSink : public OdDgLoadSink
{
public:
  explicit RecordingSink(OdDgLoadSink* inner)
    : m_inner(inner)
  {
  }
  std::vector<std::string> calls;

  bool takeFileStream(FileStream which, const OdDgByteArray& bytes) override
  {
    calls.push_back("stream " + std::to_string(static_cast<int>(which)) + " of " + std::to_string(bytes.size()));
    return m_inner->takeFileStream(which, bytes);
  }
  OdDgModel* newModel(OdUInt32 number) override
  {
    calls.push_back("model " + std::to_string(number));
    return m_inner->newModel(number);
  }
  void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) override
  {
    calls.push_back(std::string(model ? (control ? "control " : "graphic ") : "non-model ") + hex(id));
    m_inner->topLevelRecord(model, control, id);
  }
  void componentRecord(const OdDgElementId& owner, const OdDgElementId& component) override
  {
    components.push_back(hex(owner) + " < " + hex(component));
    m_inner->componentRecord(owner, component);
  }
  void recordRestored(OdDgElement& element, const OdDgElementId& owner,
                      const std::vector<OdDgElementId>& children) override
  {
    std::string line = hex(element.elementId()) + " in " + hex(owner) + ":";
    for (const OdDgElementId& child : children)
      line += " " + hex(child);
    {
      std::lock_guard<std::mutex> lock(m_restoredMutex);
      restored.push_back(line);
    }
    m_inner->recordRestored(element, owner, children);
  }
  void recordLost(const OdDgElementId& id) override
  {
    lost.push_back(hex(id));
    m_inner->recordLost(id);
  }
  void loadDone(bool partial) override
  {
    calls.push_back(partial ? "done, partial" : "done");
    m_inner->loadDone(partial);
  }

  // Components as "owner < component", in the order the loader met them.
  std::vector<std::string> components;
  // Restored records as "element in owner: components"; restore workers
  // run in any order.
  std::vector<std::string> restored;
  std::vector<std::string> lost;

  static std::string hex(const OdDgElementId& id)
  {
    char handle[32];
    std::snprintf(handle, sizeof(handle), "%llX", static_cast<unsigned long long>(id.getHandle()));
    return handle;
  }

private:
  OdDgLoadSink* m_inner;
  std::mutex m_restoredMutex;
};
} // namespace

TEST(DgLoadSink, TheLoaderHandsOverStreamsModelsAndTopLevelRecordsInFileOrder)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_sink.dgn");
  // A line string with two components, and a line, in the model; a line
  // outside any model.
  auto complexHeader = record(12, 0x3000, 120, 0x41);
  putU32(complexHeader, 108, 2);
  writeV8(path,
          {{"$1", stream(chunkData({complexHeader, record(3, 0x1000, 120, 0x42), record(3, 0x1000, 120, 0x43),
                                    record(3, 0x1000, 120, 0x44)}, 4), 16)}},
          nullptr, nullptr, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50)}, 1), 16)}});
  std::vector<std::string> first;
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode ? "on the pool" : "on one thread");
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(mode);
    OdDgFilePtr file = OdDgFile::open(OdString(path), false, mode == 1, false);
    ASSERT_FALSE(file.isNull());
    RecordingSink sink(db.get());
    OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get(), &sink);
    controller->loadFile(file.get(), false);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"stream 0 of 824", "stream 2 of 64", "stream 3 of 32", "model 0",
                                                    "graphic 41", "graphic 44", "non-model 50", "done"}));
    // What the sink passed on is what the database holds.
    ASSERT_EQ(db->numModels(), 1u);
    EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 2u);
    EXPECT_EQ(db->nonModelElementIds().size(), 1u);
    EXPECT_EQ(db->headerData().size(), 824u);
  }
  EXPECT_THROW(OdDgn8FileController::create(nullptr), OdError);
  std::remove(path.c_str());
}

namespace
{
int g_read = 0;
int g_written = 0;
std::vector<OdUInt64> g_readHandles;
} // namespace

// A kind's hooks are found by record type: the loader calls them for the
// kind's records only, on either path, and the save for the records it
// writes; a second registration for the type keeps what it does not set.
TEST(DgKindHooks, RegisteredHooksAreCalledForTheirTypeOnReadingAndWriting)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->kindHooks(4), nullptr);
  ASSERT_NE(table->kindHooks(33), nullptr);          // dimensions register theirs
  EXPECT_NE(table->kindHooks(33)->recordRead, nullptr);
  EXPECT_NE(table->kindHooks(2), nullptr);           // cells are refined
  EXPECT_NE(table->kindHooks(2)->refine, nullptr);
  OdDgKindHooks reading;
  reading.recordRead = [](OdDgElement& e, const OdUInt8* record, std::size_t size, OdUInt64 attributeOffset) {
    ++g_read;
    g_readHandles.push_back(e.getHeaderElementId());
    EXPECT_EQ(size, 200u);
    EXPECT_EQ(record[20], static_cast<OdUInt8>(e.getHeaderElementId()));
    EXPECT_EQ(attributeOffset, (200u - 4u) / 2u);
  };
  table->registerKindHooks(4, reading);
  OdDgKindHooks writing;
  writing.recordWritten = [](const OdDgElement&, OdDgByteArray& record) {
    ++g_written;
    EXPECT_GE(record.size(), 36u);
  };
  table->registerKindHooks(4, writing);
  ASSERT_NE(table->kindHooks(4), nullptr);
  EXPECT_NE(table->kindHooks(4)->recordRead, nullptr);
  EXPECT_NE(table->kindHooks(4)->recordWritten, nullptr);
  EXPECT_EQ(table->kindHooks(4)->refine, nullptr);

  const std::string path = tempPath("kind_hooks.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(4, 0x1000, 200, 0x41), record(3, 0x1000, 120, 0x42),
                                          record(4, 0x1000, 200, 0x43)}, 3), 16)}});
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode ? "on the pool" : "on one thread");
    g_read = g_written = 0;
    g_readHandles.clear();
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(mode);
    db->readFile(OdString(path));
    EXPECT_EQ(g_read, 2);
    std::sort(g_readHandles.begin(), g_readHandles.end());
    EXPECT_EQ(g_readHandles, (std::vector<OdUInt64>{0x41, 0x43}));
    EXPECT_EQ(g_written, 0);
    const std::string out = tempPath("kind_hooks_saved.dgn");
    db->writeFile(OdString(out));
    EXPECT_EQ(g_written, 2);
    std::remove(out.c_str());
  }
  std::remove(path.c_str());
}

// Components reach their owners through the sink alone, in record order and
// the same on every path: read at once, restored on the pool, left waiting by
// a partial read. What the database made of them is the same nesting.
TEST(DgLoadSink, ComponentsReachTheirOwnersThroughTheSinkOnEveryPath)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_sink_components.dgn");
  // A line string 41 holding a line string 42 (itself holding 43) and a
  // line 44; then a line 45 of the model.
  auto outer = record(12, 0x3000, 120, 0x41);
  putU32(outer, 108, 3);
  auto inner = record(12, 0x3000, 120, 0x42);
  putU32(inner, 108, 1);
  writeV8(path, {{"$1", stream(chunkData({outer, inner, record(3, 0x1000, 120, 0x43), record(3, 0x1000, 120, 0x44),
                                          record(3, 0x1000, 120, 0x45)}, 5), 16)}});
  const struct
  {
    int mode;
    bool partial;
    const char* name;
  } paths[] = {{0, false, "on one thread"}, {1, false, "on the pool"}, {0, true, "partially"}};
  for (const auto& p : paths)
  {
    SCOPED_TRACE(p.name);
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(p.mode);
    OdDgFilePtr file = OdDgFile::open(OdString(path), false, p.mode == 1, false);
    ASSERT_FALSE(file.isNull());
    RecordingSink sink(db.get());
    OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get(), &sink);
    controller->loadFile(file.get(), p.partial);
    EXPECT_EQ(sink.components, (std::vector<std::string>{"41 < 42", "42 < 43", "41 < 44"}));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"stream 0 of 824", "stream 2 of 64", "stream 3 of 32", "model 0",
                                                    "graphic 41", "graphic 45",
                                                    p.partial ? "done, partial" : "done"}));
    EXPECT_TRUE(sink.lost.empty());
    // Restored records get the components the loader kept for them.
    std::sort(sink.restored.begin(), sink.restored.end());
    if (p.mode == 1)
    {
      ASSERT_EQ(sink.restored.size(), 5u);
      EXPECT_EQ(sink.restored[0].substr(0, 2), "41");
      EXPECT_EQ(sink.restored[0].substr(sink.restored[0].find(':')), ": 42 44");
      EXPECT_EQ(sink.restored[1], "42 in 41: 43");
      EXPECT_EQ(sink.restored[2], "43 in 42:");
      EXPECT_EQ(sink.restored[3], "44 in 41:");
    }
    else if (!p.partial)
      EXPECT_TRUE(sink.restored.empty());

    ASSERT_EQ(db->numModels(), 1u);
    const OdDgElementId model = db->modelAt(0)->elementId();
    const OdDgElementId e41 = db->getElementId(0x41), e42 = db->getElementId(0x42);
    ASSERT_FALSE(e41.isNull());
    ASSERT_FALSE(e42.isNull());
    const struct
    {
      OdUInt64 handle;
      OdDgElementId owner;
      std::vector<OdUInt64> children;
    } expected[] = {{0x41, model, {0x42, 0x44}}, {0x42, e41, {0x43}}, {0x43, e42, {}}, {0x44, e41, {}}, {0x45, model, {}}};
    for (const auto& x : expected)
    {
      SCOPED_TRACE(x.handle);
      const OdDgElementId id = db->getElementId(x.handle);
      ASSERT_FALSE(id.isNull());
      EXPECT_EQ(id.stub()->owner, x.owner.stub());
      OdDgElementPtr element = id.openObject();
      ASSERT_FALSE(element.isNull());
      EXPECT_EQ(element->ownerId(), x.owner);
      std::vector<OdUInt64> children;
      for (const OdDgElementId& child : element->childIds())
        children.push_back(child.getHandle());
      EXPECT_EQ(children, x.children);
    }
    // What a partial load restores once it is over goes to the database
    // itself: the caller's sink may be gone by then.
    if (p.partial)
      EXPECT_TRUE(sink.restored.empty());
  }
  std::remove(path.c_str());
}

// On the pool as partially, the top-level records outside the models are
// restored while the file is walked, but for tag sets, which wait for the
// workers with the models' records.
TEST(DgLoadSink, OnThePoolTopLevelNonModelRecordsAreReadAtOnceButTagSets)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_sink_nonmodel.dgn");
  auto table = record(96, 0x2000, 64, 0x20, 1);
  putU32(table, 36, 1);
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x41)}, 1), 16)}}, nullptr, nullptr,
          {{"$1", stream(chunkData({table, record(95, 0, 60, 0x21, 1), record(3, 0x1000, 120, 0x50),
                                    record(39, 0x2000, 80, 0x60)},
                                   4),
                         16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->setMultithreadingMode(1);
  OdDgFilePtr file = OdDgFile::open(OdString(path), false, true, false);
  ASSERT_FALSE(file.isNull());
  RecordingSink sink(db.get());
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get(), &sink);
  controller->loadFile(file.get(), false);
  std::vector<std::string> restored;
  for (const std::string& line : sink.restored)
    restored.push_back(line.substr(0, line.find(' ')));
  std::sort(restored.begin(), restored.end());
  // The table's entry waits behind a resolver of its loaded table.
  EXPECT_EQ(restored, (std::vector<std::string>{"21", "41", "60"}));
  EXPECT_EQ(sink.components, (std::vector<std::string>{"20 < 21"}));
  for (OdUInt64 handle : {0x20, 0x21, 0x41, 0x50})
  {
    SCOPED_TRACE(handle);
    EXPECT_TRUE(db->getElementId(handle).isLoaded());
  }
  std::remove(path.c_str());
}
