/*
 * Decodes the fields of type 34 and type 35 elements from record bytes and encodes them back.
 * Reading checks the element type and the room left in the record, then decodes into a local that
 * replaces the object in one step. Writing encodes all fields again and overwrites the same byte
 * span through one shared patch step. Both records share the placement block, so its reader and
 * writer must keep the same field order. The reference record also derives its placement matrix
 * and the overrides in force for a drawing context.
 */
#include "cells/DgSharedCellRecord.h"

#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "database/DgDatabase.h"

using namespace OdDgRecordFields;

namespace
{
// Takes 18 doubles, 144 bytes: two range corners, nine matrix entries and the origin. A change
// here needs the same change in putPlacement and in both kSize values.
void readPlacement(OdByteReader& r, OdDgSharedCellPlacementFields& f)
{
  f.low = readPoint(r, true);
  f.high = readPoint(r, true);
  // Starts as identity, so the translation and last row, which the record does not hold, stay
  // neutral.
  OdGeMatrix3d m;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned col = 0; col < 3; ++col)
      m(row, col) = r.readDouble();
  f.transformation = m;
  f.origin = readPoint(r, true);
}

void putPlacement(std::vector<OdUInt8>& out, const OdDgSharedCellPlacementFields& f)
{
  putPoint(out, f.low, true);
  putPoint(out, f.high, true);
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned col = 0; col < 3; ++col)
      putDouble(out, f.transformation(row, col));
  putPoint(out, f.origin, true);
}

// Whether the record holds `size` bytes of own fields at `at`.
bool hasRoom(const OdDgElement& element, std::size_t at, std::size_t size)
{
  // The order of the tests below matters: the sizes are unsigned, so with `end` before `at` the
  // subtraction would wrap to a huge value and pass.
  const std::size_t end = fieldsEnd(element);
  return end >= at && end - at >= size;
}

// Room is checked before write access is asserted, and the element is marked modified only once
// the bytes are in.
OdResult patch(OdDgElement& element, std::size_t at, const std::vector<OdUInt8>& bytes)
{
  if (!hasRoom(element, at, bytes.size()))
    return eInvalidInput;
  element.assertWriteEnabled();
  if (!element.patchRecord(at, bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}
} // namespace

void OdDgSharedCellPlacementFields::setTransformation(const OdGeMatrix3d& m)
{
  OdGeMatrix3d linear;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned col = 0; col < 3; ++col)
      linear(row, col) = m(row, col);
  transformation = linear;
}

bool OdDgSharedCellDefinitionRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 34 || !hasRoom(element, kFieldsAt, kSize))
    return false;
  OdByteReader r(element.recordBytes().data() + kFieldsAt, kSize);
  OdDgSharedCellDefinitionRecord f;
  f.flagByte0 = r.readU8();
  f.flagByte1 = r.readU8();
  f.classMap = r.readU16();
  readPlacement(r, f);
  *this = f;
  return true;
}

// Must give kSize bytes in the order read() takes them: 1 + 1 + 2 + 144 = 148.
std::vector<OdUInt8> OdDgSharedCellDefinitionRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  out.push_back(flagByte0);
  out.push_back(flagByte1);
  putU16(out, classMap);
  putPlacement(out, *this);
  return out;
}

OdResult OdDgSharedCellDefinitionRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 34)
    return eInvalidInput;
  return patch(element, kFieldsAt, toBytes());
}

bool OdDgSharedCellReferenceRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 35 || !hasRoom(element, kFieldsAt, kSize))
    return false;
  OdByteReader r(element.recordBytes().data() + kFieldsAt, kSize);
  OdDgSharedCellReferenceRecord f;
  f.instanceWord = r.readU32();
  f.overrideFlags = r.readU16();
  f.classMap = r.readU16();
  readPlacement(r, f);
  *this = f;
  return true;
}

// The sum here is 4 + 2 + 2 + 144 = 152 bytes.
std::vector<OdUInt8> OdDgSharedCellReferenceRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  putU32(out, instanceWord);
  putU16(out, overrideFlags);
  putU16(out, classMap);
  putPlacement(out, *this);
  return out;
}

OdResult OdDgSharedCellReferenceRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 35)
    return eInvalidInput;
  return patch(element, kFieldsAt, toBytes());
}

OdGeMatrix3d OdDgSharedCellReferenceRecord::placement() const
{
  // The origin fills the translation column, so it is added after the linear part: with a scale of
  // 2 and origin (10, 0, 0), the point (1, 0, 0) lands on (12, 0, 0).
  OdGeMatrix3d p = transformation;
  p(0, 3) = origin.x;
  p(1, 3) = origin.y;
  p(2, 3) = origin.z;
  return p;
}

// Starts from the record's bits; print settings then only switch overrides on, except for
// styleModifiers, which can be cleared. Flags 0x0028 give color, style and styleModifiers.
OdDgSharedCellReferenceRecord::DrawOverrides
OdDgSharedCellReferenceRecord::getDrawOverrides(const OdGiContextForDgDatabase* context,
                                                const OdDgSymbologyCacheEntry* cached, OdDgDatabase* database) const
{
  DrawOverrides o;
  o.level = getOverride(kLevelOverride);
  o.color = getOverride(kColorOverride);
  o.style = o.styleModifiers = getOverride(kStyleOverride);
  o.weight = getOverride(kWeightOverride);
  // Print styles count only while a plot is generated with one.
  if (!context || !context->isPlotGeneration() || context->plotStyleObject().isNull())
    return o;
  const OdGiContextForDgDatabaseToPlotStyleSupport* print =
      dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  if (!print)
    return o;
  // Without a symbology cache the element's print style record is empty:
  // the context's own switches still apply.
  static const OdDgPlotStyleData kNoStyle;
  const OdDgPlotStyleData& style = cached ? cached->plotStyle : kNoStyle;
  if (print->getFlag297() ||
      (style.hasColorOverride() && style.getColorKind() < OdDgPlotStyleData::kColorOther))
    o.color = true;
  // Only receives the lookup's result; whether the style resolves is what counts. That branch
  // leaves styleModifiers as the record's bit set it.
  OdInt32 entryId = 0;
  if (print->getFlag299())
  {
    // The print context draws line styles itself: the reference's
    // modifiers do not apply.
    o.style = true;
    o.styleModifiers = false;
  }
  else if (style.hasOverride9() && style.resolveLineStyle(database, entryId))
    o.style = true;
  if (print->getFlag298() || style.hasOverride8())
    o.weight = true;
  return o;
}
