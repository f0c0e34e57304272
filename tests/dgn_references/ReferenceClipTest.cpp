// The clip an attachment shows its model through: the stored clip rotation
// and clip element, the drawing and import builders over tables of clip
// points, the reactor on a clip element, the far-element dependency, the
// extension classes and the clipped attachments of a real drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdGeScale3d.h"
#include "OdGiWorldDrawDummy.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgDependencyKinds.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"

#include "ReferenceTestKit.h"

namespace
{
// A clip point with both coordinates at this value is a separator, not a position: it ends one run
// of points, and the run after it is a mask.
constexpr double kSep = 1e300;

// A double-array linkage 0x56D5 of `kind` holding `values`, closed by a
// zero word of `trailer` bytes.
void addDoubles(OdDgElement& e, OdInt32 kind, const std::vector<double>& values, std::size_t trailer = 4,
                OdInt32 count = -1)
{
  // The layout is four bytes of kind, four of count, eight per value, then the trailer. Nine
  // values with a trailer of 4 give 8 + 72 + 4 = 84 bytes.
  std::vector<OdUInt8> data(8 + 8 * values.size() + trailer, 0);
  std::memcpy(data.data(), &kind, 4);
  // A negative count means the true number of values. Any other count is written as given, so a
  // test can store a count that disagrees with the values behind it.
  const OdInt32 n = count < 0 ? static_cast<OdInt32>(values.size()) : count;
  std::memcpy(data.data() + 4, &n, 4);
  for (std::size_t i = 0; i < values.size(); ++i)
    std::memcpy(data.data() + 8 + 8 * i, &values[i], 8);
  // A failed ASSERT here leaves only this helper; the calling test runs on with the failure
  // recorded.
  ASSERT_EQ(eOk, e.addRawLinkage(0x56D5, data.data(), data.size()));
}

// The sign of each count is kept, because it carries the kind of loop: positive for a boundary,
// negative for a mask. A plain vector also lets the tests compare against a literal list.
std::vector<OdInt32> countsOf(const OdGiComplexClipBoundary& loops)
{
  return std::vector<OdInt32>(loops.m_loopCounts.begin(), loops.m_loopCounts.end());
}

OdDgElementPtr attachmentWith(const std::vector<OdGePoint2d>& points, const OdGePoint3d& origin = OdGePoint3d(),
                              OdUInt32 flags2 = 0)
{
  // Fields not set here keep their defaults. The attachment belongs to no database yet, so tests
  // that need an element id add it to a model first.
  OdDgReferenceFields f;
  f.masterOrigin = origin;
  f.clipPoints = points;
  f.flags2 = flags2;
  return odDgNewReferenceAttachment(f);
}

bool buildForDrawing(const OdDgElement& e, OdGiClipBoundary& clip, OdGiComplexClipBoundary& loops,
                     const OdGeMatrix3d& placement = OdGeMatrix3d::kIdentity)
{
  // The view is allowed but no draw is passed, so the frame comes from the attachment alone: its
  // stored rotation or, without one, its transformation.
  return odDgGetReferenceClipBoundary(e, clip, loops, true, nullptr, false, 1e-6, placement);
}

// Supplies a fresh database whose first model holds both the clip elements and the attachments.
// Clip elements are named by id and reactors by the attachment's id, so both kinds have to be
// added to the model before they are linked.
class ReferenceClipDb : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr host;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    ASSERT_FALSE(db->models().empty());
    host = db->models().front();
  }

  OdDgElementPtr addShape(const std::vector<OdGePoint3d>& points)
  {
    OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::cast(OdDgShape3d::desc()->create().get());
    // The vertices are taken as given and the shape is not closed here, so callers repeat the
    // first point, as addSquare() does.
    for (const OdGePoint3d& p : points)
      EXPECT_EQ(eOk, shape->addVertex(p));
    host->addElement(shape.get());
    return shape;
  }
  OdDgElementPtr addSquare(double side) { return addShape({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}, {0, 0, 0}}); }
  OdDgElementPtr addAttachment(const std::vector<OdGePoint2d>& points)
  {
    // Adding the element gives it the id that the reactor helpers need. Linking a clip element is
    // left to the test, so the same helper serves attachments with clip points only.
    OdDgElementPtr e = attachmentWith(points);
    host->addElement(e.get());
    return e;
  }
};

// Counts the clipping reactors that name this attachment and passes over other reactor kinds and
// other attachments. It returns a number rather than a yes or no so that a duplicate shows up as
// 2.
std::size_t clippingReactors(const OdDgElement& element, const OdDgElementId& attachment)
{
  std::size_t n = 0;
  for (const OdDgElementReactorPtr& r : element.getReactors())
    if (auto* c = dynamic_cast<OdDgReferenceAttachmentClippingElementReactor*>(r.get()))
      n += c->attachmentId() == attachment ? 1 : 0;
  return n;
}

// Stands in for a graphics model and records each notice as a pair of drawable and parent. The
// pointers are kept for comparison only and own nothing.
class NoticeModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* parent) override { modified.push_back({d, parent}); }
};

// A graphics node whose one task is to lead from the attachment to the recording model. The owner
// is a raw pointer, so the test must hold the model for as long as the node is in use.
class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
// A viewport draw whose eye axes the test chooses.
class ViewDraw : public reftest::EyeView
{
};
} // namespace

// ---------------------------------------------------------------------------
// The stored clip rotation

TEST(ReferenceClipRotation, OnlyAnArrayFourOfNineValuesInEightyFourBytesIsTheRotation)
{
  OdDgModuleScope module;
  // The values are stored row by row and describe a quarter turn about z. The -1 lands at (0, 1)
  // and the 1 at (1, 0), so a reader that swapped rows and columns would be noticed.
  const std::vector<double> turn = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  struct Case
  {
    const char* name;
    OdInt32 kind;
    std::vector<double> values;
    std::size_t trailer;
    OdInt32 count;
    bool read;
  } cases[] = {
      {"array 4, nine values, 84 bytes", 4, turn, 4, -1, true},
      {"a two-byte trailer makes 82 bytes", 4, turn, 2, -1, false},
      {"array 9 of nine values", 9, turn, 4, -1, false},
      {"a count of 8 over nine values", 4, turn, 4, 8, false},
  };
  // Three things must agree: the kind, the count and the total size. The last case still has 84
  // bytes and fails on its count alone, while the two-byte trailer fails on size alone, with 8 +
  // 72 + 2 = 82.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = attachmentWith({});
    addDoubles(*e, c.kind, c.values, c.trailer, c.count);
    // Both matrices start as a scaling by 7, a value no case stores, so a reader that writes to
    // its output before refusing the linkage is caught.
    OdGeMatrix3d m = OdGeMatrix3d::scaling(7.0);
    OdGeMatrix3d checked = OdGeMatrix3d::scaling(7.0);
    EXPECT_EQ(c.read, odDgGetReferenceClipRotation(*e, m));
    EXPECT_EQ(c.read, odDgGetReferenceClipRotationChecked(*e, checked));
    if (!c.read)
    {
      EXPECT_TRUE(m.isEqualTo(OdGeMatrix3d::scaling(7.0)));  // untouched
      continue;
    }
    // The index maps to row i / 3 and column i % 3. The array only holds the upper 3 by 3 block,
    // so the fourth row and column must come from the identity.
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(turn[i], m(i / 3, i % 3));
    EXPECT_EQ(1.0, m(3, 3));
    EXPECT_EQ(0.0, m(0, 3));
    EXPECT_TRUE(checked.isEqualTo(m));
  }

  // The first qualifying linkage wins; one before it that does not is
  // passed over. A value whose exponent bits are all set reads 0.
  OdDgElementPtr e = attachmentWith({});
  addDoubles(*e, 9, turn);
  std::vector<double> withNaN = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // This puts the bad value on the diagonal, at (1, 1), where a valid identity would hold 1.
  // Reading 0 there shows the value was replaced and the rest of the array still accepted.
  withNaN[4] = std::nan("");
  addDoubles(*e, 4, withNaN);
  addDoubles(*e, 4, turn);
  OdGeMatrix3d m;
  ASSERT_TRUE(odDgGetReferenceClipRotation(*e, m));
  // The 1 at (0, 0) tells the arrays apart: the first array of kind 4 has 1 there and the quarter
  // turn after it has 0. The 0 at (1, 1) alone would fit both.
  EXPECT_EQ(1.0, m(0, 0));
  EXPECT_EQ(0.0, m(1, 1));
}

TEST(ReferenceClipRotation, WritingReplacesTheRotationAndKeepsTheOtherArraysInOrder)
{
  OdDgModuleScope module;
  OdDgElementPtr e = attachmentWith({});
  addDoubles(*e, 9, {30, 40});
  addDoubles(*e, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  addDoubles(*e, 14, {0.5});
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
  // With the last argument false the existing array of kind 4 is dropped and a new one is written,
  // so the count stays at three linkages and the new one comes last.
  odDgSetReferenceClipRotation(*e, turn, false);
  OdGeMatrix3d m;
  ASSERT_TRUE(odDgGetReferenceClipRotation(*e, m));
  EXPECT_TRUE(m.isEqualTo(turn));
  // The written linkage holds the 84 bytes of the stored form.
  const std::vector<const OdDgLinkageBytes*> raw = e->linkages().linkages(0x56D5);
  ASSERT_EQ(3u, raw.size());
  // The stored bytes include a four-byte head before the data: 4 + 84 = 88. That head is also why
  // the kind is read at offset 4 further down.
  EXPECT_EQ(88u, raw.back()->size());

  // With true the matrix argument is not stored: the rotation goes and nothing takes its place.
  // The arrays of kind 9 and 14 must stay in their order.
  odDgSetReferenceClipRotation(*e, OdGeMatrix3d::kIdentity, true);
  EXPECT_FALSE(odDgGetReferenceClipRotation(*e, m));
  const std::vector<const OdDgLinkageBytes*> left = e->linkages().linkages(0x56D5);
  ASSERT_EQ(2u, left.size());
  OdInt32 first = 0, second = 0;
  std::memcpy(&first, left[0]->data() + 4, 4);
  std::memcpy(&second, left[1]->data() + 4, 4);
  EXPECT_EQ(9, first);
  EXPECT_EQ(14, second);
}

// One write removes at most one rotation array. Starting from kinds 9, 4, 14, 4, removing leaves
// 9, 14, 4 and replacing leaves 9, 14, 4, 4, with the new array at the end.
TEST(ReferenceClipRotation, WritingDropsOnlyTheFirstRotationArray)
{
  OdDgModuleScope module;
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.25, OdGeVector3d::kZAxis);
  struct Case
  {
    const char* name;
    bool removeOnly;
    std::vector<OdInt32> kindsLeft;
  } cases[] = {
      {"removing", true, {9, 14, 4}},
      {"replacing", false, {9, 14, 4, 4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = attachmentWith({});
    addDoubles(*e, 9, {30, 40});
    addDoubles(*e, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    addDoubles(*e, 14, {0.5});
    addDoubles(*e, 4, {0, -1, 0, 1, 0, 0, 0, 0, 1});
    odDgSetReferenceClipRotation(*e, turn, c.removeOnly);
    const std::vector<const OdDgLinkageBytes*> left = e->linkages().linkages(0x56D5);
    ASSERT_EQ(c.kindsLeft.size(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
      OdInt32 kind = 0;
      std::memcpy(&kind, left[i]->data() + 4, 4);
      EXPECT_EQ(c.kindsLeft[i], kind) << i;
    }
    // The later rotation array stays ahead of a written one: the reader
    // takes it.
    OdGeMatrix3d m;
    ASSERT_TRUE(odDgGetReferenceClipRotation(*e, m));
    // These are the values of the second stored array, the quarter turn. The written turn of 0.25
    // would give about -0.25 at (0, 1), so an exact -1 shows which array was read.
    EXPECT_EQ(-1.0, m(0, 1));
    EXPECT_EQ(1.0, m(1, 0));
  }
}

// ---------------------------------------------------------------------------
// The drawing builder over clip points

TEST(ReferenceClipBoundary, ClipPointsGiveBoundaryAndMaskLoops)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    bool clipped;
    std::vector<OdInt32> counts;
  } cases[] = {
      {"a closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, {5}},
      {"an open square is closed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {5}},
      {"a square and a mask square",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {kSep, kSep}, {2, 2}, {4, 2}, {4, 4}, {2, 4}},
       true,
       {5, -5}},
      {"masks only", {{kSep, kSep}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}, true, {-5}},
      {"a run of two is dropped and the next run still masks",
       {{0, 0}, {10, 0}, {kSep, kSep}, {1, 1}, {kSep, kSep}, {2, 2}, {4, 2}, {4, 4}},
       true,
       {-4}},
      {"four collinear points stay a loop", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true, {5}},
      {"an open triangle is closed to four", {{0, 0}, {4, 0}, {4, 3}}, true, {4}},
      {"a loop of three points whose first two coincide counts nothing", {{2, 2}, {2, 2}, {2, 2}}, false, {}},
      {"... nor among other loops",
       {{2, 2}, {2, 2}, {2, 2}, {kSep, kSep}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       true,
       {-5}},
      {"two points", {{0, 0}, {4, 0}}, false, {}},
      {"no points", {}, false, {}},
  };
  // Each run between separators is closed if it is open and dropped if it has fewer than three
  // points. The first run is the boundary and later ones are masks, and dropping the first does
  // not promote the next: the triangle at (2, 2) still counts -4, its three points plus the
  // closing one.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The origin is far from the points on purpose. Loop points stay in the clip's own plane, and
    // the offset belongs in the frame matrix, so it must not disturb closing or counting.
    OdDgElementPtr e = attachmentWith(c.points, OdGePoint3d(100, 200, 0));
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    EXPECT_EQ(c.clipped, buildForDrawing(*e, clip, loops));
    EXPECT_EQ(c.counts, countsOf(loops));
    // The drawing builder hands out its points through the loops, so the simple boundary's own
    // point list has to stay empty even for a single loop.
    EXPECT_TRUE(clip.m_Points.isEmpty());
    std::size_t total = 0;
    // A mask's count is negative, so absolute values are summed. For {5, -5} the flat point list
    // must hold 10 points, and a mismatch would make a consumer read past a loop's end.
    for (OdInt32 n : c.counts)
      total += static_cast<std::size_t>(std::abs(n));
    EXPECT_EQ(total, loops.m_loopPoints.size());
  }
}

TEST(ReferenceClipBoundary, ThePlaneIsTheMasterOriginTurnedByTheTransformationAndThePlacementIsUndone)
{
  OdDgModuleScope module;
  OdDgReferenceFields f;
  f.masterOrigin = OdGePoint3d(100, 200, 0);
  f.transformation = OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kXAxis);
  f.clipPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  f.frontClipDepth = 5;
  f.backClipDepth = -7;
  // Both depth bits are set together with both depths, so the different front and back switches
  // checked at the end cannot be blamed on missing input.
  f.flags2 = (1u << 10) | (1u << 11);
  OdDgElementPtr e = odDgNewReferenceAttachment(f);
  // The placement scales by 2 and then moves by (1, 2, 3). Using both parts makes the order of the
  // product visible, which a pure translation or scaling would show less clearly.
  const OdGeMatrix3d placement = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) * OdGeMatrix3d::scaling(2.0);
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  ASSERT_TRUE(buildForDrawing(*e, clip, loops, placement));
  EXPECT_EQ(std::vector<OdInt32>{5}, countsOf(loops));
  const OdGeMatrix3d c = OdDgReferenceAttachment(*e).getTransformation();
  // The clip looks down its own negative z axis. Turned by a quarter about x, (0, 0, -1) becomes
  // (0, 1, 0). Normal and point are given in the host model, so the placement is absent from both.
  EXPECT_TRUE(clip.m_vNormal.isEqualTo(OdGeVector3d(0, 0, -1).transformBy(c)));
  EXPECT_TRUE(clip.m_ptPoint.isEqualTo(f.masterOrigin));
  EXPECT_TRUE(clip.m_xToClipSpace.isEqualTo(OdGeMatrix3d::kIdentity));
  // Read from right to left: a clip point is turned, moved to the master origin and then taken
  // back through the inverse placement. This is why a placement that cannot be inverted yields no
  // clip.
  const OdGeMatrix3d expected =
      placement.inverse() * OdGeMatrix3d::translation(f.masterOrigin.asVector()) * c;
  EXPECT_TRUE(clip.m_xInverseBlockRefXForm.isEqualTo(expected));
  // The depths are passed on with their signs, even for the back, whose switch stays off.
  EXPECT_EQ(5.0, clip.m_dFrontClipZ);
  EXPECT_EQ(-7.0, clip.m_dBackClipZ);
  // The front switch follows bit 11; the back one is off whatever the depth.
  EXPECT_TRUE(clip.m_bClippingFront);
  EXPECT_FALSE(clip.m_bClippingBack);
  EXPECT_TRUE(clip.m_bDrawBoundary);
}

// Each case breaks one link in the chain of matrices: the stored rotation, the transformation used
// in its place, or the placement. Both builders must refuse, since a frame without an inverse
// cannot carry points into clip space.
TEST(ReferenceClipBoundary, SingularRotationsPlacementsAndFramesDrawUnclipped)
{
  OdDgModuleScope module;
  const std::vector<OdGePoint2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case
  {
    const char* name;
    std::vector<double> rotation;  // empty: none stored
    bool flatTransformation;
    bool singularPlacement;
  } cases[] = {
      {"a stored rotation of zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
      {"a stored rotation with two parallel axes", {1, 0, 0, 1, 0, 0, 0, 0, 1}, false, false},
      {"a flat transformation gives a singular frame", {}, true, false},
      {"a singular placement", {}, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgReferenceFields f;
    f.clipPoints = square;
    // Scaling z by 0 folds the frame flat. No rotation is stored in this case, so the builder has
    // to fall back on this transformation.
    if (c.flatTransformation)
      f.transformation = OdGeMatrix3d::scaling(OdGeScale3d(1, 1, 0));
    OdDgElementPtr e = odDgNewReferenceAttachment(f);
    if (!c.rotation.empty())
      addDoubles(*e, 4, c.rotation);
    const OdGeMatrix3d placement =
        c.singularPlacement ? OdGeMatrix3d::scaling(OdGeScale3d(1, 0, 1)) : OdGeMatrix3d::kIdentity;
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    EXPECT_FALSE(buildForDrawing(*e, clip, loops, placement));
    // The flag starts as true, so the check below proves that the import builder resets it even
    // when it returns false.
    bool maskOnly = true;
    EXPECT_FALSE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, false, 1e-6, placement, true));
    EXPECT_FALSE(maskOnly);
  }
}

// The frame's rotation is chosen in order: a stored rotation first, then the view's axes if they
// are asked for and the draw has a view, and otherwise the attachment's transformation. The master
// origin supplies the position in each case.
TEST(ReferenceClipBoundary, WithoutAStoredRotationTheViewMayTurnTheClip)
{
  OdDgModuleScope module;
  const OdGePoint3d origin(100, 200, 0);
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kXAxis);
  ViewDraw view;
  // Eye axes turned about x and scaled by 3: the clip takes them unscaled.
  view.eyeToWorld = OdGeMatrix3d::translation(OdGeVector3d(7, 8, 9)) * turn * OdGeMatrix3d::scaling(3.0);
  OdGiWorldDraw_Dummy world;
  const OdGeMatrix3d atOrigin = OdGeMatrix3d::translation(origin.asVector());
  struct Case
  {
    const char* name;
    bool storedRotation;
    bool useView;
    const OdGiCommonDraw* draw;
    OdGeMatrix3d frame;
  } cases[] = {
      {"the view's axes", false, true, &view, atOrigin * turn},
      {"the view not asked for", false, false, &view, atOrigin},
      {"a world draw has no view", false, true, &world, atOrigin},
      {"a stored rotation wins", true, true, &view, atOrigin * OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = attachmentWith({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, origin);
    if (c.storedRotation)
      addDoubles(*e, 4, {0, -1, 0, 1, 0, 0, 0, 0, 1});
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, c.useView, c.draw, false, 1e-6, OdGeMatrix3d::kIdentity));
    EXPECT_TRUE(clip.m_xInverseBlockRefXForm.isEqualTo(c.frame));
    // A vector ignores the translation in the frame, so this compares directions only, and the
    // expected frame is unscaled.
    EXPECT_TRUE(clip.m_vNormal.isEqualTo(OdGeVector3d(0, 0, -1).transformBy(c.frame)));
  }
  // A view that folds the plane gives no clip.
  view.eyeToWorld = OdGeMatrix3d::scaling(OdGeScale3d(1, 1, 0));
  OdDgElementPtr e = attachmentWith({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, origin);
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  EXPECT_FALSE(odDgGetReferenceClipBoundary(*e, clip, loops, true, &view, false, 1e-6, OdGeMatrix3d::kIdentity));
}

TEST(ReferenceClipBoundary, AClipPointCountBeyondTheRecordGivesNoClipPoints)
{
  OdDgModuleScope module;
  OdDgElementPtr e = attachmentWith({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The record holds four points. A claim of 5 is one too many and 0xFFFF is the largest a 16-bit
  // count can make; in both cases the result is no points at all, not the four that fit.
  for (OdUInt16 claimed : {OdUInt16(5), OdUInt16(0xFFFF)})
  {
    SCOPED_TRACE(claimed);
    OdDgByteArray record = e->recordBytes();
    // The count fills the last two bytes of the fixed part, directly before the points. The
    // assertion below it guards the copy against a record shorter than expected.
    const std::size_t at = OdDgReferenceFields::kFieldsAt + OdDgReferenceFields::kFixedSize - 2;
    ASSERT_LT(at + 2, record.size());
    std::memcpy(record.data() + at, &claimed, 2);
    // The altered bytes are read into a new attachment through the normal record path, so the
    // check runs where a file's data would meet it. The key has to be read from the same bytes
    // first.
    OdDgElementPtr cut = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
    OdDgRecordKey key;
    key.read(record.data(), record.size(), 0);
    cut->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    EXPECT_EQ(0u, OdDgReferenceAttachment(*cut).getClipPointCount());
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    EXPECT_FALSE(buildForDrawing(*cut, clip, loops));
    EXPECT_TRUE(loops.m_loopCounts.isEmpty());
  }
}

// ---------------------------------------------------------------------------
// The import builder

TEST(ReferenceClipPolygon, OnePolygonMasksOnlyReportedOrCutFromAFarSquare)
{
  OdDgModuleScope module;
  const std::vector<OdGePoint2d> maskOnly = {{kSep, kSep}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    bool report;
    bool clipped;
    bool maskFlag;
    std::size_t polygon;
  } cases[] = {
      {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, true, false, 5},
      {"masks only, reported", maskOnly, true, true, true, 5},
      // Five corners of the far square, then the mask's five and the way back.
      {"masks only, cut from the far square", maskOnly, false, true, false, 11},
      {"a square and its mask joined", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {kSep, kSep}, {2, 2}, {4, 2}, {4, 4}, {2, 2}},
       true, true, false, 10},
      {"three points", {{0, 0}, {4, 0}, {4, 3}}, true, true, false, 4},
      {"two points", {{0, 0}, {4, 0}}, true, false, false, 0},
      {"no points", {}, true, false, false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = attachmentWith(c.points, OdGePoint3d(100, 200, 0));
    OdGiClipBoundary clip;
    // The flag starts as the opposite of the expected value, so each case, including the ones
    // without a clip, shows that it was written.
    bool flag = !c.maskFlag;
    EXPECT_EQ(c.clipped,
              odDgGetReferenceClipPolygon(*e, clip, false, nullptr, flag, true, 1e-6, OdGeMatrix3d::kIdentity, c.report));
    EXPECT_EQ(c.maskFlag, flag);
    if (!c.clipped)
      continue;
    EXPECT_EQ(c.polygon, clip.m_Points.size());
    EXPECT_TRUE(clip.m_xInverseBlockRefXForm.isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(100, 200, 0))));
  }

  // The far square is centred on the masks and reaches 1e10 beyond.
  OdDgElementPtr e = attachmentWith(maskOnly);
  OdGiClipBoundary clip;
  bool flag = true;
  ASSERT_TRUE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, flag, true, 1e-6, OdGeMatrix3d::kIdentity, false));
  // The mask runs from (2, 2) to (4, 4), so its centre is (3, 3) and the lower left corner lies at
  // 3 - 1e10 in both directions. The last point equals the first because the way back from the
  // mask ends at the corner where the bridge began.
  EXPECT_TRUE(clip.m_Points[0].isEqualTo(OdGePoint2d(3 - 1e10, 3 - 1e10)));
  EXPECT_TRUE(clip.m_Points.last().isEqualTo(OdGePoint2d(3 - 1e10, 3 - 1e10)));
}

// ---------------------------------------------------------------------------
// Clip elements

TEST_F(ReferenceClipDb, AClipElementWinsOverClipPointsUnlessTheyBeginWithASeparator)
{
  OdDgElementPtr shape = addSquare(10);
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    std::size_t loops;
  } cases[] = {
      {"the element alone", {}, 1},
      {"clip points of a boundary are ignored", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1},
      {"clip points after a separator mask the element", {{kSep, kSep}, {2, 2}, {4, 2}, {4, 4}}, 2},
  };
  // The clip element gives the boundary. Clip points add to it only if they start with a
  // separator, which makes them masks; points that describe a boundary of their own are passed
  // over, so the count stays at 1.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = addAttachment(c.points);
    odDgSetReferenceClipElement(*e, shape->elementId());
    OdDgElementPtr found;
    OdGeMatrix3d m;
    ASSERT_TRUE(odDgGetReferenceClipElement(*e, found, m));
    EXPECT_EQ(shape->elementId(), found->elementId());
    // The square lies in the same model as the attachment, so no placement comes with it. An
    // element reached through another attachment brings a matrix of its own.
    EXPECT_TRUE(m.isEqualTo(OdGeMatrix3d::kIdentity));

    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
    ASSERT_EQ(c.loops, loops.m_loopCounts.size());
    EXPECT_GT(loops.m_loopCounts[0], 3);
    if (c.loops == 2)
    {
      EXPECT_EQ(-4, loops.m_loopCounts[1]);
      // The mask lands where its clip points stand in the host model.
      const OdGePoint2d& q = loops.m_loopPoints[loops.m_loopCounts[0]];
      EXPECT_TRUE(OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm).isEqualTo(OdGePoint3d(2, 2, 0)));
    }
    // Every boundary point lies on the square's outline.
    for (OdInt32 k = 0; k < loops.m_loopCounts[0]; ++k)
    {
      const OdGePoint2d& q = loops.m_loopPoints[k];
      // The frame of a clip element need not match the host's axes, so loop points are carried
      // back into the host model before they are compared with the square.
      const OdGePoint3d p = OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm);
      EXPECT_TRUE(std::fabs(p.x) < 1e-9 || std::fabs(p.x - 10) < 1e-9 || std::fabs(p.y) < 1e-9 ||
                  std::fabs(p.y - 10) < 1e-9)
          << p.x << ", " << p.y;
    }
    // The import takes the element's outline (joined with its masks).
    bool maskOnly = true;
    ASSERT_TRUE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, true, 1e-6, OdGeMatrix3d::kIdentity, true));
    EXPECT_FALSE(maskOnly);
    EXPECT_GT(clip.m_Points.size(), 3u);
  }
}

// The two builders differ when the element encloses nothing: drawing falls back on the
// attachment's clip points and gets a closed loop of 5, while the import returns false although
// the same points are there.
TEST_F(ReferenceClipDb, AClipElementThatBoundsNoAreaLeavesTheClipPointsToTheDrawingAndNothingToTheImport)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  host->addElement(line.get());
  OdDgElementPtr e = addAttachment({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  odDgSetReferenceClipElement(*e, line->elementId());
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
  EXPECT_EQ(std::vector<OdInt32>{5}, countsOf(loops));
  bool maskOnly = false;
  EXPECT_FALSE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, true, 1e-6, OdGeMatrix3d::kIdentity, true));

  // A missing element, a non-graphics element or no linkage: no clip element.
  OdDgElementPtr found;
  OdGeMatrix3d m;
  OdDgElementPtr plain = addAttachment({});
  EXPECT_FALSE(odDgGetReferenceClipElement(*plain, found, m));
  // A model has an element id too, but it is not a graphics element. The link can be made; the
  // lookup must refuse it and leave the result null.
  odDgSetReferenceClipElement(*plain, host->elementId());
  EXPECT_FALSE(odDgGetReferenceClipElement(*plain, found, m));
  EXPECT_TRUE(found.isNull());
}

TEST_F(ReferenceClipDb, SettingTheClipElementLeavesItsLinkageAloneAndMovesTheReactor)
{
  OdDgElementPtr first = addSquare(10);
  OdDgElementPtr second = addSquare(20);
  OdDgElementPtr e = addAttachment({});
  // Other dependencies first: a far element and an element-id one.
  static_cast<OdDgReferenceAttachmentHeader&>(*e).setFarElementDependency(0x1234);
  // Setting the clip element clears the dependency linkages already on the attachment, so the
  // far-element one is gone and a single linkage remains.
  odDgSetReferenceClipElement(*e, first->elementId());
  EXPECT_EQ(1u, e->linkages().linkages(0x56D0).size());
  EXPECT_EQ(1u, clippingReactors(*first, e->elementId()));

  // Attaching again for the same attachment adds no second reactor.
  odDgAttachClippingElementReactor(first->elementId(), e->elementId());
  EXPECT_EQ(1u, clippingReactors(*first, e->elementId()));

  // A far-element dependency added afterwards joins the existing one instead of replacing it,
  // which gives 2. The next change of clip element brings the number back to 1.
  static_cast<OdDgReferenceAttachmentHeader&>(*e).setFarElementDependency(0x99);
  EXPECT_EQ(2u, e->linkages().linkages(0x56D0).size());
  odDgSetReferenceClipElement(*e, second->elementId());
  ASSERT_EQ(1u, e->linkages().linkages(0x56D0).size());
  // The old element must lose its reactor, or later changes to it would still reach an attachment
  // that no longer clips by it.
  EXPECT_EQ(0u, clippingReactors(*first, e->elementId()));
  EXPECT_EQ(1u, clippingReactors(*second, e->elementId()));
  // The raw bytes are decoded again to check what was stored: one handle, that of the new element.
  // The app id is the same as for a far-element dependency, so the app value, 2 here and 16 there,
  // tells them apart.
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::cast(
      OdDgAttributeLinkage::createFromRawData(0x56D0, e->linkages().linkages(0x56D0)[0]->data(),
                                              e->linkages().linkages(0x56D0)[0]->size()).get());
  ASSERT_FALSE(dep.isNull());
  EXPECT_EQ(10000, dep->getAppId());
  EXPECT_EQ(2, dep->getAppValue());
  ASSERT_EQ(1u, dep->getCount());
  EXPECT_EQ(second->elementId().getHandle(), dep->getItemAt(0));

  // A null id only removes.
  odDgSetReferenceClipElement(*e, OdDgElementId());
  EXPECT_TRUE(e->linkages().linkages(0x56D0).empty());
  EXPECT_EQ(0u, clippingReactors(*second, e->elementId()));
  // With either id null there is nothing to connect, and the helper answers with a null reactor
  // instead of throwing.
  EXPECT_TRUE(odDgAttachClippingElementReactor(OdDgElementId(), e->elementId()).isNull());
  EXPECT_TRUE(odDgAttachClippingElementReactor(second->elementId(), OdDgElementId()).isNull());
}

// The path under test runs from the modified shape to its reactor, on to the attachment, to the
// attachment's graphics node and finally to that node's model. The event is raised on the shape;
// the attachment itself is not changed.
TEST_F(ReferenceClipDb, AChangedClipElementTellsTheModelThatDrawsTheAttachment)
{
  OdDgElementPtr shape = addSquare(10);
  OdDgElementPtr e = addAttachment({});
  odDgSetReferenceClipElement(*e, shape->elementId());
  OdSmartPtr<NoticeModel> model = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> node = OdRxObjectImpl<NoticeNode>::createObject();
  node->owner = model.get();
  e->setGsNode(node.get());
  OdDgElementEventBroadcast(*shape, kDgEventModified);
  // The node is taken off before the checks, so the second broadcast finds an attachment without
  // one and the number of notices has to stay at 1.
  e->setGsNode(nullptr);
  ASSERT_EQ(1u, model->modified.size());
  EXPECT_EQ(static_cast<const OdGiDrawable*>(e.get()), model->modified[0].first);
  // The parent in the notice is the model that holds the attachment, not the clip element that
  // caused it.
  EXPECT_EQ(static_cast<const OdGiDrawable*>(host.get()), model->modified[0].second);
  // Without a node nothing is told.
  OdDgElementEventBroadcast(*shape, kDgEventModified);
  EXPECT_EQ(1u, model->modified.size());
}

TEST_F(ReferenceClipDb, TheFarElementDependencyNamesTheElementAndTheAttachment)
{
  OdDgElementPtr e = addAttachment({});
  OdDgReferenceAttachmentHeader& a = static_cast<OdDgReferenceAttachmentHeader&>(*e);
  a.setFarElementDependency(0x1234);
  // The second call replaces the first target, so one linkage with one item remains. Passing 0 at
  // the end removes the dependency altogether.
  a.setFarElementDependency(0x5678);
  const std::vector<const OdDgLinkageBytes*> deps = e->linkages().linkages(0x56D0);
  ASSERT_EQ(1u, deps.size());
  OdSmartPtr<OdDgDepLinkageFarElementIdImpl> far = OdDgDepLinkageFarElementIdImpl::cast(
      OdDgAttributeLinkage::createFromRawData(0x56D0, deps[0]->data(), deps[0]->size()).get());
  ASSERT_FALSE(far.isNull());
  EXPECT_EQ(10000, far->getAppId());
  EXPECT_EQ(16, far->getAppValue());
  ASSERT_EQ(1u, far->getCount());
  EXPECT_EQ(0x5678u, far->getItemAt(0).elementHandle);
  // The item pairs the far element's handle with the attachment's own, so the attachment needs its
  // database id before the dependency is set.
  EXPECT_EQ(e->elementId().getHandle(), far->getItemAt(0).referenceAttachmentHandle);
  a.setFarElementDependency(0);
  EXPECT_TRUE(e->linkages().linkages(0x56D0).empty());
}

// ---------------------------------------------------------------------------
// Extension classes

TEST_F(ReferenceClipDb, TheAttachmentClassCarriesTheClipAndNestedModelExtensions)
{
  OdDgElementPtr e = addAttachment({});
  EXPECT_NO_THROW(odDgReferenceClipBoundaryPE(*e));
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  // For an element of another class the accessor throws rather than returning null, so callers
  // cannot test for the extension by comparing its result.
  try
  {
    odDgReferenceClipBoundaryPE(*line);
    ADD_FAILURE() << "a line carries no clip extension";
  }
  catch (const OdError& error)
  {
    EXPECT_EQ(eNotThatKindOfClass, error.code());
  }

  OdRxObjectPtr x = OdDgReferenceAttachmentHeader::desc()->getX(OdDgReferenceAttachCDAPE::desc());
  OdDgReferenceAttachCDAPE* nested = dynamic_cast<OdDgReferenceAttachCDAPE*>(x.get());
  ASSERT_NE(nullptr, nested);
  EXPECT_TRUE(nested->getNestedModelId(nullptr).isNull());
  EXPECT_TRUE(nested->getNestedModelId(line.get()).isNull());
  // The extension answers the attachment's nested lookup: an attachment
  // without a file name in the default model shows the model that holds
  // it, and gets nothing; a displayed one of another model of the file
  // gets that model.
  EXPECT_TRUE(nested->getNestedModelId(e.get()).isNull());
  OdDgModelPtr plan = OdDgModel::createObject();
  CDGModel record;
  // The name goes into the model's header record before the model joins the table, so that the
  // attachment can find it by "Plan" afterwards.
  record.setName(OdString("Plan"));
  plan->setHeaderData(record.toStreamAsIs());
  odDgModelTableAdd(db.get(), plan.get(), false);
  OdDgReferenceAttachmentHeaderPtr toPlan = OdDgReferenceAttachmentHeader::cast(addAttachment({}).get());
  ASSERT_FALSE(toPlan.isNull());
  toPlan->setHostModelName(OdString("Plan"));
  EXPECT_TRUE(nested->getNestedModelId(toPlan.get()).isNull());
  // The model name alone is not enough: the lookup returned null just before, and this flag is the
  // one thing changed between the two answers.
  toPlan->setAttachmentFlagB(true);
  EXPECT_EQ(plan->elementId(), nested->getNestedModelId(toPlan.get()));
  EXPECT_EQ(toPlan->findNestedReferencedModel(), nested->getNestedModelId(toPlan.get()));
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::desc()->getX(OdDgDwgReferenceAttachmentPE::desc()).isNull());

  // A second registration and an unregistration of nothing are refused.
  for (OdRxClass* cls : {OdDgReferenceAttachClipBoundaryPE::desc(), OdDgReferenceAttachCDAPE::desc(),
                         OdDgDwgReferenceAttachmentPE::desc()})
    ASSERT_NE(nullptr, cls);
  try
  {
    OdDgDwgReferenceAttachmentPE::rxInit();
    ADD_FAILURE() << "registered twice";
  }
  catch (const OdError& error)
  {
    EXPECT_EQ(313, static_cast<int>(error.code()));
  }
  // The first call undoes the module's own registration and has to succeed; the second finds
  // nothing registered and must throw.
  OdDgDwgReferenceAttachmentPE::rxUninit();
  try
  {
    OdDgDwgReferenceAttachmentPE::rxUninit();
    ADD_FAILURE() << "unregistered twice";
  }
  catch (const OdError& error)
  {
    EXPECT_EQ(255, static_cast<int>(error.code()));
  }
  // Registers the class again, so that the module scope is torn down with the same classes it set
  // up and the check of the name below has a class to ask.
  OdDgDwgReferenceAttachmentPE::rxInit();
  EXPECT_TRUE(OdDgDwgReferenceAttachmentPE::desc()->name() == OdString("OdDgDwgReferenceAttachmentPE"));
}

// ---------------------------------------------------------------------------
// A drawing with clipped attachments

TEST(ReferenceClipFiles, TheFiveClippedSectionAttachmentsClipToTheirLoops)
{
  const std::string path =
      std::string(VT_TESTDATA) + "/dgn/v8/mspython/AnnotationAttachment_Section_Plan_Elevantion.dgn";
  // The drawing is test data that may be absent. Opening it once with plain file calls lets the
  // test skip instead of failing inside the reader.
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no " << path;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  std::size_t attachments = 0, clipped = 0;
  // A failed ASSERT inside this lambda ends the visit of one element only; the walk over the
  // others goes on and the totals at the end are still compared.
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || e->getElementType() != 100)
      return;
    ++attachments;
    const OdDgReferenceAttachment ref(*e);
    if (ref.getClipPointCount() == 0)
      return;
    SCOPED_TRACE(testing::Message() << "attachment " << e->elementId().getHandle());
    EXPECT_EQ(5u, ref.getClipPointCount());
    ++clipped;
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    odDgReferenceClipBoundaryPE(*e);
    // Bit 7 of the second flags decides whether the view may turn the clip. No draw is passed, so
    // no view axes can come in and the frame depends on stored values alone.
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, !ref.getFlag2Bit(7), nullptr, false, 1e-6,
                                             OdGeMatrix3d::kIdentity));
    // One boundary loop: the five clip points as stored (closed already).
    ASSERT_EQ(std::vector<OdInt32>{5}, countsOf(loops));
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_TRUE(loops.m_loopPoints[static_cast<unsigned>(i)].isEqualTo(ref.getClipPoint(i)));
    // In the host model the boundary goes through the master origin's plane.
    OdGeMatrix3d c = ref.getTransformation();
    // The matrix starts as the attachment's transformation and is overwritten only if a rotation
    // is stored, because the getter leaves its output alone otherwise. That mirrors the order the
    // builder uses.
    odDgGetReferenceClipRotation(*e, c);
    const OdGePoint2d q = ref.getClipPoint(1);
    const OdGePoint3d expected =
        OdGePoint3d(q.x, q.y, 0).transformBy(OdGeMatrix3d::translation(ref.getMasterOrigin().asVector()) * c);
    EXPECT_TRUE(OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm).isEqualTo(expected));
    // The import's polygon is the same loop.
    bool maskOnly = true;
    ASSERT_TRUE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, false, 1e-6, OdGeMatrix3d::kIdentity,
                                            true));
    EXPECT_FALSE(maskOnly);
    EXPECT_EQ(5u, clip.m_Points.size());
  });
  // The totals keep the test from passing on nothing: without them, a drawing in which no
  // attachment was found would skip every check inside the walk.
  EXPECT_EQ(11u, attachments);
  EXPECT_EQ(5u, clipped);
}

TEST_F(ReferenceClipDb, AnUnclippedDrawingOfASingularFrameIsReportedToTheHost)
{
  OdDgElementPtr e = addAttachment({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Warnings already collected by the host services are cleared first, so the count of 2 below
  // belongs to the two builds in this test.
  services->clearWarnings();
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  EXPECT_FALSE(buildForDrawing(*e, clip, loops, OdGeMatrix3d::scaling(OdGeScale3d(0, 1, 1))));
  // The first build fails through its placement, this one through a stored rotation of zeros with
  // a sound placement. Each must leave its own warning, so the second is not swallowed as a
  // repeat.
  addDoubles(*e, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(buildForDrawing(*e, clip, loops));
  const std::vector<OdString> warnings = services->warnings();
  ASSERT_EQ(2u, warnings.size());
  for (const OdString& w : warnings)
    EXPECT_NE(std::string::npos, w.toUtf8().find("singular")) << w.toUtf8();
}

// An attachment whose first dependency names `clip` by handle, as a read
// leaves it: no reactor is put on the clip element by the linkage alone.
OdDgElementPtr attachmentNaming(const OdDgElement& clip)
{
  OdDgElementPtr e = attachmentWith({});
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
  // The handle is read here, so the clip element must already be in a database. Writing the
  // linkage by hand goes round odDgSetReferenceClipElement(), which would put the reactor on by
  // itself and hide what the callers test.
  dependency->append(clip.elementId().getHandle());
  OdDgLinkageBytes data;
  dependency->getData(data);
  EXPECT_EQ(eOk, e->addRawLinkage(0x56D0, data.data(), data.size()));
  return e;
}

TEST_F(ReferenceClipDb, AMovedLoadedOrMappedAttachmentPutsItsReactorOnItsClipElement)
{
  OdDgElementPtr square = addSquare(10);
  OdDgElementPtr e = attachmentNaming(*square);
  host->addElement(e.get());
  // Moving it into a model, finishing it after a read or after its
  // dependencies were mapped puts the reactor on the clip element, and
  // never a second one.
  OdDgReferenceAttachmentHeader& a = static_cast<OdDgReferenceAttachmentHeader&>(*e);
  // Every entry is a separate way to the same result, tried on one attachment, so a step that
  // forgets the reactor is reported for itself.
  for (const auto& finish : std::vector<std::function<void()>>{[&] { a.moveToModel(host->elementId()); },
                                                                 [&] { a.afterLoad(); },
                                                                 [&] { a.dependencyReferencesTranslated(); },
                                                                 [&] { a.attachClipElementReactor(); }})
  {
    // The reactor left by adding the element or by the previous step is removed first; otherwise a
    // step that does nothing would pass on the old one.
    odDgDetachClippingElementReactor(square->elementId(), e->elementId());
    ASSERT_EQ(0u, clippingReactors(*square, e->elementId()));
    finish();
    EXPECT_EQ(1u, clippingReactors(*square, e->elementId()));
    finish();
    EXPECT_EQ(1u, clippingReactors(*square, e->elementId()));
  }
  // A clipped attachment is finished on the reading thread; an unclipped
  // one may be finished anywhere.
  EXPECT_FALSE(a.canInitInThread());
  OdDgElementPtr plain = addAttachment({});
  EXPECT_TRUE(plain->canInitInThread());
  // A handle the database does not know, or no database: nothing happens.
  OdDgElementPtr loose = attachmentNaming(*square);
  EXPECT_NO_THROW(static_cast<OdDgReferenceAttachmentHeader&>(*loose).attachClipElementReactor());
  OdSmartPtr<OdDgDepLinkageElementIdImpl> unknown = OdDgDepLinkageElementIdImpl::createObject();
  // The handle is one this small database has not given out. Adding the attachment triggers the
  // reactor step, which has to pass over the unresolved element.
  unknown->append(0xFFFFFF);
  OdDgLinkageBytes data;
  unknown->getData(data);
  OdDgElementPtr lost = attachmentWith({});
  ASSERT_EQ(eOk, lost->addRawLinkage(0x56D0, data.data(), data.size()));
  EXPECT_NO_THROW(host->addElement(lost.get()));
}

TEST_F(ReferenceClipDb, AReadAttachmentPutsItsReactorOnItsClipElement)
{
  OdDgElementPtr square = addSquare(10);
  OdDgElementPtr e = attachmentNaming(*square);
  host->addElement(e.get());
  // Handles are kept rather than ids, because ids belong to one database while handles survive the
  // way through the file and find the same elements in the one read back.
  const OdUInt64 squareHandle = square->elementId().getHandle();
  const OdUInt64 attachmentHandle = e->elementId().getHandle();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vt_refclip_reactor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".dgn")).string();
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString(path.c_str()));
  // The temporary file goes before the first assertion, so a failing check does not leave it
  // behind.
  std::filesystem::remove(path);
  const OdDgElementId squareId = read->getElementId(squareHandle);
  const OdDgElementId attachmentId = read->getElementId(attachmentHandle);
  ASSERT_FALSE(attachmentId.isNull());
  // The attachment is opened before the square's reactors are counted, so its loading has finished
  // by then. Nothing in the test attaches the reactor to the read square by hand.
  OdDgElementPtr readAttachment = attachmentId.openObject();
  ASSERT_FALSE(readAttachment.isNull());
  ASSERT_TRUE(readAttachment->isKindOf(OdDgReferenceAttachmentHeader::desc()));
  OdDgElementPtr readSquare = squareId.openObject();
  ASSERT_FALSE(readSquare.isNull());
  EXPECT_EQ(1u, clippingReactors(*readSquare, attachmentId));
}

TEST_F(ReferenceClipDb, AClipElementsOwnHolesAreOutlinesAndOnlyClipPointsMaskIt)
{
  auto square = [](double x0, double side) {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(x0, x0, 0), OdGePoint3d(x0 + side, x0, 0),
                                 OdGePoint3d(x0 + side, x0 + side, 0), OdGePoint3d(x0, x0 + side, 0),
                                 OdGePoint3d(x0, x0, 0)})
      EXPECT_EQ(eOk, s->addVertex(p));
    return s;
  };
  // A solid square with a square hole, grouped.
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  host->addElement(cell.get());
  OdSmartPtr<OdDgShape3d> outer = square(0, 10);
  cell->add(outer.get());
  OdSmartPtr<OdDgShape3d> inner = square(2, 2);
  // The hole flag is what sets the inner square apart within the cell. Even so the builder must
  // give its loop a positive count, since a negative one is reserved for masks from clip points.
  inner->setHoleFlag(true);
  cell->add(inner.get());
  ASSERT_EQ(eOk, cell->setPropertyBit15(true));

  const std::vector<OdGePoint2d> mask = {{kSep, kSep}, {6, 6}, {8, 6}, {8, 8}, {6, 8}};
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    std::vector<bool> masks;
  } cases[] = {
      {"the element alone", {}, {false, false}},
      {"the element and a mask", mask, {false, false, true}},
  };
  // Carries the polygon size of the first case into the second, so the order of the cases matters:
  // the element alone has to run before the element with a mask.
  std::size_t alone = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = addAttachment(c.points);
    odDgSetReferenceClipElement(*e, cell->elementId());
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, false, 1e-6, OdGeMatrix3d::kIdentity));
    ASSERT_EQ(c.masks.size(), loops.m_loopCounts.size());
    for (std::size_t i = 0; i < c.masks.size(); ++i)
    {
      EXPECT_EQ(c.masks[i], loops.m_loopCounts[i] < 0) << i;
      // Each square has four corners and a closing point. The mask is stored open with four points
      // and reaches 5 by being closed.
      EXPECT_EQ(5, std::abs(loops.m_loopCounts[i])) << i;
    }

    // The import joins the element's loops into one polygon before it
    // joins the masks to that polygon: each mask adds its closed run and
    // the way back to the bridge, and nothing is densified.
    bool maskOnly = true;
    ASSERT_TRUE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, false, 1e-6, OdGeMatrix3d::kIdentity,
                                            true));
    EXPECT_FALSE(maskOnly);
    if (c.points.empty())
    {
      alone = clip.m_Points.size();
      // The outer loop gives 5 points, the hole 5 and the way back 1, which makes 11. With the
      // mask, another 5 + 1 follow, for 17.
      EXPECT_EQ(5u + 5u + 1u, alone);
    }
    else
      EXPECT_EQ(alone + 5u + 1u, clip.m_Points.size());
  }
}

TEST_F(ReferenceClipDb, AClipElementReachedThroughAPathIsClippedByAMovedCopy)
{
  // A square in another model of the file, shown by an attachment that
  // scales and moves it.
  OdDgModelPtr plan = OdDgModel::createObject();
  CDGModel record;
  record.setName(OdString("Plan"));
  plan->setHeaderData(record.toStreamAsIs());
  odDgModelTableAdd(db.get(), plan.get(), false);
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  const std::vector<OdGePoint3d> corners = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  for (const OdGePoint3d& p : corners)
    ASSERT_EQ(eOk, shape->addVertex(p));
  plan->addElement(shape.get());
  OdDgReferenceAttachmentHeaderPtr through = OdDgReferenceAttachmentHeader::createObject();
  through->setFileName(OdString("other.dgn"));
  host->addElement(through.get());
  through->setHostModelName(OdString("Plan"));
  through->setReferenceOrigin(OdGePoint3d(1, 2, 0));
  through->setMasterOrigin(OdGePoint3d(100, 50, 0));
  ASSERT_EQ(eOk, through->setScale(2.0));
  // The placement is taken from the library instead of being written out, so this test checks that
  // the clip uses the same matrix as the attachment, not how that matrix is formed.
  const OdGeMatrix3d placed = odDgReferenceToMasterTransform(*through);
  // If the placement were the identity, a clip that ignored the path would pass all the checks
  // below.
  ASSERT_FALSE(placed.isEqualTo(OdGeMatrix3d::kIdentity));

  OdDgElementPtr path = OdDgElement::cast(OdDgElementIdPath::desc()->create().get());
  // The order in the path matters: the target element comes first, then the attachment through
  // which it is seen.
  static_cast<OdDgElementIdPath&>(*path).append(shape->elementId().getHandle());
  static_cast<OdDgElementIdPath&>(*path).append(through->elementId().getHandle());
  db->addElement(path.get(), 0);

  OdDgElementPtr e = addAttachment({});
  odDgSetReferenceClipElement(*e, path->elementId());
  OdDgElementPtr found;
  OdGeMatrix3d m;
  ASSERT_TRUE(odDgGetReferenceClipElement(*e, found, m));
  // The lookup returns the stored shape itself, and the placement comes separately in the matrix.
  // A caller that wants the placed outline must apply it to a copy, or it would move the drawing's
  // own element.
  EXPECT_EQ(shape.get(), found.get());
  EXPECT_TRUE(m.isEqualTo(placed));

  // The outline the clip follows is the square where the attachment puts it.
  OdGePoint3d lo = corners[0], hi = corners[2];
  lo.transformBy(placed);
  hi.transformBy(placed);
  // A point passes if it lies on one of the four side lines, within the square's extent and in the
  // plane z = 0. The extent matters: without it, a point far out along a side's line would count
  // as on the outline.
  auto onOutline = [&](const OdGePoint3d& p) {
    return (std::fabs(p.x - lo.x) < 1e-9 || std::fabs(p.x - hi.x) < 1e-9 || std::fabs(p.y - lo.y) < 1e-9 ||
            std::fabs(p.y - hi.y) < 1e-9) &&
           p.x > lo.x - 1e-9 && p.x < hi.x + 1e-9 && p.y > lo.y - 1e-9 && p.y < hi.y + 1e-9 && std::fabs(p.z) < 1e-9;
  };
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, false, 1e-6, OdGeMatrix3d::kIdentity));
  ASSERT_EQ(std::vector<OdInt32>{5}, countsOf(loops));
  // Being on the outline is not enough, since a collapsed loop with all its points in one corner
  // would pass. Meeting the corner opposite lo as well shows that the loop spans the square.
  bool reachesFarCorner = false;
  for (const OdGePoint2d& q : loops.m_loopPoints)
  {
    const OdGePoint3d p = OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm);
    EXPECT_TRUE(onOutline(p)) << p.x << ", " << p.y << ", " << p.z;
    reachesFarCorner = reachesFarCorner || p.isEqualTo(hi);
  }
  EXPECT_TRUE(reachesFarCorner);

  bool maskOnly = true;
  ASSERT_TRUE(odDgGetReferenceClipPolygon(*e, clip, false, nullptr, maskOnly, false, 1e-6, OdGeMatrix3d::kIdentity, true));
  // One loop without masks needs no bridge, so the import's polygon has the same 5 points as the
  // drawing's loop.
  ASSERT_EQ(5u, clip.m_Points.size());
  for (const OdGePoint2d& q : clip.m_Points)
  {
    const OdGePoint3d p = OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm);
    EXPECT_TRUE(onOutline(p)) << p.x << ", " << p.y << ", " << p.z;
  }

  // The stored square was not moved: the builders moved a copy.
  ASSERT_EQ(corners.size(), shape->getVerticesCount());
  for (OdUInt32 i = 0; i < shape->getVerticesCount(); ++i)
    EXPECT_TRUE(shape->getVertexAt(i).isEqualTo(corners[i])) << i;
}
