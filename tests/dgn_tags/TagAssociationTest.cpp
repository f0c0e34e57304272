// Tags associated with a host: the host's reactor, moving with the host
// exactly once whatever the order, the records of the tag's own moves in a
// transaction, and the host's erasure.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgElementReactor.h"
#include "geometry/DgLinearElements.h"
#include "tags/DgTagElements.h"
#include "OdError.h"

namespace
{
class TagAssociation : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    OdDgModelPtr model = db->getActiveModelId().safeOpenObject();
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setStartPoint(OdGePoint2d(0, 0));
    line->setEndPoint(OdGePoint2d(10, 0));
    model->addElement(line.get());
    host = line;
    tag = OdDgTagElement::createObject();
    tag->setString(L"T");
    tag->setRotation2d(0.0);
    tag->setOrigin(OdGePoint3d(5, 0, 0));
    model->addElement(tag.get());
    tag->setAssociation(host->elementId());
  }
  std::size_t reactorsOnHost() const
  {
    std::size_t n = 0;
    for (const OdDgElementReactorPtr& r : host->getReactors())
      n += dynamic_cast<OdDgTagAssociationReactor*>(r.get()) != nullptr;
    return n;
  }
  static OdGePoint3d drawnAt(const OdDgTagElement& t)
  {
    return t.isOffsetUsed() ? t.getOrigin() + t.getOffset() : t.getOrigin();
  }
  OdDgElementPtr host;
  OdDgTagElementPtr tag;
};

TEST_F(TagAssociation, TheHostCarriesOneReactorForItsTag)
{
  EXPECT_EQ(tag->getAssociatedElementId(), host->elementId());
  EXPECT_EQ(reactorsOnHost(), 1u);
  tag->attachAssociationReactor();
  tag->setAssociation(host->elementId());
  EXPECT_EQ(reactorsOnHost(), 1u);
  tag->setAssociation(OdDgElementId());
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(reactorsOnHost(), 0u);
}

TEST_F(TagAssociation, MovingTheTagAloneKeepsItsOriginOnTheHost)
{
  db->startTransaction();
  tag->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 3, 0)));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(5, 0, 0));
  EXPECT_TRUE(tag->isOffsetUsed());
  EXPECT_EQ(drawnAt(*tag), OdGePoint3d(5, 3, 0));
  EXPECT_EQ(tag->pendingTransformCount(), 1u);
  EXPECT_TRUE(tag->hasTransactionReactor());
  db->endTransaction();
  EXPECT_EQ(tag->pendingTransformCount(), 0u);
  EXPECT_FALSE(tag->hasTransactionReactor());
}

TEST_F(TagAssociation, OutsideATransactionNoRecordsArise)
{
  tag->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(5, 0, 0));
  EXPECT_EQ(drawnAt(*tag), OdGePoint3d(6, 0, 0));
  EXPECT_EQ(tag->pendingTransformCount(), 0u);
  EXPECT_FALSE(tag->hasTransactionReactor());
}

TEST_F(TagAssociation, ATagAndItsHostMovedTogetherMoveOnceInEitherOrder)
{
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(2, 5, 0));
  for (bool tagFirst : {true, false})
  {
    const OdGePoint3d before = drawnAt(*tag);
    db->startTransaction();
    if (tagFirst)
    {
      tag->transformBy(move);
      host->transformBy(move);
    }
    else
    {
      host->transformBy(move);
      tag->transformBy(move);
    }
    EXPECT_EQ(drawnAt(*tag), before + OdGeVector3d(2, 5, 0)) << tagFirst;
    db->endTransaction();
  }
}

TEST_F(TagAssociation, MovingTheHostAloneTakesTheTagAlong)
{
  db->startTransaction();
  host->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 0)) * OdGeMatrix3d::translation(OdGeVector3d(4, 0, 0)));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(9, 0, 0));
  db->endTransaction();
}

TEST_F(TagAssociation, WithTheSwitchOffHostsDoNotTellTheirTags)
{
  services->setNotifyTagAssociations(false);
  db->startTransaction();
  host->transformBy(OdGeMatrix3d::translation(OdGeVector3d(4, 0, 0)));
  tag->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 1, 0)));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(5, 0, 0));
  EXPECT_EQ(tag->pendingTransformCount(), 0u);
  db->endTransaction();
  services->setNotifyTagAssociations(true);
}

TEST_F(TagAssociation, ErasingTheHostInATransactionDropsTheAssociation)
{
  const OdGePoint3d before = drawnAt(*tag);
  db->startTransaction();
  host->erase(true);
  db->endTransaction();
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(drawnAt(*tag), before);
  EXPECT_EQ(reactorsOnHost(), 0u);
}

TEST_F(TagAssociation, AnErasureOutsideATransactionLeavesTheTagAsItWas)
{
  const OdDgLinkageBytes linkagesBefore = tag->recordBytes();
  host->erase(true);
  EXPECT_EQ(tag->getAssociatedElementId(), host->elementId());
  EXPECT_EQ(tag->recordBytes(), linkagesBefore);
}
} // namespace

namespace
{
TEST_F(TagAssociation, ATagOpenForReadStillHearsItsHost)
{
  tag->setOpenMode(kDgForRead);
  db->startTransaction();
  host->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0)));
  db->endTransaction();
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(6, 1, 0));
  EXPECT_EQ(tag->openMode(), kDgForRead);
  db->startTransaction();
  host->erase(true);
  db->endTransaction();
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
}
} // namespace

namespace
{
TEST_F(TagAssociation, RemovingTheLinkagesByHandTakesTheReactorOffTheHost)
{
  ASSERT_EQ(reactorsOnHost(), 1u);
  tag->removeLinkages(0x56D0);
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(reactorsOnHost(), 0u);
}
} // namespace
