/*
 * Exercises OdDgSelectionSet: membership by element id or by subentity path, adding and removing
 * whole sets, and picking through a view. The fixture's database supplies the elements, while the
 * picking cases use a fake view that records the device points and mode it was asked for and
 * reports prepared chains of drawables. A pick travels from select() to the view, back through the
 * report callback chain by chain, and then up the owners of the picked element, so the expected
 * members follow from both the chain and the owners set up beforehand.
 */
#include <gtest/gtest.h>

#include "DgDatabase.h"
#include "DgModule.h"
#include "DgSelectionSet.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Members are built in the order declared and destroyed in reverse, so the module scope comes
// first and outlives the services and the database. Keep that order when adding members.
class SelectionSets : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // Without an owner argument the element gets a null owner id, which the picking cases use for an
  // element that does not lie under the model.
  OdDgElementId add(OdUInt64 handle, const OdDgElementId& owner = OdDgElementId())
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    return db->addElement(e.get(), handle, owner);
  }
  // The ids run from the outermost owner down to the element, and the last one is the member that
  // the path refines: {owner, a} counts for a, not for owner.
  static OdDgSubentityPath path(std::vector<OdDgElementId> ids, OdInt64 index)
  {
    OdDgSubentityPath p;
    p.ids = std::move(ids);
    p.type = OdDgSubentityPath::kEdgeSubentType;
    p.index = index;
    return p;
  }
};

// A view that reports chains it was given, and remembers what it was asked.
class FakeView : public OdDgSelectionView
{
public:
  OdGeMatrix3d toDevice;
  OdGeMatrix3d viewing;
  OdDgElementId root;
  // Each inner vector is one pick, ordered from the innermost drawable out to the root.
  std::vector<std::vector<OdDgPickedDrawable>> chains;
  bool asked = false;
  // Stays -1 until select() runs, a value that none of the modes checked below translates to.
  int modeAsked = -1;
  std::vector<std::pair<OdInt64, OdInt64>> pointsAsked;

  OdGeMatrix3d worldToDeviceMatrix() const override { return toDevice; }
  OdGeMatrix3d viewingMatrix() const override { return viewing; }
  OdDgElementId rootDrawableId() const override { return root; }
  void select(const std::vector<std::pair<OdInt64, OdInt64>>& pts, int mode,
              const std::function<bool(std::vector<OdDgPickedDrawable>&)>& report) override
  {
    asked = true;
    modeAsked = mode;
    pointsAsked = pts;
    // Chains go out by non-const reference, so flags that the callback writes can be read here
    // afterwards. The callback's answer is ignored and the remaining chains are still reported.
    for (auto& c : chains)
      report(c);
  }
};
} // namespace

TEST_F(SelectionSets, MembersKeepTheirFirstMethodAndOrder)
{
  const OdDgElementId a = add(0x100), b = add(0x101), c = add(0x102);
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  // The method can be any OdRxObject. The database is simply one that exists already, and only its
  // identity is compared.
  OdRxObjectPtr first(db.get());
  set->append(b, first.get());
  // A repeated append with a null method neither clears the stored method nor adds a second entry
  // for b.
  set->append(b, nullptr);
  set->append(std::vector<OdDgElementId>{a, c});
  EXPECT_EQ(set->numEntities(), 3u);
  EXPECT_EQ(set->method(b).get(), first.get());
  EXPECT_EQ(set->objectIdArray(), (std::vector<OdDgElementId>{b, a, c}));
  set->remove(a);
  EXPECT_EQ(set->objectIdArray(), (std::vector<OdDgElementId>{b, c}));
  EXPECT_FALSE(set->isMember(a));
  EXPECT_FALSE(set->method(a).get());
  // Non-members change nothing.
  set->remove(a);
  EXPECT_EQ(set->numEntities(), 2u);

  std::vector<OdDgElementId> walked;
  for (OdDgSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next())
    walked.push_back(it->objectId());
  EXPECT_EQ(walked, set->objectIdArray());
  OdDgSelectionSetIteratorPtr it = set->newIterator();
  // next() tells whether the iterator still stands on a member. With b and c in the set, the first
  // step lands on c, the second passes the end, and a third stays there.
  EXPECT_TRUE(it->next());
  EXPECT_FALSE(it->next());
  EXPECT_FALSE(it->next());
  // Past the end the iterator answers a null id and a count of zero instead of failing.
  EXPECT_TRUE(it->elementId().isNull());
  EXPECT_EQ(it->subentCount(), 0u);

  set->clear();
  EXPECT_EQ(set->numEntities(), 0u);
  EXPECT_TRUE(set->newIterator()->done());
}

TEST_F(SelectionSets, PathsRefineMembers)
{
  const OdDgElementId owner = add(0x100), a = add(0x101, owner), b = add(0x102);
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  set->append(a);
  // Here a is selected whole, with no paths stored, so a query for one of its edges is answered
  // with no.
  EXPECT_FALSE(set->isMember(path({owner, a}, 1)));
  set->append(path({owner, a}, 1));
  // An equal path is stored once: indexes 1, 1 and 2 leave two paths.
  set->append(path({owner, a}, 1));
  set->append(path({owner, a}, 2));
  EXPECT_TRUE(set->isMember(a));
  EXPECT_EQ(set->subentCount(a), 2u);
  OdDgSubentityPath got;
  EXPECT_TRUE(set->getSubentity(a, 1, got));
  // Paths keep the order they were appended in, so position 1 holds the path with index 2.
  // Position 2 equals the count and is refused.
  EXPECT_EQ(got.index, 2);
  EXPECT_FALSE(set->getSubentity(a, 2, got));
  EXPECT_FALSE(set->getSubentity(b, 0, got));
  // An empty path names no element and is ignored, so a remains the only member.
  set->append(OdDgSubentityPath());
  EXPECT_EQ(set->numEntities(), 1u);

  // Removing the last path removes the member; a path to a member selected
  // whole removes it too.
  set->remove(path({owner, a}, 9));
  // Index 9 was never added, so removing it must leave both stored paths alone.
  EXPECT_EQ(set->subentCount(a), 2u);
  set->remove(path({owner, a}, 1));
  set->remove(path({owner, a}, 2));
  EXPECT_FALSE(set->isMember(a));
  set->append(b);
  set->remove(path({b}, 5));
  EXPECT_FALSE(set->isMember(b));

  // Sets combine: members with their paths; removal of a set takes its paths
  // and then members left without any.
  OdDgSelectionSetPtr other = OdDgSelectionSet::createObject(db.get());
  other->append(path({owner, a}, 3));
  other->append(b);
  set->append(*other);
  EXPECT_EQ(set->subentCount(a), 1u);
  EXPECT_TRUE(set->isMember(b));
  set->remove(*other);
  EXPECT_EQ(set->numEntities(), 0u);
  // A set removed from itself empties it.
  set->append(*other);
  // The argument is the set being changed, so removal must not depend on walking the argument's
  // members while they are being erased.
  set->remove(*set);
  EXPECT_EQ(set->numEntities(), 0u);
}

TEST_F(SelectionSets, CreationNeedsADatabase)
{
  // The cast selects the overload that takes a database, since a bare nullptr would leave that to
  // overload resolution.
  EXPECT_THROW(OdDgSelectionSet::createObject(static_cast<OdDgDatabase*>(nullptr)), OdError);
  const OdDgElementId a = add(0x100);
  EXPECT_EQ(OdDgSelectionSet::createObject(a)->database(), db.get());
  EXPECT_THROW(OdDgSelectionSet::createObject(OdDgElementId()), OdError);
}

TEST_F(SelectionSets, ViewModesAndDevicePoints)
{
  const OdGeMatrix3d I;
  const std::vector<OdGePoint3d> ltr = {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)};
  const std::vector<OdGePoint3d> rtl = {OdGePoint3d(5, 5, 0), OdGePoint3d(0, 0, 0)};
  // A box takes its mode from its direction: x running from 0 to 5 gives 0, and from 5 to 0 gives
  // 1. A single point has no direction and throws.
  EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, ltr, I), 0);
  EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, rtl, I), 1);
  EXPECT_THROW(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, {OdGePoint3d()}, I), OdError);
  // Pairs of the mode passed in and the mode handed to the view. Values such as 9 and -1 give 1
  // instead of an error.
  const std::vector<std::pair<int, int>> modes = {{0, 16}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {9, 1}, {-1, 1}};
  for (const auto& m : modes)
    EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(m.first, ltr, I), m.second) << m.first;

  FakeView view;
  view.toDevice = OdGeMatrix3d::scaling(2.0);
  OdDgSelectionSet::select(db.get(), &view, {OdGePoint3d(10.25, -3.25, 0)}, OdDgSelectionSet::kPoint, 0, nullptr, 4);
  // A single point becomes two opposite corners, 4 device units either side of it: (21, -7) gives
  // (17, -11) and (25, -3).
  ASSERT_EQ(view.pointsAsked.size(), 2u);
  // 20.5 and -6.5 round away from zero.
  EXPECT_EQ(view.pointsAsked[0], std::make_pair(OdInt64(21 - 4), OdInt64(-7 - 4)));
  EXPECT_EQ(view.pointsAsked[1], std::make_pair(OdInt64(21 + 4), OdInt64(-7 + 4)));
  EXPECT_EQ(view.modeAsked, 16);

  // A fence of one point and a polygon of two ask nothing.
  FakeView idle;
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &idle, {OdGePoint3d()}, OdDgSelectionSet::kFence, 0, nullptr)->numEntities(), 0u);
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &idle, ltr, OdDgSelectionSet::kWPoly, 0, nullptr)->numEntities(), 0u);
  EXPECT_FALSE(idle.asked);
  // Without a view the result is a null pointer, unlike the empty set returned above for too few
  // points.
  EXPECT_FALSE(OdDgSelectionSet::select(db.get(), nullptr, ltr, 0, 0, nullptr).get());

  FakeView far;
  far.toDevice = OdGeMatrix3d::scaling(1e300);
  // The point (5, 5) scales to 5e300, a finite double far beyond the range of OdInt64, so it must
  // be refused before conversion.
  EXPECT_THROW(OdDgSelectionSet::select(db.get(), &far, ltr, OdDgSelectionSet::kWindow, 0, nullptr), OdError);
  // A filter must be a selection filter.
  EXPECT_THROW(OdDgSelectionSet::select(db.get(), &idle, ltr, OdDgSelectionSet::kWindow, 0, db.get()), OdError);
}

TEST_F(SelectionSets, PicksClimbToTheElementBelowTheRoot)
{
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  ASSERT_FALSE(root.isNull());
  const OdDgElementId cell = add(0x9001, root);
  const OdDgElementId inner = add(0x9002, cell);
  const OdDgElementId leaf = add(0x9003, inner);
  const OdDgElementId lone = add(0x9004, root);
  const OdDgElementId other = add(0x9005);
  FakeView view;
  view.chains = {
    {{leaf, 0}, {root, 0}},
    {{lone, 0}, {root, 0}},
    {{leaf, 0}, {other, 0}},   // not under the root: ignored
    {{OdDgElementId(), 0}, {root, 0}},
    {{root, 0}},               // the root itself
  };
  const std::vector<OdGePoint3d> box = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  OdDgSelectionSetPtr set = OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, nullptr);
  // The leaf climbs through inner to cell, which lies directly below the root, and lone is there
  // already. The last two chains together add just the root.
  EXPECT_EQ(set->objectIdArray(), (std::vector<OdDgElementId>{cell, lone, root}));
  // An accepted pick is marked in the view's own chain, while the ignored one keeps its zero.
  EXPECT_EQ(view.chains[0][0].flags, 1u);
  EXPECT_EQ(view.chains[2][0].flags, 0u);

  // A view whose first drawable is not the active model: whatever is picked
  // collapses onto that drawable.
  FakeView nested;
  nested.root = cell;
  nested.chains = {{{leaf, 0}, {inner, 0}, {cell, 0}}};
  set = OdDgSelectionSet::select(db.get(), &nested, box, OdDgSelectionSet::kWindow, 0, nullptr);
  EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{cell});
  // Nothing picked: nothing collapses.
  nested.chains.clear();
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &nested, box, OdDgSelectionSet::kWindow, 0, nullptr)->numEntities(), 0u);
}

TEST_F(SelectionSets, OwnerLoopsEndTheClimb)
{
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  ASSERT_FALSE(root.isNull());
  const OdDgElementId a = add(0x9001);
  const OdDgElementId b = add(0x9002, a);
  // The loop can only be closed afterwards, because b's id does not exist until a has been stored.
  a.openObject()->setOwnerId(b);
  FakeView view;
  view.chains = {{{b, 0}, {root, 0}}};
  // The loop a <-> b never reaches the root; the climb stops all the same.
  OdDgSelectionSetPtr set =
    OdDgSelectionSet::select(db.get(), &view, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}, OdDgSelectionSet::kWindow, 0, nullptr);
  // Only the count is checked; which of the two elements the climb stops at is left open.
  EXPECT_EQ(set->numEntities(), 1u);
}
