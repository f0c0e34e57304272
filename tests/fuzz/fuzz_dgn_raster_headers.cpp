// Untrusted bytes as the fields and components of a raster header: the
// bitmap stream is built, the image decoded, drawn and encoded again.
// Every path must end without a crash, a hang or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "OdError.h"
#include "OdGiWorldDrawDummy.h"
#include "FuzzDgnFile.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterHeaderElements.h"
#include "references/DgRasterHeaderImage.h"

namespace
{
struct Input
{
  const std::uint8_t* data;
  std::size_t size, at = 0;
  unsigned byte() { return at < size ? data[at++] : 0; }
  unsigned word() { return byte() | (byte() << 8); }
  bool done() const { return at >= size; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  // A database of the input's own: the erased header stays in its model
  // until the database closes, and blocks an input leaves allocated make
  // libFuzzer scan the whole heap for leaks after it.
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  Input in{data, size};
  try
  {
    OdSmartPtr<OdDgRasterHeader2d> header = OdDgRasterHeader2d::createObject();
    db->models().front()->addElement(header.get());
    header->setFormat(in.byte());
    // Up to 1023 pixels a row and 63 rows: the size limits have tests of
    // their own, images of millions of pixels would spend the run decoding,
    // and every row of an image set on the header becomes an element of its
    // own, written three times over (more rows take the same code).
    header->setXExtent(static_cast<OdUInt16>(in.word() & 0x3FF));
    header->setYExtent(static_cast<OdUInt16>(in.word() & 0x3F));
    const unsigned flags = in.byte();
    header->setHorizontalData((flags & 1) != 0);
    header->setTransparent((flags & 2) != 0);
    header->setPositive((flags & 4) != 0);
    header->setScale(1.0);
    for (int parts = 0; !in.done() && parts < 64; ++parts)
    {
      OdSmartPtr<OdDgRasterComponent> part = OdDgRasterComponent::createObject();
      part->setXOffset(static_cast<OdUInt16>(in.word()));
      part->setYOffset(static_cast<OdUInt16>(in.word()));
      part->setPixelCount(static_cast<OdUInt16>(in.word()));
      const std::size_t n = std::min<std::size_t>(in.word(), in.size - in.at);
      part->setData(in.data + in.at, static_cast<OdUInt32>(n));
      in.at += n;
      header->add(part.get());
    }
    (void)odDgRasterImageStream(*header, (flags & 8) != 0);
    std::shared_ptr<OdGiRasterImage> image = header->getRasterImage((flags & 8) != 0);
    OdUInt32 total = 0;
    (void)header->getRasterData(nullptr, 0, &total, flags >> 4);
    OdGiWorldDraw_Dummy draw;
    (void)header->worldDraw(&draw);
    if (image)
      (void)header->setRasterImage(image.get());
    header->erase(true);
  }
  catch (const OdError&)
  {
  }
  return 0;
}
