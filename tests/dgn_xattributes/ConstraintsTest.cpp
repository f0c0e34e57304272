// Constraints X-attributes: the item each id names, the map and version
// forms, and the drawings' constraint data written back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesConstraints.h"
#include "OdByteReader.h"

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

TEST_F(DgConstraints, RepresentationPointsChooseTheirValueWidth)
{
  // 16 bytes around the value list, whose length word also counts the two
  // words, the tag and the width code.
  OdDgConstraintRepPoint p;
  EXPECT_EQ(p.toBinary().size(), 22u);
  EXPECT_EQ(p.toBinary()[4], 6);
  p.addValue(3);
  p.addValue(70000);
  const Bytes wide = p.toBinary();
  ASSERT_EQ(wide.size(), 30u);
  EXPECT_EQ(wide[4], 14);
  EXPECT_EQ(wide[13], 2);
  OdDgConstraintRepPoint back;
  back.fromBinary(wide);
  ASSERT_EQ(back.getValueCount(), 2u);
  EXPECT_EQ(back.getValueAt(1), 70000u);
  EXPECT_EQ(back.getValueAt(2), 0u);
  EXPECT_EQ(back.getPackedHigh(), 1u);

  OdDgConstraintRepPoint many;
  for (int i = 0; i < 300; ++i)
    many.addValue(static_cast<OdUInt32>(i % 256));
  EXPECT_EQ(many.toBinary().size(), 22u + 300);

  // A length of 4 announces a huge count: the representation does not read.
  Bytes rep = {1, 5, 0, 0, 1, 0, 0, 0};
  Bytes point = p.toBinary();
  point[4] = 4;
  rep.insert(rep.end(), point.begin(), point.end());
  OdSmartPtr<OdDgConstraintRepresentation> r = OdDgConstraintRepresentation::createRepresentation(0);
  OdByteReader reader(rep.data(), rep.size());
  EXPECT_FALSE(r->readFromStream(reader));
  // A fresh point past the end.
  EXPECT_EQ(r->getPoint(5).getFirstWord(), 8);
  EXPECT_EQ(r->getPoint(5).getTypeTag(), 21u);
}

TEST_F(DgConstraints, RepresentationsTravelInTheirStreamForms)
{
  OdSmartPtr<OdDgConstraintRepresentation> empty = OdDgConstraintRepresentation::createRepresentation(0);
  Bytes out;
  empty->writeToStream(out);
  EXPECT_EQ(out, Bytes({0, 5, 0, 0, 0, 0, 0, 0}));

  OdSmartPtr<OdDgDimensionalConstraintRepresentation> d = OdDgDimensionalConstraintRepresentation::createObject();
  d->setConstraintCode(0x1234);
  d->setValue(2.5);
  d->setName(OdString(std::wstring(600, L'n')));
  d->setKindCode(3);
  d->setTwoBitCodeA(2);
  d->setTwoBitCodeA(3);
  d->setThreeBitCode(5);
  d->setParam4(-1.0);
  OdDgConstraintRepPoint p;
  p.addValue(7);
  d->addPoint(p);
  Bytes dim;
  d->writeToStream(dim);
  EXPECT_EQ(dim[0], 0x34);
  OdSmartPtr<OdDgDimensionalConstraintRepresentation> back = OdDgDimensionalConstraintRepresentation::createObject();
  OdByteReader r(dim.data(), dim.size());
  ASSERT_TRUE(back->readFromStream(r));
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(back->getName().getLength(), 600);
  EXPECT_EQ(back->getKindCode(), 3u);
  EXPECT_EQ(back->getTwoBitCodeA(), 2);
  EXPECT_EQ(back->getThreeBitCode(), 5u);
  EXPECT_EQ(back->getParam4(), -1.0);
  EXPECT_EQ(back->getPoint(0).getValueAt(0), 7u);

  // A 2D list of readable representations is read, and written back from
  // them; one that does not read keeps the stored bytes.
  Bytes list = {1, 0, 0, 0};
  OdSmartPtr<OdDgConstraintRepresentation> two = OdDgConstraintRepresentation::createRepresentation(0);
  two->addPoint(p);
  two->writeToStream(list);
  OdSmartPtr<C> c = made(1, list);
  OdSmartPtr<OdDg2dConstraintsDataXAttr> item = OdDg2dConstraintsDataXAttr::cast(c->getConstraintsData().get());
  ASSERT_FALSE(item.isNull());
  EXPECT_FALSE(item->hasRawData());
  ASSERT_EQ(item->getRepresentationCount(), 1u);
  item->getRepresentation(0)->setConstraintCode(9);
  c->writeData();
  EXPECT_EQ(c->getData()[4], 9);
  Bytes cut(list.begin(), list.end() - 2);
  OdSmartPtr<C> bad = made(1, cut);
  EXPECT_TRUE(OdDg2dConstraintsDataXAttr::cast(bad->getConstraintsData().get())->hasRawData());
  bad->writeData();
  EXPECT_EQ(bad->getData(), cut);
}

using lk::put32;
using lk::get32;
using lk::putD;

TEST_F(DgConstraints, ListsKeepTheRepresentationsReadBeforeADamagedOne)
{
  OdSmartPtr<OdDgConstraintRepresentation> rep = OdDgConstraintRepresentation::createRepresentation(0);
  rep->setConstraintCode(4);
  OdDgConstraintRepPoint p;
  p.addValue(3);
  p.addValue(70000);
  rep->addPoint(p);
  Bytes one;
  rep->writeToStream(one);

  // Three announced: the first whole, the second cut inside its point.
  Bytes list;
  put32(list, 3);
  list.insert(list.end(), one.begin(), one.end());
  list.insert(list.end(), one.begin(), one.begin() + 14);
  OdSmartPtr<C> c = made(1, list);
  OdSmartPtr<OdDg2dConstraintsDataXAttr> item = OdDg2dConstraintsDataXAttr::cast(c->getConstraintsData().get());
  ASSERT_FALSE(item.isNull());
  EXPECT_TRUE(item->hasRawData());
  ASSERT_EQ(item->getRepresentationCount(), 1u);
  EXPECT_EQ(item->getRepresentation(0)->getConstraintCode(), 4u);
  EXPECT_EQ(item->getRepresentation(0)->getPoint(0).getValueAt(1), 70000u);
  c->writeData();
  EXPECT_EQ(c->getData(), list);
}

TEST_F(DgConstraints, DimensionalFlagWordsKeepWhatTheyDoNotDecode)
{
  // Bits 1 to 4 give 2 (no kind), codes A 2, B 1, the three-bit code 6 and
  // high bits of the writer's own.
  const OdUInt32 word = 1u | 2u | (2u << 5) | (1u << 7) | (6u << 9) | 0xABC00000u;
  Bytes s = {7, 9, 0, 0, 0, 0, 0, 0}; // the fixed field holds 9, not 5
  putD(s, std::numeric_limits<double>::quiet_NaN());
  s.push_back(0);
  s.push_back(0);
  putD(s, std::numeric_limits<double>::infinity());
  putD(s, 1.5);
  putD(s, std::numeric_limits<double>::denorm_min());
  put32(s, word);
  put32(s, static_cast<OdUInt32>(-2));
  putD(s, 4.0);

  OdSmartPtr<OdDgDimensionalConstraintRepresentation> d = OdDgDimensionalConstraintRepresentation::createObject();
  OdByteReader r(s.data(), s.size());
  ASSERT_TRUE(d->readFromStream(r));
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(d->getConstraintCode(), 7u);
  EXPECT_EQ(d->getValue(), 0.0);
  EXPECT_TRUE(d->getName().isEmpty());
  EXPECT_EQ(d->getParam1(), 0.0);
  EXPECT_EQ(d->getParam2(), 1.5);
  EXPECT_EQ(d->getParam3(), 0.0);
  EXPECT_EQ(d->getParam4(), 4.0);
  EXPECT_EQ(d->getExtraInt(), -2);
  EXPECT_EQ(d->getKindCode(), 0u);
  EXPECT_TRUE(d->getFlagBit());
  EXPECT_EQ(d->getTwoBitCodeA(), 2);
  EXPECT_EQ(d->getTwoBitCodeB(), 1);
  EXPECT_EQ(d->getThreeBitCode(), 6u);
  EXPECT_EQ(d->getFlagsWord(), word);

  // Written again: the fixed field is 5 and the kind bits follow the kind
  // code, the rest of the word as read.
  Bytes out;
  d->writeToStream(out);
  ASSERT_EQ(out.size(), s.size());
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(get32(out, 8 + 8 + 2 + 24), word & ~0x1Eu);
  d->setKindCode(2);
  out.clear();
  d->writeToStream(out);
  EXPECT_EQ(get32(out, 8 + 8 + 2 + 24) & 0x1Eu, 16u);
}

// An element handed a constraints X-attribute stores its item as it is then:
// a map changed in place goes in changed, through both ways of storing
// objects. An item left as read, an id of no kind and data that did not read
// give back the bytes they came from (a version read from six bytes keeps
// all six).
TEST_F(DgConstraints, ElementsStoreTheItemAsItIsWhenHandedTheObject)
{
  auto stored = [](const OdDgElement& e) {
    const std::vector<OdDgXAttributeEntry> entries = e.getXAttributes(C::kHandlerId);
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? Bytes() : Bytes(entries[0].data.begin(), entries[0].data.end());
  };
  auto objectOf = [](const OdDgElement& e) {
    const std::vector<OdDgXAttributePtr> back = e.getXAttributeObjects(C::kHandlerId);
    EXPECT_EQ(back.size(), 1u);
    return back.empty() ? OdSmartPtr<C>() : C::cast(back[0].get());
  };
  // Two entries, keys 5 and 9.
  const Bytes map = {2, 0, 0, 0, 5, 0, 0, 0, 21, 1, 0, 0, 0, 9, 0, 0, 0, 21, 2, 0, 0, 0};
  const struct
  {
    OdUInt32 id;
    Bytes data;
  } asRead[] = {{4, map}, {3, {1, 0, 2, 0, 9, 9}}, {7, Bytes(10, 1)}, {3, {1, 0, 2}}};
  for (const auto& c : asRead)
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    ASSERT_FALSE(e.isNull());
    e->addXAttribute(C::kHandlerId, c.id, OdDgByteArray(c.data.begin(), c.data.end()));
    OdSmartPtr<C> x = objectOf(*e);
    ASSERT_FALSE(x.isNull());
    e->setXAttributes(C::kHandlerId, {OdDgXAttributePtr(x.get())});
    EXPECT_EQ(stored(*e), c.data) << "id " << c.id;
  }

  OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  e->addXAttribute(C::kHandlerId, 4, OdDgByteArray(map.begin(), map.end()));
  OdSmartPtr<C> x = objectOf(*e);
  ASSERT_FALSE(x.isNull());
  OdSmartPtr<OdDgIdMapConstraintsDataXAttr> ids = OdDgIdMapConstraintsDataXAttr::cast(x->getConstraintsData().get());
  ASSERT_FALSE(ids.isNull());
  ids->setEntry(7, 70);
  ids->deleteEntry(5);

  e->setXAttributes(C::kHandlerId, {OdDgXAttributePtr(x.get())});
  OdDgElementPtr other = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  other->addXAttribute(*x);
  for (const OdDgElement* holder : {e.get(), other.get()})
  {
    OdSmartPtr<C> again = objectOf(*holder);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->getXAttributeId(), 4u);
    OdSmartPtr<OdDgIdMapConstraintsDataXAttr> back =
        OdDgIdMapConstraintsDataXAttr::cast(again->getConstraintsData().get());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getEntryCount(), 2u);
    EXPECT_EQ(back->findValue(7), 70u);
    EXPECT_EQ(back->findValue(9), 2u);
    EXPECT_EQ(back->findValue(5), 0u);
  }
}

TEST_F(DgConstraints, TheIdAskedThroughTheBaseFollowsTheHeldItem)
{
  // Elements and the factory know an X-attribute only by its base: an id
  // given there must not file an item under another kind's id.
  const Bytes map = {1, 0, 0, 0, 5, 0, 0, 0, 21, 1, 0, 0, 0};
  OdSmartPtr<C> x = made(4, map);
  ASSERT_FALSE(x->getConstraintsData().isNull());
  OdDgXAttribute& base = *x;
  base.setXAttributeId(9);
  EXPECT_EQ(base.getXAttributeId(), 4u);

  OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  ASSERT_FALSE(e.isNull());
  e->addXAttribute(base);
  const std::vector<OdDgXAttributeEntry> entries = e->getXAttributes(C::kHandlerId);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].xAttributeId, 4u);
  EXPECT_EQ(Bytes(entries[0].data.begin(), entries[0].data.end()), map);

  // Without an item the id given is the id kept.
  OdSmartPtr<C> none = made(7, Bytes(3, 1));
  ASSERT_TRUE(none->getConstraintsData().isNull());
  OdDgXAttribute& bare = *none;
  bare.setXAttributeId(2);
  EXPECT_EQ(bare.getXAttributeId(), 2u);
}
