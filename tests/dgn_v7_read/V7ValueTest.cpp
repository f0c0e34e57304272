// The value encodings of V7 elements as the record reader reads them:
// words, int32 in the file's word order, offset int32, native int32,
// D-floats, character fields, the display header with its linkage area,
// association points and quaternion rotations; and every read bounded by
// its element.
#include <cmath>
#include <limits>

#include "V7ReadKit.h"
#include "v7io/IsffRecord.h"
#include "v7io/linkages/IsffLinkages.h"

using namespace v7read;

namespace
{
// A reader standing in an element of the given words after its header, at
// its word 2.
std::unique_ptr<CIsffInStream> inElement(const std::vector<std::uint16_t>& body, std::uint16_t word0 = 0x0301)
{
  std::vector<std::uint16_t> words = {word0, static_cast<std::uint16_t>(body.size())};
  words.insert(words.end(), body.begin(), body.end());
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t w : words)
  {
    bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  auto in = readerOf(bytes);
  in->readHeader();
  return in;
}

std::vector<std::uint16_t> bytesToWords(const std::vector<std::uint8_t>& b)
{
  std::vector<std::uint16_t> w;
  for (std::size_t i = 0; i < b.size(); i += 2)
    w.push_back(static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8)));
  return w;
}

class TestDisplay : public CDispHeader
{
};
} // namespace

TEST(V7Values, DFloatsDecodeByTheirBytes)
{
  const struct
  {
    std::vector<std::uint8_t> bytes;
    double value;
  } cases[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
    // Exponent 0 with the sign clear is zero whatever the fraction bytes hold;
    // with the sign set it is the formula's tiny negative value.
    {{0x7F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0},
    {{0x00, 0x80, 0, 0, 0, 0, 0, 0}, -std::ldexp(1.0, -129)},
    {{0x7F, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -std::ldexp(static_cast<double>(0xFFFFFFFFFFFFFFull), -184)},
    {{0x80, 0x40, 0, 0, 0, 0, 0, 0}, 1.0},
    {{0x80, 0xC0, 0, 0, 0, 0, 0, 0}, -1.0},
    {{0x00, 0x41, 0, 0, 0, 0, 0, 0}, 2.0},
    {{0x20, 0x41, 0, 0, 0, 0, 0, 0}, 2.5},
    {{0x80, 0x3F, 0, 0, 0, 0, 0, 0}, 0.25},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(CIsffInStream::decodeDFloat(c.bytes.data()), c.value) << c.value;
    auto in = inElement(bytesToWords(c.bytes));
    double v = -7.0;
    in->readDFloat(v);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(in->position(), 12u);
  }
}

TEST(V7Values, DFloatsWrittenByTheKitReadBack)
{
  // The fixture writer cuts fractions to 56 bits and writes 0.0 for tiny
  // values, as the format's writer does.
  for (double v : {1.0, -2.5, 3.141592653589793, 1e10, -1e-3, 123456.789, 1e-8, 0.0})
  {
    const std::vector<std::uint8_t> b = v7test::dfloatBytes(v);
    const double back = CIsffInStream::decodeDFloat(b.data());
    if (std::fabs(v) <= 1e-7)
      EXPECT_EQ(back, 0.0) << v;
    else
      EXPECT_NEAR(back, v, std::fabs(v) * 1e-15) << v;
  }
  EXPECT_EQ(v7test::dfloatBytes(1.0), (std::vector<std::uint8_t>{0x80, 0x40, 0, 0, 0, 0, 0, 0}));
}

TEST(V7Values, IntegersReadInTheFilesWordOrder)
{
  const struct
  {
    std::uint16_t high, low;
    OdInt32 int32, offset;
  } cases[] = {
    {0x8000, 0x0000, std::numeric_limits<OdInt32>::min(), 0},
    {0x0000, 0x0000, 0, std::numeric_limits<OdInt32>::min()},
    {0xFFFF, 0xFFFF, -1, std::numeric_limits<OdInt32>::max()},
    {0xFFFF, 0xFFFE, -2, 0x7FFFFFFE},
    {0x0001, 0x0002, 0x00010002, static_cast<OdInt32>(0x80010002u)},
  };
  for (const auto& c : cases)
  {
    auto in = inElement({c.high, c.low, c.high, c.low, c.high, c.low});
    OdInt32 a = 0, b = 0, native = 0;
    in->readInt32(a).readOffsetInt32(b).readNativeInt32(native);
    EXPECT_EQ(a, c.int32);
    EXPECT_EQ(b, c.offset);
    // Native: four bytes, least significant first, no word swap.
    EXPECT_EQ(static_cast<OdUInt32>(native), (OdUInt32(c.low) << 16) | c.high);
  }
}

TEST(V7Values, CharacterFieldsEndAtTheirFirstZero)
{
  auto in = inElement(bytesToWords({0x41, 0x42, 0x00, 0x43, 0x44, 0x00, 0x45, 0x46}));
  OdString text;
  in->readCharField(text, 6);
  EXPECT_EQ(std::string(OdAnsiString(text).c_str()), "AB");
  EXPECT_EQ(in->position(), 4u + 6u);
  std::string rest;
  in->readCharField(rest, 2);
  EXPECT_EQ(rest, "EF");
  // Bytes 0x80-0xFF are their own code points.
  auto high = inElement(bytesToWords({0xB0, 0x81}));
  high->readCharField(text, 2);
  ASSERT_EQ(text.getLength(), 2);
  EXPECT_EQ(text.getAt(0), OdChar(0xB0));
  EXPECT_EQ(text.getAt(1), OdChar(0x81));
}

TEST(V7Values, ReadsStopAtTheEndOfTheirElement)
{
  // The element holds three words; the next element's words are there in
  // the input but are not this element's.
  std::vector<std::uint8_t> bytes = {0x01, 0x03, 0x03, 0x00, 1, 0, 2, 0, 3, 0, 0x01, 0x03, 0x01, 0x00, 9, 9};
  auto in = readerOf(bytes);
  in->readHeader();
  EXPECT_EQ(in->elementEnd(), 10u);
  EXPECT_EQ(in->readWord(), 1u);
  OdInt32 v = 0;
  in->readInt32(v);
  EXPECT_EQ(codeOf([&] { in->readWord(); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { in->readBytes(OdUInt64(2)); }), eEndOfFile);
  // Counts are checked against what is left before anything is made.
  auto again = readerOf(bytes);
  again->readHeader();
  EXPECT_EQ(codeOf([&] { again->requireCount(4, 2); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { again->requireCount(3, 2); }), eOk);
  EXPECT_EQ(codeOf([&] { again->requireCount(0xFFFFFFFFull, 0xFFFFFFFFull); }), eEndOfFile);
  // A zero divisor would divide every coordinate into infinities.
  EXPECT_EQ(codeOf([&] { again->setDivisor(0.0); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { again->setDivisor(std::nan("")); }), eInvalidInput);
  EXPECT_EQ(again->divisor(), 1.0);
}

TEST(V7Values, CoordinatesFollowTheDimensionAndTheDivisor)
{
  std::vector<std::uint16_t> body;
  for (OdInt32 v : {100, -200, 300})
  {
    const auto w = v7test::int32Words(v);
    body.insert(body.end(), w.begin(), w.end());
  }
  for (bool threeD : {false, true})
  {
    auto in = inElement(body);
    in->set3d(threeD);
    in->setDivisor(100.0);
    const OdGePoint3d p = in->readPoint();
    EXPECT_EQ(p, OdGePoint3d(1.0, -2.0, threeD ? 3.0 : 0.0));
    EXPECT_EQ(in->position(), threeD ? 16u : 12u);
  }
}

TEST(V7Values, TheDisplayHeaderReadsLinkagesOnlyWhereTheyAre)
{
  // A fill linkage (id 0x0041, colour 7) two words after word 17.
  const std::vector<std::uint16_t> fill = {0x1007, 0x0041, 0, 0, 7, 0, 0, 0};
  const struct
  {
    const char* what;
    std::uint16_t attrIndex, properties;
    bool fillRead;
  } cases[] = {
    {"linkage flag and index", 4, 0x0800, true},
    {"flag without index", 0, 0x0800, false},
    {"index without flag", 4, 0x0000, false},
    {"index past the element", 200, 0x0800, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> body;
    for (OdInt32 v : {1, 2, 3, 4, 5, 6})
    {
      const auto w = v7test::offsetInt32Words(v);
      body.insert(body.end(), w.begin(), w.end());
    }
    body.insert(body.end(), {0x0033, c.attrIndex, c.properties, 0x0A0B, 0xAAAA, 0xBBBB});
    body.insert(body.end(), fill.begin(), fill.end());
    auto in = inElement(body);
    TestDisplay record;
    in->readDisplayHeader(&record);
    // Left at word 18, whatever was read after it.
    EXPECT_EQ(in->position(), 36u);
    OdGePoint3d low, high;
    record.getRange(low, high);
    EXPECT_EQ(low, OdGePoint3d(1, 2, 3));
    EXPECT_EQ(high, OdGePoint3d(4, 5, 6));
    EXPECT_EQ(record.getGraphicGroup(), 0x33u);
    EXPECT_EQ(record.getProperties(), c.properties);
    EXPECT_EQ(record.getSymbology(), 0x0A0Bu);
    EXPECT_EQ(record.getFillColor(), c.fillRead ? 7u : 0xFFFFFFFFu);
    EXPECT_EQ(record.rawLinkageBytes().size(), c.fillRead ? 16u : 0u);
    OdUInt32 id = 99;
    EXPECT_FALSE(record.getAssocId(id));
    EXPECT_EQ(id, 99u);
  }
}

TEST(V7Values, LinkageSettersMarkTheRecord)
{
  TestDisplay record;
  record.setAssocId(0x1234);
  record.setFillColor(9);
  EXPECT_EQ(record.getProperties() & 0x0800, 0x0800);
  OdUInt32 id = 0;
  EXPECT_TRUE(record.getAssocId(id));
  EXPECT_EQ(id, 0x1234u);
  EXPECT_EQ(record.getFillColor(), 9u);
  // Header word bits: level and the deleted flag, the rest kept.
  record.setHeaderWord(0x0341);
  record.setLevel(0x47);
  EXPECT_EQ(record.headerWord(), 0x0347u);
  record.setUndeleted(false);
  EXPECT_TRUE(record.isDeleted());
  EXPECT_EQ(record.getType(), 3u);
  record.setUndeleted(true);
  EXPECT_EQ(record.headerWord(), 0x0347u);
}

TEST(V7Values, AssociationPointsResolveByKind)
{
  // Bytes 4-11 of the stored point; w(4) = 0x0002:0x0001 (bytes 6,7 the
  // more significant word), byte 8 = 0x85, 9 = 0x1A, 10 = 0x03, 11 = kind.
  auto stored = [](OdUInt8 kind) {
    IsffStoredAssocPoint p;
    p.first = 0x01020304;
    const OdUInt8 b[8] = {0x01, 0x00, 0x02, 0x00, 0x85, 0x1A, 0x03, kind};
    std::copy(b, b + 8, p.bytes);
    return p;
  };
  const double w4 = double(0x00020001);
  {
    IsffAssocPoint r;
    CIsffInStream::resolveAssocPoint(stored(5), r, false, 10.0);
    EXPECT_EQ(r.kind, 0u);
    EXPECT_DOUBLE_EQ(r.x, 0x01020304 / 10.0);
    EXPECT_DOUBLE_EQ(r.y, w4 / 10.0);
    // z: bytes 10 and 11 the more significant word, 8 and 9 the other.
    EXPECT_DOUBLE_EQ(r.z, double(static_cast<OdInt32>(0x05031A85u)) / 10.0);
  }
  IsffAssocPoint r;
  CIsffInStream::resolveAssocPoint(stored(1), r, true, 1.0);
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.associationId, 0x01020304u);
  EXPECT_EQ(r.linearVertex, 1u);
  EXPECT_EQ(r.linearNumerator, 2u);
  EXPECT_EQ(r.linearDenominator, 0x1A85u);
  r = IsffAssocPoint();
  CIsffInStream::resolveAssocPoint(stored(2), r, true, 1.0);
  EXPECT_EQ(r.secondAssociationId, 0x00020001u);
  EXPECT_EQ(r.intersectionIndex, 0u);
  EXPECT_EQ(r.firstVertex, 0x1Au);
  EXPECT_EQ(r.secondVertex, 0x03u);
  r = IsffAssocPoint();
  CIsffInStream::resolveAssocPoint(stored(8), r, true, 1.0);
  EXPECT_EQ(r.intersectionIndex, 0x85u);
  EXPECT_EQ(r.firstVertex, 0x1Au);
  r = IsffAssocPoint();
  CIsffInStream::resolveAssocPoint(stored(3), r, true, 1.0);
  // Key point 0x85: not the start, no angle.
  EXPECT_EQ(r.arcKeyPoint, 0x85u);
  EXPECT_EQ(r.arcAngle, 0.0);
  IsffStoredAssocPoint arc = stored(3);
  arc.bytes[4] = 0;
  arc.bytes[0] = 0x40; arc.bytes[1] = 0x7E; arc.bytes[2] = 0x05; arc.bytes[3] = 0x00;   // 360000
  CIsffInStream::resolveAssocPoint(arc, r, true, 1.0);
  EXPECT_NEAR(r.arcAngle, M_PI / 180.0, 1e-15);
  r = IsffAssocPoint();
  r.multilinePacked = 0xE000;
  CIsffInStream::resolveAssocPoint(stored(4), r, true, 1.0);
  // Bits 0-7 byte 8, 8-11 the low bits of byte 9, 12 its bit 4, 13-15 kept.
  EXPECT_EQ(r.multilinePacked, 0xE000 | 0x85 | (0xA << 8) | (1 << 12));
  EXPECT_DOUBLE_EQ(r.multilineOffset, w4 / 2147483647.0);
  CIsffInStream::resolveAssocPoint(stored(5), r, true, 1.0);
  EXPECT_DOUBLE_EQ(r.bsplineParameter, w4 / 2147483647.0);
  CIsffInStream::resolveAssocPoint(stored(6), r, true, 1.0);
  EXPECT_EQ(r.projectionVertex, 0x05u);
  EXPECT_DOUBLE_EQ(r.projectionFraction, w4 / 2147483647.0);
  // A zero divisor is not divided by.
  CIsffInStream::resolveAssocPoint(stored(0), r, true, 0.0);
  EXPECT_DOUBLE_EQ(r.x, 0x01020304);
}

TEST(V7Values, QuaternionsBecomeRotationsSnappedToUnits)
{
  OdGeMatrix3d m;
  CIsffInStream::quaternionToMatrix(m, 1, 0, 0, 0);
  EXPECT_EQ(m, OdGeMatrix3d());
  // 0.9999999995 on the diagonal becomes 1 exactly.
  CIsffInStream::quaternionToMatrix(m, std::sqrt(0.9999999995), 0, 0, 0);
  EXPECT_EQ(m(0, 0), 1.0);
  EXPECT_EQ(m(2, 2), 1.0);
  // A quarter turn about z, as stored: row 0 is (0, 1, 0).
  const double h = std::sqrt(0.5);
  CIsffInStream::quaternionToMatrix(m, h, 0, 0, h);
  const double expected[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(m(i, j), expected[i][j]) << i << "," << j;
  CIsffInStream::quaternionToMatrix(m, 0.5, 0.5, 0.5, 0.5);
  EXPECT_DOUBLE_EQ(m(0, 1), 1.0);
  EXPECT_EQ(m(0, 0), 0.0);
}
