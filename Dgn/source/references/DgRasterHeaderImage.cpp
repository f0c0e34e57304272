// Raster header pixels: the bitmap stream built from the components, the
// raster services that turn it into an image, and the components made
// from an image.
#include "references/DgRasterHeaderImage.h"

#include <algorithm>
#include <vector>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdGiRasterImageLayout.h"
#include "OdMemoryStream.h"
#include "OdRxDynamicLinker.h"
#include "OdRxRasterServices.h"
#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"

namespace
{
const OdDgRaster& rasterOf(const OdDgElement& header)
{
  const OdDgRaster* raster = dynamic_cast<const OdDgRaster*>(&header);
  if (!raster || header.getElementType() != 87)
    throw OdError(eNotThatKindOfClass);
  return *raster;
}

// One component's placement fields and data.
struct Stretch
{
  OdUInt32 xOffset = 0, yOffset = 0, pixelCount = 0;
  std::vector<OdUInt8> data;
};

// The raster components among the header's children, in child order.
std::vector<Stretch> stretchesOf(const OdDgElement& header)
{
  std::vector<Stretch> out;
  for (const OdDgElementPtr& child : odDgRasterComponentsOf(header))
  {
    const OdDgRaster& component = dynamic_cast<const OdDgRaster&>(*child.get());
    Stretch s;
    s.xOffset = component.getXOffset();
    s.yOffset = component.getYOffset();
    s.pixelCount = component.getPixelCount();
    s.data.resize(component.getDataSize());
    s.data.resize(component.copyData(s.data.data(), static_cast<OdUInt32>(s.data.size())));
    out.push_back(std::move(s));
  }
  return out;
}

// The image's size and the pixel rows being filled, bottom row first.
struct Canvas
{
  OdUInt32 width = 0, height = 0;
  bool horizontal = false;
  std::size_t rowSize = 0;
  std::vector<OdUInt8> bits;

  // Row and column of pixel i of a stretch, compared with the image as
  // 16-bit values; false outside the image.
  bool cell(const Stretch& s, OdUInt32 i, OdUInt32& row, OdUInt32& column) const
  {
    if (horizontal)
    {
      row = (s.yOffset + i / width) & 0xFFFF;
      column = (s.xOffset + i % width) & 0xFFFF;
    }
    else
    {
      row = (s.yOffset + i % height) & 0xFFFF;
      column = (s.xOffset + i / height) & 0xFFFF;
    }
    return row < height && column < width;
  }
  OdUInt8* line(OdUInt32 storedRow) { return bits.data() + std::size_t(storedRow) * rowSize; }
  void setBit(OdUInt32 storedRow, OdUInt32 column, OdUInt32 bit, bool on)
  {
    OdUInt8& b = line(storedRow)[column / 8];
    b = static_cast<OdUInt8>(on ? (b | (1u << bit)) : (b & ~(1u << bit)));
  }
};

// A bitonal pixel is painted (bit set, palette entry 1) for value 1, or
// for value 0 when inverted.
void fillBitmapPixels(Canvas& canvas, const std::vector<Stretch>& stretches, bool inverted)
{
  for (const Stretch& s : stretches)
  {
    const OdUInt64 n = std::min<OdUInt64>(s.pixelCount, OdUInt64(s.data.size()) * 8);
    for (OdUInt32 i = 0; i < n; ++i)
    {
      OdUInt32 r, c;
      if (!canvas.cell(s, i, r, c))
        continue;
      // The data hold pixel i at bit i mod 8 from the least significant
      // end; a bitmap row holds column c from the most significant end.
      // Copying bit positions as they are would mirror every byte and
      // lose the pixels of a row's last, partial byte.
      const bool value = ((s.data[i / 8] >> (i % 8)) & 1) != 0;
      if (canvas.horizontal)
        canvas.setBit(canvas.height - 1 - r, c, 7 - c % 8, value != inverted);
      else
      {
        const OdUInt32 flipped = canvas.width - 1 - c;
        canvas.setBit(r, flipped, 7 - flipped % 8, value != inverted);
      }
    }
  }
}

void fillRunLengthPixels(Canvas& canvas, const std::vector<Stretch>& stretches, bool inverted)
{
  for (const Stretch& s : stretches)
  {
    if (s.data.size() < 2)
      continue;
    OdUInt32 p = 0;
    bool value = false;
    // An odd last byte holds no run.
    OdByteReader runs(s.data.data(), s.data.size());
    while (runs.canRead(2))
    {
      const OdUInt32 length = runs.readU16();
      // The run is completed even past the pixel count: a stretch places
      // at most pixelCount + 65,535 pixels.
      for (OdUInt32 j = 0; j < length; ++j)
      {
        OdUInt32 r, c;
        if (canvas.cell(s, p + j, r, c))
          canvas.setBit(canvas.height - 1 - r, c, 7 - c % 8, value != inverted);
      }
      p += length;
      if (p >= s.pixelCount)
        break;
      value = !value;
    }
  }
}

void fillBytePixels(Canvas& canvas, const std::vector<Stretch>& stretches)
{
  for (const Stretch& s : stretches)
  {
    const OdUInt32 n = std::min<OdUInt32>(s.pixelCount, static_cast<OdUInt32>(s.data.size()));
    for (OdUInt32 i = 0; i < n; ++i)
    {
      OdUInt32 r, c;
      if (!canvas.cell(s, i, r, c))
        continue;
      const OdUInt8 v = static_cast<OdUInt8>(s.data[i] - 1);
      if (canvas.horizontal)
        canvas.line(canvas.height - 1 - r)[c] = v;
      else
        canvas.line(r)[canvas.width - 1 - c] = v;
    }
  }
}

void put16(OdStreamBuf& out, OdUInt32 v)
{
  out.putByte(OdUInt8(v));
  out.putByte(OdUInt8(v >> 8));
}
void put32(OdStreamBuf& out, OdUInt32 v)
{
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The file and info headers of an uncompressed bitmap of `depth` bits a
// pixel whose palette takes `paletteBytes`.
void writeHeaders(OdStreamBuf& out, const Canvas& canvas, OdUInt32 depth, OdUInt32 paletteBytes)
{
  const OdUInt32 pixelOffset = 54 + paletteBytes;
  const OdUInt32 imageSize = static_cast<OdUInt32>(canvas.bits.size());
  out.putByte('B');
  out.putByte('M');
  put32(out, imageSize + pixelOffset);
  put16(out, 0);
  put16(out, 0);
  put32(out, pixelOffset);
  put32(out, 40);
  put32(out, canvas.width);
  put32(out, canvas.height);
  put16(out, 1);
  put16(out, depth);
  put32(out, 0);
  put32(out, imageSize);
  put32(out, 0);
  put32(out, 0);
  put32(out, paletteBytes / 4);
  put32(out, 0);
}
} // namespace

OdStreamBufPtr odDgRasterImageStream(const OdDgElement& header, bool inverted)
{
  const OdDgRaster& raster = rasterOf(header);
  const OdUInt32 format = raster.getFormat();
  if (format != 1 && format != 2 && format != 9)
    return OdStreamBufPtr();
  Canvas canvas;
  canvas.width = raster.getXExtent();
  canvas.height = raster.getYExtent();
  canvas.horizontal = raster.getHorizontalData();
  if (canvas.width == 0 || canvas.height == 0 || OdUInt64(canvas.width) * canvas.height > kOdDgRasterMaxPixels)
    return OdStreamBufPtr();
  const bool bytes = format == 2;
  const OdUInt64 rowSize = bytes ? (OdUInt64(canvas.width) + 3) / 4 * 4 : ((OdUInt64(canvas.width) + 7) / 8 + 3) / 4 * 4;
  canvas.rowSize = static_cast<std::size_t>(rowSize);
  canvas.bits.assign(static_cast<std::size_t>(rowSize * canvas.height), 0);
  const std::vector<Stretch> stretches = stretchesOf(header);

  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (bytes)
  {
    writeHeaders(*stream, canvas, 8, 1024);
    const OdDgDatabase* database = header.database();
    for (OdUInt32 j = 0; j < 256; ++j)
    {
      const OdUInt32 rgb = OdDgColorTable::lookupRGB(database, j);
      stream->putByte(OdUInt8(rgb >> 16));
      stream->putByte(OdUInt8(rgb >> 8));
      stream->putByte(OdUInt8(rgb));
      stream->putByte(0);
    }
    fillBytePixels(canvas, stretches);
  }
  else
  {
    writeHeaders(*stream, canvas, 1, 8);
    put32(*stream, 0xFFFFFFFFu);
    put32(*stream, 0);
    if (format == 9)
      fillRunLengthPixels(canvas, stretches, inverted);
    else
      fillBitmapPixels(canvas, stretches, inverted);
  }
  stream->putBytes(canvas.bits.data(), canvas.bits.size());
  stream->rewind();
  return OdStreamBufPtr(stream.get());
}

std::shared_ptr<OdGiRasterImage> odDgRasterHeaderImage(const OdDgElement& header, bool inverted)
{
  const OdDgRaster& raster = rasterOf(header);
  if (!raster.isImageStale())
    return raster.cachedImage();
  raster.clearImageStale();
  const OdString name(kOdRxRasterServicesModuleName);
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(name, true);
  if (module.isNull())
    return raster.cachedImage();
  // The reference and then the load are given back on every way out.
  struct Unload
  {
    OdRxModulePtr& module;
    const OdString& name;
    ~Unload()
    {
      module.release();
      odrxDynamicLinker()->unloadModule(name);
    }
  } unload{module, name};
  OdRxRasterServices* services = dynamic_cast<OdRxRasterServices*>(module.get());
  if (!services)
    throw OdError(eNotThatKindOfClass);
  OdStreamBufPtr stream = odDgRasterImageStream(header, inverted);
  if (!stream.isNull())
    raster.setCachedImage(services->loadRasterImage(stream.get(), 0));
  return raster.cachedImage();
}

OdUInt32 odDgRasterExtractBits(OdUInt64 position, OdUInt32 count, const OdUInt8* bytes, std::size_t size)
{
  if (count < 1 || count > 8 || !bytes || position + count > OdUInt64(size) * 8)
    throw OdError(eInvalidIndex);
  OdUInt32 v = 0;
  for (OdUInt32 t = 0; t < count; ++t)
  {
    const OdUInt64 p = position + t;
    v |= ((bytes[p / 8] >> (p % 8)) & 1u) << t;
  }
  return v;
}

namespace
{
// The stored colour byte of a DGN colour index.
OdUInt8 storedColour(OdUInt32 index)
{
  return index == 255 ? 0 : static_cast<OdUInt8>(index + 1);
}

// A new component holding one row; `row` carries what every row takes from
// the header (read once for the whole image) and the row's own place and data.
void addRow(OdDgElement& header, const OdDgRaster::Row& row)
{
  OdDgRaster& raster = dynamic_cast<OdDgRaster&>(header);
  OdRxClass* cls = OdDgRasterComponent::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdDgElement* element = dynamic_cast<OdDgElement*>(made.get());
  OdDgRaster* part = dynamic_cast<OdDgRaster*>(made.get());
  if (!element || !part || !element->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  raster.addComponent(element);
  part->setRow(row);
}

// What every row takes from its header.
OdDgRaster::Row headerRow(const OdDgRaster& header, bool transparent)
{
  OdDgRaster::Row row;
  row.transparent = transparent;
  row.background = header.getBackgroundColor();
  row.foreground = header.getForegroundColor();
  row.format = header.getFormat();
  return row;
}
} // namespace

bool odDgSetRasterHeaderImage(OdDgElement& header, const OdGiRasterImage* image)
{
  OdDgRaster& raster = const_cast<OdDgRaster&>(rasterOf(header));
  header.assertWriteEnabled();
  if (!image)
    return false;
  OdDgDatabase* database = header.database();
  if (!database)
    return false;
  const OdUInt32 w = image->pixelWidth(), h = image->pixelHeight();
  // Sizes and pixel counts are 16-bit fields: a larger image is refused
  // before anything changes rather than stored cut.
  if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF)
    return false;

  // The database's palette, entry 255 the background of the header's model.
  std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(database);
  palette.resize(256, 0);
  const OdDgElementId modelId = header.getRootModelId();
  if (!modelId.isNull())
  {
    OdDgElementPtr model = modelId.openObject();
    if (!model.isNull() && model->isKindOf(OdDgModel::desc()))
      palette[255] = static_cast<const OdDgModel*>(model.get())->getBackgroundColor();
  }
  OdDgColorTable::correctPaletteForWhiteBackground(palette);
  const auto nearest = [&palette](OdUInt32 rgb) { return OdDgColorTable::findNearestIndex(palette, rgb); };

  // The image's palette entries matched to DGN colour indexes; an exact
  // background colour keeps index 0. An entry's first three bytes are its
  // colour: red first where the image's first channel starts a pixel,
  // else blue first.
  const OdGiRasterImageLayout::PixelFormat format = OdGiRasterImageLayout::pixelFormatOf(*image);
  std::vector<OdUInt32> map;
  // Only entries a pixel can index (at most 256) and that hold a colour
  // are kept, whatever count the image reports; a pixel past them is
  // refused below.
  const OdUInt32 n = OdGiRasterImageLayout::usablePaletteEntriesOf(*image);
  const OdUInt32 claimed = OdGiRasterImageLayout::paletteEntryCountOf(*image);
  const OdUInt32 paletteBytes = image->paletteDataSize();
  if (n != 0)
  {
    // Entries take the bytes the claimed count gives them, three when that
    // count leaves too few for a colour.
    const OdUInt32 claimedSize = paletteBytes / claimed;
    const OdUInt32 entrySize = claimedSize >= 3 ? claimedSize : 3;
    const bool redFirst = format.firstOffset == 0;
    std::vector<OdUInt8> entries(paletteBytes, 0);
    image->paletteData(entries.data());
    map.reserve(n);
    for (OdUInt32 j = 0; j < n; ++j)
    {
      const OdUInt8* b = entries.data() + std::size_t(j) * entrySize;
      const OdUInt32 c = redFirst ? (b[0] | (b[1] << 8) | (OdUInt32(b[2]) << 16))
                                  : (b[2] | (b[1] << 8) | (OdUInt32(b[0]) << 16));
      map.push_back(c == palette[0] ? 0 : nearest(c));
    }
  }

  // Every row is read and converted before the header changes: an image
  // that cannot be stored leaves the old picture as it was.
  const OdUInt32 depth = image->colorDepth();
  // Pixels of true colours lie as far apart as the pixel format says.
  const OdUInt32 bits = format.bitsPerPixel ? format.bitsPerPixel : depth;
  const OdUInt32 lineSize = image->scanLineSize();
  // A colour row shorter than its pixels at the colour depth is refused
  // before anything is read; a channel the pixel format places past the
  // end of a row is a bad index, raised when that pixel is read.
  const OdUInt8 offsets[3] = {format.firstOffset, format.secondOffset, format.thirdOffset};
  const OdUInt8 counts[3] = {format.firstCount, format.secondCount, format.thirdCount};
  if (depth != 1 && OdUInt64(lineSize) * 8 < OdUInt64(w) * depth)
    return false;
  std::vector<OdUInt8> line(lineSize);
  std::vector<std::vector<OdUInt8>> rows(h);
  for (OdUInt32 i = 0; i < h; ++i)
  {
    image->scanLines(line.data(), i, 1);
    if (depth == 1)
    {
      // Bitmap rows hold their first pixel in the top bit, bitonal data in
      // the lowest: each byte's bits are reversed, past the last pixel too.
      for (OdUInt8& b : line)
      {
        OdUInt8 reversed = 0;
        for (int t = 0; t < 8; ++t)
          reversed = static_cast<OdUInt8>(reversed | (((b >> t) & 1) << (7 - t)));
        b = reversed;
      }
      rows[i] = line;
      continue;
    }
    rows[i].resize(w);
    // Pixels lie `depth` bits apart whether or not the row is padded past
    // its last pixel (a width taken from the padded row would read the
    // pixels of padded rows from the wrong bits).
    for (OdUInt32 x = 0; x < w; ++x)
    {
      const OdUInt64 p = OdUInt64(x) * depth;
      OdUInt32 ch;
      if (!map.empty())
      {
        // Pixels narrower than a byte fill it from its top bit, as in every
        // device-independent bitmap (least significant first would swap
        // the pixels of each byte).
        OdUInt32 v;
        if (depth < 8)
          v = (line[p / 8] >> (8 - depth - p % 8)) & ((1u << depth) - 1);
        else
          v = odDgRasterExtractBits(p, 8, line.data(), lineSize);
        if (v >= map.size())
          throw OdError(eInvalidIndex);
        ch = map[v];
      }
      else
      {
        // Each channel as its low eight bits, not rescaled; a channel of
        // no bits is 0.
        const OdUInt64 start = OdUInt64(x) * bits;
        OdUInt32 c = 0;
        for (int k = 0; k < 3; ++k)
          if (counts[k])
            c |= odDgRasterExtractBits(start + offsets[k], std::min<OdUInt32>(counts[k], 8), line.data(), lineSize)
                 << (8 * k);
        ch = nearest(c);
      }
      rows[i][x] = storedColour(ch);
    }
  }

  // The old components go, whatever their class.
  const std::vector<OdDgElementId> old = header.childIds();
  for (const OdDgElementId& id : old)
  {
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    const OdDgOpenMode mode = child->openMode();
    child->setOpenMode(kDgForWrite);
    child->erase(true);
    child->setOpenMode(mode);
  }
  raster.setXExtent(static_cast<OdUInt16>(w));
  raster.setYExtent(static_cast<OdUInt16>(h));
  raster.setHorizontalData(true);
  if (depth == 1)
  {
    raster.setFormat(1);
    if (map.size() >= 2)
    {
      raster.setBackgroundColor(storedColour(map[1]));
      raster.setForegroundColor(storedColour(map[0]));
    }
    OdDgRaster::Row row = headerRow(raster, false);
    row.pixelCount = static_cast<OdUInt16>(w);
    for (OdUInt32 k = 0; k < h; ++k)
    {
      row.yOffset = static_cast<OdUInt16>(h - 1 - k);
      row.bytes = rows[k].data();
      row.size = lineSize;
      addRow(header, row);
    }
    return true;
  }

  raster.setFormat(2);
  raster.setColorFlag(true);
  OdDgRaster::Row row = headerRow(raster, true);
  row.pixelCount = static_cast<OdUInt16>(w);
  row.size = w;
  for (OdUInt32 i = 0; i < h; ++i)
  {
    row.yOffset = static_cast<OdUInt16>(h - 1 - i);
    row.bytes = rows[i].data();
    addRow(header, row);
  }
  return true;
}
