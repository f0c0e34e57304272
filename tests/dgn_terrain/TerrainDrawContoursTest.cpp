// Contours: labels and the gaps they sit in, the two smoothing curves,
// depression symbology, and terrains whose stored sizes would make the
// drawing endless.
#include "TerrainDrawFixture.h"
#include "TerrainControlFixture.h"

#include <chrono>
#include <cmath>

#include "text/DgTextTableClasses.h"
#include "OdGeInterval.h"

using namespace terraindraw;

namespace
{
// The tests check contour drawing at three levels: the helpers that format a label, cut a contour
// for its labels and smooth it; drawContourPolyline called on a single line; and worldDraw on a
// whole terrain element. Each terrain test builds a World from the fixture's services, sets the
// contour options, draws into a TerrainDraw and then compares the recorded primitives and colour
// snapshots with expected ones. Tests that ask for labels on a terrain add a text style before
// drawing. A TerrainDraw keeps what earlier calls drew, so tests that loop over cases make a new
// one for each round.
class TerrainContours : public ::testing::Test
{
protected:
  // Members are constructed in this order and destroyed in reverse, so the module scope is in
  // place before the services are created and outlives them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // Adds a label style to the world's database and returns its entry id, the number
  // drawContourPolyline takes as its style. The record joins the table before the id is read. The
  // width is in style units: a caller that wants a given drawn width divides by
  // odDgTerrainUnitsScale first.
  static OdUInt32 addStyle(const World& w, double width, double height)
  {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString("Contour labels"));
    s->setWidth(width);
    s->setHeight(height);
    w.db->getTextStyleTable(kDgOpenForWrite)->add(s.get());
    return s->getEntryId();
  }
};

OdGePoint3dArray line(const OdGePoint3d& from, const OdGePoint3d& to)
{
  OdGePoint3dArray a;
  a.push_back(from);
  a.push_back(to);
  return a;
}

// An n x n grid over (0..n-1)^2 with heights z(x, y).
World gridWorld(OdDgHostAppServices* services, int n, double (*z)(double, double))
{
  std::vector<OdGePoint3d> points;
  // The y loop must stay outside: gridTriangles numbers vertex (x, y) as y * n + x, so with n = 3
  // the point (1, 2) has to be the eighth one pushed, index 7. Swapping the loops would attach the
  // triangles to the wrong points.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      points.emplace_back(x, y, z(x, y));
  return World(services, points, terraintest::gridTriangles(n));
}
} // namespace

TEST_F(TerrainContours, LabelsAreTrimmedAndLoseALeadingZero)
{
  // The leading zero goes only from positive values: 0.5 gives ".50" but -0.25 stays "-0.25", and
  // a plain 0 at precision 0 keeps its only digit. Trailing zeros up to the precision stay, as in
  // "12.00".
  const struct
  {
    double z;
    OdUInt32 precision;
    const char* label;
  } cases[] = {{0.5, 2, ".50"},   {12, 2, "12.00"},  {-0.25, 2, "-0.25"}, {0, 0, "0"},
               {7.25, 0, "7"},    {0.125, 3, ".125"}, {100.5, 1, "100.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(OdString(c.label), odDgTerrainContourLabel(c.z, c.precision)) << c.label;
  // A stored precision beyond what a double shows is held to 15 digits.
  EXPECT_EQ(odDgTerrainContourLabel(1.0 / 3, 15), odDgTerrainContourLabel(1.0 / 3, 4000000000u));
  // Sixteen characters are the point and 15 digits, the zero before the point being dropped.
  EXPECT_EQ(16, odDgTerrainContourLabel(1.0 / 3, 15).getLength());
}

TEST_F(TerrainContours, AContourIsCutIntoStretchesAndLabelGaps)
{
  // A label needs length beyond the interval. With 250, 100 and 7 the line runs 0-100, leaves a
  // gap to 107, runs to 207, leaves a gap to 214 and ends with 214-250. With 105 the 5 units after
  // the label at 100 fit inside the gap, so no second stretch follows. At exactly 100 there is no
  // label, and a zero or negative interval or a zero gap leaves the line whole.
  const struct
  {
    const char* what;
    double length, interval, gap;
    // Start and end x of each stretch; the lines run along the x axis from 0, so x is also the
    // distance along the contour.
    std::vector<std::pair<double, double>> stretches;
    std::vector<double> labels;
  } cases[] = {
      {"250 by 100 and 7", 250, 100, 7, {{0, 100}, {107, 207}, {214, 250}}, {100, 207}},
      {"105 by 100 and 7", 105, 100, 7, {{0, 100}}, {100}},
      {"shorter than the interval", 80, 100, 7, {{0, 80}}, {}},
      {"as long as the interval", 100, 100, 7, {{0, 100}}, {}},
      {"interval 0", 250, 0, 7, {{0, 250}}, {}},
      {"gap 0", 250, 100, 0, {{0, 250}}, {}},
      {"negative interval", 250, -5, 7, {{0, 250}}, {}},
      {"interval 1e-9", 250, 1e-9, 7, {{35 * 7.0 + 0.0, 0}}, {}},
  };
  for (const auto& c : cases)
  {
    OdArray<OdGePoint3dArray> stretches;
    OdGePoint3dArray labels;
    OdGeVector3dArray directions;
    OdDgTerrainDrawing::splitContourForLabels(line(OdGePoint3d(0, 0, 5), OdGePoint3d(c.length, 0, 5)), stretches, labels,
                                              directions, c.interval, c.gap);
    // Only the counts are checked here. Label k, counted from 0, stands at about 7k, so the last
    // is k = 35 at 245; the 5 units after it are less than a gap and give no further stretch.
    if (std::string(c.what) == "interval 1e-9")
    {
      // A label every 7 units: 36 of them, the stretches between them tiny.
      EXPECT_EQ(36u, stretches.size()) << c.what;
      EXPECT_EQ(36u, labels.size()) << c.what;
      continue;
    }
    // The sizes are asserted, not just expected, because the loop below indexes both arrays by the
    // same i.
    ASSERT_EQ(c.stretches.size(), stretches.size()) << c.what;
    for (std::size_t i = 0; i < stretches.size(); ++i)
    {
      EXPECT_NEAR(c.stretches[i].first, stretches[i].first().x, 1e-9) << c.what;
      EXPECT_NEAR(c.stretches[i].second, stretches[i].last().x, 1e-9) << c.what;
    }
    ASSERT_EQ(c.labels.size(), labels.size()) << c.what;
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
      EXPECT_NEAR(c.labels[i], labels[i].x, 1e-9) << c.what;
      // Directions run parallel to labels: entry i is the contour's direction at label i.
      EXPECT_TRUE(directions[i].isEqualTo(OdGeVector3d::kXAxis)) << c.what;
    }
  }
}

TEST_F(TerrainContours, TheSplineTakesItsDegreeFromTheFactorAndThePointCount)
{
  // The degree is the smaller of factor + 2 and the point count less one. Four points with factor
  // 5 give min(7, 3) = 3, while twenty points with factor 10 give min(12, 19) = 12.
  const struct
  {
    int points;
    OdUInt32 factor;
    int degree;
  } cases[] = {{4, 5, 3}, {3, 5, 2}, {2, 1, 1}, {10, 1, 3}, {20, 10, 12}};
  for (const auto& c : cases)
  {
    OdGePoint3dArray pts;
    for (int i = 0; i < c.points; ++i)
      pts.push_back(OdGePoint3d(i, (i % 2) * 0.5, 1));
    const OdGeNurbCurve3d curve = OdDgTerrainDrawing::splineSmoothContour(pts, c.factor);
    EXPECT_EQ(c.degree, curve.degree()) << c.points << " " << c.factor;
    // Clamped: it runs from the first point to the last.
    OdGeInterval range;
    curve.getInterval(range);
    EXPECT_TRUE(curve.evalPoint(range.lowerBound()).isEqualTo(pts.first(), OdGeTol(1e-9)));
    EXPECT_TRUE(curve.evalPoint(range.upperBound()).isEqualTo(pts.last(), OdGeTol(1e-9)));
  }
  // A closed contour makes a periodic curve.
  OdGePoint3dArray ring;
  for (int i = 0; i <= 8; ++i)
    ring.push_back(OdGePoint3d(std::cos(i * M_PI / 4), std::sin(i * M_PI / 4), 2));
  // The sine of a full turn is not exactly 0 in floating point, so the first point is copied over
  // the last to close the ring exactly.
  ring.last() = ring.first();
  double period = 0;
  EXPECT_TRUE(OdDgTerrainDrawing::splineSmoothContour(ring, 1).isPeriodic(period));
}

TEST_F(TerrainContours, ASmallRingRoundAPeakIsPeriodicWithoutACornerAtTheJoin)
{
  // Rings of few points, at most the factor plus three: the degree falls to
  // n - 1, and the curve still closes smoothly.
  const struct
  {
    int points;  // distinct points, the ring repeats the first
    OdUInt32 factor;
    // Here n counts the repeated closing point, so the degree is the smaller of factor + 2 and the
    // number of distinct points: 4 points with factor 3 give min(5, 4) = 4, and 6 points give
    // min(5, 6) = 5.
    int degree;
  } cases[] = {{3, 3, 3}, {4, 3, 4}, {5, 3, 5}, {6, 3, 5}, {12, 10, 12}, {3, 1, 3}};
  for (const auto& c : cases)
  {
    OdGePoint3dArray ring;
    // The points lie on an ellipse about (10, 5) with half axes 2 and 1, so none is farther than 2
    // from the centre.
    for (int i = 0; i < c.points; ++i)
      ring.push_back(OdGePoint3d(10 + 2 * std::cos(i * 2 * M_PI / c.points), 5 + std::sin(i * 2 * M_PI / c.points), 7));
    ring.push_back(ring.first());
    const OdGeNurbCurve3d curve = OdDgTerrainDrawing::splineSmoothContour(ring, c.factor);
    double period = 0;
    ASSERT_TRUE(curve.isPeriodic(period)) << c.points << " " << c.factor;
    EXPECT_EQ(c.degree, curve.degree()) << c.points << " " << c.factor;
    // A periodic curve repeats as many control points as its degree to wrap round the join: 6
    // distinct points at degree 5 make 11.
    EXPECT_EQ(c.points + c.degree, curve.numControlPoints()) << c.points;
    OdGeInterval range;
    curve.getInterval(range);
    OdGeVector3dArray start, end;
    // One derivative is asked for at each end of the range; last() picks the highest derivative
    // returned, which is the tangent.
    const OdGePoint3d a = curve.evalPoint(range.lowerBound(), 1, start);
    const OdGePoint3d b = curve.evalPoint(range.upperBound(), 1, end);
    EXPECT_TRUE(a.isEqualTo(b, OdGeTol(1e-9))) << c.points << " " << c.factor;
    ASSERT_FALSE(start.isEmpty());
    ASSERT_EQ(start.size(), end.size());
    // Same tangent on both sides of the join: no corner.
    EXPECT_TRUE(start.last().isEqualTo(end.last(), OdGeTol(1e-7))) << c.points << " " << c.factor;
    // Two zero tangents would also compare equal, so the check above proves a smooth join only if
    // the tangent has length.
    EXPECT_GT(start.last().length(), 1e-6) << c.points;
    // The ring stays round its peak, at the contour's height.
    for (int k = 0; k <= 20; ++k)
    {
      const OdGePoint3d q = curve.evalPoint(range.lowerBound() + range.length() * k / 20);
      EXPECT_NEAR(7.0, q.z, 1e-9);
      // A spline stays within the hull of its control points, so smoothing can pull the ring
      // inward but not past the larger half axis of 2.
      EXPECT_LT(q.distanceTo(OdGePoint3d(10, 5, 7)), 2.0 + 1e-9) << c.points;
    }
  }
}

TEST_F(TerrainContours, TheFittedCurvePassesThroughEveryPoint)
{
  // The curve is cubic in every row, even for two points, and whatever the factor. The row with a
  // repeated point must still give a usable curve, although two neighbouring points lie no
  // distance apart.
  const struct
  {
    const char* what;
    std::vector<OdGePoint3d> points;
  } cases[] = {
      {"open", {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {3, 2, 1}}},
      {"two points", {{0, 0, 1}, {4, 0, 1}}},
      {"closed", {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}}},
      {"with a repeated point", {{0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {2, 1, 1}}},
  };
  for (const auto& c : cases)
    for (OdUInt32 factor : {1u, 10u})
    {
      OdGePoint3dArray pts;
      for (const OdGePoint3d& p : c.points)
        pts.push_back(p);
      const OdGeNurbCurve3d curve = OdDgTerrainDrawing::fitSmoothContour(pts, factor);
      EXPECT_EQ(3, curve.degree()) << c.what;
      for (const OdGePoint3d& p : c.points)
      {
        // Each point lies on the curve: some knot evaluates to it.
        bool found = false;
        // The fit interpolates its points at knots, so trying the knots finds each point without a
        // search along the curve.
        for (int k = 0; k < curve.numKnots(); ++k)
          found = found || curve.evalPoint(curve.knotAt(k)).isEqualTo(p, OdGeTol(1e-9));
        EXPECT_TRUE(found) << c.what << " " << p.x << "," << p.y;
      }
    }
  // Points that all coincide span no length, so there is no curve to fit and the call throws.
  OdGePoint3dArray same;
  same.push_back(OdGePoint3d(1, 1, 1));
  same.push_back(OdGePoint3d(1, 1, 1));
  EXPECT_THROW(OdDgTerrainDrawing::fitSmoothContour(same, 5), OdError);
}

TEST_F(TerrainContours, LabelledContoursReadLeftToRightInTheirGaps)
{
  World w = gridWorld(services.get(), 11, [](double, double y) { return y; });
  // Dividing by the units scale cancels the multiplication done when drawing, so a character comes
  // out 0.5 wide whatever the terrain's units.
  const OdUInt32 style = addStyle(w, 0.5 / odDgTerrainUnitsScale(*w.terrain), 1.0);
  const double charWidth = 0.5;  // style width x units scale
  const double gap = (4 + 1) * charWidth;  // "5.00" and one character
  for (bool reversed : {false, true})
  {
    TerrainDraw draw;
    OdDgTerrainDrawing d(*w.terrain, *w.control, &draw);
    const OdGePoint3d a(0, 5, 5), b(10, 5, 5);
    // The arguments after the style are the depression flag, the label interval of 3 and the
    // depression colour, style and weight, which do not matter while the flag is false.
    d.drawContourPolyline(reversed ? line(b, a) : line(a, b), true, 2, style, false, 3.0, 0, 0, 0);
    std::vector<const dgntest::DrawnPrimitive*> texts, lines;
    for (const auto& p : draw.all())
      (p.kind == "text" ? texts : lines).push_back(&p);
    // Stretches of 3 with gaps of 2.5 between: 0-3, 5.5-8.5, and the 1.5
    // left over fits in a gap, undrawn; labels at 3 and 8.5 along the
    // contour's own direction.
    ASSERT_EQ(2u, lines.size()) << reversed;
    ASSERT_EQ(2u, texts.size()) << reversed;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
      EXPECT_EQ("5.00", texts[i]->text);
      EXPECT_TRUE(texts[i]->normal.isEqualTo(OdGeVector3d::kXAxis)) << reversed;
      // The label starts half a character into its gap.
      const double gapStart = reversed ? 10 - 3 - i * 5.5 - gap : 3 + i * 5.5;
      // Forward, the gaps begin at 3 and 8.5, so the texts start at 3.25 and 8.75. Reversed, the
      // contour runs from x = 10 down, and its first gap covers 4.5 to 7; the text still starts
      // from the gap's left end, at 4.75.
      EXPECT_NEAR(gapStart + 0.5 * charWidth, texts[i]->points[0].x, 1e-9) << reversed << i;
    }
  }
}

TEST_F(TerrainContours, DepressionContoursTakeTheirOwnSymbologyAndGiveItBack)
{
  World w = gridWorld(services.get(), 3, [](double, double y) { return y; });
  TerrainDraw draw(w.db.get());
  draw.traits.colour = OdCmEntityColor(1, 2, 3);
  draw.traits.weight = 4;
  OdDgTerrainDrawing d(*w.terrain, *w.control, &draw);
  d.drawContourPolyline(line(OdGePoint3d(0, 1, 1), OdGePoint3d(2, 1, 1)), false, 2, 0, true, 100, 5, 0, 0xFFFFFFFEu);
  // The same colour 5 is passed, but with the depression flag off it must be ignored. This second
  // snapshot also shows that the first call restored the earlier colour.
  d.drawContourPolyline(line(OdGePoint3d(0, 1, 1), OdGePoint3d(2, 1, 1)), false, 2, 0, false, 100, 5, 0, 0);
  ASSERT_EQ(2u, draw.geo().snapshots.size());
  EXPECT_EQ(OdCmEntityColor::kByDgnIndex, draw.geo().snapshots[0].color.colorMethod());
  // The mask keeps the low 16 bits, where the colour index is read.
  EXPECT_EQ(5u, draw.geo().snapshots[0].color.color() & 0xFFFF);
  EXPECT_EQ(4, draw.geo().snapshots[0].weight);  // weight by cell keeps it
  EXPECT_EQ(OdCmEntityColor(1, 2, 3).color(), draw.geo().snapshots[1].color.color());
  EXPECT_EQ(OdCmEntityColor(1, 2, 3).color(), draw.traits.colour.color());
  // A locked colour (lock bit 0) stays: the depression colour does not
  // replace it, and giving the colour back leaves it too.
  draw.traits.locks = 0x1;
  draw.traits.colour = OdCmEntityColor(7, 8, 9);
  d.drawContourPolyline(line(OdGePoint3d(0, 1, 1), OdGePoint3d(2, 1, 1)), false, 2, 0, true, 100, 5, 0, 0);
  ASSERT_EQ(3u, draw.geo().snapshots.size());
  EXPECT_EQ(OdCmEntityColor::kByColor, draw.geo().snapshots[2].color.colorMethod());
  EXPECT_EQ(OdCmEntityColor(7, 8, 9).color(), draw.geo().snapshots[2].color.color());
  EXPECT_EQ(OdCmEntityColor(7, 8, 9).color(), draw.traits.colour.color());
}

TEST_F(TerrainContours, SmoothingDecidesTheCurveAndLabelsSampleIt)
{
  // Without text, 0 draws polylines and 1 to 3 draw curves. With text a smoothed contour is drawn
  // as a polyline sampled from its curve, since it may have to be cut for labels. Values past 3
  // draw nothing, with or without text.
  const struct
  {
    OdUInt32 smoothing;
    bool text;
    const char* kind;  // of every primitive drawn; null: none
  } cases[] = {{0, false, "polyline"}, {1, false, "nurbs"}, {2, false, "nurbs"}, {3, false, "nurbs"},
               {2, true, "polyline"},  {4, false, nullptr}, {99, true, nullptr}};
  for (const auto& c : cases)
  {
    World w = gridWorld(services.get(), 6, [](double x, double y) { return x * x + y * y; });
    addStyle(w, 0.1, 0.1);
    w.onlyOn({kOdDgTerrainOptionMajorContour});
    auto& o = w.option<OdDgTerrainOptionsMajorContour>();
    o.setInterval(10);
    o.setSmoothing(c.smoothing);
    o.setDisplayText(c.text);
    // No contour is this long, so no label or gap appears and every recorded primitive is a
    // contour of the kind the row names.
    o.setTextInterval(1e9);
    TerrainDraw draw;
    draw.setDeviation(0.01);
    EXPECT_TRUE(w.terrain->worldDraw(&draw));
    if (!c.kind)
    {
      EXPECT_TRUE(draw.all().empty()) << c.smoothing;
      continue;
    }
    ASSERT_FALSE(draw.all().empty()) << c.smoothing;
    for (const auto& p : draw.all())
      EXPECT_EQ(c.kind, p.kind) << c.smoothing;
  }
}

TEST_F(TerrainContours, AHostileTerrainIsDrawnInBoundedWork)
{
  // Heights swing between about -100 and 100, so an interval of 1e-9 would ask for some 2e11
  // levels.
  World w = gridWorld(services.get(), 30, [](double x, double y) { return 100 * std::sin(x) * std::cos(y); });
  addStyle(w, 1, 1);
  w.onlyOn({kOdDgTerrainOptionMinorContour, kOdDgTerrainOptionMajorContour});
  auto& minor = w.option<OdDgTerrainOptionsMinorContour>();
  auto& major = w.option<OdDgTerrainOptionsMajorContour>();
  const struct
  {
    const char* what;
    double minorInterval, majorInterval, textInterval;
    // Whether any polyline is expected. A text interval of 0 only drops the labels and their gaps:
    // the contours at 10 and 50 are still drawn.
    bool contours;
  } cases[] = {{"interval 1e-9", 1e-9, 1e-9, 500, false},
               {"text interval 0", 10, 50, 0, true},
               {"both", 1e-9, 0, 0, false},
               // The minor contours of a negative interval are those of its size.
               {"negative minor, major not a number", -1, std::nan(""), 1e-9, true}};
  for (const auto& c : cases)
  {
    // One world serves all the cases, so each round sets every interval again; a value left unset
    // would carry over from the row before.
    minor.setInterval(c.minorInterval);
    major.setInterval(c.majorInterval);
    minor.setDisplayText(true);
    minor.setTextInterval(c.textInterval);
    major.setDisplayText(true);
    major.setTextInterval(c.textInterval);
    TerrainDraw draw;
    // The steady clock does not jump when the system time is changed, so the difference is true
    // elapsed time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(w.terrain->worldDraw(&draw)) << c.what;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0) << c.what;
    EXPECT_EQ(c.contours, draw.countOf("polyline") > 0) << c.what;
  }
}

TEST_F(TerrainContours, APitsContoursAreDrawnInTheDepressionSymbology)
{
  // A square rim at height 0 with vertex 4 ten units below its middle: four triangles that form a
  // pit.
  World w(services.get(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, -10}},
          {OdDgTerrainTriangle{0, 1, 4, true}, OdDgTerrainTriangle{1, 2, 4, true}, OdDgTerrainTriangle{2, 3, 4, true},
           OdDgTerrainTriangle{3, 0, 4, true}});
  w.onlyOn({kOdDgTerrainOptionMajorContour});
  auto& o = w.option<OdDgTerrainOptionsMajorContour>();
  o.setInterval(5.0);
  o.setColorIndex(3);
  o.setDepressionColorIndex(6);
  TerrainDraw draw(w.db.get());
  w.terrain->worldDraw(&draw);
  OdDgTerrainFlagArray flags;
  // The call fills flags alongside the polylines, with flags[i] telling whether polyline i is a
  // depression contour. The loop below relies on worldDraw emitting one primitive for each
  // polyline in this same order.
  const OdDgTerrainPolylineArray expected = w.control->getMajorContours(w.control->vertices(), flags, 5.0);
  ASSERT_EQ(expected.size(), draw.all().size());
  ASSERT_FALSE(expected.isEmpty());
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(OdCmEntityColor::kByDgnIndex, draw.geo().snapshots[i].color.colorMethod());
    EXPECT_EQ(flags[static_cast<OdUInt32>(i)] ? 6u : 3u, draw.geo().snapshots[i].color.color() & 0xFFFF) << i;
  }
  // The loop would also pass if no contour were flagged, so this makes sure the depression colour
  // was really put to the test.
  EXPECT_TRUE(flags[0]);
  // After the draw the traits are back to the by-layer colour, so nothing drawn later inherits a
  // contour colour.
  EXPECT_EQ(OdCmEntityColor::kByLayer, draw.traits.colour.colorMethod());
}

// An interval of no length (or not a number) draws no contours; a
// negative one draws the contours of its size.
TEST_F(TerrainContours, AnIntervalOfNoLengthDrawsNothingAndANegativeOneItsSize)
{
  // An interval as small as 1e-12 counts as no length, just as 0 does.
  const struct
  {
    double interval;
    bool drawn;
  } cases[] = {{0.0, false}, {1e-12, false}, {std::nan(""), false}, {-5.0, true}, {5.0, true}};
  for (const auto& c : cases)
  {
    World w(services.get(), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 10}},
            {OdDgTerrainTriangle{0, 1, 4, true}, OdDgTerrainTriangle{1, 2, 4, true},
             OdDgTerrainTriangle{2, 3, 4, true}, OdDgTerrainTriangle{3, 0, 4, true}});
    w.onlyOn({kOdDgTerrainOptionMajorContour});
    w.option<OdDgTerrainOptionsMajorContour>().setInterval(c.interval);
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    if (!c.drawn)
    {
      EXPECT_EQ(0u, draw.countOf("polyline")) << c.interval;
      continue;
    }
    OdDgTerrainFlagArray flags;
    // The expected contours are computed with 5.0 for the -5.0 row too, which is how the negative
    // interval is shown to match its size.
    const OdDgTerrainPolylineArray expected = w.control->getMajorContours(w.control->vertices(), flags, 5.0);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(expected.size(), draw.all().size()) << c.interval;
  }
}

TEST_F(TerrainContours, SamplingASmoothedLabelledContourStaysBoundedWhateverTheDeviation)
{
  // With a deviation of 0 or 1e-300, no finite sampling of a curved contour could meet the
  // tolerance, so the number of samples needs a limit of its own.
  for (double deviation : {0.0, 1e-300, 0.05})
  {
    World w = gridWorld(services.get(), 6, [](double x, double y) { return x * x + y * y; });
    addStyle(w, 0.1, 0.1);
    w.onlyOn({kOdDgTerrainOptionMajorContour});
    auto& o = w.option<OdDgTerrainOptionsMajorContour>();
    o.setInterval(10);
    o.setSmoothing(1);
    o.setDisplayText(true);
    // The long text interval keeps each contour in one piece, so the point counts below are those
    // of a whole sampled curve.
    o.setTextInterval(1e9);
    TerrainDraw draw;
    draw.setDeviation(deviation);
    EXPECT_TRUE(w.terrain->worldDraw(&draw));
    ASSERT_FALSE(draw.all().empty()) << deviation;
    for (const auto& p : draw.all())
    {
      EXPECT_EQ("polyline", p.kind);
      // More than two points show that the curve was really sampled and not replaced by a single
      // chord.
      EXPECT_GT(p.points.size(), 2u) << deviation;
      EXPECT_LE(p.points.size(), 200000u) << deviation;
    }
  }
}
