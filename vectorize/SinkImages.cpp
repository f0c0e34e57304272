// Raster images the vectorizer hands over with their pixels: written as a
// PNG beside the output and placed on the device over the rectangle they
// cover.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DriverState.h"
#include "OdGiConveyorGeometryDumper.h"
#include "RasterWriters.h"
#include "TRANS_BASE2.h"
#include "TextConversion.h"
#include "ViewDrawState.h"

namespace
{
// The platform's image as the PNG writers read it: 24-bit blue-green-red
// scan lines, first stored line first.
class PixelsOf : public RasterImagePixels
{
public:
  explicit PixelsOf(const OdGiRasterImage& image) : m_image(image) {}
  unsigned pixelWidth() const override { return m_image.pixelWidth(); }
  unsigned pixelHeight() const override { return m_image.pixelHeight(); }
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  // scanLines() steps through the caller's buffer by this same size, so the two must stay in
  // agreement.
  unsigned scanLineSize() const override { return (pixelWidth() * 3 + 3) & ~3u; }
  Format pixelFormat() const override
  {
    // Offsets are bit positions within the pixel value, so blue at 0 is the first byte of each
    // three. This has to match the byte order scanLines() writes.
    Format f;
    f.redOffset = 16;
    f.redBits = 8;
    f.greenOffset = 8;
    f.greenBits = 8;
    f.blueOffset = 0;
    f.blueBits = 8;
    f.bitsPerPixel = 24;
    return f;
  }
  unsigned numColors() const override { return 0; }
  uint32_t color(unsigned) const override { return 0; }
  unsigned paletteDataSize() const override { return 0; }
  void paletteData(uint8_t*) const override {}
  int transparentColor() const override { return -1; }
  // The caller's buffer must hold count times scanLineSize() bytes.
  void scanLines(uint8_t* bytes, unsigned firstLine, unsigned count) const override
  {
    const unsigned w = pixelWidth(), h = pixelHeight(), line = scanLineSize();
    for (unsigned y = 0; y < count; ++y)
    {
      uint8_t* row = bytes + size_t(y) * line;
      // Clearing the whole row first gives the padding bytes a defined value and leaves rows past
      // the image's last line black, since the check below skips them without calling pixelAt().
      std::memset(row, 0, line);
      if (firstLine + y >= h)
        continue;
      for (unsigned x = 0; x < w; ++x)
      {
        // The lowest byte goes out first: 0x112233 is stored as 33, 22, 11 in hexadecimal.
        const OdUInt32 rgb = m_image.pixelAt(x, firstLine + y);
        row[3 * x] = uint8_t(rgb & 0xFF);
        row[3 * x + 1] = uint8_t((rgb >> 8) & 0xFF);
        row[3 * x + 2] = uint8_t((rgb >> 16) & 0xFF);
      }
    }
  }

private:
  // Held by reference, so the image must outlive this object. rasterImageProc() builds it as a
  // temporary that lasts just for the createRasterFile() call.
  const OdGiRasterImage& m_image;
};

// Changes the angle in place when it lies within 1e-5 radians of a listed multiple of a quarter
// turn, so 1.5707963 becomes exactly 1.570796. Other angles are left as they are.
void snapQuarterAngle(double& angle)
{
  for (double q : {0.0, 1.570796, 3.1415925, 4.712388000000001, 6.283185})
    if (std::fabs(angle - q) < 1e-5)
      angle = q;
}

// An image with a source file: the PNG of that file (found beside the
// drawing or in the reference folders, converted when it is no PNG) over the
// rectangle of its pixels.
void placeSourceImage(TRANS_BASE2& device, const OdString& sourceName, const OdGePoint3d& origin,
                      const OdGeVector3d& u, const OdGeVector3d& v, double w, double h, double angleU,
                      double angleV, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts, int brightness,
                      const OdGiContext* context)
{
  std::vector<DrawPoint> clip;
  if (uvBoundary != nullptr)
    for (OdUInt32 i = 0; i < numBoundPts; ++i)
    {
      const OdGePoint2d& b = uvBoundary[i];
      // With v.y positive the boundary's y is counted down from the image's top, hence the flip: h
      // = 100, v.y = 0.5 and b.y = 20 give 40 above the origin.
      clip.emplace_back(u.x * b.x + origin.x, v.y > 0.0 ? (h - b.y) * v.y + origin.y : b.y * v.y + origin.y);
    }
  double x0 = origin.x, ex, ey;
  const bool quarter = std::fabs(angleU - 1.570796) < 0.01 || std::fabs(angleU - 4.712388) < 0.01;
  if (quarter)
  {
    ex = std::fabs(h * u.y);
    ey = std::fabs(w * v.x);
    x0 = origin.x - ex;
  }
  else
  {
    ex = w * u.length();
    ey = h * u.length();
  }
  if (std::fabs(angleV - 3.14154) < 0.087265)
    ex = -ex;
  // ex may be negative by now, so its magnitude is tested. The negated comparisons also reject
  // NaN, which a plain "<= 0" would let through.
  if (!(std::fabs(ex) > 0.0) || !(ey > 0.0) || !std::isfinite(ex) || !std::isfinite(ey))
    return;
  std::string png;
  bool temporary = false;
  // Fills in the PNG's path and whether it is temporary; when it fails, nothing is placed.
  if (!findRasterSource(sourceName, png, temporary, odStringToUtf8(device.GetInputFileName()),
                        odStringToUtf8(device.GetOutputFileName()), device.GetRepository(), brightness, context))
    return;
  device.AddImage(png, std::uint64_t(w), std::uint64_t(h), clip, temporary ? 1 : 0, x0, origin.y, x0 + ex,
                  origin.y + ey, angleU);
}

bool finite(const OdGeVector3d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

void OdGiConveyorGeometryDumper::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                 const OdGeVector3d& v, const OdGiRasterImage* pImage,
                                                 const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                                                 bool transparency, double brightness, double, double)
{
  // Reset ahead of the early returns, so that even a rejected image ends the closed-path state.
  viewDrawState().closedPath = false;
  TRANS_BASE2* device = currentOutputDevice;
  // The origin's z is not checked because placement uses its x and y alone.
  if (pImage == nullptr || device == nullptr || !finite(u) || !finite(v) || !std::isfinite(origin.x) ||
      !std::isfinite(origin.y))
    return;
  const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
  if (!(w > 0.0) || !(h > 0.0))
    return;
  double angleU = std::atan2(u.y, u.x);
  double angleV = std::atan2(v.y, v.x);
  snapQuarterAngle(angleU);
  snapQuarterAngle(angleV);

  // An image that is also a RasterImageSource is asked for its name through that interface first;
  // the pixels are written out below just when the name comes back empty.
  const RasterImageSource* source = dynamic_cast<const RasterImageSource*>(pImage);
  const OdString sourceName = source != nullptr ? source->sourceFileName() : pImage->sourceFileName();
  if (!sourceName.isEmpty())
  {
    // The image's brightness with the run's brightness added, whole
    // numbers within -100..100.
    double level = std::trunc(brightness + viewDrawState().imageBrightness);
    // This must precede the clamp and the conversion to int: NaN or infinity becomes 50, while a
    // finite sum such as 80 + 35.7 is cut to 115 and then limited to 100.
    if (!std::isfinite(level))
      level = 50.0;
    level = std::max(-100.0, std::min(100.0, level));
    placeSourceImage(*device, sourceName, origin, u, v, w, h, angleU, angleV, uvBoundary, numBoundPts, int(level),
                     drawContext() ? drawContext()->giContext() : nullptr);
    return;
  }

  std::string name = odStringToUtf8(device->GetOutputFileName());
  const size_t dot = name.rfind('.');
  // A dot in first place is kept, so a name consisting of nothing but an extension is not erased
  // to an empty string.
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  // With the counter at 0, "plan.svg" gives "plan__1.png". The number is used up even if writing
  // the file then fails.
  name += "__" + std::to_string(++sinkImageFileCounter) + ".png";
  unsigned pw = 0, ph = 0;
  if (createRasterFile(PixelsOf(*pImage), utf8ToOdString(name), pw, ph, transparency, angleU) != 0)
    return;

  const bool quarter = std::fabs(angleU - 1.570796) < 0.01 || std::fabs(angleU - 4.712388) < 0.01;
  double ex, ey, x0;
  if (quarter)
  {
    ex = std::fabs(w * u.y);
    ey = std::fabs(h * v.x);
    x0 = origin.x - ex;
  }
  else
  {
    // For an unrotated image of 200 by 100 pixels with u = (0.5, 0) and v = (0, 0.5), this gives
    // 100 by 50.
    ex = std::fabs(u.x * w + u.y * h);
    ey = std::fabs(v.x * w + v.y * h);
    x0 = origin.x;
  }
  // An image of no extent on the page places nothing.
  if (!(ex > 0.0) || !(ey > 0.0) || !std::isfinite(ex) || !std::isfinite(ey))
    return;
  std::vector<DrawPoint> clip;
  if (uvBoundary != nullptr)
  {
    for (OdUInt32 i = 0; i < numBoundPts; ++i)
    {
      const OdGePoint2d& b = uvBoundary[i];
      if (quarter)
        clip.emplace_back(u.x * b.x + u.y * b.y + origin.x - ex, v.x * b.x + v.y * b.y + origin.y + ey);
      else
        clip.emplace_back(u.x * b.x + origin.x, v.y > 0.0 ? (h - b.y) * v.y + origin.y : b.y * v.y + origin.y);
    }
  }
  // The pixel size passed is the one createRasterFile() reported, not w and h. Near a quarter turn
  // the angle is given as 0, although createRasterFile() received angleU itself.
  device->AddImage(name, pw, ph, clip, 1, x0, origin.y, x0 + ex, origin.y + ey, quarter ? 0.0 : angleU);
}
