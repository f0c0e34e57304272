// Untrusted bytes as a raster attachment's own fields and as the fields of
// its components, the attachment placed in a model with them as children:
// its settings are asked for, some set, and the attachment scaled and
// moved. Every path must end without a crash, a hang or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "FuzzDgnFile.h"
#include "elements/DgElement.h"
#include "references/DgRasterComponentElements.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
struct Input
{
  const std::uint8_t* data;
  std::size_t size, at = 0;
  unsigned byte() { return at < size ? data[at++] : 0; }
  unsigned word() { return byte() | (byte() << 8); }
  OdDgByteArray take(std::size_t n)
  {
    n = std::min(n, size - at);
    OdDgByteArray out(data + at, data + at + n);
    at += n;
    return out;
  }
  bool done() const { return at >= size; }
};

// A new element of the class with its own fields replaced by `own`.
OdDgElementPtr withData(OdRxClass* cls, const OdDgByteArray& own)
{
  OdDgElementPtr made = OdDgElement::cast(cls->create().get());
  if (made.isNull())
    return made;
  try
  {
    return odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
  }
  catch (const OdError&)
  {
    return OdDgElementPtr();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  // A database of the input's own: the erased attachment stays in its model
  // until the database closes, and blocks an input leaves allocated make
  // libFuzzer scan the whole heap for leaks after it.
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  OdRxClass* const kinds[] = {OdDgRasterAttachmentComponentGeo::desc(),
                              OdDgRasterAttachmentComponentRender::desc(),
                              OdDgRasterAttachmentComponentClip::desc(),
                              OdDgRasterAttachmentComponentTransparency::desc(),
                              OdDgRasterAttachmentComponentRGBTransparency::desc(),
                              OdDgRasterAttachmentComponentMask::desc()};
  Input in{data, size};
  try
  {
    OdDgModel* model = db->models().front();
    OdDgElementPtr e = withData(OdDgRasterAttachmentHeader::desc(), in.take(in.byte()));
    OdSmartPtr<OdDgRasterAttachmentHeader> a(dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()));
    if (a.isNull())
      return 0;
    model->addElement(a.get());
    for (int parts = 0; !in.done() && parts < 16; ++parts)
    {
      OdRxClass* cls = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
      OdDgElementPtr c = withData(cls, in.take(in.word() & 0x7FF));
      if (c.isNull())
        continue;
      db->addElement(c.get(), 0, a->elementId());
      a->appendChildId(c->elementId());
    }
    const unsigned pick = in.byte();
    (void)a->getOrigin();
    (void)a->getExtentX();
    (void)a->getUVector();
    (void)a->getScanResolution();
    (void)a->getLevelA();
    (void)a->getOpacity();
    (void)a->getFormatVersion();
    for (OdUInt32 i = 0, n = std::min<OdUInt32>(a->getTransparencyCount(), 300); i <= n; ++i)
      (void)a->getTransparencyEntry(i);
    for (OdUInt32 i = 0, n = std::min<OdUInt32>(a->getRGBTransparencyCount(), 40); i <= n; ++i)
      (void)a->getRGBTransparencyEntry(i);
    for (OdUInt32 i = 0; i < a->getClipBoundaryCount(); ++i)
      (void)a->getClipBoundary(i);
    for (OdUInt32 i = 0; i < a->getClipMaskCount(); ++i)
      (void)a->getClipMask(i);
    if (pick & 1)
      a->setScanResolution(OdGePoint2d(1 + (pick >> 1), 300.5));
    if (pick & 2)
      a->setUVector(OdGeVector3d(pick, 1, 0));
    if (pick & 4)
      a->addTransparencyEntry({OdUInt8(pick), 0.5});
    if (pick & 8)
    {
      OdGePoint2dArray loop;
      for (unsigned i = 0; i < (pick & 7); ++i)
        loop.push_back(OdGePoint2d(i, pick));
      a->addClipMask(loop);
      a->removeClipBoundary(0);
    }
    if (pick & 16)
      a->scaleBy((pick & 32) != 0, 0.5 + pick);
    if (pick & 64)
      (void)a->transformBy(OdGeMatrix3d::rotation(pick / 100.0, OdGeVector3d::kZAxis));
    a->setLevelB(pick / 64.0 - 2.0);
    a->erase(true);
  }
  catch (const OdError&)
  {
  }
  return 0;
}
