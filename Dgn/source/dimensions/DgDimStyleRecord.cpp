/*
 * Holds a dimension style as its raw record bytes, together with values derived from them: the
 * table's entry id and four held units. readRecord lets the base class take the bytes first and
 * derives both from the block. The word accessors reach single fields through blockU32 and
 * setBlockU32, at positions counted from the end of the header. Scaling goes through a CDGDimStyle
 * loaded from the record and stored back. Patching the block leaves the derived values as they
 * were; setEntryId is the one setter here that updates its copy too.
 */
#include "elements/DgElement.h"

#include <algorithm>

#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "OdByteWriter.h"
#include "record/DgDimStyleFields.h"
#include "linkages/DgMeasureUnit.h"

namespace
{
constexpr std::size_t kBlockAt = OdDgRecord::kHeaderSize;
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
  // All sixteen flags are cleared before the saved ones are set, since setting alone would leave
  // on whatever the read turned on.
  setRecordFlags(0xFFFF, false);
  setRecordFlags(flags, true);
  // A new style measures in metre and millimetre whatever its blocks say;
  // the read above took the blocks.
  const OdUInt32 standard[4] = {20, 40, 20, 40};
  for (std::size_t i = 0; i < 4; ++i)
    initStandardUnitDefinition(m_heldUnits[i], standard[i]);
}

const UnitDefinition& OdDgDimStyleTableRecord::heldUnit(int which) const
{
  if (which < 0 || which >= OdDgDimStyleFields::kUnitBlockCount)
    throw OdError(eInvalidIndex);
  return m_heldUnits[static_cast<std::size_t>(which)];
}

int OdDgDimStyleTableRecord::toolTemplateIndex(OdUInt32 typeCode)
{
  return OdDgDimStyleFields::toolTemplateSlot(typeCode);
}

OdDgByteArray OdDgDimStyleTableRecord::defaultStyleData() { return OdDgDimStyleFields::defaultBody(); }

OdDgByteArray OdDgDimStyleTableRecord::newRecordBytes() { return OdDgDimStyleFields::newRecord(); }

OdDgByteArray OdDgDimStyleTableRecord::getStyleData() const
{
  OdDgByteArray data = ownData();
  // The resize works both ways: longer data is cut to the block, shorter data is filled up with
  // zeros.
  data.resize(kStyleDataSize, 0);
  return data;
}

OdUInt32 OdDgDimStyleTableRecord::blockU32(std::size_t at) const
{
  const OdDgByteArray& r = recordBytes();
  // The reader ends where the linkages start, so a short block never gives linkage bytes as a
  // field.
  const OdByteReader fields(r.data(), static_cast<std::size_t>(std::min<OdUInt64>(r.size(), header().attributeStart())));
  const std::size_t field = kBlockAt + at;
  // The position is compared before the subtraction, which is unsigned and would wrap. With 100
  // bytes and a field at 98, two bytes are left and the answer is 0.
  if (field > fields.size() || fields.size() - field < 4)
    return 0;
  return fields.u32At(field);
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
  // The throw comes before the member changes, so a failed patch leaves the block and the table's
  // entry id in agreement.
  if (setBlockU32(kEntryIdAt, entryId) != eOk)
    throw OdError(eInvalidInput, OdString("The dimension style record is too short to hold an entry id"));
  m_tableEntryId = entryId;
}

void OdDgDimStyleTableRecord::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgTableRecord::readRecord(key, record, size);
  m_tableEntryId = blockU32(kEntryIdAt);
  // A read takes its units from the stored blocks; a record too short for
  // them keeps the units it had.
  const OdDgByteArray& r = recordBytes();
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(r.size(), header().attributeStart()));
  for (int i = 0; i < OdDgDimStyleFields::kUnitBlockCount; ++i)
  {
    const std::size_t at = kBlockAt + OdDgDimStyleFields::kUnitBlocksAt +
                           static_cast<std::size_t>(i) * OdDgDimStyleFields::kUnitBlockSize;
    // The blocks lie one after another, so the first that does not fit ends the loop; those before
    // it are already taken over.
    if (at > end || end - at < OdDgDimStyleFields::kUnitBlockSize)
      break;
    OdByteReader reader(r.data() + at, OdDgDimStyleFields::kUnitBlockSize);
    OdDgDimStyleFields::UnitBlock block;
    block.read(reader);
    UnitDefinition& unit = m_heldUnits[static_cast<std::size_t>(i)];
    unit.base = block.base();
    unit.system = block.system();
    unit.numerator = block.numerator;
    unit.denominator = block.denominator;
    unit.label = OdString();
  }
}

void OdDgDimStyleTableRecord::copyRecordFrom(const OdDgElement& other)
{
  OdDgTableRecord::copyRecordFrom(other);
  const OdDgDimStyleTableRecord* style = dynamic_cast<const OdDgDimStyleTableRecord*>(&other);
  // The source's table entry id can differ from the one in its block, so it is copied; only
  // another kind of element falls back to the block.
  m_tableEntryId = style ? style->m_tableEntryId : blockU32(kEntryIdAt);
  if (style)
    m_heldUnits = style->m_heldUnits;
}

OdUInt32 OdDgDimStyleTableRecord::getTextStyleEntryId() const
{
  return blockU32(kTextStyleEntryIdAt);
}

OdUInt32 OdDgDimStyleTableRecord::getToolTemplate(OdUInt32 typeCode) const
{
  // Each template word takes four bytes: index 21 lies 84 bytes after the first.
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
  OdDgDimStyleFields::Body body;
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(body.size()), body.begin());
  const OdDgDimStyleFields::UnitBlock block = OdDgDimStyleFields::unitBlock(body, which);
  codes = block.codes;
  // The denominator is stored before the numerator, hence this order.
  first = block.denominator;
  second = block.numerator;
}

void OdDgDimStyleTableRecord::scaleProperties(double factor)
{
  if (holdsDataBlock())
  {
    assertWriteEnabled();
    // This is a separate copy: the scaled values reach the record only through storeInto.
    CDGDimStyle style = values();
    style.scaleBy(factor);
    const OdResult stored = style.storeInto(*this);
    if (stored != eOk)
      throw OdError(stored, OdString("The dimension style could not be stored back into its record"));
  }
  OdDgTableRecord::scaleProperties(factor);
}
