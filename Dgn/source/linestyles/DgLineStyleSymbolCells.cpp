// The cells that carry the geometry of point symbols: named by handle in
// the file, or built once per symbol from the element records the symbol
// keeps, and cached with the database's line-style definition table.
#include "linestyles/DgLineStyleSymbolCells.h"

#include "database/DgV7Module.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "rsc/DgLineStyleResources.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "linestyles/DgLineStyleRecord.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr std::size_t kHeaderSize = 36;
constexpr OdUInt16 kDisplayBlockFlag = 0x1000;

// Appends a member to a complex element being read (a cell's child list
// itself, whatever the cell's kind keeps from callers); false for an owner
// that takes no members of this kind.
bool addMember(OdDgElement* owner, OdDgElement* member)
{
  if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(owner))
  {
    cell->appendMember(member);
    return true;
  }
  OdDgComplexCurve* chain = dynamic_cast<OdDgComplexCurve*>(owner);
  OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(member);
  if (chain && graphic)
  {
    chain->add(graphic);
    return true;
  }
  return false;
}
} // namespace

void odDgAddElementsFromRecords(OdDgElement* owner, OdBinaryData& bytes)
{
  if (!owner)
    throw OdError(eNullObjectPointer);
  // Open complex records: the element and how many records still belong
  // to it (members of nested complex records count for each level).
  std::vector<std::pair<OdDgElementPtr, OdUInt32>> open;
  std::size_t used = 0;
  const std::size_t total = bytes.size();
  const OdUInt8* base = static_cast<const OdBinaryData&>(bytes).getPtr();
  while (used < total)
  {
    const std::size_t left = total - used;
    // The records lack their first word; the reader wants it back.
    if (left + 4 < kHeaderSize)
      break;
    OdByteReader header(base + used, left);
    header.skip(2);                                     // type and level bits
    const OdUInt16 flags = header.readU16();
    const OdUInt32 wordsToFollow = header.readU32();
    const std::size_t size = std::size_t(wordsToFollow) * 2;
    if (size == 0 || size > left || size + 4 < kHeaderSize)
      break;
    OdDgByteArray record(4, 0);
    record.insert(record.end(), base + used, base + used + size);
    OdDgElementPtr element;
    try
    {
      element = odDgCreateElementFromRecord(record);
    }
    catch (const OdError&)
    {
      break;
    }
    if (element.isNull())
      break;
    if (!open.empty())
    {
      // Members of a complex kind that takes none here are passed over, so
      // that the records after them still land where they belong.
      addMember(open.back().first.get(), element.get());
      for (auto& entry : open)
        --entry.second;
      open.erase(std::remove_if(open.begin(), open.end(), [](const auto& e) { return e.second == 0; }), open.end());
    }
    else if (!addMember(owner, element.get()))
      break;
    const bool complex = element->isComplex() || dynamic_cast<OdDgCellHeaderElement*>(element.get()) ||
                         dynamic_cast<OdDgComplexCurve*>(element.get());
    if (complex)
    {
      const std::size_t at = (flags & kDisplayBlockFlag) ? 108 : 36;
      if (at + 4 <= record.size())
      {
        OdByteReader count(record.data() + at, 4);
        const OdUInt32 members = count.readU32();
        if (members != 0)
          open.emplace_back(element, members);
      }
    }
    used += size;
  }
  OdBinaryData rest;
  for (std::size_t i = used; i < total; ++i)
    rest.push_back(base[i]);
  bytes = rest;
}

OdDgElementPtr odDgBuildSymbolCell(const OdDgPointSymbolResource& symbol, OdDgDatabase* db, bool v7)
{
  if (!db || symbol.getSymbolBytes().isEmpty())
    return OdDgElementPtr();
  OdDgElementPtr cell = OdDgCellHeader3d::createObject();
  OdBinaryData records = symbol.getSymbolBytes();
  if (v7)
  {
    // V7 symbols hold V7 element records, which the V7 module reads and
    // converts into the cell; without the module they draw nothing.
    OdDgn7IOModule* module = odDgLoadV7Module();
    if (!module)
      return OdDgElementPtr();
    cell->setDatabase(db);
    try
    {
      module->readElementData(OdRxObjectPtr(cell.get()), records);
    }
    catch (const OdError&)
    {
      // Records the module cannot read make no symbol: the dash is drawn
      // without one, as for a symbol that has no cell.
      return OdDgElementPtr();
    }
  }
  else
    odDgAddElementsFromRecords(cell.get(), records);
  return cell;
}

OdDgElementId OdDgPointSymbolResource::getSymbolCellId(OdDgDatabase* db, OdUInt32 symbolId, bool v7,
                                                       bool fromRsc) const
{
  if (!db)
    return OdDgElementId();
  if (m_cellHandle != 0)
  {
    const OdDgElementId byHandle = db->getElementId(m_cellHandle);
    if (!byHandle.isNull())
      return byHandle;
  }
  OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgElementId();
  // Ids are ordinals and positions, far below the top bit, which keeps the
  // RSC map's symbols apart from the file's.
  const OdUInt32 key = fromRsc ? (symbolId | 0x80000000u) : (symbolId & 0x7FFFFFFFu);
  const OdDgElementId cached = table->findSymbolCell(v7, key);
  if (!cached.isNull())
    return cached;
  const OdDgElementPtr cell = odDgBuildSymbolCell(*this, db, v7);
  if (cell.isNull())
    return OdDgElementId();
  return table->keepSymbolCell(v7, key, cell);
}

OdDgElementId OdDgLineStyleDefTable::findSymbolCell(bool v7, OdUInt32 symbolId) const
{
  const auto found = m_symbolCells.find(std::make_pair(v7, symbolId));
  return found == m_symbolCells.end() ? OdDgElementId() : found->second;
}

OdDgElementId OdDgLineStyleDefTable::keepSymbolCell(bool v7, OdUInt32 symbolId, const OdDgElementPtr& cell) const
{
  if (cell.isNull())
    return OdDgElementId();
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  stub->object = cell.get();
  const OdDgElementId id(stub.get());
  m_symbolStubs.push_back(std::move(stub));
  cell->setElementId(id);
  m_symbolCells[std::make_pair(v7, symbolId)] = id;
  return id;
}

std::shared_ptr<OdDgLineStyleSimpleDash> OdDgLineStyleDefTable::findShapeRecord(const OdDgElementId& definition) const
{
  const auto found = m_shapeRecords.find(definition);
  return found == m_shapeRecords.end() ? std::shared_ptr<OdDgLineStyleSimpleDash>() : found->second;
}

void OdDgLineStyleDefTable::keepShapeRecord(const OdDgElementId& definition,
                                            const std::shared_ptr<OdDgLineStyleSimpleDash>& record) const
{
  // Once made, a symbol's shape stays: the font holds it under its number.
  if (record && !definition.isNull())
    m_shapeRecords.emplace(definition, record);
}
