// A multiline draws what its style asks for besides the lines: the fill
// between the outermost lines, the joints at the inner vertices, and at
// each end a line, an outer arc and inner arcs, unless the multiline
// suppresses the caps of that end.
#include <cmath>

#include "DbDrawExtents.h"
#include "DbDrawTestKit.h"
#include "OdDbDictionary.h"
#include "OdDbMlineStyle.h"

using namespace dbdrawtest;

namespace
{
struct MlineDrawing
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbMlineStylePtr style;
  OdDbMlinePtr mline;

  // Four lines at 1.5, 0.5, -0.5 and -1.5 along (0,0) (10,0) (10,10).
  explicit MlineDrawing(bool closed = false)
  {
    OdDbDictionaryPtr styles = db->getMLStyleDictionaryId().safeOpenObject(OdDb::kForWrite);
    style = OdDbMlineStyle::createObject();
    style->initMlineStyle();
    style->setName(OdString(L"Four"));
    for (double offset : {1.5, 0.5, -0.5, -1.5})
      style->addElement(offset, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId());
    const OdDbObjectId styleId = styles->setAt(OdString(L"Four"), style);
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    mline = OdDbMline::createObject();
    ms->appendOdDbEntity(mline);
    mline->setStyle(styleId);
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)})
      mline->appendSeg(p);
    mline->setClosedMline(closed);
  }

  std::vector<gitest::Prim> draw(const char* kind)
  {
    Scene scene(db);
    scene.draw(mline.get());
    return scene.rec.of(kind);
  }
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
  return a.isEqualTo(b, OdGeTol(1e-9));
}

// Whether an arc runs from `a` through `m` to `b`, either way round.
bool hasArc(const std::vector<gitest::Prim>& arcs, const OdGePoint3d& a, const OdGePoint3d& m, const OdGePoint3d& b)
{
  for (const gitest::Prim& p : arcs)
    if (p.points.size() == 3 && near(p.points[1], m) &&
        ((near(p.points[0], a) && near(p.points[2], b)) || (near(p.points[0], b) && near(p.points[2], a))))
      return true;
  return false;
}

bool hasSegment(const std::vector<gitest::Prim>& lines, const OdGePoint3d& a, const OdGePoint3d& b)
{
  for (const gitest::Prim& p : lines)
    if (p.points.size() == 2 &&
        ((near(p.points[0], a) && near(p.points[1], b)) || (near(p.points[0], b) && near(p.points[1], a))))
      return true;
  return false;
}
} // namespace

TEST(DbDrawMline, RoundAndInnerArcCapsBulgeAwayFromTheEnds)
{
  MlineDrawing d;
  d.style->setStartRoundCap(true);
  d.style->setStartInnerArcs(true);
  d.style->setEndRoundCap(true);
  const std::vector<gitest::Prim> arcs = d.draw("arc3");
  // The start: behind the first vertex, the outer pair and the inner one.
  EXPECT_TRUE(hasArc(arcs, OdGePoint3d(0, -1.5, 0), OdGePoint3d(-1.5, 0, 0), OdGePoint3d(0, 1.5, 0)));
  EXPECT_TRUE(hasArc(arcs, OdGePoint3d(0, -0.5, 0), OdGePoint3d(-0.5, 0, 0), OdGePoint3d(0, 0.5, 0)));
  // The end, past the last vertex of the upward segment: outer arc only.
  EXPECT_TRUE(hasArc(arcs, OdGePoint3d(11.5, 10, 0), OdGePoint3d(10, 11.5, 0), OdGePoint3d(8.5, 10, 0)));
  EXPECT_EQ(arcs.size(), 3u);
  EXPECT_TRUE(d.draw("polygon").empty());
}

TEST(DbDrawMline, SuppressedOrClosedEndsHaveNoCaps)
{
  struct Case
  {
    bool closed, suppressStart, suppressEnd;
    std::size_t arcs;
  };
  const Case cases[] = {{false, true, false, 2}, {false, false, true, 2}, {false, true, true, 0}, {true, false, false, 0}};
  for (const Case& c : cases)
  {
    MlineDrawing d(c.closed);
    d.style->setStartRoundCap(true);
    d.style->setEndRoundCap(true);
    d.style->setStartInnerArcs(true);
    d.style->setEndInnerArcs(true);
    d.mline->setSupressStartCaps(c.suppressStart);
    d.mline->setSupressEndCaps(c.suppressEnd);
    EXPECT_EQ(d.draw("arc3").size(), c.arcs) << c.closed << c.suppressStart << c.suppressEnd;
  }
}

TEST(DbDrawMline, JointsCrossTheInnerMiters)
{
  MlineDrawing d;
  d.style->setShowMiters(true);
  // At (10, 0) the lines at 1.5 and -1.5 meet the miter at (8.5, 1.5) and
  // (11.5, -1.5).
  EXPECT_TRUE(hasSegment(d.draw("polyline"), OdGePoint3d(11.5, -1.5, 0), OdGePoint3d(8.5, 1.5, 0)));
  d.style->setShowMiters(false);
  EXPECT_FALSE(hasSegment(d.draw("polyline"), OdGePoint3d(11.5, -1.5, 0), OdGePoint3d(8.5, 1.5, 0)));
}

TEST(DbDrawMline, AFilledStyleFillsBetweenTheOutermostLinesInItsColour)
{
  const OdCmEntityColor red(255, 0, 0);
  struct Case
  {
    bool closed;
    std::size_t bands;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 3}})
  {
    MlineDrawing d(c.closed);
    d.style->setFilled(true);
    d.style->setFillColor(red);
    Scene scene(d.db);
    scene.draw(d.mline.get());
    const std::vector<gitest::Prim> bands = scene.rec.of("polygon");
    ASSERT_EQ(bands.size(), c.bands) << c.closed;
    for (const gitest::Prim& band : bands)
      EXPECT_TRUE(band.color == red);
    // Under the lines: the fill comes first.
    ASSERT_FALSE(scene.rec.prims.empty());
    EXPECT_EQ(scene.rec.prims.front().kind, "polygon");
    if (!c.closed)
    {
      const std::vector<OdGePoint3d>& first = bands[0].points;
      ASSERT_EQ(first.size(), 4u);
      EXPECT_TRUE(near(first[0], OdGePoint3d(0, -1.5, 0)));
      EXPECT_TRUE(near(first[1], OdGePoint3d(0, 1.5, 0)));
      EXPECT_TRUE(near(first[2], OdGePoint3d(8.5, 1.5, 0)));
      EXPECT_TRUE(near(first[3], OdGePoint3d(11.5, -1.5, 0)));
    }
  }
  MlineDrawing unfilled;
  EXPECT_TRUE(unfilled.draw("polygon").empty());
}

TEST(DbDrawMline, TheExtentsTakeInTheRoundCaps)
{
  MlineDrawing d;
  d.style->setStartRoundCap(true);
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(d.db);
  OdGeExtents3d drawn;
  ASSERT_EQ(odDbEntityExtents(d.mline.get(), drawn, ctx.get()), eOk);
  // The arc behind the first vertex reaches 1.5 back from it.
  EXPECT_NEAR(drawn.minPoint().x, -1.5, 1e-6);
}
