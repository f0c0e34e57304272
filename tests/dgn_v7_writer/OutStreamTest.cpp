// The V7 output stream: value encodings, element framing and the record
// writer's entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/writer/IsffOutStream.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
std::vector<OdUInt8> bytesOf(const CIsffOutStream& out)
{
  // Copied into a standard vector, which the tests can compare whole and index with a range check.
  return std::vector<OdUInt8>(out.bytes().begin(), out.bytes().end());
}

OdUInt16 wordAt(const std::vector<OdUInt8>& b, std::size_t at)
{
  // Low byte first: 0x34, 0x12 gives 0x1234. at() throws when the output is too short, so a test
  // fails instead of reading past the end.
  return static_cast<OdUInt16>(b.at(at) | (b.at(at + 1) << 8));
}

OdInt32 int32At(const std::vector<OdUInt8>& b, std::size_t at)
{
  // High word first, each word with its low byte first: FF FF FE FF gives 0xFFFFFFFE, which is -2.
  // The shift is done unsigned so that it cannot overflow.
  return static_cast<OdInt32>((OdUInt32(wordAt(b, at)) << 16) | wordAt(b, at + 2));
}

// A record of unknown type with the given bytes after word 1.
CIsffUnknown* unknown(OdUInt16 word, const std::vector<OdUInt8>& body)
{
  // The caller takes over the record, either by appending it to a list or by holding it in a
  // unique_ptr. The word has the type in its high byte, so 0x2201 is type 34.
  CIsffUnknown* r = new CIsffUnknown(word);
  r->bytes().resize(static_cast<unsigned>(body.size()));
  for (std::size_t i = 0; i < body.size(); ++i)
    r->bytes()[static_cast<unsigned>(i)] = body[i];
  return r;
}
} // namespace

TEST(V7OutStream, DFloatsReadBackWithTheirFractionCutTo56Bits)
{
  struct Case
  {
    double value;
    std::vector<OdUInt8> bytes;
  };
  // 1.0 is the word 0x4080, low byte first, and the sign adds 0x8000. The value 1e-8 is written as
  // zero, while -7.25e-6 in the loop below is still kept.
  const std::vector<Case> fixed = {
    {1.0, {0x80, 0x40, 0, 0, 0, 0, 0, 0}},
    {-1.0, {0x80, 0xC0, 0, 0, 0, 0, 0, 0}},
    {1e-8, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : fixed)
  {
    CIsffOutStream out;
    out.writeDFloat(c.value);
    EXPECT_EQ(bytesOf(out), c.bytes) << c.value;
  }
  for (double v : {-2.5, 3.141592653589793, 1e30, -7.25e-6, 96000.0, 0.1})
  {
    OdUInt8 b[8];
    CIsffOutStream::encodeDFloat(v, b);
    const double back = CIsffInStream::decodeDFloat(b);
    // Neighbouring doubles differ by more than 1e-16 of their value, so only an exact result
    // passes. The 53 bits of a double fit into the 56.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-16) << v;
  }
}

TEST(V7OutStream, WordsAndInt32sKeepTheFileOrder)
{
  CIsffOutStream out;
  // Four orders side by side: a word has its low byte first, an int32 its high word first, an
  // offset int32 stores 0 as 0x80000000, and a native int32 is low byte first throughout.
  out.writeWord(0x1234).writeInt32(-2).writeOffsetInt32(0).writeNativeInt32(0x01020304);
  EXPECT_EQ(bytesOf(out),
            (std::vector<OdUInt8>{0x34, 0x12, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x80, 0x00, 0x00, 4, 3, 2, 1}));
}

TEST(V7OutStream, RotationsAndTransformationsTakeTheFileDimension)
{
  CIsffOutStream flat;
  flat.writeRotation(OdGeMatrix3d());
  EXPECT_EQ(bytesOf(flat), (std::vector<OdUInt8>{0, 0, 0, 0}));
  CIsffOutStream turned;
  turned.writeRotation(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis));
  // A 2D rotation is one angle in steps of 1/360000 degree, so a quarter turn is 32400000.
  EXPECT_EQ(int32At(bytesOf(turned), 0), 90 * 360000);

  CIsffOutStream solid;
  // The dimension has to be set before writing, since it decides between the single angle and the
  // four values of a quaternion.
  solid.set3d(true);
  solid.writeRotation(OdGeMatrix3d());
  const std::vector<OdUInt8> q = bytesOf(solid);
  ASSERT_EQ(q.size(), 16u);
  // The identity quaternion is 1, 0, 0, 0, and 2147483647 is the largest value an int32 can hold
  // for the 1.
  EXPECT_EQ(int32At(q, 0), 2147483647);
  EXPECT_EQ(int32At(q, 4), 0);
  EXPECT_EQ(int32At(q, 8), 0);
  EXPECT_EQ(int32At(q, 12), 0);

  CIsffOutStream t2;
  t2.writeTransformation(OdGeMatrix3d());
  const std::vector<OdUInt8> t = bytesOf(t2);
  ASSERT_EQ(t.size(), 72u);
  // Both dimensions take 72 bytes. For a 2D identity everything after the first 32 is zero.
  EXPECT_EQ(std::vector<OdUInt8>(t.begin() + 32, t.end()), std::vector<OdUInt8>(40, 0));
  CIsffOutStream t3;
  t3.set3d(true);
  t3.writeTransformation(OdGeMatrix3d());
  EXPECT_EQ(t3.bytes().size(), 72u);
}

TEST(V7OutStream, QuaternionsTurnBackIntoTheirMatrices)
{
  // A half turn has a matrix trace of -1, which makes the scalar part of its quaternion zero, so a
  // conversion that divides by it would fail. Each axis has its own case, as each leaves a
  // different diagonal entry largest.
  const OdGeMatrix3d rotations[] = {
    OdGeMatrix3d(),
    OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3).normal()),
    OdGeMatrix3d::rotation(M_PI, OdGeVector3d::kXAxis),
    OdGeMatrix3d::rotation(M_PI, OdGeVector3d::kYAxis),
    OdGeMatrix3d::rotation(M_PI, OdGeVector3d::kZAxis),
    OdGeMatrix3d::rotation(-2.0, OdGeVector3d(-1, 0.5, 0.25).normal()),
  };
  for (const OdGeMatrix3d& m : rotations)
  {
    double p, q, r, s;
    CIsffOutStream::matrixToQuaternion(m, p, q, r, s);
    // A quaternion and its negative describe the same rotation, so the sign has to be settled one
    // way.
    EXPECT_GE(s, 0.0);
    OdGeMatrix3d back;
    CIsffInStream::quaternionToMatrix(back, p, q, r, s);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(back(i, j), m(i, j), 1e-12) << i << "," << j;
  }
}

TEST(V7OutStream, AssociationPointsEncodeWhatTheReaderResolves)
{
  // Every kind starts from default values and sets only its own fields. The loop compares the
  // fields of all kinds, so a value leaking into another kind's field is noticed.
  std::vector<IsffAssocPoint> cases(8);
  cases[0].kind = IsffAssocPoint::kLinear;
  cases[0].linearVertex = 3;
  cases[0].linearNumerator = 1;
  cases[0].linearDenominator = 4;
  cases[1].kind = IsffAssocPoint::kIntersection2;
  cases[1].secondAssociationId = 0x01020304;
  cases[1].intersectionIndex = 2;
  cases[1].firstVertex = 5;
  cases[1].secondVertex = 6;
  // The two arcs differ in how they are fixed: key point 0 comes with an angle, key point 2
  // without one.
  cases[2].kind = IsffAssocPoint::kArc;
  cases[2].arcKeyPoint = 0;
  cases[2].arcAngle = M_PI / 4;
  cases[3].kind = IsffAssocPoint::kArc;
  cases[3].arcKeyPoint = 2;
  cases[4].kind = IsffAssocPoint::kMultiline;
  cases[4].multilinePacked = 0x1283;
  cases[4].multilineOffset = 0.5;
  cases[5].kind = IsffAssocPoint::kBSpline;
  cases[5].bsplineParameter = 0.25;
  cases[6].kind = IsffAssocPoint::kProjection;
  cases[6].projectionVertex = 9;
  cases[6].projectionFraction = 0.75;
  cases[7].kind = IsffAssocPoint::kOrigin;
  OdUInt32 id = 100;
  for (IsffAssocPoint& c : cases)
  {
    c.associationId = id++;
    const IsffStoredAssocPoint stored = CIsffOutStream::encodeAssocPoint(c, true, 1.0);
    IsffAssocPoint back;
    CIsffInStream::resolveAssocPoint(stored, back, true, 1.0);
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.associationId, c.associationId);
    EXPECT_EQ(back.linearVertex, c.linearVertex);
    EXPECT_EQ(back.linearNumerator, c.linearNumerator);
    EXPECT_EQ(back.linearDenominator, c.linearDenominator);
    EXPECT_EQ(back.secondAssociationId, c.secondAssociationId);
    EXPECT_EQ(back.intersectionIndex, c.intersectionIndex);
    EXPECT_EQ(back.firstVertex, c.firstVertex);
    EXPECT_EQ(back.secondVertex, c.secondVertex);
    EXPECT_EQ(back.arcKeyPoint, c.arcKeyPoint);
    // Arc angles are kept in steps of 1/360000 degree, about 4.8e-8 radians, which needs a wider
    // tolerance than the fractions below.
    EXPECT_NEAR(back.arcAngle, c.arcAngle, 1e-7);
    // Only the low 13 bits are compared. 0x1283 fits into them, so the mask changes nothing on the
    // expected side.
    EXPECT_EQ(back.multilinePacked & 0x1FFF, c.multilinePacked & 0x1FFF);
    EXPECT_NEAR(back.multilineOffset, c.multilineOffset, 1e-9);
    EXPECT_NEAR(back.bsplineParameter, c.bsplineParameter, 1e-9);
    EXPECT_EQ(back.projectionVertex, c.projectionVertex);
    EXPECT_NEAR(back.projectionFraction, c.projectionFraction, 1e-9);
  }
  // Not associative: the point times the scale, rounded half away from 0.
  IsffAssocPoint p;
  p.x = 1.25;
  p.y = -2.5;
  p.z = 3.0;
  const IsffStoredAssocPoint stored = CIsffOutStream::encodeAssocPoint(p, false, 10.0);
  IsffAssocPoint back;
  CIsffInStream::resolveAssocPoint(stored, back, false, 10.0);
  EXPECT_EQ(back.kind, 0u);
  // 1.25 * 10 is 12.5, which rounds to 13 and comes back as 1.3. Rounding half to even would have
  // given 1.2.
  EXPECT_DOUBLE_EQ(back.x, 1.3);
  EXPECT_DOUBLE_EQ(back.y, -2.5);
  EXPECT_DOUBLE_EQ(back.z, 3.0);
}

TEST(V7OutStream, ElementsArePaddedCountedAndTheDesignEndsOnABlock)
{
  // An unknown record of 5 bytes: padded to 6, words to follow 3.
  CIsffRecordsList list;
  list.appendRecord(unknown(0x2201, {1, 2, 3, 4, 5}));
  CIsffOutStream out;
  writeRecordsList(out, &list);
  out.writeTermination();
  const std::vector<OdUInt8> b = bytesOf(out);
  // The element takes 4 + 6 bytes and the end mark 2 more. The remaining 500 are zeros up to the
  // 512-byte block.
  ASSERT_EQ(b.size(), 512u);
  EXPECT_EQ(wordAt(b, 0), 0x2201);
  EXPECT_EQ(wordAt(b, 2), 3);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 4, b.begin() + 10), (std::vector<OdUInt8>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(wordAt(b, 10), 0xFFFF);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 12, b.end()), std::vector<OdUInt8>(500, 0));
}

TEST(V7OutStream, ComponentsAreMarkedDeletedRecordsSkippedUnknownBytesKept)
{
  CIsffRecordsList list;
  list.appendRecord(unknown(0x2281, {9, 9}));  // held with bit 7: a top-level record clears it
  list.appendRecord(unknown(0xA201, {7, 7}));  // deleted: not written
  CIsffRecordsList components;
  components.appendRecord(unknown(0x2201, {1, 2, 3, 4}));
  CIsffOutStream out;
  writeRecordsList(out, &list);
  writeComponents(out, &components);
  // An element stays open after its record is written, so the last one has to be finished before
  // its length can be read from the bytes.
  out.finishElement();
  const std::vector<OdUInt8> b = bytesOf(out);
  // Each element is a 4-byte head and its data: 4 + 2 for the top-level record and 4 + 4 for the
  // component. The deleted record adds nothing.
  ASSERT_EQ(b.size(), 6u + 8u);
  EXPECT_EQ(wordAt(b, 0), 0x2201);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 4, b.begin() + 6), (std::vector<OdUInt8>{9, 9}));
  // writeComponents sets bit 7 itself: the record holds 0x2201 and goes out as 0x2281.
  EXPECT_EQ(wordAt(b, 6), 0x2281);
  EXPECT_EQ(wordAt(b, 8), 2);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 10, b.end()), (std::vector<OdUInt8>{1, 2, 3, 4}));
  EXPECT_EQ(out.nesting(), 0);
  // The length skips the deleted record as the writer does, so it agrees with the bytes really
  // written.
  EXPECT_EQ(odIsffRecordsLength(&list), 6u);
  EXPECT_EQ(odIsffRecordLength(components.getAt(0)), 8u);
}

TEST(V7OutStream, KindsWithoutAWriterAndOversizedElementsAreRefused)
{
  struct Case
  {
    const char* what;
    CRecHeader* record;
    OdResult code;
  };
  // The list owns both records, while the cases only point to them, so it has to stay alive
  // through the loop.
  CIsffRecordsList owner;
  CRecHeader* pointString = new CDispHeader(0x1601);
  CRecHeader* store = new CDispHeader(0x2601);
  owner.appendRecord(pointString);
  owner.appendRecord(store);
  const Case cases[] = {
    {"null", nullptr, eInvalidInput},
    {"a point string", pointString, eInvalidInput},
    {"a store component", store, eNotImplementedYet},
  };
  for (const Case& c : cases)
  {
    CIsffOutStream out;
    try
    {
      writeRecord(out, c.record);
      ADD_FAILURE() << c.what << " written";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code) << c.what;
    }
  }
  // A type 66 record of a level without a writer is passed over.
  CIsffOutStream quiet;
  // 0x42 is type 66 and the low byte, 0x19, is level 25. Unlike the cases above it neither throws
  // nor writes.
  CDispHeader application(0x4219);
  writeRecord(quiet, &application);
  EXPECT_TRUE(quiet.bytes().empty());

  CIsffOutStream out;
  // 131072 bytes are 65536 words, one more than the 16-bit count of words to follow can hold.
  std::unique_ptr<CIsffUnknown> big(unknown(0x2201, std::vector<OdUInt8>(2 * 65536, 1)));
  writeRecord(out, big.get());
  // The length is only known when the element ends, so writeRecord accepts the data and the
  // refusal comes here.
  EXPECT_THROW(out.finishElement(), OdError);
}

TEST(V7OutStream, AFixedBufferRefusesWhatDoesNotFit)
{
  CIsffOutStream out(6);
  // 4 + 2 bytes fill the buffer exactly, so reaching the limit is allowed and only the next byte
  // is refused.
  out.writeInt32(1).writeWord(2);
  EXPECT_THROW(out.writeByte(3), OdError);
}

TEST(V7OutStream, AFailedFileWriteLeavesTheOldFile)
{
  const std::string path = "v7out_keep.dgn";
  {
    // The inner block closes the file, so "old" is on disk before the writer touches the same
    // path.
    std::ofstream f(path, std::ios::binary);
    f << "old";
  }
  CIsffRecordsList list;
  list.appendRecord(new CDispHeader(0x1601)); // cannot be written
  // The record is refused while the design is being written, so the existing file must not be
  // emptied before the whole design has been encoded.
  EXPECT_THROW(odIsffWriteFile(OdString(path.c_str()), &list), OdError);
  std::ifstream in(path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old");

  CIsffRecordsList good;
  good.appendRecord(unknown(0x2201, {1, 2}));
  odIsffWriteFile(OdString(path.c_str()), &good);
  std::ifstream again(path, std::ios::binary | std::ios::ate);
  // Opened at its end, the stream's position is the file size: 6 bytes of element and 2 of end
  // mark, filled up to one block.
  EXPECT_EQ(static_cast<long>(again.tellg()), 512L);
  std::remove(path.c_str());
}
