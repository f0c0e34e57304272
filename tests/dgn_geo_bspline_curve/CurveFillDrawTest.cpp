// Closed curves filled where the drawing shows fills, drawn by their
// gradient when they have one, and control polygons whose poles take the
// weight the drawing context counts in.
#include "CurveFixtures.h"

#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgGradientFill.h"
#include "models/DgViewClasses.h"
#include "OdRxObjectImpl.h"

using namespace bsctest;

namespace
{
class Screen : public OdGiContextForDgDatabase
{
};
class Print : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
class Other : public OdGiDefaultContext
{
};

std::size_t kindCount(const dgntest::RecordingDraw& draw, const char* kind)
{
  std::size_t n = 0;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    n += p.kind == kind;
  return n;
}

// Traits that keep every weight they are given.
class WeightTraits : public KeepingTraits
{
public:
  void setLineWeight(int w) override
  {
    weights.push_back(w);
    KeepingTraits::setLineWeight(w);
  }
  std::vector<int> weights;
};

// A drawing through a given context (null: a drawing of another kind).
class ContextDraw : public dgntest::RecordingDraw
{
public:
  ContextDraw(OdGiContext* context, OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen), ctx(context)
  {
    setDeviation(1e-3);
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx;
  mutable WeightTraits traits;
};

class CurveFillDraw : public CurveInDatabase
{
protected:
  void closedSquare()
  {
    ASSERT_EQ(curve->setControlPoints(3, false, true, pts3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
                                      OdGeKnotVector(), OdGeDoubleArray()),
              eOk);
  }
  OdSmartPtr<Screen> screen{new OdRxObjectImpl<Screen>(), kOdRxAttach};
  OdSmartPtr<Print> print{new OdRxObjectImpl<Print>(), kOdRxAttach};
};
} // namespace

TEST_F(CurveFillDraw, TheFillColourFillsOnlyWhereTheDrawingShowsFills)
{
  closedSquare();
  screen->setDatabase(db.get());
  OdSmartPtr<OdDgView> view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setViewFlag(16, false);

  struct Case
  {
    const char* what;
    OdGiContext* context;
    bool hideFills;
    OdGiRegenType regen;
    bool filled;
  };
  const Case cases[] = {
      {"a DGN drawing showing fills", screen.get(), false, kOdGiStandardDisplay, true},
      {"a DGN view hiding fills", screen.get(), true, kOdGiStandardDisplay, false},
      {"a drawing of another kind", nullptr, false, kOdGiStandardDisplay, false},
      // Shaded and rendered views fill closed curves whatever the switch.
      {"a shaded view hiding fills", screen.get(), true, kOdGiHideOrShadeCommand, true},
      {"a render without a DGN context", nullptr, false, kOdGiRenderCommand, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    screen->setView(c.hideFills ? view->elementId() : OdDgElementId());
    ContextDraw draw(c.context, c.regen);
    draw.traits.flags = 0x8000;
    curve->worldDraw(&draw);
    EXPECT_EQ(kindCount(draw, "shell"), 1u);
    if (c.filled)
    {
      ASSERT_EQ(draw.traits.fillsSet.size(), 2u);
      EXPECT_EQ(draw.traits.fillsSet[0], kOdGiFillAlways);
      EXPECT_EQ(draw.traits.fill, kOdGiFillNever);
    }
    else
      EXPECT_TRUE(draw.traits.fillsSet.empty());
  }
}

TEST_F(CurveFillDraw, AGradientFillStandsForTheClosedCurve)
{
  closedSquare();
  KeepingDraw plain;
  curve->worldDraw(&plain);
  const std::size_t withoutGradient = plain.drawn().size();
  ASSERT_EQ(withoutGradient, 1u);
  // The curve's own shell: one face through every sampled point.
  ASSERT_FALSE(plain.drawn()[0].faces.empty());
  EXPECT_EQ(plain.drawn()[0].faces[0], OdInt32(plain.drawn()[0].points.size()));

  OdDgGradientFill gradient;
  ASSERT_TRUE(curve->setGradientFill(gradient, true));
  KeepingDraw draw;
  curve->worldDraw(&draw);
  // One shell of the gradient's triangles over the outline and nothing of
  // the curve itself.
  ASSERT_EQ(draw.drawn().size(), 1u);
  EXPECT_EQ(draw.drawn()[0].kind, "shell");
  ASSERT_FALSE(draw.drawn()[0].faces.empty());
  EXPECT_EQ(draw.drawn()[0].faces[0], 3);
  EXPECT_EQ(draw.drawn()[0].faces.size() % 4, 0u);
  EXPECT_GT(draw.drawn()[0].faces.size(), 4u);
  // Whatever fill the gradient's shell took is put back.
  EXPECT_EQ(draw.traits.fill, plain.traits.fill);

  // An open curve has no area for a gradient.
  ASSERT_EQ(curve->setControlPoints(3, false, false, pts3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  KeepingDraw open;
  curve->worldDraw(&open);
  ASSERT_EQ(open.drawn().size(), 1u);
  EXPECT_EQ(open.drawn()[0].kind, "nurbs");
}

TEST_F(CurveFillDraw, PolesTakeTheWeightOfTheContextsWeights)
{
  ASSERT_EQ(curve->setControlPoints(3, false, false, pts3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  curve->setPolygonDisplayFlag(true);
  struct Case
  {
    const char* what;
    OdGiContext* context;
    std::vector<int> weights;
  };
  OdSmartPtr<Other> other{new OdRxObjectImpl<Other>(), kOdRxAttach};
  const Case cases[] = {
      {"a DGN screen context: weight numbers", screen.get(), {5, 3}},
      {"a print context: line weights", print.get(), {50, 3}},
      {"another context", other.get(), {50, 3}},
      {"no context: the weight stays", nullptr, {3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ContextDraw draw(c.context);
    draw.traits.weight = 3;
    curve->worldDraw(&draw);
    EXPECT_EQ(draw.traits.weights, c.weights);
    EXPECT_EQ(draw.traits.weight, 3);
    EXPECT_EQ(kindCount(draw, "polyline"), 4u);
  }
}

// The stroke of a closed curve follows the drawing's deviation in the
// curve's own units: drawn through a model transform that shrinks it ten
// times, it is stroked as finely as at a tenth of the deviation untransformed.
TEST_F(CurveFillDraw, StrokesFollowTheDeviationScaledByTheModelTransform)
{
  ASSERT_EQ(curve->setControlPoints(4, false, true,
                                    pts3({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {-10, 20, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  auto shellSize = [&](double deviation, double scale) {
    ContextDraw draw(nullptr);
    draw.setDeviation(deviation);
    if (scale != 1.0)
      draw.geometry().pushModelTransform(OdGeMatrix3d::scaling(scale));
    curve->worldDraw(&draw);
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      if (p.kind == "shell")
        return p.points.size();
    return std::size_t(0);
  };
  const std::size_t coarse = shellSize(0.1, 1.0);
  const std::size_t fine = shellSize(0.01, 1.0);
  ASSERT_GT(coarse, 0u);
  ASSERT_GT(fine, coarse);
  EXPECT_EQ(shellSize(0.1, 0.1), fine);
  EXPECT_EQ(shellSize(1.0, 1.0), shellSize(0.1, 10.0));
}
