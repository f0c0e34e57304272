// The region values kept in the region's linkages: what a new region holds,
// what each setter rewrites (and what it leaves alone), the flag word's
// unknown bits, and linkages whose counts run past their bytes.
#include "RegionFixtures.h"

#include <cstring>

#include "OdAnsiString.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using namespace regions;

namespace
{
typedef std::vector<OdUInt8> Bytes;

void put16(Bytes& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
void put32(Bytes& b, OdUInt32 v)
{
  put16(b, static_cast<OdUInt16>(v));
  put16(b, static_cast<OdUInt16>(v >> 16));
}
void put64(Bytes& b, OdUInt64 v)
{
  put32(b, static_cast<OdUInt32>(v));
  put32(b, static_cast<OdUInt32>(v >> 32));
}
void putDouble(Bytes& b, double d)
{
  OdUInt64 v;
  std::memcpy(&v, &d, 8);
  put64(b, v);
}

// A region linkage's data: the flag word and the primary distance.
Bytes regionData(OdUInt32 word, double distance)
{
  Bytes b;
  put32(b, word);
  putDouble(b, distance);
  return b;
}
// A dependency linkage of element ids: application id and value, root
// type 0, the count (as stored, whatever follows) and the handles.
Bytes dependencyData(OdUInt16 appId, const std::vector<OdUInt64>& handles, int storedCount = -1)
{
  Bytes b;
  put16(b, appId);
  put16(b, 0);
  put16(b, 0);
  put16(b, static_cast<OdUInt16>(storedCount < 0 ? handles.size() : storedCount));
  for (OdUInt64 h : handles)
    put64(b, h);
  return b;
}

std::vector<Bytes> wholeLinkages(const OdDgElement& e, OdUInt16 id)
{
  std::vector<Bytes> out;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(id))
    out.push_back(*l);
  return out;
}

OdUInt32 storedWord(const OdDgElement& e)
{
  OdUInt32 w = 0;
  EXPECT_TRUE(odDgReadAssocRegionFlagWord(e, w));
  return w;
}

constexpr OdUInt32 kKnownBits = 0x3u | 0x4000u | 0x300u | 0x400u;

class DgRegionRecord : public Fixture
{
};
} // namespace

TEST_F(DgRegionRecord, ANewRegionHoldsTheDefaultsInOneRegionLinkage)
{
  for (OdRxClass* cls : {OdDgAssocRegion2d::desc(), OdDgAssocRegion3d::desc()})
  {
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    ASSERT_FALSE(e.isNull());
    const OdDgAssocRegionValues v = odDgReadAssocRegionValues(*e);
    EXPECT_EQ(v.regionType, 0u);
    EXPECT_EQ(v.regionMode, 0u);
    EXPECT_FALSE(v.regionFlag);
    EXPECT_EQ(v.primaryDistance, 1.0);
    EXPECT_EQ(v.secondaryDistance, 0.0);
    EXPECT_TRUE(v.seedPoints.empty());
    EXPECT_TRUE(v.boundaryHandles.empty());
    EXPECT_EQ(e->linkages().count(0x56D8), 1u);
    EXPECT_FALSE(e->hasLinkage(0x56DA) || e->hasLinkage(0x56D0) || e->hasLinkage(0x56D5));
    EXPECT_EQ(static_cast<OdDgCellHeaderElement&>(*e).getName(), OdString("Associative Region"));
  }
  // A region keeps its name, open for write or not.
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  EXPECT_EQ(r->setName(OdString("Other")), eOk);
  r->setOpenMode(kDgForRead);
  EXPECT_EQ(r->setName(OdString("Other")), eOk);
  EXPECT_EQ(r->getName(), OdString("Associative Region"));
  EXPECT_TRUE(r->getBoundaryIds().empty());
}

TEST_F(DgRegionRecord, SettersReachTheLinkagesAndRefuseARegionOpenForRead)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  r->setRegionType(3);
  r->setRegionMode(2);
  r->setRegionFlag(true);
  r->setPrimaryDistance(2.5);
  r->setSecondaryDistance(-4.0);
  const OdDgAssocRegionValues v = odDgReadAssocRegionValues(*r);
  EXPECT_EQ(v.regionType, 3u);
  EXPECT_EQ(v.regionMode, 2u);
  EXPECT_TRUE(v.regionFlag);
  EXPECT_EQ(v.primaryDistance, 2.5);
  EXPECT_EQ(v.secondaryDistance, -4.0);
  EXPECT_EQ(r->getSecondaryDistance(), -4.0);

  const OdDgLinkageMultimap before = r->linkages();
  r->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { r->setRegionType(1); }), eNotOpenForWrite);
  EXPECT_EQ(errorOf([&] { r->setSeedPoints({OdGePoint3d(1, 1, 1)}); }), eNotOpenForWrite);
  EXPECT_EQ(errorOf([&] { r->setBoundaryIds({}); }), eNotOpenForWrite);
  EXPECT_EQ(errorOf([&] { r->setSecondaryDistance(1.0); }), eNotOpenForWrite);
  EXPECT_EQ(r->getRegionType(), 3u);
  EXPECT_EQ(r->getSecondaryDistance(), -4.0);
}

TEST_F(DgRegionRecord, TheFlagWordKeepsItsUnknownBitsThroughASetterAndASave)
{
  const OdUInt32 unknown = 0x00050000u | 0x1880u | 0x0020u;
  OdSmartPtr<OdDgAssocRegion3d> r = add(make<OdDgAssocRegion3d>());
  r->removeLinkages(0x56D8);
  const Bytes data = regionData(unknown | 0x1u /* type 2 */, 3.0);
  ASSERT_EQ(r->addRawLinkage(0x56D8, data.data(), data.size()), eOk);
  EXPECT_EQ(r->getRegionType(), 2u);

  r->setRegionFlag(true);
  OdUInt32 w = storedWord(*r);
  EXPECT_EQ(w & ~kKnownBits, unknown);
  EXPECT_TRUE(r->getRegionFlag());
  EXPECT_EQ(r->getRegionType(), 2u);
  EXPECT_EQ(r->getPrimaryDistance(), 3.0);

  r->setRegionType(0);
  r->setRegionMode(1);
  w = storedWord(*r);
  EXPECT_EQ(w & ~kKnownBits, unknown);
  EXPECT_EQ(w & kKnownBits, 0x4000u | 0x200u | 0x400u);

  // Saved and read back: the word is the one stored.
  OdDgByteArray record;
  r->writeRecord(record);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgAssocRegion3d::desc()->create().get());
  back->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  EXPECT_EQ(storedWord(*back), w);
  EXPECT_EQ(odDgReadAssocRegionValues(*back).regionMode, 1u);
}

TEST_F(DgRegionRecord, TheFlagWordMergeSetsOnlyTheKnownBits)
{
  const struct
  {
    OdUInt32 stored, type, mode;
    bool flag;
    OdUInt32 expected;
  } cases[] = {
      {0x1880, 0, 0, false, 0x5880},
      {0x5883, 1, 0, false, 0x1880},
      {0x1880, 4, 2, true, 0x1F83},
      {0xFFFF0000u | 0x1880u, 2, 1, false, 0xFFFF0000u | 0x1A81u},
      // A type beyond 4 writes type 1's bits.
      {0x1883, 9, 0, false, 0x1880},
      {0x5F83, 3, 7, false, 0x1882},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgMergeAssocRegionFlagWord(c.stored, c.type, c.mode, c.flag), c.expected) << std::hex << c.stored;
}

TEST_F(DgRegionRecord, SeedPointsAreStoredForTypeOneOnly)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  r->setRegionType(1);
  r->setSeedPoints({OdGePoint3d(1.7, 2.2, 3.9), OdGePoint3d(-4.5, 5, 6), OdGePoint3d(7, 8, 9)});
  ASSERT_EQ(r->linkages().count(0x56DA), 1u);
  // Stored as whole numbers.
  const std::vector<OdGePoint3d> stored = odDgReadAssocRegionValues(*r).seedPoints;
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], OdGePoint3d(1, 2, 3));
  EXPECT_EQ(stored[1], OdGePoint3d(-4, 5, 6));

  // Another type alone leaves them; new seed points under it remove them.
  r->setRegionType(2);
  EXPECT_EQ(r->linkages().count(0x56DA), 1u);
  r->setSeedPoints({OdGePoint3d(1, 1, 0)});
  EXPECT_FALSE(r->hasLinkage(0x56DA));
  // They wait in the region and are stored once the type is 1.
  ASSERT_EQ(r->getSeedPoints().size(), 1u);
  r->setRegionType(1);
  ASSERT_EQ(r->linkages().count(0x56DA), 1u);
  EXPECT_EQ(odDgReadAssocRegionValues(*r).seedPoints, std::vector<OdGePoint3d>{OdGePoint3d(1, 1, 0)});

  // The 2D class hands out x and y and stores z 0.
  OdSmartPtr<OdDgAssocRegion2d> r2 = make<OdDgAssocRegion2d>();
  r2->setRegionType(1);
  r2->setSeedPoints({OdGePoint2d(1, 2), OdGePoint2d(3, 4)});
  EXPECT_EQ(odDgReadAssocRegionValues(*r2).seedPoints,
            (std::vector<OdGePoint3d>{OdGePoint3d(1, 2, 0), OdGePoint3d(3, 4, 0)}));
  EXPECT_EQ(r2->getSeedPoints(), (std::vector<OdGePoint2d>{OdGePoint2d(1, 2), OdGePoint2d(3, 4)}));
}

TEST_F(DgRegionRecord, BoundariesRewriteTheirOwnDependencyLinkageAndKeepTheOthers)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  const Bytes a = dependencyData(10001, {0x51});
  const Bytes mine = dependencyData(10002, {0x61, 0x62});
  const Bytes c = dependencyData(10003, {0x71});
  for (const Bytes* d : {&a, &mine, &c})
    ASSERT_EQ(r->addRawLinkage(0x56D0, d->data(), d->size()), eOk);
  const std::vector<Bytes> before = wholeLinkages(*r, 0x56D0);
  EXPECT_EQ(odDgReadAssocRegionValues(*r).boundaryHandles, (std::vector<OdUInt64>{0x61, 0x62}));
  // Outside a database there are handles but no ids.
  EXPECT_TRUE(r->getBoundaryIds().empty());

  r->setBoundaryIds({});
  const std::vector<Bytes> after = wholeLinkages(*r, 0x56D0);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_TRUE(odDgReadAssocRegionValues(*r).boundaryHandles.empty());

  // A region outside a database stores the handles and puts no reactor on
  // the boundaries.
  const std::vector<OdDgElementId> lines = rectangle(0, 0, 2, 2);
  r->setBoundaryIds(lines);
  ASSERT_EQ(odDgReadAssocRegionValues(*r).boundaryHandles.size(), 4u);
  EXPECT_EQ(odDgReadAssocRegionValues(*r).boundaryHandles[3], lines[3].getHandle());
  EXPECT_TRUE(lines[0].openObject()->getReactors().empty());

  // A database-resident region stores the ids' handles and hands back ids;
  // a handle naming nothing gives a null id in its place.
  OdSmartPtr<OdDgAssocRegion3d> resident = add(make<OdDgAssocRegion3d>());
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 1, 1);
  resident->setBoundaryIds(rect);
  EXPECT_EQ(resident->getBoundaryIds(), rect);
  const Bytes dangling = dependencyData(10002, {rect[0].getHandle(), 0x7FFFFF});
  resident->removeLinkages(0x56D0);
  ASSERT_EQ(resident->addRawLinkage(0x56D0, dangling.data(), dangling.size()), eOk);
  const std::vector<OdDgElementId> ids = resident->getBoundaryIds();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], rect[0]);
  EXPECT_TRUE(ids[1].isNull());
}

TEST_F(DgRegionRecord, TheSecondaryDistanceIsStoredOnlyWhenItIsNotZero)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  // Another array kind stays where it is.
  Bytes other;
  put32(other, 7);
  put32(other, 1);
  putDouble(other, 9.0);
  put32(other, 0);
  ASSERT_EQ(r->addRawLinkage(0x56D5, other.data(), other.size()), eOk);
  const std::vector<Bytes> kept = wholeLinkages(*r, 0x56D5);

  r->setSecondaryDistance(5e-11);
  EXPECT_EQ(wholeLinkages(*r, 0x56D5), kept);
  r->setSecondaryDistance(2.5);
  ASSERT_EQ(r->linkages().count(0x56D5), 2u);
  EXPECT_EQ(wholeLinkages(*r, 0x56D5)[0], kept[0]);
  EXPECT_EQ(r->getSecondaryDistance(), 2.5);
  r->setSecondaryDistance(0.0);
  EXPECT_EQ(wholeLinkages(*r, 0x56D5), kept);
  EXPECT_EQ(r->getSecondaryDistance(), 0.0);

  // A kind-12 array without values leaves the distance at 0.
  Bytes empty;
  put32(empty, 12);
  put32(empty, 0);
  put32(empty, 0);
  ASSERT_EQ(r->addRawLinkage(0x56D5, empty.data(), empty.size()), eOk);
  EXPECT_EQ(r->getSecondaryDistance(), 0.0);
}

TEST_F(DgRegionRecord, CountsBeyondTheLinkageBytesAllocateNothing)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  // A boundary count of 65535 over two handles: the linkage is not read as
  // a boundary list, and no id is made up.
  const Bytes dep = dependencyData(10002, {0x10, 0x11}, 0xFFFF);
  ASSERT_EQ(r->addRawLinkage(0x56D0, dep.data(), dep.size()), eOk);
  EXPECT_LE(odDgReadAssocRegionValues(*r).boundaryHandles.size(), 2u);

  // A seed count of two billion over one point: a clear error.
  Bytes seeds;
  put32(seeds, 0x7FFFFFFF);
  for (int i = 0; i < 3; ++i)
    putDouble(seeds, 1.0);
  ASSERT_EQ(r->addRawLinkage(0x56DA, seeds.data(), seeds.size()), eOk);
  EXPECT_EQ(errorOf([&] { r->getSeedPoints(); }), eNotThatKindOfClass);
  // A region linkage cut short is no region linkage.
  r->removeLinkages(0x56D8);
  const Bytes shortRegion = {0x80, 0x18};
  ASSERT_EQ(r->addRawLinkage(0x56D8, shortRegion.data(), shortRegion.size()), eOk);
  const OdResult e = errorOf([&] { r->getRegionType(); });
  EXPECT_TRUE(e == eOk || e == eNotThatKindOfClass) << e;
}

TEST_F(DgRegionRecord, PlainCellsAreKnownAsRegionsByTheirLinkageOrName)
{
  const struct
  {
    const wchar_t* name;
    bool regionLinkage;
    bool key38;
    bool region;
  } cases[] = {
      {L"anything", true, false, true},
      {L"ASSOCIATIVE REGION", false, true, true},
      {L"Associative Region", false, true, false},
      {L"ASSOCIATIVE REGION", false, false, false},
      {L"", false, false, false},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgCellHeader2d> cell = make<OdDgCellHeader2d>();
    cell->setName(OdString(c.name));
    if (c.regionLinkage)
    {
      const Bytes d = regionData(0x5880, 1.0);
      cell->addRawLinkage(0x56D8, d.data(), d.size());
    }
    if (c.key38)
      cell->setStringLinkageText(38, OdString("hatch"));
    EXPECT_EQ(odDgIsAssocRegionCell(*cell), c.region) << OdAnsiString(OdString(c.name)).c_str();
  }
  // Other element types never are.
  OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
  const Bytes d = regionData(0x5880, 1.0);
  l->addRawLinkage(0x56D8, d.data(), d.size());
  EXPECT_FALSE(odDgIsAssocRegionCell(*l));
}

TEST_F(DgRegionRecord, UnitScalingScalesTheDistancesAndSeedPoints)
{
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  r->setRegionType(1);
  r->setPrimaryDistance(1.5);
  r->setSecondaryDistance(2.0);
  r->setSeedPoints({OdGePoint3d(1, 2, 3)});
  r->scaleValues(10.0);
  EXPECT_EQ(r->getPrimaryDistance(), 15.0);
  EXPECT_EQ(r->getSecondaryDistance(), 20.0);
  EXPECT_EQ(r->getSeedPoints(), std::vector<OdGePoint3d>{OdGePoint3d(10, 20, 30)});
  EXPECT_EQ(r->getRegionType(), 1u);
}

// A change of units reaches the region's values through the element's own
// unit scaling, in both dimensions.
TEST_F(DgRegionRecord, AChangeOfUnitsScalesTheRegionValuesOfBothDimensions)
{
  OdSmartPtr<OdDgAssocRegion3d> r3 = make<OdDgAssocRegion3d>();
  r3->setRegionType(1);
  r3->setPrimaryDistance(1.5);
  r3->setSecondaryDistance(-2.0);
  r3->setSeedPoints({OdGePoint3d(1, 2, 3), OdGePoint3d(-4, 0, 1)});
  ASSERT_EQ(r3->applyUnitScale(4.0), eOk);
  EXPECT_EQ(r3->getPrimaryDistance(), 6.0);
  EXPECT_EQ(r3->getSecondaryDistance(), -8.0);
  EXPECT_EQ(r3->getSeedPoints(), (std::vector<OdGePoint3d>{OdGePoint3d(4, 8, 12), OdGePoint3d(-16, 0, 4)}));

  OdSmartPtr<OdDgAssocRegion2d> r2 = make<OdDgAssocRegion2d>();
  r2->setRegionType(1);
  r2->setPrimaryDistance(3.0);
  r2->setSeedPoints({OdGePoint2d(2, -2)});
  ASSERT_EQ(r2->applyUnitScale(0.5), eOk);
  EXPECT_EQ(r2->getPrimaryDistance(), 1.5);
  EXPECT_EQ(r2->getSeedPoints(), std::vector<OdGePoint2d>{OdGePoint2d(1, -1)});
  // A factor that is no scale changes nothing.
  EXPECT_EQ(r2->applyUnitScale(0.0), eInvalidInput);
  EXPECT_EQ(r2->getPrimaryDistance(), 1.5);
}

// The model's change of units reaches a region it holds: its distances and
// seed points take the factor as its boundaries do.
TEST_F(DgRegionRecord, TheModelsChangeOfUnitsScalesTheRegionItHolds)
{
  db->initialize();
  OdDgModelPtr model = db->models().front();
  OdSmartPtr<OdDgAssocRegion3d> r = make<OdDgAssocRegion3d>();
  model->addElement(r.get());
  r->setRegionType(1);
  r->setPrimaryDistance(1.5);
  r->setSecondaryDistance(-2.0);
  r->setSeedPoints({OdGePoint3d(1, 2, 3)});
  OdSmartPtr<OdDgLine3d> edge = make<OdDgLine3d>();
  edge->setEndPoint(OdGePoint3d(4, 0, 0));
  model->addElement(edge.get());
  ASSERT_EQ(model->applyUnitScale(true, 4.0), eOk);
  EXPECT_EQ(r->getPrimaryDistance(), 6.0);
  EXPECT_EQ(r->getSecondaryDistance(), -8.0);
  EXPECT_EQ(r->getSeedPoints(), std::vector<OdGePoint3d>{OdGePoint3d(4, 8, 12)});
  // Elements of other kinds still take the scaling as a transform.
  EXPECT_EQ(edge->getEndPoint(), OdGePoint3d(16, 0, 0));
}
