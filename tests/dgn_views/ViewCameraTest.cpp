// The camera and orthographic interfaces of a view record, its display
// parameters and the commit that carries changed parameters back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/DgViewRecord.h"
#include "OdError.h"

namespace
{
// Drives fresh CDGView objects through their setters and reads the results back, with no file or
// database behind them. The camera switch decides which interface answers, and the other one
// throws eNotApplicable. Display parameters make a round trip: getViewParameters derives them from
// the stored fields and clears the dirty mark, a test edits its copy, setViewParameters hands it
// over and commitViewParameters carries it into the fields. The get comes before the edit because
// a commit compares against what was last derived.
typedef std::array<double, 3> V3;
// Nine numbers row by row; each row is one axis of the view.
typedef std::array<double, 9> M3;
const double kPi = 3.14159265358979323846;

// Turns a thrown OdError into its code and a normal return into eOk, so refusals can be compared
// as values. An exception of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// The tolerance is absolute and applies to each component; a miss does not stop the loop, so one
// run reports all the components that are off.
void expectNear(const V3& a, const V3& b, double tol = 1e-9)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

// Rotation about x by `a`, row by row.
M3 aboutX(double a)
{
  const double c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0, 0, c, -s, 0, s, c}};
}
} // namespace

TEST(ViewCamera, EachInterfaceRefusesTheOtherCameraState)
{
  CDGView v;
  const V3 p{{1, 2, 3}};
  const M3 id{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const std::array<double, 4> r{{-1, -1, 1, 1}};
  // The lambdas hold `v` by reference, so the same two lists can run again after the camera is
  // switched. Their arguments are valid ones, which leaves the camera state as the only ground for
  // a refusal.
  const std::vector<std::function<void()>> cameraOnly = {
    [&] { v.getCameraPosition(); },          [&] { v.setCameraPosition(p); },
    [&] { v.getCameraRotation(); },          [&] { v.setCameraRotation(id); },
    [&] { v.getCameraVisibleRectangle(); },  [&] { v.setCameraVisibleRectangle(r); },
    [&] { v.getCameraFrontClippingDistance(); }, [&] { v.setCameraFrontClippingDistance(1); },
    [&] { v.getCameraBackClippingDistance(); },  [&] { v.setCameraBackClippingDistance(1); },
    [&] { v.checkCameraOn(); }};
  const std::vector<std::function<void()>> orthoOnly = {
    [&] { v.getOrthographyRotation(); },     [&] { v.setOrthographyRotation(id); },
    [&] { v.getOrthographyPosition(); },     [&] { v.setOrthographyPosition(p); },
    [&] { v.getOrthographyFrontClippingDistance(); }, [&] { v.setOrthographyFrontClippingDistance(1); },
    [&] { v.checkCameraOff(); }};
  for (std::size_t i = 0; i < cameraOnly.size(); ++i)
    EXPECT_EQ(codeOf(cameraOnly[i]), eNotApplicable) << "camera operation " << i;
  for (std::size_t i = 0; i < orthoOnly.size(); ++i)
    EXPECT_EQ(codeOf(orthoOnly[i]), eOk) << "orthography operation " << i;
  const OdDgViewBytes before = v.writeFields();
  v.setCameraOn(true);
  for (std::size_t i = 0; i < orthoOnly.size(); ++i)
    EXPECT_EQ(codeOf(orthoOnly[i]), eNotApplicable) << "orthography operation " << i;
  for (std::size_t i = 0; i < cameraOnly.size(); ++i)
    EXPECT_EQ(codeOf(cameraOnly[i]), eOk) << "camera operation " << i;
  (void)before;
}

TEST(ViewCamera, FocalLengthAndLensAngleWorkInBothStates)
{
  CDGView v;
  // Unlike the camera position, the focal length and lens angle can be set while the camera is
  // off, and zero is accepted as a focal length.
  v.setCameraFocalLength(0.0);
  EXPECT_EQ(v.getFocalLength(), 0.0);  // camera off: the stored field
  v.setCameraLensAngle(1.0);
  EXPECT_EQ(v.getStoredLensAngle(), 1.0);
  // Angles this close to zero are refused on either side of it, and the 1.0 set before stays.
  EXPECT_EQ(codeOf([&] { v.setCameraLensAngle(1e-11); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { v.setCameraLensAngle(-5e-11); }), eInvalidInput);
  EXPECT_EQ(v.getCameraLensAngle(), 1.0);
  // A zero focal length takes the one the lens angle gives, and keeps it
  // once the camera goes off again.
  v.setCameraOn(true);
  // Half the stored angle of 1.0 is 0.5, so the focal length becomes 5.8 / tan(0.5), about 10.62.
  EXPECT_NEAR(v.getCameraFocalLength(), 5.8 / std::tan(0.5), 1e-12);
  v.setCameraOn(false);
  EXPECT_NEAR(v.getFocalLength(), 5.8 / std::tan(0.5), 1e-12);
  EXPECT_NEAR(v.writeFields().size(), CDGView::kFieldsSize, 0);
}

TEST(ViewCamera, DegenerateRotationsAndReversedRectanglesAreRefused)
{
  CDGView v;
  // NAN needs its own case because every ordered comparison with it is false: a check that only
  // asks whether a length is too small would let it through.
  const M3 cases[] = {
    {{0, 0, 0, 0, 1, 0, 0, 0, 1}},   // an axis of no length
    {{1, 0, 0, 2, 0, 0, 0, 0, 1}},   // two parallel axes
    {{1, 0, 0, 0, 1, 0, 0, -1, 0}},  // antiparallel
    {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}}};
  const M3 before = v.getRotation();
  for (const M3& m : cases)
  {
    EXPECT_TRUE(CDGView::isDegenerate(m));
    EXPECT_EQ(codeOf([&] { v.setOrthographyRotation(m); }), eInvalidInput);
  }
  // Compared exactly: a refused rotation must not have been stored even in part.
  EXPECT_EQ(v.getRotation(), before);
  v.setCameraOn(true);
  for (const M3& m : cases)
    EXPECT_EQ(codeOf([&] { v.setCameraRotation(m); }), eInvalidInput);
  // The order is left, bottom, right, top. Here left 1 exceeds right 0, and in the next call
  // bottom 1 exceeds top 0. A rectangle of no size is not reversed and is accepted.
  EXPECT_EQ(codeOf([&] { v.setCameraVisibleRectangle({{1, 0, 0, 1}}); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { v.setCameraVisibleRectangle({{0, 1, 1, 0}}); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { v.setCameraVisibleRectangle({{0, NAN, 1, 1}}); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { v.setCameraVisibleRectangle({{0, 0, 0, 0}}); }), eOk);
}

TEST(ViewCamera, OrthographicRotationKeepsTheBoxInViewCoordinates)
{
  CDGView v;
  v.setOrthographyVisibleBox({{1, 2, 3}}, {{11, 22, 33}});
  V3 lo, hi;
  // A turn about x mixes y and z, so a box held fixed in the world would read back with other y
  // and z limits. The numbers stay the same because the box is kept relative to the view and turns
  // with it.
  v.setOrthographyRotation(aboutX(0.7));
  v.getOrthographyVisibleBox(lo, hi);
  expectNear(lo, {{1, 2, 3}});
  expectNear(hi, {{11, 22, 33}});
  v.setOrthographyPosition({{5, 6, 7}});
  // The orthographic position lives in the same stored field as the camera position.
  EXPECT_EQ(v.getStoredCameraPosition(), (V3{{5, 6, 7}}));
}

TEST(ViewCamera, DisplayParametersOfANewOrthographicView)
{
  CDGView v;
  V3 lo, hi;
  v.getOrthographyVisibleBox(lo, hi);
  EXPECT_EQ(lo, (V3{{0, 0, 0}}));
  EXPECT_EQ(hi, (V3{{10000000, 10000000, 0}}));
  // A new view starts dirty; reading the parameters derives them and clears the mark.
  EXPECT_TRUE(v.isViewParametersDirty());
  const OdDgViewParameters p = v.getViewParameters();
  EXPECT_FALSE(v.isViewParametersDirty());
  EXPECT_EQ(p.lensLength, 50.0);
  EXPECT_EQ(p.lowerLeft, (std::array<double, 2>{{0, 0}}));
  EXPECT_EQ(p.upperRight, (std::array<double, 2>{{1, 1}}));
  EXPECT_FALSE(p.perspective);
  EXPECT_EQ(p.fieldWidth, 10000000.0);
  expectNear(p.direction, {{0, 0, 1}});
  expectNear(p.upVector, {{0, 1, 0}});
  // The position is the middle of the visible box: half of 10000000 in x and y.
  expectNear(p.position, {{5000000, 5000000, 0}});
  // What was derived is what a commit compares against.
  EXPECT_EQ(v.getPreviousViewParameters().fieldWidth, p.fieldWidth);
}

TEST(ViewCamera, RenderModeFollowsTheStoredModeAndTheWireframeSwitch)
{
  // The switch can change the outcome for one stored mode: 5 gives 3 without it and 5 with it.
  // Stored modes beyond the known ones, such as 8 and 63, fall back to 0.
  struct Case
  {
    OdUInt32 stored;
    bool wire;
    OdUInt32 mode;
  } cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}, {3, false, 2}, {4, true, 2}, {5, false, 3},
               {5, true, 5}, {6, false, 4}, {7, true, 6}, {8, true, 0}, {63, false, 0}};
  for (const Case& c : cases)
  {
    CDGView v;
    v.setRenderMode(c.stored);
    v.setFlag2Bit(13, c.wire);
    EXPECT_EQ(v.getViewParameters().renderMode, c.mode) << c.stored << " " << c.wire;
  }
}

TEST(ViewCamera, TwistsWithTheCameraOnAndOffAddUpToAFullTurn)
{
  const double angles[] = {0.3, 1.2, 2.0};
  for (double a : angles)
  {
    // A view turned about its own axis.
    const double c = std::cos(a), s = std::sin(a);
    const M3 r{{c, -s, 0, s, c, 0, 0, 0, 1}};
    CDGView off;
    off.setRotation(r);
    CDGView on;
    on.setRotation(r);
    on.setCameraOn(true);
    // A sum of a full turn means the two states measure the same rotation in opposite senses.
    const double t1 = off.getViewParameters().twistAngle, t2 = on.getViewParameters().twistAngle;
    EXPECT_NEAR(t1 + t2, 2 * kPi, 1e-9) << a;
  }
}

TEST(ViewCamera, CommittingAPerspectiveViewSwitchesTheCameraOn)
{
  CDGView v;
  OdDgViewParameters p = v.getViewParameters();
  ASSERT_EQ(p.lensLength, 50.0);
  p.target = {{0, 0, 0}};
  p.direction = {{0, 0, 10}};
  p.position = {{0, 0, 10}};
  p.upVector = {{0, 1, 0}};
  p.fieldWidth = 36;
  p.fieldHeight = 36;
  p.perspective = true;
  p.lowerLeft = {{0, 0}};
  p.upperRight = {{1, 1}};
  v.setViewParameters(p);
  // True here, where the camera gets switched on; the front clip test below gets false although
  // its plane moves, so the result does not tell whether anything changed.
  EXPECT_TRUE(v.commitViewParameters());
  EXPECT_TRUE(v.isCameraOn());
  EXPECT_FALSE(v.isViewParametersDirty());
  // The 36 by 36 field becomes a rectangle 54 wide and 36 high, and the focal length keeps the
  // ratio of lens length to 36: 54 * 50 / 36 = 75. The eye then sits 75 from the target along the
  // direction, not at the 10 that was passed in.
  EXPECT_NEAR(v.getCameraFocalLength(), 75.0, 1e-9);
  expectNear(v.getCameraPosition(), {{0, 0, 75}});
  const std::array<double, 4> rect = v.getCameraVisibleRectangle();
  EXPECT_NEAR(rect[0], -27, 1e-9);
  EXPECT_NEAR(rect[1], -18, 1e-9);
  EXPECT_NEAR(rect[2], 27, 1e-9);
  EXPECT_NEAR(rect[3], 18, 1e-9);
  // This angle follows from the lens length of 50, entering as 0.05, and not from the focal length
  // of 75.
  EXPECT_NEAR(v.getCameraLensAngle(), 2 * std::atan(5.8 / 0.05), 1e-12);
  // Written and read back, the stored fields give the same camera.
  CDGView back;
  const OdDgViewBytes bytes = v.writeFields();
  back.readFields(bytes.data(), bytes.size());
  EXPECT_NEAR(back.getCameraFocalLength(), 75.0, 1e-9);
  expectNear(back.getCameraPosition(), {{0, 0, 75}});
}

TEST(ViewCamera, CommittingOnlyAFrontClipMovesOnlyTheFrontPlane)
{
  CDGView v;
  v.setOrthographyVisibleBox({{0, 0, -10}}, {{100, 50, 10}});
  v.setOrthographyPosition({{50, 25, 20}});
  OdDgViewParameters p = v.getViewParameters();
  const M3 rotation = v.getRotation();
  const V3 position = v.getStoredCameraPosition();
  V3 lo0, hi0;
  v.getOrthographyVisibleBox(lo0, hi0);
  // Front plane 5 units nearer the eye: the eye at 20, the front at 15.
  p.frontClip = 1.0 - 5.0;
  v.setViewParameters(p);
  EXPECT_FALSE(v.commitViewParameters());
  V3 lo, hi;
  v.getOrthographyVisibleBox(lo, hi);
  // Exact equality, since parameters that did not change must leave their stored fields untouched
  // rather than recomputed with rounding.
  EXPECT_EQ(v.getRotation(), rotation);
  EXPECT_EQ(v.getStoredCameraPosition(), position);
  expectNear(lo, lo0);
  EXPECT_NEAR(hi[0], hi0[0], 1e-9);
  EXPECT_NEAR(hi[1], hi0[1], 1e-9);
  // The front clip is 1 - 5 = -4. Counted from a point one unit in front of the eye at 20, that
  // gives 19 - 4 = 15, where the front was at 10 before.
  EXPECT_NEAR(hi[2], 15.0, 1e-9);
}

TEST(ViewCamera, CommittedRenderModesReadBack)
{
  for (OdUInt32 mode = 0; mode <= 6; ++mode)
  {
    CDGView v;
    OdDgViewParameters p = v.getViewParameters();
    p.renderMode = mode;
    v.setViewParameters(p);
    v.commitViewParameters();
    // The commit leaves the parameters clean; marking them dirty forces the next read to derive
    // the mode from the stored fields.
    v.setViewParametersDirty(true);
    EXPECT_EQ(v.getViewParameters().renderMode, mode);
  }
  CDGView v;
  OdDgViewParameters p = v.getViewParameters();
  p.renderMode = 5;
  v.setViewParameters(p);
  v.commitViewParameters();
  // Mode 5 needs both parts: stored mode 5 without bit 13 would read back as 3.
  EXPECT_EQ(v.getRenderMode(), 5u);
  EXPECT_TRUE(v.getFlag2Bit(13));
}

TEST(ViewCamera, AStyleChangeIsReportedAndAViewOffsetCounts)
{
  CDGView v;
  OdDgViewParameters p = v.getViewParameters();
  bool style = false;
  v.setViewParameters(p);
  v.commitViewParameters(&style);
  EXPECT_FALSE(style);
  p.viewOffset = {{2, 3}};
  v.setViewParameters(p);
  V3 lo0, hi0, lo, hi;
  v.getOrthographyVisibleBox(lo0, hi0);
  v.commitViewParameters(&style);
  v.getOrthographyVisibleBox(lo, hi);
  // The looser tolerance allows for rounding: with box sizes of 10000000, neighbouring doubles are
  // already about 2e-9 apart.
  EXPECT_NEAR(lo[0] - lo0[0], 2.0, 1e-6);
  EXPECT_NEAR(lo[1] - lo0[1], 3.0, 1e-6);
  // The offset has been absorbed by the box and reads back as zero, so parameters fetched now and
  // committed again do not shift the view twice.
  EXPECT_EQ(v.getViewParameters().viewOffset, (std::array<double, 2>{{0, 0}}));
}
