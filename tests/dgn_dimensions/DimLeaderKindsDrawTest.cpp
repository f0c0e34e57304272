// The drawing of the note, label-line and ordinate kinds: where their
// leaders, elbows and texts go, which texts they show, and the real
// drawings' notes, label lines and ordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgModelUnits.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "OdGeMatrix3d.h"

namespace
{
constexpr double kTol = 1e-9;
constexpr double kPi = 3.14159265358979323846;

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }
bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9) { return (a - b).length() <= tol; }

// A recording draw that also keeps each text's direction (in `normal`).
class Draw : public OdGiWorldDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      drawn.back().normal = direction;
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double h,
              double w, double oblique, const OdString& msg) override
    {
      RecordingGeometry::text(position, normal, direction, h, w, oblique, msg);
      drawn.back().normal = direction;
      for (int i = 0; i < msg.getLength(); ++i)
        drawn.back().text += static_cast<char>(msg[i]);
    }
  };
  Draw() { geo.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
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
};

// A text layout of a fixed size that only notes where it is drawn.
struct Placed
{
  int id = 0;
  OdGePoint3d origin;
  OdGeVector3d direction;
};
class FixedLayout : public OdDgDimTextDraw
{
public:
  FixedLayout(int id, double width, double height, std::vector<Placed>* log)
      : m_id(id), m_width(width), m_height(height), m_log(log)
  {
  }
  void setupTexts(const OdDgDimension&, const EDimension&) override {}
  bool computeTexts(const OdDgDimension&, const EDimension*, OdGiWorldDraw*, OdUInt32, double, double) override
  {
    return true;
  }
  bool draw(const OdDgDimension&, OdGiWorldDraw*, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d) const override
  {
    m_log->push_back({m_id, origin, direction});
    return true;
  }
  OdGeExtents3d getExtents() const override
  {
    return OdGeExtents3d(OdGePoint3d::kOrigin, OdGePoint3d(m_width, m_height, 0));
  }
  double getRightEdge(bool) const override { return m_width; }
  double getHeight(bool) const override { return m_height; }
  OdInt32 getLayoutKind() const override { return kDgDimSimpleOneUnitText; }
  bool isDualUnit() const override { return dual; }
  bool dual = false;

private:
  int m_id;
  double m_width, m_height;
  std::vector<Placed>* m_log;
};

CDGDimensionPoint point(double x, double y, double offset = 0.0, double textOffset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  p.setSecondOffset(textOffset);
  return p;
}

const dimdraw::DimensionSizes kSizes{1.0, 0.5, {{0, 0.5}, {2, 0.25}, {3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}}};

template <class Kind> OdSmartPtr<OdDgDimension> makeDimension(const std::vector<CDGDimensionPoint>& points,
                                                                const std::function<void(EDimension&)>& edit)
{
  const auto appendPoints = [&](EDimension& r) {
    for (const CDGDimensionPoint& p : points)
      EXPECT_EQ(r.appendPoint(p), eOk);
  };
  return dimdraw::makeDimension<Kind>(kSizes, appendPoints, edit, dimdraw::keepTrailingZeros);
}

void cache(const OdDgDimension& dim, OdUInt32 key, double width, double height, std::vector<Placed>& log)
{
  dim.setTextLayout(OdDgDimTextDrawHolder(new FixedLayout(static_cast<int>(key), width, height, &log)), key, 1.0);
}

std::string valueText(const OdDgDimension& dim, OdUInt32 key)
{
  const OdDgDimTextDrawHolder layout = dim.getTextLayout(key, 1.0);
  OdString t;
  if (const auto* one = dynamic_cast<const OdDgDimSimpleOneUnitTextImpl*>(layout.get()))
    t = one->valueBlock().getSingleLineText();
  else if (const auto* angle = dynamic_cast<const OdDgDimSimpleAngularTextImpl*>(layout.get()))
    t = angle->angleBlock().getText();
  else if (const auto* note = dynamic_cast<const OdDgDimNoteTextImpl*>(layout.get()))
    t = note->noteBlock().text;
  else
    return "<none>";
  std::string s;
  for (int i = 0; i < t.getLength(); ++i)
    s += static_cast<char>(t[i]);
  return s;
}

class LeaderKindsDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The label line's two texts, by mode, for the line read forwards and
// backwards: the length text (width 2) and the angle text (width 3).
TEST_F(LeaderKindsDraw, LabelLineArrangesItsTwoTexts)
{
  struct Case
  {
    const char* name;
    bool backwards;
    OdUInt32 mode;
    bool lengthShown, angleShown;
    OdGePoint3d length, angle;
  };
  const Case cases[] = {
    {"mode 0", false, 0, true, true, {4, 0.25, 0}, {3.5, -1.25, 0}},
    {"mode 0 backwards", true, 0, true, true, {4, 0.25, 0}, {3.5, -1.25, 0}},
    {"mode 1", false, 1, true, true, {4, -1.25, 0}, {3.5, 0.25, 0}},
    {"mode 2", false, 2, true, false, {4, 0.25, 0}, {}},
    {"mode 3", false, 3, false, true, {}, {3.5, 0.25, 0}},
    {"mode 4", false, 4, true, false, {4, -1.25, 0}, {}},
    {"mode 5", false, 5, false, true, {}, {3.5, -1.25, 0}},
    {"mode 6", false, 6, true, true, {2, 0.25, 0}, {5, 0.25, 0}},
    {"mode 6 backwards", true, 6, true, true, {2, 0.25, 0}, {5, 0.25, 0}},
    {"mode 7", false, 7, true, true, {2, -1.25, 0}, {5, -1.25, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<CDGDimensionPoint> pts =
      c.backwards ? std::vector<CDGDimensionPoint>{point(10, 0, 5), point(0, 0)}
                  : std::vector<CDGDimensionPoint>{point(0, 0, 5), point(10, 0)};
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimLabelLine>(pts, [](EDimension&) {});
    OdDgDimToolLabelLine* tool = dynamic_cast<OdDgDimToolLabelLine*>(dim.get());
    ASSERT_NE(tool, nullptr);
    tool->setLabelLineMode(c.mode);
    std::vector<Placed> log;
    cache(*dim, 0, 2.0, 1.0, log);
    cache(*dim, 1, 3.0, 1.0, log);
    Draw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    EXPECT_TRUE(wd.of("polyline").empty()) << "a label line draws no line";
    ASSERT_EQ(log.size(), static_cast<std::size_t>(c.lengthShown) + static_cast<std::size_t>(c.angleShown));
    std::size_t i = 0;
    if (c.lengthShown)
    {
      EXPECT_EQ(log[i].id, 0) << "the length text comes first";
      EXPECT_TRUE(near(log[i].origin, c.length)) << log[i].origin.x << " " << log[i].origin.y;
      EXPECT_TRUE(near(log[i].direction, OdGeVector3d::kXAxis));
      ++i;
    }
    if (c.angleShown)
    {
      EXPECT_EQ(log[i].id, 1);
      EXPECT_TRUE(near(log[i].origin, c.angle)) << log[i].origin.x << " " << log[i].origin.y;
      EXPECT_TRUE(near(log[i].direction, OdGeVector3d::kXAxis));
    }
  }
}

// Without cached texts the label line makes them: the length under key 0,
// the angle (from the view's x axis, about the normal) under key 1.
TEST_F(LeaderKindsDraw, LabelLineShowsLengthAndAngle)
{
  struct Case
  {
    OdGePoint3d from, to;
    const char* length;
    const char* angle;
  };
  const Case cases[] = {
    {{0, 0, 0}, {10, 0, 0}, "10.00", "0%%d"},
    {{10, 0, 0}, {0, 0, 0}, "10.00", "180%%d"},
    {{0, 0, 0}, {0, -4, 0}, "4.00", "270%%d"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.length);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimLabelLine>(
      {point(c.from.x, c.from.y), point(c.to.x, c.to.y)}, [](EDimension&) {});
    Draw wd;
    EXPECT_NO_THROW(dim->worldDraw(&wd));
    EXPECT_EQ(valueText(*dim, 0), c.length);
    EXPECT_EQ(valueText(*dim, 1), c.angle);
    EXPECT_EQ(wd.of("text").size(), 2u);
  }
}

// Coinciding points give the labels no direction: the drawing is refused
// before it draws anything, and the dimension draws again once its points
// part.
TEST_F(LeaderKindsDraw, ALabelLineOfCoincidingPointsIsRefusedBeforeAnyOutput)
{
  OdSmartPtr<OdDgDimension> dim =
    makeDimension<OdDgDimLabelLine>({point(1, 1), point(1, 1)}, [](EDimension&) {});
  Draw wd;
  OdResult code = eOk;
  try
  {
    dim->drawLabelLine(dim->dimensionRecord(), &wd);
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eInvalidInput);
  EXPECT_TRUE(wd.geo.drawn.empty());
  // The element's drawing keeps the refusal inside: it shows nothing.
  Draw whole;
  EXPECT_NO_THROW(dim->worldDraw(&whole));
  EXPECT_TRUE(whole.geo.drawn.empty());

  OdSmartPtr<OdDgDimension> apart =
    makeDimension<OdDgDimLabelLine>({point(1, 1), point(4, 5)}, [](EDimension&) {});
  Draw again;
  EXPECT_NO_THROW(apart->worldDraw(&again));
  EXPECT_EQ(again.of("text").size(), 2u);
}

namespace
{
// A note of the given points with its text cached under key 0 (width 4,
// height 1), elbow mode 0 unless `edit` clears it, elbow length 2 and text gap 0.5, its text
// centred on the elbow line.
OdSmartPtr<OdDgDimension> note(const std::vector<CDGDimensionPoint>& pts, std::vector<Placed>& log,
                               const std::function<void(OdDgDimToolNote&)>& edit = nullptr, bool modeZero = true)
{
  OdSmartPtr<OdDgDimension> dim =
    makeDimension<OdDgDimNote>(pts, [](EDimension& r) { r.setDimFlags(r.getDimFlags() | (1u << 9)); });
  OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(dim.get());
  EXPECT_NE(tool, nullptr);
  tool->setNoteElbowLength(2.0);
  tool->setNoteTextGap(0.5);
  if (modeZero)
    tool->setNoteElbowMode(0);
  if (edit)
    edit(*tool);
  cache(*dim, 0, 4.0, 1.0, log);
  return dim;
}
} // namespace

// Leader, terminator, elbow and text of a note with a text.
TEST_F(LeaderKindsDraw, NoteElbowAndText)
{
  struct Case
  {
    const char* name;
    std::vector<CDGDimensionPoint> points;
    std::function<void(OdDgDimToolNote&)> edit;
    bool elbow;
    OdGePoint3d elbowEnd, origin;
    OdGeVector3d direction;
    bool modeZero = true;
  };
  const Case cases[] = {
    {"to the right", {point(0, 0), point(10, 5)}, nullptr, true, {12, 5, 0}, {12.5, 4.5, 0}, {1, 0, 0}},
    {"to the left", {point(0, 0), point(-10, 5)}, nullptr, true, {-12, 5, 0}, {-16.5, 4.5, 0}, {1, 0, 0}},
    {"no elbow", {point(0, 0), point(10, 5)}, [](OdDgDimToolNote& t) { t.setNoteElbowFlag(false); }, false, {},
     {10.5, 4.5, 0}, {1, 0, 0}},
    // Mode 2 (a note without a stored mode) continues the last segment
    // (-0.6, -0.8); the text is turned to read along (0.6, 0.8) and stands
    // centred on the elbow line.
    {"along the leader", {point(0, 0), point(-3, -4)}, nullptr, true,
     {-4.2, -5.6, 0}, {-6.5, -9.5, 0}, {0.6, 0.8, 0}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<Placed> log;
    OdSmartPtr<OdDgDimension> dim = note(c.points, log, c.edit, c.modeZero);
    Draw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    const auto lines = wd.of("polyline");
    ASSERT_GE(lines.size(), 2u);
    // The leader first, through the points, then the terminator at point 0.
    ASSERT_EQ(lines[0]->points.size(), 2u);
    EXPECT_TRUE(near(lines[0]->points[0], OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(near(lines[0]->points[1], c.points[1].getPoint()));
    EXPECT_TRUE(near(lines[1]->points[1], OdGePoint3d(0, 0, 0)));
    if (c.elbow)
    {
      const auto* elbow = lines.back();
      ASSERT_EQ(elbow->points.size(), 2u);
      EXPECT_TRUE(near(elbow->points[0], c.points[1].getPoint()));
      EXPECT_TRUE(near(elbow->points[1], c.elbowEnd));
    }
    else
      EXPECT_EQ(lines.size(), 2u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(near(log[0].origin, c.origin)) << log[0].origin.x << " " << log[0].origin.y;
    EXPECT_TRUE(near(log[0].direction, c.direction));
    EXPECT_TRUE(near(getDimTextOrigin(dim.get(), 0), c.origin));
    EXPECT_FALSE(getDimTextFlag(dim.get(), 0)) << "a note's text stands outside";
  }
}

// Horizontal text puts the elbow along the view's x axis whatever mode is
// stored, twice the character width long; the text gap defaults to the
// text margin.
TEST_F(LeaderKindsDraw, HorizontalNoteTakesTheDefaultElbow)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>(
    {point(0, 0), point(10, 5)}, [](EDimension& r) { r.setDimFlags(r.getDimFlags() | (1u << 9) | (1u << 10)); });
  dynamic_cast<OdDgDimToolNote*>(dim.get())->setNoteElbowMode(1);
  std::vector<Placed> log;
  cache(*dim, 0, 4.0, 1.0, log);
  Draw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto lines = wd.of("polyline");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(near(lines.back()->points[0], OdGePoint3d(10, 5, 0)));
  EXPECT_TRUE(near(lines.back()->points[1], OdGePoint3d(11, 5, 0)));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(near(log[0].origin, OdGePoint3d(11.25, 4.5, 0))) << log[0].origin.x << " " << log[0].origin.y;
  EXPECT_TRUE(near(log[0].direction, OdGeVector3d::kXAxis));
}

// A note without a text of its own draws leader and terminator only: no
// elbow, no text; its note layout holds an empty text.
TEST_F(LeaderKindsDraw, NoteWithoutTextDrawsNoElbow)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>({point(0, 0), point(4, 3), point(8, 3)}, [](EDimension&) {});
  OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(dim.get());
  ASSERT_NE(tool, nullptr);
  tool->setNoteElbowLength(2.0);
  Draw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto lines = wd.of("polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->points.size(), 3u);
  EXPECT_TRUE(wd.of("text").empty());
  EXPECT_TRUE(dim->getTextLayout(0, 1.0).isNull());
  EXPECT_EQ(valueText(*dim, 2), "");
}

// A curved leader is one curve fitted through the points; its ends are the
// first and last points.
TEST_F(LeaderKindsDraw, NoteCurvedLeader)
{
  std::vector<Placed> log;
  OdSmartPtr<OdDgDimension> dim =
    note({point(0, 0), point(4, 3), point(8, 3)}, log, [](OdDgDimToolNote& t) { t.setNoteCurvedLeaderFlag(true); });
  Draw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  const auto curves = wd.of("nurbs");
  ASSERT_EQ(curves.size(), 1u);
  const OdGeNurbCurve3d& c = curves[0]->nurbs;
  ASSERT_EQ(c.numFitPoints(), 3);
  OdGePoint3d first, last;
  ASSERT_TRUE(c.getFitPointAt(0, first) && c.getFitPointAt(2, last));
  EXPECT_TRUE(near(first, OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(near(last, OdGePoint3d(8, 3, 0)));
  // Start along the first leg; end along the view's x axis (elbow mode 0).
  OdGeVector3d start, end;
  ASSERT_TRUE(c.getFitTangents(start, end));
  EXPECT_TRUE(near(start.normal(), OdGeVector3d(0.8, 0.6, 0)));
  EXPECT_TRUE(near(end.normal(), OdGeVector3d::kXAxis));
  EXPECT_EQ(wd.of("polyline").front()->points.size(), 3u) << "the terminator comes next, no leader polyline";
  // Coinciding points give no start direction: the leader stays a polyline.
  std::vector<Placed> log2;
  OdSmartPtr<OdDgDimension> flat =
    note({point(1, 1), point(1, 1)}, log2, [](OdDgDimToolNote& t) { t.setNoteCurvedLeaderFlag(true); });
  Draw wd2;
  EXPECT_NO_THROW(flat->worldDraw(&wd2));
  EXPECT_TRUE(wd2.of("nurbs").empty());
  ASSERT_FALSE(wd2.of("polyline").empty());
  EXPECT_EQ(wd2.of("polyline")[0]->points.size(), 2u);
}

// Terminator kinds 0 to 5 reach the terminator drawing as stored: 0
// draws nothing, every other kind something.
TEST_F(LeaderKindsDraw, NoteTerminatorKinds)
{
  for (OdUInt32 kind = 0; kind <= 5; ++kind)
  {
    SCOPED_TRACE(kind);
    OdSmartPtr<OdDgDimension> dim = makeDimension<OdDgDimNote>({point(0, 0), point(10, 0)}, [](EDimension&) {});
    dynamic_cast<OdDgDimToolNote*>(dim.get())->setNoteTerminator(kind);
    Draw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    EXPECT_EQ(wd.geo.drawn.size() > 1, kind != 0);
  }
}

namespace
{
OdSmartPtr<OdDgDimension> ordinate(const std::vector<CDGDimensionPoint>& pts,
                                   const std::function<void(EDimension&)>& edit = [](EDimension&) {})
{
  return makeDimension<OdDgDimOrdinate>(pts, edit);
}
// A reference value linkage as a file holds it, header and all.
OdDgAttributeLinkagePtr referenceLinkage(double value)
{
  OdSmartPtr<OdDgDimensionRefValueLinkageImpl> l = OdDgDimensionRefValueLinkageImpl::createObject();
  l->setValue(value);
  OdDgLinkageBytes raw = l->toRawData();
  const OdUInt32 head =
    OdDgAttributeLinkageHeader::constructWithIdAndSize(0x56DE, static_cast<OdUInt32>(raw.size())).getHeaderWord();
  for (int i = 0; i < 4; ++i)
    raw[i] = static_cast<OdUInt8>(head >> (8 * i));
  return OdDgAttributeLinkage::createFromRawData(0x56DE, raw.data(), raw.size());
}
} // namespace

// Values from the datum line through point 0, leaders along x from the
// witness offset to the text margin, texts the text lift above them.
TEST_F(LeaderKindsDraw, OrdinateValuesAndLeaders)
{
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 2), point(0, 3, 2), point(0, 7, 2), point(0, -4, 2)});
  Draw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  // Values below 1 go without their leading zero.
  const char* values[] = {".00", "3.00", "7.00", "4.00"};
  const double ys[] = {0, 3, 7, -4};
  const auto lines = wd.of("polyline");
  const auto texts = wd.of("text");
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(texts.size(), 4u);
  for (OdUInt32 k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(valueText(*dim, k), values[k]);
    EXPECT_TRUE(near(lines[k]->points[0], OdGePoint3d(0.5, ys[k], 0)));
    EXPECT_TRUE(near(lines[k]->points[1], OdGePoint3d(1.75, ys[k], 0)));
    EXPECT_TRUE(near(getDimTextOrigin(dim.get(), k), OdGePoint3d(2, ys[k] + 0.25, 0)));
    EXPECT_TRUE(near(getDimTextDirection(dim.get(), k), OdGeVector3d::kXAxis));
  }
  // Signed values keep the side of the datum line.
  OdSmartPtr<OdDgDimension> signedDim = ordinate({point(0, 0, 2), point(0, -4, 2)});
  signedDim->setOrdinateSetting(OdDgDimension::kSignedValue, true);
  Draw wd2;
  signedDim->worldDraw(&wd2);
  EXPECT_EQ(valueText(*signedDim, 1), "-4.00");
}

// The start value and the first reference value add to every value; a
// dimension in no model keeps the reference value as stored.
TEST_F(LeaderKindsDraw, OrdinateStartAndReferenceValues)
{
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 2), point(0, 3, 2)});
  dim->setOrdinateValue(100.0);
  EXPECT_NEAR(dim->getOrdinateValue(), 100.0, 1e-6);
  OdDgAttributeLinkagePtr first = referenceLinkage(5.0), second = referenceLinkage(50.0);
  ASSERT_FALSE(first.isNull());
  ASSERT_EQ(dim->addLinkage(0x56DE, first.get(), false), eOk);
  ASSERT_EQ(dim->addLinkage(0x56DE, second.get(), false), eOk);
  Draw wd;
  dim->worldDraw(&wd);
  EXPECT_EQ(valueText(*dim, 0), "105.00");
  EXPECT_EQ(valueText(*dim, 1), "108.00");
}

// In a model of 1000 storage units to the working unit, a reference value
// of 10000 storage units adds 10 working units.
TEST_F(LeaderKindsDraw, OrdinateReferenceValueInTheModelsUnits)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  dgntest::setOneUnitOf(*model, 1000.0);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 2000), point(0, 3000, 2000)});
  model->addElement(dim.get());
  ASSERT_EQ(dim->addLinkage(0x56DE, referenceLinkage(10000.0).get(), false), eOk);
  Draw wd;
  dim->worldDraw(&wd);
  EXPECT_EQ(valueText(*dim, 0), "10.00");
  // The distance in the unit the other kinds show their distances in.
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.2f", 10.0 + 3000.0 * dgdim::valueUnitFactor(*dim));
  EXPECT_EQ(valueText(*dim, 1), expected);
}

// Stacked texts of points near each other are pushed apart by text height
// plus margin, their leaders jogging across.
TEST_F(LeaderKindsDraw, OrdinateStacking)
{
  const auto stacked = [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 15)); };
  // Stored out of order: the drawing order sorts by distance.
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 4), point(0, 1.0, 4), point(0, 0.5, 4)}, stacked);
  Draw wd;
  EXPECT_TRUE(dim->worldDraw(&wd));
  // Order 0, 0.5, 1.0; leader step 1: along to 4 - 2 - 0.25, then across.
  const double across[] = {0.0, 1.25, 2.5};
  const double at[] = {0.0, 0.5, 1.0};
  const auto lines = wd.of("polyline");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->points.size(), 2u);
  for (int k = 1; k < 3; ++k)
  {
    SCOPED_TRACE(k);
    ASSERT_EQ(lines[k]->points.size(), 4u);
    EXPECT_TRUE(near(lines[k]->points[0], OdGePoint3d(0.5, at[k], 0)));
    EXPECT_TRUE(near(lines[k]->points[1], OdGePoint3d(1.75, at[k], 0)));
    EXPECT_TRUE(near(lines[k]->points[2], OdGePoint3d(2.75, across[k], 0)));
    EXPECT_TRUE(near(lines[k]->points[3], OdGePoint3d(3.75, across[k], 0)));
    EXPECT_TRUE(near(getDimTextOrigin(dim.get(), k), OdGePoint3d(4, across[k] + 0.25, 0)));
  }
  EXPECT_EQ(valueText(*dim, 1), ".50");
  EXPECT_EQ(valueText(*dim, 2), "1.00");
  // Below the datum line the texts are pushed downwards from the datum
  // out: the nearer point's text stays nearer, clear of the datum's text,
  // though the drawing order starts with the farthest point.
  OdSmartPtr<OdDgDimension> below = ordinate({point(0, 0, 4), point(0, -1.0, 4), point(0, -0.2, 4)}, stacked);
  Draw wd3;
  below->worldDraw(&wd3);
  struct Entry
  {
    OdUInt32 key;
    double at, across;
  };
  for (const Entry& e : {Entry{0, -1.0, -2.5}, Entry{1, -0.2, -1.25}, Entry{2, 0.0, 0.0}})
  {
    SCOPED_TRACE(e.key);
    EXPECT_TRUE(near(getDimTextOrigin(below.get(), e.key), OdGePoint3d(4, e.across + 0.25, 0)))
      << getDimTextOrigin(below.get(), e.key).y;
  }
  // Free location keeps the stored text offsets.
  OdSmartPtr<OdDgDimension> free = ordinate({point(0, 0, 4), point(0, 1.0, 4), point(0, 0.5, 4)}, stacked);
  free->setOrdinateSetting(OdDgDimension::kFreeTextLocation, true);
  Draw wd2;
  free->worldDraw(&wd2);
  for (const auto* l : wd2.of("polyline"))
    EXPECT_EQ(l->points.size(), 2u);
}

// A point with no offset and no text offset has no leader; its text starts
// at the point along the view's x axis. A text that would read down the
// view is turned to read up it.
TEST_F(LeaderKindsDraw, OrdinateTextPlacementEdges)
{
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0), point(0, 3)});
  Draw wd;
  dim->worldDraw(&wd);
  EXPECT_TRUE(wd.of("polyline").empty());
  EXPECT_TRUE(near(getDimTextOrigin(dim.get(), 1), OdGePoint3d(0, 3.25, 0)));

  // The dimension's x axis along -y: texts along it read down the view.
  OdSmartPtr<OdDgDimension> down = ordinate({point(0, 0, 2), point(3, 0, 2)});
  down->setRotationMatrix(OdGeMatrix3d::rotation(-kPi / 2, OdGeVector3d::kZAxis));
  std::vector<Placed> log;
  cache(*down, 1, 2.0, 1.0, log);
  Draw wd2;
  down->worldDraw(&wd2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(near(log[0].direction, OdGeVector3d::kYAxis)) << log[0].direction.x << " " << log[0].direction.y;

  // The x axis along +y, square to the view's x axis, counts as turned an
  // eighth towards it: the text reads up the view, lifted to its left, and
  // the leader stops the text margin short of it.
  OdSmartPtr<OdDgDimension> up = ordinate({point(0, 0, 2), point(3, 0, 2)});
  up->setRotationMatrix(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis));
  Draw wd3;
  up->worldDraw(&wd3);
  EXPECT_EQ(valueText(*up, 1), "3.00");
  EXPECT_TRUE(near(getDimTextOrigin(up.get(), 1), OdGePoint3d(2.75, 2, 0)));
  EXPECT_TRUE(near(getDimTextDirection(up.get(), 1), OdGeVector3d::kYAxis));
  const auto lines = wd3.of("polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(near(lines[1]->points[0], OdGePoint3d(3, 0.5, 0)));
  EXPECT_TRUE(near(lines[1]->points[1], OdGePoint3d(3, 1.75, 0)));
}

// A two-unit text stands on the leader line's end as it is: neither lifted
// nor centred, also when turned.
TEST_F(LeaderKindsDraw, OrdinateTwoUnitTextsAreNotLifted)
{
  struct Case
  {
    bool dual;
    double rotation;
    OdGePoint3d origin;
  };
  // Turned a half: the leader runs along -x from the point, the text is
  // turned to read along +x and ends the margin beyond the leader's end;
  // a lifted text stays above the line after turning.
  const Case cases[] = {{false, 0.0, {2, 3.25, 0}}, {true, 0.0, {2, 3, 0}}, {true, kPi, {-4.25, 3, 0}},
                        {false, kPi, {-4.25, 3.25, 0}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.dual << " " << c.rotation);
    OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 2), point(0, 3, 2)});
    dim->setRotationMatrix(OdGeMatrix3d::rotation(c.rotation, OdGeVector3d::kZAxis));
    std::vector<Placed> log;
    FixedLayout* layout = new FixedLayout(1, 2.0, 1.0, &log);
    layout->dual = c.dual;
    dim->setTextLayout(OdDgDimTextDrawHolder(layout), 1, 1.0);
    Draw wd;
    dim->worldDraw(&wd);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(near(log[0].origin, c.origin)) << log[0].origin.x << " " << log[0].origin.y;
    EXPECT_TRUE(near(log[0].direction, OdGeVector3d::kXAxis));
  }
}

// Drawing one segment of an ordinate draws the entry of that index only.
TEST_F(LeaderKindsDraw, OrdinateSingleSegment)
{
  OdSmartPtr<OdDgDimension> dim = ordinate({point(0, 0, 2), point(0, 3, 2), point(0, 7, 2), point(0, 9, 2)});
  std::vector<Placed> log;
  for (OdUInt32 k = 0; k < 4; ++k)
    cache(*dim, k, 1.0, 1.0, log);
  Draw wd;
  drawDimSegment(dim.get(), &wd, 2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].id, 2);
  EXPECT_TRUE(near(log[0].origin, OdGePoint3d(2, 7.25, 0)));
}

// Exploded, an ordinate gives its leaders as lines and each point's value
// as a text, a label line its two texts and no line. A one-string text
// comes alone, not in a text node.
TEST_F(LeaderKindsDraw, ExplodedOrdinatesAndLabelLines)
{
  struct Case
  {
    const char* name;
    OdSmartPtr<OdDgDimension> dim;
    int lines;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
    {"ordinate", ordinate({point(0, 0, 2), point(0, 3, 2)}), 2, {".00", "3.00"}},
    {"label line", makeDimension<OdDgDimLabelLine>({point(0, 0, 5), point(10, 0)}, [](EDimension&) {}), 0,
     {"10.00", "0%%d"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgObjectArray pieces;
    ASSERT_EQ(c.dim->explode(pieces), eOk);
    int lines = 0;
    std::vector<std::string> texts;
    for (const OdRxObjectPtr& p : pieces)
    {
      const OdDgElement* e = dynamic_cast<const OdDgElement*>(p.get());
      ASSERT_TRUE(e);
      lines += e->getElementType() == 3 || e->getElementType() == 4;
      const auto take = [&](const OdDgTextElement* t) {
        std::string s;
        const OdString text = t->getText();
        for (int i = 0; i < text.getLength(); ++i)
          s += static_cast<char>(text[i]);
        texts.push_back(s);
      };
      if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(e))
        take(t);
      if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(e))
        for (const OdDgElementPtr& child : node->getChildren())
          if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(child.get()))
            take(t);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(texts, c.texts);
    EXPECT_FALSE(c.dim->isBeingExploded());
  }
}

// The real drawings: every note draws its leader through its points and a
// terminator; label lines draw texts and no line; ordinates one text per
// point.
TEST(LeaderKindsDrawFiles, NotesLabelLinesAndOrdinates)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int notes = 0, labelLines = 0, ordinates = 0, fromExport = 0, notesWithText = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    SCOPED_TRACE(name);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      const OdUInt32 kind = dim->getKindTypeCode();
      if (kind != 16 && kind != 52 && kind != 53)
        return;
      Draw wd;
      EXPECT_NO_THROW(dim->worldDraw(&wd));
      const auto lines = wd.of("polyline");
      const auto texts = wd.of("text");
      const OdUInt32 n = dim->getPointsCount();
      if (kind == 53)
      {
        ++notes;
        const bool leader = !wd.of("nurbs").empty() || (!lines.empty() && lines[0]->points.size() == n);
        EXPECT_TRUE(leader) << std::hex << dim->elementId().getHandle();
        EXPECT_GT(wd.geo.drawn.size(), 1u) << "terminator";
        // The one note with a text of its own shows it beside its elbow;
        // the others hold none and draw neither.
        if (name == "dim_radial_note.dgn")
        {
          ++notesWithText;
          EXPECT_EQ(valueText(*dim, n - 1), "R 0.5101");
          EXPECT_FALSE(texts.empty());
          EXPECT_GE(lines.size(), 2u) << "leader and elbow";
        }
        else
          EXPECT_TRUE(texts.empty()) << name;
      }
      else if (kind == 52)
      {
        ++labelLines;
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(texts.empty(), false);
        std::printf("%s label line: %s, %s\n", name.c_str(), valueText(*dim, 0).c_str(), valueText(*dim, 1).c_str());
      }
      else
      {
        ++ordinates;
        fromExport += name == "dim_ord_from_export.dgn";
        std::printf("%s ordinate:", name.c_str());
        for (OdUInt32 k = 0; k < n; ++k)
          std::printf(" [%s]", valueText(*dim, k).c_str());
        std::printf("\n");
        // Points without a witness line draw neither leader nor text.
        OdUInt32 shown = 0;
        for (OdUInt32 k = 0; k < n; ++k)
          shown += !dim->getPoint(k).getNoWitnessLine();
        EXPECT_GE(texts.size(), static_cast<std::size_t>(shown));
      }
    });
  });
  std::printf("notes %d, label lines %d, ordinates %d\n", notes, labelLines, ordinates);
  EXPECT_EQ(notes, 268);
  EXPECT_EQ(notesWithText, 1);
  EXPECT_EQ(labelLines, 2);
  EXPECT_EQ(fromExport, 2);
}
