// The drawing of dimensions: terminators with their symbology overrides,
// witness lines, centre marks, the fit decisions, the linear and radial
// layouts, the explode into simple elements, and the real drawings'
// dimensions drawn within reach of their stored ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiTextStyle.h"
#include "text/DgTextTableClasses.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"

namespace
{
constexpr double kTol = 1e-9;

// What was drawn, with the traits in force at the time.
struct Stamp
{
  OdCmEntityColor color;
  int weight = 0;
  OdGiFillType fill = kOdGiFillNever;
  OdUInt32 flags = 0;
};

class TraitsDraw : public OdGiWorldDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    TraitsDraw* traitsDraw = nullptr;
    void stamp()
    {
      Stamp s;
      s.color = traitsDraw->traits.trueColor();
      s.weight = traitsDraw->traits.lineWeight();
      s.fill = traitsDraw->traits.fillType();
      s.flags = traitsDraw->traits.drawFlags();
      traitsDraw->stamps.push_back(s);
    }
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nn, const OdGeVector3d* e,
                  OdGiSelectionMarker m) override
    {
      RecordingGeometry::polyline(n, v, nn, e, m);
      stamp();
    }
    void polygon(OdInt32 n, const OdGePoint3d* v) override
    {
      RecordingGeometry::polygon(n, v);
      stamp();
    }
    void circle(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
    {
      RecordingGeometry::circle(c, r, n, e);
      stamp();
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
              double width, double oblique, const OdString& msg) override
    {
      RecordingGeometry::text(position, normal, direction, height, width, oblique, msg);
      drawn.back().normal = direction;
      for (int i = 0; i < msg.getLength(); ++i)
        drawn.back().text += static_cast<char>(msg[i]);
      stamp();
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      drawn.back().normal = direction;
      if (style)
        traitsDraw->lastStyle = *style;
      stamp();
    }
    void draw(const OdGiDrawable* drawable) override
    {
      if (auto* ref = dynamic_cast<const OdDgSharedCellReference*>(drawable))
        traitsDraw->references.push_back(ref->getNoActiveModelScale());
      RecordingGeometry::draw(drawable);
    }
  };

  TraitsDraw()
  {
    geo.owner = this;
    geo.traitsDraw = this;
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 9u);
    traits.setTrueColor(c);
    traits.setLineWeight(1);
  }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }

  const std::vector<dgntest::DrawnPrimitive>& drawn() const { return geo.drawn; }
  std::vector<const dgntest::DrawnPrimitive*> of(const char* kind) const
  {
    std::vector<const dgntest::DrawnPrimitive*> out;
    for (const auto& p : geo.drawn)
      if (p.kind == kind)
        out.push_back(&p);
    return out;
  }

  mutable Geometry geo;
  mutable OdGiDummySubEntityTraits traits;
  std::vector<Stamp> stamps;
  OdGiTextStyle lastStyle;
  // For each shared cell reference drawn: its no-active-model-scale switch.
  std::vector<bool> references;
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

OdUInt32 dgnIndex(const OdCmEntityColor& c)
{
  return c.colorMethod() == OdCmEntityColor::kByDgnIndex ? (c.color() & 0xFFFFFFu) : 0xFFFFFFFFu;
}

CDGDimensionPoint point(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

const dimdraw::DimensionSizes kSizes{
  1.0, 1.0, {{0, 0.5}, {1, 0.25}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}, {8, 0.5}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  return dimdraw::makeDimension<Kind>(kSizes, {}, edit, dimdraw::keepTrailingZeros);
}

class DimensionDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The built-in shapes, by kind and arrowhead type: their primitives, their
// points and their fill.
TEST_F(DimensionDraw, BuiltInTerminatorShapes)
{
  struct Case
  {
    OdUInt32 kind, arrowhead;
    const char* primitive;
    std::vector<OdGePoint3d> points; // polyline/polygon points, or circle centre and (radius, 0, 0)
    bool filled;
  };
  // Tip at (10, 0), body along +x, width 2, height 1.
  const OdGePoint3d c0(12, 0.5, 0), tip(10, 0, 0), c2(12, -0.5, 0);
  const std::vector<Case> cases = {
    {1, 0, "polyline", {c0, tip, c2}, false},
    {1, 1, "polyline", {c0, tip, c2, c0}, false},
    {1, 2, "polygon", {c0, tip, c2, c0}, true},
    {1, 3, "polyline", {c0, tip, c2, c0}, false}, // 3 draws as closed
    {2, 0, "polyline", {OdGePoint3d(9, -0.5, 0), OdGePoint3d(11, 0.5, 0)}, false},
    {3, 2, "circle", {tip, OdGePoint3d(0.5, 0, 0)}, false}, // a circle is never filled
    {4, 0, "circle", {tip, OdGePoint3d(0.125, 0, 0)}, false},
    {4, 2, "circle", {tip, OdGePoint3d(0.125, 0, 0)}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " arrowhead " << c.arrowhead);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      r.setDimFlags(c.arrowhead << 14);
    });
    const EDimension record = dim->dimensionRecord();
    TraitsDraw wd;
    dim->drawTerminator(record, &wd, c.kind, tip, OdGeVector3d(3, 0, 0), 2.0, 1.0, OdGeVector3d::kZAxis);
    ASSERT_EQ(wd.drawn().size(), 1u);
    EXPECT_EQ(wd.drawn()[0].kind, c.primitive);
    ASSERT_EQ(wd.drawn()[0].points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i)
      EXPECT_TRUE(near(wd.drawn()[0].points[i], c.points[i])) << i;
    EXPECT_EQ(wd.stamps[0].fill == kOdGiFillAlways, c.filled);
    EXPECT_EQ((wd.stamps[0].flags & OdGiSubEntityTraits::kDrawContourFill) != 0, c.filled);
    // Everything put back.
    EXPECT_EQ(wd.traits.fillType(), kOdGiFillNever);
    EXPECT_EQ(wd.traits.drawFlags(), 0u);
  }
}

TEST_F(DimensionDraw, UnknownKindsAndZeroDirections)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  const EDimension record = dim->dimensionRecord();
  TraitsDraw wd;
  wd.traits.setFillType(kOdGiFillAlways);
  dim->drawTerminator(record, &wd, 7, OdGePoint3d(), OdGeVector3d::kXAxis, 1, 1, OdGeVector3d::kZAxis);
  dim->drawTerminator(record, &wd, 0, OdGePoint3d(), OdGeVector3d::kXAxis, 1, 1, OdGeVector3d::kZAxis);
  EXPECT_TRUE(wd.drawn().empty());
  EXPECT_EQ(wd.traits.fillType(), kOdGiFillAlways);
  // A zero direction draws along x.
  dim->drawTerminator(record, &wd, 1, OdGePoint3d(), OdGeVector3d(), 2, 1, OdGeVector3d::kZAxis);
  ASSERT_EQ(wd.drawn().size(), 1u);
  EXPECT_TRUE(near(wd.drawn()[0].points[0], OdGePoint3d(2, 0.5, 0)));
  EXPECT_EQ(wd.traits.fillType(), kOdGiFillAlways);
}

// The terminator symbology option replaces the colour and weight of the
// terminators for the time they are drawn, and only those whose switch is
// set.
TEST_F(DimensionDraw, TerminatorSymbologyOverrides)
{
  struct Case
  {
    bool useColor, useWeight;
    OdUInt32 expectColor;
    int expectWeight;
  };
  for (const Case& c : {Case{false, false, 9, 1}, Case{true, false, 5, 1}, Case{false, true, 9, 7},
                        Case{true, true, 5, 7}})
  {
    SCOPED_TRACE(testing::Message() << c.useColor << c.useWeight);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology);
      OdDgDimOptionTerminatorSymbology* s = OdDgDimOptionTerminatorSymbology::cast(o.get()).get();
      s->setUseColor(c.useColor);
      s->setColor(5);
      s->setUseWeight(c.useWeight);
      s->setWeight(7);
      ASSERT_EQ(r.setOption(o.get()), eOk);
    });
    const EDimension record = dim->dimensionRecord();
    TraitsDraw wd;
    for (OdUInt32 kind = 1; kind <= 4; ++kind)
      dim->drawTerminator(record, &wd, kind, OdGePoint3d(), OdGeVector3d::kXAxis, 1, 1, OdGeVector3d::kZAxis);
    ASSERT_EQ(wd.stamps.size(), 4u);
    for (const Stamp& s : wd.stamps)
    {
      EXPECT_EQ(dgnIndex(s.color), c.expectColor);
      EXPECT_EQ(s.weight, c.expectWeight);
    }
    EXPECT_EQ(dgnIndex(wd.traits.trueColor()), 9u);
    EXPECT_EQ(wd.traits.lineWeight(), 1);
  }
}

// A terminators option whose arrow style is a symbol draws the arrow as one
// character centred on the point, reading from the body to the tip.
TEST_F(DimensionDraw, SymbolTerminatorFromTheOption)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
    OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(o.get()).get();
    t->setFlags(1);                        // arrow: symbol
    t->setArrowSymbolFont(3);              // font 3
    t->setArrowSymbolChar('A');            // character A
    ASSERT_EQ(r.setOption(o.get()), eOk);
  });
  const EDimension record = dim->dimensionRecord();
  TraitsDraw wd;
  dim->drawTerminator(record, &wd, 1, OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis, 2, 1, OdGeVector3d::kZAxis);
  ASSERT_EQ(wd.drawn().size(), 1u);
  EXPECT_EQ(wd.drawn()[0].kind, "text");
  EXPECT_EQ(wd.drawn()[0].text, "A");
  // Start at P + W/2 D - H/2 U with U = -D turned by +90 degrees: (11, 0.5).
  EXPECT_TRUE(near(wd.drawn()[0].points[0], OdGePoint3d(11, 0.5, 0)));
  EXPECT_TRUE(near(OdGePoint3d::kOrigin + wd.drawn()[0].normal, OdGePoint3d(-1, 0, 0)));
  // The stroke keeps its built-in shape.
  dim->drawTerminator(record, &wd, 2, OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis, 2, 1, OdGeVector3d::kZAxis);
  EXPECT_EQ(wd.drawn().back().kind, "polyline");

  // A cell style whose cell cannot be found draws nothing, not the shape.
  OdSmartPtr<OdDgDimension> cellDim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
    OdDgDimOptionTerminators::cast(o.get())->setFlags(2);
    OdDgDimOptionTerminators::cast(o.get())->setCellHandle(0, 0x4711);
    ASSERT_EQ(r.setOption(o.get()), eOk);
  });
  TraitsDraw cellDraw;
  cellDim->drawTerminator(cellDim->dimensionRecord(), &cellDraw, 1, OdGePoint3d(), OdGeVector3d::kXAxis, 2, 1,
                          OdGeVector3d::kZAxis);
  EXPECT_TRUE(cellDraw.drawn().empty());
}

TEST_F(DimensionDraw, WitnessLinesTakeTheAlternateSymbologyWhereGiven)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    r.fixedPartForChange().color = 0; // alternate colour 0: the current one stays
    r.fixedPartForChange().lineWeight = 4;
  });
  const EDimension record = dim->dimensionRecord();
  TraitsDraw wd;
  dim->drawWitnessLine(record, &wd, true, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0));
  dim->drawWitnessLine(record, &wd, false, OdGePoint3d(1, 0, 0), OdGePoint3d(1, 3, 0));
  ASSERT_EQ(wd.stamps.size(), 2u);
  EXPECT_EQ(dgnIndex(wd.stamps[0].color), 9u);
  EXPECT_EQ(wd.stamps[0].weight, 4);
  EXPECT_EQ(wd.stamps[1].weight, 1);
  EXPECT_EQ(wd.traits.lineWeight(), 1);
  EXPECT_TRUE(near(wd.drawn()[0].points[1], OdGePoint3d(0, 3, 0)));
}

TEST_F(DimensionDraw, FitDecisions)
{
  using dgdim::FitSettings;
  FitSettings seven;
  seven.fitOption = 7;
  // 10 + 4 > 12 fails, then 12 >= 10 fits.
  EXPECT_TRUE(dgdim::fitsByFitOption(seven, 10, 12, 1, 0.25, 0.25, 0.25));
  EXPECT_FALSE(dgdim::fitsByFitOption(seven, 10, 9, 1, 0.25, 0.25, 0.25));
  FitSettings zero;
  EXPECT_TRUE(dgdim::fitsByFitOption(zero, 10, 10.5, 1, 0.25, 0.25, 0.25));
  EXPECT_FALSE(dgdim::fitsByFitOption(zero, 10, 10.4, 1, 0.25, 0.25, 0.25));
  zero.useMinLeader = false;
  EXPECT_TRUE(dgdim::fitsByFitOption(zero, 10, 10, 1, 0.25, 0.25, 0.25));
  FitSettings five;
  five.fitOption = 5;
  EXPECT_FALSE(dgdim::fitsByFitOption(five, 10, 11.9, 1, 0.25, 0.25, 0.25));
  EXPECT_TRUE(dgdim::fitsByFitOption(five, 10, 12, 1, 0.25, 0.25, 0.25));
  five.innerFlag = true;
  EXPECT_TRUE(dgdim::fitsByFitOption(five, 10, 10.1, 1, 0.25, 0.25, 0.25));
  // Terminator mode 2 makes every decision true.
  FitSettings mode2;
  mode2.terminatorMode = 2;
  EXPECT_TRUE(dgdim::fitsByFitOption(mode2, 10, 0, 1, 0.25, 0.25, 0.25));
}

TEST_F(DimensionDraw, AlignedTextFitsOnlyWhereItsBoxLiesOnTheSegment)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  const EDimension record = dim->dimensionRecord();
  const dgdim::FitSettings fit;
  const CDGDimensionPoint p = point(10, 0);
  const OdGeVector3d z = OdGeVector3d::kZAxis, x = OdGeVector3d::kXAxis;
  // Plenty of room: text 2 + margins in 10.
  EXPECT_FALSE(dgdim::isTextOutsideAligned(record, fit, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), p, z, 10, 2,
                                           0, false, x));
  // A text longer than the segment does not fit.
  EXPECT_TRUE(dgdim::isTextOutsideAligned(record, fit, OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0), p, z, 3, 4, 0,
                                          false, x));
  // Just short of the room rule, the box test decides: a text of 2 in 3
  // starting 0.25 in runs to 2.5, inside.
  EXPECT_FALSE(dgdim::isTextOutsideAligned(record, fit, OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0), p, z, 3, 2, 0,
                                           false, x));
}

// A size-arrow dimension between (0, 0) and (10, 0) with its dimension
// line 3 above: two witness lines, the dimension line broken around its
// centred text, arrows at both ends pointing outwards from the inside.
TEST_F(DimensionDraw, SizeArrowLinesTerminatorsAndText)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    r.point(1).setFlags(static_cast<OdUInt16>(2u << 6)); // justification 2: centred
    r.setDimFlags(1u << 14 | 1u << 9);                 // closed arrows, text on the line
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto lines = wd.of("polyline");
  const auto texts = wd.of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "10.00");
  // Text of 5 characters of width 1, centred at (5, 3), baseline half a
  // height below the line.
  EXPECT_TRUE(near(texts[0]->points[0], OdGePoint3d(2.5, 2.5, 0)));
  // Witness lines from 0.5 above the points to 0.25 past the line.
  bool left = false, right = false, lineA = false, lineB = false;
  int arrows = 0;
  for (const auto* l : lines)
  {
    if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(0, 0.5, 0)) && near(l->points[1], OdGePoint3d(0, 3.25, 0)))
      left = true;
    if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(10, 0.5, 0)) &&
        near(l->points[1], OdGePoint3d(10, 3.25, 0)))
      right = true;
    if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(0, 3, 0)) && near(l->points[1], OdGePoint3d(2.25, 3, 0)))
      lineA = true;
    // The part after the text runs from the end back to the text's box.
    if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(10, 3, 0)) &&
        near(l->points[1], OdGePoint3d(7.75, 3, 0)))
      lineB = true;
    if (l->points.size() == 4)
    {
      ++arrows;
      const bool atStart = near(l->points[1], OdGePoint3d(0, 3, 0)) && near(l->points[0], OdGePoint3d(1, 3.25, 0));
      const bool atEnd = near(l->points[1], OdGePoint3d(10, 3, 0)) && near(l->points[0], OdGePoint3d(9, 2.75, 0));
      EXPECT_TRUE(atStart || atEnd);
    }
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
  EXPECT_TRUE(lineA);
  EXPECT_TRUE(lineB);
  EXPECT_EQ(arrows, 2);
}

// Size and location modes differ in the value the later segment shows.
TEST_F(DimensionDraw, LocationModeMeasuresFromTheFirstPoint)
{
  const auto build = [](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 2)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(30, 0)), eOk);
    r.setDimFlags(1u << 9); // text on the line
  };
  TraitsDraw size, location;
  makeDimension<OdDgDimSizeArrow>(build)->worldDraw(&size);
  makeDimension<OdDgDimSingleLocation>(build)->worldDraw(&location);
  ASSERT_EQ(size.of("text").size(), 2u);
  ASSERT_EQ(location.of("text").size(), 2u);
  EXPECT_EQ(size.of("text")[1]->text, "20.00");
  EXPECT_EQ(location.of("text")[1]->text, "30.00");
  // Both dimension lines at distance 2 from the points.
  for (const auto* t : size.of("text"))
    EXPECT_NEAR(t->points[0].y, 1.5, kTol);
}

TEST_F(DimensionDraw, SuppressedDimensionsDrawNothing)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    r.fixedPartForChange().suppressed = 5;
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  EXPECT_TRUE(wd.drawn().empty());
  OdGeExtents3d box;
  EXPECT_EQ(dim->getGeomExtentsForView(OdDgElementId(), box), eInvalidExtents);
  // Without the suppression the stored range answers as for any element.
  OdSmartPtr<OdDgDimension> shown = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  OdGeExtents3d stored;
  EXPECT_EQ(shown->getGeomExtentsForView(OdDgElementId(), box), shown->getGeomExtents(stored));
}

// A radius dimension: centre (0, 0), circle point (5, 0), text point
// (8, 0); radial mode 0 with the inside switch off puts the leader's start
// on the circle, with the arrow's tip there and its body along the leader.
TEST_F(DimensionDraw, RadiusLeaderTerminatorAndCentreMark)
{
  struct Case
  {
    OdUInt32 armBits; // template bits 27-30
    int arms;
  };
  for (const Case& c : {Case{0, 0}, Case{1u << 27, 1}, Case{0xFu << 27, 4}})
  {
    SCOPED_TRACE(c.arms);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimRadius>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(5, 0)), eOk);
      ASSERT_EQ(r.appendPoint(point(8, 0)), eOk);
      r.setTemplateFlags((r.getTemplateFlags() & ~(0x1Fu << 26) & ~7u & ~(7u << 6)) | (1u << 26) | c.armBits |
                         (1u << 6)); // right terminator: arrow
    });
    TraitsDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const auto lines = wd.of("polyline");
    // The leader from the circle to the text point.
    bool leader = false, cross = false;
    int arrows = 0, arms = 0;
    for (const auto* l : lines)
    {
      if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(5, 0, 0)) && near(l->points[1], OdGePoint3d(8, 0, 0)))
        leader = true;
      if (l->points.size() == 3 && near(l->points[1], OdGePoint3d(5, 0, 0)) &&
          near(l->points[0], OdGePoint3d(6, 0.25, 0)))
        ++arrows; // open arrow, tip on the circle, body along the leader
      if (l->points.size() == 2 && near(l->points[0], OdGePoint3d(-0.5, 0, 0)) &&
          near(l->points[1], OdGePoint3d(0.5, 0, 0)))
        cross = true;
      // Arms from witness offset + mark size (1.0) to radius + extension (5.25).
      if (l->points.size() == 2 && std::fabs(l->points[0].distanceTo(OdGePoint3d()) - 1.0) < kTol &&
          std::fabs(l->points[1].distanceTo(OdGePoint3d()) - 5.25) < kTol)
        ++arms;
    }
    EXPECT_TRUE(leader);
    EXPECT_EQ(arrows, 1);
    EXPECT_TRUE(cross);
    EXPECT_EQ(arms, c.arms);
    ASSERT_EQ(wd.of("text").size(), 1u);
    // The radius kinds' template puts the radius symbol in front.
    EXPECT_EQ(wd.of("text")[0]->text, "R 5.00");
    // Above the leader the text ends a margin past the text point.
    EXPECT_NEAR(wd.of("text")[0]->points[0].x, 8.25 - getDimTextLength(dim.get(), 0, 0), kTol);
  }
}

TEST_F(DimensionDraw, CentreMarkArmsNeedRoomBeyondTheMark)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimCenter>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(1, 0)), eOk); // radius 1, not above 0.5 + 0.5
    r.setTemplateFlags(r.getTemplateFlags() | (0xFu << 27));
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  EXPECT_EQ(wd.of("polyline").size(), 2u); // only the cross
}

// A diameter whose text point lies inside the circle draws one dimension
// line through the centre with twice the radius.
TEST_F(DimensionDraw, DiameterThroughTheCentre)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameter>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(0, 10)), eOk);
    ASSERT_EQ(r.appendPoint(point(3, 0)), eOk);
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  ASSERT_EQ(wd.of("text").size(), 1u);
  // The diameter kinds' template puts the diameter symbol in front: blanks
  // in the string, the symbol drawn over them.
  EXPECT_EQ(wd.of("text")[0]->text, "  20.00");
  double reach = 0.0;
  for (const auto* l : wd.of("polyline"))
    for (const OdGePoint3d& p : l->points)
      reach = std::max(reach, std::fabs(p.x));
  EXPECT_NEAR(reach, 10.0, kTol);
}

// The explode hands the drawing back as simple elements: lines for the
// dimension's lines and a text for its text.
TEST_F(DimensionDraw, ExplodeGivesLinesAndText)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    r.point(1).setFlags(static_cast<OdUInt16>(2u << 6)); // justification 2: centred
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(dim->explode(pieces), eOk);
  int lines = 0, texts = 0;
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(p.get());
    ASSERT_TRUE(e);
    lines += e->getElementType() == 3 || e->getElementType() == 4;
    if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(e))
    {
      ++texts;
      EXPECT_TRUE(t->getText() == OdString(L"10.00"));
    }
  }
  // Two witness lines, two dimension line halves, two arrows.
  EXPECT_GE(lines, 6);
  EXPECT_EQ(texts, 1);
  EXPECT_FALSE(dim->isBeingExploded());
}

// Every dimension of the real drawings draws without error, and what it
// draws stays near its stored range.
TEST(DimensionDrawFiles, RealDimensionsDrawNearTheirRange)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dims = 0, drewSomething = 0, checked = 0;
  std::map<int, int> byKind, drawnByKind;
  double worst = 0.0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      ++dims;
      ++byKind[dim->getKindTypeCode()];
      TraitsDraw wd;
      EXPECT_NO_THROW(dim->worldDraw(&wd)) << std::hex << dim->elementId().getHandle();
      if (wd.drawn().empty())
        return;
      ++drewSomething;
      ++drawnByKind[dim->getKindTypeCode()];
      OdGeExtents3d range;
      if (dim->getGeomExtents(range) != eOk || !range.isValidExtents())
        return;
      ++checked;
      const double size = std::max(range.maxPoint().distanceTo(range.minPoint()), 1.0);
      for (const auto& p : wd.drawn())
        for (const OdGePoint3d& q : p.points)
        {
          if (p.kind == "circle" && &q != &p.points[0])
            continue;
          // The side views of the diameter in 2dMetricGeneral.dgn store a
          // range around their text point only, short of the diameter's far
          // end: their lines are not held to it, their text is.
          if (dim->getKindTypeCode() == 14 && p.kind != "text")
            continue;
          const OdGePoint3d lo = range.minPoint(), hi = range.maxPoint();
          const double out = std::max({lo.x - q.x, q.x - hi.x, lo.y - q.y, q.y - hi.y, 0.0});
          worst = std::max(worst, out / size);
          EXPECT_LE(out, size) << std::hex << dim->elementId().getHandle() << " " << p.kind << " kind "
                               << std::dec << dim->getKindTypeCode();
        }
    });
  });
  std::printf("dimensions %d, drawn %d, compared with their range %d, farthest out %.3f of the range's size\n",
              dims, drewSomething, checked, worst);
  for (const auto& kv : byKind)
    std::printf("  kind %d: %d, drawn %d\n", kv.first, kv.second, drawnByKind[kv.first]);
  EXPECT_GT(drewSomething, 0);
}

// A dimension read with a valid proxy cell whose cell no longer resolves is
// drawn from its points, and the proxy cell is not tried again; the record
// keeps its proxy-cell byte, so that a save writes what was read.
TEST_F(DimensionDraw, AProxyCellThatDoesNotResolveIsGivenUp)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    ASSERT_EQ(r.setOption(OdDgDimOption::createObject(OdDgDimOption::kProxyCell).get()), eOk);
  });
  dim->setDatabase(db.get());
  OdGiDummySubEntityTraits traits;
  EXPECT_EQ(dim->setAttributes(&traits) & 4u, 0u);
  dim->setCheckWordMatch(true);
  EXPECT_EQ(dim->setAttributes(&traits) & 4u, 4u);
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  EXPECT_TRUE(dim->hasCheckWordMatch());
  EXPECT_TRUE(dim->isProxyCellUnresolved());
  EXPECT_EQ(wd.of("text").size(), 1u);
  EXPECT_EQ(dim->setAttributes(&traits) & 4u, 0u);
  TraitsDraw again;
  EXPECT_TRUE(dim->worldDraw(&again));
  EXPECT_EQ(again.of("text").size(), 1u);
  // A check word set anew lets the drawing look for the cell again.
  dim->setCheckWordMatch(true);
  EXPECT_FALSE(dim->isProxyCellUnresolved());
  EXPECT_EQ(dim->setAttributes(&traits) & 4u, 4u);
}

// The fit rules of a segment, option by option, for a span of 4, minimum
// leader 1, margin 0.25 (span margins too).
TEST_F(DimensionDraw, SegmentFitRules)
{
  struct Case
  {
    OdUInt32 option, mode;
    bool centred;
    double x;
    bool textInside, terminatorsInside, mayMove;
  };
  const std::vector<Case> cases = {
    // 0: terminators need L + 2d (6), the text L + 2s (4.5).
    {0, 0, true, 6.0, true, true, true},
    {0, 0, true, 5.9, true, false, true},
    {0, 0, true, 4.4, false, false, true},
    {0, 0, false, 4.4, false, false, false},
    // 3: text in, terminators out.
    {3, 0, true, 100.0, true, false, true},
    // 4: text always in, terminators from L + 2d.
    {4, 0, true, 5.0, true, false, true},
    {4, 0, true, 6.0, true, true, true},
    // 5: terminators from 2d, text from 2d + L.
    {5, 0, true, 3.0, false, true, true},
    {5, 0, true, 6.0, true, true, true},
    // 6: both or none at L + 2d.
    {6, 0, true, 5.9, false, false, true},
    // 7: below the span the text goes out, terminators in from 2d.
    {7, 0, true, 3.0, false, true, true},
    {7, 0, true, 5.0, true, false, true},
    {7, 0, true, 6.0, true, true, true},
    // Terminator mode 3 stands in for the option and keeps the text still.
    {0, 3, true, 100.0, true, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " mode " << c.mode << " x " << c.x);
    dgdim::SegmentFitInput in;
    in.fitOption = c.option;
    in.terminatorMode = c.mode;
    in.centred = c.centred;
    in.span = 4.0;
    in.minLeader = 1.0;
    in.margin = in.spanMargin = in.spanMarginB = 0.25;
    const dgdim::SegmentFit fit = dgdim::computeFit(in, c.x);
    EXPECT_EQ(fit.textInside, c.textInside);
    EXPECT_EQ(fit.terminatorsInside, c.terminatorsInside);
    EXPECT_EQ(fit.textMayMove, c.mayMove);
  }
  // 1: inner line, text inside; centred and longer than the span, the
  // terminators go out with a leader at the start.
  dgdim::SegmentFitInput one;
  one.fitOption = 1;
  one.span = 4.0;
  const dgdim::SegmentFit f1 = dgdim::computeFit(one, 10.0);
  EXPECT_TRUE(f1.innerLine);
  EXPECT_FALSE(f1.terminatorsInside);
  EXPECT_TRUE(f1.leaderOutsideStart);
  EXPECT_TRUE(dgdim::computeFit(one, 3.0).terminatorsFlipped);
}

TEST_F(DimensionDraw, TextPositionAlongTheLine)
{
  dgdim::SegmentFit inside;
  dgdim::SegmentFit outside;
  outside.textInside = false;
  outside.terminatorsInside = false;
  dgdim::SegmentFit textOut;
  textOut.textInside = false;
  // Segment 10, character width 0.5, span 4, leader 1.
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(1, inside, true, 10, 0.5, 4, 1, -7), 1.5);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(2, inside, true, 10, 0.5, 4, 1, -7), 3.0);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(4, inside, true, 10, 0.5, 4, 1, -7), 4.5);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(1, outside, true, 10, 0.5, 4, 1, -7), -5.0);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(3, outside, true, 10, 0.5, 4, 1, -7), 11.0);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(3, textOut, false, 10, 0.5, 4, 1, -7), 10.5);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(0, inside, true, 10, 0.5, 4, 1, -7), -7.0);
  EXPECT_DOUBLE_EQ(dgdim::textPositionAlongLine(9, textOut, true, 10, 0.5, 4, 1, -7), -7.0);
}

TEST_F(DimensionDraw, TerminatorChoiceOfSegments)
{
  EDimension r;
  // first 4 (dot), left 1, right 2, joint 3.
  r.setTemplateFlags(4u | (1u << 3) | (2u << 6) | (3u << 9));
  OdUInt32 s = 0, e = 0;
  dgdim::terminatorTypes(r, true, false, s, e);
  EXPECT_EQ(s, 4u);
  EXPECT_EQ(e, 2u);
  dgdim::terminatorTypes(r, false, true, s, e);
  EXPECT_EQ(s, 3u);
  EXPECT_EQ(e, 0u);
  r.setTemplateFlags(1u << 3 | (2u << 6));
  dgdim::terminatorTypes(r, false, true, s, e);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 2u);
}

// A segment too short for its text puts the text beyond the end and the
// terminators outside, on leaders.
TEST_F(DimensionDraw, ShortSegmentsDrawTheirTextAndTerminatorsOutside)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(2, 0)), eOk);
    r.point(1).setFlags(static_cast<OdUInt16>(2u << 6 | 0x4000u)); // justification 3: beyond the end
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  ASSERT_EQ(wd.of("text").size(), 1u);
  EXPECT_EQ(wd.of("text")[0]->text, "2.00");
  // Past the end by the leader (1) and the margin.
  EXPECT_NEAR(wd.of("text")[0]->points[0].x, 3.25, kTol);
  int outward = 0;
  for (const auto* l : wd.of("polyline"))
    if (l->points.size() == 3 && ((near(l->points[1], OdGePoint3d(0, 3, 0)) && l->points[0].x < 0) ||
                                  (near(l->points[1], OdGePoint3d(2, 3, 0)) && l->points[0].x > 2)))
      ++outward;
  EXPECT_EQ(outward, 2);
}

TEST_F(DimensionDraw, ArcTextGap)
{
  dgdim::ArcFrame frame;
  double a = -1, b = -1;
  // A box of 5 by 5 on a circle of radius 1: no side meets the circle.
  EXPECT_FALSE(dgdim::getArcTextGap(a, b, 1.0, 0.0, 5.0, 5.0, frame));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  // A 2 by 2 box at the top of a circle of radius 10: the box's sides
  // y = 9 and x = +-1 cross it; the nearest crossings are those of x = +-1.
  const double c = std::asin(1.0 / 10.0);
  ASSERT_TRUE(dgdim::getArcTextGap(a, b, 10.0, M_PI / 2, 2.0, 2.0, frame));
  EXPECT_NEAR(a, M_PI / 2 - c, 1e-9);
  EXPECT_NEAR(b, M_PI / 2 + c, 1e-9);
  // At angle 0 the crossings lie on both sides of the reference direction.
  ASSERT_TRUE(dgdim::getArcTextGap(a, b, 10.0, 0.0, 2.0, 2.0, frame));
  EXPECT_NEAR(a, c, 1e-9);
  EXPECT_NEAR(b, 2 * M_PI - c, 1e-9);
}

// A note draws its leader through its points and an arrow at the first,
// its body along the leader.
TEST_F(DimensionDraw, NoteLeaderAndTerminator)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
    ASSERT_EQ(r.appendPoint(point(4, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(8, 3)), eOk);
  });
  TraitsDraw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto lines = wd.of("polyline");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0]->points.size(), 3u);
  EXPECT_TRUE(near(lines[0]->points[2], OdGePoint3d(8, 3, 0)));
  // Open arrow of width 1 along (0.8, 0.6), tip at the first point.
  ASSERT_EQ(lines[1]->points.size(), 3u);
  EXPECT_TRUE(near(lines[1]->points[1], OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(near(lines[1]->points[0], OdGePoint3d(0.8 - 0.15, 0.6 + 0.2, 0)));
}

namespace
{
// A database with one model whose working units are `uorsPerUnit` design
// resolution units, and a shared cell definition "T" holding one line.
struct CellDrawing
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr model;
  OdDgSharedCellDefinitionPtr def;

  CellDrawing(double uorsPerUnit, const OdGePoint3d& from, const OdGePoint3d& to)
  {
    db->initialize();
    model = db->models().front();
    if (uorsPerUnit != 1.0)
    {
      OdDgStorageUnitDefinition storage = model->getStorageUnit();
      storage.numerator = 1.0;
      storage.denominator = 1.0;
      storage.uorPerStorage = uorsPerUnit;
      model->setStorageUnit(storage);
      UnitDefinition master = model->getMasterUnit();
      master.numerator = 1.0;
      master.denominator = 1.0;
      model->setMasterUnit(master);
      EXPECT_EQ(model->setWorkingUnitKind(3), eOk);
    }
    def = dgntest::addSharedCellDefinition(*db, OdString("T"));
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    def->add(line.get());
  }
};

std::vector<OdGePoint3d> linePoints(const TraitsDraw& wd)
{
  std::vector<OdGePoint3d> out;
  for (const auto* p : wd.of("polyline"))
    out.insert(out.end(), p->points.begin(), p->points.end());
  return out;
}
} // namespace

// A proxy cell in a model whose working unit is 1000 storage units is drawn
// scaled by 0.001, its origin too; the measuring draw, which turns the
// proxy cell off, draws the dimension from its points.
TEST_F(DimensionDraw, ProxyCellsDrawInTheModelsWorkingUnits)
{
  struct Case
  {
    double uors;
    bool useProxyCell;
  };
  for (const Case& c : {Case{1.0, true}, Case{1000.0, true}, Case{1000.0, false}})
  {
    SCOPED_TRACE(testing::Message() << c.uors << " " << c.useProxyCell);
    CellDrawing drawing(c.uors, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
      ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
    });
    drawing.model->addElement(dim.get());
    // Placed at (100, 200) and turned a quarter: the cell's (1, 0) lands
    // at s (100, 201).
    OdGeMatrix3d placement;
    placement.setCoordSystem(OdGePoint3d(100, 200, 0), OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis,
                             OdGeVector3d::kZAxis);
    ASSERT_TRUE(OdDgDimension::setProxyCell(dim.get(), drawing.def->elementId(), placement));
    dim->setCheckWordMatch(true);
    dim->setProxyCellDrawEnabled(c.useProxyCell);
    TraitsDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const double s = 1.0 / c.uors;
    if (!c.useProxyCell)
    {
      EXPECT_EQ(wd.of("text").size(), 1u);
      EXPECT_FALSE(dim->isProxyCellUnresolved());
      continue;
    }
    const std::vector<OdGePoint3d> pts = linePoints(wd);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_TRUE(near(pts[0], OdGePoint3d(100 * s, 200 * s, 0))) << pts[0].x << "," << pts[0].y;
    EXPECT_TRUE(near(pts[1], OdGePoint3d(100 * s, 201 * s, 0))) << pts[1].x << "," << pts[1].y;
    EXPECT_TRUE(wd.of("text").empty());
  }
}

// The centre mark: a cross of the mark size, and arms out to the radius
// plus the extension for each arm flag, only when the radius reaches
// beyond witness offset plus mark size. One point gives the cross alone.
TEST_F(DimensionDraw, CentreMarkCrossAndArms)
{
  struct Case
  {
    std::vector<CDGDimensionPoint> points;
    OdUInt32 armFlags; // template bits 27-30: left, right, top, bottom
    std::size_t lines;
    double armEnd; // distance of the arms' far ends from the centre
  };
  CDGDimensionPoint relative = point(0, 3);
  relative.setFlags(relative.flags() | 0x2u); // relative: (0, 3) from the centre
  const std::vector<Case> cases = {
    {{point(5, 5)}, 0xFu, 2, 0},                 // one point: the cross only
    {{point(5, 5), point(5, 8)}, 0xFu, 6, 3.25}, // four arms to 3 + 0.25
    {{point(5, 5), point(5, 8)}, 0x5u, 4, 3.25}, // left and top
    {{point(5, 5), point(5, 6)}, 0xFu, 2, 0},    // 1 is not beyond 0.5 + 0.5
    {{point(5, 5), relative}, 0x2u, 3, 3.25},    // a relative point's length
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.points.size() << " points, arms " << c.armFlags);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimCenter>([&](EDimension& r) {
      for (const CDGDimensionPoint& p : c.points)
        ASSERT_EQ(r.appendPoint(p), eOk);
    });
    EDimension record = dim->dimensionRecord();
    record.setTemplateFlags((record.getTemplateFlags() & ~(0xFu << 27)) | (c.armFlags << 27));
    TraitsDraw wd;
    EXPECT_TRUE(dim->drawCenterMark(record, &wd));
    const auto lines = wd.of("polyline");
    ASSERT_EQ(lines.size(), c.lines);
    const OdGePoint3d C(5, 5, 0);
    EXPECT_TRUE(near(lines[0]->points[0], OdGePoint3d(4.5, 5, 0)));
    EXPECT_TRUE(near(lines[1]->points[1], OdGePoint3d(5, 5.5, 0)));
    for (std::size_t i = 2; i < lines.size(); ++i)
    {
      EXPECT_NEAR(lines[i]->points[0].distanceTo(C), 1.0, kTol); // offset 0.5 + mark 0.5
      EXPECT_NEAR(lines[i]->points[1].distanceTo(C), c.armEnd, kTol);
    }
  }
}

// The dimension's own fit decision: its fit option (info code 1), its fit
// flags and its terminator mode, for a text of 2 with margins 0.25 and a
// minimum leader of 1 (needed 2.5) in 4 along a justified segment.
TEST_F(DimensionDraw, TheDimensionsFitSettingsDecideTheAlignedFit)
{
  struct Case
  {
    OdUInt32 fitOption, terminatorMode;
    bool flag6, flag4, offsetOption;
    OdUInt32 justificationBits; // point flag bits 6-7
    double available;
    bool outside;
  };
  const std::vector<Case> cases = {
    {5, 0, false, false, false, 1, 4.0, true},   // 4 < 2.5 + 2
    {5, 0, false, false, false, 1, 4.5, false},  // 4.5 = 2.5 + 2
    {5, 0, true, false, false, 1, 4.0, false},   // the inner flag: 4 > 2.5
    {5, 0, false, true, false, 1, 4.0, true},    // the outer flag counts only for 0 and 7
    {7, 0, false, true, false, 1, 2.6, false},   // outer flag, 2.6 > 2.5
    {7, 0, false, false, false, 1, 2.5, false},  // 2.5 + 4 > 2.5, then 2.5 >= 2.5
    {7, 0, false, false, false, 1, 2.4, true},
    {5, 2, false, false, false, 1, 0.5, false},  // terminator mode 2 always fits
    {0, 0, false, false, true, 0, 0.5, false},   // offset option, text offset at the reference
    {0, 0, false, false, false, 0, 0.5, true},   // the box test: 2 + margins in 0.5
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "fit " << c.fitOption << " mode " << c.terminatorMode << " available "
                                    << c.available);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
      CDGDimensionPoint second = point(c.available, 0);
      second.setFlags(static_cast<OdUInt16>(second.flags() | (c.justificationBits << 6)));
      ASSERT_EQ(r.appendPoint(second), eOk);
      if (c.offsetOption)
        ASSERT_EQ(r.setOption(OdDgDimOption::createObject(OdDgDimOption::kOffset).get()), eOk);
    });
    dim->setInfoCode1(c.fitOption);
    dim->setTerminatorMode(c.terminatorMode);
    dim->setInfoFlag6(c.flag6);
    dim->setInfoFlag4(c.flag4);
    const EDimension record = dim->dimensionRecord();
    const CDGDimensionPoint& second = *record.points()[1];
    EXPECT_EQ(dim->isTextOutsideAligned(record, OdGePoint3d(0, 0, 0), OdGePoint3d(c.available, 0, 0), second,
                                        OdGeVector3d::kZAxis, c.available, 2.0, 0.0),
              c.outside);
    // A justified text is decided by the fit option alone.
    if (c.justificationBits != 0)
      EXPECT_EQ(dim->fitsByFitOption(c.flag6, true, c.flag4, 2.5, c.available, 1.0, 0.25, 0.25, 0.25), !c.outside);
  }
}

namespace
{
// A layout of a fixed box that draws one text at the place it is given.
class BoxLayout : public OdDgDimTextDraw
{
public:
  BoxLayout(double width, double height) : m_width(width), m_height(height) {}
  void setupTexts(const OdDgDimension&, const EDimension&) override {}
  bool computeTexts(const OdDgDimension&, const EDimension*, OdGiWorldDraw*, OdUInt32, double, double) override
  {
    return true;
  }
  bool draw(const OdDgDimension&, OdGiWorldDraw* wd, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override
  {
    wd->geometry().text(origin, normal, direction, m_height, 1.0, 0.0, OdString(L"12"));
    return true;
  }
  OdGeExtents3d getExtents() const override
  {
    return m_width > 0 ? OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(m_width, m_height, 0)) : OdGeExtents3d();
  }
  OdInt32 getLayoutKind() const override { return 4; }

private:
  double m_width, m_height;
};
} // namespace

// The text of a collapsed angular segment sits on the far side of the
// vertex from its legs and reads upright: its glyphs keep the gap of half
// its height plus the offset from the vertex on every side.
TEST_F(DimensionDraw, CollapsedAngularTextReadsUprightAwayFromTheLegs)
{
  struct Case
  {
    OdGeVector3d u, v;
    OdGePoint3d position;
    OdGeVector3d direction;
  };
  const std::vector<Case> cases = {
    {{0.6, -0.8, 0}, {-0.6, -0.8, 0}, {-1, 1, 0}, {1, 0, 0}},  // text above
    {{0.6, 0.8, 0}, {-0.6, 0.8, 0}, {-1, -2, 0}, {1, 0, 0}},   // below: base line out by the height
    {{-0.8, 0.6, 0}, {-0.8, -0.6, 0}, {1, 1, 0}, {0, -1, 0}},  // right
    {{0.8, 0.6, 0}, {0.8, -0.6, 0}, {-2, 1, 0}, {0, -1, 0}},   // left
    {{1, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}},            // legs that cancel: a quarter turn from the first
  };
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  const EDimension record = dim->dimensionRecord();
  const BoxLayout text(2.0, 1.0);
  const OdGePoint3d vertex(0, 0, 0);
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.u.x << "," << c.u.y << " / " << c.v.x << "," << c.v.y);
    TraitsDraw wd;
    dim->drawCollapsedAngular(record, &wd, vertex + 5 * c.u, vertex + 5 * c.v, vertex, z, 0.5,
                              OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &text);
    const auto texts = wd.of("text");
    ASSERT_EQ(texts.size(), 1u);
    const OdGePoint3d at = texts[0]->points[0];
    const OdGeVector3d d = texts[0]->normal; // the recorder keeps the direction here
    EXPECT_TRUE(near(at, c.position)) << at.x << "," << at.y;
    EXPECT_TRUE(d.isEqualTo(c.direction)) << d.x << "," << d.y;
    // Nearest edge of the text's box along the bisector: 0.5 + 0.5.
    OdGeVector3d w = -(c.u + c.v);
    if (w.length() < 1e-9)
      w = OdGeVector3d(0, 1, 0);
    w.normalize();
    const OdGeVector3d up = z.crossProduct(d);
    const double base = (at - vertex).dotProduct(w), top = (at + up - vertex).dotProduct(w);
    EXPECT_NEAR(std::min(base, top), 1.0, kTol);
    // Centred on the bisector.
    EXPECT_NEAR((at + 1.0 * d - vertex).dotProduct(d), 0.0, kTol);
  }
  // Nothing for a leg of no length or a text of nothing.
  TraitsDraw none;
  dim->drawCollapsedAngular(record, &none, vertex, OdGePoint3d(1, 0, 0), vertex, z, 0.5, OdGeVector3d::kXAxis,
                            OdGeVector3d::kYAxis, &text);
  const BoxLayout empty(0.0, 0.0);
  dim->drawCollapsedAngular(record, &none, OdGePoint3d(0, 1, 0), OdGePoint3d(1, 0, 0), vertex, z, 0.5,
                            OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &empty);
  dim->drawCollapsedAngular(record, &none, OdGePoint3d(0, 1, 0), OdGePoint3d(1, 0, 0), vertex, z, 0.5,
                            OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr);
  EXPECT_TRUE(none.drawn().empty());
}

// Whichever quadrant the bisector away from the legs points into, the text
// reads left to right (its direction has a positive x part) and upright
// (its glyphs rise towards +y), and its box keeps the gap of half its
// height plus the offset from the vertex: the quarter turn is clockwise
// from a bisector above the frame's x axis and counter-clockwise from one
// below it, the base line moving out by the height in the second case.
TEST_F(DimensionDraw, CollapsedAngularTextReadsUprightInEveryQuadrant)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  const EDimension record = dim->dimensionRecord();
  const double L = 2.0, H = 1.0, offset = 0.5;
  const BoxLayout text(L, H);
  const OdGePoint3d vertex(3, -2, 0);
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  const double degree = 3.141592653589793 / 180.0;
  for (double angle : {20.0, 70.0, 110.0, 160.0, 200.0, 250.0, 290.0, 340.0})
  {
    SCOPED_TRACE(angle);
    const OdGeVector3d w(std::cos(angle * degree), std::sin(angle * degree), 0.0);
    OdGeVector3d u = -w, v = -w;
    u.rotateBy(35 * degree, z);
    v.rotateBy(-35 * degree, z);
    TraitsDraw wd;
    dim->drawCollapsedAngular(record, &wd, vertex + 4 * u, vertex + 4 * v, vertex, z, offset, OdGeVector3d::kXAxis,
                              OdGeVector3d::kYAxis, &text);
    const auto texts = wd.of("text");
    ASSERT_EQ(texts.size(), 1u);
    const OdGePoint3d at = texts[0]->points[0];
    const OdGeVector3d d = texts[0]->normal; // the recorder keeps the direction here
    const OdGeVector3d up = z.crossProduct(d);
    EXPECT_GT(d.x, 0.0) << "reads left to right";
    EXPECT_GT(up.y, 0.0) << "stands upright";
    // The box's four corners: its nearest edge along w is the gap, and it
    // is centred on the bisector.
    double nearest = 1e9, across = 0.0;
    for (double a : {0.0, L})
      for (double b : {0.0, H})
      {
        const OdGePoint3d corner = at + a * d + b * up;
        nearest = std::min(nearest, (corner - vertex).dotProduct(w));
        across += (corner - vertex).dotProduct(d) / 4;
      }
    EXPECT_NEAR(nearest, 0.5 * H + offset, kTol);
    EXPECT_NEAR(across, 0.0, kTol);
  }
}

// Cell terminators draw a shared cell definition through a reference made
// for the drawing: fitted into the terminator's box (style 2; circles and
// dots take the height as their width) or at the option's scale (style 3),
// its x axis against the direction. A flat definition keeps its Z scale 1.
TEST_F(DimensionDraw, CellTerminatorsPlaceTheirDefinition)
{
  struct Case
  {
    OdUInt32 kind, style;
    double scale;
    OdGePoint3d far; // where the definition's (2, 1) lands
  };
  // Tip at (10, 0), body along +x: cell x runs along -x, cell y along -y.
  const std::vector<Case> cases = {
    {1, 2, 1.0, {6, -1, 0}},  // fitted: 4 / 2 along x, 1 / 1 along y
    {1, 3, 2.0, {6, -2, 0}},  // scaled by 2 both ways
    {3, 2, 1.0, {9, -1, 0}},  // a circle: width 1 (the height), so 1 / 2 along x
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " style " << c.style);
    CellDrawing drawing(1.0, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
    const OdUInt64 handle = drawing.def->elementId().getHandle();
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
      OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(o.get()).get();
      t->setTerminatorStyle(static_cast<int>(c.kind - 1), c.style);
      t->setCellHandle(static_cast<int>(c.kind - 1), handle);
      t->setScale(c.scale);
      ASSERT_EQ(r.setOption(o.get()), eOk);
    });
    drawing.model->addElement(dim.get());
    TraitsDraw wd;
    dim->drawTerminator(dim->dimensionRecord(), &wd, c.kind, OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis, 4.0, 1.0,
                        OdGeVector3d::kZAxis);
    const std::vector<OdGePoint3d> pts = linePoints(wd);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_TRUE(near(pts[0], OdGePoint3d(10, 0, 0))) << pts[0].x << "," << pts[0].y;
    EXPECT_TRUE(near(pts[1], c.far)) << pts[1].x << "," << pts[1].y << "," << pts[1].z;
    // The reference was only drawn: the drawing holds no new element. As
    // it belongs to no model it takes no active model's units.
    EXPECT_EQ(drawing.model->graphicElementIds().size(), 1u);
    EXPECT_EQ(wd.references, std::vector<bool>{true});
  }
}

// A cell handle naming an element that is no shared cell definition, or
// nothing, draws nothing; so does a dimension outside a database.
TEST_F(DimensionDraw, CellTerminatorsNeedASharedCellDefinition)
{
  CellDrawing drawing(1.0, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  drawing.model->addElement(line.get());
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  drawing.model->addElement(dim.get());
  const EDimension record = dim->dimensionRecord();
  for (OdUInt64 handle : {line->elementId().getHandle(), OdUInt64(0), OdUInt64(0x7FFFFF)})
  {
    TraitsDraw wd;
    dim->drawCellTerminator(record, &wd, handle, OdGePoint3d(), OdGeVector3d::kXAxis, 1, 1, 1.0,
                            OdGeVector3d::kZAxis, true, 3);
    EXPECT_TRUE(wd.drawn().empty()) << std::hex << handle;
  }
  OdSmartPtr<OdDgDimension> loose = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  TraitsDraw wd;
  loose->drawCellTerminator(loose->dimensionRecord(), &wd, drawing.def->elementId().getHandle(), OdGePoint3d(),
                            OdGeVector3d::kXAxis, 1, 1, 1.0, OdGeVector3d::kZAxis, true, 3);
  EXPECT_TRUE(wd.drawn().empty());
}

// While the dimension is exploded its cell terminators become shared cell
// references of their own: a fitted one in the terminator colour, a scaled
// one in the dimension's colour, both at the tip. Their Z scale is the
// smaller of width 1 and height 0.5 over the definition's depth, 1 for a
// flat definition.
TEST_F(DimensionDraw, ExplodedCellTerminatorsAreSharedCellReferences)
{
  struct Case
  {
    OdUInt32 style;
    double depth, zScale;
  };
  for (const Case& c : {Case{2, 0.0, 1.0}, Case{3, 0.0, 1.0}, Case{2, 2.0, 0.25}})
  {
    const OdUInt32 style = c.style;
    SCOPED_TRACE(testing::Message() << style << " " << c.depth);
    CellDrawing drawing(1.0, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, c.depth));
    const OdUInt64 handle = drawing.def->elementId().getHandle();
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
      ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
      OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
      OdDgDimOptionTerminators::cast(o.get())->setTerminatorStyle(0, style);
      OdDgDimOptionTerminators::cast(o.get())->setCellHandle(0, handle);
      ASSERT_EQ(r.setOption(o.get()), eOk);
      OdDgDimOptionPtr sym = OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology);
      OdDgDimOptionTerminatorSymbology::cast(sym.get())->setUseColor(true);
      OdDgDimOptionTerminatorSymbology::cast(sym.get())->setColor(5);
      ASSERT_EQ(r.setOption(sym.get()), eOk);
    });
    drawing.model->addElement(dim.get());
    dim->setColorIndex(2);
    OdDgObjectArray pieces;
    ASSERT_EQ(dim->explode(pieces), eOk);
    std::vector<const OdDgSharedCellReference*> refs;
    for (const OdRxObjectPtr& p : pieces)
      if (const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(p.get()))
        refs.push_back(ref);
    // The two arrows of the dimension line.
    ASSERT_EQ(refs.size(), 2u);
    for (const OdDgSharedCellReference* ref : refs)
    {
      EXPECT_TRUE(ref->getDefinitionName() == OdString("T"));
      EXPECT_EQ(ref->getColorIndex(), style == 2 ? 5u : 2u);
      EXPECT_NEAR(ref->getOrigin().y, 3.0, kTol);
      double z = 0.0;
      ASSERT_EQ(ref->getZScale(&z), eOk);
      EXPECT_NEAR(z, c.zScale, kTol);
    }
    EXPECT_FALSE(dim->isBeingExploded());
  }
}

// A symbol terminator takes the drawing's default text style, then its own
// size and width factor, and its font from the font table.
TEST_F(DimensionDraw, SymbolTerminatorsStartFromTheDefaultTextStyle)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension&) {});
  db->models().front()->addElement(dim.get());
  OdDgTextStyleTableRecordPtr defaultStyle = db->getTextStyleTable()->getDefaultStyle();
  ASSERT_FALSE(defaultStyle.isNull());
  OdGiTextStyle expected;
  defaultStyle->getGiTextStyle(expected);
  OdSmartPtr<OdDgFontTable> fonts = db->getFontTable();
  OdDgFontTableRecordPtr font = fonts->getFont(0);
  TraitsDraw wd;
  dim->drawSymbolTerminator(&wd, 0, 'A', OdGePoint3d(10, 0, 0), OdGeVector3d::kXAxis, 2.0, 1.0,
                            OdGeVector3d::kZAxis);
  ASSERT_EQ(wd.of("text").size(), 1u);
  EXPECT_DOUBLE_EQ(wd.lastStyle.textSize(), 1.0);
  EXPECT_DOUBLE_EQ(wd.lastStyle.xScale(), 2.0);
  EXPECT_DOUBLE_EQ(wd.lastStyle.obliquingAngle(), expected.obliquingAngle());
  if (!font.isNull())
    EXPECT_TRUE(wd.lastStyle.ttfdecriptor().fileName == font->getName());
  else
    EXPECT_TRUE(wd.lastStyle.ttfdecriptor().fileName == expected.ttfdecriptor().fileName);
}

// A proxy block of another class under the proxy cell's type code is no
// proxy cell: the drawing goes on from the points instead of failing.
TEST_F(DimensionDraw, AForeignProxyBlockDrawsFromThePoints)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([](EDimension& r) {
    ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
    ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  });
  dim->setDatabase(db.get());
  EDimension record = dim->dimensionRecord();
  OdDgDimOptionPtr foreign = OdDgDimOption::createObject(OdDgDimOption::kOffset);
  foreign->setClassValue(OdDgDimOption::kProxyCell);
  ASSERT_EQ(record.setOption(foreign.get()), eOk);
  ASSERT_FALSE(OdDgDimOptionProxyCell::cast(record.getOption(OdDgDimOption::kProxyCell).get()).get());
  record.setProxyCellValid(true);
  TraitsDraw wd;
  bool drawn = true;
  EXPECT_NO_THROW(drawn = dim->drawProxyCell(record, &wd));
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(wd.drawn().empty());
  EXPECT_TRUE(dim->isProxyCellUnresolved());
}
