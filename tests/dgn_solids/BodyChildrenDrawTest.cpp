// Bodies drawn as their children: every graphic child of a complex element,
// or a surface or solid's boundaries and rules unless a rule is an arc, and
// the depth at which nested bodies stop.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "WarningContext.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "solids/DgSolidGeometry.h"

namespace
{
using soltest::WarningContext;

// Records what is drawn; a hook runs after each polyline so that a test can
// draw again from inside a drawing, as a nested body does.
class HookGeometry : public dgntest::RecordingGeometry
{
public:
  std::function<void()> afterPolyline;
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                OdGiSelectionMarker marker) override
  {
    dgntest::RecordingGeometry::polyline(n, v, normal, extrusion, marker);
    if (afterPolyline)
      afterPolyline();
  }
};

class Draw : public dgntest::RecordingDraw
{
public:
  Draw() { geom.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geom; }
  OdGiGeometry& rawGeometry() const override { return geom; }
  OdGiContext* context() const override { return &ctx; }
  std::size_t count() const { return geom.drawn.size(); }
  mutable HookGeometry geom;
  mutable WarningContext ctx;
};

class BodyChildrenDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdUInt64 handle = 0x7000;

  template <class T> OdSmartPtr<T> add(const OdSmartPtr<T>& e)
  {
    db->addElement(e.get(), handle++);
    return e;
  }

  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b, OdUInt32 cls)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    l->setElementClass(cls);
    return l;
  }

  OdSmartPtr<OdDgArc3d> arc(double z, OdUInt32 cls)
  {
    OdSmartPtr<OdDgArc3d> a = OdDgArc3d::createObject();
    a->setOrigin(OdGePoint3d(0, 0, z));
    a->setPrimaryAxis(1);
    a->setSecondaryAxis(1);
    a->setSweepAngle(OdPI);
    a->setElementClass(cls);
    return a;
  }

  // A body of two boundary lines and, between them, the rules given.
  template <class Body> OdSmartPtr<Body> body(const std::vector<OdDgElementPtr>& rules)
  {
    OdSmartPtr<Body> b = add(Body::createObject());
    b->appendChild(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 0).get());
    b->appendChild(line(OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5), 0).get());
    for (const OdDgElementPtr& r : rules)
      b->appendChild(r.get());
    return b;
  }
};
} // namespace

TEST_F(BodyChildrenDraw, ProjectionChildrenDrawUnlessARuleIsAnArc)
{
  const OdUInt32 rule = OdDgGraphicsElement::kClassPrimaryRule;
  const OdUInt32 constructionRule = OdDgGraphicsElement::kClassConstructionRule;
  const OdUInt32 boundary = OdDgGraphicsElement::kClassPrimary;
  const OdGePoint3d a(0, 0, 0), b(0, 0, 5), c(1, 0, 0), d(1, 0, 5);
  struct Case
  {
    const char* what;
    OdDgElementPtr element;
    bool drawn;
    std::size_t primitives;
  };
  const Case cases[] = {
      {"solid with line rules", body<OdDgSolid>({line(a, b, rule), line(c, d, rule)}), true, 4},
      {"surface with line rules", body<OdDgSurface>({line(a, b, rule), line(c, d, constructionRule)}), true, 4},
      {"solid with an arc rule", body<OdDgSolid>({line(a, b, rule), arc(2, rule)}), false, 0},
      {"surface with a construction arc rule", body<OdDgSurface>({arc(2, constructionRule)}), false, 0},
      // An arc among the boundaries is no revolution.
      {"solid with an arc boundary", body<OdDgSolid>({arc(2, boundary), line(a, b, rule)}), true, 4},
      {"solid without rules", body<OdDgSolid>({}), true, 2},
      {"a line", add(line(a, b, boundary)), false, 0},
      {"a cell", add(OdDgCellHeader3d::createObject()), false, 0},
      {"nothing", OdDgElementPtr(), false, 0},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    Draw draw;
    EXPECT_EQ(odDgDrawProjectionChildren(k.element, &draw), k.drawn);
    EXPECT_EQ(draw.count(), k.primitives);
    EXPECT_TRUE(draw.ctx.warnings.empty());
  }
  // The rules are drawn after the boundaries, in child order.
  Draw draw;
  ASSERT_TRUE(odDgDrawProjectionChildren(body<OdDgSolid>({line(a, b, rule)}), &draw));
  ASSERT_EQ(draw.count(), 3u);
  EXPECT_TRUE(draw.geom.drawn[2].points.front().isEqualTo(a));
  EXPECT_TRUE(draw.geom.drawn[2].points.back().isEqualTo(b));
  EXPECT_FALSE(odDgDrawProjectionChildren(body<OdDgSolid>({}), nullptr));
}

TEST_F(BodyChildrenDraw, WireframeDrawsEveryGraphicChildOfAComplexElement)
{
  const OdGePoint3d a(0, 0, 0), b(0, 0, 5);
  OdSmartPtr<OdDgSolid> withArcRule = body<OdDgSolid>({arc(2, OdDgGraphicsElement::kClassPrimaryRule)});
  OdSmartPtr<OdDgCellHeader3d> cell = add(OdDgCellHeader3d::createObject());
  cell->appendChild(line(a, b, 0).get());
  OdSmartPtr<OdDgSolid> withErased = body<OdDgSolid>({line(a, b, 4)});
  OdDgElementPtr erased = withErased->childIds().back().openObject();
  ASSERT_EQ(erased->erase(true), eOk);
  struct Case
  {
    const char* what;
    OdDgElementPtr element;
    bool drawn;
    std::size_t primitives;
  };
  const Case cases[] = {
      {"solid", body<OdDgSolid>({line(a, b, 4)}), true, 3},
      // Revolution or not, the children themselves are drawn.
      {"solid with an arc rule", withArcRule, true, 3},
      {"cell", cell, true, 1},
      {"solid with an erased rule", withErased, true, 2},
      {"a line", add(line(a, b, 0)), false, 0},
      {"nothing", OdDgElementPtr(), false, 0},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    Draw draw;
    EXPECT_EQ(odDgDrawChildrenWireframe(k.element, &draw), k.drawn);
    EXPECT_EQ(draw.count(), k.primitives);
  }
}

// Whatever a child's drawing throws, the children drawing answers false
// rather than passing it on.
TEST_F(BodyChildrenDraw, AnyFailureWhileDrawingTheChildrenAnswersFalse)
{
  const std::function<void()> throws[] = {
    [] { throw OdError(eInvalidInput); },
    [] { throw std::runtime_error("drawing failed"); },
    [] { throw 7; },
  };
  OdSmartPtr<OdDgSolid> solid = add(OdDgSolid::createObject());
  solid->appendChild(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 0).get());
  for (std::size_t i = 0; i < sizeof(throws) / sizeof(throws[0]); ++i)
  {
    SCOPED_TRACE(i);
    Draw draw;
    draw.geom.afterPolyline = throws[i];
    bool drawn = true;
    EXPECT_NO_THROW(drawn = odDgDrawChildrenWireframe(solid, &draw));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(draw.count(), 1u);
    // The nesting count was left as it was: the next drawing succeeds.
    Draw again;
    EXPECT_TRUE(odDgDrawChildrenWireframe(solid, &again));
    EXPECT_EQ(again.count(), 1u);
  }
}

TEST_F(BodyChildrenDraw, NestedDrawingStopsAtTheDepthCapWithOneWarning)
{
  // Each drawn line draws its body again, as a body nested in itself would:
  // the drawing stops at the cap instead of running as deep as the file.
  for (const bool projection : {false, true})
  {
    SCOPED_TRACE(projection);
    OdSmartPtr<OdDgSolid> solid = add(OdDgSolid::createObject());
    solid->appendChild(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 0).get());
    Draw draw;
    int refused = 0;
    draw.geom.afterPolyline = [&] {
      const bool ok = projection ? odDgDrawProjectionChildren(solid, &draw) : odDgDrawChildrenWireframe(solid, &draw);
      refused += ok ? 0 : 1;
    };
    EXPECT_TRUE(projection ? odDgDrawProjectionChildren(solid, &draw) : odDgDrawChildrenWireframe(solid, &draw));
    EXPECT_EQ(draw.count(), std::size_t(kOdDgBodyMaxNestingDepth));
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(draw.ctx.warnings.size(), 1u);
    EXPECT_NE(draw.ctx.warnings[0].find("nested too deeply"), std::string::npos);

    // The next drawing starts from the top again.
    draw.geom.afterPolyline = nullptr;
    Draw again;
    EXPECT_TRUE(projection ? odDgDrawProjectionChildren(solid, &again) : odDgDrawChildrenWireframe(solid, &again));
    EXPECT_EQ(again.count(), 1u);
    EXPECT_TRUE(again.ctx.warnings.empty());
  }
}
