// DGN OLE frames into the drawing: the embedded object's bytes, the draw
// aspect, the position rectangle and the signed rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OdDbEntities.h"
#include "OdFlatMemStream.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "SharedCellsFixtures.h"
#include "geometry/DgLinearElements.h"
#include "ole/DgOle2Frame.h"
#include "ole/DgnOleImport.h"
#include "support/DgnImportSupport.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kDegree = M_PI / 180.0;

// Tests build a DGN frame, run its importer with `owner` as the target, and compare the resulting
// OdDbOle2Frame with values read from the DGN frame or worked out by hand. The two helpers for
// rotation and position are also called directly, so a wrong placement can be told from a wrong
// angle.
class OleFrameImport : public sharedcellstest::SharedCellFixture
{
protected:
  // A 2D frame around the cell origin `centre`, 40 wide and 20 high, of an
  // object 20 x 10.
  OdDgOle2Frame2dPtr frame2d(const OdGePoint3d& centre, const std::vector<OdUInt8>& bytes)
  {
    OdDgOle2Frame2dPtr f = add(OdDgOle2Frame2dPtr(OdDgOle2Frame2d::createObject()));
    f->setOrigin(centre);
    // The shape is the frame's outline, with the first corner repeated to close it. An outline of
    // 40 x 20 around an object of 20 x 10 gives a scale of 2 in both directions, so a test can
    // notice an import that uses the object size without the scale.
    OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(centre.x - 20, centre.y - 10), OdGePoint2d(centre.x + 20, centre.y - 10),
                                 OdGePoint2d(centre.x + 20, centre.y + 10), OdGePoint2d(centre.x - 20, centre.y + 10),
                                 OdGePoint2d(centre.x - 20, centre.y - 10)})
      shape->addVertex(p);
    f->add(shape.get());
    f->setObjectWidth(20);
    f->setObjectHeight(10);
    // With no bytes setOleData is not called and the frame has no item handler, the state the last
    // test needs.
    if (!bytes.empty())
    {
      OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::create(bytes.data(), bytes.size());
      EXPECT_EQ(f->setOleData(OdUInt32(bytes.size()), *in), eOk);
    }
    return f;
  }
};

TEST_F(OleFrameImport, FrameBecomesAnOleFrameWithItsObjectAndRectangle)
{
  std::vector<OdUInt8> bytes(300);
  // The pattern starts 3, 10, 17 and runs through all 256 byte values before it repeats, so lost,
  // shifted or swapped bytes show up in the comparison. With 300 bytes it also covers the wrap
  // past 255.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = OdUInt8(i * 7 + 3);
  OdDgOle2Frame2dPtr f = frame2d(OdGePoint3d(50, 60, 0), bytes);
  const OdGePoint3d o = f->getFrameOrigin();
  // The size in the drawing is object size times scale, here 20 * 2 = 40 and 10 * 2 = 20. It is
  // asserted first because the corners expected below are built on it.
  const double w = f->getObjectWidth() * f->getHorizontalScale();
  const double h = f->getObjectHeight() * f->getVerticalScale();
  ASSERT_NEAR(w, 40, 1e-9);
  ASSERT_NEAR(h, 20, 1e-9);
  ole2Frame2dImporter()->convertElement(f.get(), owner.get());
  const auto frames = entitiesOf<OdDbOle2Frame>();
  ASSERT_EQ(frames.size(), 1u);
  const OdDbOle2Frame* ole = frames[0].get();
  EXPECT_EQ(ole->data(), bytes);
  EXPECT_EQ(ole->drawAspect(), f->getDrawAspect());
  EXPECT_EQ(ole->drawAspect(), 1);
  EXPECT_EQ(ole->rotation(), 0.0);
  const OdDbOle2Frame::Rectangle r = ole->position();
  // The frame origin is the lower left corner and not the cell origin: a centre of (50, 60) less
  // half of 40 x 20 gives (30, 50), and the other corners follow from the width and height.
  EXPECT_TRUE(r.lowerLeft.isEqualTo(OdGePoint3d(o.x, o.y, 0)));
  EXPECT_TRUE(r.lowerLeft.isEqualTo(OdGePoint3d(30, 50, 0)));
  EXPECT_TRUE(r.lowerRight.isEqualTo(OdGePoint3d(70, 50, 0)));
  EXPECT_TRUE(r.upperRight.isEqualTo(OdGePoint3d(70, 70, 0)));
  EXPECT_TRUE(r.upperLeft.isEqualTo(OdGePoint3d(30, 70, 0)));
  EXPECT_TRUE(ole->upperLeft().isEqualTo(r.upperLeft));
  EXPECT_TRUE(ole->lowerRight().isEqualTo(r.lowerRight));
}

TEST_F(OleFrameImport, DrawAspectOfTheFrameIsKept)
{
  OdDgOle2Frame2dPtr f = frame2d(OdGePoint3d(0, 0, 0), std::vector<OdUInt8>(10, 0x5A));
  // The aspect is set through this word and read back before the import. The value 4 differs from
  // the 1 of an untouched frame, so an importer writing a constant 1 would fail here.
  f->setOleWord3(4);
  ASSERT_EQ(f->getDrawAspect(), 4);
  ole2Frame2dImporter()->convertElement(f.get(), owner.get());
  const auto frames = entitiesOf<OdDbOle2Frame>();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->drawAspect(), 4);
}

TEST_F(OleFrameImport, ThreeDFrameKeepsTheHeightOfItsOrigin)
{
  OdDgOle2Frame3dPtr f = add(OdDgOle2Frame3dPtr(OdDgOle2Frame3d::createObject()));
  f->setOrigin(OdGePoint3d(50, 60, 7));
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(30, 50, 7), OdGePoint3d(70, 50, 7), OdGePoint3d(70, 70, 7),
                               OdGePoint3d(30, 70, 7), OdGePoint3d(30, 50, 7)})
    shape->addVertex(p);
  f->add(shape.get());
  f->setObjectWidth(40);
  f->setObjectHeight(20);
  const std::vector<OdUInt8> bytes(20, 0x11);
  OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::create(bytes.data(), bytes.size());
  ASSERT_EQ(f->setOleData(OdUInt32(bytes.size()), *in), eOk);
  const OdGePoint3d o = f->getFrameOrigin();
  ole2Frame3dImporter()->convertElement(f.get(), owner.get());
  const auto frames = entitiesOf<OdDbOle2Frame>();
  ASSERT_EQ(frames.size(), 1u);
  const OdDbOle2Frame::Rectangle r = frames[0]->position();
  // The origin carries the height 7, and the four corners must share it; a rectangle built from x
  // and y alone would drop to 0.
  EXPECT_TRUE(r.lowerLeft.isEqualTo(o));
  EXPECT_NEAR(o.z, 7.0, 1e-9);
  for (const OdGePoint3d& p : {r.lowerLeft, r.lowerRight, r.upperLeft, r.upperRight})
    EXPECT_NEAR(p.z, o.z, 1e-9);
  EXPECT_NEAR(r.lowerRight.distanceTo(r.lowerLeft), f->getObjectWidth() * f->getHorizontalScale(), 1e-9);
  EXPECT_EQ(frames[0]->data(), bytes);
}

TEST_F(OleFrameImport, TheTurnKeepsItsSign)
{
  // 30 and 150 degrees have the same sine, 30 and -30 the same cosine, so these angles pass
  // together only when both parts of the X direction are used.
  for (double degrees : {0.0, 30.0, -30.0, 150.0, -150.0, 90.0})
  {
    SCOPED_TRACE(degrees);
    const double a = degrees * kDegree;
    OdDgOle2Frame2dPtr flat = OdDgOle2Frame2d::createObject();
    ASSERT_EQ(flat->setTransformation(OdGeMatrix3d::rotation(a, OdGeVector3d::kZAxis), false), eOk);
    EXPECT_NEAR(getOleFrameRotation(flat.get()), a, 1e-12);
    // A 3D frame tilted about its own X axis turns as its X direction does.
    OdDgOle2Frame3dPtr tilted = OdDgOle2Frame3d::createObject();
    // The tilt on the right acts first and leaves the X axis where it is; the turn about Z then
    // moves it to (cos a, sin a, 0). The tilt of 0.7 must therefore not show in the result.
    ASSERT_EQ(tilted->setTransformation(OdGeMatrix3d::rotation(a, OdGeVector3d::kZAxis) *
                                            OdGeMatrix3d::rotation(0.7, OdGeVector3d::kXAxis),
                                        false),
              eOk);
    EXPECT_NEAR(getOleFrameRotation(tilted.get()), a, 1e-12);
  }
  // 330 degrees is -30.
  OdDgOle2Frame2dPtr past = OdDgOle2Frame2d::createObject();
  // The result lies within half a turn to either side, so 330 degrees comes back as 330 - 360 =
  // -30.
  ASSERT_EQ(past->setTransformation(OdGeMatrix3d::rotation(330 * kDegree, OdGeVector3d::kZAxis), false), eOk);
  EXPECT_NEAR(getOleFrameRotation(past.get()), -30 * kDegree, 1e-12);
  // An X direction standing straight up has no turn about Z.
  OdDgOle2Frame3dPtr up = OdDgOle2Frame3d::createObject();
  // After a quarter turn about Y the X direction has no Y part and an X part no larger than
  // rounding. The expected value is exactly 0, not some angle made from that remainder.
  ASSERT_EQ(up->setTransformation(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kYAxis), false), eOk);
  EXPECT_EQ(getOleFrameRotation(up.get()), 0.0);
}

// A frame turned below the X axis stays below it in the drawing: the
// drawing frame takes the signed turn and its rectangle turns with it.
TEST_F(OleFrameImport, AFrameTurnedClockwiseIsPlacedClockwise)
{
  OdDgOle2Frame2dPtr f = frame2d(OdGePoint3d(50, 60, 0), std::vector<OdUInt8>(16, 0x33));
  // The turn is stored alone: the members keep their places.
  ASSERT_EQ(f->setTransformation(OdGeMatrix3d::rotation(-30 * kDegree, OdGeVector3d::kZAxis), false), eOk);
  ASSERT_NEAR(getOleFrameRotation(f.get()), -30 * kDegree, 1e-9);
  const OdGePoint3d o = getOleFramePosition(f.get());
  EXPECT_TRUE(o.isEqualTo(f->getFrameOrigin()));
  ole2Frame2dImporter()->convertElement(f.get(), owner.get());
  const auto frames = entitiesOf<OdDbOle2Frame>();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NEAR(frames[0]->rotation(), -30 * kDegree, 1e-9);
  const OdDbOle2Frame::Rectangle r = frames[0]->position();
  EXPECT_TRUE(r.lowerLeft.isEqualTo(o));
  // The lower edge runs down to the right.
  EXPECT_LT(r.lowerRight.y, r.lowerLeft.y);
  EXPECT_GT(r.lowerRight.x, r.lowerLeft.x);
}

TEST_F(OleFrameImport, FrameWithoutAnObjectLeavesNoTrace)
{
  OdDgOle2Frame2dPtr f = frame2d(OdGePoint3d(5, 5, 0), {});
  ASSERT_TRUE(f->getOleItemHandler().isNull());
  // entities() looks at every kind of entity in the target, so a placeholder of another class
  // would be noticed as well as an empty OLE frame.
  ole2Frame2dImporter()->runImport(f.get(), owner.get());
  EXPECT_TRUE(entities().empty());
}
} // namespace
