// The post-load work queue: every loaded element taken once, elements that
// must finish on the calling thread deferred there, skipped entries, worker
// errors raised on the caller, and the threaded form matching the serial one.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "storage/DgPostLoadPass.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
struct Fixture
{
  OdDgModuleScope module;
  std::vector<std::unique_ptr<OdDgElementStub>> stubs;
  OdDgPostLoadWork work;

  // n entries; every 7th still waiting for its restore, every 11th empty.
  explicit Fixture(int n)
  {
    OdDgElementStub* model = newStub();
    for (int i = 0; i < n; ++i)
    {
      OdDgElementStub* s = newStub();
      s->handle = static_cast<OdUInt64>(i + 1);
      if (i % 11 != 10)
        s->object = OdDgProxyElement::createObject();
      if (i % 7 == 6)
        s->setFlag(OdDgStubFlags::kRestorePending);
      work.add(s, i % 2 ? OdDgElementId(model) : OdDgElementId());
    }
  }
  OdDgElementStub* newStub()
  {
    stubs.emplace_back(new OdDgElementStub());
    return stubs.back().get();
  }
  static bool takenEver(int i) { return i % 11 != 10 && i % 7 != 6; }
};

// Per element: how often each step ran, with the owner it was given.
struct Record
{
  std::mutex mutex;
  std::map<const OdDgElement*, int> inWorker;
  std::map<const OdDgElement*, OdDgElementId> owners;
  std::vector<const OdDgElement*> deferred;
  bool deferredOffCaller = false;
  std::thread::id caller = std::this_thread::get_id();

  OdDgPostLoadSteps steps()
  {
    OdDgPostLoadSteps s;
    s.inWorker = [this](OdDgElement* e, const OdDgElementId& owner) {
      std::lock_guard<std::mutex> lock(mutex);
      ++inWorker[e];
      owners[e] = owner;
    };
    s.deferred = [this](OdDgElement* e, const OdDgElementId&) {
      if (std::this_thread::get_id() != caller)
        deferredOffCaller = true;
      deferred.push_back(e);
    };
    return s;
  }
};
} // namespace

TEST(DgPostLoadPass, ThreadedAndSerialFormsTakeEachLoadedElementOnceAndDeferTheSame)
{
  Fixture f(300);
  std::set<const OdDgElement*> mustDefer;
  for (int i = 0; i < 300; ++i)
    if (Fixture::takenEver(i) && i % 3 == 0)
      mustDefer.insert(static_cast<OdDgElement*>(f.work.stubs[i]->object.get()));
  const auto canFinish = [&](OdDgElement* e) { return mustDefer.count(e) == 0; };

  Record serial;
  OdDgPostLoadSteps serialSteps = serial.steps();
  serialSteps.canFinishInThread = canFinish;
  odDgRunPostLoadPassSerial(f.work, serialSteps);

  Record threaded;
  OdDgPostLoadSteps threadedSteps = threaded.steps();
  threadedSteps.canFinishInThread = canFinish;
  ASSERT_TRUE(odDgRunPostLoadPass(f.work, 4, threadedSteps)) << "the thread pool must be there";

  for (Record* r : {&serial, &threaded})
  {
    int taken = 0;
    for (int i = 0; i < 300; ++i)
    {
      const OdDgElement* e = static_cast<OdDgElement*>(f.work.stubs[i]->object.get());
      if (!Fixture::takenEver(i))
      {
        EXPECT_EQ(r->inWorker.count(e), 0u) << i;
        continue;
      }
      ++taken;
      EXPECT_EQ(r->inWorker[e], 1) << i;
      EXPECT_EQ(r->owners[e], f.work.owners[i]) << i;
    }
    EXPECT_EQ(r->inWorker.size(), static_cast<size_t>(taken));
    EXPECT_EQ(std::set<const OdDgElement*>(r->deferred.begin(), r->deferred.end()), mustDefer);
    EXPECT_EQ(r->deferred.size(), mustDefer.size());
    EXPECT_FALSE(r->deferredOffCaller);
  }
}

TEST(DgPostLoadPass, OneThreadMeansTheSerialFormAndNothingIsDone)
{
  Fixture f(10);
  Record r;
  EXPECT_FALSE(odDgRunPostLoadPass(f.work, 1, r.steps()));
  EXPECT_TRUE(r.inWorker.empty());
  OdDgPostLoadWork empty;
  EXPECT_TRUE(odDgRunPostLoadPass(empty, 4, r.steps()));
}

TEST(DgPostLoadPass, ANullStubEndsTheSerialPass)
{
  Fixture f(5);
  f.work.stubs[2] = nullptr;
  Record r;
  odDgRunPostLoadPassSerial(f.work, r.steps());
  EXPECT_EQ(r.inWorker.size(), 2u);
}

TEST(DgPostLoadPass, WorkerErrorsAndShortOwnerArraysReachTheCaller)
{
  Fixture f(100);
  OdDgElement* bad = static_cast<OdDgElement*>(f.work.stubs[50]->object.get());
  OdDgPostLoadSteps steps;
  steps.inWorker = [bad](OdDgElement* e, const OdDgElementId&) {
    if (e == bad)
      throw OdError(eInvalidInput);
  };
  for (bool threaded : {true, false})
  {
    try
    {
      if (threaded)
        ASSERT_TRUE(odDgRunPostLoadPass(f.work, 3, steps));
      else
        odDgRunPostLoadPassSerial(f.work, steps);
      ADD_FAILURE() << "the worker's error must come back";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput) << threaded;
    }
  }
  f.work.owners.resize(40);
  OdDgPostLoadSteps quiet;
  for (bool threaded : {true, false})
  {
    try
    {
      if (threaded)
        odDgRunPostLoadPass(f.work, 3, quiet);
      else
        odDgRunPostLoadPassSerial(f.work, quiet);
      ADD_FAILURE() << "an entry without an owner must be refused";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex) << threaded;
    }
  }
}

TEST(DgScalePass, EachScalableElementIsScaledOnceWithItsModelsFactor)
{
  OdDgModuleScope module;
  std::vector<std::unique_ptr<OdDgElementStub>> stubs;
  OdDgScaleWork work;
  std::map<const OdDgElement*, double> expected;
  for (int i = 0; i < 200; ++i)
  {
    stubs.emplace_back(new OdDgElementStub());
    OdDgElementStub* s = stubs.back().get();
    const double factor = i % 3 ? 2.5 : 0.5;
    if (i % 13 == 12)
      s->object = OdDgMatrixDoubleData::createObject();  // its doubles are no distances
    else if (i % 17 != 16)
    {
      s->object = OdDgProxyElement::createObject();
      if (i % 7 == 6)
        s->setFlag(OdDgStubFlags::kRestorePending);      // scaled when it loads, not now
      else
        expected[static_cast<OdDgElement*>(s->object.get())] = factor;
    }
    work.add(s, factor);
  }
  ASSERT_EQ(OdDgMatrixDoubleData::createObject()->getElementType(), 103);
  for (int threads : {0, 3})
  {
    SCOPED_TRACE(threads);
    std::mutex mutex;
    std::map<const OdDgElement*, std::vector<double>> seen;
    auto scale = [&](OdDgElement* e, double f) {
      std::lock_guard<std::mutex> lock(mutex);
      seen[e].push_back(f);
    };
    if (!odDgRunScalePass(work, threads, scale))
      GTEST_SKIP() << "no thread pool";
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& kv : expected)
    {
      ASSERT_EQ(seen[kv.first].size(), 1u);
      EXPECT_EQ(seen[kv.first][0], kv.second);
    }
    // The serial form does the same.
    std::map<const OdDgElement*, std::vector<double>> serial;
    odDgRunScalePassSerial(work, [&](OdDgElement* e, double f) { serial[e].push_back(f); });
    EXPECT_EQ(serial, seen);
  }
  // One thread means the caller runs the serial form.
  EXPECT_FALSE(odDgRunScalePass(work, 1, [](OdDgElement*, double) {}));
}

TEST(DgScalePass, ShortFactorListAndNullStubAreHandled)
{
  OdDgModuleScope module;
  OdDgElementStub a, b;
  a.object = OdDgProxyElement::createObject();
  b.object = OdDgProxyElement::createObject();
  OdDgScaleWork work;
  work.add(&a, 2.0);
  work.stubs.push_back(&b);  // no factor: a broken list, not a silent scale by garbage
  int calls = 0;
  auto count = [&](OdDgElement*, double) { ++calls; };
  try
  {
    odDgRunScalePass(work, 2, count);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  calls = 0;
  EXPECT_THROW(odDgRunScalePassSerial(work, count), OdError);
  EXPECT_EQ(calls, 1);
  // A null stub ends the walk.
  OdDgScaleWork stop;
  stop.add(nullptr, 2.0);
  stop.add(&a, 2.0);
  calls = 0;
  odDgRunScalePassSerial(stop, count);
  EXPECT_EQ(calls, 0);
}

TEST(DgScalePass, ReadsRunTheUnitScalePassAndItsThreadedFormObeysTheThreadCount)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  EXPECT_EQ(db->getLastScaleArgument(), 0);
  // One loading thread: the threaded pass does not run and says so.
  services->setNumThreads(OdDgHostAppServices::kLoading, 1);
  EXPECT_FALSE(db->scaleElementsMT(3));
  EXPECT_EQ(db->getLastScaleArgument(), 0);
  EXPECT_EQ(db->scaleElementsSerial(3), eOk);
  EXPECT_EQ(db->getLastScaleArgument(), 3);
  services->setNumThreads(OdDgHostAppServices::kLoading, 4);
  const bool ran = db->scaleElementsMT(2);
  EXPECT_EQ(db->getLastScaleArgument(), ran ? 2 : 3);
  // A model's units are those it was stored in: asking for them scales
  // nothing.
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  EXPECT_EQ(OdDgDatabase::unitsModeFactor(*model, model->getWorkingUnitKind()), 1.0);

  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString(files.front().c_str()));
  // Reads keep the units files store: the design units every model is in.
  EXPECT_EQ(read->getLastScaleArgument(), OdDgDatabase::kStoredUnitsMode);
  for (const OdDgModelPtr& m : read->models())
    EXPECT_EQ(m->getWorkingUnitKind(), OdDgDatabase::kStoredUnitsMode);
}

TEST(DgScalePass, AskingAnotherUnitsModeRescalesModelsAndTheirElements)
{
  // 30480 UORs at 10000 per metre are 10 feet; with feet as master units
  // mode 3 makes the line 10 long, mode 2 (metres) 3.048.
  const struct
  {
    const char* steps;  // modes asked in turn
    double length;      // of the line afterwards
    int kind;           // the model's units mode afterwards
    bool threaded;
  } cases[] = {
    {"0", 30480.0, 0, false},  // the mode it is in: nothing changes
    {"3", 10.0, 3, false},
    {"3", 10.0, 3, true},
    {"30", 30480.0, 0, false},  // and back
    {"32", 3.048, 2, true},
    {"9", 30480.0, 0, false},   // no such mode: nothing changes
    {"39", 10.0, 3, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.steps) + (c.threaded ? " threaded" : " serial"));
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    services->setNumThreads(OdDgHostAppServices::kLoading, 4);
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    model->setMasterUnitCode(12);
    ASSERT_EQ(model->getWorkingUnitKind(), 0);
    model->setGlobalOrigin(OdGePoint3d(30480.0, 0, 0));
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(30480.0, 0, 0));
    model->addElement(line.get());
    for (const char* m = c.steps; *m; ++m)
    {
      const OdInt32 mode = *m - '0';
      if (!c.threaded || !db->scaleElementsMT(mode))
      {
        EXPECT_EQ(db->scaleElementsSerial(mode), eOk);
      }
      EXPECT_EQ(db->getLastScaleArgument(), mode);
    }
    EXPECT_EQ(model->getWorkingUnitKind(), c.kind);
    EXPECT_NEAR(line->getStartPoint().distanceTo(line->getEndPoint()), c.length, 1e-9 * c.length);
    // The model's own data goes with its elements.
    EXPECT_NEAR(model->getGlobalOrigin().x, c.length, 1e-9 * c.length);
  }
}
