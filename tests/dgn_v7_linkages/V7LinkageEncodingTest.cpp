// A linkage's values are the bytes an element's values are: the linkage
// writer encodes through the element writer's stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "v7io/IsffInStream.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
std::vector<OdUInt8> streamBytes(const std::function<void(CIsffOutStream&)>& write)
{
  CIsffOutStream out;
  write(out);
  return out.bytes();
}
} // namespace

TEST(V7LinkageEncoding, EachValueKindHasTheStreamsBytes)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* name;
    std::function<void(IsffLinkageWriter&)> linkage;
    std::function<void(CIsffOutStream&)> stream;
    std::vector<OdUInt8> bytes;
  };
  const std::vector<Case> cases = {
    {"word", [](IsffLinkageWriter& o) { o.writeWord(0x1234); }, [](CIsffOutStream& o) { o.writeWord(0x1234); },
     {0x34, 0x12}},
    {"int32", [](IsffLinkageWriter& o) { o.writeInt32(-2); }, [](CIsffOutStream& o) { o.writeInt32(-2); },
     {0xFF, 0xFF, 0xFE, 0xFF}},
    {"offset int32", [](IsffLinkageWriter& o) { o.writeOffsetInt32(5); },
     [](CIsffOutStream& o) { o.writeOffsetInt32(5); }, {0x00, 0x80, 0x05, 0x00}},
    {"native int32", [](IsffLinkageWriter& o) { o.writeNativeInt32(0x01020304); },
     [](CIsffOutStream& o) { o.writeNativeInt32(0x01020304); }, {4, 3, 2, 1}},
    {"D-float 1", [](IsffLinkageWriter& o) { o.writeDFloat(1.0); }, [](CIsffOutStream& o) { o.writeDFloat(1.0); },
     {0x80, 0x40, 0, 0, 0, 0, 0, 0}},
    {"D-float not a number", [](IsffLinkageWriter& o) { o.writeDFloat(std::nan("")); },
     [](CIsffOutStream& o) { o.writeDFloat(std::nan("")); }, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"D-float infinity", [inf](IsffLinkageWriter& o) { o.writeDFloat(inf); },
     [inf](CIsffOutStream& o) { o.writeDFloat(inf); }, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"D-float minus infinity", [inf](IsffLinkageWriter& o) { o.writeDFloat(-inf); },
     [inf](CIsffOutStream& o) { o.writeDFloat(-inf); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases)
  {
    IsffLinkageWriter out(false);
    c.linkage(out);
    EXPECT_EQ(c.bytes, out.bytes()) << c.name;
    EXPECT_EQ(c.bytes, streamBytes(c.stream)) << c.name;
  }
}

TEST(V7LinkageEncoding, InfinitiesReadBackAsTheLargestMagnitude)
{
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {inf, -inf, 1e300, -1e300})
  {
    OdUInt8 b[8];
    CIsffOutStream::encodeDFloat(v, b);
    const double back = CIsffInStream::decodeDFloat(b);
    EXPECT_TRUE(std::isfinite(back)) << v;
    EXPECT_GT(std::fabs(back), 1e38) << v;
    EXPECT_EQ(v < 0, back < 0) << v;
  }
}

TEST(V7LinkageEncoding, BytesWrittenBeforeArePutInPlace)
{
  IsffLinkageWriter out(true, 2.0);
  EXPECT_TRUE(out.is3d());
  EXPECT_DOUBLE_EQ(2.0, out.scale());
  out.writeWord(0);
  out.writeByte(7);
  out.setByteAt(1, 0x55);
  out.padTo(0, 3);
  EXPECT_EQ((std::vector<OdUInt8>{0, 0x55, 7, 0, 0, 0}), out.bytes());
  // Writing goes on at the end.
  out.writeByte(9);
  EXPECT_EQ(7u, out.size());
  EXPECT_EQ(9, out.bytes()[6]);
  EXPECT_THROW(out.setByteAt(7, 1), OdError);
}
