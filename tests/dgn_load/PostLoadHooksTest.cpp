// What a read asks of every loaded element once its file is in: each is
// attached to its model once, and those whose finishing reads other
// elements do that work once more, on the reading thread.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"

using namespace dgtest;

namespace
{
class CountingElement;

// Every counting element made by a read, in the order they were made.
struct Registry
{
  std::mutex mutex;
  std::vector<OdSmartPtr<CountingElement>> made;
  std::thread::id reader;
};
Registry* g_registry = nullptr;

// Stands for the lines of a file: counts the hooks and where they ran.
// Elements with an odd handle refuse to be finished on a worker.
class CountingElement : public OdDgElement
{
public:
  std::atomic<int> levelCalls{0};
  std::atomic<int> afterLoadCalls{0};
  std::atomic<bool> afterLoadOffReader{false};
  std::atomic<bool> attachedWithChildren{false};
  std::atomic<bool> attachedOffReader{false};
  OdDgElementId modelGiven;

  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override
  {
    ++levelCalls;
    if (std::this_thread::get_id() != g_registry->reader)
      attachedOffReader = true;
    if (children)
      attachedWithChildren = true;
    if (modelId)
      modelGiven = *modelId;
    OdDgElement::setLevelFromModel(attach, children, modelId);
  }
  bool canInitInThread() const override { return (getHeaderElementId() & 1) == 0; }
  void afterLoad() override
  {
    ++afterLoadCalls;
    if (std::this_thread::get_id() != g_registry->reader)
      afterLoadOffReader = true;
  }
};

OdRxObjectPtr makeCounting()
{
  OdSmartPtr<CountingElement> e(new OdRxObjectImpl<CountingElement>(), kOdRxAttach);
  std::lock_guard<std::mutex> lock(g_registry->mutex);
  g_registry->made.push_back(e);
  return e;
}

// Puts the counting class in the slots of lines (2D and 3D) for the life
// of the object, and the line classes back afterwards.
class CountingLines
{
public:
  CountingLines()
  {
    g_registry = &registry;
    registry.reader = std::this_thread::get_id();
    cls = odrxCreateClass(OdString("VtCountingLine"), OdDgElement::desc(), &makeCounting, 0, 0, 0, OdString(),
                          OdString(), nullptr, 0, nullptr, nullptr);
    swap.reset(new ScopedLineClass(cls));
  }
  ~CountingLines()
  {
    swap.reset();
    registry.made.clear();
    odrxDeleteClass(cls);
    g_registry = nullptr;
  }
  Registry registry;

private:
  OdRxClass* cls = nullptr;
  std::unique_ptr<ScopedLineClass> swap;
};

// The model a loaded element belongs to, up its owners.
OdDgElementId modelOf(OdDgElement* e)
{
  return e->getRootModelId();
}

// Every counting element of a read: one attachment to its own model, and
// the deferred work exactly for those that refuse workers, on the reader.
void expectHooksOnce(OdDgDatabase* db, Registry& registry, std::size_t& checked)
{
  for (const auto& e : registry.made)
  {
    if (e->elementId().isNull() || e->elementId().database() != db)
      continue;
    SCOPED_TRACE(e->getHeaderElementId());
    EXPECT_EQ(e->levelCalls.load(), 1);
    EXPECT_FALSE(e->attachedWithChildren.load()) << "components are entries of their own";
    const OdDgElementId model = modelOf(e.get());
    EXPECT_EQ(e->modelGiven, model);
    EXPECT_EQ(e->afterLoadCalls.load(), e->canInitInThread() ? 0 : 1);
    EXPECT_FALSE(e->afterLoadOffReader.load());
    ++checked;
  }
}
} // namespace

TEST(DgPostLoadHooks, EveryElementIsFinishedOnceOnOneThreadAndOnThePool)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  CountingLines lines;
  // Forty lines in one model, half of them refusing workers.
  std::vector<std::vector<OdUInt8>> records;
  for (OdUInt64 h = 0x50; h < 0x50 + 40; ++h)
    records.push_back(record(3, 0x1000, 120, h));
  const std::string path = tempPath("post_load_hooks.dgn");
  writeV8(path, {{"$1", stream(chunkData(records, 40), 16)}});
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    lines.registry.made.clear();
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(mode);
    db->readFile(OdString(path));
    ASSERT_EQ(db->numModels(), 1u);
    ASSERT_EQ(db->modelAt(0)->graphicElementIds().size(), 40u);
    std::size_t checked = 0;
    expectHooksOnce(db.get(), lines.registry, checked);
    EXPECT_EQ(checked, 40u);
    bool onWorkers = false;
    for (const auto& e : lines.registry.made)
    {
      EXPECT_EQ(e->modelGiven, db->modelAt(0)->elementId());
      onWorkers = onWorkers || e->attachedOffReader.load();
    }
    // Loading on the pool finishes elements there too; one thread never leaves it.
    EXPECT_EQ(onWorkers, mode == 1 && std::thread::hardware_concurrency() > 1);
  }
  std::remove(path.c_str());
}

TEST(DgPostLoadHooks, PartialReadsFinishOnlyWhatTheyLoaded)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  CountingLines lines;
  const std::string path = tempPath("post_load_partial.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50), record(3, 0x1000, 120, 0x51)}, 2), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  // Lines wait for their records in a partial read: none was made yet.
  EXPECT_TRUE(lines.registry.made.empty());
  ASSERT_EQ(db->numModels(), 1u);
  OdDgElementPtr first = db->modelAt(0)->graphicElementIds().at(0).openObject();
  ASSERT_TRUE(first.get());
  ASSERT_EQ(lines.registry.made.size(), 1u);
  EXPECT_EQ(lines.registry.made[0]->levelCalls.load(), 0);
  EXPECT_EQ(lines.registry.made[0]->afterLoadCalls.load(), 0);
  std::remove(path.c_str());
}

TEST(DgPostLoadHooks, DatabaseTablesAreMembers)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr fresh = services->createDatabase();
  fresh->initialize();
  EXPECT_TRUE(fresh->getLevelTable()->isDatabaseMemberTable());
  EXPECT_EQ(fresh->getLevelTable()->releaseThreshold(), 3);
  EXPECT_TRUE(fresh->getLineStyleTable()->isDatabaseMemberTable());
  EXPECT_TRUE(fresh->getMaterialTable()->isDatabaseMemberTable());
  // A table outside any database is not.
  OdDgElementPtr loose = odDgCreateTable(1);
  auto* table = dynamic_cast<OdDgTable*>(loose.get());
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->isDatabaseMemberTable());
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    if (!db->getLevelTableId().isNull())
    {
      EXPECT_TRUE(db->getLevelTable()->isDatabaseMemberTable());
    }
    break;
  }
}

TEST(DgPostLoadHooks, RealFilesFinishEveryLineOnce)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  CountingLines lines;
  std::size_t checked = 0;
  for (const std::string& path : files)
  {
    for (int mode : {0, 1})
    {
      SCOPED_TRACE(path + (mode ? " on the pool" : " on one thread"));
      lines.registry.made.clear();
      OdDgDatabasePtr db = services->createDatabase();
      db->setMultithreadingMode(mode);
      try
      {
        db->readFile(OdString(path));
      }
      catch (const OdError&)
      {
        // Protected and unreadable files are the loader's tests.
        continue;
      }
      expectHooksOnce(db.get(), lines.registry, checked);
    }
  }
  EXPECT_GT(checked, 1000u);
}
