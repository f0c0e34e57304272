// Fills of area cells (an outline with holes) as hatches in the cell's
// block: a SOLID hatch that takes the first outline's id, a gradient
// hatch over invisible outlines, a pattern hatch, and the outline itself
// (a region or the exploded cell) when there is no colour fill.
#include "CellsFixtures.h"

#include "cells/DgnCellImport.h"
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
  void addLinearPattern(OdDgShape2d* s)
  {
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kLinear;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
    p->setSpacing(0, 1.0);
    p->setAngle(0, 0.0);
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
      ASSERT_TRUE(filled->setGradientFill(g)) << c.name;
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

    if (c.solid)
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
} // namespace
