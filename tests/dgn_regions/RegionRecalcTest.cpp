// Recalculation of regions from their boundary elements, its dispatch by
// region type, and the item reactors that start it when a boundary changes
// or is erased.
#include "RegionFixtures.h"

#include <algorithm>
#include <cmath>

#include "OdRxObjectImpl.h"
#include "OdGsDevice.h"
#include "geometry/DgArcElements.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"

using namespace regions;

namespace
{
constexpr double kPi = 3.141592653589793;

class DgRegionRecalc : public Fixture
{
protected:
  OdSmartPtr<OdDgArc3d> arc(const OdGePoint3d& centre, double primary, double secondary, double start, double sweep)
  {
    OdSmartPtr<OdDgArc3d> a = make<OdDgArc3d>();
    a->setOrigin(centre);
    a->setPrimaryAxis(primary);
    a->setSecondaryAxis(secondary);
    a->setStartAngle(start);
    a->setSweepAngle(sweep);
    return add(a);
  }
  // The region's single live child, which must be of class T.
  template <class T> OdSmartPtr<T> onlyChild(const OdDgElement& region)
  {
    const std::vector<OdDgElementPtr> c = liveChildren(region);
    EXPECT_EQ(c.size(), 1u);
    if (c.size() != 1)
      return OdSmartPtr<T>();
    OdSmartPtr<T> t(dynamic_cast<T*>(c.front().get()));
    EXPECT_FALSE(t.isNull()) << c.front()->isA()->name().c_str();
    return t;
  }
  static std::size_t regionReactorsOn(const OdDgElement& e, const OdDgElementId& region)
  {
    std::size_t n = 0;
    for (const OdDgElementReactorPtr& r : e.getReactors())
      if (auto* rr = dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
        n += rr->getRegionId() == region;
    return n;
  }
};

// A recalculation extension that records the operation it was asked for.
class RecordingPE : public OdDgAssocRegionRecalculatePE
{
public:
  std::string called;
  std::size_t idCount = 0;
  std::vector<OdGePoint3d> seeds;
  std::function<void()> during;
  bool answer(const char* what, std::size_t n)
  {
    called = what;
    idCount = n;
    if (during)
      during();
    return true;
  }
  bool recalculateByElements(OdDgGraphicsElement*, const std::vector<OdDgElementId>& ids) override
  {
    return answer("elements", ids.size());
  }
  bool recalculateBySeedPoints(OdDgGraphicsElement*, const std::vector<OdDgElementId>& ids,
                               const std::vector<OdGePoint3d>& s) override
  {
    seeds = s;
    return answer("seeds", ids.size());
  }
  bool recalculateType2(OdDgGraphicsElement*, const std::vector<OdDgElementId>& ids) override
  {
    return answer("type2", ids.size());
  }
  bool recalculateType3(OdDgGraphicsElement*, const std::vector<OdDgElementId>& ids) override
  {
    return answer("type3", ids.size());
  }
  bool recalculateType4(OdDgGraphicsElement*, const OdDgElementId&, const OdDgElementId&) override
  {
    return answer("type4", 2);
  }
};

// Puts a recording extension in place of the module's for one test.
class RecordingScope
{
public:
  RecordingScope()
  {
    for (OdRxClass* c : {OdDgAssocRegion2d::desc(), OdDgAssocRegion3d::desc()})
    {
      saved.push_back(c->getX(OdDgAssocRegionRecalculatePE::desc()));
      c->addX(OdDgAssocRegionRecalculatePE::desc(), pe.get());
    }
  }
  ~RecordingScope()
  {
    int i = 0;
    for (OdRxClass* c : {OdDgAssocRegion2d::desc(), OdDgAssocRegion3d::desc()})
      c->addX(OdDgAssocRegionRecalculatePE::desc(), saved[i++].get());
  }
  OdSmartPtr<RecordingPE> pe = OdRxObjectImpl<RecordingPE>::createObject();
  std::vector<OdRxObjectPtr> saved;
};
} // namespace

TEST_F(DgRegionRecalc, FourLinesInAnyOrderAndDirectionGiveOneClosedShape)
{
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}};
  for (const std::vector<int>& order : orders)
    for (bool reverseOne : {false, true})
    {
      const std::vector<OdDgElementId> rect = rectangle(0, 0, 4, 2);
      if (reverseOne)
      {
        OdSmartPtr<OdDgLine3d> l = OdDgLine3d::cast(rect[1].openObject().get());
        const OdGePoint3d s = l->getStartPoint();
        l->setStartPoint(l->getEndPoint());
        l->setEndPoint(s);
      }
      std::vector<OdDgElementId> listed;
      for (int i : order)
        listed.push_back(rect[i]);
      OdSmartPtr<OdDgAssocRegion3d> r = region3(listed);
      ASSERT_TRUE(r->recalculate());
      OdSmartPtr<OdDgShape3d> shape = onlyChild<OdDgShape3d>(*r);
      ASSERT_FALSE(shape.isNull());
      ASSERT_EQ(shape->getVerticesCount(), 5u);
      EXPECT_TRUE(shape->getVertexAt(4).isEqualTo(shape->getVertexAt(0)));
      double area = 0;
      ASSERT_EQ(shape->getArea(area), eOk);
      EXPECT_NEAR(std::fabs(area), 8.0, 1e-9);
      // No fill: the area is hidden behind its boundaries.
      EXPECT_TRUE(shape->getInvisibleFlag());
      EXPECT_EQ(regionReactorsOn(*shape, r->elementId()), 1u);
      // The boundary lines keep their own direction.
      if (reverseOne)
        EXPECT_TRUE(OdDgLine3d::cast(rect[1].openObject().get())->getStartPoint().isEqualTo(OdGePoint3d(4, 2, 0)));
    }
}

TEST_F(DgRegionRecalc, ClosedBoundariesOfEachKindBecomeTheirClosedElement)
{
  // A full circle becomes an ellipse with the arc's centre and axes.
  OdSmartPtr<OdDgArc3d> full = arc(OdGePoint3d(5, 6, 0), 3, 2, 0.3, 2 * kPi);
  OdSmartPtr<OdDgAssocRegion3d> r = region3({full->elementId()});
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgEllipse3d> ellipse = onlyChild<OdDgEllipse3d>(*r);
  ASSERT_FALSE(ellipse.isNull());
  EXPECT_TRUE(ellipse->getOrigin().isEqualTo(OdGePoint3d(5, 6, 0)));
  EXPECT_DOUBLE_EQ(ellipse->getPrimaryAxis(), 3.0);
  EXPECT_DOUBLE_EQ(ellipse->getSecondaryAxis(), 2.0);

  // Swept the other way it stays an arc.
  OdSmartPtr<OdDgAssocRegion3d> back = region3({arc(OdGePoint3d(), 1, 1, 0, -2 * kPi)->elementId()});
  ASSERT_TRUE(back->recalculate());
  EXPECT_FALSE(onlyChild<OdDgArc3d>(*back).isNull());

  // A closed line string becomes a shape; a two-point one cannot close.
  OdSmartPtr<OdDgLineString3d> ls = make<OdDgLineString3d>();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0), OdGePoint3d(0, 0, 0)})
    ls->addVertex(p);
  OdSmartPtr<OdDgAssocRegion3d> byString = region3({add(ls)->elementId()});
  ASSERT_TRUE(byString->recalculate());
  OdSmartPtr<OdDgShape3d> shape = onlyChild<OdDgShape3d>(*byString);
  ASSERT_FALSE(shape.isNull());
  EXPECT_EQ(shape->getVerticesCount(), 4u);

  // Two lines and a half circle: a complex shape of the three in order.
  OdSmartPtr<OdDgArc3d> half = arc(OdGePoint3d(), 1, 1, 0, kPi);
  const OdDgElementId l1 = line(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, -1, 0))->elementId();
  const OdDgElementId l2 = line(OdGePoint3d(1, 0, 0), OdGePoint3d(0, -1, 0))->elementId();
  OdSmartPtr<OdDgAssocRegion3d> mixed = region3({half->elementId(), l1, l2});
  ASSERT_TRUE(mixed->recalculate());
  OdSmartPtr<OdDgComplexShape> cs = onlyChild<OdDgComplexShape>(*mixed);
  ASSERT_FALSE(cs.isNull());
  const std::vector<OdDgElementPtr> members = cs->getMembers();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_TRUE(members[0]->isKindOf(OdDgArc3d::desc()));
  EXPECT_TRUE(members[1]->isKindOf(OdDgLine3d::desc()));
  OdGePoint3d s, e;
  ASSERT_EQ(cs->getStartPoint(s), eOk);
  ASSERT_EQ(cs->getEndPoint(e), eOk);
  EXPECT_TRUE(s.isEqualTo(e));

  // A 2D region makes a 2D shape of 2D lines.
  OdSmartPtr<OdDgAssocRegion2d> r2 = add(make<OdDgAssocRegion2d>());
  r2->setBoundaryIds({line2(OdGePoint2d(0, 0), OdGePoint2d(1, 0))->elementId(),
                      line2(OdGePoint2d(1, 0), OdGePoint2d(0, 1))->elementId(),
                      line2(OdGePoint2d(0, 1), OdGePoint2d(0, 0))->elementId()});
  ASSERT_TRUE(r2->recalculate());
  OdSmartPtr<OdDgShape2d> s2 = onlyChild<OdDgShape2d>(*r2);
  ASSERT_FALSE(s2.isNull());
  EXPECT_EQ(s2->getVerticesCount(), 4u);
}

TEST_F(DgRegionRecalc, SeveralLoopsGoIntoACellWhoseLaterMembersAreHoles)
{
  std::vector<OdDgElementId> ids = rectangle(0, 0, 1, 1);
  const std::vector<OdDgElementId> outer = rectangle(-5, -5, 5, 5);
  ids.insert(ids.end(), outer.begin(), outer.end());
  OdSmartPtr<OdDgAssocRegion3d> r = region3(ids);
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgCellHeader3d> cell = onlyChild<OdDgCellHeader3d>(*r);
  ASSERT_FALSE(cell.isNull());
  const std::vector<OdDgElementPtr> loops = liveChildren(*cell);
  ASSERT_EQ(loops.size(), 2u);
  // The order of the loops is that of the boundaries: the inner one first.
  OdSmartPtr<OdDgShape3d> first = OdDgShape3d::cast(loops[0].get());
  OdSmartPtr<OdDgShape3d> second = OdDgShape3d::cast(loops[1].get());
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_FALSE(first->getPropertyBit15());
  EXPECT_TRUE(second->getPropertyBit15());
  double a = 0;
  second->getArea(a);
  EXPECT_NEAR(std::fabs(a), 100.0, 1e-9);
}

TEST_F(DgRegionRecalc, OpenOrMissingBoundariesLeaveTheChildrenAsTheyWere)
{
  OdSmartPtr<OdDgAssocRegion3d> open = region3({line(OdGePoint3d(), OdGePoint3d(1, 0, 0))->elementId()});
  EXPECT_FALSE(open->recalculate());
  EXPECT_TRUE(liveChildren(*open).empty());

  OdSmartPtr<OdDgAssocRegion3d> none = region3({OdDgElementId(), OdDgElementId()});
  EXPECT_FALSE(none->recalculate());

  // Not a region at all.
  OdSmartPtr<OdDgAssocRegionRecalculatePE> pe = OdRxObjectImpl<OdDgAssocRegionRecalculatePE>::createObject();
  OdSmartPtr<OdDgLine3d> l = line(OdGePoint3d(), OdGePoint3d(1, 1, 0));
  EXPECT_FALSE(pe->recalculateByElements(l.get(), {l->elementId()}));
  EXPECT_FALSE(pe->recalculateByElements(nullptr, {}));
  EXPECT_FALSE(pe->recalculateType2(l.get(), {}));
}

TEST_F(DgRegionRecalc, ErasingABoundaryEndsCleanlyAndUnerasingItBuildsTheAreaAgain)
{
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 2, 2);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  ASSERT_TRUE(r->recalculate());
  const OdDgElementPtr areaObject = liveChildren(*r).front();
  const OdDgElementId area = areaObject->elementId();

  // The region hears of the erasure: the boundary leaves its list, the
  // outline no longer closes, and the area stays as it was.
  OdDgElementPtr side = rect[2].openObject();
  ASSERT_EQ(side->erase(true), eOk);
  side->notifyErasedState();
  std::vector<OdDgElementId> expected = {rect[0], rect[1], rect[3]};
  EXPECT_EQ(r->getBoundaryIds(), expected);
  ASSERT_EQ(liveChildren(*r).size(), 1u);
  EXPECT_EQ(liveChildren(*r).front()->elementId(), area);
  // Asked directly, it answers the same.
  EXPECT_FALSE(r->recalculate());
  EXPECT_FALSE(r->isRecalculating());

  // Back again: listed at the end, and the area is rebuilt.
  db->eraseElement(rect[2], false);
  side = rect[2].openObject();
  ASSERT_FALSE(side.isNull());
  side->notifyErasedState();
  expected.push_back(rect[2]);
  EXPECT_EQ(r->getBoundaryIds(), expected);
  const std::vector<OdDgElementPtr> now = liveChildren(*r);
  ASSERT_EQ(now.size(), 1u);
  // The rebuilt area is a new object under the old area's id.
  EXPECT_NE(now.front().get(), areaObject.get());
  EXPECT_EQ(now.front()->elementId(), area);
  EXPECT_FALSE(area.isErased());
}

TEST_F(DgRegionRecalc, TheNewAreaTakesTheFillOfTheOldOneAndReplacesEveryOldChild)
{
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 3, 3);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgShape3d> first = onlyChild<OdDgShape3d>(*r);
  const OdDgElementId firstId = first->elementId();
  ASSERT_TRUE(first->setFillColor(5, true));
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgShape3d> second = onlyChild<OdDgShape3d>(*r);
  ASSERT_FALSE(second.isNull());
  // One old child: the new area takes over its id, the old object leaves
  // the database.
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(second->elementId(), firstId);
  EXPECT_FALSE(firstId.isErased());
  EXPECT_EQ(second->ownerId(), r->elementId());
  EXPECT_FALSE(first->isDBRO());
  EXPECT_EQ(second->getFillType(), 1u);
  EXPECT_EQ(second->getFillColor(), 5u);
  EXPECT_FALSE(second->getInvisibleFlag());
  // The old child's reactor went over to the new one.
  EXPECT_EQ(regionReactorsOn(*second, r->elementId()), 1u);

  // Two old children: both go, their reactors with them.
  OdSmartPtr<OdDgLine3d> extra = line(OdGePoint3d(9, 9, 0), OdGePoint3d(10, 9, 0));
  r->add(extra.get());
  odDgAttachAssocRegionItemReactor(extra->elementId(), r->elementId());
  ASSERT_EQ(liveChildren(*r).size(), 2u);
  ASSERT_TRUE(r->recalculate());
  EXPECT_TRUE(second->elementId().isErased());
  EXPECT_TRUE(extra->elementId().isErased());
  EXPECT_EQ(regionReactorsOn(*extra, r->elementId()), 0u);
  OdSmartPtr<OdDgShape3d> third = onlyChild<OdDgShape3d>(*r);
  ASSERT_FALSE(third.isNull());
  EXPECT_EQ(regionReactorsOn(*third, r->elementId()), 1u);
  EXPECT_EQ(third->getFillColor(), 5u);
}

TEST_F(DgRegionRecalc, RecalculationIsDispatchedByRegionTypeAndNeverReentered)
{
  RecordingScope scope;
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 1, 1);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  const struct
  {
    OdUInt32 type;
    std::size_t boundaries;
    const char* called;
    bool answer;
  } cases[] = {{0, 4, "elements", true}, {1, 4, "seeds", true}, {2, 4, "type2", true}, {3, 4, "type3", true},
               {4, 3, "type2", true},    {4, 2, "type4", true}, {7, 4, "", false}};
  for (const auto& c : cases)
  {
    scope.pe->called.clear();
    r->setRegionType(c.type);
    r->setBoundaryIds(std::vector<OdDgElementId>(rect.begin(), rect.begin() + static_cast<long>(c.boundaries)));
    EXPECT_EQ(r->recalculate(), c.answer) << c.type;
    EXPECT_EQ(scope.pe->called, c.called) << c.type;
    EXPECT_FALSE(r->isRecalculating());
  }
  // 2D seed points reach the extension with z 0.
  OdSmartPtr<OdDgAssocRegion2d> r2 = add(make<OdDgAssocRegion2d>());
  r2->setRegionType(1);
  r2->setSeedPoints({OdGePoint2d(1, 2), OdGePoint2d(3, 4)});
  ASSERT_TRUE(r2->recalculate());
  EXPECT_EQ(scope.pe->seeds, (std::vector<OdGePoint3d>{OdGePoint3d(1, 2, 0), OdGePoint3d(3, 4, 0)}));

  // Asked again from inside its own recalculation, a region says no.
  r->setRegionType(0);
  bool inner = true;
  int calls = 0;
  scope.pe->during = [&] {
    ++calls;
    inner = r->recalculate();
  };
  EXPECT_TRUE(r->recalculate());
  EXPECT_FALSE(inner);
  EXPECT_EQ(calls, 1);
  // An extension that throws leaves the region able to recalculate again.
  scope.pe->during = [] { throw OdError(eInvalidInput); };
  EXPECT_EQ(errorOf([&] { r->recalculate(); }), eInvalidInput);
  EXPECT_FALSE(r->isRecalculating());
}

TEST_F(DgRegionRecalc, ReactorsAreAttachedOncePerRegionAndRecalculateWhenArmed)
{
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 1, 1);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  OdSmartPtr<OdDgAssocRegion3d> other = add(make<OdDgAssocRegion3d>());
  OdDgElementPtr side = rect[0].openObject();
  EXPECT_EQ(regionReactorsOn(*side, r->elementId()), 1u);
  odDgAttachAssocRegionItemReactor(rect[0], r->elementId());
  EXPECT_EQ(regionReactorsOn(*side, r->elementId()), 1u);
  odDgAttachAssocRegionItemReactor(rect[0], other->elementId());
  EXPECT_EQ(regionReactorsOn(*side, other->elementId()), 1u);
  odDgDetachAssocRegionItemReactor(rect[0], other->elementId());
  EXPECT_EQ(regionReactorsOn(*side, other->elementId()), 0u);
  EXPECT_EQ(regionReactorsOn(*side, r->elementId()), 1u);
  // Null ids change nothing.
  odDgAttachAssocRegionItemReactor(OdDgElementId(), r->elementId());
  odDgAttachAssocRegionItemReactor(rect[0], OdDgElementId());
  EXPECT_EQ(side->getReactors().size(), 1u);

  // New boundaries move the reactors.
  const std::vector<OdDgElementId> moved = rectangle(5, 5, 6, 6);
  r->setBoundaryIds(moved);
  EXPECT_EQ(regionReactorsOn(*side, r->elementId()), 0u);
  EXPECT_EQ(regionReactorsOn(*moved[0].openObject(), r->elementId()), 1u);

  // A changed boundary recalculates its region only once its reactor is armed.
  OdSmartPtr<OdDgLine3d> edge = OdDgLine3d::cast(moved[1].openObject().get());
  edge->notifyOnClose();
  ASSERT_TRUE(r->recalculate());
  const OdDgElementPtr before = liveChildren(*r).front();
  const OdDgElementId beforeId = before->elementId();
  edge->setGraphicsChangedFlag(true);
  edge->setModified(true);
  edge->notifyOnClose();
  // A new area object, under the id of the one it replaces.
  const OdDgElementPtr after = liveChildren(*r).front();
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(after->elementId(), beforeId);
}

TEST_F(DgRegionRecalc, AGroupedHoleMemberChangeDropsTheCellsShell)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
  OdSmartPtr<OdDgLine3d> member = make<OdDgLine3d>();
  cell->add(member.get());
  odDgAttachGroupedHoleItemReactor(member->elementId(), cell->elementId());
  odDgAttachGroupedHoleItemReactor(member->elementId(), cell->elementId());
  std::size_t n = 0;
  for (const OdDgElementReactorPtr& r : member->getReactors())
    n += dynamic_cast<OdDgGroupedHoleItemReactor*>(r.get()) != nullptr;
  EXPECT_EQ(n, 1u);
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  for (const OdDgElementReactorPtr& r : member->getReactors())
    r->modifiedGraphics(member.get());
  EXPECT_TRUE(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged);
  odDgDetachGroupedHoleItemReactor(member->elementId(), cell->elementId());
  for (const OdDgElementReactorPtr& r : member->getReactors())
    EXPECT_EQ(dynamic_cast<OdDgGroupedHoleItemReactor*>(r.get()), nullptr);
}

namespace
{
// Closes the given elements, changed, when the outermost transaction ends,
// as an editor does with what it kept open; counts what ran before.
class ClosingReactor : public OdDgTransactionReactor
{
public:
  std::vector<OdDgElementId> toClose;
  std::function<void()> atEnd;
  void beforeOutermostTransactionEnd(OdDgDatabase*) override
  {
    for (const OdDgElementId& id : toClose)
    {
      OdDgElementPtr e = id.openObject();
      e->setGraphicsChangedFlag(true);
      e->setModified(true);
      e->notifyOnClose();
    }
    if (atEnd)
      atEnd();
  }
};
} // namespace

// Boundaries closed while a transaction ends register their region; it is
// recalculated once, after all of them are closed. Outside that moment a
// closed boundary recalculates its region at once.
TEST_F(DgRegionRecalc, BoundariesClosedAtTheEndOfATransactionRecalculateTheirRegionOnce)
{
  RecordingScope scope;
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 1, 1);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  int calls = 0;
  scope.pe->during = [&] { ++calls; };
  // Armed as a recalculation by the module's extension leaves them.
  for (const OdDgElementId& id : rect)
    for (const OdDgElementReactorPtr& reactor : id.openObject()->getReactors())
      if (auto* item = dynamic_cast<OdDgAssocRegionItemReactor*>(reactor.get()))
        item->setArmed(true);
  OdDgElementPtr edge = rect[1].openObject();
  edge->setGraphicsChangedFlag(true);
  edge->setModified(true);
  edge->notifyOnClose();
  ASSERT_EQ(calls, 1);

  calls = 0;
  OdSmartPtr<ClosingReactor> closer = OdRxObjectImpl<ClosingReactor>::createObject();
  closer->toClose = {rect[0], rect[1], rect[2]};
  int callsWhileClosing = -1;
  std::size_t registered = 0;
  closer->atEnd = [&] {
    callsWhileClosing = calls;
    registered = db->numDeferredUpdates();
  };
  db->addTransactionReactor(closer.get());
  db->startTransaction();
  db->endTransaction();
  db->removeTransactionReactor(closer.get());
  EXPECT_EQ(callsWhileClosing, 0);
  EXPECT_EQ(registered, 1u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scope.pe->called, "elements");
  EXPECT_EQ(db->numDeferredUpdates(), 0u);
  EXPECT_FALSE(db->isCollectingDeferredUpdates());
}

namespace
{
class NoticeModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* parent) override { modified.push_back({d, parent}); }
};

class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};

std::size_t noticesOf(const NoticeModel& model, const OdGiDrawable* d)
{
  return static_cast<std::size_t>(std::count_if(model.modified.begin(), model.modified.end(),
                                                [d](const auto& n) { return n.first == d && !n.second; }));
}
} // namespace

TEST_F(DgRegionRecalc, TheNewAreaTakesTheBoundarysSymbologyButNotItsClass)
{
  const std::vector<OdDgElementId> ids = rectangle(0, 0, 2, 2);
  OdSmartPtr<OdDgLine3d> first = OdDgLine3d::cast(ids[0].openObject(kDgForWrite).get());
  first->setColorIndex(3);
  first->setLineWeight(4);
  ASSERT_EQ(first->setElementClass(2), eOk);
  first->downgradeOpen();
  OdSmartPtr<OdDgAssocRegion3d> r = region3(ids);
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgShape3d> shape = onlyChild<OdDgShape3d>(*r);
  ASSERT_FALSE(shape.isNull());
  EXPECT_EQ(shape->getColorIndex(), 3u);
  EXPECT_EQ(shape->getLineWeight(), 4u);
  EXPECT_EQ(shape->getLevelEntryId(), first->getLevelEntryId());
  EXPECT_EQ(shape->getElementClass(), 0u);
}

TEST_F(DgRegionRecalc, TheCellHoldingSeveralAreasSitsOnLevelZero)
{
  std::vector<OdDgElementId> ids = rectangle(0, 0, 1, 1);
  const std::vector<OdDgElementId> outer = rectangle(-5, -5, 5, 5);
  ids.insert(ids.end(), outer.begin(), outer.end());
  OdSmartPtr<OdDgAssocRegion3d> r = region3(ids);
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  ASSERT_FALSE(levels.isNull());
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Regions"), 0).get());
  ASSERT_FALSE(level.isNull());
  ASSERT_FALSE(levels->add(level.get()).isNull());
  r->setLevelEntryId(level->getEntryId(), false);
  ASSERT_NE(r->getLevelEntryId(), 0u);
  ASSERT_TRUE(r->recalculate());
  OdSmartPtr<OdDgCellHeader3d> cell = onlyChild<OdDgCellHeader3d>(*r);
  ASSERT_FALSE(cell.isNull());
  EXPECT_EQ(cell->getLevelEntryId(), 0u);
  // Its areas keep the level of their boundaries.
  for (const OdDgElementPtr& loop : liveChildren(*cell))
    EXPECT_EQ(loop->getLevelEntryId(), ids[0].openObject()->getLevelEntryId());
}

TEST_F(DgRegionRecalc, TheGraphicsSystemHearsOfARecalculatedRegion)
{
  const std::vector<OdDgElementId> rect = rectangle(0, 0, 1, 1);
  OdSmartPtr<OdDgAssocRegion3d> r = region3(rect);
  OdSmartPtr<NoticeModel> model = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> node = OdRxObjectImpl<NoticeNode>::createObject();
  node->owner = model.get();
  r->setGsNode(node.get());
  ASSERT_TRUE(r->recalculate());
  EXPECT_EQ(noticesOf(*model, r.get()), 1u);
  // A boundary that changes tells it again: once from the reactor, once
  // from the recalculation it starts, and once more from the area that
  // recalculation rebuilds, whose armed reactor hears it close as changed
  // (the recalculation that notice asks for is refused, as one already
  // runs).
  OdSmartPtr<OdDgLine3d> edge = OdDgLine3d::cast(rect[1].openObject().get());
  edge->notifyOnClose();
  edge->setGraphicsChangedFlag(true);
  edge->setModified(true);
  edge->notifyOnClose();
  EXPECT_EQ(noticesOf(*model, r.get()), 4u);
  // Without a model behind the node nobody is told, and nothing fails.
  node->owner = nullptr;
  ASSERT_TRUE(r->recalculate());
  EXPECT_EQ(noticesOf(*model, r.get()), 4u);
  r->setGsNode(nullptr);
}
