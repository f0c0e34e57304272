#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
// A stored set: head, owner handle, count, then entries of (handler, id,
// data) with flag byte 0x80.
std::vector<OdUInt8> storedSet(OdUInt64 owner, const std::vector<std::tuple<OdUInt32, OdUInt32, std::string>>& entries)
{
  OdDgRawXAttributeSet set;
  set.setOwnerHandle(owner);
  for (const auto& t : entries)
  {
    OdDgXAttributeEntry e;
    e.handlerId = std::get<0>(t);
    e.xAttributeId = std::get<1>(t);
    e.flags = 0x80;
    e.data.assign(std::get<2>(t).begin(), std::get<2>(t).end());
    set.add(e);
  }
  return set.toBytes();
}
} // namespace

TEST(DgXAttributeSet, EntriesByHandlerKeepTheirOrderAndGetFreshIds)
{
  OdDgRawXAttributeSet set;
  ASSERT_TRUE(set.parse(storedSet(0x5B, {{0x56FF0000, 1, "a"}, {0x57180000, 4, "bb"}, {0x56FF0000, 3, "c"}}).data(),
                        storedSet(0x5B, {{0x56FF0000, 1, "a"}, {0x57180000, 4, "bb"}, {0x56FF0000, 3, "c"}}).size()));
  EXPECT_EQ(set.ownerHandle(), 0x5Bu);
  ASSERT_EQ(set.find(0x56FF0000).size(), 2u);
  EXPECT_EQ(set.find(0x56FF0000)[1]->xAttributeId, 3u);
  EXPECT_EQ(set.entries()[1].flags, 0x80);
  OdDgXAttributeEntry fresh;
  fresh.handlerId = 0x56FF0000;
  set.add(fresh);
  set.add(fresh);
  EXPECT_EQ(set.entries()[3].xAttributeId, 4u);
  EXPECT_EQ(set.entries()[4].xAttributeId, 5u);
  EXPECT_EQ(set.removeByHandler(0x56FF0000), 4u);
  ASSERT_EQ(set.entries().size(), 1u);
  EXPECT_EQ(set.entries()[0].handlerId, 0x57180000u);
  EXPECT_FALSE(set.has(0x56FF0000));
}

// Ids given out are remembered per handler: an entry removed on its own
// does not hand its id to the next entry, while removing the handler
// starts its ids again from what remains.
TEST(DgXAttributeSet, GivenIdsAreRememberedPerHandlerUntilTheHandlerIsRemoved)
{
  const OdUInt32 terrain = 0x58EC012C, other = 0x57180000;
  OdDgRawXAttributeSet set;
  EXPECT_EQ(set.nextXAttrId(terrain), 0u);
  OdDgXAttributeEntry fresh;
  fresh.handlerId = terrain;
  for (int i = 0; i < 3; ++i)
    set.add(fresh);
  ASSERT_EQ(set.entries().size(), 3u);
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(set.entries()[i].xAttributeId, i);
  // The last one goes on its own: its id is not given again.
  set.removeAt(2);
  EXPECT_EQ(set.nextXAttrId(terrain), 3u);
  set.add(fresh);
  EXPECT_EQ(set.entries().back().xAttributeId, 3u);
  // An entry that comes with its id keeps it and notes nothing.
  OdDgXAttributeEntry placed;
  placed.handlerId = terrain;
  placed.xAttributeId = 9;
  set.add(placed);
  EXPECT_EQ(set.entries().back().xAttributeId, 9u);
  EXPECT_EQ(set.nextXAttrId(terrain), 4u);
  // Recorded ids keep the highest; other handlers count on their own.
  set.recordXAttrId(terrain, 2);
  EXPECT_EQ(set.nextXAttrId(terrain), 4u);
  set.recordXAttrId(terrain, 12);
  EXPECT_EQ(set.nextXAttrId(terrain), 13u);
  EXPECT_EQ(set.nextXAttrId(other), 0u);
  // Forgetting the handler takes its ids from its entries (0, 1, 3, 9).
  set.forgetHandler(terrain);
  EXPECT_EQ(set.nextXAttrId(terrain), 10u);
  // Removing the handler forgets it as well: a new entry starts at 0.
  set.recordXAttrId(terrain, 20);
  EXPECT_EQ(set.removeByHandler(terrain), 4u);
  EXPECT_EQ(set.nextXAttrId(terrain), 0u);
  set.add(fresh);
  EXPECT_EQ(set.entries().back().xAttributeId, 0u);
  // A set read anew takes its ids from what it read.
  OdDgRawXAttributeSet read;
  read.recordXAttrId(terrain, 30);
  const OdDgXAttributeBytes stored = storedSet(0x5B, {{terrain, 5, "a"}, {terrain, 7, "b"}});
  ASSERT_TRUE(read.parse(stored.data(), stored.size()));
  EXPECT_EQ(read.nextXAttrId(terrain), 8u);
}

TEST(DgXAttributeSet, MalformedSetsAreRefusedWhole)
{
  const std::vector<OdUInt8> good = storedSet(7, {{0x57070000, 0, "payload"}});
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> bytes;
  } cases[] = {
      {"empty", {}},
      {"head only", std::vector<OdUInt8>(good.begin(), good.begin() + 16)},
      {"cut inside the data", std::vector<OdUInt8>(good.begin(), good.end() - 1)},
      {"count past the end", [&] {
         std::vector<OdUInt8> b = good;
         putU32(b, 24, 0x10000000);
         return b;
       }()},
      {"size past the end", [&] {
         std::vector<OdUInt8> b = good;
         putU32(b, 36, 0x80FFFFFF);
         return b;
       }()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgRawXAttributeSet set;
    EXPECT_FALSE(set.parse(c.bytes.data(), c.bytes.size()));
    EXPECT_TRUE(set.entries().empty());
  }
  OdDgRawXAttributeSet set;
  EXPECT_TRUE(set.parse(good.data(), good.size()));
  EXPECT_EQ(set.toBytes(), good);
}

TEST(DgXAttributeSet, ElementsAddFindAndRemoveTheirXAttributes)
{
  OdDgModuleScope module;
  OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  EXPECT_FALSE(e->hasXAttribute(0x56FF0000));
  EXPECT_TRUE(e->getXAttributes(0x56FF0000).empty());
  EXPECT_EQ(e->addXAttribute(0x56FF0000, 0, OdDgByteArray{1, 2}), 0u);
  EXPECT_EQ(e->addXAttribute(0x56FF0000, 0, OdDgByteArray{3}), 1u);
  EXPECT_EQ(e->addXAttribute(0x57180000, 9, OdDgByteArray{}), 9u);
  ASSERT_EQ(e->getXAttributes(0x56FF0000).size(), 2u);
  EXPECT_EQ(e->getXAttributes(0x56FF0000)[1].data, OdDgByteArray{3});
  EXPECT_EQ(e->removeXAttributes(0x56FF0000), 2u);
  EXPECT_EQ(e->getAllXAttributes().size(), 1u);

  // A damaged stored set is kept as it is and refuses additions.
  const OdDgByteArray damaged{1, 2, 3};
  e->setXAttributeSet(damaged);
  EXPECT_FALSE(e->hasXAttribute(0x57180000));
  EXPECT_THROW(e->addXAttribute(0x57180000, 0, OdDgByteArray{}), OdError);
  EXPECT_EQ(e->removeXAttributes(0x57180000), 0u);
  EXPECT_EQ(e->xAttributeSet(), damaged);
}

TEST(DgXAttributeSet, EveryStoredSetOfTheTestFilesParsesAndWritesBackAsStored)
{
  if (v8Files().empty())
    GTEST_SKIP() << "no DGN V8 test data in " << v8Folder();
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdUInt64 sets = 0, entries = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->xAttributeSet().empty())
        return;
      OdDgRawXAttributeSet set;
      ASSERT_TRUE(set.parse(e->xAttributeSet().data(), e->xAttributeSet().size())) << std::hex << stub.handle;
      EXPECT_EQ(set.ownerHandle(), stub.handle);
      EXPECT_EQ(set.toBytes(), e->xAttributeSet());
      ++sets;
      entries += set.entries().size();
    });
  }
  EXPECT_GT(sets, 100u);
  EXPECT_GT(entries, sets / 2);
}

TEST(DgXAttributeSet, ElementsHandOutTheirXAttributesAsObjectsOfTheirHandlersClass)
{
  {
    OdDgModuleScope module;
    OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    EXPECT_TRUE(e->getXAttributeObjects().empty());
    e->addXAttribute(0x57090000, 5, OdDgByteArray{1, 2, 3});
    e->addXAttribute(0x12340001, 0, OdDgByteArray{9});
    e->addXAttribute(0x57090000, 0, OdDgByteArray{});
    const std::vector<OdDgXAttributePtr> all = e->getXAttributeObjects();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_STREQ(OdAnsiString(all[0]->isA()->name()).c_str(), "OdDgTrueColorXAttribute");
    EXPECT_EQ(all[0]->getXAttributeId(), 5u);
    EXPECT_EQ(all[0]->getData(), (std::vector<OdUInt8>{1, 2, 3}));
    // A handler without a class: a proxy that keeps its id and bytes.
    EXPECT_STREQ(OdAnsiString(all[1]->isA()->name()).c_str(), "OdDgProxyXAttribute");
    EXPECT_EQ(all[1]->getHandlerId(), 0x12340001u);
    EXPECT_EQ(all[1]->getData(), (std::vector<OdUInt8>{9}));
    const std::vector<OdDgXAttributePtr> colours = e->getXAttributeObjects(0x57090000);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1]->getXAttributeId(), 6u);
    EXPECT_TRUE(e->getXAttributeObjects(0x11110000).empty());
  }
  // Without the module there are no classes to make them of, nor the set
  // that holds them: the first one added is refused and nothing is kept.
  OdSmartPtr<OdDgLine3d> bare = OdRxObjectImpl<OdDgLine3d>::createObject();
  try
  {
    bare->addXAttribute(0x12340001, 0, OdDgByteArray{9});
    ADD_FAILURE() << "an X-attribute set was made without the module";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  EXPECT_TRUE(bare->xAttributeSet().empty());
  EXPECT_TRUE(bare->getXAttributeObjects().empty());
}
