// Cell library headers, cells and shared cell definitions and instances
// written back in the layouts their readers read.
#include "v7io/cells/IsffCells.h"

#include <cmath>

#include "OdError.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// The least significant word goes first, the order in which readLevelMask puts the mask together:
// a mask with just bit 17 set is written as the words 0, 2, 0, 0.
void writeLevelMask(CIsffOutStream& out, OdUInt64 mask)
{
  for (int i = 0; i < 4; ++i)
    out.writeWord(static_cast<OdUInt16>(mask >> (16 * i)));
}

// Three native int32 values, whatever the file's dimension.
void writeNativePoint(CIsffOutStream& out, const OdGePoint3d& p)
{
  const double s = out.scale();
  for (double v : {p.x, p.y, p.z})
  {
    const double r = std::nearbyint(v * s);
    // A value past the int32 range is held at the nearest limit before the cast, because
    // converting an out-of-range double to an integer is undefined.
    out.writeNativeInt32(r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? OdInt32(-2147483647 - 1) : OdInt32(r));
  }
}

void writeName(CIsffOutStream& out, const OdString& name, OdUInt32 size)
{
  out.writeCharField(name, size);
}

// Word 18 of cells and cell library headers: the words from word 19 to the
// end of the last component, filled in once the components are written.
void writeComponentsAndCount(CIsffOutStream& out, CIsffRecordsList* components, OdUInt64 placeholder)
{
  writeComponents(out, components);
  out.finishElement();
  // The count starts after its own two bytes. With the placeholder at 1000 and the stream at 1100
  // it is (1100 - 1000 - 2) / 2 = 49, and the reader gets back to 1002 + 2 * 49 = 1100. The
  // position is taken after finishElement, so that whatever this call writes is counted too.
  const OdUInt64 words = (out.tell() - placeholder - 2) / 2;
  // Cutting the count down to 16 bits would make the reader stop in the middle of the components,
  // so a larger cell is refused. By then its bytes are already in the stream.
  if (words > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 cell holds more than its word count can say"));
  out.patchWord(placeholder, static_cast<OdUInt16>(words));
}
} // namespace

void writeCellLibraryHeader(CIsffOutStream& out, CRecHeader* record)
{
  CIsffCellHeader* cell = odIsffWritten<CIsffCellHeader>(record);
  out.beginElement(cell);
  out.writeRange(cell);
  out.writeWord(cell->m_word14).writeWord(cell->m_word15);
  out.writeInt32(static_cast<OdInt32>(cell->m_name.value));
  const OdUInt64 placeholder = out.tell();
  out.writeWord(0);
  for (OdUInt16 w : cell->m_words19to21)
    out.writeWord(w);
  out.writeWordArray(cell->m_levelWords);
  out.writeWordArray(cell->m_descriptionWords);
  writeComponentsAndCount(out, cell, placeholder);
}

void writeCell(CIsffOutStream& out, CRecHeader* record)
{
  CIsffCellInst* cell = odIsffWritten<CIsffCellInst>(record);
  out.beginElement(cell);
  out.writeDisplayHeader(cell);
  // In a cell the count stands before the name, while in a library header it follows the name.
  const OdUInt64 placeholder = out.tell();
  out.writeWord(0);
  out.writeInt32(static_cast<OdInt32>(cell->m_name.value));
  out.writeWord(cell->m_classWord);
  writeLevelMask(out, cell->m_levels);
  out.writePoint(cell->m_low).writePoint(cell->m_high);
  out.writeCellMatrix(cell->m_transformation);
  out.writePoint(cell->m_origin);
  out.finishDisplayPart(cell);
  writeComponentsAndCount(out, cell, placeholder);
}

void writeSharedCellDefinition(CIsffOutStream& out, CRecHeader* record)
{
  CIsffSharedCellDef* definition = odIsffWritten<CIsffSharedCellDef>(record);
  out.beginElement(definition);
  out.writeDisplayHeader(definition);
  const OdUInt64 placeholder = out.tell();
  out.writeWord(0);
  out.writeInt32(static_cast<OdInt32>(definition->m_radixName.value));
  out.writeWord(definition->m_classWord);
  writeLevelMask(out, definition->m_levels);
  writeNativePoint(out, definition->m_low);
  writeNativePoint(out, definition->m_high);
  out.writeTransformation(definition->m_transformation);
  writeNativePoint(out, definition->m_origin);
  out.writeNativeInt32(static_cast<OdInt32>(definition->m_value80));
  writeName(out, definition->m_name, definition->m_nameSize);
  out.writeText(definition->m_description);
  // The display part is closed before the components, which follow as records of their own.
  out.finishDisplayPart(definition);
  writeComponentsAndCount(out, definition, placeholder);
}

void writeSharedCellInstance(CIsffOutStream& out, CRecHeader* record)
{
  CIsffSharedCellInst* instance = odIsffWritten<CIsffSharedCellInst>(record);
  out.beginElement(instance);
  out.writeDisplayHeader(instance);
  // An instance holds no components, so its flags word stands where a definition has its word
  // count, and nothing is patched afterwards.
  out.writeWord(instance->m_flags);
  out.writeInt32(static_cast<OdInt32>(instance->m_radixName.value));
  out.writeWord(instance->m_scaleWord);
  writeLevelMask(out, instance->m_levels);
  out.writePoint3d(instance->m_low).writePoint3d(instance->m_high);
  out.writeTransformation(instance->m_transformation);
  const bool associated = instance->isOriginAssociated() != 0;
  // The deltas are taken from a copy, so that writing leaves the record's own origin as it was.
  IsffAssocPoint origin = instance->m_origin;
  if (!associated)
  {
    // The reader moved the origin by the vertex linkage's fractions, which
    // the linkage keeps.
    takeVertexDeltas(instance->getAttributes(), &origin, 1);
  }
  out.writeAssocPoint(CIsffOutStream::encodeAssocPoint(origin, associated, out.scale()));
  out.writeNativeInt32(static_cast<OdInt32>(instance->m_assocId));
  writeName(out, instance->m_name, instance->m_nameSize);
  out.writeText(instance->m_description);
  out.finishDisplayPart(instance);
}
