// The cell family's small records from untrusted bytes: the first byte
// picks a target. Pattern blocks are read and written (a block written
// from a read pattern must read back to the same bytes); matrix header
// records are read from an element's record and written again; annotation
// cells load their scale from X-attribute bytes and draw nothing but
// finite numbers; HSV conversions take any doubles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "cells/DgMatrixHeader.h"
#include "module/DgModule.h"
#include "linkages/DgPatternCodec.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgAnnotationCells.h"
#include "geometry/DgMatrixElements.h"

namespace
{
void patternBlock(const uint8_t* data, size_t size)
{
  // A whole pattern linkage around the bytes, sized as files size them.
  std::vector<OdUInt8> whole(4, 0);
  whole.insert(whole.end(), data, data + size);
  whole.resize((whole.size() + 7) & ~std::size_t(7), 0);
  if (whole.size() > 512)
    return;
  const OdUInt16 word = static_cast<OdUInt16>(0x1000 | (whole.size() / 2 - 1));
  whole[0] = static_cast<OdUInt8>(word);
  whole[1] = static_cast<OdUInt8>(word >> 8);
  whole[2] = 0x28;
  whole[3] = 0x7D;
  OdDgHatchPatternEntry entry;
  if (!odDgPatternKindsCodec().read(whole.data(), whole.size(), entry))
    return;
  const OdDgHatchPattern* p = dynamic_cast<const OdDgHatchPattern*>(entry.pattern.get());
  const OdDgHatchPatternValues* v = p ? odDgPatternValues(p) : nullptr;
  if (!v)
    __builtin_trap();
  OdDgLinkageBytes once;
  v->writeLinkageData(once);
  if (once.size() < 4 || once.size() > whole.size() + 64)
    return;
  std::vector<OdUInt8> again(4, 0);
  again.insert(again.end(), once.begin(), once.end());
  again.resize((again.size() + 7) & ~std::size_t(7), 0);
  if (again.size() > 512)
    return;
  const OdUInt16 w2 = static_cast<OdUInt16>(0x1000 | (again.size() / 2 - 1));
  again[0] = static_cast<OdUInt8>(w2);
  again[1] = static_cast<OdUInt8>(w2 >> 8);
  again[2] = 0x28;
  again[3] = 0x7D;
  OdDgHatchPatternEntry second;
  if (!odDgPatternKindsCodec().read(again.data(), again.size(), second))
    __builtin_trap();
  OdDgLinkageBytes twice;
  odDgPatternValues(dynamic_cast<const OdDgHatchPattern*>(second.pattern.get()))->writeLinkageData(twice);
  if (twice != once)
    __builtin_trap();
}

void matrixHeader(const uint8_t* data, size_t size)
{
  OdSmartPtr<OdDgMatrixHeader> h = OdRxObjectImpl<OdDgMatrixHeader>::createObject();
  OdDgByteArray record;
  h->writeRecord(record);
  // The fuzzer's bytes over the fields, the record's length kept.
  for (size_t i = 0; i < size && 40 + i < record.size(); ++i)
    record[40 + i] = data[i];
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  try
  {
    h->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  }
  catch (const OdError&)
  {
    return;
  }
  EMatrixHeader fields;
  if (!EMatrixHeader::fromElement(*h, fields))
    return;
  const std::vector<OdUInt8> bytes = fields.toBytes();
  if (bytes.size() != 92 || !std::equal(bytes.begin(), bytes.end(), record.begin() + 40))
    __builtin_trap();
  h->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)));
  odDgMatrixHeaderApplyUnitScale(*h, 2.0);
}

void annotationScale(const uint8_t* data, size_t size)
{
  OdSmartPtr<OdDgAnnotationCellHeader2d> cell = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
  try
  {
    cell->addXAttribute(0x57020000, 1, OdDgByteArray(data, data + size));
  }
  catch (const OdError&)
  {
    return;
  }
  const double scale = cell->getAnnotationScale();
  if (size >= 8 && !std::isfinite(scale))
    __builtin_trap();
  cell->isAnnotative();
  cell->setAnnotationScale(size > 0 ? data[0] / 16.0 : 0.0);
}

void hsv(const uint8_t* data, size_t size)
{
  double v[3] = {};
  std::memcpy(v, data, std::min(size, sizeof v));
  if (odDgHsvToRgb(v) & 0xFF000000u)
    __builtin_trap();
  OdUInt32 rgb = 0;
  std::memcpy(&rgb, data, std::min(size, sizeof rgb));
  double out[3];
  odDgRgbToHsv(out, rgb);
  if (!(out[0] >= 0.0 && out[0] < 360.0 && out[1] >= 0.0 && out[1] <= 1.0 && out[2] >= 0.0 && out[2] <= 1.0))
    __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  if (size < 1)
    return 0;
  switch (data[0] % 4)
  {
  case 0:
    patternBlock(data + 1, size - 1);
    break;
  case 1:
    matrixHeader(data + 1, size - 1);
    break;
  case 2:
    annotationScale(data + 1, size - 1);
    break;
  default:
    hsv(data + 1, size - 1);
    break;
  }
  return 0;
}
