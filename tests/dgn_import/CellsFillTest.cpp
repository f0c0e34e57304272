// Fills of area cells (an outline with holes) as hatches in the cell's
// block: a SOLID hatch that takes the first outline's id, a gradient
// hatch over invisible outlines, a pattern hatch, and the outline itself
// (a region or the exploded cell) when there is no colour fill.
#include "CellsFixtures.h"
#include "../dgn_testkit/DgSharedCellBuild.h"

#include "cells/DgnCellImport.h"
#include "cells/DgAssocRegionElements.h"
#include "context/DgnImportContext.h"
#include "symbology/DgnElementSymbology.h"
#include "elements/DgGradientFill.h"
#include "elements/DgHatchPatterns.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgHatchPatternKinds.h"

using namespace cellstest;
using namespace TD_DGN_IMPORT;

namespace
{
bool platformMakesRegions()
{
  OdGePoint3dArray square;
  square.append(OdGePoint3d(0, 0, 0));
  square.append(OdGePoint3d(1, 0, 0));
  square.append(OdGePoint3d(1, 1, 0));
  OdDbPolylinePtr pl = OdDbPolyline::createObject();
  for (unsigned i = 0; i < square.size(); ++i)
    pl->addVertexAt(i, OdGePoint2d(square[i].x, square[i].y));
  pl->setClosed(true);
  OdRxObjectPtrArray curves, regions;
  curves.append(OdRxObjectPtr(pl.get()));
  return OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty();
}

// What a cell's block holds, by kind.
struct Content
{
  int solid = 0, gradient = 0, pattern = 0, visibleCurves = 0, invisibleCurves = 0, regions = 0, other = 0;
  bool operator==(const Content& o) const
  {
    return solid == o.solid && gradient == o.gradient && pattern == o.pattern && visibleCurves == o.visibleCurves &&
           invisibleCurves == o.invisibleCurves && regions == o.regions && (other > 0) == (o.other > 0);
  }
};

std::ostream& operator<<(std::ostream& s, const Content& c)
{
  return s << "solid " << c.solid << " gradient " << c.gradient << " pattern " << c.pattern << " visible "
           << c.visibleCurves << " invisible " << c.invisibleCurves << " regions " << c.regions << " other "
           << c.other;
}

struct FillCase
{
  const char* name;
  bool solid;
  bool gradient;
  bool pattern;
  bool holeFilled;  // the fill sits on a hole member only
  int shapeMode;
  Content expected;
};

class CellsFill : public CellFixture
{
protected:
  OdSmartPtr<OdDgShape2d> outer()
  {
    return shape({{0, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}});
  }
  OdSmartPtr<OdDgShape2d> hole()
  {
    OdSmartPtr<OdDgShape2d> s = shape({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}});
    s->setHoleFlag(true);
    return s;
  }
  void addLinearPattern(OdDgGraphicsElement* s,
                        OdDgHatchPatternEntry::Type type = OdDgHatchPatternEntry::kLinear)
  {
    OdDgHatchPatternEntry entry;
    entry.type = type;
    entry.pattern = createHatchPattern(int(type));
    OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
    ASSERT_NE(nullptr, p);
    if (type == OdDgHatchPatternEntry::kLinear)
    {
      p->setSpacing(0, 1.0);
      p->setAngle(0, 0.0);
    }
    ASSERT_TRUE(s->setHatchPattern(entry));
  }
  Content contentOf(const OdDbBlockTableRecord* block)
  {
    Content c;
    for (const OdDbEntityPtr& e : entitiesOf(block))
    {
      if (OdDbHatch* h = dynamic_cast<OdDbHatch*>(e.get()))
      {
        if (h->isGradient())
          ++c.gradient;
        else if (h->patternName() == L"SOLID")
          ++c.solid;
        else
          ++c.pattern;
      }
      else if (e->isKindOf(OdDbCurve::desc()))
        ++(e->visibility() == OdDb::kVisible ? c.visibleCurves : c.invisibleCurves);
      else if (e->isKindOf(OdDbRegion::desc()))
        ++c.regions;
      else
        ++c.other;
    }
    return c;
  }
};

TEST_F(CellsFill, FillsBecomeHatchesOverTheOutlines)
{
  const bool regions = platformMakesRegions();
  std::vector<FillCase> cases = {
      // The exploded outlines show as curves or other entities; only their
      // presence is compared ("other" stands for either).
      {"solid fill", true, false, false, false, 0, {1, 0, 0, 2, 0, 0, 0}},
      {"gradient", false, true, false, false, 0, {0, 1, 0, 0, 2, 0, 0}},
      {"solid fill and pattern", true, false, true, false, 0, {1, 0, 1, 2, 0, 0, 0}},
      {"fill on the hole only", false, false, false, true, 1, {0, 0, 0, 0, 0, regions ? 1 : 0, regions ? 0 : 1}},
      {"solid fill and gradient", true, true, false, false, 0, {0, 1, 0, 0, 2, 0, 0}},
  };
  if (regions)
  {
    cases.push_back({"no fill, region mode", false, false, false, false, 1, {0, 0, 0, 0, 0, 1, 0}});
    cases.push_back({"pattern only, region mode", false, false, true, false, 1, {0, 0, 1, 0, 2, 1, 0}});
  }
  for (const FillCase& c : cases)
  {
    DgnImportContext* context = currentImportContext();
    context->importModes[k2dShapeImportMode] = OdUInt8(c.shapeMode);
    context->importModesRead = true;
    OdSmartPtr<OdDgCellHeader2d> area = cell(L"Area");
    OdSmartPtr<OdDgShape2d> o = outer();
    OdSmartPtr<OdDgShape2d> h = hole();
    area->add(o.get());
    area->add(h.get());
    ASSERT_TRUE(isClosedAreaCell(area.get())) << c.name;
    OdDgShape2d* filled = c.holeFilled ? h.get() : o.get();
    if (c.solid || c.holeFilled)
      ASSERT_TRUE(filled->setFillColor(4, true)) << c.name;
    if (c.gradient)
    {
      OdDgGradientFill g;
      g.setType(OdDgGradientFill::kCylindrical);
      // One element holds one kind of fill: with both, the gradient sits
      // on the cell.
      OdDgGraphicsElement* carrier = c.solid ? static_cast<OdDgGraphicsElement*>(area.get()) : filled;
      ASSERT_TRUE(carrier->setGradientFill(g)) << c.name;
    }
    if (c.pattern)
      addLinearPattern(filled);
    const std::size_t before = entitiesOf(space.get()).size();
    import(area.get());
    const std::vector<OdDbEntityPtr> placed = entitiesOf(space.get());
    ASSERT_EQ(before + 1, placed.size()) << c.name;
    OdDbBlockTableRecordPtr block = blockOf(placed.back().get());
    ASSERT_FALSE(block.isNull()) << c.name;
    const Content got = contentOf(block.get());
    EXPECT_EQ(c.expected, got) << c.name;
    EXPECT_FALSE(isImportingCellElements()) << c.name;
    EXPECT_FALSE(isExplodingCell()) << c.name;

    if (c.solid && c.gradient)
    {
      // The gradient hatch takes the fill colour.
      OdDbHatchPtr gradient;
      for (const OdDbEntityPtr& e : entitiesOf(block.get()))
        if (OdDbHatch* hatch = dynamic_cast<OdDbHatch*>(e.get()))
          gradient = hatch;
      ASSERT_FALSE(gradient.isNull()) << c.name;
      OdDbLinePtr probe = OdDbLine::createObject();
      setEntityColor(dgn.get(), probe.get(), 4);
      EXPECT_EQ(probe->colorIndex(), gradient->colorIndex()) << c.name;
      EXPECT_EQ(2, gradient->numLoops()) << c.name;
    }
    else if (c.solid)
    {
      // The SOLID hatch took the first outline's id (the older handle);
      // the outline moved to the hatch's.
      OdDbHatchPtr solid;
      OdDbEntityPtr firstCurve;
      for (const OdDbEntityPtr& e : entitiesOf(block.get()))
      {
        OdDbHatch* hatch = dynamic_cast<OdDbHatch*>(e.get());
        if (hatch && hatch->patternName() == L"SOLID")
          solid = hatch;
        else if (!hatch && firstCurve.isNull())
          firstCurve = e;
      }
      ASSERT_FALSE(solid.isNull()) << c.name;
      ASSERT_FALSE(firstCurve.isNull()) << c.name;
      EXPECT_LT(solid->objectId().handle(), firstCurve->objectId().handle()) << c.name;
      EXPECT_EQ(2, solid->numLoops()) << c.name;
      // Coloured with the fill colour as any entity of that DGN colour is.
      OdDbLinePtr probe = OdDbLine::createObject();
      setEntityColor(dgn.get(), probe.get(), 4);
      EXPECT_EQ(probe->colorIndex(), solid->colorIndex()) << c.name;
      EXPECT_NE(firstCurve->colorIndex(), solid->colorIndex()) << c.name;
    }
  }
}

TEST_F(CellsFill, AnUnfilledAreaCellIsExplodedWithoutItsPatterns)
{
  // Shape mode 0: no region; the generic explode draws the whole cell into
  // its block, and no hatch comes of it.
  DgnImportContext* context = currentImportContext();
  context->importModes[k2dShapeImportMode] = 0;
  context->importModesRead = true;
  OdSmartPtr<OdDgCellHeader2d> area = cell(L"Unfilled");
  area->add(outer().get());
  area->add(hole().get());
  ASSERT_TRUE(isClosedAreaCell(area.get()));
  import(area.get());
  OdDbBlockTableRecordPtr block = blockOf(entitiesOf(space.get()).back().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(OdString(L"Unfilled"), block->getName());
  const Content got = contentOf(block.get());
  EXPECT_GT(got.visibleCurves + got.invisibleCurves + got.other, 0) << got;
  EXPECT_EQ(0, got.solid + got.gradient + got.pattern + got.regions) << got;
  EXPECT_FALSE(isExplodingCell());
}

TEST_F(CellsFill, InvisibleBoundariesTakeTheirVerticesAlong)
{
  // A boundary that is a 3D polyline (a DGN outline leaving its plane):
  // its vertices are entities of their own and go invisible with it.
  OdDb3dPolylinePtr bent = OdDb3dPolyline::createObject();
  space->appendOdDbEntity(bent.get());
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 6, 2)})
  {
    OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(p);
    bent->appendVertex(vertex);
  }
  OdDbLinePtr straight = OdDbLine::createObject();
  space->appendOdDbEntity(straight.get());
  OdDbObjectIdArray boundaries;
  boundaries.append(bent->objectId());
  boundaries.append(straight->objectId());
  const OdDbObjectIdArray vertices = bent->vertexIds();
  ASSERT_EQ(vertices.size(), 3u);
  bent.release();
  straight.release();

  setBoundariesInvisible(boundaries);
  for (const OdDbObjectId& id : boundaries)
    EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->visibility(), OdDb::kInvisible);
  for (const OdDbObjectId& id : vertices)
    EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->visibility(), OdDb::kInvisible);
}

TEST_F(CellsFill, CollectingTakesTheKindsAsked)
{
  OdSmartPtr<OdDgShape2d> s = outer();
  model->addElement(s.get());
  ASSERT_TRUE(s->setFillColor(2, true));
  addLinearPattern(s.get());
  struct Case
  {
    const char* name;
    bool askFill, askGradient, askPatterns;
    bool solid;
    unsigned patterns;
  };
  const std::vector<Case> cases = {
      {"all", true, true, true, true, 1},
      {"patterns only", false, false, true, false, 1},
      {"gradient asked still takes the fill", false, true, false, true, 0},
  };
  for (const Case& c : cases)
  {
    DgnCellFill fill;
    collectElementFill(s.get(), fill, c.askFill, c.askGradient, c.askPatterns);
    EXPECT_EQ(c.solid, fill.hasSolid) << c.name;
    EXPECT_EQ(c.patterns, fill.patterns.size()) << c.name;
    EXPECT_EQ(c.solid ? 2u : 0u, fill.fillColor) << c.name;
  }
}
TEST_F(CellsFill, RegionsFillAfterTheirMembersAndEnclosingPatternsCount)
{
  struct Case
  {
    const char* name;
    bool regionFill;    // a solid fill on the region itself
    Content expected;   // what the region's block holds
  };
  // The members come first (the hidden one too, as hidden), then with a
  // fill its boundaries and the SOLID hatch; never an outline fallback.
  const std::vector<Case> cases = {
      {"no fill", false, {0, 0, 0, 1, 1, 0, 0}},
      {"solid fill", true, {1, 0, 0, 2, 2, 0, 0}},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgAssocRegion2d> region(OdDgAssocRegion2d::desc()->create());
    ASSERT_FALSE(region.isNull()) << c.name;
    model->addElement(region.get());
    OdSmartPtr<OdDgShape2d> o = outer();
    OdSmartPtr<OdDgShape2d> hidden = shape({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}});
    region->add(o.get());
    region->add(hidden.get());
    ASSERT_EQ(eOk, hidden->setInvisibleFlag(true, false)) << c.name;
    if (c.regionFill)
      ASSERT_TRUE(region->setFillColor(4, true)) << c.name;
    const std::size_t before = entitiesOf(space.get()).size();
    import(region.get());
    const std::vector<OdDbEntityPtr> placed = entitiesOf(space.get());
    ASSERT_EQ(before + 1, placed.size()) << c.name;
    OdDbBlockTableRecordPtr block = blockOf(placed.back().get());
    ASSERT_FALSE(block.isNull()) << c.name;
    EXPECT_EQ(c.expected, contentOf(block.get())) << c.name;
    EXPECT_FALSE(getImportInvisibleElements()) << c.name;
  }

  // A pattern only on the cell around an area cell: the area cell's block
  // gets the pattern hatch over invisible outlines.
  // (A line beside it: a cell of areas only would be an area cell itself.)
  OdSmartPtr<OdDgCellHeader2d> around = cell(L"Around");
  addLinearPattern(around.get());
  around->add(line(OdGePoint2d(20, 0), OdGePoint2d(30, 0)).get());
  OdSmartPtr<OdDgCellHeader2d> area = OdDgCellHeader2d::createObject();
  around->add(area.get());
  area->setName(L"Inside");
  area->add(outer().get());
  area->add(hole().get());
  ASSERT_TRUE(isClosedAreaCell(area.get()));
  import(around.get());
  OdDbBlockTableRecordPtr aroundBlock = blockOf(entitiesOf(space.get()).back().get());
  ASSERT_FALSE(aroundBlock.isNull());
  OdDbBlockTableRecordPtr inside;
  for (const OdDbEntityPtr& e : entitiesOf(aroundBlock.get()))
    if (!blockOf(e.get()).isNull())
      inside = blockOf(e.get());
  ASSERT_FALSE(inside.isNull());
  EXPECT_EQ(OdString(L"Inside"), inside->getName());
  // Beside the outline fallback's entities: the two boundaries, hidden,
  // as the loops of the one pattern hatch.
  const Content got = contentOf(inside.get());
  EXPECT_EQ(1, got.pattern) << got;
  EXPECT_EQ(0, got.solid + got.gradient) << got;
  EXPECT_GE(got.invisibleCurves, 2) << got;
  for (const OdDbEntityPtr& e : entitiesOf(inside.get()))
    if (const OdDbHatch* hatch = dynamic_cast<const OdDbHatch*>(e.get()))
      EXPECT_EQ(2, hatch->numLoops());
}

TEST_F(CellsFill, ProxyPatternsAreNotCollected)
{
  struct Case
  {
    const char* name;
    OdDgHatchPatternEntry::Type type;
    unsigned patterns;
  };
  const std::vector<Case> cases = {
      {"linear", OdDgHatchPatternEntry::kLinear, 1},
      {"cross", OdDgHatchPatternEntry::kCross, 1},
      {"proxy", OdDgHatchPatternEntry::kProxy, 0},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgShape2d> s = outer();
    model->addElement(s.get());
    addLinearPattern(s.get(), c.type);
    DgnCellFill fill;
    collectElementFill(s.get(), fill, false, false, true);
    EXPECT_EQ(c.patterns, fill.patterns.size()) << c.name;
  }
}
} // namespace

TEST_F(CellsFill, ASymbolPatternFillsTheCellWithTheSymbolsFamilies)
{
  OdSmartPtr<OdDgSharedCellDefinition> symbol = dgntest::addSharedCellDefinition(*dgn, L"Tick");
  OdSmartPtr<OdDgLine2d> tick = OdDgLine2d::createObject();
  tick->setStartPoint(OdGePoint2d(0, 0));
  tick->setEndPoint(OdGePoint2d(1, 0.5));
  symbol->add(tick.get());
  // A moved element takes its range from its geometry (one made here has
  // none, and is not drawn without).
  tick->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  tick->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-1, 0, 0)));

  OdSmartPtr<OdDgCellHeader2d> area = cell(L"Area");
  OdSmartPtr<OdDgShape2d> o = outer();
  OdSmartPtr<OdDgShape2d> h = hole();
  area->add(o.get());
  area->add(h.get());
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kSymbol;
  entry.pattern = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
  OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
  p->setSpacing(0, 0.5);
  p->setSpacing(1, 0.5);
  p->setSymbolScale(1.0);
  entry.symbol = symbol->elementId().getHandle();
  ASSERT_TRUE(o->setHatchPattern(entry));

  import(area.get());
  const std::vector<OdDbEntityPtr> placed = entitiesOf(space.get());
  ASSERT_FALSE(placed.empty());
  OdDbBlockTableRecordPtr block = blockOf(placed.back().get());
  ASSERT_FALSE(block.isNull());
  const Content got = contentOf(block.get());
  EXPECT_EQ(1, got.pattern) << got;
  for (const OdDbEntityPtr& e : entitiesOf(block.get()))
    if (OdDbHatch* hatch = dynamic_cast<OdDbHatch*>(e.get()))
    {
      EXPECT_EQ(OdString(L"Tick"), hatch->patternName());
      EXPECT_EQ(1u, hatch->patternLines().size());
      EXPECT_EQ(2, hatch->numLoops());
    }
}
