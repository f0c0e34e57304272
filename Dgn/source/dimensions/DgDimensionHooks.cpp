#include "dimensions/DgDimensionHooks.h"

#include "dimensions/DgDimensionCheckWord.h"
#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimOptions.h"
#include "OdByteReader.h"
#include "record/DgDimensionFields.h"

#include <algorithm>

namespace
{
// The linkage area of a record of `size` bytes whose header gives the
// attribute offset `attributeOffset` (in words after the first four bytes).
std::size_t linkageAreaSize(std::size_t size, OdUInt64 attributeOffset)
{
  const OdUInt64 fieldsEnd = 2ull * attributeOffset + 4ull;
  return fieldsEnd < size ? static_cast<std::size_t>(size - fieldsEnd) : 0u;
}
// Where the fields before the linkages end, by the header's attribute offset.
OdUInt64 linkageFieldsEnd(const OdDgElementHeader& header) { return 2ull * header.attributeOffset + 4ull; }
} // namespace

void odDgNoteDimensionCheckWord(OdDgElement* element, const OdUInt8* record, std::size_t size, OdUInt64 attributeOffset)
{
  OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(element);
  if (!dimension)
    return;
  const std::size_t linkages = linkageAreaSize(size, attributeOffset);
  OdUInt16 sum = 0;
  if (!EDimension::computeProxyCellChecksum(record, size, linkages, sum))
    return;
  // The proxy cell option holds the word; a proxy cell block the record
  // kept as raw bytes (its size not the option's) is compared where the
  // word sits in it.
  if (!dimension->kindRecord().getOption(OdDgDimOption::kProxyCell).isNull())
  {
    dimension->checkProxyCellChecksum(sum);
    return;
  }
  const std::size_t at = odDgDimensionCheckWordAt(record, size, linkages);
  dimension->setCheckWordMatch(at && OdByteReader(record, size).u16At(at) == sum);
}

void odDgRefreshDimensionCheckWord(const OdDgElement& element, OdDgByteArray& record)
{
  const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(&element);
  if (!dimension || !dimension->hasCheckWordMatch() || record.size() < OdDgRecord::kHeaderSize)
    return;
  OdDgElementHeader header;
  {
    OdByteReader reader(record.data(), record.size());
    header.read(reader);
  }
  if (header.type != 33 || header.recordSize() != record.size())
    return;
  const std::size_t linkages = linkageAreaSize(record.size(), header.attributeOffset);
  OdUInt16 sum = 0;
  if (EDimension::computeProxyCellChecksum(record.data(), record.size(), linkages, sum))
    EDimension::patchProxyCellChecksum(record.data(), record.size(), linkages, sum);
}

void odDgClearDimensionWorkingBit(const OdDgElement& element, OdDgByteArray& record)
{
  const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(&element);
  if (!dimension || !element.isChangedSinceLoad() || record.size() < OdDgRecord::kHeaderSize)
    return;
  OdDgElementHeader header;
  {
    OdByteReader reader(record.data(), record.size());
    header.read(reader);
  }
  const std::size_t topByte = kDgDimensionOwnDataAt + OdDgDimensionFields::kDimFlagsAt + 3;
  const std::size_t fieldsEnd = static_cast<std::size_t>(std::min<OdUInt64>(record.size(), linkageFieldsEnd(header)));
  if (header.type != 33 || header.recordSize() != record.size() ||
      fieldsEnd < kDgDimensionOwnDataAt + OdDgDimensionFields::kFixedSize)
    return;
  record[topByte] = static_cast<OdUInt8>(record[topByte] & 0x7Fu);
}

void odDgRegisterDimensionHooks(OdDgElementTypeTable& table)
{
  OdDgKindHooks hooks;
  hooks.recordRead = [](OdDgElement& element, const OdUInt8* record, std::size_t size, OdUInt64 attributeOffset) {
    odDgNoteDimensionCheckWord(&element, record, size, attributeOffset);
  };
  hooks.recordWritten = [](const OdDgElement& element, OdDgByteArray& record) {
    // The flag word is part of what the check word sums.
    odDgClearDimensionWorkingBit(element, record);
    odDgRefreshDimensionCheckWord(element, record);
  };
  table.registerKindHooks(33, hooks);
}
