// Loading and unloading modules by name through the static module table.

#include <gtest/gtest.h>

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "RxTestClasses.h"

namespace
{
// Shared record of the module's life: how often it was made, started, stopped and deleted, plus
// two switches that make the start or the stop throw. It is kept outside the module because the
// tests read it after the module object is gone.
struct ModuleLog
{
  int created = 0, started = 0, stopped = 0, deleted = 0;
  bool failStart = false, failStop = false;
};
ModuleLog g_log;

// Registers the test classes while it runs, as a library module would.
class RxTestModule : public OdRxModule
{
public:
  RxTestModule() { ++g_log.created; }
  ~RxTestModule() override { ++g_log.deleted; }
  void initApp() override
  {
    // Throws before anything is counted or registered, so a failed start leaves no class behind to
    // be removed.
    if (g_log.failStart)
      throw OdError(eNotInitializedYet);
    ++g_log.started;
    // RxTestShape is the parent of RxTestCircle, so it is registered first.
    RxTestShape::rxInit();
    RxTestCircle::rxInit();
  }
  void uninitApp() override
  {
    // Also thrown first, so that after a failed stop both classes are still registered and the
    // module can go on serving.
    if (g_log.failStop)
      throw OdError(eNotApplicable);
    ++g_log.stopped;
    // The reverse of initApp: the derived class goes before its parent.
    RxTestCircle::rxUninit();
    RxTestShape::rxUninit();
  }
};
typedef OdRxStaticModule<RxTestModule> RxTestStaticModule;

class RxModules : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The log is global and the tests expect absolute counts such as created == 1, so each test
    // has to start from zeros.
    g_log = ModuleLog();
    const OdRxStaticModuleEntry table[] = {{L"RxTestModule", &RxTestStaticModule::createModule}};
    odrxRegisterStaticModules(table, 1);
  }
  void TearDown() override
  {
    // One successful unload takes back one load, so a test that loaded twice needs two rounds. The
    // loop ends on the false that an unloaded name gives.
    while (odrxDynamicLinker()->unloadModule(OdString("RxTestModule")))
    {
    }
  }
};
} // namespace

TEST_F(RxModules, FirstLoadStartsLastUnloadStops)
{
  OdRxModulePtr p1 = odrxDynamicLinker()->loadModule(OdString("RxTestModule"));
  ASSERT_FALSE(p1.isNull());
  EXPECT_EQ(p1->moduleName(), OdString("RxTestModule"));
  EXPECT_EQ(p1->sysData(), nullptr);
  // Another case and an extension must still find the loaded module, so only the load count grows,
  // from 1 to 2, while created and started stay at 1.
  OdRxModulePtr p2 = odrxDynamicLinker()->loadModule(OdString("rxtestmodule.dll"));
  EXPECT_EQ(p2.get(), p1.get()) << "names match without case and extension";
  EXPECT_EQ(g_log.created, 1);
  EXPECT_EQ(g_log.started, 1);
  EXPECT_EQ(odrxDynamicLinker()->numLoads(OdString("RxTestModule")), 2u);
  EXPECT_NE(RxTestCircle::desc(), nullptr);

  // The module's reference count is its holders' (two pointers, two
  // classes), not its loads.
  EXPECT_EQ(p1->numRefs(), 4);
  // Giving up the pointers does not unload anything: the two loads are counted apart from the
  // references.
  p2.release();
  p1.release();

  // Loads go from 2 to 1, so uninitApp must not have run yet.
  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(OdString("RxTestModule")));
  EXPECT_EQ(g_log.stopped, 0);
  // Loads go from 1 to 0: the module stops and removes its two classes. With both pointers
  // released above, nothing holds it any longer and it is deleted.
  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(OdString("RxTestModule")));
  EXPECT_EQ(g_log.stopped, 1);
  EXPECT_EQ(g_log.deleted, 1);
  EXPECT_EQ(RxTestCircle::desc(), nullptr);
  EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("RxTestModule")).isNull());
  EXPECT_FALSE(odrxDynamicLinker()->unloadModule(OdString("RxTestModule")));

  // Loading again makes a new module and starts it again.
  odrxDynamicLinker()->loadModule(OdString("RxTestModule"));
  // The log is not reset within a test, so the counts cover both lives of the module.
  EXPECT_EQ(g_log.created, 2);
  EXPECT_EQ(g_log.started, 2);
}

TEST_F(RxModules, ClassesRecordTheModuleThatMadeThem)
{
  OdRxModulePtr pModule = odrxDynamicLinker()->loadModule(OdString("RxTestModule"));
  ASSERT_FALSE(pModule.isNull());
  // RxTestCircle was registered inside initApp, during the load, and that ties it to this module.
  EXPECT_EQ(RxTestCircle::desc()->module(), pModule.get());
  EXPECT_EQ(pModule->numRefs(), 3) << "one for the pointer, one per class";

  // A class the module leaves behind forgets it when it goes.
  RxTestArc::rxInit(); // not by the module: no module
  EXPECT_EQ(RxTestArc::desc()->module(), nullptr);
  // TearDown only unloads the module, and its uninitApp does not know this class, so the test
  // removes it here, before its parent goes.
  RxTestArc::rxUninit();
}

TEST_F(RxModules, MissingModuleIsACleanFailure)
{
  // The linker answers null for an unknown name, while odrxLoadModule below throws an error that
  // carries the name.
  EXPECT_TRUE(odrxDynamicLinker()->loadModule(OdString("NoSuchModule")).isNull());
  try
  {
    odrxLoadModule(OdString("NoSuchModule"));
    ADD_FAILURE();
  }
  catch (const OdError_FileNotFound& e)
  {
    EXPECT_EQ(e.code(), eFileNotFound);
    EXPECT_EQ(e.fileName(), OdString("NoSuchModule"));
  }
  EXPECT_FALSE(odrxDynamicLinker()->unloadModule(OdString("NoSuchModule")));
  EXPECT_TRUE(odrxDynamicLinker()->loadModule(OdString()).isNull());
}

TEST_F(RxModules, FailedStartLeavesNothingLoaded)
{
  g_log.failStart = true;
  try
  {
    odrxDynamicLinker()->loadModule(OdString("RxTestModule"));
    ADD_FAILURE();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet) << "the module's own error passes on";
  }
  // The object was made before its start threw, so it has to be deleted again.
  EXPECT_EQ(g_log.deleted, 1);
  EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("RxTestModule")).isNull());
  g_log.failStart = false;
  // The failure must not spoil the table entry: the same name loads once the start succeeds.
  EXPECT_FALSE(odrxDynamicLinker()->loadModule(OdString("RxTestModule")).isNull());
}

TEST_F(RxModules, FailedStopLeavesTheModuleLoaded)
{
  odrxDynamicLinker()->loadModule(OdString("RxTestModule"));
  g_log.failStop = true;
  EXPECT_THROW(odrxDynamicLinker()->unloadModule(OdString("RxTestModule")), OdError);
  EXPECT_FALSE(odrxDynamicLinker()->getModule(OdString("RxTestModule")).isNull());
  EXPECT_EQ(g_log.deleted, 0);
  // TearDown unloads the module that is still loaded, and uninitApp would throw again there if the
  // switch stayed on.
  g_log.failStop = false;
}

TEST_F(RxModules, ModuleAddedByItsOwnCreator)
{
  OdRxModule* pMade = RxTestStaticModule::createModule(OdString("RxTestModule"));
  OdRxModulePtr pModule = odrxDynamicLinker()->addModule(pMade);
  EXPECT_EQ(pModule.get(), pMade);
  EXPECT_EQ(g_log.started, 1);
  // A second one under the same name is not started: the loaded one serves.
  OdRxModulePtr pAgain = odrxDynamicLinker()->addModule(RxTestStaticModule::createModule(OdString("RxTestModule")));
  // The second object is deleted unstarted and the first is returned, yet the call still counts as
  // a load, which makes two.
  EXPECT_EQ(pAgain.get(), pMade);
  EXPECT_EQ(g_log.started, 1);
  EXPECT_EQ(g_log.deleted, 1);
  EXPECT_EQ(odrxDynamicLinker()->numLoads(OdString("RxTestModule")), 2u);
}

TEST(RxModuleTable, BadEntriesAreRefused)
{
  EXPECT_THROW(odrxDynamicLinker()->registerStaticModule(OdString(), &OdRxStaticModule<RxTestModule>::createModule),
               OdError);
  EXPECT_THROW(odrxDynamicLinker()->registerStaticModule(OdString("X"), nullptr), OdError);
  // This name is in the table although the tests here do not register it.
  EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(OdString("ThreadPool")));
  EXPECT_EQ(odrxSysRegistry()->getAt(OdString("DynamicLinker")).get(),
            static_cast<OdRxObject*>(odrxDynamicLinker()));
}
