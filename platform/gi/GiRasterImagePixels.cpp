// Raster images held in memory, the Windows bitmaps they are read from, and
// the raster services module that reads them.
#include <algorithm>
#include <cstring>

#include "OdGiRasterImagePixels.h"
#include "OdRxDynamicLinker.h"
#include "OdGiRasterImageFile.h"
#include "OdRxRasterServices.h"

namespace
{
bool isDepth(OdUInt32 depth)
{
  return depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
}
} // namespace

// Returns a zero-filled image, or null for an unsupported depth, an empty side or too many pixels.
// The palette counts only up to 8 bits and is cut to the entries an index can reach, 16 at 4 bits.
std::shared_ptr<OdGiRasterImagePixels> OdGiRasterImagePixels::create(OdUInt32 width, OdUInt32 height, OdUInt32 depth,
                                                                     const std::vector<OdUInt32>& palette)
{
  if (!isDepth(depth) || width == 0 || height == 0 || OdUInt64(width) * height > kMaxPixels)
    return nullptr;
  std::shared_ptr<OdGiRasterImagePixels> image(new OdGiRasterImagePixels);
  image->m_width = width;
  image->m_height = height;
  image->m_depth = depth;
  // Rows are padded to whole groups of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
  // = 8 groups, 32 bytes. The 64-bit product keeps wide rows from wrapping.
  image->m_rowSize = static_cast<OdUInt32>((OdUInt64(width) * depth + 31) / 32 * 4);
  if (depth <= 8)
    image->m_palette.assign(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 1u << depth));
  image->m_bits.assign(std::size_t(image->m_rowSize) * height, 0);
  return image;
}

// Rows count in stored order, bottom row first, unlike the y of pixelValue and pixelAt. A row past
// the end gives null.
OdUInt8* OdGiRasterImagePixels::scanLine(OdUInt32 row)
{
  return row < m_height ? m_bits.data() + std::size_t(row) * m_rowSize : nullptr;
}

const OdUInt8* OdGiRasterImagePixels::scanLine(OdUInt32 row) const
{
  return row < m_height ? m_bits.data() + std::size_t(row) * m_rowSize : nullptr;
}

OdUInt32 OdGiRasterImagePixels::pixelValue(OdUInt32 x, OdUInt32 y) const
{
  if (x >= m_width || y >= m_height)
    return 0;
  // y counts from the top: in an image 10 high, y 0 reads stored row 9.
  const OdUInt8* line = scanLine(m_height - 1 - y);
  switch (m_depth)
  {
  case 1:
    // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
    return (line[x / 8] >> (7 - x % 8)) & 1;
  case 4:
    // An even x takes the high half of the byte, an odd x the low half: x = 5 is the low half of
    // byte 2.
    return (line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
  case 8:
    return line[x];
  case 24:
    return line[3 * x] | (line[3 * x + 1] << 8) | (OdUInt32(line[3 * x + 2]) << 16);
  default:
    return line[4 * x] | (line[4 * x + 1] << 8) | (OdUInt32(line[4 * x + 2]) << 16);
  }
}

OdUInt32 OdGiRasterImagePixels::pixelAt(OdUInt32 x, OdUInt32 y) const
{
  const OdUInt32 v = pixelValue(x, y);
  if (x >= m_width || y >= m_height)
    return 0;
  // Blue, green, red in stored order is 0xRRGGBB read from the low end.
  if (m_depth > 8)
    return v & 0xFFFFFF;
  // An index beyond a short palette reads as black.
  return v < m_palette.size() ? m_palette[v] : 0;
}

// Writes four bytes an entry, blue, green, red and a zero; the caller's buffer must hold 4 * the
// number of entries.
void OdGiRasterImagePixels::paletteData(OdUInt8* bytes) const
{
  for (OdUInt32 rgb : m_palette)
  {
    *bytes++ = OdUInt8(rgb);
    *bytes++ = OdUInt8(rgb >> 8);
    *bytes++ = OdUInt8(rgb >> 16);
    *bytes++ = 0;
  }
}

void OdGiRasterImagePixels::scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const
{
  // Comparing row - first with count avoids the sum first + count, which could wrap. Rows past the
  // image are not written, so that part of the buffer keeps its old content.
  for (OdUInt32 row = first; row < m_height && row - first < count; ++row)
    std::memcpy(bytes + std::size_t(row - first) * m_rowSize, scanLine(row), m_rowSize);
}

// Reads an uncompressed bitmap with a 40-byte info header. Any failure returns null and, if error
// is given, its reason; sizes are checked before the bytes they describe are read.
std::shared_ptr<OdGiRasterImagePixels> odGiReadBitmap(const OdUInt8* bytes, std::size_t size, OdString* error)
{
  const auto fail = [error](const char* why) {
    if (error)
      *error = OdString(why);
    return std::shared_ptr<OdGiRasterImagePixels>();
  };
  const auto u16 = [bytes](std::size_t at) { return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8); };
  // Assembled byte by byte, so neither the host's byte order nor alignment matters. There is no
  // bounds check here: the header offsets used are covered by the test against kHeaders.
  const auto u32 = [bytes](std::size_t at) {
    return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
           (OdUInt32(bytes[at + 3]) << 24);
  };
  constexpr std::size_t kHeaders = 54;
  if (!bytes || size < kHeaders || bytes[0] != 'B' || bytes[1] != 'M')
    return fail("not a Windows bitmap");
  const OdUInt32 pixelOffset = u32(10);
  if (u32(14) != 40)
    return fail("the bitmap has an info header of another size");
  const OdInt32 width = static_cast<OdInt32>(u32(18));
  const OdInt32 signedHeight = static_cast<OdInt32>(u32(22));
  const OdUInt32 depth = u16(28);
  if (u16(26) != 1 || !isDepth(depth))
    return fail("the bitmap has a pixel depth that is not read");
  if (u32(30) != 0)
    return fail("the bitmap is compressed");
  // INT32_MIN is refused because negating it below would overflow.
  if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN)
    return fail("the bitmap has no pixels");
  const OdUInt32 height = static_cast<OdUInt32>(signedHeight < 0 ? -signedHeight : signedHeight);
  if (OdUInt64(OdUInt32(width)) * height > OdGiRasterImagePixels::kMaxPixels)
    return fail("the bitmap has too many pixels");
  std::vector<OdUInt32> palette;
  if (depth <= 8)
  {
    // A count of 0 stands for the full palette, 256 entries at 8 bits; a larger count than the
    // depth can index is cut to that.
    OdUInt32 colours = u32(46);
    if (colours == 0 || colours > (1u << depth))
      colours = 1u << depth;
    // The palette must end before the pixels as well as inside the data: 256 entries need a pixel
    // offset of at least 54 + 1024 = 1078.
    if (kHeaders + OdUInt64(colours) * 4 > std::min<OdUInt64>(pixelOffset, size))
      return fail("the bitmap's palette is cut short");
    for (OdUInt32 j = 0; j < colours; ++j)
    {
      const std::size_t at = kHeaders + std::size_t(j) * 4;
      palette.push_back(OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16));
    }
  }
  std::shared_ptr<OdGiRasterImagePixels> image =
      OdGiRasterImagePixels::create(static_cast<OdUInt32>(width), height, depth, palette);
  if (!image)
    return fail("the bitmap has no pixels");
  // The file pads its rows to 4 bytes just as create does, so whole rows can be copied.
  const OdUInt32 rowSize = image->scanLineSize();
  if (pixelOffset < kHeaders || OdUInt64(pixelOffset) + OdUInt64(rowSize) * height > size)
    return fail("the bitmap's pixels are cut short");
  for (OdUInt32 i = 0; i < height; ++i)
  {
    // Stored rows come bottom first unless the height is negative.
    const OdUInt32 row = signedHeight > 0 ? i : height - 1 - i;
    std::memcpy(image->scanLine(row), bytes + pixelOffset + std::size_t(i) * rowSize, rowSize);
  }
  return image;
}

namespace
{
// Reads streams as Windows bitmaps through odGiReadBitmap, but files by path through FreeImage, so
// a path may name more formats than a stream can carry.
class BitmapServices : public OdRxRasterServices
{
public:
  void initApp() override {}
  void uninitApp() override {}
  std::shared_ptr<OdGiRasterImage> loadRasterImage(OdStreamBuf* stream, OdUInt32 /*flags*/) override
  {
    if (!stream)
      return nullptr;
    // Reading starts at the stream's current position, not its beginning. The test length <= at
    // comes first so that the unsigned difference cannot wrap.
    const OdUInt64 at = stream->tell();
    const OdUInt64 length = stream->length();
    // No picture these services read is larger than the largest image
    // they accept with its headers and palette.
    if (length <= at || length - at > OdGiRasterImagePixels::kMaxPixels * 4 + 2048)
      return nullptr;
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(length - at));
    stream->getBytes(bytes.data(), bytes.size());
    return odGiReadBitmap(bytes.data(), bytes.size());
  }
  std::shared_ptr<OdGiRasterImage> loadRasterImageFile(const OdString& path, const OdUInt32* /*options*/) override
  {
    return odGiOpenImageFile(path);
  }
  int getImageTypeFromExtension(const OdString& extension) const override { return odGiImageFileType(extension); }
};
} // namespace

// Fallback for services that read no files; BitmapServices overrides it.
std::shared_ptr<OdGiRasterImage> OdRxRasterServices::loadRasterImageFile(const OdString&, const OdUInt32*)
{
  return nullptr;
}

int OdRxRasterServices::getImageTypeFromExtension(const OdString&) const
{
  return -1;
}

void odGiRegisterRasterServicesModule(bool replace)
{
  OdRxDynamicLinker* linker = odrxDynamicLinker();
  // Without replace, a module already registered under this name stays in place.
  if (replace || !linker->isStaticModule(OdString(kOdRxRasterServicesModuleName)))
    linker->registerStaticModule(OdString(kOdRxRasterServicesModuleName),
                                 &OdRxStaticModule<BitmapServices>::createModule);
}
