// Closed elements of every kind (shapes, ellipses, complex shapes) decide
// their fill alike: the fill colour their symbology gave fills them where
// the drawing shows fills, so a view whose fill switch is off draws their
// outlines; shaded and rendered drawings fill them whatever the switch.
#include "../dgn_testkit/DgRecordingDraw.h"
#include "GeoLinearFixtures.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "models/DgViewClasses.h"
#include "OdRxObjectImpl.h"

#include <algorithm>
#include <functional>

using namespace geolin;

namespace
{
class Screen : public OdGiContextForDgDatabase
{
};

// A drawing through a context (null: a drawing of another kind).
class ContextDraw : public dgntest::KeepingDraw
{
public:
  ContextDraw(OdGiContext* context, OdGiRegenType regen) : KeepingDraw(regen), ctx(context) {}
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx;
};

class ClosedFill : public Fixture
{
protected:
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<Screen> screen{new OdRxObjectImpl<Screen>(), kOdRxAttach};
};

OdDgElementPtr square2d()
{
  return withVertices<OdDgShape2d>(std::vector<OdGePoint2d>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
}
OdDgElementPtr square3d()
{
  return withVertices<OdDgShape3d>(std::vector<OdGePoint3d>{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
}
OdDgElementPtr ellipse2d()
{
  OdSmartPtr<OdDgEllipse2d> e = make<OdDgEllipse2d>();
  EXPECT_EQ(e->setPrimaryAxis(3.0), eOk);
  EXPECT_EQ(e->setSecondaryAxis(2.0), eOk);
  return e;
}
OdDgElementPtr ellipse3d()
{
  OdSmartPtr<OdDgEllipse3d> e = make<OdDgEllipse3d>();
  EXPECT_EQ(e->setPrimaryAxis(3.0), eOk);
  EXPECT_EQ(e->setSecondaryAxis(2.0), eOk);
  return e;
}
OdDgElementPtr complexSquare()
{
  OdSmartPtr<OdDgComplexShape> c = make<OdDgComplexShape>();
  const OdGePoint3d p[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  for (int i = 0; i < 4; ++i)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(p[i]);
    l->setEndPoint(p[(i + 1) % 4]);
    c->add(l.get());
  }
  return c;
}
} // namespace

TEST_F(ClosedFill, EveryClosedKindFillsOnlyWhereTheDrawingShowsFills)
{
  screen->setDatabase(db.get());
  OdSmartPtr<OdDgView> view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag(16, false);

  const struct
  {
    const char* kind;
    std::function<OdDgElementPtr()> make;
  } kinds[] = {
      {"2D shape", square2d}, {"3D shape", square3d},        {"2D ellipse", ellipse2d},
      {"3D ellipse", ellipse3d}, {"complex shape", complexSquare},
  };
  const struct
  {
    const char* what;
    bool dgnContext;
    bool viewHidesFills;
    bool fillColour;
    OdGiRegenType regen;
    bool filled;
  } cases[] = {
      {"a DGN drawing showing fills", true, false, true, kOdGiStandardDisplay, true},
      {"a view hiding fills", true, true, true, kOdGiStandardDisplay, false},
      {"no fill colour", true, false, false, kOdGiStandardDisplay, false},
      {"a drawing of another kind", false, false, true, kOdGiStandardDisplay, false},
      {"a shaded view hiding fills", true, true, false, kOdGiHideOrShadeCommand, true},
      {"a render without a DGN context", false, false, false, kOdGiRenderCommand, true},
  };
  for (const auto& k : kinds)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(k.kind) + ", " + c.what);
      OdDgElementPtr e = k.make();
      screen->setView(c.viewHidesFills ? view->elementId() : OdDgElementId());
      ContextDraw draw(c.dgnContext ? screen.get() : nullptr, c.regen);
      draw.setDeviation(0.01);
      draw.traits.flags = c.fillColour ? 0x8000u : 0u;
      e->worldDraw(&draw);
      EXPECT_FALSE(draw.drawn().empty());
      const bool forced =
          std::find(draw.traits.fillsSet.begin(), draw.traits.fillsSet.end(), kOdGiFillAlways) != draw.traits.fillsSet.end();
      EXPECT_EQ(forced, c.filled);
      // Whatever it was, the fill type is put back.
      EXPECT_EQ(draw.traits.fill, kOdGiFillNever);
    }
}

namespace
{
// Traits that name a material.
class MaterialTraits : public dgntest::KeepingTraits
{
public:
  OdDbStub* materialId = nullptr;
  OdDbStub* material() const override { return materialId; }
};

class MaterialDraw : public ContextDraw
{
public:
  using ContextDraw::ContextDraw;
  OdGiSubEntityTraits& subEntityTraits() const override { return materialTraits; }
  mutable MaterialTraits materialTraits;
};
} // namespace

TEST_F(ClosedFill, AMaterialOnAFilledAreaTakesThePlaceOfItsFillColour)
{
  screen->setDatabase(db.get());
  OdSmartPtr<OdDgView> view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag(16, false);
  // Any element id serves as the named material: one that is no material
  // lays no texture, and the area is filled all the same.
  OdDbStub* const material = reinterpret_cast<OdDbStub*>(view->elementId().stub());

  const struct
  {
    const char* kind;
    std::function<OdDgElementPtr()> make;
  } kinds[] = {
      {"2D shape", square2d}, {"3D shape", square3d}, {"2D ellipse", ellipse2d}, {"3D ellipse", ellipse3d}};
  const struct
  {
    const char* what;
    bool viewHidesFills;
    bool withMaterial;
    OdGiRegenType regen;
    bool fillColourKept;
  } cases[] = {
      {"a drawing showing fills, with a material", false, true, kOdGiStandardDisplay, false},
      {"a shaded drawing, with a material", false, true, kOdGiHideOrShadeCommand, false},
      {"a drawing showing fills, without a material", false, false, kOdGiStandardDisplay, true},
      {"a view hiding fills, with a material", true, true, kOdGiStandardDisplay, true},
  };
  for (const auto& k : kinds)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(k.kind) + ", " + c.what);
      OdDgElementPtr e = k.make();
      screen->setView(c.viewHidesFills ? view->elementId() : OdDgElementId());
      MaterialDraw draw(screen.get(), c.regen);
      draw.setDeviation(0.01);
      draw.materialTraits.flags = 0x8000u | 0x10u;
      draw.materialTraits.materialId = c.withMaterial ? material : nullptr;
      e->worldDraw(&draw);
      EXPECT_FALSE(draw.drawn().empty());
      EXPECT_EQ((draw.materialTraits.flags & 0x8000u) != 0, c.fillColourKept);
      // Only the fill-colour flag goes.
      EXPECT_EQ(draw.materialTraits.flags & 0x10u, 0x10u);
      EXPECT_EQ(draw.materialTraits.fill, kOdGiFillNever);
    }
}
