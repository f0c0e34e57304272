// The explode vectorizer: what an element draws becomes pieces; elements it
// draws as parts of itself join whole, as transformed copies.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgExplodeCollector.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"

using namespace levelfixture;

namespace
{
// A line whose drawing the test decides.
class Drawn : public OdDgLine3d
{
public:
  // May be empty, in which case the element draws nothing; drawn(nullptr) makes such an element.
  std::function<void(OdGiWorldDraw*)> drawing;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    // Calling an empty std::function throws std::bad_function_call, so the check is what makes an
    // element without a drawing possible.
    if (drawing)
      drawing(wd);
    // True says the world draw did the whole job. ViewportOnly further down answers false, and the
    // collector then turns to its viewport draw.
    return true;
  }
};

// A line that cannot be copied: it answers `refusal`, and explodes either
// as a line does or, with `explodesIntoItself`, into another such line.
class Refusing : public OdDgLine3d
{
public:
  // What the copy attempt answers. The collector chooses between exploding the child and giving it
  // up by this value, so the tests vary it.
  OdResult refusal = eExplodeBeforeTransform;
  bool explodesIntoItself = false;
  // Counts the calls of subExplode, which is const, hence mutable. The tests read it to tell
  // whether the collector fell back to exploding the child after the copy was refused.
  mutable int explosions = 0;

protected:
  // The output pointer is left as it came in; the caller has only the result code to go by.
  OdResult subGetTransformedCopy(const OdGeMatrix3d&, OdDgElementPtr&) const override { return refusal; }
  OdResult subExplode(OdDgObjectArray& pieces) const override
  {
    // Counted before the branch, so both ways of exploding are seen.
    ++explosions;
    if (!explodesIntoItself)
      return OdDgLine3d::subExplode(pieces);
    // The piece carries the same refusal and the same flag, so exploding it again leads to yet
    // another one that cannot be copied. Nothing in this chain ends by itself; the collector has
    // to stop it.
    OdSmartPtr<Refusing> again = OdRxObjectImpl<Refusing>::createObject();
    again->refusal = refusal;
    again->explodesIntoItself = true;
    again->setStartPoint(getStartPoint());
    again->setEndPoint(getEndPoint());
    pieces.push_back(OdRxObjectPtr(again.get()));
    return eOk;
  }
};

// The family's base rule for elements that cannot be copied: exploded only
// when they ask for it.
class BaseCollector : public OdGiDrawDgnElementForExplode
{
public:
  BaseCollector() = default;
};

// The tests' common ground: a database from DatabaseTest plus helpers that build what is exploded
// and look at what comes out. The elements drawn() makes have fixed symbology, colour 6 and weight
// 3, so a piece shows by its colour whether it took the symbology of the drawing element or that
// of a nested child, which gets a different colour.
class ExplodeCollector : public DatabaseTest
{
protected:
  // The function object is copied into the element, but the lambdas passed in mostly capture by
  // reference. The locals they name must therefore still be alive when the element is exploded,
  // not just when it is built.
  static OdSmartPtr<Drawn> drawn(const std::function<void(OdGiWorldDraw*)>& f)
  {
    OdSmartPtr<Drawn> e = OdRxObjectImpl<Drawn>::createObject();
    e->drawing = f;
    e->setColorIndex(6);
    e->setLineWeight(3);
    return e;
  }
  // A line along the x axis from x0 to x1 with y and z zero, so a transform or a clip shows
  // directly in its end points.
  static OdSmartPtr<OdDgLine3d> line(double x0, double x1, OdUInt32 color)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(x0, 0, 0));
    l->setEndPoint(OdGePoint3d(x1, 0, 0));
    l->setColorIndex(color);
    return l;
  }
  // Gives null both for an index past the end and for a piece of another class, so one ASSERT_TRUE
  // covers both. The pointer is borrowed from the array and is good only as long as the array
  // holds the piece.
  template <class T> static T* explodedAt(const OdDgObjectArray& pieces, std::size_t i)
  {
    return i < pieces.size() ? dynamic_cast<T*>(pieces[i].get()) : nullptr;
  }
};
} // namespace

// The child is drawn under a transform and the polyline after the pop. The child's copy must carry
// the shift and colour 2, while the polyline must carry neither and take colour 6 from the
// element.
TEST_F(ExplodeCollector, NestedElementsJoinAsTransformedCopiesWithTheirOwnSymbology)
{
  OdSmartPtr<OdDgLine3d> child = line(0, 1, 2);
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    // Moves what is drawn next by 100 in x, so the child's 0 to 1 becomes 100 to 101 in the copy.
    wd->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
    wd->geometry().draw(child.get());
    // The stack has to be back in balance here, or the polyline below would land at x 100 as well.
    wd->geometry().popModelTransform();
    const OdGePoint3d two[2] = {OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0)};
    wd->geometry().polyline(2, two);
  });
  OdDgObjectArray pieces;
  pieces.push_back(OdRxObjectPtr(line(7, 8, 1).get())); // what the caller had stays first
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  // One piece from the caller, one copy of the child and one line from the polyline, in drawing
  // order. Index 0 is the caller's, so the checks start at 1.
  ASSERT_EQ(pieces.size(), 3u);
  OdDgLine3d* copy = explodedAt<OdDgLine3d>(pieces, 1);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, child.get()) << "a copy, not the child itself";
  EXPECT_TRUE(copy->getStartPoint().isEqualTo(OdGePoint3d(100, 0, 0)));
  EXPECT_TRUE(copy->getEndPoint().isEqualTo(OdGePoint3d(101, 0, 0)));
  EXPECT_EQ(copy->getColorIndex(), 2u) << "the child's symbology, not the parent's";
  EXPECT_TRUE(child->getStartPoint().isEqualTo(OdGePoint3d(0, 0, 0))) << "the child is not moved";
  // A polyline of two points arrives as a plain line, with the symbology set in drawn().
  OdDgLine3d* own = explodedAt<OdDgLine3d>(pieces, 2);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->getStartPoint().isEqualTo(OdGePoint3d(0, 5, 0)));
  EXPECT_EQ(own->getColorIndex(), 6u);
  EXPECT_EQ(own->getLineWeight(), 3);
}

// Each row pairs a collector with an answer to the copy attempt. The geometry collector explodes
// the child after either failure; the base rule does so only after eExplodeBeforeTransform and
// otherwise drops it.
TEST_F(ExplodeCollector, NestedElementsThatCannotBeCopiedAreExplodedAsTheCollectorRules)
{
  struct Case
  {
    const char* name;
    // Chooses BaseCollector over the geometry collector.
    bool baseRule;
    OdResult refusal;
    // Whether the child is expected to be exploded in place of being copied. It decides both the
    // expected count of explosions and whether there are pieces at all.
    bool exploded;
  };
  const Case cases[] = {
    {"geometry collector, explode before transform", false, eExplodeBeforeTransform, true},
    {"geometry collector, any other failure", false, eNotApplicable, true},
    {"base rule, explode before transform", true, eExplodeBeforeTransform, true},
    {"base rule, any other failure", true, eNotApplicable, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh child for each row, so that its count of explosions starts from zero.
    OdSmartPtr<Refusing> child = OdRxObjectImpl<Refusing>::createObject();
    child->refusal = c.refusal;
    child->setStartPoint(OdGePoint3d(0, 0, 0));
    child->setEndPoint(OdGePoint3d(2, 0, 0));
    child->setColorIndex(4);
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
      wd->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(0, 10, 0)));
      wd->geometry().draw(child.get());
      wd->geometry().popModelTransform();
    });
    OdDgObjectArray pieces;
    OdResult r;
    if (c.baseRule)
    {
      // The collector lives only in this block. The pieces outlast it, being held by the array.
      OdStaticRxObject<BaseCollector> collector;
      r = collector.explodeElement(*e, pieces);
    }
    else
    {
      OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
      r = collector.explodeElement(*e, pieces);
    }
    // Exactly one explosion: the line that results can be copied under the transform, so there is
    // no second round.
    EXPECT_EQ(child->explosions, c.exploded ? 1 : 0);
    if (!c.exploded)
    {
      // With the child dropped the element has given nothing, and an explosion without pieces is
      // reported as eCannotExplodeEntity, not as eOk with an empty array.
      EXPECT_EQ(r, eCannotExplodeEntity);
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    ASSERT_EQ(r, eOk);
    ASSERT_EQ(pieces.size(), 1u);
    // The child's piece is placed as the child was drawn.
    const OdDgLine3d* p = explodedAt<OdDgLine3d>(pieces, 0);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->getStartPoint().isEqualTo(OdGePoint3d(0, 10, 0)));
    EXPECT_TRUE(p->getEndPoint().isEqualTo(OdGePoint3d(2, 10, 0)));
    // Colour 4 is the child's. The drawing element has 6, so this tells the two apart.
    EXPECT_EQ(p->getColorIndex(), 4u);
  }
}

// Each explosion gives another line that again refuses the copy, so no round comes nearer to a
// usable piece. The collector must give up, say so through warnings(), and hand over nothing.
// Without a stop in the collector this test would not return.
TEST_F(ExplodeCollector, AnElementThatExplodesIntoItsOwnKindEndsWithAWarning)
{
  OdSmartPtr<Refusing> child = OdRxObjectImpl<Refusing>::createObject();
  child->refusal = eExplodeBeforeTransform;
  child->explodesIntoItself = true;
  child->setEndPoint(OdGePoint3d(1, 0, 0));
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) { wd->geometry().draw(child.get()); });
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  EXPECT_EQ(collector.explodeElement(*e, pieces), eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());
  EXPECT_FALSE(collector.warnings().empty());
}

// Something that is no DGN element and draws itself inside itself.
class SelfDrawing : public OdGiDrawable
{
public:
  // No flags: nothing here hides the drawable or turns its drawing elsewhere.
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)};
    wd->geometry().polyline(2, two);
    // The drawing leads straight back into this method. Only the caller can break the circle, by
    // not following a drawable that is already being drawn.
    wd->geometry().draw(this);
    return true;
  }
};

// A drawable that is no element has nothing to be copied as, so its own drawing is collected in
// its place. The line comes from the first pass; the second reference to the same object is left
// out with a warning, while the run as a whole still succeeds.
TEST_F(ExplodeCollector, DrawablesThatAreNoElementsGiveWhatTheyDrawAndCannotLoop)
{
  OdSmartPtr<SelfDrawing> inner = OdRxObjectImpl<SelfDrawing>::createObject();
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) { wd->geometry().draw(inner.get()); });
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  // Its line once; the inner reference to itself is not followed.
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgLine3d* l = explodedAt<OdDgLine3d>(pieces, 0);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->getEndPoint().isEqualTo(OdGePoint3d(0, 1, 0)));
  EXPECT_FALSE(collector.warnings().empty());
}

// Copying a child whole would ignore the clip, so while a boundary is pushed the collector draws
// the child through it instead. The same child is drawn twice, once under the clip and once after
// the pop, to show both ways in one run.
TEST_F(ExplodeCollector, WhileAClipBoundaryIsPushedNestedElementsAreDrawnAndClipped)
{
  OdSmartPtr<OdDgLine3d> child = line(0, 10, 2);
  bool passThroughSeen = false;
  // Declared ahead of the element because the drawing asks this very collector for its state while
  // it runs.
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    // A rectangle from x -1 to 5 and y -1 to 1. The child runs along y 0 from x 0 to 10, so it
    // starts inside and leaves through the right side at x 5.
    OdGiClipBoundary clip;
    clip.m_Points.push_back(OdGePoint2d(-1, -1));
    clip.m_Points.push_back(OdGePoint2d(5, -1));
    clip.m_Points.push_back(OdGePoint2d(5, 1));
    clip.m_Points.push_back(OdGePoint2d(-1, 1));
    wd->geometry().pushClipBoundary(&clip);
    // Has to be read between push and pop, as the state holds only while the boundary is in force.
    // After the run it is expected to be false again.
    passThroughSeen = collector.isPassThrough();
    wd->geometry().draw(child.get());
    wd->geometry().popClipBoundary();
    wd->geometry().draw(child.get());
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  EXPECT_TRUE(passThroughSeen);
  EXPECT_FALSE(collector.isPassThrough());
  ASSERT_EQ(pieces.size(), 2u);
  // Drawn under the clip: only the part inside it, as a new line.
  const OdDgLine3d* clipped = explodedAt<OdDgLine3d>(pieces, 0);
  ASSERT_TRUE(clipped);
  EXPECT_NE(clipped, child.get());
  // The start lies inside the rectangle and stays at 0; the end is cut from 10 to 5.
  EXPECT_NEAR(clipped->getStartPoint().x, 0.0, 1e-9);
  EXPECT_NEAR(clipped->getEndPoint().x, 5.0, 1e-9);
  EXPECT_EQ(clipped->getColorIndex(), 2u) << "the symbology of the child that drew it";
  // After the pop: the whole child, copied.
  const OdDgLine3d* whole = explodedAt<OdDgLine3d>(pieces, 1);
  ASSERT_TRUE(whole);
  EXPECT_NEAR(whole->getEndPoint().x, 10.0, 1e-9);
  EXPECT_EQ(whole->getColorIndex(), 2u);
}

// The collector must not heed the invisible flag the way an ordinary display would: exploding
// works on what the element draws, shown or not.
TEST_F(ExplodeCollector, AnInvisibleElementExplodesAllTheSame)
{
  OdSmartPtr<Drawn> e = drawn([](OdGiWorldDraw* wd) {
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)};
    wd->geometry().polyline(2, two);
  });
  ASSERT_EQ(e->setInvisibleFlag(true, false), eOk);
  ASSERT_TRUE(e->getInvisibleFlag());
  // Makes sure the premise holds. If the element did not report itself as invisible, the rest
  // would pass without testing anything.
  ASSERT_TRUE(e->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & OdGiDrawable::kDrawableIsInvisible)
    << "the element says it is not to be shown";
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(explodedAt<OdDgLine3d>(pieces, 0));
}

// The fill travels through the traits, not through a second drawing: the secondary colour and the
// draw flag set before polygon() turn the one shape into a filled one. Without them the same call
// gives a shape with no fill.
TEST_F(ExplodeCollector, AreasDrawnFilledBecomeFilledShapes)
{
  struct Case
  {
    bool filled;
    OdUInt16 fillIndex;
  };
  for (const Case& c : {Case{true, 3}, Case{true, 200}, Case{false, 0}})
  {
    // The trace shows the fill index, so the unfilled case appears as 0.
    SCOPED_TRACE(c.fillIndex);
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
      OdGiSubEntityTraits& traits = wd->subEntityTraits();
      if (c.filled)
      {
        // Or-ed into the present flags, so whatever the collector has already set there stays.
        traits.setDrawFlags(traits.drawFlags() | 0x8000);
        OdCmEntityColor fill(OdCmEntityColor::kByDgnIndex);
        // The colour method sits in the top byte and the index in the low bits. For index 200 the
        // low part is 200 and the top byte still says kByDgnIndex, which is how the collector can
        // take the number as an index and not as an RGB.
        fill.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | c.fillIndex);
        traits.setSecondaryTrueColor(fill);
      }
      const OdGePoint3d square[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                     OdGePoint3d(0, 1, 0)};
      wd->geometry().polygon(4, square);
    });
    OdDgObjectArray pieces;
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
    ASSERT_EQ(pieces.size(), 1u);
    const OdDgShape3d* shape = explodedAt<OdDgShape3d>(pieces, 0);
    ASSERT_TRUE(shape);
    // Four points go in and four come out; the closing edge from the last to the first is not
    // stored as a fifth vertex.
    EXPECT_EQ(shape->getVerticesCount(), 4u) << "a shape is closed by its kind";
    EXPECT_EQ(shape->hasFill(), c.filled);
    if (c.filled)
    {
      EXPECT_EQ(shape->getFillColor(), c.fillIndex);
    }
  }
}

// Cells of real files, drawn through the collector: each member the cell
// draws comes back as a copy of its own class, in member order, with its
// geometry and symbology (texts too, which alone explode into glyphs).
TEST_F(ExplodeCollector, CellsOfRealFilesComeBackAsCopiesOfTheirMembers)
{
  int files = 0;
  std::size_t cells = 0, texts = 0;
  std::vector<std::string> paths;
  // With an error code the iterator does not throw when the folder is absent. It becomes the end
  // iterator, no paths are gathered, and the test ends as skipped.
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(std::string(VT_TESTDATA) + "/dgn/v8", ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".dgn")
      paths.push_back(it->path().string());
  for (const std::string& path : paths)
  {
    // Counted before reading, so a file that is refused still counts as present and does not lead
    // to the skip at the end.
    ++files;
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    try
    {
      source->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue; // files this reader refuses are another test's matter
    }
    for (const OdDgModelPtr& model : source->models())
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        // An id that opens to nothing leaves a null pointer here, and the cast of null is null, so
        // the check below passes over it too.
        const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e.get());
        // Filled cells and cells with a body draw other than by members.
        if (!cell || cell->hasFill() || cell->isAssocRegion())
          continue;
        // Complex members (chains, nested cells) may have to be exploded
        // themselves; here only cells of simple members.
        std::vector<OdDgElementPtr> members;
        bool simple = true;
        // Only graphics elements are gathered, since the comparison pairs the pieces with the
        // members one to one by index. One member counted here that draws nothing would shift
        // every pair after it.
        for (const OdDgElementPtr& m : cell->members(true))
          if (m->isKindOf(OdDgGraphicsElement::desc()))
          {
            members.push_back(m);
            simple = simple && !dynamic_cast<const OdDgComplexCurve*>(m.get()) &&
                     !dynamic_cast<const OdDgCellHeaderElement*>(m.get()) &&
                     !dynamic_cast<const OdDgTextNodeElement*>(m.get());
          }
        // A cell without graphic members has no pieces to give and would fail the eOk check below.
        if (members.empty() || !simple)
          continue;
        SCOPED_TRACE(id.getHandle());
        OdDgObjectArray pieces;
        OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
        ASSERT_EQ(collector.explodeElement(*cell, pieces), eOk);
        // The sizes must agree before the loop, which uses one index for both arrays.
        ASSERT_EQ(pieces.size(), members.size());
        for (std::size_t i = 0; i < members.size(); ++i)
        {
          const OdDgElement* p = dynamic_cast<const OdDgElement*>(pieces[i].get());
          ASSERT_TRUE(p);
          // isA() gives the actual class, so a piece of a base or a related class does not pass. A
          // text that had been broken up into its glyphs would fail here or at the size check.
          EXPECT_EQ(p->isA(), members[i]->isA());
          // The copy is a new element that has not been added to a database, so it must not carry
          // the id of the member it was made from.
          EXPECT_TRUE(p->elementId().isNull());
          EXPECT_EQ(p->getColorIndex(), members[i]->getColorIndex());
          EXPECT_EQ(p->getLevelEntryId(), members[i]->getLevelEntryId());
          if (const OdDgLine2d* l = dynamic_cast<const OdDgLine2d*>(members[i].get()))
          {
            EXPECT_TRUE(static_cast<const OdDgLine2d*>(p)->getEndPoint().isEqualTo(l->getEndPoint(), OdGeTol(1e-6)));
          }
          if (const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(members[i].get()))
          {
            EXPECT_TRUE(static_cast<const OdDgLine3d*>(p)->getEndPoint().isEqualTo(l->getEndPoint(), OdGeTol(1e-6)));
          }
          if (const OdDgText2d* t = dynamic_cast<const OdDgText2d*>(members[i].get()))
          {
            EXPECT_EQ(static_cast<const OdDgText2d*>(p)->getText(), t->getText());
            // Counted for the printed summary only; no check depends on it.
            ++texts;
          }
        }
        ++cells;
      }
  }
  if (!files)
    GTEST_SKIP() << "the V8 test files are absent";
  // Guards against an empty success: with files present but no cell passing the filters, the loop
  // would have checked nothing.
  EXPECT_GT(cells, 0u);
  std::printf("files %d, cells %zu, texts in them %zu\n", files, cells, texts);
}

TEST_F(ExplodeCollector, MeshesBecomeOneFaceLoopMeshWithinABound)
{
  // A 3 x 4 grid: twelve points, six cells, each a loop of five records
  // closed by its first corner again.
  std::vector<OdGePoint3d> grid;
  // Row by row, so the point at row r and column c has index r * 4 + c. Only the last one, index
  // 11, has z 1, which shows later that the points kept their order and their height.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      grid.push_back(OdGePoint3d(c, r, r == 2 && c == 3 ? 1.0 : 0.0));
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) { wd->geometry().mesh(3, 4, grid.data()); });
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  // The grid comes back as a single element that shares its points between faces: 12 points for 6
  // faces, not four new ones for each.
  OdDgMeshFaceLoops* mesh = explodedAt<OdDgMeshFaceLoops>(pieces, 0);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->getColorIndex(), 6u) << "the mesh draws as the element did";
  ASSERT_EQ(mesh->getPointsCount(), 12u);
  EXPECT_TRUE(mesh->getPoint(11).isEqualTo(OdGePoint3d(3, 2, 1)));
  ASSERT_EQ(mesh->getFacesCount(), 6u);
  for (OdUInt32 f = 0; f < 6; ++f)
  {
    std::vector<OdDgMeshVertexData> loop;
    mesh->getFace(f, loop);
    ASSERT_EQ(loop.size(), 5u) << f;
    // Faces are numbered row by row, three to a row, with r naming the lower row of points counted
    // from 1. Face 4 gives r = 2 and c = 1, so its loop is 5, 6, 10, 9 and 5 again.
    const OdInt32 r = OdInt32(f / 3) + 1, c = OdInt32(f % 3);
    const OdInt32 expected[5] = {(r - 1) * 4 + c, (r - 1) * 4 + c + 1, r * 4 + c + 1, r * 4 + c, (r - 1) * 4 + c};
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(loop[k].pointIndex, expected[k]) << f << " " << k;
  }

  // Rows or columns beyond what a mesh holds give nothing; counts that
  // claim more points than any drawing holds give nothing, and quickly: the
  // vertices are never read.
  for (const OdInt32 rows : {32767, 100000})
  {
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> bounded;
    // The array holds twelve points while the counts claim 32767 x 2 or 100000 x 30000. Any read
    // by these counts would run past its end, so the refusal has to come from the counts alone.
    // The second product is 3,000,000,000, more than a signed 32-bit integer holds.
    bounded.meshProc(rows, rows == 32767 ? 2 : 30000, grid.data());
    OdDgObjectArray none;
    // The element draws nothing itself, so a piece could only come from the mesh handed in before.
    EXPECT_EQ(bounded.explodeElement(*drawn(nullptr), none), eCannotExplodeEntity);
    EXPECT_TRUE(none.empty());
  }
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> huge;
  // Each count is below the 32767 refused above, so it is their product, 900,000,000 points, that
  // has to be refused. The warning shows it was turned away and not silently taken.
  huge.meshProc(30000, 30000, grid.data());
  EXPECT_FALSE(huge.warnings().empty());
}

// One drawing per row, made by the same kind of element with thickness 5. Open linear pieces and
// the open arc take it over; the closed ones, shape and circle, come out with 0.
TEST_F(ExplodeCollector, ThreeDimensionalLinesAndArcsKeepTheThicknessTheyWereDrawnWith)
{
  struct Case
  {
    const char* name;
    std::function<void(OdGiWorldGeometry&)> draw;
    bool keeps;
  };
  // Shared by three of the rows: the line uses the first two points, the line string and the shape
  // all three.
  const OdGePoint3d three[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)};
  const Case cases[] = {
    {"line", [&](OdGiWorldGeometry& g) { g.polyline(2, three); }, true},
    {"line string", [&](OdGiWorldGeometry& g) { g.polyline(3, three); }, true},
    {"arc", [](OdGiWorldGeometry& g) {
       // Three points on the unit circle, from (1, 0) over (0, 1) to (-1, 0), give a half circle.
       // It stays open, unlike the full circle in the last row.
       g.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
     }, true},
    {"shape", [&](OdGiWorldGeometry& g) { g.polygon(3, three); }, false},
    {"circle", [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(), 2.0, OdGeVector3d::kZAxis); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) { c.draw(wd->geometry()); });
    // Set on the element and not in the drawing, so it reaches the pieces only through what the
    // collector takes from the element.
    e->setThickness(5.0, false);
    OdDgObjectArray pieces;
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
    ASSERT_EQ(pieces.size(), 1u);
    const OdDgElement* p = explodedAt<OdDgElement>(pieces, 0);
    ASSERT_TRUE(p);
    // Compared exactly: the value is handed on as it is, with no arithmetic that could round it.
    EXPECT_EQ(p->getThickness(), c.keeps ? 5.0 : 0.0);
  }
}

namespace
{
// The vertices of a run of linear pieces, each join once.
std::vector<OdGePoint3d> runOf(const OdDgObjectArray& pieces, bool& onlyLinear)
{
  // Walks the pieces in order and joins them into one list of points, so that a line string and a
  // set of single edges can be compared in the same way. Points of 2d pieces get z 0.
  std::vector<OdGePoint3d> pts;
  onlyLinear = true;
  // Compares with the last point only. The edges (0,0)-(1,0) and (1,0)-(1,1) give three points,
  // not four, but a closed outline keeps its last point although it equals the first, since the
  // two are not neighbours in the list.
  auto push = [&](const OdGePoint3d& p) {
    if (pts.empty() || !pts.back().isEqualTo(p, OdGeTol(1e-6)))
      pts.push_back(p);
  };
  for (const OdRxObjectPtr& o : pieces)
  {
    if (const OdDgLine2d* l = dynamic_cast<const OdDgLine2d*>(o.get()))
    {
      push(OdGePoint3d(l->getStartPoint().x, l->getStartPoint().y, 0));
      push(OdGePoint3d(l->getEndPoint().x, l->getEndPoint().y, 0));
    }
    else if (const OdDgLine3d* l3 = dynamic_cast<const OdDgLine3d*>(o.get()))
    {
      push(l3->getStartPoint());
      push(l3->getEndPoint());
    }
    else if (const OdDgMultiVertex2d* m = dynamic_cast<const OdDgMultiVertex2d*>(o.get()))
    {
      for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
        push(OdGePoint3d(m->getVertexAt(i).x, m->getVertexAt(i).y, 0));
    }
    else if (const OdDgMultiVertex3d* m3 = dynamic_cast<const OdDgMultiVertex3d*>(o.get()))
    {
      for (OdUInt32 i = 0; i < m3->getVerticesCount(); ++i)
        push(m3->getVertexAt(i));
    }
    else
      onlyLinear = false;
  }
  return pts;
}
} // namespace

// Line strings and unfilled shapes of real files, drawn through the
// collector, come back as linear pieces through the element's own vertices.
TEST_F(ExplodeCollector, LineStringsAndShapesOfRealFilesComeBackThroughTheirVertices)
{
  std::vector<std::string> paths;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(std::string(VT_TESTDATA) + "/dgn/v8", ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".dgn")
      paths.push_back(it->path().string());
  if (paths.empty())
    GTEST_SKIP() << "the V8 test files are absent";
  std::size_t checked = 0;
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    try
    {
      source->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    for (const OdDgModelPtr& model : source->models())
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        std::vector<OdGePoint3d> own;
        // Limits the comparison to plain elements, with no fill and line style 0, for which the
        // pieces are expected to be bare lines through the vertices.
        if (!e.get() || e->hasFill() || e->getLineStyleEntryId() != 0)
          continue;
        const bool shape = dynamic_cast<const OdDgShape2d*>(e.get()) || dynamic_cast<const OdDgShape3d*>(e.get());
        const bool string =
          dynamic_cast<const OdDgLineString2d*>(e.get()) || dynamic_cast<const OdDgLineString3d*>(e.get());
        if (!shape && !string)
          continue;
        if (const OdDgMultiVertex2d* m = dynamic_cast<const OdDgMultiVertex2d*>(e.get()))
          for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
            own.push_back(OdGePoint3d(m->getVertexAt(i).x, m->getVertexAt(i).y, 0));
        else if (const OdDgMultiVertex3d* m3 = dynamic_cast<const OdDgMultiVertex3d*>(e.get()))
          for (OdUInt32 i = 0; i < m3->getVerticesCount(); ++i)
            own.push_back(m3->getVertexAt(i));
        // Repeated vertices draw nothing between them.
        std::vector<OdGePoint3d> distinct;
        // Thinned by the same rule as in runOf(), neighbours within 1e-6 counting as one. Both
        // sides must use it, or a repeated vertex would make the sizes differ.
        for (const OdGePoint3d& p : own)
          if (distinct.empty() || !distinct.back().isEqualTo(p, OdGeTol(1e-6)))
            distinct.push_back(p);
        // Fewer than two distinct points make no line, so there would be no run to compare.
        if (distinct.size() < 2)
          continue;
        SCOPED_TRACE(id.getHandle());
        // A line string drawn into the collector comes back as its run; a
        // shape, which an explode's drawing gives as an area, explodes
        // through its own operation into its edges.
        OdDgObjectArray pieces;
        OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
        if (shape)
          ASSERT_EQ(e->explode(pieces), eOk);
        else
          ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
        bool onlyLinear = false;
        const std::vector<OdGePoint3d> run = runOf(pieces, onlyLinear);
        EXPECT_TRUE(onlyLinear);
        // For a shape this covers the closing edge as well: its last stored vertex has to be
        // reached again by the last piece.
        ASSERT_EQ(run.size(), distinct.size());
        // The tolerance grows with the distance from the origin, because doubles lose absolute
        // precision there. At length 1,000,000 it is about 1, near the origin about 1e-6.
        for (std::size_t i = 0; i < run.size(); ++i)
          EXPECT_TRUE(run[i].isEqualTo(distinct[i], OdGeTol(1e-6 * (1 + distinct[i].asVector().length())))) << i;
        for (const OdRxObjectPtr& p : pieces)
        {
          const OdDgElement* piece = dynamic_cast<const OdDgElement*>(p.get());
          // A 2d element must not come back as 3d pieces, which runOf() alone would not notice
          // because it lifts both to 3d points.
          EXPECT_EQ(piece->is3d(), e->is3d());
          EXPECT_EQ(piece->getColorIndex(), e->getColorIndex());
          EXPECT_EQ(piece->getLevelEntryId(), e->getLevelEntryId());
        }
        ++checked;
      }
  }
  // Fails if the files are there but not one element got past the filters.
  EXPECT_GT(checked, 0u);
  std::printf("line strings and shapes %zu\n", checked);
}

// A cell handed over whole takes the symbology of the element drawing it,
// and so do its members; a hole among them draws solid.
TEST_F(ExplodeCollector, CellsHandedOverGiveTheirMembersTheSymbologyAndTheirHolesNoLineStyle)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  OdSmartPtr<OdDgShape3d> outer = OdDgShape3d::createObject();
  OdSmartPtr<OdDgShape3d> hole = OdDgShape3d::createObject();
  for (OdDgShape3d* s : {outer.get(), hole.get()})
  {
    // Two closed triangles, the outer one from 0 to 4 and the hole from 1 to 2, so the hole lies
    // within the outer one. The first point is given again as the last.
    const double a = s == outer.get() ? 0.0 : 1.0, b = s == outer.get() ? 4.0 : 2.0;
    for (const OdGePoint3d& p : {OdGePoint3d(a, a, 0), OdGePoint3d(b, a, 0), OdGePoint3d(b, b, 0), OdGePoint3d(a, a, 0)})
      s->addVertex(p);
    // Colour 1 and line style 3 are there to be replaced. If either shows up in the result, the
    // member kept its own symbology.
    s->setColorIndex(1);
    s->setLineStyleEntryId(3);
  }
  hole->setHoleFlag(true);
  // The order matters: the checks at the end take member 0 as the outer shape and member 1 as the
  // hole.
  cell->add(outer.get());
  cell->add(hole.get());
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    // The world draw passed to the element is the collector itself, so the drawing can reach its
    // further methods through a cast. If the cast failed, ASSERT_TRUE would leave only this
    // lambda, not the test.
    auto* c = dynamic_cast<OdGiDrawDimensionDgnElementForExplode*>(wd);
    ASSERT_TRUE(c);
    c->addElementByValue(OdDgElementPtr(cell.get()), false);
  });
  e->setLineStyleEntryId(5);
  // In a drawing, whose line-style table gives the drawn style its record.
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());
  model->addElement(e.get());
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDimensionDgnElementForExplode> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  OdDgCellHeader3d* made = explodedAt<OdDgCellHeader3d>(pieces, 0);
  ASSERT_TRUE(made);
  // The cell itself takes colour 6 as well, not just its members.
  EXPECT_EQ(made->getColorIndex(), 6u);
  std::vector<OdDgShape3d*> members;
  for (OdSmartPtr<OdDgElementIterator> it = made->createIterator(); !it->done(); it->step())
    members.push_back(dynamic_cast<OdDgShape3d*>(it->item().openObject(kDgOpenForWrite).get()));
  ASSERT_EQ(members.size(), 2u);
  ASSERT_TRUE(members[0] && members[1]);
  for (OdDgShape3d* m : members)
  {
    EXPECT_EQ(m->getColorIndex(), 6u) << "the drawing element's colour, not the member's";
    EXPECT_EQ(m->getLineWeight(), 3);
  }
  // Both members came in with style 3 and the element has 5: the outer shape takes 5, the hole
  // gets 0, and the hole flag survives the handover.
  EXPECT_EQ(members[0]->getLineStyleEntryId(), 5u);
  EXPECT_TRUE(members[1]->getHoleFlag());
  EXPECT_EQ(members[1]->getLineStyleEntryId(), 0u) << "a hole draws solid";
}

// A custom line style drawn at a line-type scale: lines, line strings, arcs
// and shapes keep the scale and the modifiers; ellipses and the built-in
// line codes do not.
TEST_F(ExplodeCollector, CustomLineStylesKeepTheScaleAndModifiersTheyWereDrawnWith)
{
  // Outlives the drawing below, which passes its address to the traits.
  OdGiDgLinetypeModifiers modifiers;
  modifiers.setDashScaleFlag(true);
  modifiers.setDashScale(3.0);
  // A custom style is a record of the drawing's line-style table.
  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr custom = OdDgLineStyleTableRecord::createObject();
  custom->setName(OdString("Custom"));
  // The record goes into the database first and into the table second; its entry id is read only
  // after both.
  db->addElement(custom.get(), 0);
  ASSERT_EQ(styles->add(custom.get()), eOk);
  // The two cases lie on either side of this limit: 7 is a built-in line code, and the new record
  // must have a higher id to count as custom.
  ASSERT_GT(custom->getEntryId(), 7u);
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());
  struct Case
  {
    OdUInt32 style;
    // Whether the scale 2.5 and the dash scale 3 are expected on the pieces. If not, the scale
    // stays at 1 and the dash flag unset.
    bool scaled;
  } const cases[] = {{custom->getEntryId(), true}, {7, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.style);
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
      // Traits apply to what is drawn after them, so scale and modifiers are set before the first
      // of the five primitives and hold for all of them.
      wd->subEntityTraits().setLineTypeScale(2.5);
      wd->subEntityTraits().setLineStyleModifiers(&modifiers);
      const OdGePoint3d pts[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)};
      wd->geometry().polyline(2, pts);
      wd->geometry().polyline(3, pts);
      wd->geometry().polygon(3, pts);
      wd->geometry().circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
      wd->geometry().circle(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis);
    });
    e->setLineStyleEntryId(c.style);
    model->addElement(e.get());
    OdDgObjectArray pieces;
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
    ASSERT_EQ(pieces.size(), 5u);
    // The circle is a full arc and scales as arcs do.
    for (std::size_t i = 0; i < 5; ++i)
    {
      // One cast serves for the line, line string, shape, arc and circle, because all five are
      // curve elements.
      OdDgCurveElement3d* curve = explodedAt<OdDgCurveElement3d>(pieces, i);
      ASSERT_TRUE(curve) << i;
      EXPECT_NEAR(curve->getLineStyleScale(), c.scaled ? 2.5 : 1.0, 1e-12) << i;
      EXPECT_EQ(curve->getLineStyleModifiers().getDashScaleFlag(), c.scaled) << i;
      if (c.scaled)
        EXPECT_NEAR(curve->getLineStyleModifiers().getDashScale(), 3.0, 1e-12) << i;
    }
    // The fifth primitive. A circle has no class of its own here; it is an arc whose sweep is the
    // full turn.
    OdDgArc3d* circle = explodedAt<OdDgArc3d>(pieces, 4);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->getSweepAngle(), Od2PI, 1e-12);
  }
}

// Shapes take the material the element drew with.
TEST_F(ExplodeCollector, ShapesTakeTheMaterialTheyWereDrawnWith)
{
  OdSmartPtr<OdDgMaterialTableRecord> oak = OdDgMaterialTableRecord::createObject();
  oak->setStringLinkageText(1, OdString("Oak"));
  db->getMaterialTable(kDgOpenForWrite)->add(oak.get());
  const OdDgElementId oakId = oak->elementId();
  // A record without an id could not be named by the traits, and the comparison at the end would
  // then hold for two null ids.
  ASSERT_FALSE(oakId.isNull());
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    // The traits take a database stub, so the element id is passed by its stub. The material stays
    // set for the polyline too, which shows that the line ignores it and not that it was never
    // set.
    wd->subEntityTraits().setMaterial(reinterpret_cast<OdDbStub*>(oakId.stub()));
    const OdGePoint3d pts[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)};
    wd->geometry().polygon(3, pts);
    wd->geometry().polyline(2, pts);
  });
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());
  model->addElement(e.get());
  OdDgObjectArray pieces;
  // Through the element's explode, whose pieces know its database.
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  OdDgShape3d* shape = explodedAt<OdDgShape3d>(pieces, 0);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->getMaterial(), oakId);
  OdDgLine3d* line = explodedAt<OdDgLine3d>(pieces, 1);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->getMaterial().isNull());
}

// A nested element copied under a scaling transform moves its line style
// in the units of the model the exploded element lies in.
TEST_F(ExplodeCollector, NestedCopiesScaleTheirLineStyleInTheModelsUnits)
{
  OdSmartPtr<OdDgLine3d> child = line(0, 1, 2);
  child->setLineStyleEntryId(100);
  // Goes into the expected value as 1.5 * 2 * uors: the child's own scale, the factor of the
  // transform, and the number of UORs in a working unit.
  child->setLineStyleScale(1.5);
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    wd->geometry().pushModelTransform(OdGeMatrix3d::scaling(2.0));
    wd->geometry().draw(child.get());
    wd->geometry().popModelTransform();
  });
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());
  model->setMasterUnitCode(12);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  model->addElement(e.get());
  const double uors = model->convertWorkingUnitsToUORs(1.0);
  // If one working unit were one UOR, the factor would be 1 and a copy made without the conversion
  // would pass as well.
  ASSERT_GT(std::fabs(uors - 1.0), 1e-6) << "the test needs a model whose units are not UORs";
  OdDgObjectArray pieces;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  OdDgLine3d* copy = explodedAt<OdDgLine3d>(pieces, 0);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->getEndPoint().isEqualTo(OdGePoint3d(2, 0, 0)));
  // Had the units been left out, the scale would be 3. The tolerance is multiplied by the same
  // factor, so that it stays relative to the size of the result.
  EXPECT_NEAR(copy->getLineStyleScale(), 1.5 * 2.0 * uors, 1e-9 * uors);
  EXPECT_EQ(child->getScaleValue(), 1.0) << "the element's own value comes back";
}

// The exploded elements take the symbology the drawing resolved into the
// traits, not the values stored in the element: the level, the colour (by
// level and by cell kept as such, an RGB as the colour table's index for
// it), the weight and the line style of the record the traits name.
TEST_F(ExplodeCollector, ExplodedElementsTakeTheLevelColourWeightAndLineStyleTheTraitsCarry)
{
  const OdDgLevelTableRecordPtr walls = addLevel("Walls");
  const OdDgElementId wallsId = walls->elementId();
  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr dashed = OdDgLineStyleTableRecord::createObject();
  dashed->setName(OdString("Fence"));
  db->addElement(dashed.get(), 0);
  ASSERT_EQ(styles->add(dashed.get()), eOk);
  const OdUInt32 dashedEntry = dashed->getEntryId();
  // Above the built-in codes, so the entry id checked on the piece can only be that of this
  // record.
  ASSERT_GT(dashedEntry, 7u);
  const OdDgElementId dashedId = dashed->elementId();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());

  struct Case
  {
    const char* what;
    OdCmEntityColor color;
    // For an RGB the index is not known beforehand, so expected is not used and the piece's index
    // is turned back into a colour instead.
    bool rgb;
    OdUInt32 expected;
  };
  OdCmEntityColor byIndex(OdCmEntityColor::kByDgnIndex);
  // Method in the top byte, index 12 in the low bits.
  byIndex.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 12);
  const Case cases[] = {
      {"by level", OdCmEntityColor(OdCmEntityColor::kByLayer), false, 0xFFFFFFFFu},
      {"by cell", OdCmEntityColor(OdCmEntityColor::kByBlock), false, 0xFFFFFFFEu},
      {"by index", byIndex, false, 12u},
      {"by RGB", OdCmEntityColor(0x12, 0x34, 0x56), true, 0u},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
      OdGiSubEntityTraits& traits = wd->subEntityTraits();
      // These calls come after the element has put its own symbology into the traits, so they
      // replace level, colour, weight and line style for the polyline that follows.
      traits.setLayer(reinterpret_cast<OdDbStub*>(wallsId.stub()));
      traits.setTrueColor(c.color);
      traits.setLineWeight(9);
      traits.setLineType(reinterpret_cast<OdDbStub*>(dashedId.stub()));
      const OdGePoint3d pts[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
      wd->geometry().polyline(2, pts);
    });
    // The stored values, which the exploded elements must not take.
    e->setLineStyleEntryId(3);
    model->addElement(e.get());
    OdDgObjectArray exploded;
    ASSERT_EQ(e->explode(exploded), eOk);
    ASSERT_EQ(exploded.size(), 1u);
    const OdDgLine3d* l = explodedAt<OdDgLine3d>(exploded, 0);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getLevelEntryId(), walls->getEntryId());
    // Makes sure the level really differs from the stored one; were the two the same, the check
    // above would prove nothing.
    EXPECT_NE(l->getLevelEntryId(), e->getLevelEntryId());
    // The red 0x12, green 0x34 and blue 0x56 pack into 0x563412. Looking the index up again also
    // shows that the table holds this exact colour and not just a near one.
    if (c.rgb)
    {
      // The index stands for the drawn RGB (red in the low byte).
      EXPECT_EQ(OdDgColorTable::lookupRGB(db.get(), l->getColorIndex()), 0x563412u);
    }
    else
    {
      EXPECT_EQ(l->getColorIndex(), c.expected);
    }
    // 9 from the traits, not the 3 that drawn() stores in the element.
    EXPECT_EQ(l->getLineWeight(), 9);
    EXPECT_EQ(static_cast<OdUInt32>(l->getLineStyleEntryId()), dashedEntry);
  }
}

// A polygon drawn filled is one filled shape, placed by the model transform:
// its fill and outline are not drawn apart into two exploded elements.
TEST_F(ExplodeCollector, APolygonDrawnFilledIsOneFilledShapeWhereTheModelTransformPutsIt)
{
  OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    traits.setFillType(kOdGiFillAlways);
    traits.setDrawFlags(traits.drawFlags() | 0x8000);
    OdCmEntityColor fill(OdCmEntityColor::kByDgnIndex);
    fill.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 5);
    traits.setSecondaryTrueColor(fill);
    // The fill settings are made before the push and still hold under the transform: the two are
    // kept independently.
    wd->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
    const OdGePoint3d square[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                   OdGePoint3d(0, 1, 0)};
    wd->geometry().polygon(4, square);
    wd->geometry().popModelTransform();
  });
  OdDgObjectArray exploded;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*e, exploded), eOk);
  // Would be 2 if fill and outline were handed over one by one.
  ASSERT_EQ(exploded.size(), 1u);
  const OdDgShape3d* shape = explodedAt<OdDgShape3d>(exploded, 0);
  ASSERT_TRUE(shape);
  EXPECT_TRUE(shape->hasFill());
  EXPECT_EQ(shape->getFillColor(), 5u);
  ASSERT_EQ(shape->getVerticesCount(), 4u);
  // The vertices themselves are moved, (0, 0) to (100, 0) and (1, 1) to (101, 1), so the shape
  // needs no transform of its own.
  EXPECT_TRUE(shape->getVertexAt(0).isEqualTo(OdGePoint3d(100, 0, 0)));
  EXPECT_TRUE(shape->getVertexAt(2).isEqualTo(OdGePoint3d(101, 1, 0)));
}

namespace
{
// A line that leaves its drawing to the viewport: its world draw draws
// nothing and says so, its viewport draw draws a line.
class ViewportOnly : public OdDgLine3d
{
public:
  // False asks for the viewport draw. Whether the request is met depends on how the line is drawn:
  // as the exploded element it is, as a nested one drawn under a clip it is not.
  bool subWorldDraw(OdGiWorldDraw*) const override { return false; }
  void subViewportDraw(OdGiViewportDraw* vd) const override
  {
    const OdGePoint3d pts[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)};
    vd->geometry().polyline(2, pts);
  }
};
} // namespace

// What the collector answers and hands over, case by case: the explosion
// failing whatever is thrown, the class the exploded elements get, the
// line-style scale of styles with the highest entry ids, and what is drawn
// through only by its world draw.
TEST_F(ExplodeCollector, AnswersAndExplodedElementsCaseByCase)
{
  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr high = OdDgLineStyleTableRecord::createObject();
  high->setName(OdString("High"));
  db->addElement(high.get(), 0);
  ASSERT_EQ(styles->add(high.get()), eOk);
  // The high id is given after the record has been added. Its top bit is set, so as a signed
  // 32-bit number it is -2147483647.
  high->setEntryId(0x80000001u);
  ASSERT_EQ(high->getEntryId(), 0x80000001u);
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  ASSERT_TRUE(model.get());
  const OdGePoint3d pts[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
  OdSmartPtr<ViewportOnly> viewportOnly = OdRxObjectImpl<ViewportOnly>::createObject();
  model->addElement(viewportOnly.get());
  struct Case
  {
    const char* name;
    std::function<void(OdGiWorldDraw*)> drawing;
    // May be null. Runs after the element has joined the model and before it is exploded.
    std::function<void(OdDgElement&)> prepare;
    OdResult result;
    // May be null, which stands for a failed explosion and makes the loop expect no new pieces.
    std::function<void(const OdDgObjectArray&)> check;
  };
  // The three throwing rows draw a line first, so there is a piece at hand when the exception
  // comes. It must be dropped, and the exception must become a result code, even for a thrown int
  // that derives from no exception class.
  const Case cases[] = {
    {"an OdError", [&](OdGiWorldDraw* wd) { wd->geometry().polyline(2, pts); throw OdError(eInvalidInput); }, nullptr,
     eCannotExplodeEntity, nullptr},
    {"an allocation failure", [&](OdGiWorldDraw* wd) { wd->geometry().polyline(2, pts); throw std::bad_alloc(); },
     nullptr, eCannotExplodeEntity, nullptr},
    {"something that is no exception class", [&](OdGiWorldDraw* wd) { wd->geometry().polyline(2, pts); throw 7; },
     nullptr, eCannotExplodeEntity, nullptr},
    {"a construction element", [&](OdGiWorldDraw* wd) { wd->geometry().polyline(2, pts); },
     [](OdDgElement& e) { ASSERT_EQ(e.setElementClass(4), eOk); }, eOk,
     [](const OdDgObjectArray& exploded) {
       ASSERT_EQ(exploded.size(), 1u);
       // The element was put into class 4; the piece stays at 0.
       EXPECT_EQ(explodedAt<OdDgElement>(exploded, 0)->getElementClass(), 0u) << "the exploded elements take no class";
     }},
    {"a style of the highest entry ids", [&](OdGiWorldDraw* wd) {
       wd->subEntityTraits().setLineTypeScale(2.5);
       wd->geometry().polyline(2, pts);
     },
     [&](OdDgElement& e) { e.setLineStyleEntryId(static_cast<OdInt32>(high->getEntryId())); }, eOk,
     [&](const OdDgObjectArray& exploded) {
       ASSERT_EQ(exploded.size(), 1u);
       OdDgCurveElement3d* curve = explodedAt<OdDgCurveElement3d>(exploded, 0);
       ASSERT_TRUE(curve);
       // The element keeps the id as a signed number, so it is cast back before comparing. A
       // signed comparison with the built-in codes would take this id for one below them and lose
       // the scale checked next.
       EXPECT_EQ(static_cast<OdUInt32>(curve->getLineStyleEntryId()), high->getEntryId());
       EXPECT_NEAR(curve->getLineStyleScale(), 2.5, 1e-12);
     }},
    {"a nested element drawn through under a clip", [&](OdGiWorldDraw* wd) {
       // Wide enough, from -100 to 100, to cut nothing away. The row is about the drawing through
       // that a pushed boundary brings, not about clipping itself.
       OdGiClipBoundary clip;
       clip.m_Points.push_back(OdGePoint2d(-100, -100));
       clip.m_Points.push_back(OdGePoint2d(100, -100));
       clip.m_Points.push_back(OdGePoint2d(100, 100));
       clip.m_Points.push_back(OdGePoint2d(-100, 100));
       wd->geometry().pushClipBoundary(&clip);
       wd->geometry().draw(viewportOnly.get());
       wd->geometry().popClipBoundary();
       // Gives the element one piece of its own; without it the run would end with
       // eCannotExplodeEntity.
       wd->geometry().polyline(2, pts);
     },
     nullptr, eOk,
     [](const OdDgObjectArray& exploded) {
       // Only the element's own line: the nested one draws nothing by
       // its world draw.
       ASSERT_EQ(exploded.size(), 1u);
       OdDgLine3d* l = explodedAt<OdDgLine3d>(exploded, 0);
       ASSERT_TRUE(l);
       EXPECT_NEAR(l->getEndPoint().x, 10.0, 1e-9);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<Drawn> e = drawn(c.drawing);
    // In the model first, so that the element has a database with a line-style table when the
    // collector resolves its style.
    model->addElement(e.get());
    if (c.prepare)
      c.prepare(*e);
    OdDgObjectArray exploded;
    // A piece the caller already had. It must still be there after a failure as well as after a
    // success; it is then taken off, so the checks see only what the run added.
    exploded.push_back(OdRxObjectPtr(line(0, 1, 1).get()));
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    ASSERT_EQ(collector.explodeElement(*e, exploded), c.result);
    ASSERT_GE(exploded.size(), 1u);
    exploded.erase(exploded.begin());
    if (c.check)
      c.check(exploded);
    else
      EXPECT_TRUE(exploded.empty()) << "nothing is handed over";
  }
  // The user's cancel is no failure of the element: it ends the run.
  {
    OdSmartPtr<Drawn> e = drawn([&](OdGiWorldDraw* wd) {
      wd->geometry().polyline(2, pts);
      throw OdEdCancel();
    });
    model->addElement(e.get());
    OdDgObjectArray kept;
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    // OdEdCancel goes through the collector to the caller, unlike the exceptions in the table. The
    // line drawn before it is not handed over.
    EXPECT_THROW(collector.explodeElement(*e, kept), OdEdCancel);
    EXPECT_TRUE(kept.empty());
  }
  // Drawn as the element itself, what leaves its drawing to the viewport
  // is drawn by its viewport draw.
  OdDgObjectArray exploded;
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  ASSERT_EQ(collector.explodeElement(*viewportOnly, exploded), eOk);
  ASSERT_EQ(exploded.size(), 1u);
  OdDgLine3d* l = explodedAt<OdDgLine3d>(exploded, 0);
  ASSERT_TRUE(l);
  // The 3 comes from the viewport draw, the one place that draws to x 3.
  EXPECT_NEAR(l->getEndPoint().x, 3.0, 1e-9);
}
