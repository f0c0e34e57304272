// Images encoded into raster header components, and decoded back.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include <algorithm>
#include <functional>
#include <vector>

#include "OdError.h"
#include "OdGiRasterImageLayout.h"
#include "OdGiRasterImagePixels.h"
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

// An image that claims a size or rows other than its pixels have.
class ClaimedImage : public OdGiRasterImage
{
public:
  // The line size is given apart from the width and depth, so a test can claim rows that do not
  // match the pixels, such as 20 bytes for 8 pixels of 24 bits, which need 24.
  ClaimedImage(OdUInt32 w, OdUInt32 h, OdUInt32 depth, OdUInt32 lineSize)
      : m_w(w), m_h(h), m_depth(depth), m_lineSize(lineSize)
  {
  }
  OdUInt32 pixelWidth() const override { return m_w; }
  OdUInt32 pixelHeight() const override { return m_h; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
  OdUInt32 scanLineSize() const override { return m_lineSize; }
  void scanLines(OdUInt8* bytes, OdUInt32, OdUInt32 count) const override
  {
    // Writes as many bytes as scanLineSize() promises for `count` rows, so the caller's buffer has
    // to be sized from that claim and not from the width.
    std::fill(bytes, bytes + std::size_t(m_lineSize) * count, OdUInt8(0));
  }

private:
  OdUInt32 m_w, m_h, m_depth, m_lineSize;
};

// An image that lays out its palette and its pixels its own way and says
// so through its palette entry count and pixel format.
class LaidOutImage : public OdGiRasterImage, public OdGiRasterImageLayout
{
public:
  // The defaults describe one row of 24-bit pixels without a palette. A test sets the width, the
  // row bytes and the parts of the format it is about.
  OdUInt32 w = 0, h = 1, depth = 24, entries = 0;
  std::vector<OdUInt8> paletteBytes, line;
  PixelFormat format;
  OdUInt32 pixelWidth() const override { return w; }
  OdUInt32 pixelHeight() const override { return h; }
  OdUInt32 colorDepth() const override { return depth; }
  OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
  // The byte count comes from the vector while paletteEntryCount() returns `entries`, so the two
  // can disagree: 9 bytes can be claimed to hold 1000 entries.
  OdUInt32 paletteDataSize() const override { return OdUInt32(paletteBytes.size()); }
  void paletteData(OdUInt8* bytes) const override { std::copy(paletteBytes.begin(), paletteBytes.end(), bytes); }
  OdUInt32 paletteEntryCount() const override { return entries; }
  PixelFormat pixelFormat() const override { return format; }
  OdUInt32 scanLineSize() const override { return OdUInt32(line.size()); }
  void scanLines(OdUInt8* bytes, OdUInt32, OdUInt32 count) const override
  {
    // Each row is a copy of the same `line`, with no padding added. A test that wants padding puts
    // it into `line` itself.
    for (OdUInt32 k = 0; k < count; ++k)
      std::copy(line.begin(), line.end(), bytes + std::size_t(k) * line.size());
  }
};

// A copy of one component's state. As it holds no link to the element, rows taken before an encode
// can be compared with those taken after it.
struct Row
{
  OdUInt32 format, yOffset, pixelCount;
  bool transparent;
  std::vector<OdUInt8> data;
};

// Gives each test a 2d raster header that already belongs to the model. The encoder matches
// colours against the database's palette, so a header outside a database is refused.
class RasterHeaderEncode : public dbtest::FreshModel
{
protected:
  OdSmartPtr<OdDgRasterHeader2d> header;

  void SetUp() override
  {
    FreshModel::SetUp();
    // A fatal assertion in the base SetUp() returns only from that function. Without this check
    // the code below would go on with a model that may not have been made.
    if (HasFatalFailure())
      return;
    header = OdDgRasterHeader2d::createObject();
    model->addElement(header.get());
  }

  // The palette the encoder matches against.
  std::vector<OdUInt32> palette() const
  {
    // The order matters: entry 255 first takes the model's background and only then is the palette
    // corrected for a white background, so the correction sees the colour in use. Expected indexes
    // must be searched in this palette, not in the plain database table.
    std::vector<OdUInt32> p = OdDgColorTable::currentPalette(db.get());
    p[255] = model->getBackgroundColor();
    OdDgColorTable::correctPaletteForWhiteBackground(p);
    return p;
  }
  // Maps a palette index to the byte kept in a component: 0 becomes 1, 254 becomes 255, and 255
  // wraps round to 0. Byte 0 therefore stands for the entry that holds the model background.
  static OdUInt8 stored(OdUInt32 index) { return index == 255 ? 0 : OdUInt8(index + 1); }
  // 0xRRGGBB of a palette value (red in the low byte).
  static OdUInt32 rgbOf(OdUInt32 value)
  {
    // Swaps the outer bytes and leaves green in place: 0x563412 becomes 0x123456. The swap is its
    // own inverse, so it also turns 0xRRGGBB into a palette value.
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  }

  // Reads the components back from the header's child ids, in their order. A child that cannot be
  // opened is skipped, and one that is not a raster ends the test with std::bad_cast, since the
  // cast is to a reference.
  std::vector<Row> rows() const
  {
    std::vector<Row> out;
    for (const OdDgElementId& id : header->childIds())
    {
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      const OdDgRaster& part = dynamic_cast<const OdDgRaster&>(*e.get());
      Row r{part.getFormat(), part.getYOffset(), part.getPixelCount(), part.getTransparent(), {}};
      // The size is that of the stored data, padding included, so it can exceed the pixel count.
      // Tests on byte rows therefore ask for at least as many bytes as pixels.
      r.data.resize(part.getDataSize());
      part.copyData(r.data.data(), static_cast<OdUInt32>(r.data.size()));
      out.push_back(r);
    }
    return out;
  }
};
} // namespace

TEST_F(RasterHeaderEncode, BitonalImageBecomesOneBitmapRowAComponent)
{
  std::shared_ptr<OdGiRasterImagePixels> image =
      OdGiRasterImagePixels::create(3, 2, 1, {0x000000, 0xFFFFFF});
  image->scanLine(0)[0] = 0xA0; // bottom row: pixels 0 and 2 set
  image->scanLine(1)[0] = 0x40; // top row: pixel 1 set
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, image.get()));

  const std::vector<OdUInt32> p = palette();
  // An exact match with entry 0 is tried first because the nearest search does not stand in for
  // it. Entry 0 of the image's palette ends up as the header's foreground and entry 1 as its
  // background.
  const OdUInt32 black = p[0] == 0 ? 0 : OdDgColorTable::findNearestIndex(p, 0);
  const OdUInt32 white = p[0] == 0xFFFFFF ? 0 : OdDgColorTable::findNearestIndex(p, 0xFFFFFF);
  EXPECT_EQ(header->getForegroundColor(), stored(black));
  EXPECT_EQ(header->getBackgroundColor(), stored(white));
  EXPECT_EQ(header->getFormat(), 1u);
  EXPECT_EQ(header->getXExtent(), 3);
  EXPECT_EQ(header->getYExtent(), 2);
  EXPECT_TRUE(header->getHorizontalData());
  const std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 2u);
  // Components are expected in scan line order, so the bottom row, with y offset 1 in a picture
  // two rows high, comes first.
  EXPECT_EQ(r[0].yOffset, 1u);
  EXPECT_EQ(r[1].yOffset, 0u);
  for (const Row& row : r)
  {
    EXPECT_EQ(row.format, 1u);
    EXPECT_EQ(row.pixelCount, 3u);
    EXPECT_FALSE(row.transparent);
    EXPECT_EQ(row.data.size(), 4u); // the whole scan line
  }
  // Pixel i at bit i mod 8 from the lowest bit.
  EXPECT_EQ(r[0].data[0], 0x05);
  EXPECT_EQ(r[1].data[0], 0x02);
}

// With a single entry there is no pair of colours to take over, so the header keeps both of its
// own. The values 7 and 9 are set beforehand only so that a change would show.
TEST_F(RasterHeaderEncode, OneEntryPaletteKeepsTheColours)
{
  header->setForegroundColor(7);
  header->setBackgroundColor(9);
  std::shared_ptr<OdGiRasterImagePixels> image = OdGiRasterImagePixels::create(4, 1, 1, {0x123456});
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, image.get()));
  EXPECT_EQ(header->getForegroundColor(), 7);
  EXPECT_EQ(header->getBackgroundColor(), 9);
}

TEST_F(RasterHeaderEncode, PaletteAndTrueColourPixelsBecomeColourIndexes)
{
  const std::vector<OdUInt32> p = palette();
  // The last colour equals palette entry 0, the one where the two kinds of image may differ:
  // through an image palette it maps exactly to index 0, while as a 24-bit pixel it goes through
  // the nearest search.
  const std::vector<OdUInt32> colours = {0x102030, 0xFF0000, 0x00FF00, rgbOf(p[0])};
  std::shared_ptr<OdGiRasterImagePixels> paletted = OdGiRasterImagePixels::create(4, 1, 8, colours);
  std::shared_ptr<OdGiRasterImagePixels> trueColour = OdGiRasterImagePixels::create(4, 1, 24);
  for (OdUInt32 x = 0; x < 4; ++x)
  {
    paletted->scanLine(0)[x] = OdUInt8(x);
    const OdUInt32 rgb = colours[x];
    // A 24-bit scan line holds blue, green, red. For 0x102030 the bytes are 0x30, 0x20, 0x10.
    trueColour->scanLine(0)[3 * x] = OdUInt8(rgb);
    trueColour->scanLine(0)[3 * x + 1] = OdUInt8(rgb >> 8);
    trueColour->scanLine(0)[3 * x + 2] = OdUInt8(rgb >> 16);
  }
  struct Case
  {
    const char* what;
    const OdGiRasterImage* image;
    bool paletteImage;
  } cases[] = {{"8-bit palette", paletted.get(), true}, {"24-bit", trueColour.get(), false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both cases encode into the same header, so the single row expected below also shows that the
    // second image replaces the first one's component instead of adding to it.
    ASSERT_TRUE(odDgSetRasterHeaderImage(*header, c.image));
    EXPECT_EQ(header->getFormat(), 2u);
    EXPECT_TRUE(header->getColorFlag());
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    // Byte rows are marked transparent, unlike the rows of a bitonal image.
    EXPECT_TRUE(r[0].transparent);
    EXPECT_EQ(r[0].pixelCount, 4u);
    ASSERT_GE(r[0].data.size(), 4u);
    for (OdUInt32 x = 0; x < 4; ++x)
    {
      const OdUInt32 value = rgbOf(colours[x]);
      // Index 0 is reached only through an image palette entry equal to it.
      const OdUInt32 index = c.paletteImage && value == p[0] ? 0 : OdDgColorTable::findNearestIndex(p, value);
      EXPECT_EQ(r[0].data[x], stored(index)) << x;
    }
  }
}

// The background sits at index 255 of the matched palette, and index 255 is stored as byte 0.
TEST_F(RasterHeaderEncode, ModelBackgroundIsStoredAsZero)
{
  const std::vector<OdUInt32> p = palette();
  // If another entry held the same colour, the nearest search could settle on that one and the
  // stored byte would not be 0, so the test would say nothing about the background.
  if (std::count(p.begin(), p.end(), p[255]) != 1)
    GTEST_SKIP() << "the model background is not unique in the palette";
  std::shared_ptr<OdGiRasterImagePixels> image = OdGiRasterImagePixels::create(1, 1, 24);
  const OdUInt32 rgb = rgbOf(p[255]);
  image->scanLine(0)[0] = OdUInt8(rgb);
  image->scanLine(0)[1] = OdUInt8(rgb >> 8);
  image->scanLine(0)[2] = OdUInt8(rgb >> 16);
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, image.get()));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].data[0], 0);
}

// Encodes a picture at each depth and decodes it again. Colours survive only if the palette the
// encoder searches and the table the decoder reads agree on them, which decides the colours chosen
// first.
TEST_F(RasterHeaderEncode, EncodeThenDecodeReturnsThePixels)
{
  // Colours the database palette holds once each, away from the entries
  // the encoder changes (0, 255 and white).
  const std::vector<OdUInt32> p = palette();
  std::vector<OdUInt32> colours;
  // A colour must occur once, so that the nearest search has just one exact answer, and must be
  // the same in the database table, since decoded pixels take their colours from there. The search
  // ends at 16 colours, and the 4-bit case needs at least 4.
  for (OdUInt32 k = 1; k < 255 && colours.size() < 16; ++k)
    if (std::count(p.begin(), p.end(), p[k]) == 1 && rgbOf(p[k]) != 0xFFFFFF &&
        OdDgColorTable::lookupRGB(db.get(), k) == p[k])
      colours.push_back(rgbOf(p[k]));
  ASSERT_GE(colours.size(), 4u);

  struct Case
  {
    // The widths include rows that end inside a byte: 10 pixels of 1 bit take 10 bits, and 5
    // pixels of 4 bits take two and a half bytes.
    OdUInt32 w, h, depth;
  } cases[] = {{10, 2, 1}, {5, 3, 4}, {7, 2, 8}, {3, 3, 24}, {2, 2, 32}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.depth << " bits");
    const std::vector<OdUInt32> pal =
        c.depth == 1 ? std::vector<OdUInt32>{0xFFFFFF, 0x000000}
                     : std::vector<OdUInt32>(colours.begin(), colours.begin() + (c.depth == 4 ? 4 : colours.size()));
    std::shared_ptr<OdGiRasterImagePixels> image = OdGiRasterImagePixels::create(c.w, c.h, c.depth, pal);
    const OdUInt32 n = c.depth == 1 ? 2 : static_cast<OdUInt32>(pal.size());
    for (OdUInt32 y = 0; y < c.h; ++y)
      for (OdUInt32 x = 0; x < c.w; ++x)
      {
        // Makes neighbouring rows differ, so that swapped or mirrored rows show. With four colours
        // the top row at width 5 is 0, 3, 2, 1, 0 and the next one 1, 0, 3, 2, 1.
        const OdUInt32 v = (x * 3 + y * 5) % n;
        OdUInt8* line = image->scanLine(c.h - 1 - y);
        if (c.depth == 1)
          line[x / 8] |= OdUInt8(v << (7 - x % 8));
        else if (c.depth == 4)
          line[x / 2] |= OdUInt8(v << (x % 2 ? 0 : 4));
        else if (c.depth == 8)
          line[x] = OdUInt8(v);
        else
        {
          const OdUInt32 rgb = colours[v];
          // Three or four bytes a pixel. At 32 bits the fourth byte is not written, as the
          // comparison concerns colour only.
          const OdUInt32 step = c.depth / 8;
          line[step * x] = OdUInt8(rgb);
          line[step * x + 1] = OdUInt8(rgb >> 8);
          line[step * x + 2] = OdUInt8(rgb >> 16);
        }
      }
    ASSERT_TRUE(odDgSetRasterHeaderImage(*header, image.get()));
    std::shared_ptr<OdGiRasterImage> back = odDgRasterHeaderImage(*header, false);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->pixelWidth(), c.w);
    ASSERT_EQ(back->pixelHeight(), c.h);
    for (OdUInt32 y = 0; y < c.h; ++y)
      for (OdUInt32 x = 0; x < c.w; ++x)
      {
        // Bitonal pixels are compared by value, 0 or 1, not by colour. The cast is unchecked and
        // relies on the decoder building an OdGiRasterImagePixels.
        if (c.depth == 1)
          EXPECT_EQ(static_cast<const OdGiRasterImagePixels*>(back.get())->pixelValue(x, y), image->pixelValue(x, y))
              << x << ", " << y;
        else
          EXPECT_EQ(back->pixelAt(x, y), image->pixelAt(x, y)) << x << ", " << y;
      }
  }
}

// These images are turned down by a false result rather than an exception, and the 2 x 1 picture
// stored beforehand has to survive each refusal.
TEST_F(RasterHeaderEncode, ImagesThatCannotBeStoredAreRefused)
{
  std::shared_ptr<OdGiRasterImagePixels> small = OdGiRasterImagePixels::create(2, 1, 24);
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, small.get()));
  // Extents are 16-bit, so 70000 exceeds the largest value of 65535. The line sizes agree with the
  // widths (70000 * 3 = 210000, and 3 bytes padded to 4), which leaves the extent as the only
  // ground for refusal.
  const ClaimedImage wide(70000, 1, 24, 210000), high(1, 70000, 24, 4), empty(0, 3, 24, 0);
  for (const OdGiRasterImage* image : {static_cast<const OdGiRasterImage*>(nullptr),
                                       static_cast<const OdGiRasterImage*>(&wide),
                                       static_cast<const OdGiRasterImage*>(&high),
                                       static_cast<const OdGiRasterImage*>(&empty)})
  {
    EXPECT_FALSE(odDgSetRasterHeaderImage(*header, image));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(header->getXExtent(), 2);
  }
  // Outside any database there is no palette to match against.
  OdSmartPtr<OdDgRasterHeader2d> loose = OdDgRasterHeader2d::createObject();
  // The image is the one accepted above, so only the header's lack of a database can cause the
  // refusal.
  EXPECT_FALSE(odDgSetRasterHeaderImage(*loose, small.get()));
  EXPECT_EQ(loose->getXExtent(), 0);
}

// A new image must be checked and encoded in full before the old components go. Both images below
// pass the checks on their extents and fail later, one by its row length and one by a pixel value.
TEST_F(RasterHeaderEncode, AnImageRefusedPartWayLeavesTheOldPictureAsItWas)
{
  std::shared_ptr<OdGiRasterImagePixels> bitonal = OdGiRasterImagePixels::create(3, 2, 1, {0x000000, 0xFFFFFF});
  bitonal->scanLine(0)[0] = 0xA0;
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, bitonal.get()));
  const std::vector<Row> before = rows();
  ASSERT_EQ(before.size(), 2u);

  // Eight pixels of 24 bits need 24 bytes a row, and only 20 are claimed.
  const ClaimedImage shortRows(8, 3, 24, 20);
  std::shared_ptr<OdGiRasterImagePixels> outsidePalette = OdGiRasterImagePixels::create(4, 2, 8, {0x102030});
  outsidePalette->scanLine(1)[2] = 5;
  // Compares with the rows taken before the refused calls. The size assertion comes first because
  // the loop indexes `before` with the positions of `after`.
  const auto unchanged = [&](const char* what)
  {
    SCOPED_TRACE(what);
    const std::vector<Row> after = rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
    {
      EXPECT_EQ(after[i].yOffset, before[i].yOffset);
      EXPECT_EQ(after[i].format, 1u);
      EXPECT_EQ(after[i].data, before[i].data);
    }
    EXPECT_EQ(header->getXExtent(), 3);
    EXPECT_EQ(header->getYExtent(), 2);
    EXPECT_EQ(header->getFormat(), 1u);
    EXPECT_FALSE(header->getColorFlag());
  };
  // The two failures are reported differently: rows that are too short give false, while a pixel
  // outside the palette raises eInvalidIndex.
  EXPECT_FALSE(odDgSetRasterHeaderImage(*header, &shortRows));
  unchanged("scan lines too short");
  EXPECT_EQ(codeOf([&] { odDgSetRasterHeaderImage(*header, outsidePalette.get()); }), eInvalidIndex);
  unchanged("a pixel outside the palette");
}

TEST_F(RasterHeaderEncode, BitFieldsAreReadLeastSignificantFirst)
{
  const OdUInt8 bytes[] = {0xB4, 0x1E};
  struct Case
  {
    // Bit 0 is the lowest bit of the first byte, and a field may run on into the next byte. For
    // position 6 and count 4, the top two bits of 0xB4 give 2 and the low two bits of 0x1E give 2
    // as the upper part, together 0xA.
    OdUInt64 position;
    OdUInt32 count, expected;
  } cases[] = {{0, 4, 0x4}, {4, 4, 0xB}, {0, 8, 0xB4}, {6, 4, 0x2 | (0x2 << 2)}, {2, 2, 0x1}, {8, 8, 0x1E}, {15, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(odDgRasterExtractBits(c.position, c.count, bytes, 2), c.expected) << c.position << "/" << c.count;
  // A field has 1 to 8 bits and must end within the data. Here bits 12 to 16 are asked for, but
  // two bytes end at bit 15.
  EXPECT_EQ(codeOf([&] { odDgRasterExtractBits(12, 5, bytes, 2); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { odDgRasterExtractBits(0, 9, bytes, 2); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { odDgRasterExtractBits(0, 0, bytes, 2); }), eInvalidIndex);
}

// A header open only for reading is a caller's error and raises eNotOpenForWrite, unlike an
// unsuitable image, for which the result is false.
TEST_F(RasterHeaderEncode, HeaderNotOpenForWriteIsRefused)
{
  std::shared_ptr<OdGiRasterImagePixels> small = OdGiRasterImagePixels::create(2, 1, 24);
  header->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { odDgSetRasterHeaderImage(*header, small.get()); }), eNotOpenForWrite);
}

TEST_F(RasterHeaderEncode, ThePixelFormatSaysWhereTheChannelsAndPixelsLie)
{
  const std::vector<OdUInt32> p = palette();
  // Red, green, blue a pixel, each pixel four bytes apart though the
  // image claims 24 bits of colour.
  const std::vector<OdUInt32> colours = {0x102030, 0xFF0000, 0x00FF00};
  LaidOutImage image;
  image.w = 3;
  // The offsets are in bits from the start of a pixel. Red comes first here, the reverse of the
  // blue-first order in the plain 24-bit images above.
  image.format.firstOffset = 0;
  image.format.secondOffset = 8;
  image.format.thirdOffset = 16;
  image.format.bitsPerPixel = 32;
  // The filler 0x77 shows a wrong step: with pixels taken 24 bits apart, the second one would
  // start on it and yield another colour.
  for (OdUInt32 rgb : colours)
    image.line.insert(image.line.end(), {OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb), 0x77});
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, &image));
  std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pixelCount, 3u);
  ASSERT_GE(r[0].data.size(), 3u);
  for (OdUInt32 x = 0; x < 3; ++x)
    EXPECT_EQ(r[0].data[x], stored(OdDgColorTable::findNearestIndex(p, rgbOf(colours[x])))) << x;

  // A channel of twelve bits gives its low eight, not rescaled: green
  // 0xABC is read as 0xBC.
  LaidOutImage wide;
  wide.w = 1;
  wide.format.firstOffset = 0;
  wide.format.secondOffset = 8;
  wide.format.secondCount = 12;
  wide.format.thirdOffset = 20;
  wide.format.thirdCount = 4;
  wide.format.bitsPerPixel = 24;
  // Red is 0x40. The twelve bits from bit 8 are 0xBC and the low half of 0x5A, giving 0xABC, of
  // which 0xBC is kept. The third channel is the high half of 0x5A, so 0x05 and not a scaled 0x55.
  // Together they make 0x40BC05.
  wide.line = {0x40, 0xBC, 0x5A, 0};
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, &wide));
  r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].data[0], stored(OdDgColorTable::findNearestIndex(p, rgbOf(0x40BC05))));
}

TEST_F(RasterHeaderEncode, RowsShorterThanTheirPixelsAreRefusedAndAChannelPastARowIsABadIndex)
{
  std::shared_ptr<OdGiRasterImagePixels> small = OdGiRasterImagePixels::create(2, 1, 24);
  ASSERT_TRUE(odDgSetRasterHeaderImage(*header, small.get()));
  // Two pixels of 24 bits: six bytes hold them, five do not (refused).
  // In six bytes, pixels 32 bits apart or a channel lying past the pixel's
  // bits reach past the row: a bad index. Either way the old picture stays.
  struct Case
  {
    // In the 32-bit case the second pixel's third channel starts at bit 32 + 16 = 48, just past
    // the 48 bits of the row. With an offset of 40, pixel 0 still reads bits 40 to 47, and pixel 1
    // would start at 24 + 40 = 64.
    const char* what;
    std::size_t lineSize;
    OdUInt8 bitsPerPixel, thirdOffset;
    OdResult code;
    bool stored;
  } cases[] = {
      {"24 bits apart", 6, 24, 16, eOk, true},
      {"a row shorter than its pixels", 5, 24, 16, eOk, false},
      {"32 bits apart", 6, 32, 16, eInvalidIndex, false},
      {"a channel past the last pixel", 6, 24, 40, eInvalidIndex, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    LaidOutImage image;
    image.w = 2;
    image.format.firstOffset = 0;
    image.format.secondOffset = 8;
    image.format.thirdOffset = c.thirdOffset;
    image.format.bitsPerPixel = c.bitsPerPixel;
    image.line.assign(c.lineSize, 0x40);
    // Hides the fixture's stored() in this scope. It stays false when the call throws, which is
    // what the eInvalidIndex cases expect.
    bool stored = false;
    EXPECT_EQ(codeOf([&] { stored = odDgSetRasterHeaderImage(*header, &image); }), c.code);
    EXPECT_EQ(stored, c.stored);
    // Holds in the accepted case too, because that image has the same 2 x 1 size as the picture
    // before it.
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(header->getXExtent(), 2);
  }
}

TEST_F(RasterHeaderEncode, PaletteEntriesAreAsLongAsTheEntryCountMakesThem)
{
  const std::vector<OdUInt32> p = palette();
  // Three colours, each entry red first where the pixel format's first
  // channel starts the pixel, else blue first. An entry count the bytes
  // cannot hold is bounded to entries of three bytes.
  const std::vector<OdUInt32> colours = {0xFF0000, 0x0000FF, 0x00FF00};
  struct Case
  {
    const char* what;
    bool redFirst;
    // The entry size follows from the byte count divided by the entry count: 9 / 3 gives 3 and 12
    // / 3 gives 4. For 9 bytes and 1000 entries the quotient is 0, so three bytes an entry are
    // used.
    OdUInt32 entrySize, entries;
  } cases[] = {
      {"red first", true, 3, 3},
      {"blue first", false, 3, 3},
      {"four bytes an entry", true, 4, 3},
      {"a count past the palette", false, 3, 1000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    LaidOutImage image;
    image.w = 3;
    image.depth = 8;
    image.entries = c.entries;
    // The pixels are 8-bit indexes here, so the offsets matter only for the order of the channels
    // within a palette entry.
    image.format.firstOffset = c.redFirst ? 0 : 16;
    image.format.thirdOffset = c.redFirst ? 16 : 0;
    for (OdUInt32 rgb : colours)
    {
      const OdUInt8 r = OdUInt8(rgb >> 16), g = OdUInt8(rgb >> 8), b = OdUInt8(rgb);
      image.paletteBytes.insert(image.paletteBytes.end(), {c.redFirst ? r : b, g, c.redFirst ? b : r});
      // Adds one filler byte for entries of four bytes and nothing for entries of three. Read with
      // a step of three, the second entry would start at the 0x99.
      image.paletteBytes.resize(image.paletteBytes.size() + (c.entrySize - 3), 0x99);
    }
    // Indexes 2, 0, 1 and a padding byte. The order differs from that of the palette, so a palette
    // read backwards or shifted would be noticed.
    image.line = {2, 0, 1, 0};
    ASSERT_TRUE(odDgSetRasterHeaderImage(*header, &image));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_GE(r[0].data.size(), 3u);
    const OdUInt32 expected[] = {colours[2], colours[0], colours[1]};
    for (OdUInt32 x = 0; x < 3; ++x)
      EXPECT_EQ(r[0].data[x], stored(OdDgColorTable::findNearestIndex(p, rgbOf(expected[x])))) << x;
  }
  // A pixel past the entries the palette holds is refused.
  LaidOutImage past;
  past.w = 1;
  past.depth = 8;
  past.entries = 1000;
  // Six bytes hold two entries of three bytes, so index 5 is out of range although the claimed
  // count of 1000 would allow it.
  past.paletteBytes.assign(6, 0);
  past.line = {5, 0, 0, 0};
  EXPECT_EQ(codeOf([&] { odDgSetRasterHeaderImage(*header, &past); }), eInvalidIndex);
}
