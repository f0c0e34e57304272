// The drawing of straight dimension segments: the segment context's
// settings and fit, the three text layouts, the line broken around the
// text, and the linear and stacked kinds segment by segment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimSegmentDraw.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"
#include "OdGeExtents3d.h"

namespace
{
constexpr double kTol = 1e-9;

using dimdraw::BoxText;

CDGDimensionPoint point(double x, double y, double offset = 0.0, OdUInt16 flags = 0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  p.setFlags(flags);
  return p;
}

// Justification codes in the point flag word (bits 6-7, 14).
OdUInt16 justified(OdUInt32 j)
{
  switch (j)
  {
  case 1:
    return 1u << 6;
  case 2:
    return 2u << 6;
  case 3:
    return static_cast<OdUInt16>(2u << 6 | 0x4000u);
  case 4:
    return 3u << 6;
  default:
    return 0;
  }
}

const dimdraw::DimensionSizes kSizes{
  1.0, 0.5, {{0, 0.5}, {1, 0.25}, {2, 0.0}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit)
{
  const auto preset = [](EDimension& r) {
    r.setDimFlags(1u << 9); // text centred on the line
    r.setTemplateFlags(0);
  };
  return dimdraw::makeDimension<Kind>(kSizes, preset, edit);
}

OdSmartPtr<OdDgDimension> plainDimension(const std::function<void(EDimension&)>& edit = [](EDimension&) {})
{
  return makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
    r.appendPoint(point(0, 0));
    r.appendPoint(point(10, 0));
    edit(r);
  });
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// The two-point polylines drawn.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines(const dgntest::RecordingDraw& wd)
{
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> out;
  for (const auto& p : wd.drawn())
    if (p.kind == "polyline" && p.points.size() == 2)
      out.emplace_back(p.points[0], p.points[1]);
  return out;
}

bool hasLine(const dgntest::RecordingDraw& wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
  for (const auto& l : lines(wd))
    if ((near(l.first, a) && near(l.second, b)) || (near(l.first, b) && near(l.second, a)))
      return true;
  return false;
}

struct Segment
{
  OdSmartPtr<OdDgDimension> dim;
  BoxText* text = nullptr;
  OdDgDimTextDrawHolder holder;
  OdDgDimSegmentDrawer ctx;
  OdDgDimSegmentGeometry geo;
};

// A segment from (0, 0) to `end` with a text box of w by h.
void prepare(Segment& s, const OdGePoint3d& end, double w, double h, bool dual = false)
{
  s.text = new BoxText(w, h, dual);
  s.holder = OdDgDimTextDrawHolder(s.text);
  s.geo.start = OdGePoint3d::kOrigin;
  s.geo.end = end;
  s.geo.witnessDirection = OdGeVector3d::kYAxis;
  s.geo.textKey = 1;
  s.ctx.init(s.dim.get(), &s.dim->kindRecord(), s.text, s.geo.start, s.geo.end, OdGeVector3d::kXAxis);
}

class DimSegmentDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DimSegmentDraw, HorizontalTextSpanFollowsTheLinesAngle)
{
  // w 2, h 1, character width 0.5, margin 0.25.
  struct Case
  {
    double angle, span, margin, marginB;
  } cases[] = {
    {0.0, 2.5, 0.25, 9.0},                 // through the box's left edge: w + 2m and m
    {M_PI / 2, 1.5, 0.25, 0.25},           // through top and bottom: h + 2m, c/2 and m
    {M_PI / 12, 2.5 / std::cos(M_PI / 12), 0.25 / std::cos(M_PI / 12), 9.0},
    {M_PI / 6, 1.5 / 0.5, 0.25 / 0.5, 0.25 / 0.5}, // steep enough to leave through top and bottom
  };
  for (const Case& c : cases)
  {
    double span = 7.0, margin = 8.0, marginB = 9.0;
    computeHorizontalTextSpan(span, margin, marginB, 2.0, 1.0, 0.5, 0.25, c.angle);
    EXPECT_NEAR(span, c.span, kTol) << c.angle;
    EXPECT_NEAR(margin, c.margin, kTol) << c.angle;
    EXPECT_NEAR(marginB, c.marginB, kTol) << c.angle;
  }
}

TEST_F(DimSegmentDraw, InitReadsTheSizesAndChoosesTheLayout)
{
  struct Case
  {
    OdUInt32 location;
    double length;
    bool horizontalFlag, vertical, horizontal;
  } cases[] = {
    {0, 1.0, false, false, false}, {1, 10.0, true, true, false}, {2, 2.5, false, false, false},
    {2, 2.4, false, true, false},  {0, 10.0, true, false, true},
  };
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) {
      r.setTemplateFlags(c.location << 24);
      if (c.horizontalFlag)
        r.setDimFlags(r.getDimFlags() | 1u << 10);
    });
    prepare(s, OdGePoint3d(c.length, 0, 0), 2.0, 1.0);
    SCOPED_TRACE(testing::Message() << c.location << " " << c.length);
    EXPECT_TRUE(s.ctx.m_valid);
    EXPECT_EQ(s.ctx.m_textVertical, c.vertical);
    EXPECT_EQ(s.ctx.m_horizontalText, c.horizontal);
    EXPECT_NEAR(s.ctx.m_textWidth, 2.0, kTol);
    EXPECT_NEAR(s.ctx.m_textHeight, 1.0, kTol);
    EXPECT_NEAR(s.ctx.m_minLeader, 1.0, kTol);
  }
  // Without the minimum leader it is twice the terminator width.
  Segment s;
  s.dim = plainDimension([](EDimension& r) {
    r.fixedPartForChange().geometryDistances[5] = 0.25;
    r.setNumberedInfoFlag(EDimension::kUseMinLeaderFlag, false, true);
  });
  prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
  EXPECT_FALSE(s.ctx.m_useMinLeader);
  EXPECT_NEAR(s.ctx.m_minLeader, 0.5, kTol);
  // No text block: nothing is read and nothing drawn.
  OdDgDimSegmentDrawer none;
  none.init(s.dim.get(), &s.dim->kindRecord(), nullptr, OdGePoint3d::kOrigin, OdGePoint3d(1, 0, 0),
            OdGeVector3d::kXAxis);
  EXPECT_FALSE(none.m_valid);
  dgntest::RecordingDraw wd;
  none.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
  EXPECT_TRUE(wd.drawn().empty());
}

TEST_F(DimSegmentDraw, ACollapsedSegmentStillInitialises)
{
  Segment s;
  s.dim = plainDimension([](EDimension& r) { r.setDimFlags(r.getDimFlags() | 1u << 10); });
  prepare(s, OdGePoint3d::kOrigin, 2.0, 1.0);
  EXPECT_TRUE(s.ctx.m_valid);
  // Along the x axis: the span through the box's sides.
  EXPECT_NEAR(s.ctx.m_textSpan, 2.5, kTol);
  OdDgDimFitResult fit;
  EXPECT_EQ(s.ctx.computeFit(0, true, false, fit, 0.0), 0.0);
  EXPECT_FALSE(fit.textInside);
  EXPECT_FALSE(fit.terminatorsInside);
}

TEST_F(DimSegmentDraw, FitOptionThreeKeepsTheTextInsideAndTheTerminatorsOut)
{
  Segment s;
  s.dim = plainDimension([](EDimension& r) { r.setInfoCode3(3); });
  prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
  for (double x : {0.0, 1.0, 10.0, 1000.0})
  {
    OdDgDimFitResult fit;
    s.ctx.computeFit(0, true, false, fit, x);
    EXPECT_TRUE(fit.textInside) << x;
    EXPECT_FALSE(fit.terminatorsInside) << x;
  }
  // Drawn: the outer leaders exactly one minimum leader long, no inner line.
  dgntest::RecordingDraw wd;
  s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
  EXPECT_TRUE(hasLine(wd, OdGePoint3d(0, 0, 0), OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(hasLine(wd, OdGePoint3d(10, 0, 0), OdGePoint3d(11, 0, 0)));
  for (const auto& l : lines(wd))
    EXPECT_FALSE(l.first.x > 0.1 && l.first.x < 9.9) << l.first.x;
}

TEST_F(DimSegmentDraw, JustificationPlacesTheAlignedText)
{
  // L 10, text 2 by 1, character width 0.5, margin 0.25: span 2.5.
  struct Case
  {
    OdUInt32 j;
    double stored, originX;
  } cases[] = {
    {1, 0.0, 3 * 0.5 + 0.25},            // three character widths after the start
    {4, 0.0, 10 - 3 * 0.5 - 2.5 + 0.25}, // the span ends three widths before the end
    {2, 0.0, (10 - 2.5) / 2 + 0.25},
    {0, 2.0, 2.25}, // the stored position
  };
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension();
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, c.j, c.stored, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u) << c.j;
    EXPECT_NEAR(s.text->origins[0].x, c.originX, kTol) << c.j;
    EXPECT_NEAR(s.text->origins[0].y, -0.5, kTol) << c.j; // centred on the line
  }
}

TEST_F(DimSegmentDraw, TheTextOffsetNeedsTheOffsetOption)
{
  struct Case
  {
    bool option;
    double offset;
    bool leader;
    double originY;
  } cases[] = {
    {false, 3.0, false, -0.5}, // no option: the offset is ignored
    {true, 0.5, false, -0.5},  // smaller than the text: stays on the line
    {true, 3.0, true, 2.5},    // moved off the line on a leader, centred on the offset
  };
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) {
      if (c.option)
      {
        OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOptionOffset::createObject();
        o->setBits4to7(1); // straight leader
        ASSERT_EQ(r.setOption(o.get()), eOk);
      }
    });
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 0, 6.0, c.offset, s.geo);
    SCOPED_TRACE(testing::Message() << c.option << " " << c.offset);
    ASSERT_EQ(s.text->origins.size(), 1u);
    bool leader = false;
    for (const auto& l : lines(wd))
      leader = leader || (near(l.second, OdGePoint3d(5, 0, 0)) && l.first.y > 1.0);
    EXPECT_EQ(leader, c.leader);
    EXPECT_NEAR(s.text->origins[0].y, c.originY, kTol);
  }
}

TEST_F(DimSegmentDraw, TheLineIsBrokenAroundTheTextBox)
{
  const OdGePoint3d A(0, 0, 0), B(10, 0, 0);
  {
    // The box across the middle: two stretches, each less the margin.
    dgntest::RecordingDraw wd;
    EXPECT_TRUE(drawDimensionLineAroundText(&wd, false, 1.0, 2.0, 0.25, A, B, OdGePoint3d(4, -0.5, 0),
                                            OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
    EXPECT_EQ(lines(wd).size(), 2u);
    EXPECT_TRUE(hasLine(wd, A, OdGePoint3d(3.75, 0, 0)));
    EXPECT_TRUE(hasLine(wd, B, OdGePoint3d(6.25, 0, 0)));
  }
  {
    // The box covers the start: only the part from its far edge.
    dgntest::RecordingDraw wd;
    EXPECT_TRUE(drawDimensionLineAroundText(&wd, false, 1.0, 3.0, 0.25, A, B, OdGePoint3d(-1, -0.5, 0),
                                            OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
    ASSERT_EQ(lines(wd).size(), 1u);
    EXPECT_TRUE(hasLine(wd, B, OdGePoint3d(2.25, 0, 0)));
  }
  {
    // Away from the line: the whole line, and the answer false.
    dgntest::RecordingDraw wd;
    EXPECT_FALSE(drawDimensionLineAroundText(&wd, false, 1.0, 2.0, 0.25, A, B, OdGePoint3d(4, 3, 0),
                                             OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
    ASSERT_EQ(lines(wd).size(), 1u);
    EXPECT_TRUE(hasLine(wd, A, B));
  }
  {
    // A double-unit box is centred on its origin.
    dgntest::RecordingDraw wd;
    EXPECT_TRUE(drawDimensionLineAroundText(&wd, true, 1.0, 2.0, 0.25, A, B, OdGePoint3d(4, 0, 0),
                                            OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
    EXPECT_TRUE(hasLine(wd, A, OdGePoint3d(3.75, 0, 0)));
  }
}

TEST_F(DimSegmentDraw, VerticalTextRunsAlongTheWitnessLines)
{
  struct Case
  {
    OdUInt32 j;
    double x;
  } cases[] = {{4, 10.0}, {1, 0.0}, {2, 5.0}};
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([](EDimension& r) {
      r.setTemplateFlags(1u << 24);
      r.setInfoCode3(1);
    });
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, c.j, 0.0, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u);
    // Half a character width plus the witness extension off the line,
    // reading upwards (not reversed at exactly a quarter turn).
    EXPECT_TRUE(near(s.text->origins[0], OdGePoint3d(c.x, 0.25 + 0.25, 0))) << c.j;
    EXPECT_TRUE(s.text->directions[0].isEqualTo(OdGeVector3d::kYAxis)) << c.j;
    // Fit option 1 from a linear kind draws the line all the same.
    EXPECT_TRUE(hasLine(wd, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0))) << c.j;
  }
}

TEST_F(DimSegmentDraw, HorizontalTextOnAVerticalLineIsCentredAndCutOut)
{
  Segment s;
  s.dim = plainDimension([](EDimension& r) { r.setDimFlags(r.getDimFlags() | 1u << 10); });
  s.geo.witnessDirection = OdGeVector3d(-1, 0, 0);
  prepare(s, OdGePoint3d(0, 10, 0), 2.0, 1.0);
  s.geo.witnessDirection = OdGeVector3d(-1, 0, 0);
  // The span is the box height plus margins.
  EXPECT_NEAR(s.ctx.m_textSpan, 1.5, kTol);
  dgntest::RecordingDraw wd;
  s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
  ASSERT_EQ(s.text->origins.size(), 1u);
  EXPECT_TRUE(near(s.text->origins[0], OdGePoint3d(-1, 4.5, 0)));
  EXPECT_TRUE(s.text->directions[0].isEqualTo(OdGeVector3d::kXAxis));
  // Cut where the line crosses the box, less the span margin (c/2).
  EXPECT_TRUE(hasLine(wd, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 4.25, 0)));
  EXPECT_TRUE(hasLine(wd, OdGePoint3d(0, 10, 0), OdGePoint3d(0, 5.75, 0)));
}

namespace
{
// The heights of the horizontal stretches of dimension line drawn.
std::set<long> lineHeights(const dgntest::RecordingDraw& wd, double scale)
{
  std::set<long> out;
  for (const auto& l : lines(wd))
    if (std::fabs(l.first.y - l.second.y) <= 1e-9 && l.first.distanceTo(l.second) > 1e-6)
      out.insert(std::lround(l.first.y * scale));
  return out;
}
} // namespace

TEST_F(DimSegmentDraw, StackedLinesStepOutFromPointZero)
{
  struct Case
  {
    double stackOffset, textHeight;
    std::set<long> heights; // in thousandths
  } cases[] = {
    {0.5, 1.0, {2000, 2500, 3000}},
    {0.0, 0.2, {2000, 2650, 3300}}, // 2 x 0.2 + 0.25
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimStackedLocation>([&](EDimension& r) {
      r.appendPoint(point(0, 0, 2));
      r.appendPoint(point(10, 0));
      r.appendPoint(point(20, 0));
      r.appendPoint(point(30, 0));
      r.fixedPartForChange().geometryDistances[7] = c.stackOffset;
      r.fixedPartForChange().textHeight = c.textHeight;
      r.setTemplateFlags(1u << 15);
    });
    dgntest::RecordingDraw wd;
    dim->worldDraw(&wd);
    EXPECT_EQ(lineHeights(wd, 1000), c.heights) << c.stackOffset;
  }
  // The stacked flag clear: a single-location dimension on one line.
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimStackedLocation>([&](EDimension& r) {
    r.appendPoint(point(0, 0, 2));
    r.appendPoint(point(10, 0));
    r.appendPoint(point(20, 0));
  });
  dgntest::RecordingDraw wd;
  dim->worldDraw(&wd);
  EXPECT_EQ(lineHeights(wd, 1000), std::set<long>{2000});
}

TEST_F(DimSegmentDraw, LinearSegmentsMoveOutOnlyWhenTheirTextDoesNotFit)
{
  // A second segment too short for its text is drawn one spacing farther
  // out; the terminator mode 1 moves nothing, nor does the record's
  // text-offset flag (bit 8 of the info linkage's fit word) under an
  // offset option: its texts go off on leaders instead.
  struct Case
  {
    OdUInt32 terminatorMode;
    bool offsetOption, textOffsetFlag;
    std::set<long> heights;
  } cases[] = {
    {0, false, false, {2000, 3250}}, // spacing: margin 0.25 + text height 1
    {1, false, false, {2000}},
    {0, true, false, {2000, 3250}},
    {0, true, true, {2000}},
    {0, false, true, {2000, 3250}}, // the flag alone, without the option
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      r.appendPoint(point(0, 0, 2));
      r.appendPoint(point(10, 0, 0, justified(2)));
      r.appendPoint(point(11, 0, 0, justified(2)));
      r.setDimFlags(r.getDimFlags() | c.terminatorMode << 21);
      if (c.offsetOption)
      {
        OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOptionOffset::createObject();
        o->setBits4to7(1);
        ASSERT_EQ(r.setOption(o.get()), eOk);
      }
      if (c.textOffsetFlag)
        r.setInfoFlagC8(true);
    });
    dgntest::RecordingDraw wd;
    dim->worldDraw(&wd);
    EXPECT_EQ(lineHeights(wd, 1000), c.heights)
        << c.terminatorMode << " " << c.offsetOption << " " << c.textOffsetFlag;
  }
}

// A negative spacing: a size chain still lifts the line of a text that
// does not fit past that text (text height plus the text's own height);
// a location chain adds the spacing unchanged.
TEST_F(DimSegmentDraw, ANegativeSpacingStillLiftsASizeChain)
{
  const auto draw = [](bool location) {
    const auto edit = [](EDimension& r) {
      r.appendPoint(point(0, 0, 2));
      r.appendPoint(point(10, 0, 0, justified(2)));
      r.appendPoint(point(11, 0, 0, justified(2)));
      r.fixedPartForChange().geometryDistances[7] = -0.5;
    };
    OdSmartPtr<OdDgDimension> dim =
      location ? makeDimension<OdDgDimSingleLocation>(edit) : makeDimension<OdDgDimSizeArrow>(edit);
    dgntest::RecordingDraw wd;
    dim->worldDraw(&wd);
    return lineHeights(wd, 1000);
  };
  // Lifted by the stored text height 1 and the text's own height 1.
  EXPECT_EQ(draw(false), (std::set<long>{2000, 4000}));
  // Moved in by the spacing itself.
  EXPECT_EQ(draw(true), (std::set<long>{1500, 2000}));
}

TEST_F(DimSegmentDraw, OneSegmentAloneAndWitnessLines)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
    r.appendPoint(point(0, 0, 2));
    r.appendPoint(point(10, 0, 0, justified(2)));
    r.appendPoint(point(30, 2, 0, justified(2))); // off the line's side
  });
  dgntest::RecordingDraw all, one;
  dim->worldDraw(&all);
  drawDimSegment(dim.get(), &one, 1);
  std::vector<std::string> texts;
  for (const auto& p : one.drawn())
    if (p.kind == "text")
      texts.push_back(p.text);
  ASSERT_FALSE(texts.empty());
  for (const std::string& t : texts)
    EXPECT_EQ(t.find("10"), std::string::npos) << t;
  // Witness lines: from 0.5 past each point to 0.25 beyond the line; the
  // point above the line gets one pointing down to it.
  EXPECT_TRUE(hasLine(one, OdGePoint3d(10, 0.5, 0), OdGePoint3d(10, 2.25, 0)));
  EXPECT_FALSE(hasLine(one, OdGePoint3d(0, 0.5, 0), OdGePoint3d(0, 2.25, 0)));
  EXPECT_TRUE(hasLine(all, OdGePoint3d(0, 0.5, 0), OdGePoint3d(0, 2.25, 0)));
}

// The linear dimensions of the metric drawing show their values and place
// their texts on their segments.
TEST(DimSegmentDrawFiles, MetricLinearDimensionsShowTheirValues)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::multiset<std::string> values;
  int linear = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    if (path.substr(path.rfind('/') + 1) != "2dMetricGeneral.dgn")
      return;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      const OdUInt32 kind = dim->getKindTypeCode();
      if (kind < 1 || kind > 4)
        return;
      ++linear;
      dgntest::RecordingDraw wd;
      EXPECT_NO_THROW(dim->worldDraw(&wd));
      OdGeExtents3d range;
      const bool hasRange = dim->getGeomExtents(range) == eOk && range.isValidExtents();
      for (const auto& p : wd.drawn())
        if (p.kind == "text")
          values.insert(p.text);
      for (OdUInt32 key = 1; key < dim->getPointsCount(); ++key)
      {
        if (dim->findMeasuredText(key).isNull())
          continue;
        const OdGePoint3d o = getDimTextOrigin(dim, key);
        if (hasRange)
        {
          const double size = std::max(range.maxPoint().distanceTo(range.minPoint()), 1.0);
          EXPECT_LE(range.minPoint().x - o.x, size);
          EXPECT_LE(o.x - range.maxPoint().x, size);
        }
      }
    });
  });
  if (linear == 0)
    GTEST_SKIP() << "2dMetricGeneral.dgn not found";
  EXPECT_GT(linear, 0);
  for (const char* v : {"100", "200", "300"})
    EXPECT_GE(values.count(v), 1u) << v;
}

TEST_F(DimSegmentDraw, HorizontalTextBesideASlopedLineClearsIt)
{
  Segment s;
  s.dim = plainDimension([](EDimension& r) {
    r.setDimFlags(r.getDimFlags() | 1u << 10);
    r.fixedPartForChange().geometryDistances[2] = 0.5; // text lift
    r.setExtendedMode(2);                              // on the witness-line side
  });
  const double q = std::sqrt(0.5);
  s.geo.witnessDirection = OdGeVector3d(-q, q, 0);
  prepare(s, OdGePoint3d(10, 10, 0), 2.0, 1.0);
  s.geo.witnessDirection = OdGeVector3d(-q, q, 0);
  EXPECT_EQ(s.ctx.m_textPlacement, 2u);
  // At 45 degrees the line leaves the box through top and bottom.
  EXPECT_NEAR(s.ctx.m_textSpan, 1.5 / q, kTol);
  dgntest::RecordingDraw wd;
  s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
  ASSERT_EQ(s.text->origins.size(), 1u);
  // The middle of the line, back along it by sin(a) th/2, sideways by
  // cos(a) lift + (tw/2 + g) sin(a), then half the text width to the left.
  const OdGeVector3d u(q, q, 0), w(-q, q, 0);
  const double k = q * 0.5 + (1.0 + 0.25) * q;
  const OdGePoint3d expected = OdGePoint3d(5, 5, 0) - (q * 0.5) * u + k * w - OdGeVector3d(1, 0, 0);
  EXPECT_TRUE(near(s.text->origins[0], expected)) << s.text->origins[0].x << " " << s.text->origins[0].y;
  EXPECT_TRUE(s.text->directions[0].isEqualTo(OdGeVector3d::kXAxis));
}

TEST_F(DimSegmentDraw, HorizontalTextFitsWhereItsSpanLiesOnTheSegment)
{
  OdSmartPtr<OdDgDimension> dim = plainDimension();
  struct Case
  {
    double length, offset;
    OdUInt32 j;
    bool outside;
  } cases[] = {
    {10.0, 0.0, 0, false}, // room for span and two leaders
    {3.0, 0.0, 0, false},  // the span from 0 to 2.5 lies on the segment
    {3.0, 1.0, 0, true},   // moved along, it runs past the end
    {1.0, 0.0, 2, true},   // a justified text goes by the fit option
    {10.0, 0.0, 2, false},
  };
  for (const Case& c : cases)
  {
    const CDGDimensionPoint p = point(c.length, 0, c.offset, justified(c.j));
    EXPECT_EQ(dim->isTextOutside(dim->kindRecord(), OdGePoint3d::kOrigin, OdGePoint3d(c.length, 0, 0), p,
                                 OdGeVector3d::kZAxis, c.length, 2.0, 1.0),
              c.outside)
      << c.length << " " << c.offset << " " << c.j;
  }
}

TEST_F(DimSegmentDraw, TerminatorCodesAboveFourDrawNothing)
{
  OdSmartPtr<OdDgDimension> dim = plainDimension([](EDimension& r) {
    // first 0, left 6, right 1, joint 5
    r.setTemplateFlags(6u << 3 | 1u << 6 | 5u << 9);
  });
  OdUInt32 start = 9, end = 9;
  OdDgDimSegmentDrawer::getTerminatorTypes(dim->kindRecord(), true, true, start, end);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 1u);
}

TEST_F(DimSegmentDraw, WitnessLinesStartByTheWitnessOffset)
{
  // Point 1 lies 3 below the dimension line (point 0's offset 3); point 0
  // lies 3 below it as well.
  struct Case
  {
    double g;
    OdGePoint3d from;
  } cases[] = {
    {0.1, OdGePoint3d(10, 0.1, 0)},  // past the point
    {-0.1, OdGePoint3d(10, 2.9, 0)}, // before the foot, whatever the distance
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
      r.appendPoint(point(0, 0, 3));
      r.appendPoint(point(10, 0, 0, justified(2)));
      r.fixedPartForChange().geometryDistances[0] = c.g;
    });
    dgntest::RecordingDraw wd;
    dim->worldDraw(&wd);
    EXPECT_TRUE(hasLine(wd, c.from, OdGePoint3d(10, 3.25, 0))) << c.g;
  }
  // A point on the dimension line: its witness line runs along the
  // witness direction.
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimSizeArrow>([&](EDimension& r) {
    r.appendPoint(point(0, 0, 0));
    r.appendPoint(point(10, 0, 0, justified(2)));
  });
  dgntest::RecordingDraw wd;
  dim->worldDraw(&wd);
  EXPECT_TRUE(hasLine(wd, OdGePoint3d(0, 0.5, 0), OdGePoint3d(0, 0.25, 0)));
}

TEST_F(DimSegmentDraw, OffsetTextLeadersByChainType)
{
  struct Case
  {
    OdUInt32 chain;
    bool elbow;
    const char* kind; // what runs to the line's middle
  } cases[] = {{1, false, "polyline"}, {2, false, "ellipArc"}, {3, false, "nurbs"}, {1, true, "polyline"}};
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) {
      OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOptionOffset::createObject();
      o->setBits4to7(c.chain);
      o->setBits0to3(1); // an arrow at the leader's end
      o->setBit8(c.elbow);
      ASSERT_EQ(r.setOption(o.get()), eOk);
    });
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 0, 6.0, 3.0, s.geo);
    SCOPED_TRACE(testing::Message() << c.chain << " " << c.elbow);
    EXPECT_GE(wd.count(c.kind), 1u);
    // The text at its stored position 6, past the middle, its middle 3 off
    // the line; the leader leaves its near end, a margin before it.
    ASSERT_EQ(s.text->origins.size(), 1u);
    EXPECT_TRUE(near(s.text->origins[0], OdGePoint3d(6.25, 2.5, 0)));
    const OdGePoint3d a(6, 3, 0);
    if (c.elbow)
      EXPECT_TRUE(hasLine(wd, a, a - OdGeVector3d(1, 0, 0))); // one minimum leader back along the line
    if (c.chain == 1)
      EXPECT_TRUE(hasLine(wd, c.elbow ? a - OdGeVector3d(1, 0, 0) : a, OdGePoint3d(5, 0, 0)));
    // The arrow at the middle of the line.
    bool arrow = false;
    for (const auto& p : wd.drawn())
      arrow = arrow || (p.kind == "polyline" && p.points.size() >= 3 && near(p.points[1], OdGePoint3d(5, 0, 0)));
    EXPECT_TRUE(arrow);
  }
}

TEST_F(DimSegmentDraw, HorizontalTextAlongAHorizontalLineActsAsAligned)
{
  struct Case
  {
    bool lock; // bit 9: centred on the line
    double originY;
    bool broken;
  } cases[] = {{true, -0.5, true}, {false, 0.5, false}}; // lift 0.5 above the line
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) {
      r.setDimFlags((c.lock ? 1u << 9 : 0u) | 1u << 10);
      r.fixedPartForChange().geometryDistances[2] = 0.5;
    });
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u);
    EXPECT_NEAR(s.text->origins[0].x, (10 - 2.5) / 2 + 0.25, kTol) << c.lock;
    EXPECT_NEAR(s.text->origins[0].y, c.originY, kTol) << c.lock;
    EXPECT_EQ(hasLine(wd, OdGePoint3d(0, 0, 0), OdGePoint3d(3.75, 0, 0)), c.broken) << c.lock;
  }
}

TEST_F(DimSegmentDraw, DoubleUnitTextsAskForTheirSeparatorLine)
{
  struct Case
  {
    bool separator;
    bool wholeLine;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension();
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0, true);
    s.text->separator = c.separator;
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u);
    // A double-unit text keeps its origin on the line.
    const OdGePoint3d O = s.text->origins[0];
    EXPECT_NEAR(O.y, 0.0, kTol);
    EXPECT_EQ(hasLine(wd, O, O + OdGeVector3d(2, 0, 0)), c.separator);
    // Without a separator the line runs whole under the text.
    EXPECT_EQ(hasLine(wd, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)), c.wholeLine);
  }
}

// Text moved off the line by the offset option, for a justified point: its
// distance from the line is the text lift, the witness extension and a
// quarter of the text height, one text height more when the line reads
// backwards in the view, all of the record the segment is drawn from.
// Under an annotation scale that is the scaled copy, here twice the
// element's sizes (lift 1, extension 0.5, height 2, margin 0.5): o = 2, or
// 4 reversed. Along the line the text steps 0.3 o from the middle (5)
// towards its side and, when it comes before its leader, back by its span
// (2 + 2 * 0.5); a reversed line swaps the sides. Horizontal text along
// the line keeps the middle and, reversed, shifts by its width and two
// margins.
TEST_F(DimSegmentDraw, OffsetTextReadsTheRecordItIsDrawnFrom)
{
  Segment s;
  s.dim = plainDimension([](EDimension& r) { r.fixedPartForChange().geometryDistances[2] = 0.5; });
  prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
  EDimension scaled(s.dim->kindRecord());
  scaled.scaleSizes(2.0);
  ASSERT_NE(scaled.fixedPart().textHeight, s.dim->kindRecord().fixedPart().textHeight);
  s.ctx.init(s.dim.get(), &scaled, s.text, s.geo.start, s.geo.end, OdGeVector3d::kXAxis);
  ASSERT_NEAR(s.ctx.m_textSpan, 3.0, kTol);
  struct Case
  {
    OdUInt32 j;
    bool reversed;
    double o, p;
    bool startSide, beforeLeader;
    double z; // horizontal text along the line
  } cases[] = {
    {1, false, 2.0, 1.4, true, true, 0.0},  {4, false, 2.0, 5.6, false, false, 0.0},
    {1, true, 4.0, 6.2, false, false, 3.0}, {4, true, 4.0, 0.8, true, true, 3.0},
    {0, false, 2.0, 5.0, false, false, 0.0},
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis, z = OdGeVector3d::kZAxis;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "j " << c.j << (c.reversed ? " reversed" : ""));
    const OdGeVector3d u = c.reversed ? -x : x;
    OdDgDimTextOffsetSettings t;
    double p = 0.0, o = 0.0;
    s.ctx.placeOffsetText(scaled, u, x, z, c.j, 5.0, t, p, o);
    EXPECT_NEAR(o, c.o, kTol);
    EXPECT_NEAR(p, c.p, kTol);
    EXPECT_EQ(t.textOnStartSide, c.startSide);
    EXPECT_EQ(t.textBeforeLeader, c.beforeLeader);

    OdDgDimTextOffsetSettings th;
    double hp = 0.0, ho = 0.0, hz = 7.0;
    s.ctx.placeOffsetTextHorizontal(scaled, u, y, x, z, 5.0, true, th, hp, ho, hz);
    EXPECT_NEAR(ho, c.o, kTol);
    EXPECT_NEAR(hp, 5.0, kTol);
    EXPECT_NEAR(hz, c.z, kTol);
  }
}

// Text lifted off the line and placed before the start, the terminators
// outside: the start's leader runs under the text to its far end, whether
// the text reads along the line or backwards.
TEST_F(DimSegmentDraw, StartLeaderReachesTheFarEndOfTextBeforeTheStart)
{
  for (double direction : {1.0, -1.0})
  {
    SCOPED_TRACE(direction);
    Segment s;
    s.dim = plainDimension([](EDimension& r) { r.setExtendedMode(2); });
    prepare(s, OdGePoint3d(direction, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 0, -4.0, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u);
    const OdGePoint3d O = s.text->origins[0];
    const OdGeVector3d X = s.text->directions[0];
    // The edge of the text box farther from the start.
    const double a = O.x, b = (O + 2.0 * X).x;
    const double far = std::fabs(a) > std::fabs(b) ? a : b;
    EXPECT_NEAR(far, -3.75 * direction, kTol);
    EXPECT_TRUE(hasLine(wd, OdGePoint3d::kOrigin, OdGePoint3d(far, 0, 0)));
    // Nothing runs on past the text.
    for (const auto& l : lines(wd))
    {
      EXPECT_LE(std::fabs(l.first.x), std::fabs(far) + kTol);
      EXPECT_LE(std::fabs(l.second.x), std::fabs(far) + kTol);
    }
  }
}

// The record's centred-text shift moves a centred text along its y
// direction by that fraction of the text height; without one the text's
// middle is on the line.
TEST_F(DimSegmentDraw, CentredTextShiftsByTheRecordsFactor)
{
  struct Case
  {
    double factor, originY;
  } cases[] = {{0.0, -0.5}, {0.4, -0.5 + 0.4 * 1.0}, {-0.25, -0.5 - 0.25 * 1.0}};
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) { r.setCentredTextShift(c.factor); });
    EXPECT_DOUBLE_EQ(s.dim->kindRecord().getCentredTextShift(), c.factor);
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 2, 0.0, 0.0, s.geo);
    ASSERT_EQ(s.text->origins.size(), 1u) << c.factor;
    EXPECT_NEAR(s.text->origins[0].y, c.originY, kTol) << c.factor;
  }
}

// An offset text's elbow is the record's own elbow length when it has one
// (storage units, / 1e10 for a dimension in no model), else the minimum
// leader; a cleared elbow length goes back to the minimum leader.
TEST_F(DimSegmentDraw, OffsetElbowTakesTheRecordsElbowLength)
{
  struct Case
  {
    double stored; // < 0: none
    double elbow;
  } cases[] = {{-1.0, 1.0}, {2.5e10, 2.5}, {0.0, 0.0}};
  for (const Case& c : cases)
  {
    Segment s;
    s.dim = plainDimension([&](EDimension& r) {
      OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOptionOffset::createObject();
      o->setBits4to7(1);
      o->setBit8(true);
      ASSERT_EQ(r.setOption(o.get()), eOk);
      if (c.stored >= 0)
        r.setStoredElbowLength(c.stored);
    });
    EXPECT_EQ(s.dim->kindRecord().hasElbowLength(), c.stored >= 0);
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    OdDgDimTextOffsetSettings t;
    s.ctx.readTextOffsetSettings(s.dim->kindRecord(), true, t);
    EXPECT_DOUBLE_EQ(t.elbowLength, c.elbow) << c.stored;
    dgntest::RecordingDraw wd;
    s.ctx.draw(s.dim.get(), &s.dim->kindRecord(), &wd, s.holder, 0, 6.0, 3.0, s.geo);
    const OdGePoint3d a(6, 3, 0);
    if (c.elbow > 0)
      EXPECT_TRUE(hasLine(wd, a, a - OdGeVector3d(c.elbow, 0, 0))) << c.stored;
    EXPECT_TRUE(hasLine(wd, a - OdGeVector3d(c.elbow, 0, 0), OdGePoint3d(5, 0, 0))) << c.stored;
  }
  EDimension r;
  r.setStoredElbowLength(3.0);
  r.setStoredElbowLength(-1.0); // refused
  EXPECT_DOUBLE_EQ(r.getStoredElbowLength(), 3.0);
  r.clearElbowLength();
  EXPECT_FALSE(r.hasElbowLength());
  EXPECT_DOUBLE_EQ(r.getStoredElbowLength(), 0.0);
}

// The offset fit value set on the element is the one the segment drawing
// and the export extension read.
TEST_F(DimSegmentDraw, OffsetFitValueOfTheElementReachesTheDrawing)
{
  Segment s;
  s.dim = plainDimension([&](EDimension& r) {
    OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOptionOffset::createObject();
    o->setBits4to7(1);
    ASSERT_EQ(r.setOption(o.get()), eOk);
  });
  OdRxObjectPtr x(s.dim->queryX(OdDgDimensionExportPE::desc()), kOdRxAttach);
  const OdDgDimensionExportPE* pe = x.isNull() ? nullptr : static_cast<const OdDgDimensionExportPE*>(x.get());
  ASSERT_TRUE(pe);
  for (const bool value : {true, false})
  {
    setDimOffsetFitValue(s.dim.get(), value);
    prepare(s, OdGePoint3d(10, 0, 0), 2.0, 1.0);
    OdDgDimTextOffsetSettings t;
    s.ctx.readTextOffsetSettings(s.dim->kindRecord(), true, t);
    EXPECT_EQ(t.offsetByRecord, value);
    EXPECT_EQ(t.offsetActive, value);
    EXPECT_EQ(pe->getFitWordBit8(s.dim.get()), value);
  }
}
