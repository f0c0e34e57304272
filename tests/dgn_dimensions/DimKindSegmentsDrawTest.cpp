// The radial and diameter kinds hand their dimension line to the segment
// drawing context: the text's place along the line by point 0's
// justification, the fit of text and terminators, the line cut around the
// text, the terminators of a single segment and the vertical-text layout's
// inner-line switch. The radius kinds keep their text at the leader's end;
// the ordinate, note and label-line kinds place their texts themselves,
// whatever the settings the segment context reads.
#include <gtest/gtest.h>

#include "DimensionDrawSetUp.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTemplate.h"
#include "module/DgModule.h"

namespace
{
using dgntest::DrawnPrimitive;

using dimdraw::BoxText;

CDGDimensionPoint point(double x, double y, double z = 0.0, OdUInt16 flags = 0, double offset = 0.0)
{
  return dimdraw::flaggedPoint(x, y, z, flags, offset);
}

// Justification codes in the point flag word (bits 6-7).
constexpr OdUInt16 kLeft = 1u << 6, kRight = 3u << 6;
constexpr OdUInt32 kPlacementLock = 1u << 9;

// Terminator fields of the template word: first, left, right, joint.
OdUInt32 terminators(OdUInt32 first, OdUInt32 left, OdUInt32 right, OdUInt32 joint)
{
  return first | left << 3 | right << 6 | joint << 9;
}

// Character width 0.5, text lift and margin 0.25, minimum leader 1,
// terminators 1 by 0.5; arrows at both ends, the text centred on the line
// (placement 0, kept as flag bit 9), fit option 0, no other flag bits.
template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::vector<CDGDimensionPoint>& points,
                                                                const std::function<void(EDimension&)>& edit)
{
  // Witness offset and extension, text lift and margin, minimum leader,
  // terminator width and height, centre mark size.
  const dimdraw::DimensionSizes sizes{
      1.0, 0.5, {{0, 0.5}, {1, 0.25}, {2, 0.25}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}, {8, 0.5}}, false};
  return dimdraw::makeDimension<Kind>(
      sizes,
      [&](EDimension& r) {
        r.setDimFlags(0);
        r.setTemplateFlags(terminators(0, 1, 1, 0));
        r.setExtendedMode(0);
        r.setInfoCode3(0);
        for (const CDGDimensionPoint& p : points)
          EXPECT_EQ(r.appendPoint(p), eOk);
      },
      edit);
}

// A text of 4 by 1 cached under `key` for the plain drawing's scale.
BoxText* cacheText(const OdDgDimension& dim, OdUInt32 key, double w = 4.0, double h = 1.0)
{
  BoxText* text = new BoxText(w, h);
  dim.setTextLayout(OdDgDimTextDrawHolder(text), key, 1.0);
  return text;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }
bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9) { return (a - b).length() <= tol; }

bool samePrimitive(const DrawnPrimitive& a, const DrawnPrimitive& b)
{
  if (a.kind != b.kind || a.points.size() != b.points.size())
    return false;
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (!near(a.points[i], b.points[i]))
      return false;
  return true;
}

// Whether the drawing holds the primitives of `expected`, in their order,
// one after the other.
bool holdsInOrder(const dgntest::KeepingDraw& wd, const dgntest::KeepingDraw& expected)
{
  const auto& all = wd.drawn();
  const auto& want = expected.drawn();
  if (want.empty())
    return true;
  for (std::size_t i = 0; i + want.size() <= all.size(); ++i)
  {
    bool same = true;
    for (std::size_t k = 0; k < want.size() && same; ++k)
      same = samePrimitive(all[i + k], want[k]);
    if (same)
      return true;
  }
  return false;
}

struct Terminator
{
  OdUInt32 kind;
  OdGePoint3d at;
  OdGeVector3d dir;
};

// Whether `dim` drew each terminator as the terminator drawing draws it.
void expectTerminators(const OdDgDimension& dim, const dgntest::KeepingDraw& wd, const std::vector<Terminator>& ts)
{
  for (const Terminator& t : ts)
  {
    dgntest::KeepingDraw one;
    dim.drawTerminator(dim.kindRecord(), &one, t.kind, t.at, t.dir, 1.0, 0.5, OdGeVector3d::kZAxis);
    ASSERT_FALSE(one.drawn().empty()) << t.kind;
    EXPECT_TRUE(holdsInOrder(wd, one)) << "terminator " << t.kind << " at " << t.at.x << "," << t.at.y << " along "
                                       << t.dir.x << "," << t.dir.y;
  }
}

bool hasLine(const dgntest::KeepingDraw& wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == "polyline" && p.points.size() == 2 &&
        ((near(p.points[0], a) && near(p.points[1], b)) || (near(p.points[0], b) && near(p.points[1], a))))
      return true;
  return false;
}

// The two-point lines lying on the line through `a` along `u`.
std::size_t linesOn(const dgntest::KeepingDraw& wd, const OdGePoint3d& a, const OdGeVector3d& u)
{
  std::size_t n = 0;
  for (const DrawnPrimitive& p : wd.drawn())
    if (p.kind == "polyline" && p.points.size() == 2 && (p.points[0] - a).crossProduct(u).length() < 1e-9 &&
        (p.points[1] - a).crossProduct(u).length() < 1e-9)
      ++n;
  return n;
}

class KindSegmentsDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// A diameter whose text point lies inside the circle: one line through the
// centre, from C - r d to C + r d, its text of 4 by 1 placed by the
// segment context. With S = 4 + 2 * 0.25 the span: justification 2 (what
// point 0's 0 stands for) starts it at (L - S) / 2, 1 at three character
// widths, 4 at L - 3 w - S; the origin lies a margin further, centred on
// the line (placement 0) or lifted above it (placement 1), and the line is
// cut around the text's box less the margin. A circle too small for the
// text puts it before the start, d + S back, and turns the terminators out
// on leaders of the minimum length.
TEST_F(KindSegmentsDraw, DiameterThroughTheCentrePlacesItsTextOnTheLine)
{
  struct Case
  {
    const char* name;
    double r;
    OdUInt16 flags0;
    OdUInt32 placement;
    OdGePoint3d origin;
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
    std::vector<Terminator> terms;
    bool inside;
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis;
  const Case cases[] = {
    {"centred", 10, 0, 0, {-2, -0.5, 0},
     {{{-10, 0, 0}, {-2.25, 0, 0}}, {{10, 0, 0}, {2.25, 0, 0}}},
     {{1, {-10, 0, 0}, x}, {1, {10, 0, 0}, -x}}, true},
    {"left", 10, kLeft, 0, {-8.25, -0.5, 0},
     {{{-10, 0, 0}, {-8.5, 0, 0}}, {{10, 0, 0}, {-4, 0, 0}}},
     {{1, {-10, 0, 0}, x}, {1, {10, 0, 0}, -x}}, true},
    {"right", 10, kRight, 0, {4.25, -0.5, 0},
     {{{-10, 0, 0}, {4, 0, 0}}, {{10, 0, 0}, {8.5, 0, 0}}},
     {{1, {-10, 0, 0}, x}, {1, {10, 0, 0}, -x}}, true},
    // Above the line the box does not meet it: the line runs whole.
    {"above", 10, 0, 1, {-2, 0.25, 0}, {{{-10, 0, 0}, {10, 0, 0}}},
     {{1, {-10, 0, 0}, x}, {1, {10, 0, 0}, -x}}, true},
    {"too small", 2, 0, 0, {-7.25, -0.5, 0},
     {{{-2, 0, 0}, {-3, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}},
     {{1, {-2, 0, 0}, -x}, {1, {2, 0, 0}, x}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimDiameter>(
      {point(0, 0, 0, c.flags0), point(c.r, 0), point(c.r / 3, 0)},
      [&](EDimension& r) { r.setExtendedMode(c.placement); });
    BoxText* text = cacheText(*dim, 0);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_EQ(text->origins.size(), 1u);
    EXPECT_TRUE(near(text->origins[0], c.origin)) << text->origins[0].x << " " << text->origins[0].y;
    EXPECT_TRUE(near(text->directions[0], x));
    EXPECT_TRUE(near(getDimTextOrigin(dim.get(), 0), c.origin));
    EXPECT_EQ(getDimTextFlag(dim.get(), 0), c.inside);
    for (const auto& l : c.lines)
      EXPECT_TRUE(hasLine(wd, l.first, l.second)) << l.first.x << " to " << l.second.x;
    if (c.inside)
    {
      EXPECT_EQ(linesOn(wd, OdGePoint3d::kOrigin, x), c.lines.size()) << "no other line along the diameter";
    }
    expectTerminators(*dim, wd, c.terms);
  }
}

// The radius kinds never go through the segment context: with the same
// points the radius (mode 0, inside flag clear) draws its leader from the
// circle to the text point, one terminator on the circle pointing back
// along -d, and its text at the leader's end. The leader reads backwards
// (towards -x), so the text reads along +x from the end less its width and
// the margin; lifted above it (placement 1) it moves back by its width,
// centred (the placement lock) it moves down by half its height.
TEST_F(KindSegmentsDraw, RadiusKeepsItsTextAtTheLeadersEnd)
{
  struct Case
  {
    OdUInt32 flags;
    OdGePoint3d origin;
  };
  const Case cases[] = {{0, {2.75, 0.25, 0}}, {kPlacementLock, {-1.25, -0.5, 0}}};
  for (int kind = 0; kind < 2; ++kind)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " flags " << c.flags);
      const std::vector<CDGDimensionPoint> pts = {point(0, 0), point(10, 0), point(3, 0)};
      const auto edit = [&](EDimension& r) { r.setDimFlags(c.flags); };
      OdSmartPtr<OdDgDimension> dim = kind == 0 ? makeDimension<OdDgDimRadius>(pts, edit)
                                                : makeDimension<OdDgDimRadiusExtended>(pts, edit);
      BoxText* text = cacheText(*dim, 0);
      dgntest::KeepingDraw wd;
      EXPECT_TRUE(dim->worldDraw(&wd));
      ASSERT_EQ(text->origins.size(), 1u);
      EXPECT_TRUE(near(text->origins[0], c.origin)) << text->origins[0].x << " " << text->origins[0].y;
      EXPECT_TRUE(near(text->directions[0], OdGeVector3d::kXAxis));
      EXPECT_TRUE(hasLine(wd, OdGePoint3d(10, 0, 0), OdGePoint3d(3, 0, 0)));
      EXPECT_FALSE(hasLine(wd, OdGePoint3d(-10, 0, 0), OdGePoint3d(10, 0, 0)));
      expectTerminators(*dim, wd, {{1, {10, 0, 0}, -OdGeVector3d::kXAxis}});
    }
}

// The diameter drawn like a linear dimension, and seen from the side: the
// text of 4 by 1 centred on the dimension line, cut out of it. A line
// running down the view (u = -y, at pi/2 from the view's x axis and turned
// counter-clockwise onto it) reads backwards: the text reads up it from
// its far end and its box lies to the line's left in the view.
TEST_F(KindSegmentsDraw, DiameterViewsCentreTheirTextOnTheDimensionLine)
{
  struct Case
  {
    const char* name;
    bool parallel;
    OdGePoint3d p2;
    OdGePoint3d q1, q2, origin;
    OdGeVector3d direction;
    OdGePoint3d cut1, cut2; // where the line stops short of the text, from q1 and from q2
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  const Case cases[] = {
    {"parallel above", true, {2, 8, 0}, {-5, 8, 0}, {5, 8, 0}, {-2, 7.5, 0}, x, {-2.25, 8, 0}, {2.25, 8, 0}},
    {"parallel beside", true, {8, 2, 0}, {8, 5, 0}, {8, -5, 0}, {8.5, -2, 0}, y, {8, 2.25, 0}, {8, -2.25, 0}},
    {"side view", false, {0, 3, 6}, {0, 4, 6}, {0, -4, 6}, {0.5, -2, 6}, y, {0, 2.25, 6}, {0, -2.25, 6}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<CDGDimensionPoint> pts = {point(0, 0), point(c.parallel ? 5 : 4, 0),
                                                point(c.p2.x, c.p2.y, c.p2.z)};
    // Projection mode 1, the text centred on the line.
    const auto edit = [](EDimension& r) { r.setDimFlags(1u << 12 | kPlacementLock); };
    OdSmartPtr<OdDgDimension> dim = c.parallel ? makeDimension<OdDgDimDiameterParallel>(pts, edit)
                                               : makeDimension<OdDgDimDiameterPerpendicular>(pts, edit);
    BoxText* text = cacheText(*dim, 0);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_EQ(text->origins.size(), 1u);
    EXPECT_TRUE(near(text->origins[0], c.origin)) << text->origins[0].x << " " << text->origins[0].y;
    EXPECT_TRUE(near(text->directions[0], c.direction));
    EXPECT_TRUE(getDimTextFlag(dim.get(), 0));
    EXPECT_TRUE(hasLine(wd, c.q1, c.cut1));
    EXPECT_TRUE(hasLine(wd, c.q2, c.cut2));
    EXPECT_EQ(linesOn(wd, c.q1, c.q2 - c.q1), 2u);
    const OdGeVector3d u = (c.q2 - c.q1).normal();
    expectTerminators(*dim, wd, {{1, c.q1, u}, {1, c.q2, -u}});
  }
}

// The diameter kinds draw one segment that nothing continues and that is
// not the first of a chain: its start takes the left terminator, or the
// joint terminator when that is set, never the first terminator; its end
// takes the right one. Through the centre the same holds.
TEST_F(KindSegmentsDraw, ASingleSegmentTakesTheLeftOrJointAndTheRightTerminator)
{
  struct Case
  {
    OdUInt32 first, left, right, joint;
    OdUInt32 start, end;
  };
  const Case cases[] = {
    {3, 2, 1, 0, 2, 1},
    {3, 2, 1, 4, 4, 1},
    {0, 3, 4, 0, 3, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.first << c.left << c.right << c.joint);
    OdSmartPtr<OdDgDimension> dim =
      makeDimension<OdDgDimDiameterParallel>({point(0, 0), point(5, 0), point(2, 8)}, [&](EDimension& r) {
        r.setDimFlags(1u << 12);
        r.setTemplateFlags(terminators(c.first, c.left, c.right, c.joint));
      });
    cacheText(*dim, 0);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    expectTerminators(*dim, wd,
                      {{c.start, {-5, 8, 0}, OdGeVector3d::kXAxis}, {c.end, {5, 8, 0}, -OdGeVector3d::kXAxis}});

    // The line through the centre: the first field is the radial mode
    // there (0), so only left, joint and right are varied.
    if (c.first != 0)
      continue;
    OdSmartPtr<OdDgDimension> through =
      makeDimension<OdDgDimDiameter>({point(0, 0), point(10, 0), point(3, 0)}, [&](EDimension& r) {
        r.setTemplateFlags(terminators(0, c.left, c.right, c.joint));
      });
    cacheText(*through, 0);
    dgntest::KeepingDraw wd2;
    EXPECT_TRUE(through->worldDraw(&wd2));
    expectTerminators(*through, wd2,
                      {{c.start, {-10, 0, 0}, OdGeVector3d::kXAxis}, {c.end, {10, 0, 0}, -OdGeVector3d::kXAxis}});
  }
}

// Text turned along the witness lines (text location 1) with fit option 1:
// the radial drawing hands its line over without the inner-line switch,
// which reads the option as 2 and draws the line first with the
// terminators inside; the diameter-parallel kind hands it over with the
// switch, which draws the line anyway with the terminators turned out on
// leaders. Either way the text stands at the middle of the line, half a
// character width plus the witness extension beside it, reading along the
// witness direction; lifted (placement 1) it moves the text lift across
// the witness direction, to the text's left.
TEST_F(KindSegmentsDraw, VerticalTextAndTheInnerLineSwitch)
{
  const auto edit = [](OdUInt32 dimFlags) {
    return [dimFlags](EDimension& r) {
      r.setDimFlags(dimFlags);
      r.setTemplateFlags(r.getTemplateFlags() | (1u << 24));
      r.setInfoCode3(1);
    };
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  {
    SCOPED_TRACE("through the centre");
    OdSmartPtr<OdDgDimension> dim =
      makeDimension<OdDgDimDiameter>({point(0, 0), point(10, 0), point(3, 0)}, edit(0)); // placement 1
    BoxText* text = cacheText(*dim, 0);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_EQ(text->origins.size(), 1u);
    EXPECT_TRUE(near(text->origins[0], OdGePoint3d(-0.25, 0.5, 0))) << text->origins[0].x << " " << text->origins[0].y;
    EXPECT_TRUE(near(text->directions[0], y));
    EXPECT_TRUE(hasLine(wd, OdGePoint3d(-10, 0, 0), OdGePoint3d(10, 0, 0)));
    EXPECT_FALSE(hasLine(wd, OdGePoint3d(-10, 0, 0), OdGePoint3d(-11, 0, 0)));
    expectTerminators(*dim, wd, {{1, {-10, 0, 0}, x}, {1, {10, 0, 0}, -x}});
  }
  {
    SCOPED_TRACE("parallel");
    OdSmartPtr<OdDgDimension> dim =
      makeDimension<OdDgDimDiameterParallel>({point(0, 0), point(5, 0), point(2, 8)},
                                             edit(1u << 12 | kPlacementLock)); // placement 0
    BoxText* text = cacheText(*dim, 0);
    dgntest::KeepingDraw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    ASSERT_EQ(text->origins.size(), 1u);
    EXPECT_TRUE(near(text->origins[0], OdGePoint3d(0, 8.5, 0))) << text->origins[0].x << " " << text->origins[0].y;
    EXPECT_TRUE(near(text->directions[0], y));
    EXPECT_TRUE(hasLine(wd, OdGePoint3d(-5, 8, 0), OdGePoint3d(5, 8, 0)));
    EXPECT_TRUE(hasLine(wd, OdGePoint3d(-5, 8, 0), OdGePoint3d(-6, 8, 0)));
    EXPECT_TRUE(hasLine(wd, OdGePoint3d(5, 8, 0), OdGePoint3d(6, 8, 0)));
    expectTerminators(*dim, wd, {{1, {-5, 8, 0}, -x}, {1, {5, 8, 0}, x}});
  }
}

// The ordinate, note and label-line kinds place their texts themselves, at
// the places of their own drawings, and read none of the settings of the
// segment context: text location, fit option (for the label line that
// field is its mode) and terminator mode leave what they draw as it is;
// so does the horizontal-text flag, which the note reads only to choose an
// elbow mode and length it holds here already.
TEST_F(KindSegmentsDraw, LeaderKindsPlaceTheirTextsThemselves)
{
  struct Kind
  {
    const char* name;
    std::function<OdSmartPtr<OdDgDimension>(const std::function<void(EDimension&)>&)> make;
    std::vector<OdUInt32> keys;
    std::vector<OdGePoint3d> origins; // by key, as each kind's drawing places them
  };
  const std::vector<Kind> kinds = {
    // Leaders of offset 2 from x = 0.5 to 1.75; the texts start at x = 2,
    // centred on the leader lines (flag bit 9, which the centred placement
    // sets, is the ordinate's vertical centring).
    {"ordinate",
     [](const std::function<void(EDimension&)>& e) {
       return makeDimension<OdDgDimOrdinate>({point(0, 0, 0, 0, 2), point(0, 3, 0, 0, 2)}, e);
     },
     {0, 1},
     {{2, -0.5, 0}, {2, 2.5, 0}}},
    // Elbow 2 along +x, text gap 0.5, centred on the elbow line.
    {"note",
     [](const std::function<void(EDimension&)>& e) {
       OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>({point(0, 0), point(10, 5)}, [&](EDimension& r) {
         e(r);
         r.setDimFlags(r.getDimFlags() | kPlacementLock);
       });
       dimdraw::setNoteElbow(*dim, 2.0, 0.5);
       return dim;
     },
     {0},
     {{12.5, 4.5, 0}}},
    // Mode 0 about o0 = 5: the length text (4 wide) above, the angle text
    // below by the lift and the text height.
    {"label line",
     [](const std::function<void(EDimension&)>& e) {
       return makeDimension<OdDgDimLabelLine>({point(0, 0, 0, 0, 5), point(10, 0)}, e);
     },
     {0, 1},
     {{3, 0.25, 0}, {3, -1.25, 0}}},
  };
  struct Setting
  {
    std::function<void(EDimension&)> edit;
    // The label line keeps its mode where the fit option is stored.
    bool fitField = false;
  };
  const std::vector<Setting> settings = {
    {[](EDimension&) {}},
    {[](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 24)); }},
    {[](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (2u << 24)); }},
    {[](EDimension& r) { r.setInfoCode3(3); }, true},
    {[](EDimension& r) { r.setInfoCode3(7); }, true},
    {[](EDimension& r) { r.setDimFlags(r.getDimFlags() | (1u << 21)); }},
    {[](EDimension& r) { r.setDimFlags(r.getDimFlags() | (1u << 10)); }},
  };
  for (const Kind& k : kinds)
  {
    SCOPED_TRACE(k.name);
    std::vector<DrawnPrimitive> first;
    for (std::size_t s = 0; s < settings.size(); ++s)
    {
      SCOPED_TRACE(s);
      if (settings[s].fitField && std::string(k.name) == "label line")
        continue;
      OdSmartPtr<OdDgDimension> dim = k.make(settings[s].edit);
      std::vector<BoxText*> texts;
      for (OdUInt32 key : k.keys)
        texts.push_back(cacheText(*dim, key));
      dgntest::KeepingDraw wd;
      EXPECT_TRUE(dim->worldDraw(&wd));
      for (std::size_t i = 0; i < texts.size(); ++i)
      {
        ASSERT_EQ(texts[i]->origins.size(), 1u) << "key " << k.keys[i];
        ASSERT_TRUE(near(texts[i]->origins[0], k.origins[i]))
          << "key " << k.keys[i] << ": " << texts[i]->origins[0].x << " " << texts[i]->origins[0].y;
        EXPECT_TRUE(near(texts[i]->directions[0], OdGeVector3d::kXAxis));
      }
      if (s == 0)
      {
        first = wd.drawn();
        continue;
      }
      ASSERT_EQ(wd.drawn().size(), first.size());
      for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(samePrimitive(wd.drawn()[i], first[i])) << i << " " << first[i].kind;
    }
  }
}
