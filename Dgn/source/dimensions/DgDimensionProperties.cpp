// The dimension record's settings in its fixed part, each with the values
// it takes: the aux byte, the dimension's own symbology, the text sizes,
// font, colour and weight, the accuracies, the text format word, the nine
// geometry distances and the fields of the flag word.
#include "dimensions/DgDimensionRecord.h"

#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "linkages/DgConversions.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

namespace
{
// Bits of the text flags that setTextColor and setTextWeight add beside the value; neither setter
// clears them again.
constexpr OdUInt32 kTextColorGiven = 1u;
constexpr OdUInt32 kTextWeightGiven = 2u;
} // namespace

OdResult EDimension::setAuxByte(OdUInt32 value)
{
  if (value > 7)
    return eInvalidInput;
  // The check word does not cover this setting.
  m_fixed.auxByte = static_cast<OdUInt8>(value);
  return eOk;
}

OdResult EDimension::setLineStyle(OdUInt32 style)
{
  m_fixed.lineStyle = style;
  // Cleared even when the value is the same as before, as in the other setters that touch this
  // flag.
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setLineWeight(OdInt32 weight)
{
  if (weight < -2 || weight > 31)
    return eInvalidInput;
  // The field is unsigned, so the negative weights are kept as their 32-bit patterns: -1 becomes
  // 0xFFFFFFFF and -2 becomes 0xFFFFFFFE.
  m_fixed.lineWeight = static_cast<OdUInt32>(weight);
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setColor(OdUInt32 color)
{
  m_fixed.color = color;
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setTextWidth(double width)
{
  m_fixed.textWidth = width;
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setTextHeight(double height)
{
  m_fixed.textHeight = height;
  m_proxyCellValid = false;
  return eOk;
}

void EDimension::setTextFontEntryId(OdUInt32 font)
{
  m_fixed.textFontEntryId = font;
  m_proxyCellValid = false;
}

void EDimension::setTextFont(const OdDgElementId& fontRecord)
{
  const OdDgElementPtr element = fontRecord.openObject();
  OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::cast(element.get());
  // Thrown before anything is stored, so the record keeps its font when the id names another kind
  // of element.
  if (font.isNull())
    throw OdError(eNotThatKindOfClass);
  // The record keeps the font's number in the table, not the element id.
  setTextFontEntryId(font->getNumber());
}

OdResult EDimension::setTextColor(OdUInt32 color)
{
  m_fixed.textColor = color;
  m_fixed.textFlags |= kTextColorGiven;
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setTextWeight(OdUInt32 weight)
{
  if (weight > 31)
    return eInvalidInput;
  m_fixed.textWeight = weight;
  m_fixed.textFlags |= kTextWeightGiven;
  m_proxyCellValid = false;
  return eOk;
}

// Accepts 0 to 6, the single bits 8, 16 and 32, the whole run 64 to 71, and 128 alone or with one
// lower bit added. So 7 and 131 are refused. Every accepted code fits in one byte, which the
// packing in the two accuracy setters relies on.
bool EDimension::isValidAccuracy(OdUInt32 code)
{
  switch (code)
  {
  case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 16: case 32:
  case 128: case 129: case 130: case 132: case 136: case 144: case 160: case 192:
    return true;
  default:
    return code >= 64 && code <= 71;
  }
}

OdResult EDimension::setPrimaryAccuracy(OdUInt32 code)
{
  if (!isValidAccuracy(code))
    return eInvalidInput;
  // The primary code is the high byte and the secondary the low one: 0x0203 with code 0x84 becomes
  // 0x8403.
  m_fixed.accuracy = static_cast<OdUInt16>((m_fixed.accuracy & 0x00FFu) | ((code & 0xFFu) << 8));
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setSecondaryAccuracy(OdUInt32 code)
{
  if (!isValidAccuracy(code))
    return eInvalidInput;
  m_fixed.accuracy = static_cast<OdUInt16>((m_fixed.accuracy & 0xFF00u) | (code & 0xFFu));
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setTextFormatFlags(OdUInt32 flags)
{
  m_fixed.textFormatFlags = flags;
  m_proxyCellValid = false;
  return eOk;
}

// Only a value of exactly 1 sets the bit; 0, 2 or anything else clears it. The bit must be 0 to 31
// for the shift to be defined.
void EDimension::setTextFormatBit(int bit, OdUInt32 value)
{
  const OdUInt32 mask = 1u << bit;
  m_fixed.textFormatFlags = value == 1 ? (m_fixed.textFormatFlags | mask) : (m_fixed.textFormatFlags & ~mask);
  m_proxyCellValid = false;
}

OdResult EDimension::setTextFormatCode2(OdUInt32 code)
{
  if (code != 0 && code != 2 && code != 3 && code != 5 && code != 7)
    return eInvalidInput;
  // The code fills bits 2 to 4. With flags 0x1F and code 5, clearing 0x1C leaves 0x03 and adding
  // 0x14 gives 0x17.
  m_fixed.textFormatFlags = (m_fixed.textFormatFlags & ~(7u << 2)) | (code << 2);
  m_proxyCellValid = false;
  return eOk;
}

// Distances are numbered from 1, so number 9 is array element 8. A number out of range throws, in
// the setter too, instead of answering a result code.
double EDimension::getGeometryDistance(int number) const
{
  if (number < 1 || number > 9)
    throw OdError(eInvalidIndex);
  return m_fixed.geometryDistances[number - 1];
}

OdResult EDimension::setGeometryDistance(int number, double distance)
{
  if (number < 1 || number > 9)
    throw OdError(eInvalidIndex);
  m_fixed.geometryDistances[number - 1] = distance;
  m_proxyCellValid = false;
  return eOk;
}

void EDimension::setDimFlagBit(int bit, OdUInt32 value)
{
  const OdUInt32 mask = 1u << bit;
  m_fixed.dimFlags = value == 1 ? (m_fixed.dimFlags | mask) : (m_fixed.dimFlags & ~mask);
  m_proxyCellValid = false;
}

// Replaces a two-bit field. The code is masked so that higher bits cannot spill into neighbouring
// fields: shift 12 with code 2 clears 0x3000 and sets 0x2000.
void EDimension::setDimFlagCode(int shift, OdUInt32 code)
{
  m_fixed.dimFlags = (m_fixed.dimFlags & ~(3u << shift)) | ((code & 3u) << shift);
  m_proxyCellValid = false;
}

OdResult EDimension::setDimCode9(OdUInt32 code)
{
  if (!isAcceptedDimensionMode(code))
    return eInvalidInput;
  setDimFlagCode(9, code);
  return eOk;
}

OdResult EDimension::setDimCode12(OdUInt32 code)
{
  // Checked here because setDimFlagCode would silently cut 4 down to 0.
  if (code > 3)
    return eInvalidInput;
  setDimFlagCode(12, code);
  return eOk;
}

OdResult EDimension::setDimCode14(OdUInt32 mask)
{
  // The argument is a bit mask and its lowest bit wins: 1 and 3 store 1, 2 stores 2, and 4 stores
  // 0. The field never becomes 3 this way, and no argument is refused.
  setDimFlagCode(14, (mask & 1u) ? 1u : (mask & 2u) ? 2u : 0u);
  return eOk;
}

OdResult EDimension::setDimCode21(OdUInt32 code)
{
  if (code > 3)
    return eInvalidInput;
  // Fills bits 21 and 22; the helper also clears the proxy cell flag.
  setDimFlagCode(21, code);
  return eOk;
}
