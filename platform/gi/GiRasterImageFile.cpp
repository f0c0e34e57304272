// Image files decoded with FreeImage into rows of RGBA, top row first.
#include <FreeImage.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "OdGiRasterImageFile.h"

// Outcome of one decode. On success rgba holds width * height * 4 bytes; on failure error is set
// and the size stays 0, which makes pixelAt and alphaAt reject every coordinate.
struct OdGiRasterImageFile::Pixels
{
  OdUInt32 width = 0, height = 0;
  std::vector<OdUInt8> rgba;
  OdString error;
};

namespace
{
// FreeImage reports through one process-wide handler; decoding is rare and
// serialised, so the message of the decode in progress is caught here.
std::mutex& decodeMutex()
{
  static std::mutex m;
  return m;
}
// Points at the message string of the running decode and is touched under decodeMutex; while it is
// null, messages are dropped.
std::string* g_lastMessage = nullptr;
void onFreeImageMessage(FREE_IMAGE_FORMAT, const char* message)
{
  if (g_lastMessage && message)
    *g_lastMessage = message;
}

struct BitmapGuard
{
  FIBITMAP* p = nullptr;
  ~BitmapGuard()
  {
    if (p)
      FreeImage_Unload(p);
  }
};

void decode(const std::string& path, OdGiRasterImageFile::Pixels& out)
{
  std::lock_guard<std::mutex> lock(decodeMutex());
  std::string message;
  g_lastMessage = &message;
  FreeImage_SetOutputMessage(onFreeImageMessage);
  // Destroyed before message and lock, both declared earlier: the pointer is cleared while the
  // string still exists and the mutex is still held.
  struct Reset
  {
    ~Reset() { g_lastMessage = nullptr; }
  } reset;

  // The file's content decides first; its extension is asked only when the content is not
  // recognised.
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
  if (fif == FIF_UNKNOWN)
    fif = FreeImage_GetFIFFromFilename(path.c_str());
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
  {
    out.error = OdString("not an image file that can be read");
    return;
  }
  // The size first, where the format can tell it without decoding: a file
  // may announce more pixels than memory holds.
  if (FreeImage_FIFSupportsNoPixels(fif))
  {
    BitmapGuard header;
    header.p = FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header.p)
    {
      out.error = OdString(message.empty() ? "the image file cannot be read" : message.c_str());
      return;
    }
    // Multiplied in 64 bits: 70000 x 70000 is 4,900,000,000, which would wrap to 605,032,704 in 32
    // bits and could slip under a limit.
    const OdUInt64 n = OdUInt64(FreeImage_GetWidth(header.p)) * FreeImage_GetHeight(header.p);
    if (n == 0 || n > OdGiRasterImageFile::kMaxPixels)
    {
      out.error = OdString("the image has too many pixels to be drawn");
      return;
    }
  }
  BitmapGuard bitmap;
  bitmap.p = FreeImage_Load(fif, path.c_str(), 0);
  if (!bitmap.p)
  {
    out.error = OdString(message.empty() ? "the image file cannot be read" : message.c_str());
    return;
  }
  const OdUInt32 w = FreeImage_GetWidth(bitmap.p), h = FreeImage_GetHeight(bitmap.p);
  // Checked again on the loaded bitmap, because formats without header-only loading skipped the
  // test above.
  if (w == 0 || h == 0 || OdUInt64(w) * h > OdGiRasterImageFile::kMaxPixels)
  {
    out.error = OdString("the image has too many pixels to be drawn");
    return;
  }
  BitmapGuard rgba;
  // Whatever the source depth, the copy below can then rely on four bytes a pixel. The conversion
  // is a second bitmap, so it has its own guard.
  rgba.p = FreeImage_ConvertTo32Bits(bitmap.p);
  if (!rgba.p)
  {
    out.error = OdString("the image's pixels cannot be converted");
    return;
  }
  out.width = w;
  out.height = h;
  out.rgba.resize(size_t(w) * h * 4);
  for (OdUInt32 y = 0; y < h; ++y)
  {
    // FreeImage keeps the bottom row first.
    const BYTE* src = FreeImage_GetScanLine(rgba.p, int(h - 1 - y));
    OdUInt8* dst = out.rgba.data() + size_t(y) * w * 4;
    for (OdUInt32 x = 0; x < w; ++x, src += 4, dst += 4)
    {
      // The FI_RGBA constants hide FreeImage's platform-dependent channel order; the result is
      // red, green, blue, alpha everywhere.
      dst[0] = src[FI_RGBA_RED];
      dst[1] = src[FI_RGBA_GREEN];
      dst[2] = src[FI_RGBA_BLUE];
      dst[3] = src[FI_RGBA_ALPHA];
    }
  }
}
} // namespace

OdGiRasterImageFile::OdGiRasterImageFile(const OdString& sourceName, const OdString& path, OdUInt32 width,
                                         OdUInt32 height)
  : m_sourceName(sourceName), m_path(path), m_width(width), m_height(height)
{
}

OdGiRasterImageFile::~OdGiRasterImageFile() = default;

// Decodes on first use and keeps the outcome. m_pixels is set before decoding, so a failure is
// remembered too and the file is not tried again.
const OdGiRasterImageFile::Pixels& OdGiRasterImageFile::pixels() const
{
  if (!m_pixels)
  {
    m_pixels.reset(new Pixels);
    if (m_path.isEmpty())
      m_pixels->error = OdString("the image file was not found");
    else
      decode(m_path.toUtf8(), *m_pixels);
  }
  return *m_pixels;
}

bool OdGiRasterImageFile::hasPixels() const
{
  return !pixels().rgba.empty();
}

OdString OdGiRasterImageFile::loadError() const
{
  // Does not start a decode: the text is empty until hasPixels, pixelAt or alphaAt has asked for
  // the pixels.
  return m_pixels ? m_pixels->error : OdString();
}

OdUInt32 OdGiRasterImageFile::pixelWidth() const
{
  // The decoded width wins; the one given to the constructor serves before decoding and after a
  // failed one.
  return m_pixels && m_pixels->width ? m_pixels->width : m_width;
}

OdUInt32 OdGiRasterImageFile::pixelHeight() const
{
  return m_pixels && m_pixels->height ? m_pixels->height : m_height;
}

OdUInt32 OdGiRasterImageFile::pixelAt(OdUInt32 x, OdUInt32 y) const
{
  const Pixels& p = pixels();
  if (x >= p.width || y >= p.height)
    return 0;
  const OdUInt8* q = p.rgba.data() + (size_t(y) * p.width + x) * 4;
  // Packs 0xRRGGBB without alpha: red 255, green 128, blue 0 gives 0xFF8000.
  return (OdUInt32(q[0]) << 16) | (OdUInt32(q[1]) << 8) | q[2];
}

OdUInt8 OdGiRasterImageFile::alphaAt(OdUInt32 x, OdUInt32 y) const
{
  const Pixels& p = pixels();
  if (x >= p.width || y >= p.height)
    return 0;
  return p.rgba[(size_t(y) * p.width + x) * 4 + 3];
}

void OdGiRasterImageFile::setAdjustments(int brightness, int contrast, int fade)
{
  m_brightness = std::clamp(brightness, 0, 100);
  m_contrast = std::clamp(contrast, 0, 100);
  m_fade = std::clamp(fade, 0, 100);
}

int odGiImageFileType(const OdString& extension)
{
  if (extension.isEmpty())
    return -1;
  // FreeImage judges by file name, so the extension, given without its dot, gets a dummy one:
  // "png" becomes "image.png".
  const std::string name = "image." + std::string(extension.toUtf8());
  const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(name.c_str());
  return fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif) ? -1 : int(fif);
}

std::shared_ptr<OdGiRasterImageFile> odGiOpenImageFile(const OdString& path)
{
  if (path.isEmpty())
    return nullptr;
  const std::string file(path.toUtf8());
  OdUInt32 w = 0, h = 0;
  {
    // Held only for this block. hasPixels below may enter decode, which locks the same
    // non-recursive mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(decodeMutex());
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(file.c_str(), 0);
    if (fif == FIF_UNKNOWN)
      fif = FreeImage_GetFIFFromFilename(file.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
      return nullptr;
    if (FreeImage_FIFSupportsNoPixels(fif))
    {
      BitmapGuard header;
      header.p = FreeImage_Load(fif, file.c_str(), FIF_LOAD_NOPIXELS);
      if (!header.p)
        return nullptr;
      w = FreeImage_GetWidth(header.p);
      h = FreeImage_GetHeight(header.p);
      if (w == 0 || h == 0)
        return nullptr;
    }
  }
  // A size of 0 x 0 here means the header could not tell it; pixelWidth and pixelHeight then
  // answer from the decoded pixels.
  auto image = std::make_shared<OdGiRasterImageFile>(path, path, w, h);
  // A format that cannot tell its size from its header is decoded now
  // (within the pixel cap): its size is known only then.
  if (w == 0 && !image->hasPixels())
    return nullptr;
  return image;
}
