#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgHostAppServices.h"
#include "OdAnsiString.h"
#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"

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

namespace
{
std::string tempFile(const char* tag)
{
  return std::string(VT_BINARY_DIR) + "/dgn_test_ec_registry_" + tag + ".dgn";
}

OdDgECClassInstancePtr made(OdDgDatabase* db, const char* schema, const char* cls,
                            const std::vector<std::pair<const char*, OdInt32>>& values)
{
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString(schema), OdString("01.00"), OdString(cls), db);
  for (const auto& v : values)
  {
    OdDgECPropertyInstance p{OdString(v.first)};
    p.setInt32(v.second);
    i->setProperty(p);
  }
  return i;
}

// A line of the default model carrying the instances, closed again.
OdUInt64 lineWith(OdDgDatabase* db, const std::vector<OdDgECClassInstancePtr>& instances)
{
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(10, 0, 0));
  model->addElement(line.get());
  for (const OdDgECClassInstancePtr& i : instances)
    line->itemTypes().addNewItemTypeInstance(i);
  line->downgradeOpen();
  return line->elementId().getHandle();
}

OdDgDatabasePtr saveAndRead(OdDgHostAppServices* services, OdDgDatabase* from, const char* tag)
{
  const std::string path = tempFile(tag);
  from->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  return back;
}

// name=value of an instance's properties, in order; strings in quotes.
std::string valuesOf(const OdDgECClassInstance& i)
{
  std::string out;
  for (const OdDgECPropertyInstance& p : i.properties())
  {
    out += (out.empty() ? "" : " ") + std::string(OdAnsiString(p.getName()).c_str()) + "=";
    out += p.getType() == OdDgECPropertyInstance::kString ? "'" + std::string(OdAnsiString(p.getString()).c_str()) + "'"
                                                          : std::to_string(p.getInt32());
  }
  return out;
}
} // namespace

// Instances made for a database are filed there by the factory and leave
// when they go; copies are filed too; an instance outliving its database
// forgets it.
TEST_F(DgnECRegistry, InstancesMadeForADatabaseAreFiledUntilTheyGo)
{
  OdDgECClassInstancePtr a = made(db.get(), "Doors", "Door", {});
  EXPECT_EQ(a->database(), db.get());
  EXPECT_EQ(db->getECClassInstances(key("Doors", "Door")).count(a.get()), 1u);
  OdDgECClassInstancePtr b = a->createCopy();
  EXPECT_EQ(db->getECClassInstances(key("Doors", "Door")).size(), 2u);
  // Given another class by hand, an instance still leaves its entry.
  b->setClassKey(key("Doors", "Gate"));
  b.reset();
  EXPECT_EQ(db->getECClassInstances(key("Doors", "Door")).size(), 1u);
  a.reset();
  EXPECT_FALSE(db->ecRegistry().hasSchema(OdString("Doors")));
  EXPECT_EQ(odDgCreateECClassInstance(OdString("Doors"), OdString("01.00"), OdString("Door"))->database(), nullptr);

  OdDgECClassInstancePtr kept;
  {
    OdDgDatabasePtr other = services->createDatabase();
    kept = made(other.get(), "Walls", "Wall", {});
    EXPECT_EQ(other->getECClassInstances(key("Walls", "Wall")).size(), 1u);
  }
  EXPECT_EQ(kept->database(), nullptr);
  kept.reset();
}

// Renames and type changes of the registry reach the instance an element's
// cache holds, with the element upgraded for the change, and the element
// writes them to its file; an element read from a file files the instances
// it builds.
TEST_F(DgnECRegistry, ChangesReachTheItemTypesOfElementsAndTheirFiles)
{
  OdDgECClassInstancePtr door = made(db.get(), "Doors", "Door", {{"width", 90}, {"height", 210}});
  OdDgECPropertyInstance label{OdString("label")};
  label.setString(OdString("12"));
  door->setProperty(label);
  const OdUInt64 handle = lineWith(db.get(), {door, made(db.get(), "Doors", "Frame", {{"depth", 5}})});
  OdDgElementPtr line = db->getElementId(handle).openObject();
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceAt(0), door);
  EXPECT_EQ(door->getHostElement(), line.get());
  line->setOpenMode(kDgForRead);

  db->renameECProperty(key("Doors", "Door"), OdString("width"), OdString("breadth"));
  db->changeECPropertyType(key("Doors", "Door"), OdString("label"), OdDgECPropertyInstance::kInt32);
  db->changeECPropertyType(key("Doors", "Door"), OdString("height"), OdDgECPropertyInstance::kString);
  db->removeECProperty(key("Doors", "Frame"), OdString("depth"));
  db->renameECClassInstances(key("Doors", "Door"), key("Doors", "Gate"));
  // Opened for read only, the element was written to and is read only again.
  EXPECT_EQ(line->openMode(), kDgForRead);
  EXPECT_TRUE(line->isModified());
  EXPECT_EQ(db->getECClassInstances(key("Doors", "Gate")).count(door.get()), 1u);
  EXPECT_EQ(valuesOf(*door), "breadth=90 height='210' label=12");

  OdDgDatabasePtr back = saveAndRead(services.get(), db.get(), "changes");
  OdDgElementPtr read = back->getElementId(handle).openObject();
  ASSERT_FALSE(read.isNull());
  // A frame without values writes no X-attribute.
  ASSERT_EQ(read->itemTypes().getItemTypeInstanceCount(), 1u);
  const OdDgECClassInstancePtr gate = read->itemTypes().getItemTypeInstanceAt(0);
  EXPECT_EQ(gate->getClassName(), OdString("Gate"));
  EXPECT_EQ(valuesOf(*gate), "breadth=90 height='210' label=12");
  EXPECT_EQ(back->getECClassInstances(key("Doors", "Gate")).count(gate.get()), 1u);
  // A custom instance of a database-resident element knows its element.
  const OdDgECCustomClassInstance* custom = dynamic_cast<const OdDgECCustomClassInstance*>(gate.get());
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->boundElement(), read->elementId());

  // A schema rename reaches the read element as well.
  back->renameECSchemaInstances(OdString("Doors"), OdString("Portals"));
  EXPECT_EQ(gate->getSchemaName(), OdString("Portals"));
  OdDgDatabasePtr again = saveAndRead(services.get(), back.get(), "schema");
  OdDgElementPtr third = again->getElementId(handle).openObject();
  ASSERT_FALSE(third.isNull());
  ASSERT_EQ(third->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(third->itemTypes().getItemTypeInstanceAt(0)->getSchemaName(), OdString("Portals"));
}

// Removing a class or a schema takes its instances out of every element
// that holds them, and the elements' files lose them.
TEST_F(DgnECRegistry, RemovedClassesAndSchemasLeaveTheElements)
{
  const OdUInt64 first = lineWith(db.get(), {made(db.get(), "Doors", "Door", {{"w", 1}}),
                                             made(db.get(), "Walls", "Wall", {{"h", 2}})});
  const OdUInt64 second = lineWith(db.get(), {made(db.get(), "Doors", "Door", {{"w", 3}}),
                                              made(db.get(), "Doors", "Frame", {{"d", 4}})});
  OdDgDatabasePtr back = saveAndRead(services.get(), db.get(), "removal");
  OdDgElementPtr a = back->getElementId(first).openObject();
  OdDgElementPtr b = back->getElementId(second).openObject();
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  ASSERT_EQ(a->itemTypes().getItemTypeInstanceCount(), 2u);
  ASSERT_EQ(b->itemTypes().getItemTypeInstanceCount(), 2u);
  EXPECT_EQ(back->getECClassInstances(key("Doors", "Door")).size(), 2u);

  back->removeECClassInstances(key("Walls", "Wall"));
  EXPECT_EQ(a->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_FALSE(back->ecRegistry().hasSchema(OdString("Walls")));
  back->removeECSchemaInstances(OdString("Doors"));
  EXPECT_EQ(a->itemTypes().getItemTypeInstanceCount(), 0u);
  EXPECT_EQ(b->itemTypes().getItemTypeInstanceCount(), 0u);
  EXPECT_FALSE(back->ecRegistry().hasSchema(OdString("Doors")));
  // Keys without a schema remove nothing.
  back->removeECSchemaInstances(OdString());

  OdDgDatabasePtr again = saveAndRead(services.get(), back.get(), "removed");
  EXPECT_TRUE(again->getElementId(first).openObject()->getXAttributes(OdDgItemTypeCache::kHandlerId).empty());
  EXPECT_TRUE(again->getElementId(second).openObject()->getXAttributes(OdDgItemTypeCache::kHandlerId).empty());
}

namespace
{
// Asks an element of the file for its item types while the read looks for
// the file's material palettes, that is after its elements are loaded and
// before the read has ended.
class DuringRead : public OdDgHostAppServices
{
public:
  OdDgDatabase* reading = nullptr;
  OdUInt64 handle = 0;
  mutable int asked = 0;
  mutable OdUInt32 count = 99;
  mutable std::size_t filed = 99;
  std::vector<OdString> getDefaultPalettes() const override
  {
    if (reading && reading->isLoading() && !asked++)
    {
      OdDgElementPtr e = reading->getElementId(handle).openObject();
      count = e.isNull() ? 98 : e->itemTypes().getItemTypeInstanceCount();
      filed = reading->getECClassInstances(OdDgECClassKey{OdString("Doors"), OdString("Door")}).size();
    }
    return OdDgHostAppServices::getDefaultPalettes();
  }
};
} // namespace

// While the file is read, item-type caches wait (deferred item-type
// loading, on by default) and the next use after the read builds them;
// with the switch off an instance made during the read is filed only once
// the read has ended.
TEST_F(DgnECRegistry, ItemTypesWaitForTheEndOfTheRead)
{
  const OdUInt64 handle = lineWith(db.get(), {made(db.get(), "Doors", "Door", {{"w", 1}})});
  const std::string path = tempFile("during");
  db->writeFile(OdString(path.c_str()));
  for (bool defer : {true, false})
  {
    SCOPED_TRACE(defer ? "deferred" : "not deferred");
    OdSmartPtr<DuringRead> probe(new OdRxObjectImpl<DuringRead>(), kOdRxAttach);
    OdDgDatabasePtr back = probe->createDatabase();
    back->setDeferItemTypeLoading(defer);
    probe->reading = back.get();
    probe->handle = handle;
    back->readFile(OdString(path.c_str()));
    ASSERT_GT(probe->asked, 0);
    EXPECT_EQ(probe->count, defer ? 0u : 1u);
    EXPECT_EQ(probe->filed, 0u);
    OdDgElementPtr e = back->getElementId(handle).openObject();
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->itemTypes().getItemTypeInstanceCount(), 1u);
    EXPECT_EQ(back->getECClassInstances(OdDgECClassKey{OdString("Doors"), OdString("Door")}).size(), 1u);
    probe->reading = nullptr;
  }
  std::remove(path.c_str());
}
