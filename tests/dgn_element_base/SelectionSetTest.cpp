#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "elements/DgSelectionSet.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdError.h"
#include "../dgn_testkit/ErrorOf.h"
#include "OdGsDevice.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

namespace
{
class SelectionSets : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  OdDgElementId add(OdUInt64 handle, const OdDgElementId& owner = OdDgElementId())
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    return db->addElement(e.get(), handle, owner);
  }
  static OdDgSubentityPath path(std::vector<OdDgElementId> ids, OdInt64 index)
  {
    OdDgSubentityPath p;
    p.ids = std::move(ids);
    p.type = OdDgSubentityPath::kEdgeSubentType;
    p.index = index;
    return p;
  }
};

// One drawable of a picked chain (leaf first) and the marks the reactor left
// on it.
struct Picked
{
  OdDgElementId id;
  OdUInt32 flags = 0;
};

// A view of the kit that reports the chains it was given, each leaf first,
// and remembers what it was asked.
class FakeViewBase : public OdGsBaseVectorizeView
{
public:
  OdGeMatrix3d toDevice;
  OdGeMatrix3d viewing;
  std::vector<std::vector<Picked>> chains;
  bool asked = false;
  int modeAsked = -1;
  std::vector<std::pair<OdInt64, OdInt64>> pointsAsked;
  std::vector<bool> answers;
  OdUInt32 pathAnswer = 0;

  // The view's first drawable stands for the root of its picks.
  void setRoot(const OdDgElementId& id) { m_root = OdGiDrawablePtr(id.openObject().get()); }

  OdGeMatrix3d worldToDeviceMatrix() const override { return toDevice; }
  OdGeMatrix3d viewingMatrix() const override { return viewing; }
  OdUInt32 numDrawables() const override { return m_root.get() ? 1 : 0; }
  OdGiDrawable* drawableAt(OdUInt32 index) const override { return index == 0 ? m_root.get() : nullptr; }
  void select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor, SelectionMode mode) override
  {
    asked = true;
    modeAsked = mode;
    pointsAsked.clear();
    for (int i = 0; i < numPoints; ++i)
      pointsAsked.emplace_back(points[i].x, points[i].y);
    for (std::vector<Picked>& chain : chains)
    {
      if (chain.empty())
        continue;
      std::vector<OdGiDrawableDesc> descs(chain.size());
      for (std::size_t i = 0; i < chain.size(); ++i)
      {
        descs[i].persistId = odDgGenericId(chain[i].id);
        descs[i].pParent = i + 1 < chain.size() ? &descs[i + 1] : nullptr;
      }
      answers.push_back(reactor->selected(descs[0]));
      for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i].flags = descs[i].nDrawableFlags;
    }
    struct Node : OdGiPathNode
    {
      const OdGiPathNode* parentNode() const override { return nullptr; }
      OdDbStub* persistentDrawableId() const override { return nullptr; }
      const OdGiDrawable* transientDrawable() const override { return nullptr; }
    } node;
    pathAnswer = reactor->selected(node, *this);
  }

private:
  OdGiDrawablePtr m_root;
};
typedef OdRxObjectImpl<FakeViewBase> FakeView;
} // namespace

TEST_F(SelectionSets, MembersKeepTheirFirstMethodAndOrder)
{
  const OdDgElementId a = add(0x100), b = add(0x101), c = add(0x102);
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  OdRxObjectPtr first(db.get());
  set->append(b, first.get());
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
  {
    // The generic id is the element's stub.
    walked.push_back(odDgElementIdOf(it->objectId()));
    EXPECT_EQ(walked.back(), it->elementId());
  }
  EXPECT_EQ(walked, set->objectIdArray());
  OdDgSelectionSetIteratorPtr it = set->newIterator();
  EXPECT_TRUE(it->next());
  EXPECT_FALSE(it->next());
  EXPECT_FALSE(it->next());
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
  EXPECT_FALSE(set->isMember(path({owner, a}, 1)));
  set->append(path({owner, a}, 1));
  set->append(path({owner, a}, 1));
  set->append(path({owner, a}, 2));
  EXPECT_TRUE(set->isMember(a));
  EXPECT_EQ(set->subentCount(a), 2u);
  OdDgSubentityPath got;
  EXPECT_TRUE(set->getSubentity(a, 1, got));
  EXPECT_EQ(got.index, 2);
  EXPECT_FALSE(set->getSubentity(a, 2, got));
  EXPECT_FALSE(set->getSubentity(b, 0, got));
  set->append(OdDgSubentityPath());
  EXPECT_EQ(set->numEntities(), 1u);

  // Removing the last path removes the member; a path to a member selected
  // whole removes it too.
  set->remove(path({owner, a}, 9));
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
  set->remove(*set);
  EXPECT_EQ(set->numEntities(), 0u);
}

TEST_F(SelectionSets, CreationNeedsADatabase)
{
  EXPECT_THROW(OdDgSelectionSet::createObject(static_cast<OdDgDatabase*>(nullptr)), OdError);
  const OdDgElementId a = add(0x100);
  EXPECT_EQ(OdDgSelectionSet::createObject(a)->database(), db.get());
  // The id's own safe open decides, and its error is the one given.
  OdDgElementStub empty;
  empty.database = db.get();
  struct Case
  {
    const char* what;
    OdDgElementId id;
    OdResult code;
  } cases[] = {
      {"null id", OdDgElementId(), eNullObjectId},
      {"stub without an element", OdDgElementId(&empty), eWasErased},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dgntest::errorOf([&] { OdDgSelectionSet::createObject(c.id); }), c.code) << c.what;
  ASSERT_EQ(a.openObject()->erase(true), eOk);
  EXPECT_EQ(dgntest::errorOf([&] { OdDgSelectionSet::createObject(a); }), eWasErased);
}

TEST_F(SelectionSets, ViewModesAndDevicePoints)
{
  const OdGeMatrix3d I;
  const std::vector<OdGePoint3d> ltr = {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)};
  const std::vector<OdGePoint3d> rtl = {OdGePoint3d(5, 5, 0), OdGePoint3d(0, 0, 0)};
  EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, ltr, I), 0);
  EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, rtl, I), 1);
  EXPECT_THROW(OdDgSelectionSet::viewSelectionMode(OdDgSelectionSet::kBox, {OdGePoint3d()}, I), OdError);
  const std::vector<std::pair<int, int>> modes = {{0, 16}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {9, 1}, {-1, 1}};
  for (const auto& m : modes)
    EXPECT_EQ(OdDgSelectionSet::viewSelectionMode(m.first, ltr, I), m.second) << m.first;

  FakeView view;
  view.toDevice = OdGeMatrix3d::scaling(2.0);
  // The host's pick box: 3 unless set.
  for (OdUInt16 w : {OdUInt16(3), OdUInt16(4)})
  {
    if (w != 3)
      services->setPICKBOX(w);
    EXPECT_EQ(services->getPICKBOX(), w);
    OdDgSelectionSet::select(db.get(), &view, {OdGePoint3d(10.25, -3.25, 0)}, OdDgSelectionSet::kPoint, 0, nullptr);
    ASSERT_EQ(view.pointsAsked.size(), 2u);
    // 20.5 and -6.5 round away from zero.
    EXPECT_EQ(view.pointsAsked[0], std::make_pair(OdInt64(21 - w), OdInt64(-7 - w)));
    EXPECT_EQ(view.pointsAsked[1], std::make_pair(OdInt64(21 + w), OdInt64(-7 + w)));
    EXPECT_EQ(view.modeAsked, 16);
  }

  // A fence of one point and a polygon of two ask nothing.
  FakeView idle;
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &idle, {OdGePoint3d()}, OdDgSelectionSet::kFence, 0, nullptr)->numEntities(), 0u);
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &idle, ltr, OdDgSelectionSet::kWPoly, 0, nullptr)->numEntities(), 0u);
  EXPECT_FALSE(idle.asked);
  EXPECT_FALSE(OdDgSelectionSet::select(db.get(), nullptr, ltr, 0, 0, nullptr).get());

  FakeView far;
  far.toDevice = OdGeMatrix3d::scaling(1e300);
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
  EXPECT_EQ(set->objectIdArray(), (std::vector<OdDgElementId>{cell, lone, root}));
  EXPECT_EQ(view.chains[0][0].flags, 1u);
  EXPECT_EQ(view.chains[2][0].flags, 0u);
  // The node below the top is marked, the top itself only when it is all
  // there is.
  EXPECT_EQ(view.chains[0][1].flags, 0u);
  EXPECT_EQ(view.chains[4][0].flags, 1u);
  // Every chain below a top goes on; a top alone ends its chain.
  EXPECT_EQ(view.answers, (std::vector<bool>{true, true, true, true, false}));
  // Picks by path are not taken.
  EXPECT_EQ(view.pathAnswer, 0x80000000u);

  // A pick at a point marks for the point as well.
  FakeView point;
  point.chains = {{{lone, 0}, {root, 0}}};
  set = OdDgSelectionSet::select(db.get(), &point, {OdGePoint3d()}, OdDgSelectionSet::kPoint, 0, nullptr);
  EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{lone});
  EXPECT_EQ(point.chains[0][0].flags, 0x21u);

  // A view whose first drawable is not the active model: whatever is picked
  // collapses onto that drawable.
  FakeView nested;
  nested.setRoot(cell);
  nested.chains = {{{leaf, 0}, {inner, 0}, {cell, 0}}};
  set = OdDgSelectionSet::select(db.get(), &nested, box, OdDgSelectionSet::kWindow, 0, nullptr);
  EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{cell});
  // Nothing picked: nothing collapses.
  nested.chains.clear();
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &nested, box, OdDgSelectionSet::kWindow, 0, nullptr)->numEntities(), 0u);
}

TEST_F(SelectionSets, APickInAReferencesOwnViewIsOfTheAttachment)
{
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  const OdDgElementId attachment = add(0x9001, root);
  OdDgElementPtr layout = db->getReferenceLayout(attachment);
  ASSERT_TRUE(layout.get());
  const OdDgElementId picked = add(0x9002, layout->elementId());
  FakeView view;
  view.setRoot(layout->elementId());
  view.chains = {{{picked, 0}, {layout->elementId(), 0}}};
  const std::vector<OdGePoint3d> box = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  OdDgSelectionSetPtr set = OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, nullptr);
  EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{attachment});
  EXPECT_FALSE(set->method(attachment).get());
  // It is the id the layout carries that stands for the pick, not the
  // layout's owner.
  const OdDgElementId other = add(0x9003, root);
  OdDgReferenceLayout* carrier = dynamic_cast<OdDgReferenceLayout*>(layout.get());
  ASSERT_TRUE(carrier);
  carrier->setReferencedId(other);
  set = OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, nullptr);
  EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{other});
  carrier->setReferencedId(attachment);
  // Nothing picked: nothing at all, not the attachment either.
  view.chains.clear();
  EXPECT_EQ(OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, nullptr)->numEntities(), 0u);
}

TEST_F(SelectionSets, OwnerLoopsEndTheClimb)
{
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  ASSERT_FALSE(root.isNull());
  const OdDgElementId a = add(0x9001);
  const OdDgElementId b = add(0x9002, a);
  a.openObject()->storeOwnerId(b);
  FakeView view;
  view.chains = {{{b, 0}, {root, 0}}};
  // The loop a <-> b never reaches the root; the climb stops all the same.
  OdDgSelectionSetPtr set =
    OdDgSelectionSet::select(db.get(), &view, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}, OdDgSelectionSet::kWindow, 0, nullptr);
  EXPECT_EQ(set->numEntities(), 1u);
}

namespace
{
// One step on a set: append or remove an id or a path (ids by index into the
// test's elements; a path ends at its last index), then what the set holds.
struct Step
{
  enum Op
  {
    kAppendId,
    kAppendPath,
    kRemoveId,
    kRemovePath
  } op;
  std::vector<int> ids;
  OdInt64 index;
};
struct SequenceCase
{
  const char* name;
  std::vector<Step> steps;
  std::vector<int> order;          // members in order
  std::vector<OdUInt32> subents;   // paths of each member, in that order
};
} // namespace

TEST_F(SelectionSets, SequencesOfAppendsAndRemovesAsATable)
{
  const OdDgElementId e[4] = {add(0x200), add(0x201), add(0x202), add(0x203)};
  const SequenceCase cases[] = {
    {"append twice keeps one member", {{Step::kAppendId, {1}, 0}, {Step::kAppendId, {1}, 0}}, {1}, {0}},
    {"order of first appends",
     {{Step::kAppendId, {2}, 0}, {Step::kAppendId, {0}, 0}, {Step::kAppendId, {3}, 0}, {Step::kAppendId, {2}, 0}},
     {2, 0, 3},
     {0, 0, 0}},
    {"remove keeps the order of the rest",
     {{Step::kAppendId, {0}, 0}, {Step::kAppendId, {1}, 0}, {Step::kAppendId, {2}, 0}, {Step::kRemoveId, {1}, 0}},
     {0, 2},
     {0, 0}},
    {"a path to a member selected whole adds the path",
     {{Step::kAppendId, {1}, 0}, {Step::kAppendPath, {0, 1}, 4}},
     {1},
     {1}},
    {"equal paths are one", {{Step::kAppendPath, {0, 1}, 4}, {Step::kAppendPath, {0, 1}, 4}}, {1}, {1}},
    {"paths differing in their chain are two", {{Step::kAppendPath, {0, 1}, 4}, {Step::kAppendPath, {2, 1}, 4}}, {1}, {2}},
    {"removing the only path removes the member",
     {{Step::kAppendPath, {0, 1}, 4}, {Step::kAppendId, {3}, 0}, {Step::kRemovePath, {0, 1}, 4}},
     {3},
     {0}},
    {"removing a path that is not there changes nothing",
     {{Step::kAppendPath, {0, 1}, 4}, {Step::kRemovePath, {0, 1}, 5}},
     {1},
     {1}},
    {"any path removes a member selected whole", {{Step::kAppendId, {2}, 0}, {Step::kRemovePath, {3, 2}, 9}}, {}, {}},
    {"an empty path does nothing",
     {{Step::kAppendId, {2}, 0}, {Step::kAppendPath, {}, 0}, {Step::kRemovePath, {}, 0}},
     {2},
     {0}},
    {"removing a non-member does nothing", {{Step::kAppendId, {0}, 0}, {Step::kRemoveId, {3}, 0}}, {0}, {0}},
    {"a removed member appended again goes last",
     {{Step::kAppendId, {0}, 0}, {Step::kAppendId, {1}, 0}, {Step::kRemoveId, {0}, 0}, {Step::kAppendId, {0}, 0}},
     {1, 0},
     {0, 0}},
  };
  for (const SequenceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
    for (const Step& s : c.steps)
    {
      std::vector<OdDgElementId> ids;
      for (int i : s.ids)
        ids.push_back(e[i]);
      switch (s.op)
      {
      case Step::kAppendId: set->append(ids.front()); break;
      case Step::kRemoveId: set->remove(ids.front()); break;
      case Step::kAppendPath: set->append(path(ids, s.index)); break;
      case Step::kRemovePath: set->remove(path(ids, s.index)); break;
      }
    }
    std::vector<OdDgElementId> expected;
    for (int i : c.order)
      expected.push_back(e[i]);
    EXPECT_EQ(set->objectIdArray(), expected);
    EXPECT_EQ(set->numEntities(), expected.size());
    // The iterator walks the same members with the same paths.
    std::size_t at = 0;
    for (OdDgSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next(), ++at)
    {
      ASSERT_LT(at, expected.size());
      EXPECT_EQ(it->elementId(), expected[at]);
      EXPECT_TRUE(set->isMember(expected[at]));
      EXPECT_EQ(it->subentCount(), c.subents[at]);
      EXPECT_EQ(set->subentCount(expected[at]), c.subents[at]);
      OdDgSubentityPath got;
      for (OdUInt32 k = 0; k < c.subents[at]; ++k)
      {
        ASSERT_TRUE(it->getSubentity(k, got));
        EXPECT_TRUE(set->isMember(got));
        EXPECT_EQ(got.ids.back(), expected[at]);
      }
      EXPECT_FALSE(it->getSubentity(c.subents[at], got));
    }
    EXPECT_EQ(at, expected.size());
  }
}

TEST_F(SelectionSets, AnIteratorOutlivesChangesOfItsSet)
{
  const OdDgElementId a = add(0x300), b = add(0x301);
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  OdRxObjectPtr how(db.get());
  set->append(a, how.get());
  set->append(b, how.get());
  OdDgSelectionSetIteratorPtr it = set->newIterator();
  set->clear();
  // It walks the members as they were; what is gone has no method or paths.
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->elementId(), a);
  EXPECT_FALSE(it->method().get());
  EXPECT_EQ(it->subentCount(), 0u);
  EXPECT_TRUE(it->next());
  EXPECT_EQ(it->elementId(), b);
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
  // The iterator holds its set: dropping the caller's reference frees nothing
  // it still reads.
  OdDgSelectionSetIteratorPtr kept;
  {
    OdDgSelectionSetPtr temp = OdDgSelectionSet::createObject(db.get());
    temp->append(a, how.get());
    kept = temp->newIterator();
  }
  ASSERT_FALSE(kept->done());
  EXPECT_EQ(kept->method().get(), how.get());
}

TEST_F(SelectionSets, FiltersAreCheckedForTheirClassOnly)
{
  class Filter : public OdDgSelectionFilter
  {
  public:
    bool accept(const OdDgElementId&) const override { return false; }
  };
  OdRxObjectPtr filter(new OdRxObjectImpl<Filter>(), kOdRxAttach);
  OdRxObjectPtr notAFilter(db.get());
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  const OdDgElementId picked = add(0x400, root);
  struct Case
  {
    const char* name;
    OdRxObject* filter;
    bool throws;
  };
  const Case cases[] = {{"no filter", nullptr, false}, {"a filter", filter.get(), false},
                        {"another class", notAFilter.get(), true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FakeView view;
    view.chains = {{{picked, 0}, {root, 0}}};
    const std::vector<OdGePoint3d> box = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
    if (c.throws)
    {
      EXPECT_THROW(OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, c.filter), OdError);
      EXPECT_FALSE(view.asked);
      continue;
    }
    // The filter's own test is not consulted: the pick stays.
    OdDgSelectionSetPtr set = OdDgSelectionSet::select(db.get(), &view, box, OdDgSelectionSet::kWindow, 0, c.filter);
    EXPECT_EQ(set->objectIdArray(), std::vector<OdDgElementId>{picked});
  }
}

TEST_F(SelectionSets, TheKitsGenericFormsForwardToTheTypedOnes)
{
  const OdDgElementId owner = add(0x100), a = add(0x101, owner), b = add(0x102);
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  OdSelectionSet* generic = set.get();
  OdRxObjectPtr how(db.get());

  EXPECT_EQ(generic->baseDatabase(), static_cast<OdRxObject*>(db.get()));
  generic->append(odDgGenericId(b), how.get());
  generic->append(odDgGenericId(b), nullptr);
  EXPECT_TRUE(set->isMember(b));
  EXPECT_TRUE(generic->isMember(odDgGenericId(b)));
  EXPECT_FALSE(generic->isMember(odDgGenericId(a)));
  EXPECT_EQ(generic->method(odDgGenericId(b)).get(), how.get());
  EXPECT_FALSE(generic->method(odDgGenericId(a)).get());

  const OdDbBaseFullSubentPath edge = odDgGenericPath(path({owner, a}, 4));
  ASSERT_EQ(edge.ids.size(), 2u);
  EXPECT_EQ(edge.ids[1], odDgGenericId(a));
  generic->append(edge, nullptr);
  EXPECT_TRUE(set->isMember(path({owner, a}, 4)));
  EXPECT_TRUE(generic->isMember(edge));
  EXPECT_EQ(set->subentCount(a), 1u);
  EXPECT_EQ(generic->numEntities(), 2u);
  EXPECT_EQ(generic->numEntities(odDgGenericId(owner)), 0u);

  // The generic iterator answers stubs and generic paths, in order.
  std::vector<OdDbStub*> walked;
  std::vector<OdDbBaseFullSubentPath> paths;
  for (OdSelectionSetIteratorPtr it = generic->newIterator(); !it->done(); it->next())
  {
    walked.push_back(it->objectId());
    OdDbBaseFullSubentPath p;
    for (OdUInt32 i = 0; it->getSubentity(i, p); ++i)
      paths.push_back(p);
  }
  EXPECT_EQ(walked, (std::vector<OdDbStub*>{odDgGenericId(b), odDgGenericId(a)}));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], edge);
  EXPECT_EQ(odDgSubentityPathOf(paths[0]), path({owner, a}, 4));

  // Another set through the kit's pointer: members, methods and paths.
  OdDgSelectionSetPtr copy = OdDgSelectionSet::createObject(db.get());
  static_cast<OdSelectionSet*>(copy.get())->append(generic);
  EXPECT_EQ(copy->objectIdArray(), (std::vector<OdDgElementId>{b, a}));
  EXPECT_EQ(copy->method(b).get(), how.get());
  EXPECT_TRUE(copy->isMember(path({owner, a}, 4)));
  static_cast<OdSelectionSet*>(copy.get())->append(static_cast<const OdSelectionSet*>(nullptr));
  EXPECT_EQ(copy->numEntities(), 2u);

  generic->remove(edge);
  EXPECT_FALSE(set->isMember(a));
  generic->remove(odDgGenericId(b));
  EXPECT_EQ(set->numEntities(), 0u);
  static_cast<OdSelectionSet*>(copy.get())->remove(static_cast<const OdSelectionSet*>(copy.get()));
  EXPECT_EQ(copy->numEntities(), 0u);
}

TEST_F(SelectionSets, ClassesViewAsTheKitsOwn)
{
  OdDgSelectionSetPtr set = OdDgSelectionSet::createObject(db.get());
  EXPECT_TRUE(set->isKindOf(OdSelectionSet::desc()));
  EXPECT_TRUE(OdSelectionSet::cast(set.get()).get());
  OdSelectionSetIteratorPtr it = set->newIterator();
  ASSERT_TRUE(it.get());
  EXPECT_TRUE(it->isKindOf(OdDgSelectionSetIterator::desc()));
  EXPECT_TRUE(it->isKindOf(OdSelectionSetIterator::desc()));
  EXPECT_TRUE(it->done());
  EXPECT_FALSE(it->next());
  EXPECT_EQ(it->subentCount(), 0u);
  OdDbBaseFullSubentPath p;
  EXPECT_FALSE(it->getSubentity(0, p));
  EXPECT_EQ(OdDgSelectionSet::desc()->name(), OdString("OdDgSelectionSet"));
  EXPECT_EQ(OdDgSelectionSetIterator::desc()->name(), OdString("OdDgSelectionSetIterator"));
}

TEST_F(SelectionSets, AViewThatCannotPickGivesAnEmptySet)
{
  db->initialize();
  const OdDgElementId root = db->getActiveModelId();
  const OdDgElementId drawn = add(0x500, root);
  OdRxObjectImpl<OdGsBaseVectorizeView> plain;
  OdDgElementPtr element = drawn.openObject();
  ASSERT_TRUE(plain.add(element.get(), nullptr));
  const std::vector<OdGePoint3d> box = {OdGePoint3d(-1e3, -1e3, 0), OdGePoint3d(1e3, 1e3, 0)};
  for (int mode : {int(OdDgSelectionSet::kPoint), int(OdDgSelectionSet::kWindow), int(OdDgSelectionSet::kCrossing)})
  {
    SCOPED_TRACE(mode);
    const std::vector<OdGePoint3d> pts = mode == OdDgSelectionSet::kPoint ? std::vector<OdGePoint3d>{OdGePoint3d()} : box;
    OdDgSelectionSetPtr set = OdDgSelectionSet::select(db.get(), &plain, pts, mode, 0, nullptr);
    ASSERT_TRUE(set.get());
    EXPECT_EQ(set->numEntities(), 0u);
    EXPECT_EQ(set->database(), db.get());
  }
}
