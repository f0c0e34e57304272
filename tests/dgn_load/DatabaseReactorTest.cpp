// Database reactors: kept in order, told in order, and a reactor may change
// the list while it is told; the database says goodbye when it goes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgRxEvent.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"

namespace
{
struct Recorder : OdDgDatabaseReactor
{
  std::string name;
  std::vector<std::string>* log = nullptr;
  std::function<void()> onTold;
  void lineStyleScaleChanged(const OdDgDatabase*) override
  {
    log->push_back(name + ":scale");
    if (onTold)
      onTold();
  }
  void goodbye(const OdDgDatabase*) override { log->push_back(name + ":goodbye"); }
};

OdSmartPtr<Recorder> recorder(const std::string& name, std::vector<std::string>& log)
{
  OdSmartPtr<Recorder> r(new OdRxObjectImpl<Recorder>(), kOdRxAttach);
  r->name = name;
  r->log = &log;
  return r;
}
} // namespace

TEST(DgDatabaseReactors, KeptAndToldInOrder)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> log;
  auto a = recorder("a", log), b = recorder("b", log), c = recorder("c", log);
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->addReactor(a.get());
    db->addReactor(b.get());
    db->addReactor(a.get());                           // no duplicate check
    db->removeReactor(a.get());                        // the first occurrence only
    std::vector<OdDgDatabaseReactor*> list;
    db->getReactors(list);
    EXPECT_EQ((std::vector<OdDgDatabaseReactor*>{b.get(), a.get()}), list);
    db->removeReactor(c.get());                        // not there: nothing happens

    // b removes a and adds c while it is told: a is not told, nor is c this time.
    b->onTold = [&] {
      db->removeReactor(a.get());
      db->addReactor(c.get());
    };
    db->notifyReactors([&](OdDgDatabaseReactor* r) { r->lineStyleScaleChanged(db.get()); });
    EXPECT_EQ((std::vector<std::string>{"b:scale"}), log);
    b->onTold = nullptr;
    log.clear();
    db->notifyReactors([&](OdDgDatabaseReactor* r) { r->lineStyleScaleChanged(db.get()); });
    EXPECT_EQ((std::vector<std::string>{"b:scale", "c:scale"}), log);
    log.clear();
    // A new database has no header element: the scale is not set and nobody is told.
    EXPECT_FALSE(db->setLineStyleScale(2.0));
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ((std::vector<std::string>{"b:goodbye", "c:goodbye"}), log);
}

namespace
{
struct EventRecorder : OdDgRxEventReactor
{
  std::vector<std::string>* log = nullptr;
  const OdDgDatabase* watched = nullptr;
  void databaseDestroying(OdDgDatabase* db) override
  {
    if (db == watched)
      log->push_back("event:destroying");
  }
};
} // namespace

// A database that goes tells the DGN event reactors first, then its own
// reactors, each once.
TEST(DgDatabaseReactors, TheEventReactorsHearOfTheEndBeforeTheGoodbye)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> log;
  auto a = recorder("a", log);
  OdSmartPtr<EventRecorder> events(new OdRxObjectImpl<EventRecorder>(), kOdRxAttach);
  events->log = &log;
  OdDgRxEventPtr service = odDgRxEvent();
  ASSERT_FALSE(service.isNull());
  service->addReactor(events.get());
  {
    OdDgDatabasePtr db = services->createDatabase();
    events->watched = db.get();
    db->addReactor(a.get());
  }
  service->removeReactor(events.get());
  EXPECT_EQ((std::vector<std::string>{"event:destroying", "a:goodbye"}), log);
}

// The database's own id holds one reference; the database goes with the
// last reference held outside it, and says goodbye once.
TEST(DgDatabaseReactors, ADatabaseCountsItsOwnIdAndGoesWithTheLastOutsideReference)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> log;
  auto a = recorder("a", log);
  for (int contents : {0, 1})
  {
    SCOPED_TRACE(contents);
    OdDgDatabasePtr db = services->createDatabase(contents);
    EXPECT_EQ(db->numRefs(), 2);
    {
      OdDgDatabasePtr second = db;
      EXPECT_EQ(db->numRefs(), 3);
    }
    EXPECT_EQ(db->numRefs(), 2);
    const OdDgElementStub* own = reinterpret_cast<const OdDgElementStub*>(db->id());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->handle, ~OdUInt64(0));
    EXPECT_EQ(own->database, db.get());
    EXPECT_EQ(own->object.get(), static_cast<OdRxObject*>(db.get()));
    EXPECT_TRUE(db->isPersistent());
    // Not an element of its own handle tree.
    EXPECT_TRUE(db->getElementId(~OdUInt64(0)).isNull());
    // A drawable that draws nothing.
    EXPECT_EQ(OdDgDatabase::desc()->myParent(), OdGiDrawable::desc());
    EXPECT_TRUE(db->isKindOf(OdGiDrawable::desc()));
    const OdGiDrawable* drawable = db.get();
    EXPECT_EQ(drawable->setAttributes(nullptr), 0u);
    EXPECT_TRUE(drawable->worldDraw(nullptr));
    db->addReactor(a.get());
    log.clear();
    db = nullptr;
    EXPECT_EQ((std::vector<std::string>{"a:goodbye"}), log);
  }
}

TEST(DgDatabaseReactors, TheLineStyleScaleSetterTellsThem)
{
  const std::string file = std::string(VT_TESTDATA) + "/dgn/v8/tika/testDGN8.dgn";
  if (!std::ifstream(file).good())
    GTEST_SKIP() << "no test file " << file;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> log;
  auto a = recorder("a", log);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(file));
  db->addReactor(a.get());
  ASSERT_TRUE(db->setLineStyleScale(3.0));
  EXPECT_EQ(3.0, db->getLineStyleScale());
  EXPECT_EQ((std::vector<std::string>{"a:scale"}), log);
  db->removeReactor(a.get());
}

TEST(DgDatabaseReactors, AScaleChangeWithinRoundingNoiseTellsNobodyAndUndoTakesItBack)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> log;
  auto a = recorder("a", log);
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  db->addReactor(a.get());
  const double before = db->getLineStyleScale();
  ASSERT_TRUE(db->setLineStyleScale(2.0));
  EXPECT_EQ((std::vector<std::string>{"a:scale"}), log);
  ASSERT_TRUE(db->setLineStyleScale(2.0 + 1e-11));
  EXPECT_EQ(2.0 + 1e-11, db->getLineStyleScale());     // stored all the same
  EXPECT_EQ(1u, log.size());
  ASSERT_TRUE(db->setLineStyleScale(2.0 + 1e-9));
  EXPECT_EQ(2u, log.size());

  // The header is opened for write: an aborted transaction puts the scale back.
  db->startTransaction();
  ASSERT_TRUE(db->setLineStyleScale(5.0));
  db->abortTransaction();
  EXPECT_EQ(2.0 + 1e-9, db->getLineStyleScale());
  EXPECT_NE(before, db->getLineStyleScale());
  db->removeReactor(a.get());
}
