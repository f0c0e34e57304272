// The per-segment splitter of stroke output: which source segment a path
// parameter lies on, the points each segment keeps, the corner wedges,
// shells marked by face, and output that cannot be placed going out whole.
#include <gtest/gtest.h>

#include <cmath>

#include "linestyles/DgSegmentSplitter.h"
#include "OdGeCircArc3d.h"
#include "StrokeOutputFixture.h"

using namespace strokeout;

namespace
{
// Two segments of length 10 meeting at a right angle. Path parameters advance by one per segment,
// so the corner is at 1 and the end at 2.
const std::vector<OdGePoint3d> kCorner = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
// Three segments with vertices at parameters 1 and 2. The middle one, index 1, runs along x = 10,
// which makes distances from it easy to read off a point's x.
const std::vector<OdGePoint3d> kStairs = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};

// The splitter keeps bare pointers to the path and to the rig's applier, so both must outlive it;
// a temporary passed as the path would leave it dangling. The segment numbers are given separately
// from the parameters, and tests use this to make the two disagree.
DgSegmentSplitter splitterOn(Rig& rig, const OdGeCurve3d& path, OdInt32 first, OdInt32 last, double from, double to,
                             double halfWidth = 0.0)
{
  DgSegmentSplitter s;
  s.enabled = true;
  s.firstSegment = first;
  s.lastSegment = last;
  s.startParam = from;
  s.endParam = to;
  s.path = &path;
  s.applier = &rig.node->dgApplier();
  s.outputHalfWidth = halfWidth;
  return s;
}
} // namespace

TEST(DgSegmentSplitter, SegmentsOfPathParameters)
{
  const OdGePolyline3d pl = polyline(kStairs);
  const OdGeCompositeCurve3d cc = composite(kStairs);
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 1.0);
  struct Case
  {
    double param;
    bool preferEarlier;
    OdInt32 segment;
  };
  // A parameter on an inner vertex belongs to the segment that starts there, so 1.0 gives 1,
  // unless the earlier one is preferred, which gives 0. The end of the path has no later segment
  // and gives 2 either way. Parameters outside the path are clamped: -1 gives 0 and 7 gives 2.
  const Case cases[] = {{0.0, false, 0}, {0.5, false, 0}, {1.0, false, 1}, {1.0, true, 0}, {2.5, false, 2},
                        {3.0, false, 2}, {3.0, true, 2},  {-1.0, false, 0}, {7.0, false, 2}, {0.0, true, 0}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(DgSegmentSplitter::segmentAt(pl, c.param, c.preferEarlier), c.segment) << c.param;
    EXPECT_EQ(DgSegmentSplitter::segmentAt(cc, c.param, c.preferEarlier), c.segment) << c.param;
    // A curve that is neither a polyline nor a composite counts as one segment, so each parameter
    // lands on 0.
    EXPECT_EQ(DgSegmentSplitter::segmentAt(arc, c.param, c.preferEarlier), 0) << c.param;
  }
  EXPECT_EQ(DgSegmentSplitter::segmentCount(pl), 3);
  EXPECT_EQ(DgSegmentSplitter::segmentCount(cc), 3);
  EXPECT_EQ(DgSegmentSplitter::segmentCount(arc), 1);
}

TEST(DgSegmentSplitter, DisabledPassesEverythingUnsplit)
{
  Rig rig;
  const OdGePolyline3d path = polyline(kCorner);
  // The span crosses the corner at parameter 1 and would be split if the splitter were enabled, so
  // unsplit output here is due to the switch alone.
  DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.5, 1.5);
  s.enabled = false;
  const OdGePoint3d pts[3] = {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  s.emitPolyline(rig.out, 3, pts, nullptr, nullptr);
  s.emitPolygon(rig.out, 3, pts, nullptr, nullptr);
  ASSERT_EQ(rig.out.drawn.size(), 2u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polyline");
  EXPECT_EQ(rig.out.drawn[0].marker, -1);
  EXPECT_EQ(rig.out.drawn[1].kind, "polygon");
  for (const Primitive& d : rig.out.drawn)
  {
    EXPECT_TRUE(samePoints(d.points, {pts[0], pts[1], pts[2]}));
    EXPECT_EQ(d.traitsMarker, -1);
  }
}

TEST(DgSegmentSplitter, ASpanOnOneSegmentKeepsWhatLiesInTheBand)
{
  Rig rig;
  const OdGePolyline3d path = polyline(kStairs);
  // Band: 1.01 x 1, and a point counts within a hundredth more.
  DgSegmentSplitter s = splitterOn(rig, path, 1, 1, 1.2, 1.8, 1.0);
  // The distances from the segment at x = 10 are 0, 1.02, 1.03, 0.5 and 0. The limit is 1.01 +
  // 0.01 = 1.02, so only the third point is dropped, and the rest stay joined in one polyline.
  const OdGePoint3d pts[5] = {{10, 2, 0}, {11.02, 4, 0}, {11.03, 5, 0}, {9.5, 6, 0}, {10, 8, 0}};
  s.emitPolyline(rig.out, 5, pts, nullptr, nullptr);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {pts[0], pts[1], pts[3], pts[4]}));
  // The marker in the traits is the segment index plus one, so segment 1 is marked 2.
  EXPECT_EQ(rig.out.drawn[0].traitsMarker, 2);
  EXPECT_EQ(rig.out.drawn[0].marker, -1);
}

TEST(DgSegmentSplitter, ThroughAVertexEachSegmentGetsItsPart)
{
  for (bool asComposite : {false, true})
  {
    Rig rig;
    const OdGePolyline3d pl = polyline(kCorner);
    const OdGeCompositeCurve3d cc = composite(kCorner);
    // The cast gives both arms of the conditional a common type; the two curve classes do not
    // convert to each other. The split must come out the same for either.
    const OdGeCurve3d& path = asComposite ? static_cast<const OdGeCurve3d&>(cc) : pl;
    DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.5, 1.5);
    // The point on the corner belongs to both segments and is output twice, as the end of the
    // first part and the start of the second. Without that the two parts would leave a gap.
    const OdGePoint3d pts[4] = {{5, 0, 0}, {8, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    s.emitPolyline(rig.out, 4, pts, nullptr, nullptr);
    ASSERT_EQ(rig.out.drawn.size(), 2u) << asComposite;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {pts[0], pts[1], pts[2]}));
    EXPECT_TRUE(samePoints(rig.out.drawn[1].points, {pts[2], pts[3]}));
    EXPECT_EQ(rig.out.drawn[0].traitsMarker, 1);
    EXPECT_EQ(rig.out.drawn[1].traitsMarker, 2);
  }
}

TEST(DgSegmentSplitter, ASegmentWithTooFewPointsDrawsNothingButIsMarked)
{
  struct Case
  {
    bool polygonMode;
    std::vector<OdGePoint3d> points;
    std::size_t drawn;
  };
  // The second segment keeps only the corner (polyline) or the corner and
  // one more point (polygon).
  const Case cases[] = {
    {false, {{5, 0, 0}, {10, 0, 0}}, 1},
    {true, {{5, -0.5, 0}, {10, 0, 0}, {10, 3, 0}, {5, 0.5, 0}}, 1},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    const OdGePolyline3d path = polyline(kCorner);
    DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.5, 1.5, 0.5);
    // Calls emitSplit itself with the mode as an argument, so one body covers both lines and
    // polygons.
    s.emitSplit(rig.out, OdInt32(c.points.size()), c.points.data(), nullptr, nullptr, c.polygonMode);
    ASSERT_EQ(rig.out.drawn.size(), c.drawn) << c.polygonMode;
    EXPECT_EQ(rig.out.drawn[0].traitsMarker, 1);
    EXPECT_EQ(rig.out.drawn[0].kind, c.polygonMode ? "polygon" : "polyline");
    // The last segment's marker is left set.
    EXPECT_EQ(rig.context.settable.data().marker, 2) << c.polygonMode;
  }
}

TEST(DgSegmentSplitter, SpansThatCannotBePlacedGoOutWhole)
{
  const OdGePoint3d pts[3] = {{2, 0, 0}, {4, 0, 0}, {6, 0, 0}};
  struct Case
  {
    const char* name;
    OdInt32 first, last;
    double from, to;
  };
  // In the first row the parameters 0.2 to 0.6 all lie on segment 0 while the span claims to reach
  // segment 1. The other rows name segments outside the path's 0 and 1, which must not be used as
  // indexes.
  const Case cases[] = {
    {"samples short of the last segment", 0, 1, 0.2, 0.6},
    {"a segment the path does not have", 0, 5, 0.2, 1.5},
    {"a negative segment", -1, 1, 0.2, 1.5},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    const OdGePolyline3d path = polyline(kCorner);
    DgSegmentSplitter s = splitterOn(rig, path, c.first, c.last, c.from, c.to);
    EXPECT_NO_THROW(s.emitPolyline(rig.out, 3, pts, nullptr, nullptr)) << c.name;
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {pts[0], pts[1], pts[2]})) << c.name;
    EXPECT_EQ(rig.out.drawn[0].marker, -1);
    const OdInt32 faces[5] = {4, 0, 1, 2, 0};
    EXPECT_NO_THROW(s.emitSplitShell(rig.out, 3, pts, 5, faces, nullptr)) << c.name;
    ASSERT_EQ(rig.out.drawn.size(), 2u) << c.name;
    // Going out whole means a shell without face data, so no face is tied to a segment that could
    // not be determined.
    EXPECT_FALSE(rig.out.drawn[1].hadFaceData) << c.name;
  }
}

TEST(DgSegmentSplitter, CornerWedges)
{
  Rig rig;
  const OdGePolyline3d path = polyline(kCorner);
  DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.5, 1.5);
  // The normal of the mitre plane at the corner (10, 0), halfway between the directions +x and +y
  // of the two segments. The plane itself runs through the outer corner (11, -1).
  const OdGeVector3d bisector = OdGeVector3d(1, 1, 0).normal();
  struct Case
  {
    const char* name;
    bool atStart;
    OdInt32 segment;
    OdGeVector3d normal;
    OdGePoint3d point;
    bool inside;
  };
  // With a half width of 1 the wedge reaches 1 past the corner. The point (11, -1) is 1 beyond the
  // first segment's end and 1 to its side, so it just counts; (11.5, -1) is too far along and
  // (10.5, -1.2) too far to the side. Seen from the second segment, the same outer corner lies 1
  // before its start.
  const Case cases[] = {
    {"outer mitre corner, end of the first", false, 0, bisector, {11, -1, 0}, true},
    {"outer mitre corner, start of the second", true, 1, bisector, {11, -1, 0}, true},
    {"inside the wedge", false, 0, bisector, {10.5, -0.5, 0}, true},
    {"beyond the wedge's reach", false, 0, bisector, {11.5, -1, 0}, false},
    {"behind the segment's end", false, 0, bisector, {9, -0.5, 0}, false},
    {"wider than the band", false, 0, bisector, {10.5, -1.2, 0}, false},
    {"a plane along the segment: no wedge", false, 0, OdGeVector3d(-1, 0, 0), {10, 0.5, 0}, false},
    {"straight on: no corner, no wedge", false, 0, OdGeVector3d(1, 0, 0), {10, 0.5, 0}, false},
    {"a segment the path does not have", false, 4, bisector, {11, -1, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.inCornerWedge(c.atStart, c.segment, c.normal, c.point, 1.0), c.inside) << c.name;

  // A segment of no length has no direction to make a wedge from.
  const OdGePolyline3d stub = polyline({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}});
  DgSegmentSplitter t = splitterOn(rig, stub, 0, 1, 0.5, 2.0);
  EXPECT_FALSE(t.inCornerWedge(true, 1, bisector, OdGePoint3d(10, 0, 0), 1.0));
}

TEST(DgSegmentSplitter, ShellFacesTakeTheirSegmentsMarkers)
{
  // A strip along two collinear segments: right side forwards, left side
  // backwards; faces pair vertex k with its opposite.
  const OdGePolyline3d path = polyline({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  const std::vector<OdGePoint3d> even = {{0, -1, 0},  {2.5, -1, 0}, {5, -1, 0}, {7.5, -1, 0}, {10, -1, 0},
                                         {10, 1, 0},  {7.5, 1, 0},  {5, 1, 0},  {2.5, 1, 0},  {0, 1, 0}};
  const std::vector<OdGePoint3d> odd = {{0, -1, 0}, {5, -1, 0}, {10, -1, 0}, {11, 0, 0}, {10, 1, 0}, {5, 1, 0},
                                        {0, 1, 0}};
  // Same layout as the strips above but 50 units from the path, so neither segment's band accepts
  // a vertex. Both faces then take the first segment's marker instead of going without one.
  const std::vector<OdGePoint3d> away = {{0, 50, 0}, {5, 50, 0}, {10, 50, 0}, {10, 52, 0}, {5, 52, 0}, {0, 52, 0}};
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> vertices;
    std::vector<OdGiSelectionMarker> markers;
  };
  const Case cases[] = {
    {"even strip", even, {1, 1, 2, 2}},
    {"odd strip: a closing triangle", odd, {1, 2, 2}},
    {"accepted by no segment", away, {1, 1}},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.0, 2.0, 1.5);
    const OdInt32 n = OdInt32(c.vertices.size());
    std::vector<OdInt32> faces;
    // Face i joins vertices i and i + 1 with their opposites on the way back. With ten vertices
    // the first face is 0, 1, 8, 9 and there are four faces, two on each side of the path vertex
    // at x = 5.
    for (OdInt32 i = 0; i + 2 <= n / 2; ++i)
      faces.insert(faces.end(), {4, i, i + 1, n - i - 2, n - i - 1});
    // An odd count leaves one vertex at the tip without an opposite. With seven vertices the
    // closing triangle is 2, 3, 4.
    if (n % 2)
      faces.insert(faces.end(), {3, n / 2 - 1, n / 2, n / 2 + 1});
    s.emitSplitShell(rig.out, n, c.vertices.data(), OdInt32(faces.size()), faces.data(), nullptr);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].kind, "shell");
    EXPECT_EQ(rig.out.drawn[0].faceMarkers, c.markers) << c.name;
    EXPECT_EQ(rig.out.drawn[0].faces, faces);
    // The shell goes out in one piece with a marker for each face, yet the traits are still left
    // at the last segment's marker.
    EXPECT_EQ(rig.context.settable.data().marker, 2) << c.name;
  }

  // Too few vertices for a face: no marker array at all.
  Rig rig;
  DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.0, 2.0, 1.5);
  const OdGePoint3d tri[2] = {{0, -1, 0}, {0, 1, 0}};
  const OdInt32 face[3] = {2, 0, 1};
  s.emitSplitShell(rig.out, 2, tri, 3, face, nullptr);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_FALSE(rig.out.drawn[0].hadFaceData);
}

TEST(DgSegmentSplitter, TheMarkerIsAnnouncedWhenTheContextAsks)
{
  // Counts the calls to the hook, since the marker value alone cannot show whether the context was
  // told of the change.
  struct CountingContext : lsnode::Context
  {
    int modified = 0;
    void onTraitsModified() override { ++modified; }
  };
  for (bool notify : {false, true})
  {
    CountingContext context;
    lsnode::TestLinetyperPtr node =
      OdRxObjectImpl<lsnode::TestLinetyper, lsnode::TestLinetyper>::createObject();
    node->setDrawContext(&context);
    node->setTraitsContext(&context.settable);
    node->dgApplier().setFlag(OdGiDgLinetypeApplierImpl::kTraitsNotify, notify);
    // Index 6 is stored as marker 7 whether or not the flag is set; the flag decides only if the
    // context is notified.
    node->dgApplier().setSegmentMarker(6);
    EXPECT_EQ(context.settable.data().marker, 7);
    EXPECT_EQ(context.modified, notify ? 1 : 0);
  }
}

TEST(DgSegmentSplitter, TheBandHoldsTheWidestStrokeOfTheStyle)
{
  // A style whose widest dash is 4 wide on the left only: the applier keeps
  // -2 on the left, and the band is a hundredth more than 2 about each
  // segment, whatever the output says.
  Rig rig;
  OdGiDgLinetypeComponent c;
  c.length = 2.0;
  OdGiDgLinetypeStroke wide = dash(4, 4, 1, 0);
  wide.length = 1.0;
  OdGiDgLinetypeStroke space;
  space.length = 1.0;
  c.strokes = {wide, space};
  OdGiDgLinetypeCacheEntry entry;
  entry.components = std::make_shared<const std::vector<OdGiDgLinetypeComponent>>(
    std::vector<OdGiDgLinetypeComponent>{c});
  entry.flags = 0;
  OdGiDgLinetypeApplierImpl& applier = rig.node->dgApplier();
  applier.setComponents(&entry, 1.0);
  const OdGeLineSeg3d walked(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  rig.node->setCurrentCurve(&walked);
  // The applier walks a real line first, and the half widths are read from it afterwards. The
  // splitter below then works with values left by a run, not with numbers set by hand.
  ASSERT_TRUE(applier.apply(walked, static_cast<OdGiDgLinetypeApplierImpl::DgSegTaker&>(*rig.node)));
  EXPECT_NEAR(applier.leftHalfWidth(), -2.0, 1e-12);
  EXPECT_NEAR(applier.rightHalfWidth(), 0.0, 1e-12);

  const OdGePolyline3d path = polyline(kStairs);
  struct Case
  {
    const char* name;
    bool withApplier;
    double band;
    std::vector<OdGePoint3d> kept;
  };
  const OdGePoint3d pts[4] = {{10, 2, 0}, {12.03, 4, 0}, {7.97, 6, 0}, {12.05, 8, 0}};
  // The band is 2 * 1.01 = 2.02, and with the extra hundredth a point may be 2.03 away, so x =
  // 12.03 and x = 7.97 stay and 12.05 goes. It reaches equally far to both sides although the dash
  // is wide on one only. With no applier only the point on the segment itself remains.
  const Case cases[] = {
    {"the style's widest stroke", true, 2.02, {pts[0], pts[1], pts[2]}},
    {"no applier: no band", false, 0.0, {pts[0]}},
  };
  for (const Case& k : cases)
  {
    // The rig is shared by both rows because its applier holds the measured widths, so the earlier
    // row's output has to be cleared.
    rig.out.drawn.clear();
    DgSegmentSplitter s;
    s.enabled = true;
    s.firstSegment = s.lastSegment = 1;
    s.startParam = 1.2;
    s.endParam = 1.8;
    s.path = &path;
    s.applier = k.withApplier ? &applier : nullptr;
    EXPECT_NEAR(s.bandHalfWidth(), k.band, 1e-12) << k.name;
    s.emitPolyline(rig.out, 4, pts, nullptr, nullptr);
    // A single kept point makes no polyline, so nothing is drawn and there is no first primitive
    // to inspect.
    if (k.kept.size() < 2)
    {
      EXPECT_TRUE(rig.out.drawn.empty()) << k.name;
      continue;
    }
    ASSERT_EQ(rig.out.drawn.size(), 1u) << k.name;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, k.kept)) << k.name;
  }
}

TEST(DgSegmentSplitter, EveryFaceOfTheListGetsAMarker)
{
  // Six vertices make a strip of two faces; a face list of three (one with
  // a hole, which is no face of its own) still gets a marker for each face.
  const OdGePolyline3d path = polyline({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  const std::vector<OdGePoint3d> strip = {{0, -1, 0}, {5, -1, 0}, {10, -1, 0}, {10, 1, 0}, {5, 1, 0}, {0, 1, 0}};
  struct Case
  {
    const char* name;
    std::vector<OdInt32> faces;
    std::vector<OdGiSelectionMarker> markers;
  };
  // Each face is a vertex count followed by that many indices. A negative count opens a hole in
  // the face before it and gets no marker. The extra triangle lies beyond the strip's two faces
  // and takes marker 2. In the last row the second face announces four indices but only two
  // follow, so it is not counted.
  const Case cases[] = {
    {"the strip's own faces", {4, 0, 1, 4, 5, 4, 1, 2, 3, 4}, {1, 2}},
    {"one face more", {4, 0, 1, 4, 5, 4, 1, 2, 3, 4, 3, 0, 2, 4}, {1, 2, 2}},
    {"a face with a hole", {4, 0, 2, 3, 5, -3, 1, 4, 1}, {1}},
    {"a list running short of its last face", {4, 0, 1, 4, 5, 4, 1, 2}, {1}},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    DgSegmentSplitter s = splitterOn(rig, path, 0, 1, 0.0, 2.0, 1.5);
    // The length of the face list is passed apart from the vertex count, because the number of
    // markers follows the list: the same six vertices give one, two or three.
    s.emitSplitShell(rig.out, OdInt32(strip.size()), strip.data(), OdInt32(c.faces.size()), c.faces.data(), nullptr);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].faceMarkers, c.markers) << c.name;
  }
}
