// Any bytes as a reference attachment record (the type forced to 100): its
// fixed part reads or is refused whole, reads again equal from what it
// writes, its colour adjustment stays within its ranges, and the in-place
// changes touch only a record that holds its fixed part. The same bytes
// as a reference order element (type 66, level field 33) give no more
// handles than the record holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/DgDatabase.h"
#include "models/DgDisplayArray.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceRecord.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  std::vector<OdUInt8> bytes(data, data + size);
  if (bytes.size() >= 6)
  {
    const OdInt16 type = 100;
    std::memcpy(bytes.data() + 4, &type, 2);
  }
  try
  {
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdDgElementPtr e = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
    e->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    OdDgReferenceAttachment ref(*e);
    const OdDgReferenceAttachment::ColorAdjustment a = ref.getColorAdjustment();
    if (!(a.brightness >= 0 && a.brightness <= 100 && a.saturation >= 0 && a.saturation <= 100 && a.hue >= 0 &&
          a.hue <= 360))
      __builtin_trap();
    if (ref.isValid())
    {
      std::vector<OdUInt8> fixed;
      ref.fields().write(fixed);
      if (fixed.size() != OdDgReferenceFields::kFixedSize + 16 * ref.getClipPointCount())
        __builtin_trap();
      if (!odDgReferenceSetNestingDepth(*e, 3) || OdDgReferenceAttachment(*e).getNestingDepth() != 3)
        __builtin_trap();
    }
    odDgReferenceNewLevelsShown(*e);
    odDgReferenceIsAttachmentClipped(*e);
    odDgReferenceSetColorAdjustment(*e, a);
  }
  catch (const OdError&)
  {
  }
  if (bytes.size() >= 20)
  {
    const OdInt16 type = 66;
    const OdUInt32 level = 33;
    std::memcpy(bytes.data() + 4, &type, 2);
    std::memcpy(bytes.data() + 16, &level, 4);
  }
  try
  {
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdDgElementPtr e = OdDgElement::cast(OdDgReferenceOrder::desc()->create().get());
    e->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    std::vector<OdUInt64> handles;
    if (odDgReadReferenceOrder(*e, handles) && handles.size() * 8 > bytes.size())
      __builtin_trap();
  }
  catch (const OdError&)
  {
  }
  return 0;
}
