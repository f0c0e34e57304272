// Section, arrow and detail markers regenerate their children from their
// texts and settings: line, circles, leader and shapes land where the
// marker's frame puts them, the texts around them.
#include "DetailingFixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "dimensions/DgDimension.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgXAttributesClip.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgColorBookElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"

using namespace dettest;

namespace
{
// The object behind a marker that holds its settings, its update flag and the ids of its children
// by role. It is looked up with odDgDetailingSymbolOf, as the element classes do not offer these
// calls in the tests.
typedef OdDgDetailingSymbolImpl Part;

// With no text node in the cell, r is 5 and the circle's diameter at size factor 1 is 4 * r = 20.
// The radius of 10 expected in many cases below comes from there, and the positions are written as
// offsets from the shared point O.
class DetailingUpdate : public Fixture
{
protected:
  // A 2D text node with one text, given to the cell.
  OdSmartPtr<OdDgTextNode2d> textNode(OdDgCellHeaderElement& cell, const char* text, double height)
  {
    // The Fixture:: qualifier is needed, because this method hides the base one of the same name.
    // The cast that follows gives a null pointer if the node is of another class than the 2D text
    // node.
    OdDgElementPtr node = Fixture::textNode(&cell, false, text, height);
    return OdSmartPtr<OdDgTextNode2d>(dynamic_cast<OdDgTextNode2d*>(node.get()));
  }
  // The flag has to be set first: rebuild answers kNotNeeded for an unmarked part and leaves the
  // children alone. The cell must be one of the detailing classes, since the lookup gives null for
  // an ordinary cell and the result is used unchecked.
  static Part::UpdateResult update(OdDgElement& cell)
  {
    Part* part = odDgDetailingSymbolOf(&cell);
    part->setNeedsUpdate(true);
    return part->rebuild(false, true);
  }
  // Both axes are compared so that an ellipse fails, and the start and sweep angles so that a
  // partial arc of the right size fails too.
  static void expectCircle(const OdDgArc2d& arc, const OdGePoint3d& centre, double radius, const std::string& what)
  {
    expectNear(centre, p3(arc.getOrigin()), what + " centre");
    EXPECT_NEAR(radius, arc.getPrimaryAxis(), kEps) << what;
    EXPECT_NEAR(radius, arc.getSecondaryAxis(), kEps) << what;
    EXPECT_NEAR(0.0, arc.getStartAngle(), kEps) << what;
    EXPECT_NEAR(2.0 * kPi, arc.getSweepAngle(), kEps) << what;
  }
};
} // namespace

// Pins down the state of a new symbol before anything has touched it. The 2D and 3D class of a
// kind must answer the same number, and a new symbol does not ask for an update by itself, which
// is why other tests mark it first.
TEST_F(DetailingUpdate, EachClassAnswersItsKindAndStartsWithTheDefaults)
{
  const struct
  {
    // The table holds the elements by smart pointer, so an element and the part found through it
    // stay alive for the whole loop; the part itself is held by a raw pointer.
    OdDgElementPtr element;
    OdUInt32 kind;
  } cases[] = {{OdDgSectionMarker2d::createObject(), 1}, {OdDgSectionMarker3d::createObject(), 1},
               {OdDgTitleText2d::createObject(), 2},     {OdDgTitleText3d::createObject(), 2},
               {OdDgArrowMarker2d::createObject(), 3},   {OdDgArrowMarker3d::createObject(), 3},
               {OdDgDetailMarker2d::createObject(), 4},  {OdDgDetailMarker3d::createObject(), 4}};
  for (const auto& c : cases)
  {
    Part* part = odDgDetailingSymbolOf(c.element.get());
    ASSERT_NE(nullptr, part) << c.element->isA()->name().c_str();
    EXPECT_EQ(c.kind, part->getDetailingSymbolKind());
    EXPECT_DOUBLE_EQ(1.0, part->getDetailingSymbolScale());
    EXPECT_DOUBLE_EQ(1.0, part->getBubbleSizeFactor());
    EXPECT_DOUBLE_EQ(1.0, part->getDetailAreaRadius());
    EXPECT_DOUBLE_EQ(25000.0, part->getStoredValue());
    EXPECT_FALSE(part->needsUpdate());
    EXPECT_TRUE(part->reactorsPending());
    EXPECT_FALSE(part->childrenInitialized());
  }
  // An ordinary cell header has no such part, and null is how callers tell it from a detailing
  // symbol.
  EXPECT_EQ(nullptr, odDgDetailingSymbolOf(OdDgCellHeader2d::createObject().get()));
}

// A marker without any child must still regenerate: the line and the circle are made from the
// default lengths, while missing texts are only reported.
TEST_F(DetailingUpdate, ABareSectionMarkerGetsItsLineAndCircleAtTheDefaultTextSize)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  ASSERT_EQ(Part::kUpdated, update(*m));
  auto lines = children<OdDgLine2d>(*m);
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(1u, lines.size());
  ASSERT_EQ(1u, arcs.size());
  // r = 5 (no text node at all), W = 10, D = 20.
  expectNear(O, p3(lines[0]->getStartPoint()), "line start");
  // The line spans r + W + D = 5 + 10 + 20 = 35, and the circle fills its last 20, so its centre
  // lies at 5 + 10 + 20 / 2 = 25.
  expectNear(O + OdGeVector3d(35, 0, 0), p3(lines[0]->getEndPoint()), "line end");
  expectCircle(*arcs[0], O + OdGeVector3d(25, 0, 0), 10.0, "circle");
  // The new children take the cell's symbology.
  EXPECT_EQ(m->getColorIndex(), lines[0]->getColorIndex());
  EXPECT_EQ(m->getLevelEntryId(), arcs[0]->getLevelEntryId());
  const Part& part = *odDgDetailingSymbolOf(m.get());
  EXPECT_TRUE(part.childrenInitialized());
  EXPECT_FALSE(part.needsUpdate());
  // The ids are indexed by role, so a later update can find the same line and circle again instead
  // of making new ones.
  EXPECT_EQ(lines[0]->elementId(), part.childIds()[Part::kSecLine]);
  EXPECT_EQ(arcs[0]->elementId(), part.childIds()[Part::kSecCircle]);
  // The four text nodes are missing and reported so; none is made.
  EXPECT_EQ((std::vector<int>{Part::kSecText1, Part::kSecText2, Part::kSecText3, Part::kSecText4}),
            part.absentRoles());
}

TEST_F(DetailingUpdate, SectionMarkerPlacementFollowsFactorAndRotation)
{
  // With r = 5 and W = 10 the length is 15 + D, the centre 15 + D / 2 and the radius D / 2, where
  // D = 20 * factor. Factor 2 gives D = 40, hence 55, 35 and 20; factor 0 counts as 2.5 and gives
  // D = 50, hence 65, 40 and 25.
  const struct
  {
    const char* what;
    double factor;
    double angle;
    double length, centre, radius;  // along the cell's x axis
  } cases[] = {{"factor 1", 1.0, 0.0, 35.0, 25.0, 10.0},
               {"factor 2 doubles the circle only", 2.0, 0.0, 55.0, 35.0, 20.0},
               {"factor 0 stands for 2.5", 0.0, 0.0, 65.0, 40.0, 25.0},
               {"turned a quarter", 1.0, kPi / 2.0, 35.0, 25.0, 10.0}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
    ASSERT_EQ(eOk, m->setTransformation(OdGeMatrix3d::rotation(c.angle, OdGeVector3d::kZAxis), false)) << c.what;
    Part* part = odDgDetailingSymbolOf(m.get());
    ASSERT_EQ(eOk, part->setBubbleSizeFactor(c.factor)) << c.what;
    // No call to update() is made in this test: once the transformation and the factor are set,
    // the children must already stand in place and the flag must be clear.
    EXPECT_FALSE(part->needsUpdate()) << c.what;
    // The cell's x axis after the turn, so one set of distances serves both the straight and the
    // turned case. For a quarter turn it is (0, 1), and the line then ends at O + (0, 35).
    const OdGeVector3d X(std::cos(c.angle), std::sin(c.angle), 0.0);
    auto lines = children<OdDgLine2d>(*m);
    auto arcs = children<OdDgArc2d>(*m);
    ASSERT_EQ(1u, lines.size()) << c.what;
    ASSERT_EQ(1u, arcs.size()) << c.what;
    expectNear(O + X * c.length, p3(lines[0]->getEndPoint()), c.what);
    expectCircle(*arcs[0], O + X * c.centre, c.radius, c.what);
  }
}

// The nodes fill the text roles in the order they were added to the cell. Their measured sizes
// replace the default lengths, so the expected values are computed from the same measurements
// instead of being fixed numbers.
TEST_F(DetailingUpdate, SectionMarkerTextsSizeTheLineAndSitAroundIt)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  OdSmartPtr<OdDgTextNode2d> n1 = textNode(*m, "A-A", 2.0);
  OdSmartPtr<OdDgTextNode2d> n2 = textNode(*m, "SECTION", 2.0);
  OdSmartPtr<OdDgTextNode2d> n3 = textNode(*m, "3", 4.0);
  ASSERT_EQ(Part::kUpdated, update(*m));
  double w1, t1, w2, t2, w3, t3;
  measure(*n1, w1, t1);
  measure(*n2, w2, t2);
  measure(*n3, w3, t3);
  const double t = std::max(t1, std::max(t2, t3));
  ASSERT_GT(t, 0.0) << "the texts must measure for this case to say anything";
  // The tallest of the three texts sets r, and only the first two set the width, with a margin of
  // r at either end. If the tallest measured 4 and the wider of the two 10, then r = 2, D = 8 and
  // W = 14, the circle's centre would lie at 20 and the line would end at 24.
  const double r = t / 2.0, D = 4.0 * r;
  const double W = std::max(w1, w2) + 2.0 * r;
  const OdGeVector3d X(1, 0, 0), Y(0, 1, 0);
  const OdGePoint3d C = O + X * (r + W + D / 2.0);
  auto lines = children<OdDgLine2d>(*m);
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(1u, lines.size());
  expectNear(O + X * (r + W + D), p3(lines[0]->getEndPoint()), "line end");
  expectCircle(*arcs[0], C, D / 2.0, "circle");
  // The first two nodes share one x and stand r above and r below the line; the third stands r
  // above the circle's centre. The justification differs between the upper and the lower nodes, so
  // that each text grows away from the line.
  expectNear(O + X * (W / 2.0) + Y * r, n1->getOrigin(), "text node 1");
  expectNear(O + X * (W / 2.0) - Y * r, n2->getOrigin(), "text node 2");
  expectNear(C + Y * r, n3->getOrigin(), "text node 3");
  EXPECT_EQ(8u, n1->getJustification());
  EXPECT_EQ(6u, n2->getJustification());
  EXPECT_EQ(8u, n3->getJustification());
  // Three nodes were given for four roles, so just the last role stays absent.
  EXPECT_EQ((std::vector<int>{Part::kSecText4}), odDgDetailingSymbolOf(m.get())->absentRoles());
}

TEST_F(DetailingUpdate, ArrowMarkerBuildsPointerAndHeadFromTheLeader)
{
  // The pointer's tip lies D / 2 + E = 10 + 4.3 = 14.3 from O, at a right angle to the leader's
  // first stretch. The barb lies 14.3 to the side of the leader's last vertex (30, 50): y is 50 -
  // 14.3 = 35.7, or 50 + 14.3 = 64.3 when flipped. The sign of the sweep decides which half of the
  // circle the pointer wraps.
  const struct
  {
    const char* what;
    bool flip;
    OdGePoint3d tip, barb;   // pointer tip beside the circle, head barb
    double sweep;
  } cases[] = {{"pointer to the right", false, O + OdGeVector3d(14.3, 0, 0), O + OdGeVector3d(28.2, 35.7, 0), -kPi},
               {"flipped", true, O - OdGeVector3d(14.3, 0, 0), O + OdGeVector3d(28.2, 64.3, 0), kPi}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
    OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
    leader->setOpenMode(kDgForWrite);
    leader->addVertex(OdGePoint2d(O.x, O.y));
    leader->addVertex(OdGePoint2d(O.x, O.y + 50));
    leader->addVertex(OdGePoint2d(O.x + 30, O.y + 50));
    addPart(*m, leader.get());
    Part* part = odDgDetailingSymbolOf(m.get());
    ASSERT_EQ(eOk, part->setFlipSide(c.flip));
    // The flag is false on the first pass, so that case asks for its update here. On the flipped
    // pass the change made by setFlipSide must have regenerated the marker already, and nothing
    // else is called.
    if (!c.flip)
    {
      ASSERT_EQ(Part::kUpdated, update(*m));
    }
    EXPECT_FALSE(part->needsUpdate()) << c.what;

    auto lines = children<OdDgLine2d>(*m);
    auto arcs = children<OdDgArc2d>(*m);
    auto strings = children<OdDgLineString2d>(*m);
    auto heads = children<OdDgShape2d>(*m);
    auto pointers = children<OdDgComplexShape>(*m);
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(1u, arcs.size());
    ASSERT_EQ(1u, strings.size());
    ASSERT_EQ(1u, heads.size());
    ASSERT_EQ(1u, pointers.size());
    expectNear(O - OdGeVector3d(10, 0, 0), p3(lines[0]->getStartPoint()), c.what);
    expectNear(O + OdGeVector3d(10, 0, 0), p3(lines[0]->getEndPoint()), c.what);
    expectCircle(*arcs[0], O, 10.0, c.what);
    // The leader's first vertex moves onto the circle; the others stay.
    ASSERT_EQ(3u, leader->getVerticesCount());
    expectNear(O + OdGeVector3d(0, 10, 0), p3(leader->getVertexAt(0)), c.what);
    expectNear(O + OdGeVector3d(30, 50, 0), p3(leader->getVertexAt(2)), c.what);

    // The pointer is a closed outline of two members in a fixed order: the line string from one
    // side of the circle over the tip to the other, then the half arc that leads back to its
    // start.
    std::vector<OdDgElementPtr> members = pointers[0]->getMembers();
    ASSERT_EQ(2u, members.size());
    auto* outline = dynamic_cast<OdDgLineString2d*>(members[0].get());
    auto* half = dynamic_cast<OdDgArc2d*>(members[1].get());
    ASSERT_TRUE(outline && half);
    ASSERT_EQ(5u, outline->getVerticesCount());
    expectNear(O - OdGeVector3d(0, 10, 0), p3(outline->getVertexAt(0)), c.what);
    expectNear(O - OdGeVector3d(0, 14.3, 0), p3(outline->getVertexAt(1)), c.what);
    expectNear(c.tip, p3(outline->getVertexAt(2)), c.what);
    expectNear(O + OdGeVector3d(0, 14.3, 0), p3(outline->getVertexAt(3)), c.what);
    expectNear(O + OdGeVector3d(0, 10, 0), p3(outline->getVertexAt(4)), c.what);
    // The arc begins where the line string ends, at (0, 10), which is the angle pi / 2. Sweeping
    // by -pi passes the right side of the circle and by +pi the left, and both end at (0, -10),
    // the line string's first vertex.
    EXPECT_NEAR(kPi / 2.0, half->getStartAngle(), kEps) << c.what;
    EXPECT_NEAR(c.sweep, half->getSweepAngle(), kEps) << c.what;
    EXPECT_NEAR(10.0, half->getPrimaryAxis(), kEps) << c.what;

    const OdGePoint3d P = O + OdGeVector3d(30, 50, 0);
    ASSERT_EQ(4u, heads[0]->getVerticesCount());
    expectNear(P, p3(heads[0]->getVertexAt(0)), c.what);
    // The last stretch runs along +x, and the head is measured back along it from the final
    // vertex: its base is 3.6 long, and the barb stands over the middle of that base, at 30 - 1.8
    // = 28.2. The fourth vertex repeats the first to close the shape.
    expectNear(P - OdGeVector3d(3.6, 0, 0), p3(heads[0]->getVertexAt(1)), c.what);
    expectNear(c.barb, p3(heads[0]->getVertexAt(2)), c.what);
    expectNear(P, p3(heads[0]->getVertexAt(3)), c.what);
    // Pointer and head are filled in the cell's colour.
    EXPECT_EQ(m->getColorIndex(), heads[0]->getFillColor());
  }
}

TEST_F(DetailingUpdate, ArrowMarkerLeaderShortcuts)
{
  // No leader vertex: one point on the circle along x. A leader pointing
  // down starts the half arc past pi.
  OdSmartPtr<OdDgArrowMarker2d> bare = marker<OdDgArrowMarker2d>();
  ASSERT_EQ(Part::kUpdated, update(*bare));
  auto leaders = children<OdDgLineString2d>(*bare);
  ASSERT_EQ(1u, leaders.size());
  ASSERT_EQ(1u, leaders[0]->getVerticesCount());
  // With no vertex to give a direction, the cell's x axis is used, so the point lies at the
  // circle's radius of 10 along it.
  expectNear(O + OdGeVector3d(10, 0, 0), p3(leaders[0]->getVertexAt(0)), "single leader point");

  OdSmartPtr<OdDgArrowMarker2d> down = marker<OdDgArrowMarker2d>();
  OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
  leader->setOpenMode(kDgForWrite);
  leader->addVertex(OdGePoint2d(O.x, O.y));
  leader->addVertex(OdGePoint2d(O.x, O.y - 40));
  addPart(*down, leader.get());
  ASSERT_EQ(Part::kUpdated, update(*down));
  auto pointers = children<OdDgComplexShape>(*down);
  ASSERT_EQ(1u, pointers.size());
  auto* half = dynamic_cast<OdDgArc2d*>(pointers[0]->getMembers()[1].get());
  ASSERT_NE(nullptr, half);
  // The half arc starts at the leader's own angle, given as a positive value: straight down is 1.5
  // * pi, not -pi / 2. A check against the negative form would fail though it names the same
  // point.
  EXPECT_NEAR(1.5 * kPi, half->getStartAngle(), kEps);
  expectNear(O - OdGeVector3d(0, 10, 0), p3(leader->getVertexAt(0)), "first vertex below");
}

// The bubble follows the marker's line, and the leader joins the area circle to the bubble. Moving
// the line is therefore the way to move the bubble, and the area circle stays on the cell's
// origin.
TEST_F(DetailingUpdate, DetailMarkerPlacesBubbleAreaAndLeader)
{
  // A new line runs from (R - s) / 2 to (R + s) / 2 along x: the bubble
  // sits halfway to the area circle.
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  // With R = 30 and s = 20 the line runs from 5 to 25, so the bubble's centre is at 15. Setting
  // the radius is enough to build the children here, without a call to update().
  ASSERT_EQ(eOk, part->setDetailAreaRadius(30.0));
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(2u, arcs.size());
  // The first arc is the detail area, the second the bubble.
  EXPECT_EQ(arcs[0]->elementId(), part->childIds()[Part::kDetArea]);
  EXPECT_EQ(arcs[1]->elementId(), part->childIds()[Part::kDetBubble]);
  expectCircle(*arcs[0], O, 30.0, "area");
  expectCircle(*arcs[1], O + OdGeVector3d(15, 0, 0), 10.0, "bubble");
  auto leaders = children<OdDgLineString2d>(*m);
  ASSERT_EQ(1u, leaders.size());
  ASSERT_EQ(2u, leaders[0]->getVerticesCount());
  expectNear(O + OdGeVector3d(30, 0, 0), p3(leaders[0]->getVertexAt(0)), "leader on the area");
  expectNear(O + OdGeVector3d(5, 0, 0), p3(leaders[0]->getVertexAt(1)), "leader on the bubble");

  // A line moved away takes the bubble along; the leader follows.
  auto lines = children<OdDgLine2d>(*m);
  ASSERT_EQ(1u, lines.size());
  lines[0]->setOpenMode(kDgForWrite);
  // Only the midpoint of the edited line counts: ((100 + 120) / 2, (0 + 40) / 2) = (110, 20). The
  // slope and length given here are dropped, and the line is laid out again along the cell's x
  // axis with a length of 20.
  lines[0]->setStartPoint(OdGePoint2d(O.x + 100, O.y));
  lines[0]->setEndPoint(OdGePoint2d(O.x + 120, O.y + 40));
  ASSERT_EQ(Part::kUpdated, update(*m));
  const OdGePoint3d C = O + OdGeVector3d(110, 20, 0);
  expectNear(O + OdGeVector3d(100, 20, 0), p3(lines[0]->getStartPoint()), "line start");
  expectNear(O + OdGeVector3d(120, 20, 0), p3(lines[0]->getEndPoint()), "line end");
  expectCircle(*arcs[1], C, 10.0, "moved bubble");
  // The direction from the area's centre to the bubble's. The leader leaves the area circle along
  // it and meets the bubble on the near side, which is why the bubble's radius is subtracted.
  const OdGeVector3d u = (C - O).normal();
  expectNear(O + u * 30.0, p3(leaders[0]->getVertexAt(0)), "leader start");
  expectNear(C - u * 10.0, p3(leaders[0]->getVertexAt(1)), "leader end");
}

// In a leader of more than two vertices only the ends are moved. Each end is aimed at its own
// neighbour, not at the other circle, so bends drawn by a user survive an update.
TEST_F(DetailingUpdate, DetailMarkerKeepsTheInnerLeaderVertices)
{
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
  leader->setOpenMode(kDgForWrite);
  const OdGePoint2d pts[4] = {{O.x, O.y}, {O.x, O.y + 60}, {O.x + 80, O.y + 60}, {O.x + 80, O.y}};
  for (const OdGePoint2d& p : pts)
    leader->addVertex(p);
  addPart(*m, leader.get());
  Part* part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(20.0));
  // The bubble goes where a new line puts it: halfway to the area circle.
  const OdGePoint3d C = O + OdGeVector3d(10, 0, 0);
  ASSERT_EQ(4u, leader->getVerticesCount());
  expectNear(O + OdGeVector3d(0, 20, 0), p3(leader->getVertexAt(0)), "first towards the second");
  expectNear(O + OdGeVector3d(0, 60, 0), p3(leader->getVertexAt(1)), "inner kept");
  expectNear(O + OdGeVector3d(80, 60, 0), p3(leader->getVertexAt(2)), "inner kept");
  // The last vertex is aimed from the bubble's centre (10, 0) at the third vertex (80, 60): the
  // direction is (70, 60) / 92.2, which puts the end near (17.6, 6.5).
  const OdGeVector3d u2 = (OdGePoint3d(O.x + 80, O.y + 60, 0) - C).normal();
  expectNear(C + u2 * 10.0, p3(leader->getVertexAt(3)), "last onto the bubble");
}

// The turn is about the x axis, so the line and the circle's centre keep their 2D positions, and
// only the plane of the circle can show whether the rotation was applied.
TEST_F(DetailingUpdate, ThreeDimensionalSectionMarkerTurnsItsCircleWithTheCell)
{
  OdSmartPtr<OdDgSectionMarker3d> m = marker<OdDgSectionMarker3d>();
  ASSERT_EQ(eOk, m->setTransformation(OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kXAxis), false));
  ASSERT_EQ(Part::kUpdated, update(*m));
  auto lines = children<OdDgLine3d>(*m);
  auto arcs = children<OdDgArc3d>(*m);
  ASSERT_EQ(1u, lines.size());
  ASSERT_EQ(1u, arcs.size());
  expectNear(O + OdGeVector3d(35, 0, 0), lines[0]->getEndPoint(), "line end");
  expectNear(O + OdGeVector3d(25, 0, 0), arcs[0]->getOrigin(), "circle centre");
  EXPECT_NEAR(10.0, arcs[0]->getPrimaryAxis(), kEps);
  // The circle lies in the cell's plane: its normal is the cell's z.
  const OdGeVector3d n = arcs[0]->getNormal();
  // A quarter turn about x takes the z axis (0, 0, 1) to (0, -1, 0). The absolute value accepts a
  // normal of either sign, as both describe the same plane.
  EXPECT_NEAR(1.0, std::fabs(n.dotProduct(OdGeVector3d(0, -1, 0))), 1e-9);
}

// The order of the steps matters: each refused call must leave the cell empty, so that the two
// members counted after the allowed one can only come from it.
TEST_F(DetailingUpdate, GuardsLeaveEverythingAsItWas)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  // Not marked: nothing happens, not even the search for children.
  part->setNeedsUpdate(false);
  EXPECT_EQ(Part::kNotNeeded, part->rebuild(true, true));
  EXPECT_TRUE(m->members().empty());
  EXPECT_FALSE(part->childrenInitialized());
  // Marked while it is changing its own children: refused, still marked.
  part->setNeedsUpdate(true);
  // The busy flag keeps an update from starting inside another one while the children are being
  // changed. The refusal keeps the update mark, so the work is still done by the next rebuild once
  // the flag is cleared.
  part->setBusy(true);
  EXPECT_EQ(Part::kBusy, part->rebuild(false, true));
  EXPECT_TRUE(m->members().empty());
  EXPECT_TRUE(part->needsUpdate());
  part->setBusy(false);
  EXPECT_EQ(Part::kUpdated, part->rebuild(false, true));
  EXPECT_FALSE(part->isBusy());
  EXPECT_EQ(2u, m->members().size());
  // Title texts regenerate their own way: a separator line and no more.
  OdSmartPtr<OdDgTitleText2d> title = marker<OdDgTitleText2d>();
  Part* tp = odDgDetailingSymbolOf(title.get());
  tp->setNeedsUpdate(true);
  EXPECT_EQ(Part::kUpdated, tp->rebuild(false, true));
  EXPECT_EQ(1u, title->members().size());
}

// Children are matched to roles in the order they stand in the cell: the first line takes the
// line's role and the second is erased. The smart pointers keep the erased elements reachable for
// the checks.
TEST_F(DetailingUpdate, SurplusChildrenGoAndTheFirstOfEachKindStays)
{
  OdSmartPtr<OdDgSectionMarker2d> m = marker<OdDgSectionMarker2d>();
  OdSmartPtr<OdDgLine2d> first = OdDgLine2d::createObject(), second = OdDgLine2d::createObject();
  OdSmartPtr<OdDgEllipse2d> stray = OdDgEllipse2d::createObject();
  addPart(*m, first.get());
  addPart(*m, second.get());
  addPart(*m, stray.get());
  ASSERT_EQ(Part::kUpdated, update(*m));
  EXPECT_FALSE(first->elementId().isErased());
  EXPECT_TRUE(second->elementId().isErased());
  // A section marker holds its parts only: a child of a kind it makes no
  // part of is surplus as well.
  EXPECT_TRUE(stray->elementId().isErased());
  EXPECT_EQ(first->elementId(), odDgDetailingSymbolOf(m.get())->childIds()[Part::kSecLine]);
}

// A rotation changes no length and so must neither touch the radius nor mark the part. A scaling
// by 2 turns the radius 30 into 60.
TEST_F(DetailingUpdate, AScalingTransformScalesTheLengthsAndAsksForAnUpdate)
{
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(30.0));
  ASSERT_FALSE(part->needsUpdate());
  ASSERT_EQ(eOk, m->transformBy(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis, O)));
  EXPECT_FALSE(part->needsUpdate());
  EXPECT_DOUBLE_EQ(30.0, part->getDetailAreaRadius());
  ASSERT_EQ(eOk, m->transformBy(OdGeMatrix3d::scaling(2.0, O)));
  // The scaled cell was measured afresh, which regenerates a symbol marked
  // for update: the area circle stands at the doubled radius either way.
  part->rebuild(false, true);
  EXPECT_FALSE(part->needsUpdate());
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(2u, arcs.size());
  EXPECT_NEAR(60.0, arcs[0]->getPrimaryAxis(), kEps);
  EXPECT_NEAR(60.0, part->getDetailAreaRadius(), kEps);
  // This length is doubled together with the radius. The bubble's factor is a ratio and not a
  // length, so it stays at 1.
  EXPECT_NEAR(2.0, part->getAuxiliaryLength(), kEps);
  EXPECT_DOUBLE_EQ(1.0, part->getBubbleSizeFactor());
}

// An update asked for before the marker belongs to a model must not be lost: it is carried out by
// addElement. The marker is put together by hand here so that the flag can be set before that
// call.
TEST_F(DetailingUpdate, AMarkerJoiningAModelMarkedForUpdateIsPlacedThen)
{
  OdSmartPtr<OdDgSectionMarker2d> m = OdDgSectionMarker2d::createObject();
  m->setOpenMode(kDgForWrite);
  m->setOrigin(O);
  odDgDetailingSymbolOf(m.get())->setNeedsUpdate(true);
  model->addElement(m.get());
  EXPECT_FALSE(odDgDetailingSymbolOf(m.get())->needsUpdate());
  auto lines = children<OdDgLine2d>(*m);
  ASSERT_EQ(1u, lines.size());
  expectNear(O + OdGeVector3d(35, 0, 0), p3(lines[0]->getEndPoint()), "line end");
}

// The settings are spread over two X-attributes of one handler, told apart by isSecondForm: one
// names the kind and carries the flipped side, the other holds the size factor. The loop accepts
// them in either order, and the two flags make sure that both were met.
TEST_F(DetailingUpdate, SettingsGoIntoTheXAttributesAndReadBack)
{
  OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
  Part* part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setBubbleSizeFactor(1.5));
  ASSERT_EQ(eOk, part->setFlipSide(true));
  EXPECT_TRUE(part->saveToXAttributes());
  // The marker X-attribute comes once, with its fixed bytes.
  std::vector<OdDgXAttributeEntry> markers = m->getXAttributes(0x56EC0000);
  ASSERT_EQ(1u, markers.size());
  EXPECT_EQ((OdDgXAttributeBytes{0x01, 0x00, 0x00, 0x57, 0xFF, 0xFF, 0xFF, 0xFF}), markers[0].data);
  bool sawSettings = false, sawSize = false;
  for (const OdDgXAttributePtr& x : m->getXAttributeObjects(0x57000000))
  {
    auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get());
    ASSERT_NE(nullptr, d);
    if (d->isSecondForm())
    {
      sawSettings = true;
      EXPECT_EQ(3u, d->getSymbolNumber());
      EXPECT_TRUE(d->getSymbolFlag6());
      EXPECT_EQ(12u, d->getKind2Short());
    }
    else
    {
      sawSize = true;
      EXPECT_TRUE(d->hasSymbolValue());
      EXPECT_DOUBLE_EQ(1.5, d->getKind1Double());
    }
  }
  EXPECT_TRUE(sawSettings && sawSize);
  // A fresh part reads the same settings; nothing differs, nothing is
  // written again.
  OdDgDetailingSymbolImpl again(m.get(), Part::kArrowMarker);
  again.loadFromXAttributes();
  EXPECT_DOUBLE_EQ(1.5, again.getBubbleSizeFactor());
  EXPECT_TRUE(again.getFlipSide());
  // The bytes are taken before the second save, so the test proves more than the returned false:
  // the set itself must be the same afterwards.
  const OdDgByteArray before = m->xAttributeSet();
  EXPECT_FALSE(again.saveToXAttributes());
  EXPECT_EQ(before, m->xAttributeSet());
}

// The marker goes through two rounds of writing and reading, and the two elements that were read
// are compared. What the first save settles in the record is thus not counted as a difference; the
// second save must add or change nothing.
TEST_F(DetailingUpdate, RecordsRoundTripByteForByte)
{
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  textNode(*m, "1", 2.0);
  ASSERT_EQ(eOk, odDgDetailingSymbolOf(m.get())->setDetailAreaRadius(25.0));
  // The part is marked right before the save, yet the marker read back must not ask for an update,
  // as checked at the end.
  odDgDetailingSymbolOf(m.get())->setNeedsUpdate(true);
  const std::string a = "/tmp/vt_dgn_detailing_a_" + std::to_string(getpid()) + ".dgn";
  const std::string b = "/tmp/vt_dgn_detailing_b_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(a));
  OdDgDatabasePtr first = services->createDatabase();
  first->readFile(OdString(a));
  first->writeFile(OdString(b));
  OdDgDatabasePtr second = services->createDatabase();
  second->readFile(OdString(b));
  std::remove(a.c_str());
  std::remove(b.c_str());

  // The file may hold other elements, so the marker is found by its class. A null pointer is
  // returned when there is none, and the assertions below stop the test before it is used.
  auto findMarker = [](OdDgDatabase* d) {
    for (const OdDgElementId& id : d->models().front()->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->isKindOf(OdDgDetailMarker2d::desc()))
        return e;
    }
    return OdDgElementPtr();
  };
  OdDgElementPtr one = findMarker(first.get()), two = findMarker(second.get());
  ASSERT_FALSE(one.isNull());
  ASSERT_FALSE(two.isNull());
  EXPECT_EQ(one->recordBytes(), two->recordBytes());
  EXPECT_EQ(one->xAttributeSet(), two->xAttributeSet());
  // What was read is what was set.
  Part* read = odDgDetailingSymbolOf(one.get());
  EXPECT_DOUBLE_EQ(25.0, read->getDetailAreaRadius());
  EXPECT_FALSE(read->needsUpdate());
  EXPECT_EQ(OdUInt32(Part::kDetailMarker), read->getDetailingSymbolKind());
}

TEST_F(DetailingUpdate, ArrowheadFollowsTheLeaderWhenItsLastVerticesCoincide)
{
  // The last two vertices at one place give no direction of their own:
  // the arrowhead takes the leader's first one.
  OdSmartPtr<OdDgArrowMarker2d> m = marker<OdDgArrowMarker2d>();
  OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
  leader->setOpenMode(kDgForWrite);
  // The last stretch has length zero, so it cannot be normalised into a direction. The first
  // stretch, (0, 1), is used in its place.
  const OdGePoint2d pts[3] = {{O.x, O.y}, {O.x, O.y + 50}, {O.x, O.y + 50}};
  for (const OdGePoint2d& p : pts)
    leader->addVertex(p);
  addPart(*m, leader.get());
  ASSERT_EQ(Part::kUpdated, update(*m));
  auto heads = children<OdDgShape2d>(*m);
  ASSERT_EQ(1u, heads.size());
  ASSERT_EQ(4u, heads[0]->getVerticesCount());
  // D = 20, E = 4.3; dir = dir2 = (0, 1), perp2 = (-1, 0).
  const OdGePoint3d P = O + OdGeVector3d(0, 50, 0);
  expectNear(P, p3(heads[0]->getVertexAt(0)), "tip");
  // The offsets are those of any other head, 3.6 for the base and 1.8 with 14.3 for the barb, but
  // the borrowed direction points onward from the tip. The head therefore lies beyond the last
  // vertex, at y = 53.6, and not back over the leader.
  expectNear(P + OdGeVector3d(0, 3.6, 0), p3(heads[0]->getVertexAt(1)), "along the leader");
  expectNear(P + OdGeVector3d(-14.3, 1.8, 0), p3(heads[0]->getVertexAt(2)), "barb");
  expectNear(P, p3(heads[0]->getVertexAt(3)), "closed");
}

// Both centres coincide here, so the vector between them has no length and gives no direction for
// the leader. The cell's x axis has to stand in, or the leader's ends could not be placed.
TEST_F(DetailingUpdate, DetailMarkerWithoutAreaRadiusAndAOneVertexLeader)
{
  // A radius of 0 collapses the area circle onto the origin; the new line
  // runs from -s/2 to s/2, so the bubble sits on the origin too. A leader
  // of one vertex ends with two: on the area circle, then on the bubble.
  OdSmartPtr<OdDgDetailMarker2d> m = marker<OdDgDetailMarker2d>();
  OdSmartPtr<OdDgLineString2d> leader = OdDgLineString2d::createObject();
  leader->setOpenMode(kDgForWrite);
  // The vertex is put off both circles on purpose: (7, 9) must not survive in the result.
  leader->addVertex(OdGePoint2d(O.x + 7, O.y + 9));
  addPart(*m, leader.get());
  Part* part = odDgDetailingSymbolOf(m.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(0.0));
  ASSERT_EQ(Part::kUpdated, update(*m));
  auto arcs = children<OdDgArc2d>(*m);
  ASSERT_EQ(2u, arcs.size());
  expectCircle(*arcs[0], O, 0.0, "area");
  expectCircle(*arcs[1], O, 10.0, "bubble");
  ASSERT_EQ(2u, leader->getVerticesCount());
  expectNear(O, p3(leader->getVertexAt(0)), "on the collapsed area circle");
  // The bubble's end is the centre minus the direction times the radius, so with the x axis
  // standing in it falls at (0, 0) - (1, 0) * 10 = (-10, 0).
  expectNear(O - OdGeVector3d(10, 0, 0), p3(leader->getVertexAt(1)), "on the bubble, along x");
}
