// Multilines: their fields read and write back as stored, edits in place
// keep the rest, and drawing gives each profile line, break, cap and joint
// where the geometry puts it.
#include "elements/DgGiContextForDgDatabase.h"
#include "OdRxObjectImpl.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "MultilineFixtures.h"
#include "record/DgElementRecord.h"
#include "elements/DgRecordFields.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgGraphicsElementPE.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Turns the expected angles into numbers the tests can state: 7.0 comes back less one full turn of
// 2 * kPi, and a style's 90 and 45 degrees come back as kPi / 2 and kPi / 4.
constexpr double kPi = 3.141592653589793;

using mltest::element;
using mltest::straight;

// Counts straight pieces only. Arcs are recorded under "arc" and the fill band under "polygon", so
// the totals below leave both out.
std::size_t polylines(const dgntest::RecordingDraw& d) { return d.count("polyline"); }
} // namespace

// gtest builds a new fixture for every test, so the module scope opens before a test body and
// closes after it. Elements made in one test never outlive the scope of that test.
class DgMultiline : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Works on the field block alone, without an element around it: toBytes() writes it and read()
// takes it back. The path is given breaks at its first and last vertex but none in the middle, so
// the running break index has a gap to get right.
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
  // Beyond the fixed part come 2 profile lines of 32 bytes, 3 vertices of 40 and 3 breaks of 32,
  // that is 64 + 120 + 96 = 280 bytes.
  ASSERT_EQ(bytes.size(), OdDgMultilineData::kFixedSize + 2 * 32 + 3 * 40 + 3 * 32);
  EXPECT_EQ(bytes[25], 3);   // total break count
  OdDgMultilineData back;
  ASSERT_TRUE(back.read(bytes.data(), bytes.size(), true));
  ASSERT_EQ(back.points.size(), 3u);
  // firstBreak is a running index into one common list of breaks. Vertex 0 starts at 0 and owns
  // one, so vertex 1 starts at 1. Vertex 1 owns none, so vertex 2 starts at 1 as well and owns
  // entries 1 and 2.
  EXPECT_EQ(back.points[0].firstBreak, 0);
  EXPECT_EQ(back.points[1].firstBreak, 1);
  EXPECT_EQ(back.points[2].firstBreak, 1);
  EXPECT_EQ(back.points[2].breaks.size(), 2u);
  EXPECT_EQ(back.toBytes(), bytes);

  // Counts the bytes cannot hold are refused; breaks past the stored ones
  // are left out.
  std::vector<OdUInt8> cut(bytes.begin(), bytes.begin() + OdDgMultilineData::kFixedSize + 40);
  // Only 40 of the 280 bytes after the fixed part are left, which is less than the two 32-byte
  // profile lines the counts announce, so read() returns false.
  EXPECT_FALSE(back.read(cut.data(), cut.size(), true));
  std::vector<OdUInt8> lying = bytes;
  // With a total of 1, entry 0 still belongs to vertex 0, while entries 1 and 2 of the last vertex
  // lie past the total. They are dropped and the read still succeeds, unlike the short block
  // above.
  lying[25] = 1;     // one break stored where three were
  ASSERT_TRUE(back.read(lying.data(), lying.size(), true));
  EXPECT_EQ(back.points[0].breaks.size(), 1u);
  EXPECT_TRUE(back.points[2].breaks.empty());
  // A 2D multiline's points lie in z = 0.
  d.points[1].point.z = 5;
  // The last argument of read() tells whether the points are 3D. Vertex 1 goes out with z = 5 and
  // comes back with z = 0 because false is passed, although the block has the same layout.
  const std::vector<OdUInt8> withZ = d.toBytes();
  ASSERT_TRUE(back.read(withZ.data(), withZ.size(), false));
  EXPECT_EQ(back.points[1].point.z, 0.0);
}

// Three drawings of the same path from (0,0) to (10,0). Between them breaks and cap flags are
// switched on and off, so that each count below can be put down to one feature.
TEST_F(DgMultiline, AStraightMultilineDrawsItsLinesCapsAndBreaks)
{
  OdDgMultilineData d = straight(10);
  // Bit 21 of a cap block asks for the straight cap line. A cap block with flags 0 draws nothing,
  // which the later counts depend on.
  d.originCap.flags = d.endCap.flags = 1u << 21;
  OdDgElementPtr e = element(d);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(e->worldDraw(&draw));
  // Two lines, and two halves of each cap line.
  ASSERT_EQ(polylines(draw), 6u);
  bool lowLine = false;
  // The line is looked for by its end points and in path direction, from x = 0 to x = 10, so a
  // line drawn backwards would not be found. Its place in the drawing order does not matter here.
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
  // The pieces come in path order: the first one ends where the gap begins and the second starts
  // where it ends.
  EXPECT_TRUE(broken.drawn()[0].points[1].isEqualTo(OdGePoint3d(2, -1, 0)));
  EXPECT_TRUE(broken.drawn()[1].points[0].isEqualTo(OdGePoint3d(5, -1, 0)));

  // Outer arcs: two quarter arcs per cap, bulging away from the lines.
  d.points[0].breaks.clear();
  // Bit 20 asks for the outer arc. The end cap still has flags 0 from the step before, so both
  // arcs belong to the origin cap.
  d.originCap.flags = 1u << 20;
  dgntest::RecordingDraw arcs;
  element(d)->worldDraw(&arcs);
  ASSERT_EQ(arcs.count("arc"), 2u);
  // The path leaves the origin cap towards +x, so an arc bulging outwards has its three defining
  // points at x <= 0. The sum is compared with 1e-9 instead of 0 to allow for rounding.
  for (const dgntest::DrawnPrimitive& p : arcs.drawn())
    if (p.kind == "arc")
      EXPECT_LE(p.points[0].x + p.points[1].x + p.points[2].x, 1e-9);
}

// None of these inputs is an error for drawing: worldDraw() returns true and simply draws nothing.
// The extents tell the difference, since there is no geometry to enclose and getGeomExtents()
// answers eInvalidExtents.
TEST_F(DgMultiline, NothingIsDrawnWithoutANormalVerticesOrLines)
{
  struct Case
  {
    const char* label;
    // Changes one thing in an otherwise drawable multiline. The data is built anew for every case,
    // so the spoilings do not add up. In the last case the vertices differ in z alone, which still
    // leaves a segment of no length in the plane of the path.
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

// Adds the vertex (10,10) so that the path turns by 90 degrees, first as an open path with a
// joint, then with a fourth vertex as a closed square.
TEST_F(DgMultiline, ACornerJoinsOnItsBisectorAndAClosedPathHasNoCaps)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilinePoint c;
  c.point = OdGePoint3d(10, 10, 0);
  d.points.push_back(c);
  // The middle cap block governs the joints at inner vertices, as the origin and end cap blocks
  // govern the two ends. Bit 21 means a straight line here too.
  d.middleCap.flags = 1u << 21;
  dgntest::RecordingDraw draw;
  element(d)->worldDraw(&draw);
  // The joint line crosses the corner at sqrt(2) from the vertex.
  bool joint = false;
  // Lines offset by 1 on both sides of a right-angled corner meet at 1 / sin(45 degrees) = sqrt(2)
  // from the vertex. A joint is drawn in halves that run from a line's corner to the vertex, hence
  // points[1] is the vertex and points[0] lies sqrt(2) away.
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
  // The cap flags are set on purpose: if caps were still drawn on a closed path, they would add
  // polylines to the count of 16 below.
  d.originCap.flags = d.endCap.flags = 1u << 21;
  dgntest::RecordingDraw closed;
  element(d)->worldDraw(&closed);
  // The closing segment from the last vertex back to the first counts as the fourth, and vertex 0
  // becomes a joint like the others: 4 segments of 2 lines plus 4 joints of 2 halves.
  EXPECT_EQ(polylines(closed), 4u * 2 + 4u * 2);
  EXPECT_EQ(closed.count("arc"), 0u);
}

// Goes through the setters one after another on a single element, so every check also sees what
// the earlier edits left behind.
TEST_F(DgMultiline, EditsInPlaceKeepTheRest)
{
  OdDgMultilineData d = straight(10);
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = OdDgMultiline::cast(e.get()).get();
  ASSERT_NE(ml, nullptr);
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(ml->setOriginCapAngle(7.0), eOk);
  // Whole turns are taken off and the sign stays: 7.0 becomes about 0.717, and -13.0 below gains
  // two turns and becomes about -0.434, not the equal positive angle of about 5.849.
  EXPECT_DOUBLE_EQ(ml->getOriginCapAngle(), 7.0 - 2 * kPi);
  EXPECT_EQ(ml->setEndCapAngle(-13.0), eOk);
  EXPECT_DOUBLE_EQ(ml->getEndCapAngle(), -13.0 + 4 * kPi);
  EXPECT_EQ(ml->setProfileDistance(1, 2.5), eOk);
  OdDgMultilineProfile p;
  EXPECT_EQ(ml->getProfile(1, p), eOk);
  EXPECT_EQ(p.distance, 2.5);
  // Past the count a profile line throws eInvalidInput, a vertex
  // eInvalidIndex, for reading and for replacing alike.
  const auto codeOf = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& err)
    {
      return err.code();
    }
    return eOk;
  };
  EXPECT_EQ(codeOf([&] { ml->getProfile(2, p); }), eInvalidInput);
  OdDgMultilinePoint vertex;
  EXPECT_EQ(codeOf([&] { ml->getPoint(1, vertex); }), eOk);
  EXPECT_EQ(vertex.point, OdGePoint3d(10, 0, 0));
  EXPECT_EQ(codeOf([&] { ml->getPoint(2, vertex); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { ml->setPoint(2, vertex); }), eInvalidIndex);
  EXPECT_EQ(ml->getPointsCount(), 2u);
  // Another number of breaks grows the record instead of being refused.
  OdDgMultilinePoint withBreak;
  // One default break where vertex 0 had none. The vertex needs 32 bytes more, so the record has
  // to be rebuilt; the vertex count is unaffected.
  withBreak.breaks.resize(1);
  EXPECT_EQ(ml->setPoint(0, withBreak), eOk);
  EXPECT_EQ(ml->data().points[0].breaks.size(), 1u);
  OdDgMultilinePoint moved;
  moved.point = OdGePoint3d(1, 2, 3);
  EXPECT_EQ(ml->setPoint(0, moved), eOk);
  EXPECT_EQ(ml->data().points[0].point, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(ml->getPointsCount(), 2u);
  // Bit 15 of the flags word is kept apart from the closed bit.
  EXPECT_FALSE(ml->getFlagBit15());
  EXPECT_EQ(ml->setFlagBit15(true), eOk);
  EXPECT_TRUE(ml->getFlagBit15());
  EXPECT_FALSE(ml->getClosedFlag());
  EXPECT_EQ(ml->setClosedFlag(true), eOk);
  // Bit 15 and the closed bit 0 share one 16-bit word, so together they read 0x8001. The cast
  // drops any sign extension, which would otherwise spoil the comparison once bit 15 is set.
  EXPECT_EQ(static_cast<OdUInt16>(ml->data().flags), 0x8001u);
  EXPECT_EQ(ml->setFlagBit15(false), eOk);
  EXPECT_TRUE(ml->getClosedFlag());
  EXPECT_EQ(static_cast<OdUInt16>(ml->data().flags), 0x0001u);
}

namespace
{
// A fixture of its own, because these tests walk through the multilines stored in the DGN files
// the base class provides instead of building them.
class DgMultilineFiles : public DgnV8FilesFixture
{
};
} // namespace

// Takes real records apart and puts them together again. An ASSERT inside the lambda ends the
// visit of that one element and not the whole walk, so one bad record does not hide the next.
TEST_F(DgMultilineFiles, StoredMultilinesRewriteAsStoredAndDrawInsideTheirRange)
{
  std::size_t seen = 0;
  forEachOfType(36, [&](OdDgElement& e) {
    OdDgMultiline* ml = OdDgMultiline::cast(&e).get();
    ASSERT_NE(ml, nullptr);
    // The multiline's fields start right behind the header and the display block, and fieldsEnd()
    // gives where they stop. The rewritten fields must fit between the two, though stored records
    // may have bytes left over after them.
    const std::size_t at = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;
    const std::size_t end = OdDgRecordFields::fieldsEnd(e);
    ASSERT_GT(end, at);
    const OdDgMultilineData d = ml->data();
    ASSERT_FALSE(d.points.empty());
    const std::vector<OdUInt8> bytes = d.toBytes();
    ASSERT_LE(at + bytes.size(), end);
    // Bytes are compared for 3D elements only. Reading a 2D multiline sets z to 0, so its
    // rewritten fields need not match whatever the file held in the z places.
    if (e.is3d())
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), e.recordBytes().begin() + at));
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e.worldDraw(&draw));
    EXPECT_GT(draw.drawn().size(), 0u);
    double range[6];
    // range holds the three lows first and then the three highs, hence k and k + 3. One unit of
    // slack is allowed on either side, and for 2D elements z is not compared.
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
  // Without this the test would pass when the files held no multiline at all. The same guard
  // closes the next test.
  EXPECT_GT(seen, 0u);
}

// Uses drawing as the measure for exploding: what worldDraw() records bounds what explode() may
// return, and an element that draws nothing must be refused.
TEST_F(DgMultilineFiles, StoredMultilinesExplodeIntoTheirLinesAndStayAsStored)
{
  std::size_t seen = 0;
  forEachOfType(36, [&](OdDgElement& e) {
    // Copied before exploding, since explode() must read the element without changing a byte of
    // its record.
    const OdDgByteArray stored = e.recordBytes();
    OdDgObjectArray pieces;
    const OdResult r = e.explode(pieces);
    EXPECT_EQ(e.recordBytes(), stored);
    dgntest::RecordingDraw draw;
    e.worldDraw(&draw);
    // Each drawn line or arc becomes an element or joins a line string.
    if (draw.drawn().empty())
      EXPECT_EQ(r, eCannotExplodeEntity);
    else
    {
      ASSERT_EQ(r, eOk);
      EXPECT_GT(pieces.size(), 0u);
      // Touching segments of a profile line are joined into one line string, so there may be fewer
      // pieces than drawn primitives, but never more.
      EXPECT_LE(pieces.size(), draw.drawn().size());
      for (const OdRxObjectPtr& o : pieces)
      {
        const OdDgElement* piece = OdDgElement::cast(o.get()).get();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->is3d(), e.is3d());
      }
    }
    ++seen;
  });
  EXPECT_GT(seen, 0u);
}

// The boundary goes along the lowest line, comes back along the highest and repeats its first
// point to close. Here that is (0,-1), (10,-1), (10,1), (0,1) and (0,-1) again: five points for
// four corners.
TEST_F(DgMultiline, TheFillBoundaryIsTheBandBetweenTheOutermostLines)
{
  OdDgMultilineData d = straight(10);
  // A line between the outer two. It must leave the boundary as it is, which shows that the band
  // is taken from the smallest and largest offset and not from neighbouring lines.
  OdDgMultilineProfile mid;
  d.profiles.insert(d.profiles.begin() + 1, mid);
  // profileWords runs parallel to profiles, so a profile line added by hand needs a word of its
  // own. Code that uses addProfile() on the element does not have to do this.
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
  // Lowest and highest offset coincide, so the band has no width. The array stays empty and no
  // error is raised, whereas an element that is no multiline makes the call throw.
  flat.profiles[0].distance = flat.profiles[1].distance = 0.5;
  OdGePoint3dArray none;
  collectMultilineFillBoundary(none, element(flat), 0, 0, 1e-10);
  EXPECT_TRUE(none.isEmpty());
  OdDgElementPtr notMultiline = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_THROW(collectMultilineFillBoundary(none, notMultiline, 0, 0, 1e-10), OdError);
}

// Draws the same filled multiline twice, once with a DGN context and once with none. The order
// matters because the band is laid down first: lines and caps drawn before it could be covered.
TEST_F(DgMultiline, AFilledMultilineDrawsItsBandBeforeItsLinesAndCapsAfter)
{
  struct Screen : OdGiContextForDgDatabase
  {
  };
  // A drawing through a DGN context (which shows fills) or of another kind.
  class FilledDraw : public dgntest::RecordingDraw
  {
  public:
    explicit FilledDraw(bool dgn)
    {
      // Both drawings get the same draw flags, so the presence of the DGN context alone decides
      // whether the band appears.
      m_traits.setDrawFlags(0x8000);
      if (dgn)
        m_ctx = OdSmartPtr<Screen>(new OdRxObjectImpl<Screen>(), kOdRxAttach);
    }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    OdGiContext* context() const override { return m_ctx.get(); }
    // mutable because subEntityTraits() is const in the interface yet must hand out a reference
    // through which the element can change the traits.
    mutable OdGiDummySubEntityTraits m_traits;
    OdSmartPtr<Screen> m_ctx;
  };
  OdDgMultilineData d = straight(10);
  d.originCap.flags = d.endCap.flags = 1u << 21;
  FilledDraw draw(true);
  element(d)->worldDraw(&draw);
  // One polygon for the band, two profile lines and two halves for each of the two caps: 1 + 2 +
  // 4.
  ASSERT_EQ(draw.drawn().size(), 7u);
  EXPECT_EQ(draw.drawn()[0].kind, "polygon");
  EXPECT_EQ(draw.drawn()[0].points.size(), 5u);
  // Both lines, then the caps.
  EXPECT_TRUE(draw.drawn()[1].points[0].isEqualTo(OdGePoint3d(0, -1, 0)));
  EXPECT_TRUE(draw.drawn()[3].points[0].isEqualTo(OdGePoint3d(0, -1, 0)));
  // Filling is turned on for the band alone. Left on, it would carry over to whatever is drawn
  // next with these traits.
  EXPECT_EQ(draw.m_traits.fillType(), kOdGiFillNever);
  // Where the drawing shows no fills the band is left out; lines and caps
  // keep their order.
  FilledDraw unfilled(false);
  element(d)->worldDraw(&unfilled);
  ASSERT_EQ(unfilled.drawn().size(), 6u);
  EXPECT_EQ(unfilled.drawn()[0].kind, "polyline");
  EXPECT_TRUE(unfilled.drawn()[0].points[0].isEqualTo(OdGePoint3d(0, -1, 0)));
}

namespace
{
// Opens the element for writing and returns a plain pointer into it. The pointer is good only as
// long as the caller keeps the element's own smart pointer.
OdDgMultiline* writable(const OdDgElementPtr& e)
{
  e->setOpenMode(kDgForWrite);
  return OdDgMultiline::cast(e.get()).get();
}

// A profile line with symbology defaults apart from the distance and style. That includes level
// -1, which addProfile() replaces by the level of the element.
OdDgMultilineProfile profileAt(double distance, OdUInt32 style = 0)
{
  OdDgMultilineProfile p;
  p.distance = distance;
  p.symbology().lineStyle = style;
  return p;
}

// Decodes the line-style modification linkages (id 0x79F9) in store order. The element's own
// modification and those of its lines and caps share this id, so callers tell them apart by
// getMultilineFlag() or by position. An entry is null if its bytes do not decode to that class.
std::vector<OdSmartPtr<OdDgLineStyleModificationLinkageImpl>> styleLinkages(const OdDgElement& e)
{
  std::vector<OdSmartPtr<OdDgLineStyleModificationLinkageImpl>> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x79F9))
    out.push_back(OdDgLineStyleModificationLinkageImpl::cast(
        OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size()).get()));
  return out;
}
} // namespace

// Profile lines, vertices and breaks lie in the middle of the record with the linkages behind
// them. Any change of their number therefore moves the linkages and the attribute start, and this
// test watches both.
TEST_F(DgMultiline, AddingAndRemovingRebuildsTheRecordAroundTheNewFieldsAndKeepsLinkages)
{
  OdDgElementPtr e = element(straight(10));
  OdDgMultiline* ml = writable(e);
  const OdUInt8 foreign[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(e->addRawLinkage(0x1234, foreign, sizeof foreign), eOk);
  OdDgMultilinePoint p;
  p.point = OdGePoint3d(10, 10, 4);
  OdDgMultilineBreak br;
  br.linesMask = 2;
  br.length = 1;
  p.breaks = {br};
  ml->addPoint(p);
  ml->addProfile(profileAt(3.0));

  // What the element writes reads back as a multiline with the new fields
  // and the foreign linkage behind them.
  OdDgByteArray written;
  // A full round trip: the record is written out, its key is read from the bytes, and a newly
  // created multiline reads them. The checks then see what a file would hold and not the state
  // kept in the first element.
  e->writeRecord(written);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  back->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  const OdDgMultilineData d = OdDgMultiline::cast(back.get())->data();
  ASSERT_EQ(d.points.size(), 3u);
  EXPECT_EQ(d.points[2].point, OdGePoint3d(10, 10, 4));
  ASSERT_EQ(d.points[2].breaks.size(), 1u);
  EXPECT_EQ(d.points[2].breaks[0].linesMask, 2u);
  ASSERT_EQ(d.profiles.size(), 3u);
  EXPECT_EQ(d.profiles[2].distance, 3.0);
  // Level -1 means the element's own.
  EXPECT_EQ(d.profiles[2].symbology().levelEntryId, e->getLevelEntryId());
  EXPECT_TRUE(back->hasLinkage(0x1234));
  // The linkages now begin after 3 profile lines, 3 vertices and 1 break: 96 + 120 + 32 = 248
  // bytes beyond the fixed part.
  EXPECT_EQ(back->header().attributeStart(), OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize +
                                                 OdDgMultilineData::kFixedSize + 3 * 32 + 3 * 40 + 32);

  // The limits: 15 profile lines and 255 vertices; a refused addition
  // throws and leaves the record as it was.
  for (int k = 3; k < 15; ++k)
    ml->addProfile(profileAt(k));
  OdDgByteArray before;
  e->writeRecord(before);
  try
  {
    ml->addProfile(profileAt(99));
    ADD_FAILURE() << "a 16th profile line was taken";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eInvalidInput);
  }
  OdDgMultilinePoint plain;
  // Three vertices are there already, so k from 3 to 254 adds 252 and fills the path up to 255.
  for (int k = 3; k < 255; ++k)
  {
    plain.point = OdGePoint3d(k, 0, 0);
    ml->addPoint(plain);
  }
  EXPECT_EQ(ml->getPointsCount(), 255u);
  // Taken again once the path is full, so that the comparison further down covers exactly the
  // refused 256th vertex and none of the additions before it.
  e->writeRecord(before);
  try
  {
    ml->addPoint(plain);
    ADD_FAILURE() << "a 256th vertex was taken";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eInvalidIndex);
  }
  OdDgByteArray after;
  e->writeRecord(after);
  EXPECT_EQ(after, before);

  // With both lists gone the fields shrink to their fixed part, and the attribute start moves back
  // with them. The foreign linkage has to move along and survive.
  ml->removeAllPoints();
  ml->removeAllProfiles();
  EXPECT_EQ(ml->getPointsCount(), 0u);
  EXPECT_EQ(ml->getProfilesCount(), 0u);
  EXPECT_TRUE(e->hasLinkage(0x1234));
  EXPECT_EQ(e->header().attributeStart(),
            OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize + OdDgMultilineData::kFixedSize);
}

// The shift is subtracted from every offset and kept as the justification offset. Setting 0 adds
// it back, so the stored offset is all that is needed to undo a justification.
TEST_F(DgMultiline, JustificationShiftsTheOffsetsAndZeroUndoesTheLastShift)
{
  struct Case
  {
    double low, high;
    OdUInt8 justification;
    double wantLow, wantHigh, wantOffset;
  } cases[] = {
      {0, 1, 1, -0.5, 0.5, 0.5},
      {0, 1, 2, -1, 0, 1},
      {2, 5, 3, 0, 3, 2},
      {2, 5, 7, 2, 5, 0},   // not a justification: only stored
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.justification));
    OdDgMultilineData d = straight(10);
    d.profiles[0].distance = c.low;
    d.profiles[1].distance = c.high;
    OdDgElementPtr e = element(d);
    OdDgMultiline* ml = writable(e);
    ASSERT_EQ(ml->setJustification(c.justification), eOk);
    OdDgMultilineData got = ml->data();
    EXPECT_EQ(got.justification, c.justification);
    EXPECT_DOUBLE_EQ(got.profiles[0].distance, c.wantLow);
    EXPECT_DOUBLE_EQ(got.profiles[1].distance, c.wantHigh);
    EXPECT_DOUBLE_EQ(got.justificationOffset, c.wantOffset);
    EXPECT_DOUBLE_EQ(ml->getJustificationOffset(), c.wantOffset);
    ASSERT_EQ(ml->setJustification(0), eOk);
    got = ml->data();
    EXPECT_DOUBLE_EQ(got.profiles[0].distance, c.low);
    EXPECT_DOUBLE_EQ(got.profiles[1].distance, c.high);
    EXPECT_EQ(got.justificationOffset, 0.0);
  }
  // A stored offset moves no line; justification 0 then takes it back.
  OdDgElementPtr e = element(straight(10));
  OdDgMultiline* ml = writable(e);
  // Stored without any shift behind it, 0.75 leaves the lines at -1 and 1. Justification 0 cannot
  // know that and adds it all the same, which moves them to -0.25 and 1.75 and clears the offset.
  ASSERT_EQ(ml->setJustificationOffset(0.75), eOk);
  EXPECT_EQ(ml->getJustificationOffset(), 0.75);
  EXPECT_EQ(ml->data().profiles[0].distance, -1.0);
  ASSERT_EQ(ml->setJustification(0), eOk);
  EXPECT_DOUBLE_EQ(ml->data().profiles[0].distance, -0.25);
  EXPECT_DOUBLE_EQ(ml->data().profiles[1].distance, 1.75);
  EXPECT_EQ(ml->getJustificationOffset(), 0.0);
}

// The 32 bytes of a profile line have no room for a scale or width, so these are kept in linkages
// beside the fields. Lines with equal values share one linkage, and a line or cap with nothing to
// say gets none.
TEST_F(DgMultiline, LineStyleScalesAndWidthsTravelInMultilineLinkages)
{
  OdDgMultilineData d = straight(10);
  // Starts without lines and adds them through addProfile(), because that call writes the
  // linkages. Scales put into the data before element() would not reach the record through
  // toBytes().
  d.profiles.clear();
  d.profileWords.clear();
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = writable(e);
  // Lines 0 and 2 share scale 2, line 1 has scale 3, line 3 says nothing.
  const double scales[] = {2.0, 3.0, 2.0, 0.0};
  for (int k = 0; k < 4; ++k)
  {
    OdDgMultilineProfile p = profileAt(k, 12);
    p.symbology().lineStyleScale = scales[k];
    p.symbology().scalePresent = scales[k] != 0.0;
    ml->addProfile(p);
  }
  OdDgMultilineSymbology cap;
  cap.widthPresent = 1;
  cap.lineStyleWidth = 0.25;
  ASSERT_EQ(ml->setEndCapSymbology(cap), eOk);

  const auto linkages = styleLinkages(*e);
  ASSERT_EQ(linkages.size(), 3u);
  for (const auto& l : linkages)
    ASSERT_FALSE(l.isNull());
  // The cap was set last and still comes first, so the linkages are laid out anew on each edit and
  // do not follow the order of the calls.
  EXPECT_EQ(linkages[0]->getMultilineTarget(), 2);   // the end cap
  EXPECT_EQ(linkages[0]->getStartWidth(), 0.25);
  EXPECT_FALSE(linkages[0]->getScaleFlag());
  std::vector<OdUInt32> lines;
  ASSERT_TRUE(linkages[1]->getMultilineLines(lines));
  EXPECT_EQ(lines, (std::vector<OdUInt32>{0, 2}));
  EXPECT_EQ(linkages[1]->getScale(), 2.0);
  ASSERT_TRUE(linkages[2]->getMultilineLines(lines));
  EXPECT_EQ(lines, (std::vector<OdUInt32>{1}));
  EXPECT_EQ(linkages[2]->getScale(), 3.0);

  // Read back from the linkages: a line no linkage names keeps scale 0.
  const OdDgMultilineData got = ml->data();
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(got.profiles[k].symbology().lineStyleScale, scales[k]) << k;
    EXPECT_EQ(got.profiles[k].symbology().scalePresent != 0, scales[k] != 0.0) << k;
  }
  EXPECT_TRUE(got.endCap.widthPresent);
  EXPECT_EQ(got.endCap.lineStyleWidth, 0.25);
  EXPECT_EQ(got.endCap.lineStyleScale, 1.0);
  EXPECT_FALSE(got.endCap.scalePresent);
  EXPECT_FALSE(got.originCap.widthPresent);

  // Writing them back is the record's own doing: an element whose
  // linkages were not added to keeps its mark clear, and one that had the
  // mark keeps it.
  for (const bool added : {false, true})
  {
    OdDgElementPtr m = element(straight(10));
    OdDgMultiline* w = writable(m);
    // Sets the mark by hand to both states, since rewriting the multiline's own linkages must not
    // look like a linkage added from outside. The mark has to come through unchanged when a
    // linkage appears and also when it goes.
    m->setRecordFlags(OdDgRecordFlags::kLinkagesAdded, added);
    OdDgMultilineSymbology scaled;
    scaled.scalePresent = 1;
    scaled.lineStyleScale = 4.0;
    ASSERT_EQ(w->setOriginCapSymbology(scaled), eOk);
    ASSERT_EQ(styleLinkages(*m).size(), 1u);
    EXPECT_EQ((m->recordFlags() & OdDgRecordFlags::kLinkagesAdded) != 0, added);
    // A default symbology has neither scale nor width, so the cap's linkage is removed and not
    // kept as an empty one.
    ASSERT_EQ(w->setOriginCapSymbology(OdDgMultilineSymbology()), eOk);
    EXPECT_FALSE(m->hasLinkage(0x79F9));
    EXPECT_EQ((m->recordFlags() & OdDgRecordFlags::kLinkagesAdded) != 0, added);
  }

  // Nothing to say about line styles: no linkage is written.
  OdDgElementPtr plain = element(straight(10));
  writable(plain)->addProfile(profileAt(4));
  EXPECT_FALSE(plain->hasLinkage(0x79F9));
}

// Separates the two ways to scale: transformBy() also adjusts the scales of custom line styles,
// scaleBy() touches offsets, vertices and breaks alone.
TEST_F(DgMultiline, TransformAndScaleMoveOffsetsPointsBreaksAndCustomLineStyleScales)
{
  OdDgMultilineData d = straight(10);
  d.profiles[0].symbology().lineStyle = 12;   // custom: scales with the element
  d.profiles[1].symbology().lineStyle = 3;    // standard code: keeps its scale
  d.originCap.lineStyle = 20;
  OdDgMultilineBreak br;
  br.offset = 1;
  br.length = 2;
  d.points[0].breaks = {br};
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = writable(e);
  // Offsets, vertices and the offset and length of breaks all double. Of the line styles 12 and 20
  // count as custom and gain a scale; 3 is a standard code, and the end cap was given no style, so
  // neither gets one.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  OdDgMultilineData got = ml->data();
  EXPECT_EQ(got.profiles[0].distance, -2.0);
  EXPECT_EQ(got.profiles[1].distance, 2.0);
  EXPECT_EQ(got.points[1].point, OdGePoint3d(20, 0, 0));
  EXPECT_EQ(got.points[0].breaks[0].offset, 2.0);
  EXPECT_EQ(got.points[0].breaks[0].length, 4.0);
  // A scale of 0 counts as 1 before it doubles.
  EXPECT_EQ(got.profiles[0].symbology().lineStyleScale, 2.0);
  EXPECT_TRUE(got.profiles[0].symbology().scalePresent);
  EXPECT_FALSE(got.profiles[1].symbology().scalePresent);
  EXPECT_EQ(got.originCap.lineStyleScale, 2.0);
  EXPECT_TRUE(got.originCap.scalePresent);
  EXPECT_FALSE(got.endCap.scalePresent);

  // Scaling moves the geometry only.
  ASSERT_EQ(ml->scaleBy(0.5), eOk);
  got = ml->data();
  EXPECT_EQ(got.profiles[0].distance, -1.0);
  EXPECT_EQ(got.points[1].point, OdGePoint3d(10, 0, 0));
  EXPECT_EQ(got.points[0].breaks[0].length, 2.0);
  EXPECT_EQ(got.profiles[0].symbology().lineStyleScale, 2.0);
  // A factor that is not a number would spoil every distance and vertex, so it is refused before
  // anything is scaled.
  EXPECT_EQ(ml->scaleBy(std::nan("")), eInvalidInput);
}

// The path has a corner, so a profile line has two segments and can show the joining, while the
// two ends have different caps to produce a line and an arc.
TEST_F(DgMultiline, ExplodeGivesLinesLineStringsAndArcsInTheirSymbologyAndLeavesTheElement)
{
  OdDgMultilineData d = straight(10);
  OdDgMultilinePoint c;
  c.point = OdGePoint3d(10, 10, 0);
  d.points.push_back(c);
  d.profiles[1].symbology().flags = 1u << 18;   // own colour
  d.profiles[1].symbology().colorIndex = 5;
  d.originCap.flags = 1u << 21;               // straight cap line
  d.endCap.flags = 1u << 20;                  // outer arc
  OdDgElementPtr e = element(d);
  e->setOpenMode(kDgForWrite);
  e->setColorIndex(3);
  // The record is written before and after exploding and compared whole, since the pieces are new
  // elements and the multiline has to stay as it is.
  OdDgByteArray before;
  e->writeRecord(before);
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  OdDgByteArray after;
  e->writeRecord(after);
  EXPECT_EQ(after, before);

  std::size_t strings = 0, lines = 0, arcs = 0;
  for (const OdRxObjectPtr& o : pieces)
  {
    if (const OdDgLineString3d* ls = OdDgLineString3d::cast(o.get()).get())
    {
      // Each profile line runs through the corner as one line string.
      ++strings;
      ASSERT_EQ(ls->getVerticesCount(), 3u);
      const bool high = ls->getVertexAt(0).isEqualTo(OdGePoint3d(0, 1, 0));
      EXPECT_EQ(ls->getColorIndex(), high ? 5u : 3u);
    }
    else if (OdDgLine3d::cast(o.get()).get())
      ++lines;
    else if (OdDgArc3d::cast(o.get()).get())
      ++arcs;
  }
  EXPECT_EQ(strings, 2u);
  EXPECT_EQ(lines, 1u);   // the origin cap line, across both lines
  EXPECT_EQ(arcs, 1u);    // the end cap's half circle

  // Caps whose pieces take the colours of their lines (bit 24) explode
  // into two halves, each in the colour of the line it starts from.
  d.originCap.flags = (1u << 21) | (1u << 24);
  d.endCap.flags = (1u << 20) | (1u << 24);
  OdDgElementPtr split = element(d);
  split->setOpenMode(kDgForWrite);
  split->setColorIndex(3);
  OdDgObjectArray halves;
  ASSERT_EQ(split->explode(halves), eOk);
  std::vector<OdUInt32> lineColors, arcColors;
  for (const OdRxObjectPtr& o : halves)
  {
    if (const OdDgLine3d* l = OdDgLine3d::cast(o.get()).get())
    {
      lineColors.push_back(l->getColorIndex());
      // The halves meet on the path.
      EXPECT_TRUE(l->getStartPoint().isEqualTo(OdGePoint3d(0, 0, 0)) ||
                  l->getEndPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    }
    else if (const OdDgArc3d* a = OdDgArc3d::cast(o.get()).get())
      arcColors.push_back(a->getColorIndex());
  }
  EXPECT_EQ(lineColors, (std::vector<OdUInt32>{3, 5}));
  EXPECT_EQ(arcColors, (std::vector<OdUInt32>{3, 5}));

  // A 2D multiline gives 2D pieces; nothing drawn, nothing exploded.
  OdDgMultilineData flat = straight(10);
  const std::vector<OdUInt8> fields = flat.toBytes();
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  // Assembled by hand because element() sets the 3D bit in the display block. Without that bit the
  // same fields make a 2D multiline, and its pieces must be 2D lines.
  std::vector<OdUInt8> r = dgel::graphicRecord(36, fixed, fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e2 = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e2->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  OdDgObjectArray flatPieces;
  ASSERT_EQ(e2->explode(flatPieces), eOk);
  ASSERT_EQ(flatPieces.size(), 2u);
  for (const OdRxObjectPtr& o : flatPieces)
    EXPECT_FALSE(OdDgLine2d::cast(o.get()).isNull());
  flat.drawSuppression = 1;
  OdDgObjectArray none;
  EXPECT_EQ(element(flat)->explode(none), eCannotExplodeEntity);
  EXPECT_TRUE(none.empty());
}

#include "database/DgDatabase.h"

// A style is referred to by its handle and can also be applied, which copies its caps, profile
// lines and fill into the element. Both need the element in the same database as the style, where
// the handle is looked up.
TEST_F(DgMultiline, StylesAreFollowedByHandleAndAppliedWithCapsProfilesAndFill)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgMultilineStyleTableRecord> style = OdDgMultilineStyleTableRecord::createObject();
  // Given in degrees here, but the multiline stores its cap angles in radians, so 90 and 45 are
  // expected as kPi / 2 and kPi / 4 below.
  style->setCapAngles(90.0, 45.0);
  OdDgMultilineSymbology cap;
  cap.flags = 1u << 21;
  cap.colorIndex = 4;
  style->setOriginCap(cap);
  OdDgMultilineProfile a, b;
  a.distance = -0.5;
  b.distance = 0.75;
  b.symbology().colorIndex = 2;
  style->addProfile(a);
  style->addProfile(b);
  style->setFillColorIndex(6);
  style->setFillFlag(true);
  db->addElement(style.get(), 0x8100);
  OdSmartPtr<OdDgLine3d> other = OdDgLine3d::createObject();
  db->addElement(other.get(), 0x8101);

  OdDgMultilineData d = straight(10);
  // Gives the element three lines against the style's two, so the later count of 2 proves that the
  // lines are replaced and not added to.
  d.profiles.push_back(profileAt(3.0));
  d.profileWords.push_back(0);
  OdDgElementPtr e = element(d);
  db->addElement(e.get(), 0x8102);
  OdDgMultiline* ml = writable(e);
  e->setLevelEntryId(9);

  // Only a multiline style is followed; a handle of nothing changes nothing.
  ASSERT_EQ(ml->setMultilineStyleId(0x8101), eOk);
  EXPECT_EQ(ml->getMultilineStyleId(), 0u);
  ASSERT_EQ(ml->setMultilineStyleId(0x9999), eOk);
  EXPECT_EQ(ml->getMultilineStyleId(), 0u);
  ASSERT_EQ(ml->setMultilineStyleId(0x8100), eOk);
  EXPECT_EQ(ml->getMultilineStyleId(), 0x8100u);
  ASSERT_EQ(ml->setMultilineStyleId(0), eOk);
  EXPECT_EQ(ml->getMultilineStyleId(), 0u);

  // Applying another kind of element changes nothing.
  OdDgByteArray before;
  e->writeRecord(before);
  ASSERT_EQ(ml->applyMultilineStyle(other->elementId()), eOk);
  OdDgByteArray same;
  e->writeRecord(same);
  EXPECT_EQ(same, before);

  ASSERT_EQ(ml->applyMultilineStyle(style->elementId()), eOk);
  const OdDgMultilineData got = ml->data();
  // Applying also records the style's handle, so the element is tied to the style as if
  // setMultilineStyleId() had been called.
  EXPECT_EQ(got.styleHandle, 0x8100u);
  EXPECT_DOUBLE_EQ(got.originCapAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(got.endCapAngle, kPi / 4);
  EXPECT_EQ(got.originCap.flags, 1u << 21);
  EXPECT_EQ(got.originCap.colorIndex, 4u);
  // Level -1 of the style stands for the element's own.
  EXPECT_EQ(got.originCap.levelEntryId, 9u);
  ASSERT_EQ(got.profiles.size(), 2u);
  EXPECT_EQ(got.profiles[0].distance, -0.5);
  EXPECT_EQ(got.profiles[1].distance, 0.75);
  EXPECT_EQ(got.profiles[1].symbology().colorIndex, 2u);
  EXPECT_EQ(got.justificationOffset, 0.0);
  EXPECT_TRUE(e->hasFill());
  EXPECT_EQ(e->getFillColor(), 6u);
}

// Every editing call has to parse the fields before it can rebuild them. If parsing fails there is
// nothing to rebuild from, so the call must stop before it touches the record or its linkages.
TEST_F(DgMultiline, EditsOfARecordCutShortAreRefusedAndChangeNothing)
{
  // A record whose fields announce more profile lines than it holds.
  OdDgMultilineData d = straight(10);
  std::vector<OdUInt8> fields = d.toBytes();
  // The block holds 2 profile lines but now announces 9, which would need 7 * 32 = 224 bytes more
  // than there are. The record is put together by hand because toBytes() takes its counts from the
  // lists and cannot disagree with them.
  fields[23] = 9;   // profile count
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  std::vector<OdUInt8> r = dgel::graphicRecord(36, fixed, fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  OdDgMultiline* ml = writable(e);
  const OdDgByteArray stored = e->recordBytes();
  OdDgMultilinePoint p;
  // Calls without a result report the failure by throwing OdError, those with a result return
  // eInvalidInput. For transformBy() the test asks merely for something other than eOk.
  EXPECT_THROW(ml->addPoint(p), OdError);
  EXPECT_THROW(ml->addProfile(profileAt(1)), OdError);
  EXPECT_THROW(ml->removeAllPoints(), OdError);
  EXPECT_EQ(ml->setJustification(1), eInvalidInput);
  EXPECT_EQ(ml->scaleBy(2.0), eInvalidInput);
  EXPECT_NE(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  OdDgObjectArray pieces;
  EXPECT_EQ(e->explode(pieces), eCannotExplodeEntity);
  EXPECT_EQ(e->recordBytes(), stored);
  // Checked apart from the record bytes, as the linkages are rewritten in the course of the same
  // edits and a half-finished one could leave an entry behind.
  EXPECT_FALSE(e->hasLinkage(0x79F9));
}

// The switch belongs to the host services, which the element reaches through its database. That is
// why the element is added to one before it is transformed, and why the switch can change between
// two transforms.
TEST_F(DgMultiline, TheHostDecidesWhetherLineStylesScaleWithTheMultiline)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgMultilineData d = straight(10);
  d.middleCap.lineStyle = 20;
  // The line is set aside and added later, since its scale gets into the record only through the
  // linkage that addProfile() writes.
  OdDgMultilineProfile custom = d.profiles[0];
  d.profiles.clear();
  d.profileWords.clear();
  OdDgElementPtr e = element(d);
  db->addElement(e.get(), 0x8200);
  OdDgMultiline* ml = writable(e);
  // The scale travels in a linkage, written as the profile line is added.
  custom.symbology().lineStyle = 12;
  custom.symbology().lineStyleScale = 1.5;
  custom.symbology().scalePresent = 1;
  ml->addProfile(custom);
  ASSERT_EQ(ml->data().profiles[0].symbology().lineStyleScale, 1.5);

  // Kept: offsets and vertices scale, the line-style scales and their
  // flags stay as they were.
  services->setScaleLineStylesWithElement(false);
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  OdDgMultilineData got = ml->data();
  EXPECT_EQ(got.profiles[0].distance, -2.0);
  EXPECT_EQ(got.points[1].point, OdGePoint3d(20, 0, 0));
  EXPECT_EQ(got.profiles[0].symbology().lineStyleScale, 1.5);
  EXPECT_FALSE(got.middleCap.scalePresent);

  // The default: custom line styles scale along.
  services->setScaleLineStylesWithElement(true);
  // The second doubling brings the offset to -4 and the line's scale from 1.5 to 3. The joint had
  // no scale, which counts as 1, so it gets 2 along with the flag.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  got = ml->data();
  EXPECT_EQ(got.profiles[0].distance, -4.0);
  EXPECT_EQ(got.profiles[0].symbology().lineStyleScale, 3.0);
  EXPECT_TRUE(got.middleCap.scalePresent);
  EXPECT_EQ(got.middleCap.lineStyleScale, 2.0);

  // A transform that keeps sizes keeps the scales.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::rotation(kPi / 3, OdGeVector3d::kZAxis)), eOk);
  got = ml->data();
  // The rotation is computed with rounded sines and cosines, so the size factor may be off in its
  // last digits. The distance gets a tolerance; the scales must be exactly what they were.
  EXPECT_NEAR(got.profiles[0].distance, -4.0, 1e-12);
  EXPECT_EQ(got.profiles[0].symbology().lineStyleScale, 3.0);
  EXPECT_EQ(got.middleCap.lineStyleScale, 2.0);
}

// The element's own modification and those of its caps and lines are linkages of the same id.
// Reading or rewriting one kind must skip the other, which this test checks in both directions.
TEST_F(DgMultiline, TheElementsOwnLineStyleScaleAndModifiersLiveBesideTheMultilines)
{
  OdDgElementPtr e = element(straight(10));
  OdDgMultiline* ml = writable(e);
  OdDgMultilineSymbology cap;
  cap.scalePresent = 1;
  cap.lineStyleScale = 4.0;
  ASSERT_EQ(ml->setOriginCapSymbology(cap), eOk);
  ASSERT_EQ(styleLinkages(*e).size(), 1u);
  // The cap's linkage is not the element's own modification.
  EXPECT_EQ(ml->getLineStyleScale(), 1.0);
  EXPECT_FALSE(ml->getLineStyleModifiers().getWidthFlag());

  ml->setLineStyleScale(2.5);
  EXPECT_EQ(ml->getLineStyleScale(), 2.5);
  auto linkages = styleLinkages(*e);
  // The own linkage stands behind the cap's. Its multiline flag is clear, and that flag is what
  // keeps the two kinds apart when the element looks for its own scale.
  ASSERT_EQ(linkages.size(), 2u);
  EXPECT_TRUE(linkages[0]->getMultilineFlag());
  EXPECT_FALSE(linkages[1]->getMultilineFlag());
  EXPECT_EQ(linkages[1]->getScale(), 2.5);
  EXPECT_EQ(ml->data().originCap.lineStyleScale, 4.0);

  // Modifiers keep the scale; a change within 1e-10 changes nothing.
  OdGiDgLinetypeModifiers m;
  m.setWidthFlag(true);
  m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  m.setStartWidth(0.75);
  ml->setLineStyleModifiers(m);
  EXPECT_EQ(ml->getLineStyleScale(), 2.5);
  EXPECT_EQ(ml->getLineStyleModifiers().getStartWidth(), 0.75);
  OdDgByteArray before;
  e->writeRecord(before);
  // The difference of 1e-12 is below the limit, so the linkage is not rewritten and the record
  // stays the same to the byte.
  ml->setLineStyleScale(2.5 + 1e-12);
  OdDgByteArray same;
  e->writeRecord(same);
  EXPECT_EQ(same, before);

  // A cap edit rewrites the multiline's linkages and keeps the own one.
  cap.lineStyleScale = 5.0;
  ASSERT_EQ(ml->setOriginCapSymbology(cap), eOk);
  EXPECT_EQ(ml->getLineStyleScale(), 2.5);
  EXPECT_EQ(ml->getLineStyleModifiers().getStartWidth(), 0.75);
  EXPECT_EQ(ml->data().originCap.lineStyleScale, 5.0);

  // Scale 1 and no modifiers: the own linkage goes, the cap's stays.
  ml->setLineStyleScale(1.0);
  ml->setLineStyleModifiers(OdGiDgLinetypeModifiers());
  linkages = styleLinkages(*e);
  ASSERT_EQ(linkages.size(), 1u);
  EXPECT_TRUE(linkages[0]->getMultilineFlag());
  EXPECT_EQ(ml->getLineStyleScale(), 1.0);
}

// Needs no element for most of its checks: symbology, profile line, vertex and break are plain
// values whose accessors work on public fields. The end of the test takes a break through the
// field block as well.
TEST_F(DgMultiline, ValueTypesAnswerWhatTheirSettersStored)
{
  OdDgMultilineSymbology s;
  EXPECT_EQ(s.getLineWeight(), 1u);
  EXPECT_EQ(s.getLevelEntryId(), 0xFFFFFFFFu);
  EXPECT_EQ(s.getLineStyleScale(), 1.0);
  EXPECT_FALSE(s.getUseWidthFlag());
  // Each flag accessor owns its one bit.
  const struct
  {
    void (OdDgMultilineSymbology::*set)(bool);
    bool (OdDgMultilineSymbology::*get)() const;
    int bit;
  } flags[] = {
      {&OdDgMultilineSymbology::setUseStyleFlag, &OdDgMultilineSymbology::getUseStyleFlag, 16},
      {&OdDgMultilineSymbology::setUseWeightFlag, &OdDgMultilineSymbology::getUseWeightFlag, 17},
      {&OdDgMultilineSymbology::setUseColorFlag, &OdDgMultilineSymbology::getUseColorFlag, 18},
      {&OdDgMultilineSymbology::setFlagBit19, &OdDgMultilineSymbology::getFlagBit19, 19},
      {&OdDgMultilineSymbology::setFlagBit20, &OdDgMultilineSymbology::getFlagBit20, 20},
      {&OdDgMultilineSymbology::setFlagBit21, &OdDgMultilineSymbology::getFlagBit21, 21},
      {&OdDgMultilineSymbology::setFlagBit22, &OdDgMultilineSymbology::getFlagBit22, 22},
      {&OdDgMultilineSymbology::setFlagBit23, &OdDgMultilineSymbology::getFlagBit23, 23},
      {&OdDgMultilineSymbology::setFlagBit24, &OdDgMultilineSymbology::getFlagBit24, 24},
      {&OdDgMultilineSymbology::setFlagBit31, &OdDgMultilineSymbology::getFlagBit31, 31},
  };
  for (const auto& f : flags)
  {
    SCOPED_TRACE(f.bit);
    OdDgMultilineSymbology t;
    // Bits 0 and 2 belong to none of the accessors listed. They are set beforehand so that a
    // setter that overwrites the whole word instead of its one bit is caught.
    t.flags = 0x5;
    (t.*f.set)(true);
    EXPECT_EQ(t.flags, 0x5u | (1u << f.bit));
    EXPECT_TRUE((t.*f.get)());
    (t.*f.set)(false);
    EXPECT_EQ(t.flags, 0x5u);
    EXPECT_FALSE((t.*f.get)());
  }
  // The value and its presence flag are stored separately, and setting a width does not by itself
  // say that it counts. Callers have to set both.
  s.setWidth(0.25);
  s.setUseWidthFlag(true);
  s.setUseLineStyleScaleFlag(true);
  s.setLineStyleEntryId(7);
  s.setColorIndex(3);
  EXPECT_EQ(s.lineStyleWidth, 0.25);
  EXPECT_EQ(s.widthPresent, 1);
  EXPECT_EQ(s.scalePresent, 1);
  EXPECT_EQ(s.getLineStyleEntryId(), 7u);
  EXPECT_EQ(s.getColorIndex(), 3u);

  OdDgMultilineProfile profile;
  profile.setDistance(-2.5);
  profile.setSymbology(s);
  EXPECT_EQ(profile.getDistance(), -2.5);
  EXPECT_EQ(profile.getSymbology().getColorIndex(), 3u);
  profile.symbologyRef().setColorIndex(9);
  EXPECT_EQ(profile.symbologyConst().getColorIndex(), 9u);

  OdDgMultilinePoint p;
  OdDgMultilineBreak b;
  b.setLinesMask(6);
  b.setFlags(0x4000);
  b.setOffset(1.5);
  b.setLength(2.0);
  p.addBreak(b);
  ASSERT_EQ(p.getBreaksCount(), 1u);
  OdDgMultilineBreak out;
  p.getBreak(0, out);
  EXPECT_EQ(out.getLinesMask(), 6u);
  EXPECT_EQ(out.getFlags(), 0x4000u);
  EXPECT_EQ(out.getOffset(), 1.5);
  EXPECT_EQ(out.getLength(), 2.0);
  // A marker value: if the failing getBreak() below wrote to its output before throwing, the 9.0
  // would be lost.
  out.setLength(9.0);
  EXPECT_THROW(p.getBreak(1, out), OdError);
  EXPECT_EQ(out.getLength(), 9.0);
  EXPECT_TRUE(p.getAssociation().isNull());

  // Line n is bit n of the mask; lines past 31 change nothing.
  OdDgMultilineBreak lines;
  lines.setLineBroken(5, true);
  EXPECT_TRUE(lines.isLineBroken(5));
  EXPECT_EQ(lines.getLinesMask(), 32u);
  lines.setLineBroken(32, true);
  lines.setLineBroken(40, true);
  EXPECT_EQ(lines.getLinesMask(), 32u);
  EXPECT_FALSE(lines.isLineBroken(40));
  lines.setLineBroken(0, true);
  lines.setLineBroken(5, false);
  EXPECT_EQ(lines.getLinesMask(), 1u);
  // The third value travels through the record unread.
  lines.setThirdValue(0.75);
  OdDgMultilineData d = straight(4);
  d.points[0].breaks = {lines};
  const std::vector<OdUInt8> bytes = d.toBytes();
  OdDgMultilineData back;
  ASSERT_TRUE(back.read(bytes.data(), bytes.size(), true));
  ASSERT_EQ(back.points[0].breaks.size(), 1u);
  EXPECT_EQ(back.points[0].breaks[0].getThirdValue(), 0.75);
  EXPECT_EQ(back.points[0].breaks[0].getLinesMask(), 1u);
}

// Places are counted over the sorted store and not in the order of adding, so a place can change
// with any addition, replacement or removal. Look it up again after each of them.
TEST_F(DgMultiline, LinkagesAreReachedByTheirPlaceInTheStore)
{
  OdDgElementPtr e = element(straight(10));
  OdDgMultiline* ml = writable(e);
  const OdUInt8 a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {7, 8, 9, 10, 11, 12};
  ASSERT_EQ(e->addRawLinkage(0x5000, a, sizeof a), eOk);
  ASSERT_EQ(e->addRawLinkage(0x1234, b, sizeof b), eOk);
  ASSERT_EQ(ml->getLinkagesCount(), 2u);
  // Store order: ascending id.
  EXPECT_EQ(ml->getLinkage(0)->getPrimaryId(), 0x1234);
  EXPECT_EQ(ml->getLinkage(1)->getPrimaryId(), 0x5000);
  EXPECT_TRUE(ml->getLinkage(2).isNull());

  // A replacement of the same id keeps its place and brings its data.
  OdDgAttributeLinkagePtr edited = ml->getLinkage(1);
  OdDgLinkageBytes data;
  ml->getLinkage(0)->getData(data);
  EXPECT_EQ(data[0], 7);
  EXPECT_TRUE(ml->setLinkage(0, ml->getLinkage(0).get()));
  EXPECT_FALSE(ml->setLinkage(2, edited.get()));
  EXPECT_FALSE(ml->setLinkage(0, nullptr));
  EXPECT_EQ(ml->getLinkagesCount(), 2u);

  // One of another id replaces the first: it is filed under its own id.
  EXPECT_TRUE(ml->setLinkage(0, edited.get()));
  ASSERT_EQ(ml->getLinkagesCount(), 2u);
  EXPECT_EQ(e->linkages().count(0x5000), 2u);
  EXPECT_FALSE(e->hasLinkage(0x1234));

  EXPECT_TRUE(ml->addLinkage(edited.get()));
  EXPECT_FALSE(ml->addLinkage(nullptr));
  EXPECT_EQ(ml->getLinkagesCount(), 3u);
  // A place past the end is ignored without an error. Place 0 is then removed twice, because the
  // next linkage moves up after the first removal: 3 - 2 leaves 1.
  ml->removeLinkage(7);
  EXPECT_EQ(ml->getLinkagesCount(), 3u);
  ml->removeLinkage(0);
  ml->removeLinkage(0);
  EXPECT_EQ(ml->getLinkagesCount(), 1u);
  // What is left survives the record's writing.
  OdDgByteArray written;
  e->writeRecord(written);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  back->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  EXPECT_EQ(OdDgMultiline::cast(back.get())->getLinkagesCount(), 1u);
  EXPECT_TRUE(back->hasLinkage(0x5000));
}

// Converts 3D to 2D and back again. The heights 4 and -2 are lost on the first step and cannot
// return on the second, while breaks, symbology and attached data come through both.
TEST_F(DgMultiline, ConversionBetweenDimensionsCopiesTheFieldsAndFlattensOnlyTowards2d)
{
  OdDgMultilineData d = straight(10);
  d.points[0].point.z = 4.0;
  d.points[1].point.z = -2.0;
  OdDgMultilineBreak br;
  br.setLinesMask(2);
  br.setOffset(1.0);
  br.setLength(3.0);
  d.points[0].breaks = {br};
  d.profiles[1].symbology().setColorIndex(5);
  OdDgElementPtr source = element(d);
  OdDgByteArray tag(3);
  tag[0] = 1, tag[1] = 2, tag[2] = 3;
  source->addXAttribute(0x12340000, 7, tag);
  const std::vector<OdUInt8> sourceBytes = source->recordBytes();
  // The conversion is found through the element's protocol extension, so the caller needs no
  // knowledge of the multiline class.
  const OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(source.get());
  ASSERT_FALSE(pe.isNull());

  OdDgElementPtr flat = pe->convertTo2d(source.get());
  ASSERT_TRUE(flat.get());
  ASSERT_NE(flat.get(), source.get());
  const OdDgMultiline* two = OdDgMultiline::cast(flat.get()).get();
  ASSERT_TRUE(two);
  EXPECT_FALSE(two->is3d());
  // Bit 11 of the properties is the 0x0800 that element() sets for a 3D record, so it has to
  // change together with is3d().
  EXPECT_FALSE(two->getPropertyBit11());
  EXPECT_FALSE(pe->is3d(two));
  // The result is a new element outside any database, so it has no id and the caller's smart
  // pointer is what keeps it.
  EXPECT_TRUE(two->elementId().isNull());
  const OdDgMultilineData d2 = two->data();
  ASSERT_EQ(d2.points.size(), 2u);
  EXPECT_EQ(d2.points[0].point, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(d2.points[1].point, OdGePoint3d(10, 0, 0));
  ASSERT_EQ(d2.points[0].breaks.size(), 1u);
  EXPECT_EQ(d2.points[0].breaks[0].getLinesMask(), 2u);
  EXPECT_EQ(d2.points[0].breaks[0].getLength(), 3.0);
  ASSERT_EQ(d2.profiles.size(), 2u);
  EXPECT_EQ(d2.profiles[1].distance, 1.0);
  EXPECT_EQ(d2.profiles[1].symbology().getColorIndex(), 5u);
  EXPECT_EQ(d2.originCapAngle, d.originCapAngle);
  // The record itself holds z = 0, not only its reading.
  OdDgMultilineData stored;
  const std::size_t at = two->displayHeader().size();
  // Reads the 2D record's fields with the 3D argument on purpose. With false the reader would set
  // z to 0 itself and hide a height left in the record.
  ASSERT_TRUE(stored.read(two->recordBytes().data() + at, two->recordBytes().size() - at, true));
  EXPECT_EQ(stored.points[0].point.z, 0.0);
  EXPECT_EQ(stored.points[1].point.z, 0.0);
  const std::vector<OdDgXAttributeEntry> tags = two->getXAttributes(0x12340000);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].data, tag);
  // The source is left as it was.
  EXPECT_EQ(source->recordBytes(), sourceBytes);
  EXPECT_TRUE(source->is3d());

  OdDgElementPtr back = pe->convertTo3d(flat.get());
  ASSERT_TRUE(back.get());
  ASSERT_NE(back.get(), flat.get());
  const OdDgMultiline* three = OdDgMultiline::cast(back.get()).get();
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->is3d());
  EXPECT_TRUE(three->getPropertyBit11());
  const OdDgMultilineData d3 = three->data();
  EXPECT_EQ(d3.points[0].point, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(d3.points[0].breaks.size(), 1u);
  EXPECT_EQ(d3.profiles[1].symbology().getColorIndex(), 5u);
  EXPECT_EQ(three->getXAttributes(0x12340000).size(), 1u);
  // Already in the asked dimension: the kind gives itself back.
  const OdDgMultiline* src = OdDgMultiline::cast(source.get()).get();
  // No copy is made when the dimension is right already. A caller that goes on to edit the result
  // must compare the pointers first, or it may be changing the source.
  EXPECT_EQ(src->convertTo3d().get(), source.get());
  EXPECT_EQ(two->convertTo2d().get(), flat.get());
}

namespace
{
// Traits that hold the line-type scale they are given.
class ScaleTraits : public dgntest::KeepingTraits
{
public:
  double scale = 1.0;
  void setLineTypeScale(double s) override { scale = s; }
  double lineTypeScale() const override { return scale; }
};

// Each polyline with the line-type scale in force when it was drawn.
class ScaleGeometry : public dgntest::RecordingGeometry
{
public:
  // Set by the ScaleDraw that owns this geometry; polyline() reads it without a check, so it must
  // be set before anything is drawn.
  const ScaleTraits* traits = nullptr;
  std::vector<double> scales;
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                OdGiSelectionMarker marker) override
  {
    // Taken at the moment of the call, since the element changes the scale between pieces.
    // scales[i] matches drawn[i] as long as nothing but polylines is drawn; the test compares both
    // sizes first.
    scales.push_back(traits->scale);
    RecordingGeometry::polyline(n, v, normal, extrusion, marker);
  }
};

// Hands the same traits to the element, which sets the scale, and to the geometry, which notes it.
// The constructor stores pointers to this very object, so a copy would still point into the one it
// was made from.
class ScaleDraw : public dgntest::RecordingDraw
{
public:
  ScaleDraw()
  {
    m_scaleGeometry.owner = this;
    m_scaleGeometry.traits = &traits;
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_scaleGeometry; }
  OdGiGeometry& rawGeometry() const override { return m_scaleGeometry; }
  OdGiContext* context() const override { return ctx.get(); }
  const ScaleGeometry& drawnWithScales() const { return m_scaleGeometry; }
  mutable ScaleTraits traits;
  OdSmartPtr<OdGiContextForDgDatabase> ctx;

private:
  mutable ScaleGeometry m_scaleGeometry;
};

struct PrintContext : OdGiContextForDgDatabaseToPlotStyleSupport
{
};
struct ScreenContext : OdGiContextForDgDatabase
{
};
} // namespace

// One multiline is drawn under four contexts. The scale of a line or cap is its own, or 1 if it
// has none, unless a print style supplies a scale, which then applies to every piece alike.
TEST_F(DgMultiline, LinesAndCapsDrawWithTheirOwnLineStyleScaleUnlessAPrintStyleGivesOne)
{
  // Line 0 (y = -1) has scale 3, line 1 (y = 1) none; the origin cap line
  // has scale 5, the end cap line none.
  OdDgMultilineData d = straight(10);
  d.profiles.clear();
  d.profileWords.clear();
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = writable(e);
  OdDgMultilineProfile scaled = profileAt(-1);
  scaled.symbology().lineStyleScale = 3.0;
  scaled.symbology().scalePresent = 1;
  ml->addProfile(scaled);
  ml->addProfile(profileAt(1));
  OdDgMultilineSymbology origin, end;
  origin.flags = end.flags = 1u << 21;
  origin.lineStyleScale = 5.0;
  origin.scalePresent = 1;
  ASSERT_EQ(ml->setOriginCapSymbology(origin), eOk);
  ASSERT_EQ(ml->setEndCapSymbology(end), eOk);
  e->setOpenMode(kDgForRead);

  // Makes a print context with a line style override of scale 4. The switch decides whether that
  // scale is used, so both print cases carry the same override and differ in nothing else.
  const auto print = [](bool third) {
    OdSmartPtr<PrintContext> p(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
    p->setFlag299(third);
    OdDgPsLineStyleOverride style;
    style.name = OdString("dashes");
    style.scale = 4.0;
    p->restoreLineStyleOverride(style, 12);
    return OdSmartPtr<OdGiContextForDgDatabase>(p.get());
  };
  const struct
  {
    const char* name;
    OdSmartPtr<OdGiContextForDgDatabase> ctx;
    bool fromPrintStyle;
  } cases[] = {{"no context", OdSmartPtr<OdGiContextForDgDatabase>(), false},
               {"screen",
                OdSmartPtr<OdGiContextForDgDatabase>(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach), false},
               {"print, third switch off", print(false), false},
               {"print, third switch on", print(true), true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ScaleDraw draw;
    draw.ctx = c.ctx;
    // Differs from every scale expected below, so a piece drawn without setting its scale shows
    // up, and so does a scale that is not put back afterwards.
    draw.traits.scale = 7.0;
    EXPECT_TRUE(e->worldDraw(&draw));
    const ScaleGeometry& g = draw.drawnWithScales();
    ASSERT_EQ(g.drawn.size(), 6u);
    ASSERT_EQ(g.scales.size(), g.drawn.size());
    for (std::size_t i = 0; i < g.drawn.size(); ++i)
    {
      const OdGePoint3d& a = g.drawn[i].points[0];
      const OdGePoint3d& b = g.drawn[i].points[1];
      double own = 1.0;
      if (a.y == -1.0 && b.y == -1.0)
        own = 3.0;                                   // line 0
      else if (a.x == 0.0 && b.x == 0.0)
        own = 5.0;                                   // the origin cap
      EXPECT_EQ(g.scales[i], c.fromPrintStyle ? 4.0 : own) << i;
    }
    // The element's own scale comes back once it is drawn.
    EXPECT_EQ(draw.traits.scale, 7.0);
    // The same choice asked for directly: the function returns the scale it is given, 2.5, unless
    // the print style replaces it by 4. Without a drawing there is no context to ask, so the given
    // scale comes back.
    EXPECT_EQ(getMlineStyleScaleForDraw(&draw, 2.5), c.fromPrintStyle ? 4.0 : 2.5);
  }
  EXPECT_EQ(getMlineStyleScaleForDraw(nullptr, 2.5), 2.5);
}

#include "OdByteReader.h"

// A style stores a profile line as 8 bytes of distance, a spare word in bytes 8 to 11 and 20 bytes
// of symbology, 32 in all.
TEST(MultilineStyleProfile, AStyleProfileIs32BytesWithItsSpareWordWrittenAsZeroAndSkippedOnRead)
{
  OdDgMultilineProfile p;
  p.setDistance(-2.5);
  OdDgMultilineSymbology s;
  s.flags = 0x11;
  s.lineStyle = 3;
  s.weight = 4;
  s.colorIndex = 5;
  s.levelEntryId = 6;
  p.setSymbology(s);
  std::vector<OdUInt8> bytes;
  p.writeStyleProfile(bytes);
  ASSERT_EQ(bytes.size(), CDGMultiLineStyle::kProfileSize);
  for (int i = 8; i < 12; ++i)
    EXPECT_EQ(bytes[i], 0) << i;

  // Whatever the spare word holds, it neither reaches the profile nor shifts the symbology.
  bytes[8] = 0xAB;
  bytes[11] = 0xCD;
  // One byte more than a profile needs. That exactly 1 byte remains after reading shows that the
  // spare word was consumed and nothing beyond the 32 bytes was.
  bytes.push_back(0x77);
  OdByteReader r(bytes.data(), bytes.size());
  OdDgMultilineProfile back;
  back.readStyleProfile(r);
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_EQ(back.getDistance(), -2.5);
  EXPECT_EQ(back.symbologyConst().flags, 0x11u);
  EXPECT_EQ(back.symbologyConst().lineStyle, 3u);
  EXPECT_EQ(back.symbologyConst().weight, 4u);
  EXPECT_EQ(back.symbologyConst().colorIndex, 5u);
  EXPECT_EQ(back.symbologyConst().levelEntryId, 6u);
}

#include "geometry/DgMultilineExplode.h"

// Drives the collector behind explode() by hand. Segments are gathered in numbered buckets with
// one symbology apiece, flushBuckets() turns them into elements, and appendExplodedElements()
// hands these out, so the calls have to come in that order.
TEST_F(DgMultiline, TheExplodeCollectorJoinsTouchingSegmentsOfABucketAndAnswersFalsePastTheLastBucket)
{
  OdDgElementPtr e = element(straight(10));
  const OdDgMultiline& ml = *OdDgMultiline::cast(e.get());
  OdDgMultilineExplodeCollector c(ml);
  OdDgMultilineExplodeSymbology entry;
  EXPECT_FALSE(c.getBucket(0, entry));
  EXPECT_FALSE(c.setBucket(0, entry));

  OdDgMultilineExplodeSymbology current;
  current.color = 7;
  current.points = {OdGePoint3d(9, 9, 9)};   // carried along, never a bucket's
  c.setCurrentSymbology(current);
  // Storing at index 3 creates the buckets 0 to 2 as well, which makes four. The bucket takes the
  // symbology but not the points of the current one, otherwise the stray point (9,9,9) would end
  // up in a piece.
  c.storeSymbologyInBucket(3);
  ASSERT_EQ(c.bucketCount(), 4u);
  ASSERT_TRUE(c.getBucket(3, entry));
  EXPECT_EQ(entry.color, 7u);
  EXPECT_TRUE(entry.points.empty());
  EXPECT_FALSE(c.getBucket(4, entry));
  EXPECT_FALSE(c.setBucket(4, entry));

  // Bucket 3: two touching segments; bucket 1: two apart; bucket 2: a lone point.
  c.addToBucket(3, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  // Starts exactly where the previous segment of this bucket ended, so the two become one line
  // string of three vertices.
  c.addToBucket(3, OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  OdDgMultilineExplodeSymbology apart;
  apart.color = 2;
  // Two pairs with a gap between x = 1 and x = 5. They must not be bridged, so the bucket gives
  // two separate lines.
  apart.points = {OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0), OdGePoint3d(5, 5, 0), OdGePoint3d(6, 5, 0)};
  ASSERT_TRUE(c.setBucket(1, apart));
  OdDgMultilineExplodeSymbology lone;
  lone.points = {OdGePoint3d(3, 3, 0)};
  ASSERT_TRUE(c.setBucket(2, lone));
  c.addToBucket(9, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));   // no such bucket: dropped

  c.flushBuckets();
  OdDgObjectArray out{OdRxObjectPtr()};
  c.appendExplodedElements(out);
  // The null entry, two lines from bucket 1 and the line string from bucket 3, in bucket order.
  // Bucket 0 is empty and the lone point of bucket 2 makes no segment, so neither adds a piece.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out[0].isNull());   // appended after what was there
  EXPECT_TRUE(OdDgLine3d::cast(out[1].get()).get());
  EXPECT_TRUE(OdDgLine3d::cast(out[2].get()).get());
  EXPECT_EQ(OdDgElement::cast(out[1].get())->getColorIndex(), 2u);
  const OdDgLineString3d* ls = OdDgLineString3d::cast(out[3].get()).get();
  ASSERT_TRUE(ls);
  ASSERT_EQ(ls->getVerticesCount(), 3u);
  EXPECT_TRUE(ls->getVertexAt(2).isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_EQ(ls->getColorIndex(), 7u);

  c.clearExplodeCache();
  EXPECT_EQ(c.bucketCount(), 0u);
  OdDgObjectArray none;
  c.appendExplodedElements(none);
  EXPECT_TRUE(none.empty());
  c.getCurrentSymbology(entry);
  EXPECT_EQ(entry.color, 7u);   // the current symbology stays
}

// A new multiline writes its three cap blocks all zero: weight 0 and level
// 0, not the defaults a symbology value starts from (weight 1, level -1);
// the z vector is the unit Z.
TEST_F(DgMultiline, ANewMultilineWritesItsCapBlocksAllZero)
{
  OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
  // A symbology made on its own, for contrast: it starts with weight 1, so caps filled with it by
  // default would not be the zero blocks expected below.
  const OdDgMultilineSymbology fresh;
  ASSERT_EQ(fresh.weight, 1u);
  for (const OdDgMultilineSymbology& cap :
       {ml->getOriginCapSymbology(), ml->getEndCapSymbology(), ml->getMiddleCapSymbology()})
  {
    EXPECT_EQ(cap.flags, 0u);
    EXPECT_EQ(cap.lineStyle, 0u);
    EXPECT_EQ(cap.weight, 0u);
    EXPECT_EQ(cap.colorIndex, 0u);
    EXPECT_EQ(cap.levelEntryId, 0u);
  }
  EXPECT_EQ(ml->getZVector(), OdGeVector3d::kZAxis);
}

// Profile lines and cap blocks hand out and take in only the named flag
// bits (16 to 24 and 31; profile lines without the cap-only bits 19 to 21);
// the other bits of a stored block stay with the record.
TEST_F(DgMultiline, SymbologiesTransferOnlyTheirNamedFlagBits)
{
  // Three groups of bits that behave differently: named bits pass through profile lines and caps,
  // cap-only bits pass through caps alone, and unnamed bits stay in the record. The tests set all
  // three and see which come out.
  const OdUInt32 capOnly = (1u << 19) | (1u << 20) | (1u << 21);
  const OdUInt32 named = (1u << 16) | (1u << 18) | (1u << 22) | (1u << 24) | (1u << 31);
  const OdUInt32 unnamed = (1u << 3) | (1u << 27);
  OdDgMultilineData d = straight(10.0);
  d.profiles[0].symbology().flags = named | capOnly | unnamed;
  d.profiles[0].symbology().colorIndex = 7;
  d.originCap.flags = named | capOnly | unnamed;
  d.originCap.weight = 4;
  OdDgElementPtr e = element(d);
  OdDgMultiline* ml = dynamic_cast<OdDgMultiline*>(e.get());
  ASSERT_TRUE(ml);

  OdDgMultilineProfile p;
  ASSERT_EQ(ml->getProfile(0, p), eOk);
  // getProfile() filters what it hands out, whereas data() shows the stored word as it is. That is
  // why the later checks use data() to see the bits that stayed behind.
  EXPECT_EQ(p.symbology().flags, named);
  EXPECT_EQ(p.symbology().colorIndex, 7u);
  const OdDgMultilineSymbology cap = ml->getOriginCapSymbology();
  EXPECT_EQ(cap.flags, named | capOnly);
  EXPECT_EQ(cap.weight, 4u);

  // Set back with other named bits: the unnamed stored bits stay.
  ml->setOpenMode(kDgForWrite);
  OdDgMultilineSymbology changed = cap;
  // Bit 5 is not a named bit and must be dropped on the way in, just as the stored bits 3 and 27
  // must not be lost.
  changed.flags = (1u << 17) | (1u << 20) | (1u << 5);
  changed.colorIndex = 3;
  ASSERT_EQ(ml->setOriginCapSymbology(changed), eOk);
  // The new word is the named part of what was passed, bits 17 and 20, joined with the stored
  // unnamed bits 3 and 27. Named bits that were stored but not passed, such as 16 and 18, are
  // cleared.
  EXPECT_EQ(ml->data().originCap.flags, (1u << 17) | (1u << 20) | unnamed);
  EXPECT_EQ(ml->data().originCap.colorIndex, 3u);
  EXPECT_EQ(ml->getOriginCapSymbology().flags, (1u << 17) | (1u << 20));

  // A new profile line keeps neither the cap-only bits nor unnamed ones.
  OdDgMultilineProfile added;
  added.distance = 2.0;
  added.symbology().flags = named | capOnly | unnamed;
  ml->addProfile(added);
  const OdDgMultilineData after = ml->data();
  ASSERT_EQ(after.profiles.size(), 3u);
  EXPECT_EQ(after.profiles[2].symbology().flags, named);
  EXPECT_EQ(after.profiles[0].symbology().flags, named | capOnly | unnamed);
}
