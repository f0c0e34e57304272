// The plain dimension values: the point's packed flag fields and texts,
// the label display mode spread over format and text bits, and the
// geometry defaults.
#include "dimensions/DgDimensionValues.h"

#include "OdError.h"

namespace
{
constexpr OdUInt32 kJustificationLow = 0xC0u;
constexpr OdUInt32 kJustificationHigh = 0x4000u;
} // namespace

void OdDgDimPoint::setRelative(OdUInt32 value)
{
  // A value of 5 keeps only its low bits, 1, and is stored as 0x2.
  m_flags = static_cast<OdUInt16>((m_flags & ~0x6u) | ((value & 3u) << 1));
}

// Bit 14 counts only while the low field holds 2; beside any other stored value it is ignored.
OdUInt32 OdDgDimPoint::getJustification() const
{
  switch ((m_flags >> 6) & 3u)
  {
  case 1: return 1;
  case 2: return (m_flags & kJustificationHigh) ? 3 : 2;
  case 3: return 4;
  default: return 0;
  }
}

void OdDgDimPoint::setJustification(OdUInt32 code)
{
  // Codes 2 and 3 share the low field; bit 14 tells them apart, so every
  // other code clears it.
  static const OdUInt32 kLow[5] = {0, 1, 2, 2, 3};
  if (code > 4)
    return;
  // Code 3 puts 2 in the low field (0x80) and gains bit 14 below, 0x4080 in all; code 4 gives
  // 0xC0.
  OdUInt32 f = (m_flags & ~(kJustificationLow | kJustificationHigh)) | (kLow[code] << 6);
  if (code == 3)
    f |= kJustificationHigh;
  m_flags = static_cast<OdUInt16>(f);
}

OdString OdDgDimPoint::getText(int which) const
{
  if (which < 0 || which >= kTextCount)
    return OdString();
  return m_texts[static_cast<std::size_t>(which)];
}

void OdDgDimPoint::setText(int which, const OdString& text)
{
  if (which < 0 || which >= kTextCount)
    return;
  m_texts[static_cast<std::size_t>(which)] = text;
  // Storing an empty text clears the presence bit, while setTextFlag alone leaves the stored text
  // untouched, so bit and text can differ.
  setTextFlag(which, !text.isEmpty());
}

void OdDgDimPoint::setTextFlag(int which, bool on)
{
  // The range check keeps the shifted bit within 0x100 to 0x2000, short of justification bit 14.
  if (which >= 0 && which < kTextCount)
    setBit(0x100u << which, on);
}

void OdDgDimPoint::setDimAssoc(const OdDgAssocPointRootPtr& association)
{
  if (m_association.get() != association.get())
    m_association = association;
}

OdUInt32 odDgDimLabelDisplayMode(bool bitA, bool bitB, bool bitC, bool textBit)
{
  if (!bitA)
    return bitB ? 2 : 0;
  // The text bit outranks bitC: A, C and text together read 9, which encodes back with bitC clear.
  if (textBit)
    return bitB ? 11 : 9;
  if (bitB)
    return bitC ? 7 : 3;
  return bitC ? 5 : 0;
}

void odDgDimLabelDisplayBits(OdUInt32 mode, bool& bitA, bool& bitB, bool& bitC, bool& textBit)
{
  bitA = mode == 3 || mode == 5 || mode == 7 || mode == 9 || mode == 11;
  bitB = mode == 2 || mode == 3 || mode == 7 || mode == 11;
  bitC = mode == 5 || mode == 7;
  textBit = mode == 9 || mode == 11;
}

void OdDgDimGeometrySettings::setDefaults()
{
  // Until this runs, a new object holds nine zero distances.
  m_d = {{0.25, 0.25, 0.25, 0.25, 1.0, 0.5, 0.25, 0.0, 0.25}};
  m_useMinLeader = true;
}

double OdDgDimGeometrySettings::getDistance(int index) const
{
  // Unlike the point's texts, a bad index throws here; the check precedes the cast, which would
  // turn -1 into a huge index.
  if (index < 0 || index >= kCount)
    throw OdError(eInvalidIndex);
  return m_d[static_cast<std::size_t>(index)];
}

void OdDgDimGeometrySettings::setDistance(int index, double value)
{
  if (index < 0 || index >= kCount)
    throw OdError(eInvalidIndex);
  m_d[static_cast<std::size_t>(index)] = value;
}
