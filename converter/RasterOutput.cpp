/*
 * Turns a finished 24- or 32-bit rendering into an image file. SaveRasterImage is the entry: it
 * checks the bitmap, the frame size, the format code and the output path in that order, then
 * either builds a framed 24-bit copy or passes depth-1 formats to SaveMonochromeImage. Both encode
 * into memory first, so the output path is written only after encoding has succeeded. Group 4 data
 * is also checked to be one strip before it is written as a TIFF or wrapped in a CALS header.
 * Nothing is kept between calls: the settings struct carries the choices, and the format and
 * background tables translate its codes.
 */
#include "RasterOutput.h"

#include "DrawingConverter.h"

#include "CommonRoutines.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OutputFiles.h"
#include "ProcessState.h"
#include "RasterBitmap.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

namespace {

// Splits 0xRRGGBB by shifting; the BYTE casts drop the higher bits, so 0x112233 gives red 0x11,
// green 0x22, blue 0x33.
RGBQUAD quadOf(uint32_t rgb)
{
  RGBQUAD q;
  q.rgbRed = BYTE(rgb >> 16);
  q.rgbGreen = BYTE(rgb >> 8);
  q.rgbBlue = BYTE(rgb);
  q.rgbReserved = 0;
  return q;
}

// An empty input path skips the test, since there is then no source file to protect.
bool refusesInput(const RasterOutputSettings& settings)
{
  if (!settings.inputPath.empty() && isSameExistingFile(settings.inputPath, settings.outputPath)) {
    logMessageString("Output File is the Input File, not written", settings.outputPath);
    return true;
  }
  return false;
}

// Logs and returns the code together, so a failing step can end its caller with one return.
int saveFailed(const RasterOutputSettings& settings)
{
  logMessageString("Error saving bitmap", settings.outputPath);
  return kRasterSaveFailed;
}

// Palette reduction for GIF. The fast lossless quantiser only copes with at
// most 256 colours; a real rendering with antialiasing has more, so the
// others stand in.
FIBITMAP* quantize(FIBITMAP* bitmap)
{
  // The first quantiser that returns a bitmap wins, and the caller must free that new bitmap; null
  // means all three failed.
  static const FREE_IMAGE_QUANTIZE kOrder[] = {FIQ_LFPQUANT, FIQ_WUQUANT, FIQ_NNQUANT};
  for (FREE_IMAGE_QUANTIZE q : kOrder)
    if (FIBITMAP* reduced = FreeImage_ColorQuantize(bitmap, q))
      return reduced;
  return nullptr;
}

// Compares each channel on its own, so slight colour shifts still count as background: against
// 0xFFFFFF a channel of 249 passes (difference 6) and 248 does not.
bool nearColour(const RGBQUAD& q, uint32_t rgb)
{
  const int tolerance = 6;
  return std::abs(int(q.rgbRed) - int((rgb >> 16) & 0xFF)) <= tolerance &&
         std::abs(int(q.rgbGreen) - int((rgb >> 8) & 0xFF)) <= tolerance &&
         std::abs(int(q.rgbBlue) - int(rgb & 0xFF)) <= tolerance;
}

// Guards the pixel loops, which step by depth / 8 bytes and read blue, green and red from each
// step. That holds for 3 or 4 bytes a pixel; a palette bitmap would be misread. The fourth byte of
// a 32-bit pixel is not used.
bool usableRendering(FIBITMAP* rendered)
{
  if (!rendered || !FreeImage_HasPixels(rendered) || FreeImage_GetImageType(rendered) != FIT_BITMAP)
    return false;
  const unsigned bpp = FreeImage_GetBPP(rendered);
  return bpp == 24 || bpp == 32;
}

// The rendering's size, the margin around it and the size of the framed bitmap.
struct Frame
{
  // The order matters: the callers unpack the struct by position into the same five names, so a
  // reordered member would silently swap values.
  unsigned wi, hi, m, wb, hb;
};

// False when the frame would push the bitmap beyond what the library can address.
bool frameRendering(FIBITMAP* rendered, const RasterOutputSettings& settings, Frame& frame)
{
  const unsigned wi = FreeImage_GetWidth(rendered);
  const unsigned hi = FreeImage_GetHeight(rendered);
  const unsigned m = settings.margin > 0 ? unsigned(settings.margin) : 0;
  // The margin is limited first so that 2 * m cannot wrap, and the subtraction then tests the sum
  // without overflowing. The framed sizes therefore still fit the int parameters of
  // FreeImage_Allocate.
  if (m > 65535 || wi > 0x7FFFFFFF - 2 * m || hi > 0x7FFFFFFF - 2 * m)
    return false;
  frame = Frame{wi, hi, m, wi + 2 * m, hi + 2 * m};
  return true;
}

// strftime returns 0 when the text does not fit the buffer, whose content is then undefined, so an
// empty string is returned instead.
std::string localTimeText()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  return std::strftime(text, sizeof text, "%B %d, %Y at %T", &local) ? std::string(text) : std::string();
}

} // namespace

// The result is the same for every code, so callers can return this call directly.
int refuseRasterFormat(int code)
{
  // G4 never had a writer of its own: which of the two group 4 files it
  // stood for is unknown, so it is refused rather than guessed.
  if (code == 2102)
    logMessage("G4 output is not written: CALS (2101) or CCITT (2103) give group 4 images");
  else
    logMessageInt("No raster writer for output format", code);
  return kRasterNoFormat;
}

// The format is reset first, so nothing from an earlier use survives, and a refused code still
// leaves its number in it. The depth steers the saving: 8 leads to colour reduction, 1 to
// SaveMonochromeImage, and 24 keeps full colour unless grey is asked for.
bool rasterFormatForCode(int code, RasterFormat& format)
{
  format = RasterFormat();
  format.code = code;
  switch (code) {
  case 2000: case 9:
    format.imageFormat = FIF_JPEG;
    format.flags = JPEG_QUALITYGOOD | JPEG_OPTIMIZE | JPEG_BASELINE;
    return true;
  case 2001: case 11:
    format.imageFormat = FIF_PNG;
    return true;
  case 2002: case 10:
    format.imageFormat = FIF_GIF;
    format.depth = 8;
    return true;
  case 2003: case 12:
    format.imageFormat = FIF_TIFF;
    return true;
  case 2103: case 13: case 14:
    format.imageFormat = FIF_TIFF;
    format.flags = TIFF_CCITTFAX4;
    format.depth = 1;
    return true;
  case 2101:
    format.imageFormat = FIF_TIFF;
    format.flags = TIFF_CCITTFAX4;
    format.depth = 1;
    format.cals = true;
    return true;
  default:
    return false;
  }
}

// Cases that do not set fill keep the struct's white, so a black background (0) still gets a white
// frame; only 254 pairs a grey page with a black one. The two flags matter for code -1 alone.
RasterBackground rasterBackgroundFor(int background, bool dwfInput, bool tileMode)
{
  RasterBackground b;
  switch (background) {
  case -1:
    b.rendered = (dwfInput || tileMode) ? 0xFFFFFF : 0xA8A8A8;
    break;
  case 0:
    b.rendered = 0x000000;
    break;
  case 255:
    b.rendered = 0xFFFFFF;
    break;
  case 254:
    b.rendered = 0xA8A8A8;
    b.fill = 0x000000;
    break;
  default:
    b.rendered = 0xA8A8A8;
    break;
  }
  return b;
}

RasterOutputSettings rasterSettingsOf(const CDrawingConverter& converter)
{
  RasterOutputSettings s;
  s.formatCode = converter.GetOutputFormat();
  s.margin = converter.GetMargin();
  s.background = converter.GetBackground();
  s.monochrome = converter.IsMonochrome();
  s.greyscale = converter.IsGreyscale();
  s.dpi = converter.GetDpi();
  s.outputPath = odStringToUtf8(converter.GetOutputFile());
  s.inputPath = odStringToUtf8(converter.GetInputFile());
  return s;
}

// Width and height are in-out: a side that is not computed keeps the value the caller put in.
void fitRasterSize(double dx, double dy, int rasterWidth, int rasterHeight, int dpi, bool cals, int& width,
                   int& height)
{
  // Written as !(dx > 0) so that NaN is caught along with zero and negative extents; the caller's
  // size then stands.
  if (!(dx > 0) || !(dy > 0) || !std::isfinite(dx) || !std::isfinite(dy))
    return;
  if (dpi > 0) {
    // Rounds to the nearest pixel, so tiny extents can give 0, which ConvertToRaster refuses
    // afterwards. For CALS the width is raised to a multiple of 8: 8.5 units at 300 dpi give 2550,
    // and 2550 % 8 is 6, so 2 are added to make 2552.
    width = int(dpi * dx + 0.5);
    height = int(dpi * dy + 0.5);
    if (cals && width % 8 != 0)
      width += 8 - width % 8;
    return;
  }
  // Adding 0.99 rounds up nearly any fraction but ignores one below 0.01, so floating-point noise
  // on an exact quotient adds no pixel. With a raster width of 1000 and extents 3 x 2, the height
  // is int(666.67 + 0.99) = 667. A ratio of exactly 1 changes neither side.
  const double ratio = dx / dy;
  if (ratio > 1)
    height = int(rasterWidth / ratio + 0.99);
  else if (ratio < 1)
    width = int(rasterHeight * ratio + 0.99);
}

// The weights add up to 1, so a grey keeps its own value: 0xA8A8A8 gives 168. Pure red gives about
// 76 and pure green about 150, which fall on opposite sides of the 127 threshold used for ink.
double rasterLuminance(unsigned red, unsigned green, unsigned blue)
{
  return 0.299 * red + 0.587 * green + 0.114 * blue;
}

// The rendering is only read and stays the caller's to free.
int SaveRasterImage(FIBITMAP* rendered, const RasterOutputSettings& settings)
{
  if (!usableRendering(rendered)) {
    logMessage("ERROR: Problem Exporting the Raster Image");
    return kRasterSaveFailed;
  }
  Frame frame;
  if (!frameRendering(rendered, settings, frame))
    return saveFailed(settings);
  const auto [wi, hi, m, wb, hb] = frame;
  traceInt("Bits Per Pixel", int(FreeImage_GetBPP(rendered)));
  traceInt("Raster Width", int(wb));
  traceInt("Raster Height", int(hb));
  traceInt("Set Output Format", settings.formatCode);

  RasterFormat format;
  if (!rasterFormatForCode(settings.formatCode, format))
    return refuseRasterFormat(settings.formatCode);
  // Tested before the depth-1 branch, so group 4 output that comes through here is covered as
  // well.
  if (refusesInput(settings))
    return kRasterSaveFailed;
  if (format.depth == 1)
    return SaveMonochromeImage(rendered, format, settings);

  traceMessage("Allocate Bitmap");
  Bitmap bitmap(FreeImage_Allocate(int(wb), int(hb), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  if (!bitmap)
    return saveFailed(settings);

  // Black-and-white keeps the page's look: what the renderer painted as
  // background, and the frame, become white; everything drawn becomes black.
  const RasterBackground background = rasterBackgroundFor(settings.background, false, true);
  traceMessage("Process Background");
  const RGBQUAD white = quadOf(0xFFFFFF);
  const RGBQUAD black = quadOf(0x000000);
  RGBQUAD fill = settings.monochrome ? white : quadOf(background.fill);
  traceMessage("Fill Image Background");
  // Fills the whole bitmap, margin included; the rows copied next cover only the inside, and what
  // remains visible is the frame.
  FreeImage_FillBackground(bitmap.get(), &fill, 0);

  traceMessage("Process Image");
  // Row by row through the scan lines: both bitmaps keep their rows bottom
  // up with the same byte order, so a 24-bit rendering is copied whole.
  const unsigned step = FreeImage_GetBPP(rendered) / 8;
  for (unsigned y = 0; y < hi; ++y) {
    const BYTE* src = FreeImage_GetScanLine(rendered, int(y));
    // Skips m rows and m pixels of 3 bytes: a margin of 10 starts at row 10, byte 30. Only 3 * wi
    // bytes are copied per row, not the pitch, because the two bitmaps differ in width and a
    // longer copy would run into the right frame.
    BYTE* dst = FreeImage_GetScanLine(bitmap.get(), int(y + m)) + 3 * size_t(m);
    if (!settings.monochrome && step == 3) {
      std::memcpy(dst, src, 3 * size_t(wi));
      continue;
    }
    for (unsigned x = 0; x < wi; ++x, src += step, dst += 3) {
      RGBQUAD pixel;
      pixel.rgbBlue = src[FI_RGBA_BLUE];
      pixel.rgbGreen = src[FI_RGBA_GREEN];
      pixel.rgbRed = src[FI_RGBA_RED];
      if (settings.monochrome)
        pixel = nearColour(pixel, background.rendered) ? white : black;
      dst[FI_RGBA_BLUE] = pixel.rgbBlue;
      dst[FI_RGBA_GREEN] = pixel.rgbGreen;
      dst[FI_RGBA_RED] = pixel.rgbRed;
    }
  }

  traceMessage("Delete Temporary ScanLine Array");
  Bitmap converted;
  if (format.depth == 8 || settings.greyscale) {
    traceMessage("Change Color Depth");
    // Grey takes precedence over the palette, so a greyscale GIF is not quantised. The result is a
    // separate bitmap, and the 24-bit one is saved only when no reduction took place.
    converted.reset(settings.greyscale ? FreeImage_ConvertToGreyscale(bitmap.get()) : quantize(bitmap.get()));
    if (!converted) {
      logMessage("Error reducing the colours of the bitmap");
      return saveFailed(settings);
    }
  }

  logMessageString("Output File Name", settings.outputPath);
  std::vector<uint8_t> bytes;
  FIBITMAP* toSave = converted ? converted.get() : bitmap.get();
  if (!encodeRasterBitmap(toSave, format.imageFormat, format.flags, bytes) ||
      !writeFileReplacing(settings.outputPath, bytes.data(), bytes.size()))
    return saveFailed(settings);
  traceMessage("Free bitmap");
  return kRasterOk;
}

// Works from the rendering itself, not from a reduced colour copy, so the choice between ink and
// paper is made on full colours.
int SaveMonochromeImage(FIBITMAP* rendered, const RasterFormat& format, const RasterOutputSettings& settings)
{
  if (!usableRendering(rendered))
    return saveFailed(settings);
  Frame frame;
  if (!frameRendering(rendered, settings, frame))
    return saveFailed(settings);
  const auto [wi, hi, m, wb, hb] = frame;

  traceMessage("Create Monochrome Bitmap");
  Bitmap bitmap(FreeImage_Allocate(int(wb), int(hb), 1));
  if (!bitmap)
    return saveFailed(settings);
  // Group 4 codes a set bit as black: index 1 is ink, index 0 paper, and the
  // palette says so, so that readers show white paper.
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  palette[0] = quadOf(0xFFFFFF);
  palette[1] = quadOf(0x000000);
  // Index 0 everywhere makes the frame paper too, and the loop below only ever sets bits.
  for (unsigned y = 0; y < hb; ++y)
    std::memset(FreeImage_GetScanLine(bitmap.get(), int(y)), 0, FreeImage_GetPitch(bitmap.get()));

  // Paper is what the renderer painted as background; on a dark background
  // the light strokes are the ink.
  const uint32_t paper = rasterBackgroundFor(settings.background, false, true).rendered;
  // Ink must differ from the paper colour and also lie on the other side of the brightness
  // threshold. On white paper a red pixel (about 76) becomes ink; on black paper a white one does.
  const bool darkPaper = rasterLuminance((paper >> 16) & 0xFF, (paper >> 8) & 0xFF, paper & 0xFF) < 127;
  const unsigned step = FreeImage_GetBPP(rendered) / 8;
  for (unsigned y = 0; y < hi; ++y) {
    // The bit position includes the margin: x + m = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
    const BYTE* src = FreeImage_GetScanLine(rendered, int(y));
    BYTE* dst = FreeImage_GetScanLine(bitmap.get(), int(y + m));
    for (unsigned x = 0; x < wi; ++x, src += step) {
      RGBQUAD pixel;
      pixel.rgbBlue = src[FI_RGBA_BLUE];
      pixel.rgbGreen = src[FI_RGBA_GREEN];
      pixel.rgbRed = src[FI_RGBA_RED];
      const bool dark = rasterLuminance(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue) < 127;
      // One bit a pixel, the leftmost in the high bit; the row starts clear.
      if (!nearColour(pixel, paper) && dark != darkPaper)
        dst[(x + m) >> 3] |= BYTE(0x80 >> ((x + m) & 7));
    }
  }

  logMessageString("Output File Name", settings.outputPath);
  std::vector<uint8_t> tiff;
  if (!encodeRasterBitmap(bitmap.get(), format.imageFormat, format.flags, tiff))
    return saveFailed(settings);
  size_t offset = 0, length = 0;
  // Applies to plain TIFF output as well as CALS, so both are refused on the same terms.
  if (!findSingleG4Strip(tiff.data(), tiff.size(), wb, hb, offset, length)) {
    logMessage("Group 4 image is not a single strip, not written");
    return saveFailed(settings);
  }
  const bool written = format.cals ? WriteCalsFile(tiff, settings.outputPath, wb, hb, settings.dpi)
                                   : writeFileReplacing(settings.outputPath, tiff.data(), tiff.size());
  return written ? kRasterOk : saveFailed(settings);
}

// Offset and length are set only on success; on false they keep the caller's values.
bool findSingleG4Strip(const uint8_t* data, size_t size, unsigned width, unsigned height, size_t& offset,
                       size_t& length)
{
  // Only the little-endian form that the image library writes is read.
  if (!data || size < 8 || data[0] != 'I' || data[1] != 'I')
    return false;
  // An OdError thrown while reading ends as a plain false, so callers need no handling of their
  // own.
  try {
    OdByteReader r(data, size);
    r.seek(2);
    if (r.readU16() != 42)
      return false;
    r.seek(r.readU32());
    const unsigned entries = r.readU16();
    r.requireCount(entries, 12);
    // The starting values stand for absent tags: one bit per sample and an unlimited strip height
    // are the TIFF defaults, while a missing compression, size or strip tag leaves 0 and fails the
    // checks below.
    uint32_t compression = 0, imageWidth = 0, imageLength = 0, bits = 1, rowsPerStrip = 0xFFFFFFFF;
    uint32_t stripOffset = 0, stripBytes = 0;
    unsigned offsetCount = 0, byteCountCount = 0;
    for (unsigned i = 0; i < entries; ++i) {
      // All four fields, 12 bytes, are read even for tags that are not needed, because the next
      // entry starts right after them.
      const unsigned tag = r.readU16();
      const unsigned type = r.readU16();
      const uint32_t count = r.readU32();
      // SHORT values sit in the first two bytes of the value field.
      const uint32_t raw = r.readU32();
      const uint32_t value = type == 3 ? (raw & 0xFFFF) : raw;
      if (type != 3 && type != 4 && (tag == 256 || tag == 257 || tag == 259 || tag == 273 || tag == 278 || tag == 279))
        return false;
      switch (tag) {
      case 256: imageWidth = value; break;
      case 257: imageLength = value; break;
      case 258: bits = value; break;
      case 259: compression = value; break;
      // With more than one strip this value points to a list rather than to the image data, so the
      // count is kept and must be 1 before the offset is used.
      case 273: stripOffset = value; offsetCount = count; break;
      case 278: rowsPerStrip = value; break;
      case 279: stripBytes = value; byteCountCount = count; break;
      default: break;
      }
    }
    if (compression != 4 || bits != 1 || imageWidth != width || imageLength != height)
      return false;
    if (offsetCount != 1 || byteCountCount != 1 || rowsPerStrip < height)
      return false;
    // The order keeps size - stripOffset from wrapping, as an offset beyond the end is rejected
    // first. The first 8 bytes are the TIFF header and cannot hold a strip.
    if (stripOffset < 8 || stripOffset > size || stripBytes > size - stripOffset)
      return false;
    offset = stripOffset;
    length = stripBytes;
    return true;
  } catch (const OdError&) {
    return false;
  }
}

// Every text becomes a record of exactly 128 bytes, cut or padded with blanks. The 11 texts take
// 1408 bytes, and the final resize adds 5 blank records to reach 2048, where the image data
// begins.
std::string calsHeader(unsigned pixelsPerLine, unsigned lines, int dpi, const std::string& version,
                       const std::string& timeText)
{
  char rpelcnt[64], rdensty[32];
  // Numbers are padded with zeros to a fixed width: 2552 by 3300 gives "rpelcnt: 002552,003300",
  // and a dpi of 200 gives "rdensty: 0200".
  std::snprintf(rpelcnt, sizeof rpelcnt, "rpelcnt: %06u,%06u", pixelsPerLine, lines);
  std::snprintf(rdensty, sizeof rdensty, "rdensty: %04d", dpi == 0 ? 300 : dpi);
  const std::string texts[] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: W", "figid: NONE",
                               "srcgph: NONE", "doccls: Unclassified", "rtype: 1", "rorient: 000,270",
                               rpelcnt, rdensty,
                               "notes: Created by VT2020, version " + version + ", on " + timeText};
  std::string header;
  for (const std::string& text : texts) {
    std::string record = text.substr(0, 128);
    record.resize(128, ' ');
    header += record;
  }
  header.resize(16 * 128, ' ');
  return header;
}

// Locates the strip itself, so it does not depend on the caller having checked the TIFF, and
// copies only the strip's bytes without the TIFF header or directory.
bool WriteCalsFile(const std::vector<uint8_t>& tiff, const std::string& path, unsigned pixelsPerLine,
                   unsigned lines, int dpi)
{
  size_t offset = 0, length = 0;
  if (!findSingleG4Strip(tiff.data(), tiff.size(), pixelsPerLine, lines, offset, length))
    return false;
  std::string file = calsHeader(pixelsPerLine, lines, dpi, versionText, localTimeText());
  // The length is passed explicitly because the compressed data may contain zero bytes, which
  // would end a C string early.
  file.append(reinterpret_cast<const char*>(tiff.data()) + offset, length);
  return writeFileReplacing(path, file);
}
