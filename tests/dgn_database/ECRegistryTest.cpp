#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"

namespace
{
// An instance that leaves the registry of its database when it goes, as
// EC instances do.
class Instance : public OdDgECClassInstance
{
public:
  Instance(OdDgECClassRegistry& r, const char* schema, const char* cls)
    : OdDgECClassInstance(OdString(schema), OdString("01.00"), OdString(cls)), registry(r)
  {
    registry.registerInstance(this);
  }
  ~Instance() override { registry.unregisterInstance(this); }
  bool has(const char* property) const
  {
    for (const OdDgECPropertyInstance& p : properties())
      if (p.getName() == OdString(property))
        return true;
    return false;
  }

  OdDgECClassRegistry& registry;
};

OdDgECClassKey key(const char* schema, const char* cls)
{
  return OdDgECClassKey{OdString(schema), OdString(cls)};
}

class DgnECRegistry : public dbtest::FreshDatabase
{
};
} // namespace

TEST_F(DgnECRegistry, InstancesAreFiledByKeyAndLeaveEmptyEntriesBehindNone)
{
  OdDgECClassRegistry& r = db->ecRegistry();
  EXPECT_TRUE(r.isActive());
  {
    Instance a(r, "Doors", "Door");
    Instance b(r, "Doors", "Door");
    Instance noSchema(r, "", "Door");
    EXPECT_EQ(r.getInstances(key("Doors", "Door")).size(), 2u);
    EXPECT_TRUE(r.getInstances(key("", "Door")).empty());
    {
      Instance c(r, "Doors", "Frame");
      EXPECT_TRUE(r.hasClass(key("Doors", "Frame")));
    }
    // The last instance of a class takes its entry with it.
    EXPECT_FALSE(r.hasClass(key("Doors", "Frame")));
    EXPECT_TRUE(r.hasSchema(OdString("Doors")));
  }
  EXPECT_FALSE(r.hasSchema(OdString("Doors")));

  // Made while a file is read: found only once the registry is on again.
  r.deactivate();
  Instance late(r, "Walls", "Wall");
  {
    Instance gone(r, "Walls", "Wall");
  }
  EXPECT_EQ(r.numPending(), 1u);
  EXPECT_TRUE(r.getInstances(key("Walls", "Wall")).empty());
  r.activate();
  EXPECT_EQ(r.numPending(), 0u);
  EXPECT_EQ(r.getInstances(key("Walls", "Wall")).size(), 1u);

  // While the database is destroyed nothing is taken out (a registry of its
  // own: the one entry left there names an instance that is gone).
  OdDgECClassRegistry dying;
  Instance kept(dying, "Walls", "Wall");
  dying.setDestroying(true);
  {
    Instance during(dying, "Walls", "Wall");
  }
  EXPECT_EQ(dying.getInstances(key("Walls", "Wall")).size(), 2u);
  dying.setDestroying(false);
  EXPECT_EQ(dying.getInstances(key("Walls", "Wall")).count(&kept), 1u);
}

TEST_F(DgnECRegistry, RenamesMoveAndMergeAndReachEveryInstance)
{
  OdDgECClassRegistry& r = db->ecRegistry();
  Instance a(r, "S", "A");
  Instance b(r, "S", "B");
  Instance c(r, "T", "C");
  a.setProperty(OdDgECPropertyInstance(OdString("width")));
  b.setProperty(OdDgECPropertyInstance(OdString("width")));

  // A class renamed onto an existing name merges the two sets.
  r.renameClass(key("S", "A"), key("S", "B"));
  EXPECT_FALSE(r.hasClass(key("S", "A")));
  EXPECT_EQ(r.getInstances(key("S", "B")).size(), 2u);
  EXPECT_EQ(a.getClassName(), OdString("B"));

  r.renameProperty(key("S", "B"), OdString("width"), OdString("breadth"));
  EXPECT_TRUE(a.has("breadth"));
  EXPECT_FALSE(b.has("width"));
  EXPECT_TRUE(b.has("breadth"));
  r.removeProperty(key("S", "B"), OdString("breadth"));
  EXPECT_TRUE(a.properties().empty());
  EXPECT_TRUE(b.properties().empty());

  r.renameSchema(OdString("S"), OdString("T"));
  EXPECT_FALSE(r.hasSchema(OdString("S")));
  EXPECT_EQ(r.getInstances(key("T", "B")).size(), 2u);
  EXPECT_EQ(r.getInstances(key("T", "C")).size(), 1u);
  EXPECT_EQ(b.getSchemaName(), OdString("T"));
  // Keys without a schema change nothing.
  r.renameSchema(OdString("T"), OdString());
  EXPECT_TRUE(r.hasSchema(OdString("T")));
}

TEST_F(DgnECRegistry, AReadCollectsFirstAndFilesAtItsEndEvenWhenItFails)
{
  OdDgECClassRegistry& r = db->ecRegistry();
  EXPECT_THROW(db->readFile(OdString("/nonexistent/vt_dgn_none.dgn")), OdError);
  EXPECT_TRUE(r.isActive());
  // Instances made by loading threads at once are all filed.
  r.deactivate();
  std::vector<std::unique_ptr<Instance>> made(64);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = t; i < 64; i += 4)
        made[i].reset(new Instance(r, "S", i % 2 ? "Odd" : "Even"));
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(r.numPending(), 64u);
  r.activate();
  EXPECT_EQ(r.getInstances(key("S", "Odd")).size(), 32u);
  made.clear();
  EXPECT_FALSE(r.hasSchema(OdString("S")));
}
