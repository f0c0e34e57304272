// The frame rectangle: read from the shape child, kept under moves,
// rotations, scaling, transformations, unit scaling and conversion to the
// other dimension, and rebuilt when a frame without a shape gets bytes.
#include "OleFrameKit.h"

#include <cmath>

#include "OdGeExtents3d.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "elements/DgUnitDefinition.h"
#include "text/DgTextTransform.h"

using namespace oletest;

namespace
{
const std::vector<OdGePoint2d> kRect = {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 2), OdGePoint2d(0, 2)};

std::vector<OdGePoint3d> shapePoints(const OdDgCellHeaderElement& cell)
{
  std::vector<OdGePoint3d> out;
  for (const OdDgElementPtr& e : cell.members(true))
  {
    if (const OdDgShape2d* s = dynamic_cast<const OdDgShape2d*>(e.get()))
      for (OdUInt32 i = 0; i < s->getVerticesCount(); ++i)
        out.push_back(OdGePoint3d(s->getVertexAt(i).x, s->getVertexAt(i).y, 0));
    if (const OdDgShape3d* s = dynamic_cast<const OdDgShape3d*>(e.get()))
      for (OdUInt32 i = 0; i < s->getVerticesCount(); ++i)
        out.push_back(s->getVertexAt(i));
  }
  return out;
}

void expectNear(const OdGePoint3d& a, const OdGePoint3d& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class OleFrameGeometry : public OleModel
{
};
} // namespace

TEST_F(OleFrameGeometry, TheShapeGivesSizeRotationAndFrameOrigin)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  expectNear(f->getFrameOrigin(), OdGePoint3d(0, 0, 0));
  EXPECT_NEAR(f->frameWidth(), 4.0, 1e-12);
  EXPECT_NEAR(f->frameHeight(), 2.0, 1e-12);
  EXPECT_NEAR(f->localRotation2d(), 0.0, 1e-12);
  EXPECT_NEAR(f->getFrameRotation(), 0.0, 1e-12);

  // The first edge along y: a quarter turn, and another from the cell.
  OdDgOle2Frame2dPtr g = frame2d({OdGePoint2d(0, 0), OdGePoint2d(0, 4), OdGePoint2d(-2, 4), OdGePoint2d(-2, 0)},
                                 OdGePoint3d(-1, 2, 0));
  g->loadFrameData(false);
  EXPECT_NEAR(g->localRotation2d(), M_PI / 2, 1e-12);
  static_cast<OdDgCellHeaderElement&>(*g).setTransformation(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis),
                                                           false);
  EXPECT_NEAR(g->getFrameRotation(), M_PI, 1e-9);
}

TEST_F(OleFrameGeometry, SettingWhatIsThereChangesNothing)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  const std::vector<OdGePoint3d> before = shapePoints(*f);
  f->setFrameRotation(f->getFrameRotation());
  f->setFrameOrigin(f->getFrameOrigin());
  EXPECT_EQ(shapePoints(*f), before);
  expectNear(f->getOrigin(), OdGePoint3d(2, 1, 0));
}

TEST_F(OleFrameGeometry, MovesAndRotationsCarryTheWholeFrame)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  f->setFrameOrigin(OdGePoint3d(10, 20, 0));
  expectNear(f->getFrameOrigin(), OdGePoint3d(10, 20, 0));
  expectNear(f->getOrigin(), OdGePoint3d(12, 21, 0));
  expectNear(shapePoints(*f)[2], OdGePoint3d(14, 22, 0));

  f->setFrameRotation(M_PI / 2);
  EXPECT_NEAR(f->getFrameRotation(), M_PI / 2, 1e-9);
  // Turned about the frame origin: the far corner now lies up and left.
  expectNear(f->getFrameOrigin(), OdGePoint3d(10, 20, 0));
  expectNear(shapePoints(*f)[2], OdGePoint3d(8, 24, 0));

  // Moving the cell origin moves the shapes alone.
  OdDgOle2Frame2dPtr g = frame2d(kRect, OdGePoint3d(2, 1, 0));
  ASSERT_EQ(g->setOrigin(OdGePoint3d(3, 1, 0)), eOk);
  expectNear(shapePoints(*g)[0], OdGePoint3d(1, 0, 0));
  EXPECT_TRUE(g->isGeometryValid());
}

TEST_F(OleFrameGeometry, ScaleStretchesFromTheFrameOrigin)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  f->setObjectWidth(4);
  f->setObjectHeight(2);
  EXPECT_NEAR(f->getScaleX(), 1.0, 1e-12);
  f->setScale(2, 2);
  EXPECT_NEAR(f->frameWidth(), 8.0, 1e-12);
  EXPECT_NEAR(f->frameHeight(), 4.0, 1e-12);
  expectNear(f->getFrameOrigin(), OdGePoint3d(0, 0, 0));
  expectNear(f->getOrigin(), OdGePoint3d(4, 2, 0));
  const std::vector<OdGePoint3d> pts = shapePoints(*f);
  expectNear(pts[0], OdGePoint3d(0, 0, 0));
  expectNear(pts[1], OdGePoint3d(8, 0, 0));
  expectNear(pts[2], OdGePoint3d(8, 4, 0));
  expectNear(pts[3], OdGePoint3d(0, 4, 0));
  EXPECT_NEAR(f->getScaleX(), 2.0, 1e-12);
}

TEST_F(OleFrameGeometry, UniformScaleTriplesTheFrame)
{
  // 2D: the object extents stay; 3D: they follow, the modified mark as it was.
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  ASSERT_EQ(f->transformBy(OdGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_NEAR(f->frameWidth(), 12.0, 1e-9);
  EXPECT_NEAR(f->frameHeight(), 6.0, 1e-9);
  EXPECT_EQ(f->getObjectWidth(), 1.0);
  expectNear(f->getFrameOrigin(), OdGePoint3d(0, 0, 0));

  OdDgOle2Frame3dPtr g = frame3d({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 2, 0), OdGePoint3d(0, 2, 0)},
                                 OdGePoint3d(2, 1, 0));
  const bool modified = g->isPropertiesModified();
  ASSERT_EQ(g->transformBy(OdGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_NEAR(g->frameWidth(), 12.0, 1e-9);
  EXPECT_NEAR(g->getObjectWidth(), 3.0, 1e-9);
  EXPECT_NEAR(g->getObjectHeight(), 3.0, 1e-9);
  EXPECT_EQ(g->isPropertiesModified(), modified);
}

TEST_F(OleFrameGeometry, ThreeDimensionalRotationComesFromPerpendicularEdges)
{
  struct Case
  {
    const char* what;
    std::vector<OdGePoint3d> corners;
    OdGeVector3d x;   // the frame's x direction rotated back out
  };
  const Case cases[] = {
    {"upright", {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 4, 0), OdGePoint3d(0, 4, 2), OdGePoint3d(0, 0, 2)},
     OdGeVector3d(0, 1, 0)},
    {"not perpendicular", {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(5, 2, 0), OdGePoint3d(1, 2, 0)},
     OdGeVector3d(1, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetUp();
    OdDgOle2Frame3dPtr f = frame3d(c.corners, OdGePoint3d());
    const OdGeQuaternion q = f->getFrameRotation();
    const OdGeVector3d x = odDgRotateByQuaternion(q, OdGeVector3d::kXAxis);
    EXPECT_NEAR(x.x, c.x.x, 1e-9);
    EXPECT_NEAR(x.y, c.x.y, 1e-9);
    EXPECT_NEAR(x.z, c.x.z, 1e-9);
  }
  // Setting a rotation makes the frame answer it.
  OdDgOle2Frame3dPtr f = frame3d({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 2, 0), OdGePoint3d(0, 2, 0)},
                                 OdGePoint3d(2, 1, 0));
  const OdGeQuaternion turn(std::cos(M_PI / 4), 0, 0, std::sin(M_PI / 4));
  f->setFrameRotation(turn);
  EXPECT_TRUE(f->getFrameRotation().isEqualTo(turn, OdGeTol(1e-9)));
}

TEST_F(OleFrameGeometry, AFrameWithoutAShapeGetsOneWithItsBytes)
{
  for (const bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    SetUp();
    OdDgElementPtr e;
    if (threeD)
      e = frame3d({}, OdGePoint3d(2, 1, 0));
    else
      e = frame2d({}, OdGePoint3d(2, 1, 0));
    OdDgOle2Frame* f = odDgOle2Frame(e.get());
    f->setObjectWidth(4);
    f->setObjectHeight(2);
    ASSERT_EQ(setBytes(*f, {1, 2, 3}), eOk);
    const std::vector<OdGePoint3d> pts = shapePoints(static_cast<OdDgCellHeaderElement&>(*e));
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.front(), pts.back());
    // The cached size was 1 by 1 about the cell origin.
    expectNear(pts[0], OdGePoint3d(1.5, 0.5, 0));
    expectNear(pts[2], OdGePoint3d(2.5, 1.5, 0));
  }
}

TEST_F(OleFrameGeometry, ConversionToTheOtherDimensionKeepsFrameAndBytes)
{
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  const std::vector<OdUInt8> bytes = patternBytes(130871);
  ASSERT_EQ(setBytes(*f, bytes), eOk);
  f->setOleWord6(12);
  OdDgElementPtr three = f->convertTo3d();
  ASSERT_TRUE(three.get());
  ASSERT_TRUE(three->isKindOf(OdDgOle2Frame3d::desc()));
  const OdDgOle2Frame3d& g = static_cast<const OdDgOle2Frame3d&>(*three);
  EXPECT_EQ(bytesOf(g), bytes);
  EXPECT_EQ(g.getOleWord6(), 12);
  expectNear(g.getFrameOrigin(), OdGePoint3d(0, 0, 0));
  EXPECT_NEAR(g.frameWidth(), 4.0, 1e-9);

  OdDgElementPtr two = g.convertTo2d();
  ASSERT_TRUE(two.get());
  ASSERT_TRUE(two->isKindOf(OdDgOle2Frame2d::desc()));
  EXPECT_EQ(bytesOf(*odDgOle2Frame(two.get())), bytes);
}

TEST_F(OleFrameGeometry, UnitScalingFollowsTheMasterUnit)
{
  // 3D: the object extents scale with the units.
  OdDgOle2Frame3dPtr g = frame3d({}, OdGePoint3d());
  g->setObjectWidth(10);
  ASSERT_EQ(g->applyUnitScale(2.5), eOk);
  EXPECT_NEAR(g->getObjectWidth(), 25.0, 1e-9);
  // 2D: the unit factor comes from the model's master unit.
  struct Case
  {
    double numerator, denominator, factor;
  };
  const Case cases[] = {{100000.0, 1.0, 1.0}, {1000.0, 1.0, 100.0}, {2000.0, 3.0, 150.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.numerator);
    SetUp();
    UnitDefinition unit = model->getMasterUnit();
    unit.numerator = c.numerator;
    unit.denominator = c.denominator;
    model->setMasterUnit(unit);
    OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
    f->setObjectWidth(200);
    ASSERT_EQ(f->applyUnitScale(1.0), eOk);
    EXPECT_NEAR(f->unitFactor(), c.factor, 1e-9);
    EXPECT_NEAR(f->getObjectWidth(), 200.0 / c.factor, 1e-9);
  }
}

TEST_F(OleFrameGeometry, AChangeOfTheModelsMasterUnitReachesTheUnitFactor)
{
  // The model works in master units: a new master unit rescales the
  // content as a transform, and the 2D frame's unit factor and scale
  // follow the new unit.
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  f->setObjectWidth(2);
  f->setObjectHeight(1);
  f->getFrameOrigin();
  const double factorBefore = f->unitFactor();
  const double scaleBefore = f->getScaleX();
  const double raw = f->getObjectWidth() * factorBefore;
  UnitDefinition unit = model->getMasterUnit();
  unit.numerator = 2000.0;
  unit.denominator = 3.0;
  model->setMasterUnit(unit);
  const double factor = 100000.0 / 2000.0 * 3.0;
  ASSERT_GT(std::fabs(factor - factorBefore), 1e-6);
  EXPECT_NEAR(f->unitFactor(), factor, 1e-9);
  const std::vector<OdGePoint3d> pts = shapePoints(*f);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_NEAR(f->frameWidth(), pts[0].distanceTo(pts[1]), 1e-9);
  // The displayed size over the raw object size, in the new unit's factor.
  EXPECT_NEAR(f->getScaleX(), f->frameWidth() / raw * factor, 1e-9);
  EXPECT_GT(std::fabs(f->getScaleX() - scaleBefore), 1e-9);
}

TEST_F(OleFrameGeometry, UnitScalingKeepsTheReadSizeWithTheShape)
{
  // A change of units scales the values kept beside the geometry; the
  // geometry follows a change of the model's units as a transform. The
  // frame read before the change must still agree with its shape after it,
  // in both dimensions.
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  OdDgOle2Frame3dPtr g = frame3d({OdGePoint3d(3, 2, 1), OdGePoint3d(7, 2, 1), OdGePoint3d(7, 4, 1), OdGePoint3d(3, 4, 1)},
                                 OdGePoint3d(5, 3, 1));
  auto check = [](auto& frame, double factor) {
    frame.getFrameOrigin();
    ASSERT_EQ(frame.applyUnitScale(factor, true), eOk);
    const std::vector<OdGePoint3d> pts = shapePoints(frame);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_NEAR(frame.frameWidth(), pts[0].distanceTo(pts[1]), 1e-9);
    EXPECT_NEAR(frame.frameHeight(), pts[0].distanceTo(pts[3]), 1e-9);
    expectNear(frame.getFrameOrigin(), pts[0]);
    // And after the model's change of units, as a transform.
    ASSERT_EQ(frame.applyModelUnitScale(factor), eOk);
    const std::vector<OdGePoint3d> scaled = shapePoints(frame);
    ASSERT_EQ(scaled.size(), 5u);
    EXPECT_NEAR(scaled[0].distanceTo(scaled[1]), factor * pts[0].distanceTo(pts[1]), 1e-9);
    EXPECT_NEAR(frame.frameWidth(), scaled[0].distanceTo(scaled[1]), 1e-9);
    EXPECT_NEAR(frame.frameHeight(), scaled[0].distanceTo(scaled[3]), 1e-9);
    expectNear(frame.getFrameOrigin(), scaled[0]);
  };
  {
    SCOPED_TRACE("2d");
    check(*f, 3.0);
  }
  {
    SCOPED_TRACE("3d");
    check(*g, 3.0);
  }
}

TEST_F(OleFrameGeometry, AFrameWithStoredBytesButNoShapeIsSavedWithOne)
{
  // Store children as a file holds them, no shape: once the bytes are
  // loaded, the save gives the frame its shape.
  OdDgOle2Frame3dPtr f = frame3d({}, OdGePoint3d(2, 1, 5));
  OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
  const OdUInt8 data[4] = {1, 2, 3, 4};
  ASSERT_EQ(c->setData(data, 4), eOk);
  f->add(c.get());
  ASSERT_EQ(f->getOleDataSize(), 4u);
  EXPECT_TRUE(shapePoints(*f).empty());
  OdDgDatabasePtr back = saveAndRead("shape");
  OdDgElementPtr read = firstElement(back.get());
  ASSERT_TRUE(read.get());
  ASSERT_TRUE(read->isKindOf(OdDgOle2Frame3d::desc()));
  const std::vector<OdGePoint3d> pts = shapePoints(static_cast<const OdDgCellHeaderElement&>(*read));
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts.front(), pts.back());
  expectNear(pts[0], OdGePoint3d(1.5, 0.5, 5));
  EXPECT_EQ(bytesOf(*odDgOle2Frame(read.get())), (std::vector<OdUInt8>{1, 2, 3, 4}));
}

TEST_F(OleFrameGeometry, AFrameHeldAsACellOrAnElementKeepsItsShapeUnderMoves)
{
  // The cell's own operations reach the frame's forms: the shape moves with
  // the origin, and a scaling matrix makes the frame read its shape again.
  OdDgOle2Frame2dPtr f = frame2d(kRect, OdGePoint3d(2, 1, 0));
  OdDgCellHeader2d* cell = f.get();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(5, 1, 0)), eOk);
  expectNear(shapePoints(*f)[0], OdGePoint3d(3, 0, 0));
  expectNear(f->getFrameOrigin(), OdGePoint3d(3, 0, 0));
  EXPECT_TRUE(f->isGeometryValid());

  ASSERT_EQ(cell->setTransformation(OdGeMatrix3d::scaling(2.0, OdGePoint3d(5, 1, 0))), eOk);
  EXPECT_FALSE(f->isGeometryValid());
  // The shape grew about the cell origin; the frame follows it.
  expectNear(f->getFrameOrigin(), shapePoints(*f)[0]);
  EXPECT_NEAR(f->frameWidth(), 8.0, 1e-9);
  EXPECT_NEAR(f->frameHeight(), 4.0, 1e-9);

  // A 3D frame moved through its cell class and through the element.
  OdDgOle2Frame3dPtr g = frame3d({OdGePoint3d(0, 0, 1), OdGePoint3d(4, 0, 1), OdGePoint3d(4, 2, 1), OdGePoint3d(0, 2, 1)},
                                 OdGePoint3d(2, 1, 1));
  OdDgCellHeader3d* cell3 = g.get();
  ASSERT_EQ(cell3->setOrigin(OdGePoint3d(2, 1, 4)), eOk);
  expectNear(shapePoints(*g)[2], OdGePoint3d(4, 2, 4));
  expectNear(g->getFrameOrigin(), OdGePoint3d(0, 0, 4));
  OdDgElement* element = g.get();
  ASSERT_EQ(element->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, -1, 2))), eOk);
  expectNear(g->getOrigin(), OdGePoint3d(3, 0, 6));
  expectNear(shapePoints(*g)[0], OdGePoint3d(1, -1, 6));
  expectNear(g->getFrameOrigin(), OdGePoint3d(1, -1, 6));
  EXPECT_NEAR(g->frameWidth(), 4.0, 1e-9);
}

TEST_F(OleFrameGeometry, ConversionToTwoDimensionsKeepsTheTurnInThePlane)
{
  // The 2D frame keeps the angle of the projected x axis, or of the
  // projected y axis when x stands upright, or none.
  const double deg = M_PI / 180.0;
  // A flattened placement whose x and y axes both stand along z.
  OdGeMatrix3d upright;
  upright.entry[0][0] = upright.entry[1][1] = upright.entry[2][2] = 0.0;
  upright.entry[2][0] = upright.entry[2][1] = upright.entry[0][2] = 1.0;
  struct Case
  {
    const char* name;
    OdGeMatrix3d m;
    double angle;
  };
  const Case cases[] = {
    {"identity", OdGeMatrix3d::kIdentity, 0.0},
    {"turned 30", OdGeMatrix3d::rotation(30 * deg, OdGeVector3d::kZAxis), 30 * deg},
    {"turned 30 and tilted",
     OdGeMatrix3d::rotation(30 * deg, OdGeVector3d::kZAxis) * OdGeMatrix3d::rotation(60 * deg, OdGeVector3d::kXAxis),
     30 * deg},
    {"x upright, turned 40",
     OdGeMatrix3d::rotation(40 * deg, OdGeVector3d::kZAxis) * OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kYAxis),
     40 * deg},
    {"x and y upright", upright, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgOle2Frame3dPtr g = frame3d({}, OdGePoint3d(2, 1, 3));
    ASSERT_EQ(static_cast<OdDgCellHeaderElement&>(*g).setTransformation(c.m, false), eOk);
    OdDgElementPtr two = g->convertTo2d();
    ASSERT_TRUE(two.get());
    ASSERT_TRUE(two->isKindOf(OdDgOle2Frame2d::desc()));
    const OdGeMatrix3d t = static_cast<const OdDgOle2Frame2d&>(*two).getTransformation();
    EXPECT_NEAR(t(0, 0), std::cos(c.angle), 1e-9);
    EXPECT_NEAR(t(1, 0), std::sin(c.angle), 1e-9);
    EXPECT_NEAR(t(0, 1), -std::sin(c.angle), 1e-9);
    EXPECT_NEAR(t(1, 1), std::cos(c.angle), 1e-9);
    // The source keeps its own transformation.
    EXPECT_TRUE(g->getTransformation().isEqualTo(c.m, OdGeTol(1e-12)));
  }
}
