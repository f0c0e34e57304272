// B-spline surfaces, dimensions and multilines written into V7 designs and
// read back: every value their interfaces expose comes back, in 2D and 3D
// designs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "OdError.h"
#include "WriterKit.h"
#include "V7RecordDump.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
using v7writer::design;
using v7writer::readBack;

// The record of that type in a list, or null.
CRecHeader* ofType(CIsffRecordsList& list, OdUInt16 type)
{
  // The search stops at the first match, so each test puts just one record of the type it looks
  // for into a list. The pointer still belongs to the list, and callers must keep the list alive
  // while they use it.
  for (OdUInt32 i = 0; i < list.getCount(); ++i)
    if (list.getAt(i)->getType() == type)
      return list.getAt(i);
  return nullptr;
}

// Writes the design, reads it back and compares the record of `type` by
// its dump; the read-back design for the caller's own checks.
std::unique_ptr<CIsffRecordsList> roundTrip(CIsffRecordsList& list, OdUInt16 type, bool threeD, const char* what)
{
  // The whole design goes through the writer, not just the one record, so the count check below
  // also notices a record lost or added beside it.
  const std::vector<OdUInt8> bytes = odIsffWriteDesign(&list);
  OdUInt32 dropped = 0;
  std::unique_ptr<CIsffRecordsList> back = readBack(bytes, dropped);
  EXPECT_EQ(dropped, 0u) << what;
  CRecHeader* before = ofType(list, type);
  CRecHeader* after = ofType(*back, type);
  // ASSERT_NE would need a void function, and this one returns a value. A missing record is
  // therefore only noted here, and the condition below keeps the dump from getting a null pointer.
  EXPECT_NE(after, nullptr) << what;
  if (before && after)
  {
    EXPECT_EQ(v7dump::record(after, true, threeD), v7dump::record(before, true, threeD)) << what;
  }
  EXPECT_EQ(back->getCount(), list.getCount()) << what;
  return back;
}
} // namespace

// Each case fills a surface through its setters, sends it through roundTrip for the full dump
// comparison and then asks the getters for the counts and one corner pole.
TEST(V7NewKinds, BSplineSurfacesReadBackWithTheirPolesKnotsWeightsAndBoundaries)
{
  struct Case
  {
    const char* what;
    bool threeD;
    bool rational;
    // The knot counts are free of the orders and pole counts: the cases pair 5 and 4 knots with 3
    // by 2 poles, and even 1 and 1 with no poles at all.
    OdUInt16 uKnots, vKnots, uPoles, vPoles;
    // One entry per boundary, holding its number of points. {4, 0, 3} puts an empty boundary
    // between two filled ones, so its place has to survive as well.
    std::vector<OdUInt16> boundaries;
  };
  const Case cases[] = {
    {"plain, 2D", false, false, 0, 0, 3, 2, {}},
    {"knots, weights and boundaries, 3D", true, true, 5, 4, 3, 2, {4, 0, 3}},
    {"a boundary longer than one element holds", false, false, 2, 2, 2, 2, {16001}},
    {"no pole rows", false, false, 1, 1, 0, 0, {2}},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffRecordsList> list = design(c.threeD);
    CIsffBSplineSurface* s = dynamic_cast<CIsffBSplineSurface*>(list->Create(24, 7));
    ASSERT_NE(s, nullptr);
    s->setRange(OdGePoint3d(-5, -6, 0), OdGePoint3d(50, 600, c.threeD ? 9 : 0));
    s->setSymbology(0x0102);
    s->setProperties(0x0004);
    // U order 4, V order 3, the rational bit (U word bit 6) when asked.
    s->setFlags(4 | (3 << 5) | (c.rational ? (1 << 12) : 0) | (1 << 14));
    s->setRuleLines(7, 9);
    // The counts come before the values, because this call makes the rows that setPole and
    // setWeight then fill.
    s->setNumPoles(c.uPoles, c.vPoles);
    // V picks the row and U the place in it. In 3D, pole u = 2, v = 1 is (17, 101, 4), so
    // exchanged indices give other coordinates. The weights 0.25, 0.375 and 0.5 depend on U alone.
    for (OdUInt16 v = 0; v < c.vPoles; ++v)
      for (OdUInt16 u = 0; u < c.uPoles; ++u)
      {
        s->setPole(u, v, OdGePoint3d(10 * u - 3, 100 * v + 1, c.threeD ? u + 2 * v : 0));
        s->setWeight(u, v, 0.25 + 0.125 * u);
      }
    // The loop above gives weights to every case. A surface without the rational bit drops them
    // here, so that its flags and its rows agree.
    if (!c.rational)
      s->weightRows().clear();
    s->setNumKnots(c.uKnots, c.vKnots);
    // U knots rise from 0 in steps of 1/8 and V knots fall from 1.0 in steps of 1/16, so the two
    // lists cannot be taken for each other. All are exact binary fractions, which the dump can
    // compare without a tolerance.
    for (OdUInt16 i = 0; i < c.uKnots; ++i)
      s->setUKnot(i, i / 8.0);
    for (OdUInt16 i = 0; i < c.vKnots; ++i)
      s->setVKnot(i, 1.0 - i / 16.0);
    s->setNumBoundaries(static_cast<OdUInt16>(c.boundaries.size()));
    // A boundary gets its point count before its points. The first parameter repeats after 100
    // points and stays within 0 to 0.99, even for the 16001 points of the long boundary.
    for (OdUInt32 b = 0; b < c.boundaries.size(); ++b)
    {
      s->setBoundaryPointCount(b, c.boundaries[b]);
      for (OdUInt32 i = 0; i < c.boundaries[b]; ++i)
        s->setBoundaryPoint(b, i, (i % 100) / 100.0, 0.5);
    }
    std::unique_ptr<CIsffRecordsList> back = roundTrip(*list, 24, c.threeD, c.what);
    CIsffBSplineSurface* t = dynamic_cast<CIsffBSplineSurface*>(ofType(*back, 24));
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(t->getFlags(), s->getFlags()) << c.what;
    // This stops the test on a wrong row count before getPole below indexes the rows.
    ASSERT_EQ(t->poleRows().size(), c.vPoles) << c.what;
    // With no rows, c.vPoles - 1 would be -1, so the corner pole is only asked for when there is
    // one.
    if (c.vPoles)
    {
      EXPECT_EQ(t->getPole(c.uPoles - 1, c.vPoles - 1), s->getPole(c.uPoles - 1, c.vPoles - 1)) << c.what;
    }
    // The long boundary has to come back as one boundary of 16001 points, however many elements it
    // took in the file.
    ASSERT_EQ(t->getNumBoundaries(), static_cast<int>(c.boundaries.size())) << c.what;
    for (OdUInt32 b = 0; b < c.boundaries.size(); ++b)
      EXPECT_EQ(t->getBoundaryPointCount(b), c.boundaries[b]) << c.what;
  }
}

// Each refusal is set up on a record that is otherwise filled normally, so the count named is the
// only thing wrong with it.
TEST(V7NewKinds, CountsThatCannotBeWrittenAreRefused)
{
  std::unique_ptr<CIsffRecordsList> list = design(false);
  CIsffBSplineSurface* s = dynamic_cast<CIsffBSplineSurface*>(list->Create(24, 1));
  ASSERT_NE(s, nullptr);
  s->setFlags(4 | (4 << 5) | (1 << 12));
  // This makes two rows of three weights, which the rational bit set above obliges the writer to
  // check.
  s->setNumPoles(3, 2);
  // A rational surface needs a weight row of the U pole count per pole row.
  s->weightRows()[1].resize(2);
  CIsffOutStream out;
  EXPECT_THROW(writeRecord(out, s), OdError);
  // Row 0 still has its three weights and row 1 is gone altogether, a different case from the
  // short row before.
  s->weightRows().resize(1);
  // A new stream for each attempt keeps whatever an earlier refused write left behind out of this
  // one.
  CIsffOutStream again;
  // EXPECT_THROW checks only the type of the exception. The code is wanted too, hence the catch,
  // and ADD_FAILURE covers the path where nothing is thrown.
  try
  {
    writeRecord(again, s);
    ADD_FAILURE() << "a missing weight row written";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  // A dimension counts its points in one byte.
  CIsffDimension* d = dynamic_cast<CIsffDimension*>(list->Create(33, 0));
  ASSERT_NE(d, nullptr);
  // 255 is the most one byte can count, and 256 cut to a byte would read as 0 points.
  d->setPointCount(256);
  CIsffOutStream third;
  try
  {
    writeRecord(third, d);
    ADD_FAILURE() << "256 dimension points written";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // The count has to be checked before the first byte goes out, so a refused dimension leaves
  // nothing in the stream.
  EXPECT_TRUE(third.bytes().empty());
}

namespace
{
// A dimension of three kinds of points, each with the values the setters
// give.
void pointsWithTexts(CIsffDimension& d)
{
  d.setPointCount(4);
  IsffDimPoint free;
  free.x = 100;
  free.y = -200;
  // Slots 0 and 3 (point flags bits 2 and 5), code 1.
  d.setPoint(0, free, (1u << 2) | (1u << 5) | (1u << 10));
  // The slots filled here must be those whose bits are set in the point's flags: slot n has bit 2
  // + n.
  IsffDimPointTexts texts;
  texts.texts[0] = L"12.5";
  texts.texts[3] = L"mm";
  d.setPointTexts(0, texts);
  d.setPointOffset(0, 37);
  // The two associative points have flag bit 0 set, while the free points, 0 and 3, leave it clear
  // and are placed by x and y.
  IsffDimPoint linear;
  linear.kind = IsffAssocPoint::kLinear;
  linear.associationId = 55;
  linear.linearVertex = 2;
  linear.linearNumerator = 1;
  linear.linearDenominator = 4;
  d.setPoint(1, linear, 1u | (1u << 9));
  IsffDimPoint arc;
  arc.kind = IsffAssocPoint::kArc;
  arc.associationId = 56;
  // An angle the file holds exactly (1/360000 degree).
  arc.arcAngle = 10313240 / 360000.0 * M_PI / 180.0;
  d.setPoint(2, arc, 1u | (4u << 10));
  d.setPointOffset(2, -12);
  // A slot without text keeps no text bytes.
  IsffDimPoint empty;
  // Bit 4 announces slot 2, which gets no text. The test later expects 0xFFFF as this point's text
  // start.
  empty.x = 5;
  d.setPoint(3, empty, 1u << 4);
}

// Nearly every field gets a value of its own, so two fields exchanged by writer and reader would
// show in the dump.
void settings(CIsffDimension& d)
{
  d.setDimReal36(2.5);
  d.setDimByte47(3);
  d.setDimByte48(2);
  d.setDimByte68(0x11);
  d.setDimByte69(0x22);
  d.setDimWord52(0xBEEF);
  d.setShortLabel(L"ab");
  IsffDimTextInfo info;
  info.t1 = 250;
  info.t2 = -30;
  info.tb1 = 7;
  info.tb2 = 9;
  info.textFlags = 0x2A55;
  d.setTextInfo(info);
  // Whole numbers, as the file keeps these values in whole units of resolution. The negative one
  // checks the sign.
  const double values[9] = {1, 2, 3, 4, 5, 6, 7, 8, -9};
  d.setValueBlock(values);
  // The mask keeps the low 58 bits. The highest bit set in this constant is bit 56, so nothing is
  // lost here, but a larger constant would be cut.
  d.setDimensionFlags(0x0123456789ABCDEFull & ((1ull << 58) - 1));
  d.setAssocId(4711);
}

void everySettableBlock(CIsffDimension& d)
{
  // The bits in present say which blocks exist, so a block filled below needs its bit here as
  // well.
  IsffDimOptionData o;
  o.present = IsffDimOptionData::kTolerance | IsffDimOptionData::kBlock3 | IsffDimOptionData::kBlock4 |
              IsffDimOptionData::kBlock5 | IsffDimOptionData::kBlock6 | IsffDimOptionData::kBlock7 |
              IsffDimOptionData::kPrefixSuffix | IsffDimOptionData::kTerminatorSymbology |
              IsffDimOptionData::kTerminators;
  o.u = {{1, -2, 3, 40, 500, 6000}};
  o.x0 = 1;
  o.x1 = 2;
  o.x2 = 3;
  o.a3 = 4;
  o.b3 = 5;
  o.a4 = 6;
  o.b4 = 7;
  // One name has an odd and the other an even number of characters, so both lengths pass through a
  // file made of 16-bit words.
  o.n5 = L"PRE";
  o.n6 = L"SUF1";
  o.a7 = 8;
  o.b7 = 9;
  o.c = {{10, 11, 12, 13}};
  o.k11 = 0x0909;
  o.l11 = 0x00070A15u;
  // Slot 2 is left unset between used ones, so the terminators have to keep their places and not
  // close up.
  o.terminators[0].kind = 2;
  o.terminators[0].chars = {{'A', 'R', 'R', 'O', 'W', ' ', 0}};
  o.terminators[1].kind = 1;
  o.terminators[1].chars = {{'a', 'b', 'c', 'd', 0, 0, 0}};
  o.terminators[3].kind = 4;
  d.setOptionData(o);
}

// Vertex deltas on the points: the points hold them, the linkage is
// written with the record.
void vertexDeltas(CIsffDimension& d)
{
  // Each coordinate is a whole number plus a delta in steps of 1/32767, so 10 + 16384 / 32767 is
  // about 10.500015. The deltas must equal the linkage values below.
  d.setPointCount(2);
  IsffDimPoint a, b;
  a.x = 10 + 16384 / 32767.0;
  a.y = 20 - 100 / 32767.0;
  b.x = -7 + 1 / 32767.0;
  b.y = 3;
  d.setPoint(0, a, 0);
  d.setPoint(1, b, 0);
  CVertexAttrib* vertex = new CVertexAttrib(0x10, 5);
  // The order is x then y, point by point: 16384 and -100 for the first point, 1 and 0 for the
  // second.
  for (OdInt16 v : {OdInt16(16384), OdInt16(-100), OdInt16(1), OdInt16(0)})
    vertex->values().push_back(v);
  addLinkage(d.attributes(), vertex);
  // Bit 11 goes with an attached linkage, and the other property bits stay as they were.
  d.setProperties(static_cast<OdUInt16>(d.getProperties() | 0x0800));
}
} // namespace

TEST(V7NewKinds, DimensionsReadBackWithPointsTextsAssociationsAndOptionBlocks)
{
  // Picks what is checked beyond the dump. Only kTurned leaves the common path, because its
  // rotation does not come back bit for bit.
  enum Check
  {
    kDump,
    kTexts,
    kDeltas,
    kTurned
  };
  struct Case
  {
    const char* what;
    bool threeD;
    // Runs after the range and value block are set, so a fill may replace either, as settings does
    // with the value block.
    std::function<void(CIsffDimension&)> fill;
    Check check;
  };
  // One of the lambdas below captures this matrix by reference, so it has to outlive the loop over
  // the cases.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3).normal());
  const Case cases[] = {
    {"no points", false, [](CIsffDimension&) {}, kDump},
    {"points with texts and associations, 2D", false, pointsWithTexts, kTexts},
    {"points with texts and associations, 3D", true, pointsWithTexts, kTexts},
    {"every setting", false, settings, kDump},
    {"every settable option block, 3D, turned", true,
     [&](CIsffDimension& d) {
       everySettableBlock(d);
       // Row by row: index 5 is row 1, column 2.
       double m[9];
       for (int i = 0; i < 9; ++i)
         m[i] = turn(i / 3, i % 3);
       d.setDimRotation(m);
     },
     kTurned},
    {"2D rotation block", false,
     [](CIsffDimension& d) {
       // The rows of the upper 2 by 2 part have a squared length of 0.25 + 0.0625 = 0.3125, so
       // this is no pure rotation. Only the entries themselves, not an angle, can bring it back.
       const double m[9] = {0.5, -0.25, 0, 0.25, 0.5, 0, 0, 0, 1};
       d.setDimRotation(m);
     },
     kDump},
    {"vertex deltas", false, vertexDeltas, kDeltas},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffRecordsList> list = design(c.threeD);
    CIsffDimension* d = dynamic_cast<CIsffDimension*>(list->Create(33, 0));
    ASSERT_NE(d, nullptr);
    d->setRange(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 100, 0));
    // Unit values are whole units of resolution in the file; the halves of
    // a new dimension's value block are not.
    const double whole[9] = {0, 0, 1, 1, 0, 0, 0, 0, 0};
    d->setValueBlock(whole);
    c.fill(*d);
    if (c.check == kTurned)
    {
      // A 3D rotation goes through its quaternion: it comes back within
      // the quaternion's resolution, and everything else as it was.
      OdUInt32 dropped = 0;
      // roundTrip would compare the dumps at once and fail on the rounded matrix, so this case
      // writes and reads by itself.
      std::unique_ptr<CIsffRecordsList> back = readBack(odIsffWriteDesign(list.get()), dropped);
      EXPECT_EQ(dropped, 0u);
      CIsffDimension* t = dynamic_cast<CIsffDimension*>(ofType(*back, 33));
      ASSERT_NE(t, nullptr);
      double m[9];
      for (int i = 0; i < 9; ++i)
      {
        m[i] = (*t->getDimRotation())(i / 3, i % 3);
        EXPECT_NEAR(m[i], turn(i / 3, i % 3), 1e-8) << c.what;
      }
      // The original takes over the rounded matrix, which has just been checked against the turn.
      // The dumps can then be compared exactly for everything else.
      d->setDimRotation(m);
      EXPECT_EQ(v7dump::record(t, true, true), v7dump::record(d, true, true)) << c.what;
      continue;
    }
    std::unique_ptr<CIsffRecordsList> back = roundTrip(*list, 33, c.threeD, c.what);
    CIsffDimension* t = dynamic_cast<CIsffDimension*>(ofType(*back, 33));
    ASSERT_NE(t, nullptr);
    // getPoint hands the point's flags back through this variable. The checks below use only the
    // point.
    OdUInt32 flags = 0;
    if (c.check == kTexts)
    {
      IsffDimPointTexts texts;
      t->getPointTexts(0, texts);
      EXPECT_EQ(texts.texts[0], OdString(L"12.5")) << c.what;
      EXPECT_EQ(texts.texts[3], OdString(L"mm")) << c.what;
      EXPECT_EQ(t->getPoint(1, flags)->associationId, 55u) << c.what;
      // 10313240 / 360000 is about 28.64789 degrees, which is 0.5 radians to within 2e-8.
      EXPECT_NEAR(t->getPoint(2, flags)->arcAngle, 0.5, 1e-7) << c.what;
      EXPECT_EQ(t->pointTextStart(3), 0xFFFF) << c.what;
    }
    if (c.check == kDeltas)
    {
      // One delta step is about 3e-5, so a lost or doubly applied delta would miss this tolerance
      // by far.
      EXPECT_NEAR(t->getPoint(0, flags)->x, 10 + 16384 / 32767.0, 1e-12);
      EXPECT_NEAR(t->getPoint(0, flags)->y, 20 - 100 / 32767.0, 1e-12);
      EXPECT_NEAR(t->getPoint(1, flags)->x, -7 + 1 / 32767.0, 1e-12);
    }
  }
}

namespace
{
std::uint16_t blockHead(std::uint8_t size, std::uint8_t type)
{
  // The size is the low byte and counts 16-bit words including this one; the type is the high
  // byte. blockHead(8, 9) gives 0x0908.
  return static_cast<std::uint16_t>(size | (type << 8));
}

std::vector<std::uint16_t> nativeWords(std::int32_t v)
{
  // Low word first: -10 becomes 0xFFF6, 0xFFFF. Going through the unsigned type keeps the shift
  // well defined for negative values.
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u & 0xFFFF), static_cast<std::uint16_t>(u >> 16)};
}
} // namespace

// The blocks no setter takes (working units, view) come from a file.
TEST(V7NewKinds, DimensionsReadFromAFileKeepTheirUnitsViewAndTerminatorBlocks)
{
  OdUInt32 arrow = 0;
  ASSERT_EQ(encodeRadix50(L"ARROW", arrow), 0u);
  v7test::V7FileBuilder file(false);
  v7test::V7FileBuilder::Element e = file.element(33, 1);
  e.range(0, 0, 0, 100, 100, 0).display(0, 0, 3, 0);
  e.dfloat(1.0).word(0).word(static_cast<std::uint16_t>(4 | (1 << 8)));
  e.word(static_cast<std::uint16_t>(1 | (1 << 8))); // one point
  e.word(4).word(0).bytes({'m', 'm'});
  e.words(nativeWords(250)).words(nativeWords(300)).word(0x0705).word(0).word(0x8281).word(0);
  for (int i = 0; i < 9; ++i)
    e.words(nativeWords(10 * (i + 1)));
  e.offsetInt32(0).offsetInt32(static_cast<std::int32_t>(0x80000000u)).int32(9);
  for (std::int32_t v : {2147483647, 0, 0, 2147483647})
    e.words(nativeWords(v));
  // The point: (1000, 2000), offset 5, texts from 0 in slot 1.
  e.words(nativeWords(1000)).words(nativeWords(2000)).words({0, 0}).words(nativeWords(5)).word(0).word(0x0200);
  // The size of 8 words is the head, two for 12, two for 8000, one zero word and two for the four
  // letters. A changed member needs a changed size.
  e.words({blockHead(8, 9)}).int32(12).int32(8000).word(0).bytes({'f', 't', 'i', 'n'});
  e.words({blockHead(10, 12), 0});
  // The values are fractions of 2^31, so 1073741824 reads as 0.5. With the head and the zero word,
  // four values of two words make 10.
  for (std::int32_t g : {1073741824, 0, 0, -1073741824})
    e.words(nativeWords(g));
  // Each terminator has three bits for its kind: slot 0 is kind 2, slot 1 is kind 1 and the others
  // are 0. The names fill two words per slot, so the block is 1 + 1 + 8 = 10 words.
  e.words({blockHead(10, 2), static_cast<std::uint16_t>(2 | (1 << 3))});
  e.words({static_cast<std::uint16_t>(arrow >> 16), static_cast<std::uint16_t>(arrow & 0xFFFF)});
  e.bytes({'w', 'x', 'y', 'z', 0, 0, 0, 0, 0, 0, 0, 0});
  // A block of a type without members is passed over.
  e.words({blockHead(3, 13), 0xAAAA, 0xBBBB});
  e.bytes({'4', '2', 0, 0});
  e.done();
  OdUInt32 dropped = 0;
  std::unique_ptr<CIsffRecordsList> first = readBack(file.bytes(), dropped);
  ASSERT_EQ(dropped, 0u);
  CIsffDimension* d = dynamic_cast<CIsffDimension*>(ofType(*first, 33));
  ASSERT_NE(d, nullptr);
  IsffDimOptionData o;
  d->getOptionData(o);
  // The block of type 13 leaves no bit here, and the blocks before it are still found.
  ASSERT_EQ(o.present, IsffDimOptionData::kWorkingUnits | IsffDimOptionData::kView |
                         IsffDimOptionData::kTerminators);
  // The design just read serves as the original now, so its blocks without setters pass through
  // the writer too.
  std::unique_ptr<CIsffRecordsList> back = roundTrip(*first, 33, false, "from a file");
  CIsffDimension* t = dynamic_cast<CIsffDimension*>(ofType(*back, 33));
  ASSERT_NE(t, nullptr);
  IsffDimOptionData p;
  t->getOptionData(p);
  EXPECT_EQ(p.present, o.present);
  EXPECT_EQ(p.units.subPerMaster, 12);
  EXPECT_EQ(p.units.uorPerSub, 8000);
  EXPECT_EQ(p.units.masterName, OdString(L"ft"));
  EXPECT_DOUBLE_EQ(p.viewTransform[0][0], 0.5);
  EXPECT_DOUBLE_EQ(p.viewTransform[1][1], -0.5);
  EXPECT_EQ(p.terminators[1].chars[3], 'z');
  IsffDimPointTexts texts;
  t->getPointTexts(0, texts);
  EXPECT_EQ(texts.texts[1], OdString(L"42"));
}

namespace
{
// Sizes come first throughout: profiles, points and breaks are counted before their entries are
// filled.
void multilineOf(CIsffMultiLine& m, bool withLinkage)
{
  m.setRange(OdGePoint3d(0, 0, 0), OdGePoint3d(300, 300, 0));
  m.setReal1(1.5);
  m.setReal2(-0.25);
  m.setFilled(true);
  m.setStoredFillColor(42);
  m.setFlag0(true);
  // 0x0081 in the high word sets bits 16 and 23, the same pair that announces a custom style on a
  // profile. The style for this cap is added below.
  m.setCap1Symbology(0x00810000u);
  m.setCap3Symbology(5);
  m.setNumProfiles(3);
  // Profile 1 announces a custom line style (bits 16 and 23).
  m.setProfile(0, 0x00000001u, -10);
  m.setProfile(1, 0x00810002u, 0);
  m.setProfile(2, 0x00000003u, 12);
  // The slot matches the profile whose symbology announces a style.
  I_dgCustStyleAttrib* lineStyle = m.getOrCreateLineStyle(1);
  lineStyle->setStyleNumber(17);
  I_dgCustStyleAttrib* capStyle = m.getOrCreateLineStyle(CIsffMultiLine::kFirstCapSlot);
  capStyle->setStyleNumber(3);
  m.setNumPoints(3);
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    IsffAssocPoint p;
    p.x = 100.0 * i;
    p.y = 50.0 * (i % 2);
    m.setPoint(i, p, 0);
  }
  // Profile 1 gets no breaks between two profiles that have some, so breaks given to the wrong
  // profile would show.
  m.setNumBreaks(0, 1);
  m.setNumBreaks(2, 2);
  m.getBreak(0, 0) = {1, 0x0080, 10, 20};
  m.getBreak(2, 0) = {2, 0, 30, 40};
  m.getBreak(2, 1) = {4, 0x4000, 50, 60};
  m.setAssocId(99);
  if (withLinkage)
  {
    addEmptyDatabaseLinkage(m.attributes());
    m.setProperties(static_cast<OdUInt16>(m.getProperties() | 0x0800));
  }
}
} // namespace

TEST(V7NewKinds, MultilinesReadBackWithProfilesPointsBreaksAndStyles)
{
  struct Case
  {
    const char* what;
    bool threeD;
    bool linkage;
  };
  const Case cases[] = {
    {"2D", false, false},
    {"3D", true, false},
    {"with an element linkage", false, true},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffRecordsList> list = design(c.threeD);
    CIsffMultiLine* m = dynamic_cast<CIsffMultiLine*>(list->Create(36, 0));
    ASSERT_NE(m, nullptr);
    m->setUndeleted(true);
    multilineOf(*m, c.linkage);
    const OdUInt16 properties = m->getProperties();
    std::unique_ptr<CIsffRecordsList> back = roundTrip(*list, 36, c.threeD, c.what);
    // Writing leaves the record as it was.
    EXPECT_EQ(m->getProperties(), properties) << c.what;
    CIsffMultiLine* t = dynamic_cast<CIsffMultiLine*>(ofType(*back, 36));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getNumPoints(), 3u) << c.what;
    EXPECT_EQ(t->getNumBreaks(2), 2u) << c.what;
    EXPECT_EQ(t->getBreak(2, 1).value2, 0x4000) << c.what;
    ASSERT_NE(t->getLineStyle(1), nullptr) << c.what;
    EXPECT_EQ(t->getLineStyle(1)->getStyleNumber(), 17u) << c.what;
    // The line styles set on the multiline do not count among its attributes after reading; only
    // the linkage added on request does.
    EXPECT_EQ(t->getAttributes().size(), c.linkage ? 1u : 0u) << c.what;
  }
}
