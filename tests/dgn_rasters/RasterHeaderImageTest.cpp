// Raster headers decoded into bitmaps and images, and images encoded into
// their components.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include <functional>
#include <vector>

#include "OdError.h"
#include "OdGiRasterImagePixels.h"
#include "OdRxDynamicLinker.h"
#include "OdRxRasterServices.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "module/DgModule.h"
#include "references/DgRasterHeaderImage.h"
#include "references/DgRasterHeaderElements.h"

namespace
{
using dbtest::codeOf;

// What one raster component is to hold. The pixel count is independent of the data's length, so a
// case can claim more pixels than its bytes cover.
struct Component
{
  OdUInt16 x = 0, y = 0, count = 0;
  std::vector<OdUInt8> data;
};

class RasterHeaderImage : public dbtest::FreshModel
{
protected:

  // Builds a header with its components in the order given. That order counts, since a later
  // component overwrites the pixels of an earlier one.
  OdSmartPtr<OdDgRasterHeader2d> header(OdUInt32 format, OdUInt16 w, OdUInt16 h, bool horizontal,
                                        const std::vector<Component>& components)
  {
    OdSmartPtr<OdDgRasterHeader2d> e = OdDgRasterHeader2d::createObject();
    e->setFormat(format);
    e->setXExtent(w);
    e->setYExtent(h);
    e->setHorizontalData(horizontal);
    // The byte format takes its palette from the database, so the header has to belong to a model
    // before it is decoded.
    model->addElement(e.get());
    for (const Component& c : components)
    {
      OdSmartPtr<OdDgRasterComponent> part = OdDgRasterComponent::createObject();
      part->setXOffset(c.x);
      part->setYOffset(c.y);
      part->setPixelCount(c.count);
      part->setData(c.data.data(), static_cast<OdUInt32>(c.data.size()));
      e->addComponent(part.get());
    }
    return e;
  }

  static std::vector<OdUInt8> bytesOf(const OdStreamBufPtr& stream)
  {
    // Reads length() bytes from the current position, so the stream must stand at its start, as a
    // freshly decoded one does.
    std::vector<OdUInt8> out(static_cast<std::size_t>(stream->length()));
    stream->getBytes(out.data(), out.size());
    return out;
  }
  static OdUInt32 u32(const std::vector<OdUInt8>& b, std::size_t at)
  {
    // Bitmap fields are little-endian. The top byte is made unsigned before the shift, because a
    // byte of 0x80 or more moved up by 24 would not fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (OdUInt32(b[at + 3]) << 24);
  }
};
} // namespace

TEST_F(RasterHeaderImage, BitmapHeadersFollowTheFormat)
{
  struct Case
  {
    OdUInt32 format;
    OdUInt16 w, h;
    // Rows are padded to four bytes: 10 pixels of 1 bit take 4 bytes and 33 take 8, while 3 pixels
    // of 8 bits take 4. The pixel offset is 54 bytes of headers plus four a colour, so 62 for 2
    // colours and 1078 for 256. The file size is that offset plus the image size.
    OdUInt32 fileSize, pixelOffset, imageSize, depth, colours;
  } cases[] = {
      {1, 10, 2, 70, 62, 8, 1, 2},
      {9, 10, 2, 70, 62, 8, 1, 2},
      {2, 3, 5, 1098, 1078, 20, 8, 256},
      {1, 33, 1, 70, 62, 8, 1, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.w << " x " << c.h);
    OdStreamBufPtr stream = odDgRasterImageStream(*header(c.format, c.w, c.h, true, {}), false);
    ASSERT_FALSE(stream.isNull());
    EXPECT_EQ(stream->tell(), 0u);
    const std::vector<OdUInt8> b = bytesOf(stream);
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), c.fileSize);
    EXPECT_EQ(u32(b, 10), c.pixelOffset);
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(u32(b, 18), c.w);
    EXPECT_EQ(u32(b, 22), c.h);
    EXPECT_EQ(b[28], c.depth);
    EXPECT_EQ(u32(b, 34), c.imageSize);
    EXPECT_EQ(u32(b, 46), c.colours);
    if (c.depth == 1)
    {
      // Value 0 is white and value 1 black. The white entry has its fourth byte set as well, which
      // the entries of the byte format do not.
      EXPECT_EQ(u32(b, 54), 0xFFFFFFFFu);
      EXPECT_EQ(u32(b, 58), 0u);
    }
  }
}

TEST_F(RasterHeaderImage, ByteFormatPaletteIsTheDatabaseColourTable)
{
  const std::vector<OdUInt8> b = bytesOf(odDgRasterImageStream(*header(2, 3, 5, true, {}), false));
  for (OdUInt32 j : {0u, 1u, 7u, 254u, 255u})
  {
    // The table value has red in its low byte, while a bitmap palette entry is blue, green, red
    // and a zero byte. The indexes tried include both ends; entry 255 fills bytes 1074 to 1077,
    // right before the pixels.
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(db.get(), j);
    EXPECT_EQ(b[54 + 4 * j], OdUInt8(rgb >> 16)) << j;
    EXPECT_EQ(b[55 + 4 * j], OdUInt8(rgb >> 8)) << j;
    EXPECT_EQ(b[56 + 4 * j], OdUInt8(rgb)) << j;
    EXPECT_EQ(b[57 + 4 * j], 0) << j;
  }
}

TEST_F(RasterHeaderImage, PixelsLandWhereTheFormatPlacesThem)
{
  // Runs are 16-bit lengths that alternate between clear and set, starting with clear: 2 and 3
  // give 00111, stored as 0x38. Inverting affects only pixels that a component places, so the same
  // runs give 11000 and the padding bits stay 0, hence 0xC0. Byte pixels are stored as index + 1,
  // with byte 0 for index 255.
  struct Case
  {
    const char* what;
    OdUInt32 format;
    OdUInt16 w, h;
    bool horizontal, inverted;
    std::vector<Component> components;
    // Rows lie from the bottom up, four bytes each at a width of 3. Offset 4 in the 3 x 2 byte
    // image is therefore the first pixel of the top row, and offset 2 the last pixel of the bottom
    // row.
    std::size_t at;     // offset into the pixel rows
    OdUInt8 expected;
  } cases[] = {
      {"runs 2, 3", 9, 5, 1, true, false, {{0, 0, 5, {2, 0, 3, 0}}}, 0, 0x38},
      {"runs 2, 3 inverted", 9, 5, 1, true, true, {{0, 0, 5, {2, 0, 3, 0}}}, 0, 0xC0},
      {"runs 0, 4", 9, 5, 1, true, false, {{0, 0, 5, {0, 0, 4, 0}}}, 0, 0xF0},
      {"odd last byte ignored", 9, 5, 1, true, false, {{0, 0, 5, {2, 0, 3, 0, 0xFF}}}, 0, 0x38},
      // Bitonal data hold their first pixel in the lowest bit, the bitmap
      // in the top bit.
      {"bitmap least significant first", 1, 8, 1, true, false, {{0, 0, 8, {0x03}}}, 0, 0xC0},
      {"bitmap inverted", 1, 8, 1, true, true, {{0, 0, 8, {0x03}}}, 0, 0x3F},
      {"bitmap partial last byte", 1, 10, 1, true, false, {{0, 0, 10, {0x00, 0x02}}}, 1, 0x40},
      {"bitmap vertical: mirrored", 1, 8, 1, false, false, {{0, 0, 1, {0x01}}}, 0, 0x01},
      // Records hold whole words: one data byte is stored as two.
      {"bitmap pixel count past data", 1, 24, 1, true, true, {{0, 0, 24, {0xFF}}}, 2, 0x00},
      {"bitmap data of the padding byte", 1, 24, 1, true, true, {{0, 0, 24, {0xFF}}}, 1, 0xFF},
      {"byte 1 is index 0", 2, 1, 1, true, false, {{0, 0, 1, {1}}}, 0, 0},
      {"byte 0 is index 255", 2, 1, 1, true, false, {{0, 0, 1, {0}}}, 0, 255},
      {"vertical byte: first stored row, last column", 2, 3, 2, false, false, {{0, 0, 1, {8}}}, 2, 7},
      {"horizontal byte: top row is the last stored", 2, 3, 2, true, false, {{0, 0, 1, {8}}}, 4, 7},
      {"byte pixel count past data", 2, 4, 1, true, false, {{0, 0, 4, {5, 6}}}, 2, 0},
      {"outside the image skipped", 2, 3, 1, true, false, {{5, 0, 1, {9}}}, 0, 0},
      {"later component overwrites", 9, 8, 1, true, false, {{0, 0, 8, {0, 0, 8, 0}}, {0, 0, 8, {8, 0}}}, 0, 0x00},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<OdUInt8> b =
        bytesOf(odDgRasterImageStream(*header(c.format, c.w, c.h, c.horizontal, c.components), c.inverted));
    const std::size_t pixels = u32(b, 10);
    // An offset past the pixels ends the test here instead of reading beyond the vector.
    ASSERT_LT(pixels + c.at, b.size());
    EXPECT_EQ(b[pixels + c.at], c.expected);
  }
}

TEST_F(RasterHeaderImage, SizesThatCannotBeDecodedMakeNoStream)
{
  // Three grounds for refusal: an extent of zero, a picture too large (20000 x 20000 bytes is 400
  // MB, 65535 x 65535 bits about 537 MB) and a format other than the three that are decoded. Each
  // gives a null result, not an exception.
  struct Case
  {
    OdUInt32 format;
    OdUInt16 w, h;
  } cases[] = {{1, 0, 5}, {2, 5, 0}, {9, 65535, 65535}, {2, 20000, 20000}, {0, 4, 4}, {3, 4, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.w << " x " << c.h);
    OdSmartPtr<OdDgRasterHeader2d> e = header(c.format, c.w, c.h, true, {{0, 0, 1, {1, 0}}});
    EXPECT_TRUE(odDgRasterImageStream(*e, false).isNull());
    EXPECT_EQ(odDgRasterHeaderImage(*e, false), nullptr);
  }
}

TEST_F(RasterHeaderImage, HostileComponentsEndInBoundedWork)
{
  // Runs that end far past the pixel count, offsets at the 16-bit limit and
  // stretches that wrap their 16-bit rows: each component places at most
  // its pixel count plus one run.
  std::vector<OdUInt8> longRuns;
  // 2000 runs of 65535 pixels cover about 131 million pixels, far more than the 65535 a component
  // can claim.
  for (int k = 0; k < 2000; ++k)
  {
    longRuns.push_back(0xFF);
    longRuns.push_back(0xFF);
  }
  struct Case
  {
    const char* what;
    OdUInt32 format;
    OdUInt16 w, h;
    bool horizontal;
    std::vector<Component> components;
  } cases[] = {
      {"runs past the count", 9, 100, 100, true, {{0, 0, 65535, longRuns}, {0, 99, 65535, longRuns}}},
      {"one column, rows wrap", 9, 1, 65535, true, {{0, 65535, 65535, longRuns}}},
      {"vertical, columns at the limit", 9, 65535, 1, false, {{65535, 0, 65535, longRuns}}},
      {"bitmap at the limit", 1, 1000, 1000, false, {{65535, 65535, 65535, longRuns}}},
      {"bytes at the limit", 2, 10000, 10000, true, {{65535, 65535, 65535, longRuns}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdStreamBufPtr stream = odDgRasterImageStream(*header(c.format, c.w, c.h, c.horizontal, c.components), false);
    ASSERT_FALSE(stream.isNull());
    // What counts is that decoding returns at all. The length only shows that pixels follow the 62
    // bytes of headers that a two-colour bitmap has.
    EXPECT_GT(stream->length(), 62u);
  }
}

// The header keeps its decoded image and returns the same object until a setter that affects the
// picture marks it stale.
TEST_F(RasterHeaderImage, DecodedImageIsKeptUntilMarkedStale)
{
  OdSmartPtr<OdDgRasterHeader2d> e = header(1, 10, 2, true, {{0, 0, 10, {0x05, 0x00}}, {0, 1, 10, {0xFF, 0x03}}});
  std::shared_ptr<OdGiRasterImage> first = odDgRasterHeaderImage(*e, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelWidth(), 10u);
  EXPECT_EQ(first->pixelHeight(), 2u);
  // The inverted request is not heeded once built; the horizontal flag
  // does not mark the image stale.
  EXPECT_EQ(odDgRasterHeaderImage(*e, true), first);
  e->setHorizontalData(true);
  EXPECT_EQ(odDgRasterHeaderImage(*e, false), first);
  // Sets the width it already has: the call itself marks the image stale, whether or not the value
  // changes. `first` is still held here, so the new image cannot take over its address and the
  // comparison below is sound.
  e->setXExtent(10);
  std::shared_ptr<OdGiRasterImage> second = odDgRasterHeaderImage(*e, false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // A format that yields no stream keeps the image.
  e->setFormat(5);
  EXPECT_EQ(odDgRasterHeaderImage(*e, false), second);
}

TEST_F(RasterHeaderImage, AnotherModuleUnderTheServicesNameIsRefused)
{
  // A module that loads without trouble but is not the raster services class. It is registered
  // under the services' name before the first decode, so that decode is the one to meet it.
  struct NotServices : OdRxModule
  {
    void initApp() override {}
    void uninitApp() override {}
  };
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxRasterServicesModuleName),
                                            &OdRxStaticModule<NotServices>::createModule);
  OdSmartPtr<OdDgRasterHeader2d> e = header(1, 8, 1, true, {{0, 0, 8, {1}}});
  EXPECT_EQ(codeOf([&] { odDgRasterHeaderImage(*e, false); }), eNotThatKindOfClass);
  // Puts the real services back under their name, as the linker's registrations outlast this test.
  // The checks before it do not end the test early, so it is reached even when one of them fails.
  odGiRegisterRasterServicesModule(true);
  // The failed build is not retried until the header changes.
  EXPECT_EQ(odDgRasterHeaderImage(*e, false), nullptr);
  // Again the height is unchanged, but the setter marks the image stale, and the next request
  // builds it with the real module.
  e->setYExtent(1);
  EXPECT_NE(odDgRasterHeaderImage(*e, false), nullptr);
}

namespace
{
// A bitmap of `w` x `h` at `depth` bits with `pixelBytes` zero bytes of
// pixels.
std::vector<OdUInt8> bitmapBytes(OdInt32 w, OdInt32 h, OdUInt16 depth, std::size_t pixelBytes)
{
  // Four bytes for each of 2^depth colours, so 1024 at 8 bits. Greater depths have no palette.
  const OdUInt32 paletteBytes = depth <= 8 ? (4u << depth) : 0;
  std::vector<OdUInt8> b(54 + paletteBytes + pixelBytes, 0);
  // Writes a 32-bit value with its lowest byte first. `at` + 3 must lie inside the vector, which
  // the 54 bytes of headers ensure for the offsets used here.
  const auto put32 = [&b](std::size_t at, OdUInt32 v) {
    for (int k = 0; k < 4; ++k)
      b[at + k] = OdUInt8(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<OdUInt32>(b.size()));
  put32(10, 54 + paletteBytes);
  put32(14, 40);
  put32(18, static_cast<OdUInt32>(w));
  // A negative height passes through as two's complement, -2 as 0xFFFFFFFE, and tells the reader
  // that the top row comes first. Fields left at zero include the compression, where zero means
  // none.
  put32(22, static_cast<OdUInt32>(h));
  b[26] = 1;
  b[28] = OdUInt8(depth);
  return b;
}
} // namespace

// Reads bitmaps made by bitmapBytes(). At 8 bits, 3 x 2 pixels take 2 rows of 4 bytes, so 8 bytes
// suffice and 7 do not. The claim of 60000 x 60000 needs 10.8 billion bytes, more than 32 bits can
// count, and INT32_MIN has no positive counterpart to serve as a row count.
TEST(RasterBitmapReading, OnlyWholeUncompressedBitmapsAreRead)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> bytes;
    bool read;
  } cases[] = {
      {"8 bits, 3 x 2", bitmapBytes(3, 2, 8, 8), true},
      {"24 bits, top row first", bitmapBytes(2, -2, 24, 16), true},
      {"pixels cut short", bitmapBytes(3, 2, 8, 7), false},
      {"no pixels", bitmapBytes(0, 2, 8, 0), false},
      {"claims 60000 x 60000", bitmapBytes(60000, 60000, 24, 0), false},
      {"claims 2^31 rows", bitmapBytes(1, INT32_MIN, 8, 0), false},
      {"depth 16", bitmapBytes(2, 2, 16, 16), false},
      {"too short for its headers", std::vector<OdUInt8>{'B', 'M', 0, 0}, false},
  };
  std::vector<OdUInt8> compressed = bitmapBytes(4, 1, 8, 4);
  // Byte 30 is the start of the compression field. The pixels are complete for 4 x 1, so the
  // compression is all that bars the bitmap.
  compressed[30] = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdString error;
    EXPECT_EQ(odGiReadBitmap(c.bytes.data(), c.bytes.size(), &error) != nullptr, c.read);
    // The error text goes with the result: it is set for a bitmap that is refused and stays empty
    // for one that is read.
    EXPECT_EQ(error.isEmpty(), c.read);
  }
  // The error argument may be left out, and the refusal then shows only in the null result.
  EXPECT_EQ(odGiReadBitmap(compressed.data(), compressed.size()), nullptr);
}
