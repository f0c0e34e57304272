// Constraints X-attributes: the item each id names, the map and version
// forms, and the drawings' constraint data written back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_common/DgnV8TestFiles.h"
#include "DgDatabase.h"
#include "DgElement.h"
#include "DgExtensionRegistries.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "DgXAttributesConstraints.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgConstraintsXAttribute C;

class DgConstraints : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdSmartPtr<C> made(OdUInt32 id, const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(C::kHandlerId, id, data.data(), data.size());
  OdSmartPtr<C> c = C::cast(x.get());
  EXPECT_FALSE(c.isNull());
  return c;
}
} // namespace

TEST_F(DgConstraints, IdsNameTheItemKinds)
{
  OdSmartPtr<C> empty2d = made(1, {0, 0, 0, 0});
  OdSmartPtr<OdDg2dConstraintsDataXAttr> list = OdDg2dConstraintsDataXAttr::cast(empty2d->getConstraintsData().get());
  ASSERT_FALSE(list.isNull());
  EXPECT_FALSE(list->hasRawData());
  EXPECT_EQ(list->getRepresentationCount(), 0u);
  empty2d->writeData();
  EXPECT_EQ(empty2d->getData(), Bytes({0, 0, 0, 0}));
  // A dimensional representation does not join a 2D list.
  list->addRepresentation(OdDgDimensionalConstraintRepresentation::createObject());
  EXPECT_EQ(list->getRepresentationCount(), 0u);
  list->addRepresentation(OdDg2dConstraintRepresentation::createObject());
  EXPECT_EQ(list->getRepresentationCount(), 1u);

  // Lists holding representations keep their stored bytes.
  const Bytes held = {2, 0, 0, 0, 9, 9, 9};
  OdSmartPtr<C> dim = made(2, held);
  EXPECT_TRUE(OdDgDimConstraintsDataXAttr::cast(dim->getConstraintsData().get())->hasRawData());
  dim->writeData();
  EXPECT_EQ(dim->getData(), held);

  OdSmartPtr<C> none = made(7, Bytes(10, 1));
  EXPECT_TRUE(none->getConstraintsData().isNull());
  EXPECT_EQ(none->getXAttributeId(), 7u);

  OdSmartPtr<C> version = made(3, {1, 0, 2, 0, 9, 9});
  OdSmartPtr<OdDgVersionConstraintsDataXAttr> v = OdDgVersionConstraintsDataXAttr::cast(version->getConstraintsData().get());
  ASSERT_FALSE(v.isNull());
  EXPECT_EQ(v->getFirstVersion(), 1);
  EXPECT_EQ(v->getSecondVersion(), 2);
  OdSmartPtr<C> shortVersion = made(3, {1, 0, 2});
  EXPECT_FALSE(shortVersion->isReadable());
  EXPECT_TRUE(shortVersion->getConstraintsData().isNull());
  EXPECT_EQ(shortVersion->getData(), Bytes({1, 0, 2}));
}

TEST_F(DgConstraints, MapsKeepOneValuePerKeyInKeyOrder)
{
  // Two entries of key 5: the second value; 0x80000000 widens with its sign.
  const Bytes ids = {3, 0, 0, 0, 5, 0, 0, 0, 21, 1, 0, 0, 0, 5, 0, 0, 0, 21, 2, 0, 0, 0,
                     1, 0, 0, 0, 21, 0, 0, 0, 0x80};
  OdSmartPtr<C> c = made(4, ids);
  OdSmartPtr<OdDgIdMapConstraintsDataXAttr> m = OdDgIdMapConstraintsDataXAttr::cast(c->getConstraintsData().get());
  ASSERT_FALSE(m.isNull());
  ASSERT_EQ(m->getEntryCount(), 2u);
  EXPECT_EQ(m->findValue(5), 2u);
  EXPECT_EQ(m->findValue(1), 0xFFFFFFFF80000000ull);
  EXPECT_EQ(m->findValue(9), 0u);
  m->setEntry(7, 2);
  EXPECT_EQ(m->findKey(2), 5u);
  OdUInt32 key = 99;
  OdUInt64 value = 99;
  EXPECT_FALSE(m->getEntryAt(3, key, value));
  EXPECT_EQ(key, 99u);
  EXPECT_TRUE(m->getEntryAt(0, key, value));
  EXPECT_EQ(key, 1u);
  c->writeData();
  EXPECT_EQ(c->getData().size(), 4u + 3 * 9);
  c->setXAttributeId(9);
  EXPECT_EQ(c->getXAttributeId(), 4u);

  OdSmartPtr<C> vis = made(5, {2, 0, 0, 0, 3, 0, 0, 0, 7, 1, 0, 0, 0, 0});
  OdSmartPtr<OdDgElmVisibilityConstraintsDataXAttr> e =
      OdDgElmVisibilityConstraintsDataXAttr::cast(vis->getConstraintsData().get());
  ASSERT_FALSE(e.isNull());
  EXPECT_TRUE(e->getVisibility(3));
  EXPECT_FALSE(e->getVisibility(1));
  vis->writeData();
  EXPECT_EQ(vis->getData(), Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 1}));

  // A count past the data reads no map.
  OdSmartPtr<C> lying = made(5, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 1});
  EXPECT_TRUE(lying->getConstraintsData().isNull());

  // A new item sets the id.
  OdSmartPtr<C> fresh = C::createObject();
  fresh->setConstraintsData(OdDgVersionConstraintsDataXAttr::createObject());
  EXPECT_EQ(fresh->getXAttributeId(), 3u);
  EXPECT_EQ(fresh->getData(), Bytes({0, 0, 0, 0}));
}

TEST_F(DgConstraints, ConstraintDataOfTheDrawingsWritesBackByteForByte)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int items = 0, maps = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getXAttributes(C::kHandlerId))
      {
        OdSmartPtr<C> c = made(x.xAttributeId, x.data);
        EXPECT_EQ(c->getData(), x.data);
        if (c->getConstraintsData().isNull())
        {
          EXPECT_TRUE(x.xAttributeId < 1 || x.xAttributeId > 5);
          continue;
        }
        ++items;
        maps += c->getConstraintsData()->getDataType() >= 3;
        c->writeData();
        EXPECT_EQ(c->getData(), x.data);
      }
    });
  }
  EXPECT_GT(items, 10);
  EXPECT_GT(maps, 2);
}
