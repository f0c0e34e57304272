// What the loader decides from a record's type alone comes from the rules
// the kinds give their types when the module starts: each decision is asked
// of the loader for a table of types, and the answer must follow the table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgLoadSink.h"
#include "storage/DgPostLoadPass.h"
#include "storage/DgRecordTypeRules.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

namespace
{
struct TypeRules
{
  OdInt16 type;
  OdUInt32 rules;
};

// The types whose kinds give them rules, and types of other kinds that get
// none.
const TypeRules kTable[] = {
  {39, kDgRuleWaitsOnPartialLoad},  // tag set table members
  {90, kDgRuleRangeIsNotExtents},   // raster attachment headers
  {100, kDgRuleRangeIsNotExtents},  // reference attachments
  {103, kDgRuleKeepsUnitScale},     // matrix double data
  {2, 0},   {3, 0},  {4, 0},  {9, 0},  {17, 0}, {33, 0}, {66, 0},
  {95, 0},  {96, 0}, {101, 0}, {102, 0}, {107, 0},
};

// Notes which records the loader restored from their stubs (or lost on
// the way), and passes everything on to the database's own sink.
class RestoreSink : public OdDgLoadSink
{
public:
  explicit RestoreSink(OdDgLoadSink* inner)
    : m_inner(inner)
  {
  }
  std::set<OdUInt64> throughTheQueue;

  bool takeFileStream(FileStream which, const OdDgByteArray& bytes) override
  {
    return m_inner->takeFileStream(which, bytes);
  }
  OdDgModel* newModel(OdUInt32 number) override { return m_inner->newModel(number); }
  void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) override
  {
    m_inner->topLevelRecord(model, control, id);
  }
  void componentRecord(const OdDgElementId& owner, const OdDgElementId& component) override
  {
    m_inner->componentRecord(owner, component);
  }
  void recordRestored(OdDgElement& element, const OdDgElementId& owner,
                      const std::vector<OdDgElementId>& children) override
  {
    throughTheQueue.insert(element.elementId().getHandle());
    m_inner->recordRestored(element, owner, children);
  }
  void recordLost(const OdDgElementId& id) override
  {
    throughTheQueue.insert(id.getHandle());
    m_inner->recordLost(id);
  }
  void loadDone(bool partial) override { m_inner->loadDone(partial); }

private:
  OdDgLoadSink* m_inner;
};

std::string typeName(OdInt16 type)
{
  return "type " + std::to_string(type);
}

// The rules the table gives `type`; every type asked here is in it.
OdUInt32 rulesOf(OdInt16 type)
{
  for (const TypeRules& t : kTable)
    if (t.type == type)
      return t.rules;
  ADD_FAILURE() << typeName(type) << " is not in the table";
  return 0;
}
} // namespace

TEST(DgRecordTypeRules, TheKindsGiveTheirTypesRulesWhileTheModuleRuns)
{
  {
    OdDgModuleScope module;
    for (const TypeRules& t : kTable)
      EXPECT_EQ(odDgRecordTypeRules(t.type), t.rules) << typeName(t.type);
    EXPECT_EQ(odDgRecordTypeRules(-1), 0u);
    EXPECT_EQ(odDgRecordTypeRules(256), 0u);
    // A second start counts, it does not add the rules again: one stop
    // leaves them as they are.
    {
      OdDgModuleScope again;
    }
    for (const TypeRules& t : kTable)
      EXPECT_EQ(odDgRecordTypeRules(t.type), t.rules) << typeName(t.type);
  }
  ASSERT_EQ(OdDgElementTypeTable::getInstance(), nullptr);
  for (const TypeRules& t : kTable)
    EXPECT_EQ(odDgRecordTypeRules(t.type), 0u) << typeName(t.type);
}

TEST(DgRecordTypeRules, RulesAddedForATypeAreTakenBackByTheirOwnUndoOnly)
{
  std::vector<std::function<void()>> first;
  std::vector<std::function<void()>> second;
  odDgAddRecordTypeRules(120, kDgRuleKeepsUnitScale, first);
  odDgAddRecordTypeRules(120, kDgRuleKeepsUnitScale | kDgRuleRangeIsNotExtents, second);
  EXPECT_EQ(odDgRecordTypeRules(120), kDgRuleKeepsUnitScale | kDgRuleRangeIsNotExtents);
  EXPECT_TRUE(odDgRecordTypeHasRule(120, kDgRuleKeepsUnitScale));
  EXPECT_FALSE(odDgRecordTypeHasRule(120, kDgRuleWaitsOnPartialLoad));
  // The second registration added one rule only, so it takes back one.
  ASSERT_EQ(second.size(), 1u);
  second.front()();
  EXPECT_EQ(odDgRecordTypeRules(120), static_cast<OdUInt32>(kDgRuleKeepsUnitScale));
  ASSERT_EQ(first.size(), 1u);
  first.front()();
  EXPECT_EQ(odDgRecordTypeRules(120), 0u);
  // Nothing to add, nothing to take back; no header holds type 256.
  std::vector<std::function<void()>> none;
  odDgAddRecordTypeRules(120, 0, none);
  EXPECT_TRUE(none.empty());
  EXPECT_THROW(odDgAddRecordTypeRules(256, kDgRuleKeepsUnitScale, none), OdError);
  EXPECT_TRUE(none.empty());
}

// A partial read reports the extents of a graphic element that waits for
// its record from the range in that record, unless its type says the range
// is something else.
TEST(DgRecordTypeRules, UnloadedExtentsFollowTheRangeRule)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Graphic records that may wait inside a model: each is still behind its
  // stub when its extents are asked for.
  const OdInt16 types[] = {2, 3, 4, 17, 90, 100, 101, 102, 103};
  std::vector<std::vector<OdUInt8>> records;
  std::map<OdUInt64, OdInt16> byHandle;
  OdUInt64 handle = 0x100;
  for (const OdInt16 type : types)
  {
    auto r = record(type, 0x1000, 120, handle);
    const std::array<OdInt64, 6> range = {-10, 20, 0, 30, 5, 1};
    for (int i = 0; i < 6; ++i)
      putU64(r, 60 + 8 * i, static_cast<OdUInt64>(range[i]));
    records.push_back(r);
    byHandle[handle++] = type;
  }
  const std::string path = tempPath("type_rules_extents.dgn");
  writeV8(path, {{"$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  for (const auto& kv : byHandle)
  {
    const OdInt16 type = kv.second;
    SCOPED_TRACE(typeName(type));
    const OdDgElementId id = db->getElementId(kv.first);
    ASSERT_FALSE(id.isNull());
    ASSERT_FALSE(id.isLoaded());
    OdGeExtents3d ext;
    const bool hasExtents = !(rulesOf(type) & kDgRuleRangeIsNotExtents);
    ASSERT_EQ(odDgGetUnloadedElementExtents(id, ext), hasExtents ? eOk : eInvalidExtents);
    if (hasExtents)
    {
      EXPECT_EQ(ext.minPoint(), OdGePoint3d(-10, 20, 0));
      EXPECT_EQ(ext.maxPoint(), OdGePoint3d(20, 25, 1));
    }
  }
  std::remove(path.c_str());
}

// Top-level records outside the models that may not wait are read at once
// by a partial read, and never restored from a stub; those whose type waits
// go through the queue like the records inside the models.
TEST(DgRecordTypeRules, APartialReadQueuesTheTypesThatWait)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Records that may not wait (a table without entries, a nameless tag
  // set, a print style record, a design file header) at the top level of
  // the non-model section.
  auto table = record(96, 0x2000, 64, 0x20, 1);
  auto printStyle = record(66, 0, 160, 0x21, 20);
  putU16(printStyle, 36, 0x571A);
  const std::vector<std::pair<std::vector<OdUInt8>, OdInt16>> top = {
    {table, 96}, {record(39, 0, 60, 0x22, 0), 39}, {printStyle, 66}, {record(9, 0, 60, 0x23, 0), 9}};
  std::vector<std::vector<OdUInt8>> records;
  for (const auto& r : top)
    records.push_back(r.first);
  const std::string path = tempPath("type_rules_partial.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50)}, 1), 16)}}, nullptr, nullptr,
          {{"$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  OdDgFilePtr file = OdDgFile::open(OdString(path), false, false, false);
  ASSERT_FALSE(file.isNull());
  RestoreSink sink(db.get());
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get(), &sink);
  controller->loadFile(file.get(), true);
  int waiting = 0;
  for (const auto& r : top)
  {
    SCOPED_TRACE(typeName(r.second));
    OdDgRecordKey key;
    key.read(r.first.data(), r.first.size(), 0);
    // None of them may stay unloaded until asked for.
    bool mayDefer = mayDeferLoading(key, r.first.data(), r.first.size(), nullptr);
    OdString name;
    OdUInt32 number = 0;
    if (mayDefer)
      readUnloadedEntryName(key, r.first.data(), r.first.size(), nullptr, name, number, mayDefer);
    ASSERT_FALSE(mayDefer);
    const bool waits = (rulesOf(r.second) & kDgRuleWaitsOnPartialLoad) != 0;
    waiting += waits ? 1 : 0;
    EXPECT_EQ(sink.throughTheQueue.count(key.header.elementId), waits ? 1u : 0u);
  }
  EXPECT_EQ(waiting, 1);
  std::remove(path.c_str());
}

// The unit-scale passes scale every loaded element but those whose type
// keeps its scale, on one thread and on the pool alike.
TEST(DgRecordTypeRules, TheScalePassesSkipTheTypesThatKeepTheirScale)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Records whose classes read a bare record of 120 bytes.
  const OdInt16 types[] = {2, 3, 4, 17, 66, 90, 100, 101, 102, 103, 107};
  std::vector<std::vector<OdUInt8>> records;
  OdUInt64 handle = 0x200;
  std::map<OdUInt64, OdInt16> byHandle;
  for (const OdInt16 type : types)
  {
    records.push_back(record(type, 0, 120, handle));
    byHandle[handle++] = type;
  }
  const std::string path = tempPath("type_rules_scale.dgn");
  writeV8(path, {{"$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  OdDgScaleWork work;
  std::set<const OdDgElement*> expected;
  for (const auto& kv : byHandle)
  {
    SCOPED_TRACE(typeName(kv.second));
    const OdDgElementId id = db->getElementId(kv.first);
    ASSERT_TRUE(id.isLoaded());
    OdDgElementPtr element = id.openObject();
    ASSERT_FALSE(element.isNull());
    ASSERT_EQ(element->getElementType(), kv.second);
    work.add(id.stub(), 2.0);
    if (!(rulesOf(kv.second) & kDgRuleKeepsUnitScale))
      expected.insert(element.get());
  }
  ASSERT_EQ(expected.size(), byHandle.size() - 1);
  std::set<const OdDgElement*> serial;
  odDgRunScalePassSerial(work, [&](OdDgElement* e, double f) {
    EXPECT_EQ(f, 2.0);
    serial.insert(e);
  });
  EXPECT_EQ(serial, expected);
  std::mutex mutex;
  std::set<const OdDgElement*> pooled;
  const bool ran = odDgRunScalePass(work, 3, [&](OdDgElement* e, double) {
    std::lock_guard<std::mutex> lock(mutex);
    pooled.insert(e);
  });
  if (ran)
    EXPECT_EQ(pooled, expected);
  else
    EXPECT_TRUE(pooled.empty());
  std::remove(path.c_str());
}

namespace
{
// What a partial read decides for one record it could leave unloaded, and
// what it is found by while it waits.
struct Unloaded
{
  const char* what;
  std::vector<OdUInt8> r;
  bool mayStay;
  OdUInt32 number;
  const char* name;
};

std::vector<OdUInt8> applicationData(OdUInt64 handle, OdUInt16 signature)
{
  auto r = record(66, 0, 160, handle, 20);
  putU16(r, 36, signature);
  return r;
}

std::vector<OdUInt8> named(std::vector<OdUInt8> r, const char* name)
{
  addStringLinkage(r, 1, name);
  return r;
}

std::vector<OdUInt8> withU32(std::vector<OdUInt8> r, std::size_t at, OdUInt32 v)
{
  putU32(r, at, v);
  return r;
}

std::vector<OdUInt8> lineStyleEntry(OdUInt64 handle)
{
  auto r = record(95, 0, 400, handle, 7);
  putU32(r, 96, 42);
  const char* name = "DASHED";
  for (int i = 0; name[i]; ++i)
    putU16(r, 100 + 2 * i, static_cast<OdUInt16>(name[i]));
  return r;
}

// The entries of one table (type 96) and the other records outside the
// models, each with the answer of its type's kind.
std::vector<Unloaded> tableEntries()
{
  return {
    {"level entry", record(95, 0, 60, 0x61, 1), false, 0, ""},
    {"dictionary entry", record(95, 0, 60, 0x62, 9), false, 0, ""},
    {"dimension style entry", named(withU32(record(95, 0, 60, 0x63, 5), 36, 7), "Arch"), true, 7, "Arch"},
    {"line style entry", lineStyleEntry(0x64), true, 42, "DASHED"},
  };
}

std::vector<Unloaded> otherRecords()
{
  return {
    {"colour table", record(5, 0, 60, 0x70, 1), false, 0, ""},
    {"design file header", record(9, 0, 60, 0x71, 0), false, 0, ""},
    {"view group", record(97, 0x2000, 60, 0x72, 0), false, 0, ""},
    {"print style record", applicationData(0x73, 0x571A), false, 0, ""},
    {"link set", applicationData(0x74, 0x5842), false, 0, ""},
    {"other application", applicationData(0x75, 0x1234), true, 0, ""},
    {"shared cell definition", named(record(34, 0, 60, 0x76), "Door"), true, 0, "Door"},
    {"nameless tag set", record(39, 0, 60, 0x77, 0), false, 0, ""},
    {"item library", named(record(39, 0, 60, 0x78, 0), "Lib"), true, 0, "Lib"},
    {"view", named(withU32(record(98, 0x2000, 320, 0x79), 36 + 4 + 232, 3), "Front"), true, 3, "Front"},
    {"extended element without X-attributes", record(107, 0, 60, 0x7A), true, 0, ""},
  };
}

// The record types whose kinds give them an unloaded-record rule, and
// types of other kinds that get none.
const OdInt16 kWithUnloadedRule[] = {5, 9, 34, 39, 66, 95, 96, 97, 98, 107};
const OdInt16 kWithoutUnloadedRule[] = {2, 3, 4, 17, 33, 90, 100, 101, 102, 103};
} // namespace

TEST(DgRecordTypeRules, TheKindsGiveTheirTypesUnloadedRecordRulesWhileTheModuleRuns)
{
  {
    OdDgModuleScope module;
    for (const OdInt16 type : kWithUnloadedRule)
      EXPECT_NE(odDgUnloadedRecordRule(type), nullptr) << typeName(type);
    for (const OdInt16 type : kWithoutUnloadedRule)
      EXPECT_EQ(odDgUnloadedRecordRule(type), nullptr) << typeName(type);
    EXPECT_EQ(odDgUnloadedRecordRule(-1), nullptr);
    EXPECT_EQ(odDgUnloadedRecordRule(256), nullptr);
    {
      OdDgModuleScope again;
    }
    for (const OdInt16 type : kWithUnloadedRule)
      EXPECT_NE(odDgUnloadedRecordRule(type), nullptr) << typeName(type);
  }
  ASSERT_EQ(OdDgElementTypeTable::getInstance(), nullptr);
  for (const OdInt16 type : kWithUnloadedRule)
    EXPECT_EQ(odDgUnloadedRecordRule(type), nullptr) << typeName(type);
  // Without the kinds every record may wait, nameless.
  for (const Unloaded& u : otherRecords())
  {
    SCOPED_TRACE(u.what);
    OdDgRecordKey key;
    key.read(u.r.data(), u.r.size(), 0);
    bool mayStay = mayDeferLoading(key, u.r.data(), u.r.size(), nullptr);
    EXPECT_TRUE(mayStay);
    OdString name;
    OdUInt32 number = 9;
    readUnloadedEntryName(key, u.r.data(), u.r.size(), nullptr, name, number, mayStay);
    EXPECT_TRUE(mayStay);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(number, 0u);
  }
}

TEST(DgRecordTypeRules, AnUnloadedRecordRuleIsTakenBackByItsOwnUndo)
{
  static const OdDgUnloadedRecordRule first{true};
  static const OdDgUnloadedRecordRule other{false};
  std::vector<std::function<void()>> undo;
  odDgSetUnloadedRecordRule(120, &first, undo);
  EXPECT_EQ(odDgUnloadedRecordRule(120), &first);
  ASSERT_EQ(undo.size(), 1u);
  // The same rule again is nothing to do; another one for the type is a
  // mistake and leaves the first in place.
  std::vector<std::function<void()>> again;
  odDgSetUnloadedRecordRule(120, &first, again);
  EXPECT_TRUE(again.empty());
  EXPECT_THROW(odDgSetUnloadedRecordRule(120, &other, again), OdError);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(odDgUnloadedRecordRule(120), &first);
  EXPECT_THROW(odDgSetUnloadedRecordRule(256, &other, again), OdError);
  EXPECT_THROW(odDgSetUnloadedRecordRule(121, nullptr, again), OdError);
  EXPECT_TRUE(again.empty());
  undo.front()();
  EXPECT_EQ(odDgUnloadedRecordRule(120), nullptr);
}

// Notes, for each record the loader passes on, whether it came behind a
// stub that restores it on demand and what that stub finds it by; the
// database's own sink then files it (opening some, such as tag sets).
class StubSink : public RestoreSink
{
public:
  explicit StubSink(OdDgLoadSink* inner)
    : RestoreSink(inner)
  {
  }
  struct Seen
  {
    bool onDemand = false;
    OdString name;
    OdUInt32 number = 0;
  };
  std::map<OdUInt64, Seen> seen;

  void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) override
  {
    note(id);
    RestoreSink::topLevelRecord(model, control, id);
  }
  void componentRecord(const OdDgElementId& owner, const OdDgElementId& component) override
  {
    note(component);
    RestoreSink::componentRecord(owner, component);
  }

private:
  void note(const OdDgElementId& id)
  {
    Seen s;
    const OdDgElementMTResolverPtr waiting = odDgWaitingResolver(id.stub());
    if (const OdDgElementResolver* r = dynamic_cast<const OdDgElementResolver*>(waiting.get()))
    {
      s.onDemand = r->isOnDemand();
      s.name = r->entryName;
      s.number = r->entryNumber;
    }
    seen[id.getHandle()] = s;
  }
};

// A partial read leaves a record for restoring on demand exactly when the
// kind of its type lets it wait, and finds it by the name and number the
// kind reads.
TEST(DgRecordTypeRules, APartialReadLeavesUnloadedWhatTheKindsLetWait)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::vector<Unloaded> entries = tableEntries();
  const std::vector<Unloaded> others = otherRecords();
  auto table = record(96, 0x2000, 64, 0x60, 5);
  putU32(table, 36, static_cast<OdUInt32>(entries.size()));      // its entries follow
  std::vector<std::vector<OdUInt8>> records = {table};
  for (const Unloaded& u : entries)
    records.push_back(u.r);
  for (const Unloaded& u : others)
    records.push_back(u.r);
  const std::string path = tempPath("type_rules_unloaded.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50)}, 1), 16)}}, nullptr, nullptr,
          {{"$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  OdDgFilePtr file = OdDgFile::open(OdString(path), false, false, false);
  ASSERT_FALSE(file.isNull());
  StubSink sink(db.get());
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get(), &sink);
  controller->loadFile(file.get(), true);
  ASSERT_EQ(sink.seen.count(0x60), 1u);
  EXPECT_FALSE(sink.seen[0x60].onDemand) << "table";
  ASSERT_EQ(sink.seen.count(0x50), 1u);
  EXPECT_TRUE(sink.seen[0x50].onDemand) << "a model's line";
  std::vector<Unloaded> all = entries;
  all.insert(all.end(), others.begin(), others.end());
  int waiting = 0;
  for (const Unloaded& u : all)
  {
    SCOPED_TRACE(u.what);
    OdDgRecordKey key;
    key.read(u.r.data(), u.r.size(), 0);
    ASSERT_EQ(sink.seen.count(key.header.elementId), 1u);
    const StubSink::Seen& seen = sink.seen[key.header.elementId];
    EXPECT_EQ(seen.onDemand, u.mayStay);
    waiting += seen.onDemand ? 1 : 0;
    EXPECT_EQ(seen.number, u.number);
    EXPECT_EQ(str(seen.name), u.name);
    // What may not wait is loaded by the end of the read, at once or
    // through the queue.
    if (!u.mayStay)
      EXPECT_TRUE(db->getElementId(key.header.elementId).isLoaded());
  }
  EXPECT_EQ(waiting, 7);
  std::remove(path.c_str());
}
