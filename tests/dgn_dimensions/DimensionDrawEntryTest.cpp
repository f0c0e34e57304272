// The dimension's own drawing entries: a step that throws leaves what was
// drawn and counts as drawn, the note's terminator comes from its own
// entry of the terminators option, an explode that draws nothing says so,
// a hidden dimension has no extents in a view, and the graphics node's
// extents answer for a shown one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgViewClasses.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"

namespace
{
// A draw whose polylines fail from the `failAt`-th on (0: never).
class FailingDraw : public OdGiWorldDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    int failAt = 0;
    int polylines = 0;
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nn, const OdGeVector3d* e,
                  OdGiSelectionMarker m) override
    {
      if (failAt > 0 && ++polylines >= failAt)
        throw OdError(eInvalidInput);
      RecordingGeometry::polyline(n, v, nn, e, m);
    }
  };
  explicit FailingDraw(int failAt = 0)
  {
    geo.owner = this;
    geo.failAt = failAt;
  }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  const std::vector<dgntest::DrawnPrimitive>& drawn() const { return geo.drawn; }

  mutable Geometry geo;
  mutable OdGiDummySubEntityTraits traits;
};

CDGDimensionPoint point(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  dimdraw::DimensionSizes sizes{1.0, 1.0, {{0, 0.5}, {1, 0.25}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}}};
  sizes.twoDecimals = false;
  return dimdraw::makeDimension<Kind>(sizes, {}, edit);
}

// A graphics system's node that keeps the extents it is given, or none.
class ExtentsNode : public OdGsCache
{
public:
  bool keeps = false;
  OdGeExtents3d kept;
  mutable int asked = 0;
  OdGsModel* model() const override { return nullptr; }
  bool extents(OdGeExtents3d& out) const override
  {
    ++asked;
    if (keeps)
      out = kept;
    return keeps;
  }
};

class DimensionDrawEntry : public ::testing::Test
{
protected:
  OdGiDrawable* drawable(const OdSmartPtr<OdDgDimension>& d) { return d.get(); }
  OdDgModuleScope module;
};
} // namespace

// Whichever step fails, the draw keeps what came before it and answers
// that the dimension is drawn; the next draw starts afresh.
TEST_F(DimensionDrawEntry, NothingThrowsOutOfADraw)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  });
  FailingDraw whole;
  ASSERT_TRUE(dim->worldDraw(&whole));
  std::size_t lines = 0;
  for (const auto& p : whole.drawn())
    lines += p.kind == "polyline";
  ASSERT_GE(lines, 3u);
  for (int failAt : {1, 2, 3})
  {
    SCOPED_TRACE(failAt);
    FailingDraw failing(failAt);
    EXPECT_NO_THROW(EXPECT_TRUE(dim->worldDraw(&failing)));
    std::size_t kept = 0;
    for (const auto& p : failing.drawn())
      kept += p.kind == "polyline";
    EXPECT_EQ(kept, static_cast<std::size_t>(failAt - 1));
    FailingDraw again;
    EXPECT_TRUE(dim->worldDraw(&again));
    EXPECT_EQ(again.drawn().size(), whole.drawn().size());
  }
}

// The note's terminator (kind 5) reads the extra entry of the terminators
// option: type 0 the built-in arrow, 1 and any type but 2 and 3 a symbol of
// the entry's font and character, 2 and 3 the entry's cell.
TEST_F(DimensionDrawEntry, TheNoteTerminatorReadsItsOwnEntry)
{
  struct Case
  {
    OdInt32 type;
    const char* primitive; // nullptr: nothing drawn
  };
  for (const Case& c : {Case{0, "polyline"}, Case{1, "text"}, Case{5, "text"}, Case{2, nullptr}, Case{3, nullptr}})
  {
    SCOPED_TRACE(c.type);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>([&](EDimension& r) {
      OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
      OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(o.get()).get();
      // The four others are symbols of another character: only the
      // extra entry may decide.
      t->setFlags(01111);
      t->setArrowSymbolFont(3);
      t->setArrowSymbolChar('A');
      t->setExtraTerminatorType(c.type);
      t->setExtraTerminatorFont(3);
      t->setExtraTerminatorChar('B');
      ASSERT_EQ(r.setOption(o.get()), eOk);
    });
    FailingDraw wd;
    dim->drawTerminatorGeometry(dim->dimensionRecord(), &wd, 5, OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis, 2, 1,
                                OdGeVector3d::kZAxis);
    if (!c.primitive)
    {
      // A cell that does not resolve draws nothing rather than the arrow.
      EXPECT_TRUE(wd.drawn().empty());
      continue;
    }
    ASSERT_EQ(wd.drawn().size(), 1u);
    EXPECT_EQ(wd.drawn()[0].kind, c.primitive);
    if (c.type != 0)
      EXPECT_EQ(wd.drawn()[0].text, "B");
  }
}

TEST_F(DimensionDrawEntry, AnExplodeThatDrawsNothingSaysSoAndLeavesNoMarks)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  OdDgObjectArray pieces;
  EXPECT_EQ(dim->explode(pieces), eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());
  EXPECT_FALSE(dim->isBeingExploded());
  EXPECT_EQ(dim->explodeCollector(), nullptr);
}

// Extents in a view: none for a dimension that does not show there or
// whose drawing is suppressed.
TEST_F(DimensionDrawEntry, AHiddenDimensionHasNoExtentsInAView)
{
  struct Case
  {
    const char* name;
    bool invisible;
    OdUInt32 suppressed;
  };
  for (const Case& c : {Case{"shown", false, 0}, Case{"invisible", true, 0}, Case{"suppressed", false, 5}})
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
      ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
      r.fixedPartForChange().suppressed = c.suppressed;
    });
    if (c.invisible)
      ASSERT_EQ(dim->setInvisibleFlag(true, false), eOk);
    EXPECT_EQ(dim->isVisibleInView(OdDgElementId()), !c.invisible);
    OdGeExtents3d box, stored;
    const OdResult r = dim->getGeomExtentsForView(OdDgElementId(), box);
    if (c.invisible || c.suppressed)
      EXPECT_EQ(r, eInvalidExtents);
    else
      EXPECT_EQ(r, dim->getGeomExtents(stored));
  }
}

// In a view a dimension shows while the view shows dimensions; an id of
// something that is no view is refused.
TEST_F(DimensionDrawEntry, AViewShowsDimensionsByItsSwitch)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  db->addElement(group.get(), 0);
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0, group->elementId());
  group->appendChildId(view->elementId());
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  });
  db->models().front()->addElement(dim.get());
  for (bool shown : {true, false})
  {
    SCOPED_TRACE(shown);
    view->setViewFlag(13, shown);
    EXPECT_EQ(dim->isVisibleInView(view->elementId()), shown);
    OdGeExtents3d box, stored;
    const OdResult r = dim->getGeomExtentsForView(view->elementId(), box);
    if (shown)
      EXPECT_EQ(r, dim->getGeomExtents(stored));
    else
      EXPECT_EQ(r, eInvalidExtents);
  }
  try
  {
    dim->isVisibleInView(group->elementId());
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eNotThatKindOfClass);
  }
}

// Extents in a view come from the graphics system's node when it keeps
// them; kept extents inverted on any axis are no extents, and the drawing
// is not asked instead. A suppressed dimension does not ask the node.
TEST_F(DimensionDrawEntry, ExtentsInAViewComeFromTheGraphicsNode)
{
  struct Case
  {
    const char* name;
    bool keeps;
    OdGePoint3d lo, hi;
    OdUInt32 suppressed;
    OdResult expected;
  };
  const Case cases[] = {
    {"node keeps none", false, {}, {}, 0, eOk}, // the computed result
    {"node keeps a box", true, {1, 2, 3}, {4, 5, 6}, 0, eOk},
    {"node keeps a flat box", true, {1, 2, 3}, {1, 5, 3}, 0, eOk},
    {"inverted in x", true, {4, 2, 3}, {1, 5, 6}, 0, eInvalidExtents},
    {"inverted in y", true, {1, 5, 3}, {4, 2, 6}, 0, eInvalidExtents},
    {"inverted in z", true, {1, 2, 6}, {4, 5, 3}, 0, eInvalidExtents},
    {"suppressed", true, {1, 2, 3}, {4, 5, 6}, 5, eInvalidExtents},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
      ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
      r.fixedPartForChange().suppressed = c.suppressed;
    });
    OdGeExtents3d computed;
    const OdResult drawn = dim->getGeomExtents(computed);
    OdSmartPtr<ExtentsNode> node(new OdRxObjectImpl<ExtentsNode>(), kOdRxAttach);
    node->keeps = c.keeps;
    node->kept.set(c.lo, c.hi);
    dim->setGsNode(node.get());
    OdGeExtents3d box;
    const OdResult r = dim->getGeomExtentsForView(OdDgElementId(), box);
    dim->setGsNode(nullptr);
    // Without extents of the node's the computed ones answer.
    EXPECT_EQ(r, c.keeps ? c.expected : drawn);
    EXPECT_EQ(node->asked, c.suppressed ? 0 : 1);
    if (r != eOk)
      continue;
    const OdGeExtents3d& want = c.keeps ? node->kept : computed;
    EXPECT_TRUE(box.minPoint().isEqualTo(want.minPoint()));
    EXPECT_TRUE(box.maxPoint().isEqualTo(want.maxPoint()));
  }
}
