// OLE frames: the Windows bitmap inside an embedded compound document is
// written as a PNG beside the output and placed on the frame's rectangle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "MessageLog.h"
#include "OdByteReader.h"
#include "OdCompoundFile.h"
#include "OdError.h"
#include "OutputFiles.h"
#include "RasterImages.h"
#include "TRANS_BASE2.h"
#include "TempDrawables.h"
#include "TextConversion.h"
#include "ViewDrawState.h"

#include <FreeImage.h>

int imageFileCounter = 0;

namespace
{
const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool signatureAt(const std::vector<unsigned char>& data, size_t at)
{
  return data.size() >= at + 8 && std::memcmp(data.data() + at, kSignature, 8) == 0;
}

// The size a Windows bitmap file starting at `at` declares (the two bytes
// "BM" are known to be there); 0 when it is no size the data can hold: a
// larger number would copy past the end of the data.
size_t declaredBitmapSize(const std::vector<unsigned char>& data, size_t at)
{
  if (at + 6 > data.size())
    return 0;
  const size_t declared = size_t(data[at + 2]) | (size_t(data[at + 3]) << 8) | (size_t(data[at + 4]) << 16) |
                          (size_t(data[at + 5]) << 24);
  return declared < 14 || declared > data.size() - at ? 0 : declared;
}
// A compound document read from memory: the reader's callbacks over a span
// of bytes that nothing writes to.
struct MemoryDocument
{
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
};

MemoryDocument& documentOf(SSRWIS* block) { return *static_cast<MemoryDocument*>(block->userHandle); }

std::size_t readDocument(void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block)
{
  MemoryDocument& d = documentOf(block);
  if (elementSize == 0 || d.position >= d.size)
    return 0;
  const std::size_t whole = std::min(count, (d.size - d.position) / elementSize);
  std::memcpy(buffer, d.data + d.position, whole * elementSize);
  d.position += whole * elementSize;
  return whole;
}

std::size_t writeNothing(const void*, std::size_t, std::size_t, SSRWIS*) { return 0; }
int closeDocument(SSRWIS*) { return 0; }
int setNoSize(SSRWIS*, OdUInt64) { return -1; }

int seekDocument(SSRWIS* block, OdInt64 offset, int origin)
{
  MemoryDocument& d = documentOf(block);
  const OdInt64 from = origin == 0 ? 0 : origin == 1 ? OdInt64(d.position) : OdInt64(d.size);
  if (offset < -from || offset > OdInt64(d.size) - from)
    return -1;
  d.position = std::size_t(from + offset);
  return 0;
}

OdInt64 tellDocument(SSRWIS* block) { return OdInt64(documentOf(block).position); }

// The bytes of one stream of the document's root storage; false when the
// document or the stream cannot be read.
bool rootStream(const unsigned char* data, std::size_t size, const wchar_t* name, std::vector<unsigned char>& out)
{
  MemoryDocument document{data, size, 0};
  SSRWIS* block = static_cast<SSRWIS*>(std::calloc(1, sizeof(SSRWIS)));
  if (!block)
    return false;
  *block = SSRWIS{&document, readDocument, writeNothing, closeDocument, seekDocument, tellDocument, setNoSize};
  CfbFile* file = nullptr;
  if (openStructuredStorageEx(block, kCfbRead, &file) != kCfbOk)
  {
    std::free(block);
    return false;
  }
  bool read = false;
  CfbStorage* root = nullptr;
  CfbStream* stream = nullptr;
  OdUInt64 left = 0;
  if (getRootStorage(file, &root) == kCfbOk && openStreamEntry(root, name, &stream) == kCfbOk &&
      getStreamBytesLeft(stream, &left) == kCfbOk && left <= size)
  {
    out.resize(std::size_t(left));
    OdUInt32 count = OdUInt32(left);
    read = readStreamBytes(stream, out.data(), &count) == kCfbOk && count == left;
    closeStreamEntry(&stream);
  }
  closeStructuredStorage(&file);
  return read;
}
} // namespace

OdString oleUserType(const std::vector<unsigned char>& data)
{
  const std::size_t at = signatureAt(data, 0) ? 0 : signatureAt(data, 22) ? 22 : data.size();
  std::vector<unsigned char> compObj;
  if (at == data.size() || !rootStream(data.data() + at, data.size() - at, L"\x01" L"CompObj", compObj))
    return OdString();
  // The object's description: a header of 28 bytes, then the user type as a
  // counted text (the count holds its closing NUL).
  try
  {
    OdByteReader in(compObj.data(), compObj.size());
    in.skip(28);
    const OdUInt32 length = in.readU32();
    if (length == 0 || !in.canRead(length))
      return OdString();
    std::string text(reinterpret_cast<const char*>(compObj.data() + 32), length);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return OdString(text.c_str(), CP_ANSI_1252);
  }
  catch (const OdError&)
  {
    return OdString();
  }
}

bool heldBitmap(const std::vector<unsigned char>& data, size_t& size)
{
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
    return false;
  size = declaredBitmapSize(data, 0);
  return size != 0;
}

bool findOleBitmap(const std::vector<unsigned char>& data, size_t& offset, size_t& size)
{
  size_t start;
  if (signatureAt(data, 0))
    start = 8;
  else if (signatureAt(data, 22))
    start = 30;
  else
  {
    logMessage("OLE2Frame: Failed Magic Test");
    return false;
  }
  for (size_t i = start; i + 1 < data.size(); ++i)
  {
    if (data[i] != 'B' || data[i + 1] != 'M')
      continue;
    if (i + 6 > data.size())
      break;
    const size_t declared = declaredBitmapSize(data, i);
    if (declared == 0)
    {
      logMessage("OLE2Frame: Bitmap size does not fit the document");
      return false;
    }
    offset = i;
    size = declared;
    return true;
  }
  logMessage("OLE2Frame: Could Not find BMP File");
  return false;
}

bool ExSimpleView::drawOleFrame(const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  const bool debug = isDebugMode();
  if (debug)
    logMessage("Processing OLE Frame");
  OdGePoint3d c[4];
  if (!f.oleFrame(c))
  {
    if (debug)
      logMessage("Done with OLE Frame");
    return false;
  }
  const double width = std::fabs(c[1].x - c[2].x), height = std::fabs(c[1].y - c[2].y);
  if (width == 0.0 || height == 0.0 || !std::isfinite(width) || !std::isfinite(height))
  {
    logMessage("OLE Bitmap has Height and/or Width of zero");
    return true;
  }
  if (debug)
  {
    unsigned hw = 0, hh = 0;
    f.oleHimetricSize(hw, hh);
    logMessage("------------ OdDbOle2Frame ------------");
    logMessage("himetric size");
    logMessageInt("   Width", int(OdUInt16(hw)));
    logMessageInt("   Height", int(OdUInt16(hh)));
    logMessage("   position:");
    logMessageOdString("      upLeft", traceText(c[0]));
    logMessageOdString("      upRight", traceText(c[1]));
    logMessageOdString("      lowRight", traceText(c[3]));
    logMessageOdString("      lowLeft", traceText(c[2]));
    logMessageInt("   OLE Type", f.oleType());
    logMessageInt("   Quality", f.oleQuality());
  }
  // What cannot be taken apart is left to the frame's own drawing.
  auto toTail = [debug] {
    if (debug)
      logMessage("Done with OLE Frame");
    return false;
  };
  if (f.oleLinked())
    return toTail();
  const std::vector<unsigned char> data = f.oleDocument();
  if (data.empty())
    return toTail();
  const OdString userType = oleUserType(data);
  if (!userType.isEmpty())
    logMessageOdString("OLE Type", userType);
  if (device == nullptr)
    return toTail();
  size_t offset = 0, size = 0;
  if (heldBitmap(data, size))
  {
    // A static picture held as the bitmap itself (as the DGN import makes
    // them), not inside a compound document: shown like an embedded one.
    logMessage("Got Bitmap");
  }
  else if (!findOleBitmap(data, offset, size))
    return true;

  // Both files go beside the output: the drawing's own folder is not ours
  // to write into.
  std::string base = odStringToUtf8(device->GetOutputFileName());
  if (base.size() > 4)
    base.erase(base.size() - 4);
  const int n = ++imageFileCounter;
  const std::string bmp = base + "__" + std::to_string(n) + ".bmp";
  const std::string png = base + "__" + std::to_string(n) + ".png";
  // The bitmap is written, read back and removed: a name that leads to the
  // input is left alone, and the frame draws as itself.
  if (refusesInputFile(bmp) || refusesInputFile(png))
    return toTail();
  if (debug)
    logMessage("Create OLE Raster File");
  if (std::FILE* out = std::fopen(bmp.c_str(), "wb"))
  {
    if (debug)
      logMessage("Copy OLE Raster Data");
    const bool written = std::fwrite(data.data() + offset, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written)
      logMessage("Error Processing OLE Object");
  }
  else
    logMessage("Error Processing OLE Object"); // the conversion below then finds nothing to load
  if (debug)
    logMessage("Converter OLE Raster File to PNG");
  bool saved = false;
  installRasterMessageHandler();
  if (FIBITMAP* bitmap = loadRasterImage(bmp, 0))
  {
    saved = saveRasterImage(bitmap, png, 0, false);
    FreeImage_Unload(bitmap);
  }
  std::error_code ec;
  std::filesystem::remove(bmp, ec);
  if (!saved)
  {
    logMessageText("Error loading or converter raster file", bmp.c_str());
    return toTail();
  }
  if (debug)
    logMessage("PNG File Created from OLE Object");
  uint64_t pw = 0, ph = 0;
  if (!getRasterImageSize(png, pw, ph))
  {
    unsigned hw = 0, hh = 0;
    f.oleHimetricSize(hw, hh);
    pw = hw;
    ph = hh;
  }
  s.pendingImageFile = png;
  s.pendingImageWidth = long(pw);
  s.pendingImageHeight = long(ph);

  auto frame = makeTemp<TempPolyline>();
  frame->points = {c[0], c[1], c[3], c[2], c[0]};
  frame->colorIndex = f.colorIndex() == 256 ? f.layerColorIndex() : f.colorIndex();
  frame->layer = f.layerIdByName();
  // The outline carries the picture to the output in one piece: a dashed
  // layer must not cut it.
  frame->lineType = f.continuousLineTypeId();
  s.hatchPending = false;
  drawBase(frame.get());
  // An image the frame did not carry (clipped away) does not wait for the
  // next five points of another drawable.
  s.pendingImageFile.clear();
  return toTail();
}
