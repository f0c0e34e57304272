#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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
  // Every chunk is named for its place, counted from 1.
  for (OdUInt32 i = 0; i < eb->numChunks(); ++i)
    EXPECT_EQ(str(eb->getChunk(i)->name()), str(makeChunkStreamName(i)));
  EXPECT_EQ(str(makeChunkStreamName(0)), "$1");
  EXPECT_EQ(str(makeChunkStreamName(41)), "$42");
  EXPECT_EQ(str(makeChunkStreamName(0xFFFFFFFFu)), "$4294967296");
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

namespace
{
// A chunk that notes the thread that parses it and how often.
class NotedChunk : public OdDgBaseChunk
{
public:
  std::atomic<int> parses{0};
  std::thread::id by;
  OdResult parse() override
  {
    ++parses;
    by = std::this_thread::get_id();
    // Long enough for the other workers to start and take chunks of their own.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return eOk;
  }
};
} // namespace

// Chunks are parsed on the pool once each, never on more workers than
// there are chunks, whatever thread count is asked for; a null entry is
// passed by and an empty array starts nothing.
TEST(DgThreadPool, UnzipWorkersParseEachChunkOnceAndNeverOutnumberTheChunks)
{
  for (int threads : {0, 2, 8})
  {
    SCOPED_TRACE(threads);
    std::vector<OdSmartPtr<NotedChunk>> keep;
    std::vector<OdDgBaseChunk*> chunks;
    for (int i = 0; i < 3; ++i)
    {
      keep.emplace_back(new OdRxObjectImpl<NotedChunk>(), kOdRxAttach);
      chunks.push_back(keep.back().get());
    }
    chunks.insert(chunks.begin() + 1, nullptr);
    ASSERT_TRUE(OdDgn8FileController::runUnzipThreads(chunks, threads));
    std::vector<std::thread::id> threadsUsed;
    for (const auto& c : keep)
    {
      EXPECT_EQ(c->parses.load(), 1);
      EXPECT_NE(c->by, std::this_thread::get_id());
      if (std::find(threadsUsed.begin(), threadsUsed.end(), c->by) == threadsUsed.end())
        threadsUsed.push_back(c->by);
    }
    EXPECT_LE(threadsUsed.size(), threads == 2 ? 2u : 3u);
  }
  EXPECT_TRUE(OdDgn8FileController::runUnzipThreads({}, 4));
}

// An unzip worker takes its job's positions one at a time up to the job's
// count: each chunk in range is parsed once, a null entry is passed by and
// the chunks after it are still parsed, and a worker that comes to a job
// already used up parses nothing.
TEST(DgLoadingWorkers, UnzipWorkersTakeEachPositionOnceAndPassNullEntriesBy)
{
  const struct
  {
    OdUInt32 count;
    std::vector<int> parses; // of the three chunks
  } cases[] = {{4, {1, 1, 1}}, {3, {1, 1, 0}}, {1, {1, 0, 0}}, {0, {0, 0, 0}}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.count);
    std::vector<OdSmartPtr<NotedChunk>> keep;
    for (int i = 0; i < 3; ++i)
      keep.emplace_back(new OdRxObjectImpl<NotedChunk>(), kOdRxAttach);
    const std::vector<OdDgBaseChunk*> chunks = {keep[0].get(), nullptr, keep[1].get(), keep[2].get()};
    OdDgUnzipJob job;
    job.chunks = chunks.data();
    job.count = k.count;
    const OdSmartPtr<OdDgUnzipAndMarkThread> first = OdDgUnzipAndMarkThread::create(&job);
    const OdSmartPtr<OdDgUnzipAndMarkThread> second = OdDgUnzipAndMarkThread::create(&job);
    EXPECT_EQ(first->job(), &job);
    first->run();
    second->run();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(keep[i]->parses.load(), k.parses[i]) << i;
    // Each worker took one position past the end before it stopped.
    EXPECT_EQ(job.next.load(), k.count + 2);
  }
}

namespace
{
class StubFixture : public OdRxObject
{
};
} // namespace

// The restore worker takes every position of its controller's queue once,
// shared by all the threads it is posted to, and restores exactly the stubs
// still waiting with a resolver: a readable record becomes the stub's
// element, an unreadable one loses its stub; a stub no longer waiting, or
// holding nothing or no resolver, is left as it is. On the pool and on the
// calling thread alike.
TEST(DgLoadingWorkers, TheRestoreWorkerRestoresOnlyStubsWaitingWithAResolver)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  enum Kind
  {
    kReadable,
    kUnreadable,
    kNoLongerWaiting,
    kEmpty,
    kNoResolver,
  };
  const Kind kinds[] = {kReadable, kUnreadable, kNoLongerWaiting, kEmpty, kNoResolver};
  for (const bool onPool : {true, false})
  {
    SCOPED_TRACE(onPool ? "on the pool" : "on this thread");
    OdDgDatabasePtr db = services->createDatabase();
    OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
    OdDgBaseChunkPtr chunk = OdDgBaseChunk::createFromBytes(
      OdString("$1"), stream(chunkData({record(3, 0x1000, 120, 0x7001)}, 1), 16), false);
    OdDgElementChunk* records = static_cast<OdDgElementChunk*>(chunk.get());
    ASSERT_EQ(records->parse(), eOk);
    std::vector<std::pair<Kind, OdDgElementStub*>> stubs;
    std::vector<OdRxObjectPtr> held;
    for (int round = 0; round < 200; ++round)
      for (const Kind kind : kinds)
      {
        OdRxObjectPtr object;
        if (kind == kNoResolver)
          object = OdRxObjectPtr(new OdRxObjectImpl<StubFixture>(), kOdRxAttach);
        else if (kind != kEmpty)
        {
          OdDgElementMTResolverPtr r(new OdRxObjectImpl<OdDgElementMTResolver>(), kOdRxAttach);
          r->setChunk(records);
          r->setRecordOffset(kind == kUnreadable ? records->size() : records->getRecordOffset(0));
          object = r.get();
        }
        held.push_back(object);
        OdDgElementStub* stub = db->createStub(0, object.get(), true);
        if (kind != kNoLongerWaiting)
          stub->setFlag(OdDgStubFlags::kRestorePending);
        controller->addStub(stub);
        stubs.emplace_back(kind, stub);
      }
    const OdSmartPtr<OdDgRestoreElementsThread> worker = OdDgRestoreElementsThread::create(controller.get());
    EXPECT_EQ(worker->controller(), controller.get());
    if (onPool)
      ASSERT_TRUE(odDgRunOnLoadingWorkers(std::vector<OdDgLoadingWorker*>(4, worker.get())));
    else
      worker->run();
    EXPECT_EQ(controller->nextStub(), nullptr);
    for (std::size_t i = 0; i < stubs.size(); ++i)
    {
      const Kind kind = stubs[i].first;
      OdDgElementStub* stub = stubs[i].second;
      SCOPED_TRACE(static_cast<int>(kind));
      switch (kind)
      {
      case kReadable:
        EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kRestorePending));
        EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kLoaded));
        EXPECT_NE(dynamic_cast<OdDgElement*>(stub->object.get()), nullptr);
        break;
      case kUnreadable:
        EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kRestorePending));
        EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kErasedMask));
        EXPECT_EQ(stub->object.get(), nullptr);
        break;
      case kNoLongerWaiting:
      case kEmpty:
      case kNoResolver:
        EXPECT_EQ(stub->hasFlag(OdDgStubFlags::kRestorePending), kind != kNoLongerWaiting);
        EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kLoaded));
        EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kErased));
        EXPECT_EQ(stub->object.get(), held[i].get());
        break;
      }
      if (::testing::Test::HasFailure())
        break;
    }
    controller->removeFailedStubs();
  }
}

namespace
{
class CountingMeterServices : public OdDgHostAppServices
{
public:
  struct Meter : public OdDgHostAppProgressMeter
  {
    void start(const OdString&) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
  } meter;
  std::vector<const OdDgDatabase*> handedOutFor;
  int handedBack = 0;
  OdDgHostAppProgressMeter* newProgressMeter(OdDgDatabase* db) override
  {
    handedOutFor.push_back(db);
    return &meter;
  }
  void releaseProgressMeter(OdDgHostAppProgressMeter* m) override
  {
    if (m == &meter)
      ++handedBack;
  }
};
} // namespace

// The controller takes its meter from the host services of the database it
// is given and hands it back when the database changes or it goes; without
// a database it has none and refuses to load.
TEST(DgFileController, TheDatabaseGivenBringsTheMeterOfItsServices)
{
  OdDgModuleScope module;
  OdSmartPtr<CountingMeterServices> services(new OdRxObjectImpl<CountingMeterServices>(), kOdRxAttach);
  OdDgDatabasePtr first = services->createDatabase();
  OdDgDatabasePtr second = services->createDatabase();
  {
    OdDgn8FileControllerPtr controller = OdDgn8FileController::create(first.get());
    EXPECT_EQ(controller->database(), first.get());
    ASSERT_EQ(services->handedOutFor.size(), 1u);
    EXPECT_EQ(services->handedOutFor[0], first.get());
    controller->setDatabase(first.get());
    EXPECT_EQ(services->handedOutFor.size(), 1u);     // the same database: nothing changes
    controller->setDatabase(second.get());
    EXPECT_EQ(services->handedBack, 1);
    ASSERT_EQ(services->handedOutFor.size(), 2u);
    EXPECT_EQ(services->handedOutFor[1], second.get());
    controller->setDatabase(nullptr);
    EXPECT_EQ(services->handedBack, 2);
    EXPECT_EQ(controller->database(), nullptr);
    OdDgFilePtr file = OdDgFile::createNew(OdString("none.dgn"));
    try
    {
      controller->loadFile(file.get(), false);
      ADD_FAILURE() << "loaded without a database";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNoDatabase);
    }
    controller->setDatabase(first.get());
  }
  EXPECT_EQ(services->handedOutFor.size(), 3u);
  EXPECT_EQ(services->handedBack, 3);
}

// The chunk table numbers a file's chunks from 1, the root's own chunks
// before those of its storages, and answers nothing for 0 or past its end;
// a table given or cleared is the one answered from.
TEST(DgFileBlocks, TheChunkTableNumbersChunksFromOneRootFirst)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString("table.dgn"));
  OdDgBaseBlockPtr storage = OdDgBaseBlock::createForStorage(OdString("Dgn^Nm"));
  OdDgBaseChunkPtr c = OdDgBaseChunk::create(OdString("C"));
  storage->addChunk(c.get());
  file->addBlock(storage.get());
  OdDgBaseChunkPtr a = OdDgBaseChunk::create(OdString("A"));
  OdDgBaseChunkPtr b = OdDgBaseChunk::create(OdString("B"));
  file->addChunk(a.get());
  file->addChunk(b.get());
  file->indexChunks();
  const struct
  {
    OdUInt32 number;
    OdDgBaseChunk* chunk;
  } cases[] = {{0, nullptr}, {1, a.get()}, {2, b.get()}, {3, c.get()}, {4, nullptr}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.number);
    EXPECT_EQ(file->chunkByIndex(k.number), k.chunk);
    if (k.chunk)
      EXPECT_EQ(k.chunk->index(), static_cast<OdInt32>(k.number));
  }
  file->clearChunkTable();
  EXPECT_EQ(file->chunkByIndex(1), nullptr);
  file->setChunkTable({c.get()});
  EXPECT_EQ(file->chunkByIndex(1), c.get());
  EXPECT_EQ(file->chunkByIndex(2), nullptr);
}

// The restore queue of a file controller hands each position to exactly
// one caller, also with several threads asking at once, and starts again
// from the first position once cleared.
TEST(DgFileController, TheRestoreQueueHandsOutEachStubOnce)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgn8FileControllerPtr made = OdDgn8FileController::create(db.get());
  OdDgFilerController* controller = made.get();
  const int kStubs = 1000;
  std::vector<std::unique_ptr<OdDgElementStub>> stubs;
  for (int i = 0; i < kStubs; ++i)
  {
    stubs.emplace_back(new OdDgElementStub());
    controller->addStub(stubs.back().get());
  }
  EXPECT_EQ(controller->stubAt(0), stubs[0].get());
  EXPECT_EQ(controller->stubAt(kStubs - 1), stubs[kStubs - 1].get());
  EXPECT_EQ(controller->stubAt(kStubs), nullptr);
  std::vector<std::atomic<int>> taken(kStubs);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (OdDgElementStub* s = controller->nextStub(); s; s = controller->nextStub())
        for (int i = 0; i < kStubs; ++i)
          if (stubs[i].get() == s)
            ++taken[i];
    });
  for (std::thread& t : threads)
    t.join();
  for (int i = 0; i < kStubs; ++i)
    ASSERT_EQ(taken[i].load(), 1) << i;
  EXPECT_EQ(controller->nextStub(), nullptr);
  controller->clearStubs();
  EXPECT_EQ(controller->stubAt(0), nullptr);
  controller->addStub(stubs[5].get());
  EXPECT_EQ(controller->nextStub(), stubs[5].get());
  EXPECT_EQ(controller->nextStub(), nullptr);
}
