// The raster component record (type 88): its switches, format, colour
// indexes, line number and data, as its users name them.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"

// Checks the accessors of `OdDgRaster` on a raster component that is never added to the model. The
// first test sets values wider or other than a field takes and reads back what was kept. The
// second follows the data through shorter and longer sizes and through refused calls.
class RasterComponentRecord : public dbtest::FreshModel
{
};

TEST_F(RasterComponentRecord, SwitchesAreSetOnlyByOne)
{
  OdSmartPtr<OdDgRasterComponent> c = OdDgRasterComponent::createObject();
  using Get = bool (OdDgRaster::*)() const;
  using Set = OdResult (OdDgRaster::*)(OdUInt32);
  const struct
  {
    const char* name;
    Get get;
    Set set;
  } switches[] = {{"2", &OdDgRaster::getFlag2, &OdDgRaster::setFlag2},
                  {"8", &OdDgRaster::getFlag8, &OdDgRaster::setFlag8},
                  {"9", &OdDgRaster::getFlag9, &OdDgRaster::setFlag9},
                  {"10", &OdDgRaster::getFlag10, &OdDgRaster::setFlag10}};
  OdDgRaster& r = *c;
  for (const auto& s : switches)
  {
    ASSERT_EQ((r.*s.set)(1), eOk);
    EXPECT_TRUE((r.*s.get)()) << s.name;
    // Switched on by 1 first, so that 2 has to turn it off and not merely leave it off.
    ASSERT_EQ((r.*s.set)(2), eOk);
    EXPECT_FALSE((r.*s.get)()) << s.name;
  }
  // The format keeps its 5 bits and leaves the others alone.
  ASSERT_EQ(r.setPlacementBits(7), eOk);
  EXPECT_EQ(r.getPlacementBits(), 3u);
  ASSERT_EQ(r.setFlag10(1), eOk);
  // 33 is 100001 in binary. Its low five bits give 1, and the sixth must not spill into a
  // neighbouring field.
  ASSERT_EQ(r.setRasterFormat(33), eOk);
  EXPECT_EQ(r.getRasterFormat(), 1u);
  EXPECT_EQ(r.getPlacementBits(), 3u);
  EXPECT_TRUE(r.getFlag10());
  ASSERT_EQ(r.setColorIndex1(0x1FF), eOk);
  EXPECT_EQ(r.getColorIndex1(), 0xFFu);
  ASSERT_EQ(r.setColorIndex2(3), eOk);
  EXPECT_EQ(r.getColorIndex2(), 3u);
  // Sixteen bits are kept, so 0x10005 becomes 5.
  ASSERT_EQ(r.setLineNumber(0x10005), eOk);
  EXPECT_EQ(r.getLineNumber(), 5u);
}

TEST_F(RasterComponentRecord, DataKeepsWithinItsSize)
{
  OdSmartPtr<OdDgRasterComponent> c = OdDgRasterComponent::createObject();
  OdDgRaster& r = *c;
  const OdUInt8 bytes[3] = {1, 2, 3};
  r.setData(bytes, 3);
  // A larger buffer takes only the data.
  OdUInt8 out[16] = {};
  // `length` goes in as the room in the buffer and comes back as the number of bytes given.
  OdUInt32 length = 8;
  ASSERT_EQ(r.getData(out, &length), eOk);
  EXPECT_GE(length, 3u);
  EXPECT_EQ(out[2], 3);
  length = 2;
  ASSERT_EQ(r.getData(out, &length), eOk);
  EXPECT_EQ(length, 2u);
  // Sizes 1 to 65,535 only; the first bytes stay.
  EXPECT_EQ(r.setDataSize(0), eInvalidInput);
  EXPECT_EQ(r.setDataSize(65536), eInvalidInput);
  ASSERT_EQ(r.setDataSize(2), eOk);
  EXPECT_EQ(r.getDataSize(), 2u);
  ASSERT_EQ(r.setDataSize(10), eOk);
  EXPECT_EQ(r.getDataSize(), 10u);
  length = 10;
  ASSERT_EQ(r.getData(out, &length), eOk);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  // Turns a thrown error into its code, with `eOk` if nothing was thrown. The null pointers below
  // are refused by throwing, whereas `setDataSize` returns its code.
  const auto code = [&](auto f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(code([&] { r.getData(nullptr, &length); }), eInvalidInput);
  EXPECT_EQ(code([&] { r.getData(out, nullptr); }), eInvalidInput);
  EXPECT_EQ(code([&] { r.setData(nullptr, 4); }), eInvalidInput);
  EXPECT_EQ(r.getDataSize(), 10u);
  // An odd count is stored padded to whole words.
  r.setData(bytes, 3);
  EXPECT_EQ(c->recordBytes().size() % 2, 0u);
}
