/*
 * Reads and writes the body of a line style definition and keeps two views of its references in
 * step. On disk the handles stand in one list after the resource data, while in memory each
 * component, placement or symbol holds its own. Reading therefore loads the resource first and
 * then spreads the list over it; writing collects the list from the resource before any count is
 * stored. The order of the fields must be the same in readFields and writeFields.
 */
#include "linestyles/DgLineStyleDefRecord.h"

#include <cstring>
#include <utility>

#include "linestyles/DgLineStyleRecord.h"
#include "record/DgUtf16Text.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"

namespace
{
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;
} // namespace

void OdDgLineStyleDefTableRecordImpl::setName(const OdString& name)
{
  // A character may take two UTF-16 units, so the cut by characters is followed by one by units. A
  // name that fills all 64 has no closing zero, which readFields accepts.
  OdString cut = name.left(kMaxNameChars);
  while (odDgToUtf16(cut).size() > std::size_t(kNameUnits))
    cut = cut.left(cut.getLength() - 1);
  m_name = cut;
}

void OdDgLineStyleDefTableRecordImpl::setResourceKind(int kind)
{
  // A resource of the same kind keeps its contents. The handle list is not touched here and is
  // rebuilt by packResourceHandles.
  if (!m_resource.isNull() && OdUInt16(m_resource->getKind()) == OdUInt16(kind))
    return;
  m_resource = OdDgLineStyleResource::createByKind(kind);
}

void OdDgLineStyleDefTableRecordImpl::readFields(OdByteReader& reader)
{
  // Read into a copy so a truncated body leaves this record as it was.
  OdDgLineStyleDefTableRecordImpl next(*this);
  for (OdUInt32& w : next.m_words)
    w = reader.readU32();
  next.m_shortA = reader.readI16();
  const OdUInt16 kind = reader.readU16();
  std::vector<OdUInt16> units;
  bool ended = false;
  // All 64 units are consumed even after the closing zero, so that the reader stands at the handle
  // count.
  for (int i = 0; i < kNameUnits; ++i)
  {
    const OdUInt16 u = reader.readU16();
    if (u == 0)
      ended = true;
    if (!ended)
      units.push_back(u);
  }
  next.m_name = odDgFromUtf16(units);
  const OdUInt16 handleCount = reader.readU16();
  reader.readU16();                                  // byte count: implied by the count
  const OdUInt16 dataSize = reader.readU16();
  next.m_shortB = reader.readI16();

  // The copy still shares the old resource through its smart pointer, so a new one must be in
  // place before readData, or a failed read would alter this record. A kind that createByKind does
  // not know gets a holder that keeps the kind.
  next.m_resource = OdDgLineStyleResource::createByKind(kind);
  if (next.m_resource.isNull())
    next.m_resource = OdDgLineStyleUnknownResource::createWithKind(kind);
  if (!reader.canRead(dataSize))
    throw OdError(eEndOfFile);
  next.m_resource->readData(reader, dataSize);

  // Checked before the list is sized, so a damaged count cannot cause a large allocation.
  reader.requireCount(handleCount, 8);
  next.m_handles.assign(handleCount, 0);
  for (OdUInt64& h : next.m_handles)
    h = reader.readU64();
  // With any other remainder the block stays as copied from this record.
  if (reader.remaining() == kTrailingSize)
    reader.readBytes(next.m_trailing, kTrailingSize);
  // Needs the resource data read above, which decides how many components or placements can take a
  // handle.
  next.unpackResourceHandles();
  *this = std::move(next);
}

void OdDgLineStyleDefTableRecordImpl::writeFields(std::vector<OdUInt8>& out)
{
  packResourceHandles();
  OdBinaryData data;
  OdUInt16 kind = 0;
  if (!m_resource.isNull())
  {
    kind = m_resource->getKind();
    m_resource->writeData(data);
  }
  // The byte count is stored in 16 bits too, so the limit is 8191 handles (65,528 bytes). The test
  // comes before the first write, which leaves the output unchanged on refusal.
  if (data.size() > 0xFFFF || m_handles.size() > 0xFFFF / 8)
    throw OdError(eInvalidInput);
  for (OdUInt32 w : m_words)
    putU32(out, w);
  putU16(out, OdUInt16(m_shortA));
  putU16(out, kind);
  std::vector<OdUInt16> units = odDgToUtf16(m_name);
  // Pads a short name with zeros to the fixed width.
  units.resize(kNameUnits, 0);
  for (OdUInt16 u : units)
    putU16(out, u);
  putU16(out, OdUInt16(m_handles.size()));
  putU16(out, OdUInt16(m_handles.size() * 8));
  putU16(out, OdUInt16(data.size()));
  putU16(out, OdUInt16(m_shortB));
  out.insert(out.end(), data.begin(), data.end());
  for (OdUInt64 h : m_handles)
    putU64(out, h);
  out.insert(out.end(), m_trailing, m_trailing + kTrailingSize);
}

void OdDgLineStyleDefTableRecordImpl::packResourceHandles()
{
  m_handles.clear();
  if (m_resource.isNull())
    return;
  switch (m_resource->getKind())
  {
  case OdDgLineStyleResource::kPointSymbol:
    m_handles.push_back(static_cast<OdDgPointSymbolResource&>(*m_resource.get()).getSymbolHandle());
    break;
  case OdDgLineStyleResource::kCompound:
  {
    const auto& c = static_cast<OdDgCompoundLineStyleResource&>(*m_resource.get());
    OdDgCompoundComponentInfo info;
    for (OdUInt32 i = 0; c.getComponent(i, info); ++i)
      m_handles.push_back(info.handle);
    break;
  }
  case OdDgLineStyleResource::kLinePoint:
  {
    const auto& lp = static_cast<OdDgLinePointResource&>(*m_resource.get());
    // The base line code comes first even when its handle is zero, so 3 placements give 4 handles
    // and placement i sits at i + 1.
    m_handles.push_back(lp.getLineCodeHandle());
    OdDgLinePointSymbolInfo info;
    for (OdUInt32 i = 0; lp.getSymbol(i, info); ++i)
      m_handles.push_back(info.getHandle());
    break;
  }
  default:
    break;
  }
}

void OdDgLineStyleDefTableRecordImpl::unpackResourceHandles()
{
  if (m_resource.isNull() || m_handles.empty())
    return;
  switch (m_resource->getKind())
  {
  case OdDgLineStyleResource::kPointSymbol:
    static_cast<OdDgPointSymbolResource&>(*m_resource.get()).setSymbolHandle(m_handles[0]);
    break;
  case OdDgLineStyleResource::kCompound:
  {
    auto& c = static_cast<OdDgCompoundLineStyleResource&>(*m_resource.get());
    OdDgCompoundComponentInfo info;
    // Stops at the shorter of the two, so components beyond the list keep the handles they have.
    // The info is a copy and has to be set back.
    for (OdUInt32 i = 0; i < m_handles.size() && c.getComponent(i, info); ++i)
    {
      info.handle = m_handles[i];
      c.setComponent(i, info);
    }
    break;
  }
  case OdDgLineStyleResource::kLinePoint:
  {
    auto& lp = static_cast<OdDgLinePointResource&>(*m_resource.get());
    lp.setLineCodeHandle(m_handles[0]);
    OdDgLinePointSymbolInfo info;
    for (OdUInt32 i = 0; i + 1 < m_handles.size() && lp.getSymbol(i, info); ++i)
    {
      info.setHandle(m_handles[i + 1]);
      lp.setSymbol(i, info);
    }
    break;
  }
  default:
    break;
  }
}
