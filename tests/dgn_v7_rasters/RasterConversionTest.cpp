// V7 raster headers and raster data as V8 raster headers and components.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterHeaderElements.h"
#include "module/DgModule.h"
#include "v7io/rasters/IsffRaster.h"
#include "v7tov8/rasters/V7Rasters.h"

namespace
{
// Runs the call and gives the code of the OdError it throws, or eOk when it returns. An exception
// of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class V7RasterConversion : public ::testing::Test
{
protected:
  // As a member it is built before each test body and destroyed after it, so elements are created
  // while the module scope is alive.
  OdDgModuleScope module;
};
} // namespace

// In the V7 word 0x0001 is right justified, 0x0002 lower, 0x0004 horizontal and 0x0200
// transparent, and the format number starts at bit 3.
TEST_F(V7RasterConversion, FlagsOfTheHeaderGoToTheirV8Bits)
{
  struct Case
  {
    OdUInt16 flags;
    bool right, lower, horizontal, transparent;
    OdUInt32 format;
  };
  // In 0x000A the 0x0002 gives lower and the remaining 8, shifted down by 3, gives format 1. The
  // third row adds high bits that have no V8 counterpart: 0x48 shifted down by 3 is 9, and 0xF900
  // must neither raise that nor set transparent.
  const Case cases[] = {
    {0x0205, true, false, true, true, 0},
    {0x000A, false, true, false, false, 1},
    {0x0048 | 0xF900, false, false, false, false, 9},
    {0x0017, true, true, true, false, 2},
  };
  for (const Case& c : cases)
  {
    CIsffRasterHeader v7;
    v7.setRasterFlags(c.flags);
    v7.setByteA(3);
    v7.setByteB(7);
    v7.setWordA(640);
    v7.setWordB(480);
    v7.setOrigin(OdGePoint3d(10, 20, 30));
    v7.setLength(0.5);
    OdDgElementPtr element = OdDgDgnV7ToV8Converter::convertRasterHeader2d(&v7);
    OdDgRasterHeader2d* header = dynamic_cast<OdDgRasterHeader2d*>(element.get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getRightJustified(), c.right) << c.flags;
    EXPECT_EQ(header->getLowerJustified(), c.lower) << c.flags;
    EXPECT_EQ(header->getHorizontalData(), c.horizontal) << c.flags;
    EXPECT_EQ(header->getTransparent(), c.transparent) << c.flags;
    EXPECT_EQ(header->getFormat(), c.format) << c.flags;
    // Colour data and positive are set whatever the V7 word says.
    EXPECT_TRUE(header->getColorFlag()) << c.flags;
    EXPECT_TRUE(header->getPositive()) << c.flags;
    EXPECT_EQ(header->getBackgroundColor(), 3);
    EXPECT_EQ(header->getForegroundColor(), 7);
    EXPECT_EQ(header->getXExtent(), 640);
    EXPECT_EQ(header->getYExtent(), 480);
    EXPECT_EQ(header->getOrigin(), OdGePoint3d(10, 20, 30));
    EXPECT_DOUBLE_EQ(header->getScale(), 0.5);
  }
}

// The record is the same in both calls, so the class depends on which function the caller picks
// and not on anything in the header.
TEST_F(V7RasterConversion, TheModelDimensionChoosesTheHeaderClass)
{
  CIsffRasterHeader v7;
  EXPECT_NE(dynamic_cast<OdDgRasterHeader3d*>(OdDgDgnV7ToV8Converter::convertRasterHeader3d(&v7).get()), nullptr);
  EXPECT_NE(dynamic_cast<OdDgRasterHeader2d*>(OdDgDgnV7ToV8Converter::convertRasterHeader2d(&v7).get()), nullptr);
}

TEST_F(V7RasterConversion, RasterDataBecomesAComponentWithItsPixels)
{
  CIsffRasterData v7;
  // Format 2 sits above the three low bits, and 0x0001 makes the data right justified.
  v7.setRasterFlags((2 << 3) | 0x0001);
  v7.setWordA(4);
  v7.setWordB(12);
  v7.setDataCount(5);
  const OdUInt8 pixels[] = {1, 2, 3, 4, 5};
  v7.setData(pixels, 5);
  OdDgElementPtr element = OdDgDgnV7ToV8Converter::convertRasterComponent(&v7);
  OdDgRasterComponent* component = dynamic_cast<OdDgRasterComponent*>(element.get());
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->getFormat(), 2u);
  EXPECT_TRUE(component->getRightJustified());
  EXPECT_TRUE(component->getColorFlag());
  EXPECT_TRUE(component->getPositive());
  EXPECT_EQ(component->getXOffset(), 4);
  EXPECT_EQ(component->getYOffset(), 12);
  EXPECT_EQ(component->getPixelCount(), 5);
  // Five pixel bytes are stored as six, padded with a zero to an even size, while the pixel count
  // stays 5. Code that walks the pixels must therefore go by the count and not by the data size.
  ASSERT_EQ(component->getDataSize(), 6u);
  OdUInt8 back[8] = {};
  // copyData copies no more than the room it is given and returns the number copied: 3 here, then
  // 6 when there is room for 8.
  EXPECT_EQ(component->copyData(back, 3), 3u);
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(component->copyData(back, 8), 6u);
  EXPECT_EQ(back[4], 5);
  EXPECT_EQ(back[5], 0);
}

// Header and data records are refused in each other's place, and a null record is refused by the
// flag helper as well as by the conversions.
TEST_F(V7RasterConversion, RecordsOfAnotherKindAreRefused)
{
  CIsffRasterData data;
  CIsffRasterHeader header;
  EXPECT_EQ(codeOf([] { OdDgDgnV7ToV8Converter::convertRasterHeader2d(nullptr); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertRasterHeader3d(&data); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertRasterComponent(&header); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { OdDgDgnV7ToV8Converter::applyRasterFlags(nullptr, *OdDgRasterComponent::createObject()); }), eInvalidInput);
}

TEST_F(V7RasterConversion, HeaderAndComponentFieldsBelongToTheirKind)
{
  OdSmartPtr<OdDgRasterComponent> component = OdDgRasterComponent::createObject();
  OdSmartPtr<OdDgRasterHeader2d> header = OdDgRasterHeader2d::createObject();
  // Extents belong to headers and the pixel count to components. The setters can be called on
  // either, so the wrong kind is reported at run time.
  EXPECT_EQ(codeOf([&] { component->setXExtent(3); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { header->setPixelCount(3); }), eNotThatKindOfClass);
  // A new element answers zero until a value is set; setting one keeps the
  // others.
  EXPECT_EQ(header->getXExtent(), 0);
  header->setYExtent(9);
  header->setFormat(9);
  EXPECT_EQ(header->getYExtent(), 9);
  EXPECT_EQ(header->getFormat(), 9u);
  EXPECT_EQ(header->getXExtent(), 0);
  // A format above the range ends up as 31, the most that five bits hold, and the extent set
  // earlier must not be disturbed by the excess bits.
  header->setFormat(0xFF);
  EXPECT_EQ(header->getFormat(), 31u);
  EXPECT_EQ(header->getYExtent(), 9);
}
