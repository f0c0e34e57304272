#include "elements/DgElement.h"

#include <algorithm>
#include <cstring>

#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "OdByteWriter.h"

namespace
{
void putU16(OdDgByteArray& b, std::size_t at, OdUInt16 v)
{
  OdByteWriter(b.data(), b.size()).u16At(at, v);
}
void putU32(OdDgByteArray& b, std::size_t at, OdUInt32 v)
{
  OdByteWriter(b.data(), b.size()).u32At(at, v);
}
void putDouble(OdDgByteArray& b, std::size_t at, double v)
{
  OdByteWriter(b.data(), b.size()).doubleAt(at, v);
}

constexpr std::size_t kBlockAt = OdDgRecord::kHeaderSize;

// The template word a new style gives each kind: the common template
// (bits 3-5 and 6-8 at 1, bits 22 and 23 set) with the kind's own changes.
struct KindTemplate
{
  OdUInt32 code;
  OdUInt32 word;
};
const KindTemplate kDefaultTemplates[] = {
  {1, 0xC00048},  {2, 0xC00090},  {3, 0xC00043},  {4, 0xC08048},  {5, 0xC00048},  {6, 0xC00048},
  {7, 0xC08048},  {8, 0xC08048},  {9, 0xC08048},  {10, 0xC08048}, {11, 0xC02048}, {17, 0xC0204A},
  {12, 0xC0124B}, {18, 0xC0124B}, {13, 0xC01249}, {14, 0xC01249}, {15, 0xC00048}, {16, 0xC00048},
  {19, 0xC00000}, {52, 0xC00000}, {53, 0xC00000},
};
} // namespace

OdDgDimStyleTableRecord::OdDgDimStyleTableRecord()
{
  initNewRecord(95, 5, false);
  // A new style is a new record, not one read: the read below keeps its
  // record state.
  const OdUInt16 flags = recordFlags();
  const OdDgByteArray r = newRecordBytes();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 5);
  readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  setRecordFlags(0xFFFF, false);
  setRecordFlags(flags, true);
}

int OdDgDimStyleTableRecord::toolTemplateIndex(OdUInt32 typeCode)
{
  if (typeCode >= 1 && typeCode <= 11)
    return static_cast<int>(typeCode) - 1;
  switch (typeCode)
  {
  case 17: return 11;
  case 12: return 12;
  case 18: return 13;
  case 13: return 14;
  case 14: return 15;
  case 15: return 16;
  case 16: return 17;
  case 19: return 18;
  case 50:
  case 51: return 9;
  case 52: return 19;
  case 53: return 20;
  default: return 21;
  }
}

OdDgByteArray OdDgDimStyleTableRecord::defaultStyleData()
{
  OdDgByteArray b(kStyleDataSize, 0);
  putU32(b, 40, 0x8888);            // primary and secondary accuracy codes
  putU32(b, 48, 0xD0);
  putDouble(b, 80, 1.0);            // text height
  putDouble(b, 112, 1.0);           // first tolerance factor
  putDouble(b, 120, 0.5);           // witness line offset
  putDouble(b, 128, 0.5);           // witness line extension
  putDouble(b, 136, 1.0);           // scale factor
  putDouble(b, 144, 3.5);           // minimum leader
  putU32(b, 152, 0x60100008);
  for (const KindTemplate& k : kDefaultTemplates)
    putU32(b, kToolTemplatesAt + 4 * static_cast<std::size_t>(toolTemplateIndex(k.code)), k.word);
  putU16(b, 272, 1);
  putDouble(b, 328, 0.5);           // text lift
  putDouble(b, 336, 0.5);           // text margin
  putDouble(b, 352, 0.5);
  putDouble(b, 360, 0.5);
  putDouble(b, 368, 0.5);           // terminator height
  putDouble(b, 376, 1.0);           // terminator width
  putDouble(b, 384, 1.0);           // text width
  putU32(b, 392, 0x2000);
  putU32(b, 428, 0x8);
  putU32(b, 452, 0x880000);         // accuracy codes of the alternate formats
  putU32(b, 464, 0x880000);
  for (int i = 0; i < 4; ++i)
  {
    // Metric units, 1/1; their labels (string linkages) stay empty.
    const std::size_t at = kUnitBlocksAt + kUnitBlockSize * static_cast<std::size_t>(i);
    putU32(b, at, 0x11);
    putDouble(b, at + 8, 1.0);
    putDouble(b, at + 16, 1.0);
  }
  return b;
}

OdDgByteArray OdDgDimStyleTableRecord::newRecordBytes()
{
  const std::size_t size = kBlockAt + kStyleDataSize;
  OdDgByteArray r(size, 0);
  putU16(r, 4, 95);
  // The header flags dimension styles carry in files.
  putU16(r, 6, 0x4440);
  putU32(r, 8, static_cast<OdUInt32>((size - 4) / 2));
  putU32(r, 12, static_cast<OdUInt32>((size - 4) / 2));
  putU32(r, 16, 5);
  const OdDgByteArray block = defaultStyleData();
  std::copy(block.begin(), block.end(), r.begin() + static_cast<std::ptrdiff_t>(kBlockAt));
  return r;
}

OdDgByteArray OdDgDimStyleTableRecord::getStyleData() const
{
  OdDgByteArray data = ownData();
  data.resize(kStyleDataSize, 0);
  return data;
}

OdUInt32 OdDgDimStyleTableRecord::blockU32(std::size_t at) const
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t fieldsEnd = static_cast<std::size_t>(std::min<OdUInt64>(r.size(), header().attributeStart()));
  if (kBlockAt + at + 4 > fieldsEnd)
    return 0;
  OdByteReader reader(r.data() + kBlockAt + at, 4);
  return reader.readU32();
}

OdResult OdDgDimStyleTableRecord::setBlockU32(std::size_t at, OdUInt32 value)
{
  assertWriteEnabled();
  OdUInt8 bytes[4];
  OdByteWriter(bytes, sizeof bytes).u32At(0, value);
  return patchRecord(kBlockAt + at, bytes, 4) ? eOk : eInvalidInput;
}

OdUInt32 OdDgDimStyleTableRecord::getEntryId() const
{
  return blockU32(kEntryIdAt);
}

void OdDgDimStyleTableRecord::setEntryId(OdUInt32 entryId)
{
  if (setBlockU32(kEntryIdAt, entryId) != eOk)
    throw OdError(eInvalidInput, OdString("The dimension style record is too short to hold an entry id"));
}

OdUInt32 OdDgDimStyleTableRecord::getTextStyleEntryId() const
{
  return blockU32(kTextStyleEntryIdAt);
}

OdResult OdDgDimStyleTableRecord::setTextStyleEntryId(OdUInt32 entryId)
{
  return setBlockU32(kTextStyleEntryIdAt, entryId);
}

OdUInt32 OdDgDimStyleTableRecord::getToolTemplate(OdUInt32 typeCode) const
{
  return blockU32(kToolTemplatesAt + 4 * static_cast<std::size_t>(toolTemplateIndex(typeCode)));
}

OdResult OdDgDimStyleTableRecord::setToolTemplate(OdUInt32 typeCode, OdUInt32 word)
{
  return setBlockU32(kToolTemplatesAt + 4 * static_cast<std::size_t>(toolTemplateIndex(typeCode)), word);
}

void OdDgDimStyleTableRecord::getUnitBlock(int which, OdUInt32& codes, double& first, double& second) const
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  const OdDgByteArray data = getStyleData();
  OdByteReader reader(data.data() + kUnitBlocksAt + kUnitBlockSize * static_cast<std::size_t>(which), kUnitBlockSize);
  codes = reader.readU32();
  reader.readU32();
  first = reader.readDouble();
  second = reader.readDouble();
}
