// Any bytes as the two property-set streams of a DGN database and as fields
// of a record read through the byte filer. A stream is refused or read; what
// is read is written and must read back the same, and the readers of the
// typed accessors must cope with whatever the stream held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "storage/DgFiler.h"
#include "database/DgSummaryInformation.h"
#include "OdError.h"
#include "OdFlatMemStream.h"

namespace
{
void summary(const OdDgByteArray& bytes)
{
  OdDgSummaryInformation si;
  if (!si.readStream(bytes))
    return;
  (void)si.getTitle();
  (void)si.getCreatedTime();
  (void)si.getTotalEditingTime();
  (void)si.getThumbnailBitmap();
  const OdPropertyMap before = si.properties();
  OdDgByteArray written;
  si.writeStream(written);
  OdDgSummaryInformation again;
  if (!again.readStream(written))
    std::abort();
  // Everything but the save time (written anew) must come back.
  OdPropertyMap a = before, b = again.properties();
  a.erase(13);
  b.erase(13);
  if (!(a == b))
    std::abort();
}

void documentSummary(const OdDgByteArray& bytes)
{
  OdDgDocumentSummaryInformation dsi;
  if (!dsi.readStream(bytes))
    return;
  (void)dsi.getCompany();
  for (const OdNamedProperty& p : dsi.userDefinedProperties())
    (void)dsi.userDefinedText(p.name);
  OdDgByteArray written;
  dsi.writeStream(written);
  OdDgDocumentSummaryInformation again;
  if (!again.readStream(written) || !(again.properties() == dsi.properties()))
    std::abort();
}

void filer(const std::uint8_t* data, std::size_t size)
{
  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(static_cast<const void*>(data), size);
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(stream.get(), nullptr);
  try
  {
    while (f->tell() < f->length())
    {
      switch (f->readInt8() & 7)
      {
      case 0:
        (void)f->readWideString(f->readInt32());
        break;
      case 1:
        (void)f->readNarrowString(f->readInt32());
        break;
      case 2:
        (void)f->readQuaternion();
        break;
      case 3:
        (void)f->readPoint3d();
        break;
      case 4:
        (void)f->readId();
        break;
      default:
        (void)f->readDouble();
        break;
      }
    }
  }
  catch (const OdError&)
  {
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const OdDgByteArray bytes(data, data + size);
  summary(bytes);
  documentSummary(bytes);
  filer(data, size);
  return 0;
}
