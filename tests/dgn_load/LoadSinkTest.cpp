// What the loader hands the database it fills: the file's streams, the
// models and the top-level records in file order, then the end, through
// the sink alone; and what kinds registered in the type table is asked of
// their records on reading and on writing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DgBlock.h"
#include "DgDatabase.h"
#include "DgElementTypeTable.h"
#include "DgLoadSink.h"
#include "DgModule.h"
#include "Dgn8FileController.h"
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
    char handle[32];
    std::snprintf(handle, sizeof(handle), "%llX", static_cast<unsigned long long>(id.getHandle()));
    calls.push_back(std::string(model ? (control ? "control " : "graphic ") : "non-model ") + handle);
    m_inner->topLevelRecord(model, control, id);
  }
  void loadDone(bool partial) override
  {
    calls.push_back(partial ? "done, partial" : "done");
    m_inner->loadDone(partial);
  }

private:
  OdDgLoadSink* m_inner;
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
