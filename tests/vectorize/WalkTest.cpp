// The view walk: nothing a drawable or a view sets outlives it, groups are
// closed on every way out, hatches keep their handle and their holes, and
// substitutes are placed by the entity's full transform.
#include <cmath>
#include <stdexcept>

#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// Builds a fake polyline whose draw callback emits only straight points at z = 0, ignoring bulges
// and width. A circle in the output can therefore come only from the vertex facts, never from this
// callback.
FakeEntityPtr Polyline(std::vector<EntityFacts::Vertex> verts, double width)
{
  // The callback reads the vertices through self when it is called, so it sees the ones moved in
  // below, after the entity is created.
  auto e = Entity(EntityFacts::kPolyline, "LWPOLYLINE", [](OdGiWorldDraw* wd, const FakeEntity& self) {
    std::vector<OdGePoint3d> pts;
    for (const auto& v : self.verts)
      pts.emplace_back(v.point.x, v.point.y, 0);
    wd->rawGeometry().polyline(OdInt32(pts.size()), pts.data());
  });
  e->verts = std::move(verts);
  e->width = width;
  return e;
}

// A bulge is the tangent of a quarter of the arc's angle: 0 is a straight segment, 1 a half
// circle, and a negative value runs clockwise. It belongs to the segment that starts at this
// vertex.
EntityFacts::Vertex V(double x, double y, double bulge = 0.0)
{
  EntityFacts::Vertex v;
  v.point = OdGePoint2d(x, y);
  v.bulge = bulge;
  return v;
}

// Lists the corners counterclockwise from (x0, y0) and does not repeat the first one. The edge
// from (x0, y1) back to the start is implied, so a bulge on the last vertex shapes that closing
// edge.
EntityFacts::HatchLoop Loop(bool outer, double x0, double y0, double x1, double y1)
{
  EntityFacts::HatchLoop l;
  l.outer = outer;
  l.vertices = {V(x0, y0), V(x1, y0), V(x1, y1), V(x0, y1)};
  return l;
}

// Makes a solid hatch without a draw callback, so fills expected from it have to be built from its
// loops.
FakeEntityPtr Hatch(const std::string& handle, std::vector<EntityFacts::HatchLoop> loops)
{
  auto h = Entity(EntityFacts::kHatch, "HATCH");
  h->cls = "AcDbHatch";
  h->entityHandle = handle;
  h->solid = true;
  h->loops = std::move(loops);
  return h;
}
} // namespace

// Two vertices joined by two half circles of the same direction make a full circle. The walk has
// to recognise this from the vertices and put a circle in place of the polyline.
TEST(Walk, DonutsBecomeCircles)
{
  struct Case
  {
    const char* name;
    double width;
    double b0, b1;
    bool circle;
    bool filled;
    double radius;
    double stroke;
  };
  // The points (0, 0) and (10, 0) give a centre line of radius 5, and a width of 25.4 comes out as
  // 1. The ring's expected radius is its outer edge, 5 + 1/2 = 5.5. A width of 254 comes out as
  // 10, so the outer radius is 5 + 5 = 10 and the hole shrinks to nothing, hence a filled disc
  // without stroke.
  const Case cases[] = {
    {"wide donut is a filled disc", 254, 1, 1, true, true, 10, 0},
    {"narrow donut is a ring", 25.4, 1, 1, true, false, 5.5, 1},
    {"clockwise donut too", 25.4, -1, -1, true, false, 5.5, 1},
    {"mixed bulges are no donut", 25.4, 1, -1, false, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    auto e = Polyline({V(0, 0, c.b0), V(10, 0, c.b1)}, c.width);
    rig.Draw({e.get()});
    const auto circles = Ellipses(*rig.out);
    if (!c.circle)
    {
      // Bulges of 1 and -1 send both half circles over the same side, so they enclose nothing.
      EXPECT_TRUE(circles.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(1u, circles.size()) << c.name;
    EXPECT_EQ(c.filled, circles[0].filled) << c.name;
    EXPECT_NEAR(5.0, circles[0].centre.x, 1e-9) << c.name;
    EXPECT_NEAR(c.radius, circles[0].majorRadius, 1e-9) << c.name;
    EXPECT_NEAR(c.stroke, circles[0].Lineweight(), 1e-9) << c.name;
    EXPECT_EQ(0, e->draws) << c.name << ": the polyline itself is not drawn";
  }
}

// An arc's radius and centre are derived from its chord, so a chord of length zero can lead to a
// division by zero and spread NaN or infinity through the output. The hatch must still give its
// one fill.
TEST(Walk, DegenerateShapesGiveNoUnusableNumbers)
{
  Rig rig;
  // A donut whose two vertices coincide describes no circle.
  auto dot = Polyline({V(5, 5, 1), V(5, 5, 1)}, 25.4);
  // A hatch loop with a bulged segment of no length.
  EntityFacts::HatchLoop loop;
  loop.outer = true;
  loop.vertices = {V(0, 0, 0.5), V(0, 0, 0), V(10, 0, 1), V(10, 10, 0)};
  auto hatch = Hatch("7F", {loop});
  rig.Draw({dot.get(), hatch.get()});
  // No circle at all passes here too; what counts is that any circle that does come out has a
  // finite, positive radius.
  for (const auto& c : Ellipses(*rig.out))
    EXPECT_TRUE(std::isfinite(c.majorRadius) && c.majorRadius > 0.0);
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(1u, fills.size());
  for (const DrawPoint& p : fills[0].points)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Walk, MirroredAndElevatedShapesArePlacedByTheirFullTransform)
{
  Rig rig;
  // Looks straight down on the world origin with a field of 100 by 100, so the origin lands at 50,
  // 50 in the output.
  rig.view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 100, 100);
  auto hatch = Hatch("3C", {Loop(true, 10, 10, 20, 20)});
  hatch->n = OdGeVector3d(0, 0, -1);
  // The elevation moves the loop along its normal, which is also the line of sight, so it must not
  // show up in x.
  hatch->elev = 5.0;
  auto donut = Polyline({V(10, -30, 1), V(20, -30, 1)}, 254);
  donut->n = OdGeVector3d(0, 0, -1);
  rig.Draw({hatch.get(), donut.get()});
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(1u, fills.size());
  // The plane of normal -Z runs its x axis along world -x: the loop lies at
  // x -20..-10 (50 added by the view's centring).
  double minX = 1e9, maxX = -1e9;
  for (const DrawPoint& p : fills[0].points)
  {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(50 - 20, minX, 1e-9);
  EXPECT_NEAR(50 - 10, maxX, 1e-9);
  const auto circles = Ellipses(*rig.out);
  ASSERT_EQ(1u, circles.size());
  // The donut's centre is (15, -30) in its own plane. With normal -Z only x is mirrored, giving
  // world (-15, -30) and output (35, 20).
  EXPECT_NEAR(50 - 15, circles[0].centre.x, 1e-9);
  EXPECT_NEAR(50 - 30, circles[0].centre.y, 1e-9);
}

TEST(Walk, HatchLoopsAreOneAreaWithHolesAndCarryOnlyTheirHandle)
{
  Rig rig;
  // The hole is listed first; the area still starts with the outer loop.
  auto hatch = Hatch("H1", {Loop(false, 10, 10, 20, 20), Loop(true, 0, 0, 40, 40)});
  auto line = Line(50, 50, 60, 60);
  line->entityHandle = "L1";
  rig.Draw({hatch.get(), line.get()});
  const auto fills = Fills(*rig.out);
  // Each loop gives its own fill, numbered from 1 within the hatch. The boxes tell them apart: the
  // outer loop reaches x = 40, the hole x = 20.
  ASSERT_EQ(2u, fills.size());
  EXPECT_EQ(1, fills[0].hatchLoop);
  EXPECT_DOUBLE_EQ(40, fills[0].box.maxX);
  EXPECT_EQ(2, fills[1].hatchLoop);
  EXPECT_DOUBLE_EQ(20, fills[1].box.maxX);
  for (const auto& f : fills)
    EXPECT_EQ("H1", f.handle);
  const auto lines = Lines(*rig.out);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("L1", lines[0].handle);
  // The handle and the loop number are shared state while a hatch is drawn. Left set, they would
  // mark the line that follows as part of the hatch.
  EXPECT_TRUE(viewDrawState().hatchHandle.empty());
  EXPECT_EQ(0, viewDrawState().contourType);
}

// A polyline loop closes with the bulge of its last vertex only when the
// drawing says it is closed; open or closed, it is drawn as a closed area.
// Edge loops (sampled to points) always close.
TEST(Walk, APolylineLoopClosesWithItsLastBulgeOnlyWhenItIsClosed)
{
  struct Case
  {
    const char* name;
    int type;
    bool closed;
    bool arcBack; // the way back from the last vertex is an arc
  };
  // The two types differ only in bit 0x2, which marks the polyline loop. The edge loop is
  // deliberately not flagged closed, to show that the flag has no say there.
  const Case cases[] = {
    {"closed polyline loop", 0x3, true, true},
    {"open polyline loop", 0x3, false, false},
    {"edge loop", 0x1, false, true},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    EntityFacts::HatchLoop loop = Loop(true, 0, 0, 40, 40);
    loop.type = c.type;
    loop.closed = c.closed;
    loop.vertices.back().bulge = 1.0; // a half circle from (0, 40) back to (0, 0)
    auto hatch = Hatch("H1", {loop});
    rig.Draw({hatch.get()});
    const auto fills = Fills(*rig.out);
    ASSERT_EQ(1u, fills.size()) << c.name;
    EXPECT_TRUE(fills[0].closed) << c.name;
    // With the arc, the box reaches x = -20; with a straight edge it stops at 0. The limit of -1
    // separates the two without depending on how finely the arc is sampled.
    EXPECT_EQ(c.arcBack, fills[0].box.minX < -1.0) << c.name << ": the half circle bulges out to x = -20";
  }
}

// The block draws a child and then throws, so closing the group and popping the name and handle
// stacks has to happen on the exception path as well. The walk must also go on to the next entity,
// since nothing here catches the exception.
TEST(Walk, GroupsAndStacksCloseOnEveryWayOut)
{
  Rig rig;
  rig.simpleView().groupBlocks = true;
  auto child = Line(1, 1, 5, 5);
  child->entityHandle = "C1";
  auto block = Entity(EntityFacts::kBlockReference, "INSERT", [&](OdGiWorldDraw* wd, const FakeEntity&) {
    wd->rawGeometry().draw(child.get());
    throw std::runtime_error("broken block");
  });
  block->entityHandle = "B1";
  block->block = OdString(L"DOOR");
  auto after = Line(10, 10, 20, 20);
  after->entityHandle = "A1";
  rig.Draw({block.get(), after.get()});
  EXPECT_FALSE(rig.out->inGroup);
  EXPECT_TRUE(rig.simpleView().blockNameStack.empty());
  EXPECT_TRUE(rig.simpleView().blockHandleStack.empty());
  // The child went into the block's group, the line after it not.
  ASSERT_EQ(1u, rig.out->views.back().groups.size());
  const DrawGroup& group = rig.out->views.back().groups.front();
  EXPECT_TRUE(group.name == OdString(L"DOOR"));
  std::vector<std::string> inGroup;
  for (const DrawLayer& layer : group.layers)
    for (const DrawPath& path : layer.paths)
      for (const DrawLineShape& l : path.lines)
        inGroup.push_back(l.handle + "/" + l.BlockHandle().str());
  // Comparing the whole list proves both that the child is in the group with the block's handle
  // and that nothing else is.
  EXPECT_EQ(std::vector<std::string>{"C1/B1"}, inGroup);
  const auto lines = Lines(*rig.out);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("A1", lines[0].handle);
  EXPECT_EQ("", lines[0].BlockHandle()) << "the line after the block is not inside it";
}

TEST(Walk, NothingADrawableOrAViewSetsReachesTheNext)
{
  Rig rig;
  linetypeDashTable.push_back({"DASHED", {0.5, -0.25}, false, false});
  // View one ends with a ring donut (its width is carried on purpose) and a
  // dashed line whose drawing fails.
  auto ring = Polyline({V(0, 0, 1), V(10, 0, 1)}, 25.4);
  auto dashed = Entity(EntityFacts::kLine, "LINE", [](OdGiWorldDraw*, const FakeEntity&) {
    throw std::runtime_error("broken line");
  });
  dashed->lineType = OdString(L"DASHED");
  dashed->weight = 50;
  // The two Draw calls on one rig are the two views. The failing entity comes last in the first,
  // so no later entity can tidy up after it.
  rig.Draw({ring.get(), dashed.get()});
  // The walk switches the entity to continuous while it draws, so the old value must be put back
  // even when drawing throws.
  EXPECT_FALSE(dashed->continuous) << "the entity's own line type is back";
  EXPECT_FALSE(dashed->defaultWeight);
  EXPECT_FALSE(ring->withoutWidths);

  // View two: a plain line keeps no width and no dashes from view one.
  auto plain = Line(0, 50, 80, 50);
  rig.Draw({plain.get()});
  const auto lines = Lines(*rig.out);
  ASSERT_FALSE(lines.empty());
  // The plain line is drawn last, so it is the last one in the list. Leaked state would show here
  // as a width from the ring or the dashed line, or as the dashes.
  const DrawLineShape& last = lines.back();
  EXPECT_DOUBLE_EQ(0.0, last.Lineweight());
  EXPECT_TRUE(last.Continuous());
  EXPECT_FALSE(viewDrawState().ownWidthSet);
}

TEST(Walk, StylesFollowTheEntity)
{
  Rig rig;
  linetypeDashTable.push_back({"DASHED", {0.5, -0.25}, false, false});
  linetypeDashTable.push_back({"SINGLE", {0.5}, true, false});
  // Starts out false, so the check below also fails if the callback never runs.
  bool sawContinuous = false;
  auto dashed = Entity(EntityFacts::kLine, "LINE", [&](OdGiWorldDraw* wd, const FakeEntity& self) {
    sawContinuous = self.continuous;
    const OdGePoint3d p[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->rawGeometry().polyline(2, p);
  });
  dashed->lineType = OdString(L"DASHED");
  dashed->weight = 35;
  auto single = Line(0, 10, 10, 10);
  single->lineType = OdString(L"single");
  auto hidden = Line(0, 20, 10, 20);
  hidden->off = true;
  auto starred = Line(0, 30, 10, 30);
  starred->layer = OdString(L"*ADSK");
  rig.Draw({dashed.get(), single.get(), hidden.get(), starred.get()});
  const auto lines = Lines(*rig.out);
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(sawContinuous) << "the vectorizer draws solid; the device dashes";
  EXPECT_FALSE(dashed->continuous);
  EXPECT_TRUE(lines[0].LineType() == OdString(L"DASHED"));
  EXPECT_FALSE(lines[0].Continuous());
  // Entity weights are in hundredths: 35 becomes 0.35 in the output.
  EXPECT_DOUBLE_EQ(0.35, lines[0].Lineweight());
  EXPECT_TRUE(lines[1].Continuous()) << "a single dash is drawn continuous";
  // An entity that is off or on this starred layer is skipped before its draw callback, which is
  // why the list above holds only two lines.
  EXPECT_EQ(0, hidden->draws);
  EXPECT_EQ(0, starred->draws);
}

TEST(Walk, FullEllipsesBecomeCircles)
{
  Rig rig;
  auto full = Entity(EntityFacts::kEllipse, "ELLIPSE");
  full->c = OdGePoint3d(30, 30, 0);
  full->major = 10;
  // The axes differ by 0.005 and the end parameter is 2π cut to 11 decimals, so both the roundness
  // and the full-turn test need a tolerance. The circle takes the major radius of 10 as it stands,
  // not a mean of the two.
  full->minor = 10.005;
  full->startP = 0;
  full->endP = 6.28318530718;
  auto arc = Entity(EntityFacts::kEllipse, "ELLIPSE");
  arc->major = 10;
  arc->minor = 10.005;
  arc->endP = 3.0;
  rig.Draw({full.get(), arc.get()});
  const auto circles = Ellipses(*rig.out);
  ASSERT_EQ(1u, circles.size());
  EXPECT_DOUBLE_EQ(10, circles[0].majorRadius);
  EXPECT_EQ(0, full->draws);
  // Just as round, but it ends at 3.0 and so is no full turn; it is left to draw itself.
  EXPECT_EQ(1, arc->draws);
}

TEST(Walk, DebugOutputNeverChangesTheOutput)
{
  // Draws the same scene in a fresh rig and flattens the result to text, so that one comparison
  // covers fills, circles and lines to six decimals.
  auto scene = [](bool debug) {
    Rig rig;
    debugMode = debug;
    auto hatch = Hatch("H2", {Loop(true, 0, 0, 40, 40), Loop(false, 10, 10, 20, 20)});
    auto ring = Polyline({V(50, 50, 1), V(60, 50, 1)}, 25.4);
    auto line = Line(0, 90, 90, 90);
    rig.Draw({hatch.get(), ring.get(), line.get()});
    // The switch is global, so it is turned off again before it can affect other tests.
    debugMode = false;
    std::string text;
    for (const auto& f : Fills(*rig.out))
      for (const auto& p : f.points)
        text += std::to_string(p.x) + "," + std::to_string(p.y) + ";";
    for (const auto& c : Ellipses(*rig.out))
      text += "c" + std::to_string(c.majorRadius) + "/" + std::to_string(c.Lineweight());
    for (const auto& l : Lines(*rig.out))
      text += "l" + std::to_string(l.end.x) + "/" + std::to_string(l.Lineweight());
    return text;
  };
  const std::string quiet = scene(false);
  // Two empty results would compare equal and prove nothing.
  ASSERT_FALSE(quiet.empty());
  EXPECT_EQ(quiet, scene(true));
}

TEST(Walk, HyperlinksAreSentOncePerUrl)
{
  Rig rig;
  // Three points with a bend keep the output a polyline; the two-point ones in the other tests
  // come out as lines. The y value is captured by copy because the callback outlives this call.
  auto zigzag = [](double y) {
    return Entity(EntityFacts::kPolyline, "LWPOLYLINE", [y](OdGiWorldDraw* wd, const FakeEntity&) {
      const OdGePoint3d p[3] = {OdGePoint3d(0, y, 0), OdGePoint3d(10, y + 5, 0), OdGePoint3d(20, y, 0)};
      wd->rawGeometry().polyline(3, p);
    });
  };
  auto linked = zigzag(0);
  // The handle link is not sent, the second is trimmed of its spaces, and the third differs from
  // it only in case, so a single URL remains, spelled as it first appeared.
  linked->links = {{OdString(L"handle:1F"), OdString()},
                   {OdString(L"  http://example.org/A "), OdString(L"first")},
                   {OdString(L"HTTP://EXAMPLE.ORG/A"), OdString(L"same")}};
  auto plain = zigzag(30);
  rig.Draw({linked.get(), plain.get()});
  const auto polys = Polylines(*rig.out);
  ASSERT_EQ(2u, polys.size());
  EXPECT_EQ("http://example.org/A", polys[0].Hyperlink());
  EXPECT_EQ("", polys[1].Hyperlink()) << "a link ends with its entity";
}

TEST(Walk, ViewportsGiveClipOutlinesAndExtentsButNoGeometry)
{
  // The list is global and outlives a rig, so it is emptied before and after to keep the count
  // independent of other tests.
  viewportClipPolygons.clear();
  Rig rig;
  auto viewport = Entity(EntityFacts::kViewport, "VIEWPORT", [](OdGiWorldDraw* wd, const FakeEntity&) {
    const OdGePoint3d p[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0)};
    wd->rawGeometry().polyline(2, p);
  });
  // Five points go in: the second (10, 0) repeats its neighbour and is dropped, while the closing
  // (0, 0) stays, which leaves four.
  viewport->clipBoundary = {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10),
                            OdGePoint2d(0, 0)};
  viewport->box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
  auto sun = Entity(EntityFacts::kSun, "SUN", [](OdGiWorldDraw* wd, const FakeEntity&) {
    const OdGePoint3d p[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0)};
    wd->rawGeometry().polyline(2, p);
  });
  rig.Draw({viewport.get(), sun.get()});
  // Both entities have callbacks that would draw a line, so a count of zero shows that the walk
  // never called them.
  EXPECT_EQ(0, viewport->draws);
  EXPECT_EQ(0, sun->draws);
  ASSERT_EQ(1u, viewportClipPolygons.size());
  EXPECT_EQ(4u, viewportClipPolygons[0].size()) << "the repeated point is kept once";
  ASSERT_EQ(1u, viewDrawState().viewportExtentsList.size());
  viewportClipPolygons.clear();
}

TEST(Walk, ModelSpaceEntitiesWidenTheViewportExtents)
{
  Rig rig;
  auto a = Line(0, 0, 10, 5);
  a->box = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
  auto b = Line(20, 20, 30, 40);
  b->box = OdGeExtents3d(OdGePoint3d(20, 20, 0), OdGePoint3d(30, 40, 0));
  auto point = Entity(EntityFacts::kPoint, "POINT");
  point->box = OdGeExtents3d(OdGePoint3d(90, 90, 0), OdGePoint3d(90, 90, 0));
  rig.Draw({a.get(), b.get(), point.get()});
  const ViewDrawState& s = viewDrawState();
  // One view gives one entry, the union of the two line boxes: from (0, 0) to (30, 40). Had the
  // point been measured, both maxima would be 90.
  ASSERT_EQ(1u, s.entityExtents.size());
  EXPECT_DOUBLE_EQ(0, s.entityExtents[0].minPoint().x);
  EXPECT_DOUBLE_EQ(40, s.entityExtents[0].maxPoint().y);
  EXPECT_DOUBLE_EQ(30, s.entityExtents[0].maxPoint().x) << "a point of no size is not measured";
}

TEST(Walk, PatternHatchesAreCountedWhileTheyDrawWhateverTheDebugSwitch)
{
  for (bool debug : {false, true})
  {
    Rig rig;
    debugMode = debug;
    // Stays at -1 if the callback never runs, which sets that case apart from a count of 0.
    int during = -1;
    auto pattern = Entity(EntityFacts::kHatch, "HATCH", [&](OdGiWorldDraw*, const FakeEntity&) {
      during = currentOutputDevice->skippedHatches;
    });
    pattern->solid = false;
    rig.Draw({pattern.get()});
    debugMode = false;
    // The count must be up while the hatch draws and back to 0 afterwards, with debugging on or
    // off.
    EXPECT_EQ(1, during) << debug;
    EXPECT_EQ(0, rig.out->skippedHatches) << debug;
  }
}
