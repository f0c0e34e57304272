/*
 * Moves the fixed fields of a dimension point through a filer and keeps its override texts in step
 * with the flag word. Reading and writing take the fields in the same order; the strings
 * themselves do not pass through here. A text counts as present by its bit alone, so string and
 * bit are changed together, and lookup and comparison go by the bit.
 */
#include "dimensions/DgDimensionPoint.h"

#include "record/DgDimensionFields.h"
#include "storage/DgFiler.h"
#include "OdError.h"

// The record floor's rule, which the record's own fields follow too.
double odDgDimensionStoredDouble(OdUInt64 bits)
{
  return OdDgDimensionFields::storedDouble(bits);
}

namespace
{
double readStoredDouble(OdDgFiler* filer)
{
  return odDgDimensionStoredDouble(static_cast<OdUInt64>(filer->readInt64()));
}
} // namespace

void CDGDimensionPoint::readFields(OdDgFiler* filer)
{
  m_location.x = readStoredDouble(filer);
  m_location.y = readStoredDouble(filer);
  // A 3D record written for a 2D one carries x and y only (the filer keeps
  // no z of 3D points).
  m_location.z = filer->filerType() == OdDgFiler::k3dTo2dFiler ? 0.0 : readStoredDouble(filer);
  m_offset = readStoredDouble(filer);
  m_secondOffset = readStoredDouble(filer);
  // The filer's calls are signed; the cast restores the bits, so a stored 0xFFFF read as -1 is
  // 0xFFFF again.
  m_textOffset = static_cast<OdUInt16>(filer->readInt16());
  m_flags = static_cast<OdUInt16>(filer->readInt16());
  m_extra = static_cast<OdUInt32>(filer->readInt32());
}

void CDGDimensionPoint::writeFields(OdDgFiler* filer) const
{
  filer->writePoint3d(m_location);
  filer->writeDouble(m_offset);
  filer->writeDouble(m_secondOffset);
  filer->writeInt16(static_cast<OdInt16>(m_textOffset));
  filer->writeInt16(static_cast<OdInt16>(m_flags));
  filer->writeInt32(static_cast<OdInt32>(m_extra));
}

void CDGDimensionPoint::setText(int which, const OdString& text)
{
  if (which < 0 || which >= kTextCount)
    throw OdError(eInvalidIndex);
  m_texts[static_cast<std::size_t>(which)] = text;
  m_flags = static_cast<OdUInt16>(m_flags | (0x100u << which));
}

void CDGDimensionPoint::removeText(int which)
{
  if (which < 0 || which >= kTextCount)
    throw OdError(eInvalidIndex);
  m_texts[static_cast<std::size_t>(which)] = OdString();
  m_flags = static_cast<OdUInt16>(m_flags & ~(0x100u << which));
}

OdResult CDGDimensionPoint::getText(int which, OdString& out) const
{
  // This also refuses an index outside the array, so the subscript below stays in range.
  if (!hasText(which))
    return eInvalidInput;
  out = m_texts[static_cast<std::size_t>(which)];
  return eOk;
}

OdResult CDGDimensionPoint::setField(int bit, int width, OdUInt32 value)
{
  // Wide fields take their argument as a 16-bit value, as the flag word is.
  const OdUInt32 v = width > 1 ? (value & 0xFFFFu) : value;
  // For a wide field 0x10001 has been cut to 1 and passes; a one-bit field refuses it.
  const OdUInt32 mask = (1u << width) - 1u;
  if (v > mask)
    return eInvalidInput;
  // With bit 4, width 2 and value 1, a word of 0xFF loses 0x30 and gains 0x10, giving 0xDF.
  m_flags = static_cast<OdUInt16>((m_flags & ~(mask << bit)) | (v << bit));
  return eOk;
}

void CDGDimensionPoint::clearTexts()
{
  for (int i = 0; i < kTextCount; ++i)
    removeText(i);
}

bool CDGDimensionPoint::operator==(const CDGDimensionPoint& o) const
{
  if (!(m_location.x == o.m_location.x && m_location.y == o.m_location.y && m_location.z == o.m_location.z))
    return false;
  if (m_offset != o.m_offset || m_secondOffset != o.m_secondOffset || m_flags != o.m_flags || m_extra != o.m_extra)
    return false;
  // The flags are equal by now, so both points have the same texts present. Strings without their
  // bit do not count, nor does the text area offset.
  for (int i = 0; i < kTextCount; ++i)
    if (hasText(i) && !(m_texts[static_cast<std::size_t>(i)] == o.m_texts[static_cast<std::size_t>(i)]))
      return false;
  return true;
}
