/*
 * Tests when a database loads through the thread pool and how its multithreading mode spreads. The
 * pool decision is asked for directly through loadThreadPool, first with varying thread counts and
 * then with the pool's module swapped out. Another test passes modes along a chain of referenced
 * databases. The last one writes a file and reads it back while a reactor records whether the load
 * was threaded. The thread count lives in the fixture's services object, so it has to be set
 * before each call that depends on it.
 */
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ThreadPoolSwap.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgRxEvent.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"

namespace
{
// What a read said of its threaded loading while it ran.
struct LoadWatcher : public OdDgRxEventReactor
{
  // Stays -1 until the event arrives, so a read that never raised it matches neither 0 nor 1.
  int seen = -1;
  // The flag has to be taken here, during the read, because it is false again once readFile
  // returns.
  void fileRead(OdDgDatabase* db, const OdString&) override { seen = db->multiThreadedLoad() ? 1 : 0; }
};

class MultithreadingMode : public ::testing::Test
{
protected:
  // Declared before services, so the module scope is set up first and torn down last.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(MultithreadingMode, TheThreadPoolIsUsedOnlyWhenWantedAndMoreThanOneThreadLoads)
{
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_FALSE(OdDgDatabase::loadThreadPool(db.get(), false));
  EXPECT_FALSE(OdDgDatabase::loadThreadPool(nullptr, true));
  struct Case
  {
    int threads;
    bool pool;
  } cases[] = {{1, false}, {0, true}, {4, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.threads);
    services->setNumThreads(OdDgHostAppServices::kLoading, c.threads);
    EXPECT_EQ(OdDgDatabase::loadThreadPool(db.get(), true), c.pool);
  }
}

class NotAThreadPool : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};

// With no module of the pool's name a database loads on its own thread; a
// module of that name that is no thread pool is a broken installation, and
// the database's callers are told its code.
TEST_F(MultithreadingMode, AMissingPoolLoadsOnOneThreadAModuleThatIsNoPoolIsAnError)
{
  OdDgDatabasePtr db = services->createDatabase();
  // With 1 thread the answer would be false whatever module is installed, so the count must allow
  // the pool.
  services->setNumThreads(OdDgHostAppServices::kLoading, 4);
  dgntest::ScopedThreadPoolModule swap(&odrxCreateThreadPoolModule);
  struct Case
  {
    const char* what;
    OdRxModuleCreator creator;
    bool throws;
  } cases[] = {{"no module", [](const OdString&) -> OdRxModule* { return nullptr; }, false},
               {"no pool", &OdRxStaticModule<NotAThreadPool>::createModule, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    swap.swapTo(c.creator);
    OdResult code = eOk;
    // Set only by the handler for the more specific error class; the code is expected to arrive in
    // a plain OdError instead.
    bool namesClasses = false;
    // Starts true so that only a returned false can pass. When the call throws, nothing is
    // assigned, hence the check is skipped for that case.
    bool threaded = true;
    try
    {
      threaded = OdDgDatabase::loadThreadPool(db.get(), true);
    }
    catch (const OdError_NotThatKindOfClass& e)
    {
      code = e.code();
      namesClasses = true;
    }
    catch (const OdError& e)
    {
      code = e.code();
    }
    EXPECT_EQ(code, c.throws ? eNotThatKindOfClass : eOk);
    EXPECT_FALSE(namesClasses);
    if (!c.throws)
      EXPECT_FALSE(threaded);
  }
}

TEST_F(MultithreadingMode, ModesZeroAndTwoReachTheReferencedDatabases)
{
  OdDgDatabasePtr master = services->createDatabase();
  OdDgDatabasePtr ref = services->createDatabase();
  OdDgDatabasePtr nested = services->createDatabase();
  ASSERT_TRUE(master->addReferencedDatabase(ref.get()));
  // Makes a chain master, ref, nested, so a mode must travel two levels to reach the last.
  ASSERT_TRUE(ref->addReferencedDatabase(nested.get()));
  EXPECT_TRUE(master->addReferencedDatabase(ref.get()));   // kept once
  EXPECT_EQ(master->numReferencedDatabases(), 1u);
  // A reference that would close a loop is refused.
  EXPECT_FALSE(nested->addReferencedDatabase(master.get()));
  EXPECT_FALSE(master->addReferencedDatabase(master.get()));
  EXPECT_FALSE(master->addReferencedDatabase(nullptr));

  master->setMultithreadingMode(2);
  EXPECT_EQ(ref->getMultithreadingMode(), 2);
  EXPECT_EQ(nested->getMultithreadingMode(), 2);
  master->setMultithreadingMode(1);
  EXPECT_EQ(ref->getMultithreadingMode(), 2);              // mode 1 is not passed on
  // ref still holds 2 here, so finding 0 afterwards shows that mode 0 was handed down.
  master->setMultithreadingMode(0);
  EXPECT_EQ(ref->getMultithreadingMode(), 0);
  EXPECT_EQ(nested->getMultithreadingMode(), 0);
  // A reference set apart keeps its own mode.
  master->removeReferencedDatabase(ref.get());
  master->setMultithreadingMode(2);
  EXPECT_EQ(ref->getMultithreadingMode(), 0);
}

TEST_F(MultithreadingMode, AReadLoadsOnThreadsOnlyInModeOneWithMoreThanOneThread)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const std::string path = std::string(VT_BINARY_DIR) + "/dgn_test_mt_mode.dgn";
  db->writeFile(OdString(path.c_str()));
  OdSmartPtr<LoadWatcher> watcher(new OdRxObjectImpl<LoadWatcher>(), kOdRxAttach);
  // The event object is shared beyond this test, so the watcher must be removed before it is
  // destroyed. The loop therefore uses EXPECT checks, which do not return early.
  odDgRxEvent()->addReactor(watcher.get());
  struct Case
  {
    int mode;
    int threads;
    int threaded;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {2, 4, 0}};
  for (const Case& c : cases)
  {
    // Mode and count in one number: 24 is mode 2 with 4 threads.
    SCOPED_TRACE(c.mode * 10 + c.threads);
    services->setNumThreads(OdDgHostAppServices::kLoading, c.threads);
    OdDgDatabasePtr back = services->createDatabase();
    back->setMultithreadingMode(c.mode);
    // Clears the last case's result: the third and fourth cases both expect 0, so a stale value
    // would pass unnoticed.
    watcher->seen = -1;
    back->readFile(OdString(path.c_str()));
    EXPECT_EQ(watcher->seen, c.threaded);
    // The switch lives as long as the read.
    EXPECT_FALSE(back->multiThreadedLoad());
    EXPECT_EQ(back->getMultithreadingMode(), c.mode);
    EXPECT_EQ(back->numModels(), 1u);
  }
  odDgRxEvent()->removeReactor(watcher.get());
  std::remove(path.c_str());
}
