#include "text/DgTextExtendedProperties.h"

using namespace OdDgTextProperties;

OdGeVector2d OdDgTextExtendedProperties::getBackgroundBorderPadding() const
{
  const OdDgTextPropertyBlock b = getTextProperties();
  return OdGeVector2d(b.double3, b.double4);
}

OdGeVector2d OdDgTextExtendedProperties::getTextOffset() const
{
  const OdDgTextPropertyBlock b = getTextProperties();
  return OdGeVector2d(b.pairX, b.pairY);
}

void OdDgTextExtendedProperties::getCharacterSpacing(double& value, SpacingType& type) const
{
  const OdDgTextPropertyBlock b = getTextProperties();
  value = b.double1;
  type = b.flag0 ? kSpacingAbsolute : b.flag1 ? kSpacingFixedWidth : b.extFlag22 ? kSpacingFactor : kSpacingNone;
}

OdResult OdDgTextExtendedProperties::setCharacterSpacing(SpacingType type, double value)
{
  return changeTextProperties([&](OdDgTextPropertyBlock& b) {
    if (type < kSpacingNone || type > kSpacingFactor)
    {
      b.double1 = value; // an unknown type keeps only the value
      return;
    }
    OdDgTextProperties::setCharacterSpacing(b, type, value);
  });
}

OdResult OdDgTextExtendedProperties::setSlantAngle(double angle)
{
  return changeTextProperties([angle](OdDgTextPropertyBlock& b) { OdDgTextProperties::setSlantAngle(b, angle); });
}

OdResult OdDgTextExtendedProperties::setUnderlineOffset(double offset)
{
  return changeTextProperties([offset](OdDgTextPropertyBlock& b) { OdDgTextProperties::setUnderlineOffset(b, offset); });
}

OdResult OdDgTextExtendedProperties::setOverlineOffset(double offset)
{
  return changeTextProperties([offset](OdDgTextPropertyBlock& b) { OdDgTextProperties::setOverlineOffset(b, offset); });
}

OdResult OdDgTextExtendedProperties::setTextOffset(const OdGeVector2d& offset)
{
  return changeTextProperties(
      [&offset](OdDgTextPropertyBlock& b) { OdDgTextProperties::setTextOffset(b, offset.x, offset.y); });
}

OdResult OdDgTextExtendedProperties::setCodePage(OdUInt32 codePage)
{
  return changeTextProperties([codePage](OdDgTextPropertyBlock& b) {
    b.codePage = codePage;
    b.hasCodePage = 1;
  });
}

OdResult OdDgTextExtendedProperties::setAuxiliaryLength(double length)
{
  return changeTextProperties([length](OdDgTextPropertyBlock& b) {
    b.double5 = length;
    b.extFlag19 = 1;
  });
}

OdResult OdDgTextExtendedProperties::setLineSpacingType(OdUInt8 type)
{
  return changeTextProperties([type](OdDgTextPropertyBlock& b) { OdDgTextProperties::setLineSpacingType(b, type); });
}

OdResult OdDgTextExtendedProperties::setAttributeExtByte7(OdUInt8 value)
{
  return changeTextProperties([value](OdDgTextPropertyBlock& b) { b.extByte7 = value; });
}

OdResult OdDgTextExtendedProperties::setBackground(OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color,
                                                   OdUInt32 fillColor, const OdGeVector2d& padding)
{
  return changeTextProperties([&](OdDgTextPropertyBlock& b) {
    OdDgTextProperties::setBackground(b, lineStyle, weight, color, fillColor, padding.x, padding.y);
  });
}

OdResult OdDgTextExtendedProperties::setUnderlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  return changeTextProperties(
      [&](OdDgTextPropertyBlock& b) { OdDgTextProperties::setUnderlineStyle(b, color, lineStyle, weight); });
}

OdResult OdDgTextExtendedProperties::setOverlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  return changeTextProperties(
      [&](OdDgTextPropertyBlock& b) { OdDgTextProperties::setOverlineStyle(b, color, lineStyle, weight); });
}
