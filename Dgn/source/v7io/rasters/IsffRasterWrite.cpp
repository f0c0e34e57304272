/*
 * Writes the raster records in the layouts their readers take, multiplying by the stream's scale
 * where the readers divide by its divisor. Raster headers and raster reference headers reserve a
 * component length near the front, write their fields and components, and patch the length once
 * the end is known. Raster data and raster reference components have no such length and are
 * written straight through.
 */
#include "v7io/rasters/IsffRaster.h"
#include "v7io/writer/IsffOutStream.h"

#include "OdError.h"

namespace
{
// The raster reference text rule: the characters, a zero byte, then
// filler to limit + 2 bytes for a text of at most `limit` characters.
void writeReferenceText(CIsffOutStream& out, const OdString& text, OdUInt32 limit)
{
  out.writeText(text);
  const OdUInt32 count = static_cast<OdUInt32>(text.getLength());
  // A text of 10 characters with a limit of 22 gets 13 filler bytes; one longer than the limit
  // gets none.
  for (OdUInt32 i = count; i <= limit; ++i)
    out.writeByte(0);
}
} // namespace

void CIsffRasterReference::writeAttributes(CIsffOutStream& out)
{
  // The attachment keeps its attribute area as bytes of its own.
  out.writeByteArray(m_attributeBytes);
}

void writeRasterHeader(CIsffOutStream& out, CRecHeader* record)
{
  CIsffRasterHeader* header = odIsffWritten<CIsffRasterHeader>(record);
  out.beginElement(header);
  out.writeDisplayHeader(header);
  const OdUInt64 p = out.tell();
  out.writeInt32(0);
  out.writeWord(header->getRasterFlags()).writeByte(header->getByteA()).writeByte(header->getByteB());
  out.writeWord(header->getWordA()).writeWord(header->getWordB());
  out.writeOffsetInt32(header->offsetValue());
  out.writeDFloat(header->firstValue());
  out.writeDFloat(header->getLength() * out.scale());
  out.writePoint3d(header->getOrigin());
  const OdArray<OdGePoint3d>& vertices = header->vertices();
  // The count is stored in 16 bits, so 65536 vertices would be written as 0.
  if (vertices.size() > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a raster header holds more vertices than its count can say"));
  out.writeWord(static_cast<OdUInt16>(vertices.size()));
  for (const OdGePoint3d& v : vertices)
    out.writePoint(v);
  out.finishDisplayPart(header);
  writeComponents(out, header);
  out.finishElement();
  // The length's own four bytes at p are left out and the rest is counted in words: 300 bytes
  // after it give 150.
  out.patchInt32(p, static_cast<OdInt32>((out.tell() - p - 4) / 2));
}

void writeRasterData(CIsffOutStream& out, CRecHeader* record)
{
  CIsffRasterData* data = odIsffWritten<CIsffRasterData>(record);
  out.beginElement(data);
  out.writeDisplayHeader(data);
  out.writeWord(data->getRasterFlags()).writeByte(data->getByteA()).writeByte(data->getByteB());
  out.writeWord(data->getWordA()).writeWord(data->getWordB()).writeWord(data->getDataCount());
  // The size is even because setData pads it, while the count goes out as held: five bytes set on
  // the record are six here.
  out.writeByteArray(data->getData(), data->dataSize());
}

void writeRasterReference(CIsffOutStream& out, CRecHeader* record)
{
  CIsffRasterReference* reference = odIsffWritten<CIsffRasterReference>(record);
  if (reference->isComponent())
  {
    // Written as a component wherever it stands, so that it reads back as
    // one.
    const OdInt16 depth = out.nesting();
    out.setNesting(1);
    out.beginElement(reference);
    // Restored at once, so that the depth of 1 serves beginElement alone.
    out.setNesting(depth);
    out.writeDisplayHeader(reference);
    const OdUInt8 kind = reference->ownKind();
    out.writeByte(kind).writeByte(reference->secondByte());
    // Only the fields of the kind are written, to match the reader: a colour set on a component of
    // the default kind 0 does not reach the file.
    if (kind == 1)
    {
      out.writeOffsetInt32(static_cast<OdInt32>(reference->ownColorA()));
      out.writeOffsetInt32(static_cast<OdInt32>(reference->ownColorB()));
      out.writeByte(reference->ownFlagA());
    }
    else if (kind == 2 || kind == 3)
    {
      out.writeOffsetInt32(static_cast<OdInt32>(reference->ownValueC()));
      out.writeByte(reference->ownFlagB());
    }
    out.finishDisplayPart(reference);
    return;
  }
  out.beginElement(reference);
  out.writeDisplayHeader(reference);
  const OdUInt64 p = out.tell();
  out.writeInt32(static_cast<OdInt32>(reference->componentLength()));
  out.writeByte(reference->ownKind()).writeByte(reference->secondByte());
  writeReferenceText(out, reference->getFileName(), 64);
  out.writeByte(reference->getByteC()).writeByte(reference->getColorIndex());
  out.writeInt32(reference->value32());
  const OdGePoint3d origin = reference->getOrigin();
  const double s = out.scale();
  out.writeDFloat(origin.x * s).writeDFloat(origin.y * s).writeDFloat(origin.z * s);
  out.writeDFloat(reference->getSizeX() * s).writeDFloat(reference->getSizeY() * s);
  writeReferenceText(out, reference->getShortText(), 22);
  writeReferenceText(out, reference->getLongText(), 40);
  out.writeWord(reference->getRasterFlags());
  // Fills the eight bytes that the reader skips.
  out.writeDFloat(0.0);
  out.writeIeeeDouble(reference->getValueA()).writeIeeeDouble(reference->getValueB());
  out.finishDisplayPart(reference);
  writeComponents(out, &reference->components());
  out.finishElement();
  // Subtracting 3, where the raster header subtracts 4, rounds up: 201 bytes after the length give
  // 101 words, 200 give 100.
  out.patchInt32(p, static_cast<OdInt32>((out.tell() - p - 3) / 2));
}
