// View-independent texts and text nodes drawn per viewport turn about their
// origin to face the view: what they draw lies in the view's plane through
// the origin, and a plan view draws them as world drawing does.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "rsc/RscFont.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// A viewport geometry that records into a world recording, model
// transforms included; drawables it is handed draw into the same record.
class ViewportRecording : public OdGiViewportDraw
{
  class Viewport : public OdGiViewport
  {
  public:
    OdGeMatrix3d eyeToModel;
    OdGeMatrix3d getModelToEyeTransform() const override { return eyeToModel.inverse(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return eyeToModel; }
    OdGeMatrix3d getWorldToEyeTransform() const override { return eyeToModel.inverse(); }
    OdGeMatrix3d getEyeToWorldTransform() const override { return eyeToModel; }
    OdGePoint3d getCameraLocation() const override { return OdGePoint3d::kOrigin + getCameraUpVector(); }
    OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
    OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
    OdUInt32 viewportId() const override { return 1; }
    void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
  };
  class Geometry;
  // What the node's texts are drawn through: the same record.
  class WorldDraw : public OdGiWorldDraw
  {
  public:
    Geometry* target = nullptr;
    OdGiWorldGeometry& geometry() const override;
    OdGiGeometry& rawGeometry() const override;
    OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  };
  class Geometry : public OdGiViewportGeometry
  {
  public:
    dgntest::RecordingGeometry inner;
    OdGiWorldDraw* owner = nullptr;
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                  OdGiSelectionMarker m) override
    {
      inner.polyline(n, v, normal, e, m);
    }
    void polygon(OdInt32 n, const OdGePoint3d* v) override { inner.polygon(n, v); }
    void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                     const OdGeVector3d* e) override
    {
      inner.circularArc(a, b, c, t, e);
    }
    void circle(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
    {
      inner.circle(c, r, n, e);
    }
    void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* faces, const OdGiEdgeData* ed,
               const OdGiFaceData* fd, const OdGiVertexData* vd) override
    {
      inner.shell(n, v, size, faces, ed, fd, vd);
    }
    void text(const OdGePoint3d& p, const OdGeVector3d& n, const OdGeVector3d& d, double h, double w, double o,
              const OdString& s) override
    {
      inner.text(p, n, d, h, w, o, s);
    }
    void text(const OdGePoint3d& p, const OdGeVector3d& n, const OdGeVector3d& d, const OdChar* s, OdInt32 len,
              bool raw, const OdGiTextStyle* style) override
    {
      inner.text(p, n, d, s, len, raw, style);
    }
    void pushModelTransform(const OdGeMatrix3d& m) override { inner.pushModelTransform(m); }
    void popModelTransform() override { inner.popModelTransform(); }
    OdGeMatrix3d getModelToWorldTransform() const override { return inner.getModelToWorldTransform(); }
    void draw(const OdGiDrawable* drawable) override
    {
      if (drawable)
        drawable->worldDraw(owner);
    }
  };

public:
  ViewportRecording()
  {
    m_world.target = &m_geometry;
    m_geometry.owner = &m_world;
  }
  OdGiViewport& viewport() const override { return m_viewport; }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  const std::vector<dgntest::DrawnPrimitive>& drawn() const { return m_geometry.inner.drawn; }
  std::size_t openTransforms() const { return m_geometry.inner.transforms.size(); }
  mutable Viewport m_viewport;

private:
  mutable Geometry m_geometry;
  WorldDraw m_world;
};

OdGiWorldGeometry& ViewportRecording::WorldDraw::geometry() const { return *target; }
OdGiGeometry& ViewportRecording::WorldDraw::rawGeometry() const { return *target; }

// The front view: eye X along model X, eye Y along model Z, eye Z toward
// the viewer along -Y.
OdGeMatrix3d frontView()
{
  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kZAxis, -OdGeVector3d::kYAxis);
  return m;
}

class DgTextViewport : public DgnV8FilesFixture
{
protected:
  // Every drawn point lies in the plane through `origin` normal to `n`.
  static void expectInPlane(const ViewportRecording& draw, const OdGePoint3d& origin, const OdGeVector3d& n)
  {
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      for (const OdGePoint3d& q : p.points)
        EXPECT_NEAR(0.0, (q - origin).dotProduct(n), 1e-6);
  }
};
} // namespace

TEST_F(DgTextViewport, ViewIndependentTextsAndNodesFaceTheView)
{
  odDgInitRscFontClass();
  int texts = 0, nodes = 0;
  bool stoodUp = false;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->is3d() || (e->getElementType() != 17 && e->getElementType() != 7))
        return;
      const bool isNode = e->getElementType() == 7;
      if ((isNode ? nodes : texts) >= 3)
        return;
      const OdGePoint3d origin = isNode ? dynamic_cast<OdDgTextNodeElement&>(*e).getOrigin()
                                        : dynamic_cast<OdDgTextElement&>(*e).getOrigin();
      // A plan view draws as the world does.
      dgntest::RecordingDraw world;
      e->worldDraw(&world);
      if (world.drawn().empty())
        return;
      ViewportRecording plan;
      e->viewportDraw(&plan);
      EXPECT_EQ(0u, plan.openTransforms());
      ASSERT_EQ(world.drawn().size(), plan.drawn().size());
      for (std::size_t i = 0; i < world.drawn().size(); ++i)
        for (std::size_t k = 0; k < world.drawn()[i].points.size(); ++k)
          EXPECT_TRUE(world.drawn()[i].points[k].distanceTo(plan.drawn()[i].points[k]) < 1e-9);

      // The front view: the plan's drawing stands up in the plane y = origin.y.
      ViewportRecording front;
      front.m_viewport.eyeToModel = frontView();
      e->viewportDraw(&front);
      EXPECT_EQ(0u, front.openTransforms());
      ASSERT_EQ(world.drawn().size(), front.drawn().size());
      expectInPlane(front, origin, OdGeVector3d::kYAxis);
      // Each point turns about the origin: its rise over the baseline plane
      // becomes its height above the origin.
      for (std::size_t i = 0; i < world.drawn().size(); ++i)
      {
        ASSERT_EQ(world.drawn()[i].points.size(), front.drawn()[i].points.size());
        for (std::size_t k = 0; k < world.drawn()[i].points.size(); ++k)
        {
          const OdGeVector3d d = world.drawn()[i].points[k] - origin;
          const OdGePoint3d want = origin + OdGeVector3d(d.x, -d.z, d.y);
          EXPECT_LT(front.drawn()[i].points[k].distanceTo(want), 1e-6 * (1.0 + d.length()));
          stoodUp = stoodUp || std::fabs(d.y) > 1e-6;
        }
      }
      ++(isNode ? nodes : texts);
    });
  }
  EXPECT_GT(texts, 0);
  EXPECT_GT(nodes, 0);
  // Some drawing rose above its baseline, so the turn was seen.
  EXPECT_TRUE(stoodUp);
}
