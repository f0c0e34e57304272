// The accessor: what it wraps, the element types of the two roles, adding
// children in the classes of their role, and the grouping of children
// into profile pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolidFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgBSplineCurveElements.h"

using namespace soltest;

namespace
{
// Builds surface and solid bodies with chosen children and checks what an accessor makes of them.
// Children go onto a body in a set order, the accessor is put over it, and classifyChildren and
// collectProfiles turn that order into class codes and profile pairs. The helpers reduce the pairs
// to plain vectors, so a whole layout is compared in one expectation. Refusals are checked by
// error code, often together with a check that body and child kept their state. Throughout, class
// 0 marks a boundary child and class 4 a rule child.
class SurfaceSolidAccessor : public SolidFixture
{
public:
  // Children of the given types and classes, in order.
  struct Child
  {
    int type;
    OdUInt32 cls;
  };
  // Children are appended in list order, and that order matters: the codes are compared by
  // position and the grouping reads runs of neighbours. The boundary count is the number of
  // elements in one profile, not in the whole body.
  OdSmartPtr<OdDg3dObject> bodyOf(int bodyType, OdInt32 boundary, const std::vector<Child>& children)
  {
    OdSmartPtr<OdDg3dObject> b = body(bodyType);
    b->setBoundaryElementCount(boundary);
    for (const Child& c : children)
      ofType(OdDgElementPtr(b.get()), c.type, c.cls);
    return b;
  }
  // The element type of each boundary element per pair, and the number of
  // rule elements per pair.
  static std::vector<std::vector<int>> boundaryTypes(const OdDgProfileElementPairArray& profiles)
  {
    std::vector<std::vector<int>> out;
    for (const OdDgProfileElementPair& p : profiles)
    {
      // A pair gets its inner vector even when it has no boundary elements, so the outer size is
      // also the number of pairs.
      out.emplace_back();
      for (const auto& e : p.boundaryElements)
        out.back().push_back(e->getElementType());
    }
    return out;
  }
  static std::vector<std::size_t> ruleCounts(const OdDgProfileElementPairArray& profiles)
  {
    std::vector<std::size_t> out;
    for (const OdDgProfileElementPair& p : profiles)
      out.push_back(p.ruleElements.size());
    return out;
  }
};
} // namespace

TEST_F(SurfaceSolidAccessor, WrapsSurfacesAndSolidsOnly)
{
  OdSmartPtr<OdDg3dObject> surface = body(18);
  OdSmartPtr<OdDg3dObject> solid = body(19);
  // Type 18 gives a surface and type 19 a solid; the accessor fills the one matching pointer and
  // leaves the other null.
  const OdDgSurfaceSolidAccessor s{OdDgElementPtr(surface.get())};
  EXPECT_FALSE(s.isSolid());
  EXPECT_EQ(s.surface().get(), surface.get());
  EXPECT_TRUE(s.solid().isNull());
  EXPECT_EQ(s.body(), surface.get());
  const OdDgSurfaceSolidAccessor d{OdDgElementPtr(solid.get())};
  EXPECT_TRUE(d.isSolid());
  EXPECT_EQ(d.solid().get(), solid.get());
  EXPECT_TRUE(d.surface().isNull());

  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  OdSmartPtr<OdDgLine3d> line3 = make<OdDgLine3d>();
  // A cell, a line and a null pointer are each refused on construction, so no accessor exists for
  // them.
  EXPECT_EQ(codeOf([&] { OdDgSurfaceSolidAccessor a{OdDgElementPtr(cell.get())}; }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgSurfaceSolidAccessor a{OdDgElementPtr(line3.get())}; }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgSurfaceSolidAccessor a{OdDgElementPtr()}; }), eInvalidInput);

  // The revolution type differs between the two.
  surface->setBodyType(8);
  // Type 8 is a revolution for a surface but not for a solid, whose value is 1. Both accessors
  // were made before the types were set, so isRevolution has to read the body at the time of the
  // call.
  solid->setBodyType(8);
  EXPECT_TRUE(s.isRevolution());
  EXPECT_FALSE(d.isRevolution());
  solid->setBodyType(1);
  EXPECT_TRUE(d.isRevolution());
}

TEST_F(SurfaceSolidAccessor, ElementTypesOfTheTwoRoles)
{
  const std::vector<int> boundary = {3, 4, 6, 11, 12, 14, 15, 16, 27};
  const std::vector<int> rule = {3, 4, 16};
  // The range starts below zero and runs well past the largest listed type, 27, so wrongly
  // accepted types show up too. The three rule types are also boundary types, which means the type
  // alone cannot tell the role of a child.
  for (int type = -1; type <= 130; ++type)
  {
    SCOPED_TRACE(type);
    EXPECT_EQ(OdDgSurfaceSolidAccessor::isBoundaryElementType(type),
              std::find(boundary.begin(), boundary.end(), type) != boundary.end());
    EXPECT_EQ(OdDgSurfaceSolidAccessor::isRuleElementType(type), std::find(rule.begin(), rule.end(), type) != rule.end());
  }
}

TEST_F(SurfaceSolidAccessor, ChildrenTakeTheClassesOfTheirRole)
{
  struct Case
  {
    const char* name;
    bool rule;
    OdRxClass* cls;
    OdUInt32 given;
    OdResult result;
    // The class the element must have after it is added; a refused element must keep `given`
    // instead, so this value is not read for those rows.
    OdUInt32 taken;
  };
  // Class 2 survives in both roles: it stays 2 on a boundary and becomes 6, that is 2 plus 4, on a
  // rule. The other classes given here are replaced, so 5 and 4 become 0 on a boundary, and 3
  // becomes 4 on a rule.
  const std::vector<Case> cases = {
    {"linear patterned line as boundary", false, OdDgLine3d::desc(), 5, eOk, 0},
    {"construction ellipse as boundary", false, OdDgEllipse3d::desc(), 2, eOk, 2},
    {"rule-class shape as boundary", false, OdDgShape3d::desc(), 4, eOk, 0},
    {"B-spline curve as boundary", false, OdDgBSplineCurve3d::desc(), 0, eOk, 0},
    {"construction line as rule", true, OdDgLine3d::desc(), 2, eOk, 6},
    {"primary arc as rule", true, OdDgArc3d::desc(), 0, eOk, 4},
    {"construction-rule line stays", true, OdDgLine3d::desc(), 6, eOk, 6},
    {"dimension-class line string as rule", true, OdDgLineString3d::desc(), 3, eOk, 4},
    {"ellipse as rule", true, OdDgEllipse3d::desc(), 0, eInvalidInput, 0},
    {"B-spline curve as rule", true, OdDgBSplineCurve3d::desc(), 0, eInvalidInput, 0},
    {"cell as boundary", false, OdDgCellHeader3d::desc(), 0, eInvalidInput, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh body for each row keeps the child count exact: one after success, none after a
    // refusal.
    OdSmartPtr<OdDg3dObject> b = body(19);
    OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
    OdDgElementPtr e = OdDgElement::cast(c.cls->create().get());
    OdDgGraphicsElement::cast(e.get())->setElementClass(c.given, false);
    OdResult r = eOk;
    // The lambda returns nothing, so a refusal reaches codeOf as an exception, while `r` keeps the
    // value the call returned and is checked apart from it.
    const OdResult code = codeOf([&] { r = c.rule ? accessor.addRuleElement(e) : accessor.addBoundaryElement(e); });
    EXPECT_EQ(code, c.result);
    if (c.result != eOk)
    {
      EXPECT_TRUE(b->childIds().empty());
      // The class must not be changed before the type is accepted, or a refused element would come
      // back altered.
      EXPECT_EQ(e->getElementClass(), c.given);
      continue;
    }
    EXPECT_EQ(r, eOk);
    EXPECT_EQ(e->getElementClass(), c.taken);
    ASSERT_EQ(b->childIds().size(), 1u);
    // The link is checked from both ends: the body lists the child, and the child names the body
    // as its owner.
    EXPECT_EQ(b->childIds()[0], e->elementId());
    EXPECT_EQ(e->ownerId(), b->elementId());
  }

  // Refusals that leave the body alone: the body itself, a child twice, an
  // element another owner holds.
  OdSmartPtr<OdDg3dObject> b = body(19);
  OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
  OdSmartPtr<OdDgLine3d> first = make<OdDgLine3d>();
  accessor.addBoundaryElement(OdDgElementPtr(first.get()));
  EXPECT_EQ(codeOf([&] { accessor.addBoundaryElement(OdDgElementPtr(first.get())); }), eInvalidInput);
  OdSmartPtr<OdDg3dObject> other = body(19);
  OdSmartPtr<OdDgLine3d> owned = child<OdDgLine3d>(OdDgElementPtr(other.get()), 0);
  EXPECT_EQ(codeOf([&] { accessor.addRuleElement(OdDgElementPtr(owned.get())); }), eInvalidInput);
  // Still 0 and not 4, so the owner is checked before the rule class is applied.
  EXPECT_EQ(owned->getElementClass(), 0u);
  OdSmartPtr<OdDgSolid> loose = make<OdDgSolid>();
  OdDgSurfaceSolidAccessor looseAccessor{OdDgElementPtr(loose.get())};
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  // A body in no database holds the element in its role until it joins one.
  EXPECT_EQ(codeOf([&] { looseAccessor.addRuleElement(OdDgElementPtr(line.get())); }), eOk);
  EXPECT_EQ(line->getElementClass(), 4u);
  EXPECT_EQ(loose->getSecondListCount(), 1u);
  // Only the first line was taken; neither the refusals nor the element added to the other body
  // changed this one.
  EXPECT_EQ(b->childIds().size(), 1u);

  // The iterator walks the children in order.
  OdSmartPtr<OdDgArc3d> arc = make<OdDgArc3d>();
  accessor.addRuleElement(OdDgElementPtr(arc.get()));
  std::vector<OdDgElementId> walked;
  for (OdDgElementIteratorPtr it = accessor.newChildIterator(); !it->done(); it->step(true, true))
    walked.push_back(it->item());
  // The ids come out in the order of adding, boundary line first and rule arc second, without
  // sorting by role.
  EXPECT_EQ(walked, (std::vector<OdDgElementId>{first->elementId(), arc->elementId()}));
}

// The layouts of the profile grouping, one per row: the children by type
// and class, the record's boundary size, and the pairs that come out (or
// the error).
TEST_F(SurfaceSolidAccessor, ChildrenGroupIntoProfilePairs)
{
  struct Case
  {
    const char* name;
    OdInt32 boundary;
    std::vector<Child> children;
    OdResult error;
    // Empty when classifyChildren itself must fail with `error`. A row with both codes and an
    // error classifies well and fails only in collectProfiles, as the single boundary that cannot
    // be split does.
    std::vector<OdUInt32> codes;
    std::vector<std::vector<int>> profiles;
    std::vector<std::size_t> rules;
  };
  // Unmarked children are told apart by position: with size 2 and six children, the first two
  // groups of two are boundaries, codes 0, and the remaining two are rules, codes 4. Rules belong
  // to the pair that ends at their section, so the first pair has none. In the interleaved row the
  // second pair holds its own two rules and the later one, three in all, and the third pair holds
  // one. In the row of five, the elements 3, 16, 6, 15, 12 become 3, 16, 15 and 6, 15, 12.
  const std::vector<Case> cases = {
    {"marked by class", 2, {{3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 4}, {3, 4}}, eOk, {0, 0, 0, 0, 4, 4},
     {{3, 3}, {3, 3}}, {0, 2}},
    {"unmarked, inferred with one group", 2, {{3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}}, eOk,
     {0, 0, 0, 0, 4, 4}, {{3, 3}, {3, 3}}, {0, 2}},
    {"two children", 1, {{6, 0}, {3, 4}}, eInvalidInput, {}, {}, {}},
    {"a dimension-class child", 1, {{6, 0}, {6, 3}, {3, 4}}, eIllegalEntityType, {}, {}, {}},
    {"a linear patterned child", 1, {{6, 0}, {6, 5}, {3, 4}}, eIllegalEntityType, {}, {}, {}},
    {"pattern component counts as boundary", 1, {{6, 1}, {6, 0}, {3, 4}}, eOk, {0, 0, 4}, {{6}, {6}}, {0, 1}},
    {"six boundaries split by a line string of three", 1,
     {{3, 0}, {16, 0}, {3, 0}, {16, 0}, {3, 0}, {16, 0}, {4, 4}}, eOk, {0, 0, 0, 0, 0, 0, 4},
     {{3, 16}, {3, 16}, {3, 16}}, {0, 1, 1}},
    {"five boundaries repeat the middle one", 1, {{3, 0}, {16, 0}, {6, 0}, {15, 0}, {12, 0}, {3, 4}}, eOk,
     {0, 0, 0, 0, 0, 4}, {{3, 16, 15}, {6, 15, 12}}, {0, 1}},
    {"interleaved groups: earlier pairs collect later rules", 1,
     {{6, 0}, {6, 0}, {3, 4}, {3, 4}, {6, 0}, {3, 4}}, eOk, {0, 0, 4, 4, 0, 4}, {{6}, {6}, {6}}, {0, 3, 1}},
    {"a rule first is inferred", 1, {{3, 4}, {3, 4}, {3, 4}, {3, 4}}, eOk, {0, 0, 4, 4}, {{3}, {3}}, {0, 2}},
    {"boundary size 0: all rules", 0, {{3, 0}, {3, 0}, {3, 0}}, eOk, {4, 4, 4}, {}, {}},
    {"more boundary than children", 5, {{3, 0}, {3, 0}, {3, 0}}, eInvalidInput, {}, {}, {}},
    {"types that fit no layout", 1, {{3, 0}, {6, 0}, {16, 0}, {15, 0}}, eInvalidInput, {}, {}, {}},
    {"a single boundary cannot be split", 1, {{6, 0}, {3, 4}, {3, 4}}, eIllegalEntityType, {0, 4, 4}, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDg3dObject> b = bodyOf(19, c.boundary, c.children);
    // The row is picked by words in its name, so renaming it would skip the extra vertex that its
    // split of six boundaries into three pairs rests on.
    if (std::string(c.name).find("line string") != std::string::npos)
    {
      // The rule line string gets its three vertices.
      OdSmartPtr<OdDgLineString3d> rule = OdDgLineString3d::cast(b->childIds().back().openObject(kDgForWrite).get());
      rule->addVertex(OdGePoint3d(2, 0, 0));
    }
    const OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
    std::vector<OdUInt32> codes;
    const OdResult classified = codeOf([&] { accessor.classifyChildren(codes); });
    if (c.codes.empty())
      EXPECT_EQ(classified, c.error);
    else
    {
      EXPECT_EQ(classified, eOk);
      EXPECT_EQ(codes, c.codes);
    }
    OdDgProfileElementPairArray profiles;
    EXPECT_EQ(codeOf([&] { accessor.collectProfiles(profiles); }), c.error);
    // After an error the contents of `profiles` are left unchecked, so callers get no promise
    // about them from this test.
    if (c.error != eOk)
      continue;
    EXPECT_EQ(boundaryTypes(profiles), c.profiles);
    EXPECT_EQ(ruleCounts(profiles), c.rules);
  }
}

// The element after the middle is the same child, held twice.
TEST_F(SurfaceSolidAccessor, AnOddRunRepeatsTheElementAfterTheMiddle)
{
  OdSmartPtr<OdDg3dObject> b = bodyOf(18, 1, {{3, 0}, {16, 0}, {6, 0}, {15, 0}, {12, 0}, {3, 4}});
  const OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
  OdDgProfileElementPairArray profiles;
  accessor.collectProfiles(profiles);
  // Stops the test here if the count is wrong, since the lines below index both pairs.
  ASSERT_EQ(profiles.size(), 2u);
  OdDgElementPtr third = b->childIds()[3].openObject();
  // Objects are compared, not types: child 3 closes the first pair and is also the middle of the
  // second, which starts at child 2. A copy of equal type would fail.
  EXPECT_EQ(profiles[0].boundaryElements[2].get(), third.get());
  EXPECT_EQ(profiles[1].boundaryElements[1].get(), third.get());
  OdDgElementPtr shape = b->childIds()[2].openObject();
  EXPECT_EQ(profiles[1].boundaryElements[0].get(), shape.get());
}

// A rule line string gives the number of parts: without two vertices it
// gives none and is refused before any division.
TEST_F(SurfaceSolidAccessor, ARuleLineStringNeedsTwoVertices)
{
  struct Case
  {
    int vertices;
    OdResult split;
    // The number of pairs after the call. A refusal must leave the single starting pair as it was,
    // hence 1.
    std::size_t parts;
  };
  // Two and four vertices split the four boundaries into that many parts. Three does not divide
  // four, and the result is two parts.
  for (const Case& c : {Case{0, eInvalidInput, 1}, Case{1, eInvalidInput, 1}, Case{2, eOk, 2}, Case{4, eOk, 4},
                        Case{3, eOk, 2}})
  {
    SCOPED_TRACE(c.vertices);
    OdSmartPtr<OdDg3dObject> b = bodyOf(19, 1, {{3, 0}, {3, 0}, {3, 0}, {3, 0}});
    OdSmartPtr<OdDgLineString3d> rule = lineString(OdDgElementPtr(b.get()), 4, c.vertices);
    const OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
    // The split works on one pair that holds the whole run, so the pair is filled by hand with the
    // class 0 children; the rule has class 4 and stays out.
    OdDgProfileElementPairArray profiles(1);
    for (const OdDgElementId& id : b->childIds())
    {
      OdDgElementPtr e = id.openObject();
      if (e->getElementClass() == 0)
        profiles[0].boundaryElements.push_back(OdSmartPtr<OdDgGraphicsElement>(OdDgGraphicsElement::cast(e.get())));
    }
    EXPECT_EQ(codeOf([&] { accessor.splitSingleProfile(profiles, rule.get()); }), c.split);
    ASSERT_EQ(profiles.size(), c.parts);
    std::size_t total = 0;
    for (const OdDgProfileElementPair& p : profiles)
    {
      // The parts are equal, for example 4 / 2 = 2 elements each, and the total below shows that
      // none is lost or repeated.
      EXPECT_EQ(p.boundaryElements.size(), 4u / c.parts);
      total += p.boundaryElements.size();
    }
    EXPECT_EQ(total, 4u);
    // Through the grouping, the refusal is an illegal entity.
    OdDgProfileElementPairArray collected;
    EXPECT_EQ(codeOf([&] { accessor.collectProfiles(collected); }), c.split == eOk ? eOk : eIllegalEntityType);
  }
}

// Surfaces and solids among the children are bodies of their own: left
// out of the grouping, handed out on their own.
TEST_F(SurfaceSolidAccessor, NestedBodiesAreLeftOutOfTheGrouping)
{
  OdSmartPtr<OdDg3dObject> b = bodyOf(19, 1, {{6, 0}, {6, 0}, {3, 4}, {3, 4}, {3, 4}, {3, 4}});
  // The inner solid is the seventh child, yet six codes are expected below: a nested body gets no
  // code, so codes and child ids need not line up by index.
  OdSmartPtr<OdDgSolid> inner = child<OdDgSolid>(OdDgElementPtr(b.get()), 0);
  for (const Child& c : std::vector<Child>{{6, 0}, {6, 0}, {3, 4}})
    ofType(OdDgElementPtr(inner.get()), c.type, c.cls);
  const OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(b.get())};
  std::vector<OdUInt32> codes;
  accessor.classifyChildren(codes);
  EXPECT_EQ(codes, (std::vector<OdUInt32>{0, 0, 4, 4, 4, 4}));
  OdDgProfileElementPairArray profiles;
  accessor.collectProfiles(profiles);
  EXPECT_EQ(boundaryTypes(profiles), (std::vector<std::vector<int>>{{6}, {6}}));
  EXPECT_EQ(ruleCounts(profiles), (std::vector<std::size_t>{0, 4}));
  std::vector<OdDgElementPtr> nested;
  accessor.collectNestedBodies(nested);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].get(), inner.get());
  // The nested body groups on its own.
  const OdDgSurfaceSolidAccessor innerAccessor{nested[0]};
  // The array still holds the outer body's two pairs. Getting two pairs again, now with one rule
  // instead of four, shows that collectProfiles replaces the contents and does not append.
  innerAccessor.collectProfiles(profiles);
  EXPECT_EQ(ruleCounts(profiles), (std::vector<std::size_t>{0, 1}));
}
