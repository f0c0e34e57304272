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
#include "registry/DgModule.h"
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
    bool mayDefer = odDgMayDeferLoading(key, r.first.data(), r.first.size(), nullptr);
    OdString name;
    OdUInt32 number = 0;
    if (mayDefer)
      odDgReadUnloadedEntryName(key, r.first.data(), r.first.size(), nullptr, name, number, mayDefer);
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
