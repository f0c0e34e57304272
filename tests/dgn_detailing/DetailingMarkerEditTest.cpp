// Editing section, arrow and detail markers: which child is which part,
// the setters that regenerate, new text nodes, leader points, the detail
// marker's bubble line, and moves and turns that keep the leader where it
// points.
#include "DetailingFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "OdError.h"
#include "detailing/DgDetailingMarker.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"

using namespace dettest;

namespace
{
// Part is the implementation object behind each marker. The tests use it for what the marker
// classes do not show: which child id holds which role, whether the children were made, and the
// update and busy flags. Edits go through OdDgDetailingMarker built on the same Part, through
// Part's own setters, or through the public marker classes, and the results are then read back
// from the cell's members.
typedef OdDgDetailingSymbolImpl Part;

// Helpers shared by the tests below. They build a cell's children by hand and read a leader back
// in 3D points whatever its dimension, so that one test body can serve 2D and 3D markers.
class MarkerEdit : public Fixture
{
protected:
  // Makes a child and puts it into the cell through addPart. The order of these calls matters: a
  // role goes to the first suitable child in member order, so swapping two calls for children of
  // one type swaps their roles.
  template <class T> OdSmartPtr<T> child(OdDgCellHeaderElement& cell)
  {
    OdSmartPtr<T> e = T::createObject();
    e->setOpenMode(kDgForWrite);
    addPart(cell, e.get());
    return e;
  }
  // A text node without texts, outside any database.
  static OdDgElementPtr bareTextNode(bool threeD)
  {
    OdDgElementPtr n = threeD ? OdDgElementPtr(OdDgTextNode3d::createObject())
                              : OdDgElementPtr(OdDgTextNode2d::createObject());
    n->setOpenMode(kDgForWrite);
    return n;
  }
  // Lists the element type numbers in member order, so that a comparison checks which children
  // exist and also the order they stand in.
  static std::vector<int> types(const OdDgCellHeaderElement& cell)
  {
    std::vector<int> out;
    for (const OdDgElementPtr& e : cell.members(true))
      out.push_back(e->getElementType());
    return out;
  }
  // Reads a vertex as a 3D point from either line string class. The leader must be one of the two,
  // as the second cast is used directly.
  static OdGePoint3d vertex(const OdDgElement* leader, OdUInt32 i)
  {
    if (auto* l = dynamic_cast<const OdDgLineString2d*>(leader))
      return p3(l->getVertexAt(i));
    return dynamic_cast<const OdDgLineString3d*>(leader)->getVertexAt(i);
  }
  static OdUInt32 count(const OdDgElement* leader)
  {
    if (auto* l = dynamic_cast<const OdDgLineString2d*>(leader))
      return l->getVerticesCount();
    return dynamic_cast<const OdDgLineString3d*>(leader)->getVerticesCount();
  }
  // Drops p perpendicularly onto the plane through o with normal n. The normal must have length 1,
  // or the distance taken off is wrong. With o at zero and n = (0, 0, 1), the point (3, 4, 5)
  // loses 5 along n and becomes (3, 4, 0).
  static OdGePoint3d onPlane(const OdGePoint3d& p, const OdGePoint3d& o, const OdGeVector3d& n)
  {
    return p - n * (p - o).dotProduct(n);
  }
};
} // namespace

// ---------------------------------------------------------------------------
// Parts

TEST_F(MarkerEdit, SectionMarkerKeepsFourTextNodesAndMakesLineAndArcOnlyWhenAllowed)
{
  // Eight children go in: a line, six text nodes and an arc. In both passes nodes 0 to 3 take the
  // four text roles in member order. Nodes 4 and 5 find no role left and are erased only when
  // creation is allowed, which leaves 8 - 2 = 6 members.
  for (bool create : {false, true})
  {
    OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
    std::vector<OdDgElementPtr> nodes;
    child<OdDgLine2d>(*m);
    for (int i = 0; i < 6; ++i)
    {
      nodes.push_back(bareTextNode(false));
      addPart(*m, nodes.back().get());
    }
    child<OdDgArc2d>(*m);
    Part* part = odDgDetailingSymbolOf(m.get());
    part->collectParts(create, false);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(nodes[static_cast<std::size_t>(k)]->elementId(), part->childIds()[Part::kSecText1 + k]) << k;
    EXPECT_EQ(create, nodes[4]->elementId().isErased()) << create;
    EXPECT_EQ(create, nodes[5]->elementId().isErased()) << create;
    // Looking up the parts without creation fills the child ids but must not mark the children as
    // made.
    EXPECT_EQ(create, part->childrenInitialized());
    // Line and arc were there: nothing more is made.
    EXPECT_EQ(create ? 6u : 8u, m->members(true).size());
  }
}

TEST_F(MarkerEdit, ArrowMarkerMakesItsFivePartsInOrderWithFilledHeadAndShape)
{
  OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
  // The colour has to be set before the parts are made: the new head and shape take their fill
  // colour from the marker, and 5 is expected in both below.
  m->setColorIndex(5);
  Part* part = odDgDetailingSymbolOf(m.get());
  part->collectParts(true, false);
  // The type numbers stand for line, arc, leader line string, complex shape and shape, in the
  // order collectParts makes them. Setting text nodes on an empty cell makes the same five in
  // another order, as a later test shows.
  EXPECT_EQ((std::vector<int>{3, 16, 4, 14, 6}), types(*m));
  OdSmartPtr<OdDgComplexShape> head = children<OdDgComplexShape>(*m).front();
  std::vector<OdDgElementPtr> inside = head->getMembers(true);
  ASSERT_EQ(2u, inside.size());
  EXPECT_NE(nullptr, dynamic_cast<OdDgLineString2d*>(inside[0].get()));
  EXPECT_NE(nullptr, dynamic_cast<OdDgArc2d*>(inside[1].get()));
  OdSmartPtr<OdDgShape2d> shape = children<OdDgShape2d>(*m).front();
  EXPECT_TRUE(head->hasFill());
  EXPECT_TRUE(shape->hasFill());
  EXPECT_EQ(5u, head->getFillColor());
  EXPECT_EQ(5u, shape->getFillColor());
  // Text nodes are not made by collectParts. Their roles stay null until a caller hands nodes in.
  EXPECT_TRUE(part->childIds()[Part::kArrText1].isNull());
  EXPECT_TRUE(part->childIds()[Part::kArrText2].isNull());
  // The role names are easy to mix up: the complex shape, called head in this test, is
  // kArrPointer, while kArrHead is the plain shape.
  EXPECT_EQ(head->elementId(), part->childIds()[Part::kArrPointer]);
  EXPECT_EQ(shape->elementId(), part->childIds()[Part::kArrHead]);
}

// The first child of a type takes its role whether or not creation is allowed, and the allowance
// only decides if the rest is erased. An arrow marker has one line role and two text roles, so the
// second line, the third text node and the ellipse are left over.
TEST_F(MarkerEdit, SurplusAndChildrenOfOtherTypesGoOnlyWithCreation)
{
  const struct
  {
    const char* what;
    bool create;
    int extraType;  // the second child of that kind
  } cases[] = {{"two lines, no creation", false, 3}, {"two lines, creation", true, 3},
               {"three text nodes, creation", true, 7}, {"three text nodes, no creation", false, 7}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
    OdSmartPtr<OdDgLine2d> line1 = child<OdDgLine2d>(*m);
    OdSmartPtr<OdDgLine2d> line2 = child<OdDgLine2d>(*m);
    std::vector<OdDgElementPtr> nodes;
    for (int i = 0; i < 3; ++i)
    {
      nodes.push_back(bareTextNode(false));
      addPart(*m, nodes.back().get());
    }
    OdSmartPtr<OdDgEllipse2d> foreign = child<OdDgEllipse2d>(*m);
    Part* part = odDgDetailingSymbolOf(m.get());
    part->collectParts(c.create, false);
    EXPECT_EQ(line1->elementId(), part->childIds()[Part::kArrLine]) << c.what;
    EXPECT_EQ(nodes[0]->elementId(), part->childIds()[Part::kArrText1]) << c.what;
    EXPECT_EQ(nodes[1]->elementId(), part->childIds()[Part::kArrText2]) << c.what;
    EXPECT_EQ(c.create, line2->elementId().isErased()) << c.what;
    EXPECT_EQ(c.create, nodes[2]->elementId().isErased()) << c.what;
    EXPECT_EQ(c.create, foreign->elementId().isErased()) << c.what;
  }
}

// The repair reaches into the complex shape as well. The arc added first stays, the second is
// removed, and the missing line string is appended after the arc. A repaired head therefore holds
// arc then line string, the reverse of a newly made one, so code that reads the head must go by
// type and not by position.
TEST_F(MarkerEdit, AHeadWithTwoArcsLosesOneAndGetsALineString)
{
  OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
  OdSmartPtr<OdDgComplexShape> head = child<OdDgComplexShape>(*m);
  OdSmartPtr<OdDgArc2d> a1 = OdDgArc2d::createObject(), a2 = OdDgArc2d::createObject();
  head->add(a1.get());
  head->add(a2.get());
  odDgDetailingSymbolOf(m.get())->collectParts(true, false);
  std::vector<OdDgElementPtr> inside = head->getMembers(true);
  ASSERT_EQ(2u, inside.size());
  EXPECT_EQ(a1.get(), inside[0].get());
  EXPECT_NE(nullptr, dynamic_cast<OdDgLineString2d*>(inside[1].get()));
}

// A section or a detail marker holds its parts only: a child of a type it
// makes no part of goes with creation and stays without, as any surplus.
TEST_F(MarkerEdit, SectionAndDetailMarkersLoseChildrenOfOtherTypesWithCreation)
{
  for (bool create : {false, true})
  {
    OdSmartPtr<OdDgSectionMarker2d> section = marker<OdDgSectionMarker2d>();
    OdSmartPtr<OdDgLine2d> line = child<OdDgLine2d>(*section);
    OdSmartPtr<OdDgEllipse2d> sectionForeign = child<OdDgEllipse2d>(*section);
    odDgDetailingSymbolOf(section.get())->collectParts(create, false);
    EXPECT_EQ(create, sectionForeign->elementId().isErased()) << create;
    EXPECT_FALSE(line->elementId().isErased()) << create;

    // With creation the marker also gets the bubble arc it lacks. The area role must still belong
    // to the arc that was there, and the ellipse must not pass for an arc in either pass.
    OdSmartPtr<OdDgDetailMarker2d> detail = marker<OdDgDetailMarker2d>();
    OdSmartPtr<OdDgArc2d> area = child<OdDgArc2d>(*detail);
    OdSmartPtr<OdDgEllipse2d> detailForeign = child<OdDgEllipse2d>(*detail);
    Part* part = odDgDetailingSymbolOf(detail.get());
    part->collectParts(create, false);
    EXPECT_EQ(create, detailForeign->elementId().isErased()) << create;
    EXPECT_EQ(area->elementId(), part->childIds()[Part::kDetArea]) << create;
  }
}

// The second argument of collectParts asks for the closing. The ellipse has no role and creation
// is off, so it stays in the cell, yet its write access must end too.
TEST_F(MarkerEdit, ClosingEndsTheWriteAccessOfEveryChildLookedAt)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  OdSmartPtr<OdDgLine2d> line = child<OdDgLine2d>(*m);
  OdSmartPtr<OdDgEllipse2d> foreign = child<OdDgEllipse2d>(*m);
  line->setOpenMode(kDgForWrite);
  foreign->setOpenMode(kDgForWrite);
  // Both children must really be open for write here. Otherwise the checks after the call would
  // hold even if closing did nothing.
  ASSERT_EQ(kDgForWrite, line->openMode());
  ASSERT_EQ(kDgForWrite, foreign->openMode());
  odDgDetailingSymbolOf(m.get())->collectParts(false, true);
  EXPECT_NE(kDgForWrite, line->openMode());
  EXPECT_NE(kDgForWrite, foreign->openMode());
}

TEST_F(MarkerEdit, DetailMarkerArcsAndItsNewLine)
{
  // The first arc found is the area circle, the second the bubble; a
  // third goes when creation is allowed.
  {
    OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
    OdSmartPtr<OdDgArc2d> a1 = child<OdDgArc2d>(*m), a2 = child<OdDgArc2d>(*m), a3 = child<OdDgArc2d>(*m);
    Part* part = odDgDetailingSymbolOf(m.get());
    part->collectParts(true, false);
    EXPECT_EQ(a1->elementId(), part->childIds()[Part::kDetArea]);
    EXPECT_EQ(a2->elementId(), part->childIds()[Part::kDetBubble]);
    EXPECT_TRUE(a3->elementId().isErased());
  }
  // Without arcs: two distinct new ones; collecting again makes nothing.
  {
    OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
    Part* part = odDgDetailingSymbolOf(m.get());
    part->collectParts(true, false);
    // The ids are kept to compare with the second pass. That pass has two arcs and must tell them
    // apart by order alone, so the area has to stand before the bubble in the cell.
    const OdDgElementId area = part->childIds()[Part::kDetArea], bubble = part->childIds()[Part::kDetBubble];
    EXPECT_FALSE(area.isNull());
    EXPECT_FALSE(bubble.isNull());
    EXPECT_NE(area, bubble);
    const std::size_t n = m->members(true).size();
    part->collectParts(true, false);
    EXPECT_EQ(n, m->members(true).size());
    EXPECT_EQ(area, part->childIds()[Part::kDetArea]);
    EXPECT_EQ(bubble, part->childIds()[Part::kDetBubble]);
  }
  // The new line runs along x from (R - s) / 2 to (R + s) / 2.
  const struct
  {
    // The line has length s and its centre at R / 2. For R = 10 and s = 2 it runs from (10 - 2) /
    // 2 = 4 to (10 + 2) / 2 = 6; for R = s = 1 it starts at the origin. The quarter turn checks
    // that x is the marker's own axis: the same 4 and 6 are then measured along the drawing's y.
    double R, s, angle, from, to;
  } lines[] = {{1.0, 1.0, 0.0, 0.0, 1.0}, {10.0, 2.0, 0.0, 4.0, 6.0}, {10.0, 2.0, kPi / 2.0, 4.0, 6.0}};
  for (const auto& c : lines)
  {
    OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
    ASSERT_EQ(eOk, m->setTransformation(OdGeMatrix3d::rotation(c.angle, OdGeVector3d::kZAxis), false));
    Part* part = odDgDetailingSymbolOf(m.get());
    // Both lengths must be in place before the parts are collected, because the ends of the line
    // are computed from them when it is made.
    part->storeDetailAreaRadius(c.R);
    part->storeSizeFactor(c.s);
    part->collectParts(true, false);
    auto found = children<OdDgLine2d>(*m);
    ASSERT_EQ(1u, found.size());
    const OdGeVector3d x(std::cos(c.angle), std::sin(c.angle), 0.0);
    expectNear(O + x * c.from, p3(found[0]->getStartPoint()), "start");
    expectNear(O + x * c.to, p3(found[0]->getEndPoint()), "end");
  }
}

// ---------------------------------------------------------------------------
// Setters

TEST_F(MarkerEdit, SettersRegenerateUnlessTheValueIsTheSame)
{
  // Every marker here starts without children, so finding members after the call proves that the
  // setter rebuilt. A new marker has size factor 1, is not flipped and has radius 1. Values 1e-11
  // away from these count as equal and are skipped, while the section marker's size factor has no
  // such shortcut.
  const struct
  {
    const char* what;
    int kind;  // 1 section, 3 arrow, 4 detail
    int setter;  // 0 size factor, 1 flipped, 2 detail radius
    // For the flip setter any value other than 0 means flipped.
    double value;
    bool rebuilds;
  } cases[] = {{"section: the same size factor still rebuilds", 1, 0, 1.0, true},
               {"arrow: size factor 1e-11 away", 3, 0, 1.0 + 1e-11, false},
               {"arrow: another size factor", 3, 0, 2.0, true},
               {"arrow: flipped as it is", 3, 1, 0.0, false},
               {"arrow: flipped the other way", 3, 1, 1.0, true},
               {"detail: radius 1e-11 away", 4, 2, 1.0 - 1e-11, false},
               {"detail: another radius", 4, 2, 30.0, true}};
  for (const auto& c : cases)
  {
    OdDgElementPtr m = c.kind == 1   ? OdDgElementPtr(OdDgSectionMarker2d::createObject())
                       : c.kind == 3 ? OdDgElementPtr(OdDgArrowMarker2d::createObject())
                                     : OdDgElementPtr(OdDgDetailMarker2d::createObject());
    m->setOpenMode(kDgForWrite);
    model->addElement(m.get());
    auto* cell = dynamic_cast<OdDgCellHeaderElement*>(m.get());
    Part* part = odDgDetailingSymbolOf(m.get());
    const OdResult res = c.setter == 0   ? part->setBubbleSizeFactor(c.value)
                         : c.setter == 1 ? part->setFlipSide(c.value != 0.0)
                                         : part->setDetailAreaRadius(c.value);
    EXPECT_EQ(eOk, res) << c.what;
    EXPECT_EQ(c.rebuilds, !cell->members(true).empty()) << c.what;
    EXPECT_EQ(c.rebuilds, part->childrenInitialized()) << c.what;
    // The flag is clear in both outcomes: a skipped setter does not raise it, and one that
    // rebuilds leaves nothing to do for a later update.
    EXPECT_FALSE(part->needsUpdate()) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Text nodes

TEST_F(MarkerEdit, SectionTextNodesReplaceOnlyTheOnesGiven)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  std::vector<OdDgElementPtr> old;
  for (int i = 0; i < 4; ++i)
    old.push_back(bareTextNode(false));
  Part* part = odDgDetailingSymbolOf(m.get());
  OdDgDetailingMarker edit(*part);
  // The nodes come from outside the database and get their place in the cell through this call, so
  // their ids are read only afterwards.
  ASSERT_EQ(eOk, edit.setSectionTextNodes(old[0].get(), old[1].get(), old[2].get(), old[3].get(), 1.0));
  for (unsigned k = 0; k < 4; ++k)
    EXPECT_EQ(old[k]->elementId(), part->partId(Part::kSecText1 + static_cast<int>(k))) << k;
  // Line and circle were made, text nodes never.
  EXPECT_EQ(1u, children<OdDgLine2d>(*m).size());
  EXPECT_EQ(1u, children<OdDgArc2d>(*m).size());

  OdDgElementPtr second = bareTextNode(false);
  // A null argument means keep the node of that role. Only the second node is replaced, and the
  // one it replaces is erased rather than left in the cell as a surplus text node.
  ASSERT_EQ(eOk, edit.setSectionTextNodes(nullptr, second.get(), nullptr, nullptr, 2.0));
  EXPECT_TRUE(old[1]->elementId().isErased());
  EXPECT_EQ(old[0]->elementId(), part->partId(Part::kSecText1 + 0));
  EXPECT_EQ(second->elementId(), part->partId(Part::kSecText1 + 1));
  EXPECT_EQ(old[2]->elementId(), part->partId(Part::kSecText1 + 2));
  EXPECT_EQ(old[3]->elementId(), part->partId(Part::kSecText1 + 3));
  EXPECT_DOUBLE_EQ(2.0, part->getBubbleSizeFactor());
  EXPECT_FALSE(part->needsUpdate());
  // The class opens the node as a text node of the marker's dimension.
  OdSmartPtr<OdDgTextNode2d> got = m->getSecondTextNode();
  EXPECT_EQ(second.get(), got.get());
  // A node of the other dimension or no node at all is refused.
  OdDgElementPtr wrong = bareTextNode(true);
  EXPECT_EQ(eNotThatKindOfClass, edit.setSectionTextNodes(wrong.get(), nullptr, nullptr, nullptr, 1.0));
  OdSmartPtr<OdDgLine2d> notNode = OdDgLine2d::createObject();
  EXPECT_EQ(eNotThatKindOfClass, edit.setSectionTextNodes(notNode.get(), nullptr, nullptr, nullptr, 1.0));
  // The kind of marker is checked as well as the nodes: the arrow setter refuses a section marker
  // even when both nodes are null and there would be nothing to replace.
  EXPECT_EQ(eNotThatKindOfClass, edit.setArrowTextNodes(nullptr, nullptr, false, 1.0));
}

// The text node ids answer the kind's text nodes in their order: four for a
// section marker, two for the others, null past the kind's last.
TEST_F(MarkerEdit, TextNodeIdsFollowTheKindsOwnTexts)
{
  OdSmartPtr<OdDgSectionMarker2d> section = marker<OdDgSectionMarker2d>();
  std::vector<OdDgElementPtr> nodes;
  for (int i = 0; i < 4; ++i)
    nodes.push_back(bareTextNode(false));
  Part* part = odDgDetailingSymbolOf(section.get());
  ASSERT_EQ(eOk, OdDgDetailingMarker(*part).setSectionTextNodes(nodes[0].get(), nodes[1].get(), nodes[2].get(),
                                                                nodes[3].get(), 1.0));
  EXPECT_EQ(nodes[0]->elementId(), part->getFirstTextNodeId());
  EXPECT_EQ(nodes[1]->elementId(), part->getSecondTextNodeId());
  EXPECT_EQ(nodes[2]->elementId(), part->getThirdTextNodeId());
  EXPECT_EQ(nodes[3]->elementId(), part->getFourthTextNodeId());
  EXPECT_EQ(nodes[3].get(), section->getFourthTextNode().get());

  OdSmartPtr<OdDgArrowMarker2d> arrow = marker<OdDgArrowMarker2d>();
  OdDgElementPtr t1 = bareTextNode(false), t2 = bareTextNode(false);
  Part* arrowPart = odDgDetailingSymbolOf(arrow.get());
  ASSERT_EQ(eOk, OdDgDetailingMarker(*arrowPart).setArrowTextNodes(t1.get(), t2.get(), false, 1.0));
  EXPECT_EQ(t1->elementId(), arrowPart->getFirstTextNodeId());
  EXPECT_EQ(t2->elementId(), arrowPart->getSecondTextNodeId());
  // An arrow marker has two text roles. Asking for a third or fourth must give null and not the id
  // of some other part.
  EXPECT_TRUE(arrowPart->getThirdTextNodeId().isNull());
  EXPECT_TRUE(arrowPart->getFourthTextNodeId().isNull());
  EXPECT_EQ(t2.get(), arrow->getSecondTextNode().get());
}

// The text node setters also work on a cell that has no children yet. They make the other parts
// first and append the texts last, and they do so in an order of their own: for an arrow marker
// 16, 3, 14, 4, 6, where collectParts alone gives 3, 16, 4, 14, 6. The expected order is the same
// for 2D and 3D.
TEST_F(MarkerEdit, TextNodesOnAnEmptyCellBringTheOtherParts)
{
  const struct
  {
    const char* what;
    int kind;
    std::vector<int> order;
  } cases[] = {{"arrow: arc, line, head, leader, shape, texts", 3, {16, 3, 14, 4, 6, 7, 7}},
               {"detail: area, bubble, line, leader, texts", 4, {16, 16, 3, 4, 7, 7}}};
  for (const auto& c : cases)
  {
    for (bool threeD : {false, true})
    {
      OdDgElementPtr e = c.kind == 3 ? (threeD ? OdDgElementPtr(OdDgArrowMarker3d::createObject())
                                               : OdDgElementPtr(OdDgArrowMarker2d::createObject()))
                                     : (threeD ? OdDgElementPtr(OdDgDetailMarker3d::createObject())
                                               : OdDgElementPtr(OdDgDetailMarker2d::createObject()));
      e->setOpenMode(kDgForWrite);
      model->addElement(e.get());
      auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
      Part* part = odDgDetailingSymbolOf(e.get());
      OdDgDetailingMarker edit(*part);
      // The nodes must have the marker's dimension, since the setters refuse the other one with
      // eNotThatKindOfClass.
      OdDgElementPtr t1 = bareTextNode(threeD), t2 = bareTextNode(threeD);
      const OdResult res = c.kind == 3 ? edit.setArrowTextNodes(t1.get(), t2.get(), true, 1.5)
                                       : edit.setDetailTextNodes(t1.get(), t2.get(), 1.5, 12.0);
      ASSERT_EQ(eOk, res) << c.what << " 3D " << threeD;
      EXPECT_EQ(c.order, types(*cell)) << c.what << " 3D " << threeD;
      // The two text roles follow each other in both kinds, so first + 1 is the second text. Only
      // the starting role differs.
      const int first = c.kind == 3 ? static_cast<int>(Part::kArrText1) : static_cast<int>(Part::kDetText1);
      EXPECT_EQ(t1->elementId(), part->partId(first)) << c.what;
      EXPECT_EQ(t2->elementId(), part->partId(first + 1)) << c.what;
      EXPECT_DOUBLE_EQ(1.5, part->getBubbleSizeFactor()) << c.what;
      if (c.kind == 3)
        EXPECT_TRUE(part->getFlipSide()) << c.what;
      else
        EXPECT_DOUBLE_EQ(12.0, part->getDetailAreaRadius()) << c.what;
      EXPECT_FALSE(part->needsUpdate()) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------
// Leader points

TEST_F(MarkerEdit, ArrowLeaderPointsCountFromVertexOne)
{
  OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
  OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
  // Asking for the count must not make any parts: the cell is still empty after it. The first
  // addLeaderPoint is what brings the children.
  EXPECT_EQ(0u, edit.getLeaderPointCount());
  EXPECT_TRUE(m->members(true).empty());
  const OdGePoint3d p = O + OdGeVector3d(0, 50, 0), q = O + OdGeVector3d(30, 50, 0);
  edit.addLeaderPoint(p);
  ASSERT_EQ(1u, edit.getLeaderPointCount());
  expectNear(p, edit.getLeaderPoint(0), "first point");
  edit.addLeaderPoint(q);
  ASSERT_EQ(2u, edit.getLeaderPointCount());
  expectNear(q, edit.getLeaderPoint(1), "second point");
  // Past the last: the zero point and no change.
  expectNear(OdGePoint3d(), edit.getLeaderPoint(2), "past the end");
  // Two points exist, so 0 and 1 are the valid indices and 2 is the first one past them.
  edit.setLeaderPoint(2, OdGePoint3d(1, 2, 0));
  edit.removeLeaderPoint(2);
  // A leader point's index is one less than its vertex index. For the largest OdUInt32, adding 1
  // wraps to 0, so without a range check before the addition this call would hit vertex 0, the end
  // on the circle.
  edit.removeLeaderPoint(0xFFFFFFFFu);
  ASSERT_EQ(2u, edit.getLeaderPointCount());
  const OdGePoint3d r = O + OdGeVector3d(-20, 40, 0);
  edit.setLeaderPoint(0, r);
  expectNear(r, edit.getLeaderPoint(0), "moved point");
  // Removing point 0 keeps vertices 0 and 2.
  edit.removeLeaderPoint(0);
  ASSERT_EQ(1u, edit.getLeaderPointCount());
  expectNear(q, edit.getLeaderPoint(0), "the last one stays");
  // The leader follows the remaining point: vertex 0 on the circle
  // towards it.
  auto leader = children<OdDgLineString2d>(*m).front();
  ASSERT_EQ(2u, leader->getVerticesCount());
  // The circle has radius 10 at size factor 1. From O to q is (30, 50), about 58.31 long, so
  // vertex 0 lies at about (5.14, 8.57) from O. Had the leader not been updated after the removal,
  // vertex 0 would still point towards r.
  expectNear(O + (q - O).normal() * 10.0, p3(leader->getVertexAt(0)), "vertex 0 on the circle");
}

TEST_F(MarkerEdit, DetailLeaderStartsAndEndsAtTheOrigin)
{
  // Empty leader: origin, point, origin (the ends then go onto the
  // circles by the update).
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  // The leader is added by hand so that the test holds the object itself. The marker finds it by
  // its type and uses it instead of making another.
  OdSmartPtr<OdDgLineString2d> leader = child<OdDgLineString2d>(*m);
  OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
  const OdGePoint3d p = O + OdGeVector3d(0, 40, 0);
  edit.addLeaderPoint(p);
  ASSERT_EQ(3u, leader->getVerticesCount());
  expectNear(p, p3(leader->getVertexAt(1)), "the point in the middle");
  EXPECT_EQ(1u, edit.getLeaderPointCount());

  // Four vertices: the point becomes the fourth, the old last the fifth.
  OdSmartPtr<OdDgDetailMarker2d> m4 = marker<OdDgDetailMarker2d>();
  OdSmartPtr<OdDgLineString2d> l4 = child<OdDgLineString2d>(*m4);
  // Vertices 1 and 2 are the leader points here and the outer two are the ends. The new point goes
  // in at index 3 and pushes the old last vertex to 4. The ends are not compared, because the
  // update moves them onto the circles.
  const OdGePoint2d pts[4] = {{O.x, O.y}, {O.x, O.y + 60}, {O.x + 80, O.y + 60}, {O.x + 80, O.y + 10}};
  for (const OdGePoint2d& v : pts)
    l4->addVertex(v);
  OdDgDetailingMarker edit4(*odDgDetailingSymbolOf(m4.get()));
  const OdGePoint3d q = O + OdGeVector3d(90, 30, 0);
  edit4.addLeaderPoint(q);
  ASSERT_EQ(5u, l4->getVerticesCount());
  expectNear(p3(pts[1]), p3(l4->getVertexAt(1)), "inner kept");
  expectNear(p3(pts[2]), p3(l4->getVertexAt(2)), "inner kept");
  expectNear(q, p3(l4->getVertexAt(3)), "inserted before the last");

  // One vertex: the point, then the origin.
  OdSmartPtr<OdDgDetailMarker2d> m1 = marker<OdDgDetailMarker2d>();
  OdSmartPtr<OdDgLineString2d> l1 = child<OdDgLineString2d>(*m1);
  // The vertex already there serves as the start, so the point and a closing origin are enough to
  // reach three.
  l1->addVertex(OdGePoint2d(O.x + 5, O.y));
  OdDgDetailingMarker edit1(*odDgDetailingSymbolOf(m1.get()));
  edit1.addLeaderPoint(q);
  EXPECT_EQ(3u, l1->getVerticesCount());
  expectNear(q, p3(l1->getVertexAt(1)), "after the one vertex");
}

TEST_F(MarkerEdit, ThreeDimensionalLeaderPointsLandOnTheMarkersPlane)
{
  // The plane is tilted by 36 degrees about an axis between x and y. On such a plane, merely
  // setting z to the origin's z would give a wrong point, so only a true projection along n
  // passes.
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(kPi / 5.0, OdGeVector3d(1, 1, 0).normal());
  const OdGeVector3d n = tilt * OdGeVector3d::kZAxis;
  const OdGePoint3d off = O + OdGeVector3d(15, 25, 40);
  const OdGePoint3d want = onPlane(off, O, n);
  // Arrow marker: added and set points.
  {
    OdSmartPtr<OdDgArrowMarker3d> m = marker<OdDgArrowMarker3d>();
    // The marker is turned before any point is added, because points are projected onto the plane
    // the marker has at the time of the call.
    ASSERT_EQ(eOk, m->setTransformation(tilt, false));
    OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
    edit.addLeaderPoint(off);
    ASSERT_EQ(1u, edit.getLeaderPointCount());
    expectNear(want, edit.getLeaderPoint(0), "arrow: added");
    const OdGePoint3d other = O + OdGeVector3d(-30, 5, -12);
    edit.setLeaderPoint(0, other);
    expectNear(onPlane(other, O, n), edit.getLeaderPoint(0), "arrow: set");
  }
  // Detail marker: index 0 of a two-vertex leader moves vertex 1, index 1
  // changes nothing.
  {
    OdSmartPtr<OdDgDetailMarker3d> m = marker<OdDgDetailMarker3d>();
    ASSERT_EQ(eOk, m->setTransformation(tilt, false));
    OdSmartPtr<OdDgLineString3d> leader = child<OdDgLineString3d>(*m);
    leader->addVertex(O);
    // This vertex starts off the tilted plane, so the check that the leader lies in the plane also
    // shows that the edit does not leave it there.
    leader->addVertex(O + OdGeVector3d(50, 0, 0));
    OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
    // This leader has no point between its ends, so its leader point count would be 0. Setting
    // index 0 is accepted all the same and works on the end vertex, so the setter's range differs
    // from the count's.
    edit.setLeaderPoint(0, off);
    ASSERT_EQ(2u, leader->getVerticesCount());
    // The update then puts vertex 1 on the bubble; before it, the point
    // was on the plane: the whole leader lies in it.
    for (OdUInt32 i = 0; i < 2; ++i)
      EXPECT_NEAR(0.0, (leader->getVertexAt(i) - O).dotProduct(n), kEps) << i;
    const OdGePoint3d v1 = leader->getVertexAt(1);
    edit.setLeaderPoint(1, O + OdGeVector3d(1, 2, 3));
    expectNear(v1, leader->getVertexAt(1), "index 1 of two vertices");
    // The new point is inserted before the last vertex and is now an inner one. The update moves
    // only the ends, so this time the projected point can be compared exactly.
    edit.addLeaderPoint(off);
    ASSERT_EQ(3u, leader->getVerticesCount());
    expectNear(want, leader->getVertexAt(1), "detail: added");
  }
}

TEST_F(MarkerEdit, TheBubbleLineMidpointMovesTheBubble)
{
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
  expectNear(OdGePoint3d(), edit.getLineMidPoint(), "no line yet");
  OdSmartPtr<OdDgLine2d> line = child<OdDgLine2d>(*m);
  // The line lies far from the marker on purpose: its midpoint (2, 0) is that of its own two ends
  // and owes nothing to the marker's origin.
  line->setStartPoint(OdGePoint2d(0, 0));
  line->setEndPoint(OdGePoint2d(4, 0));
  expectNear(OdGePoint3d(2, 0, 0), edit.getLineMidPoint(), "midpoint");
  const OdGePoint3d p = O + OdGeVector3d(60, 30, 0);
  edit.setLineMidPoint(p);
  expectNear(p, edit.getLineMidPoint(), "moved");
  // The line kept its direction; the update centred the bubble on it.
  EXPECT_NEAR(line->getStartPoint().y, line->getEndPoint().y, kEps);
  auto arcs = children<OdDgArc2d>(*m);
  // The edit also made the arcs, which the cell did not have. The area circle comes first and the
  // bubble second, hence index 1 below.
  ASSERT_EQ(2u, arcs.size());
  expectNear(p, p3(arcs[1]->getOrigin()), "bubble centre");
  // Not a detail marker: nothing.
  OdSmartPtr<OdDgArrowMarker2d> arrow = marker<OdDgArrowMarker2d>();
  OdDgDetailingMarker arrowEdit(*odDgDetailingSymbolOf(arrow.get()));
  arrowEdit.setLineMidPoint(p);
  EXPECT_TRUE(arrow->members(true).empty());
}

TEST_F(MarkerEdit, ALeaderOfTheWrongClassIsRefused)
{
  OdSmartPtr<OdDgArrowMarker3d> m = marker<OdDgArrowMarker3d>();
  // A 2D line string in a 3D marker takes the leader's role by its type.
  OdSmartPtr<OdDgLineString2d> wrong = OdDgLineString2d::createObject();
  addPart(*m, wrong.get());
  OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
  // The count has no result code to return, so the refusal comes as an OdError, unlike the text
  // node setters, which return the same code.
  try
  {
    edit.getLeaderPointCount();
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  // The call was left through an exception, so the busy flag must be released on that way out as
  // well.
  EXPECT_FALSE(odDgDetailingSymbolOf(m.get())->isBusy());
}

// ---------------------------------------------------------------------------
// Moves and turns

TEST_F(MarkerEdit, MovingAMarkerKeepsItsLeaderAndLineInTheDrawing)
{
  // The numbers 3 and 4 are the arrow and the detail marker. Both keep the leader where it is;
  // only the detail marker keeps its line too.
  for (int kind : {3, 4})
  {
    OdDgElementPtr e = kind == 3 ? OdDgElementPtr(OdDgArrowMarker2d::createObject())
                                 : OdDgElementPtr(OdDgDetailMarker2d::createObject());
    e->setOpenMode(kDgForWrite);
    auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
    cell->setOrigin(O);
    model->addElement(e.get());
    Part* part = odDgDetailingSymbolOf(e.get());
    OdDgDetailingMarker edit(*part);
    edit.addLeaderPoint(O + OdGeVector3d(0, 50, 0));
    edit.addLeaderPoint(O + OdGeVector3d(30, 50, 0));
    // The leader of both kinds is read through kArrLeader, so this slot has to hold the leader in
    // a detail marker as well.
    const OdDgElementPtr leader = part->childIds()[Part::kArrLeader].openObject();
    // The vertices are copied out before the move, because the leader object is the same one
    // afterwards and would otherwise be compared with itself.
    std::vector<OdGePoint3d> before;
    for (OdUInt32 i = 0; i < count(leader.get()); ++i)
      before.push_back(vertex(leader.get(), i));
    OdGePoint3d lineA, lineB;
    OdSmartPtr<OdDgLine2d> line = children<OdDgLine2d>(*cell).front();
    lineA = p3(line->getStartPoint());
    lineB = p3(line->getEndPoint());
    OdSmartPtr<OdDgArc2d> arc = children<OdDgArc2d>(*cell).front();
    const OdGePoint3d arcBefore = p3(arc->getOrigin());

    ASSERT_EQ(eOk, edit.setOrigin(O + OdGeVector3d(10, 0, 0))) << kind;
    expectNear(O + OdGeVector3d(10, 0, 0), cell->getOrigin(), "origin");
    ASSERT_EQ(before.size(), count(leader.get()));
    for (std::size_t i = 0; i < before.size(); ++i)
      expectNear(before[i], vertex(leader.get(), static_cast<OdUInt32>(i)), "leader vertex kept");
    expectNear(arcBefore + OdGeVector3d(10, 0, 0), p3(arc->getOrigin()), "the rest moves");
    if (kind == 4)
    {
      expectNear(lineA, p3(line->getStartPoint()), "line start kept");
      expectNear(lineB, p3(line->getEndPoint()), "line end kept");
    }
    // The circle has moved and the leader has not, so its end is off the circle until an update.
    // For the arrow marker vertex 0 stays at O + (0, 10), now about 14.1 from the new centre and
    // not 10.
    EXPECT_TRUE(part->needsUpdate()) << kind;
    EXPECT_FALSE(part->isBusy()) << kind;
  }
}

// The leader and the line do not turn with the cell. Their points keep their place in the drawing
// and are then projected onto the new plane. After the quarter turn the normal is (0, -1, 0), so O
// + (3, 4, 5) becomes O + (3, 0, 5). With a z axis of no length the plane's normal is taken as (0,
// 0, 1), and the same point becomes O + (3, 4, 0).
TEST_F(MarkerEdit, TurningA3DDetailMarkerFlattensLeaderAndLineOntoItsNewPlane)
{
  const struct
  {
    const char* what;
    OdGeMatrix3d turn;
    OdGeVector3d normal;
  } cases[] = {
      {"a quarter turn about x", OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kXAxis), OdGeVector3d(0, -1, 0)},
      {"a z axis without length", OdGeMatrix3d().setCoordSystem(OdGePoint3d(), OdGeVector3d(1, 0, 0),
                                                                  OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 0)),
       OdGeVector3d(0, 0, 1)}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgDetailMarker3d> m = marker<OdDgDetailMarker3d>();
    OdSmartPtr<OdDgLineString3d> leader = child<OdDgLineString3d>(*m);
    const OdGePoint3d pts[3] = {O + OdGeVector3d(3, 4, 5), O + OdGeVector3d(20, 30, 7), O + OdGeVector3d(40, -5, 9)};
    for (const OdGePoint3d& p : pts)
      leader->addVertex(p);
    OdSmartPtr<OdDgLine3d> line = child<OdDgLine3d>(*m);
    line->setStartPoint(O + OdGeVector3d(50, 0, 2));
    line->setEndPoint(O + OdGeVector3d(60, 10, 6));
    // The ends are kept by value, since the turn changes this same line.
    const OdGePoint3d a = line->getStartPoint(), b = line->getEndPoint();
    Part* part = odDgDetailingSymbolOf(m.get());
    ASSERT_EQ(eOk, OdDgDetailingMarker(*part).setTransformation(c.turn, true)) << c.what;
    for (OdUInt32 i = 0; i < 3; ++i)
      expectNear(onPlane(pts[i], O, c.normal), leader->getVertexAt(i), c.what);
    expectNear(onPlane(a, O, c.normal), line->getStartPoint(), c.what);
    expectNear(onPlane(b, O, c.normal), line->getEndPoint(), c.what);
    EXPECT_TRUE(part->needsUpdate()) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Placement of the symbol's cell

TEST_F(MarkerEdit, PlacementOfA3DCellAndItsUpdateFlag)
{
  OdSmartPtr<OdDgSectionMarker3d> m = marker<OdDgSectionMarker3d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  // Before the children were made a move asks for them.
  ASSERT_EQ(eOk, part->setOrigin3d(O + OdGeVector3d(0, 0, 5)));
  expectNear(O + OdGeVector3d(0, 0, 5), m->getOrigin(), "moved");
  EXPECT_TRUE(part->needsUpdate());
  // From here on the children exist and the flag is clear, which is the state in which a move
  // carries them along. The line looked up next is made by this call.
  part->rebuild(false, true);
  auto line = children<OdDgLine3d>(*m).front();
  const OdGePoint3d start = line->getStartPoint();
  // Afterwards a move carries them and asks for nothing.
  ASSERT_EQ(eOk, part->setOrigin3d(O + OdGeVector3d(7, 0, 5)));
  EXPECT_FALSE(part->needsUpdate());
  expectNear(start + OdGeVector3d(7, 0, 0), line->getStartPoint(), "children moved");
  EXPECT_FALSE(part->isBusy());

  const struct
  {
    const char* what;
    OdGeMatrix3d m;
    // Whether the operation asks for an update. A turn keeps all lengths, so the children can
    // simply be carried; a scale changes the lengths they are built from.
    bool marks;
    // The factor by which transformBy3d is to multiply the stored radius.
    double radius;
  } cases[] = {{"a turn", OdGeMatrix3d::rotation(0.4, OdGeVector3d::kYAxis), false, 1.0},
               {"a scale of 2", OdGeMatrix3d::scaling(2.0), true, 2.0}};
  for (const auto& c : cases)
  {
    // The flag is cleared before each of the two calls, so that neither check can pass on a mark
    // left by the call before it.
    part->setNeedsUpdate(false);
    ASSERT_EQ(eOk, part->setTransformation3d(c.m, true)) << c.what;
    EXPECT_EQ(c.marks, part->needsUpdate()) << c.what;
    part->setNeedsUpdate(false);
    // The radius is read between the two calls, so the factor below belongs to transformBy3d
    // alone, whatever earlier cases did to it.
    const double r = part->getDetailAreaRadius();
    ASSERT_EQ(eOk, part->transformBy3d(c.m)) << c.what;
    EXPECT_EQ(c.marks, part->needsUpdate()) << c.what;
    EXPECT_NEAR(r * c.radius, part->getDetailAreaRadius(), kEps) << c.what;
  }
  // A 2D owner is none of the 3D operations' business.
  OdSmartPtr<OdDgSectionMarker2d> flat = marker<OdDgSectionMarker2d>();
  Part* fp = odDgDetailingSymbolOf(flat.get());
  // The call reports eOk and still does nothing. On a 3D owner whose children were not made yet,
  // the same call raises the update flag, so the clear flag below shows that the dimension is
  // tested before anything else happens.
  ASSERT_EQ(eOk, fp->setOrigin3d(O + OdGeVector3d(5, 5, 0)));
  expectNear(O, flat->getOrigin(), "2D untouched");
  EXPECT_FALSE(fp->needsUpdate());
  EXPECT_EQ(eOk, fp->transformBy3d(OdGeMatrix3d::scaling(3.0)));
  EXPECT_DOUBLE_EQ(1.0, fp->getDetailAreaRadius());
}

// Eight operations run on a 2D and on a 3D owner, sixteen combinations in all. A mismatch is no
// error: the operation returns eOk or nothing, so the only way to see that it was skipped is to
// compare origin, axes and radius with their earlier values.
TEST_F(MarkerEdit, EachPlacementOperationServesOnlyItsOwnDimension)
{
  // Each named operation works on an owner of its dimension and leaves
  // one of the other dimension as it was.
  enum Op { kOrigin, kTransformation, kTransform, kRescale };
  const struct
  {
    const char* what;
    Op op;
    bool threeD;
  } ops[] = {{"setOrigin2d", kOrigin, false},           {"setOrigin3d", kOrigin, true},
             {"setTransformation2d", kTransformation, false}, {"setTransformation3d", kTransformation, true},
             {"transformBy2d", kTransform, false},       {"transformBy3d", kTransform, true},
             {"rescaleCell2d", kRescale, false},         {"rescaleCell3d", kRescale, true}};
  for (const auto& c : ops)
    for (const bool ownerThreeD : {false, true})
    {
      const std::string what = std::string(c.what) + (ownerThreeD ? " on a 3D owner" : " on a 2D owner");
      OdDgElementPtr e = ownerThreeD ? OdDgElementPtr(marker<OdDgSectionMarker3d>())
                                     : OdDgElementPtr(marker<OdDgSectionMarker2d>());
      auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
      Part* part = odDgDetailingSymbolOf(e.get());
      // The children are made first and the rebuild clears the flag. Without that, the last check
      // could not tell a mark set by the operation from one that was there before.
      part->setNeedsUpdate(true);
      part->rebuild(false, true);
      const OdGePoint3d originBefore = cell->getOrigin();
      // The length of the x axis shows the cell's scale, independent of any turn.
      const double axisBefore = cell->getTransformation().getCsXAxis().length();
      // The scale is taken about O, where the marker sits, so the origin is a fixed point and only
      // the axes and lengths change.
      const OdGeMatrix3d scale2 = OdGeMatrix3d::scaling(2.0, O);
      // The two rescale operations are called without taking a result, so the common check needs
      // eOk as the starting value.
      OdResult r = eOk;
      switch (c.op)
      {
      case kOrigin:
        r = c.threeD ? part->setOrigin3d(O + OdGeVector3d(10, 0, 0)) : part->setOrigin2d(O + OdGeVector3d(10, 0, 0));
        break;
      case kTransformation:
        r = c.threeD ? part->setTransformation3d(OdGeMatrix3d::scaling(2.0), true)
                     : part->setTransformation2d(OdGeMatrix3d::scaling(2.0), true);
        break;
      case kTransform: r = c.threeD ? part->transformBy3d(scale2) : part->transformBy2d(scale2); break;
      case kRescale:
        // The arguments 2.0 and 1.0 must give a factor of 2, as the axis check below expects.
        if (c.threeD)
          part->rescaleCell3d(2.0, 1.0);
        else
          part->rescaleCell2d(2.0, 1.0);
        break;
      }
      ASSERT_EQ(eOk, r) << what;
      EXPECT_FALSE(part->isBusy()) << what;
      const bool mine = c.threeD == ownerThreeD;
      const double axisAfter = cell->getTransformation().getCsXAxis().length();
      if (c.op == kOrigin)
        expectNear(mine ? O + OdGeVector3d(10, 0, 0) : originBefore, cell->getOrigin(), what);
      else
      {
        EXPECT_NEAR(mine ? 2.0 * axisBefore : axisBefore, axisAfter, kEps) << what;
        expectNear(originBefore, cell->getOrigin(), what);
      }
      // A scaling transform also scales the lengths and asks for the
      // children again.
      if (c.op == kTransform)
      {
        EXPECT_NEAR(mine ? 2.0 : 1.0, part->getDetailAreaRadius(), kEps) << what;
        EXPECT_EQ(mine, part->needsUpdate()) << what;
      }
    }
}

TEST_F(MarkerEdit, ANewAnnotationScaleCarriesTheChildren)
{
  // The 2D and the 3D rescale carry the children about the origin.
  for (const bool threeD : {false, true})
  {
    OdDgElementPtr e = threeD ? OdDgElementPtr(marker<OdDgSectionMarker3d>())
                              : OdDgElementPtr(marker<OdDgSectionMarker2d>());
    Part* part = odDgDetailingSymbolOf(e.get());
    part->setNeedsUpdate(true);
    part->rebuild(false, true);
    auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
    // A section marker makes a single line, so the loops need no further choice: whichever of the
    // two casts succeeds gives its end.
    OdGePoint3d endBefore, endAfter;
    for (const OdDgElementPtr& c : cell->members(true))
      if (auto* l = dynamic_cast<OdDgLine2d*>(c.get()))
        endBefore = p3(l->getEndPoint());
      else if (auto* l3 = dynamic_cast<OdDgLine3d*>(c.get()))
        endBefore = l3->getEndPoint();
    // The new marker has scale 1, so 3.0 is also the factor. A line end at O + v must come to O +
    // 3v, which would fail if the children were scaled about the drawing's zero point.
    ASSERT_EQ(eOk, part->setScale(3.0)) << threeD;
    for (const OdDgElementPtr& c : cell->members(true))
      if (auto* l = dynamic_cast<OdDgLine2d*>(c.get()))
        endAfter = p3(l->getEndPoint());
      else if (auto* l3 = dynamic_cast<OdDgLine3d*>(c.get()))
        endAfter = l3->getEndPoint();
    expectNear(O + (endBefore - O) * 3.0, endAfter, threeD ? "3D line end" : "2D line end");
  }
}

TEST_F(MarkerEdit, DetailLeaderPointsAreTheInnerVertices)
{
  // The first vertex lies on the area circle and the last on the bubble:
  // only the vertices between them are leader points.
  const struct
  {
    // The count is vertices - 2, but 0 for fewer than two. The values are unsigned, so 0 - 2 or 1
    // - 2 would wrap to a huge count without a test first.
    OdUInt32 vertices;
    OdUInt32 points;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {6, 4}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
    OdSmartPtr<OdDgLineString2d> leader = child<OdDgLineString2d>(*m);
    for (OdUInt32 i = 0; i < c.vertices; ++i)
      leader->addVertex(OdGePoint2d(O.x + 10.0 * i, O.y + 40.0 + i));
    OdDgDetailingMarker edit(*odDgDetailingSymbolOf(m.get()));
    EXPECT_EQ(c.points, edit.getLeaderPointCount()) << c.vertices;
    for (OdUInt32 i = 0; i < c.points; ++i)
      expectNear(p3(leader->getVertexAt(i + 1)), edit.getLeaderPoint(i), "inner vertex");
    // Past the inner vertices, the bubble's end is no leader point.
    expectNear(OdGePoint3d(), edit.getLeaderPoint(c.points), "past the last");
    // The class answers the same count.
    EXPECT_EQ(c.points, m->getLeaderPointCount()) << c.vertices;
  }
}

TEST_F(MarkerEdit, ANewAnnotationScaleRescalesTheAxes)
{
  const struct
  {
    const char* what;
    bool threeD;
    // The factor is to / from: going from 4 to 1 shrinks the axes to 1 / 4 = 0.25 of their length.
    double from, to, factor;
  } cases[] = {{"2D, 1 to 2", false, 1.0, 2.0, 2.0},
               {"3D, 1 to 2", true, 1.0, 2.0, 2.0},
               {"3D, 4 to 1", true, 4.0, 1.0, 0.25}};
  for (const auto& c : cases)
  {
    // Title texts stand in for the markers here, as the scale is handled by the implementation
    // object they share.
    OdDgElementPtr e = c.threeD ? OdDgElementPtr(OdDgTitleText3d::createObject())
                                : OdDgElementPtr(OdDgTitleText2d::createObject());
    e->setOpenMode(kDgForWrite);
    auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
    cell->setOrigin(O);
    model->addElement(e.get());
    // The axes are turned so that the test can also see their direction: the cross product below
    // is zero only if the rescaled axis still lies along the old one.
    ASSERT_EQ(eOk, cell->setTransformation(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis), false));
    Part* part = odDgDetailingSymbolOf(e.get());
    // The scale the symbol had.
    part->setScale(c.from);
    // The axes are read only after the first setScale, since that call may already have rescaled
    // them, as in the case that starts from 4. Only the second change is measured.
    const OdGeMatrix3d before = cell->getTransformation();
    part->setScale(c.to);
    EXPECT_DOUBLE_EQ(c.to, part->getDetailingSymbolScale()) << c.what;
    const OdGeMatrix3d after = cell->getTransformation();
    EXPECT_NEAR(before.getCsXAxis().length() * c.factor, after.getCsXAxis().length(), kEps) << c.what;
    EXPECT_NEAR(before.getCsYAxis().length() * c.factor, after.getCsYAxis().length(), kEps) << c.what;
    EXPECT_NEAR(0.0, before.getCsXAxis().normal().crossProduct(after.getCsXAxis().normal()).length(), kEps)
        << c.what;
    expectNear(O, cell->getOrigin(), c.what);
    // A scale of 0 would leave no ratio for the next change: refused.
    EXPECT_EQ(eInvalidInput, part->setScale(0.0)) << c.what;
    EXPECT_DOUBLE_EQ(c.to, part->getDetailingSymbolScale()) << c.what;
    EXPECT_NEAR(after.getCsXAxis().length(), cell->getTransformation().getCsXAxis().length(), kEps) << c.what;
  }
}

TEST_F(MarkerEdit, AUnitScaleDoublesTheLengthsButNotTheScales)
{
  OdSmartPtr<OdDgDetailMarker3d> m = marker<OdDgDetailMarker3d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(30.0));
  ASSERT_EQ(eOk, part->setBubbleSizeFactor(1.5));
  // A change of units multiplies what is a length: the origin, the radius from 30 to 60 and the
  // auxiliary length to 2. The size factor 1.5 and the symbol scale 1 are plain ratios. Scaling
  // them too would apply the 2 twice to everything computed from them.
  ASSERT_EQ(eOk, model->applyUnitScale(true, 2.0));
  expectNear(O * 2.0, m->getOrigin(), "origin");
  EXPECT_NEAR(60.0, part->getDetailAreaRadius(), kEps);
  EXPECT_NEAR(2.0, part->getAuxiliaryLength(), kEps);
  EXPECT_DOUBLE_EQ(1.5, part->getBubbleSizeFactor());
  EXPECT_DOUBLE_EQ(1.0, part->getDetailingSymbolScale());
}

// ---------------------------------------------------------------------------
// The public members

TEST_F(MarkerEdit, TheMarkerClassesHandTheirEditsToTheMarker)
{
  // Arrow marker: leader points in the marker's dimension; a move through
  // the class keeps them.
  OdSmartPtr<OdDgArrowMarker2d> arrow = marker<OdDgArrowMarker2d>();
  arrow->addLeaderPoint(OdGePoint2d(O.x + 20, O.y + 40));
  arrow->addLeaderPoint(OdGePoint2d(O.x + 60, O.y + 40));
  ASSERT_EQ(2u, arrow->getLeaderPointCount());
  EXPECT_NEAR(O.x + 60, arrow->getLeaderPoint(1).x, kEps);
  // This removes the point at (20, 40) from O, so the one at (60, 40) becomes point 0. The move
  // that follows must leave it at these coordinates.
  arrow->removeLeaderPoint(0);
  ASSERT_EQ(1u, arrow->getLeaderPointCount());
  ASSERT_EQ(eOk, arrow->setOrigin(O + OdGeVector3d(-15, 5, 0)));
  EXPECT_NEAR(O.x + 60, arrow->getLeaderPoint(0).x, kEps);
  EXPECT_NEAR(O.y + 40, arrow->getLeaderPoint(0).y, kEps);
  OdSmartPtr<OdDgTextNode2d> a1 = OdDgTextNode2d::createObject(), a2 = OdDgTextNode2d::createObject();
  ASSERT_EQ(eOk, arrow->setTextNodes(a1, a2, true, 2.0));
  EXPECT_TRUE(arrow->isFlipped());
  EXPECT_DOUBLE_EQ(2.0, arrow->getSizeFactor());
  EXPECT_EQ(a1.get(), arrow->getFirstTextNode().get());
  EXPECT_EQ(a2.get(), arrow->getSecondTextNode().get());

  // Section marker, 3D: four text nodes.
  OdSmartPtr<OdDgSectionMarker3d> section = marker<OdDgSectionMarker3d>();
  std::vector<OdSmartPtr<OdDgTextNode3d>> nodes;
  for (int i = 0; i < 4; ++i)
    nodes.push_back(OdDgTextNode3d::createObject());
  ASSERT_EQ(eOk, section->setTextNodes(nodes[0], nodes[1], nodes[2], nodes[3], 1.5));
  EXPECT_EQ(nodes[2].get(), section->getThirdTextNode().get());
  EXPECT_EQ(nodes[3].get(), section->getFourthTextNode().get());
  EXPECT_DOUBLE_EQ(1.5, section->getSizeFactor());

  // Detail marker, 3D: the bubble line and the leader, in 3D points.
  OdSmartPtr<OdDgDetailMarker3d> detail = marker<OdDgDetailMarker3d>();
  // Both nodes may be null. The call then only sets the size factor and the radius, and it makes
  // the parts, so there is a bubble line for setLineMidPoint to move.
  ASSERT_EQ(eOk, detail->setTextNodes(OdSmartPtr<OdDgTextNode3d>(), OdSmartPtr<OdDgTextNode3d>(), 1.0, 25.0));
  EXPECT_DOUBLE_EQ(25.0, detail->getDetailRadius());
  const OdGePoint3d mid = O + OdGeVector3d(70, 20, 0);
  // The target lies 9 above the marker's plane. The midpoint read back has lost that height, as
  // leader points do.
  detail->setLineMidPoint(mid + OdGeVector3d(0, 0, 9));
  expectNear(mid, detail->getLineMidPoint(), "on the marker's plane");
  detail->addLeaderPoint(O + OdGeVector3d(30, 40, 0));
  // The class counts the points between the two ends the update puts on
  // the circles: origin, point, origin make one.
  EXPECT_EQ(1u, detail->getLeaderPointCount());
  expectNear(O + OdGeVector3d(30, 40, 0), detail->getLeaderPoint(0), "added point");
  detail->setLeaderPoint(0, O + OdGeVector3d(35, 45, 0));
  expectNear(O + OdGeVector3d(35, 45, 0), detail->getLeaderPoint(0), "moved point");

  // Without write access nothing changes.
  arrow->setOpenMode(kDgForRead);
  try
  {
    arrow->addLeaderPoint(OdGePoint2d(0, 0));
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotOpenForWrite, e.code());
  }
  // The refused call must not have added anything before it threw, and counting still works with
  // read access.
  EXPECT_EQ(1u, arrow->getLeaderPointCount());
}

// ---------------------------------------------------------------------------
// Undo

// The graphics a rebuild regenerates are no change of their own: an undo
// of the edit puts the symbol back and asks it for a new update, and the
// children keep what the rebuild gave them until then.
TEST_F(MarkerEdit, RegeneratedChildrenAreNotRecordedForUndo)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  part->collectParts(true, true);
  part->setNeedsUpdate(true);
  ASSERT_EQ(Part::kUpdated, part->rebuild(true, true));
  std::vector<OdSmartPtr<OdDgLine2d>> lines = children<OdDgLine2d>(*m);
  ASSERT_EQ(1u, lines.size());
  const OdDgElementId lineId = lines[0]->elementId();
  const OdGePoint2d before = lines[0]->getEndPoint();
  // Writes size factor 1 into the stored data before the transaction starts, so that the undo has
  // a saved state to return to.
  part->saveToXAttributes();

  db->startTransaction();
  m->setOpenMode(kDgForWrite);
  m->assertWriteEnabled();
  part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setBubbleSizeFactor(3.0));
  part->saveToXAttributes();
  // The setter has already rebuilt and cleared the flag. It is raised again so that the explicit
  // rebuild has work to do and reports kUpdated.
  part->setNeedsUpdate(true);
  ASSERT_EQ(Part::kUpdated, part->rebuild(true, true));
  db->endTransaction();
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::cast(lineId.openObject());
  ASSERT_FALSE(line.isNull());
  const OdGePoint2d rebuilt = line->getEndPoint();
  // The edit must have moved the line's end visibly. If both positions were the same, the last
  // check could not tell a kept line from one the undo put back.
  ASSERT_GT(rebuilt.distanceTo(before), 1e-6);
  // The rebuild suspends undo recording on the children while it changes them. The count must be
  // back at 0, or later edits of this line would go unrecorded.
  EXPECT_EQ(0, line->undoSuppressionCount());

  db->undo();
  // The cell and its implementation object are fetched again through the id, so the checks read
  // the state after the undo.
  OdDgElementPtr cell = m->elementId().openObject();
  Part* back = odDgDetailingSymbolOf(cell.get());
  EXPECT_DOUBLE_EQ(1.0, back->getBubbleSizeFactor());
  EXPECT_TRUE(back->needsUpdate());
  line = OdDgLine2d::cast(lineId.openObject());
  ASSERT_FALSE(line.isNull());
  // The size factor is 1 again but the line still has the end made for 3. This mismatch is why the
  // update flag must be set after the undo.
  EXPECT_LT(line->getEndPoint().distanceTo(rebuilt), 1e-9);
}

// Moving a marker's origin is one change: undone whole, and it leaves the
// cell recording changes again afterwards.
TEST_F(MarkerEdit, AnOriginMoveIsUndoneWholeAndLeavesRecordingOn)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  part->collectParts(true, true);
  // The count is compared with its own earlier value and not with 0, so the test only demands that
  // the move takes back each suppression it adds.
  const int suppressed = m->undoSuppressionCount();
  db->startTransaction();
  m->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, m->setOrigin(OdGePoint3d(300.0, 200.0, 0.0)));
  EXPECT_EQ(suppressed, m->undoSuppressionCount());
  db->endTransaction();
  expectNear(OdGePoint3d(300.0, 200.0, 0.0), m->getOrigin(), "moved");
  // A single undo has to bring the origin back to O, so the move may not be split over several
  // undo steps.
  db->undo();
  OdSmartPtr<OdDgSectionMarker2d> back = OdDgSectionMarker2d::cast(m->elementId().openObject());
  ASSERT_FALSE(back.isNull());
  expectNear(O, back->getOrigin(), "undone");
}
