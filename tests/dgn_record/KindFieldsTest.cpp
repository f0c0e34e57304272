// The field codecs of arcs, ellipses and cones, read through the record
// view from records built here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "record/DgArcFields.h"
#include "record/DgConeFields.h"
#include "record/DgEllipseFields.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"
#include "RecordBuilder.h"

using namespace rectest;

namespace
{
// Distinct values, so that a field read from its neighbour's place shows.
OdGeQuaternion someRotation() { return OdGeQuaternion(0.5, -0.5, 0.25, 0.75); }

OdDgArcFields someArc(bool threeD)
{
  OdDgArcFields a(threeD);
  a.start = 0.25;
  a.sweep = -1.5;
  a.primary = 3.0;
  a.secondary = 2.0;
  a.angle = threeD ? 0.0 : 0.6;
  if (threeD)
    a.rotation = someRotation();
  a.origin.set(10.0, -20.0, threeD ? 30.0 : 0.0);
  return a;
}

OdDgEllipseFields someEllipse(bool threeD)
{
  OdDgEllipseFields e(threeD);
  e.primary = 5.0;
  e.secondary = -4.0;
  e.angle = threeD ? 0.0 : -0.3;
  if (threeD)
    e.rotation = someRotation();
  e.origin.set(-1.0, 2.0, threeD ? -3.0 : 0.0);
  return e;
}

OdDgConeFields someCone()
{
  OdDgConeFields c;
  c.setConeType(3);
  c.setSolid(false);
  c.words[0] = 11;
  c.words[1] = 12;
  c.words[2] = 13;
  c.rotation = someRotation();
  c.center1.set(1.0, 2.0, 3.0);
  c.radius1 = 4.0;
  c.center2.set(5.0, 6.0, 7.0);
  c.radius2 = 0.5;
  return c;
}

// One kind: its record type, the bytes of a sample's fields, and a reader
// that answers the bytes of what it read (empty when it refused).
struct Kind
{
  std::string name;
  OdInt16 type;
  bool threeD;
  std::size_t fieldSize;
  std::function<std::vector<OdUInt8>()> sample;
  std::function<bool(const OdDgRecordView&, std::vector<OdUInt8>&)> read;
};

template <class Fields>
std::function<bool(const OdDgRecordView&, std::vector<OdUInt8>&)> readerOf(std::function<Fields()> fresh)
{
  return [fresh](const OdDgRecordView& view, std::vector<OdUInt8>& back) {
    Fields f = fresh();
    const bool ok = f.read(view);
    back = ok ? f.toBytes() : std::vector<OdUInt8>();
    return ok;
  };
}

std::vector<Kind> kinds()
{
  std::vector<Kind> out;
  for (bool threeD : {false, true})
  {
    const std::string dim = threeD ? "3d" : "2d";
    out.push_back({"arc" + dim, 16, threeD, OdDgArcFields::fieldSize(threeD),
                   [threeD] { return someArc(threeD).toBytes(); },
                   readerOf<OdDgArcFields>([threeD] { return OdDgArcFields(threeD); })});
    out.push_back({"ellipse" + dim, 15, threeD, OdDgEllipseFields::fieldSize(threeD),
                   [threeD] { return someEllipse(threeD).toBytes(); },
                   readerOf<OdDgEllipseFields>([threeD] { return OdDgEllipseFields(threeD); })});
  }
  out.push_back({"cone", 23, true, OdDgConeFields::kFieldSize, [] { return someCone().toBytes(); },
                 readerOf<OdDgConeFields>([] { return OdDgConeFields(); })});
  return out;
}
} // namespace

TEST(KindFields, ReadBackThroughTheRecordViewAsWritten)
{
  for (const Kind& k : kinds())
  {
    SCOPED_TRACE(k.name);
    const std::vector<OdUInt8> fields = k.sample();
    ASSERT_EQ(fields.size(), k.fieldSize);
    // Linkages behind the fields must not be taken for fields.
    const std::vector<OdUInt8> record = makeRecord(graphicHead(k.type, k.threeD), fields, userLinkage(0x5678, 5));
    std::vector<OdUInt8> back;
    ASSERT_TRUE(k.read(OdDgRecordView(record), back));
    EXPECT_EQ(back, fields);
  }
}

TEST(KindFields, RecordsTooShortForTheirFieldsAreRefused)
{
  for (const Kind& k : kinds())
  {
    const std::vector<OdUInt8> fields = k.sample();
    for (std::size_t cut : {std::size_t(2), std::size_t(8), k.fieldSize / 2, k.fieldSize})
    {
      SCOPED_TRACE(k.name + " cut by " + std::to_string(cut));
      // Fields cut short before the linkages: the words of the header agree
      // with the bytes, and the linkages fill what the fields would need.
      std::vector<OdUInt8> shortFields(fields.begin(), fields.end() - static_cast<std::ptrdiff_t>(cut));
      const std::vector<OdUInt8> record =
        makeRecord(graphicHead(k.type, k.threeD), shortFields, userLinkage(0x5678, 60));
      std::vector<OdUInt8> back{1};
      EXPECT_FALSE(k.read(OdDgRecordView(record), back));
      EXPECT_TRUE(back.empty());
      // The bytes themselves cut short, the header still claiming them all.
      std::vector<OdUInt8> whole = makeRecord(graphicHead(k.type, k.threeD), fields);
      whole.resize(whole.size() - cut);
      EXPECT_FALSE(k.read(OdDgRecordView(whole), back));
    }
  }
}

TEST(KindFields, ARecordOfAnotherTypeOrWithoutAHeadIsRefused)
{
  for (const Kind& k : kinds())
  {
    SCOPED_TRACE(k.name);
    const std::vector<OdUInt8> fields = k.sample();
    std::vector<OdUInt8> back;
    const std::vector<OdUInt8> other = makeRecord(graphicHead(static_cast<OdInt16>(k.type + 1), k.threeD), fields);
    EXPECT_FALSE(k.read(OdDgRecordView(other), back));
    const std::vector<OdUInt8> record = makeRecord(graphicHead(k.type, k.threeD), fields);
    for (std::size_t size : {std::size_t(0), std::size_t(5), OdDgRecord::kHeaderSize - 1})
      EXPECT_FALSE(k.read(OdDgRecordView(record.data(), size), back)) << size;
  }
}

TEST(KindFields, FieldsLieBehindTheDisplayBlockTheHeaderAnnounces)
{
  // A record whose header announces the block but whose bytes stop inside
  // it holds no fields, though 36 + the fields would fit.
  const std::vector<OdUInt8> fields = someEllipse(false).toBytes();
  std::vector<OdUInt8> record = makeRecord(graphicHead(15, false), fields);
  record.resize(OdDgRecord::kHeaderSize + fields.size());
  ASSERT_LT(record.size(), OdDgRecord::kHeadWithBlockSize);
  OdDgEllipseFields e(false);
  EXPECT_FALSE(e.read(OdDgRecordView(record)));
}

TEST(KindFields, ARefusedReadLeavesTheFieldsAsTheyWere)
{
  OdDgArcFields a = someArc(true);
  const std::vector<OdUInt8> before = a.toBytes();
  std::vector<OdUInt8> record = makeRecord(graphicHead(16, true), before);
  record.resize(record.size() - 1);
  EXPECT_FALSE(a.read(OdDgRecordView(record)));
  EXPECT_EQ(a.toBytes(), before);
}

TEST(KindFields, StoredValuesWithoutAUsableExponentReadAsZeros)
{
  struct Row
  {
    double stored;
    double read;
    bool negative;
  };
  const Row rows[] = {
    {std::numeric_limits<double>::quiet_NaN(), 0.0, false},
    {std::numeric_limits<double>::infinity(), 0.0, false},
    {-std::numeric_limits<double>::infinity(), 0.0, false},
    {std::numeric_limits<double>::denorm_min(), 0.0, false},
    {-std::numeric_limits<double>::denorm_min(), 0.0, true},
    {-0.0, 0.0, true},
    {1.25, 1.25, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.stored);
    OdDgArcFields a = someArc(false);
    a.sweep = row.stored;
    OdDgArcFields b(false);
    ASSERT_TRUE(b.read(OdDgRecordView(makeRecord(graphicHead(16, false), a.toBytes()))));
    EXPECT_EQ(b.sweep, row.read);
    EXPECT_EQ(std::signbit(b.sweep), row.negative);
    EXPECT_EQ(b.primary, a.primary);
  }
}

TEST(KindFields, TwoDimensionalPointsKeepNoHeight)
{
  OdDgArcFields a = someArc(false);
  a.origin.z = 99.0;
  OdDgArcFields b(false);
  ASSERT_TRUE(b.read(OdDgRecordView(makeRecord(graphicHead(16, false), a.toBytes()))));
  EXPECT_EQ(b.origin.x, 10.0);
  EXPECT_EQ(b.origin.y, -20.0);
  EXPECT_EQ(b.origin.z, 0.0);
}

TEST(KindFields, ConeFlagsKeepTheirBits)
{
  OdDgConeFields c;
  ASSERT_TRUE(c.read(OdDgRecordView(makeRecord(graphicHead(23, true), someCone().toBytes()))));
  EXPECT_EQ(c.getConeType(), 3u);
  EXPECT_FALSE(c.isSolid());
  EXPECT_EQ(c.flags, OdDgConeFields::kNotCapped | 3u);
  EXPECT_EQ(c.words[2], 13);
  EXPECT_EQ(c.radius2, 0.5);
  EXPECT_EQ(c.center2.z, 7.0);
}

TEST(RecordWords, AWordOfATableWidthIsItsLowBytesLittleEndian)
{
  struct Case
  {
    int bytes;
    std::vector<OdUInt8> expected;
  };
  const Case cases[] = {
      {2, {0x08, 0x07}},
      {4, {0x08, 0x07, 0x06, 0x05}},
      {8, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
  };
  for (const Case& c : cases)
  {
    std::vector<OdUInt8> out = {0xEE};
    OdDgRecordFields::putWord(out, 0x0102030405060708ull, c.bytes);
    std::vector<OdUInt8> expected = {0xEE};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.bytes;
  }
}

TEST(RecordWords, AnyOtherWidthIsRefusedAndNothingIsAppended)
{
  for (int bytes : {0, 1, 3, 16, -2})
  {
    std::vector<OdUInt8> out = {0xEE};
    EXPECT_THROW(OdDgRecordFields::putWord(out, 1, bytes), OdError) << bytes;
    EXPECT_EQ(out, std::vector<OdUInt8>{0xEE}) << bytes;
  }
}
