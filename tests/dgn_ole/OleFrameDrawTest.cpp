// Drawing: the extents box, the outline and the rectangle handed to the
// handler in each view mode, the placeholder of a sink that cannot let the
// object paint, and a frame without bytes drawn as a cell.
#include "OleFrameKit.h"

#include <cmath>

using namespace oletest;

namespace
{
const std::vector<OdGePoint2d> kRect = {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 2), OdGePoint2d(0, 2)};

void expectNear(const OdGePoint3d& a, const OdGePoint3d& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

void expectNear(const OdGeVector3d& a, const OdGeVector3d& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class OleFrameDraw : public OleModel
{
protected:
  OdDgOle2Frame2dPtr frameWithBytes()
  {
    OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
    f->setObjectWidth(4);
    f->setObjectHeight(2);
    EXPECT_EQ(setBytes(*f, {1, 2, 3, 4}), eOk);
    return f;
  }
};
} // namespace

TEST_F(OleFrameDraw, ExtentsAreTheFrameRectangle)
{
  OdDgOle2Frame2dPtr f = frameWithBytes();
  KeepingDraw draw(kOdGiForExtents);
  EXPECT_TRUE(f->subWorldDraw(&draw));
  ASSERT_EQ(draw.kept.extents.size(), 2u);
  expectNear(draw.kept.extents[0], OdGePoint3d(0, 0, 0));
  expectNear(draw.kept.extents[1], OdGePoint3d(4, 2, 0));
}

TEST_F(OleFrameDraw, ViewModesPlaceTheObject)
{
  struct Case
  {
    OdDgOle2Frame::ViewRotationMode mode;
    double viewTurn;   // the view's rotation about its direction
    OdGePoint3d origin;
    OdGeVector3d u, v;
  };
  const Case cases[] = {
    {OdDgOle2Frame::kRotateWithElement, 0.0, OdGePoint3d(0, 0, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0)},
    {OdDgOle2Frame::kFaceViewer, 0.0, OdGePoint3d(0, 0, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0)},
    // In a view turned a quarter, the object stays centred on the cell
    // origin with its edges along the view's axes.
    {OdDgOle2Frame::kFaceViewer, M_PI / 2, OdGePoint3d(1, 3, 0), OdGeVector3d(0, -4, 0), OdGeVector3d(2, 0, 0)},
    // The box around the turned frame is 2 wide and 4 high in the view.
    {OdDgOle2Frame::kViewAlignedBox, M_PI / 2, OdGePoint3d(0, 2, 0), OdGeVector3d(0, -2, 0), OdGeVector3d(4, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.viewTurn);
    SetUp();
    OdDgOle2Frame2dPtr f = frameWithBytes();
    f->setViewRotationMode(c.mode);
    KeepingDraw world;
    // With bytes the world drawing hands over to the viewport drawing.
    EXPECT_FALSE(f->subWorldDraw(&world));
    KeepingDraw draw;
    draw.view.modelToEye = OdGeMatrix3d::rotation(c.viewTurn, OdGeVector3d::kZAxis);
    f->subViewportDraw(&draw);
    ASSERT_EQ(draw.kept.owners.size(), 1u);
    const KeepingGeometry::Owner& o = draw.kept.owners.front();
    expectNear(o.origin, c.origin);
    expectNear(o.u, c.u);
    expectNear(o.v, c.v);
    EXPECT_EQ(o.drawable, f->getItemHandler().get());
    ASSERT_EQ(draw.kept.polylines.size(), 1u);
    const std::vector<OdGePoint3d>& outline = draw.kept.polylines.front();
    ASSERT_EQ(outline.size(), 5u);
    expectNear(outline[0], c.origin);
    expectNear(outline[2], c.origin + c.u + c.v);
    expectNear(outline[4], c.origin);
  }
}

TEST_F(OleFrameDraw, ASinkThatCannotPaintDrawsThePlaceholder)
{
  class PlainSink : public KeepingGeometry
  {
  public:
    void ownerDraw(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiDrawable* d,
                   bool dc, bool clip) override
    {
      OdGiViewportGeometry::ownerDraw(origin, u, v, d, dc, clip);
    }
  };
  PlainSink sink;
  sink.ownerDraw(OdGePoint3d(1, 1, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0), nullptr, false, false);
  // The outline and both diagonals.
  ASSERT_EQ(sink.polylines.size(), 3u);
  EXPECT_EQ(sink.polylines[0].size(), 5u);
  expectNear(sink.polylines[1][1], OdGePoint3d(5, 3, 0));
  expectNear(sink.polylines[2][0], OdGePoint3d(5, 1, 0));
  expectNear(sink.polylines[2][1], OdGePoint3d(1, 3, 0));
}

TEST_F(OleFrameDraw, WithoutBytesTheFrameDrawsAsACell)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  KeepingDraw world;
  EXPECT_TRUE(f->subWorldDraw(&world));
  KeepingDraw view;
  f->subViewportDraw(&view);
  // The outline alone: there is no object to hand over.
  EXPECT_EQ(view.kept.polylines.size(), 1u);
  EXPECT_TRUE(view.kept.owners.empty());
}
