// Point symbols of line styles placed along strokes: the node's symbol
// operation called as the applier calls it, on a current curve, with a
// symbol recorded into the current entry and the node's output listed.
// Where the symbol stands (stroke start, end or centre; the element's
// origin, end and vertices), how it is turned (along the stroke, upright,
// in the plane's axes, offset and rotated) and scaled (stretched, unscaled,
// the element's dash scale, its size), and where it is cut or dropped at
// the ends of the drawn range.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "LinetyperNodeFixture.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePolyline3d.h"

using namespace lsnode;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr OdUInt32 kAtOrigin = 0x1, kAtEnd = 0x2, kAtVertex = 0x4, kUpright = 0x8, kAbsolute = 0x10,
                   kUnscaled = 0x20, kNeverClip = 0x40, kOwnWeight = 0x400;
constexpr int kSymbolStub = 20;

OdDgElementId idOf(int n) { return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stubOf(n))); }

// The symbol: a bar from (-1, 0) to (1, 0) with a tick up at its right end,
// so that position, direction, side and scale all show.
const std::vector<OdGePoint3d> kSymbol = {OdGePoint3d(-1, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)};

OdGePolyline3d polyline(std::vector<OdGePoint3d> points)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : points)
    a.push_back(p);
  return OdGePolyline3d(a);
}

// Points i = 0..n of a straight run from `from` by `stride`: parameter i is
// the point i, so parameters are distances along it.
OdGePolyline3d straight(OdGePoint3d from, OdGeVector3d stride, int n = 10)
{
  std::vector<OdGePoint3d> points;
  for (int i = 0; i <= n; ++i)
    points.push_back(from + stride * double(i));
  return polyline(points);
}

const OdGePolyline3d kAlongX = straight(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
const OdGePolyline3d kAgainstX = straight(OdGePoint3d(10, 0, 0), OdGeVector3d(-1, 0, 0));
const OdGePolyline3d kAgainstY = straight(OdGePoint3d(0, 10, 0), OdGeVector3d(0, -1, 0));
const OdGePolyline3d kDiagonal = polyline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0)});
const OdGePolyline3d kAlongZ = straight(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1));
const OdGePolyline3d kCorner = polyline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});

OdGeCompositeCurve3d cornerComposite()
{
  OdGeCurve3dPtrArray members;
  members.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)));
  members.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)));
  return OdGeCompositeCurve3d(members);
}
const OdGeCompositeCurve3d kCornerComposite = cornerComposite();
// The corner polyline standing behind an offset by nothing.
const OdGeOffsetCurve3d kWrappedCorner(kCorner, OdGeVector3d::kZAxis, 0.0);

// The symbol placed at `anchor` with its x axis along `x` (in the XY plane,
// y axis the normal Z crossed with it), scaled by kx along and ky across.
std::vector<OdGePoint3d> placed(OdGePoint3d anchor, OdGeVector3d x, double kx = 1.0, double ky = 1.0)
{
  x.normalize();
  const OdGeVector3d y = OdGeVector3d::kZAxis.crossProduct(x);
  std::vector<OdGePoint3d> out;
  for (const OdGePoint3d& p : kSymbol)
    out.push_back(anchor + x * (kx * p.x) + y * (ky * p.y));
  return out;
}

// A node whose current entry has the symbol recorded, through the line
// style that names it.
struct SymbolRig : Rig
{
  OdSmartPtr<FakeSymbol> symbol;
  OdSmartPtr<FakeStyle> style;

  explicit SymbolRig(double scale = 1.0)
  {
    symbol = addDrawable<FakeSymbol>(kSymbolStub);
    symbol->body = [](OdGiWorldDraw* wd) { wd->geometry().polyline(OdInt32(kSymbol.size()), kSymbol.data()); };
    style = addDrawable<FakeStyle>(1);
    style->components = {pattern({2.0, -1.0})};
    style->components[0].strokes[0].symbol = idOf(kSymbolStub);
    style->components[0].strokes[0].symbolPlacement = 1;
    style->maximumLength = 3.0;
    node->setDgLinetype(stubOf(1), scale, 0.0, scale);
  }
  bool recorded() const
  {
    auto found = node->currentEntry().symbols.find(stubOf(kSymbolStub));
    return found != node->currentEntry().symbols.end() && found->second.get() != nullptr;
  }
};

OdGiDgLinetypeStroke symbolStroke(OdUInt32 placement, OdUInt32 symbolFlags = 0)
{
  OdGiDgLinetypeStroke s;
  s.flags = OdGiDgLinetypeStroke::kDash;
  s.length = 3.0;
  s.symbol = idOf(kSymbolStub);
  s.symbolPlacement = placement;
  s.symbolFlags = symbolFlags;
  s.symbolScale = 1.0;
  return s;
}

struct Case
{
  std::string name;
  const OdGeCurve3d* curve;
  OdGiDgLinetypeStroke stroke;
  double start, end;
  std::optional<double> startClamp = std::nullopt, endClamp = std::nullopt;
  bool stretched = false;
  double scale = 1.0;
  double dashScale = 0.0;                 // not 0: the element's dash scale
  std::vector<OdGePoint3d> expected = {}; // empty: nothing placed
};

template <class F> OdGiDgLinetypeStroke with(OdGiDgLinetypeStroke stroke, F change)
{
  change(stroke);
  return stroke;
}

void expectPoints(const std::vector<OdGePoint3d>& got, const std::vector<OdGePoint3d>& want, const std::string& name)
{
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].distanceTo(want[i]) < 1e-9)
      << name << ": point " << i << " (" << got[i].x << ", " << got[i].y << ", " << got[i].z << ") wanted ("
      << want[i].x << ", " << want[i].y << ", " << want[i].z << ")";
}
} // namespace

TEST(LineStyleSymbol, PlacementsOnStrokesAndAtTheElementsOriginEndAndVertices)
{
  const OdGeVector3d diagonal(1, 1, 0);
  const std::vector<Case> cases = {
    {"stroke start", &kAlongX, symbolStroke(1), 2.0, 5.0, {}, {}, false, 1.0, 0.0, placed({2, 0, 0}, {1, 0, 0})},
    {"stroke end", &kAlongX, symbolStroke(2), 2.0, 5.0, {}, {}, false, 1.0, 0.0, placed({5, 0, 0}, {1, 0, 0})},
    {"stroke centre", &kAlongX, symbolStroke(3), 2.0, 5.0, {}, {}, false, 1.0, 0.0, placed({3.5, 0, 0}, {1, 0, 0})},
    {"element origin", &kAlongX, symbolStroke(0, kAtOrigin), 0.0, 0.0, {}, {}, false, 1.0, 0.0,
     placed({0, 0, 0}, {1, 0, 0})},
    // The element's end symbol stands one scaled unit back from the end.
    {"element end", &kAlongX, symbolStroke(0, kAtEnd), 10.0, 10.0, {}, {}, false, 2.0, 0.0,
     placed({8, 0, 0}, {1, 0, 0}, 2.0, 2.0)},
    {"one stroke at both ends: the origin", &kAlongX, symbolStroke(0, kAtOrigin | kAtEnd), 0.0, 0.0, {}, {}, false,
     1.0, 0.0, placed({0, 0, 0}, {1, 0, 0})},
    {"one stroke at both ends: the end", &kAlongX, symbolStroke(0, kAtOrigin | kAtEnd), 10.0, 10.0, {}, {}, false,
     1.0, 0.0, placed({9, 0, 0}, {1, 0, 0})},
    {"polyline vertex on the bisector", &kCorner, symbolStroke(0, kAtVertex), 1.0, 1.0, {}, {}, false, 1.0, 0.0,
     placed({10, 0, 0}, diagonal)},
    {"composite vertex on the bisector", &kCornerComposite, symbolStroke(0, kAtVertex), 1.0, 1.0, {}, {}, false, 1.0,
     0.0, placed({10, 0, 0}, diagonal)},
    {"vertex of a polyline behind an offset by nothing", &kWrappedCorner, symbolStroke(0, kAtVertex), 1.0, 1.0, {}, {},
     false, 1.0, 0.0, placed({10, 0, 0}, diagonal)},
    // A ray's centre is the middle of its chord, not of the curve.
    {"ray centre on the chord", &kCorner,
     with(symbolStroke(3), [](OdGiDgLinetypeStroke& s) { s.flags |= 0x2; }), 0.5,
     1.5, {}, {}, false, 1.0, 0.0, placed({7.5, 2.5, 0}, diagonal)},
    {"running against X, not upright", &kAgainstX, symbolStroke(1), 2.0, 5.0, {}, {}, false, 1.0, 0.0,
     placed({8, 0, 0}, {-1, 0, 0})},
    {"running against X, upright", &kAgainstX, symbolStroke(1, kUpright), 2.0, 5.0, {}, {}, false, 1.0, 0.0,
     placed({8, 0, 0}, {1, 0, 0})},
    // Square to X: world Y decides.
    {"running against Y, upright", &kAgainstY, symbolStroke(1, kUpright), 2.0, 5.0, {}, {}, false, 1.0, 0.0,
     placed({0, 8, 0}, {0, 1, 0})},
    {"diagonal, absolute rotation", &kDiagonal, symbolStroke(1, kAbsolute), 0.0, 0.5, {}, {}, false, 1.0, 0.0,
     placed({0, 0, 0}, {1, 0, 0})},
    {"diagonal, along the stroke", &kDiagonal, symbolStroke(1), 0.0, 0.5, {}, {}, false, 1.0, 0.0,
     placed({0, 0, 0}, diagonal)},
    // Along the normal there is no side to the stroke: the plane's own axis.
    {"along the normal", &kAlongZ, symbolStroke(1), 2.0, 5.0, {}, {}, false, 1.0, 0.0,
     placed({0, 0, 2}, OdGeVector3d::kZAxis.perpVector())},
    // Offset (0.5, 1) and a quarter turn at scale 2: translate by the
    // scaled offset, then turn, then scale.
    {"offset and rotation", &kAlongX,
     with(symbolStroke(1),
                [](OdGiDgLinetypeStroke& s) {
                  s.symbolOffsetX = 0.5;
                  s.symbolOffsetY = 1.0;
                  s.symbolRotation = kPi / 2;
                }),
     2.0, 5.0, {}, {}, false, 2.0, 0.0, {OdGePoint3d(3, 0, 0), OdGePoint3d(3, 4, 0), OdGePoint3d(1, 4, 0)}},
    // A stroke of length 2 drawn over 3 stretches its symbol by 3/2 along it.
    {"stretched stroke", &kAlongX, with(symbolStroke(1), [](OdGiDgLinetypeStroke& s) {
                                     s.length = 2.0;
                                   }),
     2.0, 5.0, {}, {}, true, 1.0, 0.0, placed({2, 0, 0}, {1, 0, 0}, 1.5, 1.0)},
    {"stretched stroke, unscaled symbol", &kAlongX,
     with(symbolStroke(1, kUnscaled), [](OdGiDgLinetypeStroke& s) { s.length = 2.0; }),
     2.0, 5.0, {}, {}, true, 1.0, 0.0, placed({2, 0, 0}, {1, 0, 0})},
    {"stretchable dash with the element's dash scale", &kAlongX,
     with(symbolStroke(1), [](OdGiDgLinetypeStroke& s) { s.flags |= 0x4; }), 2.0,
     5.0, {}, {}, false, 1.0, 2.0, placed({2, 0, 0}, {1, 0, 0}, 2.0, 1.0)},
    {"the element's dash scale, unscaled symbol", &kAlongX,
     with(symbolStroke(1, kUnscaled), [](OdGiDgLinetypeStroke& s) { s.flags |= 0x4; }),
     2.0, 5.0, {}, {}, false, 1.0, 2.0, placed({2, 0, 0}, {1, 0, 0})},
    {"symbol size divides the scale", &kAlongX,
     with(symbolStroke(1), [](OdGiDgLinetypeStroke& s) { s.symbolScale = 2.0; }),
     2.0, 5.0, {}, {}, false, 4.0, 0.0, placed({2, 0, 0}, {1, 0, 0}, 2.0, 2.0)},
    {"symbol size 0 divides by nothing", &kAlongX,
     with(symbolStroke(1), [](OdGiDgLinetypeStroke& s) { s.symbolScale = 0.0; }),
     2.0, 5.0, {}, {}, false, 3.0, 0.0, placed({2, 0, 0}, {1, 0, 0}, 3.0, 3.0)},
    {"element end, symbol size 0", &kAlongX,
     with(symbolStroke(0, kAtEnd), [](OdGiDgLinetypeStroke& s) { s.symbolScale = 0.0; }),
     10.0, 10.0, {}, {}, false, 1.0, 0.0, placed({9, 0, 0}, {1, 0, 0})},
  };
  for (const Case& c : cases)
  {
    SymbolRig rig(c.scale);
    ASSERT_TRUE(rig.recorded());
    OdGiDgLinetypeModifiers modifiers;
    if (c.dashScale != 0.0)
    {
      modifiers.setDashScaleFlag(true);
      modifiers.setDashScale(c.dashScale);
      rig.context.traits.lineStyleModifiers = &modifiers;
      rig.node->dgApplier().decodeModifiers();
    }
    rig.node->setLinetypeScale(c.scale);
    rig.node->setCurrentCurve(c.curve);
    rig.node->symbol(c.stroke, c.stretched, c.endClamp, c.startClamp, c.start, c.end);
    if (c.expected.empty())
    {
      EXPECT_TRUE(rig.destination.drawn.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(rig.destination.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.destination.drawn[0].kind, "polyline") << c.name;
    expectPoints(rig.destination.drawn[0].points, c.expected, c.name);
  }
}

TEST(LineStyleSymbol, TheElementsDashOrGapScaleWidensSymbolsOfItsOwnKindOfStretchableStroke)
{
  constexpr OdUInt32 kStretchable = 0x4;
  struct ScaleCase
  {
    std::string name;
    OdUInt32 strokeFlags;
    double dashScale, gapScale; // 0: not defined
    double along;               // the symbol's factor along the stroke
  };
  const std::vector<ScaleCase> cases = {
    {"stretchable gap, gap scale", kStretchable, 0.0, 3.0, 3.0},
    {"stretchable gap, dash scale only", kStretchable, 2.0, 0.0, 1.0},
    {"stretchable dash, gap scale only", kStretchable | OdGiDgLinetypeStroke::kDash, 0.0, 3.0, 1.0},
    {"stretchable dash, both", kStretchable | OdGiDgLinetypeStroke::kDash, 2.0, 3.0, 2.0},
    {"stretchable point dash, dash scale", kStretchable | OdGiDgLinetypeStroke::kPointDash, 2.0, 0.0, 2.0},
    {"gap that does not stretch, gap scale", 0, 0.0, 3.0, 1.0},
    {"a scale of 0 defined: none", kStretchable, 0.0, -1.0, 1.0},
  };
  for (const ScaleCase& c : cases)
  {
    SymbolRig rig;
    OdGiDgLinetypeModifiers modifiers;
    modifiers.setDashScaleFlag(c.dashScale != 0.0);
    modifiers.setDashScale(c.dashScale);
    modifiers.setGapScaleFlag(c.gapScale != 0.0);
    modifiers.setGapScale(c.gapScale < 0.0 ? 0.0 : c.gapScale);
    rig.context.traits.lineStyleModifiers = &modifiers;
    rig.node->dgApplier().decodeModifiers();
    rig.node->setCurrentCurve(&kAlongX);
    OdGiDgLinetypeStroke stroke = symbolStroke(1);
    stroke.flags = c.strokeFlags;
    rig.node->symbol(stroke, false, std::nullopt, std::nullopt, 2.0, 5.0);
    ASSERT_EQ(rig.destination.drawn.size(), 1u) << c.name;
    expectPoints(rig.destination.drawn[0].points, placed({2, 0, 0}, {1, 0, 0}, c.along, 1.0), c.name);
  }
}

TEST(LineStyleSymbol, AtTheEndsOfTheDrawnRangeSymbolsAreCutOrDropped)
{
  const std::vector<Case> cases = {
    // The clamp is beyond the symbol's reach: drawn whole.
    {"end clamp out of reach", &kAlongX, symbolStroke(1), 7.0, 12.0, {}, 10.0, false, 1.0, 0.0,
     placed({7, 0, 0}, {1, 0, 0})},
    // The symbol reaches past the clamp: cut there, its tick gone.
    {"cut at the end clamp", &kAlongX, symbolStroke(1), 9.5, 12.0, {}, 10.0, false, 1.0, 0.0,
     {OdGePoint3d(8.5, 0, 0), OdGePoint3d(10, 0, 0)}},
    {"never clipped", &kAlongX, symbolStroke(1, kNeverClip), 9.5, 12.0, {}, 10.0, false, 1.0, 0.0,
     placed({9.5, 0, 0}, {1, 0, 0})},
    // The end lies past the clamp (extrapolated to 12): its symbol is not
    // on what is drawn.
    {"end anchor beyond the end clamp", &kAlongX, symbolStroke(2), 9.5, 12.0, {}, 10.0},
    // Even when the symbol is big enough to reach back over the clamp.
    {"end anchor beyond the end clamp, big symbol", &kAlongX, symbolStroke(2), 9.5, 12.0, {}, 10.0, false, 4.0},
    {"start anchor before the start clamp, big symbol", &kAlongX, symbolStroke(1), -1.0, 2.0, 0.0, {}, false, 4.0},
    {"centre beyond the end clamp", &kAlongX, symbolStroke(3), 8.0, 14.0, {}, 10.0},
    // A clamp that does not cut the stroke does not cut its symbol: the
    // one at the end of the last stroke stands whole over the range end.
    {"end clamp at the end", &kAlongX, symbolStroke(2), 8.0, 10.0, {}, 10.0, false, 1.0, 0.0,
     placed({10, 0, 0}, {1, 0, 0})},
    {"start clamp at the start", &kAlongX, symbolStroke(1), 0.0, 3.0, 0.0, {}, false, 1.0, 0.0,
     placed({0, 0, 0}, {1, 0, 0})},
    // A clamp that does not cut still bounds the stroke: an end anchor
    // beyond it is not drawn.
    {"end anchor beyond a clamp that does not cut", &kAlongX, symbolStroke(2), 8.0, 10.0, {}, 9.0},
    // The stroke began at -1 (extrapolated back from the clamp at 0).
    {"start anchor before the start clamp", &kAlongX, symbolStroke(1), -1.0, 2.0, 0.0, {}},
    {"end symbol of a stroke clamped at its start", &kAlongX, symbolStroke(2), -1.0, 0.5, 0.0, {}, false, 1.0, 0.0,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(1.5, 0, 0), OdGePoint3d(1.5, 1, 0)}},
    // With its start clamped, the centre is the middle of the extended
    // chord (-2 to 2).
    {"centre of a stroke clamped at its start", &kAlongX, symbolStroke(3), -2.0, 2.0, 0.0, {}, false, 1.0, 0.0,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}},
    {"start clamp out of reach", &kAlongX, symbolStroke(2), -1.0, 3.0, 0.0, {}, false, 1.0, 0.0,
     placed({3, 0, 0}, {1, 0, 0})},
    // Both ends clamped on a short range: cut on both sides.
    {"cut at both clamps", &kAlongX, symbolStroke(3), -2.0, 2.5, -0.5, 0.5, false, 1.0, 0.0,
     {OdGePoint3d(-0.5, 0, 0), OdGePoint3d(0.5, 0, 0)}},
  };
  for (const Case& c : cases)
  {
    SymbolRig rig(c.scale);
    rig.node->setLinetypeScale(c.scale);
    rig.node->setCurrentCurve(c.curve);
    rig.node->symbol(c.stroke, c.stretched, c.endClamp, c.startClamp, c.start, c.end);
    if (c.expected.empty())
    {
      EXPECT_TRUE(rig.destination.drawn.empty()) << c.name;
      continue;
    }
    std::vector<OdGePoint3d> got;
    for (const Drawn& d : rig.destination.drawn)
      got.insert(got.end(), d.points.begin(), d.points.end());
    expectPoints(got, c.expected, c.name);
  }
}

TEST(LineStyleSymbol, WithVertexMarkersTheSegmentUnderTheDrawnMiddleIsMarked)
{
  struct MarkerCase
  {
    std::string name;
    const OdGeCurve3d* curve;
    double start, end;
    std::optional<double> startClamp, endClamp;
    OdGiSelectionMarker marker; // segment i is marked i + 1
  };
  const std::vector<MarkerCase> cases = {
    {"polyline, first segment", &kCorner, 0.2, 0.6, {}, {}, 1},
    {"polyline, second segment", &kCorner, 1.2, 1.8, {}, {}, 2},
    // Drawn from the clamp at 0.9 to 1.4: the middle 1.15 lies on the
    // second segment, though the stroke's own middle (0.8) does not.
    {"polyline, start clamped", &kCorner, 0.2, 1.4, 0.9, {}, 2},
    // Drawn from 0.4 to the clamp at 0.9: the middle stays on the first.
    {"polyline, end clamped", &kCorner, 0.4, 1.8, {}, 0.9, 1},
    {"composite, second curve", &kCornerComposite, 1.2, 1.8, {}, {}, 2},
    {"composite, start clamped", &kCornerComposite, 0.2, 1.4, 0.9, {}, 2},
    {"polyline behind an offset by nothing", &kWrappedCorner, 1.2, 1.8, {}, {}, 2},
  };
  for (const MarkerCase& c : cases)
  {
    for (bool markers : {true, false})
    {
      SymbolRig rig;
      rig.node->setTraitsContext(&rig.context.settable);
      rig.context.settable.setSelectionMarker(-7);
      rig.node->dgApplier().setFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers, markers);
      rig.node->setCurrentCurve(c.curve);
      rig.node->symbol(symbolStroke(1), false, c.endClamp, c.startClamp, c.start, c.end);
      EXPECT_EQ(rig.context.settable.data().marker, markers ? c.marker : OdGiSelectionMarker(-7))
        << c.name << (markers ? "" : ", no markers");
    }
  }
}

TEST(LineStyleSymbol, AnEmptySlotPlacesNothingAndKeepsItsPlace)
{
  SymbolRig rig;
  rig.node->setCurrentCurve(&kAlongX);
  OdGiDgLinetypeStroke unrecorded = symbolStroke(1);
  unrecorded.symbol = idOf(99);
  rig.node->symbol(unrecorded, false, std::nullopt, std::nullopt, 2.0, 5.0);
  EXPECT_TRUE(rig.destination.drawn.empty());
  const OdGiDgLinetypeSymbolMap& symbols = rig.node->currentEntry().symbols;
  ASSERT_EQ(symbols.count(stubOf(99)), 1u);
  EXPECT_EQ(symbols.at(stubOf(99)).get(), nullptr);
  // A stroke without a symbol names no slot.
  OdGiDgLinetypeStroke without = symbolStroke(1);
  without.symbol = OdDgElementId();
  const std::size_t slots = symbols.size();
  rig.node->symbol(without, false, std::nullopt, std::nullopt, 2.0, 5.0);
  EXPECT_EQ(symbols.size(), slots);
  EXPECT_TRUE(rig.destination.drawn.empty());
  // Without a curve there is nowhere to stand, even for a recorded symbol.
  rig.node->setCurrentCurve(nullptr);
  rig.node->symbol(symbolStroke(1), false, std::nullopt, std::nullopt, 2.0, 5.0);
  EXPECT_TRUE(rig.destination.drawn.empty());
  // The recorded one is placed once there is one.
  rig.node->setCurrentCurve(&kAlongX);
  rig.node->symbol(symbolStroke(1), false, std::nullopt, std::nullopt, 2.0, 5.0);
  EXPECT_EQ(rig.destination.drawn.size(), 1u);
  EXPECT_EQ(rig.symbol->drawn, 1);  // replayed, not drawn again
}

TEST(LineStyleSymbol, ASymbolInsideTheRangeIsNotClippedThoughClampsAreGiven)
{
  SymbolRig rig;
  rig.node->setCurrentCurve(&kAlongX);
  std::vector<OdGePoint2d> boundary;
  bool lowerZ = false, upperZ = false;
  double lower = 0.0, upper = 0.0;
  rig.node->symbol(symbolStroke(1), false, 6.0, 0.5, 2.0, 5.0);
  ASSERT_EQ(rig.destination.drawn.size(), 1u);
  expectPoints(rig.destination.drawn[0].points, placed({2, 0, 0}, {1, 0, 0}), "inside");
  rig.node->symbolClipperNode().get(boundary, lowerZ, lower, upperZ, upper);
  EXPECT_TRUE(boundary.empty());

  // One that is cut is cut in its own coordinates: the clamp at 10 lies
  // 0.5 past its anchor at 9.5, across the stroke, far to either side.
  rig.node->symbol(symbolStroke(1), false, 10.0, std::nullopt, 9.5, 12.0);
  rig.node->symbolClipperNode().get(boundary, lowerZ, lower, upperZ, upper);
  ASSERT_EQ(boundary.size(), 4u);
  EXPECT_FALSE(lowerZ);
  EXPECT_FALSE(upperZ);
  double maxX = -1e300;
  for (const OdGePoint2d& p : boundary)
    maxX = std::max(maxX, p.x);
  EXPECT_NEAR(maxX, 0.5, 1e-9);
  EXPECT_NEAR(boundary[1].x, 0.5, 1e-9);
  EXPECT_NEAR(boundary[2].x, 0.5, 1e-9);
  EXPECT_LT(boundary[0].x, -1.0);          // beyond the symbol's far side
  EXPECT_LT(boundary[1].y, -1.0);
  EXPECT_GT(boundary[2].y, 1.0);
}

TEST(LineStyleSymbol, TheSymbolsOwnWeightAppliesOnlyWhenTheStrokeSaysSo)
{
  SymbolRig rig;
  rig.symbol->body = [](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineWeight(40);
    wd->geometry().polyline(OdInt32(kSymbol.size()), kSymbol.data());
  };
  rig.node->reset();
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  ASSERT_TRUE(rig.recorded());
  rig.node->setCurrentCurve(&kAlongX);
  rig.context.settable.setLineWeight(7);
  std::vector<int> weights;
  rig.destination.onEach = [&] { weights.push_back(rig.context.settable.lineWeight()); };
  rig.node->symbol(symbolStroke(1), false, std::nullopt, std::nullopt, 2.0, 5.0);
  rig.node->symbol(symbolStroke(1, kOwnWeight), false, std::nullopt, std::nullopt, 2.0, 5.0);
  EXPECT_EQ(weights, (std::vector<int>{7, 40}));
  EXPECT_EQ(rig.context.settable.lineWeight(), 7);
}

namespace
{
// The node class made by the test's maker while a test runs (so that the
// recording vectorizer's line styles open the test's drawables), the one
// registered before put back afterwards.
struct TestNodesRegistered
{
  bool hadClass = OdGiDgLinetyper::desc() != nullptr;
  TestNodesRegistered()
  {
    if (hadClass)
      OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&TestLinetyper::make);
  }
  ~TestNodesRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    if (hadClass)
      OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
  }
};
} // namespace

TEST(LineStyleSymbol, SymbolsDrawingThroughStylesThatUseThemAreRecordedOnceAndEnd)
{
  TestNodesRegistered registered;
  const auto began = std::chrono::steady_clock::now();
  Rig rig;
  rig.node->enableCaching();
  // Style 1's symbol 30 draws with style 2, whose symbol 31 draws with
  // style 1 again; symbol 32 draws with its own style 3.
  auto symbolDrawingWith = [](int n, int styleStub) {
    OdSmartPtr<FakeSymbol> s = addDrawable<FakeSymbol>(n);
    s->body = [styleStub](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setLineType(stubOf(styleStub));
      const OdGePoint3d tick[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)};
      wd->geometry().polyline(2, tick);
    };
    return s;
  };
  auto styleWith = [](int n, int symbolStub) {
    OdSmartPtr<FakeStyle> style = addDrawable<FakeStyle>(n);
    style->components = {pattern({2.0, -1.0})};
    style->components[0].strokes[0].symbol = idOf(symbolStub);
    style->components[0].strokes[0].symbolPlacement = 1;
    style->maximumLength = 3.0;
    return style;
  };
  OdSmartPtr<FakeSymbol> s30 = symbolDrawingWith(30, 2), s31 = symbolDrawingWith(31, 1), s32 = symbolDrawingWith(32, 3);
  OdSmartPtr<FakeStyle> style1 = styleWith(1, 30), style2 = styleWith(2, 31), style3 = styleWith(3, 32);

  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(s30->drawn, 1);
  EXPECT_EQ(s31->drawn, 1);  // inside 30's recording; 30 again was refused there
  EXPECT_NE(rig.node->currentEntry().symbols.at(stubOf(30)).get(), nullptr);
  rig.node->setDgLinetype(stubOf(3), 1.0, 0.0, 1.0);
  EXPECT_EQ(s32->drawn, 1);
  EXPECT_NE(rig.node->currentEntry().symbols.at(stubOf(32)).get(), nullptr);

  // Placing them replays what was recorded, drawing none of them again.
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  rig.node->setCurrentCurve(&kAlongX);
  OdGiDgLinetypeStroke stroke = symbolStroke(1);
  stroke.symbol = idOf(30);
  for (int i = 0; i < 10; ++i)
    rig.node->symbol(stroke, false, std::nullopt, std::nullopt, double(i), double(i) + 0.5);
  EXPECT_EQ(rig.destination.drawn.size() >= 10u, true);
  EXPECT_EQ(s30->drawn, 1);
  EXPECT_EQ(s31->drawn, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}
