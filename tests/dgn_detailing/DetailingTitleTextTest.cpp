// Title texts: a separator line from the cell's origin along its x axis,
// the first text above its middle and the second below, a gap of half the
// tallest text away; their parts found among the cell's children, and
// what a file keeps of them.
#include "DetailingFixture.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"
#include "registry/DgClassRefinement.h"

using namespace dettest;

namespace
{
// These tests build title text cells in the fixture's database, lay them out and compare the parts
// with positions worked out from measured text sizes. Where a test drives the layout directly, it
// adds the text nodes first, then marks the symbol part with setNeedsUpdate(true), then calls
// rebuild. Other tests go through setTextNodes, which takes nodes made outside the cell and leaves
// the layout finished. The refusal tests compare members and flags before and after a throw, since
// a failed call must leave the symbol as it was. The two static helpers read 2D and 3D parts
// alike, so one set of checks serves both.
class TitleText : public Fixture
{
protected:
  // The separator line's ends, 2D or 3D.
  static void lineEnds(const OdDgElement& e, OdGePoint3d& a, OdGePoint3d& b)
  {
    // The pointer cast gives null for anything but a 2D line, which leads to the 3D branch.
    if (auto* l = dynamic_cast<const OdDgLine2d*>(&e))
    {
      a = p3(l->getStartPoint());
      b = p3(l->getEndPoint());
    }
    else
    {
      // The reference cast throws std::bad_cast if the element is no 3D line either, so a wrong
      // element fails the test instead of leaving the ends unset.
      auto& l3 = dynamic_cast<const OdDgLine3d&>(e);
      a = l3.getStartPoint();
      b = l3.getEndPoint();
    }
  }
  // The cast goes to the interface shared by 2D and 3D text nodes; an element that is no text node
  // makes it throw.
  static OdGePoint3d originOf(const OdDgElement& node)
  {
    return dynamic_cast<const OdDgTextNodeElement&>(node).getOrigin();
  }
};
} // namespace

// Each case computes the expected line and origins by itself. With texts measured 20 and 30 wide
// and 2 and 6 high, the gap is 3 and the line is 30 + 2 * 3 = 36 long, so both texts sit at 18
// along x, the first 3 above the line and the second 3 below.
TEST_F(TitleText, LayoutFollowsTheTextsAndTheCellAxes)
{
  const struct
  {
    // Goes into the failure messages, because one test runs through all the cases.
    const char* what;
    bool threeD;
    double firstHeight;   // 0: no first text
    double secondHeight;  // 0: no second text
    double angle;         // of the cell about z
  } cases[] = {
      {"no text", false, 0, 0, 0},
      {"first only", false, 3, 0, 0},
      {"second taller", false, 2, 6, 0},
      {"turned", false, 3, 2, kPi / 3},
      {"3D both", true, 3, 5, 0},
      {"3D turned", true, 2, 2, kPi / 4},
  };
  for (const auto& c : cases)
  {
    // Both arms are wrapped in OdDgElementPtr because the conditional operator needs one common
    // type for the two classes.
    OdDgElementPtr e = place(c.threeD ? OdDgElementPtr(OdDgTitleText3d::createObject())
                                      : OdDgElementPtr(OdDgTitleText2d::createObject()));
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    // The qualified name calls the base class's version directly, without virtual dispatch, so the
    // turn is set on the cell alone and the layout is left to the rebuild below.
    if (c.angle != 0.0)
      cell.OdDgCellHeaderElement::setTransformation(OdGeMatrix3d::rotation(c.angle, OdGeVector3d::kZAxis), false);
    OdDgElementPtr first, second;
    if (c.firstHeight > 0)
      first = textNode(&cell, c.threeD, "TITLE", c.firstHeight);
    if (c.secondHeight > 0)
      second = textNode(&cell, c.threeD, "SCALE 1:50", c.secondHeight);
    // The texts must be in the cell before this point, because the rebuild lays out the nodes it
    // finds among the children. The kUpdated result is asserted so that the positions below are
    // not read from a symbol that was left alone.
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
    part->setNeedsUpdate(true);
    ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true)) << c.what;

    // The sizes start at zero so that a missing text has no say in the maxima below.
    double w1 = 0, t1 = 0, w2 = 0, t2 = 0;
    if (!first.isNull())
      measure(*first, w1, t1);
    if (!second.isNull())
      measure(*second, w2, t2);
    const double tallest = std::max(t1, t2);
    const double gap = tallest > 1e-10 ? tallest / 2.0 : (first.isNull() && second.isNull() ? 5.0 : 2.5);
    const double L = std::max(w1, w2) + 2.0 * gap;
    // The cell's axes after the turn, y being x turned by a quarter circle. For kPi / 3, x is
    // about (0.5, 0.866) and y about (-0.866, 0.5), so "above" leans to the left.
    const OdGeVector3d X(std::cos(c.angle), std::sin(c.angle), 0.0), Y(-std::sin(c.angle), std::cos(c.angle), 0.0);

    std::vector<OdDgElementPtr> lines;
    for (const OdDgElementPtr& m : cell.members())
      if (m->getElementType() == 3)
        lines.push_back(m);
    // Exactly one separator is expected: a second one would mean that the rebuild added a line
    // without finding or removing the one before.
    ASSERT_EQ(1u, lines.size()) << c.what;
    OdGePoint3d a, b;
    lineEnds(*lines[0], a, b);
    expectNear(O, a, std::string(c.what) + " line start");
    expectNear(O + X * L, b, std::string(c.what) + " line end");
    if (!first.isNull())
      expectNear(O + X * (L / 2.0) + Y * gap, originOf(*first), std::string(c.what) + " first");
    if (!second.isNull())
      expectNear(O + X * (L / 2.0) - Y * gap, originOf(*second), std::string(c.what) + " second");
    // No text node is made for a missing one.
    EXPECT_EQ(1u + !first.isNull() + !second.isNull(), cell.members().size()) << c.what;
    // The rotation angle is read from the 2D node class; the reference cast would throw for a 3D
    // node.
    if (!c.threeD && !first.isNull())
    {
      EXPECT_NEAR(c.angle, dynamic_cast<OdDgTextNode2d&>(*first).getRotationAngle(), 1e-9) << c.what;
    }
  }
}

TEST_F(TitleText, ADegenerateXAxisLaysTheTextsOutUnturned)
{
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  OdDgElementPtr first = textNode(title.get(), false, "A", 2.0);
  // The matrix starts as the identity, so m(2, 0) is already 0 and clearing the two entries below
  // leaves an x axis of (0, 0, 0), which has no direction to take an angle from.
  OdGeMatrix3d m;
  m(0, 0) = 0.0;
  m(1, 0) = 0.0;
  title->OdDgCellHeaderElement::setTransformation(m, false);
  odDgDetailingSymbolOf(title.get())->setNeedsUpdate(true);
  ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, odDgDetailingSymbolOf(title.get())->rebuild(false, true));
  // The node must come out at angle 0, not at some value derived from an axis without direction.
  EXPECT_NEAR(0.0, dynamic_cast<OdDgTextNode2d&>(*first).getRotationAngle(), 1e-12);
}

TEST_F(TitleText, AThreeDimensionalSymbolWithATwoDimensionalHeadLaysOutItsParts)
{
  // A 3D symbol whose record came with a 2D head, as a cell nested in a 2D
  // model's cell is read: its parts are of its class, and it regenerates.
  OdSmartPtr<OdDgTitleText2d> flat = OdDgTitleText2d::createObject();
  flat->OdDgCellHeaderElement::setOrigin(O);
  OdDgElementPtr e = convertElementClass(OdDgTitleText3d::desc(), flat.get());
  // These two checks pin down the mixed state the test needs: the class says 3D while the element
  // itself answers that it is not. Without them the test could pass on an ordinary symbol.
  ASSERT_TRUE(e->isKindOf(OdDgTitleText3d::desc()));
  ASSERT_FALSE(e->is3d());
  place(e);
  auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
  OdDgElementPtr first = textNode(&cell, true, "TITLE", 4.0);
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
  part->setNeedsUpdate(true);
  ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true));
  double w = 0, t = 0;
  measure(*first, w, t);
  // With a single text the gap is t / 2, so the two gaps together add t. A text 20 wide and 4 high
  // gives a line of 24 and a middle at 12.
  const double L = w + t;
  std::vector<OdDgElementPtr> lines;
  for (const OdDgElementPtr& m : cell.members())
    if (m->getElementType() == 3)
      lines.push_back(m);
  ASSERT_EQ(1u, lines.size());
  // The new line follows the symbol's class, not the answer of is3d().
  EXPECT_TRUE(lines[0]->isKindOf(OdDgLine3d::desc()));
  OdGePoint3d a, b;
  lineEnds(*lines[0], a, b);
  // The expected z is 0 and not O.z, because a 2D head has no z to give.
  expectNear(OdGePoint3d(O.x, O.y, 0.0) + OdGeVector3d::kXAxis * L, b, "line end");
  expectNear(OdGePoint3d(O.x, O.y, 0.0) + OdGeVector3d::kXAxis * (L / 2.0) + OdGeVector3d::kYAxis * (t / 2.0),
             originOf(*first), "first");
}

TEST_F(TitleText, TheGapIsHalfTheTallerBlockOfLines)
{
  for (bool threeD : {false, true})
  {
    OdDgElementPtr e = place(threeD ? OdDgElementPtr(OdDgTitleText3d::createObject())
                                    : OdDgElementPtr(OdDgTitleText2d::createObject()));
    auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    // Two texts of height 2 on two lines (the node takes two characters a
    // line) above one of height 3.
    OdDgElementPtr first = textNode(&cell, threeD, "AB", 2.0);
    {
      auto& node = dynamic_cast<OdDgTextNodeElement&>(*first);
      // The limit is set before the second text is added, so that "AB" and "CD" fall on separate
      // lines.
      node.setMaxLength(2);
      OdDgElementPtr t = threeD ? OdDgElementPtr(OdDgText3d::createObject()) : OdDgElementPtr(OdDgText2d::createObject());
      t->setOpenMode(kDgForWrite);
      auto* te = dynamic_cast<OdDgTextElement*>(t.get());
      te->setText(OdString("CD"));
      te->setCharacterHeight(2.0);
      te->setCharacterWidth(2.0);
      node.add(t.get());
    }
    OdDgElementPtr second = textNode(&cell, threeD, "X", 3.0);
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
    part->setNeedsUpdate(true);
    ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true));

    // The block as laid out: both lines, taller than any one text.
    const auto& node = dynamic_cast<const OdDgTextNodeElement&>(*first);
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    // A database without text tables is measured with a default environment.
    const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
    // The records below are plain pointers into these texts, so the vector must stay alive until
    // computeNodeSize has returned.
    std::vector<OdSmartPtr<OdDgTextElement>> texts = node.getTexts();
    std::vector<const OdDgTextRecord*> records;
    for (const auto& t : texts)
      records.push_back(&t->textRecord());
    double w = 0, h = 0, tallest = 0;
    // Three results come back through references. The gap is taken from h, the height of the whole
    // block, and not from tallest.
    computeNodeSize(node.textNodeRecord(), records, env, w, h, tallest);
    // This keeps the test telling. If the block were 5 high, the right gap would be 2.5, while a
    // layout going by the tallest single text would give 1.5. If the block were only 3 high, both
    // rules would agree.
    ASSERT_GT(h, 3.0 + 1e-6) << "two lines of 2 stand taller than the second text";
    const double gap = h / 2.0;
    double w2 = 0, t2 = 0;
    measure(*second, w2, t2);
    const double L = std::max(w, w2) + 2.0 * gap;
    expectNear(O + OdGeVector3d::kXAxis * (L / 2.0) + OdGeVector3d::kYAxis * gap, originOf(*first),
               threeD ? "3D first" : "2D first");
    expectNear(O + OdGeVector3d::kXAxis * (L / 2.0) - OdGeVector3d::kYAxis * gap, originOf(*second),
               threeD ? "3D second" : "2D second");
  }
}

TEST_F(TitleText, AThreeDimensionalAxisOfNoLengthBecomesTheUnitAxis)
{
  OdDgElementPtr e = place(OdDgElementPtr(OdDgTitleText3d::createObject()));
  auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
  OdDgElementPtr first = textNode(&cell, true, "TOP", 2.0);
  OdDgElementPtr second = textNode(&cell, true, "BOTTOM", 2.0);
  // The y axis has no length; x and z stay the unit axes.
  OdGeMatrix3d m;
  // Clears the second column, which is the y axis.
  m(0, 1) = m(1, 1) = m(2, 1) = 0.0;
  cell.OdDgCellHeaderElement::setTransformation(m, false);
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(e.get());
  part->setNeedsUpdate(true);
  ASSERT_EQ(OdDgDetailingSymbolImpl::kUpdated, part->rebuild(false, true));
  double w1 = 0, t1 = 0, w2 = 0, t2 = 0;
  measure(*first, w1, t1);
  measure(*second, w2, t2);
  const double gap = std::max(t1, t2) / 2.0;
  // With a gap near zero both texts would be expected on the line itself, and the checks below
  // could not tell a unit y axis from one of no length.
  ASSERT_GT(gap, 0.5);
  const double L = std::max(w1, w2) + 2.0 * gap;
  // Above and below the line along the unit y axis, not on it.
  expectNear(O + OdGeVector3d::kXAxis * (L / 2.0) + OdGeVector3d::kYAxis * gap, originOf(*first), "first");
  expectNear(O + OdGeVector3d::kXAxis * (L / 2.0) - OdGeVector3d::kYAxis * gap, originOf(*second), "second");
}

TEST_F(TitleText, ARefusedTextNodeLeavesTheOldOneInPlace)
{
  // A second database from the same services, set up once and used by the second case.
  OdDgDatabasePtr otherDb = services->createDatabase();
  otherDb->initialize();
  const char* cases[] = {"another cell's node", "another database's node"};
  for (const char* what : cases)
  {
    OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
    place(OdDgElementPtr(title));
    OdDgElementPtr a = textNode(nullptr, false, "OLD", 2.0);
    // A null second node is a valid argument; the title then starts with "OLD" as its first text.
    title->setTextNodes(OdDgTextNode2d::cast(a.get()), OdSmartPtr<OdDgTextNode2d>());
    ASSERT_EQ(a->elementId(), title->getFirstTextNode()->elementId());

    OdDgElementPtr refused;
    // Declared outside the branch so that the other cell is still held when its node is offered
    // below.
    OdSmartPtr<OdDgTitleText2d> holder;
    // Comparing pointers is enough here, as the loop variable is a copy of the array's own
    // pointer.
    if (what == cases[0])
    {
      holder = OdDgTitleText2d::createObject();
      place(OdDgElementPtr(holder));
      refused = textNode(holder.get(), false, "HELD", 2.0);
    }
    else
    {
      OdSmartPtr<OdDgModel> otherModel = otherDb->getDefaultModelId().openObject();
      ASSERT_TRUE(otherModel.get());
      otherModel->setOpenMode(kDgForWrite);
      refused = textNode(nullptr, false, "ELSEWHERE", 2.0);
      otherModel->addElement(refused.get());
      // Confirms that adding the node to the other model gave it an id there; otherwise the
      // refusal could have a different cause.
      ASSERT_EQ(otherDb.get(), refused->elementId().database()) << what;
    }
    // The node must be refused before the old one is erased. The checks that follow look for a
    // half-done exchange: the old node erased, the first text lost, or the busy flag left set by
    // the throw.
    EXPECT_THROW(title->setTextNodes(OdDgTextNode2d::cast(refused.get()), OdSmartPtr<OdDgTextNode2d>()), OdError)
        << what;
    EXPECT_FALSE(a->elementId().isErased()) << what;
    OdSmartPtr<OdDgTextNode2d> kept = title->getFirstTextNode();
    ASSERT_FALSE(kept.isNull()) << what;
    EXPECT_EQ(a->elementId(), kept->elementId()) << what;
    EXPECT_FALSE(odDgDetailingSymbolOf(title.get())->isBusy()) << what;
  }
}

TEST_F(TitleText, CollectionErasesSurplusChildrenOfEveryTypeOnlyWhenCreating)
{
  for (bool create : {false, true})
  {
    OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
    place(OdDgElementPtr(title));
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject(), line2 = OdDgLine2d::createObject();
    OdSmartPtr<OdDgArc2d> arc = OdDgArc2d::createObject();
    {
      // The guard lives for this block alone, and the direct additions are made while it stands.
      OdDgDetailingSymbolChildrenAccess open(title.get());
      title->add(line.get());
      title->add(line2.get());
      title->add(arc.get());
    }
    OdDgElementPtr t1 = textNode(title.get(), false, "1", 2.0);
    OdDgElementPtr t2 = textNode(title.get(), false, "2", 2.0);
    OdDgElementPtr t3 = textNode(title.get(), false, "3", 2.0);
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(title.get());
    // Parts are taken in child order: the first line and the first two text nodes fill the slots,
    // leaving line2, t3 and arc over. Both passes fill the slots alike, but only the creating one
    // erases the rest and marks the children as initialized.
    part->collectParts(create, false);
    const std::string what = create ? "with creation" : "without";
    EXPECT_EQ(line->elementId(), part->childIds()[OdDgDetailingSymbolImpl::kTtlLine]) << what;
    EXPECT_EQ(t1->elementId(), part->childIds()[OdDgDetailingSymbolImpl::kTtlText1]) << what;
    EXPECT_EQ(t2->elementId(), part->childIds()[OdDgDetailingSymbolImpl::kTtlText2]) << what;
    // Comparing with create covers both passes in one line: erased when creating, kept when not.
    EXPECT_EQ(create, line2->elementId().isErased()) << what;
    EXPECT_EQ(create, t3->elementId().isErased()) << what;
    // An arc is no part of a title text: surplus like the rest.
    EXPECT_EQ(create, arc->elementId().isErased()) << what;
    EXPECT_EQ(create, part->childrenInitialized()) << what;
  }
}

TEST_F(TitleText, TakingTextNodesReplacesOnlyWhatChanges)
{
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  // Nothing given: only the separator line is made.
  title->setTextNodes(OdSmartPtr<OdDgTextNode2d>(), OdSmartPtr<OdDgTextNode2d>());
  // The single member is the separator line, made even though both arguments were null.
  EXPECT_EQ(1u, title->members().size());
  EXPECT_TRUE(title->getFirstTextNode().isNull());

  OdDgElementPtr a = textNode(nullptr, false, "A", 2.0), b = textNode(nullptr, false, "B", 3.0);
  title->setTextNodes(OdDgTextNode2d::cast(a.get()), OdDgTextNode2d::cast(b.get()));
  ASSERT_EQ(3u, title->members().size());
  EXPECT_EQ(a->elementId(), title->getFirstTextNode()->elementId());
  EXPECT_EQ(b->elementId(), title->getSecondTextNode()->elementId());
  // The call has done the layout itself, so no rebuild is left to ask for.
  EXPECT_FALSE(odDgDetailingSymbolOf(title.get())->needsUpdate());

  // The same first node again, a new second: the first stays as it is.
  OdDgElementPtr c = textNode(nullptr, false, "C", 1.0);
  title->setTextNodes(OdDgTextNode2d::cast(a.get()), OdDgTextNode2d::cast(c.get()));
  // Passing the node already in place must not erase it as the old one and then fail to put it
  // back. Only b, whose place c takes, goes, and the count stays at one line and two texts.
  EXPECT_FALSE(a->elementId().isErased());
  EXPECT_TRUE(b->elementId().isErased());
  EXPECT_EQ(3u, title->members().size());
  EXPECT_EQ(a->elementId(), title->getFirstTextNode()->elementId());
  EXPECT_EQ(c->elementId(), title->getSecondTextNode()->elementId());

  // A new first while the second stays: the first keeps its place before it.
  OdDgElementPtr d = textNode(nullptr, false, "D", 1.0);
  // A null argument means "leave this text as it is", not "remove it", so c survives. Because text
  // nodes are told apart by their order, d has to be placed before c; added at the end, it would
  // be read as the second text.
  title->setTextNodes(OdDgTextNode2d::cast(d.get()), OdSmartPtr<OdDgTextNode2d>());
  EXPECT_TRUE(a->elementId().isErased());
  EXPECT_EQ(d->elementId(), title->getFirstTextNode()->elementId());
  EXPECT_EQ(c->elementId(), title->getSecondTextNode()->elementId());
}

TEST_F(TitleText, APartOfTheWrongClassIsReported)
{
  // A 3D text node in a 2D title text.
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  textNode(title.get(), true, "3D", 2.0);
  try
  {
    title->getFirstTextNode();
    // Reached only if nothing was thrown. It records a failure without throwing, so the handler
    // below does not hide it.
    ADD_FAILURE() << "a 3D node passed as a 2D text part";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(title.get());
  part->setNeedsUpdate(true);
  // Taken before the call, so the comparison holds whatever level the count starts from.
  const int suppressed = title->undoSuppressionCount();
  EXPECT_THROW(part->rebuild(false, true), OdError);
  // Undo recording comes back too.
  EXPECT_EQ(suppressed, title->undoSuppressionCount());
  // The flags are as they were: still marked, not busy.
  EXPECT_TRUE(part->needsUpdate());
  EXPECT_FALSE(part->isBusy());
  // A clone and a drawing fail the same way and close the children again.
  EXPECT_THROW(title->clone(), OdError);
  EXPECT_FALSE(title->childrenAccess());
  OdGeExtents3d ext;
  EXPECT_THROW(title->getGeomExtentsInView(OdDgElementId(), ext), OdError);
  EXPECT_FALSE(title->childrenAccess());
  EXPECT_FALSE(part->isBusy());
  // With the children closed the symbol hands out no iterator.
  EXPECT_TRUE(title->createIterator().isNull());
}

TEST_F(TitleText, SymbolsSurviveAFileWithTheirPartsAndSettings)
{
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  OdDgElementPtr a = textNode(nullptr, false, "PLAN", 3.0), b = textNode(nullptr, false, "1:100", 2.0);
  title->setTextNodes(OdDgTextNode2d::cast(a.get()), OdDgTextNode2d::cast(b.get()));
  OdSmartPtr<OdDgSectionMarker3d> section = OdDgSectionMarker3d::createObject();
  place(OdDgElementPtr(section));
  // These three settings differ from each other in value, so a mix-up between size factor and
  // annotation scale would show after reading.
  ASSERT_EQ(eOk, section->setSizeFactor(1.5));
  ASSERT_EQ(eOk, section->setAnnotationScale(2.0));
  section->setAnnotative(true);
  // Read after setTextNodes, so this is the place the layout gave the node and not the one it was
  // created at.
  const OdGePoint3d firstAt = originOf(*a);

  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string fa = "/tmp/vt_dgn_title_a_" + std::to_string(getpid()) + ".dgn";
  const std::string fb = "/tmp/vt_dgn_title_b_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(fa));
  OdDgDatabasePtr one = services->createDatabase();
  one->readFile(OdString(fa));
  // The file is written again from what was read, which gives a second generation. Comparing the
  // two databases then shows whether reading and writing settle or keep changing the record.
  one->writeFile(OdString(fb));
  OdDgDatabasePtr two = services->createDatabase();
  two->readFile(OdString(fb));
  // Removed before the checks start, since a failed ASSERT leaves the test at once and would leave
  // the files behind.
  std::remove(fa.c_str());
  std::remove(fb.c_str());

  auto find = [](OdDgDatabase* d, OdRxClass* cls) {
    for (const OdDgElementId& id : d->models().front()->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->isKindOf(cls))
        return e;
    }
    // The type is spelled out because a lambda without a declared return type needs all its
    // returns to agree; a null pointer means that nothing of the class was found.
    return OdDgElementPtr();
  };
  for (OdDgDatabase* d : {one.get(), two.get()})
  {
    OdDgElementPtr t = find(d, OdDgTitleText2d::desc());
    ASSERT_FALSE(t.isNull());
    auto* read = dynamic_cast<OdDgTitleText2d*>(t.get());
    ASSERT_EQ(3u, read->members().size());
    OdSmartPtr<OdDgTextNode2d> first = read->getFirstTextNode();
    ASSERT_FALSE(first.isNull());
    expectNear(firstAt, first->getOrigin(), "first text as laid out");
    ASSERT_FALSE(read->getSecondTextNode().isNull());
    EXPECT_FALSE(odDgDetailingSymbolOf(t.get())->needsUpdate());
    // The text reactors come back with the load.
    EXPECT_EQ(1u, OdDgDetailingSymbolReactor::countOn(first.get()));
    EXPECT_FALSE(odDgDetailingSymbolOf(t.get())->reactorsPending());

    OdDgElementPtr s = find(d, OdDgSectionMarker3d::desc());
    ASSERT_FALSE(s.isNull());
    auto* marker = dynamic_cast<OdDgSectionMarker3d*>(s.get());
    EXPECT_DOUBLE_EQ(1.5, marker->getSizeFactor());
    EXPECT_DOUBLE_EQ(2.0, marker->getAnnotationScale());
    EXPECT_TRUE(marker->isAnnotative());
    EXPECT_EQ(2u, marker->members().size());
  }
  OdDgElementPtr t1 = find(one.get(), OdDgTitleText2d::desc()), t2 = find(two.get(), OdDgTitleText2d::desc());
  EXPECT_EQ(t1->recordBytes(), t2->recordBytes());
  EXPECT_EQ(t1->xAttributeSet(), t2->xAttributeSet());

  // An edit of a read symbol's text, from outside, marks the symbol; an
  // edit of the node asks for its reactors again as well.
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(t2.get());
  OdSmartPtr<OdDgTextNode2d> node = dynamic_cast<OdDgTitleText2d&>(*t2).getFirstTextNode();
  ASSERT_FALSE(node.isNull());
  ASSERT_FALSE(part->needsUpdate());
  node->setOpenMode(kDgForWrite);
  node->assertWriteEnabled();
  node->setColorIndex(4);
  // The edit is closed before the flags are read.
  node->downgradeOpen();
  EXPECT_TRUE(part->needsUpdate());
  EXPECT_TRUE(part->reactorsPending());
  // Both flags are cleared so that the edit of the text below is judged by itself. It must set the
  // update mark again but not ask for reactors, unlike the edit of the node.
  part->setNeedsUpdate(false);
  part->setReactorsPending(false);
  OdSmartPtr<OdDgTextElement> text = node->getTexts()[0];
  text->setOpenMode(kDgForWrite);
  text->setColorIndex(3);
  text->downgradeOpen();
  EXPECT_TRUE(part->needsUpdate());
  EXPECT_FALSE(part->reactorsPending());
}

// A text style given to a symbol whose node holds an element that is no
// text of the node's dimension is refused before any text takes it.
TEST_F(TitleText, ATextStyleIsRefusedForANodeHoldingOtherElements)
{
  OdSmartPtr<OdDgTitleText2d> title = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(title));
  OdDgElementPtr first = textNode(nullptr, false, "A", 2.0);
  OdDgElementPtr second = textNode(nullptr, false, "B", 2.0);
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setOpenMode(kDgForWrite);
  // The line goes into the second node on purpose. Code that checked and changed one node after
  // the other would already have altered the first text by the time it met the line.
  dynamic_cast<OdDgTextNodeElement&>(*second).add(line.get());
  title->setTextNodes(OdDgTextNode2d::cast(first.get()), OdDgTextNode2d::cast(second.get()));
  OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(title.get());
  // Kept from before the call: a refused style must restore whatever mark was there, set or not.
  const bool marked = part->needsUpdate();
  const OdUInt32 before = dynamic_cast<OdDgTextNodeElement&>(*first).getTexts().front()->getTextStyleEntryId();
  try
  {
    title->applyTextStyle(OdDgElementId());
    ADD_FAILURE() << "a node holding a line took a text style";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  EXPECT_EQ(marked, part->needsUpdate());
  EXPECT_FALSE(part->isBusy());
  EXPECT_EQ(before, dynamic_cast<OdDgTextNodeElement&>(*first).getTexts().front()->getTextStyleEntryId());

  // Texts alone take it.
  OdSmartPtr<OdDgTitleText2d> plain = OdDgTitleText2d::createObject();
  place(OdDgElementPtr(plain));
  OdDgElementPtr only = textNode(nullptr, false, "C", 2.0);
  plain->setTextNodes(OdDgTextNode2d::cast(only.get()), OdSmartPtr<OdDgTextNode2d>());
  // The same null style id is accepted here, so the refusal above comes from the line in the node
  // and not from the id.
  EXPECT_NO_THROW(plain->applyTextStyle(OdDgElementId()));
}
