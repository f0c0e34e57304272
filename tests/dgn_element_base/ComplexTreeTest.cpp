#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "elements/DgComplexTree.h"
#include "storage/DgElementIterator.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "../dgn_testkit/ErrorOf.h"

namespace
{
// Elements bound to stubs of their own, outside any database.
class Tree : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  std::deque<OdDgElementStub> stubs;

  OdDgElementId make(OdRxClass* cls)
  {
    stubs.emplace_back();
    OdDgElementStub& s = stubs.back();
    s.handle = stubs.size();
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    e->setElementId(OdDgElementId(&s));
    s.object = e.get();
    return OdDgElementId(&s);
  }
  OdDgElementId cell() { return make(OdDgCellHeader2d::desc()); }
  OdDgElementId line() { return make(OdDgLine2d::desc()); }
  OdDgElement& el(const OdDgElementId& id) { return *static_cast<OdDgElement*>(id.stub()->object.get()); }
  void adopt(const OdDgElementId& parent, std::initializer_list<OdDgElementId> children)
  {
    for (const OdDgElementId& c : children)
      el(parent).appendChildId(c);
  }
  void TearDown() override
  {
    // The stubs hold the elements; break the links before they go.
    for (OdDgElementStub& s : stubs)
      s.object.release();
  }
};
} // namespace

TEST_F(Tree, CountsEveryComponentOnceEvenInCyclesAndDuplicates)
{
  const OdDgElementId root = cell(), inner = cell(), a = line(), b = line(), c = line(), d = line();
  adopt(root, {a, inner});
  adopt(inner, {b, c, d});
  EXPECT_EQ(el(root).countDescendants(false), 5u);
  d.stub()->setFlag(OdDgStubFlags::kErased);
  EXPECT_EQ(el(root).countDescendants(true), 4u);
  EXPECT_EQ(el(root).countDescendants(false), 5u);
  d.stub()->clearFlag(OdDgStubFlags::kErased);

  // The inner cell names the root and itself, and the root names a twice.
  adopt(inner, {root, inner});
  adopt(root, {a});
  EXPECT_EQ(el(root).countDescendants(false), 5u);
  int visited = 0;
  odDgVisitDescendants(el(root), false, [&](OdDgElement&) { ++visited; });
  EXPECT_EQ(visited, 5);
}

TEST_F(Tree, ElementCountsTakeEveryComponentAtEveryDepth)
{
  // Shapes of tree, by the children of each complex element: the root's
  // list first, then the inner cells' lists.
  struct Case
  {
    const char* what;
    int rootLines;      // lines directly below the root
    int innerLines;     // lines of one inner cell below the root, -1: none
    int nestedLines;    // lines of a cell inside the inner one, -1: none
    OdUInt32 expected;  // getElementCount of the root
  };
  const Case cases[] = {
      {"empty cell", 0, -1, -1, 1},
      {"two simple components", 2, -1, -1, 3},
      {"one of them complex with two", 1, 2, -1, 5},
      {"complex within complex", 1, 1, 2, 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgElementId root = cell();
    for (int i = 0; i < c.rootLines; ++i)
      adopt(root, {line()});
    if (c.innerLines >= 0)
    {
      const OdDgElementId inner = cell();
      adopt(root, {inner});
      for (int i = 0; i < c.innerLines; ++i)
        adopt(inner, {line()});
      if (c.nestedLines >= 0)
      {
        const OdDgElementId nested = cell();
        adopt(inner, {nested});
        for (int i = 0; i < c.nestedLines; ++i)
          adopt(nested, {line()});
      }
    }
    EXPECT_EQ(OdDgElement::getElementCount(el(root)), c.expected);
    EXPECT_EQ(countElementsWithComponents(el(root)), c.expected);
    EXPECT_EQ(countComponentElements(el(root).childIds()), c.expected - 1);
  }

  // A simple element is one record; it holds no components to count.
  const OdDgElementId lone = line();
  EXPECT_EQ(OdDgElement::getElementCount(el(lone)), 1u);
  EXPECT_EQ(dgntest::errorOf([&] { countElementsWithComponents(el(lone)); }), eNotThatKindOfClass);

  // Erased components still stand in the list and are counted; an element
  // named twice or naming its owner is counted once.
  const OdDgElementId root = cell(), a = line(), b = line();
  adopt(root, {a, b, a, root});
  b.stub()->setFlag(OdDgStubFlags::kErased);
  EXPECT_EQ(OdDgElement::getElementCount(el(root)), 3u);
  EXPECT_EQ(countComponentElements({a, b, a}), 2u);
}

TEST_F(Tree, WideTreesCountEachComponentOnce)
{
  // Lists longer than a walk keeps on hand at first, with repeats across
  // them and past the first few, still count each component once.
  struct Case
  {
    const char* what;
    int rootLines;   // distinct lines below the root
    int innerLines;  // distinct lines below one inner cell, -1: none
    bool repeat;     // every line named a second time, in the other list
  };
  const Case cases[] = {
      {"a few", 3, -1, false},
      {"as many as are kept at first", 32, -1, false},
      {"one more", 33, -1, false},
      {"many, named twice", 100, -1, true},
      {"many in two lists, named in both", 40, 50, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgElementId root = cell();
    std::vector<OdDgElementId> rootLines, innerLines;
    for (int i = 0; i < c.rootLines; ++i)
      rootLines.push_back(line());
    for (const OdDgElementId& l : rootLines)
      adopt(root, {l});
    OdUInt32 expected = static_cast<OdUInt32>(c.rootLines);
    if (c.innerLines >= 0)
    {
      const OdDgElementId inner = cell();
      adopt(root, {inner});
      for (int i = 0; i < c.innerLines; ++i)
        innerLines.push_back(line());
      for (const OdDgElementId& l : innerLines)
        adopt(inner, {l});
      if (c.repeat)
        for (const OdDgElementId& l : rootLines)
          adopt(inner, {l});
      expected += 1 + static_cast<OdUInt32>(c.innerLines);
    }
    if (c.repeat)
    {
      for (const OdDgElementId& l : rootLines)
        adopt(root, {l});
      for (const OdDgElementId& l : innerLines)
        adopt(root, {l});
    }
    EXPECT_EQ(el(root).countDescendants(false), expected);
    EXPECT_EQ(OdDgElement::getElementCount(el(root)), expected + 1);
    EXPECT_EQ(countComponentElements(el(root).childIds()), expected);
    int visited = 0;
    odDgVisitDescendants(el(root), false, [&](OdDgElement&) { ++visited; });
    EXPECT_EQ(visited, static_cast<int>(expected));
    // An erased line is left out once, however often it is named.
    rootLines.back().stub()->setFlag(OdDgStubFlags::kErased);
    EXPECT_EQ(el(root).countDescendants(true), expected - 1);
  }
}

TEST_F(Tree, DeepChainsStopAtTheDepthLimit)
{
  const OdDgElementId root = cell();
  OdDgElementId parent = root;
  for (int i = 0; i < 500; ++i)
  {
    const OdDgElementId next = cell();
    adopt(parent, {next});
    parent = next;
  }
  EXPECT_EQ(el(root).countDescendants(false), static_cast<OdUInt32>(OdDgComplexTree::kMaxDepth));
  int visited = 0;
  odDgVisitDescendants(el(root), false, [&](OdDgElement&) { ++visited; });
  EXPECT_EQ(visited, OdDgComplexTree::kMaxDepth);
}

TEST_F(Tree, LevelsReachEveryGraphicComponent)
{
  const OdDgElementId root = cell(), inner = cell(), a = line(), b = line();
  // A poles component has a display block, as the stored ones do, and so a
  // level; a knots component has none.
  const OdDgElementId poles = make(OdDgBSplinePoles2d::desc());
  const OdDgElementId knots = make(OdDgBSplineKnots::desc());
  adopt(root, {a, inner, poles, knots});
  adopt(inner, {b, root});
  ASSERT_EQ(odDgSetLevelEntryIdDeep(el(root), 7), eOk);
  for (const OdDgElementId& id : {root, inner, a, b, poles})
    EXPECT_EQ(el(id).getLevelEntryId(), 7u);
  EXPECT_NE(el(knots).getLevelEntryId(), 7u);          // no display block: its field is a subtype
  EXPECT_EQ(odDgSetLevelEntryIdDeep(el(knots), 7), eInvalidInput);
}

TEST_F(Tree, ComponentPositions)
{
  const OdDgElementId root = cell(), a = line(), b = line(), c = line(), d = line(), e = line();
  adopt(root, {a, b, c, d});
  OdDgElement& r = el(root);
  EXPECT_EQ(r.indexOfChild(c, false), 2);
  EXPECT_EQ(r.childAt(3, false), d);
  EXPECT_TRUE(r.childAt(4, false).isNull());
  EXPECT_TRUE(r.childAt(-1, false).isNull());

  // Replacing component 1 by component 3 leaves it once, at 1; the one
  // replaced is owned by nobody.
  el(b).storeOwnerId(root);
  ASSERT_TRUE(r.replaceChildAt(1, d, false));
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{a, d, c}));
  EXPECT_TRUE(el(b).storedOwnerId().isNull());
  EXPECT_FALSE(r.replaceChildAt(5, e, false));

  // Inserting moves an existing component; past the end appends.
  r.insertChildAt(0, c, false);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{c, a, d}));
  r.insertChildAt(10, e, false);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{c, a, d, e}));

  // Erased components do not count toward positions when skipped.
  a.stub()->setFlag(OdDgStubFlags::kErased);
  EXPECT_EQ(r.indexOfChild(d, true), 1);
  EXPECT_EQ(r.childAt(1, true), d);
  r.insertChildAt(1, b, true);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{c, a, b, d, e}));
  el(b).storeOwnerId(root);
  EXPECT_TRUE(r.removeChildAt(1, true));
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{c, a, d, e}));
  EXPECT_TRUE(el(b).storedOwnerId().isNull());
  EXPECT_FALSE(r.removeChildAt(9, true));
  // Membership walks the list as its iterator does: the first child is
  // compared even when erased, erased ones after it are passed over.
  EXPECT_FALSE(r.hasChild(a));
}

TEST_F(Tree, HasChildComparesTheFirstChildEvenErasedAndSkipsLaterErasedOnes)
{
  const OdDgElementId root = cell(), first = line(), second = line(), live = line(), stranger = line();
  adopt(root, {first, second, live});
  first.stub()->setFlag(OdDgStubFlags::kErased);
  second.stub()->setFlag(OdDgStubFlags::kErased);
  const struct
  {
    OdDgElementId id;
    bool child;
  } cases[] = {{first, true}, {second, false}, {live, true}, {stranger, false}, {OdDgElementId(), false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.id.getHandle());
    EXPECT_EQ(el(root).hasChild(c.id), c.child);
  }
  // The second list (the members kept outside the database) follows the
  // same rule.
  el(root).demoteResidentChildren();
  for (const auto& c : cases)
    EXPECT_EQ(el(root).hasSecondListChild(c.id), c.child) << c.id.getHandle();
}

// The members an element keeps while it stands outside the database form
// its second list, read by the same rules as the first: count, the id at a
// position (eInvalidIndex at the end), membership and an iterator.
TEST_F(Tree, TheSecondListIsReadAsTheFirstIs)
{
  const OdDgElementId root = cell(), first = line(), second = line(), live = line(), stranger = line();
  adopt(root, {first, second, live});
  OdDgElement& owner = el(root);
  EXPECT_EQ(owner.getSecondListCount(), 0u);
  EXPECT_EQ(dgntest::errorOf([&] { owner.getSecondListItem(0); }), eInvalidIndex);
  EXPECT_TRUE(owner.newSecondListIterator()->done());

  owner.demoteResidentChildren();
  EXPECT_EQ(owner.getFirstListCount(), 0u);
  EXPECT_TRUE(owner.newFirstListIterator()->done());
  ASSERT_EQ(owner.getSecondListCount(), 3u);
  EXPECT_EQ(owner.getSecondListItem(0), first);
  EXPECT_EQ(owner.getSecondListItem(2), live);
  EXPECT_EQ(dgntest::errorOf([&] { owner.getSecondListItem(3); }), eInvalidIndex);

  EXPECT_TRUE(owner.hasSecondListChild(live));
  EXPECT_FALSE(owner.hasSecondListChild(stranger));
  // Membership answers from the list the child iterator walks: this one.
  EXPECT_TRUE(owner.hasChild(live));
  EXPECT_FALSE(owner.hasChild(stranger));

  first.stub()->setFlag(OdDgStubFlags::kErased);
  second.stub()->setFlag(OdDgStubFlags::kErased);
  std::vector<OdDgElementId> walked;
  for (OdDgElementIteratorPtr it = owner.newSecondListIterator(); !it->done(); it->step())
    walked.push_back(it->item());
  EXPECT_EQ(walked, std::vector<OdDgElementId>({live}));
  walked.clear();
  for (OdDgElementIteratorPtr it = owner.newSecondListIterator(false, false); !it->done(); it->step(false, false))
    walked.push_back(it->item());
  EXPECT_EQ(walked, std::vector<OdDgElementId>({live, second, first}));
}

// A free complex element walks the elements it holds. One erased after it
// was held answers as the walk sees it, to the membership tests and to the
// position operations, which work on that list too.
TEST_F(Tree, HeldMembersAnswerFromTheirStateNowByMembershipAndByPosition)
{
  OdDgElementPtr owner = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  std::vector<OdDgElementPtr> held;
  for (int i = 0; i < 3; ++i)
  {
    held.push_back(OdDgElement::cast(OdDgLine2d::desc()->create().get()));
    owner->appendChild(held.back().get());
  }
  const std::vector<OdDgElementId> ids = owner->pendingChildren();
  ASSERT_EQ(ids.size(), 3u);
  held[0]->setRecordFlags(OdDgRecordFlags::kErased, true);
  held[1]->setRecordFlags(OdDgRecordFlags::kErased, true);
  const struct
  {
    OdDgElementId id;
    bool child;
  } cases[] = {{ids[0], true}, {ids[1], false}, {ids[2], true}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(owner->hasChild(c.id), c.child);
    EXPECT_EQ(owner->hasSecondListChild(c.id), c.child);
  }
  EXPECT_EQ(owner->childAt(0, true), ids[2]);
  EXPECT_EQ(owner->indexOfChild(ids[2], true), 0);
  EXPECT_EQ(owner->indexOfChild(ids[2], false), 2);
  // Unerased, it counts again.
  held[1]->setRecordFlags(OdDgRecordFlags::kErased, false);
  EXPECT_TRUE(owner->hasChild(ids[1]));
  EXPECT_EQ(owner->childAt(0, true), ids[1]);

  owner->insertChildAt(0, ids[2], false);
  EXPECT_EQ(owner->pendingChildren(), (std::vector<OdDgElementId>{ids[2], ids[0], ids[1]}));
  EXPECT_TRUE(owner->childIds().empty());
  // A held member taken out leaves with its stub.
  EXPECT_TRUE(owner->removeChildAt(0, false));
  EXPECT_EQ(owner->pendingChildren(), (std::vector<OdDgElementId>{ids[0], ids[1]}));
  EXPECT_EQ(owner->heldChildren().size(), 2u);
  owner->removeChild(ids[1]);
  EXPECT_EQ(owner->pendingChildren(), std::vector<OdDgElementId>{ids[0]});
  EXPECT_EQ(owner->heldChildren().size(), 1u);
}

// removeChild takes out the first entry equal to the id (with skipping,
// the first that is not erased) and lets that component go: it is owned by
// nobody. An id that is no component changes nothing.
TEST_F(Tree, RemovingAChildTakesOneEntryAndClearsItsOwner)
{
  const OdDgElementId root = cell(), a = line(), b = line(), stranger = line();
  adopt(root, {a, b, a});
  for (const OdDgElementId& c : {a, b})
    el(c).storeOwnerId(root);
  OdDgElement& r = el(root);
  r.removeChild(stranger);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{a, b, a}));
  r.removeChild(a);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{b, a}));
  EXPECT_TRUE(el(a).storedOwnerId().isNull());
  EXPECT_EQ(el(b).storedOwnerId(), root);

  // With skipping an erased entry is passed over.
  adopt(root, {b});
  b.stub()->setFlag(OdDgStubFlags::kErased);
  r.removeChild(b, true);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{b, a, b}));
  r.removeChild(b, false);
  EXPECT_EQ(r.childIds(), (std::vector<OdDgElementId>{a, b}));
  EXPECT_TRUE(el(b).storedOwnerId().isNull());
}

// A complex element takes components of any class; the element base asks
// before it appends one.
TEST_F(Tree, AComplexElementAcceptsEveryClassOfChild)
{
  const OdDgElementId root = cell();
  for (OdRxClass* cls : {OdDgLine2d::desc(), OdDgCellHeader2d::desc(), OdDgColorBook::desc()})
    EXPECT_TRUE(el(root).acceptsChildClass(cls)) << OdAnsiString(cls->name()).c_str();
}

TEST_F(Tree, SettersPassOnToGraphicComponentsOnceAndReportTheirOwnResult)
{
  const OdDgElementId root = cell(), inner = cell(), a = line(), b = line();
  const OdDgElementId poles = make(OdDgBSplinePoles2d::desc());
  adopt(root, {a, inner, poles, a});
  adopt(inner, {b, root});                      // a cycle back to the top
  OdDgGraphicsElement& top = static_cast<OdDgGraphicsElement&>(el(root));
  ASSERT_EQ(top.setColorIndex(12, true), eOk);
  for (const OdDgElementId& id : {root, inner, a, b})
    EXPECT_EQ(el(id).getColorIndex(), 12u);
  // A value the records refuse is reported; nothing changes anywhere.
  EXPECT_EQ(top.setLineWeight(99, true), eInvalidInput);
  for (const OdDgElementId& id : {root, inner, a, b})
    EXPECT_NE(el(id).getLineWeight(), 99);
  ASSERT_EQ(top.setInvisibleFlag(true, true), eOk);
  EXPECT_TRUE(static_cast<OdDgGraphicsElement&>(el(b)).getInvisibleFlag());
  EXPECT_FALSE(odDgIsElementDisplayed(el(b)));
  // Without the flag only the element itself changes.
  ASSERT_EQ(top.setElementClass(OdDgGraphicsElement::kClassConstruction, false), eOk);
  EXPECT_EQ(el(a).getElementClass(), 0u);
}

// A component that is no graphic element takes no setter, and what lies
// below it takes none either.
TEST_F(Tree, SettersStopAtComponentsThatAreNoGraphicElements)
{
  const OdDgElementId root = cell(), inner = cell(), a = line(), b = line(), c = line();
  const OdDgElementId poles = make(OdDgBSplinePoles2d::desc());
  ASSERT_FALSE(el(poles).isKindOf(OdDgGraphicsElement::desc()));
  adopt(root, {a, poles, inner});
  adopt(poles, {b});
  adopt(inner, {c});
  OdDgGraphicsElement& top = static_cast<OdDgGraphicsElement&>(el(root));
  const OdUInt32 before = el(b).getColorIndex();
  ASSERT_NE(before, 12u);
  ASSERT_EQ(top.setColorIndex(12, true), eOk);
  const struct
  {
    OdDgElementId id;
    bool reached;
  } cases[] = {{root, true}, {a, true}, {inner, true}, {c, true}, {b, false}};
  for (const auto& x : cases)
    EXPECT_EQ(el(x.id).getColorIndex() == 12u, x.reached) << x.id.getHandle();
  EXPECT_EQ(el(b).getColorIndex(), before);
}

TEST_F(Tree, DisplayHeaderValueAndFill)
{
  OdDgGraphicsElement& shape = static_cast<OdDgGraphicsElement&>(el(make(OdDgShape2d::desc())));
  OdDgGraphicsElement& l = static_cast<OdDgGraphicsElement&>(el(line()));
  for (OdInt32 v : {0, 5, -10000000, 10000000})
  {
    ASSERT_EQ(shape.setDisplayHeaderValue(v), eOk);
    EXPECT_EQ(shape.getDisplayHeaderValue(), v);
  }
  shape.setDisplayHeaderValue(10000001);
  EXPECT_EQ(shape.getDisplayHeaderValue(), 0);
  EXPECT_TRUE(shape.isFillSupported());
  EXPECT_TRUE(shape.setFillColor(3, true));
  EXPECT_EQ(shape.getFillType(), 1u);
  EXPECT_EQ(shape.getFillColor(), 3u);
  EXPECT_TRUE(shape.setFillColor(4, false));
  EXPECT_FALSE(shape.hasFill());
  EXPECT_EQ(shape.getFillColor(), 3u);
  EXPECT_FALSE(l.setFillColor(3, true));
  EXPECT_EQ(l.getFillColor(), 0u);
  EXPECT_EQ(shape.setFillType(3), eInvalidInput);
  EXPECT_TRUE(shape.isMaterialSupported());
  EXPECT_FALSE(l.isMaterialSupported());
}

TEST_F(Tree, RootModelsFollowOwnerChainsThatEnd)
{
  const OdDgElementId model = make(OdDgModel::desc()), top = cell(), inner = cell(), leaf = line();
  el(top).storeOwnerId(model);
  el(inner).storeOwnerId(top);
  el(leaf).storeOwnerId(inner);
  EXPECT_EQ(el(leaf).getRootModelId(), model);
  EXPECT_EQ(el(top).getRootModelId(), model);
  // A loop in the owners ends with no model.
  el(top).storeOwnerId(leaf);
  EXPECT_TRUE(el(leaf).getRootModelId().isNull());
  // A stored model wins.
  el(leaf).storeModelId(model);
  EXPECT_EQ(el(leaf).getRootModelId(), model);
  // Elements outside a database have none.
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  loose->storeOwnerId(model);
  EXPECT_TRUE(loose->getRootModelId().isNull());
}

TEST_F(Tree, TheChildListByIndexCountsErasedIdsAndEndsInAnError)
{
  const OdDgElementId root = cell(), a = line(), b = line(), c = line();
  adopt(root, {a, b, c});
  b.stub()->setFlag(OdDgStubFlags::kErased);
  const OdDgElement& r = el(root);
  ASSERT_EQ(r.getFirstListCount(), 3u);
  // index, the id there (null: the index is refused)
  const struct
  {
    OdUInt32 index;
    OdDgElementId id;
  } cases[] = {{0, a}, {1, b}, {2, c}, {3, OdDgElementId()}, {~OdUInt32(0), OdDgElementId()}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.index);
    if (k.id.isNull())
      EXPECT_EQ(dgntest::errorOf([&] { r.getFirstListItem(k.index); }), eInvalidIndex);
    else
      EXPECT_EQ(r.getFirstListItem(k.index), k.id);
  }
  // Positions stay as they were: erased children passed over when asked,
  // null past the end.
  EXPECT_EQ(r.childAt(1, true), c);
  EXPECT_TRUE(r.childAt(3, false).isNull());
}
