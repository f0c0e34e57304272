// Dependency linkages found in and saved to a record's raw linkage store by
// application id: the first of an id wins, another root type is no match,
// and saving replaces in place or adds.
#include <gtest/gtest.h>

#include <typeinfo>

#include "elements/DgAttributeLinkage.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgDependencyStore.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"

using namespace lk;

namespace
{
class DgDependencyStore : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Builds a complete linkage, header included. The count is taken from the ids, so an entry list
// always matches it; for a root type other than 0 the tests pass no ids, since the 8-byte entries
// written here are plain element ids.
Bytes dependency(unsigned appId, unsigned rootType, const std::vector<OdUInt64>& ids)
{
  Bytes d;
  put16(d, appId);
  put16(d, 0);
  put16(d, 0x0100 | (rootType << 10));
  put16(d, static_cast<unsigned>(ids.size()));
  for (OdUInt64 id : ids)
    put64(d, id);
  return linkage(0x56D0, d);
}

std::vector<OdUInt64> entries(const OdDgDepLinkageElementIdImpl& l)
{
  std::vector<OdUInt64> out;
  for (OdUInt32 i = 0; i < l.getCount(); ++i)
    out.push_back(l.getItemAt(i));
  return out;
}
} // namespace

TEST_F(DgDependencyStore, FindsTheFirstDependencyOfAnApplicationAndItsKind)
{
  // Under 0x56D0 the nodes are numbered in the order of insertion: application 3 at 0, 10007 at 1
  // and again at 2, and 20 at 3. The linkage with id 0x56D4 is not among them.
  OdDgLinkageMultimap store;
  store.insert(0x56D0, dependency(3, 0, {11}));
  store.insert(0x56D0, dependency(10007, 0, {5, 9}));
  store.insert(0x56D0, dependency(10007, 0, {77}));
  store.insert(0x56D0, dependency(20, 2, {}));
  store.insert(0x56D4, linkage(0x56D4, Bytes(4, 0)));

  const Bytes& raw = *store.linkages(0x56D0)[1];
  // The value starts at 1, so reading 0 afterwards proves that the call wrote it.
  OdUInt16 app = 0, value = 1;
  ASSERT_TRUE(OdDgDependencyLinkageData::peekAppId(raw.data(), raw.size(), app, &value));
  EXPECT_EQ(app, 10007);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(OdDgDependencyLinkageData::peekRootType(raw.data(), raw.size()), 0);
  // The flag word takes bytes 8 and 9 of the linkage, so 9 bytes cut it in half. The failure is -1
  // because 0 is a real root type.
  EXPECT_EQ(OdDgDependencyLinkageData::peekRootType(raw.data(), 9), -1);
  // Seven bytes still contain the application id at offsets 4 and 5, but not the complete value
  // behind it, and the call fails even though the value is not asked for.
  EXPECT_FALSE(OdDgDependencyLinkageData::peekAppId(raw.data(), 7, app));

  EXPECT_EQ(OdDgDependencyLinkageData::findNodeByAppId(store, 10007), 1);
  EXPECT_EQ(OdDgDependencyLinkageData::findNodeByAppId(store, 99), -1);
  OdSmartPtr<OdDgDepLinkageElementIdImpl> tag = OdDgDepLinkageElementIdImpl::findByAppId(store, 10007);
  ASSERT_FALSE(tag.isNull());
  EXPECT_EQ(entries(*tag), (std::vector<OdUInt64>{5, 9}));
  // Application 20 holds association points: no element-id data.
  EXPECT_TRUE(OdDgDepLinkageElementIdImpl::findByAppId(store, 20).isNull());
  // The same linkage is found when asked for by its own kind. It has no entries, and an empty
  // linkage is still a match, not a null result.
  EXPECT_FALSE(OdDgDepLinkageAssocPointImpl::findByAppId(store, 20).isNull());
  EXPECT_TRUE(OdDgDepLinkageElementIdImpl::findByAppId(store, 99).isNull());
}

TEST_F(DgDependencyStore, SavingReplacesInPlaceOrAdds)
{
  OdDgLinkageMultimap store;
  // The linkage to be edited sits between two others, so a save that moved or rewrote a neighbour
  // would be noticed on either side.
  store.insert(0x56D0, dependency(3, 0, {11}));
  store.insert(0x56D0, dependency(10007, 0, {5}));
  store.insert(0x56D0, dependency(4, 0, {12}));
  // Taken as copies, because they are compared with the store after the save has changed it.
  const Bytes first = *store.linkages(0x56D0)[0], last = *store.linkages(0x56D0)[2];

  OdSmartPtr<OdDgDepLinkageElementIdImpl> tag = OdDgDepLinkageElementIdImpl::findByAppId(store, 10007);
  ASSERT_FALSE(tag.isNull());
  tag->append(9);
  // The edited object is separate from the stored bytes until this call. Saving looks for the node
  // by application id and replaces it, so the count stays 3.
  tag->saveToStore(store);
  ASSERT_EQ(store.count(0x56D0), 3u);
  EXPECT_EQ(*store.linkages(0x56D0)[0], first);
  EXPECT_EQ(*store.linkages(0x56D0)[2], last);
  // The header, 0x2717, 0, 0x0100, count 2 and the two ids: 28 bytes.
  const Bytes& saved = *store.linkages(0x56D0)[1];
  // At least 28, not exactly, since zero fill may follow the ids. The check also protects the byte
  // range read below.
  ASSERT_GE(saved.size(), 28u);
  EXPECT_EQ(OdDgLinkageHeader::encodedSize(static_cast<OdUInt16>(saved[0] | (saved[1] << 8))), saved.size());
  // Bytes 2 to 11 in little-endian order: id 0x56D0, application id 0x2717 (10007), value 0, flag
  // word 0x0100 for root type 0, and count 2.
  EXPECT_EQ(Bytes(saved.begin() + 2, saved.begin() + 12), (Bytes{0xD0, 0x56, 0x17, 0x27, 0, 0, 0x00, 0x01, 2, 0}));
  EXPECT_EQ(entries(*OdDgDepLinkageElementIdImpl::findByAppId(store, 10007)),
            (std::vector<OdUInt64>{5, 9}));

  // A new application's dependency goes behind the others.
  OdSmartPtr<OdDgDepLinkageElementIdImpl> fresh = OdDgDepLinkageElementIdImpl::createObject();
  // The id has to be set before saving, since it decides whether a node is replaced or added. No
  // node has 55, so the linkage lands at index 3.
  fresh->setAppId(55);
  fresh->append(1);
  fresh->saveToStore(store);
  ASSERT_EQ(store.count(0x56D0), 4u);
  EXPECT_EQ(OdDgDependencyLinkageData::findNodeByAppId(store, 55), 3);
}

TEST_F(DgDependencyStore, ReadingFromTheStoreSaysWhyNothingWasRead)
{
  OdDgLinkageMultimap store;
  store.insert(0x56D0, dependency(20, 2, {}));
  store.insert(0x56D0, dependency(21, 0, {7, 8}));

  OdSmartPtr<OdDgDepLinkageElementIdImpl> data = OdDgDepLinkageElementIdImpl::createObject();
  // An entry that is in neither stored linkage, so it shows whether a refused read touched the
  // list and whether a good one replaces it.
  data->append(3);
  data->setAppId(99);
  EXPECT_EQ(data->readFromStore(store), eKeyNotFound);
  data->setAppId(20);
  // A node with application id 20 exists, but its root type 2 is not that of element ids. That is
  // reported differently from an id that is missing altogether.
  EXPECT_EQ(data->readFromStore(store), eInvalidInput);
  // A refused read leaves the entries as they were.
  EXPECT_EQ(entries(*data), (std::vector<OdUInt64>{3}));
  data->setAppId(21);
  EXPECT_EQ(data->readFromStore(store), eOk);
  // The entries read take the place of the old ones: 3 is gone, not followed by 7 and 8.
  EXPECT_EQ(entries(*data), (std::vector<OdUInt64>{7, 8}));
}

TEST_F(DgDependencyStore, TheFactoryChoosesTheKindByRootTypeAndKeepsOthersAsProxies)
{
  struct Case
  {
    unsigned rootType;
    bool typed;
  };
  // 0 and 6 are the ends of the range that has classes, and 7 is the first number beyond it. 15
  // fills the four bits from bit 10 up, making the flag word 0x3D00.
  for (const Case& c : {Case{0, true}, Case{6, true}, Case{7, false}, Case{9, false}, Case{15, false}})
  {
    const Bytes raw = dependency(5, c.rootType, {});
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
    ASSERT_TRUE(l.get()) << c.rootType;
    EXPECT_EQ(l->isKindOf(OdDgProxyLinkage::desc()), !c.typed) << c.rootType;
    EXPECT_EQ(l->isKindOf(OdDgDependencyLinkage::desc()), c.typed) << c.rootType;
    if (!c.typed)
      EXPECT_EQ(odDgLinkageStoredForm(*l), raw) << c.rootType;
  }
}

TEST_F(DgDependencyStore, NewDataOfEveryKindWritesItsOwnRootType)
{
  // The position in this list is the root type expected of the kind, so the order must not change.
  // The objects outlive their temporary smart pointers because the elements take their own
  // references before the statement ends.
  const std::vector<OdSmartPtr<OdDgDependencyLinkage>> fresh = {
      OdDgDepLinkageElementIdImpl::createObject().get(),     OdDgDepLinkageElementIdVImpl::createObject().get(),
      OdDgDepLinkageAssocPointImpl::createObject().get(),    OdDgDepLinkageAssocPointIImpl::createObject().get(),
      OdDgDepLinkageFarElementIdImpl::createObject().get(),  OdDgDepLinkageFarElementIdVImpl::createObject().get(),
      OdDgDepLinkagePathImpl::createObject().get()};
  for (std::size_t rootType = 0; rootType < fresh.size(); ++rootType)
  {
    const OdDgDependencyLinkage& l = *fresh[rootType];
    // The shift binds tighter than the bitwise or, so root type 4 gives 0x0100 | 0x1000 = 0x1100.
    EXPECT_EQ(l.getFlagWord(), 0x0100 | rootType << 10) << rootType;
    EXPECT_EQ(l.getAppValue(), 0) << rootType;
    const Bytes stored = odDgLinkageStoredForm(l);
    EXPECT_EQ(OdDgDependencyLinkageData::peekRootType(stored.data(), stored.size()), static_cast<int>(rootType));
    // Read back, it is of its own kind again.
    OdDgAttributeLinkagePtr back = OdDgAttributeLinkage::createFromRawData(stored.data(), stored.size());
    ASSERT_TRUE(back.get()) << rootType;
    // Compares the exact classes of the two objects. An isKindOf test would also accept a derived
    // class.
    EXPECT_TRUE(typeid(*back.get()) == typeid(l)) << rootType;
  }
}
