// Vertex lists, lines, pole lists and B-spline curve headers read through
// the record view, and records rebuilt around fields of another length.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "record/DgBSplineCurveFields.h"
#include "record/DgBSplinePolesFields.h"
#include "record/DgMultiVertexFields.h"
#include "record/DgRecordRebuild.h"
#include "RecordBuilder.h"

using namespace rectest;
using namespace OdDgRecordFields;

namespace
{
// The promised count and the number of points written are separate, so a test can make them
// disagree: a count of 4 with 3 stored 2D points gives 8 + 48 bytes where 8 + 64 are needed. Each
// point differs from the others in x, and its z is lost in 2D.
std::vector<OdUInt8> vertexFields(OdUInt32 count, OdUInt32 stored, bool threeD, const std::vector<OdUInt8>& tail = {})
{
  std::vector<OdUInt8> f;
  putU32(f, count);
  putU32(f, 0xCAFE);
  for (OdUInt32 i = 0; i < stored; ++i)
    putPoint(f, OdGePoint3d(i, 10.0 * i, -1.0 * i), threeD);
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}
} // namespace

TEST(VertexFields, ReadBackWithWhatFollowsThemKept)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    const std::vector<OdUInt8> fields = vertexFields(3, 3, threeD, {1, 2, 3, 4});
    const std::vector<OdUInt8> record = makeRecord(graphicHead(4, threeD), fields, userLinkage(0x99, 4));
    OdDgMultiVertexFields v(threeD, false);
    ASSERT_TRUE(v.read(OdDgRecordView(record)));
    ASSERT_EQ(v.vertices.size(), 3u);
    // Point 2 was built as (2, 20, -2); a 2D list stores no z, so it reads back as 0.
    EXPECT_EQ(v.vertices[2], OdGePoint3d(2.0, 20.0, threeD ? -2.0 : 0.0));
    EXPECT_EQ(v.secondWord(), 0xCAFEu);
    EXPECT_FALSE(v.damaged);
    EXPECT_EQ(v.toBytes(), fields);
    OdByteReader own;
    // The own fields end where the linkages begin, so the reader compared here covers the same
    // bytes as the fields vector.
    ASSERT_TRUE(OdDgRecordView(record).ownFields(own));
    EXPECT_TRUE(v.isCurrent(own));
    // One changed byte in the tail is enough to make the list out of date, though the vertices are
    // the same.
    const std::vector<OdUInt8> other = vertexFields(3, 3, threeD, {1, 2, 3, 5});
    EXPECT_FALSE(v.isCurrent(OdByteReader(other.data(), other.size())));
  }
}

TEST(VertexFields, ACountTheBytesCannotHoldIsRefused)
{
  // Plausible counts are believed, so the list is damaged; a count no file
  // holds gives way to what the bytes hold.
  struct Row
  {
    OdUInt32 count;
    OdUInt32 stored;
    bool read;
    std::size_t vertices;
  };
  // The limit lies between the second and third rows: 10000 is still believed and fails for want
  // of bytes, while 10001 is replaced by the 3 points present. A count above the limit is no fault
  // in itself, as the 15000 stored points are read in full.
  const Row rows[] = {{4, 3, false, 0}, {10000, 3, false, 0}, {10001, 3, true, 3}, {15000, 15000, true, 15000}, {0xFFFFFFFF, 2, true, 2}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.count);
    const std::vector<OdUInt8> record = makeRecord(graphicHead(4, false), vertexFields(row.count, row.stored, false));
    OdDgMultiVertexFields v(false, false);
    // Seven old vertices show that a read starts afresh: after a refusal the list is empty, not
    // left as it was.
    v.vertices.assign(7, OdGePoint3d(1, 1, 1));
    EXPECT_EQ(v.read(OdDgRecordView(record)), row.read);
    EXPECT_EQ(v.damaged, !row.read);
    EXPECT_EQ(v.vertices.size(), row.vertices);
  }
}

TEST(VertexFields, PointStringsCarryOneOrientationPerVertex)
{
  // The orientations follow the whole point list instead of alternating with the points, four
  // doubles for each vertex. The first is a quarter turn, so a mix-up in order or sign shows.
  std::vector<OdUInt8> fields = vertexFields(2, 2, false);
  const double turn[2][4] = {{0.0, -1.0, 1.0, 0.0}, {1.0, 0.0, 0.0, 1.0}};
  for (const auto& o : turn)
    for (double d : o)
      putDouble(fields, d);
  const std::vector<OdUInt8> record = makeRecord(graphicHead(22, false), fields);
  OdDgMultiVertexFields v(false, true);
  ASSERT_TRUE(v.read(OdDgRecordView(record)));
  ASSERT_EQ(v.orientations.size(), 2u);
  EXPECT_EQ(v.orientations[0][1], -1.0);
  EXPECT_EQ(v.toBytes(), fields);
  // Without room for the orientations the count is more than the bytes hold.
  const std::vector<OdUInt8> bare = makeRecord(graphicHead(22, false), vertexFields(2, 2, false));
  EXPECT_FALSE(v.read(OdDgRecordView(bare)));
}

TEST(VertexFields, ScalingTheBytesForUnitsGivesWhatScalingTheReadListWrites)
{
  // The one-pass scaling must write what a read, a scaled list and its
  // bytes write: breaks in x stay, a break in y alone is scaled, the kept
  // word, the orientations and the tail come back as they were.
  const double breakValue = 1e101;
  struct Row
  {
    const char* name;
    bool threeD;
    bool orientations;
    std::vector<OdGePoint3d> points;
    std::vector<OdUInt8> tail;
  };
  const Row rows[] = {
      {"2D with a tail", false, false, {{1.5, -2.0, 0}, {3.25, 4.0, 0}, {-7.0, 0.125, 0}}, {9, 8, 7, 6}},
      {"3D", true, false, {{1.5, -2.0, 3.0}, {-0.5, 4.0, -8.0}}, {}},
      {"breaks", true, false, {{1, 2, 3}, {breakValue, 5, 6}, {7, breakValue, 9}, {10, 11, -breakValue}}, {1, 2}},
      {"2D point string", false, true, {{1, 2, 0}, {-3, 4, 0}}, {5, 5}},
      {"3D point string", true, true, {{1, 2, 3}, {4, 5, 6}}, {}},
      {"no vertex", false, false, {}, {3}},
  };
  // The factors take in shrinking, growing and a change of sign. Each combination builds its own
  // bytes, because the scaling is compared with a read of the same input.
  for (const Row& row : rows)
    for (double factor : {0.001, 2.54, -1.0})
    {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(factor));
      // The bytes are laid out by hand in the order the reader expects: count, kept word, points,
      // orientations, tail. Writing them through the class under test would hide an error that its
      // reader and writer share.
      std::vector<OdUInt8> fields;
      putU32(fields, static_cast<OdUInt32>(row.points.size()));
      putU32(fields, 0xBEEF);
      for (const OdGePoint3d& p : row.points)
        putPoint(fields, p, row.threeD);
      if (row.orientations)
        for (std::size_t i = 0; i < row.points.size(); ++i)
          for (double d : {0.5 + i, -0.25, 0.75, 2.0})
            putDouble(fields, d);
      fields.insert(fields.end(), row.tail.begin(), row.tail.end());

      OdDgMultiVertexFields read(row.threeD, row.orientations);
      ASSERT_TRUE(read.readFields(OdByteReader(fields.data(), fields.size())));
      // The slow way round: the read list is scaled vertex by vertex, and its toBytes gives the
      // expected result, kept word and tail included.
      for (OdGePoint3d& v : read.vertices)
        OdDgMultiVertexFields::scaleVertexForUnits(v, factor);
      std::vector<OdUInt8> scaled;
      ASSERT_TRUE(OdDgMultiVertexFields::unitScaledFields(OdByteReader(fields.data(), fields.size()), row.threeD,
                                                          row.orientations, factor, scaled));
      EXPECT_EQ(scaled, read.toBytes());
      // Equality alone would also hold if both ways left the bytes unscaled, so the result must
      // differ from the input too. A row without vertices has nothing to scale, and the factor -1
      // is held to the first check alone.
      if (!row.points.empty() && factor != -1.0)
        EXPECT_NE(scaled, fields);
    }
}

TEST(VertexFields, BytesOnlyAReadCanJudgeAreNotScaledAsTheyLie)
{
  // A count the bytes cannot hold, one a read replaces, and no fields at
  // all are left to the read, so that its refusal or its count decides.
  struct Row
  {
    OdUInt32 count;
    OdUInt32 stored;
    bool orientations;
  };
  // In the second row the points are all there but the 64 bytes of orientations are not. The last
  // two counts are the kind a read replaces by what the bytes hold, which a pass over the bytes as
  // they lie cannot do.
  const Row rows[] = {{4, 3, false}, {2, 2, true}, {10001, 3, false}, {0xFFFFFFFF, 2, false}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.count);
    const std::vector<OdUInt8> fields = vertexFields(row.count, row.stored, false);
    // The marker byte shows that a refusal leaves the output as the caller had it.
    std::vector<OdUInt8> out{42};
    EXPECT_FALSE(OdDgMultiVertexFields::unitScaledFields(OdByteReader(fields.data(), fields.size()), false,
                                                         row.orientations, 2.0, out));
    EXPECT_EQ(out, std::vector<OdUInt8>{42});
  }
  std::vector<OdUInt8> out;
  // A count of 1 and nothing more: the fields end before the second word.
  const std::vector<OdUInt8> shortFields{1, 0, 0, 0};
  EXPECT_FALSE(OdDgMultiVertexFields::unitScaledFields(OdByteReader(nullptr, 0), false, false, 2.0, out));
  EXPECT_FALSE(
      OdDgMultiVertexFields::unitScaledFields(OdByteReader(shortFields.data(), shortFields.size()), false, false, 2.0, out));
}

TEST(LineFields, TwoPointsOrNone)
{
  std::vector<OdUInt8> fields;
  putPoint(fields, OdGePoint3d(1, 2, 3), true);
  putPoint(fields, OdGePoint3d(4, 5, 6), true);
  // Two bytes behind the points, which the line has to keep as a tail and write again.
  fields.push_back(9);
  fields.push_back(8);
  OdDgLineFields line(true);
  ASSERT_TRUE(line.readFields(OdByteReader(fields.data(), fields.size())));
  EXPECT_EQ(line.end, OdGePoint3d(4, 5, 6));
  EXPECT_EQ(line.toBytes(), fields);
  // One byte short of the 48 that two 3D points take.
  EXPECT_FALSE(line.readFields(OdByteReader(fields.data(), 47)));
  // No bytes at all are accepted, unlike too few: the points go back to the origin and the tail of
  // the earlier read is dropped, so 48 bytes are written.
  ASSERT_TRUE(line.readFields(OdByteReader()));
  EXPECT_EQ(line.start, OdGePoint3d());
  EXPECT_EQ(line.toBytes().size(), 48u);
}

TEST(PoleFields, ReadBackThroughTheRecordView)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgBSplinePolesFields poles(threeD);
    // The y of 5e99 is large but under the limit of 1e100, so the comparison of the bytes below
    // still holds.
    poles.setPoles({OdGePoint3d(1, 2, 3), OdGePoint3d(-4, 5e99, 6), OdGePoint3d(7, 8, 9)});
    poles.setValueAfterCount(0x1234);
    const std::vector<OdUInt8> fields = poles.toBytes();
    // Built without a dimension: the read takes it from the record, whose display block carries
    // the 3D property.
    OdDgBSplinePolesFields back;
    ASSERT_TRUE(back.read(OdDgRecordView(makeRecord(graphicHead(21, threeD), fields, userLinkage(0x77, 2)))));
    EXPECT_EQ(back.is3d(), threeD);
    EXPECT_EQ(back.getNumPoles(), 3u);
    EXPECT_EQ(back.getValueAfterCount(), 0x1234u);
    EXPECT_EQ(back.getPole(2), OdGePoint3d(7, 8, threeD ? 9 : 0));
    EXPECT_EQ(back.toBytes(), fields);
  }
}

TEST(PoleFields, CountsBeyondTheBytesAndHugeCoordinates)
{
  std::vector<OdUInt8> fields;
  putU32(fields, 3);
  putU32(fields, 0);
  putPoint(fields, OdGePoint3d(1e101, 2, 0), false);
  putPoint(fields, OdGePoint3d(3, -1e300, 0), false);
  OdDgBSplinePolesFields poles;
  // One pole set beforehand, to tell a refused read that changes nothing from one that clears the
  // list.
  poles.setPoles({OdGePoint3d(5, 5, 0)});
  // Three promised, two held: refused, the old poles kept.
  EXPECT_FALSE(poles.read(OdDgRecordView(makeRecord(graphicHead(21, false), fields))));
  EXPECT_EQ(poles.getNumPoles(), 1u);
  // Two promised: coordinates beyond 1e100 read as 0.
  std::vector<OdUInt8> two;
  putU32(two, 2);
  // The count of 3 is dropped with the first 4 bytes and the rest is reused, so the two points are
  // now exactly what the new count promises.
  two.insert(two.end(), fields.begin() + 4, fields.end());
  ASSERT_TRUE(poles.read(OdDgRecordView(makeRecord(graphicHead(21, false), two))));
  EXPECT_EQ(poles.getPole(0), OdGePoint3d(0, 2, 0));
  // The limit works on single coordinates: y is cleared while the 3 beside it stays.
  EXPECT_EQ(poles.getPole(1), OdGePoint3d(3, 0, 0));
  // The same bytes under another record type are refused, whatever they hold.
  EXPECT_FALSE(poles.read(OdDgRecordView(makeRecord(graphicHead(27, false), two))));
}

// Only magnitudes beyond 1e100 are cleared; 1e100 itself is a coordinate.
// A count of 0 still reads the value after it and leaves no poles.
TEST(PoleFields, TheHugeLimitAndAnEmptyList)
{
  const struct
  {
    double stored, read;
  } cases[] = {{1e100, 1e100}, {-1e100, -1e100}, {1e101, 0.0}, {-1e101, 0.0}, {9.5e99, 9.5e99}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stored);
    std::vector<OdUInt8> fields;
    putU32(fields, 1);
    putU32(fields, 0);
    // The negated y puts both signs through one read, so a limit that looked at the value instead
    // of its magnitude would fail.
    putPoint(fields, OdGePoint3d(c.stored, -c.stored, c.stored), true);
    OdDgBSplinePolesFields poles;
    ASSERT_TRUE(poles.read(OdDgRecordView(makeRecord(graphicHead(21, true), fields))));
    EXPECT_EQ(poles.getPole(0), OdGePoint3d(c.read, -c.read, c.read));
  }
  std::vector<OdUInt8> empty;
  putU32(empty, 0);
  putU32(empty, 0xCAFE);
  OdDgBSplinePolesFields poles;
  // A successful read of no poles has to remove this one, whereas the refused read in the test
  // above kept its old pole.
  poles.setPoles({OdGePoint3d(1, 2, 0)});
  ASSERT_TRUE(poles.read(OdDgRecordView(makeRecord(graphicHead(21, false), empty))));
  EXPECT_EQ(poles.getNumPoles(), 0u);
  EXPECT_EQ(poles.getValueAfterCount(), 0xCAFEu);
  EXPECT_EQ(poles.toBytes(), empty);
}

TEST(BSplineCurveFields, FieldsPastTheAttributeStartAreNotRead)
{
  std::vector<OdUInt8> fields = OdDgBSplineCurveFields::newFields();
  const std::vector<OdUInt8> record = makeRecord(graphicHead(27, false), fields);
  const OdDgRecordView view(record);
  // The word field lies 4 bytes into the own fields, and readField places the other fields
  // relative to this position.
  const std::size_t wordAt = view.headSize() + 4;
  const OdByteReader bytes = view.reader();
  // The 7 makes sure that the 0 found below was read and not just left over.
  OdUInt32 word = 0, knots = 7;
  ASSERT_TRUE(OdDgBSplineCurveFields::readField(bytes, view.attributeStart(), wordAt,
                                                OdDgBSplineCurveFields::kWordField, word));
  EXPECT_EQ(word, OdDgBSplineCurveFields::kDefaultWord);
  ASSERT_TRUE(OdDgBSplineCurveFields::readField(bytes, view.attributeStart(), wordAt,
                                                OdDgBSplineCurveFields::kKnotCountField, knots));
  EXPECT_EQ(knots, 0u);
  // The attribute area starting at the knot count hides it.
  EXPECT_FALSE(OdDgBSplineCurveFields::readField(bytes, wordAt + 8, wordAt, OdDgBSplineCurveFields::kKnotCountField,
                                                 knots));
  // The second limit is the end of the bytes: with 10 bytes from wordAt on, 2 of the knot count's
  // 4 are there, although the attribute start would allow it.
  EXPECT_FALSE(OdDgBSplineCurveFields::readField(OdByteReader(record.data(), wordAt + 10), view.attributeStart(),
                                                 wordAt, OdDgBSplineCurveFields::kKnotCountField, knots));
}

TEST(RecordRebuild, NewFieldsOfAnotherLengthKeepHeadAndLinkages)
{
  const std::vector<OdUInt8> linkage = userLinkage(0x1234, 3);
  const std::vector<OdUInt8> record = makeRecord(graphicHead(24, true), std::vector<OdUInt8>(10, 0x33), linkage);
  const std::size_t begin = OdDgRecord::kHeadWithBlockSize;
  // No fields, an odd length, the old length and a much longer one, so the linkages move forwards,
  // stay or move back.
  for (std::size_t size : {std::size_t(0), std::size_t(3), std::size_t(10), std::size_t(301)})
  {
    SCOPED_TRACE(size);
    const std::vector<OdUInt8> fields(size, 0x44);
    std::vector<OdUInt8> rebuilt;
    OdUInt32 attributeOffset = 0, words = 0;
    // The bytes from begin to begin + 10 are replaced. The two counts are handed back as well, and
    // the test writes them into the head before a view is laid over the record.
    ASSERT_TRUE(OdDgSurfaceRecordBytes::rebuild(record, begin, begin + 10, fields, rebuilt, attributeOffset, words));
    ASSERT_TRUE(OdDgRecordEditor(rebuilt).setAttributeOffset(attributeOffset));
    ASSERT_TRUE(OdDgRecordEditor(rebuilt).setWordsToFollow(words));
    const OdDgRecordView view(rebuilt);
    EXPECT_EQ(view.recordSize(), rebuilt.size());
    // The head is the old one but for its two word counts.
    std::vector<OdUInt8> head(rebuilt.begin(), rebuilt.begin() + static_cast<std::ptrdiff_t>(begin));
    const OdDgRecordView old(record);
    // Putting the old counts back into a copy of the head lets the rest be compared byte for byte
    // with the record it came from.
    ASSERT_TRUE(OdDgRecordEditor(head).setWordsToFollow(old.wordsToFollow()));
    ASSERT_TRUE(OdDgRecordEditor(head).setAttributeOffset(old.attributeOffset()));
    EXPECT_EQ(head, std::vector<OdUInt8>(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(begin)));
    OdByteReader own;
    ASSERT_TRUE(view.ownFields(own));
    // Lengths are kept in words, so 3 or 301 bytes cannot be stated exactly. The fields may
    // therefore come out longer than what was given, and just the given bytes are compared.
    ASSERT_GE(own.size(), size);
    EXPECT_TRUE(std::equal(fields.begin(), fields.end(), own.data()));
    std::size_t from = 0, to = 0;
    ASSERT_TRUE(view.linkageArea(from, to));
    EXPECT_EQ(std::vector<OdUInt8>(rebuilt.begin() + static_cast<std::ptrdiff_t>(from),
                                   rebuilt.begin() + static_cast<std::ptrdiff_t>(to)),
              linkage);
  }
  std::vector<OdUInt8> rebuilt;
  OdUInt32 attributeOffset = 0, words = 0;
  // The fields alone reach the largest record size, so with the head in front they cannot fit. The
  // output stays empty.
  EXPECT_FALSE(OdDgSurfaceRecordBytes::rebuild(record, begin, begin + 10,
                                               std::vector<OdUInt8>(OdDgSurfaceRecordBytes::kMaxRecord, 0), rebuilt,
                                               attributeOffset, words));
  EXPECT_TRUE(rebuilt.empty());
}
