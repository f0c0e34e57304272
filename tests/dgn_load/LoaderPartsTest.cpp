#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

TEST(DgThreadPool, WorkerErrorsAreRaisedOnTheWaitingThreadAfterAllWorkersStop)
{
  std::atomic<int> finished{0};
  std::function<void()> work = [&]() {
    const int n = finished.fetch_add(1);
    if (n == 1)
      throw OdError(eInvalidContext);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  try
  {
    ASSERT_TRUE(odDgRunOnThreadPool(4, work));
    ADD_FAILURE() << "the worker's error was lost";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidContext);
  }
  EXPECT_EQ(finished.load(), 4);
}

TEST(DgThreadPool, LoadsShareKeptWorkersAndEachWaitsForItsOwnWork)
{
  // Threads of one run serve the next: none is started per load. A mark
  // left on a worker thread is found again by a later run.
  static thread_local bool marked = false;
  std::atomic<int> found{0};
  std::function<void()> mark = [&]() {
    if (marked)
      found.fetch_add(1);
    marked = true;
  };
  for (int run = 0; run < 20; ++run)
    ASSERT_TRUE(odDgRunOnThreadPool(2, mark));
  EXPECT_GT(found.load(), 0) << "every run started new threads";
  EXPECT_FALSE(marked) << "the work ran on the calling thread";

  // A run started on a worker is left to its caller.
  std::atomic<int> nested{-1};
  std::function<void()> outer = [&]() {
    std::function<void()> inner = [] {};
    nested = odDgRunOnThreadPool(2, inner) ? 1 : 0;
  };
  ASSERT_TRUE(odDgRunOnThreadPool(1, outer));
  EXPECT_EQ(nested.load(), 0);

  // Two loads at once: each gets its own error, or none, and waits for all
  // of its own atoms.
  std::atomic<int> slowDone{0};
  std::function<void()> slow = [&]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    slowDone.fetch_add(1);
  };
  std::function<void()> failing = []() { throw OdError(eInvalidContext); };
  OdResult failingCode = eOk;
  std::thread other([&] {
    try
    {
      odDgRunOnThreadPool(3, failing);
    }
    catch (const OdError& e)
    {
      failingCode = e.code();
    }
  });
  EXPECT_NO_THROW(odDgRunOnThreadPool(3, slow));
  EXPECT_EQ(slowDone.load(), 3);
  other.join();
  EXPECT_EQ(failingCode, eInvalidContext);
}

namespace
{
struct Recorder : public OdDgn8LoadResolver
{
  std::vector<int>* order = nullptr;
  std::mutex* mutex = nullptr;
  int id = 0;
  void resolve() override
  {
    std::lock_guard<std::mutex> lock(*mutex);
    order->push_back(id);
  }
};

OdDgn8LoadResolverPtr recorder(std::vector<int>& order, std::mutex& m, int id)
{
  Recorder* r = new OdRxObjectImpl<Recorder>();
  r->order = &order;
  r->mutex = &m;
  r->id = id;
  return OdDgn8LoadResolverPtr(r, kOdRxAttach);
}
} // namespace

TEST(DgLoadResolvers, RunNewestFirstEachOnceAlsoWhenAddedFromWorkers)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgn8FileControllerPtr c = OdDgn8FileController::create(db.get());
  std::vector<int> order;
  std::mutex m;
  c->addLoadResolver(recorder(order, m, 1).get());
  c->addLoadResolver(recorder(order, m, 2).get());
  c->runDeferredActions();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  order.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t]() {
      for (int i = 0; i < 100; ++i)
        c->addLoadResolver(recorder(order, m, t * 100 + i).get());
    });
  for (std::thread& t : threads)
    t.join();
  c->runDeferredActions();
  std::sort(order.begin(), order.end());
  ASSERT_EQ(order.size(), 800u);
  for (int i = 0; i < 800; ++i)
    EXPECT_EQ(order[i], i);
}

TEST(DgElementBlock, RecordsAreSpreadOverChunksOfAtMost999)
{
  OdDgBaseBlockPtr g = OdDgBaseBlock::createForStorage(OdString("Dgn^G"));
  OdDgBaseBlockPtr ga = OdDgBaseBlock::createForStorage(OdString("Dgn^GA"));
  ASSERT_EQ(g->kind(), OdDgBaseBlock::kElement);
  ASSERT_EQ(ga->kind(), OdDgBaseBlock::kXAttribute);
  OdDgElementBlock* eb = static_cast<OdDgElementBlock*>(g.get());
  eb->setXAttributeBlock(static_cast<OdDgXAttributeBlock*>(ga.get()));
  for (int i = 0; i < 2500; ++i)
  {
    auto r = record(3, 0x1000, 120, static_cast<OdUInt64>(i + 1));
    eb->appendRecords(r, 1);
  }
  ASSERT_EQ(eb->numChunks(), 3u);
  EXPECT_EQ(static_cast<OdDgElementChunk*>(eb->getChunk(0))->getRecordCount(), 999u);
  EXPECT_EQ(static_cast<OdDgElementChunk*>(eb->getChunk(1))->getRecordCount(), 999u);
  EXPECT_EQ(static_cast<OdDgElementChunk*>(eb->getChunk(2))->getRecordCount(), 502u);
  EXPECT_EQ(str(eb->getChunk(2)->name()), "$3");
  // The chunk header: count, flag word 2, the chunk's number, count again.
  EXPECT_EQ(OdDgByteArray(eb->getChunk(2)->bytes().begin(), eb->getChunk(2)->bytes().begin() + 16),
            (OdDgByteArray{0xF6, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xF6, 1, 0, 0}));
  static_cast<OdDgXAttributeBlock*>(ga.get())->writeHeader();
  ASSERT_EQ(ga->numChunks(), 4u);
  EXPECT_EQ(str(ga->getChunk(3)->name()), "^AH");
  EXPECT_EQ(ga->getChunk(3)->bytes(), (OdDgByteArray{3, 0, 0, 0}));
  // Block names choose block classes exactly.
  struct Case
  {
    const char* name;
    OdDgBaseBlock::Kind kind;
  } cases[] = {{"#", OdDgBaseBlock::kModel},        {"#00001a", OdDgBaseBlock::kModel},
               {"Dgn^GA", OdDgBaseBlock::kXAttribute}, {"Dgn^GX", OdDgBaseBlock::kPlain},
               {"", OdDgBaseBlock::kPlain},          {"dgn^g", OdDgBaseBlock::kPlain}};
  for (const Case& c : cases)
    EXPECT_EQ(OdDgBaseBlock::createForStorage(OdString(c.name))->kind(), c.kind) << c.name;
}

TEST(DgFileBlocks, StoragesNestedTooDeeplyAreRefused)
{
  OdDgModuleScope module;
  const std::string path = tempPath("deep-storages.dgn");
  for (int depth : {OdDgBaseBlock::kMaxDepth, 400})
  {
    OdDgFilePtr file = OdDgFile::createNew(OdString(path));
    addRaw(file.get(), "Dgn~H", stream(std::vector<OdUInt8>(824, 1), 20));
    OdDgBaseBlock* parent = file.get();
    for (int i = 0; i < depth; ++i)
    {
      OdDgBaseBlockPtr b = OdDgBaseBlock::createForStorage(OdString("s"));
      parent->addBlock(b.get());
      parent = b.get();
    }
    file->saveAs(OdString(path));
    if (depth == OdDgBaseBlock::kMaxDepth)
      EXPECT_FALSE(OdDgFile::open(OdString(path), false, false, false).isNull());
    else
      EXPECT_THROW(OdDgFile::open(OdString(path), false, false, false), OdError);
  }
  std::remove(path.c_str());
}

// A save whose file cannot be created or written fails with an error, never
// as a success: the compound file is committed before its last release.
TEST(DgFileBlocks, SavesThatCannotBeWrittenFail)
{
  OdDgModuleScope module;
  OdDgFilePtr file = OdDgFile::createNew(OdString("unwritable.dgn"));
  addRaw(file.get(), "Dgn~H", stream(std::vector<OdUInt8>(824, 1), 20));
  const std::string folderless = tempPath("no-such-folder") + "/a.dgn";
  EXPECT_THROW(file->saveAs(OdString(folderless)), OdError_FileException);
  if (std::FILE* devFull = std::fopen("/dev/full", "wb"))   // a device whose writes always fail
  {
    std::fclose(devFull);
    EXPECT_THROW(file->saveAs(OdString("/dev/full")), OdError_FileException);
  }
  const std::string path = tempPath("writable.dgn");
  ASSERT_NO_THROW(file->saveAs(OdString(path)));
  EXPECT_FALSE(OdDgFile::open(OdString(path), false, false, false).isNull());
  std::remove(path.c_str());
}
