// Multilines drawn through a DGN drawing context: each profile line, cap
// and joint takes its level, colour, weight and width as the context
// resolves them, vertices closer than the deviation merge, and a
// multiline with thickness draws the outline of its outermost lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "MultilineFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgRecordFields.h"
#include "geometry/DgMultilineElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdRxObjectImpl.h"

namespace
{
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// What the traits held when one primitive was drawn.
struct Piece
{
  std::string kind;
  std::vector<OdGePoint3d> points;
  OdGeVector3d normal;
  OdCmEntityColor color;
  OdDbStub* layer = nullptr;
  int weight = 0;
  bool width = false;
  double startWidth = 0.0;
};

class SnapshotDraw;

class SnapshotGeometry : public dgntest::RecordingGeometry
{
public:
  const OdGiDummySubEntityTraits* traits = nullptr;
  std::vector<Piece> pieces;
  void snap(const char* kind)
  {
    const dgntest::DrawnPrimitive& p = drawn.back();
    Piece s;
    s.kind = kind;
    s.points = p.points;
    s.normal = p.normal;
    s.color = traits->trueColor();
    s.layer = traits->layer();
    s.weight = traits->lineWeight();
    if (const OdGiDgLinetypeModifiers* m = traits->lineStyleModifiers())
    {
      s.width = m->getWidthFlag();
      s.startWidth = m->getStartWidth();
    }
    pieces.push_back(s);
  }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                OdGiSelectionMarker marker) override
  {
    RecordingGeometry::polyline(n, v, normal, extrusion, marker);
    snap("polyline");
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType type,
                   const OdGeVector3d* extrusion) override
  {
    RecordingGeometry::circularArc(a, b, c, type, extrusion);
    snap("arc");
  }
};

class SnapshotDraw : public dgntest::RecordingDraw
{
public:
  SnapshotDraw()
  {
    m_snapshots.owner = this;
    m_snapshots.traits = &traits;
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_snapshots; }
  OdGiGeometry& rawGeometry() const override { return m_snapshots; }
  OdGiContext* context() const override { return ctx.get(); }
  const std::vector<Piece>& pieces() const { return m_snapshots.pieces; }
  mutable OdGiDummySubEntityTraits traits;
  OdGiContextForDgDatabasePtr ctx;

private:
  mutable SnapshotGeometry m_snapshots;
};

class ScreenContext : public OdGiContextForDgDatabase
{
};

using mltest::element;
using mltest::straight;

bool onLine(const Piece& p, double y)
{
  for (const OdGePoint3d& q : p.points)
    if (std::fabs(q.y - y) > 1e-9)
      return false;
  return true;
}

class DgMultilineSymbology : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
    walls = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Walls"), 0).get());
    ASSERT_FALSE(walls.isNull());
    ASSERT_FALSE(levels->add(walls.get()).isNull());
    screen->setDatabase(db.get());
  }
  OdDgElementPtr inDatabase(const OdDgMultilineData& d)
  {
    OdDgElementPtr e = element(d);
    db->addElement(e.get(), 0);
    e->setOpenMode(kDgForWrite);
    EXPECT_EQ(e->setColorIndex(3), eOk);
    return e;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTableRecordPtr walls;
  OdSmartPtr<ScreenContext> screen{new OdRxObjectImpl<ScreenContext>(), kOdRxAttach};
};
} // namespace

TEST_F(DgMultilineSymbology, LinesAndCapsTakeTheirOwnOrTheElementsValuesAsTheContextResolvesThem)
{
  OdDgMultilineData d = straight(10);
  // Line 0 (y = -1) on its own level, otherwise the element's; line 1
  // (y = 1) in colour 5, weight 7 and width 0.5 of its own.
  d.profiles[0].symbology().levelEntryId = walls->getEntryId();
  OdDgMultilineSymbology& own = d.profiles[1].symbology();
  own.flags = (1u << 17) | (1u << 18);
  own.colorIndex = 5;
  own.weight = 7;
  own.widthPresent = 1;
  own.lineStyleWidth = 0.5;
  // The origin cap's halves take the colours of the lines they start
  // from; the end cap has colour 6 of its own.
  d.originCap.flags = (1u << 21) | (1u << 24);
  d.endCap.flags = (1u << 21) | (1u << 18);
  d.endCap.colorIndex = 6;
  // A width travels in a linkage, which adding the lines writes.
  const std::vector<OdDgMultilineProfile> profiles = d.profiles;
  d.profiles.clear();
  d.profileWords.clear();
  OdDgElementPtr e = inDatabase(d);
  OdDgMultiline* ml = OdDgMultiline::cast(e.get()).get();
  ASSERT_NE(ml, nullptr);
  for (const OdDgMultilineProfile& p : profiles)
    ml->addProfile(p);
  ASSERT_TRUE(ml->data().profiles[1].symbology().widthPresent);

  SnapshotDraw draw;
  draw.ctx = screen.get();
  const OdCmEntityColor before(OdUInt8(1), OdUInt8(2), OdUInt8(3));
  draw.traits.setTrueColor(before);
  draw.traits.setLineWeight(2);
  e->subWorldDraw(&draw);

  std::vector<OdInt16> capColors;
  std::size_t lines = 0;
  for (const Piece& p : draw.pieces())
  {
    ASSERT_EQ(p.kind, "polyline");
    ASSERT_TRUE(p.color.isByDgnIndex()) << p.points[0].x;
    const bool along = std::fabs(p.points[0].y - p.points[1].y) < 1e-9;
    if (!along)
    {
      capColors.push_back(p.color.colorIndex());
      continue;
    }
    ++lines;
    if (onLine(p, -1))
    {
      EXPECT_EQ(p.color.colorIndex(), 3);
      EXPECT_EQ(p.layer, stubOf(walls->elementId()));
      EXPECT_FALSE(p.width);
    }
    else
    {
      ASSERT_TRUE(onLine(p, 1));
      EXPECT_EQ(p.color.colorIndex(), 5);
      EXPECT_EQ(p.weight, 7);
      EXPECT_TRUE(p.width);
      EXPECT_EQ(p.startWidth, 0.5);
    }
  }
  EXPECT_EQ(lines, 2u);
  // Origin cap first (lines 0 and 1), then the end cap before the segment.
  EXPECT_EQ(capColors, (std::vector<OdInt16>{3, 5, 6, 6}));
  // The drawing hands the traits back as it found them.
  EXPECT_EQ(draw.traits.trueColor(), before);
  EXPECT_EQ(draw.traits.lineWeight(), 2);
  EXPECT_EQ(draw.traits.lineStyleModifiers(), nullptr);

  // Without a DGN context nothing is resolved: every piece keeps the
  // traits as they were.
  SnapshotDraw plain;
  plain.traits.setTrueColor(before);
  e->subWorldDraw(&plain);
  ASSERT_FALSE(plain.pieces().empty());
  for (const Piece& p : plain.pieces())
  {
    EXPECT_EQ(p.color, before);
    EXPECT_FALSE(p.width);
  }
}

TEST_F(DgMultilineSymbology, VerticesCloserThanTheDeviationMergeAndNarrowCapsAreLeftOut)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilinePoint near;
  near.point = OdGePoint3d(0.1, 0, 0);
  d.points.insert(d.points.begin() + 1, near);
  d.originCap.flags = 1u << 21;
  OdDgElementPtr e = element(d);
  const struct
  {
    double deviation;
    std::size_t along, across;
  } cases[] = {
      {0.0, 4, 2},   // two segments of two lines, the origin cap line
      {0.5, 2, 2},   // the vertex at 0.1 merges with the first
      {3.0, 2, 0},   // the cap, 2 wide, is narrower than the deviation
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.deviation);
    SnapshotDraw draw;
    draw.setDeviation(c.deviation);
    e->subWorldDraw(&draw);
    std::size_t along = 0, across = 0;
    for (const Piece& p : draw.pieces())
      (std::fabs(p.points[0].y - p.points.back().y) < 1e-9 ? along : across)++;
    EXPECT_EQ(along, c.along);
    EXPECT_EQ(across, c.across);
  }
}

TEST_F(DgMultilineSymbology, AMultilineWithThicknessOutlinesItsOutermostLines)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilineProfile middle;
  middle.distance = 0.25;
  d.profiles.push_back(middle);
  d.profileWords.push_back(0);
  OdDgElementPtr open = element(d);
  open->setOpenMode(kDgForWrite);

  const auto outlines = [](const OdDgElementPtr& e) {
    SnapshotDraw draw;
    e->subWorldDraw(&draw);
    std::vector<Piece> out;
    for (const Piece& p : draw.pieces())
      if (!p.normal.isZeroLength())
        out.push_back(p);
    return out;
  };
  EXPECT_TRUE(outlines(open).empty());

  open->setThickness(2.0);
  std::vector<Piece> got = outlines(open);
  ASSERT_EQ(got.size(), 4u);
  for (const Piece& p : got)
    EXPECT_EQ(p.normal, OdGeVector3d(0, 0, 1));
  // The lines at -1 and 1 (not the one at 0.25), then the two ends.
  EXPECT_EQ(got[0].points, (std::vector<OdGePoint3d>{OdGePoint3d(0, -1, 0), OdGePoint3d(10, -1, 0)}));
  EXPECT_EQ(got[1].points, (std::vector<OdGePoint3d>{OdGePoint3d(0, 1, 0), OdGePoint3d(10, 1, 0)}));
  EXPECT_EQ(got[2].points, (std::vector<OdGePoint3d>{OdGePoint3d(0, -1, 0), OdGePoint3d(0, 1, 0)}));
  EXPECT_EQ(got[3].points, (std::vector<OdGePoint3d>{OdGePoint3d(10, -1, 0), OdGePoint3d(10, 1, 0)}));

  // A closed square: two closed outlines and no end lines.
  OdDgMultilineData sq = straight(10);
  OdDgMultilinePoint c, e3;
  c.point = OdGePoint3d(10, 10, 0);
  e3.point = OdGePoint3d(0, 10, 0);
  sq.points.push_back(c);
  sq.points.push_back(e3);
  sq.flags = 1;
  OdDgElementPtr closed = element(sq);
  closed->setOpenMode(kDgForWrite);
  closed->setThickness(2.0);
  got = outlines(closed);
  ASSERT_EQ(got.size(), 2u);
  for (const Piece& p : got)
  {
    ASSERT_EQ(p.points.size(), 5u);
    EXPECT_TRUE(p.points.front().isEqualTo(p.points.back()));
  }
}
