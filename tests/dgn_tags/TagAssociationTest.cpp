// Tags associated with a host: the host's reactor, moving with the host
// exactly once whatever the order, the records of the tag's own moves in a
// transaction, and the host's erasure.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgElementReactor.h"
#include "elements/DgElementUndo.h"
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
  // The record as the tag stores it (its linkages included).
  static OdDgByteArray storedRecord(const OdDgElement& e)
  {
    OdDgByteArray record;
    e.writeRecord(record);
    return record;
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
  // The origin goes to the host's anchor for it: of the line's two ends,
  // as near as each other, the first.
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(0, 0, 0));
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
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(0, 0, 0));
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
  services->setAssociationUpdateFlag(false);
  db->startTransaction();
  host->transformBy(OdGeMatrix3d::translation(OdGeVector3d(4, 0, 0)));
  tag->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 1, 0)));
  // Only the tag's own move reached it; its origin is the moved host's end
  // nearest to it.
  EXPECT_EQ(drawnAt(*tag), OdGePoint3d(5, 1, 0));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(4, 0, 0));
  EXPECT_EQ(tag->pendingTransformCount(), 0u);
  db->endTransaction();
  services->setAssociationUpdateFlag(true);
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

TEST_F(TagAssociation, AnErasureOutsideATransactionDropsTheAssociationToo)
{
  const OdGePoint3d before = drawnAt(*tag);
  ASSERT_EQ(tag->getAssociatedElementId(), host->elementId());
  host->erase(true);
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(drawnAt(*tag), before);
  EXPECT_EQ(reactorsOnHost(), 0u);
}

TEST_F(TagAssociation, UndoingAnErasureOutsideATransactionGivesTheTagItsHostBack)
{
  const OdDgByteArray recordBefore = storedRecord(*tag);
  const OdDgElementId hostId = host->elementId();
  OdDgUndoRecorder undo;
  ASSERT_EQ(host->erase(true, &undo), eOk);
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(reactorsOnHost(), 0u);
  // The erasure and the tag's change: one record each.
  EXPECT_EQ(undo.size(), 2u);
  undo.undoAll();
  EXPECT_FALSE(hostId.isErased());
  EXPECT_EQ(storedRecord(*tag), recordBefore);
  EXPECT_EQ(tag->getAssociatedElementId(), hostId);
  EXPECT_EQ(reactorsOnHost(), 1u);
  // The host tells the tag again: erasing it once more dissociates it.
  ASSERT_EQ(host->erase(true, &undo), eOk);
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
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

namespace
{
// A host changed inside a transaction, closed: the tag's origin follows
// the host's anchor and the text the origin.
TEST_F(TagAssociation, AHostChangedAndClosedInATransactionTakesTheOriginAlong)
{
  const OdDgElementId hostId = host->elementId();
  tag->setOrigin(OdGePoint3d(14, 0, 0));
  tag->setOffset(OdGeVector3d(0, 2, 0));
  tag->setOffsetUsed(true);
  host.release();
  db->startTransaction();
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::cast(hostId.openObject().get());
    line->setEndPoint(OdGePoint2d(20, 5));
    line->downgradeOpen();
  }
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(20, 5, 0));
  EXPECT_EQ(tag->getOffset(), OdGeVector3d(0, 2, 0));
  db->endTransaction();
  // Outside a transaction a change of the host leaves the tag.
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::cast(hostId.openObject().get());
    line->setEndPoint(OdGePoint2d(30, 0));
    line->downgradeOpen();
  }
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(20, 5, 0));
}

// Associated keeping its position, the tag's origin goes to the host's
// anchor and the text stays where it was drawn.
TEST_F(TagAssociation, KeepingThePositionPinsTheOriginAndLeavesTheText)
{
  OdDgModelPtr model = db->getActiveModelId().safeOpenObject();
  OdSmartPtr<OdDgLine2d> other = OdDgLine2d::createObject();
  other->setStartPoint(OdGePoint2d(100, 100));
  other->setEndPoint(OdGePoint2d(110, 100));
  model->addElement(other.get());
  tag->setOrigin(OdGePoint3d(108, 103, 0));
  tag->setOffsetUsed(false);
  tag->setAssociatedElement(other->elementId(), true);
  EXPECT_EQ(tag->getAssociatedElementId(), other->elementId());
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(110, 100, 0));
  EXPECT_TRUE(tag->isOffsetUsed());
  EXPECT_EQ(drawnAt(*tag), OdGePoint3d(108, 103, 0));
  // Without keeping it, the origin stays as it is.
  tag->setOrigin(OdGePoint3d(1, 1, 0));
  tag->setOffsetUsed(false);
  tag->setAssociatedElement(host->elementId(), false);
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(1, 1, 0));
  EXPECT_FALSE(tag->isOffsetUsed());
}
} // namespace

#include "cells/DgCellHeaderElements.h"
#include "linkages/DgElementAnchorPoint.h"
#include "text/DgTextElements.h"

namespace
{
// Each class's characteristic point for a point near it.
TEST(ElementAnchorPoint, EachClassAnswersItsPointNearestTheOneGiven)
{
  OdDgModuleScope module;
  const OdGePoint3d near(9, 1, 7);
  OdSmartPtr<OdDgLine2d> line2 = OdDgLine2d::createObject();
  line2->setStartPoint(OdGePoint2d(0, 0));
  line2->setEndPoint(OdGePoint2d(10, 0));
  OdSmartPtr<OdDgLine3d> line3 = OdDgLine3d::createObject();
  line3->setStartPoint(OdGePoint3d(0, 0, 0));
  line3->setEndPoint(OdGePoint3d(10, 0, 8));
  OdSmartPtr<OdDgLineString2d> string2 = OdDgLineString2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(5, 5), OdGePoint2d(8, 2), OdGePoint2d(20, 0)})
    string2->addVertex(p);
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  text->setText(L"A");
  text->setOrigin(OdGePoint3d(3, 4, 0));
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  cell->setOrigin(OdGePoint3d(1, 2, 3));
  struct Case
  {
    const char* what;
    const OdDgElement* element;
    OdGePoint3d expected;
  };
  const Case cases[] = {
      {"2D line: the nearer end, flat", line2.get(), OdGePoint3d(10, 0, 0)},
      {"3D line: the nearer end", line3.get(), OdGePoint3d(10, 0, 8)},
      {"line string: the nearest vertex", string2.get(), OdGePoint3d(8, 2, 0)},
      {"text: its origin", text.get(), OdGePoint3d(3, 4, 0)},
      {"cell: its origin", cell.get(), OdGePoint3d(1, 2, 3)},
      {"no element: the point given", nullptr, near},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odDgGetElementAnchorPoint(c.element, near), c.expected) << c.what;
  // A class without such a point answers the point given.
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  EXPECT_EQ(odDgGetElementAnchorPoint(set.get(), near), near);
}
} // namespace

namespace
{
// A tag that names its host before it joins a model puts its reactor on
// the host as it joins.
TEST_F(TagAssociation, ATagAddedToAModelPutsItsReactorOnItsHost)
{
  OdDgTagElementPtr later = OdDgTagElement::createObject();
  later->setString(L"L");
  later->setAssociation(host->elementId());
  ASSERT_EQ(reactorsOnHost(), 1u);
  OdDgModelPtr model = db->getActiveModelId().safeOpenObject();
  model->addElement(later.get());
  EXPECT_EQ(reactorsOnHost(), 2u);
  db->startTransaction();
  host->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 4, 0)));
  db->endTransaction();
  EXPECT_EQ(later->getOrigin(), OdGePoint3d(0, 4, 0));
}
} // namespace
