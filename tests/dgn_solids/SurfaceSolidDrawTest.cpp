// How surfaces and solids draw: the colour of their first component, the
// regeneration-type mark, the texture mapper their material computes and
// the drawing of their children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialMapperData.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "solids/DgSolidGeometry.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidDraw.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

// Traits that are a drawing with a context, as a vectorizer's are, and
// remember every mapper lent to them.
class DrawingTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  void setAuxData(OdGiAuxiliaryData* data) override { aux = data; }
  OdGiAuxiliaryData* auxData() const override { return aux; }
  void setMapper(const OdGiMapper* mapper) override
  {
    lent.push_back(mapper ? mapper->projection() : -1);
    OdGiDummySubEntityTraits::setMapper(mapper);
  }
  OdGiSubEntityTraits* self() { return static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(this)); }
  OdGiContext* ctx = nullptr;
  OdGiAuxiliaryData* aux = nullptr;
  std::vector<OdInt32> lent;
};

class ScreenContext : public OdGiContextForDgDatabase
{
};
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

// A recording drawing whose traits are the drawing traits above; the
// mapper in force is noted with each primitive drawn.
class Draw : public dgntest::RecordingDraw
{
public:
  explicit Draw(OdGiRegenType regen) : RecordingDraw(regen) { setDeviation(0.01); }
  OdGiSubEntityTraits& subEntityTraits() const override { return *traits.self(); }
  mutable DrawingTraits traits;
};

OdDgMaterialMap planarMap(double size)
{
  OdDgMaterialMap map;
  map.exists = true;
  map.enabled = true;
  map.mode = OdDgMaterialMap::kPlanar;
  map.scaleU = size;
  map.scaleV = size;
  return map;
}

class SurfaceSolidDraw : public ::testing::Test
{
public:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
    level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Bodies"), 0).get());
    ASSERT_FALSE(level.isNull());
    level->setElementColorIndex(3);
    ASSERT_FALSE(levels->add(level.get()).isNull());
    screen->setDatabase(db.get());
    print->setDatabase(db.get());
    aux = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
    ASSERT_FALSE(aux.isNull());
    model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
  }

  // A body of the given class, in the default model or (without `inModel`)
  // in the database outside any model.
  OdSmartPtr<OdDgGraphicsElement> body(bool solid, bool inModel = true)
  {
    OdSmartPtr<OdDgGraphicsElement> e = solid ? OdSmartPtr<OdDgGraphicsElement>(OdDgSolid::createObject())
                                     : OdSmartPtr<OdDgGraphicsElement>(OdDgSurface::createObject());
    if (inModel)
      model->addElement(e.get());
    else
      db->addElement(e.get(), 0);
    EXPECT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
    EXPECT_EQ(e->setColorIndex(2), eOk);
    return e;
  }
  // A line string from `a` to `b` appended to `owner`'s components.
  OdSmartPtr<OdDgLineString3d> child(OdDgElement& owner, const OdGePoint3d& a, const OdGePoint3d& b,
                                     OdUInt32 color = 9)
  {
    OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
    e->addVertex(a);
    e->addVertex(b);
    db->addElement(e.get(), 0, owner.elementId());
    owner.appendChildId(e->elementId());
    EXPECT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
    EXPECT_EQ(e->setColorIndex(color), eOk);
    return e;
  }
  // A box: two squares of four sides each (boundaries of four elements)
  // and the four rules between their corners.
  void boxChildren(OdDgElement& owner, double z = 2.0)
  {
    if (OdDg3dObject* body = dynamic_cast<OdDg3dObject*>(&owner))
    {
      EXPECT_EQ(body->setBoundaryElementCount(4), eOk);
    }
    const OdGePoint3d c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    for (double h : {0.0, z})
      for (int i = 0; i < 4; ++i)
        child(owner, c[i] + OdGeVector3d(0, 0, h), c[(i + 1) % 4] + OdGeVector3d(0, 0, h));
    for (int i = 0; i < 4; ++i)
      child(owner, c[i], c[i] + OdGeVector3d(0, 0, z))->setElementClass(4, false);
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTableRecordPtr level;
  OdSmartPtr<OdDgModel> model;
  OdGiAuxDataForDgDatabasePtr aux;
  OdSmartPtr<ScreenContext> screen{new OdRxObjectImpl<ScreenContext>(), kOdRxAttach};
  OdSmartPtr<PrintContext> print{new OdRxObjectImpl<PrintContext>(), kOdRxAttach};
};
} // namespace

TEST_F(SurfaceSolidDraw, TheFirstComponentGivesTheColourAndTheFlagMarksRegenerationDependence)
{
  // What the colour becomes for a first component of the given colour.
  enum Expect
  {
    kBase,       // what the graphic element set from the body itself
    kIndex,      // a DGN index colour of the given value
    kByLevel,    // by level, as the context resolves colour -1
    kByCell      // by cell
  };
  const struct
  {
    const char* what;
    bool solid;
    bool inModel;
    bool withContext;
    std::function<void(SurfaceSolidDraw&, OdDgElement&)> build;
    Expect expect;
    OdUInt32 index;
  } cases[] = {
      {"a solid without components", true, true, true, [](SurfaceSolidDraw&, OdDgElement&) {}, kBase, 0},
      {"a surface without components", false, true, true, [](SurfaceSolidDraw&, OdDgElement&) {}, kBase, 0},
      {"an index colour", true, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) { t.child(b, {0, 0, 0}, {1, 0, 0}, 9); }, kIndex, 9},
      {"only the first component counts", false, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) {
         t.child(b, {0, 0, 0}, {1, 0, 0}, 12);
         t.child(b, {0, 0, 0}, {1, 0, 0}, 9);
       },
       kIndex, 12},
      {"an erased first component is passed over", true, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) {
         t.child(b, {0, 0, 0}, {1, 0, 0}, 12)->erase(true);
         t.child(b, {0, 0, 0}, {1, 0, 0}, 9);
       },
       kIndex, 9},
      {"a first component by level", true, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) { t.child(b, {0, 0, 0}, {1, 0, 0}, 0xFFFFFFFFu); }, kByLevel, 0},
      {"by cell in a model gives colour 0", true, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) { t.child(b, {0, 0, 0}, {1, 0, 0}, 0xFFFFFFFEu); }, kIndex, 0},
      {"by cell outside any model stays by cell", false, false, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) { t.child(b, {0, 0, 0}, {1, 0, 0}, 0xFFFFFFFEu); }, kByCell, 0},
      {"no DGN context", true, true, false,
       [](SurfaceSolidDraw& t, OdDgElement& b) { t.child(b, {0, 0, 0}, {1, 0, 0}, 9); }, kBase, 0},
      {"a first component that is no graphic element", true, true, true,
       [](SurfaceSolidDraw& t, OdDgElement& b) { b.appendChildId(t.level->elementId()); }, kBase, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgGraphicsElement> b = body(c.solid, c.inModel);
    c.build(*this, *b);
    DrawingTraits base;
    base.ctx = c.withContext ? screen.get() : nullptr;
    const OdUInt32 baseFlags = b->OdDgGraphicsElement::subSetAttributes(base.self());
    DrawingTraits traits;
    traits.ctx = base.ctx;
    EXPECT_EQ(b->setAttributes(traits.self()), baseFlags | 0x40u);
    const OdCmEntityColor got = traits.trueColor();
    switch (c.expect)
    {
    case kBase:
      EXPECT_EQ(got.color(), base.trueColor().color());
      break;
    case kIndex:
      EXPECT_EQ(got.colorMethod(), OdCmEntityColor::kByDgnIndex);
      EXPECT_EQ(got.color() & 0xFFFFu, c.index);
      break;
    case kByLevel:
      EXPECT_EQ(got.colorMethod(), OdCmEntityColor::kByLayer);
      break;
    case kByCell:
      EXPECT_EQ(got.colorMethod(), OdCmEntityColor::kByBlock);
      break;
    }
  }
}

TEST_F(SurfaceSolidDraw, AFirstComponentWithoutALevelKeepsTheBaseColour)
{
  OdSmartPtr<OdDgGraphicsElement> b = body(true);
  OdSmartPtr<OdDgLineString3d> first = child(*b, {0, 0, 0}, {1, 0, 0}, 9);
  ASSERT_EQ(first->setLevelEntryId(0x7777), eOk);
  ASSERT_TRUE(first->getLevelId().isNull());
  DrawingTraits base, traits;
  base.ctx = traits.ctx = screen.get();
  const OdUInt32 baseFlags = b->OdDgGraphicsElement::subSetAttributes(base.self());
  EXPECT_EQ(b->setAttributes(traits.self()), baseFlags | 0x40u);
  EXPECT_EQ(traits.trueColor().color(), base.trueColor().color());
  // That is the body's own colour 2, not the component's 9.
  EXPECT_EQ(traits.trueColor().colorMethod(), OdCmEntityColor::kByDgnIndex);
  EXPECT_EQ(traits.trueColor().color() & 0xFFFFu, 2u);
}

TEST_F(SurfaceSolidDraw, TheMaterialMapsTheTextureOnlyOutsideDisplayExplodeAndExtents)
{
  OdSmartPtr<OdDgMaterialTableRecord> material =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId materialId = db->addElement(material.get(), 0);
  material->setPatternMap(planarMap(2.0));
  OdSmartPtr<OdDgMaterialTableRecord> plain =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId plainId = db->addElement(plain.get(), 0);

  const struct
  {
    OdGiRegenType regen;
    bool withMap;
    bool mapped;
  } cases[] = {
      {kOdGiStandardDisplay, true, false}, {kOdGiForExplode, true, false},   {kOdGiForExtents, true, false},
      {kOdGiHideOrShadeCommand, true, true}, {kOdGiRenderCommand, true, true}, {kOdGiHideOrShadeCommand, false, false},
  };
  for (bool solid : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::to_string(solid) + " regen " + std::to_string(static_cast<int>(c.regen)));
      OdSmartPtr<OdDgGraphicsElement> b = body(solid);
      boxChildren(*b);
      Draw draw(c.regen);
      draw.traits.setMaterial(stubOf(c.withMap ? materialId : plainId));
      ASSERT_TRUE(b->worldDraw(&draw));
      // A planar map: projection 51, lent for the drawing and given back.
      // A planar face takes coordinates and no mapper of its own, so a
      // surface's first loop lends nothing further (a projected map's
      // would: see the tessellation's material tests).
      if (c.mapped)
        EXPECT_EQ(draw.traits.lent, (std::vector<OdInt32>{51, -1}));
      else
        EXPECT_TRUE(draw.traits.lent.empty());
      EXPECT_EQ(draw.traits.mapper(), nullptr);
      EXPECT_FALSE(draw.drawn().empty());
    }
}

TEST_F(SurfaceSolidDraw, TheMapperLiesAboutTheCentreOfTheGeometricExtentsAtTheDrawingScale)
{
  OdSmartPtr<OdDgMaterialTableRecord> material =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId materialId = db->addElement(material.get(), 0);
  OdDgMaterialMap map = planarMap(2.0);
  map.mode = OdDgMaterialMap::kParametric;
  material->setPatternMap(map);

  OdGeMatrix3d twice;
  twice.setToScaling(2.0);
  const struct
  {
    const char* what;
    bool withRange;
    OdGeMatrix3d worldToModel;
    double scale;
    OdGePoint3d origin;
  } cases[] = {
      {"valid extents", true, OdGeMatrix3d(), 1.0, OdGePoint3d(2, 1.5, 1)},
      {"a doubling drawing", true, twice, 2.0, OdGePoint3d(2, 1.5, 1)},
      {"no extents: the origin", false, OdGeMatrix3d(), 1.0, OdGePoint3d(0, 0, 0)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgGraphicsElement> b = body(true);
    if (c.withRange)
    {
      // The box 4 by 3 by 2 under a stored range that lies off it: the
      // geometry's centre places the mapper.
      boxChildren(*b);
      const OdInt64 range[6] = {0, 0, 0, 10, 10, 10};
      ASSERT_EQ(b->setRange(range, false), eOk);
    }
    OdGiMapper got;
    ASSERT_TRUE(odDgComputeSurfaceSolidMapper(*b, materialId, c.worldToModel, got));
    OdGiMapper want;
    OdDgElementPtr m = db->getDefaultModelId().openObject();
    ASSERT_TRUE(material->getMapper(dynamic_cast<const OdDgModel*>(m.get()), want, c.scale,
                                    OdDgMaterialMapperPlacement{c.origin, c.origin, OdGeVector3d::kXAxis,
                                                                OdGeVector3d::kYAxis, OdGeVector3d::kZAxis}));
    // Parametric: projection 50, laid from the second origin.
    EXPECT_EQ(got.projection(), 50);
    EXPECT_EQ(want.projection(), 50);
    EXPECT_TRUE(got.transform().getCsOrigin().isEqualTo(c.origin)) << c.what;
    EXPECT_TRUE(got.transform().isEqualTo(want.transform())) << c.what;
  }
  // No material, or one without a map, leaves the mapper alone.
  OdGiMapper untouched;
  untouched.setProjection(7);
  OdSmartPtr<OdDgGraphicsElement> b = body(true);
  EXPECT_FALSE(odDgComputeSurfaceSolidMapper(*b, OdDgElementId(), OdGeMatrix3d(), untouched));
  EXPECT_FALSE(odDgComputeSurfaceSolidMapper(*b, level->elementId(), OdGeMatrix3d(), untouched));
  EXPECT_EQ(untouched.projection(), 7);
}

TEST_F(SurfaceSolidDraw, TheBodyDrawsItsChildrenAndTheWireframeSwitchDrawsThemAsWell)
{
  // The wireframe switch in a standard display, and any extents drawing,
  // draw the 12 components (two-point line strings); every other drawing
  // draws the shells: four sides, and for a solid two caps.
  for (bool wireframe : {false, true})
    for (bool solid : {false, true})
      for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiForExtents})
      {
        SCOPED_TRACE(std::to_string(wireframe) + std::to_string(solid) + " " + std::to_string(int(regen)));
        services->setDrawSurfaceWireframe(wireframe);
        OdSmartPtr<OdDgGraphicsElement> b = body(solid);
        boxChildren(*b);
        Draw draw(regen);
        ASSERT_TRUE(b->worldDraw(&draw));
        const bool children = regen == kOdGiForExtents || (wireframe && regen == kOdGiStandardDisplay);
        if (children)
        {
          ASSERT_EQ(draw.count("polyline"), 12u);
          EXPECT_EQ(draw.count("shell"), 0u);
          EXPECT_EQ(draw.drawn()[0].points[0], OdGePoint3d(0, 0, 0));
          EXPECT_EQ(draw.drawn()[11].points[1], OdGePoint3d(0, 3, 2));
        }
        else
        {
          EXPECT_EQ(draw.count("polyline"), 0u);
          EXPECT_EQ(draw.count("shell"), solid ? 6u : 4u);
        }
      }
  services->setDrawSurfaceWireframe(false);
}

TEST_F(SurfaceSolidDraw, BodiesNestedWithoutEndDrawABoundedAmount)
{
  // A box that holds itself: drawing stops at the nesting limit, each level
  // drawing the box's six shells.
  OdSmartPtr<OdDgGraphicsElement> b = body(true);
  boxChildren(*b);
  b->appendChildId(b->elementId());
  Draw draw(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(b->worldDraw(&draw));
  EXPECT_EQ(draw.count("shell"), 6u * static_cast<std::size_t>(kOdDgBodyMaxNestingDepth));
  // A chain of nested boxes within the limit draws every level.
  OdSmartPtr<OdDgGraphicsElement> outer = body(true);
  OdDgElement* at = outer.get();
  std::vector<OdSmartPtr<OdDgGraphicsElement>> keep;
  for (int i = 0; i < 5; ++i)
  {
    boxChildren(*at, 1.0 + i);
    if (i == 4)
      break;
    OdSmartPtr<OdDgGraphicsElement> inner = OdDgSolid::createObject();
    db->addElement(inner.get(), 0, at->elementId());
    at->appendChildId(inner->elementId());
    keep.push_back(inner);
    at = inner.get();
  }
  Draw chain(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(outer->worldDraw(&chain));
  EXPECT_EQ(chain.count("shell"), 5u * 6u);
}

TEST_F(SurfaceSolidDraw, APrintStyleThatOverridesTheColourWinsOverTheFirstComponent)
{
  // The body's cached symbology: a print style colour override of the
  // given kind (index 5, RGB, or a kind that names no colour), or none.
  const struct
  {
    const char* what;
    bool print;
    int kind;  // -1 no override
    OdCmEntityColor::ColorMethod method;
    OdUInt32 low;
  } cases[] = {
      {"an index override", true, OdDgPlotStyleData::kColorIndex, OdCmEntityColor::kByDgnIndex, 5},
      {"a kind without a colour: the component's", true, OdDgPlotStyleData::kColorOther,
       OdCmEntityColor::kByDgnIndex, 9},
      {"no override: the component's", true, -1, OdCmEntityColor::kByDgnIndex, 9},
      {"a screen ignores the print style", false, OdDgPlotStyleData::kColorIndex, OdCmEntityColor::kByDgnIndex, 9},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgGraphicsElement> b = body(true);
    child(*b, {0, 0, 0}, {1, 0, 0}, 9);
    OdDgSymbologyCacheEntry entry;
    entry.overrideFlags[1] = 1;
    if (c.kind >= 0)
      entry.plotStyle.setColorOverride(static_cast<OdUInt8>(c.kind), 5);
    b->pushSymbologyCache(entry);
    ASSERT_TRUE(b->isSymbologyCacheInvalid());
    DrawingTraits traits;
    traits.ctx = c.print ? static_cast<OdGiContext*>(print.get()) : static_cast<OdGiContext*>(screen.get());
    odDgSetSurfaceSolidAttributes(*b, traits.self());
    EXPECT_EQ(traits.trueColor().colorMethod(), c.method);
    EXPECT_EQ(traits.trueColor().color() & 0xFFFFu, c.low);
  }
}

namespace
{
// A drawing whose traits are a print drawing and whose geometry notes, for
// every polyline and shell, the print style data in force on the context.
class PrintProbeDraw : public OdGiWorldDraw
{
public:
  struct Geometry : OdGiWorldGeometry
  {
    void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
    {
      note();
    }
    void note()
    {
      const OdDgPlotStyleData* d = context->activePlotStyleData();
      seen.push_back(d ? (d->hasColorOverride() ? 1 : 0) + (d->hasOverride8() ? 2 : 0) : -1);
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                     const OdGeVector3d*) override
    {
    }
    void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
    void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
               const OdGiVertexData*) override
    {
      note();
    }
    void draw(const OdGiDrawable* drawable) override
    {
      if (drawable)
        drawable->worldDraw(owner);
    }
    OdGiContextForDgDatabaseToPlotStyleSupport* context = nullptr;
    OdGiWorldDraw* owner = nullptr;
    std::vector<int> seen;
  };
  PrintProbeDraw(OdGiContextForDgDatabaseToPlotStyleSupport* context)
  {
    g.context = context;
    g.owner = this;
    traits.ctx = context;
  }
  OdGiWorldGeometry& geometry() const override { return g; }
  OdGiGeometry& rawGeometry() const override { return g; }
  OdGiRegenType regenType() const override { return kOdGiHideOrShadeCommand; }
  OdGiSubEntityTraits& subEntityTraits() const override { return *traits.self(); }
  mutable Geometry g;
  mutable DrawingTraits traits;
};
} // namespace

TEST_F(SurfaceSolidDraw, ThePrintStyleOfTheTraitsIsInForceWhileTheBodyDraws)
{
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  style->plotStyleData().setOverride8(0, 7);
  const OdDgElementId styleId = db->addElement(style.get(), 0);
  OdSmartPtr<OdDgGraphicsElement> b = body(true);
  boxChildren(*b);
  const struct
  {
    const char* what;
    bool plotting;
    int inForce;  // per shell: -1 none, else 1 colour override, +2 the weight-like override 8
  } cases[] = {
      // The fix keeps two overrides out (override 8 among them); the
      // colour override stays.
      {"a plot", true, 1},
      {"a screen drawing", false, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    print->setPlotGeneration(c.plotting);
    PrintProbeDraw draw(print.get());
    draw.traits.setPlotStyleName(stubOf(styleId));
    EXPECT_TRUE(b->worldDraw(&draw));
    // The box's six shells, each drawn with the print style in force.
    EXPECT_EQ(draw.g.seen, std::vector<int>(6, c.inForce));
    EXPECT_EQ(print->activePlotStyleData(), nullptr);
  }
  print->setPlotGeneration(false);
}
