// Hatch patterns drawn as the last step of an element's own drawing, with a
// recording drawer: shapes and cells of a database carrying linear, cross,
// symbol and DWG patterns give the lines and end points of their lattice,
// clip boundaries balance, traits come back as they were, and print-style
// overrides take the place of the pattern's symbology.
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "symbology/DgElementPatternDraw.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "geometry/DgMultilineElements.h"
#include "cells/DgSharedCellElements.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdRxOverrule.h"
#include "elements/DgOverrules.h"

namespace
{
const double kPi = 3.14159265358979323846;

struct Line
{
  OdGePoint3d a, b;
  OdUInt32 locks = 0;
  OdCmEntityColor color;
  int weight = 0;
};

class Traits : public OdGiDummySubEntityTraits
{
public:
  void setAuxData(OdGiAuxiliaryData* data) override { m_aux = data; }
  OdGiAuxiliaryData* auxData() const override { return m_aux.get(); }

private:
  OdSmartPtr<OdGiAuxiliaryData> m_aux;
};

// A world draw (and viewport) that records two-point lines with the traits
// they were drawn with, shells and clip pushes and pops; drawables are
// drawn through it with their model transforms.
class Drawer : public OdGiWorldDraw, public OdGiViewport, public OdGiWorldGeometry
{
public:
  std::vector<Line> lines;
  int shells = 0, pushes = 0, pops = 0, depth = 0;
  // The fill colour (secondary colour) of every shell, and the boundary
  // type of every pushed description (0: none).
  std::vector<OdCmEntityColor> shellColors;
  std::vector<int> descriptions;
  std::vector<OdGeMatrix3d> xforms;
  double pixels = 0.0;
  OdGiContext* ctx = nullptr;
  OdGiRegenType regen = kOdGiStandardDisplay;
  mutable Traits traits;

  OdGiWorldGeometry& geometry() const override { return const_cast<Drawer&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<Drawer&>(*this); }
  OdGiRegenType regenType() const override { return regen; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.01; }
  OdGiContext* context() const override { return ctx; }

  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 0; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(pixels, pixels); }

  OdGePoint3d world(const OdGePoint3d& p) const
  {
    OdGePoint3d r = p;
    for (auto it = xforms.rbegin(); it != xforms.rend(); ++it)
      r.transformBy(*it);
    return r;
  }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    if (n != 2)
      return;
    Line l;
    l.a = world(v[0]);
    l.b = world(v[1]);
    l.locks = traits.lockFlags();
    l.color = traits.trueColor();
    l.weight = traits.lineWeight();
    lines.push_back(l);
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType, const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
    ++shells;
    shellColors.push_back(traits.secondaryTrueColor());
  }
  void pushClipBoundary(OdGiClipBoundary*) override
  {
    ++pushes;
    ++depth;
  }
  void pushClipBoundary(OdGiClipBoundary* b, OdGiAbstractClipBoundary* d) override
  {
    pushClipBoundary(b);
    descriptions.push_back(d ? d->boundaryType() : 0);
  }
  void popClipBoundary() override
  {
    ++pops;
    --depth;
  }
  void pushModelTransform(const OdGeMatrix3d& m) override { xforms.push_back(m); }
  void popModelTransform() override { xforms.pop_back(); }
  // As a view does, a drawable that calls itself invisible is left out.
  bool honourVisibility = false;
  void draw(const OdGiDrawable* d) override
  {
    if (!d)
      return;
    if (honourVisibility && (d->setAttributes(nullptr) & OdGiDrawable::kDrawableIsInvisible))
      return;
    d->worldDraw(this);
  }
};

class PlotContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
  return a.distanceTo(b) < 1e-9;
}

class DgElementPatternDraw : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
    ctx = OdSmartPtr<PlotContext>(new OdRxObjectImpl<PlotContext>(), kOdRxAttach);
    ctx->setDatabase(db.get());
    drawer.ctx = ctx.get();
  }

  // A square shape of the model, vertex 0 at (x, y).
  OdSmartPtr<OdDgShape2d> square(double side, double x = 0, double y = 0)
  {
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(x, y), OdGePoint2d(x + side, y), OdGePoint2d(x + side, y + side),
                                 OdGePoint2d(x, y + side), OdGePoint2d(x, y)})
      s->addVertex(p);
    db->addElement(s.get(), 0, model->elementId());
    model->graphicElementIds().push_back(s->elementId());
    return s;
  }

  // A multiline of the model from (5, 5) to (15, 5) with profile lines at
  // offsets -1, 0 and 2.
  OdSmartPtr<OdDgMultiline> multiline()
  {
    OdSmartPtr<OdDgMultiline> m = OdDgMultiline::createObject();
    for (double offset : {-1.0, 0.0, 2.0})
    {
      OdDgMultilineProfile profile;
      profile.distance = offset;
      m->addProfile(profile);
    }
    for (double x : {5.0, 15.0})
    {
      OdDgMultilinePoint point;
      point.point = OdGePoint3d(x, 5, 0);
      m->addPoint(point);
    }
    db->addElement(m.get(), 0, model->elementId());
    model->graphicElementIds().push_back(m->elementId());
    return m;
  }

  static OdDgHatchPatternValues& values(const OdRxObjectPtr& p)
  {
    return *odDgPatternValues(static_cast<OdDgHatchPattern*>(p.get()));
  }
  static OdDgHatchPatternEntry entry(int type)
  {
    OdDgHatchPatternEntry e;
    e.type = static_cast<OdDgHatchPatternEntry::Type>(type);
    e.pattern = OdRxObjectPtr(createHatchPattern(type).get());
    return e;
  }
  static OdDgHatchPatternEntry linear(double spacing, double angle)
  {
    OdDgHatchPatternEntry e = entry(OdDgHatchPattern::kLinearPattern);
    values(e.pattern).setSpacing(spacing);
    values(e.pattern).setAngle(angle);
    return e;
  }

  OdDgSharedCellDefinitionPtr symbol(const OdString& name, bool symbolColor)
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    db->addElement(def.get(), 0);
    def->setName(name);
    db->getSharedCellDefinitionTable()->add(def.get());
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    def->add(line.get());
    def->setPropertyBit12(symbolColor);
    return def;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
  OdSmartPtr<PlotContext> ctx;
  Drawer drawer;
};
} // namespace

TEST_F(DgElementPatternDraw, ShapesDrawTheirLinearAndCrossLattices)
{
  struct Case
  {
    const char* label;
    OdDgHatchPatternEntry pattern;
    std::size_t lines;
  };
  OdDgHatchPatternEntry cross = entry(OdDgHatchPattern::kCrossPattern);
  values(cross.pattern).setSpacing(1);
  values(cross.pattern).setAngle(0);
  values(cross.pattern).setSpacing2(1);
  values(cross.pattern).setAngle2(kPi / 2);
  OdDgHatchPatternEntry nearAngles = entry(OdDgHatchPattern::kCrossPattern);
  values(nearAngles.pattern).setSpacing(1);
  values(nearAngles.pattern).setAngle(0.3);
  values(nearAngles.pattern).setSpacing2(1);
  values(nearAngles.pattern).setAngle2(0.35);
  const Case cases[] = {
    {"linear, spacing 1", linear(1, 0), 4},
    {"linear, spacing 0", linear(0, 0), 0},
    {"cross at a right angle", cross, 8},
    {"cross of near angles: one family", nearAngles, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    drawer.ctx = ctx.get();
    OdSmartPtr<OdDgShape2d> s = square(3);
    s->addHatchPattern(c.pattern);
    s->worldDraw(&drawer);
    EXPECT_EQ(drawer.lines.size(), c.lines);
    EXPECT_EQ(drawer.pushes, drawer.pops);
    EXPECT_EQ(drawer.depth, 0);
    if (std::string(c.label) == "linear, spacing 1")
      for (int j = 0; j < 4; ++j)
      {
        EXPECT_TRUE(near(drawer.lines[j].a, OdGePoint3d(0, j, 0)));
        EXPECT_TRUE(near(drawer.lines[j].b, OdGePoint3d(4, j, 0)));
      }
    if (std::string(c.label) == "cross of near angles: one family")
      for (const Line& l : drawer.lines)
        EXPECT_NEAR(std::atan2(l.b.y - l.a.y, l.b.x - l.a.x), 0.3, 1e-9);
  }
}

TEST_F(DgElementPatternDraw, PatternOriginsFollowOffsetsAndDwgPatternsStartAtZero)
{
  struct Case
  {
    const char* label;
    OdGePoint3d offset;
    bool hasOffset;
    OdGePoint3d firstStart;
  } cases[] = {
    {"no offset: the shape's first vertex", OdGePoint3d(), false, OdGePoint3d(10, 10, 0)},
    {"offset added to the first vertex", OdGePoint3d(0.5, 0.25, 0), true, OdGePoint3d(9.5, 9.25, 0)},
    {"offset more than 1e12 away: the first vertex", OdGePoint3d(2e12, 0, 0), true, OdGePoint3d(10, 10, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    OdSmartPtr<OdDgShape2d> s = square(3, 10, 10);
    OdDgHatchPatternEntry p = linear(1, 0);
    if (c.hasOffset)
      values(p.pattern).setOffset(c.offset);
    s->addHatchPattern(p);
    s->worldDraw(&drawer);
    ASSERT_FALSE(drawer.lines.empty());
    EXPECT_TRUE(near(drawer.lines[0].a, c.firstStart));
  }

  // A DWG family through (0, 0) one unit apart: lines at whole y whatever
  // the shape's first vertex.
  drawer = Drawer();
  OdSmartPtr<OdDgShape2d> s = square(2, 10.5, 10.5);
  OdDgHatchPatternEntry dwg = entry(OdDgHatchPattern::kDWGPattern);
  DWGHatchLine family;
  family.offset = OdGeVector2d(0, 1);
  values(dwg.pattern).setHatchLines({family});
  values(dwg.pattern).setOffset(OdGePoint3d(0.3, 0.3, 0));
  s->addHatchPattern(dwg);
  s->worldDraw(&drawer);
  ASSERT_EQ(drawer.lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_DOUBLE_EQ(drawer.lines[i].a.y, 10.0 + i);
    EXPECT_DOUBLE_EQ(drawer.lines[i].a.x, 10.5);
    EXPECT_DOUBLE_EQ(drawer.lines[i].b.x, 12.5);
  }
  EXPECT_EQ(drawer.pushes, 1);
  EXPECT_EQ(drawer.pops, 1);
}

TEST_F(DgElementPatternDraw, HolesSwitchesAndDensityDecideWhatIsDrawn)
{
  // A hole is never hatched by itself.
  OdSmartPtr<OdDgShape2d> hole = square(3);
  hole->addHatchPattern(linear(1, 0));
  hole->setHoleFlag(true);
  hole->worldDraw(&drawer);
  EXPECT_TRUE(drawer.lines.empty());
  EXPECT_EQ(drawer.pushes, 0);

  // Drawing data whose pattern switch (bit 4) is clear hides patterns; set
  // it shows them.
  OdSmartPtr<OdDgShape2d> s = square(3);
  s->addHatchPattern(linear(1, 0));
  for (OdUInt32 flags : {0u, 0x10u})
  {
    SCOPED_TRACE(flags);
    drawer = Drawer();
    OdSmartPtr<OdGiAuxDataForDgDatabase> aux(new OdRxObjectImpl<OdGiAuxDataForDgDatabase>(), kOdRxAttach);
    aux->setFlags(flags);
    drawer.traits.setAuxData(aux.get());
    s->worldDraw(&drawer);
    EXPECT_EQ(drawer.lines.size(), flags ? 4u : 0u);
  }

  // Below 0.7 pixel per spacing the pattern becomes one filled shell and
  // pushes no clip boundary; the fill's traits come back.
  drawer = Drawer();
  drawer.pixels = 10;
  OdSmartPtr<OdDgShape2d> dense = square(3);
  dense->addHatchPattern(linear(0.01, 0));
  const OdGiSubEntityTraitsData before = drawer.traits.data();
  dense->worldDraw(&drawer);
  EXPECT_EQ(drawer.shells, 1);
  EXPECT_TRUE(drawer.lines.empty());
  EXPECT_EQ(drawer.pushes, 0);
  EXPECT_EQ(drawer.traits.fillType(), before.fillType);
  EXPECT_EQ(drawer.traits.drawFlags(), before.drawFlags);
}

TEST_F(DgElementPatternDraw, ATooDensePatternIsFilledInThePatternsColourElseTheElements)
{
  // The pattern's colour where it has one, else the element's; a symbol
  // pattern's colour only counts with the symbol colour flag.
  OdSmartPtr<OdDgShape2d> probe = square(3);
  ASSERT_EQ(probe->setColorIndex(3), eOk);
  OdDgElementPtr level = probe->getLevelId().openObject();
  OdCmEntityColor elementColor(OdCmEntityColor::kByColor), patternColor(OdCmEntityColor::kByColor);
  ASSERT_TRUE(resolvePatternColor(*probe, ctx.get(), nullptr, 3, elementColor, level));
  ASSERT_TRUE(resolvePatternColor(*probe, ctx.get(), nullptr, 5, patternColor, level));
  ASSERT_NE(elementColor, patternColor);
  struct Case
  {
    const char* label;
    bool colored;
    OdCmEntityColor expected;
  } cases[] = {
    {"pattern with a colour", true, patternColor},
    {"pattern without colour", false, elementColor},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    drawer.ctx = ctx.get();
    drawer.pixels = 10;
    OdSmartPtr<OdDgShape2d> s = square(3);
    ASSERT_EQ(s->setColorIndex(3), eOk);
    OdDgHatchPatternEntry e = linear(0.01, 0);
    if (c.colored)
      values(e.pattern).setColor(5);
    s->addHatchPattern(e);
    const OdCmEntityColor before = drawer.traits.secondaryTrueColor();
    s->worldDraw(&drawer);
    ASSERT_EQ(drawer.shells, 1);
    EXPECT_EQ(drawer.shellColors[0], c.expected);
    EXPECT_TRUE(drawer.lines.empty());
    EXPECT_EQ(drawer.pushes, 0);
    EXPECT_EQ(drawer.traits.secondaryTrueColor(), before);
  }

  // Drawn line by line, the boundary goes with its loop description.
  drawer = Drawer();
  drawer.ctx = ctx.get();
  OdSmartPtr<OdDgShape2d> s = square(3);
  s->addHatchPattern(linear(1, 0));
  s->worldDraw(&drawer);
  EXPECT_EQ(drawer.descriptions, std::vector<int>{OdGiAbstractClipBoundary::kExtended});
}

TEST_F(DgElementPatternDraw, MembersOfAPatternedCellUseTheCellsPatternAndOrigin)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  model->graphicElementIds().push_back(cell->elementId());
  OdSmartPtr<OdDgShape2d> member = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(5, 5.5), OdGePoint2d(7, 5.5), OdGePoint2d(7, 7.5), OdGePoint2d(5, 7.5),
                               OdGePoint2d(5, 5.5)})
    member->addVertex(p);
  cell->add(member.get());
  cell->addHatchPattern(linear(1, 0));
  EXPECT_EQ(member->getHatchPatternCount(), 0u);
  member->worldDraw(&drawer);
  // Rows from the cell's low corner (5, 5.5), one unit apart.
  ASSERT_EQ(drawer.lines.size(), 3u);
  EXPECT_TRUE(near(drawer.lines[0].a, OdGePoint3d(5, 5.5, 0)));
  EXPECT_TRUE(near(drawer.lines[2].a, OdGePoint3d(5, 7.5, 0)));
  EXPECT_EQ(drawer.depth, 0);
}

TEST_F(DgElementPatternDraw, SymbolPatternsPlaceTheirCellAtEveryLatticePoint)
{
  struct Case
  {
    const char* label;
    bool symbolColor;
    bool shapeInsteadOfCell;
    std::size_t lines;
    bool honourVisibility = false;
  } cases[] = {
    {"cell without its own colour", false, false, 12},
    {"cell with the symbol colour flag", true, false, 12},
    {"handle names a shape: nothing", false, true, 0},
    // Every symbol is drawn through a reference made for that placement
    // alone: a view, which leaves out what calls itself invisible, must
    // still get all of them.
    {"drawn as a view draws", false, false, 12, true},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    drawer.ctx = ctx.get();
    drawer.honourVisibility = c.honourVisibility;
    OdDgSharedCellDefinitionPtr def = symbol(OdString("Sym") + OdString(std::to_string(n++).c_str()), c.symbolColor);
    // Its line shows as one read from a file does.
    def->updateRangeFromExtents();
    OdSmartPtr<OdDgShape2d> s = square(3);
    OdDgHatchPatternEntry p = entry(OdDgHatchPattern::kSymbolPattern);
    values(p.pattern).setSpacing(1);
    values(p.pattern).setSpacing2(1);
    values(p.pattern).setAngle(0);
    values(p.pattern).setSymbolScale(1);
    values(p.pattern).setColor(3);
    p.symbol = c.shapeInsteadOfCell ? s->elementId().getHandle() : def->elementId().getHandle();
    s->addHatchPattern(p);
    drawer.traits.setLockFlags(0x20);
    s->worldDraw(&drawer);
    ASSERT_EQ(drawer.lines.size(), c.lines);
    EXPECT_EQ(drawer.pushes, drawer.pops);
    // Every symbol's line in order of the lattice: columns 2 apart (the
    // cell's width plus the second spacing), rows 1 apart.
    for (std::size_t k = 0; k < drawer.lines.size(); ++k)
    {
      const double x = 2.0 * static_cast<double>(k / 4), y = static_cast<double>(k % 4);
      EXPECT_TRUE(near(drawer.lines[k].a, OdGePoint3d(x, y, 0)));
      EXPECT_TRUE(near(drawer.lines[k].b, OdGePoint3d(x + 1, y, 0)));
      // Layer locked while symbols draw; colour locked with the flag only.
      EXPECT_NE(drawer.lines[k].locks & 0x10, 0u);
      EXPECT_EQ((drawer.lines[k].locks & 0x1) != 0, c.symbolColor);
    }
    // The traits come back as they were.
    EXPECT_EQ(drawer.traits.lockFlags(), 0x20u);
    EXPECT_EQ(drawer.xforms.size(), 0u);
  }
}

TEST_F(DgElementPatternDraw, AnErasedSymbolCellStillSpacesThePatternButItsSymbolsShowNothing)
{
  // The erased definition opens for the pattern: its size spaces the
  // lattice and decides the density fill. The symbols find their cell by
  // name, which no longer names it, so they draw nothing.
  struct Case
  {
    const char* label;
    double spacing;
    double pixels;
    int shells;
    int pushes;
  } cases[] = {
    {"sparse: clipped, no symbol shows", 1.0, 0.0, 0, 1},
    {"too dense: filled", 0.01, 10.0, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    drawer.ctx = ctx.get();
    drawer.pixels = c.pixels;
    OdDgSharedCellDefinitionPtr def = symbol(OdString("Gone") + OdString(std::to_string(n++).c_str()), true);
    def->setOpenMode(kDgForWrite);
    ASSERT_EQ(def->erase(), eOk);
    ASSERT_TRUE(def->isErased());
    OdSmartPtr<OdDgShape2d> s = square(3);
    OdDgHatchPatternEntry p = entry(OdDgHatchPattern::kSymbolPattern);
    values(p.pattern).setSpacing(c.spacing);
    values(p.pattern).setSpacing2(c.spacing);
    values(p.pattern).setAngle(0);
    values(p.pattern).setSymbolScale(1);
    values(p.pattern).setColor(3);
    p.symbol = def->elementId().getHandle();
    s->addHatchPattern(p);
    drawer.traits.setLockFlags(0x20);
    s->worldDraw(&drawer);
    EXPECT_TRUE(drawer.lines.empty());
    EXPECT_EQ(drawer.shells, c.shells);
    EXPECT_EQ(drawer.pushes, c.pushes);
    EXPECT_EQ(drawer.pushes, drawer.pops);
    EXPECT_EQ(drawer.traits.lockFlags(), 0x20u);
  }
}

TEST_F(DgElementPatternDraw, PrintStyleOverridesReplaceThePatternsSymbology)
{
  OdSmartPtr<OdDgShape2d> s = square(3);
  OdDgHatchPatternEntry p = linear(1, 0);
  values(p.pattern).setColor(3);
  values(p.pattern).setLineWeight(4);
  s->addHatchPattern(p);

  // Without an entry in force the context's own resolution.
  OdCmEntityColor plain, viaPattern;
  ASSERT_TRUE(ctx->resolveColor(3, plain, nullptr, nullptr, true, db.get()));
  ASSERT_TRUE(resolvePatternColor(*s, ctx.get(), nullptr, 3, viaPattern, OdDgElementPtr()));
  EXPECT_EQ(viaPattern.color(), plain.color());
  OdInt32 weight = -5;
  ASSERT_TRUE(resolvePatternLineWeight(*s, ctx.get(), nullptr, 4, weight, OdDgElementPtr()));
  // The print context answers drawing line weights.
  EXPECT_EQ(weight, odDgLineWeightFromWeight(4));

  // An RGB override wins whatever the pattern's colour; a weight override
  // of kind 0 gives its weight.
  OdDgPsColorOverride rgb;
  rgb.kind = OdDgPlotStyleData::kColorRgb;
  rgb.rgb = 0x00302010;
  ctx->setColorOverride(rgb);
  OdDgPsLineWeightOverride nine;
  nine.index = 9;
  ctx->setLineWeightOverride(nine);
  OdCmEntityColor over;
  ASSERT_TRUE(resolvePatternColor(*s, ctx.get(), nullptr, 3, over, OdDgElementPtr()));
  EXPECT_EQ(over.red(), 0x10);
  EXPECT_EQ(over.green(), 0x20);
  EXPECT_EQ(over.blue(), 0x30);
  ASSERT_TRUE(resolvePatternLineWeight(*s, ctx.get(), nullptr, 4, weight, OdDgElementPtr()));
  EXPECT_EQ(weight, 9);
  s->worldDraw(&drawer);
  ASSERT_EQ(drawer.lines.size(), 4u);
  EXPECT_EQ(drawer.lines[0].color.red(), 0x10);
  EXPECT_EQ(drawer.lines[0].weight, 9);

  // Pushes: colour once (not again while pushed), never a line style.
  EXPECT_TRUE(pushPlotStyleColor(*s, ctx.get()));
  EXPECT_TRUE(ctx->isColorPushed());
  EXPECT_EQ(ctx->pushedColorKind(), OdDgPlotStyleData::kColorRgb);
  EXPECT_FALSE(pushPlotStyleColor(*s, ctx.get()));
  EXPECT_FALSE(pushPlotStyleLineStyle(*s, ctx.get()));
  EXPECT_TRUE(pushPlotStyleLineWeight(*s, ctx.get()));
  EXPECT_EQ(ctx->pushedWeight(), 9);
  ctx->popColor();
  ctx->popWeight();

  // A colour of another kind pushes kind 2; a trivial entry is not in
  // force.
  OdDgPsColorOverride other;
  other.kind = 7;
  ctx->setColorOverride(other);
  EXPECT_TRUE(pushPlotStyleColor(*s, ctx.get()));
  EXPECT_EQ(ctx->pushedColorKind(), OdDgPlotStyleData::kColorOther);
  ctx->popColor();
  ctx->setColorOverrideFlag(false);
  ctx->setLineWeightOverrideFlag(false);
  EXPECT_EQ(ctx->activePlotStyleData(), nullptr);
  EXPECT_FALSE(pushPlotStyleColor(*s, ctx.get()));
}

TEST_F(DgElementPatternDraw, TheLevelOfACellsPatternIsItsFirstMemberOnARealLevel)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  OdSmartPtr<OdDgShape2d> first = OdDgShape2d::createObject();
  OdSmartPtr<OdDgShape2d> second = OdDgShape2d::createObject();
  cell->add(first.get());
  cell->add(second.get());
  ASSERT_EQ(first->setLevelEntryId(0), eOk);
  ASSERT_EQ(second->setLevelEntryId(64), eOk);
  ASSERT_FALSE(second->getLevelId().isNull());
  EXPECT_EQ(findFirstLevelId(*cell), second->getLevelId());
  // Without components: the element's own level.
  EXPECT_EQ(findFirstLevelId(*second), second->getLevelId());
  // A cell keeps components even when it has none: no level to give, not
  // the cell's own (which is what a pattern of it was looking past).
  OdSmartPtr<OdDgCellHeader2d> empty = OdDgCellHeader2d::createObject();
  db->addElement(empty.get(), 0, model->elementId());
  ASSERT_EQ(empty->setLevelEntryId(64), eOk);
  ASSERT_FALSE(empty->getLevelId().isNull());
  EXPECT_TRUE(findFirstLevelId(*empty).isNull());
}

TEST_F(DgElementPatternDraw, TheContextResolvesByLevelAndByCellValues)
{
  OdSmartPtr<OdDgShape2d> s = square(1);
  ASSERT_EQ(s->setLevelEntryId(64), eOk);
  OdDgElementPtr levelElement = s->getLevelId().openObject();
  OdDgLevelTableRecord* level = dynamic_cast<OdDgLevelTableRecord*>(levelElement.get());
  ASSERT_NE(level, nullptr);
  level->setElementColorIndex(5);
  level->setElementLineWeight(7);
  level->setElementLineStyleEntryId(2);

  // By level and by cell leave the context as they are (the level is the
  // layer the drawing takes them from), with or without level symbology.
  OdCmEntityColor byLevel;
  ASSERT_TRUE(ctx->resolveColor(0xFFFFFFFFu, byLevel, level, nullptr, true, db.get()));
  EXPECT_TRUE(byLevel.isByLayer());
  OdCmEntityColor byCell;
  ASSERT_TRUE(ctx->resolveColor(0xFFFFFFFEu, byCell, level, nullptr, true, db.get()));
  EXPECT_TRUE(byCell.isByBlock());
  ASSERT_TRUE(ctx->resolveColor(0xFFFFFFFEu, byCell, level, nullptr, false, db.get()));
  EXPECT_TRUE(byCell.isByBlock());

  OdInt32 weight = 0, style = 0;
  ASSERT_TRUE(ctx->resolveLineWeight(-1, weight, level, nullptr, false, true));
  EXPECT_EQ(weight, -1);
  ASSERT_TRUE(ctx->resolveLineWeight(-2, weight, level, nullptr, false, true));
  EXPECT_EQ(weight, -2);
  ASSERT_TRUE(ctx->resolveLineStyle(0x7FFFFFFF, style, level, nullptr, true));
  EXPECT_EQ(style, 0x7FFFFFFF);
  ASSERT_TRUE(ctx->resolveLineStyle(0x7FFFFFFE, style, level, nullptr, true));
  EXPECT_EQ(style, 0x7FFFFFFE);
}

TEST_F(DgElementPatternDraw, MultilinesAreHatchedInTheBandBetweenTheChosenProfiles)
{
  struct Case
  {
    const char* label;
    bool indices;
    OdInt32 low, high;
    double y0, y1; // the band in world y; y1 < y0: nothing drawn
  } cases[] = {
    {"no indices: the outermost lines", false, 0, 0, 4.0, 7.0},
    {"lines 1 and 2", true, 1, 2, 5.0, 7.0},
    {"lines 1 and 0, exchanged", true, 1, 0, 4.0, 5.0},
    {"an index past the profiles", true, 0, 7, 1.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    drawer = Drawer();
    drawer.ctx = ctx.get();
    OdSmartPtr<OdDgMultiline> m = multiline();
    OdDgHatchPatternEntry e = linear(0.5, 0);
    values(e.pattern).setHasMultilineIndices(c.indices);
    values(e.pattern).setMultilineLowIndex(c.low);
    values(e.pattern).setMultilineHighIndex(c.high);
    m->addHatchPattern(e);
    drawElementHatchPatterns(*m, &drawer, ctx.get());
    EXPECT_EQ(drawer.pushes, drawer.pops);
    EXPECT_EQ(drawer.depth, 0);
    if (c.y1 < c.y0)
    {
      EXPECT_TRUE(drawer.lines.empty());
      EXPECT_EQ(drawer.pushes, 0);
      continue;
    }
    // Rows every 0.5 from the band's low line to its high line, laid from
    // the multiline's first point.
    EXPECT_EQ(drawer.pushes, 1);
    ASSERT_EQ(drawer.lines.size(), static_cast<std::size_t>(std::lround((c.y1 - c.y0) / 0.5)) + 1);
    for (std::size_t j = 0; j < drawer.lines.size(); ++j)
    {
      const Line& l = drawer.lines[j];
      EXPECT_TRUE(near(l.a, OdGePoint3d(5, c.y0 + 0.5 * j, 0))) << j;
      EXPECT_TRUE(near(l.b, OdGePoint3d(16, c.y0 + 0.5 * j, 0))) << j;
    }
  }

  // The multiline's own drawing ends with its patterns: the rows come on
  // top of its profile lines and caps.
  drawer = Drawer();
  drawer.ctx = ctx.get();
  OdSmartPtr<OdDgMultiline> plain = multiline();
  plain->worldDraw(&drawer);
  const std::size_t own = drawer.lines.size();
  EXPECT_GT(own, 0u);
  drawer = Drawer();
  drawer.ctx = ctx.get();
  OdSmartPtr<OdDgMultiline> hatched = multiline();
  hatched->addHatchPattern(linear(0.5, 0));
  hatched->worldDraw(&drawer);
  EXPECT_EQ(drawer.lines.size(), own + 7);
  EXPECT_EQ(drawer.pushes, 1);
  EXPECT_EQ(drawer.pops, 1);
}

TEST_F(DgElementPatternDraw, ExplodeRegenerationsDrawNoPatternAndCollectTheBoundary)
{
  drawer.regen = kOdGiForExplode;
  OdSmartPtr<OdDgShape2d> s = square(3, 1, 2);
  OdDgHatchPatternEntry e = linear(0.5, 0.3);
  s->addHatchPattern(e);
  OdDgPatternLoops boundary;
  drawHatchPattern(*s, &drawer, ctx.get(), *static_cast<OdDgHatchPattern*>(e.pattern.get()), *s, &boundary);
  EXPECT_TRUE(drawer.lines.empty());
  EXPECT_EQ(drawer.shells, 0);
  EXPECT_EQ(drawer.pushes, 0);
  ASSERT_EQ(boundary.loops.size(), 1u);
  // World coordinates, not the pattern's rotated frame.
  ASSERT_EQ(boundary.loops[0].points.size(), 4u);
  EXPECT_TRUE(near(boundary.loops[0].points[0], OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(near(boundary.loops[0].points[2], OdGePoint3d(4, 5, 0)));
  EXPECT_TRUE(near(boundary.boxMin, OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(near(boundary.boxMax, OdGePoint3d(4, 5, 0)));
  s->worldDraw(&drawer);
  EXPECT_TRUE(drawer.lines.empty());

  // A multiline hands on the band between its outermost lines whatever
  // lines its pattern chose.
  OdSmartPtr<OdDgMultiline> m = multiline();
  OdDgHatchPatternEntry chosen = linear(0.5, 0);
  values(chosen.pattern).setHasMultilineIndices(true);
  values(chosen.pattern).setMultilineLowIndex(1);
  values(chosen.pattern).setMultilineHighIndex(2);
  m->addHatchPattern(chosen);
  OdDgPatternLoops band;
  drawHatchPattern(*m, &drawer, ctx.get(), *static_cast<OdDgHatchPattern*>(chosen.pattern.get()), *m, &band);
  EXPECT_TRUE(drawer.lines.empty());
  EXPECT_EQ(drawer.pushes, 0);
  ASSERT_EQ(band.loops.size(), 1u);
  EXPECT_TRUE(near(band.boxMin, OdGePoint3d(5, 4, 0)));
  EXPECT_TRUE(near(band.boxMax, OdGePoint3d(15, 7, 0)));
}

TEST_F(DgElementPatternDraw, CellsAreAreasByTheLenientClosedAreaTest)
{
  // A cell is hatched as an area when its first member bounds one: later
  // members that bound none do not take that away, a hole first does.
  auto member = [](std::initializer_list<OdGePoint2d> pts, bool shape, bool hole) {
    OdDgElementPtr e;
    if (shape)
    {
      OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
      for (const OdGePoint2d& p : pts)
        s->addVertex(p);
      s->setHoleFlag(hole);
      e = s.get();
    }
    else
    {
      OdSmartPtr<OdDgLineString2d> l = OdDgLineString2d::createObject();
      for (const OdGePoint2d& p : pts)
        l->addVertex(p);
      e = l.get();
    }
    return e;
  };
  const std::initializer_list<OdGePoint2d> box = {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4),
                                                  OdGePoint2d(0, 4), OdGePoint2d(0, 0)};
  struct Case
  {
    const char* name;
    bool firstShape, firstHole, secondShape;
    bool expect;
  } cases[] = {
      {"shape then line string", true, false, false, true},
      {"line string then shape", false, false, true, false},
      {"hole first", true, true, true, false},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    db->addElement(cell.get(), 0, model->elementId());
    OdDgElementPtr first = member(box, c.firstShape, c.firstHole);
    OdDgElementPtr second = member(box, c.secondShape, false);
    cell->add(first.get());
    cell->add(second.get());
    EXPECT_EQ(odDgIsClosedAreaElement(*cell, false, true), c.expect) << c.name;
    // Without the cell switch no cell is an area.
    EXPECT_FALSE(odDgIsClosedAreaElement(*cell, false, false)) << c.name;
  }
}

namespace
{
// Invisible elements have no extents (as drawing-based extents would
// give); a cell's box is its members' boxes.
class InvisibleHaveNoExtents : public OdDgGeometryOverrule
{
public:
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult getGeomExtents(const OdDgElement* element, OdGeExtents3d& extents) override
  {
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(element);
    extents = OdGeExtents3d();
    if (g && g->getInvisibleFlag())
      return eOk;
    if (dynamic_cast<const OdDgCellHeaderElement*>(element))
    {
      for (const OdDgElementId& id : element->childIds())
      {
        OdDgElementPtr m = id.openObject();
        OdGeExtents3d e;
        if (getGeomExtents(m.get(), e) == eOk && e.isValidExtents())
        {
          extents.addPoint(e.minPoint());
          extents.addPoint(e.maxPoint());
        }
      }
      return eOk;
    }
    return OdDgGeometryOverrule::getGeomExtents(element, extents);
  }
  void addRef() override {}
  void release() override {}
};
} // namespace

TEST_F(DgElementPatternDraw, AnInvisibleCellTakesItsOriginFromItsTreeMadeVisibleForTheMeasurement)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  model->graphicElementIds().push_back(cell->elementId());
  std::vector<OdSmartPtr<OdDgLine3d>> members;
  for (const auto& ends : {std::make_pair(OdGePoint3d(5, 5.5, 1), OdGePoint3d(7, 5.5, 1)),
                           std::make_pair(OdGePoint3d(7, 5.5, 1), OdGePoint3d(7, 7.5, 2))})
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(ends.first);
    line->setEndPoint(ends.second);
    cell->add(line.get());
    members.push_back(line);
  }
  InvisibleHaveNoExtents overrule;
  OdRxOverrule::addOverrule(OdDgElement::desc(), &overrule, true);
  OdRxOverrule::setIsOverruling(true);
  const OdGePoint3d visible = odDgPatternOriginPoint(*cell);
  ASSERT_EQ(cell->setInvisibleFlag(true, true), eOk);
  cell->setModified(false);
  for (const auto& m : members)
    m->setModified(false);
  OdGeExtents3d ext;
  cell->getGeomExtents(ext);
  const bool invalidWhileInvisible = !ext.isValidExtents();
  // Measured with the tree visible, then left invisible and unchanged.
  const OdGePoint3d origin = odDgPatternOriginPoint(*cell);
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgElement::desc(), &overrule);
  EXPECT_TRUE(near(visible, OdGePoint3d(5, 5.5, 1)));
  ASSERT_TRUE(invalidWhileInvisible);
  EXPECT_TRUE(near(origin, OdGePoint3d(5, 5.5, 1)));
  EXPECT_TRUE(cell->getInvisibleFlag());
  EXPECT_FALSE(cell->isModified());
  for (const auto& m : members)
  {
    EXPECT_TRUE(m->getInvisibleFlag());
    EXPECT_FALSE(m->isModified());
  }
}
