// An associative dimension in its database: the reactors on the elements
// its points are associated with, the host's recompute they ask for, two
// dimensions associated with each other, and association entries that
// name no point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimAssocReactor.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgAssociations.h"
#include "linkages/DgDependencyKinds.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"

namespace
{
class WarningHost : public OdDgHostAppServices
{
public:
  std::vector<std::string> warnings;
  void warning(const OdString& message) override { warnings.push_back(message.toUtf8()); }
};

class DimensionAssociations : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<WarningHost> host{new OdRxObjectImpl<WarningHost>(), kOdRxAttach};
  OdDgDatabasePtr db = host->createDatabase();

  // A size-arrow dimension of `points` points along x, in the database
  // under `handle` when one is given, open for write.
  OdSmartPtr<OdDgDimension> dimension(OdUInt32 points, OdUInt64 handle = 0)
  {
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    for (OdUInt32 i = 0; i < points; ++i)
    {
      OdDgDimPoint p;
      p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
      d->appendPoint(p);
    }
    if (handle)
    {
      db->addElement(d.get(), handle);
      d->setOpenMode(kDgForWrite);
    }
    return d;
  }

  OdSmartPtr<OdDgLine3d> line(OdUInt64 handle)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    db->addElement(l.get(), handle);
    return l;
  }
};

OdDgAssocPointRootPtr onElement(OdUInt64 handle, OdUInt16 vertex = 0)
{
  OdSmartPtr<OdDgLinearAssociation> a = OdDgLinearAssociation::createObject();
  a->setElementId(handle);
  a->setVertexIndex(vertex);
  return a;
}

void associate(OdDgDimension& d, OdUInt32 i, const OdDgAssocPointRootPtr& a)
{
  OdDgDimPoint p = d.getPoint(i);
  p.setDimAssoc(a);
  d.setPoint(i, p);
}

std::size_t reactorsFor(const OdDgElement& element, const OdDgElementId& dimension)
{
  std::size_t n = 0;
  for (const OdDgElementReactorPtr& r : element.getReactors())
    if (const auto* d = dynamic_cast<const OdDgDimAssocReactor*>(r.get()))
      n += d->getDimensionId() == dimension;
  return n;
}

// The host's recompute: counts its calls per dimension, moves point 0 and,
// as closing the dimension would, tells the dimension's reactors that its
// graphics changed.
class RecordingRecompute : public OdDgRecomputeDimPointsPE
{
public:
  mutable std::vector<OdUInt64> calls;
  bool tellReactors = false;
  OdResult recomputeDimPoints(OdDgDimension* d) const override
  {
    calls.push_back(d->elementId().getHandle());
    if (calls.size() > 50)
      return eInvalidContext;
    OdDgDimPoint p = d->getPoint(0);
    p.setPoint(OdGePoint3d(-5, -5, 0));
    d->setPoint(0, p);
    if (tellReactors)
    {
      d->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
      OdDgElementEventBroadcast(*d, kDgEventModified);
    }
    return eOk;
  }
};

// Attaches the host's recompute for the scope of a test.
struct HostRecompute
{
  OdSmartPtr<RecordingRecompute> pe = OdRxObjectImpl<RecordingRecompute>::createObject();
  HostRecompute() { OdDgDimension::desc()->addX(OdDgRecomputeDimPointsPE::desc(), pe.get()); }
  ~HostRecompute() { OdDgDimension::desc()->delX(OdDgRecomputeDimPointsPE::desc()); }
};
} // namespace

TEST_F(DimensionAssociations, ElementsCarryOneReactorWhileAnyPointFollowsThem)
{
  OdSmartPtr<OdDgLine3d> a = line(0x500);
  OdSmartPtr<OdDgLine3d> b = line(0x501);
  OdSmartPtr<OdDgDimension> d = dimension(3, 0x502);
  EXPECT_TRUE(d->isIndependent());

  // Two points on the same element, one association set twice: one reactor.
  associate(*d, 0, onElement(0x500));
  associate(*d, 1, onElement(0x500, 1));
  associate(*d, 1, onElement(0x500, 1));
  d->attachAssociationReactors();
  EXPECT_EQ(reactorsFor(*a, d->elementId()), 1u);
  EXPECT_FALSE(d->isIndependent());
  // One of them moved elsewhere: the other still needs the reactor.
  associate(*d, 1, onElement(0x501));
  EXPECT_EQ(reactorsFor(*a, d->elementId()), 1u);
  EXPECT_EQ(reactorsFor(*b, d->elementId()), 1u);
  // The last point on the element freed: its reactor goes.
  associate(*d, 0, OdDgAssocPointRootPtr());
  EXPECT_EQ(reactorsFor(*a, d->elementId()), 0u);
  // Removing the point that follows the other element takes that one off.
  ASSERT_TRUE(d->removePoint(1));
  EXPECT_EQ(reactorsFor(*b, d->elementId()), 0u);
  EXPECT_TRUE(d->isIndependent());

  // Outside a database nothing is attached.
  OdSmartPtr<OdDgDimension> loose = dimension(2);
  associate(*loose, 0, onElement(0x501));
  EXPECT_TRUE(b->getReactors().empty());
  EXPECT_FALSE(loose->isIndependent());
}

TEST_F(DimensionAssociations, AChangedElementRecomputesThePointsThroughTheHostsExtension)
{
  OdSmartPtr<OdDgDimension> loose = dimension(2);
  EXPECT_EQ(loose->recomputeFromAssociations(), eNotInDatabase);

  OdSmartPtr<OdDgLine3d> root = line(0x600);
  OdSmartPtr<OdDgDimension> d = dimension(2, 0x601);
  associate(*d, 0, onElement(0x600));
  EXPECT_EQ(d->recomputeFromAssociations(), eNotImplementedYet);

  HostRecompute recompute;
  const std::vector<OdUInt64>& calls = recompute.pe->calls;
  // An element whose graphics did not change moves nothing.
  root->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_TRUE(calls.empty());
  // Nor does a change while the host keeps associations still.
  root->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  host->setRecomputeAssociations(false);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_TRUE(calls.empty());
  host->setRecomputeAssociations(true);
  // Otherwise the dimension's points follow, and the association stays.
  d->addMeasuredText(onElement(1), 0);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  ASSERT_EQ(calls, std::vector<OdUInt64>{0x601});
  EXPECT_TRUE(d->getPoint(0).getPoint().isEqualTo(OdGePoint3d(-5, -5, 0)));
  EXPECT_FALSE(d->getPoint(0).getDimAssoc().isNull());
  EXPECT_EQ(d->cachedTextLayoutCount(), 0u);
  EXPECT_NE(d->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0u);
  // An erased dimension is left alone.
  db->eraseElement(d->elementId(), true);
  OdDgElementEventBroadcast(*root, kDgEventModified);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DimensionAssociations, DimensionsAssociatedWithEachOtherRecomputeEachOtherOnce)
{
  OdSmartPtr<OdDgDimension> first = dimension(2, 0x700);
  OdSmartPtr<OdDgDimension> second = dimension(2, 0x701);
  associate(*first, 1, onElement(0x701));
  associate(*second, 1, onElement(0x700));
  ASSERT_EQ(reactorsFor(*second, first->elementId()), 1u);
  ASSERT_EQ(reactorsFor(*first, second->elementId()), 1u);

  HostRecompute recompute;
  recompute.pe->tellReactors = true;
  // The first one changes: the second follows, which the first follows in
  // turn; the chain ends where it started.
  first->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  OdDgElementEventBroadcast(*first, kDgEventModified);
  EXPECT_EQ(recompute.pe->calls, (std::vector<OdUInt64>{0x701, 0x700}));
  // A later change starts a chain of its own.
  recompute.pe->calls.clear();
  OdDgElementEventBroadcast(*second, kDgEventModified);
  EXPECT_EQ(recompute.pe->calls, (std::vector<OdUInt64>{0x700, 0x701}));
}

TEST_F(DimensionAssociations, EntriesForNoPointArePassedOverAndDroppedOnTheNextWrite)
{
  line(0x800);
  line(0x801);
  line(0x802);
  OdSmartPtr<OdDgDimension> d = dimension(2, 0x803);
  // One entry for point 1, one at the point count, one whose index is
  // negative as a signed value.
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> l = OdDgDepLinkageAssocPointIImpl::createObject();
  l->setAppId(10000);
  l->setAppValue(1);
  const std::pair<OdUInt32, OdUInt64> items[] = {{1, 0x800}, {2, 0x801}, {0xFFFFFFFFu, 0x802}};
  for (const auto& it : items)
  {
    OdDgDepAssocPointI item;
    item.association = onElement(it.second);
    item.pointIndex = it.first;
    l->append(item);
  }
  OdDgLinkageBytes data;
  l->getData(data);
  ASSERT_EQ(d->addRawLinkage(0x56D0, data.data(), data.size()), eOk);

  EXPECT_TRUE(d->getPoint(0).getDimAssoc().isNull());
  EXPECT_FALSE(d->getPoint(1).getDimAssoc().isNull());
  // Loading attaches the one reactor that names a point and tells of the
  // negative index.
  host->warnings.clear();
  d->afterLoad();
  ASSERT_EQ(host->warnings.size(), 1u);
  EXPECT_NE(host->warnings[0].find("negative point index"), std::string::npos);
  EXPECT_EQ(reactorsFor(*db->getElementId(0x800).openObject(), d->elementId()), 1u);
  EXPECT_EQ(reactorsFor(*db->getElementId(0x801).openObject(), d->elementId()), 0u);
  EXPECT_EQ(reactorsFor(*db->getElementId(0x802).openObject(), d->elementId()), 0u);

  // The next write of the associations keeps only the entry of point 1
  // and the one given now.
  associate(*d, 0, onElement(0x801));
  std::vector<OdUInt32> indices;
  for (const OdDgLinkageBytes* raw : d->linkages().linkages(0x56D0))
  {
    OdSmartPtr<OdDgDepLinkageAssocPointIImpl> back =
      OdDgDepLinkageAssocPointIImpl::cast(OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size()).get());
    ASSERT_FALSE(back.isNull());
    // The dimension's associated points are written under its application id with application value 1.
    EXPECT_EQ(back->getAppId(), 10000);
    EXPECT_EQ(back->getAppValue(), 1);
    for (OdUInt32 i = 0; i < back->getCount(); ++i)
      indices.push_back(back->getItemAt(i).pointIndex);
  }
  EXPECT_EQ(indices, (std::vector<OdUInt32>{0, 1}));
}

TEST_F(DimensionAssociations, LinkagesOfAnotherKindAreReportedOnceLoaded)
{
  OdSmartPtr<OdDgDimension> d = dimension(2, 0x900);
  host->warnings.clear();
  d->afterLoad();
  EXPECT_TRUE(host->warnings.empty());
  // An info sub-type linkage whose data is cut short does not read as an
  // info linkage.
  const OdUInt8 cut[] = {6, 0};
  ASSERT_EQ(d->addRawLinkage(0x56DE, cut, sizeof cut), eOk);
  d->afterLoad();
  ASSERT_EQ(host->warnings.size(), 1u);
  EXPECT_NE(host->warnings[0].find("of another kind"), std::string::npos);
  EXPECT_FALSE(d->kindRecord().hasInfoLinkage());
}
