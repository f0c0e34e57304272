// Grouped-hole cells drawn as one shell with holes, the shell's cache, the
// cases in which the caller must draw the members instead, and the clipped
// shell collector behind it.
#include "RegionFixtures.h"

#include <algorithm>
#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgClippedShell.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGsDevice.h"

using namespace regions;

namespace
{
class Traits : public OdGiDummySubEntityTraits
{
public:
  void setSecondaryTrueColor(const OdCmEntityColor& c) override { secondary = c; }
  OdCmEntityColor secondaryTrueColor() const override { return secondary; }
  OdCmEntityColor secondary;
};

class Screen : public OdGiContextForDgDatabase
{
};

// A drawing through a DGN context that shows fills unless told otherwise
// (`withContext` false: a drawing of another kind, which shows none).
class Draw : public dgntest::RecordingDraw
{
public:
  explicit Draw(OdGiRegenType regen = kOdGiStandardDisplay, OdUInt32 flags = 0x8000, bool withContext = true)
    : RecordingDraw(regen)
  {
    traits.setDrawFlags(flags);
    setDeviation(0.01);
    if (withContext)
      screen = OdSmartPtr<Screen>(new OdRxObjectImpl<Screen>(), kOdRxAttach);
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiContext* context() const override { return screen.get(); }
  OdSmartPtr<Screen> screen;
  const dgntest::DrawnPrimitive* shell() const
  {
    for (const dgntest::DrawnPrimitive& p : drawn())
      if (p.kind == "shell")
        return &p;
    return nullptr;
  }
  mutable Traits traits;
};

// The loops of a shell's face list: the signed counts in order.
std::vector<OdInt32> loopCounts(const std::vector<OdInt32>& faces)
{
  std::vector<OdInt32> counts;
  for (std::size_t i = 0; i < faces.size();)
  {
    counts.push_back(faces[i]);
    i += static_cast<std::size_t>(std::abs(faces[i])) + 1;
  }
  return counts;
}

class DgGroupedHoleDraw : public Fixture
{
protected:
  OdSmartPtr<OdDgShape3d> square(double x0, double y0, double size, double tiltDegrees = 0.0)
  {
    // Tilted about the square's lower edge.
    const double a = tiltDegrees * 3.141592653589793 / 180.0;
    OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
    const double xs[5] = {0, size, size, 0, 0}, ys[5] = {0, 0, size, size, 0};
    for (int i = 0; i < 5; ++i)
      s->addVertex(OdGePoint3d(x0 + xs[i], y0 + ys[i] * std::cos(a), ys[i] * std::sin(a)));
    return s;
  }
  // A grouped-hole cell: an outer square and two square holes.
  OdSmartPtr<OdDgCellHeader3d> cellWithHoles(double tilt = 0.0)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
    cell->add(square(0, 0, 10).get());
    // The holes carry their own hole bit.
    for (OdSmartPtr<OdDgShape3d> h : {square(1, 1, 2), square(5, 5, 2, tilt)})
    {
      h->setHoleFlag(true);
      cell->add(h.get());
    }
    cell->setPropertyBit15(true);
    return cell;
  }
};
} // namespace

TEST_F(DgGroupedHoleDraw, AFilledCellDrawsOneShellWithItsHolesThenTheOutlines)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  Draw draw;
  draw.traits.secondary.setColorIndex(3);
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
  const dgntest::DrawnPrimitive* shell = draw.shell();
  ASSERT_NE(shell, nullptr);
  const std::vector<OdInt32> counts = loopCounts(shell->faces);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_GT(counts[0], 0);
  EXPECT_LT(counts[1], 0);
  EXPECT_LT(counts[2], 0);
  EXPECT_EQ(draw.count("polyline"), 3u);
  EXPECT_EQ(draw.drawn().front().kind, "shell");
  // Every vertex of the shell lies on one of the squares' outlines.
  for (const OdGePoint3d& p : shell->points)
    EXPECT_NEAR(p.z, 0.0, 1e-9);
}

TEST_F(DgGroupedHoleDraw, TheModeDecidesBetweenShellOutlinesAndTheCallersDrawing)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  {
    // Without the fill-colour flag and without any linkage: the caller draws.
    Draw draw(kOdGiStandardDisplay, 0);
    EXPECT_FALSE(odDgDrawGroupedHoleCell(*cell, &draw));
    EXPECT_TRUE(draw.drawn().empty());
    EXPECT_FALSE(odDgGroupedHoleDrawRefused(*cell));
  }
  // With a linkage but no fill colour: outlines only.
  cell->setName(OdString("holes"));
  {
    Draw draw(kOdGiStandardDisplay, 0);
    ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
    EXPECT_EQ(draw.count("shell"), 0u);
    EXPECT_EQ(draw.count("polyline"), 3u);
  }
  // Shaded: the shell and no outlines.
  {
    Draw draw(kOdGiHideOrShadeCommand, 0);
    ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
    EXPECT_EQ(draw.count("shell"), 1u);
    EXPECT_EQ(draw.count("polyline"), 0u);
    EXPECT_EQ(draw.traits.fillType(), kOdGiFillNever);
  }
  // Where fills do not show, a database cell still shows its area as a
  // shell, in the fill type the traits had, and no outlines without the
  // fill colour.
  for (const OdUInt32 flags : {0u, 0x8000u})
  {
    Draw draw(kOdGiStandardDisplay, flags, false);
    draw.traits.setFillType(kOdGiFillNever);
    ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw)) << flags;
    EXPECT_EQ(draw.count("shell"), 1u) << flags;
    EXPECT_EQ(draw.count("polyline"), flags ? 3u : 0u) << flags;
    EXPECT_EQ(draw.traits.fillType(), kOdGiFillNever);
  }
  // An empty cell draws nothing and is done.
  OdSmartPtr<OdDgCellHeader3d> empty = add(make<OdDgCellHeader3d>());
  Draw draw;
  EXPECT_TRUE(odDgDrawGroupedHoleCell(*empty, &draw));
  EXPECT_TRUE(draw.drawn().empty());
}

TEST_F(DgGroupedHoleDraw, MembersThatBoundNoLoopOrLeaveThePlaneAreRefused)
{
  const struct
  {
    double tilt;
    bool drawn;
  } cases[] = {{0.0, true}, {8.0, true}, {10.0, false}, {30.0, false}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles(c.tilt);
    Draw draw;
    EXPECT_EQ(odDgDrawGroupedHoleCell(*cell, &draw), c.drawn) << c.tilt;
    EXPECT_EQ(odDgGroupedHoleDrawRefused(*cell), !c.drawn) << c.tilt;
    if (!c.drawn)
      EXPECT_TRUE(draw.drawn().empty());
  }
  // A nested cell of shapes is an area but gives no loop.
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  OdSmartPtr<OdDgCellHeader3d> nested = make<OdDgCellHeader3d>();
  cell->add(nested.get());
  nested->add(square(7, 1, 1).get());
  Draw draw;
  EXPECT_FALSE(odDgDrawGroupedHoleCell(*cell, &draw));
  EXPECT_TRUE(odDgGroupedHoleDrawRefused(*cell));
  EXPECT_TRUE(draw.drawn().empty());
}

// The most loops any one shell drawn holds: an area with holes has more
// than one, a member drawn alone one.
static std::size_t mostLoops(const Draw& draw)
{
  std::size_t most = 0;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.kind == "shell")
      most = std::max(most, loopCounts(p.faces).size());
  return most;
}

// Drawn through the cell itself: once its members are found off one plane
// the cell is an ordinary cell, also after the member is mended; a new
// member makes it decide again.
TEST_F(DgGroupedHoleDraw, ARefusedCellDrawsItsMembersUntilAMemberIsAdded)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles(10.0);
  ASSERT_TRUE(cell->isGroupedHole());
  {
    Draw draw;
    EXPECT_TRUE(cell->worldDraw(&draw));
    EXPECT_LE(mostLoops(draw), 1u);
    EXPECT_FALSE(draw.drawn().empty());
  }
  EXPECT_FALSE(cell->isGroupedHole());
  EXPECT_TRUE(odDgGroupedHoleDrawRefused(*cell));

  // The tilted hole lies flat again: the cell stays ordinary.
  OdSmartPtr<OdDgShape3d> tilted = OdDgShape3d::cast(cell->childIds()[2].openObject(kDgForWrite).get());
  ASSERT_FALSE(tilted.isNull());
  const OdGePoint3d flat[5] = {{5, 5, 0}, {7, 5, 0}, {7, 7, 0}, {5, 7, 0}, {5, 5, 0}};
  for (int i = 0; i < 5; ++i)
    tilted->setVertexAt(i, flat[i]);
  {
    Draw draw;
    EXPECT_TRUE(cell->worldDraw(&draw));
    EXPECT_LE(mostLoops(draw), 1u);
    EXPECT_FALSE(cell->isGroupedHole());
  }

  // A new hole: the members are asked again and form one area.
  OdSmartPtr<OdDgShape3d> third = square(1, 6, 2);
  third->setHoleFlag(true);
  cell->add(third.get());
  EXPECT_TRUE(cell->isGroupedHole());
  Draw draw;
  EXPECT_TRUE(cell->worldDraw(&draw));
  EXPECT_EQ(mostLoops(draw), 4u);
  EXPECT_FALSE(odDgGroupedHoleDrawRefused(*cell));
}

TEST_F(DgGroupedHoleDraw, TheShellIsReusedAtTheSameDeviationOnly)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  Draw first;
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &first));
  const std::vector<OdGePoint3d> shell = first.shell()->points;
  // The outer square grows without anyone being told.
  OdSmartPtr<OdDgShape3d> outer = OdDgShape3d::cast(cell->childIds()[0].openObject().get());
  outer->setVertexAt(2, OdGePoint3d(20, 20, 0));
  Draw same;
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &same));
  EXPECT_EQ(same.shell()->points, shell);
  Draw zoomed;
  zoomed.setDeviation(0.5);
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &zoomed));
  EXPECT_NE(zoomed.shell()->points, shell);
  // A member's reactor drops the cache as well.
  odDgAttachGroupedHoleItemReactor(outer->elementId(), cell->elementId());
  outer->setVertexAt(2, OdGePoint3d(30, 30, 0));
  for (const OdDgElementReactorPtr& r : outer->getReactors())
    r->modifiedGraphics(outer.get());
  Draw again;
  again.setDeviation(0.5);
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &again));
  EXPECT_NE(again.shell()->points, zoomed.shell()->points);
}

TEST_F(DgGroupedHoleDraw, TheClippedShellCutsTheHolesOutOfTheOuterLoop)
{
  const std::vector<std::vector<OdGePoint3d>> loops = {
      {OdGePoint3d(0, 0, 5), OdGePoint3d(4, 0, 5), OdGePoint3d(4, 4, 5), OdGePoint3d(0, 4, 5)},
      {OdGePoint3d(1, 1, 5), OdGePoint3d(1, 2, 5), OdGePoint3d(2, 2, 5), OdGePoint3d(2, 1, 5)},
      {},
      // A hole reaching outside the outer loop: by the even-odd rule of the
      // complex boundary its part outside is area.
      {OdGePoint3d(3, 3, 5), OdGePoint3d(6, 3, 5), OdGePoint3d(6, 6, 5), OdGePoint3d(3, 6, 5)}};
  OdStaticRxObject<OdGiCreateClippedShellContours> c;
  std::vector<OdGePoint3d> v;
  std::vector<OdInt32> f;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(c, loops, OdGeVector3d::kZAxis, 0.1, v, f));
  EXPECT_EQ(c.m_deviation, 0.1);
  EXPECT_EQ(v, c.vertices());
  // The area: 16 less the inner hole (1) and the corner (1), and the eight
  // the last loop covers outside the first.
  double area = 0;
  for (std::size_t i = 0; i < f.size();)
  {
    const std::size_t n = static_cast<std::size_t>(std::abs(f[i]));
    double twice = 0;
    for (std::size_t k = 0; k < n; ++k)
    {
      const OdGePoint3d& a = v[f[i + 1 + k]];
      const OdGePoint3d& b = v[f[i + 1 + (k + 1) % n]];
      twice += a.x * b.y - b.x * a.y;
    }
    area += (f[i] > 0 ? 1 : -1) * std::fabs(twice) / 2;
    i += n + 1;
  }
  EXPECT_NEAR(area, 22.0, 1e-6);
  for (const OdGePoint3d& p : v)
    EXPECT_NEAR(p.z, 5.0, 1e-6);

  // Nothing to fill: no loop, numbers that are no numbers, a loop twice
  // over (by the even-odd rule it encloses nothing). A normal of no length
  // leaves the plane to the loops.
  EXPECT_FALSE(odDgDrawWithComplexClipBoundary(c, {}, OdGeVector3d::kZAxis, 0.1, v, f));
  EXPECT_TRUE(v.empty() && f.empty());
  std::vector<std::vector<OdGePoint3d>> bad = loops;
  bad[0][1].x = std::nan("");
  EXPECT_FALSE(odDgDrawWithComplexClipBoundary(c, bad, OdGeVector3d::kZAxis, 0.1, v, f));
  EXPECT_TRUE(f.empty());
  EXPECT_FALSE(odDgDrawWithComplexClipBoundary(c, {loops[0], loops[0]}, OdGeVector3d::kZAxis, 0.1, v, f));
  EXPECT_TRUE(v.empty() && f.empty());
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(c, loops, OdGeVector3d(), 0.1, v, f));
  EXPECT_FALSE(f.empty());
}

TEST_F(DgGroupedHoleDraw, EveryMemberOfAGroupedHoleCellGetsOneReactorForIt)
{
  auto reactorsFor = [](const OdDgElementId& memberId, const OdDgElementId& cellId) {
    std::size_t n = 0;
    OdDgElementPtr member = memberId.openObject();
    for (const OdDgElementReactorPtr& r : member->getReactors())
      if (auto* g = dynamic_cast<OdDgGroupedHoleItemReactor*>(r.get()))
        n += g->getCellId() == cellId;
    return n;
  };
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  ASSERT_TRUE(cell->isGroupedHole());
  odDgAttachGroupedHoleReactors(*cell);
  odDgAttachGroupedHoleReactors(*cell);
  for (const OdDgElementId& id : cell->childIds())
    EXPECT_EQ(reactorsFor(id, cell->elementId()), 1u);
  // A member change reaches the cell.
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  OdDgElementPtr first = cell->childIds()[0].openObject();
  for (const OdDgElementReactorPtr& r : first->getReactors())
    r->modifiedGraphics(first.get());
  EXPECT_TRUE(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged);

  // Without the hole bit, or outside a database, nothing is attached.
  OdSmartPtr<OdDgCellHeader3d> plain = add(make<OdDgCellHeader3d>());
  ASSERT_EQ(plain->setPropertyBit15(false), eOk);
  plain->add(square(0, 0, 10).get());
  OdSmartPtr<OdDgShape3d> gap = square(1, 1, 2);
  gap->setHoleFlag(true);
  plain->add(gap.get());
  ASSERT_FALSE(plain->isGroupedHole());
  odDgAttachGroupedHoleReactors(*plain);
  EXPECT_EQ(reactorsFor(plain->childIds()[0], plain->elementId()), 0u);
  OdSmartPtr<OdDgCellHeader3d> loose = make<OdDgCellHeader3d>();
  loose->setPropertyBit15(true);
  odDgAttachGroupedHoleReactors(*loose);
}

// A member's change reaches a region the grouped-hole cell bounds: the cell
// marks itself through its own setter, which arms that region.
TEST_F(DgGroupedHoleDraw, AMemberChangeArmsTheRegionTheCellBounds)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  ASSERT_TRUE(cell->isGroupedHole());
  odDgAttachGroupedHoleReactors(*cell);
  OdSmartPtr<OdDgAssocRegionItemReactor> region = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  region->setArmed(false);
  cell->addReactor(region.get());
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  OdDgElementPtr hole = cell->childIds()[1].openObject();
  for (const OdDgElementReactorPtr& r : hole->getReactors())
    if (dynamic_cast<OdDgGroupedHoleItemReactor*>(r.get()))
      r->modifiedGraphics(hole.get());
  EXPECT_TRUE(region->isBoundaryChanged());
  EXPECT_TRUE(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged);
  cell->removeReactor(region.get());
}

namespace
{
// A shaded drawing that is also the view it draws in, in a render mode of
// its own; the view's other answers are never asked for.
class ViewDraw : public Draw, public OdGsView
{
public:
  ViewDraw(OdGiRegenType regen, OdUInt32 flags, OdGsView::RenderMode mode) : Draw(regen, flags), m_mode(mode) {}
  RenderMode mode() const override { return m_mode; }
  void addRef() override {}
  void release() override {}
  OdGsDevice* device() const override { return nullptr; }
  void setViewport(const OdGePoint2d&, const OdGePoint2d&) override {}
  void getViewport(OdGePoint2d&, OdGePoint2d&) const override {}
  void setViewportClipRegion(int, const int*, const OdGePoint2d*) override {}
  void viewportClipRegion(std::vector<int>&, std::vector<OdGePoint2d>&) const override {}
  void setWorldClipRegion(int, const int*, const OdGePoint3d*) override {}
  void worldClipRegion(std::vector<int>&, std::vector<OdGePoint3d>&) const override {}
  void setView(const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d&, double, double, Projection) override {}
  OdGePoint3d position() const override { return OdGePoint3d(); }
  OdGePoint3d target() const override { return OdGePoint3d(); }
  OdGeVector3d upVector() const override { return OdGeVector3d::kYAxis; }
  double fieldWidth() const override { return 1.0; }
  double fieldHeight() const override { return 1.0; }
  bool isPerspective() const override { return false; }
  void zoomExtents(const OdGePoint3d&, const OdGePoint3d&) override {}
  void zoom(double) override {}
  OdGeMatrix3d viewingMatrix() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d worldToDeviceMatrix() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d screenMatrix() const override { return OdGeMatrix3d(); }
  bool add(OdGiDrawable*, OdGsModel*) override { return false; }
  bool erase(OdGiDrawable*) override { return false; }
  void eraseAll() override {}
  OdUInt32 numDrawables() const override { return 0; }
  OdGiDrawable* drawableAt(OdUInt32) const override { return nullptr; }
  void setLineweightToDcScale(double) override {}
  void invalidate() override {}
  void update() override {}

private:
  RenderMode m_mode;
};
} // namespace

// Shaded, the area hides the outlines unless the view shows wireframe over
// the shading (render mode 5 and up).
TEST_F(DgGroupedHoleDraw, ShadedViewsWithWireframeDrawTheOutlinesOverTheArea)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  struct Row
  {
    OdGiRegenType regen;
    OdGsView::RenderMode mode;
    std::size_t outlines;
  };
  const Row rows[] = {{kOdGiHideOrShadeCommand, OdGsView::kGouraudShaded, 0},
                      {kOdGiHideOrShadeCommand, OdGsView::kFlatShadedWithWireframe, 3},
                      {kOdGiRenderCommand, OdGsView::kGouraudShadedWithWireframe, 3},
                      {kOdGiRenderCommand, OdGsView::kHiddenLine, 0}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(static_cast<int>(row.mode));
    ViewDraw draw(row.regen, 0, row.mode);
    ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
    EXPECT_EQ(draw.count("shell"), 1u);
    EXPECT_EQ(draw.count("polyline"), row.outlines);
  }
}

TEST_F(DgGroupedHoleDraw, TheShellIsKeptForTheDeviationScaledIntoTheCell)
{
  OdSmartPtr<OdDgCellHeader3d> cell = cellWithHoles();
  const auto reaches = [](const Draw& d, const OdGePoint3d& p) {
    const std::vector<OdGePoint3d>& pts = d.shell()->points;
    return std::any_of(pts.begin(), pts.end(), [&p](const OdGePoint3d& q) { return q.isEqualTo(p); });
  };
  // Drawn twice its size at 0.01: the cell is tessellated at 0.02.
  Draw scaled;
  scaled.geometry().pushModelTransform(OdGeMatrix3d::scaling(2.0));
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &scaled));
  ASSERT_NE(scaled.shell(), nullptr);
  // The outer square grows without anyone being told: a drawing at the
  // cell's own 0.02 still finds the shell kept, one at 0.03 builds anew.
  OdSmartPtr<OdDgShape3d> outer = OdDgShape3d::cast(cell->childIds()[0].openObject().get());
  outer->setVertexAt(2, OdGePoint3d(40, 40, 0));
  Draw same;
  same.setDeviation(0.02);
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &same));
  EXPECT_TRUE(reaches(same, OdGePoint3d(10, 10, 0)));
  EXPECT_FALSE(reaches(same, OdGePoint3d(40, 40, 0)));
  Draw other;
  other.setDeviation(0.03);
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &other));
  EXPECT_TRUE(reaches(other, OdGePoint3d(40, 40, 0)));
}

TEST(GroupedHoleFirstDirection, EachKindStartsInItsOwnDirection)
{
  OdDgModuleScope module;
  auto near = [](const OdGeVector3d& a, const OdGeVector3d& b) { return a.isEqualTo(b, OdGeTol(1e-9)); };
  const double r = std::sqrt(0.5);
  {
    // The first pair of distinct vertices, z kept in 3D.
    OdSmartPtr<OdDgLineString3d> l = OdDgLineString3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 3)})
      l->addVertex(p);
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(l.get()), OdGeVector3d::kZAxis));
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(0, -2), OdGePoint2d(3, -2), OdGePoint2d(0, 0)})
      s->addVertex(p);
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(s.get()), -OdGeVector3d::kYAxis));
  }
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(1, 1, 0));
    l->setEndPoint(OdGePoint3d(2, 2, 0));
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(l.get()), OdGeVector3d(r, r, 0)));
  }
  {
    // An arc starts along its turned X axis, not along its tangent.
    OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
    a->setPrimaryAxis(2);
    a->setSecondaryAxis(2);
    a->setSweepAngle(1.0);
    a->setRotationAngle(std::atan2(1.0, 1.0));
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(a.get()), OdGeVector3d(r, r, 0)));
    OdSmartPtr<OdDgEllipse3d> e = OdDgEllipse3d::createObject();
    e->setPrimaryAxis(2);
    e->setSecondaryAxis(1);
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(e.get()), OdGeVector3d::kXAxis));
  }
  {
    // A chain: its first member that gives a direction.
    OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
    OdSmartPtr<OdDgLine3d> still = OdDgLine3d::createObject();
    still->setStartPoint(OdGePoint3d(1, 0, 0));
    still->setEndPoint(OdGePoint3d(1, 0, 0));
    OdSmartPtr<OdDgLine3d> up = OdDgLine3d::createObject();
    up->setStartPoint(OdGePoint3d(1, 0, 0));
    up->setEndPoint(OdGePoint3d(1, 5, 0));
    chain->add(still.get());
    chain->add(up.get());
    EXPECT_TRUE(near(odDgGetFirstSegmentDirection(chain.get()), OdGeVector3d::kYAxis));
  }
  // Nothing to give one: the X axis.
  OdSmartPtr<OdDgLine2d> point = OdDgLine2d::createObject();
  EXPECT_TRUE(near(odDgGetFirstSegmentDirection(point.get()), OdGeVector3d::kXAxis));
  EXPECT_TRUE(near(odDgGetFirstSegmentDirection(nullptr), OdGeVector3d::kXAxis));
}
