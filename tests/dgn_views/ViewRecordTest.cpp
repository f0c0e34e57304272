/*
 * Checks CDGView, which holds the fields of a view record and derives a camera block and display
 * parameters from them. Many tests write the fields to bytes, patch a value at a fixed offset,
 * read them back and look at the derived result, so the offsets used here are part of what is
 * checked. Switching the camera on decides which getters may be called: the camera block needs it
 * on, the orthographic box and clipping distances need it off. Refused calls either throw OdError
 * or return 5, and the tests then confirm that the old values are still in place. One test runs
 * over the sample drawings and compares fields with the raw record bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <limits>
#include <string>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "models/DgViewRecord.h"
#include "OdError.h"

namespace
{
// Copies a value out of the bytes with memcpy because fields sit at offsets such as 4 that need
// not be aligned for a double. There is no bounds check: the caller must make sure that pos plus
// the size of T lies inside the buffer.
template <typename T>
T at(const OdDgViewBytes& b, std::size_t pos)
{
  T v;
  std::memcpy(&v, b.data() + pos, sizeof v);
  return v;
}
} // namespace

TEST(DgViewRecord, DefaultsAndSetters)
{
  CDGView v;
  const OdDgViewBytes b = v.writeFields();
  // The checks below read at fixed offsets, so the size is asserted first and a short buffer ends
  // the test instead of being read past its end.
  ASSERT_EQ(CDGView::kFieldsSize, b.size());
  EXPECT_EQ(1.0, at<double>(b, 4));                 // rotation (0,0)
  EXPECT_EQ(1.0, at<double>(b, 92));                // screen fraction x1
  EXPECT_EQ(10000000.0, at<double>(b, 132));        // delta x
  EXPECT_EQ(1.0, at<double>(b, 188));               // focal length
  EXPECT_EQ(100000.0, at<double>(b, 196));
  EXPECT_EQ(1024, at<OdUInt16>(b, 208));
  EXPECT_EQ(768, at<OdUInt16>(b, 210));
  EXPECT_EQ(0x0005B278u, at<OdUInt32>(b, 212));
  EXPECT_EQ(0x000C0000u, at<OdUInt32>(b, 216));

  // An index is 0 to 7, or 0xFFFF, which passes as a value of its own; its neighbour 0xFFFE is
  // refused.
  const struct
  {
    OdUInt16 index;
    int result;
  } indexes[] = {{0, 0}, {7, 0}, {0xFFFF, 0}, {8, 5}, {0xFFFE, 5}};
  for (const auto& i : indexes)
  {
    CDGView w;
    // Index 3 is set first so that a refused call can be seen to leave it alone.
    w.setIndex(3);
    EXPECT_EQ(i.result, w.setIndex(i.index)) << i.index;
    EXPECT_EQ(i.result == 0 ? i.index : 3, w.getIndex()) << i.index;
  }
  // The on switch and the open state are changed together, so both are checked after each call.
  v.setViewOn(false);
  EXPECT_FALSE(v.getViewOn());
  EXPECT_EQ(0, v.getOpenState());
  v.setViewOn(true);
  EXPECT_TRUE(v.getViewOn());
  EXPECT_EQ(1, v.getOpenState());
  // Zero and not-a-number are refused with 5, and the default of 100000 stays until a usable value
  // arrives.
  EXPECT_EQ(5, v.setViewDistanceValue(0.0));
  EXPECT_EQ(5, v.setViewDistanceValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(100000.0, v.getViewDistanceValue());
  EXPECT_EQ(0, v.setViewDistanceValue(2.5));
  EXPECT_EQ(2.5, v.getViewDistanceValue());
}

TEST(DgViewRecord, ShortAndHostileFields)
{
  CDGView v;
  // A model index other than the default would be lost if a refused read had already replaced part
  // of the view.
  v.setModelIndex(4);
  OdDgViewBytes b = CDGView().writeFields();
  EXPECT_THROW(v.readFields(b.data(), b.size() - 1), OdError);
  EXPECT_THROW(v.readFields(nullptr, 0), OdError);
  EXPECT_THROW(v.readRecord(OdDgViewBytes(39)), OdError);
  // The fixed part in front of the fields is complete here, but 267 bytes of fields are still too
  // few.
  EXPECT_THROW(v.readRecord(OdDgViewBytes(CDGView::kFieldsAt + 267)), OdError);
  EXPECT_EQ(4, v.getModelIndex());  // unchanged by a refused read

  // Infinite, not-a-number and subnormal doubles read as 0.
  const double bad[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::denorm_min()};
  // Offsets 108 and 116 are the x and y of the origin, and 132 is the x of the delta.
  std::memcpy(b.data() + 108, &bad[0], 8);
  std::memcpy(b.data() + 116, &bad[1], 8);
  std::memcpy(b.data() + 132, &bad[2], 8);
  v.readFields(b.data(), b.size());
  EXPECT_EQ(0.0, v.getOrigin()[0]);
  EXPECT_EQ(0.0, v.getOrigin()[1]);
  EXPECT_EQ(0.0, v.getDelta()[0]);
}

// The views of the sample files' view groups: fields equal the record
// bytes, the model they show exists, and the fields write back unchanged.
TEST(DgViewRecord, SampleFilesReadAndRoundTrip)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int views = 0;
  int showingModels = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    for (const OdDgElementId& groupId : db->nonModelElementIds())
    {
      OdDgElementPtr group = groupId.openObject();
      if (!group || group->getElementType() != 97)
        continue;
      std::vector<int> seen;
      for (const OdDgElementId& childId : group->childIds())
      {
        OdDgElementPtr e = childId.openObject();
        if (!e || e->getElementType() != 98)
          continue;
        const OdDgViewBytes& r = e->recordBytes();
        ASSERT_GE(r.size(), CDGView::kFieldsAt + CDGView::kFieldsSize);
        ++views;
        CDGView v;
        v.readRecord(r);
        const std::size_t f = CDGView::kFieldsAt;
        // The expected values come from the raw record. A round trip alone would not notice a
        // field that is read and written at the same wrong place.
        EXPECT_EQ(at<OdUInt16>(r, f + 228), v.getIndex());
        EXPECT_TRUE(v.getIndex() <= 7 || v.getIndex() == 0xFFFF);
        // The model index is signed. The lookup below tests for a negative value before its cast,
        // since -1 would turn into the entry id 0xFFFFFFFF.
        EXPECT_EQ(at<OdInt32>(r, f + 232), v.getModelIndex());
        EXPECT_EQ(at<OdUInt32>(r, f + 212), v.getFlags1());
        EXPECT_EQ(at<OdUInt32>(r, f + 216), v.getFlags2());
        EXPECT_FALSE(v.isNamedView());  // views of a group
        // Files keep view groups of models since deleted (Blank.dgn shows
        // model 10): the model need not exist, but most views show one.
        if (v.getModelIndex() >= 0 && db->findByEntryId(static_cast<OdUInt32>(v.getModelIndex())))
          ++showingModels;
        const OdDgViewBytes out = v.writeFields();
        std::size_t differ = 0;
        // Stops at the first byte that differs, so a failure names its offset; when the fields
        // agree, differ ends equal to the size.
        while (differ < out.size() && out[differ] == r[f + differ])
          ++differ;
        EXPECT_EQ(out.size(), differ) << "first difference at " << differ << ": "
                                      << static_cast<int>(r[f + differ]) << " written "
                                      << static_cast<int>(out[differ < out.size() ? differ : 0]);
        seen.push_back(v.getIndex());
      }
      // Each index at most once in a group.
      std::sort(seen.begin(), seen.end());
      // The list has to be sorted before this, as adjacent_find compares neighbours only.
      EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    }
  }
  EXPECT_GT(views, 0);
  // More than half of the views must show an existing model: 6 of 10 pass, 5 of 10 do not.
  EXPECT_GT(showingModels * 2, views);
}

TEST(DgViewRecord, DisplaySwitches)
{
  CDGView v;
  // The defaults of the two words, switch by switch.
  EXPECT_FALSE(v.areTextsHidden());
  EXPECT_TRUE(v.areLineWeightsShown());
  EXPECT_TRUE(v.arePatternsShown());
  EXPECT_TRUE(v.areConstructionsShown());
  EXPECT_TRUE(v.areDimensionsShown());
  EXPECT_TRUE(v.areFillsShown());
  EXPECT_FALSE(v.areLevelSymbologiesUsed());
  EXPECT_FALSE(v.isCameraOn());
  EXPECT_TRUE(v.areTagsShown());
  EXPECT_FALSE(v.isFrontClipOn());  // bits 18 and 19 of the second word are set
  EXPECT_FALSE(v.isBackClipOn());
  // On by default because bit 20 is clear in the second word, 0x000C0000, and for this switch a
  // clear bit means on.
  EXPECT_TRUE(v.isClipVolumeOn());
  EXPECT_FALSE(v.isNamedView());

  // Inverted switches store the opposite bit.
  const struct
  {
    void (CDGView::*set)(bool);
    bool (CDGView::*get)() const;
    int bit;
  } inverted[] = {{&CDGView::setTagsShown, &CDGView::areTagsShown, 12},
                  {&CDGView::setFrontClipOn, &CDGView::isFrontClipOn, 18},
                  {&CDGView::setBackClipOn, &CDGView::isBackClipOn, 19},
                  {&CDGView::setClipVolumeOn, &CDGView::isClipVolumeOn, 20}};
  for (const auto& s : inverted)
  {
    // The raw bit is read next to the getter. If setter and getter both forgot the inversion they
    // would still agree with each other, and only the bit would show it.
    for (bool on : {true, false})
    {
      (v.*s.set)(on);
      EXPECT_EQ(on, (v.*s.get)()) << s.bit;
      EXPECT_EQ(!on, v.getFlag2Bit(s.bit)) << s.bit;
    }
  }

  // Switches that change the derived display parameters mark them.
  v.setViewParametersDirty(false);
  // Hiding texts changes nothing in the derived parameters, so the mark stays off; the camera bit,
  // 22, does change them.
  v.setFlag1Bit(1, true);
  EXPECT_TRUE(v.areTextsHidden());
  EXPECT_FALSE(v.isViewParametersDirty());
  v.setFlag1Bit(22, true);
  EXPECT_TRUE(v.isCameraOn());
  EXPECT_TRUE(v.isViewParametersDirty());
  // The mark is cleared again, since the camera bit has just set it and the render mode must be
  // seen to set it by itself.
  v.setViewParametersDirty(false);
  // 0x47 is 0100 0111 in binary; keeping six bits drops the 0x40 and leaves 7.
  v.setRenderMode(0x47);  // low six bits kept
  EXPECT_EQ(7u, v.getRenderMode());
  // Setting the render mode must not disturb the camera bit.
  EXPECT_TRUE(v.getFlag1Bit(22));
  EXPECT_TRUE(v.isViewParametersDirty());
  v.setFlag1Bit(7, true);  // the view-on switch keeps the open state with it
  EXPECT_EQ(1, v.getOpenState());

  // The window as a device rectangle: (left, bottom, right, top).
  v.setWindowRectangle({{10, 20, 300, 400}});
  EXPECT_EQ((std::array<OdInt64, 4>{{10, 400, 300, 20}}), v.getDeviceRectangle());
  // The second and fourth values swap places between the two forms. Going back to 16 bits drops
  // the high part and does not clamp: 0x10064 becomes 0x64.
  v.setDeviceRectangle({{5, 0x10064, 50, 7}});
  EXPECT_EQ((std::array<OdUInt16, 4>{{5, 7, 50, 0x64}}), v.getWindowRectangle());
}

namespace
{
// Runs f and returns the code of the OdError it throws, or eOk if it returns normally, so a test
// can check which error came and not just that one did. Other exception types pass through.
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
} // namespace

TEST(DgViewRecord, CameraDerivedAndStoredBack)
{
  CDGView v;
  v.setOrigin({{-5, -5, -10}});
  v.setDelta({{10, 10, 15}});
  OdDgViewBytes b = v.writeFields();
  std::memcpy(b.data() + 156 + 16, "\0\0\0\0\0\0\x24\x40", 8);  // camera position z = 10
  v.readFields(b.data(), b.size());
  // The camera block is not available while the camera is off, even though its fields are in the
  // record.
  EXPECT_EQ(eNotApplicable, codeOf([&] { v.getCamera(); }));
  v.setCameraOn(true);
  EXPECT_TRUE(v.isViewParametersDirty());
  const OdDgViewCamera c = v.getCamera();
  // The rectangle is measured from the camera position, here x 0 and y 0. The clip distances run
  // down from its z of 10: the back plane at -10 is 20 away, and the front plane at -10 + 15 = 5
  // is 5 away.
  EXPECT_EQ((std::array<double, 4>{{-5, -5, 5, 5}}), c.rectangle);
  EXPECT_EQ(20.0, c.backClip);
  EXPECT_EQ(5.0, c.frontClip);
  EXPECT_EQ(1.0, c.focalLength);
  // No change: switching off and writing give the bytes read.
  v.setCameraOn(false);
  EXPECT_EQ(b, v.writeFields());
  std::array<double, 3> lo, hi;
  v.setCameraOn(true);
  EXPECT_EQ(eNotApplicable, codeOf([&] { v.getOrthographyVisibleBox(lo, hi); }));
  // A camera that moves takes the view volume with it on writing.
  OdDgViewCamera moved = c;
  // Works on a copy of the block; the view takes the new position only through setCamera.
  moved.position = {{1, 2, 10}};
  v.setCamera(moved);
  const OdDgViewBytes w = v.writeFields();
  double origin[3];
  std::memcpy(origin, w.data() + 108, sizeof origin);
  // The new origin is the camera position plus the lower corner of the rectangle: 1 - 5 = -4 and 2
  // - 5 = -3. In z it is the position less the back clip, 10 - 20 = -10.
  EXPECT_EQ(-4.0, origin[0]);
  EXPECT_EQ(-3.0, origin[1]);
  EXPECT_EQ(-10.0, origin[2]);
  // Camera on at reading derives the block from the stored fields.
  CDGView again;
  // The bytes were written with the camera on, so reading them must build the block without a call
  // to setCameraOn.
  again.readFields(w.data(), w.size());
  EXPECT_EQ(moved.position, again.getCamera().position);
  EXPECT_EQ(moved.rectangle, again.getCamera().rectangle);
  EXPECT_EQ(w, again.writeFields());

  // A focal length of exactly 0 comes from the lens angle.
  CDGView lens;
  OdDgViewBytes l = lens.writeFields();
  // The angle is in radians, and half of it enters the tangent: 5.8 / tan(0.25) is about 22.71.
  const double angle = 0.5, zero = 0.0;
  std::memcpy(l.data() + 180, &angle, 8);
  std::memcpy(l.data() + 188, &zero, 8);
  lens.readFields(l.data(), l.size());
  lens.setCameraOn(true);
  EXPECT_DOUBLE_EQ(5.8 / std::tan(0.25), lens.getCamera().focalLength);
}

TEST(DgViewRecord, OrthographicBoxAndClipping)
{
  CDGView v;
  v.setOrigin({{1, 2, 3}});
  v.setDelta({{4, 5, 6}});
  std::array<double, 3> lo, hi;
  // Without rotation the box runs from the origin to origin plus delta: 1 + 4, 2 + 5 and 3 + 6
  // give 5, 7 and 9.
  v.getOrthographyVisibleBox(lo, hi);
  EXPECT_EQ((std::array<double, 3>{{1, 2, 3}}), lo);
  EXPECT_EQ((std::array<double, 3>{{5, 7, 9}}), hi);
  // A rotated view keeps its box in view coordinates.
  v.setRotation({{0, 1, 0, -1, 0, 0, 0, 0, 1}});
  v.setOrthographyVisibleBox({{1, 2, 3}}, {{5, 7, 9}});
  v.getOrthographyVisibleBox(lo, hi);
  EXPECT_EQ((std::array<double, 3>{{1, 2, 3}}), lo);
  EXPECT_EQ((std::array<double, 3>{{5, 7, 9}}), hi);
  // The rows of the matrix turn drawing coordinates into view coordinates, so the origin is found
  // with the transposed matrix. For the corner (1, 2, 3), x is -1 * 2 = -2 and y is 1 * 1 = 1.
  EXPECT_EQ(-2.0, v.getOrigin()[0]);
  EXPECT_EQ(1.0, v.getOrigin()[1]);

  // Eye at view z 20: front plane 11 away, back plane 17.
  OdDgViewBytes b = v.writeFields();
  const double z = 20.0;
  std::memcpy(b.data() + 172, &z, 8);
  v.readFields(b.data(), b.size());
  // Distances run from the eye down the view's z axis: 20 - 9 = 11 to the front plane and 20 - 3 =
  // 17 to the back plane.
  EXPECT_EQ(11.0, v.getOrthographyFrontClippingDistance());
  EXPECT_EQ(17.0, v.getOrthographyBackClippingDistance());
  // These steps build on each other. The back distance goes to 15, then the request for 2 stops at
  // the front distance of 11. The front moves to 8, and its request for 30 stops at the back
  // distance, which is still 11. A refused range is limited, not reported.
  v.setOrthographyBackClippingDistance(15.0);
  EXPECT_EQ(15.0, v.getOrthographyBackClippingDistance());
  v.setOrthographyBackClippingDistance(2.0);  // never in front of the front plane
  EXPECT_EQ(11.0, v.getOrthographyBackClippingDistance());
  v.setOrthographyFrontClippingDistance(8.0);
  EXPECT_EQ(8.0, v.getOrthographyFrontClippingDistance());
  v.setOrthographyFrontClippingDistance(30.0);  // never behind the back plane
  EXPECT_EQ(11.0, v.getOrthographyFrontClippingDistance());
  v.setCameraOn(true);
  EXPECT_EQ(eNotApplicable, codeOf([&] { v.getOrthographyFrontClippingDistance(); }));
}

TEST(DgViewRecord, DisplayParameters)
{
  // The wireframe argument matters for some modes only: 5 gives 3 without it and 5 with it. Modes
  // from 8 up, tried with 8 and 63, fall back to 0.
  const struct
  {
    OdUInt32 mode;
    bool wireframe;
    OdUInt32 expected;
  } modes[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}, {3, false, 2}, {4, true, 2}, {5, false, 3},
               {5, true, 5},  {6, false, 4}, {7, true, 6},  {8, false, 0}, {63, true, 0}};
  for (const auto& m : modes)
    EXPECT_EQ(m.expected, CDGView::renderModeFor(m.mode, m.wireframe)) << m.mode;

  // Orthographic: the box centre moved to the eye's depth.
  CDGView v;
  v.setDelta({{10, 20, 30}});
  OdDgViewBytes b = v.writeFields();
  const double eye[3] = {5, 10, 100};
  std::memcpy(b.data() + 156, eye, sizeof eye);
  v.readFields(b.data(), b.size());
  v.setRenderMode(6);
  // Mode 6 alone gives 4, as in the table above; with bit 13 of the second word set it comes out
  // as 6.
  v.setFlag2Bit(13, true);
  const OdDgViewParameters p = v.getViewParameters();
  // Asking for the parameters derives them and clears the mark.
  EXPECT_FALSE(v.isViewParametersDirty());
  EXPECT_FALSE(p.perspective);
  EXPECT_EQ(6u, p.renderMode);
  EXPECT_EQ((std::array<double, 3>{{5, 10, 100}}), p.position);
  // The target lies one unit in front of the eye, against the direction vector.
  EXPECT_EQ((std::array<double, 3>{{5, 10, 99}}), p.target);
  EXPECT_EQ((std::array<double, 3>{{0, 0, 1}}), p.direction);
  EXPECT_EQ((std::array<double, 3>{{0, 1, 0}}), p.upVector);
  EXPECT_EQ(10.0, p.fieldWidth);
  EXPECT_EQ(20.0, p.fieldHeight);
  EXPECT_EQ(50.0, p.lensLength);
  // Clip values are relative to the target, with the sign turned: 1 minus the distance from the
  // eye. The front plane at z 30 is 70 away, giving -69, and the back plane at z 0 is 100 away,
  // giving -99.
  EXPECT_EQ(-69.0, p.frontClip);
  EXPECT_EQ(-99.0, p.backClip);
  EXPECT_EQ(0.0, p.twistAngle);

  // Perspective: from the camera block.
  CDGView c;
  c.setOrigin({{-5, -5, -10}});
  c.setDelta({{10, 10, 15}});
  OdDgViewBytes cb = c.writeFields();
  const double z = 10.0;
  std::memcpy(cb.data() + 172, &z, 8);
  c.readFields(cb.data(), cb.size());
  c.setCameraOn(true);
  const OdDgViewParameters q = c.getViewParameters();
  EXPECT_TRUE(q.perspective);
  EXPECT_DOUBLE_EQ(2.4, q.lensLength);
  EXPECT_EQ((std::array<double, 2>{{0, 0}}), q.lowerLeft);
  EXPECT_EQ((std::array<double, 2>{{1, 1}}), q.upperRight);
  EXPECT_EQ((std::array<double, 3>{{0, 0, 9}}), q.target);
  // The same rule as in the parallel view: distances of 5 and 20 from the camera give 1 - 5 = -4
  // and 1 - 20 = -19.
  EXPECT_EQ(-4.0, q.frontClip);
  EXPECT_EQ(-19.0, q.backClip);

  // Twist about z is measured from x (the axis' perpendicular): y is three
  // quarter turns on, -y one; a vector too short has none.
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(1.5 * pi, CDGView::twistAbout({{0, 1, 0}}, {{0, 0, 1}}), 1e-12);
  EXPECT_NEAR(0.5 * pi, CDGView::twistAbout({{0, -1, 0}}, {{0, 0, 1}}), 1e-12);
  // The length of the vector does not change the angle, as long as it is not too short to have
  // one.
  EXPECT_NEAR(0.0, CDGView::twistAbout({{2, 0, 0}}, {{0, 0, 1}}), 1e-12);
  EXPECT_EQ(0.0, CDGView::twistAbout({{0, 0, 0}}, {{0, 0, 1}}));
}

TEST(DgViewRecord, FitToExtents)
{
  // A 100 x 50 x 0 box in a 200 x 100 pixel window: proportions already
  // match, so only the 1 % margin and the depth of half the diagonal apply.
  CDGView v;
  v.setWindowRectangle({{0, 0, 200, 100}});
  ASSERT_TRUE(v.fitToExtents({{0, 0, 0}}, {{100, 50, 0}}));
  // The diagonal, about 111.8, replaces the box's own depth of 0, so a flat drawing still gets a
  // view volume with depth.
  const double w = std::sqrt(100.0 * 100 + 50 * 50);
  EXPECT_NEAR(-1.0, v.getOrigin()[0], 1e-9);
  EXPECT_NEAR(-1.0, v.getOrigin()[1], 1e-9);
  EXPECT_NEAR(-w / 2 - 1.0, v.getOrigin()[2], 1e-9);
  // The margin is 1, one percent of the width of 100, and is added on both sides of each axis: 100
  // + 2 and 50 + 2.
  EXPECT_NEAR(102.0, v.getDelta()[0], 1e-9);
  EXPECT_NEAR(52.0, v.getDelta()[1], 1e-9);
  EXPECT_NEAR(w + 2.0, v.getDelta()[2], 1e-9);
  // Fitting stores 0 here, a value that setViewDistanceValue itself refuses.
  EXPECT_EQ(0.0, v.getViewDistanceValue());

  // A square window widens the box in x to its height.
  CDGView s;
  s.setWindowRectangle({{0, 0, 100, 100}});
  ASSERT_TRUE(s.fitToExtents({{0, 0, 0}}, {{100, 50, 0}}));
  EXPECT_NEAR(102.0, s.getDelta()[0], 1e-9);
  EXPECT_NEAR(102.0, s.getDelta()[1], 1e-9);
  // The y size of 50 grows about its centre to 100, so it runs from -25 to 75; the margin of 1
  // then moves the origin to -26.
  EXPECT_NEAR(-26.0, s.getOrigin()[1], 1e-9);

  // A window without height: no widening, no margin.
  CDGView flat;
  // Both y values are 5, so the window has no proportions to match.
  flat.setWindowRectangle({{0, 5, 100, 5}});
  ASSERT_TRUE(flat.fitToExtents({{0, 0, 0}}, {{100, 50, 0}}));
  EXPECT_EQ(100.0, flat.getDelta()[0]);
  EXPECT_EQ(50.0, flat.getDelta()[1]);

  // Boxes that are empty or not finite change nothing.
  CDGView bad;
  // The lower x of 1 lies above the upper x of 0. Equal bounds are accepted, as the flat boxes
  // above show.
  EXPECT_FALSE(bad.fitToExtents({{1, 0, 0}}, {{0, 1, 1}}));
  EXPECT_FALSE(bad.fitToExtents({{0, 0, 0}}, {{std::numeric_limits<double>::infinity(), 1, 1}}));
  EXPECT_EQ(10000000.0, bad.getDelta()[0]);
  EXPECT_EQ(100000.0, bad.getViewDistanceValue());
}

TEST(DgViewRecord, ScreenFractionMustBeAnOrderedPartOfTheScreen)
{
  // Both corners must lie within 0 to 1, and the lower value must be strictly less than the upper
  // one: 0.5 to 0.5 is refused. Not-a-number is refused too.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    std::array<double, 4> fraction;
    int result;
  };
  const Case cases[] = {
    {{{0, 0, 1, 1}}, 0},     {{{0.25, 0.5, 0.75, 1}}, 0}, {{{0, 0, 1.01, 1}}, 5}, {{{0.5, 0, 0.5, 1}}, 5},
    {{{0.6, 0, 0.5, 1}}, 5}, {{{-0.1, 0, 1, 1}}, 5},      {{{0, nan, 1, 1}}, 5},
  };
  for (const Case& c : cases)
  {
    CDGView v;
    const std::array<double, 4> before = v.getScreenFraction();
    EXPECT_EQ(c.result, v.setScreenFraction(c.fraction)) << c.fraction[0] << " " << c.fraction[2];
    if (c.result == 0)
      EXPECT_EQ(c.fraction, v.getScreenFraction());
    else
      EXPECT_EQ(before, v.getScreenFraction());
  }
}

TEST(DgViewRecord, UnitScaleDoublesDistancesOnly)
{
  CDGView v;
  v.setOrigin({{1, 2, 3}});
  v.setDelta({{10, 20, 30}});
  v.setCameraOn(true);
  OdDgViewCamera camera = v.getCamera();
  camera.position = {{5, 6, 7}};
  camera.focalLength = 4;
  camera.lensAngle = 0.5;
  v.setCamera(camera);
  // Origin and delta are set once more, so the checks below start from known values whatever
  // setCamera did to them.
  v.setOrigin({{1, 2, 3}});
  v.setDelta({{10, 20, 30}});
  const double distance = v.getViewDistanceValue();
  const double focal = v.getFocalLength();
  const double lens = v.getLensAngle();
  const std::array<double, 9> rotation = v.getRotation();
  // A refused factor must leave the lengths as they were.
  EXPECT_EQ(5, v.applyUnitScale(0.0));
  EXPECT_EQ(5, v.applyUnitScale(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ((std::array<double, 3>{{1, 2, 3}}), v.getOrigin());
  ASSERT_EQ(0, v.applyUnitScale(2.0));
  EXPECT_EQ((std::array<double, 3>{{2, 4, 6}}), v.getOrigin());
  EXPECT_EQ((std::array<double, 3>{{20, 40, 60}}), v.getDelta());
  EXPECT_EQ(2 * distance, v.getViewDistanceValue());
  EXPECT_EQ(2 * focal, v.getFocalLength());
  // Angles and rotation have no unit of length, so a change of unit leaves them alone.
  EXPECT_EQ(lens, v.getLensAngle());
  EXPECT_EQ(rotation, v.getRotation());
  EXPECT_EQ((std::array<double, 3>{{10, 12, 14}}), v.getCamera().position);
  EXPECT_EQ(8.0, v.getCamera().focalLength);
  EXPECT_EQ(0.5, v.getCamera().lensAngle);

  // The camera block alone: its lengths, not its angle or rotation.
  const OdDgViewCamera before = v.getCamera();
  v.scaleCameraData(0.5);
  const OdDgViewCamera& after = v.getCamera();
  EXPECT_EQ((std::array<double, 3>{{5, 6, 7}}), after.position);
  EXPECT_EQ(4.0, after.focalLength);
  // Halving a double of ordinary size is exact, so these can be compared without a tolerance.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(before.rectangle[i] * 0.5, after.rectangle[i]) << i;
  EXPECT_EQ(before.frontClip * 0.5, after.frontClip);
  EXPECT_EQ(before.backClip * 0.5, after.backClip);
  EXPECT_EQ(before.lensAngle, after.lensAngle);
  EXPECT_EQ(before.rotation, after.rotation);
  // The origin keeps its doubled value, since only the camera block was scaled.
  EXPECT_EQ((std::array<double, 3>{{2, 4, 6}}), v.getOrigin());
}
