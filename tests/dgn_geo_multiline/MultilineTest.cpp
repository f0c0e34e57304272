// Multilines: their fields read and write back as stored, edits in place
// keep the rest, and drawing gives each profile line, break, cap and joint
// where the geometry puts it.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_classes/DgnV8FilesFixture.h"
#include "../dgn_common/DgRecordingDraw.h"
#include "../dgn_elements/ElementFixtures.h"
#include "DgElementRecord.h"
#include "DgRecordFields.h"

namespace
{
constexpr double kPi = 3.141592653589793;

OdDgMultilineData straight(double length)
{
  OdDgMultilineData d;
  OdDgMultilineProfile low, high;
  low.distance = -1.0;
  high.distance = 1.0;
  d.profiles = {low, high};
  d.profileWords = {0, 0};
  OdDgMultilinePoint a, b;
  a.point = OdGePoint3d(0, 0, 0);
  b.point = OdGePoint3d(length, 0, 0);
  d.points = {a, b};
  d.originCapAngle = d.endCapAngle = kPi / 2;
  return d;
}

// A 3D multiline element holding the fields, as a file would give it.
OdDgElementPtr element(const OdDgMultilineData& d)
{
  const std::vector<OdUInt8> fields = d.toBytes();
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  std::vector<OdUInt8> r = dgel::graphicRecord(36, fixed, fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  // The 3D bit of the display block's properties word.
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

std::size_t polylines(const dgntest::RecordingDraw& d) { return d.count("polyline"); }
} // namespace

class DgMultiline : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

TEST_F(DgMultiline, FieldsWriteAsReadWithBreaksIndexedAfresh)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilinePoint c;
  c.point = OdGePoint3d(10, 10, 0);
  d.points.push_back(c);
  OdDgMultilineBreak br;
  br.linesMask = 1;
  br.offset = 2;
  br.length = 3;
  d.points[0].breaks = {br};
  d.points[2].breaks = {br, br};
  const std::vector<OdUInt8> bytes = d.toBytes();
  ASSERT_EQ(bytes.size(), OdDgMultilineData::kFixedSize + 2 * 32 + 3 * 40 + 3 * 32);
  EXPECT_EQ(bytes[25], 3);   // total break count
  OdDgMultilineData back;
  ASSERT_TRUE(back.read(bytes.data(), bytes.size(), true));
  ASSERT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.points[0].firstBreak, 0);
  EXPECT_EQ(back.points[1].firstBreak, 1);
  EXPECT_EQ(back.points[2].firstBreak, 1);
  EXPECT_EQ(back.points[2].breaks.size(), 2u);
  EXPECT_EQ(back.toBytes(), bytes);

  // Counts the bytes cannot hold are refused; breaks past the stored ones
  // are left out.
  std::vector<OdUInt8> cut(bytes.begin(), bytes.begin() + OdDgMultilineData::kFixedSize + 40);
  EXPECT_FALSE(back.read(cut.data(), cut.size(), true));
  std::vector<OdUInt8> lying = bytes;
  lying[25] = 1;     // one break stored where three were
  ASSERT_TRUE(back.read(lying.data(), lying.size(), true));
  EXPECT_EQ(back.points[0].breaks.size(), 1u);
  EXPECT_TRUE(back.points[2].breaks.empty());
  // A 2D multiline's points lie in z = 0.
  d.points[1].point.z = 5;
  const std::vector<OdUInt8> withZ = d.toBytes();
  ASSERT_TRUE(back.read(withZ.data(), withZ.size(), false));
  EXPECT_EQ(back.points[1].point.z, 0.0);
}

TEST_F(DgMultiline, AStraightMultilineDrawsItsLinesCapsAndBreaks)
{
  OdDgMultilineData d = straight(10);
  d.originCap.flags = d.endCap.flags = 1u << 21;
  OdDgElementPtr e = element(d);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(e->worldDraw(&draw));
  // Two lines, and two halves of each cap line.
  ASSERT_EQ(polylines(draw), 6u);
  bool lowLine = false;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.points.size() == 2 && p.points[0].isEqualTo(OdGePoint3d(0, -1, 0)) &&
        p.points[1].isEqualTo(OdGePoint3d(10, -1, 0)))
      lowLine = true;
  EXPECT_TRUE(lowLine);

  // A break of line 0 from 2 to 5 leaves two pieces of it.
  OdDgMultilineBreak br;
  br.linesMask = 1;
  br.offset = 2;
  br.length = 3;
  d.points[0].breaks = {br};
  d.originCap.flags = d.endCap.flags = 0;
  dgntest::RecordingDraw broken;
  element(d)->worldDraw(&broken);
  ASSERT_EQ(polylines(broken), 3u);
  EXPECT_TRUE(broken.drawn()[0].points[1].isEqualTo(OdGePoint3d(2, -1, 0)));
  EXPECT_TRUE(broken.drawn()[1].points[0].isEqualTo(OdGePoint3d(5, -1, 0)));

  // Outer arcs: two quarter arcs per cap, bulging away from the lines.
  d.points[0].breaks.clear();
  d.originCap.flags = 1u << 20;
  dgntest::RecordingDraw arcs;
  element(d)->worldDraw(&arcs);
  ASSERT_EQ(arcs.count("arc"), 2u);
  for (const dgntest::DrawnPrimitive& p : arcs.drawn())
    if (p.kind == "arc")
      EXPECT_LE(p.points[0].x + p.points[1].x + p.points[2].x, 1e-9);
}

TEST_F(DgMultiline, NothingIsDrawnWithoutANormalVerticesOrLines)
{
  struct Case
  {
    const char* label;
    std::function<void(OdDgMultilineData&)> spoil;
  } cases[] = {
      {"zero normal", [](OdDgMultilineData& d) { d.zVector = OdGeVector3d(0, 0, 0); }},
      {"suppressed", [](OdDgMultilineData& d) { d.drawSuppression = 1; }},
      {"one vertex", [](OdDgMultilineData& d) { d.points.pop_back(); }},
      {"no line", [](OdDgMultilineData& d) { d.profiles.clear(); d.profileWords.clear(); }},
      {"coinciding vertices", [](OdDgMultilineData& d) { d.points[1].point = OdGePoint3d(0, 0, 7); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgMultilineData d = straight(10);
    c.spoil(d);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(element(d)->worldDraw(&draw));
    EXPECT_TRUE(draw.drawn().empty());
    OdGeExtents3d ext;
    EXPECT_EQ(element(d)->getGeomExtents(ext), eInvalidExtents);
  }
}

TEST_F(DgMultiline, ACornerJoinsOnItsBisectorAndAClosedPathHasNoCaps)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilinePoint c;
  c.point = OdGePoint3d(10, 10, 0);
  d.points.push_back(c);
  d.middleCap.flags = 1u << 21;
  dgntest::RecordingDraw draw;
  element(d)->worldDraw(&draw);
  // The joint line crosses the corner at sqrt(2) from the vertex.
  bool joint = false;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.points.size() == 2 && p.points[1].isEqualTo(OdGePoint3d(10, 0, 0)) &&
        std::fabs(p.points[0].distanceTo(OdGePoint3d(10, 0, 0)) - std::sqrt(2.0)) < 1e-9)
      joint = true;
  EXPECT_TRUE(joint);

  // Closed, four vertices: four segments of two lines and four joints.
  OdDgMultilinePoint e4;
  e4.point = OdGePoint3d(0, 10, 0);
  d.points.push_back(e4);
  d.flags = 1;
  d.originCap.flags = d.endCap.flags = 1u << 21;
  dgntest::RecordingDraw closed;
  element(d)->worldDraw(&closed);
  EXPECT_EQ(polylines(closed), 4u * 2 + 4u * 2);
  EXPECT_EQ(closed.count("arc"), 0u);
}

TEST_F(DgMultiline, EditsInPlaceKeepTheRestAndRefuseOtherSizes)
{
  OdDgMultilineData d = straight(10);
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = OdDgMultiline::cast(e.get()).get();
  ASSERT_NE(ml, nullptr);
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(ml->setOriginCapAngle(7.0), eOk);
  EXPECT_DOUBLE_EQ(ml->getOriginCapAngle(), 7.0 - 2 * kPi);
  EXPECT_EQ(ml->setEndCapAngle(-13.0), eOk);
  EXPECT_DOUBLE_EQ(ml->getEndCapAngle(), -13.0 + 4 * kPi);
  EXPECT_EQ(ml->setProfileDistance(1, 2.5), eOk);
  OdDgMultilineProfile p;
  EXPECT_EQ(ml->getProfile(1, p), eOk);
  EXPECT_EQ(p.distance, 2.5);
  EXPECT_EQ(ml->getProfile(2, p), eInvalidInput);
  OdDgMultilinePoint withBreak;
  withBreak.breaks.resize(1);
  EXPECT_EQ(ml->setPoint(0, withBreak), eInvalidInput);
  OdDgMultilinePoint moved;
  moved.point = OdGePoint3d(1, 2, 3);
  EXPECT_EQ(ml->setPoint(0, moved), eOk);
  EXPECT_EQ(ml->data().points[0].point, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(ml->getPointsCount(), 2u);
}

namespace
{
class DgMultilineFiles : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgMultilineFiles, StoredMultilinesRewriteAsStoredAndDrawInsideTheirRange)
{
  std::size_t seen = 0;
  forEachOfType(36, [&](OdDgElement& e) {
    OdDgMultiline* ml = OdDgMultiline::cast(&e).get();
    ASSERT_NE(ml, nullptr);
    const std::size_t at = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;
    const std::size_t end = OdDgRecordFields::fieldsEnd(e);
    ASSERT_GT(end, at);
    const OdDgMultilineData d = ml->data();
    ASSERT_FALSE(d.points.empty());
    const std::vector<OdUInt8> bytes = d.toBytes();
    ASSERT_LE(at + bytes.size(), end);
    if (e.is3d())
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), e.recordBytes().begin() + at));
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e.worldDraw(&draw));
    EXPECT_GT(draw.drawn().size(), 0u);
    double range[6];
    if (e.displayHeader().getRange(range) == eOk)
      for (const dgntest::DrawnPrimitive& p : draw.drawn())
        for (const OdGePoint3d& q : p.points)
          for (int k = 0; k < (e.is3d() ? 3 : 2); ++k)
          {
            EXPECT_GE(q[k], range[k] - 1.0);
            EXPECT_LE(q[k], range[k + 3] + 1.0);
          }
    ++seen;
  });
  EXPECT_GT(seen, 0u);
}

TEST_F(DgMultiline, TheFillBoundaryIsTheBandBetweenTheOutermostLines)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilineProfile mid;
  d.profiles.insert(d.profiles.begin() + 1, mid);
  d.profileWords.push_back(0);
  OdGePoint3dArray out;
  collectMultilineFillBoundary(out, element(d), 0, 0, 1e-10);
  const std::vector<OdGePoint3d> expected = {OdGePoint3d(0, -1, 0), OdGePoint3d(10, -1, 0), OdGePoint3d(10, 1, 0),
                                             OdGePoint3d(0, 1, 0), OdGePoint3d(0, -1, 0)};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(out[i].isEqualTo(expected[i])) << i;

  // One line, or all lines at one offset: no band.
  OdDgMultilineData flat = straight(10);
  flat.profiles[0].distance = flat.profiles[1].distance = 0.5;
  OdGePoint3dArray none;
  collectMultilineFillBoundary(none, element(flat), 0, 0, 1e-10);
  EXPECT_TRUE(none.isEmpty());
  OdDgElementPtr notMultiline = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_THROW(collectMultilineFillBoundary(none, notMultiline, 0, 0, 1e-10), OdError);
}

TEST_F(DgMultiline, AFilledMultilineDrawsItsBandBeforeItsLinesAndCapsAfter)
{
  class FilledDraw : public dgntest::RecordingDraw
  {
  public:
    FilledDraw() { m_traits.setDrawFlags(0x8000); }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    mutable OdGiDummySubEntityTraits m_traits;
  };
  OdDgMultilineData d = straight(10);
  d.originCap.flags = d.endCap.flags = 1u << 21;
  FilledDraw draw;
  element(d)->worldDraw(&draw);
  ASSERT_EQ(draw.drawn().size(), 7u);
  EXPECT_EQ(draw.drawn()[0].kind, "polygon");
  EXPECT_EQ(draw.drawn()[0].points.size(), 5u);
  // Both lines, then the caps.
  EXPECT_TRUE(draw.drawn()[1].points[0].isEqualTo(OdGePoint3d(0, -1, 0)));
  EXPECT_TRUE(draw.drawn()[3].points[0].isEqualTo(OdGePoint3d(0, -1, 0)));
  EXPECT_EQ(draw.m_traits.fillType(), kOdGiFillNever);
}
