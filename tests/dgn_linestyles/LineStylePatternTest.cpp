// The stroke pattern walk of the line-style applier, seen through a segment
// taker that records every call: where dashes start and end, how often a
// pattern repeats in each shift mode, segment mode, lateral offsets, ray
// strokes, point symbols, the abort poll and inputs that must end quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "LinetyperNodeFixture.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline3d.h"

namespace
{
typedef OdGiDgLinetypeApplierImpl Applier;
typedef OdGiDgLinetypeStroke Stroke;
typedef OdGiDgLinetypeComponent Component;

constexpr double kEps = 1e-7;

struct Call
{
  std::string kind;      // "stroke", "zero", "symbol"
  double length = 0.0;   // of the stroke record handed over
  double start = 0.0, end = 0.0;
  std::optional<double> startClamp, endClamp;
  bool stretched = false;
  OdGePoint3d from, to;  // where what is drawn begins and ends
};

// Records what the applier hands over; what each call draws is
// evaluated on the curve current at the time.
class RecordingTaker : public Applier::DgSegTaker
{
public:
  std::vector<Call> calls;
  // The vertices of each polyline made current, as they were then.
  std::vector<std::vector<OdGePoint3d>> polylinesSet;
  int polls = 0;
  int abortAtPoll = 0;   // 0: never
  int scaleAsked = 0;
  bool lastFit = false;
  double simpleScale = 1.0;
  bool throwOnStroke = false;
  const OdGeCurve3d* current = nullptr;

  void addSegment(OdInt32, const OdGePoint3d*) override { calls.push_back(Call{"whole"}); }
  void dotAt(double) override {}
  void zeroLengthStroke(const Stroke& stroke, double param) override
  {
    Call c = make("zero", stroke, param, param, std::nullopt, std::nullopt);
    calls.push_back(c);
  }
  void strokeSegment(const Stroke& stroke, const std::optional<double>& endClamp,
                     const std::optional<double>& startClamp, double startParam, double endParam) override
  {
    if (throwOnStroke)
      throw std::runtime_error("output gone");
    calls.push_back(make("stroke", stroke, startParam, endParam, startClamp, endClamp));
  }
  void symbol(const Stroke& stroke, bool stretched, const std::optional<double>& endClamp,
              const std::optional<double>& startClamp, double startParam, double endParam) override
  {
    Call c = make("symbol", stroke, startParam, endParam, startClamp, endClamp);
    c.stretched = stretched;
    calls.push_back(c);
  }
  void setCurrentCurve(const OdGeCurve3d* pCurve) override
  {
    current = pCurve;
    if (pCurve && pCurve->type() == OdGe::kPolyline3d)
    {
      const OdGePoint3dArray& p = static_cast<const OdGePolyline3d*>(pCurve)->getFitPoints();
      polylinesSet.emplace_back(p.begin(), p.end());
    }
  }
  const OdGeCurve3d* currentCurve() const override { return current; }
  bool normalQuery(OdGeVector3d& normal) const override
  {
    normal = OdGeVector3d::kZAxis;
    return false;
  }
  void fixNormal() override {}
  double simpleComponentScale(bool fit, const std::vector<Component>&, double) override
  {
    ++scaleAsked;
    lastFit = fit;
    return simpleScale;
  }
  bool abortPoll() override { return abortAtPoll != 0 && ++polls >= abortAtPoll; }

  std::vector<Call> of(const char* kind) const
  {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind)
        out.push_back(c);
    return out;
  }

private:
  Call make(const char* kind, const Stroke& stroke, double start, double end, const std::optional<double>& sc,
            const std::optional<double>& ec) const
  {
    Call c;
    c.kind = kind;
    c.length = stroke.length;
    c.start = start;
    c.end = end;
    c.startClamp = sc;
    c.endClamp = ec;
    if (current)
    {
      c.from = current->evalPoint(sc ? *sc : start);
      c.to = current->evalPoint(ec ? *ec : end);
    }
    return c;
  }
};

Stroke dash(double length, OdUInt32 more = 0)
{
  Stroke s;
  s.flags = Stroke::kDash | more;
  s.length = length;
  return s;
}
Stroke gap(double length, OdUInt32 more = 0)
{
  Stroke s;
  s.flags = more;
  s.length = length;
  return s;
}
constexpr OdUInt32 kRay = Stroke::kStrokeBit1, kStretch = Stroke::kStrokeBit2;

Component component(std::vector<Stroke> strokes, OdUInt32 flags = 0, double phase = 0.0, OdUInt32 limit = 0)
{
  Component c;
  c.flags = flags;
  c.phase = phase;
  c.optionValue = limit;
  for (const Stroke& s : strokes)
    c.length += s.length;
  c.strokes = std::move(strokes);
  return c;
}

OdDgElementId symbolId() { return OdDgElementId(reinterpret_cast<OdDgElementStub*>(std::uintptr_t(0x40))); }

// An applier over the recording taker, as the node wires it.
struct Walk
{
  RecordingTaker taker;
  OdGiDgLinetypeModifierState state;
  lsnode::Context context;
  OdGiConveyorContext* drawContext = nullptr;
  const OdGiSubEntityTraits* traitsContext = nullptr;
  OdGiDgLinetypeCacheEntry entry;
  OdSmartPtr<Applier> applier = OdRxObjectImpl<Applier, Applier>::createObject();

  explicit Walk(std::vector<Component> components, double scale = 1.0)
  {
    entry.components = std::make_shared<const std::vector<Component>>(std::move(components));
    applier->setLinks(&taker, &traitsContext, &state, &drawContext);
    applier->setComponents(&entry, scale);
  }
  void withModifiers(const OdGiDgLinetypeModifiers& m)
  {
    context.traits.lineStyleModifiers = &m;
    drawContext = &context;
  }
  bool line(std::vector<OdGePoint3d> points)
  {
    return applier->apply(OdInt32(points.size()), points.data(), taker);
  }
  std::vector<Call> strokes() const { return taker.of("stroke"); }
};

// The drawn extent of each dash along the X axis.
std::vector<std::pair<double, double>> xSpans(const std::vector<Call>& calls)
{
  std::vector<std::pair<double, double>> out;
  for (const Call& c : calls)
    out.emplace_back(c.from.x, c.to.x);
  return out;
}

void expectSpans(const std::vector<Call>& calls, const std::vector<std::pair<double, double>>& expected)
{
  const auto spans = xSpans(calls);
  ASSERT_EQ(spans.size(), expected.size());
  for (std::size_t i = 0; i < spans.size(); ++i)
  {
    EXPECT_NEAR(spans[i].first, expected[i].first, 1e-6) << i;
    EXPECT_NEAR(spans[i].second, expected[i].second, 1e-6) << i;
  }
}

std::vector<OdGePoint3d> xLine(double length) { return {OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0)}; }
} // namespace

TEST(LineStylePattern, PlainRepetitionsAndDistanceShifts)
{
  struct Case
  {
    const char* what;
    double length;
    double shift;
    int repetitions;
    std::vector<std::pair<double, double>> dashes;
  } cases[] = {
    {"short curve: one repetition", 3.0, 0.0, 1, {{0, 3}}},
    {"short curve with a shift: two", 3.0, 1.0, 2, {{0, 3}}},
    {"long curve", 20.0, 0.0, 4, {{0, 4}, {6, 10}, {12, 16}, {18, 20}}},
    {"shift reduced modulo the pattern", 20.0, 13.0, 5, {{0, 3}, {5, 9}, {11, 15}, {17, 20}}},
    {"a shift of whole patterns adds nothing", 20.0, 12.0, 4, {{0, 4}, {6, 10}, {12, 16}, {18, 20}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Walk w({component({dash(4), gap(2)}, 0, c.shift)});
    EXPECT_TRUE(w.line(xLine(c.length)));
    EXPECT_EQ(w.applier->repetitions(), c.repetitions);
    EXPECT_EQ(w.applier->shiftMode(), c.shift != 0.0 ? 1u : 0u);
    expectSpans(w.strokes(), c.dashes);
  }
  // A shifted first dash begins before the curve: its start clamp is the
  // curve start; a dash running past the end is cut there.
  Walk w({component({dash(4), gap(2)}, 0, 13.0)});
  w.line(xLine(20.0));
  const auto s = w.strokes();
  ASSERT_EQ(s.size(), 4u);
  ASSERT_TRUE(s.front().startClamp.has_value());
  EXPECT_NEAR(*s.front().startClamp, 0.0, kEps);
  EXPECT_NEAR(s.front().start * 20.0, -1.0, 1e-6);
  ASSERT_TRUE(s.back().endClamp.has_value());
  EXPECT_NEAR(*s.back().endClamp, 1.0, kEps);
  EXPECT_NEAR(s.back().end * 20.0, 21.0, 1e-6);
}

TEST(LineStylePattern, CentredPatternsMirrorAboutTheMidpoint)
{
  // One plain dash: one stroke over the whole curve.
  {
    Walk w({component({dash(2)}, Component::kOption5)});
    w.line(xLine(10));
    EXPECT_EQ(w.applier->shiftMode(), 3u);
    EXPECT_EQ(w.applier->repetitions(), 1);
    expectSpans(w.strokes(), {{0, 10}});
  }
  for (double length : {10.0, 9.0, 7.3, 2.5, 31.0})
  {
    SCOPED_TRACE(length);
    Walk w({component({dash(2), gap(1)}, Component::kOption5)});
    w.line(xLine(length));
    const auto spans = xSpans(w.strokes());
    ASSERT_FALSE(spans.empty());
    EXPECT_NEAR(spans.front().first, 0.0, 1e-9);
    EXPECT_NEAR(spans.back().second, length, 1e-6);
    // Dashes symmetric about the midpoint: the first and the last equal.
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
      const auto& a = spans[i];
      const auto& b = spans[spans.size() - 1 - i];
      EXPECT_NEAR(a.first + b.second, length, 1e-6) << i;
      EXPECT_NEAR(a.second + b.first, length, 1e-6) << i;
    }
  }
  // 10 = 1.5 + 1 + 3 + 3 + 1.5: the end dashes take the rest equally.
  Walk w({component({dash(2), gap(1)}, Component::kOption5)});
  w.line(xLine(10));
  expectSpans(w.strokes(), {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}});
}

TEST(LineStylePattern, RayStrokesRepeatToTheRangeEnd)
{
  Walk w({component({dash(3, kRay), gap(1)})});
  w.line(xLine(10));
  EXPECT_TRUE(w.applier->hasFlag(Applier::kUnlimited));
  EXPECT_EQ(w.applier->stretchableCount(), 0);
  const auto s = w.strokes();
  expectSpans(s, {{0, 3}, {4, 7}, {8, 10}});
  ASSERT_TRUE(s.back().endClamp.has_value());
  EXPECT_NEAR(s.back().end * 10.0, 11.0, 1e-6);

  // Measured as straight chords: across a corner a ray of 5 from (0,0)
  // ends at (4,3).
  Walk bent({component({dash(5, kRay), gap(100)})});
  bent.line({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)});
  ASSERT_EQ(bent.strokes().size(), 1u);
  EXPECT_NEAR(bent.strokes()[0].end, 2.0, 1e-9);
  EXPECT_TRUE(bent.strokes()[0].to.isEqualTo(OdGePoint3d(4, 3, 0)));
}

TEST(LineStylePattern, RayEndsOnEachKindOfCurve)
{
  Walk w({});
  const Applier& a = *w.applier;
  struct Case
  {
    const char* what;
    std::shared_ptr<OdGeCurve3d> curve;
    double start, r, expected;
  } cases[] = {
    {"line segment", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)), 0.2, 3.0, 0.5},
    {"circular arc", std::make_shared<OdGeCircArc3d>(OdGePoint3d(), OdGeVector3d::kZAxis, 5.0), 0.0, 5.0,
     2.0 * std::asin(0.5)},
    {"circular ellipse",
     std::make_shared<OdGeEllipArc3d>(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 5.0, 5.0), 0.5,
     5.0, 0.5 + 2.0 * std::asin(0.5)},
    {"polyline past its corner",
     std::make_shared<OdGePolyline3d>(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)}),
     0.0, 5.0, 2.0},
    {"polyline within a segment",
     std::make_shared<OdGePolyline3d>(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)}),
     0.25, 2.0, 0.75},
    {"polyline extended past its last vertex",
     std::make_shared<OdGePolyline3d>(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)}), 0.5, 4.0, 1.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const double end = a.rayStrokeEnd(*c.curve, c.start, c.r);
    EXPECT_NEAR(end, c.expected, 1e-9);
    if (end <= c.curve->interval().upperBound())
      EXPECT_NEAR(c.curve->evalPoint(end).distanceTo(c.curve->evalPoint(c.start)), c.r, 1e-6);
  }
  // A start before the curve (a shifted ray) lies on the tangent extended
  // backwards by as much as the start is before the curve: from (-1,0) a
  // ray of 3 ends at (2,0) and one of 0.5 before the curve.
  {
    const OdGePolyline3d polyline(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)});
    const OdGeLineSeg3d line(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    const struct
    {
      const OdGeCurve3d* curve;
      double r, expected;
    } before[] = {{&polyline, 3.0, 0.2}, {&line, 3.0, 0.2}, {&polyline, 0.5, -0.05}, {&line, 0.5, -0.05}};
    for (const auto& b : before)
      EXPECT_NEAR(a.rayStrokeEnd(*b.curve, -0.1, b.r), b.expected, 1e-9) << b.r;
  }
  // Any other curve (an ellipse proper) is sampled: the end found is r away.
  const OdGeEllipArc3d ellipse(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 6.0, 3.0);
  w.applier->setDeviation(1e-4);
  const double end = a.rayStrokeEnd(ellipse, 0.3, 2.0);
  EXPECT_GT(end, 0.3);
  EXPECT_NEAR(ellipse.evalPoint(end).distanceTo(ellipse.evalPoint(0.3)), 2.0, 1e-3);
}

TEST(LineStylePattern, ACurveOfNoLengthGetsOneStrokeOfNoLength)
{
  for (int points : {1, 2})
  {
    SCOPED_TRACE(points);
    Walk w({component({dash(4), gap(2)})});
    std::vector<OdGePoint3d> p(std::size_t(points), OdGePoint3d(1, 1, 0));
    EXPECT_TRUE(w.line(p));
    const auto s = w.strokes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].from.isEqualTo(s[0].to));
    EXPECT_TRUE(s[0].from.isEqualTo(OdGePoint3d(1, 1, 0)));
    EXPECT_EQ(w.taker.calls.size(), 1u);
  }
}

TEST(LineStylePattern, AnIterationLimitStretchesTheStretchableStrokes)
{
  // Three repetitions on 10 with a fixed length of 1: each 10/3 long, the
  // stretchable dash (10/3 - 1) / 2 times its length.
  {
    Walk w({component({dash(2, kStretch), gap(1)}, Component::kOption3, 0.0, 3)});
    w.line(xLine(10));
    EXPECT_EQ(w.applier->repetitions(), 3);
    EXPECT_NEAR(w.applier->patternLength(), 10.0 / 3.0, 1e-12);
    EXPECT_NEAR(w.applier->stretchFactor(), (10.0 / 3.0 - 1.0) / 2.0, 1e-12);
    const double d = 2.0 * (10.0 / 3.0 - 1.0) / 2.0;
    expectSpans(w.strokes(), {{0, d}, {10.0 / 3.0, 10.0 / 3.0 + d}, {20.0 / 3.0, 20.0 / 3.0 + d}});
  }
  // Too short to fit: shrunk no further than 0.7 and cut at the end.
  {
    Walk w({component({dash(2, kStretch), gap(1)}, Component::kOption3, 0.0, 3)});
    w.line(xLine(2));
    EXPECT_NEAR(w.applier->stretchFactor(), 0.7, 1e-12);
    EXPECT_TRUE(w.applier->hasFlag(Applier::kRepetitionsComputed));
    expectSpans(w.strokes(), {{0, 1.4}});
  }
  // A limit of none fits one stretched pattern to the curve, as a limit of
  // one does; a shift then takes the repetition that reaches the end.
  struct Case
  {
    OdUInt32 limit;
    double shift;
    int repetitions;
    std::vector<std::pair<double, double>> spans;
  } cases[] = {
    {0, 0.0, 1, {{0, 9}}},
    {1, 0.0, 1, {{0, 9}}},
    {0, 3.0, 2, {{0, 6}, {7, 10}}},
    {1, 3.0, 2, {{0, 6}, {7, 10}}},
    {2, 0.0, 2, {{0, 4}, {5, 9}}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << "limit " << k.limit << " shift " << k.shift);
    Walk w({component({dash(2, kStretch), gap(1)}, Component::kOption3, k.shift, k.limit)});
    EXPECT_TRUE(w.line(xLine(10)));
    EXPECT_EQ(w.applier->repetitions(), k.repetitions);
    EXPECT_NEAR(w.applier->stretchFactor(), (10.0 / std::max<OdUInt32>(k.limit, 1) - 1.0) / 2.0, 1e-12);
    expectSpans(w.strokes(), k.spans);
  }
  // Without stretchable strokes the limit does not apply.
  {
    Walk w({component({dash(2), gap(1)}, Component::kOption3, 0.0, 3)});
    w.line(xLine(10));
    EXPECT_EQ(w.applier->repetitions(), 4);
    EXPECT_DOUBLE_EQ(w.applier->stretchFactor(), -1.0);
  }
}

TEST(LineStylePattern, AFractionShiftCentresTheStretchedPatternOnItsEnds)
{
  // Dash 2 and gap 1, both stretchable, shifted by half the first stroke on
  // 10: four patterns of 2.5 (factor 5/6), the dashes centred on 0, 2.5,
  // 5, 7.5 and 10.
  Stroke symbolDash = dash(2, kStretch);
  symbolDash.symbol = symbolId();
  symbolDash.symbolPlacement = 1;
  Walk w({component({symbolDash, gap(1, kStretch)}, Component::kOption0, 0.5)});
  w.line(xLine(10));
  EXPECT_EQ(w.applier->shiftMode(), 2u);
  EXPECT_NEAR(w.applier->stretchFactor(), 2.5 / 3.0, 1e-9);
  EXPECT_NEAR(w.applier->patternLength(), 2.5, 1e-9);
  EXPECT_EQ(w.applier->repetitions(), 5);
  const double h = 2.0 * 2.5 / 3.0 / 2.0;
  expectSpans(w.strokes(), {{0, h}, {2.5 - h, 2.5 + h}, {5 - h, 5 + h}, {7.5 - h, 7.5 + h}, {10 - h, 10}});
  const auto symbols = w.taker.of("symbol");
  ASSERT_EQ(symbols.size(), 5u);
  for (const Call& s : symbols)
    EXPECT_TRUE(s.stretched);
  EXPECT_NEAR(symbols.front().start * 10.0, -h, 1e-6);
}

TEST(LineStylePattern, SegmentModeRestartsThePatternAtEveryVertex)
{
  const std::vector<OdGePoint3d> path = {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(5, 5, 0)};
  auto drawnSpans = [](const std::vector<Call>& calls) {
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> out;
    for (const Call& c : calls)
      out.emplace_back(c.from, c.to);
    return out;
  };
  const std::vector<std::pair<OdGePoint3d, OdGePoint3d>> restarted = {
    {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)},
    {OdGePoint3d(4, 0, 0), OdGePoint3d(5, 0, 0)},
    {OdGePoint3d(5, 0, 0), OdGePoint3d(5, 3, 0)},
    {OdGePoint3d(5, 4, 0), OdGePoint3d(5, 5, 0)},
  };
  const std::vector<std::pair<OdGePoint3d, OdGePoint3d>> through = {
    {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)},
    {OdGePoint3d(4, 0, 0), OdGePoint3d(5, 2, 0)},
    {OdGePoint3d(5, 3, 0), OdGePoint3d(5, 5, 0)},
  };
  struct Case
  {
    const char* what;
    OdUInt32 flags;
    int corners;    // -1: no modifiers
    bool vertices;
    const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>* expected;
  } cases[] = {
    {"segment flag", Component::kOption4, -1, true, &restarted},
    {"segment flag, corners from the style", Component::kOption4, 0, true, &restarted},
    {"segment flag, break at corners", Component::kOption4, 1, true, &restarted},
    {"segment flag, run through corners", Component::kOption4, 2, true, &through},
    {"no segment flag, break at corners", 0, 1, true, &through},
    {"segment flag on a curve without vertices", Component::kOption4, -1, false, &through},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Walk w({component({dash(3), gap(1)}, c.flags)});
    OdGiDgLinetypeModifiers m;
    if (c.corners >= 0)
    {
      m.setCornersMode(OdGiDgLinetypeModifiers::CornersMode(c.corners));
      m.setDashScaleFlag(true);
      m.setDashScale(1.0);   // modifiers given even when the corners mode is the default
      w.withModifiers(m);
    }
    w.applier->setFlag(Applier::kVertices, c.vertices);
    w.line(path);
    const auto got = drawnSpans(w.strokes());
    ASSERT_EQ(got.size(), c.expected->size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
      EXPECT_TRUE(got[i].first.isEqualTo((*c.expected)[i].first, OdGeTol(1e-6))) << i;
      EXPECT_TRUE(got[i].second.isEqualTo((*c.expected)[i].second, OdGeTol(1e-6))) << i;
    }
    // The flags and the node's curve come back as they were.
    EXPECT_EQ(w.applier->hasFlag(Applier::kVertices), c.vertices);
    EXPECT_FALSE(w.applier->hasFlag(Applier::kSegmentMode));
    EXPECT_EQ(w.taker.current, nullptr);
  }
  // A composite curve restarts on each of its curves.
  OdGeCurve3dPtrArray legs;
  legs.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0)));
  legs.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(5, 0, 0), OdGePoint3d(5, 5, 0)));
  const OdGeCompositeCurve3d composite(legs);
  Walk w({component({dash(3), gap(1)}, Component::kOption4)});
  EXPECT_TRUE(w.applier->apply(composite, w.taker));
  const auto got = drawnSpans(w.strokes());
  ASSERT_EQ(got.size(), restarted.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].second.isEqualTo(restarted[i].second, OdGeTol(1e-6))) << i;
}

TEST(LineStylePattern, ALateralOffsetWalksTheOffsetCurve)
{
  const std::vector<OdGePoint3d> path = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)};
  for (bool segments : {false, true})
  {
    SCOPED_TRACE(segments);
    Component c = component({dash(4), gap(1)}, segments ? Component::kOption4 : 0u);
    c.offset = 0.5;
    Walk w({c}, 2.0);    // the offset scales with the strokes: 1
    w.line(path);
    const auto s = w.strokes();
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(s[0].from.isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-9)));
    EXPECT_TRUE(s[0].to.isEqualTo(OdGePoint3d(8, 1, 0), OdGeTol(1e-9)));
    // Every dash lies on the offset path through the corner (9, 1).
    for (const Call& call : s)
      for (const OdGePoint3d& p : {call.from, call.to})
        EXPECT_TRUE(std::fabs(p.y - 1.0) < 1e-9 || std::fabs(p.x - 9.0) < 1e-9) << p.x << "," << p.y;
    bool cornerSeen = false;
    for (const auto& polyline : w.taker.polylinesSet)
      for (const OdGePoint3d& p : polyline)
        cornerSeen = cornerSeen || p.isEqualTo(OdGePoint3d(9, 1, 0), OdGeTol(1e-9));
    EXPECT_EQ(cornerSeen, !segments);
    EXPECT_EQ(w.taker.current, nullptr);
  }
}

TEST(LineStylePattern, SymbolsOnStrokesAndAtTheOriginEndAndVertices)
{
  const std::vector<OdGePoint3d> path = {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(5, 5, 0)};
  // A symbol on every dash of the pattern.
  {
    Stroke s = dash(2);
    s.symbol = symbolId();
    s.symbolPlacement = 1;
    Walk w({component({s, gap(3)})});
    w.line(path);
    EXPECT_EQ(w.taker.of("symbol").size(), 2u);
    EXPECT_EQ(w.strokes().size(), 2u);
    for (const Call& c : w.taker.of("symbol"))
      EXPECT_FALSE(c.stretched);
  }
  // A zero-length dash: its symbol is placed along a short length after it.
  {
    Stroke s = dash(0);
    s.symbol = symbolId();
    s.symbolPlacement = 3;
    Walk w({component({s, gap(4)})});
    w.line(xLine(10));
    const auto zeros = w.taker.of("zero");
    const auto symbols = w.taker.of("symbol");
    ASSERT_EQ(zeros.size(), 3u);
    ASSERT_EQ(symbols.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(symbols[i].start, zeros[i].start, 1e-12);
      EXPECT_NEAR(symbols[i].end - symbols[i].start, 1e-6, 1e-12);
    }
  }
  // Origin, end and vertex symbols: once each at the path's ends and its
  // interior vertex, none along it; a curve without vertices has none.
  for (bool vertices : {true, false})
  {
    SCOPED_TRACE(vertices);
    Stroke s = dash(1);
    s.symbol = symbolId();
    s.symbolPlacement = 1;
    s.symbolFlags = 0x1 | 0x2 | 0x4;
    Walk w({component({gap(1), s, gap(1)})});
    w.applier->setFlag(Applier::kVertices, vertices);
    w.line(path);
    const auto symbols = w.taker.of("symbol");
    std::vector<double> at;
    for (const Call& c : symbols)
    {
      EXPECT_DOUBLE_EQ(c.start, c.end);
      at.push_back(c.start);
    }
    EXPECT_EQ(at, vertices ? (std::vector<double>{0.0, 2.0, 1.0}) : (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(w.applier->firstSymbolStroke(), Applier::kNoStroke);
    EXPECT_FALSE(w.strokes().empty());
  }
  // In segment mode the dashes restart per segment and the end symbols
  // still belong to the whole path, once each, also at an offset.
  for (double offset : {0.0, 1.0})
  {
    SCOPED_TRACE(offset);
    Stroke s = dash(1);
    s.symbol = symbolId();
    s.symbolFlags = 0x1 | 0x2 | 0x4;
    Component c = component({s, gap(1)}, Component::kOption4);
    c.offset = offset;
    Walk w({c});
    w.line(path);
    EXPECT_EQ(w.taker.of("symbol").size(), 3u);
    // Two segments of 5 (at the offset of 1 inside the corner: of 4).
    EXPECT_EQ(w.strokes().size(), offset == 0.0 ? 6u : 4u);
  }
}

TEST(LineStylePattern, WidthsAndPlainDashListScales)
{
  {
    Stroke wide = dash(2);
    wide.widthMode = 3;
    wide.startWidth = 1.0;
    wide.endWidth = 3.0;
    Stroke left = dash(1);
    left.widthMode = 1;
    left.startWidth = 4.0;
    Walk w({component({wide, gap(1), left, gap(1)})}, 2.0);
    w.line(xLine(10));
    EXPECT_DOUBLE_EQ(w.applier->leftHalfWidth(), -4.0);
    EXPECT_DOUBLE_EQ(w.applier->rightHalfWidth(), 3.0);
    // The element's widths win, scaled unless they are true widths.
    OdGiDgLinetypeModifiers m;
    m.setWidthFlag(true);
    m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
    m.setStartWidth(0.5);
    m.setEndWidth(0.5);
    w.withModifiers(m);
    w.line(xLine(10));
    EXPECT_DOUBLE_EQ(w.applier->leftHalfWidth(), -0.5);
    EXPECT_DOUBLE_EQ(w.applier->rightHalfWidth(), 0.5);
  }
  // Plain dash lists among several components, or alone fitting with two
  // strokes, take the node's scale; others the line-type scale.
  struct Case
  {
    const char* what;
    std::vector<Component> components;
    int asked;
    double firstDashEnd;
  } cases[] = {
    {"two dash lists", {lsnode::dashList({1, -1}), lsnode::dashList({1, -1})}, 2, 3.0},
    {"one fitting dash list", {[] {
       Component c = lsnode::dashList({1, -1});
       c.flags |= Component::kFitScale;
       return c;
     }()},
     1, 3.0},
    {"one dash list", {lsnode::dashList({1, -1})}, 0, 2.0},
    {"one pattern", {lsnode::pattern({1, -1})}, 0, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Walk w(c.components, 2.0);
    w.taker.simpleScale = 3.0;
    w.line(xLine(20));
    EXPECT_EQ(w.taker.scaleAsked, c.asked);
    ASSERT_FALSE(w.strokes().empty());
    EXPECT_NEAR(w.strokes()[0].to.x, c.firstDashEnd, 1e-9);
  }
}

TEST(LineStylePattern, ModifiersDoNotReachPlainDashListsAndComeBack)
{
  // The element's shift moves the pattern, not the dash list before it.
  OdGiDgLinetypeModifiers m;
  m.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
  m.setShiftDistance(0.5);
  Walk w({lsnode::dashList({1, -1}), component({dash(1), gap(1)})});
  w.withModifiers(m);
  w.line(xLine(20));
  const auto s = w.strokes();
  ASSERT_EQ(s.size(), 21u);
  EXPECT_NEAR(s[0].from.x, 0.0, 1e-9);
  EXPECT_NEAR(s[0].to.x, 1.0, 1e-9);
  EXPECT_FALSE(s[0].startClamp.has_value());
  EXPECT_NEAR(s[10].from.x, 0.0, 1e-9);
  EXPECT_NEAR(s[10].to.x, 0.5, 1e-9);
  EXPECT_TRUE(s[10].startClamp.has_value());
  EXPECT_EQ(w.state.flags, 3);
}

TEST(LineStylePattern, AnAbortStopsTheWalkAndTheLaterComponents)
{
  {
    Walk w({component({dash(1), gap(1)}), component({dash(1), gap(1)})});
    w.taker.abortAtPoll = 1;
    EXPECT_FALSE(w.line(xLine(100)));
    EXPECT_TRUE(w.taker.calls.empty());
  }
  {
    // Polled on every tenth stroke: five dashes, then the second poll stops.
    Walk w({component({dash(1), gap(1)}), component({dash(1), gap(1)})});
    w.taker.abortAtPoll = 2;
    EXPECT_FALSE(w.line(xLine(100)));
    EXPECT_EQ(w.taker.polls, 2);
    EXPECT_EQ(w.strokes().size(), 5u);
  }
}

TEST(LineStylePattern, RunawayInputsEndWithinAFixedBound)
{
  Stroke raySymbol = dash(0, kRay);
  raySymbol.symbol = symbolId();
  raySymbol.symbolPlacement = 1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    const char* what;
    Component component;
    std::size_t most;        // calls at most
    bool continuous;         // drawn as one stroke over the whole curve
  } cases[] = {
    {"zero pattern with a ray carrying a symbol", component({raySymbol}), 2, false},
    {"too many repetitions", component({dash(1e-6), gap(1e-6)}), 1, true},
    {"too dense rays", component({dash(1e-4, kRay), gap(1e-4)}), 1, true},
    {"huge shift", component({dash(1), gap(1)}, 0, 1e300), 600, false},
    // Shrunk no further than 0.7: 1000 / 1.7 patterns, then the curve ends.
    {"huge iteration limit", component({dash(1, kStretch), gap(1)}, Component::kOption3, 0.0, 0x7FFFFFFF), 589,
     false},
    {"lengths not a number", component({dash(nan), gap(1)}), 1, true},
    {"negative pattern", component({dash(-1), gap(-1)}), 1, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Walk w({c.component});
    const auto begun = std::chrono::steady_clock::now();
    w.line(xLine(1000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_LT(seconds, 2.0);
    EXPECT_LE(w.taker.calls.size(), c.most);
    if (c.continuous)
    {
      ASSERT_EQ(w.strokes().size(), 1u);
      EXPECT_NEAR(w.strokes()[0].from.x, 0.0, 1e-9);
      EXPECT_NEAR(w.strokes()[0].to.x, 1000.0, 1e-9);
    }
  }
}

TEST(LineStylePattern, PatternsTooDenseToShowDrawOneStroke)
{
  // More than 10000 patterns on the curve, as they are drawn at the scale
  // in effect: one stroke over the whole curve with an all-zero record.
  // More than 50000 are not even counted: one continuous dash of length 1.
  struct Case
  {
    double dash, scale;
    std::size_t dashes;   // 1: one stroke over the whole curve
    double record = 0.0;  // the length of that stroke's record
  } cases[] = {
    {0.04, 1.0, 1},        // 12500 patterns
    {0.05, 1.0, 10000},    // exactly 10000: still drawn
    {0.04, 2.0, 6250},     // the scale makes the same pattern long enough
    {0.004, 20.0, 6250},
    {0.004, 10.0, 1},      // 12500
    {0.004, 1.0, 1, 1.0},  // 125000
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.dash << " at " << k.scale);
    Walk w({component({dash(k.dash), gap(k.dash)})}, k.scale);
    EXPECT_TRUE(w.line(xLine(1000)));
    const auto s = w.strokes();
    ASSERT_EQ(s.size(), k.dashes);
    if (k.dashes == 1)
    {
      EXPECT_EQ(s[0].length, k.record);
      EXPECT_NEAR(s[0].from.x, 0.0, 1e-9);
      EXPECT_NEAR(s[0].to.x, 1000.0, 1e-9);
    }
    else
    {
      EXPECT_EQ(s[0].length, k.dash);
      EXPECT_NEAR(s[1].from.x - s[0].from.x, 2.0 * k.dash * k.scale, 1e-6);
    }
  }
  // A centred pattern counts its first stroke as long as it is drawn: on
  // 1000.09 the end dashes take 0.07 (0.12 a pattern: shown), on 1000.02
  // 0.035 (0.085: too dense).
  for (const auto& k : {std::make_pair(1000.09, true), std::make_pair(1000.02, false)})
  {
    SCOPED_TRACE(k.first);
    Walk centred({component({dash(0.05), gap(0.05)}, Component::kOption5)});
    EXPECT_TRUE(centred.line(xLine(k.first)));
    const auto s = centred.strokes();
    ASSERT_FALSE(s.empty());
    if (k.second)
    {
      EXPECT_EQ(s.size(), 10001u);
      EXPECT_NEAR(s[0].to.x - s[0].from.x, 0.07, 1e-6);
    }
    else
    {
      ASSERT_EQ(s.size(), 1u);
      EXPECT_EQ(s[0].length, 0.0);
    }
  }
}

TEST(LineStylePattern, UnboundedCurvesAndFlagsOnEveryPath)
{
  Walk w({component({dash(1), gap(1)})});
  const OdGeLine3d infinite(OdGePoint3d(), OdGeVector3d::kXAxis);
  try
  {
    w.applier->apply(infinite, w.taker);
    ADD_FAILURE() << "an unbounded curve was walked";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eDegenerateGeometry);
  }
  // A taker that throws mid-walk: flags, modifier state and curves are
  // given back.
  Walk t({component({dash(1), gap(1)}, Component::kOption4), lsnode::dashList({1, -1})});
  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag(true);
  m.setDashScale(2.0);
  t.withModifiers(m);
  t.taker.throwOnStroke = true;
  const OdUInt16 before = t.applier->flags();
  EXPECT_THROW(t.line({OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(5, 5, 0)}), std::runtime_error);
  EXPECT_EQ(t.applier->flags() & (Applier::kVertices | Applier::kSegmentMode),
            before & (Applier::kVertices | Applier::kSegmentMode));
  EXPECT_EQ(t.taker.current, nullptr);
  EXPECT_EQ(t.state.flags, 3);
}

TEST(LineStylePattern, TheKitHandsOverOnlyLinesWithSomethingToLay)
{
  Stroke wide = dash(5);
  wide.widthMode = 3;
  wide.startWidth = 1.0;
  Stroke marked = dash(5);
  marked.symbol = symbolId();
  Component offset = component({dash(5)});
  offset.offset = 1.0;
  struct Case
  {
    const char* what;
    std::vector<Component> components;
    bool laid;
  } cases[] = {
    {"no components", {}, false},
    {"continuous dashes", {component({dash(5)}), component({dash(2), dash(3)})}, false},
    {"a gap", {component({dash(5), gap(1)})}, true},
    {"a dot", {component({dash(0)})}, true},
    {"a width", {component({wide})}, true},
    {"a symbol", {component({marked})}, true},
    {"an offset", {offset}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Walk w(c.components);
    const OdGiLinetype& seen = w.applier->linetype();
    EXPECT_EQ(!seen.dashes.empty() && !seen.isContinuous(), c.laid);
  }
  // An element's widths make continuous dashes worth laying.
  Walk w({component({dash(5)})});
  OdGiDgLinetypeModifiers m;
  m.setWidthFlag(true);
  m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  m.setStartWidth(1.0);
  m.setEndWidth(1.0);
  w.withModifiers(m);
  EXPECT_FALSE(w.applier->linetype().isContinuous());
  EXPECT_FALSE(w.applier->linetype().dashes.empty());
}

namespace
{
class ComponentTraits : public OdGiDgLinetypeTraits
{
};
} // namespace

TEST(LineStylePatternFiles, CentredSegmentStylesMirrorOnEveryLineAndRestartAtEveryVertex)
{
  // problem_dims.dgn's dashed styles: one centred component in segment mode
  // each. Walked along their lines the dashes mirror about each midpoint;
  // along line strings and shapes they mirror about the middle of every
  // segment, the pattern starting anew at each vertex.
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn";
  if (!std::ifstream(path))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdDgLineStyleTablePtr table = db->getLineStyleTable();
  ASSERT_FALSE(table.isNull());
  // Stroke lengths are in master units, the drawn points in UORs: the
  // strokes are walked at the drawing's own scale, as a view draws them
  // (the loaded model works in UORs, so its master units are asked for).
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  const double scale = model->getUnitConversionFactor(3, 0);
  ASSERT_GT(scale, 1.0);
  int linesOfSixteen = 0, dashedOfSixteen = 0, allSegments = 0, allMirrored = 0, allPaths = 0, allLines = 0, allDashedLines = 0;
  for (OdInt32 entry : {-2, -3, -5, -12, -13, -14, -15, -16, -19})
  {
    SCOPED_TRACE(entry);
    const OdDgElementId styleId = table->getAtByEntryId(OdUInt32(entry));
    ASSERT_FALSE(styleId.isNull());
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(styleId.openObject().get());
    ASSERT_FALSE(style.isNull());
    ComponentTraits traits;
    style->setAttributes(static_cast<OdGiSubEntityTraits*>(&traits));
    ASSERT_EQ(traits.components().size(), 1u);
    const Component& c = traits.components()[0];
    EXPECT_NE(c.flags & Component::kOption5, 0u);
    EXPECT_NE(c.flags & Component::kOption4, 0u);
    if (entry == -16)
      EXPECT_EQ(c.strokes.size(), 2u);
    // The strokes after the first read the same both ways (a dash and a
    // gap do): the whole layout then mirrors.
    ASSERT_FALSE(c.strokes.empty());
    ASSERT_NE(c.strokes.front().flags & Stroke::kDash, 0u);
    bool palindrome = true;
    for (std::size_t k = 1; k < c.strokes.size(); ++k)
    {
      const Stroke& x = c.strokes[k];
      const Stroke& y = c.strokes[c.strokes.size() - k];
      palindrome = palindrome && x.length == y.length && (x.flags & Stroke::kDash) == (y.flags & Stroke::kDash);
    }
    if (entry == -16)
      EXPECT_TRUE(palindrome);

    int lines = 0, paths = 0, segments = 0, mirrored = 0, dashes = 0;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock() ||
          e->getLineStyleEntryId() != entry)
        return;
      dgntest::RecordingDraw own;
      try
      {
        e->worldDraw(&own);
      }
      catch (const OdError&)
      {
        return;
      }
      for (const dgntest::DrawnPrimitive& p : own.drawn())
      {
        if ((p.kind != "polyline" && p.kind != "polygon") || p.points.size() < 2)
          continue;
        std::vector<OdGePoint3d> points = p.points;
        if (p.kind == "polygon")
          points.push_back(points.front());
        (points.size() == 2 ? lines : paths)++;
        Walk w({c}, scale);
        ASSERT_TRUE(w.line(points));
        dashes += int(w.strokes().size());
        // The dense-pattern guard hands an all-zero stroke record: at the
        // drawing's scale no line of these styles is too dense to show.
        for (const Call& call : w.strokes())
          EXPECT_NE(call.length, 0.0) << "element " << e->elementId().getHandle() << " drawn unbroken";
        if (points.size() == 2)
        {
          const double length = points[0].distanceTo(points[1]);
          // The centred layout: a first and last dash and whole patterns between.
          const int whole = int(std::floor(length / (scale * c.length) + 1e-10));
          if (whole >= 1)
          {
            EXPECT_GE(w.strokes().size(), 2u) << "element " << e->elementId().getHandle();
            ++allDashedLines;
          }
          if (entry == -16 && whole >= 1)
          {
            // A dash and a gap: the two centred end dashes and one whole dash
            // for every pattern after the first.
            const auto s = w.strokes();
            EXPECT_EQ(s.size(), std::size_t(whole) + 1) << "element " << e->elementId().getHandle();
            for (std::size_t k = 1; k + 1 < s.size(); ++k)
              EXPECT_NEAR(s[k].from.distanceTo(s[k].to), scale * c.strokes[0].length, 1e-6 * length) << k;
            ++dashedOfSixteen;
          }
          ++allLines;
        }
        // The dashes of each segment mirror about its middle, its first and
        // last dash equal.
        for (std::size_t i = 1; i < points.size(); ++i)
        {
          const OdGePoint3d a = points[i - 1], b = points[i];
          const double length = a.distanceTo(b);
          if (length <= 1e-9)
            continue;
          const OdGeVector3d along = (b - a) / length;
          const double tol = 1e-6 * std::max(1.0, length);
          std::vector<std::pair<double, double>> spans;
          for (const Call& call : w.strokes())
          {
            const double u0 = (call.from - a).dotProduct(along), u1 = (call.to - a).dotProduct(along);
            const double off0 = ((call.from - a) - along * u0).length(), off1 = ((call.to - a) - along * u1).length();
            if (off0 < tol && off1 < tol && u0 > -tol && u1 < length + tol && u1 > u0)
              spans.emplace_back(u0, u1);
          }
          ++segments;
          ASSERT_FALSE(spans.empty());
          // Every segment starts and ends with the centred first stroke.
          bool ok = std::fabs(spans.front().first) < tol && std::fabs(spans.back().second - length) < tol &&
                    std::fabs((spans.front().second - spans.front().first) -
                              (spans.back().second - spans.back().first)) < tol;
          for (std::size_t k = 0; palindrome && k < spans.size(); ++k)
          {
            const auto& x = spans[k];
            const auto& y = spans[spans.size() - 1 - k];
            ok = ok && std::fabs(x.first + y.second - length) < tol && std::fabs(x.second + y.first - length) < tol;
          }
          EXPECT_TRUE(ok) << "element " << e->elementId().getHandle() << " segment " << i;
          mirrored += ok;
        }
      }
    });
    std::printf("style %d: %d lines, %d line strings and shapes, %d dashes, %d segments %s of %d\n", entry, lines,
                paths, dashes, mirrored, palindrome ? "mirrored" : "centred", segments);
    EXPECT_EQ(mirrored, segments);
    if (entry == -16)
      linesOfSixteen = lines;
    allSegments += segments;
    allMirrored += mirrored;
    allPaths += paths;
  }
  EXPECT_EQ(linesOfSixteen, 100);
  EXPECT_GT(allPaths, 0);
  EXPECT_EQ(allMirrored, allSegments);
  // Most lines are longer than one pattern and so really broken into dashes.
  std::printf("%d of %d lines hold a whole pattern at scale %g (style -16: %d of %d)\n", allDashedLines, allLines,
              scale, dashedOfSixteen, linesOfSixteen);
  EXPECT_GT(2 * allDashedLines, allLines);
  EXPECT_GT(2 * dashedOfSixteen, linesOfSixteen);
}

TEST(LineStylePattern, CompositeAndArcPathsTakeOffsetsAndVertexSymbols)
{
  // A composite path: a vertex symbol where its second curve starts, the
  // dashes on its curves moved sideways.
  OdGeCurve3dPtrArray legs;
  legs.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)));
  legs.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)));
  const OdGeCompositeCurve3d composite(legs);
  {
    Stroke s = dash(1);
    s.symbol = symbolId();
    s.symbolFlags = 0x4;
    Walk w({component({s, gap(1)})});
    EXPECT_TRUE(w.applier->apply(composite, w.taker));
    const auto symbols = w.taker.of("symbol");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_TRUE(composite.evalPoint(symbols[0].start).isEqualTo(OdGePoint3d(10, 0, 0)));
  }
  {
    Component c = component({dash(3), gap(1)});
    c.offset = 1.0;
    Walk w({c});
    EXPECT_TRUE(w.applier->apply(composite, w.taker));
    const auto s = w.strokes();
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(s[0].from.isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-6)));
    for (const Call& call : s)
      for (const OdGePoint3d& p : {call.from, call.to})
        EXPECT_TRUE(std::fabs(p.y - 1.0) < 1e-6 || std::fabs(p.x - 9.0) < 1e-6) << p.x << "," << p.y;
  }
  // An arc runs counter-clockwise: a positive offset moves its dashes in.
  {
    Component c = component({dash(1), gap(1)});
    c.offset = 1.0;
    Walk w({c});
    const OdGeCircArc3d arc(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 5.0, 0.0, OdPI);
    EXPECT_TRUE(w.applier->apply(arc, w.taker));
    const auto s = w.strokes();
    // Half a circle of radius 4: 4 pi long, a dash every 2.
    EXPECT_EQ(s.size(), 7u);
    for (const Call& call : s)
    {
      EXPECT_NEAR(call.from.distanceTo(OdGePoint3d()), 4.0, 1e-6);
      EXPECT_NEAR(call.to.distanceTo(OdGePoint3d()), 4.0, 1e-6);
    }
  }
}
